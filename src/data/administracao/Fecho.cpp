#include "data/administracao/Fecho.h"

#include "data/RepeticaoConflitos.h"
#include "data/administracao/Administrador.h"
#include "data/regras/DataFecho.h"

namespace Administracao {

ResultadoDe<std::optional<QDate>> leDataFecho(QSqlDatabase empresa)
{
    return Regras::leDataFecho(empresa);
}

Resultado gravaDataFecho(QSqlDatabase principal, QSqlDatabase empresa, const QString& senha, const QDate& data)
{
    if (Resultado r = verificaSenhaAdministrador(principal, senha); !r)
        return r;
    if (!data.isValid())
        return Resultado::recusada(QString::fromUtf8("Indique uma data válida."), QStringLiteral("Fecho"));
    // The closing-date rule's one write, in a transaction of its own that runs again when it
    // loses a conflict with the desks saving meanwhile; lost at its commit, stored when the date
    // stands at the one given.
    return ModBD::emTransacao(
        empresa, [&](QSqlDatabase db) { return Regras::gravaDataFecho(db, data, false); }, std::chrono::milliseconds(15000),
        [&](QSqlDatabase db) -> ResultadoDe<bool> {
            const ResultadoDe<std::optional<QDate>> agora = Regras::leDataFecho(db);
            if (!agora)
                return Resultado(agora);
            return *agora == std::optional<QDate>(data);
        });
}

} // namespace Administracao
