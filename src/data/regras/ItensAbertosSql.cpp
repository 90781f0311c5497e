/*
 * Builds SQL text for finding items and what settles them; nothing is run here. Two private
 * builders carry the matching rule: somasLiquidadas groups the settling rows once and joins the
 * sums to many items, and liquidaItem matches the rows of a single item, inside a correlated
 * subquery or against bound values. condicaoItem is the other half, keeping settling rows from
 * being read as items. The fragments are concatenated as they come, so their leading spaces and
 * ANDs, and the order of their placeholders, are part of what callers rely on.
 */
#include "data/regras/ItensAbertosSql.h"

#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"

namespace Regras {

namespace {

QString colunaDe(const QString& item, const char* coluna)
{
    return item.isEmpty() ? QLatin1String(coluna) : item + QLatin1Char('.') + QLatin1String(coluna);
}

// The settled sums grouped once, as alias liq, over the settling rows that filtro picks (a
// condition on vrelmov, unqualified), joined to the items read under item; porTerceiro groups
// and joins by the party's code too (several parties), extra adds columns of the same pass.
QString somasLiquidadas(TipoBD tipo, const QString& item, const QString& filtro, bool porTerceiro,
                        const QString& extra)
{
    // The same exact-text expression is selected, grouped by and joined on. Grouping by the plain
    // column could merge "L" and "l" under a collation that ignores case, and the sum would then
    // mix two items.
    const QString ndoc = Dialecto::textoExacto(tipo, QStringLiteral("MV_NDOC_AB"));
    const QString cod = porTerceiro ? QStringLiteral("MV_COD, ") : QString();
    // A LEFT JOIN keeps the items nothing settles, with PAGO Null. Without porTerceiro the party
    // is not part of the join, so filtro has to pick a single party; extra must bring its own
    // leading comma.
    return QStringLiteral(" LEFT JOIN (SELECT ") + cod + QStringLiteral("MV_NCDL_AB, ") + ndoc
           + QStringLiteral(" AS NDOC, MV_DATA_AB, SUM(MV_VAL) AS PAGO") + extra + QStringLiteral(" FROM vrelmov WHERE ")
           + filtro + QStringLiteral(" AND MV_NCDL_AB > 0 GROUP BY ") + cod + QStringLiteral("MV_NCDL_AB, ") + ndoc
           + QStringLiteral(", MV_DATA_AB) liq ON ")
           + (porTerceiro ? QStringLiteral("liq.MV_COD = ") + colunaDe(item, "MV_COD") + QStringLiteral(" AND ") : QString())
           + QStringLiteral("liq.MV_NCDL_AB = ") + colunaDe(item, "MV_CDL") + QStringLiteral(" AND liq.NDOC = ")
           + Dialecto::textoExacto(tipo, colunaDe(item, "MV_DO")) + QStringLiteral(" AND liq.MV_DATA_AB = ")
           + colunaDe(item, "MV_DATA");
}

// The rows under liq (a table name or alias; unqualified when empty) that settle the item whose
// party type, code, type code, number and date are the expressions given.
QString liquidaItem(TipoBD tipo, const QString& liq, const QString& tipoTer, const QString& codTer, const QString& cdl,
                    const QString& numero, const QString& data)
{
    // The number is written twice, once compared plainly and once exactly, so a "?" passed as
    // numero takes two bound values in a row.
    return colunaDe(liq, "MV_TIPO") + QStringLiteral(" = ") + tipoTer + QStringLiteral(" AND ") + colunaDe(liq, "MV_COD")
           + QStringLiteral(" = ") + codTer + QStringLiteral(" AND ") + colunaDe(liq, "MV_NCDL_AB") + QStringLiteral(" = ")
           + cdl + QStringLiteral(" AND ") + colunaDe(liq, "MV_NDOC_AB") + QStringLiteral(" = ") + numero
           + QStringLiteral(" AND ") + Dialecto::textoExacto(tipo, colunaDe(liq, "MV_NDOC_AB")) + QStringLiteral(" = ")
           + Dialecto::textoExacto(tipo, numero) + QStringLiteral(" AND ") + colunaDe(liq, "MV_DATA_AB")
           + QStringLiteral(" = ") + data;
}

} // namespace

QString condicaoItem(const QString& item)
{
    const QString ncdl = colunaDe(item, "MV_NCDL_AB");
    const QString ndoc = colunaDe(item, "MV_NDOC_AB");
    // Starts with AND, so it can only follow a condition already in the WHERE. The parentheses
    // keep each OR from swallowing the conditions around it.
    return QStringLiteral(" AND (") + ncdl + QStringLiteral(" IS NULL OR ") + ncdl + QStringLiteral(" <= 0) AND (") + ndoc
           + QStringLiteral(" IS NULL OR ") + ndoc + QStringLiteral(" = '')");
}

QString itensTerceiro(TipoBD tipo, bool lista)
{
    const QString m = QStringLiteral("m");
    // The two placeholders of the join come before the two of the WHERE, hence type and code bound
    // twice. PAGO IS NULL is tested apart because Null <> MV_VAL is not true and would drop
    // unsettled items. An item of 100 stays with 60 or 120 settled and leaves with exactly 100.
    return QStringLiteral("SELECT m.MV_NR, m.MV_DATA, m.MV_CDL, m.MV_DO, m.MV_VAL, m.MV_TRG, m.MV_DTV, liq.PAGO")
           + (lista ? QStringLiteral(", d.DESCR_COD, d.DESCR_ABRV") : QString()) + QStringLiteral(" FROM vrelmov m")
           + somasLiquidadas(tipo, m, QStringLiteral("MV_TIPO = ? AND MV_COD = ?"), false, QString())
           + (lista ? QStringLiteral(" LEFT JOIN vreldoccco d ON d.DESCR_COD = m.MV_CDL") : QString())
           + QStringLiteral(" WHERE m.MV_TIPO = ? AND m.MV_COD = ?") + condicaoItem(m)
           + QStringLiteral(" AND (liq.PAGO IS NULL OR liq.PAGO <> m.MV_VAL)");
}

QString juncaoLiquidacoes(TipoBD tipo, const QString& item, const QString& parametroTipo, const QString& parametroAte)
{
    // The parameter names come without their colon, which is added here. The day itself is
    // excluded: with 40 settled on 30 April, 60 on 1 May and 1 May as the parameter, PAGO is 100
    // and PAGO_DATA 40.
    const QString aData =
        parametroAte.isEmpty()
            ? QString()
            : QStringLiteral(", SUM(CASE WHEN MV_DATA < :") + parametroAte + QStringLiteral(" THEN MV_VAL ELSE 0 END) AS PAGO_DATA");
    return somasLiquidadas(tipo, item, QStringLiteral("MV_TIPO = :") + parametroTipo, true, aData);
}

QString semLiquidacoes(TipoBD tipo, const QString& item)
{
    // The item needs a name of its own, other than liq: an unqualified column would resolve to the
    // subquery's own row and be compared with itself.
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM vrelmov liq WHERE ")
           + liquidaItem(tipo, QStringLiteral("liq"), colunaDe(item, "MV_TIPO"), colunaDe(item, "MV_COD"),
                         colunaDe(item, "MV_CDL"), colunaDe(item, "MV_DO"), colunaDe(item, "MV_DATA"))
           + QLatin1Char(')');
}

QString valorItemLiquidado(TipoBD tipo, const QString& liquidacao)
{
    const QString i = QStringLiteral("i");
    // condicaoItem leaves out settling rows that happen to carry the same type code, number and
    // date as the item. SUM over no rows gives Null, which is how a missing item shows. The outer
    // row cannot be named i, the alias used inside.
    return QStringLiteral("(SELECT SUM(i.MV_VAL) FROM vrelmov i WHERE i.MV_TIPO = ") + colunaDe(liquidacao, "MV_TIPO")
           + QStringLiteral(" AND i.MV_COD = ") + colunaDe(liquidacao, "MV_COD") + QStringLiteral(" AND i.MV_CDL = ")
           + colunaDe(liquidacao, "MV_NCDL_AB") + QStringLiteral(" AND i.MV_DO = ") + colunaDe(liquidacao, "MV_NDOC_AB")
           + QStringLiteral(" AND ") + Dialecto::textoExacto(tipo, QStringLiteral("i.MV_DO")) + QStringLiteral(" = ")
           + Dialecto::textoExacto(tipo, colunaDe(liquidacao, "MV_NDOC_AB")) + QStringLiteral(" AND i.MV_DATA = ")
           + colunaDe(liquidacao, "MV_DATA_AB") + condicaoItem(i) + QLatin1Char(')');
}

QString valorLiquidadoAntes(TipoBD tipo, const QString& liquidacao)
{
    const QString a = QStringLiteral("a");
    const QString ordem = QLatin1String(Esquema::kOrdemMovimento);
    // The last comparison is strict, so the settling row never counts itself. Take 40 on day 10,
    // then 30 and 20 on day 20, created in that order: the subquery gives 0 for the first, 40 for
    // the second and 70 for the third. The outer row cannot be named a.
    return QStringLiteral("(SELECT COALESCE(SUM(a.MV_VAL), 0) FROM vrelmov a WHERE ")
           + liquidaItem(tipo, a, colunaDe(liquidacao, "MV_TIPO"), colunaDe(liquidacao, "MV_COD"),
                         colunaDe(liquidacao, "MV_NCDL_AB"), colunaDe(liquidacao, "MV_NDOC_AB"),
                         colunaDe(liquidacao, "MV_DATA_AB"))
           + QStringLiteral(" AND (a.MV_DATA < ") + colunaDe(liquidacao, "MV_DATA") + QStringLiteral(" OR (a.MV_DATA = ")
           + colunaDe(liquidacao, "MV_DATA") + QStringLiteral(" AND a.") + ordem + QStringLiteral(" < ")
           + colunaDe(liquidacao, Esquema::kOrdemMovimento) + QStringLiteral(")))");
}

QString movimentosItem(TipoBD tipo)
{
    // The placeholders fall in the same order as in liquidacoesItem, so one list of bound values
    // serves both conditions.
    return QStringLiteral("MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? AND ")
           + Dialecto::textoExacto(tipo, QStringLiteral("MV_DO")) + QStringLiteral(" = ")
           + Dialecto::textoExacto(tipo, QStringLiteral("?")) + QStringLiteral(" AND MV_DATA = ?") + condicaoItem({});
}

QString liquidacoesItem(TipoBD tipo)
{
    const QString p = QStringLiteral("?");
    return liquidaItem(tipo, {}, p, p, p, p, p);
}

} // namespace Regras
