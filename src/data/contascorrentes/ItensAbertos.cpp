#include "data/contascorrentes/ItensAbertos.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoLeitura.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace ContasCorrentes {

namespace {

// The statement of the items; a list also reads the types' abbreviations and is ordered, a
// question of whether there is one needs neither.
Consulta consultaDe(TipoBD tipo, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro, bool lista)
{
    // The settled sums of the party are grouped once and joined to its items, so the list costs
    // one pass over the party's movements whatever their number. The numbers are compared byte
    // for byte, which also spares the server the collation's rules on every item.
    Consulta c;
    c.sql = QStringLiteral("SELECT m.MV_NR, m.MV_DATA, m.MV_CDL, m.MV_DO, m.MV_VAL, m.MV_TRG, m.MV_DTV, s.PAGO%1 "
                           "FROM vrelmov m "
                           "LEFT JOIN (SELECT MV_NCDL_AB, %2 AS NDOC, MV_DATA_AB, SUM(MV_VAL) AS PAGO FROM vrelmov "
                           "WHERE MV_TIPO = ? AND MV_COD = ? AND MV_NCDL_AB > 0 GROUP BY MV_NCDL_AB, %2, MV_DATA_AB) s "
                           "ON s.MV_NCDL_AB = m.MV_CDL AND s.NDOC = %3 AND s.MV_DATA_AB = m.MV_DATA%4 "
                           "WHERE m.MV_TIPO = ? AND m.MV_COD = ? AND (m.MV_NCDL_AB IS NULL OR m.MV_NCDL_AB <= 0) "
                           "AND (m.MV_NDOC_AB IS NULL OR m.MV_NDOC_AB = '') AND (s.PAGO IS NULL OR s.PAGO <> m.MV_VAL)")
                .arg(lista ? QStringLiteral(", d.DESCR_COD, d.DESCR_ABRV") : QString(),
                     Dialecto::textoExacto(tipo, QStringLiteral("MV_NDOC_AB")),
                     Dialecto::textoExacto(tipo, QStringLiteral("m.MV_DO")),
                     lista ? QStringLiteral(" LEFT JOIN vreldoccco d ON d.DESCR_COD = m.MV_CDL") : QString());
    c.valores = {sTipoTer, lCodTer, sTipoTer, lCodTer};
    if (filtro.vencidosAntesDe) {
        // Without a due date, its date plus the days lies before the day when its date lies
        // before the day less the days.
        c.sql += QStringLiteral(" AND (m.MV_DTV < ? OR (m.MV_DTV IS NULL AND m.MV_DATA < ?))");
        c.valores << *filtro.vencidosAntesDe << filtro.vencidosAntesDe->addDays(-filtro.diasPrazo);
    }
    if (filtro.ateData) {
        c.sql += QStringLiteral(" AND m.MV_DATA < ?");
        c.valores << filtro.ateData->addDays(1);
    }
    if (lista)
        c.sql += QStringLiteral(" ORDER BY m.MV_DATA, d.DESCR_ABRV, m.MV_DO, m.MV_NR");
    return c;
}

Resultado percorre(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro, bool lista,
                   const std::function<bool(ItemAberto&&)>& visita)
{
    const Consulta c = consultaDe(Dialecto::tipoDe(db), sTipoTer, lCodTer, filtro, lista);
    Dialecto::Leitura l(db);
    if (!l.executa(c.sql, c.valores))
        return ModBD::falhaDe(l.erro(), db);
    // A party's items share a handful of types: their abbreviation is made once per type.
    std::optional<int> ultimoTipo;
    QString ultimaAbreviatura;
    while (l.proxima()) {
        const double valor = l.numero(4);
        const double liquidado = l.nulo(7) ? 0.0 : l.numero(7);
        const double a = ModMain::ArredondaValor(valor, 2);
        const double b = liquidado == 0 ? 0.0 : ModMain::ArredondaValor(liquidado, 2);
        if (a == b)
            continue;
        ItemAberto i;
        i.vChave = l.valor(0);
        i.id.dData = l.data(1);
        i.id.iCdl = int(l.inteiro(2));
        i.id.sNumero = l.texto(3);
        i.dblValor = valor;
        i.iLado = int(l.inteiro(5));
        i.dVencimento = l.data(6);
        i.dblLiquidado = liquidado;
        // The difference of the two rounded amounts, cleared of the subtraction's binary noise.
        i.dblAberto = Dinheiro::diferenca(a, b);
        if (lista && !l.nulo(8)) {
            i.iCodTipo = int(l.inteiro(8));
            if (i.iCodTipo != ultimoTipo) {
                ultimoTipo = i.iCodTipo;
                ultimaAbreviatura = l.texto(9);
            }
            i.sAbreviatura = ultimaAbreviatura;
        }
        if (!visita(std::move(i)))
            return {};
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    return {};
}

} // namespace

Consulta consultaItens(TipoBD tipo, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro)
{
    return consultaDe(tipo, sTipoTer, lCodTer, filtro, true);
}

QString condicaoItem()
{
    return QStringLiteral(" AND (vrelmov.MV_NCDL_AB IS NULL OR vrelmov.MV_NCDL_AB <= 0)"
                          " AND (vrelmov.MV_NDOC_AB IS NULL OR vrelmov.MV_NDOC_AB = '')");
}

QString juncaoLiquidacoes(TipoBD tipo, const QString& parametroTipo, const QString& parametroAte)
{
    const QString ndoc = Dialecto::textoExacto(tipo, QStringLiteral("MV_NDOC_AB"));
    const QString aData = parametroAte.isEmpty()
                              ? QString()
                              : QStringLiteral(", SUM(CASE WHEN MV_DATA < :%1 THEN MV_VAL ELSE 0 END) AS PAGO_DATA").arg(parametroAte);
    return QStringLiteral(" LEFT JOIN (SELECT MV_COD, MV_NCDL_AB, %1 AS NDOC, MV_DATA_AB, SUM(MV_VAL) AS PAGO%2"
                          " FROM vrelmov WHERE MV_TIPO = :%3 AND MV_NCDL_AB > 0 GROUP BY MV_COD, MV_NCDL_AB, %1, MV_DATA_AB) liq"
                          " ON liq.MV_COD = vrelmov.MV_COD AND liq.MV_NCDL_AB = vrelmov.MV_CDL AND liq.NDOC = %4"
                          " AND liq.MV_DATA_AB = vrelmov.MV_DATA")
        .arg(ndoc, aData, parametroTipo, Dialecto::textoExacto(tipo, QStringLiteral("vrelmov.MV_DO")));
}

double abertoDe(double valor, double liquidado, int casas)
{
    return Dinheiro::ArredondaValor(valor - liquidado, std::clamp(casas, 0, 9));
}

Resultado percorreItens(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro,
                        const std::function<bool(ItemAberto&&)>& visita)
{
    return percorre(db, sTipoTer, lCodTer, filtro, true, visita);
}

ResultadoDe<QList<ItemAberto>> leItens(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro)
{
    QList<ItemAberto> itens;
    const Resultado r = percorreItens(db, sTipoTer, lCodTer, filtro, [&itens](ItemAberto&& i) {
        itens.push_back(std::move(i));
        return true;
    });
    if (!r)
        return r;
    return itens;
}

ResultadoDe<bool> temItens(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro)
{
    bool tem = false;
    const Resultado r = percorre(db, sTipoTer, lCodTer, filtro, false, [&tem](ItemAberto&&) {
        tem = true;
        return false;
    });
    if (!r)
        return r;
    return tem;
}

double SituacaoItem::aberto() const
{
    return Dinheiro::diferenca(dblValor, dblLiquidado);
}

namespace {

// The condition that names an item's own movements (never a row that settles something), with
// its number compared plainly too, so that the index finds the rows (and the server locks
// those) before the exact comparison picks the item's own; the values in the order of
// valoresItem.
QString condicaoItem(TipoBD tipo)
{
    return QStringLiteral("MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? AND %1 = %2 AND MV_DATA = ? "
                          "AND (MV_NCDL_AB IS NULL OR MV_NCDL_AB <= 0) AND (MV_NDOC_AB IS NULL OR MV_NDOC_AB = '')")
        .arg(Dialecto::textoExacto(tipo, QStringLiteral("MV_DO")), Dialecto::textoExacto(tipo, QStringLiteral("?")));
}

QVariantList valoresItem(const QString& sTipoTer, qint32 lCodTer, const IdentidadeItem& item)
{
    return {sTipoTer, lCodTer, item.iCdl, item.sNumero, item.sNumero, item.dData};
}

} // namespace

ResultadoDe<std::optional<SituacaoItem>> tomaItem(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                                  const IdentidadeItem& item)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("UPDATE vrelmov SET %1 = %1 + 1 WHERE %2")
                          .arg(QLatin1String(Esquema::kContadorMovimento), condicaoItem(Dialecto::tipoDe(db))),
                      valoresItem(sTipoTer, lCodTer, item)))
        return ModBD::falhaDe(q, db);
    return leItemBloqueado(db, sTipoTer, lCodTer, item);
}

bool ItemTerceiro::operator<(const ItemTerceiro& o) const
{
    return std::tie(sTipoTer, lCodTer, item.iCdl, item.sNumero) < std::tie(o.sTipoTer, o.lCodTer, o.item.iCdl, o.item.sNumero)
        || (std::tie(sTipoTer, lCodTer, item.iCdl, item.sNumero) == std::tie(o.sTipoTer, o.lCodTer, o.item.iCdl, o.item.sNumero)
            && item.dData.toJulianDay() < o.item.dData.toJulianDay());
}

ResultadoDe<std::map<ItemTerceiro, std::optional<SituacaoItem>>> tomaItens(QSqlDatabase db,
                                                                          const QList<ItemTerceiro>& itens)
{
    std::map<ItemTerceiro, std::optional<SituacaoItem>> r;
    for (const ItemTerceiro& i : itens)
        r.emplace(i, std::nullopt);
    for (auto& [i, situacao] : r) {
        ResultadoDe<std::optional<SituacaoItem>> s = tomaItem(db, i.sTipoTer, i.lCodTer, i.item);
        if (!s)
            return s;
        situacao = *s;
    }
    return r;
}

ResultadoDe<std::optional<SituacaoItem>> leItemBloqueado(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                                         const IdentidadeItem& item)
{
    // Each number is compared plainly too, so that the index finds the rows (and the server
    // locks those) before the exact comparison picks the item's own.
    const TipoBD tipo = Dialecto::tipoDe(db);
    const QString exacto = Dialecto::textoExacto(tipo, QStringLiteral("?"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MV_VAL, MV_TRG FROM vrelmov%1 WHERE %3 ORDER BY MV_NR%2")
                          .arg(Dialecto::dicaBloqueio(tipo), Dialecto::paraActualizar(tipo), condicaoItem(tipo)),
                      valoresItem(sTipoTer, lCodTer, item)))
        return ModBD::falhaDe(q, db);
    std::optional<SituacaoItem> s;
    while (q.next()) {
        if (!s) {
            s = SituacaoItem{};
            s->iLado = int(Campos::codigoDeCampo(q.value(1)));
        }
        s->dblValor += ModMain::ArredondaValor(Campos::valorNumerico(q.value(0)), 2);
    }
    if (!s)
        return s;
    q.finish();
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MV_VAL FROM vrelmov%1 WHERE MV_TIPO = ? AND MV_COD = ? AND MV_NCDL_AB = ? "
                                     "AND MV_NDOC_AB = ? AND %3 = %4 AND MV_DATA_AB = ?%2")
                          .arg(Dialecto::dicaBloqueio(tipo), Dialecto::paraActualizar(tipo),
                               Dialecto::textoExacto(tipo, QStringLiteral("MV_NDOC_AB")), exacto),
                      {sTipoTer, lCodTer, item.iCdl, item.sNumero, item.sNumero, item.dData}))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        s->dblLiquidado += Campos::valorNumerico(q.value(0));
        ++s->iLiquidacoes;
    }
    return s;
}

ResultadoDe<bool> itemLiquidado(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const IdentidadeItem& item)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MV_NCDL_AB FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND MV_DATA_AB = ? "
                                     "AND MV_NCDL_AB = ? AND MV_NDOC_AB = ? AND %1 = %2")
                          .arg(Dialecto::textoExacto(tipo, QStringLiteral("MV_NDOC_AB")),
                               Dialecto::textoExacto(tipo, QStringLiteral("?"))),
                      {sTipoTer, lCodTer, item.dData, item.iCdl, item.sNumero, item.sNumero}))
        return ModBD::falhaDe(q, db);
    return q.next();
}

} // namespace ContasCorrentes
