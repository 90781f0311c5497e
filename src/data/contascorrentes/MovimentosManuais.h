// Manual current-account movements: the list of a type of third party's movements over a
// period, the opening and deleting of one movement, the checks of a typed entry against the
// document it settles, its save (insert or update of one vrelmov row), and the open documents
// a party can settle. The open amounts and settled sums are those of ItensAbertos.h.
//
// Nothing here shows anything: refusals come back as the message to show, and the question of
// a repeated number is asked through the caller's callback.
#pragma once

#include "base/Prompt.h"
#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/contascorrentes/ItensAbertos.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace ContasCorrentes {

// ---- The list ------------------------------------------------------------------------------

// The columns of the list, in order.
enum ColunaMovimentos {
    kMovData,        // MV_DATA
    kMovDoc,         // DESCR_ABRV of MV_CDL
    kMovNumero,      // MV_DO
    kMovInterno,     // MV_DI
    kMovCodTer,      // MV_COD
    kMovNomeTer,     // NOMETER
    kMovDocPago,     // DESCR_ABRV of MV_NCDL_AB followed by MV_NDOC_AB (Null when either is missing)
    kMovDebito,      // MV_VAL when MV_TRG is 0, else 0
    kMovCredito,     // MV_VAL when MV_TRG is not 0, else 0
    kMovVencimento,  // MV_DTV
    kMovChave        // MV_NR
};

// The movements of a type of third party dated from de to ate (both days whole).
Consulta consultaMovimentos(TipoBD tipo, const QString& sTipoTer, const QDate& de, const QDate& ate);

// ---- One movement --------------------------------------------------------------------------

// A manual movement as the entry window shows and saves it.
struct MovimentoManual {
    QVariant vChave;              // MV_NR; invalid or empty for a new movement
    qint64 iAlteracoes = 0;       // the change counter it was opened with
    QString sTipoTer;             // MV_TIPO
    qint32 lCodTer = 0;           // MV_COD
    QDate dData;                  // MV_DATA
    int iCdl = 0;                 // MV_CDL
    QString sNumero;              // MV_DO
    QString sNumInterno;          // MV_DI
    int iLado = 0;                // MV_TRG
    double dblValor = 0;          // MV_VAL
    QDate dVencimento;            // MV_DTV; invalid when it has none
    int iCdlPago = 0;             // MV_NCDL_AB (0: settles nothing)
    QString sNumPago;             // MV_NDOC_AB
    QDate dDataPago;              // MV_DATA_AB
    QString sObs;                 // ObsCCO with its apostrophes back

    bool novo() const { return !vChave.isValid() || vChave.isNull() || vChave.toString().trimmed().isEmpty(); }
    bool liquida() const { return !sNumPago.trimmed().isEmpty() || iCdlPago != 0; }
};

// The refusals of opening and deleting a movement.
QString textoSeleccionar();         // "Tem que seleccionar um lançamento para alterá-lo!"
QString textoAutomatico();          // "Movimento automático, impossível alterar!"
QString textoDocumentoLiquidado();  // "Documento pago.Não é permitida a alteração de documentos já liquidados!"

// Refused (Resultado::recusa, the message to show): nothing opened.
struct AberturaMovimento : Resultado {
    MovimentoManual movimento;
};

// Opens the movement of the key (bound as stored: a number or a GUID text). Refused when there
// is no such movement, when its type is above 1000 (an automatic posting, a receipt's or a
// bill's row, which their own windows change) and when another row settles its document.
AberturaMovimento abreMovimento(QSqlDatabase db, const QVariant& vChave);

struct EliminacaoMovimento : Resultado {
    bool bEliminado = false;
};

// Deletes the movement of the key: refused without the right to delete current-account entries,
// for an automatic row (as abreMovimento) and for a movement whose document another row settles;
// confirma is asked "Tem a certeza que quer eliminar este lançamento ?" and false keeps it (a
// refusal with nothing to show). No such movement: nothing happens. The item the movement settles is taken (ItensAbertos.h) in the
// same transaction, which runs again from the start, everything judged again, when it loses a
// conflict with another desk's write (ModBD::emTransacao); confirma is asked once, before it.
EliminacaoMovimento eliminaMovimento(QSqlDatabase db, const QVariant& vChave, qint16 iCodUtil,
                                     const std::function<bool(const Prompt::Mensagem&)>& confirma);

// ---- Checking and saving an entry ----------------------------------------------------------

// What the entry window holds.
struct EntradaManual {
    QString sTipoTer;                 // the browser's type of third party
    qint32 lCodTer = 0;
    QVariant vChave;                  // the opened movement's key; empty for a new one
    qint64 iAlteracoes = 0;           // the counter it was opened with
    QDate dData;
    std::optional<int> iCdl;          // the type selected in the list (none: no type)
    QString sNumero;
    QString sNumInterno;
    std::optional<int> iCdlPago;      // the paid document's type selected (none: any type)
    QString sNumPago;                 // the paid document's number as typed (empty: settles nothing)
    std::optional<QDate> dDataPago;   // the paid document's date when its box is ticked
    double dblDebito = 0;
    double dblCredito = 0;
    std::optional<QDate> dVencimento; // when the due date is ticked
    QString sObs;
    // The document the opened movement settled and its amount, which counts back to what is
    // pending on that same document.
    std::optional<IdentidadeItem> pagoAbertura;
    double dblValorAbertura = 0;

    bool nova() const { return !vChave.isValid() || vChave.isNull() || vChave.toString().trimmed().isEmpty(); }
};

// The document an entry settles, as the check found it.
struct DocumentoPago {
    QVariant vChave;          // its MV_NR
    IdentidadeItem id;
    double dblValor = 0;      // MV_VAL
    QDate dVencimento;        // MV_DTV
    int iLado = 0;            // MV_TRG
    double dblPendente = 0;   // what is still open on it, the opened entry's amount counted back
};

// Where the window puts the focus after a refusal.
enum class FocoEntrada { Nenhum, CodTer, TipoDoc, Numero, Debito };

// Which amount boxes the window enables after the check.
enum class CaixasValor { Manter, Ambas, SoDebito, SoCredito };

struct VerificacaoEntrada : Resultado {
    bool bAceite = false;
    QList<Prompt::Mensagem> mensagens;   // to show in order (a refusal of the document and of the amounts can follow each other)
    FocoEntrada foco = FocoEntrada::Nenhum;
    CaixasValor caixas = CaixasValor::Manter;
    std::optional<DocumentoPago> pago;   // found and accepted
};

// A type a manual entry takes: a current-account type below 1000 (from 1000 on are the document
// types' postings and the bills).
inline constexpr bool codigoTipoManual(int iCodigo)
{
    return iCodigo < 1000;
}

// The checks of an entry, in their order: a third party, a type, a number; for an entry that
// settles nothing, a new one whose type and number the party has already is asked about through
// pergunta (false refuses); for one that settles a document, the party's document of that number
// (of the type selected and on the date ticked) must exist, be still open, not be dated after the
// entry and hold at least the amount (compared at the party currency's decimals); then exactly one
// of the debit and credit. An accepted document fills e: its type and date, the side opposite to
// its own with the pending amount when that side is 0, and the other side 0.
VerificacaoEntrada verificaEntrada(QSqlDatabase db, EntradaManual& e,
                                   const std::function<bool(const Prompt::Mensagem&)>& pergunta);

struct ContextoEntrada {
    qint16 iCodUtil = 0;
    bool bChavesGuid = false;
    std::function<bool(const Prompt::Mensagem&)> pergunta;
};

// Refused (Resultado::recusa) by the checks, with nothing more to show than their messages, or
// after them (permission, closing date, another desk), with its message.
struct GravacaoEntrada : Resultado {
    VerificacaoEntrada verificacao;          // the checks' messages (shown by the caller)
    bool bGravado = false;
    bool bNova = false;
    QVariant vChave;                         // the key stored
};

// The checks, then the right to create (new) or change (opened) current-account entries, then in
// one transaction: the closing date read as it stands now, the settled documents taken and checked again, an opened
// movement's counter checked against the one it was opened with, and the row inserted with a new
// key (the types' counter TIPOS_MOV set to a numbered key) or updated; the transaction runs
// again from the start, everything checked again, when it loses a conflict with another desk's
// write, and the checks' question is asked once, before it. A failure of the write comes back as
// the failure, with nothing written.
GravacaoEntrada gravaEntrada(QSqlDatabase db, EntradaManual& e, const ContextoEntrada& ctx);

// Writes the checked entry's row inside the caller's transaction, as the save writes it: a new
// entry inserted under a new key (primeira tried first; chave gets the key), an opened one
// updated; pago is the document its check found (none: it settles nothing), the party's currency
// read now.
Resultado escreveEntrada(QSqlDatabase db, const EntradaManual& e, const std::optional<DocumentoPago>& pago, bool bChavesGuid,
                         QVariant* chave = nullptr, const QVariant& primeira = {});

// The message of a failed insert ("Error # ", the number, " foi gerado por ", the source, the
// error and "Deseja repetir gravação ?" on lines of their own).
QString textoErroInsercao(const Resultado& r);

// ---- The open documents of a party ---------------------------------------------------------

struct DocumentoPendente {
    QDate dData;
    int iCdl = 0;
    QString sAbreviatura;
    QString sNumero;
    double dblValor = 0;      // MV_VAL, unrounded
    double dblPendente = 0;   // MV_VAL less the settled sum, unrounded
};

// The party's open documents (ItensAbertos.h), each movement on its own row, leaving out those
// whose open amount rounds half up to 0 at 2 decimals; an overpaid document is listed with a
// negative amount. No party (code 0): none.
ResultadoDe<QList<DocumentoPendente>> documentosPendentes(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer);

// ---- The current-account document types ---------------------------------------------------

struct TipoContaCorrente {
    int iCodigo = 0;        // DESCR_COD
    QString sAbreviatura;   // DESCR_ABRV
};
// Every type of vreldoccco, by code.
ResultadoDe<QList<TipoContaCorrente>> tiposContaCorrente(QSqlDatabase db);

// ---- Looking up the third party ------------------------------------------------------------

struct TerceiroEntrada {
    QString sNome;
    int iDiasPagamento = 0;   // CONDE_DIA of its payment terms; 0 without
    int iCasas = 2;           // the decimals of its currency's amounts, to which an entry is stored
};
// Nothing when the party does not exist.
ResultadoDe<std::optional<TerceiroEntrada>> leTerceiroEntrada(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer);

} // namespace ContasCorrentes
