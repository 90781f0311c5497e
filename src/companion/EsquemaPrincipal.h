// The main database's own schema, which the companion program brings up to date each time it
// connects: wider text and number columns, the company-detail columns added over time, the
// tables conv and setup, and the schema version in setup.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace Tivorn {

// The version in setup (chave 0); 0 when the table or the row is missing.
int versaoEsquemaPrincipal(QSqlDatabase db);

// Runs the upgrade steps in order. A step that finds its column or table already there counts
// as done; any other failure stops the upgrade there, leaves the version unwritten and answers
// false with the database's message. The version is written only after every step succeeded.
bool actualizaEsquemaPrincipal(QSqlDatabase db, QString* erro = nullptr);

} // namespace Tivorn
