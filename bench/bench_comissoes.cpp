// The salesmen's commissions in the collected mode over a company whose receipts hold 100,000
// settling lines (OVINTRA_BENCH_COMISSOES_LINHAS changes the count), each settling one invoice,
// on SQLite always and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server. The
// report runs one statement, the settled invoice joined in it (no query per row):
//   PrimeiraPagina  the statement run plainly to its first row (sql_1a_linha_ms), and the report
//                   prepared and run by the report engine to its page 1 (pagina1_ms) and to its
//                   end (total_ms).
//   TodasAsLinhas   every row of the statement read plainly (sql_ms) and through the read-only
//                   runner the reports use (leitor_ms).
// Targets: the runner within 1.5 times plain SQL; page 1 within 0.5 s after the plain first row.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds, load 15):
//   sqlite, 100,000 lines:   first row 275 ms, page 1 285 ms, 1,853 pages in 5.4 s;
//                            runner 520 ms against 620 ms plain (0.84)
//   mariadb, 100,000 lines:  first row 1,168 ms, page 1 1,282 ms, 1,853 pages in 5.8 s;
//                            runner 1,953 ms against 2,149 ms plain (0.91)
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/Comissoes.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_COMISSOES_LINHAS");
    return n > 0 ? n : 100000;
}

constexpr int kLinhasPorRecibo = 10;
constexpr int kClientes = 500;

bool preenche(QSqlDatabase db, int linhas)
{
    QSqlQuery t(db);
    for (const char* s : {"INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                          "DOC_MOVCCO) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 1901)",
                          "INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                          "DOC_MOVCCO) VALUES (903, 'V', 'R', 'REC', 'Recibo', 0, 'N', 0)",
                          "INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (1901, 'FT', 'Facturas')"})
        if (!Dialecto::corre(t, QString::fromLatin1(s), {}))
            return false;
    if (!db.transaction())
        return false;
    const int recibos = (linhas + kLinhasPorRecibo - 1) / kLinhasPorRecibo;
    const auto data = [&](int i, int total) { return QDate(2026, 1, 1).addDays(((i - 1) * 365LL) / total); };
    const bool ok =
        benchbases::insereLotes(db, QStringLiteral("vrelvend"), {QStringLiteral("VENDE_COD"), QStringLiteral("VENDE_TER")}, 10,
                    [](int i, QVariantList& v) { v << i << QStringLiteral("Vendedor %1").arg(i, 2, 10, QLatin1Char('0')); })
        && benchbases::insereLotes(db, QStringLiteral("vrelter"),
                       {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER"), QStringLiteral("VENDTER")},
                       kClientes,
                       [](int i, QVariantList& v) { v << QStringLiteral("CLI") << i << QStringLiteral("Cliente %1").arg(i) << (i % 10) + 1; })
        // The invoices, keys 1 to linhas, and the receipts after them.
        && benchbases::insereLotes(db, QStringLiteral("vrelcabstk"),
                       {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                        QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                        QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("NRVEND_S"), QStringLiteral("COMV_S"),
                        QStringLiteral("TOTINC_TD"), QStringLiteral("CAMBIO_S"), QStringLiteral("MARCA_S"),
                        QStringLiteral("MOEDA_S")},
                       linhas + recibos,
                       [&](int i, QVariantList& v) {
                           const bool recibo = i > linhas;
                           const int n = recibo ? i - linhas : i;
                           const int cliente = recibo ? (n % kClientes) + 1 : (((n - 1) / kLinhasPorRecibo + 1) % kClientes) + 1;
                           v << i << (recibo ? 903 : 901) << QString::number(n)
                             << (recibo ? data(n, recibos) : data((n - 1) / kLinhasPorRecibo + 1, recibos))
                             << QStringLiteral("CLI") << cliente << QStringLiteral("Cliente %1").arg(cliente)
                             << (cliente % 10) + 1 << 2.5 << 100.0 << 1.0 << 0 << 1;
                       })
        && benchbases::insereLotes(db, QStringLiteral("vrellinstk"),
                       {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("DOCPAGO_LS"),
                        QStringLiteral("DOCPAGONUM_LS"), QStringLiteral("DOCPAGODAT_LS"), QStringLiteral("MEDIDA1_LS"),
                        QStringLiteral("MEDIDA2_LS"), QStringLiteral("PRECO_LS")},
                       linhas,
                       [&](int i, QVariantList& v) {
                           const int recibo = (i - 1) / kLinhasPorRecibo + 1;
                           v << linhas + recibo << (i - 1) % kLinhasPorRecibo + 1 << 1901 << QString::number(i)
                             << data(recibo, recibos) << 123.0 << 0.0 << 123.0;
                       });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroComissoesDocumentos filtro()
{
    Listagens::FiltroComissoesDocumentos f;
    f.cobrados = true;
    f.moeda = {true, 1, QStringLiteral("EUR")};
    f.de = QDate(2026, 1, 1);
    f.ate = QDate(2026, 12, 31);
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2026, 12, 31);
    return f;
}

void primeiraPagina(benchmark::State& estado, QSqlDatabase db)
{
    const Listagens::FiltroComissoesDocumentos f = filtro();
    benchlistagens::primeiraPagina(estado, db, Listagens::consultaComissoesDocumentos(f),
                                   [&] { return Listagens::relatorioComissoesDocumentos(db, f); });
}

void todasAsLinhas(benchmark::State& estado, QSqlDatabase db)
{
    benchlistagens::todasAsLinhas(estado, db, Listagens::consultaComissoesDocumentos(filtro()), 16);
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiraPagina/") + kind), primeiraPagina, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("TodasAsLinhas/") + kind), todasAsLinhas, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int linhas = linhasPedidas();
    return benchbases::correEmpresas(
        QStringLiteral("bench_comissoes"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 settling lines in each database").arg(linhas));
}
