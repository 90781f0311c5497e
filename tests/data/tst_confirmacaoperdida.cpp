// A write whose connection goes at its commit, on a MariaDB server (testecorte): each write with
// an answer after its commit, whose COMMIT passes with its answer before the connection is cut
// for good, is told stored, the program going on, and the desk's next statement says that the
// server cannot be reached; each write with a run mark whose COMMIT is lost with its connection
// (its answer lost, it lost, or held by the network and let through later, or the server out of
// reach after it) is told what the database holds, "not stored" only once the lost session can
// commit no more. The one guard of a session's settings puts them back on every path.
// OVINTRA_USES_MARIADB
#include "CorteConfirmacaoTeste.h"

#include "data/DialectoLeituraCausal.h"
#include "support/Suites.h"

namespace tst_confirmacaoperdida {

class TstConfirmacaoPerdida : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void corteAposConfirmacao_data() { testecorte::linhasCorte(); }
    void corteAposConfirmacao()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::corta(testecorte::Escrita(escrita), guid);
    }

    // The one guard of a setting a write puts on its session (Dialecto::DefinicaoSessao) puts it
    // back on every path: a statement failing under it; a guard of the same setting inside it
    // (which does nothing) or of another value (whose own is put back first); the connection lost
    // under it and opened again by the next statement (a fresh session: nothing to put back); the
    // connection lost as it goes, so that the setting cannot be put back (the connection is then
    // opened again by the next statement, a fresh session).
    void definicaoSessao_data()
    {
        QTest::addColumn<QString>("caso");
        for (const char* c : {"falha por dentro", "a mesma por dentro", "outra por dentro", "ligação perdida por dentro",
                              "ligação perdida ao repor"})
            QTest::newRow(c) << QString::fromUtf8(c);
    }
    void definicaoSessao()
    {
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::OutraSecretaria outra(QStringLiteral("mata_sessao"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        const auto valor = [&] {
            QSqlQuery q(db);
            return ModBD::corre(q, QStringLiteral("SELECT @@SESSION.wsrep_sync_wait"), {}) && q.next() ? q.value(0).toInt() : -1;
        };
        const auto sessao = [&] { return testsupport::valor(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong(); };
        const QString v = QStringLiteral("wsrep_sync_wait");
        const qint64 antes = sessao();
        QCOMPARE(valor(), 0);
        {
            const Dialecto::DefinicaoSessao g(db, v, QStringLiteral("1"));
            OVINTRA_VERIFICA(g.falha());
            QCOMPARE(valor(), 1);
            if (caso == QLatin1String("falha por dentro")) {
                QSqlQuery q(db);
                QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT * FROM tabela_que_nao_ha"), {}));
            } else if (caso == QLatin1String("a mesma por dentro")) {
                { const Dialecto::DefinicaoSessao dentro(db, v, QStringLiteral("1")); }
                QCOMPARE(valor(), 1);
            } else if (caso == QLatin1String("outra por dentro")) {
                {
                    const Dialecto::DefinicaoSessao dentro(db, v, QStringLiteral("2"));
                    QCOMPARE(valor(), 2);
                }
                QCOMPARE(valor(), 1);
            } else if (caso == QString::fromUtf8("ligação perdida por dentro")) {
                OVINTRA_EXECUTA(outra.bd(), QStringLiteral("KILL CONNECTION ?"), {antes});
                QCOMPARE(valor(), 0);
            } else {
                OVINTRA_EXECUTA(outra.bd(), QStringLiteral("KILL CONNECTION ?"), {antes});
            }
        }
        QCOMPARE(valor(), 0);
        QCOMPARE(sessao() != antes, caso.startsWith(QString::fromUtf8("ligação perdida")));
        // A guard on the session as it is now sets it again.
        {
            const Dialecto::DefinicaoSessao g(db, v, QStringLiteral("1"));
            QCOMPARE(valor(), 1);
        }
        QCOMPARE(valor(), 0);
    }

    void confirmacaoIncerta_data() { testecorte::linhasIncerta(); }
    void confirmacaoIncerta()
    {
        QFETCH(int, escrita);
        QFETCH(int, perda);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::incerta(testecorte::Escrita(escrita), testecorte::Perda(perda), guid);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstConfirmacaoPerdida)

} // namespace tst_confirmacaoperdida
#include "tst_confirmacaoperdida.moc"
