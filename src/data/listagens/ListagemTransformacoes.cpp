/*
 * Builds the listing of transformed documents from two halves that meet only through column names:
 * a statement with its named values, and a page layout whose fields name columns of that
 * statement. The last function checks the connection and the dates, then joins the halves through
 * a SQL source over the connection it was given. A column renamed in one half must be renamed in
 * the other, or its field no longer finds its value.
 */
#include "data/listagens/ListagemTransformacoes.h"

#include "data/ConsultaLayout.h"
#include "platform/relatorios/Construtores.h"

#include <QLocale>

namespace Listagens {

// The range of types is always applied, so the filter's defaults of 0 and 0 select type 0 alone.
// Only the number bounds can be left out.
ConsultaTransformacoes consultaTransformacoes(const FiltroTransformacoes& f)
{
    ConsultaTransformacoes c;
    // The joins to vreldocstk keep a link whose type has no row there, with a null name. The
    // header's join does not keep a link without a header: its DATA_DOC_S is null and fails the
    // comparisons in WHERE.
    c.sql = QStringLiteral(
        "SELECT o.DOC_NOME, t.TIPODOC_ORG1, t.NRDOC_ORG1, d.DOC_ABRV, t.NRDOC_DES2, h.DATA_DOC_S, h.NOME_CLIENTE_S, "
        "h.MARCA_S FROM vreltrf t "
        "LEFT JOIN vreldocstk o ON t.TIPODOC_ORG1 = o.DOC_COD "
        "LEFT JOIN vreldocstk d ON t.TIPODOC_DES2 = d.DOC_COD "
        "LEFT JOIN vrelcabstk h ON t.TIPODOC_ORG1 = h.TIPO_DOC_S AND t.NRDOC_ORG1 = h.NRDOC_S "
        "WHERE h.DATA_DOC_S >= :de AND h.DATA_DOC_S < :ate AND t.TIPODOC_ORG1 >= :dotipo "
        "AND t.TIPODOC_ORG1 <= :aotipo");
    // The period is half-open: 01-12-2026 to 31-12-2026 binds 2026-12-01 and 2027-01-01, the
    // latter compared with <.
    c.valores.insert(QStringLiteral("de"), f.dDe);
    // The whole last day, whatever time a date carries.
    c.valores.insert(QStringLiteral("ate"), f.dAte.isValid() ? f.dAte.addDays(1) : f.dAte);
    c.valores.insert(QStringLiteral("dotipo"), f.iDoTipo);
    c.valores.insert(QStringLiteral("aotipo"), f.iAoTipo);
    // Each bound adds its condition and its value together, so the statement never names a
    // parameter that has no value. As text "10" sorts before "9", so a lower bound of "9" leaves
    // "10" out.
    if (!f.sDoNumero.isEmpty()) {
        c.sql += QStringLiteral(" AND t.NRDOC_ORG1 >= :donumero");
        c.valores.insert(QStringLiteral("donumero"), f.sDoNumero);
    }
    if (!f.sAoNumero.isEmpty()) {
        c.sql += QStringLiteral(" AND t.NRDOC_ORG1 <= :aonumero");
        c.valores.insert(QStringLiteral("aonumero"), f.sAoNumero);
    }
    // The type leads in both orders because the layout starts a group whenever it changes; without
    // that a type could appear in several groups. By date, the number settles the order within a
    // day.
    c.sql += f.bPorData ? QStringLiteral(" ORDER BY t.TIPODOC_ORG1, h.DATA_DOC_S, t.NRDOC_ORG1")
                        : QStringLiteral(" ORDER BY t.TIPODOC_ORG1, t.NRDOC_ORG1");
    return c;
}

Relatorios::Relatorio definicaoTransformacoes(const FiltroTransformacoes& f)
{
    using namespace Relatorios;
    Relatorio r = novoRelatorio(QStringLiteral("Listagem de documentos transformados"));
    const double largura = r.larguraUtil();
    const QString formatoData = QStringLiteral("dd-MM-yyyy");
    const QDate impressao = f.dImpressao.isValid() ? f.dImpressao : QDate::currentDate();

    r.cabecalhoPagina.altura = 1300;
    Controlo titulo = texto(QStringLiteral("label"), 0, 0, largura, 450, r.nome);
    titulo.tamanho = 16;
    titulo.negrito = true;
    r.cabecalhoPagina.adiciona(titulo);
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("TxtDiz"), 0, 500, 6000, 300,
                                     QStringLiteral("Listagem de %1 a %2")
                                         .arg(f.dDe.toString(formatoData), f.dAte.toString(formatoData))));
    // The name is cut before it is trimmed, so a cut that falls just after a space leaves no blank
    // at the end.
    r.cabecalhoPagina.adiciona(
        texto(QStringLiteral("FEmpresa"), 0, 820, 7000, 300, QStringLiteral("De ") + f.sEmpresa.left(40).trimmed()));
    // The month by its short name, without the locale's abbreviation dot ("14-dez-2026").
    const QString mes = QLocale(QLocale::Portuguese, QLocale::Portugal)
                            .monthName(impressao.month(), QLocale::ShortFormat)
                            .remove(QLatin1Char('.'));
    // The date is joined from three pieces because only the month needs the fixed Portuguese
    // locale.
    Controlo data = texto(QStringLiteral("lbData"), largura - 2500, 820, 2500, 300,
                          impressao.toString(QStringLiteral("dd-")) + mes + impressao.toString(QStringLiteral("-yyyy")));
    data.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    r.cabecalhoPagina.adiciona(data);
    r.cabecalhoPagina.adiciona(linhaHorizontal(QStringLiteral("Line14"), 0, 450, largura));
    r.cabecalhoPagina.adiciona(linhaHorizontal(QStringLiteral("Line15"), 0, 1200, largura));

    // The group breaks on the type's code while its heading shows DOC_NOME, so two types with the
    // same name stay apart.
    Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("TIPODOC_ORG1"));
    g.cabecalho.altura = 650;
    Controlo tipo = campo(QStringLiteral("FTipo"), 0, 50, 6000, 300, QStringLiteral("DOC_NOME"));
    tipo.negrito = true;
    g.cabecalho.adiciona(tipo);
    // These x positions are those of the detail fields below; moving a column means changing both.
    const struct {
        const char* nome;
        double x;
        const char* texto;
    } titulos[] = {{"Label1", 0, "Número"},
                   {"Label2", 1710, "Data"},
                   {"Label3", 2790, "Tipo"},
                   {"Label6", 3420, "Número"},
                   {"Label4", 5130, "Terceiro"}};
    for (const auto& t : titulos) {
        Controlo c = texto(QString::fromLatin1(t.nome), t.x, 370, 1600, 250, QString::fromUtf8(t.texto));
        c.sublinhado = true;
        g.cabecalho.adiciona(c);
    }

    r.detalhe.altura = 250;
    r.detalhe.adiciona(campo(QStringLiteral("Field1"), 0, 0, 1650, 250, QStringLiteral("NRDOC_ORG1")));
    Controlo dataOrigem = campo(QStringLiteral("Field2"), 1710, 0, 1000, 250, QStringLiteral("DATA_DOC_S"),
                                QStringLiteral("dd-mm-yyyy"));
    dataOrigem.alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    r.detalhe.adiciona(dataOrigem);
    r.detalhe.adiciona(campo(QStringLiteral("Field3"), 2790, 0, 600, 250, QStringLiteral("DOC_ABRV")));
    r.detalhe.adiciona(campo(QStringLiteral("Field4"), 3420, 0, 1650, 250, QStringLiteral("NRDOC_DES2")));
    // The last column takes what is left of the usable width after 5130, so it follows the page's
    // width.
    r.detalhe.adiciona(campo(QStringLiteral("Field5"), 5130, 0, largura - 5130, 250, QStringLiteral("NOME_CLIENTE_S")));

    r.rodapePagina.altura = 350;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("Field17"), largura - 3000, 50, 3000, 300, QStringLiteral("%1 de %2")));
    return r;
}

// A first day later than the last is not refused: no date meets both conditions and the listing
// has no lines.
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioTransformacoes(QSqlDatabase db, const FiltroTransformacoes& f)
{
    if (!db.isValid() || !db.isOpen())
        return Resultado::falha(QString::fromUtf8("Não há ligação à base de dados da empresa."));
    if (!f.dDe.isValid() || !f.dAte.isValid())
        return Resultado::falha(QString::fromUtf8("As datas da listagem não são válidas."));
    const ConsultaTransformacoes c = consultaTransformacoes(f);
    Relatorios::PreparacaoRelatorio p;
    p.relatorio = definicaoTransformacoes(f);
    p.definicao = std::make_unique<Relatorios::FonteSql>(std::make_unique<ModBD::ConsultaLayout>(db), c.sql, c.valores);
    return p;
}

} // namespace Listagens
