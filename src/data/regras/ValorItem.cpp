/*
 * Signs current-account amounts by their side and totals them. valorItem rounds and signs one
 * item, and SomaItens passes each item through it into three running totals that share one number
 * of decimals. The SQL conditions split rows by the same side rule.
 */
#include "data/regras/ValorItem.h"

#include "base/Dinheiro.h"

namespace Regras {

bool ladoCredito(const QVariant& lado)
{
    return !lado.isNull() && Dinheiro::valorGuardado(lado) != 0;
}

int sinalLado(const QVariant& lado)
{
    return ladoCredito(lado) ? -1 : 1;
}

QString sqlLadoDebito(const QString& coluna)
{
    return QStringLiteral("(%1 IS NULL OR %1 = 0)").arg(coluna);
}

// Needs no Null test: in SQL, NULL <> 0 is not true, so a Null side stays out of the credits.
QString sqlLadoCredito(const QString& coluna)
{
    return coluna + QStringLiteral(" <> 0");
}

double valorAssinado(const QVariant& valor, const QVariant& lado, int casas)
{
    if (valor.isNull())
        return 0;
    // + 0.0: a credit of nothing is 0, not -0.
    return sinalLado(lado) * Dinheiro::ArredondaValor(Dinheiro::valorGuardado(valor), casas) + 0.0;
}

ValorItem valorItem(const QVariant& valor, const QVariant& pago, const QVariant& lado, int casas)
{
    const double v = valor.isNull() ? 0 : Dinheiro::valorGuardado(valor);
    const double p = pago.isNull() ? 0 : Dinheiro::valorGuardado(pago);
    const int s = sinalLado(lado);
    ValorItem r;
    // With two decimals, a credit of 100 with 30 settled gives -100, -30 and -70 open.
    r.valor = s * Dinheiro::ArredondaValor(v, casas) + 0.0;
    r.liquidado = s * Dinheiro::ArredondaValor(p, casas) + 0.0;
    r.aberto = s * Dinheiro::diferenca(v, p, casas) + 0.0;
    return r;
}

void SomaItens::adiciona(const QVariant& valor, const QVariant& pago, const QVariant& lado)
{
    const ValorItem i = valorItem(valor, pago, lado, m_casas);
    m_valor = Dinheiro::soma({m_valor, i.valor}, m_casas);
    m_liquidado = Dinheiro::soma({m_liquidado, i.liquidado}, m_casas);
    m_aberto = Dinheiro::soma({m_aberto, i.aberto}, m_casas);
}

} // namespace Regras
