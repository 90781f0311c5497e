// Starting other programs: always with an argument list, never through a shell.
#pragma once

#include <QString>
#include <QStringList>

namespace Processos {

// Starts a program that runs on its own (the caller does not wait for it). False with the
// reason in *erro when it could not be started.
bool iniciaDesligado(const QString& programa, const QStringList& argumentos, QString* erro = nullptr);

// The name of a program's executable file on this platform ("tivorn" gives "tivorn.exe" on
// Windows and "tivorn" elsewhere).
QString nomeExecutavel(const QString& base);

} // namespace Processos
