// The demo installation's data: the main database with the administrator and one demo
// company with its own company database, made through the same path as any new database.
#pragma once

#include "base/Resultado.h"

#include <QString>

namespace Instalacao {

// User name of the administrator (code 1), which the login window proposes.
inline const QString kUtilizadorAdmin = QStringLiteral("Zelbor");
// Code of the demo company.
inline constexpr int kEmpresaDemo = 1;

// With the working context read from the installation's configuration file: creates the main
// database when missing, writes the administrator (code 1, profile "ADMIN") with the password's
// hash, the demo company in mainempresas and mainempresa, and the demo company's database when
// missing, with its dynamic tables on. Running it again replaces the administrator's password and
// the company's details and keeps everything else. An empty password is refused, and so is a
// server database of the demo company's name that no earlier run registered (another's data). chavesGuid: the key form of the demo
// company's database (the configuration's). The failure tells why.
Resultado criaDemo(const QString& senhaAdmin, bool chavesGuid);

} // namespace Instalacao
