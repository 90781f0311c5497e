/*
 * Turns the MARCA_S mark into a state and states into SQL. Values read go through estadoDe, which
 * anulado narrows to one state; the SQL builders take their number from valorMarca, so the enum's
 * values are the stored ones and cannot be renumbered alone.
 */
#include "data/regras/EstadoDocumento.h"

#include <cmath>

namespace Regras {

namespace {

QString colunaMarca(QStringView alias)
{
    return alias.isEmpty() ? QStringLiteral("MARCA_S") : alias.toString() + QStringLiteral(".MARCA_S");
}

} // namespace

EstadoDocumento estadoDe(const QVariant& marca)
{
    if (marca.isNull() || !marca.isValid())
        return EstadoDocumento::Normal;
    bool ok = false;
    // Read as text first, so 1, "1" and " 1.0 " give Anulado alike, while 1.5 matches no state and
    // ends as Normal.
    const double d = marca.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return EstadoDocumento::Normal;
    if (d == 1)
        return EstadoDocumento::Anulado;
    if (d == 2)
        return EstadoDocumento::Fechado;
    return EstadoDocumento::Normal;
}

bool anulado(const QVariant& marca)
{
    return estadoDe(marca) == EstadoDocumento::Anulado;
}

QString sqlNaoAnulado(QStringView alias)
{
    const QString c = colunaMarca(alias);
    // In SQL a Null compared with <> is not true: without the IS NULL term, headers with no mark
    // would drop out.
    return QStringLiteral("(%1 IS NULL OR %1 <> %2)").arg(c).arg(valorMarca(EstadoDocumento::Anulado));
}

QString sqlAnulado(QStringView alias)
{
    return QStringLiteral("%1 = %2").arg(colunaMarca(alias)).arg(valorMarca(EstadoDocumento::Anulado));
}

QString sqlNormal(QStringView alias)
{
    const QString c = colunaMarca(alias);
    return QStringLiteral("(%1 IS NULL OR %1 = %2)").arg(c).arg(valorMarca(EstadoDocumento::Normal));
}

QString sqlFechado(QStringView alias)
{
    return QStringLiteral("%1 = %2").arg(colunaMarca(alias)).arg(valorMarca(EstadoDocumento::Fechado));
}

QString sqlMarca(EstadoDocumento estado)
{
    return QStringLiteral("MARCA_S = %1").arg(valorMarca(estado));
}

int valorMarca(EstadoDocumento estado)
{
    return static_cast<int>(estado);
}

} // namespace Regras
