/*
 * Turns a document type's letters into the sign, 1, -1 or 0, of a line's stock movement. Both
 * letters pass through letraStock, then sentidoStock classifies the movement and sinalEfeito the
 * effect, and the last two functions combine them. No state is kept between calls.
 */
#include "data/regras/SinaisStock.h"

namespace Regras {

QString letraStock(const QVariant& letra)
{
    if (letra.isNull() || !letra.isValid())
        return {};
    return letra.toString().trimmed().toUpper();
}

SentidoStock sentidoStock(const QVariant& docTipo)
{
    const QString t = letraStock(docTipo);
    if (t == QLatin1String("A"))
        return SentidoStock::Abertura;
    if (t == QLatin1String("E") || t == QLatin1String("C"))
        return SentidoStock::Entrada;
    if (t == QLatin1String("S") || t == QLatin1String("V"))
        return SentidoStock::Saida;
    if (t == QLatin1String("T"))
        return SentidoStock::Transferencia;
    return SentidoStock::Nenhum;
}

int sinalEfeito(const QVariant& letra)
{
    const QString l = letraStock(letra);
    return l == QLatin1String("A") ? 1 : l == QLatin1String("S") ? -1 : 0;
}

int sinalLinhaStock(const QVariant& docTipo, const QVariant& efeito, qint32 armazemOrigem, qint32 armazemDestino,
                    qint32 armazem)
{
    const int sinal = sinalEfeito(efeito);
    // A sale "V" with effect "S" gives -(-1) = 1: the reversed exit comes in.
    switch (sentidoStock(docTipo)) {
    case SentidoStock::Abertura:
    case SentidoStock::Entrada:
        return sinal;
    case SentidoStock::Saida:
        return -sinal;
    case SentidoStock::Transferencia:
        if (armazem == kQualquerArmazem)
            return 0;
        // The origin is tested first, so a transfer within one warehouse counts as an exit only:
        // "A" gives -1.
        if (armazemOrigem == armazem)
            return -sinal;
        if (armazemDestino == armazem)
            return sinal;
        return 0;
    case SentidoStock::Nenhum:
        break;
    }
    return 0;
}

int sinalVerificacaoStock(const QVariant& efeito, const QVariant& docTipo, int anterior)
{
    const QString q = letraStock(efeito);
    // Must come before sinalEfeito, which gives 0 for "N" too: "N" would otherwise return
    // anterior.
    if (q == QLatin1String("N"))
        return 0;
    const int sinal = sinalEfeito(efeito);
    if (sinal == 0)
        return anterior;
    switch (sentidoStock(docTipo)) {
    case SentidoStock::Entrada:
        return sinal;
    case SentidoStock::Saida:
    case SentidoStock::Transferencia:
        return -sinal;
    // An opening count keeps anterior here, though sinalLinhaStock gives it the effect's sign.
    case SentidoStock::Abertura:
    case SentidoStock::Nenhum:
        break;
    }
    return anterior;
}

} // namespace Regras
