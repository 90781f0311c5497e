/*
 * Builds and runs a navigation panel of four stacked trees (documents, third parties, articles,
 * listings) with a title and four buttons that choose the tree in front. Each node carries a
 * string key, which identifies it in its tree's key map and drives its click: the key is looked up
 * in the table of accoesBase, abre finds or creates the window, and frente brings it forward. The
 * database loaders hand rows to the preenche methods, which empty a tree before filling it. Layout
 * is worked out in twips and cut to pixels when applied, after which the gradients are redrawn to
 * fit. Carrega does the first filling; esvaziaEmpresa and recarregaEmpresa then follow the company
 * closing and opening.
 */
#include "shell/FrmNav.h"

#include "data/ModBD.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "windows/Interfaces.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QPixmap>
#include <QResizeEvent>
#include <QSqlDatabase>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Sizes below are in twips and become pixels by integer division: the 3750 of kLarguraInicial
// gives 250 pixels.
constexpr int kTwips = 15;          // twips to the pixel
constexpr int kLarguraInicial = 3750;
constexpr int kAlturaBotao = 500;
// In pixels the overlap disappears: 500 / 15 truncates to 33 and 495 / 15 is exactly 33, so each
// button starts where the one above it ends.
constexpr int kPassoBotao = 495;    // buttons overlap by 5 twips
constexpr int kBandas = 50;

QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

QFont fonteSans(double pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// Each of the four numbers is divided on its own and truncated toward zero, so a size that is not
// a multiple of 15 loses its fraction: a height of 500 becomes 33, not 34.
QRect emPixeis(const QRect& twips)
{
    return QRect(twips.x() / kTwips, twips.y() / kTwips, twips.width() / kTwips, twips.height() / kTwips);
}

// --- Pictures --------------------------------------------------------------------------------

QPixmap tela(int lado)
{
    // A new QPixmap holds undefined pixels, so it is filled before use; the transparent fill lets
    // the tree's own background show around the drawing.
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    return p;
}

// Draws back to front, since later shapes cover earlier ones: the papers, the folder's back, its
// slanted front, then the magnifier. The coordinates ending in .5 put one-pixel outlines on pixel
// centres, which keeps them sharp under antialiasing.
QIcon pastaAberta(bool papeis, bool lupa, bool cinzenta)
{
    QPixmap p = tela(16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor corPasta = cinzenta ? QColor(170, 170, 170) : QColor(232, 184, 72);
    const QColor contorno = cinzenta ? QColor(120, 120, 120) : QColor(160, 110, 20);
    if (papeis) {
        g.setPen(QColor(120, 120, 120));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4.5, 1.5, 8, 8));
        g.drawLine(QPointF(6, 4), QPointF(11, 4));
        g.drawLine(QPointF(6, 6), QPointF(11, 6));
    }
    g.setPen(contorno);
    g.setBrush(corPasta.darker(115));
    g.drawRect(QRectF(0.5, 4.5, 12, 10));
    g.setBrush(corPasta);
    QPolygonF frente;
    frente << QPointF(0.5, 14.5) << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(12.5, 14.5);
    g.drawPolygon(frente);
    if (lupa) {
        g.setPen(QPen(cinzenta ? QColor(90, 90, 90) : QColor(30, 60, 140), 1.5));
        g.setBrush(QColor(220, 235, 255, 200));
        g.drawEllipse(QPointF(10, 9), 3, 3);
        g.drawLine(QPointF(12, 11), QPointF(15, 14.5));
    }
    return QIcon(p);
}

QIcon folha()
{
    QPixmap p = tela(16);
    QPainter g(&p);
    g.setPen(QColor(100, 100, 100));
    g.setBrush(Qt::white);
    g.drawRect(3, 1, 10, 14);
    g.setPen(QColor(90, 120, 190));
    for (int y = 4; y <= 12; y += 2)
        g.drawLine(5, y, 11, y);
    return QIcon(p);
}

QIcon reciclagem()
{
    QPixmap p = tela(16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(60, 80, 90));
    g.setBrush(QColor(170, 200, 210));
    QPolygonF balde;
    balde << QPointF(3, 4) << QPointF(13, 4) << QPointF(12, 15) << QPointF(4, 15);
    g.drawPolygon(balde);
    g.drawRect(QRectF(2, 2.5, 12, 1.5));
    g.setPen(QPen(QColor(40, 140, 60), 1.2));
    // QPainter takes angles in sixteenths of a degree, counted anticlockwise from three o'clock:
    // the arc starts at 30 degrees and runs 300, leaving a 60-degree gap on the right.
    g.drawArc(QRectF(5.5, 7, 5, 5), 30 * 16, 300 * 16);
    return QIcon(p);
}

// Draws a head centred on (x, y) and, below it, the upper half of an ellipse as shoulders. With x
// = 6, y = 4 and escala 1 the head has radius 2.2 and the shoulders span x 2 to 10 and y 6.5 to
// 10.5. It leaves the painter with no pen and its own brush, so a caller that goes on drawing must
// set both again.
void desenhaPessoa(QPainter& g, double x, double y, double escala, const QColor& roupa)
{
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(240, 200, 160));
    g.drawEllipse(QPointF(x, y), 2.2 * escala, 2.2 * escala);
    g.setBrush(roupa);
    g.drawChord(QRectF(x - 4 * escala, y + 2.5 * escala, 8 * escala, 8 * escala), 0, 180 * 16);
}

QIcon pessoaCartao()
{
    QPixmap p = tela(16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The person comes first so that the card drawn next covers part of the shoulders.
    desenhaPessoa(g, 6, 4, 1.0, QColor(40, 90, 170));
    g.setPen(QColor(90, 90, 90));
    g.setBrush(QColor(250, 250, 220));
    g.drawRect(QRectF(8.5, 8.5, 7, 6));
    g.drawLine(QPointF(10, 11), QPointF(14, 11));
    return QIcon(p);
}

QIcon caixa()
{
    QPixmap p = tela(16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(110, 75, 30));
    g.setBrush(QColor(205, 160, 95));
    g.drawRect(QRectF(1.5, 5.5, 13, 9));
    g.setBrush(QColor(225, 185, 120));
    QPolygonF tampa;
    tampa << QPointF(1.5, 5.5) << QPointF(4, 1.5) << QPointF(16, 1.5) << QPointF(14.5, 5.5);
    g.drawPolygon(tampa);
    g.drawLine(QPointF(8, 5.5), QPointF(8, 9));
    return QIcon(p);
}

// The button picture: a person in front of a blue folder, 24 by 24.
QPixmap imagemBotao()
{
    QPixmap p = tela(24);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(20, 60, 140));
    g.setBrush(QColor(70, 130, 220));
    g.drawRect(QRectF(1.5, 6.5, 20, 15));
    g.setBrush(QColor(110, 165, 240));
    g.drawRect(QRectF(1.5, 3.5, 8, 3));
    desenhaPessoa(g, 14, 9, 2.0, QColor(200, 60, 40));
    return p;
}

// --- Fixed contents of the listings tree ---------------------------------------------------

struct Consulta {
    // The node's key in tree 3, also the key of its action row. It must differ from the group keys
    // as well as from the other listings, because groups and listings share one key map.
    const char* chave;
    const char* texto;
    // Looked up in the window catalogue and compared with the objectName of open windows, so it
    // must match both exactly, case included.
    const char* janela;
    // Used as the window's name in the status note when the catalogue does not have it; the node
    // itself shows texto.
    const char* legenda;
    // True opens the window as a top-level one instead of an MDI child of the main window.
    bool topo;
};

struct GrupoConsultas {
    const char* chave;
    const char* texto;
    QList<Consulta> consultas;
};

// One table feeds both sides of the listings tree: CarregaConsultas makes its nodes and accoesBase
// its actions, so a listing added here gets both. Groups and listings appear in the order written.
// The table is built at the first call and lives until the program ends, so references into it
// stay valid.
const QList<GrupoConsultas>& consultas()
{
    static const QList<GrupoConsultas> tabela = {
        {"parent", "Comerciais",
         {{"diarios", "Diário documentos", "FrmDDocs", "Diário de documentos", false},
          {"resumos", "Resumo facturas por terceiros", "FrmDCli", "Diário de terceiros", false},
          {"comissoes", "Comissões vendedores", "FrmDVend", "Comissões de vendedores (por documentos)", false},
          {"artigos", "Movimentos de artigos", "FrmDCliArt", "Movimentos de artigos", false},
          {"diarioart", "Diário de artigos", "FrmDArt", "Diário de artigos", false},
          {"transf", "Distribuição Documentos", "FrmCTransf", "Listagem de transformações", false},
          {"analise", "Análise compras e vendas", "FrmAnCV", "Análise de compras/vendas", false},
          {"lucro", "Margens de lucro", "FrmMarLu", "Margens Lucro", false},
          {"graficos", "Análise gráfica", "FrmGraf", "Gráficos", false},
          {"inactivos", "Clientes inactivos", "FrmListInactivos", "Clientes Inactivos", false},
          {"outras", "Outras listagens", "FrmListagens", "Outras consultas", false}}},
        {"encom", "Encomendas",
         {{"enccon", "Consulta encomendas", "FrmEncConsulta", "Consulta de encomendas", false},
          {"encdes", "desvios", "FrmListEntDev", "Desvios Encomendas", false}}},
        {"stocks", "Stocks e inventários",
         {{"stkdia", "Diário documentos", "FrmDiaMov", "Diário de movimentos", false},
          {"stkext", "Extractos artigos", "FrmExtArt", "Extracto de artigos", false},
          {"stktab", "Tabela de Preços", "FrmPreco", "Preçario", false},
          {"stkinv", "Inventário", "FrmInv", "Inventário de artigos", false},
          {"stkbart", "Balancete artigos", "FrmBalArt", "Balancete de artigos", false},
          {"stkbter", "Balancete terceiros", "FrmBalTer", "Balancete de terceiros", false},
          {"stkABC", "Análise ABC", "FrmRelArtAbc", "Análise ABC Artigos", false}}},
        {"cco", "Contas correntes",
         {{"ccoDia", "Diário", "FrmCcoDia", "Diário Contas correntes", false},
          {"ccoExt", "Extracto", "FrmCcoExt", "Extracto de movimentos", false},
          {"ccoPen", "Pendentes", "FrmCCOPend", "Pendentes", false},
          {"ccoBal", "Balancete", "FrmCcoBal", "Balancete Contas correntes", false},
          {"ccoEti", "Etiquetas", "FrmEtiq", "Etiquetas", true},
          {"ccoABC", "Análise ABC/Saldos", "FrmAnalise", "Análise ABC/Saldos", false},
          {"ccoCob", "Cobranças/Pagamentos", "FrmCcoCP", "Balancete de cobranças/pagamentos", false},
          {"ccoTxt", "Textos", "frmCcoTextos", "Manutenção de textos", true},
          {"ccoPed", "Pedidos liquidação", "FrmPLiq", "Pedidos Liquidação", false}}},
        {"fiscais", "Fiscais",
         {{"Recap", "Mapas recapitulativos", "FrmMapRec", "Mapas Recapitulativos", false},
          {"Ret", "Retenções IRS", "FrmMapRet", "Mapas Retenções IRS", false}}},
    };
    return tabela;
}

// Keys and window names are read as Latin-1 and must stay plain ASCII here, whereas the caption
// may carry accents and goes through UTF-8.
FrmNav::Accao accao(int arvore, const char* chave, const char* janela, const char* legenda, int aba = 0,
                    bool topo = false)
{
    FrmNav::Accao a;
    a.arvore = arvore;
    a.chave = QString::fromLatin1(chave);
    a.janela = QString::fromLatin1(janela);
    a.legenda = utf8(legenda);
    a.aba = aba;
    a.topo = topo;
    return a;
}

} // namespace

// --- Node actions ----------------------------------------------------------------------------

// The windows are built by the window catalogue (shell/Catalogo.cpp): a node opens its window
// once it is registered there.
QList<FrmNav::Accao> FrmNav::accoesBase()
{
    QList<Accao> r;
    // Tree 0: every node opens the document register; the groups choose its tab, two of
    // them open a window of their own in front of it.
    r << accao(0, "*", "FrmMan", "Manutenção de documentos");
    // These rows name no window: their number is the tab that clicaDocs shows in the register,
    // which it has already opened through the "*" row.
    r << accao(0, "Vendas", "", "", 1) << accao(0, "Compras", "", "", 2) << accao(0, "Internos", "", "", 3)
      << accao(0, "Recibos", "", "", 4);
    r << accao(0, "Cco", "FrmCcoMov", "Movimentos de contas correntes");
    r << accao(0, "Reciclagem", "FrmReciclagem", "Reciclagem");
    // Trees 1 and 2: the lists of third parties and of articles.
    r << accao(1, "*", "FrmTerceiros", "Terceiros");
    r << accao(2, "*", "FrmProdutos", "Artigos");
    // Tree 3: one listing window per listing key.
    for (const GrupoConsultas& g : consultas())
        for (const Consulta& c : g.consultas)
            r << accao(3, c.chave, c.janela, c.legenda, 0, c.topo);
    return r;
}

// Returns the first row with exactly this tree and key, or nullptr. The "*" row is no automatic
// fallback: a caller that wants it asks for it by name. The pointer leads into m_accoes and holds
// only while that list is unchanged.
const FrmNav::Accao* FrmNav::linha(int arvore, const QString& chave) const
{
    for (const Accao& a : m_accoes)
        if (a.arvore == arvore && a.chave == chave)
            return &a;
    return nullptr;
}

// Picks the register's tab for a document type. The second type matters for sales and purchases
// alone: "V" with "R" gives 5, "V" with anything else gives 1. The first type is compared in upper
// case, the second as it stands. A result of 0 means no tab is known, and clicaDocs then leaves
// the current one showing.
int FrmNav::abaDoTipo(const QString& tipo, const QString& tipo2)
{
    const QString t = tipo.toUpper();
    if (t == QLatin1String("V"))
        return tipo2 == QLatin1String("R") ? 5 : 1;
    if (t == QLatin1String("C"))
        return tipo2 == QLatin1String("R") ? 5 : 2;
    static const QStringList internos = {QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("S"),
                                         QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("AV")};
    if (internos.contains(t))
        return 3;
    if (t == QLatin1String("B"))
        return 4;
    if (t == QLatin1String("R"))
        return 5;
    return 0;
}

// The text is kept in m_nota even without a main window, where there is no status bar to show it.
void FrmNav::nota(const QString& texto)
{
    m_nota = texto;
    if (m_principal)
        m_principal->notaEstado(texto);
}

// The single instance of the row's window, set to the maximised state (built when it is not
// open); nothing, with a note on the status bar, while the window does not exist.
QWidget* FrmNav::abre(const Accao& a)
{
    // Rows that only choose a tab have no window name. Stopping here also keeps the search below
    // from matching any open window whose objectName is empty.
    if (a.janela.isEmpty())
        return nullptr;
    // Decides both where to look and how to open: MDI children are searched among the subwindows,
    // while a window marked topo, or any window when there is no main window, is searched among
    // the top-level ones. The same choice must hold for search and creation, or a second instance
    // would be made.
    const bool filho = m_principal && !a.topo;
    if (filho) {
        for (QMdiSubWindow* s : m_principal->mdiArea->subWindowList())
            if (s->widget() && s->widget()->objectName() == a.janela) {
                s->showMaximized();
                return s->widget();
            }
    } else {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == a.janela && w != m_principal) {
                w->showMaximized();
                return w;
            }
    }
    if (!m_catalogo.tem(a.janela)) {
        nota(a.legenda + utf8(": janela ainda não disponível."));
        return nullptr;
    }
    QWidget* w = m_catalogo.cria(a.janela, m_principal);
    if (!w)
        return nullptr;
    if (filho) {
        m_principal->abreFilho(w)->showMaximized();
    } else {
        // A top-level window has no subwindow around it to dispose of it, so it is told to delete
        // itself on closing; the next click then builds a new one instead of finding a hidden one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->showMaximized();
    }
    return w;
}

// Accepts nullptr, so the result of abre can be passed straight in. For an MDI child it is the
// surrounding subwindow that must be shown, activated and raised, hence the search; a widget found
// in no subwindow is treated as a window of its own.
void FrmNav::frente(QWidget* w)
{
    if (!w)
        return;
    if (m_principal)
        for (QMdiSubWindow* s : m_principal->mdiArea->subWindowList())
            if (s->widget() == w) {
                s->show();
                m_principal->mdiArea->setActiveSubWindow(s);
                s->raise();
                return;
            }
    w->show();
    w->raise();
    w->activateWindow();
}

// Runs a node by its tree and key. Trees 0 and 3 look up an action for the key itself, while trees
// 1 and 2 have one window each and use the key as the filter of its list.
void FrmNav::tvList_NodeClick(int arvore, QTreeWidgetItem* no)
{
    if (!no || arvore < 0 || arvore > 3)
        return;
    const QString chave = no->data(0, kPapelChave).toString();
    const bool temFilhos = no->childCount() > 0;
    switch (arvore) {
    case 0:
        clicaDocs(chave);
        break;
    case 1:
    case 2: {
        const Accao* a = linha(arvore, QStringLiteral("*"));
        QWidget* w = a ? abre(*a) : nullptr;
        // A node with children is a heading, not a filter: its window is opened, but the list in
        // it is left as it was.
        if (!w || temFilhos)
            return;
        // The list of third parties by type (or group), of articles by family code.
        if (auto* lista = dynamic_cast<Janelas::ListaPorGrupo*>(w)) {
            // A third-party type node shows its name and the count of the rows listed.
            auto* contagem = arvore == 1 ? dynamic_cast<Janelas::ContagemLista*>(w) : nullptr;
            // The callback belongs to the list window and can run after this panel is gone or its
            // tree has been refilled. It therefore holds a guarded pointer to the panel and finds
            // the node again by key, not by a stored item pointer that a refill would leave
            // dangling.
            if (contagem)
                contagem->defineAvisoContagem([nav = QPointer<FrmNav>(this), arvore, chave](qint64 linhas) {
                    if (QTreeWidgetItem* n = nav ? nav->no(arvore, chave) : nullptr) {
                        // The count is added to the plain name stored with the node, not to the
                        // text on show, so that a second load turns "Name (12)" into "Name (15)"
                        // and not into "Name (12) (15)".
                        const QString etiqueta = n->data(0, kPapelEtiqueta).toString();
                        n->setText(0, QStringLiteral("%1 (%2)").arg(etiqueta).arg(linhas));
                    }
                });
            // Third-party keys are the abbreviation itself; family keys lose their four-character
            // prefix, so "FAM=12" filters by "12" and "FAM=0" by "0". The group is set before
            // Carrega so that the load runs with the new filter.
            lista->defineGrupo(arvore == 1 ? chave : chave.mid(4));
            lista->Carrega();
        }
        frente(w);
        break;
    }
    case 3:
        // Group keys have no row and do nothing.
        if (const Accao* a = linha(3, chave))
            frente(abre(*a));
        break;
    }
}

// Opens the register first whatever the key, then acts on it: a "DOC" key selects that document
// type, a group with a tab number switches tab, and a group with a window opens it in front. A
// register that lacks the RegistoDocumentos interface leaves documentos null and is just brought
// forward or left showing.
void FrmNav::clicaDocs(const QString& chave)
{
    const Accao* r = linha(0, QStringLiteral("*"));
    QWidget* registo = r ? abre(*r) : nullptr;
    auto* documentos = dynamic_cast<Janelas::RegistoDocumentos*>(registo);
    if (chave.startsWith(QLatin1String("DOC"))) {
        if (!registo)
            return;
        // The three digits after "DOC=".
        const int codigo = chave.mid(4, 3).toInt();
        // The type is read again at each click, so a driver or type changed since the tree was
        // filled takes effect. A successful read may still give no row; the register then comes
        // forward with its selection untouched.
        std::optional<TiposDocumento::Linha> tipo;
        QString erro;
        if (!TiposDocumento::le(ModBD::bdEmpresa(), codigo, tipo, &erro)) {
            // The register stays as it was; the panel stays usable.
            Prompt::erro(utf8("Erro a ler o tipo de documento\n") + erro);
            return;
        }
        if (tipo && documentos) {
            documentos->activaImpressao(!tipo->driver.isEmpty());
            const int aba = abaDoTipo(tipo->tipo, tipo->tipo2);
            if (aba > 0)
                documentos->mostraAba(aba);
            documentos->seleccionaTipo(codigo);
        }
        frente(registo);
        return;
    }
    const Accao* a = linha(0, chave);
    // The "*" row is the register already opened above and must not be run as a group.
    if (!a || a->chave == QLatin1String("*"))
        return;
    if (a->aba > 0) {
        if (documentos)
            documentos->mostraAba(a->aba);
        return;
    }
    frente(abre(*a));
}

// --- Window ----------------------------------------------------------------------------------

FrmNav::FrmNav(FrmMain* principal, QWidget* pai)
    : QWidget(pai)
    , m_principal(principal)
    , m_catalogo(principal ? principal->catalogo() : Catalogo::programa())
    , m_accoes(accoesBase())
{
    // The constructor makes the controls and leaves the trees empty. Every control gets a Qt
    // parent, directly or through another control, and is deleted with the panel, which is why the
    // destructor has nothing to do.
    setObjectName(QStringLiteral("FrmNav"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(pal);

    // The order is fixed by the image numbers passed to adiciona, which count from 1: 1 is the
    // folder with papers, 2 the sheet, 3 the bin, 6 the person and 7 the box. Inserting a picture
    // in the middle would shift the icons after it.
    m_imgs = {pastaAberta(true, false, false), folha(), reciclagem(), pastaAberta(false, true, false),
              pastaAberta(false, true, true), pessoaCartao(), caixa()};

    m_picTitulo = new QLabel(this);
    m_picTitulo->setObjectName(QStringLiteral("picTitulo"));
    m_picTitulo->setGeometry(0, 0, kLarguraInicial / kTwips, 345 / kTwips);
    // The title text has a label of its own because a QLabel shows either a picture or a text, and
    // the one beneath is given the gradient as its picture. The buttons below are made the same
    // way.
    m_labTitulo = new QLabel(m_picTitulo);
    m_labTitulo->setObjectName(QStringLiteral("labTitulo"));
    m_labTitulo->setGeometry(45 / kTwips, 90 / kTwips, kLarguraInicial / kTwips, 195 / kTwips);
    m_labTitulo->setAlignment(Qt::AlignCenter);
    m_labTitulo->setAttribute(Qt::WA_TranslucentBackground);

    const QStringList cabecalhos = {QStringLiteral("   Todos os documentos"), QStringLiteral("Tipos de terceiros"),
                                    QStringLiteral("Todos os Artigos"), QStringLiteral("Consultas")};
    const QStringList legendas = {QStringLiteral("Documentos"), QStringLiteral("Terceiros"),
                                  utf8("Produtos e serviços"), QStringLiteral("Consultas")};
    const QPixmap figura = imagemBotao();
    // One index ties together a panel, its header, its tree and its button, and is also the tree
    // number in the action table.
    for (int i = 0; i < 4; ++i) {
        auto* f = new QFrame(this);
        f->setObjectName(QStringLiteral("Frame%1").arg(i));
        f->setFrameShape(QFrame::Box);
        f->setLineWidth(1);
        f->setAutoFillBackground(true);
        f->setPalette(pal);
        m_paineis[i] = f;

        auto* h = new QLabel(cabecalhos.at(i), f);
        h->setObjectName(QStringLiteral("labHeader%1").arg(i));
        h->setFont(fonteSans(8.25));
        // Without this the label would not paint its Window colour, and neither the shade set here
        // nor the blue that carregaDocs gives the first header would show.
        h->setAutoFillBackground(true);
        QPalette ph = h->palette();
        ph.setColor(QPalette::Window, ph.color(QPalette::Midlight));
        h->setPalette(ph);
        m_headers[i] = h;

        auto* t = new QTreeWidget(f);
        t->setObjectName(QStringLiteral("tvList%1").arg(i));
        t->setFont(fonteSans(8.25));
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        t->setIconSize(QSize(16, 16));
        t->setRootIsDecorated(true);
        t->setFrameShape(QFrame::NoFrame);
        // Names are shown whole: a narrow panel scrolls sideways rather than cutting them.
        t->setTextElideMode(Qt::ElideNone);
        // A stretched last column would keep the width of the view; sized to its contents instead,
        // the single column can grow wider than the panel and bring up the scroll bar.
        t->header()->setStretchLastSection(false);
        t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(t, &QTreeWidget::itemClicked, this, [this, i](QTreeWidgetItem* it, int) { noClicado(i, it); });
        // Enter on the selected node, or a double click, runs the node too.
        connect(t, &QTreeWidget::itemActivated, this, [this, i](QTreeWidgetItem* it, int) { noActivado(i, it); });
        m_arvores[i] = t;

        // The header line right under the frame's top edge and the tree filling the rest.
        auto* l = new QVBoxLayout(f);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        h->setFixedHeight(255 / kTwips);
        l->addWidget(h);
        l->addWidget(t, 1);

        auto* b = new QLabel(this);
        b->setObjectName(QStringLiteral("botao%1").arg(i));
        // Qt sends mouse moves with no button held only to widgets that track the mouse, and the
        // hover look depends on them.
        b->setMouseTracking(true);
        b->installEventFilter(this);
        m_botoes[i] = b;

        auto* p = new QLabel(b);
        p->setObjectName(QStringLiteral("botaoPic%1").arg(i));
        p->setPixmap(figura);
        // 360 / 15 gives 24 pixels, the size of the picture, so it is neither cut nor padded.
        p->setGeometry(135 / kTwips, 45 / kTwips, 360 / kTwips, 360 / kTwips);
        // The picture has the panel's event filter itself, so its events are handled there;
        // letting them pass on to the button would have the filter see the same move again as a
        // move over the button surface.
        p->setAttribute(Qt::WA_NoMousePropagation);
        p->installEventFilter(this);
        m_botoesPic[i] = p;

        auto* x = new QLabel(legendas.at(i), b);
        x->setObjectName(QStringLiteral("botaoText%1").arg(i));
        x->setFont(fonteSans(9.75, true));
        x->setAttribute(Qt::WA_TranslucentBackground);
        x->move(720 / kTwips, 135 / kTwips);
        // The width comes from the caption in its bold font; the next line keeps that width and
        // fixes the height at 240 / 15 = 16 pixels.
        x->adjustSize();
        x->resize(x->width(), 240 / kTwips);
        x->setAttribute(Qt::WA_NoMousePropagation);
        x->installEventFilter(this);
        m_botoesText[i] = x;
    }
}

FrmNav::~FrmNav() = default;

// Sets the selection before painting, since PintaBotoes and MostraPainel read it. iUltimoBotao is
// the index of the last button, not the number of buttons: 3 stands for four of them.
void FrmNav::Carrega()
{
    resize(kLarguraInicial / kTwips, height());
    iUltimoBotao = 3;
    iBotaoSel = 0;
    PintaBotoes(-1);
    // Each loader reports its own failures; a failure of one does not stop the others.
    CarregaDocs();
    CarregaTiposTer();
    CarregaFamiliasArt();
    CarregaConsultas();
    MostraPainel(0);
}

// Empties the three trees that come from the company's database; the listings tree is a fixed
// table and stays.
void FrmNav::esvaziaEmpresa()
{
    for (int arvore : {0, 1, 2})
        limpa(arvore);
    // The item remembered here has just been deleted. Were it kept, a new node placed at the same
    // address could pass for the one just clicked and have its activation ignored.
    m_ultimoClique = {-1, nullptr};
    m_semEmpresa = true;
}

void FrmNav::recarregaEmpresa()
{
    m_semEmpresa = false;
    CarregaFamiliasArt();
    CarregaTiposTer();
    CarregaDocs();
}

// The click is noted before the node runs, so that noActivado can tell the activation that follows
// a double click from one made with the keyboard.
void FrmNav::noClicado(int arvore, QTreeWidgetItem* no)
{
    m_ultimoClique = {arvore, no};
    m_relogioClique.start();
    tvList_NodeClick(arvore, no);
}

// Skips an activation of the same node in the same tree within the double-click interval. With an
// interval of 400 ms, one that comes 150 ms after the click is dropped, while Enter pressed two
// seconds later runs the node again.
void FrmNav::noActivado(int arvore, QTreeWidgetItem* no)
{
    // A double click activates the node its first click has just run: it runs once.
    if (m_ultimoClique == std::make_pair(arvore, no) && m_relogioClique.isValid()
        && m_relogioClique.elapsed() <= QApplication::doubleClickInterval())
        return;
    tvList_NodeClick(arvore, no);
}

// The panels share one rectangle and none is hidden: showing one means raising it above the
// others. An index outside the buttons in use is ignored.
void FrmNav::MostraPainel(int i)
{
    if (i < 0 || i > iUltimoBotao)
        return;
    m_paineis[i]->raise();
    m_frente = i;
    // The buttons and the title stay above the panels.
    for (QLabel* b : m_botoes)
        b->raise();
    m_picTitulo->raise();
}

void FrmNav::botaoPremido(int i)
{
    // Must come before PintaBotoes, which takes the orange button and the title text from it.
    iBotaoSel = qint16(i);
    PintaBotoes(i);
    MostraPainel(i);
}

// Receives the mouse events of the buttons and of the picture and caption on them. A press on any
// of the three selects the button and is consumed; a move is let through after any repainting, and
// everything else goes to the base class.
bool FrmNav::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove) {
        for (int i = 0; i <= iUltimoBotao && i < 4; ++i) {
            const bool noBotao = o == m_botoes[i];
            if (!noBotao && o != m_botoesPic[i] && o != m_botoesText[i])
                continue;
            if (e->type() == QEvent::MouseButtonPress) {
                botaoPremido(i);
                return true;
            }
            // Only the button surface itself shows the hover look.
            if (noBotao)
                PintaBotoes(i);
            return false;
        }
    }
    return QWidget::eventFilter(o, e);
}

// --- Layout ----------------------------------------------------------------------------------

FrmNav::Geometria FrmNav::geometria(int W, int H, int SW, int /*SH*/, int L, int ultimoBotao)
{
    // Works purely in twips and touches no control. The buttons are stacked up from the bottom
    // edge and the panel takes what is left under the title. For a height of 600 pixels, 9000
    // twips, and four buttons, B is 9000 - 4 * 495 = 7020: the panel runs from 390 to 7020, pixels
    // 26 to 468, and the last button ends at pixel 600.
    Geometria g;
    const int B = H - (ultimoBotao + 1) * kPassoBotao;
    g.picTitulo = QRect(0, 0, W, 345);
    g.labTitulo = QRect(45, 90, W, 195);
    // A negative size is refused: that control keeps its last size and place.
    if (B - 390 >= 0 && SW >= 0)
        g.painel = QRect(L, 390, SW, B - 390);
    for (int i = 0; i <= ultimoBotao; ++i)
        g.botoes << QRect(L, B + i * kPassoBotao, W, kAlturaBotao);
    return g;
}

// Turns the pixel sizes into twips for geometria and the result back into pixels. The panel
// rectangle is absent when the height is too small for it, and the panels are then left where they
// were.
void FrmNav::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const QRect dentro = contentsRect();
    const Geometria g = geometria(width() * kTwips, height() * kTwips, dentro.width() * kTwips,
                                  dentro.height() * kTwips, isWindow() ? 0 : x() * kTwips, iUltimoBotao);
    m_labTitulo->setGeometry(emPixeis(g.labTitulo));
    m_picTitulo->setGeometry(emPixeis(g.picTitulo));
    for (int i = 0; i <= iUltimoBotao && i < 4; ++i) {
        if (g.painel)
            m_paineis[i]->setGeometry(emPixeis(*g.painel));
        m_botoes[i]->setGeometry(emPixeis(g.botoes.at(i)));
    }
    // The gradients are pictures made at the exact size of their labels, so they have to be made
    // again once the labels have changed size.
    PintaBotoes(-1);
}

// --- Painting --------------------------------------------------------------------------------

QList<QColor> FrmNav::coresGradiente(quint32 inicio, quint32 fim)
{
    // Colours are packed with red in the lowest byte, then green, then blue, the reverse of QRgb.
    const int r0 = int(inicio & 0xFF), g0 = int((inicio >> 8) & 0xFF), b0 = int((inicio >> 16) & 0xFF);
    const int dr = int(fim & 0xFF) - r0, dg = int((fim >> 8) & 0xFF) - g0, db = int((fim >> 16) & 0xFF) - b0;
    QList<QColor> r;
    for (int k = 0; k < kBandas; ++k) {
        // The steps climb from 0 to 24 and come back down, so the first and last bands have the
        // starting colour and the middle gets 24/50 of the way to the other, never all of it. With
        // red going from 237 to 182 the middle is 237 - 55 * 24 / 50 = 237 - 26 = 211.
        const int t = k < kBandas / 2 ? k : kBandas - 1 - k;
        // Integer division truncates toward zero, as the figures expect for falling channels.
        r << QColor(r0 + dr * t / kBandas, g0 + dg * t / kBandas, b0 + db * t / kBandas);
    }
    return r;
}

// Spreads the 50 bands over the height, adding up fractions so that rounding does not accumulate.
// Under 50 rows several bands fall on one row and the last one painted wins: at 33 rows a band is
// 0.66 high and bands 0 and 1 both paint row 0. Rows past the lower edge are clipped by the
// painter.
void FrmNav::pintaGradiente(QImage& imagem, quint32 inicio, quint32 fim)
{
    if (imagem.isNull())
        return;
    const QList<QColor> cores = coresGradiente(inicio, fim);
    const double banda = double(imagem.height()) / kBandas;
    QPainter g(&imagem);
    double y = 0;
    for (int k = 0; k < kBandas; ++k) {
        // Border included: the band reaches the pixel row of its lower edge.
        const int topo = int(std::floor(y));
        const int fundo = int(std::floor(y + banda));
        g.fillRect(QRect(0, topo, imagem.width(), fundo - topo + 1), cores.at(k));
        y += banda;
    }
}

void FrmNav::BackgroundVerticalGradient(QLabel* superficie, quint32 inicio, quint32 fim)
{
    // A label with no area would give a null image, on which nothing can be painted.
    if (!superficie || superficie->width() <= 0 || superficie->height() <= 0)
        return;
    QImage imagem(superficie->size(), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    pintaGradiente(imagem, inicio, fim);
    superficie->setPixmap(QPixmap::fromImage(imagem));
}

// Repaints all the buttons and the title; h is the button under the mouse or just pressed, and -1
// means none. The selected button is painted once with the rest and then again in orange, so its
// own colours must come last.
void FrmNav::PintaBotoes(int h)
{
    const quint32 branco = cor(255, 255, 255);
    const quint32 azulClaro = cor(237, 252, 254), azul = cor(182, 208, 248);
    for (int i = 0; i <= iUltimoBotao && i < 4; ++i) {
        if (i == h)
            BackgroundVerticalGradient(m_botoes[i], cor(255, 224, 128), branco);
        else
            BackgroundVerticalGradient(m_botoes[i], azulClaro, azul);
    }
    if (iBotaoSel >= 0 && iBotaoSel < 4) {
        if (h == iBotaoSel)
            BackgroundVerticalGradient(m_botoes[iBotaoSel], cor(255, 128, 0), branco);
        else
            BackgroundVerticalGradient(m_botoes[iBotaoSel], cor(254, 177, 64), branco);
    }
    BackgroundVerticalGradient(m_picTitulo, azulClaro, azul);
    // The title repeats the caption of the selected button, so the text is kept in one place.
    if (iBotaoSel >= 0 && iBotaoSel < 4)
        m_labTitulo->setText(m_botoesText[iBotaoSel]->text());
    m_labTitulo->repaint();
}

// --- Trees -----------------------------------------------------------------------------------

QTreeWidgetItem* FrmNav::no(int arvore, const QString& chave) const
{
    // Gives nullptr for a tree out of range and for a key the tree does not have.
    if (arvore < 0 || arvore > 3)
        return nullptr;
    return m_chaves[arvore].value(chave);
}

// The two must be cleared together: clearing the tree deletes its items, and the key map would
// otherwise go on handing out pointers to them.
void FrmNav::limpa(int arvore)
{
    m_arvores[arvore]->clear();
    m_chaves[arvore].clear();
}

// Adds a node; a key already in the tree is refused (nothing added, erro says why).
QTreeWidgetItem* FrmNav::adiciona(int arvore, QTreeWidgetItem* pai, const QString& chave, const QString& texto,
                                  int imagem, QString* erro)
{
    // The key is checked before the item is made, because constructing an item with a parent
    // already inserts it in the tree. The comparison is exact, so keys differing in case are two
    // nodes.
    if (m_chaves[arvore].contains(chave)) {
        if (erro)
            *erro = utf8("A chave \"%1\" já existe na árvore.").arg(chave);
        return nullptr;
    }
    QTreeWidgetItem* it = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(m_arvores[arvore]);
    it->setText(0, texto);
    it->setData(0, kPapelChave, chave);
    // Image numbers count from 1; 0, or a number beyond the list, leaves the node without an icon.
    if (imagem >= 1 && imagem <= m_imgs.size())
        it->setIcon(0, m_imgs.at(imagem - 1));
    m_chaves[arvore].insert(chave, it);
    return it;
}

bool FrmNav::CarregaDocs()
{
    return carregaDocs(ModBD::bdEmpresa());
}

// Returns true only when the types were read and every node was added. A failed read still leaves
// the fixed groups on show, and its message is the one passed on in erro.
bool FrmNav::carregaDocs(QSqlDatabase db, QString* erro)
{
    limpa(0);
    QString falha;
    // Only the types the user may see, as the document register lists them.
    const auto linhas = TiposDocumento::doNavegador(db, ModMain::ctx().iCodUtil, &falha);
    // The fixed groups come first, also when the types cannot be read.
    const bool preenchido = preencheDocs(linhas.value_or(QList<LinhaDoc>{}), erro);
    if (!linhas && erro)
        *erro = falha;
    if (!linhas || !preenchido)
        return false;
    // The header turns blue only after a complete load; a failed one leaves the colour it had.
    QPalette p = m_headers[0]->palette();
    p.setColor(QPalette::Window, QColor(182, 208, 248));
    m_headers[0]->setPalette(p);
    return true;
}

// Places each document type under its group. The group keys are the ones accoesBase has rows for,
// so a renamed group would stop responding to clicks.
bool FrmNav::preencheDocs(const QList<LinhaDoc>& linhas, QString* erro)
{
    limpa(0);
    const struct {
        const char* chave;
        const char* texto;
        int imagem;
    } grupos[] = {{"Vendas", "Vendas", 1},
                  {"Compras", "Compras", 1},
                  {"Internos", "Documentos internos", 1},
                  {"Recibos", "Recebimentos e pagamentos", 1},
                  {"Cco", "Contas correntes", 1},
                  {"Reciclagem", "Reciclagem", 3}};
    for (const auto& g : grupos)
        adiciona(0, nullptr, QString::fromLatin1(g.chave), utf8(g.texto), g.imagem);
    // The lookup cannot fail here: the tree was emptied above and the group keys are all
    // different.
    no(0, QStringLiteral("Vendas"))->setExpanded(true);
    static const QStringList internos = {QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("T"),
                                         QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("AV")};
    for (const LinhaDoc& l : linhas) {
        QString pai;
        // The second type is tested first, so a sales type "V" whose second type is "R" goes under
        // "Recibos" and not under "Vendas". A type that fits no group is left out of the tree.
        if (l.tipo2 == QLatin1String("R"))
            pai = QStringLiteral("Recibos");
        else if (l.tipo == QLatin1String("V"))
            pai = QStringLiteral("Vendas");
        else if (l.tipo == QLatin1String("C"))
            pai = QStringLiteral("Compras");
        else if (internos.contains(l.tipo))
            pai = QStringLiteral("Internos");
        else
            continue;
        // The code is padded to three digits because clicaDocs reads it back by position: code 7
        // gives "DOC=007;DRV=" and the driver, and characters 4 to 6 are "007".
        const QString chave = QStringLiteral("DOC=%1;DRV=%2").arg(l.codigo, 3, 10, QLatin1Char('0')).arg(l.driver);
        // A node that cannot be added ends the filling: the tree keeps what it has.
        if (!adiciona(0, no(0, pai), chave, l.nome, 1, erro))
            return false;
    }
    return true;
}

void FrmNav::CarregaTiposTer()
{
    carregaTiposTer(ModBD::bdEmpresa());
}

void FrmNav::carregaTiposTer(QSqlDatabase db)
{
    QString erro;
    const auto linhas = TiposTerceiro::lista(db, &erro);
    if (!linhas) {
        // The groups still show; the failure is reported and the routine ends.
        preencheTiposTer({});
        Prompt::mensagem(QStringLiteral("Erro a carregar tipos de terceiros\n") + erro, Prompt::Botoes::Ok,
                         Prompt::Icone::Nenhum, Prompt::tituloPrograma());
        return;
    }
    preencheTiposTer(*linhas);
}

// Makes the three headings, then hangs each type under the one its letter names, in either case;
// rows with another letter are passed over without a message. The heading text is its key with a
// capital, "clientes" becoming "Clientes".
void FrmNav::preencheTiposTer(const QList<LinhaTipoTer>& linhas)
{
    limpa(1);
    for (const char* g : {"clientes", "fornecedores", "outros"}) {
        const QString chave = QString::fromLatin1(g);
        QString texto = chave;
        texto[0] = texto[0].toUpper();
        adiciona(1, nullptr, chave, texto, 0)->setExpanded(true);
    }
    for (const LinhaTipoTer& l : linhas) {
        const QString tipo = l.tipo.toUpper();
        QString pai;
        if (tipo == QLatin1String("C"))
            pai = QStringLiteral("clientes");
        else if (tipo == QLatin1String("F"))
            pai = QStringLiteral("fornecedores");
        else if (tipo == QLatin1String("O"))
            pai = QStringLiteral("outros");
        else
            continue;
        QString erro;
        // The abbreviation is the key, so a repeated one, or one equal to a heading's key, is
        // refused and reported.
        QTreeWidgetItem* it = adiciona(1, no(1, pai), l.abrv, l.nome, 6, &erro);
        if (!it) {
            // The row is skipped whole and the next one loads.
            Prompt::mensagem(QStringLiteral("Erro a carregar tipos de terceiros\n") + erro, Prompt::Botoes::Ok,
                             Prompt::Icone::Nenhum, Prompt::tituloPrograma());
            continue;
        }
        // Keeps the bare name apart from the text, for the row count that tvList_NodeClick later
        // adds to it.
        it->setData(0, kPapelEtiqueta, l.nome);
    }
}

void FrmNav::CarregaFamiliasArt()
{
    carregaFamiliasArt(ModBD::bdEmpresa());
}

void FrmNav::carregaFamiliasArt(QSqlDatabase db)
{
    QString erro;
    const auto linhas = Familias::lista(db, &erro);
    if (!linhas) {
        preencheFamilias({});
        Prompt::mensagem(QStringLiteral("Erro a carregar familias de artigos\n") + erro, Prompt::Botoes::Ok,
                         Prompt::Icone::Nenhum, Prompt::tituloPrograma());
        return;
    }
    preencheFamilias(*linhas);
}

// Puts every family directly under one root, after a fixed "FAM=0" node that also stands for all
// of them.
void FrmNav::preencheFamilias(const QList<LinhaFamilia>& linhas)
{
    limpa(2);
    QTreeWidgetItem* todos = adiciona(2, nullptr, QStringLiteral("todos"), QStringLiteral("Todos"), 0);
    todos->setExpanded(true);
    adiciona(2, todos, QStringLiteral("FAM=0"), QStringLiteral("Todos"), 0);
    for (const LinhaFamilia& l : linhas) {
        bool ok = false;
        const double valor = l.codigo.trimmed().toDouble(&ok);
        // Codes that are not numbers are skipped silently, and so are zero and negative ones; a
        // family coded 0 would otherwise clash with the "FAM=0" node. Written as a negation, the
        // test also rejects NaN.
        if (!ok || !(valor > 0))
            continue;
        // The code as plain digits.
        const QString codigo = valor == std::floor(valor) && valor < 1e15 ? QString::number(qint64(valor))
                                                                           : l.codigo.trimmed();
        QString erro;
        if (!adiciona(2, todos, QStringLiteral("FAM=") + codigo, l.nome, 7, &erro))
            Prompt::mensagem(QStringLiteral("Erro a carregar familias de artigos\n") + erro, Prompt::Botoes::Ok,
                             Prompt::Icone::Nenhum, Prompt::tituloPrograma());
    }
}

// Fills the tree without emptying it first. On a second call each group key is already there,
// adiciona refuses it and the group is skipped with its listings, so nothing is doubled.
void FrmNav::CarregaConsultas()
{
    for (const GrupoConsultas& g : consultas()) {
        QTreeWidgetItem* grupo = adiciona(3, nullptr, QString::fromLatin1(g.chave), utf8(g.texto), 1);
        if (!grupo)
            continue;
        for (const Consulta& c : g.consultas)
            adiciona(3, grupo, QString::fromLatin1(c.chave), utf8(c.texto), 2);
    }
    // The first and second node of the tree: "Comerciais" and its first listing.
    QTreeWidget* t = m_arvores[3];
    if (QTreeWidgetItem* primeiro = t->topLevelItem(0)) {
        primeiro->setExpanded(true);
        if (QTreeWidgetItem* segundo = primeiro->child(0))
            segundo->setExpanded(true);
    }
}
