/*
 * Shows the article list in a read-only grid and opens record windows from it. Carrega turns the
 * stored column choice and the family in sFam into checked columns, then a statement, a source and
 * a model, which replaces the grid's previous one. The row colours, the saved widths and the
 * selected code all read m_modelo together with m_lista, so the two are replaced in the same step.
 * The tools, the context menu and a row's activation all end in AbreFicha, which works from the
 * code of the current row.
 */
#include "windows/artigos/FrmProdutos.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ConsultaGrelha.h"
#include "data/Dialecto.h"
#include "data/ModBD.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/artigos/FrmProdutosFicha.h"
#include "windows/dialogos/FrmPerCampos.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

using ColunasLista::Lista;

const QString FrmProdutos::kJanelaExtracto = QStringLiteral("FrmExtArt");

namespace {

using Barras::px;

// These names are the keys by which menu() and activaFerramenta find a band, so the layout and the
// later calls share the constants.
const QString kBanda1 = QStringLiteral("Band1");
const QString kBandaMenu2 = QStringLiteral("Menu2");
const QString kBandaMenu = QStringLiteral("Menu");

// The message of a list that cannot be built.
QString textoErro(const QString& erro)
{
    return QStringLiteral("Erro nº ") + QStringLiteral("\n") + QStringLiteral("Descrição: ") + erro;
}

} // namespace

// A connection that is not valid, such as the default argument, is replaced by the company
// database's.
FrmProdutos::FrmProdutos(Janelas::Principal* principal, QSqlDatabase db, QWidget* pai)
    : QMainWindow(pai)
    , m_principal(principal)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
{
    constroi();
}

FrmProdutos::~FrmProdutos()
{
    // The model is a member and is destroyed before the child widgets are, so the grid must let go
    // of it here or it would outlive the model it points to.
    if (Grid)
        Grid->defineModelo(nullptr);
}

void FrmProdutos::constroi()
{
    setObjectName(QStringLiteral("FrmProdutos"));
    setWindowTitle(QStringLiteral("Produtos"));
    auto* centro = new QWidget(this);
    setCentralWidget(centro);

    Grid = new Grelhas::Grelha(centro);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->tabela()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->tabela()->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->tabela()->verticalHeader()->hide();
    Grid->tabela()->horizontalHeader()->setSectionsMovable(false);
    Grid->tabela()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Deactivated articles in red: the colour is read from the row the model holds.
    Grid->defineCoresLinha([this](int linha) { return coresLinha(linha); });

    auto* layout = new QVBoxLayout(centro);
    layout->setContentsMargins(0, 0, px(270), 0);
    layout->setSpacing(0);
    layout->addWidget(Grid, 1);

    constroiBarra();

    connect(Grid, &Grelhas::Grelha::linhaActivada, this, [this] { AbreFicha(1); });
    connect(Grid->tabela(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* m = Abar->menu(kBandaMenu))
            m->popup(Grid->tabela()->viewport()->mapToGlobal(pos));
    });
    // A heading sorts its column ascending, a second click too.
    Grid->tabela()->horizontalHeader()->setSortIndicatorShown(false);
    connect(Grid->tabela()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { Grid->ordena(coluna, Qt::AscendingOrder); });
    // Carrega sets widths too, and those changes raise this same signal; m_aCarregar keeps them
    // from being written back as the user's choice.
    connect(Grid->tabela()->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_aCarregar)
            larguraMudou();
    });
    connect(Grid, &Grelhas::Grelha::falhou, this, [](const QString& erro) {
        Prompt::mensagem(textoErro(erro), Prompt::Botoes::Ok, Prompt::Icone::Nenhum, Prompt::tituloPrograma());
    });
}

void FrmProdutos::constroiBarra()
{
    using namespace Barras;
    auto ferramenta = [](int id, const char* nome, const QString& legenda = {}) {
        Ferramenta f;
        f.id = id;
        f.nome = QString::fromLatin1(nome);
        f.legenda = legenda.isEmpty() ? f.nome : legenda;
        return f;
    };
    Ferramenta separador;
    separador.separador = true;

    Banda band1;
    band1.nome = kBanda1;
    band1.tipo = TipoBanda::Ferramentas;
    band1.ferramentas << ferramenta(IdNovo, "Novo") << ferramenta(IdAbrir, "Abrir") << ferramenta(IdEliminar, "Eliminar")
                      << separador << ferramenta(IdPrint, "Print", QStringLiteral("Imprimir"))
                      << ferramenta(IdExtracto, "Extracto");
    Banda menu2;
    menu2.nome = kBandaMenu2;
    menu2.tipo = TipoBanda::Ferramentas;
    menu2.ferramentas << ferramenta(IdMarcar, "Marcar");
    Banda menu;
    menu.nome = kBandaMenu;
    menu.tipo = TipoBanda::PopUp;
    menu.ferramentas << ferramenta(IdNovo, "Novo") << ferramenta(IdAbrir, "Abrir") << ferramenta(IdEliminar, "Eliminar")
                     << separador << ferramenta(IdPersonalizar, "Personalizar");
    Disposicao d;
    d.bandas << band1 << menu2 << menu;

    Abar = new Barra(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->defineDisposicao(d);
    // "Print" and "Marcar" have no action here; the article statement is not in the program yet.
    Abar->activaFerramenta(kBanda1, QStringLiteral("Print"), false);
    Abar->activaFerramenta(kBandaMenu2, QStringLiteral("Marcar"), false);
    Abar->activaFerramenta(kBanda1, QStringLiteral("Extracto"), false);
    // Tools without a case, the disabled ones, fall to the default and do nothing.
    connect(Abar, &Barra::ferramentaClicada, this, [this](int id, const QString&) {
        switch (id) {
        case IdNovo: AbreFicha(0); break;
        case IdAbrir: AbreFicha(1); break;
        case IdEliminar: AbreFicha(2); break;
        case IdPersonalizar: Personalizar(); break;
        default: break;
        }
    });
}

void FrmProdutos::Carrega()
{
    const ColunasLista::Textos textos = ColunasLista::leOuPadrao(Lista::Produtos);
    const ResultadoDe<QList<ColunasLista::CampoCatalogo>> catalogo =
        ColunasLista::leCatalogo(ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath), Lista::Produtos);
    // A catalogue that could not be read is passed on as nullopt and does not stop the list; a
    // failure of the column check does. This return and the one for the family come before the
    // grid is touched, so the list already shown stays as it was.
    const ResultadoDe<ColunasLista::ColunasValidas> colunas = ColunasLista::colunasValidas(
        m_db, Lista::Produtos, textos,
        catalogo ? std::optional<QList<ColunasLista::CampoCatalogo>>(*catalogo) : std::nullopt);
    if (!colunas) {
        Prompt::mensagem(textoErro(colunas.mensagem), Prompt::Botoes::Ok, Prompt::Icone::Nenhum,
                         Prompt::tituloPrograma());
        return;
    }
    bool familiaValida = true;
    const std::optional<qint64> familia = ListaArtigos::familiaDeTexto(sFam, &familiaValida);
    if (!familiaValida) {
        Prompt::mensagem(textoErro(QStringLiteral("Família inválida: ") + sFam), Prompt::Botoes::Ok,
                         Prompt::Icone::Nenhum, Prompt::tituloPrograma());
        return;
    }
    ListaArtigos::Lista l = ListaArtigos::lista(Dialecto::tipoDe(m_db), colunas->colunas, familia);

    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    auto modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    // The source may give fewer columns than the description lists, so both counts bound the loop.
    // Columns named in tiposDaFonte keep the type the source found, while their other properties
    // come from the description.
    for (int i = 0; i < l.colunas.size() && i < modelo->columnCount(); ++i) {
        Grelhas::Coluna c = l.colunas.at(i);
        if (l.tiposDaFonte.contains(i))
            c.tipo = modelo->coluna(i).tipo;
        modelo->defineColuna(i, c);
    }
    modelo->recarrega();

    {
        const QScopedValueRollback<bool> g(m_aCarregar, true);
        Grid->limpaFiltros();
        // The grid takes the new model before the assignment below destroys the old one; in the
        // other order it would hold a dangling pointer for a moment.
        Grid->defineModelo(modelo.get());
        m_modelo = std::move(modelo);
        m_lista = l;
        for (int i = 0; i < l.modos.size(); ++i)
            Grid->defineModoFiltro(i, l.modos.at(i));
        // Column 0, the article code, is hidden but read by codigoSeleccionado. Columns from
        // primeiraOculta on are hidden as well: with 8 columns and primeiraOculta 6, the user sees
        // columns 1 to 5.
        Grid->ocultaColuna(0);
        for (int i = l.primeiraOculta; i < l.colunas.size(); ++i)
            Grid->ocultaColuna(i);
        // A width of zero or less means none is stored, and the column keeps the one the grid gave
        // it. Stored widths are in twips.
        for (int i = 1; i < l.primeiraOculta; ++i)
            if (l.larguras.at(i) > 0)
                Grid->tabela()->setColumnWidth(i, px(l.larguras.at(i)));
        if (m_modelo->rowCount() > 0)
            Grid->defineLinhaActual(0);
    }
    if (!m_modelo->erro().isEmpty())
        Prompt::mensagem(textoErro(m_modelo->erro()), Prompt::Botoes::Ok, Prompt::Icone::Nenhum,
                         Prompt::tituloPrograma());
}

void FrmProdutos::larguraMudou()
{
    if (!m_modelo)
        return;
    QList<int> larguras;
    // Covers the same columns, in the same order, as the width loop of Carrega, and goes back from
    // pixels to twips so that the stored text does not depend on the screen's resolution.
    for (int i = 1; i < m_lista.primeiraOculta; ++i)
        larguras << Barras::pixeisParaTwips(Grid->larguraDada(i));
    ColunasLista::gravaLarguras(Lista::Produtos, ColunasLista::textoLarguras(larguras));
}

Grelhas::CoresLinha FrmProdutos::coresLinha(int linha) const
{
    Grelhas::CoresLinha c;
    if (m_modelo && linha >= 0 && linha < m_modelo->rowCount()) {
        // The first hidden column tells whether the article is deactivated: null, empty or blank
        // text means active, and other content turns the row red.
        const QVariant v = m_modelo->valor(linha, m_lista.primeiraOculta);
        if (!v.isNull() && v.isValid() && !v.toString().trimmed().isEmpty())
            c.texto = QColor(255, 0, 0);
    }
    return c;
}

QString FrmProdutos::codigoSeleccionado() const
{
    const int linha = Grid->linhaActual();
    if (!m_modelo || linha < 0 || linha >= m_modelo->rowCount())
        return {};
    return m_modelo->valor(linha, 0).toString();
}

FrmProdutosFicha* FrmProdutos::AbreFicha(int operacao)
{
    const QString codigo = codigoSeleccionado();
    if (operacao != 0 && codigo.isEmpty())
        return nullptr;
    // The record is a window of its own that deletes itself on closing, so m_fichas holds guarded
    // pointers, which become null by themselves.
    auto* f = new FrmProdutosFicha(m_principal, m_db);
    f->setAttribute(Qt::WA_DeleteOnClose);
    m_fichas << f;
    switch (operacao) {
    case 0:
        f->show();
        f->Novo();
        break;
    case 1:
        f->show();
        // Setting the text from code does not count as finishing an edit, so Existe has to be
        // called to load the article.
        f->TxtCodigo->setText(codigo);
        f->Existe();
        break;
    default:
        // For a deletion the record is loaded before the window appears, so the user sees the
        // article when Eliminar asks for confirmation.
        f->TxtCodigo->setText(codigo);
        f->Existe();
        f->show();
        f->Eliminar();
        break;
    }
    return f;
}

void FrmProdutos::Personalizar()
{
    // The list is handed over as a callback, so the chooser can have it rebuilt with the new
    // columns.
    FrmPerCampos::mostra(this, QStringLiteral("Produtos"), [this] { Carrega(); });
}

void FrmProdutos::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
