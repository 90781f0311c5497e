// Fixtures of the articles' auxiliary data: an article of a family (deactivated or not) and the
// stored composition of an article as text.
#pragma once

#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

namespace testefamilias {

inline void artigo(QSqlDatabase db, const QString& codigo, const QString& nome, int familia = 1, bool desactivado = false)
{
    Artigos::Artigo a = testsupport::artigo(codigo, nome);
    a.familia = familia;
    a.iva = 23;
    if (desactivado)
        a.desactivado = QDate(2024, 1, 5);
    testsupport::gravaArtigo(db, a, {}, QDate(2024, 1, 5));
}

// The rows of a composition as "code quantityxcost", by component code.
inline QStringList linhasGuardadas(QSqlDatabase db, const QString& codigo)
{
    QStringList r;
    ResultadoDe<QSqlQuery> q = testsupport::consulta(
        db, QStringLiteral("SELECT codartc, quant, preco FROM vrelartc WHERE codart = ? ORDER BY codartc"), {codigo});
    if (!q)
        return {QStringLiteral("falhou: ") + q.mensagem};
    while (q->next())
        r << QStringLiteral("%1 %2x%3").arg(q->value(0).toString()).arg(q->value(1).toDouble()).arg(q->value(2).toDouble());
    return r;
}

} // namespace testefamilias
