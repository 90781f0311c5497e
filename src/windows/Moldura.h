// The frame of a record window: its own window, or the frame that holds it in the main
// window's work area. Closing a window closes its frame, so that no empty frame stays behind;
// the size and the maximised state of a window are kept under its name in the settings, as
// the program keeps its other window settings, and given back when it opens again.
#pragma once

#include <QSize>
#include <QString>
#include <optional>

class QKeyEvent;
class QWidget;

namespace Moldura {

// The window that the user moves and sizes: the work area's frame holding the window, or the
// window itself.
QWidget* de(QWidget* janela);
// The same of the window a control stands in: the first of its ancestors that is a work area's
// frame or a window of its own.
QWidget* doControlo(QWidget* controlo);

// Closes the window through its frame (its own closing question included); false when it
// stayed open.
bool fecha(QWidget* janela);

// What Esc does on a control of the window, as in the document editor: in a grid's cell being
// edited it drops that edit only; anywhere else it closes the window through its frame.
void esc(QWidget* janela, QWidget* controlo);
// The same from a window's key filter: true when the key was Esc (and taken).
bool escFecha(QWidget* janela, QWidget* controlo, const QKeyEvent* tecla);

// A window's kept size (pixels, when not maximised) and maximised state.
struct Estado {
    QSize tamanho;
    bool maximizada = false;
};
std::optional<Estado> le(const QString& nome);
void grava(const QString& nome, const Estado& estado);

// Gives the window's frame its kept state now (nothing kept: it stays as it is). False when
// nothing was kept.
bool restaura(QWidget* janela, const QString& nome);

// Keeps the window's state from now on: the last size of its frame that was neither maximised
// nor minimised and whether it is maximised are written when the window closes. With
// aoMostrar the kept state is given back the first time the window is shown (for windows whose
// opener does not place them).
void acompanha(QWidget* janela, const QString& nome, bool aoMostrar = false);

// Where windows open: every window of the program opens inside the main window's work area (the
// area below its menu and bars, beside the navigation panel). A child of the work area, a window
// of its own and a dialog alike: a frame larger than the area is made as large as the area (not
// below its minimum size), and one that reaches past an edge is moved back in, so that its
// title bar and its buttons can be reached; a frame that fits stays where its opener put it. A
// dialog its opener has not placed (a question box among them) opens centred over the window it
// belongs to: the frame in the work area that holds the control with the focus, or its parent's
// window. A window the window manager has not framed yet is placed by the frame it will get
// (platform/Colocacao), and once more when that frame is known. The main window (a main window
// with a work area) and windows opened while there is none are left alone.
//
// colocaNaArea applies the rule to one frame now. The rule also runs by itself on every frame
// the first time it is shown, once the program's application object exists.
void colocaNaArea(QWidget* moldura);

} // namespace Moldura
