// The main database's own schema, which the companion program brings up to date each time it
// connects: wider text and number columns, the company-detail columns added over time, the
// tables conv and setup, and the schema version in setup.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace Tivorn {

// The version in setup (chave 0); 0 when the table or the row is missing.
int versaoEsquemaPrincipal(QSqlDatabase db);

// The tables of a main database with their columns (names upper-cased), keyed by the table's
// name in lower case.
using EstadoPrincipal = QHash<QString, QStringList>;
EstadoPrincipal leEstadoPrincipal(QSqlDatabase db);

// The upgrade's statements for a database of that kind in that state, in order: wider columns
// (not on the file kind, which keeps any value in any column), the columns added over time, the
// tables conv and setup. A failure, with the reason, when a base table is missing.
ResultadoDe<QStringList> instrucoesActualizacao(Dialecto::TipoBD tipo, const EstadoPrincipal& estado);

// Runs the upgrade steps in order. A step that finds its column or table already there counts
// as done; any other failure stops the upgrade there, leaves the version unwritten and comes
// back with the database's message. The version is written only after every step succeeded.
Resultado actualizaEsquemaPrincipal(QSqlDatabase db);

} // namespace Tivorn
