// The monthly purchase and sales analysis over a company of 100,000 sales documents of two lines
// each spread over two years, 500 customers and 200 articles in 10 families
// (OVINTRA_BENCH_ANALISE_DOCUMENTOS changes the count), on SQLite always and on MariaDB when the
// OVINTRA_TEST_MYSQL_* variables name a server. Each benchmark runs two analyses of the second
// year: third parties by code from the headers, and articles by family from the lines, both in
// comparative mode (so both years are read):
//   PrimeiraPagina  the analysis statement run plainly to its first row (sql_1a_linha_ms) and the
//                   analysis prepared and run by the report engine to its page 1 (pagina1_ms);
//                   the whole run (total_ms) and the peak resident memory of the run (pico_MiB).
//   TodasAsLinhas   every row of the grouped statement read plainly (sql_ms) and through the
//                   read-only runner the reports use (leitor_ms).
// The aggregation is the database's: the rows the report reads are one per item, month, year and
// kind of document, whatever the number of documents.
// Target: page 1 within 0.5 s after the plain first row. Figures on the development machine
// (RelWithDebInfo, 8 cores shared with other builds, load 12), 100,000 documents, 200,000 lines:
//   sqlite, third parties:  first row 231 ms, page 1 265 ms, 36 pages in 1.1 s, peak 116 MiB;
//                           12,000 rows: runner 247 ms against 237 ms plain (1.05)
//   sqlite, families:       first row 775 ms, page 1 802 ms, 16 pages in 1.1 s, peak 138 MiB;
//                           4,800 rows: runner 786 ms against 788 ms plain (1.00)
//   mariadb, third parties: first row 487 ms, page 1 441 ms, total 1.3 s; runner 1.10 of plain
//   mariadb, families:      first row 1.7 s, page 1 1.4 s, total 1.7 s; runner 0.83 of plain
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/AnaliseComprasVendas.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int documentosPedidos()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_ANALISE_DOCUMENTOS");
    return n > 0 ? n : 100000;
}

bool insere(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int linhas,
            const std::function<void(int, QVariantList&)>& valores)
{
    const int lote = 200;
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

bool preenche(QSqlDatabase db, int documentos)
{
    QSqlQuery t(db);
    if (!Dialecto::corre(t,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                        "DOC_AUTONUM, DOC_MOVCCO) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 0), "
                                        "(902, 'V', 'C', 'NC', 'Nota de crédito', 0, 'N', 0)"),
                         {}))
        return false;
    if (!db.transaction())
        return false;
    const bool ok =
        insere(db, QStringLiteral("vrelfam"), {QStringLiteral("COD_FAMILIA"), QStringLiteral("ART_FAMILIA"), QStringLiteral("grupo")},
               10, [](int i, QVariantList& v) { v << i + 101 << QStringLiteral("Familia %1").arg(i + 1) << 1; })
        && insere(db, QStringLiteral("vrelart"), {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_FAM")},
                  200,
                  [](int i, QVariantList& v) {
                      v << QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0')) << QStringLiteral("Artigo %1").arg(i)
                        << (i % 10) + 101;
                  })
        && insere(db, QStringLiteral("vrelter"),
                  {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER"), QStringLiteral("CODZONATER")},
                  500,
                  [](int i, QVariantList& v) {
                      v << QStringLiteral("CLI") << i + 1001 << QStringLiteral("Cliente %1").arg(i + 1) << (i % 3) + 1;
                  })
        && insere(db, QStringLiteral("vrelcabstk"),
                  {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                   QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                   QStringLiteral("TOTINC_TD"), QStringLiteral("CAMBIO_S"), QStringLiteral("MARCA_S"), QStringLiteral("MOEDA_S")},
                  documentos,
                  [documentos](int i, QVariantList& v) {
                      v << i + 1 << (i % 20 == 0 ? 902 : 901) << QString::number(i + 1)
                        << QDate(2025, 1, 1).addDays((i * 730LL) / documentos) << QStringLiteral("CLI") << (i % 500) + 1001
                        << 150.0 << 1.0 << 0 << 1;
                  })
        && insere(db, QStringLiteral("vrellinstk"),
                  {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("CODART_LS"),
                   QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"), QStringLiteral("DESC1_LS"),
                   QStringLiteral("DESC2_LS")},
                  documentos * 2, [](int i, QVariantList& v) {
                      v << (i / 2) + 1 << (i % 2) + 1 << QStringLiteral("B%1").arg((i * 7) % 200, 4, 10, QLatin1Char('0'))
                        << 1.0 + i % 3 << 25.0 << 0.0 << 0.0;
                  });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroAnalise filtro(bool artigos)
{
    Listagens::FiltroAnalise f;
    f.artigos = artigos;
    f.chave = artigos ? Listagens::ChaveAnalise::Familia : Listagens::ChaveAnalise::CodigoTerceiro;
    f.doCodigo = 1001;
    f.aoCodigo = 1500;
    f.tipo = QStringLiteral("CLI");
    f.inicio = QDate(2026, 1, 1);
    f.fim = QDate(2026, 12, 31);
    f.comparativa = true;
    f.moeda = 1;
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2026, 12, 31);
    return f;
}

void primeiraPagina(benchmark::State& estado, QSqlDatabase db, bool artigos)
{
    const Listagens::FiltroAnalise f = filtro(artigos);
    benchlistagens::primeiraPagina(estado, db, Listagens::consultaAnalise(f, Dialecto::tipoDe(db)),
                                   [&] { return Listagens::relatorioAnalise(db, f); });
}

void todasAsLinhas(benchmark::State& estado, QSqlDatabase db, bool artigos)
{
    benchlistagens::todasAsLinhas(estado, db, Listagens::consultaAnalise(filtro(artigos), Dialecto::tipoDe(db)), 6);
}

void regista(const QString& kind, QSqlDatabase db)
{
    for (bool artigos : {false, true}) {
        const QString s = kind + (artigos ? QStringLiteral("/artigos-familia") : QStringLiteral("/terceiros-codigo"));
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiraPagina/") + s), primeiraPagina, db, artigos)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("TodasAsLinhas/") + s), todasAsLinhas, db, artigos)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int documentos = documentosPedidos();
    return benchbases::correEmpresas(
        QStringLiteral("bench_analise"), pasta.path(), [documentos](QSqlDatabase db) { return preenche(db, documentos); },
        regista, QStringLiteral("%1 documents in each database").arg(documentos));
}
