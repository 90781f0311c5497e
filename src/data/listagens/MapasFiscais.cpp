#include "data/listagens/MapasFiscais.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "platform/relatorios/Construtores.h"
#include "data/DialectoInstrucoes.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/ItensAbertosSql.h"
#include "data/regras/ValorItem.h"
#include "data/listagens/AnaliseAbc.h"
#include "data/listagens/FiltroContas.h"

#include <memory>

#include <cmath>

namespace Listagens {

using namespace Relatorios;

namespace {

constexpr double kLarguraMapa = 10440;
const QColor kLaranjaMapa(255, 224, 192);
const QColor kCinzaMapa(224, 224, 224);
const QColor kLetraCinzaMapa(96, 96, 96);

QString colunaOrdemMapa(OrdemMapa o)
{
    switch (o) {
    case OrdemMapa::Nome:
        return QStringLiteral("t.NOMETER, ");
    case OrdemMapa::Contribuinte:
        return QStringLiteral("t.CONTRTER, ");
    case OrdemMapa::Codigo:
        break;
    }
    return {};
}

// The code range: an empty bound is no bound.
QString condicaoCodigosMapa(const std::optional<qint64>& de, const std::optional<qint64>& ate, QVariantMap& p)
{
    QString s;
    if (de) {
        s += QStringLiteral(" AND t.CODTER >= :doCodigo");
        p.insert(QStringLiteral("doCodigo"), *de);
    }
    if (ate) {
        s += QStringLiteral(" AND t.CODTER <= :aoCodigo");
        p.insert(QStringLiteral("aoCodigo"), *ate);
    }
    return s;
}

Controlo& letraLinhaMapa(Controlo& c, bool direita = false)
{
    c.tamanho = 8.5;
    if (direita)
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// The page header, the hidden name header, the third party's line, the page footer and the
// final total; the detail is the map's own. Right-aligned numbers stop short of the next
// column's left edge.
Relatorio esbocoMapa(const QString& titulo, const QString& empresa, const QString& rotuloValor,
                     const QString& colunaValor, const QString& textoTotal, bool detalhado)
{
    const double L = kLarguraMapa;
    Relatorio r = novoRelatorio(titulo);
    definePagina(r, false);

    Seccao& ph = r.cabecalhoPagina;
    ph.altura = 1905;
    Controlo& t = ph.adiciona(texto(QStringLiteral("label"), 0, 0, L, 600, titulo));
    t.tamanho = 22;
    t.negrito = true;
    t.cor = QColor(0, 0, 128);
    t.fundo = kLaranjaMapa;
    Controlo& e = ph.adiciona(texto(QStringLiteral("FEmpresa"), 0, 600, L, 420, textoEmpresa(empresa)));
    e.tamanho = 14.5;
    e.cor = Qt::blue;
    e.fundo = kLaranjaMapa;
    ph.adiciona(texto(QStringLiteral("TxtDiz"), 0, 1020, L, 285, QString()));
    const struct {
        const char* nome;
        const char* texto;
        double x, w;
    } titulos[] = {{"Label28", "Código", 0, 1620},
                   {"Label2", "Nome", 1620, 5580},
                   {"Label3", "Contribuinte", 7200, 1440},
                   {"Label29", "", 8640, 1800}};
    for (const auto& c : titulos) {
        Controlo& l = ph.adiciona(texto(QString::fromLatin1(c.nome), c.x, 1560, c.w, 300,
                                        *c.texto ? QString::fromUtf8(c.texto) : rotuloValor));
        l.fundo = kCinzaMapa;
        l.borda = true;
        l.alinhamento = Qt::AlignCenter;
    }

    // One line per third party: the group breaks on the code, its header is never shown.
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("CODTER"));
    g.cabecalho.altura = 285;
    g.cabecalho.visivel = false;
    g.cabecalho.adiciona(campo(QStringLiteral("Field74"), 0, 0, L, 285, QStringLiteral("NOMETER")));
    g.rodape.altura = 285;
    g.rodape.podeCrescer = false;
    letraLinhaMapa(g.rodape.adiciona(campo(QStringLiteral("Field75"), 0, 0, 1530, 285, QStringLiteral("CODTER"))), true);
    letraLinhaMapa(g.rodape.adiciona(campo(QStringLiteral("Field76"), 1620, 0, 5580, 285, QStringLiteral("NOMETER"))));
    letraLinhaMapa(
        g.rodape.adiciona(campo(QStringLiteral("Field77"), 7200, 0, 1350, 285, QStringLiteral("CONTRTER"))), true);
    letraLinhaMapa(g.rodape.adiciona(soma(QStringLiteral("FTotal"), 8640, 0, 1800, 285, colunaValor, AmbitoResumo::Grupo)));

    r.detalhe.visivel = detalhado;
    r.detalhe.podeCrescer = false;

    r.rodapePagina.altura = 465;
    Controlo& pg = r.rodapePagina.adiciona(paginaDe(QStringLiteral("Field68"), 0, 90, L, 285, QStringLiteral("%1 de %2")));
    pg.alinhamento = Qt::AlignCenter;

    r.rodapeRelatorio.altura = 360;
    Controlo& rt = r.rodapeRelatorio.adiciona(texto(QStringLiteral("Field71"), 0, 0, 8640, 360, textoTotal));
    rt.fundo = kCinzaMapa;
    rt.negrito = true;
    rt.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    Controlo& total = r.rodapeRelatorio.adiciona(
        soma(QStringLiteral("Field70"), 8640, 0, 1800, 360, colunaValor, AmbitoResumo::Relatorio));
    total.fundo = kCinzaMapa;
    total.negrito = true;
    return r;
}

// A line of the detailed layout, in grey.
void detalheMapa(Seccao& d, double altura, const std::initializer_list<std::tuple<const char*, const char*, double, double, const char*>>& cs)
{
    d.altura = altura;
    for (const auto& [nome, coluna, x, w, formato] : cs) {
        Controlo& c = d.adiciona(campo(QString::fromLatin1(nome), x, 0, w, altura, QString::fromLatin1(coluna),
                                       QString::fromLatin1(formato)));
        c.tamanho = 8.5;
        c.cor = kLetraCinzaMapa;
    }
}

// A document's posting, or a movement that settles it, in the company's currency without its
// sign, at the rate the document was issued at (a missing rate counts as 1). Held in the
// document's currency (the party's own, or the party has none) it is converted by that rate. A
// document in another currency than its party's was posted converted at the party's rate of the
// day: what it declares is its own total at its rate, and a movement of it (the posting, or what
// settles it) counts as its share of that total, the posting's amount being postado.
double aoCambioDoDocumento(double valor, qint64 moedaConta, const QVariant& moedaDoc, const QVariant& cambio,
                           const QVariant& total, const QVariant& postado, const MoedaConta& alvo)
{
    if (moedaConta == 0 || moedaConta == Campos::codigoDeCampo(moedaDoc))
        return *Dinheiro::converte(valor, cambio, Dinheiro::SemCambio::ContaUm, alvo.casas, alvo.cambio);
    const double declarado =
        *Dinheiro::converte(Campos::valorNumerico(total), cambio, Dinheiro::SemCambio::ContaUm, alvo.casas, alvo.cambio);
    const double base = Campos::valorNumerico(postado);
    if (valor == base)
        return declarado;
    return base == 0 ? 0.0 : ModMain::ArredondaValor(declarado * valor / base, alvo.casas);
}

// A movement of the recapitulative map in the company's currency, without its sign. A movement
// that settles an item counts at the rate of the item it settles, so that a document paid in full
// nets to nothing whatever rate the payment was made at: the item's document's rate, or, for an
// item entered by hand (no document), its party's currency's rate. It declares what the item's
// settlements up to it declare, converted and rounded as one amount, less what those before it
// (LIQ_ANTES, in date and creation order) declare: so the movement that completes the item
// declares the item's amount less what its earlier settlements declared, and partial payments
// of any number net to nothing. Any other movement counts at the rate of its own document, as the
// documents journal and the tax audit file have it, whatever the currency table says today;
// without a document (entered by hand) it is held in its party's currency at that currency's
// rate, as the account reports convert it.
double valorDeclaradoMapa(const Linha& row, const MoedasContas& moedas, const MoedaConta& alvo)
{
    const double valor = Campos::valorNumerico(row.valor(QStringLiteral("MV_VAL")));
    const QVariant moedaTerceiro = row.valor(QStringLiteral("CODMOEDATER"));
    const qint64 moedaConta = Campos::codigoDeCampo(moedaTerceiro);
    const bool liquida = Campos::codigoDeCampo(row.valor(QStringLiteral("MV_NCDL_AB"))) > 0
                         && !Campos::textoDeCampo(row.valor(QStringLiteral("MV_NDOC_AB"))).isEmpty();
    if (liquida) {
        const auto declarado = [&](double liquidado) {
            if (row.valor(QStringLiteral("CHAVE_ITEM")).isNull())
                return converteConta(liquidado, moedas.daConta(moedaTerceiro), alvo);
            return aoCambioDoDocumento(liquidado, moedaConta, row.valor(QStringLiteral("MOEDA_ITEM")),
                                       row.valor(QStringLiteral("CAMBIO_ITEM")), row.valor(QStringLiteral("LIQU_ITEM")),
                                       row.valor(QStringLiteral("VAL_ITEM")), alvo);
        };
        const double antes = Campos::valorNumerico(row.valor(QStringLiteral("LIQ_ANTES")));
        // The settled sums as stored (seven decimals), free of the binary noise of adding them.
        const double ate = ModMain::ArredondaValor(antes + valor, 7);
        return Dinheiro::diferenca(declarado(ate), declarado(antes), alvo.casas);
    }
    if (row.valor(QStringLiteral("CHAVE_CABECALHO")).isNull())
        return converteConta(valor, moedas.daConta(moedaTerceiro), alvo);
    return aoCambioDoDocumento(valor, moedaConta, row.valor(QStringLiteral("MOEDA_S")), row.valor(QStringLiteral("CAMBIO_S")),
                               row.valor(QStringLiteral("LIQU_TD")), row.valor(QStringLiteral("MV_VAL")), alvo);
}

// The header of the document whose posting has the type, number and date given (columns of m):
// the document of that type less 1000, of the movement's party, number (byte for byte) and date.
// A hand-numbered number repeated on other dates is another document. The header is found by the
// index by type and number (one row or a few), never by type and date (a day's documents).
QString juncaoDocumento(Dialecto::TipoBD tipo, const QString& alias, const QString& cdl, const QString& numero,
                        const QString& data)
{
    const QString a = alias + QLatin1Char('.');
    return QStringLiteral(" LEFT JOIN vrelcabstk ") + alias + QStringLiteral(" ON ") + a + QStringLiteral("TIPO_DOC_S = ")
           + cdl + QStringLiteral(" - 1000 AND ") + a + QStringLiteral("NRDOC_S = ") + numero + QStringLiteral(" AND ")
           + Dialecto::textoExacto(tipo, a + QStringLiteral("NRDOC_S")) + QStringLiteral(" = ")
           + Dialecto::textoExacto(tipo, numero) + QStringLiteral(" AND ") + a + QStringLiteral("TIPTER_S = m.MV_TIPO AND ")
           + a + QStringLiteral("NRCLI_S = m.MV_COD AND ") + Dialecto::semIndice(tipo, a + QStringLiteral("DATA_DOC_S"))
           + QStringLiteral(" = ") + data;
}

} // namespace

QStringList textosOrdemMapa()
{
    return {QString::fromUtf8("Código"), QStringLiteral("Nome"), QString::fromUtf8("NºContribuinte")};
}

PeriodoMapa periodoMapaRecapitulativo(const QDate& trabalho)
{
    return {QDate(trabalho.year(), 1, 1), trabalho};
}

PeriodoMapa periodoMapaRetencoes(const QDate& trabalho)
{
    return {QDate(trabalho.year(), trabalho.month(), 1), trabalho};
}

double valorAssinadoMapa(const QVariant& valor, const QVariant& lado)
{
    if (valor.isNull())
        return 0;
    return Regras::sinalLado(lado) * Campos::valorNumerico(valor) + 0.0;
}

Consulta consultaMapaRecapitulativo(const FiltroMapaRecapitulativo& f, Dialecto::TipoBD tipo)
{
    const PeriodoMapa p = periodoMapaRecapitulativo(f.trabalho);
    Consulta c;
    // Dates with a time of day count as their day: the period ends before the next day.
    // A movement comes with the currency, rate and total of its own document (h: a document's
    // posting is its party, its type plus 1000, its number and its date) and, when it settles an
    // item, of the item's document (hi), with the item's posted amount when that document is in
    // another currency than its party's; so that each counts at the rate it was issued at.
    c.sql = QStringLiteral("SELECT t.TIPOTER, t.CODTER, t.NOMETER, t.CONTRTER, m.MV_DATA, m.MV_CDL, m.MV_DO, m.MV_VAL, "
                           "m.MV_TRG, d.DESCR_ABRV, t.CODMOEDATER, m.MV_NCDL_AB, m.MV_NDOC_AB, h.CHAVE_CABECALHO, h.MOEDA_S, "
                           "h.CAMBIO_S, h.LIQU_TD, hi.CHAVE_CABECALHO AS CHAVE_ITEM, hi.MOEDA_S AS MOEDA_ITEM, "
                           "hi.CAMBIO_S AS CAMBIO_ITEM, hi.LIQU_TD AS LIQU_ITEM, "
                           "CASE WHEN hi.CHAVE_CABECALHO IS NOT NULL AND t.CODMOEDATER <> 0 AND t.CODMOEDATER <> hi.MOEDA_S "
                           "THEN ")
            + Regras::valorItemLiquidado(tipo, QStringLiteral("m"))
            + QStringLiteral(" END AS VAL_ITEM, CASE WHEN m.MV_NCDL_AB > 0 THEN ")
            + Regras::valorLiquidadoAntes(tipo, QStringLiteral("m"))
            + QStringLiteral(" END AS LIQ_ANTES "
                             "FROM vrelter t "
                             "INNER JOIN vrelmov m ON m.MV_TIPO = t.TIPOTER AND m.MV_COD = t.CODTER "
                             "INNER JOIN vreldoccco d ON d.DESCR_COD = m.MV_CDL")
            + juncaoDocumento(tipo, QStringLiteral("h"), QStringLiteral("m.MV_CDL"), QStringLiteral("m.MV_DO"),
                              QStringLiteral("m.MV_DATA"))
            + juncaoDocumento(tipo, QStringLiteral("hi"), QStringLiteral("m.MV_NCDL_AB"), QStringLiteral("m.MV_NDOC_AB"),
                              QStringLiteral("m.MV_DATA_AB"))
            + QStringLiteral(" AND m.MV_NCDL_AB > 0 "
                             "WHERE t.TIPOTER = :tipo AND m.MV_DATA >= :inicio AND m.MV_DATA < :depoisFim "
                             "AND d.DESCR_MR = 'S'");
    c.parametros.insert(QStringLiteral("tipo"), f.tipo);
    c.parametros.insert(QStringLiteral("inicio"), p.inicio);
    c.parametros.insert(QStringLiteral("depoisFim"), p.fim.addDays(1));
    c.sql += condicaoCodigosMapa(f.doCodigo, f.aoCodigo, c.parametros);
    c.sql += QStringLiteral(" ORDER BY ") + colunaOrdemMapa(f.ordem)
             + QStringLiteral("t.CODTER, m.MV_DATA, m.MV_CDL, m.MV_DO");
    return c;
}

Consulta consultaMapaRetencoes(const FiltroMapaRetencoes& f)
{
    Consulta c;
    // Cash sales and receipts with an amount withheld; a cancelled document declares nothing.
    c.sql = QStringLiteral("SELECT t.TIPOTER, t.CODTER, t.NOMETER, t.CONTRTER, c.NRDOC_S, c.DATA_DOC_S, c.ValRet, "
                           "d.DOC_ABRV, c.CAMBIO_S FROM vrelter t "
                           "INNER JOIN vrelcabstk c ON c.TIPTER_S = t.TIPOTER AND c.NRCLI_S = t.CODTER "
                           "INNER JOIN vreldocstk d ON d.DOC_COD = c.TIPO_DOC_S "
                           "WHERE t.TIPOTER = :tipo AND c.DATA_DOC_S >= :de AND c.DATA_DOC_S < :depoisAte "
                           "AND c.ValRet <> 0 AND d.DOC_TIPO2 IN ('V', 'R') "
                           "AND ") + Regras::sqlNaoAnulado(u"c");
    c.parametros.insert(QStringLiteral("tipo"), f.tipo);
    c.parametros.insert(QStringLiteral("de"), f.de);
    c.parametros.insert(QStringLiteral("depoisAte"), f.ate.addDays(1));
    c.sql += condicaoCodigosMapa(f.doCodigo, f.aoCodigo, c.parametros);
    c.sql += QStringLiteral(" ORDER BY ") + colunaOrdemMapa(f.ordem)
             + QStringLiteral("t.CODTER, c.DATA_DOC_S, c.TIPO_DOC_S, c.NRDOC_S");
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioMapaRecapitulativo(QSqlDatabase db, const FiltroMapaRecapitulativo& f)
{
    if (!f.trabalho.isValid())
        return Resultado::falha(QStringLiteral("Não há data de trabalho."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    // The map is in the company's currency and declares what was invoiced: each movement is
    // converted and rounded on its own, then signed by its side.
    const ResultadoDe<qint64> activa = leMoedaActualAnalise(db);
    if (!activa)
        return Resultado(activa);
    auto moedas = MoedasContas::le(db, int(*activa));
    if (!moedas)
        return Resultado(moedas);
    auto m = std::make_shared<MoedasContas>(std::move(*moedas));
    const MoedaConta alvo = moedaEmpresa(*m, int(*activa));
    Relatorio r = esbocoMapa(QStringLiteral("Mapa Recapitulativo de ") + f.nomeTipo, f.empresa, QStringLiteral("Valor"),
                             QStringLiteral("TotalX"), QString(), f.detalhado);
    if (Controlo* diz = r.cabecalhoPagina.controlo(QStringLiteral("TxtDiz")))
        diz->texto = textoValoresEm(alvo);
    detalheMapa(r.detalhe, 255,
                {{"Field79", "MV_DATA", 5490, 1170, "dd-mm-yyyy"},
                 {"Field80", "DESCR_ABRV", 6750, 630, ""},
                 {"Field81", "MV_DO", 7380, 1260, ""},
                 {"Field5", "TotalX", 8640, 1800, "#,##0.00"}});

    auto aoBuscar = [m, alvo](Execucao&, Linha& row) {
        row.define(QStringLiteral("MV_DATA"), Campos::dataDeCampo(row.valor(QStringLiteral("MV_DATA"))));
        const QVariant v = row.valor(QStringLiteral("MV_VAL"));
        row.define(QStringLiteral("TotalX"),
                   v.isNull() ? 0.0
                              : Regras::valorAssinado(valorDeclaradoMapa(row, *m, alvo), row.valor(QStringLiteral("MV_TRG")),
                                                      alvo.casas));
    };
    // A third party's line shows when its amount without sign is above the minimum; its
    // movements and the final total are not affected. The sum is freed of the binary noise of
    // adding decimals, not rounded to cents.
    const double minimo = ModMain::ArredondaValor(f.minimo, 2);
    auto aoFormatar = [minimo](Execucao& ex, Seccao& s) {
        if (s.tipo == TipoSeccao::RodapeGrupo)
            s.visivel = std::abs(ModMain::ArredondaValor(ex.resumo(QStringLiteral("FTotal")).toDouble(), 6)) > minimo;
    };
    return preparaListagem(db, std::move(r), consultaMapaRecapitulativo(f, Dialecto::tipoDe(db)), std::move(aoBuscar),
                           std::move(aoFormatar));
}

ResultadoDe<PreparacaoRelatorio> relatorioMapaRetencoes(QSqlDatabase db, const FiltroMapaRetencoes& f)
{
    if (!f.de.isValid() || !f.ate.isValid())
        return Resultado::falha(QStringLiteral("Indique as datas do mapa."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaConta> alvo = moedaEmpresa(db);
    if (!alvo)
        return Resultado(alvo);
    Relatorio r = esbocoMapa(QString::fromUtf8("Mapa Retenções IRS de ") + f.nomeTipo, f.empresa,
                             QStringLiteral("Valor retido"), QStringLiteral("ValRet"), QStringLiteral("TOTAL  "),
                             f.detalhado);
    detalheMapa(r.detalhe, 270,
                {{"Field79", "DATA_DOC_S", 5490, 1170, "dd-mm-yyyy"},
                 {"Field80", "DOC_ABRV", 6750, 630, ""},
                 {"Field81", "NRDOC_S", 7380, 1260, ""},
                 {"Field5", "ValRet", 8640, 1800, "#,##0.00"}});
    if (Controlo* diz = r.cabecalhoPagina.controlo(QStringLiteral("TxtDiz")))
        diz->texto = textoValoresEm(*alvo);
    // Each document's amount from its currency to the company's, by the document's rate.
    auto aoBuscar = [alvo = *alvo](Execucao&, Linha& row) {
        row.define(QStringLiteral("DATA_DOC_S"), Campos::dataDeCampo(row.valor(QStringLiteral("DATA_DOC_S"))));
        row.define(QStringLiteral("ValRet"),
                   *Dinheiro::converte(Campos::valorNumerico(row.valor(QStringLiteral("ValRet"))),
                                       row.valor(QStringLiteral("CAMBIO_S")), Dinheiro::SemCambio::ContaUm, alvo.casas,
                                       alvo.cambio));
    };
    return preparaListagem(db, std::move(r), consultaMapaRetencoes(f), std::move(aoBuscar));
}

} // namespace Listagens
