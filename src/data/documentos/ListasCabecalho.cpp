/*
 * Fills the choice lists of a document header by running fixed SELECT statements and turning rows
 * into text and code pairs. Plain code and text queries share leLista, which appends to a list the
 * caller may already have started with a blank entry. The two header readers collect failure
 * messages in falhas and carry on with the next list, while the readers for one bank, category,
 * currency or salesperson return the failure as their result. Treasury readers first ask
 * tesourariaAberta and treat a closed connection as an empty answer, not a failure.
 */
#include "data/documentos/ListasCabecalho.h"

#include "data/ResultadoBD.h"
#include "data/documentos/ConfiguracaoTipo.h"

#include <QSqlQuery>
#include <cmath>

namespace Movimentos {

namespace {

EntradaLista branco()
{
    return {};
}

// Reads a list of (code, text) rows into lista; rows whose text is Null are left out when
// semNulos. The failure's text goes to falhas.
bool leLista(QSqlDatabase db, const QString& sql, const QVariantList& valores, Lista& lista, QStringList* falhas,
             bool semNulos = false)
{
    QSqlQuery q(db);
    // Has to be set before the statement runs; the rows are read once, in order, so Qt need not
    // cache them.
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores)) {
        if (falhas)
            *falhas << ModBD::falhaDe(q, db).mensagem;
        // Nothing has been appended at this point, so a blank entry put in by the caller survives
        // a failed statement.
        return false;
    }
    while (q.next()) {
        if (semNulos && q.value(1).isNull())
            continue;
        // The query gives the code first and the text second, but EntradaLista takes the text
        // first. A new query must keep the code in column 0.
        lista << EntradaLista{textoDeCampo(q.value(1)), codigoDeCampo(q.value(0))};
    }
    return true;
}

} // namespace

ListasCabecalho leListasCabecalho(QSqlDatabase db)
{
    ListasCabecalho l;
    leLista(db, QStringLiteral("SELECT MOEDAS_COD, MOEDAS_TER FROM vrelmoe"), {}, l.moedas, &l.falhas);
    // Added before the read so that it comes first and is there even when the statement fails.
    l.pagamentos << branco();
    leLista(db, QStringLiteral("SELECT CONDE_COD, CONDE_TER FROM vrelcond"), {}, l.pagamentos, &l.falhas);
    l.expedicoes << branco();
    leLista(db, QStringLiteral("SELECT EXPEDS_COD, EXPEDS_TER FROM vrelexp"), {}, l.expedicoes, &l.falhas);
    l.vendedores << branco();
    leLista(db, QStringLiteral("SELECT VENDE_COD, VENDE_TER FROM vrelvend"), {}, l.vendedores, &l.falhas);
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip ORDER BY TIPOS_ABRV"), {})) {
            l.falhas << ModBD::falhaDe(q, db).mensagem;
        } else {
            while (q.next())
                l.tiposTerceiro << textoDeCampo(q.value(0));
        }
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The limit is exclusive: code 999 is listed, 1000 is not.
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT DESCR_COD, DESCR_ABRV, DESCR_NOME FROM vreldoccco WHERE DESCR_COD < ? "
                                         "ORDER BY DESCR_NOME, DESCR_ABRV"),
                          {1000})) {
            l.falhas << ModBD::falhaDe(q, db).mensagem;
        } else {
            while (q.next())
                l.liquidacoes << EntradaLista{textoDeCampo(q.value(2)) + QStringLiteral(" (") + textoDeCampo(q.value(1)) + QLatin1Char(')'),
                                              codigoDeCampo(q.value(0))};
        }
    }
    l.armazens << branco();
    {
        // Read into a temporary list because leLista can leave out rows by Null text but not by
        // code; a stored warehouse 0 would otherwise appear beside the blank entry.
        Lista todos;
        if (leLista(db, QStringLiteral("SELECT ARZ_COD, ARZ_NOME FROM vrelarm ORDER BY ARZ_COD"), {}, todos, &l.falhas))
            for (const EntradaLista& e : std::as_const(todos))
                if (e.codigo != 0)
                    l.armazens << e;
    }
    return l;
}

int indiceLiquidacao(const Lista& liquidacoes, const std::optional<QString>& ultimoUsado)
{
    if (liquidacoes.isEmpty())
        return -1;
    const qint64 c = ultimoUsado ? codigoDeCampo(*ultimoUsado) : 0;
    // With codes 5, 12 and 7, a last used "12" gives index 1; "99" is not found and falls through
    // to index 0, as do "0" and a missing value.
    if (c > 0)
        if (const int i = primeiroIndice(liquidacoes, c); i >= 0)
            return i;
    return 0;
}

bool tesourariaAberta(const QSqlDatabase& tesouraria)
{
    return tesouraria.isValid() && tesouraria.isOpen();
}

ListasTesouraria leListasTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria)
{
    ListasTesouraria l;
    if (!tesourariaAberta(tesouraria))
        return l;
    // Set before any statement runs, so a failed read still reports a linked treasury, with the
    // reason in falhas.
    l.ligada = true;
    {
        // The default category and sub-category come from the company database, unlike the lists
        // below. Only the first row is used; without one both stay 0.
        QSqlQuery q(empresa);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT dscat, dsscat FROM vrelprmstk"), {}))
            l.falhas << ModBD::falhaDe(q, empresa).mensagem;
        else if (q.next()) {
            l.dblCategoria = valorNumerico(q.value(0));
            l.dblSubCategoria = valorNumerico(q.value(1));
        }
    }
    l.bancos << branco();
    leLista(tesouraria, QStringLiteral("SELECT CodB, NomeB FROM bancai ORDER BY NomeB"), {}, l.bancos, &l.falhas, true);
    // Unlike the banks, categories get no blank entry, and those with a Null name are kept.
    leLista(tesouraria, QStringLiteral("SELECT CodCat, NomeCat FROM categs"), {}, l.categorias, &l.falhas);
    return l;
}

ResultadoDe<Lista> leContas(QSqlDatabase tesouraria, qint64 banco)
{
    Lista l;
    if (!tesourariaAberta(tesouraria))
        return l;
    QStringList falhas;
    // leLista adds one message when it returns false, so the first entry of the local list is this
    // statement's failure.
    if (!leLista(tesouraria, QStringLiteral("SELECT CodC, NomeC FROM contas WHERE BancoC = ? ORDER BY NomeC"), {banco}, l,
                 &falhas, true))
        return Resultado::falha(falhas.value(0));
    return l;
}

ResultadoDe<Lista> leSubCategorias(QSqlDatabase tesouraria, qint64 categoria)
{
    Lista l;
    if (!tesourariaAberta(tesouraria))
        return l;
    QStringList falhas;
    // Sub-categories with a Null name stay in the list, as semNulos keeps its default of false.
    if (!leLista(tesouraria, QStringLiteral("SELECT CodSCat, NomeSCat FROM scategs WHERE CodCat = ?"), {categoria}, l,
                 &falhas))
        return Resultado::falha(falhas.value(0));
    return l;
}

ResultadoDe<std::optional<Moeda>> leMoeda(QSqlDatabase db, qint64 codigoMoeda)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_ARRD, MOEDAS_CAMB FROM vrelmoe WHERE MOEDAS_COD = ?"), {codigoMoeda}))
        return ModBD::falhaDe(q, db);
    // Stays empty when no row matches, which callers can tell apart from a failed statement. The
    // decimals are rounded, not cut: 1.9999 gives 2. The rate is kept as a QVariant so that Null
    // differs from 0.
    std::optional<Moeda> r;
    if (q.next())
        r = Moeda{int(std::lround(valorNumerico(q.value(0)))), q.value(1)};
    return r;
}

ResultadoDe<double> leComissaoVendedor(QSqlDatabase db, qint64 codigoVendedor)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT VENDE_COM FROM vrelvend WHERE VENDE_COD = ?"), {codigoVendedor}))
        return ModBD::falhaDe(q, db);
    // An unknown salesperson, a Null commission and a stored 0 all give 0.0; only a failed
    // statement is reported differently.
    if (q.next() && !q.value(0).isNull())
        return valorNumerico(q.value(0));
    return 0.0;
}

} // namespace Movimentos
