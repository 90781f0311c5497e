#include "data/listagens/Inventario.h"

#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

QString textoInventario(const FiltroInventario& f)
{
    static const char* const metodos[] = {"preço de custo médio.", "último custo.", "preço de custo fixo.",
                                          "Preço venda a publico"};
    const QString periodo = (f.mensal ? QStringLiteral("mensal á data ") : QStringLiteral("acumulado á data "))
                            + ModMain::TextoData(f.data);
    return QStringLiteral("Inventário ") + periodo + QStringLiteral(" com valorização ao ")
           + QString::fromUtf8(metodos[std::clamp(int(f.valorizacao), 0, 3)]);
}

LegendasValorizacao legendasValorizacao(ValorizacaoInventario v)
{
    switch (v) {
    case ValorizacaoInventario::UltimoCusto: return {QStringLiteral("Último custo"), QStringLiteral("Val Ext. Últ. custo")};
    case ValorizacaoInventario::CustoFixo: return {QStringLiteral("P. C. F."), QStringLiteral("Val Ext. P. C. F.")};
    case ValorizacaoInventario::Pvp1: return {QStringLiteral("P.V.P."), QStringLiteral("Valor total PVP")};
    default: return {QStringLiteral("Preço Custo M."), QStringLiteral("Val Ext. PCM")};
    }
}

QString textoArmazem(const FiltroInventario& f)
{
    const QString nome = f.armazem == kTodosArmazensInventario ? QStringLiteral("Todos") : f.nomeArmazem;
    return QLatin1Char('(') + (nome.isEmpty() ? QStringLiteral("Todos") : nome) + QLatin1Char(')');
}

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
