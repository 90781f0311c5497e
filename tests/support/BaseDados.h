// Database fixtures: every suite that touches a database runs against each kind available,
// SQLite always and MariaDB when the test command started the private server (the
// OVINTRA_TEST_MYSQL_* variables). A suite that uses MariaDB must name OVINTRA_USES_MARIADB in
// its source, so that ctest runs it alone against the shared server.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <optional>

namespace testsupport {

struct ServidorTeste {
    QString host;
    int porta = 0;
    QString utilizador;
    QString password;
};

// The private MariaDB server of the test run, when there is one.
std::optional<ServidorTeste> servidorMariaDB();

// Kinds to run: "sqlite", and "mariadb" when the server is there.
QStringList tiposBD();

// Runs a statement with its values bound in order (a statement without values runs as it
// stands); false, with a warning naming it, on failure.
bool executa(QSqlDatabase db, const QString& sql, const QVariantList& valores = {});

// Closes and removes the program's shared main and company connections.
void fechaLigacoesPartilhadas();

// Adds the column "tipo" and one row per kind to the current data table.
void linhasTiposBD();

// Whether the kind can run here. The test command always starts MariaDB (and says so with
// OVINTRA_TEST_REQUIRE_MYSQL); a bare developer run without it skips the MariaDB rows.
bool tipoDisponivel(const QString& tipo);
bool tipoObrigatorio(const QString& tipo);

} // namespace testsupport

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
// when it is made and when it goes.
class InstalacaoTeste {
public:
    explicit InstalacaoTeste(const QString& tipo = QStringLiteral("sqlite"));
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
    // a server database created fresh), under the Qt connection name given.
    QSqlDatabase abreVazia(const QString& nome, const QString& conexao);

    // Drops the program's databases on the server (tivorn, vrel*, and any named here).
    void limpaServidor();

private:
    QString m_tipo;
    QTemporaryDir m_dir;
    QStringList m_conexoes;
};

} // namespace testsupport
