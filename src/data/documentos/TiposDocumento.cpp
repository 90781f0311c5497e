#include "data/documentos/TiposDocumento.h"

#include "data/ResultadoBD.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace TiposDocumento {

namespace {

QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// The columns in the order that linhaDe reads them.
const char* const kColunas = "DOC_COD, DOC_NOME, DOC_TIPO, DOC_TIPO2, DOC_DRIVER";

Linha linhaDe(const QSqlQuery& q)
{
    return Linha{q.value(0).toInt(), texto(q.value(1)), texto(q.value(2)), texto(q.value(3)), texto(q.value(4))};
}

void falha(QString* erro, const QSqlQuery& q)
{
    if (erro)
        *erro = q.lastError().text();
}

} // namespace

std::optional<QList<Linha>> doNavegador(QSqlDatabase db, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM vreldocstk WHERE DOC_COD < 1000 ORDER BY DOC_NOME")
                    .arg(QLatin1String(kColunas)))) {
        falha(erro, q);
        return std::nullopt;
    }
    QList<Linha> linhas;
    while (q.next())
        linhas << linhaDe(q);
    return linhas;
}

bool le(QSqlDatabase db, int codigo, std::optional<Linha>& linha, QString* erro)
{
    linha.reset();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT %1 FROM vreldocstk WHERE DOC_COD = ?").arg(QLatin1String(kColunas)), {codigo})) {
        falha(erro, q);
        return false;
    }
    if (q.next())
        linha = linhaDe(q);
    return true;
}

} // namespace TiposDocumento
