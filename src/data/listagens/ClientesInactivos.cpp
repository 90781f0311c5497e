#include "data/listagens/ClientesInactivos.h"

#include "data/DialectoInstrucoes.h"
#include "data/regras/Cambio.h"
#include "data/ModBD.h"
#include "data/listagens/FiltroContas.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"

namespace Listagens {

using namespace Relatorios;

Consulta consultaInactivos(QSqlDatabase db, const FiltroInactivos& f, double cambioAlvo)
{
    const Dialecto::TipoBD t = Dialecto::tipoDe(db);
    const QString ano = Dialecto::ano(t, QStringLiteral("c.DATA_DOC_S"));
    Consulta c;
    QVariantMap& p = c.parametros;
    c.sql = QStringLiteral(
                "SELECT t.CODTER, t.NOMETER, MAX(c.DATA_DOC_S) AS MDATA_DOC_S,"
                " SUM(CASE WHEN %1 = :anoAnterior THEN c.LIQU_TD / %3 * :cambioAlvo ELSE 0 END) AS somaant,"
                " SUM(CASE WHEN %1 = :anoActual THEN c.LIQU_TD / %3 * :cambioAlvo ELSE 0 END) AS somaact"
                " FROM vrelter t"
                " INNER JOIN vrelcabstk c ON c.TIPTER_S = t.TIPOTER AND c.NRCLI_S = t.CODTER"
                " INNER JOIN vreldocstk d ON c.TIPO_DOC_S = d.DOC_COD"
                " WHERE t.TIPOTER = :tipo AND d.DOC_TIPO = 'V' AND d.DOC_TIPO2 IN ('F', 'V', 'D')"
                " AND %2")
              .arg(ano)
              .arg(Regras::sqlNaoAnulado(u"c"))
              // Each document's total from its currency to the report's by its rate (a missing
              // rate counts as 1), so that a customer's documents add as one currency.
              .arg(Regras::sqlCambioEfectivo(QStringLiteral("c.CAMBIO_S")));
    p.insert(QStringLiteral("tipo"), f.tipo);
    p.insert(QStringLiteral("cambioAlvo"), cambioAlvo > 0 ? cambioAlvo : 1.0);
    p.insert(QStringLiteral("anoAnterior"), f.dataTrabalho.year() - 1);
    p.insert(QStringLiteral("anoActual"), f.dataTrabalho.year());
    if (f.porNome) {
        c.sql += condicaoIntervalo(QStringLiteral("t.NOMETER"), f.doNome, f.aoNome, QStringLiteral("nome"), p);
    } else {
        // The unary plus keeps the code range on the customers: SQLite would otherwise carry it
        // over to the documents' index in place of the customer's own code, and read every
        // document of the type for each customer.
        c.sql += QStringLiteral(" AND +t.CODTER >= :doCodigo AND +t.CODTER <= :aoCodigo");
        p.insert(QStringLiteral("doCodigo"), f.doCodigo);
        p.insert(QStringLiteral("aoCodigo"), f.aoCodigo);
    }
    // At least `dias` days from the last sale to the working date: the last sale before the
    // day after the working date less those days (dates with a time of day count as their day).
    c.sql += QStringLiteral(" GROUP BY t.CODTER, t.NOMETER HAVING MAX(c.DATA_DOC_S) < :limite");
    p.insert(QStringLiteral("limite"), f.dataTrabalho.addDays(1 - f.dias));
    if (f.ordenarData)
        c.sql += QStringLiteral(" ORDER BY MAX(c.DATA_DOC_S), t.CODTER");
    else if (f.porNome)
        c.sql += QStringLiteral(" ORDER BY t.NOMETER, t.CODTER");
    else
        c.sql += QStringLiteral(" ORDER BY t.CODTER");
    return c;
}

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioInactivos(QSqlDatabase db, const FiltroInactivos& f)
{
    if (!f.dataTrabalho.isValid())
        return Resultado::falha(QStringLiteral("Não há data de trabalho."));
    // The sums are in the company's currency, named under the company's name.
    const ResultadoDe<MoedaConta> moeda = moedaEmpresa(db);
    if (!moeda)
        return Resultado(moeda);
    Relatorio r = novoRelatorio(QStringLiteral("Clientes Inactivos"));
    definePagina(r, false);
    const double L = kLarguraRetrato;
    Cabecalho cab;
    cab.titulo = QStringLiteral("Clientes Inactivos");
    cab.empresa = f.empresa;
    cab.hoje = f.hoje;
    cab.intervalo = textoValoresEm(*moeda);
    cabecalhoPadrao(r, cab, L);
    if (Controlo* d = r.cabecalhoPagina.controlo(QStringLiteral("LData")))
        d->nome = QStringLiteral("FData");

    struct Col {
        const char* titulo;
        const char* nome;
        const char* coluna;
        double x, w;
        const char* formato;
    } const cols[] = {{"Código", "FCodigo", "CODTER", 0, 1000, ""},
                      {"Nome", "FNome", "NOMETER", 1100, 4200, ""},
                      {"Último", "FUltimo", "MDATA_DOC_S", 5400, 1200, "dd-mm-yyyy"},
                      {"Dias", "FDias", "Dias", 6700, 800, "0"},
                      {"Tot. Anterior", "FSomaAnt", "somaant", 7600, 1700, "#,##0.00"},
                      {"Tot. Actual", "FSomaAct", "somaact", 9400, L - 9400, "#,##0.00"}};
    Seccao& ph = r.cabecalhoPagina;
    const double y = 1620;
    for (const Col& c : cols) {
        Controlo& t = ph.adiciona(texto(QStringLiteral("Lab") + QString::fromLatin1(c.nome), c.x, y, c.w, 255,
                                        QString::fromUtf8(c.titulo)));
        t.negrito = true;
        if (*c.formato)
            t.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    }
    ph.adiciona(linhaHorizontal(QStringLiteral("Line1"), 0, y + 285, L));
    ph.altura = y + 345;

    Seccao& d = r.detalhe;
    d.altura = 255;
    d.podeCrescer = false;
    for (const Col& c : cols)
        d.adiciona(campo(QString::fromLatin1(c.nome), c.x, 0, c.w, 255, QString::fromLatin1(c.coluna),
                         QString::fromLatin1(c.formato)));
    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), L - 3000, 30, 3000, 255));

    const QDate trabalho = f.dataTrabalho;
    auto aoBuscar = [trabalho](Execucao&, Linha& row) {
        // The latest date comes as a date, or as the text the file database keeps it in.
        const QVariant v = row.valor(QStringLiteral("MDATA_DOC_S"));
        const QDate ultimo = v.typeId() == QMetaType::QString
                                 ? QDate::fromString(v.toString().left(10), Qt::ISODate)
                                 : v.toDate();
        row.define(QStringLiteral("MDATA_DOC_S"), ultimo.isValid() ? QVariant(ultimo) : QVariant());
        row.define(QStringLiteral("Dias"), ultimo.isValid() ? ultimo.daysTo(trabalho) : QVariant());
    };
    return preparaListagem(db, std::move(r), consultaInactivos(db, f, moeda->cambio), aoBuscar);
}

} // namespace Listagens
