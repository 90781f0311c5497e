/*
 * Edits the auxiliary tables, one tab each, in grids over rows held in memory. CarregaTabela
 * empties a tab's model and leBloco fills it in blocks as the grid scrolls; an edit marks its row
 * in m_alteradas, and gravaPendentes writes the marked rows when the user leaves the row, the tab
 * or the window. Hidden columns behind the visible ones carry each row's key, which tells
 * gravaLinha whether to insert or update. The currency tab has a second grid, whose model sits at
 * index kDefinicoes. m_aCarregar counts the stretches in which the program itself changes grids or
 * tabs, and the signal handlers do nothing while it is above zero.
 */
#include "windows/administracao/FrmTab.h"

#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/administracao/TabelasAuxiliares.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ImpressaoGrelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/relatorios/Impressao.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace TA = TabelasAuxiliares;

// A tab's rows in memory: a list cell holds the entry's value and shows its text; the rows
// beyond those read are asked for when the grid needs them.
class ModeloTabelaAuxiliar : public Grelhas::ModeloMemoria {
public:
    // The first "visiveis" columns are shown and those after them carry the key. m_listas has a
    // place for every column, and an empty one means the column is not a list.
    ModeloTabelaAuxiliar(const QList<Grelhas::Coluna>& colunas, int visiveis)
        : Grelhas::ModeloMemoria(colunas)
        , m_visiveis(visiveis)
        , m_listas(colunas.size())
    {
    }

    std::function<void()> pedeMais;
    bool haMais = false;

    // Keeps value and text together here and gives the column the texts alone, which are what the
    // user chooses from.
    void defineLista(int indice, const QList<TA::Entrada>& entradas)
    {
        m_listas[indice] = entradas;
        Grelhas::Coluna c = coluna(indice);
        c.valores.clear();
        for (const TA::Entrada& e : entradas)
            c.valores << e.texto;
        defineColuna(indice, c);
    }
    int visiveis() const { return m_visiveis; }

    QString textoDe(int coluna, const QVariant& v) const
    {
        const QList<TA::Entrada>& l = m_listas.at(coluna);
        if (l.isEmpty() || v.isNull())
            return v.toString();
        // Compared as text, so a number 3 read from the database matches an entry whose value is
        // "3". A value that no entry has is shown as it is.
        for (const TA::Entrada& e : l)
            if (e.valor.toString() == v.toString())
                return e.texto;
        return v.toString();
    }

    QVariant data(const QModelIndex& i, int papel = Qt::DisplayRole) const override
    {
        // The edit role gives the text as well, so a cell opens with what it shows; setData turns
        // the text back into the value.
        if (i.isValid() && (papel == Qt::DisplayRole || papel == Qt::EditRole) && !m_listas.at(i.column()).isEmpty())
            return textoDe(i.column(), valor(i.row(), i.column()));
        return Grelhas::ModeloMemoria::data(i, papel);
    }
    bool setData(const QModelIndex& i, const QVariant& v, int papel = Qt::EditRole) override
    {
        if (i.isValid() && papel == Qt::EditRole && !m_listas.at(i.column()).isEmpty()) {
            // The first entry with this text gives the value to store; a text that no entry has is
            // stored as typed.
            for (const TA::Entrada& e : m_listas.at(i.column()))
                if (e.texto == v.toString())
                    return defineValor(i.row(), i.column(), e.valor);
            return defineValor(i.row(), i.column(), v);
        }
        return Grelhas::ModeloMemoria::setData(i, v, papel);
    }
    // The view asks this as it nears the last row. leBloco lowers haMais at the end of the table
    // or after a failure, which ends the asking.
    bool canFetchMore(const QModelIndex& pai) const override { return !pai.isValid() && haMais; }
    void fetchMore(const QModelIndex& pai) override
    {
        if (!pai.isValid() && haMais && pedeMais)
            pedeMais();
    }

private:
    int m_visiveis;
    QList<QList<TA::Entrada>> m_listas;
};

namespace {

using Barras::px;
constexpr int kBlocoTabela = 500;

Grelhas::Coluna colunaTabelaAux(const TA::Coluna& c)
{
    Grelhas::Coluna r;
    r.nome = c.campo;
    r.legenda = c.legenda;
    r.editavel = true;
    switch (c.mostra) {
    case TA::Mostra::Numero: r.tipo = Grelhas::TipoColuna::Numero; break;
    case TA::Mostra::Montante:
        r.tipo = Grelhas::TipoColuna::Numero;
        r.formato = QStringLiteral("#,##0.00");
        break;
    case TA::Mostra::Lista: r.tipo = Grelhas::TipoColuna::Lista; break;
    case TA::Mostra::Data:   // shown and typed as "dd-mm-yyyy" text
    case TA::Mostra::Texto: break;
    }
    return r;
}

// Lays out the columns the other methods count on: the table's own first, then one for each key
// field. Three columns and a key of one field give columns 0 to 2 shown and column 3 for the key.
std::unique_ptr<ModeloTabelaAuxiliar> modeloTabelaAux(int indice)
{
    const TA::Tabela& t = TA::tabela(indice);
    QList<Grelhas::Coluna> colunas;
    for (const TA::Coluna& c : t.colunas)
        colunas << colunaTabelaAux(c);
    for (const QString& k : t.chave) {
        Grelhas::Coluna c;
        // The prefix keeps the key's name apart from a shown column on the same field; the key
        // must stay as stored while the shown cell is edited.
        c.nome = QStringLiteral("chave_") + k;
        c.legenda = k;
        colunas << c;
    }
    auto m = std::make_unique<ModeloTabelaAuxiliar>(colunas, t.colunas.size());
    for (int i = 0; i < t.colunas.size(); ++i) {
        const TA::Lista l = t.colunas.at(i).lista;
        // Fixed lists are set once, here. The three left out come from the database and are read
        // by carregaListas at each load, so a new list of that kind has to be added to both
        // conditions.
        if (l != TA::Lista::Nenhuma && l != TA::Lista::Grupos && l != TA::Lista::Familias && l != TA::Lista::Moedas)
            m->defineLista(i, TA::entradasFixas(l));
    }
    return m;
}

// A date read from the database shown as the grid shows dates.
QVariant valorMostrado(const TA::Coluna& c, const QVariant& v)
{
    if (c.mostra == TA::Mostra::Data && !v.isNull()) {
        // A value that is no date by itself is tried by its first ten characters: "2024-03-05
        // 00:00:00" shows as "05-03-2024". What still gives no date is returned unchanged.
        const QDate d = v.toDate().isValid() ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        if (d.isValid())
            return d.toString(QStringLiteral("dd-MM-yyyy"));
    }
    return v;
}

} // namespace

// The models and the lists beside them grow together, one place for each index up to and including
// kDefinicoes. They must exist before constroi, which ties the grids to them. The first tab alone
// is read here; the others are read when they are shown.
FrmTab::FrmTab(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
{
    for (int i = 0; i <= kDefinicoes; ++i) {
        m_modelos.push_back(modeloTabelaAux(i));
        m_ordem << 0;
        m_alteradas << QSet<int>();
        m_completo << false;
        m_modelos.back()->pedeMais = [this, i] { leBloco(i); };
    }
    constroi();
    CarregaTabela(0, 0);
}

FrmTab::~FrmTab()
{
    // The grids are child widgets and are destroyed after this class's members, so they have to
    // let go of the models first.
    for (Grelhas::Grelha* g : Grid)
        g->defineModelo(nullptr);
    if (GridMda)
        GridMda->defineModelo(nullptr);
}

// Gives null outside 0 to kDefinicoes. The model stays owned by m_modelos.
Grelhas::ModeloMemoria* FrmTab::modelo(int tab) const
{
    return tab >= 0 && tab <= kDefinicoes ? m_modelos[static_cast<size_t>(tab)].get() : nullptr;
}

Grelhas::Grelha* FrmTab::grelha(int tab) const { return tab == kDefinicoes ? GridMda : Grid.value(tab); }

int FrmTab::linhasLidas(int tab) const
{
    const int n = modelo(tab)->rowCount();
    return m_completo.at(tab) ? n - 1 : n;
}

void FrmTab::constroi()
{
    setObjectName(QStringLiteral("FrmTab"));
    setWindowTitle(QStringLiteral("Tabelas auxiliares"));
    setSizeGripEnabled(true);
    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (int i = 0; i < TA::kSeparadores; ++i) {
        const TA::Tabela& t = TA::tabela(i);
        auto* pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("Frame1_%1").arg(i));
        pagina->setAutoFillBackground(true);
        QPalette p = pagina->palette();
        p.setColor(QPalette::Window, Qt::white);
        pagina->setPalette(p);
        auto* l = new QVBoxLayout(pagina);
        // The number is a position among the tables, so it has to follow if their order changes.
        if (i == 14) {
            auto* legenda = new QLabel(QStringLiteral("Taxas de IVA"), pagina);
            legenda->setObjectName(QStringLiteral("legendaIva"));
            legenda->setAlignment(Qt::AlignCenter);
            l->addWidget(legenda);
        }
        auto* g = new Grelhas::Grelha(pagina);
        g->setObjectName(QStringLiteral("Grid_%1").arg(i));
        ligaGrelha(i, g);
        Grid << g;
        l->addWidget(g, 1);
        if (i == TA::kSeparadorMoedas) {
            GridMda = new Grelhas::Grelha(pagina);
            GridMda->setObjectName(QStringLiteral("GridMda"));
            GridMda->setFixedHeight(px(1800));
            // This grid is not in Grid, whose positions match the tabs; grelha gives it for
            // kDefinicoes.
            ligaGrelha(kDefinicoes, GridMda);
            l->addWidget(GridMda);
        }
        TabStrip1->addTab(pagina, t.separador);
    }
    cmdSair = new QPushButton(QStringLiteral("Sair"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    imgPrint = new QToolButton(this);
    imgPrint->setObjectName(QStringLiteral("imgPrint"));
    imgPrint->setText(QStringLiteral("Imprimir"));
    imgPrint->setToolTip(QStringLiteral("Imprimir"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(imgPrint);
    botoes->addStretch(1);
    botoes->addWidget(cmdSair);
    auto* l = new QVBoxLayout(this);
    l->addWidget(TabStrip1, 1);
    l->addLayout(botoes);
    resize(px(10380), px(6930));

    connect(cmdSair, &QPushButton::clicked, this, &FrmTab::reject);
    connect(imgPrint, &QToolButton::clicked, this, &FrmTab::imprime);
    // Connected after the pages are added, so that adding them loads nothing.
    connect(TabStrip1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (m_aCarregar || tab < 0)
            return;
        // The rows edited on the tab left are written first; a refused one keeps it.
        const int anterior = m_tabActual;
        // The currency tab has two grids, and both must be written before it may be left.
        if (anterior != tab && (!gravaPendentes(anterior) || (anterior == TA::kSeparadorMoedas && !gravaPendentes(kDefinicoes)))) {
            // Going back to the earlier tab sends this same signal again; the raised counter makes
            // the nested call return at once.
            const QScopedValueRollback<int> c(m_aCarregar, m_aCarregar + 1);
            TabStrip1->setCurrentIndex(anterior);
            return;
        }
        CarregaTabela(tab, 0);
    });
}

// Joins a grid to its model and to the writing of rows. The model is set first, since hiding
// columns and setting widths need its columns to exist.
void FrmTab::ligaGrelha(int tab, Grelhas::Grelha* g)
{
    ModeloTabelaAuxiliar* m = m_modelos[static_cast<size_t>(tab)].get();
    g->defineModelo(m);
    g->defineSeleccaoMultipla(true);
    for (int c = m->visiveis(); c < m->columnCount(); ++c)
        g->ocultaColuna(c);
    const TA::Tabela& t = TA::tabela(tab);
    for (int c = 0; c < t.colunas.size(); ++c) {
        const TA::Coluna& col = t.colunas.at(c);
        // Numbers, amounts, dates and short fields get the narrow width: a limit of 8 characters
        // gives 1200 and one of 9 gives 2800. A limit of 0 does not count as short.
        int largura = 2800;
        if (col.mostra == TA::Mostra::Numero || col.mostra == TA::Mostra::Montante || col.mostra == TA::Mostra::Data
            || (col.maximo > 0 && col.maximo <= 8))
            largura = 1200;
        else if (col.mostra == TA::Mostra::Lista)
            largura = 1600;
        g->tabela()->setColumnWidth(c, px(largura));
    }
    connect(g, &Grelhas::Grelha::edicaoConfirmada, this, [this, tab](int linha, int) {
        if (m_aCarregar)
            return;
        m_alteradas[tab].insert(linha);
        garanteLinhaNova(tab);
    });
    connect(g, &Grelhas::Grelha::linhaMudou, this, [this, tab](int, int nova) {
        if (m_aCarregar)
            return;
        // The row just entered is left out, as its editing may still go on; the other edited rows
        // are written now.
        gravaPendentes(tab, nova);
    });
    // Delete takes every selected row at once, without a question.
    g->tabela()->installEventFilter(this);
    // Tells eventFilter which table the grid shows.
    g->tabela()->setProperty("separadorTabela", tab);
    if (tab == kDefinicoes)
        return;
    g->tabela()->horizontalHeader()->setSortIndicatorShown(false);
    connect(g->tabela()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, tab, g](int coluna) {
        // The order comes from the database and not from the grid, because memory may hold just
        // the first blocks. The table is read again from the start by the clicked column.
        g->ordena(-1);
        CarregaTabela(tab, coluna);
    });
}

// Writes the edited rows from top to bottom and stops at the first refused one. Rows written
// before it stay written; it and those after it stay marked for the next try.
bool FrmTab::gravaPendentes(int tab, int excepto)
{
    // Works on a copy, because gravaLinha takes rows out of the set as it goes.
    QList<int> alteradas(m_alteradas.at(tab).begin(), m_alteradas.at(tab).end());
    std::sort(alteradas.begin(), alteradas.end());
    for (int linha : alteradas)
        if (linha != excepto && !gravaLinha(tab, linha)) {
            // The refused row stays current for correction.
            QTimer::singleShot(0, this, [this, tab, linha] {
                if (linha < modelo(tab)->rowCount())
                    grelha(tab)->defineLinhaActual(linha);
            });
            return false;
        }
    return true;
}

void FrmTab::carregaListas(int tab)
{
    const TA::Tabela& t = TA::tabela(tab);
    for (int c = 0; c < t.colunas.size(); ++c) {
        const TA::Lista l = t.colunas.at(c).lista;
        if (l != TA::Lista::Grupos && l != TA::Lista::Familias && l != TA::Lista::Moedas)
            continue;
        const ResultadoDe<QList<TA::Entrada>> e = TA::entradas(m_db, l);
        if (!e) {
            Prompt::mostraFalha(e);
            // The column keeps the entries it had, and the remaining lists are still read.
            continue;
        }
        m_modelos[static_cast<size_t>(tab)]->defineLista(c, *e);
    }
}

// Reads a tab anew from its first row, ordered by the given column. Rows still to be written go
// first, because emptying the model would lose them; a refused one stops the load.
void FrmTab::CarregaTabela(int tab, int coluna)
{
    if (tab < 0 || tab >= TA::kSeparadores)
        return;
    // Edits not yet written go first.
    if (!gravaPendentes(tab))
        return;
    // A column that cannot be sorted by leaves the tab's earlier order in force.
    if (TA::ordenavel(tab, coluna))
        m_ordem[tab] = coluna;
    m_tabActual = tab;
    {
        // Keeps the tab's own signal from loading the table a second time.
        const QScopedValueRollback<int> c(m_aCarregar, m_aCarregar + 1);
        if (TabStrip1->currentIndex() != tab)
            TabStrip1->setCurrentIndex(tab);
    }
    carregaListas(tab);
    const QList<int> tabs = tab == TA::kSeparadorMoedas ? QList<int>{tab, kDefinicoes} : QList<int>{tab};
    for (int t : tabs) {
        if (t == kDefinicoes) {
            gravaPendentes(kDefinicoes);
            carregaListas(kDefinicoes);
        }
        const QScopedValueRollback<int> c(m_aCarregar, m_aCarregar + 1);
        ModeloTabelaAuxiliar* m = m_modelos[static_cast<size_t>(t)].get();
        m->defineLinhas({});
        // Has to be raised before leBloco, which returns at once without it.
        m->haMais = true;
        m_completo[t] = false;
        // The marks are row numbers of the rows just thrown away.
        m_alteradas[t].clear();
        leBloco(t);
        grelha(t)->defineLinhaActual(0);
    }
}

// Reads the next block, starting at the number of rows in memory. That count is right because the
// blank line is added after the last block and not before.
void FrmTab::leBloco(int tab)
{
    ModeloTabelaAuxiliar* m = m_modelos[static_cast<size_t>(tab)].get();
    if (!m->haMais)
        return;
    const QScopedValueRollback<int> c(m_aCarregar, m_aCarregar + 1);
    const ResultadoDe<std::vector<QVariantList>> r = TA::le(m_db, tab, m_ordem.at(tab), m->rowCount(), kBlocoTabela);
    if (!r) {
        // Lowered so that scrolling does not repeat the same failed read and its message.
        // m_completo stays false, so no blank line is offered either.
        m->haMais = false;
        Prompt::mostraFalha(r);
        return;
    }
    const TA::Tabela& t = TA::tabela(tab);
    for (QVariantList l : *r) {
        // Covers the visible columns alone; the key behind them stays as read, since it goes back
        // to the database to find the row.
        for (int i = 0; i < t.colunas.size(); ++i)
            l[i] = valorMostrado(t.colunas.at(i), l.at(i));
        m->acrescentaLinha(l);
    }
    // A short block marks the end: 1200 rows arrive as 500, 500 and 200. With exactly 1000 rows a
    // third read brings none and ends the table.
    if (static_cast<int>(r->size()) < kBlocoTabela) {
        m->haMais = false;
        m_completo[tab] = true;
        // The currency settings are one row: the new-row line only when there is none.
        if (tab != kDefinicoes || m->rowCount() == 0)
            m->acrescentaLinha();
    }
}

// The key columns count too, so a stored row whose visible cells were all cleared is not empty and
// is still sent to the database.
bool FrmTab::linhaVazia(int tab, int linha) const
{
    const Grelhas::ModeloMemoria* m = modelo(tab);
    for (int c = 0; c < m->columnCount(); ++c) {
        const QVariant v = m->valor(linha, c);
        if (!v.isNull() && !v.toString().isEmpty())
            return false;
    }
    return true;
}

// Keeps a blank line at the end for typing a new row. It does nothing until the table is read to
// its end, or while the last row is still blank.
void FrmTab::garanteLinhaNova(int tab)
{
    Grelhas::ModeloMemoria* m = modelo(tab);
    const int n = m->rowCount();
    if (!m_completo.at(tab) || (n > 0 && linhaVazia(tab, n - 1)))
        return;
    if (tab == kDefinicoes && n > 0)
        return;   // one row of settings
    const QScopedValueRollback<int> c(m_aCarregar, m_aCarregar + 1);
    m->acrescentaLinha();
}

// Writes one marked row and returns true also when there is nothing to write. After a refusal the
// mark stays, so the row is tried again later.
bool FrmTab::gravaLinha(int tab, int linha)
{
    ModeloTabelaAuxiliar* m = m_modelos[static_cast<size_t>(tab)].get();
    if (linha < 0 || linha >= m->rowCount() || !m_alteradas.at(tab).contains(linha))
        return true;
    if (linhaVazia(tab, linha)) {
        m_alteradas[tab].remove(linha);   // the new-row line left empty
        return true;
    }
    const int visiveis = m->visiveis();
    QVariantList valores, chave;
    // A row is new while every part of its key is empty; one filled part is enough to make it an
    // update.
    bool nova = true;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QVariant v = m->valor(linha, c);
        if (c < visiveis) {
            valores << v;
        } else {
            chave << v;
            nova = nova && (v.isNull() || v.toString().isEmpty());
        }
    }
    const ResultadoDe<QVariantList> r = nova ? TA::insere(m_db, tab, valores) : TA::altera(m_db, tab, chave, valores);
    if (!r) {
        Prompt::mostraFalha(r, {QString(), Prompt::tituloPrograma(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return false;
    }
    {
        const QScopedValueRollback<int> c(m_aCarregar, m_aCarregar + 1);
        // Puts the key returned by the write into the hidden columns. Without it the next edit of
        // a row just inserted would insert it again.
        for (int i = 0; i < r->size(); ++i)
            m->defineValor(linha, visiveis + i, r->at(i));
    }
    m_alteradas[tab].remove(linha);
    garanteLinhaNova(tab);
    return true;
}

// Deletes the selected rows, or the current one when none is selected: first in the database, then
// in memory.
bool FrmTab::eliminaSeleccionadas(int tab)
{
    Grelhas::Grelha* g = grelha(tab);
    ModeloTabelaAuxiliar* m = m_modelos[static_cast<size_t>(tab)].get();
    QList<int> linhas = g->linhasSeleccionadas();
    if (linhas.isEmpty() && g->linhaActual() >= 0)
        linhas << g->linhaActual();
    std::sort(linhas.begin(), linhas.end());
    QList<QVariantList> chaves;
    QList<int> apagar;
    for (int linha : linhas) {
        if (linha < 0 || linha >= m->rowCount())
            continue;
        QVariantList chave;
        // Needs every part of the key. A row without a full key was not stored, so it is dropped
        // from memory and not sent to the database.
        bool guardada = true;
        for (int c = m->visiveis(); c < m->columnCount(); ++c) {
            chave << m->valor(linha, c);
            guardada = guardada && !m->valor(linha, c).isNull() && !m->valor(linha, c).toString().isEmpty();
        }
        if (guardada)
            chaves << chave;
        // The new-row line stays.
        if (guardada || !(m_completo.at(tab) && linha == m->rowCount() - 1))
            apagar << linha;
    }
    if (!chaves.isEmpty()) {
        // Goes before the change in memory, so after a refusal the grid still shows all the rows.
        const Resultado r = TA::elimina(m_db, tab, chaves);
        if (!r) {
            Prompt::mostraFalha(r, {QString(), Prompt::tituloPrograma(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
            return false;
        }
    }
    // Removing rows can move the current one; with the counter raised, that does not start a write
    // while the marks are being renumbered.
    const QScopedValueRollback<int> c(m_aCarregar, m_aCarregar + 1);
    // From the bottom up, so that the row numbers still to be removed stay right.
    for (auto it = apagar.crbegin(); it != apagar.crend(); ++it) {
        m->removeRows(*it, 1);
        // The marks below the removed row move up by one: taking row 4 out of the marks 2, 4 and 7
        // leaves 2 and 6.
        QSet<int> s;
        for (int i : m_alteradas.at(tab))
            if (i != *it)
                s.insert(i > *it ? i - 1 : i);
        m_alteradas[tab] = s;
    }
    // Matters for the currency settings: once their one row is deleted, a blank line takes its
    // place.
    garanteLinhaNova(tab);
    return true;
}

bool FrmTab::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
        const QVariant tab = objecto->property("separadorTabela");
        // Objects without the property keep their own use of Delete. For a grid the key ends here,
        // even when the deletion was refused.
        if (tab.isValid()) {
            eliminaSeleccionadas(tab.toInt());
            return true;
        }
    }
    return QDialog::eventFilter(objecto, evento);
}

// Builds the printed document from the database and not from the grid, so rows beyond those
// scrolled to are included and edits not yet written are missing. The reader holds the model by a
// plain pointer and must not run once the window is gone.
std::shared_ptr<Relatorios::Documento> FrmTab::documento(int tab, QString* erro) const
{
    const TA::Tabela& t = TA::tabela(tab);
    const ModeloTabelaAuxiliar* m = m_modelos[static_cast<size_t>(tab)].get();
    const Grelhas::Grelha* g = grelha(tab);
    std::vector<Grelhas::ColunaImpressa> colunas;
    for (int c = 0; c < t.colunas.size(); ++c)
        colunas.push_back({t.colunas.at(c).legenda, std::max(40, g->tabela()->columnWidth(c)),
                           Grelhas::alinhamento(m->coluna(c)), m->coluna(c).tipo == Grelhas::TipoColuna::Numero});
    // Every row of the table, read chunk by chunk in the order shown.
    auto bloco = std::make_shared<std::vector<QVariantList>>();
    // The reading position sits behind shared pointers, so that the lambda can move it on although
    // its captures are constant, and its copies share one position.
    auto posicao = std::make_shared<size_t>(0);
    auto inicio = std::make_shared<qint64>(0);
    auto fim = std::make_shared<bool>(false);
    const QSqlDatabase db = m_db;
    const int ordem = m_ordem.at(tab);
    const Grelhas::LeitorLinhas leitor = [=](QStringList& textos, QString& falha) {
        // The block is used up, so the next one is read. False with "falha" left alone means the
        // end; false with "falha" set means the read failed.
        if (*posicao >= bloco->size()) {
            if (*fim)
                return false;
            const ResultadoDe<std::vector<QVariantList>> r = TA::le(db, tab, ordem, *inicio, kBlocoTabela);
            if (!r) {
                falha = r.texto();
                return false;
            }
            *bloco = *r;
            *posicao = 0;
            *inicio += static_cast<qint64>(bloco->size());
            *fim = static_cast<int>(bloco->size()) < kBlocoTabela;
            if (bloco->empty())
                return false;
        }
        const QVariantList& l = (*bloco)[(*posicao)++];
        textos.clear();
        for (int c = 0; c < t.colunas.size(); ++c) {
            const QVariant v = valorMostrado(t.colunas.at(c), l.at(c));
            // List columns print the entry's text, as the grid shows it, and not the stored value.
            const bool lista = m->coluna(c).tipo == Grelhas::TipoColuna::Lista;
            textos << (v.isNull() ? QString() : Grelhas::textoValor(lista ? QVariant(m->textoDe(c, v)) : v, m->coluna(c)));
        }
        return true;
    };
    return Grelhas::documentoGrelha(t.titulo, colunas, leitor, erro);
}

void FrmTab::imprime()
{
    const int tab = TabStrip1->currentIndex();
    // documento reads from the database, so the edits have to be there first.
    if (!gravaPendentes(tab))
        return;
    QPrinter impressora;
    // When set, it takes the place of the print dialog, and false means cancelled.
    if (preparaImpressora) {
        if (!preparaImpressora(impressora, this))
            return;
    } else {
        QPrintDialog dialogo(&impressora, this);
        if (dialogo.exec() != QDialog::Accepted)
            return;
    }
    QString erro;
    const auto doc = documento(tab, &erro);
    // Both steps report through the same text, and printing is not tried without a document.
    if (!doc || !Relatorios::Impressao::imprime(*doc, impressora, 1, &erro))
        Prompt::erro(erro);
}

// Runs for the "Sair" button, for Esc and for closing the frame, which QDialog passes on to
// reject. A refused row in the current tab or in the currency settings keeps the window open.
void FrmTab::reject()
{
    // The row being edited is written as when it is left.
    const int tab = TabStrip1->currentIndex();
    if (!gravaPendentes(tab) || !gravaPendentes(kDefinicoes))
        return;
    QDialog::reject();
}

void FrmTab::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
