/*
 * Refuses numbers, percentages, dates and VAT rates that must not reach a save, with messages that
 * begin with the field's name. The VAT check has two forms, one that queries the table for a
 * single rate and one that searches a list loaded beforehand by taxasIva. Both first apply the
 * general number check and accept zero without consulting any rates.
 */
#include "data/ValoresGravados.h"

#include "data/ResultadoBD.h"
#include "data/Dialecto.h"

#include <QSqlQuery>
#include <cmath>

namespace ModBD {

Resultado verificaValor(double valor, const QString& campo)
{
    // Must come before the magnitude test: a NaN compares false with everything and would slip
    // through it.
    if (!std::isfinite(valor))
        return Resultado::recusada(QString::fromUtf8("%1: o valor não é um número válido.").arg(campo));
    // 999999999999.99 passes; 1e12 and -1e12 are refused.
    if (std::fabs(valor) >= kMaxValorGravado)
        return Resultado::recusada(
            QString::fromUtf8("%1: o valor ultrapassa o máximo que se pode guardar.").arg(campo));
    return {};
}

Resultado verificaPercentagem(double valor, const QString& campo)
{
    if (!std::isfinite(valor) || valor < 0 || valor > 100)
        return Resultado::recusada(QString::fromUtf8("%1: a percentagem tem de estar entre 0 e 100.").arg(campo));
    return {};
}

Resultado verificaData(const QDate& data, const QString& campo, bool podeSerVazia)
{
    if (data.isNull() && podeSerVazia)
        return {};
    if (!data.isValid() || data.year() < 1753 || data.year() > 9998)
        return Resultado::recusada(
            QString::fromUtf8("%1: a data não é válida (tem de estar entre 1753 e 9998).").arg(campo));
    return {};
}

Resultado verificaTaxaIva(QSqlDatabase db, double taxa, const QString& campo)
{
    if (Resultado v = verificaValor(taxa, campo); !v)
        return v;
    if (taxa == 0)
        return {};
    QSqlQuery q(db);
    // Rates are compared with a tolerance, as a double may differ slightly from the stored value:
    // 23.00005 matches 23, 22.99 does not. The list form uses the same 0.0001, and the two must
    // stay equal to give the same answer.
    if (!corre(q, QStringLiteral("SELECT COUNT(*) FROM vreliva WHERE ABS(TAX_IVA - ?) < 0.0001"), {taxa}))
        return falhaDe(q, db);
    if (!q.next() || q.value(0).toLongLong() == 0)
        return Resultado::recusada(QString::fromUtf8("%1: a taxa de IVA %2 não existe na tabela de IVA.")
                                       .arg(campo, QString::number(taxa, 'g', 6)));
    return {};
}

Resultado verificaTaxaIva(double taxa, const QString& campo, const QList<double>& taxas)
{
    if (Resultado v = verificaValor(taxa, campo); !v)
        return v;
    if (taxa == 0)
        return {};
    for (const double t : taxas)
        if (std::fabs(t - taxa) < 0.0001)
            return {};
    return Resultado::recusada(QString::fromUtf8("%1: a taxa de IVA %2 não existe na tabela de IVA.")
                                   .arg(campo, QString::number(taxa, 'g', 6)));
}

ResultadoDe<QList<double>> taxasIva(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!corre(q, QStringLiteral("SELECT TAX_IVA FROM vreliva WHERE TAX_IVA IS NOT NULL"), {}))
        return falhaDe(q, db);
    QList<double> r;
    while (q.next())
        r << q.value(0).toDouble();
    return r;
}

} // namespace ModBD
