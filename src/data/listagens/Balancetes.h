// The trial balances: of articles ("Balancete de artigos") and of third parties ("Balancete de
// terceiros"). For a period they put two opposed kinds of movement side by side, purchases and
// sales, stock entries and exits, or orders and their deliveries, in quantity and in value,
// with their differences: per article (and family or group) in the first, per third party and
// article in the second.
//
// They show the movements of the period, not stock: no position is computed, and lines of the
// opening-stock movement type (the stock closings among them) add nothing. A line's quantity
// is signed by its document type's quantity effect and its value, net of the two line and the
// two header discounts compounded and converted to the listing currency, by its value effect.
// The deliveries of the order balances come from one grouped statement joined to the lines,
// never from one statement per order line.
#pragma once

#include "data/listagens/Diarios.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Listagens {

// ---- Shared rules ----------------------------------------------------------------------------

// The sign of a stock effect letter ("A" adds, "S" subtracts, anything else none), read as the
// stock routine reads it: trimmed and in upper case.
double sinalEfeito(const QVariant& letra);

// The net value of a line in the listing currency, unsigned: quantity × price over the
// document's rate (0 or empty: 1) × the listing rate, less the line discounts and then the
// header discounts, each on what the previous ones left (an empty discount is 0), rounded half
// up to the listing currency's places.
double valorLinhaBalancete(const QVariant& quantidade, const QVariant& preco, const QVariant& cambioDoc,
                           const MoedaListagem& moeda, const QVariant& desc1Linha, const QVariant& desc2Linha,
                           const QVariant& desc1Cab, const QVariant& desc2Cab);

// The figures of one line in the two columns.
struct FigurasBalancete {
    double quant1 = 0;
    double quant2 = 0;
    double valor1 = 0;
    double valor2 = 0;
};

// The warehouse of a balance that means every warehouse.
inline constexpr qint32 kTodosArmazensBalancete = -1;

// A line's figures from its row (DOC_TIPO, DOC_QTDSTK, DOC_VALSTK, QUANTIDADE_LS, PRECO_LS,
// CAMBIO_S, the four discounts, ARMAZEM_S, ARMAZEM_2) for a balance of movements (not orders):
// purchases and entries in the first column, sales and exits in the second; a transfer is an
// exit from the warehouse chosen and an entry into it (every warehouse: nothing); any other
// movement type nothing.
FigurasBalancete figurasMovimento(const QVariantMap& linha, const MoedaListagem& moeda, qint32 armazem);

// The share of an order's deliveries that its lines of one article take, in line order, each
// up to its ordered quantity.
class PartilhaEntregas {
public:
    // The delivered quantity of this order line: chave names the order and article (several
    // lines of one key come one after the other), entregue the key's delivered total.
    double parte(const QString& chave, double entregue, double encomendada);

private:
    QString m_chave;
    double m_resto = 0;
};

QStringList textosListarBalancete();           // "Código", "Nome", "Família/Código", "Família/Descrição", "Grupo"

// ---- Article trial balance -------------------------------------------------------------------

QStringList textosTipoPeriodo();               // "Mensal", "Acumulado", "Outro"
QStringList textosBalanceteArtigos();          // the four kinds

struct FiltroBalanceteArtigos {
    int listar = 0;                  // 0 code, 1 name, 2 family/code, 3 family/name, 4 group
    int tipo = 0;                    // 0 "Mensal", 1 "Acumulado", 2 "Outro"
    QDate de;                        // first day ("Outro")
    QDate ate;                       // last day
    QDate trabalho;                  // the working date ("Acumulado" starts on 1 January of its year)
    QString doCodigo, aoCodigo;      // empty bound: no bound
    QString doNome, aoNome;
    QString doFamilia, aoFamilia;
    QString doGrupo, aoGrupo;
    qint32 armazem = kTodosArmazensBalancete;
    QString nomeArmazem;             // as the list shows it ("Todos" for every warehouse)
    int balancete = 0;               // 0 purchases/sales, 1 entries/exits, 2 customers' orders, 3 suppliers' orders
    bool zeros = false;              // "Lista artigos a zero"
    bool detalhes = false;           // "Com detalhes"
    bool imprimeData = false;        // "Data de impressão"
    bool soTotais = false;           // "Só totais"
    EscolhaMoeda moeda;              // none: the active currency below
    qint64 moedaActiva = 0;
    double cambioActivo = 0;
    QString empresa;
    QDate hoje;
};

// The first day of the period: the month's first day ("Mensal"), 1 January of the working
// date's year ("Acumulado"), or the one given ("Outro").
QDate primeiroDiaBalancete(const FiltroBalanceteArtigos& f);

Consulta consultaBalanceteArtigos(const FiltroBalanceteArtigos& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioBalanceteArtigos(QSqlDatabase db,
                                                                      const FiltroBalanceteArtigos& f);

// ---- Third parties trial balance -------------------------------------------------------------

QStringList textosBalanceteTerceiros();        // "Compras/Vendas", "Entradas/Saídas", "Encomendas/Entregas"

struct FiltroBalanceteTerceiros {
    QString tipoTerceiro;            // TIPOS_ABRV
    bool terceirosPorNome = false;   // bound by names (listed by code), else by codes (listed by name)
    QVariant doTerceiro, aoTerceiro; // codes; Null: no bound
    QString doNomeTerceiro, aoNomeTerceiro;
    int listar = 0;                  // as in the article balance; 1 bounds the line descriptions
    QString doCodigo, aoCodigo;
    QString doNome, aoNome;
    QString doFamilia, aoFamilia;
    QString doGrupo, aoGrupo;
    QDate de, ate;
    int balancete = 0;               // 0 purchases/sales, 1 entries/exits, 2 orders/deliveries
    QString textoBalancete;          // as the list shows it
    bool zeros = false;              // "Lista art. a zero": also the articles whose quantities add up to 0
    bool soTotais = false;
    bool imprimeData = true;
    EscolhaMoeda moeda;
    qint64 moedaActiva = 0;
    double cambioActivo = 0;
    QString empresa;
    QDate hoje;
};

Consulta consultaBalanceteTerceiros(const FiltroBalanceteTerceiros& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioBalanceteTerceiros(QSqlDatabase db,
                                                                        const FiltroBalanceteTerceiros& f);

// The names of third parties of a type that begin with a text (taken literally), by name.
ResultadoDe<QStringList> nomesTerceirosTipo(QSqlDatabase db, const QString& tipo, const QString& inicio);

} // namespace Listagens
