// "Margens de Lucro": for the lines of the sales documents of a period, per group of one or two
// chosen dimensions (customer, salesman, zone, family, article, country, group of families), the
// quantity sold, the sale value, the cost value, their difference and the profit percentage, with
// totals per group and for the whole report.
//
// Two reports share the filter, the statement's joins and ranges, and the layout:
// - relatorioMargens: the cost of a line is the article's fixed cost price, or the price of the
//   article's last purchase on or before the sale (a type that alters the average cost price,
//   a price other than 0; the latest date, then the highest header key, then the highest line),
//   net of that purchase line's two discounts and divided by its document's rate; the
//   percentage is on the sale value or on the cost value, as chosen;
// - relatorioMargensConjunto: the cost is the purchase line of the latest purchase date on or
//   before the sale (zero prices count), ties going to the higher type, then the higher number
//   as text, then the lower net price; the percentage is always on the sale value.
// Both resolve the purchase of every sale line inside their one statement. Cancelled documents
// count neither as sales nor as purchases; a rate of 0 or none counts 1. Names compare by the
// Portuguese collation and an empty bound is no bound; a row without a name for a chosen level is
// not listed.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Listagens {

// The groupings, in the order of the window's lists.
enum class NivelMargem { Clientes, Vendedores, Zonas, Familias, Artigos, Paises, Grupos };
inline constexpr int kNiveisMargem = 7;

struct FiltroMargens {
    NivelMargem nivel1 = NivelMargem::Clientes;
    NivelMargem nivel2 = NivelMargem::Artigos;
    QString de1, ate1 = QStringLiteral("zzzzzzz");   // the level-1 name range
    QString de2, ate2 = QStringLiteral("zzzzzzz");   // the level-2 name range (it always applies)
    QDate inicio, fim;
    bool subLimites = true;       // two levels; otherwise one line per level-1 group
    bool sobreCompra = false;     // percentage on the cost value (false: on the sale value)
    bool custoFixo = false;       // the article's fixed cost price instead of the last purchase
    QString empresa;
    QDate hoje;
};

// The lists' items ("Clientes", ..., "Grupos") and the heading of the first column ("Cliente", ...).
QStringList textosNiveisMargem();
QString tituloNivelMargem(NivelMargem n);

// The names of a grouping that begin with inicio (every name when it is empty), with the
// apostrophe where older versions stored "Þ".
ResultadoDe<QStringList> nomesMargens(QSqlDatabase db, NivelMargem n, const QString& inicio);

// The values of one sale line.
struct LinhaMargem {
    QVariant quantidade;      // QUANTIDADE_LS
    bool subtraiStock = false;   // a sales type with DOC_QTDSTK "S"
    QVariant preco;           // the sale price divided by its document's rate
    QVariant desconto1, desconto2;
    QVariant custo;           // the net unit cost (empty: no purchase found)
};
struct ValoresMargem {
    double qv = 0, pv = 0, vv = 0, pc = 0, vc = 0, dif = 0, percentagem = 0;
};
// The margin report's row: no cost gives percentage 0.
ValoresMargem valoresMargem(const LinhaMargem& l, bool sobreCompra);
// The set-based report's row: percentage on a positive sale value, whatever the cost.
ValoresMargem valoresMargemConjunto(const LinhaMargem& l);

// The footers' percentage, rounded to 2 places (half up). testaCusto: a group whose cost sum is
// 0 shows 0 (the margin report's group footers).
double percentagemMargem(double vendas, double custo, double diferenca, bool sobreCompra, bool testaCusto);

Consulta consultaMargens(const FiltroMargens& f, Dialecto::TipoBD tipo);
Consulta consultaMargensConjunto(const FiltroMargens& f, Dialecto::TipoBD tipo);

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioMargens(QSqlDatabase db, const FiltroMargens& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioMargensConjunto(QSqlDatabase db, const FiltroMargens& f);

} // namespace Listagens
