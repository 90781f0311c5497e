// The stock position and valuation of articles: the one stock routine of the program. No stock
// figure is stored anywhere; it is computed on demand from the document lines.
//
// The rule: a stock-closing document (type 1002) at date D holds the stock at the end of day D.
// The position at a date starts at the last closing that is not cancelled, dated on or before
// that date, whose lines are the opening balance; then come the lines of documents that are
// not cancelled (MARCA_S other than 1: closed and invoiced documents count) dated strictly
// after D and up to the date, each signed by its document type's effects. Lines of one day are taken in movement-type order ("A" first), then
// by document number as text, then in the order their documents were stored (the headers'
// creation order, whatever the key form). Without a closing every line up to the date counts.
//
// Both forms, one article and a set of articles, run the same indexed, set-based statements
// (lines by article and date, ix_artdata): the closing date, the lines and the serial balances,
// never a statement per article or per line. A set is read in chunks of a few hundred codes.
// The lines come from one source (LinhasStock below), which the reports that fold stock lines
// (the inventory) read too.
//
//   PosicaoStock::Pedido p;
//   p.data = ctx().dDataTrabalho;
//   const auto r = PosicaoStock::calcula(db, QStringLiteral("A1"), p);
//   if (r) mostra(r->existencia, r->custoMedio);
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <memory>
#include <optional>

class QSqlQuery;
namespace ModBD {
class Preparada;
}

namespace PosicaoStock {

// The document type of the stock closing.
inline constexpr int kTipoFecho = 1002;
// The warehouse of a request that means every warehouse.
inline constexpr qint32 kTodosArmazens = -1;

// The movement classes, in the order the values grid lists them.
enum Classe { EncClientes, EncFornecedores, Entradas, Saidas, Compras, Vendas };
inline constexpr int kClasses = 6;
// Captions of the classes, in order ("Enc. Cli.", "Enc. For.", "Entradas", "Saídas", "Compras",
// "Vendas").
QString legendaClasse(int classe);

struct TotaisClasse {
    double quantidade = 0;        // sum of the signed quantities
    double valor = 0;             // sum of the signed line values
    double ultimaQuantidade = 0;
    double ultimoPreco = 0;       // net unit price of the last line
    QDate ultimaData;             // invalid: no line (the zero date)
};

// An entry-cost record (last entry, highest and lowest entry price).
struct CustoEntrada {
    qint32 terceiro = 0;
    double quantidade = 0;
    double preco = 0;             // net unit price, 3 decimals
    QDate data;
};

struct SaldoSerie {
    QString serie;                // empty: the lines without a serial number
    double quantidade = 0;
};

struct Posicao {
    QString artigo;
    double existencia = 0;        // rounded to 3 decimals
    double custoMedio = 0;        // average cost, 2 decimals
    double ultimoCusto = 0;       // net price of the last line that changes the average cost
    // The unit cost of the last opening, entry or purchase line that values stock: its net price
    // over its document's rate (a rate of 0 counts as 1), in the request's currency.
    double custoUltimaEntrada = 0;
    std::array<TotaisClasse, kClasses> classes{};
    CustoEntrada ultimaEntrada;   // its date invalid when there was no entry
    CustoEntrada maiorCusto;      // dates: the request's "hoje" when there was no entry
    CustoEntrada menorCusto;
    QList<SaldoSerie> series;     // serial numbers whose balance is not 0, by serial number
    QDate fecho;                  // the closing the position starts from (invalid: none)

    // Stock values: existence times each cost, 3 decimals.
    double valorCustoMedio() const;
    double valorUltimoCusto() const;
    double valorCusto(double custo) const;
};

// The currency costs are given in: its rate (a line's net price over its document's rate,
// times this one) and its decimals, which the line values and the average cost keep (the
// average at least two).
struct Moeda {
    double cambio = 1;
    int casas = 2;
};

struct Pedido {
    QDate data;                             // the position at the end of this day
    qint32 armazem = kTodosArmazens;        // one warehouse (header or transfer destination), or all
    QDate hoje = QDate::currentDate();      // date of the highest and lowest cost records before any entry
    bool series = true;                     // also the serial balances
    // A header key whose stored lines are left out (Null: none): the document being edited,
    // whose saved lines its own new figures replace.
    QVariant semCabecalho;
    // Only the lines of headers stored before this creation order (Null: of every header): the
    // stock a closing counted when it ran, whatever was stored after it.
    QVariant antesDaOrdem;
    // The lines of cancelled documents (the closings' aside) counted too: the stock a closing
    // counted when they were cancelled after it ran.
    bool comAnulados = false;
    // Costs in this currency (none: the line values in each document's currency's decimals,
    // the average cost in two).
    std::optional<Moeda> moeda;
    // Leaves out the closings dated on the request's date: the stock a closing at that date
    // holds, as the lines up to it give it (the closing being written counts nothing).
    bool semFechoDoDia = false;
};

// The date of the last stock closing that is not cancelled, on or before the date; an invalid
// date when there is none. With antesDaOrdem, of the closings stored before that creation order
// (what a closing that ran then started from, whatever ran again since).
ResultadoDe<QDate> ultimoFecho(QSqlDatabase db, const QDate& ate, const QVariant& antesDaOrdem = {});

// The position of one article (an article without lines answers zeros).
ResultadoDe<Posicao> calcula(QSqlDatabase db, const QString& artigo, const Pedido& pedido);
// The positions of a set of articles, by code (every code asked for has an entry).
ResultadoDe<QHash<QString, Posicao>> calculaVarios(QSqlDatabase db, const QStringList& artigos, const Pedido& pedido);

// ---- The stock lines ----------------------------------------------------------------------
//
// The one source of the lines that count for the stock of a set of articles at a date, in the
// order they apply: each article's lines together (after the caller's own leading key, such as
// the name or the family), then by date, movement type ("A" first), document number as text,
// header and line. From a closing: on its day only its own lines, then the later ones; from a
// first day (a month's): every line from it; with neither: every line. Lines of cancelled
// documents (MARCA_S 1) never count; in one warehouse only the documents that leave from it or
// enter it (header warehouse or transfer destination) are read. The position and the reports
// that fold lines (the inventory) read them from here.
//
// The statement reads l (vrellinstk), c (its header, vrelcabstk) and d (the header's document
// type, vreldocstk); the caller names the columns it wants and may join more tables over l and
// c, add conditions with :named values, and give its leading order key.
struct PedidoLinhas {
    QDate ate;                              // up to the end of this day
    QDate fecho;                            // the closing the lines start from (invalid: none)
    QDate inicio;                           // or from this day, without the closing rule (invalid: none)
    qint32 armazem = kTodosArmazens;
    bool semFechoDoDia = false;             // leaves out the closings dated on `ate`
    QVariant semCabecalho;                  // a header key whose lines are left out (Null: none)
    QVariant antesDaOrdem;                  // only headers stored before this creation order (Null: all)
    bool comAnulados = false;               // cancelled documents' lines too (never a closing's)
    QStringList artigos;                    // these codes (empty: every article the condition takes)
    QString colunas;                        // the select list
    QString juncoes;                        // further joins over l and c
    QString condicao;                       // " AND ..." over the joined tables
    QVariantMap valores;                    // the :named values of the joins and the condition
    QString chave;                          // the leading order key (empty: by article code)
    // The article code the order takes: the lines' own, or the article table's when the caller
    // joins it (a.ART_COD), so that the read goes article by article through its key and each
    // article's lines through their index by article and date, sorting only within an article.
    QString codigo = QStringLiteral("l.CODART_LS");
    QString aposArtigo;                     // an order key between the article and the date (serials)
    QString agrupamento;                    // GROUP BY these columns, ordered by them (no line order)
};

struct InstrucaoLinhas {
    QString sql;
    QVariantMap valores;
    // The columns after the caller's that give the order within an article's day (the statement
    // orders by article and date only, which the index on lines by article and date gives
    // without sorting): the article, the serial key, the date, movement type, document number,
    // header and line. 0 with a grouping.
    int colunasOrdem = 0;
};
InstrucaoLinhas instrucaoLinhas(const PedidoLinhas& p);

// The lines streamed one at a time, forward only, as the statement gives them.
class LinhasStock {
public:
    LinhasStock(QSqlDatabase db, const PedidoLinhas& p);
    ~LinhasStock();
    LinhasStock(const LinhasStock&) = delete;
    LinhasStock& operator=(const LinhasStock&) = delete;
    LinhasStock(LinhasStock&&) noexcept;
    LinhasStock& operator=(LinhasStock&&) noexcept;

    // The next line's values, in the order of `colunas`; false at the end or on a failure.
    bool proxima(QVariantList& valores);
    // The failure's message (empty: none, the lines ended).
    const QString& erro() const { return m_erro; }
    // The failure itself, its kind kept (a lock conflict is run again by the write that reads).
    const Resultado& falha() const { return m_falha; }
    // Ends the read before the end (the statement is released).
    void fecha();

private:
    bool abre();
    bool le(QVariantList& valores);
    bool encheDia();

    QSqlDatabase m_db;
    InstrucaoLinhas m_instrucao;
    std::unique_ptr<ModBD::Preparada> m_preparada;
    QSqlQuery* m_q = nullptr;   // the prepared statement's query
    int m_colunas = 0;        // the statement's
    int m_colunasCaller = 0;  // handed on
    // One article's lines of one day, in order, and the first line of the next.
    QList<QVariantList> m_dia;
    qsizetype m_posDia = 0;
    QVariantList m_seguinte;
    bool m_temSeguinte = false;
    bool m_aberta = false;
    bool m_fim = false;
    QString m_erro;
    Resultado m_falha;
};

// The signed quantity a line adds to the stock by its movement type and quantity effect ("A"
// adds, "S" subtracts, reversed for exits and sales). A transfer counts only for one
// warehouse: out of the one it leaves (origem), into the one it enters (destino).
double quantidadeLinha(const QString& tipo, const QString& efeito, double quantidade, qint32 origem, qint32 destino,
                       qint32 armazem);

// The values of one line, as the position takes them (exposed for the record's tests).
// Net unit price: (1 - desc1/100) x price x (1 - desc2/100), rounded to 3 decimals, made positive.
double precoLiquido(double preco, double desc1, double desc2);

} // namespace PosicaoStock
