// The login check: the user looked up by name (a bound value) in the main database's users
// table, the password checked against its stored hash, and an old clear password replaced by
// its hash on its first good login.
#pragma once

#include <QString>

class QSqlDatabase;

namespace Login {

struct Resultado {
    enum class Estado { Aceite, Invalido, Erro } estado = Estado::Invalido;
    qint16 codigo = 0;
    QString perfil;          // "ADMIN" when the stored profile is empty
    bool passouAHash = false; // a clear password was replaced by its hash
    QString erro;            // the database's message (Erro)
};

// Checks the typed user name (as typed) and password. Only the first row the database returns
// for the name is examined.
Resultado verifica(QSqlDatabase& principal, const QString& utilizador, const QString& senha);

} // namespace Login
