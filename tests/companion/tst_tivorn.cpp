#include "companion/Tivorn.h"
#include "platform/Arquivo.h"
#include "base/Texto1252.h"
#include "base/ModMain.h"
#include "platform/VersaoExecutavel.h"
#include "support/Ficheiros.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTimer>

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
    struct Cenario {
        testsupport::InstalacaoTeste inst;
        QString central;
        QString registo;

        Cenario()
        {
            central = inst.raiz() + QStringLiteral("/Central");
            registo = inst.raiz() + QStringLiteral("/arranques.txt");
            Texto1252::escreveLinhas(inst.raiz() + QStringLiteral("/tivorn.ini"),
                                     {QStringLiteral("MainDir=") + inst.raiz(), QStringLiteral("CentralDir=") + central,
                                      QStringLiteral("Connect=Access")});
            ModMain::reiniciaContexto();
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
        QCOMPARE(Copias::LeVersaoFicheiro(doCentral ? c.local() : c.centralExe()), QStringLiteral("1.05.013"));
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

    // No word, an unknown word or another product: nothing copied, nothing started.
    void semTrabalho_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("nada") << QStringList{};
        QTest::newRow("outra palavra") << QStringList{QStringLiteral("/copia")};
        QTest::newRow("outro produto") << QStringList{QStringLiteral("/Sinc1"), QStringLiteral("/X")};
        QTest::newRow("sem produto") << QStringList{QStringLiteral("/Sinc2")};
    }
    void semTrabalho()
    {
        QFETCH(QStringList, argumentos);
        Cenario c;
        testsupport::PromptRoteiro prompt;
        QVERIFY(testsupport::escreveFicheiro(c.local(), c.programa("local"), true));
        QVERIFY(testsupport::escreveFicheiro(c.centralExe(), c.programa("central"), true));
        QCOMPARE(c.corre(argumentos), 0);
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(testsupport::leFicheiro(c.local()), c.programa("local"));
        QCOMPARE(testsupport::leFicheiro(c.centralExe()), c.programa("central"));
        QTest::qWait(100);
        QVERIFY(!QFile::exists(c.registo));
        // The configuration was read all the same.
        QCOMPARE(ModMain::ctx().sCentralDir, c.central);
    }

    // An archive that matches its published checksum is unpacked into its folder, overwriting,
    // and deleted; the main program starts again.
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
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(testsupport::leFicheiro(arquivo));
        QVERIFY(testsupport::escreveFicheiro(arquivo + QStringLiteral(".sha256"), h.result().toHex().toUpper() + "  upd_vrel.exe\n"));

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
        QVERIFY(!QFile::exists(arquivo + QStringLiteral(".sha256")));
        QVERIFY(c.arrancou());
    }

    // Refused archives: the failure message, nothing written, the archive kept, no start.
    void actualizacaoRecusada_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("checksum errado") << "errado";
        QTest::newRow("sem checksum") << "sem";
        QTest::newRow("entrada fora da pasta") << "fora";
        QTest::newRow("nao e um arquivo") << "lixo";
        QTest::newRow("arquivo em falta") << "falta";
    }
    void actualizacaoRecusada()
    {
        QFETCH(QString, caso);
        Cenario c;
        testsupport::PromptRoteiro prompt;
        QVERIFY(testsupport::escreveFicheiro(c.local(), c.programa("antigo"), true));
        QTemporaryDir origem;
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("ovintra")), c.programa("novo"), true));
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("qqqqqqqqqqq")), "fora"));
        const QString arquivo = c.inst.pastaPrograma() + QStringLiteral("/upd_vrel.exe");
        QVERIFY(Arquivo::escreve(arquivo, {{origem.filePath(QStringLiteral("ovintra")), {}},
                                           {origem.filePath(QStringLiteral("qqqqqqqqqqq")), {}}}).ok);
        if (caso == QLatin1String("fora")) {
            QByteArray b = testsupport::leFicheiro(arquivo);
            b.replace("qqqqqqqqqqq", "../fora.txt");
            QVERIFY(testsupport::escreveFicheiro(arquivo, b));
        } else if (caso == QLatin1String("lixo")) {
            QVERIFY(testsupport::escreveFicheiro(arquivo, "MZ isto nao e um zip"));
        }
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(testsupport::leFicheiro(arquivo));
        QByteArray soma = h.result().toHex();
        if (caso == QLatin1String("errado"))
            soma[0] = soma[0] == '0' ? '1' : '0';
        if (caso != QLatin1String("sem"))
            QVERIFY(testsupport::escreveFicheiro(arquivo + QStringLiteral(".sha256"), soma + "\n"));
        if (caso == QLatin1String("falta"))
            QVERIFY(QFile::remove(arquivo));
        const QStringList antes = arvore(c.inst.raiz());

        QCOMPARE(c.corre({QStringLiteral("/Downl"), QStringLiteral("/O"), arquivo}), 1);
        QCOMPARE(prompt.mostrados().size(), 1);
        const auto& m = prompt.mostrados().first().mensagem;
        QVERIFY2(m.texto.startsWith(kErro), qPrintable(m.texto));
        QVERIFY(m.texto.size() > kErro.size());
        QCOMPARE(m.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(arvore(c.inst.raiz()), antes);
        QCOMPARE(testsupport::leFicheiro(c.local()), c.programa("antigo"));
        QTest::qWait(100);
        QVERIFY(!QFile::exists(c.registo));
    }
};

QTEST_MAIN(TstTivorn)
#include "tst_tivorn.moc"
