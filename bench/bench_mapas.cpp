// The recapitulative map over a company of 5,000 customers (one in ten in dollars) with 200,000
// invoices over two years, each posted to its account, half of them settled by a receipt of its
// own (a header and a movement naming the invoice), and 20,000 movements entered by hand
// (OVINTRA_BENCH_MAPAS_ESCALA divides the counts), on SQLite always and on MariaDB when the
// OVINTRA_TEST_MYSQL_* variables name a server. The map covers the second year up to December
// (half of the rows):
//   Mapa           the map's statement run plainly to its first row (sql_1a_linha_ms), then the
//                  map prepared and run by the report engine: page 1 (pagina1_ms), the whole run
//                  (total_ms), its pages and the peak resident memory (pico_MiB); the summary
//                  layout and the detailed one.
//   TodasAsLinhas  every row of the statement read plainly (sql_ms) and through the read-only
//                  runner the reports use (leitor_ms).
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds), at half
// the size (OVINTRA_BENCH_MAPAS_ESCALA=2: 80,000 movements in the year), two runs each, before
// and after each movement was joined to its own document by its date and a settling movement to
// the document of the item it settles:
//   sqlite:  first row 283-447 ms, summary 112 pages in 1.1-1.7 s, rows plainly 307-488 ms (before);
//            first row 262-585 ms, summary in 1.6 s, rows plainly 466-750 ms (after)
//   mariadb: first row 5.1 s, summary in 5.3 s, rows plainly 5.5 s (before);
//            first row 1.4 s, summary in 1.9 s, rows plainly 1.3 s (after)
// Peak memory 170-190 MiB both ways.
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/MapasFiscais.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int escala()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_MAPAS_ESCALA");
    return n > 0 ? n : 1;
}

constexpr int kClientes = 5000;

bool insereLote(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int linhas,
                const std::function<void(int, QVariantList&)>& valores)
{
    const int lote = 500;
    for (int inicio = 0; inicio < linhas; inicio += lote) {
        const int n = std::min(lote, linhas - inicio);
        QVariantList v;
        for (int i = inicio; i < inicio + n; ++i)
            valores(i, v);
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(tabela, colunas, n), v)) {
            std::fprintf(stderr, "insert %s: %s\n", qPrintable(tabela), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

bool dolar(int cliente)
{
    return cliente % 10 == 0;
}

bool preencheMapas(QSqlDatabase db)
{
    const int facturas = 200000 / escala();
    const int recibos = facturas / 2;
    const int manuais = facturas / 10;
    const QDate inicio(2025, 1, 1);
    QSqlQuery t(db);
    for (const char* s : {"INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) VALUES (3, 'USD', 1.1, 2)",
                          "DELETE FROM vreldoccco WHERE DESCR_COD IN (1901, 1907, 7100)",
                          "INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME, DESCR_MR) VALUES "
                          "(1901, 'FT', 'Factura', 'S'), (1907, 'RC', 'Recibo', 'S'), (7100, 'LM', 'Lancamento', 'S')",
                          "INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                          "DOC_MOVCCO) VALUES (901, 'V', 'F', 'FT', 'Factura', 0, 'A', 1901), "
                          "(907, 'V', 'R', 'RC', 'Recibo', 0, 'A', 1907)"})
        if (!Dialecto::corre(t, QString::fromUtf8(s), {})) {
            std::fprintf(stderr, "%s\n", qPrintable(t.lastError().text()));
            return false;
        }
    if (!db.transaction())
        return false;
    // Invoice i: customer (i * 7) % 5,000 + 1, dated over the two years, in the customer's
    // currency; a dollar invoice at 1,2 (the table says 1,1). Receipt j settles invoice 2j.
    const auto cliente = [](int i) { return (i * 7) % kClientes + 1; };
    const auto data = [&](int i) { return inicio.addDays((i * 730LL) / facturas); };
    const auto valor = [](int i) { return 10.0 + (i % 97) + 0.25; };
    const bool ok =
        insereLote(db, QStringLiteral("vrelter"),
                   {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER"), QStringLiteral("CONTRTER"),
                    QStringLiteral("CODMOEDATER")},
                   kClientes,
                   [](int i, QVariantList& v) {
                       v << QStringLiteral("CLI") << i + 1 << QStringLiteral("Cliente %1").arg(i + 1)
                         << QStringLiteral("5%1").arg(i + 1, 8, 10, QLatin1Char('0')) << (dolar(i + 1) ? 3 : 1);
                   })
        && insereLote(db, QStringLiteral("vrelcabstk"),
                      {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                       QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                       QStringLiteral("MARCA_S"), QStringLiteral("MOEDA_S"), QStringLiteral("CAMBIO_S"), QStringLiteral("LIQU_TD")},
                      facturas + recibos,
                      [&](int k, QVariantList& v) {
                          const bool recibo = k >= facturas;
                          const int i = recibo ? (k - facturas) * 2 : k;
                          const bool usd = dolar(cliente(i));
                          v << k + 1 << (recibo ? 907 : 901)
                            << (recibo ? QStringLiteral("R%1").arg(k - facturas + 1) : QString::number(i + 1))
                            << (recibo ? data(i).addDays(20) : data(i)) << QStringLiteral("CLI") << cliente(i) << 0
                            << (usd ? 3 : 1) << (usd ? (recibo ? 1.1 : 1.2) : 1.0) << valor(i);
                      })
        && insereLote(db, QStringLiteral("vrelmov"),
                      {QStringLiteral("MV_NR"), QStringLiteral("MV_TIPO"), QStringLiteral("MV_COD"), QStringLiteral("MV_MES"),
                       QStringLiteral("MV_DATA"), QStringLiteral("MV_CDL"), QStringLiteral("MV_DO"), QStringLiteral("MV_TRG"),
                       QStringLiteral("MV_VAL"), QStringLiteral("MV_NCDL_AB"), QStringLiteral("MV_NDOC_AB"),
                       QStringLiteral("MV_DATA_AB")},
                      facturas + recibos + manuais,
                      [&](int k, QVariantList& v) {
                          const QVariant nulo(QMetaType::fromType<QString>());
                          const QVariant semData(QMetaType::fromType<QDate>());
                          const QVariant semCodigo(QMetaType::fromType<int>());
                          if (k < facturas) {
                              v << k + 1 << QStringLiteral("CLI") << cliente(k) << data(k).month() << data(k) << 1901
                                << QString::number(k + 1) << 0 << valor(k) << semCodigo << nulo << semData;
                          } else if (k < facturas + recibos) {
                              const int j = k - facturas;
                              const int i = j * 2;
                              const QDate d = data(i).addDays(20);
                              v << k + 1 << QStringLiteral("CLI") << cliente(i) << d.month() << d << 1907
                                << QStringLiteral("R%1").arg(j + 1) << 1 << valor(i) << 1901 << QString::number(i + 1)
                                << data(i);
                          } else {
                              const int j = k - facturas - recibos;
                              const QDate d = inicio.addDays((j * 730LL) / manuais);
                              v << k + 1 << QStringLiteral("CLI") << (j * 13) % kClientes + 1 << d.month() << d << 7100
                                << QStringLiteral("LM%1").arg(j + 1) << j % 2 << 5.0 + j % 11 << semCodigo << nulo
                                << semData;
                          }
                      });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroMapaRecapitulativo filtroMapa(bool detalhado)
{
    Listagens::FiltroMapaRecapitulativo f;
    f.tipo = QStringLiteral("CLI");
    f.nomeTipo = QStringLiteral("Clientes");
    f.detalhado = detalhado;
    f.trabalho = QDate(2026, 12, 31);
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    return f;
}

void regista(const QString& kind, QSqlDatabase db)
{
    for (bool detalhado : {false, true}) {
        const QString s = kind + (detalhado ? QStringLiteral("/detalhado") : QStringLiteral("/resumido"));
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Mapa/") + s),
                                     [db, detalhado](benchmark::State& e) {
                                         const auto f = filtroMapa(detalhado);
                                         benchlistagens::primeiraPagina(e, db, Listagens::consultaMapaRecapitulativo(f, Dialecto::tipoDe(db)),
                                                                        [&] {
                                                                            return Listagens::relatorioMapaRecapitulativo(db, f);
                                                                        });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("TodasAsLinhas/") + kind),
                                 [db](benchmark::State& e) {
                                     benchlistagens::todasAsLinhas(e, db, Listagens::consultaMapaRecapitulativo(filtroMapa(false), Dialecto::tipoDe(db)),
                                                                   -1);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int facturas = 200000 / escala();
    return benchbases::correEmpresas(QStringLiteral("bench_mapas"), pasta.path(), preencheMapas, regista,
                                     QStringLiteral("%1 invoices, %2 receipts and %3 hand entries in each database")
                                         .arg(facturas)
                                         .arg(facturas / 2)
                                         .arg(facturas / 10));
}
