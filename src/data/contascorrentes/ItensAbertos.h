// The open items of the current accounts: the one rule that every window, report and save asks
// what a third party still owes or is owed. Which rows are items, which rows settle one and how
// the settled sum is read in SQL are the statement forms of Regras (data/regras/ItensAbertosSql.h):
// the numbers are matched byte for byte on every kind of database ("E" and "e" are two numbers).
//
// The open amount is the item's MV_VAL rounded to 2 decimals less the settled sum rounded to 2
// decimals, and an item whose open amount is 0 is settled. Identical movements stay apart, each
// against the whole sum of the rows that name them. The open amount is unsigned here: each
// caller signs it by its own rule (the party's kind and the item's side).
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>

namespace ContasCorrentes {

// What names an item, and what a settling row names: its current-account type, number and date.
struct IdentidadeItem {
    int iCdl = 0;          // MV_CDL of the item (a document type plus 1000 for a document)
    QString sNumero;       // MV_DO
    QDate dData;           // MV_DATA

    bool operator==(const IdentidadeItem&) const = default;
};

// One open item (one movement).
struct ItemAberto {
    QVariant vChave;          // MV_NR
    IdentidadeItem id;
    QString sAbreviatura;     // DESCR_ABRV of its current-account type; empty when none
    int iCodTipo = 0;         // DESCR_COD; 0 when the type has no vreldoccco row
    QDate dVencimento;        // MV_DTV; invalid when it has none
    int iLado = 0;            // MV_TRG: 0 a debit, 1 a credit (Null a debit)
    double dblValor = 0;      // MV_VAL as stored, unrounded
    double dblLiquidado = 0;  // the settled sum as stored (0 when nothing settles it)
    double dblAberto = 0;     // the open amount, never 0
};

} // namespace ContasCorrentes

// Their members move in memory as they are: a long list grows without moving them one by one.
Q_DECLARE_TYPEINFO(ContasCorrentes::IdentidadeItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ContasCorrentes::ItemAberto, Q_RELOCATABLE_TYPE);

namespace ContasCorrentes {

// Which items: every open one, or only those overdue on a day.
struct FiltroItens {
    // Only the items due before this day: MV_DTV before it, or, without MV_DTV, MV_DATA plus
    // diasPrazo before it.
    std::optional<QDate> vencidosAntesDe{};
    qint64 diasPrazo = 0;
    // Only the items dated on or before this day (what settles them counts whatever its date).
    std::optional<QDate> ateData{};
};

// The statement of a party's item candidates with their settled sums, and its bound values:
// one scan of the party's movements, the settled sums grouped once; an item settled by exactly
// its value is left out already. The columns: MV_NR, MV_DATA, MV_CDL, MV_DO, MV_VAL, MV_TRG,
// MV_DTV, the settled sum, DESCR_COD and DESCR_ABRV; the rows in the order of date, type
// abbreviation, number and key.
struct Consulta {
    QString sql;
    QVariantList valores;
};
Consulta consultaItens(TipoBD tipo, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro = {});

// The open amount of an item from its value and settled sum as held in one currency: the
// difference of the two, each as given (already rounded by the caller), cleared of the
// subtraction's binary noise at the decimals given.
double abertoDe(double valor, double liquidado, int casas);

// Hands the open items of a party to visita, one by one, in the order above; visita answers
// false to stop.
Resultado percorreItens(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro,
                        const std::function<bool(ItemAberto&&)>& visita);
// The same as a list.
ResultadoDe<QList<ItemAberto>> leItens(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                       const FiltroItens& filtro = {});
// Whether the party has an open item (under the filter).
ResultadoDe<bool> temItens(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const FiltroItens& filtro = {});

// One item as it stands now, inside a save's transaction: its movements (identical ones add up)
// and the rows that settle it are read locked, so that a desk settling it at the same time
// waits for the save to end and then sees its rows. Outside a transaction (a check before the
// save) a plain read of what is committed: it neither waits for nor is aborted by a desk
// settling the item.
struct SituacaoItem {
    int iLado = 0;            // MV_TRG of its first movement (in key order)
    double dblValor = 0;      // the sum of its movements' MV_VAL, each rounded to 2 decimals
    double dblLiquidado = 0;  // the settled sum as stored
    int iLiquidacoes = 0;     // how many rows settle it (one or more: its document is "paid")

    // The open amount, unsigned as above: the value less the settled sum rounded to 2 decimals.
    double aberto() const;
    // The same with part of the settled sum left out: a save's own earlier rows, which it
    // replaces.
    double abertoSem(double dblProprio) const;
};
// Nothing when the party has no such item.
ResultadoDe<std::optional<SituacaoItem>> leItemBloqueado(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                                         const IdentidadeItem& item);

// The settling write of one item, inside a save's transaction: the change counter of the item's
// own movements (MV_ALTERACOES) raised, then the item read as leItemBloqueado reads it. Every
// save that settles or unsettles an item (a receipt, a settlement document, and their
// cancelling), changes a posted document or cancels one goes through here for each item it
// touches, before it judges the item, in one order (the items sorted by their identity), so
// that two such saves of one item always write one common row: on one server the second waits
// for the first to end and then reads what it stored; on a Galera cluster, where a lock holds
// only on its own node, the cluster certifies the two writes of that row against each other and
// aborts one, which the save runs again. Nothing when the party has no such item (nothing is
// written then).
ResultadoDe<std::optional<SituacaoItem>> tomaItem(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                                  const IdentidadeItem& item);

// An item of a party, ordered by party and identity (the order in which a save takes them).
struct ItemTerceiro {
    QString sTipoTer;
    qint32 lCodTer = 0;
    IdentidadeItem item;

    bool operator<(const ItemTerceiro& o) const;
    bool operator==(const ItemTerceiro&) const = default;
};
// tomaItem for each item once, in that order; each item with what tomaItem read of it.
ResultadoDe<std::map<ItemTerceiro, std::optional<SituacaoItem>>> tomaItens(QSqlDatabase db,
                                                                          const QList<ItemTerceiro>& itens);

// Whether a row settles the item, in full or in part (a document so settled is "paid").
ResultadoDe<bool> itemLiquidado(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const IdentidadeItem& item);

} // namespace ContasCorrentes
