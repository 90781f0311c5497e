// Small file helpers for tests.
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Writes the whole content (making the folder), executable for its owner when asked; false
// when the file cannot be written.
bool escreveFicheiro(const QString& caminho, const QByteArray& conteudo, bool executavel = false);
// The file's content, empty when it cannot be read.
QByteArray leFicheiro(const QString& caminho);

} // namespace testsupport
