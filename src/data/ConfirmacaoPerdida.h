// A write whose COMMIT went with its connection (the connection lost while the commit was under
// way, its answer never heard): whether it was stored, told only once it is certain. Every write
// that can tell it (a document's save, a receipt's, a settlement's, a stock closing, a move of
// the closing date, an import) asks here, with its own look-up of what it wrote.
//
// What the look-up reads is certain only once the lost session can commit no more:
//  - on a single server, once that session has ended there (it is ended when it still runs: a
//    COMMIT the server had got finishes first). The session is known by its id with what a
//    server started anew cannot give again (SessaoServidor: the server's start on MySQL, the
//    login time on SQL Server): a server started since has ended it, and a session of the same
//    id there is another client's, never ended by the look-up. A session nothing is known of (or
//    that the server does not show, as SQL Server without VIEW SERVER STATE) is never taken for
//    ended: a write found is stored, one not found is not known yet;
//  - on a node of a Galera cluster, the same on the session's own node, and then a read that
//    waits for what the cluster committed (wsrep_sync_wait); on another node, once that node's
//    view of the cluster no longer holds the session's node (whatever that node sent before it
//    died is delivered before the view that drops it, or never), then the same read there.
// The desk's own server is tried first (its connection opened again); where it cannot be reached,
// on a cluster, the other nodes the session's node listed are tried in turn. Until then, and
// for at most the wait given, it looks again; after that, or at once for a single server that
// cannot be reached, the outcome is not known yet.
#pragma once

#include "base/Resultado.h"
#include "data/SaudeLigacao.h"

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <functional>

namespace ModBD {

// Whether the write is stored, read on the connection given (its run's mark, or what it wrote,
// looked up); a failure when it cannot be read.
using ProcuraEscrita = std::function<ResultadoDe<bool>(QSqlDatabase)>;

// What a server says of a lost session: whether it shows every session (SQL Server: the login
// holds VIEW SERVER STATE; MySQL always), its start (MySQL: UNIX_TIMESTAMP() less Uptime; 0
// unknown), and how many of its sessions have the lost one's id and client (MySQL) or id and
// login time (SQL Server).
struct VistaSessao {
    bool visivel = true;
    qint64 inicioServidor = 0;
    qint64 sessoes = 0;
};
// The lost session as that says: ended (on a MySQL server started anew since, too), still there
// (the one session the program may tell to end), or unknown (nothing of it was known, or the
// server does not show it): then a write not found is not known yet, never "not stored".
enum class EstadoSessao { Terminada, Activa, Desconhecida };
EstadoSessao estadoSessao(const SessaoServidor& s, const VistaSessao& v);
// SQL Server: what the server says of the lost session (its id and login time bound, in that
// order) and, when it shows every session and holds exactly that one, the KILL of its id, in one
// batch whose one result is VistaSessao's visivel (1) and sessoes: the id the KILL names is the
// one just proved, as SQL Server gives ids again at once.
extern const char* const kSqlTerminaSessaoSqlServer;

// How long a look-up after a lost commit goes on looking, at most: a cluster drops a node that
// died after some seconds, and a proxy in front of it sends the desks to another node by then.
inline constexpr std::chrono::milliseconds kEsperaDesfecho{30000};

// A COMMIT is lost, here, whenever its answer leaves it in doubt (respostaConfirmacao): no
// answer, a lost connection, or an error that is no certain rollback.
// Whether the write named by marca (its run's mark), whose COMMIT was lost, is stored: true or
// false when it is certain, else a failure of kind LigacaoPerdida. perdidaAgora: db is still the
// connection the commit was lost with, whose session is taken as the lost one and kept under the
// mark; otherwise the session kept under it by an earlier look-up is judged. db is opened again
// when it was lost. causa, when given, gets why the COMMIT was in doubt (the connection's last
// COMMIT in doubt, kept under the mark with the session), for the words of the outcome.
ResultadoDe<bool> gravadaAposPerda(QSqlDatabase& db, const QString& marca, const ProcuraEscrita& procura, bool perdidaAgora,
                                   std::chrono::milliseconds espera = kEsperaDesfecho, CausaDuvida* causa = nullptr);

} // namespace ModBD
