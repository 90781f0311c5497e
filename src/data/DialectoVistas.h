// The views of a company database, per kind: their names, the SELECT that defines one, the
// columns of a table or a view, and the statements that create, replace and drop a view.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/DialectoDdl.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace Dialecto {

// The names of the database's views, ordered by name.
ResultadoDe<QStringList> vistas(const QSqlDatabase& db);

// Whether a table or a view of the database holds the name (letter case ignored); the name it
// holds, as the database writes it, in *existente.
ResultadoDe<bool> nomeOcupado(const QSqlDatabase& db, const QString& nome, QString* existente = nullptr);

// The SELECT that defines the view (the name is a bound value), as the database keeps it:
// without the "CREATE VIEW ... AS" in front (SQLite, SQL Server keep the whole statement), and
// on MySQL without the database's own name before table and column names (the server writes
// every name qualified), and with a quote inside a text doubled where the server escapes it with
// a backslash ('O''Neil', as every engine reads it). Empty text when there is no such view. On
// MySQL, outraBase names another database of the server the view is read from (its name then
// goes), in place of the connection's own.
ResultadoDe<QString> definicaoVista(const QSqlDatabase& db, const QString& vista, const QString& outraBase = {});

// The columns of a table or of a view, in their order (colunasTabela for both); the name must
// pass identificadorValido. An empty list when neither exists.
ResultadoDe<QList<ColunaTabela>> colunasTabelaOuVista(const QSqlDatabase& db, const QString& nome);

// CREATE VIEW <name> AS <select>; with substitui, the form that replaces a view of the same name
// in one step where the kind has one (MySQL CREATE OR REPLACE, SQL Server CREATE OR ALTER).
// The name comes quoted (citaIdentificador). On MySQL the view reads with the rights of the
// account that reads it (SQL SECURITY INVOKER), never with those of the account that made it.
QString sqlCriaVista(TipoBD tipo, const QString& nomeCitado, const QString& select, bool substitui = false);
QString sqlApagaVista(TipoBD tipo, const QString& nomeCitado);
// Whether a view's statements take part in a transaction (SQLite and SQL Server); MySQL
// commits before and after each of them.
bool vistasEmTransaccao(TipoBD tipo);

// The clause that reads :quantidade rows from row :inicio of a SELECT, with named values for the
// runner of statements that takes them by name (ConsultaLayout): "LIMIT :quantidade OFFSET
// :inicio", or on SQL Server the OFFSET ... FETCH form with an ORDER BY when there is none.
QString blocoLinhasNomeado(TipoBD tipo, bool temOrdem);

} // namespace Dialecto
