// The invoice save alone (Movimentos::gravaMovimento, as bench_gravacaoreferencia runs it), on one
// kind and one count of lines, for a profiler: a warm-up, then the saves measured, with nothing
// else of the process in between. Under callgrind (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*gravaMedidas*') only the measured saves are counted, so two builds compare
// by their instructions per document; on its own it prints the CPU and wall time per document.
//
//   bench_perfilgravacao sqlite|mariadb [linhas] [documentos] [aquecimento]
//
// With OVINTRA_BENCH_INSTRUCOES set, on SQLite, every statement the measured saves begin is
// printed (the engine's trace), to list what one save runs.
// MariaDB needs the OVINTRA_TEST_MYSQL_* variables, as the suites.
#include "BasesBench.h"
#include "FacturasBench.h"
#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

using benchfacturas::preparaEmpresa;

// The measured saves, on their own for callgrind's --toggle-collect.
__attribute__((noinline)) bool gravaMedidas(QSqlDatabase db, int linhas, int documentos, qint64& feitos, QString& erro)
{
    for (int i = 0; i < documentos; ++i)
        if (!benchfacturas::grava(db, linhas, feitos, erro))
            return false;
    return true;
}

bool corre(QSqlDatabase db, int linhas, int documentos, int aquecimento)
{
    QString erro;
    if (!preparaEmpresa(db, erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return false;
    }
    qint64 feitos = 0;
    for (int i = 0; i < aquecimento; ++i)
        if (!benchfacturas::grava(db, linhas, feitos, erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return false;
        }
    sqlite3* h = nullptr;
    if (db.driverName() == QLatin1String("QSQLITE") && !qEnvironmentVariableIsEmpty("OVINTRA_BENCH_INSTRUCOES")) {
        h = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        sqlite3_trace_v2(
            h, SQLITE_TRACE_STMT,
            [](unsigned, void*, void* p, void*) {
                char* texto = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
                std::printf("  %.200s\n", texto ? texto : sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
                sqlite3_free(texto);
                return 0;
            },
            nullptr);
    }
    QElapsedTimer t;
    t.start();
    const double c0 = benchfacturas::cpuAgora();
    if (!gravaMedidas(db, linhas, documentos, feitos, erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return false;
    }
    if (h)
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
    std::printf("%d line(s): %.1f us wall %.1f us CPU per document over %d documents\n", linhas,
                double(t.nsecsElapsed()) / 1e3 / documentos, (benchfacturas::cpuAgora() - c0) / documentos, documentos);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || (std::strcmp(argv[1], "sqlite") != 0 && std::strcmp(argv[1], "mariadb") != 0)) {
        std::fprintf(stderr, "bench_perfilgravacao sqlite|mariadb [linhas] [documentos] [aquecimento]\n");
        return 2;
    }
    const bool sqlite = std::strcmp(argv[1], "sqlite") == 0;
    const int linhas = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    const int documentos = argc > 3 ? std::max(1, atoi(argv[3])) : 200;
    const int aquecimento = argc > 4 ? std::max(0, atoi(argv[4])) : 20;
    bool ok = false;
    const QString conexao = QStringLiteral("bench_perfil");
    if (sqlite) {
        QTemporaryDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
            db.setDatabaseName(dir.filePath(QStringLiteral("programa.db")));
            db.open();
            ok = corre(db, linhas, documentos, aquecimento);
            db.close();
        }
        QSqlDatabase::removeDatabase(conexao);
        return ok ? 0 : 1;
    }
    if (!benchbases::mariaDBPedida()) {
        std::fprintf(stderr, "MariaDB: OVINTRA_TEST_MYSQL_PORT is not set\n");
        return 2;
    }
    const QString base = QStringLiteral("teste_bench_perfil");
    if (!benchbases::criaBaseMariaDB(base))
        return 1;
    {
        QSqlDatabase db = benchbases::ligaMariaDB(conexao, base);
        ok = corre(db, linhas, documentos, aquecimento);
        db.close();
    }
    QSqlDatabase::removeDatabase(conexao);
    benchbases::apagaBaseMariaDB({base});
    return ok ? 0 : 1;
}
