// Every statement of the program with values goes through the dialect module's runner
// (Dialecto::corre), which on the MySQL kind sends plain text: no source file of the program
// prepares a statement or binds a value itself, except the dialect module's runner and the
// runner of a layout's own SELECT, which lets the server prepare it to refuse one that writes.
// The driver's calls that are no statements go through the connection's health module.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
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
        // QSqlDatabase::tables() and primaryIndex(), and record() with a table's name (a query's
        // record() takes none).
        static const QRegularExpression proibido(
            QStringLiteral("(\\.|->)(tables|primaryIndex)\\s*\\(|(\\.|->)record\\s*\\(\\s*[^)\\s]"));
        int ficheiros = 0;
        const QStringList r = achados(proibido, {QStringLiteral("src/data/SaudeLigacao.cpp")}, &ficheiros);
        QVERIFY(ficheiros > 50);
        QVERIFY2(r.isEmpty(), qPrintable(r.join(QLatin1Char('\n'))));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstInstrucoes)

} // namespace tst_instrucoes
#include "tst_instrucoes.moc"
