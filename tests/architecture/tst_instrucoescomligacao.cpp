// Every statement the program runs on a company's or the main database's connection goes
// through the statement runner of the data services (ModBD::corre), whose connection health
// check opens a lost connection again before the statement and marks the loss a statement meets:
// a statement run straight through the query (QSqlQuery::exec with its text, or execBatch), or
// through the dialect's runner (Dialecto::corre) that the program's wraps, skips both, so that a
// connection lost once stays lost for every statement after it. The calls are
// read as the compiler reads them (tokens, across lines, comments and string literals left out),
// not line by line. The few left run on a connection of their own that no other statement uses:
// the runner itself, the session read as a connection opens, a layout's own read-only
// connection, and the restore's and backup's own connections.
#include "LeitorTokens.h"
#include "support/Suites.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>

namespace tst_instrucoescomligacao {

namespace {

// The source's tokens as the compiler reads them (LeitorTokens.h), their texts only.
QStringList tokens(const QString& fonte)
{
    QStringList r;
    for (const arquitectura::Token& t : arquitectura::tokens(fonte))
        r << t.texto;
    return r;
}

// How many statements the source runs around the runner: straight through a query (a member
// call exec(...) with an argument, the text, or execBatch(...)), or through the dialect's own
// runner (Dialecto::corre, correNomeado, correRepetida), which knows nothing of the connection's
// health; in a file of the dialect module (doDialecto), its runner called by its bare name too.
// An event loop's exec with its flags is no statement; a dialog's exec() takes none.
int execucoesCruas(const QString& fonte, bool doDialecto = false)
{
    const QStringList t = tokens(fonte);
    int n = 0;
    static const QStringList executores{QStringLiteral("corre"), QStringLiteral("correNomeado"), QStringLiteral("correRepetida")};
    for (qsizetype i = 1; i + 2 < t.size(); ++i) {
        const QString& antes = t.at(i - 1);
        if (t.at(i + 1) != QLatin1String("("))
            continue;
        if (executores.contains(t.at(i))) {
            if (antes == QLatin1String("::") ? (i >= 2 && t.at(i - 2) == QLatin1String("Dialecto"))
                                             : (doDialecto && antes != QLatin1String(".") && antes != QLatin1String("->")
                                                && antes != QLatin1String("bool")))
                ++n;
            continue;
        }
        if (antes != QLatin1String(".") && antes != QLatin1String("->"))
            continue;
        if (t.at(i) == QLatin1String("execBatch")) {
            ++n;
            continue;
        }
        if (t.at(i) != QLatin1String("exec") || t.at(i + 2) == QLatin1String(")") || t.at(i + 2) == QLatin1String("QEventLoop"))
            continue;
        ++n;
    }
    return n;
}

} // namespace

class TstInstrucoesComLigacao : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!qEnvironmentVariableIsEmpty("OVINTRA_SOURCE_DIR"), "OVINTRA_SOURCE_DIR is not set"); }

    // The reading itself, on small sources: a call split over lines, through a pointer, on a
    // temporary query, in a comment or a literal.
    void leitura_data()
    {
        QTest::addColumn<QString>("fonte");
        QTest::addColumn<bool>("doDialecto");
        QTest::addColumn<int>("cruas");
        QTest::newRow("one line") << QStringLiteral("if (!q.exec(QStringLiteral(\"SELECT 1\"))) return;") << false << 1;
        QTest::newRow("over lines") << QStringLiteral("q\n    .exec(\n        QStringLiteral(\"SELECT 1\"));") << false << 1;
        QTest::newRow("pointer") << QStringLiteral("m_q->exec(m_sql);") << false << 1;
        QTest::newRow("temporary query") << QStringLiteral("QSqlQuery(db).exec(sql);") << false << 1;
        QTest::newRow("batch") << QStringLiteral("q.execBatch();") << false << 1;
        QTest::newRow("spaces") << QStringLiteral("q . exec ( sql ) ;") << false << 1;
        QTest::newRow("through the runner") << QStringLiteral("ModBD::corre(q, QStringLiteral(\"SELECT 1\"), {});") << false << 0;
        QTest::newRow("dialog") << QStringLiteral("if (dialogo.exec() != QDialog::Accepted) return;") << false << 0;
        QTest::newRow("event loop") << QStringLiteral("espera.exec(QEventLoop::ExcludeUserInputEvents);") << false << 0;
        QTest::newRow("line comment") << QStringLiteral("// q.exec(sql);\nint a;") << false << 0;
        QTest::newRow("block comment") << QStringLiteral("/* q.exec(sql);\n p->exec(s); */ int a;") << false << 0;
        QTest::newRow("literal") << QStringLiteral("const char* s = \"q.exec(sql)\";") << false << 0;
        QTest::newRow("dialect's runner") << QStringLiteral("if (!Dialecto::corre(q, sql, {})) return;") << false << 1;
        QTest::newRow("dialect's named runner") << QStringLiteral("Dialecto::correNomeado(q, sql, p);") << false << 1;
        QTest::newRow("bare runner elsewhere") << QStringLiteral("if (!corre(q, sql, {})) return;") << false << 0;
        QTest::newRow("bare runner in the dialect") << QStringLiteral("if (!corre(q, sql, {})) return;") << true << 1;
        QTest::newRow("runner declared in the dialect") << QStringLiteral("bool corre(QSqlQuery& q, const QString& sql);") << true << 0;
        QTest::newRow("program's runner in the dialect") << QStringLiteral("ModBD::corre(q, sql, {});") << true << 0;
        QTest::newRow("escaped quote") << QStringLiteral("const char* s = \"a \\\" q.exec(sql)\"; q.exec(t);") << false << 1;
    }
    void leitura()
    {
        QFETCH(QString, fonte);
        QFETCH(bool, doDialecto);
        QFETCH(int, cruas);
        QCOMPARE(execucoesCruas(fonte, doDialecto), cruas);
    }

    void semExecucaoCrua()
    {
        // The statements run straight on a connection of their own, each file's count.
        const QMap<QString, int> proprias{
            // The dialect's runner itself: the text of a statement, its transaction's beginning
            // and end.
            {QStringLiteral("src/data/DialectoExecucao.cpp"), 11},
            // The runner of the data services, around the dialect's: a repeated statement on a
            // file database, which has no connection to lose.
            {QStringLiteral("src/data/ResultadoBD.cpp"), 1},
            // The session of a connection as it is opened, read by the health module itself.
            {QStringLiteral("src/data/SaudeLigacao.cpp"), 3},
            // A layout's own read-only connection: its time limit, its read-only transaction.
            {QStringLiteral("src/data/ConsultaLayout.cpp"), 3},
            // The restore's and backup's own connections (the server's, the staging database's,
            // the file being written or read, the main database's for the guard and the mark).
            {QStringLiteral("src/data/administracao/Copias.cpp"), 23},
            {QStringLiteral("src/data/administracao/GuardaCopia.cpp"), 16},
            {QStringLiteral("src/data/administracao/TrocaCopia.cpp"), 9},
            {QStringLiteral("src/data/administracao/EscritorCopia.cpp"), 9},
        };
        const QString raiz = QString::fromLocal8Bit(qgetenv("OVINTRA_SOURCE_DIR"));
        QStringList achados;
        int ficheiros = 0;
        QDirIterator it(raiz + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            const QString relativo = caminho.mid(raiz.size() + 1);
            QFile f(caminho);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(relativo));
            ++ficheiros;
            const bool doDialecto = relativo.startsWith(QLatin1String("src/data/Dialecto"));
            const int n = execucoesCruas(QString::fromUtf8(f.readAll()), doDialecto);
            const int permitidas = proprias.value(relativo, 0);
            if (n > permitidas)
                achados << QStringLiteral("%1: %2 statement(s) run around the runner, %3 allowed").arg(relativo).arg(n).arg(permitidas);
        }
        QVERIFY(ficheiros > 50);
        QVERIFY2(achados.isEmpty(), qPrintable(achados.join(QLatin1Char('\n'))));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstInstrucoesComLigacao)

} // namespace tst_instrucoescomligacao
#include "tst_instrucoescomligacao.moc"
