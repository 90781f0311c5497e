// The print road of the command line: "/printdoc <empresa> <tipo> <primeiro> <último>" logs in
// first, then opens the company and shows the print dialog for the range as "Documento
// externo", which prints it; a company the user may not open shows nothing. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "windows/DocPrintTeste.h"

#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/empresa/AberturaEmpresa.h"
#include "shell/Arranque.h"
#include "shell/ImpressaoLinhaComando.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tst_impressaolinhacomando {

using namespace testedocprint;

namespace {

// The configuration file of the installation as the context holds it, so that the start-up
// reads back the same folders and database.
void escreveIni()
{
    const ModMain::Contexto& c = ModMain::ctx();
    const QStringList linhas{
        QStringLiteral("MAINDIR=") + c.sMainDir,     QStringLiteral("ERPSDIR=") + c.sErpsDir,
        QStringLiteral("DATADIR=") + c.sDataDir,     QStringLiteral("ODBCDIR=") + c.sODBCDir,
        QStringLiteral("CONNECT=") + c.sConnect,     QStringLiteral("CONNECTG=") + c.sConnectG,
        QStringLiteral("ODBCPCS=") + c.sODBCPCS,     QStringLiteral("DBPORT=") + QString::number(c.iPortaServidor),
        QStringLiteral("MYSQLUSER=") + c.sUtilMySQL, QStringLiteral("MYSQLPASSWORD=") + c.sPassMySQL,
        QStringLiteral("PROVIDER=") + c.sProvider,   QStringLiteral("USEGUID=") + (c.bUseGUID ? QStringLiteral("1") : QStringLiteral("0"))};
    QFile f(c.sIniFicheiro);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

} // namespace

class TstImpressaoLinhaComando : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // After the login the road opens the company of the command line and shows the dialog
    // with the one entry "Documento externo" of the type, the numbers as typed and the type's
    // layout; "&Imprime" with "Ordenação numérica" ticked prints 9 and 10.
    void imprimeAposLogin_data() { testsupport::linhasTiposBD(); }
    void imprimeAposLogin()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (1, 'Empresa 1')"));
        preparaFacturas(empresa, {"9", "10", "11"});
        escreveIni();
        ModBD::fechaBDEmpresa();
        ModMain::ctx().iCodEmpresa = 0;
        testsupport::PromptRoteiro prompt;
        ImpressoraPdf impressora;

        QStringList ordem;
        ModMain::PassosArranque passos;
        passos.loginModal = [&] {
            ordem << QStringLiteral("login");
            ModMain::ctx().iCodUtil = 1;
            return true;
        };
        passos.imprime = [&](const ModMain::PedidoImpressao& p) {
            ordem << QStringLiteral("imprime");
            QVERIFY(ModMain::ImprimeLinhaComando(p, impressora.opcoes()));
        };
        passos.mostraLogin = [&] { ordem << QStringLiteral("janela"); return true; };
        QString visto;
        RespostaDialogo resposta([&](FrmDocPrint& d) {
            visto = QStringList{d.CmbTipDoc->currentText(), d.CmbTipDoc->currentData().toString(), d.labDriver->text(),
                                d.TxtPDoc->text(), d.TxtUDoc->text()}
                        .join(QLatin1Char('|'));
            d.CKVal->setChecked(true);
            QTest::mouseClick(d.cmdPrint, Qt::LeftButton);
        });
        QCOMPARE(ModMain::Main(empresa.instalacao().pastaPrograma(), {"/PrintDoc", "1", "1", "9", "10"}, passos),
                 ModMain::ResultadoArranque::Terminar);
        QCOMPARE(ordem, (QStringList{"login", "imprime"}));
        QVERIFY(resposta.mostrado());
        QCOMPARE(visto, QStringLiteral("Documento externo|1|Factura|9|10"));
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(1));
        const QString programa = Prompt::tituloPrograma();
        QCOMPARE(impressora.titulos(), (QStringList{programa + QStringLiteral(" Factura 9 Original"),
                                                    programa + QStringLiteral(" Factura 10 Original")}));
    }

    // A company barred to the user, or one the main database does not list, is refused with a
    // message and no dialog.
    void empresaRecusada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("listada");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(" barrada"))) << t << true;
            QTest::newRow(qPrintable(t + QStringLiteral(" inexistente"))) << t << false;
        }
    }
    void empresaRecusada()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, listada);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase principal = empresa.principal();
        if (listada) {
            OVINTRA_EXECUTA(principal, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (1, 'Empresa 1')"));
            Empresas::garantePermiemp(principal);
            OVINTRA_EXECUTA(principal, QStringLiteral("INSERT INTO permiemp (util, emp, permi, aplica) VALUES (1, 1, 1, 1)"));
        }
        ModMain::ctx().iCodUtil = 1;
        ModMain::ctx().iCodEmpresa = 1;
        testsupport::PromptRoteiro prompt;
        RespostaDialogo resposta([](FrmDocPrint&) {});
        ModMain::PedidoImpressao p;
        p.empresa = 1;
        p.tipoDocumento = 1;
        p.primeiro = QStringLiteral("1");
        p.ultimo = QStringLiteral("2");
        QVERIFY(!ModMain::ImprimeLinhaComando(p));
        QCOMPARE(prompt.textos(), QStringList{ModMain::textoSemAcessoEmpresa(1)});
        QTest::qWait(50);
        QVERIFY(!resposta.mostrado());
    }
};

OVINTRA_SUITE(TstImpressaoLinhaComando)

} // namespace tst_impressaolinhacomando
#include "tst_impressaolinhacomando.moc"
