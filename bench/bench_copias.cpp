// Backup and restore of a company whose documents hold 1,000,000 lines
// (OVINTRA_BENCH_COPIAS_LINHAS changes the count), with 20 layouts, on SQLite always and on
// MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server, each beside the plain form of
// the same work in the same run:
//   Copia     the program's backup into vrl<code><date>.zip (copia_ms): the online backup of the
//             live file (SQLite) or mariadb-dump (MariaDB), zipped; beside a plain copy of the
//             database file (SQLite) or a plain mariadb-dump to a file (MariaDB) (simples_ms).
//             Within it, the check of every creation order before the copy (ordens_ms), run again
//             alone: with nothing to number again it reads each order's index once.
//   Restauro  the program's restore of that archive (restauro_ms): the archive unpacked and read
//             through once (its tables, its version; every row of the dump checked), the
//             company's tables made by the program on a staging database, the archive's rows
//             read again through the row reader and inserted with bound values (SQLite: each
//             value passed from the archive's statement to the staging file's prepared insert as
//             it stands, the staging file's own indexes made again after the load), then the staged
//             database put in the live one's place (the online backup into the live file; one
//             RENAME TABLE on the server). No text of the archive reaches the engine. Beside a
//             plain copy of the file back (SQLite) or a plain load of the dump into a database
//             by the mariadb client, which runs the dump's statements (MariaDB) (simples_ms).
// Both report the process's resident memory before the run (base_mib) and its peak during it
// (pico_mib), which stays near it: rows are streamed, one batch of inserts at a time, and the
// database never passes whole through the program's memory.
// Targets: SQLite backup <= 20 s, restore <= 30 s; MariaDB backup <= 60 s, restore <= 180 s.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds and test
// runs, load 17-42; the tests' MariaDB server options with its 64 MB buffer pool):
//   sqlite, 1,000,000 lines:  backup 4.1 s (plain file copy 0.3 s); restore 18.0 s (copy back
//                             0.3 s), 15.2 s of it CPU, at load 10; memory 178 -> 224 MiB (the
//                             index builds' sorts, bounded by the staging file's 128 MiB cache
//                             setting). Before the values went engine to engine and the indexes
//                             were built after the load, the same session's restore took 35.8 s
//                             (33.7 s CPU, at load 2; memory flat, 179 MiB).
//   mariadb, 1,000,000 lines: backup 3.5 s (plain mariadb-dump 2.2 s); restore 143.8 s (the
//                             mariadb client's plain load of the same dump 122.7 s); memory flat
//                             (171 MiB)
// Once the restore read the archive within the program's schema, kept every value as saved,
// carried the counters and brought older archives to the program's version (15 December 2026,
// the same machine at load 4-8, the program before and after in the same session):
//   sqlite:  restore 17.7 s before, 15.0 s after (copy back 0.3 s); backup 3.6 s / 3.9 s;
//            memory 153 -> 222 MiB, as before.
//   mariadb: restore 348.4 s before (plain load 344.6 s), 310.0 s after (plain load 297.0 s):
//            the server's disk was slower that day, the restore stays within a few per cent of
//            the plain load; memory flat (147 MiB).
// Once the restore took the key form and the user columns from the archive alone, kept the
// company's own tables and queries and brought the archive's queries back, and bounded its
// staging file by the free space (15 December 2026, the same machine at load 7-12, the program
// before and after in the same session, three runs each, SQLite):
//   sqlite:  restore 19.7, 18.7, 19.0 s before; 22.5, 19.0, 18.6 s after (median 19.0 s both);
//            backup 4.6, 4.6, 3.5 s before; 3.5, 4.3, 3.5 s after; memory 165-178 -> 221-223 MiB
//            before and after. The load on the server is the same statements as before.
// Swapping the tables on the server by emptying and filling them in one transaction instead of
// renaming them was tried and left: its DELETE of the 1,000,000 lines alone ran at about 1,450
// rows a second on the same server (some ten minutes).
#include "BasesBench.h"
#include "CopiasBench.h"
#include "ListagensBench.h"
#include "base/ModMain.h"
#include "data/Actualizacao.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using benchcopias::kCodigo;
using benchcopias::kDia;
using benchcopias::kUtilizador;
using benchcopias::usaTipo;

QString contaCliente(QTemporaryFile& f)
{
    f.open();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto& c = ModMain::ctx();
    f.write(QStringLiteral("[client]\nuser=%1\npassword=%2\nhost=%3\nport=%4\nprotocol=TCP\n")
                .arg(c.sUtilMySQL, c.sPassMySQL, c.sODBCPCS)
                .arg(c.iPortaServidor)
                .toUtf8());
    f.flush();
    return QStringLiteral("--defaults-extra-file=") + f.fileName();
}

// The process's resident memory now, in MiB: the baseline the peak is measured against.
double residenteMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

bool corre(const QString& programa, const QStringList& args, const QString& entrada = {})
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    if (!entrada.isEmpty())
        p.setStandardInputFile(entrada);
    p.start(programa, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void copia(benchmark::State& estado, const QString& tipo, const QString& pasta)
{
    usaTipo(tipo);
    double ms = 0, simples = 0, ordens = 0;
    estado.counters["base_mib"] = residenteMiB();
    for (auto _ : estado) {
        benchlistagens::reiniciaPico();
        QElapsedTimer t;
        t.start();
        const auto r = Copias::fazCopia(Copias::ambienteDe(ModMain::ctx()), kCodigo, kUtilizador, pasta, kDia);
        ms = t.elapsed();
        if (!r) {
            estado.SkipWithError(qPrintable(r.mensagem));
            return;
        }
        const QString plano = QDir(pasta).filePath(QStringLiteral("simples"));
        t.restart();
        if (tipo == QLatin1String("sqlite")) {
            QFile::remove(plano);
            QFile::copy(ModBD::ficheiroBDEmpresa(kCodigo), plano);
        } else {
            QTemporaryFile conta;
            corre(QStringLiteral("mariadb-dump"), {contaCliente(conta), QStringLiteral("--single-transaction"), QStringLiteral("--quick"),
                                                   QStringLiteral("--result-file=") + plano, ModBD::nomeBDEmpresa(kCodigo)});
        }
        simples = t.elapsed();
        t.restart();
        if (const Resultado o = ModBD::reparaOrdensCriacao(kCodigo); !o) {
            estado.SkipWithError(qPrintable(o.mensagem));
            return;
        }
        ordens = t.elapsed();
    }
    estado.counters["copia_ms"] = ms;
    estado.counters["simples_ms"] = simples;
    estado.counters["ordens_ms"] = ordens;
    estado.counters["pico_mib"] = benchlistagens::picoMemoriaMiB();
}

void restauro(benchmark::State& estado, const QString& tipo, const QString& pasta)
{
    usaTipo(tipo);
    double ms = 0, simples = 0;
    estado.counters["base_mib"] = residenteMiB();
    const QString arquivo = QDir(pasta).filePath(Copias::nomeArquivo(kCodigo, kDia));
    for (auto _ : estado) {
        benchlistagens::reiniciaPico();
        QElapsedTimer t;
        t.start();
        const Resultado r = Copias::restaura(Copias::ambienteDe(ModMain::ctx()), {arquivo, kCodigo, true, QStringLiteral("ADMIN")});
        ms = t.elapsed();
        if (!r) {
            estado.SkipWithError(qPrintable(r.mensagem));
            return;
        }
        const QString plano = QDir(pasta).filePath(QStringLiteral("simples"));
        t.restart();
        if (tipo == QLatin1String("sqlite")) {
            const QString destino = QDir(pasta).filePath(QStringLiteral("simples.db"));
            QFile::remove(destino);
            QFile::copy(plano, destino);
        } else {
            benchbases::criaBaseMariaDB(QStringLiteral("vrel_bench_carga"));
            QTemporaryFile conta;
            corre(QStringLiteral("mariadb"), {contaCliente(conta), QStringLiteral("--database=vrel_bench_carga")}, plano);
        }
        simples = t.elapsed();
    }
    estado.counters["restauro_ms"] = ms;
    estado.counters["simples_ms"] = simples;
    estado.counters["pico_mib"] = benchlistagens::picoMemoriaMiB();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir raiz;
    benchcopias::preparaPastas(raiz);
    for (int i = 1; i <= 20; ++i) {
        QFile f(QDir(ModMain::ctx().sErpsDir).filePath(QStringLiteral("formato%1.rpx").arg(i)));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(20000, 'x'));
    }
    const int linhas = benchcopias::linhasPedidas("OVINTRA_BENCH_COPIAS_LINHAS", 1000000);
    int r = 0;
    {
        QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_copias"));
        sqlite.setDatabaseName(ModBD::ficheiroBDEmpresa(kCodigo));
        if (!sqlite.open() || !Dialecto::preparaSessao(sqlite) || !Esquema::criaEsquemaEmpresa(sqlite, false) || !benchcopias::preencheLinhas(sqlite, linhas)) {
            std::fprintf(stderr, "SQLite: %s\n", qPrintable(sqlite.lastError().text()));
            return 1;
        }
        sqlite.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_copias"));
    if (!benchcopias::registaEmpresa(QStringLiteral("sqlite"), kCodigo))
        return 1;
    const QString pastaSqlite = raiz.filePath(QStringLiteral("copias-sqlite"));
    QDir().mkpath(pastaSqlite);
    benchmark::RegisterBenchmark("Copia/sqlite", copia, QStringLiteral("sqlite"), pastaSqlite)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Restauro/sqlite", restauro, QStringLiteral("sqlite"), pastaSqlite)->Iterations(1)->Unit(benchmark::kMillisecond);

    const bool mariadb = benchbases::mariaDBPedida();
    const QString base = ModBD::nomeBDEmpresa(kCodigo);
    if (mariadb) {
        benchcopias::usaServidorDoAmbiente();
        bool ok = benchbases::criaBaseMariaDB(base) && benchbases::criaBaseMariaDB(ModBD::nomeBDPrincipal())
               && benchcopias::registaEmpresa(QStringLiteral("mariadb"), kCodigo);
        {
            QSqlDatabase s = benchbases::ligaMariaDB(QStringLiteral("bench_copias_m"), base);
            ok = ok && s.isOpen() && Dialecto::preparaSessao(s) && Esquema::criaEsquemaEmpresa(s, false) && benchcopias::preencheLinhas(s, linhas);
            if (!ok)
                std::fprintf(stderr, "MariaDB: %s\n", qPrintable(s.lastError().text()));
            s.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_copias_m"));
        if (!ok)
            r = 1;
        const QString pastaMariaDB = raiz.filePath(QStringLiteral("copias-mariadb"));
        QDir().mkpath(pastaMariaDB);
        benchmark::RegisterBenchmark("Copia/mariadb", copia, QStringLiteral("mariadb"), pastaMariaDB)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Restauro/mariadb", restauro, QStringLiteral("mariadb"), pastaMariaDB)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    if (r == 0) {
        std::fprintf(stderr, "%d document lines in each database\n", linhas);
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    if (mariadb)
        benchbases::apagaBaseMariaDB({base, QStringLiteral("vrel_bench_carga"), ModBD::nomeBDPrincipal()});
    return r;
}
