// The administrator-only areas (the user queries, the document's own columns, the recycle bin
// of cancelled documents): their services check the user's profile, as the login read it,
// before anything else, and refuse every other profile with one refusal.
#pragma once

#include "base/Resultado.h"

#include <QString>

namespace Administracao {

// Whether the profile is the administrator's ("ADMIN", blanks and letter case aside).
bool eAdministrador(const QString& perfil);

// Nothing for the administrator; for any other profile the refusal "Acesso negado", which
// the window shows.
Resultado exigeAdministrador(const QString& perfil);

} // namespace Administracao
