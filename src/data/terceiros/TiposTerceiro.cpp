/*
 * Runs one of two fixed queries over vreltip and copies the rows in order into a list, so that an
 * empty table gives an empty list and only a failed query gives nullopt.
 */
#include "data/terceiros/TiposTerceiro.h"

#include "data/ResultadoBD.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace TiposTerceiro {

std::optional<QList<Linha>> lista(QSqlDatabase db, QString* erro, Ordem ordem)
{
    QSqlQuery q(db);
    // The rows are read once, front to back, so the driver need not cache them.
    q.setForwardOnly(true);
    if (!ModBD::corre(q, ordem == Ordem::Nome ? QStringLiteral("SELECT TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO FROM vreltip ORDER BY TIPOS_NOME")
                                     : QStringLiteral("SELECT TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO FROM vreltip ORDER BY TIPOS_ABRV"), {})) {
        if (erro)
            *erro = q.lastError().text();
        return std::nullopt;
    }
    const auto texto = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    QList<Linha> linhas;
    while (q.next())
        linhas << Linha{texto(0), texto(1), texto(2)};
    return linhas;
}

} // namespace TiposTerceiro
