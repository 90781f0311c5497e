/*
 * Gathers the choices for the third party listing: type, sort key with its range, subdivision,
 * layout and chosen columns. The constructor builds one range panel per key in the same place, and
 * CmbPor_Click shows the panel of the selected key. Opening fills the range lists and fonts
 * through carrega and the types through activada, which also runs on later activations. The report
 * callback combines filtro() and tipoListagem(), so both are read from the controls when it runs.
 * Searches for a bound go through procura with a number that identifies the control asking.
 */
#include "windows/listagens/FrmListTerc.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/listagens/FrmTemp.h"
#include "windows/listagens/SeletorColunas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The parent may be null: the range combo boxes are created without one and get it when intervalo
// places them in their panel.
QComboBox* comboTerc(const char* nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// Clears first, so the list can be filled again without doubling its entries. The code goes along
// as item data while the text is what filtro() reads.
void encheTerc(QComboBox* c, const ModBD::Lista& l)
{
    c->clear();
    for (const ModBD::EntradaLista& e : l)
        c->addItem(e.texto, e.codigo);
}

} // namespace

FrmListTerc::FrmListTerc(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaListagem(QStringLiteral("Listagem de terceiros"), principal, 345, 2850, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmListTerc"));
    QWidget* p = painel();
    auto* linha = new QHBoxLayout(p);
    linha->setContentsMargins(0, 0, 0, 0);

    // Selection.
    auto* filtros = new QGroupBox(p);
    auto* g = new QGridLayout(filtros);
    g->setVerticalSpacing(2);
    CmbTerceiro = comboTerc("CmbTerceiro", filtros);
    CmbPor = comboTerc("CmbPor", filtros);
    const char* const chaves[] = {"Código", "Nome", "País", "Zona", "Vendedor"};
    // The data runs from 1 to 5 and ties three things together: the entry, the ChaveTerceiros
    // value in filtro() and the panel at position data - 1 in m_intervalos. "País", for example,
    // holds 3 and shows panel 2. A new key has to be added in the same order in each of them.
    for (int i = 0; i < 5; ++i)
        CmbPor->addItem(QString::fromUtf8(chaves[i]), i + 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo de terceiro:"), filtros), 0, 0);
    g->addWidget(CmbTerceiro, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Listar por:"), filtros), 0, 2);
    g->addWidget(CmbPor, 0, 3);

    // One range per key, in the same place; the key shows its own.
    const auto intervalo = [&](const char* de, QWidget* wDe, const char* ate, QWidget* wAte, QPushButton* bDe = nullptr,
                               QPushButton* bAte = nullptr) {
        auto* w = new QWidget(filtros);
        auto* gi = new QGridLayout(w);
        gi->setContentsMargins(0, 0, 0, 0);
        gi->setVerticalSpacing(2);
        wDe->setParent(w);
        wAte->setParent(w);
        gi->addWidget(new QLabel(QString::fromUtf8(de), w), 0, 0);
        gi->addWidget(wDe, 0, 1);
        gi->addWidget(new QLabel(QString::fromUtf8(ate), w), 1, 0);
        gi->addWidget(wAte, 1, 1);
        if (bDe) {
            bDe->setParent(w);
            bAte->setParent(w);
            gi->addWidget(bDe, 0, 2);
            gi->addWidget(bAte, 1, 2);
        }
        // Each panel takes the same two rows and four columns of the grid, which works because
        // CmbPor_Click leaves at most one visible.
        g->addWidget(w, 1, 0, 2, 4);
        m_intervalos << w;
        return w;
    };
    const auto codigo = [](const char* nome, int valor) {
        auto* s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(nome));
        s->setRange(0, Listagens::kCodigoMaximo);
        s->setValue(valor);
        return s;
    };
    const auto texto = [](const char* nome) {
        auto* t = new QLineEdit;
        t->setObjectName(QString::fromLatin1(nome));
        return t;
    };
    const auto reticencias = [](const char* nome) {
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QString::fromLatin1(nome));
        b->setMaximumWidth(30);
        return b;
    };
    // The two ends start at 0 and kCodigoMaximo, the limits of the boxes, so an untouched range
    // covers every code they can hold.
    TxtDoCodigo = codigo("TxtDoCodigo", 0);
    TxtAoCodigo = codigo("TxtAoCodigo", Listagens::kCodigoMaximo);
    intervalo("Do código:", TxtDoCodigo, "ao código:", TxtAoCodigo);
    TxtDoNome = texto("TxtDoNome");
    TxtAoNome = texto("TxtAoNome");
    CmdDoNome = reticencias("CmdDoNome");
    CmdAoNome = reticencias("CmdAoNome");
    intervalo("Do nome:", TxtDoNome, "ao nome:", TxtAoNome, CmdDoNome, CmdAoNome);
    CmbDoPais = comboTerc("CmbDoPais", nullptr);
    CmbAoPais = comboTerc("CmbAoPais", nullptr);
    intervalo("Do país:", CmbDoPais, "ao país:", CmbAoPais);
    CmbDaZona = comboTerc("CmbDaZona", nullptr);
    CmbAZona = comboTerc("CmbAZona", nullptr);
    intervalo("Da zona:", CmbDaZona, "à zona:", CmbAZona);
    CmbDoVendedor = comboTerc("CmbDoVendedor", nullptr);
    CmbAoVendedor = comboTerc("CmbAoVendedor", nullptr);
    intervalo("Do vendedor:", CmbDoVendedor, "ao vendedor:", CmbAoVendedor);

    ckDesact = new QCheckBox(QStringLiteral("Lista desactivados"), filtros);
    ckDesact->setObjectName(QStringLiteral("ckDesact"));
    cmbPor2 = comboTerc("cmbPor2", filtros);
    // The empty first entry lets the user go back to no subdivision. The others sit at positions 1
    // to 3, which filtro() converts directly to SubdivisaoTerceiros, so their order must match
    // that enumeration.
    cmbPor2->addItems({QString(), QStringLiteral("País"), QStringLiteral("Zona"), QStringLiteral("Vendedor")});
    cmbPor2->setCurrentIndex(-1);
    CmbTipo = comboTerc("CmbTipo", filtros);
    CmbTipo->addItems({QStringLiteral("Completa"), QStringLiteral("Simples"), QStringLiteral("Avenças")});
    g->addWidget(ckDesact, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Subdivisão:"), filtros), 3, 2);
    g->addWidget(cmbPor2, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Tipo:"), filtros), 4, 0);
    g->addWidget(CmbTipo, 4, 1);
    linha->addWidget(filtros, 3);

    // Layout of the listing of chosen columns.
    auto* opcoes = new QGroupBox(p);
    auto* go = new QGridLayout(opcoes);
    go->setVerticalSpacing(2);
    CmbFonte = comboTerc("CmbFonte", opcoes);
    // Stays disabled until carrega has filled it with the fonts of the machine.
    CmbFonte->setEnabled(false);
    CmbTam = new QSpinBox(opcoes);
    CmbTam->setObjectName(QStringLiteral("CmbTam"));
    CmbTam->setRange(1, 99);
    CmbTam->setValue(8);
    cmbOrienta = comboTerc("cmbOrienta", opcoes);
    cmbOrienta->addItems({QStringLiteral("Retrato"), QStringLiteral("Landscape")});
    ckSepara = new QCheckBox(QStringLiteral("Separador linhas"), opcoes);
    ckSepara->setObjectName(QStringLiteral("ckSepara"));
    CkCor = new QCheckBox(QStringLiteral("Linhas coloridas"), opcoes);
    CkCor->setObjectName(QStringLiteral("CkCor"));
    go->addWidget(new QLabel(QStringLiteral("Fonte:"), opcoes), 0, 0);
    go->addWidget(CmbFonte, 0, 1);
    go->addWidget(new QLabel(QStringLiteral("Tam:"), opcoes), 1, 0);
    go->addWidget(CmbTam, 1, 1);
    go->addWidget(new QLabel(QStringLiteral("Orientação:"), opcoes), 2, 0);
    go->addWidget(cmbOrienta, 2, 1);
    go->addWidget(ckSepara, 3, 0, 1, 2);
    go->addWidget(CkCor, 4, 0, 1, 2);
    linha->addWidget(opcoes, 1);

    auto* caixaColunas = new QGroupBox(p);
    auto* gc = new QVBoxLayout(caixaColunas);
    m_colunas = new Janelas::SeletorColunas(Listagens::colunasTerceiros().data(), Listagens::kColunasTerceiros, 4,
                                            caixaColunas);
    gc->addWidget(m_colunas);
    // LabConta points to the counter that the column selector already has; no second label is
    // created.
    LabConta = m_colunas->contador();
    linha->addWidget(caixaColunas, 3);

    connect(CmbPor, &QComboBox::currentIndexChanged, this, [this] { CmbPor_Click(); });
    connect(CmbTipo, &QComboBox::currentIndexChanged, this, [this] { CmbTipo_Click(); });
    // The numbers tell the search who asked: 2 and 3 are the lower and upper name, 4 and 5, sent
    // from eventFilter, the lower and upper code.
    connect(CmdDoNome, &QPushButton::clicked, this, [this] { procura(2); });
    connect(CmdAoNome, &QPushButton::clicked, this, [this] { procura(3); });
    TxtDoCodigo->installEventFilter(this);
    TxtAoCodigo->installEventFilter(this);

    // These names repeat the object names given to the controls above; keep the two in step when
    // one is renamed.
    registaCampo(QStringLiteral("CmbTerceiro"), CmbTerceiro);
    registaCampo(QStringLiteral("TxtDoNome"), TxtDoNome);
    registaCampo(QStringLiteral("TxtAoNome"), TxtAoNome);
    registaCampo(QStringLiteral("TxtDoCodigo"), TxtDoCodigo);
    registaCampo(QStringLiteral("TxtAoCodigo"), TxtAoCodigo);

    // Index 0 is normally current since the items were added, and Qt sends no change signal for an
    // unchanged index. The two handlers are therefore called directly, or the panels and column
    // boxes would start in the wrong state.
    CmbPor->setCurrentIndex(0);
    CmbTipo->setCurrentIndex(0);
    CmbPor_Click();
    CmbTipo_Click();
    // carrega reads the range lists and fonts; the types come from activada, called here so that
    // the list is filled before the window is first activated.
    carrega();
    activada();

    defineVer([this] { return Listagens::relatorioTerceiros(m_db, filtro(), tipoListagem()); });
}

// Reads the three range lists one after the other, naming each step in the wait box, and then the
// fonts. A list that fails ends the loop and leaves the later ones empty, but the fonts are still
// loaded.
void FrmListTerc::carrega()
{
    Janelas::FrmTemp espera(this);
    espera.show();
    const struct {
        const char* passo;
        Listagens::ListaFiltro lista;
        QComboBox* de;
        QComboBox* ate;
    } listas[] = {{"A ler países...", Listagens::ListaFiltro::Paises, CmbDoPais, CmbAoPais},
                  {"A ler vendedores...", Listagens::ListaFiltro::Vendedores, CmbDoVendedor, CmbAoVendedor},
                  {"A ler zonas...", Listagens::ListaFiltro::Zonas, CmbDaZona, CmbAZona}};
    for (const auto& l : listas) {
        espera.passo(QString::fromUtf8(l.passo));
        const ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, l.lista);
        if (!r) {
            // The opening stops at a list that cannot be read; the user is told why.
            espera.hide();
            Prompt::erro(r.mensagem);
            break;
        }
        encheTerc(l.de, *r);
        encheTerc(l.ate, *r);
        // The range starts at its widest, from the first to the last entry: with 12 countries the
        // indexes are 0 and 11. An empty list has no last entry, hence the check.
        if (!r->isEmpty()) {
            l.de->setCurrentIndex(0);
            l.ate->setCurrentIndex(int(r->size()) - 1);
        }
    }
    espera.hide();

    QStringList fontes = QFontDatabase::families();
    fontes.sort(Qt::CaseInsensitive);
    CmbFonte->addItems(fontes);
    CmbFonte->setEnabled(true);
    // Courier New where the machine has it, else its own fixed-pitch font: the listing's
    // columns are laid out in characters.
    int i = CmbFonte->findText(QStringLiteral("Courier New"));
    if (i < 0)
        i = CmbFonte->findText(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // If neither font was found, the first one of the list is taken; with an empty list the index
    // stays -1 and filtro() falls back to a fixed name.
    CmbFonte->setCurrentIndex(i < 0 && CmbFonte->count() > 0 ? 0 : i);
}

// Reads the types again without losing the user's choice. Clearing the list drops the selection,
// so its text is kept first and matched against the new entries; if that type is gone, the first
// entry is selected.
void FrmListTerc::activada()
{
    const QString anterior = CmbTerceiro->currentIndex() >= 0 ? CmbTerceiro->currentText() : QString();
    CmbTerceiro->clear();
    const ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposTerceiro);
    if (r) {
        for (const ModBD::EntradaLista& e : *r) {
            CmbTerceiro->addItem(e.texto);
            if (!anterior.isEmpty() && e.texto == anterior)
                CmbTerceiro->setCurrentIndex(CmbTerceiro->count() - 1);
        }
    }
    if (CmbTerceiro->count() > 0 && CmbTerceiro->currentIndex() < 0)
        CmbTerceiro->setCurrentIndex(0);
}

// Shows the panel whose position plus 1 equals the key's data. With "Zona", data 4, the panel at
// index 3 appears and the subdivision is enabled; "Código" and "Nome", 1 and 2, disable it.
void FrmListTerc::CmbPor_Click()
{
    const int chave = CmbPor->currentData().toInt();
    for (int i = 0; i < m_intervalos.size(); ++i)
        m_intervalos[i]->setVisible(i + 1 == chave);
    cmbPor2->setEnabled(chave >= 3);
}

void FrmListTerc::CmbTipo_Click()
{
    // Index 0, "Completa", has a fixed layout, so the column boxes are active just for the other
    // two.
    m_colunas->activaCaixas(CmbTipo->currentIndex() != 0);
}

void FrmListTerc::MCor()
{
    m_colunas->MCor();
}

// Opens the search with this window and the number as the caller's identity, for the type and
// range controls registered in the constructor.
void FrmListTerc::procura(qint16 codigo)
{
    FrmLocaliza::pesquisa(m_db, Janelas::Chamada{this, codigo}, this);
}

bool FrmListTerc::eventFilter(QObject* objecto, QEvent* evento)
{
    // F9 in a code box asks for the third party search.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F9) {
        if (objecto == TxtDoCodigo) {
            procura(4);
            return true;
        }
        if (objecto == TxtAoCodigo) {
            procura(5);
            return true;
        }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}

// No selection falls under the default and gives the complete listing.
Listagens::ListagemTerceiros FrmListTerc::tipoListagem() const
{
    switch (CmbTipo->currentIndex()) {
    case 1: return Listagens::ListagemTerceiros::Simples;
    case 2: return Listagens::ListagemTerceiros::Avencas;
    default: return Listagens::ListagemTerceiros::Completa;
    }
}

Listagens::FiltroTerceiros FrmListTerc::filtro() const
{
    Listagens::FiltroTerceiros f;
    f.tipo = CmbTerceiro->currentText();
    // Without a selected key the data converts to 0, which is clamped to 1, the value of "Código".
    f.por = Listagens::ChaveTerceiros(std::clamp(CmbPor->currentData().toInt(), 1, 5));
    f.textoPor = CmbPor->currentText();
    f.doCodigo = TxtDoCodigo->value();
    f.aoCodigo = TxtAoCodigo->value();
    // The four text keys share doNome and aoNome, filled from the controls of the selected key.
    // For the code key they keep their initial values, while the code bounds above are copied
    // whatever the key.
    switch (f.por) {
    case Listagens::ChaveTerceiros::Nome:
        f.doNome = TxtDoNome->text();
        f.aoNome = TxtAoNome->text();
        break;
    case Listagens::ChaveTerceiros::Pais:
        f.doNome = CmbDoPais->currentText();
        f.aoNome = CmbAoPais->currentText();
        break;
    case Listagens::ChaveTerceiros::Zona:
        f.doNome = CmbDaZona->currentText();
        f.aoNome = CmbAZona->currentText();
        break;
    case Listagens::ChaveTerceiros::Vendedor:
        f.doNome = CmbDoVendedor->currentText();
        f.aoNome = CmbAoVendedor->currentText();
        break;
    default: break;
    }
    f.desactivados = ckDesact->isChecked();
    // A subdivision chosen earlier stays in the box when the key changes to "Código" or "Nome" and
    // the box is disabled; testing isEnabled() keeps that leftover out of the filter. Index 0 and
    // -1 also mean none.
    f.subdivisao = cmbPor2->isEnabled() && cmbPor2->currentIndex() > 0
                       ? Listagens::SubdivisaoTerceiros(cmbPor2->currentIndex())
                       : Listagens::SubdivisaoTerceiros::Nenhuma;
    f.cores = CkCor->isChecked();
    f.colunas = m_colunas->escolha<Listagens::kColunasTerceiros>();
    f.fonte = CmbFonte->currentText().isEmpty() ? QStringLiteral("Courier New") : CmbFonte->currentText();
    f.tamanho = CmbTam->value();
    f.paisagem = cmbOrienta->currentIndex() == 1;
    f.separador = ckSepara->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
