// The companion program's maintenance jobs over the main database: users and companies,
// each behind the administrator's login.
#pragma once

namespace Tivorn {

// "/utilizadores" and "/empresas": exit code of the job.
int ManutencaoUtilizadores();
int ManutencaoEmpresas();

} // namespace Tivorn
