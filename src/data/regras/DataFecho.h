// The company's closing date (vrelprmstk.fecho) as every write judges it: no document, movement
// or posting dated on it or earlier is created, changed, cancelled, deleted or imported. Each
// write reads it from the database inside its own transaction, never from what its desk read
// when it opened the company, so that a date the administrator sets on one desk binds every
// other desk's next write at once.
//
// On one server a write's shared lock on the date's row is what keeps it apart from a move of
// the date (or a stock closing) on another desk. On a Galera cluster a lock holds on its own
// node only: there every write that reads the date inside its transaction also writes the
// row (its period counter, Esquema::kContadorPeriodo), as every move of the date does, so that
// the two always write one common row and the cluster orders them (the later one is aborted
// and runs again, and then meets the date as it stands).
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace Regras {

// The closing date stored now; nothing when there is none. Outside a transaction a plain read
// (it neither waits for nor is aborted by another desk's write of the row). Inside a write
// transaction the row is read with a shared lock on the servers, so that the read sees the latest committed date and
// a change of the date waits until the write ends; on a Galera cluster node it is taken for
// update and its period counter raised (marcaPeriodo), as a write dated in the period does.
// periodo false: only the shared lock, also on a cluster (a write that holds the period some
// other way, such as a stock closing at a date already closed).
ResultadoDe<std::optional<QDate>> leDataFecho(QSqlDatabase db, bool periodo = true);

// Whether a write's read of the closing date must also write the period's row: inside a write
// transaction on a node of a Galera cluster.
bool escrevePeriodo(const QSqlDatabase& db);
// The lock a write's read of the closing date's row takes: shared (" LOCK IN SHARE MODE"), for
// update where escrevePeriodo (the write then calls marcaPeriodo), nothing on SQLite, whose
// write transaction holds the file.
QString bloqueioLeituraFecho(const QSqlDatabase& db);
// Raises the period counter of the closing date's row inside the caller's transaction (the row
// added, under the one row number every writer uses, when the company has none).
Resultado marcaPeriodo(QSqlDatabase db);

// Adds the closing date's row (of the stock parameters, vrelprmstk), empty, under the one row
// number every writer of it uses, inside the caller's transaction, for a writer that found the
// company without one: two desks adding it at once meet on its key, so the company never holds
// two.
Resultado adicionaLinhaFecho(QSqlDatabase db);

// The closing date read with the row locked for a change (FOR UPDATE on the servers; SQLite's
// write transaction already holds the file): every write that reads the date as leDataFecho
// reads it waits until the caller's transaction ends, and one that read it before ends first.
ResultadoDe<std::optional<QDate>> tomaDataFecho(QSqlDatabase db);

// The one write of the closing date, inside the caller's transaction, for the closing-date
// window and the stock closing alike: the row taken as tomaDataFecho takes it, then the date
// set and the period counter raised in one statement (the one row written, or added when the
// company has none). apenasAdiante: the date only moves forwards (a date on or before the one
// stored writes nothing). No date puts back none: only for a stock closing undone, whose move
// it reverses. On a Galera cluster the change goes to every node at once, as a
// fragment of the caller's transaction, so that every node holds the row until that transaction
// ends: a write dated in the period on another node, which writes the row too, is aborted there
// and runs again, or meets the change at certification. Rolled back on every node with the
// transaction, also when the desk or its node dies. No consistent read comes before the change,
// so that what the caller reads after it sees every write the cluster committed before it.
Resultado gravaDataFecho(QSqlDatabase db, const std::optional<QDate>& data, bool apenasAdiante);

// Closes the period up to the date: gravaDataFecho moving the date forwards only.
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
