/*
 * Lists the document lines of a period grouped by article, with totals, and optionally by third
 * party within each article. relatorioDiarioArtigos resolves the currency first, since the layout
 * and the row computation both need it, then joins the layout, the query and two callbacks. The
 * first callback derives the X fields of each fetched row, which the layout's fields, sums and
 * some group keys read; the second adjusts the detail section to the current row. The filter's
 * grouping and its choice of code or description steer both the sort order and the group keys, so
 * the query and the layout have to change together.
 */
#include "data/listagens/DiarioArtigos.h"

#include "base/Dinheiro.h"

#include "data/listagens/MovimentosArtigos.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Formato.h"

#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// The filter's movimento is an index into this list and into kLetrasDArt, so the two must keep the
// same order: 2 is "Venda" here and V there.
const char* const kMovimentosDArt[] = {"Todos", "Compra", "Venda", "Entrada", "Saída",
                                       "Encomenda", "Transferência", "Abertura", "Produção"};
const char kLetrasDArt[] = " CVESNTAP";

// The grouping is an index into textosAgrupamentosDiarioArtigos: 1 and 3 are by third party, 2 and
// 3 show totals only. Any other value acts like 0, the detail by article.
bool porTerceiroDArt(int agrupamento)
{
    return agrupamento == 1 || agrupamento == 3;
}

bool soTotaisDArt(int agrupamento)
{
    return agrupamento == 2 || agrupamento == 3;
}

// The shown and summed fields of a row: the line computation of the article movements, with
// every quantity and value as stored (no sign by document kind).
void defineCamposDArt(Linha& l, const MoedaListagem& moeda, bool escolhida)
{
    QVariantMap dados;
    for (const char* c : {"QUANTIDADE_LS", "PRECO_LS", "DESC1_S", "DESC2_S", "DESC1_LS", "DESC2_LS", "MARCA_S",
                          "CAMBIO_S", "MOEDAS_ARRD"})
        dados.insert(QLatin1String(c), l.valor(QLatin1String(c)));
    const ValoresLinhaMovimento v = calculaLinhaMovimento(dados, moeda, escolhida);
    // Lower-case copies that serve as group keys in the layout without third parties, so that
    // "A10" and "a10" fall into one group. The group header prints the columns as stored.
    l.define(QStringLiteral("XCODART_LS"), l.valor(QStringLiteral("CODART_LS")).toString().toLower());
    l.define(QStringLiteral("XDESIGNACAO_LS"), l.valor(QStringLiteral("DESIGNACAO_LS")).toString().toLower());
    // Type and code together identify a third party, as in "C|12"; by code alone, a customer and a
    // supplier with the same number would share one group.
    l.define(QStringLiteral("XTerceiro"), l.valor(QStringLiteral("TIPTER_LS")).toString() + QLatin1Char('|')
                                              + l.valor(QStringLiteral("NRCLI_LS")).toString());
    l.define(QStringLiteral("XDescCab"),
             textoDescontosMovimento(l.valor(QStringLiteral("DESC1_S")), l.valor(QStringLiteral("DESC2_S"))));
    l.define(QStringLiteral("XDescLin"),
             textoDescontosMovimento(l.valor(QStringLiteral("DESC1_LS")), l.valor(QStringLiteral("DESC2_LS"))));
    l.define(QStringLiteral("XQUANTIDADE_LS"), v.quantidade);
    // The price and the value stay numbers (their fields format them); the value shows its
    // currency's name after it, a line without one the name alone.
    l.define(QStringLiteral("XPRECO_LS"), v.erro ? QVariant(QStringLiteral("Erro"))
                                        : v.preco.isNull() ? QVariant() : QVariant(Dinheiro::valorGuardado(v.preco)));
    // With a currency chosen every row carries its name; otherwise each row carries that of its
    // own document, empty when the left join found none.
    const QString nomeMoeda = escolhida ? moeda.nome : l.valor(QStringLiteral("MOEDAS_TER")).toString();
    // A row in error, cancelled or without a value gets a text in place of a number: with a
    // currency named EUR, "Erro EUR" for an error and " EUR" for the others.
    const bool temValor = !v.erro && !v.anulada && !v.valor.isNull();
    l.define(QStringLiteral("XValorTexto"), temValor ? QVariant(Dinheiro::valorGuardado(v.valor))
                                                     : QVariant((v.erro ? QStringLiteral("Erro") : QString())
                                                                + QLatin1Char(' ') + nomeMoeda));
    l.define(QStringLiteral("XNomeMoeda"), nomeMoeda);
    // The totals sum this field and not XValorTexto, which may hold text.
    l.define(QStringLiteral("XValor2"), v.valorTotal);
    l.define(QStringLiteral("XAnulado"), v.anulada);
}

Relatorio definicaoDArt(const FiltroDiarioArtigos& f, const MoedaListagem& moeda)
{
    const bool terceiro = porTerceiroDArt(f.agrupamento);
    const double w = terceiro ? 11160 : 15210;
    Relatorio r = novoRelatorio(QStringLiteral("Diário de artigos"), !terceiro);
    // The margins share what the columns leave of the page equally, which centres the listing.
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - w) / 2;
    const QString de = f.porDescricao ? f.doNome : f.doCodigo;
    const QString ate = f.porDescricao ? f.aoNome : f.aoCodigo;
    const QString intervalo = QStringLiteral("Do artigo ") + de + QStringLiteral(" ao artigo ") + ate
                              + textoDatas(QStringLiteral(", da data "), f.de, QStringLiteral(" à data "), f.ate);
    const QString fmt = QStringLiteral("#,##0.00");
    // Columns: document, number, date, [third party], quantity, price, discounts, value.
    struct Col {
        double x, largura;
        const char* titulo;
    };
    // Both layouts keep nine entries, so that an index means the same column in each: 4 is the
    // quantity, 8 the value. By third party the name column has no width and gets no title, as the
    // name moves to the group footer. The last column ends at the listing's width: 9450 + 1710 =
    // 11160 and 13590 + 1620 = 15210.
    const std::vector<Col> cs = terceiro
        ? std::vector<Col>{{0, 2790, "Documento"}, {2790, 1080, "N.º Doc."}, {3870, 990, "Data"}, {0, 0, ""},
                           {4860, 1080, "Quantidade"}, {5940, 990, "Preço"}, {6930, 1260, "Desc. Cab."},
                           {8190, 1260, "Desc. Lin."}, {9450, 1710, "Valor/Moeda"}}
        : std::vector<Col>{{0, 1710, "Documento"}, {1710, 1080, "Número"}, {2790, 990, "Data"}, {3780, 4950, "Cliente"},
                           {8730, 1080, "Quantidade"}, {9810, 1260, "Preço"}, {11070, 1260, "Desc. Cab."},
                           {12330, 1260, "Desc. Lin."}, {13590, 1620, "Valor/Moeda"}};
    std::vector<TituloColuna> titulos;
    for (size_t i = 0; i < cs.size(); ++i)
        if (cs[i].largura > 0)
            titulos.push_back({cs[i].x, cs[i].largura, QString::fromUtf8(cs[i].titulo), i >= 4});
    // With the print date switched off, an invalid date is passed in its place.
    cabecalhoDiario(r,
                    Cabecalho{r.nome, terceiro ? QStringLiteral("( Detalhado/Cliente )") : QStringLiteral("( Detalhado )"),
                              f.empresa, intervalo, f.imprimeData ? f.hoje : QDate(), 40},
                    w, titulos);

    const auto direita = [](Controlo& c) -> Controlo& {
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    };
    const QString quantFmt = terceiro ? QString() : fmt;
    // Lays out one totals row, for an article, a third party or the whole report: a label at the
    // place given, then the sums under the quantity and value columns. The caller names the two
    // sums, because a report can hold several such rows. The value is followed by the name of the
    // report's currency, whatever the currency of the rows.
    const auto totais = [&](Seccao& s, AmbitoResumo ambito, const QString& rotulo, double xr, double wr,
                            const char* nQuant, const char* nValor) {
        s.altura = 300;
        s.adiciona(texto(QStringLiteral("L") + QString::fromLatin1(nValor), xr, 15, wr, 255, rotulo)).negrito = true;
        direita(s.adiciona(soma(QString::fromLatin1(nQuant), cs[4].x, 15, cs[4].largura, 255,
                                QStringLiteral("XQUANTIDADE_LS"), ambito, quantFmt)));
        s.adiciona(soma(QString::fromLatin1(nValor), cs[8].x, 15, cs[8].largura, 255, QStringLiteral("XValor2"), ambito, fmt))
            .texto = QStringLiteral("%1 ") + moeda.nome;
    };

    // The key follows the column that consultaDiarioArtigos sorts by, code or description, so that
    // the rows of an article arrive together.
    const QString chave = terceiro ? (f.porDescricao ? QStringLiteral("DESIGNACAO_LS") : QStringLiteral("CODART_LS"))
                                   : (f.porDescricao ? QStringLiteral("XDESIGNACAO_LS") : QStringLiteral("XCODART_LS"));
    Grupo& g1 = r.adicionaGrupo(QStringLiteral("GroupHeader1"), chave);
    g1.cabecalho.nome = QStringLiteral("GroupHeader1");
    g1.rodape.nome = QStringLiteral("GroupFooter1");
    g1.cabecalho.altura = 300;
    g1.cabecalho.adiciona(texto(QStringLiteral("LCodigo"), 0, 15, 800, 255, QStringLiteral("Código:"))).negrito = true;
    g1.cabecalho.adiciona(campo(QStringLiteral("FCodigo"), 800, 15, 1900, 255, QStringLiteral("CODART_LS")));
    g1.cabecalho.adiciona(texto(QStringLiteral("LNome"), 2790, 15, 700, 255, QStringLiteral("Nome:"))).negrito = true;
    g1.cabecalho.adiciona(campo(QStringLiteral("FNome"), 3500, 15, w - 3500, 255, QStringLiteral("DESIGNACAO_LS")));
    if (terceiro) {
        // The article's footer is filled before the second group is added, because adding a group
        // can move the existing ones; g1 must not be used after that.
        totais(g1.rodape, AmbitoResumo::Grupo, QStringLiteral("Total artigo:"), 3690, 1170, "Field3", "Field7");
        Grupo& g2 = r.adicionaGrupo(QStringLiteral("GroupHeader2"), QStringLiteral("XTerceiro"));
        g2.cabecalho.nome = QStringLiteral("GroupHeader2");
        g2.rodape.nome = QStringLiteral("GroupFooter2");
        totais(g2.rodape, AmbitoResumo::Grupo, QStringLiteral("Total cliente:"), 0, 1170, "FQuantiS", "FValorS");
        // The second group's header gets no controls, so the third party is named here, beside its
        // totals.
        g2.rodape.adiciona(campo(QStringLiteral("FNomeCli"), 1170, 15, 3690, 255, QStringLiteral("NOME_CLIENTE_S")));
    } else {
        totais(g1.rodape, AmbitoResumo::Grupo, QStringLiteral("Total artigo:"), 0, 2000, "FQuantiS", "FValorS");
    }

    Seccao& d = r.detalhe;
    d.altura = 255;
    // Under the totals-only groupings just the rows are hidden; the group headers and footers
    // stay.
    d.visivel = !soTotaisDArt(f.agrupamento);
    d.adiciona(campo(QStringLiteral("FDoc"), cs[0].x, 0, cs[0].largura, 255, QStringLiteral("DOC_NOME")));
    // By third party the number and date come from the document's header, otherwise from the line
    // itself; the query selects both pairs.
    d.adiciona(campo(QStringLiteral("FNDoc"), cs[1].x, 0, cs[1].largura, 255,
                     terceiro ? QStringLiteral("NRDOC_S") : QStringLiteral("NRDOC_LS")));
    d.adiciona(campo(QStringLiteral("FData"), cs[2].x, 0, cs[2].largura, 255,
                     terceiro ? QStringLiteral("DATA_DOC_S") : QStringLiteral("DATA_DOC_LS"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    if (!terceiro)
        d.adiciona(campo(QStringLiteral("FCliente"), cs[3].x, 0, cs[3].largura, 255, QStringLiteral("NOME_CLIENTE_S")));
    direita(d.adiciona(campo(QStringLiteral("FQuanti"), cs[4].x, 0, cs[4].largura, 255, QStringLiteral("XQUANTIDADE_LS"),
                             quantFmt)));
    direita(d.adiciona(campo(QStringLiteral("FPreco"), cs[5].x, 0, cs[5].largura, 255, QStringLiteral("XPRECO_LS"), fmt)));
    direita(d.adiciona(campo(QStringLiteral("FDesCab"), cs[6].x, 0, cs[6].largura, 255, QStringLiteral("XDescCab"))));
    direita(d.adiciona(campo(QStringLiteral("FDesLin"), cs[7].x, 0, cs[7].largura, 255, QStringLiteral("XDescLin"))));
    direita(d.adiciona(campo(QStringLiteral("FValor"), cs[8].x, 0, cs[8].largura, 255, QStringLiteral("XValorTexto"), fmt)));
    // Lies over the quantity and the columns after it, and stays hidden until the section callback
    // finds a cancelled row.
    Controlo& anulado = d.adiciona(texto(QStringLiteral("LNul"), cs[4].x, 0, 3000, 255, QStringLiteral("Documento anulado")));
    anulado.visivel = false;
    anulado.negrito = true;

    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), w - 3000, 30, 3000, 255, QStringLiteral("%1 de %2")));
    // The label stands where the article footer has its own. By third party it ends where the
    // quantity begins, 3690 + 1170 = 4860.
    totais(r.rodapeRelatorio, AmbitoResumo::Relatorio, QStringLiteral("Total:"), terceiro ? 3690 : 0,
           terceiro ? 1170 : 2000, "FQuantiT", "FValorT");
    r.rodapeRelatorio.adiciona(linhaHorizontal(QStringLiteral("LinhaTotal"), cs[4].x, 0, w - cs[4].x));
    return r;
}

} // namespace

QStringList textosAgrupamentosDiarioArtigos()
{
    return {QStringLiteral("Detalhe/Artigo"), QStringLiteral("Detalhe/Terceiro"), QStringLiteral("Total/Artigo"),
            QStringLiteral("Total/Terceiro")};
}

QStringList textosMovimentosDiarioArtigos()
{
    QStringList r;
    for (const char* m : kMovimentosDArt)
        r << QString::fromUtf8(m);
    return r;
}

Consulta consultaDiarioArtigos(const FiltroDiarioArtigos& f)
{
    Consulta c;
    QVariantMap& p = c.parametros;
    // From the headers of the period (their date is indexed) to their lines of existing articles.
    c.sql = QStringLiteral(
        "SELECT l.CODART_LS, l.DESIGNACAO_LS, d.DOC_NOME, h.TIPO_DOC_S, h.NRDOC_S, h.DATA_DOC_S, l.NRDOC_LS, "
        "l.DATA_DOC_LS, h.NOME_CLIENTE_S, l.TIPTER_LS, l.NRCLI_LS, l.QUANTIDADE_LS, l.PRECO_LS, h.DESC1_S, h.DESC2_S, "
        "l.DESC1_LS, l.DESC2_LS, m.MOEDAS_TER, m.MOEDAS_ARRD, h.MARCA_S, h.CAMBIO_S "
        "FROM vrelcabstk h INNER JOIN vrellinstk l ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
        "INNER JOIN vrelart a ON a.ART_COD = l.CODART_LS "
        "LEFT JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD "
        "LEFT JOIN vreldocstk d ON h.TIPO_DOC_S = d.DOC_COD "
        "WHERE h.DATA_DOC_S >= :de AND h.DATA_DOC_S < :ate");
    p.insert(QStringLiteral("de"), f.de);
    // The end is exclusive and one day on: a period to 31 January takes everything before 1
    // February, whatever time a date carries.
    p.insert(QStringLiteral("ate"), f.ate.isValid() ? f.ate.addDays(1) : f.ate);
    // Only 1 to 8 filter; 0 and indexes outside the list leave all movements in. With a filter,
    // documents of unknown type drop out too, since their DOC_TIPO is Null.
    if (f.movimento > 0 && f.movimento < int(std::size(kMovimentosDArt))) {
        c.sql += QStringLiteral(" AND d.DOC_TIPO = :movTipo");
        p.insert(QStringLiteral("movTipo"), QString(QLatin1Char(kLetrasDArt[f.movimento])));
    }
    const QString coluna = f.porDescricao ? QStringLiteral("l.DESIGNACAO_LS") : QStringLiteral("l.CODART_LS");
    c.sql += condicaoIntervalo(coluna, f.porDescricao ? f.doNome : f.doCodigo, f.porDescricao ? f.aoNome : f.aoCodigo,
                               QStringLiteral("art"), p);
    c.sql += QStringLiteral(" ORDER BY ") + coluna;
    // Follows the article directly and matches the parts of XTerceiro; without it one third
    // party's rows would be split over several groups.
    if (porTerceiroDArt(f.agrupamento))
        c.sql += QStringLiteral(", l.TIPTER_LS, l.NRCLI_LS");
    c.sql += QStringLiteral(", h.TIPO_DOC_S, h.NRDOC_S");
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioDiarioArtigos(QSqlDatabase db, const FiltroDiarioArtigos& f)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaMovimentosArtigos(db, f.moeda);
    // The failure is passed on through its base type, because the two results hold different
    // values.
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    // Shared with the row callback, which holds its own reference and so can still read the
    // currency after this function has returned.
    auto estado = std::make_shared<DiarioBase>();
    estado->moeda = *moeda;
    const bool escolhida = f.moeda.escolhida;
    return preparaListagem(
        db, definicaoDArt(f, *moeda), consultaDiarioArtigos(f),
        [estado, escolhida](Execucao&, Linha& l) { defineCamposDArt(l, estado->moeda, escolhida); },
        [](Execucao& ex, Seccao& s) {
            // The other sections have neither the cancelled notice nor a value of a single row.
            if (s.tipo != TipoSeccao::Detalhe)
                return;
            // Set for each row in both directions, so the notice does not stay on after a
            // cancelled one.
            if (Controlo* n = s.controlo(QStringLiteral("LNul")))
                n->visivel = ex.linha().valor(QStringLiteral("XAnulado")).toBool();
            valorComMoeda(s, QStringLiteral("FValor"), ex.linha().valor(QStringLiteral("XValorTexto")),
                          ex.linha().valor(QStringLiteral("XNomeMoeda")).toString());
        });
}

} // namespace Listagens
