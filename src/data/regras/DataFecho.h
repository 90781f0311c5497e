// The company's closing date (vrelprmstk.fecho) as every write judges it: no document, movement
// or posting dated on it or earlier is created, changed, cancelled, deleted or imported. Each
// write reads it from the database inside its own transaction, never from what its desk read
// when it opened the company, so that a date the administrator sets on one desk binds every
// other desk's next write at once.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace Regras {

// The closing date stored now; nothing when there is none. Inside a write transaction the row
// is read with a shared lock on the servers, so that the read sees the latest committed date and
// a change of the date waits until the write ends.
ResultadoDe<std::optional<QDate>> leDataFecho(QSqlDatabase db);

// The closing date read with the row locked for a change (FOR UPDATE on the servers; SQLite's
// write transaction already holds the file): every write that reads the date as leDataFecho
// reads it waits until the caller's transaction ends, and one that read it before ends first.
// For a write whose reads must come after every write dated in the period it covers (a stock
// closing): take it before any other read.
ResultadoDe<std::optional<QDate>> tomaDataFecho(QSqlDatabase db);

// Closes the period up to the date, inside the caller's transaction: the row taken as
// tomaDataFecho takes it, and the closing date moved to the date when it is earlier or there is
// none (the one row written, or added when the company has none; on a Galera cluster the change
// is replicated at once, so that every node holds the row until the caller's transaction ends).
Resultado fechaAte(QSqlDatabase db, const QDate& data);

// Whether a date is closed: on or before the closing date (an invalid date, or no closing date,
// is never closed).
bool dataFechada(const QDate& data, const std::optional<QDate>& fecho);

// The same predicate in a statement: the condition that the date column (a plain column name,
// with its table's alias when it has one) is closed, its value appended to valores. A column
// that also holds a time of day is closed for the whole closing day.
QString condicaoDataFechada(const QString& coluna, const QDate& fecho, QVariantList& valores);

// The closing date when the date is closed now (read as leDataFecho reads it); nothing when the
// date is open.
ResultadoDe<std::optional<QDate>> fechoDe(QSqlDatabase db, const QDate& data);

// The refusal of a write dated on or before the closing date as it stands now (read as
// leDataFecho reads it, so call it inside the write's transaction): the program's closing-date
// message (ModMain::TextoDataFecho) titled "Data fecho"; success when the date is open.
Resultado recusaDataFechada(QSqlDatabase db, const QDate& data);

} // namespace Regras
