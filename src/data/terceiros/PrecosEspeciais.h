// The special conditions of a third party: its special prices and its discount levels
// (vreldte), kept per third party for the third party as a whole, for a family of articles and
// for one article, and the discount levels themselves (vrelesc). Sales lines take their price
// and discounts through them; the third party's record maintains the rows.
//
// A third party is named by its type and code (DTE_TIPO, DTE_COD), so that a customer and a
// supplier with the same code never share conditions.
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace Terceiros {

// The article a line is for, of one third party.
struct PedidoCondicoes {
    QString sTipoTer;               // DTE_TIPO
    qint32 lCodTer = 0;             // DTE_COD
    qint32 lFamilia = 0;            // the article's family (0: none, no family row is read)
    QString sArtigo;                // the article's code
    bool bPrecoCentesimos = false;  // special prices stored as hundredths in their first 8 characters
};

// What the third party's rows give for the article: for each of the two discount positions the
// level code of the article's row, else of its family's row, else of the third party's own row
// (empty when none gives one); and the article row's special price (0 when none).
struct CondicoesEspeciais {
    std::array<QString, 2> sNiveis;
    double dblPrecoEspecial = 0;

    bool operator==(const CondicoesEspeciais&) const = default;
};
ResultadoDe<CondicoesEspeciais> leCondicoesEspeciais(QSqlDatabase db, const PedidoCondicoes& pedido);

// A discount level: an amount taken off the unit price (ESC_TIPO "V", exactly) or a percentage.
struct NivelDesconto {
    bool bValor = false;
    double dblValor = 0;   // ESC_PERC: the amount or the percentage

    bool operator==(const NivelDesconto&) const = default;
};
// Nothing when no level has the code.
ResultadoDe<std::optional<NivelDesconto>> leNivelDesconto(QSqlDatabase db, const QString& sCodigo);

// The unit price and the two discounts (percent) of a line.
struct PrecoDescontos {
    double dblPreco = 0;
    std::array<double, 2> dblDescontos{};

    bool operator==(const PrecoDescontos&) const = default;
};

// The price and discounts of a sales line once the third party's conditions apply to the
// article's own (base: the article's price in the document's price mode and its default
// discounts). A special price that is not 0 replaces the price; shown in a document whose
// prices include VAT, it is taken there with the rate given (rounded to 4 decimals). Then, for
// each position that has a level code: a level that does not exist makes its discount 0, an
// amount level takes its amount off the price (the discount stays), a percentage level
// becomes the position's discount. A third party of code 0 (none chosen) has no conditions.
ResultadoDe<PrecoDescontos> aplicaCondicoesEspeciais(QSqlDatabase db, const PedidoCondicoes& pedido,
                                                     const PrecoDescontos& base, bool bPrecoComIva,
                                                     double dblTaxaIva);

} // namespace Terceiros
