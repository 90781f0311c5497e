// The version of the main program's executable against its central copy, and the version
// texts shared with the online update check.
#pragma once

#include <QString>
#include <optional>

namespace VersaoExecutavel {

// The version text of an executable ("2.05.012": first number, second in two digits, fourth in
// three digits of its file version), or "N/A" when the file is missing, unreadable or carries
// no version stamp.
QString LeVersaoFicheiro(const QString& caminho);

} // namespace VersaoExecutavel

namespace ModMain {

// The version text of the running program, from the version it was built with.
QString versaoPrograma();

// Compares two version texts number by number ("10.00.000" is above "9.00.000"; blanks and
// line breaks around either text do not count). Negative, zero or positive as a is below,
// equal to or above b; nothing when either is not a version text.
std::optional<int> comparaVersoes(const QString& a, const QString& b);

// Paths of the programs of an installation whose main folder is given.
QString executavelPrincipal(const QString& pastaPrincipal);   // <main>/Ovintra/ovintra
QString executavelCompanheiro(const QString& pastaPrincipal); // <main>/tivorn


} // namespace ModMain
