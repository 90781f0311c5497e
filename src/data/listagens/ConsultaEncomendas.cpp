/*
 * Builds the report that sets the quantities ordered against those delivered, and supplies the
 * names and types its filters choose from. relatorioEncomendas checks the database and the dates
 * and reads the company's currency, then pairs the page layout with a row source over the SQL of
 * consultaEncomendas, all from one filter. The statement gives every line the delivered total of
 * its whole order and article, so the row source uses parteEntregue to take out that line's share
 * before it filters the row and computes its values. Layout and row source meet through field
 * names alone: a control that shows an "X" field prints what buscaLinha defined under that same
 * name.
 */
#include "data/listagens/ConsultaEncomendas.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/listagens/FiltroContas.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace Listagens {

namespace {

// The first column of every row, a missing value as an empty text.
ResultadoDe<QStringList> textosEncomendas(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    // The rows are read once, from first to last, so the driver need not keep them for going back.
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    QStringList r;
    while (q.next())
        r << (q.value(0).isNull() ? QString() : q.value(0).toString());
    // next() returns false at the end of the rows and also on a failure midway; without this test
    // a list cut short would pass for a complete one.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

// The pattern is made for the dialect of the open database, and goes with the clausulaEscape()
// that the statements binding it append after LIKE ?.
QVariant prefixoEncomendas(QSqlDatabase db, const QString& inicio)
{
    return Dialecto::padraoLikeLiteral(Dialecto::tipoDe(db), inicio, true);
}

using namespace Relatorios;

// Height of one printed line of the detail. The layout places the cancelled notice exactly this
// far down and formata doubles the section to uncover it, so both must use the same value.
constexpr double kAlturaLinhaEncomendas = 240;

// A column of the order query: its caption, the field it shows, its format and width.
struct ColunaEncomendas {
    // Read as UTF-8 because the captions carry accents; the field names and formats are plain
    // ASCII and are read as Latin-1.
    const char* titulo;
    // Either a column of the SQL statement or a field that buscaLinha defines; a change of name
    // there must be repeated here.
    const char* campo;
    // Also decides the column's kind: empty is text, a first letter "m" is the date, anything else
    // is a number.
    const char* formato;
    double largura;
    // True for a column summed in the group footers. The text columns must come before the first
    // of these, since the footer's caption fills the width up to it.
    bool soma;
};

// Both sets of columns add up to the same width, 15390, so a width added to one column has to be
// taken from another to keep the report as wide as it is.
const ColunaEncomendas kColunasQuantidades[] = {
    {"Encomenda", "NRDOC_LS", "", 1260, false},
    {"Nome", "XNome", "", 6570, false},
    {"Data", "DATA_DOC_LS", "mm/dd/yyyy", 900, false},
    {"Local entrega", "LOCAL_DESCARGA_S", "", 1620, false},
    {"Condição pagamento", "CONDE_TER", "", 1800, false},
    {"Quant. enc.", "QUANTIDADE_LS", "#,##0.000", 1620, true},
    {"Quant. entregue", "SomaDeQUANTIDADE_LS", "#,##0.000", 1620, true},
};

// The unit price is shown but not summed: a sum of prices means nothing.
const ColunaEncomendas kColunasValorizada[] = {
    {"Encomenda", "NRDOC_LS", "", 1260, false},
    {"Nome", "XNome", "", 5400, false},
    {"Data", "DATA_DOC_LS", "mm/dd/yyyy", 900, false},
    {"Quant. encomendada", "QUANTIDADE_LS", "#,##0.000", 1080, true},
    {"Preço", "PRECO_LS", "#,##0.00", 1080, false},
    {"Valor encomendada", "XValEnc", "#,##0.00", 1080, true},
    {"Quant. entregue", "XQtdEnt", "#,##0.000", 1080, true},
    {"Valor   entregue", "XValEnt", "#,##0.00", 1170, true},
    {"Quant. pendente", "XQtdPend", "#,##0.000", 1170, true},
    {"Valor  pendente", "XValPend", "#,##0.00", 1170, true},
};

// Numbers to the right, the date centred, texts to the left.
Qt::Alignment alinhamentoEncomendas(const ColunaEncomendas& c)
{
    // The empty format is tested first, so that the first character read below is a real one.
    if (!*c.formato)
        return Qt::AlignLeft;
    return c.formato[0] == 'm' ? Qt::AlignHCenter : Qt::AlignRight;
}

// A text column after another column starts a little inside its cell.
double recuoEncomendas(const ColunaEncomendas* colunas, int i)
{
    return i > 0 && !*colunas[i].formato ? 90 : 0;
}

// Quantities compared as stored amounts: what sums of decimals leave below this is nothing.
constexpr double kFolgaQuantidade = 1e-9;

// The rows of the order query: each row's share of what was delivered and its computed fields,
// and the row filter of "Entregues:", which passes over the rows it does not list.
class FonteEncomendas final : public FonteSql {
public:
    FonteEncomendas(std::unique_ptr<ExecutorConsulta> executor, const Consulta& c, const FiltroConsultaEncomendas& f,
                    const MoedaConta& moeda)
        : FonteSql(std::move(executor), c.sql, c.parametros), m_filtro(f), m_moeda(moeda)
    {
    }

    // Turns a row of the statement into a row of the report: works out its share of the
    // deliveries, decides whether it is listed, and defines the fields that the layout shows,
    // groups by and sums. Anything other than a row from the base class goes back untouched.
    Busca buscaLinha(Execucao& ex, Linha& l) override
    {
        const Busca b = FonteSql::buscaLinha(ex, l);
        if (b != Busca::Linha)
            return b;
        // Kept as a QVariant because null has a meaning of its own further down: the sum over no
        // delivery lines is NULL, not 0.
        const QVariant entregue = l.valor(QStringLiteral("QUANTIDADE_ENTREGUE"));
        const double pedida = Campos::valorNumerico(l.valor(QStringLiteral("QUANTIDADE_LS")));
        // The line is the last of its article in the order when no later line repeats the article;
        // that one also takes whatever the others could not hold. The earlier quantities come from
        // the statement and not from a running count here, so rows skipped by the filter do not
        // disturb the shares of the rows after them.
        const EntregaLinha parte =
            parteEntregue(pedida, Campos::valorNumerico(l.valor(QStringLiteral("QTD_ANTERIOR"))),
                          Campos::codigoDeCampo(l.valor(QStringLiteral("LINHAS_SEGUINTES"))) == 0,
                          Campos::valorNumerico(entregue), Campos::valorNumerico(l.valor(QStringLiteral("VALOR_ENTREGUE"))));
        const Regras::EstadoDocumento estado = Regras::estadoDe(l.valor(QStringLiteral("MarcaAnul")));
        const bool pendente = pedida - parte.quantidade > kFolgaQuantidade;
        // With entregues, a row is listed when nothing is pending or when its order is closed,
        // even if short; without it, when something is still pending. An order line of 10 with 4
        // delivered is thus skipped by the first choice, unless closed, and listed by the second.
        if (m_filtro.entregues ? (estado != Regras::EstadoDocumento::Fechado && pendente) : !pendente)
            return Busca::Saltar;

        // Blank when no delivery was found, in the report of quantities; the valued report shows
        // the computed share in XQtdEnt instead.
        l.define(QStringLiteral("SomaDeQUANTIDADE_LS"), entregue.isNull() ? QVariant() : QVariant(parte.quantidade));
        // The two discounts compound, they are not added: 10 units at 5.00 with 10% and 5% give 50
        // × 0.90 × 0.95 = 42.75, where a single 15% would give 42.50. The statement values the
        // deliveries by the same formula.
        const double valorEnc = pedida * Campos::valorNumerico(l.valor(QStringLiteral("PRECO_LS")))
                                * (1 - Campos::valorNumerico(l.valor(QStringLiteral("DESC1_LS"))) / 100)
                                * (1 - Campos::valorNumerico(l.valor(QStringLiteral("DESC2_LS"))) / 100);
        // The values in the company's currency, by the order's rate (a missing rate counts as
        // 1), so that the totals add orders of every currency as one.
        const QVariant cambio = l.valor(QStringLiteral("CAMBIO_S"));
        // The result is dereferenced without a test, which relies on ContaUm giving an amount even
        // when the rate is missing.
        const auto base = [&cambio, this](double v) {
            return *Dinheiro::converte(v, cambio, Dinheiro::SemCambio::ContaUm, m_moeda.casas, m_moeda.cambio);
        };
        const double enc = base(valorEnc), ent = base(parte.valor);
        l.define(QStringLiteral("XValEnc"), enc);
        l.define(QStringLiteral("XQtdEnt"), parte.quantidade);
        l.define(QStringLiteral("XValEnt"), ent);
        l.define(QStringLiteral("XQtdPend"), pedida - parte.quantidade);
        // Taken from the two converted amounts and not from the raw ones, so that it agrees with
        // the ordered and delivered values beside it.
        l.define(QStringLiteral("XValPend"), Dinheiro::diferenca(enc, ent));
        // The second group's header already names the article or the third party, so the detail
        // shows the other of the two.
        l.define(QStringLiteral("XNome"), m_filtro.listar == ListarEncomendas::Artigos
                                              ? l.valor(QStringLiteral("NOME_CLIENTE_S"))
                                              : l.valor(QStringLiteral("DESIGNACAO_LS")));
        QVariant grupo;
        if (m_filtro.ordenacao == OrdenacaoEncomendas::Vendedores)
            grupo = l.valor(QStringLiteral("VENDE_TER"));
        else if (m_filtro.ordenacao == OrdenacaoEncomendas::Zonas)
            grupo = l.valor(QStringLiteral("ZONAS_TER"));
        // The key of the first group. With no ordering the variant stays null for every row, so
        // the text is the same throughout and the whole report falls into one group.
        l.define(QStringLiteral("XGrupo1"), Campos::textoDeCampo(grupo));
        // Read back by formata to show the notice under the line.
        l.define(QStringLiteral("XAnulada"), estado == Regras::EstadoDocumento::Anulado);
        return b;
    }

    void formata(Execucao& ex, Seccao& s) override
    {
        // A cancelled order's line takes a second line for its notice.
        if (s.tipo == TipoSeccao::Detalhe)
            if (Controlo* c = s.controlo(QStringLiteral("Label65"))) {
                // Visibility and height are both set for either outcome, so a line that follows a
                // cancelled one goes back to a single height: 480 with the notice, 240 without.
                // This comes before the base class formats the section.
                c->visivel = ex.linha().valor(QStringLiteral("XAnulada")).toBool();
                s.altura = c->visivel ? 2 * kAlturaLinhaEncomendas : kAlturaLinhaEncomendas;
            }
        FonteSql::formata(ex, s);
    }

private:
    FiltroConsultaEncomendas m_filtro;
    MoedaConta m_moeda;
};

QString tituloListarEncomendas(ListarEncomendas l)
{
    // Artigos leaves the switch and takes the text after it, as would a value outside the
    // enumeration.
    switch (l) {
    case ListarEncomendas::Clientes: return QStringLiteral("(por cliente)");
    case ListarEncomendas::Fornecedores: return QStringLiteral("(por fornecedor)");
    case ListarEncomendas::Artigos: break;
    }
    return QStringLiteral("(por artigo)");
}

// Lays out the page from the chosen table of columns: captions in the page header, fields in the
// detail and sums in the footers all advance by the same widths, which keeps them aligned. The
// total width is added up first because the header, the rules and the right-hand controls are
// placed from it.
Relatorio definicaoEncomendas(const FiltroConsultaEncomendas& f, const MoedaConta& moeda)
{
    Relatorio r = novoRelatorio(QStringLiteral("Consulta de encomendas"), true);
    definePagina(r, true);
    const auto* colunas = f.valorizada ? kColunasValorizada : kColunasQuantidades;
    // The count must come from the same table as the pointer, which does not carry its own length.
    const int nColunas = f.valorizada ? int(std::size(kColunasValorizada)) : int(std::size(kColunasQuantidades));
    double largura = 0;
    for (int i = 0; i < nColunas; ++i)
        largura += colunas[i].largura;

    cabecalhoPadrao(r,
                    Cabecalho{r.nome, tituloListarEncomendas(f.listar), f.empresa,
                              QStringLiteral("Encomendas de %1 a %2 - Entregues: %3")
                                      .arg(f.de.toString(QStringLiteral("dd-MM-yyyy")),
                                           f.ate.toString(QStringLiteral("dd-MM-yyyy")),
                                           f.entregues ? QStringLiteral("Sim") : QStringLiteral("Não"))
                                  // The valued report's currency.
                                  + (f.valorizada && !moeda.nome.isEmpty() ? QStringLiteral(" - ") + textoValoresEm(moeda)
                                                                           : QString()),
                              f.hoje, 0, 11},
                    largura);
    Seccao& ph = r.cabecalhoPagina;
    const double topoTitulos = 1650;
    const double alturaTitulos = 450;   // two lines
    double x = 0;
    for (int i = 0; i < nColunas; ++i) {
        // A numeric column's caption keeps a gap from the caption before it.
        const double recuo = *colunas[i].formato ? 60 : recuoEncomendas(colunas, i);
        Controlo& t = ph.adiciona(texto(QStringLiteral("LCol%1").arg(i), x + recuo, topoTitulos,
                                        colunas[i].largura - recuo, alturaTitulos, QString::fromUtf8(colunas[i].titulo)));
        t.negrito = true;
        t.tamanho = f.valorizada ? 6.5 : 7;
        t.quebraLinhas = true;
        t.alinhamento = alinhamentoEncomendas(colunas[i]) | Qt::AlignBottom;
        x += colunas[i].largura;
    }
    ph.adiciona(linhaHorizontal(QStringLiteral("LinhaTitulos"), 0, topoTitulos + alturaTitulos + 30, largura));
    // 1650 + 450 + 60 = 2160: the captions, the rule 30 below them and as much again before the
    // first row.
    ph.altura = topoTitulos + alturaTitulos + 60;

    // First grouping: salesmen or zones by name; "Nenhuma" leaves one group, whose footer is the
    // grand total. Second grouping: third parties by the name on the order, or articles by code.
    // Both groups are added first: adding one moves the others.
    const bool porArtigos = f.listar == ListarEncomendas::Artigos;
    r.adicionaGrupo(QStringLiteral("GroupHMain"), QStringLiteral("XGrupo1"));
    r.adicionaGrupo(QStringLiteral("GroupHeader1"),
                    porArtigos ? QStringLiteral("CODART_LS") : QStringLiteral("NOME_CLIENTE_S"));
    Grupo& g1 = r.grupos[0];
    Grupo& g2 = r.grupos[1];
    g1.cabecalho.nome = QStringLiteral("GroupHMain");
    g1.rodape.nome = QStringLiteral("GroupFMain");
    g1.cabecalho.altura = 300;
    // Hides the header alone; the group itself must remain, since its footer carries the total.
    g1.cabecalho.visivel = f.ordenacao != OrdenacaoEncomendas::Nenhuma;
    const bool porZonas = f.ordenacao == OrdenacaoEncomendas::Zonas;
    g1.cabecalho.adiciona(campo(QStringLiteral("Field87"), 0, 0, 1980, 300,
                                porZonas ? QStringLiteral("ZONAS_COD") : QStringLiteral("VENDE_COD")))
        .negrito = true;
    g1.cabecalho.adiciona(campo(QStringLiteral("Field86"), 1980, 0, largura - 1980, 300,
                                porZonas ? QStringLiteral("ZONAS_TER") : QStringLiteral("VENDE_TER")))
        .negrito = true;

    g2.cabecalho.nome = QStringLiteral("GroupHeader1");
    g2.rodape.nome = QStringLiteral("GroupFooter1");
    g2.cabecalho.altura = 270;
    g2.cabecalho.adiciona(campo(QStringLiteral("Field74"), 0, 0, 1980, 270,
                                porArtigos ? QStringLiteral("CODART_LS") : QStringLiteral("NRCLI_LS")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    g2.cabecalho.adiciona(campo(QStringLiteral("Field75"), 1980, 0, largura - 1980, 270,
                                porArtigos ? QStringLiteral("DESIGNACAO_LS") : QStringLiteral("NOME_CLIENTE_S")));
    // Runs after both fields were added, as it reaches just the controls already in the section.
    for (Controlo& c : g2.cabecalho.controlos)
        c.negrito = true;

    Seccao& d = r.detalhe;
    d.altura = kAlturaLinhaEncomendas;
    // Totals alone still need every row: the section is hidden, but the query and the row source
    // work as before and feed the sums of the footers.
    d.visivel = !f.soTotais;
    x = 0;
    for (int i = 0; i < nColunas; ++i) {
        const double recuo = recuoEncomendas(colunas, i);
        Controlo& c = d.adiciona(campo(QStringLiteral("F%1").arg(QString::fromLatin1(colunas[i].campo)), x + recuo, 0,
                                       colunas[i].largura - recuo, kAlturaLinhaEncomendas,
                                       QString::fromLatin1(colunas[i].campo), QString::fromLatin1(colunas[i].formato)));
        c.tamanho = 8;
        c.alinhamento = alinhamentoEncomendas(colunas[i]) | Qt::AlignVCenter;
        x += colunas[i].largura;
    }
    // Placed at the full height of a normal line, so it lies outside the section until formata
    // doubles the height. The row source finds it by this name, "Label65".
    Controlo& anulada = d.adiciona(texto(QStringLiteral("Label65"), largura - 6660, kAlturaLinhaEncomendas, 6660,
                                         kAlturaLinhaEncomendas, QStringLiteral("Encomenda Anulada")));
    anulada.visivel = false;
    anulada.negrito = true;
    anulada.cor = Qt::red;
    anulada.alinhamento = Qt::AlignCenter;

    // The footers: a caption over the text columns, the sums under the numeric ones.
    const auto totais = [&](Seccao& s, const QString& prefixo, const QString& rotulo) {
        // Fills the footer of either group. The sums have group scope, so the same code gives a
        // subtotal in the inner footer and the total in the outer one, and the prefix keeps the
        // control names of the two apart.
        s.altura = 300;
        double xNum = 0;
        int primeira = 0;
        // Adds the widths before the first summed column to get the caption's width: 12150 in the
        // report of quantities, 7560 in the valued one. The bound on the index stops the loop if
        // no column were summed.
        while (primeira < nColunas && !colunas[primeira].soma)
            xNum += colunas[primeira++].largura;
        s.adiciona(linhaHorizontal(prefixo + QStringLiteral("Linha"), 0, 0, largura));
        Controlo& t = s.adiciona(texto(prefixo, 0, 30, xNum, 255, rotulo));
        t.negrito = true;
        t.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        double xi = 0;
        for (int i = 0; i < nColunas; ++i) {
            if (colunas[i].soma) {
                Controlo& c = s.adiciona(soma(prefixo + QString::fromLatin1(colunas[i].campo), xi, 30,
                                              colunas[i].largura, 255, QString::fromLatin1(colunas[i].campo),
                                              AmbitoResumo::Grupo, QString::fromLatin1(colunas[i].formato)));
                c.tamanho = 8;
                c.negrito = true;
            }
            // Advances over the columns without a sum too, such as the unit price, so that the
            // next sum stays under its own column.
            xi += colunas[i].largura;
        }
    };
    totais(g2.rodape, QStringLiteral("LSubTotal"), QStringLiteral("Sub-Total:"));
    totais(g1.rodape, QStringLiteral("LTotal"), QStringLiteral("Total:"));

    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("Field68"), largura - 3000, 30, 3000, 255, QStringLiteral("%1 de %2")));
    return r;
}

} // namespace

// SQL condition under which line e delivers line o, both given as table aliases. They match by
// order number, article and third party; the order's document type counts only when the delivery
// recorded one. It names no particular line of the order, so an article repeated in an order
// matches the same deliveries from each of its lines. Deliveries of a cancelled document are left
// out through a header alias made by adding "a" to the first one ("e" gives "ea"), which must not
// clash with another alias of the statement.
QString condicaoEntregaEncomenda(const QString& e, const QString& o)
{
    return QStringLiteral("%1.Encom_LS = %2.NRDOC_LS AND %1.CODART_LS = %2.CODART_LS AND %1.TIPTER_LS = %2.TIPTER_LS"
                          " AND %1.NRCLI_LS = %2.NRCLI_LS"
                          " AND (%1.Encomt_ls IS NULL OR %1.Encomt_ls = 0 OR %1.Encomt_ls = %2.TIPO_DOC_LS)"
                          " AND NOT EXISTS (SELECT 1 FROM vrelcabstk %1a WHERE %1a.CHAVE_CABECALHO = %1.CAB_NUMERO"
                          " AND %3)")
        .arg(e, o, Regras::sqlAnulado(QString(e + QLatin1Char('a'))));
}

// Builds the statement and its named parameters together; each condition that is added puts its
// values into the same map. The sort order has to follow the groups of definicaoEncomendas, the
// first group's name before the second's key, because a group ends where its key changes.
Consulta consultaEncomendas(const FiltroConsultaEncomendas& f)
{
    Consulta c;
    QVariantMap& p = c.parametros;
    const QString entrega = condicaoEntregaEncomenda(QStringLiteral("e"), QStringLiteral("o"));
    const QString mesmoArtigo = QStringLiteral("p.CAB_NUMERO = o.CAB_NUMERO AND p.CODART_LS = o.CODART_LS");
    // The subqueries give what parteEntregue needs. QTD_ANTERIOR adds the earlier lines of the
    // same article, counting negative quantities as 0 just as the function does, and
    // LINHAS_SEGUINTES is 0 on the last of them. COALESCE keeps a delivery with a missing discount
    // in the value, since a NULL factor would drop it from the sum. The left joins keep a line
    // whose salesman, zone or payment terms are not found, while the inner join admits just the
    // document types of orders.
    c.sql = QStringLiteral(
                "SELECT o.NRDOC_LS, o.CODART_LS, o.DESIGNACAO_LS, o.NRCLI_LS, c.NOME_CLIENTE_S, o.QUANTIDADE_LS,"
                " o.PRECO_LS, o.DESC1_LS, o.DESC2_LS, o.DATA_DOC_LS, c.LOCAL_DESCARGA_S, cd.CONDE_TER,"
                " c.MARCA_S AS MarcaAnul, c.CAMBIO_S,"
                " (SELECT SUM(e.QUANTIDADE_LS) FROM vrellinstk e WHERE %1) AS QUANTIDADE_ENTREGUE,"
                " (SELECT SUM(COALESCE(e.QUANTIDADE_LS, 0) * COALESCE(e.PRECO_LS, 0)"
                " * (1 - COALESCE(e.DESC1_LS, 0) / 100) * (1 - COALESCE(e.DESC2_LS, 0) / 100))"
                " FROM vrellinstk e WHERE %1) AS VALOR_ENTREGUE,"
                " (SELECT SUM(CASE WHEN p.QUANTIDADE_LS > 0 THEN p.QUANTIDADE_LS ELSE 0 END) FROM vrellinstk p"
                " WHERE %2 AND p.CAB_LINHA < o.CAB_LINHA) AS QTD_ANTERIOR,"
                " (SELECT COUNT(*) FROM vrellinstk p WHERE %2 AND p.CAB_LINHA > o.CAB_LINHA) AS LINHAS_SEGUINTES,"
                " v.VENDE_COD, v.VENDE_TER, z.ZONAS_COD, z.ZONAS_TER"
                " FROM vrellinstk o"
                " INNER JOIN vreldocstk dt ON dt.DOC_COD = o.TIPO_DOC_LS"
                " LEFT JOIN vrelcabstk c ON c.CHAVE_CABECALHO = o.CAB_NUMERO"
                " LEFT JOIN vrelcond cd ON cd.CONDE_COD = c.CONDPAG_S"
                " LEFT JOIN vrelvend v ON v.VENDE_COD = c.NRVEND_S"
                " LEFT JOIN vrelter t ON t.TIPOTER = c.TIPTER_S AND t.CODTER = c.NRCLI_S"
                " LEFT JOIN vrelzon z ON z.ZONAS_COD = t.CODZONATER"
                " WHERE dt.DOC_TIPO = :tipoEncomenda")
                .arg(entrega, mesmoArtigo);
    p.insert(QStringLiteral("tipoEncomenda"), QStringLiteral("N"));
    // Pending orders are narrowed by state here already. With entregues every state is read, so
    // that closed orders can be listed however much they lack and cancelled ones can appear with
    // their notice.
    if (!f.entregues)
        c.sql += QStringLiteral(" AND ") + Regras::sqlNormal(u"c");
    // The whole last day, whatever time a date carries.
    c.sql += QStringLiteral(" AND o.DATA_DOC_LS >= :de AND o.DATA_DOC_LS < :ateSeguinte");
    p.insert(QStringLiteral("de"), f.de);
    // The bound is exclusive: with 31 March as the last day the condition is "before 1 April", and
    // a line stamped 31 March 18:30 is still included.
    p.insert(QStringLiteral("ateSeguinte"), f.ate.isValid() ? f.ate.addDays(1) : f.ate);

    QString ordem;
    if (f.ordenacao != OrdenacaoEncomendas::Nenhuma) {
        // Orders without a salesman (or whose party has no zone) belong to no group.
        const QString nome = f.ordenacao == OrdenacaoEncomendas::Vendedores ? QStringLiteral("v.VENDE_TER")
                                                                            : QStringLiteral("z.ZONAS_TER");
        // The names "nome1" and, below, "nome2" keep the parameters of the two ranges apart in the
        // one map.
        c.sql += QStringLiteral(" AND %1 IS NOT NULL").arg(nome) + condicaoIntervalo(nome, f.doNome1, f.aoNome1, QStringLiteral("nome1"), p);
        ordem = nome + QStringLiteral(", ");
    }
    c.sql += QStringLiteral(" AND o.TIPTER_LS = :tipoTerceiro");
    p.insert(QStringLiteral("tipoTerceiro"), f.tipoTerceiro);
    if (f.listar == ListarEncomendas::Artigos) {
        c.sql += condicaoIntervalo(QStringLiteral("o.DESIGNACAO_LS"), f.doNome2, f.aoNome2, QStringLiteral("nome2"), p);
        ordem += QStringLiteral("o.DESIGNACAO_LS, o.CODART_LS");
    } else {
        c.sql += condicaoIntervalo(QStringLiteral("c.NOME_CLIENTE_S"), f.doNome2, f.aoNome2, QStringLiteral("nome2"), p);
        ordem += QStringLiteral("c.NOME_CLIENTE_S");
    }
    // One of the two branches above has always added a key, so the comma that opens this text has
    // something before it. The last keys keep the lines of an order together and in their stored
    // sequence.
    c.sql += QStringLiteral(" ORDER BY ") + ordem + QStringLiteral(", o.NRDOC_LS, o.CAB_NUMERO, o.CAB_LINHA");
    return c;
}

// Shares the delivered total of an article among the lines of the order that repeat it, filling
// them in sequence. Lines of 10 and 5 with 12 delivered, worth 120: the first takes min(10, 12) =
// 10 and 120 × 10/12 = 100, the last takes 12 − 10 = 2 and 20. With 20 delivered they take 10 and
// 10, as the last line keeps any excess. The quantities shared therefore add up to the total,
// provided anteriores counts negative orders as 0.
EntregaLinha parteEntregue(double pedida, double anteriores, bool ultima, double entregue, double valorEntregue)
{
    // What the earlier lines left: all of a negative total stays for the last line.
    const double resto = entregue > 0 ? std::max(entregue - anteriores, 0.0) : entregue;
    EntregaLinha r;
    // A line that is not the last takes no more than it ordered and never less than 0: of a total
    // of −3 it gets 0, and the last line gets the −3.
    r.quantidade = ultima ? resto : std::min(std::max(pedida, 0.0), std::max(resto, 0.0));
    // The value follows the proportion of the quantity. When the total is 0 there is no
    // proportion, so a value left over, as from 5 units in at 10 and 5 back at 8, goes whole to
    // the last line instead of dividing by zero.
    if (entregue != 0)
        r.valor = valorEntregue * (r.quantidade / entregue);
    else if (ultima)
        r.valor = valorEntregue;
    // Adding 0.0 turns a negative zero, such as 0 / −3, into a plain one, so that no amount prints
    // as "-0".
    r.quantidade += 0.0;
    r.valor += 0.0;
    return r;
}

// Checks first and builds afterwards, so a closed database, a missing date or an unreadable
// currency comes back as a failure with its message and no half-made report.
ResultadoDe<PreparacaoRelatorio> relatorioEncomendas(QSqlDatabase db, const FiltroConsultaEncomendas& f)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    if (!f.de.isValid() || !f.ate.isValid())
        return Resultado::falha(QStringLiteral("Indique as datas das encomendas."));
    const ResultadoDe<MoedaConta> moeda = moedaEmpresa(db);
    if (!moeda)
        return Resultado(moeda);
    PreparacaoRelatorio prep;
    // The same currency goes to the layout and to the row source: one names it in the header, the
    // other converts the values into it.
    prep.relatorio = definicaoEncomendas(f, *moeda);
    prep.definicao = std::make_unique<FonteEncomendas>(std::make_unique<ModBD::ConsultaLayout>(db),
                                                       consultaEncomendas(f), f, *moeda);
    return prep;
}

// The letter that tiposTerceiroEncomendas filters by. 'Z' is not looked up as a type there: it
// stands for all of them, as orders listed by article may belong to any third party.
QChar letraTiposEncomendas(ListarEncomendas listar)
{
    switch (listar) {
    case ListarEncomendas::Clientes: return QLatin1Char('C');
    case ListarEncomendas::Fornecedores: return QLatin1Char('F');
    case ListarEncomendas::Artigos: break;
    }
    return QLatin1Char('Z');
}

ResultadoDe<QStringList> tiposTerceiroEncomendas(QSqlDatabase db, QChar letra)
{
    if (letra == QLatin1Char('Z'))
        return textosEncomendas(db, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip"), {});
    return textosEncomendas(db, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip WHERE TIPOS_TIPO = ?"),
                            {QString(letra)});
}

// The names starting with the text typed: articles, or third parties of the given type. The type
// is ignored for articles, and the values are bound in the order of the question marks.
ResultadoDe<QStringList> nomesSegundaOrdenacao(QSqlDatabase db, ListarEncomendas listar, const QString& tipo,
                                               const QString& inicio)
{
    if (listar == ListarEncomendas::Artigos)
        return textosEncomendas(db, QStringLiteral("SELECT ART_NOME FROM vrelart WHERE ART_NOME LIKE ?")
                                        + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY ART_NOME"),
                                {prefixoEncomendas(db, inicio)});
    return textosEncomendas(db,
                            QStringLiteral("SELECT NOMETER FROM vrelter WHERE TIPOTER = ? AND NOMETER LIKE ?")
                                + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY NOMETER"),
                            {tipo, prefixoEncomendas(db, inicio)});
}

ResultadoDe<QStringList> nomesPrimeiraOrdenacao(QSqlDatabase db, OrdenacaoEncomendas ordenacao, const QString& inicio)
{
    switch (ordenacao) {
    // No first ordering means no names to choose from: an empty list and a success, without
    // touching the database.
    case OrdenacaoEncomendas::Nenhuma: return QStringList();
    case OrdenacaoEncomendas::Vendedores:
        return textosEncomendas(db, QStringLiteral("SELECT VENDE_TER FROM vrelvend WHERE VENDE_TER LIKE ?")
                                        + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY VENDE_TER"),
                                {prefixoEncomendas(db, inicio)});
    case OrdenacaoEncomendas::Zonas:
        return textosEncomendas(db, QStringLiteral("SELECT ZONAS_TER FROM vrelzon WHERE ZONAS_TER LIKE ?")
                                        + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY ZONAS_TER"),
                                {prefixoEncomendas(db, inicio)});
    }
    return QStringList();
}

} // namespace Listagens
