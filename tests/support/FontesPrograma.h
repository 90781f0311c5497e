// Reading the program's own source files for the architecture tests: the lines of a file with
// its comments blanked out, and the string literals of a line.
#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// The file's lines with comments blanked out (string literals kept as they are).
QStringList semComentarios(const QString& texto);

// The texts of the string literals of a line.
QStringList literais(const QString& linha);

} // namespace testsupport
