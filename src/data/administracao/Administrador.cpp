#include "data/administracao/Administrador.h"

#include "data/administracao/Utilizadores.h"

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

Resultado verificaSenhaAdministrador(QSqlDatabase principal, const QString& senha)
{
    const ResultadoDe<Tivorn::SenhaAdministrador> r = Tivorn::confereAdministrador(principal, senha);
    if (!r)
        return r;
    switch (*r) {
    case Tivorn::SenhaAdministrador::Certa: return Resultado::sucesso();
    case Tivorn::SenhaAdministrador::SemAdministrador: return Resultado::desistencia();
    case Tivorn::SenhaAdministrador::Errada: break;
    }
    return Resultado::recusada(QStringLiteral("Password incorrecta!"), QStringLiteral("Protector da base de dados"));
}

} // namespace Administracao
