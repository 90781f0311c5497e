// One redraw of the sales and purchase charts over a company of 1,000,000 document lines (250,000
// documents of four lines over three years, 500 customers, 20 salesmen, 200 articles in 10
// families; OVINTRA_BENCH_GRAFICOS_DOCUMENTOS changes the count), on SQLite always and on MariaDB
// when the OVINTRA_TEST_MYSQL_* variables name a server. For "Geral", a third party and an article
// each benchmark measures the matrix as the window computes it (matriz_ms: the statement, the
// placement of its rows and, for a third party, its type's kind) against the same grouped
// statement run plainly and read to its end (sql_ms).
// Target: each redraw within 200 ms on SQLite, so that the arrows step quickly.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds, load 20):
//   sqlite:  "Geral" 164 ms (plain 172 ms), a third party 1.4 ms (1.4 ms), an article 19 ms (20 ms)
//   mariadb (the test server's 64 MB buffer pool, load 30): "Geral" 810 ms, a third party 1.0 s,
//            an article 3.6 s, the plain statement alike
#include "BasesBench.h"
#include "data/DialectoExecucao.h"
#include "data/graficos/MatrizGrafico.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int documentosGraficos()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_GRAFICOS_DOCUMENTOS");
    return n > 0 ? n : 250000;
}

bool preencheGraficos(QSqlDatabase db, int documentos)
{
    using benchbases::insereLotes;
    QSqlQuery t(db);
    if (!Dialecto::corre(t,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                        "DOC_AUTONUM, DOC_MOVCCO) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 0), "
                                        "(902, 'V', 'C', 'NC', 'Nota de credito', 0, 'N', 0), "
                                        "(905, 'C', 'F', 'VFA', 'Compra', 0, 'N', 0)"),
                         {})
        || !Dialecto::corre(t, QStringLiteral("DELETE FROM vreltip"), {})
        || !Dialecto::corre(t, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO) VALUES "
                                              "('CLI', 'Clientes', 'C')"), {}))
        return false;
    if (!db.transaction())
        return false;
    const QDate inicio(2024, 1, 1);
    const bool ok =
        insereLotes(db, QStringLiteral("vrelart"), {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_FAM")},
                    200,
                    [](int i, QVariantList& v) {
                        v << QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0')) << QStringLiteral("Artigo %1").arg(i)
                          << (i % 10) + 101;
                    })
        && insereLotes(db, QStringLiteral("vrelter"),
                       {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER"), QStringLiteral("CODZONATER")},
                       500,
                       [](int i, QVariantList& v) {
                           v << QStringLiteral("CLI") << i + 1000 << QStringLiteral("Cliente %1").arg(i) << (i % 3) + 1;
                       })
        && insereLotes(db, QStringLiteral("vrelcabstk"),
                       {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                        QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                        QStringLiteral("NRVEND_S"), QStringLiteral("LIQU_TD"), QStringLiteral("CAMBIO_S"),
                        QStringLiteral("MARCA_S"), QStringLiteral("MOEDA_S")},
                       documentos,
                       [&](int i, QVariantList& v) {
                           v << i << (i % 20 == 0 ? 902 : i % 7 == 0 ? 905 : 901) << QString::number(i)
                             << inicio.addDays((i * 1095LL) / documentos) << QStringLiteral("CLI") << (i % 500) + 1000
                             << (i % 20) + 1 << 150.0 << 1.0 << 0 << 1;
                       })
        && insereLotes(db, QStringLiteral("vrellinstk"),
                       {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("DATA_DOC_LS"),
                        QStringLiteral("TIPO_DOC_LS"), QStringLiteral("TIPTER_LS"), QStringLiteral("CODART_LS"),
                        QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"), QStringLiteral("DESC1_LS"),
                        QStringLiteral("DESC2_LS"), QStringLiteral("IVA_LS")},
                       documentos * 4, [&](int i, QVariantList& v) {
                           const int d = (i - 1) / 4 + 1;
                           v << d << (i - 1) % 4 + 1 << inicio.addDays((d * 1095LL) / documentos)
                             << (d % 20 == 0 ? 902 : d % 7 == 0 ? 905 : 901) << QStringLiteral("CLI")
                             << QStringLiteral("B%1").arg((i * 7) % 200, 4, 10, QLatin1Char('0')) << 1.0 + i % 3 << 25.0
                             << 0.0 << 0.0 << 23.0;
                       });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Graficos::PedidoMatriz pedidoBench(Graficos::Dimensao d)
{
    Graficos::PedidoMatriz p;
    p.dimensao = d;
    p.data = QDate(2026, 12, 31);
    p.comEntrada = d != Graficos::Dimensao::Geral;
    p.tipoTerceiro = QStringLiteral("CLI");
    p.entrada = {QStringLiteral("Entrada"), 1007, QStringLiteral("B0007")};
    return p;
}

void redesenho(benchmark::State& estado, QSqlDatabase db, Graficos::Dimensao d)
{
    const Graficos::PedidoMatriz p = pedidoBench(d);
    const Graficos::ConsultaMatriz c = Graficos::consultaMatriz(p, Graficos::TipoAnalise::Vendas);
    double matriz = 0, plano = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!Dialecto::corre(q, c.sql, c.valores)) {
                estado.SkipWithError(qPrintable(q.lastError().text()));
                return;
            }
            int linhas = 0;
            while (q.next())
                linhas += q.value(3).isValid() ? 1 : 0;
            benchmark::DoNotOptimize(linhas);
        }
        plano += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const auto r = Graficos::calculaMatriz(db, p);
        matriz += double(t.nsecsElapsed()) / 1e6;
        if (!r) {
            estado.SkipWithError(qPrintable(r.texto()));
            return;
        }
        benchmark::DoNotOptimize(r->valores);
    }
    const double n = double(estado.iterations());
    estado.counters[QStringLiteral("matriz_ms").toStdString()] = matriz / n;
    estado.counters[QStringLiteral("sql_ms").toStdString()] = plano / n;
}

void registaGraficos(const QString& kind, QSqlDatabase db)
{
    const std::pair<const char*, Graficos::Dimensao> ds[] = {{"geral", Graficos::Dimensao::Geral},
                                                             {"terceiro", Graficos::Dimensao::Terceiros},
                                                             {"artigo", Graficos::Dimensao::Artigos}};
    for (const auto& [nome, d] : ds)
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Redesenho/%1/%2").arg(kind, QLatin1String(nome))),
                                     redesenho, db, d)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int documentos = documentosGraficos();
    return benchbases::correEmpresas(
        QStringLiteral("bench_graficos"), pasta.path(),
        [documentos](QSqlDatabase db) { return preencheGraficos(db, documentos); }, registaGraficos,
        QStringLiteral("%1 documents, %2 lines in each database").arg(documentos).arg(documentos * 4));
}
