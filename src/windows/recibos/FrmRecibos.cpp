/*
 * Edits one receipt: open items of a third party are taken into lines, each with its discount,
 * retention and amount received, and saved together with a treasury movement through the Recibos
 * services. m_linhas and m_pendentes hold the data; the grids are painted from them, and cell
 * edits are written back to m_linhas. A change of party goes through BuscaNome to Pend; taking an
 * item moves it from one list to the other and locks the party. LCod is empty for a new document;
 * a stored one is loaded by BuscaCab, then BuscaLinhas. m_carregando and m_mostrandoLinhas silence
 * the handlers while code fills the controls.
 */
#include "windows/recibos/FrmRecibos.h"
#include "data/regras/DocumentoMostrado.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "data/Numeracao.h"
#include "data/documentos/ListasCabecalho.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/recibos/ImpressaoLiquidacoes.h"
#include "data/recibos/RecibosGuardados.h"
#include "platform/Registo.h"
#include "windows/documentos/EmissaoDocumentos.h"
#include "windows/documentos/FrmDocPrint.h"
#include "data/terceiros/TiposTerceiro.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/relatorios/Formato.h"
#include "windows/Controlos.h"
#include "windows/Alteracoes.h"
#include "windows/Moldura.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/recibos/FrmRecibosAltera.h"
#include "windows/recibos/JanelasLiquidacao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using Recibos::ItemPendente;
using Recibos::LinhaRecibo;

namespace {

const QString kFormatoValorRecibo = QStringLiteral("#,##0.00");

// Columns of the lines grid.
enum ColunaLinha { LDoc, LNumero, LData, LPendente, LPercDesc, LDesconto, LRegIva, LRetencao, LRecebido, LTipo };

using Controlos::caixa;
using Controlos::rotulo;

using Controlos::listaSimples;

// The lower limit is set because Qt's default minimum for a date box is 14 September 1752; with
// 1601 a stored or typed date from before that is still accepted.
QDateEdit* caixaData(const QString& nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    d->setCalendarPopup(true);
    d->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    return d;
}

// The number in a cell: a number as it is, a text as typed.
std::optional<double> numeroLido(const QVariant& v)
{
    // An empty cell gives no number, which is not the same as 0: linhaEditada stores it as "no
    // retention" in one column and as 0 in the others.
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    // Only these three numeric types are taken directly; a value of another type is read from its
    // text, by the same rule as typed input.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return Dinheiro::numeroTecleado(v.toString());
}

// Rounds only what the grid shows; the amount in m_linhas is not changed by it.
QVariant valorCelula(double v)
{
    return ModMain::ArredondaValor(v, 2);
}

// An invalid date becomes an empty variant, so that the cell stays blank.
QVariant celulaData(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Each entry carries its code as item data, which the handlers and Gravar read back with
// currentData(). Adding the first entry to an empty list makes it current and fires
// currentIndexChanged, so a caller that does not want the handler to act raises m_carregando
// first.
void enche(QComboBox* c, const Movimentos::Lista& l)
{
    c->clear();
    for (const Movimentos::EntradaLista& e : l)
        c->addItem(e.texto, e.codigo);
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

FrmRecibos::FrmRecibos(QSqlDatabase empresa, QSqlDatabase tesouraria, Janelas::Principal* principal, QWidget* origem)
    : QMainWindow(nullptr)
    , m_empresa(empresa)
    , m_tesouraria(tesouraria)
    , m_principal(principal)
    , m_origem(origem)
{
    setObjectName(QStringLiteral("FrmRecibos"));
    // The window deletes itself when it closes, so a plain pointer kept to it elsewhere dangles
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The default lookup, limited to the type it is given. A cancelled dialog yields no value, and
    // procuraTerceiro then leaves the code in TxtCli as it was.
    m_procura = [this](const QString& tipo) -> std::optional<qint32> {
        const std::optional<Janelas::Escolha> e = FrmLocaliza::escolheTerceiro(m_empresa, tipo, this);
        if (!e)
            return std::nullopt;
        return qint32(e->codigo.toLongLong());
    };
    constroi();
    // The bar must exist before defineVisualizacao is called below, since that reaches into Abar
    // to enable the preview tool.
    constroiBarra();
    // The old size (11370 x 7050 twips), grown so that every column of the lines shows.
    resize(qMax(Barras::twipsParaPixeis(11370), 1010), qMax(Barras::twipsParaPixeis(7050), 620));
    move(Barras::twipsParaPixeis(1000), Barras::twipsParaPixeis(1000));
    carregaListas();
    // The preview window of the third parties shows an open item's document, read from the
    // preview inputs of the working context.
    if (JanelasLiquidacao::VisualizacaoDocumento v = JanelasLiquidacao::visualizacaoDoPrincipal(m_principal))
        defineVisualizacao(std::move(v));
    // Runs before m_alteracoes is created, which is why Limpar tests that pointer before using it.
    Limpar();
    m_alteracoes = new Janelas::Alteracoes(this);
    // The filter sits on the application, so it sees the events of every widget in the program;
    // eventFilter has to sort out the keys that belong to this window.
    qApp->installEventFilter(this);
}

FrmRecibos::~FrmRecibos()
{
    // Done first, so that no event raised while the window comes apart reaches eventFilter, which
    // uses the controls.
    qApp->removeEventFilter(this);
    // Grids and models are both deleted through the window's tree of children. Detaching them here
    // means that a grid cannot touch a deleted model, whatever the order of deletion.
    if (RGrid)
        RGrid->defineModelo(nullptr);
    if (FGrid)
        FGrid->defineModelo(nullptr);
}

// Builds all the controls first and connects them last, so that nothing set here starts a handler
// while other controls are still null.
void FrmRecibos::constroi()
{
    auto* centro = new QWidget(this);
    setCentralWidget(centro);
    auto* geral = new QVBoxLayout(centro);
    geral->setContentsMargins(6, 4, 6, 6);
    geral->setSpacing(4);

    // The header, one row under the toolbar.
    auto* topo = new QHBoxLayout;
    CmbDocs = listaSimples(QStringLiteral("CmbDocs"), centro);
    CmbDocs->setMinimumContentsLength(18);
    // Stays hidden when the register sets the single type; Novo shows it when it has to offer the
    // receipt types itself.
    CmbDocs->hide();
    topo->addWidget(CmbDocs);
    topo->addWidget(rotulo(QStringLiteral("Número:"), centro));
    TxtCod = caixa(QStringLiteral("TxtCod"), centro);
    TxtCod->setMinimumWidth(110);
    TxtCod->setMaximumWidth(130);
    topo->addWidget(TxtCod);
    topo->addWidget(rotulo(QStringLiteral("Data:"), centro));
    TxtData = caixaData(QStringLiteral("TxtData"), centro);
    topo->addWidget(TxtData);
    topo->addWidget(rotulo(QStringLiteral("Tipo:"), centro));
    CmbTipo = listaSimples(QStringLiteral("CmbTipo"), centro);
    CmbTipo->setMinimumContentsLength(4);
    topo->addWidget(CmbTipo);
    LblTerceiro = rotulo(QStringLiteral("Cliente:"), centro);
    LblTerceiro->setObjectName(QStringLiteral("LblTerceiro"));
    topo->addWidget(LblTerceiro);
    TxtCli = caixa(QStringLiteral("TxtCli"), centro);
    TxtCli->setMaximumWidth(90);
    // At most eight digits can be typed, so the later conversions to qint32 cannot overflow on
    // typed input.
    TxtCli->setValidator(new QIntValidator(0, 99999999, TxtCli));   // a third party's code: a whole number
    Controlos::fazCaixaNumero(TxtCli, Controlos::textoMaiorCodigo());
    topo->addWidget(TxtCli);
    CmdCli = Controlos::botaoProcura(QStringLiteral("CmdCli"), centro);
    topo->addWidget(CmdCli);
    topo->addWidget(rotulo(QStringLiteral("Nome:"), centro));
    CmbNome = listaSimples(QStringLiteral("CmbNome"), centro, true);
    // Enter in this box starts procuraNome. Without NoInsert, Qt would also add the typed text as
    // an entry that has no party code behind it.
    CmbNome->setInsertPolicy(QComboBox::NoInsert);
    CmbNome->setMinimumContentsLength(24);
    topo->addWidget(CmbNome, 1);
    LAnul = rotulo(QStringLiteral("Anulado"), centro, QStringLiteral("LAnul"));
    LAnul->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LAnul->hide();
    topo->addWidget(LAnul);
    // Both labels are state as well as display. LCod holds the key of the stored receipt and is
    // empty for a new one; labDorsa holds the number of its treasury movement and is empty when
    // there is none. Many decisions below test these texts.
    LCod = rotulo({}, centro, QStringLiteral("LCod"));
    labDorsa = rotulo({}, centro, QStringLiteral("labDorsa"));
    for (QLabel* l : {LCod, labDorsa}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(30);
        l->hide();
        topo->addWidget(l);
    }
    // Hidden boxes that keep values of the current party. tomaItem reads txtPRet, and a value
    // above 0 there makes it propose a retention for the item.
    txtCambio = caixa(QStringLiteral("txtCambio"), centro);
    txtPRet = caixa(QStringLiteral("txtPRet"), centro);
    txtCambio->hide();
    txtPRet->hide();
    geral->addLayout(topo);

    TabStrip1 = new QTabWidget(centro);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    Frame1[0] = new QWidget(TabStrip1);
    Frame1[0]->setObjectName(QStringLiteral("Frame1_1"));
    Frame1[1] = new QWidget(TabStrip1);
    Frame1[1]->setObjectName(QStringLiteral("Frame1_2"));
    TabStrip1->addTab(Frame1[0], QStringLiteral("Principal"));
    TabStrip1->addTab(Frame1[1], QStringLiteral("Tesouraria"));
    geral->addWidget(TabStrip1, 1);

    // "Principal": the lines over the open items and the remarks.
    {
        QWidget* p = Frame1[0];
        auto* v = new QVBoxLayout(p);
        v->setContentsMargins(6, 6, 6, 6);
        v->setSpacing(3);
        v->addWidget(rotulo(QStringLiteral("Documentos a liquidar"), p));
        using Grelhas::Coluna;
        using Grelhas::TipoColuna;
        // The name is read as Latin-1 and the caption as UTF-8, so accented letters may appear in
        // captions but not in names.
        auto num = [](const char* nome, const char* legenda, bool editavel) {
            Coluna c;
            c.nome = QString::fromLatin1(nome);
            c.legenda = QString::fromUtf8(legenda);
            c.tipo = TipoColuna::Numero;
            c.formato = kFormatoValorRecibo;
            c.editavel = editavel;
            return c;
        };
        auto txt = [](const char* nome, const char* legenda, TipoColuna tipo = TipoColuna::Texto) {
            Coluna c;
            c.nome = QString::fromLatin1(nome);
            c.legenda = QString::fromUtf8(legenda);
            c.tipo = tipo;
            return c;
        };
        // Starts as an amount column and then gets its own format and the limits 0 and 100.
        Coluna perc = num("PercDesc", "% Desc.", true);
        perc.formato = QStringLiteral("0.00");
        perc.minimo = 0;
        perc.maximo = 100;
        // The order of these ten columns must match both enum ColunaLinha and the list of values
        // in mostraLinha. A column added in one place only would shift the edits into the wrong
        // field.
        m_modeloLinhas = new Grelhas::ModeloMemoria({txt("Doc", "Doc"), txt("Numero", "Número"),
                                                     txt("Data", "Data", TipoColuna::Data),
                                                     num("Pendente", "Val. Pendente", false), perc,
                                                     num("Desconto", "Val.Desc.", true), num("RegIva", "Reg.IVA", true),
                                                     num("Retencao", "Ret.Irs", true), num("Recebido", "Valor Rec.", true),
                                                     txt("TipoDoc", "")},
                                                    this);
        RGrid = new Grelhas::Grelha(p);
        RGrid->setObjectName(QStringLiteral("RGrid"));
        RGrid->defineModelo(m_modeloLinhas);
        // mostraLinha fills this column with item.iCdl, but the user does not see it.
        RGrid->ocultaColuna(LTipo);
        // Relies on the amount columns being contiguous in the enum, from LPendente to LRecebido.
        for (int c = LPendente; c <= LRecebido; ++c)
            RGrid->tabela()->setColumnWidth(c, 92);
        RGrid->tabela()->setColumnWidth(LDoc, 60);
        RGrid->linhaFiltros()->hide();
        // The stretch of 53 here and of 47 for the lower half share out the free height between
        // lines and open items.
        v->addWidget(RGrid, 53);

        auto* meio = new QHBoxLayout;
        cmdEliminarL = new QPushButton(QStringLiteral("Eliminar linha"), p);
        cmdEliminarL->setObjectName(QStringLiteral("cmdEliminarL"));
        cmdEliminarL->setToolTip(QStringLiteral("Elimina linha actual do recibo"));
        meio->addWidget(cmdEliminarL);
        meio->addStretch();
        meio->addWidget(rotulo(QStringLiteral("Total:"), p));
        TxtTot = caixa(QStringLiteral("TxtTot"), p);
        // Read-only because mostraTotal recalculates it from the lines; a typed total would be
        // overwritten.
        TxtTot->setReadOnly(true);
        Controlos::fazCaixaDinheiro(TxtTot);
        meio->addWidget(TxtTot);
        LMda = rotulo({}, p, QStringLiteral("LMda"));
        LMda->setMinimumWidth(40);
        meio->addWidget(LMda);
        v->addLayout(meio);

        auto* baixo = new QHBoxLayout;
        auto* esquerda = new QVBoxLayout;
        esquerda->addWidget(rotulo(QStringLiteral("Pendentes"), p));
        // These six columns must stay in the order in which mostraPendentes builds its rows.
        m_modeloPendentes = new Grelhas::ModeloMemoria({txt("Data", "Data", TipoColuna::Data), txt("Documento", "Documento"),
                                                        txt("Numero", "Número"), num("Valor", "Valor documento", false),
                                                        num("Pendente", "Valor pendente", false), txt("N", "N")},
                                                       this);
        FGrid = new Grelhas::Grelha(p);
        FGrid->setObjectName(QStringLiteral("FGrid"));
        FGrid->defineModelo(m_modeloPendentes);
        FGrid->linhaFiltros()->hide();
        for (int c = 0; c < 6; ++c)
            FGrid->tabela()->setColumnWidth(c, c == 5 ? 50 : 110);
        esquerda->addWidget(FGrid);
        baixo->addLayout(esquerda, 3);
        TxtObs = new QPlainTextEdit(p);
        TxtObs->setObjectName(QStringLiteral("TxtObs"));
        baixo->addWidget(TxtObs, 1);
        v->addLayout(baixo, 47);
    }

    // "Tesouraria", under "Lançar em".
    {
        QWidget* p = Frame1[1];
        auto* v = new QVBoxLayout(p);
        auto* caixaT = new QGroupBox(QStringLiteral("Lançar em"), p);
        auto* g = new QGridLayout(caixaT);
        CmbBan = listaSimples(QStringLiteral("CmbBan"), caixaT);
        CmbConta = listaSimples(QStringLiteral("CmbConta"), caixaT);
        CmbCateg = listaSimples(QStringLiteral("CmbCateg"), caixaT);
        CmbSCateg = listaSimples(QStringLiteral("CmbSCateg"), caixaT);
        TxtNumChq = caixa(QStringLiteral("TxtNumChq"), caixaT);
        // Editable, so that a cheque can name a bank that is not in the list; only its text is
        // used for the remarks.
        cmbBanC = listaSimples(QStringLiteral("cmbBanC"), caixaT, true);
        cmbBanC->setInsertPolicy(QComboBox::NoInsert);
        txtDataGte = caixaData(QStringLiteral("txtDataGte"), caixaT);
        labConf = rotulo(QStringLiteral("Conferido"), caixaT, QStringLiteral("labConf"));
        labConf->hide();
        const std::pair<const char*, QWidget*> campos[] = {
            {"Banco/Caixa:", CmbBan}, {"Conta:", CmbConta},     {"Categoria:", CmbCateg}, {"Sub-Categoria:", CmbSCateg},
            {"Nº Cheque:", TxtNumChq}, {"Do banco:", cmbBanC}, {"Data:", txtDataGte}};
        int linha = 0;
        // The seven pairs take rows 0 to 6, so linha is 7 after the loop and labConf lands in the
        // row below them.
        for (const auto& [legenda, w] : campos) {
            g->addWidget(rotulo(QString::fromUtf8(legenda), caixaT), linha, 0);
            g->addWidget(w, linha, 1);
            ++linha;
        }
        g->addWidget(labConf, linha, 1);
        g->setColumnStretch(1, 1);
        v->addWidget(caixaT);
        v->addStretch();
    }

    // Reactions.
    connect(TxtData, &QDateEdit::dateChanged, this, [this] {
        // The proposed number depends on the date, so a new date on a new document asks for
        // another. A stored document, with LCod filled, keeps its number.
        if (!m_carregando && LCod->text().isEmpty())
            proposNumero();
    });
    connect(TxtCod, &QLineEdit::textChanged, this, [this] { actualizaTitulo(); });
    connect(TxtCli, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the box merely loses the focus, so the party and its
        // open items may be read again without a change of code.
        if (!m_carregando)
            BuscaNome();
    });
    connect(CmdCli, &QToolButton::clicked, this, [this] {
        // Lines belong to the current party, so the lookup is closed while there are any.
        if (m_linhas.isEmpty())
            procuraTerceiro();
    });
    connect(CmbTipo, &QComboBox::currentIndexChanged, this, [this] {
        // The caption follows the type even during loading, while the lookup below does not. An
        // abbreviation missing from the map gives an empty kind and so the customers' caption.
        const bool fornecedor = m_tiposTerceiro.value(CmbTipo->currentText()).toUpper() == QLatin1String("F");
        LblTerceiro->setText(fornecedor ? QStringLiteral("Fornecedor:") : QStringLiteral("Cliente:"));
        if (!m_carregando && m_linhas.isEmpty())
            BuscaNome();
    });
    connect(CmbDocs, &QComboBox::currentIndexChanged, this, [this] {
        // Choosing another type on a document not yet stored starts it again through Novo; for a
        // stored one the choice starts nothing.
        if (!m_carregando && LCod->text().isEmpty())
            Novo();
    });
    if (QLineEdit* e = CmbNome->lineEdit())
        connect(e, &QLineEdit::returnPressed, this, [this] { procuraNome(); });
    connect(CmbNome, &QComboBox::activated, this, [this](int i) {
        // activated comes only from a choice by the user, not from code that changes the index.
        if (m_carregando || i < 0 || !m_linhas.isEmpty())
            return;
        // setText does not raise editingFinished, so BuscaNome has to be called explicitly.
        TxtCli->setText(QString::number(CmbNome->itemData(i).toLongLong()));
        BuscaNome();
    });
    // This signal also fires when code changes the list, which is why escolheBanco and
    // escolheCategoria check m_carregando themselves.
    connect(CmbBan, &QComboBox::currentIndexChanged, this, [this] { escolheBanco(); });
    connect(CmbCateg, &QComboBox::currentIndexChanged, this, [this] { escolheCategoria(); });
    // textChanged fires for text set by code too, and each time the remarks are rewritten. Whoever
    // fills or clears the cheque number must therefore write TxtObs afterwards, as Limpar and
    // BuscaCab do.
    connect(TxtNumChq, &QLineEdit::textChanged, this, [this] { descreveCheque(); });
    if (QLineEdit* e = cmbBanC->lineEdit())
        connect(e, &QLineEdit::textEdited, this, [this] { descreveCheque(); });
    connect(FGrid, &Grelhas::Grelha::linhaActivada, this, [this](int l) { tomaItem(l); });
    connect(RGrid, &Grelhas::Grelha::linhaActivada, this, [this](int l) { abreEditor(l); });
    connect(RGrid, &Grelhas::Grelha::edicaoConfirmada, this,
            [this](int l, int c, const QVariant& v) { linhaEditada(l, c, v); });
    connect(RGrid, &Grelhas::Grelha::antesDeEliminar, this, [this](int l, bool* cancelar) {
        // The window removes the line itself, with its item returned.
        *cancelar = true;
        eliminaLinha(l);
    });
    // The open items leave only by being taken.
    connect(FGrid, &Grelhas::Grelha::antesDeEliminar, this, [](int, bool* cancelar) { *cancelar = true; });
    // eliminaLinha ignores an index outside the lines, so no check is needed here.
    connect(cmdEliminarL, &QPushButton::clicked, this, [this] { eliminaLinha(RGrid->linhaActual()); });
}

// The tools are recognised by nome, not by caption: Abar_ToolClick compares it with "Guardar" and
// "Preview", and activaFerramenta finds the preview by it. Rename a tool in all of these places
// together.
void FrmRecibos::constroiBarra()
{
    using namespace Barras;
    Disposicao d;
    Banda barra;
    barra.nome = QStringLiteral("ToolBar");
    barra.tipo = TipoBanda::Ferramentas;
    barra.legenda = QStringLiteral("ToolBar");
    Ferramenta guardar;
    guardar.id = IdGuardar;
    guardar.nome = QStringLiteral("Guardar");
    guardar.legenda = QStringLiteral("Guardar");
    guardar.dica = QStringLiteral("Guardar (F5)");
    Ferramenta preview;
    preview.id = IdPreview;
    preview.nome = QStringLiteral("Preview");
    preview.legenda = QStringLiteral("Preview");
    preview.dica = QStringLiteral("Visualiza documento");
    barra.ferramentas << guardar << preview;
    d.bandas << barra;
    Abar = new Barra(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->defineDisposicao(d);
    // The preview needs the preview window, which the caller hands in.
    Abar->activaFerramenta(QStringLiteral("ToolBar"), QStringLiteral("Preview"), false);
    connect(Abar, &Barra::ferramentaClicada, this, &FrmRecibos::Abar_ToolClick);
}

// Fills the lists that stay the same for the life of the window. With m_carregando raised, the
// index changes caused by filling do not read accounts or parties for half-filled lists.
void FrmRecibos::carregaListas()
{
    m_carregando = true;
    CmbTipo->clear();
    if (const std::optional<QList<TiposTerceiro::Linha>> tipos = TiposTerceiro::lista(m_empresa)) {
        QStringList abrvs;
        m_tiposTerceiro.clear();
        for (const TiposTerceiro::Linha& t : *tipos) {
            abrvs << t.abrv;
            // The kind is trimmed because it is compared whole with "F" or "C" later on; padding
            // from the database would make that comparison fail.
            m_tiposTerceiro.insert(t.abrv, t.tipo.trimmed());
        }
        std::sort(abrvs.begin(), abrvs.end());
        CmbTipo->addItems(abrvs);
    }
    const Movimentos::ListasTesouraria t = Movimentos::leListasTesouraria(m_empresa, m_tesouraria);
    // Limpar selects these defaults again for each new document; a value of 0 or less means that
    // there is none.
    m_dblCategoriaPadrao = t.dblCategoria;
    m_dblSubCategoriaPadrao = t.dblSubCategoria;
    enche(CmbBan, t.bancos);
    enche(cmbBanC, t.bancos);
    enche(CmbCateg, t.categorias);
    m_carregando = false;
    // The call made by the change of index returned early under the guard, so the accounts of the
    // first bank are read here.
    escolheBanco();
}

// ---- Set-up, clearing and the number -------------------------------------------------------------

void FrmRecibos::defineTipoDocumento(int codigo, const QString& texto)
{
    // Without the guard, the entry added would start Novo and the choice of party type below would
    // start a lookup of the party.
    m_carregando = true;
    CmbDocs->clear();
    CmbDocs->addItem(texto, codigo);
    CmbDocs->setCurrentIndex(0);
    CmbDocs->hide();
    // A failed read is treated like any movement other than "C", and so leads to the customers'
    // kind.
    const ResultadoDe<QString> mov = Recibos::movimentoDoTipo(m_empresa, codigo);
    // A document that moves the account on the credit side pays suppliers: the first type of
    // third party of the suppliers' kind ("F"); any other is a customers' one ("C").
    const QString tipo = mov && mov->toUpper() == QLatin1String("C") ? QStringLiteral("F") : QStringLiteral("C");
    // An abbreviation that is itself "F" or "C" wins; otherwise the first entry of that kind is
    // taken. With the entries "CL" (kind C) and "FO" (kind F), a credit movement looks for "F",
    // finds no such text, and the loop stops at k = 1 with i = 1. If nothing fits, the selection
    // stays as it is.
    int i = CmbTipo->findText(tipo);
    for (int k = 0; i < 0 && k < CmbTipo->count(); ++k)
        if (m_tiposTerceiro.value(CmbTipo->itemText(k)).toUpper() == tipo)
            i = k;
    if (i >= 0)
        CmbTipo->setCurrentIndex(i);
    m_carregando = false;
}

void FrmRecibos::mostra()
{
    // Without a main window, or with its navigation panel visible, the window is simply shown by
    // itself.
    if (m_principal && !m_principal->navegadorVisivel())
        m_principal->acolhe(this);
    show();
}

QString FrmRecibos::textoTipo() const
{
    return CmbDocs->currentIndex() >= 0 ? CmbDocs->currentText() : QString();
}

void FrmRecibos::actualizaTitulo()
{
    // Drops the first six characters, the bracketed abbreviation of an entry such as "(ABR )
    // name", which leaves " name". With no type chosen the text is empty, and the title is just
    // the number.
    const QString nome = textoTipo().mid(6);
    setWindowTitle(nome + QStringLiteral(" Nº ") + TxtCod->text());
}

// Asks for the next number for the type and date shown and puts it in TxtCod. m_sNumRecibo keeps
// the proposal apart, because the user may type over TxtCod and Gravar sends both. The change
// counter is dropped, since a proposal belongs to a document that is not stored yet.
void FrmRecibos::proposNumero()
{
    m_iAlteracoes.reset();
    QString numero, serie;
    // Type 0 means that none is chosen; then, as when the search fails, the number is left blank.
    if (m_iTipoRecibo > 0 && ModBD::BuscaProximoNumero(m_empresa, m_iTipoRecibo, TxtData->date(), numero, serie))
        m_sNumRecibo = numero;
    else
        m_sNumRecibo.clear();
    TxtCod->setText(m_sNumRecibo);
}

void FrmRecibos::Limpar()
{
    // Raised so that the new date does not propose a number and the emptied controls do not start
    // lookups.
    m_carregando = true;
    // The mark belongs to a save of the document being left; kept, it would go along with the save
    // of the next one.
    m_sGravacaoPendente.clear();
    TxtCod->setText(QStringLiteral("0"));
    TxtData->setDate(ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate());
    TxtCli->setText(QStringLiteral("0"));
    CmbNome->clear();
    CmbNome->setEditText(QString());
    LCod->clear();
    if (m_dblCategoriaPadrao > 0) {
        Controlos::escolheCodigo(CmbCateg, qint64(m_dblCategoriaPadrao));
        // escolheCategoria does nothing while the guard is up, so it is lowered just for this
        // call. The sub-categories must be refilled before the default one can be chosen among
        // them.
        m_carregando = false;
        escolheCategoria();
        m_carregando = true;
        if (m_dblSubCategoriaPadrao > 0)
            Controlos::escolheCodigo(CmbSCateg, qint64(m_dblSubCategoriaPadrao));
    }
    labDorsa->clear();
    TxtNumChq->clear();
    cmbBanC->setCurrentIndex(-1);
    cmbBanC->setEditText(QString());
    LAnul->hide();
    labConf->hide();
    // Comes after the cheque number is cleared, because that change makes descreveCheque write
    // into the remarks.
    TxtObs->clear();
    LMda->clear();
    txtCambio->setText(QStringLiteral("0"));
    txtPRet->setText(QStringLiteral("0"));
    txtDataGte->setDate(TxtData->date());
    m_linhas.clear();
    m_dblTotal = 0;
    mostraLinhas();
    bloqueiaTerceiro(false);
    m_carregando = false;
    // Needs the party code and the lines already cleared; otherwise the items of the previous
    // party would be read again.
    Pend();
    // Last, so that the filling done above does not count as unsaved work.
    if (m_alteracoes)
        m_alteracoes->limpa();
}

void FrmRecibos::Novo()
{
    if (m_alteracoes && !m_alteracoes->podeDescartar())
        return;
    if (CmbDocs->count() == 0) {
        // Opened from the menu, not for a type: the receipt types are offered.
        m_carregando = true;
        // Done under the guard, since the first entry added becomes current and would call Novo
        // again from inside itself. A failed read leaves the list empty and hidden, the type is
        // then 0, and no number is proposed.
        if (const ResultadoDe<QList<Recibos::TipoRecibo>> tipos = Recibos::tiposRecibo(m_empresa))
            for (const Recibos::TipoRecibo& t : *tipos)
                CmbDocs->addItem(t.sTexto, t.iCodigo);
        CmbDocs->setCurrentIndex(CmbDocs->count() > 0 ? 0 : -1);
        CmbDocs->setVisible(CmbDocs->count() > 0);
        m_carregando = false;
    }
    Limpar();
    m_iTipoRecibo = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    // Must follow Limpar, which sets the date that the search uses and also writes 0 into TxtCod.
    proposNumero();
    actualizaTitulo();
    CmbTipo->setFocus();
}

void FrmRecibos::Abrir()
{
    // Unlike Novo, this proposes no number: TxtCod stays at the 0 that Limpar wrote.
    if (!m_alteracoes->podeDescartar())
        return;
    Limpar();
    TxtData->setFocus();
}

// ---- The third party ------------------------------------------------------------------------------

void FrmRecibos::bloqueiaTerceiro(bool bloqueia)
{
    // The code box becomes read-only rather than disabled, so it can still take the focus and have
    // its text copied. The lock goes on with the first line, because all the lines of a receipt
    // belong to one party.
    TxtCli->setReadOnly(bloqueia);
    CmdCli->setEnabled(!bloqueia);
    CmbTipo->setEnabled(!bloqueia);
    CmbNome->setEnabled(!bloqueia);
}

// Reads the party for the type and code shown, fills its name, currency, rate and retention value,
// and then its open items. It is the common end of the lookup, the name search and a typed code,
// so a new way of choosing a party should set TxtCli and call this.
void FrmRecibos::BuscaNome()
{
    m_carregando = true;
    CmbNome->clear();
    const ResultadoDe<std::optional<Recibos::TerceiroRecibo>> t =
        Recibos::leTerceiro(m_empresa, CmbTipo->currentText(), qint32(TxtCli->text().trimmed().toLongLong()));
    // Two separate outcomes end in the else branch: the read failed, or it worked and there is no
    // such party. Both clear the party's values, but only a failure is reported.
    if (t && *t) {
        // The code goes along as item data, since choosing the entry copies it back into TxtCli.
        CmbNome->addItem((*t)->sNome, TxtCli->text().trimmed().toLongLong());
        CmbNome->setCurrentIndex(0);
        LMda->setText((*t)->sMoeda);
        txtCambio->setText(QString::number((*t)->dblCambio));
        txtPRet->setText(QString::number((*t)->dblPRet));
    } else {
        CmbNome->setEditText(QString());
        LMda->clear();
        txtCambio->setText(QStringLiteral("0"));
        txtPRet->setText(QStringLiteral("0"));
        if (!t)
            Prompt::mostraFalha(t);
    }
    m_carregando = false;
    // Also runs when no party was found, so that the open items of the previous one do not stay in
    // the grid.
    Pend();
}

void FrmRecibos::procuraTerceiro()
{
    if (!m_procura)
        return;
    // No choice, or a code of 0, keeps the current code; the party is read again in either case.
    if (const std::optional<qint32> c = m_procura(CmbTipo->currentText()); c && *c > 0)
        TxtCli->setText(QString::number(*c));
    BuscaNome();
}

void FrmRecibos::procuraNome()
{
    if (!m_linhas.isEmpty())
        return;
    // Taken before the list is cleared below, because clearing it also empties the typed text.
    const QString typed = CmbNome->currentText();
    m_carregando = true;
    const ResultadoDe<QList<Recibos::NomeTerceiro>> nomes = Recibos::procuraNomes(m_empresa, CmbTipo->currentText(), typed);
    CmbNome->clear();
    if (nomes)
        for (const Recibos::NomeTerceiro& n : *nomes)
            CmbNome->addItem(n.sNome, n.lCodigo);
    CmbNome->setCurrentIndex(CmbNome->count() > 0 ? 0 : -1);
    m_carregando = false;
    // The first match is taken at once: its code goes to TxtCli, and BuscaNome loads the party.
    // With no match the code and the open items stay as they were.
    if (CmbNome->currentIndex() >= 0) {
        TxtCli->setText(QString::number(CmbNome->currentData().toLongLong()));
        BuscaNome();
    }
}

// ---- Open items and lines ---------------------------------------------------------------------------

void FrmRecibos::Pend()
{
    // The identities of the items already taken go along with the request. tomaItem makes its own
    // check for duplicates and does not depend on this.
    QList<Recibos::IdentidadeItem> nasLinhas;
    for (const LinhaRecibo& l : std::as_const(m_linhas))
        nasLinhas << l.item;
    const ResultadoDe<QList<ItemPendente>> p = Recibos::lePendentes(
        m_empresa, CmbTipo->currentText(), qint32(TxtCli->text().trimmed().toLongLong()), nasLinhas);
    // A failed read empties the list and the grid before the message appears, so that items of
    // another party are not left on show.
    m_pendentes = p ? *p : QList<ItemPendente>();
    mostraPendentes();
    if (!p)
        Prompt::mostraFalha(p);
}

void FrmRecibos::mostraPendentes()
{
    // One row for each item, in the order of m_pendentes: tomaItem uses the row number as an index
    // into that list.
    std::vector<QVariantList> linhas;
    linhas.reserve(std::size_t(m_pendentes.size()));
    for (const ItemPendente& i : std::as_const(m_pendentes))
        linhas.push_back({celulaData(i.id.dData), i.sAbreviatura, i.id.sNumero, i.dblValor, i.dblPendente,
                          double(i.iCodTipo)});
    m_modeloPendentes->defineLinhas(std::move(linhas));
}

// Paints one line into a row that must already exist. A missing pending amount or retention gives
// a blank cell, so it can be told from a zero. Every caller raises m_mostrandoLinhas around it, so
// that an edit signal arising from these writes is ignored by linhaEditada.
void FrmRecibos::mostraLinha(int i)
{
    const LinhaRecibo& l = m_linhas.at(i);
    const QVariantList v = {l.sAbreviatura,
                            l.item.sNumero,
                            celulaData(l.item.dData),
                            l.pendente ? valorCelula(*l.pendente) : QVariant(),
                            valorCelula(l.dblPercDesconto),
                            valorCelula(l.dblDesconto),
                            valorCelula(l.dblRegIva),
                            l.retencao ? valorCelula(*l.retencao) : QVariant(),
                            valorCelula(l.dblRecebido),
                            l.item.iCdl};
    for (int c = 0; c < v.size(); ++c)
        m_modeloLinhas->defineValor(i, c, v.at(c));
}

void FrmRecibos::mostraLinhas()
{
    m_mostrandoLinhas = true;
    // Empty rows are made first because mostraLinha only writes cells and adds no row.
    std::vector<QVariantList> vazias(std::size_t(m_linhas.size()));
    m_modeloLinhas->defineLinhas(std::move(vazias));
    for (int i = 0; i < m_linhas.size(); ++i)
        mostraLinha(i);
    m_mostrandoLinhas = false;
    mostraTotal();
}

void FrmRecibos::mostraTotal()
{
    // The total is recalculated from all the lines each time, not adjusted by differences.
    // Imprimir uses m_dblTotal rather than the text in the box.
    m_dblTotal = Recibos::totalRecibo(m_linhas);
    TxtTot->setText(Controlos::textoDinheiro(m_dblTotal));
}

void FrmRecibos::tomaItem(int linha)
{
    if (linha < 0 || linha >= m_pendentes.size())
        return;
    const ItemPendente item = m_pendentes.at(linha);
    // An item is taken once.
    for (const LinhaRecibo& l : std::as_const(m_linhas))
        if (l.item == item.id)
            return;
    LinhaRecibo l = Recibos::linhaDeItem(item);
    // A party whose txtPRet is 0 skips the proposal. If the proposal fails, the message is shown
    // and the item is still taken.
    if (txtPRet->text().toDouble() > 0) {
        if (const Resultado r = Recibos::propoeRetencao(m_empresa, CmbTipo->currentText(),
                                                         qint32(TxtCli->text().trimmed().toLongLong()), l);
            !r)
            Prompt::mostraFalha(r);
    }
    // The line is complete at this point, and the item leaves the open list only after it has been
    // added, so it is in one of the two lists at every step.
    m_linhas << l;
    m_alteracoes->marca();
    m_pendentes.removeAt(linha);
    mostraLinhas();
    mostraPendentes();
    // The new line is the last one, so it becomes the current row.
    RGrid->defineLinhaActual(int(m_linhas.size()) - 1);
    bloqueiaTerceiro(true);
}

void FrmRecibos::eliminaLinha(int linha)
{
    if (linha < 0 || linha >= m_linhas.size())
        return;
    const LinhaRecibo l = m_linhas.takeAt(linha);
    m_alteracoes->marca();
    // The item may be listed already, since Pend can have read the open items again in the
    // meantime; it is then not added a second time.
    bool listado = false;
    for (const ItemPendente& i : std::as_const(m_pendentes))
        if (i.id == l.item)
            listado = true;
    if (!listado) {
        // The open item is rebuilt from the line. A line with 80 pending goes back with 80 in both
        // amount columns, and a line without a pending amount with 0. It is added at the end of
        // the list.
        ItemPendente i;
        i.id = l.item;
        i.sAbreviatura = l.sAbreviatura;
        i.iCodTipo = l.item.iCdl;
        i.dblValor = l.pendente.value_or(0);
        i.dblPendente = l.pendente.value_or(0);
        m_pendentes << i;
        mostraPendentes();
    }
    mostraLinhas();
    // Removing the last line frees the party again.
    bloqueiaTerceiro(!m_linhas.isEmpty());
}

void FrmRecibos::linhaEditada(int linha, int coluna, const QVariant& valor)
{
    // Ignores the cell changes made by the window's own repainting and rows that no longer exist.
    if (m_mostrandoLinhas || linha < 0 || linha >= m_linhas.size())
        return;
    m_alteracoes->marca();
    LinhaRecibo& l = m_linhas[linha];
    const std::optional<double> n = numeroLido(valor);
    switch (coluna) {
    // Typing a percentage does not recalculate the discount amount; F9 on that cell does.
    case LPercDesc:
        l.dblPercDesconto = n.value_or(0);
        break;
    case LDesconto:
        l.dblDesconto = n.value_or(0);
        break;
    case LRegIva:
        l.dblRegIva = n.value_or(0);
        break;
    case LRetencao:
        // The one field where an emptied cell stays empty instead of becoming 0.
        l.retencao = n;
        break;
    case LRecebido:
        l.dblRecebido = n.value_or(0);
        break;
    // Other columns have no field to change, but the row is still repainted below from the stored
    // line.
    default:
        break;
    }
    // Repainting puts the rounded value in the cell: 12.345 typed as a discount stays 12.345 in
    // m_linhas while the cell gets it rounded to two places.
    m_mostrandoLinhas = true;
    mostraLinha(linha);
    m_mostrandoLinhas = false;
    mostraTotal();
}

void FrmRecibos::teclaF9()
{
    // F9 acts on the cell with the focus, and only in the two columns tested below; in any other
    // the method leaves without marking a change.
    const int linha = RGrid->linhaActual();
    const int coluna = RGrid->tabela()->currentIndex().column();
    if (linha < 0 || linha >= m_linhas.size())
        return;
    LinhaRecibo& l = m_linhas[linha];
    if (coluna == LPercDesc || coluna == LRegIva)
        m_alteracoes->marca();
    // The amount comes from the line's percentage and its pending amount, with a missing pending
    // amount counted as 0. It replaces a discount typed by hand.
    if (coluna == LPercDesc)
        l.dblDesconto = Recibos::descontoDePercentagem(l.dblPercDesconto, l.pendente.value_or(0));
    else if (coluna == LRegIva) {
        const double v = l.dblRegIva;
        // The divisor is zero when the value is -100; the field is then left as it is.
        if (1.0 + v / 100.0 != 0)
            l.dblRegIva = v - v / (1.0 + v / 100.0);
    } else
        return;
    m_mostrandoLinhas = true;
    mostraLinha(linha);
    m_mostrandoLinhas = false;
}

void FrmRecibos::abreEditor(int linha)
{
    // A line whose item has no number is not opened in the editor.
    if (linha < 0 || linha >= m_linhas.size() || m_linhas.at(linha).item.sNumero.isEmpty())
        return;
    // The editor gives its values back through aplicaLinha with the row it was opened for. It
    // lives on the stack, which is enough because exec() below returns only when the dialog ends.
    FrmRecibosAltera editor(m_empresa, m_linhas.at(linha), [this, linha](const LinhaRecibo& v) { aplicaLinha(linha, v); },
                            this);
    // The field of the column double-clicked; the amount received from any other column.
    switch (RGrid->tabela()->currentIndex().column()) {
    case LPercDesc: editor.comecaEm(editor.TxtPDesc); break;
    case LDesconto: editor.comecaEm(editor.TxtVDesc); break;
    case LRegIva: editor.comecaEm(editor.TxtVReg); break;
    case LRetencao: editor.comecaEm(editor.txtVRet); break;
    default: break;
    }
    editor.exec();
}

// Copies only the five values that the editor may change. The item's identity, abbreviation and
// pending amount stay those of the line, so the line cannot come to settle another item.
void FrmRecibos::aplicaLinha(int linha, const LinhaRecibo& valores)
{
    // The index was captured when the editor opened, so it is checked again here.
    if (linha < 0 || linha >= m_linhas.size())
        return;
    m_alteracoes->marca();
    LinhaRecibo& l = m_linhas[linha];
    l.dblPercDesconto = valores.dblPercDesconto;
    l.dblDesconto = valores.dblDesconto;
    l.dblRegIva = valores.dblRegIva;
    l.retencao = valores.retencao;
    l.dblRecebido = valores.dblRecebido;
    m_mostrandoLinhas = true;
    mostraLinha(linha);
    m_mostrandoLinhas = false;
    mostraTotal();
}

// ---- Treasury tab -------------------------------------------------------------------------------------

void FrmRecibos::escolheBanco()
{
    // Nothing is read while the lists are being filled or when the treasury is not open; CmbConta
    // then keeps what it has.
    if (m_carregando || !Movimentos::tesourariaAberta(m_tesouraria))
        return;
    const ResultadoDe<Movimentos::Lista> contas = Movimentos::leContas(m_tesouraria, CmbBan->currentData().toLongLong());
    // A failed read empties the list without a message, so that no account of another bank can be
    // chosen. With no bank selected, the code asked for is 0.
    enche(CmbConta, contas ? *contas : Movimentos::Lista());
    CmbConta->setCurrentIndex(CmbConta->count() > 0 ? 0 : -1);
}

void FrmRecibos::escolheCategoria()
{
    if (m_carregando || !Movimentos::tesourariaAberta(m_tesouraria))
        return;
    const ResultadoDe<Movimentos::Lista> sub = Movimentos::leSubCategorias(m_tesouraria, CmbCateg->currentData().toLongLong());
    enche(CmbSCateg, sub ? *sub : Movimentos::Lista());
    // No sub-category is preselected, unlike the account. Left so, Gravar sends 0 for it.
    CmbSCateg->setCurrentIndex(-1);
}

void FrmRecibos::descreveCheque()
{
    // Replaces the whole of the remarks, including what the user wrote there. Number 123 with the
    // bank text "ABC" gives "Cheque nº 123 s/ ABC".
    TxtObs->setPlainText(QStringLiteral("Cheque nº ") + TxtNumChq->text() + QStringLiteral(" s/ ") + cmbBanC->currentText());
}

// ---- Saving ---------------------------------------------------------------------------------------

void FrmRecibos::Gravar()
{
    if (!Controlos::numerosProntos(this))
        return;
    const ModMain::Contexto& ctx = ModMain::ctx();
    // Everything is gathered into r before the save starts. r also brings results back: the
    // number, the key and the save mark are read from it afterwards.
    Recibos::ReciboAGravar r;
    r.iTipoDoc = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    r.sTextoTipo = textoTipo();
    r.sNumero = TxtCod->text();
    // A new document leaves the key null, and that is how the rest of this method tells it from a
    // stored one. A stored key is text or a whole number according to bUseGUID.
    if (!LCod->text().isEmpty())
        r.vChave = ctx.bUseGUID ? QVariant(LCod->text()) : QVariant(LCod->text().toLongLong());
    r.dData = TxtData->date();
    r.sTipoTer = CmbTipo->currentText();
    r.lCodTer = qint32(TxtCli->text().trimmed().toLongLong());
    r.sNome = CmbNome->currentText();
    r.sObs = TxtObs->toPlainText();
    r.linhas = m_linhas;
    r.tesouraria.iConta = CmbConta->currentIndex() >= 0 ? CmbConta->currentData().toLongLong() : 0;
    r.tesouraria.iCategoria = CmbCateg->currentIndex() >= 0 ? CmbCateg->currentData().toLongLong() : 0;
    r.tesouraria.iSubCategoria = CmbSCateg->currentIndex() >= 0 ? CmbSCateg->currentData().toLongLong() : 0;
    r.tesouraria.sNumCheque = TxtNumChq->text();
    r.tesouraria.dData = txtDataGte->date();
    r.tesouraria.iMovimento = labDorsa->text().toLongLong();
    // The type and number as loaded or proposed go next to the ones now shown, so that a change
    // made by the user can be told.
    r.iTipoCarregado = m_iTipoRecibo;
    r.sNumeroCarregado = m_sNumRecibo;
    r.iAlteracoes = m_iAlteracoes;
    // Only a new document has a proposed number; for a stored one m_sNumRecibo is the number it
    // was loaded with.
    if (r.vChave.isNull())
        r.sNumeroProposto = m_sNumRecibo;
    r.iCodUtil = ctx.iCodUtil;
    r.bChavesGuid = ctx.bUseGUID;
    r.sGravacaoPendente = m_sGravacaoPendente;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The service calls back when the date needs the user's agreement. The wait cursor is taken
    // off for the question and put on again after it; override cursors are stacked in Qt, so each
    // one set needs one restore.
    const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(m_empresa, m_tesouraria, r, [] {
        QApplication::restoreOverrideCursor();
        const bool sim = Prompt::mensagem(Recibos::kTextoDataAnterior, Prompt::Botoes::SimNao) == Prompt::Sim;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return sim;
    });
    QApplication::restoreOverrideCursor();
    // Kept before the test for failure, because it matters most then: after a commit in doubt, the
    // next save carries the mark along.
    m_sGravacaoPendente = r.sGravacaoPendente;

    if (!g) {
        Prompt::mostraFalha(g, {QString(), QStringLiteral("Erros"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        // One of the items is no longer open, so the open list is read again. The lines stay for
        // the user to correct.
        if (g.bItemLiquidado)
            Pend();
        return;
    }
    m_alteracoes->limpa();
    LAnul->hide();
    // The save may have given the document its number and key. With LCod filled, the window treats
    // it as stored from here on.
    TxtCod->setText(r.sNumero);
    LCod->setText(r.vChave.toString());
    labDorsa->setText(g.iMovimento > 0 ? QString::number(g.iMovimento) : QString());
    if (!g.sAvisoTesouraria.isEmpty())
        Prompt::mensagem(g.sAvisoTesouraria, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, QStringLiteral("Erros"));
    // Saved under another number than the one shown: the user is told which.
    if (!g.sNumeroMudado.isEmpty())
        Prompt::mensagem(Recibos::kTextoGravado + QLatin1Char('\n') + g.sNumeroMudado, Prompt::Botoes::Ok,
                         Prompt::Icone::Informacao, QStringLiteral("Informação"));
    // With a layout, the print function handed in comes first and the print window second. Without
    // one, the plain confirmation appears only if the message about the changed number has not
    // already said that the receipt was saved.
    if (!g.sLayout.isEmpty() && m_impressao)
        m_impressao(r.iTipoDoc, r.sTextoTipo, r.sNumero, g.sLayout);
    else if (!g.sLayout.isEmpty())
        FrmDocPrint::mostra(m_empresa, this, {r.iTipoDoc, r.sTextoTipo, g.sLayout, r.sNumero, r.sNumero}, m_opcoesImpressao);
    else if (g.sNumeroMudado.isEmpty())
        Prompt::mensagem(Recibos::kTextoGravado, Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                         QStringLiteral("Informação"));
    // The window shows the stored receipt, however its printing was left: nothing of it is
    // unsaved work.
    m_alteracoes->limpa();
    // Novo asks before it discards changes, and finds none because they were cleared just above.
    if (g.bNovoAposGravar)
        Novo();
    else
        Moldura::fecha(this);
}

void FrmRecibos::Abar_ToolClick(int, const QString& nome)
{
    if (nome == QLatin1String("Guardar"))
        Gravar();
    else if (nome == QLatin1String("Preview"))
        VisualizaDocumento();
}

// ---- A stored receipt -------------------------------------------------------------------------------

QVariant FrmRecibos::chaveActual() const
{
    const QString texto = LCod->text().trimmed();
    // An invalid variant stands for a document that is not stored.
    if (texto.isEmpty())
        return {};
    return ModMain::ctx().bUseGUID ? QVariant(texto) : QVariant(texto.toLongLong());
}

void FrmRecibos::abreGuardado(const QVariant& chave, const QString& numero)
{
    // The number and key must be in place before BuscaCab, which reads by the key and keeps the
    // number as the one loaded. The party is locked first, and BuscaLinhas, running last, may
    // unlock it again when the receipt has no lines.
    bloqueiaTerceiro(true);
    TxtCod->setText(numero.trimmed());
    LCod->setText(chave.toString().trimmed());
    BuscaCab();
    BuscaLinhas();
    m_alteracoes->limpa();
}

void FrmRecibos::BuscaCab()
{
    // With no key the database is not asked, and the result is the same as for a receipt that was
    // not found.
    const ResultadoDe<std::optional<Recibos::ReciboGuardado>> lido =
        LCod->text().trimmed().isEmpty() ? ResultadoDe<std::optional<Recibos::ReciboGuardado>>(std::nullopt)
                                         : Recibos::leRecibo(m_empresa, chaveActual());
    if (!lido)
        Prompt::mostraFalha(lido);
    m_carregando = true;
    // After a failure or a missing receipt, the key, counter and loaded number are reset along
    // with the fields. Otherwise a later save could carry the identity of a document that is not
    // on show.
    if (!lido || !*lido) {
        LCod->clear();
        labDorsa->clear();
        LAnul->hide();
        TxtData->setDate(ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate());
        TxtCli->setText(QStringLiteral("0"));
        CmbNome->clear();
        CmbNome->setEditText(QString());
        m_iTipoRecibo = 0;
        m_sNumRecibo = QStringLiteral("0");
        m_iCodEmpresaRecibo.reset();
        m_iAlteracoes.reset();
        m_sGravacaoPendente.clear();
        TxtObs->clear();
        LMda->clear();
        txtCambio->setText(QStringLiteral("1"));
        txtPRet->setText(QStringLiteral("0"));
        m_carregando = false;
        Pend();
        return;
    }
    const Recibos::CabecalhoRecibo& c = (*lido)->cabecalho;
    labDorsa->setText(c.iMovimento > 0 ? QString::number(c.iMovimento) : QString());
    LAnul->setVisible(c.bAnulado);
    if (c.dData.isValid())
        TxtData->setDate(c.dData);
    // A type that is not in the list leaves the one now selected.
    if (const int i = CmbTipo->findText(c.sTipoTer); i >= 0)
        CmbTipo->setCurrentIndex(i);
    TxtCli->setText(QString::number(c.lCodTer));
    CmbNome->clear();
    CmbNome->addItem(c.sNome, c.lCodTer);
    CmbNome->setCurrentIndex(0);
    // What is recorded here identifies the receipt as it was loaded. Gravar and Eliminar send it
    // next to the values shown, so these must not follow later edits.
    m_iTipoRecibo = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    m_sNumRecibo = TxtCod->text();
    m_iCodEmpresaRecibo = Regras::empresaDaLigacao(m_empresa);
    m_iAlteracoes = c.iAlteracoes;
    m_sGravacaoPendente.clear();
    LMda->setText(c.sMoeda);
    txtCambio->setText(QString::number(c.dblCambio));
    txtPRet->setText(QString::number(c.dblPRet));
    m_carregando = false;
    // Only after the guard is lowered, since escolheBanco and escolheCategoria do nothing while it
    // is up and the account and sub-category could not be chosen.
    if (!labDorsa->text().isEmpty())
        CarregaTesouraria();
    // The stored remarks, not the cheque's description the treasury fields wrote.
    TxtObs->setPlainText(c.sObs);
    actualizaTitulo();
    Pend();
}

void FrmRecibos::CarregaTesouraria()
{
    // With the treasury closed, its fields keep what they show, and the rest of the receipt still
    // loads.
    if (!Movimentos::tesourariaAberta(m_tesouraria))
        return;
    const ResultadoDe<std::optional<Movimentos::MovimentoTesouraria>> m =
        Recibos::leTesourariaRecibo(m_tesouraria, labDorsa->text().toLongLong());
    if (!m) {
        Prompt::mostraFalha(m);
        return;
    }
    // If the movement no longer exists, t keeps its default values, and the lists below are set
    // from those.
    Movimentos::MovimentoTesouraria t;
    if (*m && (*m)->existe) {
        t = **m;
        if (t.dData.isValid())
            txtDataGte->setDate(t.dData);
        if (!t.sNumCheque.isEmpty())
            TxtNumChq->setText(t.sNumCheque);
        // The index goes first, because changing it also changes the text. A bank that is not in
        // the list gives -1, and the stored name is then written as free text.
        cmbBanC->setCurrentIndex(cmbBanC->findText(t.sNomeBanco));
        cmbBanC->setEditText(t.sNomeBanco);
        labConf->setVisible(t.bConferido);
    }
    // Each choice refills the list below it.
    Controlos::escolheCodigo(CmbBan, t.iBanco);
    // Called directly as well, because a bank that was already selected raises no
    // currentIndexChanged.
    escolheBanco();
    Controlos::escolheCodigo(CmbConta, t.iConta);
    Controlos::escolheCodigo(CmbCateg, t.iCategoria);
    // Needed for the same reason, and before the sub-category is looked for in the list.
    escolheCategoria();
    Controlos::escolheCodigo(CmbSCateg, t.iSubCategoria);
}

void FrmRecibos::BuscaLinhas()
{
    m_linhas.clear();
    bool semLinhas = false;
    if (!LCod->text().trimmed().isEmpty()) {
        const ResultadoDe<std::optional<Recibos::ReciboGuardado>> lido = Recibos::leRecibo(m_empresa, chaveActual());
        if (!lido)
            Prompt::mostraFalha(lido);
        else if (*lido)
            m_linhas = (*lido)->linhas;
        // True only after a read that worked. After a failure the empty list proves nothing, and
        // the party stays locked.
        semLinhas = lido && m_linhas.isEmpty();
    }
    // A stored receipt without lines may take another party.
    if (semLinhas) {
        bloqueiaTerceiro(false);
        TxtData->setEnabled(true);
    }
    mostraLinhas();
}

void FrmRecibos::Eliminar()
{
    if (LCod->text().trimmed().isEmpty())
        return;
    // The request holds both what is shown and what was loaded, with the company the receipt was
    // read from.
    Recibos::PedidoEliminacao p;
    p.vChave = chaveActual();
    p.iTipoDoc = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    p.sNumero = TxtCod->text();
    p.iTipoCarregado = m_iTipoRecibo;
    p.sNumeroCarregado = m_sNumRecibo;
    p.iCodEmpresa = m_iCodEmpresaRecibo;
    p.iCodUtil = ModMain::ctx().iCodUtil;
    // The service decides whether and when to ask; anything but a yes is returned as a refusal to
    // go on.
    const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(m_empresa, m_tesouraria, p, [] {
        return Prompt::mensagem(Recibos::kTextoPerguntaEliminar, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                                Recibos::kTituloProtector)
            == Prompt::Sim;
    });
    // Nothing was changed by a failure or a refusal; some refusals close the window.
    Prompt::mostraFalha(e, {QString(), QStringLiteral("Erros"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
    // A plain failure ends here and the receipt stays on show. A refusal goes on, because it may
    // ask for the window to be closed below.
    if (!e && !e.recusado())
        return;
    if (e.bEliminado) {
        if (!e.sAvisoTesouraria.isEmpty())
            Prompt::mensagem(e.sAvisoTesouraria, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, QStringLiteral("Erros"));
        Limpar();
    }
    if (e.bFechaJanela)
        Moldura::fecha(this);
}

void FrmRecibos::Imprimir()
{
    Recibos::PedidoImpressao p;
    p.iTipoDoc = CmbDocs->currentIndex() >= 0 ? CmbDocs->currentData().toInt() : 0;
    p.vChave = chaveActual();
    p.sNumero = TxtCod->text();
    p.dblTotal = m_dblTotal;
    p.sMoeda = LMda->text();
    // A printer that was set explicitly wins, even when its name is empty. Otherwise it comes from
    // the machine's registry settings, and a missing entry gives an empty name.
    p.sImpressora = m_impressoraDefinida ? m_impressora
                                         : Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma,
                                                        ModMain::ctx().sChaveImpressora)
                                               .value_or(QString())
                                               .trimmed();
    JanelasLiquidacao::imprime(m_empresa, p, m_opcoesImpressao);
}

void FrmRecibos::defineVisualizacao(VisualizacaoDocumento visualiza)
{
    m_visualiza = std::move(visualiza);
    // The tool follows the function: handing in an empty one disables the preview again.
    Abar->activaFerramenta(QStringLiteral("ToolBar"), QStringLiteral("Preview"), bool(m_visualiza));
}

void FrmRecibos::VisualizaDocumento()
{
    JanelasLiquidacao::visualiza(m_visualiza, CmbTipo->currentText(), TxtCli->text(), m_pendentes, FGrid->linhaActual());
}

// ---- Window events ------------------------------------------------------------------------------

bool FrmRecibos::eventFilter(QObject* objecto, QEvent* evento)
{
    // Null means that the event is not a key for this window to handle, and it then takes the
    // normal course. The labels go along because they hold state.
    QKeyEvent* k = JanelasLiquidacao::teclaNaJanela(this, objecto, evento, LCod, labDorsa);
    if (!k)
        return QMainWindow::eventFilter(objecto, evento);
    // The cast relies on a key being returned only when the object is a widget.
    auto* w = static_cast<QWidget*>(objecto);
    if (Moldura::escFecha(this, w, k))
        return true;
    if (k->key() == Qt::Key_F5) {
        Gravar();
        return true;
    }
    // F9 has two meanings, by focus: within the lines grid it calculates the current cell, and in
    // the code box it opens the lookup.
    if (k->key() == Qt::Key_F9 && RGrid->isAncestorOf(w)) {
        teclaF9();
        return true;
    }
    if (k->key() == Qt::Key_F9 && (w == TxtCli)) {
        // With lines present the key is swallowed without opening the lookup, since the party must
        // not change.
        if (m_linhas.isEmpty())
            procuraTerceiro();
        return true;
    }
    // While the receipt has lines its third party's code cannot be typed over.
    if (w == TxtCli && !m_linhas.isEmpty() && !k->text().isEmpty() && k->text().at(0).isPrint())
        return true;
    // Enter moves to the next control, like Tab. The exceptions need the key themselves: the name
    // box to search, the grids for their own handling, and the remarks for a new line.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !CmbNome->isAncestorOf(w) && w != CmbNome
        && !RGrid->isAncestorOf(w) && !FGrid->isAncestorOf(w) && w != TxtObs) {
        focusNextChild();
        return true;
    }
    return QMainWindow::eventFilter(objecto, evento);
}

void FrmRecibos::closeEvent(QCloseEvent* e)
{
    // Qt can deliver more than one close event to a window; the flag makes sure that the opening
    // window is told only once.
    if (!m_fechado) {
        m_fechado = true;
        JanelasLiquidacao::fechada(m_origem.data());
        setWindowTitle(QString());
    }
    e->accept();
}
