// The data-access module: opening the main database and the current company's database on
// the shared connections of the working context, creating new databases, the company's
// key/value parameters and the last purchase cost of an article.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace ModBD {

// A failure to open the main database, with the text the caller shows.
class ErroBD : public std::runtime_error {
public:
    explicit ErroBD(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    QString mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// ---- Names and connection parameters -------------------------------------------------------

// "tivorn" and "vrel" + code (decimal, no leading zeros).
QString nomeBDPrincipal();
QString nomeBDEmpresa(int codEmpresa);
// SQLite files in the data folder: tivorn.db and vrel<code>.db.
QString ficheiroBDPrincipal();
QString ficheiroBDEmpresa(int codEmpresa);

// A connection of the configured kind to the named database, set up but not opened: the file
// for SQLite; server, port, database and the configured credentials (through the driver's
// setters) for MySQL and SQL Server. An existing connection of that name is reused.
// Empty base: the server itself, without a database. Fails (nothing added) for a kind that
// cannot be opened here or a server name that is not a plain host name.
QSqlDatabase preparaLigacao(const QString& conexao, const QString& base, QString* erro = nullptr);

// ---- The shared connections ----------------------------------------------------------------

// Opens (or reopens) the main database on ModMain::kCnPrincipal. A missing SQLite main
// database is created with the full schema. Throws ErroBD on any failure; the login shows it.
void AbreBDPrincipal();
// The same without the exception: false with the message.
bool abreBDPrincipal(QString* erro);

// Opens the current company's database (ModMain::ctx().iCodEmpresa) on ModMain::kCnEmpresa
// and loads its currency settings into the working context. A missing SQLite company database
// is offered for creation in FrmCriAno; declining ends the program (terminar, by default the
// immediate end of the process). Every failure is shown through the prompt service
// ("Erro ao aceder à base de dados") and answers false; then the company that was open stays
// open with its own values, and ctx().iCodEmpresa names it again. On success the settings of
// the previous company are reset (reiniciaValoresEmpresa).
bool AbreBDEmpresa();
bool AbreBDEmpresa(const std::function<void()>& terminar);

// Closes the company connection (the program's end).
void fechaBDEmpresa();

// The main connection, and the company connection (the main one until a company is open).
QSqlDatabase bdPrincipal();
QSqlDatabase bdEmpresa();
// Whether a company database is open, and which company it is.
bool empresaAberta();
std::optional<qint16> codigoEmpresaAberta();

// Puts back the working-context values that belong to one company: the document-management
// flag and folder, the treasury link, the closing date, the company details, copy names and
// remarks. Called on every successful company opening, before the new company's are read.
void reiniciaValoresEmpresa();

// ---- Creating databases --------------------------------------------------------------------

// Creates the main database with its schema: the SQLite file (made under a temporary name and
// moved into place only when complete), or the tables in the server database (created when
// missing). False with the database's message.
bool criaBDPrincipal(QString* erro = nullptr);
// The same for a company database: every table, its starting content and the schema version.
bool criaBDEmpresa(int codEmpresa, QString* erro = nullptr);

// ---- Parameters and last cost --------------------------------------------------------------

// The value stored under the key in the company table param; the empty text when there is
// none (or it is Null). ok false when the statement failed.
QString LeParametro(const QString& chave, bool* ok = nullptr);
// Stores the value under the key (insert or replace, one statement). False with the message.
bool GravaParametro(const QString& chave, const QString& valor, QString* erro = nullptr);

// The unit price of the article's latest line of a cost-counting type (DOC_PRMSTK "A") dated on
// or before the date, divided by its document's rate (0 or Null counts as 1) and rounded to 4
// decimals; 0 when there is none. ok false when the statement failed.
double BuscaUltimoCusto(const QString& codArtigo, const QDate& data, bool* ok = nullptr);

} // namespace ModBD
