// The nodes of the test cluster the test command starts (OVINTRA_TEST_GALERA_NODES, "host:port"
// separated by commas), the HAProxy it starts in front of them (OVINTRA_TEST_GALERA_PROXY), and
// a connection to one of them under the tests' account.
#pragma once

#include "data/DialectoExecucao.h"

#include <QTest>

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace testsupport::galera {

struct No {
    QString host;
    int porta = 0;
};

inline QList<No> nos()
{
    QList<No> r;
    for (const QString& s : QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_NODES")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype dois = s.lastIndexOf(QLatin1Char(':'));
        r << No{s.left(dois), s.mid(dois + 1).toInt()};
    }
    return r;
}

// The HAProxy in front of the nodes, as a node's address; none when the test command did not
// start one.
inline std::optional<No> proxy()
{
    const QString s = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_PROXY")).trimmed();
    const qsizetype dois = s.lastIndexOf(QLatin1Char(':'));
    if (dois <= 0)
        return std::nullopt;
    return No{s.left(dois), s.mid(dois + 1).toInt()};
}

// A connection named conexao to the node, on the database base (none: no database chosen),
// prepared as the program prepares its sessions when it opens.
inline QSqlDatabase liga(const No& no, const QString& conexao, const QString& base)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conexao);
    db.setHostName(no.host);
    db.setPort(no.porta);
    db.setUserName(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_USER")));
    db.setPassword(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_PASSWORD")));
    db.setDatabaseName(base);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    if (db.open())
        Dialecto::preparaSessao(db);
    return db;
}

// The program's own connections (its working context, the company fixture's server) go to the node.
inline void programaNo(const No& no)
{
    qputenv("OVINTRA_TEST_MYSQL_HOST", no.host.toLocal8Bit());
    qputenv("OVINTRA_TEST_MYSQL_PORT", QByteArray::number(no.porta));
}

inline void remove(const QString& conexao)
{
    {
        QSqlDatabase db = QSqlDatabase::database(conexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(conexao);
}

// Waits until the node has applied what the cluster committed before now (a database another
// node has just made among it): a causal read on a connection of its own (conexao), on no
// database. Empty when so, else why not.
inline QString esperaNo(const No& no, const QString& conexao)
{
    QString erro;
    {
        QSqlDatabase db = liga(no, conexao, QString());
        if (!db.isOpen())
            erro = db.lastError().text();
        for (const char* sql : {"SET SESSION wsrep_sync_wait = 15", "SELECT 1"}) {
            if (!erro.isEmpty())
                break;
            QSqlQuery q(db);
            if (!q.exec(QString::fromLatin1(sql)))
                erro = q.lastError().text();
        }
    }
    remove(conexao);
    return erro;
}

} // namespace testsupport::galera

// In a cluster suite's initTestCase: the nodes into destino, at least minimo of them; without
// them the suite is skipped, or fails when the test command promised a cluster.
#define OVINTRA_NOS_GALERA(destino, minimo)                                                         \
    do {                                                                                            \
        destino = testsupport::galera::nos();                                                       \
        if (destino.size() < (minimo)) {                                                            \
            if (!qgetenv("OVINTRA_TEST_REQUIRE_GALERA").isEmpty())                                  \
                QFAIL("the test command promised a Galera cluster, but it is not there");           \
            QSKIP("no Galera cluster was started for this run (OVINTRA_TEST_GALERA_NODES)");        \
        }                                                                                           \
    } while (false)
