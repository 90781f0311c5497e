/*
 * Lists the discount conditions of third parties for families, for articles or for the third party
 * as a whole, as f.de selects. relatorioDescontos first reads the active currency's name, then
 * lays out the page and groups, and hands the statement of consultaDescontos to preparaListagem.
 * As each row is fetched, a callback adds the third-party break key and the two discount texts,
 * which the groups and the detail then use by name. The sort order of the statement has to match
 * the nesting of the groups. nomesIniciados stands apart and looks up third-party names by their
 * beginning.
 */
#include "data/listagens/ListagemDescontos.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Formato.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

using namespace Relatorios;

namespace {

// One entry serves the statement and the layout alike: the column gives the range condition, the
// leading sort and, when agrupa is set, the outer group's break field.
struct ChaveDesc {
    QString coluna;     // the range column (and the outer group's, for the keys that group)
    QString legenda;    // "Código:", "Nome:"...
    bool agrupa = false;
};

ChaveDesc chaveDesc(ChaveDescontos por)
{
    switch (por) {
    case ChaveDescontos::Nome: return {QStringLiteral("vrelter.NOMETER"), QStringLiteral("Nome:"), false};
    case ChaveDescontos::Pais: return {QStringLiteral("vrelpai.PAISES_TER"), QStringLiteral("País:"), true};
    case ChaveDescontos::Zona: return {QStringLiteral("vrelzon.ZONAS_TER"), QStringLiteral("Zona:"), true};
    case ChaveDescontos::Vendedor: return {QStringLiteral("vrelvend.VENDE_TER"), QStringLiteral("Vendedor:"), true};
    default: return {QStringLiteral("vrelter.CODTER"), QStringLiteral("Código:"), false};
    }
}

// The statement needs the table name, but the row's fields are known without it:
// "vrelpai.PAISES_TER" becomes "PAISES_TER". A name with no dot comes back whole, because indexOf
// gives -1 and the cut then starts at 0.
QString semTabela(const QString& coluna)
{
    return coluna.mid(coluna.indexOf(QLatin1Char('.')) + 1);
}

} // namespace

// Every kind of condition uses the same statement; only the two scale columns, the row condition
// and the last sort key change with f.de.
Consulta consultaDescontos(const FiltroDescontos& f)
{
    // The scale codes of the kind of condition listed, and the rows of that kind.
    QString escala1, escala2, condicao, ordemExtra;
    switch (f.de) {
    case TipoDesconto::Familia:
        escala1 = QStringLiteral("DTE_FAMD1");
        escala2 = QStringLiteral("DTE_FAMD2");
        // The kinds are told apart by which keys a row fills: a family number and a blank article
        // here, an article and family 0 for articles, neither for the third party's own condition.
        condicao = QStringLiteral(" AND vreldte.DTE_FAM <> 0 AND vreldte.DTE_ART = ''");
        ordemExtra = QStringLiteral(", vreldte.DTE_FAM");
        break;
    case TipoDesconto::Artigo:
        escala1 = QStringLiteral("DTE_ARTD1");
        escala2 = QStringLiteral("DTE_ARTD2");
        // Article rows must also hold a price above 0, so an article condition with discounts but
        // no price is not listed.
        condicao = QStringLiteral(" AND vreldte.DTE_FAM = 0 AND vreldte.DTE_ART > '' AND vreldte.DTE_PRECO > 0");
        ordemExtra = QStringLiteral(", vreldte.DTE_ART");
        break;
    default:
        escala1 = QStringLiteral("DTE_TERD1");
        escala2 = QStringLiteral("DTE_TERD2");
        condicao = QStringLiteral(" AND vreldte.DTE_FAM = 0 AND vreldte.DTE_ART = ''");
        break;
    }
    // The INNER JOIN leaves out third parties that have no condition, while the LEFT JOINs keep a
    // condition whose family, article, country, zone, salesman or scale is not found. The scale
    // table is joined twice, once for each discount, hence the second name vrelesc_1 and the
    // columns VTipo1 to VPerc2.
    Consulta c;
    QVariantMap& p = c.parametros;
    // A condition belongs to the third party of its type and code.
    c.sql = QStringLiteral(
                "SELECT vrelter.TIPOTER, vrelter.CODTER, vrelter.NOMETER, vrelpai.PAISES_TER, vrelzon.ZONAS_TER,"
                " vrelvend.VENDE_TER, vrelter.DESC1TER, vrelter.DESC2TER, vrelart.ART_COD, vrelart.ART_NOME,"
                " vrelesc.ESC_TIPO AS VTipo1, vrelesc_1.ESC_TIPO AS VTipo2, vrelesc.ESC_PERC AS VPerc1,"
                " vrelesc_1.ESC_PERC AS VPerc2, vreldte.DTE_PRECO, vrelfam.ART_FAMILIA, vrelfam.COD_FAMILIA"
                " FROM vrelter INNER JOIN vreldte ON vreldte.DTE_TIPO = vrelter.TIPOTER AND vreldte.DTE_COD = vrelter.CODTER"
                " LEFT JOIN vrelfam ON vreldte.DTE_FAM = vrelfam.COD_FAMILIA"
                " LEFT JOIN vrelart ON vreldte.DTE_ART = vrelart.ART_COD"
                " LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD"
                " LEFT JOIN vrelzon ON vrelter.CODZONATER = vrelzon.ZONAS_COD"
                " LEFT JOIN vrelvend ON vrelter.VENDTER = vrelvend.VENDE_COD"
                " LEFT JOIN vrelesc ON vreldte.%1 = vrelesc.ESC_COD"
                " LEFT JOIN vrelesc vrelesc_1 ON vreldte.%2 = vrelesc_1.ESC_COD"
                " WHERE 1 = 1")
              .arg(escala1, escala2);
    const ChaveDesc k = chaveDesc(f.por);
    // Both code bounds apply in every case, unlike the name bounds below, where an empty one is no
    // bound.
    if (f.por == ChaveDescontos::Codigo) {
        c.sql += QStringLiteral(" AND vrelter.CODTER >= :doCodigo AND vrelter.CODTER <= :aoCodigo");
        p.insert(QStringLiteral("doCodigo"), f.doCodigo);
        p.insert(QStringLiteral("aoCodigo"), f.aoCodigo);
    } else {
        // The grouping keys come from LEFT JOINs, so a third party without a country, zone or
        // salesman would otherwise make a group with no name whenever no lower or upper bound is
        // given.
        if (k.agrupa)
            c.sql += QStringLiteral(" AND %1 IS NOT NULL").arg(k.coluna);
        c.sql += condicaoIntervalo(k.coluna, f.doNome, f.aoNome, QStringLiteral("nome"), p);
    }
    if (!f.tipo.isEmpty()) {
        c.sql += QStringLiteral(" AND vrelter.TIPOTER = :tipo");
        p.insert(QStringLiteral("tipo"), f.tipo);
    }
    c.sql += condicao;
    c.sql += QStringLiteral(" ORDER BY ");
    // The outer key must lead so that its groups are not split. Code and type follow, which keeps
    // each third party's rows together inside it. When listing by code, CODTER already leads and
    // needs no extra key.
    if (f.por != ChaveDescontos::Codigo)
        c.sql += k.coluna + QStringLiteral(", ");
    c.sql += QStringLiteral("vrelter.CODTER, vrelter.TIPOTER") + ordemExtra;
    return c;
}

// Turns a scale figure into the text printed in a discount column. The figure gets four decimals
// and then its unit: " %" when the type is "P", in either case and with blanks around it ignored,
// and the currency's name for other types. So 5 with type "p" prints as a percentage and 5 with an
// empty type as an amount. A null figure, as when the scale was not found, prints nothing.
QString valorEscala(const QVariant& figura, const QVariant& tipo, const QString& moeda)
{
    if (figura.isNull() || !figura.isValid())
        return QString();
    const QString t = formataNumero(figura.toDouble(), QStringLiteral("##0.0000"));
    if (tipo.toString().trimmed().toUpper() == QLatin1String("P"))
        return t + QStringLiteral(" %");
    return t + QLatin1Char(' ') + moeda;
}

// An empty name is a valid answer: it comes back when there is no row, when the active code has no
// match in the currency table, or when the name is null. Only a database error gives a failure.
ResultadoDe<QString> nomeMoedaActiva(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral(
            "SELECT vrelmoe.MOEDAS_TER FROM vrelmda INNER JOIN vrelmoe ON vrelmda.EURO_ACT = vrelmoe.MOEDAS_COD"), {}))
        return ModBD::falhaDe(q, db);
    if (q.next())
        return q.value(0).isNull() ? QString() : q.value(0).toString();
    // next() returns false both at the end of the rows and on an error, so the error has to be
    // asked for separately.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return QString();
}

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioDescontos(QSqlDatabase db, const FiltroDescontos& f)
{
    const ResultadoDe<QString> moeda = nomeMoedaActiva(db);
    // The failure is passed on as a plain Resultado because the value types differ. Stopping here
    // also guarantees that the currency holds a value when it is read further down.
    if (!moeda)
        return static_cast<Resultado>(moeda);

    Relatorio r = novoRelatorio(QStringLiteral("Listagem de descontos"));
    definePagina(r, false);
    const double L = kLarguraRetrato;
    Cabecalho cab;
    cab.titulo = QStringLiteral("Listagem de descontos");
    cab.empresa = f.empresa.trimmed();
    cab.corteEmpresa = 40;
    cab.hoje = f.hoje;
    cabecalhoPadrao(r, cab, L);
    // cabecalhoPadrao cuts the name at 40 characters, and the cut may fall just after a blank. The
    // text is set again here with the cut name trimmed once more.
    if (Controlo* e = r.cabecalhoPagina.controlo(QStringLiteral("FEmpresa")))
        e->texto = textoEmpresa(f.empresa.trimmed().left(40).trimmed());

    // Columns: code, description, the two discounts, the price.
    const double xCod = 0, wCod = 1300, xNome = 1400, wNome = 5000, xD1 = 6500, wD = 1600, xD2 = 8150, xPreco = 9800,
                 wPreco = L - 9800;
    Seccao& ph = r.cabecalhoPagina;
    const double yCab = 1620;
    ph.adiciona(texto(QStringLiteral("Label2"), xCod, yCab, wCod, 255, QStringLiteral("Código"))).negrito = true;
    ph.adiciona(texto(QStringLiteral("Label3"), xNome, yCab, wNome, 255, QStringLiteral("Descrição"))).negrito = true;
    // One heading spans both discount columns: from 6500 to 8150 + 1600 = 9750, so it is 3250 wide
    // and centred over the two.
    Controlo& dsc = ph.adiciona(texto(QStringLiteral("Label4"), xD1, yCab, xD2 + wD - xD1, 255, QStringLiteral("Descontos")));
    dsc.negrito = true;
    dsc.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    Controlo& pr = ph.adiciona(texto(QStringLiteral("Label62"), xPreco, yCab, wPreco, 255, QStringLiteral("Preço")));
    pr.negrito = true;
    pr.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    ph.adiciona(linhaHorizontal(QStringLiteral("Line1"), 0, yCab + 285, L));
    // The headings start at 1620, the rule lies 285 lower at 1905, and 60 more give a height of
    // 1965.
    ph.altura = yCab + 345;

    const ChaveDesc k = chaveDesc(f.por);
    if (k.agrupa) {
        // This group is added before the third party's, which makes it the outer one. It breaks on
        // the printed name, the same column that leads the ORDER BY.
        Grupo& g1 = r.adicionaGrupo(QStringLiteral("GroupHeader1"), semTabela(k.coluna));
        g1.cabecalho.altura = 330;
        g1.cabecalho.manterJunto = true;
        g1.cabecalho.fundo = QColor(255, 255, 192);
        Controlo& c10 = g1.cabecalho.adiciona(texto(QStringLiteral("Field10"), 0, 15, 1300, 300, k.legenda));
        c10.negrito = true;
        c10.tamanho = 10;
        Controlo& c8 = g1.cabecalho.adiciona(campo(QStringLiteral("Field8"), 1400, 15, L - 1400, 300, semTabela(k.coluna)));
        c8.negrito = true;
        c8.tamanho = 10;
        g1.rodape.altura = 0;
        if (f.quebraPagina) {
            g1.rodape.novaPagina = NovaPagina::Depois;
            // Nothing follows the last group: its break leaves no empty page behind.
            r.rodapeRelatorio.visivel = false;
        }
    }

    // The third party: its code, name and own discount figures (the article listing shows
    // only the code and name).
    Grupo& g2 = r.adicionaGrupo(QStringLiteral("GroupHeader2"), QStringLiteral("XTERCEIRO"));
    g2.cabecalho.altura = 270;
    g2.cabecalho.manterJunto = true;
    Seccao& h2 = g2.cabecalho;
    h2.adiciona(campo(QStringLiteral("FCli"), xCod, 0, wCod, 255, QStringLiteral("CODTER"))).negrito = true;
    h2.adiciona(campo(QStringLiteral("FCliNome"), xNome, 0, wNome, 255, QStringLiteral("NOMETER"))).negrito = true;
    if (f.de != TipoDesconto::Artigo) {
        h2.adiciona(campo(QStringLiteral("FD1"), xD1, 0, wD, 255, QStringLiteral("DESC1TER"))).alinhamento =
            Qt::AlignRight | Qt::AlignVCenter;
        h2.adiciona(campo(QStringLiteral("FD2"), xD2, 0, wD, 255, QStringLiteral("DESC2TER"))).alinhamento =
            Qt::AlignRight | Qt::AlignVCenter;
    }
    g2.rodape.altura = 0;

    Seccao& d = r.detalhe;
    // In this kind the third party's header line is the whole output. The detail is hidden, so
    // several conditions of one third party still print a single line.
    if (f.de == TipoDesconto::Cliente) {
        d.visivel = false;
        d.altura = 0;
    } else {
        d.altura = 255;
        d.podeCrescer = false;
        const bool familia = f.de == TipoDesconto::Familia;
        // Code and description are set in by 200 under the third party's, and their widths are 200
        // less, so the right edges stay where the column headings end.
        d.adiciona(campo(QStringLiteral("FCod"), xCod + 200, 0, wCod - 200, 255,
                         familia ? QStringLiteral("COD_FAMILIA") : QStringLiteral("ART_COD")));
        d.adiciona(campo(QStringLiteral("FNome"), xNome + 200, 0, wNome - 200, 255,
                         familia ? QStringLiteral("ART_FAMILIA") : QStringLiteral("ART_NOME")));
        d.adiciona(campo(QStringLiteral("FDesc1"), xD1, 0, wD, 255, QStringLiteral("Valor1"))).alinhamento =
            Qt::AlignRight | Qt::AlignVCenter;
        d.adiciona(campo(QStringLiteral("FDesc2"), xD2, 0, wD, 255, QStringLiteral("Valor2"))).alinhamento =
            Qt::AlignRight | Qt::AlignVCenter;
        // The price stays a number and is formatted by the control, whereas the two discounts
        // reach the row as finished text because their unit changes from row to row.
        d.adiciona(campo(QStringLiteral("Field12"), xPreco, 0, wPreco, 255, QStringLiteral("DTE_PRECO"),
                         QStringLiteral("#,##0.0000")));
    }

    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), L - 3000, 30, 3000, 255, QStringLiteral("%1 de %2")));

    // The callback runs after this function has returned, so it takes its own copy of the name.
    const QString nomeMoeda = *moeda;
    auto aoBuscar = [nomeMoeda](Execucao&, Linha& row) {
        // The type is part of the key because two third parties of different types may have the
        // same code. Code 15 under types "A" and "B" gives "A/15" and "B/15", two groups instead
        // of one.
        row.define(QStringLiteral("XTERCEIRO"), row.valor(QStringLiteral("TIPOTER")).toString() + QLatin1Char('/')
                                                    + row.valor(QStringLiteral("CODTER")).toString());
        row.define(QStringLiteral("Valor1"),
                   valorEscala(row.valor(QStringLiteral("VPerc1")), row.valor(QStringLiteral("VTipo1")), nomeMoeda));
        row.define(QStringLiteral("Valor2"),
                   valorEscala(row.valor(QStringLiteral("VPerc2")), row.valor(QStringLiteral("VTipo2")), nomeMoeda));
    };
    return preparaListagem(db, std::move(r), consultaDescontos(f), aoBuscar);
}

// An empty type searches all types. Names are not made unique: two third parties with the same
// name give two entries, ordered by their code.
ResultadoDe<QStringList> nomesIniciados(QSqlDatabase db, const QString& texto, const QString& tipo)
{
    // The escape clause belongs to the LIKE just before it, so the type condition may only be
    // added after it.
    QString sql = QStringLiteral("SELECT NOMETER FROM vrelter WHERE NOMETER LIKE :padrao") + Dialecto::clausulaEscape();
    QVariantMap p{{QStringLiteral("padrao"), Dialecto::padraoLike(texto)}};
    if (!tipo.isEmpty()) {
        sql += QStringLiteral(" AND TIPOTER = :tipo");
        p.insert(QStringLiteral("tipo"), tipo);
    }
    sql += QStringLiteral(" ORDER BY NOMETER, CODTER");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::correNomeado(q, sql, p))
        return ModBD::falhaDe(q, db);
    QStringList nomes;
    while (q.next())
        nomes << (q.value(0).isNull() ? QString() : q.value(0).toString());
    // An error in the middle of reading also ends the loop. The check turns it into a failure, so
    // that a partly filled list is not returned as if it were complete.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return nomes;
}

} // namespace Listagens
