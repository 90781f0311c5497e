// The tax maps of one type of third party within a code range, one line per third party:
//  - the recapitulative map: the net amount of its current-account movements of the types
//    marked for the map ("S"), from 1 January of the working year to the working date, debits
//    adding and credits subtracting; a third party whose amount without sign does not exceed
//    the minimum is left off (its movements still print in the detailed layout and count in
//    the final total);
//  - the withholding tax map: the income tax withheld on its cash sales and receipts in a date
//    range, cancelled documents left out.
// Both maps print in the company's currency (the page header says which) and declare what was
// invoiced: the recapitulative map converts each movement by the rate of the document it posts,
// found by its party, type, number and date (a movement entered by hand by its party's
// currency's), and a movement that settles an item by the rate of the item it settles, the one
// that completes the item declaring the item's amount less what its earlier settlements declared,
// so that a document paid in full, at once or in parts, nets to nothing; each is rounded on its
// own before the lines and the total add it, so that the map agrees with the documents journal
// and the tax audit file. The
// withholding map converts each document's amount by its rate. The third parties come
// in the chosen order and then by code, so that one third party's rows always form one line.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Listagens {

enum class OrdemMapa { Codigo, Nome, Contribuinte };

// "Código", "Nome", "NºContribuinte", in the order of OrdemMapa.
QStringList textosOrdemMapa();

struct FiltroMapaRecapitulativo {
    QString tipo;                       // the type of third party (TIPOTER)
    QString nomeTipo;                   // its name, for the title
    std::optional<qint64> doCodigo;     // the code range; none: no bound
    std::optional<qint64> aoCodigo;
    double minimo = 0;                  // a line needs more than this without sign
    OrdemMapa ordem = OrdemMapa::Codigo;
    bool detalhado = false;             // the movements above each line
    QDate trabalho;                     // the working date: the map runs from 1 January to it
    QString empresa;
};

struct FiltroMapaRetencoes {
    QString tipo;
    QString nomeTipo;
    std::optional<qint64> doCodigo;
    std::optional<qint64> aoCodigo;
    QDate de, ate;                      // document dates, both inclusive
    OrdemMapa ordem = OrdemMapa::Codigo;
    bool detalhado = false;             // the documents above each line
    QString empresa;
};

struct PeriodoMapa {
    QDate inicio, fim;                  // both inclusive
};
// The recapitulative map's year: 1 January of the working date's year to the working date.
PeriodoMapa periodoMapaRecapitulativo(const QDate& trabalho);
// The withholding map's default range: the first day of the working month to the working date.
PeriodoMapa periodoMapaRetencoes(const QDate& trabalho);

Consulta consultaMapaRecapitulativo(const FiltroMapaRecapitulativo& f, Dialecto::TipoBD tipo);
Consulta consultaMapaRetencoes(const FiltroMapaRetencoes& f);

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioMapaRecapitulativo(QSqlDatabase db,
                                                                         const FiltroMapaRecapitulativo& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioMapaRetencoes(QSqlDatabase db, const FiltroMapaRetencoes& f);

// The signed amount of a movement: its value for a debit (side 0 or none), minus its value for
// a credit; 0 without a value.
double valorAssinadoMapa(const QVariant& valor, const QVariant& lado);

} // namespace Listagens
