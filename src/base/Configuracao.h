// The shared configuration file "tivorn.ini": its default content and its reader.
#pragma once

#include <QString>
#include <QStringList>

namespace ModMain {

// Host written on the default file's server line.
inline const QString kServidorDefeito = QStringLiteral("localhost");

// The fourteen lines of a new configuration file for a program living in the given folder.
QStringList linhasIniDefeito(const QString& pastaPrograma);

// Makes sure the configuration file can be read; when it cannot, writes the default file.
// False only when it can be neither read nor written.
bool garanteIni(const QString& caminho, const QString& pastaPrograma);

// Reads ctx().sIniFicheiro into the working context by the file's rules.
void LeIni();

} // namespace ModMain
