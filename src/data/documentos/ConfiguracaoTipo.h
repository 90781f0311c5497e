// What the document editor needs to know of its document type: the kind of document that a
// movement type opens (caption, type of third party of a new document), and the set-up that
// the line entry, the stock check and saving read (price mode, negative-stock control,
// repeated-article warning, the last stock closing, the sign of the stock effect and the
// production follow-up).
#pragma once

#include "base/Campos.h"
#include "base/Resultado.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace Movimentos {

// The kinds of document of the editor.
enum TipoMovimento : int {
    MovVendas = 1,
    MovCompras = 2,
    MovEntradas = 3,
    MovSaidas = 4,
    MovTransferencias = 5,
    MovEncomendas = 6,
    MovAbertura = 8
};

// The editor's caption for a kind ("Vendas", "Compras", ...); empty for a kind that is none.
QString legendaTipoMovimento(int tipoMov);
// The kind of a movement type DOC_TIPO (compared upper-cased): "V" 1, "C" 2, "E" 3, "S" 4,
// "T" 5, "N" 6, "A" 8; nothing for any other.
std::optional<int> tipoMovimentoDe(const QString& docTipo);
// The first letter of the type of third party a new document of the kind takes: "F" for
// purchases, entries and opening stock, "C" for the other kinds; empty outside 1 to 8.
QString letraTipoTerceiro(int tipoMov);

// The row of a document type as an opening of the editor reads it.
struct TipoAbertura {
    QString docTipo;             // DOC_TIPO, upper-cased
    bool bPrecoComIva = false;   // doc_iva is 1
    std::optional<int> tipoMov;  // the kind of docTipo
};
// Nothing when the type does not exist.
ResultadoDe<std::optional<TipoAbertura>> leTipoAbertura(QSqlDatabase db, int tipoDoc);

struct ConfiguracaoTipo {
    int iControloStock = 0;             // 0 none, 1 warn, 2 warn and refuse
    bool bAvisaRepetidos = true;        // warn of an article entered twice
    QDate dUltimoFecho{1900, 1, 1};     // the last stock closing up to the working date
    int iSinalStock = 0;                // 1, -1 or 0
    bool bPrecoComIva = false;          // line prices include VAT
    int iTipoProducao = 0;              // type of the production follow-up (0 none)

    bool operator==(const ConfiguracaoTipo&) const = default;
};

// The readers of stored fields (base/Campos.h), as the documents have always named them.
using Campos::codigoDeCampo;
using Campos::dataDeCampo;
using Campos::dataHoraDeCampo;
using Campos::textoDeCampo;
using Campos::valorNumerico;

// The negative-stock control from EXISTENCIA_DO (its value when above 0, else 0) and the
// repeated-article warning from a2 (off only when a2 is 1).
int controloStockDe(const QVariant& existenciaDo);
bool avisaRepetidosDe(const QVariant& a2);

// The sign with which a line's quantity enters the stock check, from the type's DOC_QTDSTK and
// DOC_TIPO (both upper-cased, Null as empty): "A" gives -1 for "V", "S", "T" and 1 for "C",
// "E"; "S" the opposite; "N" 0 for every movement type; anything else keeps anterior, and so
// does any other movement type with "A" or "S".
int sinalStock(const QString& qtdStk, const QString& docTipo, int anterior);

// The set-up of a type for an editor, from the invoicing parameters (a missing or unreadable
// row leaves no stock control and the warning on), the last non-cancelled stock closing (type
// 1002) dated on or before the working date, and the type's row (a missing type gives prices
// without VAT, the sign 0 and no follow-up). anterior: the set-up the editor had, whose stock
// sign an unknown combination keeps. A failure of the closing's or the type's read is returned.
ResultadoDe<ConfiguracaoTipo> leConfiguracaoTipo(QSqlDatabase db, int tipoDoc, const QDate& dataTrabalho,
                                                 const ConfiguracaoTipo& anterior = {});

// The number the editor shows for a new document of the type on a date. A type numbered
// automatically ("S", "A" or "M") gets the numbering service's proposal (ModBD::
// BuscaProximoNumero: the counter's next number, past any number already stored, with the
// series text); a type numbered by hand gets "0" followed by its series text, for the user to
// type over. bExiste false (and nothing else set) when the type does not exist.
struct PropostaNumero {
    bool bExiste = false;
    bool bAutomatico = false;
    QString sNumero;
    QString sSerie;    // DOC_EXT, empty when Null
};
ResultadoDe<PropostaNumero> propoeNumero(QSqlDatabase db, int tipoDoc, const QDate& data);

// The date of the last stock closing (type 1002, not cancelled) dated on or before the date;
// 1 January 1900 when there is none.
ResultadoDe<QDate> ultimoFechoStock(QSqlDatabase db, const QDate& ate);

} // namespace Movimentos
