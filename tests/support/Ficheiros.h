// Small file helpers for tests.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testsupport {

// Writes the whole content (making the folder), executable for its owner when asked; false
// when the file cannot be written.
bool escreveFicheiro(const QString& caminho, const QByteArray& conteudo, bool executavel = false);
// The file's content, empty when it cannot be read.
QByteArray leFicheiro(const QString& caminho);
// Every entry under a folder by relative path, hidden ones included: a file's permissions and
// bytes, a folder as "pasta", a link as where it points. Two equal maps: the same folder.
QMap<QString, QByteArray> fotografiaPasta(const QString& pasta);

} // namespace testsupport
