// The swap of a restore: the staged company takes the live one's place in one step, so that the
// desks meet it wholly old or wholly new, and after any failure the restore reads back which of
// the two the company is.
// - SQLite: the staging file's pages go into the live file through the online backup, under the
//   file's write lock: the file is never renamed away from desks that have it open, their next
//   reads and saves meet the restored company, and a backup that fails leaves the file as it
//   was (SQLite rolls it back). A live file that is missing is made; one that is no database
//   (overwritten, cut short) is first held under SQLite's exclusive lock, as a save of a desk
//   takes it, then what it holds is copied aside beside it, and only then is it emptied in place
//   and written, under that lock: a desk that holds it keeps it as it was, and the swap fails as
//   locked. While the swap waits for the desks that hold the file, a cancel leaves it as it was.
// - The servers: one RENAME TABLE moves every table of the program's from the live database into
//   a database of the run's (vrel<code>_a<run>) and every staged table into the live database, an
//   atomic step on the server; the live database's views and tables made outside the program
//   stay where they are, and a live database that is gone is made first. The swap waits for the
//   desks' open transactions on the company at most kEsperaBloqueioRestauro seconds. A swap whose
//   statement comes back on a connection still up was refused whole: where the tables stand is
//   read at once on that connection, and a wait in vain names the desks that held them. One whose
//   answer is lost with the connection is read back, once the server has ended its session, from
//   where the tables stand: all staged ones in the live database, replaced; none moved, kept;
//   anything else (a cluster node that replayed an old log of renames, say), or no answer, to be
//   checked. Tables the swap set aside are never dropped while that is so (see
//   GuardaCopia.h). A cluster node lost during a swap is started again with a full state
//   transfer and without its own log of renames (README, scripts/galera.sh), so that it cannot
//   replay a rename over the copy it receives.
#pragma once

#include "base/Resultado.h"
#include "data/administracao/Copias.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace Copias {

// Where the company stands after a swap that was tried.
enum class EstadoEmpresa {
    Mantida,       // the company as it was
    Substituida,   // the restored company in its place
    PorSaber       // the server could not be asked
};

struct ResultadoTroca {
    ResultadoTroca(Resultado r = {}, EstadoEmpresa e = EstadoEmpresa::Mantida, QString restosGuardados = {})
        : resultado(std::move(r))
        , estado(e)
        , restos(std::move(restosGuardados))
    {
    }
    Resultado resultado;
    EstadoEmpresa estado = EstadoEmpresa::Mantida;
    QString restos;   // SQLite: where what a damaged live file held was copied aside
};

// A snapshot of a SQLite file into another through SQLite's online backup: one read transaction
// on the source, so the copy is consistent whatever other connections write meanwhile; a writer
// that keeps the destination locked is waited for about 15 s (then a conflict).
Resultado copiaSqlite(const QString& origem, const QString& destino);

// The staging file into the live company's file; cancelado, when given, is asked while the swap
// waits for the desks that hold the file.
ResultadoTroca trocaSqlite(const QString& estagio, const QString& viva, const std::function<bool()>& cancelado = {});

// The databases of a run on the server, besides the company's own: its staging database
// (vrel<code>_r<run>) and the one where the swap sets the live tables aside (vrel<code>_a<run>).
// Both match the program's grants on vrel%.
QString baseEstagio(int codigo, const QString& execucao);
QString baseAntiga(int codigo, const QString& execucao);

// The tables of a type ("BASE TABLE", "VIEW") of a database of the server, by name; the failure
// in the program's words, the engine's to the log.
ResultadoDe<QStringList> tabelasDe(QSqlDatabase srv, const QString& base, const QString& tipo = QStringLiteral("BASE TABLE"));

struct PedidoTroca {
    int codigo = 0;
    QString execucao;
    ContaServidor conta;
};
ResultadoTroca trocaServidor(const PedidoTroca& pedido);

} // namespace Copias
