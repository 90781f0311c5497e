// Database fixtures: every suite that touches a database runs against each kind available,
// SQLite always and MariaDB when the test command started private servers. A suite that uses
// MariaDB must name OVINTRA_USES_MARIADB in its source: ctest then gives it a server of its own
// for the whole run (see servidorMariaDB), since it drops and recreates the program's server
// databases.
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>
#include <optional>
#include <source_location>

namespace testsupport {

struct ServidorTeste {
    QString host;
    int porta = 0;
    QString utilizador;
    QString password;
    // The layouts' account (SELECT on the company databases only), when the run made one.
    QString utilizadorFormatos;
    QString passwordFormatos;
};

// The private MariaDB server of this suite, when there is one. The test command starts several
// servers and lists them for ctest as resources of the kind "mariadb" whose ids are their
// ports; ctest hands one to each suite (CTEST_RESOURCE_GROUP_<n>_MARIADB = "id:<port>,..."),
// and host, login and password are the OVINTRA_TEST_MYSQL_* variables. Without a server from
// ctest, OVINTRA_TEST_MYSQL_PORT names the one server (a developer's run by hand); suites that
// run at the same time on it then take turns: the first use waits for a lock on that server
// that the process keeps until it ends (and its child processes share).
std::optional<ServidorTeste> servidorMariaDB();

// Kinds to run: "sqlite", and "mariadb" when the server is there.
QStringList tiposBD();

// ---- Fixture statements -----------------------------------------------------------------
// Every statement a test runs to set up or read back its data goes through consulta, which
// sends it the way the program does (Dialecto::corre: values bound in order, as plain text with
// the client library's escaping on MariaDB). A failure names the statement, its values and the
// driver's message. The other forms are built on it:
// - in a test slot, OVINTRA_EXECUTA(db, sql, valores) fails the test and leaves the slot;
// - executa fails the current test (QTest::qFail) and answers false, for callers that stop early;
// - a helper that returns its failure to the caller's OVINTRA_VERIFICA uses consulta itself;
// - valor and conta read one value, failing the current test when the statement fails.

// The query, run and standing before its first row; or the failure.
ResultadoDe<QSqlQuery> consulta(QSqlDatabase db, const QString& sql, const QVariantList& valores = {});

// Runs a statement; on failure the current test fails with the statement and the driver's
// message, and the answer is false.
bool executa(QSqlDatabase db, const QString& sql, const QVariantList& valores = {});

// The first column of the first row (an invalid value when there is no row). On failure the
// current test fails, at the caller's line, and the answer is an invalid value.
QVariant valor(QSqlDatabase db, const QString& sql, const QVariantList& valores = {},
               std::source_location onde = std::source_location::current());
// The same as a number, for "SELECT COUNT(*)" checks.
int conta(QSqlDatabase db, const QString& sql, const QVariantList& valores = {},
          std::source_location onde = std::source_location::current());

// Closes and removes the program's shared main and company connections.
void fechaLigacoesPartilhadas();

// Adds the column "tipo" and one row per kind to the current data table.
void linhasTiposBD();
// Adds the columns "tipo" and "guid" and one row per kind and company key form (number keys,
// GUID keys) to the current data table.
void linhasTiposBDChaves();

// The key of a row a test writes with its own statement: the number, or with GUID keys a GUID
// text that sorts the other way round (the higher the number, the lower the text), so that what
// a test shows of a GUID company never rests on how its keys sort.
QVariant chaveTeste(int n, bool guid);
// The number back from a key chaveTeste gave, in either form.
int numeroTeste(const QVariant& chave);

// Whether the kind can run here. The test command always starts MariaDB (and says so with
// OVINTRA_TEST_REQUIRE_MYSQL); a bare developer run without it skips the MariaDB rows.
bool tipoDisponivel(const QString& tipo);
bool tipoObrigatorio(const QString& tipo);

} // namespace testsupport

// Runs a fixture statement in a test slot: on failure the test fails with the statement, its
// values and the driver's message, and the slot ends there.
//   OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"), {1, 2});
#define OVINTRA_EXECUTA(db, ...)                                                        \
    do {                                                                                \
        const Resultado ovintraInstrucao_ = testsupport::consulta((db), __VA_ARGS__);   \
        if (!ovintraInstrucao_.ok)                                                      \
            QFAIL(qPrintable(ovintraInstrucao_.mensagem));                              \
    } while (false)

// Skips the current data row when its database kind is not available, or fails it when the
// test command promised that kind.
#define OVINTRA_REQUER_TIPO(tipo)                                                       \
    do {                                                                                \
        if (!testsupport::tipoDisponivel(tipo)) {                                       \
            if (testsupport::tipoObrigatorio(tipo))                                     \
                QFAIL("the test command promised a MariaDB server, but it is not there"); \
            QSKIP("MariaDB was not started for this run");                              \
        }                                                                               \
    } while (false)

namespace testsupport {

// A temporary installation: main folder with the program folder beneath it, layouts and data
// folders, and a working context set up for the database kind ("sqlite" is the file kind,
// "mariadb" the ODBC kind on the private server). Server databases of the program are dropped
// when it is made and when it goes, but for the ones named in basesMantidas (the company
// fixture keeps its databases for the next test, which puts them back as they were made).
class InstalacaoTeste {
public:
    explicit InstalacaoTeste(const QString& tipo = QStringLiteral("sqlite"), const QStringList& basesMantidas = {});
    ~InstalacaoTeste();
    InstalacaoTeste(const InstalacaoTeste&) = delete;
    InstalacaoTeste& operator=(const InstalacaoTeste&) = delete;

    bool valida() const { return m_dir.isValid(); }
    QString tipo() const { return m_tipo; }
    bool servidor() const { return m_tipo != QLatin1String("sqlite"); }
    QString raiz() const;          // main folder
    QString pastaPrograma() const; // main folder/Ovintra
    QString pastaDados() const;
    QString pastaLayouts() const;

    // A connection to an empty database of this kind named nome (a file in the data folder, or
    // a server database created fresh), under the Qt connection name given. When it cannot be
    // made the current test fails with the driver's message and the connection is not open.
    QSqlDatabase abreVazia(const QString& nome, const QString& conexao);

    // Drops the program's databases on the server (tivorn, vrel*, and the tests' teste_*) but
    // for the ones named; the current test fails when the server cannot be reached or a
    // database cannot be dropped.
    void limpaServidor(const QStringList& manter = {});

private:
    QString m_tipo;
    QStringList m_basesMantidas;
    QTemporaryDir m_dir;
    QStringList m_conexoes;
};

} // namespace testsupport
