/*
 * Gives the tests their databases, either SQLite files in a temporary folder or databases on a
 * MariaDB server described by environment variables. An InstalacaoTeste resets the program's
 * context, points it at its own folders and server, and opens empty databases under connection
 * names it remembers. Its destructor closes those connections and then clears the server. The SQL
 * helpers all run through consulta, which reports a failure as a result; the helpers above it turn
 * that into a failed test. Asking for the server's settings can block, since a server not assigned
 * by ctest is first locked against other suites.
 */
#include "support/BaseDados.h"

#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/SaudeLigacao.h"

#include <QDir>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <memory>

namespace testsupport {

namespace {

// The port of the server ctest gave this suite, 0 when it gave none.
int portaDoCtest()
{
    // An unset count reads as 0 and the loop is skipped. The port travels as the id of the
    // resource: "id:3307,slots:1" in CTEST_RESOURCE_GROUP_0_MARIADB gives 3307.
    const int grupos = qEnvironmentVariableIntValue("CTEST_RESOURCE_GROUP_COUNT");
    for (int i = 0; i < grupos; ++i) {
        if (qEnvironmentVariable(qPrintable(QStringLiteral("CTEST_RESOURCE_GROUP_%1").arg(i))) != QLatin1String("mariadb"))
            continue;
        const QString atribuicao = qEnvironmentVariable(qPrintable(QStringLiteral("CTEST_RESOURCE_GROUP_%1_MARIADB").arg(i)));
        for (const QString& parte : atribuicao.split(QLatin1Char(','))) {
            if (parte.startsWith(QLatin1String("id:")))
                return parte.mid(3).toInt();
        }
    }
    return 0;
}

// Set by the process that holds the lock on the one server, for its child processes.
constexpr const char* kServidorReservado = "OVINTRA_TEST_MYSQL_RESERVADO";

// Waits for the one server to be free of other suites, once per process.
void reservaServidor(const ServidorTeste& s)
{
    // Being static, the lock lives until the process ends, and later calls return at once. A child
    // process finds the variable set and returns too; otherwise it would wait for a lock its own
    // parent holds.
    static std::unique_ptr<QLockFile> reserva;
    if (reserva || qEnvironmentVariableIsSet(kServidorReservado))
        return;
    // The name carries host and port, so suites on different servers do not wait for each other.
    reserva = std::make_unique<QLockFile>(QDir::temp().filePath(
        QStringLiteral("ovintra-testes-mariadb-%1-%2.lock").arg(s.host).arg(s.porta)));
    reserva->setStaleLockTime(0);   // held for the whole suite; a dead holder's lock is freed
    // Waits without a time limit. A failure only warns: the run goes on, and since reserva is
    // already set the lock is not tried again.
    if (!reserva->lock())
        qWarning("the lock of the test server could not be taken: suites may meet on it");
    qputenv(kServidorReservado, "1");
}

} // namespace

std::optional<ServidorTeste> servidorMariaDB()
{
    ServidorTeste s;
    s.porta = portaDoCtest();
    // Noted before the fallback below overwrites the port, because the lock at the end depends on
    // where the port came from.
    const bool doCtest = s.porta != 0;
    if (!doCtest)
        s.porta = qEnvironmentVariableIntValue("OVINTRA_TEST_MYSQL_PORT");
    if (s.porta == 0)
        return std::nullopt;
    s.host = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_HOST"));
    if (s.host.isEmpty())
        s.host = QStringLiteral("127.0.0.1");
    s.utilizador = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_USER"));
    if (s.utilizador.isEmpty())
        s.utilizador = QStringLiteral("user");
    s.password = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_PASSWORD"));
    s.utilizadorFormatos = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_LAYOUT_USER"));
    s.passwordFormatos = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_LAYOUT_PASSWORD"));
    // A server assigned by ctest needs no lock, as ctest itself shares out its resources among the
    // tests.
    if (!doCtest)
        reservaServidor(s);
    return s;
}

// Lists only what can run now. It asks for the server, so it too may wait for the lock.
QStringList tiposBD()
{
    QStringList r{QStringLiteral("sqlite")};
    if (servidorMariaDB())
        r << QStringLiteral("mariadb");
    return r;
}

namespace {

// The text of a fixture failure: what ran, with which values, and what the driver said.
QString textoFalha(const QString& sql, const QVariantList& valores, const QString& erro)
{
    QString r = QStringLiteral("statement failed: ") + sql;
    if (!valores.isEmpty()) {
        QStringList textos;
        // NULL is written without quotes, which sets it apart from the empty text ''. Quotes
        // inside a value are not escaped: the text is for reading, not for running.
        for (const QVariant& v : valores)
            textos << (v.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
        r += QStringLiteral("\nvalues: ") + textos.join(QStringLiteral(", "));
    }
    return r + QStringLiteral("\ndriver: ") + erro;
}

} // namespace

// Does not fail the test itself, so that each caller can decide where the failure is reported. On
// success the query has run but stands before its first row; the caller must call next().
ResultadoDe<QSqlQuery> consulta(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    if (!db.isOpen())
        return Resultado::falha(textoFalha(sql, valores,
                                           QStringLiteral("the connection \"%1\" is not open").arg(db.connectionName())));
    QSqlQuery q(db);
    if (!Dialecto::corre(q, sql, valores))
        return Resultado::falha(textoFalha(sql, valores, q.lastError().text()));
    return ResultadoDe<QSqlQuery>(std::move(q));
}

// qFail records the failure but does not leave the calling test, so callers must look at the
// returned value. The place reported is this file, not the caller's line; the statement in the
// message tells which call it was.
bool executa(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    const Resultado r = consulta(db, sql, valores);
    if (!r)
        QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
    return r.ok;
}

// A failed statement and a result without rows both give an invalid value, but only the first
// fails the test, at the caller's line.
QVariant valor(QSqlDatabase db, const QString& sql, const QVariantList& valores, std::source_location onde)
{
    ResultadoDe<QSqlQuery> q = consulta(db, sql, valores);
    if (!q) {
        QTest::qFail(qPrintable(q.mensagem), onde.file_name(), int(onde.line()));
        return {};
    }
    return q->next() ? q->value(0) : QVariant();
}

// NULL, no row and a failed statement all turn into 0, so a comparison with 0 can hold after a
// failure, which valor has by then recorded.
int conta(QSqlDatabase db, const QString& sql, const QVariantList& valores, std::source_location onde)
{
    return valor(db, sql, valores, onde).toInt();
}

void fechaLigacoesPartilhadas()
{
    for (const char* n : {ModMain::kCnPrincipal, ModMain::kCnEmpresa}) {
        const QString nome = QString::fromLatin1(n);
        if (!QSqlDatabase::contains(nome))
            continue;
        {
            // The false keeps Qt from opening the connection just to close it. The inner block
            // ends the life of db before removeDatabase, which otherwise warns that the connection
            // is still in use.
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            // As the program closes a connection for good: nothing the health module keeps of it
            // is left for a later connection under the same driver's address.
            ModBD::esqueceLigacao(db.driver());
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
}

// Gives both rows even when there is no server, unlike tiposBD. A test asks tipoDisponivel whether
// its row can run and tipoObrigatorio whether it must.
void linhasTiposBD()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("mariadb") << QStringLiteral("mariadb");
}

void linhasTiposBDChaves()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const char* t : {"sqlite", "mariadb"})
        for (const bool guid : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(t), guid ? QStringLiteral("guid")
                                                                                        : QStringLiteral("números"))))
                << QString::fromLatin1(t) << guid;
}

// GUID keys run backwards: 1 gives {FFFFFFFE-0000-4000-8000-000000000000} and 2 starts with
// FFFFFFFD, so sorting by key reverses the order of the numbers. The first group is always eight
// digits wide, which numeroTeste relies on.
QVariant chaveTeste(int n, bool guid)
{
    if (!guid)
        return n;
    return QStringLiteral("{%1-0000-4000-8000-000000000000}")
        .arg(quint32(0xFFFFFFFFu - quint32(n)), 8, 16, QLatin1Char('0'))
        .toUpper();
}

// Undoes chaveTeste for both kinds of key. A text in braces does not parse as a number, so its
// eight digits after the brace are taken: FFFFFFFE gives 1. An empty or null key gives -1.
int numeroTeste(const QVariant& chave)
{
    bool numero = false;
    const int n = chave.toString().toInt(&numero);
    if (numero)
        return n;
    return int(0xFFFFFFFFu - chave.toString().mid(1, 8).toUInt(nullptr, 16));
}

bool tipoDisponivel(const QString& tipo)
{
    return tipo == QLatin1String("sqlite") || servidorMariaDB().has_value();
}

bool tipoObrigatorio(const QString& tipo)
{
    // Any text in the variable counts, even "0"; only an unset or empty one leaves the server
    // optional.
    return tipo != QLatin1String("sqlite") && !qgetenv("OVINTRA_TEST_REQUIRE_MYSQL").isEmpty();
}

namespace {

// Registers the connection but does not open it. An empty base leaves no database chosen, as
// needed to list, drop or create databases. The caller must remove the connection.
QSqlDatabase ligaServidor(const ServidorTeste& s, const QString& conexao, const QString& base)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conexao);
    db.setHostName(s.host);
    db.setPort(s.porta);
    db.setUserName(s.utilizador);
    db.setPassword(s.password);
    if (!base.isEmpty())
        db.setDatabaseName(base);
    return db;
}

} // namespace

InstalacaoTeste::InstalacaoTeste(const QString& tipo, const QStringList& basesMantidas)
    : m_tipo(tipo)
    , m_basesMantidas(basesMantidas)
{
    QDir raizDir(m_dir.path());
    for (const char* p : {"Ovintra", "Erps", "Dados", "ODBC", "Backup", "gfx"})
        raizDir.mkpath(QString::fromLatin1(p));

    // The reset comes before the fields are filled, or it would wipe them; whatever a test put in
    // the context before building the installation is lost.
    ModMain::reiniciaContexto();
    ModMain::Contexto& c = ModMain::ctx();
    c.sAppPath = pastaPrograma();
    // The path goes through the program folder and back, so the file is tivorn.ini in the root.
    // The folder must exist for this, which the loop above sees to.
    c.sIniFicheiro = pastaPrograma() + QStringLiteral("/../tivorn.ini");
    c.sMainDir = raiz();
    c.sErpsDir = pastaLayouts();
    c.sDataDir = pastaDados();
    c.sODBCDir = raiz() + QStringLiteral("/ODBC");
    c.sProvider = QStringLiteral("4.0");
    if (servidor()) {
        const auto s = servidorMariaDB();
        c.sConnect = QStringLiteral("ODBC");
        if (s) {
            c.sODBCPCS = s->host;
            c.iPortaServidor = s->porta;
            c.sUtilMySQL = s->utilizador;
            c.sPassMySQL = s->password;
            c.sUtilFormatosMySQL = s->utilizadorFormatos;
            c.sPassFormatosMySQL = s->passwordFormatos;
        }
        // Databases left by a run that broke off are dropped before the test starts, except those
        // in basesMantidas.
        limpaServidor(m_basesMantidas);
    } else {
        c.sConnect = QStringLiteral("Access");
    }
    c.sConnectG = c.sConnect;
}

// The connections are closed before the server is cleared and before m_dir, a member, is destroyed
// after this body.
InstalacaoTeste::~InstalacaoTeste()
{
    for (const QString& n : std::as_const(m_conexoes)) {
        {
            QSqlDatabase db = QSqlDatabase::database(n, false);
            // A test may have removed the connection itself; then there is no driver to forget and
            // nothing to close.
            if (db.isValid()) {
                ModBD::esqueceLigacao(db.driver());
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(n);
    }
    if (servidor())
        limpaServidor(m_basesMantidas);
}

QString InstalacaoTeste::raiz() const { return m_dir.path(); }
QString InstalacaoTeste::pastaPrograma() const { return m_dir.path() + QStringLiteral("/Ovintra"); }
QString InstalacaoTeste::pastaDados() const { return m_dir.path() + QStringLiteral("/Dados"); }
QString InstalacaoTeste::pastaLayouts() const { return m_dir.path() + QStringLiteral("/Erps"); }

// Drops every database called tivorn or starting with vrel or teste_, whoever created it, except
// those in manter. The server must therefore be one kept for tests.
void InstalacaoTeste::limpaServidor(const QStringList& manter)
{
    const auto s = servidorMariaDB();
    if (!s)
        return;
    const QString nome = QStringLiteral("limpeza_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = ligaServidor(*s, nome, {});
        if (!db.open()) {
            QTest::qFail(qPrintable(QStringLiteral("the test server cannot be reached: ") + db.lastError().text()),
                         __FILE__, __LINE__);
        } else if (ResultadoDe<QSqlQuery> q = consulta(db, QStringLiteral("SHOW DATABASES")); !q) {
            QTest::qFail(qPrintable(q.mensagem), __FILE__, __LINE__);
        } else {
            QStringList bases;
            while (q->next()) {
                const QString b = q->value(0).toString();
                if ((b == QLatin1String("tivorn") || b.startsWith(QLatin1String("vrel"))
                     || b.startsWith(QLatin1String("teste_")))
                    && !manter.contains(b))
                    bases << b;
            }
            // The names were gathered first and the query is finished here, so no result is still
            // open on the connection when the DROP statements run on it.
            q->finish();
            for (const QString& b : std::as_const(bases))
                executa(db, QStringLiteral("DROP DATABASE `%1`").arg(b));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

// On failure the test is marked failed and a connection that is not open is returned. On SQLite an
// existing file is opened as it is, so a name must be new to the installation to give an empty
// database; on MariaDB the database is dropped and created again.
QSqlDatabase InstalacaoTeste::abreVazia(const QString& nome, const QString& conexao)
{
    // Noted before anything can fail, so the destructor removes the connection in each case.
    m_conexoes << conexao;
    if (!servidor()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
        db.setDatabaseName(pastaDados() + QLatin1Char('/') + nome + QStringLiteral(".db"));
        if (!db.open())
            QTest::qFail(qPrintable(QStringLiteral("SQLite: ") + db.lastError().text()), __FILE__, __LINE__);
        return db;
    }
    const auto s = servidorMariaDB();
    if (!s) {
        QTest::qFail("MariaDB was not started for this run", __FILE__, __LINE__);
        return QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conexao);
    }
    {
        const QString adm = conexao + QStringLiteral("_adm");
        {
            // A separate connection without a database is needed, because the one asked for may
            // not exist yet. The collation compares without case, so ab1 and AB1 are the same code
            // on the server.
            QSqlDatabase a = ligaServidor(*s, adm, {});
            if (a.open()) {
                if (executa(a, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(nome)))
                    executa(a, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                                   .arg(nome));
            } else {
                QTest::qFail(qPrintable(QStringLiteral("MariaDB: ") + a.lastError().text()), __FILE__, __LINE__);
            }
            a.close();
        }
        QSqlDatabase::removeDatabase(adm);
    }
    QSqlDatabase db = ligaServidor(*s, conexao, nome);
    if (!db.open())
        QTest::qFail(qPrintable(QStringLiteral("MariaDB: ") + db.lastError().text()), __FILE__, __LINE__);
    return db;
}

} // namespace testsupport
