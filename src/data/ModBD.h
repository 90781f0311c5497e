// The data-access module: opening the main database and the current company's database on
// the shared connections of the working context, creating new databases, the company's
// key/value parameters and the last purchase cost of an article.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace ModBD {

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
//
// Every server connection has a connect timeout and a read (and write) timeout, one figure for
// each kind of statement: a server that stops answering (a paused node, a frozen disk, a network
// that holds what it was sent) frees the desk from a read or a save after kEsperaRespostaSegundos
// with a lost connection, and a write whose COMMIT got no answer is then looked up
// (ModBD::respostaConfirmacao) within one connect more (kEsperaLigacaoSegundos): a read or a save
// answers within the two. A lock is waited for far less (Dialecto::kEsperaBloqueioMs). A long
// administrative statement (the upgrade's DDL, the creation-order repair's whole-table UPDATE,
// the optimiser's keys and indexes, a backup's and a restore's) runs on a connection of its own
// that waits kEsperaAdministracaoSegundos for each answer, its run telling the user its progress
// meanwhile.
enum class Espera { Resposta, Administracao };
ResultadoDe<QSqlDatabase> preparaLigacao(const QString& conexao, const QString& base, Espera espera = Espera::Resposta);
inline constexpr int kEsperaLigacaoSegundos = 15;
inline constexpr int kEsperaRespostaSegundos = 60;
inline constexpr int kEsperaAdministracaoSegundos = 3600;
// The connect options of a server connection of the kind (MySQL or SQL Server), as above.
QString opcoesLigacaoServidor(bool sqlServer, Espera espera = Espera::Resposta);

// A connection of its own for one job (a file read beside the company's, a probe), under a
// unique name that begins with the prefix; closed and removed when it goes.
class LigacaoTemporaria {
public:
    explicit LigacaoTemporaria(const QString& prefixo);
    ~LigacaoTemporaria();
    LigacaoTemporaria(const LigacaoTemporaria&) = delete;
    LigacaoTemporaria& operator=(const LigacaoTemporaria&) = delete;
    const QString& nome() const { return m_nome; }

private:
    QString m_nome;
};

// ---- The shared connections ----------------------------------------------------------------

// Opens (or reopens) the main database on ModMain::kCnPrincipal. A missing SQLite main
// database is not created (the installation and the companion program make it): the failure
// then says so and names the data folder (textoPrincipalEmFalta). The failure's text is the
// reason, which the login shows.
Resultado AbreBDPrincipal();
QString textoPrincipalEmFalta();

// Offers to create the missing database of a company (file kind), with the company's code and
// name as the company list shows it; true once the database exists whole, false when the user
// declined.
using OfertaCriacao = std::function<bool(qint16 codEmpresa, const QString& nomeEmpresa)>;

// The outcome of opening a company: on failure the text to show ("Erro ao aceder à base de
// dados" and the reason, titled "Erro"); the user's No to creating the database is a refusal
// with nothing to show; on success a warning to show when the company has no currency settings.
struct ResultadoAbertura : Resultado {
    QString avisoMoedas;
};

// Opens the current company's database (ModMain::ctx().iCodEmpresa) on ModMain::kCnEmpresa
// and loads its currency settings into the working context. A missing SQLite company database
// is offered for creation through ofereceCriacao (no offer: a failure); declining ends the
// program (terminar, by default the immediate end of the process) and answers that refusal.
// The company's key form is read from its own database (Chaves::chavesGuidDaBase) and becomes
// the working context's (ctx().bUseGUID), whatever the configuration file says, so that every
// key this desk writes in it takes the company's form.
// On any failure the company that was open stays open with its own values, and
// ctx().iCodEmpresa names it again. On success the settings of the previous company are
// reset (reiniciaValoresEmpresa). Shows nothing: the caller shows the failure or the warning.
ResultadoAbertura AbreBDEmpresa(const OfertaCriacao& ofereceCriacao = {}, const std::function<void()>& terminar = {});

// Reads the open company's currency settings (vrelmda and the active currency's rate) into the
// working context again, as the opening does, after an operation changed them. A failure (and
// the context unchanged) when they cannot be read; without settings the values stay as they
// were.
Resultado recarregaMoedas(QSqlDatabase empresa);

// Closes the company connection (the program's end).
void fechaBDEmpresa();

// The main connection, and the company connection (with no company open, a closed or invalid
// one on which every statement fails: never the main one).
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
// missing). The failure carries the database's message.
Resultado criaBDPrincipal();
// The same for a company database: every table, its starting content and the schema version.
// chavesGuid: the key form of its headers, lines and movements (GUID texts, else numbers).
Resultado criaBDEmpresa(int codEmpresa, bool chavesGuid);
// A company's database on the server kinds, made as criaBDEmpresa makes it when the server has
// none of that name (or one without tables); one with tables is left as it is. On the file kind
// nothing: the company's file is offered for creation when the company is first opened.
Resultado garanteBDEmpresaServidor(int codEmpresa, bool chavesGuid);
// What an opening says of a company the server has no database of: how to make it (the
// companion's company window makes it when the company is saved), and to restore a backup only
// when the company had data.
QString textoSemBaseNoServidor(int codEmpresa);

// ---- Parameters and last cost --------------------------------------------------------------

// The value stored under the key in the company table param; the empty text when there is
// none (or it is Null).
ResultadoDe<QString> LeParametro(const QString& chave);
// Stores the value under the key (insert or replace, one statement).
Resultado GravaParametro(const QString& chave, const QString& valor);

// The unit price of the article's latest line of a cost-counting type (DOC_PRMSTK "A") dated on
// or before the date (of one date, the line of the document stored last: the headers' creation
// order, never the key's), divided by its document's rate (0 or Null counts as 1) and rounded to 4
// decimals; 0 when there is none.
ResultadoDe<double> BuscaUltimoCusto(const QString& codArtigo, const QDate& data);
// The same on the connection given.
ResultadoDe<double> BuscaUltimoCusto(QSqlDatabase db, const QString& codArtigo, const QDate& data);

} // namespace ModBD
