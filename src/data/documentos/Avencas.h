// The billing of recurring fees ("Avenças"): for one fee type and one date, every fee record
// (vrelave) of the customers of one type and range becomes a sales document of the chosen type:
// its header, the fee's article line and an optional text line, numbered by the type's rule and
// posted to the current account by the type's own setting, with the due date of the customer's
// payment terms. Each document is one transaction through the save unit
// (data/GravacaoDocumento.h): a document that fails leaves nothing behind (no header, line,
// posting or counter move), and the run ends there, the documents before it kept.
//
// A fee already billed in its period (lines of the customer and article dated in it) is a
// repeat: the run asks through a callback whether it is billed again, with the four answers of
// the question box, the "always" answers standing for the rest of the run. The service never
// shows anything itself.
#pragma once

#include "base/Prompt.h"
#include "base/Resultado.h"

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

namespace Avencas {

// The fee types, by their position in the window's list (Ave_Tipo).
enum TipoAvenca : int { Nenhum = 0, Anual = 1, Semestral = 2, Trimestral = 3, Mensal = 4, Extra = 5 };

// The items of the fee-type list, "" first: the index is the fee type.
QStringList nomesTipos();

enum class Ordem { Codigo, Nome };

// The choices of the window.
struct Escolhas {
    QDate dData;                   // the billing date of every document
    int iTipoAvenca = Nenhum;
    int iTipoDoc = 0;              // DOC_COD of the documents (0: none chosen)
    QString sTipoTer;              // the customers' type (TIPOS_ABRV; empty: none chosen)
    Ordem ordem = Ordem::Codigo;   // how the range is given, and the order of the run
    qint32 lDoCliente = 0;         // range by code, both included
    qint32 lAoCliente = 0;
    QString sDoNome;               // range by name, both included
    QString sAoNome;
    QString sTexto;                // the text of the second line (empty: no second line)
};

// Who runs it. The closing date is read from the database, before the run and again in each
// document's transaction.
struct Contexto {
    qint16 iCodUtil = 0;               // the user (permissions, UTILIZADOR_S)
    bool bChavesGuid = false;          // the company's key form
    QDateTime dtAgora;                 // creation time of the headers (invalid: now)
};

// ---- The window's lists ------------------------------------------------------------------------

// The sales types that can be generated (movement "V", not receipts), by abbreviation, barred
// types left out; the text "(" + abbreviation right-aligned in three + ") " + name.
struct TipoDocumento {
    int iCodigo = 0;
    QString sTexto;
};
ResultadoDe<QList<TipoDocumento>> tiposDocumento(QSqlDatabase db, qint16 iCodUtil);
QString textoTipo(const QString& abrv, const QString& nome);

// The types of third party that are customers, in the table's order.
ResultadoDe<QStringList> tiposCliente(QSqlDatabase db);

// The customers of a type whose name starts with the text (taken literally), by name.
struct Cliente {
    qint32 lCodigo = 0;
    QString sNome;
};
ResultadoDe<QList<Cliente>> clientesPorNome(QSqlDatabase db, const QString& sTipoTer, const QString& sInicio);

// ---- Rules -------------------------------------------------------------------------------------

// The period in which existing lines count as the fee billed already: the year, the half year
// (dates in January or July only), the quarter (January, April, July or October only), the month
// (monthly and extra fees). A fee type or date that has none is refused.
struct Periodo {
    QDate dInicio;
    QDate dFim;   // included
};
ResultadoDe<Periodo> periodo(int iTipoAvenca, const QDate& dData);

// The figures of one fee.
struct Valores {
    int iQuantidade = 1;   // 1, plus 1 for each extra date on the day and month of the date
    double dblPreco = 0;   // the fee's amount (Null: 0)
    double dblTotal = 0;   // price times quantity, net
    double dblTaxa = 0;    // the article's VAT rate (0 without article)
    double dblIva = 0;     // total times rate, rounded to the currency's decimals
    double dblBruto = 0;   // total plus VAT
};
int quantidade(const QDate& dData, const std::optional<QDate>& extra1, const std::optional<QDate>& extra2);
Valores valores(const QDate& dData, const QVariant& vValor, const std::optional<QDate>& extra1,
                const std::optional<QDate>& extra2, double dblTaxa, int iCasas);

// One fee record as the run reads it, with its customer, article and currency.
struct Avenca {
    qint32 lCodTer = 0;
    QString sNome, sMorada1, sMorada2, sMorada3, sContribuinte;
    QVariant vVendedor, vCondicoes, vExpedicao;
    QVariant vMoeda;               // CODMOEDATER
    bool bMoeda = false;           // the currency has a row
    double dblCambio = 1;          // MOEDAS_CAMB (Null: 1)
    int iCasas = 0;                // MOEDAS_ARRD (Null: 0)
    QVariant vValor;               // Ave_Valor
    std::optional<QDate> extra1, extra2;
    QString sArtigo;               // Ave_Codart
    bool bArtigo = false;          // that article exists
    QString sNomeArtigo;           // ART_NOME (empty without article)
    double dblTaxa = 0;            // the article's VAT rate (Artigos::taxaIva; 0 without article)
    qint64 iContaL = 0;            // lines of the customer and article dated in the period
};

// The fee records of the run in its order: the fee type (for "Extra" also any fee whose extra
// date is the date), the customer type and the range. Needs a period (periodo).
ResultadoDe<std::vector<Avenca>> seleccao(QSqlDatabase db, const Escolhas& e);

// ---- Checks ------------------------------------------------------------------------------------

// A check's outcome: ok, a refusal (Resultado::recusa, the message to show; nothing is written)
// or a failure.
struct Verificacao : Resultado {};

// Before a run: the closing date (the date on or before it is refused), the fee type and date,
// a document type chosen that exists and numbers its documents, a customer type chosen, the
// right to create documents and the type open to the user.
Verificacao verifica(QSqlDatabase db, const Escolhas& e, const Contexto& ctx);

// ---- The run -----------------------------------------------------------------------------------

// The answers of the question about a repeat, as the question box gives them.
enum Resposta : int { Sim = 0, SempreSim = 1, Nao = 2, SempreNao = 3 };

struct Chamadas {
    std::function<void(int total)> inicio;            // the number of fee records selected
    std::function<int(const QString&)> pergunta;      // a repeat: a Resposta (none given: Nao)
    std::function<void(const QString&)> registo;      // a log entry (a document, a fee skipped)
    std::function<void(const QString&)> aviso;        // a message to show (a fee skipped)
    std::function<void(int feitos)> progresso;        // after each document made
};

struct Gerado {
    QString sNumero;
    QVariant vChave;
    qint32 lCodTer = 0;
};

struct ResultadoGeracao : Verificacao {
    std::vector<Gerado> documentos;   // made, in order (kept when a later one fails)
    QStringList registo;              // every entry told to Chamadas::registo
    QStringList facturadosNoutroPosto;   // customers skipped: billed by another run meanwhile
};

// The run: the checks (a refusal writes nothing), then each fee record in its own transaction.
// A fee of a customer whose currency has no row, a fee whose article no longer exists and one
// that names no article (its VAT rate is not known) are skipped with a message and a log entry,
// the last two before any question about a repeat. The fee's line keeps the VAT exemption reason
// of its article or its customer when it is at 0 % (Regras::motivosDasLinhas).
// A document that fails is rolled back and ends the run with a failure naming the customer.
//
// Inside each document's transaction the fee's own row (vrelave) is written first and its lines
// in the period counted again, so that two runs billing the same fees at once (two desks, or two
// nodes of a cluster) meet on that row: a fee the other run billed since this run selected it is
// skipped, and the customers so skipped are told once at the end (a log entry and a message,
// textoFacturadosNoutroPosto). The closing date is read again there too: a date closed meanwhile
// ends the run with the closing-date refusal, the documents before it kept.
ResultadoGeracao gera(QSqlDatabase db, const Escolhas& e, const Contexto& ctx, const Chamadas& chamadas = {});

// The texts of the run.
QString textoPergunta(qint32 lCodTer);
QString textoRegisto(const QString& sNumero, const QString& sNome);   // "Doc nº 12 Alfa"
QString textoFacturadosNoutroPosto(const QStringList& clientes);
QString textoSucesso();                                              // "Avenças lançadas com sucesso!"

} // namespace Avencas
