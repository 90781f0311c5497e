// Filling a line of the document editor from an article: the article found by the code, the
// description or a barcode typed into the line, refused when it is deactivated or its stock was
// verified on or after the document's date; then its code, description, VAT rate, default
// discounts and withholding, and its price and discounts by the kind of the document:
//  - entries, purchases and warehouse transfers ("E", "C", "T"): the article's last price in a
//    document of the same kind letter, in the document's currency;
//  - sales, exits and orders ("V", "S", "N"): the article's price at the third party's price
//    level, then the third party's special price and discount levels, the commission of the
//    article and its last purchase cost;
//  - any other kind: no price.
// The article's own prices (its levels, its fixed cost, a special price) are in the base
// currency: a document in another currency gets them at its rate.
// A type whose default price is the fixed cost (DOC_PRECO 1) takes the article's ART_PRCF.
//
// Every price a line receives is in the document's price mode: in a document whose prices
// include VAT, a price that comes without VAT (the article's net prices, its fixed cost, a
// special price, a last price, a composite article's) is shown with the line's VAT rate, rounded
// to 4 decimals.
//
// The service reads the database and answers the filled line; the editor shows the refusal
// messages and writes the line into its grid.
#pragma once

#include "base/Resultado.h"
#include "data/documentos/LinhasMovimento.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace Movimentos {

// An article as the filling reads it (vrelart); empty fields are 0.
struct ArtigoLinha {
    QString sCodigo;                       // ART_COD
    QString sNome;                         // ART_NOME
    std::array<double, 3> dblPrecos{};     // ART_PRC1, ART_PRC2, ART_PRC3
    double dblDesc1 = 0;                   // ART_DESC1
    double dblDesc2 = 0;                   // ART_DESC2
    double dblIva = 0;                     // ART_IVA
    double dblIvaIncluido = 0;             // ART_IVA_INC: the rate its stored prices include
    double dblComissao = 0;                // ART_COMIS
    qint32 lFamilia = 0;                   // ART_FAM
    int iTipoA = 0;                        // TipoA: 1 takes the header's withholding
    std::optional<double> dblPrecoCusto;   // ART_PRCF; nothing when it has none
};

// The document the line belongs to.
struct ContextoLinha {
    int iTipoDoc = 0;                 // the document type (DOC_COD)
    QString sTipoTer;                 // the third party's type and code
    qint32 lCodTer = 0;
    int iNivelPreco = 0;              // the third party's price level (1 to 3; any other is 1)
    bool bIsentoIVA = false;          // the third party is exempt from VAT
    bool bPrecoComIva = false;        // the document's prices include VAT
    double dblRetencao = 0;           // the header's withholding rate
    QDate dData;                      // the document's date
    qint64 iMoeda = 0;                // the document's currency
    QVariant vCambio;                 // and its rate
    int iDecimais = 2;                // the decimals of its amounts
    bool bPrecoCentesimos = false;    // special prices stored as hundredths (the "MFOCUS" kind)
};

// A code that is neither an article nor a barcode, offered as a composite code: the article it
// made, or nothing when it is none (its own messages are the callback's).
using ArtigoDinamico = std::function<ResultadoDe<std::optional<ArtigoLinha>>(const QString& codigo)>;

struct LinhaPreenchida {
    LinhaMovimento linha;             // the line, filled or as the refusal leaves it
    bool bCodigoInexistente = false;  // refused: the code is no article (the grid keeps the focus)
    bool bArtigo = false;             // an article was found and the line filled from it
    // The working values of the filling.
    double dblPrecoArt = 0;           // the article's price in the document's price mode and currency
    double dblComissaoArt = 0;
    qint32 lFamiliaArt = 0;
};

// Fills the line from the article named by its code (coluna 0) or by its description (any
// other column), or by the code read as a barcode. verificaArtigo: the code was typed in the
// code column, so that a deactivated article, and one whose stock is verified on or after the
// document's date, is refused (code and description are emptied, nothing else changes). A code
// found nowhere is offered to dinamico (when given); when that finds nothing either, code,
// description and withholding are emptied and the line is refused (bCodigoInexistente). A
// refusal carries the line as it leaves it besides its message. A description found nowhere with
// no code leaves the line as it was.
ResultadoDe<LinhaPreenchida> preenche(QSqlDatabase db, const ContextoLinha& contexto, const LinhaMovimento& linha,
                                      int coluna, bool verificaArtigo, const ArtigoDinamico& dinamico = {});

// The article of exactly this code (no barcode, no composite code); nothing when none.
ResultadoDe<std::optional<ArtigoLinha>> leArtigoLinha(QSqlDatabase db, const QString& codigo);

// The price choice of a line's price cell: the article's three price levels in this order, each
// rounded to 4 decimals and left out when 0. A price that includes a VAT rate (ART_IVA_INC) is
// taken back to net whatever the document's mode; otherwise, in a document whose prices include
// VAT, the article's rate is added. An exempt third party sees the stored prices. No article:
// an empty list.
ResultadoDe<QList<double>> precosEscolha(QSqlDatabase db, const QString& codigo, bool bIsentoIVA, bool bPrecoComIva);

// Whether a document line may change the article's description (ART_DES_ALTERA "S", any
// case); nothing when no article has the code.
ResultadoDe<std::optional<bool>> descricaoAlteravel(QSqlDatabase db, const QString& codigo);

// The messages of the refusals, with the title of the first two.
QString textoArtigoDesactivado();
QString textoArtigoConferido();
QString textoArtigoInexistente(const QString& codigo);
QString tituloRecusaArtigo();

} // namespace Movimentos
