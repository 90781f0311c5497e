// The program's own icon, drawn here so that no image file has to travel with the program: the
// main window, its work area's windows and the program's dialogs show it in place of the
// toolkit's.
#pragma once

#include <QIcon>

namespace IconePrograma {

// The icon at the usual sizes (16 to 256 pixels).
QIcon icone();

// Makes it the application's icon: every window without one of its own shows it.
void aplica();

} // namespace IconePrograma
