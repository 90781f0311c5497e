// The restore of a company's archive whose queries entry holds 100,000 tiny queries (as no backup
// of the program writes: a company keeps at most 200), or a chain of 199 queries each reading the
// next, twice in an IN list or once in a SELECT padded to nearly 64 KiB, beside the restore of
// the same archive without them, on SQLite always and on MariaDB when the OVINTRA_TEST_MYSQL_*
// variables name a server. The company holds 20,000 document lines (OVINTRA_BENCH_RESTAURO_LINHAS
// changes the count). The restore reads the entry within the bounds the query window keeps: the
// first 200 queries are checked and made, the others counted and named in a few words; of a
// chain, the queries within the bounds of what a query reads through others (16 levels, and what
// a check plans) are checked and made, the rest named without being planned (restauro_ms for each
// archive; extra_ms, the difference, is what the queries cost; pico_mib the process's peak).
// Target: the queries add no more than a few seconds (extra_ms <= 5000 on each kind), memory
// flat (pico_mib within a few MiB of the restore without them).
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds and test
// runs, load 6-15, the tests' MariaDB server options), 16 December 2026, five runs:
//   sqlite:  restore 0.9-2.1 s without the queries; extra_ms 343, 431, 446, 596, 796 ms.
//   mariadb: restore 3.1-5.8 s without the queries; extra_ms 968, 1132, 1357, 2164, 2735 ms (the
//            200 queries made after the swap, each checked on a connection of its own).
// With each query checked behind the wall (the layouts' account and the company's reading role),
// 25 December 2026, 2 shared cores: mariadb extra_ms 1239 and 1034 ms (200 queries made), beside
// 3827 ms of the code before it in one run on the same server.
// Before the entry was bounded in count the same kind of archive took minutes: 8,000 queries
// 198 s and 10,000 279 s on SQLite, 40,000 still running at 600 s; 3,000 on MariaDB 245 s.
// The chains, 25 December 2026 (load 10-16): after their bounds, sqlite IN lists extra_ms 2,223
// (339 ms CPU in all), padded 748; mariadb IN lists 39, padded 95; peak 84-87 MiB beside 68-84
// without them. Before: sqlite IN lists 9,787 (195 MiB; each check of the deepest ones built up
// SQLite's 65,535 references before failing), a chain padded with AND terms 8,181 (each refused
// for its expression's depth), one padded with an IN list of numbers past 300 s in a single check;
// mariadb IN lists: one check held the server for 80 s and more (not ended by KILL), and the
// restore failed at the swap, waiting for the tables it held; padded with AND terms, still
// checking at 290 s.
#include "BasesBench.h"
#include "CopiasBench.h"
#include "ListagensBench.h"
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

// The archive of the company again, its queries entry holding the list given, as nome in the
// folder; empty when it could not be made.
QString comConsultas(const QString& original, const QString& pasta, const QString& nome, const QJsonArray& lista)
{
    const QString dentro = QDir(pasta).filePath(QStringLiteral("dentro"));
    QDir(dentro).removeRecursively();
    if (!Arquivo::extrai(original, dentro))
        return {};
    QFile f(QDir(dentro).filePath(Copias::entradaConsultas(kCodigo)));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(QJsonObject{{QStringLiteral("consultas"), lista}}).toJson()) <= 0)
        return {};
    f.close();
    CZip z;
    z.setZipFile(QDir(pasta).filePath(nome));
    for (const QString& n : QDir(dentro).entryList(QDir::Files))
        z.AddFileSpec(QDir(dentro).filePath(n));
    if (z.Zip() != CZip::Ok)
        return {};
    return z.ZipFile();
}

// A chain of 199 queries, each reading the next in the order of their names, the last one
// reading the families: each naming the next twice (an IN list over it), or once in a SELECT
// padded to nearly 64 KiB with a condition that holds over a list of thousands of numbers.
QJsonArray cadeia(bool emLista)
{
    QJsonArray lista;
    for (int i = 1; i <= 199; ++i) {
        const QString nome = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString seguinte = QStringLiteral("C%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        QString select;
        if (i == 199)
            select = QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam");
        else if (emLista)
            select = QStringLiteral("SELECT a FROM %1 WHERE a IN (SELECT a FROM %1)").arg(seguinte);
        else {
            QString lista = QStringLiteral("-1");
            select = QStringLiteral("SELECT a FROM %1 WHERE a NOT IN (").arg(seguinte);
            for (int k = 2; select.size() + lista.size() + 24 < ModBD::kMaximoTextoConsulta; ++k)
                lista += QStringLiteral(", -%1").arg(k);
            select += lista + QLatin1Char(')');
        }
        lista.append(QJsonObject{{QStringLiteral("nome"), nome}, {QStringLiteral("select"), select}});
    }
    return lista;
}

// The company's backup into the folder, and the same archive with 100,000 tiny queries, with the
// chain of 199 in IN lists and with the padded chain of 199; empty when any could not be made.
QStringList arquivos(const QString& pasta)
{
    const auto copia = Copias::fazCopia(Copias::ambienteDe(ModMain::ctx()), kCodigo, kUtilizador, pasta, kDia);
    if (!copia) {
        std::fprintf(stderr, "%s\n", qPrintable(copia.mensagem));
        return {};
    }
    QJsonArray pequenas;
    for (int i = 1; i <= 100000; ++i)
        pequenas.append(QJsonObject{{QStringLiteral("nome"), QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'))},
                                    {QStringLiteral("select"), QStringLiteral("SELECT 1 AS a")}});
    QStringList r{copia->arquivo, comConsultas(copia->arquivo, pasta, QStringLiteral("consultas.zip"), pequenas),
                  comConsultas(copia->arquivo, pasta, QStringLiteral("lista.zip"), cadeia(true)),
                  comConsultas(copia->arquivo, pasta, QStringLiteral("acolchoada.zip"), cadeia(false))};
    if (r.contains(QString()))
        return {};
    return r;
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
        benchlistagens::reiniciaPico();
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
    estado.counters["pico_mib"] = benchlistagens::picoMemoriaMiB();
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
    const QStringList a = arquivos(pasta);
    if (a.isEmpty())
        return false;
    const std::string base = "Restauro/" + tipo.toStdString(), semConsultas = base + "/sem consultas";
    const std::string nomes[] = {semConsultas, base + "/100000 consultas", base + "/cadeia de 199 em listas IN",
                                 base + "/cadeia de 199 acolchoada"};
    for (qsizetype i = 0; i < a.size(); ++i)
        benchmark::RegisterBenchmark(nomes[i].c_str(), restauro, tipo, a.at(i), nomes[i], i == 0 ? std::string() : semConsultas)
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
