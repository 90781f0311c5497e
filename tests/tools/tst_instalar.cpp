// The demo installation as the README's command makes it: the installation tool lays it out,
// and the main program's first start on it shows the navigation panel with its four trees and
// the demo company's dynamic-tables menu.
#include "data/ModBD.h"
#include "platform/Barras.h"
#include "base/Configuracao.h"
#include "base/ModMain.h"
#include "base/Texto1252.h"
#include "shell/EstadoPrograma.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace tst_instalar {

class TstInstalar : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void demo()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ferramenta = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/ovintra-instalar");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OVINTRA_PASSWORD_ADMIN"), QStringLiteral("demo"));
        p.setProcessEnvironment(env);
        p.start(ferramenta, {dir.path(), QStringLiteral("--demo")});
        QVERIFY2(p.waitForFinished(120000), qPrintable(ferramenta));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // The first login's user name and password, said as a sentence.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                 QStringLiteral("Entre no programa com o utilizador \"Zelbor\" e a password \"demo\"."));
        // The default layouts are there without an install step.
        const QDir layouts(QDir(dir.path()).filePath(QStringLiteral("Erps")));
        const QStringList origem =
            QDir(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts")).entryList({QStringLiteral("*.rpx")}, QDir::Files);
        QVERIFY(!origem.isEmpty());
        QCOMPARE(layouts.entryList({QStringLiteral("*.rpx")}, QDir::Files), origem);

        // The state file: the demo company, the automatic date and the panel shown.
        const QString programa = QDir(dir.path()).filePath(QStringLiteral("Ovintra"));
        const auto linhas = Texto1252::leLinhas(EstadoPrograma::caminho(programa));
        QVERIFY(linhas);
        QCOMPARE(linhas->size(), 4);
        QCOMPARE(linhas->at(0), QStringLiteral("TPData=D"));
        QCOMPARE(linhas->at(1), QStringLiteral("DefEmp=1"));
        QVERIFY(linhas->at(2).startsWith(QStringLiteral("ACData=")));
        QCOMPARE(linhas->at(3), QStringLiteral("Navegador=%1").arg(EstadoPrograma::kLarguraNavegador));

        // The main program's first start there, the administrator logged in.
        ModMain::reiniciaContexto();
        ModMain::Contexto& c = ModMain::ctx();
        c.sAppPath = programa;
        c.sIniFicheiro = programa + QStringLiteral("/../tivorn.ini");
        ModMain::LeIni();
        c.iCodUtil = 1;
        c.sNomeUtil = QStringLiteral("Zelbor");
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        testsupport::PromptRoteiro prompt;
        FrmMain m;
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        m.Carrega();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QVERIFY(m.Abar->bandaVisivel(QStringLiteral("Navegador")));
        QCOMPARE(m.Abar->larguraBanda(QStringLiteral("Navegador")), EstadoPrograma::kLarguraNavegador);
        QVERIFY(m.Nav);
        QCOMPARE(m.Nav->tvList(0)->topLevelItemCount(), 6);
        QCOMPARE(m.Nav->tvList(1)->topLevelItemCount(), 3);
        QCOMPARE(m.Nav->tvList(2)->topLevelItemCount(), 1);
        QCOMPARE(m.Nav->tvList(3)->topLevelItemCount(), 5);
        QVERIFY(m.Abar->accoes(208).first()->isVisible());

        // The files that hold secrets are their owner's only: the configuration (the servers'
        // passwords), the main database (the users' hashes), the company's, and the logs SQLite
        // keeps beside them while the program has them open.
        const QFileDevice::Permissions alheias = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QDir dados(QDir(dir.path()).filePath(QStringLiteral("Dados")));
        QStringList secretos{QDir(dir.path()).filePath(QStringLiteral("tivorn.ini"))};
        for (const QString& f : dados.entryList(QDir::Files | QDir::Hidden))
            secretos << dados.filePath(f);
        for (const char* f : {"tivorn.db", "tivorn.db-wal", "tivorn.db-shm", "vrel1.db", "vrel1.db-wal", "vrel1.db-shm"})
            QVERIFY2(secretos.contains(dados.filePath(QString::fromLatin1(f))), qPrintable(secretos.join(QLatin1Char(' '))));
        for (const QString& f : std::as_const(secretos)) {
            const QFileDevice::Permissions p = QFileInfo(f).permissions();
            QVERIFY2((p & alheias) == QFileDevice::Permissions() && (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner),
                     qPrintable(QStringLiteral("%1: %2").arg(f).arg(int(p), 0, 16)));
        }

        // At that width every name of the trees shows whole, the deepest nodes open.
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        for (int i = 0; i < 4; ++i) {
            QTreeWidget* t = m.Nav->tvList(i);
            t->expandAll();
            t->resizeColumnToContents(0);
            QCoreApplication::processEvents();
            QVERIFY2(t->header()->sectionSize(0) <= t->viewport()->width(),
                     qPrintable(QStringLiteral("tree %1: %2 > %3").arg(i).arg(t->header()->sectionSize(0)).arg(t->viewport()->width())));
        }
        ModBD::fechaBDEmpresa();
    }

    // "--help", and a switch it does not know, print the usage and write nothing: no folder
    // named after the switch, nothing in the folder named beside it.
    void ajudaNaoEscreve_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("saida");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0;
        QTest::newRow("-h com pasta") << QStringList{QStringLiteral("pasta"), QStringLiteral("-h")} << 0;
        QTest::newRow("--help com --demo") << QStringList{QStringLiteral("--demo"), QStringLiteral("--help")} << 0;
        QTest::newRow("desconhecida") << QStringList{QStringLiteral("--demos"), QStringLiteral("pasta")} << 2;
        QTest::newRow("sem pasta") << QStringList{QStringLiteral("--demo")} << 2;
    }
    void ajudaNaoEscreve()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, saida);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ferramenta = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/ovintra-instalar");
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OVINTRA_PASSWORD_ADMIN"), QStringLiteral("demo"));
        p.setProcessEnvironment(env);
        p.start(ferramenta, argumentos);
        QVERIFY2(p.waitForFinished(60000), qPrintable(ferramenta));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), saida);
        const QString texto = QString::fromUtf8(saida == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
        QVERIFY2(texto.contains(QStringLiteral("uso: ovintra-instalar")), qPrintable(texto));
        QVERIFY2(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
                 qPrintable(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' '))));
    }

    // The main program's "--help" prints its usage and ends, without a display and without the
    // login.
    void programaAjuda()
    {
        const QString programa = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/ovintra");
        if (!QFileInfo::exists(programa))
            QSKIP("the main program was not built");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(programa, {QStringLiteral("--help")});
        QVERIFY2(p.waitForFinished(30000), qPrintable(programa));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(texto.startsWith(QStringLiteral("uso: ovintra")), qPrintable(texto + QString::fromUtf8(p.readAllStandardError())));
    }

    // A configuration file that already has ConnectG=Access beside Connect=ODBC: the tool keeps
    // it and says which kind it uses and why.
    void connectGPrevalece()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ini = QDir(dir.path()).filePath(QStringLiteral("tivorn.ini"));
        QVERIFY(Texto1252::escreveLinhas(ini, {QStringLiteral("Connect=ODBC"), QStringLiteral("ConnectG=Access"),
                                               QStringLiteral("ODBCPCS=bd.exemplo")}));
        const QString ferramenta = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/ovintra-instalar");
        QProcess p;
        p.start(ferramenta, {dir.path()});
        QVERIFY2(p.waitForFinished(60000), qPrintable(ferramenta));
        const QString erro = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0, qPrintable(erro));
        QVERIFY2(erro.contains(QStringLiteral("Base de dados: Access")), qPrintable(erro));
        QVERIFY2(erro.contains(QStringLiteral("ConnectG=Access prevalece sobre Connect=ODBC")), qPrintable(erro));
        QCOMPARE(Texto1252::leLinhas(ini)->size(), 3);
    }
};

OVINTRA_SUITE(TstInstalar)

} // namespace tst_instalar
#include "tst_instalar.moc"
