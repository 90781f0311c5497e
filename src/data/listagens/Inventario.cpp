#include "data/listagens/Inventario.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

ResultadoDe<QStringList> nomesArtigosIniciados(QSqlDatabase db, const QString& texto)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Dialecto::correNomeado(q,
                                QStringLiteral("SELECT ART_NOME FROM vrelart WHERE ART_NOME LIKE :padrao")
                                    + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY ART_NOME, ART_COD"),
                                {{QStringLiteral("padrao"), Dialecto::padraoLike(texto)}}))
        return ModBD::falhaDe(q, db);
    QStringList nomes;
    while (q.next())
        nomes << (q.value(0).isNull() ? QString() : q.value(0).toString());
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return nomes;
}

} // namespace Listagens
