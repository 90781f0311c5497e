// Saving a commercial or stock document of the document editor: the checks that may refuse
// it (closing date, a cancelled or paid document, the third party's credit limit and state,
// the currency, the number, the previous document's date, the permission, a repeated number),
// then, in one transaction through the save unit (data/GravacaoDocumento.h), the number, the
// header, the counter, the lines, the closing mark of the documents its lines were picked
// from, the user-defined header columns, the current-account posting with its due date and
// the immediate settlement. Either all of it is stored or none of it.
//
// The figures stored are those of the document's last computation of its totals
// (DocumentoMovimento::CalculaValorTotal), which the save runs again before it writes; the
// withholding amount is the header's when it holds one (the editor's box), to the cent
// (DocumentoMovimento::retencaoGravada).
#pragma once

#include "base/Prompt.h"
#include "base/Resultado.h"
#include "data/GravacaoDocumento.h"
#include "data/documentos/Movimento.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace Movimentos {

// What a save takes besides the document. The closing date is read from the database, by the
// checks and again inside the save's transaction.
struct ContextoGravacao {
    qint16 iCodUtil = 0;        // the user who saves (permission, UTILIZADOR_S)
    bool bChavesGuid = false;   // the company's key form
    QDateTime dtAgora;          // the creation time of a new header (invalid: now)
    // The question of a previous document dated after this one: true goes on.
    std::function<bool(const Prompt::Mensagem&)> pergunta;
    // Asked when the save failed (rolled back): true runs it again (GravaDocumento).
    ModBD::RepeteGravacao repete;
    ModBD::OpcoesGravacao opcoes;
    // The treasury link is open: the save records the document's treasury write as pending in
    // its transaction (completaTesourariaPendente carries it out after the commit).
    bool bTesouraria = false;
};

// A refusal of the checks (nothing written) carries its message; the user's No to the question
// of the previous document's date is a refusal with nothing to show.
struct ResultadoGravacaoMovimento : Resultado {
    bool bNovo = false;             // a new document was stored (else a stored one changed)
    ModBD::ResultadoGravacao gravacao;
    int iMovCco = 0;                // DOC_MOVCCO of the type (0: no row)
    bool bPosta = false;            // the document was posted to the current account
    bool bLiquidado = false;        // and settled at once
    // The due date by the payment condition, read with the checks (as dataVencimento gives it).
    std::optional<QDate> dVencimento;
    // The third party as the checks read it, for a posting made from it (nothing: none found).
    std::optional<ContasCorrentes::TerceiroLancamento> terceiro;
};

// The checks, in their order, with the document's totals computed again; nothing written. A
// refusal, or a failure to read.
ResultadoGravacaoMovimento verificaGravacao(QSqlDatabase db, DocumentoMovimento& doc, const ContextoGravacao& ctx);

// The reads of the checks kept over a run of documents judged one after another in one
// transaction: what the checks read for a party, a currency, a type, a payment condition, the
// user's right and a set of VAT rates is read once, not for each document.
class LeiturasVerificacao {
public:
    LeiturasVerificacao();
    ~LeiturasVerificacao();
    LeiturasVerificacao(const LeiturasVerificacao&) = delete;
    LeiturasVerificacao& operator=(const LeiturasVerificacao&) = delete;
    // What was read (GravacaoMovimento.cpp).
    struct Dados {
        virtual ~Dados() = default;
    };
    Dados& dados() { return *m_dados; }

private:
    std::unique_ptr<Dados> m_dados;
};

// The same checks of what the document is, with its totals computed again (doc.calculo): its
// dates, values and VAT rates, its party (existing when its type posts, and not deactivated on
// or before the document's date), its currency, its number and the user's right; not those that
// belong to a desk's moment of saving (the party's credit limit against its balance then, the
// previous number's date question, a number typed twice). The data exchange's import judges
// each document of a file by them, their reads kept in leituras for the whole file.
ResultadoGravacaoMovimento verificaDocumento(QSqlDatabase db, DocumentoMovimento& doc, const ContextoGravacao& ctx,
                                             LeiturasVerificacao* leituras = nullptr);

// The header's columns and values as a save writes them for the document (the totals of its last
// computation), under the number and user given; the key, the creation time and the marks
// aside. The data exchange's import holds a file's header against them.
void escritaCabecalho(const DocumentoMovimento& doc, qint16 iCodUtil, const QString& numero, QStringList& colunas,
                      QVariantList& valores);

// The checks and then the whole save in one transaction. Inside it, a stored document changed
// or cancelled on another desk since it was loaded (its change counter, doc.iAlteracoes),
// settled meanwhile, or whose picked sources another desk closed meanwhile is refused, and a
// number typed over the proposal that is taken is refused; nothing is written then. On success
// doc holds the key, the number and the change counter it was stored with, its user-defined
// values are emptied and it counts as unchanged (gravacao.bNumeroMudado tells a new document
// stored under another number than its proposal); on a refusal or a failure doc is as it came
// (its totals computed again).
ResultadoGravacaoMovimento gravaMovimento(QSqlDatabase db, DocumentoMovimento& doc, const ContextoGravacao& ctx);

// The due date of a document's posting: its date plus the days of its payment terms
// (vrelcond.CONDE_DIA); the date itself when the terms do not exist.
ResultadoDe<QDate> dataVencimento(QSqlDatabase db, const QDate& dData, qint64 iCondPag);

// The rows of the document's grid (from 0) whose line the save would refuse as it stands: of a
// sales document, at 0 %,
// of a value, with no VAT exemption reason brought (LinhaMovimento::motivoIsencao) and none from
// its article's or its third party's card. The window asks the user to choose each one's reason.
ResultadoDe<std::vector<int>> linhasSemMotivo(QSqlDatabase db, const DocumentoMovimento& doc);

// The lines a save stores: every row but those with no article, no description and no quantity.
std::vector<ValoresLinha> linhasAGravar(const ModeloLinhas& linhas);

// After the save: the type's layout (DOC_DRIVER trimmed; empty when none).
ResultadoDe<QString> layoutTipo(QSqlDatabase db, int iTipoDoc);
// After the save: how many composition rows the articles of the document's lines have.
ResultadoDe<int> composicoesDocumento(QSqlDatabase db, const QVariant& vChave);

// The messages of a save.
QString textoErroGravacao(const QString& descricao);
QString textoGuardado();   // "Documento guardado com sucesso!"
// The refusal of a date on or before the closing date (title "Data fecho").
QString textoDataFecho(const QDate& fecho);

} // namespace Movimentos
