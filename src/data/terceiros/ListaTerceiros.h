// The list of the third parties of one type: the statement for the grid layer with the user's
// checked column set, the row colour from "Bloq" and "Cor", and the e-mail address of a row.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/dialogos/ColunasLista.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QColor>
#include <QSqlDatabase>
#include <optional>

namespace Terceiros {

struct ListaTerceiros {
    Dialecto::Comando comando;
    // Column 0 the type (TIPOTER) and 1 the code (CODTER), hidden; 2 to n the user's columns; then the hidden name
    // that orders the list.
    QList<Grelhas::Coluna> colunas;
    QList<Grelhas::ModoFiltro> modos;   // text columns filter anywhere in the value
    QList<int> tiposDaFonte;            // columns the data model does not know
    QList<int> larguras;                // twips per column (0: none given)
    QList<int> chave;                   // the order: name, then code
    int primeiraOculta = 0;             // the hidden ordering column
};

inline constexpr int kColunaTipo = 0;
inline constexpr int kColunaCodigo = 1;
inline constexpr int kPrimeiraVisivel = 2;

// The list of the type's third parties (vrelter joined to vrelpai by country) with the columns
// given (each already checked against the tables: ColunasLista::colunasValidas).
ListaTerceiros lista(Dialecto::TipoBD tipo, const QString& tipoTer, const QList<ColunasLista::ColunaLista>& colunas);

// The colour of a row from its "Bloq" and "Cor" values: red when Bloq is true (whatever Cor),
// otherwise the colour of a Cor "red;green;blue"; nothing for anything else.
std::optional<QColor> corLinha(const QVariant& bloq, const QVariant& cor);

// The e-mail address of a third party (TerEmail); empty without a row or an address.
ResultadoDe<QString> emailTerceiro(QSqlDatabase db, const QString& tipo, int codigo);

} // namespace Terceiros
