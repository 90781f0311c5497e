#include "data/administracao/Fecho.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/administracao/Administrador.h"
#include "data/regras/DataFecho.h"

#include <QSqlQuery>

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

    Dialecto::Transacao t(empresa);
    if (!t.activa())
        return Resultado::falha(t.erro(), empresa.driverName());
    QSqlQuery q(empresa);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelprmstk")) || !q.next())
        return ModBD::falhaCompletaDe(q, empresa);
    const bool temLinha = q.value(0).toLongLong() > 0;
    q.finish();
    // The table holds one row: the update has no condition.
    const bool feito = temLinha ? ModBD::corre(q, QStringLiteral("UPDATE vrelprmstk SET fecho = ?"), {data})
                                : ModBD::corre(q, QStringLiteral("INSERT INTO vrelprmstk (fecho) VALUES (?)"), {data});
    if (!feito)
        return ModBD::falhaCompletaDe(q, empresa);
    if (!t.confirma())
        return Resultado::falha(t.erro(), empresa.driverName());
    return {};
}

} // namespace Administracao
