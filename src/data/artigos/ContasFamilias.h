// The accounting accounts of the article families (vrelfpc): every family of vrelfam with its
// account of goods, of returns, of discounts and its cost centre, read together and rewritten
// together.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace ContasFamilias {

struct Linha {
    qint64 codigo = 0;        // COD_FAMILIA / FPC_COD
    QString nome;             // ART_FAMILIA (not stored with the accounts)
    QString conta, devolucao, desconto, centroCusto;   // FPC_CONTA, FPC_DEVOL, FPC_DESCO, FPC_CCusto
    bool operator==(const Linha&) const = default;
};

// Every family with its accounts, by code; a family without a row has four empty texts, and a
// row of a family that no longer exists is not read.
ResultadoDe<QList<Linha>> le(QSqlDatabase db);

// Replaces every row of vrelfpc by one row per line, in the lines' order, the four texts as
// given (empty, never null), in one transaction: a failure keeps the accounts stored before.
// Refused without the permission to change articles; a text longer than its column, or a
// family named twice, fails before anything is written.
Resultado grava(QSqlDatabase db, const QList<Linha>& linhas, qint16 codUtil);

} // namespace ContasFamilias
