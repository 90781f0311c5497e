/*
 * Builds the month-by-month listing from one grouped statement and a report whose detail rows are
 * not printed. relatorioAnalise checks the filter, gets the currency's rate, lays out the sections
 * and passes them to preparaListagem with the statement of consultaAnalise and two callbacks.
 * preencheLinha, the first callback, puts a row's amount in the cell of its month, and the sum
 * fields laid by poeLinha add those cells up per item, group and report. The second callback hides
 * small item lines. The parts meet only through names: the aliases mes, ano, QTD and ValEuro from
 * the statement, and the cells Mes1, AMes1, Total and ATotal from the row.
 */
#include "data/listagens/AnaliseComprasVendas.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/listagens/Diarios.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/Cambio.h"

#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// The column grid shared by the item, group and report lines (twips).
constexpr double kLarguraAnalise = 15390;
// The name column and thirteen figure columns fill the grid exactly: 3690 + 13 * 900 = 15390, so
// changing one width means changing kLarguraAnalise too.
constexpr double kColunaNome = 3690;
constexpr double kColunaMes = 900;
constexpr double kAlturaLinhaAnalise = 270;

// What one grouping key contributes to the statement and to the layout. The captions hold accented
// UTF-8 text, so they must be read with fromUtf8.
struct ChaveDef {
    const char* rotulo;     // caption of the group header
    const char* total;      // stem of the group total's caption
    // Unqualified, because the report looks it up among the columns of the fetched row.
    const char* campo;      // the key's column (group break and header field)
    // Qualified by its table, because it goes into the WHERE clause, where several tables are
    // joined.
    const char* coluna;     // the key's column in the statement, for its range
    // Goes into SELECT, GROUP BY and ORDER BY alike. Its first column is the one the first group
    // breaks on, so rows of one key arrive together.
    const char* colunas;    // the key columns, before the item's name and code
    bool terceiro;          // a key of the third party (false: of the article)
};

// The entries follow the order of ChaveAnalise, since chaveDe uses the enum's value as the index;
// a new key must take the same position in both, and in textosChavesAnalise.
const std::array<ChaveDef, kChavesAnalise>& chavesAnalise()
{
    static const std::array<ChaveDef, kChavesAnalise> c{{
        {"Código:", "Total Código: (", "CODTER", "vrelter.CODTER", "vrelter.CODTER, vrelter.NOMETER", true},
        {"Nome:", "Total Nome: (", "NOMETER", "vrelter.NOMETER", "vrelter.NOMETER, vrelter.CODTER", true},
        {"País:", "Total País: (", "PAISES_TER", "vrelpai.PAISES_TER", "vrelpai.PAISES_TER", true},
        {"Zona:", "Total Zona: (", "ZONAS_TER", "vrelzon.ZONAS_TER", "vrelzon.ZONAS_TER", true},
        {"Vendedor:", "Total Vendedor: (", "VENDE_TER", "vrelvend.VENDE_TER", "vrelvend.VENDE_TER", true},
        {"Artigo:", "Total Artigo: (", "ART_COD", "vrelart.ART_COD", "vrelart.ART_COD, vrelart.ART_NOME", false},
        {"Artigo:", "Total Artigo: (", "ART_NOME", "vrelart.ART_NOME", "vrelart.ART_NOME, vrelart.ART_COD", false},
        {"Familia:", "Total Familia: (", "ART_FAMILIA", "vrelfam.ART_FAMILIA", "vrelfam.ART_FAMILIA", false},
        {"Grupo:", "Total Grupo: (", "nomegf", "vrelgrupos.nomegf", "vrelgrupos.nomegf", false},
    }};
    return c;
}

const ChaveDef& chaveDe(ChaveAnalise k)
{
    return chavesAnalise()[size_t(k)];
}

// The key is the item itself: no first-level group of its own.
bool chaveEItem(const FiltroAnalise& f)
{
    // What counts as the item depends on the mode: with one line per article, a third party's code
    // is an ordinary outer group, and the reverse holds for an article's code with one line per
    // third party.
    if (f.artigos)
        return f.chave == ChaveAnalise::CodigoArtigo || f.chave == ChaveAnalise::NomeArtigo;
    return f.chave == ChaveAnalise::CodigoTerceiro || f.chave == ChaveAnalise::NomeTerceiro;
}

// The key columns followed by the item's name and code where the key does not hold them.
QString colunasChave(const FiltroAnalise& f)
{
    // By position, 0 and 1 are the third party's code and name, 5 and 6 the article's; those
    // entries already hold both item columns, and naming them again would repeat them in the
    // statement. Zona per third party gives ZONAS_TER, NOMETER, CODTER; the third party's code per
    // article gives CODTER, NOMETER, ART_NOME, ART_COD.
    QString s = QString::fromUtf8(chaveDe(f.chave).colunas);
    const int k = int(f.chave);
    if (!f.artigos && k >= 2)
        s += QStringLiteral(", vrelter.NOMETER, vrelter.CODTER");
    else if (f.artigos && k != 5 && k != 6)
        s += QStringLiteral(", vrelart.ART_NOME, vrelart.ART_COD");
    return s;
}

// The second group breaks on this field and prints it as the line's caption. The break is on the
// name, not the code, so colunasChave puts the name first when it adds the item's columns.
QString campoItem(const FiltroAnalise& f)
{
    return f.artigos ? QStringLiteral("ART_NOME") : QStringLiteral("NOMETER");
}

// A document's rate as a divisor: an empty or zero rate counts as 1.
QString divisorCambio()
{
    return Regras::sqlCambioEfectivo(QStringLiteral("vrelcabstk.CAMBIO_S"));
}

// Gives both the row's cells ("Mes3", "AMes3") and the item line's controls ("FM3", "AFM3"), so
// the writer and the reader of a cell agree on its name.
QString nomeMes(int m, const char* prefixo)
{
    return QString::fromLatin1(prefixo) + QString::number(m);
}

// The names of the sum fields of each line: months 1 to 12, then the total.
struct LinhaSomas {
    QString rotulo;
    std::array<QString, 13> campos;
};

// FMTotal and AFMTotal are also read by name in relatorioAnalise to test the minimum, so renaming
// them here means renaming them there.
LinhaSomas linhaItem(bool comparativa)
{
    LinhaSomas l;
    l.rotulo = comparativa ? QStringLiteral("FNome2") : QStringLiteral("FNome");
    for (int m = 1; m <= 12; ++m)
        l.campos[m - 1] = nomeMes(m, comparativa ? "AFM" : "FM");
    l.campos[12] = comparativa ? QStringLiteral("AFMTotal") : QStringLiteral("FMTotal");
    return l;
}

// The numbers run downwards for the current year (January Field53, December Field42) and upwards
// for the previous one (Field99 to Field110).
LinhaSomas linhaGrupo(bool comparativa)
{
    LinhaSomas l;
    l.rotulo = comparativa ? QStringLiteral("Field97") : QStringLiteral("Field54");
    for (int m = 1; m <= 12; ++m)
        l.campos[m - 1] = QStringLiteral("Field%1").arg(comparativa ? 98 + m : 54 - m);
    l.campos[12] = comparativa ? QStringLiteral("Field111") : QStringLiteral("Field71");
    return l;
}

// Both years run downwards here: Field40 for January to Field30 for November, and Field124 to
// Field113 for the previous year.
LinhaSomas linhaRelatorio(bool comparativa)
{
    LinhaSomas l;
    l.rotulo = comparativa ? QStringLiteral("Field125") : QStringLiteral("Field41");
    for (int m = 1; m <= 12; ++m) {
        // December of the current year breaks the sequence because 41 - 12 would give Field29, the
        // name used for the total below.
        if (comparativa)
            l.campos[m - 1] = QStringLiteral("Field%1").arg(125 - m);
        else
            l.campos[m - 1] = m == 12 ? QStringLiteral("Field72") : QStringLiteral("Field%1").arg(41 - m);
    }
    l.campos[12] = comparativa ? QStringLiteral("Field112") : QStringLiteral("Field29");
    return l;
}

// One line of sums on the grid: the caption field, then a sum per month and the total.
// Zeros print blank where apagaZeros says (a format whose section for zero is empty).
void poeLinha(Seccao& s, const LinhaSomas& l, double y, bool comparativa, AmbitoResumo ambito, QColor fundo,
              const QString& campoRotulo, const QString& textoRotulo, bool visivel, bool apagaZeros)
{
    // With a field name the caption comes from the data, as on item lines; without one it is the
    // fixed text, as on the group and report totals.
    Controlo rot = campoRotulo.isEmpty() ? texto(l.rotulo, 0, y, kColunaNome, kAlturaLinhaAnalise, textoRotulo)
                                         : campo(l.rotulo, 0, y, kColunaNome, kAlturaLinhaAnalise, campoRotulo);
    rot.fundo = fundo;
    rot.visivel = visivel;
    rot.tamanho = 8;
    s.adiciona(rot);
    const char* prefixo = comparativa ? "AMes" : "Mes";
    // Month 13 stands for the total column. January starts at 3690 and the total at 3690 + 12 *
    // 900 = 14490, ending at the grid's right edge.
    for (int m = 1; m <= 13; ++m) {
        const QString coluna = m == 13 ? QString::fromLatin1(comparativa ? "ATotal" : "Total") : nomeMes(m, prefixo);
        Controlo c = soma(l.campos[m - 1], kColunaNome + (m - 1) * kColunaMes, y, kColunaMes, kAlturaLinhaAnalise,
                          coluna, ambito, apagaZeros ? QStringLiteral("#,##0;-#,##0;") : QStringLiteral("#,##0"));
        c.fundo = fundo;
        c.visivel = visivel;
        c.tamanho = 8;
        s.adiciona(c);
    }
}

void cabecalhoAnalise(Relatorio& r, const FiltroAnalise& f)
{
    Seccao& s = r.cabecalhoPagina;
    s.altura = 1905;
    const double L = kLarguraAnalise;
    const QColor salmao(255, 224, 192);
    s.adiciona(linhaHorizontal(QStringLiteral("Line1"), 0, 0, L));
    s.adiciona(linhaHorizontal(QStringLiteral("Line2"), 0, 90, L));
    Controlo& titulo = s.adiciona(texto(QStringLiteral("Label1"), 0, 180, L, 630,
                                        QStringLiteral("Analise de compras/vendas")));
    titulo.fonte = QStringLiteral("Times New Roman");
    titulo.tamanho = 24;
    titulo.fundo = salmao;
    Controlo& data = s.adiciona(texto(QStringLiteral("FData"), L - 1440, 180, 1440, 270, textoData(f.hoje)));
    data.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    Controlo& empresa = s.adiciona(texto(QStringLiteral("FEmpresa"), 0, 810, L, 360, textoEmpresa(f.empresa)));
    empresa.tamanho = 14;
    empresa.fundo = salmao;
    // The legend of the two years, in comparative mode only.
    const int ano = f.inicio.year();
    // The cream of the second square is the background of the previous year's item lines in
    // relatorioAnalise; the two have to change together.
    Controlo& q1 = s.adiciona(caixa(QStringLiteral("Label29"), 14040, 990, 270, 270));
    Controlo& a1 = s.adiciona(texto(QStringLiteral("FAnoA"), 14400, 990, 900, 270, QString::number(ano)));
    Controlo& q2 = s.adiciona(caixa(QStringLiteral("Label30"), 14040, 1260, 270, 270, QColor(251, 249, 238)));
    Controlo& a2 = s.adiciona(texto(QStringLiteral("FAnoO"), 14400, 1260, 900, 270, QString::number(ano - 1)));
    for (Controlo* c : {&q1, &a1, &q2, &a2})
        c->visivel = f.comparativa;
    static const char* const titulos[] = {"Nome", "Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul",
                                          "Ago", "Set", "Out", "Nov", "Dez", "Total"};
    // Repeats the column arithmetic of poeLinha, so that the titles stand above their figures: 0
    // is the name, 1 to 12 the months and 13 the total.
    for (int i = 0; i < 14; ++i) {
        const double x = i == 0 ? 0 : kColunaNome + (i - 1) * kColunaMes;
        const double w = i == 0 ? kColunaNome : kColunaMes;
        Controlo& c = s.adiciona(texto(QStringLiteral("LCol%1").arg(i), x, 1620, w, 270, QString::fromLatin1(titulos[i])));
        c.fundo = QColor(224, 224, 224);
        c.negrito = true;
        if (i > 0)
            c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    }
}

// The run's state: the rate of the chosen currency, and how rows fill their cells.
struct EstadoAnalise {
    // Multiplies amounts that the statement has already divided by their documents' rates.
    double cambio = 0;
    // The year of the period's start; in comparative mode, rows of another year go to the "A"
    // cells.
    int ano = 0;
    bool comparativa = false;
    bool quantidades = false;
    bool semCreditos = false;
    double minimo = 0;
};

// Turns a fetched row, which holds the amount of one month and one kind of document, into a full
// set of cells with that amount in one of them. With 2023 as the current year, a row with ano 2022
// and mes 2 fills AMes2 and ATotal and leaves the rest at zero.
void preencheLinha(const EstadoAnalise& e, Linha& row)
{
    // The comparative test comes first because the statement returns the column ano only in that
    // mode.
    const QString prefixo = e.comparativa && row.valor(QStringLiteral("ano")).toInt() != e.ano ? QStringLiteral("A")
                                                                                              : QString();
    // Every cell is defined in each row, as the sum fields read all the months of both years
    // whatever month the row is for. Index 0 takes a row without a month, and no column prints it.
    for (int m = 0; m <= 12; ++m) {
        row.define(nomeMes(m, "Mes"), 0.0);
        row.define(nomeMes(m, "AMes"), 0.0);
    }
    row.define(QStringLiteral("Total"), 0.0);
    row.define(QStringLiteral("ATotal"), 0.0);
    const QVariant vm = row.valor(QStringLiteral("mes"));
    const int mes = vm.isNull() ? 0 : vm.toInt();
    const QString celula = prefixo + nomeMes(mes, "Mes");
    const QString total = prefixo + QStringLiteral("Total");
    const QString tipo = row.valor(QStringLiteral("DOC_TIPO2")).toString();
    // DOC_TIPO2 decides the sign, and is a different column from the DOC_TIPO that the statement
    // filters on: F, V and D add, C takes off, and other kinds count as zero though their rows
    // still reach the report.
    const bool positivo = tipo == QLatin1String("F") || tipo == QLatin1String("V") || tipo == QLatin1String("D");
    const bool credito = tipo == QLatin1String("C");
    if (!positivo && !credito) {
        row.define(celula, 0.0);
        row.define(total, 0.0);
        return;
    }
    // QTD exists only when the statement sums lines; usaCabecalhos returns false for quantities,
    // which guarantees the column here.
    QVariant v = row.valor(e.quantidades ? QStringLiteral("QTD") : QStringLiteral("ValEuro"));
    // A sum can be null, for instance when a document has no lines, and is then passed on as null
    // instead of being converted.
    if (!v.isNull()) {
        double d = v.toDouble();
        // The source rate is 1 because the division by the document's rate was done in the
        // statement. A document of 300 at rate 1.5 arrives as 200, and a chosen currency at rate 2
        // makes it 400. Quantities are not money and skip this step.
        if (!e.quantidades && d != 0)
            d = *Dinheiro::converteValor(d, 1.0, Dinheiro::SemCambio::ContaUm, e.cambio);
        if (credito)
            d = e.semCreditos ? 0.0 : -d;
        v = d;
    }
    row.define(celula, v);
    // The row has a single month, so its total is that same amount, rounded to two decimals; the
    // line's total comes from adding the rows.
    row.define(total, ModMain::ArredondaValor(v, 2));
}

} // namespace

// The position in the list is the value of ChaveAnalise. "Nome" appears twice, for third parties
// and for articles, so a choice must be identified by its position and not by its text.
QStringList textosChavesAnalise()
{
    return {QString::fromUtf8("Código terceiro"), QStringLiteral("Nome"), QString::fromUtf8("País"),
            QStringLiteral("Zona"), QStringLiteral("Vendedor"), QString::fromUtf8("Código Artigo"),
            QStringLiteral("Nome"), QString::fromUtf8("Família"), QStringLiteral("Grupo")};
}

// The header statement joins no line, article, family or group table, so a key, filter or figure
// that needs one of them has to make this false. The values below 5 are the third party's keys.
bool usaCabecalhos(const FiltroAnalise& f)
{
    return int(f.chave) < 5 && !f.familia && !f.artigos && !f.quantidades;
}

QString mensagemSemMoedaAnalise()
{
    return QStringLiteral("Por favor indique a moeda a usar nesta listagem.");
}

// Builds the SQL text and its bound parameters together, without running anything. The optional
// parts must stay in step: what goes into SELECT has to be in GROUP BY, and a table may be named
// only in the mode that joins it.
Consulta consultaAnalise(const FiltroAnalise& f, Dialecto::TipoBD tipo)
{
    Consulta c;
    QVariantMap& p = c.parametros;
    const ChaveDef& k = chaveDe(f.chave);
    const bool cabecalhos = usaCabecalhos(f);
    const QString chaves = colunasChave(f);
    const QString data = QStringLiteral("vrelcabstk.DATA_DOC_S");
    const QString exprAno = Dialecto::ano(tipo, data);
    const QString exprMes = Dialecto::mes(tipo, data);

    QString sql = QStringLiteral("SELECT ") + chaves + QStringLiteral(", ") + exprMes + QStringLiteral(" AS mes");
    if (f.comparativa)
        sql += QStringLiteral(", ") + exprAno + QStringLiteral(" AS ano");
    // The division is inside the SUM because documents of one group can have different rates: 100
    // at rate 1 and 300 at rate 1.5 give 100 + 200 = 300. In the line sums the two discounts apply
    // one after the other: 10 units at 5 with 10% and 20% give 50 * 0.9 * 0.8 = 36.
    if (cabecalhos)
        sql += QStringLiteral(", SUM(vrelcabstk.TOTINC_TD / %1) AS ValEuro").arg(divisorCambio());
    else
        sql += QStringLiteral(", SUM(vrellinstk.QUANTIDADE_LS) AS QTD, SUM(vrellinstk.QUANTIDADE_LS * vrellinstk.PRECO_LS"
                              " * (1 - vrellinstk.DESC1_LS / 100.0) * (1 - vrellinstk.DESC2_LS / 100.0) / %1) AS ValEuro")
                   .arg(divisorCambio());
    // Kept as a column and in GROUP BY so that credits and other documents stay in separate rows;
    // preencheLinha could not give them their signs once added together.
    sql += QStringLiteral(", vreldocstk.DOC_TIPO2");
    // From the documents of the period (their date is indexed) to their type and third party.
    sql += QStringLiteral(
        " FROM vrelcabstk INNER JOIN vreldocstk ON vrelcabstk.TIPO_DOC_S = vreldocstk.DOC_COD"
        " INNER JOIN vrelter ON vrelter.TIPOTER = vrelcabstk.TIPTER_S AND vrelter.CODTER = vrelcabstk.NRCLI_S");
    // The header sums follow the document's salesman, the line sums the third party's.
    sql += cabecalhos ? QStringLiteral(" LEFT JOIN vrelvend ON vrelcabstk.NRVEND_S = vrelvend.VENDE_COD")
                      : QStringLiteral(" LEFT JOIN vrelvend ON vrelter.VENDTER = vrelvend.VENDE_COD");
    // Left joins keep the documents of third parties without a zone or country, which still count
    // under the other keys.
    sql += QStringLiteral(" LEFT JOIN vrelzon ON vrelter.CODZONATER = vrelzon.ZONAS_COD"
                          " LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD");
    // These joins must stay out of the header sums: they give one row per line, so a document of
    // 100 with three lines would count as 300.
    if (!cabecalhos)
        sql += QStringLiteral(
            " LEFT JOIN vrellinstk ON vrelcabstk.CHAVE_CABECALHO = vrellinstk.CAB_NUMERO"
            " LEFT JOIN vrelart ON vrellinstk.CODART_LS = vrelart.ART_COD"
            " LEFT JOIN vrelfam ON vrelart.ART_FAM = vrelfam.COD_FAMILIA"
            " LEFT JOIN vrelgrupos ON vrelfam.grupo = vrelgrupos.codgf");
    sql += QStringLiteral(" WHERE (vreldocstk.DOC_TIPO = 'C' OR vreldocstk.DOC_TIPO = 'V') AND ")
           + Regras::sqlNaoAnulado(u"vrelcabstk") + QStringLiteral(" AND vrelter.TIPOTER = :tipo");
    p.insert(QStringLiteral("tipo"), f.tipo);
    // The period; in comparative mode also the whole previous year of its ends.
    const QString periodo = QStringLiteral("(vrelcabstk.DATA_DOC_S >= :%1 AND vrelcabstk.DATA_DOC_S < :%2)");
    // The outer parenthesis closes only after the optional previous year; without it the OR would
    // let that year's rows past the filters on type and voided documents.
    sql += QStringLiteral(" AND (") + periodo.arg(QStringLiteral("inicio"), QStringLiteral("fim"));
    p.insert(QStringLiteral("inicio"), f.inicio);
    // The end is exclusive and one day later, so a period up to 31 March becomes "before 1 April"
    // and keeps documents of the last day that carry a time.
    p.insert(QStringLiteral("fim"), f.fim.isValid() ? f.fim.addDays(1) : f.fim);
    // A period from 1 March to 31 May 2023 adds 1 January to 31 December 2022: the previous year
    // shows all twelve months while the current one shows three.
    if (f.comparativa) {
        sql += QStringLiteral(" OR ") + periodo.arg(QStringLiteral("inicioAnt"), QStringLiteral("fimAnt"));
        p.insert(QStringLiteral("inicioAnt"), QDate(f.inicio.year() - 1, 1, 1));
        p.insert(QStringLiteral("fimAnt"), QDate(f.fim.year(), 1, 1));   // up to 31 December of the year before
    }
    sql += QStringLiteral(")");
    // The key's range. A key other than the third party's code and name leaves out the rows
    // without it (an empty value satisfies no range); an empty bound is no bound.
    if (f.chave == ChaveAnalise::CodigoTerceiro) {
        sql += QStringLiteral(" AND vrelter.CODTER >= :doCodigo AND vrelter.CODTER <= :aoCodigo");
        p.insert(QStringLiteral("doCodigo"), f.doCodigo);
        p.insert(QStringLiteral("aoCodigo"), f.aoCodigo);
    } else {
        const QString coluna = QString::fromLatin1(k.coluna);
        if (f.chave != ChaveAnalise::NomeTerceiro)
            sql += QStringLiteral(" AND %1 IS NOT NULL").arg(coluna);
        sql += condicaoIntervalo(coluna, f.de, f.ate, QStringLiteral("limite"), p);
    }
    // A family filter makes usaCabecalhos false, so vrelfam is joined whenever this condition is
    // added.
    if (f.familia && !cabecalhos) {
        sql += QStringLiteral(" AND vrelfam.COD_FAMILIA = :familia");
        p.insert(QStringLiteral("familia"), *f.familia);
    }
    // Used for both GROUP BY and ORDER BY. The order is required: the report starts a new group
    // when the field changes, so the rows of a key and item must be adjacent. DOC_TIPO2 is left
    // out of the order, since rows of the same month are only added up. The year and month are
    // repeated as expressions, not by their aliases.
    QString grupo = chaves;
    if (f.comparativa)
        grupo += QStringLiteral(", ") + exprAno;
    grupo += QStringLiteral(", ") + exprMes;
    sql += QStringLiteral(" GROUP BY ") + grupo + QStringLiteral(", vreldocstk.DOC_TIPO2");
    sql += QStringLiteral(" ORDER BY ") + grupo;
    c.sql = sql;
    return c;
}

// The filter and the connection are checked before anything is read, and a failure to get the
// currency is returned as it is. The layout always holds the lines of both years and hides those
// of the previous one outside comparative mode, so the field names exist in either mode.
ResultadoDe<PreparacaoRelatorio> relatorioAnalise(QSqlDatabase db, const FiltroAnalise& f)
{
    if (!f.moeda)
        return Resultado::recusada(mensagemSemMoedaAnalise(), QStringLiteral("Protector do software"));
    if (!f.inicio.isValid() || !f.fim.isValid())
        return Resultado::falha(QStringLiteral("Indique as datas da análise."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaListagem(db, {true, *f.moeda, {}});
    if (!moeda)
        return moeda;

    // Shared because both callbacks hold it, which keeps it alive after this function returns.
    auto estado = std::make_shared<EstadoAnalise>();
    estado->cambio = moeda->cambio;
    estado->ano = f.inicio.year();
    estado->comparativa = f.comparativa;
    estado->quantidades = f.quantidades;
    estado->semCreditos = f.semCreditos;
    estado->minimo = f.minimo;

    Relatorio r = novoRelatorio(QStringLiteral("Analise de compras/vendas"), true);
    definePagina(r, true);
    cabecalhoAnalise(r, f);
    const ChaveDef& k = chaveDe(f.chave);
    const int ano = f.inicio.year();
    const QColor amarelo(255, 255, 192), creme(251, 249, 238), cinza(224, 224, 224);

    // First level: the chosen key, unless it is the item itself.
    Grupo& g1 = r.adicionaGrupo(QStringLiteral("Group1"), QString::fromLatin1(k.campo));
    g1.cabecalho.altura = 285;
    g1.cabecalho.manterJunto = true;
    Controlo& rotulo = g1.cabecalho.adiciona(texto(QStringLiteral("Label24"), 0, 0, 1440, 285, QString::fromUtf8(k.rotulo)));
    rotulo.fundo = amarelo;
    rotulo.negrito = true;
    Controlo& cab = g1.cabecalho.adiciona(campo(QStringLiteral("FCab"), 1440, 0, kLarguraAnalise - 1440, 285,
                                                QString::fromLatin1(k.campo)));
    cab.fundo = amarelo;
    cab.negrito = true;
    // Leaves room for the second line, which starts at 270 and is 270 high, within 555; the item
    // and report footers follow the same reasoning.
    g1.rodape.altura = f.comparativa ? 555 : 285;
    const QString stem = QString::fromUtf8(k.total);
    // The stem ends in an open parenthesis that the year closes: "Total Zona: (2023)".
    poeLinha(g1.rodape, linhaGrupo(false), 0, false, AmbitoResumo::Grupo, amarelo, {},
             stem + QString::number(ano) + QStringLiteral(")"), true, true);
    poeLinha(g1.rodape, linhaGrupo(true), 270, true, AmbitoResumo::Grupo, amarelo, {},
             stem + QString::number(ano - 1) + QStringLiteral(")"), f.comparativa, false);
    // When the key is the item, this group's total would repeat the item's own line, so it is
    // hidden; it stays in the report, and the second level is the item in both cases.
    g1.cabecalho.visivel = g1.rodape.visivel = !chaveEItem(f);

    // Second level: the item, one footer line (two in comparative mode) per item.
    Grupo& g2 = r.adicionaGrupo(QStringLiteral("Group2"), campoItem(f));
    // An item prints in its footer, because its sums are complete only after its last row.
    g2.cabecalho.altura = 0;
    g2.rodape.altura = f.comparativa ? 550 : 285;
    g2.rodape.podeCrescer = false;
    poeLinha(g2.rodape, linhaItem(false), 0, false, AmbitoResumo::Grupo, Qt::white, campoItem(f), {}, true, true);
    poeLinha(g2.rodape, linhaItem(true), 270, true, AmbitoResumo::Grupo, creme, campoItem(f), {}, f.comparativa, true);

    // The rows, one per month and kind of document, only feed the sums.
    r.detalhe.altura = 0;
    r.detalhe.visivel = false;

    r.rodapePagina.altura = 765;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), kLarguraAnalise - 3000, 240, 3000, 285));

    r.rodapeRelatorio.altura = f.comparativa ? 585 : 285;
    poeLinha(r.rodapeRelatorio, linhaRelatorio(false), 0, false, AmbitoResumo::Relatorio, cinza, {},
             QStringLiteral("Total Relatório: (") + QString::number(ano) + QStringLiteral(")"), true, true);
    poeLinha(r.rodapeRelatorio, linhaRelatorio(true), 285, true, AmbitoResumo::Relatorio, cinza, {},
             QStringLiteral("Total Relatório: (") + QString::number(ano - 1) + QStringLiteral(")"), f.comparativa,
             false);

    // Runs for each fetched row and must define the cells before the sum fields read them.
    auto aoBuscar = [estado](Execucao&, Linha& row) { preencheLinha(*estado, row); };
    // An item whose totals are both below the minimum is hidden; it still counts in the sums.
    auto aoFormatar = [estado](Execucao& ex, Seccao& s) {
        // Called for other sections too, so those are left alone; a minimum of zero or less turns
        // the test off.
        if (estado->minimo <= 0 || s.nome != QLatin1String("GroupFooter2"))
            return;
        const double atual = ModMain::ArredondaValor(ex.resumo(QStringLiteral("FMTotal")), 2);
        const double anterior = ModMain::ArredondaValor(ex.resumo(QStringLiteral("AFMTotal")), 2);
        // Set both ways, so that a line after a hidden one shows again. With a minimum of 100,
        // totals of 99.99 and 0 hide the item, while 40 and 250 keep it. Outside comparative mode
        // the second total is zero, and the current year alone decides.
        s.visivel = !(atual < estado->minimo && anterior < estado->minimo);
    };
    return preparaListagem(db, std::move(r), consultaAnalise(f, Dialecto::tipoDe(db)), std::move(aoBuscar),
                           std::move(aoFormatar));
}

ResultadoDe<QList<TipoTerceiroAnalise>> leTiposAnalise(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_ABRV, TIPOS_NOME FROM vreltip"), {}))
        return ModBD::falhaDe(q, db);
    QList<TipoTerceiroAnalise> r;
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString()});
    // next() returns false both at the end and on an error, so this check keeps a partly read list
    // from being returned as complete.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

} // namespace Listagens
