// How the values of the tax audit file (SAF-T PT 1.01_01) are written: numbers, dates, texts cut
// to the schema's lengths and escaped, and the codes that the schema accepts from its lists.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace Saft {

// A decimal number: a point as the decimal separator, no thousands separator, a minus sign for
// a negative, up to fifteen significant digits without trailing zeros, no zero before the point
// between -1 and 1, never an exponent (0.5 is ".5", -0.25 "-.25", zero "0", 23 "23"). A value
// that is not a finite number is written 0.
QString decimal(double valor);

// A date as year-month-day (2009-01-31), and a date and time as 2009-01-31T08:05:09.
QString data(const QDate& d);
QString dataHora(const QDateTime& d);

// A whole number read from a text column by its first characters (none gives 0), written
// plainly ("0015" is "15").
QString inteiroDeTexto(const QString& texto);

// A stored text cut to the schema's length (characters as XML counts them), then escaped
// (TextoXml::TrataTextoXML); the cut comes first so that an escaped "&" does not count five.
QString texto(QStringView valor, int maximo);

// The lengths of the schema's text types.
inline constexpr int kMax20 = 20;
inline constexpr int kMax30 = 30;
inline constexpr int kMax50 = 50;
inline constexpr int kMax60 = 60;
inline constexpr int kMax255 = 255;

// Codes of the schema's lists.
bool paisValido(const QString& codigo);          // Country: ISO 3166 alpha-2
bool regiaoValida(const QString& codigo);        // TaxCountryRegion: ISO 3166, PT-AC, PT-MA
bool moedaValida(const QString& codigo);         // Currency/CurrencyCode: ISO 4217 but EUR
bool tipoImpostoValido(const QString& tipo);     // TaxType: IVA, IS
bool codigoImpostoValido(const QString& codigo); // TaxCode: RED, INT, NOR, ISE, OUT, digits and points

// The tax code of a VAT rate that has no code of its own: 0 "ISE", 5 and 6 "RED", 12 and 13
// "INT", 20 and 23 "NOR", any other rate "OUT".
QString codigoDaTaxa(double taxa);

} // namespace Saft
