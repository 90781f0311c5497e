/*
 * Builds the filter window of the article listing, keeps its controls in step with the chosen key
 * and turns them into a filter value. The number stored as item data in CmbPor, 1 to 7, is the
 * shared key: CmbPor_Click() shows the range pair for it and filtro() reads the same pair, so both
 * must change together when a key is added. The constructor lays out the controls, loads the lists
 * and sets a callback that reads filtro() and tipoListagem() when it runs.
 */
#include "windows/listagens/FrmListArt.h"

#include "base/ModMain.h"
#include "data/listagens/ListasFiltro.h"
#include "windows/dialogos/FrmLocArt.h"
#include "windows/listagens/SeletorColunas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QComboBox* comboArt(const char* nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QLineEdit* textoArt(const char* nome, QWidget* pai)
{
    auto* t = new QLineEdit(pai);
    t->setObjectName(QString::fromLatin1(nome));
    return t;
}

QPushButton* reticenciasArt(const char* nome, QWidget* pai)
{
    auto* b = new QPushButton(QStringLiteral("..."), pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setMaximumWidth(30);
    return b;
}

// Fills a pair of lists with the first entry chosen in the first and the last in the second;
// a list that cannot be read stays empty.
void enchePar(QComboBox* de, QComboBox* ate, const ResultadoDe<ModBD::Lista>& r)
{
    // Both lists are cleared before the result is tested, so a failed read leaves no entries of an
    // earlier one behind.
    de->clear();
    ate->clear();
    if (!r)
        return;
    for (const ModBD::EntradaLista& e : *r) {
        de->addItem(e.texto, e.codigo);
        ate->addItem(e.texto, e.codigo);
    }
    // The pair starts by spanning the whole list: with 5 entries the first box stands at index 0
    // and the second at 4. An empty result has no last entry and skips this.
    if (!r->isEmpty()) {
        de->setCurrentIndex(0);
        ate->setCurrentIndex(int(r->size()) - 1);
    }
}

} // namespace

FrmListArt::FrmListArt(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaListagem(QStringLiteral("Listagem de artigos"), principal, 345, 2610, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmListArt"));
    QWidget* p = painel();
    auto* linha = new QHBoxLayout(p);
    linha->setContentsMargins(0, 0, 0, 0);

    auto* filtros = new QGroupBox(p);
    auto* g = new QGridLayout(filtros);
    g->setVerticalSpacing(2);
    CmbPor = comboArt("CmbPor", filtros);
    const char* const chaves[] = {"Código", "Nome", "Família/Código", "Família/Descrição", "Fornecedor",
                                  "Grupo/Código", "Grupo/Descrição"};
    // The item data is one above the index, so "Fornecedor" at index 4 carries 5. CmbPor is not
    // connected yet, so filling it does not call CmbPor_Click() on controls that do not exist.
    for (int i = 0; i < 7; ++i)
        CmbPor->addItem(QString::fromUtf8(chaves[i]), i + 1);
    CmbTipo = comboArt("CmbTipo", filtros);
    CmbTipo->addItems({QStringLiteral("Completa"), QStringLiteral("Simples")});
    auto* label1 = new QLabel(QStringLiteral("Listagem por:"), filtros);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("Tipo:"), filtros);
    label2->setObjectName(QStringLiteral("Label2"));
    g->addWidget(label1, 0, 0);
    g->addWidget(CmbPor, 0, 1);
    g->addWidget(label2, 0, 2);
    g->addWidget(CmbTipo, 0, 3);

    Label3 = new QLabel(QStringLiteral("Tipo de fornecedor:"), filtros);
    Label3->setObjectName(QStringLiteral("Label3"));
    CmbFor = comboArt("CmbFor", filtros);
    g->addWidget(Label3, 1, 0);
    g->addWidget(CmbFor, 1, 1);

    Label4 = new QLabel(QStringLiteral("Do código:"), filtros);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(QStringLiteral("Ao código:"), filtros);
    Label5->setObjectName(QStringLiteral("Label5"));
    g->addWidget(Label4, 2, 0);
    g->addWidget(Label5, 3, 0);
    // Every kind's "from" and "to" controls share the two rows; the kind shows its own.
    const auto par = [&](QWidget* de, QWidget* ate, QPushButton* bDe = nullptr, QPushButton* bAte = nullptr) {
        // Each bound gets a wrapper that holds the box and, if given, its button. CmbPor_Click()
        // hides the wrapper through parentWidget(), which takes both away with one call.
        auto* wDe = new QWidget(filtros);
        auto* hDe = new QHBoxLayout(wDe);
        hDe->setContentsMargins(0, 0, 0, 0);
        de->setParent(wDe);
        hDe->addWidget(de, 1);
        auto* wAte = new QWidget(filtros);
        auto* hAte = new QHBoxLayout(wAte);
        hAte->setContentsMargins(0, 0, 0, 0);
        ate->setParent(wAte);
        hAte->addWidget(ate, 1);
        // The buttons come in twos: with bDe given, bAte is used without a test and must be given
        // too.
        if (bDe) {
            bDe->setParent(wDe);
            hDe->addWidget(bDe);
            bAte->setParent(wAte);
            hAte->addWidget(bAte);
        }
        g->addWidget(wDe, 2, 1, 1, 3);
        g->addWidget(wAte, 3, 1, 1, 3);
    };
    TxtDoCodigo = textoArt("TxtDoCodigo", nullptr);
    TxtAoCodigo = textoArt("TxtAoCodigo", nullptr);
    CmdDoCod = reticenciasArt("CmdDoCod", nullptr);
    CmdAoCod = reticenciasArt("CmdAoCod", nullptr);
    par(TxtDoCodigo, TxtAoCodigo, CmdDoCod, CmdAoCod);
    TxtDoNome = textoArt("TxtDoNome", nullptr);
    TxtAoNome = textoArt("TxtAoNome", nullptr);
    TxtDoNome->setMaxLength(40);
    TxtAoNome->setMaxLength(40);
    CmdDoNome = reticenciasArt("CmdDoNome", nullptr);
    CmdAoNome = reticenciasArt("CmdAoNome", nullptr);
    par(TxtDoNome, TxtAoNome, CmdDoNome, CmdAoNome);
    CmbDaFamilia = comboArt("CmbDaFamilia", nullptr);
    CmbAFamilia = comboArt("CmbAFamilia", nullptr);
    par(CmbDaFamilia, CmbAFamilia);
    CmbDoFornecedor = comboArt("CmbDoFornecedor", nullptr);
    CmbAoFornecedor = comboArt("CmbAoFornecedor", nullptr);
    par(CmbDoFornecedor, CmbAoFornecedor);
    TxtDoG = textoArt("TxtDoG", nullptr);
    TxtAoG = textoArt("TxtAoG", nullptr);
    for (QLineEdit* t : {TxtDoG, TxtAoG}) {
        t->setValidator(new QIntValidator(0, 9999, t));
        t->setText(QStringLiteral("0"));
    }
    par(TxtDoG, TxtAoG);
    CmbDoG = comboArt("CmbDoG", nullptr);
    CmbAoG = comboArt("CmbAoG", nullptr);
    par(CmbDoG, CmbAoG);

    ckDesact = new QCheckBox(QStringLiteral("Mostra desactivados"), filtros);
    ckDesact->setObjectName(QStringLiteral("ckDesact"));
    CkCor = new QCheckBox(QStringLiteral("Linhas coloridas"), filtros);
    CkCor->setObjectName(QStringLiteral("CkCor"));
    g->addWidget(ckDesact, 4, 0, 1, 2);
    g->addWidget(CkCor, 4, 2, 1, 2);
    linha->addWidget(filtros, 3);

    auto* caixaColunas = new QGroupBox(p);
    auto* gc = new QVBoxLayout(caixaColunas);
    m_colunas = new Janelas::SeletorColunas(Listagens::colunasArtigos().data(), Listagens::kColunasArtigos, 4,
                                            caixaColunas);
    gc->addWidget(m_colunas);
    LabConta = m_colunas->contador();
    linha->addWidget(caixaColunas, 2);

    connect(CmbPor, &QComboBox::currentIndexChanged, this, [this] { CmbPor_Click(); });
    // Filling CmbFor in Carrega() changes its index and would read the suppliers at each change.
    // During the first load the flag holds these reads back, and Carrega() calls CarrFor() once
    // itself.
    connect(CmbFor, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_aCarregar)
            CarrFor();
    });
    // Every change of the lower code overwrites the upper one: typing A1 puts A1 in both, and an
    // upper code entered earlier is lost. For a real range the lower bound goes in first. The name
    // pair has no such link.
    connect(TxtDoCodigo, &QLineEdit::textChanged, this, [this](const QString& t) { TxtAoCodigo->setText(t); });
    connect(CmdDoCod, &QPushButton::clicked, this, [this] { procura(67); });
    connect(CmdAoCod, &QPushButton::clicked, this, [this] { procura(68); });
    connect(CmdDoNome, &QPushButton::clicked, this, [this] { procura(72); });
    connect(CmdAoNome, &QPushButton::clicked, this, [this] { procura(73); });

    registaCampo(QStringLiteral("TxtDoCodigo"), TxtDoCodigo);
    registaCampo(QStringLiteral("TxtAoCodigo"), TxtAoCodigo);
    registaCampo(QStringLiteral("TxtDoNome"), TxtDoNome);
    registaCampo(QStringLiteral("TxtAoNome"), TxtAoNome);

    m_aCarregar = true;
    Carrega();
    m_aCarregar = false;

    defineVer([this] { return Listagens::relatorioArtigos(m_db, filtro(), tipoListagem()); });
}

void FrmListArt::Carrega()
{
    // A list that cannot be read stays empty and the next one is read.
    const ResultadoDe<ModBD::Lista> tipos = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposFornecedor);
    CmbFor->clear();
    if (tipos)
        for (const ModBD::EntradaLista& e : *tipos)
            CmbFor->addItem(e.texto);
    if (CmbFor->count() > 0)
        CmbFor->setCurrentIndex(0);
    enchePar(CmbDaFamilia, CmbAFamilia, Listagens::leLista(m_db, Listagens::ListaFiltro::Familias));
    enchePar(CmbDoG, CmbAoG, Listagens::leLista(m_db, Listagens::ListaFiltro::Grupos));
    // The type list must be filled and its entry chosen by now, because CarrFor() reads the
    // current text of CmbFor.
    CarrFor();
    CmbPor->setCurrentIndex(0);
    CmbTipo->setCurrentIndex(0);
    // A combo box signals only a change of index, and CmbPor already stands at 0 when the window
    // is built, so this direct call sets the pairs and labels.
    CmbPor_Click();
}

void FrmListArt::CarrFor()
{
    const QString tipo = CmbFor->currentText();
    // Without a supplier type no query is made, and the suppliers of an earlier type are removed.
    if (CmbFor->count() == 0) {
        CmbDoFornecedor->clear();
        CmbAoFornecedor->clear();
        return;
    }
    enchePar(CmbDoFornecedor, CmbAoFornecedor, Listagens::leFornecedores(m_db, tipo));
}

void FrmListArt::CmbPor_Click()
{
    // With nothing chosen the data is invalid and toInt() gives 0: no pair is shown and the two
    // labels keep their texts.
    const int k = CmbPor->currentData().toInt();
    // This works only on controls placed by par, whose parent is their own wrapper. Label3 and
    // CmbFor sit directly in the group box and are shown by themselves further down; through this
    // helper they would hide the whole box.
    const auto mostra = [](QWidget* w, bool sim) { w->parentWidget()->setVisible(sim); };
    mostra(TxtDoCodigo, k == 1);
    mostra(TxtAoCodigo, k == 1);
    mostra(TxtDoNome, k == 2);
    mostra(TxtAoNome, k == 2);
    mostra(CmbDaFamilia, k == 3 || k == 4);
    mostra(CmbAFamilia, k == 3 || k == 4);
    mostra(CmbDoFornecedor, k == 5);
    mostra(CmbAoFornecedor, k == 5);
    Label3->setVisible(k == 5);
    CmbFor->setVisible(k == 5);
    // Key 6 takes typed group numbers and key 7 takes entries of the group list, so groups need
    // two pairs while both family keys share one.
    mostra(TxtDoG, k == 6);
    mostra(TxtAoG, k == 6);
    mostra(CmbDoG, k == 7);
    mostra(CmbAoG, k == 7);
    static const char* const de[] = {"Do código:", "Do nome:", "Da família:", "Da família:", "Do fornecedor:",
                                     "Do grupo:", "Do grupo:"};
    static const char* const ate[] = {"Ao código:", "Ao nome:", "À família:", "À família:", "Ao fornecedor:",
                                      "Ao grupo:", "Ao grupo:"};
    if (k >= 1 && k <= 7) {
        Label4->setText(QString::fromUtf8(de[k - 1]));
        Label5->setText(QString::fromUtf8(ate[k - 1]));
    }
}

void FrmListArt::MCor()
{
    m_colunas->MCor();
}

void FrmListArt::procura(qint16 codigo)
{
    FrmLocArt::pesquisa(m_db, Janelas::Chamada{this, codigo}, this);
}

Listagens::ListagemArtigos FrmListArt::tipoListagem() const
{
    // Anything but index 1, including no choice at all, counts as "Completa".
    return CmbTipo->currentIndex() == 1 ? Listagens::ListagemArtigos::Simples : Listagens::ListagemArtigos::Completa;
}

Listagens::FiltroArtigos FrmListArt::filtro() const
{
    using K = Listagens::ChaveArtigos;
    Listagens::FiltroArtigos f;
    // The cast relies on the enum values matching the item data of CmbPor. No selection gives 0,
    // which the clamp raises to 1, so the listing is then by code.
    f.por = K(std::clamp(CmbPor->currentData().toInt(), 1, 7));
    switch (f.por) {
    case K::Codigo:
        f.de = TxtDoCodigo->text();
        f.ate = TxtAoCodigo->text();
        break;
    case K::Nome:
        f.de = TxtDoNome->text();
        f.ate = TxtAoNome->text();
        break;
    case K::FamiliaCodigo:
    case K::FamiliaDescricao:
        // The bounds are the shown texts; the codes that enchePar() stored as item data are not
        // used here.
        f.de = CmbDaFamilia->currentText();
        f.ate = CmbAFamilia->currentText();
        break;
    case K::Fornecedor:
        f.de = CmbDoFornecedor->currentText();
        f.ate = CmbAoFornecedor->currentText();
        break;
    case K::GrupoDescricao:
        f.de = CmbDoG->currentText();
        f.ate = CmbAoG->currentText();
        break;
    case K::GrupoCodigo: break;
    }
    // A text that is no number gives no value instead of 0, so an empty box stays distinct from a
    // typed 0.
    const auto numero = [](const QLineEdit* t) -> std::optional<qint32> {
        bool ok = false;
        const int v = t->text().trimmed().toInt(&ok);
        return ok ? std::optional<qint32>(v) : std::nullopt;
    };
    // From here on the fields are filled whatever the key is; only de and ate depend on it. The
    // group numbers are the whole range of key 6, which sets neither of those two.
    f.doGrupo = numero(TxtDoG);
    f.aoGrupo = numero(TxtAoG);
    f.tipoFornecedor = CmbFor->currentText();
    f.desactivados = ckDesact->isChecked();
    f.cores = CkCor->isChecked();
    f.colunas = m_colunas->escolha<Listagens::kColunasArtigos>();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
