// The statement forms of the open items of the current accounts: the only place that writes in
// SQL which rows settle an item and what they sum to. The open-items routine
// (ContasCorrentes::percorreItens and the saves' tomaItem) reads through them, and so do the
// reports that list items with what settles them (the pending items, the collections, the
// settlement-request letters) and the bills list, so that a window, a report and a save never
// disagree on whether an item is settled.
//
// An item is a current-account movement that settles nothing itself: its MV_NCDL_AB is Null or
// not above 0 and its MV_NDOC_AB Null or empty. The rows that settle it are the rows of its
// party (MV_TIPO, MV_COD) that name it: MV_NCDL_AB its MV_CDL (above 0), MV_NDOC_AB its MV_DO
// and MV_DATA_AB its MV_DATA. The number is a code the program wrote, so it is matched byte for
// byte on every kind of database, never through the name collation: "L" and "l" are two numbers
// (a row naming "l" settles nothing of "L"). The settled sum is the sum of the settling rows'
// MV_VAL, whatever their side or date.
#pragma once

#include "data/Dialecto.h"

#include <QString>

namespace Regras {

// The condition that makes a row an item (" AND (... MV_NCDL_AB ...) AND (... MV_NDOC_AB ...)"),
// its columns qualified by the table name or alias given (unqualified when it is empty).
QString condicaoItem(const QString& item);

// One party's item candidates with their settled sums: the party's settling rows grouped once
// and joined to its items (one pass whatever their number); an item settled by exactly its
// value is left out already. The items are read under alias m; the columns: MV_NR, MV_DATA,
// MV_CDL, MV_DO, MV_VAL, MV_TRG, MV_DTV, the settled sum (Null when nothing settles the item)
// and, for a list, DESCR_COD and DESCR_ABRV of the item's type (alias d). The bound values: the
// party's type and code, then again its type and code. The caller adds its conditions on m and
// its order.
QString itensTerceiro(TipoBD tipo, bool lista);

// The same rule over many parties at once, for a report's one statement: a LEFT JOIN of the
// settled sums of every item of the type's parties, grouped once, as alias liq, to the items
// read under the name given (a table name or alias): liq.PAGO the sum of every settling row,
// and, when parametroAte is given, liq.PAGO_DATA the sum of the settling rows dated before that
// parameter's day (a conditional sum of the same pass). The party type is bound as the named
// parameter parametroTipo. Nulls where nothing settles the item.
QString juncaoLiquidacoes(TipoBD tipo, const QString& item, const QString& parametroTipo,
                          const QString& parametroAte = {});

// The condition (" AND NOT EXISTS (...)") that no row settles the item read under the name
// given, in full or in part: a bill "that nothing settles".
QString semLiquidacoes(TipoBD tipo, const QString& item);

// The amount of the item that a settling row (read under the name given, a table name or alias)
// settles, as a scalar subquery: the sum of the MV_VAL of the item's own movements (its party,
// type code, number byte for byte and date); Null when the item is not found.
QString valorItemLiquidado(TipoBD tipo, const QString& liquidacao);

// What the rows that settle the same item as a settling row (read under the name given, a table
// name or alias) settled before it, as a scalar subquery: the sum of their MV_VAL, 0 when none.
// The rows settle in the order of their dates, and of their creation order
// (Esquema::kOrdemMovimento) within a day.
QString valorLiquidadoAntes(TipoBD tipo, const QString& liquidacao);

// For one item given by bound values, in this order: the party's type and code, the item's
// type code (MV_CDL), its number twice and its date. Each number is compared plainly too, so
// that the index finds the rows (and a server locks those) before the exact comparison picks
// the item's own.
// The item's own movements (a condition for a WHERE over vrelmov, unqualified).
QString movimentosItem(TipoBD tipo);
// The rows that settle the item (the same).
QString liquidacoesItem(TipoBD tipo);

} // namespace Regras
