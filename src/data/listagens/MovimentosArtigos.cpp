/*
 * Builds the article movements report: one SQL statement reads the document lines of a period,
 * each row is turned into shown and summed amounts, and a layout groups them by article, third
 * party or salesman on one or two levels. A grouping's index picks an entry of one table, and that
 * entry drives the statement's order, the report's groups and which sections show. The entry point
 * checks the filter and the connection, settles the currency, then hands layout, statement and two
 * callbacks to preparaListagem. The row callback fills the X fields that the layout's controls
 * name; the section callback fills in average prices and the cancelled mark. Control names and X
 * field names are plain strings shared between these parts, so a rename must be made in each of
 * them.
 */
#include "data/listagens/MovimentosArtigos.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Formato.h"
#include "data/regras/EstadoDocumento.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// The printed width. The column positions in definicaoMovArt add up to it (the last column starts
// at 8550 and is 1890 wide), so widening a column means changing this or another column.
constexpr double kLarguraMovArt = 10440;

// A grouping key: the code column and the name column of articles, third parties or salesmen.
struct ChaveMovArt {
    // codigo and nome are the column names in the result, read from a row; codigoSql and nomeSql
    // are the same columns with their table alias, for use inside the statement. Each pair must
    // point at the same column, or the rows would be sorted by one thing and grouped by another.
    const char* codigo;
    const char* nome;
    const char* codigoSql;
    const char* nomeSql;
    const char* total;     // the caption of its total line
};

// The article's name is the text stored on the document line, not the one in vrelart. Grouped by
// name, lines of one article with different texts therefore form different groups, and different
// articles with the same text share one.
const ChaveMovArt kArtigo{"CODART_LS", "DESIGNACAO_LS", "l.CODART_LS", "l.DESIGNACAO_LS", "TOTAL ARTIGO"};
const ChaveMovArt kTerceiro{"NRCLI_S", "NOME_CLIENTE_S", "h.NRCLI_S", "h.NOME_CLIENTE_S", "TOTAL CLIENTE"};
const ChaveMovArt kVendedor{"VENDE_COD", "VENDE_TER", "v.VENDE_COD", "v.VENDE_TER", "TOTAL VENDEDOR"};

// One entry per grouping. exterior and interior point at the static keys above, so their addresses
// can be compared, as consultaMovimentosArtigos does to choose a second sort key.
struct AgrupamentoMovArt {
    const char* texto;
    const ChaveMovArt* exterior;
    const ChaveMovArt* interior;   // none in the one-level groupings
    bool detalhe;
};

// The position of an entry is the value held in the filter's agrupamento. agrupamentoPorVendedor
// repeats the positions that use kVendedor, so inserting or moving an entry means changing its
// list too.
const AgrupamentoMovArt kAgrupamentosMovArt[kAgrupamentosArtigos] = {
    {"Detalhe/Artigo/Terceiro", &kArtigo, &kTerceiro, true},
    {"Detalhe/Terceiro/Artigo", &kTerceiro, &kArtigo, true},
    {"Detalhe/Artigo/Vendedor", &kArtigo, &kVendedor, true},
    {"Detalhe/Vendedor/Artigo", &kVendedor, &kArtigo, true},
    {"Total/Artigo/Terceiro", &kArtigo, &kTerceiro, false},
    {"Total/Terceiro/Artigo", &kTerceiro, &kArtigo, false},
    {"Total/Artigo/Vendedor", &kArtigo, &kVendedor, false},
    {"Total/Vendedor/Artigo", &kVendedor, &kArtigo, false},
    {"Total/Artigo", &kArtigo, nullptr, false},
    {"Total/Terceiro", &kTerceiro, nullptr, false},
    {"Total/Vendedor", &kVendedor, nullptr, false},
};

const AgrupamentoMovArt& agrupamentoMovArt(int i)
{
    // An index outside the table falls back to entry 0. agrupamentoPorVendedor answers false for
    // such an index, which agrees with that entry's keys (article and third party).
    return kAgrupamentosMovArt[i >= 0 && i < kAgrupamentosArtigos ? i : 0];
}

// A percentage or a rate as the report reads it: rounded half up, missing or negative as 0.
double lePositivoMovArt(const QVariant& v, int casas)
{
    if (v.isNull())
        return 0;
    // Rounding comes before the sign test, so a tiny positive value that rounds to 0 counts as no
    // discount.
    const double x = ModMain::ArredondaValor(v, casas);
    return x > 0 ? x : 0;
}

QString numeroLocalMovArt(double v)
{
    // The separator option is set on a local copy of the default locale. The shortest form drops
    // trailing zeros: 10 gives "10", and 2.5 gives "2,5" where the locale uses a decimal comma.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', QLocale::FloatingPointShortest);
}

bool eCreditoMovArt(const QVariant& tipo2)
{
    // Blanks around the letter and its case do not matter. A missing type, as the left join on
    // vreldocstk can give, is not a credit.
    return tipo2.toString().trimmed().toUpper() == QLatin1String("C");
}

// The shown and summed fields of a row.
void defineCamposMovArt(Linha& l, const MoedaListagem& moeda, bool escolhida, const AgrupamentoMovArt& a)
{
    // Copies the columns that calculaLinhaMovimento reads into a plain map, so the calculation
    // does not depend on a report row. A column missing from this list would reach it as null
    // without any error, so a new input must be added here as well.
    QVariantMap dados;
    for (const char* c : {"DOC_TIPO2", "QUANTIDADE_LS", "PRECO_LS", "DESC1_S", "DESC2_S", "DESC1_LS", "DESC2_LS",
                          "MARCA_S", "CAMBIO_S", "MOEDAS_ARRD"})
        dados.insert(QLatin1String(c), l.valor(QLatin1String(c)));
    const ValoresLinhaMovimento v = calculaLinhaMovimento(dados, moeda, escolhida);
    l.define(QStringLiteral("XQuant"), v.quantidade);
    // A line without a usable rate shows the word "Erro" in place of its price and value, while
    // its quantity is still shown and summed.
    l.define(QStringLiteral("XPreco"), v.erro ? QVariant(QStringLiteral("Erro")) : v.preco);
    l.define(QStringLiteral("XDescCab"), textoDescontosMovimento(l.valor(QStringLiteral("DESC1_S")),
                                                                 l.valor(QStringLiteral("DESC2_S"))));
    l.define(QStringLiteral("XDescLin"), textoDescontosMovimento(l.valor(QStringLiteral("DESC1_LS")),
                                                                 l.valor(QStringLiteral("DESC2_LS"))));
    l.define(QStringLiteral("XValor"), v.erro ? QVariant(QStringLiteral("Erro")) : v.valor);
    l.define(QStringLiteral("XValor2"), v.valorTotal);
    // With a chosen currency the amounts have been converted, so its name is shown; otherwise they
    // stay in the document's own currency and carry that one's name.
    const QString nomeMoeda = escolhida ? moeda.nome : l.valor(QStringLiteral("MOEDAS_TER")).toString();
    // The value and the price stay numbers (their fields format them); the value shows its
    // currency's name after it, a line without one the name alone.
    const bool temValor = !v.erro && !v.anulada && !v.valor.isNull();
    l.define(QStringLiteral("XValorTexto"), temValor ? QVariant(Dinheiro::valorGuardado(v.valor))
                                                     : QVariant((v.erro ? QStringLiteral("Erro") : QString())
                                                                + QLatin1Char(' ') + nomeMoeda));
    l.define(QStringLiteral("XNomeMoeda"), nomeMoeda);
    l.define(QStringLiteral("XPrecoTexto"), v.erro ? QVariant(QStringLiteral("Erro"))
                                          : v.preco.isNull() ? QVariant() : QVariant(Dinheiro::valorGuardado(v.preco)));
    // Read back by the section callback of relatorioMovimentosArtigos to show "Documento anulado"
    // on this line.
    l.define(QStringLiteral("XAnulado"), v.anulada);
    // The one-line totals: the name and, in parentheses, the code.
    l.define(QStringLiteral("XRotulo"), l.valor(QLatin1String(a.exterior->nome)).toString() + QStringLiteral(" (")
                                            + l.valor(QLatin1String(a.exterior->codigo)).toString()
                                            + QLatin1Char(')'));
}

Relatorio definicaoMovArt(const FiltroMovimentosArtigos& f, const MoedaListagem& moeda)
{
    const AgrupamentoMovArt& a = agrupamentoMovArt(f.agrupamento);
    Relatorio r = novoRelatorio(QStringLiteral("Movimentos de artigos"));
    // Equal margins centre the fixed width on the page, whatever the page's own width is.
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraMovArt) / 2;
    const double w = kLarguraMovArt;
    // The positions and widths of these headings are those of the controls in the detail section
    // below; change both together to keep the columns aligned.
    cabecalhoDiario(r,
                    Cabecalho{r.nome, QString(), f.empresa,
                              textoDatas(QStringLiteral("Movimentos desde "), f.de, QStringLiteral(" até "), f.ate),
                              f.hoje, 40},
                    w,
                    {{0, 2430, QStringLiteral("Documento")},
                     {2430, 1080, QStringLiteral("Número")},
                     {3510, 900, QStringLiteral("Data")},
                     {4410, 630, QStringLiteral("Quant."), true},
                     {5040, 1170, QStringLiteral("Preço"), true},
                     {6210, 1170, QStringLiteral("Desc. Cab."), true},
                     {7380, 1170, QStringLiteral("Desc. Lin."), true},
                     {8550, 1890, QStringLiteral("Valor Doc. / Mda"), true}});

    // The group breaks on the name or on the code, by the same choice that orders the statement in
    // consultaMovimentosArtigos. The two must agree, so that the rows of a group arrive together.
    const auto chave = [&](const ChaveMovArt& c) {
        return QLatin1String(f.porNome ? c.nome : c.codigo);
    };
    const auto direita = [](Controlo& c) -> Controlo& {
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    };
    // A total line: its caption (or the name of its group), quantity, average price and value.
    const auto totais = [&](Seccao& s, AmbitoResumo ambito, const QString& rotulo, const QString& coluna,
                            const char* nRotulo, const char* nQuant, const char* nPreco, const char* nValor) {
        s.altura = 285;
        Controlo& t = coluna.isEmpty() ? s.adiciona(texto(QString::fromLatin1(nRotulo), 0, 0, 4050, 255, rotulo))
                                       : s.adiciona(campo(QString::fromLatin1(nRotulo), 0, 0, 4050, 255, coluna));
        t.negrito = true;
        direita(s.adiciona(soma(QString::fromLatin1(nQuant), 4050, 0, 990, 255, QStringLiteral("XQuant"), ambito,
                                QString())));
        // This field has no column behind it. It starts at 0 and mediaMovArt sets it when the
        // total line is formatted, finding it by the name passed here.
        s.adiciona(campo(QString::fromLatin1(nPreco), 5040, 0, 1170, 255, QString(), QStringLiteral("#,##0.000")))
            .defineValor(0.0);
        s.adiciona(soma(QString::fromLatin1(nValor), 8550, 0, 1890, 255, QStringLiteral("XValor2"), ambito));
    };

    Grupo& g1 = r.adicionaGrupo(QStringLiteral("GroupHeader1"), chave(*a.exterior));
    g1.cabecalho.nome = QStringLiteral("GroupHeader1");
    g1.rodape.nome = QStringLiteral("GroupFooter1");
    g1.cabecalho.altura = 285;
    g1.cabecalho.adiciona(campo(QStringLiteral("FHead11"), 0, 0, 1800, 255, QLatin1String(a.exterior->codigo))).negrito = true;
    g1.cabecalho.adiciona(campo(QStringLiteral("FHead12"), 1800, 0, w - 1800, 255, QLatin1String(a.exterior->nome))).negrito =
        true;
    // With two levels the outer footer carries a fixed caption such as "TOTAL ARTIGO", since its
    // header already names the group. With one level the header is hidden, so the footer shows
    // XRotulo, the name with the code in parentheses.
    if (a.interior)
        totais(g1.rodape, AmbitoResumo::Grupo, QLatin1String(a.exterior->total), QString(), "FFooter1", "FQuantS",
               "FPrecoS", "FValS");
    else
        totais(g1.rodape, AmbitoResumo::Grupo, QString(), QStringLiteral("XRotulo"), "FFooter1", "FQuantS", "FPrecoS",
               "FValS");
    Controlo& cod = g1.rodape.adiciona(campo(QStringLiteral("FFCod"), 0, 0, 0, 0, QLatin1String(a.exterior->codigo)));
    cod.visivel = false;

    if (a.interior) {
        Grupo& g2 = r.adicionaGrupo(QStringLiteral("GroupHeader2"), chave(*a.interior));
        g2.cabecalho.nome = QStringLiteral("GroupHeader2");
        g2.rodape.nome = QStringLiteral("GroupFooter2");
        g2.cabecalho.altura = 285;
        g2.cabecalho.adiciona(campo(QStringLiteral("FHead21"), 300, 0, 1500, 255, QLatin1String(a.interior->codigo)));
        g2.cabecalho.adiciona(campo(QStringLiteral("FHead22"), 1800, 0, w - 1800, 255, QLatin1String(a.interior->nome)));
        // With detail the inner group prints a header, its lines and a captioned total. Without
        // detail the header and lines are hidden, so the total line shows the group's name
        // instead: "Total/Artigo/Terceiro" prints one line per third party under each article.
        if (a.detalhe)
            totais(g2.rodape, AmbitoResumo::Grupo, QLatin1String(a.interior->total), QString(), "FFooter2", "Field28",
                   "Field27", "Field24");
        else
            totais(g2.rodape, AmbitoResumo::Grupo, QString(), QLatin1String(a.interior->nome), "FFooter2", "Field28",
                   "Field27", "Field24");
        g2.cabecalho.visivel = a.detalhe;
    } else {
        g1.cabecalho.visivel = false;
    }

    Seccao& d = r.detalhe;
    d.altura = 255;
    // Hiding the section does not change the statement: the totals-only groupings still read every
    // line of the period, because the sums are built from the XQuant and XValor2 of those rows.
    d.visivel = a.detalhe;
    d.adiciona(campo(QStringLiteral("FDoc"), 0, 0, 2430, 255, QStringLiteral("DOC_ABRV")));
    d.adiciona(campo(QStringLiteral("FNum"), 2430, 0, 1080, 255, QStringLiteral("NRDOC_LS")));
    d.adiciona(campo(QStringLiteral("FData"), 3510, 0, 900, 255, QStringLiteral("DATA_DOC_LS"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    direita(d.adiciona(campo(QStringLiteral("FQuant"), 4410, 0, 630, 255, QStringLiteral("XQuant"))));
    direita(d.adiciona(campo(QStringLiteral("FPreco"), 5040, 0, 1170, 255, QStringLiteral("XPrecoTexto"),
                             QStringLiteral("#,##0.000"))));
    direita(d.adiciona(campo(QStringLiteral("FDescCab"), 6210, 0, 1170, 255, QStringLiteral("XDescCab"))));
    direita(d.adiciona(campo(QStringLiteral("FDescLin"), 7380, 0, 1170, 255, QStringLiteral("XDescLin"))));
    direita(d.adiciona(campo(QStringLiteral("FVal"), 8550, 0, 1890, 255, QStringLiteral("XValorTexto"),
                             QStringLiteral("#,##0.00"))));
    // Hidden by default; the section callback sets its visibility again for each line, so a mark
    // shown for one cancelled document does not stay on for the next line.
    Controlo& anulado = d.adiciona(texto(QStringLiteral("LNul"), 4410, 0, 3000, 255, QStringLiteral("Documento anulado")));
    anulado.visivel = false;
    anulado.negrito = true;

    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), w - 3000, 30, 3000, 255, QStringLiteral("%1 de %2")));

    Seccao& t = r.rodapeRelatorio;
    totais(t, AmbitoResumo::Relatorio, QStringLiteral("Total final:"), QString(), "Label52", "FQuantT", "FPrecoT",
           "FValT");
    // Replaces the height that totais has just set, and the loop moves the controls down to 90 to
    // leave room for the rule at 30. The rule is added after the loop so that it is not moved with
    // them.
    t.altura = 465;
    for (Controlo& c : t.controlos)
        c.rect.moveTop(90);
    // The caption is narrowed to start at 2880, where the rule starts, and to end at 4050, where
    // the quantity begins.
    t.controlo(QStringLiteral("Label52"))->rect = QRectF(2880, 90, 1170, 255);
    // The final total is in the report's currency, so its name follows the number; "%1" is the
    // place of the sum.
    t.controlo(QStringLiteral("FValT"))->texto = QStringLiteral("%1 ") + moeda.nome;
    t.adiciona(linhaHorizontal(QStringLiteral("LinhaTotal"), 2880, 30, w - 2880));
    return r;
}

// The average price of a total line: its value over its quantity, 0 without quantity.
void mediaMovArt(Execucao& ex, Seccao& s, const char* quant, const char* valor, const char* preco)
{
    Controlo* p = s.controlo(QLatin1String(preco));
    if (!p)
        return;
    const double q = ex.resumo(QLatin1String(quant)).toDouble();
    // A quotient of the two sums, not a mean of the line prices, so it is weighted by quantity and
    // net of discounts. A sale of 5 worth 50 and a credit of 1 worth -10 give 40 / 4 = 10. The
    // test for 0 also covers groups whose sales and credits cancel out.
    p->defineValor(q != 0 ? ex.resumo(QLatin1String(valor)).toDouble() / q : 0.0);
}

} // namespace

QStringList textosAgrupamentosArtigos()
{
    QStringList r;
    // The list keeps the table's order, so the position of a text is the value to store in the
    // filter's agrupamento.
    for (const AgrupamentoMovArt& a : kAgrupamentosMovArt)
        r << QString::fromLatin1(a.texto);
    return r;
}

bool agrupamentoPorVendedor(int agrupamento)
{
    // These are the positions in kAgrupamentosMovArt whose outer or inner key is kVendedor. The
    // answer decides the join on salesmen and which column the third-party range applies to.
    return agrupamento == 2 || agrupamento == 3 || agrupamento == 6 || agrupamento == 7 || agrupamento == 10;
}

QString textoDescontosMovimento(const QVariant& desconto1, const QVariant& desconto2)
{
    // Discounts of 10 and 5 give "10% + 5%"; a missing, zero or negative one is left out, and with
    // neither the text is empty.
    const double d1 = lePositivoMovArt(desconto1, 2), d2 = lePositivoMovArt(desconto2, 2);
    if (d1 > 0 && d2 > 0)
        return numeroLocalMovArt(d1) + QStringLiteral("% + ") + numeroLocalMovArt(d2) + QLatin1Char('%');
    if (d1 > 0)
        return numeroLocalMovArt(d1) + QLatin1Char('%');
    if (d2 > 0)
        return numeroLocalMovArt(d2) + QLatin1Char('%');
    return {};
}

ValoresLinhaMovimento calculaLinhaMovimento(const QVariantMap& linha, const MoedaListagem& moeda, bool escolhida)
{
    ValoresLinhaMovimento v;
    // Tested before the rate, so a cancelled document with an unusable rate shows as cancelled,
    // not as an error. The other fields keep their initial values.
    if (Regras::anulado(linha.value(QStringLiteral("MARCA_S")))) {
        v.anulada = true;
        return v;
    }
    const double sinal = eCreditoMovArt(linha.value(QStringLiteral("DOC_TIPO2"))) ? -1 : 1;
    const QVariant quantidade = linha.value(QStringLiteral("QUANTIDADE_LS"));
    const QVariant preco = linha.value(QStringLiteral("PRECO_LS"));
    const double q = quantidade.isNull() ? 0 : quantidade.toDouble();
    // Adding 0.0 turns a negative zero, which -1 times 0 gives, into a plain 0, so that no "-0" is
    // printed. The signed values below do the same.
    v.quantidade = sinal * q + 0.0;
    const std::optional<double> cambio = Dinheiro::cambio(linha.value(QStringLiteral("CAMBIO_S")));
    if (!cambio) {
        // Without a rate the amounts cannot be converted: the line counts its quantity only.
        v.erro = true;
        return v;
    }
    // The discounts apply one after the other, each on what the previous ones left: the document's
    // two, then the line's two. 3 units at 10 with 10% and 5% go 30, 27, 25.65, and not 30 less
    // 15%. A missing price or quantity gives 0.
    double valor = preco.isNull() || quantidade.isNull() ? 0 : preco.toDouble() * q;
    for (const char* c : {"DESC1_S", "DESC2_S", "DESC1_LS", "DESC2_LS"})
        valor -= valor / 100 * lePositivoMovArt(linha.value(QLatin1String(c)), 2);
    const auto converte = [&](double x) {
        return *Dinheiro::converte(x, *cambio, Dinheiro::SemCambio::DeixaDeFora, moeda.casas, moeda.cambio);
    };
    // The value shown carries the sign its quantity carries (a credit note's line negative in
    // both), as the total adds it.
    if (escolhida) {
        // The price is the unit price before discounts and takes no sign, on credit notes too; the
        // sign shows in the quantity and in the value.
        v.preco = preco.isNull() ? 0.0 : converte(preco.toDouble());
        const double x = converte(valor);
        v.valor = sinal * x + 0.0;
        v.valorTotal = sinal * x + 0.0;
    } else {
        // A document whose currency has no row in vrelmoe has no number of places here: toInt
        // gives 0, and its amounts round to whole units.
        const int casasDoc = linha.value(QStringLiteral("MOEDAS_ARRD")).toInt();
        v.preco = preco.isNull() ? 0.0 : ModMain::ArredondaValor(preco.toDouble(), casasDoc);
        // The value is rounded in the document's currency first, and the rounded value is what
        // gets converted for the total, so that the total adds up what the lines show. With 2
        // places, 3 units at 1.666 make 4.998, shown as 5.00, and the total converts 5.00.
        const double x = ModMain::ArredondaValor(valor, casasDoc);
        v.valor = sinal * x + 0.0;
        v.valorTotal = sinal * converte(x) + 0.0;
    }
    return v;
}

ResultadoDe<MoedaListagem> moedaMovimentosArtigos(QSqlDatabase db, const EscolhaMoeda& escolha)
{
    ResultadoDe<MoedaListagem> m = moedaListagem(db, escolha, CasasEmFalta{0, 0});
    // A currency chosen by the user is returned as it was found; the check below concerns the
    // company's own currency.
    if (!m || escolha.escolhida)
        return m;
    // The company's currency setting names a currency the table does not have: amounts keep
    // their value and the currency shows as unknown, rather than every total turning into 0.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_COD FROM vrelmoe WHERE MOEDAS_COD = ?"), {m->codigo}))
        return ModBD::falhaDe(q, db);
    // next() returns false both when there is no row and when reading fails. The error is looked
    // at first, so that a database failure is not taken for an unknown currency.
    if (!q.next()) {
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
        m->nome = QStringLiteral("???");
        m->cambio = 1;
        m->casas = 0;
    }
    return m;
}

ResultadoDe<QStringList> nomesComecados(QSqlDatabase db, NomesMovimento tabela, const QString& inicio)
{
    // Each statement has a single column and a single LIKE parameter, so the code after the switch
    // serves the three tables alike. There is no ORDER BY: the names come in whatever order the
    // database gives them.
    QString sql;
    switch (tabela) {
    case NomesMovimento::Artigos: sql = QStringLiteral("SELECT ART_NOME FROM vrelart WHERE ART_NOME LIKE ?"); break;
    case NomesMovimento::Terceiros: sql = QStringLiteral("SELECT NOMETER FROM vrelter WHERE NOMETER LIKE ?"); break;
    case NomesMovimento::Vendedores: sql = QStringLiteral("SELECT VENDE_TER FROM vrelvend WHERE VENDE_TER LIKE ?"); break;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The typed text is turned into a pattern and bound as a parameter; the escape clause goes
    // with that pattern, so a "%" or "_" in a name counts as an ordinary character.
    if (!ModBD::corre(q, sql + Dialecto::clausulaEscape(),
                         {Dialecto::padraoLikeLiteral(Dialecto::tipoDe(db), inicio, true)}))
        return ModBD::falhaDe(q, db);
    QStringList r;
    while (q.next())
        r << (q.value(0).isNull() ? QString() : q.value(0).toString());
    // The loop also ends when a read fails; without this test a partial list would pass for a
    // complete one.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

Consulta consultaMovimentosArtigos(const FiltroMovimentosArtigos& f, Dialecto::TipoBD tipo)
{
    const AgrupamentoMovArt& a = agrupamentoMovArt(f.agrupamento);
    const bool vendedor = agrupamentoPorVendedor(f.agrupamento);
    Consulta c;
    // The conditions add their values here as they add their text to the statement, so each
    // placeholder needs its entry under the same name. The prefixes "art" and "ter" keep the two
    // name or code ranges apart.
    QVariantMap& p = c.parametros;
    // From the headers of the period (their date is indexed) to their lines of existing articles.
    c.sql = QStringLiteral(
        "SELECT d.DOC_TIPO2, d.DOC_ABRV, l.NRDOC_LS, l.DATA_DOC_LS, l.QUANTIDADE_LS, l.PRECO_LS, h.DESC1_S, "
        "h.DESC2_S, l.DESC1_LS, l.DESC2_LS, h.TIPTER_S, h.NRCLI_S, h.NOME_CLIENTE_S, l.CODART_LS, l.DESIGNACAO_LS, "
        "h.MARCA_S, h.CAMBIO_S, m.MOEDAS_ARRD, m.MOEDAS_TER, v.VENDE_COD, v.VENDE_TER "
        "FROM vrelcabstk h INNER JOIN vrellinstk l ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
        "INNER JOIN vrelart a ON a.ART_COD = l.CODART_LS "
        "LEFT JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD "
        "LEFT JOIN vreldocstk d ON h.TIPO_DOC_S = d.DOC_COD ");
    // Grouped by salesman, lines whose document has no existing salesman are left out. In the
    // other groupings the left join keeps them, with the salesman's columns empty.
    c.sql += vendedor ? QStringLiteral("INNER JOIN vrelvend v ON h.NRVEND_S = v.VENDE_COD ")
                      : QStringLiteral("LEFT JOIN vrelvend v ON h.NRVEND_S = v.VENDE_COD ");
    c.sql += QStringLiteral("WHERE h.DATA_DOC_S >= :de AND h.DATA_DOC_S < :ate "
                            "AND h.TIPO_DOC_S >= :doTipo AND h.TIPO_DOC_S <= :aoTipo");
    p.insert(QStringLiteral("de"), f.de);
    // The whole last day, whatever time a date carries.
    p.insert(QStringLiteral("ate"), f.ate.isValid() ? f.ate.addDays(1) : f.ate);
    p.insert(QStringLiteral("doTipo"), f.doTipo);
    p.insert(QStringLiteral("aoTipo"), f.aoTipo);
    c.sql += condicaoMovimento(ListaMovimentos::Artigos, f.movimento, QStringLiteral("d"), p);
    if (f.semCreditos) {
        // The IS NULL test keeps documents whose type has no row in vreldocstk or no DOC_TIPO2:
        // comparing NULL with "C" is not true in SQL, so the second test alone would drop them.
        c.sql += QStringLiteral(" AND (d.DOC_TIPO2 IS NULL OR UPPER(d.DOC_TIPO2) <> :credito)");
        p.insert(QStringLiteral("credito"), QStringLiteral("C"));
    }
    c.sql += condicaoIntervalo(f.porNome ? QStringLiteral("l.DESIGNACAO_LS") : QStringLiteral("l.CODART_LS"),
                               f.doArtigo, f.aoArtigo, QStringLiteral("art"), p);
    // The filter has one set of third-party bounds, which apply to salesmen in the salesman
    // groupings. The kind of third party is tested just in the other groupings, as it says nothing
    // about a salesman.
    const ChaveMovArt& terceiro = vendedor ? kVendedor : kTerceiro;
    if (!vendedor) {
        c.sql += QStringLiteral(" AND l.TIPTER_LS = :tipoTer");
        p.insert(QStringLiteral("tipoTer"), f.tipoTerceiro);
    }
    if (f.porNome) {
        c.sql += condicaoIntervalo(QLatin1String(terceiro.nomeSql), f.doNomeTerceiro, f.aoNomeTerceiro,
                                   QStringLiteral("ter"), p);
    } else {
        // Unlike the name range, the two code bounds are added to the statement whatever they
        // hold, so the filter must carry both.
        c.sql += QStringLiteral(" AND %1 >= :terDe AND %1 <= :terAte").arg(QLatin1String(terceiro.codigoSql));
        p.insert(QStringLiteral("terDe"), f.doTerceiro);
        p.insert(QStringLiteral("terAte"), f.aoTerceiro);
    }
    // Takes the names with their alias, since several joined tables take part in the statement;
    // the choice between name and code mirrors the one in definicaoMovArt.
    const auto chave = [&](const ChaveMovArt& k) { return QLatin1String(f.porNome ? k.nomeSql : k.codigoSql); };
    // The groupings of one level still sort by the key they would have inside.
    const ChaveMovArt* interior = a.interior ? a.interior : (a.exterior == &kArtigo ? &kTerceiro : &kArtigo);
    // Within a day, by document type and number (as a number, "9" before "10", whether the type
    // numbers its documents or the user does; then as text), then each document's lines in their
    // order: a total order on codes, the same on every kind of database.
    c.sql += QStringLiteral(" ORDER BY ") + chave(*a.exterior) + QStringLiteral(", ") + chave(*interior)
             + QStringLiteral(", h.DATA_DOC_S, h.TIPO_DOC_S, ") + Dialecto::comoNumero(tipo, QStringLiteral("h.NRDOC_S"))
             + QStringLiteral(", h.NRDOC_S, h.CHAVE_CABECALHO, l.CAB_LINHA");
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioMovimentosArtigos(QSqlDatabase db, const FiltroMovimentosArtigos& f)
{
    // The filter is checked before the database is touched, so an empty selection of types gets
    // its own message even when the connection is closed.
    if (!f.temTipos)
        return Resultado::recusada(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"), {},
                                  Prompt::Icone::Critico);
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaMovimentosArtigos(db, f.moeda);
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    // The row callback keeps this state alive through its shared pointer and copies the other
    // values it needs. It does not capture f, a reference that may be gone when the report runs;
    // the pointer to the grouping stays valid because the table is static.
    auto estado = std::make_shared<DiarioBase>();
    estado->moeda = *moeda;
    const bool escolhida = f.moeda.escolhida;
    const AgrupamentoMovArt* a = &agrupamentoMovArt(f.agrupamento);
    return preparaListagem(
        db, definicaoMovArt(f, *moeda), consultaMovimentosArtigos(f, Dialecto::tipoDe(db)),
        [estado, escolhida, a](Execucao&, Linha& l) { defineCamposMovArt(l, estado->moeda, escolhida, *a); },
        [](Execucao& ex, Seccao& s) {
            // Runs for each section as it is laid out. Detail lines get their cancelled mark and
            // their value with its currency; the footers get their average price, which can be
            // computed there because the sums of the group are complete.
            switch (s.tipo) {
            case TipoSeccao::Detalhe:
                if (Controlo* n = s.controlo(QStringLiteral("LNul")))
                    n->visivel = ex.linha().valor(QStringLiteral("XAnulado")).toBool();
                valorComMoeda(s, QStringLiteral("FVal"), ex.linha().valor(QStringLiteral("XValorTexto")),
                              ex.linha().valor(QStringLiteral("XNomeMoeda")).toString());
                break;
            case TipoSeccao::RodapeGrupo:
                // The groups' total lines differ just in their control names, so the section's
                // name tells which three to use. They must match the names passed to totais in
                // definicaoMovArt: quantity, value, then the price to fill.
                if (s.nome == QLatin1String("GroupFooter2"))
                    mediaMovArt(ex, s, "Field28", "Field24", "Field27");
                else
                    mediaMovArt(ex, s, "FQuantS", "FValS", "FPrecoS");
                break;
            case TipoSeccao::RodapeRelatorio: mediaMovArt(ex, s, "FQuantT", "FValT", "FPrecoT"); break;
            default: break;
            }
        });
}

} // namespace Listagens
