// Text files that older installations and other programs read: Windows-1252, CR LF lines.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Texto1252 {

// The lines of a file (CR LF, LF or CR ends a line); nothing when it cannot be read. A file
// that begins with the UTF-8 byte-order mark is read as UTF-8, without the mark.
std::optional<QStringList> leLinhas(const QString& caminho);
// Writes the lines, each ended by CR LF; false when the file cannot be written.
bool escreveLinhas(const QString& caminho, const QStringList& linhas);

QByteArray codifica(const QString& texto);
QString descodifica(const QByteArray& bytes);

} // namespace Texto1252
