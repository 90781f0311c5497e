/*
 * Turns an arrangement of bands and tools into the Qt menus, tool bars, status bar and dock panels
 * of one main window, and to and from JSON. Bytes pass through desserializa() and verificaMenus()
 * before defineDisposicao() tears down what was built and builds again from m_disp. That
 * arrangement is the lasting record: setters write to it first and then to the live objects, while
 * places and panel widths the user changed are read back before it is copied or saved. Widgets
 * lent by the owner outlive each rebuild, parked under a hidden keeper while nothing docks them.
 * Pointers to built menus, bars and actions last only until the next rebuild.
 */
#include "platform/Barras.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace Barras {

namespace {

const QString kFormato = QStringLiteral("ovintra-barras");
// A file must carry exactly this number: desserializa() refuses lower and higher ones alike, so
// raising it shuts out every layout already saved.
constexpr int kVersaoFormato = 1;
// Counted over all bands of a file together, as written, before pop-ups are expanded. The 2001st
// tool refuses the file.
constexpr int kMaxFerramentas = 2000;
constexpr int kMaxBandas = 200;
// Pop-ups under a bar start at depth 1 and one at depth 8 opens no others, so at most eight menus
// nest.
constexpr int kMaxProfundidade = 8;
// Every tool of a pop-up is built again under each tool that opens it, so a few bytes of
// pop-ups opening pop-ups can ask for millions of menus: the tools built for a whole
// arrangement, pop-ups expanded, are bounded.
constexpr qint64 kMaxFerramentasConstruidas = 5000;

// These words are the file format itself: changing one makes saved layouts with that type
// unreadable.
QString nomeTipo(TipoBanda t)
{
    switch (t) {
    case TipoBanda::Menu: return QStringLiteral("menu");
    case TipoBanda::Ferramentas: return QStringLiteral("ferramentas");
    case TipoBanda::PopUp: return QStringLiteral("popup");
    case TipoBanda::Estado: return QStringLiteral("estado");
    case TipoBanda::Painel: return QStringLiteral("painel");
    }
    return {};
}

// Searches through nomeTipo() so that both directions share one table. A new type must also join
// this list, or it would be written and then refused on reading. The match is exact, case
// included.
std::optional<TipoBanda> tipoDeNome(const QString& s)
{
    for (TipoBanda t : {TipoBanda::Menu, TipoBanda::Ferramentas, TipoBanda::PopUp, TipoBanda::Estado, TipoBanda::Painel})
        if (nomeTipo(t) == s)
            return t;
    return std::nullopt;
}

QString nomeLado(Lado l)
{
    switch (l) {
    case Lado::Cima: return QStringLiteral("cima");
    case Lado::Baixo: return QStringLiteral("baixo");
    case Lado::Esquerda: return QStringLiteral("esquerda");
    case Lado::Direita: return QStringLiteral("direita");
    }
    return {};
}

// The empty result covers a missing side as well as an unknown word; desserializa() then takes the
// top, so a bad side never refuses a file, unlike a bad type.
std::optional<Lado> ladoDeNome(const QString& s)
{
    for (Lado l : {Lado::Cima, Lado::Baixo, Lado::Esquerda, Lado::Direita})
        if (nomeLado(l) == s)
            return l;
    return std::nullopt;
}

Qt::ToolBarArea areaBarra(Lado l)
{
    switch (l) {
    case Lado::Cima: return Qt::TopToolBarArea;
    case Lado::Baixo: return Qt::BottomToolBarArea;
    case Lado::Esquerda: return Qt::LeftToolBarArea;
    case Lado::Direita: return Qt::RightToolBarArea;
    }
    return Qt::TopToolBarArea;
}

Qt::DockWidgetArea areaPainel(Lado l)
{
    switch (l) {
    case Lado::Cima: return Qt::TopDockWidgetArea;
    case Lado::Baixo: return Qt::BottomDockWidgetArea;
    case Lado::Esquerda: return Qt::LeftDockWidgetArea;
    case Lado::Direita: return Qt::RightDockWidgetArea;
    }
    return Qt::LeftDockWidgetArea;
}

// Inverse of areaBarra(). Whatever is not one of the other three sides, including no area at all,
// counts as the top.
Lado ladoDeArea(Qt::ToolBarArea a)
{
    switch (a) {
    case Qt::BottomToolBarArea: return Lado::Baixo;
    case Qt::LeftToolBarArea: return Lado::Esquerda;
    case Qt::RightToolBarArea: return Lado::Direita;
    default: return Lado::Cima;
    }
}

// Here the fallback is the left, matching areaPainel(), so a panel the window does not hold in any
// area reads as left.
Lado ladoDeArea(Qt::DockWidgetArea a)
{
    switch (a) {
    case Qt::BottomDockWidgetArea: return Lado::Baixo;
    case Qt::TopDockWidgetArea: return Lado::Cima;
    case Qt::RightDockWidgetArea: return Lado::Direita;
    default: return Lado::Esquerda;
    }
}

// A tool bar whose band is drawn by the style once per look and thickness, as a short strip
// that its paint then repeats along the bar. A bar across the window is painted again at every
// resize, and the style's own drawing of it (a gradient under half-transparent lines, put down
// pixel by pixel) takes milliseconds per bar each time. A style whose band is not the same all
// along a short strip draws the bar itself, as always.
class BarraFerramentas : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    // Follows QToolBar's own order, band first and handle over it, and only swaps the drawing of
    // the band. A floating bar, or one opened to show its overflow, goes to the base class because
    // its background is drawn differently.
    void paintEvent(QPaintEvent* e) override
    {
        if (isWindow() || expandida()) {
            QToolBar::paintEvent(e);
            return;
        }
        QStyleOptionToolBar opt;
        initStyleOption(&opt);
        QStyle* estilo = style();
        QPainter p(this);
        if (const QPixmap& tira = tiraDe(opt, estilo); !tira.isNull())
            p.drawTiledPixmap(opt.rect, tira);
        else
            estilo->drawControl(QStyle::CE_ToolBar, &opt, &p, this);
        // The same option is reused for the handle, so its rectangle is replaced only after the
        // band is drawn. A bar without a handle gives an invalid rectangle and the step is
        // skipped.
        opt.rect = estilo->subElementRect(QStyle::SE_ToolBarHandle, &opt, this);
        if (opt.rect.isValid())
            estilo->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, this);
    }

private:
    // Everything the style's band depends on but the bar's length.
    struct Aspecto {
        // Compared by address and not dereferenced from here.
        const QStyle* estilo = nullptr;
        qint64 paleta = 0;
        int grupo = 0;
        int estado = 0;
        int area = 0;
        int linha = 0;
        int naLinha = 0;
        int caracteristicas = 0;
        // The bar's size across its length: the height when it lies, the width when it stands. The
        // length is left out on purpose, so that resizing along the bar still finds the strip.
        int espessura = 0;
        bool horizontal = true;
        // Part of the key because the strip is made in device pixels: moving the window to a
        // screen of another scale has to draw it again.
        qreal escala = 1;
        int direccao = 0;
        bool operator==(const Aspecto&) const = default;
    };

    // In logical pixels. The strip is tiled, so this only has to be long enough to show whether
    // the style varies along the bar.
    static constexpr int kComprimentoTira = 48;

    // Shown with the tools that did not fit: the style draws that as a panel of its own.
    bool expandida() const
    {
        // Qt gives no public access to the overflow button, so it is found by the object name
        // QToolBar sets. If that name is not found, the bar counts as not expanded.
        const auto* extensao = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
        return extensao && extensao->isVisible() && extensao->isChecked();
    }

    // Returns the strip for the current look, drawing it only when the look changed, or a null
    // pixmap when the bar has no thickness or its band varies along the length. The reference is
    // to m_tira and holds until the next call.
    const QPixmap& tiraDe(const QStyleOptionToolBar& opt, QStyle* estilo)
    {
        const bool horizontal = opt.state & QStyle::State_Horizontal;
        const Aspecto a{estilo, opt.palette.cacheKey(), int(opt.palette.currentColorGroup()), int(opt.state),
                        int(opt.toolBarArea), int(opt.positionOfLine), int(opt.positionWithinLine), int(opt.features),
                        horizontal ? opt.rect.height() : opt.rect.width(), horizontal, devicePixelRatio(),
                        int(opt.direction)};
        // A null strip is a remembered answer too: once a style proves unsuitable, later paints
        // skip the trial drawing until some part of the look changes.
        if (m_temTira && a == m_aspecto)
            return m_tira;
        // The key is stored and the strip emptied before the early exits below, so each of them
        // leaves the negative answer cached for this look.
        m_aspecto = a;
        m_temTira = true;
        m_tira = QPixmap();
        if (a.espessura <= 0)
            return m_tira;
        const QSize tamanho = horizontal ? QSize(kComprimentoTira, a.espessura) : QSize(a.espessura, kComprimentoTira);
        // The image is in device pixels and the ratio set on it lets the style draw in logical
        // ones. A bar 30 thick at scale 1.5 gives 72 by 45 pixels for a strip of 48 by 30.
        QImage img(tamanho * a.escala, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(a.escala);
        // Starts transparent, so what the style leaves undrawn or half-transparent still lets the
        // window show through when the strip is tiled.
        img.fill(Qt::transparent);
        QStyleOptionToolBar o = opt;
        o.rect = QRect(QPoint(0, 0), tamanho);
        {
            // The braces end the painter before the pixels are read and the image is moved away.
            QPainter p(&img);
            estilo->drawControl(QStyle::CE_ToolBar, &o, &p, this);
        }
        // The same along the strip: every pixel of a row (a column, standing) as its first.
        const int linhas = img.height();
        // A lying bar needs each row to be one colour, a gradient from top to bottom being fine; a
        // standing bar needs each column to be one colour. A single differing pixel rejects the
        // strip, since tiling would repeat that detail every 48 pixels.
        const int colunas = img.width();
        for (int y = 0; y < linhas; ++y) {
            const auto* l = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            const auto* primeira = reinterpret_cast<const QRgb*>(img.constScanLine(0));
            for (int x = 0; x < colunas; ++x)
                if (horizontal ? l[x] != l[0] : l[x] != primeira[x])
                    return m_tira;
        }
        m_tira = QPixmap::fromImage(std::move(img));
        return m_tira;
    }

    Aspecto m_aspecto;
    // Tells a strip not yet tried from one tried and rejected, which a null m_tira alone could
    // not.
    bool m_temTira = false;
    QPixmap m_tira;
};

// Accepts a letter or underscore followed by up to 63 letters, digits or underscores. No slash
// gets through, which keeps the keys of chave() unambiguous for names that come from a file.
// vazioPermitido is for the optional names: a tool's own and the band it opens.
bool nomeValido(const QString& nome, bool vazioPermitido)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    if (nome.isEmpty())
        return vazioPermitido;
    return re.match(nome).hasMatch();
}

} // namespace

// Empty texts, a zero number and a false separator are left out because reading restores those
// same values. Visibility and enabling are always written, as their absence reads as true. JSON
// objects keep their keys sorted, so equal arrangements give equal bytes, which gravaFicheiro()
// relies on.
QByteArray serializa(const Disposicao& d)
{
    QJsonArray bandas;
    for (const Banda& b : d.bandas) {
        QJsonArray ferramentas;
        for (const Ferramenta& f : b.ferramentas) {
            QJsonObject o;
            if (f.id)
                o.insert(QStringLiteral("id"), f.id);
            if (!f.nome.isEmpty())
                o.insert(QStringLiteral("nome"), f.nome);
            if (!f.legenda.isEmpty())
                o.insert(QStringLiteral("legenda"), f.legenda);
            if (!f.dica.isEmpty())
                o.insert(QStringLiteral("dica"), f.dica);
            if (!f.abre.isEmpty())
                o.insert(QStringLiteral("abre"), f.abre);
            if (f.separador)
                o.insert(QStringLiteral("separador"), true);
            o.insert(QStringLiteral("visivel"), f.visivel);
            o.insert(QStringLiteral("activa"), f.activa);
            ferramentas.append(o);
        }
        QJsonObject o;
        o.insert(QStringLiteral("nome"), b.nome);
        o.insert(QStringLiteral("tipo"), nomeTipo(b.tipo));
        if (!b.legenda.isEmpty())
            o.insert(QStringLiteral("legenda"), b.legenda);
        o.insert(QStringLiteral("visivel"), b.visivel);
        o.insert(QStringLiteral("lado"), nomeLado(b.lado));
        o.insert(QStringLiteral("largura"), b.largura);
        o.insert(QStringLiteral("ferramentas"), ferramentas);
        bandas.append(o);
    }
    QJsonObject raiz;
    raiz.insert(QStringLiteral("formato"), kFormato);
    raiz.insert(QStringLiteral("versao"), kVersaoFormato);
    raiz.insert(QStringLiteral("bandas"), bandas);
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

// Refuses the whole file at the first broken rule and never returns part of an arrangement. erro
// may be null and is written only on failure. Missing optional fields take their defaults.
std::optional<Disposicao> desserializa(const QByteArray& bytes, QString* erro)
{
    auto falha = [erro](const QString& porque) -> std::optional<Disposicao> {
        if (erro)
            *erro = porque;
        return std::nullopt;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return falha(QStringLiteral("não é um ficheiro de barras"));
    const QJsonObject raiz = doc.object();
    if (raiz.value(QStringLiteral("formato")).toString() != kFormato)
        return falha(QStringLiteral("não é um ficheiro de barras"));
    // A missing version, or one that is not a whole number, reads as -1 and is refused like an
    // unknown one.
    if (raiz.value(QStringLiteral("versao")).toInt(-1) != kVersaoFormato)
        return falha(QStringLiteral("versão do ficheiro de barras desconhecida"));
    // A missing list reads as an empty one, so a file with only format and version is a valid
    // arrangement with no bands.
    const QJsonArray bandas = raiz.value(QStringLiteral("bandas")).toArray();
    if (bandas.size() > kMaxBandas)
        return falha(QStringLiteral("demasiadas bandas"));

    Disposicao d;
    QSet<QString> nomes;
    int total = 0;
    bool temMenu = false;
    for (const QJsonValue& vb : bandas) {
        if (!vb.isObject())
            return falha(QStringLiteral("banda inválida"));
        const QJsonObject ob = vb.toObject();
        Banda b;
        b.nome = ob.value(QStringLiteral("nome")).toString();
        // Names must be unique because bands are looked up by name alone and the first match wins:
        // a second band of the same name could not be reached.
        if (!nomeValido(b.nome, false) || nomes.contains(b.nome))
            return falha(QStringLiteral("nome de banda inválido ou repetido"));
        nomes.insert(b.nome);
        const auto tipo = tipoDeNome(ob.value(QStringLiteral("tipo")).toString());
        if (!tipo)
            return falha(QStringLiteral("tipo de banda desconhecido"));
        b.tipo = *tipo;
        // A main window has one menu bar, so two bands of this type would fill the same one.
        if (b.tipo == TipoBanda::Menu) {
            if (temMenu)
                return falha(QStringLiteral("mais de uma barra de menus"));
            temMenu = true;
        }
        b.legenda = ob.value(QStringLiteral("legenda")).toString();
        b.visivel = ob.value(QStringLiteral("visivel")).toBool(true);
        b.lado = ladoDeNome(ob.value(QStringLiteral("lado")).toString()).value_or(Lado::Cima);
        // A width is pulled into range instead of refused: -5 becomes 0, 2000000 becomes 1000000,
        // and text or a fraction reads as 0, which leaves the panel's width to Qt.
        b.largura = qBound(0, ob.value(QStringLiteral("largura")).toInt(0), 1000000);
        for (const QJsonValue& vf : ob.value(QStringLiteral("ferramentas")).toArray()) {
            // The count runs across bands and is not reset for each, so it bounds the tools of the
            // whole file.
            if (!vf.isObject() || ++total > kMaxFerramentas)
                return falha(QStringLiteral("ferramenta inválida"));
            const QJsonObject of = vf.toObject();
            Ferramenta f;
            // Zero stands for a tool without a number. Numbers may repeat: tools sharing one are
            // enabled, disabled, shown and hidden together by activaId() and mostraId().
            f.id = of.value(QStringLiteral("id")).toInt(0);
            if (f.id < 0 || f.id > 99999)
                return falha(QStringLiteral("número de ferramenta inválido"));
            f.nome = of.value(QStringLiteral("nome")).toString();
            if (!nomeValido(f.nome, true))
                return falha(QStringLiteral("nome de ferramenta inválido"));
            // Overlong texts are cut and do not refuse the file, so a tool's legend over 200
            // characters comes back shorter than it was written.
            f.legenda = of.value(QStringLiteral("legenda")).toString().left(200);
            f.dica = of.value(QStringLiteral("dica")).toString().left(500);
            f.abre = of.value(QStringLiteral("abre")).toString();
            if (!nomeValido(f.abre, true))
                return falha(QStringLiteral("banda aberta inválida"));
            f.separador = of.value(QStringLiteral("separador")).toBool(false);
            f.visivel = of.value(QStringLiteral("visivel")).toBool(true);
            f.activa = of.value(QStringLiteral("activa")).toBool(true);
            b.ferramentas.append(f);
        }
        d.bandas.append(b);
    }
    // A tool may open only a pop-up band of the arrangement.
    for (const Banda& b : d.bandas)
        for (const Ferramenta& f : b.ferramentas)
            if (!f.abre.isEmpty()) {
                // Looked up only after every band is read, so a tool may open a pop-up that stands
                // later in the file.
                const auto it = std::find_if(d.bandas.cbegin(), d.bandas.cend(),
                                             [&](const Banda& o) { return o.nome == f.abre; });
                if (it == d.bandas.cend() || it->tipo != TipoBanda::PopUp)
                    return falha(QStringLiteral("a ferramenta abre uma banda que não é um menu"));
            }
    QString motivo;
    // The check above lets through a pop-up that opens itself, directly or through others; this is
    // where it is caught.
    if (!verificaMenus(d, &motivo))
        return falha(motivo);
    return d;
}

// Works out how many tools an arrangement would build without building any, and refuses cycles and
// totals over the bound. A tool naming an absent band counts as one tool that opens nothing. erro
// may be null.
bool verificaMenus(const Disposicao& d, QString* erro)
{
    auto falha = [erro](const QString& porque) {
        if (erro)
            *erro = porque;
        return false;
    };
    QHash<QString, const Banda*> porNome;
    for (const Banda& b : d.bandas)
        porNome.insert(b.nome, &b);

    // The tools a pop-up builds, its own pop-ups expanded, counted once per band and capped
    // just above the bound; a pop-up met again on its own way down is a cycle.
    enum class Estado { Aberta, Contada };
    // Aberta marks a band still being counted further up the recursion, Contada one whose size is
    // known. Remembering sizes keeps the work in line with the tools listed: twelve pop-ups with
    // two tools each opening the next expand to 8190 tools, yet each is walked once.
    QHash<QString, Estado> estado;
    QHash<QString, qint64> tamanho;
    QString ciclo;
    // One above the bound is enough to tell that it was passed, and stopping there keeps the sums
    // from overflowing however deep the pop-ups multiply.
    const qint64 teto = kMaxFerramentasConstruidas + 1;
    std::function<qint64(const Banda&)> conta = [&](const Banda& b) -> qint64 {
        if (const auto e = estado.constFind(b.nome); e != estado.cend()) {
            if (*e == Estado::Aberta) {
                // With A opening B and B opening A, counting A meets it again while still open, so
                // A is the name reported. Only the first one found is kept.
                if (ciclo.isEmpty())
                    ciclo = b.nome;
                return teto;
            }
            return tamanho.value(b.nome);
        }
        estado.insert(b.nome, Estado::Aberta);
        qint64 n = 0;
        for (const Ferramenta& f : b.ferramentas) {
            // A separator counts as a tool too, as it does in gastaFerramenta(). Ten tools each
            // opening a pop-up of ten plain tools make 10 × (1 + 10) = 110.
            n = qMin(teto, n + 1);
            if (const Banda* sub = f.abre.isEmpty() ? nullptr : porNome.value(f.abre))
                n = qMin(teto, n + conta(*sub));
            // Leaves every level of the recursion quickly once a cycle is known. The sizes stored
            // on the way out are then meaningless, but the caller fails before using them.
            if (!ciclo.isEmpty())
                break;
        }
        estado.insert(b.nome, Estado::Contada);
        tamanho.insert(b.nome, n);
        return n;
    };

    // What the bar builds: every band's own tools, a pop-up under each tool that opens it, and
    // once more on its own for the owner to show.
    qint64 total = 0;
    // A pop-up that tools open is counted here once more although constroi() builds it alone only
    // when none did, so the total is never below what gets built and an accepted arrangement does
    // not run out of allowance.
    for (const Banda& b : d.bandas) {
        total = qMin(teto, total + conta(b));
        if (!ciclo.isEmpty())
            return falha(QString::fromUtf8("o menu %1 abre-se a si próprio").arg(ciclo));
    }
    if (total > kMaxFerramentasConstruidas)
        return falha(QString::fromUtf8("os menus abertos por outros menus dariam mais de %1 ferramentas")
                         .arg(kMaxFerramentasConstruidas));
    return true;
}

// --- Barra ---------------------------------------------------------------------------------

Barra::Barra(QMainWindow* janela)
    : QObject(janela)
    , m_janela(janela)
    , m_guarda(new QWidget(janela))
{
    setObjectName(QStringLiteral("Abar"));
    m_guarda->setObjectName(QStringLiteral("GuardaControlos"));
    m_guarda->hide();
}

Barra::~Barra() = default;

// Tool names need only be distinct within their band, so the band is part of the key. A slash
// inside a name would blur it: "a/b" with "c" and "a" with "b/c" give the same text.
QString Barra::chave(const QString& banda, const QString& ferramenta)
{
    return banda + QLatin1Char('/') + ferramenta;
}

// The pointer leads into m_disp and must not be kept past a change of the arrangement.
Banda* Barra::banda(const QString& nome)
{
    for (Banda& b : m_disp.bandas)
        if (b.nome == nome)
            return &b;
    return nullptr;
}

const Banda* Barra::banda(const QString& nome) const
{
    for (const Banda& b : m_disp.bandas)
        if (b.nome == nome)
            return &b;
    return nullptr;
}

// An empty name finds nothing, although tools may be unnamed: many can be, and none of them could
// be singled out. Those are reached by number.
Ferramenta* Barra::ferramenta(const QString& nomeBanda, const QString& nome)
{
    Banda* b = banda(nomeBanda);
    if (!b || nome.isEmpty())
        return nullptr;
    for (Ferramenta& f : b->ferramentas)
        if (f.nome == nome)
            return &f;
    return nullptr;
}

const Ferramenta* Barra::ferramenta(const QString& nomeBanda, const QString& nome) const
{
    const Banda* b = banda(nomeBanda);
    if (!b || nome.isEmpty())
        return nullptr;
    for (const Ferramenta& f : b->ferramentas)
        if (f.nome == nome)
            return &f;
    return nullptr;
}

// Takes the arrangement as given, without verificaMenus(); constroi() limits itself instead.
// Tearing down comes first because it writes the current positions into m_disp, and doing it
// afterwards would put the old places over those in d.
void Barra::defineDisposicao(const Disposicao& d)
{
    desmonta();
    m_disp = d;
    constroi();
}

// Reading the positions updates m_disp, hence the cast in a const method; without it the file
// would hold the places from the last build and not those the user dragged bars to.
bool Barra::gravaFicheiro(const QString& caminho) const
{
    const_cast<Barra*>(this)->lePosicoesActuais();
    const QByteArray bytes = serializa(m_disp);
    // A file that already holds this layout is left as it is: writing it costs a flush to disk.
    if (QFile actual(caminho); actual.size() == bytes.size() && actual.open(QIODevice::ReadOnly) && actual.readAll() == bytes)
        return true;
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result of write() needs no check: QSaveFile remembers a failed write and commit() then
    // returns false, leaving the previous file as it was.
    f.write(bytes);
    return f.commit();
}

// The bars on screen are touched only after the file was read and accepted, so a failure leaves
// the current arrangement in place.
bool Barra::carregaFicheiro(const QString& caminho, QString* erro)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = f.errorString();
        return false;
    }
    // A layout is a few kilobytes; anything far larger is not one.
    if (f.size() > 4 * 1024 * 1024) {
        if (erro)
            *erro = QStringLiteral("ficheiro demasiado grande");
        return false;
    }
    const auto d = desserializa(f.readAll(), erro);
    if (!d)
        return false;
    defineDisposicao(*d);
    return true;
}

Disposicao Barra::disposicao() const
{
    const_cast<Barra*>(this)->lePosicoesActuais();
    return m_disp;
}

// Copies into m_disp what the user can change by dragging: the side of tool bars and panels, and
// the width of panels. Bands not built yet have no live object and keep their stored values.
void Barra::lePosicoesActuais()
{
    for (Banda& b : m_disp.bandas) {
        if (b.tipo == TipoBanda::Ferramentas) {
            if (QToolBar* t = m_barras.value(b.nome))
                b.lado = ladoDeArea(m_janela->toolBarArea(t));
        } else if (b.tipo == TipoBanda::Painel) {
            if (QDockWidget* p = m_paineis.value(b.nome)) {
                b.lado = ladoDeArea(m_janela->dockWidgetArea(p));
                // A hidden panel, or one in a window not shown, has no laid-out width worth
                // recording; taking it would overwrite the stored one.
                if (p->isVisible() && p->width() > 0 && m_janela->isVisible())
                    b.largura = pixeisParaTwips(p->width());
            }
        }
    }
}

// Removes everything constroi() made but keeps m_disp and m_controlos, from which the next build
// starts. Calling it with nothing built does no harm.
void Barra::desmonta()
{
    lePosicoesActuais();
    // The docked widgets go back to the keeper before their slots go.
    QStatusBar* sb = m_janela->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    // Qt deletes children with their parent, so a widget left in a slot or status bar would be
    // destroyed by the deletions below.
    for (auto it = m_controlos.cbegin(); it != m_controlos.cend(); ++it)
        if (QWidget* w = it.value()) {
            if (sb && w->parentWidget() == sb)
                sb->removeWidget(w);
            w->hide();
            w->setParent(m_guarda);
        }
    // The tracked pointers turn null when an object has already gone with its parent, so nothing
    // is deleted twice.
    for (const QPointer<QObject>& o : std::as_const(m_construidos))
        if (o) {
            if (auto* t = qobject_cast<QToolBar*>(o.data()))
                m_janela->removeToolBar(t);
            if (auto* p = qobject_cast<QDockWidget*>(o.data()))
                m_janela->removeDockWidget(p);
            delete o.data();
        }
    m_construidos.clear();
    // The menu bar itself stays and is only emptied, which is why its menus and actions are listed
    // in m_construidos one by one.
    if (QMenuBar* mb = m_janela->menuBar())
        mb->clear();
    // The status bar was looked for among the children because asking the window for it would
    // create one. Setting null makes the window dispose of it, and constroi() gets a fresh one.
    if (sb)
        m_janela->setStatusBar(nullptr);
    m_encaixes.clear();
    m_menus.clear();
    m_barras.clear();
    m_paineis.clear();
    m_accoes.clear();
    m_accoesId.clear();
}

// Makes the action of a plain tool; tools that open a pop-up use the menu's own action and so do
// not emit ferramentaClicada. The ampersand marking the shortcut letter is dropped where the
// legend serves as tool tip.
QAction* Barra::criaAccao(const Ferramenta& f, QObject* pai)
{
    auto* a = new QAction(f.legenda, pai);
    a->setToolTip(f.dica.isEmpty() ? QString(f.legenda).remove(QLatin1Char('&')) : f.dica);
    a->setStatusTip(f.dica);
    if (!f.nome.isEmpty())
        a->setObjectName(f.nome);
    a->setData(f.id);
    // Number and name are copied into the connection, since the Ferramenta they come from lives in
    // an arrangement that may be replaced.
    const int id = f.id;
    const QString nome = f.nome;
    connect(a, &QAction::triggered, this, [this, id, nome] { emit ferramentaClicada(id, nome); });
    aplicaEstado(a, f);
    return a;
}

void Barra::aplicaEstado(QAction* a, const Ferramenta& f) const
{
    a->setVisible(f.visivel);
    a->setEnabled(f.activa);
}

// Spends one unit of the allowance that constroi() sets for a whole build. Callers leave their
// loop when it is gone, so the bars are cut short but still usable.
bool Barra::gastaFerramenta()
{
    if (m_restantes <= 0)
        return false;
    --m_restantes;
    return true;
}

// Fills one copy of a pop-up, calling itself for the pop-ups its tools open. The same band may be
// built many times, and each copy registers its actions under the same keys, so a setter reaches
// them all. The menus made here are children of m and go with it.
void Barra::preencheMenu(QMenu* m, const Banda& b, int profundidade)
{
    // An arrangement handed in by code is not checked like a file: a pop-up on its own way
    // down is not opened again, and building stops when the bound is spent.
    m_abertos.insert(b.nome);
    for (const Ferramenta& f : b.ferramentas) {
        if (!gastaFerramenta())
            break;
        QAction* a = nullptr;
        if (f.separador) {
            a = f.legenda.isEmpty() ? m->addSeparator() : m->addSection(QString(f.legenda).remove(QLatin1Char('&')));
            a->setVisible(f.visivel);
        } else if (!f.abre.isEmpty()) {
            const Banda* sub = banda(f.abre);
            // Tests only the way down from the bar, not every pop-up built so far: two tools side
            // by side may open the same one.
            if (!sub || profundidade >= kMaxProfundidade || m_abertos.contains(sub->nome))
                continue;
            auto* sm = new QMenu(f.legenda, m);
            sm->setObjectName(sub->nome);
            // The first copy made is the one menu() hands out; later nested copies do not displace
            // it.
            if (!m_menus.contains(sub->nome))
                m_menus.insert(sub->nome, sm);
            preencheMenu(sm, *sub, profundidade + 1);
            a = sm->menuAction();
            a->setData(f.id);
            if (!f.nome.isEmpty())
                a->setObjectName(f.nome);
            aplicaEstado(a, f);
            m->addAction(a);
        } else {
            a = criaAccao(f, m);
            m->addAction(a);
        }
        if (a && !f.separador) {
            if (!f.nome.isEmpty())
                m_accoes.insert(chave(b.nome, f.nome), a);
            if (f.id)
                m_accoesId.insert(f.id, a);
        }
    }
    // Taken off on the way back up, or a second tool opening this pop-up elsewhere would be
    // refused as a cycle.
    m_abertos.remove(b.nome);
}

// Builds in two passes: first the bars with the pop-ups their tools open, then the pop-ups left
// over, which are known only once the first is done. Expects desmonta() to have run, or the old
// objects would stay beside the new ones.
void Barra::constroi()
{
    m_restantes = kMaxFerramentasConstruidas;
    m_abertos.clear();
    // Pop-up menus that no tool opens are still built, for the owner to show them.
    for (const Banda& b : std::as_const(m_disp.bandas)) {
        switch (b.tipo) {
        case TipoBanda::Menu: {
            QMenuBar* mb = m_janela->menuBar();
            mb->setObjectName(b.nome);
            for (const Ferramenta& f : b.ferramentas) {
                if (!gastaFerramenta())
                    break;
                if (f.separador)
                    continue;
                QAction* a = nullptr;
                if (!f.abre.isEmpty()) {
                    const Banda* sub = banda(f.abre);
                    if (!sub)
                        continue;
                    auto* m = new QMenu(f.legenda, mb);
                    m->setObjectName(sub->nome);
                    // Replaces any copy registered before, so for a pop-up opened straight from
                    // the menu bar its copy there is the one menu() returns.
                    m_menus.insert(sub->nome, m);
                    // Child of the menu bar, which outlives a rebuild, so it must be listed for
                    // deletion. The menus of a tool bar need no entry because they go with the
                    // bar.
                    m_construidos.append(m);
                    preencheMenu(m, *sub, 1);
                    a = m->menuAction();
                    a->setData(f.id);
                    if (!f.nome.isEmpty())
                        a->setObjectName(f.nome);
                    aplicaEstado(a, f);
                    mb->addAction(a);
                } else {
                    a = criaAccao(f, mb);
                    m_construidos.append(a);
                    mb->addAction(a);
                }
                if (!f.nome.isEmpty())
                    m_accoes.insert(chave(b.nome, f.nome), a);
                if (f.id)
                    m_accoesId.insert(f.id, a);
            }
            mb->setVisible(b.visivel);
            break;
        }
        case TipoBanda::Ferramentas: {
            auto* t = new BarraFerramentas(b.legenda.isEmpty() ? b.nome : b.legenda, m_janela);
            t->setObjectName(b.nome);
            t->setToolButtonStyle(Qt::ToolButtonTextOnly);
            m_construidos.append(t);
            m_barras.insert(b.nome, t);
            m_janela->addToolBar(areaBarra(b.lado), t);
            for (const Ferramenta& f : b.ferramentas) {
                if (!gastaFerramenta())
                    break;
                if (f.separador) {
                    t->addSeparator()->setVisible(f.visivel);
                    continue;
                }
                const QString k = chave(b.nome, f.nome);
                // Comes before the test for a pop-up: a tool given a widget shows that widget even
                // when it also names a band to open. If the entry's widget is gone, the slot stays
                // empty.
                if (!f.nome.isEmpty() && m_controlos.contains(k)) {
                    // A slot that holds the docked widget.
                    auto* encaixe = new QWidget(t);
                    encaixe->setObjectName(QStringLiteral("Encaixe_") + f.nome);
                    auto* l = new QHBoxLayout(encaixe);
                    l->setContentsMargins(2, 0, 2, 0);
                    if (QWidget* w = m_controlos.value(k)) {
                        l->addWidget(w);
                        // Undoes the hiding done by desmonta(). Whether the tool is seen is
                        // decided by the slot's action, which hides slot and widget together.
                        w->show();
                    }
                    QAction* a = t->addWidget(encaixe);
                    a->setObjectName(f.nome);
                    a->setData(f.id);
                    aplicaEstado(a, f);
                    encaixe->setEnabled(f.activa);
                    m_encaixes.insert(k, encaixe);
                    m_accoes.insert(k, a);
                    if (f.id)
                        m_accoesId.insert(f.id, a);
                    continue;
                }
                QAction* a = nullptr;
                if (!f.abre.isEmpty()) {
                    const Banda* sub = banda(f.abre);
                    if (!sub)
                        continue;
                    auto* m = new QMenu(f.legenda, t);
                    m->setObjectName(sub->nome);
                    if (!m_menus.contains(sub->nome))
                        m_menus.insert(sub->nome, m);
                    preencheMenu(m, *sub, 1);
                    a = m->menuAction();
                    a->setData(f.id);
                    aplicaEstado(a, f);
                    t->addAction(a);
                    // The button exists only once the action is in the bar. Opening at once makes
                    // a click on any part of it show the menu, as the action has nothing else to
                    // do.
                    if (auto* bt = qobject_cast<QToolButton*>(t->widgetForAction(a)))
                        bt->setPopupMode(QToolButton::InstantPopup);
                } else {
                    a = criaAccao(f, t);
                    t->addAction(a);
                }
                if (!f.nome.isEmpty())
                    m_accoes.insert(k, a);
                if (f.id)
                    m_accoesId.insert(f.id, a);
            }
            t->setVisible(b.visivel);
            break;
        }
        case TipoBanda::Estado: {
            QStatusBar* sb = m_janela->statusBar();
            sb->setObjectName(b.nome);
            for (const Ferramenta& f : b.ferramentas) {
                if (!gastaFerramenta())
                    break;
                if (f.separador)
                    continue;
                const QString k = chave(b.nome, f.nome);
                QWidget* painel = nullptr;
                // A live widget is needed here; otherwise the pane falls back to a sunken label
                // with the tool's legend.
                if (!f.nome.isEmpty() && m_controlos.value(k)) {
                    painel = m_controlos.value(k);
                    painel->setParent(sb);
                } else {
                    auto* l = new QLabel(QString(f.legenda).remove(QLatin1Char('&')), sb);
                    if (!f.nome.isEmpty())
                        l->setObjectName(f.nome);
                    l->setFrameShape(QFrame::Panel);
                    l->setFrameShadow(QFrame::Sunken);
                    painel = l;
                }
                sb->addWidget(painel);
                // Set after the pane is in the bar, and needed for lent widgets because desmonta()
                // left them hidden.
                painel->setVisible(f.visivel);
            }
            sb->setVisible(b.visivel);
            break;
        }
        case TipoBanda::Painel: {
            auto* p = new QDockWidget(b.legenda.isEmpty() ? b.nome : b.legenda, m_janela);
            p->setObjectName(b.nome);
            // Without the floatable feature the panel can be moved between sides and closed but
            // not detached from the window.
            p->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
            m_construidos.append(p);
            m_paineis.insert(b.nome, p);
            auto* encaixe = new QWidget(p);
            auto* l = new QHBoxLayout(encaixe);
            l->setContentsMargins(0, 0, 0, 0);
            for (const Ferramenta& f : b.ferramentas) {
                if (!gastaFerramenta())
                    break;
                const QString k = chave(b.nome, f.nome);
                // Only tools with a lent widget appear in a panel; the others add nothing to it,
                // though they still spend allowance.
                if (!f.nome.isEmpty() && m_controlos.value(k)) {
                    QWidget* w = m_controlos.value(k);
                    l->addWidget(w);
                    w->setVisible(f.visivel);
                    m_encaixes.insert(k, encaixe);
                }
            }
            p->setWidget(encaixe);
            m_janela->addDockWidget(areaPainel(b.lado), p);
            // Has to follow addDockWidget(), since only docks already in the window can be
            // resized. Zero means no width was stored and leaves the size to Qt.
            if (b.largura > 0)
                m_janela->resizeDocks({p}, {twipsParaPixeis(b.largura)}, Qt::Horizontal);
            p->setVisible(b.visivel);
            break;
        }
        case TipoBanda::PopUp:
            break;
        }
    }
    // Parented to the window and therefore listed for deletion. Being last, these menus share
    // whatever allowance the bars left.
    for (const Banda& b : std::as_const(m_disp.bandas))
        if (b.tipo == TipoBanda::PopUp && !m_menus.contains(b.nome)) {
            auto* m = new QMenu(b.legenda, m_janela);
            m->setObjectName(b.nome);
            m_construidos.append(m);
            m_menus.insert(b.nome, m);
            preencheMenu(m, b, 1);
        }
}

bool Barra::existeBanda(const QString& nome) const
{
    return banda(nome) != nullptr;
}

// The choice is stored before the live object is changed, so it survives a rebuild and is saved.
// For a pop-up it is only stored, as showing the menu is up to the owner.
void Barra::mostraBanda(const QString& nome, bool visivel)
{
    Banda* b = banda(nome);
    if (!b)
        return;
    b->visivel = visivel;
    switch (b->tipo) {
    case TipoBanda::Menu: m_janela->menuBar()->setVisible(visivel); break;
    case TipoBanda::Ferramentas:
        if (QToolBar* t = m_barras.value(nome))
            t->setVisible(visivel);
        break;
    case TipoBanda::Estado: m_janela->statusBar()->setVisible(visivel); break;
    case TipoBanda::Painel:
        if (QDockWidget* p = m_paineis.value(nome)) {
            p->setVisible(visivel);
            // Asks for the stored width again on showing, as lePosicoesActuais() does not update
            // it while the panel is hidden.
            if (visivel && b->largura > 0)
                m_janela->resizeDocks({p}, {twipsParaPixeis(b->largura)}, Qt::Horizontal);
        }
        break;
    case TipoBanda::PopUp: break;
    }
}

bool Barra::bandaVisivel(const QString& nome) const
{
    const Banda* b = banda(nome);
    if (!b)
        return false;
    // The user can close a panel with its own button, so the dock is asked and not the stored
    // flag. isHidden() is used because isVisible() would be false for every panel while the window
    // itself is not shown.
    if (b->tipo == TipoBanda::Painel)
        if (QDockWidget* p = m_paineis.value(nome))
            return !p->isHidden();
    return b->visivel;
}

void Barra::defineLarguraBanda(const QString& nome, int twips)
{
    Banda* b = banda(nome);
    if (!b)
        return;
    // Negative widths become zero, which is stored but leaves a panel on screen at its present
    // size.
    b->largura = qMax(0, twips);
    if (QDockWidget* p = m_paineis.value(nome); p && b->largura > 0)
        m_janela->resizeDocks({p}, {twipsParaPixeis(b->largura)}, Qt::Horizontal);
}

int Barra::larguraBanda(const QString& nome) const
{
    const_cast<Barra*>(this)->lePosicoesActuais();
    const Banda* b = banda(nome);
    return b ? b->largura : 0;
}

// Lends a widget to a tool, or takes it back when w is null. If the tool exists, the whole bar is
// rebuilt, so menus, actions and bars obtained earlier are gone afterwards. If it does not, the
// widget waits in the keeper until an arrangement brings the tool.
void Barra::defineControlo(const QString& nomeBanda, const QString& nomeFerramenta, QWidget* w)
{
    const QString k = chave(nomeBanda, nomeFerramenta);
    // The widget replaced is parked, not deleted. This must happen now: once it leaves
    // m_controlos, desmonta() no longer knows to rescue it from the slot about to be deleted.
    if (QWidget* antigo = m_controlos.value(k); antigo && antigo != w) {
        antigo->hide();
        antigo->setParent(m_guarda);
    }
    if (!w) {
        m_controlos.remove(k);
    } else {
        m_controlos.insert(k, w);
    }
    // The tool takes its widget at once: the bar is rebuilt around it.
    if (ferramenta(nomeBanda, nomeFerramenta)) {
        // A copy is taken so that the rebuild starts from the places and widths the user has now.
        const Disposicao d = disposicao();
        desmonta();
        m_disp = d;
        constroi();
    } else if (w) {
        w->hide();
        w->setParent(m_guarda);
    }
}

QWidget* Barra::controlo(const QString& nomeBanda, const QString& nomeFerramenta) const
{
    return m_controlos.value(chave(nomeBanda, nomeFerramenta));
}

void Barra::activaFerramenta(const QString& nomeBanda, const QString& nome, bool activa)
{
    Ferramenta* f = ferramenta(nomeBanda, nome);
    if (!f)
        return;
    f->activa = activa;
    const QString k = chave(nomeBanda, nome);
    // A tool of a pop-up has one action for each copy of that menu, and all must change or the
    // copies would disagree.
    for (const QPointer<QAction>& a : m_accoes.values(k))
        if (a)
            a->setEnabled(activa);
    if (QWidget* e = m_encaixes.value(k))
        e->setEnabled(activa);
    if (QWidget* w = m_controlos.value(k))
        w->setEnabled(activa);
}

void Barra::mostraFerramenta(const QString& nomeBanda, const QString& nome, bool visivel)
{
    Ferramenta* f = ferramenta(nomeBanda, nome);
    if (!f)
        return;
    f->visivel = visivel;
    // A widget docked in a tool bar follows too, because its slot is shown and hidden through the
    // action registered under this key.
    for (const QPointer<QAction>& a : m_accoes.values(chave(nomeBanda, nome)))
        if (a)
            a->setVisible(visivel);
}

// Answers from the arrangement, not from the action, so it is right for a tool whose pop-up was
// never built. An unknown tool counts as not active.
bool Barra::ferramentaActiva(const QString& nomeBanda, const QString& nome) const
{
    const Ferramenta* f = ferramenta(nomeBanda, nome);
    return f && f->activa;
}

bool Barra::ferramentaVisivel(const QString& nomeBanda, const QString& nome) const
{
    const Ferramenta* f = ferramenta(nomeBanda, nome);
    return f && f->visivel;
}

// Works across bands, on every tool with the number. Separators are passed over, matching the
// build, which registers no action for them.
void Barra::activaId(int id, bool activa)
{
    for (Banda& b : m_disp.bandas)
        for (Ferramenta& f : b.ferramentas)
            if (f.id == id && !f.separador)
                f.activa = activa;
    for (const QPointer<QAction>& a : m_accoesId.values(id))
        if (a)
            a->setEnabled(activa);
}

void Barra::mostraId(int id, bool visivel)
{
    for (Banda& b : m_disp.bandas)
        for (Ferramenta& f : b.ferramentas)
            if (f.id == id && !f.separador)
                f.visivel = visivel;
    for (const QPointer<QAction>& a : m_accoesId.values(id))
        if (a)
            a->setVisible(visivel);
}

// Each number appears once, at the place of its first tool in the arrangement; tools without a
// number are skipped.
QList<int> Barra::ids() const
{
    QList<int> r;
    for (const Banda& b : m_disp.bandas)
        for (const Ferramenta& f : b.ferramentas)
            if (f.id && !r.contains(f.id))
                r.append(f.id);
    return r;
}

// Null for a name with no built menu. The pointer does not outlive the next rebuild.
QMenu* Barra::menu(const QString& bandaPopUp) const
{
    return m_menus.value(bandaPopUp);
}

QToolBar* Barra::barraFerramentas(const QString& nome) const
{
    return m_barras.value(nome);
}

QDockWidget* Barra::painel(const QString& nome) const
{
    return m_paineis.value(nome);
}

QList<QAction*> Barra::accoes(int id) const
{
    QList<QAction*> r;
    for (const QPointer<QAction>& a : m_accoesId.values(id))
        if (a)
            r.append(a);
    return r;
}

// When a pop-up was built several times this gives just one of the live copies, enough to read
// from; changes belong in the setters, which reach them all.
QAction* Barra::accao(const QString& nomeBanda, const QString& nome) const
{
    const auto lista = m_accoes.values(chave(nomeBanda, nome));
    for (const QPointer<QAction>& a : lista)
        if (a)
            return a;
    return nullptr;
}

// Reports a click without going through an action, so it is emitted even for a tool that is
// disabled, hidden or not in the arrangement.
void Barra::clica(int id, const QString& nome)
{
    emit ferramentaClicada(id, nome);
}

// Only asks for a new menu bar size and for repainting; nothing is rebuilt and the arrangement is
// not read again.
void Barra::recalcula()
{
    if (QMenuBar* mb = m_janela->menuBar())
        mb->adjustSize();
    for (const QPointer<QToolBar>& t : std::as_const(m_barras))
        if (t)
            t->update();
    m_janela->update();
}

} // namespace Barras
