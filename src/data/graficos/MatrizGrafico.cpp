/*
 * Builds the data of a movement chart: values by month for the working year and the two before it,
 * over the whole business or for one chosen entry of a dimension. leEntradas lists the entries
 * that can be chosen, and calculaMatriz takes the choice as a PedidoMatriz. It settles the type of
 * analysis, has consultaMatriz build the SQL with its bound values, and runs it. The rows come
 * back by day and are gathered into months, signed and rounded in memory. Database failures are
 * returned through ResultadoDe, so no half-read matrix is handed over.
 */
#include "data/graficos/MatrizGrafico.h"

#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/Cambio.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace Graficos {

namespace {

// A document's rate as a divisor: an empty or zero rate counts as 1.
const QString& divisorCambioGrafico()
{
    // Built on the first call and kept, as the returned reference must outlive the call.
    static const QString s = Regras::sqlCambioEfectivo(QStringLiteral("vrelcabstk.CAMBIO_S"));
    return s;
}

bool porLinhas(Dimensao d)
{
    // An article or family belongs to a document's lines, not its header, so these two dimensions
    // sum line values; the others sum the header total.
    return d == Dimensao::Artigos || d == Dimensao::Familias;
}

// Whether a row's value is rounded before it is placed (the others go in as summed).
bool arredondaLinha(Dimensao d)
{
    return d == Dimensao::Geral || d == Dimensao::Terceiros || d == Dimensao::Familias;
}

} // namespace

// The placeholders are positional: values must be appended to c.valores in the order their
// question marks enter the text, the dimension's filter first and the period's two dates after it.
ConsultaMatriz consultaMatriz(const PedidoMatriz& p, TipoAnalise analise)
{
    ConsultaMatriz c;
    // Grouped by the header's date itself rather than by its year and month: the date's index
    // gives the groups in order without a date function on every row. The rows are placed in
    // their months afterwards.
    const QString data = QStringLiteral("vrelcabstk.DATA_DOC_S");
    const bool linhas = porLinhas(p.dimensao);
    QString sql = QStringLiteral("SELECT ") + data + QStringLiteral(" AS Dia, vreldocstk.DOC_TIPO, vreldocstk.DOC_TIPO2, ");
    // A line's value is computed here: the discounts apply one after the other, then the tax is
    // added and the rate divides. With quantity 2, price 50, discounts 10 and 5, tax 23 and rate
    // 1: 100, 90, 85.5, then 105.165. A null discount or tax counts as 0.
    if (linhas)
        sql += QStringLiteral("SUM(vrellinstk.QUANTIDADE_LS * vrellinstk.PRECO_LS"
                              " * ((100.0 - COALESCE(vrellinstk.DESC1_LS, 0)) / 100.0)"
                              " * ((100.0 - COALESCE(vrellinstk.DESC2_LS, 0)) / 100.0)"
                              " * (COALESCE(vrellinstk.IVA_LS, 0) / 100.0 + 1) / %1) AS Valor")
                   .arg(divisorCambioGrafico());
    else
        sql += QStringLiteral("SUM(vrelcabstk.LIQU_TD / %1) AS Valor").arg(divisorCambioGrafico());

    if (linhas) {
        // The inner joins drop lines that have no header or no known document type. The type is
        // looked up by the line's own code, not the header's.
        sql += QStringLiteral(" FROM vrellinstk INNER JOIN vrelcabstk ON vrellinstk.CAB_NUMERO = vrelcabstk.CHAVE_CABECALHO"
                              " INNER JOIN vreldocstk ON vrellinstk.TIPO_DOC_LS = vreldocstk.DOC_COD");
        if (p.dimensao == Dimensao::Familias)
            sql += QStringLiteral(" INNER JOIN vrelart ON vrellinstk.CODART_LS = vrelart.ART_COD");
    } else {
        // Zones need the third party's record, matched on type and code together; documents
        // without such a record drop out of the zone chart.
        sql += QStringLiteral(" FROM vrelcabstk INNER JOIN vreldocstk ON vrelcabstk.TIPO_DOC_S = vreldocstk.DOC_COD");
        if (p.dimensao == Dimensao::Zonas)
            sql += QStringLiteral(" INNER JOIN vrelter ON vrelcabstk.TIPTER_S = vrelter.TIPOTER"
                                  " AND vrelcabstk.NRCLI_S = vrelter.CODTER");
    }

    switch (p.dimensao) {
    case Dimensao::Geral:
        // Filters nothing; it is there so that the conditions below can all start with AND.
        sql += QStringLiteral(" WHERE 1 = 1");
        break;
    case Dimensao::Terceiros:
        sql += QStringLiteral(" WHERE vrelcabstk.TIPTER_S = ? AND vrelcabstk.NRCLI_S = ?");
        c.valores << p.tipoTerceiro << p.entrada.codigo;
        break;
    case Dimensao::Artigos:
        sql += QStringLiteral(" WHERE vrellinstk.CODART_LS = ?");
        c.valores << p.entrada.artigo;
        break;
    case Dimensao::Vendedores:
        sql += QStringLiteral(" WHERE vrelcabstk.NRVEND_S = ?");
        c.valores << p.entrada.codigo;
        break;
    case Dimensao::Zonas:
        sql += QStringLiteral(" WHERE vrelter.CODZONATER = ?");
        c.valores << p.entrada.codigo;
        break;
    case Dimensao::Familias:
        sql += QStringLiteral(" WHERE vrelart.ART_FAM = ?");
        c.valores << p.entrada.codigo;
        break;
    }

    // The period: documents by their date, lines by theirs; the working date whole.
    const QString colunaData = linhas ? QStringLiteral("vrellinstk.DATA_DOC_LS") : data;
    // The end is exclusive so that times during the working date still count. For 10 May 2024 the
    // range runs from 1 January 2022 up to, but not including, 11 May 2024.
    sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(colunaData);
    c.valores << QDate(p.data.year() - 2, 1, 1) << p.data.addDays(1);

    sql += QStringLiteral(" AND ") + Regras::sqlNaoAnulado(u"vrelcabstk")
           + QStringLiteral(" AND vreldocstk.DOC_TIPO2 IN ('F', 'V', 'D', 'C')");
    switch (analise) {
    case TipoAnalise::Vendas:
        sql += QStringLiteral(" AND vreldocstk.DOC_TIPO = 'V'");
        break;
    case TipoAnalise::Compras:
        sql += QStringLiteral(" AND vreldocstk.DOC_TIPO = 'C'");
        break;
    // Both movement types are kept, and since DOC_TIPO is also a grouping column, calculaMatriz
    // can still tell them apart to subtract one from the other.
    case TipoAnalise::Diferenca:
        sql += QStringLiteral(" AND vreldocstk.DOC_TIPO IN ('V', 'C')");
        break;
    }
    sql += QStringLiteral(" GROUP BY ") + data + QStringLiteral(", vreldocstk.DOC_TIPO, vreldocstk.DOC_TIPO2");
    c.sql = sql;
    return c;
}

QStringList textosTipoAnalise()
{
    return {QStringLiteral("Vendas"), QStringLiteral("Compas"), QString::fromUtf8("Diferença")};
}

QString cabecalhoGrafico(Dimensao d, const QString& nomeTipo, const QString& entrada)
{
    // A carriage return splits the heading into a title and the entry's name; the general chart
    // has the title alone.
    const QString cr = QStringLiteral("\r");
    switch (d) {
    case Dimensao::Geral:
        return QString::fromUtf8("Análise gráfica geral");
    case Dimensao::Terceiros:
        return QString::fromUtf8("Análise gráfica de ") + nomeTipo + cr + entrada;
    case Dimensao::Artigos:
        return QString::fromUtf8("Análise gráfica de artigos") + cr + entrada;
    case Dimensao::Vendedores:
        return QString::fromUtf8("Análise gráfica de vendedores") + cr + entrada;
    case Dimensao::Zonas:
        return QString::fromUtf8("Análise gráfica de zonas") + cr + entrada;
    case Dimensao::Familias:
        return QString::fromUtf8("Análise gráfica de famílias") + cr + entrada;
    }
    return {};
}

ResultadoDe<MatrizGrafico> calculaMatriz(QSqlDatabase db, const PedidoMatriz& p)
{
    MatrizGrafico m;
    const int y = p.data.year();
    // Newest first: a year's index here equals its distance from the working year, which is also
    // how the rows are placed below.
    m.anos = {QString::number(y), QString::number(y - 1), QString::number(y - 2)};
    m.cabecalho = cabecalhoGrafico(p.dimensao, p.nomeTipoTerceiro, p.comEntrada ? p.entrada.nome : QString());
    m.analise = p.analise;
    // With no entry chosen there is nothing to filter by, so the result carries just the years,
    // heading and analysis, and the database is not touched.
    if (!p.comEntrada && p.dimensao != Dimensao::Geral)
        return m;

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A customer type charts its sales, any other type its purchases.
    if (p.dimensao == Dimensao::Terceiros) {
        if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_TIPO FROM vreltip WHERE TIPOS_ABRV = ?"), {p.tipoTerceiro}))
            return ModBD::falhaDe(q, db);
        // A type that is not found leaves the requested analysis standing. From here on m.analise
        // is the one to use, as p.analise may have been replaced.
        if (q.next())
            m.analise = q.value(0).toString() == QLatin1String("C") ? TipoAnalise::Vendas : TipoAnalise::Compras;
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
    }

    const ConsultaMatriz c = consultaMatriz(p, m.analise);
    if (!ModBD::corre(q, c.sql, c.valores))
        return ModBD::falhaDe(q, db);
    // The sums of each year position, month, movement type and kind, as the database gave them by
    // day; then each is rounded as its dimension asks and added to its month, or taken off it.
    struct Grupo {
        int pos, mes;
        bool compra, credito;
        double soma;
    };
    // Searched linearly for each row, which stays cheap: 3 years, 12 months, 2 movement types and
    // credit or not give at most 144 groups.
    QList<Grupo> grupos;
    while (q.next()) {
        // Falls back to a date and time when the value does not convert straight to a date.
        QDate dia = q.value(0).toDate();
        if (!dia.isValid())
            dia = q.value(0).toDateTime().date();
        const int pos = y - dia.year();
        // Lines are filtered by their own date but placed by the header's, so a header can fall
        // outside the three years; its rows are skipped, which also keeps pos a valid index.
        if (!dia.isValid() || pos < 0 || pos > 2)
            continue;
        const QString tipo2 = q.value(2).toString();
        if (tipo2 != QLatin1String("F") && tipo2 != QLatin1String("V") && tipo2 != QLatin1String("D")
            && tipo2 != QLatin1String("C"))
            continue;
        const bool compra = q.value(1).toString() == QLatin1String("C");
        const bool credito = tipo2 == QLatin1String("C");
        // SUM gives null when all the values it adds are null; that counts as 0.
        const double v = q.value(3).isNull() ? 0.0 : q.value(3).toDouble();
        auto g = std::find_if(grupos.begin(), grupos.end(), [&](const Grupo& x) {
            return x.pos == pos && x.mes == dia.month() && x.compra == compra && x.credito == credito;
        });
        if (g == grupos.end())
            grupos.append({pos, dia.month(), compra, credito, v});
        else
            g->soma += v;
    }
    // next() returns false both at the end and on a failure, so only the error tells a complete
    // read from a broken one.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    // Starts at zero, so months without movements come out as 0.
    std::array<std::array<double, 12>, 3> somas{};
    for (const Grupo& g : grupos) {
        // Rounding each group first can change the result: 10.004 in invoices less 5.006 in
        // credits gives 10.00 - 5.01 = 4.99, but 4.998, hence 5.00, when only the total is
        // rounded.
        const double v = arredondaLinha(p.dimensao) ? ModMain::ArredondaValor(g.soma, 2) : g.soma;
        // Credits subtract, and in the difference purchases flip sign, so a purchase credit adds
        // back. Sales 100, sales credits 10, purchases 60 and purchase credits 5 give 100 - 10 -
        // 60 + 5 = 35. In a purchases analysis the same purchases stay positive: 60 - 5 = 55.
        double sinal = g.credito ? -1.0 : 1.0;
        // The difference: purchases are taken off the sales.
        if (m.analise == TipoAnalise::Diferenca && g.compra)
            sinal = -sinal;
        somas[size_t(g.pos)][size_t(g.mes - 1)] += sinal * v;
    }
    for (size_t a = 0; a < 3; ++a)
        for (size_t mes = 0; mes < 12; ++mes)
            m.valores[a][mes] = ModMain::ArredondaValor(somas[a][mes], 2);
    return m;
}

// Entries come sorted by name, with the code settling ties so that equal names keep a fixed order.
// tipoTerceiro matters only for Terceiros.
ResultadoDe<QList<EntradaGrafico>> leEntradas(QSqlDatabase db, Dimensao d, const QString& tipoTerceiro)
{
    QList<EntradaGrafico> r;
    QString sql;
    QVariantList valores;
    switch (d) {
    case Dimensao::Geral:
        // The general chart has a single fixed entry, returned without a query.
        r.append({QStringLiteral("Todos os movimentos"), 0, {}});
        return r;
    case Dimensao::Terceiros:
        sql = QStringLiteral("SELECT CODTER, NOMETER FROM vrelter WHERE TIPOTER = ? ORDER BY NOMETER, CODTER");
        valores << tipoTerceiro;
        break;
    case Dimensao::Artigos:
        sql = QStringLiteral("SELECT ART_COD, ART_NOME FROM vrelart ORDER BY ART_NOME, ART_COD");
        break;
    case Dimensao::Vendedores:
        sql = QStringLiteral("SELECT VENDE_COD, VENDE_TER FROM vrelvend ORDER BY VENDE_TER, VENDE_COD");
        break;
    case Dimensao::Zonas:
        sql = QStringLiteral("SELECT ZONAS_COD, ZONAS_TER FROM vrelzon ORDER BY ZONAS_TER, ZONAS_COD");
        break;
    case Dimensao::Familias:
        sql = QStringLiteral("SELECT COD_FAMILIA, ART_FAMILIA FROM vrelfam ORDER BY ART_FAMILIA, COD_FAMILIA");
        break;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        EntradaGrafico e;
        // Article codes are kept as text; the other codes become numbers, and one that is not a
        // number would turn into 0.
        const QString codigo = q.value(0).toString();
        e.nome = q.value(1).toString();
        if (d == Dimensao::Artigos)
            e.artigo = codigo;
        else
            e.codigo = codigo.toLongLong();
        r.append(e);
    }
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

} // namespace Graficos
