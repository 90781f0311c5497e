// Storing one document as one unit of work: its number allocated from the type's counter, its
// header (and lines) written by the caller, its current-account posting and, when asked, its
// immediate settlement, all in one transaction. Either the document is stored with its number
// and postings, or nothing is stored and the counter is where it was.
#pragma once

#include "data/Lancamentos.h"
#include "data/ResultadoBD.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace ModBD {

struct DocumentoAGravar {
    int iTipoDoc = 0;
    QDate dData;
    // In: the number typed for a type without automatic numbering, or the stored number of an
    // existing document (kept). Out: the number the document was stored with.
    QString sNumero;
    // In: the key of an existing document, or Null for a new one. Out: the document's key (a
    // number, or the GUID text with GUID keys).
    QVariant vChave;
    bool bLancaCco = true;                   // post to the current account (types that post)
    std::optional<qint16> iCdlLiquidacao;    // settle at once with this current-account type
    std::optional<QDate> dVencimento;        // due date of the posting
    bool bChavesGuid = false;                // the company's key form: GUID texts, else numbers
};

enum class EtapaGravacao { Nenhuma, Transacao, Numeracao, Chave, Documento, Lancamento, Liquidacao, Confirmacao };

struct ResultadoGravacao : Resultado {
    EtapaGravacao etapa = EtapaGravacao::Nenhuma;   // where it failed
    Lancamento lancamento;
    Lancamento liquidacao;
};

// Writes the header (and lines) of the document with the key and number given, inside the
// transaction; returns the failure of the first statement that fails, as falhaDe makes it (so
// that a lock conflict is told apart and the save runs again).
using EscritorDocumento = std::function<Resultado(QSqlDatabase db, const QVariant& vChave, const QString& sNumero)>;

// Asked when a save has failed (its transaction rolled back, doc as it came): true runs the
// whole save again, false gives it up and returns the failure.
using RepeteGravacao = std::function<bool(const ResultadoGravacao& falha)>;

// The whole save inside a transaction the caller has open (Dialecto::Transacao); the caller
// commits, or rolls back on failure. A new document's key comes from Chaves::nova, in the key
// form of doc.bChavesGuid. On the servers a save can lose a lock conflict with another desk
// (the database then reports a deadlock or a lock wait timeout); the caller runs its whole
// transaction again, as GravaDocumento does.
ResultadoGravacao GravaDocumentoNaTransacao(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve);

// The whole save in a transaction of its own: committed on success, rolled back on failure
// (doc keeps the values it came with). A save that loses a lock conflict with another desk is
// run again from the start a few times before it counts as failed. A failed save is then
// offered to repete (when given), which decides whether the whole save runs again; without it,
// or when it answers false, the failure is returned.
ResultadoGravacao GravaDocumento(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                                 const RepeteGravacao& repete = {});

} // namespace ModBD
