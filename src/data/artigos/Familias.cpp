/*
 * Reads the article families in one forward-only pass, where a Null column becomes a null string
 * and a failed query gives nullopt, so the caller can tell it from a table without rows, an empty
 * list.
 */
#include "data/artigos/Familias.h"

#include "data/ResultadoBD.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Familias {

std::optional<QList<Linha>> lista(QSqlDatabase db, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COD_FAMILIA, ART_FAMILIA FROM vrelfam ORDER BY ART_FAMILIA"), {})) {
        if (erro)
            *erro = q.lastError().text();
        return std::nullopt;
    }
    const auto texto = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    QList<Linha> linhas;
    while (q.next())
        linhas << Linha{texto(0), texto(1)};
    return linhas;
}

} // namespace Familias
