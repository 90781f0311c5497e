// User passwords: stored as libsodium password hashes, never in the clear.
#pragma once

#include <QString>

namespace Senhas {

// The hash to store for a password (blanks around it do not count, as at login).
QString cria(const QString& senha);

// Whether a stored value is a password hash (anything else is an old clear password).
bool eHash(const QString& guardada);

enum class Verificacao { Errada, Certa, CertaEmClaro };

// Checks a typed password against the stored value. An old clear value still matches (blanks
// around either side ignored, case significant) and answers CertaEmClaro, so the caller
// replaces it by its hash.
// Every check costs one password-hash verification, also against a clear value, so that the
// time of a login does not tell how the password is stored.
Verificacao verifica(const QString& guardada, const QString& tentativa);

// The work of a check when there is no stored value to check against (an unknown user name):
// the same password-hash verification, against a hash of no one's password, so that a refused
// login takes as long whether the name exists or not. Always Errada.
Verificacao verificaSemGuardada(const QString& tentativa);

// The hash verificaSemGuardada checks against: there before the first check (a run's first
// refusal of an unknown name makes no hash), with the costs of the hashes cria makes.
QString hashFicticio();

} // namespace Senhas
