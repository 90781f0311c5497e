// Window backgrounds: the main window's logo centred on its client area, the common texture
// painted over the other windows, and moving a record window into the main window.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

class QMdiArea;
class QPixmap;
class QWidget;

namespace ModFUndo {

// The pictures the program draws for itself: the logo and the background texture, both
// 1920 by 1067 pixels, made once and shared.
QImage imagemLogo();
QImage imagemTextura();
// The texture as the windows paint it (the main window's "Fundo"), and the logo as the main
// window shows it: one pixmap each for every window.
QPixmap texturaFundo();
QPixmap logoFundo();
// Starts drawing the logo and the texture on a worker thread, once, ahead of the first window
// that shows them (drawing them takes a good part of a second on a slow machine); a window
// that asks for them meanwhile waits for that drawing.
void preparaImagens();

// The composed background of an MDI client area of the given size (pixels): five pixels
// larger than the area each way, the logo centred when the picture is larger than it,
// otherwise the logo's top-left part from 0, 0; stretched over the area when asked.
QImage compoeFundo(const QSize& areaCliente, const QImage& logo, bool esticar);

// Shows the composed background for the current size of the main window's client area: the
// logo itself while the area is smaller than it, otherwise the logo centred on a white canvas
// kept while the areas fit in it (a stretched logo, when asked, is made for its size).
void AjustaFundoMDI(QMdiArea* area, const QPixmap& logo, bool esticar);

// Where the texture's copies fall on a window (twips), tiled from 0, 0 in columns of rows,
// every copy that starts within the window.
QList<QPoint> posicoesMosaico(const QSize& janelaTwips, const QSize& texturaTwips);

// Paints the texture on a window's background: tiled when the background flag is on,
// otherwise once from the top-left corner. The window's brush holds the shared texture, so a
// resize draws nothing again; calling it again at a resize costs nothing.
void PintaFundo(QWidget* janela, const QPixmap& textura);

// Makes a window a child of the main window: inside its MDI area when it has one.
void DefinePai(QWidget* pai, QWidget* janela);

} // namespace ModFUndo
