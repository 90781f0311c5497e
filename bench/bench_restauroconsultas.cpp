// The restore of a company's archive whose queries entry holds 100,000 tiny queries (as no backup
// of the program writes: a company keeps at most 200), beside the restore of the same archive
// without them, on SQLite always and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a
// server. The company holds 20,000 document lines (OVINTRA_BENCH_RESTAURO_LINHAS changes the
// count). The restore reads the entry within the bounds the query window keeps: the first 200
// queries are checked and made, the others counted and named in a few words (restauro_ms for
// each archive; extra_ms, the difference, is what the queries cost).
// Target: the queries add no more than a few seconds (extra_ms <= 5000 on each kind).
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds and test
// runs, load 6-15, the tests' MariaDB server options), 16 December 2026, five runs:
//   sqlite:  restore 0.9-2.1 s without the queries; extra_ms 343, 431, 446, 596, 796 ms.
//   mariadb: restore 3.1-5.8 s without the queries; extra_ms 968, 1132, 1357, 2164, 2735 ms (the
//            200 queries made after the swap, each checked on a connection of its own).
// Before the entry was bounded in count the same kind of archive took minutes: 8,000 queries
// 198 s and 10,000 279 s on SQLite, 40,000 still running at 600 s; 3,000 on MariaDB 245 s.
#include "BasesBench.h"
#include "CopiasBench.h"
#include "base/ModMain.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "platform/Arquivo.h"
#include "platform/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

using benchcopias::kCodigo;
using benchcopias::kDia;
using benchcopias::kUtilizador;
using benchcopias::usaTipo;

// The company's backup into the folder, and the same archive with 100,000 tiny queries beside it
// ("consultas.zip"); empty when either could not be made.
std::pair<QString, QString> arquivos(const QString& pasta)
{
    const auto copia = Copias::fazCopia(Copias::ambienteDe(ModMain::ctx()), kCodigo, kUtilizador, pasta, kDia);
    if (!copia) {
        std::fprintf(stderr, "%s\n", qPrintable(copia.mensagem));
        return {};
    }
    const QString dentro = QDir(pasta).filePath(QStringLiteral("dentro"));
    if (!Arquivo::extrai(copia->arquivo, dentro))
        return {};
    QJsonArray lista;
    for (int i = 1; i <= 100000; ++i)
        lista.append(QJsonObject{{QStringLiteral("nome"), QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'))},
                                 {QStringLiteral("select"), QStringLiteral("SELECT 1 AS a")}});
    QFile f(QDir(dentro).filePath(Copias::entradaConsultas(kCodigo)));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(QJsonObject{{QStringLiteral("consultas"), lista}}).toJson()) <= 0)
        return {};
    f.close();
    CZip z;
    z.setZipFile(QDir(pasta).filePath(QStringLiteral("consultas.zip")));
    for (const QString& n : QDir(dentro).entryList(QDir::Files))
        z.AddFileSpec(QDir(dentro).filePath(n));
    if (z.Zip() != CZip::Ok)
        return {};
    return {copia->arquivo, z.ZipFile()};
}

// The restore time of each archive of a kind, by name, for the difference.
std::map<std::string, double>& tempos()
{
    static std::map<std::string, double> t;
    return t;
}

// chave: this run's name among tempos(); sem: the one it is compared with (none: empty).
void restauro(benchmark::State& estado, const QString& tipo, const QString& arquivo, const std::string& chave, const std::string& sem)
{
    usaTipo(tipo);
    double ms = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        const Resultado r = Copias::restaura(Copias::ambienteDe(ModMain::ctx()), {arquivo, kCodigo, false, QStringLiteral("ADMIN")});
        ms = t.elapsed();
        if (!r) {
            estado.SkipWithError(qPrintable(r.mensagem));
            return;
        }
    }
    estado.counters["restauro_ms"] = ms;
    tempos()[chave] = ms;
    if (!sem.empty())
        estado.counters["extra_ms"] = ms - tempos()[sem];
}

bool prepara(const QString& tipo, const QString& pasta, int linhas)
{
    usaTipo(tipo);
    QDir().mkpath(pasta);
    const QString nome = QStringLiteral("bench_restauro_") + tipo;
    bool ok = true;
    {
        QSqlDatabase db;
        if (tipo == QLatin1String("sqlite")) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(ModBD::ficheiroBDEmpresa(kCodigo));
            db.open();
        } else {
            ok = benchbases::criaBaseMariaDB(ModBD::nomeBDEmpresa(kCodigo)) && benchbases::criaBaseMariaDB(ModBD::nomeBDPrincipal());
            db = benchbases::ligaMariaDB(nome, ModBD::nomeBDEmpresa(kCodigo));
        }
        ok = ok && db.isOpen() && Dialecto::preparaSessao(db) && Esquema::criaEsquemaEmpresa(db, false) && benchcopias::preencheLinhas(db, linhas);
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", qPrintable(tipo), qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    if (!ok || !benchcopias::registaEmpresa(tipo, kCodigo))
        return false;
    const auto [sem, com] = arquivos(pasta);
    if (sem.isEmpty() || com.isEmpty())
        return false;
    const std::string base = "Restauro/" + tipo.toStdString(), semConsultas = base + "/sem consultas", comConsultas = base + "/100000 consultas";
    benchmark::RegisterBenchmark(semConsultas.c_str(), restauro, tipo, sem, semConsultas, std::string())
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(comConsultas.c_str(), restauro, tipo, com, comConsultas, semConsultas)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir raiz;
    benchcopias::preparaPastas(raiz);
    const int linhas = benchcopias::linhasPedidas("OVINTRA_BENCH_RESTAURO_LINHAS", 20000);
    if (!prepara(QStringLiteral("sqlite"), raiz.filePath(QStringLiteral("sqlite")), linhas))
        return 1;
    const bool mariadb = benchbases::mariaDBPedida();
    if (mariadb) {
        benchcopias::usaServidorDoAmbiente();
        if (!prepara(QStringLiteral("mariadb"), raiz.filePath(QStringLiteral("mariadb")), linhas))
            return 1;
    }
    std::fprintf(stderr, "%d document lines in each database\n", linhas);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (mariadb)
        benchbases::apagaBaseMariaDB({ModBD::nomeBDEmpresa(kCodigo), ModBD::nomeBDPrincipal()});
    return 0;
}
