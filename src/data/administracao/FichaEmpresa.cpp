/*
 * Supplies the company window with its list query, a checked postal line and the starting values,
 * without touching a database itself.
 */
#include "data/administracao/FichaEmpresa.h"

#include "base/LinhaPostal.h"

#include <QRegularExpression>

namespace Tivorn {

ConsultaLista consultaListaEmpresas()
{
    // The two values bind in order, the character sought and then its replacement; the final 0
    // picks EMPCOD as the key column.
    return {QStringLiteral("SELECT EMPCOD, REPLACE(EMPNOME, ?, ?) AS EMPNOME FROM mainempresas"),
            {QString(QChar(0x00DE)), QStringLiteral("'")},
            0};
}

ResultadoDe<QVariant> linhaPostal(const QString& cp1, const QString& cp2, const QString& localidade)
{
    const QString a = cp1.trimmed();
    const QString b = cp2.trimmed();
    const QString l = localidade.trimmed();
    if (a.isEmpty() && b.isEmpty())
        return l.isEmpty() ? QVariant() : QVariant(l);
    static const QRegularExpression quatro(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression tres(QStringLiteral("^[0-9]{3}$"));
    // Reached once either part is given, so 1000 with an empty second part fails here.
    if (!quatro.match(a).hasMatch() || !tres.match(b).hasMatch())
        return Resultado::falha(QString::fromUtf8("O código postal tem quatro algarismos, um hífen e três algarismos "
                                                  "(por exemplo 1000-001)."));
    // The outer trim drops the joining blank when the locality is empty.
    return QVariant((LinhaPostal::codigo(a.toInt(), b.toInt()) + QLatin1Char(' ') + l).trimmed());
}

QVariantMap valoresNovaEmpresa()
{
    return {{QStringLiteral("mesfisco"), 12}, {QStringLiteral("EmpReg"), 1}};
}

} // namespace Tivorn
