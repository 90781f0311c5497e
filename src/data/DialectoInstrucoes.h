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
// The first n characters of a text expression: substr(x, 1, n) or LEFT(x, n).
QString esquerda(TipoBD tipo, const QString& expr, int n);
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
//
// On a cluster a lock is a write. A Galera cluster carries no row lock from one node to another:
// a locked read orders two desks on one server, and orders nothing between a desk on one node
// and a desk on another, whose transactions conflict only where both write one row (the cluster
// then commits one and rolls the other back, as a deadlock, and the program runs it again as a
// save runs again). So every decision another desk must see is taken on a row each writer of it
// writes in the same transaction, and a lock here is never the proof. Each locked read, or read
// and then decided on, with the row that makes two nodes meet:
//  - Every write dated in the open period (a document's save, cancellation, set-back or change
//    of situation, a receipt, a settlement, a bill, a manual entry, a posting corrected, a fee
//    billed, an integration, a transformation, a production, an import, the deletion of the
//    last documents, a stock closing) reads the closing date inside its transaction and, on a
//    cluster, raises the period counter of the closing date's row (Regras::leDataFecho,
//    marcaPeriodo): any two of them on two nodes meet there, and a move of the closing date or
//    a stock closing writes that row too (Regras::gravaDataFecho). The rows below order those
//    writes on one server too, and order what writes no date.
//  - A new key (Chaves::nova): a header's and a movement's on MySQL from the server's counter,
//    which gives each node numbers of its own; any other the highest plus one, the new row's
//    own primary key, which two nodes taking one number both insert (the treasury's movements,
//    the main database's companies).
//  - The number of a new document (Numeracao): the type's counter (DOC_NUM) or its period's row
//    (vreldocnum), raised by the allocation; a number typed by hand below the counter, which
//    moves no counter, on the closing date's row above, which the save writes itself when its
//    writer did not read the date with the type's row (GravaDocumentoNaTransacao); the identity
//    of a type numbered by hand, in the editor's save, on that row too.
//  - A record loaded and saved again (ModBD::confirmaAlteracoes: a header, a movement, a manual
//    entry, a fee): its change counter, compared and raised; a change of a document's
//    situation, a cancellation, a receipt's deletion, the sources an integration closes: the
//    header's counter.
//  - An item settled or unsettled (ContasCorrentes::tomaItem, the settlements of receipts, bills
//    and settlement documents, a document's own settlement): the item's posting row, its counter
//    raised.
//  - A fee "not yet billed" (Avencas::tomaAvenca): the fee's billing counter, raised before the
//    fee's lines of the period are counted again.
//  - An import's "number free" and its documents' identities (Importacao::numera): the type's
//    row read locked, the counter where the number moves it, and the closing date's row.
//  - A bill's type, number and date (Letras::escreveLetra): the closing date's row, and the
//    items it settles.
//  - The closing date (Regras::tomaDataFecho) and a stock closing: the date's row itself, written
//    at once to every node as a fragment of the closing's transaction.
//  - A document's treasury movement (the completion of its write, a removal, a set-back, an
//    opening): the identity's revision in the treasury's origemrevisao, raised as the first
//    statement (TesourariaMovimento.cpp); the end in the company meets the other desk's change
//    on the header and the pending write's row.
//  - Master data created under a code (a third party, an article, a group, a document type, the
//    euro conversion's settings): the row of the code, inserted or updated by the write.
//  - The queries' bound: a view is a definition of the database, which a cluster applies in one
//    order on every node; the count after the view stands sees every view made before it.
//  - A restore of a company: its guard row in the main database (restauros, keyed by the
//    company), which the cluster replicates, judged by the server's clock (GuardaRestauro).
// The cluster suites (tst_galera*) run two desks on two nodes at once for the treasury's, the
// numbers' and keys', the items', the closing's and the closing date's, the fees', the import's,
// the typed number's, the queries' bound and the restore's guard; a code of master data is a
// primary key, which the cluster itself refuses twice.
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

// A text as a SQL literal of the kind, for the few texts that must carry one (the conditions a
// layout shows): quoted, every quote doubled, and on MySQL every backslash doubled too and a NUL
// written as its escape, so that the engine reads back the text itself.
QString literalTexto(TipoBD tipo, const QString& texto);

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
