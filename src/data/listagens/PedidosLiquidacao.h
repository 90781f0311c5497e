// Settlement-request letters: a third party's current-account items of a period (debits and
// credits, settled in full, in part or not at all, each with what settles it as PAGO), run
// through a letter layout of the layouts folder that the user chooses, with the script object
// "VBCode" for the company's details. The layout gets its rows from the program.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/documentos/ValoresLayout.h"
#include "data/listagens/CartasTerceiros.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace Listagens {

struct FiltroPedidos {
    FiltroContas terceiros;      // the type and the range of parties
    QDate de, ate;               // the items' dates, both days included
    bool soVencidos = false;     // "Só vencidos"
    QDate hoje;                  // overdue against this day
};

// The statement of the items, one row per movement (identical movements stay apart), with
// the columns the letter layouts read: MV_TIPO, MV_COD, contrter, NOMETER, MORADA1TER to
// MORADA3TER, FAXTER, contactoter, MV_DATA, DESCR_ABRV, MV_DO, MV_DTV, MV_TRG, MV_VAL, PAGO
// (Null when nothing settles the item), CONDE_TER, CONDE_DIA, CODMOEDATER, MOEDAS_TER,
// MOEDAS_CAMB, MOEDAS_ARRD, MV_NDOC_AB, MV_NCDL_AB, PAISES_TER, ZONAS_TER, VENDE_TER. The
// parties follow each other by code and name (range by code) or by name and code (the others).
ConsultaNomeada consultaPedidos(TipoBD tipo, const FiltroPedidos& f);

// Whether an item is overdue on hoje: due (MV_DTV) before it, or, without a due date, its date
// plus the days of its payment term before it; without either it never is.
bool itemVencido(const QVariant& vencimento, const QVariant& data, const QVariant& diasPrazo, const QDate& hoje);

// Each row the letters get adds VALOR, LIQUIDADO and ABERTO: the item's amount, what settles
// it and what is left open, signed by its side (a credit negative) in the party's currency, so
// that a letter's totals are what the party owes.
// The letters, ready to run: the layout (a bare file name in the layouts folder) over the
// items, "Só vencidos" leaving out the others, the script object answering from valores (the
// company's details). A letter asks for payment: a party whose listed items leave nothing open,
// or leave it in credit, gets none. A missing or unreadable layout is refused with a message.
ResultadoDe<Relatorios::PreparacaoRelatorio> pedidosLiquidacao(QSqlDatabase db, const FiltroPedidos& f,
                                                               const QString& pastaLayouts, const QString& layout,
                                                               const Movimentos::ValoresLayout& valores);

// "PedLiq.txt" in the program's folder: one line, the layout last chosen. Reading gives the
// line exactly as written (empty when the file is missing or empty).
QString leLayoutPedidos(const QString& pastaPrograma);
bool gravaLayoutPedidos(const QString& pastaPrograma, const QString& layout);

} // namespace Listagens
