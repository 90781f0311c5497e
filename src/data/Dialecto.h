// The SQL dialects of the three database kinds. Every statement of the program that differs
// between SQLite (the file kind), MariaDB/MySQL and SQL Server takes its dialect-specific text
// from here: column types, first rows, null replacement, concatenation, upsert, row locks and
// write transactions, error classification, identifier quoting, date parts and collations.
// Values are always bound parameters; this module only builds the statement text around them.
#pragma once

#include "platform/relatorios/LexicoSql.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;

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
// (2, 3, 5, 7, 135, 202, 203) and its size; empty text for an unknown value.
QString tipoColunaUtilizador(TipoBD tipo, int tipoDados, int tamanho);

// ---- Errors -------------------------------------------------------------------------------

// The object (table, column, index, database) already exists.
bool erroJaExiste(const QSqlError& erro, TipoBD tipo);
// A primary or unique key clash.
bool erroChaveDuplicada(const QSqlError& erro, TipoBD tipo);

// ---- Identifiers --------------------------------------------------------------------------

// An identifier that comes from settings or users: ^[A-Za-z_][A-Za-z0-9_]{0,63}$.
bool identificadorValido(const QString& nome);
// The identifier quoted by the connection's driver; empty text when it is not valid.
QString citaIdentificador(const QSqlDatabase& db, const QString& nome);
// The same for a kind without a connection ("x", `x` or [x]).
QString citaIdentificador(TipoBD tipo, const QString& nome);

// Whether the connection's database holds the table (name compared without case).
bool existeTabela(const QSqlDatabase& db, const QString& tabela);

// ---- Collation ----------------------------------------------------------------------------

// Name of the Portuguese case- and accent-insensitive collation of name columns.
QString colacao(TipoBD tipo);
// Registers that collation on a SQLite connection (the other kinds carry it in the server) and
// sets the connection's page cache; every SQLite connection of the program opens through ModBD,
// which calls it, and a connection that runs statements on name columns without it fails with
// "no such collation sequence". Harmless on other kinds. False when it could not be registered.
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
    bool confirma();     // commit; false (and rolled back) on failure, with erro()
    void desfaz();       // rollback

private:
    QSqlDatabase m_db;
    bool m_activa = false;
    QString m_erro;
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
