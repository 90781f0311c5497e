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
// name in lower case; a failed read, the failure.
using EstadoPrincipal = QHash<QString, QStringList>;
ResultadoDe<EstadoPrincipal> leEstadoPrincipal(QSqlDatabase db);

// The upgrade's statements for a database of that kind in that state, in order: wider columns
// (not on the file kind, which keeps any value in any column), the columns added over time, the
// tables conv and setup. A failure, with the reason, when a base table is missing.
ResultadoDe<QStringList> instrucoesActualizacao(Dialecto::TipoBD tipo, const EstadoPrincipal& estado);

// Runs the upgrade steps in order. A step that finds its column or table already there counts
// as done; any other failure stops the upgrade there, leaves the version unwritten and comes
// back with the database's message. The version is written only after every step succeeded.
Resultado actualizaEsquemaPrincipal(QSqlDatabase db);

// The restores at work, one row per company being restored, which every node of a cluster
// sees: the company (the key, so that two restores of one company never both hold it), the
// desk that runs it, its run's identity (which names its staging database), when it began and
// when its run last said it was alive (both in seconds since 1970, UTC).
inline constexpr const char* kTabelaRestauros = "restauros";
// Makes the table when the main database lacks it (one made meanwhile by another desk counts).
Resultado garanteTabelaRestauros(QSqlDatabase db);

// The marks of restores under way past their first step that cannot be undone, one row per
// company, which every node of a cluster sees: the company (the key), the run, its desk, when it
// began (seconds since 1970, UTC, by the database's clock), the step it reached, the archive it
// restores, and the archive's queries it has still to make (their names, one a line). A row
// whose run is no longer alive (GuardaCopia.h) is left by a restore that was killed.
inline constexpr const char* kTabelaMarcasRestauro = "marcasrestauro";
// Makes the table when the main database lacks it (one made meanwhile by another desk counts).
Resultado garanteTabelaMarcasRestauro(QSqlDatabase db);

} // namespace Tivorn
