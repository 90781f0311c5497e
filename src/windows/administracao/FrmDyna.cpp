/*
 * Loads rows from the TabelasDinamicas service into an in-memory model, lets the user edit them in
 * a grid and hands the whole set back on save. The helpers in the first namespace serve both
 * windows: they keep a blank row at the bottom, sort, and turn cells into text, and are told how
 * many leading columns count. Edits and deletions mark m_alteracoes, while a load or a successful
 * save clears it. In FrmDynaTab, m_aCarregar is raised while the code itself changes the grid or
 * the table list, so that those changes are not taken for the user's.
 */
#include "windows/administracao/FrmDyna.h"

#include "base/Dinheiro.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/administracao/TabelasDinamicas.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/TeclaDecimal.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/Alteracoes.h"
#include "windows/Controlos.h"
#include "windows/GrelhasJanela.h"
#include "windows/Moldura.h"

#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using Barras::px;

// The caption is read as UTF-8 because it may hold accents, whereas the internal name and the
// format are plain Latin-1. Each column made here is editable, so one the user must not touch has
// to be hidden by the window.
Grelhas::Coluna colunaDyna(const char* nome, const char* legenda, Grelhas::TipoColuna tipo, const char* formato = "")
{
    Grelhas::Coluna c;
    c.nome = QString::fromLatin1(nome);
    c.legenda = QString::fromUtf8(legenda);
    c.tipo = tipo;
    c.formato = QString::fromLatin1(formato);
    c.editavel = true;
    return c;
}

// Blank means that the first colunas cells are null or hold nothing but spaces. A typed 0 is
// content, so a row with a price of 0 and nothing else is not blank.
bool linhaDynaVazia(const Grelhas::ModeloMemoria& m, int linha, int colunas)
{
    for (int c = 0; c < colunas; ++c) {
        const QVariant v = m.valor(linha, c);
        if (!v.isNull() && !v.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

// A cell as the service takes it: numbers without grouping, the decimal comma.
QString textoCelula(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 goes out as "0,3"
    // and 1234.5 as "1234,5".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return v.toString();
}

// Rows go out in the model's present order, so a sort before saving changes the order in which the
// service gets them. Blank rows are included, the bottom one too; columns from colunas onwards are
// left out.
std::vector<QStringList> linhasDyna(const Grelhas::ModeloMemoria& m, int colunas)
{
    std::vector<QStringList> r;
    for (int i = 0; i < m.rowCount(); ++i) {
        QStringList l;
        for (int c = 0; c < colunas; ++c)
            l << textoCelula(m.valor(i, c));
        r.push_back(l);
    }
    return r;
}

// Keeps one empty row at the bottom for a new row.
void garanteLinhaDyna(Grelhas::ModeloMemoria& m, int colunas)
{
    // Calling this again adds nothing while the bottom row is still blank, so the windows can call
    // it after any load, edit or deletion.
    const int n = m.rowCount();
    if (n == 0 || !linhaDynaVazia(m, n - 1, colunas))
        m.acrescentaLinha();
}

// Sorts the rows (the empty bottom row stays last): numbers as numbers, texts as text.
void ordenaDyna(Grelhas::ModeloMemoria& m, int coluna, bool numero, int colunas)
{
    std::vector<QVariantList> linhas = m.linhas();
    // The bottom row is set aside before sorting, since its blank cells would otherwise count as 0
    // or as empty text and move it up among the others.
    const bool vaziaNoFim = !linhas.empty() && linhaDynaVazia(m, m.rowCount() - 1, colunas);
    if (vaziaNoFim)
        linhas.pop_back();
    // Ascending, whichever column is chosen. The sort is stable, so rows with equal keys keep
    // their order: sorting by name and then by price leaves equal prices in name order.
    std::stable_sort(linhas.begin(), linhas.end(), [&](const QVariantList& a, const QVariantList& b) {
        if (numero) {
            // A cell that yields no number counts as 0, so a blank price falls after -5 and before
            // 3. Comparing numbers puts 9 before 10, which plain text would reverse. The strict
            // "less than" is what std::stable_sort requires.
            const double x = Dinheiro::numeroTecleado(a.value(coluna)).value_or(0);
            const double y = Dinheiro::numeroTecleado(b.value(coluna)).value_or(0);
            return x < y;
        }
        return Grelhas::comparaTextos(a.value(coluna).toString(), b.value(coluna).toString()) < 0;
    });
    // The blank row returns as a list without cells, since it held nothing worth keeping.
    if (vaziaNoFim)
        linhas.push_back(QVariantList());
    m.defineLinhas(std::move(linhas));
}

// The outcome of a save: its failure shown, or the confirmation. Whether it saved.
bool confirmaGravacaoDyna(const Resultado& r)
{
    if (!r) {
        Prompt::mostraFalha(r);
        return false;
    }
    Prompt::mensagem(QString::fromUtf8("Alteração efectuada com sucesso."), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                     QString::fromUtf8("Informação"));
    return true;
}

// Taking the array by reference fixes its size at two at compile time. Button 1 is wired here to
// close the window; button 0 is left for the caller to connect, as each window saves differently.
void botoesDyna(QWidget* janela, QPushButton* (&botoes)[2])
{
    botoes[0] = new QPushButton(QStringLiteral("&Guardar"), janela);
    botoes[0]->setObjectName(QStringLiteral("CmdMenu_0"));
    botoes[1] = new QPushButton(QStringLiteral("&Fechar"), janela);
    botoes[1]->setObjectName(QStringLiteral("CmdMenu_1"));
    botoes[1]->setToolTip(QStringLiteral("Fecha esta janela (Esc)"));
    for (QPushButton* b : botoes)
        b->setCursor(Qt::PointingHandCursor);
    QObject::connect(botoes[1], &QPushButton::clicked, janela, [janela] { Moldura::fecha(janela); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), janela);
    // The shortcut answers only while the focus is in this window or one of its children, so
    // several open windows can each have their own Esc.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(esc, &QShortcut::activated, janela, [janela] { Moldura::esc(janela, QApplication::focusWidget()); });
}

} // namespace

// ---- FrmDynaToc ------------------------------------------------------------------------------

FrmDynaToc::FrmDynaToc(QSqlDatabase db, QWidget* pai)
    : QWidget(pai)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
{
    using T = Grelhas::TipoColuna;
    // The column positions matter elsewhere: Carrega fills the cells by position and ordena treats
    // column 1 as the only text one.
    m_modelo = std::make_unique<Grelhas::ModeloMemoria>(QList<Grelhas::Coluna>{
        colunaDyna("codt", "Código", T::Numero, "0"), colunaDyna("nomet", "Nome", T::Texto),
        colunaDyna("ordemt", "Ordem", T::Numero, "0"), colunaDyna("sizet", "Tamanho", T::Numero, "0")});
    setObjectName(QStringLiteral("FrmDynaToc"));
    setWindowTitle(QString::fromUtf8("Editor Tabelas Dinâmicas"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->defineModelo(m_modelo.get());
    Grid->tabela()->setColumnWidth(0, px(1100));
    Grid->tabela()->setColumnWidth(1, px(3500));
    Grid->tabela()->setColumnWidth(2, px(1000));
    Grid->tabela()->setColumnWidth(3, px(1100));
    Janelas::enterAvancaLinha(Grid, 3);
    botoesDyna(this, CmdMenu);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(CmdMenu[0]);
    botoes->addWidget(CmdMenu[1]);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Grid, 1);
    l->addLayout(botoes);
    setFixedSize(px(7500), px(5200));

    // This must exist before Carrega runs at the end of the constructor, because Carrega clears
    // it.
    m_alteracoes = new Janelas::Alteracoes(this);
    connect(CmdMenu[0], &QPushButton::clicked, this, [this] { GravaTabelas(); });
    connect(Grid, &Grelhas::Grelha::edicaoConfirmada, this, [this] {
        m_alteracoes->marca();
        garanteLinhaDyna(*m_modelo, 4);
    });
    connect(Grid, &Grelhas::Grelha::linhaEliminada, this, [this] {
        m_alteracoes->marca();
        garanteLinhaDyna(*m_modelo, 4);
    });
    // The header shows no arrow, as sorting rearranges the model's rows once and later edits do
    // not keep them in order.
    Grid->tabela()->horizontalHeader()->setSortIndicatorShown(false);
    connect(Grid->tabela()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { ordena(c); });
    Carrega();
}

FrmDynaToc::~FrmDynaToc()
{
    // The model is a member and dies before the base class deletes the child grid, so the grid has
    // to let go of it first.
    Grid->defineModelo(nullptr);
}

void FrmDynaToc::Carrega()
{
    const ResultadoDe<std::vector<QStringList>> r = TabelasDinamicas::catalogo(m_db);
    if (!r)
        Prompt::mostraFalha(r);
    std::vector<QVariantList> linhas;
    if (r)
        for (const QStringList& l : *r)
            linhas.push_back({l.at(0), l.at(1), l.at(2), l.at(3)});
    m_modelo->defineLinhas(std::move(linhas));
    // The blank row is added before the change mark is cleared, so a freshly loaded catalogue does
    // not count as edited.
    garanteLinhaDyna(*m_modelo, 4);
    m_alteracoes->limpa();
}

void FrmDynaToc::ordena(int coluna)
{
    Grid->ordena(-1);
    // Columns 0, 2 and 3 sort as numbers and column 1, the name, as text. Any other index is
    // ignored.
    if (coluna >= 0 && coluna < 4)
        ordenaDyna(*m_modelo, coluna, coluna != 1, 4);
}

bool FrmDynaToc::GravaTabelas()
{
    if (!Controlos::numerosProntos(this))
        return false;
    // The cell being edited is committed first.
    CmdMenu[0]->setFocus();
    if (!confirmaGravacaoDyna(TabelasDinamicas::gravaCatalogo(m_db, linhasDyna(*m_modelo, 4))))
        return false;
    // Reached only after a successful save; a refused one leaves the changes marked, so they still
    // count as unsaved.
    m_alteracoes->limpa();
    return true;
}

void FrmDynaToc::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}

// ---- FrmDynaTab ------------------------------------------------------------------------------

namespace {
// Index 3 lies just past the three columns given to the helpers, so the blank test and the save
// ignore this cell. A sort moves whole rows, so the accepted code travels with its row.
constexpr int kColunaAceite = 3;   // the code last accepted in the row (hidden)
}

FrmDynaTab::FrmDynaTab(QSqlDatabase db, QWidget* pai)
    : QWidget(pai)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
{
    using T = Grelhas::TipoColuna;
    m_modelo = std::make_unique<Grelhas::ModeloMemoria>(QList<Grelhas::Coluna>{
        colunaDyna("cod", "Código", T::Texto), colunaDyna("nome", "Nome", T::Texto),
        colunaDyna("preco", "Preço", T::Numero, "#,##0.00"), colunaDyna("aceite", "aceite", T::Texto)});
    setObjectName(QStringLiteral("FrmDynaTab"));
    setWindowTitle(QString::fromUtf8("Manutenção Tabelas Dinâmicas"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto* rotulo = new QLabel(QStringLiteral("Tabela:"), this);
    CmbTab = new QComboBox(this);
    CmbTab->setObjectName(QStringLiteral("CmbTab"));
    CmbTab->setEditable(false);
    CmbTab->setMinimumWidth(px(3500));
    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->defineModelo(m_modelo.get());
    Grid->ocultaColuna(kColunaAceite);
    Grid->tabela()->setColumnWidth(1, px(3500));
    Janelas::enterAvancaLinha(Grid, 2);
    // Cell editors are created as children of the table's viewport, so that is where eventFilter
    // can see them appear.
    Grid->tabela()->viewport()->installEventFilter(this);
    imgPrint = new QToolButton(this);
    imgPrint->setObjectName(QStringLiteral("imgPrint"));
    imgPrint->setText(QStringLiteral("Imprimir"));
    botoesDyna(this, CmdMenu);
    auto* topo = new QHBoxLayout;
    topo->addWidget(rotulo);
    topo->addWidget(CmbTab, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(imgPrint);
    botoes->addStretch(1);
    botoes->addWidget(CmdMenu[0]);
    botoes->addWidget(CmdMenu[1]);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(Grid, 1);
    l->addLayout(botoes);
    setFixedSize(px(7500), px(5800));

    // Choosing another table loads its rows: it is no edit, but it asks before it drops one.
    m_alteracoes = new Janelas::Alteracoes(this);
    // The disconnection has to follow the creation of m_alteracoes, as there is nothing to
    // disconnect before it.
    disconnect(CmbTab, &QComboBox::activated, m_alteracoes, nullptr);
    connect(CmdMenu[0], &QPushButton::clicked, this, [this] { GravaCodigos(); });
    connect(imgPrint, &QToolButton::clicked, this, [this] { Janelas::imprimeGrelha(this, Grid, tituloImpressao()); });
    // When the user refuses to drop the edits, the list goes back to the table the grid still
    // holds. With entry 2 loaded and 5 picked, the index returns to 2, and m_aCarregar makes the
    // signal this raises return at once instead of reloading and losing the edits.
    connect(CmbTab, &QComboBox::currentIndexChanged, this, [this](int indice) {
        if (m_aCarregar)
            return;
        if (indice != m_tabelaCarregada && !m_alteracoes->podeDescartar()) {
            const QScopedValueRollback<bool> c(m_aCarregar, true);
            CmbTab->setCurrentIndex(m_tabelaCarregada);
            return;
        }
        CarregaCodigos();
    });
    connect(Grid, &Grelhas::Grelha::edicaoConfirmada, this, [this](int linha, int coluna) {
        if (m_aCarregar)
            return;
        m_alteracoes->marca();
        // The code is checked before the blank row is ensured: a refused code in a new row is put
        // back to empty, and if the rest of the row is blank no second blank row is added.
        if (coluna == 0)
            verificaCodigo(linha);
        garanteLinhaDyna(*m_modelo, 3);
    });
    connect(Grid, &Grelhas::Grelha::linhaEliminada, this, [this] {
        m_alteracoes->marca();
        garanteLinhaDyna(*m_modelo, 3);
    });
    Grid->tabela()->horizontalHeader()->setSortIndicatorShown(false);
    connect(Grid->tabela()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { ordena(c); });

    const ResultadoDe<QList<TabelasDinamicas::Tabela>> t = TabelasDinamicas::tabelas(m_db);
    if (!t)
        Prompt::mostraFalha(t);
    {
        // Adding the first item to a combo box selects it, which would start a load halfway
        // through the filling. The flag holds that back.
        const QScopedValueRollback<bool> c(m_aCarregar, true);
        if (t)
            for (const TabelasDinamicas::Tabela& x : *t)
                CmbTab->addItem(x.nome, x.codigo);
        // With no entry selected, choosing entry 0 below is a real change of index, so its signal
        // loads the first table once.
        CmbTab->setCurrentIndex(-1);
    }
    if (CmbTab->count() > 0)
        CmbTab->setCurrentIndex(0);
    else
        garanteLinhaDyna(*m_modelo, 3);
}

FrmDynaTab::~FrmDynaTab()
{
    Grid->defineModelo(nullptr);
}

void FrmDynaTab::CarregaCodigos()
{
    if (m_aCarregar)
        return;
    std::vector<QVariantList> linhas;
    if (CmbTab->currentIndex() >= 0) {
        const ResultadoDe<std::vector<QVariantList>> r = TabelasDinamicas::entradas(m_db, CmbTab->currentData().toLongLong());
        // The fourth cell repeats the stored code, so the first refused edit of a loaded row has a
        // value to go back to.
        if (!r)
            Prompt::mostraFalha(r);
        else
            for (const QVariantList& l : *r)
                linhas.push_back({l.at(0), l.at(1), l.at(2), l.at(0)});
    }
    const QScopedValueRollback<bool> c(m_aCarregar, true);
    m_modelo->defineLinhas(std::move(linhas));
    garanteLinhaDyna(*m_modelo, 3);
    // Recorded together with the rows, so that the list's handler can return to this entry if the
    // user keeps the edits.
    m_tabelaCarregada = CmbTab->currentIndex();
    m_alteracoes->limpa();
}

// Asks the service about the code just typed in a row. An accepted code is copied to the hidden
// column; a refused one is overwritten from it. With "A1" accepted, typing a refused "B2" brings
// "A1" back, and a new row goes back to empty.
void FrmDynaTab::verificaCodigo(int linha)
{
    if (CmbTab->currentIndex() < 0 || linha < 0 || linha >= m_modelo->rowCount())
        return;
    const QString codigo = m_modelo->valor(linha, 0).toString();
    const Resultado r = TabelasDinamicas::verificaCodigo(m_db, CmbTab->currentData().toLongLong(), codigo);
    // Both outcomes write to the model, and the flag keeps those writes from being handled as
    // further edits, which would check the code again.
    const QScopedValueRollback<bool> c(m_aCarregar, true);
    if (r) {
        m_modelo->defineValor(linha, kColunaAceite, codigo);
        return;
    }
    // The change is not taken, and the user is kept in the cell.
    m_modelo->defineValor(linha, 0, m_modelo->valor(linha, kColunaAceite));
    Prompt::mostraFalha(r);
    // Reopening the cell waits for the event loop, so that the edit now being confirmed can finish
    // first. The row may be gone by then, hence the new bounds check, and the call is dropped if
    // the window is destroyed.
    QTimer::singleShot(0, this, [this, linha] {
        if (linha >= m_modelo->rowCount())
            return;
        // The view may show rows in another order than the model, so the model's row is translated
        // to the view's before the cell is selected.
        const QModelIndex i = Grid->tabela()->model()->index(Grid->linhaVista(linha), 0);
        Grid->tabela()->setCurrentIndex(i);
        Grid->tabela()->edit(i);
    });
}

void FrmDynaTab::ordena(int coluna)
{
    Grid->ordena(-1);
    if (coluna >= 0 && coluna < 3) {
        const QScopedValueRollback<bool> c(m_aCarregar, true);
        // Only the price, column 2, sorts as a number; code and name sort as text.
        ordenaDyna(*m_modelo, coluna, coluna == 2, 3);
    }
}

bool FrmDynaTab::GravaCodigos()
{
    if (CmbTab->currentIndex() < 0)
        return false;   // no table chosen: nothing to save
    if (!Controlos::numerosProntos(this))
        return false;
    // Taking the focus from an open cell editor commits its text, so the rows gathered below
    // include the last thing typed.
    CmdMenu[0]->setFocus();
    if (!confirmaGravacaoDyna(
            TabelasDinamicas::gravaEntradas(m_db, CmbTab->currentData().toLongLong(), linhasDyna(*m_modelo, 3))))
        return false;
    m_alteracoes->limpa();
    return true;
}

QString FrmDynaTab::tituloImpressao() const { return QStringLiteral("Tabela de ") + CmbTab->currentText(); }

std::shared_ptr<Relatorios::Documento> FrmDynaTab::documento(QString* erro) const
{
    return Grid->documento(tituloImpressao(), erro);
}

// Acts when the child is polished, because when it is merely added it may not be fully constructed
// and the cast to QLineEdit could fail. The property marks an editor already treated, so the
// conversion is installed once on each. The event still goes on to the base class.
bool FrmDynaTab::eventFilter(QObject* objecto, QEvent* evento)
{
    // The price's editor turns a typed full stop into the decimal comma.
    if (objecto == Grid->tabela()->viewport() && evento->type() == QEvent::ChildPolished) {
        auto* e = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(evento)->child());
        if (e && e->objectName() == QLatin1String("editorNumero") && !e->property("virgulaDecimal").toBool()) {
            e->setProperty("virgulaDecimal", true);
            Teclas::virgulaDecimal(e);
        }
    }
    return QWidget::eventFilter(objecto, evento);
}

void FrmDynaTab::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
