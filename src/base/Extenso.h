// An amount of money in Portuguese words, as documents, receipts and cheques print it.
#pragma once

#include <QString>

namespace ModMain {

// "Vinte e um euros e trinta cêntimos". The currency text "EUR" gives "euros", "ESC" gives
// "escudos", any other text is used as it stands. Empty above 9 999 999 999 999; not a number
// and an infinite amount are 0.
QString EscreveExtenso(double valor, const QString& moeda);

} // namespace ModMain
