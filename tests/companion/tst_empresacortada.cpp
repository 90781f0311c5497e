// A company made in the companion's company window on the server kind, its connections through
// a relay that loses one statement of the making with its connection, at every statement in turn
// (those of the company's rows in the main database, of the making of its database on the server,
// and of the window's own reads): the window says what happened in Portuguese, without the
// engine's words, never "gravada" with "Nada foi gravado", and leaves the new-company mode once
// the company is stored; "Gravar" again in the same window then gives a company equal to one made
// without a loss (its database's tables, columns and indexes as the server describes them, its
// counters, and every starting row value by value). Also a company database left by an older
// making with some of its tables and none of its starting rows, made whole by "Gravar" and by the
// upgrade. For number and GUID keys. On MariaDB (OVINTRA_USES_MARIADB).
#include "base/ModMain.h"
#include "companion/FrmEmpresas.h"
#include "data/Actualizacao.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/DialectoDdl.h"
#include "data/empresa/AberturaEmpresa.h"
#include "support/BaseDados.h"
#include "support/ProxyTcp.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <optional>

namespace tst_empresacortada {

namespace {

constexpr int kCodigo = 4;

// Words of the engines and of SQL that no message of the window may hold.
const char* const kPalavrasMotor[] = {"Lost connection", "gone away", "Unable to", "MySQL", "MariaDB", "QMYSQL",
                                      "CREATE ", "INSERT ", "SELECT ", "RENAME ", "DROP ", "Access denied",
                                      "command denied", "errno", "vrel4_n"};

// A connection of the test's own to the server itself (not through the relay), to a database
// given (empty: none).
class Verificacao {
public:
    Verificacao(const QString& base, int porta)
        : m_nome(QStringLiteral("verifica_corte"))
    {
        ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(m_nome.nome(), base);
        if (!db)
            return;
        m_db = *db;
        m_db.setPort(porta);
        m_db.open();
    }
    QSqlDatabase& bd() { return m_db; }

private:
    ModBD::LigacaoTemporaria m_nome;
    QSqlDatabase m_db;
};

// Every statement's result, as text (Null apart from an empty text).
QStringList linhas(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    QStringList r;
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        r << QStringLiteral("(%1 failed: %2)").arg(sql, q.lastError().text());
        return r;
    }
    while (q.next()) {
        QStringList l;
        for (int i = 0; i < q.record().count(); ++i)
            l << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
        r << l.join(QLatin1Char('|'));
    }
    return r;
}

// What the server holds of the company's database: its collation, every table as the server
// describes it (columns, keys, indexes, its next number) and every row of every table, value by
// value, in the order of all its columns; and what else the server holds under the company's
// name (what a making left apart).
QStringList retrato(int porta)
{
    const QString base = ModBD::nomeBDEmpresa(kCodigo);
    QStringList r;
    {
        Verificacao s(QString(), porta);
        r << linhas(s.bd(), QStringLiteral("SELECT SCHEMA_NAME, DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                                           "information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE ? ORDER BY 1"),
                      {base + QStringLiteral("%")});
    }
    {
        // The company's own rows in the main database.
        Verificacao p(ModBD::nomeBDPrincipal(), porta);
        r << linhas(p.bd(), QStringLiteral("SELECT * FROM mainempresa WHERE EMPCOD = ?"), {kCodigo});
        r << linhas(p.bd(), QStringLiteral("SELECT * FROM mainempresas WHERE EMPCOD = ?"), {kCodigo});
    }
    Verificacao v(base, porta);
    if (!v.bd().isOpen())
        return r << QStringLiteral("(no database %1)").arg(base);
    const QStringList tabelas = linhas(v.bd(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                              "TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
    for (const QString& t : tabelas) {
        r << linhas(v.bd(), QStringLiteral("SHOW CREATE TABLE `%1`").arg(t));
        QSqlRecord campos = v.bd().record(t);
        QStringList ordem;
        for (int i = 1; i <= campos.count(); ++i)
            ordem << QString::number(i);
        for (const QString& l : linhas(v.bd(), QStringLiteral("SELECT * FROM `%1` ORDER BY %2").arg(t, ordem.join(QLatin1Char(',')))))
            r << t + QLatin1Char(':') + l;
    }
    return r;
}

// The first line where two pictures differ, for the failure's text.
QString diferenca(const QStringList& esperado, const QStringList& lido)
{
    for (qsizetype i = 0; i < std::max(esperado.size(), lido.size()); ++i)
        if (esperado.value(i) != lido.value(i))
            return QStringLiteral("line %1: expected \"%2\", read \"%3\"").arg(i).arg(esperado.value(i), lido.value(i));
    return {};
}

// The company's rows and databases gone, as before it was made.
void apagaEmpresa(int porta)
{
    Verificacao s(QString(), porta);
    QSqlQuery q(s.bd());
    q.exec(QStringLiteral("DELETE FROM tivorn.mainempresa WHERE EMPCOD = %1").arg(kCodigo));
    q.exec(QStringLiteral("DELETE FROM tivorn.mainempresas WHERE EMPCOD = %1").arg(kCodigo));
    for (const QString& b : linhas(s.bd(), QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE "
                                                          "SCHEMA_NAME LIKE ?"),
                                   {ModBD::nomeBDEmpresa(kCodigo) + QStringLiteral("%")}))
        q.exec(QStringLiteral("DROP DATABASE `%1`").arg(b));
}

// The window's fields for the company, typed as a user would after "Novo".
void preenche(FrmEmpresas& j)
{
    QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("CmdNovo")), Qt::LeftButton);
    j.findChild<QLineEdit*>(QStringLiteral("TxtCodigo"))->setText(QString::number(kCodigo));
    QTest::keyClicks(j.findChild<QLineEdit*>(QStringLiteral("EMPNOME")), QStringLiteral("Cortada, Lda"));
    QTest::keyClicks(j.findChild<QLineEdit*>(QStringLiteral("EMPCONTRIB")), QStringLiteral("501234560"));
    QTest::keyClicks(j.findChild<QLineEdit*>(QStringLiteral("EMPEND1")), QStringLiteral("Rua do Corte, 1"));
}

void grava(FrmEmpresas& j)
{
    QTest::mouseClick(j.findChild<QPushButton*>(QStringLiteral("CmdGravar")), Qt::LeftButton);
}

// Whether a window's message is in the program's words: none of the engine's, and never
// "saved" with "nothing was saved".
bool palavrasDoPrograma(const QString& texto)
{
    for (const char* p : kPalavrasMotor)
        if (texto.contains(QLatin1String(p), Qt::CaseInsensitive))
            return false;
    return !(texto.contains(QStringLiteral("gravada")) && texto.contains(QStringLiteral("Nada foi gravado")));
}

// The window and what it said, for a developer who asks for them (OVINTRA_TEST_ECRAS names the
// folder): a screenshot of the window and, when it said something, the message as a message box
// shows it.
void fotografa(FrmEmpresas& j, const QString& nome, const QStringList& ditos)
{
    const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_ECRAS"));
    if (pasta.isEmpty())
        return;
    j.grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
    if (ditos.isEmpty())
        return;
    QMessageBox caixa(QMessageBox::Critical, QStringLiteral("Empresas"), ditos.join(QLatin1Char('\n')), QMessageBox::Ok, &j);
    caixa.show();
    caixa.grab().save(QDir(pasta).filePath(nome + QStringLiteral("_mensagem.png")));
}

// The starting rows of the company, table by table, value by value, without the row numbers the
// server gives (which an emptied table does not give again from 1).
QStringList linhasModelo(int porta)
{
    Verificacao v(ModBD::nomeBDEmpresa(kCodigo), porta);
    QStringList r;
    QStringList vistas;
    for (const Esquema::LinhaModelo& l : Esquema::linhasModeloEmpresa()) {
        if (vistas.contains(l.tabela))
            continue;
        vistas << l.tabela;
        const Esquema::Tabela* t = Esquema::tabela(l.tabela);
        QStringList colunas;
        for (const Esquema::Campo& c : t->campos)
            if (c.tipo != Dialecto::TipoCampo::AutoNumero)
                colunas << c.nome;
        for (const QString& linha : linhas(v.bd(), QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(colunas.join(QLatin1Char(',')), l.tabela)))
            r << l.tabela + QLatin1Char(':') + linha;
    }
    return r;
}

// A company database as an older making cut short between its tables left it: every table but
// the last ones of the model, none of the starting rows; the company's rows in the main database
// with its name only.
void feitaEmParte(int porta, bool guid, int semTabelas)
{
    Verificacao s(QString(), porta);
    QSqlQuery q(s.bd());
    QVERIFY2(q.exec(Dialecto::sqlCriaBase(Dialecto::TipoBD::MySQL, ModBD::nomeBDEmpresa(kCodigo))), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO tivorn.mainempresa (EMPCOD, EMPNOME, mesfisco, EmpReg) VALUES (%1, 'Cortada, Lda', 12, 1)").arg(kCodigo)));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO tivorn.mainempresas (EMPCOD, EMPNOME) VALUES (%1, 'Cortada, Lda')").arg(kCodigo)));
    Verificacao v(ModBD::nomeBDEmpresa(kCodigo), porta);
    const QList<Esquema::Tabela>& tabelas = Esquema::tabelasEmpresa();
    for (qsizetype i = 0; i + semTabelas < tabelas.size(); ++i)
        for (const QString& sql : Esquema::ddlTabela(Dialecto::TipoBD::MySQL, tabelas.at(i), guid)) {
            QSqlQuery c(v.bd());
            QVERIFY2(c.exec(sql), qPrintable(c.lastError().text()));
        }
}

// The company made in the window without a loss, and what the server then holds of it (the
// picture the others are compared with); a message said instead, as a failure's text.
QStringList feitaSemPerda(FrmEmpresas& j, testsupport::PromptRoteiro& prompt, int porta, QString* dito)
{
    apagaEmpresa(porta);
    preenche(j);
    grava(j);
    *dito = prompt.textos().join(QLatin1Char('\n'));
    return dito->isEmpty() ? retrato(porta) : QStringList();
}

} // namespace

class TstEmpresaCortada : public QObject {
    Q_OBJECT

    std::optional<testsupport::InstalacaoTeste> m_inst;
    int m_porta = 0;

    // The main database on the server, opened through the relay given.
    bool preparaPrincipal(testsupport::ProxyTcp& proxy)
    {
        ModMain::Contexto& c = ModMain::ctx();
        c.iPortaServidor = m_porta;
        testsupport::fechaLigacoesPartilhadas();
        if (!ModBD::criaBDPrincipal() && !Verificacao(ModBD::nomeBDPrincipal(), m_porta).bd().isOpen())
            return false;
        c.sODBCPCS = QStringLiteral("127.0.0.1");
        c.iPortaServidor = proxy.porta();
        return bool(ModBD::AbreBDPrincipal());
    }

private slots:
    void initTestCase()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        m_inst.emplace(QStringLiteral("mariadb"));
        m_porta = ModMain::ctx().iPortaServidor > 0 ? ModMain::ctx().iPortaServidor : 3306;
    }
    void cleanup()
    {
        testsupport::fechaLigacoesPartilhadas();
        ModMain::ctx().iPortaServidor = m_porta;
    }

    void cortadaEmCadaInstrucao_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::newRow("números") << false;
        QTest::newRow("guid") << true;
    }
    void cortadaEmCadaInstrucao()
    {
        QFETCH(bool, guid);
        ModMain::ctx().bUseGUIDConfiguracao = guid;
        testsupport::ProxyTcp proxy(QStringLiteral("127.0.0.1"), m_porta);
        QVERIFY(preparaPrincipal(proxy));
        testsupport::PromptRoteiro prompt;
        FrmEmpresas j(ModBD::bdPrincipal());
        j.show();
        auto* codigo = j.findChild<QLineEdit*>(QStringLiteral("TxtCodigo"));

        // Made without a loss: the company the others are compared with.
        apagaEmpresa(m_porta);
        preenche(j);
        grava(j);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        fotografa(j, QStringLiteral("feita_%1").arg(guid ? QStringLiteral("guid") : QStringLiteral("numeros")), {});
        const QStringList modelo = retrato(m_porta);
        QVERIFY2(modelo.size() > Esquema::tabelasEmpresa().size() * 2, qPrintable(modelo.join(QLatin1Char('\n'))));

        int comMensagem = 0;
        for (int n = 1;; ++n) {
            apagaEmpresa(m_porta);
            preenche(j);
            prompt.limpa();
            const int perdidas = proxy.perdidas();
            proxy.defineCorte(n);
            proxy.defineModo(testsupport::ProxyTcp::Modo::CortaNaInstrucao);
            grava(j);
            const bool cortada = proxy.perdidas() > perdidas;
            proxy.defineModo(testsupport::ProxyTcp::Modo::Passa);
            const QString ronda = QStringLiteral("statement %1").arg(n);
            const QStringList ditos = prompt.textos();
            for (const QString& t : ditos)
                QVERIFY2(palavrasDoPrograma(t), qPrintable(ronda + QStringLiteral(": ") + t));
            if (!ditos.isEmpty()) {
                ++comMensagem;
                fotografa(j, QStringLiteral("corte_%1_%2").arg(guid ? QStringLiteral("guid") : QStringLiteral("numeros")).arg(n),
                          ditos);
                qInfo("%s: %s", qPrintable(ronda), qPrintable(ditos.join(QStringLiteral(" / "))));
            }
            // "Gravar" again, in the same window: the company whole.
            prompt.limpa();
            grava(j);
            QVERIFY2(prompt.textos().isEmpty(), qPrintable(ronda + QStringLiteral(": ") + prompt.textos().join(QLatin1Char('\n'))));
            QVERIFY2(codigo->isReadOnly(), qPrintable(ronda + QStringLiteral(": the window is still making a new company")));
            const QStringList lido = retrato(m_porta);
            QVERIFY2(lido == modelo, qPrintable(ronda + QStringLiteral(": ") + diferenca(modelo, lido)));
            if (!cortada) {
                qInfo("%d statements, %d of them told a failure", n - 1, comMensagem);
                QVERIFY(n > Esquema::tabelasEmpresa().size());
                break;
            }
            QCOMPARE(proxy.instrucoes(), n);
        }
        apagaEmpresa(m_porta);
    }

    void confirmacaoPorSaber_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("reabre");
        QTest::newRow("números, mesma janela") << false << false;
        QTest::newRow("guid, mesma janela") << true << false;
        QTest::newRow("números, janela reaberta") << false << true;
    }
    // The COMMIT of the company's own rows reaches the server, its answer is lost and the server
    // cannot be reached for the look-up: the window tells it in the program's words. "Gravar"
    // again once the server answers (in the same window, or in one opened again on the company)
    // finds the company stored by that save, never another company of that code, and makes its
    // database whole.
    void confirmacaoPorSaber()
    {
        QFETCH(bool, guid);
        QFETCH(bool, reabre);
        ModMain::ctx().bUseGUIDConfiguracao = guid;
        testsupport::ProxyTcp proxy(QStringLiteral("127.0.0.1"), m_porta);
        QVERIFY(preparaPrincipal(proxy));
        testsupport::PromptRoteiro prompt;
        std::optional<FrmEmpresas> j(std::in_place, ModBD::bdPrincipal());
        j->show();
        QString dito;
        const QStringList modelo = feitaSemPerda(*j, prompt, m_porta, &dito);
        QVERIFY2(dito.isEmpty(), qPrintable(dito));

        apagaEmpresa(m_porta);
        preenche(*j);
        prompt.limpa();
        proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta, testsupport::ProxyTcp::Modo::Recusa);
        grava(*j);
        proxy.defineModo(testsupport::ProxyTcp::Modo::Passa);
        QCOMPARE(proxy.perdidas(), 1);
        const QStringList ditos = prompt.textos();
        QVERIFY2(!ditos.isEmpty(), "the save in doubt was told nothing");
        for (const QString& t : ditos)
            QVERIFY2(palavrasDoPrograma(t), qPrintable(t));
        qInfo("%s", qPrintable(ditos.join(QStringLiteral(" / "))));
        if (reabre) {
            j.reset();
            testsupport::fechaLigacoesPartilhadas();
            QVERIFY(ModBD::AbreBDPrincipal());
            j.emplace(ModBD::bdPrincipal());
            j->show();
            j->Abrir(kCodigo);
        }
        prompt.limpa();
        grava(*j);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QVERIFY2(j->findChild<QLineEdit*>(QStringLiteral("TxtCodigo"))->isReadOnly(), "the window is still making a new company");
        const QStringList lido = retrato(m_porta);
        QVERIFY2(lido == modelo, qPrintable(diferenca(modelo, lido)));
        apagaEmpresa(m_porta);
    }

    void outroPostoAoMesmoTempo_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("instrucao");
        QTest::newRow("números, primeira tabela") << false << QStringLiteral("CREATE TABLE");
        QTest::newRow("guid, primeira tabela") << true << QStringLiteral("CREATE TABLE");
        QTest::newRow("números, mudança das tabelas") << false << QStringLiteral("RENAME TABLE");
    }
    // While the window makes the company's database apart, another desk saves the same company
    // (stored by the window a moment before) and makes its database whole first, at the window's
    // statement given: the window's own making then finds the company whole and says nothing
    // false; the server holds the company as one made at once, nothing left apart.
    void outroPostoAoMesmoTempo()
    {
        QFETCH(bool, guid);
        QFETCH(QString, instrucao);
        ModMain::ctx().bUseGUIDConfiguracao = guid;
        testsupport::ProxyTcp proxy(QStringLiteral("127.0.0.1"), m_porta);
        QVERIFY(preparaPrincipal(proxy));
        testsupport::PromptRoteiro prompt;
        FrmEmpresas j(ModBD::bdPrincipal());
        j.show();
        QString dito;
        const QStringList modelo = feitaSemPerda(j, prompt, m_porta, &dito);
        QVERIFY2(dito.isEmpty(), qPrintable(dito));

        apagaEmpresa(m_porta);
        preenche(j);
        prompt.limpa();
        // The other desk, on the server directly, in the relay's thread while the window's
        // statement waits.
        Resultado outro = Resultado::falha(QStringLiteral("(the other desk never saved)"));
        const int relay = proxy.porta();
        proxy.defineConfirmacao(instrucao);
        proxy.defineAoConfirmar(
            [&] {
                ModMain::ctx().iPortaServidor = m_porta;
                outro = ModBD::garanteBDEmpresaServidor(kCodigo, guid);
                ModMain::ctx().iPortaServidor = relay;
            },
            true, true);
        proxy.defineModo(testsupport::ProxyTcp::Modo::Chama);
        grava(j);
        proxy.defineModo(testsupport::ProxyTcp::Modo::Passa);
        QCOMPARE(proxy.perdidas(), 1);
        OVINTRA_VERIFICA(outro);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QVERIFY(j.findChild<QLineEdit*>(QStringLiteral("TxtCodigo"))->isReadOnly());
        const QStringList lido = retrato(m_porta);
        QVERIFY2(lido == modelo, qPrintable(diferenca(modelo, lido)));
        apagaEmpresa(m_porta);
    }

    void feitaEmParteGravadaDeNovo_data() { cortadaEmCadaInstrucao_data(); }
    // "Gravar" on a company whose database an older making left with 45 of its tables and
    // none of its starting rows: the company whole, as one made at once.
    void feitaEmParteGravadaDeNovo()
    {
        QFETCH(bool, guid);
        ModMain::ctx().bUseGUIDConfiguracao = guid;
        testsupport::ProxyTcp proxy(QStringLiteral("127.0.0.1"), m_porta);
        QVERIFY(preparaPrincipal(proxy));
        testsupport::PromptRoteiro prompt;
        FrmEmpresas j(ModBD::bdPrincipal());
        j.show();
        apagaEmpresa(m_porta);
        preenche(j);
        grava(j);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        const QStringList modelo = retrato(m_porta);

        apagaEmpresa(m_porta);
        feitaEmParte(m_porta, guid, 4);
        j.Abrir(kCodigo);
        QTest::keyClicks(j.findChild<QLineEdit*>(QStringLiteral("EMPCONTRIB")), QStringLiteral("501234560"));
        QTest::keyClicks(j.findChild<QLineEdit*>(QStringLiteral("EMPEND1")), QStringLiteral("Rua do Corte, 1"));
        grava(j);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        const QStringList lido = retrato(m_porta);
        QVERIFY2(lido == modelo, qPrintable(diferenca(modelo, lido)));
        apagaEmpresa(m_porta);
    }

    void actualizacaoDaLinhasModelo_data() { cortadaEmCadaInstrucao_data(); }
    // A company an older version's upgrade left with every table and its version but no starting
    // row: it asks for the upgrade, which gives it the starting rows of a company made at once.
    void actualizacaoDaLinhasModelo()
    {
        QFETCH(bool, guid);
        ModMain::ctx().bUseGUIDConfiguracao = guid;
        apagaEmpresa(m_porta);
        OVINTRA_VERIFICA(ModBD::criaBDEmpresa(kCodigo, guid));
        const QStringList modelo = linhasModelo(m_porta);
        QVERIFY(modelo.size() > 20);
        apagaEmpresa(m_porta);
        feitaEmParte(m_porta, guid, 0);
        {
            Verificacao v(ModBD::nomeBDEmpresa(kCodigo), m_porta);
            QSqlQuery q(v.bd());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO versao (numero) VALUES (%1)").arg(Esquema::kVersaoActual)));
            QVERIFY(Empresas::precisaActualizacao(v.bd(), Esquema::kVersaoActual));
            ModBD::ActualizaBD a;
            OVINTRA_VERIFICA(a.executaEm(v.bd(), Esquema::kVersaoActual, guid));
            QVERIFY(!Empresas::precisaActualizacao(v.bd(), Esquema::kVersaoActual));
        }
        QStringList lido = linhasModelo(m_porta);
        QVERIFY2(lido == modelo, qPrintable(diferenca(modelo, lido)));
        apagaEmpresa(m_porta);
    }
};

OVINTRA_PRAZOS(600, 1200)
OVINTRA_SUITE(TstEmpresaCortada)

} // namespace tst_empresacortada
#include "tst_empresacortada.moc"
