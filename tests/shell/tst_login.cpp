// The login check and window, on every database kind. OVINTRA_USES_MARIADB
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "base/Texto1252.h"
#include "shell/EstadoPrograma.h"
#include "platform/Registo.h"
#include "shell/FrmLogin.h"
#include "data/administracao/Login.h"
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "support/BaseDados.h"
#include "support/Ficheiros.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace tst_login {

namespace {

void insereUtilizador(QSqlDatabase& db, int cod, const QString& nome, const QVariant& senha, const QVariant& perfil)
{
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) "
                                        "VALUES (?, ?, ?, ?)"),
                         {cod, nome, senha, perfil});
}

QString senhaGuardada(QSqlDatabase& db, int cod)
{
    return testsupport::valor(db, QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILCOD = ?"), {cod}).toString();
}

// The main database of a test installation with its users.
QSqlDatabase preparaPrincipal(testsupport::InstalacaoTeste& inst)
{
    QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QString::fromLatin1(ModMain::kCnPrincipal));
    if (const Resultado r = Esquema::criaEsquemaPrincipal(db); !r) {
        QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
        return db;
    }
    insereUtilizador(db, 1, QStringLiteral("Administrador"), Senhas::cria(QStringLiteral("segredo")), QStringLiteral("ADMIN"));
    insereUtilizador(db, 2, QStringLiteral("vendas"), QStringLiteral(" abc "), QStringLiteral("OPERA1"));
    insereUtilizador(db, 3, QStringLiteral("vazio"), QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString)));
    insereUtilizador(db, 4, QStringLiteral("O'Neil"), Senhas::cria(QStringLiteral("x")), QStringLiteral("OPERA0"));
    return db;
}

// What a login check answered.
enum class E { Aceite, Invalido, Erro };
E estado(const ResultadoDe<Login::Entrada>& r)
{
    return r ? E::Aceite : r.recusado() ? E::Invalido : E::Erro;
}

} // namespace

class TstLogin : public QObject {
    Q_OBJECT
private slots:
    void verifica_data() { testsupport::linhasTiposBD(); }
    void verifica()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = preparaPrincipal(inst);

        // A hashed password: blanks around it do not count, case does.
        QCOMPARE(estado(Login::verifica(db, QStringLiteral("Administrador"), QStringLiteral("segredo"))), E::Aceite);
        QCOMPARE(estado(Login::verifica(db, QStringLiteral("Administrador"), QStringLiteral("  segredo "))), E::Aceite);
        QCOMPARE(estado(Login::verifica(db, QStringLiteral("Administrador"), QStringLiteral("SEGREDO"))), E::Invalido);
        QCOMPARE(estado(Login::verifica(db, QStringLiteral("ninguem"), QStringLiteral("segredo"))), E::Invalido);

        // A clear password logs in once and is replaced by its hash.
        QCOMPARE(estado(Login::verifica(db, QStringLiteral("vendas"), QStringLiteral("ABC"))), E::Invalido);
        QCOMPARE(senhaGuardada(db, 2), QStringLiteral(" abc "));
        const ResultadoDe<Login::Entrada> r = Login::verifica(db, QStringLiteral("vendas"), QStringLiteral("abc"));
        QCOMPARE(estado(r), E::Aceite);
        QVERIFY(r->passouAHash);
        QCOMPARE(r->codigo, qint16(2));
        QCOMPARE(r->perfil, QStringLiteral("OPERA1"));
        QVERIFY(Senhas::eHash(senhaGuardada(db, 2)));
        const ResultadoDe<Login::Entrada> r2 = Login::verifica(db, QStringLiteral("vendas"), QStringLiteral(" abc"));
        QCOMPARE(estado(r2), E::Aceite);
        QVERIFY(!r2->passouAHash);

        // An empty password column takes an empty box; an empty profile is "ADMIN".
        const ResultadoDe<Login::Entrada> v = Login::verifica(db, QStringLiteral("vazio"), QString());
        QCOMPARE(estado(v), E::Aceite);
        QCOMPARE(v->perfil, QStringLiteral("ADMIN"));
        QVERIFY(Senhas::eHash(senhaGuardada(db, 3)));
        QCOMPARE(estado(Login::verifica(db, QStringLiteral("vazio"), QStringLiteral("x"))), E::Invalido);

        // A name with an apostrophe is a value like any other; SQL in the name does nothing.
        QCOMPARE(estado(Login::verifica(db, QStringLiteral("O'Neil"), QStringLiteral("x"))), E::Aceite);
        QCOMPARE(estado(Login::verifica(db, QStringLiteral("x' OR '1'='1"), QStringLiteral("x"))), E::Invalido);
    }

    // The window: the last user name, a wrong password, then a good login opening the main
    // window with the user in the working context.
    void janela()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QSqlDatabase db = preparaPrincipal(inst);
        Registo::apagar(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user"));

        QPointer<FrmLogin> login = new FrmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        QCOMPARE(login->windowTitle(), QStringLiteral("Login"));
        auto* util = login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"));
        auto* pass = login->findChild<QLineEdit*>(QStringLiteral("TxtPass"));
        QCOMPARE(util->text(), QStringLiteral("Zelbor"));
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        QCOMPARE(login->findChild<QLabel*>(QStringLiteral("LblV_0"))->text(),
                 QStringLiteral("Versão: %1.%2.%3")
                     .arg(OVINTRA_VERSION_MAJOR)
                     .arg(OVINTRA_VERSION_MINOR, 2, 10, QLatin1Char('0'))
                     .arg(OVINTRA_VERSION_PATCH, 3, 10, QLatin1Char('0')));
        QCOMPARE(login->findChild<QLabel*>(QStringLiteral("LblV_1"))->text(), FrmLogin::textoVersao());
        // The mark at the foot stands clear of the buttons and the boxes.
        const QRect marca = FrmLogin::areaMarca(login->size());
        for (const char* nome : {"cmdOk", "CmdCancel", "TxtUtil", "TxtPass"}) {
            const auto* w = login->findChild<QWidget*>(QString::fromLatin1(nome));
            QVERIFY2(!marca.intersects(w->geometry()), nome);
        }
        QVERIFY(login->rect().contains(marca));

        util->setText(QStringLiteral("Administrador"));
        pass->setText(QStringLiteral("errada"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Login inválido! Tente novamente."));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Erro de entrada"));
        QVERIFY(login->isVisible());
        QCOMPARE(util->text(), QStringLiteral("Administrador"));
        QCOMPARE(pass->text(), QStringLiteral("errada"));

        pass->setText(QStringLiteral("segredo"));
        QTest::keyClick(pass, Qt::Key_Return);
        QTRY_VERIFY(!login);
        QCOMPARE(ModMain::ctx().sNomeUtil, QStringLiteral("Administrador"));
        QCOMPARE(ModMain::ctx().iCodUtil, qint16(1));
        QCOMPARE(ModMain::ctx().sPerfilUtil, QStringLiteral("ADMIN"));
        QCOMPARE(Registo::ler(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user")),
                 std::optional<QString>(QStringLiteral("Administrador")));
        FrmMain* m = FrmMain::instancia();
        QVERIFY(m);
        QVERIFY(m->isVisible());
        // Un-maximised, it stands centred inside the screen's area, room left for its title bar.
        const QRect area = m->screen()->availableGeometry();
        const QRect normal = m->normalGeometry();
        QVERIFY2(area.contains(normal) && normal.top() - area.top() >= 30,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(normal.x()).arg(normal.y()).arg(normal.width()).arg(normal.height())));
        QVERIFY(qAbs(normal.center().x() - area.center().x()) <= 1);
        m->close();

        // The next start offers the name as last typed, blanks included.
        Registo::gravar(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user"), QStringLiteral(" vendas"));
        FrmLogin outro;
        QCOMPARE(outro.findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->text(), QStringLiteral(" vendas"));
    }

    // A new installation has one user, its administrator, whatever its name: the first login on
    // a desk offers that name. Several users, or a name kept from a last login, leave the box as
    // it was.
    void utilizadorUnico_data() { testsupport::linhasTiposBD(); }
    void utilizadorUnico()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QString::fromLatin1(ModMain::kCnPrincipal));
        OVINTRA_VERIFICA(Esquema::criaEsquemaPrincipal(db));
        QCOMPARE(*Login::utilizadorUnico(db), QString());
        insereUtilizador(db, 1, QStringLiteral("Gestor Álvaro"), Senhas::cria(QStringLiteral("segredo")), QStringLiteral("ADMIN"));
        QCOMPARE(*Login::utilizadorUnico(db), QStringLiteral("Gestor Álvaro"));
        insereUtilizador(db, 2, QStringLiteral("vendas"), Senhas::cria(QStringLiteral("x")), QStringLiteral("OPERA1"));
        QCOMPARE(*Login::utilizadorUnico(db), QString());
    }

    void janelaOfereceAdministrador()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QString::fromLatin1(ModMain::kCnPrincipal));
        OVINTRA_VERIFICA(Esquema::criaEsquemaPrincipal(db));
        insereUtilizador(db, 1, QStringLiteral("Gestor"), Senhas::cria(QStringLiteral("segredo")), QStringLiteral("ADMIN"));
        Registo::apagar(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user"));

        QPointer<FrmLogin> login = new FrmLogin;
        auto* util = login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"));
        QCOMPARE(util->text(), QStringLiteral("Zelbor"));
        login->show();
        QVERIFY(QTest::qWaitForWindowActive(login));
        QTRY_COMPARE(util->text(), QStringLiteral("Gestor"));
        // The name offered logs in.
        login->findChild<QLineEdit*>(QStringLiteral("TxtPass"))->setText(QStringLiteral("segredo"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QTRY_VERIFY(!login);
        QCOMPARE(ModMain::ctx().sNomeUtil, QStringLiteral("Gestor"));
        QPointer<FrmMain> m = FrmMain::instancia();
        QVERIFY(m);
        m->close();
        QTRY_VERIFY(!m);

        // A name kept from a last login stays, one user or not.
        Registo::gravar(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user"), QStringLiteral("outro"));
        login = new FrmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowActive(login));
        // The main database is open once the main window is made ahead.
        QTRY_VERIFY([] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<FrmMain*>(w))
                    return true;
            return false;
        }());
        QCOMPARE(login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->text(), QStringLiteral("outro"));
        QTest::keyClick(login, Qt::Key_Escape);
        QTRY_VERIFY(!login);
    }

    // Without the main database no login is examined: the window closes.
    void semBaseDeDados()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sConnect = QStringLiteral("MFocus");
        QPointer<FrmLogin> login = new FrmLogin;
        login->show();
        QTRY_VERIFY(!login);
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("MFocus")));
        QVERIFY(!FrmMain::instancia());
    }

    // The print road's login: modal, no main window; true only after a good login.
    void loginModal()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        preparaPrincipal(inst);
        auto preenche = [](const QString& senha, bool cancela) {
            QTimer::singleShot(50, [senha, cancela] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->objectName() != QLatin1String("frmLogin") || !w->isVisible())
                        continue;
                    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
                    if (cancela) {
                        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdCancel")), Qt::LeftButton);
                        return;
                    }
                    w->findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->setText(QStringLiteral("Administrador"));
                    w->findChild<QLineEdit*>(QStringLiteral("TxtPass"))->setText(senha);
                    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
                    if (w->isVisible())   // refused: leave
                        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdCancel")), Qt::LeftButton);
                }
            });
        };
        preenche(QStringLiteral("errada"), false);
        QVERIFY(!FrmLogin::entraModal());
        QVERIFY(prompt.mostrou(QString::fromUtf8("Login inválido! Tente novamente.")));
        preenche(QString(), true);
        QVERIFY(!FrmLogin::entraModal());
        preenche(QStringLiteral("segredo"), false);
        QVERIFY(FrmLogin::entraModal());
        QCOMPARE(ModMain::ctx().iCodUtil, qint16(1));
        QVERIFY(!FrmMain::instancia());
    }

    // While the user types, the main window is made ahead with its built-in layout, hidden and
    // not yet the program's main window; a good login loads and shows that same window.
    // Cancelled, it goes with the login window.
    void principalFeitaAntes()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        preparaPrincipal(inst);
        auto feitas = [] {
            QList<FrmMain*> r;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<FrmMain*>(w))
                    r << m;
            return r;
        };
        QPointer<FrmLogin> login = new FrmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowActive(login));
        QTRY_COMPARE(feitas().size(), 1);
        QPointer<FrmMain> feita = feitas().first();
        QVERIFY(!feita->isVisible());
        QVERIFY(!FrmMain::instancia());
        QVERIFY(feita->Abar->barraFerramentas(QStringLiteral("Atalhos")));
        login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->setText(QStringLiteral("Administrador"));
        login->findChild<QLineEdit*>(QStringLiteral("TxtPass"))->setText(QStringLiteral("segredo"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QTRY_VERIFY(!login);
        QCOMPARE(FrmMain::instancia(), feita.data());
        QVERIFY(feita->isVisible());
        QCOMPARE(feitas().size(), 1);
        feita->close();
        QTRY_VERIFY(!feita);

        login = new FrmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowActive(login));
        QTRY_COMPARE(feitas().size(), 1);
        feita = feitas().first();
        QTest::keyClick(login, Qt::Key_Escape);
        QTRY_VERIFY(!login);
        QTRY_VERIFY(!feita);
        QVERIFY(!FrmMain::instancia());
    }

    // The password is checked on a thread of its own while the main window made ahead lays
    // itself out; nothing of a company is read until the password is accepted. A wrong
    // password opens nothing and leaves nothing behind: no user in the working context, no
    // company open or named, no name kept, no main window; a right one applies that user's
    // rights, whose list of companies chooses the company; a user barred from every company
    // finds none open and none in the working context.
    void senhaErradaNaoConcede_data() { testsupport::linhasTiposBD(); }
    void senhaErradaNaoConcede()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(ModBD::criaBDPrincipal());
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        QSqlDatabase p = ModBD::bdPrincipal();
        insereUtilizador(p, 1, QStringLiteral("Administrador"), Senhas::cria(QStringLiteral("segredo")), QStringLiteral("ADMIN"));
        insereUtilizador(p, 2, QStringLiteral("vendas"), Senhas::cria(QStringLiteral("abc")), QStringLiteral("OPERA1"));
        for (int cod : {1, 2}) {
            const QString nome = cod == 1 ? QStringLiteral("Alfa") : QStringLiteral("Beta");
            testsupport::executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"), {cod, nome});
            testsupport::executa(p, QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME) VALUES (?, ?)"), {cod, nome});
            OVINTRA_VERIFICA(ModBD::criaBDEmpresa(cod, false));
        }
        // Company 2, the one the state file names, is barred to "vendas".
        testsupport::executa(p, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (?, ?, ?, ?)"), {1, 2, 2, 1});
        QVERIFY(Texto1252::escreveLinhas(EstadoPrograma::caminho(ModMain::ctx().sAppPath),
                                         {QStringLiteral("TPData=D"), QStringLiteral("DefEmp=2"), QStringLiteral("Navegador=0")}));
        Registo::apagar(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user"));
        ModBD::fechaBDEmpresa();
        ModMain::Contexto& c = ModMain::ctx();
        c.sNomeUtil.clear();
        c.sPerfilUtil.clear();
        c.iCodUtil = 0;
        c.iCodEmpresa = 0;

        QPointer<FrmLogin> login = new FrmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowActive(login));
        QPointer<FrmMain> feita;
        QTRY_VERIFY([&feita] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<FrmMain*>(w))
                    feita = m;
            return bool(feita);
        }());
        auto* util = login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"));
        auto* pass = login->findChild<QLineEdit*>(QStringLiteral("TxtPass"));
        auto* ok = login->findChild<QPushButton*>(QStringLiteral("cmdOk"));

        // What runs beside the password check opens no company, the one the state file names
        // included, and names none in the working context.
        const qint16 moedaAntes = c.byMoedaActiva;
        feita->preparaAntesDoUtilizador();
        QVERIFY(!ModBD::empresaAberta());
        QCOMPARE(c.iCodEmpresa, qint16(0));
        QCOMPARE(c.byMoedaActiva, moedaAntes);

        for (const QString& nome : {QStringLiteral("vendas"), QStringLiteral("ninguem")}) {
            prompt.limpa();
            util->setText(nome);
            pass->setText(QStringLiteral("errada"));
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Login inválido! Tente novamente."));
            QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Erro de entrada"));
            QVERIFY(login && login->isVisible());
            QVERIFY(!FrmMain::instancia());
            QVERIFY(feita && !feita->isVisible());
            QVERIFY(!ModBD::empresaAberta());
            QCOMPARE(c.sNomeUtil, QString());
            QCOMPARE(c.sPerfilUtil, QString());
            QCOMPARE(c.iCodUtil, qint16(0));
            QCOMPARE(c.iCodEmpresa, qint16(0));
            QCOMPARE(Registo::ler(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("user")), std::nullopt);
        }

        util->setText(QStringLiteral("vendas"));
        pass->setText(QStringLiteral("abc"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!login);
        QCOMPARE(FrmMain::instancia(), feita.data());
        QCOMPARE(c.sNomeUtil, QStringLiteral("vendas"));
        QCOMPARE(c.iCodUtil, qint16(2));
        QCOMPARE(c.sPerfilUtil, QStringLiteral("OPERA1"));
        // The company barred to the user is neither open nor offered.
        QCOMPARE(c.iCodEmpresa, qint16(1));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QCOMPARE(feita->CmbEmpresa->findData(2), -1);
        QCOMPARE(feita->CmbEmpresa->currentData().toInt(), 1);
        feita->close();
        QTRY_VERIFY(!feita);

        // A user barred from every company finds none open, the one opened during the check
        // included.
        insereUtilizador(p, 3, QStringLiteral("nenhuma"), Senhas::cria(QStringLiteral("n")), QStringLiteral("OPERA1"));
        for (int cod : {1, 2})
            testsupport::executa(p, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (?, ?, ?, ?)"),
                                 {1, 3, cod, 1});
        QVERIFY(Texto1252::escreveLinhas(EstadoPrograma::caminho(c.sAppPath),
                                         {QStringLiteral("TPData=D"), QStringLiteral("DefEmp=2"), QStringLiteral("Navegador=0")}));
        login = new FrmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowActive(login));
        login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->setText(QStringLiteral("nenhuma"));
        login->findChild<QLineEdit*>(QStringLiteral("TxtPass"))->setText(QStringLiteral("n"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QTRY_VERIFY(!login);
        feita = FrmMain::instancia();
        QVERIFY(feita);
        QCOMPARE(c.iCodUtil, qint16(3));
        QCOMPARE(feita->CmbEmpresa->count(), 0);
        QVERIFY(!ModBD::empresaAberta());
        QCOMPARE(c.iCodEmpresa, qint16(0));
        QCOMPARE(c.sNomeEmpresa, QString());
        feita->close();
        QTRY_VERIFY(!feita);

        // The administrator's login opens the company the state file names.
        QVERIFY(Texto1252::escreveLinhas(EstadoPrograma::caminho(c.sAppPath),
                                         {QStringLiteral("TPData=D"), QStringLiteral("DefEmp=2"), QStringLiteral("Navegador=0")}));
        login = new FrmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowActive(login));
        login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->setText(QStringLiteral("Administrador"));
        login->findChild<QLineEdit*>(QStringLiteral("TxtPass"))->setText(QStringLiteral("segredo"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QTRY_VERIFY(!login);
        QPointer<FrmMain> m = FrmMain::instancia();
        QVERIFY(m);
        QCOMPARE(c.iCodUtil, qint16(1));
        QCOMPARE(c.sPerfilUtil, QStringLiteral("ADMIN"));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(2));
        QCOMPARE(m->CmbEmpresa->currentData().toInt(), 2);
        m->close();
        QTRY_VERIFY(!m);
    }

    // A database a restore left on the server that the server cannot drop (a file it does not
    // know in its folder) is told by the login's cleanup, with the folder to remove, once on the
    // desk; once it is gone it is forgotten, and another of that name is told again.
    void restoPreso()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::InstalacaoTeste inst(QStringLiteral("mariadb"));
        testsupport::PromptRoteiro prompt;
        preparaPrincipal(inst);
        Registo::apagar(Registo::Raiz::Utilizador, Registo::kChavePrograma, QStringLiteral("RestosAvisados"));
        ModMain::ctx().iCodEmpresa = 7;
        OVINTRA_VERIFICA(ModBD::criaBDEmpresa(7, false));
        ModBD::LigacaoTemporaria l(QStringLiteral("restopreso"));
        auto srv = ModBD::preparaLigacao(l.nome(), QString());
        QVERIFY(srv && srv->open());
        const QString base = QStringLiteral("vrel7_adeadbeef0003");
        const QString pasta = QDir(testsupport::valor(*srv, QStringLiteral("SELECT @@datadir")).toString()).filePath(base);
        auto prende = [&] {
            return testsupport::executa(*srv, QStringLiteral("CREATE DATABASE ") + base)
                && testsupport::escreveFicheiro(QDir(pasta).filePath(QStringLiteral("resto.tmp")), "resto");
        };
        auto solta = [&] {
            return QFile::remove(QDir(pasta).filePath(QStringLiteral("resto.tmp")))
                && testsupport::executa(*srv, QStringLiteral("DROP DATABASE ") + base);
        };
        auto entra = [&] {
            prompt.limpa();
            QPointer<FrmLogin> login = new FrmLogin;
            login->show();
            if (!QTest::qWaitForWindowActive(login))
                return QStringList{QStringLiteral("not active")};
            // The main database is open once the main window is made ahead.
            const bool feita = QTest::qWaitFor([] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<FrmMain*>(w))
                        return true;
                return false;
            }, 30000);
            QTest::keyClick(login, Qt::Key_Escape);
            const bool fechada = QTest::qWaitFor([&] { return !login; }, 10000);
            if (!feita || !fechada)
                return QStringList{QStringLiteral("the login window did not go through")};
            return prompt.textos();
        };
        QVERIFY(prende());
        const QStringList primeira = entra();
        QCOMPARE(primeira.size(), 1);
        QVERIFY2(primeira.first().contains(base) && primeira.first().contains(pasta), qPrintable(primeira.first()));
        QCOMPARE(entra(), QStringList());
        // Gone (removed by hand), then left again: told again.
        QVERIFY(solta());
        QCOMPARE(entra(), QStringList());
        QVERIFY(prende());
        QCOMPARE(entra().size(), 1);
        QVERIFY(solta());
    }

    // Cancel (or Esc) closes the window.
    void cancelar()
    {
        testsupport::InstalacaoTeste inst;
        QPointer<FrmLogin> login = new FrmLogin;
        login->show();
        QTest::keyClick(login, Qt::Key_Escape);
        QTRY_VERIFY(!login);
    }
};

OVINTRA_SUITE(TstLogin)

} // namespace tst_login
#include "tst_login.moc"
