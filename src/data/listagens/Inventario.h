// The stock inventory of articles at a date: what the inventory window captures when the user
// asks to see it. The articles are chosen by code, name, family or group of families within a
// range (an empty bound is no bound) and by article type, active or deactivated; the stock is
// counted in one warehouse or in all, from the first day of the month ("Mensal") or from the
// last stock closing ("Acumulado"), and valued at the moving average cost, the last cost, the
// fixed cost or retail price 1, shown in a chosen currency.
#pragma once

#include "base/Resultado.h"
#include "data/artigos/PosicaoStock.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Listagens {

// "Listar por:" (its list index).
enum class ListarInventario { Codigo = 0, Nome = 1, FamiliaCodigo = 2, FamiliaDescricao = 3, Grupo = 4 };
// "Valorização:" (its list index).
enum class ValorizacaoInventario { CustoMedio = 0, UltimoCusto = 1, CustoFixo = 2, Pvp1 = 3 };
// "Tipo listagem:" (its list index).
enum class TipoListagemInventario { Normal = 0, Detalhado = 1, SoTotais = 2 };

// The warehouse that stands for all of them ("Todos").
inline constexpr qint32 kTodosArmazensInventario = -1;

struct FiltroInventario {
    ListarInventario listar = ListarInventario::Codigo;
    int tipoArtigo = 0;                     // 0 "Produto", 1 "Serviço", 2 "Outros", 3 "Imposto"
    QString de, ate;                        // the range of the listing: codes, names, families or groups
    qint32 armazem = kTodosArmazensInventario;
    QString nomeArmazem = QStringLiteral("Todos");
    bool mensal = false;                    // "Mensal" (else "Acumulado")
    QDate data;                             // "À Data:"
    ValorizacaoInventario valorizacao = ValorizacaoInventario::CustoMedio;
    TipoListagemInventario tipo = TipoListagemInventario::Normal;
    bool abaixoLimite = false;              // "<" ticked: only articles below their limit
    bool limiteReposicao = false;           // the limit is the reorder level (else the minimum stock)
    bool listaZeros = false;                // "Lista artigos a zero"
    bool quebraFamilias = false;            // "Quebra P. por famílias"
    bool porLocal = false;                  // "Lista local/série"
    bool desactivados = false;              // "Mostra desactivados": only the deactivated ones
    qint32 moeda = 0;                       // "Câmbios:" code; 0 "Nenhum": the active currency
    QString nomeMoeda;
    qint64 moedaActiva = 0;                 // the working context's active currency and its rate
    double cambioActivo = 1;
    QString empresa;
    QDate hoje = QDate::currentDate();
};

// The description line of the page header: "Inventário acumulado á data 30-06-2005 com
// valorização ao preço de custo médio." (or "mensal", and the method's words).
QString textoInventario(const FiltroInventario& f);
// The headings of the unit value and value columns of a valuation method.
struct LegendasValorizacao {
    QString unitario;
    QString valor;
};
LegendasValorizacao legendasValorizacao(ValorizacaoInventario v);
// The warehouse line of the page header: "(Loja)", "(Todos)".
QString textoArmazem(const FiltroInventario& f);

// The names of the articles that begin with a text (taken literally), in alphabetical order.
ResultadoDe<QStringList> nomesArtigosIniciados(QSqlDatabase db, const QString& texto);

// ---- The valuation ---------------------------------------------------------------------------
//
// The stock lines of the period of the chosen articles come from the one stock routine
// (PosicaoStock::LinhasStock), ordered so that each article's lines come together (by the
// listing's key, then the article code, then date, movement type and document number); one pass
// over them folds each article's quantity and unit value with a constant amount of state. The
// period starts at the last stock closing that is not cancelled (its lines hold the stock at the
// end of its day, so the other lines of that day do not count; the closings of several
// warehouses add up), at day 1 of the month for a monthly inventory, or at the first line when
// there is no closing.

// The first day of the inventory's period (invalid: from the first line) and the closing it
// starts from (invalid: none).
struct PeriodoInventario {
    QDate inicio;
    QDate fecho;
};
ResultadoDe<PeriodoInventario> periodoInventario(QSqlDatabase db, const FiltroInventario& f);

// The inventory's request to the one source of stock lines: its columns, the article tables
// and the filter's conditions, the listing's order.
PosicaoStock::PedidoLinhas linhasInventario(const FiltroInventario& f, const PeriodoInventario& periodo);

// The signed quantity of a line by its movement type and quantity effect ("A" adds, "S"
// subtracts); a transfer counts only for the warehouse it leaves (armazemOrigem) or enters.
double quantidadeInventario(const QString& tipo, const QString& efeito, double quantidade, qint32 armazemOrigem,
                            qint32 armazemDestino, qint32 armazem);

// The report: one row per article (per serial or location inside it with "Lista local/série"),
// or one per line when "Detalhado", each carrying the article's quantity, unit value and value
// so far; the article's last row also carries its value for the family, group and report totals.
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioInventario(QSqlDatabase db, const FiltroInventario& f);

} // namespace Listagens
