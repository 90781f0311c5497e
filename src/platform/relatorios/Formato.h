// Value formatting in the old format notation that reports and layouts use ("#,##0.00",
// "### ### ##0.00", "# ##0.000", "#,###", "dd-mm-yyyy", "dd-mmm-yyyy", "!@@@"), written with
// Portuguese conventions: decimal comma, the thousands of a pattern that groups them (by "," or
// by blanks) grouped as the money module groups every number the program shows
// (Dinheiro::agrupaMilhares), Portuguese month names.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace Relatorios {

// Formats a value by a pattern. An empty pattern gives the value's plain text (numbers with
// a decimal comma, dates as dd-mm-yyyy). A Null value gives an empty text.
QString formata(const QVariant& valor, const QString& padrao);

// Whether formata writes the value as a number (a number, or a number held as text, as the servers
// hand exact decimals over, under a number pattern).
bool escritoComoNumero(const QVariant& valor, const QString& padrao);

// Number patterns: '0' a required digit, '#' an optional digit, ',' or a blank between digit
// places groups the thousands (the money module's grouping: a no-break space, from five digits
// on), '.' the decimal point (written ","); up to three sections separated by ';' (positive;
// negative; zero). The section is chosen by the value as it is shown: a value that rounds to
// nothing at the places of its section is zero (the zero section, or the first without a sign).
QString formataNumero(double valor, const QString& padrao);

// A number as formataNumero writes it (a sign, digits grouped by the money module or not at
// all, a decimal comma): its value, and in padrao a pattern that writes it exactly so. Nothing
// for any other text.
std::optional<double> leNumeroEscrito(const QString& texto, QString* padrao = nullptr);

// A written number in the plain form programs read (Dinheiro::valorGuardado, a C parser): the
// grouping between digits left out and the decimal comma between digits written as a point;
// the rest of the text ("EUR", "%") as it stands.
QString formaSimples(const QString& numeroEscrito);

// Date patterns: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss; anything else literal.
QString formataData(const QDateTime& valor, const QString& padrao);

// Text patterns: '@' a character place (filled right to left unless the pattern starts
// with '!'), '<' lower case, '>' upper case. Longer texts are never cut.
QString formataTexto(const QString& valor, const QString& padrao);

} // namespace Relatorios
