#include "platform/ModFUndo.h"

#include "base/ModMain.h"

#include <QLinearGradient>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRadialGradient>
#include <QWidget>

namespace ModFUndo {

namespace {
constexpr int kLargura = 1920;
constexpr int kAltura = 1067;
constexpr int kTwipsPorPixel = 15;
} // namespace

QImage imagemLogo()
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

QImage imagemTextura()
{
    QImage img(kLargura, kAltura, QImage::Format_RGB32);
    img.fill(QColor(0xe9, 0xee, 0xf5));
    QPainter p(&img);
    // A fine diagonal weave, light enough for controls to stand on it.
    p.setPen(QPen(QColor(0xdc, 0xe3, 0xee), 1));
    for (int x = -kAltura; x < kLargura; x += 12)
        p.drawLine(x, 0, x + kAltura, kAltura);
    p.setPen(QPen(QColor(0xf4, 0xf7, 0xfb), 1));
    for (int x = 0; x < kLargura + kAltura; x += 12)
        p.drawLine(x, 0, x - kAltura, kAltura);
    return img;
}

QPixmap texturaFundo()
{
    return QPixmap::fromImage(imagemTextura());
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

void AjustaFundoMDI(QMdiArea* area, const QImage& logo, bool esticar)
{
    if (!area)
        return;
    const QImage composto = compoeFundo(area->viewport()->size(), logo, esticar);
    area->setBackground(QBrush(composto));
    area->viewport()->update();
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
    const QSize tam = janela->size().expandedTo(QSize(1, 1));
    const QColor cor = QPalette().color(QPalette::Window);
    QPixmap fundo(tam);
    fundo.fill(cor);
    {
        QPainter p(&fundo);
        if (ModMain::ctx().bFundo) {
            const QSize texturaTwips = textura.size() * kTwipsPorPixel;
            for (const QPoint& pt : posicoesMosaico(tam * kTwipsPorPixel, texturaTwips))
                p.drawPixmap(pt / kTwipsPorPixel, textura);
        } else {
            p.drawPixmap(0, 0, textura);
        }
    }
    QPalette pal = janela->palette();
    // The brush keeps the plain colour beside the texture: a style that fills a bar or a frame
    // with the brush's colour paints the window's colour, not black.
    pal.setBrush(QPalette::Window, QBrush(cor, fundo));
    janela->setPalette(pal);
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
