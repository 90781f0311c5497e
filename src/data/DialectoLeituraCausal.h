// Reads as a Galera cluster has committed them, on a connection to one of its nodes.
#pragma once

#include "data/Dialecto.h"
#include "data/SaudeLigacao.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>

namespace Dialecto {

// For its life, every read on a connection to a cluster node first waits until the node has
// applied what the cluster committed before it (wsrep_sync_wait = 1), so that what another node
// stored a moment ago is seen; nothing on a single server or SQLite. The wait is put back to
// none when it ends, whatever the reads answered.
class LeituraCausal {
public:
    explicit LeituraCausal(QSqlDatabase db)
        : m_db(std::move(db))
    {
        if (tipoDe(m_db) != TipoBD::MySQL || !m_db.isOpen() || !ModBD::ligacaoEmCluster(m_db.driver()))
            return;
        QSqlQuery q(m_db);
        m_activa = q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        if (!m_activa)
            qWarning("leitura causal: %s", qPrintable(q.lastError().text()));
    }
    ~LeituraCausal()
    {
        if (!m_activa || !m_db.isOpen())
            return;
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 0")))
            qWarning("leitura causal: %s", qPrintable(q.lastError().text()));
    }
    LeituraCausal(const LeituraCausal&) = delete;
    LeituraCausal& operator=(const LeituraCausal&) = delete;

private:
    QSqlDatabase m_db;
    bool m_activa = false;
};

} // namespace Dialecto
