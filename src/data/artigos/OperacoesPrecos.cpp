/*
 * Makes the outcomes that the price operations share and decides whether a user may run them.
 * Statement and transaction errors both pass through falha(const Resultado&), and
 * verificaPermissao answers with an outcome as well, a good one meaning go ahead.
 */
#include "data/artigos/OperacoesPrecos.h"

#include "data/ResultadoBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

namespace OperacoesPrecos {

Desfecho recusa(const QString& texto, const QString& titulo)
{
    return Recusas::recusa<Desfecho>(texto, titulo, titulo.isEmpty() ? Prompt::Icone::Nenhum : Prompt::Icone::Exclamacao);
}

Desfecho falha(const Resultado& r)
{
    Desfecho d;
    static_cast<Resultado&>(d) = r;
    // Forced, so that even a result passed in as good comes out as a failure.
    d.ok = false;
    return d;
}

Desfecho falha(const QSqlQuery& q, const QSqlDatabase& db)
{
    return falha(ModBD::falhaDe(q, db));
}

Desfecho falhaTransacao(const Dialecto::Transacao& t, const QSqlDatabase& db)
{
    return falha(ModBD::falhaTransacao(db, t));
}

Desfecho verificaPermissao(QSqlDatabase db, const Utilizador& u)
{
    if (u.perfil.trimmed().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0)
        return {};
    Resultado f;
    if (Empresas::TemPermissao(db, u.codigo, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Artigos, &f))
        return {};
    // A false from TemPermissao has two meanings: a bad f says that the query failed, a good one
    // that the user lacks the permission.
    if (!f)
        return falha(f);
    return recusa(QStringLiteral("Você não tem permissão para alterar artigos!"), QStringLiteral("Acesso negado"));
}

QString textoFalha(const Resultado& r)
{
    if (r.origem.isEmpty())
        return r.mensagem;
    QString numero = r.codigo.trimmed();
    // "-10" gives "Erro # -10"; "10" gets a second blank in place of the sign.
    if (!numero.startsWith(QLatin1Char('-')))
        numero.prepend(QLatin1Char(' '));
    return QStringLiteral("Erro # ") + numero + QStringLiteral(" gerado por ") + r.origem + QLatin1Char('\n') + r.mensagem;
}

} // namespace OperacoesPrecos
