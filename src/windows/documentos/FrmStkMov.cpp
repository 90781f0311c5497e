/*
 * Edits one document in its own window: header pages, a grid of lines and totals. abre() calls
 * Form_Load, sets the type, then runs BNovo for a new document or Busca for a stored one, and ends
 * with VeTipo. A changed control goes through controloAlterado, which copies the controls into
 * m_doc.cabecalho; the lines live in m_doc.linhas(), and their edits end in CalculaValorTotal.
 * Loading and clearing run under a Carregando guard, so they do not mark the document as altered.
 * closeEvent asks about unsaved changes, reloads the opener and stores the grid's arrangement.
 */
#include "windows/documentos/FrmStkMov.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/PromptWidgets.h"
#include "data/ModBD.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/empresa/DadosEmpresa.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/Registo.h"
#include "platform/TeclaDecimal.h"
#include "platform/grelhas/FicheiroDisposicoes.h"
#include "platform/grelhas/Grelha.h"
#include "platform/relatorios/Formato.h"
#include "windows/Controlos.h"
#include "windows/Moldura.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/documentos/FrmEtiqBar.h"
#include "windows/documentos/FrmStkAva.h"
#include "windows/documentos/FrmStkProd.h"
#include "data/regras/Permissao.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>


// Programmatic changes of the controls (loading, clearing, the lists' fills): they keep the
// document's header in step but mark nothing as changed by the user.
class FrmStkMov::Carregando {
public:
    explicit Carregando(FrmStkMov& f)
        : m_f(f)
    {
        // A count and not a flag, because guards nest: Form_Load holds one while Carrega takes
        // another, and the inner one ending must not end the outer. While it is above 0,
        // controloAlterado marks nothing and TxtData_Change asks for no number.
        ++m_f.m_carregar;
    }
    ~Carregando()
    {
        --m_f.m_carregar;
        // Controls filled with their signals blocked never reached controloAlterado, so the header
        // is copied from them once more here, at the end of inner guards too.
        m_f.escreveCabecalho();
    }
    // A copy would lower the count twice for a single raise.
    Carregando(const Carregando&) = delete;
    Carregando& operator=(const Carregando&) = delete;

private:
    FrmStkMov& m_f;
};

namespace {

const QString kTituloProtector = QStringLiteral("Protector da base de dados");
const QString kFormatoDesconto = QStringLiteral("#0.00");
// The largest withholding amount its box takes ("########0.00"), of either sign as the lines'
// own may be (a document of negative quantities).
constexpr double kMaiorRetencao = 999999999.99;
// The window's size and place, in twips.
constexpr int kLarguraTwips = 11655;
constexpr int kAlturaTwips = 7260;
constexpr int kPosicaoTwips = 1000;

using Barras::px;

using Controlos::caixa;
using Controlos::caixaNumero;
using Controlos::codigoDe;
using Controlos::lista;
using Controlos::numeroDe;
using Controlos::rotulo;

// Fills the list without running the slots tied to it. Qt selects the first entry added to an
// empty list, so a caller that wants another entry, or none, sets the index afterwards, and one
// that needs the header in step writes it.
void preencheLista(QComboBox* c, const Movimentos::Lista& l)
{
    const QSignalBlocker b(c);
    c->clear();
    for (const Movimentos::EntradaLista& e : l)
        c->addItem(e.texto, e.codigo);
}

// Reads the entries back from the list itself, so that an index found by code is an index of what
// the control holds now.
Movimentos::Lista entradas(const QComboBox* c)
{
    Movimentos::Lista l;
    for (int i = 0; i < c->count(); ++i)
        l << Movimentos::EntradaLista{c->itemText(i), c->itemData(i).toLongLong()};
    return l;
}

// Sets the list to the entry given, then to the first entry of the code when there is one.
void corresponde(QComboBox* c, qint64 codigo, int inicial)
{
    // With three entries, a missing code and inicial 0, the first entry is selected; with an empty
    // list nothing is (-1).
    const int i = Movimentos::primeiroIndice(entradas(c), codigo);
    c->setCurrentIndex(i >= 0 ? i : (inicial < c->count() ? inicial : -1));
}

// A missing rate leaves the figure out, so that it is not read as a rate of 0.
QString textoCambio(const QVariant& cambio)
{
    return QStringLiteral("Cambio: ") + (cambio.isNull() || !cambio.isValid() ? QString() : Dinheiro::textoGeral(Movimentos::valorNumerico(cambio)));
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

FrmStkMov::FrmStkMov(Janelas::Principal* principal, QWidget* origem)
    : QMainWindow(nullptr)
    , m_principal(principal)
    , m_origem(origem)
{
    setObjectName(QStringLiteral("FrmStkMov"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The order matters. constroiBarra and ligaControlos use the controls made by constroi, and
    // the starting texts are written before any signal is connected. ligaLinhas comes after
    // ligaControlos because Qt calls slots in the order of connection: the header must hold a new
    // discount before the totals are worked out from it.
    constroi();
    constroiBarra();
    ligaControlos();
    ligaLinhas();
    Moldura::acompanha(this, objectName());
    // Installed on the application, so that the keys of all the controls, the grid's cell editors
    // included, pass through eventFilter. It therefore sees the events of other windows too and
    // has to sort them out.
    qApp->installEventFilter(this);
}

FrmStkMov::~FrmStkMov()
{
    // The filter reads members of this window, so it stops before they go.
    qApp->removeEventFilter(this);
    // The grid goes before the document whose lines it shows.
    if (Grid)
        Grid->defineModelo(nullptr);
}

// Creates and places the controls without reading the database. Signals are connected later, so
// the values set here mark nothing as changed. The positions in Frame1 run from 0 while the page
// names and iSeparador run from 1.
void FrmStkMov::constroi()
{
    auto* centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("centro"));
    setCentralWidget(centro);
    auto* geral = new QVBoxLayout(centro);
    geral->setContentsMargins(6, 4, 6, 6);
    geral->setSpacing(4);

    // Above the pages: type, number and date, and the hidden key labels.
    auto* topo = new QHBoxLayout;
    topo->addWidget(rotulo(QStringLiteral("Documento"), centro));
    CmbDoc = lista(QStringLiteral("CmbDoc"), centro);
    CmbDoc->setMinimumContentsLength(24);
    topo->addWidget(CmbDoc, 3);
    topo->addSpacing(8);
    topo->addWidget(rotulo(QStringLiteral("Número"), centro));
    TxtNum = caixa(QStringLiteral("TxtNum"), centro);
    TxtNum->setMaximumWidth(140);
    topo->addWidget(TxtNum, 1);
    topo->addSpacing(8);
    topo->addWidget(rotulo(QStringLiteral("Data"), centro));
    TxtData = new QDateEdit(centro);
    TxtData->setObjectName(QStringLiteral("TxtData"));
    TxtData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    TxtData->setCalendarPopup(true);
    TxtData->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    topo->addWidget(TxtData);
    LCod = rotulo({}, centro, QStringLiteral("LCod"));
    LNR = rotulo({}, centro, QStringLiteral("LNR"));
    labDorsa = rotulo({}, centro, QStringLiteral("labDorsa"));
    // These labels hold keys and stay hidden until the "|" key shows the three of them together
    // (eventFilter).
    for (QLabel* l : {LCod, LNR, labDorsa}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(40);
        l->hide();
        topo->addWidget(l);
    }
    topo->addStretch();
    geral->addLayout(topo);

    TabStrip1 = new QTabWidget(centro);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    const QStringList abas = {QStringLiteral("&Principal"), QStringLiteral("&Transporte"), QStringLiteral("&Outros dados")};
    for (int i = 0; i < 3; ++i) {
        Frame1[std::size_t(i)] = new QWidget(TabStrip1);
        Frame1[std::size_t(i)]->setObjectName(QStringLiteral("Frame1_%1").arg(i + 1));
        TabStrip1->addTab(Frame1[std::size_t(i)], abas.at(i));
    }
    geral->addWidget(TabStrip1, 1);

    // Page 1: the third party, payment, references, state marks and the lines.
    {
        QWidget* p = Frame1[0];
        auto* g = new QGridLayout(p);
        g->setContentsMargins(6, 6, 6, 6);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(3);
        g->addWidget(rotulo(QStringLiteral("Código:"), p), 0, 0);
        auto* codigo = new QHBoxLayout;
        codigo->setSpacing(2);
        TxtCod = caixaNumero(QStringLiteral("TxtCod"), p);
        // Nine digits at most, so the code fits the 32-bit field that escreveCabecalho writes. The
        // validator governs typing; a code set by the program is not checked by it.
        TxtCod->setValidator(new QIntValidator(0, 999999999, TxtCod));
        TxtCod->setMaximumWidth(100);
        codigo->addWidget(TxtCod);
        picProcuraTer = Controlos::botaoProcura(QStringLiteral("picProcuraTer"), p);
        picProcuraTer->setToolTip(QStringLiteral("Procurar terceiro (F9)"));
        codigo->addWidget(picProcuraTer);
        codigo->addSpacing(10);
        codigo->addWidget(rotulo(QStringLiteral("Tipo:"), p));
        cmbTip = lista(QStringLiteral("cmbTip"), p);
        cmbTip->setMinimumContentsLength(4);
        codigo->addWidget(cmbTip);
        codigo->addStretch();
        g->addLayout(codigo, 0, 1);
        auto* marcas = new QHBoxLayout;
        LAnul = rotulo(QStringLiteral("Documento anulado"), p, QStringLiteral("LAnul"));
        Lpago = rotulo(QStringLiteral("Documento pago"), p, QStringLiteral("Lpago"));
        for (QLabel* l : {LAnul, Lpago}) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
            l->setPalette(pal);
            l->hide();
            marcas->addWidget(l);
        }
        marcas->addStretch();
        g->addLayout(marcas, 0, 2, 1, 2);

        g->addWidget(rotulo(QStringLiteral("Terceiro:"), p), 1, 0);
        TxtNome = caixa(QStringLiteral("TxtNome"), p);
        g->addWidget(TxtNome, 1, 1);
        g->addWidget(rotulo(QStringLiteral("Contribuinte"), p), 1, 2);
        TxtContr = caixa(QStringLiteral("TxtContr"), p);
        g->addWidget(TxtContr, 1, 3);

        g->addWidget(rotulo(QStringLiteral("Endereço:"), p), 2, 0);
        TxtMor1 = caixa(QStringLiteral("TxtMor1"), p);
        TxtMor2 = caixa(QStringLiteral("TxtMor2"), p);
        txtMor3 = caixa(QStringLiteral("txtMor3"), p);
        g->addWidget(TxtMor1, 2, 1);
        g->addWidget(TxtMor2, 3, 1);
        g->addWidget(txtMor3, 4, 1);
        g->addWidget(rotulo(QStringLiteral("Pagamento"), p), 2, 2);
        CmbPag = lista(QStringLiteral("CmbPag"), p);
        g->addWidget(CmbPag, 2, 3);
        g->addWidget(rotulo(QStringLiteral("Guia"), p), 3, 2);
        TxtGuia = caixa(QStringLiteral("TxtGuia"), p);
        g->addWidget(TxtGuia, 3, 3);
        g->addWidget(rotulo(QStringLiteral("Encomenda"), p), 4, 2);
        TxtEnc = caixa(QStringLiteral("TxtEnc"), p);
        g->addWidget(TxtEnc, 4, 3);
        g->setColumnStretch(1, 3);
        g->setColumnStretch(3, 2);

        Grid = new Grelhas::Grelha(p);
        Grid->setObjectName(QStringLiteral("Grid"));
        Grid->linhaFiltros()->hide();
        // The model belongs to m_doc, a member of this window, and not to the grid; the destructor
        // takes it away from the grid first.
        Grid->defineModelo(&m_doc.linhas());
        QHeaderView* h = Grid->tabela()->horizontalHeader();
        // The headers do not answer clicks, but the right button on them still opens the column
        // menu that constroiBarra prepares.
        h->setSectionsClickable(false);
        h->setSortIndicatorShown(false);
        h->setContextMenuPolicy(Qt::CustomContextMenu);
        Grid->tabela()->setSelectionBehavior(QAbstractItemView::SelectItems);
        // The built-in widths, until a stored layout says otherwise.
        const int larguras[Movimentos::kColunasLinha] = {90, 230, 80, 95, 80, 80, 80, 50, 70, 80, 100, 70, 65, 60, 70, 70};
        // One width in pixels for each column, by position. A column added to kColunasLinha needs
        // its width in this list, or it would start with width 0.
        for (int c = 0; c < Movimentos::kColunasLinha; ++c)
            h->resizeSection(c, larguras[c]);
        g->addWidget(Grid, 5, 0, 1, 4);
        g->setRowStretch(5, 1);
    }

    // Page 2: transport.
    {
        QWidget* p = Frame1[1];
        auto* g = new QGridLayout(p);
        g->setContentsMargins(6, 6, 6, 6);
        g->addWidget(rotulo(QStringLiteral("Meio de expedição"), p), 0, 0);
        CmbExp = lista(QStringLiteral("CmbExp"), p);
        g->addWidget(CmbExp, 0, 1, 1, 2);
        g->addWidget(rotulo(QStringLiteral("Carga (Local / Hora)"), p), 1, 0);
        TxtCarga = caixa(QStringLiteral("TxtCarga"), p);
        g->addWidget(TxtCarga, 1, 1);
        TxtHora1 = new QTimeEdit(p);
        TxtHora1->setObjectName(QStringLiteral("TxtHora1"));
        TxtHora1->setDisplayFormat(QStringLiteral("HH:mm"));
        g->addWidget(TxtHora1, 1, 2);
        g->addWidget(rotulo(QStringLiteral("Descarga (Local / Hora)"), p), 2, 0);
        TxtDescarga = caixa(QStringLiteral("TxtDescarga"), p);
        g->addWidget(TxtDescarga, 2, 1);
        TxtHora2 = new QTimeEdit(p);
        TxtHora2->setObjectName(QStringLiteral("TxtHora2"));
        TxtHora2->setDisplayFormat(QStringLiteral("HH:mm"));
        g->addWidget(TxtHora2, 2, 2);
        g->addWidget(rotulo(QStringLiteral("Matricula"), p), 3, 0);
        txtMatricula = caixa(QStringLiteral("txtMatricula"), p);
        g->addWidget(txtMatricula, 3, 1);
        g->addWidget(rotulo(QStringLiteral("Observações:"), p), 4, 0, Qt::AlignTop);
        txtObs = new QPlainTextEdit(p);
        txtObs->setObjectName(QStringLiteral("txtObs"));
        g->addWidget(txtObs, 4, 1, 1, 2);
        g->setColumnStretch(1, 1);
        g->setRowStretch(4, 1);
    }

    // Page 3: warehouses, salesperson, settlement, delivery and the treasury.
    {
        QWidget* p = Frame1[2];
        auto* g = new QGridLayout(p);
        g->setContentsMargins(6, 6, 6, 6);
        g->addWidget(rotulo(QStringLiteral("Armazém origem"), p), 0, 0);
        CmbArmS = lista(QStringLiteral("CmbArmS"), p);
        g->addWidget(CmbArmS, 0, 1);
        Label2 = rotulo(QStringLiteral("Armazém destino"), p, QStringLiteral("Label2"));
        g->addWidget(Label2, 1, 0);
        CmbArmE = lista(QStringLiteral("CmbArmE"), p);
        g->addWidget(CmbArmE, 1, 1);
        // The destination warehouse appears when defineTipoMovimento finds a transfer.
        Label2->hide();
        CmbArmE->hide();
        g->addWidget(rotulo(QStringLiteral("Vendedor"), p), 2, 0);
        CmbVend = lista(QStringLiteral("CmbVend"), p);
        g->addWidget(CmbVend, 2, 1);
        g->addWidget(rotulo(QStringLiteral("Comissão"), p), 3, 0);
        TxtComissao = caixaNumero(QStringLiteral("TxtComissao"), p);
        TxtComissao->setMaximumWidth(100);
        Controlos::fazCaixaNumero(TxtComissao, Controlos::formatoPercentagem());
        Teclas::virgulaDecimal(TxtComissao);
        g->addWidget(TxtComissao, 3, 1, Qt::AlignLeft);
        ckAutoLiquida = new QCheckBox(QStringLiteral("Lança autoliquidação"), p);
        ckAutoLiquida->setObjectName(QStringLiteral("ckAutoLiquida"));
        g->addWidget(ckAutoLiquida, 4, 0);
        cmbDocsCco = lista(QStringLiteral("cmbDocsCco"), p);
        // Enabled together with the tick of ckAutoLiquida, by ckAutoLiquida_Click and
        // aplicaSoLeitura.
        cmbDocsCco->setEnabled(false);
        g->addWidget(cmbDocsCco, 4, 1);
        lbldataent = rotulo(QStringLiteral("Previsão Entrega:"), p, QStringLiteral("lbldataent"));
        g->addWidget(lbldataent, 5, 0);
        txtDataEnt = new QDateEdit(p);
        txtDataEnt->setObjectName(QStringLiteral("txtDataEnt"));
        txtDataEnt->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        txtDataEnt->setCalendarPopup(true);
        g->addWidget(txtDataEnt, 5, 1, Qt::AlignLeft);

        FrameTes = new QGroupBox(QStringLiteral("Tesouraria"), p);
        FrameTes->setObjectName(QStringLiteral("FrameTes"));
        auto* t = new QGridLayout(FrameTes);
        t->addWidget(rotulo(QStringLiteral("Banco/Caixa:"), FrameTes), 0, 0);
        CmbBan = lista(QStringLiteral("CmbBan"), FrameTes);
        t->addWidget(CmbBan, 0, 1);
        t->addWidget(rotulo(QStringLiteral("Conta:"), FrameTes), 1, 0);
        CmbConta = lista(QStringLiteral("CmbConta"), FrameTes);
        t->addWidget(CmbConta, 1, 1);
        t->addWidget(rotulo(QStringLiteral("Categoria:"), FrameTes), 2, 0);
        CmbCateg = lista(QStringLiteral("CmbCateg"), FrameTes);
        t->addWidget(CmbCateg, 2, 1);
        t->addWidget(rotulo(QStringLiteral("Sub-Categoria:"), FrameTes), 3, 0);
        CmbSCateg = lista(QStringLiteral("CmbSCateg"), FrameTes);
        t->addWidget(CmbSCateg, 3, 1);
        t->addWidget(rotulo(QStringLiteral("Nº Cheque:"), FrameTes), 4, 0);
        TxtNumChq = caixa(QStringLiteral("TxtNumChq"), FrameTes);
        t->addWidget(TxtNumChq, 4, 1);
        t->addWidget(rotulo(QStringLiteral("Do banco:"), FrameTes), 5, 0);
        cmbBanC = lista(QStringLiteral("cmbBanC"), FrameTes);
        t->addWidget(cmbBanC, 5, 1);
        t->setColumnStretch(1, 1);
        g->addWidget(FrameTes, 0, 2, 7, 1);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 1);
        g->setRowStretch(6, 1);
    }

    // The totals.
    FrameTot = new QGroupBox(QStringLiteral("Totais"), centro);
    FrameTot->setObjectName(QStringLiteral("FrameTot"));
    {
        // The amounts on one row under their captions, each box as wide as the largest amount a
        // document holds; the current line's article's stock and minimum stock on a row of their
        // own below, as wide as the largest stock: the window keeps to a screen of 1366 pixels
        // beside the navigation panel.
        auto* g = new QGridLayout(FrameTot);
        g->setContentsMargins(6, 2, 6, 4);
        g->setVerticalSpacing(2);
        CmbMoe = lista(QStringLiteral("CmbMoe"), FrameTot);
        g->addWidget(CmbMoe, 1, 0);
        LblCambio = rotulo(QStringLiteral("Cambio: "), FrameTot, QStringLiteral("LblCambio"));
        g->addWidget(LblCambio, 0, 0);
        // Makes an amount box the user cannot type in, with its caption on the row above.
        // aplicaSoLeitura names these boxes one by one, so a new total must be added to its
        // exceptions or it would become editable.
        auto total = [&](const QString& nome, const QString& legenda, int coluna) {
            QLineEdit* e = caixaNumero(nome, FrameTot);
            e->setReadOnly(true);
            g->addWidget(rotulo(legenda, FrameTot), 0, coluna, Qt::AlignHCenter);
            g->addWidget(e, 1, coluna);
            return e;
        };
        // A percentage box (0 to 100) as wide as the largest percentage, no wider; a full stop
        // typed is the decimal comma.
        auto percentagem = [&](const QString& nome, const QString& sufixo) {
            QLineEdit* e = caixaNumero(nome, FrameTot);
            Controlos::fazCaixaNumero(e, Controlos::formatoPercentagem(100, 2, sufixo));
            Teclas::virgulaDecimal(e);
            e->setMaximumWidth(e->minimumWidth());
            return e;
        };
        TxtTotMerc = total(QStringLiteral("TxtTotMerc"), QStringLiteral("Mercadoria"), 1);
        auto* descontos = new QHBoxLayout;
        descontos->setSpacing(2);
        TxtDesc1 = percentagem(QStringLiteral("TxtDesc1"), QString());
        TxtDesc2 = percentagem(QStringLiteral("TxtDesc2"), QString());
        TxtTotDesc = caixaNumero(QStringLiteral("TxtTotDesc"), FrameTot);
        TxtTotDesc->setReadOnly(true);
        descontos->addWidget(TxtDesc1);
        descontos->addWidget(TxtDesc2);
        descontos->addWidget(TxtTotDesc, 1);
        g->addWidget(rotulo(QStringLiteral("Descontos"), FrameTot), 0, 2, Qt::AlignHCenter);
        g->addLayout(descontos, 1, 2);
        TxtTotIVA = total(QStringLiteral("TxtTotIVA"), QStringLiteral("IVA"), 3);
        auto* retencao = new QHBoxLayout;
        retencao->setSpacing(2);
        TxtRetP = percentagem(QStringLiteral("TxtRetP"), QStringLiteral("%"));
        // The withholding's amount: the figure the lines give, shown after each line is
        // written, which the user may type over; the save stores what the box holds.
        TxtRetV = caixaNumero(QStringLiteral("TxtRetV"), FrameTot);
        Controlos::fazCaixaDinheiro(TxtRetV, Controlos::formatoIntervalo(-kMaiorRetencao, kMaiorRetencao));
        Teclas::virgulaDecimal(TxtRetV);
        retencao->addWidget(TxtRetP);
        retencao->addWidget(TxtRetV, 1);
        g->addWidget(rotulo(QStringLiteral("Retenção"), FrameTot), 0, 4, Qt::AlignHCenter);
        g->addLayout(retencao, 1, 4);
        TxtTotal = total(QStringLiteral("TxtTotal"), QStringLiteral("Total"), 5);
        QFont f = TxtTotal->font();
        f.setBold(true);
        TxtTotal->setFont(f);
        // The amounts are shown whole, the largest the document stores included.
        for (QLineEdit* e : {TxtTotMerc, TxtTotDesc, TxtTotIVA, TxtTotal})
            Controlos::fazCaixaDinheiro(e);
        auto* existencias = new QHBoxLayout;
        existencias->setSpacing(6);
        txtExist = caixaNumero(QStringLiteral("txtExist"), FrameTot);
        txtStkMin = caixaNumero(QStringLiteral("txtStkMin"), FrameTot);
        existencias->addWidget(rotulo(QStringLiteral("Qtd Exist"), FrameTot));
        existencias->addWidget(txtExist);
        existencias->addSpacing(12);
        existencias->addWidget(rotulo(QStringLiteral("Stk Min"), FrameTot));
        existencias->addWidget(txtStkMin);
        existencias->addStretch(1);
        for (QLineEdit* e : {txtExist, txtStkMin}) {
            e->setReadOnly(true);
            Controlos::fazCaixaNumero(e, Controlos::formatoValor(3));
            e->setMaximumWidth(e->minimumWidth());
        }
        g->addLayout(existencias, 2, 0, 1, 6);
        for (int c = 1; c <= 5; ++c)
            g->setColumnStretch(c, 1);
    }
    geral->addWidget(FrameTot);

    // The boxes' values before any document.
    TxtCod->setText(QStringLiteral("0"));
    TxtComissao->setText(Dinheiro::textoGeral(0));
    for (QLineEdit* e : {TxtDesc1, TxtDesc2})
        e->setText(Relatorios::formataNumero(0, kFormatoDesconto));
    TxtRetP->setText(Relatorios::formataNumero(0, kFormatoDesconto) + QLatin1Char('%'));
    TxtRetV->setText(Controlos::textoDinheiro(0));
    mostraTotais();
}

// Describes the toolbar and the pop-up menu of the columns. In the menu the id of an entry is the
// column's number, so id 2 shows or hides column 2; Abar_ToolClick and marcaEntrada depend on
// that. The toolbar's tools are recognised by name instead.
void FrmStkMov::constroiBarra()
{
    using namespace Barras;
    Disposicao d;
    Banda barra;
    barra.nome = QStringLiteral("ToolBar");
    barra.tipo = TipoBanda::Ferramentas;
    barra.legenda = QStringLiteral("ToolBar");
    auto ferramenta = [](int id, const QString& nome) {
        Ferramenta f;
        f.id = id;
        f.nome = nome;
        f.legenda = nome;
        return f;
    };
    barra.ferramentas << ferramenta(IdGuardar, QStringLiteral("Guardar")) << ferramenta(IdEspecificos, QStringLiteral("Especificos"))
                      << ferramenta(IdCodBar, QStringLiteral("CodBar")) << ferramenta(IdIntegra, QStringLiteral("Integra"))
                      << ferramenta(IdImprimir, QStringLiteral("Imprimir"));
    Banda menu;
    menu.nome = QStringLiteral("Menu");
    menu.tipo = TipoBanda::PopUp;
    for (int c = 0; c < Movimentos::kColunasLinha; ++c) {
        Ferramenta f = ferramenta(c, QStringLiteral("Coluna%1").arg(c));
        f.legenda = Movimentos::nomeColunaLinha(c);
        menu.ferramentas << f;
    }
    Ferramenta sep;
    sep.id = IdSeparador;
    sep.separador = true;
    menu.ferramentas << sep << ferramenta(IdReset, QStringLiteral("Reset"));
    d.bandas << barra << menu;

    Abar = new Barra(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->defineDisposicao(d);
    // marcaEntrada ticks checkable entries and passes over the rest, so the columns and "Reset"
    // are made checkable here.
    if (QMenu* m = Abar->menu(menu.nome))
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                a->setCheckable(true);
    // Tools whose windows the program does not have yet.
    Abar->activaFerramenta(QStringLiteral("ToolBar"), QStringLiteral("Integra"), false);
    connect(Abar, &Barra::ferramentaClicada, this, &FrmStkMov::Abar_ToolClick);
    connect(Grid->tabela()->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* m = Abar->menu(QStringLiteral("Menu")))
            m->popup(Grid->tabela()->horizontalHeader()->mapToGlobal(pos));
    });
}

// Ties each input to controloAlterado. A control added to escreveCabecalho needs a connection here
// as well, or its changes would reach the header only with the next change of another control.
void FrmStkMov::ligaControlos()
{
    auto muda = [this] { controloAlterado(); };
    for (QLineEdit* e : {TxtCod, TxtNome, TxtMor1, TxtMor2, txtMor3, TxtContr, TxtGuia, TxtEnc, TxtCarga, TxtDescarga,
                         txtMatricula, TxtComissao, TxtNumChq, TxtDesc1, TxtDesc2, TxtRetP, TxtRetV})
        connect(e, &QLineEdit::textChanged, this, muda);
    for (QComboBox* c : {cmbTip, CmbPag, CmbExp, CmbArmS, CmbArmE, CmbVend, cmbDocsCco, CmbBan, CmbConta, CmbCateg,
                         CmbSCateg, cmbBanC, CmbMoe})
        connect(c, &QComboBox::currentIndexChanged, this, muda);
    for (QTimeEdit* t : {TxtHora1, TxtHora2})
        connect(t, &QTimeEdit::timeChanged, this, muda);
    connect(txtDataEnt, &QDateEdit::dateChanged, this, muda);
    connect(txtObs, &QPlainTextEdit::textChanged, this, muda);
    connect(ckAutoLiquida, &QCheckBox::toggled, this, muda);

    connect(TxtNum, &QLineEdit::textChanged, this, [this] {
        TxtNum_Change();
        controloAlterado();
    });
    connect(TxtData, &QDateEdit::dateChanged, this, [this] {
        TxtData_Change();
        controloAlterado();
    });
    // Connected after controloAlterado for the same signals, and so called after it: the header
    // already has the new currency code when CmbMoe_Click adds its rate and decimals. The
    // recalculation in ligaLinhas is connected later still and uses those decimals.
    connect(CmbMoe, &QComboBox::currentIndexChanged, this, &FrmStkMov::CmbMoe_Click);
    connect(CmbVend, &QComboBox::currentIndexChanged, this, &FrmStkMov::CmbVend_Click);
    connect(CmbBan, &QComboBox::currentIndexChanged, this, &FrmStkMov::CmbBan_Click);
    connect(CmbCateg, &QComboBox::currentIndexChanged, this, &FrmStkMov::CmbCateg_Click);
    connect(ckAutoLiquida, &QCheckBox::toggled, this, &FrmStkMov::ckAutoLiquida_Click);
    connect(TabStrip1, &QTabWidget::currentChanged, this, [this](int i) { mudaSeparador(i + 1); });
    connect(picProcuraTer, &QToolButton::clicked, this, [this] { procuraTerceiro(true); });
    // The cells are not header controls, so an edited cell marks the document here instead of in
    // controloAlterado.
    connect(&m_doc.linhas(), &Movimentos::ModeloLinhas::celulaEditada, this, [this] {
        if (!m_carregar)
            m_doc.bAlterado = true;
    });
    // Until this is set, controloAlterado returns at once and leaves the header alone.
    m_ligado = true;
}

// ---- Set-up by the opener --------------------------------------------------------------------

void FrmStkMov::defineTipoDocumento(int codigo, const QString& texto)
{
    // The list holds a single entry, the type being edited, with the code as its data: the title
    // takes its text and proximoNumero its code. While the list is empty, BNovo and proximoNumero
    // do nothing.
    const Carregando c(*this);
    CmbDoc->clear();
    CmbDoc->addItem(texto, codigo);
    CmbDoc->setCurrentIndex(0);
    m_doc.iTipoDoc = codigo;
}

void FrmStkMov::defineTipoMovimento(int tipoMov)
{
    // A kind without a caption keeps the window's title as it was.
    m_doc.iTipoMov = tipoMov;
    const QString legenda = Movimentos::legendaTipoMovimento(tipoMov);
    if (!legenda.isEmpty())
        setWindowTitle(legenda);
    const bool transferencia = tipoMov == Movimentos::MovTransferencias;
    Label2->setVisible(transferencia);
    CmbArmE->setVisible(transferencia);
}

bool FrmStkMov::PreCIVA() const
{
    return m_doc.precoComIva();
}

void FrmStkMov::definePreCIVA(bool comIva)
{
    m_doc.definePrecoComIva(comIva);
}

void FrmStkMov::defineSeleccaoLinhas(SeleccaoLinhas seleccao)
{
    m_seleccao = std::move(seleccao);
    // The tool "Integra" is enabled only when there is a selection function and the document can
    // be changed, so the state of the tools is worked out again.
    aplicaSoLeitura();
}

QString FrmStkMov::ficheiroDisposicao()
{
    return QDir(ModMain::ctx().sAppPath).filePath(QStringLiteral("movimentos.dat"));
}

const QString& FrmStkMov::nomeDisposicao()
{
    static const QString nome = QStringLiteral("Standard");
    return nome;
}

// ---- The opening -----------------------------------------------------------------------------

FrmStkMov* FrmStkMov::abre(const Pedido& pedido, Janelas::Principal* principal, QWidget* origem)
{
    ModMain::Contexto& c = ModMain::ctx();
    // Set before Form_Load, which reads it to decide whether the delivery date is shown.
    c.byOrigemDoc = 1;
    // The window deletes itself when closed, and Form_Load, Busca and Eliminar may close it. After
    // a failure of theirs this method returns without touching it again.
    QPointer<FrmStkMov> f = new FrmStkMov(principal, origem);
    if (!f->Form_Load())
        return nullptr;
    // A saved document of a production type is followed by its production document.
    f->defineSeguimentoProducao([janela = f.data()](const QVariant& chave, int tipoProducao) {
        FrmStkProd::mostra(ModBD::bdEmpresa(), chave, tipoProducao, janela);
    });

    // The price mode and the kind of the type, before any of the editor's own operations.
    f->definePreCIVA(false);
    const ResultadoDe<std::optional<Movimentos::TipoAbertura>> tipo = Movimentos::leTipoAbertura(ModBD::bdEmpresa(), pedido.iTipoDoc);
    if (!tipo) {
        Prompt::mostraFalha(tipo);
        f->fecha();
        return nullptr;
    }
    // A type that is not found keeps prices without tax, and a type without a movement kind keeps
    // the kind the context already had.
    if (*tipo) {
        f->definePreCIVA((*tipo)->bPrecoComIva);
        if ((*tipo)->tipoMov)
            c.iTipoMov = qint16(*(*tipo)->tipoMov);
    }
    f->defineTipoMovimento(c.iTipoMov);
    f->defineTipoDocumento(pedido.iTipoDoc, pedido.sTextoTipo);

    if (pedido.operacao == Pedido::Operacao::Novo) {
        {
            // The guard ends before BNovo, which takes its own guards; the number and the key of
            // nothing are in place first.
            const Carregando g(*f);
            f->TxtNum->clear();
            f->LCod->clear();
            f->m_doc.vChave = QVariant();
        }
        f->BNovo();
        f->mostra();
        // A disabled number box means that the number came automatically, so typing starts at the
        // third party's code. With a number typed by hand, the focus that proximoNumero gave to
        // its box stays.
        if (!f->TxtNum->isEnabled())
            f->TxtCod->setFocus();
    } else {
        {
            // Busca takes the number from the box and the key and company from these fields, so
            // they are written before it is called.
            const Carregando g(*f);
            f->TxtNum->setText(pedido.sNumero);
            f->m_doc.vChave = pedido.vChave;
            f->m_iCodEmpresaOrigem = pedido.iCodEmpresa;
            f->LCod->setText(f->m_doc.textoChave());
        }
        // Busca has told the user and closed the window when it answers false.
        if (!f->Busca())
            return nullptr;
        f->mostra();
        f->Grid->setFocus();
        if (pedido.operacao == Pedido::Operacao::Anular) {
            // Paints the document at once, so that the user sees it behind the question that
            // Eliminar may ask before control returns to the event loop.
            f->repaint();
            f->Eliminar();
            // Eliminar closes the editor whatever the answer, so there is none to hand back.
            return nullptr;
        }
    }
    // Runs for new and stored documents alike. An editor without its type's configuration is not
    // left open.
    if (const Resultado r = f->VeTipo(); !r) {
        Prompt::mostraFalha(r);
        f->fecha();
        return nullptr;
    }
    return f;
}

bool FrmStkMov::Form_Load()
{
    // The editor goes inside the main window only when there is one and its navigator is hidden;
    // otherwise it is a free window. mostra() follows this choice.
    m_dentroPrincipal = m_principal && !m_principal->navegadorVisivel();
    resize(px(kLarguraTwips), px(kAlturaTwips));

    // The grid layout: a missing file or name leaves the built-in sixteen columns.
    const std::optional<QString> disposicao = Grelhas::FicheiroDisposicoes(ficheiroDisposicao()).le(nomeDisposicao());
    if (disposicao) {
        // A layout with fewer columns than the program's, say 14 against 16, cannot be applied. It
        // is dropped and the user has to open the document again, which then starts from the
        // built-in columns.
        if (Grelhas::FicheiroDisposicoes::colunas(*disposicao) < Movimentos::kColunasLinha) {
            Prompt::mensagem(QStringLiteral("Atenção! O layout dos documentos está desactualizado!\r\n"
                                            "O programa vai actualizar o layout.\r\nRepita novamente a operação!"),
                             Prompt::Botoes::Ok, Prompt::Icone::Informacao);
            // The mark comes before the closing, because closeEvent reads it to store an empty
            // arrangement instead of the grid's.
            marcaEntrada(IdReset, true);
            fecha();
            return false;
        }
        Grid->aplicaDisposicao(*disposicao);
    }
    // The menu's ticks follow the columns as they are after the layout was applied: a visible
    // column is ticked.
    for (int c = 0; c < Movimentos::kColunasLinha; ++c)
        marcaEntrada(c, !Grid->colunaOculta(c));

    // Held to the end of the method, so that the starting values below neither mark the document
    // nor make TxtData_Change ask for a number.
    const Carregando g(*this);
    m_doc.bAlterado = false;
    m_doc.dblTotalGravado = 0;
    Carrega();
    labDorsa->clear();
    TxtData->setDate(QDate::currentDate());
    TxtHora1->setTime(QTime::currentTime());
    TxtHora2->setTime(QTime::currentTime());
    TDB(QVariant());
    // abre() sets this origin to 1, so the delivery date is hidden in the editors it opens.
    const bool doRegisto = ModMain::ctx().byOrigemDoc == 1;
    lbldataent->setVisible(!doRegisto);
    txtDataEnt->setVisible(!doRegisto);
    TabStrip1->setCurrentIndex(0);
    iSeparador = 1;
    return true;
}

void FrmStkMov::mostra()
{
    // The size and maximised state the last editor had, when one was kept.
    if (m_dentroPrincipal && m_principal) {
        // The main window takes the editor in first: only then does it have a sub-window to size
        // and place. The default size comes before the kept one, which replaces it when there is
        // one.
        m_principal->acolhe(this);
        if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            s->resize(px(kLarguraTwips), px(kAlturaTwips));
            s->move(px(kPosicaoTwips), px(kPosicaoTwips));
        }
        Moldura::restaura(this, objectName());
    } else {
        move(px(kPosicaoTwips), px(kPosicaoTwips));
        Moldura::restaura(this, objectName());
        show();
    }
}

bool FrmStkMov::fecha()
{
    return Moldura::fecha(this);
}

// ---- Header lists ----------------------------------------------------------------------------

void FrmStkMov::Carrega()
{
    QSqlDatabase db = ModBD::bdEmpresa();
    const Movimentos::ListasCabecalho l = Movimentos::leListasCabecalho(db);
    const Carregando g(*this);

    // The entry and code from before the refill are kept for comparison. CmbMoe_Click, which reads
    // the rate and decimals, is called from here only when one of them changed: code 2 still at
    // index 1 needs no new reading, code 2 moved to index 2 does. With code 0 before, the first
    // currency is taken.
    const int moedaAntes = CmbMoe->currentIndex();
    const qint64 codigoMoeda = codigoDe(CmbMoe);
    Controlos::refazLista(CmbMoe, l.moedas);
    if (codigoMoeda == 0 && CmbMoe->count() > 0) {
        const QSignalBlocker b(CmbMoe);
        CmbMoe->setCurrentIndex(0);
    }
    if (CmbMoe->currentIndex() >= 0 && (CmbMoe->currentIndex() != moedaAntes || codigoDe(CmbMoe) != codigoMoeda))
        CmbMoe_Click();
    Controlos::refazLista(CmbPag, l.pagamentos);
    Controlos::refazLista(CmbExp, l.expedicoes);
    // CmbVend_Click writes over the commission box, so it is called from here only when the
    // salesperson changed or none was selected before.
    const qint64 vendedorAntes = codigoDe(CmbVend);
    Controlos::refazLista(CmbVend, l.vendedores);
    if (codigoDe(CmbVend) != vendedorAntes || vendedorAntes == 0)
        CmbVend_Click();

    {
        // The types of third party have no codes and are found again by their text. One that is
        // gone gives way to the first of the list, and an empty list selects nothing.
        const QString anterior = cmbTip->currentText();
        const QSignalBlocker b(cmbTip);
        cmbTip->clear();
        cmbTip->addItems(l.tiposTerceiro);
        const int i = anterior.isEmpty() ? -1 : int(l.tiposTerceiro.indexOf(anterior));
        cmbTip->setCurrentIndex(i >= 0 ? i : (l.tiposTerceiro.isEmpty() ? -1 : 0));
    }
    {
        preencheLista(cmbDocsCco, l.liquidacoes);
        const QSignalBlocker b(cmbDocsCco);
        // The entry selected at the start comes from the machine's registry setting
        // "AutoLiquidacao".
        cmbDocsCco->setCurrentIndex(Movimentos::indiceLiquidacao(
            l.liquidacoes, Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("AutoLiquidacao"))));
    }
    Controlos::refazLista(CmbArmS, l.armazens);
    Controlos::refazLista(CmbArmE, l.armazens);

    const Movimentos::ListasTesouraria t = Movimentos::leListasTesouraria(db, Empresas::bdTesouraria());
    // Without a treasury connection its lists and default categories stay as they were; the other
    // lists are already filled.
    if (!t.ligada)
        return;
    dblCategTesouraria = t.dblCategoria;
    dblSubCategTesouraria = t.dblSubCategoria;
    // The lists of banks start with nothing selected. The signals are blocked, so CmbBan_Click
    // does not run and the accounts wait until a bank is chosen.
    for (QComboBox* c : {CmbBan, cmbBanC}) {
        preencheLista(c, t.bancos);
        const QSignalBlocker b(c);
        c->setCurrentIndex(-1);
    }
    preencheLista(CmbCateg, t.categorias);
    const QSignalBlocker b(CmbCateg);
    CmbCateg->setCurrentIndex(-1);
}

// Brings the currency's decimals and rate into the document. No selection or a failed reading
// changes nothing, so the amounts keep the decimals they had.
void FrmStkMov::CmbMoe_Click()
{
    if (CmbMoe->currentIndex() < 0)
        return;
    const ResultadoDe<std::optional<Movimentos::Moeda>> m = Movimentos::leMoeda(ModBD::bdEmpresa(), codigoDe(CmbMoe));
    if (!m)
        return;
    if (*m) {
        m_doc.defineDecimais((*m)->decimais);
        LblCambio->setText(textoCambio((*m)->cambio));
        // No control holds the rate, so escreveCabecalho cannot copy it; it is written to the
        // header here.
        m_doc.cabecalho.vCambio = (*m)->cambio;
        return;
    }
    // The currency went after the list was filled: the amounts keep the decimals they had.
    LblCambio->setText(QStringLiteral("Cambio: "));
    Prompt::mensagem(Movimentos::textoMoedaInexistente(), Prompt::Botoes::OkCancelar, Prompt::Icone::Critico);
}

// Replaces the commission shown with that of the salesperson chosen, or with 0 when it cannot be
// read. Code that sets both must therefore select the salesperson first, as Busca and BLimpar do.
void FrmStkMov::CmbVend_Click()
{
    const ResultadoDe<double> c = Movimentos::leComissaoVendedor(ModBD::bdEmpresa(), codigoDe(CmbVend));
    TxtComissao->setText(Dinheiro::textoGeral(c ? *c : 0));
}

// Refills the accounts for the bank chosen and takes the first one; a failed reading empties them.
// With the treasury closed the accounts stay as they are.
void FrmStkMov::CmbBan_Click()
{
    QSqlDatabase t = Empresas::bdTesouraria();
    if (!Movimentos::tesourariaAberta(t))
        return;
    const ResultadoDe<Movimentos::Lista> contas = Movimentos::leContas(t, codigoDe(CmbBan));
    preencheLista(CmbConta, contas ? *contas : Movimentos::Lista{});
    CmbConta->setCurrentIndex(CmbConta->count() > 0 ? 0 : -1);
    // preencheLista blocks the signals and already leaves the first account selected, so setting
    // index 0 may signal nothing. The header is written by hand, or it would keep the account of
    // the previous bank.
    escreveCabecalho();
}

// Refills the subcategories for the category chosen and leaves none selected. The list changes
// with its signals blocked, hence the header is written at the end.
void FrmStkMov::CmbCateg_Click()
{
    const ResultadoDe<Movimentos::Lista> sub = Movimentos::leSubCategorias(Empresas::bdTesouraria(), codigoDe(CmbCateg));
    preencheLista(CmbSCateg, sub ? *sub : Movimentos::Lista{});
    {
        const QSignalBlocker b(CmbSCateg);
        CmbSCateg->setCurrentIndex(-1);
    }
    escreveCabecalho();
}

void FrmStkMov::ckAutoLiquida_Click()
{
    cmbDocsCco->setEnabled(ckAutoLiquida->isChecked() && !m_doc.soLeitura());
}

// ---- The header kept in the document -----------------------------------------------------------

void FrmStkMov::controloAlterado()
{
    // A change made under a Carregando guard still updates the header; it only skips the mark that
    // makes closeEvent ask before closing.
    if (!m_ligado)
        return;
    escreveCabecalho();
    if (!m_carregar)
        m_doc.bAlterado = true;
}

// Copies all the controls at each call, not just the one that changed, so the header matches the
// window whatever called it. A number box that is empty or cannot be read counts as 0. During a
// load this means that controls not yet filled overwrite the header too, until the guard ends.
void FrmStkMov::escreveCabecalho()
{
    Movimentos::CabecalhoMovimento& c = m_doc.cabecalho;
    c.sNumero = TxtNum->text();
    c.dData = TxtData->date();
    c.sTipoTer = cmbTip->currentText();
    c.lCodTer = qint32(numeroDe(TxtCod).value_or(0));
    c.sNome = TxtNome->text();
    c.sMorada = TxtMor1->text();
    c.sEndereco1 = TxtMor2->text();
    c.sEndereco2 = txtMor3->text();
    c.sContribuinte = TxtContr->text();
    c.iCondPag = codigoDe(CmbPag);
    // With no currency selected the code loaded with the document stays. Busca leaves the list
    // like that when the currency no longer exists, and the code must not turn into that of no
    // selection.
    c.iMoeda = CmbMoe->currentIndex() < 0 ? c.iMoeda : codigoDe(CmbMoe);
    c.sGuia = TxtGuia->text();
    c.sEncomenda = TxtEnc->text();
    c.dblDesc1 = numeroDe(TxtDesc1).value_or(0);
    c.dblDesc2 = numeroDe(TxtDesc2).value_or(0);
    c.iArmazem = codigoDe(CmbArmS);
    c.iArmazemDestino = codigoDe(CmbArmE);
    c.iMeioExp = codigoDe(CmbExp);
    c.iVendedor = codigoDe(CmbVend);
    c.dblComissao = numeroDe(TxtComissao).value_or(0);
    c.sLocalCarga = TxtCarga->text();
    c.tHoraSaida = TxtHora1->time();
    c.sLocalDescarga = TxtDescarga->text();
    c.tHoraChegada = TxtHora2->time();
    c.dblRetPerc = numeroDe(TxtRetP).value_or(0);
    c.dblRetValor = numeroDe(TxtRetV).value_or(0);
    c.dDataEntrega = txtDataEnt->date();
    c.sMatricula = txtMatricula->text();
    c.sObs = txtObs->toPlainText();
    c.bAutoLiquida = ckAutoLiquida->isChecked();
    c.iCdlLiquidacao = codigoDe(cmbDocsCco);
    c.iBanco = codigoDe(CmbBan);
    c.iConta = codigoDe(CmbConta);
    c.iCategoria = codigoDe(CmbCateg);
    c.iSubCategoria = codigoDe(CmbSCateg);
    c.sNumCheque = TxtNumChq->text();
    // The cheque's bank is kept by name and not by code; carregaTesouraria finds it again by its
    // text.
    c.sBancoCheque = cmbBanC->currentIndex() < 0 ? QString() : cmbBanC->currentText();
}

// Shows the totals held in m_doc.totais. escreveCabecalho does not read these boxes, so writing to
// them changes nothing in the document.
void FrmStkMov::mostraTotais()
{
    const Movimentos::TotaisMovimento& t = m_doc.totais;
    // Whole, however large: a total above what a save takes shows until the save refuses it.
    Controlos::mostraInteiro(TxtTotMerc, Controlos::textoDinheiro(t.dblMercadoria));
    Controlos::mostraInteiro(TxtTotDesc, Controlos::textoDinheiro(t.dblDescontos));
    Controlos::mostraInteiro(TxtTotIVA, Controlos::textoDinheiro(t.dblIva));
    Controlos::mostraInteiro(TxtTotal, Controlos::textoDinheiro(t.dblTotal));
}

// A cancelled document, or one whose currency is missing, is shown and cannot be changed.
void FrmStkMov::aplicaSoLeitura()
{
    // Sets the controls for both cases, so a later call with a document that can be changed opens
    // again what an earlier one locked.
    const bool so = m_doc.soLeitura();
    for (QWidget* pagina : {Frame1[0], Frame1[1], Frame1[2], static_cast<QWidget*>(FrameTot)}) {
        // Passed over are the totals and stock boxes, which are read-only in every document, the
        // inner boxes of lists and of date and number controls, which follow their control, and
        // the cell editors, which belong to the grid.
        for (QLineEdit* e : pagina->findChildren<QLineEdit*>())
            if (e != TxtTotMerc && e != TxtTotDesc && e != TxtTotIVA && e != TxtTotal && e != txtExist && e != txtStkMin
                && !qobject_cast<QComboBox*>(e->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(e->parentWidget())
                && !Grid->isAncestorOf(e))
                e->setReadOnly(so);
        for (QComboBox* c : pagina->findChildren<QComboBox*>())
            c->setEnabled(!so);
        for (QAbstractSpinBox* s : pagina->findChildren<QAbstractSpinBox*>())
            s->setEnabled(!so);
        for (QCheckBox* c : pagina->findChildren<QCheckBox*>())
            c->setEnabled(!so);
    }
    txtObs->setReadOnly(so);
    // The date sits above the pages, outside the loop, and is therefore set on its own.
    TxtData->setEnabled(!so);
    // Must follow the loop, which has just enabled this list with the others even when
    // ckAutoLiquida is not ticked.
    cmbDocsCco->setEnabled(!so && ckAutoLiquida->isChecked());
    m_doc.linhas().defineSoLeitura(so);
    Abar->activaFerramenta(QStringLiteral("ToolBar"), QStringLiteral("Guardar"), !so);
    Abar->activaFerramenta(QStringLiteral("ToolBar"), QStringLiteral("Especificos"), !so);
    picProcuraTer->setEnabled(!so);
    Abar->activaFerramenta(QStringLiteral("ToolBar"), QStringLiteral("Integra"), !so && m_seleccao);
    // A stored document prints as it is stored; a new one prints when it is saved.
    Abar->activaFerramenta(QStringLiteral("ToolBar"), QStringLiteral("Imprimir"), !m_doc.novo() && !m_doc.bAnulado);
}

// ---- Loading ---------------------------------------------------------------------------------

Resultado FrmStkMov::TDB(const QVariant& chave)
{
    // Reads the lines with the price mode and decimals the document has at this moment, so both
    // should be set before. After a failure the lines already shown stay. BLimpar and BNovo pass a
    // null key to start without a stored document.
    ResultadoDe<std::vector<Movimentos::LinhaMovimento>> r =
        Movimentos::leLinhas(ModBD::bdEmpresa(), chave, m_doc.precoComIva(), m_doc.iDecimais);
    if (!r)
        return r;
    m_doc.linhas().defineLinhas(std::move(*r));
    return {};
}

// Loads the stored document into m_doc and the controls. True means that the window is filled and
// open; false means that the user was told and the window closed.
bool FrmStkMov::Busca()
{
    // The document the opener shows: the key must lead to it, in the company open now.
    Regras::DocumentoMostrado mostrado;
    mostrado.vChave = m_doc.vChave;
    mostrado.iTipoDoc = m_doc.iTipoDoc;
    mostrado.sNumero = TxtNum->text();
    mostrado.iCodEmpresa = m_iCodEmpresaOrigem;
    const ResultadoDe<std::optional<Movimentos::MovimentoLido>> r =
        Movimentos::leMovimento(ModBD::bdEmpresa(), Empresas::bdTesouraria(), mostrado, m_doc.precoComIva(), m_doc.iDecimais);
    if (!r) {
        Prompt::mostraFalha(r);
        fecha();
        return false;
    }
    if (!*r) {
        Prompt::mensagem(QStringLiteral("Este movimento não se encontra na base de dados."), Prompt::Botoes::Ok,
                         Prompt::Icone::Informacao, QStringLiteral("Desconhecido"));
        fecha();
        return false;
    }
    const Movimentos::MovimentoLido& lido = **r;
    const Movimentos::CabecalhoMovimento& c = lido.cabecalho;
    {
        const Carregando g(*this);
        // Each control set below makes escreveCabecalho copy all of them, the ones not yet filled
        // included, over the header that aplica has just stored. The values are therefore taken
        // from the document as read (c) and never from m_doc.cabecalho, which is right again when
        // the guard ends.
        m_doc.aplica(lido);
        LAnul->setVisible(lido.bAnulado);
        TxtNum->setText(c.sNumero);
        // The range is opened first, because a date outside the range of an earlier document would
        // be moved to its limit. It is narrowed only after the date is in, and only when both
        // limits are known.
        TxtData->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
        TxtData->setDate(c.dData);
        if (lido.dDataMinima.isValid() && lido.dDataMaxima.isValid())
            TxtData->setDateRange(lido.dDataMinima, lido.dDataMaxima);
        TxtCod->setText(QString::number(c.lCodTer));
        TxtContr->setText(c.sContribuinte);
        corresponde(CmbPag, c.iCondPag, 0);
        if (const int i = cmbTip->findText(c.sTipoTer, Qt::MatchExactly); i >= 0)
            cmbTip->setCurrentIndex(i);
        TxtNome->setText(c.sNome);
        TxtMor1->setText(c.sMorada);
        TxtMor2->setText(c.sEndereco1);
        txtMor3->setText(c.sEndereco2);
        {
            // The currency: from no entry selected, so that a missing one selects none.
            const int i = Movimentos::primeiroIndice(entradas(CmbMoe), c.iMoeda);
            {
                const QSignalBlocker b(CmbMoe);
                CmbMoe->setCurrentIndex(-1);
            }
            // Coming from -1, the selection signals even when the currency is the one shown
            // before, so CmbMoe_Click runs for it.
            if (i >= 0)
                CmbMoe->setCurrentIndex(i);
        }
        // CmbMoe_Click has just put the currency's present rate in place; the rate stored with the
        // document replaces it in the label and in the header.
        LblCambio->setText(textoCambio(c.vCambio));
        m_doc.cabecalho.vCambio = c.vCambio;
        TxtGuia->setText(c.sGuia);
        TxtEnc->setText(c.sEncomenda);
        TxtDesc1->setText(Relatorios::formataNumero(c.dblDesc1, kFormatoDesconto));
        TxtDesc2->setText(Relatorios::formataNumero(c.dblDesc2, kFormatoDesconto));
        CmbArmS->setCurrentIndex(CmbArmS->count() > 0 ? 0 : -1);
        CmbArmE->setCurrentIndex(CmbArmE->count() > 0 ? 0 : -1);
        corresponde(CmbArmS, c.iArmazem, 0);
        corresponde(CmbArmE, c.iArmazemDestino, 0);
        corresponde(CmbExp, c.iMeioExp, 0);
        corresponde(CmbVend, c.iVendedor, 0);
        // Written after the salesperson's list, whose slot puts the salesperson's own commission
        // here.
        TxtComissao->setText(Dinheiro::textoGeral(c.dblComissao));
        TxtCarga->setText(c.sLocalCarga);
        TxtHora1->setTime(c.tHoraSaida);
        TxtDescarga->setText(c.sLocalDescarga);
        TxtHora2->setTime(c.tHoraChegada);
        mostraTotais();
        TxtRetP->setText(Relatorios::formataNumero(c.dblRetPerc, kFormatoDesconto) + QLatin1Char('%'));
        TxtRetV->setText(Controlos::textoDinheiro(c.dblRetValor.value_or(0)));
        txtDataEnt->setDate(c.dDataEntrega.isValid() ? c.dDataEntrega : QDate::currentDate());
        txtMatricula->setText(c.sMatricula);
        txtObs->setPlainText(c.sObs);

        LCod->setText(m_doc.textoChave());
        // The number of a stored document cannot be changed.
        TxtNum->setEnabled(false);
        labDorsa->setText(lido.vDorsa.isNull() ? QString() : lido.vDorsa.toString());
        if (lido.tesouraria)
            carregaTesouraria(*lido.tesouraria);
        LNR->setText(lido.vChaveMovimento.isNull() ? QString() : lido.vChaveMovimento.toString());
        Lpago->setVisible(lido.bPago);
    }
    // The decimals of a loaded document are those of its own currency.
    m_doc.defineDecimais(lido.iDecimais);
    // Cleared once the loading is over, so that closing an untouched document asks nothing.
    m_doc.bAlterado = false;
    aplicaSoLeitura();
    // The treasury part can fail alone: the document stays open and the user is only warned.
    if (!lido.sAvisoTesouraria.isEmpty())
        Prompt::mensagem(QStringLiteral("Não foi possível ler o movimento da tesouraria deste documento.\n\n")
                             + lido.sAvisoTesouraria,
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloProtector);
    if (m_doc.bMoedaEmFalta)
        Prompt::mensagem(Movimentos::textoMoedaEmFalta(c.iMoeda), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloProtector);
    return true;
}

// Selects the treasury entries of a loaded document. A code or bank name missing from its list
// leaves the selection as it is.
void FrmStkMov::carregaTesouraria(const Movimentos::MovimentoTesouraria& m)
{
    if (!m.sNumCheque.isEmpty())
        TxtNumChq->setText(m.sNumCheque);
    if (const int i = cmbBanC->findText(m.sNomeBanco, Qt::MatchExactly); i >= 0 && !m.sNomeBanco.isEmpty())
        cmbBanC->setCurrentIndex(i);
    // The bank goes before the account because CmbBan_Click refills the accounts and selects the
    // first; in the other order the document's account would be lost.
    if (const int i = primeiroIndice(entradas(CmbBan), m.iBanco); i >= 0)
        CmbBan->setCurrentIndex(i);
    if (const int i = primeiroIndice(entradas(CmbConta), m.iConta); i >= 0)
        CmbConta->setCurrentIndex(i);
    // The category goes before the subcategory for the same reason: CmbCateg_Click empties the
    // selection of the second list.
    if (const int i = primeiroIndice(entradas(CmbCateg), m.iCategoria); i >= 0)
        CmbCateg->setCurrentIndex(i);
    if (const int i = primeiroIndice(entradas(CmbSCateg), m.iSubCategoria); i >= 0)
        CmbSCateg->setCurrentIndex(i);
}

// Reads the type's configuration for the work date, handing over the one already held. A failure
// leaves the configuration and the price mode unchanged.
Resultado FrmStkMov::VeTipo()
{
    const ResultadoDe<Movimentos::ConfiguracaoTipo> r =
        leConfiguracaoTipo(ModBD::bdEmpresa(), m_doc.iTipoDoc, ModMain::ctx().dDataTrabalho, m_doc.configuracao);
    if (!r)
        return r;
    m_doc.configuracao = *r;
    m_doc.definePrecoComIva(r->bPrecoComIva);
    return {};
}

// ---- New and clear -----------------------------------------------------------------------------

void FrmStkMov::BLimpar()
{
    // Returns the window and m_doc to an empty document of the same type. The guard covers the
    // controls, so the new date does not ask for a number; BNovo does that afterwards.
    const ModMain::Contexto& ctx = ModMain::ctx();
    {
        const Carregando g(*this);
        m_doc.iPrecoTer = 0;
        m_doc.origensAFechar.clear();
        m_doc.bAnulado = false;
        m_doc.bMoedaEmFalta = false;
        LAnul->hide();
        TxtNum->setText(QStringLiteral("0"));
        // The work date is used when one is set, otherwise today's.
        TxtData->setDate(ctx.dDataTrabalho.isValid() ? ctx.dDataTrabalho : QDate::currentDate());
        TxtCod->setText(QStringLiteral("0"));
        for (QLineEdit* e : {TxtNome, TxtContr, TxtMor1, TxtMor2, txtMor3, TxtGuia, TxtEnc})
            e->clear();
        {
            // The currency active in the context is selected; when it is not in the list, the
            // previous selection stays.
            const int i = Movimentos::indiceSeleccao(entradas(CmbMoe), ctx.byMoedaActiva);
            if (i >= 0)
                CmbMoe->setCurrentIndex(i);
        }
        CmbPag->setCurrentIndex(CmbPag->count() > 0 ? 0 : -1);
        TxtDesc1->setText(Relatorios::formataNumero(0, kFormatoDesconto));
        TxtDesc2->setText(Relatorios::formataNumero(0, kFormatoDesconto));
        CmbExp->setCurrentIndex(CmbExp->count() > 0 ? 0 : -1);
        CmbVend->setCurrentIndex(CmbVend->count() > 0 ? 0 : -1);
        // Follows the change of salesperson, whose slot may just have written a commission: the
        // empty document starts with 0.
        TxtComissao->setText(Dinheiro::textoGeral(0));
        TxtCarga->clear();
        TxtHora1->setTime(QTime::currentTime());
        TxtDescarga->clear();
        TxtHora2->setTime(QTime(0, 0));
        m_doc.totais = {};
        m_doc.calculo = {};
        mostraTotais();
        // The stock shown is the last article's of the previous document.
        txtExist->clear();
        txtStkMin->clear();
        txtObs->clear();
        LCod->clear();
        // The key, the company and the proposed number belong to the previous document; left in
        // place they would tie the emptied one to it.
        m_doc.vChave = QVariant();
        m_doc.iAlteracoes.reset();
        m_doc.iCodEmpresa.reset();
        m_doc.sGravacaoPendente.clear();
        m_doc.sNumeroProposto.clear();
        ckAutoLiquida->setChecked(false);
        txtDataEnt->setDate(QDate::currentDate());
        // A default category of 0 means none. The stored figure is a double and is rounded to the
        // whole code before the search, so 12.0 finds code 12. The category comes first, since
        // choosing it refills the subcategories.
        if (dblCategTesouraria > 0)
            if (const int i = Movimentos::primeiroIndice(entradas(CmbCateg), qint64(std::llround(dblCategTesouraria))); i >= 0)
                CmbCateg->setCurrentIndex(i);
        if (dblSubCategTesouraria > 0)
            if (const int i = Movimentos::primeiroIndice(entradas(CmbSCateg), qint64(std::llround(dblSubCategTesouraria))); i >= 0)
                CmbSCateg->setCurrentIndex(i);
        labDorsa->clear();
        m_doc.vDorsa = QVariant();
        TxtNumChq->clear();
        cmbBanC->setCurrentIndex(-1);
    }
    // The user-defined header fields collected for the previous document.
    m_doc.camposUtilizador.clear();
    if (const Resultado r = TDB(QVariant()); !r)
        Prompt::mostraFalha(r);
    // The marks of a cancelled document and of a missing currency were cleared above, so the
    // controls that such a document had locked open again.
    aplicaSoLeitura();
}

// Prepares a new document: clears, proposes a number, then selects the warehouse and the type of
// third party. Without a document type it does nothing. The number comes after BLimpar, which sets
// the date the proposal depends on and empties the earlier proposal.
void FrmStkMov::BNovo()
{
    if (CmbDoc->currentIndex() < 0)
        return;
    BLimpar();
    BuscaProximoNumero();
    const Carregando g(*this);
    LCod->clear();
    m_doc.vChave = QVariant();
    // With several warehouses the one of code 1 is preferred; when there is none of that code the
    // selection stays.
    if (CmbArmS->count() > 1)
        if (const int i = Movimentos::primeiroIndice(entradas(CmbArmS), 1); i >= 0)
            CmbArmS->setCurrentIndex(i);
    // The first type whose text starts with the letter of the movement kind is selected. No
    // letter, or no such type, keeps the current one.
    const QString letra = Movimentos::letraTipoTerceiro(m_doc.iTipoMov);
    if (!letra.isEmpty())
        for (int i = 0; i < cmbTip->count(); ++i)
            if (cmbTip->itemText(i).startsWith(letra)) {
                cmbTip->setCurrentIndex(i);
                break;
            }
    if (const Resultado r = TDB(QVariant()); !r)
        Prompt::mostraFalha(r);
    // A new document that the user has not touched closes without a question.
    m_doc.bAlterado = false;
}

void FrmStkMov::BuscaProximoNumero()
{
    proximoNumero(false);
}

// Proposes a number for the type and date. porData says that the user changed the date: the focus
// then stays where it is and a number typed by hand is kept, while an automatic one is replaced.
void FrmStkMov::proximoNumero(bool porData)
{
    {
        // Going back to the first page would make mudaSeparador move the focus to the grid while
        // the date is being typed. The flag stops that, and its earlier value returns at the end
        // of the block.
        const QScopedValueRollback<bool> semFoco(m_semFoco, m_semFoco || porData);
        TabStrip1->setCurrentIndex(0);
    }
    if (CmbDoc->currentIndex() < 0)
        return;
    const ResultadoDe<Movimentos::PropostaNumero> p = Movimentos::propoeNumero(ModBD::bdEmpresa(), int(codigoDe(CmbDoc)), TxtData->date());
    if (!p) {
        Prompt::mostraFalha(p);
        return;
    }
    if (!p->bExiste)
        return;   // the number and its box stay as they are
    m_doc.sExtensao = p->sSerie;
    // The save tells when another desk took the proposal meanwhile.
    m_doc.sNumeroProposto = p->bAutomatico ? p->sNumero : QString();
    // The proposed number is not a change by the user, so it must not mark the document.
    const Carregando g(*this);
    if (p->bAutomatico) {
        TxtNum->setText(p->sNumero);
        // An automatic number cannot be typed over; the disabled box also tells abre where to put
        // the focus.
        TxtNum->setEnabled(false);
        if (!porData)
            TxtCod->setFocus();
        return;
    }
    TxtNum->setEnabled(true);
    // A number typed by hand does not depend on the date: a new date keeps it.
    if (porData)
        return;
    TxtNum->setText(p->sNumero);
    TxtNum->setFocus();
    // Selects the first character alone: with "0" in the box, typing 5 leaves "5".
    TxtNum->setSelection(0, 1);
}

// Also runs while a document loads, so the title follows the number at once: type "Factura" and
// number 12 give "Factura nº 12".
void FrmStkMov::TxtNum_Change()
{
    setWindowTitle(CmbDoc->currentText() + QStringLiteral(" nº ") + TxtNum->text());
}

// Only a date changed by the user in a document not yet stored asks for another number; a stored
// document keeps its own.
void FrmStkMov::TxtData_Change()
{
    if (!m_carregar && m_doc.novo())
        proximoNumero(true);
}

// i counts from 1, one more than the tab's index. The focus goes to the main control of the page,
// except during a load or while proximoNumero holds it still.
void FrmStkMov::mudaSeparador(int i)
{
    iSeparador = i;
    if (m_carregar || m_semFoco)
        return;
    if (i == 1)
        Grid->tabela()->setFocus();
    else if (i == 2)
        CmbExp->setFocus();
    else if (i == 3)
        CmbArmS->setFocus();
}

// ---- The third party -----------------------------------------------------------------------------

void FrmStkMov::procuraTerceiro(bool devolveFoco)
{
    // A document that cannot be changed opens no search.
    if (m_doc.soLeitura())
        return;
    // The choice keeps the type shown; closed without one, the code stays and is read again.
    if (const std::optional<Janelas::Escolha> t = FrmLocaliza::escolheTerceiro(ModBD::bdEmpresa(), cmbTip->currentText(), this);
        t && t->codigo.toLongLong() > 0)
        TxtCod->setText(QString::number(t->codigo.toLongLong()));
    ChamaDados();
    // The button took the focus and gives it back; F9 is pressed in the code box itself and needs
    // no return.
    if (devolveFoco)
        TxtCod->setFocus();
}

// Reads the third party of the code in the box, fills the header and shows the warnings. A blocked
// or inactive one is announced and its data stay in the header. The overdue amounts are checked
// even when the first reading failed.
void FrmStkMov::ChamaDados()
{
    if (m_aChamar || m_doc.soLeitura())
        return;
    // The messages shown below can move the focus and so bring another call while this one is
    // under way; the flag makes that call return at once.
    const QScopedValueRollback<bool> aChamar(m_aChamar, true);
    const ResultadoDe<std::optional<Movimentos::TerceiroMovimento>> t =
        Movimentos::leTerceiroMovimento(ModBD::bdEmpresa(), cmbTip->currentText(), qint64(numeroDe(TxtCod).value_or(0)));
    // One message serves both readings: when both fail, the text of the second replaces that of
    // the first.
    QString falha;
    if (t) {
        aplicaTerceiro(*t);
        if (*t && (*t)->bMostraObs)
            Prompt::mensagem(Movimentos::textoObservacoes(**t), Prompt::Botoes::Ok);
        if (*t && (*t)->bloqueado())
            Prompt::mensagem(Movimentos::textoTerceiroBloqueado(), Prompt::Botoes::Ok, Prompt::Icone::Critico);
        if (*t && (*t)->bDesactivado)
            Prompt::mensagem(Movimentos::textoTerceiroDesactivado(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    } else {
        falha = t.mensagem;
    }
    // Only the warning counts here: nothing is refused until the save.
    if (const ResultadoDe<bool> v = VerificaPendentes(); !v)
        falha = v.mensagem;
    if (!falha.isEmpty())
        Prompt::mensagem(Movimentos::textoErroTerceiro(falha), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
}

// Puts the third party's data in the header. ChamaDados holds no Carregando guard, so these
// changes count as the user's: they mark the document, and a changed discount, withholding or
// currency works out the totals again.
void FrmStkMov::aplicaTerceiro(const std::optional<Movimentos::TerceiroMovimento>& t)
{
    auto escolhe = [](QComboBox* c, qint64 codigo) {
        // A code that is not in the list leaves the selection as it is.
        if (const int i = primeiroIndice(entradas(c), codigo); i >= 0)
            c->setCurrentIndex(i);
    };
    if (!t) {
        // No such third party: its fields emptied; currency, shipping, withholding and the
        // exemption stay.
        for (QLineEdit* e : {TxtNome, TxtMor1, TxtMor2, txtMor3, TxtContr})
            e->clear();
        CmbPag->setCurrentIndex(CmbPag->count() > 0 ? 0 : -1);
        CmbVend->setCurrentIndex(CmbVend->count() > 0 ? 0 : -1);
        TxtDesc1->setText(Relatorios::formataNumero(0, kFormatoDesconto));
        TxtDesc2->setText(Relatorios::formataNumero(0, kFormatoDesconto));
        m_doc.iPrecoTer = 0;
        return;
    }
    // The price level and the exemption have no control; contextoLinha passes them to the lines
    // filled from now on.
    m_doc.iPrecoTer = t->iPrecoTer;
    m_doc.bIsentoIva = t->bIsentoIva;
    TxtNome->setText(t->sNome);
    TxtMor1->setText(t->sMorada1);
    TxtMor2->setText(t->sMorada2);
    txtMor3->setText(t->sMorada3);
    TxtContr->setText(t->sContribuinte);
    escolhe(CmbMoe, t->iMoeda);
    escolhe(CmbPag, t->iCondPag);
    TxtDesc1->setText(Relatorios::formataNumero(t->dblDesc1, kFormatoDesconto));
    TxtDesc2->setText(Relatorios::formataNumero(t->dblDesc2, kFormatoDesconto));
    escolhe(CmbExp, t->iMeioExp);
    escolhe(CmbVend, t->iVendedor);
    TxtRetP->setText(Relatorios::formataNumero(t->dblRetencao, kFormatoDesconto) + QLatin1Char('%'));
}

// Warns of overdue amounts and answers whether they call for a refusal. A failure is handed back
// without a message, so that the caller decides how to show it.
ResultadoDe<bool> FrmStkMov::VerificaPendentes()
{
    const ResultadoDe<Movimentos::VerificacaoVencidos> v =
        Movimentos::verificaVencidos(ModBD::bdEmpresa(), cmbTip->currentText(), qint64(numeroDe(TxtCod).value_or(0)), QDate::currentDate());
    if (!v)
        return Resultado(v);
    if (v->avisa())
        Prompt::mensagem(v->texto(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, Movimentos::tituloVencidos());
    return v->recusa();
}

// ---- The user-defined header fields ----------------------------------------------------------------

void FrmStkMov::especificos()
{
    if (m_doc.soLeitura())
        return;
    FrmStkAva d(ModBD::bdEmpresa(), this);
    d.sChaveCab = m_doc.vChave;
    // Values collected at an earlier opening and not yet saved are shown again, so a second visit
    // does not lose them.
    d.valoresPendentes = m_doc.camposUtilizador;
    if (!d.Form_Load())
        return;
    d.exec();
    if (!d.recolhido())
        return;
    // The collected values replace the earlier ones as a whole and wait in m_doc. The document is
    // marked only when something differs from what the dialog loaded.
    m_doc.camposUtilizador = d.valores();
    if (d.alterado())
        m_doc.bAlterado = true;
}

// ---- Save and cancel ---------------------------------------------------------------------------

// BGravar and what follows a save are in FrmStkMovGravacao.cpp.

void FrmStkMov::Eliminar()
{
    // A refusal and a failed check both answer false; falha tells them apart. While it still holds
    // success, the user simply lacks the permission.
    Resultado falha;
    if (Empresas::TemPermissao(ModBD::bdEmpresa(), ModMain::ctx().iCodUtil, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::Movimentos, &falha))
        BEliminar();
    else if (!falha)
        Prompt::mostraFalha(falha);
    else
        Prompt::mensagem(Movimentos::textoSemPermissaoEliminar(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao,
                         QStringLiteral("Acesso negado"));
    // The editor closes after a cancellation, a refusal or a failure alike, so a caller has
    // nothing to use afterwards.
    fecha();
}

// Asks the service to cancel the document shown, identified by its key, type, number and company.
void FrmStkMov::BEliminar()
{
    const ModMain::Contexto& ctx = ModMain::ctx();
    Movimentos::PedidoAnulacao p;
    p.vChave = m_doc.vChave;
    p.iTipoDoc = m_doc.iTipoDoc;
    p.iCodUtil = ctx.iCodUtil;
    p.sNumero = m_doc.cabecalho.sNumero;
    p.iCodEmpresa = m_doc.iCodEmpresa;
    // The service calls this for the user's answer. The last argument makes "Não" the default, as
    // in closeEvent, so a stray Enter cancels nothing.
    const Movimentos::ResultadoAnulacao r = anulaMovimento(ModBD::bdEmpresa(), Empresas::bdTesouraria(), p, [] {
        return Prompt::mensagem(Movimentos::textoPerguntaAnulacao(), Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, kTituloProtector, 1)
            == Prompt::Sim;
    });
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // This warning comes with a cancellation that went through; it concerns the treasury part
    // alone.
    if (!r.sAvisoTesouraria.isEmpty())
        Prompt::mensagem(r.sAvisoTesouraria, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloProtector);
}

// ---- Toolbar and line integration -----------------------------------------------------------------

bool FrmStkMov::entradaMarcada(int id) const
{
    // An id outside the table counts as not ticked.
    return id >= 0 && id < int(m_marcadas.size()) ? m_marcadas[std::size_t(id)] : false;
}

void FrmStkMov::marcaEntrada(int id, bool marcada)
{
    if (id < 0 || id >= int(m_marcadas.size()))
        return;
    // m_marcadas is what the program reads; the tick in the menu only mirrors it and is set
    // afterwards, when the menu exists. An id outside the table is ignored.
    m_marcadas[std::size_t(id)] = marcada;
    if (QMenu* m = Abar->menu(QStringLiteral("Menu")))
        for (QAction* a : m->actions())
            if (a->isCheckable() && a->data().toInt() == id)
                a->setChecked(marcada);
}

// Hands the dialog its own copies of the texts, so nothing done there reaches the document's
// lines. A quantity that is not a number goes as an empty text.
void FrmStkMov::etiquetasBarras()
{
    // The lines as the grid shows them: code, description and quantity in the user's format.
    std::vector<Movimentos::LinhaEtiqBar> linhas;
    for (const Movimentos::LinhaMovimento& l : m_doc.linhas().linhas()) {
        const auto qtd = Movimentos::numeroCelula(l.celulas[Movimentos::ColQuantidade]);
        linhas.push_back({l.celulas[Movimentos::ColCodigo].toString(), l.celulas[Movimentos::ColDescricao].toString(),
                          qtd ? Dinheiro::textoGeral(*qtd) : QString()});
    }
    FrmEtiqBar janela(ModBD::bdEmpresa(), std::move(linhas), {}, this);
    janela.exec();
}

// The toolbar's tools are told apart by name and return at once; what remains comes from the
// column menu, where the id is the column's number.
void FrmStkMov::Abar_ToolClick(int id, const QString& nome)
{
    if (nome == QLatin1String("Guardar")) {
        BGravar();
        return;
    }
    if (nome == QLatin1String("Especificos")) {
        especificos();
        return;
    }
    if (nome == QLatin1String("CodBar")) {
        etiquetasBarras();
        return;
    }
    if (nome == QLatin1String("Integra")) {
        integra();
        return;
    }
    if (nome == QLatin1String("Imprimir")) {
        imprimeGuardado();
        return;
    }
    if (id == IdReset) {
        // The reset itself happens in closeEvent, which finds the mark and stores an empty
        // arrangement.
        marcaEntrada(IdReset, !entradaMarcada(IdReset));
        fecha();
        return;
    }
    if (id >= 0 && id < Movimentos::kColunasLinha) {
        // The mark is turned first and the column follows it: column 3 shown goes from true to
        // false and is then hidden.
        marcaEntrada(id, !entradaMarcada(id));
        Grid->ocultaColuna(id, !entradaMarcada(id));
    }
}

// Adds lines chosen from other documents through the function given to defineSeleccaoLinhas,
// called with the type and code of the third party. Without that function, without a choice, or in
// a document that cannot be changed, nothing happens.
void FrmStkMov::integra()
{
    if (!m_seleccao || m_doc.soLeitura())
        return;
    const std::optional<Movimentos::EscolhaLinhas> escolha = m_seleccao(cmbTip->currentText(), qint32(numeroDe(TxtCod).value_or(0)));
    if (!escolha)
        return;
    m_doc.linhas().acrescentaEscolhidas(escolha->linhas);
    // Lines taken twice from the same origin list its key once.
    for (const QVariant& chave : escolha->origensAFechar)
        if (!m_doc.origensAFechar.contains(chave))
            m_doc.origensAFechar << chave;
    if (!escolha->linhas.isEmpty() || !escolha->origensAFechar.isEmpty())
        m_doc.bAlterado = true;
    // The totals shown are those of the lines now in the document.
    if (!escolha->linhas.isEmpty())
        CalculaValorTotal();
}

// ---- Window events -------------------------------------------------------------------------------

void FrmStkMov::closeEvent(QCloseEvent* e)
{
    // Once the closing was accepted, a further close event passes without asking, reloading the
    // opener or storing the arrangement again.
    if (m_fechado) {
        e->accept();
        return;
    }
    // The question defaults to "Não": a stray Enter keeps the work. Asked over the editor,
    // brought before the other windows first (a change of company closes it from the main
    // window, the editor maybe behind another).
    std::optional<Prompt::Sobre> sobre;
    if (m_doc.bAlterado) {
        QWidget* moldura = Moldura::de(this);
        if (auto* s = qobject_cast<QMdiSubWindow*>(moldura); s && s->mdiArea())
            s->mdiArea()->setActiveSubWindow(s);
        if (moldura) {
            moldura->raise();
            moldura->activateWindow();
        }
        sobre.emplace(this);
    }
    if (m_doc.bAlterado
        && Prompt::mensagem(QStringLiteral("Deseja fechar o documento sem guardar as alterações efectuadas?"),
                            Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, QString(), 1)
               != Prompt::Sim) {
        e->ignore();
        return;
    }
    // From here on eventFilter ignores the code box losing the focus, which would otherwise read
    // the third party for a window that is going.
    m_fechado = true;
    // The opener may be gone by now, and it need not be a list of documents: one that is reloads
    // its list, and any opener still there is enabled again.
    if (m_origem) {
        if (auto* o = dynamic_cast<Janelas::OrigemDocumentos*>(m_origem.data()))
            o->Carrega();
        m_origem->setEnabled(true);
    }
    setWindowTitle(QString());
    // Reset drops the arrangement, so that the next editor is built with its own columns.
    const Grelhas::FicheiroDisposicoes ficheiro(ficheiroDisposicao());
    if (entradaMarcada(IdReset))
        ficheiro.grava(nomeDisposicao(), QString());
    else
        ficheiro.guarda(*Grid, nomeDisposicao());
    e->accept();
}

void FrmStkMov::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}

// Moves to the next control that Tab would reach. The focus chain is a ring, so coming back to the
// start means that there is no other and the focus stays. Controls that are hidden, disabled or
// hand their focus to another are passed over.
void FrmStkMov::moveFoco(QWidget* de)
{
    QWidget* n = de->nextInFocusChain();
    while (n && n != de) {
        if (isAncestorOf(n) && n->isVisible() && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus) && !n->focusProxy()) {
            n->setFocus(Qt::TabFocusReason);
            return;
        }
        n = n->nextInFocusChain();
    }
}

// Sees the events of the whole application. Answering true ends a key here; false lets it go on to
// its control. The order of the tests decides which use of a key wins: F5 and Esc first, then the
// grid's keys, and Enter last.
bool FrmStkMov::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusOut && objecto == TxtCod) {
        // Leaving the code box fills the header, every time; a message box or a dialog that
        // takes the focus for a while does not.
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        if (!m_fechado && !m_carregar && !m_ignoraSaidaCod && razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            ChamaDados();
        return false;
    }
    if (evento->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(objecto, evento);
    auto* w = qobject_cast<QWidget*>(objecto);
    // Keys of other windows, and those delivered to objects that are not widgets, are left alone.
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_F5 && k->modifiers() == Qt::NoModifier) {
        Gravar();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        // In a cell being edited Esc drops that edit only.
        if (!cancelaEdicaoCelula(w))
            fecha();
        return true;
    }
    // The lines' own keys come before the uses of F9 and Enter below.
    if (teclaLinhas(w, k))
        return true;
    if (k->text() == QLatin1String("|")) {
        // The same key going up to a parent that its control left it to: seen once.
        if (k == m_teclaBarra && m_alvoBarra && w != m_alvoBarra && w->isAncestorOf(m_alvoBarra))
            return false;
        // The event alone does not identify a key press, as a later one may have the same address;
        // its first receiver is kept as well. Without this test one press would show the labels
        // and hide them again on its way up.
        m_teclaBarra = k;
        m_alvoBarra = w;
        const bool mostra = LCod->isHidden();
        for (QLabel* l : {LCod, LNR, labDorsa})
            l->setVisible(mostra);
        return false;   // the character goes on to the control
    }
    if (w == TxtCod && k->key() == Qt::Key_F9 && k->modifiers() == Qt::NoModifier) {
        procuraTerceiro(false);
        return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (w == Grid || Grid->isAncestorOf(w))
            return false;   // the grid handles Enter itself
        if (w == TxtCod) {
            // Enter fills the header, then moves on without filling it a second time.
            ChamaDados();
            // moveFoco takes the focus from the code box at once, and that event comes back to
            // this filter; the flag keeps it from calling ChamaDados again.
            const QScopedValueRollback<bool> ignora(m_ignoraSaidaCod, true);
            moveFoco(w);
            return true;
        }
        if (w == TxtNome) {
            // With a code given, the name and address are already filled, so Enter goes straight
            // to the lines; without one it goes on to the next box.
            if (numeroDe(TxtCod).value_or(0) != 0)
                Grid->tabela()->setFocus();
            else
                moveFoco(w);
            return true;
        }
        moveFoco(w);
        return true;
    }
    return false;
}

// ---- The lines and the totals ----------------------------------------------------------------------

void FrmStkMov::ligaLinhas()
{
    connect(&m_doc.linhas(), &Movimentos::ModeloLinhas::celulaEditada, this, &FrmStkMov::linhaEditada);
    // The user's changes: loading and clearing keep the totals they show.
    auto recalcula = [this] {
        if (!m_carregar)
            CalculaValorTotal();
    };
    // The withholding amount is not in this list: CalculaValorTotal writes that box itself, and an
    // amount typed there would be replaced as it is typed.
    for (QLineEdit* e : {TxtDesc1, TxtDesc2, TxtRetP})
        connect(e, &QLineEdit::textChanged, this, recalcula);
    connect(CmbMoe, &QComboBox::currentIndexChanged, this, recalcula);
    ligaGrelhaLinhas();
}

// A new code or description fills the rest of the line from the article, and the article is
// checked for a code only. The totals come last, after the line is filled.
void FrmStkMov::linhaEditada(int linha, int coluna)
{
    if (coluna == Movimentos::ColCodigo || coluna == Movimentos::ColDescricao)
        preencheLinha(linha, coluna, coluna == Movimentos::ColCodigo);
    CalculaValorTotal();
}

// Gathers what the service needs to fill a line. It reads m_doc and not the controls, which
// controloAlterado keeps in step; the price level and the exemption come from aplicaTerceiro.
Movimentos::ContextoLinha FrmStkMov::contextoLinha() const
{
    const Movimentos::CabecalhoMovimento& h = m_doc.cabecalho;
    Movimentos::ContextoLinha c;
    c.iTipoDoc = m_doc.iTipoDoc;
    c.sTipoTer = h.sTipoTer;
    c.lCodTer = h.lCodTer;
    c.iNivelPreco = m_doc.iPrecoTer;
    c.bIsentoIVA = m_doc.bIsentoIva;
    c.bPrecoComIva = m_doc.precoComIva();
    c.dblRetencao = h.dblRetPerc;
    c.dData = h.dData;
    c.iMoeda = h.iMoeda;
    c.vCambio = h.vCambio;
    c.iDecimais = m_doc.iDecimais;
    c.bPrecoCentesimos = ModMain::tipoBD() == QLatin1String("MFOCUS");
    return c;
}

// Fills the current line of the grid. The article is checked only when the current cell is in the
// code column, whatever Coluna says.
void FrmStkMov::preenche(int Coluna)
{
    const QModelIndex actual = Grid->tabela()->currentIndex();
    preencheLinha(Grid->linhaActual(), Coluna, actual.isValid() && actual.column() == Movimentos::ColCodigo);
}

// Has the service complete one line and puts the result in the model. A row outside the model, or
// a document that cannot be changed, is left alone.
void FrmStkMov::preencheLinha(int linha, int coluna, bool verificaArtigo)
{
    Movimentos::ModeloLinhas& m = m_doc.linhas();
    if (linha < 0 || linha >= m.rowCount() || m.soLeitura())
        return;
    const ResultadoDe<Movimentos::LinhaPreenchida> r =
        Movimentos::preenche(ModBD::bdEmpresa(), contextoLinha(), m.linha(linha), coluna, verificaArtigo, m_artigoDinamico);
    // A refusal is shown and still leaves the line as the service made it.
    Prompt::mostraFalha(r);
    // A failure other than a refusal brings no line to use, so the one in the grid stays as it was
    // typed.
    if (!r && !r.recusado())
        return;
    m.defineLinha(linha, r->linha);
    // The focus returns to the grid, so that the code that was not found can be corrected.
    if (r->bCodigoInexistente)
        Grid->tabela()->setFocus();
}

// Works out the totals from the lines and shows them. It also writes the withholding amount, so an
// amount typed by hand lasts until the next calculation.
void FrmStkMov::CalculaValorTotal()
{
    m_doc.CalculaValorTotal();
    // Writing the withholding box would count as a change by the user; the guard prevents that,
    // and when it ends the header takes the new amount. Marking the document is left to the
    // callers.
    const Carregando g(*this);
    mostraTotais();
    TxtRetV->setText(Controlos::textoDinheiro(m_doc.calculo.dblRetencao));
}
