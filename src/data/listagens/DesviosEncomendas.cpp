/*
 * Compares the date promised for each order line with the dates of the documents that delivered
 * it. relatorioDesvios checks its input, then hands the statement from consultaDesvios to a
 * FonteDesvios beside the layout from definicaoDesvios. As each row is fetched the source adds
 * XDias, the deviation in days, which the detail section prints and both group footers average.
 * The layout groups on CODTER and CAB_NUMERO, so the query's sort order has to keep the rows of a
 * party, and of an order, next to each other.
 */
#include "data/listagens/DesviosEncomendas.h"

#include "base/Campos.h"
#include "data/ConsultaLayout.h"
#include "data/listagens/ConsultaEncomendas.h"
#include "platform/relatorios/Construtores.h"

namespace Listagens {

using namespace Relatorios;

namespace {

// The right edge of the last column, 9720 + 720 = 10440; the horizontal lines and the page number
// are placed from it, so it has to follow a change in the column widths.
constexpr double kLarguraDesvios = 10440;

// The rows of the listing with their deviation, and the footers' averages left empty where no
// row of theirs has one.
class FonteDesvios final : public FonteSql {
public:
    using FonteSql::FonteSql;

    // XDias can only be worked out once the base class has filled the row's two dates. Any result
    // other than a row is passed on with nothing defined.
    Busca buscaLinha(Execucao& ex, Linha& l) override
    {
        const Busca b = FonteSql::buscaLinha(ex, l);
        if (b == Busca::Linha)
            l.define(QStringLiteral("XDias"), diasDesvio(l.valor(QStringLiteral("dataent")),
                                                         l.valor(QStringLiteral("DATA_DOC_S"))));
        return b;
    }

    void formata(Execucao& ex, Seccao& s) override
    {
        // Shows an average only when its hidden counter is above zero: an order with two
        // undelivered lines has two Null deviations, so its average is hidden. The flag is written
        // both ways, so one group's state does not carry over to the next.
        const auto media = [&](const char* controlo, const char* contagem) {
            if (Controlo* c = s.controlo(QString::fromLatin1(controlo)))
                c->visivel = ex.resumo(QString::fromLatin1(contagem)).toLongLong() > 0;
        };
        if (s.nome == QLatin1String("GroupFooter2"))
            media("FMediaEnc", "FContaEnc");
        else if (s.nome == QLatin1String("GroupFooter1"))
            media("FMediaTer", "FContaTer");
        FonteSql::formata(ex, s);
    }
};

Relatorio definicaoDesvios(const FiltroDesviosEncomendas& f)
{
    Relatorio r = novoRelatorio(QStringLiteral("Desvios Encomendas"));
    definePagina(r, false);
    const double w = kLarguraDesvios;
    cabecalhoPadrao(r,
                    Cabecalho{r.nome, QString(), f.empresa,
                              QStringLiteral("Encomendas de %1 a %2")
                                  .arg(f.de.toString(QStringLiteral("dd-MM-yyyy")),
                                       f.ate.toString(QStringLiteral("dd-MM-yyyy"))),
                              f.hoje, 0, 11},
                    w);
    // One table drives both the titles and the detail fields, which keeps them aligned. Each x is
    // the previous x plus its width (4680 + 1260 = 5940). The field name also forms the control
    // names and must be a column of the query or XDias.
    const struct {
        const char* titulo;
        const char* campo;
        const char* formato;
        double x, largura;
    } colunas[] = {
        {"Artigo", "DESIGNACAO_LS", "", 0, 4680},
        {"Qtd encomenda", "QUANTIDADE_LS", "#,##0.###", 4680, 1260},
        {"Qtd entregue", "QUANTIDADE_LS2", "#,##0.###", 5940, 1260},
        {"Data Prevista", "dataent", "dd-mm-yyyy", 7200, 1260},
        {"Data Entrega", "DATA_DOC_S", "dd-mm-yyyy", 8460, 1260},
        {"Desvio", "XDias", "#,##0", 9720, 720},
    };
    Seccao& ph = r.cabecalhoPagina;
    for (const auto& c : colunas) {
        Controlo& t = ph.adiciona(texto(QStringLiteral("L%1").arg(QString::fromLatin1(c.campo)), c.x, 1650, c.largura,
                                        255, QString::fromUtf8(c.titulo)));
        t.negrito = true;
        t.tamanho = 7;
        // An empty format marks a text column, whose title goes left; titles of numbers and dates
        // go right.
        t.alinhamento = (*c.formato ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    ph.adiciona(linhaHorizontal(QStringLiteral("LinhaTitulos"), 0, 1935, w));
    ph.altura = 1980;

    const bool soTerceiros = f.detalhe == DetalheDesvios::Cliente;
    const bool soEncomendas = f.detalhe == DetalheDesvios::Encomenda;

    // The party: by code even when listed by name, so that two parties of one name stay two.
    // Both groups first: adding one moves the others.
    r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("CODTER"));
    // Grouped by the header's key and not by the printed number, so that two orders showing the
    // same number stay two.
    r.adicionaGrupo(QStringLiteral("GroupHeader2"), QStringLiteral("CAB_NUMERO"));
    Grupo& g1 = r.grupos[0];
    Grupo& g2 = r.grupos[1];
    g1.cabecalho.nome = QStringLiteral("GroupHeader1");
    g1.rodape.nome = QStringLiteral("GroupFooter1");
    g1.cabecalho.altura = 285;
    // The level of detail only hides sections; the query and the groups stay the same. Listing
    // parties leaves just the party footer, which then prints the name. Listing orders keeps the
    // party header and the order footer, which then prints the document.
    g1.cabecalho.visivel = !soTerceiros;
    g1.cabecalho.adiciona(campo(QStringLiteral("FNomeTer"), 0, 0, 7200, 285, QStringLiteral("NOMETER"))).negrito = true;
    Controlo& cod = g1.cabecalho.adiciona(campo(QStringLiteral("FCodTer"), 7200, 0, 3240, 285, QStringLiteral("CODTER")));
    cod.negrito = true;

    g2.cabecalho.nome = QStringLiteral("GroupHeader2");
    g2.rodape.nome = QStringLiteral("GroupFooter2");
    g2.cabecalho.altura = 255;
    g2.cabecalho.visivel = !soTerceiros && !soEncomendas;
    g2.cabecalho.adiciona(campo(QStringLiteral("FDocAbrv"), 0, 0, 450, 255, QStringLiteral("DOC_ABRV")));
    g2.cabecalho.adiciona(campo(QStringLiteral("FNrDoc"), 450, 0, 1440, 255, QStringLiteral("NRDOC_LS")));

    Seccao& d = r.detalhe;
    d.altura = 285;
    d.visivel = !soTerceiros && !soEncomendas;
    for (const auto& c : colunas) {
        Controlo& x = d.adiciona(campo(QStringLiteral("F%1").arg(QString::fromLatin1(c.campo)), c.x, 0, c.largura, 285,
                                       QString::fromLatin1(c.campo), QString::fromLatin1(c.formato)));
        x.tamanho = 8;
    }

    // The order's own average deviation; the order itself shown when only orders are listed.
    Seccao& f2 = g2.rodape;
    f2.altura = 285;
    f2.visivel = !soTerceiros;
    Controlo& abrv = f2.adiciona(campo(QStringLiteral("FDocAbrvR"), 0, 0, 450, 285, QStringLiteral("DOC_ABRV")));
    abrv.visivel = soEncomendas;
    Controlo& nr = f2.adiciona(campo(QStringLiteral("FNrDocR"), 450, 0, 1440, 285, QStringLiteral("NRDOC_LS")));
    nr.visivel = soEncomendas;
    Controlo& rot = f2.adiciona(texto(QStringLiteral("LDesvioEnc"), 7470, 0, 2250, 285,
                                      QStringLiteral("Desvio total encomenda")));
    rot.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    rot.tamanho = 8;
    // The average runs over rows, and a line has one row per delivering line. A line delivered in
    // two parts, 2 and 4 days late, and another on time give (2 + 4 + 0) / 3 = 2.
    f2.adiciona(soma(QStringLiteral("FMediaEnc"), 9720, 0, 720, 285, QStringLiteral("XDias"), AmbitoResumo::Grupo,
                     QStringLiteral("#,##0"), Resumo::Media))
        .negrito = true;
    // Never printed: it exists for FonteDesvios::formata, which finds it by this name.
    f2.adiciona(soma(QStringLiteral("FContaEnc"), 0, 0, 0, 0, QStringLiteral("XDias"), AmbitoResumo::Grupo,
                     QString(), Resumo::Contagem))
        .visivel = false;

    // The party's average over its rows that have a deviation.
    Seccao& f1 = g1.rodape;
    f1.altura = 405;
    f1.adiciona(linhaHorizontal(QStringLiteral("LinhaTer"), 0, 30, w)).visivel = !soTerceiros;
    Controlo& nomeTer = f1.adiciona(campo(QStringLiteral("FNomeTerR"), 0, 60, 7200, 285, QStringLiteral("NOMETER")));
    nomeTer.visivel = soTerceiros;
    f1.adiciona(campo(QStringLiteral("FCodTerR"), 7200, 60, 1260, 285, QStringLiteral("CODTER")));
    // Taken over the party's rows, not over its order averages: an order with deviations 0, 0, 0
    // and another with 4 give 1, not 2.
    f1.adiciona(soma(QStringLiteral("FMediaTer"), 9720, 60, 720, 285, QStringLiteral("XDias"), AmbitoResumo::Grupo,
                     QStringLiteral("#,##0"), Resumo::Media))
        .negrito = true;
    f1.adiciona(soma(QStringLiteral("FContaTer"), 0, 0, 0, 0, QStringLiteral("XDias"), AmbitoResumo::Grupo, QString(),
                     Resumo::Contagem))
        .visivel = false;

    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), w - 3000, 30, 3000, 255, QStringLiteral("%1 de %2")));
    return r;
}

} // namespace

// Promised on the 10th and delivered on the 13th gives 3, delivered on the 8th gives -2. A missing
// date gives Null and not 0, which would count as a delivery on time.
QVariant diasDesvio(const QVariant& prometida, const QVariant& entrega)
{
    const QDate p = Campos::dataDeCampo(prometida);
    const QDate e = Campos::dataDeCampo(entrega);
    if (!p.isValid() || !e.isValid())
        return QVariant();
    return double(p.daysTo(e));
}

Consulta consultaDesvios(const FiltroDesviosEncomendas& f)
{
    Consulta c;
    QVariantMap& p = c.parametros;
    // The inner joins drop order lines without a document type, header or party. The delivery is
    // matched in the ON clause of a left join, so an undelivered line survives with Null in the
    // columns of e and ec, which the state filter below relies on.
    c.sql = QStringLiteral(
                "SELECT o.CAB_NUMERO, dt.DOC_ABRV, o.NRDOC_LS, o.CODART_LS, o.DESIGNACAO_LS, c.dataent, ec.DATA_DOC_S,"
                " o.QUANTIDADE_LS, e.QUANTIDADE_LS AS QUANTIDADE_LS2, o.PRECO_LS, o.DESC1_LS, o.DESC2_LS, t.CODTER,"
                " t.NOMETER"
                " FROM vrellinstk o"
                " INNER JOIN vreldocstk dt ON dt.DOC_COD = o.TIPO_DOC_LS"
                " INNER JOIN vrelcabstk c ON c.CHAVE_CABECALHO = o.CAB_NUMERO"
                " INNER JOIN vrelter t ON t.TIPOTER = c.TIPTER_S AND t.CODTER = c.NRCLI_S"
                " LEFT JOIN vrellinstk e ON %1"
                " LEFT JOIN vrelcabstk ec ON ec.CHAVE_CABECALHO = e.CAB_NUMERO"
                " WHERE o.CODART_LS <> '' AND dt.DOC_TIPO = :tipoEncomenda AND t.TIPOTER = :tipo")
                .arg(condicaoEntregaEncomenda(QStringLiteral("e"), QStringLiteral("o")));
    p.insert(QStringLiteral("tipoEncomenda"), QStringLiteral("N"));
    p.insert(QStringLiteral("tipo"), f.tipoTerceiro);
    // Either order ends in CODTER, the first group's key; sorting by name alone would mix the rows
    // of two parties that share one.
    QString ordem;
    if (f.porNome) {
        c.sql += condicaoIntervalo(QStringLiteral("t.NOMETER"), f.doNome, f.aoNome, QStringLiteral("nome"), p);
        ordem = QStringLiteral("t.NOMETER, t.CODTER");
    } else {
        c.sql += QStringLiteral(" AND t.CODTER >= :doCodigo AND t.CODTER <= :aoCodigo");
        p.insert(QStringLiteral("doCodigo"), f.doCodigo);
        p.insert(QStringLiteral("aoCodigo"), f.aoCodigo);
        ordem = QStringLiteral("t.CODTER");
    }
    // The orders' own dates, the whole last day whatever time a date carries.
    c.sql += QStringLiteral(" AND c.DATA_DOC_S >= :de AND c.DATA_DOC_S < :ateSeguinte");
    p.insert(QStringLiteral("de"), f.de);
    // An exclusive bound on the next day: for an end date of 31 January, a document of the 31st at
    // 17:00 is still before 1 February.
    p.insert(QStringLiteral("ateSeguinte"), f.ate.isValid() ? f.ate.addDays(1) : f.ate);
    // Pending means that no delivering line exists at all, so a line delivered in part counts as
    // delivered. In the last case a Null date makes the comparison fail, which leaves out
    // undelivered lines and orders without a promised date.
    switch (f.estado) {
    case EstadoDesvios::Todos: break;
    case EstadoDesvios::Pendentes: c.sql += QStringLiteral(" AND e.CAB_NUMERO IS NULL"); break;
    case EstadoDesvios::Entregues: c.sql += QStringLiteral(" AND e.CAB_NUMERO IS NOT NULL"); break;
    // Late: the delivering document after the promised date (both known).
    case EstadoDesvios::SoDesvios: c.sql += QStringLiteral(" AND ec.DATA_DOC_S > c.dataent"); break;
    }
    // Within an order the latest deliveries, and so the greatest delays, first.
    c.sql += QStringLiteral(" ORDER BY ") + ordem
             + QStringLiteral(", o.NRDOC_LS, o.CAB_NUMERO, ec.DATA_DOC_S DESC, o.CAB_LINHA, e.CAB_NUMERO, e.CAB_LINHA");
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioDesvios(QSqlDatabase db, const FiltroDesviosEncomendas& f)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    // Both dates are required here because the statement has no form without a period.
    if (!f.de.isValid() || !f.ate.isValid())
        return Resultado::falha(QStringLiteral("Indique as datas das encomendas."));
    const Consulta c = consultaDesvios(f);
    PreparacaoRelatorio prep;
    prep.relatorio = definicaoDesvios(f);
    prep.definicao = std::make_unique<FonteDesvios>(std::make_unique<ModBD::ConsultaLayout>(db), c.sql, c.parametros);
    return prep;
}

} // namespace Listagens
