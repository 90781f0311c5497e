// The swap of a restore: the staged company takes the live one's place in one step, so that the
// desks meet it wholly old or wholly new, and after any failure the restore reads back which of
// the two the company is.
// - SQLite: the staging file's pages go into the live file through the online backup, under the
//   file's write lock: the file is never renamed away from desks that have it open, their next
//   reads and saves meet the restored company, and a backup that fails leaves the file as it
//   was (SQLite rolls it back).
// - The servers: no table changes its name or its database, so that a node lost halfway has no
//   renaming to finish or undo when it starts again (a server replays its own log of renames,
//   also over the fresh copy a cluster node receives when it rejoins). In one transaction on the
//   live database every table is emptied and filled from the staging database's table of its
//   name (INSERT ... SELECT inside the server), each auto-numbered table's counter brought up
//   to the staging one's, and the run's guard row deleted; on a cluster the transaction is
//   replicated in fragments, so that no node has to take one large write set at the end. A
//   failure is rolled back with the transaction; when the connection is lost, the guard row,
//   read again through a new connection once the server has settled the transaction, tells
//   whether it was committed.
//   Before the transaction, the live database gets what it lacks of the staging one's tables,
//   as the program makes them: a table of the program's schema, a user header column (as the
//   program adds one). A live database of another version is refused: it is upgraded first.
#pragma once

#include "base/Resultado.h"
#include "data/administracao/Copias.h"

#include <QString>

namespace Copias {

// Where the company stands after a swap that was tried.
enum class EstadoEmpresa {
    Mantida,       // the company as it was
    Substituida,   // the restored company in its place
    PorSaber       // the server could not be asked
};

struct ResultadoTroca {
    Resultado resultado;
    EstadoEmpresa estado = EstadoEmpresa::Mantida;
};

// A snapshot of a SQLite file into another through SQLite's online backup: one read transaction
// on the source, so the copy is consistent whatever other connections write meanwhile; a writer
// that keeps the destination locked is waited for about 15 s (then a conflict).
Resultado copiaSqlite(const QString& origem, const QString& destino);

// The staging file into the live company's file.
ResultadoTroca trocaSqlite(const QString& estagio, const QString& viva);

struct PedidoTroca {
    int codigo = 0;
    QString baseEstagio;   // the staging database, at the program's version
    QString execucao;      // the run whose guard row the swap deletes
    ContaServidor conta;
    bool guid = false;     // the live company's key form, for a table it lacks
};
ResultadoTroca trocaServidor(const PedidoTroca& pedido);

} // namespace Copias
