// Every statement of the program with values goes through the dialect module's runner
// (Dialecto::corre), which on the MySQL kind sends plain text: no source file of the program
// prepares a statement or binds a value itself, except the dialect module's runner and the
// runner of a layout's own SELECT, which lets the server prepare it to refuse one that writes.
// The driver's calls that are no statements go through the connection's health module.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include "LeitorTokens.h"
#include "support/Suites.h"

namespace tst_instrucoes {

namespace {

// The lines of the program's sources (under src, but for the files allowed) that match the
// expression and are no comment, each as "file:line: text"; how many files were read.
QStringList achados(const QRegularExpression& proibido, const QStringList& permitidos, int* ficheiros)
{
    const QString raiz = QString::fromLocal8Bit(qgetenv("OVINTRA_SOURCE_DIR"));
    QStringList r;
    *ficheiros = 0;
    QDirIterator it(raiz + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString relativo = caminho.mid(raiz.size() + 1);
        ++*ficheiros;
        if (permitidos.contains(relativo))
            continue;
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) {
            r << relativo + QStringLiteral(": not readable");
            continue;
        }
        int linha = 0;
        while (!f.atEnd()) {
            ++linha;
            const QString l = QString::fromUtf8(f.readLine());
            if (proibido.match(l).hasMatch() && !l.trimmed().startsWith(QLatin1String("//")))
                r << QStringLiteral("%1:%2: %3").arg(relativo).arg(linha).arg(l.trimmed());
        }
    }
    return r;
}

// The lines of the driver's calls that are no statements in a source's tokens:
// QSqlDatabase::tables() and primaryIndex(), and record() with a table's name (a query's
// record() takes none), however the call is laid out over lines.
QList<int> chamadasAoDriver(const QList<arquitectura::Token>& t)
{
    QList<int> r;
    for (qsizetype k = 0; k + 2 < t.size(); ++k) {
        if ((t.at(k).texto != QLatin1String(".") && t.at(k).texto != QLatin1String("->")) || t.at(k + 2).texto != QLatin1String("("))
            continue;
        const QString& nome = t.at(k + 1).texto;
        if (nome == QLatin1String("tables") || nome == QLatin1String("primaryIndex")
            || (nome == QLatin1String("record") && k + 3 < t.size() && t.at(k + 3).texto != QLatin1String(")")))
            r << t.at(k + 1).linha;
    }
    return r;
}

} // namespace

class TstInstrucoes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!qEnvironmentVariableIsEmpty("OVINTRA_SOURCE_DIR"), "OVINTRA_SOURCE_DIR is not set"); }

    void semPreparacaoForaDoDialecto()
    {
        static const QRegularExpression proibido(QStringLiteral("\\.prepare\\s*\\(|addBindValue\\s*\\(|\\bbindValue\\s*\\("));
        int ficheiros = 0;
        const QStringList r = achados(proibido, {QStringLiteral("src/data/DialectoExecucao.cpp"), QStringLiteral("src/data/ConsultaLayout.cpp")},
                                      &ficheiros);
        QVERIFY(ficheiros > 50);
        QVERIFY2(r.isEmpty(), qPrintable(r.join(QLatin1Char('\n'))));
    }

    // A connection's tables, a table's columns and its primary key are asked of the driver
    // through the connection's health module alone (ModBD::tabelas, registo, chavePrimaria),
    // which never hands it a connection that is not open: the MySQL driver reaches a handle that
    // is gone on a connection it closed.
    void chamadasAoDriverPelaSaude()
    {
        const QString raiz = QString::fromLocal8Bit(qgetenv("OVINTRA_SOURCE_DIR"));
        QStringList r;
        int ficheiros = 0;
        QDirIterator it(raiz + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            const QString relativo = caminho.mid(raiz.size() + 1);
            ++ficheiros;
            if (relativo == QLatin1String("src/data/SaudeLigacao.cpp"))
                continue;
            QFile f(caminho);
            if (!f.open(QIODevice::ReadOnly)) {
                r << relativo + QStringLiteral(": not readable");
                continue;
            }
            for (int linha : chamadasAoDriver(arquitectura::tokens(QString::fromUtf8(f.readAll()))))
                r << QStringLiteral("%1:%2").arg(relativo).arg(linha);
        }
        QVERIFY(ficheiros > 50);
        QVERIFY2(r.isEmpty(), qPrintable(r.join(QLatin1Char('\n'))));
    }

    // The check above reads the sources as the compiler does: a call laid out over two lines is
    // found on the line of its name, and a call's text in a comment or a literal is none.
    void chamadasAoDriverComoOCompilador_data()
    {
        QTest::addColumn<QString>("fonte");
        QTest::addColumn<QList<int>>("linhas");
        QTest::newRow("numa linha") << QStringLiteral("db.tables();") << QList<int>{1};
        QTest::newRow("ponto na linha seguinte") << QStringLiteral("auto t = db\n    .tables(QSql::Views);") << QList<int>{2};
        QTest::newRow("seta no fim da linha") << QStringLiteral("d->\nprimaryIndex(t);") << QList<int>{2};
        QTest::newRow("parêntese na linha seguinte") << QStringLiteral("db.primaryIndex\n  (t);") << QList<int>{1};
        QTest::newRow("tabela na linha seguinte") << QStringLiteral("const auto r = db.record(\n    tabela);") << QList<int>{1};
        QTest::newRow("registo de uma consulta") << QStringLiteral("q.record();\nq.record(\n);") << QList<int>{};
        QTest::newRow("em comentários")
            << QStringLiteral("// db.tables()\n/* db.\ntables() */ x = 1; // db.primaryIndex(t)") << QList<int>{};
        QTest::newRow("em literais")
            << QStringLiteral("s = \"db.tables()\"; c = '('; r = R\"x(db.\nrecord(t))x\";\ndb.tables();") << QList<int>{3};
        QTest::newRow("depois de aspas escapadas") << QStringLiteral("s = \"a\\\"b\"; db.tables();") << QList<int>{1};
        QTest::newRow("depois de um número com separadores") << QStringLiteral("n = 1'000;\ndb.tables();") << QList<int>{2};
        QTest::newRow("outro nome") << QStringLiteral("db.tablesDe(x); db.recordCount(t);") << QList<int>{};
    }
    void chamadasAoDriverComoOCompilador()
    {
        QFETCH(QString, fonte);
        QFETCH(QList<int>, linhas);
        QCOMPARE(chamadasAoDriver(arquitectura::tokens(fonte)), linhas);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstInstrucoes)

} // namespace tst_instrucoes
#include "tst_instrucoes.moc"
