// The SQL dialects of the three database kinds. Every statement of the program that differs
// between SQLite (the file kind), MariaDB/MySQL and SQL Server takes its dialect-specific text
// from here: column types, first rows, null replacement, concatenation, upsert, row locks and
// write transactions, error classification, identifier quoting, date parts and collations.
// Values are always placeholders in the statements; this module binds them (corre): on MySQL
// it writes them into the text through the client library's escaping, elsewhere the driver
// binds them to the prepared statement.
#pragma once

#include "base/Resultado.h"
#include "platform/relatorios/LexicoSql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QSqlError>
#include <optional>

class QSqlDriver;
class QSqlQuery;

namespace Dialecto {

enum class TipoBD { SQLite, MySQL, SQLServer };

// The kind of the configuration: "ACCESS" (and anything unknown) is SQLite, "ODBC" is MySQL,
// "SQL" is SQL Server.
TipoBD tipoBDActual();
// The kind of a open connection, by its Qt driver (QSQLITE, QMYSQL/QMARIADB, QODBC).
TipoBD tipoDe(const QSqlDatabase& db);
// The kind named by a configuration value ("ACCESS", "ODBC", "SQL", any case).
TipoBD tipoDeNome(const QString& sConnect);
// The Qt driver of a kind.
QString driverDe(TipoBD tipo);

// ---- Running statements -------------------------------------------------------------------

// Runs one statement with its values bound, in order, to its "?" placeholders: the one way the
// program sends a statement with values. On MySQL this module binds them itself: each value is
// written into the text by the client library's escaping on the open connection (which follows
// the connection's character set and SQL mode) and the statement goes as plain text, one round
// trip, never through the prepared-statement protocol (three round trips a statement, and on a
// Galera cluster a transaction that another node's commit aborted would go unreported). The
// other kinds prepare the statement and bind the values. False on failure, with the error in
// q.lastError(); a count of values that does not match the placeholders is a failure too.
bool corre(QSqlQuery& q, const QString& sql, const QVariantList& valores);

// The same for a statement with named parameters (":nome"), each bound to the value of its
// name; a name without a value fails.
bool correNomeado(QSqlQuery& q, const QString& sql, const QVariantMap& valores);

// The statement text that corre sends on MySQL through the connection's driver: every "?"
// outside quotes, quoted names and comments replaced by its value as an SQL literal (NULL for
// a Null value, a null text or an invalid date; numbers as numbers; dates and times quoted in
// ISO form; bytes as a hexadecimal literal; any other value as escaped text). Nothing when the
// count of values does not match the placeholders, or the driver is not an open MySQL one.
std::optional<QString> textoComValores(const QSqlDriver* driver, const QString& sql, const QVariantList& valores);

// ---- Sessions -----------------------------------------------------------------------------

// How long one statement waits for a lock held by another desk before the database gives up
// (a busy SQLite file, an InnoDB lock wait): short, so that a save blocked by another desk runs
// again within its bounded wait instead of freezing the window for the database's own timeout.
inline constexpr int kEsperaBloqueioMs = 2000;

// Prepares a newly opened connection of the program: on SQLite the collation and text
// functions (registaColacao), write-ahead logging with full sync, and the lock wait above; on
// MySQL the lock wait above for the session. False when a part of it failed.
bool preparaSessao(const QSqlDatabase& db);

// ---- Column types -------------------------------------------------------------------------

// Storage classes of the data model. Numero keeps 7 decimals (prices to 4, rates to 7); Duplo
// is a binary double; Chave is the key of headers, lines and movements: a 64-bit number or,
// with GUID keys, the GUID text.
// Dates: bind a QDate to a Data column and a QDateTime to a DataHora column. SQLite keeps them
// as ISO text, so a Data column compared with a bound QDate orders by day; a QDateTime bound to
// a Data column would sort after the same day's date.
enum class TipoCampo {
    Pequeno,      // smallint
    Inteiro,      // 32-bit integer
    Longo,        // 64-bit integer (telephones, taxpayer numbers, counters)
    Numero,       // exact decimal with 7 decimals
    Duplo,        // double
    Texto,        // text of a given size
    Memo,         // long text
    Data,         // date (no time)
    DataHora,     // date and time
    Chave,        // sequential number or GUID text, by the key switch
    AutoNumero    // integer filled by the database (only as a single-column key)
};

// Type text of a column. nome marks a name column, which sorts by the Portuguese collation;
// guid chooses the GUID form of Chave.
QString tipoColuna(TipoBD tipo, TipoCampo campo, int tamanho = 0, bool nome = false, bool guid = false);

// ---- Statement pieces ---------------------------------------------------------------------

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

// LIKE with the user's text taken literally: escapes '!', '%' and '_' with '!' and adds the
// wildcards asked for. Use with clausulaEscape() after the pattern parameter.
QString padraoLike(const QString& texto, bool inicio = false, bool fim = true);
QString clausulaEscape();   // " ESCAPE '!'"

// ---- DDL ----------------------------------------------------------------------------------

QString sqlAdicionaColuna(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql);
QString sqlRemoveColuna(TipoBD tipo, const QString& tabela, const QString& coluna);
// Changes a column's type; SQLite keeps any value in any column, so there it is empty text.
QString sqlAlteraColuna(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql);
// Text after the column list of CREATE TABLE (MySQL engine and collation).
QString sufixoTabela(TipoBD tipo);
// Name of an index of a table: SQLite keeps index names in one namespace per database, so
// there the table's name goes in front ("vrelmov_indice1"); the servers keep them per table.
QString nomeIndice(TipoBD tipo, const QString& tabela, const QString& indice);
// CREATE DATABASE and DROP DATABASE (when it exists) for the server kinds (empty for SQLite).
QString sqlCriaBase(TipoBD tipo, const QString& nome);
QString sqlApagaBase(TipoBD tipo, const QString& nome);

// Type of a user-defined header column from the "Tipo" value of the document-columns window
// (2, 3, 5, 7, 135, 202, 203) and its size; empty text for an unknown value. A text of a
// given size is declared with its size on every kind (on SQLite too, where only the
// declaration keeps it), so that colunasTabela reads it back.
QString tipoColunaUtilizador(TipoBD tipo, int tipoDados, int tamanho);

// A statement with the values it binds, in order.
struct Comando {
    QString sql;
    QVariantList valores;
};

// The clauses of CREATE TABLE. The key clause: "CONSTRAINT <name> PRIMARY KEY (...)", without
// the name when it has none and on MySQL (which calls every primary key PRIMARY).
QString clausulaChave(TipoBD tipo, const QString& nomeChave, const QStringList& colunas);
// What the column of a single-column key numbered by the database (TipoCampo::AutoNumero)
// declares inline: SQLite numbers a rowid key itself only when it is declared there
// (" PRIMARY KEY AUTOINCREMENT", and then the table has no key clause); empty elsewhere.
QString chaveAutoNumeroNaColuna(TipoBD tipo);
// MySQL declares the indexes inside CREATE TABLE (one statement, one implicit commit, per
// table), with clausulaIndice; the other kinds make them after it with sqlCriaIndice.
bool indicesNaTabela(TipoBD tipo);
QString clausulaIndice(const QString& indice, const QStringList& colunas);
QString sqlCriaIndice(TipoBD tipo, const QString& tabela, const QString& indice, const QStringList& colunas);

// Changing a column that a key or an index uses: SQL Server retypes it only once they are
// dropped (and they are made again after); MySQL retypes it in place; SQLite needs nothing.
bool alteraColunaSoltaChaveEIndices(TipoBD tipo);
// SQLite cannot change a table's key: the table is made again under the new key, its rows
// copied, and renamed into place.
bool refazTabelaParaMudarChave(TipoBD tipo);
// Drops the table's primary key whatever its name: SQL Server looks the name up (the table's
// name is the one bound value) and drops it when there is one; MySQL drops PRIMARY; empty on
// SQLite.
Comando sqlRemoveChave(TipoBD tipo, const QString& tabela);
// Drops an index of the table when it exists (SQL Server: the index's name and the table's are
// bound); elsewhere DROP INDEX as the kind names it.
Comando sqlRemoveIndiceSeExiste(TipoBD tipo, const QString& tabela, const QString& indice);
// Adds the primary key under its name.
QString sqlAdicionaChave(TipoBD tipo, const QString& tabela, const QString& nomeChave, const QStringList& colunas);
// One of two statements, by whether the table has every column named, decided by the server
// when it runs (SQL Server; the table's and each column's names are bound). The other kinds
// have no such statement: empty.
Comando sqlSeTemColunas(TipoBD tipo, const QString& tabela, const QStringList& colunas, const QString& entao,
                        const QString& senao);
// Gives a key its new column: the column retyped NOT NULL (tipoSql says so) and the primary key
// made again with the columns of chave, the old one dropped first when temChave. MySQL does it
// in one statement, so the table never stands without a key; SQL Server in three (the key
// dropped, the column retyped, the key added under nomeChave); SQLite cannot (nothing: see
// refazTabelaParaMudarChave).
QList<Comando> sqlMudaChave(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql,
                            bool temChave, const QString& nomeChave, const QStringList& chave);
// Renames a table.
QString sqlRenomeiaTabela(TipoBD tipo, const QString& tabela, const QString& novoNome);
// A name read from the database itself (any text, never from users), quoted as the kind quotes
// identifiers, its quote characters doubled.
QString citaNomeLido(TipoBD tipo, const QString& nome);

// ---- Errors -------------------------------------------------------------------------------

// The object (table, column, index, database) already exists.
bool erroJaExiste(const QSqlError& erro, TipoBD tipo);
// A primary or unique key clash.
bool erroChaveDuplicada(const QSqlError& erro, TipoBD tipo);
// A lock conflict: the database rolled the transaction back (or never began it) because
// another writer held what it needed: a deadlock victim, a lock wait that timed out, a busy
// SQLite file, and on a Galera cluster a transaction that another node's commit aborted
// (reported as a deadlock, at a statement or at COMMIT) or a node that is not ready yet.
// Running the whole transaction again is the cure.
bool erroConflito(const QSqlError& erro, TipoBD tipo);
// The connection to the server is gone (lost during a statement, gone away, killed) or the
// server cannot be reached: the transaction was rolled back by the server, unless it was lost
// at COMMIT, where nothing tells whether the commit was made. Reopening the connection is the
// cure.
bool erroLigacaoPerdida(const QSqlError& erro, TipoBD tipo);
// The kind of a failure for the program's result: a conflict, a key clash, a lost connection,
// or any other.
Resultado::Tipo tipoFalha(const QSqlError& erro, TipoBD tipo);

// ---- Identifiers --------------------------------------------------------------------------

// An identifier that comes from settings or users: ^[A-Za-z_][A-Za-z0-9_]{0,63}$.
bool identificadorValido(const QString& nome);
// The identifier quoted by the connection's driver; empty text when it is not valid.
QString citaIdentificador(const QSqlDatabase& db, const QString& nome);
// The same for a kind without a connection ("x", `x` or [x]).
QString citaIdentificador(TipoBD tipo, const QString& nome);

// Whether the connection's database holds the table (name compared without case).
bool existeTabela(const QSqlDatabase& db, const QString& tabela);

// A column of a table as the database describes it.
struct ColunaTabela {
    QString nome;
    // Its storage class; nothing for a type the program does not store (binary data, times).
    std::optional<TipoCampo> tipo;
    // Texts: the largest number of characters; 0 when the declaration sets none.
    int tamanho = 0;
};
// The columns of a table, in their order, from the database's own description of them: the
// driver's field list on the servers (its native type and size), the declared types on SQLite,
// whose driver reports every type it does not know as text. SQLite keeps a text's size only
// where the declaration carries one ("VARCHAR(50)"); a plain TEXT column reads as a long text
// (Memo). Both integer kinds of SQLite ("INTEGER") read as Inteiro. An empty list when the
// table does not exist; the table's name must pass identificadorValido.
ResultadoDe<QList<ColunaTabela>> colunasTabela(const QSqlDatabase& db, const QString& tabela);

// ---- Collation ----------------------------------------------------------------------------

// Name of the Portuguese case- and accent-insensitive collation of name columns.
QString colacao(TipoBD tipo);
// Registers that collation on a SQLite connection (the other kinds carry it in the server) and
// sets the connection's page cache; every SQLite connection of the program opens through ModBD,
// which calls it (through preparaSessao), and a connection that runs statements on name columns
// without it fails with "no such collation sequence". Harmless on other kinds. False when it
// could not be registered.
bool registaColacao(const QSqlDatabase& db);
// The comparison the collation makes: case and accents ignored, then the plain text decides.
int comparaNomes(const QString& a, const QString& b);

// ---- Write transactions -------------------------------------------------------------------

// One write transaction on a connection. On SQLite it is taken at once (BEGIN IMMEDIATE), so
// that a counter read inside it cannot be read by another writer before the commit; the
// servers lock the rows they read with dicaBloqueio/paraActualizar. The destructor rolls back
// whatever was not committed.
class Transacao {
public:
    explicit Transacao(QSqlDatabase db);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    bool activa() const { return m_activa; }
    QString erro() const { return m_erro; }
    // The database's error of the failed begin or commit, with its native code, so that a
    // deadlock at COMMIT is told apart from any other failure.
    const QSqlError& erroBD() const { return m_erroBD; }
    bool confirma();     // commit; false (and rolled back) on failure, with erro()
    void desfaz();       // rollback

private:
    QSqlDatabase m_db;
    bool m_activa = false;
    QString m_erro;
    QSqlError m_erroBD;
};

// ---- Layouts' own statements --------------------------------------------------------------

// How the kind reads quotes and comments, to find a statement's named parameters (MySQL as
// the server reads it by default, a backslash escaping a quote).
Relatorios::RegrasSql regrasLexicas(TipoBD tipo);
// The statements that open and end the transaction in which a layout's SELECT runs on the
// servers: read-only on MySQL; on SQL Server, which has no read-only transaction, one that is
// always rolled back. Empty on SQLite, where an authorizer lets the statement read only.
QString inicioSoLeitura(TipoBD tipo);
QString fimSoLeitura(TipoBD tipo);
// A statement that the server prepares, and never runs, to learn that a layout's SELECT is a
// plain query and not one that writes a file or variables (SELECT ... INTO): MySQL refuses
// INTO inside EXISTS. Empty where the kind needs none.
QString sqlProvaConsulta(TipoBD tipo, const QString& select);

} // namespace Dialecto

// The kind enumeration and its two lookups are used everywhere: they are also reachable
// without the namespace.
using Dialecto::TipoBD;
using Dialecto::tipoBDActual;
using Dialecto::tipoDe;

// ==== Grids: filters and chunks of a list over a statement =================================
// A list shows the rows of an area's statement through a grid. The grid's filter row becomes
// bound conditions on the statement's columns and the grid reads the rows a chunk at a time.

#include <QVariantList>

namespace Dialecto {

// Registers on a SQLite connection the functions of the filter conditions (registaColacao
// does it with the collation): ovintra_contem(texto, filtro) and ovintra_comeca(texto,
// filtro) answer 1 when the text holds the filter (at its start for ovintra_comeca), with
// case and accents ignored by the collation's fold and every character taken literally; 0
// otherwise, and for a Null text. Harmless on other kinds.
bool registaFuncoesTexto(const QSqlDatabase& db);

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

} // namespace Dialecto
