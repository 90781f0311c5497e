// What the journals of documents share (documents journal, journal of third parties,
// commissions, article movements): the listing currency that a run converts its amounts to,
// the conversion itself, the filter lists of their windows (currencies, document types, the
// movement types and the conditions they put on the types), the default dates, and the page
// header with the column headings.
//
// A journal is, like every listing, a filter value that its window captures on "Ver", a
// statement with every value bound, and a report definition. The run's listing currency is
// read once when the journal is prepared and kept in the run's own state (DiarioBase), from
// which each row converts its amounts.
#pragma once

#include "base/Resultado.h"
#include "data/ListaCodigos.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

namespace Listagens {

// ---- Listing currency ------------------------------------------------------------------------

// The currency chosen in a journal's currency list: none ("Nenhum", or an empty list), or a
// currency code with the text the list shows for it.
struct EscolhaMoeda {
    bool escolhida = false;
    qint64 codigo = 0;
    QString texto;
};

// The currency a run converts to: its code, its name (printed after the amounts), its rate and
// its decimal places.
struct MoedaListagem {
    qint64 codigo = 0;
    QString nome;
    double cambio = 1;
    int casas = 0;
};

// The decimal places of the listing currency when its row is missing: a chosen currency
// without a currency row, and no currency chosen in a company without a currency setting.
struct CasasEmFalta {
    int semMoeda = 0;
    int semActiva = 2;
};

// The listing currency of a run: the chosen currency (its rate rounded to 9 decimals; rate 1
// without its row), or the company's active currency from its currency setting (code 2, "???"
// and rate 1 without it).
ResultadoDe<MoedaListagem> moedaListagem(QSqlDatabase db, const EscolhaMoeda& escolha, CasasEmFalta casas = {});

// The listing currency of the documents journal: the chosen currency with its rate as stored,
// or the active currency of the working context (its code and rate) with the name and places
// of its row. No active rate (no currency setting): rate 1 and "???", as elsewhere.
ResultadoDe<MoedaListagem> moedaActivaContexto(QSqlDatabase db, const EscolhaMoeda& escolha, qint64 codigoActivo,
                                               double cambioActivo);

// An amount converted to the listing currency from a document's rate (a rate that is not
// positive counts as 1; an empty or non-numeric amount as 0), rounded half up to its places.
double converte(const MoedaListagem& m, const QVariant& valor, double cambioDocumento);
// A document's stored rate as the journals read it: rounded to 9 decimals, 0 when missing (empty,
// 0, negative or no number).
double cambioDocumento(const QVariant& cambio);

// The gross amount ("Ilíquido") a journal prints for a document of the kind given (DOC_TIPO2):
// the stored ILIQ_TD, but for a receipt what it settles, its amount received, its discount and
// the tax withheld added (a receipt's ILIQ_TD holds what was open of its items before it, more
// than it settles when it settles them in part). Each as stored, the sum rounded to cents.
QVariant iliquidoDiario(const QVariant& tipo2, const QVariant& iliquido, const QVariant& liquido,
                        const QVariant& desconto, const QVariant& retencao);

// ---- Filter lists ----------------------------------------------------------------------------

// The currencies as the table returns them (MOEDAS_TER, code MOEDAS_COD).
ResultadoDe<ModBD::Lista> leMoedas(QSqlDatabase db);

// The movement-type lists of the journals' windows.
enum class ListaMovimentos {
    Documentos,   // the journal of third parties: "Todos", the eight kinds without receipts,
                  // "Recibos", "Contabilisticos"
    Artigos       // article movements and commissions by article: "Todos" and the eight kinds
};
QStringList textosMovimentos(ListaMovimentos lista);

// The condition that a movement type puts on the document types (alias tabela, usually
// "vreldocstk"), beginning with " AND "; empty for "Todos" or an index out of the list. Its
// values are bound parameters named mov*.
QString condicaoMovimento(ListaMovimentos lista, int indice, const QString& tabela, QVariantMap& parametros);

// An entry of the document-type lists: "(", the abbreviation padded to three places, ") " and
// the name.
QString textoTipoDocumento(const QString& abreviatura, const QString& nome);
// Every document type in code order, or those of a movement type.
ResultadoDe<ModBD::Lista> leTiposDocumento(QSqlDatabase db);
ResultadoDe<ModBD::Lista> leTiposDocumento(QSqlDatabase db, ListaMovimentos lista, int indice);
// Those under a condition on vreldocstk beginning with " AND ", its values bound by name.
ResultadoDe<ModBD::Lista> leTiposDocumento(QSqlDatabase db, const QString& condicao, const QVariantMap& parametros);

// ---- Dates -----------------------------------------------------------------------------------

enum class PrimeiraData { InicioMes, InicioAno, DataTrabalho };
// The first date of a journal's range from the working date.
QDate primeiraData(PrimeiraData p, const QDate& trabalho);
// The range text "<prefixo><first><juncao><last>", dates in the short form (dd-MM-yyyy).
QString textoDatas(const QString& prefixo, const QDate& de, const QString& juncao, const QDate& ate);

// ---- Report base -----------------------------------------------------------------------------

// A column heading of a journal's page header.
struct TituloColuna {
    double x;
    double largura;
    QString texto;
    bool direita = false;   // amounts: aligned right
};

// The journals' page header: the listing header (rules, title, subtitle, print date, company
// and range lines) and a line of column headings under it, ruled below. The print date stays
// empty when hoje is not valid. Sets the section's height.
void cabecalhoDiario(Relatorios::Relatorio& r, const Cabecalho& c, double largura,
                     const std::vector<TituloColuna>& colunas);

// The state of one journal run: its listing currency, read once when it is prepared.
struct DiarioBase {
    MoedaListagem moeda;
    double converte(const QVariant& valor, double cambioDoc) const { return Listagens::converte(moeda, valor, cambioDoc); }
};

} // namespace Listagens
