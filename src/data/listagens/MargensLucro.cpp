#include "data/listagens/MargensLucro.h"

#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/SinaisStock.h"
#include "data/regras/Cambio.h"

#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <functional>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// The column grid of every line (twips).
constexpr double kLarguraMargens = 10260;
constexpr double kColunaQtdMargem = 4770;
constexpr double kColunaValorMargem = 1170;
constexpr double kColunaPerMargem = 9450;
constexpr double kLarguraPerMargem = 810;
constexpr double kAlturaLinhaMargem = 285;

struct NivelDef {
    const char* item;       // the lists' item
    const char* titulo;     // the heading of the first column
    const char* quebra;     // the group's break column
    const char* nome;       // the column of its name
    const char* codigo;     // the column of its code
    const char* coluna;     // the name's column in the statement (range and "no name")
    const char* ordem;      // the statement's order
    const char* tabela;     // name search: table, then its name column
    const char* colunas;    // what the statement reads for it
};

const std::array<NivelDef, kNiveisMargem>& niveisMargem()
{
    static const std::array<NivelDef, kNiveisMargem> n{{
        {"Clientes", "Cliente", "NRCLI_LS", "NOMETER", "NRCLI_LS", "t.NOMETER", "t.NOMETER, l.NRCLI_LS", "vrelter", "t.NOMETER, l.NRCLI_LS"},
        {"Vendedores", "Vendedor", "VENDE_TER", "VENDE_TER", "VENDE_COD", "v.VENDE_TER", "v.VENDE_TER, v.VENDE_COD",
         "vrelvend", "v.VENDE_TER, v.VENDE_COD"},
        {"Zonas", "Zona", "ZONAS_TER", "ZONAS_TER", "ZONAS_COD", "z.ZONAS_TER", "z.ZONAS_TER", "vrelzon", "z.ZONAS_TER, z.ZONAS_COD"},
        {"Familias", "Família", "ART_FAMILIA", "ART_FAMILIA", "ART_FAM", "fa.ART_FAMILIA", "fa.ART_FAMILIA",
         "vrelfam", "fa.ART_FAMILIA, a.ART_FAM"},
        {"Artigos", "Artigo", "ART_NOME", "ART_NOME", "CODART_LS", "a.ART_NOME", "a.ART_NOME", "vrelart", "a.ART_NOME"},
        {"Paises", "País", "PAISES_TER", "PAISES_TER", "PAISES_COD", "p.PAISES_TER", "p.PAISES_TER", "vrelpai", "p.PAISES_TER, p.PAISES_COD"},
        {"Grupos", "Grupo", "nomegf", "nomegf", "codgf", "g.nomegf", "g.nomegf", "vrelgrupos", "g.nomegf, g.codgf"},
    }};
    return n;
}

const NivelDef& nivelDe(NivelMargem n)
{
    const int i = int(n);
    return niveisMargem()[size_t(i >= 0 && i < kNiveisMargem ? i : 0)];
}

QString txt(const char* s)
{
    return QString::fromUtf8(s);
}

// A document's rate as a divisor: an empty or zero rate counts as 1.
QString divisorMargem(const QString& cabecalho)
{
    return Regras::sqlCambioEfectivo(cabecalho + QStringLiteral(".CAMBIO_S"));
}

// The net price of the purchase line that costs a sale: of the lines of the row's article up to
// its date, of types that alter the average cost price, in documents that are not cancelled
// (condicao added), the first in the order given. The lines are read from the article's index
// alone, so that the article and date bound the read; the header gives the rate by its key.
// SQLite bounds it so (a range on the article and date); MariaDB cannot (see below).
QString custoCompra(Dialecto::TipoBD tipo, const QString& condicao, const QString& ordem)
{
    const QString sql =
        QStringLiteral(
            "SELECT c.PRECO_LS * (100.0 - COALESCE(c.DESC1_LS, 0)) / 100.0 * (100.0 - COALESCE(c.DESC2_LS, 0)) / 100.0"
            " / ")
        + divisorMargem(QStringLiteral("hx"))
        + QStringLiteral(
            " FROM vrellinstk c INNER JOIN vrelcabstk hx ON hx.CHAVE_CABECALHO = c.CAB_NUMERO"
            " WHERE c.CODART_LS = l.CODART_LS AND c.DATA_DOC_LS <= l.DATA_DOC_LS"
            " AND c.TIPO_DOC_LS IN (SELECT dc.DOC_COD FROM vreldocstk dc WHERE dc.DOC_PRMSTK = 'A') AND ")
        + Regras::sqlNaoAnulado(u"hx") + condicao + QStringLiteral(" ORDER BY ") + ordem;
    return QStringLiteral("(") + Dialecto::primeiras(tipo, sql, 1) + QStringLiteral(")");
}


// The net price of the purchase line that costs each sale line of the period, as a derived table
// joined to the sale lines by their key (cc.CAB_NUMERO, cc.CAB_LINHA, cc.CUSTO): of the lines of
// the sale's article up to its date, of types that alter the average cost price, in documents
// that are not cancelled (condicao added), the last in the order given (ascending, on the
// columns u.ORDEM (the header's creation order), u.CAB_LINHA, u.TIPO_DOC_LS, u.NRDOC_LS and
// u.CUSTO).
// It is set-based, one pass over the article's purchases and the period's sales in date order:
// each purchase opens a run (its count so far), a sale on the same date comes after the day's
// purchases, and every sale takes the cost of the purchase that opened its run. A sub-select per
// sale line bounded by the sale's date cannot be bounded on MariaDB (an outer column gives no
// range, so the article's lines are walked back from the newest for every sale); SQLite, on the
// other hand, runs this form many times slower than its bounded sub-select.
QString juncaoCustoCompra(const FiltroMargens& f, const QString& condicao, const QString& ordem, QVariantMap& p)
{
    const QString compras =
        QStringLiteral(
            "SELECT c.CODART_LS, c.DATA_DOC_LS, 0 AS VENDA, c.CAB_NUMERO, c.CAB_LINHA, c.TIPO_DOC_LS, c.NRDOC_LS,"
            " hc.%3 AS ORDEM,"
            " c.PRECO_LS * (100.0 - COALESCE(c.DESC1_LS, 0)) / 100.0 * (100.0 - COALESCE(c.DESC2_LS, 0)) / 100.0"
            " / %1 AS CUSTO"
            " FROM vrellinstk c INNER JOIN vrelcabstk hc ON c.CAB_NUMERO = hc.CHAVE_CABECALHO"
            " INNER JOIN vreldocstk dc ON c.TIPO_DOC_LS = dc.DOC_COD"
            " WHERE dc.DOC_PRMSTK = 'A' AND %2 AND c.DATA_DOC_LS < :fimcompra")
            .arg(divisorMargem(QStringLiteral("hc")), Regras::sqlNaoAnulado(u"hc"), QLatin1String(Esquema::kOrdemCabecalho))
        + condicao;
    const QString vendas = QStringLiteral(
        "SELECT v.CODART_LS, v.DATA_DOC_LS, 1, v.CAB_NUMERO, v.CAB_LINHA, v.TIPO_DOC_LS, v.NRDOC_LS, NULL, NULL"
        " FROM vrellinstk v INNER JOIN vreldocstk dv ON v.TIPO_DOC_LS = dv.DOC_COD"
        " WHERE dv.DOC_TIPO = 'V' AND v.DATA_DOC_LS >= :iniciovenda AND v.DATA_DOC_LS < :fimvenda");
    const QVariant fim = f.fim.isValid() ? QVariant(f.fim.addDays(1)) : QVariant(f.fim);
    p.insert(QStringLiteral("fimcompra"), fim);
    p.insert(QStringLiteral("iniciovenda"), f.inicio);
    p.insert(QStringLiteral("fimvenda"), fim);
    // The run of each row: how many purchases of its article come up to it.
    const QString corridas =
        QStringLiteral("SELECT u.CODART_LS, u.VENDA, u.CAB_NUMERO, u.CAB_LINHA, u.CUSTO, SUM(1 - u.VENDA) OVER"
                       " (PARTITION BY u.CODART_LS ORDER BY u.DATA_DOC_LS, u.VENDA, ")
        + ordem + QStringLiteral(" ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS CORRIDA FROM (") + compras
        + QStringLiteral(" UNION ALL ") + vendas + QStringLiteral(") u");
    return QStringLiteral(
               " LEFT JOIN (SELECT r.CAB_NUMERO, r.CAB_LINHA, r.VENDA,"
               " MAX(r.CUSTO) OVER (PARTITION BY r.CODART_LS, r.CORRIDA) AS CUSTO FROM (")
           + corridas
           + QStringLiteral(") r) cc ON cc.VENDA = 1 AND cc.CAB_NUMERO = l.CAB_NUMERO AND cc.CAB_LINHA = l.CAB_LINHA");
}

// The statement over the period's sale lines, with both levels' names and ranges and order; the
// cost column (PRECO_LSX) is given by the caller.
Consulta consultaVendasMargem(const FiltroMargens& f, const QString& custo,
                              const std::function<QString(QVariantMap&)>& juncaoCusto = {})
{
    Consulta c;
    QVariantMap& p = c.parametros;
    const NivelDef& n1 = nivelDe(f.nivel1);
    const NivelDef& n2 = nivelDe(f.nivel2);
    // The chosen levels' names and codes, and what the row's figures need.
    c.sql = QStringLiteral("SELECT ") + txt(n1.colunas) + QStringLiteral(", ") + txt(n2.colunas)
            + QStringLiteral(", l.CAB_NUMERO, l.CAB_LINHA, d.DOC_TIPO, d.DOC_QTDSTK, l.CODART_LS, l.QUANTIDADE_LS, "
                             "(l.PRECO_LS / %1) AS PRECO_LSY, "
                             "l.DESC1_LS, l.DESC2_LS, a.ART_PRCF, ")
                  .arg(divisorMargem(QStringLiteral("h")));
    c.sql += custo + QStringLiteral(" AS PRECO_LSX");
    // From the lines of the period (their date is indexed) to their header, type and names.
    c.sql += QStringLiteral(
        " FROM vrellinstk l INNER JOIN vrelcabstk h ON l.CAB_NUMERO = h.CHAVE_CABECALHO"
        " INNER JOIN vreldocstk d ON l.TIPO_DOC_LS = d.DOC_COD"
        " LEFT JOIN vrelter t ON l.TIPTER_LS = t.TIPOTER AND l.NRCLI_LS = t.CODTER"
        " LEFT JOIN vrelart a ON l.CODART_LS = a.ART_COD"
        " LEFT JOIN vrelfam fa ON a.ART_FAM = fa.COD_FAMILIA"
        " LEFT JOIN vrelgrupos g ON fa.grupo = g.codgf"
        " LEFT JOIN vrelvend v ON h.NRVEND_S = v.VENDE_COD"
        " LEFT JOIN vrelzon z ON t.CODZONATER = z.ZONAS_COD"
        " LEFT JOIN vrelpai p ON t.CODPAISTER = p.PAISES_COD");
    if (juncaoCusto)
        c.sql += juncaoCusto(p);
    c.sql += QStringLiteral(
        " WHERE d.DOC_TIPO = 'V' AND l.DATA_DOC_LS >= :inicio AND l.DATA_DOC_LS < :fim"
        " AND ") + Regras::sqlNaoAnulado(u"h");
    p.insert(QStringLiteral("inicio"), f.inicio);
    // The whole last day, whatever time a date carries.
    p.insert(QStringLiteral("fim"), f.fim.isValid() ? f.fim.addDays(1) : f.fim);
    // Both ranges always apply; a row without a name for a level is not listed.
    for (const auto& [n, de, ate, prefixo] : {std::tuple{&n1, &f.de1, &f.ate1, "nome1"},
                                              std::tuple{&n2, &f.de2, &f.ate2, "nome2"}}) {
        const QString coluna = txt(n->coluna);
        c.sql += QStringLiteral(" AND %1 IS NOT NULL").arg(coluna);
        c.sql += condicaoIntervalo(coluna, *de, *ate, QString::fromLatin1(prefixo), p);
    }
    c.sql += QStringLiteral(" ORDER BY ") + txt(n1.ordem) + QStringLiteral(", ") + txt(n2.ordem)
             + QStringLiteral(", l.DATA_DOC_LS, l.TIPO_DOC_LS, l.NRDOC_LS, l.LINHA_DOC_LS, l.CAB_NUMERO, l.CAB_LINHA");
    return c;
}

LinhaMargem linhaDe(const Linha& row, const QVariant& custo)
{
    LinhaMargem l;
    l.quantidade = row.valor(QStringLiteral("QUANTIDADE_LS"));
    l.subtraiStock = row.valor(QStringLiteral("DOC_TIPO")).toString() == QLatin1String("V")
                     && Regras::sinalEfeito(row.valor(QStringLiteral("DOC_QTDSTK"))) < 0;
    l.preco = row.valor(QStringLiteral("PRECO_LSY"));
    l.desconto1 = row.valor(QStringLiteral("DESC1_LS"));
    l.desconto2 = row.valor(QStringLiteral("DESC2_LS"));
    l.custo = custo;
    return l;
}

void defineValoresMargem(Linha& row, const ValoresMargem& v)
{
    row.define(QStringLiteral("QV"), v.qv + 0.0);
    row.define(QStringLiteral("VV"), v.vv + 0.0);
    row.define(QStringLiteral("VC"), v.vc + 0.0);
    row.define(QStringLiteral("Dif"), v.dif + 0.0);
    row.define(QStringLiteral("Percent"), v.percentagem + 0.0);
}

Controlo numeroMargem(const QString& nome, double x, double largura, const QString& coluna, AmbitoResumo ambito,
                      QColor fundo)
{
    Controlo c = coluna.isEmpty()
                     ? campo(nome, x, 0, largura, kAlturaLinhaMargem, {}, QStringLiteral("#,##0.00"))
                     : soma(nome, x, 0, largura, kAlturaLinhaMargem, coluna, ambito);
    c.tamanho = 8;
    c.fundo = fundo;
    return c;
}

// The quantity, sale, cost, difference and percentage cells of a line.
void somasMargem(Seccao& s, const QStringList& nomes, AmbitoResumo ambito, QColor fundo)
{
    static const char* const colunas[] = {"QV", "VV", "VC", "Dif"};
    for (int i = 0; i < 4; ++i)
        s.adiciona(numeroMargem(nomes[i], kColunaQtdMargem + i * kColunaValorMargem, kColunaValorMargem,
                                QLatin1String(colunas[i]), ambito, fundo));
    s.adiciona(numeroMargem(nomes[4], kColunaPerMargem, kLarguraPerMargem, {}, ambito, fundo));
}

Controlo textoMargem(const QString& nome, double x, double largura, const QString& t, QColor fundo)
{
    Controlo c = texto(nome, x, 0, largura, kAlturaLinhaMargem, t);
    c.tamanho = 8;
    c.fundo = fundo;
    return c;
}

Controlo campoMargem(const QString& nome, double x, double largura, const QString& coluna, QColor fundo)
{
    Controlo c = campo(nome, x, 0, largura, kAlturaLinhaMargem, coluna);
    c.tamanho = 8;
    c.fundo = fundo;
    return c;
}

Relatorio definicaoMargens(const FiltroMargens& f)
{
    const QColor salmao(255, 224, 192), amarelo(255, 255, 192), cinza(224, 224, 224);
    const NivelDef& n1 = nivelDe(f.nivel1);
    const NivelDef& n2 = nivelDe(f.nivel2);
    Relatorio r = novoRelatorio(QStringLiteral("Margens de Lucro"));
    definePagina(r, false);
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraMargens) / 2;

    Seccao& ph = r.cabecalhoPagina;
    ph.altura = 1710;
    Controlo& titulo = ph.adiciona(texto(QStringLiteral("label"), 0, 90, kLarguraMargens, 630,
                                         QStringLiteral("Margens de Lucro")));
    titulo.fonte = QStringLiteral("Times New Roman");
    titulo.tamanho = 24;
    titulo.fundo = salmao;
    titulo.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    Controlo& data = ph.adiciona(texto(QStringLiteral("FData"), 7200, 450, 3060, 270, textoData(f.hoje)));
    data.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    Controlo& empresa = ph.adiciona(texto(QStringLiteral("FEmpresa"), 0, 720, kLarguraMargens, 360,
                                          textoEmpresa(f.empresa)));
    empresa.tamanho = 12;
    const QString formatoData = QStringLiteral("dd-MM-yyyy");
    ph.adiciona(texto(QStringLiteral("labLim"), 0, 1170, kLarguraMargens, 270,
                      QStringLiteral("de ") + f.inicio.toString(formatoData) + QStringLiteral(" a ")
                          + f.fim.toString(formatoData)));
    struct Titulo {
        const char* nome;
        double x, w;
        QString t;
    } const titulos[] = {{"Label28", 0, kColunaQtdMargem, txt(n1.titulo)},
                         {"Label29", 4770, 1170, QStringLiteral("Quant.")},
                         {"Label30", 5940, 1170, QStringLiteral("Valor Vend.")},
                         {"Label25", 7110, 1170, QStringLiteral("Valor Custo")},
                         {"Label26", 8280, 1170, QString::fromUtf8("Diferença")},
                         {"Label27", 9450, 810, QStringLiteral("%")}};
    for (const Titulo& t : titulos) {
        Controlo& c = ph.adiciona(texto(QLatin1String(t.nome), t.x, 1440, t.w, 270, t.t));
        c.negrito = true;
        c.tamanho = 8;
        c.fundo = cinza;
        if (t.x > 0)
            c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    }

    // Level 1: a header with the name and code, a footer with its totals. One level: no header,
    // and the footer line carries the name, unshaded.
    Grupo& g1 = r.adicionaGrupo(QStringLiteral("Group1"), txt(n1.quebra));
    g1.cabecalho.altura = kAlturaLinhaMargem;
    g1.cabecalho.manterJunto = true;
    g1.cabecalho.adiciona(campoMargem(QStringLiteral("FNome"), 0, 8730, txt(n1.nome), amarelo)).negrito = true;
    g1.cabecalho.adiciona(campoMargem(QStringLiteral("FCod"), 8730, 1530, txt(n1.codigo), amarelo)).alinhamento =
        Qt::AlignRight | Qt::AlignVCenter;
    g1.cabecalho.visivel = f.subLimites;
    const QColor fundo1 = f.subLimites ? amarelo : QColor(Qt::white);
    g1.rodape.altura = f.subLimites ? 600 : kAlturaLinhaMargem;
    if (f.subLimites) {
        Controlo& x = g1.rodape.adiciona(textoMargem(QStringLiteral("FNomeX"), 0, kColunaQtdMargem,
                                                     QStringLiteral("Totais:"), fundo1));
        x.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        x.negrito = true;
    } else {
        g1.rodape.adiciona(campoMargem(QStringLiteral("FNomeX"), 0, kColunaQtdMargem, txt(n1.nome), fundo1));
    }
    somasMargem(g1.rodape, {QStringLiteral("FQtd"), QStringLiteral("FValV1"), QStringLiteral("FValC1"),
                            QStringLiteral("FDif1"), QStringLiteral("FPer1")},
                AmbitoResumo::Grupo, fundo1);

    // Level 2: one line per group, shown with two levels only.
    Grupo& g2 = r.adicionaGrupo(QStringLiteral("Group2"), txt(n2.quebra));
    g2.cabecalho.altura = 0;
    g2.rodape.altura = kAlturaLinhaMargem;
    g2.rodape.visivel = f.subLimites;
    g2.rodape.adiciona(campoMargem(QStringLiteral("FNome2"), 0, 3510, txt(n2.nome), {}));
    g2.rodape.adiciona(campoMargem(QStringLiteral("FCod2"), 3510, 1260, txt(n2.codigo), {}));
    somasMargem(g2.rodape, {QStringLiteral("Field71"), QStringLiteral("FValV2"), QStringLiteral("FValC2"),
                            QStringLiteral("FDif2"), QStringLiteral("FPer2")},
                AmbitoResumo::Grupo, {});

    r.detalhe.altura = 0;
    r.detalhe.visivel = false;

    r.rodapePagina.altura = 450;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), kLarguraMargens - 3000, 120, 3000, 285));

    r.rodapeRelatorio.altura = 360;
    r.rodapeRelatorio.adiciona(textoMargem(QStringLiteral("Field82"), 0, kColunaQtdMargem,
                                           QStringLiteral("Total Final:"), cinza)).negrito = true;
    somasMargem(r.rodapeRelatorio, {QStringLiteral("Field84"), QStringLiteral("FValV0"), QStringLiteral("FValC0"),
                                    QStringLiteral("FDif0"), QStringLiteral("FPer0")},
                AmbitoResumo::Relatorio, cinza);
    return r;
}

// The footers' percentages from their own sums.
std::function<void(Execucao&, Seccao&)> formataMargens(bool sobreCompra, bool conjunto)
{
    return [sobreCompra, conjunto](Execucao& ex, Seccao& s) {
        struct Rodape {
            const char* seccao;
            const char* vendas;
            const char* custo;
            const char* diferenca;
            const char* percentagem;
            bool testaCusto;
        } static const rodapes[] = {{"GroupFooter1", "FValV1", "FValC1", "FDif1", "FPer1", true},
                                    {"GroupFooter2", "FValV2", "FValC2", "FDif2", "FPer2", true},
                                    {"ReportFooter", "FValV0", "FValC0", "FDif0", "FPer0", false}};
        for (const Rodape& r : rodapes) {
            if (s.nome != QLatin1String(r.seccao))
                continue;
            Controlo* c = s.controlo(QLatin1String(r.percentagem));
            if (!c)
                return;
            const double v = ex.resumo(QLatin1String(r.vendas)).toDouble();
            const double k = ex.resumo(QLatin1String(r.custo)).toDouble();
            const double d = ex.resumo(QLatin1String(r.diferenca)).toDouble();
            c->defineValor(conjunto ? percentagemMargem(v, k, d, false, false)
                                    : percentagemMargem(v, k, d, sobreCompra, r.testaCusto));
            return;
        }
    };
}

bool datasValidasMargens(const FiltroMargens& f)
{
    return f.inicio.isValid() && f.fim.isValid();
}

QString mensagemDatasMargens()
{
    return QStringLiteral("Indique as datas da listagem.");
}

} // namespace

QStringList textosNiveisMargem()
{
    QStringList r;
    for (const NivelDef& n : niveisMargem())
        r << txt(n.item);
    return r;
}

QString tituloNivelMargem(NivelMargem n)
{
    return txt(nivelDe(n).titulo);
}

ResultadoDe<QStringList> nomesMargens(QSqlDatabase db, NivelMargem n, const QString& inicio)
{
    const NivelDef& d = nivelDe(n);
    const QString coluna = txt(d.nome);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE ?").arg(coluna, txt(d.tabela))
                        + Dialecto::clausulaEscape();
    if (!ModBD::corre(q, sql, {Dialecto::padraoLikeLiteral(Dialecto::tipoDe(db), inicio, true)}))
        return ModBD::falhaDe(q, db);
    QStringList r;
    while (q.next())
        r << q.value(0).toString().replace(QChar(0x00DE), QLatin1Char('\''));
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

ValoresMargem valoresMargem(const LinhaMargem& l, bool sobreCompra)
{
    ValoresMargem v;
    v.qv = l.quantidade.toDouble();
    if (l.subtraiStock)
        v.qv = -v.qv;
    v.pv = l.preco.toDouble();
    v.vv = v.qv * v.pv;
    v.vv -= l.desconto1.toDouble() * v.vv / 100;
    v.vv -= l.desconto2.toDouble() * v.vv / 100;
    v.pc = l.custo.toDouble();
    v.vc = v.qv * v.pc;
    v.dif = v.vv - v.vc;
    if (v.vc == 0)
        v.percentagem = 0;
    else if (sobreCompra)
        v.percentagem = v.vv * 100 / v.vc - 100;
    else
        v.percentagem = v.vv != 0 ? v.dif * 100 / v.vv : 0;
    return v;
}

ValoresMargem valoresMargemConjunto(const LinhaMargem& l)
{
    ValoresMargem v = valoresMargem(l, false);
    v.percentagem = v.vv > 0 ? v.dif * 100 / v.vv : 0;
    return v;
}

double percentagemMargem(double vendas, double custo, double diferenca, bool sobreCompra, bool testaCusto)
{
    if (testaCusto && custo == 0)
        return 0;
    if (sobreCompra)
        return custo != 0 ? ModMain::ArredondaValor(100 * vendas / custo, 2) - 100 : 0.0;
    return vendas != 0 ? ModMain::ArredondaValor(100 * diferenca / vendas, 2) : 0.0;
}

Consulta consultaMargens(const FiltroMargens& f, Dialecto::TipoBD tipo)
{
    if (f.custoFixo)
        return consultaVendasMargem(f, QStringLiteral("NULL"));
    // The last purchase at a price other than 0: the latest date, then the document stored last
    // (the headers' creation order, never the key's), then the line.
    if (tipo == Dialecto::TipoBD::SQLite)
        return consultaVendasMargem(f, custoCompra(tipo, QStringLiteral(" AND c.PRECO_LS <> 0"),
                                                   QStringLiteral("c.DATA_DOC_LS DESC, hx.%1 DESC, c.CAB_LINHA DESC")
                                                       .arg(QLatin1String(Esquema::kOrdemCabecalho))));
    return consultaVendasMargem(f, QStringLiteral("cc.CUSTO"), [&f](QVariantMap& p) {
        return juncaoCustoCompra(f, QStringLiteral(" AND c.PRECO_LS <> 0"), QStringLiteral("u.ORDEM, u.CAB_LINHA"), p);
    });
}

Consulta consultaMargensConjunto(const FiltroMargens& f, Dialecto::TipoBD tipo)
{
    // The purchase lines of the latest purchase date, zero prices counting: the higher type, the
    // higher number as text, the lower net price (the price less its discounts, by its rate).
    if (tipo == Dialecto::TipoBD::SQLite)
        return consultaVendasMargem(
            f, custoCompra(tipo, QString(), QStringLiteral("c.DATA_DOC_LS DESC, c.TIPO_DOC_LS DESC, c.NRDOC_LS DESC, 1")));
    return consultaVendasMargem(f, QStringLiteral("cc.CUSTO"), [&f](QVariantMap& p) {
        return juncaoCustoCompra(f, QString(), QStringLiteral("u.TIPO_DOC_LS, u.NRDOC_LS, u.CUSTO DESC"), p);
    });
}

ResultadoDe<PreparacaoRelatorio> relatorioMargens(QSqlDatabase db, const FiltroMargens& f)
{
    if (!datasValidasMargens(f))
        return Resultado::falha(mensagemDatasMargens());
    const bool fixo = f.custoFixo;
    const bool sobreCompra = f.sobreCompra;
    auto aoBuscar = [fixo, sobreCompra](Execucao&, Linha& row) {
        const QVariant custo = row.valor(fixo ? QStringLiteral("ART_PRCF") : QStringLiteral("PRECO_LSX"));
        defineValoresMargem(row, valoresMargem(linhaDe(row, custo), sobreCompra));
    };
    return preparaListagem(db, definicaoMargens(f), consultaMargens(f, Dialecto::tipoDe(db)), std::move(aoBuscar),
                           formataMargens(sobreCompra, false));
}

ResultadoDe<PreparacaoRelatorio> relatorioMargensConjunto(QSqlDatabase db, const FiltroMargens& f)
{
    if (!datasValidasMargens(f))
        return Resultado::falha(mensagemDatasMargens());
    auto aoBuscar = [](Execucao&, Linha& row) {
        defineValoresMargem(row, valoresMargemConjunto(linhaDe(row, row.valor(QStringLiteral("PRECO_LSX")))));
    };
    return preparaListagem(db, definicaoMargens(f), consultaMargensConjunto(f, Dialecto::tipoDe(db)),
                           std::move(aoBuscar), formataMargens(false, true));
}

} // namespace Listagens
