#include "companion/Manutencao.h"

namespace Tivorn {

int ManutencaoUtilizadores()
{
    return 1;
}

int ManutencaoEmpresas()
{
    return 1;
}

} // namespace Tivorn
