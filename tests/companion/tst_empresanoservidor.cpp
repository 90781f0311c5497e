// A company made in the companion's company window on the server kind, under an account with
// only the grants the README gives the program's own account: its database is made on the
// server with the program's tables, and the company opens, takes a document and exports its
// SAF-T file. A company whose database the server lacks is not opened, and the opening says how
// to make the database rather than to restore a backup. Under an account that may not create
// databases, the company is saved and the window says which right is missing (never that nothing
// was saved), leaves its new-company mode, and, once the right is given, "Gravar" makes the
// database. On MariaDB (OVINTRA_USES_MARIADB).
#include "data/GravacaoMovimentoTeste.h"

#include "base/ModMain.h"
#include "base/Texto1252.h"
#include "companion/FrmEmpresas.h"
#include "companion/Tivorn.h"
#include "data/ModBD.h"
#include "data/Esquema.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/saft/ExportacaoSaft.h"
#include "support/BaseDados.h"
#include "support/EsquemaSaft.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tst_empresanoservidor {

namespace {

const QString kConta = QStringLiteral("ovleiame");
const QString kSenhaConta = QStringLiteral("s3nha-leia-me");

void escreveIni(const testsupport::InstalacaoTeste& inst)
{
    const ModMain::Contexto& c = ModMain::ctx();
    Texto1252::escreveLinhas(inst.raiz() + QStringLiteral("/tivorn.ini"),
                             {QStringLiteral("MainDir=") + inst.raiz(), QStringLiteral("DataDir=") + inst.pastaDados(),
                              QStringLiteral("Connect=") + c.sConnect, QStringLiteral("ODBCPCS=") + c.sODBCPCS,
                              QStringLiteral("DBPORT=") + QString::number(c.iPortaServidor),
                              QStringLiteral("MYSQLUSER=") + c.sUtilMySQL, QStringLiteral("MYSQLPASSWORD=") + c.sPassMySQL});
}

// The main database with its administrator, made under the test server's own account; then the
// program's account as the README grants it, which the installation uses from there on.
Resultado preparaInstalacao(const testsupport::InstalacaoTeste& inst)
{
    escreveIni(inst);
    Resultado r = ModBD::criaBDPrincipal();
    if (r)
        r = ModBD::AbreBDPrincipal();
    QSqlDatabase p = ModBD::bdPrincipal();
    for (const QString& s :
         {QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES (1, 'Admin', 'segredo', 'ADMIN')"),
          QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(kConta),
          QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(kConta, kSenhaConta),
          QStringLiteral("GRANT ALL PRIVILEGES ON `tivorn`.* TO '%1'@'127.0.0.1'").arg(kConta),
          QStringLiteral("GRANT ALL PRIVILEGES ON `vrel%`.* TO '%1'@'127.0.0.1'").arg(kConta)})
        if (r)
            r = testsupport::consulta(p, s);
    if (!r)
        return r;
    testsupport::fechaLigacoesPartilhadas();
    ModMain::ctx().sUtilMySQL = kConta;
    ModMain::ctx().sPassMySQL = kSenhaConta;
    escreveIni(inst);
    return ModBD::AbreBDPrincipal();
}

// The company window of the companion, run from its command word: a new company, code 4, saved.
// What the window said, as the prompt saw it.
QStringList criaNoCompanheiro(const testsupport::InstalacaoTeste& inst, testsupport::PromptRoteiro& prompt)
{
    prompt.respondeTexto(QStringLiteral("segredo"));
    QStringList dito;
    bool correu = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* j = qobject_cast<FrmEmpresas*>(w);
            if (!j || !j->isVisible())
                continue;
            t.stop();
            correu = true;
            prompt.limpa();
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
            j->findChild<QLineEdit*>(QStringLiteral("TxtCodigo"))->setText(QStringLiteral("4"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("EMPNOME")), QStringLiteral("Nova no Servidor, Lda"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("EMPCONTRIB")), QStringLiteral("501234560"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("EMPEND1")), QStringLiteral("Rua Nova, 1"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("TxtCP1")), QStringLiteral("1000"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("TxtCP2")), QStringLiteral("001"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("TxtLocalidade")), QStringLiteral("Lisboa"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            dito = prompt.textos();
            j->done(0);
            return;
        }
    });
    t.start();
    if (Tivorn::Main(inst.raiz(), {QStringLiteral("/empresas")}, 0) != 0)
        dito << QStringLiteral("(the companion ended with a failure)");
    t.stop();
    if (!correu)
        dito << QStringLiteral("(the company window never showed)");
    return dito;
}

const QString kContaSemCriar = QStringLiteral("ovsemcriar");

} // namespace

class TstEmpresaNoServidor : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void criadaNoCompanheiroAbreGuardaEExporta()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::InstalacaoTeste inst(QStringLiteral("mariadb"));
        OVINTRA_VERIFICA(preparaInstalacao(inst));
        testsupport::PromptRoteiro prompt;

        // Without the companion's save the server has no database for a listed company: the
        // opening says how to make it, not to restore a backup it never had.
        OVINTRA_EXECUTA(ModBD::bdPrincipal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (5, 'Sem base')"));
        ModMain::ctx().iCodEmpresa = 5;
        const Resultado semBase = ModBD::AbreBDEmpresa();
        QVERIFY(!semBase);
        QVERIFY2(semBase.mensagem.contains(QStringLiteral("tivorn /empresas")), qPrintable(semBase.mensagem));

        const QStringList dito = criaNoCompanheiro(inst, prompt);
        QVERIFY2(dito.isEmpty(), qPrintable(dito.join(QLatin1Char('\n'))));

        // The main program opens it as it opens any company.
        ModMain::Contexto& c = ModMain::ctx();
        QCOMPARE(c.sUtilMySQL, kConta);
        testsupport::fechaLigacoesPartilhadas();
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        c.iCodEmpresa = 4;
        c.iCodUtil = 1;
        c.sPerfilUtil = QStringLiteral("ADMIN");
        c.dDataTrabalho = testegravacao::kData;
        c.vDataFecho.reset();
        const Resultado aberta = ModBD::AbreBDEmpresa();
        QVERIFY2(aberta, qPrintable(aberta.mensagem));
        QSqlDatabase db = ModBD::bdEmpresa();
        QCOMPARE(db.databaseName(), QStringLiteral("vrel4"));
        QCOMPARE(db.userName(), kConta);

        // A sale stored through the save unit.
        testegravacao::defineCliente(db);
        Movimentos::DocumentoMovimento d;
        testegravacao::preparaFactura(d);
        Movimentos::ContextoGravacao g;
        g.iCodUtil = 1;
        g.bChavesGuid = c.bUseGUIDConfiguracao;
        g.pergunta = [](const Prompt::Mensagem&) { return true; };
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(db, d, g));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 1);

        // Its SAF-T file, valid against the schema, holding the invoice.
        QTemporaryDir pasta;
        Saft::Pedido p;
        p.empresa = 4;
        p.tipoCliente = QStringLiteral("CLI");
        p.ano = 2010;
        p.inicio = QDate(2010, 1, 1);
        p.fim = QDate(2010, 12, 31);
        p.caminho = pasta.filePath(QStringLiteral("saft.xml"));
        p.dataCriacao = QDate(2025, 1, 15);
        p.versao = QStringLiteral("2010.0.20");
        p.iCodUtil = 1;
        OVINTRA_VERIFICA(Saft::exporta(ModBD::bdPrincipal(), db, p));
        const QStringList erros = testsupport::errosEsquemaSaft(p.caminho);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.mid(0, 10).join(QLatin1Char('\n'))));
        const QList<testsupport::FacturaSaft> fs = testsupport::facturasSaft(p.caminho);
        QCOMPARE(fs.size(), 1);
        QCOMPARE(fs.first().liquido, qint64(3150));
    }

    void semPermissaoDeCriar()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::InstalacaoTeste inst(QStringLiteral("mariadb"));
        OVINTRA_VERIFICA(ModBD::criaBDPrincipal());
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        QSqlDatabase p = ModBD::bdPrincipal();
        // The program's account with every right on the main database, and on the companies'
        // only those to read and write their rows.
        for (const QString& s :
             {QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(kContaSemCriar),
              QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(kContaSemCriar, kSenhaConta),
              QStringLiteral("GRANT ALL PRIVILEGES ON `tivorn`.* TO '%1'@'127.0.0.1'").arg(kContaSemCriar),
              QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `vrel%`.* TO '%1'@'127.0.0.1'").arg(kContaSemCriar)})
            OVINTRA_VERIFICA(testsupport::consulta(p, s));
        ModMain::Contexto& c = ModMain::ctx();
        const QString conta = c.sUtilMySQL, senha = c.sPassMySQL;
        testsupport::fechaLigacoesPartilhadas();
        c.sUtilMySQL = kContaSemCriar;
        c.sPassMySQL = kSenhaConta;
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        testsupport::PromptRoteiro prompt;
        {
            FrmEmpresas j(ModBD::bdPrincipal());
            j.show();
            QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
            auto* codigo = j.findChild<QLineEdit*>(QStringLiteral("TxtCodigo"));
            codigo->setText(QStringLiteral("6"));
            QTest::keyClicks(j.findChild<QLineEdit*>(QStringLiteral("EMPNOME")), QStringLiteral("Sem Direitos, Lda"));
            QTest::keyClicks(j.findChild<QLineEdit*>(QStringLiteral("EMPCONTRIB")), QStringLiteral("501234560"));
            QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(prompt.textos(),
                     QStringList{QString::fromUtf8(
                         "A empresa foi gravada, mas a sua base de dados (vrel6) não foi criada no servidor: o utilizador com "
                         "que o programa entra no servidor não tem permissão para criar a base de dados da empresa nem as suas "
                         "tabelas.\nPeça ao responsável pela base de dados que lhe dê a permissão de criar bases de dados com "
                         "nomes começados por \"vrel\" e grave depois a empresa de novo.")});
            QVERIFY(codigo->isReadOnly());
            QCOMPARE(testsupport::conta(ModBD::bdPrincipal(), QStringLiteral("SELECT COUNT(*) FROM mainempresa WHERE EMPCOD = 6")), 1);

            // The right given, "Gravar" again in the same window makes the database.
            {
                ModBD::LigacaoTemporaria l(QStringLiteral("da_direitos"));
                c.sUtilMySQL = conta;
                c.sPassMySQL = senha;
                ResultadoDe<QSqlDatabase> adm = ModBD::preparaLigacao(l.nome(), QString());
                c.sUtilMySQL = kContaSemCriar;
                c.sPassMySQL = kSenhaConta;
                QVERIFY(adm && adm->open());
                OVINTRA_VERIFICA(testsupport::consulta(
                    *adm, QStringLiteral("GRANT ALL PRIVILEGES ON `vrel%`.* TO '%1'@'127.0.0.1'").arg(kContaSemCriar)));
            }
            prompt.limpa();
            QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        }
        ModBD::LigacaoTemporaria l(QStringLiteral("empresa_seis"));
        ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(6));
        QVERIFY(db && db->open());
        const ResultadoDe<QStringList> falta = Empresas::tabelasEmFalta(*db);
        OVINTRA_VERIFICA(falta);
        QVERIFY2(falta->isEmpty(), qPrintable(falta->join(QLatin1Char(' '))));
        // With its starting rows: every document type a new company has.
        qsizetype tipos = 0;
        for (const Esquema::LinhaModelo& m : Esquema::linhasModeloEmpresa())
            tipos += m.tabela == QLatin1String("vreldocstk") ? 1 : 0;
        QCOMPARE(testsupport::conta(*db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk")), int(tipos));
        c.sUtilMySQL = conta;
        c.sPassMySQL = senha;
    }
};

OVINTRA_SUITE(TstEmpresaNoServidor)

} // namespace tst_empresanoservidor
#include "tst_empresanoservidor.moc"
