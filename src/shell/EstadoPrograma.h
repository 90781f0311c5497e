// The per-installation state file "vrel.cfg" beside the program: the date type, the last
// company, the working date and the width of the navigation band, one "key=value" line each,
// in Windows-1252 with CR LF lines.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace EstadoPrograma {

// The navigation band's width (twips) until the state file gives one: wide enough for the
// names of the panel's trees to show whole, the document types of a new company's included.
inline constexpr int kLarguraNavegador = 4050;

QString caminho(const QString& pastaPrograma);

// The lines a new file gets: "TPData=D", "DefEmp=1", "ACData=" and the date.
QStringList linhasIniciais(const QDate& hoje);

// The lines written at close, in their order; without a selected company the "DefEmp" line
// is left out.
QStringList linhasFecho(bool dataManual, std::optional<int> empresa, const QDate& data, int navegadorTwips);

// The date form of the file, dd-mm-yyyy on both sides.
QString escreveData(const QDate& d);
// The date of an "ACData" value: its first ten characters, as dd-mm-yyyy (also with "/" or
// "." between the parts, as older installations wrote it); nothing when it is no date.
std::optional<QDate> leData(const QString& valor);

// A line's key (the text before the first "=") and value; nothing without "=".
std::optional<std::pair<QString, QString>> divide(const QString& linha);

} // namespace EstadoPrograma
