/*
 * Reads the coded lists offered by the third party record and looks up or adds postal codes. The
 * lists share one reader that collects failures instead of stopping, while the postal functions
 * return theirs to the caller. Adding a postal code uses the lookup inside its own transaction.
 */
#include "data/terceiros/ListasTerceiro.h"

#include "base/Campos.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"

#include <QSqlQuery>
#include <cmath>

namespace Terceiros {

namespace {

// The blank entry and then the (code, text) rows of a statement.
ModBD::Lista leLista(QSqlDatabase db, const QString& sql, QStringList& falhas)
{
    // The blank entry goes in before the statement runs, so the early return on failure still
    // hands back a usable list.
    ModBD::Lista l{ModBD::EntradaLista{}};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, {})) {
        falhas << ModBD::falhaDe(q, db).mensagem;
        return l;
    }
    // Each statement must select the code first and the text second. The code is read as a number
    // and rounded to the nearest integer, and a null text becomes an empty one.
    while (q.next())
        l << ModBD::EntradaLista{q.value(1).isNull() ? QString() : q.value(1).toString(),
                                      qint64(std::llround(Campos::valorNumerico(q.value(0))))};
    return l;
}

} // namespace

Listas leListas(QSqlDatabase db)
{
    // Every statement runs whatever happened to the ones before it, and each failure adds its own
    // message to falhas.
    Listas l;
    l.expedicoes = leLista(db, QStringLiteral("SELECT EXPEDS_COD, EXPEDS_TER FROM vrelexp"), l.falhas);
    l.bancos = leLista(db, QStringLiteral("SELECT BANCOS_COD, BANCOS_TER FROM vrelban"), l.falhas);
    l.paises = leLista(db, QStringLiteral("SELECT PAISES_COD, PAISES_TER FROM vrelpai"), l.falhas);
    l.zonas = leLista(db, QStringLiteral("SELECT ZONAS_COD, ZONAS_TER FROM vrelzon"), l.falhas);
    l.moedas = leLista(db, QStringLiteral("SELECT MOEDAS_COD, MOEDAS_TER FROM vrelmoe"), l.falhas);
    l.vendedores = leLista(db, QStringLiteral("SELECT VENDE_COD, VENDE_TER FROM vrelvend"), l.falhas);
    l.isencoes = leLista(db, QStringLiteral("SELECT ISIVA_COD, ISIVA_TER FROM vrelisiva"), l.falhas);
    l.pagamentos = leLista(db, QStringLiteral("SELECT CONDE_COD, CONDE_TER FROM vrelcond"), l.falhas);
    l.cobradores = leLista(db, QStringLiteral("SELECT COBRE_COD, COBRE_TER FROM vrelcob"), l.falhas);
    return l;
}

ResultadoDe<std::optional<QString>> localidadePostal(QSqlDatabase db, int codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT CPL_LOCAL FROM vrelcpl WHERE CPL_COD = ?"), {codigo}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<QString>();
    // Three outcomes stay distinct: a failed statement, no row (empty optional), and a row whose
    // locality is null (an optional holding empty text).
    return std::optional<QString>(q.value(0).isNull() ? QString() : q.value(0).toString());
}

ResultadoDe<bool> acrescentaPostal(QSqlDatabase db, int codigo, const QString& localidade)
{
    // Opened before the lookup so that the check and the insert belong to the same transaction.
    // The early returns below leave without confirming it.
    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    const ResultadoDe<std::optional<QString>> ha = localidadePostal(db, codigo);
    if (!ha)
        return Resultado(ha);
    // Tests whether the row exists, not whether it has text: a code stored with an empty locality
    // also counts as present and isn't filled in.
    if (*ha)
        return false;
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("INSERT INTO vrelcpl (CPL_COD, CPL_LOCAL) VALUES (?, ?)"), {codigo, localidade}))
        return ModBD::falhaDe(q, db);
    // True is returned only after the commit succeeds; a failed commit is reported as a failure
    // even though the INSERT ran.
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return true;
}

} // namespace Terceiros
