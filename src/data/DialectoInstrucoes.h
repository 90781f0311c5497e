// Pieces of statements that differ between the database kinds: first rows, null replacement,
// concatenation, date parts, conversions, upsert, multi-row inserts, row locks, LIKE patterns,
// identifiers from settings or users, and the filters and chunks of a list over a statement.
#pragma once

#include "data/Dialecto.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Dialecto {

// The first n rows of a SELECT: "SELECT TOP n ..." on SQL Server, "... LIMIT n" elsewhere.
// The statement must begin with SELECT (optionally DISTINCT).
QString primeiras(TipoBD tipo, const QString& select, int n);
// Null replacement: IFNULL (SQLite, MySQL) or ISNULL (SQL Server).
QString seNulo(TipoBD tipo, const QString& expr, const QString& alternativa);
// The first non-Null of several expressions (the same in every kind).
QString primeiroNaoNulo(TipoBD tipo, const QStringList& expressoes);
// Text concatenation of expressions: a || b, CONCAT(a, b) or a + b.
QString concatena(TipoBD tipo, const QStringList& partes);
// Year and month of a date column, as integers.
QString ano(TipoBD tipo, const QString& expr);
QString mes(TipoBD tipo, const QString& expr);
// An expression as text, and as a number (for numeric ordering of document numbers).
QString comoTexto(TipoBD tipo, const QString& expr);
QString comoNumero(TipoBD tipo, const QString& expr);
// Length of a text expression.
QString comprimento(TipoBD tipo, const QString& expr);
// A text expression compared byte for byte, for joins and groupings on codes the program wrote
// itself (cheaper than the collation's rules on MariaDB; SQLite compares so already).
QString textoExacto(TipoBD tipo, const QString& expr);
// A column compared in a condition without choosing its index for the statement: on SQLite a
// unary plus (the planner then reads the rows in the order of the index that gives the
// statement's order, rather than by a range it would sort afterwards); elsewhere the column.
QString semIndice(TipoBD tipo, const QString& expr);
// The word after SELECT that makes MySQL join the tables in the order the statement names them
// (the first table read whole and sorted once, the others looked up by key), where its
// planner would otherwise start from a small table and sort every joined row afterwards;
// nothing on the other kinds.
QString juncaoPelaOrdem(TipoBD tipo);   // "STRAIGHT_JOIN " or ""
// After a table's name and alias: the words that make MySQL read that table through the index
// of that name (of the model, as nomeIndice names it), in its order, where its planner would
// rather read the whole table and sort it; nothing on the other kinds, whose planners take the
// index that gives the order. The index must exist.
QString indiceParaOrdem(TipoBD tipo, const QString& indice);   // " FORCE INDEX (ix)" or ""

// Insert-or-update of one row by its key, every column a positional parameter in the order of
// colunas (keys included, anywhere in the list). Every identifier must pass identificadorValido.
QString upsert(TipoBD tipo, const QString& tabela, const QStringList& colunas, const QStringList& chaves);

// One INSERT of several rows, every value a positional parameter, row after row: fewer round
// trips to a server when a document writes its lines. SQL Server takes up to 1000 rows and
// 2100 parameters per statement; the caller keeps within them.
QString insercaoMultipla(const QString& tabela, const QStringList& colunas, int linhas);

// Row locks for a read that precedes a write in the same transaction (counters): SQL Server
// takes a table hint after the table name, MySQL a clause after the statement, SQLite nothing
// (its write transaction is taken immediately, see Transacao).
QString dicaBloqueio(TipoBD tipo);       // " WITH (UPDLOCK, ROWLOCK)" or ""
QString paraActualizar(TipoBD tipo);     // " FOR UPDATE" or ""
// A shared row lock for a read that a write of another desk must not change before this
// transaction ends (a setting every save judges by): MySQL's clause after the statement; the
// others take nothing (SQLite's write transaction holds the whole file).
QString paraPartilhar(TipoBD tipo);      // " LOCK IN SHARE MODE" or ""

// LIKE with the user's text taken literally: escapes '!', '%' and '_' with '!' and adds the
// wildcards asked for. Use with clausulaEscape() after the pattern parameter.
QString padraoLike(const QString& texto, bool inicio = false, bool fim = true);
QString clausulaEscape();   // " ESCAPE '!'"

// ---- Identifiers --------------------------------------------------------------------------

// An identifier that comes from settings or users: ^[A-Za-z_][A-Za-z0-9_]{0,63}$.
bool identificadorValido(const QString& nome);
// The identifier quoted by the connection's driver; empty text when it is not valid.
QString citaIdentificador(const QSqlDatabase& db, const QString& nome);
// The same for a kind without a connection ("x", `x` or [x]).
QString citaIdentificador(TipoBD tipo, const QString& nome);

// ---- Lists: filters and chunks ------------------------------------------------------------
// A list shows the rows of an area's statement through a grid. The grid's filter row becomes
// bound conditions on the statement's columns and the grid reads the rows a chunk at a time.

// A condition that the text of an expression holds the user's text (at its start with
// prefixo), case and accents ignored and the text taken literally ("50%" is no wildcard).
// Appends its bound value to valores. SQLite uses the functions above, MariaDB LIKE in the
// Portuguese collation, SQL Server LIKE in an accent-insensitive collation.
QString condicaoTexto(TipoBD tipo, const QString& expressao, const QString& texto, bool prefixo,
                      QVariantList& valores);

// The LIKE pattern of a literal text for a kind: padraoLike, and on SQL Server also "[" escaped.
QString padraoLikeLiteral(TipoBD tipo, const QString& texto, bool prefixo);

// The clause that reads quantidade rows from row inicio (0-based) of an ordered SELECT,
// appending its bound values: "LIMIT ? OFFSET ?" on SQLite and MariaDB, "OFFSET ? ROWS FETCH
// NEXT ? ROWS ONLY" on SQL Server, which also needs an ORDER BY: without one (temOrdem false)
// the clause brings "ORDER BY (SELECT NULL)".
QString blocoLinhas(TipoBD tipo, qint64 inicio, int quantidade, bool temOrdem, QVariantList& valores);

// The database's own clock in whole seconds since 1970 (UTC): the server's on the servers, the
// library's on SQLite, for times that several desks write and compare.
QString segundosAgora(TipoBD tipo);

} // namespace Dialecto
