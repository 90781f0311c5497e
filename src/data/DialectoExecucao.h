// Running statements with their values bound, preparing a connection's session, and write
// transactions, as each database kind needs them.
#pragma once

#include "data/Dialecto.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class QSqlDriver;
class QSqlQuery;

namespace Dialecto {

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

// A statement with named parameters turned into one with positional placeholders and its
// values in their order (a name without a value gives one value too many, refused when run):
// for a statement kept prepared (ModBD::Preparada). A name inside a text, a quoted name or a
// comment ("--" to the end of the line, "/* */") is none.
struct Posicional {
    QString sql;
    QVariantList valores;
};
Posicional posicional(const QString& sql, const QVariantMap& valores);

// The same for a statement run many times in a row on one query (a batch of rows of one
// table): where statements are prepared (SQLite), prepared on its first run and when its text
// changes, then only bound and run again; preparada is the text q holds prepared, kept by the
// caller beside the query (empty at first). Elsewhere as corre.
bool correRepetida(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString& preparada);
// Whether correRepetida reuses a prepared statement on this driver's connections.
bool reutilizaPreparadas(const QSqlDriver* driver);
// The most rows one INSERT statement carries for a batch of rows: one on SQLite (a one-row
// statement prepared once and run per row costs less than the driver's binding of one
// statement of many rows), up to maximo on the servers (each statement a round trip).
int linhasPorInsercao(TipoBD tipo, int maximo);

// Whether a value binds as Null, as the drivers decide it for a prepared statement: a Null
// variant, a null text or byte array, an invalid date, time or date-time.
bool ligaComoNulo(const QVariant& v);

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

// ---- Write transactions -------------------------------------------------------------------

// A transaction of Transacao with inicioComPrimeira whose beginning is still to be sent with the
// connection's next statement through corre (cleared when that statement is sent); marca sets
// it again for a statement to be sent once more on a connection opened again.
bool inicioPendente(const QSqlDriver* driver);
void marcaInicioPendente(const QSqlDriver* driver, bool pendente);

// One write transaction on a connection. On SQLite it is taken at once (BEGIN IMMEDIATE), so
// that a counter read inside it cannot be read by another writer before the commit; the
// servers lock the rows they read with dicaBloqueio/paraActualizar. The destructor rolls back
// whatever was not committed.
// SQLite's own wait for its write lock tries again after pauses, so a connection that ends its
// write and begins the next at once takes the lock back before one that has waited for it looks
// again: a desk saving one document after another would keep another desk's save waiting for
// the whole of its wait. So the write transactions of a file take turns in the order they
// asked: this process's connections in a queue, each served when the one before it ends; and
// the first of them, while it waits for the lock, holds the file's reserved lock (which SQLite
// leaves unused in write-ahead logging), which the program's connections in every process take
// on their way to the lock, so that none begins again before it. Only a connection whose file is
// in write-ahead logging, locked as every connection shares it, when its turn comes takes it:
// one that left that mode or locks the file for itself alone keeps SQLite's own locks as they
// are, and one inside a transaction already is refused at once. The wait for the turn and the
// reserved lock lasts kEsperaBloqueioMs at most and ends as a busy file does; then the write
// lock is waited for as the connection waits for a busy file.
class Transacao {
public:
    // inicioComPrimeira: on MySQL the transaction begins with the first statement run on the
    // connection through corre, in the same round trip (the caller's first statement must go
    // through corre); the other kinds begin at once.
    explicit Transacao(QSqlDatabase db, bool inicioComPrimeira = false);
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
    // The failure was the commit's (else the begin's).
    bool falhouConfirmacao() const { return m_falhouConfirmacao; }

private:
    void largaVez();

    QSqlDatabase m_db;
    QByteArray m_vez;   // the file whose turn this transaction holds (SQLite), else empty
    bool m_activa = false;
    QString m_erro;
    QSqlError m_erroBD;
    bool m_falhouConfirmacao = false;
};

// How many write transactions of this process on db's file (SQLite) wait for their turn or hold
// it (Transacao); 0 on the servers and for a database without a file.
int escritasNaVez(const QSqlDatabase& db);

} // namespace Dialecto
