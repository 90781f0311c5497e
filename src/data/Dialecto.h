// The SQL dialects of the three database kinds. Every statement of the program that differs
// between SQLite (the file kind), MariaDB/MySQL and SQL Server takes its dialect-specific text
// from the dialect module, one header per concern:
//  - this one: the kinds, the storage classes of columns and a statement with its values;
//  - DialectoExecucao.h: running statements with bound values, sessions, write transactions;
//  - DialectoInstrucoes.h: pieces of statements (first rows, null replacement, concatenation,
//    upsert, row locks, LIKE patterns, identifier quoting, a list's filters and chunks);
//  - DialectoDdl.h: column types, tables, keys and indexes, and a table's columns as read back;
//  - DialectoErros.h: the classification of database errors;
//  - DialectoColacao.h: the Portuguese collation and the text functions of SQLite;
//  - DialectoLayouts.h: how a layout's own statement is read and run;
//  - DialectoLeitura.h: long lists read row by row straight from the client library.
// Values are always placeholders in the statements; the module binds them (corre): on MySQL
// it writes them into the text through the client library's escaping, elsewhere the driver
// binds them to the prepared statement.
#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;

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

// A statement with the values it binds, in order.
struct Comando {
    QString sql;
    QVariantList valores;
};

} // namespace Dialecto

// The kind enumeration and its two lookups are used everywhere: they are also reachable
// without the namespace.
using Dialecto::TipoBD;
using Dialecto::tipoBDActual;
using Dialecto::tipoDe;
