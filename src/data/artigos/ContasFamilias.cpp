/*
 * Reads the families with their accounts through one outer join, and stores them again by emptying
 * vrelfpc and inserting the given lines. Repeated codes, text lengths and the permission are
 * checked before the transaction opens, so a refusal leaves the table untouched. The emptying has
 * no condition: a family missing from the given list loses its accounts, so a caller that edits
 * some lines still has to hand back the whole list it read.
 */
#include "data/artigos/ContasFamilias.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"
#include "data/artigos/Artigos.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"

#include <QSet>
#include <QSqlQuery>

namespace ContasFamilias {

namespace {

// The outer join gives Null accounts for a family without a row in vrelfpc; they become empty
// texts here.
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// An empty text bound as a text, never as null.
QVariant textoNaoNulo(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

} // namespace

ResultadoDe<QList<Linha>> le(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT f.COD_FAMILIA, f.ART_FAMILIA, c.FPC_CONTA, c.FPC_DEVOL, c.FPC_DESCO, "
                                     "c.FPC_CCusto FROM vrelfam f LEFT JOIN vrelfpc c ON c.FPC_COD = f.COD_FAMILIA "
                                     "ORDER BY f.COD_FAMILIA"),
                      {}))
        return ModBD::falhaDe(q, db);
    QList<Linha> r;
    while (q.next())
        r << Linha{q.value(0).toLongLong(), texto(q.value(1)), texto(q.value(2)), texto(q.value(3)),
                   texto(q.value(4)), texto(q.value(5))};
    return r;
}

Resultado grava(QSqlDatabase db, const QList<Linha>& linhas, qint16 codUtil)
{
    QSet<qint64> vistos;
    for (const Linha& l : linhas) {
        // A repeated code is refused here because the insert loop writes one row per line, with
        // nothing to merge two lines of the same family.
        if (vistos.contains(l.codigo))
            return Resultado::falha(QStringLiteral("A família %1 está repetida.").arg(l.codigo));
        vistos.insert(l.codigo);
        // Pairs a column with the label the user knows it by. The texts are references into the
        // current line, so the table must not outlive this pass of the loop.
        const struct {
            const char* coluna;
            const char* rotulo;
            const QString& texto;
        } textos[] = {{"FPC_CONTA", "Conta", l.conta},
                      {"FPC_DEVOL", "Devolução", l.devolucao},
                      {"FPC_DESCO", "Desconto", l.desconto},
                      {"FPC_CCusto", "C. Custo", l.centroCusto}};
        for (const auto& t : textos)
            if (Resultado r = Validacao::tamanho(QStringLiteral("vrelfpc"), QString::fromLatin1(t.coluna),
                                                 QString::fromUtf8(t.rotulo), t.texto);
                !r)
                return r;
    }
    Resultado falha;
    if (!Empresas::TemPermissao(db, codUtil, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Artigos, &falha)) {
        // A false answer has two causes: the permission could not be read, and falha then holds
        // that failure, or it was read and is missing, which is a refusal.
        if (!falha)
            return falha;
        return Resultado::recusada(QStringLiteral("Você não tem permissão para alterar artigos!"),
                                   Prompt::tituloPrograma());
    }

    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    QSqlQuery q(db);
    // Must stay inside the transaction: the returns below leave without confirming it when an
    // insert fails.
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrelfpc"), {}))
        return ModBD::falhaDe(q, db);
    for (const Linha& l : linhas)
        if (!ModBD::corre(q,
                          QStringLiteral("INSERT INTO vrelfpc (FPC_COD, FPC_CONTA, FPC_DEVOL, FPC_DESCO, FPC_CCusto) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          {l.codigo, textoNaoNulo(l.conta), textoNaoNulo(l.devolucao), textoNaoNulo(l.desconto),
                           textoNaoNulo(l.centroCusto)}))
            return ModBD::falhaDe(q, db);
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

} // namespace ContasFamilias
