/*
 * Builds a modal window that lists the components of a source document, lets the user edit them
 * and launches the production document. Form_Load reads the source first, since its mode decides
 * whether the rest is loaded, whether a number is proposed and whether the type may be changed;
 * the types, warehouses and rows follow. The rows sit in an in-memory model that ends in a blank
 * row for additions, so reading the lines stops one row short. m_aCarregar silences the handlers
 * while the code itself changes lists or cells. On launch, GeraDoc packs fields and rows into one
 * request for Producao::geraDoc.
 */
#include "windows/documentos/FrmStkProd.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/Numeracao.h"
#include "data/artigos/Artigos.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/Controlos.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/documentos/GravacaoComMensagem.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>

using Producao::Linha;
using Producao::Modo;

namespace {

using Barras::px;

// The client area at design size, and the grid's place in it.
constexpr int kLarguraProducao = 9225;
constexpr int kAlturaProducao = 4965;
constexpr int kGrelhaEsquerda = 135, kGrelhaTopo = 1260, kGrelhaLargura = 8925, kGrelhaAltura = 2805;
// With this size the two distances below come to 9225 - 7740 - 1230 = 255 from the button's right
// side to the window's, and 4965 - 4320 = 645 from its top to the window's bottom.
constexpr int kBotaoLargura = 1230, kBotaoAltura = 465;
// The button's right edge and top, from the right and bottom of the client area.
constexpr int kBotaoDireita = kLarguraProducao - 7740 - kBotaoLargura, kBotaoTopo = kAlturaProducao - 4320;

// The order is shared: colunasProducao, celulas and the width table in constroi list their entries
// by position in this same order, so a new column must be added to each of them. The last entry is
// not a column but their count, 8.
enum ColunaProducao { ProdCodigo, ProdDescricao, ProdQuantidade, ProdCusto, ProdCustoTotal, ProdIva, ProdCor, ProdTamanho, kColunasProducao };

// The total is the one column closed to typing, because celulaEditada works it out from quantity
// and unit cost.
QList<Grelhas::Coluna> colunasProducao()
{
    using Grelhas::TipoColuna;
    auto c = [](const char* nome, const char* legenda, TipoColuna tipo, bool editavel) {
        Grelhas::Coluna k;
        k.nome = QString::fromLatin1(nome);
        k.legenda = QString::fromUtf8(legenda);
        k.tipo = tipo;
        k.editavel = editavel;
        return k;
    };
    return {c("codart", "Cod.Art.", TipoColuna::Texto, true),        c("descricao", "Descrição", TipoColuna::Texto, true),
            c("quant", "Quant.", TipoColuna::Numero, true),          c("custo", "Custo Un.", TipoColuna::Numero, true),
            c("custototal", "Custo Total", TipoColuna::Numero, false), c("iva", "Iva", TipoColuna::Numero, true),
            c("cor", "Côr", TipoColuna::Texto, true),                c("tamanho", "Tamanho", TipoColuna::Texto, true)};
}

// Eight null cells, not zeros or empty texts: celulaEditada relies on the null to know which
// figures of a new line were never filled.
QVariantList linhaVazia() { return QVariantList(kColunasProducao); }

// One value per column, in the order of ColunaProducao.
QVariantList celulas(const Linha& l)
{
    return {l.sCodigo, l.sDescricao, l.dQuantidade, l.dCusto, l.dCustoTotal, l.dIva, l.sCor, l.sTamanho};
}

// A number cell: Null (never given a value) is 0.

QLabel* rotuloEm(const QString& texto, QWidget* pai, int esquerda, int topo, int largura = 1500)
{
    QLabel* l = Controlos::rotulo(texto, pai);
    l->setGeometry(px(esquerda), px(topo), px(largura), px(240));
    return l;
}

} // namespace

// An invalid connection is replaced by the company database. The model must exist before constroi
// runs, because constroi hands it to the grid.
FrmStkProd::FrmStkProd(QSqlDatabase db, const QVariant& chaveOrigem, int docProd, QWidget* pai)
    : QDialog(pai)
    , STKChave(chaveOrigem)
    , iDocProd(docProd)
    , m_db(db.isValid() ? db : ModBD::bdEmpresa())
    , m_modelo(std::make_unique<Grelhas::ModeloMemoria>(colunasProducao()))
{
    constroi();
}

// The grid is a child widget, deleted by the QWidget base only after the members are gone,
// m_modelo among them. Detaching the model here keeps the grid from holding a pointer to a
// destroyed one.
FrmStkProd::~FrmStkProd()
{
    if (Grid)
        Grid->defineModelo(nullptr);
}

// The window is shown even when loading ended in Erro; the user then sees it with the error label
// and empty lists.
void FrmStkProd::mostra(QSqlDatabase db, const QVariant& chaveOrigem, int docProd, QWidget* pai)
{
    FrmStkProd f(db, chaveOrigem, docProd, pai);
    f.Form_Load();
    f.exec();
}

void FrmStkProd::constroi()
{
    setObjectName(QStringLiteral("frmStkProd"));
    setWindowTitle(QStringLiteral("Lança produção"));
    setModal(true);
    setSizeGripEnabled(true);

    rotuloEm(QStringLiteral("Documento"), this, 135, 75);
    CmbDoc = Controlos::lista(QStringLiteral("CmbDoc"), this);
    CmbDoc->setGeometry(px(135), px(315), px(2535), px(315));
    // Stays closed unless Form_Load fails to find the proposed type in the list and the document
    // is a new one.
    CmbDoc->setEnabled(false);

    rotuloEm(QStringLiteral("Número"), this, 2842, 75);
    TxtNum = Controlos::caixa(QStringLiteral("TxtNum"), this);
    TxtNum->setGeometry(px(2842), px(315), px(1755), px(315));
    TxtNum->setMaxLength(14);
    TxtNum->setEnabled(false);

    rotuloEm(QStringLiteral("Data"), this, 4770, 75);
    TxtData = new QDateEdit(this);
    TxtData->setObjectName(QStringLiteral("TxtData"));
    TxtData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    TxtData->setCalendarPopup(true);
    TxtData->setDate(QDate::currentDate());
    // The whole date is seen; the boxes to its right make room when the font asks for more.
    const int larguraData = qMax(px(1275), TxtData->sizeHint().width());
    TxtData->setGeometry(px(4770), px(315), larguraData, px(315));
    // How far the two boxes after the date must move right to keep a gap of 90 units. At design
    // width the date ends at 4770 + 1275 = 6045, and 6045 + 90 is below 6210, so the shift is 0; a
    // date box 1400 units wide would give 4770 + 1400 + 90 - 6210 = 50.
    const int desvio = qMax(0, px(4770) + larguraData + px(90) - px(6210));

    rotuloEm(QStringLiteral("Guia"), this, 6210, 75)->move(px(6210) + desvio, px(75));
    TxtGuia = Controlos::caixa(QStringLiteral("TxtGuia"), this);
    TxtGuia->setGeometry(px(6210) + desvio, px(315), px(1155), px(315));
    TxtGuia->setMaxLength(20);
    TxtGuia->setEnabled(false);

    rotuloEm(QStringLiteral("Encomenda"), this, 7470, 75)->move(px(7470) + desvio, px(75));
    txtEnc = Controlos::caixa(QStringLiteral("txtEnc"), this);
    txtEnc->setGeometry(px(7470) + desvio, px(315), px(1155), px(315));
    txtEnc->setMaxLength(20);
    txtEnc->setEnabled(false);

    rotuloEm(QStringLiteral("Terceiro:"), this, 180, 660);
    TxtCod = Controlos::caixaNumero(QStringLiteral("TxtCod"), this);
    TxtCod->setGeometry(px(180), px(900), px(1290), px(270));
    TxtCod->setEnabled(false);

    txtNome = Controlos::lista(QStringLiteral("txtNome"), this);
    txtNome->setGeometry(px(1620), px(855), px(3435), px(315));
    txtNome->setEnabled(false);

    rotuloEm(QStringLiteral("Armazém"), this, 5130, 615);
    CmbArm = Controlos::lista(QStringLiteral("CmbArm"), this);
    CmbArm->setGeometry(px(5130), px(855), px(2250), px(315));

    labTipo = new QLabel(this);
    labTipo->setObjectName(QStringLiteral("labTipo"));
    QFont negrito = labTipo->font();
    negrito.setBold(true);
    labTipo->setFont(negrito);
    labTipo->setGeometry(px(7560), px(900), px(1500), px(240));

    // The rows are the document's lines in their order: no filter row, no sorting.
    Grid = new Grelhas::Grelha(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->linhaFiltros()->hide();
    Grid->defineModelo(m_modelo.get());
    Grid->setGeometry(px(kGrelhaEsquerda), px(kGrelhaTopo), px(kGrelhaLargura), px(kGrelhaAltura));
    QHeaderView* cabecalho = Grid->tabela()->horizontalHeader();
    cabecalho->setSectionsClickable(false);
    cabecalho->setSortIndicatorShown(false);
    // Every caption seen whole; the description takes the width the others leave.
    const int larguras[kColunasProducao] = {1100, 2600, 800, 900, 1000, 600, 800, 900};
    for (int c = 0; c < kColunasProducao; ++c)
        cabecalho->resizeSection(c, qMax(px(larguras[c]), cabecalho->sectionSizeHint(c)));
    cabecalho->setSectionResizeMode(ProdDescricao, QHeaderView::Stretch);
    // Key presses go to the table, not to the dialog, so F9 has to be caught by filtering the
    // table's events.
    Grid->tabela()->installEventFilter(this);

    cmdOk = new QPushButton(QStringLiteral("Lança produção"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->resize(qMax(px(kBotaoLargura), cmdOk->sizeHint().width()), px(kBotaoAltura));
    // Otherwise QDialog could take Enter in one of the fields as a press of this button and launch
    // the production.
    cmdOk->setAutoDefault(false);

    // The window widens past its design size when the shifted order box would not fit with its
    // margin of 135 units.
    resize(qMax(px(kLarguraProducao), txtEnc->geometry().right() + px(135)), px(kAlturaProducao));

    // Clearing the list or setting no choice also signals, with index -1; there is no type to
    // number then.
    connect(CmbDoc, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            propoeNumero();
    });
    connect(Grid, &Grelhas::Grelha::edicaoConfirmada, this,
            [this](int linha, int col, const QVariant&) { celulaEditada(linha, col); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
}

void FrmStkProd::resizeEvent(QResizeEvent* e)
{
    // A resize can arrive before constroi has created the grid, hence the test below.
    QDialog::resizeEvent(e);
    if (!Grid)
        return;
    // The grid takes what the window gains beyond its design size; the button keeps its place
    // from the bottom right corner.
    const int largura = qMax(px(kGrelhaLargura), width() - px(kLarguraProducao - kGrelhaLargura));
    // What lies outside the grid is constant: 4965 - 2805 = 2160 units in height and 9225 - 8925 =
    // 300 in width. A client area 5965 units high so gives a grid of 3805, and one below design
    // size leaves it at 2805.
    const int altura = qMax(px(kGrelhaAltura), height() - px(kAlturaProducao - kGrelhaAltura));
    Grid->setGeometry(px(kGrelhaEsquerda), px(kGrelhaTopo), largura, altura);
    cmdOk->move(width() - px(kBotaoDireita) - cmdOk->width(), height() - px(kBotaoTopo));
}

bool FrmStkProd::eventFilter(QObject* objecto, QEvent* evento)
{
    if (Grid && objecto == Grid->tabela() && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // The keypad flag is masked out because some platforms set it on ordinary keys; F9 with
        // Shift, Ctrl or Alt passes on untouched.
        if (k->key() == Qt::Key_F9 && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            procuraArtigo();
            return true;
        }
    }
    return QDialog::eventFilter(objecto, evento);
}

void FrmStkProd::Form_Load()
{
    // Has to come first: it sets m_origem, iDocProd and iArm, which the steps below use to choose
    // the type, the warehouse and whether the type list opens.
    CarregaOrigem(STKChave);
    if (m_origem.modo == Modo::Erro)
        return;

    // Clearing and filling CmbDoc changes its index several times; with the flag up, propoeNumero
    // ignores those changes and no number is looked up for a type nobody chose.
    const QScopedValueRollback<bool> g(m_aCarregar, true);
    const ResultadoDe<Movimentos::Lista> tipos = Producao::leTiposSaida(m_db);
    // A failed read is shown but does not stop the loading: the list stays empty and the
    // warehouses and rows are still read.
    if (!tipos)
        Prompt::mostraFalha(tipos);
    CmbDoc->clear();
    int escolhido = -1;
    if (tipos) {
        for (const Movimentos::EntradaLista& e : *tipos) {
            CmbDoc->addItem(e.texto, e.codigo);
            if (escolhido < 0 && e.codigo == iDocProd)
                escolhido = CmbDoc->count() - 1;
        }
    }
    // The proposed type chosen (its number proposed); none: the list opens on its first type.
    if (escolhido < 0) {
        // Only a new document gets the choice. With an existing production document the list stays
        // closed, even if its type is not listed.
        CmbDoc->setEnabled(m_origem.modo == Modo::Novo);
        escolhido = CmbDoc->count() > 0 ? 0 : -1;
    }
    // Adding the first item to an empty combo already makes it current. Without the step back to
    // -1, choosing index 0 would change nothing, send no signal and propose no number.
    CmbDoc->setCurrentIndex(-1);
    {
        // The flag is lowered for this one change, so that it reaches propoeNumero, and goes up
        // again at the end of the block.
        const QScopedValueRollback<bool> h(m_aCarregar, false);
        CmbDoc->setCurrentIndex(escolhido);
    }

    const ResultadoDe<Movimentos::Lista> armazens = Producao::leArmazens(m_db);
    if (!armazens)
        Prompt::mostraFalha(armazens);
    CmbArm->clear();
    if (armazens)
        for (const Movimentos::EntradaLista& e : *armazens)
            CmbArm->addItem(e.texto, e.codigo);
    // A warehouse missing from the list gives -1, no choice, and cmdOk_Click then refuses to
    // launch until one is picked.
    CmbArm->setCurrentIndex(CmbArm->findData(qint64(iArm)));

    CarregaComponentes();
}

// Fills the fields from the source document and settles the mode. On Erro it returns before
// touching them, leaving only the label changed.
void FrmStkProd::CarregaOrigem(const QVariant& sChave)
{
    const ResultadoDe<Producao::Origem> o = Producao::leOrigem(m_db, sChave);
    if (!o) {
        Prompt::mostraFalha(o);
        m_origem = Producao::Origem{};
    } else {
        m_origem = *o;
    }
    if (m_origem.modo == Modo::Erro) {
        // A failed read has already been shown above; this message is for a read that worked and
        // found no document.
        if (o)
            Prompt::mensagem(Producao::textoOrigemInexistente(), Prompt::Botoes::Ok, Prompt::Icone::Critico,
                             Prompt::tituloPrograma());
        labTipo->setText(QStringLiteral("ERRO!"));
        return;
    }
    iTipoDocOrigem = m_origem.iTipoDoc;
    sNrDocOrigem = m_origem.sNumero;
    TxtNum->setText(m_origem.sNumero);
    TxtGuia->setText(m_origem.sGuia);
    txtEnc->setText(m_origem.sEncomenda);
    TxtData->setDate(m_origem.dData.isValid() ? m_origem.dData : QDate::currentDate());
    TxtCod->setText(QString::number(m_origem.lCodTer));
    txtNome->clear();
    txtNome->addItem(m_origem.sNome);
    iArm = m_origem.iArmazem;

    STKChaveProd = QVariant();
    // A production type named by the source wins over the one given to the constructor; 0 means
    // none, and the constructor's stays.
    if (m_origem.iTipoProducao != 0)
        iDocProd = m_origem.iTipoProducao;
    // The source's number, written above, gives way to that of the production document already
    // linked, and its key is kept in STKChaveProd.
    if (m_origem.modo == Modo::Alteracao) {
        TxtNum->setText(m_origem.sNumeroProducao);
        STKChaveProd = m_origem.vChaveProducao;
        labTipo->setText(QStringLiteral("Alteração"));
        labTipo->setStyleSheet(QStringLiteral("color: red;"));
        CmbDoc->setEnabled(false);
    } else {
        labTipo->setText(QStringLiteral("Novo"));
        labTipo->setStyleSheet(QString());
    }
}

// Runs when the chosen type changes. In Alteracao the number shown belongs to an existing document
// and must not be replaced, so the mode is tested as well as the loading flag.
void FrmStkProd::propoeNumero()
{
    if (m_aCarregar || m_origem.modo != Modo::Novo)
        return;
    QString numero, serie;
    if (const Resultado r = ModBD::BuscaProximoNumero(m_db, int(CmbDoc->currentData().toLongLong()), TxtData->date(),
                                                      numero, serie);
        !r) {
        Prompt::mostraFalha(r);
        return;
    }
    // A type without numbering proposes only its series text: the source's number stays.
    if (!numero.isEmpty() && numero != serie)
        TxtNum->setText(numero);
}

// Replaces the grid's contents. Even after a failed read the blank row is added, so lines can
// still be typed and linhas() can count on leaving the last row out.
void FrmStkProd::CarregaComponentes()
{
    const ResultadoDe<std::vector<Linha>> r = Producao::leComponentes(m_db, STKChave);
    if (!r)
        Prompt::mostraFalha(r);
    std::vector<QVariantList> linhas;
    if (r)
        for (const Linha& l : *r)
            linhas.push_back(celulas(l));
    // The blank row that takes a new line.
    linhas.push_back(linhaVazia());
    const QScopedValueRollback<bool> g(m_aCarregar, true);
    m_modelo->defineLinhas(std::move(linhas));
}

// Keeps the row rules after a confirmed edit. The flag turns back calls that the cell changes made
// here might cause.
void FrmStkProd::celulaEditada(int linha, int col)
{
    if (m_aCarregar || linha < 0 || linha >= m_modelo->rowCount())
        return;
    const QScopedValueRollback<bool> g(m_aCarregar, true);
    if (linha == m_modelo->rowCount() - 1) {
        // The blank row became a line: its figures start at 0, and a new blank row follows.
        for (int c : {ProdQuantidade, ProdCusto, ProdCustoTotal, ProdIva})
            if (m_modelo->valor(linha, c).isNull())
                m_modelo->defineValor(linha, c, 0.0);
        m_modelo->acrescentaLinha(linhaVazia());
    }
    // Quantity 3 at cost 2.5 gives 7.5; a cell that cannot be read as a number counts as 0. Edits
    // in the other columns leave the total as it was loaded.
    if (col == ProdQuantidade || col == ProdCusto)
        m_modelo->defineValor(linha, ProdCustoTotal,
                              Dinheiro::numeroTecleado(m_modelo->valor(linha, ProdQuantidade)).value_or(0)
                                  * Dinheiro::numeroTecleado(m_modelo->valor(linha, ProdCusto)).value_or(0));
}

void FrmStkProd::procuraArtigo()
{
    const int linha = Grid->linhaActual();
    if (linha < 0 || m_origem.modo == Modo::Erro)
        return;
    // A search set through defineProcuraArtigo takes the place of the dialog.
    const std::optional<QString> codigo = m_procuraArtigo ? m_procuraArtigo() : FrmLocaliza::escolheArtigo(m_db, this);
    if (!codigo || codigo->isEmpty())
        return;
    // The code is kept even when the name below is not found or its read fails; the description
    // then keeps what it had.
    m_modelo->defineValor(linha, ProdCodigo, *codigo);
    const ResultadoDe<std::optional<QString>> nome = Artigos::nomeArtigo(m_db, *codigo);
    if (!nome)
        Prompt::mostraFalha(nome);
    else if (*nome)
        m_modelo->defineValor(linha, ProdDescricao, **nome);
    // Called directly, so that a code placed in the blank row turns it into a line with zeroed
    // figures and a new blank row below, as a typed one would.
    celulaEditada(linha, ProdCodigo);
}

std::vector<Linha> FrmStkProd::linhas() const
{
    std::vector<Linha> r;
    // With four rows in the grid, three are read; the fourth is the blank one. An empty model
    // gives no lines.
    for (int i = 0; i + 1 < m_modelo->rowCount(); ++i) {
        Linha l;
        l.sCodigo = m_modelo->valor(i, ProdCodigo).toString().trimmed();
        l.sDescricao = m_modelo->valor(i, ProdDescricao).toString();
        l.dQuantidade = Dinheiro::numeroTecleado(m_modelo->valor(i, ProdQuantidade)).value_or(0);
        l.dCusto = Dinheiro::numeroTecleado(m_modelo->valor(i, ProdCusto)).value_or(0);
        // Taken from its cell and not multiplied again, so a loaded total goes out as read unless
        // quantity or cost was edited.
        l.dCustoTotal = Dinheiro::numeroTecleado(m_modelo->valor(i, ProdCustoTotal)).value_or(0);
        l.dIva = Dinheiro::numeroTecleado(m_modelo->valor(i, ProdIva)).value_or(0);
        l.sCor = m_modelo->valor(i, ProdCor).toString();
        l.sTamanho = m_modelo->valor(i, ProdTamanho).toString();
        r.push_back(l);
    }
    return r;
}

// Focus goes back to the table before anything is read, because a cell editor that loses it hands
// its text to the model; linhas() would otherwise miss the last edit.
Producao::ResultadoProducao FrmStkProd::GeraDoc(const QVariant& sChave)
{
    // An edit still open in the grid counts.
    if (Grid->tabela()->hasFocus() || Grid->tabela()->isAncestorOf(focusWidget()))
        Grid->tabela()->setFocus();
    const ModMain::Contexto& ctx = ModMain::ctx();
    Producao::Pedido p;
    p.vChaveOrigem = sChave;
    // Type 0 stands for an empty type list.
    p.iTipoDoc = int(CmbDoc->currentIndex() >= 0 ? CmbDoc->currentData().toLongLong() : 0);
    p.sNumero = TxtNum->text();
    p.dData = TxtData->date();
    p.iArmazem = int(Controlos::codigoDe(CmbArm));
    p.sGuia = TxtGuia->text();
    p.linhas = linhas();
    p.bChavesGuid = ctx.bUseGUID;
    p.iCodUtil = ctx.iCodUtil;
    p.repete = JanelasDocumentos::perguntaRepeteGravacao;
    Producao::ResultadoProducao r = Producao::geraDoc(m_db, p);
    if (!r)
        Prompt::mostraFalha(r, Producao::mensagemFalha(r));
    else
        STKChaveProd = r.vChave;
    // Kept for success and failure alike, while STKChaveProd changes only on success.
    m_resultado = r;
    return r;
}

void FrmStkProd::cmdOk_Click()
{
    // Checked before the warehouse and before any write; a false answer leaves the window open
    // with its contents.
    if (!Controlos::numerosProntos(this))
        return;
    if (CmbArm->currentIndex() < 0) {
        Prompt::mensagem(Producao::textoSemArmazem(), Prompt::Botoes::Ok, Prompt::Icone::Critico, Prompt::tituloPrograma());
        return;
    }
    GeraDoc(STKChave);
    done(QDialog::Accepted);
}
