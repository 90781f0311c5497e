/*
 * Lists the bills of one kind dated within a period, as a printable report whose detail fields
 * link back to each bill. One filter drives both halves: consultaLetras turns it into SQL with
 * bound values, definicaoLetras into the page layout, and the two must agree on order, grouping
 * and column names. preparaLetras reads the company's currency, joins the halves into a source and
 * hangs two hooks on it, one adding the converted amount to a fetched row and one setting the
 * links. executaLetras prepares and then runs the report to its end.
 */
#include "data/letras/ListaLetras.h"

#include "base/Dinheiro.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "platform/relatorios/Construtores.h"
#include "data/letras/Letras.h"
#include "data/regras/ItensAbertosSql.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/Documento.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Letras {

namespace {

using Relatorios::Controlo;

// Takes the control by value and returns the changed copy, so a freshly built control can be
// styled inside the call that adds it. It sets the size as well as the weight: without a second
// argument the text becomes size 9.
Controlo negrito(Controlo c, double tamanho = 9)
{
    c.negrito = true;
    c.tamanho = tamanho;
    return c;
}

// The detail fields that link to the bill.
const char* const kCamposLigados[] = {"FDataMov", "FDoc", "FNumero", "FDataVenc", "FValor", "FDescritivo"};

} // namespace

// Only fixed fragments go into the SQL text; what the filter carries is bound by name. Each range
// branch binds just the two names its own condition uses.
ConsultaLetras consultaLetras(TipoBD tipo, const FiltroLetras& f)
{
    ConsultaLetras c;
    QString faixa, ordem;
    // Both ends are included and compared as whole names: with "A" to "M", a party called "Maria"
    // is left out because it sorts after "M". A bill whose party has no vrelter row has a null
    // name, so it drops out of a name range but stays in a code range.
    if (f.bPorNome) {
        faixa = QStringLiteral("(t.NOMETER >= :nomede AND t.NOMETER <= :nomeate)");
        ordem = QStringLiteral("t.NOMETER, m.MV_DTV");
        c.parametros.insert(QStringLiteral("nomede"), f.sNomeDe);
        c.parametros.insert(QStringLiteral("nomeate"), f.sNomeAte);
    } else {
        faixa = QStringLiteral("(m.MV_COD >= :codde AND m.MV_COD <= :codate)");
        ordem = QStringLiteral("m.MV_COD, m.MV_DTV");
        c.parametros.insert(QStringLiteral("codde"), f.lCodDe);
        c.parametros.insert(QStringLiteral("codate"), f.lCodAte);
    }
    // Replaces the order only; the name or code range chosen above still limits the rows.
    if (f.bPorVencimento)
        ordem = QStringLiteral("m.MV_DTV, t.NOMETER");
    // Each bill once: its own row, an item of the open items (which settles nothing); a pending
    // one has no row of its party that settles it, as the open items judge it.
    c.sql = QStringLiteral("SELECT m.MV_NR, m.MV_DATA, m.MV_CDL, d.DESCR_ABRV, m.MV_DO, m.MV_DTV, m.MV_VAL, m.ObsCCO, "
                           "m.MV_COD, m.MV_TIPO, t.NOMETER, mo.MOEDAS_TER, mo.MOEDAS_CAMB FROM vrelmov m "
                           "LEFT JOIN vreldoccco d ON d.DESCR_COD = m.MV_CDL "
                           "LEFT JOIN vrelter t ON t.CODTER = m.MV_COD AND t.TIPOTER = m.MV_TIPO "
                           "LEFT JOIN vrelmoe mo ON mo.MOEDAS_COD = t.CODMOEDATER "
                           "LEFT JOIN vreltip p ON p.TIPOS_ABRV = m.MV_TIPO "
                           "WHERE m.MV_CDL >= :tipoletra AND %1 AND p.TIPOS_TIPO = :kind "
                           "AND m.MV_DATA >= :de AND m.MV_DATA < :ate")
                .arg(faixa)
            + Regras::condicaoItem(QStringLiteral("m"));
    if (f.bSoPendentes)
        c.sql += Regras::semLiquidacoes(tipo, QStringLiteral("m"));
    // Comes last because the pending condition may still extend the WHERE before it. Date and
    // number settle the order of bills that tie on the chosen keys.
    c.sql += QStringLiteral(" ORDER BY ") + ordem + QStringLiteral(", m.MV_DATA, m.MV_DO");
    // A lower bound, not an equality: returns (9002) and renewals (9003) are listed along with
    // bills (9001).
    c.parametros.insert(QStringLiteral("tipoletra"), kTipoLetra);
    // " c" is bound as "C". This test on vreltip also drops a bill whose party type has no row
    // there, despite the left join.
    c.parametros.insert(QStringLiteral("kind"), f.sKind.trimmed().toUpper());
    c.parametros.insert(QStringLiteral("de"), f.dDe);
    // The whole last day, whatever time a date carries.
    c.parametros.insert(QStringLiteral("ate"), f.dAte.addDays(1));
    return c;
}

// Column headings and detail fields repeat the same left positions (0, 1150, 1900, 3450, 4600,
// 6300), so a column must be moved in both places, and in the totals when it is the amount. The
// last column takes what remains of the usable width: 10000 would leave it 3700.
Relatorios::Relatorio definicaoLetras(const FiltroLetras& f, const QString& moeda)
{
    Relatorios::Relatorio r = Relatorios::novoRelatorio(QStringLiteral("Letras"));
    const double largura = r.larguraUtil();

    Relatorios::Seccao& ph = r.cabecalhoPagina;
    ph.altura = 1150;
    ph.adiciona(negrito(Relatorios::texto(QStringLiteral("FEmpresa"), 0, 0, 7000, 300, QStringLiteral("De ") + f.sEmpresa), 10));
    ph.adiciona(negrito(Relatorios::texto(QStringLiteral("LTitulo"), 0, 320, 7000, 400, QStringLiteral("Letras")), 14));
    {
        // The date printed is the one the filter carries, not the clock's at the time of the run.
        Controlo d = Relatorios::texto(QStringLiteral("FData"), largura - 2500, 0, 2500, 300,
                                  f.dHoje.toString(QStringLiteral("dd-MM-yyyy")));
        d.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        ph.adiciona(d);
    }
    ph.adiciona(negrito(Relatorios::texto(QStringLiteral("LData"), 0, 800, 1100, 280, QStringLiteral("Data")), 9));
    ph.adiciona(negrito(Relatorios::texto(QStringLiteral("LDoc"), 1150, 800, 700, 280, QStringLiteral("Doc")), 9));
    ph.adiciona(negrito(Relatorios::texto(QStringLiteral("LNumero"), 1900, 800, 1500, 280, QString::fromUtf8("Número")), 9));
    ph.adiciona(negrito(Relatorios::texto(QStringLiteral("LDataVenc"), 3450, 800, 1100, 280, QStringLiteral("Data Venc.")), 9));
    {
        Controlo v = negrito(Relatorios::texto(QStringLiteral("LValor"), 4600, 800, 1500, 280, QStringLiteral("     Valor      ")), 9);
        v.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        ph.adiciona(v);
    }
    ph.adiciona(negrito(Relatorios::texto(QStringLiteral("LDescritivo"), 6300, 800, largura - 6300, 280,
                                          f.bPorVencimento ? QStringLiteral("Nome") : QStringLiteral("Descritivo")), 9));
    ph.adiciona(Relatorios::linhaHorizontal(QStringLiteral("LinhaCab"), 0, 1100, largura));

    // Grouping needs the rows of a party next to each other. In due date order they are mixed, and
    // a group on MV_COD would break at each change of party, printing the same party and partial
    // totals several times.
    if (!f.bPorVencimento) {
        Relatorios::Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("MV_COD"));
        g.cabecalho.altura = 320;
        g.cabecalho.manterJunto = true;
        g.cabecalho.adiciona(Relatorios::campo(QStringLiteral("FCod"), 0, 20, 1100, 280, QStringLiteral("MV_COD")));
        g.cabecalho.adiciona(Relatorios::campo(QStringLiteral("FTipo"), 1150, 20, 700, 280, QStringLiteral("MV_TIPO")));
        g.cabecalho.adiciona(negrito(Relatorios::campo(QStringLiteral("FNome"), 1900, 20, 6000, 280, QStringLiteral("NOMETER"))));
        g.rodape.altura = 360;
        g.rodape.adiciona(Relatorios::linhaHorizontal(QStringLiteral("LinhaGrupo"), 4600, 20, 1500));
        g.rodape.adiciona(negrito(Relatorios::texto(QStringLiteral("LTotalTerceiro"), 1900, 50, 2500, 280,
                                                    QStringLiteral("Total terceiro"))));
        // Adds the stored amounts unconverted, unlike the general total, so group totals of
        // parties in different currencies do not add up to it.
        g.rodape.adiciona(negrito(Relatorios::soma(QStringLiteral("FTotalTerceiro"), 4600, 50, 1500, 280,
                                                   QStringLiteral("MV_VAL"), Relatorios::AmbitoResumo::Grupo)));
        // A party's bills are in its currency.
        g.rodape.adiciona(negrito(Relatorios::campo(QStringLiteral("FMoedaTerceiro"), 6150, 50, 700, 280,
                                                    QStringLiteral("MOEDAS_TER"))));
    }

    Relatorios::Seccao& d = r.detalhe;
    d.altura = 270;
    d.adiciona(Relatorios::campo(QStringLiteral("FDataMov"), 0, 0, 1100, 260, QStringLiteral("MV_DATA"), QStringLiteral("dd-mm-yyyy")));
    d.adiciona(Relatorios::campo(QStringLiteral("FDoc"), 1150, 0, 700, 260, QStringLiteral("DESCR_ABRV")));
    d.adiciona(Relatorios::campo(QStringLiteral("FNumero"), 1900, 0, 1500, 260, QStringLiteral("MV_DO")));
    d.adiciona(Relatorios::campo(QStringLiteral("FDataVenc"), 3450, 0, 1100, 260, QStringLiteral("MV_DTV"), QStringLiteral("dd-mm-yyyy")));
    d.adiciona(Relatorios::campo(QStringLiteral("FValor"), 4600, 0, 1500, 260, QStringLiteral("MV_VAL"), QStringLiteral("#,##0.00")));
    // In due date order there is no group header to show the party, so its name takes the place of
    // the remarks. The heading above switches on the same flag.
    d.adiciona(Relatorios::campo(QStringLiteral("FDescritivo"), 6300, 0, largura - 6300, 260,
                           f.bPorVencimento ? QStringLiteral("NOMETER") : QStringLiteral("ObsCCO")));
    {
        Controlo k = Relatorios::campo(QStringLiteral("FMov"), 0, 0, 10, 10, QStringLiteral("MV_NR"));
        k.visivel = false;
        d.adiciona(k);
    }

    Relatorios::Seccao& pf = r.rodapePagina;
    pf.altura = 350;
    pf.adiciona(Relatorios::paginaDe(QStringLiteral("FPagina"), largura - 3000, 50, 3000, 280, QStringLiteral("%1 de %2")));

    // XVALOR, which the general total adds, is not a column of the query: preparaLetras defines it
    // on each fetched row. The name must stay the same in both places.
    Relatorios::Seccao& rf = r.rodapeRelatorio;
    rf.altura = 400;
    rf.adiciona(Relatorios::linhaHorizontal(QStringLiteral("LinhaTotal"), 4600, 20, 1500));
    rf.adiciona(negrito(Relatorios::texto(QStringLiteral("LTotalGeral"), 1900, 80, 2500, 280, QStringLiteral("Total geral")), 9));
    // Parties of several currencies: the general total adds each bill converted to the company's.
    rf.adiciona(negrito(Relatorios::soma(QStringLiteral("FTotalGeral"), 4600, 80, 1500, 280, QStringLiteral("XVALOR"),
                                         Relatorios::AmbitoResumo::Relatorio)));
    rf.adiciona(negrito(Relatorios::texto(QStringLiteral("FMoedaGeral"), 6150, 80, 700, 280, moeda)));
    return r;
}

// Fails on invalid dates or when the currency cannot be read; otherwise returns the layout
// together with the source that feeds it.
ResultadoDe<Relatorios::PreparacaoRelatorio> preparaLetras(QSqlDatabase db, const FiltroLetras& f)
{
    // Only validity is checked, before the database is touched. A first date later than the last
    // one is accepted and simply matches no bill.
    if (!f.dDe.isValid() || !f.dAte.isValid())
        return Resultado::falha(QString::fromUtf8("Indique as datas da listagem."));
    // The company's currency: the active one of its currency setting (without one, the base
    // currency to cents, unnamed).
    QString nomeMoeda;
    double cambioMoeda = 1;
    int casasMoeda = Dinheiro::kCasasValor;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The inner join gives no row when the setting names a currency that does not exist, which
        // then counts as having no setting.
        if (!ModBD::corre(q, QStringLiteral("SELECT m.MOEDAS_TER, m.MOEDAS_CAMB, m.MOEDAS_ARRD FROM vrelmda d "
                                               "INNER JOIN vrelmoe m ON m.MOEDAS_COD = d.EURO_ACT"), {}))
            return ModBD::falhaDe(q, db);
        // A false next() means either no row or a failed fetch; lastError tells them apart, so a
        // read error does not pass for a company without a currency.
        if (q.next()) {
            nomeMoeda = q.value(0).toString();
            cambioMoeda = Dinheiro::cambio(q.value(1)).value_or(1);
            // A null number of decimals must be caught here, since toInt would turn it into 0 and
            // round the amounts to whole units.
            casasMoeda = q.value(2).isNull() ? Dinheiro::kCasasValor : q.value(2).toInt();
        } else if (q.lastError().isValid()) {
            return ModBD::falhaDe(q, db);
        }
    }
    Relatorios::PreparacaoRelatorio p;
    p.relatorio = definicaoLetras(f, nomeMoeda);
    const ConsultaLetras c = consultaLetras(Dialecto::tipoDe(db), f);
    auto fonte = std::make_unique<Relatorios::FonteSql>(std::make_unique<ModBD::ConsultaLayout>(db), c.sql, c.parametros);
    // Each bill from its party's currency (a missing rate counts as 1), rounded on its own.
    fonte->aoBuscar = [cambioMoeda, casasMoeda](Relatorios::Execucao&, Relatorios::Linha& l) {
        // Rounding each bill first makes the general total the sum of rounded amounts: two bills
        // converting to 0.004 add up to 0.00 at two decimals, not 0.01. The rate and decimals are
        // captured by value because the hook runs after this function has returned.
        l.define(QStringLiteral("XVALOR"),
                 *Dinheiro::converte(Dinheiro::valorGuardado(l.valor(QStringLiteral("MV_VAL"))),
                                     l.valor(QStringLiteral("MOEDAS_CAMB")), Dinheiro::SemCambio::ContaUm, casasMoeda,
                                     cambioMoeda));
    };
    // Every visible detail field opens the bill: its own row's key as stored.
    fonte->aoFormatar = [](Relatorios::Execucao& ex, Relatorios::Seccao& s) {
        // The hook is handed other sections too; links belong only to the detail, where the
        // current row is the bill being printed.
        if (s.tipo != Relatorios::TipoSeccao::Detalhe)
            return;
        // Kept as text, which holds a numeric key and a GUID alike.
        const QString chave = ex.linha().valor(QStringLiteral("MV_NR")).toString();
        // The names must match those definicaoLetras gives the detail fields. One that is not
        // found is passed over without an error, so renaming a field there alone would lose its
        // link.
        for (const char* nome : kCamposLigados)
            if (Controlo* x = s.controlo(QLatin1String(nome)))
                x->ligacao = chave;
    };
    // Both hooks have to be set before this, as the move leaves fonte empty.
    p.definicao = std::move(fonte);
    return p;
}

ResultadoDe<std::shared_ptr<Relatorios::Documento>> executaLetras(QSqlDatabase db, const FiltroLetras& f)
{
    ResultadoDe<Relatorios::PreparacaoRelatorio> p = preparaLetras(db, f);
    // Passes on just the outcome of the failed preparation, with its message, since the two
    // results carry different values.
    if (!p)
        return Resultado(p);
    return Relatorios::CorridaRelatorio(std::move(*p)).executaAteAoFim();
}

} // namespace Letras
