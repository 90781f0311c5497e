/*
 * Reads the choices of the filter windows as pairs of text and code, one SELECT for each list.
 * Lists with a single text column share one helper; the current-account document types join two
 * columns into their text and so read their own rows. In both cases an error while running or
 * fetching fails the whole call, so a caller never gets part of a list.
 */
#include "data/listagens/ListasFiltro.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

namespace {

// The text must be the first column and, when comCodigo is true, the code the second. The values
// fill the question marks in order.
ResultadoDe<ModBD::Lista> leListaFiltro(QSqlDatabase db, const QString& sql, const QVariantList& valores, bool comCodigo)
{
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep them; this has to be
    // set before the query runs.
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    ModBD::Lista l;
    // A row with a null name is kept with an empty text, and a null code becomes 0.
    while (q.next())
        l.append({q.value(0).isNull() ? QString() : q.value(0).toString(), comCodigo ? q.value(1).toLongLong() : 0});
    // next() returns false both after the last row and on an error, so only this test tells a
    // complete list from one cut short.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return l;
}

} // namespace

ResultadoDe<ModBD::Lista> leLista(QSqlDatabase db, ListaFiltro lista)
{
    switch (lista) {
    case ListaFiltro::TiposTerceiro:
        return leListaFiltro(db, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip"), {}, false);
    case ListaFiltro::Paises:
        // The code after the name gives entries with equal names a fixed order.
        return leListaFiltro(db, QStringLiteral("SELECT PAISES_TER, PAISES_COD FROM vrelpai ORDER BY PAISES_TER, PAISES_COD"),
                             {}, true);
    case ListaFiltro::Vendedores:
        return leListaFiltro(db, QStringLiteral("SELECT VENDE_TER, VENDE_COD FROM vrelvend ORDER BY VENDE_TER, VENDE_COD"),
                             {}, true);
    case ListaFiltro::Zonas:
        return leListaFiltro(db, QStringLiteral("SELECT ZONAS_TER, ZONAS_COD FROM vrelzon ORDER BY ZONAS_TER, ZONAS_COD"),
                             {}, true);
    case ListaFiltro::TiposFornecedor:
        return leListaFiltro(db, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip WHERE TIPOS_TIPO = ?"),
                             {QStringLiteral("F")}, false);
    case ListaFiltro::Familias:
        return leListaFiltro(
            db, QStringLiteral("SELECT ART_FAMILIA, COD_FAMILIA FROM vrelfam ORDER BY ART_FAMILIA, COD_FAMILIA"), {}, true);
    case ListaFiltro::Grupos:
        return leListaFiltro(db, QStringLiteral("SELECT nomegf, codgf FROM vrelgrupos ORDER BY nomegf, codgf"), {}, true);
    case ListaFiltro::TiposCliente:
        return leListaFiltro(db, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip WHERE TIPOS_TIPO = ? ORDER BY TIPOS_ABRV"),
                             {QStringLiteral("C")}, false);
    case ListaFiltro::Moedas:
        return leListaFiltro(db, QStringLiteral("SELECT MOEDAS_TER, MOEDAS_COD FROM vrelmoe"), {}, true);
    case ListaFiltro::Armazens:
        return leListaFiltro(db, QStringLiteral("SELECT ARZ_NOME, ARZ_COD FROM vrelarm ORDER BY ARZ_COD"), {}, true);
    // A row with "FT", "Fatura" and 1001 becomes the text "(FT) Fatura" with code 1001.
    case ListaFiltro::DocumentosConta: {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DESCR_ABRV, DESCR_NOME, DESCR_COD FROM vreldoccco ORDER BY DESCR_COD"), {}))
            return ModBD::falhaDe(q, db);
        ModBD::Lista l;
        while (q.next())
            l.append({QStringLiteral("(") + q.value(0).toString() + QStringLiteral(") ") + q.value(1).toString(),
                      q.value(2).toLongLong()});
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
        return l;
    }
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return Resultado::falha(QStringLiteral("Lista desconhecida."));
}

// The type is whatever the caller gives, not only a supplier's; one that no third party has yields
// an empty list, not a failure.
ResultadoDe<ModBD::Lista> leFornecedores(QSqlDatabase db, const QString& tipo)
{
    return leListaFiltro(db, QStringLiteral("SELECT NOMETER, CODTER FROM vrelter WHERE TIPOTER = ? ORDER BY NOMETER, CODTER"),
                         {tipo}, true);
}

} // namespace Listagens
