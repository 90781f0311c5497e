// The guard of a restore: one restore of a company at a time, on any desk and any node, and what
// is left of runs that died. A run holds its company's row in the main database's restauros
// table (the company is its key, so that one run alone holds it, and a cluster replicates it);
// whether a run whose row stands is still alive is judged by one clock, never a desk's:
// - on the servers, the server's: the row's start and heartbeat are written by the server's
//   clock (Dialecto::segundosAgora), and a row the server has not heard from for 120 s is left
//   by a run that died;
// - on SQLite, whose desks are one computer, by no clock at all: a run is alive while it holds
//   the lock of its working folder beside the data (pastaRestauro), which the system lets go
//   when the run's process ends.
// The same judgement serves the cleanup at login (limpaBasesRestauro): it drops only the
// staging databases of runs that are no longer alive.
#pragma once

#include "base/Resultado.h"
#include "data/administracao/Copias.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <QVariant>

class QThread;

namespace ModBD {
class LigacaoTemporaria;
}

namespace Copias {

// How long a statement of a restore's own session on the servers waits for a table that a
// desk's open transaction uses (the swap's rename), in seconds: then it fails, and the restore
// says so, so that neither the restore nor the desks' reads queued behind it wait without bound.
// (Its waits for rows are bounded as every session's, Dialecto::kEsperaBloqueioMs.)
inline constexpr int kEsperaBloqueioRestauro = 5;

// A connection of a restore's own to a database of the server (none: no database chosen) or to
// the main database, opened through the account handed in (on the servers: the desk's own, or
// one node of a cluster) and prepared, its lock waits bounded by kEsperaBloqueioRestauro; the
// failure in the program's words, qual naming what it could not reach ("base de dados
// principal"). On a cluster its reads wait for what the other nodes committed before them.
ResultadoDe<QSqlDatabase> abreLigacaoRestauro(const ModBD::LigacaoTemporaria& l, const QString& base, const QString& qual,
                                              const ContaServidor& conta);

// The locks of a working folder of a backup or a restore (Copias.cpp, PastaTrabalho): one inside
// it, the lock older versions of the program look for, and one beside it, "<folder>.lock".
inline constexpr char kTrancaTrabalho[] = "trabalho.lock";
inline constexpr char kSufixoTranca[] = ".lock";

// A run's own name (12 hexadecimal digits), and its working folder in the folder of the working
// folders: ".vrel<code>-repor-<run>", held by the lock "<folder>.lock" while the run lives.
QString novaExecucao();
QString pastaRestauro(const QString& pastaTrabalhos, int codigo, const QString& execucao);

class GuardaRestauro {
public:
    GuardaRestauro(int codigo, const QString& execucao, const ContaServidor& conta, const QString& pastaTrabalhos);
    ~GuardaRestauro();
    GuardaRestauro(const GuardaRestauro&) = delete;
    GuardaRestauro& operator=(const GuardaRestauro&) = delete;

    // Takes the company's guard; refused, naming the desk and since when, while another run
    // alive holds it (a row left by a run that died is taken over). While it is held a thread
    // of its own says the run is alive every 10 s.
    Resultado toma();
    // Lets it go (the row deleted, when it still stands).
    void liberta();

private:
    void sinaliza();

    int m_codigo;
    QString m_execucao;
    ContaServidor m_conta;
    QString m_pastaTrabalhos;
    bool m_tomada = false;
    std::unique_ptr<QThread> m_sinal;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_parar = false;
};

// The steps of a restore past which a kill leaves it half done, as its mark keeps them.
enum class PassoRestauro : int {
    Formatos = 1,    // the layouts being installed, the company's database not yet replaced
    Troca = 2,       // the company's database being replaced
    Consultas = 3    // the database replaced, the archive's queries being made (the servers)
};

// The mark of a restore from before its first step that cannot be undone (the layouts
// installed, the swap) to its end, in the main database (Tivorn::kTabelaMarcasRestauro), so that
// the next opening of the company, on any desk, tells what a restore killed meanwhile left
// undone (restauroInterrompido). It is taken while the run holds the company's guard.
class MarcaRestauro {
public:
    MarcaRestauro(int codigo, const QString& execucao, const ContaServidor& conta, const QString& arquivo);
    // The step reached, with the archive's queries still to make: written over the mark of
    // the company, an earlier run's kept aside (repoe).
    Resultado marca(PassoRestauro passo, const QStringList& consultas = {});
    // The restore ended with the company whole: the mark goes.
    void retira();
    // The restore ended with the company as it was before it: the mark an earlier run that was
    // killed left comes back, or none.
    void repoe();

private:
    int m_codigo;
    QString m_execucao;
    ContaServidor m_conta;
    QString m_arquivo;
    bool m_escrita = false;
    bool m_lida = false;
    QVariantList m_anterior;   // the earlier run's row, when there was one
};

// A restore of the company whose run is no longer alive (killed, or its desk gone) and whose mark
// stands: the archive, the desk, when it began (the database's seconds since 1970), the step it
// reached and the archive's queries it had still to make.
struct RestauroInterrompido {
    QString arquivo;
    QString posto;
    qint64 inicio = 0;
    PassoRestauro passo = PassoRestauro::Troca;
    QStringList consultas;
};
ResultadoDe<std::optional<RestauroInterrompido>> restauroInterrompido(QSqlDatabase principal, int codigo, const QString& pastaTrabalhos);

// The runs alive now, as the guard judges them, from the rows of the main database given: their
// names, and the companies they restore.
struct RestaurosVivos {
    QSet<QString> execucoes;
    QSet<int> empresas;
};
ResultadoDe<RestaurosVivos> restaurosVivos(QSqlDatabase principal, const QString& pastaTrabalhos);

// On the servers: drops the databases of runs no longer alive, their staging databases
// (vrel<code>_r<run>) and those where their swap set the live tables aside (vrel<code>_a<run>),
// and those of older versions (vrel<code>_repor, vrel<code>_antiga). A run that ended without
// knowing where the company's tables stood (a swap whose node was lost) may have left the only
// copy of some of them there: they are dropped only while the company's own database has every
// table its version needs.
// A database the server could not drop (a server that stopped while it dropped one leaves
// files it no longer removes), its folder in the server's data folder given to remove by hand;
// presas, when given, gets them.
Resultado limpaBasesRestauro(const ContaServidor& conta, const QString& pastaTrabalhos, QList<RestoPreso>* presas = nullptr);

} // namespace Copias
