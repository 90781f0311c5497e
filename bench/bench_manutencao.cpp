// The document register over a company of 100,000 documents (OVINTRA_BENCH_MANUTENCAO_LINHAS
// changes the count) spread over four types and 1,000 days, with the default column set, on
// SQLite always and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server:
//   PrimeiroEcra   the list of one type and a 7-day period: its statement built, the grid
//                  model made and its first screen of rows read (one chunk).
//   AnoInteiro     the same for a whole year of one type (about 9,000 documents): still one
//                  chunk read; the rest comes as the user scrolls.
//   Desloca        the next chunk of that year, as scrolling asks for it.
//   PrimeiraAbertura  the first screen of a type and 7-day period in a fresh process: the
//                  benchmark starts itself again, the new process opens the company file as
//                  the program does (session prepared, collation registered) and reads the
//                  first screen; the file's pages are first dropped from the system's cache
//                  (posix_fadvise), so that the read starts cold. The time is the new
//                  process's own, from the connection's opening to the first screen; the
//                  counter processo_ms is the whole process, its start and end included.
// Target: the first screen of a type and period within 100 ms.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds, load
// around 30 to 40):
//   PrimeiroEcra  sqlite 14.5 to 45 ms   mariadb 5.3 ms     (200 rows)
//   AnoInteiro    sqlite 25.5 to 38 ms   mariadb 75 ms      (one chunk of about 9,000)
//   Desloca       sqlite 26 to 32 ms     mariadb 92 ms
#include "BasesBench.h"
#include "base/ModMain.h"
#include "data/ConsultaGrelha.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/dialogos/ColunasLista.h"
#include "data/documentos/Manutencao.h"
#include "platform/grelhas/ModeloConsulta.h"

#include "data/DialectoDdl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QDate kInicio(2022, 1, 1);
constexpr int kDias = 1000;

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_MANUTENCAO_LINHAS");
    return n > 0 ? n : 100000;
}

bool preenche(QSqlDatabase db, int linhas)
{
    if (!db.transaction())
        return false;
    const int lote = 200;
    const QStringList colunas = {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"),
                                 QStringLiteral("NRDOC_S"),         QStringLiteral("DATA_DOC_S"),
                                 QStringLiteral("TIPTER_S"),        QStringLiteral("NRCLI_S"),
                                 QStringLiteral("NOME_CLIENTE_S"),  QStringLiteral("ARMAZEM_S"),
                                 QStringLiteral("MARCA_S"),         QStringLiteral("UTILIZADOR_S")};
    const int tipos[] = {1, 2, 5, 11};
    for (int inicio = 1; inicio <= linhas; inicio += lote) {
        const int n = std::min(lote, linhas - inicio + 1);
        QVariantList v;
        for (int i = inicio; i < inicio + n; ++i)
            v << i << tipos[i % 4] << QString::number(i / 4) << kInicio.addDays((i * 7) % kDias) << QStringLiteral("CLI")
              << i % 500 << QStringLiteral("Cliente %1").arg(i % 500) << 1 << i % 3 << i % 5;
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrelcabstk"), colunas, n), v)) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    if (!db.commit())
        return false;
    // As the program does after a bulk load: the planner's figures for the filled table.
    return Dialecto::actualizaEstatisticas(db, {QStringLiteral("vrelcabstk")});
}

Manutencao::PedidoLista pedido(QSqlDatabase db, const QDate& de, const QDate& ate)
{
    Manutencao::PedidoLista p;
    p.tipoDoc = 1;
    p.de = de;
    p.ate = ate;
    p.codUtil = 1;
    const ColunasLista::Textos padrao = *ColunasLista::definicao(ColunasLista::Lista::Docs).padrao;
    const auto c = ColunasLista::colunasValidas(db, ColunasLista::Lista::Docs, padrao, std::nullopt);
    if (c)
        p.colunas = c->colunas;
    p.utilizadores = {{1, QStringLiteral("Ana")}, {2, QStringLiteral("Rui")}};
    return p;
}

std::unique_ptr<Grelhas::ModeloConsulta> modelo(QSqlDatabase db, const Manutencao::PedidoLista& p)
{
    const Manutencao::Lista l = Manutencao::lista(Dialecto::tipoDe(db), p);
    auto fonte = std::make_unique<ModBD::FonteConsulta>(db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    auto m = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    m->recarrega();
    return m;
}

void primeiroEcra(benchmark::State& estado, QSqlDatabase db, int dias)
{
    const QDate ate = kInicio.addDays(500);
    int linhas = 0;
    for (auto _ : estado) {
        // The column set checked against the tables is part of every reload.
        const auto m = modelo(db, pedido(db, ate.addDays(-dias), ate));
        if (!m->erro().isEmpty()) {
            estado.SkipWithError(qPrintable(m->erro()));
            break;
        }
        linhas = m->rowCount();
    }
    estado.counters["linhas"] = linhas;
}

void desloca(benchmark::State& estado, QSqlDatabase db)
{
    const QDate ate = kInicio.addDays(500);
    for (auto _ : estado) {
        estado.PauseTiming();
        const auto m = modelo(db, pedido(db, ate.addDays(-365), ate));
        estado.ResumeTiming();
        m->fetchMore({});
        if (m->rowCount() <= m->tamanhoBloco()) {
            estado.SkipWithError("one chunk only");
            break;
        }
    }
}

// The first screen read by a new connection of this process: the child's side of
// PrimeiraAbertura. Prints the microseconds from the opening to the first screen.
int abreNovaLigacao(const QString& ficheiro)
{
    QElapsedTimer t;
    t.start();
    int linhas = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("primeira"));
        db.setDatabaseName(ficheiro);
        if (!db.open() || !Dialecto::preparaSessao(db)) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        const QDate ate = kInicio.addDays(500);
        const auto m = modelo(db, pedido(db, ate.addDays(-7), ate));
        if (!m->erro().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(m->erro()));
            return 1;
        }
        linhas = m->rowCount();
    }
    std::printf("%lld %d\n", static_cast<long long>(t.nsecsElapsed() / 1000), linhas);
    QSqlDatabase::removeDatabase(QStringLiteral("primeira"));
    return 0;
}

// Drops the file's pages from the system's cache (clean pages only: the file is synced first).
void esqueceFicheiro(const QString& ficheiro)
{
    for (const QString& f : {ficheiro, ficheiro + QStringLiteral("-wal"), ficheiro + QStringLiteral("-shm")}) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void primeiraAbertura(benchmark::State& estado, QSqlDatabase db)
{
    const QString ficheiro = db.databaseName();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    double processo = 0;
    int linhas = 0;
    for (auto _ : estado) {
        esqueceFicheiro(ficheiro);
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--primeira-abertura"), ficheiro});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            estado.SkipWithError(qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
            break;
        }
        processo += double(t.nsecsElapsed()) / 1e6;
        const QStringList saida = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
        estado.SetIterationTime(saida.value(0).toDouble() / 1e6);
        linhas = saida.value(1).trimmed().toInt();
    }
    estado.counters["processo_ms"] = processo / double(std::max<benchmark::IterationCount>(1, estado.iterations()));
    estado.counters["linhas"] = linhas;
}

void regista(const QString& kind, QSqlDatabase db)
{
    if (kind == QLatin1String("sqlite"))
        benchmark::RegisterBenchmark("PrimeiraAbertura/sqlite", primeiraAbertura, db)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(15);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiroEcra/") + kind), primeiroEcra, db, 7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("AnoInteiro/") + kind), primeiroEcra, db, 365)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Desloca/") + kind), desloca, db)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--primeira-abertura") == 0)
        return abreNovaLigacao(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    const int linhas = linhasPedidas();
    return benchbases::correEmpresas(
        QStringLiteral("bench_manutencao"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 documents in each database").arg(linhas));
}
