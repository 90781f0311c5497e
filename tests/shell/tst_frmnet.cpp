#include "platform/Arquivo.h"
#include "shell/FrmNet.h"
#include "shell/FrmPronto.h"
#include "base/ModMain.h"
#include "platform/VersaoExecutavel.h"
#include "support/Ficheiros.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace ModMain;

namespace {

// A small HTTP server on loopback that serves files from a table by path.
class ServidorHttp : public QObject {
public:
    QHash<QString, QByteArray> ficheiros;
    QStringList pedidos;

    ServidorHttp()
    {
        m_servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_servidor.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { responde(s); });
            }
        });
    }
    QString url(const QString& caminho) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_servidor.serverPort()).arg(caminho);
    }

private:
    void responde(QTcpSocket* s)
    {
        QByteArray& pedido = m_pendente[s];
        pedido += s->readAll();
        if (!pedido.contains("\r\n\r\n"))
            return;
        const QString caminho = QString::fromLatin1(pedido.split(' ').value(1));
        pedidos << caminho;
        QByteArray resposta;
        if (ficheiros.contains(caminho)) {
            const QByteArray& corpo = ficheiros.value(caminho);
            resposta = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
        } else {
            resposta = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        s->write(resposta);
        s->disconnectFromHost();
    }

    QTcpServer m_servidor;
    QHash<QTcpSocket*, QByteArray> m_pendente;
};


QString sha256(const QByteArray& b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

const QString kActualizado = QString::fromUtf8("A versão mais recente do programa Ovintra já está instalada no seu computador!");

} // namespace

class TstFrmNet : public QObject {
    Q_OBJECT

private slots:
    // The published version against the running one, number by number; a newer one brings its
    // archive and checksum into the program folder.
    void comparaVersoes_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QByteArray>("publicada");
        QTest::addColumn<bool>("descarrega");
        QTest::newRow("igual") << "1.05.012" << QByteArray("1.05.012") << false;
        QTest::newRow("igual com quebra de linha") << "1.05.012" << QByteArray("1.05.012\r\n") << false;
        QTest::newRow("mais antiga publicada") << "1.05.012" << QByteArray("1.05.011") << false;
        QTest::newRow("menor com dois digitos") << "2.05.013" << QByteArray("2.10.000\n") << true;
        QTest::newRow("dez contra nove") << "9.00.000" << QByteArray("10.00.000") << true;
        QTest::newRow("nove contra dez") << "10.00.000" << QByteArray("9.99.999") << false;
    }
    void comparaVersoes()
    {
        QFETCH(QString, actual);
        QFETCH(QByteArray, publicada);
        QFETCH(bool, descarrega);
        testsupport::InstalacaoTeste inst;
        ServidorHttp http;
        const QByteArray arquivo = "conteudo do arquivo";
        http.ficheiros[QStringLiteral("/updates/vrel_upd.dat")] = publicada;
        http.ficheiros[QStringLiteral("/updates/upd_vrel.exe.sha256")] = sha256(arquivo).toLatin1() + "  upd_vrel.exe\n";
        http.ficheiros[QStringLiteral("/updates/upd_vrel.exe")] = arquivo;

        FrmNet frm;
        frm.defineEndereco(http.url(QStringLiteral("/updates/vrel_upd.dat")));
        frm.defineVersaoActual(actual);
        auto* lab = frm.findChild<QLabel*>(QStringLiteral("LabDo"));
        QVERIFY(lab);
        QCOMPARE(lab->text(), QStringLiteral("A localizar site da Zelbor..."));
        QCOMPARE(frm.verifica(), descarrega);
        if (descarrega) {
            QCOMPARE(lab->text(), QString::fromUtf8("A descarregar a versão ") + QString::fromLatin1(publicada).trimmed()
                                      + QStringLiteral(" do site..."));
            QCOMPARE(testsupport::leFicheiro(arquivoActualizacao()), arquivo);
            QCOMPARE(QString::fromLatin1(testsupport::leFicheiro(arquivoActualizacao() + QStringLiteral(".sha256"))).section(QLatin1Char(' '), 0, 0),
                     sha256(arquivo));
        } else {
            QCOMPARE(lab->text(), kActualizado);
            QCOMPARE(http.pedidos, QStringList{QStringLiteral("/updates/vrel_upd.dat")});
            QVERIFY(!QFile::exists(arquivoActualizacao()));
        }
    }

    // Failures go to the state line; nothing is left in the program folder.
    void falhas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("sem ficheiro de versao") << "404";
        QTest::newRow("sem ligacao") << "recusada";
        QTest::newRow("versao ilegivel") << "html";
        QTest::newRow("checksum errado") << "checksum";
        QTest::newRow("sem arquivo") << "semarquivo";
    }
    void falhas()
    {
        QFETCH(QString, caso);
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        ServidorHttp http;
        const QByteArray arquivo = "conteudo do arquivo";
        if (caso != QLatin1String("404"))
            http.ficheiros[QStringLiteral("/u/vrel_upd.dat")] = caso == QLatin1String("html") ? "<html>erro</html>" : "99.00.000";
        http.ficheiros[QStringLiteral("/u/upd_vrel.exe.sha256")] =
            caso == QLatin1String("checksum") ? sha256("outro").toLatin1() : sha256(arquivo).toLatin1();
        if (caso != QLatin1String("semarquivo"))
            http.ficheiros[QStringLiteral("/u/upd_vrel.exe")] = arquivo;
        QString url = http.url(QStringLiteral("/u/vrel_upd.dat"));
        if (caso == QLatin1String("recusada")) {
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
            url = QStringLiteral("http://127.0.0.1:%1/u/vrel_upd.dat").arg(livre.serverPort());
            livre.close();
        }
        FrmNet frm;
        frm.defineEndereco(url);
        frm.defineVersaoActual(QStringLiteral("1.00.000"));
        QVERIFY(!frm.verifica());
        auto* lab = frm.findChild<QLabel*>(QStringLiteral("LabDo"));
        QVERIFY(!lab->text().isEmpty());
        QVERIFY(lab->text() != QStringLiteral("A localizar site da Zelbor..."));
        QVERIFY(!lab->text().startsWith(QString::fromUtf8("A versão mais recente")));
        QVERIFY(!QFile::exists(arquivoActualizacao()));
        QVERIFY(!QFile::exists(arquivoActualizacao() + QStringLiteral(".sha256")));
        QVERIFY(prompt.mostrados().isEmpty());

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
            frm.defineTermino([&] { ++terminou; });
            frm.show();
            QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
            QCOMPARE(terminou, 0);   // no companion program: the main program goes on
            QCOMPARE(prompt.mostrados().size(), 1);
            QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("tivorn")));

            QVERIFY(testsupport::escreveFicheiro(executavelCompanheiro(inst.raiz()),
                            "#!/bin/sh\necho \"$@\" > '" + registo.toLocal8Bit() + "'\n", true));
            QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
            QCOMPARE(terminou, 1);
            QTRY_COMPARE(QString::fromLocal8Bit(testsupport::leFicheiro(registo)),
                         QStringLiteral("/Downl /O ") + inst.pastaPrograma() + QStringLiteral("/upd_vrel.exe\n"));
        }
        FrmPronto frm;
        frm.show();
        QVERIFY(frm.isVisible());
        QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("CmdCancel")), Qt::LeftButton);
        QVERIFY(!frm.isVisible());
    }

    // The whole road: the version file, checksum and archive fetched from the site, "&Sim",
    // the real companion program unpacking the archive into the program folder and starting
    // the main program again.
    void actualizacaoCompleta()
    {
        const QString tivorn = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/tivorn");
        if (!QFileInfo(tivorn).isExecutable())
            QSKIP("the companion program is not built beside the tests");
        testsupport::InstalacaoTeste inst;
        QVERIFY(QFile::copy(tivorn, executavelCompanheiro(inst.raiz())));
        QVERIFY(testsupport::escreveFicheiro(ctx().sIniFicheiro, ("MainDir=" + inst.raiz() + "\r\nConnect=Access\r\n").toLocal8Bit()));
        const QString registo = inst.raiz() + QStringLiteral("/arranques.txt");
        const QByteArray antigo = "#!/bin/sh\n# OVINTRA@VERSAO@1.0.0.0\necho antigo >> '" + registo.toLocal8Bit() + "'\n";
        const QByteArray novo = "#!/bin/sh\n# OVINTRA@VERSAO@2.0.0.0\necho novo >> '" + registo.toLocal8Bit() + "'\n";
        QVERIFY(testsupport::escreveFicheiro(executavelPrincipal(inst.raiz()), antigo, true));

        QTemporaryDir origem;
        QVERIFY(testsupport::escreveFicheiro(origem.filePath(QStringLiteral("ovintra")), novo, true));
        QVERIFY(Arquivo::escreve(origem.filePath(QStringLiteral("upd.zip")), {{origem.filePath(QStringLiteral("ovintra")), {}}}).ok);
        const QByteArray arquivo = testsupport::leFicheiro(origem.filePath(QStringLiteral("upd.zip")));
        ServidorHttp http;
        http.ficheiros[QStringLiteral("/updates/vrel_upd.dat")] = "2.00.000";
        http.ficheiros[QStringLiteral("/updates/upd_vrel.exe.sha256")] = sha256(arquivo).toLatin1();
        http.ficheiros[QStringLiteral("/updates/upd_vrel.exe")] = arquivo;

        FrmNet net;
        net.defineEndereco(http.url(QStringLiteral("/updates/vrel_upd.dat")));
        net.defineVersaoActual(Copias::LeVersaoFicheiro(executavelPrincipal(inst.raiz())));
        QVERIFY(net.verifica());

        FrmPronto pronto;
        bool terminou = false;
        pronto.defineTermino([&] { terminou = true; });
        pronto.show();
        QTest::mouseClick(pronto.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QVERIFY(terminou);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromLocal8Bit(testsupport::leFicheiro(registo)), QStringLiteral("novo\n"), 20000);
        QCOMPARE(Copias::LeVersaoFicheiro(executavelPrincipal(inst.raiz())), QStringLiteral("2.00.000"));
        QVERIFY(!QFile::exists(arquivoActualizacao()));
        QVERIFY(!QFile::exists(arquivoActualizacao() + QStringLiteral(".sha256")));
    }
};

QTEST_MAIN(TstFrmNet)
#include "tst_frmnet.moc"
