// The settings a write puts on its connection's session for a while, and the reads as a Galera
// cluster has committed them, on a connection to one of its nodes.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Dialecto {

// A setting of a server session (MySQL) for the life of the guard, the one way the program
// puts one on a connection it goes on using: SET SESSION <variavel> = <valor> when it is made,
// and put back (to what an enclosing guard of the same setting had set, else to the server's
// own value, DEFAULT) when it goes, on every path, a failure between included. A connection
// that was opened again meanwhile has a fresh session, and one found lost will be: nothing to
// put back. A setting that cannot be put back leaves the connection to be opened again before
// its next statement, so that nothing runs under it. A guard inside an enclosing one of the
// same setting and value does nothing. variavel and valor are the program's own words.
class DefinicaoSessao {
public:
    DefinicaoSessao(QSqlDatabase db, const QString& variavel, const QString& valor);
    ~DefinicaoSessao();
    DefinicaoSessao(const DefinicaoSessao&) = delete;
    DefinicaoSessao& operator=(const DefinicaoSessao&) = delete;

    // Why the setting could not be made (success when it was, or had nothing to do).
    const Resultado& falha() const { return m_falha; }

private:
    QSqlDatabase m_db;
    QString m_variavel;
    QString m_anterior;
    quint64 m_geracao = 0;
    bool m_activa = false;
    Resultado m_falha;
};

// For its life, every read on a connection to a cluster node first waits until the node has
// applied what the cluster committed before it (wsrep_sync_wait = 1), so that what another node
// stored a moment ago is seen; nothing on a single server or SQLite.
class LeituraCausal {
public:
    explicit LeituraCausal(const QSqlDatabase& db);
    ~LeituraCausal();
    LeituraCausal(const LeituraCausal&) = delete;
    LeituraCausal& operator=(const LeituraCausal&) = delete;

    // Why the wait could not be set (success on a single server, or when it was).
    const Resultado& falha() const;

private:
    std::optional<DefinicaoSessao> m_definicao;
};

} // namespace Dialecto
