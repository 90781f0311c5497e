/*
 * Shows and edits the discounts and special prices of one third party: family rows, article rows
 * and two personal levels. CarregaD fills the two grids, a change of current row copies that row
 * into the boxes of its sheet, and each save writes the boxes through the Terceiros services and
 * then reads the grids again. CodigoC and m_tipo say whose rows are read and written, so CarregaD
 * must run before any save. The flags in m_porGuardar record which parts hold choices not stored,
 * and both row changes and closing consult them before such choices are dropped.
 */
#include "windows/terceiros/FrmTerceirosDesc.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/Barras.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/TeclaDecimal.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/Alteracoes.h"
#include "windows/Controlos.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/terceiros/FrmTerceirosDescAlt.h"

#include <algorithm>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using ModMain::ctx;

namespace {

using Controlos::rotulo;

using Controlos::listaSimples;

// Chooses the entry of that exact text; a text the list does not hold leaves it as it is.
void escolheTexto(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly);
    // findText gives -1 for a text it does not find, and passing that on to setCurrentIndex would
    // clear the box.
    if (i >= 0)
        c->setCurrentIndex(i);
}

// A box with nothing chosen (index -1) and a box on its empty entry both give an empty text, so
// the two states are stored alike.
std::array<QString, 2> niveis(const QComboBox* a, const QComboBox* b)
{
    return {a->currentText(), b->currentText()};
}

Grelhas::Coluna colunaTexto(const QString& nome, const QString& legenda)
{
    Grelhas::Coluna c;
    c.nome = nome;
    c.legenda = legenda;
    return c;
}

// The largest price the article sheet's box takes from the user.
constexpr double kMaiorPreco = 99999;

} // namespace

// Builds an empty window: the lists of choices are filled, but no third party is loaded. The
// caller still has to call CarregaD and CarregaP. constroi comes first because CarregaCombos fills
// the boxes it creates.
FrmTerceirosDesc::FrmTerceirosDesc(QSqlDatabase db, const QString& sTipo, QWidget* pai)
    : QDialog(pai), m_db(std::move(db)), m_tipo(sTipo)
{
    setObjectName(QStringLiteral("FrmTerceirosDesc"));
    setWindowTitle(QStringLiteral("Descontos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    constroi();
    CarregaCombos();
    // The user's choices in the boxes, each part of the window on its own: a family's levels, an
    // article's levels and price, the personal levels.
    m_alteracoes = new Janelas::Alteracoes(this);
    // activated comes only from the user's own choice, not from setCurrentIndex, so filling the
    // boxes from a grid row does not mark them as changed.
    for (QComboBox* c : {TxtFam, CmbFD[0], CmbFD[1]})
        connect(c, &QComboBox::activated, this, [this] { alterada(Familia); });
    for (QComboBox* c : {CmbAD[0], CmbAD[1]})
        connect(c, &QComboBox::activated, this, [this] { alterada(Artigo); });
    connect(TxtPreco, &QDoubleSpinBox::valueChanged, this, [this] {
        // Unlike activated, valueChanged also fires when the code calls setValue. The focus test
        // keeps a price loaded from a grid row from counting as something the user typed.
        if (TxtPreco->hasFocus())
            alterada(Artigo);
    });
    for (QComboBox* c : {CmbPDesc1, CmbPDesc2})
        connect(c, &QComboBox::activated, this, [this] { alterada(Pessoais); });
}

FrmTerceirosDesc::~FrmTerceirosDesc() = default;

// Creates the controls, lays them out and connects them. Each widget and model gets the window or
// one of its sheets as parent, so Qt deletes them with the window and the destructor has nothing
// to free.
void FrmTerceirosDesc::constroi()
{
    auto* raiz = new QVBoxLayout(this);
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("Descontos por familia"));
    TabStrip1->addTab(QStringLiteral("Descontos por artigo"));
    raiz->addWidget(TabStrip1);
    folhas = new QStackedWidget(this);
    raiz->addWidget(folhas, 1);

    // Family sheet.
    Folha[0] = new QWidget(folhas);
    Folha[0]->setObjectName(QStringLiteral("Folha(0)"));
    auto* gf = new QGridLayout(Folha[0]);
    TxtFam = listaSimples(QStringLiteral("TxtFam"), Folha[0]);
    gf->addWidget(rotulo(QString::fromUtf8("Família"), Folha[0]), 0, 0);
    gf->addWidget(TxtFam, 0, 1, 1, 3);
    // Label and box of each level sit side by side: level 0 takes grid columns 0 and 1, level 1
    // takes columns 2 and 3, which leaves column 4 to the save button.
    for (int i = 0; i < 2; ++i) {
        CmbFD[i] = listaSimples(QStringLiteral("CmbFD(%1)").arg(i), Folha[0]);
        gf->addWidget(rotulo(QStringLiteral("Desconto %1").arg(i + 1), Folha[0]), 1, i * 2);
        gf->addWidget(CmbFD[i], 1, i * 2 + 1);
    }
    CmdSaveF = new QPushButton(QStringLiteral("Guardar"), Folha[0]);
    CmdSaveF->setObjectName(QStringLiteral("CmdSaveF"));
    gf->addWidget(CmdSaveF, 1, 4);
    gf->addWidget(rotulo(QString::fromUtf8("Descontos por família"), Folha[0]), 2, 0, 1, 5);
    GridF = new Grelhas::Grelha(Folha[0]);
    GridF->setObjectName(QStringLiteral("GridF"));
    // The order of these columns is a contract: CarregaD fills the cells in this order, and the
    // row and delete handlers read them by number (1 and 2 the levels, 3 the family code).
    m_familias = new Grelhas::ModeloMemoria({colunaTexto(QStringLiteral("familia"), QString::fromUtf8("Família")),
                                             colunaTexto(QStringLiteral("d1"), QStringLiteral("D.1")),
                                             colunaTexto(QStringLiteral("d2"), QStringLiteral("D.2")),
                                             colunaTexto(QStringLiteral("codigo"), QString())},
                                            this);
    GridF->defineModelo(m_familias);
    // The code is needed to find and delete the row but is not for the user to see. Hiding the
    // column leaves its value readable through m_familias.
    GridF->ocultaColuna(3);
    gf->addWidget(GridF, 3, 0, 1, 5);

    // Article sheet.
    Folha[1] = new QWidget(folhas);
    Folha[1]->setObjectName(QStringLiteral("Folha(1)"));
    auto* ga = new QGridLayout(Folha[1]);
    TxtCodA = new QLineEdit(Folha[1]);
    TxtCodA->setObjectName(QStringLiteral("TxtCodA"));
    TxtCodA->setReadOnly(true);
    picProcuraTer = Controlos::botaoProcura(QStringLiteral("picProcuraTer"), Folha[1]);
    TxtArt = new QLineEdit(Folha[1]);
    TxtArt->setObjectName(QStringLiteral("TxtArt"));
    TxtArt->setReadOnly(true);
    ga->addWidget(rotulo(QStringLiteral("Código:"), Folha[1]), 0, 0);
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(TxtCodA);
    codigo->addWidget(picProcuraTer);
    ga->addLayout(codigo, 0, 1);
    ga->addWidget(rotulo(QStringLiteral("Artigo"), Folha[1]), 0, 2);
    ga->addWidget(TxtArt, 0, 3, 1, 2);
    for (int i = 0; i < 2; ++i) {
        CmbAD[i] = listaSimples(QStringLiteral("CmbAD(%1)").arg(i), Folha[1]);
        ga->addWidget(rotulo(QStringLiteral("Desconto %1").arg(i + 1), Folha[1]), 1, i * 2);
        ga->addWidget(CmbAD[i], 1, i * 2 + 1);
    }
    auto* valor = new Controlos::CaixaValor(Folha[1]);
    TxtPreco = valor;
    TxtPreco->setObjectName(QStringLiteral("TxtPreco"));
    TxtPreco->setDecimals(4);
    // This is only the starting limit. GridA_RowColChange moves the maximum up for a row with a
    // larger price and back again for the next row.
    TxtPreco->setRange(0, kMaiorPreco);
    TxtPreco->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Controlos::fazCaixaDinheiro(valor, 4);
    Teclas::virgulaDecimal(TxtPreco);
    ga->addWidget(rotulo(QStringLiteral("Preço:"), Folha[1]), 2, 0);
    ga->addWidget(TxtPreco, 2, 1);
    CmdSaveA = new QPushButton(QStringLiteral("Guardar"), Folha[1]);
    CmdSaveA->setObjectName(QStringLiteral("CmdSaveA"));
    ga->addWidget(CmdSaveA, 2, 4);
    ga->addWidget(rotulo(QStringLiteral("Descontos por artigo"), Folha[1]), 3, 0, 1, 5);
    GridA = new Grelhas::Grelha(Folha[1]);
    GridA->setObjectName(QStringLiteral("GridA"));
    // Here the code is the visible first column, unlike in the family grid. Other methods read by
    // number: 0 the code, 1 the name, 2 and 3 the levels, 4 the price as text.
    m_artigos = new Grelhas::ModeloMemoria({colunaTexto(QStringLiteral("codigo"), QStringLiteral("Cód.")),
                                            colunaTexto(QStringLiteral("artigo"), QStringLiteral("Artigo")),
                                            colunaTexto(QStringLiteral("d1"), QStringLiteral("D.1")),
                                            colunaTexto(QStringLiteral("d2"), QStringLiteral("D.2")),
                                            colunaTexto(QStringLiteral("preco"), QStringLiteral("Preço"))},
                                           this);
    GridA->defineModelo(m_artigos);
    ga->addWidget(GridA, 4, 0, 1, 5);

    // The pages must go in the same order as the tabs, because the tab's index is passed straight
    // to setCurrentIndex of the stack: tab 0 shows the families, tab 1 the articles.
    folhas->addWidget(Folha[0]);
    folhas->addWidget(Folha[1]);

    // Personal levels and buttons.
    auto* pessoais = new QHBoxLayout;
    pessoais->addWidget(rotulo(QStringLiteral("Descontos pessoais"), this));
    CmbPDesc1 = listaSimples(QStringLiteral("CmbPDesc1"), this);
    CmbPDesc2 = listaSimples(QStringLiteral("CmbPDesc2"), this);
    pessoais->addWidget(CmbPDesc1);
    pessoais->addWidget(rotulo(QStringLiteral("+"), this));
    pessoais->addWidget(CmbPDesc2);
    pessoais->addStretch(1);
    raiz->addLayout(pessoais);
    auto* botoes = new QHBoxLayout;
    CmdAgrupada = new QPushButton(QString::fromUtf8("&Alteração agrupada de preços"), this);
    CmdAgrupada->setObjectName(QStringLiteral("CmdAgrupada"));
    cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    botoes->addWidget(CmdAgrupada);
    botoes->addStretch(1);
    botoes->addWidget(cmdSair);
    raiz->addLayout(botoes);

    // The grids only show rows. Values change through the boxes above them, so that each change
    // passes through a save command.
    for (Grelhas::Grelha* g : {GridF, GridA})
        g->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every column in sight at the window's fixed width.
    for (const auto& [coluna, largura] : {std::pair{0, 220}, std::pair{1, 60}, std::pair{2, 60}})
        GridF->tabela()->setColumnWidth(coluna, largura);
    for (const auto& [coluna, largura] :
         {std::pair{0, 80}, std::pair{1, 150}, std::pair{2, 45}, std::pair{3, 45}, std::pair{4, 70}})
        GridA->tabela()->setColumnWidth(coluna, largura);
    // Its fixed size, wider when its price box needs it to show the largest amount whole.
    setFixedSize(std::max(Barras::twipsParaPixeis(7000), minimumSizeHint().width()), Barras::twipsParaPixeis(6180));

    // The tab bar holds no pages of its own; this connection is what makes the sheet follow the
    // chosen tab.
    connect(TabStrip1, &QTabBar::currentChanged, folhas, &QStackedWidget::setCurrentIndex);
    connect(CmdSaveF, &QPushButton::clicked, this, [this] { CmdSaveF_Click(); });
    connect(CmdSaveA, &QPushButton::clicked, this, [this] { CmdSaveA_Click(); });
    connect(CmdAgrupada, &QPushButton::clicked, this, [this] { CmdAgrupada_Click(); });
    connect(cmdSair, &QPushButton::clicked, this, [this] { cmdSair_Click(); });
    connect(picProcuraTer, &QToolButton::clicked, this, [this] { picProcuraTer_Click(); });
    // A table view gets its selection model together with its model, so these two connections have
    // to stay after the defineModelo calls.
    connect(GridF->tabela()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { GridF_RowColChange(); });
    connect(GridA->tabela()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { GridA_RowColChange(); });
    // The handlers answer through the bool pointer while the signal is being emitted, so the
    // connection must stay a direct one.
    connect(GridF, &Grelhas::Grelha::antesDeEliminar, this, &FrmTerceirosDesc::antesDeEliminarF);
    connect(GridA, &Grelhas::Grelha::antesDeEliminar, this, &FrmTerceirosDesc::antesDeEliminarA);
}

// Built afresh on each call from the current CodigoC, so reads and writes follow the third party
// last given to CarregaD.
Terceiros::TitularCondicoes FrmTerceirosDesc::titular() const
{
    return {m_tipo, CodigoC};
}

void FrmTerceirosDesc::falhaBD(const Resultado& r)
{
    // The code goes before the message when there is one: code "12" and message "texto" show as
    // "12 texto". Without a code the message stands alone, with no leading space.
    Prompt::mostraFalha(r, {r.codigo.isEmpty() ? r.mensagem : r.codigo + QLatin1Char(' ') + r.mensagem,
                            QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
}

bool FrmTerceirosDesc::mostra(const Terceiros::ResultadoCondicoes& r)
{
    if (!r)
        falhaBD(r);
    return r.ok;
}

// Fills the family list and the six level boxes. When the families cannot be read the list stays
// empty, its index stays -1, and CmdSaveF_Click then writes nothing.
void FrmTerceirosDesc::CarregaCombos()
{
    TxtFam->clear();
    if (const auto f = Terceiros::leFamilias(m_db)) {
        // The family's code travels as the item's data. GridF_RowColChange finds the entry by it
        // and CmdSaveF_Click stores it, so two families of the same name stay apart.
        for (const Terceiros::FamiliaCondicoes& l : *f)
            TxtFam->addItem(l.sNome, l.lCodigo);
    } else {
        falhaBD(f);
    }
    if (TxtFam->count() > 0)
        TxtFam->setCurrentIndex(0);
    const ResultadoDe<QStringList> codigos = Terceiros::leCodigosNiveis(m_db);
    if (!codigos)
        falhaBD(codigos);
    for (QComboBox* c : {CmbFD[0], CmbFD[1], CmbAD[0], CmbAD[1], CmbPDesc1, CmbPDesc2}) {
        c->clear();
        // The empty entry at index 0 lets the user take a level away, and it is what CarregaP
        // resets the personal boxes to.
        c->addItem(QString());
        c->addItems(*codigos);
        // Adding the first item to an empty combo box selects it, so the choice is cleared once
        // the list is complete.
        c->setCurrentIndex(-1);
    }
}

void FrmTerceirosDesc::alterada(int partes)
{
    // Flags add up: with Familia (1) pending, a change to an article (2) gives 3, and both parts
    // are then tracked.
    m_porGuardar |= partes;
    m_alteracoes->marca();
}

void FrmTerceirosDesc::guardada(int partes)
{
    // Clears just the given parts. From 3, storing the family (1) leaves 2, so the window stays
    // marked as changed for the article; only at 0 is the mark removed.
    m_porGuardar &= ~partes;
    if (m_porGuardar)
        m_alteracoes->marca();
    else
        m_alteracoes->limpa();
}

// Looks only at the given parts. With 5 pending (family and personal levels), a call for Familia
// asks the user; a yes leaves 4, so the personal levels are still pending, and a no leaves 5 as it
// was.
bool FrmTerceirosDesc::podeLargar(int partes)
{
    if (!(m_porGuardar & partes))
        return true;
    if (!m_alteracoes->podeDescartar())
        return false;
    guardada(partes);
    return true;
}

// Handing rows to the models can move the current row, which runs the row handlers inside this
// call. While m_aCarregar is true they leave a part with pending choices alone and ask nothing.
// The rollback object restores the flag on leaving the method, whichever way that happens.
void FrmTerceirosDesc::CarregaD(qint32 codigo)
{
    // The rows read again move the grids' current rows: the boxes are not the user's to lose
    // to that.
    const QScopedValueRollback<bool> carregando(m_aCarregar, true);
    // Must be set before the read, since titular() takes the code from it.
    CodigoC = codigo;
    const ResultadoDe<Terceiros::DescontosTerceiro> d = Terceiros::leDescontos(m_db, titular());
    if (!d)
        falhaBD(d);
    std::vector<QVariantList> familias;
    for (const Terceiros::DescontoFamilia& f : d->familias)
        familias.push_back({f.sNome, f.sNiveis[0], f.sNiveis[1], f.sFamilia});
    // An empty list gets one blank row. Its empty code is how the row and delete handlers
    // recognise it and do nothing with it.
    if (familias.empty())
        familias.push_back({QString(), QString(), QString(), QString()});
    m_familias->defineLinhas(std::move(familias));
    // The price as every grid shows a figure; it reads back as a typed number
    // (Dinheiro::numeroTecleado).
    std::vector<QVariantList> artigos;
    for (const Terceiros::DescontoArtigo& a : d->artigos)
        artigos.push_back({a.sArtigo, a.sNome, a.sNiveis[0], a.sNiveis[1], Dinheiro::textoGeral(a.dblPreco)});
    if (artigos.empty())
        artigos.push_back({QString(), QString(), QString(), QString(), QString()});
    m_artigos->defineLinhas(std::move(artigos));
}

// Reads by the code it is given and does not touch CodigoC, so the later save of these levels
// still depends on CarregaD having been called for the same third party.
void FrmTerceirosDesc::CarregaP(qint32 codigo)
{
    // Both boxes go back to the empty entry first, because escolheTexto leaves a box alone when
    // the list lacks the text, and the levels of the third party shown before would stay.
    CmbPDesc1->setCurrentIndex(0);
    CmbPDesc2->setCurrentIndex(0);
    const ResultadoDe<std::array<QString, 2>> p = Terceiros::leDescontosPessoais(m_db, {m_tipo, codigo});
    if (!p)
        return;
    escolheTexto(CmbPDesc1, (*p)[0]);
    escolheTexto(CmbPDesc2, (*p)[1]);
    // The boxes now come from the database, so an earlier choice in them is no longer pending.
    guardada(Pessoais);
}

// Copies the grid's current family row into the boxes. A missing row or the blank row changes
// nothing.
void FrmTerceirosDesc::GridF_RowColChange()
{
    const int l = GridF->linhaActual();
    if (l < 0)
        return;
    const QString codigo = m_familias->valor(l, 3).toString();
    if (codigo.isEmpty())
        return;
    // A family's levels chosen and not stored stay unless the user lets them go.
    if ((m_aCarregar && (m_porGuardar & Familia)) || !podeLargar(Familia))
        return;
    // The grid holds the code as text while the list's data is a number, hence the conversion
    // before the search.
    const int i = TxtFam->findData(codigo.toInt());
    if (i >= 0)
        TxtFam->setCurrentIndex(i);
    escolheTexto(CmbFD[0], m_familias->valor(l, 1).toString());
    escolheTexto(CmbFD[1], m_familias->valor(l, 2).toString());
}

void FrmTerceirosDesc::GridA_RowColChange()
{
    const int l = GridA->linhaActual();
    if (l < 0)
        return;
    const QString codigo = m_artigos->valor(l, 0).toString();
    if (codigo.isEmpty())
        return;
    // During a reload, pending article choices win silently over the row. Outside a reload the
    // user is asked, and a refusal leaves the boxes as they are although the grid's current row
    // has moved.
    if ((m_aCarregar && (m_porGuardar & Artigo)) || !podeLargar(Artigo))
        return;
    TxtCodA->setText(codigo);
    TxtArt->setText(m_artigos->valor(l, 1).toString());
    escolheTexto(CmbAD[0], m_artigos->valor(l, 2).toString());
    escolheTexto(CmbAD[1], m_artigos->valor(l, 3).toString());
    // The row's price, whole: one above what the box takes from the user (the grouped change
    // takes more) widens the box to it, so that it shows and saves as it stands; never the price
    // of the row shown before.
    const double preco = std::max(0.0, Dinheiro::numeroTecleado(m_artigos->valor(l, 4)).value_or(0));
    // The maximum must be set before the value, because the box cuts a value down to its limit:
    // 150000 under the old limit of 99999 would show as 99999. For a following row at 20 the limit
    // returns to 99999 and the value becomes 20.
    TxtPreco->setMaximum(std::max(kMaiorPreco, preco));
    TxtPreco->setValue(preco);
}

void FrmTerceirosDesc::picProcuraTer_Click()
{
    if (const std::optional<QString> codigo = FrmLocaliza::escolheArtigo(m_db, this); codigo && !codigo->isEmpty()) {
        TxtCodA->setText(*codigo);
        // TxtCodA is read-only and has no change signal connected, so the new code has to be
        // marked as pending here. A search that returns no code leaves the sheet untouched.
        alterada(Artigo);
    }
}

void FrmTerceirosDesc::CmdSaveF_Click()
{
    // With no family chosen the first test stops the write. The pending flag is cleared only after
    // a successful one.
    if (TxtFam->currentIndex() >= 0
        && mostra(Terceiros::gravaDescontoFamilia(m_db, ctx().iCodUtil, titular(), TxtFam->currentData().toInt(),
                                                  niveis(CmbFD[0], CmbFD[1]))))
        guardada(Familia);
    // Runs after a failure too. The flag is then still set, so the reload keeps the user's choices
    // in the boxes; after a success they follow the grid's current row.
    CarregaD(CodigoC);
}

void FrmTerceirosDesc::CmdSaveA_Click()
{
    // A false result ends the click before the price is read: nothing is written and the grids are
    // not reloaded.
    if (!Controlos::numerosProntos(this))
        return;
    if (!TxtCodA->text().isEmpty()
        && mostra(Terceiros::gravaDescontoArtigo(m_db, ctx().iCodUtil, titular(), TxtCodA->text(),
                                                 niveis(CmbAD[0], CmbAD[1]), TxtPreco->value())))
        guardada(Artigo);
    CarregaD(CodigoC);
}

bool FrmTerceirosDesc::GravaDescontosPessoais()
{
    if (!mostra(Terceiros::gravaDescontosPessoais(m_db, ctx().iCodUtil, titular(), niveis(CmbPDesc1, CmbPDesc2))))
        return false;
    guardada(Pessoais);
    return true;
}

// Deletes the family row in the database and reports through cancelar. It is false only when the
// delete succeeded, so a refusal, a failure or a "no" all cancel the removal from the grid.
void FrmTerceirosDesc::antesDeEliminarF(int linha, bool* cancelar)
{
    const QString codigo = m_familias->valor(linha, 3).toString();
    // The empty code is tested first, so the blank row is turned down without asking the user.
    if (codigo.isEmpty() || Prompt::mensagem(Terceiros::perguntaEliminarDesconto()) != Prompt::Sim) {
        *cancelar = true;
        return;
    }
    *cancelar = !mostra(Terceiros::eliminaDescontoFamilia(m_db, ctx().iCodUtil, titular(), codigo.toInt()));
}

// Works as antesDeEliminarF does, but the article's key is its text code from column 0 and is
// passed on without conversion.
void FrmTerceirosDesc::antesDeEliminarA(int linha, bool* cancelar)
{
    const QString codigo = m_artigos->valor(linha, 0).toString();
    if (codigo.isEmpty() || Prompt::mensagem(Terceiros::perguntaEliminarDesconto()) != Prompt::Sim) {
        *cancelar = true;
        return;
    }
    *cancelar = !mostra(Terceiros::eliminaDescontoArtigo(m_db, ctx().iCodUtil, titular(), codigo));
}

void FrmTerceirosDesc::CmdAgrupada_Click()
{
    // Stored before the other window opens, because a successful grouped change calls CarregaP
    // here and fills the personal boxes from the database again.
    GravaDescontosPessoais();
    FrmTerceirosDescAlt alt(m_db, this, this);
    const int l = GridA->linhaActual();
    if (l >= 0) {
        // Offers the current article's code and price as a starting point. The article list itself
        // stays empty until the user refreshes it or picks a family.
        alt.txtCodArt->setText(m_artigos->valor(l, 0).toString());
        if (const std::optional<double> preco = Dinheiro::numeroTecleado(m_artigos->valor(l, 4)))
            alt.TxtPreco->setValue(*preco);
    }
    alt.exec();
}

// The personal levels are written first and the question about the other two parts comes after. A
// user who then chooses to stay has the personal levels already stored.
void FrmTerceirosDesc::cmdSair_Click()
{
    // A refused or failed save keeps the window open with what the user chose; so does a
    // family's or an article's entry not stored with its "Guardar", unless the user lets it go.
    if (GravaDescontosPessoais() && podeLargar(Familia | Artigo))
        accept();
}

// Qt sends a resize event before a window is first shown, so the background is also painted at the
// start without a call in the constructor.
void FrmTerceirosDesc::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
