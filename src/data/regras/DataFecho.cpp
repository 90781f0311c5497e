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

Resultado fechaAte(QSqlDatabase db, const QDate& data, std::optional<QDate>& anterior, bool& movido)
{
    movido = false;
    anterior.reset();
    const ResultadoDe<std::optional<QDate>> fecho = tomaDataFecho(db);
    if (!fecho)
        return fecho;
    anterior = *fecho;
    if (!data.isValid() || dataFechada(data, *fecho))
        return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk"), {}) || !q.next())
        return ModBD::falhaDe(q, db);
    const bool temLinha = q.value(0).toLongLong() > 0;
    q.finish();
    // The table holds one row: the update has no condition.
    const bool feito = temLinha ? ModBD::corre(q, QStringLiteral("UPDATE vrelprmstk SET fecho = ?"), {data})
                                : ModBD::corre(q, QStringLiteral("INSERT INTO vrelprmstk (fecho) VALUES (?)"), {data});
    if (!feito)
        return ModBD::falhaDe(q, db);
    movido = true;
    return {};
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
