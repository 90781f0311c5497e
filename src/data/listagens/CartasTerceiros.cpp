/*
 * Merges one letter per third party from a template, saves it as a file and, if the caller
 * supplies a printing function, prints it. correCartas drives the run: it counts the chosen
 * parties, loads them into memory, then merges, saves and prints party by party. The count and the
 * list come from the same statement builder, so both apply the same filter. The merge gets its
 * items through two callbacks that turn current-account lines into letter items with dates already
 * formatted as text. No state is kept between calls, and a failure at any step ends the run and
 * goes back to the caller.
 */
#include "data/listagens/CartasTerceiros.h"

#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "platform/cartas/FicheirosCarta.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

ConsultaNomeada consultaTerceirosCartas(const FiltroContas& f, const QString& colunas)
{
    ConsultaNomeada c;
    // The always-true condition lets condicaoTerceiros append its text straight after it while it
    // fills the named values. colunas goes into the SQL as plain text, so it must be a column list
    // written in code.
    c.sql = QStringLiteral("SELECT %1").arg(colunas) + juncoesTerceiros() + QStringLiteral(" WHERE 1 = 1")
            + condicaoTerceiros(f, c.valores);
    const QString grupo = colunaGrupo(f.chave);
    // The code closes each ordering, so parties with the same name still come out in a fixed
    // order.
    if (f.chave == ChaveContas::Nome)
        c.sql += QStringLiteral(" ORDER BY vrelter.NOMETER, vrelter.CODTER");
    else if (!grupo.isEmpty())
        c.sql += QStringLiteral(" ORDER BY %1, vrelter.NOMETER, vrelter.CODTER").arg(grupo);
    else
        c.sql += QStringLiteral(" ORDER BY vrelter.CODTER");
    return c;
}

ResultadoDe<qint64> contaTerceiros(QSqlDatabase db, const FiltroContas& f)
{
    ConsultaNomeada c = consultaTerceirosCartas(f, QStringLiteral("COUNT(vrelter.CODTER) AS contador"));
    // An aggregate without GROUP BY yields one row, and some databases reject ordering it by plain
    // columns, so the ordering is cut off. This relies on the builder writing " ORDER BY" exactly
    // so.
    c.sql = c.sql.left(c.sql.indexOf(QLatin1String(" ORDER BY")));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::correNomeado(q, c.sql, c.valores))
        return ModBD::falhaDe(q, db);
    return q.next() ? q.value(0).toLongLong() : 0;
}

Resultado percorreTerceiros(QSqlDatabase db, const FiltroContas& f, const std::function<bool(TerceiroCarta&&)>& visita)
{
    const ConsultaNomeada c = consultaTerceirosCartas(
        f, QStringLiteral("vrelter.TIPOTER, vrelter.CODTER, vrelter.NOMETER, vrelter.MORADA1TER, vrelter.MORADA2TER,"
                          " vrelter.MORADA3TER, vrelter.CONTRTER"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::correNomeado(q, c.sql, c.valores))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        TerceiroCarta t;
        t.tipo = q.value(0).toString();
        t.codigo = q.value(1).toInt();
        t.dados.nome = q.value(2).toString();
        t.dados.morada1 = q.value(3).toString();
        t.dados.morada2 = q.value(4).toString();
        t.dados.morada3 = q.value(5).toString();
        t.dados.contribuinte = q.value(6).toString();
        // Stopping early counts as success: the caller gets an empty result, not a failure.
        if (!visita(std::move(t)))
            return {};
    }
    // next() answers false both at the end of the rows and on a read error; without this check a
    // broken read would pass for a shorter list.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return {};
}

ResultadoDe<QList<Cartas::ItemPendente>> pendentesCarta(QSqlDatabase db, const QString& tipo, qint32 codigo,
                                                        const QDate& ate)
{
    const auto r = ContasCorrentes::pendentes(db, tipo, codigo, ate, ate);
    if (!r)
        return r;
    QList<Cartas::ItemPendente> itens;
    itens.reserve(r.valor.size());
    for (const ContasCorrentes::LinhaPendente& l : r.valor) {
        Cartas::ItemPendente i;
        i.data = ModMain::TextoData(l.data);
        i.doc = l.doc;
        i.numero = l.numero;
        i.vencimento = ModMain::TextoData(l.venceEm);
        i.diasVencido = l.diasVencido;
        i.valor = l.valor;
        i.aberto = l.pendente;
        itens << i;
    }
    return itens;
}

ResultadoDe<QList<Cartas::ItemMovimento>> movimentosCarta(QSqlDatabase db, const QString& tipo, qint32 codigo,
                                                          const QDate& de, const QDate& ate)
{
    const auto r = ContasCorrentes::extracto(db, tipo, codigo, de, ate);
    if (!r)
        return r;
    QList<Cartas::ItemMovimento> itens;
    for (const ContasCorrentes::LinhaExtracto& l : r.valor) {
        if (l.anterior)
            continue;
        Cartas::ItemMovimento i;
        i.data = ModMain::TextoData(l.data);
        i.doc = l.doc;
        i.numero = l.numero;
        i.vencimento = ModMain::TextoData(l.vencimento);
        // With ate on 15 March, a due date of 1 March gives 14 days; one on 15 March or later, or
        // none at all, gives 0.
        i.diasVencido = l.vencimento.isValid() && l.vencimento < ate ? static_cast<int>(l.vencimento.daysTo(ate)) : 0;
        const QString tipoPago = l.docPagoTipo.trimmed(), numeroPago = l.docPagoNumero.trimmed();
        // Trimming serves just this test; the text keeps the values as read. Type "FT" and number
        // "12" give "(FT) 12".
        if (!tipoPago.isEmpty() || !numeroPago.isEmpty())
            i.docPago = QStringLiteral("(") + l.docPagoTipo + QStringLiteral(") ") + l.docPagoNumero;
        i.credito = l.lado != 0;
        i.valor = i.credito ? l.credito : l.debito;
        itens << i;
    }
    return itens;
}

QString dataImpressao(const QDate& d)
{
    // The locale is fixed, so the letter's date doesn't follow the machine's language settings.
    return QLocale(QLocale::Portuguese, QLocale::Portugal).toString(d, QLocale::LongFormat);
}

ResultadoDe<ResumoCartas> correCartas(QSqlDatabase db, const PedidoCartas& pedido, const Cartas::ModeloCarta& modelo,
                                      const QString& caminhoModelo, const QString& pasta,
                                      const std::function<Resultado(const QString& ficheiro)>& imprime,
                                      const std::function<void(qint64 feitos, qint64 total)>& progresso)
{
    const ResultadoDe<qint64> total = contaTerceiros(db, pedido.terceiros);
    if (!total)
        return total;
    ResumoCartas resumo;
    // This first call, with 0 done, gives the caller the total before any letter is merged.
    if (progresso)
        progresso(0, total.valor);
    const QString impressao = dataImpressao(pedido.hoje);
    // The parties are read first: each letter reads the party's items on the same connection.
    QList<TerceiroCarta> terceiros;
    const Resultado lidos = percorreTerceiros(db, pedido.terceiros, [&](TerceiroCarta&& t) {
        terceiros << std::move(t);
        return true;
    });
    if (!lidos)
        return lidos;
    for (TerceiroCarta& t : terceiros) {
        Cartas::FonteCarta fonte;
        fonte.terceiro = t.dados;
        fonte.terceiro.dataImpressao = impressao;
        // Both callbacks hold references to this iteration's party and to the request, so fonte
        // must not be used after the iteration ends.
        fonte.pendentes = [&] { return pendentesCarta(db, t.tipo, t.codigo, pedido.ate); };
        fonte.movimentos = [&] { return movimentosCarta(db, t.tipo, t.codigo, pedido.de, pedido.ate); };
        ResultadoDe<Cartas::CartaFundida> carta = Cartas::funde(modelo, pedido.fusao, fonte);
        if (!carta)
            return carta;
        // A party whose letter is held back here gets no file but still counts as taken: 10
        // parties with 3 held back give terceiros 10 and 7 files.
        if (carta.valor.imprime(pedido.fusao, pedido.soComSaldo)) {
            const ResultadoDe<QString> ficheiro = Cartas::escreveCarta(pasta, caminhoModelo, carta.valor.texto);
            if (!ficheiro)
                return ficheiro;
            // The file is already on disk at this point, so a printing failure leaves it there.
            // Without a printing function the letters are just written and listed.
            if (imprime) {
                if (Resultado r = imprime(ficheiro.valor); !r)
                    return r;
            }
            resumo.ficheiros << ficheiro.valor;
        }
        ++resumo.terceiros;
        if (progresso)
            progresso(resumo.terceiros, total.valor);
    }
    return resumo;
}

} // namespace Listagens
