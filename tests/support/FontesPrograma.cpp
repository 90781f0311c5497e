/*
 * Prepares source text for tests that search it: one function removes comments, the other extracts
 * string literals from a single line. The first walks the text once with a small state machine, so
 * comment marks inside quotes are left alone and quotes inside comments open nothing. Every line
 * break is kept, so an index in the returned list still matches the line of the original text.
 */
#include "support/FontesPrograma.h"

#include <QRegularExpression>

namespace testsupport {

// The file's lines with comments blanked out (string literals kept as they are).
QStringList semComentarios(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    enum class Estado { Codigo, Linha, Bloco, Texto, Caracter } e = Estado::Codigo;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const QChar d = i + 1 < texto.size() ? texto.at(i + 1) : QChar();
        switch (e) {
        case Estado::Codigo:
            if (c == QLatin1Char('/') && d == QLatin1Char('/')) {
                e = Estado::Linha;
                // One space stands in for the whole comment, so the code on either side of it does
                // not join into one word.
                r += QLatin1Char(' ');
                continue;
            }
            if (c == QLatin1Char('/') && d == QLatin1Char('*')) {
                e = Estado::Bloco;
                r += QLatin1Char(' ');
                continue;
            }
            if (c == QLatin1Char('"'))
                e = Estado::Texto;
            else if (c == QLatin1Char('\''))
                e = Estado::Caracter;
            r += c;
            break;
        case Estado::Linha:
            if (c == QLatin1Char('\n')) {
                e = Estado::Codigo;
                r += c;
            }
            break;
        case Estado::Bloco:
            if (c == QLatin1Char('\n'))
                r += c;
            if (c == QLatin1Char('*') && d == QLatin1Char('/')) {
                e = Estado::Codigo;
                // Steps over the closing slash, which would otherwise be read as code.
                ++i;
            }
            break;
        case Estado::Texto:
        case Estado::Caracter:
            r += c;
            // An escaped character is copied together with its backslash, so \" does not end the
            // literal.
            if (c == QLatin1Char('\\') && !d.isNull()) {
                r += d;
                ++i;
            } else if ((e == Estado::Texto && c == QLatin1Char('"')) || (e == Estado::Caracter && c == QLatin1Char('\'')) ||
                       c == QLatin1Char('\n')) {
                e = Estado::Codigo;
            }
            break;
        }
    }
    return r.split(QLatin1Char('\n'));
}

// The texts of the string literals of a line.
QStringList literais(const QString& linha)
{
    // Each match takes plain characters or backslash pairs up to the closing quote. Escapes are
    // returned undecoded: "a\"b" gives a\"b.
    static const QRegularExpression re(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList r;
    for (auto it = re.globalMatch(linha); it.hasNext();)
        r << it.next().captured(1);
    return r;
}

} // namespace testsupport
