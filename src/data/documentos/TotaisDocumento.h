// The totals of a commercial or stock document and its nine VAT buckets, computed from its
// lines: the merchandise value, the line and global discounts, the base and VAT of each rate,
// the withholding and the document total.
//
// It is the one computation of the document's amounts: the editor shows what it answers and
// saving stores the same figures, so that a document never shows one VAT and stores another.
// Each bucket's VAT is taken on its base rounded to the currency's decimals, and the totals are
// the sums of the rounded bucket figures.
//
// The lines are read as the editor holds them (quantity, unit price in the document's price
// mode, the two line discounts, the VAT rate and the withholding rate; an empty cell counts as
// 0). Nothing else is read and nothing is written: the service needs no window and no database.
#pragma once

#include "data/documentos/LinhasMovimento.h"

#include <QString>
#include <array>
#include <vector>

namespace Movimentos {

// The header stores nine sets of bucket columns (TBINC_TD_n, TBTAX_TD_n, TBIVA_TD_n).
inline constexpr int kEscaloesIva = 9;

// One VAT bucket: every line of one rate.
struct EscalaoIva {
    double dblTaxa = 0;         // the rate in percent; 0 in a free bucket
    double dblIncidencia = 0;   // the base after line and global discounts, rounded to the currency
    double dblIVA = 0;          // the VAT on that base, rounded to the currency

    bool operator==(const EscalaoIva&) const = default;
};

struct TotaisDocumento {
    // Buckets in the order their rates first appear among the lines.
    std::array<EscalaoIva, kEscaloesIva> escaloes{};
    // The rates met once the nine buckets were taken: their amounts are in the totals below,
    // but the header has no place for them, so the document cannot be saved.
    std::vector<EscalaoIva> excedentes;
    double dblDescontoLinhas = 0;    // DSCLIN_TD
    double dblDescontoGlobal = 0;    // DSCFIN_TD
    double dblTotalIncidencia = 0;   // TOTINC_TD
    double dblTotalIVA = 0;          // TOTIVA_TD
    double dblTotalMercadoria = 0;   // ILIQ_TD: before any discount
    double dblTotalDocumento = 0;    // LIQU_TD: base + VAT; the withholding is not subtracted
    double dblRetencao = 0;          // ValRet
    int iDecimais = 2;               // the decimals every amount is rounded to

    bool excedeEscaloes() const { return !excedentes.empty(); }
    bool operator==(const TotaisDocumento&) const = default;
};

// What the computation takes besides the lines.
struct ParametrosTotais {
    bool bPrecoComIva = false;   // the unit prices include VAT
    int iDecimais = 2;           // decimals of the document's currency
    double dblDesc1 = 0;         // the two global discounts, percent
    double dblDesc2 = 0;
};

// The computation, in this order: each line's gross value is quantity x price rounded to 2
// decimals (taken back to net with its rate, to 4 decimals, when prices include VAT), less its
// two discounts in cascade (each rounded to the currency); the line goes to the bucket of its
// rate, else to the first bucket whose base is still exactly 0 (a line of no value, such as an
// empty or text-only row, to none when there is none: it never makes a tenth rate); its
// withholding is its rate on that net value. Then each bucket loses the two global discounts in
// cascade (each on the base rounded to the currency, and rounded itself) and its VAT is its rate
// on its rounded base. Every amount answered is rounded to the currency's decimals.
TotaisDocumento CalculaValorTotal(const std::vector<LinhaMovimento>& linhas, const ParametrosTotais& parametros);
// The same over the lines of the editor, in their price mode and decimals.
TotaisDocumento CalculaValorTotal(const ModeloLinhas& linhas, double dblDesc1, double dblDesc2);

// Why a document whose lines have more than nine VAT rates cannot be saved.
QString textoEscaloesExcedidos(const TotaisDocumento& totais);

} // namespace Movimentos
