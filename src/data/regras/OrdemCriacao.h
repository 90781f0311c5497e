// The creation order of document headers (vrelcabstk) and current-account movements (vrelmov):
// every new row takes a number above every row's before it (Esquema::kOrdemCabecalho,
// Esquema::kOrdemMovimento), on the servers from the database itself, on SQLite from the insert
// that stores the row. Every writer of such a row runs the insert made here.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

#include <QSqlDatabase>
#include <QString>

namespace Regras {

// The highest creation order a row may hold: a save that would number a row past it is refused,
// and a backup and a restore take every row up to it (and, on the servers, the counter of the
// next number after a row at it).
inline constexpr qint64 kMaximoOrdemCriacao = 999999999999999999;

// The INSERT of one new row of the table with the columns and values given (each a
// comma-separated list without parentheses: names, and placeholders or the caller's own
// literals), with the table's creation order added where the kind needs it (SQLite: the column
// and Dialecto::valorOrdemCriacao, in the same statement). A table without a creation order
// gets the plain insert. The table's name and the columns come from the program, never from
// users.
QString sqlInsereOrdenado(Dialecto::TipoBD tipo, const QString& tabela, const QString& colunas, const QString& valores);

// Runs that insert with its values (bound) inside the caller's transaction, and holds the
// creation order the row took within kMaximoOrdemCriacao: past it, a failure saying so (the
// caller's transaction then stores nothing). On SQLite the insert itself refuses to number a row
// past the bound (one statement, nothing more on a save that succeeds); a MySQL server's answer
// to the insert carries the number it gave (the column is the table's AUTO_INCREMENT);
// elsewhere the column's highest is read back.
Resultado insereOrdenado(QSqlDatabase db, const QString& tabela, const QString& colunas, const QString& valores,
                         const QVariantList& v);

} // namespace Regras
