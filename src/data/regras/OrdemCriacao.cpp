#include "data/regras/OrdemCriacao.h"

#include "data/DialectoDdl.h"
#include "data/Esquema.h"

namespace Regras {

QString sqlInsereOrdenado(Dialecto::TipoBD tipo, const QString& tabela, const QString& colunas, const QString& valores)
{
    QString c = colunas, v = valores;
    const QString ordem = Esquema::colunaOrdemCriacao(tabela);
    if (const QString valor = ordem.isEmpty() ? QString() : Dialecto::valorOrdemCriacao(tipo, tabela, ordem); !valor.isEmpty()) {
        c += QStringLiteral(", ") + ordem;
        v += QStringLiteral(", ") + valor;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, c, v);
}

} // namespace Regras
