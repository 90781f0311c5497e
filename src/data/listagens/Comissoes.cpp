/*
 * Prepares two printed listings of salesmen's commissions, one by document and one by article
 * line. Each relatorio function checks the filter and the database, reads the currency, then hands
 * preparaListagem a layout, a query and two callbacks: one computes the row's fields with the
 * commission functions, the other shows the label of a cancelled document. These parts meet by
 * name: a field in the layout must be a column of the query or be defined by the row callback. The
 * listing by document has two modes, invoiced and collected, which change query, columns and
 * calculation together.
 */
#include "data/listagens/Comissoes.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Formato.h"
#include "data/regras/EstadoDocumento.h"

#include <QCollator>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// The columns of each layout fill its width exactly: the last one ends at 9720 + 1530 = 11250 here
// and at 14220 + 1620 = 15840 by article. A wider column has to take its room from another.
constexpr double kLarguraComissoes = 11250;
constexpr double kLarguraComissoesArt = 15840;
const char kFormatoComissao[] = "#,##0.00";

QString mensagemSemTiposComissoes()
{
    return QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!");
}

QString mensagemSemMoedaComissoes()
{
    return QStringLiteral("ATENÇÃO! Não seleccionou a moeda da listagem!");
}

// The order of the names in the window's lists.
QCollator colacaoComissoes()
{
    return QCollator(QLocale(QLocale::Portuguese, QLocale::Portugal));
}

// The sales documents of the four kinds: the condition on the types (table or alias t),
// beginning with " AND ", its values bound.
QString condicaoVendas(QVariantMap& p, bool comKinds = true, const QString& t = QStringLiteral("d"))
{
    // The condition names the table through t, because callers differ: the listings join
    // vreldocstk as d, while the list of types uses the table's own name.
    QString s = QStringLiteral(" AND %1.DOC_TIPO = :tipoVenda").arg(t);
    p.insert(QStringLiteral("tipoVenda"), QStringLiteral("V"));
    // Without the kinds any document of type V passes. The collected mode asks for this, as it
    // looks at the type of the settled item and not at that of an invoice it lists.
    if (comKinds) {
        s += QStringLiteral(" AND %1.DOC_TIPO2 IN (:kindF, :kindV, :kindD, :kindC)").arg(t);
        p.insert(QStringLiteral("kindF"), QStringLiteral("F"));
        p.insert(QStringLiteral("kindV"), QStringLiteral("V"));
        p.insert(QStringLiteral("kindD"), QStringLiteral("D"));
        p.insert(QStringLiteral("kindC"), QStringLiteral("C"));
    }
    return s;
}

// The date range of a column: the whole last day, whatever time a date carries.
QString condicaoDatasComissoes(const QString& coluna, const QDate& de, const QDate& ate, QVariantMap& p)
{
    // The upper bound is the day after, compared with <: for a range ending on 31 January the
    // query asks for dates before 1 February, so a document dated 31 January at 18:30 is still in.
    // The names de and ate are fixed, so a query can hold one such range.
    p.insert(QStringLiteral("de"), de);
    p.insert(QStringLiteral("ate"), ate.isValid() ? ate.addDays(1) : ate);
    return QStringLiteral(" AND %1 >= :de AND %1 < :ate").arg(coluna);
}

bool notaCreditoDe(const Linha& l)
{
    // Spaces and case are ignored, so "c " also marks a credit note.
    return l.valor(QStringLiteral("DOC_TIPO2")).toString().trimmed().toUpper() == QLatin1String("C");
}

bool anuladoDe(const Linha& l)
{
    return Regras::anulado(l.valor(QStringLiteral("MARCA_S")));
}

// The label laid over a cancelled document's line, hidden until a line needs it.
void rotuloAnulado(Seccao& d, double largura)
{
    // It spans the whole width and the 240 height of the detail line. The section callbacks of
    // both listings find it by the name LNul.
    Controlo& anulado = d.adiciona(texto(QStringLiteral("LNul"), 0, 0, largura, 240, QStringLiteral("Documento anulado")));
    anulado.visivel = false;
    anulado.negrito = true;
    anulado.tamanho = 14;
    anulado.cor = Qt::red;
    anulado.alinhamento = Qt::AlignCenter;
}

// ---- By document: definition -------------------------------------------------------------------

Relatorio definicaoComissoesDocumentos(const FiltroComissoesDocumentos& f, const MoedaListagem& moeda)
{
    Relatorio r = novoRelatorio(QStringLiteral("Comissões de vendedores"));
    // What the page leaves beside the columns is shared equally, which centres the listing.
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraComissoes) / 2;
    const double w = kLarguraComissoes;
    const QString fmt = QString::fromLatin1(kFormatoComissao);
    cabecalhoDiario(r,
                    Cabecalho{r.nome, QStringLiteral("(Detalhado)"), f.empresa,
                              textoDatas(QStringLiteral("Comissões entre "), f.de, QStringLiteral(" e "), f.ate),
                              f.imprimeData ? f.hoje : QDate(), 40},
                    w,
                    {{0, 450, QStringLiteral("Doc")},
                     {450, 1080, QStringLiteral("Número")},
                     {1530, 990, QStringLiteral("Data")},
                     {2520, 3240, QStringLiteral("Cliente")},
                     {5760, 1170, QStringLiteral("Ilíquido"), true},
                     {6930, 1080, QStringLiteral("Descontos"), true},
                     {8010, 1170, QStringLiteral("Incidência"), true},
                     {9180, 540, QStringLiteral("Com.%")},
                     {9720, 1530, QStringLiteral("Valor Comissão"), true}});

    // The group breaks on the code, not on the name shown in its header. Both queries of this
    // listing sort by name and then by code, so each salesman's rows come together and two
    // salesmen with one name keep separate totals.
    Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("VENDE_COD"));
    g.cabecalho.nome = QStringLiteral("GroupHeader1");
    g.cabecalho.altura = 330;
    Controlo& vend = g.cabecalho.adiciona(campo(QStringLiteral("FVend"), 0, 0, w, 315, QStringLiteral("VendMaisNum")));
    vend.alinhamento = Qt::AlignCenter;
    vend.negrito = true;
    vend.tamanho = 14.5;
    vend.fundo = QColor(255, 255, 192);

    Seccao& d = r.detalhe;
    d.altura = 240;
    // In the collected mode a row stands for a settled document, so type, number and date come
    // from the settling line; otherwise they are the document's own. These names must match the
    // columns chosen in consultaComissoesDocumentos for the same mode.
    const QString colDoc = f.cobrados ? QStringLiteral("DESCR_ABRV") : QStringLiteral("DOC_ABRV");
    const QString colNum = f.cobrados ? QStringLiteral("DOCPAGONUM_LS") : QStringLiteral("NRDOC_S");
    const QString colData = f.cobrados ? QStringLiteral("DOCPAGODAT_LS") : QStringLiteral("DATA_DOC_S");
    d.adiciona(campo(QStringLiteral("FDoc"), 0, 0, 450, 240, colDoc));
    d.adiciona(campo(QStringLiteral("FNum"), 450, 0, 1080, 240, colNum));
    d.adiciona(campo(QStringLiteral("FData"), 1530, 0, 990, 240, colData, QStringLiteral("dd-mm-yyyy"))).alinhamento =
        Qt::AlignCenter;
    d.adiciona(campo(QStringLiteral("FCliente"), 2520, 0, 3240, 240, QStringLiteral("NOME_CLIENTE_S")));
    d.adiciona(campo(QStringLiteral("FIliq"), 5760, 0, 1170, 240, QStringLiteral("XIliq"), fmt));
    d.adiciona(campo(QStringLiteral("FDCab"), 6930, 0, 1080, 240, QStringLiteral("XDCab"), fmt));
    // The field starts 90 further right than its heading but ends at the same edge, 8100 + 1080 =
    // 8010 + 1170 = 9180.
    d.adiciona(campo(QStringLiteral("FIncid"), 8100, 0, 1080, 240, QStringLiteral("XIncid"), fmt));
    d.adiciona(campo(QStringLiteral("FCom"), 9180, 0, 540, 240, QStringLiteral("XCom"), fmt)).alinhamento = Qt::AlignCenter;
    Controlo& valDoc = d.adiciona(campo(QStringLiteral("FValDoc"), 9720, 0, 1530, 240, QStringLiteral("VALCOM"), fmt));
    valDoc.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    // %1 is the place of the formatted number and the currency's name follows it, so the field's
    // value has to stay a plain number.
    valDoc.texto = QStringLiteral("%1 ") + moeda.nome;
    // This runs before rotuloAnulado adds its label, which would otherwise lose its size of 14.
    for (Controlo& c : d.controlos)
        c.tamanho = 8;
    rotuloAnulado(d, w);

    // Fills a footer for the salesman's total and for the final total alike; ambito decides which
    // rows are summed. The places repeat those of the column headings, so a column moved there
    // must be moved here too.
    const auto totais = [&](Seccao& s, AmbitoResumo ambito, const char* rotulo, const char* prefixo, const char* valor) {
        s.altura = 330;
        s.adiciona(linhaHorizontal(QString::fromLatin1(prefixo) + QStringLiteral("Linha"), 3600, 0, w - 3600));
        Controlo& t = s.adiciona(texto(QString::fromLatin1(prefixo), 3600, 30, 2160, 255, QString::fromUtf8(rotulo)));
        t.negrito = true;
        t.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        const double xs[] = {5760, 6930, 8010};
        const double ws[] = {1170, 1080, 1170};
        // The sums read the S fields, which are 0 on a row without values, and not the X fields,
        // which are Null there.
        const char* const cols[] = {"SIliq", "SDCab", "SIncid"};
        for (int i = 0; i < 3; ++i)
            s.adiciona(soma(QString::fromLatin1(prefixo) + QString::number(i), xs[i], 30, ws[i], 255,
                            QString::fromLatin1(cols[i]), ambito));
        Controlo& v = s.adiciona(soma(QString::fromLatin1(valor), 9720, 30, 1530, 255, QStringLiteral("SValor"), ambito));
        v.texto = QStringLiteral("%1 ") + moeda.nome;
    };
    totais(g.rodape, AmbitoResumo::Grupo, "Total Vendedor:", "LTotVend", "FSValDoc");
    g.rodape.nome = QStringLiteral("GroupFooter1");
    totais(r.rodapeRelatorio, AmbitoResumo::Relatorio, "Total:", "LTotal", "FTValDoc");

    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), w - 3000, 30, 3000, 255, QStringLiteral("%1 de %2")));
    return r;
}

// The computed fields of a row of the commissions by document.
void defineValoresComissao(Linha& l, const ValoresComissao& v)
{
    // Null leaves the field without a value, where 0 would look like a computed result. Adding 0.0
    // turns a negative zero into a plain one: on a credit note -1 * 0 gives -0.0, which could be
    // printed with a minus sign.
    const auto mostra = [&](double x) { return v.calculado ? QVariant(x + 0.0) : QVariant(); };
    l.define(QStringLiteral("XIliq"), mostra(v.iliquido));
    l.define(QStringLiteral("XDCab"), mostra(v.descontos));
    l.define(QStringLiteral("XIncid"), mostra(v.incidencia));
    l.define(QStringLiteral("XCom"), mostra(v.percentagem));
    l.define(QStringLiteral("XValor"), mostra(v.valor));
    // Footers add these up, so a row that was not calculated gives 0 and leaves the totals as they
    // were.
    l.define(QStringLiteral("SIliq"), v.calculado ? v.iliquido : 0.0);
    l.define(QStringLiteral("SDCab"), v.calculado ? v.descontos : 0.0);
    l.define(QStringLiteral("SIncid"), v.calculado ? v.incidencia : 0.0);
    l.define(QStringLiteral("SValor"), v.calculado ? v.valor : 0.0);
    // The commission stays a number; its field shows the currency's name after it.
    l.define(QStringLiteral("VALCOM"), v.calculado ? QVariant(v.valor + 0.0) : QVariant());
}

// ---- By article: definition --------------------------------------------------------------------

Relatorio definicaoComissoesArtigos(const FiltroComissoesArtigos& f, const MoedaListagem& moeda)
{
    Relatorio r = novoRelatorio(QStringLiteral("Comissões de vendedores/artigos"), true);
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraComissoesArt) / 2;
    const double w = kLarguraComissoesArt;
    const QString fmt = QString::fromLatin1(kFormatoComissao);
    // No date is given to the heading, because this listing prints it in the page footer.
    cabecalhoDiario(r,
                    Cabecalho{r.nome, QStringLiteral("(Detalhado)"), f.empresa,
                              textoDatas(QStringLiteral("Comissões entre "), f.de, QStringLiteral(" e "), f.ate), QDate(),
                              40},
                    w,
                    {{0, 2070, QStringLiteral("Documento")},
                     {2070, 810, QStringLiteral("Número"), true},
                     {2880, 900, QStringLiteral("Data")},
                     {3780, 1440, QStringLiteral("Cód. Art.")},
                     {5220, 5400, QStringLiteral("Designação")},
                     {10620, 720, QStringLiteral("Quant."), true},
                     {11340, 990, QStringLiteral("Preço"), true},
                     {12330, 1260, QStringLiteral("Val. Incid."), true},
                     {13590, 630, QStringLiteral("%Com."), true},
                     {14220, 1620, QStringLiteral("Valor Comissão"), true}});
    // The title runs across the page, the subtitle after it.
    if (Controlo* t = r.cabecalhoPagina.controlo(QStringLiteral("Label37")))
        t->rect.setWidth(9000);
    if (Controlo* s = r.cabecalhoPagina.controlo(QStringLiteral("Label1")))
        s->rect.moveLeft(9090);

    const QColor verde(204, 255, 204);
    // The outer group is the salesman and the inner one the article. The inner group has a meaning
    // only when the query sorts by article inside each salesman, which it does for porProdutos.
    r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("NRVEND_S"));
    r.adicionaGrupo(QStringLiteral("GroupHeader2"), QStringLiteral("CODART_LS"));
    // Both groups first: references into the list stay valid from here on.
    Grupo& g1 = r.grupos[0];
    Grupo& g2 = r.grupos[1];
    g1.cabecalho.nome = QStringLiteral("GroupHeader1");
    g1.cabecalho.altura = 285;
    g1.cabecalho.fundo = verde;
    g1.cabecalho.adiciona(texto(QStringLiteral("LNumero"), 0, 0, 810, 270, QStringLiteral("Número:"))).negrito = true;
    // The number, set to the right, ends short of the name's label.
    g1.cabecalho.adiciona(campo(QStringLiteral("FNumero"), 810, 0, 1170, 270, QStringLiteral("NRVEND_S"))).alinhamento =
        Qt::AlignRight | Qt::AlignVCenter;
    g1.cabecalho.adiciona(texto(QStringLiteral("LNome"), 2070, 0, 630, 270, QStringLiteral("Nome:"))).negrito = true;
    g1.cabecalho.adiciona(campo(QStringLiteral("FNome"), 2700, 0, w - 2700, 270, QStringLiteral("VENDE_TER")));
    for (Controlo& c : g1.cabecalho.controlos)
        c.tamanho = 9;

    g2.cabecalho.nome = QStringLiteral("GroupHeader2");
    // The article group needs no heading of its own; its code and name are printed in the footer,
    // beside the sums.
    g2.cabecalho.altura = 0;

    Seccao& d = r.detalhe;
    d.altura = 240;
    d.fundo = verde;
    // With only totals wanted, the lines are hidden rather than left out of the query, since the
    // footers are summed from the same rows.
    d.visivel = !f.soTotais;
    d.adiciona(campo(QStringLiteral("FDocumento"), 0, 0, 2070, 240, QStringLiteral("DOC_NOME")));
    d.adiciona(campo(QStringLiteral("FNrDoc"), 2070, 0, 750, 240, QStringLiteral("NRDOC_S"))).alinhamento =
        Qt::AlignRight | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("FData"), 2880, 0, 900, 240, QStringLiteral("DATA_DOC_S"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignCenter;
    d.adiciona(campo(QStringLiteral("FCodArt"), 3780, 0, 1440, 240, QStringLiteral("CODART_LS")));
    d.adiciona(campo(QStringLiteral("FDesig"), 5220, 0, 5400, 240, QStringLiteral("DESIGNACAO_LS")));
    d.adiciona(campo(QStringLiteral("FQuant"), 10620, 0, 720, 240, QStringLiteral("XQuant"), fmt));
    d.adiciona(campo(QStringLiteral("FPreco"), 11340, 0, 990, 240, QStringLiteral("XPreco"), fmt));
    d.adiciona(campo(QStringLiteral("FValInc"), 12330, 0, 1260, 240, QStringLiteral("XValInc"), fmt));
    d.adiciona(campo(QStringLiteral("FCom"), 13590, 0, 630, 240, QStringLiteral("COMV_LS"))).alinhamento =
        Qt::AlignRight | Qt::AlignVCenter;
    Controlo& val = d.adiciona(campo(QStringLiteral("FVal"), 14220, 0, 1620, 240, QStringLiteral("VALCOM"), fmt));
    val.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    val.texto = QStringLiteral("%1 ") + moeda.nome;
    for (Controlo& c : d.controlos)
        c.tamanho = 8;
    rotuloAnulado(d, w);

    // Quantity, taxable value and commission are the columns that can be summed; price and
    // percentage get no total. XVal holds the same number as the VALCOM printed in the detail
    // line.
    const auto somas = [&](Seccao& s, AmbitoResumo ambito, const char* prefixo, const char* valor) {
        s.adiciona(soma(QString::fromLatin1(prefixo) + QStringLiteral("Q"), 10620, 30, 720, 255, QStringLiteral("XQuant"),
                        ambito));
        s.adiciona(soma(QString::fromLatin1(prefixo) + QStringLiteral("I"), 12330, 30, 1260, 255,
                        QStringLiteral("XValInc"), ambito));
        Controlo& v = s.adiciona(soma(QString::fromLatin1(valor), 14220, 30, 1620, 255, QStringLiteral("XVal"), ambito));
        v.texto = QStringLiteral("%1 ") + moeda.nome;
    };
    g2.rodape.nome = QStringLiteral("GroupFooter2");
    g2.rodape.altura = 300;
    // Without porProdutos the rows are sorted by document, so one article would break into many
    // small groups; their footers stay hidden.
    g2.rodape.visivel = f.porProdutos;
    g2.rodape.adiciona(linhaHorizontal(QStringLiteral("LinhaArtigo"), 3780, 0, w - 3780));
    g2.rodape.adiciona(campo(QStringLiteral("FArtCod"), 3780, 30, 1440, 255, QStringLiteral("CODART_LS")));
    g2.rodape.adiciona(campo(QStringLiteral("FArtDesig"), 5220, 30, 5400, 255, QStringLiteral("DESIGNACAO_LS")));
    somas(g2.rodape, AmbitoResumo::Grupo, "FArt", "FValA");

    // Lays out a total line: its own height, colour and label, then the three sums through somas.
    // The article footer calls somas directly, as it shows code and name in place of a label.
    const auto total = [&](Seccao& s, AmbitoResumo ambito, const char* rotulo, const char* prefixo, const char* valor,
                           const QColor& fundo) {
        s.altura = 315;
        s.fundo = fundo;
        Controlo& t = s.adiciona(texto(QString::fromLatin1(prefixo), 8640, 30, 1980, 255, QString::fromUtf8(rotulo)));
        t.negrito = true;
        t.tamanho = 9;
        t.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        somas(s, ambito, prefixo, valor);
    };
    total(g1.rodape, AmbitoResumo::Grupo, "Total vendedor:", "LTotVend", "FValS", verde);
    g1.rodape.nome = QStringLiteral("GroupFooter1");
    total(r.rodapeRelatorio, AmbitoResumo::Relatorio, "Total final:", "LTotal", "FValT", QColor(204, 255, 255));

    r.rodapePagina.altura = 300;
    // The control is added even when no date is to be printed; its text is then empty.
    r.rodapePagina.adiciona(texto(QStringLiteral("LbData"), 0, 30, 1260, 255,
                                  f.imprimeData && f.hoje.isValid() ? f.hoje.toString(QStringLiteral("dd-MM-yyyy"))
                                                                    : QString()))
        .tamanho = 8;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), 1350, 30, 6750, 255, QStringLiteral("%1 de %2")));
    return r;
}

} // namespace

// ---- Row maths ---------------------------------------------------------------------------------

ValoresComissao comissaoFacturada(const MoedaListagem& m, const DocumentoComissao& d)
{
    // Nothing here reads the database or the layout, so the result depends on the arguments alone.
    // A document of 200 taxable at 5 % gives 200 / 100 * 5 = 10 before conversion, and -10 when it
    // is a credit note.
    ValoresComissao v;
    v.calculado = true;
    v.percentagem = Dinheiro::valorGuardado(d.comissao);
    const double r = cambioDocumento(d.cambio);
    // Written as !(r > 0) so that a rate that is not a number is refused along with zero and
    // negative ones. The row still counts as calculated and keeps its percentage, but no amount is
    // converted.
    if (!(r > 0))
        return v;
    const double s = d.notaCredito ? -1 : 1;
    v.iliquido = s * converte(m, d.iliquido, r);
    // The financial discount and the discounts of the lines are converted one by one and shown as
    // a single figure.
    v.descontos = s * (converte(m, d.descFinanceiro, r) + converte(m, d.descLinhas, r));
    v.incidencia = s * converte(m, d.incidencia, r);
    // The commission is worked out on the stored amount and converted once, not taken from the
    // converted v.incidencia.
    v.valor = s * converte(m, Dinheiro::valorGuardado(d.incidencia) / 100 * v.percentagem, r);
    return v;
}

ValoresComissao comissaoCobrada(const MoedaListagem& m, const LiquidacaoComissao& l)
{
    ValoresComissao v;
    // Without the settled document there is no percentage to apply, so the row stays uncalculated:
    // its fields are Null and it adds 0 to the totals.
    if (!l.liquidadoEncontrado)
        return v;
    v.calculado = true;
    v.percentagem = Dinheiro::valorGuardado(l.comissaoLiquidado);
    const double r = cambioDocumento(l.cambioRecibo);
    // Both documents need a usable rate, though only the receipt's rate is used in the conversions
    // below, as the amounts come from the receipt's line.
    if (!(cambioDocumento(l.cambioLiquidado) > 0) || !(r > 0))
        return v;
    v.iliquido = converte(m, l.pendente, r);
    v.descontos = converte(m, l.desconto, r);
    v.incidencia = converte(m, l.recebido, r);
    // The commission is earned on what was received, at the percentage of the settled document:
    // 150 received at 4 % gives 6, whatever is still pending.
    v.valor = converte(m, Dinheiro::valorGuardado(l.recebido) / 100 * v.percentagem, r);
    return v;
}

ValoresComissaoArtigo comissaoArtigo(const MoedaListagem& m, const LinhaComissaoArtigo& l)
{
    ValoresComissaoArtigo v;
    // A cancelled document returns before any amount is read, so its stored values stay out of the
    // row and the totals.
    if (l.anulado)
        return v;
    const double quantidade = Dinheiro::valorGuardado(l.quantidade);
    v.quantidade = quantidade;
    const double r = cambioDocumento(l.cambio);
    if (!(r > 0))
        return v;
    const double s = l.notaCredito ? -1 : 1;
    v.quantidade = s * quantidade;
    // The discounts follow one another, each on what the one before left. Quantity 3 at 10 with 10
    // % and 5 % goes 30, 27, 25.65, which is 14.5 % off and not 15 %. Each percentage is rounded
    // to two decimals before it is used.
    double valor = Dinheiro::valorGuardado(l.preco) * quantidade;
    for (const QVariant& d : l.descontos)
        valor -= valor / 100 * ModMain::ArredondaValor(Dinheiro::valorGuardado(d), 2);
    // The sign of a credit note goes in here, so the conversion of c below does not apply it
    // again. With 25.65 at 2 % c is 0.513, or -0.513 on a credit note.
    const double c = (s * valor / 100) * Dinheiro::valorGuardado(l.comissao);
    v.preco = s * converte(m, Dinheiro::valorGuardado(l.preco), r);
    v.incidencia = s * converte(m, valor, r);
    v.valor = converte(m, c, r);
    return v;
}

// ---- Filter lists ------------------------------------------------------------------------------

ResultadoDe<ModBD::Lista> leVendedores(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT VENDE_COD, VENDE_TER FROM vrelvend ORDER BY VENDE_COD"), {}))
        return ModBD::falhaDe(q, db);
    ModBD::Lista l;
    // The entry holds the name as its text and the code as its number; a missing name becomes an
    // empty text and the salesman stays in the list.
    while (q.next())
        l.append({q.value(1).isNull() ? QString() : q.value(1).toString(), q.value(0).toLongLong()});
    // next() returns false both at the end and on an error, so without this check a read that
    // broke off would pass for a complete, shorter list.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    const QCollator col = colacaoComissoes();
    // The database sorts by code and this sort is stable, so salesmen with the same name stay in
    // order of code. The collator follows Portuguese rules; a plain comparison of characters would
    // put "Álvaro" after "Zé".
    std::stable_sort(l.begin(), l.end(), [&](const ModBD::EntradaLista& a, const ModBD::EntradaLista& b) {
        return col.compare(a.texto, b.texto) < 0;
    });
    return l;
}

ResultadoDe<QStringList> leNomesArtigos(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ART_NOME FROM vrelart"), {}))
        return ModBD::falhaDe(q, db);
    QStringList l;
    // Missing and empty names are left out, as they would be blank choices. Repeated names are
    // kept, once for each article.
    while (q.next())
        if (!q.value(0).toString().isEmpty())
            l << q.value(0).toString();
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    const QCollator col = colacaoComissoes();
    std::stable_sort(l.begin(), l.end(), [&](const QString& a, const QString& b) { return col.compare(a, b) < 0; });
    return l;
}

ResultadoDe<ModBD::Lista> leTiposComissoes(QSqlDatabase db)
{
    QVariantMap p;
    // The same condition as in the listings keeps the types offered in step with the documents
    // that the invoiced mode and the article listing can show.
    const QString c = condicaoVendas(p, true, QStringLiteral("vreldocstk"));
    return leTiposDocumento(db, c, p);
}

// ---- By document -------------------------------------------------------------------------------

Consulta consultaComissoesDocumentos(const FiltroComissoesDocumentos& f)
{
    Consulta c;
    QString sql;
    if (!f.cobrados) {
        // The inner joins drop a document whose type or salesman has no record, while the outer
        // join keeps one whose currency is not found. WHERE 1 = 1 lets every condition that
        // follows begin with AND.
        sql = QStringLiteral(
            "SELECT d.DOC_ABRV, h.NRDOC_S, h.DATA_DOC_S, h.NOME_CLIENTE_S, h.ILIQ_TD, h.DSCFIN_TD, h.DSCLIN_TD, "
            "h.TOTINC_TD, h.COMV_S, d.DOC_TIPO2, m.MOEDAS_TER, h.MARCA_S, v.VENDE_COD, v.VENDE_TER, h.CAMBIO_S "
            "FROM vrelcabstk h INNER JOIN vreldocstk d ON h.TIPO_DOC_S = d.DOC_COD "
            "INNER JOIN vrelvend v ON h.NRVEND_S = v.VENDE_COD "
            "LEFT OUTER JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD WHERE 1 = 1");
        sql += condicaoVendas(c.parametros);
        sql += condicaoDatasComissoes(QStringLiteral("h.DATA_DOC_S"), f.de, f.ate, c.parametros);
        // Both ends of the range of types are included, and they are compared by code.
        sql += QStringLiteral(" AND h.TIPO_DOC_S >= :doTipo AND h.TIPO_DOC_S <= :aoTipo");
        c.parametros.insert(QStringLiteral("doTipo"), f.doTipo);
        c.parametros.insert(QStringLiteral("aoTipo"), f.aoTipo);
        // Salesmen are chosen by name, the same text that leads the sort order, and not by code.
        sql += condicaoIntervalo(QStringLiteral("v.VENDE_TER"), f.doVendedor, f.aoVendedor, QStringLiteral("vend"),
                                 c.parametros);
        // A salesman's documents stay together when two salesmen share a name.
        sql += QStringLiteral(" ORDER BY v.VENDE_TER, v.VENDE_COD, h.TIPO_DOC_S, h.NRDOC_S");
    } else {
        // The settling line, its settling document (the receipt: date, client, state, currency,
        // rate), the sales type of the settled item (its current-account type is the document
        // type plus 1000), the salesman of the receipt's third party, and the settled document
        // by its identity: type, number, third party and, where the line holds it, date.
        sql = QStringLiteral(
            "SELECT cc.DESCR_ABRV, l.DOCPAGONUM_LS, l.DOCPAGODAT_LS, h.DATA_DOC_S, h.NOME_CLIENTE_S, l.MEDIDA1_LS, "
            "l.MEDIDA2_LS, l.PRECO_LS, m.MOEDAS_TER, h.MARCA_S, v.VENDE_COD, v.VENDE_TER, h.CAMBIO_S, "
            "p.CHAVE_CABECALHO AS PAGO_CHAVE, p.COMV_S AS PAGO_COMV, p.CAMBIO_S AS PAGO_CAMBIO "
            "FROM vrellinstk l INNER JOIN vrelcabstk h ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
            "INNER JOIN vreldocstk d ON d.DOC_COD = l.DOCPAGO_LS - 1000 "
            "INNER JOIN vrelter t ON h.TIPTER_S = t.TIPOTER AND h.NRCLI_S = t.CODTER "
            "INNER JOIN vrelvend v ON t.VENDTER = v.VENDE_COD "
            "LEFT OUTER JOIN vreldoccco cc ON l.DOCPAGO_LS = cc.DESCR_COD "
            "LEFT OUTER JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD "
            "LEFT OUTER JOIN vrelcabstk p ON p.TIPO_DOC_S = d.DOC_COD AND p.NRDOC_S = l.DOCPAGONUM_LS "
            "AND p.TIPTER_S = h.TIPTER_S AND p.NRCLI_S = h.NRCLI_S "
            "AND (l.DOCPAGODAT_LS IS NULL OR p.DATA_DOC_S = l.DOCPAGODAT_LS) WHERE 1 = 1");
        // Only the sales type is required here. The filter's range of document types is not
        // applied in this mode.
        sql += condicaoVendas(c.parametros, false);
        // A settled type of 1012 stands for document type 12 in the join above; asking for more
        // than 1000 keeps that difference above zero.
        sql += QStringLiteral(" AND l.DOCPAGO_LS > :docPagoMin AND l.DOCPAGONUM_LS > :semNumero");
        c.parametros.insert(QStringLiteral("docPagoMin"), 1000);
        c.parametros.insert(QStringLiteral("semNumero"), QString(QLatin1String("")));
        // The dates are those of the receipt, not of the settled document, so a commission falls
        // in the period in which the money came in.
        sql += condicaoDatasComissoes(QStringLiteral("h.DATA_DOC_S"), f.de, f.ate, c.parametros);
        sql += condicaoIntervalo(QStringLiteral("v.VENDE_TER"), f.doVendedor, f.aoVendedor, QStringLiteral("vend"),
                                 c.parametros);
        // Several receipts for one settled document follow each other by date, and the line's own
        // key at the end gives equal rows a fixed order.
        sql += QStringLiteral(" ORDER BY v.VENDE_TER, v.VENDE_COD, l.DOCPAGO_LS, l.DOCPAGONUM_LS, h.DATA_DOC_S, l.CAB_NUMERO, "
                               "l.CAB_LINHA");
    }
    c.sql = sql;
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioComissoesDocumentos(QSqlDatabase db, const FiltroComissoesDocumentos& f)
{
    // The collected mode does not use the types, so it goes on without them. The refusals come
    // before the test of the database, so a gap in the filter is told to the user first.
    if (!f.cobrados && !f.temTipos)
        return Resultado::recusada(mensagemSemTiposComissoes(), {}, Prompt::Icone::Critico);
    if (!f.moeda.escolhida)
        return Resultado::recusada(mensagemSemMoedaComissoes(), {}, Prompt::Icone::Critico);
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaListagem(db, f.moeda, CasasEmFalta{0, 0});
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    // The row callback shares this state through the pointer and copies cobrados, so it refers
    // neither to local variables of this function nor to the filter.
    auto estado = std::make_shared<DiarioBase>();
    estado->moeda = *moeda;
    const bool cobrados = f.cobrados;
    return preparaListagem(
        db, definicaoComissoesDocumentos(f, *moeda), consultaComissoesDocumentos(f),
        [estado, cobrados](Execucao&, Linha& l) {
            // The text of the group header: the name Silva with code 12 gives "Silva (12)". It is
            // defined on every row, cancelled ones included, because any row can be the first of
            // its group.
            l.define(QStringLiteral("VendMaisNum"), l.valor(QStringLiteral("VENDE_TER")).toString() + QStringLiteral(" (")
                                                        + l.valor(QStringLiteral("VENDE_COD")).toString()
                                                        + QLatin1Char(')'));
            // A cancelled row skips both calculations and goes on with v as constructed, while its
            // line is still printed under the label.
            ValoresComissao v;
            if (!anuladoDe(l)) {
                if (cobrados) {
                    LiquidacaoComissao x;
                    x.pendente = l.valor(QStringLiteral("MEDIDA1_LS"));
                    x.desconto = l.valor(QStringLiteral("MEDIDA2_LS"));
                    x.recebido = l.valor(QStringLiteral("PRECO_LS"));
                    x.cambioRecibo = l.valor(QStringLiteral("CAMBIO_S"));
                    // The settled document is joined with an outer join, so a Null key means that
                    // none was found. Testing the key keeps this apart from a document that has no
                    // percentage.
                    x.liquidadoEncontrado = !l.valor(QStringLiteral("PAGO_CHAVE")).isNull();
                    x.comissaoLiquidado = l.valor(QStringLiteral("PAGO_COMV"));
                    x.cambioLiquidado = l.valor(QStringLiteral("PAGO_CAMBIO"));
                    v = comissaoCobrada(estado->moeda, x);
                } else {
                    DocumentoComissao x;
                    x.iliquido = l.valor(QStringLiteral("ILIQ_TD"));
                    x.descFinanceiro = l.valor(QStringLiteral("DSCFIN_TD"));
                    x.descLinhas = l.valor(QStringLiteral("DSCLIN_TD"));
                    x.incidencia = l.valor(QStringLiteral("TOTINC_TD"));
                    x.comissao = l.valor(QStringLiteral("COMV_S"));
                    x.cambio = l.valor(QStringLiteral("CAMBIO_S"));
                    x.notaCredito = notaCreditoDe(l);
                    v = comissaoFacturada(estado->moeda, x);
                }
            }
            defineValoresComissao(l, v);
        },
        [](Execucao& ex, Seccao& s) {
            // The label is set both ways for every detail line; if it were only switched on, it
            // would stay visible on the lines after a cancelled one.
            if (s.tipo == TipoSeccao::Detalhe)
                if (Controlo* a = s.controlo(QStringLiteral("LNul")))
                    a->visivel = anuladoDe(ex.linha());
        });
}

// ---- By article --------------------------------------------------------------------------------

Consulta consultaComissoesArtigos(const FiltroComissoesArtigos& f)
{
    Consulta c;
    // One row for each line of a document, with the discounts of both the document and the line.
    // The salesman is the one in the document's header, and a document whose salesman has no
    // record is dropped by the inner join.
    QString sql = QStringLiteral(
        "SELECT h.NRVEND_S, v.VENDE_TER, d.DOC_NOME, d.DOC_TIPO2, h.NRDOC_S, h.DATA_DOC_S, l.CODART_LS, l.DESIGNACAO_LS, "
        "l.QUANTIDADE_LS, l.PRECO_LS, l.COMV_LS, h.DESC1_S, h.DESC2_S, l.DESC1_LS, l.DESC2_LS, h.MARCA_S, m.MOEDAS_TER, "
        "h.CAMBIO_S FROM vrellinstk l INNER JOIN vrelcabstk h ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
        "INNER JOIN vreldocstk d ON h.TIPO_DOC_S = d.DOC_COD "
        "INNER JOIN vrelvend v ON h.NRVEND_S = v.VENDE_COD "
        "LEFT OUTER JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD WHERE 1 = 1");
    sql += condicaoVendas(c.parametros);
    sql += condicaoIntervalo(QStringLiteral("v.VENDE_TER"), f.doVendedor, f.aoVendedor, QStringLiteral("vend"), c.parametros);
    sql += condicaoDatasComissoes(QStringLiteral("h.DATA_DOC_S"), f.de, f.ate, c.parametros);
    sql += QStringLiteral(" AND h.TIPO_DOC_S >= :doTipo AND h.TIPO_DOC_S <= :aoTipo");
    c.parametros.insert(QStringLiteral("doTipo"), f.doTipo);
    c.parametros.insert(QStringLiteral("aoTipo"), f.aoTipo);
    // The range is compared with the designation stored in the document's line, the same text that
    // the listing prints.
    sql += condicaoIntervalo(QStringLiteral("l.DESIGNACAO_LS"), f.doArtigo, f.aoArtigo, QStringLiteral("artigo"),
                             c.parametros);
    // The order has to suit the groups of the layout. Salesman comes first in both cases; for
    // porProdutos the article follows at once, so that each article's lines are together for its
    // footer. The line's key comes last and settles ties.
    sql += f.porProdutos ? QStringLiteral(" ORDER BY v.VENDE_TER, h.NRVEND_S, l.CODART_LS, d.DOC_NOME, h.NRDOC_S, "
                                          "h.DATA_DOC_S, l.CAB_NUMERO, l.CAB_LINHA")
                         : QStringLiteral(" ORDER BY v.VENDE_TER, h.NRVEND_S, d.DOC_NOME, h.NRDOC_S, h.DATA_DOC_S, "
                                          "l.CAB_NUMERO, l.CAB_LINHA");
    c.sql = sql;
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioComissoesArtigos(QSqlDatabase db, const FiltroComissoesArtigos& f)
{
    // This listing always applies the range of types, so it refuses to run without them, unlike
    // the collected mode of the listing by document.
    if (!f.temTipos)
        return Resultado::recusada(mensagemSemTiposComissoes(), {}, Prompt::Icone::Critico);
    if (!f.moeda.escolhida)
        return Resultado::recusada(mensagemSemMoedaComissoes(), {}, Prompt::Icone::Critico);
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaListagem(db, f.moeda, CasasEmFalta{2, 2});
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    auto estado = std::make_shared<DiarioBase>();
    estado->moeda = *moeda;
    return preparaListagem(
        db, definicaoComissoesArtigos(f, *moeda), consultaComissoesArtigos(f),
        [estado](Execucao&, Linha& l) {
            LinhaComissaoArtigo x;
            x.quantidade = l.valor(QStringLiteral("QUANTIDADE_LS"));
            x.preco = l.valor(QStringLiteral("PRECO_LS"));
            x.comissao = l.valor(QStringLiteral("COMV_LS"));
            // The two discounts of the document come first, then the two of the line;
            // comissaoArtigo applies them in this order.
            x.descontos[0] = l.valor(QStringLiteral("DESC1_S"));
            x.descontos[1] = l.valor(QStringLiteral("DESC2_S"));
            x.descontos[2] = l.valor(QStringLiteral("DESC1_LS"));
            x.descontos[3] = l.valor(QStringLiteral("DESC2_LS"));
            x.cambio = l.valor(QStringLiteral("CAMBIO_S"));
            x.notaCredito = notaCreditoDe(l);
            x.anulado = anuladoDe(l);
            const ValoresComissaoArtigo v = comissaoArtigo(estado->moeda, x);
            // Some of these fields are both printed and summed, so they are defined as numbers on
            // every row, cancelled ones too, and not as Null. Adding 0.0 again clears a negative
            // zero.
            l.define(QStringLiteral("XQuant"), v.quantidade + 0.0);
            l.define(QStringLiteral("XPreco"), v.preco + 0.0);
            l.define(QStringLiteral("XValInc"), v.incidencia + 0.0);
            l.define(QStringLiteral("XVal"), v.valor + 0.0);
            l.define(QStringLiteral("VALCOM"), v.valor + 0.0);
        },
        [](Execucao& ex, Seccao& s) {
            // Only the detail section carries the label, and it is set anew for each line, visible
            // or not, from the row being printed.
            if (s.tipo == TipoSeccao::Detalhe)
                if (Controlo* a = s.controlo(QStringLiteral("LNul")))
                    a->visivel = anuladoDe(ex.linha());
        });
}

} // namespace Listagens
