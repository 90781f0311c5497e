// The treasury movement of a stored document (a commercial or stock document, or a receipt):
// one row of movs in the treasury product's database, with the documents it settles in abates,
// and its number in the header's dorsacab. It is written after the company transaction has
// committed, in a transaction of its own on the treasury connection; a movement the document
// already has keeps its number and is updated in place, so that what the treasury product
// recorded on it (its reconciliation) stays. The save records the write it leaves (a pending
// mark, with the identity the movement takes in the treasury) inside its own transaction, so
// that a write cut off between the two databases is completed when the company is opened or the
// document saved again, and finds the movement it may already have made. A failure is answered,
// never hidden: the caller tells the user that the document was stored without it.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Dialecto {
class Transacao;
}

namespace Movimentos {

class DocumentoMovimento;

// The columns of movs that the program writes. Situa, NumMovO, ContaO, ContaD and BanDes are the
// treasury product's own: a new movement starts with 0 in them and an update leaves them.
struct MovimentoTesourariaAGravar {
    qint64 iConta = 0;         // Conta
    QString sNumCheque;        // Numero
    QDate dData;               // Data (invalid: Null)
    QString sTipoTer;          // TipoTer
    qint32 lCodTer = 0;        // CodTer
    QString sNomeTer;          // NomeTer
    QDate dDataS;              // DataS
    double dblValor = 0;       // Valor
    int iTipo = 2;             // Tipo: 2 money in from a sale or receipt, 3 every other
    qint64 iCategoria = 0;     // Categ
    qint64 iSubCategoria = 0;  // SubCateg
    QString sObs;              // Obs
    QString sDocPago;          // DocPago
};

// One document a movement settles (abates).
struct AbateTesouraria {
    int iTipoDoc = 0;          // TipoDoc
    QString sTipoDesc;         // TipoDesc
    QString sNumDoc;           // NumDoc
    QDate dDataDoc;            // DataDoc (invalid: Null)
    double dblValor = 0;       // ValDoc
    double dblValorInicial = 0;   // ValIniDoc
    QString sTipoCli;          // TipoCli
};

// Removes movement numMov and its abates rows in one treasury transaction (nothing for 0).
Resultado apagaMovimentoTesouraria(QSqlDatabase tesouraria, qint64 numMov);

// Brings the treasury movement of the header chave to what is given, then records its number in
// dorsacab: with no movement, the linked one (numMov) is removed and dorsacab set to 0; with
// one, it is written under numMov (updated in place, or inserted again under that number when
// it has gone from the treasury) or, for numMov 0, as a new movement numbered highest + 1 (a
// clash with another desk retried), its abates rows replaced by those given, all in one
// treasury transaction. The write is recorded as pending in a company transaction of its own
// first and completed through completaTesourariaPendente, so that one interrupted between the
// two databases is completed later and never made twice. Answers the number now linked (0:
// none); on a failure the header keeps the number it had and the write stays pending.
ResultadoDe<qint64> gravaMovimentoTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                             qint64 numMov, const std::optional<MovimentoTesourariaAGravar>& movimento,
                                             const QList<AbateTesouraria>& abates = {});

// The movement of an editor's document as its header and totals give it: its account,
// category, sub-category, cheque number, date, third party, remarks and stored total; Tipo 2
// for a sale (kind 1), 3 for every other kind. Nothing when no account is chosen.
std::optional<MovimentoTesourariaAGravar> movimentoDoDocumento(const DocumentoMovimento& doc);

// The treasury movement of a document the editor has just stored (doc holds its key, its
// header, the totals stored and the movement linked in vDorsa): written or rewritten when an
// account is chosen, removed when none is and one is linked; nothing at all when neither. The
// write is recorded as pending first (for a save that did not record it in its own
// transaction) and then completed. The number now linked is answered (0: none); doc is not
// changed.
ResultadoDe<qint64> gravaTesourariaDocumento(QSqlDatabase empresa, QSqlDatabase tesouraria, const DocumentoMovimento& doc);

// The treasury write a save leaves for after its commit: the movement (nothing: the linked one
// goes) and the documents it settles.
struct EscritaTesouraria {
    std::optional<MovimentoTesourariaAGravar> movimento;
    QList<AbateTesouraria> abates;
};

// Records, in the open company transaction of a save, the treasury write that follows its
// commit (tesourariapend): the movement, the number linked now and the identity the movement
// takes in the treasury. The number linked is the header's as stored (the save has it locked):
// numMov, the one the document was loaded with, only for a header not stored, since a
// completion on another desk may have linked a movement or let one go after the document was
// loaded. A write still pending from an earlier save of
// the same document is replaced but keeps its identity and its linked number, so that a
// movement it may already have written is found again. Nothing is recorded when there is no
// movement to write, none linked and none pending.
// Called after the header is written: its type and number are kept with the write, for the
// warning of a write that stays pending.
Resultado registaTesourariaPendente(QSqlDatabase empresa, const QVariant& chave, qint64 numMov,
                                    const EscritaTesouraria& escrita);

// The steps of a pending write's completion at which a test holds a desk, to play another desk's
// actions there: called with the step and the header's key, on the thread that completes. Nothing
// in the program sets it; set on a thread, it holds for that thread's completions only. Every
// step but one falls where the completion holds no lock; TesourariaPorConfirmar falls inside the
// document's lock in the treasury, where another desk on the same server would wait for the desk
// held, and where on a Galera cluster a desk on another node does not (passoSobBloqueio).
// After the last step the completion ends its write in the company and returns, which a held desk
// reaches by going on.
enum class PassoTesouraria {
    PendenteLido,            // the pending write read, before the completion takes the document's lock
    TesourariaPorConfirmar,  // the treasury's part written under the lock, its commit to come
    TesourariaFeita,         // the treasury's part committed (the lock let go), the company's end to come
};
// How many steps there are (TesourariaFeita stays the last): a test drives each.
inline constexpr int kPassosTesouraria = int(PassoTesouraria::TesourariaFeita) + 1;
// Whether the step falls inside the document's lock (a desk held there holds that lock).
inline constexpr bool passoSobBloqueio(PassoTesouraria p) { return p == PassoTesouraria::TesourariaPorConfirmar; }
using GanchoTesouraria = std::function<void(PassoTesouraria, const QVariant& chave)>;
void defineGanchoTesouraria(GanchoTesouraria gancho);

// Carries out the pending treasury write of the header chave, if it has one, under the
// document's lock in the treasury and as the document stands then (see the notes at the top of
// TesourariaMovimento.cpp): a write ended meanwhile by another desk's completion, or replaced by
// a later save, gives way and answers the link that holds. The movement is
// found by its linked number or by its identity (a movement an interrupted write already made
// is updated, never made twice), written or removed in one treasury transaction, and then the
// header's dorsacab set and the pending write cleared in one company transaction (the change
// counter stays: the document was not changed). For a cancelled header, or one deleted since, the
// write is always the removal, and its dorsacab is left as it stands; a removal is named in the
// treasury under the write's identity, so that completed again it never removes the movement
// that has since taken the number. Answers the number now linked, nothing when
// no write was pending; on a failure the write stays pending, and feitaNaTesouraria (when given)
// says whether the treasury's part was done all the same (only the company's end failed).
ResultadoDe<std::optional<qint64>> completaTesourariaPendente(QSqlDatabase empresa, QSqlDatabase tesouraria,
                                                              const QVariant& chave, bool* feitaNaTesouraria = nullptr);

// A document whose treasury write is still pending, and why.
struct TesourariaPendente {
    QVariant chave;
    QString sTipo;     // the document type's name
    QString sNumero;
    qint64 numMov = 0;      // the movement linked (0: none)
    bool bRemocao = false;  // the write removes the movement
    bool bAnulado = false;  // the document is cancelled (or deleted since)
    bool bApagado = false;  // the removal is done in the treasury, its end in the company is not
    bool bGravado = false;  // the same for a write: the movement is stored, the link is not
    // Cancelled by an older version with a save of its movement still pending: whether the
    // movement under numMov is still the document's is for the user to check (the write is ended).
    bool bPorVerificar = false;
    // Set back on another desk while this completion removed its movement: told as gone, or,
    // a movement under the number again, to be checked (bPorVerificar); the write is ended.
    bool bRetomadoSemMovimento = false;
    // Deleted for good (the recycle bin, the deletion of the last documents): sNumero holds its
    // third party and amount instead, and the warning names it by its movement, since its type and
    // number may be a new document's by now.
    bool bEliminado = false;
    // Why it is still pending; porConfirmar() when its commit is in doubt (it may well be done).
    Resultado falha;
};

// Completes every pending treasury write of the company (when it is opened); answers those that
// are still pending (all of them when the treasury connection is not open), and those whose
// movement is left for the user to check (bPorVerificar).
ResultadoDe<QList<TesourariaPendente>> completaTesourariasPendentes(QSqlDatabase empresa, QSqlDatabase tesouraria);

// The warning of documents whose treasury movement is still pending: those still to be written
// together, the cancelled ones whose movement is still to be removed together, and each whose
// write's commit is in doubt, or whose write or removal only the company has not recorded, in a
// paragraph of its own, never said to be still to be done.
QString textoTesourariasPendentes(const QList<TesourariaPendente>& pendentes);

// The removal of a cancelled document's treasury movement, as a pending write, so that one
// interrupted between the two databases, or made without the treasury at hand, is completed when
// the company is opened again. Recorded in the open company transaction of the cancellation
// (which has locked the header): it replaces a save of the document still pending (whose
// movement, found by its identity, goes too, and is never made later). That save is kept apart
// (tesourariasuspensa), for the document set back to counting to make it pending again
// (retomaTesourariaPendente). numMov: the movement the header links (0: none). Nothing is
// recorded without an open treasury connection when the company is linked to no treasury, unless
// a save is pending.
Resultado registaRemocaoTesouraria(QSqlDatabase empresa, const QSqlDatabase& tesouraria, const QVariant& chave, qint64 numMov);
// Carries it out once the cancellation is committed: the warning of a removal that failed, or
// that waits for the treasury connection (textoFalhaApagaTesouraria, the write left pending),
// else empty.
QString completaRemocaoTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave, qint64 numMov,
                                  const QString& cancelado);

// A cancelled document counting again, in the open company transaction that marks it. A removal
// of its movement still pending and not carried out is dropped, the header linked to the movement
// again; one carried out, or done when it was cancelled (the header's number negated), leaves the
// header without a number. So does a number kept through a cancellation that left no mark (the
// header's, or one an older version's pending save names): the movement under it may be
// another's since, and is never written to again; a pending save is written as a new movement.
// Answers what the user is to be told, else empty: the movement removed, or still under the
// number and to be checked (textoRetomaTesouraria). Refused while the header names a movement or
// a write is pending and the company's treasury connection is not open: only the treasury tells
// whether the movement is still the document's. A company linked to no treasury drops what is
// pending and lets the number go, told to check it.
// The document's lock is taken for what it reads in the treasury (the identity of the write
// pending, locked as every completion of it locks it) and held in bloqueio to the caller's company
// commit: a completion on another desk either ended before (its removal read and told) or starts
// after, and then finds the write ended by this set-back. Without a write pending no completion
// can be under way (a new one needs the header, which the caller holds), and none is taken.
class BloqueioTesouraria {
public:
    BloqueioTesouraria();
    ~BloqueioTesouraria();
    BloqueioTesouraria(const BloqueioTesouraria&) = delete;
    BloqueioTesouraria& operator=(const BloqueioTesouraria&) = delete;
    // Let go, nothing kept of it, as when this goes (the caller's company transaction rolled back).
    void liberta();
    // Let go once the caller's company transaction has committed, the document's revision kept: on
    // a Galera cluster a completion on another node that decided meanwhile on what this set-back
    // read before its commit wrote the same row, and one of the two is refused there.
    void confirma();

private:
    friend ResultadoDe<QString> retomaTesourariaPendente(QSqlDatabase, QSqlDatabase, const QVariant&, BloqueioTesouraria&,
                                                         bool*);
    std::unique_ptr<Dialecto::Transacao> m_transacao;
};
// A save whose write the document's cancellation overtook (registaRemocaoTesouraria kept it) is
// made pending again instead, as the document's latest save, and escritaPendente (when given) set:
// the caller completes it after its commit (completaTesourariaPendente), nothing told.
ResultadoDe<QString> retomaTesourariaPendente(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                              BloqueioTesouraria& bloqueio, bool* escritaPendente = nullptr);
enum class Retoma {
    MovimentoApagado,    // the document's movement is gone: saved again with its account, it has one again
    PorVerificar,        // the movement under the number to check; the pending save makes a new one
    PorVerificarGravar,  // the same, the document to be saved again with its account
};
QString textoRetomaTesouraria(qint64 numMov, Retoma caso);

// A document deleted for good (the recycle bin, the deletion of the last documents of a type),
// in the deletion's open transaction and before its header goes. That deletion leaves the
// treasury as it stands: a save of a document not cancelled still pending is dropped. What stays
// pending (an older version's save on a cancelled header, for the opening to name its movement;
// a removal, as promised when the document was cancelled) is kept under its own identity instead
// of the header's key, which a new header may take.
Resultado cabecalhoEliminadoTesouraria(QSqlDatabase empresa, const QVariant& chave);

// Whether the company is linked to a treasury (its general parameters name one).
ResultadoDe<bool> tesourariaLigada(const QSqlDatabase& empresa);

// The movement number a header's dorsacab holds (0 for Null, empty or 0).
qint64 numeroTesouraria(const QVariant& dorsacab);

// The cause of a treasury write's failure (falha), in the program's words (ModBD::textoFalhaBD)
// without their "Nada foi gravado": the warning it ends says what was stored.
QString causaFalha(const Resultado& falha);

// The warning of a document stored whose treasury movement's write failed (falha): not stored,
// or, its commit in doubt, not known yet. documento names its kind ("documento", "recibo").
// gravado: the movement is stored, and only the company's record of it failed.
QString textoFalhaTesouraria(const QString& sNumero, const Resultado& falha,
                             const QString& documento = QStringLiteral("documento"), bool gravado = false);
// The warning of a document cancelled whose treasury movement numMov's removal failed (falha):
// not removed, or, its commit in doubt, not known yet. cancelado says what became of the document
// ("O documento foi anulado", "O recibo foi anulado"); numMov 0 names no number.
// apagado: the movement is removed, and only the company's record of it failed.
QString textoFalhaApagaTesouraria(const QString& cancelado, qint64 numMov, const Resultado& falha, bool apagado = false);

} // namespace Movimentos
