// Where a window of its own (a top-level window or a dialog) opens inside an area of the screen:
// as large as the area at most (not below its minimum size), moved back in where it reaches past
// an edge, so that its title bar and buttons can be reached; one that fits stays where it is.
// A window the window manager has not framed yet (shown for the first time) has no frame to
// tell: the frame it will get is foreseen from the program's framed windows, its own rectangle
// asked for inside it, and the rule runs again once its frame is known.
//
// The main program keeps its windows inside its work area (windows/Moldura); the companion
// program, started by the main program, keeps its own inside the area the main program tells
// it through the environment.
#pragma once

#include <QMargins>
#include <QList>
#include <QRect>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace Colocacao {

// A position along one side that keeps [pos, pos + tamanho) inside [inicio, inicio + espaco).
int dentro(int pos, int tamanho, int inicio, int espaco);

// Where a frame of that size lies with its corner as near pos as the area lets (screen
// coordinates). A frame larger than the area, along a side, reaches past it towards the screen's
// near edge, its far edge on the area's, never off the screen that holds the area: its title bar
// and its buttons can still be reached.
QPoint cantoDentro(const QPoint& pos, const QSize& quadro, const QRect& area);

// The frame around the window: the windowing system's, or the one foreseen while it has none.
QMargins margensDe(const QWidget* janela);
// Whether the window's frame is known (framed, or without a frame).
bool margensConhecidas(const QWidget* janela);
// The widget's rectangle on screen where the program has its window: not the pixel aside the
// window passes through while its place is asked once more of the window manager (see aoEnquadrar).
QRect noEcra(const QWidget* w);
// The window's frame on screen, as the window manager tells it now (the widget's own
// frameGeometry keeps the frame it last read until the window next moves).
QRect moldura(const QWidget* janela);

// Applies the rule to the window now, inside area (screen coordinates).
void dentroDe(QWidget* janela, const QRect& area);

// A dialog its opener has not placed, centred over sobre (screen coordinates), its final size
// taken first (a message box sizes itself to its text only when shown).
void centraSobre(QDialog* dialogo, const QRect& sobre);

// Brings the windows of their own given back above dono (the main window), without taking the
// focus from it: called each time dono is activated, so that a click on it never hides a window
// that belongs above it (a later question of that window comes with it in sight).
void mantemAcima(QWidget* dono, const QList<QWidget*>& janelas);

// Until the window's frame is known and the window manager has the window on screen (a bounded
// number of looks a few ms apart), then volta runs once and the window's place is asked once more
// of the window manager (one that took the window in where it was made, past the program's
// placement, may not have told it); nothing when the frame is known already.
void aoEnquadrar(QWidget* janela, std::function<void()> volta);

// The area the main program gives the companion program: its work area on screen, passed in the
// environment variable kVariavel as "x,y,width,height".
inline constexpr const char* kVariavel = "OVINTRA_AREA_TRABALHO";
QByteArray textoArea(const QRect& area);
std::optional<QRect> areaDoAmbiente();

} // namespace Colocacao
