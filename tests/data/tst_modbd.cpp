// Opening the main and company databases per kind, the company database creation window, the
// parameter store and the last purchase cost. OVINTRA_USES_MARIADB
#include "data/regras/Cambio.h"
#include "data/Dialecto.h"
#include "windows/empresa/FrmCriAno.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace tst_modbd {

using ModMain::ctx;

namespace {

// Compared whole with avisoMoedas in abreEmpresa, so a change to the wording or the line break has
// to be made on both sides. The doubled backslashes stand for single ones in the text shown.
const QString kSemMoedas = QStringLiteral("ATENÇÃO! As moedas não estão definidas.\n"
                                          "Por favor defina as moedas em Ficheiros\\Tabelas\\Moedas.");


using testsupport::conta;

// Runs f on the modal window as soon as it shows.
void quandoModal(std::function<void(FrmCriAno*)> f)
{
    // The zero timer fires from whatever event loop runs next, including the nested one of a modal
    // window. So this has to be called before the opening that blocks in that window. f is
    // captured by value because the timer outlives this call.
    QTimer::singleShot(0, [f] {
        auto* w = qobject_cast<FrmCriAno*>(QApplication::activeModalWidget());
        if (!w) {
            // Too early, or another kind of window is on top: a new zero timer tries again on the
            // next turn of the loop.
            quandoModal(f);
            return;
        }
        // f runs inside the window's own loop, so it also has to close the window; until then the
        // opening that showed it does not return.
        f(w);
    });
}

// An offer of creation where none may come: the company's database exists.
bool ofertaProibida(qint16 codEmpresa, const QString&)
{
    // qFail is called directly because QFAIL ends in a plain return, which a function returning
    // bool cannot have. The false that follows declines the offer, so a wrong call records the
    // failure and still creates nothing.
    QTest::qFail(qPrintable(QStringLiteral("creation offered for company %1").arg(codEmpresa)), __FILE__, __LINE__);
    return false;
}

} // namespace

// The tests share the program's state: the context from ctx() and the named main and company
// connections. Those that need the creation steps start from InstalacaoTeste and make the
// databases themselves; those on EmpresaTeste start with company 1 already open. iCodEmpresa is
// the input of AbreBDEmpresa, so a test sets it just before the call.
class TstModBD : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, also after a failed one, when
    // the fixtures local to the test are already destroyed. Without it a named connection could
    // carry over into the next row, which uses another database kind.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abrePrincipal_data() { testsupport::linhasTiposBD(); }
    // The steps depend on their order: open with nothing there, create, refuse to create again,
    // open, and open once more over the open connection.
    void abrePrincipal()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        // Collects the messages the program would show. An empty mostrados() at the end proves
        // that ModBD reported through its results and put up no message of its own.
        testsupport::PromptRoteiro prompt;
        // A main database that does not exist is a failure the login shows; nothing is made.
        const Resultado r = ModBD::AbreBDPrincipal();
        QVERIFY(!r);
        QVERIFY(!r.mensagem.isEmpty());
        // Only the file kinds have a folder to look at. An opening that let the driver create the
        // missing file would leave an empty database behind, which the next start would take for a
        // real one; hence the check that the folder is still empty.
        if (!inst.servidor()) {
            QCOMPARE(r.mensagem, QString::fromUtf8("A base de dados principal não foi encontrada na pasta de dados \"%1\".")
                                     .arg(QDir::toNativeSeparators(inst.pastaDados())));
            QVERIFY(QDir(inst.pastaDados()).isEmpty());
        }
        OVINTRA_VERIFICA(ModBD::criaBDPrincipal());
        // Overwriting here would lose the users and companies of an installation, so the second
        // creation has to fail and the opening below still has to find the first database.
        QVERIFY(!ModBD::criaBDPrincipal());   // never over an existing one
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        QSqlDatabase p = ModBD::bdPrincipal();
        QVERIFY(p.isOpen());
        QCOMPARE(p.connectionName(), QString::fromLatin1(ModMain::kCnPrincipal));
        QCOMPARE(conta(p, QStringLiteral("SELECT versao FROM setup")), 3);
        if (!inst.servidor())
            QVERIFY(QFile::exists(inst.pastaDados() + QStringLiteral("/tivorn.db")));
        // Before any company, the company objects work on no database: never the main one.
        QVERIFY(ModBD::bdEmpresa().connectionName() != p.connectionName());
        QVERIFY(!ModBD::bdEmpresa().isOpen());
        // isOpen() alone would not be enough: Qt runs a query on the default connection when it is
        // handed an invalid database. mainutilizadores is asked for because the query would
        // succeed if the company object led to the main database by that way.
        QVERIFY(!QSqlQuery(ModBD::bdEmpresa()).exec(QStringLiteral("SELECT COUNT(*) FROM mainutilizadores")));
        QVERIFY(!ModBD::codigoEmpresaAberta());
        // A second call closes and reopens.
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        QVERIFY(ModBD::bdPrincipal().isOpen());
        QVERIFY(prompt.mostrados().isEmpty());
    }

    void abrePrincipalFalha()
    {
        testsupport::InstalacaoTeste inst;
        ctx().sConnect = QStringLiteral("MFOCUS");
        // An unknown kind is refused by name, with a message of its own rather than a driver's
        // error.
        Resultado r = ModBD::AbreBDPrincipal();
        QVERIFY(!r);
        QCOMPARE(r.mensagem, QStringLiteral("Tipo de base de dados não suportado: MFOCUS"));
        // A data folder that cannot hold the file.
        ctx().sConnect = QStringLiteral("Access");
        // The parent folder is missing too, so no driver can create the file; the failure still
        // has to carry a text for the login to show.
        ctx().sDataDir = inst.raiz() + QStringLiteral("/nao/existe");
        r = ModBD::AbreBDPrincipal();
        QVERIFY(!r);
        QVERIFY(!r.mensagem.isEmpty());
    }

    void abreEmpresa_data() { testsupport::linhasTiposBD(); }
    void abreEmpresa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        // Values left as if another company had been open before. They are planted ahead of the
        // opening so that the checks below can tell a field that was cleared from one that was
        // never set.
        ctx().sPelmoraDir = QStringLiteral("/antiga");
        ctx().bExpPelmora = true;
        ctx().sBaseTesouraria = QStringLiteral("tes");
        ctx().sEmpNome = QStringLiteral("Anterior");
        ctx().sVias[1] = QStringLiteral("Via antiga");
        OVINTRA_VERIFICA(ModBD::criaBDPrincipal());
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        OVINTRA_VERIFICA(ModBD::criaBDEmpresa(1, false));
        // AbreBDEmpresa takes no company argument: it opens the one whose code is in the context.
        ctx().iCodEmpresa = 1;
        OVINTRA_VERIFICA(ModBD::AbreBDEmpresa());
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QVERIFY(ModBD::bdEmpresa().connectionName() == QString::fromLatin1(ModMain::kCnEmpresa));
        // What a new company starts with: currency 1 is the euro and the active one, at rate 1,
        // and currency 2 is the escudo.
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

        // The active currency without a currency row: codes loaded, rate 0, no warning.
        OVINTRA_EXECUTA(ModBD::bdEmpresa(), QStringLiteral("UPDATE vrelmda SET EURO_ACT = 9"));
        ModBD::ResultadoAbertura r = ModBD::AbreBDEmpresa();
        OVINTRA_VERIFICA(r);
        QVERIFY(r.avisoMoedas.isEmpty());
        QCOMPARE(int(ctx().byMoedaActiva), 9);
        QCOMPARE(ctx().dblCambioActiva, 0.0);

        // No currency settings: all zero, the warning, and the company opens all the same.
        OVINTRA_EXECUTA(ModBD::bdEmpresa(), QStringLiteral("DELETE FROM vrelmda"));
        r = ModBD::AbreBDEmpresa();
        OVINTRA_VERIFICA(r);
        // The missing settings are not a failure: the result stays good and the text travels
        // beside it in avisoMoedas. A caller that only tests for success would lose the warning.
        QCOMPARE(r.avisoMoedas, kSemMoedas);
        QCOMPARE(int(ctx().byMoedaEuro) + int(ctx().byMoedaEscudo) + int(ctx().byMoedaActiva), 0);
        QCOMPARE(ctx().dblCambioActiva, 0.0);
        QVERIFY(ModBD::bdEmpresa().isOpen());
        // The data layer shows nothing: the caller shows the warning.
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // A failed opening is reported and leaves the previous company open with its own values.
    void abreEmpresaFalha_data() { testsupport::linhasTiposBD(); }
    void abreEmpresaFalha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        // Currency 2 is made active so that the rate in the context is 200.482 and not the 1.0 of
        // a new company. Otherwise a failed opening that reset the currencies to their starting
        // values would look the same as one that left them alone.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("UPDATE vrelmda SET EURO_ACT = 2"));
        QVERIFY(ModBD::AbreBDEmpresa());
        QCOMPARE(ctx().dblCambioActiva, 200.482);
        ctx().sPelmoraDir = QStringLiteral("/docs/empresa1");
        ctx().sEmpNome = QStringLiteral("Empresa Um");

        // For the file kinds company 2 exists but cannot be read, so it is an error and not a case
        // for creation. For the server kinds this test makes no database for company 2, and the
        // outcome has to be the same: a failure, with no offer and no end of the program.
        if (!empresa.instalacao().servidor()) {
            // A file that is not a database.
            QFile f(empresa.instalacao().pastaDados() + QStringLiteral("/vrel2.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        ctx().iCodEmpresa = 2;
        const ModBD::ResultadoAbertura r = ModBD::AbreBDEmpresa(ofertaProibida, [] { QFAIL("terminou"); });
        QVERIFY(!r);
        // recusado() tells the two bad outcomes apart: true when the user declined the creation
        // and there is nothing to show, false when there is an error text to show.
        QVERIFY(!r.recusado());
        QVERIFY(r.mensagem.startsWith(QStringLiteral("Erro ao aceder à base de dados\n")));
        // Longer than the heading alone, so the reason of the failure follows it.
        QVERIFY(r.mensagem.size() > QStringLiteral("Erro ao aceder à base de dados\n").size());
        QVERIFY(prompt.mostrados().isEmpty());
        // The caller had already put 2 in the context; the failed opening has to put back the code
        // of the company that is still open, or later work would take company 1's data for company
        // 2's.
        QCOMPARE(ctx().iCodEmpresa, qint16(1));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QCOMPARE(ctx().dblCambioActiva, 200.482);
        QCOMPARE(int(ctx().byMoedaActiva), 2);
        QCOMPARE(ctx().sPelmoraDir, QStringLiteral("/docs/empresa1"));
        QCOMPARE(ctx().sEmpNome, QStringLiteral("Empresa Um"));
        // A query, not only isOpen(), shows that the old connection still serves company 1.
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT numero FROM versao")), 2010016);

        // The first opening failing leaves the company objects on no database, not the main one.
        testsupport::fechaLigacoesPartilhadas();
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        ctx().iCodEmpresa = 2;
        QVERIFY(!ModBD::AbreBDEmpresa(ofertaProibida, [] { QFAIL("terminou"); }));
        QVERIFY(ModBD::bdEmpresa().connectionName() != QString::fromLatin1(ModMain::kCnPrincipal));
        QVERIFY(!ModBD::bdEmpresa().isOpen());
        QVERIFY(!ModBD::empresaAberta());
    }

    // A missing company file goes to the caller's offer, with the company's code and name:
    // accepted (the offer made the database) the company opens; declined, the program ends
    // (terminar) and nothing opens. Without an offer it is a failure to show.
    void ofertaCriacao()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ctx().iCodEmpresa = 8;
        ctx().sNomeEmpresa = QStringLiteral("Delta, Lda");
        QList<std::pair<qint16, QString>> ofertas;
        bool terminou = false;
        // Declines and notes what it was given, so that the code and the name passed to the offer
        // can be checked as well as the number of offers.
        const auto recusa = [&](qint16 cod, const QString& nome) {
            ofertas << std::make_pair(cod, nome);
            return false;
        };
        ModBD::ResultadoAbertura r = ModBD::AbreBDEmpresa(recusa, [&] { terminou = true; });
        OVINTRA_RECUSA(r, "");
        QVERIFY(terminou);
        QCOMPARE(ofertas, (QList<std::pair<qint16, QString>>{{qint16(8), QStringLiteral("Delta, Lda")}}));
        // The code is back at 1 after the refusal, as after a failure. That is why each attempt
        // below sets 8 again first.
        QCOMPARE(ctx().iCodEmpresa, qint16(1));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));

        ctx().iCodEmpresa = 8;
        // Called with no offer, the same missing file becomes a plain error that names the file,
        // and recusado() is false.
        r = ModBD::AbreBDEmpresa();
        QVERIFY(!r);
        QVERIFY(!r.recusado());
        QCOMPARE(r.mensagem, QStringLiteral("Erro ao aceder à base de dados\nA base de dados da empresa não existe: ")
                                 + ModBD::ficheiroBDEmpresa(8));

        ofertas.clear();
        terminou = false;
        ctx().iCodEmpresa = 8;
        r = ModBD::AbreBDEmpresa(
            [&](qint16 cod, const QString& nome) {
                ofertas << std::make_pair(cod, nome);
                // The offer has to create the database itself; its answer only says whether the
                // opening may go on. A creation that fails turns into false here and counts as
                // declined.
                return bool(ModBD::criaBDEmpresa(cod, false));
            },
            [&] { terminou = true; });
        OVINTRA_VERIFICA(r);
        QVERIFY(!terminou);
        QCOMPARE(ofertas.size(), 1);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(8));
        // The database exists now: no second offer.
        OVINTRA_VERIFICA(ModBD::AbreBDEmpresa(ofertaProibida, [] { QFAIL("terminou"); }));
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // A missing company file is offered for creation; "Concluído" only once it exists whole.
    void criaAno()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(ModBD::criaBDPrincipal());
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        ctx().iCodEmpresa = 5;
        // The name as the company list leaves it: 9 characters and 31 blanks, so the code in
        // brackets starts after 40. The question below has to show only 'Alfa, Lda', without the
        // blanks or the code.
        ctx().sNomeEmpresa = QStringLiteral("Alfa, Lda") + QString(31, QLatin1Char(' ')) + QStringLiteral("(005)");
        QString pergunta, depois, botao;
        bool simActivo = true;
        // Set up before AbreBDEmpresa, which blocks while the window is open. The texts are copied
        // out into locals because the window can no longer be read once the opening has returned.
        quandoModal([&](FrmCriAno* w) {
            pergunta = w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            // The click creates the database before it returns, so the next lines already read the
            // done state and find the file.
            w->findChild<QPushButton*>(QStringLiteral("CmdS"))->click();
            depois = w->findChild<QLabel*>(QStringLiteral("LDesc"))->text();
            botao = w->findChild<QPushButton*>(QStringLiteral("CmdN"))->text();
            simActivo = w->findChild<QPushButton*>(QStringLiteral("CmdS"))->isEnabled();
            QVERIFY(QFile::exists(inst.pastaDados() + QStringLiteral("/vrel5.db")));
            w->reject();   // Escape in the done state closes the window, the opening goes on
        });
        bool terminou = false;
        // Closing with Escape after the creation still has to count as accepted: the company opens
        // and terminar is not called. In criaAnoRecusado the same key before the creation means
        // no.
        OVINTRA_VERIFICA(ModBD::AbreBDEmpresa(FrmCriAno::ofereceCriacao, [&] { terminou = true; }));
        QVERIFY(!terminou);
        QCOMPARE(pergunta, QStringLiteral("Não existe base de dados associada à empresa 'Alfa, Lda'.\nDeseja fazê-lo agora?"));
        QCOMPARE(depois, QStringLiteral("Concluído"));
        QCOMPARE(botao, QStringLiteral("&Terminar"));
        QVERIFY(!simActivo);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(5));
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT numero FROM versao")), 2010016);
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT COUNT(*) FROM vrelmoe")), 2);
        QVERIFY(prompt.mostrados().isEmpty());
        // The database is built under the name ending in .novo and gets its final name only when
        // complete, so nothing may remain under the working name.
        QVERIFY(!QFile::exists(inst.pastaDados() + QStringLiteral("/vrel5.db.novo")));
    }

    void criaAnoRecusado_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Não") << false;
        QTest::newRow("Escape") << true;
    }
    // Both ways of saying no, the button and Escape, have to give the same result: declined, no
    // text, terminar called and no file made.
    void criaAnoRecusado()
    {
        QFETCH(bool, escape);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        // Without the company list, the name comes from the main database.
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Gama')"));
        // An empty name in the context forces the lookup by code in mainempresas, where the row
        // for company 7 was just added.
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
        const ModBD::ResultadoAbertura r = ModBD::AbreBDEmpresa(FrmCriAno::ofereceCriacao, [&] { terminou = true; });
        OVINTRA_RECUSA(r, "");
        QVERIFY(r.mensagem.isEmpty());   // nothing to show: the program ends
        QVERIFY(terminou);
        QVERIFY(pergunta.contains(QStringLiteral("'Gama'.")));
        QVERIFY(!QFile::exists(empresa.instalacao().pastaDados() + QStringLiteral("/vrel7.db")));
        // No connection changed before the end.
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
    }

    // A creation that fails never reads "Concluído": the question stands.
    void criaAnoFalha()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(ModBD::criaBDPrincipal());
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        // A folder with the working name stands where the new file has to go, which makes the
        // creation fail on any platform without playing with permissions.
        QVERIFY(QDir(inst.pastaDados()).mkdir(QStringLiteral("vrel6.db.novo")));   // blocks the new file
        // Built directly and never run as a modal window, so the clicks below are plain calls and
        // quandoModal is not needed.
        FrmCriAno w(QStringLiteral("Beta"), 6);
        w.findChild<QPushButton*>(QStringLiteral("CmdS"))->click();
        QVERIFY(!w.criada());
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("LDesc"))->text() != QStringLiteral("Concluído"));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("CmdN"))->text(), QStringLiteral("&Não"));
        // The yes button stays enabled and the other still reads "&Não", so the user can try again
        // or give up. The error itself was shown once, through the prompt.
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
        // The semicolon would end the value inside a connection string and let x=1 in as a key of
        // its own. Passed through the driver's setter, the password has to come back unchanged.
        c.sPassSQL = QStringLiteral("KOLVA;x=1");
        {
            // No server is needed: the connection is prepared but not opened, and isValid() only
            // asks that the driver could be loaded. The block ends the life of r and db before
            // removeDatabase, because Qt warns about a connection that is removed while copies of
            // it exist.
            const ResultadoDe<QSqlDatabase> r = ModBD::preparaLigacao(QStringLiteral("p_sql"), ModBD::nomeBDEmpresa(12));
            OVINTRA_VERIFICA(r);
            const QSqlDatabase& db = *r;
            QVERIFY(db.isValid());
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
        const ResultadoDe<QSqlDatabase> mau = ModBD::preparaLigacao(QStringLiteral("p_mau"), QStringLiteral("tivorn"));
        QVERIFY(!mau);
        // The refused result still holds an object that can be read, an invalid one, and its
        // connection name was never left registered.
        QVERIFY(!mau->isValid());
        QCOMPARE(mau.mensagem, QStringLiteral("Nome de servidor inválido: srv;DATABASE=master"));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("p_mau")));

        // Despite its name, the kind "Odbc" goes to the QMYSQL driver; it is "sql" that uses
        // QODBC.
        c.sConnect = QStringLiteral("Odbc");
        c.sODBCPCS = QStringLiteral("db.exemplo.pt");
        c.iPortaServidor = 3307;
        {
            const QSqlDatabase db = *ModBD::preparaLigacao(QStringLiteral("p_my"), ModBD::nomeBDEmpresa(0));
            QCOMPARE(db.driverName(), QStringLiteral("QMYSQL"));
            QCOMPARE(db.databaseName(), QStringLiteral("vrel0"));
            QCOMPARE(db.hostName(), QStringLiteral("db.exemplo.pt"));
            QCOMPARE(db.port(), 3307);
            // The ADMIN user set above is still in the context, yet this kind connects with a user
            // and password of its own.
            QCOMPARE(db.userName(), QStringLiteral("user"));
            QCOMPARE(db.password(), QStringLiteral("vask"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("p_my"));
        c.sConnect = QStringLiteral("access");
        // A file kind turns the bare name into a path in the data folder and adds .db. The
        // temporary connection object is gone at the end of the statement, so the removal after it
        // finds no copy in use. The lower-case "access" works as well as the "Access" used
        // elsewhere.
        QCOMPARE(ModBD::preparaLigacao(QStringLiteral("p_f"), QStringLiteral("vrel12"))->databaseName(),
                 QDir(inst.pastaDados()).filePath(QStringLiteral("vrel12.db")));
        QSqlDatabase::removeDatabase(QStringLiteral("p_f"));
    }

    void parametros_data() { testsupport::linhasTiposBD(); }
    void parametros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        // A key that was never written reads as success with an empty text, so a caller cannot
        // tell it from a key stored empty; only a database error is a failure.
        ResultadoDe<QString> lido = ModBD::LeParametro(QStringLiteral("PrecarioRPX"));
        OVINTRA_VERIFICA(lido);
        QCOMPARE(*lido, QString());
        // Backslashes, an apostrophe, accents and a long dash: each could be altered by a
        // statement built as text or by a wrong character set on one of the kinds.
        const QString caminho = QString::fromUtf8("C:\\Relatórios\\d'Ávila – preçário.rpx");
        OVINTRA_VERIFICA(ModBD::GravaParametro(QStringLiteral("PrecarioRPX"), QStringLiteral("um")));
        OVINTRA_VERIFICA(ModBD::GravaParametro(QStringLiteral("PrecarioRPX"), caminho));
        QCOMPARE(*ModBD::LeParametro(QStringLiteral("PrecarioRPX")), caminho);
        // The second write replaced the first: one row for each key, not one for each write.
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT COUNT(*) FROM param")), 1);
        QVERIFY(ModBD::GravaParametro(QStringLiteral("chave'; DROP TABLE param; --"), QStringLiteral("x")));
        // The whole text is an ordinary key. That the table still answers here, and counts three
        // rows below, shows the quote did not end the statement.
        QCOMPARE(*ModBD::LeParametro(QStringLiteral("chave'; DROP TABLE param; --")), QStringLiteral("x"));
        QVERIFY(ModBD::GravaParametro(QStringLiteral("Vazio"), QString()));
        lido = ModBD::LeParametro(QStringLiteral("Vazio"));
        OVINTRA_VERIFICA(lido);
        QCOMPARE(*lido, QString());
        // The three keys written so far: PrecarioRPX, the one with the quote, and Vazio. An empty
        // value is stored as a row, not skipped.
        QCOMPARE(conta(ModBD::bdEmpresa(), QStringLiteral("SELECT COUNT(*) FROM param")), 3);
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("INSERT INTO param (chave, dados) VALUES ('Nulo', NULL)"));
        QCOMPARE(*ModBD::LeParametro(QStringLiteral("Nulo")), QString());
        // A missing table is a failure the caller sees.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DROP TABLE param"));
        QVERIFY(!ModBD::LeParametro(QStringLiteral("x")));
        const Resultado r = ModBD::GravaParametro(QStringLiteral("x"), QStringLiteral("y"));
        QVERIFY(!r);
        QVERIFY(!r.mensagem.isEmpty());
    }

    // A document's rate as a divisor, in the program and in statements.
    void cambios_data() { testsupport::linhasTiposBD(); }
    void cambios()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        QSqlDatabase db = empresa.bd();
        // Rates 0 and Null count as 1, so the sum is 10/1 + 10/1 + 10/2 = 25. Divided by the bare
        // column, the Null row would give Null, which SUM skips, and the total would come out too
        // low.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, LIQU_TD, CAMBIO_S) VALUES (1, 10, 0), "
                                           "(2, 10, NULL), (3, 10, 2)"));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT SUM(LIQU_TD / %1) FROM vrelcabstk")
                                            .arg(Regras::sqlCambioEfectivo(QStringLiteral("CAMBIO_S"))))
                     .toDouble(),
                 25.0);
    }

    void ultimoCusto_data() { testsupport::linhasTiposBD(); }
    void ultimoCusto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        QSqlDatabase db = empresa.bd();
        // Types of the new company: 11 counts in the average price ("A"), 1 does not ("N").
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 11 AND DOC_PRMSTK = 'A'")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 1 AND DOC_PRMSTK = 'N'")), 1);
        // An invalid cambio stands for a Null rate in the database; the other fields go into the
        // header and the line as they are.
        struct Linha { int cab; int tipo; QDate data; double preco; QVariant cambio; const char* art; };
        const Linha linhas[] = {
            {1, 11, QDate(2024, 1, 10), 100, 200.482, "A1"},
            {2, 1, QDate(2024, 1, 20), 999, 1.0, "A1"},    // a sale: never a cost
            {3, 11, QDate(2024, 2, 1), 70, 1.0, "A1"},     // after the date asked
            {4, 11, QDate(2024, 1, 5), 50, 0.0, "B2"},     // rate 0 counts as 1
            {5, 11, QDate(2024, 1, 5), 40, QVariant(), "C3"},   // Null rate counts as 1
            {6, 11, QDate(2024, 3, 1), 80, 1.0, "D4"},     // only after the date
        };
        for (const Linha& l : linhas) {
            // The invalid variant is replaced by a Null of type double, so the driver binds a Null
            // with the column's type.
            OVINTRA_EXECUTA(db,
                            QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, DATA_DOC_S, "
                                           "CAMBIO_S) VALUES (?, ?, ?, ?)"),
                            {l.cab, l.tipo, l.data, l.cambio.isValid() ? l.cambio : QVariant(QMetaType::fromType<double>())});
            // Type and date are repeated on the line, as in the header, so the search finds the
            // same document whichever of the two it filters on.
            OVINTRA_EXECUTA(db,
                            QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS, DATA_DOC_LS, "
                                           "CODART_LS, PRECO_LS) VALUES (?, 1, ?, ?, ?, ?)"),
                            {l.cab, l.tipo, l.data, QString::fromLatin1(l.art), l.preco});
        }
        const ResultadoDe<double> custo = ModBD::BuscaUltimoCusto(QStringLiteral("A1"), QDate(2024, 1, 31));
        OVINTRA_VERIFICA(custo);
        // 100 / 200.482 = 0.498798, rounded to four decimals. The sale at 999 on 20 January is
        // later but its type does not count, and the purchase at 70 falls after the 31st.
        QCOMPARE(*custo, 0.4988);
        QCOMPARE(*ModBD::BuscaUltimoCusto(QStringLiteral("A1"), QDate(2024, 1, 10)), 0.4988);   // same day counts
        // One day later than the limit above, the purchase of 1 February comes in and replaces the
        // older one: the latest cost counts, not an average.
        QCOMPARE(*ModBD::BuscaUltimoCusto(QStringLiteral("A1"), QDate(2024, 2, 1)), 70.0);
        // The day before the first purchase: no cost yet gives 0, as for D4 below.
        QCOMPARE(*ModBD::BuscaUltimoCusto(QStringLiteral("A1"), QDate(2024, 1, 9)), 0.0);
        QCOMPARE(*ModBD::BuscaUltimoCusto(QStringLiteral("B2"), QDate(2024, 12, 31)), 50.0);
        QCOMPARE(*ModBD::BuscaUltimoCusto(QStringLiteral("C3"), QDate(2024, 12, 31)), 40.0);
        QCOMPARE(*ModBD::BuscaUltimoCusto(QStringLiteral("D4"), QDate(2024, 2, 28)), 0.0);
        // An unknown article, with a quote in its code that must not disturb the statement.
        QCOMPARE(*ModBD::BuscaUltimoCusto(QStringLiteral("X'9"), QDate(2024, 12, 31)), 0.0);
    }
};

OVINTRA_SUITE(TstModBD)

} // namespace tst_modbd
#include "tst_modbd.moc"
