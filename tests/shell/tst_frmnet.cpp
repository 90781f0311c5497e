/*
 * Exercises the program's update path from the published version number to the restarted program.
 * A test HTTPS server publishes a version file, an archive and a detached signature for each;
 * FrmNet fetches and checks them and leaves the archive and its signature in the program folder.
 * FrmPronto then starts the companion program on that archive and ends the main one. The two
 * windows share only that folder and ctx(), so verifica() has to succeed before "&Sim" has
 * anything to install. Each test sets up its own test installation before writing configuration,
 * because the paths come from ctx().
 */
#include "base/Assinatura.h"
#include "base/Texto1252.h"
#include "platform/Arquivo.h"
#include "shell/FrmNet.h"
#include "shell/FrmPronto.h"
#include "base/ModMain.h"
#include "platform/VersaoExecutavel.h"
#include "support/Ficheiros.h"
#include "support/Fundos.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"
#include "support/ServidorHttps.h"
#include "support/Suites.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmnet {

using namespace ModMain;

namespace {

using testsupport::ServidorHttps;

// The installation's configuration with the publisher's public key of the pair, and more lines.
void configura(const Assinatura::ParChaves& chaves, const QStringList& mais = {})
{
    // A QVERIFY that fails here returns only from this helper: the failure is recorded, but the
    // calling test goes on.
    QStringList linhas{QStringLiteral("MainDir=") + ctx().sMainDir, QStringLiteral("Connect=Access")};
    // An empty pair leaves the UPDATEKEY line out altogether, which is how falhas() gets an
    // installation without a public key.
    if (!chaves.publica.isEmpty())
        linhas << QStringLiteral("UPDATEKEY=") + QString::fromLatin1(Assinatura::emBase64(chaves.publica));
    linhas << mais;
    QVERIFY(Texto1252::escreveLinhas(ctx().sIniFicheiro, linhas));
}

// The detached signature file's text of the bytes.
QByteArray assinatura(const QByteArray& bytes, const QByteArray& privada)
{
    // Signing works on a file, so the bytes pass through a temporary folder that is removed on
    // return. The final newline is part of the published text, and comparaVersoes() expects it to
    // reach the disk unchanged.
    QTemporaryDir d;
    const QString f = d.filePath(QStringLiteral("a"));
    testsupport::escreveFicheiro(f, bytes);
    return Assinatura::emBase64(Assinatura::assinaFicheiro(f, privada, nullptr)) + "\n";
}

// What the download left in the program folder.
QStringList restos()
{
    // The wildcard also catches names with something added after the archive's, such as the .sig
    // file. QDir sorts by name by default, so the list can be compared with a fixed order.
    return QDir(ctx().sAppPath).entryList({QStringLiteral("upd_vrel*")}, QDir::Files | QDir::Hidden);
}

const QString kActualizado = QString::fromUtf8("A versão mais recente do programa Ovintra já está instalada no seu computador!");

} // namespace

// QtTest runs the slots as tests and feeds each row of a slot ending in _data to the slot of the
// same name without that ending. The class is declared in a .cpp, so the moc output has to be
// included at the end.
class TstFrmNet : public QObject {
    Q_OBJECT

private slots:
    // The published version against the running one, number by number; a newer one brings its
    // archive and signature into the program folder.
    void comparaVersoes_data()
    {
        // "publicada" holds the raw bytes served, line ending included. "descarrega" is both the
        // expected result of verifica() and whether the archive must be on disk afterwards.
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QByteArray>("publicada");
        QTest::addColumn<bool>("descarrega");
        QTest::newRow("igual") << "1.05.012" << QByteArray("1.05.012") << false;
        QTest::newRow("igual com quebra de linha") << "1.05.012" << QByteArray("1.05.012\r\n") << false;
        QTest::newRow("mais antiga publicada") << "1.05.012" << QByteArray("1.05.011") << false;
        // The first numbers are equal, so 10 against 5 decides, and the last pair, 0 against 13,
        // must not count.
        QTest::newRow("menor com dois digitos") << "2.05.013" << QByteArray("2.10.000\n") << true;
        // As text "10" sorts before "9"; this row and the next fail if the parts are compared as
        // strings instead of numbers.
        QTest::newRow("dez contra nove") << "9.00.000" << QByteArray("10.00.000") << true;
        QTest::newRow("nove contra dez") << "10.00.000" << QByteArray("9.99.999") << false;
    }
    void comparaVersoes()
    {
        QFETCH(QString, actual);
        QFETCH(QByteArray, publicada);
        QFETCH(bool, descarrega);
        testsupport::InstalacaoTeste inst;
        const Assinatura::ParChaves chaves = Assinatura::geraChaves();
        configura(chaves);
        ServidorHttps http;
        // Large enough to arrive in many blocks.
        const QByteArray arquivo = QByteArray("conteudo do arquivo ").repeated(150000);
        http.ficheiros[QStringLiteral("/updates/vrel_upd.dat")] = publicada;
        // The signature covers the bytes exactly as served. For the row ending in "\r\n" it must
        // be checked against the untrimmed content, and only the comparison of numbers may ignore
        // the line end.
        http.ficheiros[QStringLiteral("/updates/vrel_upd.dat.sig")] = assinatura(publicada, chaves.privada);
        http.ficheiros[QStringLiteral("/updates/upd_vrel.exe.sig")] = assinatura(arquivo, chaves.privada);
        http.ficheiros[QStringLiteral("/updates/upd_vrel.exe")] = arquivo;

        FrmNet frm;
        frm.defineEndereco(http.url(QStringLiteral("/updates/vrel_upd.dat")));
        frm.defineVersaoActual(actual);
        auto* lab = frm.findChild<QLabel*>(QStringLiteral("LabDo"));
        QVERIFY(lab);
        QCOMPARE(lab->text(), QStringLiteral("A localizar site da Zelbor..."));
        // verifica() returns when the whole exchange is over, so the label and the files can be
        // checked straight away without waiting.
        QCOMPARE(frm.verifica(), descarrega);
        if (descarrega) {
            // The number is shown without its line end: "2.10.000\n" must appear as "2.10.000"
            // within the sentence.
            QCOMPARE(lab->text(), QString::fromUtf8("A descarregar a versão ") + QString::fromLatin1(publicada).trimmed()
                                      + QStringLiteral(" do site..."));
            QCOMPARE(testsupport::leFicheiro(arquivoActualizacao()), arquivo);
            QCOMPARE(testsupport::leFicheiro(Assinatura::ficheiroAssinatura(arquivoActualizacao())),
                     http.ficheiros.value(QStringLiteral("/updates/upd_vrel.exe.sig")));
            // An exact list, so a partial or temporary download beside the two final files would
            // fail the test.
            QCOMPARE(restos(), (QStringList{QStringLiteral("upd_vrel.exe"), QStringLiteral("upd_vrel.exe.sig")}));
        } else {
            QCOMPARE(lab->text(), kActualizado);
            // The exact order of requests: the version, then its signature, and nothing more.
            // Without a newer version neither the archive nor its signature may be asked for.
            QCOMPARE(http.pedidos,
                     (QStringList{QStringLiteral("/updates/vrel_upd.dat"), QStringLiteral("/updates/vrel_upd.dat.sig")}));
            QVERIFY(!QFile::exists(arquivoActualizacao()));
        }
    }

    // Failures go to the state line, naming the reason; nothing is left in the program folder.
    // Plain http is refused before anything is asked; the archive is kept only with the
    // publisher's signature; every transfer stops at its bound, also a body that never ends.
    void falhas_data()
    {
        // "caso" picks the branches in falhas() that spoil one thing in an otherwise valid
        // publication. "motivo" is a fragment that the state line must contain, not its whole
        // text.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("sem ficheiro de versao") << "404" << "";
        QTest::newRow("sem ligacao") << "recusada" << "";
        QTest::newRow("versao ilegivel") << "html" << QString::fromUtf8("não contém uma versão válida");
        QTest::newRow("versao sem fim") << "versao sem fim" << "demasiado grande";
        QTest::newRow("http simples") << "http" << "https://";
        QTest::newRow("sem chave publica") << "sem chave" << "UPDATEKEY";
        QTest::newRow("versao sem assinatura") << "versao sem assinatura" << "vrel_upd.dat.sig";
        // An older signed archive offered under a newer number: the number is not signed.
        QTest::newRow("versao antiga com numero novo") << "versao trocada" << QString::fromUtf8("ficheiro de versão publicado não tem a assinatura do editor");
        QTest::newRow("versao de outra chave") << "versao outra chave" << QString::fromUtf8("ficheiro de versão publicado não tem a assinatura do editor");
        QTest::newRow("assinatura de outra chave") << "outra chave" << "assinatura do editor";
        QTest::newRow("assinatura de outro arquivo") << "outro arquivo" << "assinatura do editor";
        QTest::newRow("sem assinatura") << "sem assinatura" << "";
        QTest::newRow("assinatura ilegivel") << "assinatura ilegivel" << "assinatura publicada";
        QTest::newRow("sem arquivo") << "semarquivo" << "";
        QTest::newRow("arquivo grande demais") << "grande" << "UPDATEMAXDOWNLOAD";
        QTest::newRow("arquivo sem fim") << "sem fim" << "UPDATEMAXDOWNLOAD";
    }
    void falhas()
    {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        const Assinatura::ParChaves chaves = Assinatura::geraChaves();
        QStringList mais;
        if (caso == QLatin1String("grande") || caso == QLatin1String("sem fim"))
            mais << QStringLiteral("UPDATEMAXDOWNLOAD=1");
        // In "sem chave" the server still publishes files correctly signed with "chaves", so the
        // missing UPDATEKEY is the only thing wrong.
        configura(caso == QLatin1String("sem chave") ? Assinatura::ParChaves{} : chaves, mais);
        ServidorHttps http;
        // The "grande" body has 2,097,152 bytes against a configured limit of 1; the other cases
        // use a few bytes, so size plays no part in them.
        const QByteArray arquivo = caso == QLatin1String("grande") ? QByteArray(2 * 1024 * 1024, 'g') : QByteArray("conteudo do arquivo");
        // "404" matches neither branch, so the path stays unregistered on the server.
        if (caso == QLatin1String("versao sem fim"))
            http.semFim << QStringLiteral("/u/vrel_upd.dat");
        else if (caso != QLatin1String("404"))
            http.ficheiros[QStringLiteral("/u/vrel_upd.dat")] = caso == QLatin1String("html") ? "<html>erro</html>" : "99.00.000";
        const QByteArray versao = http.ficheiros.value(QStringLiteral("/u/vrel_upd.dat"));
        // Two ways for a well-formed signature to be wrong: the right key over other bytes
        // ("0.99.000" while "99.00.000" is served), or the right bytes under another key. Both
        // must end in the same message.
        if (caso == QLatin1String("versao trocada"))
            http.ficheiros[QStringLiteral("/u/vrel_upd.dat.sig")] = assinatura("0.99.000", chaves.privada);
        else if (caso == QLatin1String("versao outra chave"))
            http.ficheiros[QStringLiteral("/u/vrel_upd.dat.sig")] = assinatura(versao, Assinatura::geraChaves().privada);
        else if (caso != QLatin1String("versao sem assinatura"))
            http.ficheiros[QStringLiteral("/u/vrel_upd.dat.sig")] = assinatura(versao, chaves.privada);
        // The same pattern for the archive, whose version file is valid in these cases, so that
        // the check gets as far as the archive's signature.
        if (caso == QLatin1String("outra chave"))
            http.ficheiros[QStringLiteral("/u/upd_vrel.exe.sig")] = assinatura(arquivo, Assinatura::geraChaves().privada);
        else if (caso == QLatin1String("outro arquivo"))
            http.ficheiros[QStringLiteral("/u/upd_vrel.exe.sig")] = assinatura("outro", chaves.privada);
        else if (caso == QLatin1String("assinatura ilegivel"))
            http.ficheiros[QStringLiteral("/u/upd_vrel.exe.sig")] = "<html>nao</html>";
        else if (caso != QLatin1String("sem assinatura"))
            http.ficheiros[QStringLiteral("/u/upd_vrel.exe.sig")] = assinatura(arquivo, chaves.privada);
        if (caso == QLatin1String("sem fim"))
            http.semFim << QStringLiteral("/u/upd_vrel.exe");
        else if (caso != QLatin1String("semarquivo"))
            http.ficheiros[QStringLiteral("/u/upd_vrel.exe")] = arquivo;
        // Only the version file's address is given to FrmNet. The archive and signatures are found
        // in the same folder, here /u/ and in the other tests /updates/.
        QString url = http.url(QStringLiteral("/u/vrel_upd.dat"));
        if (caso == QLatin1String("recusada")) {
            // Port 0 lets the system choose a free port. Closing the listener again leaves an
            // address where nothing answers, so the connection is refused.
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
            url = QStringLiteral("https://127.0.0.1:%1/u/vrel_upd.dat").arg(livre.serverPort());
            livre.close();
        } else if (caso == QLatin1String("http")) {
            // Host, port and path stay the same, so the scheme alone must cause the refusal.
            url.replace(QLatin1String("https://"), QLatin1String("http://"));
        }
        FrmNet frm;
        frm.defineEndereco(url);
        // Older than the published 99.00.000, so a version that passes its checks leads on to the
        // archive instead of ending as up to date.
        frm.defineVersaoActual(QStringLiteral("1.00.000"));
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(!frm.verifica());
        // In milliseconds. An endless body or a refused connection must end within 20 seconds.
        QVERIFY(relogio.elapsed() < 20000);
        auto* lab = frm.findChild<QLabel*>(QStringLiteral("LabDo"));
        QVERIFY(!lab->text().isEmpty());
        QVERIFY(lab->text() != QStringLiteral("A localizar site da Zelbor..."));
        QVERIFY(!lab->text().startsWith(QString::fromUtf8("A versão mais recente")));
        QVERIFY2(lab->text().contains(motivo), qPrintable(lab->text()));
        QVERIFY(restos().isEmpty());
        // Failures are told on the label alone; no prompt may appear.
        QVERIFY(prompt.mostrados().isEmpty());
        if (caso == QLatin1String("http"))
            QVERIFY(http.pedidos.isEmpty());
        // A body without end is cut off at the bound (above: in time, with the reason), not
        // read until it ends.
        QVERIFY(http.enviadosSemFim < 64 * 1024 * 1024);

        // "&Cancelar" does nothing.
        const QString antes = lab->text();
        frm.show();
        QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("CmdCancel")), Qt::LeftButton);
        QCOMPARE(lab->text(), antes);
        QVERIFY(frm.isVisible());
    }

    // The address comes from the configuration file, with the maker's site by default.
    void endereco()
    {
        testsupport::InstalacaoTeste inst;
        QCOMPARE(enderecoVersaoPublicada(), QString::fromLatin1(kEnderecoVersaoDefeito));
        QVERIFY(testsupport::escreveFicheiro(ctx().sIniFicheiro, "MainDir=x\r\nUpdateUrl=https://exemplo.pt/a/vrel_upd.dat\r\n"));
        // The file was rewritten after the first call, so the address must not be remembered from
        // one call to the next.
        QCOMPARE(enderecoVersaoPublicada(), QStringLiteral("https://exemplo.pt/a/vrel_upd.dat"));
    }

    // "&Sim" starts the companion program with the archive and only then ends the program;
    // "&Não" closes the window.
    void pronto()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        const QString registo = inst.raiz() + QStringLiteral("/tivorn.log");
        int terminou = 0;
        {
            FrmPronto frm;
            // The callback takes the place of ending the program, which would otherwise stop the
            // test process; the counter shows how often it was asked for.
            frm.defineTermino([&] { ++terminou; });
            frm.show();
            QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
            QCOMPARE(terminou, 0);   // no companion program: the main program goes on
            QCOMPARE(prompt.mostrados().size(), 1);
            QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("tivorn")));

            // A shell script stands where the companion program is expected and writes its
            // arguments to the log, so the command line can be compared.
            QVERIFY(testsupport::escreveFicheiro(executavelCompanheiro(inst.raiz()),
                            "#!/bin/sh\necho \"$@\" > '" + registo.toLocal8Bit() + "'\n", true));
            QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
            QCOMPARE(terminou, 1);
            // The script runs as a separate process, so its log is polled for instead of read
            // once.
            QTRY_COMPARE(QString::fromLocal8Bit(testsupport::leFicheiro(registo)),
                         QStringLiteral("/Downl /O ") + inst.pastaPrograma() + QStringLiteral("/upd_vrel.exe\n"));
        }
        FrmPronto frm;
        ModMain::ctx().bFundo = true;
        frm.show();
        QVERIFY(frm.isVisible());
        // The main window's texture on the background, painted at every resize.
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QVERIFY(testsupport::temTexturaDeFundo(frm));
        QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("CmdCancel")), Qt::LeftButton);
        QVERIFY(!frm.isVisible());
    }

    // The whole road: the version file, signature and archive fetched from the site, "&Sim",
    // the real companion program unpacking the archive into the program folder and starting
    // the main program again.
    void actualizacaoCompleta()
    {
        const QString tivorn = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/tivorn");
        // Skipped, not failed, when the real companion program is not available.
        if (!QFileInfo(tivorn).isExecutable())
            QSKIP("the companion program is not built beside the tests");
        testsupport::InstalacaoTeste inst;
        QVERIFY(QFile::copy(tivorn, executavelCompanheiro(inst.raiz())));
        const Assinatura::ParChaves chaves = Assinatura::geraChaves();
        configura(chaves);
        const QString registo = inst.raiz() + QStringLiteral("/arranques.txt");
        // Both scripts carry a version marker for LeVersaoFicheiro() and append their own word to
        // one log. Since ">>" keeps earlier lines, the log shows which version was started and how
        // many times.
        const QByteArray antigo = "#!/bin/sh\n# OVINTRA@VERSAO@1.0.0.0\necho antigo >> '" + registo.toLocal8Bit() + "'\n";
        const QByteArray novo = "#!/bin/sh\n# OVINTRA@VERSAO@2.0.0.0\necho novo >> '" + registo.toLocal8Bit() + "'\n";
        QVERIFY(testsupport::escreveFicheiro(executavelPrincipal(inst.raiz()), antigo, true));

        QTemporaryDir origem;
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("ovintra")), novo, true));
        // The archive is a zip holding the new main program, though it is published under the name
        // upd_vrel.exe.
        QVERIFY(Arquivo::escreve(origem.filePath(QStringLiteral("upd.zip")), {{origem.filePath(QStringLiteral("ovintra")), {}}}).ok);
        const QByteArray arquivo = testsupport::leFicheiro(origem.filePath(QStringLiteral("upd.zip")));
        ServidorHttps http;
        http.ficheiros[QStringLiteral("/updates/vrel_upd.dat")] = "2.00.000";
        http.ficheiros[QStringLiteral("/updates/vrel_upd.dat.sig")] = assinatura("2.00.000", chaves.privada);
        http.ficheiros[QStringLiteral("/updates/upd_vrel.exe.sig")] = assinatura(arquivo, chaves.privada);
        http.ficheiros[QStringLiteral("/updates/upd_vrel.exe")] = arquivo;

        FrmNet net;
        net.defineEndereco(http.url(QStringLiteral("/updates/vrel_upd.dat")));
        net.defineVersaoActual(VersaoExecutavel::LeVersaoFicheiro(executavelPrincipal(inst.raiz())));
        QVERIFY(net.verifica());

        FrmPronto pronto;
        bool terminou = false;
        pronto.defineTermino([&] { terminou = true; });
        pronto.show();
        QTest::mouseClick(pronto.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QVERIFY(terminou);
        // The companion works on after the click returns, hence the polling for up to 20 seconds.
        // Exactly one "novo" line means that the new program was started once and the old one
        // never.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromLocal8Bit(testsupport::leFicheiro(registo)), QStringLiteral("novo\n"), 20000);
        QCOMPARE(VersaoExecutavel::LeVersaoFicheiro(executavelPrincipal(inst.raiz())), QStringLiteral("2.00.000"));
        QVERIFY(restos().isEmpty());
    }
};

OVINTRA_SUITE(TstFrmNet)

} // namespace tst_frmnet
#include "tst_frmnet.moc"
