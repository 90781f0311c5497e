#include "data/administracao/Login.h"

#include "data/ResultadoBD.h"
#include "base/Senhas.h"
#include "data/Validacao.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Login {

namespace {

Resultado loginInvalido()
{
    return Resultado::recusada({QStringLiteral("Login inválido! Tente novamente."), QStringLiteral("Erro de entrada"),
                                Prompt::Botoes::Ok, Prompt::Icone::Nenhum, 0});
}

} // namespace

ResultadoDe<Entrada> verifica(QSqlDatabase& principal, const QString& utilizador, const QString& senha)
{
    Entrada r;
    if (Validacao::temControlo(utilizador)) {
        Senhas::verificaSemGuardada(senha);
        return loginInvalido();
    }
    QSqlQuery q(principal);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT UTILCOD, UTILPASSW, UTILPERM FROM mainutilizadores WHERE UTILNOME = ?"),
                      {utilizador}))
        return ModBD::falhaCompletaDe(q, principal);
    if (!q.next()) {
        Senhas::verificaSemGuardada(senha);
        return loginInvalido();
    }
    const QVariant codigo = q.value(0);
    const QString guardada = q.value(1).isNull() ? QString() : q.value(1).toString();
    const QString perfil = q.value(2).isNull() ? QString() : q.value(2).toString();
    q.finish();

    const Senhas::Verificacao v = Senhas::verifica(guardada, senha);
    if (v == Senhas::Verificacao::Errada)
        return loginInvalido();

    r.codigo = qint16(codigo.isNull() ? 0 : codigo.toInt());
    r.perfil = perfil.isEmpty() ? QStringLiteral("ADMIN") : perfil;
    if (v == Senhas::Verificacao::CertaEmClaro) {
        // The clear password goes; only its hash stays. The old value is part of the
        // condition, so a change made meanwhile at another desk is not overwritten.
        QSqlQuery u(principal);
        if (ModBD::corre(u, QStringLiteral("UPDATE mainutilizadores SET UTILPASSW = ? WHERE UTILCOD = ? AND UTILPASSW = ?"),
                         {Senhas::cria(senha), codigo, guardada})
            && u.numRowsAffected() > 0)
            r.passouAHash = true;
        else if (guardada.isEmpty()) {
            // An empty password may be stored as NULL.
            QSqlQuery n(principal);
            r.passouAHash = ModBD::corre(n,
                                         QStringLiteral("UPDATE mainutilizadores SET UTILPASSW = ? WHERE UTILCOD = ? "
                                                        "AND UTILPASSW IS NULL"),
                                         {Senhas::cria(senha), codigo})
                         && n.numRowsAffected() > 0;
        }
    }
    return r;
}

ResultadoDe<QString> utilizadorUnico(QSqlDatabase& principal)
{
    QSqlQuery q(principal);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*), MIN(UTILNOME) FROM mainutilizadores"), {}))
        return ModBD::falhaCompletaDe(q, principal);
    if (!q.next() || q.value(0).toLongLong() != 1 || q.value(1).isNull())
        return QString();
    return q.value(1).toString();
}

} // namespace Login
