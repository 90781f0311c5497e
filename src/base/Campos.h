// Reading the fields of stored rows as the drivers hand them over: a number, a text, a code or a
// date, whatever storage class the database kind gave the column (SQLite keeps any value in any
// column; the servers hand exact decimals over as text).
#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Campos {

// The numeric value of a stored field (Dinheiro::valorGuardado): a number as it is, text by its
// leading number, Null, empty text and what is not finite 0.
double valorNumerico(const QVariant& v);
// The same of a stored text as its bytes (UTF-8, or the digits a client library hands over): its
// leading number after blanks (a sign, digits, a point and decimals); 0 when it has none
// (Dinheiro::valorGuardadoDeBytes).
double valorNumericoDeBytes(QByteArrayView texto);
// A stored text field, Null read as the empty text.
QString textoDeCampo(const QVariant& v);
// A stored code (a whole number, Dinheiro::inteiroGuardado): read as a whole number, never
// through a floating-point parse; Null, empty text and a text that is no code ("1e3") 0.
qint64 codigoDeCampo(const QVariant& v);
// The date of a stored date field, as the drivers give it (a date, a date and time, or the ISO
// text SQLite keeps); an invalid date for Null or a text that is no date.
QDate dataDeCampo(const QVariant& v);
// The date of a stored date as the ISO text a client library hands over: its first ten
// characters ("2024-03-05", "2024-03-05 10:30:00"); invalid when they are no date.
QDate dataDeBytes(QByteArrayView texto);
// The same with its time (00:00 when the field holds a date alone).
QDateTime dataHoraDeCampo(const QVariant& v);

} // namespace Campos
