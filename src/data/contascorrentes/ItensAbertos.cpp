/*
 * Reads and locks the items that a third party still has open, and decides what counts as open.
 * The list path builds one statement per party and streams its rows to a visitor, dropping those
 * whose rounded value equals the rounded settled sum; the list and the yes-or-no question both
 * rest on that walk. The save path works on one item by its identity: it first raises the change
 * counter on the item's movements, then reads them and the rows that settle them, locked while a
 * transaction is open. Several items are taken in one sorted order, so the calls belong inside the
 * save's transaction and before it judges any amount.
 */
#include "data/contascorrentes/ItensAbertos.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoLeitura.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/regras/ItensAbertosSql.h"
#include "data/regras/ValorItem.h"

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
    Consulta c;
    c.sql = Regras::itensTerceiro(tipo, lista);
    // The placeholders are positional: the party goes in twice for the base statement, and each
    // filter below must append its values in the order in which its conditions join the text.
    c.valores = {sTipoTer, lCodTer, sTipoTer, lCodTer};
    if (filtro.vencidosAntesDe) {
        // Without a due date, its date plus the days lies before the day when its date lies
        // before the day less the days.
        c.sql += QStringLiteral(" AND (m.MV_DTV < ? OR (m.MV_DTV IS NULL AND m.MV_DATA < ?))");
        // With 30 days and the 31st as the limit, the second bound is the 1st: an undated item is
        // overdue when its own date lies before that.
        c.valores << *filtro.vencidosAntesDe << filtro.vencidosAntesDe->addDays(-filtro.diasPrazo);
    }
    if (filtro.ateData) {
        // Comparing with the start of the next day keeps the whole of the last day, even if the
        // column carries a time.
        c.sql += QStringLiteral(" AND m.MV_DATA < ?");
        c.valores << filtro.ateData->addDays(1);
    }
    if (lista)
        c.sql += QStringLiteral(" ORDER BY m.MV_DATA, d.DESCR_ABRV, m.MV_DO, m.MV_NR");
    return c;
}

// Walks the rows and hands over the open ones. A visitor answering false ends the walk as a
// success; a failed read is reported as a failure, though items may already have been visited by
// then.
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
        // Both sides are compared after rounding, so a value of 100.004 settled by 100.00 is
        // skipped here although the stored figures differ.
        if (a == b)
            continue;
        ItemAberto i;
        i.vChave = l.valor(0);
        i.id.dData = l.data(1);
        i.id.iCdl = int(l.inteiro(2));
        i.id.sNumero = l.texto(3);
        i.dblValor = valor;
        i.iLado = Regras::ladoCredito(l.valor(5)) ? 1 : 0;
        i.dVencimento = l.data(6);
        i.dblLiquidado = liquidado;
        // The difference of the two rounded amounts, cleared of the subtraction's binary noise.
        i.dblAberto = Dinheiro::diferenca(a, b);
        if (lista && !l.nulo(8)) {
            i.iCodTipo = int(l.inteiro(8));
            // An empty optional differs from every number, so the first typed row always loads its
            // abbreviation, even for type 0.
            if (i.iCodTipo != ultimoTipo) {
                ultimoTipo = i.iCodTipo;
                ultimaAbreviatura = l.texto(9);
            }
            i.sAbreviatura = ultimaAbreviatura;
        }
        if (!visita(std::move(i)))
            return {};
    }
    // The loop ends in the same way on the last row and on a read error; without this check a
    // broken read would pass for a complete list.
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    return {};
}

} // namespace

Consulta consultaItens(TipoBD tipo, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro)
{
    return consultaDe(tipo, sTipoTer, lCodTer, filtro, true);
}

double abertoDe(double valor, double liquidado, int casas)
{
    // The clamp keeps the decimals between 0 and 9. For example, 0.3 less 0.1 at 2 decimals gives
    // 0.2 and not 0.19999999999999998.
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
    // On failure the items gathered so far are dropped, so a caller never takes a partial list for
    // the whole.
    if (!r)
        return r;
    return itens;
}

ResultadoDe<bool> temItens(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro)
{
    bool tem = false;
    // Settled items never reach the visitor, so its first call already proves an open item and
    // stops the walk.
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
    return abertoSem(0);
}

double SituacaoItem::abertoSem(double dblProprio) const
{
    // With a value of 100, 60 settled and 25 of that the save's own, 35 stays settled and 65 is
    // open.
    return Dinheiro::diferenca(dblValor, dblLiquidado - dblProprio);
}

namespace {

// The values of an item in the order of Regras::movimentosItem and Regras::liquidacoesItem.
QVariantList valoresItem(const QString& sTipoTer, qint32 lCodTer, const IdentidadeItem& item)
{
    // The number appears twice because the conditions take it twice; the order here must change
    // together with theirs.
    return {sTipoTer, lCodTer, item.iCdl, item.sNumero, item.sNumero, item.dData};
}

} // namespace

ResultadoDe<std::optional<SituacaoItem>> tomaItem(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                                  const IdentidadeItem& item)
{
    QSqlQuery q(db);
    // The update comes before the read so that the row is already held when the amounts are read.
    // When it matches no row it is no error: the read below then finds no movement and answers
    // nothing.
    if (!ModBD::corre(q,
                      QStringLiteral("UPDATE vrelmov SET %1 = %1 + 1 WHERE %2")
                          .arg(QLatin1String(Esquema::kContadorMovimento), Regras::movimentosItem(Dialecto::tipoDe(db))),
                      valoresItem(sTipoTer, lCodTer, item)))
        return ModBD::falhaDe(q, db);
    return leItemBloqueado(db, sTipoTer, lCodTer, item);
}

bool ItemTerceiro::operator<(const ItemTerceiro& o) const
{
    // The date is compared apart because std::tie needs lvalues and toJulianDay returns a
    // temporary.
    return std::tie(sTipoTer, lCodTer, item.iCdl, item.sNumero) < std::tie(o.sTipoTer, o.lCodTer, o.item.iCdl, o.item.sNumero)
        || (std::tie(sTipoTer, lCodTer, item.iCdl, item.sNumero) == std::tie(o.sTipoTer, o.lCodTer, o.item.iCdl, o.item.sNumero)
            && item.dData.toJulianDay() < o.item.dData.toJulianDay());
}

ResultadoDe<std::map<ItemTerceiro, std::optional<SituacaoItem>>> tomaItens(QSqlDatabase db,
                                                                          const QList<ItemTerceiro>& itens)
{
    std::map<ItemTerceiro, std::optional<SituacaoItem>> r;
    // The map sorts the items and drops repeats, so each counter rises once. Two saves given A, B
    // and B, A both take A first and cannot each hold what the other waits for.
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
    const TipoBD tipo = Dialecto::tipoDe(db);
    // Outside a transaction (a check before the save's question) the lock would end with the
    // statement: it could only wait for, or on a cluster be aborted by, a desk settling the item.
    const bool bloqueia = ModBD::emTransacao(db.driver());
    // Left empty outside a transaction, these two pieces turn the same statements into plain
    // reads.
    const QString dica = bloqueia ? Dialecto::dicaBloqueio(tipo) : QString();
    const QString bloqueio = bloqueia ? Dialecto::paraActualizar(tipo) : QString();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MV_VAL, MV_TRG FROM vrelmov%1 WHERE %3 ORDER BY MV_NR%2")
                          .arg(dica, bloqueio, Regras::movimentosItem(tipo)),
                      valoresItem(sTipoTer, lCodTer, item)))
        return ModBD::falhaDe(q, db);
    std::optional<SituacaoItem> s;
    while (q.next()) {
        if (!s) {
            s = SituacaoItem{};
            s->iLado = Regras::ladoCredito(q.value(1)) ? 1 : 0;
        }
        // Identical movements add up here, unlike in the list: two of 50 with 30 settled leave 70
        // open here, but 20 on each row there.
        s->dblValor += ModMain::ArredondaValor(Campos::valorNumerico(q.value(0)), 2);
    }
    if (!s)
        return s;
    // Releases the first result before the same query object runs the second statement.
    q.finish();
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MV_VAL FROM vrelmov%1 WHERE %3%2")
                          .arg(dica, bloqueio, Regras::liquidacoesItem(tipo)),
                      valoresItem(sTipoTer, lCodTer, item)))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        s->dblLiquidado += Campos::valorNumerico(q.value(0));
        // Counts rows and not amounts, so an item whose settling rows cancel out still shows as
        // settled by some.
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
                      QStringLiteral("SELECT MV_NCDL_AB FROM vrelmov WHERE ") + Regras::liquidacoesItem(tipo),
                      valoresItem(sTipoTer, lCodTer, item)))
        return ModBD::falhaDe(q, db);
    // One row is enough, whatever its amount; the read takes no lock, so the answer may change
    // before a later write.
    return q.next();
}

} // namespace ContasCorrentes
