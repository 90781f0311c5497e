#include "data/regras/DataFecho.h"

#include "data/Dialecto.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoLeituraCausal.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include "base/Rotinas.h"

#include <QSqlQuery>

namespace Regras {

namespace {

// The closing date of the row the statement stands on: none when it is Null or not a date.
std::optional<QDate> fechoDaLinha(const QSqlQuery& q)
{
    if (q.value(0).isNull())
        return std::nullopt;
    const QDate d = q.value(0).toDate();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QDate> fechoLido(QSqlQuery& q)
{
    return q.next() ? fechoDaLinha(q) : std::nullopt;
}

bool emCluster(const QSqlDatabase& db)
{
    return Dialecto::tipoDe(db) == Dialecto::TipoBD::MySQL && ModBD::ligacaoEmCluster(db.driver());
}

const QString kContador = QString::fromLatin1(Esquema::kContadorPeriodo);
const QString kRegisto = QString::fromLatin1(Esquema::kColunaRegisto);

} // namespace

bool escrevePeriodo(const QSqlDatabase& db)
{
    return emCluster(db) && ModBD::emTransacao(db.driver());
}

QString bloqueioLeituraFecho(const QSqlDatabase& db)
{
    const Dialecto::TipoBD t = Dialecto::tipoDe(db);
    return escrevePeriodo(db) ? Dialecto::paraActualizar(t) : Dialecto::paraPartilhar(t);
}

Resultado marcaPeriodo(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("UPDATE vrelprmstk SET %1 = %1 + 1").arg(kContador), {}))
        return ModBD::falhaDe(q, db);
    if (q.numRowsAffected() > 0)
        return {};
    if (!ModBD::corre(q, QStringLiteral("INSERT INTO vrelprmstk (%1, %2) VALUES (?, 1)").arg(kRegisto, kContador),
                      {Esquema::kLinhaParametros}))
        return ModBD::falhaDe(q, db);
    return {};
}

Resultado adicionaLinhaFecho(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("INSERT INTO vrelprmstk (%1, %2) VALUES (?, 0)").arg(kRegisto, kContador),
                      {Esquema::kLinhaParametros}))
        return ModBD::falhaDe(q, db);
    return {};
}

ResultadoDe<std::optional<QDate>> leDataFecho(QSqlDatabase db, bool periodo)
{
    const bool marca = periodo && escrevePeriodo(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Outside a transaction the lock would end with the statement and keep nothing apart: it
    // could only wait for, or on a cluster be aborted by, another desk's write of the row.
    const QString bloqueio = marca                              ? Dialecto::paraActualizar(Dialecto::tipoDe(db))
                           : ModBD::emTransacao(db.driver()) ? Dialecto::paraPartilhar(Dialecto::tipoDe(db))
                                                               : QString();
    if (!ModBD::corre(q, QStringLiteral("SELECT fecho FROM vrelprmstk") + bloqueio, {}))
        return ModBD::falhaCompletaDe(q, db);
    const std::optional<QDate> fecho = fechoLido(q);
    q.finish();
    if (marca)
        if (Resultado r = marcaPeriodo(db); !r)
            return r;
    return fecho;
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

Resultado gravaDataFecho(QSqlDatabase db, const std::optional<QDate>& data, bool apenasAdiante)
{
    if (data && !data->isValid())
        return Resultado::recusada(QString::fromUtf8("Indique uma data válida."), QStringLiteral("Fecho"));
    if (!data && apenasAdiante)
        return {};
    const Dialecto::TipoBD t = Dialecto::tipoDe(db);
    // A locking read: it sees the latest committed row without fixing what the transaction's
    // later reads see.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT fecho FROM vrelprmstk") + Dialecto::dicaBloqueio(t) + Dialecto::paraActualizar(t),
                      {}))
        return ModBD::falhaDe(q, db);
    const bool temLinha = q.next();
    const std::optional<QDate> fecho = temLinha ? fechoDaLinha(q) : std::nullopt;
    q.finish();
    if (apenasAdiante && dataFechada(*data, fecho))
        return {};
    // On a Galera cluster a row lock holds on its own node only: the change is replicated at
    // once, as a fragment of the caller's transaction, so that every node holds the row until
    // that transaction ends.
    std::optional<Dialecto::DefinicaoSessao> fragmentos;
    if (emCluster(db)) {
        fragmentos.emplace(db, QStringLiteral("wsrep_trx_fragment_size"), QStringLiteral("1"));
        if (!fragmentos->falha())
            return fragmentos->falha();
    }
    // The table holds one row: the update has no condition.
    const bool feito =
        temLinha ? ModBD::corre(q, QStringLiteral("UPDATE vrelprmstk SET fecho = ?, %1 = %1 + 1").arg(kContador),
                                {data ? QVariant(*data) : QVariant(QMetaType::fromType<QDate>())})
                 : ModBD::corre(q, QStringLiteral("INSERT INTO vrelprmstk (%1, fecho, %2) VALUES (?, ?, 1)").arg(kRegisto, kContador),
                                {Esquema::kLinhaParametros, data ? QVariant(*data) : QVariant(QMetaType::fromType<QDate>())});
    return feito ? Resultado() : ModBD::falhaDe(q, db);
}

Resultado fechaAte(QSqlDatabase db, const QDate& data)
{
    if (!data.isValid())
        return {};
    return gravaDataFecho(db, data, true);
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
