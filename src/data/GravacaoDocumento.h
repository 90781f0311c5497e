// Storing one document as one unit of work: its number allocated from the type's counter, its
// header (and lines) written by the caller, its current-account posting and, when asked, its
// immediate settlement, all in one transaction. Either the document is stored with its number
// and postings, or nothing is stored and the counter is where it was.
#pragma once

#include "data/contascorrentes/Lancamentos.h"
#include "data/ResultadoBD.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <chrono>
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

// How a save waits for other desks.
struct OpcoesGravacao {
    // The longest a save goes on running again after lock conflicts, from its start: each
    // statement waits for a lock at most Dialecto::kEsperaBloqueioMs, and a save that still
    // conflicts when this is spent gives up with kTextoOcupado.
    std::chrono::milliseconds esperaMaxima{15000};
};

// The message of a save that other desks kept from its locks for the whole wait.
extern const QString kTextoOcupado;
// The message of a save whose connection was lost and could not be made again.
extern const QString kTextoLigacaoPerdida;
// The message of a new document whose connection was lost while its commit was under way, when
// the program cannot tell whether it was stored (a numbered key; a GUID key is looked up).
QString textoConfirmacaoIncerta(const QString& sNumero);

// The whole save in a transaction of its own: committed on success, rolled back on failure
// (doc keeps the values it came with).
//
// A save that loses a lock conflict with another desk (a lock wait that timed out, a deadlock,
// a transaction that a Galera cluster aborted at a statement or at COMMIT) runs again from the
// start after a growing, randomised pause, for at most opcoes.esperaMaxima in all; then it fails
// with kTextoOcupado (its kind still Conflito and its native code kept). A save whose
// connection to the server was lost reopens the connection and runs again once; when the
// connection cannot be made again, or is lost again, it fails with kTextoLigacaoPerdida (kind
// LigacaoPerdida). A connection lost at COMMIT leaves the commit's fate unknown: an existing
// document is saved again (the same rows are written), a new document with a GUID key is looked
// up by its key and counts as stored when it is there, and a new document with a numbered key
// fails with textoConfirmacaoIncerta, never stored twice.
//
// A failed save is then offered to repete (when given), which decides whether the whole save
// runs again; without it, or when it answers false, the failure is returned.
ResultadoGravacao GravaDocumento(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                                 const RepeteGravacao& repete = {}, const OpcoesGravacao& opcoes = {});

} // namespace ModBD
