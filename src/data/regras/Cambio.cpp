/*
 * Pastes the column name, unquoted, into the CASE text three times.
 */
#include "data/regras/Cambio.h"

namespace Regras {

QString sqlCambioEfectivo(const QString& coluna)
{
    return QStringLiteral("(CASE WHEN %1 IS NULL OR %1 <= 0 THEN 1 ELSE %1 END)").arg(coluna);
}

} // namespace Regras
