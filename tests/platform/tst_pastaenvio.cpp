#include "platform/PastaEnvio.h"
#include "support/Suites.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tst_pastaenvio {

namespace {

// A file handed to the mail client, inside a send folder.
QString anexa(const QString& pasta)
{
    const QString f = pasta + QStringLiteral("/relatorio.pdf");
    QFile ficheiro(f);
    if (ficheiro.open(QIODevice::WriteOnly))
        ficheiro.write("%PDF-1.4\n");
    return f;
}

// The folder and what it holds dated three days back: as the clock of a desk that moved two
// days ahead sees the folders a run made a moment ago.
void envelhece(const QString& pasta)
{
    const time_t antes = QDateTime::currentSecsSinceEpoch() - 3 * 24 * 3600;
    const timespec tempos[2] = {{antes, 0}, {antes, 0}};
    QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        ::utimensat(AT_FDCWD, QFile::encodeName(it.next()).constData(), tempos, 0);
    ::utimensat(AT_FDCWD, QFile::encodeName(pasta).constData(), tempos, 0);
}

// A run that stops without ending (killed, crashed): a process of its own makes a folder and
// leaves at once, its record and lock left behind as they were. The folder's path, or empty.
QString pastaDeExecucaoInterrompida(const QString& area)
{
    const QString saida = area + QStringLiteral("/.pasta-da-interrompida");
    const pid_t filho = ::fork();
    if (filho == 0) {
        QString pasta;
        {
            auto* r = new PastaEnvio::Registo(area);   // never destroyed: its lock stays behind
            pasta = r->nova();
        }
        QFile f(saida);
        const bool ok = !pasta.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(pasta.toUtf8()) > 0;
        f.close();
        ::_exit(ok ? 0 : 1);
    }
    int estado = 0;
    if (filho < 0 || ::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        return {};
    // The child drew its folder's name from a copy of this process's generator: one draw here,
    // elsewhere, keeps this process from drawing that name again once the folder is gone.
    QTemporaryDir umaTiragem;
    QFile f(saida);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString pasta = QString::fromUtf8(f.readAll());
    f.close();
    f.remove();
    return pasta;
}

} // namespace

class TstPastaEnvio : public QObject {
    Q_OBJECT

private slots:
    // A run's earlier sends keep their attachments whatever the clock says: the mail client may
    // not have read them yet.
    void asDaPropriaExecucaoFicam()
    {
        QString erro;
        const QString primeira = PastaEnvio::nova(QStringLiteral("propria"), &erro);
        QVERIFY2(!primeira.isEmpty(), qPrintable(erro));
        const QString anexo = anexa(primeira);
        envelhece(primeira);
        const QString segunda = PastaEnvio::nova(QStringLiteral("propria"), &erro);
        QVERIFY2(!segunda.isEmpty(), qPrintable(erro));
        QVERIFY(segunda != primeira);
        QVERIFY(QFileInfo::exists(anexo));
        QVERIFY(QFileInfo(segunda).dir() == QFileInfo(primeira).dir());
        QVERIFY(QFileInfo(segunda).fileName().startsWith(QStringLiteral("envio-")));
        QCOMPARE(QFileInfo(segunda).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // Another run's folders go once that run has ended, whether it closed or was stopped, and
    // stay while it runs (another desk of the same user), however old their files look.
    void execucoesTerminadas_data()
    {
        QTest::addColumn<QString>("outra");
        QTest::addColumn<bool>("removida");
        QTest::newRow("em curso") << QStringLiteral("viva") << false;
        QTest::newRow("fechada") << QStringLiteral("fechada") << true;
        QTest::newRow("interrompida") << QStringLiteral("interrompida") << true;
    }
    void execucoesTerminadas()
    {
        QFETCH(QString, outra);
        QFETCH(bool, removida);
        QTemporaryDir area;
        QVERIFY(area.isValid());
        PastaEnvio::Registo esta(area.path());

        std::unique_ptr<PastaEnvio::Registo> viva;
        QString dela;
        if (outra == QStringLiteral("interrompida")) {
            dela = pastaDeExecucaoInterrompida(area.path());
        } else {
            viva = std::make_unique<PastaEnvio::Registo>(area.path());
            dela = viva->nova();
            if (outra == QStringLiteral("fechada"))
                viva.reset();
        }
        QVERIFY(!dela.isEmpty());
        const QString anexoDela = anexa(dela);

        // What the program did not record is never its to remove: a folder of the same form
        // made by something else, and a record's line naming a path outside its folders.
        const QString alheia = area.filePath(QStringLiteral("envio-alheia"));
        QVERIFY(QDir().mkpath(alheia));
        const QString anexoAlheio = anexa(alheia);
        const QString fora = area.filePath(QStringLiteral("fora"));
        QVERIFY(QDir().mkpath(fora));
        for (const QString& lista : QDir(area.path()).entryList({QStringLiteral("*.lista")}, QDir::Files)) {
            QFile f(area.filePath(lista));
            QVERIFY(f.open(QIODevice::Append));
            f.write("../fora\nfora\n");
        }
        envelhece(area.path());

        QString erro;
        const QString minha = esta.nova(&erro);
        QVERIFY2(!minha.isEmpty(), qPrintable(erro));
        QCOMPARE(QFileInfo::exists(dela), !removida);
        QCOMPARE(QFileInfo::exists(anexoDela), !removida);
        QVERIFY(QFileInfo::exists(anexoAlheio));
        QVERIFY(QFileInfo::exists(fora));
        QVERIFY(QFileInfo::exists(minha));
        // Its record goes with its folders; this run's stays.
        QCOMPARE(QDir(area.path()).entryList({QStringLiteral("execucao-*.lista")}, QDir::Files).size(),
                 removida ? 1 : 2);
        if (removida)
            QCOMPARE(QDir(area.path()).entryList({QStringLiteral("execucao-*.lock")}, QDir::Files).size(), 1);

        // Once this run ends too, the next one removes what this one made.
        viva.reset();
        const QString ultima = [&] {
            PastaEnvio::Registo fim(area.path());
            return fim.nova();
        }();
        QVERIFY(QFileInfo::exists(minha));   // ours still lives
        {
            PastaEnvio::Registo depois(area.path());
            QVERIFY(!depois.nova().isEmpty());
        }
        QVERIFY(QFileInfo::exists(minha));
        QVERIFY(!QFileInfo::exists(ultima));
        QVERIFY(!QFileInfo::exists(dela));
    }

    // A folder that cannot be made is reported with the reason.
    void areaQueNaoSeCria()
    {
        QTemporaryDir area;
        QVERIFY(area.isValid());
        const QString ficheiro = area.filePath(QStringLiteral("ocupado"));
        anexa(area.path());
        QVERIFY(QFile::rename(area.filePath(QStringLiteral("relatorio.pdf")), ficheiro));
        PastaEnvio::Registo r(ficheiro);   // a file where the folder should be
        QString erro;
        QVERIFY(r.nova(&erro).isEmpty());
        QVERIFY(!erro.isEmpty());
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstPastaEnvio)

} // namespace tst_pastaenvio
#include "tst_pastaenvio.moc"
