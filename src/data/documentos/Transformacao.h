// The transformation of documents ("Transformação"): each chosen document of one origin type
// becomes a new document of a destination type that numbers its documents. The new document
// copies the source's header (with its new key, type, number, dates, state and creation time,
// and as asked the delivery-note reference and the party's record), keeps the numbers of the
// source's lines, gets a blank line and a line naming the source, and a line of free text when
// asked, is linked to its source (vreltrf) unless told to ignore the links, and is posted to the
// current account with the due date of its payment terms. All of it in one transaction through
// the save unit (data/GravacaoDocumento.h): a document that fails leaves nothing behind, its
// counter where it was, and the run goes on with the next one.
//
// The window lists the candidates with the number each new document would get (a proposal that
// reserves nothing), checks the closing date and starts the run; the run checks again and
// reports through callbacks, never asking the user itself.
#pragma once

#include "base/Prompt.h"
#include "base/Resultado.h"
#include "data/regras/MotivoIsencao.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace Transformacao {

// The choices of the window.
struct Escolhas {
    int iTipoOrigem = 0;        // DOC_COD of the sources (0: none chosen)
    int iTipoDestino = 0;       // DOC_COD of the documents made (0: none chosen)
    QDate dDe;                  // first and last source date, both included
    QDate dAte;
    QString sDoNum = QStringLiteral("0");   // first and last source number, compared as text
    QString sAoNum = QStringLiteral("9999999999");
    bool bDataTransformacao = false;   // "da transformação": the working date, else each source's own
    bool bColocaGuia = false;          // "Coloca nº guia"
    bool bUsaFicha = false;            // "Usa dados da ficha": party texts from the third party's record
    bool bIgnoraTransformados = false; // "Ignora marca transformados": list them, write no link
    QString sLinhaExtra;               // "Linha texto a acrescentar aos documentos:"
};

// Who runs it, and what the company holds for it.
struct Contexto {
    QDate dDataTrabalho;               // the working date
    qint16 iCodUtil = 0;               // the user (permissions)
    bool bChavesGuid = false;          // the company's key form
    QDateTime dtAgora;                 // creation time of the headers (invalid: now)
};

// A document type as the type lists offer it: every type not barred to the user, by code, its
// text as the register shows it ("(ABR) Nome"); numera: the type numbers its documents (only
// those are destinations).
struct TipoDocumento {
    int iCodigo = 0;
    QString sTexto;
    bool bNumera = false;
};
ResultadoDe<QList<TipoDocumento>> tiposDocumento(QSqlDatabase db, qint16 iCodUtil);

// ---- The candidates ----------------------------------------------------------------------------

struct Candidato {
    QVariant vChave;       // CHAVE_CABECALHO, as stored
    QDate dData;           // DATA_DOC_S
    QString sNumero;       // NRDOC_S
    QString sNovo;         // "Nº Novo Doc": the proposal
    QString sTipoTer;      // TIPTER_S
    QVariant vCodigo;      // NRCLI_S
    QString sNome;         // NOME_CLIENTE_S
    QVariant vValor;       // LIQU_TD
};

// The date the new documents get: the working date with "da transformação", else the source's.
// For the proposals of the list, the first date of the range stands for the sources' dates.
QDate dataProposta(const Escolhas& e, const Contexto& ctx);

// The sources of the origin type in the number range (as text) and the period, in the order of
// their numbers then dates, leaving out those a link names as source unless told to ignore the
// links, each with the number its new document would get: the destination type's next number
// for dataProposta, one more for each row before it. A proposal only: the run takes its own
// numbers. No origin type lists nothing.
ResultadoDe<std::vector<Candidato>> candidatos(QSqlDatabase db, const Escolhas& e, const Contexto& ctx);

// The number after a proposal: its number part plus one, with the series text.
QString numeroSeguinte(const QString& sNumero, const QString& sSerie);

// ---- Checks ------------------------------------------------------------------------------------

// A check's outcome: ok, a refusal (Resultado::recusa, the message to show; nothing is written)
// or a failure.
struct Verificacao : Resultado {};

// Before the candidates are listed: an origin type chosen, and the closing date (the working
// date after it with "da transformação"; else no document of the origin type in the ranges,
// transformed or not, dated on or before it).
Verificacao verificaCarga(QSqlDatabase db, const Escolhas& e, const Contexto& ctx);

// Before a run (the window's button, and the run itself): the closing date as above, both types
// chosen and there, a destination that numbers its documents, the right to create documents and
// neither type barred to the user.
Verificacao verifica(QSqlDatabase db, const Escolhas& e, const Contexto& ctx);

// ---- The run -----------------------------------------------------------------------------------

// A document made, as the result list shows it (the party and total are the source's).
struct LinhaResultado {
    QDate dData;          // the new document's date
    QString sNumero;      // its number
    QString sTipoTer;     // TIPTER_S of the source
    QVariant vCodigo;     // NRCLI_S
    QString sNome;        // NOME_CLIENTE_S of the source
    QVariant vValor;      // LIQU_TD
    QVariant vChave;      // the new document's key
};

// One source transformed in its own transaction: the new document as the result list shows it;
// nothing when no header holds the key (nothing written); a failure with its reason (nothing
// written, the counter where it was). Tests no closing date and no permission: the run does.
// Into a sales document, a line at 0 % of a value that neither brings a reason nor gets one
// from a card is asked through escolhe, one line at a time, before the transaction, and keeps
// the reason chosen; a line given none (or no escolhe) refuses the source.
ResultadoDe<std::optional<LinhaResultado>> transformaDoc(QSqlDatabase db, const QVariant& vChaveOrigem,
                                                         const Escolhas& e, const Contexto& ctx,
                                                         const Regras::EscolhaMotivo& escolhe = {});

struct Chamadas {
    std::function<void(int total)> inicio;                  // the number of sources
    std::function<void(int feitos)> progresso;              // after each source
    std::function<void(const LinhaResultado&)> resultado;   // per document made
    std::function<void(const QString&)> registo;            // a source not transformed, and why
    Regras::EscolhaMotivo motivo;                           // a line's missing reason (transformaDoc)
};

struct ResultadoTransformacao : Verificacao {
    int iDocumentos = 0;   // documents made
    QStringList registo;   // every line told to Chamadas::registo
    // The lines of registo whose document's save had its commit in doubt: it may be stored.
    QStringList porConfirmar;
    // The lines of registo of sources not transformed (those in doubt left out).
    QStringList naoTransformados() const;
};

// The run over the ticked sources, in the order given: the checks of verifica (a refusal writes
// nothing), then each source in its own transaction; a source that fails is logged with its
// reason and the run goes on with the next.
ResultadoTransformacao transforma(QSqlDatabase db, const QList<QVariant>& chaves, const Escolhas& e,
                                  const Contexto& ctx, const Chamadas& chamadas = {});

// The messages of the window.
QString textoConcluida();      // "Transformação concluída."
QString textoSemOrigem();      // "Não escolheu o tipo de documento a transformar!"
QString textoNenhumMarcado();  // "Não seleccionou documento nenhum!"

} // namespace Transformacao
