// Warnings given by several threads at once while a suite runs with Qt Test's report file beside
// its text (as the test command runs every suite) all reach both, and the suite ends normally: a
// restore's heartbeat and the cluster suites' desks warn from threads of their own while the
// suite's thread does.
#include "support/Suites.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <atomic>
#include <thread>
#include <vector>

namespace tst_avisosdefios {

constexpr const char* kFilho = "OVINTRA_AVISOS_DE_FIOS_FILHO";
constexpr int kFios = 3;
constexpr int kAvisos = 2000;

// The child's suite: its threads and its own thread warn at the same time.
class Avisos : public QObject {
    Q_OBJECT
private slots:
    void avisam()
    {
        std::atomic<int> prontos{0};
        const auto avisa = [&](int fio) {
            ++prontos;
            while (prontos.load() < kFios) {
            }
            for (int i = 0; i < kAvisos; ++i)
                qWarning("aviso %d do fio %d", i, fio);
        };
        std::vector<std::thread> fios;
        for (int f = 1; f < kFios; ++f)
            fios.emplace_back(avisa, f);
        avisa(0);
        for (std::thread& t : fios)
            t.join();
    }
};

class TstAvisosDeFios : public QObject {
    Q_OBJECT
private slots:
    void avisosDeVariosFios()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString relatorio = dir.filePath(QStringLiteral("relatorio.xml"));
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(kFilho), QStringLiteral("1"));
        ambiente.remove(QStringLiteral("OVINTRA_TEST_TEMPOS"));
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                testsupport::argumentosSuite({QStringLiteral("-maxwarnings"), QStringLiteral("0"), QStringLiteral("-o"),
                                              relatorio + QStringLiteral(",junitxml"), QStringLiteral("-o"), QStringLiteral("-,txt")}));
        QVERIFY(p.waitForStarted());
        // A heap the loggers corrupted can also leave the child waiting on a lock for good.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("the child suite did not end");
        }
        const QByteArray saida = p.readAll();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, saida.right(2000).constData());
        QCOMPARE(saida.count("QWARN  : "), kFios * kAvisos);
        for (int f = 0; f < kFios; ++f)
            QVERIFY(saida.contains(QByteArray("aviso ") + QByteArray::number(kAvisos - 1) + " do fio " + QByteArray::number(f) + '\n'));

        QFile f(relatorio);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        int avisos = 0;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("system-err"))
                ++avisos;
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(avisos > 0);
    }
};

static int correTstAvisosDeFios(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kFilho)) {
        Avisos a;
        return testsupport::executaTestes(&a, argc, argv);
    }
    TstAvisosDeFios t;
    return testsupport::executaTestes(&t, argc, argv);
}

OVINTRA_SUITE_PROPRIA(correTstAvisosDeFios)

} // namespace tst_avisosdefios
#include "tst_avisosdefios.moc"
