// The integration of delivery notes ("Integração de guias"): the documents of one origin type
// (delivery notes, as a rule) dated in a period, of the third parties of one type and range of
// codes, still in the normal state and never integrated or transformed, become one new document
// of a final type per third party and currency (the note's own currency and rate, which the
// document keeps: no amount is converted). Each new document is numbered, written with its lines in one
// of three modes (the notes' lines copied under a heading per note, one line per VAT rate of
// each note, or the lines summed per article), each line at 0 % with the VAT exemption reason
// its note's lines were issued with, linked to every note it takes in, given the figures of the
// document totals and posted to the current account with the due date of its payment terms: all
// of it in one transaction through the save unit (data/GravacaoDocumento.h).
// A party whose document fails is rolled back whole and its notes stay candidates.
//
// The window lists the candidates with the number each party's document would get, checks the
// choices and starts the run; the run checks them again, reports through callbacks and never
// asks the user itself.
#pragma once

#include "base/Prompt.h"
#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/documentos/TotaisDocumento.h"
#include "data/regras/MotivoIsencao.h"
#include "platform/grelhas/FonteLinhas.h"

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

namespace IntegracaoGuias {

// How the notes' lines reach the final document.
enum class Modo : int {
    Detalhada = 0,   // "Detalhada (Linhas)": a heading per note, then its lines copied
    Global = 1,      // "Global (Totais)": per note, one line per VAT rate with that rate's base (one at 0 when none;
                     // at 0 %, one per VAT exemption reason of the note's lines, each with its share)
    PorArtigo = 2    // "Integrada(por artigos)": the party's lines summed per article
};

// The text that names each note in the final document.
enum class Formato : int {
    TipoNumero = 0,      // "TipoDoc+NºDoc": the origin type's entry, a blank, the note's number
    DataTipoNumero = 1   // "Data+TipoDoc+NºDoc": the note's date (dd-MM-yyyy), a blank, then as above
};

// The choices of the window.
struct Escolhas {
    int iTipoOrigem = 0;              // DOC_COD of the notes (0: none chosen)
    int iTipoFinal = 0;               // DOC_COD of the documents made (0: none chosen)
    QString sTipoTer;                 // the third parties' type (TIPOS_ABRV; empty: none chosen)
    qint32 lDoTerceiro = 1;           // first and last third party code, both included
    qint32 lAoTerceiro = 99999999;
    QDate dDe;                        // first and last note date, both included
    QDate dAte;
    QDate dDataInt;                   // date of the documents made, and of their numbering
    Modo modo = Modo::Detalhada;
    std::optional<Formato> formato = Formato::DataTipoNumero;   // nothing: no text
    bool bAlteraPrecos = false;       // "Altera preços": the copied lines priced again
};

// Who runs it, and what the company holds for it.
struct Contexto {
    qint16 iCodUtil = 0;              // the user (permissions, UTILIZADOR_S)
    bool bChavesGuid = false;         // the company's key form
    bool bPrecoCentesimos = false;    // special prices stored as hundredths
    QDateTime dtAgora;                // creation time of the headers (invalid: now)
};

// ---- The window's lists ------------------------------------------------------------------------

// A document type as both type lists offer it: every type, but those barred to the user, by
// code, its text as the register shows it ("(ABR) Nome").
struct TipoDocumento {
    int iCodigo = 0;
    QString sTexto;
};
ResultadoDe<QList<TipoDocumento>> tiposDocumento(QSqlDatabase db, qint16 iCodUtil);

// A type of third party of the customer kind (TIPOS_TIPO "C"), by abbreviation.
struct TipoTerceiro {
    QString sAbrv;
    QString sNome;
};
ResultadoDe<QList<TipoTerceiro>> tiposTerceiro(QSqlDatabase db);

// The columns of the candidate list. CandNovo holds the place of the note's document (one per party
// and currency) among those listed
// (0 for the first); numeroPrevisto turns it into the number its document would get.
enum ColunaCandidato : int {
    CandChave = 0,   // CHAVE_CABECALHO
    CandData,        // DATA_DOC_S
    CandNumero,      // NRDOC_S
    CandNovo,        // "Nº Novo Doc"
    CandTipoTer,     // TIPTER_S
    CandCodigo,      // NRCLI_S
    CandNome,        // NOME_CLIENTE_S
    CandValor,       // LIQU_TD
    kColunasCandidato
};

struct Lista {
    Dialecto::Comando comando;
    QList<Grelhas::Coluna> colunas;
    QList<int> chave;   // the list's order: party, date, key
};

// The types the window proposes. A delivery note is a type of goods out (DOC_TIPO "S") that
// moves the stock and posts nothing to the current account. Its notes have moved the stock
// already, so the final type proposed for them is the first sale invoice (DOC_TIPO "V", kind
// "F") that posts to the current account and moves no stock. Only types open to the user; 0
// where none fits.
struct TiposPropostos {
    int iOrigem = 0;   // the first delivery-note type
    int iFinal = 0;    // the final type for it
};
ResultadoDe<TiposPropostos> tiposPropostos(QSqlDatabase db, qint16 iCodUtil);
// The final type proposed for an origin type: 0 when the origin is no delivery note or no
// type fits.
ResultadoDe<int> tipoFinalPara(QSqlDatabase db, int iTipoOrigem, qint16 iCodUtil);

// The candidates of the choices, the very notes a run would integrate: of the origin type, the
// type of third party and the range of codes, dated in the period, in the normal state
// (MARCA_S 0) and origin of no link. No origin type or party type lists nothing.
Lista candidatos(const Escolhas& escolhas);

// The number the final type proposes for the date, before any party is integrated.
struct Previsao {
    QString sNumero;           // the proposal (number part and series text)
    QString sSerie;            // DOC_EXT
    bool bAutomatico = false;  // the type numbers its documents (else the proposal stands alone)
};
ResultadoDe<Previsao> previsao(QSqlDatabase db, int iTipoFinal, const QDate& dData);
// The number the party at that place among the listed parties would get: the proposal plus the
// place, with the series text. A preview only: the run takes its own numbers.
QString numeroPrevisto(const Previsao& previsao, qint64 iOrdem);

// ---- Checks ------------------------------------------------------------------------------------

// A refusal (recusado(), with the message to show) writes nothing.
struct Verificacao : Resultado {
    bool bRecibo = false;                     // the final type is of the receipt kind
    bool bMoveStock = false;                  // the final type moves stock (DOC_QTDSTK not "N")
};

// Before the candidates are listed: an origin type chosen, the documents' date after the closing
// date, and no candidate dated on or before it.
Verificacao verificaCarga(QSqlDatabase db, const Escolhas& escolhas, const Contexto& ctx);

// Before a run (the window's button, and the run itself): the documents' date after the closing
// date, a party type, two different types, the final type there, the right to create
// documents, neither type barred to the user, and no candidate dated on or before the closing
// date.
Verificacao verifica(QSqlDatabase db, const Escolhas& escolhas, const Contexto& ctx);

// The question put before a run whose final type moves stock: Yes goes on.
Prompt::Mensagem perguntaMoveStock();

// ---- The totals --------------------------------------------------------------------------------

// A line of a final document as its figures count (Null values count as 0).
struct LinhaValores {
    double dblQuantidade = 0;
    double dblPreco = 0;
    double dblDesc1 = 0;     // the line's two discounts, percent, the second after the first
    double dblDesc2 = 0;
    double dblIva = 0;       // the rate
    double dblRet = 0;       // the withholding rate
};

// The figures a final document is stored with, those of every document (the document totals):
// each line's gross value (quantity x price rounded to 2 decimals) less its two discounts, each
// rounded to the currency, goes to the VAT slot of its rate, else to the first slot whose base
// is still 0; the party's two discounts (the detailed mode gives them, the others 0) come off
// each slot's base, each rounded; each slot's VAT is its rate on its base rounded to the
// currency. A tenth rate leaves the document unstorable (excedeEscaloes).
Movimentos::TotaisDocumento totais(const std::vector<LinhaValores>& linhas, double dblDesc1, double dblDesc2,
                                   int iCasas);

// ---- The run -----------------------------------------------------------------------------------

// A note integrated, as the result list shows it.
struct LinhaResultado {
    QDate dData;          // the date of the document made
    QString sNumero;      // its number
    QString sTipoTer;     // the note's party
    qint32 lCodTer = 0;
    QString sNome;        // NOME_CLIENTE_S of the note
    QVariant vValor;      // LIQU_TD of the note
};

struct Chamadas {
    std::function<void(int total)> inicio;                    // the number of candidates
    std::function<void(int feitos)> progresso;                // after each candidate
    std::function<void(const LinhaResultado&)> resultado;     // per note, once its document is stored
    // A party's document failed and was rolled back: true goes on with the next party.
    std::function<bool(const Prompt::Mensagem&)> continua;
    std::function<void(const QString&)> registo;              // a note skipped, a party not integrated
    std::function<void(const QString&)> aviso;                // a message to show (notes integrated elsewhere)
    // The reason of lines at 0 % of a value that a party's sales document would take without
    // one (neither their note's line nor a card gives one), asked before that document is
    // written: those lines keep it. None given (or no callback): the party's notes are not
    // integrated, with a line in the log.
    Regras::EscolhaMotivo motivo;
};

struct ResultadoIntegracao : Verificacao {
    int iDocumentos = 0;       // documents stored
    int iGuias = 0;            // notes integrated
    QStringList registo;       // every line told to Chamadas::registo
    // The lines of registo whose document's save had its commit in doubt: it may be stored.
    QStringList porConfirmar;
    // The lines of registo of notes and parties not integrated (those in doubt left out).
    QStringList naoIntegradas() const;
    bool bInterrompida = false;   // the user stopped the run after a failure
    // Notes that another desk integrated while this run went on: left out, told once at the end
    // (a log line and one message, textoJaIntegradas), never as a failure.
    QStringList guiasJaIntegradas;
};

QString textoJaIntegradas(const QStringList& guias);

// The whole run: the checks of verifica (a refusal writes nothing), then one document per
// third party and currency in the order of codes, each in a transaction of its own. The
// document totals what its notes total, rate by rate (a return's negative base too), and
// holds at least one line. A note whose third party
// or currency is missing is left out with a line in the log. A party whose document fails (the
// database, a tenth VAT rate) writes nothing, its notes stay candidates, and its line goes to
// the log; after a failure of the database continua decides whether the run goes on.
ResultadoIntegracao integra(QSqlDatabase db, const Escolhas& escolhas, const Contexto& ctx,
                            const Chamadas& chamadas = {});

// The message that ends a run.
QString textoConcluida();   // "Integração concluida!"

} // namespace IntegracaoGuias
