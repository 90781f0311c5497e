/*
 * Prepares text for XML: drops forbidden characters, escapes markup, cuts to a length, splits
 * postal lines and encodes to Windows-1252. The functions that filter, cut or encode share one
 * walk over the code points, so a surrogate pair is handled as one character. Markup is not
 * escaped by the encoding step, so escaping has to come before it.
 */
#include "base/TextoXml.h"

#include "base/Rotinas.h"

#include <algorithm>

namespace TextoXml {

namespace {

// The characters of Windows-1252 at 0x80 to 0x9F, by byte (0: the byte has no character).
constexpr char16_t kAltos1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of a character in Windows-1252; 0 when the code page has none for it.
unsigned char byte1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // Starting at 0x100 keeps the zeros of the table from matching. U+0080 to U+009F reach the
    // final return and count as having no byte.
    if (c >= 0x100 && c <= 0xFFFF)
        for (int i = 0; i < 32; ++i)
            if (kAltos1252[i] == c)
                return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// The code points of a text, one by one; a lone surrogate comes as itself.
template <typename F>
void porCaracter(QStringView texto, F&& f)
{
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = texto[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(texto[i + 1].unicode())) {
            // f gets the code point, its index in UTF-16 units and its length in them, so a caller
            // can copy or cut the original text without splitting a pair.
            f(QChar::surrogateToUcs4(u, texto[i + 1].unicode()), i, 2);
            ++i;
        } else {
            f(char32_t(u), i, 1);
        }
    }
}

} // namespace

bool caracterAdmitido(char32_t c)
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    if (c < 0xD800)
        return true;
    if (c < 0xE000)
        return false;
    if (c <= 0xFFFD)
        return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

QString semProibidos(QStringView texto)
{
    // A first pass looks for forbidden characters; a text without them is returned whole, and the
    // rebuilding below is skipped.
    bool todos = true;
    porCaracter(texto, [&](char32_t c, qsizetype, int) { todos = todos && caracterAdmitido(c); });
    if (todos)
        return texto.toString();
    QString r;
    r.reserve(texto.size());
    porCaracter(texto, [&](char32_t c, qsizetype i, int n) {
        if (caracterAdmitido(c))
            r.append(texto.mid(i, n));
    });
    return r;
}

QString corta(QStringView texto, int maximo)
{
    qsizetype fim = texto.size();
    int contados = 0;
    bool cortado = false;
    porCaracter(texto, [&](char32_t, qsizetype i, int) {
        if (cortado)
            return;
        // With maximo 3, "ab", an emoji and "cd" stop at the "c": three characters are counted but
        // fim is 4, as the emoji takes two units. The walk goes on to the end, so without cortado
        // each later character would move fim.
        if (contados == maximo) {
            fim = i;
            cortado = true;
            return;
        }
        ++contados;
    });
    return texto.first(fim).trimmed().toString();
}

QString TrataTextoXML(QString& texto)
{
    // Trimming follows the removal, so blanks that a forbidden character had shielded at either
    // end go too.
    QString r = semProibidos(texto).trimmed();
    r.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    r.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    r.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    r.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    r.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    // As the caller's variable now holds escaped text, a second call on it would escape it again.
    texto = r;
    return r;
}

QString SeparaCodigoPostal(const QString& texto, const QString& tipo)
{
    QString codigo = texto.left(5).trimmed();
    QString localidade;
    // "1000 -205 Lisboa" gives "1000-205" and "Lisboa"; "12345 Paris", with no hyphen in sixth
    // place, gives "12345" and "Paris".
    if (texto.size() >= 6 && texto.at(5) == QLatin1Char('-')) {
        // valorInicial also reads a sign, so a negative number is raised to 0 and written "000".
        const qint32 segunda = std::max<qint32>(0, ModMain::valorInicial(texto.mid(6, 3)));
        codigo += QLatin1Char('-') + QString::number(segunda).rightJustified(3, QLatin1Char('0'));
        localidade = texto.mid(10).trimmed();
    } else {
        localidade = texto.mid(6).trimmed();
    }
    return tipo.toUpper() == QLatin1String("CP") ? codigo : localidade;
}

void acrescentaWindows1252(QByteArray& destino, QStringView texto)
{
    porCaracter(texto, [&](char32_t c, qsizetype, int) {
        if (c < 0x80) {
            if (c >= 0x20 || c == 0x9 || c == 0xA || c == 0xD)
                destino.append(char(c));
            return;
        }
        // U+0000 was dealt with above, so a 0 here can mean just that the code page lacks the
        // character.
        if (const unsigned char b = byte1252(c)) {
            destino.append(char(b));
            return;
        }
        if (!caracterAdmitido(c))
            return;
        destino.append("&#");
        destino.append(QByteArray::number(quint32(c)));
        destino.append(';');
    });
}

} // namespace TextoXml
