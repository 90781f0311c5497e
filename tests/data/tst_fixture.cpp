// The database fixture works on every kind: SQLite always, MariaDB when the test command
// started the private server. OVINTRA_USES_MARIADB
#include "data/Dialecto.h"
#include "support/BaseDados.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class TstFixture : public QObject {
    Q_OBJECT
private slots:
    void baseVazia_data() { testsupport::linhasTiposBD(); }
    void baseVazia()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QVERIFY(inst.valida());
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_fixture"), QStringLiteral("t"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nome VARCHAR(50))")),
                 qPrintable(q.lastError().text()));
        QVERIFY2(Dialecto::corre(q, QStringLiteral("INSERT INTO t (id, nome) VALUES (?, ?)"),
                                 {1, QString::fromUtf8("Álvaro d'Ávila")}),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("SELECT nome FROM t")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString::fromUtf8("Álvaro d'Ávila"));
    }
};

QTEST_GUILESS_MAIN(TstFixture)
#include "tst_fixture.moc"
