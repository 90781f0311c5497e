// The classification of the database kinds' errors: an object that exists, a key clash, a lock
// conflict, a lost connection, the kind of a failure for the program's result, and the causes
// of a refused write a user is told in the program's words.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

class QSqlDatabase;
class QSqlError;

namespace Dialecto {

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
// Of those conflicts, a server that is not ready to take statements yet: a node of a Galera
// cluster that is joining the others or has lost them (MySQL 1047, "WSREP has not yet prepared
// node for application use"), which no other desk causes. From a failure's native code and text,
// the kind named by its source (the driver).
bool erroServidorNaoPronto(const QString& codigo, const QString& texto, const QString& driver);
// The connection to the server is gone (lost during a statement, gone away, killed) or the
// server cannot be reached: the transaction was rolled back by the server, unless it was lost
// at COMMIT, where nothing tells whether the commit was made. Reopening the connection is the
// cure.
bool erroLigacaoPerdida(const QSqlError& erro, TipoBD tipo);
// A statement named a table the database does not have (MySQL 1146, SQLite "no such table",
// SQL Server 208); *tabela, when given, gets its name as the error gives it (without the
// database's name before it), when it gives one.
bool erroTabelaEmFalta(const QSqlError& erro, TipoBD tipo, QString* tabela = nullptr);
// The same from a failure's native code and text, the kind named by its source (the driver).
bool erroTabelaEmFalta(const QString& codigo, const QString& texto, const QString& driver, QString* tabela = nullptr);
// The kind of a failure for the program's result: a conflict, a key clash, a lost connection,
// or any other.
Resultado::Tipo tipoFalha(const QSqlError& erro, TipoBD tipo);

// Why the database refused a write, where its own words would reach a user: the account may not
// write (a privilege refused, a server, transaction or file that is read only), the disk is full
// (or a table has reached its largest size; on MySQL also a table, file or database that could
// not be made or written, or an engine's refusal, for want of space: the system's or the
// engine's error behind the code), a value does not fit its column (too long, out of range).
// Nenhuma for any other failure. Told by the engine's code and the number behind it, never by
// the start of its text.
enum class CausaEscrita { Nenhuma, SemPermissao, DiscoCheio, ValorGrande };
CausaEscrita causaEscrita(const QSqlError& erro, TipoBD tipo);
// The same from a failure's native code and text, the kind named by the failure's source (the
// connection's driver: Resultado::origem).
CausaEscrita causaEscrita(const QString& codigo, const QString& texto, const QString& driver);

// What keeps a SQLite database file from being read or written where the account may not write:
// its folder only lets it be read (SQLite cannot make there the log files it keeps beside the
// file, which a file in write-ahead logging needs even to be read), or the file itself only lets
// it be read. Nenhum: neither, or another cause.
enum class SoLeitura { Nenhum, Pasta, Ficheiro };
// From a failure on that file: SQLite's code for a file it may not write or open
// (SQLITE_READONLY, SQLITE_PERM, SQLITE_CANTOPEN), told apart by what the system lets the
// account write (the folder first: a read-only file system, or a folder the account may not
// write). A code of another kind, or a file and folder both writable, is Nenhum (a file it
// cannot open for another reason); SQLITE_READONLY alone names the file.
SoLeitura soLeituraSqlite(const QSqlError& erro, const QString& ficheiro);
// The same from SQLite's own result code (its extended code taken by its primary one).
SoLeitura soLeituraSqlite(int codigo, const QString& ficheiro);
// From an open SQLite connection that has read its file: Nenhum when SQLite opened it for
// writing; otherwise the folder or the file, as above.
SoLeitura soLeituraSqlite(const QSqlDatabase& db);

} // namespace Dialecto
