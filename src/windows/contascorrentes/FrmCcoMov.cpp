/*
 * Shows the current account movements of one party type between two dates in a grid, and opens,
 * deletes, prints and groups them. Each filter change runs Busca, which builds a new query model,
 * hands it to the grid and puts the grouping back. New and existing movements are edited in a
 * single frmCcoMov2 window, created on demand; this window is disabled while that one exists and
 * enabled again when it is destroyed. Dragging a column header onto the area above the grid groups
 * by that column.
 */
#include "windows/contascorrentes/FrmCcoMov.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ConsultaGrelha.h"
#include "data/terceiros/TiposTerceiro.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/TeclaDecimal.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/Controlos.h"
#include "windows/contascorrentes/FrmCcoMov2.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using Barras::px;
using namespace ContasCorrentes;

const QString kTextoAgrupar = QStringLiteral("Arraste uma coluna para aqui para agrupar");

// The entries are matched to the query's columns by position, in Busca, so their order must follow
// the query. Each initial width in kLargurasMov belongs to the column at the same index.
QList<Grelhas::Coluna> colunasMovimentos()
{
    using Grelhas::TipoColuna;
    const auto col = [](const char* nome, const QString& legenda, TipoColuna tipo = TipoColuna::Texto,
                        const QString& formato = {}) {
        Grelhas::Coluna c;
        c.nome = QLatin1String(nome);
        c.legenda = legenda;
        c.tipo = tipo;
        c.formato = formato;
        return c;
    };
    return {col("MV_DATA", QStringLiteral("Data"), TipoColuna::Data),
            col("DESCR_ABRV", QStringLiteral("Doc")),
            col("MV_DO", QString::fromUtf8("Número")),
            col("MV_DI", QString::fromUtf8("Nº Interno")),
            col("MV_COD", QString::fromUtf8("Cód.Terceiro"), TipoColuna::Numero, QStringLiteral("0")),
            col("NOMETER", QStringLiteral("Nome terceiro")),
            col("DOCPAGO", QStringLiteral("Doc.Pago")),
            col("VALDEB", QString::fromUtf8("Débito"), TipoColuna::Numero, QStringLiteral("#,##0.00")),
            col("VALCRE", QString::fromUtf8("Crédito"), TipoColuna::Numero, QStringLiteral("#,##0.00")),
            col("MV_DTV", QStringLiteral("Vencimento"), TipoColuna::Data),
            col("MV_NR", QStringLiteral("MV_NR"))};
}

// The initial widths of the columns, in twips.
constexpr int kLargurasMov[] = {930, 495, 1065, 960, 990, 2010, 1365, 1140, 1140, 915, 1545};

} // namespace

// Builds the controls and connections, fits the size to the main window when there is a parent,
// and leaves the first search to carrega, which needs all the controls to exist.
FrmCcoMov::FrmCcoMov(QSqlDatabase db, QWidget* pai)
    : QWidget(pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmCcoMov"));
    setWindowTitle(QStringLiteral("Contas correntes"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    Abar = new QToolBar(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* aNovo = Abar->addAction(QStringLiteral("Novo"));
    aNovo->setObjectName(QStringLiteral("Novo"));
    aNovo->setToolTip(QStringLiteral("Insere novo registo"));
    QAction* aAbrir = Abar->addAction(QStringLiteral("Abrir"));
    aAbrir->setObjectName(QStringLiteral("Abrir"));
    QAction* aEliminar = Abar->addAction(QStringLiteral("Eliminar"));
    aEliminar->setObjectName(QStringLiteral("Eliminar"));
    aEliminar->setToolTip(QStringLiteral("Eliminar registo"));
    QAction* aPrint = Abar->addAction(QStringLiteral("Imprimir"));
    aPrint->setObjectName(QStringLiteral("Print"));
    connect(aNovo, &QAction::triggered, this, [this] { Novo(); });
    connect(aAbrir, &QAction::triggered, this, [this] { Abrir(); });
    connect(aEliminar, &QAction::triggered, this, [this] { Eliminar(); });
    connect(aPrint, &QAction::triggered, this, [this] { Imprime(); });
    raiz->addWidget(Abar);

    auto* filtros = new QGridLayout;
    filtros->setContentsMargins(8, 4, 8, 4);
    CmbTip2 = Controlos::lista(QStringLiteral("CmbTip2"), this, 20);
    // The hidden combo runs parallel to CmbTip2: the visible one shows the names of the party
    // types, this one holds their abbreviations at the same index, and the query uses the
    // abbreviation.
    cmbTip = Controlos::lista(QStringLiteral("cmbTip"), this, 4);
    cmbTip->hide();
    for (int i = 0; i < 2; ++i) {
        TxtData[std::size_t(i)] = new QDateEdit(this);
        TxtData[std::size_t(i)]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[std::size_t(i)]->setCalendarPopup(true);
        TxtData[std::size_t(i)]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    TxtDeb = Controlos::caixaNumero(QStringLiteral("TxtDeb"), this, px(1200));
    TxtCre = Controlos::caixaNumero(QStringLiteral("TxtCre"), this, px(1200));
    Teclas::virgulaDecimal(TxtDeb);
    Teclas::virgulaDecimal(TxtCre);
    Controlos::fazCaixaDinheiro(TxtDeb);
    Controlos::fazCaixaDinheiro(TxtCre);
    filtros->addWidget(Controlos::rotulo(QString::fromUtf8("Diário:"), this), 0, 0);
    filtros->addWidget(CmbTip2, 0, 1);
    filtros->addWidget(Controlos::rotulo(QStringLiteral("Da data:"), this), 0, 2);
    filtros->addWidget(TxtData[0], 0, 3);
    filtros->addWidget(Controlos::rotulo(QString::fromUtf8("À data:"), this), 0, 4);
    filtros->addWidget(TxtData[1], 0, 5);
    filtros->addWidget(Controlos::rotulo(QString::fromUtf8("Débito:"), this), 0, 6);
    filtros->addWidget(TxtDeb, 0, 7);
    filtros->addWidget(Controlos::rotulo(QString::fromUtf8("Crédito:"), this), 0, 8);
    filtros->addWidget(TxtCre, 0, 9);
    filtros->setColumnStretch(10, 1);
    raiz->addLayout(filtros);

    areaAgrupar = new QLabel(kTextoAgrupar, this);
    areaAgrupar->setObjectName(QStringLiteral("areaAgrupar"));
    areaAgrupar->setFrameShape(QFrame::StyledPanel);
    areaAgrupar->setMinimumHeight(24);
    areaAgrupar->setContentsMargins(6, 2, 6, 2);
    areaAgrupar->setToolTip(QStringLiteral("Clique para desagrupar"));
    areaAgrupar->installEventFilter(this);
    raiz->addWidget(areaAgrupar);

    TDBGrid1 = new Grelhas::Grelha(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    raiz->addWidget(TDBGrid1, 1);
    // Mouse events of a header go to its viewport, not to the header itself, so the filter has to
    // be installed there for dragging to be seen.
    TDBGrid1->tabela()->horizontalHeader()->viewport()->installEventFilter(this);
    connect(TDBGrid1, &Grelhas::Grelha::linhaActivada, this, [this](int) { Abrir(); });
    connect(TDBGrid1, &Grelhas::Grelha::falhou, this, [](const QString& erro) { Prompt::erro(erro); });

    connect(CmbTip2, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The hidden combo must move first, because Busca reads the type from it; in the other
        // order the search would run with the previous type.
        cmbTip->setCurrentIndex(i);
        Busca();
    });
    for (QDateEdit* d : TxtData)
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // While the program-wide loading flag is up, date changes made by code don't start a
            // search; carrega relies on this.
            if (!ModMain::ctx().bCarregando)
                Busca();
        });

    resize(px(12000), px(7000));
    if (pai)
        ajustaAPrincipal(pai->window());
    carrega();
}

// Sizes the window a margin smaller than the main one, but never below 600 by 400: a main window
// 500 wide still gives 600.
void FrmCcoMov::ajustaAPrincipal(const QWidget* principal)
{
    if (principal)
        resize(std::max(600, principal->width() - px(500)), std::max(400, principal->height() - px(2500)));
}

FrmCcoMov::~FrmCcoMov()
{
    // Deleting the entry window in the destructor's body means its destroyed signal, which calls
    // setEnabled here, arrives while this object is still whole.
    if (m_entrada)
        delete m_entrada.data();
}

void FrmCcoMov::closeEvent(QCloseEvent* e)
{
    // A visible entry window is asked to close first. If it refuses, this window stays open too,
    // so the movement being edited isn't lost.
    if (m_entrada && m_entrada->isVisible() && !m_entrada->close()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// Fills the filters and runs a single search at the end. With no party types nothing is searched
// and m_modelo stays null, a case the other methods test for.
void FrmCcoMov::carrega()
{
    if (const auto tipos = tiposContaCorrente(m_db))
        m_tipos = *tipos;
    {
        ModMain::Contexto& c = ModMain::ctx();
        // The previous state of the flag is restored afterwards, not simply set to false, so a
        // loading already under way elsewhere isn't ended here.
        const bool antes = c.bCarregando;
        c.bCarregando = true;
        const QDate hoje = c.dDataTrabalho.isValid() ? c.dDataTrabalho : QDate::currentDate();
        TxtData[1]->setDate(hoje);
        // The default period runs from the first of the month to the working date: a working date
        // of 17 March gives 1 March to 17 March.
        TxtData[0]->setDate(QDate(hoje.year(), hoje.month(), 1));
        c.bCarregando = antes;
    }
    // Blocked until the method ends. Otherwise clearing the combo and adding its first item would
    // each start a search, with the hidden combo not yet in step.
    const QSignalBlocker b(CmbTip2);
    CmbTip2->clear();
    cmbTip->clear();
    if (const auto tipos = TiposTerceiro::lista(m_db)) {
        for (const TiposTerceiro::Linha& l : *tipos) {
            CmbTip2->addItem(l.nome);
            cmbTip->addItem(l.abrv);
        }
    }
    if (CmbTip2->count() > 0) {
        CmbTip2->setCurrentIndex(0);
        // The blocked signal would have moved this combo, so it is set by hand.
        cmbTip->setCurrentIndex(0);
        Busca();
    }
}

frmCcoMov2* FrmCcoMov::entrada() const
{
    return m_entrada.data();
}

QString FrmCcoMov::tipoActual() const
{
    return cmbTip->currentText();
}

// Runs the query for the type and dates shown, with a new model each time. Anything tied to the
// old model (hidden key, widths, grouping) has to be applied again below.
void FrmCcoMov::Busca()
{
    const Consulta c = consultaMovimentos(Dialecto::tipoDe(m_db), tipoActual(), TxtData[0]->date(), TxtData[1]->date());
    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, c.sql, c.valores);
    // The key column identifies a row for Abrir and Eliminar; the tie-break orders movements of
    // the same date by document and number, so their order is stable.
    fonte->defineChave(kMovChave);
    fonte->defineDesempate(kMovData, {kMovDoc, kMovNumero});
    auto modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    const QList<Grelhas::Coluna> colunas = colunasMovimentos();
    // Both bounds are tested, so a query with fewer columns than the list doesn't go out of range.
    for (int i = 0; i < colunas.size() && i < modelo->columnCount(); ++i)
        modelo->defineColuna(i, colunas.at(i));
    const Grelhas::Filtros filtrosAntes = m_modelo ? TDBGrid1->filtros() : Grelhas::Filtros{};
    modelo->recarrega();
    // The grid gets the new model before m_modelo is replaced, because the assignment destroys the
    // old model and the grid must not still be showing it.
    TDBGrid1->defineModelo(modelo.get());
    m_modelo = std::move(modelo);
    TDBGrid1->ocultaColuna(kMovChave);
    // Sets the widths of the columns before the hidden key. kMovChave must not exceed the number
    // of entries in kLargurasMov.
    for (int i = 0; i < kMovChave; ++i)
        TDBGrid1->tabela()->setColumnWidth(i, px(kLargurasMov[i]));
    // The colouring of the earlier grouping belongs to the model just destroyed, so the grouping
    // is set up again on the new one.
    if (m_agrupada >= 0)
        agrupaPor(m_agrupada);
    Q_UNUSED(filtrosAntes);
}

// Returns the one entry window, creating it if there is none. The type lists are handed over at
// each opening, also when the window is reused.
frmCcoMov2* FrmCcoMov::abreEntrada()
{
    if (!m_entrada) {
        m_entrada = new frmCcoMov2(m_db, this, window());
        // This is what ends the disabled state set by Novo and Abrir, however the entry window
        // comes to be destroyed.
        connect(m_entrada, &QObject::destroyed, this, [this] { setEnabled(true); });
    }
    m_entrada->preparaListas(m_tipos);
    return m_entrada;
}

void FrmCcoMov::Novo()
{
    frmCcoMov2* e = abreEntrada();
    // A new movement takes the working date, or today when no valid working date is set.
    e->novo(ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate());
    setEnabled(false);
    e->show();
    e->raise();
    e->activateWindow();
}

void FrmCcoMov::Abrir()
{
    const int linha = TDBGrid1->linhaActual();
    // With no current row or no model the key is a null value; it is still passed on, and a
    // failure reported for it is shown like any other.
    const QVariant chave = (m_modelo && linha >= 0) ? m_modelo->valor(linha, kMovChave) : QVariant();
    const AberturaMovimento a = abreMovimento(m_db, chave);
    if (!a) {
        Prompt::mostraFalha(a);
        return;
    }
    // The entry window is prepared only after the movement was read, so a failed read leaves this
    // window enabled.
    frmCcoMov2* e = abreEntrada();
    e->abre(a.movimento);
    setEnabled(false);
    e->show();
    e->raise();
    e->activateWindow();
}

void FrmCcoMov::Eliminar()
{
    const int linha = TDBGrid1->linhaActual();
    const QVariant chave = (m_modelo && linha >= 0) ? m_modelo->valor(linha, kMovChave) : QVariant();
    // The service asks for confirmation through this callback, so the question is worded there and
    // shown here. Any answer other than Sim counts as a refusal.
    const EliminacaoMovimento r = eliminaMovimento(m_db, chave, ModMain::ctx().iCodUtil, [](const Prompt::Mensagem& m) {
        return Prompt::mensagem(m) == Prompt::Sim;
    });
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    if (m_modelo)
        m_modelo->recarrega();
}

void FrmCcoMov::Imprime()
{
    if (!m_modelo)
        return;
    // The title uses the visible name of the type, not the abbreviation the query works with.
    Janelas::imprimeGrelha(this, TDBGrid1, QStringLiteral("Movimentos cco de ") + CmbTip2->currentText(),
                           preparaImpressora);
}

// Grouping: the rows ordered by the column, each group's rows shaded alike and the next
// group's apart.
void FrmCcoMov::agrupaPor(int coluna)
{
    // Remembered even when there is no model yet, so the next Busca applies it.
    m_agrupada = coluna;
    // A negative column removes the grouping and its sort order. A missing model only clears the
    // colours.
    if (coluna < 0 || !m_modelo) {
        TDBGrid1->defineCoresLinha({});
        if (coluna < 0)
            TDBGrid1->ordena(-1);
        mostraAgrupamento();
        return;
    }
    // Sorting must come first: groups are found by comparing neighbouring rows, so equal values
    // have to be adjacent.
    TDBGrid1->ordena(coluna);
    // A guarded pointer, because the colouring function can outlive the model when Busca replaces
    // it; it then returns default colours.
    const QPointer<Grelhas::ModeloConsulta> modelo = m_modelo.get();
    // Each row's group number in the grid's order, counted once and kept until the rows the
    // grid shows change (a filter, a sort, more rows read): painting a row costs no rescan.
    auto grupos = std::make_shared<std::vector<int>>();
    // The connections of the previous grouping are dropped, so they don't pile up and keep its
    // list of group numbers alive.
    for (const QMetaObject::Connection& l : m_ligacoesGrupos)
        disconnect(l);
    m_ligacoesGrupos.clear();
    if (QAbstractItemModel* vista = TDBGrid1->tabela()->model()) {
        const auto esquece = [grupos] { grupos->clear(); };
        m_ligacoesGrupos << connect(vista, &QAbstractItemModel::modelReset, this, esquece)
                         << connect(vista, &QAbstractItemModel::layoutChanged, this, esquece)
                         << connect(vista, &QAbstractItemModel::rowsInserted, this, esquece)
                         << connect(vista, &QAbstractItemModel::rowsRemoved, this, esquece);
    }
    // The function receives a model row and converts it to its position in the view, since groups
    // follow the order shown. Rows the view doesn't contain get default colours.
    TDBGrid1->defineCoresLinha([this, modelo, coluna, grupos](int linha) {
        Grelhas::CoresLinha c;
        if (!modelo || linha < 0 || linha >= modelo->rowCount())
            return c;
        const int vista = TDBGrid1->linhaVista(linha);
        if (vista < 0)
            return c;
        // Extends the numbering only as far as the row asked for, starting where it last stopped.
        // Values A, A, B, B, C get groups 0, 0, 1, 1, 2, so the two B rows are shaded and the
        // others keep the default. Asking for row 4 when rows 0 and 1 are known computes rows 2 to
        // 4.
        for (int v = int(grupos->size()); v <= vista; ++v) {
            const QVariant valor = modelo->valor(TDBGrid1->linhaModelo(v), coluna);
            const bool novo = v > 0 && valor != modelo->valor(TDBGrid1->linhaModelo(v - 1), coluna);
            grupos->push_back(v == 0 ? 0 : grupos->back() + (novo ? 1 : 0));
        }
        if ((*grupos)[size_t(vista)] % 2 == 1)
            c.fundo = QColor(182, 208, 248);
        return c;
    });
    // Asks for a repaint, so that rows already on screen take the new colours.
    TDBGrid1->tabela()->viewport()->update();
    mostraAgrupamento();
}

void FrmCcoMov::mostraAgrupamento()
{
    // The column index is checked against the current model before its caption is read.
    if (m_agrupada >= 0 && m_modelo && m_agrupada < m_modelo->columnCount())
        areaAgrupar->setText(QStringLiteral("Agrupado por: ") + m_modelo->coluna(m_agrupada).legenda);
    else
        areaAgrupar->setText(kTextoAgrupar);
}

// Implements the drag by hand: a press on the header records the column, and a release over the
// grouping area groups by it. A double click on the area removes the grouping.
bool FrmCcoMov::eventFilter(QObject* o, QEvent* e)
{
    // Being static, the value is shared by all windows of this class; it is -1 when no header
    // section is pressed.
    static int seccaoPremida = -1;
    // areaAgrupar gets this filter before the grid is created, so the grid may still be missing
    // here.
    QHeaderView* cabecalho = TDBGrid1 ? TDBGrid1->tabela()->horizontalHeader() : nullptr;
    if (cabecalho && o == cabecalho->viewport()) {
        if (e->type() == QEvent::MouseButtonPress)
            seccaoPremida = cabecalho->logicalIndexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        else if (e->type() == QEvent::MouseButtonRelease && seccaoPremida >= 0) {
            // Qt keeps sending the mouse to the widget where the button went down, so the release
            // reaches the header even over the grouping area. Its position is therefore compared
            // in global coordinates.
            const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            const int s = seccaoPremida;
            // Reset at every release, so a drag that ends elsewhere is forgotten and the event
            // goes on to the header as usual.
            seccaoPremida = -1;
            if (areaAgrupar->rect().contains(areaAgrupar->mapFromGlobal(global))) {
                agrupaPor(s);
                return true;
            }
        }
    } else if (o == areaAgrupar && e->type() == QEvent::MouseButtonDblClick) {
        agrupaPor(-1);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void FrmCcoMov::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The background is applied again after each resize, once the base class has handled the
    // event.
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
