// The lookup lists of the third party record and its postal-code table (vrelcpl).
#pragma once

#include "base/Resultado.h"
#include "data/ListaCodigos.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Terceiros {

// The nine coded lists of the record, each with its blank entry (code 0) first and then the
// rows in the order the table gives them. A list whose statement failed keeps its blank entry
// alone, and its failure is in falhas: the record opens all the same.
struct Listas {
    ModBD::Lista expedicoes, bancos, paises, zonas, moedas, vendedores, isencoes, pagamentos, cobradores;
    QStringList falhas;
};
Listas leListas(QSqlDatabase db);

// The locality of a postal code's first part; nothing when the table has no row for it.
ResultadoDe<std::optional<QString>> localidadePostal(QSqlDatabase db, int codigo);

// Adds a postal code with its locality when the table has no row for the code; a code already
// there keeps its locality. True when a row was added.
ResultadoDe<bool> acrescentaPostal(QSqlDatabase db, int codigo, const QString& localidade);

} // namespace Terceiros
