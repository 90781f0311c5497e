// Texts that go into the XML files the program writes (the tax audit file, and the exports of
// documents and third parties to other programs): escaping, the characters XML admits, a text
// cut to a field's length, the parts of a third party's postal line, and the bytes of a line in
// Windows-1252.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace TextoXml {

// The text trimmed, without the characters that XML forbids, and with "&", "<", ">", the double
// quote and the apostrophe written as "&amp;", "&lt;", "&gt;", "&quot;" and "&#39;" (in that
// order, so an "&amp;" already in the text becomes "&amp;amp;"). The caller's variable keeps the
// result too.
QString TrataTextoXML(QString& texto);

// A part of a third party's postal line (vrelter.MORADA3TER, base/LinhaPostal.h), positions
// counted from 1: the postal code when tipo is "CP" (any case), the locality otherwise. The code
// is the first five characters trimmed and, when the sixth is "-", a hyphen and the number read
// from the seventh to the ninth (at least three digits: "5" gives "005"); the locality is then the
// text from the eleventh character, else from the seventh, trimmed.
QString SeparaCodigoPostal(const QString& texto, const QString& tipo);

// Whether XML 1.0 admits the character (tab, line feed, carriage return, and the ranges from
// U+0020 that exclude the surrogates, U+FFFE and U+FFFF).
bool caracterAdmitido(char32_t c);

// The text without the characters that XML forbids (a lone surrogate among them).
QString semProibidos(QStringView texto);

// The first maximo characters of the text (a character outside the basic plane counts as one,
// as XML counts it), then trimmed; a shorter text only trimmed.
QString corta(QStringView texto, int maximo);

// Appends the text in Windows-1252 to the bytes: a character that the code page has as its
// byte (the euro sign is 0x80), any other that XML admits as a decimal character reference
// ("&#1044;" for a Cyrillic letter), and those XML forbids not at all. The bytes 0x80 to 0x9F
// stand for the code page's own characters, so the control characters U+0080 to U+009F are
// written as references too.
void acrescentaWindows1252(QByteArray& destino, QStringView texto);

} // namespace TextoXml
