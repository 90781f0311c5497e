/*
 * Lists the third parties of type sTipo in a grid fed by a database query and acts on the current
 * row. sTipo must be set before Carrega, which checks the column set, builds and loads a new model
 * on the side and swaps it into the grid once it has loaded. The toolbar and the context menu
 * share command ids that one switch sends to the methods, and these get their record from
 * terceiroActual. m_modelo is the shared state behind the row, colours, widths and count, and the
 * code that uses it does nothing until a first load succeeds. A filter change resets the model,
 * which leads to a new count and a call to the count listener.
 */
#include "windows/terceiros/FrmTerceiros.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ConsultaGrelha.h"
#include "data/Dialecto.h"
#include "platform/Barras.h"
#include "platform/Correio.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/dialogos/FrmPerCampos.h"
#include "windows/terceiros/FrmTerceirosExt.h"
#include "windows/terceiros/FrmTerceirosFicha.h"
#include "windows/terceiros/FrmTerceirosPend.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

using ColunasLista::Lista;

namespace {

using Barras::px;

// These names are also lookup keys: the context menu is fetched by kBandaMenuTerceiros, and the
// "Consultas" entry opens its submenu by kBandaConsultas.
const QString kBanda = QStringLiteral("ToolBar");
const QString kBandaMenuTerceiros = QStringLiteral("Menu");
const QString kBandaConsultas = QStringLiteral("Consultas");

// The toolbar and the menu use the same ids, so one switch serves both. Numbering starts at 1
// because the entry that opens the submenu uses 0, which has no case there.
enum Ferramentas {
    IdNovo = 1,
    IdAbrir,
    IdEliminar,
    IdPrint,
    IdProcura,
    IdMercadorias,
    IdExtractos,
    IdDividas,
    IdEMail,
    IdPersonalizar,
    IdPersonalizado
};

// While the window fills its own controls, their change handlers do nothing.
class Carregando {
public:
    // Remembers the flag's earlier value before setting it, so a nested guard gives back true and
    // the outermost one clears it. The flag is held by reference and must outlive the guard.
    explicit Carregando(bool& b)
        : m_b(b)
        , m_antes(b)
    {
        m_b = true;
    }
    ~Carregando() { m_b = m_antes; }
    Carregando(const Carregando&) = delete;
    Carregando& operator=(const Carregando&) = delete;

private:
    bool& m_b;
    bool m_antes;
};

} // namespace

FrmTerceiros::FrmTerceiros(QSqlDatabase db, Janelas::Principal* principal, QWidget* pai)
    : QMainWindow(pai)
    , m_db(db)
    , m_principal(principal)
{
    setObjectName(QStringLiteral("FrmTerceiros"));
    setWindowTitle(QStringLiteral("Terceiros"));
    resize(px(12000), px(7000));

    // These are defaults that a caller may replace, since both members are public.
    abreExtracto = [this](const QString& tipo, int codigo) { FrmTerceirosExt::mostra(this, m_db, tipo, codigo); };
    abrePendentes = [this](const QString& tipo, int codigo) { FrmTerceirosPend::mostra(this, m_db, tipo, codigo); };

    auto* centro = new QWidget(this);
    setCentralWidget(centro);
    Grid = new Grelhas::Grelha(centro);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selecting a single whole row gives each command one record to act on.
    Grid->tabela()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->tabela()->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->tabela()->verticalHeader()->hide();
    Grid->tabela()->horizontalHeader()->setSectionsMovable(false);
    Grid->tabela()->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->defineCoresLinha([this](int linha) { return coresLinha(linha); });
    auto* layout = new QVBoxLayout(centro);
    layout->setContentsMargins(0, 0, px(270), 0);
    layout->addWidget(Grid, 1);

    constroiBarra();

    connect(Grid, &Grelhas::Grelha::linhaActivada, this, [this] { AbreFicha(1); });
    connect(Grid->tabela(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The position comes in viewport coordinates, so it is mapped through the viewport;
        // mapping through the table itself would shift the menu by the height of the header.
        if (QMenu* m = Abar->menu(kBandaMenuTerceiros))
            m->popup(Grid->tabela()->viewport()->mapToGlobal(pos));
    });
    // The header also emits this signal when code sets a width or hides a column. m_aCarregar
    // keeps those changes from being written back as if the user had dragged a column.
    connect(Grid->tabela()->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_aCarregar)
            larguraMudou();
    });
}

// Defined here because the header only forward-declares ModeloConsulta, and the unique_ptr needs
// the full type to delete it.
FrmTerceiros::~FrmTerceiros() = default;

void FrmTerceiros::constroiBarra()
{
    using namespace Barras;
    // An empty caption falls back to the name. "Dividas" passes both, so it keeps a plain name and
    // shows "Dívidas".
    auto ferramenta = [](int id, const char* nome, const QString& legenda = {}, const QString& dica = {}) {
        Ferramenta f;
        f.id = id;
        f.nome = QString::fromLatin1(nome);
        f.legenda = legenda.isEmpty() ? f.nome : legenda;
        f.dica = dica;
        return f;
    };
    Ferramenta separador;
    separador.separador = true;

    Banda barra;
    barra.nome = kBanda;
    barra.tipo = TipoBanda::Ferramentas;
    barra.legenda = kBanda;
    barra.ferramentas << ferramenta(IdNovo, "Novo", {}, QStringLiteral("Insere novo registo"))
                      << ferramenta(IdAbrir, "Abrir")
                      << ferramenta(IdEliminar, "Eliminar", {}, QStringLiteral("Eliminar registo")) << separador
                      << ferramenta(IdMercadorias, "Mercadorias") << ferramenta(IdExtractos, "Extractos")
                      << ferramenta(IdDividas, "Dividas", QStringLiteral("Dívidas"))
                      << ferramenta(IdEMail, "EMail", QStringLiteral("E-Mail"));
    Banda menu;
    menu.nome = kBandaMenuTerceiros;
    menu.tipo = TipoBanda::PopUp;
    Ferramenta consultas = ferramenta(0, "Consultas");
    consultas.abre = kBandaConsultas;
    menu.ferramentas << ferramenta(IdNovo, "Novo", {}, QStringLiteral("Insere novo registo"))
                     << ferramenta(IdAbrir, "Abrir")
                     << ferramenta(IdEliminar, "Eliminar", {}, QStringLiteral("Eliminar registo")) << separador
                     << ferramenta(IdPersonalizar, "Personalizar") << consultas;
    Banda subMenu;
    subMenu.nome = kBandaConsultas;
    subMenu.tipo = TipoBanda::PopUp;
    subMenu.ferramentas << ferramenta(IdPersonalizado, "Consultas_Personalizado", QStringLiteral("Personalizado"));
    Disposicao d;
    d.bandas << barra << menu << subMenu;

    Abar = new Barra(this);
    Abar->setObjectName(QStringLiteral("Abar"));
    Abar->defineDisposicao(d);
    // The article movements need the main window that opens them.
    Abar->activaFerramenta(kBanda, QStringLiteral("Mercadorias"),
                           m_principal && m_principal->temJanela(QString::fromLatin1(Janelas::kJanelaMovimentosArtigos)));
    connect(Abar, &Barra::ferramentaClicada, this, [this](int id, const QString&) {
        switch (id) {
        case IdNovo: AbreFicha(0); break;
        case IdAbrir: AbreFicha(1); break;
        case IdEliminar: AbreFicha(2); break;
        case IdMercadorias: Mercadorias(); break;
        case IdExtractos: Extractos(); break;
        case IdDividas: Dividas(); break;
        case IdEMail: EMail(); break;
        case IdPersonalizar: Personalizar(); break;
        case IdPersonalizado: Carrega(); break;
        default: break;
        }
    });
}

// Each step that can fail comes before the grid is touched, so an early return leaves the previous
// model, columns and count in place.
void FrmTerceiros::Carrega()
{
    const ColunasLista::Textos textos = ColunasLista::leOuPadrao(Lista::Contactos);
    const ResultadoDe<QList<ColunasLista::CampoCatalogo>> catalogo =
        ColunasLista::leCatalogo(ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath), Lista::Contactos);
    // A catalogue that can't be read doesn't stop the load: the check gets nullopt in its place
    // and decides without it.
    const ResultadoDe<ColunasLista::ColunasValidas> colunas = ColunasLista::colunasValidas(
        m_db, Lista::Contactos, textos,
        catalogo ? std::optional<QList<ColunasLista::CampoCatalogo>>(*catalogo) : std::nullopt);
    auto falha = [](const QString& texto) {
        Prompt::mensagem(QStringLiteral("Erro nº 0\nDescrição: ") + texto, Prompt::Botoes::Ok, Prompt::Icone::Nenhum,
                         Prompt::tituloPrograma());
    };
    if (!colunas) {
        falha(colunas.mensagem);
        return;
    }
    const Terceiros::ListaTerceiros l = Terceiros::lista(Dialecto::tipoDe(m_db), sTipo, colunas->colunas);

    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    if (!fonte->erro().isEmpty()) {
        falha(fonte->erro());
        return;
    }
    auto modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    for (int i = 0; i < l.colunas.size() && i < modelo->columnCount(); ++i) {
        Grelhas::Coluna c = l.colunas.at(i);
        // For these columns the type comes from the model's own column. It must be read before
        // defineColuna replaces that definition.
        if (l.tiposDaFonte.contains(i))
            c.tipo = modelo->coluna(i).tipo;
        modelo->defineColuna(i, c);
    }
    // Loads before the swap, so an error in the query is caught while the grid still shows the old
    // model.
    modelo->recarrega();
    if (!modelo->erro().isEmpty()) {
        falha(modelo->erro());
        return;
    }

    {
        // Hiding and sizing columns below makes the header report resizes. Without the guard,
        // larguraMudou would save widths from a grid that is half set up.
        const Carregando g(m_aCarregar);
        // The grid takes the new model first; the assignment after it destroys the old one, which
        // the grid must no longer point to.
        Grid->defineModelo(modelo.get());
        m_modelo = std::move(modelo);
        m_primeiraOculta = l.primeiraOculta;
        // Cleared on each load because the new column set may lack these columns; -1 means absent.
        // The search covers the visible columns and ignores case.
        m_colunaBloq = -1;
        m_colunaCor = -1;
        for (int i = Terceiros::kPrimeiraVisivel; i < l.primeiraOculta; ++i) {
            if (l.colunas.at(i).nome.compare(QLatin1String("Bloq"), Qt::CaseInsensitive) == 0)
                m_colunaBloq = i;
            else if (l.colunas.at(i).nome.compare(QLatin1String("Cor"), Qt::CaseInsensitive) == 0)
                m_colunaCor = i;
        }
        for (int i = 0; i < l.modos.size(); ++i)
            Grid->defineModoFiltro(i, l.modos.at(i));
        // The type and the code are hidden but stay in the model, where terceiroActual reads them.
        Grid->ocultaColuna(Terceiros::kColunaTipo);
        Grid->ocultaColuna(Terceiros::kColunaCodigo);
        for (int i = l.primeiraOculta; i < l.colunas.size(); ++i)
            Grid->ocultaColuna(i);
        // Widths are kept in twips and converted for the screen: at 96 dpi, 1500 twips are 100
        // pixels. A width of 0 or less leaves the grid's own.
        for (int i = Terceiros::kPrimeiraVisivel; i < l.primeiraOculta; ++i)
            if (l.larguras.at(i) > 0)
                Grid->tabela()->setColumnWidth(i, px(l.larguras.at(i)));
    }
    // Each load brings a new model and needs a new connection; the old one went with the old
    // model. It is made after the first load, so the call below does the first count.
    connect(m_modelo.get(), &QAbstractItemModel::modelReset, this, [this] { filtrosMudaram(); });
    actualizaContagem();
}

void FrmTerceiros::filtrosMudaram()
{
    // A sort reloads too; the count changes only with the filters.
    if (m_modelo && m_modelo->filtros() != m_filtrosContados)
        actualizaContagem();
}

void FrmTerceiros::actualizaContagem()
{
    if (!m_modelo)
        return;
    // Counting belongs to this kind of source; with another kind, the last count stays.
    const auto* fonte = dynamic_cast<const ModBD::FonteConsulta*>(&m_modelo->fonte());
    if (!fonte)
        return;
    // If the count fails, the old number stays and the listener isn't called; no message
    // interrupts the user.
    const ResultadoDe<qint64> n = fonte->contaLinhas(m_modelo->filtros());
    if (!n)
        return;
    m_contagem = *n;
    // Updated after a successful count only, so when the count for new filters fails, the next
    // reset tries it again.
    m_filtrosContados = m_modelo->filtros();
    if (m_avisoContagem)
        m_avisoContagem(m_contagem);
}

void FrmTerceiros::larguraMudou()
{
    if (!m_modelo)
        return;
    QList<int> larguras;
    // Collects all visible columns, not just the one dragged, because the widths are saved as one
    // text. Pixels go back to twips, the unit Carrega reads.
    for (int i = Terceiros::kPrimeiraVisivel; i < m_primeiraOculta; ++i)
        larguras << Barras::pixeisParaTwips(Grid->larguraDada(i));
    ColunasLista::gravaLarguras(Lista::Contactos, ColunasLista::textoLarguras(larguras));
}

Grelhas::CoresLinha FrmTerceiros::coresLinha(int linha) const
{
    Grelhas::CoresLinha c;
    if (!m_modelo || (m_colunaBloq < 0 && m_colunaCor < 0))
        return c;
    // A column missing from the set is passed as an invalid QVariant, so corLinha can decide from
    // the other one alone. When it gives no colour, the row keeps the default text colour.
    const QVariant bloq = m_colunaBloq >= 0 ? m_modelo->valor(linha, m_colunaBloq) : QVariant();
    const QVariant cor = m_colunaCor >= 0 ? m_modelo->valor(linha, m_colunaCor) : QVariant();
    if (const auto cl = Terceiros::corLinha(bloq, cor))
        c.texto = *cl;
    return c;
}

std::optional<std::pair<QString, int>> FrmTerceiros::terceiroActual() const
{
    const int linha = Grid->linhaActual();
    if (!m_modelo || linha < 0)
        return std::nullopt;
    bool ok = false;
    // A code that doesn't convert to a whole number counts as no row: "12" gives 12, "A12" gives
    // nothing.
    const int codigo = m_modelo->valor(linha, Terceiros::kColunaCodigo).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::make_pair(m_modelo->valor(linha, Terceiros::kColunaTipo).toString(), codigo);
}

void FrmTerceiros::AbreFicha(int operacao)
{
    const auto t = terceiroActual();
    // A new record takes the listed type when the list has no row.
    if (!t && operacao != 0)
        return;
    auto* f = new FrmTerceirosFicha(m_db, m_principal);
    // The window frees itself when closed, and no pointer to it is kept here.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->mostra();
    // The type is set before Novo or the code, since a third party is identified by type and code
    // together. With a current row, a new record takes that row's type.
    f->MudaTipo(t ? t->first : sTipo);
    if (operacao == 0) {
        f->Novo();
        return;
    }
    // Deleting goes through the same steps as opening, so Eliminar runs on a window already set to
    // the row's code.
    f->defineCodigo(t->second);
    f->Existe();
    if (operacao == 2)
        f->Eliminar();
}

void FrmTerceiros::Mercadorias()
{
    if (const auto t = terceiroActual())
        Janelas::abreMovimentosTerceiro(m_principal, t->first, t->second);
}

void FrmTerceiros::Extractos()
{
    // Does nothing without a current row, or when a caller has emptied the callback.
    if (const auto t = terceiroActual(); t && abreExtracto)
        abreExtracto(t->first, t->second);
}

void FrmTerceiros::Dividas()
{
    if (const auto t = terceiroActual(); t && abrePendentes)
        abrePendentes(t->first, t->second);
}

void FrmTerceiros::EMail()
{
    const auto t = terceiroActual();
    if (!t)
        return;
    // The address is read from the database at each call, so it doesn't depend on the e-mail being
    // among the listed columns.
    const ResultadoDe<QString> endereco = Terceiros::emailTerceiro(m_db, t->first, t->second);
    if (!endereco) {
        Prompt::mostraFalha(endereco, {QString(), QString(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return;
    }
    Correio::Mensagem m;
    // An empty address still opens the mail client; anything but one plain address is refused.
    if (!endereco->trimmed().isEmpty()) {
        const QUrl url = Correio::urlMailto(*endereco);
        if (url.isEmpty()) {
            Prompt::mensagem(QString::fromUtf8("Endereço de correio inválido: ") + *endereco, Prompt::Botoes::Ok,
                             Prompt::Icone::Exclamacao);
            return;
        }
        // Takes the address back from the checked URL, decoded, so the message gets plain text and
        // not percent-encoded characters.
        m.para << url.path(QUrl::FullyDecoded);
    }
    QString erro;
    if (!Correio::envia(m, &erro))
        Prompt::mensagem(erro, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
}

void FrmTerceiros::Personalizar()
{
    // The callback runs the whole load again, so a new column set is checked first and replaces
    // the grid's content only if it loads.
    FrmPerCampos::mostra(this, QStringLiteral("Contactos"), [this] { Carrega(); });
}
