/*
 * Checks a user name and password against mainutilizadores in three steps that verifica chains: le
 * reads the row into a Pedido, confere judges the password without touching the database, and
 * conclui turns the verdict into an Entrada or a refusal. The Pedido carries the code and stored
 * password from the first step to the last, where they form the condition of the UPDATE that
 * stores a hash. An unknown name is no failure in le: it travels on with conhecido false and is
 * refused only in conclui.
 */
#include "data/administracao/Login.h"

#include "data/ResultadoBD.h"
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

ResultadoDe<Pedido> le(QSqlDatabase& principal, const QString& utilizador)
{
    Pedido p;
    if (Validacao::temControlo(utilizador))
        return p;
    QSqlQuery q(principal);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT UTILCOD, UTILPASSW, UTILPERM FROM mainutilizadores WHERE UTILNOME = ?"),
                      {utilizador}))
        return ModBD::falhaCompletaDe(q, principal);
    if (!q.next())
        return p;
    p.conhecido = true;
    // Kept as the QVariant read, so that conclui can bind the same value in its WHERE clause; only
    // the Entrada narrows it to qint16.
    p.codigo = q.value(0);
    // NULL and an empty text both become an empty string here, which is why conclui may need a
    // second UPDATE to reach the row.
    p.guardada = q.value(1).isNull() ? QString() : q.value(1).toString();
    p.perfil = q.value(2).isNull() ? QString() : q.value(2).toString();
    q.finish();
    return p;
}

Senhas::Verificacao confere(const Pedido& pedido, const QString& senha)
{
    if (!pedido.conhecido)
        return Senhas::verificaSemGuardada(senha);
    return Senhas::verifica(pedido.guardada, senha);
}

ResultadoDe<Entrada> conclui(QSqlDatabase& principal, const Pedido& pedido, Senhas::Verificacao v, const QString& senha)
{
    if (!pedido.conhecido || v == Senhas::Verificacao::Errada)
        return loginInvalido();

    Entrada r;
    const QVariant& codigo = pedido.codigo;
    const QString& guardada = pedido.guardada;
    r.codigo = qint16(codigo.isNull() ? 0 : codigo.toInt());
    r.perfil = pedido.perfil.isEmpty() ? QStringLiteral("ADMIN") : pedido.perfil;
    if (v == Senhas::Verificacao::CertaEmClaro) {
        // The clear password goes; only its hash stays. The old value is part of the
        // condition, so a change made meanwhile at another desk is not overwritten.
        QSqlQuery u(principal);
        // A failed or unmatched UPDATE does not undo the login: passouAHash stays false and the
        // user is still returned.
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

ResultadoDe<Entrada> verifica(QSqlDatabase& principal, const QString& utilizador, const QString& senha)
{
    const ResultadoDe<Pedido> p = le(principal, utilizador);
    if (!p)
        return Resultado(p);
    return conclui(principal, *p, confere(*p, senha), senha);
}

ResultadoDe<QString> utilizadorUnico(QSqlDatabase& principal)
{
    QSqlQuery q(principal);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*), MIN(UTILNOME) FROM mainutilizadores"), {}))
        return ModBD::falhaCompletaDe(q, principal);
    // With exactly one row, MIN is that row's name. An empty table still yields a result row, with
    // count 0.
    if (!q.next() || q.value(0).toLongLong() != 1 || q.value(1).isNull())
        return QString();
    return q.value(1).toString();
}

} // namespace Login
