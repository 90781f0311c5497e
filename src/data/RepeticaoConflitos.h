// Running a write transaction again when it loses a lock conflict with another desk, as a
// document save does (data/GravacaoDocumento.h): the pauses between runs, the whole transaction
// of a long write run again, and the words a user reads for a database failure a desk can meet.
#pragma once

#include "base/Resultado.h"
#include "data/ConfirmacaoPerdida.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <functional>

namespace ModBD {

// The pauses of a write that lost a lock conflict (a deadlock, a lock wait that timed out, a
// busy SQLite file, a transaction a Galera cluster aborted, a node not ready yet): random, so
// that desks that collided do not collide again, and longer each time, for at most the wait
// given from the first run.
class EsperaConflitos {
public:
    explicit EsperaConflitos(std::chrono::milliseconds esperaMaxima = std::chrono::milliseconds(15000));
    // Waits the next pause and returns true; false, without waiting, when a new run could end
    // past the wait (each statement may wait Dialecto::kEsperaBloqueioMs for a lock).
    bool aguarda();

private:
    QElapsedTimer m_relogio;
    qint64 m_pausa;
    qint64 m_maximaMs;
};

// The message of a write that other desks kept from its locks for the whole wait.
extern const QString kTextoOperacaoOcupada;
// A failure of a server not ready to take statements yet (Dialecto::erroServidorNaoPronto): a
// conflict that writes run again as any other, told as what it is, no other desk named (the
// server's name when the connection is at hand).
bool servidorNaoPronto(const Resultado& r);
QString textoServidorNaoPronto(const QSqlDatabase* db);

// The messages of a write the database refused for its account, its disk or a value (the
// causes of Dialecto::causaEscrita): each says that nothing was saved.
extern const QString kTextoSemPermissaoEscrita;
extern const QString kTextoDiscoCheio;
// The words of a write in doubt (texto: what happened at its COMMIT and what was found, then what
// to do) when the server refused the COMMIT for want of space on its disk: the disk named first,
// as kTextoDiscoCheio names it, and the space to free after the first line; when it refused it as
// a server not ready yet: that named first, as textoServidorNaoPronto names it; texto as it stands
// for any other cause.
QString textoDuvida(CausaDuvida causa, const QString& texto);
extern const QString kTextoValorGrande;

// The words a user reads for a database failure: a lock conflict (kTextoOperacaoOcupada), a key
// another desk stored meanwhile, a connection lost (naming the server), a privilege refused, a
// full disk, a value too long for its column each say what happened and what to do (the
// engine's own text goes to the log); a refusal and any other failure keep their own message.
QString textoFalhaBD(const Resultado& r, const QSqlDatabase& db);
// The failure with that message (its kind, source and code kept).
Resultado comTextoUtilizador(Resultado r, const QSqlDatabase& db);
// The same where the connection is not at hand: a lost connection is told without the server's
// name.
QString textoFalhaBD(const Resultado& r);
Resultado comTextoUtilizador(Resultado r);

// Runs trabalho inside a write transaction of its own (Dialecto::Transacao): committed when it
// succeeds, rolled back when it fails. A run that loses a lock conflict, at a statement or at
// COMMIT, is rolled back and runs again from the start after the pauses of EsperaConflitos; a
// connection lost before the commit is opened again (reabreLigacao) and the run repeated once.
// trabalho must therefore start from nothing each time (it reads what it needs inside the
// transaction). A refusal is returned at once. The failure that ends it carries the message of
// textoFalhaBD. A connection lost at COMMIT is never run again: what the database holds of the
// run is looked up once it is certain (gravadaAposPerda), by the run's mark when the run added a
// document header (marcaExecucao), else through procura when the caller gives one, and the answer
// is success (stored), a failure saying that nothing was stored, or one saying that it is not
// known yet (textoOperacaoPorConfirmar).
Resultado emTransacao(QSqlDatabase db, const std::function<Resultado(QSqlDatabase)>& trabalho,
                      std::chrono::milliseconds esperaMaxima = std::chrono::milliseconds(15000),
                      const ProcuraEscrita& procura = {});

// The mark of the run of emTransacao going on on the connection (empty outside one): the one
// header writer (Regras::insereCabecalho) writes it into every header the run adds and says so
// (marcaExecucaoEscrita), so that a run whose COMMIT was lost is looked up by it.
QString marcaExecucao(const QSqlDatabase& db);
void marcaExecucaoEscrita(const QSqlDatabase& db);

// An operation's COMMIT in doubt (its connection lost, or an error the server answered it with:
// causa): not known yet whether it was stored (naming the server), and found not stored.
QString textoOperacaoPorConfirmar(const QSqlDatabase& db, CausaDuvida causa = CausaDuvida::LigacaoPerdida);
QString textoOperacaoNaoGravada(const QSqlDatabase& db, CausaDuvida causa = CausaDuvida::LigacaoPerdida);

} // namespace ModBD
