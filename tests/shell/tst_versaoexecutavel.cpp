/*
 * Checks three things: that a version stamp is read out of a file, that two version texts are
 * compared as numbers, and that the start-up check acts rightly on a local program and its central
 * copy. The start-up tests use shell scripts as programs. Each script carries a stamp and appends
 * its arguments to a log, so the log shows whether the companion ran and with what. Those tests
 * build an installation first, because its constructor resets the shared context, and then set the
 * central folder, before calling the check.
 */
#include "platform/MarcaVersao.h"
#include "base/ModMain.h"
#include "platform/VersaoExecutavel.h"
#include "shell/Arranque.h"
#include "support/Ficheiros.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace tst_versaoexecutavel {

using namespace ModMain;

// This test program carries the stamp the way the main program's entry does.
OVINTRA_MARCA_VERSAO()

namespace {

// The stamp's marker, put together at run time so that this program's own file holds only the
// stamp of OVINTRA_MARCA_VERSAO().
QByteArray marca()
{
    return QByteArray("OVINTRA") + QByteArray("@VERSAO@");
}


// A stand-in program: a script stamped with a version that writes its arguments to a file.
QByteArray programa(const QString& versao, const QString& registo)
{
    // echo joins the arguments with a space and ends the line, so a start with /Sinc1 and /O logs
    // "/Sinc1 /O" and a newline. Because of >> a second start would add a second line instead of
    // hiding the first. The log path stands in single quotes and must hold none itself.
    return "#!/bin/sh\n# " + marca() + versao.toLatin1() + "\necho \"$@\" >> '" + registo.toLocal8Bit() + "'\n";
}

// A missing file gives the same empty text as an empty one, so this can be polled before the
// script has created its log.
QString leTexto(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data supplies the rows, and
// the slot without that ending runs once for each row.
class TstVersaoExecutavel : public QObject {
    Q_OBJECT

private slots:
    void leVersao()
    {
        QTemporaryDir d;
        const QString f = d.filePath(QStringLiteral("a"));
        QVERIFY(testsupport::escreveFicheiro(f, QByteArray("\x7f" "ELF...") + marca() + "2.5.0.12" + '\0' + "resto"));
        QCOMPARE(VersaoExecutavel::LeVersaoFicheiro(f), QStringLiteral("2.05.012"));

        // A marker without numbers is passed over; the real stamp further on counts.
        QVERIFY(testsupport::escreveFicheiro(f, marca() + "%s texto " + marca() + "10.0.0.7"));
        // Here the stamp runs up to the end of the file, with no byte after it to close the
        // number.
        QCOMPARE(VersaoExecutavel::LeVersaoFicheiro(f), QStringLiteral("10.00.007"));

        // A stamp that straddles the reader's blocks.
        QByteArray grande(1 << 20, 'x');
        // The filler is 1048558 bytes and the marker takes 15, so the version starts at offset
        // 1048573. The 1 MiB boundary then falls after "3.1", and a reader that did not join its
        // blocks would lose "4.0.159".
        grande.chop(18);
        QVERIFY(testsupport::escreveFicheiro(f, grande + marca() + "3.14.0.159" + QByteArray(100, 'y')));
        QCOMPARE(VersaoExecutavel::LeVersaoFicheiro(f), QStringLiteral("3.14.159"));

        QVERIFY(testsupport::escreveFicheiro(f, "sem carimbo"));
        // A file without a stamp and a file that does not exist give the same answer, so a caller
        // cannot tell them apart by it.
        QCOMPARE(VersaoExecutavel::LeVersaoFicheiro(f), QStringLiteral("N/A"));
        QCOMPARE(VersaoExecutavel::LeVersaoFicheiro(d.filePath(QStringLiteral("nada"))), QStringLiteral("N/A"));
        QCOMPARE(versaoPrograma(), QStringLiteral("%1.%2.%3")
                                       .arg(OVINTRA_VERSION_MAJOR)
                                       .arg(OVINTRA_VERSION_MINOR, 2, 10, QLatin1Char('0'))
                                       .arg(OVINTRA_VERSION_PATCH, 3, 10, QLatin1Char('0')));
    }

    // A program built with the stamp reads as the version it was built with.
    void carimboDoPrograma()
    {
        QCOMPARE(VersaoExecutavel::LeVersaoFicheiro(QCoreApplication::applicationFilePath()), versaoPrograma());
    }

    void compara_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("esperado");   // -1, 0, 1; 9 for no answer
        QTest::newRow("igual") << "1.05.012" << "1.05.012" << 0;
        QTest::newRow("revisao") << "1.05.012" << "1.05.013" << -1;
        QTest::newRow("menor") << "1.06.000" << "1.05.999" << 1;
        // As text "10" sorts before "9"; this row and the next hold only if the parts are compared
        // as numbers.
        QTest::newRow("dez contra nove") << "10.00.000" << "9.00.000" << 1;
        QTest::newRow("nove contra dez") << "9.00.000" << "10.00.000" << -1;
        QTest::newRow("menor largo") << "2.05.013" << "2.10.000" << -1;
        // A line break after the version does not spoil the comparison.
        QTest::newRow("quebra de linha") << "1.00.000" << "1.00.000\r\n" << 0;
        QTest::newRow("zeros") << "1.5.12" << "1.05.012" << 0;
        // "N/A" is what LeVersaoFicheiro gives for a file it finds no version in, so such a result
        // must lead to no answer and not to "older".
        QTest::newRow("na") << "N/A" << "1.00.000" << 9;
        QTest::newRow("vazio") << "" << "1.00.000" << 9;
        QTest::newRow("lixo") << "1.00.000" << "<html>" << 9;
    }
    void compara()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, esperado);
        const auto r = comparaVersoes(a, b);
        if (esperado == 9) {
            // No answer means an empty result, which must not be dereferenced; hence the return
            // before the sign is looked at.
            QVERIFY(!r);
            return;
        }
        QVERIFY(r);
        // Only the sign of the result counts, so it is folded to -1, 0 or 1 before the comparison.
        QCOMPARE(*r < 0 ? -1 : (*r > 0 ? 1 : 0), esperado);
    }

    void verificaVersaoServidor_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("central");   // empty: no central copy; "-": no central folder
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("pergunta");  // empty: no question
        QTest::addColumn<QString>("arranque");  // arguments the companion got; empty: not started
        const QString novo = QString::fromUtf8("Existe no servidor uma versão mais actual deste programa!\rDeseja actualizar agora?");
        const QString velho = QString::fromUtf8("O servidor está desactualizado!\rDeseja actualizá-lo agora?");
        QTest::newRow("sem pasta central") << "1.5.0.12" << "-" << int(Prompt::Sim) << "" << "";
        QTest::newRow("iguais") << "1.5.0.12" << "1.5.0.12" << int(Prompt::Sim) << "" << "";
        QTest::newRow("central mais nova, sim") << "1.5.0.12" << "1.5.0.13" << int(Prompt::Sim) << novo << "/Sinc1 /O";
        QTest::newRow("central mais nova, nao") << "1.5.0.12" << "1.5.0.13" << int(Prompt::Nao) << novo << "";
        QTest::newRow("central mais velha") << "1.6.0.0" << "1.5.0.999" << int(Prompt::Sim) << velho << "/Sinc2 /O";
        QTest::newRow("dez contra nove") << "9.0.0.0" << "10.0.0.0" << int(Prompt::Sim) << novo << "/Sinc1 /O";
        // The central folder is there but holds no program. That is no reason to ask, and the
        // program goes on.
        QTest::newRow("central em falta") << "1.5.0.12" << "" << int(Prompt::Sim) << "" << "";
    }
    void verificaVersaoServidor()
    {
        QFETCH(QString, local);
        QFETCH(QString, central);
        QFETCH(int, resposta);
        QFETCH(QString, pergunta);
        QFETCH(QString, arranque);

        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        prompt.responde(resposta);
        const QString registo = inst.raiz() + QStringLiteral("/tivorn.log");
        QVERIFY(testsupport::escreveFicheiro(executavelCompanheiro(inst.raiz()), programa(QStringLiteral("1.0.0.0"), registo), true));
        // All the scripts of a row share one log, so in the rows that expect no start, running any
        // of them would be noticed.
        QVERIFY(testsupport::escreveFicheiro(inst.pastaPrograma() + QStringLiteral("/ovintra"), programa(local, registo), true));
        if (central != QLatin1String("-")) {
            // This must come after inst is built, whose constructor resets the context and would
            // wipe the folder again.
            ctx().sCentralDir = inst.raiz() + QStringLiteral("/Central");
            QDir().mkpath(ctx().sCentralDir + QStringLiteral("/Ovintra"));
            if (!central.isEmpty())
                QVERIFY(testsupport::escreveFicheiro(executavelPrincipal(ctx().sCentralDir), programa(central, registo), true));
        }

        const bool termina = VerificaVersaoServidor();
        // The check returns true exactly in the rows where the companion is started, and false
        // when the program is to go on.
        QCOMPARE(termina, !arranque.isEmpty());
        if (pergunta.isEmpty()) {
            QVERIFY(prompt.mostrados().isEmpty());
        } else {
            QCOMPARE(prompt.mostrados().size(), 1);
            const auto& m = prompt.mostrados().first().mensagem;
            QCOMPARE(m.texto, pergunta);
            QCOMPARE(m.titulo, QString::fromUtf8("Actualização"));
            QCOMPARE(m.botoes, Prompt::Botoes::SimNao);
            QCOMPARE(m.icone, Prompt::Icone::Pergunta);
        }
        if (arranque.isEmpty()) {
            // A script runs as a process of its own and would write its log a little later, so an
            // unwanted start gets 50 ms to show itself.
            QTest::qWait(50);
            QVERIFY(!QFile::exists(registo));
        } else {
            // Polls until the log holds the whole line; a log still missing or empty just means
            // another try. The newline is the one echo adds.
            QTRY_COMPARE(leTexto(registo), arranque + QLatin1Char('\n'));
        }
    }

    // The companion cannot be started: the user is told and the program goes on.
    void companheiroEmFalta()
    {
        // No script is written at the companion's path, so the start fails although the user
        // answers yes.
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        prompt.responde(Prompt::Sim);
        const QString registo = inst.raiz() + QStringLiteral("/log");
        QVERIFY(testsupport::escreveFicheiro(inst.pastaPrograma() + QStringLiteral("/ovintra"), programa(QStringLiteral("1.0.0.1"), registo), true));
        ctx().sCentralDir = inst.raiz() + QStringLiteral("/Central");
        QVERIFY(testsupport::escreveFicheiro(executavelPrincipal(ctx().sCentralDir), programa(QStringLiteral("1.0.0.2"), registo), true));
        QVERIFY(!VerificaVersaoServidor());
        QCOMPARE(prompt.mostrados().size(), 2);
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("tivorn")));
    }
};

OVINTRA_SUITE(TstVersaoExecutavel)

} // namespace tst_versaoexecutavel
#include "tst_versaoexecutavel.moc"
