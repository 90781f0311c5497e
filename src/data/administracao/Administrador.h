// The administrator-only areas (the user queries, the document's own columns, the recycle bin
// of cancelled documents): their services check the user's profile, as the login read it,
// before anything else, and refuse every other profile with one refusal.
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QString>

namespace Administracao {

// Whether the profile is the administrator's ("ADMIN", blanks and letter case aside).
bool eAdministrador(const QString& perfil);

// Nothing for the administrator; for any other profile the refusal "Acesso negado", which
// the window shows.
Resultado exigeAdministrador(const QString& perfil);

// The administrator's password gate of the permissions and closing-date windows and of their
// services: the typed password checked against user 1's of the main database as the login
// checks it (the stored hash; a password still stored in the clear matches once and is
// replaced by its hash). A wrong one is refused with "Password incorrecta!"; with no
// administrator in the users table the refusal shows nothing (the gate stays shut).
// A wrong password is answered only after a pause that grows with the different wrong passwords
// tried in a row on that main database (esperaSenhaErradaMs), so that passwords cannot be tried
// one after another at speed; the right one is answered at once and starts the count again, as
// does a quarter of an hour without a wrong one. The same wrong password typed again costs the
// same pause again, and counts once.
Resultado verificaSenhaAdministrador(QSqlDatabase principal, const QString& senha);

// The pause before answering a wrong administrator password when n different ones were tried in
// a row (n from 1): half a second, doubled for each one more, 16 seconds at most.
int esperaSenhaErradaMs(int n);

} // namespace Administracao
