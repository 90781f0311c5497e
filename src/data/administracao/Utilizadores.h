// The users of the main database (mainutilizadores) as the companion program maintains them:
// listed without the reserved account 100, changed as a whole in one transaction, passwords
// only ever stored as hashes.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace Tivorn {

inline constexpr int kUtilAdministrador = 1;
inline constexpr int kUtilReservado = 100;

// The seven profiles: stored values and the names shown.
QStringList perfis();                    // "OPERA0" ... "OPERA5", "ADMIN"
QString nomePerfil(const QString& perfil);   // "NIVEL 0" ... "NIVEL 5", "ADMIN"

struct Utilizador {
    int codigo = 0;
    QString nome;
    QString perfil;
    bool temSenha = false;            // read: a password is stored (never its value)
    std::optional<QString> novaSenha; // to write: the new password, hashed when stored
};

// Every user but the reserved account, by code.
ResultadoDe<QList<Utilizador>> listaUtilizadores(QSqlDatabase db);

// Checks the administrator's password. A password still stored in the clear matches once and is
// replaced by its hash. A failure with the reason for the user.
Resultado verificaAdministrador(QSqlDatabase db, const QString& senha);

// The same check, answering which case it was: the password matches, it does not, or there is
// no administrator (user 1) to match it against. A failure only when the users cannot be read.
enum class SenhaAdministrador { Certa, Errada, SemAdministrador };
ResultadoDe<SenhaAdministrador> confereAdministrador(QSqlDatabase db, const QString& senha);

// Writes the users as they stand in the window: rows removed from the list are deleted, the
// others inserted or updated, in one transaction. Codes must be 1 to 32767, not 100, and unique;
// names must be filled in, unique, without control characters and not longer than their column;
// the administrator cannot be removed. A failure with the reason, and nothing written.
Resultado gravaUtilizadores(QSqlDatabase db, const QList<Utilizador>& utilizadores);

} // namespace Tivorn
