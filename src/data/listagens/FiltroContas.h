// What the current-account reports and letters share: the choice of third parties (one type,
// and a range of one key: code, name, country, zone or salesman; the journal also a range of
// current-account document types), the statement pieces that choice gives, and the
// currencies the reports convert with.
//
// Every bound goes into the statement as a bound value. Codes compare as numbers; names
// (party, country, zone, salesman) by the Portuguese collation of name columns. An empty name
// bound is no bound. A party without a country (zone, salesman) falls outside every range of
// that key.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace Listagens {

enum class ChaveContas { Codigo = 0, Nome, Pais, Zona, Vendedor, Documentos };

inline constexpr qint32 kCodigoMaximoContas = 99999999;

struct FiltroContas {
    QString tipo{};                        // the type of third party
    ChaveContas chave = ChaveContas::Codigo;
    qint32 doCodigo = 0;
    qint32 aoCodigo = kCodigoMaximoContas;
    QString doNome{};                      // under Nome, Pais, Zona and Vendedor: the names of the range
    QString aoNome{};
    std::optional<int> doDocumento{};      // under Documentos: current-account document types
    std::optional<int> aoDocumento{};
    int moeda = 0;                         // the chosen currency; 0: "Nenhum" or none chosen
    int moedaActiva = 0;                   // the company's active currency
    QString empresa{};                     // the company's name
    QDate hoje{};                          // the day of printing and of overdue days
};

// The movements with their party and the party's country, zone and salesman:
// " FROM vrelmov INNER JOIN vrelter ... LEFT JOIN vrelpai ... vrelzon ... vrelvend ...".
QString juncoesMovimentos();
// The parties alone, with their country, zone and salesman: " FROM vrelter LEFT JOIN ...".
QString juncoesTerceiros();

// The conditions of the choice on the movements (" AND vrelmov.MV_TIPO = :tipo AND ..."),
// their values added to p.
QString condicaoMovimentos(const FiltroContas& f, QVariantMap& p);
// The same on the parties alone (vrelter.TIPOTER, vrelter.CODTER), for the letters; the
// document range does not apply there.
QString condicaoTerceiros(const FiltroContas& f, QVariantMap& p);

// The name column of the key's group ("vrelpai.PAISES_TER"...), empty for the keys without one.
QString colunaGrupo(ChaveContas chave);
// Its caption ("País:", "Zona:", "Vendedor:").
QString legendaGrupo(ChaveContas chave);
// The order of the parties under the key: by code; or by the group's name, the party's name
// and its code, so that two parties of one name stay apart.
QString ordemTerceiros(ChaveContas chave);

// ---- Currencies ------------------------------------------------------------------------------

struct MoedaConta {
    int codigo = 0;
    QString nome;
    double cambio = 1;
    int casas = 2;
};

// The company's currencies, read once per run (the table is small).
class MoedasContas {
public:
    static ResultadoDe<MoedasContas> le(QSqlDatabase db, int activa);

    std::optional<MoedaConta> moeda(int codigo) const;
    // A party's currency: its own when it has one with a rate above 0; otherwise the active
    // currency (the party's amounts are taken as held in it).
    const MoedaConta& daConta(const QVariant& codigo) const;
    // A report's target currency: its row; without one, rate 1, 0 decimals and "???".
    MoedaConta alvo(int codigo) const;
    int activa() const { return m_activa; }

private:
    QHash<int, MoedaConta> m_moedas;
    int m_activa = 0;
    MoedaConta m_semMoeda;   // a party's when neither it nor the active one has a usable currency
};

// The currency of the reports that print in the company's currency: its active one (vrelmda),
// or without one the base currency (rate 1) to cents with no name.
ResultadoDe<MoedaConta> moedaEmpresa(QSqlDatabase db);
// The same among currencies already read, activa being the company's active one.
MoedaConta moedaEmpresa(const MoedasContas& moedas, int activa);
// The caption of such a report: "Valores em " and the currency's name; empty without a name.
QString textoValoresEm(const MoedaConta& moeda);

// The currencies in the table's order, for the windows' currency lists.
ResultadoDe<QList<MoedaConta>> listaMoedas(QSqlDatabase db);

// An amount held in a party's currency converted to a target: target rate times the amount
// divided by the party's rate, rounded half up to the target's decimals.
double converteConta(double valor, const MoedaConta& conta, const MoedaConta& alvo);
// The movements of one party, side and amount, counted in a grouped statement, in a report's
// currency: the amount converted and rounded on its own (converteConta), times their count. The
// one order of every report that totals a party's movements, so that its balance is one figure
// in all of them.
double valorMovimentos(const QVariant& valor, const QVariant& contagem, const MoedaConta& conta, const MoedaConta& alvo);

} // namespace Listagens
