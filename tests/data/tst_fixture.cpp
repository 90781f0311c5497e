// The database fixture works on every kind: SQLite always, MariaDB when the test command
// started the private server. A fixture statement that fails makes the test fail with the
// statement, its values and the driver's message, whichever form ran it; the form for helpers
// hands the failure back without failing anything. OVINTRA_USES_MARIADB
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace tst_fixture {

namespace {

// Set in the environment of the run of FixturaPartida that TstFixture starts.
constexpr const char* kPartida = "OVINTRA_TESTE_FIXTURA_PARTIDA";

const QString kInsercaoPartida = QStringLiteral("INSERT INTO tabela_inexistente (a, b) VALUES (?, ?)");

// The driver's own words for the missing table, per kind.
QString semTabela(const QString& tipo)
{
    return tipo == QLatin1String("sqlite") ? QStringLiteral("no such table: tabela_inexistente")
                                           : QStringLiteral("tabela_inexistente' doesn't exist");
}

} // namespace

// Slots with a deliberately broken fixture statement, one per form of the runner and one for the
// company fixture. They fail by design: TstFixture runs them in a child process and reads what
// they report; they are never part of the suite's own run.
class FixturaPartida : public QObject {
    Q_OBJECT
private slots:
    void executa_data() { testsupport::linhasTiposBD(); }
    void executa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_fixture"), QStringLiteral("partida"));
        if (!testsupport::executa(db, kInsercaoPartida, {7, QStringLiteral("x")}))
            qInfo("executa answered false");
    }

    void macro_data() { testsupport::linhasTiposBD(); }
    void macro()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_fixture"), QStringLiteral("partida"));
        OVINTRA_EXECUTA(db, kInsercaoPartida, {7, QStringLiteral("x")});
        qInfo("the slot went on");
    }

    void conta_data() { testsupport::linhasTiposBD(); }
    void conta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_fixture"), QStringLiteral("partida"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM tabela_inexistente")), 0);
    }

    // A company code the program refuses stops the company fixture at its creation step.
    void empresa_data() { testsupport::linhasTiposBD(); }
    void empresa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 1000);
        if (!empresa.aberta())
            qInfo("the company is not open");
    }
};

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
        QVERIFY(db.isOpen());
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nome VARCHAR(50))"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO t (id, nome) VALUES (?, ?)"), {1, QString::fromUtf8("Álvaro d'Ávila")});
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT nome FROM t")).toString(), QString::fromUtf8("Álvaro d'Ávila"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM t WHERE id = ?"), {2}), 0);
        auto q = testsupport::consulta(db, QStringLiteral("SELECT id FROM t"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());   // before its first row
        QCOMPARE(q->value(0).toInt(), 1);
        QVERIFY(!q->next());
    }

    // The form for helpers: the failure comes back with the statement, its values and the
    // driver's message, and the test goes on.
    void consultaDevolveFalha_data() { testsupport::linhasTiposBD(); }
    void consultaDevolveFalha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_fixture"), QStringLiteral("t"));
        const Resultado r = testsupport::consulta(db, kInsercaoPartida, {7, QVariant()});
        QVERIFY(!r);
        QVERIFY2(r.mensagem.startsWith(QStringLiteral("statement failed: ") + kInsercaoPartida + QStringLiteral("\nvalues: '7', NULL\n")),
                 qPrintable(r.mensagem));
        QVERIFY2(r.mensagem.contains(semTabela(tipo)), qPrintable(r.mensagem));
        QVERIFY(!QTest::currentTestFailed());
        // A closed connection is named as such.
        db.close();
        const Resultado fechada = testsupport::consulta(db, QStringLiteral("SELECT 1"));
        QVERIFY(!fechada);
        QVERIFY2(fechada.mensagem.contains(QStringLiteral("the connection \"t\" is not open")), qPrintable(fechada.mensagem));
    }

    // A broken fixture statement fails its test, with the statement, the values and the
    // driver's message, whichever form ran it: the statement forms in the slot and in a helper
    // (the macro ending the slot there), the read of one value, and the company fixture.
    void fixturaPartida_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("esperados");
        QTest::addColumn<QString>("ausente");
        for (const QString& tipo : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            const QString insercao = QStringLiteral("statement failed: ") + kInsercaoPartida
                + QStringLiteral("\nvalues: '7', 'x'\ndriver: ");
            QTest::newRow(qPrintable(tipo + QStringLiteral(":executa")))
                << QStringLiteral("executa") << tipo
                << QStringList{insercao, semTabela(tipo), QStringLiteral("executa answered false")} << QString();
            QTest::newRow(qPrintable(tipo + QStringLiteral(":OVINTRA_EXECUTA")))
                << QStringLiteral("macro") << tipo << QStringList{insercao, semTabela(tipo)}
                << QStringLiteral("the slot went on");
            QTest::newRow(qPrintable(tipo + QStringLiteral(":conta")))
                << QStringLiteral("conta") << tipo
                << QStringList{QStringLiteral("statement failed: SELECT COUNT(*) FROM tabela_inexistente\ndriver: "),
                               semTabela(tipo), QStringLiteral("tst_fixture.cpp(")}
                << QStringLiteral("BaseDados.cpp(");
            QTest::newRow(qPrintable(tipo + QStringLiteral(":EmpresaTeste")))
                << QStringLiteral("empresa") << tipo
                << QStringList{QString::fromUtf8("company fixture, creating the company database: Código de empresa "
                                                 "inválido: 1000"),
                               QStringLiteral("the company is not open")}
                << QString();
        }
    }
    void fixturaPartida()
    {
        QFETCH(QString, forma);
        QFETCH(QString, tipo);
        QFETCH(QStringList, esperados);
        QFETCH(QString, ausente);
        OVINTRA_REQUER_TIPO(tipo);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kPartida), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), testsupport::argumentosSuite({forma + QLatin1Char(':') + tipo}));
        QVERIFY(p.waitForFinished(300000));
        const QString saida = QString::fromUtf8(p.readAll());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 1, qPrintable(saida));   // one failed test
        QVERIFY2(saida.contains(QStringLiteral("FAIL!  : tst_fixture::FixturaPartida::%1(%2) ").arg(forma, tipo)), qPrintable(saida));
        for (const QString& e : esperados)
            QVERIFY2(saida.contains(e), qPrintable(e + QStringLiteral("\n----\n") + saida));
        if (!ausente.isEmpty())
            QVERIFY2(!saida.contains(ausente), qPrintable(saida));
    }

    // The company of a later test of the same kind is the one made for the first, put back as
    // it was made: what a test added, changed or removed in either database is gone, and the
    // counters start over. A company of the other key form, on the same database names, is a
    // company of its own; a table a test altered is gone too (on the server the company is
    // then made afresh).
    void empresaReposta_data() { testsupport::linhasTiposBD(); }
    void empresaReposta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        const QString excepcao = QStringLiteral("INSERT INTO excepcoes (util, tipo, valt) VALUES (?, ?, ?)");
        const QString ultimaExcepcao = QStringLiteral("SELECT MAX(chave) FROM excepcoes");
        {
            testsupport::EmpresaTeste e(tipo);
            QVERIFY(e.aberta());
            QSqlDatabase db = e.bd();
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcond")), 3);
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"),
                            {77, QStringLiteral("Nova")});
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelfam SET ART_FAMILIA = ? WHERE COD_FAMILIA = ?"),
                            {QStringLiteral("Mudada"), 1});
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcond WHERE CONDE_COD = ?"), {3});
            OVINTRA_EXECUTA(db, excepcao, {1, 1, QStringLiteral("a")});
            OVINTRA_EXECUTA(db, excepcao, {1, 1, QStringLiteral("b")});
            QCOMPARE(testsupport::conta(db, ultimaExcepcao), 2);
            OVINTRA_EXECUTA(e.principal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"),
                            {5, QStringLiteral("Cinco")});
            OVINTRA_EXECUTA(e.principal(), QStringLiteral("UPDATE setup SET versao = ?"), {-1});
        }
        auto verificaComoFeita = [](testsupport::EmpresaTeste& e) {
            QSqlDatabase db = e.bd();
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfam")), 1);
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ART_FAMILIA FROM vrelfam WHERE COD_FAMILIA = ?"), {1})
                         .toString(),
                     QStringLiteral("Diversos"));
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcond")), 3);
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM excepcoes")), 0);
            QCOMPARE(testsupport::conta(e.principal(), QStringLiteral("SELECT COUNT(*) FROM mainempresas")), 0);
            QVERIFY(testsupport::conta(e.principal(), QStringLiteral("SELECT versao FROM setup")) > 0);
        };
        {
            testsupport::EmpresaTeste e(tipo);
            QVERIFY(e.aberta());
            QVERIFY(e.reposta());
            verificaComoFeita(e);
            if (QTest::currentTestFailed())
                return;
            QSqlDatabase db = e.bd();
            OVINTRA_EXECUTA(db, excepcao, {1, 1, QStringLiteral("c")});
            QCOMPARE(testsupport::conta(db, ultimaExcepcao), 1);
        }
        {
            testsupport::EmpresaTeste g(tipo, true);
            QVERIFY(g.aberta());
            QCOMPARE(testsupport::conta(g.bd(), QStringLiteral("SELECT COUNT(*) FROM excepcoes")), 0);
            OVINTRA_EXECUTA(g.bd(), excepcao, {1, 1, QStringLiteral("d")});
        }
        {
            testsupport::EmpresaTeste e(tipo);
            QVERIFY(e.aberta());
            verificaComoFeita(e);
            if (QTest::currentTestFailed())
                return;
            OVINTRA_EXECUTA(e.bd(), QStringLiteral("ALTER TABLE vrelfam ADD COLUMN extra INTEGER"));
        }
        {
            testsupport::EmpresaTeste e(tipo);
            QVERIFY(e.aberta());
            QCOMPARE(e.reposta(), tipo == QLatin1String("sqlite"));
            verificaComoFeita(e);
            const Resultado coluna = testsupport::consulta(e.bd(), QStringLiteral("SELECT extra FROM vrelfam"));
            QVERIFY(!coluna);
        }
    }
};

static int correTstFixture(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(kPartida)) {
        FixturaPartida partida;
        return testsupport::executaTestes(&partida, argc, argv);
    }
    TstFixture t;
    return testsupport::executaTestes(&t, argc, argv);
}

OVINTRA_SUITE_PROPRIA(correTstFixture)

} // namespace tst_fixture
#include "tst_fixture.moc"
