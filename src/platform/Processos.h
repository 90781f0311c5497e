// Starting other programs: always with an argument list, never through a shell.
#pragma once

#include <QString>
#include <QStringList>

namespace Processos {

// Starts a program that runs on its own (the caller does not wait for it). False with the
// reason in *erro when it could not be started.
bool iniciaDesligado(const QString& programa, const QStringList& argumentos, QString* erro = nullptr);

// Opens a file or a folder in the desktop's own application for its kind, as a double click in
// the file manager does: the desktop's opener (xdg-open; "open" on macOS, the Explorer on
// Windows), found on the path and started with the path as its one argument, not waited for.
// False with the reason when there is no opener or it could not be started.
bool abreNoAmbiente(const QString& caminho, QString* erro = nullptr);

// The name of a program's executable file on this platform ("tivorn" gives "tivorn.exe" on
// Windows and "tivorn" elsewhere).
QString nomeExecutavel(const QString& base);

} // namespace Processos
