// Users and companies maintained through the companion program's windows, started by its
// command words, on every database kind; a company's unsaved edit is not dropped by "Novo",
// another company of the list, "Sair", Esc or the frame's X without the question, nor a user's
// cell still being typed in by "Sair", Esc or the frame's X.
// OVINTRA_USES_MARIADB
#include "data/Dialecto.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "companion/FrmEmpresas.h"
#include "platform/AlteracoesJanela.h"
#include "platform/grelhas/Grelha.h"
#include "companion/FrmUtilizadores.h"
#include "companion/Tivorn.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "base/Texto1252.h"
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "base/Dinheiro.h"
#include "platform/CaixasNumero.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QValidator>
#include <QTimer>

#include <memory>

namespace tst_manutencao {

using namespace Tivorn;

namespace {

// The configuration file of the installation, carrying the working context's database settings
// (the companion program reads them from there).
void escreveIni(const testsupport::InstalacaoTeste& inst)
{
    // The values come from the context as it stands at the call, so a setting changed afterwards
    // reaches the file only when it is written again. Tivorn::Main is handed just the root folder,
    // which is why this has to run before it.
    const ModMain::Contexto& c = ModMain::ctx();
    Texto1252::escreveLinhas(inst.raiz() + QStringLiteral("/tivorn.ini"),
                             {QStringLiteral("MainDir=") + inst.raiz(), QStringLiteral("DataDir=") + inst.pastaDados(),
                              QStringLiteral("Connect=") + c.sConnect, QStringLiteral("ODBCPCS=") + c.sODBCPCS,
                              QStringLiteral("DBPORT=") + QString::number(c.iPortaServidor),
                              QStringLiteral("MYSQLUSER=") + c.sUtilMySQL, QStringLiteral("MYSQLPASSWORD=") + c.sPassMySQL});
}

// A main database with its administrator (password still in the clear, as older installations
// keep it) and the reserved account; the first step that fails, for OVINTRA_VERIFICA.
Resultado preparaPrincipal(const testsupport::InstalacaoTeste& inst)
{
    // Written ahead of the database steps, so the file is on disk whatever becomes of them. The
    // tests that start Tivorn::Main depend on it, and loginRecusado later removes it on purpose.
    escreveIni(inst);
    // r carries the chain: a step runs only while the earlier ones succeeded, so the failure
    // returned is the first one and no insert is tried on a database that did not open.
    Resultado r = ModBD::criaBDPrincipal();
    if (r)
        r = ModBD::AbreBDPrincipal();
    // 'segredo' is the password the tests queue for the login. Code 100 counts in the SELECT
    // COUNT(*) checks although the window does not list it: after one user is added the table
    // holds 3 rows while the grid shows 2.
    for (const char* s : {"INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES (1, 'Admin', 'segredo', 'ADMIN')",
                          "INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES (100, 'Reservado', 'x', 'ADMIN')"})
        if (r)
            r = testsupport::consulta(ModBD::bdPrincipal(), QString::fromLatin1(s));
    return r;
}

// Runs the script on the window once it is shown modal, then leaves it. The watch ends there; a
// test whose window never shows stops it itself (the timer returned), lest it act on a later
// test's window.
template <typename Janela>
QTimer* quandoAbrir(std::function<void(Janela*)> roteiro, bool* correu)
{
    // The timer has no parent. It deletes itself only once it has found its window; until then
    // whoever holds the returned pointer answers for it. The flag is kept as a plain pointer, so
    // the caller's variable has to outlive the watch.
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, roteiro, correu] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* j = qobject_cast<Janela*>(w);
            if (j && j->isVisible()) {
                // Stopped before the script runs, because a script may spin the event loop itself
                // (qWaitForWindowActive does) and a second tick would start it again on the same
                // window. Deletion is deferred because the lambda being executed belongs to this
                // very timer.
                t->stop();
                t->deleteLater();
                // A failed QVERIFY or QCOMPARE returns from the script alone, not from here. The
                // flag is still set and the window still left, so a failed check does not leave
                // Tivorn::Main waiting in a modal window.
                roteiro(j);
                *correu = true;
                // Ends the modal loop, which lets the blocked Tivorn::Main call return to the
                // test.
                j->done(0);
                // Leaves the loop over the windows at once: the list holds plain pointers taken
                // before the script ran, and the script may have closed some of those windows.
                return;
            }
        }
    });
    // Started before the caller enters Tivorn::Main. Nothing fires until an event loop runs, so
    // the first tick that finds the window comes from inside the window's own modal loop.
    t->start();
    return t;
}

// The first row of a read of the main database (empty when there is none); when the read
// fails the test fails with its statement.
QVariantList linha(const QString& sql, const QVariantList& valores = {})
{
    // Placeholders in the statement are filled from the values in order, which spares the callers
    // from quoting names such as "Maria Antónia".
    ResultadoDe<QSqlQuery> q = testsupport::consulta(ModBD::bdPrincipal(), sql, valores);
    // qFail records the failure but does not leave the function, so the result has to be tested
    // again before it is read.
    if (!q)
        QTest::qFail(qPrintable(q.mensagem), __FILE__, __LINE__);
    QVariantList r;
    if (q && q->next())
        for (int i = 0; i < q->record().count(); ++i)
            r << q->value(i);
    // Callers read this with value(i), which gives an invalid QVariant when the list is shorter. A
    // missing row therefore shows up as a failed comparison, not as an access past the end.
    return r;
}

int conta(const QString& sql)
{
    return testsupport::conta(ModBD::bdPrincipal(), sql);
}

// A grid's rows as its view shows them.
int linhas(const Grelhas::Grelha* g)
{
    // Counts what the model holds, including a row added with "Novo" and not yet saved, so it can
    // differ from the number of rows in the table.
    return g->tabela()->model()->rowCount();
}

// Reads the display text, which may differ from the value behind it: a company code comes as "003"
// and a password as asterisks. For the value itself the model is asked with Qt::EditRole, as
// linhaDoCodigo does.
QString texto(const Grelhas::Grelha* g, int linha, int coluna)
{
    return g->tabela()->model()->index(linha, coluna).data().toString();
}

// Moving the current cell is what sets the windows going: an open editor writes its text into the
// grid, and in the company list the company of that row is shown.
void seleccionaCelula(Grelhas::Grelha* g, int linha, int coluna)
{
    g->tabela()->setCurrentIndex(g->tabela()->model()->index(linha, coluna));
}

// Types into a grid cell through its editor and moves on, which commits it.
void editaCelula(Grelhas::Grelha* g, int linhaGrelha, int coluna, const QString& texto)
{
    QTableView* t = g->tabela();
    const QModelIndex i = t->model()->index(linhaGrelha, coluna);
    t->setCurrentIndex(i);
    t->edit(i);
    // The view gives the focus to the editor it opens, and the viewport remembers that child even
    // while the window is not the active one. The application's focus widget is the fallback.
    QWidget* editor = t->viewport()->focusWidget();
    if (!editor)
        editor = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        // Replaces the whole content at once, without key events. A test that needs real typing
        // with the editor left open, such as utilizadoresPerguntam, does not go through this
        // helper.
        e->setText(texto);
    } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
        // The text has to be one of the choices as shown, for example "NIVEL 3" and not the stored
        // "OPERA3". findText gives -1 for an unknown text, which would leave the box with nothing
        // chosen.
        c->setCurrentIndex(c->findText(texto));
    }
    // The target has to be a different column, or the current cell would not change and the editor
    // would stay open. Column 0 moves to 1 and any other column to 0, so an edited name ends with
    // the code cell current.
    seleccionaCelula(g, linhaGrelha, coluna == 0 ? 1 : 0);
}

// Finds the row by its code, so that the tests need not know where a save has put it. Gives -1
// when no row has the code, and an index built from -1 is invalid.
int linhaDoCodigo(const Grelhas::Grelha* g, int codigo)
{
    for (int r = 0; r < linhas(g); ++r)
        if (g->tabela()->model()->index(r, 0).data(Qt::EditRole).toInt() == codigo)
            return r;
    return -1;
}

} // namespace

// Where a test goes through Tivorn::Main, the prompt's answers and the window watch are set up
// first, because the call blocks until the window is left. The scripts capture the test's locals
// by reference, which holds because Main returns before those locals go.
class TstManutencao : public QObject {
    Q_OBJECT

private slots:
    void utilizadores_data() { testsupport::linhasTiposBD(); }
    // One script from login to deletion, in which the steps build on each other: row numbers,
    // codes and counts further down rely on what the earlier steps left in the grid and the table.
    // A step inserted in the middle shifts the expectations after it.
    void utilizadores()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        OVINTRA_VERIFICA(preparaPrincipal(inst));
        testsupport::PromptRoteiro prompt;
        // Answers are taken in the order queued. The second one has a blank on either side of the
        // password and is still expected to be accepted, so surrounding blanks do not count at the
        // login.
        prompt.respondeTexto(QStringLiteral("errada"));
        prompt.respondeTexto(QStringLiteral(" segredo "));

        bool correu = false;
        quandoAbrir<FrmUtilizadores>([&](FrmUtilizadores* j) {
            // The login refused the wrong password, then took the right one.
            QVERIFY(prompt.mostrou(QString::fromUtf8("Login inválido! Tente novamente.")));
            // Drops the messages of the login, so that the checks below see just what the window
            // itself says.
            prompt.limpa();
            auto* g = j->findChild<Grelhas::Grelha*>(QStringLiteral("GrdUtilizadores"));
            QVERIFY(g);
            QCOMPARE(linhas(g), 1);   // the reserved account is not listed
            QCOMPARE(texto(g, 0, FrmUtilizadores::ColNome), QStringLiteral("Admin"));
            // Eight asterisks stand for a password of seven letters here and for one of six
            // further down, so the mask does not give the length away.
            QCOMPARE(texto(g, 0, FrmUtilizadores::ColPassword), QStringLiteral("********"));
            QCOMPARE(texto(g, 0, FrmUtilizadores::ColGrupo), QStringLiteral("ADMIN"));
            // Only the four columns show; a stored user's code cannot be typed over.
            QVERIFY(g->colunaOculta(FrmUtilizadores::ColNovaPassword) && g->colunaOculta(FrmUtilizadores::ColNova));
            QVERIFY(!(g->tabela()->model()->index(0, FrmUtilizadores::ColCodigo).flags() & Qt::ItemIsEditable));

            // A new user with its password and group.
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
            QCOMPARE(linhas(g), 2);
            // The code proposed follows the administrator's 1, not the reserved account's 100: the
            // new row gets 2 and not 101.
            QCOMPARE(texto(g, 1, 0).toInt(), 2);
            QVERIFY(g->tabela()->model()->index(1, FrmUtilizadores::ColCodigo).flags() & Qt::ItemIsEditable);
            // The name cell is made current by "Novo", so the user can start typing without
            // choosing a cell first.
            QCOMPARE(g->tabela()->currentIndex(), g->tabela()->model()->index(1, FrmUtilizadores::ColNome));
            editaCelula(g, 1, FrmUtilizadores::ColNome, QString::fromUtf8("Maria Antónia"));
            editaCelula(g, 1, FrmUtilizadores::ColPassword, QStringLiteral("abc123"));
            editaCelula(g, 1, FrmUtilizadores::ColGrupo, QStringLiteral("NIVEL 3"));
            // The shown column takes the mask as soon as the editor commits. The typed text waits
            // in the hidden ColNovaPassword until the save, as utilizadoresPerguntam checks.
            QCOMPARE(texto(g, 1, FrmUtilizadores::ColPassword), QStringLiteral("********"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));

            // Stored hashed; the main program's login finds the user by name and checks it.
            const QVariantList u = linha(QStringLiteral("SELECT UTILCOD, UTILPASSW, UTILPERM FROM mainutilizadores WHERE UTILNOME = ?"),
                                         {QString::fromUtf8("Maria Antónia")});
            QCOMPARE(u.value(0).toInt(), 2);
            // Two halves of one rule: what is stored must be recognised as a hash, and that hash
            // must still accept the password typed. Either check alone would let a wrong value
            // through.
            QVERIFY(Senhas::eHash(u.value(1).toString()));
            QCOMPARE(Senhas::verifica(u.value(1).toString(), QStringLiteral("abc123")), Senhas::Verificacao::Certa);
            // The group is shown under one name and stored under another: "NIVEL 3" in the grid is
            // OPERA3 in the table.
            QCOMPARE(u.value(2).toString(), QStringLiteral("OPERA3"));
            for (int r = 0; r < linhas(g); ++r)
                QVERIFY(!texto(g, r, FrmUtilizadores::ColPassword).contains(QLatin1Char('$')));

            // Renamed without touching the password.
            const int r2 = linhaDoCodigo(g, 2);
            // The row is looked up again after the save and not assumed to be still row 1.
            editaCelula(g, r2, FrmUtilizadores::ColNome, QStringLiteral("Maria"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            // The stored text must be identical, not merely still valid. A save that took the mask
            // in the password column for a new password would hash "********" and lock the user
            // out.
            QCOMPARE(linha(QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILNOME = 'Maria'")).value(0), u.value(1));

            // A repeated name is refused and nothing is written.
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
            // The grid holds "Maria" and the new row says "MARÍA": names are compared without
            // regard to case or accent, so the two count as the same user.
            editaCelula(g, 2, FrmUtilizadores::ColNome, QString::fromUtf8("MARÍA"));
            prompt.limpa();
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(prompt.mostrados().size(), 1);
            QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("repetido")));
            // Three rows are the administrator, the reserved account and Maria. A fourth would
            // mean the refused user had been written before the check.
            QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM mainutilizadores")), 3);
            // The refused row is still in the grid. It has to go before the next "Gravar", which
            // would otherwise be refused again for the same repeated name.
            seleccionaCelula(g, 2, 1);
            // The answer is queued before the click because the question is asked, and answered,
            // inside it.
            prompt.responde(Prompt::Sim);
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdEliminar")), Qt::LeftButton);
            QCOMPARE(linhas(g), 2);

            // The administrator stays, also when the Delete key asks; the other user goes.
            seleccionaCelula(g, linhaDoCodigo(g, 1), 1);
            prompt.limpa();
            // No answer is queued: the administrator's removal meets one message. The prompt is
            // not cleared between the button and the Delete key, so the count goes from 1 to 2.
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdEliminar")), Qt::LeftButton);
            QCOMPARE(linhas(g), 2);
            QCOMPARE(prompt.mostrados().size(), 1);
            QTest::keyClick(g->tabela(), Qt::Key_Delete);
            QCOMPARE(linhas(g), 2);
            QCOMPARE(prompt.mostrados().size(), 2);
            seleccionaCelula(g, linhaDoCodigo(g, 2), 1);
            prompt.responde(Prompt::Sim);
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdEliminar")), Qt::LeftButton);
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM mainutilizadores WHERE UTILCOD = 2")), 0);
            // The two rows left are the administrator and the reserved account, which shows that
            // saving the grid does not remove a user merely because the grid does not list it.
            QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM mainutilizadores")), 2);
            QVERIFY(!j->alterado());
        }, &correu);

        QCOMPARE(Tivorn::Main(inst.raiz(), {QStringLiteral("/utilizadores")}, 0), 0);
        // The checks above live in the script, so a window that never showed would skip them all
        // and the test would pass having tested nothing. The flag rules that out.
        QVERIFY(correu);
        // The administrator's clear password was replaced by its hash at the login.
        const QString admin = linha(QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILCOD = 1")).value(0).toString();
        QCOMPARE(Senhas::verifica(admin, QStringLiteral("segredo")), Senhas::Verificacao::Certa);
        QCOMPARE(versaoEsquemaPrincipal(ModBD::bdPrincipal()), Esquema::kVersaoPrincipal);
    }

    // An older main database is brought up to date by the companion program's first connection.
    void primeiraLigacao_data() { testsupport::linhasTiposBD(); }
    void primeiraLigacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        // Only the configuration file is written. preparaPrincipal would create an up-to-date main
        // database, and this test needs to start from an old one.
        escreveIni(inst);
        {
            // The old database carries the main database's own name, so the companion finds it
            // where it looks for its own. It is filled under a separate connection, which is
            // closed before the companion connects.
            QSqlDatabase db = inst.abreVazia(ModBD::nomeBDPrincipal(), QStringLiteral("antiga"));
            // UTILPASSW has room for ten characters, enough for 'segredo' but not for the hash the
            // login puts in its place. The upgrade therefore has to widen the column before the
            // login stores anything.
            for (const char* s : {"CREATE TABLE mainutilizadores (UTILCOD INTEGER NOT NULL PRIMARY KEY, UTILNOME VARCHAR(20), "
                                  "UTILPASSW VARCHAR(10), UTILPERM VARCHAR(10))",
                                  "CREATE TABLE mainempresas (EMPCOD INTEGER NOT NULL PRIMARY KEY, EMPNOME VARCHAR(40))",
                                  "CREATE TABLE mainempresa (EMPCOD INTEGER NOT NULL PRIMARY KEY, EMPNOME VARCHAR(40), "
                                  "EMPEND1 VARCHAR(40), EMPTELEF1 INTEGER)",
                                  "INSERT INTO mainutilizadores VALUES (1, 'Admin', 'segredo', 'ADMIN')"})
                OVINTRA_EXECUTA(db, QString::fromLatin1(s));
            db.close();
        }
        testsupport::PromptRoteiro prompt;
        prompt.respondeTexto(QStringLiteral("segredo"));
        bool correu = false;
        // The script is empty on purpose: it is enough that the window opens, since that comes
        // after the connection and the login. The watch then leaves it at once.
        quandoAbrir<FrmUtilizadores>([](FrmUtilizadores*) {}, &correu);
        QCOMPARE(Tivorn::Main(inst.raiz(), {QStringLiteral("/utilizadores")}, 0), 0);
        QVERIFY(correu);
        QSqlDatabase db = ModBD::bdPrincipal();
        QCOMPARE(versaoEsquemaPrincipal(db), Esquema::kVersaoPrincipal);
        // Neither column is in the CREATE TABLE statements above, so finding them in the table's
        // record shows that the upgrade added them to an existing table.
        QVERIFY(db.record(QStringLiteral("mainempresa")).contains(QStringLiteral("mesfisco")));
        QVERIFY(db.record(QStringLiteral("mainempresa")).contains(QStringLiteral("CSF")));
        // The administrator's password, now a hash, fits the widened column.
        const QString admin = linha(QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILCOD = 1")).value(0).toString();
        QCOMPARE(Senhas::verifica(admin, QStringLiteral("segredo")), Senhas::Verificacao::Certa);
    }

    // Three wrong passwords, or a cancel, end the job without a window.
    void loginRecusado()
    {
        testsupport::InstalacaoTeste inst;
        OVINTRA_VERIFICA(preparaPrincipal(inst));
        testsupport::PromptRoteiro prompt;
        // Exactly three answers are queued, one for each attempt allowed. The next call finds none
        // left, and its password request therefore comes back as cancelled.
        for (int i = 0; i < 3; ++i)
            prompt.respondeTexto(QStringLiteral("errada"));
        bool correu = false;
        // The window is expected never to show, so the timer will not delete itself. The test
        // keeps it and takes the watch down at its end, whichever way it leaves.
        const std::unique_ptr<QTimer> vigia(quandoAbrir<FrmUtilizadores>([](FrmUtilizadores*) {}, &correu));
        QCOMPARE(Tivorn::Main(inst.raiz(), {QStringLiteral("/utilizadores")}, 0), 1);
        QCOMPARE(prompt.mostrados().size(), 6);   // three requests, three refusals
        QCOMPARE(Tivorn::Main(inst.raiz(), {QStringLiteral("/empresas")}, 0), 1);   // cancelled
        // Without the configuration file nothing is opened.
        QVERIFY(QFile::remove(inst.raiz() + QStringLiteral("/tivorn.ini")));
        prompt.limpa();
        QCOMPARE(Tivorn::Main(inst.raiz(), {QStringLiteral("/empresas")}, 0), 1);
        // A single message means that the missing file is noticed before any password is asked
        // for, since a request would count here too.
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("tivorn.ini")));
        // Sixty milliseconds are three ticks of the 20 ms watch, enough for it to notice a window
        // left open by any of the calls above.
        QTest::qWait(60);
        QVERIFY(!correu);
    }

    void empresas_data() { testsupport::linhasTiposBD(); }
    // mainempresas holds the list of companies and mainempresa their details. The test follows
    // both through opening, creating, renaming, refusing and deleting, and its steps depend on the
    // rows left by the ones before.
    void empresas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        OVINTRA_VERIFICA(preparaPrincipal(inst));
        {
            // A list row without details, and a company written by an older version.
            QSqlDatabase p = ModBD::bdPrincipal();
            // Company 7 has a list row and no details. The highest code with details thus stays 3,
            // which is why the window proposes 4 and not 8.
            OVINTRA_EXECUTA(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Sem detalhes')"));
            OVINTRA_EXECUTA(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (3, ?)"),
                            {QString::fromUtf8("Casa dÞOliveira")});
            // Month 12 and region 2 are shown below as "Dezembro" and "Açores". The address line
            // "4000-123 Porto" comes apart into 4000, 123 and Porto.
            OVINTRA_EXECUTA(p,
                            QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND3, mesfisco, EmpReg) "
                                           "VALUES (3, ?, ?, 12, 2)"),
                            {QString::fromUtf8("Casa dÞOliveira"), QStringLiteral("4000-123 Porto")});
        }
        testsupport::PromptRoteiro prompt;
        prompt.respondeTexto(QStringLiteral("segredo"));

        bool correu = false;
        quandoAbrir<FrmEmpresas>([&](FrmEmpresas* j) {
            prompt.limpa();
            auto* lista = j->findChild<Grelhas::Grelha*>(QStringLiteral("LstEmpresas"));
            auto* codigo = j->findChild<QLineEdit*>(QStringLiteral("TxtCodigo"));
            auto* nome = j->findChild<QLineEdit*>(QStringLiteral("EMPNOME"));
            QVERIFY(lista);
            QCOMPARE(codigo->text(), QStringLiteral("4"));   // one above the highest with details
            // The list: code in three digits and name, in code order, the older company's
            // apostrophe shown as such.
            QCOMPARE(linhas(lista), 2);
            QCOMPARE(texto(lista, 0, FrmEmpresas::ColCodigo), QStringLiteral("003"));
            QCOMPARE(texto(lista, 0, FrmEmpresas::ColNome), QStringLiteral("Casa d'Oliveira"));
            QCOMPARE(texto(lista, 1, FrmEmpresas::ColCodigo), QStringLiteral("007"));
            QCOMPARE(texto(lista, 1, FrmEmpresas::ColNome), QStringLiteral("Sem detalhes"));
            QCOMPARE(lista->tabela()->model()->headerData(FrmEmpresas::ColCodigo, Qt::Horizontal).toString(),
                     QString::fromUtf8("Código"));
            // A new company starts with its fiscal year ending in December, on the mainland.
            QCOMPARE(j->findChild<QComboBox*>(QStringLiteral("CmbMesFisco"))->currentText(), QStringLiteral("Dezembro"));
            QCOMPARE(j->findChild<QComboBox*>(QStringLiteral("CmbRegiao"))->currentText(), QStringLiteral("Continente"));

            // Choosing the older company in the list shows it, with its apostrophe and its
            // postal code in parts.
            seleccionaCelula(lista, 0, FrmEmpresas::ColNome);
            // Making the row current is enough to open the company; no button is involved.
            QCOMPARE(codigo->text(), QStringLiteral("3"));
            QCOMPARE(nome->text(), QStringLiteral("Casa d'Oliveira"));
            QCOMPARE(j->findChild<QLineEdit*>(QStringLiteral("TxtCP1"))->text(), QStringLiteral("4000"));
            QCOMPARE(j->findChild<QLineEdit*>(QStringLiteral("TxtLocalidade"))->text(), QStringLiteral("Porto"));
            QCOMPARE(j->findChild<QComboBox*>(QStringLiteral("CmbMesFisco"))->currentText(), QStringLiteral("Dezembro"));
            QCOMPARE(j->findChild<QComboBox*>(QStringLiteral("CmbRegiao"))->currentText(), QString::fromUtf8("Açores"));

            // A new company.
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
            QCOMPARE(codigo->text(), QStringLiteral("4"));
            QTest::keyClicks(nome, QStringLiteral("Alfa d'Ouro, Lda"));
            // A valid number: the first eight digits weighted 9 down to 2 add up to
            // 45+0+7+12+15+16+15+12 = 122, which leaves 1 when divided by 11, and for a remainder
            // of 0 or 1 the check digit is 0. No warning is therefore expected at the save.
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("EMPCONTRIB")), QStringLiteral("501234560"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("EMPCAPSOC")), QStringLiteral("5000,50"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("TxtCP1")), QStringLiteral("1000"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("TxtCP2")), QStringLiteral("001"));
            QTest::keyClicks(j->findChild<QLineEdit*>(QStringLiteral("TxtLocalidade")), QStringLiteral("Lisboa"));
            // The index chosen is the value stored: 6 is read back as mesfisco 6 and, on the next
            // line, 1 as EmpReg 1. Reordering the entries of either box would change the meaning
            // of companies already stored.
            j->findChild<QComboBox*>(QStringLiteral("CmbMesFisco"))->setCurrentIndex(6);
            j->findChild<QComboBox*>(QStringLiteral("CmbRegiao"))->setCurrentIndex(1);
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
            QCOMPARE(linhas(lista), 3);
            // The list stays in code order after the save, so company 4 goes between 003 and 007
            // and not to the end.
            QCOMPARE(texto(lista, 1, FrmEmpresas::ColCodigo), QStringLiteral("004"));
            QCOMPARE(lista->linhaActual(), 1);   // the saved company is the one chosen
            // Once a company is stored its code can no longer be typed over, so a later save
            // updates that company and cannot turn it into another.
            QVERIFY(codigo->isReadOnly());
            const QVariantList d = linha(QStringLiteral("SELECT EMPNOME, EMPCONTRIB, EMPEND3, mesfisco, EmpReg, EMPCAPSOC, EMPTELEF1 "
                                                        "FROM mainempresa WHERE EMPCOD = 4"));
            QCOMPARE(d.value(0).toString(), QStringLiteral("Alfa d'Ouro, Lda"));
            QCOMPARE(d.value(1).toLongLong(), 501234560LL);
            // The three boxes are joined into one column: 1000, 001 and Lisboa become "1000-001
            // Lisboa", with the leading zeros of the second part kept.
            QCOMPARE(d.value(2).toString(), QStringLiteral("1000-001 Lisboa"));
            QCOMPARE(d.value(3).toInt(), 6);
            QCOMPARE(d.value(4).toInt(), 1);
            QCOMPARE(d.value(5).toDouble(), 5000.5);
            // A number box left empty is stored as NULL, not as zero.
            QVERIFY(d.value(6).isNull());

            // The main program's company list reads it at its next start.
            auto q = testsupport::consulta(ModBD::bdPrincipal(), QStringLiteral("select empcod, empnome from mainempresas"));
            OVINTRA_VERIFICA(q);
            QMap<int, QString> empresas;
            while (q->next())
                empresas.insert(q->value(0).toInt(), q->value(1).toString());
            QCOMPARE(empresas.value(4), QStringLiteral("Alfa d'Ouro, Lda"));

            // Renamed in both tables together.
            nome->setText(QStringLiteral("Alfa Nova"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(linha(QStringLiteral("SELECT EMPNOME FROM mainempresas WHERE EMPCOD = 4")).value(0).toString(), QStringLiteral("Alfa Nova"));
            QCOMPARE(linha(QStringLiteral("SELECT EMPNOME FROM mainempresa WHERE EMPCOD = 4")).value(0).toString(), QStringLiteral("Alfa Nova"));

            // A new company on a code in use, or without a name, is refused.
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
            // Code 7 is taken although it has just a list row: the refusal does not depend on the
            // company having details.
            codigo->setText(QStringLiteral("7"));
            nome->setText(QStringLiteral("Outra"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(prompt.mostrados().size(), 1);
            QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("7")));
            QCOMPARE(linha(QStringLiteral("SELECT EMPNOME FROM mainempresas WHERE EMPCOD = 7")).value(0).toString(), QStringLiteral("Sem detalhes"));
            // Code 8 is free, so the empty name is the one thing left to refuse. The prompt is not
            // cleared in between, hence the second message.
            codigo->setText(QStringLiteral("8"));
            nome->clear();
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(prompt.mostrados().size(), 2);
            QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = 8")), 0);

            // A list row without details: its removal is offered.
            prompt.limpa();
            // Queued first because Abrir asks its question before it returns.
            prompt.responde(Prompt::Sim);
            j->Abrir(7);
            QCOMPARE(prompt.ultimoTexto(),
                     QString::fromUtf8("Esta empresa não se encontra na base de dados!\rDeseja apagar a referência à mesma?"));
            QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = 7")), 0);
            // Accepting the offer removes the reference from the shown list as well as from the
            // table, leaving companies 3 and 4.
            QCOMPARE(linhas(lista), 2);

            // Deleted from both tables together.
            j->Abrir(4);
            // The deletion applies to the company on show, which is why company 4 is opened first.
            prompt.responde(Prompt::Sim);
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdEliminar")), Qt::LeftButton);
            QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = 4")), 0);
            QCOMPARE(conta(QStringLiteral("SELECT COUNT(*) FROM mainempresa WHERE EMPCOD = 4")), 0);
            QCOMPARE(linhas(lista), 1);

            // Typed field by field, Tab goes from the address to the postal code's two parts and
            // the locality, then to the tax number.
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
            // Keyboard focus needs an active window. Without the wait below, focusWidget could be
            // null or belong to another window, and the Tab keys would go astray.
            j->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(j));
            j->findChild<QLineEdit*>(QStringLiteral("EMPEND2"))->setFocus();
            // Every round sends Tab to the box reached by the one before, so the first wrong stop
            // in the chain is the one reported.
            for (const char* seguinte : {"TxtCP1", "TxtCP2", "TxtLocalidade", "EMPCONTRIB"}) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(seguinte));
            }

            // A postal code typed with a letter is refused, not saved as another code.
            prompt.limpa();
            // Kept before any save, so the queries below ask for the code the window proposed and
            // not for a fixed number.
            const int nova = codigo->text().toInt();
            nome->setText(QStringLiteral("Beta"));
            auto* cp1 = j->findChild<QLineEdit*>(QStringLiteral("TxtCP1"));
            auto* cp2 = j->findChild<QLineEdit*>(QStringLiteral("TxtCP2"));
            QTest::keyClicks(cp1, QStringLiteral("40A0"));
            QTest::keyClicks(cp2, QStringLiteral("123"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(prompt.mostrados().size(), 1);
            QVERIFY2(prompt.ultimoTexto().contains(QString::fromUtf8("código postal")), qPrintable(prompt.ultimoTexto()));
            QCOMPARE(linha(QStringLiteral("SELECT COUNT(*) FROM mainempresa WHERE EMPCOD = ?"), {nova}).value(0).toInt(), 0);
            // Typed keys are inserted at the cursor and do not replace what is there, so the box
            // is emptied first.
            cp1->clear();
            QTest::keyClicks(cp1, QStringLiteral("4000"));
            // A second part of a single digit is refused too, neither padded to 001 nor stored as
            // it is: the message count rises to 2 and the table still has no row.
            cp2->setText(QStringLiteral("1"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(prompt.mostrados().size(), 2);
            QCOMPARE(linha(QStringLiteral("SELECT COUNT(*) FROM mainempresa WHERE EMPCOD = ?"), {nova}).value(0).toInt(), 0);

            // A tax number whose check digit fails is pointed out as for a third party; the
            // company is saved all the same, with its December year end and mainland seat.
            prompt.limpa();
            cp2->setText(QStringLiteral("123"));
            // The first eight digits weighted 9 down to 2 add up to 156, which leaves 2 when
            // divided by 11. The check digit would be 11 - 2 = 9, and the number ends in 0.
            j->findChild<QLineEdit*>(QStringLiteral("EMPCONTRIB"))->setText(QStringLiteral("123456780"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QCOMPARE(prompt.mostrados().size(), 1);
            const Prompt::Mensagem& aviso = prompt.mostrados().first().mensagem;
            QCOMPARE(aviso.texto, QString::fromUtf8("O número que introduziu parece não ser um ID Fiscal válido! Por favor "
                                                    "verifique.\n\rPor favor corrija-o"));
            QCOMPARE(aviso.titulo, QStringLiteral("Protector da base de dados"));
            QCOMPARE(aviso.icone, Prompt::Icone::Informacao);
            QCOMPARE(aviso.botoes, Prompt::Botoes::Ok);
            const QVariantList gravada = linha(QStringLiteral("SELECT EMPCONTRIB, EMPEND3, mesfisco, EmpReg FROM mainempresa "
                                                              "WHERE EMPCOD = ?"),
                                               {nova});
            QCOMPARE(gravada.value(0).toLongLong(), 123456780LL);
            // With no locality typed the column ends at the postal code, with no blank left after
            // it.
            QCOMPARE(gravada.value(1).toString(), QStringLiteral("4000-123"));
            // Nobody touched these two boxes, so 12 and 1 are the values a new company starts
            // with, stored like any choice.
            QCOMPARE(gravada.value(2).toInt(), 12);
            QCOMPARE(gravada.value(3).toInt(), 1);
        }, &correu);

        QCOMPARE(Tivorn::Main(inst.raiz(), {QStringLiteral("/empresas")}, 0), 0);
        QVERIFY(correu);
    }

    // The company's figures ("Capital social", "Volume de negócios", "Derrama") are shown as the
    // program writes numbers, and read typed or pasted as every number box reads them: grouped
    // with blanks or points, or refused with the form expected, the box keeping its figure. The
    // registry number ("Nº de registo") is a whole number: shown and taken as digits alone.
    void empresasNumeros_data() { testsupport::linhasTiposBD(); }
    void empresasNumeros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        OVINTRA_VERIFICA(preparaPrincipal(inst));
        {
            QSqlDatabase p = ModBD::bdPrincipal();
            OVINTRA_EXECUTA(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (3, 'Alfa')"));
            // The figures are picked to show the writing of numbers: one of four whole digits, one
            // large enough to be grouped twice, and a small one with a decimal.
            OVINTRA_EXECUTA(p, QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPCAPSOC, EmpVol, EmpDerr, mesfisco, EmpReg, "
                                              "EMPCONSERVN) VALUES (3, 'Alfa', 5000.5, 1234567.25, 1.5, 12, 1, 12345)"));
        }
        testsupport::PromptRoteiro prompt;
        prompt.respondeTexto(QStringLiteral("segredo"));
        bool correu = false;
        quandoAbrir<FrmEmpresas>([&](FrmEmpresas* j) {
            prompt.limpa();
            auto* lista = j->findChild<Grelhas::Grelha*>(QStringLiteral("LstEmpresas"));
            QVERIFY(lista);
            seleccionaCelula(lista, 0, FrmEmpresas::ColNome);
            auto* capital = j->findChild<QLineEdit*>(QStringLiteral("EMPCAPSOC"));
            auto* volume = j->findChild<QLineEdit*>(QStringLiteral("EmpVol"));
            auto* derrama = j->findChild<QLineEdit*>(QStringLiteral("EmpDerr"));
            QVERIFY(capital && volume && derrama);
            // Four whole digits are written without a separator, while 1234567,25 and 12345 below
            // are grouped, with non-breaking blanks. A plain space in the expected text would not
            // match.
            QCOMPARE(capital->text(), QStringLiteral("5000,5"));
            QCOMPARE(volume->text(), QStringLiteral("1\u00a0234\u00a0567,25"));
            QCOMPARE(derrama->text(), QStringLiteral("1,5"));
            auto* registo = j->findChild<QLineEdit*>(QStringLiteral("EMPCONSERVN"));
            QVERIFY(registo);
            QCOMPARE(registo->text(), QStringLiteral("12345"));
            // Decimals, a blank or a point between digits, a sign and a tenth digit are all turned
            // down. Invalid, as opposed to Intermediate, means that the box does not even let them
            // be typed.
            for (const char* t : {"12,5", "12 345", "1.234", "-5", "1234567890"}) {
                // validate takes its text by reference and may change it, so every round works on
                // a copy of its own.
                QString texto = QString::fromLatin1(t);
                int posicao = 0;
                QCOMPARE(registo->validator()->validate(texto, posicao), QValidator::Invalid);
            }
            // Selecting everything makes the paste replace the old figure. Pasting from code does
            // not finish the edit, so editingFinished is emitted by hand to have the box read its
            // text.
            const auto cola = [](QLineEdit* e, const QString& texto) {
                e->setFocus();
                e->selectAll();
                QApplication::clipboard()->setText(texto);
                e->paste();
                emit e->editingFinished();
            };
            cola(capital, QStringLiteral("1.234,50"));
            cola(volume, QStringLiteral("12 345,00"));
            // A comma followed by a point does not fit the form accepted, so the box goes back to
            // 1,5, whereas "1.234,50" above is read with its point as a separator of thousands.
            cola(derrama, QStringLiteral("1,234.56"));
            QCOMPARE(capital->text(), QStringLiteral("1234,5"));
            QCOMPARE(volume->text(), QStringLiteral("12\u00a0345"));
            QCOMPARE(derrama->text(), QStringLiteral("1,5"));
            // The refusal is left as a property on the box and not shown in a message, which is
            // why the prompt is still empty after the save below.
            QVERIFY(derrama->property(CaixasNumero::kPropriedadeRecusa).toString().contains(Dinheiro::formaEsperada()));
            // A lone point with one digit after it is read as the decimal mark: 2.5 is stored, not
            // 25.
            cola(derrama, QStringLiteral("2.5"));
            QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
            const QVariantList d = linha(QStringLiteral("SELECT EMPCAPSOC, EmpVol, EmpDerr, EMPCONSERVN FROM mainempresa WHERE EMPCOD = 3"));
            QCOMPARE(Dinheiro::valorGuardado(d.value(0)), 1234.5);
            QCOMPARE(Dinheiro::valorGuardado(d.value(1)), 12345.0);
            QCOMPARE(Dinheiro::valorGuardado(d.value(2)), 2.5);
            QCOMPARE(Dinheiro::valorGuardado(d.value(3)), 12345.0);
        }, &correu);
        QCOMPARE(Tivorn::Main(inst.raiz(), {QStringLiteral("/empresas")}, 0), 0);
        QVERIFY(correu);
    }

    // The name of a company edited, then each command that would drop the edit: the question;
    // "Não", the default, keeps the company and the edit shown; "Sim" carries the command out.
    void empresasPerguntam_data()
    {
        QTest::addColumn<QString>("comando");
        // The row's name and the value the test compares are the same text, so renaming a row
        // changes which branch it takes.
        for (const char* c : {"Novo", "outra empresa", "Sair", "Esc", "X"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void empresasPerguntam()
    {
        QFETCH(QString, comando);
        testsupport::InstalacaoTeste inst;
        OVINTRA_VERIFICA(preparaPrincipal(inst));
        QSqlDatabase p = ModBD::bdPrincipal();
        // Two companies, so that "outra empresa" has a second row to go to. Both tables are
        // filled, or opening one would bring up the offer to remove its reference instead.
        for (const auto& [cod, nome] : {std::pair{3, "Casa Alfa"}, std::pair{5, "Casa Beta"}}) {
            OVINTRA_EXECUTA(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"), {cod, QString::fromLatin1(nome)});
            OVINTRA_EXECUTA(p, QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME) VALUES (?, ?)"), {cod, QString::fromLatin1(nome)});
        }
        testsupport::PromptRoteiro prompt;
        prompt.respondeTexto(QStringLiteral("segredo"));
        bool correu = false;
        quandoAbrir<FrmEmpresas>([&](FrmEmpresas* j) {
            auto* lista = j->findChild<Grelhas::Grelha*>(QStringLiteral("LstEmpresas"));
            auto* codigo = j->findChild<QLineEdit*>(QStringLiteral("TxtCodigo"));
            auto* nome = j->findChild<QLineEdit*>(QStringLiteral("EMPNOME"));
            seleccionaCelula(lista, 0, FrmEmpresas::ColNome);
            QCOMPARE(codigo->text(), QStringLiteral("3"));
            j->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(j));
            nome->setFocus();
            nome->selectAll();
            QTest::keyClicks(nome, QStringLiteral("Casa Alfa Nova"));
            // One lambda for both rounds, so "Não" and "Sim" answer exactly the same command. A
            // command not named here falls through to closing the window, which is the "X" row.
            const auto faz = [&] {
                if (comando == QLatin1String("Novo"))
                    QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
                else if (comando == QLatin1String("outra empresa"))
                    seleccionaCelula(lista, 1, FrmEmpresas::ColNome);
                else if (comando == QLatin1String("Sair"))
                    QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdSair")), Qt::LeftButton);
                else if (comando == QLatin1String("Esc"))
                    QTest::keyClick(nome, Qt::Key_Escape);
                else
                    j->close();
            };
            prompt.limpa();
            prompt.responde(Prompt::Nao);
            faz();
            // The whole list is compared, so a question asked twice for one command fails as well.
            QCOMPARE(prompt.textos(), QStringList{Janelas::Alteracoes::kPergunta});
            QVERIFY(j->isVisible());
            QCOMPARE(codigo->text(), QStringLiteral("3"));
            QCOMPARE(nome->text(), QStringLiteral("Casa Alfa Nova"));
            // For "outra empresa" the list had already been moved to row 1. After "Não" it has to
            // come back to row 0, or it would point to a company other than the one shown.
            QCOMPARE(lista->linhaActual(), 0);

            prompt.limpa();
            prompt.responde(Prompt::Sim);
            faz();
            QCOMPARE(prompt.textos(), QStringList{Janelas::Alteracoes::kPergunta});
            // The highest code is 5, so "Novo" proposes 6. The last branch covers the three ways
            // of leaving, after which the window is gone.
            if (comando == QLatin1String("Novo"))
                QCOMPARE(codigo->text(), QStringLiteral("6"));
            else if (comando == QLatin1String("outra empresa"))
                QCOMPARE(nome->text(), QStringLiteral("Casa Beta"));
            else
                QVERIFY(!j->isVisible());
            // Nothing was saved, and a company just shown asks nothing.
            QCOMPARE(linha(QStringLiteral("SELECT EMPNOME FROM mainempresa WHERE EMPCOD = 3")).value(0).toString(), QStringLiteral("Casa Alfa"));
            // Applies to "Novo" and "outra empresa", which leave the window open. It must then
            // close without a question, showing that dropping the edit also cleared its mark.
            if (j->isVisible()) {
                prompt.limpa();
                QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("CmdSair")), Qt::LeftButton);
                QVERIFY(prompt.textos().isEmpty());
                QVERIFY(!j->isVisible());
            }
        }, &correu);
        Tivorn::Main(inst.raiz(), {QStringLiteral("/empresas")}, 0);
        QVERIFY(correu);
    }

    // A user's cell typed in and its editor still open (or written into the grid), then each way
    // the window goes: the question; "Não", the default, keeps the window and what was typed, now
    // in the grid; "Sim" drops it. Nothing is stored either way, on every database kind.
    void utilizadoresPerguntam_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<bool>("editorAberto");
        for (const char* t : {"sqlite", "mariadb"}) {
            // Inside this function the name stands for the lambda and hides the reading helper of
            // the same name. The values go in the order of the addColumn calls above, which QFETCH
            // relies on.
            const auto linha = [t](const char* nome, const char* comando, int coluna, bool aberto) {
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(t), QString::fromUtf8(nome))))
                    << QString::fromLatin1(t) << QString::fromLatin1(comando) << coluna << aberto;
            };
            linha("nome a escrever, Sair", "Sair", FrmUtilizadores::ColNome, true);
            linha("nome a escrever, X", "X", FrmUtilizadores::ColNome, true);
            linha("password a escrever, X", "X", FrmUtilizadores::ColPassword, true);
            // The editor is open when the test moves to another user, which commits the cell. The
            // command "outro" has no branch of its own in the test and so ends in "Sair".
            linha("nome a escrever, outro utilizador, Sair", "outro", FrmUtilizadores::ColNome, true);
            linha("nome escrito, Esc", "Esc", FrmUtilizadores::ColNome, false);
            linha("nome escrito, Sair", "Sair", FrmUtilizadores::ColNome, false);
        }
    }
    void utilizadoresPerguntam()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, comando);
        QFETCH(int, coluna);
        QFETCH(bool, editorAberto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        OVINTRA_VERIFICA(preparaPrincipal(inst));
        OVINTRA_EXECUTA(ModBD::bdPrincipal(),
                        QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES (2, 'Bruno', 'x', 'OPERA3')"));
        const QString sql = QStringLiteral("SELECT UTILNOME, UTILPASSW FROM mainutilizadores WHERE UTILCOD = 2");
        // The row as stored before anything is typed. Comparing name and password with it after
        // each answer shows that neither "Não" nor "Sim" writes to the table.
        const QVariantList antes = linha(sql);
        testsupport::PromptRoteiro prompt;

        // The window is built directly on the open connection, without Tivorn::Main, so there is
        // no login and no modal loop: show returns and the test drives the window from here.
        FrmUtilizadores j(ModBD::bdPrincipal());
        j.show();
        QVERIFY(QTest::qWaitForWindowExposed(&j));
        auto* g = j.findChild<Grelhas::Grelha*>(QStringLiteral("GrdUtilizadores"));
        QVERIFY(g);
        QCOMPARE(linhas(g), 2);
        const int r = linhaDoCodigo(g, 2);
        QTableView* t = g->tabela();
        const QModelIndex celula = t->model()->index(r, coluna);
        t->setCurrentIndex(celula);
        t->edit(celula);
        QLineEdit* editor = nullptr;
        // The editor is a child of the view's viewport and is picked by being visible, since a
        // line edit that exists there need not be the one in use.
        for (QLineEdit* e : t->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        // Selected first, so that "Bruna" takes the place of the stored name instead of being
        // added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Bruna"));
        if (!editorAberto) {
            // Left for another cell of the row: written into the grid.
            seleccionaCelula(g, r, FrmUtilizadores::ColGrupo);
            QCOMPARE(texto(g, r, coluna), QStringLiteral("Bruna"));
        }
        if (comando == QLatin1String("outro")) {
            // Changing rows commits the open editor but must not ask yet: the change is still held
            // in the grid, and the question belongs to leaving the window.
            seleccionaCelula(g, linhaDoCodigo(g, 1), FrmUtilizadores::ColNome);
            QVERIFY(prompt.mostrados().isEmpty());   // nothing dropped yet
        }
        // Esc goes to the table and is used only in the row where the editor is already closed;
        // with an editor open, the key would first end the editing.
        const auto faz = [&] {
            if (comando == QLatin1String("X"))
                j.close();
            else if (comando == QLatin1String("Esc"))
                QTest::keyClick(t, Qt::Key_Escape);
            else
                QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("CmdSair")), Qt::LeftButton);
        };
        const QString esperado = coluna == FrmUtilizadores::ColPassword ? QStringLiteral("********") : QStringLiteral("Bruna");

        prompt.responde(Prompt::Nao);
        faz();
        QCOMPARE(prompt.textos(), QStringList{Janelas::Alteracoes::kPergunta});
        QVERIFY(j.isVisible());
        QCOMPARE(texto(g, r, coluna), esperado);
        // The mask looks the same whether or not a password was typed, so the typed text is looked
        // for in the hidden column, where the next save would take it from.
        if (coluna == FrmUtilizadores::ColPassword)
            QCOMPARE(t->model()->index(r, FrmUtilizadores::ColNovaPassword).data(Qt::EditRole).toString(), QStringLiteral("Bruna"));
        // The change still counts as pending after "Não", so the second attempt to leave has to
        // ask again.
        QVERIFY(j.alterado());
        QCOMPARE(linha(sql), antes);

        prompt.limpa();
        prompt.responde(Prompt::Sim);
        faz();
        QCOMPARE(prompt.textos(), QStringList{Janelas::Alteracoes::kPergunta});
        QVERIFY(!j.isVisible());
        QCOMPARE(linha(sql), antes);

        // Shown again with what is stored, it closes with no question.
        QVERIFY(j.carrega());
        // The window was hidden, not destroyed, so the same object is shown again. Its reload has
        // dropped the typed text, and the "Sair" below finds nothing to ask about.
        j.show();
        prompt.limpa();
        QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("CmdSair")), Qt::LeftButton);
        QVERIFY(prompt.textos().isEmpty());
        QVERIFY(!j.isVisible());
    }
};

OVINTRA_SUITE(TstManutencao)

} // namespace tst_manutencao
#include "tst_manutencao.moc"
