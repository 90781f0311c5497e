// Opening the main and company databases per kind, the company database creation window, the
// parameter store and the last purchase cost. OVINTRA_USES_MARIADB
#include "windows/empresa/FrmCriAno.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using ModMain::ctx;

namespace {

const QString kSemMoedas = QStringLiteral("ATENÇÃO! As moedas não estão definidas.\n"
                                          "Por favor defina as moedas em Ficheiros\\Tabelas\\Moedas.");


using testsupport::executa;

int conta(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Runs f on the modal window as soon as it shows.
void quandoModal(std::function<void(FrmCriAno*)> f)
{
    QTimer::singleShot(0, [f] {
        auto* w = qobject_cast<FrmCriAno*>(QApplication::activeModalWidget());
        if (!w) {
            quandoModal(f);
            return;
        }
        f(w);
    });
}

// Main and company 1 created and open.
void preparaEmpresa1()
{
    QString erro;
    QVERIFY2(ModBD::criaBDPrincipal(&erro), qPrintable(erro));
    QVERIFY2(ModBD::abreBDPrincipal(&erro), qPrintable(erro));
    QVERIFY2(ModBD::criaBDEmpresa(1, &erro), qPrintable(erro));
    ctx().iCodEmpresa = 1;
    QVERIFY(ModBD::AbreBDEmpresa([] { QFAIL("terminou"); }));
}

} // namespace

class TstModBD : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abrePrincipal_data() { testsupport::linhasTiposBD(); }
    void abrePrincipal()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        if (inst.servidor()) {
            // A server main database that does not exist is a failure the login shows.
            QVERIFY_THROWS_EXCEPTION(ModBD::ErroBD, ModBD::AbreBDPrincipal());
            QString erro;
            QVERIFY2(ModBD::criaBDPrincipal(&erro), qPrintable(erro));
            QVERIFY(!ModBD::criaBDPrincipal(&erro));   // never over an existing one
        }
        ModBD::AbreBDPrincipal();   // the file kind creates a missing main database
        QSqlDatabase p = ModBD::bdPrincipal();
        QVERIFY(p.isOpen());
        QCOMPARE(p.connectionName(), QString::fromLatin1(ModMain::kCnPrincipal));
        QCOMPARE(conta(p, QStringLiteral("SELECT versao FROM setup")), 3);
        if (!inst.servidor())
            QVERIFY(QFile::exists(inst.pastaDados() + QStringLiteral("/tivorn.db")));
        // Before any company, the company objects work on the main database.
        QCOMPARE(ModBD::bdEmpresa().connectionName(), p.connectionName());
        QVERIFY(!ModBD::codigoEmpresaAberta());
        // A second call closes and reopens.
        ModBD::AbreBDPrincipal();
        QVERIFY(ModBD::bdPrincipal().isOpen());
        QVERIFY(prompt.mostrados().isEmpty());
    }

    void abrePrincipalFalha()
    {
        testsupport::InstalacaoTeste inst;
        ctx().sConnect = QStringLiteral("MFOCUS");
        QVERIFY_THROWS_EXCEPTION(ModBD::ErroBD, ModBD::AbreBDPrincipal());
        // A data folder that cannot hold the file.
        ctx().sConnect = QStringLiteral("Access");
        ctx().sDataDir = inst.raiz() + QStringLiteral("/nao/existe");
        QString erro;
        QVERIFY(!ModBD::abreBDPrincipal(&erro));
        QVERIFY(!erro.isEmpty());
    }

    void abreEmpresa_data() { testsupport::linhasTiposBD(); }
    void abreEmpresa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        ctx().sPelmoraDir = QStringLiteral("/antiga");
        ctx().bExpPelmora = true;
        ctx().sBaseTesouraria = QStringLiteral("tes");
        ctx().sEmpNome = QStringLiteral("Anterior");
        ctx().sVias[1] = QStringLiteral("Via antiga");
        preparaEmpresa1();
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QVERIFY(ModBD::bdEmpresa().connectionName() == QString::fromLatin1(ModMain::kCnEmpresa));
        QCOMPARE(int(ctx().byMoedaEuro), 1);
        QCOMPARE(int(ctx().byMoedaEscudo), 2);
        QCOMPARE(int(ctx().byMoedaActiva), 1);
        QCOMPARE(ctx().dblCambioActiva, 1.0);
        // Nothing of the previous company stays.
        QVERIFY(ctx().sPelmoraDir.isEmpty());
        QVERIFY(!ctx().bExpPelmora);
        QVERIFY(ctx().sBaseTesouraria.isEmpty());
        QVERIFY(ctx().sEmpNome.isEmpty());
        QVERIFY(ctx().sVias[1].isEmpty());

        // The active currency without a currency row: codes loaded, rate 0, no message.
        QVERIFY(executa(ModBD::bdEmpresa(), QStringLiteral("UPDATE vrelmda SET EURO_ACT = 9")));
        QVERIFY(ModBD::AbreBDEmpresa());
        QCOMPARE(int(ctx().byMoedaActiva), 9);
        QCOMPARE(ctx().dblCambioActiva, 0.0);
        QVERIFY(prompt.mostrados().isEmpty());

        // No currency settings: all zero, the warning, and the company opens all the same.
        QVERIFY(executa(ModBD::bdEmpresa(), QStringLiteral("DELETE FROM vrelmda")));
        QVERIFY(ModBD::AbreBDEmpresa());
        QCOMPARE(prompt.ultimoTexto(), kSemMoedas);
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector do software"));
        QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(int(ctx().byMoedaEuro) + int(ctx().byMoedaEscudo) + int(ctx().byMoedaActiva), 0);
        QCOMPARE(ctx().dblCambioActiva, 0.0);
        QVERIFY(ModBD::bdEmpresa().isOpen());
    }

    // A failed opening is reported and leaves the previous company open with its own values.
    void abreEmpresaFalha_data() { testsupport::linhasTiposBD(); }
    void abreEmpresaFalha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        preparaEmpresa1();
        QVERIFY(executa(ModBD::bdEmpresa(), QStringLiteral("UPDATE vrelmda SET EURO_ACT = 2")));
        QVERIFY(ModBD::AbreBDEmpresa());
        QCOMPARE(ctx().dblCambioActiva, 200.482);
        ctx().sPelmoraDir = QStringLiteral("/docs/empresa1");
        ctx().sEmpNome = QStringLiteral("Empresa Um");

        if (!inst.servidor()) {
            // A file that is not a database.
            QFile f(inst.pastaDados() + QStringLiteral("/vrel2.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        ctx().iCodEmpresa = 2;
        QVERIFY(!ModBD::AbreBDEmpresa([] { QFAIL("terminou"); }));
        QVERIFY(prompt.ultimoTexto().startsWith(QStringLiteral("Erro ao aceder à base de dados\n")));
        QVERIFY(prompt.ultimoTexto().size() > QStringLiteral("Erro ao aceder à base de dados\n").size());
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Erro"));
        QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Nenhum);
        QCOMPARE(ctx().iCodEmpresa, qint16(1));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QCOMPARE(ctx().dblCambioActiva, 200.482);
        QCOMPARE(int(ctx().byMoedaActiva), 2);
        QCOMPARE(ctx().sPelmoraDir, QStringLiteral("/docs/empresa1"));
        QCOMPARE(ctx().sEmpNome, QStringLiteral("Empresa Um"));
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT numero FROM versao")), 2010016);

        // The first opening failing leaves the company objects on the main database.
        testsupport::fechaLigacoesPartilhadas();
        QString erro;
        QVERIFY(ModBD::abreBDPrincipal(&erro));
        ctx().iCodEmpresa = 2;
        QVERIFY(!ModBD::AbreBDEmpresa([] { QFAIL("terminou"); }));
        QCOMPARE(ModBD::bdEmpresa().connectionName(), QString::fromLatin1(ModMain::kCnPrincipal));
        QVERIFY(!ModBD::empresaAberta());
    }

    // A missing company file is offered for creation; "Concluído" only once it exists whole.
    void criaAno()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QString erro;
        QVERIFY(ModBD::abreBDPrincipal(&erro));
        ctx().iCodEmpresa = 5;
        ctx().sNomeEmpresa = QStringLiteral("Alfa, Lda") + QString(31, QLatin1Char(' ')) + QStringLiteral("(005)");
        QString pergunta, depois, botao;
        bool simActivo = true;
        quandoModal([&](FrmCriAno* w) {
            pergunta = w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            w->findChild<QPushButton*>(QStringLiteral("CmdS"))->click();
            depois = w->findChild<QLabel*>(QStringLiteral("LDesc"))->text();
            botao = w->findChild<QPushButton*>(QStringLiteral("CmdN"))->text();
            simActivo = w->findChild<QPushButton*>(QStringLiteral("CmdS"))->isEnabled();
            QVERIFY(QFile::exists(inst.pastaDados() + QStringLiteral("/vrel5.db")));
            w->reject();   // Escape in the done state closes the window, the opening goes on
        });
        bool terminou = false;
        QVERIFY(ModBD::AbreBDEmpresa([&] { terminou = true; }));
        QVERIFY(!terminou);
        QCOMPARE(pergunta, QStringLiteral("Não existe base de dados associada à empresa 'Alfa, Lda'.\nDeseja fazê-lo agora?"));
        QCOMPARE(depois, QStringLiteral("Concluído"));
        QCOMPARE(botao, QStringLiteral("&Terminar"));
        QVERIFY(!simActivo);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(5));
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT numero FROM versao")), 2010016);
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT COUNT(*) FROM vrelmoe")), 2);
        QVERIFY(prompt.mostrados().isEmpty());
        QVERIFY(!QFile::exists(inst.pastaDados() + QStringLiteral("/vrel5.db.novo")));
    }

    void criaAnoRecusado_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Não") << false;
        QTest::newRow("Escape") << true;
    }
    void criaAnoRecusado()
    {
        QFETCH(bool, escape);
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        preparaEmpresa1();
        // Without the company list, the name comes from the main database.
        QVERIFY(executa(ModBD::bdPrincipal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Gama')")));
        ctx().sNomeEmpresa.clear();
        ctx().iCodEmpresa = 7;
        QString pergunta;
        quandoModal([escape, &pergunta](FrmCriAno* w) {
            pergunta = w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            if (escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->findChild<QPushButton*>(QStringLiteral("CmdN"))->click();
        });
        bool terminou = false;
        QVERIFY(!ModBD::AbreBDEmpresa([&] { terminou = true; }));
        QVERIFY(terminou);
        QVERIFY(pergunta.contains(QStringLiteral("'Gama'.")));
        QVERIFY(!QFile::exists(inst.pastaDados() + QStringLiteral("/vrel7.db")));
        // No connection changed before the end.
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
    }

    // A creation that fails never reads "Concluído": the question stands.
    void criaAnoFalha()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QString erro;
        QVERIFY(ModBD::abreBDPrincipal(&erro));
        QVERIFY(QDir(inst.pastaDados()).mkdir(QStringLiteral("vrel6.db.novo")));   // blocks the new file
        FrmCriAno w(QStringLiteral("Beta"), 6);
        w.findChild<QPushButton*>(QStringLiteral("CmdS"))->click();
        QVERIFY(!w.criada());
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("LDesc"))->text() != QStringLiteral("Concluído"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("CmdN"))->text(), QStringLiteral("&Não"));
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("CmdS"))->isEnabled());
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(!QFile::exists(inst.pastaDados() + QStringLiteral("/vrel6.db")));
        w.findChild<QPushButton*>(QStringLiteral("CmdN"))->click();
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // The server kinds: parameters go to the driver, credentials through its setters.
    void parametrosServidor()
    {
        testsupport::InstalacaoTeste inst;
        auto& c = ctx();
        c.sConnect = QStringLiteral("sql");
        c.sODBCPCS = QStringLiteral("srv01\\GESTAO");
        c.sUtilSQL = QStringLiteral("ADMIN");
        c.sPassSQL = QStringLiteral("KOLVA;x=1");
        QString erro;
        {
            QSqlDatabase db = ModBD::preparaLigacao(QStringLiteral("p_sql"), ModBD::nomeBDEmpresa(12), &erro);
            QVERIFY2(db.isValid(), qPrintable(erro));
            QCOMPARE(db.driverName(), QStringLiteral("QODBC"));
            QVERIFY(db.databaseName().startsWith(QStringLiteral("DRIVER={FreeTDS};SERVER=srv01\\GESTAO;PORT=1433;")));
            QVERIFY(db.databaseName().endsWith(QStringLiteral(";DATABASE=vrel12")));
            QVERIFY(!db.databaseName().contains(QStringLiteral("KOLVA")));
            QVERIFY(!db.databaseName().contains(QStringLiteral("UID")));
            QCOMPARE(db.userName(), QStringLiteral("ADMIN"));
            QCOMPARE(db.password(), QStringLiteral("KOLVA;x=1"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("p_sql"));
        // A server name that would change the connection string is refused.
        c.sODBCPCS = QStringLiteral("srv;DATABASE=master");
        QVERIFY(!ModBD::preparaLigacao(QStringLiteral("p_mau"), QStringLiteral("tivorn"), &erro).isValid());
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("p_mau")));

        c.sConnect = QStringLiteral("Odbc");
        c.sODBCPCS = QStringLiteral("db.exemplo.pt");
        c.iPortaServidor = 3307;
        {
            QSqlDatabase db = ModBD::preparaLigacao(QStringLiteral("p_my"), ModBD::nomeBDEmpresa(0), &erro);
            QCOMPARE(db.driverName(), QStringLiteral("QMYSQL"));
            QCOMPARE(db.databaseName(), QStringLiteral("vrel0"));
            QCOMPARE(db.hostName(), QStringLiteral("db.exemplo.pt"));
            QCOMPARE(db.port(), 3307);
            QCOMPARE(db.userName(), QStringLiteral("user"));
            QCOMPARE(db.password(), QStringLiteral("vask"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("p_my"));
        c.sConnect = QStringLiteral("access");
        QCOMPARE(ModBD::preparaLigacao(QStringLiteral("p_f"), QStringLiteral("vrel12")).databaseName(),
                 QDir(inst.pastaDados()).filePath(QStringLiteral("vrel12.db")));
        QSqlDatabase::removeDatabase(QStringLiteral("p_f"));
    }

    void parametros_data() { testsupport::linhasTiposBD(); }
    void parametros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        preparaEmpresa1();
        bool ok = false;
        QCOMPARE(ModBD::LeParametro(QStringLiteral("PrecarioRPX"), &ok), QString());
        QVERIFY(ok);
        const QString caminho = QString::fromUtf8("C:\\Relatórios\\d'Ávila – preçário.rpx");
        QString erro;
        QVERIFY2(ModBD::GravaParametro(QStringLiteral("PrecarioRPX"), QStringLiteral("um"), &erro), qPrintable(erro));
        QVERIFY2(ModBD::GravaParametro(QStringLiteral("PrecarioRPX"), caminho, &erro), qPrintable(erro));
        QCOMPARE(ModBD::LeParametro(QStringLiteral("PrecarioRPX")), caminho);
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT COUNT(*) FROM param")), 1);
        QVERIFY(ModBD::GravaParametro(QStringLiteral("chave'; DROP TABLE param; --"), QStringLiteral("x")));
        QCOMPARE(ModBD::LeParametro(QStringLiteral("chave'; DROP TABLE param; --")), QStringLiteral("x"));
        QVERIFY(ModBD::GravaParametro(QStringLiteral("Vazio"), QString()));
        QCOMPARE(ModBD::LeParametro(QStringLiteral("Vazio"), &ok), QString());
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT COUNT(*) FROM param")), 3);
        QVERIFY(executa(ModBD::bdEmpresa(), QStringLiteral("INSERT INTO param (chave, dados) VALUES ('Nulo', NULL)")));
        QCOMPARE(ModBD::LeParametro(QStringLiteral("Nulo")), QString());
        // A missing table is a failure the caller sees.
        QVERIFY(executa(ModBD::bdEmpresa(), QStringLiteral("DROP TABLE param")));
        ModBD::LeParametro(QStringLiteral("x"), &ok);
        QVERIFY(!ok);
        QVERIFY(!ModBD::GravaParametro(QStringLiteral("x"), QStringLiteral("y"), &erro));
        QVERIFY(!erro.isEmpty());
    }

    // New keys: the program's GUID, or the highest plus one inside the writing transaction.
    void chaves_data() { testsupport::linhasTiposBD(); }
    void chaves()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        preparaEmpresa1();
        QSqlDatabase db = ModBD::bdEmpresa();
        QCOMPARE(ModBD::novaChave(db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR")).toLongLong(), 1);
        QVERIFY(executa(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_VAL) VALUES (41, 1)")));
        QCOMPARE(ModBD::novaChave(db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR")).toLongLong(), 42);
        QVERIFY(!ModBD::novaChave(db, QStringLiteral("vrelmov; DROP TABLE x"), QStringLiteral("MV_NR")).isValid());
        ctx().bUseGUID = true;
        const QString g1 = ModBD::novaChave(db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR")).toString();
        const QString g2 = ModBD::novaChaveGuid();
        QCOMPARE(g1.size(), 38);
        QVERIFY(!QUuid::fromString(g1).isNull());
        QVERIFY(g1 != g2);
        ctx().bUseGUID = false;

        QCOMPARE(ModBD::cambioEfectivo(QVariant()), 1.0);
        QCOMPARE(ModBD::cambioEfectivo(0.0), 1.0);
        QCOMPARE(ModBD::cambioEfectivo(200.482), 200.482);
        QVERIFY(executa(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, LIQU_TD, CAMBIO_S) VALUES (1, 10, 0), "
                                           "(2, 10, NULL), (3, 10, 2)")));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT SUM(LIQU_TD / %1) FROM vrelcabstk").arg(ModBD::sqlCambioEfectivo(QStringLiteral("CAMBIO_S")))));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 25.0);
    }

    void ultimoCusto_data() { testsupport::linhasTiposBD(); }
    void ultimoCusto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        preparaEmpresa1();
        QSqlDatabase db = ModBD::bdEmpresa();
        // Types of the new company: 11 counts in the average price ("A"), 1 does not ("N").
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 11 AND DOC_PRMSTK = 'A'")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 1 AND DOC_PRMSTK = 'N'")), 1);
        struct Linha { int cab; int tipo; QDate data; double preco; QVariant cambio; const char* art; };
        const Linha linhas[] = {
            {1, 11, QDate(2024, 1, 10), 100, 200.482, "A1"},
            {2, 1, QDate(2024, 1, 20), 999, 1.0, "A1"},    // a sale: never a cost
            {3, 11, QDate(2024, 2, 1), 70, 1.0, "A1"},     // after the date asked
            {4, 11, QDate(2024, 1, 5), 50, 0.0, "B2"},     // rate 0 counts as 1
            {5, 11, QDate(2024, 1, 5), 40, QVariant(), "C3"},   // Null rate counts as 1
            {6, 11, QDate(2024, 3, 1), 80, 1.0, "D4"},     // only after the date
        };
        QSqlQuery q(db);
        for (const Linha& l : linhas) {
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, DATA_DOC_S, CAMBIO_S) "
                                             "VALUES (?, ?, ?, ?)")));
            q.addBindValue(l.cab);
            q.addBindValue(l.tipo);
            q.addBindValue(l.data);
            q.addBindValue(l.cambio.isValid() ? l.cambio : QVariant(QMetaType::fromType<double>()));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS, DATA_DOC_LS, "
                                             "CODART_LS, PRECO_LS) VALUES (?, 1, ?, ?, ?, ?)")));
            q.addBindValue(l.cab);
            q.addBindValue(l.tipo);
            q.addBindValue(l.data);
            q.addBindValue(QString::fromLatin1(l.art));
            q.addBindValue(l.preco);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        bool ok = false;
        QCOMPARE(ModBD::BuscaUltimoCusto(QStringLiteral("A1"), QDate(2024, 1, 31), &ok), 0.4988);
        QVERIFY(ok);
        QCOMPARE(ModBD::BuscaUltimoCusto(QStringLiteral("A1"), QDate(2024, 1, 10)), 0.4988);   // same day counts
        QCOMPARE(ModBD::BuscaUltimoCusto(QStringLiteral("A1"), QDate(2024, 2, 1)), 70.0);
        QCOMPARE(ModBD::BuscaUltimoCusto(QStringLiteral("A1"), QDate(2024, 1, 9)), 0.0);
        QCOMPARE(ModBD::BuscaUltimoCusto(QStringLiteral("B2"), QDate(2024, 12, 31)), 50.0);
        QCOMPARE(ModBD::BuscaUltimoCusto(QStringLiteral("C3"), QDate(2024, 12, 31)), 40.0);
        QCOMPARE(ModBD::BuscaUltimoCusto(QStringLiteral("D4"), QDate(2024, 2, 28)), 0.0);
        QCOMPARE(ModBD::BuscaUltimoCusto(QStringLiteral("X'9"), QDate(2024, 12, 31)), 0.0);
    }
};

QTEST_MAIN(TstModBD)
#include "tst_modbd.moc"
