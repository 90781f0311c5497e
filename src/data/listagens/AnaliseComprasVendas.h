// "Analise de compras/vendas": the purchases and sales of the third parties of one type in a
// period, one line per third party or per article with the value or the quantity of each month
// and the line's total, grouped by one of nine keys, with a total per group and for the report;
// in comparative mode every line is followed by the figures of the previous year.
//
// The aggregation is one grouped statement: a row per key, item, year (comparative mode),
// month and kind of document, which the run spreads into its month cell. The statement sums the
// headers' taxable totals when that is enough (rule in usaCabecalhos) and the lines otherwise;
// amounts are divided by each document's rate (an empty or zero rate counts as 1) and multiplied
// by the rate of the chosen currency.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <optional>

namespace Listagens {

// The groupings, in the order of the window's list.
enum class ChaveAnalise {
    CodigoTerceiro,   // range of codes
    NomeTerceiro,     // the third parties of one name make one line
    Pais,
    Zona,
    Vendedor,
    CodigoArtigo,     // range of article codes
    NomeArtigo,
    Familia,
    Grupo
};
inline constexpr int kChavesAnalise = 9;

struct FiltroAnalise {
    bool artigos = false;                 // one line per article (false: per third party)
    ChaveAnalise chave = ChaveAnalise::CodigoTerceiro;
    QString tipo;                         // abbreviation of the type of third party
    qint64 doCodigo = 0;                  // third party codes (CodigoTerceiro)
    qint64 aoCodigo = 99999999;
    QString de, ate;                      // the text range of the other keys; empty: no bound
    QDate inicio, fim;                    // the period; the year of inicio is the current year
    std::optional<qint64> familia;        // only the lines of articles of that family
    bool quantidades = false;             // quantities instead of values
    double minimo = 0;                    // item lines whose totals are all below it are hidden
    bool semCreditos = false;             // credit notes count as zero instead of negative
    bool comparativa = false;             // with the previous year
    std::optional<qint64> moeda;          // the currency of the amounts; none: refused
    QString empresa;
    QDate hoje;
};

// The grouping's name in the window's list ("Código terceiro", "Nome", "País"...).
QStringList textosChavesAnalise();

// Whether the run sums the documents' headers (a key of the third party, no family, third
// parties and values); otherwise it sums the documents' lines.
bool usaCabecalhos(const FiltroAnalise& f);

// The grouped statement of a run, for a database kind.
Consulta consultaAnalise(const FiltroAnalise& f, Dialecto::TipoBD tipo);

// The message shown when no currency is chosen; nothing runs then.
QString mensagemSemMoedaAnalise();

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioAnalise(QSqlDatabase db, const FiltroAnalise& f);

// The types of third party of the window's list: abbreviation and name, in the table's order.
struct TipoTerceiroAnalise {
    QString abreviatura;
    QString nome;
};
ResultadoDe<QList<TipoTerceiroAnalise>> leTiposAnalise(QSqlDatabase db);

} // namespace Listagens
