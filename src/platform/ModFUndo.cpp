#include "platform/ModFUndo.h"

#include "base/ModMain.h"

#include <QLinearGradient>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>
#include <QCoreApplication>
#include <QPixmap>
#include <QRadialGradient>
#include <QThreadPool>
#include <QTransform>
#include <QWidget>
#include <mutex>
#include <optional>

namespace ModFUndo {

namespace {
constexpr int kLargura = 1920;
constexpr int kAltura = 1067;
constexpr int kTwipsPorPixel = 15;
} // namespace

namespace {

QImage desenhaLogo()
{
    QImage img(kLargura, kAltura, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, kAltura);
    g.setColorAt(0, QColor(0x1d, 0x3f, 0x72));
    g.setColorAt(1, QColor(0x6f, 0x9c, 0xd1));
    p.fillRect(img.rect(), g);
    QRadialGradient brilho(QPointF(kLargura / 2.0, kAltura / 2.0), kAltura * 0.6);
    brilho.setColorAt(0, QColor(255, 255, 255, 90));
    brilho.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), brilho);
    // The name sits in the top-left part, which every client area shows.
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(110);
    f.setBold(true);
    p.setFont(f);
    const QRect nome(70, 120, 900, 140);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(nome.translated(5, 5), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ovintra"));
    p.setPen(Qt::white);
    p.drawText(nome, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ovintra"));
    f.setPixelSize(36);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(235, 240, 250));
    p.drawText(QRect(76, 265, 900, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zelbor Software"));
    p.setPen(QPen(QColor(255, 255, 255, 120), 3));
    p.drawLine(76, 325, 560, 325);
    return img;
}

// The weave repeats every kPasso pixels each way: one tile of it fills the whole texture.
constexpr int kPasso = 12;

QImage desenhaTextura()
{
    QImage tile(kPasso * 4, kPasso * 4, QImage::Format_RGB32);
    tile.fill(QColor(0xe9, 0xee, 0xf5));
    {
        // A fine diagonal weave, light enough for controls to stand on it: the lines of the whole
        // texture (x - y one past a multiple of the step, and x + y a multiple of it).
        QPainter p(&tile);
        const int n = tile.width();
        p.setPen(QPen(QColor(0xdc, 0xe3, 0xee), 1));
        for (int x = -n + 1; x < n; x += kPasso)
            p.drawLine(x, 0, x + n, n);
        p.setPen(QPen(QColor(0xf4, 0xf7, 0xfb), 1));
        for (int x = 0; x < 2 * n; x += kPasso)
            p.drawLine(x, 0, x - n, n);
    }
    QImage img(kLargura, kAltura, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QBrush(tile));
    return img;
}

// The program's own pictures, made once and shared by every window. Pixmaps go before the
// application does.
struct Imagens {
    std::optional<QPixmap> textura;
    std::optional<QPixmap> logo;
    // A texture drawn once on a larger plain canvas, for a window larger than the texture whose
    // background is not tiled.
    QPixmap texturaSimples;
    qint64 simplesDe = 0;
    QColor corSimples;
    // The logo centred on a white canvas, for a main window's client area larger than the logo:
    // kept while the areas fit in it, so that dragging an edge makes no new picture.
    QPixmap tela;
    qint64 telaDe = 0;
    // The logo stretched over the last area it was asked for.
    QPixmap esticado;
    QSize esticadoPara;
    qint64 esticadoDe = 0;
};

Imagens* g_imagens = nullptr;

Imagens& imagens()
{
    if (!g_imagens) {
        g_imagens = new Imagens;
        qAddPostRoutine([] {
            delete g_imagens;
            g_imagens = nullptr;
        });
    }
    return *g_imagens;
}

} // namespace

QImage imagemLogo()
{
    static const QImage img = desenhaLogo();
    return img;
}

QImage imagemTextura()
{
    static const QImage img = desenhaTextura();
    return img;
}

void preparaImagens()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        QThreadPool::globalInstance()->start([] {
            imagemLogo();
            imagemTextura();
        });
    });
}

QPixmap texturaFundo()
{
    Imagens& i = imagens();
    if (!i.textura)
        i.textura = QPixmap::fromImage(imagemTextura());
    return *i.textura;
}

QPixmap logoFundo()
{
    Imagens& i = imagens();
    if (!i.logo)
        i.logo = QPixmap::fromImage(imagemLogo());
    return *i.logo;
}

QImage compoeFundo(const QSize& areaCliente, const QImage& logo, bool esticar)
{
    const QSize tamanho(qMax(0, areaCliente.width()) + 5, qMax(0, areaCliente.height()) + 5);
    QImage destino(tamanho, QImage::Format_RGB32);
    destino.fill(Qt::white);
    if (logo.isNull())
        return destino;
    QPainter p(&destino);
    const int w = qMax(0, areaCliente.width());
    const int h = qMax(0, areaCliente.height());
    if (esticar) {
        p.drawImage(QRect(0, 0, w, h), logo);
        return destino;
    }
    int x = 0;
    int y = 0;
    if (tamanho.width() > logo.width())
        x = tamanho.width() / 2 - logo.width() / 2;
    if (tamanho.height() > logo.height())
        y = tamanho.height() / 2 - logo.height() / 2;
    p.drawImage(QPoint(x, y), logo, QRect(0, 0, w, h));
    return destino;
}

void AjustaFundoMDI(QMdiArea* area, const QPixmap& logo, bool esticar)
{
    if (!area)
        return;
    const QSize tamanho = area->viewport()->size();
    QBrush fundo(Qt::white);
    const QSize composto(qMax(0, tamanho.width()) + 5, qMax(0, tamanho.height()) + 5);
    if (logo.isNull()) {
    } else if (esticar) {
        Imagens& i = imagens();
        if (i.esticadoPara != tamanho || i.esticadoDe != logo.cacheKey()) {
            i.esticado = QPixmap::fromImage(compoeFundo(tamanho, logo.toImage(), true));
            i.esticadoPara = tamanho;
            i.esticadoDe = logo.cacheKey();
        }
        fundo = QBrush(i.esticado);
    } else if (composto.width() <= logo.width() && composto.height() <= logo.height()) {
        // The composed picture would be the logo's top-left part: the logo itself, shared.
        fundo = QBrush(logo);
    } else {
        // The composed picture is the logo on white, centred along each side longer than the
        // logo: the canvas shifted so that its logo falls where that picture has it. A canvas
        // is made only when the area outgrows the last one, with room to spare.
        Imagens& i = imagens();
        const QSize precisa(qMax(logo.width(), composto.width()), qMax(logo.height(), composto.height()));
        if (i.telaDe != logo.cacheKey() || i.tela.width() < precisa.width() || i.tela.height() < precisa.height()) {
            const QSize novo((qMax(precisa.width(), i.tela.width()) + 511) / 512 * 512,
                             (qMax(precisa.height(), i.tela.height()) + 511) / 512 * 512);
            QPixmap tela(novo);
            tela.fill(Qt::white);
            {
                QPainter p(&tela);
                p.drawPixmap(novo.width() / 2 - logo.width() / 2, novo.height() / 2 - logo.height() / 2, logo);
            }
            i.tela = tela;
            i.telaDe = logo.cacheKey();
        }
        const int x = composto.width() > logo.width() ? composto.width() / 2 - logo.width() / 2 : 0;
        const int y = composto.height() > logo.height() ? composto.height() / 2 - logo.height() / 2 : 0;
        fundo = QBrush(i.tela);
        fundo.setTransform(QTransform::fromTranslate(x - (i.tela.width() / 2 - logo.width() / 2),
                                                     y - (i.tela.height() / 2 - logo.height() / 2)));
    }
    area->setBackground(fundo);   // repaints only when it changed
}

QList<QPoint> posicoesMosaico(const QSize& janela, const QSize& textura)
{
    QList<QPoint> r;
    if (textura.width() <= 0 || textura.height() <= 0 || janela.width() < 0 || janela.height() < 0)
        return r;
    for (int x = 0; x <= janela.width(); x += textura.width())
        for (int y = 0; y <= janela.height(); y += textura.height())
            r.append(QPoint(x, y));
    return r;
}

void PintaFundo(QWidget* janela, const QPixmap& textura)
{
    if (!janela || textura.isNull())
        return;
    const QColor cor = QPalette().color(QPalette::Window);
    QPixmap fundo = textura;
    const QSize tam = janela->size();
    if (!ModMain::ctx().bFundo && (tam.width() > textura.width() || tam.height() > textura.height())) {
        // Drawn once from the top-left corner on the plain colour: a canvas larger than the
        // window (in steps, so that a drag does not make a new one at every pixel), kept for
        // the next window of a size that fits it.
        Imagens& i = imagens();
        const QSize canvas(qMax(textura.width(), (tam.width() / 256 + 1) * 256),
                           qMax(textura.height(), (tam.height() / 256 + 1) * 256));
        if (i.simplesDe != textura.cacheKey() || i.corSimples != cor || i.texturaSimples.width() < tam.width()
            || i.texturaSimples.height() < tam.height()) {
            QPixmap p(canvas);
            p.fill(cor);
            {
                QPainter pintor(&p);
                pintor.drawPixmap(0, 0, textura);
            }
            i.texturaSimples = p;
            i.simplesDe = textura.cacheKey();
            i.corSimples = cor;
        }
        fundo = i.texturaSimples;
    }
    // The brush tiles the texture from the window's top-left corner, at any size: nothing is
    // drawn again when the window is resized, and a palette that did not change is not set
    // again. It keeps the plain colour beside the texture: a style that fills a bar or a frame
    // with the brush's colour paints the window's colour, not black.
    QPalette pal = janela->palette();
    const QBrush pincel(cor, fundo);
    if (pal.brush(QPalette::Window) != pincel) {
        pal.setBrush(QPalette::Window, pincel);
        janela->setPalette(pal);
    }
    janela->setAutoFillBackground(true);
}

void DefinePai(QWidget* pai, QWidget* janela)
{
    if (!pai || !janela || pai == janela)
        return;
    if (auto* principal = qobject_cast<QMainWindow*>(pai))
        if (auto* area = qobject_cast<QMdiArea*>(principal->centralWidget())) {
            QMdiSubWindow* sub = area->addSubWindow(janela);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->show();
            return;
        }
    const bool visivel = janela->isVisible();
    janela->setParent(pai, Qt::Widget);
    if (visivel)
        janela->show();
}

} // namespace ModFUndo
