// The movements journal: the article lines of the stored documents of a period in date order,
// each with its document, article, warehouses, third party, quantity (negative on credit notes),
// unit price, the total discount of its document and its value after its four discounts, in the
// document's own currency or in one chosen currency; grand totals at the end. Every movement
// kind is listed, cancelled documents too (marked, adding nothing).
#pragma once

#include "data/listagens/Diarios.h"

namespace Listagens {

struct FiltroDiarioMovimentos {
    QDate de;
    QDate ate;
    int movimento = 0;            // index into textosMovimentos(ListaMovimentos::Artigos); 0 "Todos"
    bool temTipos = false;        // both type lists have a selection
    qint64 doTipo = 0;
    qint64 aoTipo = 0;
    bool todosArmazens = true;    // else only documents naming armazem as first or second warehouse
    qint64 armazem = 0;
    EscolhaMoeda moeda;
    bool dataImpressao = false;   // "Data de impressão": today's date in the page header
    QString empresa;
    QDate hoje;
};

// The columns of one line of the journal as its figures need them.
struct LinhaDiarioMovimentos {
    QVariant tipo2;               // DOC_TIPO2: "C" a credit note
    QVariant quantidade;
    QVariant preco;
    QVariant descontos[4];        // DESC1_S, DESC2_S, DESC1_LS, DESC2_LS (percentages)
    QVariant marca;               // MARCA_S: 1 cancelled
    QVariant cambio;              // the document's rate
    QVariant casas;               // decimal places of the document's currency
    QVariant descontoFinanceiro;  // DSCFIN_TD
    QVariant descontoLinhas;      // DSCLIN_TD
};

// What a line prints and adds up.
struct ValoresDiarioMovimentos {
    bool anulada = false;         // "Documento anulado": nothing printed, nothing added
    bool erro = false;            // the document has no rate: "Erro" as price and value
    QVariant quantidade;          // signed; empty without a quantity
    QVariant preco;               // a number, or "Erro"
    QVariant valor;               // printed (the document's currency with none chosen), or "Erro"
    double valorTotal = 0;        // counted, in the listing currency
    double desconto = 0;          // the document's whole discount, printed on each of its lines
    double descontoTotal = 0;     // the discount in the listing currency, as the total counts it
};

// One line's figures. escolhida: a currency was chosen (moeda is that currency), else the
// amounts keep each document's currency and the value counted is converted to moeda.
ValoresDiarioMovimentos calculaLinhaDiarioMovimentos(const LinhaDiarioMovimentos& l, const MoedaListagem& moeda,
                                                     bool escolhida);

Consulta consultaDiarioMovimentos(const FiltroDiarioMovimentos& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioDiarioMovimentos(QSqlDatabase db,
                                                                       const FiltroDiarioMovimentos& f);

} // namespace Listagens
