// The rankings over a company of 500,000 current-account movements of 5,000 customers over two
// years, and 500,000 sales documents of two lines each (1,000,000 lines) of 2,000 articles in 20
// families over two years (OVINTRA_BENCH_RANKINGS_ESCALA divides the counts), on SQLite always
// and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server. Each ranking covers the
// second year up to December (half of the rows):
//   Ranking        the ranking's statement run plainly to its first row (sql_1a_linha_ms), then
//                  the ranking prepared and run by the report engine: page 1 (pagina1_ms), the
//                  whole run (total_ms), its pages and the peak resident memory (pico_MiB).
//   TodasAsLinhas  every row of the grouped statement read plainly (sql_ms) and through the
//                  read-only runner the reports use (leitor_ms).
// Target: each whole ranking within 2 s on SQLite. Figures on the development machine
// (RelWithDebInfo, 8 cores shared with other builds), full size:
//   sqlite, third parties ABC:    first row 438 ms, page 1 450 ms, 112 pages in 545 ms, peak 191 MiB;
//                                 5,000 rows: runner 465 ms against 566 ms plain
//   sqlite, third parties Saldos: first row 823 ms, whole run 953 ms; runner 914 ms against 935 ms
//   sqlite, articles by family:   first row 1.55 s, whole run 1.40 s, 45 pages, peak 239 MiB;
//                                 runner 1.55 s against 1.44 s plain
// Since the third parties' rankings convert each movement on its own (one row per party, side
// and amount: 166,667 rows for ABC, 250,000 for Saldos), measured beside the sums per party on a
// loaded machine: ABC whole run 954 ms (535 ms before), Saldos 1.45 s (884 ms), peak 196 MiB
// (the same); at a tenth of the size ABC 77 ms and Saldos 104 ms, as before.
// At a tenth of the size (OVINTRA_BENCH_RANKINGS_ESCALA=10), whole run against the plain statement:
//   sqlite:  ABC 169 ms (54 ms plain), Saldos 157 ms (67 ms), articles 143 ms (116 ms)
//   mariadb: ABC 185 ms (96 ms plain), Saldos 194 ms (104 ms), articles 297 ms (241 ms)
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/AnaliseAbc.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int escala()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_RANKINGS_ESCALA");
    return n > 0 ? n : 1;
}

bool insereRanking(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int linhas,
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

bool preencheRankings(QSqlDatabase db)
{
    const int movimentos = 500000 / escala();
    const int documentos = 500000 / escala();
    QSqlQuery t(db);
    if (!Dialecto::corre(t,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                        "DOC_AUTONUM, DOC_MOVCCO) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 0), "
                                        "(902, 'V', 'C', 'NC', 'Nota de crédito', 0, 'N', 0)"),
                         {}))
        return false;
    if (!db.transaction())
        return false;
    const QDate inicio(2025, 1, 1);
    const bool ok =
        insereRanking(db, QStringLiteral("vrelfam"),
                      {QStringLiteral("COD_FAMILIA"), QStringLiteral("ART_FAMILIA"), QStringLiteral("grupo")}, 20,
                      [](int i, QVariantList& v) { v << i + 101 << QStringLiteral("Familia %1").arg(i + 1) << 1; })
        && insereRanking(db, QStringLiteral("vrelart"),
                         {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_FAM")}, 2000,
                         [](int i, QVariantList& v) {
                             v << QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'))
                               << QStringLiteral("Artigo %1").arg(i) << (i % 20) + 101;
                         })
        && insereRanking(db, QStringLiteral("vrelter"),
                         {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER"),
                          QStringLiteral("CODZONATER")},
                         5000,
                         [](int i, QVariantList& v) {
                             v << QStringLiteral("CLI") << i + 1 << QStringLiteral("Cliente %1").arg(i + 1) << (i % 3) + 1;
                         })
        && insereRanking(db, QStringLiteral("vrelmov"),
                         {QStringLiteral("MV_NR"), QStringLiteral("MV_TIPO"), QStringLiteral("MV_COD"),
                          QStringLiteral("MV_MES"), QStringLiteral("MV_DATA"), QStringLiteral("MV_TRG"),
                          QStringLiteral("MV_VAL")},
                         movimentos,
                         [&](int i, QVariantList& v) {
                             const QDate d = inicio.addDays((i * 730LL) / movimentos);
                             v << i + 1 << QStringLiteral("CLI") << (i * 7) % 5000 + 1 << d.month() << d << (i % 3 == 0 ? 1 : 0)
                               << 10.0 + (i % 97);
                         })
        && insereRanking(db, QStringLiteral("vrelcabstk"),
                         {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                          QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                          QStringLiteral("MARCA_S"), QStringLiteral("MOEDA_S"), QStringLiteral("CAMBIO_S")},
                         documentos,
                         [&](int i, QVariantList& v) {
                             v << i + 1 << (i % 20 == 0 ? 902 : 901) << QString::number(i + 1)
                               << inicio.addDays((i * 730LL) / documentos) << QStringLiteral("CLI") << (i % 5000) + 1
                               << (i % 50 == 0 ? 1 : 0) << 1 << 1.0;
                         })
        && insereRanking(db, QStringLiteral("vrellinstk"),
                         {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("CODART_LS"),
                          QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"), QStringLiteral("DESC1_LS"),
                          QStringLiteral("DESC2_LS")},
                         documentos * 2, [](int i, QVariantList& v) {
                             v << (i / 2) + 1 << (i % 2) + 1
                               << QStringLiteral("B%1").arg((i * 7) % 2000, 4, 10, QLatin1Char('0')) << 1.0 + i % 3
                               << 25.0 << 10.0 << (i % 4 ? QVariant(0.0) : QVariant());
                         });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroAnaliseTerceiros filtroTerceirosBench(bool saldos)
{
    Listagens::FiltroAnaliseTerceiros f;
    f.tipo = QStringLiteral("CLI");
    f.aoCodigo = 99999999;
    f.acumulado = true;
    f.mes = 12;
    f.ano = 2026;
    f.moeda = 1;
    f.nomeMoeda = QStringLiteral("EUR");
    f.saldos = saldos;
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2026, 12, 31);
    return f;
}

Listagens::FiltroAnaliseArtigos filtroArtigosBench()
{
    Listagens::FiltroAnaliseArtigos f;
    f.listar = Listagens::ListarArtigos::Familia;
    f.acumulado = true;
    f.mes = 12;
    f.ano = 2026;
    f.moeda = 1;
    f.nomeMoeda = QStringLiteral("EUR");
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2026, 12, 31);
    return f;
}

void registaRankings(const QString& kind, QSqlDatabase db)
{
    for (bool saldos : {false, true}) {
        const QString s = kind + (saldos ? QStringLiteral("/terceiros-saldos") : QStringLiteral("/terceiros-abc"));
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Ranking/") + s),
                                     [db, saldos](benchmark::State& e) {
                                         const auto f = filtroTerceirosBench(saldos);
                                         benchlistagens::primeiraPagina(
                                             e, db,
                                             Listagens::consultaAnaliseTerceiros(f, Listagens::LadoAnalise::Debito,
                                                                                 Dialecto::tipoDe(db)),
                                             [&] { return Listagens::relatorioAnaliseTerceiros(db, f); });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("TodasAsLinhas/") + s),
                                     [db, saldos](benchmark::State& e) {
                                         benchlistagens::todasAsLinhas(
                                             e, db,
                                             Listagens::consultaAnaliseTerceiros(filtroTerceirosBench(saldos),
                                                                                 Listagens::LadoAnalise::Debito,
                                                                                 Dialecto::tipoDe(db)),
                                             9);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    const QString s = kind + QStringLiteral("/artigos-familia");
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Ranking/") + s),
                                 [db](benchmark::State& e) {
                                     const auto f = filtroArtigosBench();
                                     benchlistagens::primeiraPagina(
                                         e, db, Listagens::consultaAnaliseArtigos(f, Dialecto::tipoDe(db)),
                                         [&] { return Listagens::relatorioAnaliseArtigos(db, f); });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("TodasAsLinhas/") + s),
                                 [db](benchmark::State& e) {
                                     benchlistagens::todasAsLinhas(
                                         e, db, Listagens::consultaAnaliseArtigos(filtroArtigosBench(), Dialecto::tipoDe(db)), 5);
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
    return benchbases::correEmpresas(QStringLiteral("bench_rankings"), pasta.path(), preencheRankings, registaRankings,
                                     QStringLiteral("%1 movements and %2 sales lines in each database")
                                         .arg(500000 / escala())
                                         .arg(1000000 / escala()));
}
