// Settlement documents: documents of a type whose movement type DOC_TIPO is "B". One names a
// third party and holds lines; a line takes one of the party's open current-account items on
// the debit side (a credit item, "C") or on the credit side (a debit item, "D"), or is a free
// line with a description and an amount that settles nothing. The document is stored as a
// header in vrelcabstk with its lines in vrellinstk; each settling line posts one settling
// movement in vrelmov (MV_CDL = the type plus 1000, MV_DO = the document's number, MV_NDOC_AB,
// MV_NCDL_AB and MV_DATA_AB naming the settled item). The open items are the receipts' ones
// (Recibos::lePendentes).
//
// Saving and cancelling each run in one transaction on the company database: either the
// header, the number's counter, the lines and the settling movements are all written, or
// nothing is. A re-save updates each line's settling movement in place and removes the
// movements of lines that are gone.
#pragma once

#include "data/documentos/LinhaGravada.h"
#include "base/Resultado.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Recibos.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace Liquidacoes {

// The fixed rate of the escudo: escudos to the euro.
constexpr double kEscudosPorEuro = 200.482;

// One line of a settlement document.
struct LinhaLiquidacao {
    QString sDescritivo;                  // "Descritivo"
    QString sAbreviatura;                 // "Doc. pago"
    Recibos::IdentidadeItem item;         // "Número pago", "Doc Pago Cod" (iCdl) and "Data"
    double dblDebito = 0;                 // "Débito"
    double dblCredito = 0;                // "Crédito"
    std::optional<double> pendente;       // "Valor pendente": the item's open amount when taken

    // A settling line names an item (its type code above 0); any other line is a free line.
    bool liquida() const { return item.iCdl > 0; }
    bool operator==(const LinhaLiquidacao&) const = default;
};

// The line an open item becomes: a credit item ("C") is settled on the debit side, a debit
// item ("D") on the credit side, by its open amount.
LinhaLiquidacao linhaDeItem(const Recibos::ItemPendente& item);
// "D" or "C": the side of an open item.
QString ladoDe(const Recibos::ItemPendente& item);

// What a line adds to the total: its debit rounded to 2 decimals when the debit is above 0,
// else minus its credit rounded to 2 decimals.
double valorLinha(const LinhaLiquidacao& linha);
// The document total: the sum of valorLinha over the lines.
double totalLiquidacao(const QList<LinhaLiquidacao>& linhas);
// The total the document's header stores (ILIQ_TD, TOTINC_TD and LIQU_TD): its lines' debits less
// their credits, rounded to 2 decimals.
double totalCabecalho(const QList<LinhaLiquidacao>& linhas);

// The total in the other of euro and escudo: a party in euros ("EUR", any case) sees escudos
// at the fixed rate, rounded to whole escudos; another currency with a rate above 0 sees euros,
// the total divided by the rate and rounded to 2 decimals; without a rate the total as it is.
double totalSegundaMoeda(double dblTotal, const QString& sMoeda, double dblCambio);
// The caption of that second total: "Esc" for a party in euros, else "€  ".
QString legendaSegundaMoeda(const QString& sMoeda);

// The number proposed for a new document of the type dated dData: the type's counter plus one
// followed by its series text ("S" continuous, "A" yearly and "M" monthly, the first number of
// a year or month made from the date), "0" followed by the series text for a type without
// automatic numbering, and "0" when the type does not exist. Reserves nothing.
ResultadoDe<QString> propoeNumero(QSqlDatabase db, int iTipoDoc, const QDate& dData);

// The settlement types (movement type "B"): code and the text the register lists them by.
ResultadoDe<QList<Recibos::TipoRecibo>> tiposLiquidacao(QSqlDatabase db);

// ---- A stored document -------------------------------------------------------------------

struct CabecalhoLiquidacao {
    QVariant vChave;
    bool bAnulado = false;     // MARCA_S 1
    QDate dData;
    QString sTipoTer;
    qint32 lCodTer = 0;
    QString sNome;             // the name stored in the document
    QString sObs;
    QString sMoeda;            // MOEDAS_TER of the document's currency; empty when none
    double dblCambio = 1;      // its rate; 1 when the currency or its rate is unknown
    qint64 iAlteracoes = 0;    // the header's change counter, for the save (LiquidacaoAGravar::iAlteracoes)
};

struct LiquidacaoGuardada {
    CabecalhoLiquidacao cabecalho;
    QList<LinhaLiquidacao> linhas;   // in line order
    double dblTotal = 0;             // totalLiquidacao of the lines
};

// Loads the document whose header has the key; nothing when no header has it.
ResultadoDe<std::optional<LiquidacaoGuardada>> leLiquidacao(QSqlDatabase db, const QVariant& chave);

// The settling movement of line i of a stored settlement document (its type and number), written
// as the document's save writes it: the data exchange's import writes a document's movements so.
// primeira: the key to try first (Null: any); chave gets the movement's key.
Resultado lancaLinhaGuardada(QSqlDatabase db, const LiquidacaoGuardada& g, int iTipoDoc, const QString& sNumero, int i,
                             bool bChavesGuid, const QVariant& primeira, QVariant& chave);

// ---- Saving ----------------------------------------------------------------------------------

struct LiquidacaoAGravar {
    int iTipoDoc = 0;
    QString sNumero;            // in: the number shown; out: the number stored
    QVariant vChave;            // in: Null for a new document; out: its key
    QDate dData;
    QString sTipoTer;
    qint32 lCodTer = 0;
    QString sNome;
    QString sObs;
    QList<LinhaLiquidacao> linhas;
    // A stored document: the type and number it was loaded with (a changed one is refused), and
    // its change counter as loaded (nothing: not compared).
    int iTipoCarregado = 0;
    QString sNumeroCarregado;
    std::optional<qint64> iAlteracoes;
    // A new document: the number the window proposed (ModBD::DocumentoAGravar::sNumeroProposto).
    QString sNumeroProposto;
    qint16 iCodUtil = 0;
    bool bChavesGuid = false;
    // In and out: the save mark of an earlier save of this document whose commit was in doubt
    // and whose outcome is not known yet (ModBD::DocumentoAGravar::sGravacaoPendente).
    QString sGravacaoPendente;
};

// The header of the document as its save writes it: the document's values and its lines' total.
Recibos::CabecalhoAGravar cabecalhoDaLiquidacao(const LiquidacaoAGravar& d);
// Line i's row as the save writes it (a free line stores no settled item): the data exchange's
// import holds a file's line against it.
Movimentos::LinhaGravada linhaGravada(const LiquidacaoAGravar& d, const QVariant& chave, const QString& sNumero, int i);

struct ResultadoLiquidacao : Resultado {
    bool bItemLiquidado = false;    // refused: an item is no longer open for what its line settles
    QString sLayout;         // DOC_DRIVER of the type, trimmed (empty: none)
    bool bNovo = false;      // a new document was stored
    // A new document stored under another number than its proposal, which another desk took
    // meanwhile: what the success message adds (ModBD::textoNumeroMudado); empty otherwise.
    QString sNumeroMudado;
};

extern const QString kTextoAlterado;             // "Alterou o nº ou o tipo de documento! ..."
extern const QString kTextoSemPermissaoCriar;    // "Você não tem permissão para fazer movimentos!"
extern const QString kTextoSemPermissaoAlterar;  // "Você não tem permissão para alterar movimentos!"
extern const QString kTextoNumeroInvalido;
extern const QString kTextoGravado;              // "Liquidação gravada com sucesso!"
extern const QString kTextoGravadoImprimir;      // "Liquidação gravada com sucesso." + CR + "Deseja imprimir?"
QString textoNumeroRepetido(const QString& sNumero);
QString textoItemRepetido(const LinhaLiquidacao& linha);
// The refusal of a line whose item is no longer open for what it settles.
QString textoItemLiquidado(const LinhaLiquidacao& linha, double dblAbertoAgora);

// Saves the document (see above). Refused, nothing written: no settlement type and a stored
// document whose number or type was changed (both shown as critical), no right to create or
// change movements ("Acesso negado"), a new document numbered "0" or nothing, a number another
// document of the type has (or, typed over the proposal, one that is taken), two lines settling
// the same item, a document dated on or before the closing date or a stored one that is (read
// inside the transaction, Recibos::recusaFechada; titled "Data fecho"). A failure answers the database's message with nothing written. The number of a
// new document of a type with automatic numbering is allocated inside the transaction (a number
// typed over the proposal is kept, or refused when taken). Inside the transaction a stored
// document changed on another desk since it was loaded is refused
// (ModBD::kTextoAlteradoNoutroPosto), and every item the lines settle, or the document's earlier
// movements settled, is taken through its own posting row and read again
// (ContasCorrentes::tomaItens): a line that settles more than its item has open now, the
// document's own earlier movements aside, refuses the save (bItemLiquidado). The document
// rewrites only its own settling movements (its type, number and third party).
ResultadoLiquidacao gravaLiquidacao(QSqlDatabase db, LiquidacaoAGravar& liquidacao);

// ---- Cancelling ------------------------------------------------------------------------------

struct PedidoAnulacao {
    QVariant vChave;           // the header's key
    int iTipoDoc = 0;          // the type and number the window shows now...
    QString sNumero;
    int iTipoCarregado = 0;    // ...and those it was loaded with
    QString sNumeroCarregado;
    qint16 iCodUtil = 0;
    // The company it was loaded from (nothing: not compared): a key that leads to another
    // company's, type's or number's header than the one loaded is refused (Regras::confirmaDocumento).
    std::optional<qint16> iCodEmpresa;
};

struct ResultadoAnulacao : Resultado {
    bool bAnulado = false;     // committed
};

extern const QString kTextoSemPermissaoEliminar;   // "Você não tem permissão para eliminar movimentos!"
extern const QString kTextoPerguntaEliminar;       // "Deseja realmente eliminar este movimento?"
extern const QString kTituloProtector;             // "Protector da base de dados"

// Cancels the document: its settling movements (its own: its type, number and third party) are
// deleted by their keys, their items taken first, so every item it settled is open again, and
// its header is marked cancelled (MARCA_S 1, its change counter raised); lines and counters
// stay. Refused without the right to delete movements, when the window's number or type
// differs from what was loaded (shown as critical), when confirma answers false and for a
// document never stored (nothing to show), for a key that no header has any more, and for a
// document dated on or before the closing date (before the question, and again inside the
// transaction; titled "Data fecho"). The transaction runs again from the start, everything
// read again, when it loses a conflict with another desk's write (ModBD::emTransacao); confirma
// is asked once, before it.
ResultadoAnulacao anulaLiquidacao(QSqlDatabase db, const PedidoAnulacao& pedido, const std::function<bool()>& confirma);

} // namespace Liquidacoes
