/*
 * Works out the price and discounts of a sales line from the conditions stored for a third party.
 * The stored rows are first reduced to one level code per discount position plus a special price;
 * each code is then looked up and applied to the line's base values. The special price must be in
 * place before the levels, because an amount level is subtracted from whatever price stands at
 * that moment. A failed read at any step returns the failure instead of a half-adjusted price.
 */
#include "data/terceiros/PrecosEspeciais.h"

#include "base/Rotinas.h"
#include "data/ResultadoBD.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

namespace Terceiros {

namespace {

// Trimming lets codes padded with blanks by the database compare equal to the trimmed article
// code, and makes a blank-only code count as empty.
QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

double numero(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// The number a text starts with (blanks and a sign allowed before it); 0 when none.
double numeroInicial(const QString& t)
{
    // Accepts a comma or a point as decimal separator: "12,5kg" gives 12.5. A text with no leading
    // number captures nothing, the conversion fails and the result is 0.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d*(?:[.,]\\d+)?)"));
    const QString n = re.match(t).captured(1).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = n.toDouble(&ok);
    return ok ? d : 0;
}

// A special price as stored: a number, or (stored as hundredths) the number of its first eight
// characters divided by 100. An empty one is 0.
double precoEspecial(const QVariant& v, bool centesimos)
{
    if (!centesimos)
        return numero(v);
    if (!v.isValid() || v.isNull())
        return 0;
    // The cut comes before the parsing: "1250" gives 12.5, while "1234567890" is read as 12345678
    // and gives 123456.78.
    return numeroInicial(v.toString().left(8)) / 100;
}

} // namespace

ResultadoDe<CondicoesEspeciais> leCondicoesEspeciais(QSqlDatabase db, const PedidoCondicoes& p)
{
    CondicoesEspeciais c;
    const QString artigo = p.sArtigo.trimmed();
    // The rows of no article hold an empty text: bound as such, never as Null.
    const QString semArtigo = QStringLiteral("");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The three alternatives are the third party's own row (family 0, no article), the family's
    // row and the article's row. With family 0 the second alternative merely repeats the first.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DTE_FAM, DTE_ART, DTE_TERD1, DTE_TERD2, DTE_FAMD1, DTE_FAMD2, DTE_ARTD1, "
                                     "DTE_ARTD2, DTE_PRECO FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ? AND "
                                     "((DTE_FAM = 0 AND DTE_ART = ?) OR (DTE_FAM = ? AND DTE_ART = ?) "
                                     "OR (DTE_FAM = 0 AND DTE_ART = ?))"),
                      {p.sTipoTer, p.lCodTer, semArtigo, p.lFamilia, semArtigo, artigo}))
        return ModBD::falhaDe(q, db);

    // The rows in the order of precedence: the third party's own, its family's, the article's.
    std::array<std::optional<std::array<QString, 2>>, 3> niveis;
    // The statement has no ORDER BY, so each row is placed by its content, not by its arrival. The
    // tests repeat the WHERE on trimmed values, which drops a row whose article differs only in
    // case if the server's comparison let it through.
    while (q.next()) {
        const qint64 familia = std::llround(numero(q.value(0)));
        const QString art = texto(q.value(1));
        if (familia == 0 && art.isEmpty()) {
            niveis[0] = {texto(q.value(2)), texto(q.value(3))};
        } else if (familia != 0 && familia == p.lFamilia && art.isEmpty()) {
            niveis[1] = {texto(q.value(4)), texto(q.value(5))};
        } else if (familia == 0 && !art.isEmpty() && art == artigo) {
            niveis[2] = {texto(q.value(6)), texto(q.value(7))};
            c.dblPrecoEspecial = precoEspecial(q.value(8), p.bPrecoCentesimos);
        }
    }
    // Goes from general to specific, a non-empty code replacing the earlier one position by
    // position. Own row "A", "B", family row "", "C" and article row "D", "" end as "D", "C".
    for (const std::optional<std::array<QString, 2>>& linha : niveis) {
        if (!linha)
            continue;
        for (std::size_t i = 0; i < 2; ++i)
            if (!(*linha)[i].isEmpty())
                c.sNiveis[i] = (*linha)[i];
    }
    return c;
}

ResultadoDe<std::optional<NivelDesconto>> leNivelDesconto(QSqlDatabase db, const QString& sCodigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ESC_TIPO, ESC_PERC FROM vrelesc WHERE ESC_COD = ?"), {sCodigo}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<NivelDesconto>();
    NivelDesconto n;
    // The comparison is case-sensitive after trimming: anything but "V", even "v", makes the level
    // a percentage.
    n.bValor = texto(q.value(0)) == QLatin1String("V");
    n.dblValor = numero(q.value(1));
    return std::optional<NivelDesconto>(n);
}

ResultadoDe<PrecoDescontos> aplicaCondicoesEspeciais(QSqlDatabase db, const PedidoCondicoes& pedido,
                                                     const PrecoDescontos& base, bool bPrecoComIva, double dblTaxaIva)
{
    PrecoDescontos r = base;
    if (pedido.lCodTer == 0)
        return r;
    const ResultadoDe<CondicoesEspeciais> c = leCondicoesEspeciais(db, pedido);
    if (!c)
        return Resultado(c);
    // The stored price is treated as excluding VAT: 10 at a rate of 23 becomes 12.3 when the
    // document's prices include it. A stored 0 means no special price and keeps the base price.
    if (c->dblPrecoEspecial != 0)
        r.dblPreco = bPrecoComIva ? ModMain::ArredondaValor(c->dblPrecoEspecial * (1 + dblTaxaIva / 100), 4)
                                  : c->dblPrecoEspecial;
    for (std::size_t i = 0; i < 2; ++i) {
        const QString& codigo = c->sNiveis[i];
        // Without a code the base discount of this position stays, unlike a code whose level is
        // missing, which sets it to 0 below.
        if (codigo.isEmpty())
            continue;
        const ResultadoDe<std::optional<NivelDesconto>> n = leNivelDesconto(db, codigo);
        if (!n)
            return Resultado(n);
        // Amount levels in both positions add up, since each works on the price left by the one
        // before: 12.3 less 2, then less 1, gives 9.3.
        if (!*n)
            r.dblDescontos[i] = 0;
        else if ((*n)->bValor)
            r.dblPreco = ModMain::ArredondaValor(r.dblPreco - (*n)->dblValor, 4);
        else
            r.dblDescontos[i] = (*n)->dblValor;
    }
    return r;
}

} // namespace Terceiros
