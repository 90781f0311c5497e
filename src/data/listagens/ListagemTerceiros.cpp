/*
 * Builds the SQL and the report layouts for three listings of third parties: a full block per
 * third party, one line of chosen columns, and one line per recurring fee. A single filter drives
 * everything: it becomes a WHERE, an ORDER BY, the group headers and the range line of the page
 * header. The sort order and the group headers come from the same key-to-column mapping, and they
 * must agree, because a group stays whole only while its rows arrive together. The run functions
 * lay out a report, then pass it with its statement to preparaListagem, and two of them add a
 * per-row handler that computes the fields their layout prints. The chosen-columns listing also
 * runs a measuring query first, since its heading and lines depend on the longest texts found.
 */
#include "data/listagens/ListagemTerceiros.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "platform/relatorios/Construtores.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

using namespace Relatorios;

namespace {

// The key's name column and code column (grouping keys).
struct ChaveGrupoTerceiros {
    // The column of vrelter that holds the key's code. It is empty for a key that does not group,
    // and gruposTerceiros and relatorioTerceirosA test for that to decide whether there are
    // groups.
    QString codigo;
    // The column of the joined table that holds the readable name. It is filtered and sorted on,
    // and printed beside the code in the group header, so it needs the joins of deTerceiros.
    QString nome;
};

// Maps a grouping key to its pair of columns. Code and name fall to the default and give an empty
// pair, which callers read as "no grouping". The column names are fixed literals, so they can be
// spliced into the SQL text, while the values of the filter are bound as parameters.
ChaveGrupoTerceiros chaveGrupoTerceiros(ChaveTerceiros por)
{
    switch (por) {
    case ChaveTerceiros::Pais: return {QStringLiteral("CODPAISTER"), QStringLiteral("PAISES_TER")};
    case ChaveTerceiros::Zona: return {QStringLiteral("CODZONATER"), QStringLiteral("ZONAS_TER")};
    case ChaveTerceiros::Vendedor: return {QStringLiteral("VENDTER"), QStringLiteral("VENDE_TER")};
    default: return {};
    }
}

// The columns of the second grouping level, or an empty pair when there is none. A subdivision
// chosen together with the code or name key is ignored, because there is no first level to divide.
ChaveGrupoTerceiros subdivisaoTerceiros(const FiltroTerceiros& f)
{
    if (f.por == ChaveTerceiros::Codigo || f.por == ChaveTerceiros::Nome)
        return {};
    // The two enumerations number their members differently (Pais is 1 here and 3 in
    // ChaveTerceiros), so the translation goes name by name and a cast would pick the wrong key.
    switch (f.subdivisao) {
    case SubdivisaoTerceiros::Pais: return chaveGrupoTerceiros(ChaveTerceiros::Pais);
    case SubdivisaoTerceiros::Zona: return chaveGrupoTerceiros(ChaveTerceiros::Zona);
    case SubdivisaoTerceiros::Vendedor: return chaveGrupoTerceiros(ChaveTerceiros::Vendedor);
    default: return {};
    }
}

// The FROM shared by the listings and by the measuring query. The left joins keep a third party
// whose country, zone or salesman code finds no match; its name column is then NULL, and
// ondeTerceiros drops it only when that name is the key.
const QString& deTerceiros()
{
    static const QString s = QStringLiteral(
        " FROM vrelter LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD"
        " LEFT JOIN vrelzon ON vrelter.CODZONATER = vrelzon.ZONAS_COD"
        " LEFT JOIN vrelvend ON vrelter.VENDTER = vrelvend.VENDE_COD");
    return s;
}

// The WHERE of the listings: type, range of the key, active or deactivated.
QString ondeTerceiros(const FiltroTerceiros& f, QVariantMap& p)
{
    // This piece opens the WHERE and the later ones begin with " AND", so callers can append
    // further conditions to the result, as the fee listing does. The values go into p, which must
    // reach the same query as the text.
    QString s = QStringLiteral(" WHERE vrelter.TIPOTER = :tipo");
    p.insert(QStringLiteral("tipo"), f.tipo);
    switch (f.por) {
    case ChaveTerceiros::Codigo:
        // Both ends are included, and both bounds are bound even at their defaults, so 0 to
        // 99999999 is still a real condition.
        s += QStringLiteral(" AND vrelter.CODTER >= :doCodigo AND vrelter.CODTER <= :aoCodigo");
        p.insert(QStringLiteral("doCodigo"), f.doCodigo);
        p.insert(QStringLiteral("aoCodigo"), f.aoCodigo);
        break;
    case ChaveTerceiros::Nome:
        s += condicaoIntervalo(QStringLiteral("vrelter.NOMETER"), f.doNome, f.aoNome, QStringLiteral("nome"), p);
        break;
    default: {
        // For country, zone and salesman the range applies to the joined name and not to the code.
        // The NOT NULL test is needed apart from the range, because an empty range adds no bound
        // that would exclude the missing names.
        const QString coluna = chaveGrupoTerceiros(f.por).nome;
        s += QStringLiteral(" AND %1 IS NOT NULL").arg(coluna);
        s += condicaoIntervalo(coluna, f.doNome, f.aoNome, QStringLiteral("nome"), p);
        break;
    }
    }
    // The column works as a flag by being NULL or not: NULL means active, and any value means
    // deactivated. A run lists one set or the other, not both.
    s += f.desactivados ? QStringLiteral(" AND vrelter.desactivado IS NOT NULL")
                        : QStringLiteral(" AND vrelter.desactivado IS NULL");
    return s;
}

// Orders the rows so that each group is contiguous. The name comes first for alphabetical order
// and the code second, so two zones that share a name but have codes 3 and 7 do not interleave
// their rows. comSubdivisao must have the same value as in the call to gruposTerceiros for that
// listing; otherwise the second-level headers would not match the order of the rows.
QString ordemTerceiros(const FiltroTerceiros& f, bool comSubdivisao)
{
    switch (f.por) {
    case ChaveTerceiros::Codigo: return QStringLiteral(" ORDER BY vrelter.CODTER");
    case ChaveTerceiros::Nome: return QStringLiteral(" ORDER BY vrelter.NOMETER, vrelter.CODTER");
    default: {
        const ChaveGrupoTerceiros g = chaveGrupoTerceiros(f.por);
        QString s = QStringLiteral(" ORDER BY %1, %2").arg(g.nome, g.codigo);
        const ChaveGrupoTerceiros sub = comSubdivisao ? subdivisaoTerceiros(f) : ChaveGrupoTerceiros{};
        if (!sub.nome.isEmpty())
            s += QStringLiteral(", %1, %2").arg(sub.nome, sub.codigo);
        // Inside the groups the third parties run by name, with the code settling equal names so
        // that the order is stable from run to run.
        return s + QStringLiteral(", vrelter.NOMETER, vrelter.CODTER");
    }
    }
}

// The columns common to the listings. The text ends without a trailing comma or space, so
// consultaTerceiros can append its own columns, beginning with a comma, before the FROM.
const QString& colunasTerceirosSql()
{
    static const QString s = QStringLiteral(
        "SELECT vrelter.TIPOTER, vrelter.CODTER, vrelter.NOMETER, vrelter.MORADA1TER, vrelter.MORADA2TER,"
        " vrelter.MORADA3TER, vrelter.TerEmail, vrelter.CONTRTER, vrelter.TELEF1TER, vrelter.TELEF2TER,"
        " vrelter.FAXTER, vrelter.DESC1TER, vrelter.DESC2TER, vrelter.CODPAISTER, vrelter.CODZONATER,"
        " vrelter.VENDTER, vrelter.CONDTER, vrelter.desactivado, vrelpai.PAISES_TER, vrelzon.ZONAS_TER,"
        " vrelvend.VENDE_TER");
    return s;
}

// The group headers of the key (and the subdivision), as the three listings lay them out.
void gruposTerceiros(Relatorio& r, const FiltroTerceiros& f, bool comSubdivisao, double largura)
{
    const ChaveGrupoTerceiros g = chaveGrupoTerceiros(f.por);
    if (g.codigo.isEmpty())
        return;
    // The group breaks on the code column, while the header shows both code and name.
    Grupo& g1 = r.adicionaGrupo(QStringLiteral("GroupHeader1"), g.codigo);
    g1.cabecalho.altura = 360;
    g1.cabecalho.fundo = QColor(255, 255, 192);
    g1.cabecalho.manterJunto = true;
    Controlo& c1 = g1.cabecalho.adiciona(campo(QStringLiteral("Field10"), 0, 0, 1170, 300, g.codigo));
    c1.tamanho = 12;
    Controlo& n1 = g1.cabecalho.adiciona(campo(QStringLiteral("Field8"), 1170, 0, largura - 1170, 300, g.nome));
    n1.tamanho = 12;
    // A small gap after the group. In the fee listing rodapeAvencas later replaces this height
    // with 1250 to make room for the totals, so this function has to run before it.
    g1.rodape.altura = 150;
    // The second level appears under the same two conditions as in ordemTerceiros: the caller
    // allows it, and the filter names a subdivision.
    const ChaveGrupoTerceiros sub = comSubdivisao ? subdivisaoTerceiros(f) : ChaveGrupoTerceiros{};
    if (sub.codigo.isEmpty())
        return;
    Grupo& g2 = r.adicionaGrupo(QStringLiteral("GroupHeader2"), sub.codigo);
    g2.cabecalho.altura = 390;
    g2.cabecalho.fundo = QColor(254, 255, 213);
    g2.cabecalho.manterJunto = true;
    Controlo& c2 = g2.cabecalho.adiciona(campo(QStringLiteral("FGH2Cod"), 0, 0, 1170, 300, sub.codigo));
    c2.tamanho = 12;
    Controlo& n2 = g2.cabecalho.adiciona(campo(QStringLiteral("FGH2Nome"), 1170, 0, 9945, 300, sub.nome));
    n2.tamanho = 12;
}

Cabecalho cabecalhoTerceiros(const FiltroTerceiros& f, const QString& titulo, const QString& subtitulo)
{
    Cabecalho c;
    c.titulo = titulo;
    c.subtitulo = subtitulo;
    c.empresa = f.empresa;
    c.intervalo = intervaloTerceiros(f);
    c.hoje = f.hoje;
    return c;
}

} // namespace

// Assembles the statement in the order SQL needs: columns, joins, conditions, order. ondeTerceiros
// fills c.parametros while it returns its text, so the statement and its values leave together.
Consulta consultaTerceiros(const FiltroTerceiros& f, ListagemTerceiros tipo)
{
    Consulta c;
    QString sql = colunasTerceirosSql();
    if (tipo == ListagemTerceiros::Avencas) {
        // A fee belongs to one third party, by its type and code.
        sql += QStringLiteral(", vrelave.Ave_Codart, vrelave.Ave_Valor, vrelave.Ave_Tipo") + deTerceiros()
               + QStringLiteral(" LEFT JOIN vrelave ON vrelave.Ave_Tipoter = vrelter.TIPOTER"
                                " AND vrelave.Ave_Codter = vrelter.CODTER");
        // A third party without fees gets a NULL value from the left join, and NULL > 0 is not
        // true, so this condition removes it along with fees of zero or less. One with two
        // positive fees gives two rows.
        sql += ondeTerceiros(f, c.parametros) + QStringLiteral(" AND vrelave.Ave_Valor > 0");
        sql += ordemTerceiros(f, false);
    } else {
        // The payment condition is joined on the left, so a third party without one is still
        // listed, with an empty description.
        sql += QStringLiteral(", vrelcond.CONDE_TER") + deTerceiros()
               + QStringLiteral(" LEFT JOIN vrelcond ON vrelter.CONDTER = vrelcond.CONDE_COD");
        sql += ondeTerceiros(f, c.parametros);
        sql += ordemTerceiros(f, true);
    }
    c.sql = sql;
    return c;
}

QString intervaloTerceiros(const FiltroTerceiros& f)
{
    // Codes go through QString::number, which adds no thousands separators, so the upper default
    // prints as 99999999.
    if (f.por == ChaveTerceiros::Codigo)
        return textoIntervalo(QStringLiteral("Do "), f.textoPor, QString::number(f.doCodigo), QStringLiteral(" ao "),
                              QString::number(f.aoCodigo));
    // The zone has its own branch because the word is feminine in Portuguese and takes "Da" and
    // "à"; the remaining keys share "Do" and "ao".
    if (f.por == ChaveTerceiros::Zona)
        return textoIntervalo(QStringLiteral("Da "), f.textoPor, f.doNome.trimmed(), QStringLiteral(" à "),
                              f.aoNome.trimmed());
    return textoIntervalo(QStringLiteral("Do "), f.textoPor, f.doNome.trimmed(), QStringLiteral(" ao "),
                          f.aoNome.trimmed());
}

// Runs one aggregate query over the same joins and conditions as the listing, so the widths cover
// the rows that will be printed and are not stretched by third parties outside the selection.
ResultadoDe<LargurasTerceiros> medeTerceiros(QSqlDatabase db, const FiltroTerceiros& f)
{
    const Dialecto::TipoBD t = Dialecto::tipoDe(db);
    // Wraps a column of vrelter as MAX of its length. The length expression comes from Dialecto
    // because its spelling depends on the database in use.
    const auto mx = [t](const char* coluna) {
        return QStringLiteral("MAX(%1)").arg(Dialecto::comprimento(t, QStringLiteral("vrelter.") + QLatin1String(coluna)));
    };
    QVariantMap p;
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4").arg(mx("NOMETER"), mx("MORADA1TER"), mx("MORADA2TER"),
                                                                   mx("MORADA3TER"))
                        + deTerceiros() + ondeTerceiros(f, p);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::correNomeado(q, sql, p))
        return ModBD::falhaDe(q, db);
    LargurasTerceiros l;
    // An aggregate without GROUP BY returns one row even when nothing matches. Its values are then
    // NULL and toInt turns them into 0, so an empty selection gives zero widths and not a failure.
    if (q.next()) {
        l.nome = q.value(0).toInt();
        l.morada1 = q.value(1).toInt();
        l.morada2 = q.value(2).toInt();
        l.localidade = q.value(3).toInt();
    } else if (q.lastError().isValid()) {
        // next() also returns false when fetching fails, so the error is checked before the
        // default widths are returned.
        return ModBD::falhaDe(q, db);
    }
    return l;
}

// Turns a fee's type, 1 to 6, into a column index, a caption and a yearly figure. For example,
// type 3 with value 50 gives column 2, "Trimestral", value 50 and a yearly 4 * 50 = 200. A type
// that is NULL, not numeric or out of range returns the default: column -1, no caption and zero
// amounts.
ContagemAvenca contaAvenca(const QVariant& tipo, const QVariant& valor)
{
    static const char* const periodos[] = {"Anual", "Semestral", "Trimestral", "Mensal", "Quinzenal", "Unica"};
    static const double factores[] = {1, 2, 4, 12, 24, 52};
    ContagemAvenca c;
    const int k = tipo.isNull() ? 0 : tipo.toInt();
    if (k < 1 || k > 6)
        return c;
    c.coluna = k - 1;
    c.periodo = QString::fromUtf8(periodos[k - 1]);
    // With a NULL value the period is still reported, and both amounts stay 0.
    if (!valor.isNull()) {
        c.valor = valor.toDouble();
        c.anual = factores[k - 1] * c.valor;
    }
    return c;
}

// ---- The standard listing -------------------------------------------------------------------

ResultadoDe<PreparacaoRelatorio> relatorioTerceiros(QSqlDatabase db, const FiltroTerceiros& f)
{
    Relatorio r = novoRelatorio(QStringLiteral("Listagem de terceiros"));
    definePagina(r, false);
    const double L = kLarguraRetrato;
    cabecalhoPadrao(r, cabecalhoTerceiros(f, QStringLiteral("Listagem de terceiros"), QStringLiteral("( Completa )")), L);
    gruposTerceiros(r, f, true, L);

    Seccao& d = r.detalhe;
    const double h = 255;
    // Six text lines of 255 and a margin of 60 make 1590. The height is fixed, so a further line
    // in the block needs a larger factor here.
    d.altura = 6 * h + 60;
    d.podeCrescer = false;
    Controlo& faixa = d.adiciona(texto(QStringLiteral("Faixa"), 0, 0, L, h, QString()));
    faixa.fundo = QColor(224, 224, 224);
    const QColor azul(0, 0, 192), verde(0, 192, 0), vermelho(192, 0, 0);
    const auto rotulo = [&](const char* nome, double x, int linha, double w, const char* t, QColor cor = Qt::black) {
        Controlo& c = d.adiciona(texto(QString::fromLatin1(nome), x, linha * h, w, h, QString::fromUtf8(t)));
        if (f.cores)
            c.cor = cor;
        return &c;
    };
    // The counterpart of rotulo for a column of the statement. The column name must be among those
    // selected by consultaTerceiros for the full listing.
    const auto valor = [&](const char* nome, double x, int linha, double w, const char* coluna, QColor cor = Qt::black) {
        Controlo& c = d.adiciona(campo(QString::fromLatin1(nome), x, linha * h, w, h, QString::fromLatin1(coluna)));
        if (f.cores)
            c.cor = cor;
        return &c;
    };
    rotulo("Label2", 0, 0, 600, "Tipo:");
    valor("FTipo", 600, 0, 600, "TIPOTER");
    rotulo("Label3", 1300, 0, 800, "Código:");
    valor("FCodigo", 2100, 0, 1000, "CODTER");
    rotulo("Label4", 3300, 0, 600, "Nome:");
    valor("Fnome", 3900, 0, L - 3900, "NOMETER");
    rotulo("Label5", 0, 1, 1000, "Morada:", azul);
    valor("FMorada1", 1100, 1, 3900, "MORADA1TER", azul);
    valor("FMorada2", 1100, 2, 3900, "MORADA2TER", azul);
    valor("FMorada3", 1100, 3, 3900, "MORADA3TER", azul);
    rotulo("Label6", 5100, 1, 1100, "Telefone 1:", verde);
    valor("FTelefone1", 6250, 1, 2350, "TELEF1TER", verde);
    rotulo("Label7", 5100, 2, 1100, "Telefone 2:", verde);
    valor("FTelefone2", 6250, 2, 2350, "TELEF2TER", verde);
    rotulo("Label8", 5100, 3, 1100, "Fax:", verde);
    valor("FFax", 6250, 3, 2350, "FAXTER", verde);
    rotulo("Label11", 8700, 1, 1400, "Descontos:", vermelho);
    valor("FDescontos", 8700, 2, 1100, "DESC1TER", vermelho);
    valor("Field11", 9900, 2, 1100, "DESC2TER");
    rotulo("Label39", 0, 4, 1000, "E-Mail:");
    valor("Field13", 1100, 4, 3900, "TerEmail");
    rotulo("Label12", 5100, 4, 1100, "Vendedor:", azul);
    valor("FVendedor", 6250, 4, 3500, "VENDE_TER", azul);
    rotulo("Label9", 0, 5, 1100, "Contribuinte:", vermelho);
    valor("FContribuinte", 1100, 5, 1700, "CONTRTER", vermelho);
    rotulo("Label10", 2900, 5, 500, "País:", verde);
    valor("FPais", 3400, 5, 1650, "PAISES_TER", verde);
    rotulo("Label38", 5100, 5, 1100, "Cond.Pag:");
    valor("Field12", 6250, 5, 3500, "CONDE_TER");

    return preparaListagem(db, std::move(r), consultaTerceiros(f, ListagemTerceiros::Completa));
}

// ---- The listing of chosen columns --------------------------------------------------------

ResultadoDe<PreparacaoRelatorio> relatorioTerceirosS(QSqlDatabase db, const FiltroTerceiros& f)
{
    // The widths are needed before the layout starts, because the heading text is composed from
    // them. If measuring fails, its error is returned and no report is built.
    const ResultadoDe<LargurasTerceiros> larguras = medeTerceiros(db, f);
    if (!larguras)
        return static_cast<Resultado>(larguras);
    const LargurasTerceiros l = *larguras;

    Relatorio r = novoRelatorio(QStringLiteral("Listagem de terceiros"));
    definePagina(r, f.paisagem);
    const double L = f.paisagem ? kLarguraPaisagem : kLarguraRetrato;
    cabecalhoPadrao(r, cabecalhoTerceiros(f, QStringLiteral("Listagem de terceiros"), QStringLiteral("( Simples )")), L);
    // The heading is built once from the ticked columns and the measured widths, so every
    // page carries it, the first one too.
    r.cabecalhoPagina.altura = 1905;
    // This overload takes the chosen columns and the widths and returns the heading text. The
    // control starts at 1620 and is 270 high, ending at 1890, within the 1905 of the page header.
    Controlo& cab = r.cabecalhoPagina.adiciona(
        texto(QStringLiteral("FCabecalho"), 0, 1620, L, 270, cabecalhoTerceiros(f.colunas, l)));
    // The heading and the detail line use the same font and size, and both texts are built from
    // the same columns and widths. Changing one alone would shift the captions away from their
    // columns.
    cab.fonte = f.fonte;
    cab.tamanho = f.tamanho;
    cab.fundo = QColor(192, 192, 192);
    gruposTerceiros(r, f, true, L);

    r.detalhe.altura = 255;
    r.detalhe.podeCrescer = false;
    // The whole row prints as one text field. XLINHA is not a column of the statement; the fetch
    // handler below defines it for each row.
    Controlo& linha = r.detalhe.adiciona(campo(QStringLiteral("FLinha"), 0, 0, L, 255, QStringLiteral("XLINHA")));
    linha.fonte = f.fonte;
    linha.tamanho = f.tamanho;
    if (f.separador) {
        Controlo& s = r.detalhe.adiciona(linhaHorizontal(QStringLiteral("LSepara"), 0, 250, L));
        s.cor = QColor(224, 224, 224);
    }

    // The handler is handed over to preparaListagem, so it captures copies and not references to
    // the filter or to locals. The counter is shared through a pointer, so copies of the handler
    // continue one numbering.
    const EscolhaTerceiros colunas = f.colunas;
    auto numero = std::make_shared<qint64>(0);
    auto aoBuscar = [colunas, l, numero](Execucao&, Linha& row) {
        row.define(QStringLiteral("XLINHA"), linhaTerceiro(colunas, l, row));
        row.define(QStringLiteral("XNUMERO"), ++*numero);
    };
    // Stays empty when coloured lines are off, and the report then runs without a formatting step.
    std::function<void(Execucao&, Seccao&)> aoFormatar;
    if (f.cores)
        aoFormatar = [](Execucao& ex, Seccao& s) {
            // The handler is given sections of other kinds too, and only the detail holds the line
            // to colour. The colour comes from the number stored in the row, so formatting the
            // same row again gives the same colour.
            if (s.tipo != TipoSeccao::Detalhe)
                return;
            // Navy on the first line of the run, maroon on the second, and so on.
            if (Controlo* c = s.controlo(QStringLiteral("FLinha")))
                c->cor = ex.linha().valor(QStringLiteral("XNUMERO")).toLongLong() % 2 == 1 ? QColor(0, 0, 128)
                                                                                              : QColor(128, 0, 0);
        };
    return preparaListagem(db, std::move(r), consultaTerceiros(f, ListagemTerceiros::Simples), std::move(aoBuscar),
                           std::move(aoFormatar));
}

// ---- The listing of recurring fees ----------------------------------------------------------

namespace {

// The names of the computed fields, one per period. Their position is ContagemAvenca::coluna, so
// both arrays must keep the order of the captions in contaAvenca and of the legends in
// rodapeAvencas.
const char* const kCamposContagem[] = {"TCAno", "TCSem", "TCTri", "TCMes", "TCQZ", "TCUN"};
const char* const kCamposValor[] = {"TAno", "TSem", "TTri", "TMes", "TQZ", "TUN"};

// Fills a footer with seven columns, the six periods and the yearly total, in three rows: legend,
// count and amount. The fields it sums are defined row by row in relatorioTerceirosA, and ambito
// sets whether the sums cover a group or the whole report.
void rodapeAvencas(Seccao& s, AmbitoResumo ambito)
{
    s.altura = 1250;
    s.adiciona(texto(QStringLiteral("LTotalGeral"), 0, 0, 3000, 270, QStringLiteral("TOTAL GERAL")));
    static const char* const legendas[] = {"Anual", "Semestral", "Trimestral", "Mensal", "Quinzenal", "Unica", "Total ano"};
    const double w = 1500, passo = 1590;
    const QString euros = QStringLiteral("#,##0.00 €");
    // Columns are 1590 apart and 1500 wide, so the last one, i = 6, runs from 9540 to 11040. It
    // has no entry in the period arrays and uses the fields TC and T.
    for (int i = 0; i < 7; ++i) {
        Controlo& l = s.adiciona(texto(QStringLiteral("LAve%1").arg(i), i * passo, 300, w, 270, QString::fromUtf8(legendas[i])));
        l.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        const QString contagem = i < 6 ? QString::fromLatin1(kCamposContagem[i]) : QStringLiteral("TC");
        const QString valor = i < 6 ? QString::fromLatin1(kCamposValor[i]) : QStringLiteral("T");
        // The counts of "Unica" and of the year carry decimals; the others are plain numbers.
        const QString formatoContagem = (i == 5 || i == 6) ? QStringLiteral("#,##0.00") : QStringLiteral("0");
        s.adiciona(soma(QStringLiteral("S") + contagem, i * passo, 600, w, 270, contagem, ambito, formatoContagem));
        s.adiciona(soma(QStringLiteral("S") + valor, i * passo, 900, w, 270, valor, ambito, euros));
    }
}

} // namespace

ResultadoDe<PreparacaoRelatorio> relatorioTerceirosA(QSqlDatabase db, const FiltroTerceiros& f)
{
    Relatorio r = novoRelatorio(QStringLiteral("Listagem Terceiros ( Impressão )"));
    definePagina(r, false);
    const double L = kLarguraRetrato;
    cabecalhoPadrao(r, cabecalhoTerceiros(f, QStringLiteral("Listagem de avenças"), QString()), L);
    r.cabecalhoPagina.altura = 1950;
    // The positions and widths repeat those of the detail fields below, pair by pair. Moving a
    // column means changing both places.
    const struct {
        const char* nome;
        double x, w;
        const char* t;
        bool direita;
    } cols[] = {{"LTipo", 0, 600, "Tipo", false},        {"LCodigo", 700, 1000, "Código", true},
                {"LNome", 1800, 4500, "Nome", false},    {"LTipoArt", 6400, 1800, "Tipo", false},
                {"LPeriodo", 8300, 1300, "Periodo", false}, {"LValor", 9700, 1460, "Valor", true}};
    for (const auto& c : cols) {
        Controlo& t = r.cabecalhoPagina.adiciona(texto(QString::fromLatin1(c.nome), c.x, 1640, c.w, 270, QString::fromUtf8(c.t)));
        t.negrito = true;
        if (c.direita)
            t.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    }
    r.cabecalhoPagina.adiciona(linhaHorizontal(QStringLiteral("LinhaTitulos"), 0, 1920, L));

    // The totals go to one place: the footer of each group when the key groups, or the end of the
    // report when it does not.
    const ChaveGrupoTerceiros g = chaveGrupoTerceiros(f.por);
    if (!g.codigo.isEmpty()) {
        gruposTerceiros(r, f, false, L);
        // With the subdivision turned off there is a single group level, so front() is the key's
        // own group. It exists only once gruposTerceiros has run.
        rodapeAvencas(r.grupos.front().rodape, AmbitoResumo::Grupo);
    } else {
        rodapeAvencas(r.rodapeRelatorio, AmbitoResumo::Relatorio);
    }

    Seccao& d = r.detalhe;
    d.altura = 255;
    d.adiciona(campo(QStringLiteral("FTipo"), 0, 0, 600, 255, QStringLiteral("TIPOTER")));
    Controlo& cod = d.adiciona(campo(QStringLiteral("FCodigo"), 700, 0, 1000, 255, QStringLiteral("CODTER")));
    cod.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("FNome"), 1800, 0, 4500, 255, QStringLiteral("NOMETER")));
    d.adiciona(campo(QStringLiteral("FArtigo"), 6400, 0, 1800, 255, QStringLiteral("Ave_Codart")));
    d.adiciona(campo(QStringLiteral("FPeriodo"), 8300, 0, 1300, 255, QStringLiteral("XTipo")));
    // Prints the value per period as stored; the yearly equivalent appears only in the totals.
    d.adiciona(campo(QStringLiteral("FValor"), 9700, 0, 1460, 255, QStringLiteral("Ave_Valor"), QStringLiteral("#,##0.00")));

    // Spreads each fee over the summed fields. A monthly fee of 10 sets TCMes to 1, TMes to 10 and
    // T to 120, with 0 in the other periods. All the fields are defined on every row, so the sums
    // find a number in each.
    auto aoBuscar = [](Execucao&, Linha& row) {
        const ContagemAvenca c = contaAvenca(row.valor(QStringLiteral("Ave_Tipo")), row.valor(QStringLiteral("Ave_Valor")));
        row.define(QStringLiteral("XTipo"), c.periodo);
        for (int i = 0; i < 6; ++i) {
            row.define(QString::fromLatin1(kCamposContagem[i]), i == c.coluna ? 1 : 0);
            row.define(QString::fromLatin1(kCamposValor[i]), i == c.coluna ? c.valor : 0.0);
        }
        // TC counts fees, not third parties. A fee without a valid period matches none of the six
        // columns, yet it still counts 1 here and adds 0 to the yearly total.
        row.define(QStringLiteral("TC"), 1);
        row.define(QStringLiteral("T"), c.anual);
    };
    return preparaListagem(db, std::move(r), consultaTerceiros(f, ListagemTerceiros::Avencas), std::move(aoBuscar));
}

// Chooses the run by the kind of listing. The default branch calls the two-argument overload,
// which is the full listing, so it does not call itself.
ResultadoDe<PreparacaoRelatorio> relatorioTerceiros(QSqlDatabase db, const FiltroTerceiros& f, ListagemTerceiros tipo)
{
    switch (tipo) {
    case ListagemTerceiros::Simples: return relatorioTerceirosS(db, f);
    case ListagemTerceiros::Avencas: return relatorioTerceirosA(db, f);
    default: return relatorioTerceiros(db, f);
    }
}

} // namespace Listagens
