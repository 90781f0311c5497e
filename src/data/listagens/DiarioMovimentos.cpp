/*
 * Builds the movements journal, one printed row per document line. relatorioDiarioMovimentos
 * checks the filter, resolves the listing currency and gives preparaListagem the layout, the
 * statement, a callback for rows and one for sections. The row callback turns the raw columns into
 * figures and stores them back in the row under X names, which the layout prints and sums by name.
 * The section callback then reads the same row to show or hide controls. State kept between rows
 * lets a document's discount count once, which needs the lines of a document to arrive together,
 * as the statement orders them.
 */
#include "data/listagens/DiarioMovimentos.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/listagens/MovimentosArtigos.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"

#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// The last column starts at 8730 and is 1710 wide, which gives 10440; moving a column means
// changing this, the captions and the detail fields together.
constexpr double kLarguraDiaMov = 10440;
constexpr double kLinhaDiaMov = 270;

// ArredondaValor of a value read from a row: whole numbers (as some drivers return amounts
// without decimals) round as the number they are, without the detour through their text.
double arredondaDiaMov(const QVariant& v, int casas)
{
    switch (v.typeId()) {
    case QMetaType::Double: return ModMain::ArredondaValor(v.toDouble(), casas);
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 n = v.toLongLong();
        // Within this bound a double holds the integer exactly, so the cast loses nothing. Larger
        // integers leave the switch and go to the QVariant overload, as do texts and nulls.
        if (n > -(qint64(1) << 52) && n < (qint64(1) << 52))
            return ModMain::ArredondaValor(double(n), casas);
        break;
    }
    default: break;
    }
    return ModMain::ArredondaValor(v, casas);
}

// A null kind, as the LEFT JOIN gives when the document type is unknown, becomes an empty text and
// so is not a credit note.
bool eCreditoDiaMov(const QVariant& tipo2)
{
    return tipo2.toString().trimmed().toUpper() == QLatin1String("C");
}

// The columns a row hands to the figures, read once per run by name.
LinhaDiarioMovimentos entradaDiaMov(const Linha& l)
{
    static const QString tipo2 = QStringLiteral("DOC_TIPO2"), quantidade = QStringLiteral("QUANTIDADE_LS"),
                         preco = QStringLiteral("PRECO_LS"), d1c = QStringLiteral("DESC1_S"),
                         d2c = QStringLiteral("DESC2_S"), d1l = QStringLiteral("DESC1_LS"),
                         d2l = QStringLiteral("DESC2_LS"), marca = QStringLiteral("MARCA_S"),
                         cambio = QStringLiteral("CAMBIO_S"), casas = QStringLiteral("MOEDAS_ARRD"),
                         fin = QStringLiteral("DSCFIN_TD"), lin = QStringLiteral("DSCLIN_TD");
    LinhaDiarioMovimentos e;
    e.tipo2 = l.valor(tipo2);
    e.quantidade = l.valor(quantidade);
    e.preco = l.valor(preco);
    e.descontos[0] = l.valor(d1c);
    e.descontos[1] = l.valor(d2c);
    e.descontos[2] = l.valor(d1l);
    e.descontos[3] = l.valor(d2l);
    e.marca = l.valor(marca);
    e.cambio = l.valor(cambio);
    e.casas = l.valor(casas);
    e.descontoFinanceiro = l.valor(fin);
    e.descontoLinhas = l.valor(lin);
    return e;
}

// The run: the listing currency, and the document whose discount the total has already counted.
struct EstadoDiarioMovimentos : DiarioBase {
    bool escolhida = false;
    QVariant documentoAnterior;
    // documentoAnterior holds no key before the first row, so this flag makes that row count as a
    // new document whatever its key is.
    bool primeira = true;

    // Computes the row's figures and stores them under the names the layout binds to. For a
    // document of three lines with a discount of 12.50, XDESC is 12.50 on each line while
    // XDESCCONTA is 12.50, 0 and 0, so the grand total adds 12.50 and not 37.50.
    void buscaLinha(Linha& l)
    {
        // The row keeps its names in capitals: given so, they are not converted on every row.
        static const QString quant = QStringLiteral("XQUANT"), preco = QStringLiteral("XPRECO"),
                             desc = QStringLiteral("XDESC"), valor = QStringLiteral("XVALOR"),
                             valor2 = QStringLiteral("XVALOR2"), anulado = QStringLiteral("XANULADO"),
                             descConta = QStringLiteral("XDESCCONTA"), chave = QStringLiteral("CHAVE_CABECALHO");
        const ValoresDiarioMovimentos v = calculaLinhaDiarioMovimentos(entradaDiaMov(l), moeda, escolhida);
        l.define(quant, v.quantidade);
        l.define(preco, v.preco);
        l.define(desc, v.desconto);
        l.define(valor, v.valor);
        l.define(valor2, v.valorTotal);
        l.define(anulado, v.anulada);
        // Every line of a document prints the document's discount; the total counts it once.
        const QVariant documento = l.valor(chave);
        // Only the key of the row just before is compared, so a document whose lines were split by
        // another's would have its discount counted again.
        const bool novo = primeira || documento != documentoAnterior;
        primeira = false;
        documentoAnterior = documento;
        l.define(descConta, novo ? v.descontoTotal : 0.0);
    }
};

// Lays out the page. The names FQuant, FPreco, FDesc, FVal and LNul are looked up again by the
// section callback of relatorioDiarioMovimentos, so renaming one here without changing it there
// would leave it visible, or hidden, on the wrong lines.
Relatorio definicaoDiaMov(const FiltroDiarioMovimentos& f, const MoedaListagem& moeda)
{
    Relatorio r = novoRelatorio(QStringLiteral("Diário de movimentos"));
    // Half of the unused width goes to either side, which centres the columns.
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraDiaMov) / 2;
    const double w = kLarguraDiaMov;
    cabecalhoDiario(r,
                    Cabecalho{r.nome, QString(), f.empresa,
                              textoDatas(QStringLiteral("Movimentos desde "), f.de, QStringLiteral(" até "), f.ate),
                              f.dataImpressao ? f.hoje : QDate(), 40},
                    w,
                    {{0, 900, QStringLiteral("Data")},
                     {900, 450, QStringLiteral("Documento")},
                     {1350, 1080, QStringLiteral("Número")},
                     {2430, 1260, QStringLiteral("Artigo")},
                     {3690, 450, QStringLiteral("Arm")},
                     {4140, 450, QStringLiteral("Tip")},
                     {4590, 900, QStringLiteral("Terc.")},
                     {5490, 990, QStringLiteral("Quant."), true},
                     {6480, 1080, QStringLiteral("Preço"), true},
                     {7560, 1170, QStringLiteral("Total Desc."), true},
                     {8730, 1710, QStringLiteral("Valor Doc. / Mda"), true}});
    // The captions on a light-yellow ground; "Documento" is wider than its column and runs
    // into the number's, both a point smaller so that they fit side by side.
    for (Controlo& c : r.cabecalhoPagina.controlos) {
        // Controls of the page header other than the column captions keep their look.
        if (!c.nome.startsWith(QLatin1String("LCol")))
            continue;
        c.fundo = QColor(255, 255, 192);
        if (c.texto == QLatin1String("Documento")) {
            // From 900 the caption now reaches 1800, which is where the next one is made to start.
            c.rect.setWidth(900);
            c.tamanho = 7;
        } else if (c.texto == QStringLiteral("Número")) {
            // setLeft keeps the right edge, so the caption still ends at 2430 and shrinks from
            // 1080 to 630 wide.
            c.rect.setLeft(1800);
            c.tamanho = 7;
        }
    }

    const auto direita = [](Controlo& c) -> Controlo& {
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    };
    Seccao& d = r.detalhe;
    d.altura = kLinhaDiaMov;
    Controlo& data = d.adiciona(
        campo(QStringLiteral("FData"), 0, 0, 900, 255, QStringLiteral("DATA_DOC_LS"), QStringLiteral("dd-mm-yyyy")));
    data.tamanho = 7;
    data.alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("FDoc"), 900, 0, 450, 255, QStringLiteral("DOC_ABRV")));
    d.adiciona(campo(QStringLiteral("FNum"), 1350, 0, 1080, 255, QStringLiteral("NRDOC_LS")));
    d.adiciona(campo(QStringLiteral("Field23"), 2430, 0, 1260, 255, QStringLiteral("CODART_LS"))).tamanho = 7;
    // The two warehouses share the caption "Arm": 270 and 180 make up its 450.
    d.adiciona(campo(QStringLiteral("Field24"), 3690, 0, 270, 255, QStringLiteral("ARMAZEM_S")));
    d.adiciona(campo(QStringLiteral("Field25"), 3960, 0, 180, 255, QStringLiteral("ARMAZEM_2")));
    d.adiciona(campo(QStringLiteral("Field26"), 4140, 0, 450, 255, QStringLiteral("TIPTER_S")));
    d.adiciona(campo(QStringLiteral("Field27"), 4590, 0, 900, 255, QStringLiteral("NRCLI_S")));
    direita(d.adiciona(campo(QStringLiteral("FQuant"), 5490, 0, 990, 255, QStringLiteral("XQuant"))));
    direita(d.adiciona(campo(QStringLiteral("FPreco"), 6480, 0, 1080, 255, QStringLiteral("XPreco"),
                             QStringLiteral("#,##0.0000"))));
    direita(d.adiciona(campo(QStringLiteral("FDesc"), 7560, 0, 1170, 255, QStringLiteral("XDesc"),
                             QStringLiteral("#,##0.0000"))));
    direita(d.adiciona(campo(QStringLiteral("FVal"), 8730, 0, 1710, 255, QStringLiteral("XValor"),
                             QStringLiteral("#,##0.00"))));
    // Lines in 8 points; the date and the article code (set above) in 7.
    for (Controlo& c : d.controlos)
        c.tamanho = c.tamanho < 8 ? 7 : 8;
    // Added after the loop that sets the sizes, which would otherwise bring its 14.5 points down
    // to 8. It reaches the right edge (5310 + 5130 = 10440), over the figures that are hidden on a
    // cancelled line.
    Controlo& anulado = d.adiciona(texto(QStringLiteral("LNul"), 5310, 0, 5130, 255, QStringLiteral("Documento anulado")));
    // Hidden until the section callback finds a cancelled line.
    anulado.visivel = false;
    anulado.negrito = true;
    anulado.tamanho = 14.5;
    anulado.cor = Qt::red;
    anulado.alinhamento = Qt::AlignCenter;

    r.rodapePagina.altura = 450;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), w - 3000, 90, 3000, 255, QStringLiteral("%1 de %2")));

    Seccao& t = r.rodapeRelatorio;
    t.altura = 360;
    t.adiciona(linhaHorizontal(QStringLiteral("LinhaTotal"), 0, 15, w));
    const QColor verde(204, 255, 204);
    const auto total = [&](Controlo c) -> Controlo& {
        Controlo& k = t.adiciona(std::move(c));
        k.tamanho = 8;
        k.fundo = verde;
        k.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        return k;
    };
    Controlo& rotulo = t.adiciona(texto(QStringLiteral("Label52"), 4140, 60, 1170, 255, QStringLiteral("Total final:")));
    rotulo.negrito = true;
    rotulo.tamanho = 8;
    total(soma(QStringLiteral("FQuantT"), 5310, 60, 945, 255, QStringLiteral("XQuant"), AmbitoResumo::Relatorio, QString()));
    // Unit prices have no meaningful sum, so this is a plain field rather than a soma; it carries
    // the green ground across the price column.
    total(campo(QStringLiteral("FPrecoT"), 6255, 60, 1125, 255, QString()));
    // Sums XDescConta and not the printed XDesc, which repeats the document's discount on each of
    // its lines.
    total(soma(QStringLiteral("FDescT"), 7380, 60, 1170, 255, QStringLiteral("XDescConta"), AmbitoResumo::Relatorio,
               QString()));
    // XValor cannot be summed: with no currency chosen its rows may be in different currencies,
    // and it can hold the text "Erro". XValor2 is the same value in the listing currency.
    total(soma(QStringLiteral("FValT"), 8550, 60, 1890, 255, QStringLiteral("XValor2"), AmbitoResumo::Relatorio))
        .texto = QStringLiteral("%1 ") + moeda.nome;
    return r;
}

} // namespace

// Works in a fixed order: cancelled lines leave first, then the quantity gets its sign, lines
// without a rate leave, the discounts are taken off, and last comes the conversion or the
// rounding. With 3 units at 10, discounts of 10 and 5 per cent and the other two at zero, the
// value goes from 30 to 27 to 25.65.
ValoresDiarioMovimentos calculaLinhaDiarioMovimentos(const LinhaDiarioMovimentos& l, const MoedaListagem& moeda,
                                                     bool escolhida)
{
    ValoresDiarioMovimentos v;
    // Tested before the rate, so a cancelled document never prints "Erro". The amounts that feed
    // the totals keep the 0 of their declarations.
    if (Regras::anulado(l.marca)) {
        v.anulada = true;
        v.quantidade = 0.0;
        v.preco = 0.0;
        v.valor = QString();
        return v;
    }
    const double sinal = eCreditoDiaMov(l.tipo2) ? -1 : 1;
    // A null quantity leaves the column empty instead of printing 0. Adding 0.0 turns the negative
    // zero that -1 * 0 yields into a plain zero, so that no "-0" is printed; the sums below end in
    // + 0.0 for the same reason.
    if (!l.quantidade.isNull())
        v.quantidade = sinal * l.quantidade.toDouble() + 0.0;
    const std::optional<double> cambio = Dinheiro::cambio(l.cambio);
    if (!cambio) {
        // Without a rate nothing converts: the line counts its quantity only.
        v.erro = true;
        // The text takes the place of the numbers in the printed fields, while desconto,
        // descontoTotal and valorTotal stay at 0.
        v.preco = QStringLiteral("Erro");
        v.valor = QStringLiteral("Erro");
        return v;
    }
    // The quantity enters without sinal, which is applied once, to the finished figure; applying
    // it here as well would make credit notes positive again. A missing price counts as 0.
    double valor = l.preco.isNull() ? 0 : l.preco.toDouble() * Dinheiro::valorGuardado(l.quantidade);
    // Each percentage, rounded to 2 places, is taken from what the previous ones left: 200 less 10
    // per cent is 180, less 5 per cent is 171, not the 170 that 15 per cent at once would give.
    for (const QVariant& d : l.descontos)
        valor -= valor / 100 * arredondaDiaMov(d, 2);
    // A missing discount total leaves the document without discount.
    const bool semDesconto = l.descontoFinanceiro.isNull() || l.descontoLinhas.isNull();
    // Totals of 5 and 2 give 7, but 5 and a null give 0, not 5.
    const double desconto = semDesconto ? 0 : l.descontoFinanceiro.toDouble() + l.descontoLinhas.toDouble();
    // The result is dereferenced without a test, so this may be called only below the return for a
    // missing rate.
    const auto converte = [&](double x) {
        return *Dinheiro::converte(x, *cambio, Dinheiro::SemCambio::DeixaDeFora, moeda.casas, moeda.cambio);
    };
    // With a chosen currency, price, value and discount are all converted, so what is printed and
    // what is counted are the same number.
    if (escolhida) {
        v.preco = l.preco.isNull() ? 0.0 : converte(l.preco.toDouble());
        const double x = sinal * converte(valor) + 0.0;
        v.valor = x;
        v.valorTotal = x;
        // The discount converts as the value does, not left in the document's currency.
        v.desconto = sinal * converte(desconto) + 0.0;
        v.descontoTotal = v.desconto;
    } else {
        // A document whose currency is not in vrelmoe has a null here, which toInt turns into 0
        // places.
        const int casas = l.casas.toInt();
        v.preco = l.preco.isNull() ? 0.0 : arredondaDiaMov(l.preco, 4);
        // Rounding comes before the sign, so a credit note shows the same digits as an invoice of
        // that amount: 12.346 with 2 places gives 12.35 and -12.35.
        const double x = sinal * ModMain::ArredondaValor(valor, casas) + 0.0;
        v.valor = x;
        // Converts the rounded x, not the raw valor, so the total is built from the amounts that
        // were printed.
        v.valorTotal = converte(x) + 0.0;
        v.desconto = sinal * ModMain::ArredondaValor(desconto, casas) + 0.0;
        // The total adds every document's discount in the listing currency, as it adds the values.
        v.descontoTotal = converte(v.desconto) + 0.0;
    }
    return v;
}

// The inner joins drop headers without lines and lines without an existing article; the left joins
// keep a document whose type or currency is unknown, with nulls in those columns. Conditions are
// appended to the WHERE, so the ORDER BY has to stay last. CHAVE_CABECALHO in that ordering is
// what buscaLinha relies on to spot a new document.
Consulta consultaDiarioMovimentos(const FiltroDiarioMovimentos& f)
{
    Consulta c;
    // A reference into c, so what condicaoMovimento puts in it reaches the returned statement.
    QVariantMap& p = c.parametros;
    // From the headers of the period (their date is indexed) to their lines of existing articles.
    c.sql = QStringLiteral(
        "SELECT d.DOC_ABRV, d.DOC_TIPO2, l.NRDOC_LS, l.CAB_LINHA, l.DATA_DOC_LS, l.QUANTIDADE_LS, l.PRECO_LS, "
        "h.DESC1_S, h.DESC2_S, l.DESC1_LS, l.DESC2_LS, h.TIPTER_S, h.NRCLI_S, h.NOME_CLIENTE_S, l.CODART_LS, "
        "l.DESIGNACAO_LS, h.MARCA_S, h.CAMBIO_S, m.MOEDAS_ARRD, m.MOEDAS_TER, h.DSCFIN_TD, h.DSCLIN_TD, "
        "h.ARMAZEM_S, h.ARMAZEM_2, h.CHAVE_CABECALHO "
        "FROM vrelcabstk h INNER JOIN vrellinstk l ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
        "INNER JOIN vrelart a ON a.ART_COD = l.CODART_LS "
        "LEFT JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD "
        "LEFT JOIN vreldocstk d ON h.TIPO_DOC_S = d.DOC_COD "
        "WHERE h.DATA_DOC_S >= :de AND h.DATA_DOC_S < :ate "
        "AND h.TIPO_DOC_S >= :doTipo AND h.TIPO_DOC_S <= :aoTipo AND l.CODART_LS <> :semArtigo");
    p.insert(QStringLiteral("de"), f.de);
    // The whole last day, whatever time a date carries.
    p.insert(QStringLiteral("ate"), f.ate.isValid() ? f.ate.addDays(1) : f.ate);
    p.insert(QStringLiteral("doTipo"), f.doTipo);
    p.insert(QStringLiteral("aoTipo"), f.aoTipo);
    p.insert(QStringLiteral("semArtigo"), QString(QLatin1String("")));
    c.sql += condicaoMovimento(ListaMovimentos::Artigos, f.movimento, QStringLiteral("d"), p);
    if (!f.todosArmazens) {
        // A transfer is listed under either of its warehouses.
        c.sql += QStringLiteral(" AND (h.ARMAZEM_S = :armazem1 OR h.ARMAZEM_2 = :armazem2)");
        p.insert(QStringLiteral("armazem1"), f.armazem);
        p.insert(QStringLiteral("armazem2"), f.armazem);
    }
    // A document's lines stay together even beside another of the same date, kind and number.
    c.sql += QStringLiteral(" ORDER BY h.DATA_DOC_S, d.DOC_ABRV, h.NRDOC_S, h.CHAVE_CABECALHO, l.CAB_LINHA");
    return c;
}

// Refusals and failures return before the listing is prepared: first the filter, then the
// connection, then the currency.
ResultadoDe<PreparacaoRelatorio> relatorioDiarioMovimentos(QSqlDatabase db, const FiltroDiarioMovimentos& f)
{
    if (!f.temTipos)
        return Resultado::recusada(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"), {},
                                  Prompt::Icone::Critico);
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaMovimentosArtigos(db, f.moeda);
    // The failure is passed on as its base Resultado, because the caller expects a ResultadoDe of
    // another type.
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    // Shared with the row callback, which outlives this function. A new state for each call makes
    // the first row of a run start a new document.
    auto estado = std::make_shared<EstadoDiarioMovimentos>();
    estado->moeda = *moeda;
    estado->escolhida = f.moeda.escolhida;
    // Copied by value into the section callback, since moeda is a local that is gone when the
    // callback runs.
    const QString nomeMoeda = moeda->nome;
    const bool escolhida = f.moeda.escolhida;
    return preparaListagem(
        db, definicaoDiaMov(f, *moeda), consultaDiarioMovimentos(f),
        [estado](Execucao&, Linha& l) { estado->buscaLinha(l); },
        [nomeMoeda, escolhida](Execucao& ex, Seccao& s) {
            if (s.tipo != TipoSeccao::Detalhe)
                return;
            const Linha& l = ex.linha();
            // buscaLinha stored this field, so the row callback must have run for the row before
            // its section is formatted.
            const bool anulada = l.valor(QStringLiteral("XAnulado")).toBool();
            // The same controls serve one row after another, so visibility is set both ways each
            // time; otherwise a cancelled line would leave the next ones hidden.
            for (Controlo& c : s.controlos) {
                if (c.nome == QLatin1String("LNul"))
                    c.visivel = anulada;
                else if (c.nome == QLatin1String("FQuant") || c.nome == QLatin1String("FPreco")
                         || c.nome == QLatin1String("FDesc"))
                    c.visivel = !anulada;
                else if (c.nome == QLatin1String("FVal")) {
                    c.visivel = !anulada;
                    // The value is followed by its currency: the document's with none chosen.
                    c.texto = QStringLiteral("%1 ")
                              + (escolhida ? nomeMoeda : l.valor(QStringLiteral("MOEDAS_TER")).toString());
                }
            }
        });
}

} // namespace Listagens
