/*
 * Replaces one VAT rate by another in the article table and reports the outcome in the result and
 * log types of the price operations. The typed text is first turned into a rate, then the
 * replacement checks the user's permission, opens a transaction, looks the new rate up in the VAT
 * table, counts the articles to change, logs those left alone and runs one UPDATE. A return before
 * the commit leaves the articles as they were.
 */
#include "data/artigos/SubstituicaoIva.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"

#include <QSqlQuery>

namespace SubstituicaoIva {

namespace {

Desfecho de(const OperacoesPrecos::Desfecho& base)
{
    return OperacoesPrecos::como<Desfecho>(base);
}

// Articles whose prices hold VAT: no rate of their own, the included one set.
const QString kComIvaIncluido = QStringLiteral("ART_IVA = 0 AND ART_IVA_INC IS NOT NULL AND ART_IVA_INC <> 0");

} // namespace

// The three-character limit keeps toInt from overflowing, and the test against '9' drops digits of
// other scripts, which isDigit accepts. So " 23 " and "023" give 23, while "101", "-5" and "23%"
// give nothing.
std::optional<int> leTaxa(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 3)
        return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    const int n = t.toInt();
    if (n > 100)
        return std::nullopt;
    return n;
}

Desfecho substitui(QSqlDatabase db, int taxaAntiga, int taxaNova, const OperacoesPrecos::Utilizador& utilizador,
                   const OperacoesPrecos::Progresso& progresso)
{
    if (const OperacoesPrecos::Desfecho p = OperacoesPrecos::verificaPermissao(db, utilizador); !p)
        return de(p);
    if (progresso)
        progresso(0, 1);

    Dialecto::Transacao t(db);
    if (!t.activa())
        return de(OperacoesPrecos::falhaTransacao(t, db));
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vreliva WHERE TAX_IVA = ?"), {taxaNova}))
        return de(OperacoesPrecos::falha(q, db));
    if (!q.next() || q.value(0).toLongLong() == 0)
        return de(OperacoesPrecos::recusa(QStringLiteral("A taxa de IVA de %1% não existe na tabela de IVA!").arg(taxaNova),
                                          QStringLiteral("Alteração de taxas de IVA")));

    // The articles to change: with VAT included the rate 0 only stands for "see ART_IVA_INC".
    const QString alvo = taxaAntiga == 0 ? QStringLiteral("ART_IVA = ? AND NOT (") + kComIvaIncluido + QLatin1Char(')')
                                         : QStringLiteral("ART_IVA = ?");
    // Counts with the same condition and values as the UPDATE below, so n can be reported as the
    // number changed. For an old rate of 23 it takes ART_IVA 23, while an article with ART_IVA 0
    // and ART_IVA_INC 23 only goes to the log.
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(ART_COD) AS NREG FROM vrelart WHERE ") + alvo, {taxaAntiga}))
        return de(OperacoesPrecos::falha(q, db));
    const int n = q.next() ? q.value(0).toInt() : 0;

    Desfecho r;
    // VAT-included articles of the old rate: the rate they include, or (for the rate 0) the
    // rate 0 that merely marks them.
    const QString incluidos = taxaAntiga == 0 ? kComIvaIncluido : QStringLiteral("ART_IVA = 0 AND ART_IVA_INC = ?");
    if (!ModBD::corre(q, QStringLiteral("SELECT ART_COD FROM vrelart WHERE ") + incluidos + QStringLiteral(" ORDER BY ART_COD"),
                      taxaAntiga == 0 ? QVariantList{} : QVariantList{taxaAntiga}))
        return de(OperacoesPrecos::falha(q, db));
    while (q.next()) {
        r.linhas << QStringLiteral("O artigo ") + q.value(0).toString()
                        + QStringLiteral(" tem o IVA incluído no preço e não foi alterado.");
        ++r.ivaIncluido;
    }

    // The refusal takes over the log and count already gathered, so the user still learns that the
    // old rate exists only in articles with VAT included.
    if (n == 0) {
        Desfecho d = de(OperacoesPrecos::recusa(QStringLiteral("Não existe nenhum artigo com essa taxa de iva!"), QString()));
        d.linhas = r.linhas;
        d.ivaIncluido = r.ivaIncluido;
        return d;
    }
    if (!ModBD::corre(q, QStringLiteral("UPDATE vrelart SET ART_IVA = ? WHERE ") + alvo, {taxaNova, taxaAntiga}))
        return de(OperacoesPrecos::falha(q, db));
    if (!t.confirma())
        return de(OperacoesPrecos::falhaTransacao(t, db));
    r.alterados = n;
    if (progresso)
        progresso(1, 1);
    return r;
}

} // namespace SubstituicaoIva
