// The plan the engine chooses for a statement: EXPLAIN QUERY PLAN on SQLite, EXPLAIN on the
// servers, one line per row with its columns joined by '|'. Nothing when the statement fails,
// with the engine's text in erro.
#pragma once

#include "data/DialectoExecucao.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <optional>

namespace testsupport {

inline std::optional<QStringList> planoConsulta(QSqlDatabase db, const QString& sql, const QVariantList& valores,
                                                QString& erro)
{
    const bool sqlite = Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite;
    QSqlQuery q(db);
    if (!Dialecto::corre(q, (sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql, valores)) {
        erro = q.lastError().text();
        return std::nullopt;
    }
    QStringList plano;
    while (q.next()) {
        QStringList l;
        for (int i = 0; i < q.record().count(); ++i)
            l << q.value(i).toString();
        plano << l.join(QLatin1Char('|'));
    }
    return plano;
}

} // namespace testsupport
