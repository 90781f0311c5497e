// The checks of the amounts, rates and dates a save is about to write: a value that is not a
// number, or that the columns cannot hold (DECIMAL(19,7) on the servers: twelve digits before
// the point), a discount outside 0-100 %, a VAT rate that the VAT table does not have, a date
// that is not one or lies outside 1753-9998 are refused with a message naming the field,
// before anything is written, and never stored as 0, Null or another number in their place.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace ModBD {

// The largest magnitude an amount column holds.
inline constexpr double kMaxValorGravado = 1e12;

// A finite number of less than kMaxValorGravado in magnitude; otherwise a refusal naming campo.
Resultado verificaValor(double valor, const QString& campo);
// A percentage of a discount: a number from 0 to 100.
Resultado verificaPercentagem(double valor, const QString& campo);
// A valid date from 1753-01-01 to 9998-12-31. A Null date is refused unless it may be empty.
Resultado verificaData(const QDate& data, const QString& campo, bool podeSerVazia = false);
// A VAT rate of the company's VAT table (vreliva.TAX_IVA), or 0. A failure when the table
// cannot be read.
Resultado verificaTaxaIva(QSqlDatabase db, double taxa, const QString& campo);
// The same check against the rates of the VAT table read once (taxasIva), for the many lines
// of one document.
Resultado verificaTaxaIva(double taxa, const QString& campo, const QList<double>& taxas);
// The rates of the company's VAT table.
ResultadoDe<QList<double>> taxasIva(QSqlDatabase db);

} // namespace ModBD
