// What the database kinds need of a layout's own statement: how it is read to find its named
// parameters, the read-only transaction it runs in, and the check that it only reads.
#pragma once

#include "data/Dialecto.h"
#include "platform/relatorios/LexicoSql.h"

#include <QString>

namespace Dialecto {

// How the kind reads quotes and comments, to find a statement's named parameters (MySQL as
// the server reads it by default, a backslash escaping a quote).
Relatorios::RegrasSql regrasLexicas(TipoBD tipo);
// The statements that open and end the transaction in which a layout's SELECT runs on the
// servers: read-only on MySQL; on SQL Server, which has no read-only transaction, one that is
// always rolled back. Empty on SQLite, where an authorizer lets the statement read only.
QString inicioSoLeitura(TipoBD tipo);
QString fimSoLeitura(TipoBD tipo);
// The statement that sets the time limit of the statements of a connection of its own, in
// milliseconds (MariaDB's max_statement_time). Empty where the kind needs none or ms is 0.
QString sqlLimiteTempo(TipoBD tipo, int ms);
// A statement that the server prepares, and never runs, to learn that a layout's SELECT is a
// plain query and not one that writes a file or variables (SELECT ... INTO): MySQL refuses
// INTO inside EXISTS. Empty where the kind needs none.
QString sqlProvaConsulta(TipoBD tipo, const QString& select);

} // namespace Dialecto
