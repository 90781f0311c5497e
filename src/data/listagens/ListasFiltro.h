// The lists of the listing windows' filters: the types of third party, countries, salesmen,
// zones, supplier types, families, groups of families, warehouses and the suppliers of a type, each as
// its code and text, in the order its window shows it.
#pragma once

#include "base/Resultado.h"
#include "data/ListaCodigos.h"

#include <QSqlDatabase>
#include <QString>

namespace Listagens {

enum class ListaFiltro {
    TiposTerceiro,     // TIPOS_ABRV in the table's order (code 0)
    Paises,            // PAISES_TER by name, code PAISES_COD
    Vendedores,        // VENDE_TER by name (a missing name: empty text), code VENDE_COD
    Zonas,             // ZONAS_TER by name, code ZONAS_COD
    TiposFornecedor,   // TIPOS_ABRV of the types of kind "F" (code 0)
    Familias,          // ART_FAMILIA by name, code COD_FAMILIA
    Grupos,            // nomegf by name (a missing name: empty text), code codgf
    TiposCliente,      // TIPOS_ABRV of the types of kind "C", by abbreviation (code 0)
    Moedas,            // MOEDAS_TER in the table's order, code MOEDAS_COD
    Armazens,          // ARZ_NOME by code, code ARZ_COD
    DocumentosConta    // "(" DESCR_ABRV ") " DESCR_NOME of the current-account document types by code, code DESCR_COD
};

// The list, or the database's message when it cannot be read.
ResultadoDe<ModBD::Lista> leLista(QSqlDatabase db, ListaFiltro lista);
// The third parties of a type by name (NOMETER, code CODTER).
ResultadoDe<ModBD::Lista> leFornecedores(QSqlDatabase db, const QString& tipo);

} // namespace Listagens
