/*
 * Trims the address columns of a row about to be printed, leaving the rest alone; both kinds of
 * row share the one list of column names.
 */
#include "data/regras/MoradasImpressas.h"

#include "base/LinhaPostal.h"

namespace Regras {

namespace {

const QStringList& colunasMorada()
{
    static const QStringList c{QStringLiteral("MORADA1TER"),       QStringLiteral("MORADA2TER"),
                               QStringLiteral("MORADA3TER"),       QStringLiteral("MORADA_CLIENTE_S"),
                               QStringLiteral("ENDERECO1_CLIENTE_S"), QStringLiteral("ENDERECO2_CLIENTE_S")};
    return c;
}

} // namespace

bool colunaDeMorada(const QString& coluna)
{
    return colunasMorada().contains(coluna, Qt::CaseInsensitive);
}

void aparaMoradas(QVariantMap& linha)
{
    // The whole map is walked because its keys may be in any case and a lookup by key is exact.
    // Only values change, so the iterator stays valid. A Null is skipped, or toString would turn
    // it into an empty text.
    for (auto it = linha.begin(); it != linha.end(); ++it)
        if (!it.value().isNull() && colunaDeMorada(it.key()))
            it.value() = LinhaPostal::impressa(it.value().toString());
}

void aparaMoradas(Relatorios::Linha& linha)
{
    for (const QString& c : colunasMorada())
        if (linha.contem(c))
            if (const QVariant v = linha.valor(c); !v.isNull())
                linha.define(c, LinhaPostal::impressa(v.toString()));
}

// Exists for its signature: the hook passes an execution, which trimming does not need.
void aparaMoradasAoBuscar(Relatorios::Execucao&, Relatorios::Linha& linha)
{
    aparaMoradas(linha);
}

} // namespace Regras
