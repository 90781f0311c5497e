// A document's exchange rate in a statement: the one SQL form of the rate a stored amount is
// divided by, with the same policy as the money module's Dinheiro::cambioEfectivo (a missing
// rate, Null, 0 or negative, counts as 1).
#pragma once

#include <QString>

namespace Regras {

// The rate column given (a plain or qualified column name) as an SQL expression that is never
// Null nor 0: "(CASE WHEN c IS NULL OR c <= 0 THEN 1 ELSE c END)".
QString sqlCambioEfectivo(const QString& coluna);

} // namespace Regras
