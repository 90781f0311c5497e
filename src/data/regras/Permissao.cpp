/*
 * Names the vrelperm flag column of an operation, and decides the export right by counting the
 * rows that hide document types from a user.
 */
#include "data/regras/Permissao.h"

#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"

#include <QSqlQuery>

namespace Regras {

QString colunaPermissao(OperacaoPermissao o)
{
    switch (o) {
    case OperacaoPermissao::Criar:
        return QStringLiteral("PermC");
    case OperacaoPermissao::Alterar:
        return QStringLiteral("PermA");
    case OperacaoPermissao::Eliminar:
        return QStringLiteral("PermE");
    }
    // Reached only by a value cast from outside 0 to 2, which gets an empty column name.
    return {};
}

const QString kTextoSemPermissaoExportar = QString::fromUtf8("Você não tem permissão para exportar documentos!");

Resultado permiteExportar(QSqlDatabase db, qint16 codUtil, std::optional<int> tipoDoc)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = ? AND Tabela = 0 AND Doc > 0");
    QVariantList valores{codUtil};
    // Without a type, one hidden type is enough to refuse; with type 3 given, a row hiding type 7
    // does not count.
    if (tipoDoc) {
        sql += QStringLiteral(" AND Doc = ?");
        valores << *tipoDoc;
    }
    if (!ModBD::corre(q, sql, valores) || !q.next())
        return ModBD::falhaCompletaDe(q, db);
    if (q.value(0).toLongLong() > 0)
        return Resultado::recusada(kTextoSemPermissaoExportar, QStringLiteral("Acesso negado"));
    return {};
}

} // namespace Regras
