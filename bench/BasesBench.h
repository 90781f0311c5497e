// The databases of the benchmarks: a company database on SQLite always, and on MariaDB when the
// OVINTRA_TEST_MYSQL_* variables name a server (the same variables as the tests).
//
//   return benchbases::correEmpresas(QStringLiteral("bench_x"), pasta.path(), preenche, regista,
//                                    QStringLiteral("%1 documents in each database").arg(n));
#pragma once

#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace benchbases {

// The layouts' account the OVINTRA_TEST_MYSQL_LAYOUT_* variables name, as the working context's:
// what a user query or a layout's own statement runs under on the server (its company's reading
// role, made by the administrator's procedure of scripts/papeis.sql).
inline void usaContaDosFormatos()
{
    ModMain::ctx().sUtilFormatosMySQL = qEnvironmentVariable("OVINTRA_TEST_MYSQL_LAYOUT_USER");
    ModMain::ctx().sPassFormatosMySQL = qEnvironmentVariable("OVINTRA_TEST_MYSQL_LAYOUT_PASSWORD");
}

// Whether the run has a MariaDB server.
inline bool mariaDBPedida()
{
    return !qEnvironmentVariableIsEmpty("OVINTRA_TEST_MYSQL_PORT");
}

// A connection of that name to a database of the server (empty: none chosen), opened.
inline QSqlDatabase ligaMariaDB(const QString& conexao, const QString& base)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conexao);
    const QString host = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_HOST"));
    db.setHostName(host.isEmpty() ? QStringLiteral("127.0.0.1") : host);
    db.setPort(qgetenv("OVINTRA_TEST_MYSQL_PORT").toInt());
    db.setUserName(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_USER")));
    db.setPassword(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_PASSWORD")));
    db.setDatabaseName(base);
    db.open();
    return db;
}

// Runs statements of the server's administration (databases made and dropped), in order, on a
// connection of their own; false at the first that fails.
inline bool administraMariaDB(const QStringList& instrucoes)
{
    const QString nome = QStringLiteral("bench_adm");
    bool ok = false;
    {
        QSqlDatabase adm = ligaMariaDB(nome, QString());
        QSqlQuery q(adm);
        ok = adm.isOpen();
        for (const QString& s : instrucoes)
            ok = ok && q.exec(s);
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

// An empty database of that name, made anew.
inline bool criaBaseMariaDB(const QString& base)
{
    return administraMariaDB({QStringLiteral("DROP DATABASE IF EXISTS ") + base,
                              QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(base)});
}

inline void apagaBaseMariaDB(const QStringList& bases)
{
    QStringList l;
    for (const QString& b : bases)
        l << QStringLiteral("DROP DATABASE IF EXISTS ") + b;
    administraMariaDB(l);
}

// Makes a company database "vrel1.db" in pastaSqlite (and "vrel_<prefixo>" on the server when
// there is one, or the name given), fills each with preenche, registers the benchmarks of each
// with regista (the kind "sqlite" or "mariadb"), runs them and removes what it made. The exit
// code of the program.
inline int correEmpresas(const QString& prefixo, const QString& pastaSqlite,
                         const std::function<bool(QSqlDatabase)>& preenche,
                         const std::function<void(const QString&, QSqlDatabase)>& regista, const QString& descricao,
                         const QString& baseServidor = {})
{
    const bool mariadb = mariaDBPedida();
    const QString base = baseServidor.isEmpty() ? QStringLiteral("vrel_") + prefixo : baseServidor;
    const QString nomeSqlite = prefixo;
    const QString nomeServidor = prefixo + QStringLiteral("_mariadb");
    int r = 0;
    {
        QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeSqlite);
        sqlite.setDatabaseName(pastaSqlite + QStringLiteral("/vrel1.db"));
        QSqlDatabase servidor;
        if (!sqlite.open() || !Dialecto::preparaSessao(sqlite) || !Esquema::criaEsquemaEmpresa(sqlite, false)
            || !preenche(sqlite)) {
            std::fprintf(stderr, "SQLite: %s\n", qPrintable(sqlite.lastError().text()));
            r = 1;
        } else {
            regista(QStringLiteral("sqlite"), sqlite);
            if (mariadb) {
                if (!criaBaseMariaDB(base)) {
                    std::fprintf(stderr, "MariaDB: no database\n");
                    r = 1;
                } else {
                    servidor = ligaMariaDB(nomeServidor, base);
                    if (!servidor.isOpen() || !Dialecto::preparaSessao(servidor)
                        || !Esquema::criaEsquemaEmpresa(servidor, false) || !preenche(servidor)) {
                        std::fprintf(stderr, "MariaDB: %s\n", qPrintable(servidor.lastError().text()));
                        r = 1;
                    } else {
                        regista(QStringLiteral("mariadb"), servidor);
                    }
                }
            }
        }
        if (r == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(descricao));
            benchmark::RunSpecifiedBenchmarks();
        }
        benchmark::ClearRegisteredBenchmarks();   // they hold copies of the connections
        benchmark::Shutdown();
        sqlite.close();
        if (servidor.isValid())
            servidor.close();
    }
    QSqlDatabase::removeDatabase(nomeSqlite);
    QSqlDatabase::removeDatabase(nomeServidor);
    if (mariadb)
        apagaBaseMariaDB({base});
    return r;
}

// Inserts `total` rows into a table in multi-row statements of 200, valores(i, v) appending
// row i's values (1-based) in the order of colunas. Tells the failure on stderr.
inline bool insereLotes(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int total,
                        const std::function<void(int, QVariantList&)>& valores)
{
    const int lote = 200;
    for (int inicio = 1; inicio <= total; inicio += lote) {
        const int n = std::min(lote, total - inicio + 1);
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

} // namespace benchbases
