// A list over a SQLite table of 1,000,000 customers (accented names, towns, numbers), built
// once per run in a temporary folder (OVINTRA_BENCH_GRELHA_LINHAS changes the count):
//   PrimeiroEcra    FonteConsulta + ModeloConsulta + Grelha made, shown offscreen, first
//                   screen of rows read and painted.                       target 100 ms
//   Filtro/...      a text put in a filter cell until the first screen of matches is read
//                   and painted: a frequent name (prefix), and a rare one (contains) that
//                   makes SQLite read every row.                            target 300 ms
// Figures on the development machine (pinned to 2 cores, RelWithDebInfo, median of 3):
//   PrimeiroEcra               6.0 ms
//   Filtro/frequente_prefixo   2.6 ms    (256 rows: the first chunk)
//   Filtro/raro_contem        79 ms      (4 rows; every one of the 1,000,000 rows tested)
//   Filtro/raro_prefixo       43 ms      (no row; every row tested)
// A first run on a busy machine gave 11, 4.4, 151 and 82 ms.
#include "data/ConsultaGrelha.h"
#include "data/DialectoColacao.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString kConexao = QStringLiteral("bench_grelha");
const QString kLista = QStringLiteral("SELECT ID, NOME, CIDADE, NIF, SALDO FROM clientes");

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_GRELHA_LINHAS");
    return n > 0 ? n : 1000000;
}

// The customers table: names from accented first names and surnames, and every 250,000th row
// a surname found nowhere else.
bool criaTabela(QSqlDatabase db, int linhas)
{
    const QStringList nomes = {QStringLiteral("Álvaro"), QStringLiteral("João"), QStringLiteral("Conceição"),
                               QStringLiteral("Inês"), QStringLiteral("José"), QStringLiteral("Maria"),
                               QStringLiteral("Luís"), QStringLiteral("António"), QStringLiteral("Fátima"),
                               QStringLiteral("Rui"), QStringLiteral("Sónia"), QStringLiteral("Tomás")};
    const QStringList apelidos = {QStringLiteral("Gonçalves"), QStringLiteral("Simões"), QStringLiteral("Araújo"),
                                  QStringLiteral("Assunção"), QStringLiteral("Lopes"), QStringLiteral("Pereira"),
                                  QStringLiteral("Magalhães"), QStringLiteral("Brandão"), QStringLiteral("Sá"),
                                  QStringLiteral("Ferreira"), QStringLiteral("Guimarães")};
    const QStringList cidades = {QStringLiteral("Lisboa"), QStringLiteral("Porto"), QStringLiteral("Évora"),
                                 QStringLiteral("Braga"), QStringLiteral("Setúbal"), QStringLiteral("Viseu")};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE clientes (ID INTEGER PRIMARY KEY, NOME TEXT COLLATE %1, "
                               "CIDADE TEXT COLLATE %1, NIF INTEGER, SALDO REAL)")
                    .arg(Dialecto::colacao(TipoBD::SQLite))))
        return false;
    db.transaction();
    if (!q.prepare(QStringLiteral("INSERT INTO clientes (ID, NOME, CIDADE, NIF, SALDO) VALUES (?, ?, ?, ?, ?)")))
        return false;
    for (int i = 1; i <= linhas; ++i) {
        const QString apelido = i % 250000 == 7 ? QStringLiteral("Quaresmão") : apelidos.at((i / 12) % apelidos.size());
        q.bindValue(0, i);
        q.bindValue(1, nomes.at(i % nomes.size()) + QLatin1Char(' ') + apelido + QLatin1Char(' ') + QString::number(i));
        q.bindValue(2, cidades.at(i % cidades.size()));
        q.bindValue(3, 500000000 + i);
        q.bindValue(4, (i % 10007) * 1.5);
        if (!q.exec())
            return false;
    }
    return db.commit();
}

std::unique_ptr<Grelhas::ModeloConsulta> modelo(const QSqlDatabase& db)
{
    auto fonte = std::make_unique<ModBD::FonteConsulta>(db, kLista);
    fonte->defineChave(0);
    return std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
}

// Until the view holds its first screen of rows, painted.
bool esperaPrimeiroEcra(Grelhas::Grelha& g, const Grelhas::ModeloConsulta& m)
{
    QElapsedTimer t;
    t.start();
    while (m.rowCount() == 0 && m.erro().isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    g.tabela()->viewport()->repaint();
    return m.rowCount() > 0;
}

void primeiroEcra(benchmark::State& estado, QSqlDatabase db)
{
    for (auto _ : estado) {
        auto m = modelo(db);
        Grelhas::Grelha g;
        g.defineModelo(m.get());
        g.resize(900, 600);
        g.show();
        if (!esperaPrimeiroEcra(g, *m)) {
            estado.SkipWithError("no rows");
            break;
        }
        benchmark::DoNotOptimize(m->rowCount());
    }
}

void filtro(benchmark::State& estado, QSqlDatabase db, int coluna, QString texto, Grelhas::ModoFiltro modo)
{
    auto m = modelo(db);
    Grelhas::Grelha g;
    g.defineModelo(m.get());
    g.defineAtrasoFiltro(0);
    g.defineModoFiltro(coluna, modo);
    g.resize(900, 600);
    g.show();
    esperaPrimeiroEcra(g, *m);
    QLineEdit* e = g.filtro(coluna);
    int achadas = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        e->setText(texto);   // the text as pasted: one read
        g.tabela()->viewport()->repaint();
        estado.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        if (!m->erro().isEmpty()) {
            estado.SkipWithError(qPrintable(m->erro()));
            break;
        }
        achadas = m->rowCount();
        e->clear();
    }
    estado.counters["linhas"] = achadas;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    const int linhas = linhasPedidas();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexao);
        db.setDatabaseName(pasta.filePath(QStringLiteral("grelha.db")));
        if (!db.open() || !Dialecto::registaColacao(db)) {
            std::fprintf(stderr, "SQLite: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        if (!criaTabela(db, linhas)) {
            std::fprintf(stderr, "table: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        std::fprintf(stderr, "%d rows written in %lld ms\n", linhas, static_cast<long long>(t.elapsed()));

        using Grelhas::ModoFiltro;
        benchmark::RegisterBenchmark("PrimeiroEcra", primeiroEcra, db)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Filtro/frequente_prefixo", filtro, db, 1, QStringLiteral("joao"), ModoFiltro::Prefixo)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Filtro/raro_contem", filtro, db, 1, QStringLiteral("QUARESMAO"), ModoFiltro::Contem)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Filtro/raro_prefixo", filtro, db, 1, QStringLiteral("xisto"), ModoFiltro::Prefixo)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::ClearRegisteredBenchmarks();   // they hold copies of the connection
        benchmark::Shutdown();
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
    return 0;
}
