/*
 * Checks that a password's hash is recognised as one, does not contain the password and tells
 * right attempts from wrong ones. A stored value can also be plain text: the same verifica then
 * answers CertaEmClaro instead of Certa, so a caller can tell the two apart. A name with nothing
 * stored goes through a fictitious hash, which must refuse what is typed.
 */
#include "base/Senhas.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_senhas {

class TstSenhas : public QObject {
    Q_OBJECT
private slots:
    void hash()
    {
        // The blanks around the password must not count, either here or in an attempt, while its
        // case must.
        const QString h = Senhas::cria(QStringLiteral(" Segredo1 "));
        QVERIFY(Senhas::eHash(h));
        QVERIFY(!h.contains(QStringLiteral("Segredo1")));
        QCOMPARE(Senhas::verifica(h, QStringLiteral("Segredo1")), Senhas::Verificacao::Certa);
        QCOMPARE(Senhas::verifica(h, QStringLiteral("  Segredo1")), Senhas::Verificacao::Certa);
        QCOMPARE(Senhas::verifica(h, QStringLiteral("segredo1")), Senhas::Verificacao::Errada);
        QCOMPARE(Senhas::verifica(h, QString()), Senhas::Verificacao::Errada);
        // The same password gives two different hashes, so an attempt can be checked only through
        // verifica, never by comparing hashes.
        QVERIFY(Senhas::cria(QStringLiteral("x")) != Senhas::cria(QStringLiteral("x")));
    }

    // An unknown name's check verifies against a hash that is there from the start, of no
    // password that can be typed, with the costs of every new hash: its time is a stored
    // hash's, the run's first check included.
    void semGuardada()
    {
        const QString ficticio = Senhas::hashFicticio();
        QVERIFY(Senhas::eHash(ficticio));
        // Fields 1 to 3 between the dollar signs, counted from 0: "a$b$c$d$e" gives "b$c$d".
        const auto custos = [](const QString& h) { return h.section(QLatin1Char('$'), 1, 3); };
        QCOMPARE(custos(ficticio), custos(Senhas::cria(QStringLiteral("x"))));
        QCOMPARE(Senhas::hashFicticio(), ficticio);
        // The fictitious hash typed as the password fails too.
        for (const QString& t : {QString(), QStringLiteral("x"), ficticio})
            QCOMPARE(Senhas::verificaSemGuardada(t), Senhas::Verificacao::Errada);
    }

    void emClaro_data()
    {
        QTest::addColumn<QString>("guardada");
        QTest::addColumn<QString>("tentativa");
        QTest::addColumn<bool>("certa");
        QTest::newRow("igual") << "abc" << "abc" << true;
        QTest::newRow("espaços à volta") << "abc " << " abc" << true;
        QTest::newRow("outra caixa") << "abc" << "ABC" << false;
        // An empty stored password accepts an empty attempt, whereas a hash refuses it.
        QTest::newRow("vazia") << "" << "" << true;
        QTest::newRow("vazia errada") << "" << "x" << false;
    }
    void emClaro()
    {
        QFETCH(QString, guardada);
        QFETCH(QString, tentativa);
        QFETCH(bool, certa);
        QCOMPARE(Senhas::verifica(guardada, tentativa),
                 certa ? Senhas::Verificacao::CertaEmClaro : Senhas::Verificacao::Errada);
    }
};

OVINTRA_SUITE_SEM_APLICACAO(TstSenhas)

} // namespace tst_senhas
#include "tst_senhas.moc"
