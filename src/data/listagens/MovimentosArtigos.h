// Article movements: the document lines of a period, filtered by movement type, document types,
// a range of articles and a range of third parties of one type (or of salesmen), grouped on two
// levels in one of eleven groupings, each line with its document, quantity, price, discounts
// and value, and every group and the whole report with a quantity, a value and an average
// price. The amounts are in one chosen currency or, with none chosen, each line in its own
// document's currency while the totals are converted to the company's active currency.
#pragma once

#include "data/Dialecto.h"
#include "data/listagens/Diarios.h"

namespace Listagens {

// The eleven groupings, by their index in the window's list.
inline constexpr int kAgrupamentosArtigos = 11;
QStringList textosAgrupamentosArtigos();
// The salesman groupings (2, 3, 6, 7, 10): the third party range is one of salesmen.
bool agrupamentoPorVendedor(int agrupamento);

struct FiltroMovimentosArtigos {
    QDate de;
    QDate ate;
    int movimento = 0;               // index into textosMovimentos(ListaMovimentos::Artigos)
    bool temTipos = false;
    qint64 doTipo = 0;
    qint64 aoTipo = 0;
    bool semCreditos = false;        // "Não incluir créditos?"
    bool porNome = false;            // ranges, sort and groups by names, else by codes
    QString doArtigo;                // article codes, or names when porNome; empty bound: no bound
    QString aoArtigo;
    QString tipoTerceiro;            // TIPOS_ABRV; not used by the salesman groupings
    qint64 doTerceiro = 0;           // third party or salesman codes
    qint64 aoTerceiro = 99999999;
    QString doNomeTerceiro;          // third party or salesman names when porNome
    QString aoNomeTerceiro;
    int agrupamento = 0;             // 0 to 10
    EscolhaMoeda moeda;
    QString empresa;
    QDate hoje;
};

Consulta consultaMovimentosArtigos(const FiltroMovimentosArtigos& f, Dialecto::TipoBD tipo);

// Two discount percentages as the report prints them: "10% + 5%", one alone ("7,5%"), or
// nothing; a missing or negative percentage counts as 0. Numbers in the locale's short form.
QString textoDescontosMovimento(const QVariant& desconto1, const QVariant& desconto2);

// The values one line prints and adds up.
struct ValoresLinhaMovimento {
    bool anulada = false;      // a cancelled document: "Documento anulado", nothing added
    bool erro = false;         // a document without a rate: "Erro" as its price and value
    QVariant quantidade;       // shown and summed (signed; Null for a cancelled document)
    QVariant preco;            // shown
    QVariant valor;            // shown (the document's currency with none chosen)
    double valorTotal = 0;     // summed: in the listing currency, signed
};

// One line's values from its row (the columns of consultaMovimentosArtigos) and the listing
// currency; escolhida: a currency was chosen (else each line keeps its document's currency).
ValoresLinhaMovimento calculaLinhaMovimento(const QVariantMap& linha, const MoedaListagem& moeda, bool escolhida);

// The listing currency of the report: the chosen currency (rate 1, 0 places without its row),
// or the company's active currency; an active currency missing from the currency table, or
// no currency setting, gives rate 1 and "???".
ResultadoDe<MoedaListagem> moedaMovimentosArtigos(QSqlDatabase db, const EscolhaMoeda& escolha);

// The names that begin with a text (taken literally), for the name lists of the window.
enum class NomesMovimento { Artigos, Terceiros, Vendedores };
ResultadoDe<QStringList> nomesComecados(QSqlDatabase db, NomesMovimento tabela, const QString& inicio);

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioMovimentosArtigos(QSqlDatabase db,
                                                                        const FiltroMovimentosArtigos& f);

} // namespace Listagens
