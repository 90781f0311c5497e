/*
 * Reads, adds, changes and deletes the rows of vrelgrupos. Both writers first ask permite, which
 * keeps a failed permission check apart from a plain no, and answer a no with a titled refusal
 * from recusaGrupo. grava then works inside a transaction: it looks for a clash of codes, updates
 * or inserts, and confirms last, so each earlier return leaves the transaction unconfirmed.
 */
#include "data/artigos/Grupos.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"
#include "data/artigos/Artigos.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"

#include <QSqlQuery>

namespace Grupos {

namespace {

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
// Qt binds a null QString as SQL Null, so an empty, non-null string is bound in its place and the
// written column never receives Null.
QVariant textoNaoNulo(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// Whether the user may do the operation on the groups.
ResultadoDe<bool> permite(QSqlDatabase db, qint16 codUtil, Regras::OperacaoPermissao operacao)
{
    Resultado falha;
    if (Empresas::TemPermissao(db, codUtil, operacao, Regras::AreaPermissao::Artigos, &falha))
        return true;
    // A false answer alone may be a denial or an error; falha holds the error, which is passed on
    // instead of being reported as a lack of permission.
    if (!falha)
        return falha;
    return false;
}

// The refusals of the groups' window, with the program's title.
Resultado recusaGrupo(const QString& texto)
{
    return Resultado::recusada(texto, Prompt::tituloPrograma());
}

} // namespace

ResultadoDe<QList<Grupo>> lista(QSqlDatabase db, Ordem ordem)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = ordem == Ordem::Nome
        ? QStringLiteral("SELECT codgf, nomegf, pic FROM vrelgrupos ORDER BY nomegf, codgf")
        : QStringLiteral("SELECT codgf, nomegf, pic FROM vrelgrupos ORDER BY codgf");
    if (!ModBD::corre(q, sql, {}))
        return ModBD::falhaDe(q, db);
    QList<Grupo> r;
    while (q.next())
        r << Grupo{q.value(0).toLongLong(), texto(q.value(1)), texto(q.value(2))};
    return r;
}

QString nomeImagem(const QString& ficheiro)
{
    QString s = ficheiro;
    // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind: "a\b/c.png" gives "c.png", and a bare name is left whole.
    const qsizetype i = std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
    if (i >= 0)
        s = s.mid(i + 1);
    s = s.trimmed();
    if (s == QLatin1String(".") || s == QLatin1String(".."))
        return {};
    return s;
}

std::optional<qint64> codigoDeTexto(const QString& texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    // Empty text and "12a" leave ok false; " 7 " gives 7, while "0" and "32768" fall outside the
    // range.
    if (!ok || v < 1 || v > 32767)
        return std::nullopt;
    return v;
}

Resultado grava(QSqlDatabase db, std::optional<qint64> anterior, const Grupo& grupo, qint16 codUtil)
{
    // Reduced to the bare name before the length check, so a long folder path does not count
    // against the column.
    const QString pic = nomeImagem(grupo.pic);
    if (Resultado r = Validacao::tamanho(QStringLiteral("vrelgrupos"), QStringLiteral("nomegf"),
                                         QString::fromUtf8("Descrição"), grupo.nome);
        !r)
        return r;
    if (Resultado r = Validacao::tamanho(QStringLiteral("vrelgrupos"), QStringLiteral("pic"),
                                         QStringLiteral("Imagem"), pic);
        !r)
        return r;
    const ResultadoDe<bool> pode = permite(db, codUtil, anterior ? Regras::OperacaoPermissao::Alterar : Regras::OperacaoPermissao::Criar);
    if (!pode)
        return Resultado(pode);
    if (!*pode)
        return recusaGrupo(anterior ? QStringLiteral("Você não tem permissão para alterar artigos!")
                                    : QStringLiteral("Você não tem permissão para criar artigos!"));

    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    const TipoBD tipo = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A code another group has is refused before the key does it.
    if (!anterior || *anterior != grupo.codigo) {
        // Skipped when a group keeps its code, since the lookup would find that very row: 5 to 5
        // is not checked, 5 to 8 looks for 8.
        if (!ModBD::corre(q, QStringLiteral("SELECT codgf FROM vrelgrupos") + Dialecto::dicaBloqueio(tipo)
                                 + QStringLiteral(" WHERE codgf = ?") + Dialecto::paraActualizar(tipo),
                          {grupo.codigo}))
            return ModBD::falhaDe(q, db);
        const bool repetido = q.next();
        q.finish();
        if (repetido)
            return recusaGrupo(QStringLiteral("Já existe um grupo com o código %1.").arg(grupo.codigo));
    }
    if (anterior) {
        if (!ModBD::corre(q, QStringLiteral("UPDATE vrelgrupos SET codgf = ?, nomegf = ?, pic = ? WHERE codgf = ?"),
                          {grupo.codigo, textoNaoNulo(grupo.nome), textoNaoNulo(pic), *anterior}))
            return ModBD::falhaDe(q, db);
        if (q.numRowsAffected() == 0) {
            // Nothing changed on MySQL also counts 0 rows: look the row up.
            if (!ModBD::corre(q, QStringLiteral("SELECT codgf FROM vrelgrupos WHERE codgf = ?"), {grupo.codigo}))
                return ModBD::falhaDe(q, db);
            // The lookup uses the new code. With 5 kept, finding it means the row was merely
            // unchanged; with 5 to 8, 8 was free above, so no row means 5 is gone.
            if (!q.next())
                return recusaGrupo(QStringLiteral("O grupo %1 já não existe.").arg(*anterior));
            q.finish();
        }
    } else if (!ModBD::corre(q, QStringLiteral("INSERT INTO vrelgrupos (codgf, nomegf, pic) VALUES (?, ?, ?)"),
                             {grupo.codigo, textoNaoNulo(grupo.nome), textoNaoNulo(pic)}))
        return ModBD::falhaDe(q, db);
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

Resultado elimina(QSqlDatabase db, qint64 codigo, qint16 codUtil)
{
    const ResultadoDe<bool> pode = permite(db, codUtil, Regras::OperacaoPermissao::Eliminar);
    if (!pode)
        return Resultado(pode);
    if (!*pode)
        return recusaGrupo(QStringLiteral("Você não tem permissão para eliminar artigos!"));
    QSqlQuery q(db);
    // A code without a row deletes nothing and still ends as a success, since the affected rows
    // are not counted here.
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrelgrupos WHERE codgf = ?"), {codigo}))
        return ModBD::falhaDe(q, db);
    return {};
}

} // namespace Grupos
