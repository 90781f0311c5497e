// Storing one document as one unit of work: its number allocated from the type's counter, its
// header (and lines) written by the caller, its current-account posting and, when asked, its
// immediate settlement, all in one transaction. Either the document is stored with its number
// and postings, or nothing is stored and the counter is where it was.
#pragma once

#include "data/contascorrentes/Lancamentos.h"
#include "data/Numeracao.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

namespace ModBD {

struct DocumentoAGravar {
    int iTipoDoc = 0;
    QDate dData;
    // In: the number typed for a type without automatic numbering, the number of a new document
    // of a type with automatic numbering (see sNumeroProposto), or the stored number of an
    // existing document (kept). Out: the number the document was stored with.
    QString sNumero;
    // A new document of a type with automatic numbering: the number the desk proposed for it
    // (empty: none). A number in sNumero that differs from it, and whose number part is above 0,
    // was typed by hand: it is kept when no document of the type has it, and refused
    // (textoNumeroOcupado) when one has. Otherwise, and without a proposal, the
    // document takes the counter's next number, which differs from the proposal when another
    // desk took that meanwhile (ResultadoGravacao::bNumeroMudado).
    QString sNumeroProposto;
    // In: the key of an existing document, or Null for a new one. Out: the document's key (a
    // number, or the GUID text with GUID keys).
    QVariant vChave;
    // In: the change counter an existing document was loaded with (ModBD::RegistoAlteravel);
    // nothing: not compared. Out: the counter the stored document has now (0 for a new one).
    std::optional<qint64> iAlteracoes;
    // An existing document: the company the desk read it from (nothing: not compared). Its key
    // must still lead to a header of this company, of iTipoDoc and sNumero
    // (Regras::confirmaDocumento); otherwise the save is refused and writes nothing.
    std::optional<qint16> iCodEmpresa;
    bool bLancaCco = true;                   // post to the current account (types that post)
    std::optional<qint16> iCdlLiquidacao;    // settle at once with this current-account type
    std::optional<QDate> dVencimento;        // due date of the posting
    bool bChavesGuid = false;                // the company's key form: GUID texts, else numbers
    // An existing document whose posting a movement settles (fully or in part) is refused
    // (kTextoDocumentoPago): its posting would no longer be what settles it.
    bool bRecusaLiquidado = false;
    // In and out: the save mark of an earlier save of this document whose commit was in doubt
    // and whose outcome could not be learnt (the server stayed out of reach). The next save looks
    // it up first: found, the document was stored then and is not written again; not found, it
    // was not stored and the save goes on. Emptied once the outcome is known.
    QString sGravacaoPendente;
    // During the run: the save mark of this run, for the writer. A writer that stores it in the
    // header it writes (Esquema::kMarcaGravacao) sets bMarcaEscrita, and the unit does not write
    // it again.
    QString sMarcaNova;
    bool bMarcaEscrita = false;
    // A new document's header as the writer will store it (its number is the one the save
    // gives): its posting is made from it, with its third party's currency read locked with the
    // type's row, instead of reading the header back. Nothing: the posting reads the header.
    std::optional<ContasCorrentes::CabecalhoLancamento> cabecalho;
    // In: the writer wants the closing date read inside the transaction. Out, during the run:
    // the closing date as a new document's save read it with the type's row (an empty inner
    // value when none is set); nothing when it was not read there, and the writer reads it.
    bool bLeFecho = false;
    std::optional<std::optional<QDate>> fechoLido;
    // A new document's checks read in the same statement as its type's row, locked (SQLite and
    // MySQL): more columns for that statement, each a scalar subquery read once the row is locked
    // (colunas starts with a comma), their values in order, and what runs on them before anything
    // is written: with the row (its first column of these, and the type as read), or without a
    // row (no type row, or a kind that reads the type apart), when it reads for itself. A refusal
    // or a failure it returns ends the save, nothing written; it may set the document's posting
    // (bLancaCco, iCdlLiquidacao, dVencimento, cabecalho) from what it read.
    struct VerificacaoNaLeitura {
        QString colunas;
        QVariantList valores;
        std::function<Resultado(QSqlDatabase db, const QSqlQuery* linha, int primeira, const TipoDocumentoGravacao& tipo)>
            verifica;
        // The third party's currency for a posting made from the header, as verifica read it (it
        // sets it): the save does not read it again.
        std::optional<ContasCorrentes::TerceiroLancamento> terceiro;
    };
    std::optional<VerificacaoNaLeitura> verificacao;
};

// What the program learnt of a save whose connection was lost while its commit was under way.
enum class DesfechoConfirmacao {
    Nenhum,        // no commit in doubt
    Gravado,       // its save mark was found: stored (the result is a success, mensagem says so)
    NaoGravado,    // its save mark was not found: nothing stored (a failure)
    Desconhecido   // the server could not be reached to look: unknown (a failure; the mark is
                   // kept in DocumentoAGravar::sGravacaoPendente)
};

enum class EtapaGravacao { Nenhuma, Transacao, Numeracao, Chave, Documento, Lancamento, Liquidacao, Confirmacao };

struct ResultadoGravacao : Resultado {
    EtapaGravacao etapa = EtapaGravacao::Nenhuma;   // where it failed
    // Refused (nothing written, the refusal's text is the message below): changed (or gone) on
    // another desk since it was loaded (kTextoAlteradoNoutroPosto).
    bool bAlteradoNoutroPosto = false;
    ContasCorrentes::Lancamento lancamento;
    ContasCorrentes::Lancamento liquidacao;
    // A new document stored under another number than the one the desk proposed
    // (sNumeroProposto): another desk stored one with the proposal meanwhile.
    bool bNumeroMudado = false;
    // A commit in doubt and what its lookup found; never offered to the caller's repete.
    DesfechoConfirmacao confirmacao = DesfechoConfirmacao::Nenhum;
};

// The save unit's refusals (Resultado::recusa, nothing written): a document changed on another
// desk since it was loaded (kTextoAlteradoNoutroPosto, bAlteradoNoutroPosto), a number typed by
// hand that is taken, a change to a document that a movement settles. Worded with the
// exclamation mark; the caller words them again as its window shows them.

// The refusal of a number typed by hand that a document of the type has already.
QString textoNumeroOcupado(const QString& sNumero);
// The refusal of a change to a document that a movement settles.
extern const QString kTextoDocumentoPago;   // "Este documento já foi pago e não poderá ser alterado!"
// Told with the success of a save whose proposed number another desk took meanwhile.
QString textoNumeroMudado(const QString& sProposto, const QString& sGravado);

// Writes the header (and lines) of the document with the key and number given, inside the
// transaction; returns the failure of the first statement that fails, as falhaDe makes it (so
// that a lock conflict is told apart and the save runs again).
using EscritorDocumento = std::function<Resultado(QSqlDatabase db, const QVariant& vChave, const QString& sNumero)>;

// Asked when a save has failed (its transaction rolled back, doc as it came): true runs the
// whole save again, false gives it up and returns the failure.
using RepeteGravacao = std::function<bool(const ResultadoGravacao& falha)>;

// The whole save inside a transaction the caller has open (Dialecto::Transacao); the caller
// commits, or rolls back on failure. An existing document's header is read again locked first:
// its change counter is compared with doc.iAlteracoes (a difference refuses the save) and raised
// (ModBD::confirmaAlteracoes); then its posting, when it has one, is taken as its item
// (ContasCorrentes::tomaItem), so that the save meets any desk settling it on that row. A new
// document's key comes from Chaves::nova, in the key form of doc.bChavesGuid. On the servers a
// save can lose a lock conflict with another desk (the database then reports a deadlock or a
// lock wait timeout); the caller runs its whole transaction again, as GravaDocumento does.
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
// The message of a save whose connection was lost and could not be made again (naming the
// server).
QString textoLigacaoPerdida(const QSqlDatabase& db);
// The outcomes of a commit in doubt: stored with the number, not stored, not known yet; in the
// words of why it was in doubt (its connection lost, an error the server answered it with, the
// server's disk full). kTextoNaoGravadoAposPerda is the first's not stored.
QString textoGravadoAposPerda(const QString& sNumero, CausaDuvida causa = CausaDuvida::LigacaoPerdida);
extern const QString kTextoNaoGravadoAposPerda;
QString textoNaoGravadoAposPerda(CausaDuvida causa);
QString textoConfirmacaoDesconhecida(const QSqlDatabase& db, CausaDuvida causa = CausaDuvida::LigacaoPerdida);
// Told after textoGravadoAposPerda when the save found stored was saved again since by another
// desk: the document the desk holds is no longer the stored one.
extern const QString kTextoAlteradoDepois;
// The words for a failed save of a document a run makes (a transformation, an integration of
// delivery notes, a billing of recurring fees): textoFalhaBD's; a commit in doubt says that the
// document was not stored, or that it is not known yet whether it was and to check it before
// running again, and neither speaks of a window, since none holds the document to save again.
QString textoFalhaDocumentoCorrida(const Resultado& r, const QSqlDatabase& db);
// The list, told at a run's end, of its documents whose save had its commit in doubt (one line
// each, as the run logged it, with textoFalhaDocumentoCorrida's words).
QString textoDocumentosPorConfirmar(const QStringList& linhas);

// The whole save in a transaction of its own: committed on success, rolled back on failure
// (doc keeps the values it came with).
//
// A save that loses a lock conflict with another desk (a lock wait that timed out, a deadlock,
// a transaction that a Galera cluster aborted at a statement or at COMMIT) runs again from the
// start after a growing, randomised pause, for at most opcoes.esperaMaxima in all; then it fails
// with kTextoOcupado (its kind still Conflito and its native code kept). A save whose
// connection to the server was lost before its commit opens the connection again (ModBD::
// reabreLigacao) and runs again once; when the connection cannot be made again, or is lost
// again, it fails with textoLigacaoPerdida (kind LigacaoPerdida).
//
// Every save writes a mark of its own (a GUID, Esquema::kMarcaGravacao) into the header in its
// transaction. A connection lost at COMMIT leaves the commit's fate unknown: the connection is
// opened again and the mark looked up, for either key form, new and stored documents alike.
// Found: the save counts as done, doc holds the key and number it was stored with, and
// confirmacao is Gravado with textoGravadoAposPerda as its message; found among the header's
// earlier marks (another desk saved the document since), kTextoAlteradoDepois follows, and doc
// keeps the change counter this save gave it, so that its next save is refused until the desk
// loads the document again. Not found: nothing was
// stored, a failure NaoGravado with kTextoNaoGravadoAposPerda. The server out of reach: a failure
// Desconhecido with textoConfirmacaoDesconhecida, and doc.sGravacaoPendente keeps the mark for
// the next save, which looks it up before anything else. None of these is run again or offered
// to repete.
//
// A save that fails on a key clash (a row another desk stored meanwhile under the same key)
// carries textoFalhaBD's words for it, its kind kept, never the engine's text.
//
// A failed save is then offered to repete (when given), which decides whether the whole save
// runs again; without it, or when it answers false, the failure is returned. A refusal
// (Resultado::recusa), the unit's own or one its writer returns, is no failure to run again: it
// is returned at once, never offered to repete.
ResultadoGravacao GravaDocumento(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                                 const RepeteGravacao& repete = {}, const OpcoesGravacao& opcoes = {});

} // namespace ModBD
