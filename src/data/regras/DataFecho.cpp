#include "data/regras/DataFecho.h"

#include "data/Dialecto.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"

#include "base/Rotinas.h"

#include <QSqlQuery>

namespace Regras {

namespace {

// The closing date of the row the statement read: none when it is Null or not a date.
std::optional<QDate> fechoLido(QSqlQuery& q)
{
    if (q.next() && !q.value(0).isNull()) {
        const QDate d = q.value(0).toDate();
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Whether the connection is to a node of a Galera cluster (a server without one, or of a kind
// that does not know the variable, is not).
bool emCluster(QSqlDatabase db)
{
    if (Dialecto::tipoDe(db) != Dialecto::TipoBD::MySQL)
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    return ModBD::corre(q, QStringLiteral("SELECT @@wsrep_on"), {}) && q.next() && q.value(0).toInt() == 1;
}

} // namespace

ResultadoDe<std::optional<QDate>> leDataFecho(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT fecho FROM vrelprmstk") + Dialecto::paraPartilhar(Dialecto::tipoDe(db)),
                      {}))
        return ModBD::falhaCompletaDe(q, db);
    return fechoLido(q);
}

ResultadoDe<std::optional<QDate>> tomaDataFecho(QSqlDatabase db)
{
    const Dialecto::TipoBD t = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT fecho FROM vrelprmstk") + Dialecto::dicaBloqueio(t) + Dialecto::paraActualizar(t),
                      {}))
        return ModBD::falhaDe(q, db);
    return fechoLido(q);
}

Resultado fechaAte(QSqlDatabase db, const QDate& data)
{
    const ResultadoDe<std::optional<QDate>> fecho = tomaDataFecho(db);
    if (!fecho)
        return fecho;
    if (!data.isValid() || dataFechada(data, *fecho))
        return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk"), {}) || !q.next())
        return ModBD::falhaDe(q, db);
    const bool temLinha = q.value(0).toLongLong() > 0;
    q.finish();
    // On a Galera cluster a row lock holds on its own node only: the change is replicated at
    // once, as a fragment of the caller's transaction, so that every node holds the row until
    // that transaction ends (the writes that read it in share mode on another node are aborted
    // there and run again after it). Rolled back on every node with the transaction, also when
    // the desk dies.
    const bool cluster = emCluster(db);
    if (cluster && !ModBD::corre(q, QStringLiteral("SET SESSION wsrep_trx_fragment_size = 1"), {}))
        return ModBD::falhaDe(q, db);
    // The table holds one row: the update has no condition.
    const bool feito = temLinha ? ModBD::corre(q, QStringLiteral("UPDATE vrelprmstk SET fecho = ?"), {data})
                                : ModBD::corre(q, QStringLiteral("INSERT INTO vrelprmstk (fecho) VALUES (?)"), {data});
    Resultado r = feito ? Resultado() : ModBD::falhaDe(q, db);
    if (cluster) {
        QSqlQuery s(db);
        if (!ModBD::corre(s, QStringLiteral("SET SESSION wsrep_trx_fragment_size = 0"), {}) && r)
            r = ModBD::falhaDe(s, db);
    }
    return r;
}

bool dataFechada(const QDate& data, const std::optional<QDate>& fecho)
{
    return fecho && fecho->isValid() && data.isValid() && data <= *fecho;
}

QString condicaoDataFechada(const QString& coluna, const QDate& fecho, QVariantList& valores)
{
    valores << fecho.addDays(1);
    return coluna + QStringLiteral(" < ?");
}

ResultadoDe<std::optional<QDate>> fechoDe(QSqlDatabase db, const QDate& data)
{
    const ResultadoDe<std::optional<QDate>> fecho = leDataFecho(db);
    if (!fecho)
        return fecho;
    if (dataFechada(data, *fecho))
        return *fecho;
    return std::optional<QDate>{};
}

Resultado recusaDataFechada(QSqlDatabase db, const QDate& data)
{
    const ResultadoDe<std::optional<QDate>> fecho = fechoDe(db, data);
    if (!fecho)
        return fecho;
    if (*fecho)
        return Resultado::recusada(ModMain::TextoDataFecho(**fecho), QStringLiteral("Data fecho"));
    return {};
}

} // namespace Regras
