// The monthly figures of the sales and purchase charts: for one dimension (the whole business, a
// third party, an article, a salesman, a zone or a family) and one entry of it, the totals of each
// month of the working year and of the two years before it, from one grouped statement.
//
// Documents count by their total and lines by quantity × price less their two discounts plus VAT,
// either divided by the document's rate (an empty or zero rate counts as 1); invoices, cash sales
// and debit notes add, credit notes subtract, other kinds and cancelled documents count nothing.
// "Diferença" charts sales less purchases.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>

namespace Graficos {

// The dimensions, in the order of the window's buttons.
enum class Dimensao { Geral, Terceiros, Artigos, Vendedores, Zonas, Familias };
inline constexpr int kDimensoes = 6;

// The documents counted, in the order of the "Tipo análise" list.
enum class TipoAnalise { Vendas, Compras, Diferenca };

// The captions of the "Tipo análise" list ("Vendas", "Compas", "Diferença").
QStringList textosTipoAnalise();

// One entry of a dimension's lists: its name, its numeric code and, for articles, the code.
struct EntradaGrafico {
    QString nome;
    qint64 codigo = 0;
    QString artigo;
};

struct PedidoMatriz {
    Dimensao dimensao = Dimensao::Geral;
    TipoAnalise analise = TipoAnalise::Vendas;
    // The type of third party ("Terceiros"): its abbreviation and its name for the header.
    QString tipoTerceiro;
    QString nomeTipoTerceiro;
    // The entry drawn; without one only "Geral" computes.
    bool comEntrada = false;
    EntradaGrafico entrada;
    QDate data;   // the working date
};

struct MatrizGrafico {
    // valores[p][m]: year position p (0 the working year, 1 the year before, 2 the one before
    // that), month m (0 January .. 11 December), rounded to 2 decimals.
    std::array<std::array<double, 12>, 3> valores{};
    QString cabecalho;      // lines separated by "\r"
    QStringList anos;       // the labels of the three year positions
    TipoAnalise analise = TipoAnalise::Vendas;   // the one counted ("Terceiros" takes its type's)
};

// The header of the chart for a dimension and entry text.
QString cabecalhoGrafico(Dimensao d, const QString& nomeTipo, const QString& entrada);

// The grouped statement of a request for the kind of documents counted, with its bound values
// in order: one row per day, movement type and document kind (the same in every database kind).
struct ConsultaMatriz {
    QString sql;
    QVariantList valores;
};
ConsultaMatriz consultaMatriz(const PedidoMatriz& pedido, TipoAnalise analise);

// The monthly matrix of the request. A failed statement is a failure (nothing is drawn from it).
ResultadoDe<MatrizGrafico> calculaMatriz(QSqlDatabase db, const PedidoMatriz& pedido);

// The entries of a dimension, in name order (ties by code); "Terceiros" those of the type given.
// "Geral" has one entry, "Todos os movimentos".
ResultadoDe<QList<EntradaGrafico>> leEntradas(QSqlDatabase db, Dimensao d, const QString& tipoTerceiro = {});
// (The types of third party of the popup menu: Listagens::leTiposAnalise.)

} // namespace Graficos
