/*
 * Converts between a postal code with its locality and the fixed-column line that stores them.
 * codifica chooses one of three layouts by which parts are above zero, and descodifica tries the
 * same layouts by pattern before taking the text as a bare locality.
 */
#include "base/LinhaPostal.h"

#include <QRegularExpression>

namespace LinhaPostal {

namespace {

// Columns 1-5: five digits, or a blank and four.
QString primeiraParte(int primeira)
{
    // 1000 gives " 1000" and 12345 gives "12345": five characters either way, which keeps the
    // later columns in place.
    return primeira > 9999 ? QString::number(primeira).rightJustified(5, QLatin1Char('0'))
                           : QLatin1Char(' ') + QString::number(primeira).rightJustified(4, QLatin1Char('0'));
}

} // namespace

QString codigo(int primeira, int segunda)
{
    return QString::number(primeira).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-')
        + QString::number(segunda).rightJustified(3, QLatin1Char('0'));
}

QString codifica(int primeira, int segunda, const QString& localidade)
{
    if (primeira < 0 || primeira > 99999)
        primeira = 0;
    if (segunda > 999)
        segunda = -1;
    // A second part of 0 is not written, so 1000 and 0 give " 1000 Lisboa", which reads back with
    // segunda -1.
    if (segunda > 0)
        return primeiraParte(primeira) + QLatin1Char('-') + QString::number(segunda).rightJustified(3, QLatin1Char('0'))
            + QLatin1Char(' ') + localidade;
    if (primeira > 0)
        return primeiraParte(primeira) + QLatin1Char(' ') + localidade;
    return QString(6, QLatin1Char(' ')) + localidade;
}

Partes descodifica(const QString& linha)
{
    static const QRegularExpression longa(QStringLiteral("^( [0-9]{4}|[0-9]{5})-([0-9]{3})(?: |$)"));
    static const QRegularExpression curta(QStringLiteral("^( [0-9]{4}|[0-9]{5})(?: |$)"));
    Partes p;
    if (const auto m = longa.match(linha); m.hasMatch()) {
        p.primeira = m.captured(1).trimmed().toInt();
        p.segunda = m.captured(2).toInt();
        // Five characters, the hyphen, three digits and the blank make 10; a line that ends after
        // the code gives an empty locality.
        p.localidade = linha.mid(10);
    } else if (const auto c = curta.match(linha); c.hasMatch()) {
        p.primeira = c.captured(1).trimmed().toInt();
        p.localidade = linha.mid(6);
    } else if (linha.startsWith(QString(6, QLatin1Char(' ')))) {
        p.localidade = linha.mid(6);
    } else {
        p.localidade = linha;
    }
    return p;
}

QString impressa(const QString& linha)
{
    return linha.trimmed();
}

} // namespace LinhaPostal
