// The login check: the user looked up by name (a bound value) in the main database's users
// table, the password checked against its stored hash, and an old clear password replaced by
// its hash on its first good login.
#pragma once

#include "base/Resultado.h"
#include "base/Senhas.h"

#include <QString>
#include <QVariant>

class QSqlDatabase;

namespace Login {

// The user a login accepted.
struct Entrada {
    qint16 codigo = 0;
    QString perfil;           // "ADMIN" when the stored profile is empty
    bool passouAHash = false; // a clear password was replaced by its hash
};

// Checks the typed user name (as typed) and password: the user, or a refusal (an unknown user
// or a wrong password: "Login inválido! Tente novamente."). Only the first row the database
// returns for the name is examined. A refusal takes the same password-hash work whether the name exists
// or not, so that its time does not tell which names exist; a name with a control character
// (an embedded NUL, a line break) is refused without being looked up. A failure carries the
// database's message.
ResultadoDe<Entrada> verifica(QSqlDatabase& principal, const QString& utilizador, const QString& senha);

// The same check in three steps, so that the password-hash work can run on another thread
// while the caller prepares what does not depend on the user.
// 1. On the database's thread: the name's first row (or none: an unknown name, or one with a
//    control character, which is not looked up).
struct Pedido {
    bool conhecido = false;
    QVariant codigo;
    QString guardada;   // the stored password, hash or clear
    QString perfil;
};
ResultadoDe<Pedido> le(QSqlDatabase& principal, const QString& utilizador);
// 2. On any thread, no database: the password against the stored value; an unknown name takes
//    the same hash work and is wrong.
Senhas::Verificacao confere(const Pedido& pedido, const QString& senha);
// 3. On the database's thread: the user, or the refusal; a clear password checked right is
//    replaced by its hash.
ResultadoDe<Entrada> conclui(QSqlDatabase& principal, const Pedido& pedido, Senhas::Verificacao v, const QString& senha);

// The name the login offers when no name was kept from a last login: the only user's (a new
// installation's administrator), or empty when there are none or several. A failure carries the
// database's message.
ResultadoDe<QString> utilizadorUnico(QSqlDatabase& principal);

} // namespace Login
