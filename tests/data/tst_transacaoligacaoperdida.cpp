// A transaction on a connection whose session the server dropped (another connection kills it):
// begun after the loss, it opens the connection again and stores its rows once; lost after its
// first write, it is never carried on on a new session (the rows before the loss are not stored
// by the rows after it), and the connection opens again for the next statement. On MariaDB
// (OVINTRA_USES_MARIADB).
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Suites.h"

#include <QSqlQuery>
#include <QTest>

namespace tst_transacaoligacaoperdida {

namespace {

const QString kInsere = QStringLiteral("INSERT INTO ensaio_transaccao (n) VALUES (?)");

// Kills the connection's session from another desk; false when it had none.
bool corta(QSqlDatabase db, testsupport::OutraSecretaria& outra)
{
    const std::optional<ModBD::SessaoServidor> s = ModBD::sessaoDe(db.driver());
    if (!s || s->id == 0)
        return false;
    return bool(testsupport::consulta(outra.bd(), QStringLiteral("KILL CONNECTION %1").arg(s->id)));
}

} // namespace

class TstTransacaoLigacaoPerdida : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Begun right after the loss, before anything of it reached the server: the transaction
    // begins on a session opened again and its two rows are stored once.
    void comecadaAposCorte_data()
    {
        QTest::addColumn<bool>("comPrimeira");
        QTest::newRow("begun at once") << false;
        QTest::newRow("begun with its first statement") << true;
    }
    void comecadaAposCorte()
    {
        QFETCH(bool, comPrimeira);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE ensaio_transaccao (n INTEGER NOT NULL)"));
        testsupport::OutraSecretaria outra(QStringLiteral("corta_transaccao"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        QVERIFY(corta(db, outra));

        {
            Dialecto::Transacao t(db, comPrimeira);
            QVERIFY2(t.activa(), qPrintable(t.erro()));
            QSqlQuery q(db);
            QVERIFY2(ModBD::corre(q, kInsere, {1}), qPrintable(ModBD::falhaDe(q, db).mensagem));
            QVERIFY2(ModBD::corre(q, kInsere, {2}), qPrintable(ModBD::falhaDe(q, db).mensagem));
            QVERIFY2(t.confirma(), qPrintable(t.erro()));
        }
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM ensaio_transaccao")), 2);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT SUM(n) FROM ensaio_transaccao")), 3);
    }

    // Lost after its first write: the next write fails, the commit too, and nothing of it is
    // stored; the next statement opens the connection again.
    void perdidaAMeio_data()
    {
        QTest::addColumn<bool>("comPrimeira");
        QTest::newRow("begun at once") << false;
        QTest::newRow("begun with its first statement") << true;
    }
    void perdidaAMeio()
    {
        QFETCH(bool, comPrimeira);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE ensaio_transaccao (n INTEGER NOT NULL)"));
        testsupport::OutraSecretaria outra(QStringLiteral("corta_transaccao"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));

        {
            Dialecto::Transacao t(db, comPrimeira);
            QVERIFY2(t.activa(), qPrintable(t.erro()));
            QSqlQuery q(db);
            QVERIFY2(ModBD::corre(q, kInsere, {1}), qPrintable(ModBD::falhaDe(q, db).mensagem));
            QVERIFY(corta(db, outra));
            QVERIFY(!ModBD::corre(q, kInsere, {2}));
            QVERIFY(ModBD::falhaDe(q, db).ligacaoPerdida());
            // A read inside it is not run on a new session either.
            QSqlQuery l(db);
            QVERIFY(!ModBD::corre(l, QStringLiteral("SELECT COUNT(*) FROM ensaio_transaccao"), {}));
            QVERIFY(!t.confirma());
        }
        // The program's next statement opens the connection again and finds nothing of it.
        QSqlQuery q(db);
        QVERIFY2(ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM ensaio_transaccao"), {}) && q.next(),
                 qPrintable(ModBD::falhaDe(q, db).mensagem));
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(!ModBD::ligacaoMarcadaPerdida(db.driver()));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTransacaoLigacaoPerdida)

} // namespace tst_transacaoligacaoperdida
#include "tst_transacaoligacaoperdida.moc"
