// The statement of account ("Extracto de movimentos") and the pending items ("Extracto de
// documentos pendentes") of the current-account report windows: each a filter value, its one
// statement (rows read as they print) and its report definition.
//
// The statement: per party an opening balance of everything before the period ("Saldo
// anterior"), one line per movement ("Detalhado", with the settled document) or per document
// and side ("Sintético"), a running balance, the period's totals ("Total Extracto:") and the
// totals of everything up to the period's end ("Total Ano:"). The opening balances and the
// year totals of every party of the run come from two grouped statements read once. Every
// figure adds movements each converted into the report's currency and rounded on its own (a
// document's line of the "Sintético" form too), as the trial balance and the pending items
// do, so that a party's balance is one figure in all of them.
//
// The pending items: the open items of the chosen parties less what settles them
// ("Acumulado": every item and settlement; "Á data": the items and settlements up to a day;
// "Limitado": the items of a period less every settlement), converted to one currency, signed
// by the party's side, with the due date and the days overdue; items left at 0 are not
// listed. The settled sums are those of the one open-items rule (ItensAbertos.h).
#pragma once

#include "data/Dialecto.h"
#include "data/listagens/FiltroContas.h"
#include "data/listagens/Listagem.h"

#include <array>
#include <optional>
#include <utility>

namespace Listagens {

struct FiltroExtracto {
    FiltroContas contas;
    bool sintetico = false;
    QDate de;
    QDate ate;
};

enum class ModoPendentes { Acumulado = 0, ADATA, Limitado };

struct FiltroPendentes {
    FiltroContas contas;
    ModoPendentes modo = ModoPendentes::Acumulado;
    QDate de;                       // "Limitado": the first day
    QDate ate;                      // "Á data" and "Limitado": the last day
    bool ordemVencimento = false;   // a party's items by stored due date, not by date
};

// The trial balance: debit, credit and balance per party of one month ("Mensal"), of the year up
// to the end of a month ("Acumulado ano") or of everything up to then ("Acumulado geral"),
// converted to one currency ("Nenhum": the active one). A party whose line is balanced (or
// has no amounts) may be left unprinted; it still counts in the totals.
enum class ModoBalancete { Mensal = 0, AcumuladoAno, AcumuladoGeral };

struct FiltroBalancete {
    FiltroContas contas;
    ModoBalancete modo = ModoBalancete::AcumuladoAno;
    int mes = 1;                    // 1 to 12
    int ano = 2000;                 // the working year
    bool saldadas = true;           // "Contas saldadas": balanced parties are printed
    bool semMovimento = true;       // "Contas s/ mov": parties without amounts are printed
};

// The collections and payments ageing: the open items of one type of party up to a reference
// day, each with what is still pending placed in one of five day columns by its age. "Todos "
// ages every item by its date; "Vencidos" the items due by then, by the days overdue; "A
// vencer" the items due after it, by the days left. Columns 1 to 4 close at the four limits
// (each included); the fifth takes every age beyond the fourth.
enum class AnaliseCobrancas { Todos = 0, Vencidos, AVencer };

struct FiltroCobrancas {
    FiltroContas contas;
    AnaliseCobrancas analise = AnaliseCobrancas::Todos;
    QDate aData;                    // the reference day
    std::array<int, 4> dias = {30, 60, 90, 120};
    bool soTotais = false;          // "Só totais": headings and totals only
};

// The day an item's age counts from: its date under "Todos "; otherwise its due date, or
// without one its date plus the payment terms' days.
QDate dataIdadeCobranca(AnaliseCobrancas a, const QDate& data, const QDate& vencimento, int diasCondicao);
// The item's age in days at the reference day; none when the analysis leaves it out.
std::optional<int> idadeCobranca(AnaliseCobrancas a, const QDate& dataIdade, const QDate& referencia);
// The column of an age (1 to 5): the first limit it does not exceed, else the fifth.
int colunaCobranca(int idade, const std::array<int, 4>& dias);
// The page header's subtitle ("Documentos vencidos á data de ...", "A vencer á data de ...";
// empty under "Todos ") and the captions of the five columns ("30 Dias" ... "+120 Dias").
QString subtituloCobrancas(AnaliseCobrancas a, const QDate& referencia);
QStringList legendasCobrancas(const std::array<int, 4>& dias);

// The current-account journal: the movements of one type of party over a period, their debit
// and credit converted to one currency (never negated by the kind of document), one line per
// movement with the document it settles ("Detalhado"), one line per document and side
// ("Sintético", its movements each converted and rounded before they are added) or only the
// totals ("Só Totais"); under a country, zone, salesman or document
// type range a group with its total per value, optionally a total per party, and the grand
// totals.
enum class ModoDiarioContas { Sintetico = 0, Detalhado, SoTotais };
// The sort keys: "Data", "Terceiro", "Documento", "NºDocumento", "Ordem lançamento"; -1: none.
enum class OrdemDiarioContas { Data = 0, Terceiro, Documento, NumeroDocumento, OrdemLancamento };

struct FiltroDiarioContas {
    FiltroContas contas;
    QDate de;
    QDate ate;
    ModoDiarioContas modo = ModoDiarioContas::Detalhado;
    std::array<int, 3> ordem = {0, 1, 2};   // OrdemDiarioContas positions, -1 for none
    bool porTerceiro = false;               // "Agrupar por: Terceiro": a total per party
};

// The period's first day (invalid: none) and the day after its last.
std::pair<QDate, QDate> periodoBalancete(const FiltroBalancete& f);

// The statements (also for measuring them plainly).
Listagens::Consulta consultaBalancete(const FiltroBalancete& f);
Listagens::Consulta consultaExtracto(const FiltroExtracto& f);
Listagens::Consulta consultaPendentes(TipoBD tipo, const FiltroPendentes& f);
Listagens::Consulta consultaCobrancas(TipoBD tipo, const FiltroCobrancas& f);
Listagens::Consulta consultaDiarioContas(const FiltroDiarioContas& f);

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioExtracto(QSqlDatabase db, const FiltroExtracto& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioPendentes(QSqlDatabase db, const FiltroPendentes& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioBalancete(QSqlDatabase db, const FiltroBalancete& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioCobrancas(QSqlDatabase db, const FiltroCobrancas& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioDiarioContas(QSqlDatabase db, const FiltroDiarioContas& f);

// A balance as the statement prints it: "### ### ##0.00" and " C" below 0, " D" otherwise.
QString textoSaldo(double saldo);

// The link a party's name carries in the pending report: its type padded on the left with
// blanks to three characters, then its code ("  C25"); and back (false when it is no link).
QString ligacaoTerceiro(const QString& tipo, qint32 codigo);
bool leLigacaoTerceiro(const QString& ligacao, QString& tipo, qint32& codigo);

} // namespace Listagens
