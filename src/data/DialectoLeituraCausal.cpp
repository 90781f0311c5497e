/*
 * Changes a MySQL session setting for the life of a guard and keeps the value registered in ModBD
 * in step with it, which is how nested guards learn of each other. LeituraCausal is one use of
 * that guard, made only on an open connection to a cluster node.
 */
#include "data/DialectoLeituraCausal.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Dialecto {

DefinicaoSessao::DefinicaoSessao(QSqlDatabase db, const QString& variavel, const QString& valor)
    : m_db(std::move(db))
    , m_variavel(variavel)
{
    if (tipoDe(m_db) != TipoBD::MySQL)
        return;
    m_anterior = ModBD::definicaoSessao(m_db.driver(), m_variavel);
    // m_activa stays false here and on a failure, so the destructor undoes only what this guard
    // itself set.
    if (m_anterior == valor)
        return;
    QSqlQuery q(m_db);
    if (!ModBD::corre(q, QStringLiteral("SET SESSION %1 = %2").arg(m_variavel, valor), {})) {
        m_falha = ModBD::falhaDe(q, m_db);
        return;
    }
    // Read after the statement: a connection it opened again is the session the setting is on.
    m_geracao = ModBD::geracaoLigacao(m_db.driver());
    // Asked again because the statement may have run on a new session, where the value read
    // earlier need not hold.
    m_anterior = ModBD::definicaoSessao(m_db.driver(), m_variavel);
    ModBD::registaDefinicaoSessao(m_db.driver(), m_variavel, valor);
    m_activa = true;
}

DefinicaoSessao::~DefinicaoSessao()
{
    if (!m_activa)
        return;
    const QSqlDriver* d = m_db.driver();
    // A session that is gone (opened again, or to be) took the setting with it.
    if (ModBD::geracaoLigacao(d) != m_geracao || ModBD::ligacaoMarcadaPerdida(d) || !m_db.isOpen())
        return;
    ModBD::registaDefinicaoSessao(d, m_variavel, m_anterior);
    QSqlQuery q(m_db);
    // Under an outer guard that set 1 this sends 1 again; with nothing registered before, DEFAULT.
    if (!ModBD::corre(q, QStringLiteral("SET SESSION %1 = %2").arg(m_variavel, m_anterior.isEmpty() ? QStringLiteral("DEFAULT") : m_anterior),
               {})) {
        qWarning("sessão: %s", qPrintable(q.lastError().text()));
        ModBD::marcaLigacaoPerdida(d);
    }
}

LeituraCausal::LeituraCausal(const QSqlDatabase& db)
{
    if (tipoDe(db) == TipoBD::MySQL && db.isOpen() && ModBD::ligacaoEmCluster(db.driver()))
        m_definicao.emplace(db, QStringLiteral("wsrep_sync_wait"), QStringLiteral("1"));
}

LeituraCausal::~LeituraCausal() = default;

const Resultado& LeituraCausal::falha() const
{
    // Static because a reference is returned, which must outlive the call.
    static const Resultado nenhuma;
    return m_definicao ? m_definicao->falha() : nenhuma;
}

} // namespace Dialecto
