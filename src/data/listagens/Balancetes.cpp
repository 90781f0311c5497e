/*
 * Prepares two printed trial balances from stock document lines, one by article and one by third
 * party. Each report function checks the filter, settles the currency and gives preparaListagem a
 * layout, a query, a line callback and a section callback. The line callback stores two
 * quantities, two values and their differences under the field names the layout sums; the section
 * callback reads those sums back by control name to fill percentages and hide empty rows. The
 * query's sort order must follow the layout's group nesting. In order balances, deliveries are
 * shared out through a running remainder, so line order matters there too.
 */
#include "data/listagens/Balancetes.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/SinaisStock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// The printed width of both balances (twips).
constexpr double kLarguraBalancete = 11520;

// A null becomes an empty string, which matches none of the type letters compared against.
// Trimming and upper-casing let a stored " v" count as "V".
QString letraBal(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed().toUpper();
}

// The listing currency of a balance: the chosen one or the active one; a rate of 0 or none
// counts as 1.
ResultadoDe<MoedaListagem> moedaBalancete(QSqlDatabase db, const EscolhaMoeda& e, qint64 activa, double cambio)
{
    ResultadoDe<MoedaListagem> m = moedaActivaContexto(db, e, activa, cambio);
    // Written as a negated comparison so that a negative rate is replaced by 1 as well as a zero
    // one. A failed lookup is left as it is for the caller to pass on.
    if (m && !(m->cambio > 0))
        m->cambio = 1;
    return m;
}

// A list of bound values for an IN condition, named prefixo0, prefixo1...
QString emLista(const QStringList& valores, const QString& prefixo, QVariantMap& p)
{
    // For the values C and V with prefix "mov" the text is "(:mov0, :mov1)" and both values go
    // into p. An empty list would give "()", so callers have to pass at least one value. The
    // prefix must not be used elsewhere in the same statement, since inserting a name again in the
    // map replaces its value.
    QStringList nomes;
    for (int i = 0; i < valores.size(); ++i) {
        const QString n = prefixo + QString::number(i);
        nomes << QLatin1Char(':') + n;
        p.insert(n, valores[i]);
    }
    return QLatin1Char('(') + nomes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The document types the query fetches for each balance: 0 purchases and sales, 1 stock entries
// and exits too, and from 2 on orders alone. Being fetched is not the same as being counted:
// figurasDe fills no column for type A, nor for T unless one warehouse is chosen.
QStringList tiposMovimentoBal(int balancete)
{
    switch (balancete) {
    case 0: return {QStringLiteral("C"), QStringLiteral("V")};
    case 1:
        return {QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("C"),
                QStringLiteral("V")};
    default: return {QStringLiteral("N")};
    }
}

// The article range of a listing: codes, names (the article's, or the line's description in the
// third parties' balance), families or groups. A family or group listing leaves out the articles
// without one.
QString condicaoArtigosBal(int listar, const QString& colunaNome, const QString& doCodigo, const QString& aoCodigo,
                           const QString& doNome, const QString& aoNome, const QString& doFamilia,
                           const QString& aoFamilia, const QString& doGrupo, const QString& aoGrupo, QVariantMap& p)
{
    switch (listar) {
    case 0: return condicaoIntervalo(QStringLiteral("l.CODART_LS"), doCodigo, aoCodigo, QStringLiteral("art"), p);
    case 1: return condicaoIntervalo(colunaNome, doNome, aoNome, QStringLiteral("nom"), p);
    // Both family listings filter alike and differ in the sort order that the queries append. The
    // family and the group come through LEFT JOINs, so the IS NOT NULL test is what drops the
    // articles without one.
    case 2:
    case 3:
        return QStringLiteral(" AND f.ART_FAMILIA IS NOT NULL")
               + condicaoIntervalo(QStringLiteral("f.ART_FAMILIA"), doFamilia, aoFamilia, QStringLiteral("fam"), p);
    default:
        return QStringLiteral(" AND g.nomegf IS NOT NULL")
               + condicaoIntervalo(QStringLiteral("g.nomegf"), doGrupo, aoGrupo, QStringLiteral("gru"), p);
    }
}

// The deliveries of the orders: per order number, third party and article, the quantity of the
// lines of documents not cancelled that name the order, within the period (and warehouse).
QString entregasBal(const QString& colunaData, const QDate& de, const QDate& ate, qint32 armazem, QVariantMap& p)
{
    // Deliveries are summed before they are joined, so an order line meets at most one row;
    // joining the raw delivery lines would repeat the order line and inflate its quantity. The
    // LEFT JOIN keeps orders without deliveries, with a null ENTREGUE. The date column is a
    // parameter because one balance dates by line and the other by document header.
    QString s = QStringLiteral(
                    " LEFT JOIN (SELECT le.Encom_LS AS ENC_NUM, le.TIPTER_LS AS ENC_TIPTER, le.NRCLI_LS AS ENC_CLI, "
                    "le.CODART_LS AS ENC_ART, SUM(le.QUANTIDADE_LS) AS ENTREGUE "
                    "FROM vrellinstk le INNER JOIN vrelcabstk he ON le.CAB_NUMERO = he.CHAVE_CABECALHO "
                    "WHERE le.Encom_LS IS NOT NULL AND le.Encom_LS <> '' "
                    "AND %2 AND %1 >= :encDe AND %1 < :encAte")
                    .arg(colunaData, Regras::sqlNaoAnulado(u"he"));
    p.insert(QStringLiteral("encDe"), de);
    // The upper bound is exclusive: a period ending on 31 January binds 1 February, so a delivery
    // stamped during the 31st still counts.
    p.insert(QStringLiteral("encAte"), ate.addDays(1));
    if (armazem != kTodosArmazensBalancete) {
        // A delivery counts when either of its two warehouses is the chosen one. The same value is
        // bound under two names, one for each placeholder.
        s += QStringLiteral(" AND (he.ARMAZEM_S = :encArm OR he.ARMAZEM_2 = :encArm2)");
        p.insert(QStringLiteral("encArm"), armazem);
        p.insert(QStringLiteral("encArm2"), armazem);
    }
    // The grouping keys are the same four columns the join compares, which is what guarantees a
    // single row per order number, third party type, third party and article.
    s += QStringLiteral(" GROUP BY le.Encom_LS, le.TIPTER_LS, le.NRCLI_LS, le.CODART_LS) e "
                        "ON e.ENC_NUM = l.NRDOC_LS AND e.ENC_TIPTER = l.TIPTER_LS AND e.ENC_CLI = l.NRCLI_LS "
                        "AND e.ENC_ART = l.CODART_LS");
    return s;
}

// The figures of an order line: ordered quantity and gross value (no discounts, no effect
// signs), delivered quantity (its share of the order's deliveries) and value at its own price.
FigurasBalancete figurasEncomenda(const Linha& l, const MoedaListagem& moeda, PartilhaEntregas& partilha)
{
    FigurasBalancete r;
    // Types other than N leave with no column filled, before any amount is read.
    if (letraBal(l.valor(QStringLiteral("DOC_TIPO"))) != QLatin1String("N"))
        return r;
    const double q = Dinheiro::valorGuardado(l.valor(QStringLiteral("QUANTIDADE_LS")));
    // The price is brought from the document's currency to the listing's. The result is
    // dereferenced unchecked, so this relies on converteValor giving a value whenever ContaUm is
    // passed.
    const double unitario = *Dinheiro::converteValor(Dinheiro::valorGuardado(l.valor(QStringLiteral("PRECO_LS"))),
                                                     l.valor(QStringLiteral("CAMBIO_S")), Dinheiro::SemCambio::ContaUm,
                                                     moeda.cambio);
    // The key names the same four things as the join of entregasBal. The separator character keeps
    // neighbouring parts apart: without it, number "12" with type "3" and number "1" with type
    // "23" would give the same key and share one remainder.
    const QString chave = l.valor(QStringLiteral("NRDOC_LS")).toString() + QLatin1Char('\x1f')
                          + l.valor(QStringLiteral("TIPTER_LS")).toString() + QLatin1Char('\x1f')
                          + l.valor(QStringLiteral("NRCLI_LS")).toString() + QLatin1Char('\x1f')
                          + l.valor(QStringLiteral("CODART_LS")).toString();
    // ENTREGUE holds the total of the whole key and repeats on each of its lines, so it can't be
    // taken as the line's own figure. The call changes the remainder, so it must be made once per
    // line, in the query's order.
    const double entregue = partilha.parte(chave, Dinheiro::valorGuardado(l.valor(QStringLiteral("ENTREGUE"))), q);
    r.quant1 = q;
    // Each product is rounded on its own. At a converted price of 2.50, 10 ordered and 4 delivered
    // give 25.00 and 10.00.
    r.valor1 = ModMain::ArredondaValor(q * unitario, moeda.casas);
    r.quant2 = entregue;
    r.valor2 = ModMain::ArredondaValor(entregue * unitario, moeda.casas);
    return r;
}

// A movement line's figures from its columns, read by name through le: only the movement types
// that fill a column are read further (most lines of a run pass through here).
template<typename Leitor>
FigurasBalancete figurasDe(const Leitor& le, const MoedaListagem& moeda, qint32 armazem)
{
    // The reader le lets the same rules serve a report line and a plain map of columns. It is
    // called with a column name and has to return something that behaves as a QVariant.
    FigurasBalancete r;
    const QString tipo = letraBal(le(QStringLiteral("DOC_TIPO")));
    const bool primeira = tipo == QLatin1String("C") || tipo == QLatin1String("E");
    const bool segunda = tipo == QLatin1String("V") || tipo == QLatin1String("S");
    // A transfer moves stock from one warehouse to another, so over all warehouses it changes no
    // total and fills no column. It counts once a single warehouse is chosen.
    const bool transferencia = tipo == QLatin1String("T") && armazem != kTodosArmazensBalancete;
    if (!primeira && !segunda && !transferencia)
        return r;
    const QVariant quantidade = le(QStringLiteral("QUANTIDADE_LS"));
    // Quantity and value each take their sign from a column of their own, so a document type can
    // affect one differently from the other. The value is rounded before the sign is applied.
    const double q = sinalEfeito(le(QStringLiteral("DOC_QTDSTK"))) * Dinheiro::valorGuardado(quantidade);
    const double v = sinalEfeito(le(QStringLiteral("DOC_VALSTK")))
                     * valorLinhaBalancete(quantidade, le(QStringLiteral("PRECO_LS")), le(QStringLiteral("CAMBIO_S")), moeda,
                                           le(QStringLiteral("DESC1_LS")), le(QStringLiteral("DESC2_LS")),
                                           le(QStringLiteral("DESC1_S")), le(QStringLiteral("DESC2_S")));
    if (transferencia) {
        // Into the warehouse an entry (also within it), out of it an exit.
        if (qint32(Dinheiro::valorGuardado(le(QStringLiteral("ARMAZEM_2")))) == armazem) {
            r.quant1 = q;
            r.valor1 = v;
        } else if (qint32(Dinheiro::valorGuardado(le(QStringLiteral("ARMAZEM_S")))) == armazem) {
            r.quant2 = q;
            r.valor2 = v;
        }
    } else if (primeira) {
        r.quant1 = q;
        r.valor1 = v;
    } else {
        r.quant2 = q;
        r.valor2 = v;
    }
    return r;
}

// The percentage of a total line: its value difference over its first value, 0 when that is
// not above 0.
double percentagemBal(double s1, double s3)
{
    // With a first value of 200 and a difference of 50 this is 50 / 2 = 25. Testing for more than
    // 0 avoids the division by zero and also gives 0 when the first value is negative.
    return s1 / 100 > 0 ? s3 / (s1 / 100) : 0;
}

// One column of figures. campo is both the data field and the ending of the control's name, and x
// and largura are in twips. The pointers refer to string literals, so nothing has to be freed.
struct ColunaBal {
    const char* campo;
    const char* formato;
    double x, largura;
};

// Returns the control it was given so that it can wrap a call to adiciona. Throughout the layouts,
// a control's reference is used up before the next control is added, so nothing depends on it
// staying valid while the section grows.
Controlo& direitaBal(Controlo& c)
{
    c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// The page header both balances share: two rules, the title, the label beside it, the print
// date, the company and period lines, and the column captions.
void cabecalhoBal(Relatorio& r, const QString& titulo, const QString& etiqueta, const QString& data,
                  const QString& empresa, const QString& periodo, const std::vector<TituloColuna>& colunas)
{
    Seccao& s = r.cabecalhoPagina;
    // The height has to hold the lowest control: the captions run from 1620 to 1875 and the
    // closing rule sits at 1890.
    s.altura = 1905;
    s.adiciona(linhaHorizontal(QStringLiteral("Line14"), 0, 0, kLarguraBalancete, 30));
    s.adiciona(linhaHorizontal(QStringLiteral("Line15"), 0, 90, kLarguraBalancete));
    Controlo& t = s.adiciona(texto(QStringLiteral("Label37"), 0, 180, 6000, 630, titulo));
    t.fonte = QStringLiteral("Times New Roman");
    t.tamanho = 22;
    t.negrito = true;
    Controlo& e = s.adiciona(texto(QStringLiteral("Label64"), 6000, 360, 3720, 360, etiqueta));
    e.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    e.tamanho = 11;
    e.negrito = true;
    direitaBal(s.adiciona(texto(QStringLiteral("FData"), 9720, 180, 1800, 300, data)));
    Controlo& emp = s.adiciona(texto(QStringLiteral("FEmpresa"), 0, 810, kLarguraBalancete, 360, empresa));
    emp.tamanho = 12;
    emp.negrito = true;
    Controlo& per = s.adiciona(texto(QStringLiteral("TxtDiz"), 0, 1260, kLarguraBalancete, 300, periodo));
    per.tamanho = 10;
    per.italico = true;
    int n = 0;
    for (const TituloColuna& c : colunas) {
        // Amounts' captions keep a gap from the column before them.
        const double folga = c.direita ? 45 : 0;
        // The gap is added to the left and taken from the width, so the right edge stays over the
        // figures: a column at 4860 with width 900 gets a caption from 4905 with width 855, still
        // ending at 5760.
        Controlo& k = s.adiciona(texto(QStringLiteral("LCol%1").arg(++n), c.x + folga, 1620, c.largura - folga, 255, c.texto));
        k.negrito = !c.direita;
        k.tamanho = 7;
        if (c.direita)
            direitaBal(k);
    }
    s.adiciona(linhaHorizontal(QStringLiteral("LinhaColunas"), 0, 1890, kLarguraBalancete));
}

// A line of figures: one field (or sum over the scope) per column.
void figurasBal(Seccao& s, const std::vector<ColunaBal>& colunas, const QString& prefixo, bool somas,
                AmbitoResumo ambito, bool negrito)
{
    // The control is named prefix plus field, for example "G2Valor1". percentagemSeccao and
    // quantidadesZero ask for the sums by these names, so a changed prefix has to change there
    // too. Without somas the plain field is printed and ambito is not used.
    for (const ColunaBal& c : colunas) {
        const QString nome = prefixo + QLatin1String(c.campo);
        Controlo& k = somas ? s.adiciona(soma(nome, c.x, 0, c.largura, 255, QLatin1String(c.campo), ambito,
                                              QLatin1String(c.formato)))
                            : s.adiciona(campo(nome, c.x, 0, c.largura, 255, QLatin1String(c.campo),
                                               QLatin1String(c.formato)));
        k.tamanho = 8;
        k.negrito = negrito;
    }
}

// ---- Article trial balance -------------------------------------------------------------------

const std::vector<ColunaBal>& colunasBalArt()
{
    // The positions repeat those of the captions in definicaoBalArt and must be changed together
    // with them. The last column ends at 11060, leaving room for the percentage at 11100. The
    // quantity difference goes by the name Valor4 here, while the third parties' table calls it
    // Quant3.
    static const std::vector<ColunaBal> c = {
        {"QUANT1", "#,##0.000", 4860, 900}, {"QUANT2", "#,##0.000", 5760, 900}, {"Valor1", "#,##0.00", 6660, 1170},
        {"Valor2", "#,##0.00", 7830, 1170}, {"Valor4", "#,##0.000", 9000, 900}, {"Valor3", "#,##0.00", 9900, 1160},
    };
    return c;
}

struct LegendasBal {
    const char* q1;
    const char* q2;
    const char* v1;
    const char* v2;
};

// Balances 2 and 3 share the order captions; what separates them is the third party type the query
// asks for.
LegendasBal legendasBalArt(int balancete)
{
    switch (balancete) {
    case 0: return {"Q. compras", "Q. vendas", "Valor compras", "Valor vendas"};
    case 1: return {"Q. entradas", "Q. saidas", "Valor entradas", "Valor saidas"};
    default: return {"Q. encom.", "Q. entregas", "Valor encom.", "Valor entregas"};
    }
}

QString frasesListarBalArt(int listar)
{
    switch (listar) {
    case 1: return QStringLiteral("por nome de artigo");
    case 2: return QStringLiteral("por familia/código de artigo");
    case 3: return QStringLiteral("por familia/nome de artigo");
    case 4: return QStringLiteral("por grupos de familias");
    default: return QStringLiteral("por código de artigo");
    }
}

// The column of the outer group, or an empty string when listing by code or name, which means no
// outer group at all. It has to be the first sort column of consultaBalanceteArtigos for the same
// listar, or one family would break into several groups.
QString colunaGrupoBalArt(int listar)
{
    return listar == 4 ? QStringLiteral("nomegf") : listar >= 2 ? QStringLiteral("ART_FAMILIA") : QString();
}

Relatorio definicaoBalArt(const FiltroBalanceteArtigos& f, const MoedaListagem& moeda)
{
    Relatorio r = novoRelatorio(QStringLiteral("Balancete de artigos"));
    // Both margins take half of what the fixed print width leaves over, which centres the balance
    // on the page.
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraBalancete) / 2;
    const QString armazem = f.nomeArmazem.isEmpty() ? QStringLiteral("Todos") : f.nomeArmazem;
    const QDate de = primeiroDiaBalancete(f);
    const QString data = [&] { return f.ate.toString(QStringLiteral("dd-MM-yyyy")); }();
    // With tipo 2 the line names both dates. Otherwise it names the kind of period and the last
    // day, such as "Balancete mensal até" followed by the date and "por código de artigo".
    const QString periodo =
        f.tipo == 2 ? QStringLiteral("Balancete de ") + de.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" a ")
                          + data + QLatin1Char(' ') + frasesListarBalArt(f.listar)
                    : QStringLiteral("Balancete ") + textosTipoPeriodo().value(f.tipo).toLower() + QStringLiteral(" até ")
                          + data + QLatin1Char(' ') + frasesListarBalArt(f.listar);
    const LegendasBal lg = legendasBalArt(f.balancete);
    cabecalhoBal(r, r.nome, QLatin1Char('(') + armazem + QLatin1Char(')'),
                 f.imprimeData ? textoData(f.hoje) : QString(), textoEmpresa(f.empresa), periodo,
                 {{0, 1530, QString::fromUtf8("Código")},
                  {1530, 3330, QString::fromUtf8("Descrição")},
                  {4860, 900, QLatin1String(lg.q1), true},
                  {5760, 900, QLatin1String(lg.q2), true},
                  {6660, 1170, QLatin1String(lg.v1), true},
                  {7830, 1170, QLatin1String(lg.v2), true},
                  {9000, 900, QStringLiteral("Quant. dif."), true},
                  {9900, 1160, QStringLiteral("Valor dif."), true},
                  {11100, 420, QStringLiteral("M%"), true}});

    const QString grupo = colunaGrupoBalArt(f.listar);
    // This field is bound to no column and starts at 0. percentagemSeccao sets its value when the
    // section comes up, because a percentage has to be worked out from the sums and can't itself
    // be summed.
    const auto percentagem = [](Seccao& s, const QString& nome) {
        Controlo& p = s.adiciona(campo(nome, 11100, 0, 420, 255, QString(), QStringLiteral("#,##0")));
        p.tamanho = 7;
        p.defineValor(0.0);
    };
    if (!grupo.isEmpty()) {
        Grupo& g1 = r.adicionaGrupo(QStringLiteral("GroupHeader1"), grupo);
        g1.cabecalho.nome = QStringLiteral("GroupHeader1");
        g1.rodape.nome = QStringLiteral("GroupFooter1");
        g1.cabecalho.altura = 465;
        // When only totals are wanted the header with the group's name is hidden, so the footer
        // below prints that name itself in place of the "Total" label, and needs less height.
        g1.cabecalho.visivel = !f.soTotais;
        Controlo& t = g1.cabecalho.adiciona(campo(QStringLiteral("FTipo"), 0, 180, kLarguraBalancete, 285, grupo));
        t.negrito = true;
        t.tamanho = 10;
        Seccao& p = g1.rodape;
        p.altura = f.soTotais ? 270 : 600;
        Controlo& tot = f.soTotais ? p.adiciona(campo(QStringLiteral("FTot"), 0, 0, 4860, 255, grupo))
                                   : p.adiciona(texto(QStringLiteral("FTot"), 0, 0, 4860, 255, QStringLiteral("Total ***:")));
        tot.negrito = true;
        tot.tamanho = 8;
        figurasBal(p, colunasBalArt(), QStringLiteral("G1"), true, AmbitoResumo::Grupo, true);
        percentagem(p, QStringLiteral("FPerc1"));
    }
    // Groups on the upper-cased code that the line callback defines, not on a column of the query.
    // Codes such as "ab1" and "AB1" thus form one article, in step with the UPPER in the query's
    // ORDER BY.
    Grupo& g2 = r.adicionaGrupo(QStringLiteral("GroupHeader2"), QStringLiteral("CODART_LSXXX"));
    g2.cabecalho.nome = QStringLiteral("GroupHeader2");
    g2.rodape.nome = QStringLiteral("GroupFooter2");
    g2.cabecalho.altura = 285;
    // The heading bar of the document lines, where they are printed.
    g2.cabecalho.visivel = f.detalhes;
    const QColor cinza(0xd8, 0xd8, 0xd8);
    // The last heading has no text: it carries the grey bar on to the right edge, 4860 + 6660 =
    // 11520.
    for (const auto& [nome, x, w, t] : {std::tuple{"Label40", 0.0, 1080.0, "Data"}, std::tuple{"Label41", 1080.0, 450.0, "Doc."},
                                        std::tuple{"Label42", 1530.0, 1260.0, "N.º Doc."},
                                        std::tuple{"Label43", 2790.0, 2070.0, "Terceiro"},
                                        std::tuple{"Label44", 4860.0, 6660.0, ""}}) {
        Controlo& c = g2.cabecalho.adiciona(texto(QLatin1String(nome), x, 15, w, 255, QString::fromUtf8(t)));
        c.fundo = cinza;
        c.tamanho = 8;
        c.negrito = true;
    }
    // The article's own row is the group's footer, because its sums are complete there. With
    // details on, the document lines therefore print above the article they belong to.
    Seccao& p2 = g2.rodape;
    p2.altura = 285;
    p2.adiciona(campo(QStringLiteral("FCodArt"), 0, 0, 1530, 255, QStringLiteral("CODART_LS"))).tamanho = 8;
    p2.adiciona(campo(QStringLiteral("FNomeArt"), 1530, 0, 3330, 255, QStringLiteral("ART_NOME"))).tamanho = 8;
    figurasBal(p2, colunasBalArt(), QStringLiteral("G2"), true, AmbitoResumo::Grupo, false);
    percentagem(p2, QStringLiteral("FPerc2"));

    Seccao& d = r.detalhe;
    d.altura = 285;
    // Hiding the document lines is a matter of print: the article rows take their figures from the
    // group sums, not from what this section shows.
    d.visivel = f.detalhes;
    d.adiciona(campo(QStringLiteral("FDataDoc"), 0, 0, 1080, 255, QStringLiteral("DATA_DOC_LS"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("FDocAbrv"), 1080, 0, 450, 255, QStringLiteral("DOC_ABRV")));
    d.adiciona(campo(QStringLiteral("FNrDoc"), 1530, 0, 1260, 255, QStringLiteral("NRDOC_LS")));
    d.adiciona(campo(QStringLiteral("FTerceiro"), 2790, 0, 2070, 255, QStringLiteral("NOME_CLIENTE_S")));
    for (Controlo& c : d.controlos)
        c.tamanho = 8;
    figurasBal(d, colunasBalArt(), QStringLiteral("D"), false, AmbitoResumo::Grupo, false);

    r.rodapePagina.altura = 480;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), kLarguraBalancete - 3000, 120, 3000, 255,
                                     QStringLiteral("%1 de %2")));

    Seccao& t = r.rodapeRelatorio;
    t.altura = 360;
    Controlo& l23 = t.adiciona(texto(QStringLiteral("Label23"), 0, 60, 4860, 255,
                                     QStringLiteral("Total final (") + moeda.nome + QStringLiteral("):")));
    l23.negrito = true;
    l23.tamanho = 8;
    figurasBal(t, colunasBalArt(), QStringLiteral("T"), true, AmbitoResumo::Relatorio, true);
    percentagem(t, QStringLiteral("FPercT"));
    // figurasBal and percentagem place their controls at 0, so they are moved down here to line up
    // with the label, which is already at 60. The rule above the totals is added after the loop so
    // that it stays at 15.
    for (Controlo& c : t.controlos)
        if (c.nome != QLatin1String("Label23"))
            c.rect.moveTop(60);
    t.adiciona(linhaHorizontal(QStringLiteral("LinhaTotal"), 4860, 15, kLarguraBalancete - 4860));
    return r;
}

// The run state of one article balance.
struct EstadoBalArt {
    // The third parties' balance uses this state as well, leaving armazem at its default. The line
    // callback owns it through a shared pointer, so currency and remainder last as long as the
    // callback.
    MoedaListagem moeda;
    qint32 armazem = kTodosArmazensBalancete;
    int balancete = 0;
    // Carries what is left of an order's deliveries from one line to the next, so each run needs a
    // fresh state.
    PartilhaEntregas partilha;
};

// Stores a line's figures under the names the column tables use. Adding 0.0 turns a negative zero,
// as left by a sign of -1 on a zero quantity, into a plain zero so that no minus sign reaches the
// print.
void defineCamposBal(Linha& l, const FigurasBalancete& x, bool comprasVendas, const char* nomeDiferencaQuant)
{
    l.define(QStringLiteral("QUANT1"), x.quant1 + 0.0);
    l.define(QStringLiteral("QUANT2"), x.quant2 + 0.0);
    l.define(QStringLiteral("Valor1"), x.valor1 + 0.0);
    l.define(QStringLiteral("Valor2"), x.valor2 + 0.0);
    // The direction depends on the balance. Purchases of 100 against sales of 140 give 40, sales
    // less purchases; entries of 100 against exits of 140 give -40, first less second. The
    // quantity difference below follows the same rule.
    l.define(QStringLiteral("Valor3"), (comprasVendas ? x.valor2 - x.valor1 : x.valor1 - x.valor2) + 0.0);
    l.define(QLatin1String(nomeDiferencaQuant), (comprasVendas ? x.quant2 - x.quant1 : x.quant1 - x.quant2) + 0.0);
}

// Reads the sums of Valor1 and Valor3 from the controls with the section's prefix, so it belongs
// in the section callback, when those sums stand for the section about to print. A section without
// the percentage control is left alone.
void percentagemSeccao(Execucao& ex, Seccao& s, const QString& prefixo, const char* perc)
{
    if (Controlo* p = s.controlo(QLatin1String(perc)))
        p->defineValor(percentagemBal(ex.resumo(prefixo + QStringLiteral("Valor1")).toDouble(),
                                      ex.resumo(prefixo + QStringLiteral("Valor3")).toDouble()));
}

// Looks at the two quantity sums and not at the values. An article whose quantities cancel out
// within each column counts as zero even if some value remains.
bool quantidadesZero(Execucao& ex, const QString& prefixo)
{
    return ex.resumo(prefixo + QStringLiteral("QUANT1")).toDouble() == 0
           && ex.resumo(prefixo + QStringLiteral("QUANT2")).toDouble() == 0;
}

// ---- Third parties trial balance -------------------------------------------------------------

const std::vector<ColunaBal>& colunasBalTer()
{
    // With no percentage column the figures are wider and reach the full print width, 10260 + 1260
    // = 11520. The positions must match the captions in definicaoBalTer.
    static const std::vector<ColunaBal> c = {
        {"QUANT1", "#,##0.000", 4560, 1100}, {"QUANT2", "#,##0.000", 5660, 1100}, {"Valor1", "#,##0.00", 6760, 1250},
        {"Valor2", "#,##0.00", 8010, 1250},  {"Quant3", "#,##0.00", 9260, 1000},  {"Valor3", "#,##0.00", 10260, 1260},
    };
    return c;
}

LegendasBal legendasBalTer(int balancete)
{
    switch (balancete) {
    case 0: return {"Quant.compras", "Quant.vendas", "Valor compras", "Valor vendas"};
    case 1: return {"Quant.entradas", "Quant.saidas", "Valor entradas", "Valor saidas"};
    default: return {"Q. encomendas", "Q. entregas", "V. encomend.", "V. entregas"};
    }
}

Relatorio definicaoBalTer(const FiltroBalanceteTerceiros& f)
{
    Relatorio r = novoRelatorio(QStringLiteral("Balancete de terceiros"));
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraBalancete) / 2;
    const LegendasBal lg = legendasBalTer(f.balancete);
    // The text given in the filter comes first; the standard name for the balance is used when it
    // is empty.
    const QString nomeBalancete = f.textoBalancete.isEmpty() ? textosBalanceteTerceiros().value(f.balancete) : f.textoBalancete;
    cabecalhoBal(r, r.nome, QLatin1Char('(') + nomeBalancete + QLatin1Char(')'), f.imprimeData ? textoData(f.hoje) : QString(),
                 textoEmpresa(f.empresa),
                 QStringLiteral("Balancete de ") + f.de.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" a ")
                     + f.ate.toString(QStringLiteral("dd-MM-yyyy")),
                 {{0, 1530, QString::fromUtf8("Código")},
                  {1530, 3030, QString::fromUtf8("Descrição")},
                  {4560, 1100, QLatin1String(lg.q1), true},
                  {5660, 1100, QLatin1String(lg.q2), true},
                  {6760, 1250, QLatin1String(lg.v1), true},
                  {8010, 1250, QLatin1String(lg.v2), true},
                  {9260, 1000, QStringLiteral("Quant.Dif."), true},
                  {10260, 1260, QStringLiteral("Valor dif."), true}});

    // The return type is spelled out because a lambda would otherwise deduce a plain Controlo. The
    // calls below that move the label would then act on a copy, and the printed one would stay at
    // the top.
    const auto rotulo = [](Seccao& s, const QString& nome, double x, double w, const QString& t) -> Controlo& {
        Controlo& c = s.adiciona(texto(nome, x, 0, w, 255, t));
        c.negrito = true;
        c.tamanho = 8;
        return c;
    };
    // The query fixes one third party type, so the code is enough to group by, without the type
    // beside it.
    Grupo& g1 = r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("CODTER"));
    g1.cabecalho.nome = QStringLiteral("GroupHeader1");
    g1.rodape.nome = QStringLiteral("GroupFooter1");
    g1.cabecalho.altura = 345;
    rotulo(g1.cabecalho, QStringLiteral("Label26"), 0, 720, QString::fromUtf8("Código:")).rect.moveTop(60);
    Controlo& cod = g1.cabecalho.adiciona(campo(QStringLiteral("Field93"), 720, 60, 1080, 255, QStringLiteral("NRCLI_LS")));
    cod.negrito = true;
    rotulo(g1.cabecalho, QStringLiteral("LTipo"), 1800, 900, QStringLiteral("Terceiro:")).rect.moveTop(60);
    g1.cabecalho.adiciona(campo(QStringLiteral("FTipo"), 2700, 60, kLarguraBalancete - 2700, 255, QStringLiteral("NOMETER")))
        .negrito = true;
    g1.rodape.altura = 345;
    rotulo(g1.rodape, QStringLiteral("LTot"), 0, 4560, QStringLiteral("Total Terceiro:"));
    figurasBal(g1.rodape, colunasBalTer(), QStringLiteral("G1"), true, AmbitoResumo::Grupo, true);

    // The family or group level sits between third party and article and exists just for those
    // listings. The article level keeps the number 3 when this one is absent, because the section
    // callback looks for "GroupFooter3" and the sums prefixed "G3".
    if (f.listar >= 2) {
        const bool porGrupo = f.listar == 4;
        const QString coluna = porGrupo ? QStringLiteral("nomegf") : QStringLiteral("ART_FAMILIA");
        Grupo& g2 = r.adicionaGrupo(QStringLiteral("GroupHeader2"), coluna);
        g2.cabecalho.nome = QStringLiteral("GroupHeader2");
        g2.rodape.nome = QStringLiteral("GroupFooter2");
        g2.cabecalho.altura = 285;
        rotulo(g2.cabecalho, QStringLiteral("Label25"), 300, 900, porGrupo ? QStringLiteral("Grupo:") : QString::fromUtf8("Família:"));
        g2.cabecalho.adiciona(campo(QStringLiteral("Field92"), 1200, 0, 6000, 255, coluna)).negrito = true;
        g2.rodape.altura = 285;
        rotulo(g2.rodape, QStringLiteral("Label24"), 300, 4260,
               porGrupo ? QStringLiteral("Total Grupo:") : QString::fromUtf8("Total Família:"));
        figurasBal(g2.rodape, colunasBalTer(), QStringLiteral("G2"), true, AmbitoResumo::Grupo, true);
    }
    Grupo& g3 = r.adicionaGrupo(QStringLiteral("GroupHeader3"), QStringLiteral("CODART_LSXXX"));
    g3.cabecalho.nome = QStringLiteral("GroupHeader3");
    g3.rodape.nome = QStringLiteral("GroupFooter3");
    g3.cabecalho.altura = 0;
    g3.cabecalho.visivel = !f.soTotais;
    g3.rodape.altura = 255;
    g3.rodape.visivel = !f.soTotais;
    g3.rodape.adiciona(campo(QStringLiteral("Field70"), 0, 0, 1530, 255, QStringLiteral("CODART_LS"))).tamanho = 8;
    g3.rodape.adiciona(campo(QStringLiteral("Field71"), 1530, 0, 3030, 255, QStringLiteral("DESIGNACAO_LS"))).tamanho = 8;
    figurasBal(g3.rodape, colunasBalTer(), QStringLiteral("G3"), true, AmbitoResumo::Grupo, false);

    // This balance has no document lines to show: an article's row is the footer of group 3,
    // filled from its sums.
    r.detalhe.altura = 0;
    r.detalhe.visivel = false;

    r.rodapePagina.altura = 480;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), kLarguraBalancete - 3000, 120, 3000, 255,
                                     QStringLiteral("%1 de %2")));
    Seccao& t = r.rodapeRelatorio;
    t.altura = 360;
    rotulo(t, QStringLiteral("Label23"), 0, 4560, QStringLiteral("Total final:"));
    figurasBal(t, colunasBalTer(), QStringLiteral("T"), true, AmbitoResumo::Relatorio, true);
    // Unlike in the article balance, the label was also placed at 0 here, so all the controls are
    // moved down together before the rule is added.
    for (Controlo& c : t.controlos)
        c.rect.moveTop(60);
    t.adiciona(linhaHorizontal(QStringLiteral("LinhaTotal"), 4560, 15, kLarguraBalancete - 4560));
    return r;
}

} // namespace

// ---- Shared rules ----------------------------------------------------------------------------

double sinalEfeito(const QVariant& letra)
{
    return Regras::sinalEfeito(letra);
}

double valorLinhaBalancete(const QVariant& quantidade, const QVariant& preco, const QVariant& cambioDoc,
                           const MoedaListagem& moeda, const QVariant& desc1Linha, const QVariant& desc2Linha,
                           const QVariant& desc1Cab, const QVariant& desc2Cab)
{
    // The price is converted before it is multiplied, and the amount is rounded just once, at the
    // end, so the discounts work on the unrounded figure.
    double v = Dinheiro::valorGuardado(quantidade)
               * *Dinheiro::converteValor(Dinheiro::valorGuardado(preco), cambioDoc, Dinheiro::SemCambio::ContaUm, moeda.cambio);
    // The discounts apply one after another, each to what the previous one left, first the line's
    // two and then the document's two. From 200, discounts of 10 and 5 per cent give 180 and then
    // 171, not the 170 of a single 15 per cent.
    for (const QVariant* d : {&desc1Linha, &desc2Linha, &desc1Cab, &desc2Cab})
        v -= v / 100 * Dinheiro::valorGuardado(*d);
    return ModMain::ArredondaValor(v, moeda.casas);
}

// Applies the rules of the printed lines to a map of column values. A column absent from the map
// reads as a null value, so a map without DOC_TIPO fills no column.
FigurasBalancete figurasMovimento(const QVariantMap& linha, const MoedaListagem& moeda, qint32 armazem)
{
    return figurasDe([&](const QString& coluna) { return linha.value(coluna); }, moeda, armazem);
}

// Shares an order's deliveries among its lines, first come, first served. With 15 delivered and
// lines of 10 and 8, the first gets 10 and the second the remaining 5. A new key resets the
// remainder, so lines of one key must come one after another: a key that returned after a
// different one would be given its whole total again.
double PartilhaEntregas::parte(const QString& chave, double entregue, double encomendada)
{
    if (chave != m_chave) {
        m_chave = chave;
        m_resto = entregue;
    }
    // A line gets no more than it ordered, so a surplus stays unassigned: 25 delivered against 10
    // and 8 leaves 7 out of the balance. The lower limit of 0 keeps a negative order quantity or
    // remainder from producing a negative share.
    const double p = std::max(0.0, std::min(m_resto, encomendada));
    m_resto -= p;
    return p;
}

// The position of each text is the listar value that the conditions, sort orders and layouts
// switch on, so the order can't change without changing those.
QStringList textosListarBalancete()
{
    return {QString::fromUtf8("Código"), QStringLiteral("Nome"), QString::fromUtf8("Família/Código"),
            QString::fromUtf8("Família/Descrição"), QStringLiteral("Grupo")};
}

// ---- Article trial balance -------------------------------------------------------------------

QStringList textosTipoPeriodo()
{
    // Positions match tipo in primeiroDiaBalancete. The article balance's header prints the first
    // two in lower case.
    return {QStringLiteral("Mensal"), QStringLiteral("Acumulado"), QStringLiteral("Outro")};
}

// Positions match balancete: the last two are both order balances, told apart in the query by
// third party type C and F.
QStringList textosBalanceteArtigos()
{
    return {QStringLiteral("Compras/Vendas"), QString::fromUtf8("Entradas/Saídas"), QStringLiteral("Encomendas/Entregas (C)"),
            QStringLiteral("Encomendas/Entregas (F)")};
}

// The monthly balance starts on the first of the month of the closing date, so one closing on 15
// March starts on 1 March. The accumulated one starts on 1 January of the year of trabalho, not of
// the closing date. Only the remaining kind uses de.
QDate primeiroDiaBalancete(const FiltroBalanceteArtigos& f)
{
    switch (f.tipo) {
    case 0: return QDate(f.ate.year(), f.ate.month(), 1);
    case 1: return QDate(f.trabalho.year(), 1, 1);
    default: return f.de;
    }
}

Consulta consultaBalanceteArtigos(const FiltroBalanceteArtigos& f)
{
    const bool encomendas = f.balancete >= 2;
    Consulta c;
    QVariantMap& p = c.parametros;
    c.sql = QStringLiteral(
        "SELECT h.ARMAZEM_S, h.ARMAZEM_2, l.NRCLI_LS, l.TIPTER_LS, l.CODART_LS, a.ART_NOME, l.QUANTIDADE_LS, "
        "l.PRECO_LS, h.CAMBIO_S, h.NOME_CLIENTE_S, f.ART_FAMILIA, d.DOC_TIPO, d.DOC_VALSTK, d.DOC_QTDSTK, "
        "l.DATA_DOC_LS, d.DOC_ABRV, l.NRDOC_LS, l.DESC1_LS, l.DESC2_LS, h.DESC1_S, h.DESC2_S, g.nomegf");
    // ENTREGUE exists only when the deliveries subquery is joined, so both depend on the same
    // flag.
    c.sql += encomendas ? QStringLiteral(", e.ENTREGUE ") : QStringLiteral(" ");
    // Family and group are LEFT JOINs so that articles without them still appear when listing by
    // code or name; the other joins drop lines whose document, type or article is not found.
    c.sql += QStringLiteral(
        "FROM vrellinstk l INNER JOIN vrelcabstk h ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
        "INNER JOIN vreldocstk d ON l.TIPO_DOC_LS = d.DOC_COD "
        "INNER JOIN vrelart a ON l.CODART_LS = a.ART_COD "
        "LEFT JOIN vrelfam f ON a.ART_FAM = f.COD_FAMILIA LEFT JOIN vrelgrupos g ON f.grupo = g.codgf");
    const QDate de = primeiroDiaBalancete(f);
    if (encomendas) {
        c.sql += QStringLiteral(" INNER JOIN vrelter t ON l.NRCLI_LS = t.CODTER AND l.TIPTER_LS = t.TIPOTER "
                                "INNER JOIN vreltip tp ON t.TIPOTER = tp.TIPOS_ABRV");
        // Deliveries are held to the same period and warehouse as the orders, so goods delivered
        // after the closing date do not reduce what an order shows as outstanding.
        c.sql += entregasBal(QStringLiteral("le.DATA_DOC_LS"), de, f.ate, f.armazem, p);
    }
    c.sql += QStringLiteral(" WHERE l.DATA_DOC_LS >= :de AND l.DATA_DOC_LS < :ateSeguinte "
                            "AND ") + Regras::sqlNaoAnulado(u"h") + QStringLiteral(" AND a.ART_DESA IS NULL AND d.DOC_TIPO IN ");
    p.insert(QStringLiteral("de"), de);
    // The whole last day, whatever time a date carries.
    p.insert(QStringLiteral("ateSeguinte"), f.ate.addDays(1));
    c.sql += emLista(tiposMovimentoBal(f.balancete), QStringLiteral("mov"), p);
    if (encomendas) {
        c.sql += QStringLiteral(" AND tp.TIPOS_TIPO = :tipoTer");
        p.insert(QStringLiteral("tipoTer"), f.balancete == 2 ? QStringLiteral("C") : QStringLiteral("F"));
    }
    if (f.armazem != kTodosArmazensBalancete) {
        // Either warehouse will do, so transfers both into and out of the chosen one are fetched;
        // figurasDe then decides which column each fills.
        c.sql += QStringLiteral(" AND (h.ARMAZEM_S = :arm OR h.ARMAZEM_2 = :arm2)");
        p.insert(QStringLiteral("arm"), f.armazem);
        p.insert(QStringLiteral("arm2"), f.armazem);
    }
    c.sql += condicaoArtigosBal(f.listar, QStringLiteral("a.ART_NOME"), f.doCodigo, f.aoCodigo, f.doNome, f.aoNome,
                                f.doFamilia, f.aoFamilia, f.doGrupo, f.aoGrupo, p);
    // Codes that differ only in case come together (one article group); namesakes never
    // interleave (name, then code).
    const QString linhas = QStringLiteral("l.DATA_DOC_LS, d.DOC_TIPO, l.TIPO_DOC_LS, l.NRDOC_LS, l.CAB_NUMERO, l.CAB_LINHA");
    // The first column must be the one the outer group breaks on, followed by what keeps an
    // article's lines together. The common tail sorts by document and line number, which brings
    // the lines of one order together for the sharing of deliveries.
    switch (f.listar) {
    case 1: c.sql += QStringLiteral(" ORDER BY a.ART_NOME, UPPER(l.CODART_LS), ") + linhas; break;
    case 2: c.sql += QStringLiteral(" ORDER BY f.ART_FAMILIA, UPPER(l.CODART_LS), ") + linhas; break;
    case 3: c.sql += QStringLiteral(" ORDER BY f.ART_FAMILIA, a.ART_NOME, UPPER(l.CODART_LS), ") + linhas; break;
    case 4: c.sql += QStringLiteral(" ORDER BY g.nomegf, UPPER(l.CODART_LS), ") + linhas; break;
    default: c.sql += QStringLiteral(" ORDER BY UPPER(l.CODART_LS), ") + linhas; break;
    }
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioBalanceteArtigos(QSqlDatabase db, const FiltroBalanceteArtigos& f)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    // The first day is checked just for tipo 2, since the other kinds work it out themselves.
    if (!f.ate.isValid() || (f.tipo == 2 && !f.de.isValid()))
        return Resultado::falha(QStringLiteral("Datas inválidas."));
    const ResultadoDe<MoedaListagem> moeda = moedaBalancete(db, f.moeda, f.moedaActiva, f.cambioActivo);
    // The failure is handed on through the common base, because the currency result and the report
    // result are different types.
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    auto estado = std::make_shared<EstadoBalArt>();
    estado->moeda = *moeda;
    estado->armazem = f.armazem;
    estado->balancete = f.balancete;
    // Copied out so that the section callback holds its own values and does not depend on the
    // caller's filter still existing.
    const bool soTotais = f.soTotais, zeros = f.zeros;
    return preparaListagem(
        db, definicaoBalArt(f, *moeda), consultaBalanceteArtigos(f),
        [estado](Execucao&, Linha& l) {
            l.define(QStringLiteral("CODART_LSXXX"), l.valor(QStringLiteral("CODART_LS")).toString().toUpper());
            // Orders are weighed against their deliveries, everything else by its stock effect.
            // The choice must agree with the query, which supplies ENTREGUE for balances 2 and up.
            const FigurasBalancete x = estado->balancete >= 2
                                           ? figurasEncomenda(l, estado->moeda, estado->partilha)
                                           : figurasDe([&l](const QString& c) { return l.valor(c); }, estado->moeda, estado->armazem);
            defineCamposBal(l, x, estado->balancete == 0, "Valor4");
        },
        [soTotais, zeros](Execucao& ex, Seccao& s) {
            if (s.nome == QLatin1String("GroupFooter2")) {
                // Set both ways each time, because the same section serves one article after
                // another: setting it only to false would also hide the articles after an empty
                // one.
                s.visivel = !soTotais && (zeros || !quantidadesZero(ex, QStringLiteral("G2")));
                percentagemSeccao(ex, s, QStringLiteral("G2"), "FPerc2");
            } else if (s.nome == QLatin1String("GroupFooter1")) {
                percentagemSeccao(ex, s, QStringLiteral("G1"), "FPerc1");
            } else if (s.tipo == TipoSeccao::RodapeRelatorio) {
                percentagemSeccao(ex, s, QStringLiteral("T"), "FPercT");
            }
        });
}

// ---- Third parties trial balance -------------------------------------------------------------

QStringList textosBalanceteTerceiros()
{
    // One order balance is enough here, as the third party type comes from the filter rather than
    // from the choice of balance.
    return {QStringLiteral("Compras/Vendas"), QString::fromUtf8("Entradas/Saídas"), QStringLiteral("Encomendas/Entregas")};
}

Consulta consultaBalanceteTerceiros(const FiltroBalanceteTerceiros& f)
{
    const bool encomendas = f.balancete >= 2;
    Consulta c;
    QVariantMap& p = c.parametros;
    c.sql = QStringLiteral(
        "SELECT l.ARMAZEM_LS, h.ARMAZEM_2, l.NRCLI_LS, t.CODTER, t.NOMETER, l.CODART_LS, l.DESIGNACAO_LS, "
        "l.QUANTIDADE_LS, l.PRECO_LS, h.CAMBIO_S, f.ART_FAMILIA, d.DOC_TIPO, d.DOC_VALSTK, d.DOC_QTDSTK, l.DESC1_LS, "
        "l.DESC2_LS, h.DESC1_S, h.DESC2_S, g.nomegf, l.NRDOC_LS, l.TIPTER_LS");
    c.sql += encomendas ? QStringLiteral(", e.ENTREGUE ") : QStringLiteral(" ");
    c.sql += QStringLiteral(
        "FROM vrellinstk l INNER JOIN vrelter t ON l.NRCLI_LS = t.CODTER AND l.TIPTER_LS = t.TIPOTER "
        "INNER JOIN vrelart a ON l.CODART_LS = a.ART_COD "
        "LEFT JOIN vrelfam f ON a.ART_FAM = f.COD_FAMILIA "
        "INNER JOIN vrelcabstk h ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
        "INNER JOIN vreldocstk d ON l.TIPO_DOC_LS = d.DOC_COD "
        "LEFT JOIN vrelgrupos g ON f.grupo = g.codgf");
    // Deliveries are dated by the document header, like the orders in this balance, and taken from
    // all warehouses because no warehouse is chosen here.
    if (encomendas)
        c.sql += entregasBal(QStringLiteral("he.DATA_DOC_S"), f.de, f.ate, kTodosArmazensBalancete, p);
    c.sql += QStringLiteral(" WHERE a.ART_DESA IS NULL AND t.TIPOTER = :tipoTer AND ") + Regras::sqlNaoAnulado(u"h")
             + QStringLiteral(" AND h.DATA_DOC_S >= :de AND h.DATA_DOC_S < :ateSeguinte AND d.DOC_TIPO IN ");
    p.insert(QStringLiteral("tipoTer"), f.tipoTerceiro);
    p.insert(QStringLiteral("de"), f.de);
    p.insert(QStringLiteral("ateSeguinte"), f.ate.addDays(1));
    c.sql += emLista(tiposMovimentoBal(f.balancete), QStringLiteral("mov"), p);
    // Movements count only where their type moves both stock quantity and value; orders move
    // neither and are balanced against their deliveries.
    if (!encomendas) {
        // In SQL a comparison with null is not true, so document types with either effect left
        // null are dropped along with those marked N.
        c.sql += QStringLiteral(" AND d.DOC_QTDSTK <> :semEfeito AND d.DOC_VALSTK <> :semEfeito2");
        p.insert(QStringLiteral("semEfeito"), QStringLiteral("N"));
        p.insert(QStringLiteral("semEfeito2"), QStringLiteral("N"));
    }
    if (f.terceirosPorNome) {
        c.sql += condicaoIntervalo(QStringLiteral("t.NOMETER"), f.doNomeTerceiro, f.aoNomeTerceiro, QStringLiteral("ter"), p);
    } else {
        // Each bound is independent: a missing one leaves its side of the code range open.
        if (f.doTerceiro.isValid() && !f.doTerceiro.isNull()) {
            c.sql += QStringLiteral(" AND t.CODTER >= :terDe");
            p.insert(QStringLiteral("terDe"), f.doTerceiro.toLongLong());
        }
        if (f.aoTerceiro.isValid() && !f.aoTerceiro.isNull()) {
            c.sql += QStringLiteral(" AND t.CODTER <= :terAte");
            p.insert(QStringLiteral("terAte"), f.aoTerceiro.toLongLong());
        }
    }
    c.sql += condicaoArtigosBal(f.listar, QStringLiteral("l.DESIGNACAO_LS"), f.doCodigo, f.aoCodigo, f.doNome, f.aoNome,
                                f.doFamilia, f.aoFamilia, f.doGrupo, f.aoGrupo, p);
    // Bounded by code, listed by name; bounded by name, listed by code.
    c.sql += f.terceirosPorNome ? QStringLiteral(" ORDER BY t.CODTER, t.NOMETER, ")
                                : QStringLiteral(" ORDER BY t.NOMETER, t.CODTER, ");
    // The third party has already been put first, so for the family and group listings the first
    // column here has to be the one the middle group breaks on.
    switch (f.listar) {
    case 1: c.sql += QStringLiteral("l.DESIGNACAO_LS, UPPER(l.CODART_LS)"); break;
    case 2: c.sql += QStringLiteral("f.ART_FAMILIA, UPPER(l.CODART_LS), a.ART_NOME"); break;
    case 3: c.sql += QStringLiteral("f.ART_FAMILIA, a.ART_NOME, UPPER(l.CODART_LS)"); break;
    case 4: c.sql += QStringLiteral("g.nomegf, a.ART_NOME, UPPER(l.CODART_LS)"); break;
    default: c.sql += QStringLiteral("UPPER(l.CODART_LS)"); break;
    }
    // Document and line number come last, so that lines of one order follow each other when its
    // deliveries are shared out.
    c.sql += QStringLiteral(", h.DATA_DOC_S, l.NRDOC_LS, l.CAB_NUMERO, l.CAB_LINHA");
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioBalanceteTerceiros(QSqlDatabase db, const FiltroBalanceteTerceiros& f)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    // Both dates are needed, as this balance has no monthly or accumulated period to derive the
    // first one from.
    if (!f.de.isValid() || !f.ate.isValid())
        return Resultado::falha(QStringLiteral("Datas inválidas."));
    const ResultadoDe<MoedaListagem> moeda = moedaBalancete(db, f.moeda, f.moedaActiva, f.cambioActivo);
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    auto estado = std::make_shared<EstadoBalArt>();
    estado->moeda = *moeda;
    estado->balancete = f.balancete;
    const bool soTotais = f.soTotais, zeros = f.zeros;
    return preparaListagem(
        db, definicaoBalTer(f), consultaBalanceteTerceiros(f),
        [estado](Execucao&, Linha& l) {
            l.define(QStringLiteral("CODART_LSXXX"), l.valor(QStringLiteral("CODART_LS")).toString().toUpper());
            // Passing all warehouses means that transfers, though fetched for entries and exits,
            // fill no column in this balance.
            const FigurasBalancete x = estado->balancete >= 2
                                           ? figurasEncomenda(l, estado->moeda, estado->partilha)
                                           : figurasDe([&l](const QString& c) { return l.valor(c); }, estado->moeda, kTodosArmazensBalancete);
            defineCamposBal(l, x, estado->balancete == 0, "Quant3");
        },
        [soTotais, zeros](Execucao& ex, Seccao& s) {
            // Just the article rows are hidden when empty; the footers of third party and family
            // still print, even if all their articles were left out.
            if (s.nome == QLatin1String("GroupFooter3"))
                s.visivel = !soTotais && (zeros || !quantidadesZero(ex, QStringLiteral("G3")));
        });
}

ResultadoDe<QStringList> nomesTerceirosTipo(QSqlDatabase db, const QString& tipo, const QString& inicio)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The typed text is turned into a literal pattern for the database's dialect, so wildcard
    // characters in it match themselves. The escape clause goes with that pattern, and both
    // question marks are bound in order: type, then pattern.
    if (!ModBD::corre(q,
                         QStringLiteral("SELECT NOMETER FROM vrelter WHERE TIPOTER = ? AND NOMETER LIKE ?")
                             + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY NOMETER"),
                         {tipo, Dialecto::padraoLikeLiteral(Dialecto::tipoDe(db), inicio, true)}))
        return ModBD::falhaDe(q, db);
    QStringList r;
    while (q.next())
        r << (q.value(0).isNull() ? QString() : q.value(0).toString());
    // The loop ends in the same way at the last row and on a read error. Without this check a list
    // cut short by an error would be returned as if it were complete.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

} // namespace Listagens
