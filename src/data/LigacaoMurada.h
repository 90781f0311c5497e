// The wall behind the check of the SQL a user or a file brings (a layout's own statement, a user
// query, an archive's query): whatever its text, such a statement reads the open company's
// database and nothing else of the server.
//
//   MySQL   it runs on a connection of its own, logged in with the layouts' account of the
//           configuration (LAYOUTMYSQLUSER), which holds no right of its own on any database: the
//           session takes the company's reading role ("vrel<N>_leitura": SELECT on the company's
//           database and on its restores' staging databases, "vrel<N>_r..."), and then the
//           company's database. The role is made and granted to that account by a procedure
//           the server's administrator creates once (kProcedimentoPapel, README "The server's
//           accounts"), which the connection calls the first time a company's role is missing.
//           Before anything runs, the connection checks what it can reach: a server that lets it
//           see the main database, another company's database or the server's own (its
//           accounts) is refused, and named. The users' queries are views that read with the
//           rights of whoever reads them (SQL SECURITY INVOKER); a view of the company that
//           reads with its maker's rights (one made before the program made them so) is made
//           so, under the program's own account, before the connection is handed out.
//   SQLite  a company file is opened alone: no connection of the program attaches the main
//           database or another company's file to it (a restore attaches the company's own live
//           file to its staging file, and detaches it before the archive's queries are checked),
//           and the reading-only guard of the runner (ModBD::ConsultaLayout) denies ATTACH. The
//           connection is the company's own.
#pragma once

#include "base/Resultado.h"
#include "data/ModBD.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace ModBD {

// The procedure that makes company N's reading role and grants it to the layouts' account:
// CALL ovpapeis.papel_empresa(N).
inline const QString kProcedimentoPapel = QStringLiteral("ovpapeis.papel_empresa");

// The reading role of company N: "vrel<N>_leitura".
QString papelLeitura(int codigo);
// The company of a database of the server: "vrel<N>" and its restores' staging databases
// ("vrel<N>_r<run>") are company N's; nothing for any other name.
std::optional<int> empresaDaBase(const QString& base);

// Opens, under the name given, the walled connection to the database of the company connection
// empresa (its driver, server and database). On MySQL a new connection (the caller removes it,
// QSqlDatabase::removeDatabase, once every copy of it is gone); on SQLite nothing is opened and
// empresa itself comes back. The refusal says what the installation lacks (the layouts' account,
// the administrator's procedure) or what the account may reach that it should not.
ResultadoDe<QSqlDatabase> abreLigacaoMurada(const QSqlDatabase& empresa, const QString& nome);

// A walled connection for as long as this object lives (removed with it on MySQL), for a reader
// that takes a connection (the value picker of a user query).
class LigacaoMurada {
public:
    explicit LigacaoMurada(const QSqlDatabase& empresa);
    ~LigacaoMurada();
    LigacaoMurada(const LigacaoMurada&) = delete;
    LigacaoMurada& operator=(const LigacaoMurada&) = delete;

    // The refusal or failure of opening it (ok when it is open).
    const Resultado& estado() const { return m_estado; }
    QSqlDatabase bd() const { return m_bd; }

private:
    std::optional<LigacaoTemporaria> m_propria;   // the connection of its own (MySQL), removed last
    QSqlDatabase m_bd;
    Resultado m_estado;
};

} // namespace ModBD
