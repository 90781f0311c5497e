// The health of the program's connections to a database server, in one place: a connection the
// driver reported lost (the server went away, the connection was lost during a statement or
// killed, the server could not be reached) is marked, and the next statement on it opens it
// again, with the session settings, before it runs (ModBD::corre, the save unit, the reports).
// A statement outside a transaction whose connection was lost is run again once on the reopened
// connection when running it again cannot do its work twice (a read, or a statement the server
// never received); inside a transaction the loss is the transaction's owner's to handle, since
// the transaction went with the connection. When the server cannot be reached, the failure
// carries one message in Portuguese that names the server.
//
// A connection that is not open (closed, or not opened again) is never handed to the driver:
// Qt refuses a statement on it before the driver is reached, and every other call the program
// makes into the driver (the tables, a table's columns or primary key) goes through ligacaoPronta
// here, since the MySQL driver reaches a handle that is gone on a connection it closed.
//
// A file database (SQLite) has no connection to lose: none of this applies to it.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class QSqlDriver;
class QSqlQuery;

namespace ModBD {

// The server a connection goes to, as the user knows it: the host (and port when it is not the
// kind's usual one) of a MySQL connection, the SERVER of an ODBC connection string.
QString servidorDe(const QSqlDatabase& db);

// "Não foi possível comunicar com o servidor da base de dados "<server>". ..." The message of
// every statement, list, report or save whose server went away or cannot be reached.
QString textoServidorInacessivel(const QSqlDatabase& db);

// A connection of the program, prepared by Dialecto::preparaSessao: known here by its driver, so
// that a statement that has only its query can open the connection again.
// limitePacote: the largest statement the server takes (MySQL's max_allowed_packet; 0 none);
// cluster: the server is a node of a Galera cluster (wsrep_on).
void registaLigacao(const QSqlDatabase& db, qint64 limitePacote = 0, bool cluster = false);
// The largest statement the server of the connection takes, in bytes; 0 when unknown.
qint64 limitePacote(const QSqlDriver* driver);

// Whether the connection, as it was prepared, goes to a node of a Galera cluster, where a row
// lock holds on its own node only.
bool ligacaoEmCluster(const QSqlDriver* driver);

// A connection closed on purpose: its marks are dropped, and no statement opens it again.
void esqueceLigacao(const QSqlDriver* driver);

// The session a connection of the program has on its server, as it was when the connection was
// prepared: the server's id of it and what tells that id apart from the same id given again by a
// server started anew (which numbers its sessions from the start): on MySQL the server's start
// (the moment it started, in whole seconds, read in one statement as UNIX_TIMESTAMP() less its
// Uptime, which the server counts from that same start) and the session's client; on SQL Server
// the session's login time (@@SPID alone is reused at once). On a node of a Galera cluster, the
// node too (its identity in the cluster, the address it takes clients at, and those of the nodes
// of its view then). What tells, after the connection went, whether that session can still
// commit; a session with nothing of this known (id 0, or no start or login time) is never taken
// for ended, nor ended by the program.
struct SessaoServidor {
    quint64 id = 0;
    QString cliente;           // the session's client as the server names it (host:port)
    qint64 inicioServidor = 0; // MySQL: the server's start, in seconds since the epoch; 0 unknown
    QString inicioSessao;      // SQL Server: the session's login_time, as text; empty unknown
    bool cluster = false;
    QString no;                // wsrep_gcomm_uuid: the node's process in the cluster
    QString endereco;          // the node's own entry of wsrep_incoming_addresses
    QStringList nos;           // wsrep_incoming_addresses: every node of its view
    bool conhecida() const { return id != 0 && (inicioServidor != 0 || !inicioSessao.isEmpty()); }
};
// The statements that read a connection's own session, as registaLigacao reads it.
extern const char* const kSqlSessaoMySql;
extern const char* const kSqlSessaoSqlServer;
std::optional<SessaoServidor> sessaoDe(const QSqlDriver* driver);
// How many times the connection was prepared (opened) so far: a session setting made under one
// value is gone under another.
quint64 geracaoLigacao(const QSqlDriver* driver);
// The value a guard of the program (Dialecto::DefinicaoSessao) has put on the session's setting
// now; empty when none has (the server's own). Dropped when the connection is opened again.
QString definicaoSessao(const QSqlDriver* driver, const QString& variavel);
void registaDefinicaoSessao(const QSqlDriver* driver, const QString& variavel, const QString& valor);

// The driver reported the connection lost: the next statement opens it again. Cleared when the
// connection is opened again.
void marcaLigacaoPerdida(const QSqlDriver* driver);
bool ligacaoMarcadaPerdida(const QSqlDriver* driver);

// What a server connection waits, as its connect options set it (the program's own figures,
// ModBD::kEsperaLigacaoSegundos and kEsperaRespostaSegundos, unless a caller set others): seconds
// to connect, and seconds for each answer. Zero for SQLite.
struct Esperas {
    int ligacao = 0;
    int resposta = 0;
};
Esperas esperasDe(const QSqlDatabase& db);
// The same options with another connect timeout, in seconds.
QString opcoesComEsperaLigacao(const QString& opcoes, bool sqlServer, int segundos);
// Whether a statement that failed with its connection lost took the connection's whole read
// timeout: the server stopped answering (a paused node, a frozen disk), rather than dropping the
// connection. ms: how long it took.
bool semRespostaNoPrazo(const QSqlDatabase& db, qint64 ms);
// The connection was lost because its server stopped answering (semRespostaNoPrazo): no
// statement of the action under way runs on it again (a read is not run once more, a write not
// run again), so that the action answers within its read timeout and one connect; the look-up of
// a COMMIT so lost tries a cluster's other nodes before it. Cleared when the connection is opened
// again.
void marcaSemResposta(const QSqlDriver* driver);
bool ligacaoSemResposta(const QSqlDriver* driver);
// The statement instrucao (a query's lastQuery) was the last run on the connection, outside a
// transaction (so the server commits it as it runs it), and was a write whose connection was
// lost after it was sent: whether it was stored is not known. Answered once, and cleared by the
// next statement or an opening; another statement's failure never takes it.
bool tomaEscritaPorConfirmar(const QSqlDriver* driver, const QString& instrucao);

// What the answer to a COMMIT says of the transaction, the one rule every write with an answer
// follows (Dialecto::Transacao::confirma marks the connection, falhaDaTransacao words it):
//  - OK: stored.
//  - an error the engine documents as a certain rollback of the whole transaction: not stored,
//    and a write that runs again after a lock conflict runs again. These are, and only these:
//      MySQL/MariaDB 1213 (ER_LOCK_DEADLOCK): InnoDB rolls the whole transaction back on a
//        deadlock ("retry the entire transaction"); a Galera cluster answers a COMMIT whose
//        write set failed certification, or that another node's write aborted (a brute-force
//        abort, "Deadlock: wsrep aborted transaction"), with the same 1213 / SQLSTATE 40001, the
//        transaction rolled back on every node. A lock wait timeout (1205) is not one: InnoDB
//        rolls back only the statement that waited unless the server runs with
//        innodb_rollback_on_timeout, which a client cannot rely on.
//      SQL Server 1205 (deadlock victim): the engine "rolls back the transaction" and asks to
//        rerun it. A lock request timeout (1222) ends the statement only.
//      SQLite: any error. The file is local and its commit atomic: a COMMIT that fails (a busy
//        or full file) leaves the transaction uncommitted, and the program then rolls it back.
//  - anything else (no answer, a connection lost or killed, 1180 "Got error during COMMIT",
//    1047 a node that left the primary component, a read timeout, any code not listed above):
//    in doubt. The server may have committed, or a cluster's other nodes may have: the
//    connection is taken as lost, the write's pending mark is kept, and what was stored is
//    looked up (gravadaAposPerda) exactly as after a lost connection. A write whose COMMIT was
//    sent is never run again on a guess.
enum class RespostaConfirmacao { Gravada, NaoGravada, EmDuvida };
RespostaConfirmacao respostaConfirmacao(const QSqlError& erro, Dialecto::TipoBD tipo);
// Whether the answer to a COMMIT leaves it in doubt (respostaConfirmacao's EmDuvida): a failed
// COMMIT's error, on the kind of the connection.
bool confirmacaoEmDuvida(const QSqlError& erro, Dialecto::TipoBD tipo);

// Why a COMMIT was left in doubt, which the words of its outcome tell: its connection lost, or no
// answer (LigacaoPerdida); an error the server answered it with (Erro); such an error for want of
// space on the server's disk (DiscoCheio, as Dialecto::causaEscrita tells it: MySQL 1021, 1114,
// or 1180 and its kin with the system's error 28 behind them; SQL Server 1105, 9002); a server
// not ready to take statements (NaoPronto, Dialecto::erroServidorNaoPronto: a cluster node that
// left the others or is joining them, MySQL 1047).
enum class CausaDuvida { LigacaoPerdida, Erro, DiscoCheio, NaoPronto };
CausaDuvida causaDuvida(const QSqlError& erro, Dialecto::TipoBD tipo);
// A COMMIT on the connection answered in doubt: the connection is marked lost (marcaLigacaoPerdida)
// and why is kept for the connection until its next COMMIT in doubt, an opening included (the
// look-up opens the connection again before the outcome is worded).
void marcaConfirmacaoEmDuvida(const QSqlDriver* driver, CausaDuvida causa);
CausaDuvida causaConfirmacaoEmDuvida(const QSqlDriver* driver);

// A write transaction is open on the connection (Dialecto::Transacao): a lost connection is not
// opened again under it.
void marcaTransacao(const QSqlDriver* driver, bool aberta);
bool emTransacao(const QSqlDriver* driver);

// Opens the connection again, as the program opens its connections (session settings
// included), and clears its mark. The failure (kind LigacaoPerdida, the driver's code) carries
// textoServidorInacessivel; the connection stays marked then.
Resultado reabreLigacao(QSqlDatabase& db);

// Before a statement: a server connection marked lost is opened again (outside a transaction).
// Success when there was nothing to do.
Resultado garanteLigacao(QSqlDatabase& db);

// Before any call into the driver that is not a statement: garanteLigacao, then the connection
// open. The failure (kind LigacaoPerdida for a server) says that the database cannot be reached.
Resultado ligacaoPronta(QSqlDatabase& db);

// The driver's calls outside statements, each made only on a connection ligacaoPronta passes: the
// database's tables (or views), a table's columns (empty for a table it lacks), its primary key.
// Each is read only once checked (ResultadoVerificado).
ResultadoVerificado<QStringList> tabelas(QSqlDatabase db, QSql::TableType tipo = QSql::Tables);
ResultadoVerificado<QSqlRecord> registo(QSqlDatabase db, const QString& tabela);
ResultadoVerificado<QSqlIndex> chavePrimaria(QSqlDatabase db, const QString& tabela);

// The statement runner's part: before the statement, the connection of the query's driver
// opened again when it is marked lost (when it cannot be, the statement fails without reaching
// the driver, its failure saying that the server is out of reach); after a failure, the loss
// marked and, where it is safe (outside a transaction, and a read or a statement the server never
// got), the connection opened again and the statement run once more. corre is the statement as
// the dialect runs it.
bool correComLigacao(QSqlQuery& q, const QString& sql, const QVariantList& valores,
                     bool (*corre)(QSqlQuery&, const QString&, const QVariantList&));

} // namespace ModBD
