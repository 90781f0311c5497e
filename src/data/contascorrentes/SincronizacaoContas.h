// The check of the documents of a period against their current-account movements, and the
// posting of chosen documents made again.
//
// The check lists, for one type of third party, a range of its codes and a period, either the
// invoices (every document whose type posts, but receipts and documents of kind "O") whose
// posting is missing or carries another amount, or the receipt lines whose settling movement is
// missing or carries another amount. Amounts are compared as stored, by absolute value. A
// document or line with several matching movements gives one row per movement that differs.
// Cancelled documents (MARCA_S 1) are never listed; a document without a state counts as a
// normal one.
//
// The correction posts each chosen document again (ContasCorrentes::LancaCcoDocumento), with the due date
// of its payment terms as the document editor's save writes it, each document in a transaction
// of its own.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace SincronizacaoContas {

// ---- The check -----------------------------------------------------------------------------

enum class Modo { Facturas = 0, Recibos = 1 };

struct PedidoVerificacao {
    Modo modo = Modo::Facturas;
    QDate de;               // first document date
    QDate ate;              // last document date
    QString sTipoTer;       // TIPTER_S
    qint32 lCodDe = 0;      // first code of third party (NRCLI_S)
    qint32 lCodAte = 0;     // last code of third party
};

// The columns of the list, in order. Linha (the receipt line, hidden) only tells the rows of
// one receipt apart; the invoice rows have no DocPago, NumDocPago or Linha.
enum Coluna {
    ColChave,        // CHAVE_CABECALHO
    ColDoc,          // TIPO_DOC_S
    ColNumero,       // NRDOC_S
    ColData,         // DATA_DOC_S
    ColCodTer,       // NRCLI_S
    ColNomeTer,      // NOME_CLIENTE_S
    ColValor,        // LIQU_TD, or the receipt line's PRECO_LS + MEDIDA1_LS
    ColDocPago,      // DOCPAGO_LS
    ColNumDocPago,   // DOCPAGONUM_LS
    ColRegCco,       // MV_NR of the matching movement; Null when none
    ColValorCco,     // MV_VAL of the matching movement; Null when none
    ColLinha,        // CAB_LINHA
    kColunas
};

struct ListaVerificacao {
    Dialecto::Comando comando;
    QList<Grelhas::Coluna> colunas;
    QList<int> larguras;   // twips
    QList<int> chave;      // the columns that tell the rows apart: header, line, movement
};

// The statement of the check, for a list over it (the grid layer reads it in chunks).
ListaVerificacao lista(const PedidoVerificacao& pedido);

// One row of the check.
struct Discrepancia {
    QVariant vChave;
    int iTipoDoc = 0;
    QString sNumero;
    QDate dData;
    qint32 lCodTer = 0;
    QString sNome;
    double dblValor = 0;
    QVariant vDocPago;       // Null on invoice rows
    QVariant vNumDocPago;    // Null on invoice rows
    QVariant vRegCco;        // Null: no movement
    QVariant vValorCco;      // Null: no movement
};

// Every row of the check, in the order of the list's key.
ResultadoDe<QList<Discrepancia>> verifica(QSqlDatabase db, const PedidoVerificacao& pedido);

// ---- The correction ------------------------------------------------------------------------

struct PedidoCorreccao {
    // The header keys of the chosen documents, as the list read them (a number, or the GUID
    // text); a key given twice is posted once.
    QList<QVariant> chaves;
    qint16 iCodUtil = 0;                  // who corrects: needs the right to change documents
    bool bChavesGuid = false;             // the company's key form, for a new movement
};

enum class EstadoCorreccao {
    Corrigido,      // posted again
    NaoLancado,     // its type does not post: nothing written
    Fecho,          // dated on or before the closing date: left as it is
    Anulado,        // cancelled since it was listed: left as it is
    NaoExiste,      // no longer stored
    Falhou          // the posting failed; nothing of it written
};

struct DocumentoCorreccao {
    QVariant vChave;
    QString sTipo;        // DOC_ABRV of its type (the code when it has none)
    QString sNumero;      // NRDOC_S
    QDate dData;          // DATA_DOC_S
    EstadoCorreccao estado = EstadoCorreccao::Corrigido;
    Resultado falha;      // why, when Falhou

    // "FT 12/2024 de 05-03-2024".
    QString nome() const;
};

struct ResultadoCorreccao : Resultado {
    QList<DocumentoCorreccao> documentos;   // one per key, in the order given
    // The closing date a document left as it was (Fecho) met, as read inside its transaction.
    std::optional<QDate> dDataFecho;

    QList<DocumentoCorreccao> comEstado(EstadoCorreccao estado) const;
};

// Posts the documents again. Without the right to change documents nothing is written and the
// answer is the refusal. Otherwise each document, in its own transaction, is read again with the
// closing date as it stands then: one dated on or before it, cancelled or gone is left as it is; the others are
// posted with their due date. A transaction that loses a conflict with another desk's write runs
// again from the start, the document read again (ModBD::emTransacao). A document whose posting
// fails is rolled back and reported, and the others go on. Fails as a whole only when the right cannot be read.
ResultadoCorreccao corrige(QSqlDatabase db, const PedidoCorreccao& pedido);

// What the user is told of a correction that left documents as they were: one paragraph per
// reason, each naming its documents. Empty when every document was posted (or did not post).
QString textoCorreccao(const ResultadoCorreccao& r, const std::optional<QDate>& dDataFecho);

} // namespace SincronizacaoContas
