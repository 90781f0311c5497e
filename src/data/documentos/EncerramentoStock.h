// The stock closing: for a date D, the stock of every warehouse but code 0 becomes documents of
// the reserved type 1002 ("ENCERRAMENTO STK"), the opening stock from which every stock figure
// after D counts. Each warehouse gets documents of at most 99 lines, one line per article whose
// stock at D is not zero, valued by the average cost, the last cost or a selling price; a
// warehouse with articles but no stock still gets a header, so that the date is stored.
//
// The quantities and costs come from the stock routine (data/artigos/PosicaoStock), asked for
// one warehouse and a chunk of articles at a time, at D without the closings of D itself.
//
// A closing closes the period it counts: the company's closing date (vrelprmstk.fecho,
// data/regras/DataFecho) moves to D when it is earlier, in the closing's own transaction, so
// that the closing and its date are stored together or not at all. Only the administrator moves
// the closing date: a closing that would move it asks for the administrator's password first
// and takes no date after today; one at a date closed already asks nothing of the kind.
//
// The transaction's first statements take the end of the headers' keys (as a new document's
// save takes it before it reads the closing date, so neither waits for the other while holding
// what the other needs) and the closing date's row, before any read that sees the data as of a
// moment: moved to D through the closing-date rule's one write when the closing moves it, in
// share mode otherwise. Every stock write reads that row inside its own transaction: on one
// server in share mode, so a write that read it before ends before the closing reads, and one
// that comes after waits for the closing and is then refused by the date; on a Galera cluster
// it writes the row as well (Regras::leDataFecho), and the closing's move of the date reaches
// every node at once, so that the cluster orders each write against the closing, whatever the
// key form: a write certified before the closing's move is there when the closing reads (every
// read waits until the node has applied it), and one after it is aborted, runs again and meets
// the date. A write in the period is either counted or refused, never beside a closing that
// lacks it. A closing refused or failed leaves the date as it stood.
//
// A run is one transaction: a closing already stored at D is replaced (after the caller's
// question) and the new documents written, or nothing changes. A deletion of a date's closing
// is one transaction too. The service never shows anything.
#pragma once

#include "data/documentos/LinhaGravada.h"
#include "base/Prompt.h"
#include "base/Resultado.h"
#include "data/SaudeLigacao.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace EncerramentoStock {

// The reserved document type of the closings.
inline constexpr int kTipo = 1002;
// Lines of one closing document at most.
inline constexpr int kLinhasPorDocumento = 99;

enum class Valorizacao { CustoMedio, UltimoCusto, Pvp };

// The captions of the valuation and selling-price lists, in the order of the enums and prices.
QStringList nomesValorizacao();   // "Preço custo médio", "Último custo", "P. V. P."
QStringList nomesPrecos();        // "Preço 1", "Preço 2", "Preço 3"

struct Escolhas {
    QDate data;                                       // the closing date D
    Valorizacao valorizacao = Valorizacao::CustoMedio;
    int preco = 1;                                    // the selling price of "P. V. P." (1 to 3)
    double cambio = 1;                                // the rate of the values' currency
    int casas = 0;                                    // and its decimals
    bool quantidade = false;                          // "Calcula Quantidade": write the quantities (else 0)
    bool custo = false;                               // "Calcula Custo": write the unit values (else 0)
};

struct Contexto {
    qint16 iCodUtil = 0;       // the user (permissions, UTILIZADOR_S)
    bool bChavesGuid = false;  // the company's key form
    int iMoeda = 0;            // the active currency (MOEDA_S)
    QDate hoje;                // the day the numbers start with (invalid: today)
    // The questions (a box unticked, a closing already stored at the date): true goes on.
    std::function<bool(const Prompt::Mensagem&)> pergunta;
    // The run's progress: articles done of the total (every warehouse counted).
    std::function<void(qint64 feitos, qint64 total)> progresso;
    // The main database, where the administrator's password is checked.
    QSqlDatabase principal;
    // Asked when the closing would move the company's closing date (perguntaFecho's message):
    // the administrator's password as typed; nothing when the user gives up.
    std::function<std::optional<QString>(const Prompt::Mensagem&)> senhaAdministrador;
    // The longest the closing goes on running again after losing conflicts with the desks that
    // save meanwhile, from its first run (then it gives up, nothing written, with
    // ModBD::kTextoOperacaoOcupada).
    std::chrono::milliseconds esperaMaxima{15000};
};

// The currencies of the window's list ("Nenhum" first, code 0, rate 1 and no decimals).
struct Moeda {
    int codigo = 0;
    QString nome;
    double cambio = 1;   // MOEDAS_CAMB (Null or 0: 1)
    int casas = 0;       // MOEDAS_ARRD (Null: 0)
};
ResultadoDe<QList<Moeda>> moedas(QSqlDatabase db);

// Keeps the reserved type's row with its values (inserted or updated, never deleted).
Resultado preparaTipo(QSqlDatabase db);

// The closings stored: one row per date and number, by date and number.
struct Historico {
    QDate data;
    QString numero;
};
ResultadoDe<QList<Historico>> historico(QSqlDatabase db);

struct Resumo {
    int documentos = 0;
    int linhas = 0;
    bool substituido = false;   // a closing stored at the date was replaced
    // What to tell in place of textoConcluido: the connection was lost at COMMIT and the closing
    // was found stored (textoEncerramentoGravadoAposPerda). Empty otherwise.
    QString aviso;
};

// The question put before a closing with "Calcula Quantidade" or "Calcula Custo" unticked: such
// a closing sets the stock quantities (or values) of every article to zero from its date.
// Nothing when both are ticked.
std::optional<Prompt::Mensagem> perguntaZeros(const Escolhas& escolhas);

// The request put before a closing that moves the company's closing date (fecho, the date as
// it stands, earlier than the closing's or none): from then on no document dated on or before
// the closing's date can be created, changed or cancelled, and the administrator's password is
// asked. Nothing when the date is closed already.
std::optional<Prompt::Mensagem> perguntaFecho(const QDate& data, const std::optional<QDate>& fecho);

// The closing at escolhas.data, the closing date moved to it when earlier. Its documents and
// the date's move are stored in one transaction, all or nothing: whatever ends a run but a
// refusal (a conflict, a connection lost before or at COMMIT), the run's own mark is looked up
// before anything else is done or said, and the answer is what the database holds (a run found
// stored in part, which a transaction never leaves, is undone). A closing that would
// move it to a date after today is refused first. A box unticked is put to the caller's
// question, then the replacement of a closing stored at the date, then (when the date moves)
// the administrator's password, checked on ctx.principal; a "Não", a cancelled or a wrong
// password writes nothing. Refused without the permission to create documents (and to delete
// them, when a closing at the date is replaced), and when another desk stored a closing at the
// date, or moved the closing date back under it, since the questions.
ResultadoDe<Resumo> encerra(QSqlDatabase db, const Escolhas& escolhas, const Contexto& ctx);

// Deletes every closing document of the date (headers and lines), with the permission to
// delete documents.
Resultado elimina(QSqlDatabase db, const QDate& data, qint16 iCodUtil);

// The document number of sequence n of a day: yyyymmdd followed by n in three digits at least.
QString numero(const QDate& dia, int sequencia);

// The header of a closing document as a run writes it (its columns and their values, the run's
// mark aside): of the closing date, the warehouse, the number, the active currency and the user.
void escritaCabecalho(const QVariant& chave, const QDate& data, qint32 armazem, const QString& numero, int iMoeda,
                      qint16 iCodUtil, QStringList& colunas, QVariantList& valores);
// A closing document's line as a run writes it: its number in the document (from 1), the
// article, its name, the quantity and the unit value.
Movimentos::LinhaGravada linhaGravada(const QVariant& chave, int linha, const QDate& data, qint32 armazem,
                                      const QString& numero, const QString& artigo, const QString& nome, double quantidade,
                                      double valor);

// What a closing at the date counts, as a run counts it: in every warehouse but 0, by code,
// each article of the articles' table whose stock at the end of the date is not zero (the stock
// routine's, the closings of the date itself left out), by code, with that stock. A run writes a
// line for each (its quantity 0 with "Calcula Quantidade" unticked), and for no other article.
struct Existencia {
    qint32 armazem = 0;
    QString artigo;
    double quantidade = 0;
};
// antesDaOrdem: of the headers stored before this creation order only (Null: of every header),
// the counts of a closing stored with that order when it ran.
// comAnulados: the documents cancelled since counted too (the closings' aside), the counts of a
// closing that ran before they were cancelled.
ResultadoDe<QList<Existencia>> existencias(QSqlDatabase db, const QDate& data, const QVariant& antesDaOrdem = QVariant(),
                                           bool comAnulados = false);

// The messages.
QString textoConcluido();    // "Encerramento concluído!"
// The closing's commit in doubt (a connection lost while it was under way, or an error the
// server answered it with: causa): the closing looked up once the server answers again, and
// found stored (a success, Resumo::aviso), found not stored (a failure: nothing was written), or
// not looked up, the server out of reach (a failure: not known yet).
QString textoEncerramentoGravadoAposPerda(const QDate& data, ModBD::CausaDuvida causa = ModBD::CausaDuvida::LigacaoPerdida);
QString textoEncerramentoNaoGravadoAposPerda(const QDate& data,
                                             ModBD::CausaDuvida causa = ModBD::CausaDuvida::LigacaoPerdida);
QString textoEncerramentoPorConfirmar(const QDate& data, ModBD::CausaDuvida causa = ModBD::CausaDuvida::LigacaoPerdida);
QString textoEliminar();     // "Deseja realmente eliminar este encerramento?"
QString textoSubstituir(const QDate& data);
QString textoDataFutura(const QDate& data);   // a closing that would move the date past today
extern const QString kTituloProtector;   // "Protector da base de dados"

} // namespace EncerramentoStock
