// The rankings: third parties of one type by the value of their current-account movements on
// the type's own side ("ABC") or by their balance ("Saldos"), and articles by their sales value,
// for one month of the working year or the year up to that month.
//
// The third parties' ranking reads each party's movements by side and amount in one grouped
// statement and values the party as every account report does: each movement converted from the
// party's currency into the chosen one and rounded, then added (a credit taking off in the
// balance), so that a party's balance is the balance sheet's; it then orders each group's
// parties, highest value first. The articles' ranking is one grouped statement that returns its
// rows in the printed order, each document's lines brought to the base currency by the
// document's rate, and the run converts each value into the chosen currency (its rate times the
// sum, rounded half up to its decimals). Both number the rows (within each country, zone or
// salesman for the third parties) and stop after the first N when a "Top" count is given.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace Listagens {

// ---- Third parties ---------------------------------------------------------------------------

enum class ListarAnalise { Codigo, Nome, Pais, Zona, Vendedor };

struct FiltroAnaliseTerceiros {
    ListarAnalise listar = ListarAnalise::Codigo;
    QString tipo;                    // abbreviation of the type of third party
    qint64 doCodigo = 0;             // the code range (Codigo)
    qint64 aoCodigo = 99999999;
    QString de, ate;                 // the name, country, zone or salesman range; empty: no bound
    bool acumulado = false;          // January to the month (false: the month alone)
    int mes = 1;                     // 1 to 12
    int ano = 0;                     // the working year
    int top = 0;                     // the most rows to fetch; 0: every row
    std::optional<qint64> moeda;     // the currency of the values; none: refused
    QString nomeMoeda;
    bool saldos = false;             // rank by debits less credits (false: by the type's side)
    QString empresa;
    QDate hoje;
};

// The kind of the type of third party: customers ("C") rank by their debits, every other kind
// by their credits; an unknown type sums both sides.
enum class LadoAnalise { Desconhecido, Debito, Credito };

QStringList textosListarAnalise();
QStringList textosMeses();

// The period of a ranking: [inicio, fim) within the working year.
struct PeriodoAnalise {
    QDate inicio, fim;
};
PeriodoAnalise periodoAnalise(int ano, int mes, bool acumulado);

// "Análise mensal do mês de Março", "Análise acumulado até ao mês de Março".
QString textoPeriodoAnalise(int mes, bool acumulado);

// The grouped statement of a run, for a database kind.
Consulta consultaAnaliseTerceiros(const FiltroAnaliseTerceiros& f, LadoAnalise lado, Dialecto::TipoBD tipo);

ResultadoDe<LadoAnalise> leLadoAnalise(QSqlDatabase db, const QString& tipo);

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioAnaliseTerceiros(QSqlDatabase db,
                                                                       const FiltroAnaliseTerceiros& f);

// The abbreviations of the types of third party, in the table's order.
ResultadoDe<QStringList> leTiposTerceiro(QSqlDatabase db);
// The currency preselected by the rankings: the company's current currency of its currency
// setting (0 when it has none).
ResultadoDe<qint64> leMoedaActualAnalise(QSqlDatabase db);

// ---- Articles --------------------------------------------------------------------------------

enum class ListarArtigos { Artigo, Familia, Grupo };

struct FiltroAnaliseArtigos {
    ListarArtigos listar = ListarArtigos::Artigo;
    bool porNome = false;            // the range (and the order of families and groups) by name
    QString de, ate;                 // empty: no bound; family and group codes by their leading number
    bool acumulado = false;
    int mes = 1;
    int ano = 0;
    int top = 0;
    std::optional<qint64> moeda;
    QString nomeMoeda;
    QString empresa;
    QDate hoje;
};

Consulta consultaAnaliseArtigos(const FiltroAnaliseArtigos& f, Dialecto::TipoBD tipo);

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioAnaliseArtigos(QSqlDatabase db, const FiltroAnaliseArtigos& f);

// The message shown when no currency is chosen; nothing runs then.
QString mensagemSemMoedaRanking();

} // namespace Listagens
