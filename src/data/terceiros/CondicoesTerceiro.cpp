/*
 * Reads, applies and maintains the special prices and discount levels of a third party, kept as
 * rows of vreldte. The family and the article of a row tell whether it belongs to the third party
 * itself, to a family or to an article. When pricing, the rows are read and sorted by that shape,
 * condicoesPara merges them by precedence, and aplicaCondicoes turns the level codes, looked up in
 * vrelesc, into a price and two discounts. The writes check the user's permission first and then
 * run in one transaction, confirmed only when every statement has succeeded. A row without an
 * article is found by its empty text, so the writers turn away a family of 0 or an empty article
 * before it can reach another kind of row.
 */
#include "data/terceiros/CondicoesTerceiro.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

namespace Terceiros {

namespace {

// Null, empty and blank-only columns all read as an empty text, which the rest of the code takes
// as "no level" or "no article".
QString textoAparado(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The number a text starts with (blanks and a sign allowed before it); 0 when none.
double numeroInicial(const QString& t)
{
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
        return Dinheiro::valorGuardado(v);
    if (!v.isValid() || v.isNull())
        return 0;
    // "00012345" gives 12345 / 100 = 123.45. What follows the eighth character is ignored.
    return numeroInicial(v.toString().left(8)) / 100;
}

} // namespace

namespace {

// The columns of a row of vreldte as the readers of conditions take them.
const char* const kColunasCondicoes =
    "DTE_FAM, DTE_ART, DTE_TERD1, DTE_TERD2, DTE_FAMD1, DTE_FAMD2, DTE_ARTD1, DTE_ARTD2, DTE_PRECO";

// Keeps one row read with kColunasCondicoes by its shape: the third party's own (family 0, no
// article), a family's (no article) or an article's (family 0); any other row is no shape.
void guardaLinha(const QSqlQuery& q, bool centesimos, CondicoesTerceiro& c)
{
    // The indexes below follow the order of kColunasCondicoes, so a column moved or added there
    // must be matched here. A second row of the same shape and key replaces the first.
    const qint64 familia = std::llround(Dinheiro::valorGuardado(q.value(0)));
    const QString art = textoAparado(q.value(1));
    if (familia == 0 && art.isEmpty())
        c.sPessoais = std::array<QString, 2>{textoAparado(q.value(2)), textoAparado(q.value(3))};
    else if (familia != 0 && art.isEmpty())
        c.sFamilias.insert(qint32(familia), {textoAparado(q.value(4)), textoAparado(q.value(5))});
    else if (familia == 0)
        c.artigos.insert(art, {{textoAparado(q.value(6)), textoAparado(q.value(7))}, precoEspecial(q.value(8), centesimos)});
}

} // namespace

// Reads all the rows of one third party in one query, so that condicoesPara can then answer for
// many articles without going back to the database. A third party without rows gives empty
// conditions, not a failure.
ResultadoDe<CondicoesTerceiro> leCondicoesTerceiro(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                                   bool bPrecoCentesimos)
{
    CondicoesTerceiro c;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT %1 FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ?")
                          .arg(QLatin1String(kColunasCondicoes)),
                      {sTipoTer, lCodTer}))
        return ModBD::falhaDe(q, db);
    while (q.next())
        guardaLinha(q, bPrecoCentesimos, c);
    return c;
}

// Merges the rows that concern one article. Both readers' rows can go through here, so the
// precedence is decided in one place. The special price comes from the article's row alone; it
// stays as CondicoesEspeciais starts it when there is no such row.
CondicoesEspeciais condicoesPara(const CondicoesTerceiro& condicoes, qint32 lFamilia, const QString& sArtigo)
{
    CondicoesEspeciais c;
    const QString artigo = sArtigo.trimmed();
    // The rows in the order of precedence: the third party's own, its family's, the article's;
    // a later row's level replaces an earlier one's where it has one.
    std::array<std::optional<std::array<QString, 2>>, 3> niveis;
    niveis[0] = condicoes.sPessoais;
    // Family 0 stands for an article without a family, so no family row is looked for.
    if (lFamilia != 0) {
        const auto f = condicoes.sFamilias.constFind(lFamilia);
        if (f != condicoes.sFamilias.cend())
            niveis[1] = *f;
    }
    if (!artigo.isEmpty()) {
        const auto a = condicoes.artigos.constFind(artigo);
        if (a != condicoes.artigos.cend()) {
            niveis[2] = a->sNiveis;
            c.dblPrecoEspecial = a->dblPreco;
        }
    }
    // Each level is settled on its own: with "A" and "B" for the third party, "C" and none for the
    // family, none and "D" for the article, the result is "C" and "D". An empty level never clears
    // one set by an earlier row.
    for (const std::optional<std::array<QString, 2>>& linha : niveis) {
        if (!linha)
            continue;
        for (std::size_t i = 0; i < 2; ++i)
            if (!(*linha)[i].isEmpty())
                c.sNiveis[i] = (*linha)[i];
    }
    return c;
}

// Reads only the rows that can matter to one article, at most one of each shape when the keys are
// not repeated. With family 0 or an empty article some of the alternatives of the WHERE become the
// same, but a row still comes back once.
ResultadoDe<CondicoesEspeciais> leCondicoesEspeciais(QSqlDatabase db, const PedidoCondicoes& p)
{
    const QString artigo = p.sArtigo.trimmed();
    // The rows of no article hold an empty text: bound as such, never as Null.
    const QString semArtigo = QStringLiteral("");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT %1 FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ? AND "
                                     "((DTE_FAM = 0 AND DTE_ART = ?) OR (DTE_FAM = ? AND DTE_ART = ?) "
                                     "OR (DTE_FAM = 0 AND DTE_ART = ?))")
                          .arg(QLatin1String(kColunasCondicoes)),
                      {p.sTipoTer, p.lCodTer, semArtigo, p.lFamilia, semArtigo, artigo}))
        return ModBD::falhaDe(q, db);
    CondicoesTerceiro lidas;
    while (q.next())
        guardaLinha(q, p.bPrecoCentesimos, lidas);
    return condicoesPara(lidas, p.lFamilia, artigo);
}

// Has three outcomes to keep apart: a failure of the query, a code that vrelesc does not hold (an
// empty optional) and a level found.
ResultadoDe<std::optional<NivelDesconto>> leNivelDesconto(QSqlDatabase db, const QString& sCodigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ESC_TIPO, ESC_PERC FROM vrelesc WHERE ESC_COD = ?"), {sCodigo}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<NivelDesconto>();
    NivelDesconto n;
    // Only "V" makes the level an amount to take off the price. Any other type, Null included,
    // makes it a discount.
    n.bValor = textoAparado(q.value(0)) == QLatin1String("V");
    n.dblValor = Dinheiro::valorGuardado(q.value(1));
    return std::optional<NivelDesconto>(n);
}

// Works out the price and the discounts without touching the database. From a base price of 10, a
// special price of 8 with tax included at 23 % gives 9.84; a first level that is an amount of 1
// lowers it to 8.84, and a second level that is a discount of 5 fills the second discount. What no
// condition sets stays as in the base.
PrecoDescontos aplicaCondicoes(const CondicoesEspeciais& c, const QHash<QString, std::optional<NivelDesconto>>& niveis,
                               const PrecoDescontos& base, bool bPrecoComIva, double dblTaxaIva)
{
    PrecoDescontos r = base;
    // A special price of 0 means that there is none, so it never makes an article free. It is
    // stored without tax, which is added here when the prices worked with include it.
    if (c.dblPrecoEspecial != 0)
        r.dblPreco = bPrecoComIva ? ModMain::ArredondaValor(c.dblPrecoEspecial * (1 + dblTaxaIva / 100), 4)
                                  : c.dblPrecoEspecial;
    for (std::size_t i = 0; i < 2; ++i) {
        const QString& codigo = c.sNiveis[i];
        // An empty level keeps the discount of the base; a level whose code is unknown sets it to
        // 0 below.
        if (codigo.isEmpty())
            continue;
        // A code missing from the hash and one stored in it as unknown both give an empty
        // optional. The caller must therefore have looked up every code in use, or a valid level
        // would count as no discount.
        const std::optional<NivelDesconto> n = niveis.value(codigo);
        if (!n)
            r.dblDescontos[i] = 0;
        else if (n->bValor)
            r.dblPreco = ModMain::ArredondaValor(r.dblPreco - n->dblValor, 4);
        else
            r.dblDescontos[i] = n->dblValor;
    }
    return r;
}

// Joins the steps for one article: reads its conditions, looks up the levels they name and applies
// them to the base. A failure on the way is returned instead of a price worked out from part of
// the conditions.
ResultadoDe<PrecoDescontos> aplicaCondicoesEspeciais(QSqlDatabase db, const PedidoCondicoes& pedido,
                                                     const PrecoDescontos& base, bool bPrecoComIva, double dblTaxaIva)
{
    // A code of 0 means no third party: the base goes back as it came, without a query.
    if (pedido.lCodTer == 0)
        return base;
    const ResultadoDe<CondicoesEspeciais> c = leCondicoesEspeciais(db, pedido);
    if (!c)
        return Resultado(c);
    // Each code is looked up once, even when both levels name it. An unknown code is stored too,
    // as an empty optional.
    QHash<QString, std::optional<NivelDesconto>> niveis;
    for (const QString& codigo : c->sNiveis) {
        if (codigo.isEmpty() || niveis.contains(codigo))
            continue;
        const ResultadoDe<std::optional<NivelDesconto>> n = leNivelDesconto(db, codigo);
        if (!n)
            return Resultado(n);
        niveis.insert(codigo, *n);
    }
    return aplicaCondicoes(*c, niveis, base, bPrecoComIva, dblTaxaIva);
}

// ---- Maintaining the rows ---------------------------------------------------------------------

namespace {

// Empty but not Null: a Null QString would be bound as SQL NULL, and a comparison with NULL finds
// no row.
const QString kVazio = QStringLiteral("");

Prompt::Mensagem semPermissao()
{
    Prompt::Mensagem m;
    m.texto = QString::fromUtf8("Você não tem permissão para alterar terceiros!");
    m.titulo = QStringLiteral("Acesso negado");
    m.icone = Prompt::Icone::Exclamacao;
    return m;
}

// Whether the user may change third parties; false with the refusal or the failure in r.
bool permite(QSqlDatabase db, qint16 utilizador, ResultadoCondicoes& r)
{
    // TemPermissao answers false both to a user without the right and when the check itself fails.
    // falha tells the two apart, so that a database error is not shown as a refusal.
    Resultado falha;
    if (Empresas::TemPermissao(db, utilizador, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Terceiros, &falha))
        return true;
    if (!falha)
        static_cast<Resultado&>(r) = falha;
    else
        r.recusar(semPermissao());
    return false;
}

ResultadoCondicoes falhaDe(const Resultado& f)
{
    return Recusas::falha<ResultadoCondicoes>(f);
}

// Runs one statement of a write; false with the failure in r.
bool escreve(QSqlDatabase db, ResultadoCondicoes& r, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (ModBD::corre(q, sql, valores))
        return true;
    // Assigns only the base part of r, so that what a derived result adds, such as the iEscritos
    // of the grouped change, keeps its value.
    static_cast<Resultado&>(r) = ModBD::falhaDe(q, db);
    return false;
}

// The number of rows a count answers; nothing (and the failure in r) when it fails.
std::optional<qint64> conta(QSqlDatabase db, ResultadoCondicoes& r, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A count always answers with one row, so a missing row is treated as a failure as well.
    if (!ModBD::corre(q, sql, valores) || !q.next()) {
        static_cast<Resultado&>(r) = ModBD::falhaDe(q, db);
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

// One write action: the permission, then the statements of corpo in one transaction.
ResultadoCondicoes escritaUnica(QSqlDatabase db, qint16 utilizador,
                                const std::function<bool(ResultadoCondicoes&)>& corpo)
{
    // The permission is checked before the transaction opens, so a refused user starts none. corpo
    // must leave the failure in r whenever it returns false, because r is then returned as it
    // stands.
    ResultadoCondicoes r;
    if (!permite(db, utilizador, r))
        return r;
    Dialecto::Transacao t(db);
    if (!t.activa())
        return falhaDe(ModBD::falhaTransacao(db, t));
    if (!corpo(r))
        return r;
    // The write counts as done only after this: a failure to confirm is reported even though every
    // statement succeeded.
    if (!t.confirma())
        return falhaDe(ModBD::falhaTransacao(db, t));
    return r;
}

// Used both to test a level and to store it, so a level of blanks only counts as empty and is
// never written as blanks.
QString nivel(const std::array<QString, 2>& n, std::size_t i)
{
    return n[i].trimmed();
}

bool ambosVazios(const std::array<QString, 2>& n)
{
    return nivel(n, 0).isEmpty() && nivel(n, 1).isEmpty();
}

} // namespace

ResultadoDe<QList<FamiliaCondicoes>> leFamilias(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COD_FAMILIA, ART_FAMILIA FROM vrelfam ORDER BY ART_FAMILIA"), {}))
        return ModBD::falhaDe(q, db);
    QList<FamiliaCondicoes> l;
    while (q.next()) {
        const qint32 codigo = static_cast<qint32>(std::llround(Dinheiro::valorGuardado(q.value(0))));
        // Family 0 means "no family": its rows would be the third party's own and article rows.
        if (codigo == 0)
            continue;
        l.append({codigo, q.value(1).isNull() ? QString() : q.value(1).toString()});
    }
    return l;
}

// The query sets no order, so the codes come as the database gives them.
ResultadoDe<QStringList> leCodigosNiveis(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ESC_COD FROM vrelesc"), {}))
        return ModBD::falhaDe(q, db);
    QStringList l;
    while (q.next())
        l.append(textoAparado(q.value(0)));
    return l;
}

// Lists the family rows and then the article rows of one third party, with their names. The outer
// joins keep a discount whose family or article is no longer in its table. Such a family comes
// with an empty code and name, since its code is taken from vrelfam; such an article keeps its
// code, which is taken from the row, and loses only the name.
ResultadoDe<DescontosTerceiro> leDescontos(QSqlDatabase db, const TitularCondicoes& t)
{
    DescontosTerceiro d;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT f.COD_FAMILIA, f.ART_FAMILIA, d.DTE_FAMD1, d.DTE_FAMD2 FROM vreldte d "
                                     "LEFT OUTER JOIN vrelfam f ON d.DTE_FAM = f.COD_FAMILIA WHERE d.DTE_TIPO = ? "
                                     "AND d.DTE_COD = ? AND d.DTE_FAM <> 0 AND d.DTE_ART = ? "
                                     "ORDER BY f.COD_FAMILIA"),
                      {t.sTipo, t.lCodigo, kVazio}))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        DescontoFamilia f;
        f.sFamilia = q.value(0).isNull() ? QString() : QString::number(std::llround(Dinheiro::valorGuardado(q.value(0))));
        f.sNome = q.value(1).isNull() ? QString() : q.value(1).toString();
        f.sNiveis = {textoAparado(q.value(2)), textoAparado(q.value(3))};
        d.familias.append(f);
    }
    // Runs on the same query object and so discards the first result, which must have been read to
    // its end by now.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT d.DTE_ART, a.ART_NOME, d.DTE_ARTD1, d.DTE_ARTD2, d.DTE_PRECO FROM vreldte d "
                                     "LEFT OUTER JOIN vrelart a ON d.DTE_ART = a.ART_COD WHERE d.DTE_TIPO = ? "
                                     "AND d.DTE_COD = ? AND d.DTE_FAM = 0 AND d.DTE_ART <> ? "
                                     "ORDER BY a.ART_COD, d.DTE_ART"),
                      {t.sTipo, t.lCodigo, kVazio}))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        DescontoArtigo a;
        a.sArtigo = textoAparado(q.value(0));
        a.sNome = q.value(1).isNull() ? QString() : q.value(1).toString();
        a.sNiveis = {textoAparado(q.value(2)), textoAparado(q.value(3))};
        a.dblPreco = Dinheiro::valorGuardado(q.value(4));
        d.artigos.append(a);
    }
    return d;
}

// A third party without a row of its own gives two empty levels, the same as a row whose levels
// are empty.
ResultadoDe<std::array<QString, 2>> leDescontosPessoais(QSqlDatabase db, const TitularCondicoes& t)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DTE_TERD1, DTE_TERD2 FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ? "
                                     "AND DTE_FAM = 0 AND DTE_ART = ?"),
                      {t.sTipo, t.lCodigo, kVazio}))
        return ModBD::falhaDe(q, db);
    std::array<QString, 2> n;
    if (q.next())
        n = {textoAparado(q.value(0)), textoAparado(q.value(1))};
    return n;
}

namespace {

// Stores the two levels of the third party's own row (DTE_TERD1/2) or of a family row
// (DTE_FAMD1/2) inside the caller's transaction; both levels empty delete the row.
bool guardaNiveis(QSqlDatabase db, ResultadoCondicoes& r, const TitularCondicoes& t, qint32 familia,
                  bool pessoal, const std::array<QString, 2>& niveis)
{
    const QVariantList chave{t.sTipo, t.lCodigo, familia, kVazio};
    const QString onde = QStringLiteral(" WHERE DTE_TIPO = ? AND DTE_COD = ? AND DTE_FAM = ? AND DTE_ART = ?");
    // A row without levels would change nothing when pricing, so it is removed. Removing a row
    // that does not exist is no failure.
    if (ambosVazios(niveis))
        return escreve(db, r, QStringLiteral("DELETE FROM vreldte") + onde, chave);
    // The count decides between inserting and updating. It runs in the transaction of the write
    // that follows.
    const std::optional<qint64> n = conta(db, r, QStringLiteral("SELECT COUNT(*) FROM vreldte") + onde, chave);
    if (!n)
        return false;
    const QString n1 = nivel(niveis, 0), n2 = nivel(niveis, 1);
    // A new row gets a value in every column: the levels of the other shapes are stored as empty
    // texts and the price as 0, so none is left Null.
    if (*n == 0)
        return escreve(db, r,
                       QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_TERD1, DTE_TERD2, "
                                      "DTE_FAMD1, DTE_FAMD2, DTE_ARTD1, DTE_ARTD2, DTE_PRECO) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {t.sTipo, t.lCodigo, familia, kVazio, pessoal ? n1 : kVazio, pessoal ? n2 : kVazio,
                        pessoal ? kVazio : n1, pessoal ? kVazio : n2, kVazio, kVazio, 0.0});
    // Only the columns of the row's own shape change, except that a family row also has its price
    // set back to 0. The new levels are bound before the key, in the order of the placeholders.
    return escreve(db, r,
                   (pessoal ? QStringLiteral("UPDATE vreldte SET DTE_TERD1 = ?, DTE_TERD2 = ?")
                            : QStringLiteral("UPDATE vreldte SET DTE_FAMD1 = ?, DTE_FAMD2 = ?, DTE_PRECO = 0"))
                       + onde,
                   QVariantList{n1, n2} + chave);
}

} // namespace

ResultadoCondicoes gravaDescontoFamilia(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                        qint32 lFamilia, const std::array<QString, 2>& sNiveis)
{
    // Family 0 with the empty article is the key of the third party's own row: without this
    // return, two empty levels would delete that row.
    if (lFamilia == 0)
        return {};
    return escritaUnica(db, utilizador,
                        [&](ResultadoCondicoes& r) { return guardaNiveis(db, r, t, lFamilia, false, sNiveis); });
}

namespace {

// Stores an article row inside the caller's transaction: a new row gets the levels and the
// price; an existing one the price and the levels (only those not empty when manterVazios).
bool guardaArtigo(QSqlDatabase db, ResultadoCondicoes& r, const TitularCondicoes& t, const QString& artigo,
                  const std::array<QString, 2>& niveis, double preco, bool manterVazios)
{
    // artigo must come trimmed and not empty. With an empty one, family 0 would lead to the third
    // party's own row, and its price would be overwritten.
    const std::optional<qint64> n =
        conta(db, r,
              QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ? AND DTE_FAM = 0 "
                             "AND DTE_ART = ?"),
              {t.sTipo, t.lCodigo, artigo});
    if (!n)
        return false;
    if (*n == 0)
        return escreve(db, r,
                       QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_TERD1, DTE_TERD2, "
                                      "DTE_FAMD1, DTE_FAMD2, DTE_ARTD1, DTE_ARTD2, DTE_PRECO) "
                                      "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {t.sTipo, t.lCodigo, artigo, kVazio, kVazio, kVazio, kVazio, nivel(niveis, 0),
                        nivel(niveis, 1), preco});
    // The statement grows with the levels to write, and valores must grow in the same order. With
    // manterVazios and the levels "A" and "", only DTE_PRECO and DTE_ARTD1 are set and DTE_ARTD2
    // keeps what it had; without manterVazios the empty level clears it. The price is written
    // either way, 0 included.
    QString sql = QStringLiteral("UPDATE vreldte SET DTE_PRECO = ?");
    QVariantList valores{preco};
    const char* colunas[2] = {", DTE_ARTD1 = ?", ", DTE_ARTD2 = ?"};
    for (std::size_t i = 0; i < 2; ++i) {
        if (manterVazios && nivel(niveis, i).isEmpty())
            continue;
        sql += QLatin1String(colunas[i]);
        valores << nivel(niveis, i);
    }
    sql += QStringLiteral(" WHERE DTE_TIPO = ? AND DTE_COD = ? AND DTE_FAM = 0 AND DTE_ART = ?");
    valores << t.sTipo << t.lCodigo << artigo;
    return escreve(db, r, sql, valores);
}

} // namespace

// Stores the price and levels of one article as a whole: what comes empty is cleared, and when
// nothing is left the row is deleted. An empty article code does nothing and is no failure.
ResultadoCondicoes gravaDescontoArtigo(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                       const QString& sArtigo, const std::array<QString, 2>& sNiveis,
                                       double dblPreco)
{
    const QString artigo = sArtigo.trimmed();
    if (artigo.isEmpty())
        return {};
    // Rounded before the test for 0, so that a price of 0.00004 counts as none and does not keep
    // an otherwise empty row alive.
    const double preco = ModMain::ArredondaValor(dblPreco, 4);
    return escritaUnica(db, utilizador, [&](ResultadoCondicoes& r) {
        if (preco == 0 && ambosVazios(sNiveis))
            return escreve(db, r,
                           QStringLiteral("DELETE FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ? AND DTE_ART = ?"),
                           {t.sTipo, t.lCodigo, artigo});
        return guardaArtigo(db, r, t, artigo, sNiveis, preco, false);
    });
}

// Family 0 and the empty article name the third party's own row. Two empty levels delete it.
ResultadoCondicoes gravaDescontosPessoais(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                          const std::array<QString, 2>& sNiveis)
{
    return escritaUnica(db, utilizador, [&](ResultadoCondicoes& r) { return guardaNiveis(db, r, t, 0, true, sNiveis); });
}

ResultadoCondicoes eliminaDescontoFamilia(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                          qint32 lFamilia)
{
    // Without this return, a family of 0 would delete the third party's own row.
    if (lFamilia == 0)
        return {};
    return escritaUnica(db, utilizador, [&](ResultadoCondicoes& r) {
        return escreve(db, r,
                       QStringLiteral("DELETE FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ? AND DTE_FAM = ? "
                                      "AND DTE_ART = ?"),
                       {t.sTipo, t.lCodigo, lFamilia, kVazio});
    });
}

ResultadoCondicoes eliminaDescontoArtigo(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                         const QString& sArtigo)
{
    const QString artigo = sArtigo.trimmed();
    // The deletion below names no family, so an empty article would match the third party's own
    // row and all its family rows at once.
    if (artigo.isEmpty())
        return {};
    return escritaUnica(db, utilizador, [&](ResultadoCondicoes& r) {
        return escreve(db, r, QStringLiteral("DELETE FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ? AND DTE_ART = ?"),
                       {t.sTipo, t.lCodigo, artigo});
    });
}

// ---- Grouped change --------------------------------------------------------------------------

ResultadoDe<QList<ArtigoAgrupado>> listaArtigosAgrupada(QSqlDatabase db, const QString& sPrefixo, qint32 lFamilia)
{
    QList<ArtigoAgrupado> l;
    // Without a family or a prefix the list is empty rather than the whole table of articles.
    if (lFamilia == 0 && sPrefixo.isEmpty())
        return l;
    QString sql = QStringLiteral("SELECT ART_COD, ART_NOME FROM vrelart WHERE ART_COD LIKE ?") + Dialecto::clausulaEscape();
    QVariantList valores{Dialecto::padraoLikeLiteral(tipoDe(db), sPrefixo, true)};
    if (lFamilia != 0) {
        // Added after the escape clause, which has to follow its LIKE directly.
        sql += QStringLiteral(" AND ART_FAM = ?");
        valores << lFamilia;
    }
    sql += QStringLiteral(" ORDER BY ART_COD");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    while (q.next())
        l.append({textoAparado(q.value(0)), q.value(1).isNull() ? QString() : q.value(1).toString()});
    return l;
}

// Gives the same price and levels to many articles of one third party, all or none: the first
// failure ends the loop and the transaction is not confirmed. An empty level leaves the stored one
// as it is, unlike in gravaDescontoArtigo. A code listed twice is written and counted twice.
ResultadoAgrupado aplicaAgrupada(QSqlDatabase db, const PedidoAgrupado& p, const std::function<void(int)>& progresso)
{
    ResultadoAgrupado r;
    if (!permite(db, p.utilizador, r))
        return r;
    // The count goes back to 0 because the articles already written are not confirmed.
    // sArtigoFalhado is left alone, so that the message can name the article at fault.
    const auto falha = [&r](const Resultado& f) {
        static_cast<Resultado&>(r) = f;
        r.iEscritos = 0;
        return r;
    };
    const double preco = ModMain::ArredondaValor(p.dblPreco, 4);
    Dialecto::Transacao t(db);
    if (!t.activa())
        return falha(ModBD::falhaTransacao(db, t));
    int feitos = 0;
    for (const QString& codigo : p.sArtigos) {
        const QString artigo = codigo.trimmed();
        // Set before the first statement for the article, so that a failure in any of them already
        // has its name.
        r.sArtigoFalhado = artigo;
        // The marked article itself: a code with "%" or "_" never reaches another article.
        const std::optional<qint64> existe =
            conta(db, r, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = ?"), {artigo});
        if (!existe)
            return falha(r);
        // A code that is not in vrelart is passed over without failing. It still counts for the
        // progress: of three codes with one unknown, progresso reaches 3 and iEscritos 2. The
        // empty code is kept out because guardaArtigo would take it for the third party's own row.
        if (*existe > 0 && !artigo.isEmpty()) {
            if (!guardaArtigo(db, r, p.titular, artigo, p.sNiveis, preco, true))
                return falha(r);
            ++r.iEscritos;
        }
        if (progresso)
            progresso(++feitos);
    }
    // Cleared before confirming, since a failure from here on belongs to no single article.
    r.sArtigoFalhado.clear();
    if (!t.confirma())
        return falha(ModBD::falhaTransacao(db, t));
    return r;
}

Prompt::Mensagem perguntaEliminarDesconto()
{
    Prompt::Mensagem m;
    m.texto = QStringLiteral("Deseja realmente eliminar este desconto?");
    m.titulo = QStringLiteral("Protector da base de dados");
    m.icone = Prompt::Icone::Pergunta;
    m.botoes = Prompt::Botoes::SimNao;
    return m;
}

Prompt::Mensagem mensagemFalhaAgrupada(const ResultadoAgrupado& r)
{
    // A number without a minus sign gets a blank in the sign's place: "5" becomes " 5", "-5"
    // stays, and a failure without a code is shown as " 0".
    QString numero = r.codigo.isEmpty() ? QStringLiteral("0") : r.codigo;
    if (!numero.startsWith(QLatin1Char('-')))
        numero.prepend(QLatin1Char(' '));
    Prompt::Mensagem m;
    m.texto = QStringLiteral("Erro # ") + numero + QStringLiteral(" foi gerado por ") + r.origem + QLatin1Char('\r')
              + r.mensagem + QLatin1Char('\r');
    // The name is missing when the failure came from opening or confirming the transaction,
    // outside the work on any article.
    if (!r.sArtigoFalhado.isEmpty())
        m.texto += QString::fromUtf8(" ao alterar o código ") + r.sArtigoFalhado;
    m.titulo = QStringLiteral("Erro");
    return m;
}

} // namespace Terceiros
