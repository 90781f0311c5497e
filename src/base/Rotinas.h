// Shared routines of the working context: SQL date literals, half-up rounding and month
// lengths.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "base/Dinheiro.h"

namespace ModMain {

// Date literal for the configured database kind (kept for the few places where SQL text must
// carry a literal, such as stored views; everything else binds dates).
QString FormataDataSQL(const QDate& data);
QString FormataDataHoraSQL(const QDateTime& dataHora);
// The Access form, whatever the configured kind.
QString FormataDataAccess(const QDate& data);
QString FormataDataHoraAccess(const QDateTime& dataHora);
// The literal for an explicit kind ("SQL", "ACCESS", "ODBC"; any other gives empty text).
QString FormataDataTipo(const QString& tipo, const QDate& data);
QString FormataDataHoraTipo(const QString& tipo, const QDateTime& dataHora);

// A date as the program writes it in its texts and into documents ("31-12-2023"); empty for an
// invalid date.
QString TextoData(const QDate& data);
// The refusal of a change dated on or before the company's closing date.
QString TextoDataFecho(const QDate& fecho);

// The one rounding rule of amounts lives in the money module (Dinheiro.h).
using Dinheiro::ArredondaValor;

// Days of the date's month; February has 29 days in every year divisible by 4.
qint16 ContaDiasMes(const QDate& data);

// The whole number of a text's leading digits, after blanks and a sign (text without them, or
// a number beyond 32 bits, gives 0).
qint32 valorInicial(const QString& texto);

// The check digit of a Portuguese taxpayer number (modulus 11): the first nine characters give
// the digits d1..d9 (a character that is no digit, or one past the text's end, counts as 0);
// the number is valid when d9 is 11 - (9·d1 + 8·d2 + ... + 2·d8) mod 11, or 0 when that gives
// 10 or 11. Nothing else is looked at: an empty text passes, and so does a short one that its
// zeros make right.
bool ContribuinteValido(const QString& numero);
// The warning shown for a taxpayer number whose check digit fails (the save goes on).
QString textoContribuinteInvalido();

} // namespace ModMain

namespace ModMain {
// Asks through the four-answer question box; returns 0 "Sim", 1 "Sempre Sim", 2 "Não",
// 3 "Sempre Não" and keeps the answer in the working context.
qint16 Pergunta(const QString& texto);
} // namespace ModMain
