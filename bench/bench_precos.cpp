// The company's conversion to the euro on SQLite: 100,000 articles and 500,000 current-account
// movements of 1,000 third parties, converted in one run with its progress reported (the
// figure to meet is 30 s). The fixture is written before the timed run.
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/artigos/ConversaoEuro.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

namespace {

// Each timed iteration builds a throwaway SQLite company in a temporary directory and hands it to
// the conversion while the clock runs. The fixture flows from row-making lambdas through a
// batching inserter into three tables, inside one transaction that must be confirmed before the
// conversion starts. Errors travel back as text in a reference parameter and end the benchmark as
// skipped. The row counts are shared by the lambdas, so movements refer to third parties that
// exist.
constexpr int kArtigos = 100000;
constexpr int kMovimentos = 500000;
constexpr int kTerceiros = 1000;
constexpr int kLinhasPorInstrucao = 100;

// Flattens the rows into one value list per multi-row insert, so linha must return one value per
// entry of colunas, in that order. The statement is built for n rows, which lets the last batch be
// shorter: 250 rows would go as 100, 100 and 50. Zero rows succeed without touching the database.
bool insereEmBlocos(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int linhas,
                    const std::function<QVariantList(int)>& linha, QString& erro)
{
    QSqlQuery q(db);
    for (int i = 0; i < linhas; i += kLinhasPorInstrucao) {
        const int n = qMin(kLinhasPorInstrucao, linhas - i);
        QVariantList valores;
        for (int j = 0; j < n; ++j)
            valores << linha(i + j);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(tabela, colunas, n), valores)) {
            erro = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool preparaEmpresa(QSqlDatabase db, QString& erro)
{
    if (!db.isOpen()) {
        erro = db.lastError().text();
        return false;
    }
    Dialecto::preparaSessao(db);
    if (const Resultado r = Esquema::criaEsquemaEmpresa(db, false); !r) {
        erro = r.mensagem;
        return false;
    }
    // The update and some 6,010 insert statements share this transaction; without it SQLite would
    // commit each statement separately.
    Dialecto::Transacao t(db);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("UPDATE vrelmda SET EURO_ACT = 2, EURO_MDA = 1, EURO_ESC = 2"))) {
        erro = q.lastError().text();
        return false;
    }
    // The && chain stops at the first failing table, so erro keeps that table's message.
    const bool ok =
        insereEmBlocos(db, QStringLiteral("vrelart"), {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_PRC1"),
                                                       QStringLiteral("ART_PRC2"), QStringLiteral("ART_PRC3")},
                       kArtigos,
                       [](int i) {
                           // Every seventh article has a NULL third price: i = 7 gives A000007
                           // with 1007.0, 2007.5 and NULL.
                           return QVariantList{QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Artigo"),
                                               1000.0 + i, 2000.5 + i, i % 7 == 0 ? QVariant() : QVariant(300.25)};
                       },
                       erro)
        && insereEmBlocos(db, QStringLiteral("vrelter"), {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER"),
                                                          QStringLiteral("CODMOEDATER")},
                          kTerceiros, [](int i) { return QVariantList{QStringLiteral("C"), i + 1, QStringLiteral("Cliente"), 2}; },
                          erro)
        && insereEmBlocos(db, QStringLiteral("vrelmov"), {QStringLiteral("MV_NR"), QStringLiteral("MV_TIPO"), QStringLiteral("MV_COD"),
                                                          QStringLiteral("MV_DO"), QStringLiteral("MV_VAL"), QStringLiteral("MV_VALI_AB")},
                          kMovimentos,
                          [](int i) {
                              // The modulo spreads movements evenly, 500 per third party: i = 1000
                              // wraps to code 1 with number 1001. Even i leave MV_VALI_AB NULL.
                              return QVariantList{i + 1, QStringLiteral("C"), i % kTerceiros + 1, QStringLiteral("FT %1").arg(i),
                                                  200482.0 + i, i % 2 ? QVariant(1000.0) : QVariant()};
                          },
                          erro);
    if (!ok)
        return false;
    if (!t.confirma()) {
        erro = t.erro();
        return false;
    }
    return true;
}

void BM_ConversaoEuroSQLite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString nome = QStringLiteral("bench_precos");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(dir.filePath(QStringLiteral("vrel1.db")));
            // The result is not tested here because preparaEmpresa begins by checking isOpen.
            db.open();
            QString erro;
            if (!preparaEmpresa(db, erro)) {
                state.SkipWithError(qPrintable(erro));
                break;
            }
            qint64 avisos = 0;
            state.ResumeTiming();
            const ConversaoEuro::Desfecho r =
                ConversaoEuro::converte(db, {}, {1, QStringLiteral("ADMIN")}, [&](qint64, qint64) { ++avisos; });
            state.PauseTiming();
            if (!r) {
                state.SkipWithError(qPrintable(r.mensagem));
                break;
            }
            state.counters["artigos"] = r.artigos;
            state.counters["movimentos"] = r.movimentos;
            state.counters["progresso"] = static_cast<double>(avisos);
            // The inner block ends the life of db before removeDatabase, since Qt expects no
            // QSqlDatabase copy to remain in use by then.
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
        state.ResumeTiming();
    }
}
// The fixed single iteration keeps the library from repeating the costly fixture to find a count,
// and real time makes the figure elapsed time, not processor time.
BENCHMARK(BM_ConversaoEuroSQLite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before it loads SQL driver plugins.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
