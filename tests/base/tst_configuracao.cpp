/*
 * Runs the start-up routine Main, LeIni and the smaller settings readers against a tivorn.ini
 * written into a temporary folder, then compares the shared context ctx(), or the value returned,
 * with what the lines should give. Main looks for the ini one level above the program folder, so
 * the tests keep that folder inside the temporary one and both sides reach the same file. The
 * context outlives a test, so init() resets it and removes the ini before each test function and
 * each data row. The login, print and version steps are lambdas that note their calls, which lets
 * a test check the road Main took without opening a window.
 */
#include "base/Texto1252.h"
#include "shell/Arranque.h"
#include "base/Configuracao.h"
#include "base/ModMain.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_configuracao {

using namespace ModMain;

class TstConfiguracao : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Main gets this path exactly as written here and derives the ini path from it, so a trailing
    // slash would change the strings that ficheiroDefeito compares.
    QString pastaPrograma() const { return m_dir.path() + QStringLiteral("/Ovintra"); }
    // The same file that Main reaches as Ovintra/../tivorn.ini, written without the detour.
    QString ini() const { return m_dir.path() + QStringLiteral("/tivorn.ini"); }

    // A failed write marks the test as failed but returns from this helper alone, so the calling
    // test still goes on to its next statement.
    void escreveIni(const QStringList& linhas) { QVERIFY(Texto1252::escreveLinhas(ini(), linhas)); }

    // Reads the lines as a fresh start would: nothing from an earlier read is left, so a field
    // shows either the line's value or its default. Main is not run, which is why the ini path is
    // put into the context by hand.
    void le(const QStringList& linhas)
    {
        // The reset comes before the path is set, so that LeIni finds the path in the context it
        // fills.
        reiniciaContexto();
        escreveIni(linhas);
        ctx().sIniFicheiro = ini();
        LeIni();
    }

private slots:
    // Qt Test calls this before every test function and again before every data row.
    void init()
    {
        // The folder has to exist on disk: where the system resolves "..", a path through a
        // missing Ovintra folder cannot be opened. mkpath also succeeds when the folder is already
        // there.
        QDir(m_dir.path()).mkpath(QStringLiteral("Ovintra"));
        // An ini left by an earlier test would be read in place of the default one, and
        // ficheiroDefeito would never see the file being created. Removing a file that is not
        // there just returns false, which is ignored.
        QFile::remove(ini());
        reiniciaContexto();
    }

    // The first run writes the fourteen default lines in Windows-1252 with CR LF, then reads them.
    void ficheiroDefeito()
    {
        // Has to be alive while Main runs, so that mostrados() can show that the first run gave no
        // message.
        testsupport::PromptRoteiro prompt;
        PassosArranque passos;
        bool login = false;
        // The login answers false and Main then returns Terminar. With an answer of true it
        // returns Continuar, as versaoTerminaAntesDoLogin checks.
        passos.mostraLogin = [&] { login = true; return false; };
        QCOMPARE(Main(pastaPrograma(), {}, passos), ResultadoArranque::Terminar);
        QVERIFY(login);
        QVERIFY(prompt.mostrados().isEmpty());

        QFile f(ini());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The path is turned into bytes by the system's local encoding. A path of plain ASCII
        // letters gives the same bytes in Windows-1252, the encoding of the file.
        const QByteArray p = pastaPrograma().toLocal8Bit();
        // \xe7 and \xf5 are the Windows-1252 bytes of "ç" and "õ". The literal is cut before "es"
        // because a hex escape takes in every hex digit that follows, and "e" is one.
        const QByteArray esperado = QByteArray("[Localiza\xe7\xf5" "es]\r\n")
            + "MainDir=" + p + "/..\r\n"
            + "ErpsDir=" + p + "/../Erps\r\n"
            + "DataDir=" + p + "/../Dados\r\n"
            + "ODBCDir=" + p + "/../ODBC\r\n"
            + " \r\n"
            + "[connect-Type=(MFocus, Access, SQL, ODBC)]\r\n"
            + "Connect=Access\r\n"
            + "ConnectG=Access\r\n"
            + " \r\n"
            + "ODBCPCS=localhost\r\n"
            + "[sim/nao]\r\n"
            + "Fundo=sim\r\n"
            + "Provider=4.0\r\n";
        // Comparing the raw bytes fixes the order of the lines, the lines holding a single blank
        // and the last CR LF, none of which a comparison of the values read would notice.
        QCOMPARE(f.readAll(), esperado);

        QCOMPARE(ctx().sAppPath, pastaPrograma());
        // The path is stored with its "..", not cleaned, so it is compared as text in that form.
        QCOMPARE(ctx().sIniFicheiro, pastaPrograma() + QStringLiteral("/../tivorn.ini"));
        QCOMPARE(ctx().sConnect, QStringLiteral("Access"));
        QCOMPARE(ctx().sProvider, QStringLiteral("4.0"));
        QCOMPARE(ctx().sODBCPCS, QStringLiteral("localhost"));
        QVERIFY(ctx().bFundo);
        // UseGUID, CentralDir and PrinterKey have no line in the default file, so these three
        // checks show the values a field takes when its key is missing.
        QVERIFY(!ctx().bUseGUID);
        QVERIFY(ctx().sCentralDir.isEmpty());
        QCOMPARE(ctx().sChaveImpressora, QStringLiteral("Printer"));
        // The folders resolve to the installation's folders.
        QCOMPARE(QDir::cleanPath(ctx().sDataDir), m_dir.path() + QStringLiteral("/Dados"));
        // cleanPath folds "Ovintra/../Erps" into "Erps" by text alone, so the folder itself need
        // not exist.
        QCOMPARE(QDir::cleanPath(ctx().sErpsDir), m_dir.path() + QStringLiteral("/Erps"));
        QCOMPARE(QDir::cleanPath(ctx().sMainDir), m_dir.path());
    }

    // An existing file is read, never rewritten.
    void ficheiroExistenteNaoReescrito()
    {
        escreveIni({QStringLiteral("Connect=SQL")});
        // No step is given here and Main's result is not looked at: the test is about the file
        // alone.
        PassosArranque passos;
        Main(pastaPrograma(), {}, passos);
        QCOMPARE(ctx().sConnect, QStringLiteral("SQL"));
        // Still a single line, so the missing settings were not added to the file either.
        QCOMPARE(*Texto1252::leLinhas(ini()), QStringList{QStringLiteral("Connect=SQL")});
    }

    // Each row gives the lines of an ini, the name of one context field and the value it must hold
    // after the read. Rows whose only line is "[x]" have no key at all and so show the field's
    // default.
    void regrasLeitura_data()
    {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("esperado");
        // The expected value is a QVariant so that texts, flags and numbers share one column.
        const auto r = [](const char* nome, QStringList l, const char* campo, QVariant v) {
            QTest::newRow(nome) << l << QString::fromLatin1(campo) << v;
        };
        // An empty ConnectG does not count and Connect's value stays; in the next row a filled one
        // replaces it.
        r("ConnectG vazio", {"Connect=SQL", "ConnectG="}, "sConnect", "SQL");
        r("ConnectG Access", {"Connect=SQL", "ConnectG=Access"}, "sConnect", "Access");
        r("chave em qualquer caixa", {"mainDIR=D:\\Inst"}, "sMainDir", "D:\\Inst");
        // A key is taken from the first character of the line up to the equals sign, with no
        // trimming. A blank on either side of the name makes it another key, and the field stays
        // empty.
        r("espaço antes da chave", {" mainDIR=D:\\Inst"}, "sMainDir", "");
        r("espaço antes do igual", {"mainDIR =D:\\Inst"}, "sMainDir", "");
        // The line is cut at its first equals sign, so "srv=2" is kept whole.
        r("igual no valor", {"ODBCPCS=srv=2"}, "sODBCPCS", "srv=2");
        // Just the word "nao", in any case and with nothing around it, turns the flag off. A blank
        // before it, the accented "não" or a 0 all leave it on.
        r("Fundo=nao", {"Fundo=nao"}, "bFundo", false);
        r("Fundo=NAO", {"Fundo=NAO"}, "bFundo", false);
        r("Fundo= nao", {"Fundo= nao"}, "bFundo", true);
        r("Fundo=não", {QString::fromUtf8("Fundo=não")}, "bFundo", true);
        r("Fundo=0", {"Fundo=0"}, "bFundo", true);
        // Provider is trimmed, unlike Fundo above, where a leading blank changes the result.
        r("Provider com espaços", {"Provider= 4.0 "}, "sProvider", "4.0");
        r("CentralDir vazio", {"CentralDir="}, "sCentralDir", "");
        r("CentralDir aparado", {"CentralDir= /central "}, "sCentralDir", "/central");
        // A repeated key is applied again, so the last line wins.
        r("dois Connect", {"Connect=SQL", "Connect=ODBC"}, "sConnect", "ODBC");
        // "TRUE" in any case or a 1 turns the flag on; a 0, "false" or a word it does not know
        // leaves it off.
        r("UseGUID True", {"UseGUID=TRUE"}, "bUseGUID", true);
        r("UseGUID false", {"UseGUID=false"}, "bUseGUID", false);
        r("UseGUID 1", {"UseGUID=1"}, "bUseGUID", true);
        r("UseGUID 0", {"UseGUID=0"}, "bUseGUID", false);
        r("UseGUID lixo", {"UseGUID=talvez"}, "bUseGUID", false);
        r("PRINTERKEY", {"PrinterKey= Impressora "}, "sChaveImpressora", "Impressora");
        r("sem PRINTERKEY", {"[x]"}, "sChaveImpressora", "Printer");
        // The default file's heading holds the word Connect and an equals sign, yet must not be
        // taken for the Connect key.
        r("linha 7 ignorada", {"[connect-Type=(MFocus, Access, SQL, ODBC)]"}, "sConnect", "");
        r("ERPSDIR", {"ErpsDir=/x/Erps"}, "sErpsDir", "/x/Erps");
        r("ODBCDIR", {"ODBCDir=/x/ODBC"}, "sODBCDir", "/x/ODBC");
        r("palavra-passe MySQL por omissão", {"[x]"}, "sPassMySQL", "vask");
        r("palavra-passe MySQL", {"MySQLPassword=outra"}, "sPassMySQL", "outra");
        r("utilizador SQL por omissão", {"[x]"}, "sUtilSQL", "ADMIN");
        r("porta", {"DBPort=3307"}, "iPortaServidor", 3307);
        r("administrador SQL por omissão", {"[x]"}, "sUtilAdminSQL", "sa");
        r("password de administração SQL por omissão", {"[x]"}, "sPassAdminSQL", "corvim");
        r("administrador MySQL por omissão", {"[x]"}, "sUtilAdminMySQL", "root");
        r("password de administração MySQL por omissão", {"[x]"}, "sPassAdminMySQL", "corvim");
        r("administrador SQL", {"AdminSQLUser= gestor "}, "sUtilAdminSQL", "gestor");
        // The password keeps its inner blank and its second equals sign, while the user name in
        // the row above is trimmed.
        r("password de administração SQL", {"AdminSQLPassword=a b=c"}, "sPassAdminSQL", "a b=c");
        r("administrador MySQL", {"ADMINMYSQLUSER=dba"}, "sUtilAdminMySQL", "dba");
        r("password de administração MySQL", {"adminmysqlpassword=x"}, "sPassAdminMySQL", "x");
        // This account has an empty default, unlike the administrator accounts above.
        r("conta dos formatos por omissão", {"[x]"}, "sUtilFormatosMySQL", "");
        r("conta dos formatos", {"LayoutMySQLUser= leitor "}, "sUtilFormatosMySQL", "leitor");
        r("password da conta dos formatos", {"LAYOUTMYSQLPASSWORD=p=q"}, "sPassFormatosMySQL", "p=q");
    }
    void regrasLeitura()
    {
        QFETCH(QStringList, linhas);
        QFETCH(QString, campo);
        QFETCH(QVariant, esperado);
        le(linhas);
        const Contexto& c = ctx();
        // Built after the read, because the map holds copies of the fields. A new field in the
        // data rows needs an entry here too.
        const QHash<QString, QVariant> valores{
            {"sConnect", c.sConnect}, {"sMainDir", c.sMainDir}, {"sODBCPCS", c.sODBCPCS},
            {"bFundo", c.bFundo}, {"sProvider", c.sProvider}, {"sCentralDir", c.sCentralDir},
            {"bUseGUID", c.bUseGUID}, {"sChaveImpressora", c.sChaveImpressora}, {"sErpsDir", c.sErpsDir},
            {"sODBCDir", c.sODBCDir}, {"sPassMySQL", c.sPassMySQL}, {"sUtilSQL", c.sUtilSQL},
            {"iPortaServidor", c.iPortaServidor}, {"sUtilAdminSQL", c.sUtilAdminSQL},
            {"sPassAdminSQL", c.sPassAdminSQL}, {"sUtilAdminMySQL", c.sUtilAdminMySQL},
            {"sPassAdminMySQL", c.sPassAdminMySQL}, {"sUtilFormatosMySQL", c.sUtilFormatosMySQL},
            {"sPassFormatosMySQL", c.sPassFormatosMySQL}};
        // Without this check a misspelt field name would give an invalid QVariant, whose text is
        // empty, and would pass in each row that expects an empty value.
        QVERIFY2(valores.contains(campo), qPrintable(campo));
        // Both sides are compared as text, so a flag reads "true" or "false" and the port 3307
        // matches "3307" whatever integer type the field has.
        QCOMPARE(valores.value(campo).toString(), esperado.toString());
    }

    // A file saved by an editor as UTF-8 with its byte-order mark keeps its first key, and its
    // text is read as UTF-8.
    void marcaUtf8()
    {
        // Written byte by byte, not through escreveIni, because the file has to be UTF-8 with its
        // mark.
        reiniciaContexto();
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The literal is cut after \xBF because the "D" of DataDir is a hex digit and would become
        // part of the escape.
        f.write("\xEF\xBB\xBF" "DataDir=/dados/Gest\xC3\xA3o\r\nConnect=ODBC\r\n");
        // Closing flushes the buffered bytes; LeIni opens the file on its own and could otherwise
        // find it empty.
        f.close();
        ctx().sIniFicheiro = ini();
        LeIni();
        QCOMPARE(ctx().sDataDir, QString::fromUtf8("/dados/Gestão"));
        QCOMPARE(ctx().sConnect, QStringLiteral("ODBC"));
    }

    // Values the file leaves out are reset before each read; folders keep what they had.
    void releituraReiniciaFlags()
    {
        le({QStringLiteral("Fundo=nao"), QStringLiteral("UseGUID=1"), QStringLiteral("Provider=4.0"),
            QStringLiteral("DataDir=/d")});
        QVERIFY(!ctx().bFundo);
        // Written and read without le(), which would reset the context and hide what LeIni itself
        // resets and what it keeps.
        escreveIni({QStringLiteral("[vazio]")});
        LeIni();
        QVERIFY(ctx().bFundo);
        QVERIFY(!ctx().bUseGUID);
        QVERIFY(ctx().sProvider.isEmpty());
        QCOMPARE(ctx().sDataDir, QStringLiteral("/d"));
    }

    // The words after /printdoc are the company, the document type, and the first and last
    // document. The type is read from its leading digits, so "12ab" gives 12 and "ab" gives 0,
    // while the two document numbers stay text, as "5/A" shows.
    void linhaComando_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("impressao");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<QString>("ultimo");
        QTest::newRow("vazia") << QStringList{} << false << 0 << 0 << "" << "";
        QTest::newRow("outra palavra") << QStringList{"/x", "3"} << false << 0 << 0 << "" << "";
        QTest::newRow("PRINTDOC") << QStringList{"/PRINTDOC", "3", "10", "5", "9"} << true << 3 << 10 << "5" << "9";
        QTest::newRow("tipo com letras") << QStringList{"/printdoc", "3", "12ab", "5/A", "9/A"} << true << 3 << 12 << "5/A" << "9/A";
        QTest::newRow("tipo sem dígitos") << QStringList{"/printdoc", "3", "ab", "1", "2"} << true << 3 << 0 << "1" << "2";
    }
    void linhaComando()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, impressao);
        const auto p = lePedidoImpressao(palavrasLinhaComando(args));
        QCOMPARE(p.has_value(), impressao);
        // Rows without a request end here, before the empty optional would be dereferenced.
        if (!p)
            return;
        // The cast to int matches the type of the column, which QTEST fetches by name and compares
        // with the value.
        QTEST(int(p->empresa), "empresa");
        QTEST(int(p->tipoDocumento), "tipo");
        QTEST(p->primeiro, "primeiro");
        QTEST(p->ultimo, "ultimo");
    }

    // Two blanks in a row give an empty word.
    // The online update's settings: keys in any case; a bound that is not a positive number
    // of megabytes (or entries) keeps its default; no key, no public key.
    void definicoesActualizacao()
    {
        // init() has removed the ini, so this reads a file that does not exist and gets the
        // defaults.
        const DefinicoesActualizacao defeito = leDefinicoesActualizacao(ini());
        QVERIFY(defeito.endereco.isEmpty());
        QVERIFY(defeito.chavePublica.isEmpty());
        QCOMPARE(defeito.maxDescarga, 256LL * 1024 * 1024);
        QCOMPARE(defeito.maxDescompactado, 512LL * 1024 * 1024);
        QCOMPARE(defeito.maxEntradas, 10000);
        // Address and key are trimmed and the key keeps its final equals sign. "-3" and "x" are
        // not positive numbers, so those bounds stay at their defaults. The last line starts with
        // a blank, so it is no key and its 7 is not used.
        escreveIni({QStringLiteral("UpdateUrl= https://exemplo.pt/u/vrel_upd.dat "), QStringLiteral("UPDATEKEY= abc= "),
                    QStringLiteral("updatemaxdownload=20"), QStringLiteral("UPDATEMAXSIZE=-3"),
                    QStringLiteral("UPDATEMAXFILES=x"), QStringLiteral(" UPDATEMAXFILES=7")});
        const DefinicoesActualizacao d = leDefinicoesActualizacao(ini());
        QCOMPARE(d.endereco, QStringLiteral("https://exemplo.pt/u/vrel_upd.dat"));
        QCOMPARE(d.chavePublica, QByteArray("abc="));
        // The file gives megabytes and the field holds bytes: 20 becomes 20971520.
        QCOMPARE(d.maxDescarga, 20LL * 1024 * 1024);
        QCOMPARE(d.maxDescompactado, defeito.maxDescompactado);
        QCOMPARE(d.maxEntradas, defeito.maxEntradas);
    }

    void palavrasVazias()
    {
        // A single argument may itself hold several words: it is cut at each blank, so two blanks
        // leave an empty word between "a" and "b".
        QCOMPARE(palavrasLinhaComando({QStringLiteral("a  b")}), (QStringList{"a", "", "b"}));
    }

    // The print road asks for a login before anything is printed, and never shows the login
    // window of the normal road.
    void impressaoPedeLogin_data()
    {
        QTest::addColumn<bool>("loginAceite");
        QTest::newRow("login aceite") << true;
        QTest::newRow("login recusado") << false;
    }
    void impressaoPedeLogin()
    {
        QFETCH(bool, loginAceite);
        PassosArranque passos;
        // Each step adds its name, so one comparison checks which steps ran, their order, and that
        // "janela" and "versao" never did.
        QStringList ordem;
        std::optional<PedidoImpressao> impresso;
        passos.loginModal = [&] { ordem << "login"; return loginAceite; };
        passos.imprime = [&](const PedidoImpressao& p) { ordem << "imprime"; impresso = p; };
        passos.mostraLogin = [&] { ordem << "janela"; return true; };
        passos.verificaVersaoServidor = [&] { ordem << "versao"; return false; };
        QCOMPARE(Main(pastaPrograma(), {"/printdoc", "3", "10", "5", "9"}, passos), ResultadoArranque::Terminar);
        // The company is taken from the command line even when the login is refused.
        QCOMPARE(ctx().iCodEmpresa, qint16(3));
        if (loginAceite) {
            QCOMPARE(ordem, (QStringList{"login", "imprime"}));
            // The order checked above holds "imprime", so impresso has been filled by then.
            QCOMPARE(impresso->tipoDocumento, 10);
            QCOMPARE(impresso->primeiro, QStringLiteral("5"));
            QCOMPARE(impresso->ultimo, QStringLiteral("9"));
        } else {
            QCOMPARE(ordem, QStringList{"login"});
        }
    }

    void impressaoIncompleta()
    {
        testsupport::PromptRoteiro prompt;
        PassosArranque passos;
        bool imprimiu = false;
        // The login is accepted, so a refusal cannot be the reason why nothing is printed.
        passos.loginModal = [] { return true; };
        passos.imprime = [&](const PedidoImpressao&) { imprimiu = true; };
        QCOMPARE(Main(pastaPrograma(), {"/printdoc", "3"}, passos), ResultadoArranque::Terminar);
        QVERIFY(!imprimiu);
        // The missing words are reported by exactly one message.
        QCOMPARE(prompt.mostrados().size(), 1);
    }

    // An accepted update ends the program before the login.
    void versaoTerminaAntesDoLogin()
    {
        PassosArranque passos;
        bool login = false;
        passos.verificaVersaoServidor = [] { return true; };
        passos.mostraLogin = [&] { login = true; return true; };
        QCOMPARE(Main(pastaPrograma(), {}, passos), ResultadoArranque::Terminar);
        QVERIFY(!login);
        // The same steps run again with the version step now answering false, so the login that
        // follows is due to that answer alone.
        passos.verificaVersaoServidor = [] { return false; };
        QCOMPARE(Main(pastaPrograma(), {}, passos), ResultadoArranque::Continuar);
        QVERIFY(login);
    }

    // The kind in use is ConnectG's when the file has one; the note says so when it overrides
    // a different Connect, and names the setting to change.
    void tipoBaseDados_data()
    {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("usado");
        QTest::addColumn<bool>("prevalece");
        // Both keys say Access in the default lines, so there is nothing to override and no note
        // about it.
        QTest::newRow("ficheiro por defeito") << linhasIniDefeito(QStringLiteral("/p")) << "Access" << false;
        QTest::newRow("ConnectG=Access sobre ODBC")
            << QStringList{QStringLiteral("Connect=ODBC"), QStringLiteral("ConnectG=Access")} << "Access" << true;
        QTest::newRow("ConnectG=ODBC sobre Access")
            << QStringList{QStringLiteral("Connect=Access"), QStringLiteral("ConnectG=ODBC")} << "ODBC" << true;
        QTest::newRow("só Connect") << QStringList{QStringLiteral("Connect=ODBC")} << "ODBC" << false;
        // The two values differ in case alone, which is no override, yet the kind in use keeps
        // ConnectG's spelling.
        QTest::newRow("iguais noutra caixa")
            << QStringList{QStringLiteral("Connect=ODBC"), QStringLiteral("ConnectG=odbc")} << "odbc" << false;
    }
    void tipoBaseDados()
    {
        QFETCH(QStringList, linhas);
        QFETCH(QString, usado);
        QFETCH(bool, prevalece);
        escreveIni(linhas);
        const TipoBaseDados t = leTipoBaseDados(ini());
        QCOMPARE(t.usado(), usado);
        // The program reads the same kind.
        le(linhas);
        // leTipoBaseDados and LeIni read the file separately; this holds them to the same answer.
        QCOMPARE(ctx().sConnect, usado);
        const QString nota = notaTipoBaseDados(t, ini());
        QVERIFY2(nota.startsWith(QStringLiteral("Base de dados: ") + usado, Qt::CaseInsensitive), qPrintable(nota));
        QCOMPARE(nota.contains(QStringLiteral(" prevalece sobre Connect=")), prevalece);
        // The note has to show both values and the path of the ini, so that the user knows which
        // file to change.
        if (prevalece)
            QVERIFY2(nota.contains(QStringLiteral("ConnectG=%1 prevalece sobre Connect=%2").arg(t.connectG, t.connect))
                         && nota.contains(ini()),
                     qPrintable(nota));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstConfiguracao)

} // namespace tst_configuracao
#include "tst_configuracao.moc"
