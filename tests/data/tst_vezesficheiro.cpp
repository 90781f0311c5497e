// The turns of write transactions on an SQLite file (Dialecto::Transacao) and SQLite's own locks
// of the file, which the first in line takes through SQLite's layer behind the connection's
// back: a write transaction keeps every other writer out for as long as it is open, however the
// connection's file is locked when it begins (write-ahead logging as the program prepares it, or
// a connection that left it since); one asked for inside another on the same connection is
// refused at once, as SQLite refuses it, never after waiting for a desk that waits for it; and
// however a write transaction ends, its turn goes with it. The other desks are plain SQLite
// connections: another copy of the program, or any program on the computer, as the file's locks
// see it. SQLite alone (a server has no such locks).
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "support/BaseDados.h"
#include "support/Suites.h"

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace tst_vezesficheiro {

namespace {

using Dialecto::TipoBD;

// A connection of the program on the file, opened and prepared as the program prepares its own.
class Ligacao {
public:
    Ligacao(const QString& ficheiro, const QString& prefixo)
        : m_nome(prefixo)
    {
        m_db = QSqlDatabase::addDatabase(Dialecto::driverDe(TipoBD::SQLite), m_nome.nome());
        m_db.setDatabaseName(ficheiro);
        m_preparada = m_db.open() && Dialecto::preparaSessao(m_db);
    }
    ~Ligacao()
    {
        m_db.close();
        m_db = QSqlDatabase();
    }
    bool preparada() const { return m_preparada; }
    QSqlDatabase bd() const { return m_db; }

private:
    ModBD::LigacaoTemporaria m_nome;
    QSqlDatabase m_db;
    bool m_preparada = false;
};

struct FechaSqlite {
    void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
using Sqlite = std::unique_ptr<sqlite3, FechaSqlite>;

// Another desk's connection on the file, which never waits for a lock.
Sqlite outroPosto(const QString& ficheiro)
{
    sqlite3* d = nullptr;
    sqlite3_open_v2(QFile::encodeName(ficheiro).constData(), &d, SQLITE_OPEN_READWRITE, nullptr);
    return Sqlite(d);
}

// The connection's file as SQLite's layer holds it open.
sqlite3_file* ficheiroDe(sqlite3* d)
{
    sqlite3_file* f = nullptr;
    return sqlite3_file_control(d, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK ? f : nullptr;
}

} // namespace

class TstVezesFicheiro : public QObject {
    Q_OBJECT
private slots:
    // Another desk's write is refused for as long as a write transaction is open on the file:
    // on a connection in write-ahead logging as preparaSessao leaves it, and on one that has left
    // it since (a rollback journal, or locking the file for itself alone), whose own lock the
    // turn's reserved lock must neither give away nor undo. The transaction's row is then
    // stored whole and the file sound.
    void escritaSoDeUm_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("registo antecipado") << QString();
        QTest::newRow("diario de reversao") << QStringLiteral("PRAGMA journal_mode = DELETE");
        QTest::newRow("so para si") << QStringLiteral("PRAGMA locking_mode = EXCLUSIVE");
    }
    void escritaSoDeUm()
    {
        QFETCH(QString, modo);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString ficheiro = pasta.filePath(QStringLiteral("vezes.db"));
        Ligacao a(ficheiro, QStringLiteral("vezes"));
        QVERIFY(a.preparada());
        OVINTRA_EXECUTA(a.bd(), QStringLiteral("CREATE TABLE t (v INTEGER)"));
        if (!modo.isEmpty())
            OVINTRA_EXECUTA(a.bd(), modo);
        {
            Dialecto::Transacao t(a.bd());
            QVERIFY2(t.activa(), qPrintable(t.erro()));
            OVINTRA_EXECUTA(a.bd(), QStringLiteral("INSERT INTO t (v) VALUES (1)"));
            {
                Sqlite b = outroPosto(ficheiro);
                QVERIFY(b);
                const int rc = sqlite3_exec(b.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                QVERIFY2(rc == SQLITE_BUSY, qPrintable(QStringLiteral("BEGIN IMMEDIATE of another desk: %1 %2")
                                                           .arg(rc)
                                                           .arg(QString::fromUtf8(sqlite3_errmsg(b.get())))));
            }
            QVERIFY2(t.confirma(), qPrintable(t.erro()));
        }
        QCOMPARE(testsupport::valor(a.bd(), QStringLiteral("SELECT group_concat(v) FROM t")).toString(), QStringLiteral("1"));
        QCOMPARE(testsupport::valor(a.bd(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A write transaction asked for on a connection inside one already is refused at once with
    // SQLite's own answer, not as a busy file after a wait, while a desk of another copy of the
    // program waits for the file holding its reserved lock (as the first of that copy's desks in
    // line holds it): that desk waits for this connection's write, which waits for nothing.
    void dentroDeOutra()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString ficheiro = pasta.filePath(QStringLiteral("vezes.db"));
        Ligacao a(ficheiro, QStringLiteral("vezes"));
        QVERIFY(a.preparada());
        OVINTRA_EXECUTA(a.bd(), QStringLiteral("CREATE TABLE t (v INTEGER)"));
        Dialecto::Transacao fora(a.bd());
        QVERIFY2(fora.activa(), qPrintable(fora.erro()));
        Sqlite espera = outroPosto(ficheiro);
        QVERIFY(espera);
        sqlite3_file* f = ficheiroDe(espera.get());
        QVERIFY(f && f->pMethods);
        QCOMPARE(f->pMethods->xLock(f, SQLITE_LOCK_SHARED), SQLITE_OK);
        QCOMPARE(f->pMethods->xLock(f, SQLITE_LOCK_RESERVED), SQLITE_OK);

        Dialecto::Transacao dentro(a.bd());
        QVERIFY(!dentro.activa());
        QVERIFY2(!Dialecto::erroConflito(dentro.erroBD(), TipoBD::SQLite),
                 qPrintable(dentro.erroBD().nativeErrorCode() + QLatin1Char(' ') + dentro.erroBD().text()));
        QCOMPARE(dentro.erroBD().nativeErrorCode(), QStringLiteral("1"));

        f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
        OVINTRA_EXECUTA(a.bd(), QStringLiteral("INSERT INTO t (v) VALUES (1)"));
        QVERIFY2(fora.confirma(), qPrintable(fora.erro()));
        QCOMPARE(testsupport::conta(a.bd(), QStringLiteral("SELECT COUNT(*) FROM t")), 1);
    }

    // However a write transaction ends, its turn goes with it: committed, rolled back, gone
    // without either, its commit refused (and rolled back), its connection closed while it was
    // open. The next desk's write on the file then begins with no one in line before it, and
    // its row is stored.
    void vezLargada_data()
    {
        QTest::addColumn<QString>("fim");
        QTest::newRow("confirmada") << QStringLiteral("confirma");
        QTest::newRow("desfeita") << QStringLiteral("desfaz");
        QTest::newRow("largada aberta") << QString();
        QTest::newRow("confirmacao recusada") << QStringLiteral("recusada");
        QTest::newRow("ligacao fechada") << QStringLiteral("fechada");
    }
    void vezLargada()
    {
        QFETCH(QString, fim);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString ficheiro = pasta.filePath(QStringLiteral("vezes.db"));
        Ligacao a(ficheiro, QStringLiteral("vezes"));
        Ligacao b(ficheiro, QStringLiteral("vezes"));
        QVERIFY(a.preparada() && b.preparada());
        OVINTRA_EXECUTA(a.bd(), QStringLiteral("CREATE TABLE pai (id INTEGER PRIMARY KEY)"));
        OVINTRA_EXECUTA(a.bd(), QStringLiteral("CREATE TABLE t (v INTEGER REFERENCES pai (id) DEFERRABLE INITIALLY DEFERRED)"));
        OVINTRA_EXECUTA(a.bd(), QStringLiteral("PRAGMA foreign_keys = ON"));
        {
            Dialecto::Transacao t(a.bd());
            QVERIFY2(t.activa(), qPrintable(t.erro()));
            QCOMPARE(Dialecto::escritasNaVez(b.bd()), 1);
            OVINTRA_EXECUTA(a.bd(), QStringLiteral("INSERT INTO t (v) VALUES (?)"), {fim == QLatin1String("recusada") ? 9 : QVariant()});
            if (fim == QLatin1String("confirma"))
                QVERIFY2(t.confirma(), qPrintable(t.erro()));
            else if (fim == QLatin1String("recusada"))
                QVERIFY(!t.confirma() && t.falhouConfirmacao());
            else if (fim == QLatin1String("desfaz"))
                t.desfaz();
            else if (fim == QLatin1String("fechada"))
                a.bd().close();
        }
        QCOMPARE(Dialecto::escritasNaVez(b.bd()), 0);
        Dialecto::Transacao seguinte(b.bd());
        QVERIFY2(seguinte.activa(), qPrintable(seguinte.erro()));
        OVINTRA_EXECUTA(b.bd(), QStringLiteral("INSERT INTO t (v) VALUES (NULL)"));
        QVERIFY2(seguinte.confirma(), qPrintable(seguinte.erro()));
        QCOMPARE(testsupport::conta(b.bd(), QStringLiteral("SELECT COUNT(*) FROM t")), fim == QLatin1String("confirma") ? 2 : 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstVezesFicheiro)

} // namespace tst_vezesficheiro
#include "tst_vezesficheiro.moc"
