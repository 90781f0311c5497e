#include "companion/Tivorn.h"
#include "base/Assinatura.h"
#include "platform/Arquivo.h"
#include "base/Texto1252.h"
#include "base/ModMain.h"
#include "platform/VersaoExecutavel.h"
#include "support/Ficheiros.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace tst_tivorn {

using namespace Tivorn;

namespace {


QStringList arvore(const QString& pasta)
{
    QStringList r;
    QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(pasta).relativeFilePath(it.next());
    r.sort();
    return r;
}

const QString kErro = QString::fromUtf8("O seguinte erro foi gerado durante o processo de actualização:") + QLatin1Char('\r');

} // namespace

class TstTivorn : public QObject {
    Q_OBJECT

    // An installation with its configuration file, a central folder and stand-in programs that
    // record their start in "arranques.txt" of the main folder.
    // The configuration carries the publisher's public key of the pair made here.
    struct Cenario {
        testsupport::InstalacaoTeste inst;
        QString central;
        QString registo;
        Assinatura::ParChaves chaves = Assinatura::geraChaves();

        explicit Cenario(const QStringList& mais = {QStringLiteral("UPDATEKEY=")})
        {
            central = inst.raiz() + QStringLiteral("/Central");
            registo = inst.raiz() + QStringLiteral("/arranques.txt");
            QStringList linhas{QStringLiteral("MainDir=") + inst.raiz(), QStringLiteral("CentralDir=") + central,
                               QStringLiteral("Connect=Access")};
            for (const QString& l : mais)
                linhas << (l == QLatin1String("UPDATEKEY=") ? l + QString::fromLatin1(Assinatura::emBase64(chaves.publica)) : l);
            Texto1252::escreveLinhas(inst.raiz() + QStringLiteral("/tivorn.ini"), linhas);
            ModMain::reiniciaContexto();
        }
        // Signs the archive with the pair's private key, beside it.
        bool assina(const QString& arquivo, const QByteArray& privada = {}) const
        {
            QString erro;
            const QByteArray a = Assinatura::assinaFicheiro(arquivo, privada.isEmpty() ? chaves.privada : privada, &erro);
            return !a.isEmpty()
                && testsupport::escreveFicheiro(Assinatura::ficheiroAssinatura(arquivo), Assinatura::emBase64(a) + "\n");
        }
        QByteArray programa(const QByteArray& marca) const
        {
            return "#!/bin/sh\n# " + marca + "\necho \"$0 $@\" >> '" + registo.toLocal8Bit() + "'\n";
        }
        QString local() const { return ModMain::executavelPrincipal(inst.raiz()); }
        QString centralExe() const { return ModMain::executavelPrincipal(central); }
        int corre(const QStringList& argumentos) { return Tivorn::Main(inst.raiz(), argumentos, 0); }
        // Whether the local main program was started (waits a little for it to write).
        bool arrancou() const
        {
            for (int i = 0; i < 100 && !QFile::exists(registo); ++i)
                QTest::qWait(20);
            QTest::qWait(50);
            return QString::fromLocal8Bit(testsupport::leFicheiro(registo)).trimmed() == local();
        }
    };

private slots:
    void lePedido_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("trabalho");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("arquivo");
        QTest::newRow("nada") << QStringList{} << int(Trabalho::Nenhum) << "" << "";
        QTest::newRow("sinc1") << QStringList{"/Sinc1", "/O"} << int(Trabalho::Sinc1) << "/o" << "";
        QTest::newRow("sinc2 maiusculas") << QStringList{"/SINC2", " /o "} << int(Trabalho::Sinc2) << "/o" << "";
        QTest::newRow("downl") << QStringList{"/Downl", "/O", "/p/upd_vrel.exe"} << int(Trabalho::Downl) << "/o"
                               << "/p/upd_vrel.exe";
        QTest::newRow("downl com espacos") << QStringList{"/downl", "/O", "/p/A", "B/upd_vrel.exe"} << int(Trabalho::Downl)
                                           << "/o" << "/p/A B/upd_vrel.exe";
        QTest::newRow("utilizadores") << QStringList{"/utilizadores"} << int(Trabalho::Utilizadores) << "" << "";
        QTest::newRow("empresas") << QStringList{"/Empresas"} << int(Trabalho::Empresas) << "" << "";
        QTest::newRow("outra") << QStringList{"/saft2"} << int(Trabalho::Desconhecido) << "" << "";
    }
    void lePedido()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, trabalho);
        QFETCH(QString, produto);
        QFETCH(QString, arquivo);
        const Pedido p = Tivorn::lePedido(argumentos);
        QCOMPARE(int(p.trabalho), trabalho);
        QCOMPARE(p.produto, produto);
        QCOMPARE(p.arquivo, arquivo);
    }

    // "/Sinc1" brings the central copy down, "/Sinc2" takes the local one up; both start the
    // local main program again and end.
    void sincroniza_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("doCentral");
        QTest::newRow("sinc1") << QStringList{"/Sinc1", "/O"} << true;
        QTest::newRow("sinc1 minusculas") << QStringList{"/sinc1", "/o "} << true;
        QTest::newRow("sinc2") << QStringList{"/Sinc2", "/O"} << false;
    }
    void sincroniza()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(bool, doCentral);
        Cenario c;
        testsupport::PromptRoteiro prompt;
        const QByteArray novo = c.programa("OVINTRA@VERSAO@1.5.0.13");
        const QByteArray velho = c.programa("OVINTRA@VERSAO@1.5.0.12") + "# velho\n";
        QVERIFY(testsupport::escreveFicheiro(doCentral ? c.centralExe() : c.local(), novo, true));
        QVERIFY(testsupport::escreveFicheiro(doCentral ? c.local() : c.centralExe(), velho, true));

        QCOMPARE(c.corre(argumentos), 0);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(testsupport::leFicheiro(c.local()), novo);
        QCOMPARE(testsupport::leFicheiro(c.centralExe()), novo);
        QCOMPARE(VersaoExecutavel::LeVersaoFicheiro(doCentral ? c.local() : c.centralExe()), QStringLiteral("1.05.013"));
        QVERIFY(QFileInfo(c.local()).isExecutable());
        QVERIFY(QFileInfo(c.centralExe()).isExecutable());
        QVERIFY(c.arrancou());
    }

    // A copy that fails is reported with the update message; the main program still starts.
    void sincronizaFalhada()
    {
        Cenario c;
        testsupport::PromptRoteiro prompt;
        QVERIFY(testsupport::escreveFicheiro(c.local(), c.programa("local"), true));
        QCOMPARE(c.corre({QStringLiteral("/Sinc1"), QStringLiteral("/O")}), 0);
        QCOMPARE(prompt.mostrados().size(), 1);
        const auto& m = prompt.mostrados().first().mensagem;
        QVERIFY2(m.texto.startsWith(kErro), qPrintable(m.texto));
        QVERIFY(m.texto.contains(QStringLiteral("Central")));
        QCOMPARE(m.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(testsupport::leFicheiro(c.local()), c.programa("local"));
        QVERIFY(c.arrancou());
    }

    // No word, an unknown word or another product: nothing copied, nothing started. Without a
    // word the program ends quietly; a word it does not understand is answered with how to
    // start it, naming the command line, and an exit code that says so.
    void semTrabalho_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("utilizacao");
        QTest::newRow("nada") << QStringList{} << false;
        QTest::newRow("outra palavra") << QStringList{QStringLiteral("/copia")} << true;
        QTest::newRow("outro produto") << QStringList{QStringLiteral("/Sinc1"), QStringLiteral("/X")} << true;
        QTest::newRow("sem produto") << QStringList{QStringLiteral("/Sinc2")} << true;
        QTest::newRow("actualização sem produto") << QStringList{QStringLiteral("/Downl"), QStringLiteral("/x.zip")} << true;
    }
    void semTrabalho()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(bool, utilizacao);
        Cenario c;
        testsupport::PromptRoteiro prompt;
        QVERIFY(testsupport::escreveFicheiro(c.local(), c.programa("local"), true));
        QVERIFY(testsupport::escreveFicheiro(c.centralExe(), c.programa("central"), true));
        QCOMPARE(c.corre(argumentos), utilizacao ? Tivorn::kSaidaUtilizacao : 0);
        QCOMPARE(prompt.mostrados().size(), utilizacao ? 1 : 0);
        if (utilizacao) {
            const Prompt::Mensagem& m = prompt.mostrados().first().mensagem;
            QVERIFY2(m.texto.contains(QString::fromUtf8("Utilização:")), qPrintable(m.texto));
            QVERIFY(m.texto.contains(argumentos.join(QLatin1Char(' '))));
            for (const char* s : {"/utilizadores", "/empresas", "/Sinc1 /O", "/Sinc2 /O", "/Downl /O"})
                QVERIFY2(m.texto.contains(QLatin1String(s)), s);
            QCOMPARE(m.titulo, QStringLiteral("Tivorn"));
        }
        QCOMPARE(testsupport::leFicheiro(c.local()), c.programa("local"));
        QCOMPARE(testsupport::leFicheiro(c.centralExe()), c.programa("central"));
        QTest::qWait(100);
        QVERIFY(!QFile::exists(c.registo));
        // The configuration was read all the same.
        QCOMPARE(ModMain::ctx().sCentralDir, c.central);
    }

    // An archive signed by the publisher's key is unpacked into its folder, overwriting, and
    // deleted with its signature; the main program starts again.
    void instalaActualizacao()
    {
        Cenario c;
        testsupport::PromptRoteiro prompt;
        QVERIFY(testsupport::escreveFicheiro(c.local(), c.programa("antigo"), true));
        QVERIFY(testsupport::escreveFicheiro(c.inst.pastaPrograma() + QStringLiteral("/ficha.txt"), "antiga"));
        const QByteArray novo = c.programa("OVINTRA@VERSAO@2.0.0.0");
        QTemporaryDir origem;
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("ovintra")), novo, true));
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("ficha.txt")), "nova"));
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("gfx/logo.txt")), "logo"));
        const QString arquivo = c.inst.pastaPrograma() + QStringLiteral("/upd_vrel.exe");
        QVERIFY(Arquivo::escreve(arquivo, {{origem.filePath(QStringLiteral("ovintra")), {}},
                                           {origem.filePath(QStringLiteral("ficha.txt")), {}},
                                           {origem.filePath(QStringLiteral("gfx/logo.txt")), QStringLiteral("gfx/logo.txt")}}).ok);
        QVERIFY(c.assina(arquivo));

        // The update window stands while the job waits, before anything is unpacked.
        bool janelaVista = false;
        QTimer::singleShot(100, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FrmActualizacao") && w->isVisible())
                    janelaVista = true;
            janelaVista = janelaVista && testsupport::leFicheiro(c.local()) != novo;
        });
        QCOMPARE(Tivorn::Main(c.inst.raiz(), {QStringLiteral("/Downl"), QStringLiteral("/O"), arquivo}, 300), 0);
        QVERIFY(janelaVista);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(testsupport::leFicheiro(c.local()), novo);
        QCOMPARE(testsupport::leFicheiro(c.inst.pastaPrograma() + QStringLiteral("/ficha.txt")), QByteArray("nova"));
        QCOMPARE(testsupport::leFicheiro(c.inst.pastaPrograma() + QStringLiteral("/gfx/logo.txt")), QByteArray("logo"));
        QVERIFY(!QFile::exists(arquivo));
        QVERIFY(!QFile::exists(Assinatura::ficheiroAssinatura(arquivo)));
        QVERIFY(c.arrancou());
    }

    // Refused archives: the failure message naming the reason, every byte of the installation
    // as it was (the archive kept), no start. A signature must be the publisher's and of these
    // very bytes; sizes and entries stay within the configuration's bounds; an archive that
    // fails halfway (a damaged later entry, a file where it needs a folder) changes nothing.
    void actualizacaoRecusada_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("assinatura de outra chave") << "outra chave" << "assinatura do editor";
        QTest::newRow("arquivo alterado depois de assinado") << "alterado" << "assinatura do editor";
        QTest::newRow("sem assinatura") << "sem" << "upd_vrel.exe.sig";
        QTest::newRow("assinatura ilegivel") << "ilegivel" << "upd_vrel.exe.sig";
        QTest::newRow("sem chave publica") << "sem chave" << "UPDATEKEY";
        QTest::newRow("chave publica invalida") << "chave invalida" << "UPDATEKEY";
        QTest::newRow("entrada fora da pasta") << "fora" << "fora da pasta";
        QTest::newRow("nao e um arquivo") << "lixo" << "upd_vrel.exe";
        QTest::newRow("arquivo em falta") << "falta" << "não existe";
        QTest::newRow("arquivo grande demais") << "grande" << "UPDATEMAXDOWNLOAD";
        QTest::newRow("descompacta demais") << "bomba" << "mais de 1 MB descompactado";
        QTest::newRow("entradas a mais") << "entradas" << "4 entradas";
        QTest::newRow("entrada posterior danificada") << "danificada" << "danificado";
        QTest::newRow("ficheiro no lugar de pasta") << "ficheiro" << "no seu lugar está um ficheiro";
        // A signed archive whose program is not newer than the installed one: replayed, an old
        // release would put back what a later one mended.
        QTest::newRow("versao anterior") << "anterior" << "é da versão 2.00.000 do programa, que não é mais recente do que a instalada (3.00.000)";
        QTest::newRow("mesma versao") << "mesma" << "é da versão 2.00.000 do programa, que não é mais recente do que a instalada (2.00.000)";
        QTest::newRow("anterior a este programa") << "anterior ao companheiro" << "que não é mais recente do que a instalada";
        QTest::newRow("programa sem versao") << "sem versao" << "não traz o programa ovintra com a sua versão";
        QTest::newRow("sem programa") << "sem programa" << "não traz o programa ovintra com a sua versão";
    }
    void actualizacaoRecusada()
    {
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        QStringList ini{QStringLiteral("UPDATEKEY=")};
        if (caso == QLatin1String("sem chave"))
            ini.clear();
        else if (caso == QLatin1String("chave invalida"))
            ini = {QStringLiteral("UPDATEKEY=bm90IGEga2V5")};
        else if (caso == QLatin1String("grande"))
            ini << QStringLiteral("UpdateMaxDownload=1");
        else if (caso == QLatin1String("bomba"))
            ini << QStringLiteral("UPDATEMAXSIZE=1");
        else if (caso == QLatin1String("entradas"))
            ini << QStringLiteral("UPDATEMAXFILES=1");
        Cenario c(ini);
        testsupport::PromptRoteiro prompt;
        // The program installed, with its version or without one (the companion's own then).
        QByteArray instalado = c.programa("antigo");
        if (caso == QLatin1String("anterior"))
            instalado = c.programa("OVINTRA@VERSAO@3.0.0.0");
        else if (caso == QLatin1String("mesma"))
            instalado = c.programa("OVINTRA@VERSAO@2.0.0.0");
        QVERIFY(testsupport::escreveFicheiro(c.local(), instalado, true));
        QVERIFY(testsupport::escreveFicheiro(c.inst.pastaPrograma() + QStringLiteral("/lib/libx.so"), "velha"));
        if (caso == QLatin1String("ficheiro"))
            QVERIFY(testsupport::escreveFicheiro(c.inst.pastaPrograma() + QStringLiteral("/gfx"), "um ficheiro"));
        QTemporaryDir origem;
        // The program the archive brings, of a version newer than the installed one but where the
        // case says otherwise.
        QByteArray novo = c.programa("OVINTRA@VERSAO@2.0.0.0");
        if (caso == QLatin1String("sem versao"))
            novo = c.programa("novo");
        else if (caso == QLatin1String("anterior ao companheiro"))
            novo = c.programa("OVINTRA@VERSAO@0.9.0.1");
        const QString nomePrograma = caso == QLatin1String("sem programa") ? QStringLiteral("outro") : QStringLiteral("ovintra");
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(nomePrograma), novo, true));
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("lib/libx.so")), "nova"));
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("qqqqqqqqqqq")), "fora"));
        QByteArray grande;
        if (caso == QLatin1String("grande")) {
            // Bytes that do not compress: the archive itself is over 1 MB.
            for (int i = 0; grande.size() < 1200 * 1024; ++i)
                grande += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256);
        } else if (caso == QLatin1String("bomba")) {
            grande = QByteArray(2 * 1024 * 1024, '\0');
        }
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("gfx/zz.bin")),
                                             grande.isEmpty() ? QByteArray(5000, 'z') : grande));
        const QString arquivo = c.inst.pastaPrograma() + QStringLiteral("/upd_vrel.exe");
        QVERIFY(Arquivo::escreve(arquivo, {{origem.filePath(nomePrograma), {}},
                                           {origem.filePath(QStringLiteral("lib/libx.so")), QStringLiteral("lib/libx.so")},
                                           {origem.filePath(QStringLiteral("qqqqqqqqqqq")), {}},
                                           {origem.filePath(QStringLiteral("gfx/zz.bin")), QStringLiteral("gfx/zz.bin")}}).ok);
        if (caso == QLatin1String("fora")) {
            QByteArray b = testsupport::leFicheiro(arquivo);
            b.replace("qqqqqqqqqqq", "../fora.txt");
            QVERIFY(testsupport::escreveFicheiro(arquivo, b));
        } else if (caso == QLatin1String("lixo")) {
            QVERIFY(testsupport::escreveFicheiro(arquivo, "MZ isto nao e um zip"));
        } else if (caso == QLatin1String("danificada")) {
            // The data of the last entry, after its local header (name and extra field).
            QByteArray b = testsupport::leFicheiro(arquivo);
            const qsizetype cab = b.indexOf("gfx/zz.bin") - 30;
            auto u16 = [&](qsizetype o) { return int(uchar(b[o])) | (int(uchar(b[o + 1])) << 8); };
            const qsizetype i = cab + 30 + u16(cab + 26) + u16(cab + 28) + 10;
            b[i] = char(b[i] ^ 0x55);
            b[i + 5] = char(b[i + 5] ^ 0x55);
            QVERIFY(testsupport::escreveFicheiro(arquivo, b));
        }
        if (caso == QLatin1String("outra chave"))
            QVERIFY(c.assina(arquivo, Assinatura::geraChaves().privada));
        else if (caso == QLatin1String("ilegivel"))
            QVERIFY(testsupport::escreveFicheiro(Assinatura::ficheiroAssinatura(arquivo), "nao e uma assinatura\n"));
        else if (caso != QLatin1String("sem") && caso != QLatin1String("falta"))
            QVERIFY(c.assina(arquivo));
        if (caso == QLatin1String("alterado")) {
            QVERIFY(testsupport::escreveFicheiro(arquivo, testsupport::leFicheiro(arquivo) + "x"));
        }
        if (caso == QLatin1String("falta"))
            QVERIFY(QFile::remove(arquivo));
        const QStringList antes = arvore(c.inst.raiz());
        const auto bytes = testsupport::fotografiaPasta(c.inst.pastaPrograma());

        QCOMPARE(c.corre({QStringLiteral("/Downl"), QStringLiteral("/O"), arquivo}), 1);
        QCOMPARE(prompt.mostrados().size(), 1);
        const auto& m = prompt.mostrados().first().mensagem;
        QVERIFY2(m.texto.startsWith(kErro), qPrintable(m.texto));
        QVERIFY2(m.texto.contains(motivo), qPrintable(m.texto));
        QCOMPARE(m.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(arvore(c.inst.raiz()), antes);
        QCOMPARE(testsupport::fotografiaPasta(c.inst.pastaPrograma()), bytes);
        QCOMPARE(testsupport::leFicheiro(c.local()), instalado);
        QTest::qWait(100);
        QVERIFY(!QFile::exists(c.registo));
    }

    // The publisher's tool makes the key pair (the private key readable by its owner only, the
    // public key printed as the configuration line) and signs an archive that the companion
    // program then installs.
    void ferramentaDoEditor()
    {
        const QString ferramenta = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/ovintra-assinar");
        if (!QFileInfo(ferramenta).isExecutable())
            QSKIP("the publisher's tool is not built beside the tests");
        QTemporaryDir editor;
        const QString privada = editor.filePath(QStringLiteral("chave"));
        QProcess p;
        p.start(ferramenta, {QStringLiteral("chaves"), privada});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString linha = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        QVERIFY2(linha.startsWith(QLatin1String("UPDATEKEY=")), qPrintable(linha));
        QCOMPARE(QFileInfo(privada).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        // A second pair never replaces the first one's private key.
        const QByteArray chave = testsupport::leFicheiro(privada);
        p.start(ferramenta, {QStringLiteral("chaves"), privada});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        QCOMPARE(testsupport::leFicheiro(privada), chave);

        Cenario c({linha});
        testsupport::PromptRoteiro prompt;
        QVERIFY(testsupport::escreveFicheiro(c.local(), c.programa("antigo"), true));
        QTemporaryDir origem;
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("ovintra")), c.programa("OVINTRA@VERSAO@2.0.0.0"), true));
        const QString arquivo = c.inst.pastaPrograma() + QStringLiteral("/upd_vrel.exe");
        QVERIFY(Arquivo::escreve(arquivo, {{origem.filePath(QStringLiteral("ovintra")), {}}}).ok);
        p.start(ferramenta, {QStringLiteral("assina"), privada, arquivo});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFile::exists(Assinatura::ficheiroAssinatura(arquivo)));
        QCOMPARE(c.corre({QStringLiteral("/Downl"), QStringLiteral("/O"), arquivo}), 0);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(testsupport::leFicheiro(c.local()), c.programa("OVINTRA@VERSAO@2.0.0.0"));
        QVERIFY(c.arrancou());
    }
};

OVINTRA_SUITE(TstTivorn)

} // namespace tst_tivorn
#include "tst_tivorn.moc"
