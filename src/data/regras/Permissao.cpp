#include "data/regras/Permissao.h"

namespace Regras {

QString colunaPermissao(OperacaoPermissao o)
{
    switch (o) {
    case OperacaoPermissao::Criar:
        return QStringLiteral("PermC");
    case OperacaoPermissao::Alterar:
        return QStringLiteral("PermA");
    case OperacaoPermissao::Eliminar:
        return QStringLiteral("PermE");
    }
    return {};
}

} // namespace Regras
