/*
 * Builds the inventory's filter panel in three groups, loads its lists from the database and
 * supplies the function that prepares the report. The listing chosen in CmbListar decides which
 * pair of range fields is visible, and filtro() reads that same pair. Name boxes start empty and
 * are filled on request: Enter in one of them passes through eventFilter() to procuraNomes(). The
 * constructor makes and connects the controls first, then calls carrega() for lists and starting
 * values, and last registers the report function.
 */
#include "windows/listagens/FrmInv.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/dialogos/FrmLocArt.h"
#include "windows/listagens/JanelaDiario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

FrmInv::FrmInv(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaListagem(QStringLiteral("Inventário de artigos"), principal, 345, 2310, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmInv"));
    for (const QString& f : Janelas::ferramentasDePosicoes({0, 1, 3, 4, 8, 9, 10, 17, 18, 19, 20}))
        visor()->desligaFerramenta(f);

    QWidget* p = painel();
    auto* linha = new QHBoxLayout(p);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* artigos = new QGroupBox(p);
    auto* g = new QGridLayout(artigos);
    g->setVerticalSpacing(2);
    CmbListar = Janelas::caixaFiltro(QStringLiteral("CmbListar"), artigos);
    CmbListar->addItems({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Família/Código"),
                         QStringLiteral("Família/Descrição"), QStringLiteral("Grupo")});
    cmbTipArt = Janelas::caixaFiltro(QStringLiteral("cmbTipArt"), artigos);
    cmbTipArt->addItems({QStringLiteral("Produto"), QStringLiteral("Serviço"), QStringLiteral("Outros"),
                         QStringLiteral("Imposto")});
    g->addWidget(new QLabel(QStringLiteral("Listar por:"), artigos), 0, 0);
    g->addWidget(CmbListar, 0, 1);
    g->addWidget(cmbTipArt, 0, 2, 1, 2);
    // The range pairs of the listings share one place.
    CmbDoG = Janelas::caixaFiltro(QStringLiteral("CmbDoG"), artigos);
    CmbAoG = Janelas::caixaFiltro(QStringLiteral("CmbAoG"), artigos);
    for (int i = 0; i < 2; ++i) {
        Label5[i] = new QLabel(artigos);
        Label5[i]->setObjectName(QStringLiteral("Label5(%1)").arg(i));
        TxtCod[i] = new QLineEdit(artigos);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
        TxtCod[i]->setMaxLength(50);
        CmdCod[i] = new QPushButton(QStringLiteral("..."), artigos);
        CmdCod[i]->setObjectName(QStringLiteral("CmdCod(%1)").arg(i));
        CmdCod[i]->setMaximumWidth(30);
        CmbNome[i] = Janelas::caixaFiltro(QStringLiteral("CmbNome(%1)").arg(i), artigos, true);
        CmbFam[i] = Janelas::caixaFiltro(QStringLiteral("CmbFam(%1)").arg(i), artigos);
        g->addWidget(Label5[i], 1 + i, 0);
        // The four kinds of field for one end of the range lie in the same grid cell, so
        // CmbListar_Click() must leave no more than one of them visible.
        for (QWidget* w : {static_cast<QWidget*>(TxtCod[i]), static_cast<QWidget*>(CmbNome[i]),
                           static_cast<QWidget*>(CmbFam[i]), static_cast<QWidget*>(i == 0 ? CmbDoG : CmbAoG)})
            g->addWidget(w, 1 + i, 1, 1, 2);
        g->addWidget(CmdCod[i], 1 + i, 3);
        // A key press can arrive at the box or at its inner editor, so both are watched.
        // lineEdit() exists for an editable box alone, so these name boxes must stay editable.
        CmbNome[i]->installEventFilter(this);
        CmbNome[i]->lineEdit()->installEventFilter(this);
        registaCampo(QStringLiteral("TxtCod(%1)").arg(i), TxtCod[i]);
        // The number identifies the field that asked for the search: 63 for the "from" code, 64
        // for the "to" code.
        connect(CmdCod[i], &QPushButton::clicked, this,
                [this, i] { FrmLocArt::pesquisa(m_db, Janelas::Chamada{this, qint16(63 + i)}, this); });
    }
    CmbArm = Janelas::caixaFiltro(QStringLiteral("CmbArm"), artigos);
    g->addWidget(new QLabel(QStringLiteral("Armazém:"), artigos), 3, 0);
    g->addWidget(CmbArm, 3, 1, 1, 2);
    linha->addWidget(artigos, 3);

    auto* periodo = new QGroupBox(p);
    auto* gp = new QGridLayout(periodo);
    gp->setVerticalSpacing(2);
    CmbTip = Janelas::caixaFiltro(QStringLiteral("CmbTip"), periodo);
    CmbTip->addItems({QStringLiteral("Mensal"), QStringLiteral("Acumulado")});
    TxtData = new QDateEdit(periodo);
    TxtData->setObjectName(QStringLiteral("TxtData"));
    TxtData->setCalendarPopup(true);
    TxtData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    CmbVal = new QListWidget(periodo);
    CmbVal->setObjectName(QStringLiteral("CmbVal"));
    CmbVal->addItems({QStringLiteral("Preço custo médio"), QStringLiteral("Último custo"), QStringLiteral("Preço custo fixo"),
                      QStringLiteral("PVP1")});
    CmbList = new QListWidget(periodo);
    CmbList->setObjectName(QStringLiteral("CmbList"));
    CmbList->addItems({QStringLiteral("Normal"), QStringLiteral("Detalhado"), QStringLiteral("Só totais")});
    for (QListWidget* l : {CmbVal, CmbList}) {
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Scroll bars are off, so the height must hold every row: with rows of 17 pixels and a
        // frame of 1, 4 * 17 + 2 = 70. Both lists get four rows, although CmbList has three, so
        // that they stand equally tall. The items must be added first, since the size hints are
        // measured from them.
        l->setFixedHeight(4 * l->sizeHintForRow(0) + 2 * l->frameWidth());
        l->setMinimumWidth(l->sizeHintForColumn(0) + 2 * l->frameWidth() + 4);
    }
    gp->addWidget(new QLabel(QStringLiteral("Mensal/Acum.:"), periodo), 0, 0);
    gp->addWidget(CmbTip, 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("À Data:"), periodo), 1, 0);
    gp->addWidget(TxtData, 1, 1);
    gp->addWidget(new QLabel(QStringLiteral("Valorização:"), periodo), 2, 0);
    gp->addWidget(new QLabel(QStringLiteral("Tipo listagem:"), periodo), 2, 1);
    gp->addWidget(CmbVal, 3, 0);
    gp->addWidget(CmbList, 3, 1);
    linha->addWidget(periodo, 3);

    auto* opcoes = new QGroupBox(p);
    auto* go = new QGridLayout(opcoes);
    go->setVerticalSpacing(2);
    // Makes a check box in the options group. The object name is read as Latin-1 and the caption
    // as UTF-8, which the accented captions need.
    const auto caixa = [opcoes](const char* nome, const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), opcoes);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    // The "<" is read together with the box to its right, as in "< Stock minimo": the check turns
    // the limit on and cmbStk says which limit it is.
    CKZero = caixa("CKZero", "<");
    cmbStk = Janelas::caixaFiltro(QStringLiteral("cmbStk"), opcoes);
    cmbStk->addItems({QStringLiteral("Stock minimo"), QStringLiteral("Stock reposição")});
    CKAZero = caixa("CKAZero", "Lista artigos a zero");
    CKQ = caixa("CKQ", "Quebra P. por famílias");
    ckLocal = caixa("ckLocal", "Lista local/série");
    ckDesact = caixa("ckDesact", "Mostra desactivados");
    go->addWidget(CKZero, 0, 0);
    go->addWidget(cmbStk, 0, 1);
    go->addWidget(CKAZero, 1, 0, 1, 2);
    go->addWidget(CKQ, 2, 0, 1, 2);
    go->addWidget(ckLocal, 3, 0, 1, 2);
    go->addWidget(ckDesact, 4, 0, 1, 2);
    CmbCamb = Janelas::caixaFiltro(QStringLiteral("CmbCamb"), opcoes);
    go->addWidget(new QLabel(QStringLiteral("Câmbios:"), opcoes), 5, 0);
    go->addWidget(CmbCamb, 5, 1);
    linha->addWidget(opcoes, 2);

    // The boxes of a few short choices take the width of their entries, not the filter boxes'
    // wide one: the three groups fit beside the buttons at 1366×768 with the panel shown.
    for (QComboBox* c : {CmbListar, cmbTipArt, CmbTip, cmbStk, CmbCamb})
        c->setMinimumWidth(0);

    // The "to" code follows the "from" code.
    connect(TxtCod[0], &QLineEdit::textChanged, this, [this](const QString& t) { TxtCod[1]->setText(t); });
    // Connected before carrega(), which also calls the handler directly for the starting state.
    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this] { CmbListar_Click(); });

    carrega();
    // The function calls filtro() each time it runs, so a report follows the controls as they are
    // at that moment.
    defineVer([this] { return Listagens::relatorioInventario(m_db, filtro()); });
}

// Fills the boxes from the database and sets the starting choices. It appends without clearing, so
// it is meant to run once, on new boxes.
void FrmInv::carrega()
{
    const ModMain::Contexto& c = ModMain::ctx();
    // Each failed read is shown at once and gives an empty list, so the loops below simply add
    // nothing and the window still opens.
    const auto le = [this](Listagens::ListaFiltro lista) {
        ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, lista);
        if (!r)
            Prompt::erro(r.mensagem);
        return r ? *r : ModBD::Lista{};
    };
    CmbCamb->addItem(QStringLiteral("Nenhum"), 0);
    for (const ModBD::EntradaLista& e : le(Listagens::ListaFiltro::Moedas)) {
        CmbCamb->addItem(e.texto, e.codigo);
        // The entry just added is the last one, hence count() - 1. If no currency has the active
        // code, the box stays on "Nenhum".
        if (e.codigo == c.byMoedaActiva)
            CmbCamb->setCurrentIndex(CmbCamb->count() - 1);
    }
    // "Todos" first: every warehouse, transfers counting nothing.
    CmbArm->addItem(QStringLiteral("Todos"), Listagens::kTodosArmazensInventario);
    for (const ModBD::EntradaLista& e : le(Listagens::ListaFiltro::Armazens))
        CmbArm->addItem(e.texto, e.codigo);
    // Each row joins a list to its "from" and "to" boxes. The entries keep the order in which they
    // were read, and the starting range runs from the first to the last of them.
    const struct {
        Listagens::ListaFiltro lista;
        QComboBox* de;
        QComboBox* ate;
    } pares[] = {{Listagens::ListaFiltro::Familias, CmbFam[0], CmbFam[1]},
                 {Listagens::ListaFiltro::Grupos, CmbDoG, CmbAoG}};
    for (const auto& par : pares) {
        const ModBD::Lista l = le(par.lista);
        for (const ModBD::EntradaLista& e : l) {
            par.de->addItem(e.texto, e.codigo);
            par.ate->addItem(e.texto, e.codigo);
        }
        // An empty list leaves both boxes without a choice, so their range texts are empty.
        if (!l.isEmpty()) {
            par.de->setCurrentIndex(0);
            par.ate->setCurrentIndex(int(l.size()) - 1);
        }
    }

    CmbListar->setCurrentIndex(0);
    // Index 0 is already current once the box has items, so the line above emits no signal and the
    // visibility has to be set by this call.
    CmbListar_Click();
    cmbTipArt->setCurrentIndex(0);
    cmbStk->setCurrentIndex(0);
    // Without a valid working date the inventory starts at today's date.
    TxtData->setDate(c.dDataTrabalho.isValid() ? c.dDataTrabalho : QDate::currentDate());
    CmbArm->setCurrentIndex(0);
    // Index 1 is "Acumulado", for which filtro() sets mensal to false.
    CmbTip->setCurrentIndex(1);
    // A list widget has no current row after being filled, so the first row is selected in each
    // list explicitly.
    CmbVal->setCurrentRow(0);
    CmbList->setCurrentRow(0);
}

// Shows the range fields for the chosen listing. The rows of rotulos follow the order of the
// entries in CmbListar; indexes 2 and 3 both use the family boxes and carry the same labels. With
// no entry chosen, the fields are hidden and the labels blank.
void FrmInv::CmbListar_Click()
{
    const int k = CmbListar->currentIndex();
    static const char* const rotulos[][2] = {{"Do código:", "Ao código:"},
                                             {"Do nome:", "Ao nome:"},
                                             {"Da família:", "À família:"},
                                             {"Da família:", "À família:"},
                                             {"Do grupo:", "Ao grupo:"}};
    for (int i = 0; i < 2; ++i) {
        TxtCod[i]->setVisible(k == 0);
        CmdCod[i]->setVisible(k == 0);
        CmbNome[i]->setVisible(k == 1);
        CmbFam[i]->setVisible(k == 2 || k == 3);
        Label5[i]->setText(k >= 0 ? QString::fromUtf8(rotulos[k][i]) : QString());
    }
    CmbDoG->setVisible(k == 4);
    CmbAoG->setVisible(k == 4);
}

// Replaces the entries of one name box with the article names that match the text typed in it. The
// text is read before clear() wipes it, and a failed search returns early with the box and its
// text untouched.
void FrmInv::procuraNomes(int caixa)
{
    QComboBox* c = CmbNome[caixa];
    const ResultadoDe<QStringList> nomes = Listagens::nomesArtigosIniciados(m_db, c->currentText());
    if (!nomes) {
        Prompt::erro(nomes.mensagem);
        return;
    }
    c->clear();
    c->addItems(*nomes);
    // Filling an empty box selects its first entry. Taking the selection and the text away leaves
    // the user to pick a name from the list; until then this end of the range is empty.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

// Catches Return and the keypad's Enter in the two name boxes and starts the search for the one
// concerned. Returning true ends the key press there, so neither the box nor the window acts on
// it; other events go to the base class.
bool FrmInv::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        // The cast is valid because the event type has just been checked.
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        for (int i = 0; i < 2; ++i)
            if ((objecto == CmbNome[i] || objecto == CmbNome[i]->lineEdit())
                && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
                procuraNomes(i);
                return true;
            }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}

// Gathers the choices into one filter. Only the range of the chosen listing is copied into de and
// ate, so the report needs no knowledge of the separate fields.
Listagens::FiltroInventario FrmInv::filtro() const
{
    Listagens::FiltroInventario f;
    // The entries of CmbListar must stay in the order of the enum, because the index is converted
    // directly. The clamp turns -1, no choice, into 0, the listing by code.
    f.listar = Listagens::ListarInventario(std::clamp(CmbListar->currentIndex(), 0, 4));
    f.tipoArtigo = std::max(0, cmbTipArt->currentIndex());
    switch (f.listar) {
    case Listagens::ListarInventario::Codigo:
        f.de = TxtCod[0]->text();
        f.ate = TxtCod[1]->text();
        break;
    case Listagens::ListarInventario::Nome:
        f.de = CmbNome[0]->currentText();
        f.ate = CmbNome[1]->currentText();
        break;
    case Listagens::ListarInventario::Grupo:
        f.de = CmbDoG->currentText();
        f.ate = CmbAoG->currentText();
        break;
    // Both family listings, by code and by description, come here and share the same pair of
    // boxes.
    default:
        f.de = CmbFam[0]->currentText();
        f.ate = CmbFam[1]->currentText();
        break;
    }
    f.armazem = CmbArm->currentIndex() > 0 ? CmbArm->currentData().toInt() : Listagens::kTodosArmazensInventario;
    f.nomeArmazem = CmbArm->currentIndex() > 0 ? CmbArm->currentText() : QStringLiteral("Todos");
    f.mensal = CmbTip->currentIndex() == 0;
    f.data = TxtData->date();
    // The row is used as the enum's value, so the order of the list entries matters here too. With
    // no current row, -1 is clamped to 0, the first entry.
    f.valorizacao = Listagens::ValorizacaoInventario(std::clamp(CmbVal->currentRow(), 0, 3));
    f.tipo = Listagens::TipoListagemInventario(std::clamp(CmbList->currentRow(), 0, 2));
    f.abaixoLimite = CKZero->isChecked();
    // This is set whatever the check box says, so it has a meaning only together with
    // abaixoLimite.
    f.limiteReposicao = cmbStk->currentIndex() == 1;
    f.listaZeros = CKAZero->isChecked();
    f.quebraFamilias = CKQ->isChecked();
    f.porLocal = ckLocal->isChecked();
    f.desactivados = ckDesact->isChecked();
    // "Nenhum" gives code 0 and an empty name, while the active currency and its rate are passed
    // separately below in either case.
    f.moeda = CmbCamb->currentIndex() > 0 ? CmbCamb->currentData().toInt() : 0;
    f.nomeMoeda = CmbCamb->currentIndex() > 0 ? CmbCamb->currentText() : QString();
    f.moedaActiva = ModMain::ctx().byMoedaActiva;
    f.cambioActivo = ModMain::ctx().dblCambioActiva;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
