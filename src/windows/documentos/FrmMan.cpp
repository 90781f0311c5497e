/*
 * Runs the register window for stored documents: a tab picks a family of document types, the combo
 * one type of it, and the situation and date filters narrow the rows shown in the grid. Control
 * flows from Form_Load or a tab change to CarregaDocs, which refills the types, and on to Carrega,
 * which builds the statement and swaps the grid's model. Tools act on the current row and go to
 * the editor that suits the tab; changing a document's situation reloads the list. m_aCarregar
 * keeps change handlers quiet while the window sets its own controls, and m_iCodEmpresa remembers
 * which company the rows belong to.
 */
#include "windows/documentos/FrmMan.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ConsultaGrelha.h"
#include "data/Dialecto.h"
#include "data/ModBD.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/regras/DocumentoMostrado.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/Registo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/dialogos/FrmPerCampos.h"
#include "windows/documentos/FrmIntegrar.h"
#include "windows/documentos/FrmStkMov.h"
#include "windows/Moldura.h"
#include "windows/recibos/FrmManContab.h"
#include "windows/recibos/FrmRecibos.h"
#include "windows/recibos/JanelasLiquidacao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using ColunasLista::Lista;
using Manutencao::Situacao;

const QString FrmMan::kJanelaEmissao = QStringLiteral("frmEmiteDocs");
const QString FrmMan::kJanelaProcura = QStringLiteral("FrmUtilProcura");

namespace {

using Barras::px;

// The bar finds bands by these names, so constroiBarra, actualizaFerramentas and the grid's
// context menu must use the same ones.
const QString kBandaCom = QStringLiteral("Com");
const QString kBandaMenuRegisto = QStringLiteral("Menu");
const QString kBandaSituacao = QStringLiteral("Situacao");

// While the window fills its own controls, their change handlers do nothing.
class CargaEmCurso {
public:
    // A count, not a flag: a guard opened inside another takes it 0, 1, 2, 1, 0, and the handlers
    // stay quiet until the outer one ends.
    explicit CargaEmCurso(int& n)
        : m_n(n)
    {
        ++m_n;
    }
    ~CargaEmCurso() { --m_n; }
    // A copy would decrement twice for one increment and leave the count negative, which the
    // handlers would read as still loading.
    CargaEmCurso(const CargaEmCurso&) = delete;
    CargaEmCurso& operator=(const CargaEmCurso&) = delete;

private:
    int& m_n;
};

// Keys are compared as trimmed text, so a number 12 and the text "12 " match whatever type the
// database returned. A null key matches nothing, not even another null.
bool mesmaChave(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && !b.isNull() && a.toString().trimmed() == b.toString().trimmed();
}

} // namespace

FrmMan::FrmMan(Janelas::Principal* principal, QWidget* pai)
    : QMainWindow(pai)
    , m_principal(principal)
{
    // The controls and their connections must exist before Form_Load, which sets values on them
    // and runs the first query.
    constroi();
    // The size and maximised state the register had when it last closed.
    Moldura::acompanha(this, QStringLiteral("FrmMan"), true);
    Form_Load();
}

// Defaulted here, where the grid model's type is complete, as the owning pointer needs in order to
// delete it.
FrmMan::~FrmMan() = default;

void FrmMan::constroi()
{
    setObjectName(QStringLiteral("FrmMan"));
    setWindowTitle(QStringLiteral("Manutenção"));

    auto* centro = new QWidget(this);
    setCentralWidget(centro);

    TabStrip1 = new QTabBar(centro);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(true);
    // The position of a tab is its meaning: aba() returns the index plus one and editorDaAba picks
    // the editor from that, so the captions must keep their order.
    for (const QString& l : Manutencao::legendasAbas())
        TabStrip1->addTab(l);

    auto* filtros = new QWidget(centro);
    filtros->setObjectName(QStringLiteral("Frame1"));
    // Positions and widths are given in twips and pass through px(); the height of 22 is already
    // in pixels.
    auto rotulo = [filtros](const QString& texto, int x, int y, int l) {
        auto* r = new QLabel(texto, filtros);
        r->setGeometry(px(x), px(y), px(l), 22);
        return r;
    };
    rotulo(QStringLiteral("Documento"), 120, 120, 1120);
    CmbDoc = new QComboBox(filtros);
    CmbDoc->setObjectName(QStringLiteral("CmbDoc"));
    CmbDoc->setGeometry(px(1260), px(90), px(4100), 24);
    rotulo(QStringLiteral("Situação:"), 5520, 120, 900);
    cmbSitua = new QComboBox(filtros);
    cmbSitua->setObjectName(QStringLiteral("cmbSitua"));
    cmbSitua->setGeometry(px(6420), px(90), px(2300), 24);
    // Carrega casts the index chosen here straight to Situacao, so these texts must stand in the
    // order of that enum's values.
    cmbSitua->addItems(Manutencao::textosSituacao());
    rotulo(QStringLiteral("Da data:"), 120, 600, 1120);
    TxtData0 = new QDateEdit(filtros);
    TxtData0->setObjectName(QStringLiteral("TxtData0"));
    TxtData0->setCalendarPopup(true);
    TxtData0->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    TxtData0->setGeometry(px(1260), px(570), px(1700), 24);
    rotulo(QStringLiteral("À data:"), 3120, 600, 800);
    TxtData1 = new QDateEdit(filtros);
    TxtData1->setObjectName(QStringLiteral("TxtData1"));
    TxtData1->setCalendarPopup(true);
    TxtData1->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    TxtData1->setGeometry(px(3920), px(570), px(1700), 24);
    CKVal = new QCheckBox(QStringLiteral("Ordenação numérica"), filtros);
    CKVal->setObjectName(QStringLiteral("CKVal"));
    CKVal->setGeometry(px(6420), px(570), px(2500), 24);
    filtros->setMinimumHeight(px(1000));

    Grid = new Grelhas::Grelha(centro);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tools work on one current row, so a click takes the whole row and no more than one.
    Grid->tabela()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->tabela()->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->tabela()->setAlternatingRowColors(true);
    Grid->tabela()->verticalHeader()->hide();
    Grid->tabela()->horizontalHeader()->setSectionsMovable(false);
    // The stored widths hold as they are, the narrow warehouse columns too.
    Grid->tabela()->horizontalHeader()->setMinimumSectionSize(px(120));
    // Without this policy the table does not emit customContextMenuRequested, and the record menu
    // connected below would not appear.
    Grid->tabela()->setContextMenuPolicy(Qt::CustomContextMenu);

    txtDriver = new QLineEdit(QStringLiteral("Rpx"), centro);
    txtDriver->setObjectName(QStringLiteral("txtDriver"));
    txtDriver->hide();

    auto* layout = new QVBoxLayout(centro);
    layout->setContentsMargins(px(120), px(60), px(120), px(120));
    layout->setSpacing(0);
    layout->addWidget(TabStrip1);
    layout->addWidget(filtros);
    layout->addWidget(Grid, 1);

    constroiBarra();

    // A new tab changes the set of types, so the combo is refilled first; CarregaDocs then reloads
    // the list itself.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] {
        if (!m_aCarregar)
            CarregaDocs();
    });
    // Shared by the type, the situation and both dates: a change in one of them runs the whole
    // query again. CKVal is left out because Carrega does not read it; its value goes to printing.
    const auto recarrega = [this] {
        if (!m_aCarregar)
            Carrega();
    };
    connect(CmbDoc, &QComboBox::currentIndexChanged, this, recarrega);
    connect(cmbSitua, &QComboBox::currentIndexChanged, this, recarrega);
    connect(TxtData0, &QDateEdit::dateChanged, this, recarrega);
    connect(TxtData1, &QDateEdit::dateChanged, this, recarrega);
    connect(Grid, &Grelhas::Grelha::linhaActivada, this, [this] { AbreDocumento(3); });
    connect(Grid, &Grelhas::Grelha::linhaMudou, this, [this] { actualizaFerramentas(); });
    // For a scroll area the position arrives in viewport coordinates, so it is the viewport, not
    // the table, that maps it to the screen; otherwise the headers would shift the menu.
    connect(Grid->tabela(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* m = Abar->menu(kBandaMenuRegisto))
            m->popup(Grid->tabela()->viewport()->mapToGlobal(pos));
    });
    // Carrega also resizes sections when it applies the stored widths; the guard keeps those from
    // being written back as if the user had dragged them.
    connect(Grid->tabela()->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_aCarregar)
            larguraMudou();
    });
}

void FrmMan::constroiBarra()
{
    using namespace Barras;
    auto ferramenta = [](int id, const char* nome, const QString& legenda = {}, const QString& dica = {}) {
        Ferramenta f;
        f.id = id;
        f.nome = QString::fromLatin1(nome);
        // A tool with no caption of its own shows its name, so "Novo" needs one text while "Print"
        // is given "Imprimir".
        f.legenda = legenda.isEmpty() ? f.nome : legenda;
        f.dica = dica;
        return f;
    };
    Ferramenta separador;
    separador.separador = true;

    Banda com;
    com.nome = kBandaCom;
    com.tipo = TipoBanda::Ferramentas;
    com.legenda = kBandaCom;
    com.ferramentas << ferramenta(IdNovo, "Novo", {}, QStringLiteral("Insere novo registo"))
                    << ferramenta(IdAbrir, "Abrir")
                    << ferramenta(IdEliminar, "Eliminar", {}, QStringLiteral("Eliminar registo")) << separador
                    << ferramenta(IdPrint, "Print", QStringLiteral("Imprimir"))
                    << ferramenta(IdProcura, "Procura", QStringLiteral("Procura avançada"),
                                  QStringLiteral("Procura avançada"));
    Banda menu;
    menu.nome = kBandaMenuRegisto;
    menu.tipo = TipoBanda::PopUp;
    // This entry has no action of its own: it opens the band named in "abre", whose three tools
    // carry the ids that marcaSituacao answers to.
    Ferramenta marcar = ferramenta(0, "Marcar", QStringLiteral("Marca como"));
    marcar.abre = kBandaSituacao;
    menu.ferramentas << marcar << separador << ferramenta(IdPersonalizar, "Personalizar");
    Banda situacao;
    situacao.nome = kBandaSituacao;
    situacao.tipo = TipoBanda::PopUp;
    situacao.ferramentas << ferramenta(IdNormal, "Normal") << ferramenta(IdEliminado, "Eliminado")
                         << ferramenta(IdFechado, "Fechado");
    Disposicao d;
    d.bandas << com << menu << situacao;

    Abar = new Barra(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->defineDisposicao(d);
    connect(Abar, &Barra::ferramentaClicada, this, [this](int id, const QString&) {
        switch (id) {
        case IdNovo: Novo(); break;
        case IdAbrir: Abrir(); break;
        case IdEliminar: Eliminar(); break;
        case IdPrint: imprime(); break;
        case IdProcura: procura(); break;
        case IdPersonalizar: Personalizar(); break;
        // The argument is the position in the caption list inside marcaSituacao: 0 Normal, 1
        // Eliminado, 2 Fechado. The two must change together.
        case IdNormal: marcaSituacao(0); break;
        case IdEliminado: marcaSituacao(1); break;
        case IdFechado: marcaSituacao(2); break;
        default: break;
        }
    });
}

void FrmMan::Form_Load()
{
    {
        // Each date set below would otherwise run Carrega before the types are known; the guard
        // ends before the single CarregaDocs call.
        const CargaEmCurso g(m_aCarregar);
        resize(px(11300), px(8000));
        const ModMain::Contexto& c = ModMain::ctx();
        // The range ends on the working date, or on today when no valid working date is set.
        const QDate ate = c.dDataTrabalho.isValid() ? c.dDataTrabalho : QDate::currentDate();
        const int dias = Manutencao::diasDiferenca(
            Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("DiasDif")));
        TxtData1->setDate(ate);
        // What is remembered is the length of the range, not its dates: closed with 30 days
        // between them, the window reopens starting 30 days before the current working date.
        TxtData0->setDate(ate.addDays(-dias));
        // A missing or non-numeric value converts to 0 and leaves the box clear; closeEvent writes
        // 1 or 0.
        CKVal->setChecked(Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("OrdemNumerica"))
                              .value_or(QString())
                              .trimmed()
                              .toInt()
                          != 0);
        // The names shown for the user column; without them the column shows blanks.
        if (const ResultadoDe<QHash<int, QString>> nomes = Manutencao::nomesUtilizadores(ModBD::bdPrincipal()))
            m_utilizadores = *nomes;
        m_campoOrdem.clear();
        cmbSitua->setCurrentIndex(0);
        TabStrip1->setCurrentIndex(0);
    }
    CarregaDocs();
}

// Tabs count from 1 here and from 0 in the tab bar; with no current tab the result is 0.
int FrmMan::aba() const
{
    return TabStrip1->currentIndex() + 1;
}

// Gives the type's code stored as item data by CarregaDocs, or nothing when the combo is empty, so
// that callers cannot mistake an absent type for code 0.
std::optional<int> FrmMan::tipoSeleccionado() const
{
    if (CmbDoc->currentIndex() < 0)
        return std::nullopt;
    return CmbDoc->currentData().toInt();
}

QVariant FrmMan::chaveSeleccionada() const
{
    // The range check covers a window with no model yet and a current row that the model no longer
    // has.
    const int linha = Grid->linhaActual();
    if (!m_modelo || linha < 0 || linha >= m_modelo->rowCount())
        return {};
    // Column 0 is the document's key, hidden in the grid but kept in the model for this.
    QVariant v = m_modelo->valor(linha, 0);
    if (v.isNull())
        return {};
    // Text keys are trimmed, and a blank one counts as no selection; other types are returned as
    // they are, so a numeric key stays numeric when it is passed on.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    return v;
}

QString FrmMan::numeroSeleccionado() const
{
    const int linha = Grid->linhaActual();
    if (!m_modelo || linha < 0 || linha >= m_modelo->rowCount())
        return {};
    // The column of the number depends on the fields listed, so Carrega records it with each new
    // model.
    return m_modelo->valor(linha, m_colunaNumero).toString().trimmed();
}

void FrmMan::recarregaEmpresa()
{
    {
        // Nothing of the company listed before stays: its rows, its order and its editors'
        // register (an editor still open keeps its own document and company).
        const CargaEmCurso g(m_aCarregar);
        // The grid lets go of the model before the model is destroyed; the other way round it
        // would hold a dangling pointer.
        Grid->defineModelo(nullptr);
        m_modelo.reset();
        m_campoOrdem.clear();
        CmbDoc->clear();
        m_iCodEmpresa.reset();
    }
    if (!ModBD::empresaAberta()) {
        actualizaFerramentas();
        return;
    }
    // If the names cannot be read, the map read earlier stays in use.
    if (const ResultadoDe<QHash<int, QString>> nomes = Manutencao::nomesUtilizadores(ModBD::bdPrincipal()))
        m_utilizadores = *nomes;
    CarregaDocs();
}

void FrmMan::CarregaDocs()
{
    {
        // Clearing and refilling the combo changes its index several times; the guard turns that
        // into the one Carrega at the end.
        const CargaEmCurso g(m_aCarregar);
        CmbDoc->clear();
        m_iCodEmpresa = ModBD::codigoEmpresaAberta();
        // With no company open, an empty list stands for success, so no failure is shown.
        const ResultadoDe<QList<Manutencao::TipoDocumento>> tipos =
            ModBD::empresaAberta() ? Manutencao::tiposDaAba(ModBD::bdEmpresa(), aba(), ModMain::ctx().iCodUtil)
                                   : ResultadoDe<QList<Manutencao::TipoDocumento>>(QList<Manutencao::TipoDocumento>());
        if (tipos)
            for (const Manutencao::TipoDocumento& t : *tipos)
                CmbDoc->addItem(t.texto, t.codigo);
        else
            Prompt::mostraFalha(tipos);
        if (CmbDoc->count() > 0)
            CmbDoc->setCurrentIndex(0);
        // A company without a settlement type (a new one) is told where to add one.
        const bool semLiquidacao =
            tipos && CmbDoc->count() == 0 && Manutencao::editorDaAba(aba()) == Manutencao::Editor::Contabilisticos;
        CmbDoc->setPlaceholderText(semLiquidacao ? JanelasLiquidacao::kTextoAcrescenteTipoLiquidacao : QString());
        CmbDoc->setToolTip(semLiquidacao ? JanelasLiquidacao::kTextoSemTipoLiquidacao : QString());
    }
    actualizaFerramentas();
    Carrega();
}

// Rebuilds the list from the filters and the user's field choice, then restores the order, the
// widths and the current row. The new model is prepared apart and put in the grid near the end, so
// when the columns are refused the rows already shown remain.
void FrmMan::Carrega()
{
    if (!ModBD::empresaAberta())
        return;
    QSqlDatabase db = ModBD::bdEmpresa();
    const ColunasLista::Textos textos = ColunasLista::leOuPadrao(Lista::Docs);
    const std::optional<int> tipo = tipoSeleccionado();
    if (!tipo)
        return;

    const ResultadoDe<QList<ColunasLista::CampoCatalogo>> catalogo =
        ColunasLista::leCatalogo(ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath), Lista::Docs);
    // An unreadable catalogue does not stop the list: the columns are then checked without one.
    const ResultadoDe<ColunasLista::ColunasValidas> colunas = ColunasLista::colunasValidas(
        db, Lista::Docs, textos,
        catalogo ? std::optional<QList<ColunasLista::CampoCatalogo>>(*catalogo) : std::nullopt);
    if (!colunas) {
        Prompt::mensagem(Manutencao::textoErroGrelha(colunas.mensagem), Prompt::Botoes::Ok, Prompt::Icone::Critico);
        return;
    }

    Manutencao::PedidoLista p;
    p.tipoDoc = tipo;
    p.de = TxtData0->date();
    p.ate = TxtData1->date();
    // A combo without a current item gives -1, which is raised to 0, the first situation.
    p.situacao = static_cast<Situacao>(std::max(0, cmbSitua->currentIndex()));
    p.codUtil = ModMain::ctx().iCodUtil;
    p.colunas = colunas->colunas;
    p.utilizadores = m_utilizadores;
    const Manutencao::Lista l = Manutencao::lista(Dialecto::tipoDe(db), p);

    // What the list showed: its row and the order the user chose.
    const QVariant chaveAntes = chaveSeleccionada();
    // The order is kept by field name because positions shift: sorted on column 3, a field becomes
    // column 2 once the user removes the one before it. This must run before m_primeiraOculta is
    // replaced below, since the test is about the old model's columns.
    if (m_modelo && m_modelo->ordem().coluna > 0 && m_modelo->ordem().coluna < m_primeiraOculta) {
        m_campoOrdem = m_modelo->coluna(m_modelo->ordem().coluna).nome;
        m_direccaoOrdem = m_modelo->ordem().direccao;
    }

    auto fonte = std::make_unique<ModBD::FonteConsulta>(db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    auto modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    // Bounded by both counts, as the model may have fewer columns than were asked for.
    for (int i = 0; i < l.colunas.size() && i < modelo->columnCount(); ++i) {
        // A column the data model does not know keeps the kind its values have.
        Grelhas::Coluna c = l.colunas.at(i);
        if (l.tiposDaFonte.contains(i))
            c.tipo = modelo->coluna(i).tipo;
        modelo->defineColuna(i, c);
    }
    // Starts at 1 because 0 is the key. When the field is no longer listed this stays -1 and the
    // statement's own order holds, but the name is kept, so the order can return with the field.
    int colunaOrdem = -1;
    for (int i = 1; i < l.primeiraOculta && !m_campoOrdem.isEmpty(); ++i)
        if (l.colunas.at(i).nome.compare(m_campoOrdem, Qt::CaseInsensitive) == 0)
            colunaOrdem = i;
    if (colunaOrdem > 0)
        modelo->defineOrdem(Grelhas::Ordem{colunaOrdem, m_direccaoOrdem});
    else
        modelo->recarrega();

    {
        const CargaEmCurso g(m_aCarregar);
        // The grid is given the new model first; the assignment on the next line destroys the old
        // one, which the grid must no longer be using by then.
        Grid->defineModelo(modelo.get());
        m_modelo = std::move(modelo);
        // The rows are of the company open now: what they open is looked for there.
        m_iCodEmpresa = ModBD::codigoEmpresaAberta();
        m_primeiraOculta = l.primeiraOculta;
        m_colunaNumero = l.colunaNumero;
        m_larguras = l.larguras;
        for (int i = 0; i < l.modos.size(); ++i)
            Grid->defineModoFiltro(i, l.modos.at(i));
        // Hidden, not dropped: chaveSeleccionada reads the key from this column.
        Grid->ocultaColuna(0);
        for (int i = l.primeiraOculta; i < l.colunas.size(); ++i)
            Grid->ocultaColuna(i);
        for (int i = 1; i < l.primeiraOculta; ++i)
            if (l.larguras.at(i) > 0)
                Grid->tabela()->setColumnWidth(i, px(l.larguras.at(i)));
        if (colunaOrdem > 0) {
            QHeaderView* h = Grid->tabela()->horizontalHeader();
            // Rows are already in this order; with signals blocked, moving the indicator does not
            // look like a new sort request.
            const QSignalBlocker b(h);
            h->setSortIndicator(colunaOrdem, m_direccaoOrdem);
        }
        // Goes back to the document that was current before the reload. If there was none, or the
        // filters now leave it out, no row matches and none is chosen here.
        for (int r = 0; r < m_modelo->rowCount(); ++r)
            if (mesmaChave(m_modelo->valor(r, 0), chaveAntes)) {
                Grid->defineLinhaActual(r);
                break;
            }
    }
    // Checked once the new model is in place, so after a failed read the grid shows that model and
    // not the previous rows.
    if (!m_modelo->erro().isEmpty())
        Prompt::mensagem(Manutencao::textoErroGrelha(m_modelo->erro()), Prompt::Botoes::Ok, Prompt::Icone::Critico);
    actualizaFerramentas();
}

void FrmMan::larguraMudou()
{
    if (!m_modelo)
        return;
    // Lists the visible columns in order, without the key: with the first hidden column at 6, five
    // widths are saved, for columns 1 to 5. They are turned back into twips because Carrega
    // applies px() to them.
    QList<int> larguras;
    for (int i = 1; i < m_primeiraOculta; ++i)
        larguras << Barras::pixeisParaTwips(Grid->larguraDada(i));
    ColunasLista::gravaLarguras(Lista::Docs, ColunasLista::textoLarguras(larguras));
}

void FrmMan::actualizaFerramentas()
{
    if (!Abar)
        return;
    // Opening, creating and cancelling need a tab with an editor and a chosen type; marking is
    // limited to the movements tabs, the same condition marcaSituacao tests.
    const bool movimentos = Manutencao::editorDaAba(aba()) == Manutencao::Editor::Movimentos;
    const bool recibos = Manutencao::editorDaAba(aba()) == Manutencao::Editor::Recibos
                      || Manutencao::editorDaAba(aba()) == Manutencao::Editor::Contabilisticos;
    const bool comTipo = CmbDoc->currentIndex() >= 0;
    // Tabs whose editors the program does not have show their lists only.
    Abar->activaFerramenta(kBandaCom, QStringLiteral("Novo"), (movimentos || recibos) && comTipo);
    Abar->activaFerramenta(kBandaCom, QStringLiteral("Abrir"), (movimentos || recibos) && comTipo);
    Abar->activaFerramenta(kBandaCom, QStringLiteral("Eliminar"), (movimentos || recibos) && comTipo);
    Abar->activaFerramenta(kBandaMenuRegisto, QStringLiteral("Marcar"), movimentos && comTipo);
    const bool emissao = m_principal && m_principal->temJanela(kJanelaEmissao);
    // Needs both the switch set by activaImpressao and a main window that offers the issuing
    // window.
    Abar->activaFerramenta(kBandaCom, QStringLiteral("Print"), m_impressao && emissao);
    Abar->activaFerramenta(kBandaCom, QStringLiteral("Procura"), m_principal && m_principal->temJanela(kJanelaProcura));
}

// ---- Opening documents ---------------------------------------------------------------------

void FrmMan::Novo()
{
    // The operation codes of AbreDocumento are 2 for a new document, 3 to open the current row and
    // 4 to cancel it.
    AbreDocumento(2);
}

void FrmMan::Abrir()
{
    AbreDocumento(3);
}

void FrmMan::Eliminar()
{
    AbreDocumento(4);
}

QWidget* FrmMan::editorAberto(const QVariant& chave) const
{
    // Compares with the document each editor holds now, not the one it was opened for. Editors
    // already destroyed are null and skipped; a null key finds none.
    for (const QPointer<FrmStkMov>& e : m_editores)
        if (e && mesmaChave(e->documento().vChave, chave))
            return e.data();
    return nullptr;
}

// Returns the window that shows the document, or nullptr when there is nothing to open, the
// request is refused, or an editor already open was asked to cancel.
QWidget* FrmMan::AbreDocumento(int operacao)
{
    const std::optional<int> tipo = tipoSeleccionado();
    if (!tipo)
        return nullptr;
    QVariant chave;
    QString numero;
    // Opening and cancelling need a row with a key; a new document goes on with key and number
    // empty, and other codes are refused.
    if (operacao == 3 || operacao == 4) {
        chave = chaveSeleccionada();
        if (chave.isNull())
            return nullptr;
        numero = numeroSeleccionado();
    } else if (operacao != 2) {
        return nullptr;
    }
    if (Manutencao::editorDaAba(aba()) == Manutencao::Editor::Recibos)
        return abreRecibo(operacao, *tipo, chave, numero);
    if (Manutencao::editorDaAba(aba()) == Manutencao::Editor::Contabilisticos)
        return abreLiquidacao(operacao, *tipo, chave, numero);
    if (Manutencao::editorDaAba(aba()) != Manutencao::Editor::Movimentos)
        return nullptr;
    ModMain::ctx().byOrigemDoc = 1;

    // A document already open in an editor is not opened in a second one: its editor comes
    // forward (and cancels it, for "Eliminar").
    m_editores.removeAll(QPointer<FrmStkMov>());
    if (operacao != 2) {
        if (auto* aberto = qobject_cast<FrmStkMov*>(editorAberto(chave))) {
            QWidget* janela = aberto;
            // Inside an MDI area the frame around the editor is what must be activated and raised;
            // elsewhere it is the editor itself.
            if (auto* s = qobject_cast<QMdiSubWindow*>(aberto->parentWidget())) {
                janela = s;
                if (s->mdiArea())
                    s->mdiArea()->setActiveSubWindow(s);
            }
            janela->raise();
            janela->activateWindow();
            if (operacao == 4) {
                aberto->Eliminar();
                return nullptr;
            }
            return aberto;
        }
    }

    FrmStkMov::Pedido p;
    p.operacao = operacao == 2   ? FrmStkMov::Pedido::Operacao::Novo
               : operacao == 3 ? FrmStkMov::Pedido::Operacao::Abrir
                               : FrmStkMov::Pedido::Operacao::Anular;
    p.iTipoDoc = *tipo;
    p.sTextoTipo = CmbDoc->currentText();
    p.vChave = chave;
    p.sNumero = numero;
    // The company the rows were read from goes with the key, since a key has meaning only within
    // its own company.
    p.iCodEmpresa = m_iCodEmpresa;
    FrmStkMov* f = FrmStkMov::abre(p, m_principal, this);
    if (f) {
        // Gives the editor its line picker; the editor is also the picker's parent, so the modal
        // dialog belongs to it.
        f->defineSeleccaoLinhas([f](const QString& tipoTer, qint32 codTer) {
            return FrmIntegrar::escolhe(ModBD::bdEmpresa(), tipoTer, codTer, f);
        });
        // Held through QPointer: the entry turns null when the editor is destroyed, and the next
        // call to AbreDocumento removes it.
        m_editores << f;
    }
    return f;
}

namespace {

// A new document, or a stored one loaded into the window (then cancelled there for a delete).
template <class Janela>
QWidget* abreNaJanela(Janela* w, int operacao, const QVariant& chave, const QString& numero)
{
    // Works for window classes that offer Novo, mostra, abreGuardado and Eliminar; QPointer also
    // requires them to be QObjects.
    if (operacao == 2) {
        w->Novo();
        w->mostra();
        return w;
    }
    w->abreGuardado(chave, numero);
    w->mostra();
    if (operacao == 4) {
        // Paints at once instead of waiting for the event loop, so the document is visible before
        // Eliminar starts.
        w->repaint();
        // Cancelling may destroy the window; the guarded pointer then yields nullptr where w would
        // dangle.
        QPointer<Janela> aberto(w);
        w->Eliminar();
        return aberto.data();
    }
    return w;
}

} // namespace

// Whether the row's key still leads to the document the row shows, in the company open now;
// the refusal is told when it does not.
bool FrmMan::chaveDaLinha(int operacao, int tipo, const QVariant& chave, const QString& numero) const
{
    // A new document has no stored row to confirm.
    if (operacao != 3 && operacao != 4)
        return true;
    const Resultado r = Regras::confirmaDocumento(ModBD::bdEmpresa(), Regras::DocumentoMostrado{chave, tipo, numero, m_iCodEmpresa});
    if (!r)
        Prompt::mostraFalha(r);
    return bool(r);
}

// A receipt opens in a receipt window of its own, new or stored; deleting cancels it there.
QWidget* FrmMan::abreRecibo(int operacao, int tipo, const QVariant& chave, const QString& numero)
{
    // Checked before the window is created, so a refusal leaves nothing behind.
    if (!chaveDaLinha(operacao, tipo, chave, numero))
        return nullptr;
    ModMain::ctx().byOrigemDoc = 1;
    auto* w = new FrmRecibos(ModBD::bdEmpresa(), Empresas::bdTesouraria(), m_principal, this);
    // The type is set first because abreNaJanela starts or loads the document straight away.
    w->defineTipoDocumento(tipo, CmbDoc->currentText());
    return abreNaJanela(w, operacao, chave, numero);
}

// A settlement document opens in a window of its own, new or stored; deleting cancels it there.
QWidget* FrmMan::abreLiquidacao(int operacao, int tipo, const QVariant& chave, const QString& numero)
{
    if (!chaveDaLinha(operacao, tipo, chave, numero))
        return nullptr;
    auto* w = new FrmManContab(ModBD::bdEmpresa(), m_principal, this);
    w->defineTipoDocumento(tipo, CmbDoc->currentText());
    return abreNaJanela(w, operacao, chave, numero);
}

// ---- Navigation panel ----------------------------------------------------------------------

void FrmMan::mostraAba(int n)
{
    if (n < 1 || n > Manutencao::kAbas)
        return;
    if (TabStrip1->currentIndex() == n - 1)
        return;
    // The tab bar's signal runs CarregaDocs, so no reload is needed here.
    TabStrip1->setCurrentIndex(n - 1);
}

// Searches the types of the current tab, so mostraAba has to come first when the type belongs to
// another. An unknown code leaves the choice as it is; a new one reloads the list through the
// combo's signal.
void FrmMan::seleccionaTipo(int codigo)
{
    const int i = CmbDoc->findData(codigo);
    if (i >= 0)
        CmbDoc->setCurrentIndex(i);
}

void FrmMan::activaImpressao(bool activa)
{
    m_impressao = activa;
    actualizaFerramentas();
}

// ---- Tools ---------------------------------------------------------------------------------

void FrmMan::imprime()
{
    const QString numero = numeroSeleccionado();
    const std::optional<int> tipo = tipoSeleccionado();
    if (!m_principal || !tipo || chaveSeleccionada().isNull())
        return;
    // Nothing happens when the window opened is not one that can issue documents, or none was
    // opened.
    if (auto* e = dynamic_cast<Janelas::EmissaoDocumentos*>(m_principal->abreJanela(kJanelaEmissao)))
        e->preVisualiza(CmbDoc->currentText(), *tipo, numero, CKVal->isChecked());
}

void FrmMan::procura()
{
    if (m_principal)
        m_principal->abreJanela(kJanelaProcura);
}

void FrmMan::Personalizar()
{
    // The callback lists again with the new fields; the current order survives because Carrega
    // looks it up by name.
    FrmPerCampos::mostra(this, QStringLiteral("Docs"), [this] { Carrega(); });
}

void FrmMan::marcaSituacao(int marca)
{
    const QVariant chave = chaveSeleccionada();
    // The three marking tools are not switched off one by one in actualizaFerramentas, so the
    // conditions are tested again here.
    if (chave.isNull() || !tipoSeleccionado() || Manutencao::editorDaAba(aba()) != Manutencao::Editor::Movimentos)
        return;
    static const QStringList legendas = {QStringLiteral("Normal"), QStringLiteral("Eliminado"), QStringLiteral("Fechado")};
    if (marca < 0 || marca >= legendas.size())
        return;
    const ModMain::Contexto& c = ModMain::ctx();
    Manutencao::PedidoSituacao p;
    p.vChave = chave;
    // Carries what the row showed next to the key, so the stored document can be compared with
    // what the user saw.
    p.mostrado = Regras::DocumentoMostrado{chave, *tipoSeleccionado(), numeroSeleccionado(), m_iCodEmpresa};
    p.marca = marca;
    p.codUtil = c.iCodUtil;
    p.bChavesGuid = c.bUseGUID;
    const QString pergunta = Manutencao::textoPergunta(legendas.at(marca));
    // The question is passed as a callback, so mudaSituacao decides when to ask it and gets true
    // for a yes.
    const Manutencao::ResultadoSituacao r =
        Manutencao::mudaSituacao(ModBD::bdEmpresa(), Empresas::bdTesouraria(), p, [&pergunta] {
            return Prompt::mensagem(pergunta, Prompt::Botoes::SimNao) == Prompt::Sim;
        });
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    if (!r.sAvisoTesouraria.isEmpty())
        Prompt::aviso(r.sAvisoTesouraria, QStringLiteral("Protector do software"));
    // Without a change, as after a refusal, the list is still right and is not read again.
    if (r.bMudado)
        Carrega();
}

// ---- Window events -------------------------------------------------------------------------

void FrmMan::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}

void FrmMan::closeEvent(QCloseEvent* e)
{
    // Saves the distance between the two dates, which Form_Load applies to the working date next
    // time.
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("DiasDif"),
                    QString::number(TxtData0->date().daysTo(TxtData1->date())));
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("OrdemNumerica"),
                    QString::number(CKVal->isChecked() ? 1 : 0));
    setWindowTitle(QString());
    Janelas::actualizaComandos(this);
    e->accept();
}
