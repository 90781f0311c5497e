/*
 * Reads and stores one user's rights across two databases: hidden document types and area refusals
 * in the open company's vrelperm, company bars in the main database's permiemp. listasPermissoes
 * supplies the names to choose from, lePermissoes turns a user's rows into a Permissoes value, and
 * gravaPermissoes replaces those rows from such a value. A save checks the administrator's
 * password first, then the user, and only then writes. The company's part is committed before the
 * main one starts, so a late failure can leave the first part stored and the second not.
 */
#include "data/administracao/Permissoes.h"

#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/Utilizadores.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/empresa/DadosEmpresa.h"

#include <QSqlQuery>
#include <algorithm>

namespace Administracao {

namespace {

void ordenaPorNome(QList<ItemPermissao>& itens)
{
    // comparaNomes decides the order here, since the queries have no ORDER BY. The sort is stable,
    // so rows whose names compare equal keep the order in which the database gave them.
    std::stable_sort(itens.begin(), itens.end(), [](const ItemPermissao& a, const ItemPermissao& b) {
        return Dialecto::comparaNomes(a.nome, b.nome) < 0;
    });
}

ResultadoDe<QList<ItemPermissao>> leItens(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaCompletaDe(q, db);
    QList<ItemPermissao> itens;
    // A null name becomes an empty string, so the row stays in the list and its code can still be
    // chosen.
    while (q.next())
        itens.append(ItemPermissao{q.value(0).toInt(), q.value(1).isNull() ? QString() : q.value(1).toString()});
    ordenaPorNome(itens);
    return itens;
}

// Whether the code is a user the window lists.
ResultadoDe<bool> utilizadorDaLista(QSqlDatabase principal, int codUtil)
{
    // The two special codes are refused before any query, matching the WHERE of the user list in
    // listasPermissoes.
    if (codUtil == Tivorn::kUtilAdministrador || codUtil == Tivorn::kUtilReservado)
        return false;
    QSqlQuery q(principal);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM mainutilizadores WHERE UTILCOD = ?"), {codUtil}))
        return ModBD::falhaCompletaDe(q, principal);
    return q.next() && q.value(0).toLongLong() > 0;
}

} // namespace

QStringList areasPermissao()
{
    return {QStringLiteral("Documentos"), QStringLiteral("Terceiros"), QStringLiteral("Artigos"),
            QStringLiteral("Movimentos"), QStringLiteral("Contas Correntes")};
}

QStringList operacoesPermissao()
{
    return {QStringLiteral("Criar"), QStringLiteral("Alterar"), QStringLiteral("Eliminar")};
}

ResultadoDe<ListasPermissoes> listasPermissoes(QSqlDatabase principal, QSqlDatabase empresa)
{
    ListasPermissoes l;
    auto u = leItens(principal, QStringLiteral("SELECT UTILCOD, UTILNOME FROM mainutilizadores WHERE UTILCOD <> ? AND UTILCOD <> ?"),
                     {Tivorn::kUtilAdministrador, Tivorn::kUtilReservado});
    if (!u)
        return Resultado(u);
    l.utilizadores = std::move(*u);
    auto t = leItens(empresa, QStringLiteral("SELECT DOC_COD, DOC_NOME FROM vreldocstk"));
    if (!t)
        return Resultado(t);
    l.tipos = std::move(*t);
    auto e = leItens(principal, QStringLiteral("SELECT empcod, EmpNome FROM mainempresas"));
    if (!e)
        return Resultado(e);
    l.empresas = std::move(*e);
    return l;
}

ResultadoDe<Permissoes> lePermissoes(QSqlDatabase principal, QSqlDatabase empresa, int codUtil)
{
    Permissoes p;
    QSqlQuery q(empresa);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT Doc, Tabela, PermC, PermA, PermE FROM vrelperm WHERE CodUtil = ?"), {codUtil}))
        return ModBD::falhaCompletaDe(q, empresa);
    while (q.next()) {
        const int doc = q.value(0).toInt();
        const int tabela = q.value(1).toInt();
        // Doc and Tabela together tell the kind of row: (7, 0) hides type 7, while (0, 3) holds
        // the flags of the third area and goes to recusadas[2]. A row that fits neither form is
        // ignored.
        if (tabela == 0 && doc > 0)
            p.tiposOcultos.insert(doc);
        else if (doc == 0 && tabela >= 1 && tabela <= kAreasPermissao)
            for (int o = 0; o < kOperacoesPermissao; ++o)
                p.recusadas[tabela - 1][o] = !Empresas::PermissaoConcedida(q.value(2 + o));
    }
    q.finish();

    // Called ahead of the first statement on permiemp, here and in gravaPermissoes, where it also
    // comes before the transaction on the main database opens.
    Empresas::garantePermiemp(principal);
    QSqlQuery b(principal);
    b.setForwardOnly(true);
    if (!ModBD::corre(b, QStringLiteral("SELECT emp FROM permiemp WHERE aplica = 1 AND permi = 1 AND util = ?"), {codUtil}))
        return ModBD::falhaCompletaDe(b, principal);
    while (b.next())
        p.empresasBarradas.insert(b.value(0).toInt());
    return p;
}

Resultado gravaPermissoes(QSqlDatabase principal, QSqlDatabase empresa, const QString& senha, int codUtil,
                          const Permissoes& permissoes)
{
    // The password is checked before the user code is looked at, so a wrong password gives the
    // same refusal whatever the code.
    if (Resultado r = verificaSenhaAdministrador(principal, senha); !r)
        return r;
    const ResultadoDe<bool> valido = utilizadorDaLista(principal, codUtil);
    if (!valido)
        return valido;
    if (!*valido)
        return Resultado::recusada(QString::fromUtf8("Escolha um utilizador."), QString::fromUtf8("Permissões"));

    // The types, in code order; a code of 0 or below would read as an area row.
    QList<int> tipos;
    for (int t : permissoes.tiposOcultos)
        if (t > 0)
            tipos.append(t);
    std::sort(tipos.begin(), tipos.end());
    // A QSet has no fixed order, so its codes are copied to a list and sorted; the rows are then
    // inserted in ascending order at each save. A set also holds no duplicates, so no company is
    // inserted twice.
    QList<int> empresas(permissoes.empresasBarradas.cbegin(), permissoes.empresasBarradas.cend());
    std::sort(empresas.begin(), empresas.end());

    {
        // The block ends this transaction's life before the one on the main database is created.
        Dialecto::Transacao t(empresa);
        if (!t.activa())
            return ModBD::falhaTransacao(empresa, t);
        QSqlQuery q(empresa);
        auto falha = [&] { return ModBD::falhaCompletaDe(q, empresa); };
        // Delete and insert replace the user's type rows whole: a type no longer hidden simply
        // gets no new row. Doc <> 0 keeps the area rows out of this delete.
        if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrelperm WHERE CodUtil = ? AND Doc <> 0"), {codUtil}))
            return falha();
        for (int tipo : std::as_const(tipos))
            if (!ModBD::corre(q, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela) VALUES (?, ?, 0)"), {codUtil, tipo}))
                return falha();
        // The bounds on Tabela leave any other row with Doc 0 as it was.
        if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrelperm WHERE CodUtil = ? AND Doc = 0 AND Tabela >= 1 AND Tabela <= ?"),
                          {codUtil, kAreasPermissao}))
            return falha();
        for (int a = 0; a < kAreasPermissao; ++a) {
            const auto& r = permissoes.recusadas[a];
            // The array counts from 0 and Tabela from 1, so recusadas[0] is stored with Tabela 1.
            // A refused operation is stored as 1 and an allowed one as 0.
            if (!ModBD::corre(q,
                              QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                             "VALUES (?, 0, ?, ?, ?, ?)"),
                              {codUtil, a + 1, int(r[0]), int(r[1]), int(r[2])}))
                return falha();
        }
        if (!t.confirma())
            return ModBD::falhaTransacao(empresa, t);
    }

    Empresas::garantePermiemp(principal);
    Dialecto::Transacao t(principal);
    // The first part is stored: the second's failure says so, and never that the company bars
    // were not stored when their commit is in doubt.
    auto falhaPrincipal = [](Resultado r) {
        // Only the message changes, by a prefix; the rest of the result is returned as it came, so
        // the caller can still ask porConfirmar().
        r.mensagem = (r.porConfirmar() ? QString::fromUtf8("As permissões de documentos e tabelas foram guardadas; ainda "
                                                           "não se sabe se as das empresas ficaram guardadas:\n\n")
                                       : QString::fromUtf8("As permissões de documentos e tabelas foram guardadas, mas as "
                                                           "das empresas não:\n\n"))
            + r.mensagem;
        return r;
    };
    if (!t.activa())
        return falhaPrincipal(ModBD::falhaTransacao(principal, t));
    QSqlQuery q(principal);
    // Limited to rows with aplica 1, the ones lePermissoes reads; the user's rows with another
    // aplica stay.
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM permiemp WHERE aplica = 1 AND util = ?"), {codUtil}))
        return falhaPrincipal(ModBD::falhaCompletaDe(q, principal));
    for (int emp : std::as_const(empresas))
        if (!ModBD::corre(q, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (1, ?, ?, 1)"), {codUtil, emp}))
            return falhaPrincipal(ModBD::falhaCompletaDe(q, principal));
    if (!t.confirma())
        return falhaPrincipal(ModBD::falhaTransacao(principal, t));
    return {};
}

} // namespace Administracao
