#include "data/administracao/Administrador.h"

namespace Administracao {

bool eAdministrador(const QString& perfil)
{
    return perfil.trimmed().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0;
}

Resultado exigeAdministrador(const QString& perfil)
{
    if (eAdministrador(perfil))
        return Resultado::sucesso();
    return Resultado::recusada(QString::fromUtf8("Esta opção só está disponível para o administrador."),
                               QStringLiteral("Acesso negado"));
}

} // namespace Administracao
