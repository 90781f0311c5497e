/*
 * Draws a company's monthly figures for three years as a 3D surface, bars or points, with mouse
 * handling of its own. A dimension button leads through Carrega to enche, which fills the range
 * lists; from there CmbLim_Click, CmbSel_Click and FazMatrix follow one another, and the matrix is
 * loaded into the graph on show. That matrix is kept in m_matriz, so CmbTipo_Click can load it
 * into another kind of graph without a new query. Mouse and Escape events caught by eventFilter
 * are turned by m_mapa into action codes, which accao applies to the camera. Lists are filled with
 * their signals blocked, so that one choice gives one drawing.
 */
#include "windows/graficos/FrmGraf.h"

#include "platform/Barras.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/DialectoColacao.h"
#include "data/listagens/AnaliseComprasVendas.h"
#include "platform/ModFUndo.h"
#include "windows/Moldura.h"

#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DScatter>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QScatter3DSeries>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/QValue3DAxisFormatter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kTwipsGraf = 15;   // twips per pixel at 96 dots an inch
// A drag of 180 pixels turns the view by 90 degrees.
constexpr float kGrausPorPixel = 0.5f;

// Integer division drops the remainder: 8910 twips are 594 pixels, and 100 twips are 6.
int pxGraf(int twips)
{
    return twips / kTwipsGraf;
}

const QStringList& nomesMeses()
{
    static const QStringList m = {QStringLiteral("Janeiro"),  QStringLiteral("Fevereiro"), QString::fromUtf8("Março"),
                                  QStringLiteral("Abril"),    QStringLiteral("Maio"),      QStringLiteral("Junho"),
                                  QStringLiteral("Julho"),    QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                                  QStringLiteral("Outubro"),  QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return m;
}

// Whether this display gives an OpenGL context (the offscreen platform does not).
bool temOpenGL()
{
    // Tested on the first call and remembered for the life of the program. A context can be
    // created and still not be usable, so it must also become current, which needs a surface; the
    // offscreen one avoids showing a window.
    static const bool tem = [] {
        QOpenGLContext ctx;
        if (!ctx.create())
            return false;
        QOffscreenSurface s;
        s.create();
        const bool ok = ctx.makeCurrent(&s);
        if (ok)
            ctx.doneCurrent();
        return ok;
    }();
    return tem;
}

// The labels of a value axis at its whole values 1, 2, ...: the months, the years.
class RotulosEixoGraf : public QValue3DAxisFormatter {
public:
    QStringList rotulos;

    void defineRotulos(const QStringList& r)
    {
        rotulos = r;
        // Tells the axis that the label texts have changed; without it the old years could stay on
        // the axis after new data.
        markDirty(true);
    }

protected:
    // The renderer works on copies made through these two overrides. Without them the copy would
    // be a plain formatter, or one with an empty list, and the labels would come out wrong or
    // blank.
    QValue3DAxisFormatter* createNewInstance() const override { return new RotulosEixoGraf; }
    void populateCopy(QValue3DAxisFormatter& copia) const override
    {
        QValue3DAxisFormatter::populateCopy(copia);
        static_cast<RotulosEixoGraf&>(copia).rotulos = rotulos;
    }
    QString stringForValue(qreal valor, const QString&) const override
    {
        const long i = std::lround(valor);
        // Labels start at 1 and the list at 0: the value 2 gives the second text, "Fevereiro" for
        // the months. Values between whole numbers, below 1 or past the end get no text; the small
        // tolerance absorbs floating-point error.
        if (std::abs(valor - double(i)) > 1e-6 || i < 1 || i > rotulos.size())
            return {};
        return rotulos.at(int(i - 1));
    }
};

const QColor& corSerieGraf()
{
    static const QColor c(31, 95, 191);
    return c;
}

} // namespace

// The chart itself: one graph of each kind, made when first shown, in a stack. It is defined in
// this file only, so holding this file's private types is right; built in a unity batch, GCC
// takes the file for a header and would warn of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
struct FrmGraf::Grafico {
    // The stack holds the containers of the graphs made so far, or a single notice when there is
    // no OpenGL.
    QStackedWidget* pilha = nullptr;
    QAbstract3DGraph* grafos[3] = {};   // by chart type: 0 surface, 1 bars, 2 points
    QWidget* contentores[3] = {};
    // Set for the surface and the points, whose years are labelled by a formatter. It stays null
    // for the bars, which get the years together with their data.
    RotulosEixoGraf* rotulosAnos[3] = {};
    // Stays at -1 until CmbTipo_Click shows a graph, hence for good without OpenGL; actual, camara
    // and contentorActual then answer null.
    int tipo = -1;
    // The drag under way.
    QPoint inicio;
    // The camera as it was when the button went down. Moves are worked out from these values and
    // the whole distance dragged, so rounding does not build up and Escape can restore them.
    float x0 = 0, y0 = 0, zoom0 = 100;
    QVector3D alvo0;
    bool modificando = false;
    // Made at the first zoom drag and without a parent, so the window's destructor deletes it.
    QRubberBand* banda = nullptr;
    QPoint inicioBanda;

    QAbstract3DGraph* actual() const { return tipo >= 0 ? grafos[tipo] : nullptr; }
    Q3DCamera* camara() const
    {
        QAbstract3DGraph* g = actual();
        return g ? g->scene()->activeCamera() : nullptr;
    }
    QWidget* contentorActual() const { return tipo >= 0 ? contentores[tipo] : nullptr; }
};
#pragma GCC diagnostic pop

namespace {

// Prepares the axes shared by the surface and the points. The formatter of the years is handed
// back through the reference because its texts are known only when a matrix arrives; the axes own
// both formatters.
void eixosValores(QValue3DAxis* meses, QValue3DAxis* anos, QValue3DAxis* valor, RotulosEixoGraf*& rotulosAnos)
{
    auto* fm = new RotulosEixoGraf;
    fm->defineRotulos(nomesMeses());
    meses->setFormatter(fm);
    meses->setRange(1, 12);
    // Eleven segments from 1 to 12 put a grid line on each whole month, where the formatter has a
    // text; likewise two segments from 1 to 3 for the years.
    meses->setSegmentCount(11);
    meses->setTitle(QStringLiteral("Meses"));
    rotulosAnos = new RotulosEixoGraf;
    anos->setFormatter(rotulosAnos);
    anos->setRange(1, 3);
    anos->setSegmentCount(2);
    anos->setTitle(QStringLiteral("Anos"));
    valor->setTitle(QStringLiteral("Valor"));
    for (QValue3DAxis* e : {meses, anos, valor})
        e->setTitleVisible(true);
}

QAbstract3DGraph* criaGrafo(int tipo, RotulosEixoGraf*& rotulosAnos)
{
    QAbstract3DGraph* g = nullptr;
    if (tipo == 1) {
        // The bars have category axes, which take their texts from the data proxy, so rotulosAnos
        // is left untouched here.
        auto* b = new Q3DBars;
        auto* s = new QBar3DSeries;
        s->setMesh(QAbstract3DSeries::MeshBar);
        b->addSeries(s);
        b->rowAxis()->setTitle(QStringLiteral("Anos"));
        b->columnAxis()->setTitle(QStringLiteral("Meses"));
        b->valueAxis()->setTitle(QStringLiteral("Valor"));
        b->rowAxis()->setTitleVisible(true);
        b->columnAxis()->setTitleVisible(true);
        b->valueAxis()->setTitleVisible(true);
        g = b;
    } else if (tipo == 0) {
        auto* f = new Q3DSurface;
        auto* s = new QSurface3DSeries;
        s->setDrawMode(QSurface3DSeries::DrawSurfaceAndWireframe);
        f->addSeries(s);
        // In these graphs Y is the vertical axis, so the values go there, with the months on X and
        // the years on Z.
        eixosValores(f->axisX(), f->axisZ(), f->axisY(), rotulosAnos);
        g = f;
    } else {
        auto* p = new Q3DScatter;
        auto* s = new QScatter3DSeries;
        s->setMesh(QAbstract3DSeries::MeshSphere);
        p->addSeries(s);
        eixosValores(p->axisX(), p->axisZ(), p->axisY(), rotulosAnos);
        g = p;
    }
    g->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    // The values of the axes as Portuguese numbers: a decimal comma ("480,74").
    g->setLocale(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // The type goes first because setting it resets the theme's other properties, and would undo
    // the colour style and base colour chosen below.
    g->activeTheme()->setType(Q3DTheme::ThemeQt);
    g->activeTheme()->setColorStyle(Q3DTheme::ColorStyleUniform);
    g->activeTheme()->setBaseColors({corSerieGraf()});
    g->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricRightHigh);
    return g;
}

// Loads the matrix, 3 years by 12 months, into the graph's one series, which criaGrafo added. The
// static casts rely on tipo being the kind that g was made with. The arrays are allocated here and
// belong to the proxy after resetArray, which frees the previous ones.
void carregaGrafo(QAbstract3DGraph* g, int tipo, const Graficos::MatrizGrafico& m, RotulosEixoGraf* rotulosAnos)
{
    if (tipo == 1) {
        auto* b = static_cast<Q3DBars*>(g);
        auto* linhas = new QBarDataArray;
        for (size_t p = 0; p < 3; ++p) {
            auto* l = new QBarDataRow(12);
            for (size_t mes = 0; mes < 12; ++mes)
                (*l)[qsizetype(mes)].setValue(float(m.valores[p][mes]));
            linhas->append(l);
        }
        // The years name the rows and the months the columns, so both lists must follow the order
        // of the matrix.
        b->seriesList().first()->dataProxy()->resetArray(linhas, m.anos, nomesMeses());
        return;
    }
    if (rotulosAnos)
        rotulosAnos->defineRotulos(m.anos);
    if (tipo == 0) {
        auto* f = static_cast<Q3DSurface*>(g);
        auto* linhas = new QSurfaceDataArray;
        for (size_t p = 0; p < 3; ++p) {
            auto* l = new QSurfaceDataRow(12);
            for (size_t mes = 0; mes < 12; ++mes)
                (*l)[qsizetype(mes)].setPosition(QVector3D(float(mes + 1), float(m.valores[p][mes]), float(p + 1)));
            linhas->append(l);
        }
        f->seriesList().first()->dataProxy()->resetArray(linhas);
        return;
    }
    auto* s = static_cast<Q3DScatter*>(g);
    auto* pontos = new QScatterDataArray;
    for (size_t p = 0; p < 3; ++p)
        for (size_t mes = 0; mes < 12; ++mes)
            pontos->append(QScatterDataItem(QVector3D(float(mes + 1), float(m.valores[p][mes]), float(p + 1))));
    s->seriesList().first()->dataProxy()->resetArray(pontos);
}

} // namespace

// Builds the window at a fixed twip layout, which resizeEvent then adapts, and shows the bars
// without figures until a dimension is chosen. An invalid work date is replaced by the one of the
// program's context.
FrmGraf::FrmGraf(QSqlDatabase db, const QDate& trabalho, QWidget* pai)
    : QWidget(pai), m_db(db), m_trabalho(trabalho.isValid() ? trabalho : ModMain::ctx().dDataTrabalho),
      m_grafico(std::make_unique<Grafico>())
{
    setObjectName(QStringLiteral("FrmGraf"));
    setWindowTitle(QString::fromUtf8("Gráficos"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(pxGraf(8910), pxGraf(7380));

    // The dimension buttons.
    m_menu = new QWidget(this);
    m_menu->setObjectName(QStringLiteral("PicMenu"));
    m_menu->setGeometry(pxGraf(120), pxGraf(120), pxGraf(1515), pxGraf(2955));
    static const char* const dimensoes[] = {"Geral", "Terceiros", "Artigos", "Vendedores", "Zonas", "Famílias"};
    for (int i = 0; i < Graficos::kDimensoes; ++i) {
        // The button's index is cast to Graficos::Dimensao by Carrega, so the captions must keep
        // the order of that enumeration.
        CmdMenu[i] = new QPushButton(QString::fromUtf8(dimensoes[i]), m_menu);
        CmdMenu[i]->setObjectName(QStringLiteral("CmdMenu(%1)").arg(i));
        // The step of 480 twips is 32 pixels and the height of 495 is 33, so neighbouring buttons
        // share one pixel line.
        CmdMenu[i]->setGeometry(pxGraf(30), pxGraf(30 + 480 * i), pxGraf(1455), pxGraf(495));
        connect(CmdMenu[i], &QPushButton::clicked, this, [this, i] {
            m_analise = i;
            Carrega(i);
        });
    }

    // The drag modes and the rotation options.
    static const char* const modos[] = {"Mover", "Dimensionar", "Zoom", "Rodar"};
    for (int i = 0; i < 4; ++i) {
        Opt[i] = new QRadioButton(QString::fromLatin1(modos[i]), this);
        Opt[i]->setObjectName(QStringLiteral("Opt(%1)").arg(i));
        Opt[i]->setGeometry(pxGraf(120), pxGraf(3180 + 240 * i), pxGraf(1515), pxGraf(240));
        // Changing the option fires toggled twice, for the button switched off and for the one
        // switched on; the test lets the second through. The index becomes a Graficos::ModoArrasto
        // in Opt_Click, so the captions follow its order.
        connect(Opt[i], &QRadioButton::toggled, this, [this, i](bool ligado) {
            if (ligado)
                Opt_Click(i);
        });
    }
    m_rotacao = new QGroupBox(QString::fromUtf8("Rotação"), this);
    m_rotacao->setGeometry(pxGraf(120), pxGraf(4200), pxGraf(1515), pxGraf(2175));
    auto* colRot = new QVBoxLayout(m_rotacao);
    // The options show their whole captions in the group's width, beside the chart: narrow
    // side margins in place of the style's.
    {
        int esquerda = 0, topo = 0, direita = 0, baixo = 0;
        colRot->getContentsMargins(&esquerda, &topo, &direita, &baixo);
        colRot->setContentsMargins(std::min(esquerda, 6), topo, std::min(direita, 2), baixo);
    }
    static const char* const rotacoes[] = {"Nenhuma", "Eixo X", "Eixo Y", "Eixo Z", "Vista", "Eixo Fixo"};
    static const char* const nomesRot[] = {"OptionNone", "OptionXAxis", "OptionYAxis", "OptionZAxis", "OptionEyepoint",
                                           "OptionSpin"};
    for (int i = 0; i < 6; ++i) {
        // The group box as parent makes these options exclude one another without touching the
        // drag modes, which are children of the window.
        OptRot[i] = new QRadioButton(QString::fromLatin1(rotacoes[i]), m_rotacao);
        OptRot[i]->setObjectName(QString::fromLatin1(nomesRot[i]));
        colRot->addWidget(OptRot[i]);
    }
    OptRot[0]->setChecked(true);
    // "Eixo Fixo" acts on the view as soon as it is chosen. The other options are read by rotacao
    // during the next drag.
    connect(OptRot[5], &QRadioButton::toggled, this, [this](bool ligado) {
        if (ligado)
            OptionSpin_Click();
    });

    // The range and the selection.
    static const char* const rotulos[] = {"De:", "A:", "Tipo análise:", "Tipo Gráfico:"};
    for (int i = 0; i < 4; ++i) {
        m_rotulos[i] = new QLabel(QString::fromUtf8(rotulos[i]), this);
        m_rotulos[i]->setObjectName(i < 2 ? QStringLiteral("Label1(%1)").arg(i)
                                          : QString::fromLatin1(i == 2 ? "Label3" : "Label2"));
    }
    for (int i = 0; i < 2; ++i) {
        CmbLim[i] = new QComboBox(this);
        CmbLim[i]->setObjectName(QStringLiteral("CmbLim(%1)").arg(i));
        CmbLim[i]->setGeometry(pxGraf(i ? 5160 : 1740), pxGraf(420), pxGraf(3315), pxGraf(315));
        m_rotulos[i]->setGeometry(pxGraf(i ? 5160 : 1740), pxGraf(150), pxGraf(1000), pxGraf(270));
        connect(CmbLim[i], &QComboBox::currentIndexChanged, this, [this] { CmbLim_Click(); });
    }
    for (int i = 0; i < 2; ++i) {
        Seta[i] = new QToolButton(this);
        // The arrows are named CmdMenu(6) and CmdMenu(7), between the six dimension buttons and
        // CmdMenu(8) and CmdMenu(9), although they live in an array of their own.
        Seta[i]->setObjectName(QStringLiteral("CmdMenu(%1)").arg(6 + i));
        Seta[i]->setArrowType(i ? Qt::RightArrow : Qt::LeftArrow);
        Seta[i]->setGeometry(pxGraf(i ? 8160 : 1740), pxGraf(5580), pxGraf(495), pxGraf(495));
        connect(Seta[i], &QToolButton::clicked, this, [this, i] { seta(i ? 1 : -1); });
    }
    CmbSel = new QComboBox(this);
    CmbSel->setObjectName(QStringLiteral("CmbSel"));
    CmbSel->setGeometry(pxGraf(2280), pxGraf(5700), pxGraf(5835), pxGraf(315));
    connect(CmbSel, &QComboBox::currentIndexChanged, this, [this] { CmbSel_Click(); });

    cmbTan = new QComboBox(this);
    cmbTan->setObjectName(QStringLiteral("cmbTan"));
    // No signal of this list is connected: a new choice is read by FazMatrix at the next drawing.
    cmbTan->addItems(Graficos::textosTipoAnalise());
    cmbTan->setCurrentIndex(0);
    CmbTipo = new QComboBox(this);
    CmbTipo->setObjectName(QStringLiteral("CmbTipo"));
    // The list starts with the bars while chart type 0 is the surface, so an index of this list
    // must go through Graficos::tipoGrafico before it is used as a type.
    CmbTipo->addItems({QStringLiteral("Barras"), QString::fromUtf8("Superfície"), QStringLiteral("Pontos")});
    connect(CmbTipo, &QComboBox::currentIndexChanged, this, [this] { CmbTipo_Click(); });

    CmdGraf = new QPushButton(QStringLiteral("Reset"), this);
    CmdGraf->setObjectName(QStringLiteral("CmdGraf"));
    connect(CmdGraf, &QPushButton::clicked, this, [this] { accao(Graficos::AccaoRepoe); });
    CmdMenu[8] = new QPushButton(QStringLiteral("Imprimir"), this);
    CmdMenu[8]->setObjectName(QStringLiteral("CmdMenu(8)"));
    connect(CmdMenu[8], &QPushButton::clicked, this, [this] {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setPageOrientation(QPageLayout::Landscape);
        QPrintDialog dialogo(&impressora, this);
        // Cancelling the dialog is silent; the message appears when the user accepted but imprime
        // drew no page.
        if (dialogo.exec() == QDialog::Accepted && !imprime(impressora))
            Prompt::mostraFalha(Resultado::recusada(QString::fromUtf8("Não há gráfico para imprimir.")));
    });
    CmdMenu[9] = new QPushButton(QStringLiteral("Sair"), this);
    CmdMenu[9]->setObjectName(QStringLiteral("CmdMenu(9)"));
    connect(CmdMenu[9], &QPushButton::clicked, this, [this] { Moldura::fecha(this); });

    // The chart's place: the header over the chart.
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("Chart3D"));
    // Just the corner is set here, because the size depends on the window and is given in
    // resizeEvent.
    m_area->move(pxGraf(1740), pxGraf(840));
    auto* colArea = new QVBoxLayout(m_area);
    colArea->setContentsMargins(0, 0, 0, 0);
    colArea->setSpacing(2);
    m_titulo = new QLabel(m_area);
    m_titulo->setAlignment(Qt::AlignCenter);
    QFont f = m_titulo->font();
    f.setBold(true);
    m_titulo->setFont(f);
    m_titulo->setFixedHeight(2 * QFontMetrics(f).lineSpacing() + 4);   // the header's two lines
    colArea->addWidget(m_titulo);
    m_grafico->pilha = new QStackedWidget(m_area);
    colArea->addWidget(m_grafico->pilha, 1);
    // Without OpenGL no graph is ever made and this notice fills the chart's place; the lists, the
    // calculation and the header still work.
    if (!temOpenGL()) {
        auto* aviso = new QLabel(QString::fromUtf8("O gráfico precisa de OpenGL, que este ecrã não tem."),
                                 m_grafico->pilha);
        aviso->setAlignment(Qt::AlignCenter);
        m_grafico->pilha->addWidget(aviso);
    }

    // The popup of the types of third party, in the table's order.
    menuTipos = new QMenu(this);
    menuTipos->setObjectName(QStringLiteral("Tipo"));
    const auto tipos = Listagens::leTiposAnalise(m_db);
    if (!tipos)
        Prompt::mostraFalha(tipos);
    else
        for (const Listagens::TipoTerceiroAnalise& t : *tipos) {
            // The id is the position of the type both in m_abrvTipos and among the menu's actions;
            // escolheTipo uses it for both, so the two must be filled together.
            const int id = int(m_abrvTipos.size());
            m_abrvTipos << t.abreviatura;
            QAction* a = menuTipos->addAction(t.nome);
            a->setData(id);
            connect(a, &QAction::triggered, this, [this, id] { escolheTipo(id); });
        }

    // Defaults: bars, sales, "Rodar", no data drawn.
    CmbTipo->setCurrentIndex(0);
    // Called by hand because the list has stood at index 0 since its items were added, before the
    // signal was connected; setting 0 again changes nothing and emits nothing.
    CmbTipo_Click();
    Opt[3]->setChecked(true);
    m_mapa = Graficos::mapaAccoes(Graficos::ModoArrasto::Rodar);
}

// Must be defined where Grafico is a complete type, since the unique pointer deletes it here.
FrmGraf::~FrmGraf()
{
    delete m_grafico->banda;
}

bool FrmGraf::graficoDisponivel() const
{
    return m_grafico->actual() != nullptr;
}

// Empties the lists and reads the entries of the chosen dimension. The chart and its header stay
// as they were until enche leads to a new drawing, so a failed read or an empty result leaves the
// last one in view.
void FrmGraf::Carrega(int indice)
{
    m_analise = indice;
    for (QComboBox* c : {CmbLim[0], CmbLim[1], CmbSel}) {
        // Clearing a list changes its current index, which would otherwise start CmbLim_Click on
        // lists half emptied.
        const QSignalBlocker b(c);
        c->clear();
    }
    m_entradas.clear();
    if (Graficos::Dimensao(indice) == Graficos::Dimensao::Terceiros) {
        // The choice arrives through escolheTipo; dismissing the popup leaves the lists empty.
        menuTipos->popup(QCursor::pos());
        return;
    }
    const auto r = Graficos::leEntradas(m_db, Graficos::Dimensao(indice));
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    enche(*r);
}

// Second half of the load for third parties: keeps the type, which FazMatrix passes on with its
// request, and reads the entries of that type. An id outside the list is ignored.
void FrmGraf::escolheTipo(int id)
{
    if (id < 0 || id >= m_abrvTipos.size())
        return;
    m_tipoTer = id;
    const QList<QAction*> accoes = menuTipos->actions();
    m_nomeTipoTer = id < accoes.size() ? accoes.at(id)->text() : QString();
    const auto r = Graficos::leEntradas(m_db, Graficos::Dimensao::Terceiros, m_abrvTipos.at(id));
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    enche(*r);
}

// The range lists hold the entries sorted by name; the whole range is selected and the first
// entry drawn, once.
void FrmGraf::enche(const QList<Graficos::EntradaGrafico>& entradas)
{
    m_entradas = entradas;
    // Sorted before the lists are filled, since a position in m_entradas is what CmbLim and CmbSel
    // refer to. Entries with equal names keep the order in which they were read.
    std::stable_sort(m_entradas.begin(), m_entradas.end(), [](const Graficos::EntradaGrafico& a, const Graficos::EntradaGrafico& b) {
        return Dialecto::comparaNomes(a.nome, b.nome) < 0;
    });
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker b(CmbLim[i]);
        CmbLim[i]->clear();
        for (const Graficos::EntradaGrafico& e : m_entradas)
            CmbLim[i]->addItem(e.nome);
    }
    if (m_entradas.isEmpty())
        return;
    {
        // Both limits change under one block; with signals on, the chart would be drawn for a
        // range not yet complete and then again.
        const QSignalBlocker b0(CmbLim[0]), b1(CmbLim[1]);
        CmbLim[0]->setCurrentIndex(0);
        CmbLim[1]->setCurrentIndex(int(m_entradas.size()) - 1);
    }
    CmbLim_Click();
}

// Refills CmbSel with the entries between the two limits, both included, and draws the first.
void FrmGraf::CmbLim_Click()
{
    {
        const QSignalBlocker b(CmbSel);
        CmbSel->clear();
        // The position in m_entradas goes along as item data: with limits 3 and 5 the list gets
        // entries 3, 4 and 5, and its row 0 carries 3. A lower limit beyond the upper one, or none
        // selected, gives no rows.
        for (int i = CmbLim[0]->currentIndex(); i >= 0 && i <= CmbLim[1]->currentIndex() && i < m_entradas.size(); ++i)
            CmbSel->addItem(m_entradas.at(i).nome, i);
        if (CmbSel->count() == 0)
            return;   // an empty range leaves the chart as it was
        CmbSel->setCurrentIndex(0);
    }
    // The selection above was made with signals blocked, so this is the one call that draws.
    CmbSel_Click();
}

void FrmGraf::CmbSel_Click()
{
    // An arrow that leaves no entry selected keeps the last drawing.
    if (CmbSel->currentIndex() >= 0)
        FazMatrix();
}

// Past the last entry the right arrow does nothing. From the first entry the left arrow goes to
// -1, which clears the selection but keeps the chart; the right arrow then returns to 0.
void FrmGraf::seta(int passo)
{
    const int i = CmbSel->currentIndex() + passo;
    if (i >= CmbSel->count())
        return;
    CmbSel->setCurrentIndex(std::max(i, -1));
}

// Gathers the choices into a request, has the matrix calculated and shows it with its header. On
// failure it returns before m_matriz changes, so the header, the chart and the kept data still
// belong together.
void FrmGraf::FazMatrix()
{
    Graficos::PedidoMatriz p;
    p.dimensao = Graficos::Dimensao(m_analise);
    // The clamp turns -1, no selection, into the first kind of analysis.
    p.analise = Graficos::TipoAnalise(std::clamp(cmbTan->currentIndex(), 0, 2));
    if (m_tipoTer >= 0 && m_tipoTer < m_abrvTipos.size())
        p.tipoTerceiro = m_abrvTipos.at(m_tipoTer);
    p.nomeTipoTerceiro = m_nomeTipoTer;
    const int i = CmbSel->currentIndex();
    // Uses the item data rather than the row, because the rows of CmbSel start at the lower limit
    // and not at the first entry.
    const int entrada = i >= 0 ? CmbSel->itemData(i).toInt() : -1;
    p.comEntrada = entrada >= 0 && entrada < m_entradas.size();
    if (p.comEntrada)
        p.entrada = m_entradas.at(entrada);
    p.data = m_trabalho;
    const auto r = Graficos::calculaMatriz(m_db, p);
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    m_matriz = *r;
    // For third parties the list is set to the analysis that the returned matrix carries, which
    // may differ from the one asked for.
    if (p.dimensao == Graficos::Dimensao::Terceiros) {
        const QSignalBlocker b(cmbTan);
        cmbTan->setCurrentIndex(int(m_matriz.analise));
    }
    // The header separates its lines by carriage returns; the label and the printed page need line
    // feeds.
    m_titulo->setText(QString(m_matriz.cabecalho).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    if (QAbstract3DGraph* g = m_grafico->actual())
        carregaGrafo(g, m_grafico->tipo, m_matriz, m_grafico->rotulosAnos[m_grafico->tipo]);
    // Counts calculated matrices, even when there is no graph to show them.
    ++m_redesenhos;
}

// Switches to the chosen kind of graph, making it on first use, and loads the current matrix. The
// choice is noted in m_tipo even without OpenGL, where nothing more happens.
void FrmGraf::CmbTipo_Click()
{
    const int t = Graficos::tipoGrafico(CmbTipo->currentIndex());
    if (t < 0)
        return;
    m_tipo = t;
    if (!temOpenGL())
        return;
    Grafico& g = *m_grafico;
    if (!g.grafos[t]) {
        g.grafos[t] = criaGrafo(t, g.rotulosAnos[t]);
        // The graph is a native window; the container embeds it in the stack and takes ownership
        // of it.
        g.contentores[t] = QWidget::createWindowContainer(g.grafos[t], g.pilha);
        g.contentores[t]->setFocusPolicy(Qt::StrongFocus);
        // The filter sits on the graph and not on its container, because the embedded window
        // receives the mouse events itself.
        g.grafos[t]->installEventFilter(this);
        g.pilha->addWidget(g.contentores[t]);
        Q3DCamera* c = g.grafos[t]->scene()->activeCamera();
        // Keeps the rule of "Eixo Fixo" when the camera turns by a way other than defineVista,
        // such as the preset of "Reset". There is no endless loop, since defineVista blocks the
        // camera's signals while it sets the angles.
        connect(c, &Q3DCamera::xRotationChanged, this, [this] {
            if (rotacao() == Graficos::Rotacao::EixoFixo)
                OptionSpin_Click();
        });
        connect(c, &Q3DCamera::yRotationChanged, this, [this] {
            if (rotacao() == Graficos::Rotacao::EixoFixo)
                OptionSpin_Click();
        });
    }
    g.tipo = t;
    g.pilha->setCurrentWidget(g.contentores[t]);
    // Loaded on every switch, because the matrix may have changed while another kind was on show.
    // The type is set first, since camara, used by OptionSpin_Click below, goes by it.
    carregaGrafo(g.grafos[t], t, m_matriz, g.rotulosAnos[t]);
    if (rotacao() == Graficos::Rotacao::EixoFixo)
        OptionSpin_Click();
}

void FrmGraf::Opt_Click(int indice)
{
    m_mapa = Graficos::mapaAccoes(Graficos::ModoArrasto(indice));
}

Graficos::Rotacao FrmGraf::rotacao() const
{
    // Tested in the order of the rule: the axes, the eye point, "Eixo Fixo", then none.
    for (int i : {1, 2, 3, 4, 5})
        if (OptRot[i]->isChecked())
            return Graficos::Rotacao(i);
    return Graficos::Rotacao::Nenhuma;
}

Graficos::AngulosVista FrmGraf::vista() const
{
    Q3DCamera* c = m_grafico->camara();
    // The first angle is the camera's Y rotation and the second its X rotation; defineVista and
    // accao keep this order, and swapping it would exchange turning and tilting.
    return c ? Graficos::AngulosVista{c->yRotation(), c->xRotation()} : Graficos::AngulosVista{};
}

void FrmGraf::defineVista(Graficos::AngulosVista v)
{
    if (Q3DCamera* c = m_grafico->camara()) {
        // Without the block, the rotation handlers under "Eixo Fixo" would call back into here,
        // and the first of the two angles would be corrected before the second was set.
        const QSignalBlocker b(c);
        c->setXRotation(float(v.segundo));
        c->setYRotation(float(v.primeiro));
        // The graph redraws on the camera's change signals, which the blocker held back.
        c->setZoomLevel(c->zoomLevel() + 0.001f);
        c->setZoomLevel(c->zoomLevel() - 0.001f);
    }
}

void FrmGraf::OptionSpin_Click()
{
    if (m_grafico->camara())
        defineVista(Graficos::aplicaEixoFixo(vista()));
}

QString FrmGraf::cabecalho() const
{
    return m_titulo->text();
}

// Carries out one action code on the camera of the graph on show, and does nothing without one. A
// start code must come first: it notes the point and the camera and raises modificando, without
// which moves and ends change nothing in the view. Coordinates are in pixels of the graph.
void FrmGraf::accao(int codigo, QPoint ponto)
{
    Grafico& g = *m_grafico;
    Q3DCamera* c = g.camara();
    if (!c)
        return;
    const QWidget* w = g.contentorActual();
    // The whole distance since the press, not since the last move.
    const QPoint d = ponto - g.inicio;
    switch (codigo) {
    case Graficos::AccaoInicia:
        g.inicio = ponto;
        g.x0 = c->xRotation();
        g.y0 = c->yRotation();
        g.zoom0 = c->zoomLevel();
        g.alvo0 = c->target();
        g.modificando = true;
        break;
    case Graficos::AccaoRoda:
        if (g.modificando) {
            const Graficos::AngulosVista antes = vista();
            // A drag of 40 pixels right and 20 down adds 20 degrees to the starting X rotation and
            // 10 to the Y rotation. The proposal is then cut down to what the chosen rotation
            // option allows, given the present view.
            const Graficos::AngulosVista proposta{g.y0 + d.y() * kGrausPorPixel, g.x0 + d.x() * kGrausPorPixel};
            defineVista(Graficos::restringeRotacao(rotacao(), antes, proposta));
        }
        break;
    case Graficos::AccaoDimensiona:
        // The zoom is exponential, so equal distances give equal ratios: 150 pixels up turn 100
        // into 200, 150 down turn it into 50. The result is held between 10 and 500.
        if (g.modificando)
            c->setZoomLevel(std::clamp(g.zoom0 * std::pow(2.0f, -float(d.y()) / 150.0f), 10.0f, 500.0f));
        break;
    case Graficos::AccaoMove:
        if (g.modificando && w && w->width() > 0 && w->height() > 0) {
            // The target moves against the drag so that the chart follows the pointer: in a graph
            // 800 pixels wide, 100 pixels to the right shift it by -0.25. It is held to the
            // camera's range of -1 to 1, and the width and height tested above are divisors here.
            const QVector3D alvo = g.alvo0 + QVector3D(-2.0f * d.x() / w->width(), 2.0f * d.y() / w->height(), 0);
            c->setTarget(QVector3D(std::clamp(alvo.x(), -1.0f, 1.0f), std::clamp(alvo.y(), -1.0f, 1.0f), alvo.z()));
        }
        break;
    case Graficos::AccaoTermina:
        g.modificando = false;
        break;
    case Graficos::AccaoCancela:
        // Puts back the angles, zoom and target noted at the press; without a drag under way there
        // is nothing noted to go back to.
        if (g.modificando) {
            defineVista({g.y0, g.x0});
            c->setZoomLevel(g.zoom0);
            c->setTarget(g.alvo0);
        }
        g.modificando = false;
        break;
    case Graficos::AccaoIniciaZoom:
        g.inicio = ponto;
        g.zoom0 = c->zoomLevel();
        g.alvo0 = c->target();
        g.modificando = true;
        // Without a parent the band is a window of its own, which can lie over the graph's native
        // window; its geometry is therefore in screen coordinates.
        if (!g.banda)
            g.banda = new QRubberBand(QRubberBand::Rectangle);
        if (w)
            g.inicioBanda = w->mapToGlobal(ponto);
        g.banda->setGeometry(QRect(g.inicioBanda, QSize()));
        g.banda->show();
        break;
    case Graficos::AccaoArrastaZoom:
        // Normalised so that dragging up or to the left also gives a rectangle with positive
        // sides.
        if (g.modificando && g.banda && w)
            g.banda->setGeometry(QRect(g.inicioBanda, w->mapToGlobal(ponto)).normalized());
        break;
    case Graficos::AccaoTerminaZoom:
        if (g.modificando && w && w->width() > 0 && w->height() > 0) {
            const QRect r = QRect(g.inicio, ponto).normalized();
            // A rectangle under 4 pixels on either side counts as a click and leaves the view
            // alone.
            if (r.width() >= 4 && r.height() >= 4) {
                // The smaller ratio keeps the whole rectangle in view: 200 by 200 in a graph of
                // 800 by 600 gives the lesser of 4 and 3, so a zoom of 100 becomes 300.
                const float f = std::min(float(w->width()) / r.width(), float(w->height()) / r.height());
                c->setZoomLevel(std::clamp(g.zoom0 * f, 10.0f, 500.0f));
                // The rectangle's offset from the middle becomes the new target, with Y negated
                // because pixels grow downwards: 200 pixels right of the middle in a width of 800
                // adds 0.5.
                const QPoint centro = r.center() - w->rect().center();
                const QVector3D alvo = g.alvo0 + QVector3D(2.0f * centro.x() / w->width(), -2.0f * centro.y() / w->height(), 0);
                c->setTarget(QVector3D(std::clamp(alvo.x(), -1.0f, 1.0f), std::clamp(alvo.y(), -1.0f, 1.0f), alvo.z()));
            }
        }
        g.modificando = false;
        if (g.banda)
            g.banda->hide();
        break;
    // The camera is not touched while the rectangle is being drawn, so hiding the band is enough.
    case Graficos::AccaoCancelaZoom:
        g.modificando = false;
        if (g.banda)
            g.banda->hide();
        break;
    case Graficos::AccaoRepoe:
        // The same view that criaGrafo gives a new graph; the fixed-axis rule is applied again
        // afterwards, as the preset may not satisfy it.
        c->setCameraPreset(Q3DCamera::CameraPresetIsometricRightHigh);
        c->setZoomLevel(100);
        c->setTarget(QVector3D());
        if (rotacao() == Graficos::Rotacao::EixoFixo)
            OptionSpin_Click();
        break;
    default:
        break;
    }
}

bool FrmGraf::eventFilter(QObject* objecto, QEvent* evento)
{
    const Grafico& g = *m_grafico;
    // Graphs hidden in the stack keep their filter, but accao works on the one on show, so events
    // of the others pass untouched.
    if (objecto != g.actual())
        return QWidget::eventFilter(objecto, evento);
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(evento);
        const QPoint p = m->position().toPoint();
        // A press or release names its button in button(), while a move has none there and must be
        // tested through buttons(), the set held down.
        if (evento->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton)
            accao(Graficos::accaoDe(m_mapa, Graficos::EventoPrime), p);
        else if (evento->type() == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton)
            accao(Graficos::accaoDe(m_mapa, Graficos::EventoSolta), p);
        else if (evento->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton))
            accao(Graficos::accaoDe(m_mapa, Graficos::EventoMove), p);
        return true;   // the graph's own handler does not turn the view behind the options
    }
    case QEvent::KeyPress:
        // Escape is consumed even when the current mode has no action for it; other keys go on to
        // the graph.
        if (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
            accao(Graficos::accaoDe(m_mapa, Graficos::EventoTecla, Graficos::kTeclaEsc));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(objecto, evento);
}

QImage FrmGraf::imagemGrafico(const QSize& tamanho) const
{
    QAbstract3DGraph* g = m_grafico->actual();
    // Renders without multisampling at the size asked for, whatever the size on screen; a null
    // image means there is no graph.
    return g ? g->renderToImage(0, tamanho) : QImage();
}

// The label texts of the value axis as the graph formats them; the class of the graph decides
// which axis that is, and without a graph the list is empty.
QStringList FrmGraf::rotulosValor() const
{
    QAbstract3DGraph* g = m_grafico->actual();
    if (auto* b = qobject_cast<Q3DBars*>(g))
        return b->valueAxis()->labels();
    if (auto* f = qobject_cast<Q3DSurface*>(g))
        return f->axisY()->labels();
    if (auto* p = qobject_cast<Q3DScatter*>(g))
        return p->axisY()->labels();
    return {};
}

QImage FrmGraf::imagemJanela() const
{
    // Grabbing a widget leaves out the native window embedded in it, so the chart is rendered
    // apart and painted at its container's place. The casts are needed because grab and mapTo do
    // not take a const window.
    QImage img = const_cast<FrmGraf*>(this)->grab().toImage();
    if (QWidget* c = m_grafico->contentorActual(); c && c->isVisible()) {
        const QImage g = imagemGrafico(c->size());
        QPainter p(&img);
        p.drawImage(c->mapTo(const_cast<FrmGraf*>(this), QPoint(0, 0)), g);
    }
    return img;
}

// Prints the header and, below it, the chart on one page. False means that there is no graph, that
// the printer could not start or finish, or that the chart gave no image.
bool FrmGraf::imprime(QPrinter& impressora)
{
    if (!graficoDisponivel())
        return false;
    QPainter p;
    if (!p.begin(&impressora))
        return false;
    // The painter's origin is already the corner of the printable area, so the rectangle is moved
    // to start at 0,0; otherwise the margins would count twice.
    const QRect pagina = impressora.pageLayout().paintRectPixels(impressora.resolution()).translated(
        -impressora.pageLayout().paintRectPixels(impressora.resolution()).topLeft());
    QFont f = p.font();
    f.setPointSize(14);
    f.setBold(true);
    p.setFont(f);
    const QRect caixa = p.boundingRect(pagina, Qt::AlignHCenter | Qt::AlignTop, m_titulo->text());
    p.drawText(pagina, Qt::AlignHCenter | Qt::AlignTop, m_titulo->text());
    // The chart begins a sixth of an inch below the header, at 1200 dots an inch 200 dots.
    const QRect resto = pagina.adjusted(0, caixa.height() + impressora.resolution() / 6, 0, 0);
    // The chart drawn at screen size with the page's proportions, then scaled to the page.
    QSize tamanho = resto.size();
    // A space of 9600 by 6000 dots gives an image of 1600 by 1000, so the chart's labels keep a
    // readable share of it.
    tamanho.scale(1600, 1200, Qt::KeepAspectRatio);
    const QImage img = imagemGrafico(tamanho);
    if (img.isNull())
        return false;
    const QSize alvo = img.size().scaled(resto.size(), Qt::KeepAspectRatio);
    // Centred across the page and set right under the header, with the image's proportions kept.
    p.drawImage(QRect(QPoint(resto.left() + (resto.width() - alvo.width()) / 2, resto.top()), alvo), img);
    return p.end();
}

void FrmGraf::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // An MDI child that opens maximised.
    if (!m_maximizada) {
        // Done on the first show alone, so a user who restores the window keeps that size when it
        // is shown again.
        m_maximizada = true;
        // Delayed until the event loop runs again, when this show has finished. The subwindow is
        // the timer's context, so the call is dropped if it is destroyed first.
        if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget()))
            QTimer::singleShot(0, s, [s] { s->showMaximized(); });
    }
}

void FrmGraf::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
    // In twips, as the window was drawn; the left edges keep their places.
    const int W = width() * kTwipsGraf, H = height() * kTwipsGraf;
    const int topoArea = 840;
    // What is left beside and below the chart is fixed, so the chart takes the rest, never under
    // 1500 twips. At the initial 8910 by 7380 it gets 6915 by 4620, which puts the arrows at 840 +
    // 4620 + 120 = 5580, the place the constructor gave them.
    const int largura = std::max(W - 1995, 1500), altura = std::max(H - 2760, 1500);
    m_area->setGeometry(pxGraf(1740), pxGraf(topoArea), pxGraf(largura), pxGraf(altura));
    const int topoSetas = topoArea + altura + 120;
    // The right arrow keeps to the window's edge, but at least 1500 twips stay between the two
    // arrows for CmbSel.
    const int esquerdaDireita = std::max(W - 750, 1740 + 495 + 1500);
    Seta[0]->move(pxGraf(1740), pxGraf(topoSetas));
    Seta[1]->move(pxGraf(esquerdaDireita), pxGraf(topoSetas));
    const int esqSel = 1740 + 495 + 60;
    // The list fills the space between the arrows with a gap of 60 twips, 4 pixels, on either
    // side.
    CmbSel->setGeometry(pxGraf(esqSel), pxGraf(topoArea + altura + 240), pxGraf((esquerdaDireita - 60) - esqSel), pxGraf(315));
    const int baixoSetas = topoSetas + 495;
    const int topoBotoes = baixoSetas + 180;
    CmdMenu[8]->setGeometry(pxGraf(std::max(W - 3210, 5700)), pxGraf(topoBotoes), pxGraf(1455), pxGraf(495));
    // Placed from the print button's actual position, so the two stay side by side whichever limit
    // applied above.
    CmdMenu[9]->setGeometry(CmdMenu[8]->x() + CmdMenu[8]->width() + pxGraf(60), pxGraf(topoBotoes), pxGraf(1455), pxGraf(495));
    CmdGraf->setGeometry(pxGraf(std::max(W - 4770, 4560)), pxGraf(topoBotoes), pxGraf(1515), pxGraf(495));
    // "Tipo análise" under the arrows, "Tipo Gráfico" below it.
    m_rotulos[2]->setGeometry(pxGraf(1740), pxGraf(baixoSetas + 30), pxGraf(1200), pxGraf(270));
    cmbTan->setGeometry(pxGraf(2940), pxGraf(baixoSetas), pxGraf(1500), pxGraf(315));
    m_rotulos[3]->setGeometry(pxGraf(1740), pxGraf(baixoSetas + 360), pxGraf(1200), pxGraf(270));
    CmbTipo->setGeometry(pxGraf(2940), pxGraf(baixoSetas + 330), pxGraf(1500), pxGraf(315));
}
