// The postal line of an address: the postal code's two parts and the locality in one text.
//
// A third party keeps them in vrelter.MORADA3TER in fixed columns, which the record window, the
// tax audit file and the letters and labels read by position (column 1 is the first character):
//   " 1000-001 Lisboa"   columns 1-5 the first part right-aligned (five digits, or a blank and
//                        four), column 6 "-", columns 7-9 the second part, a blank, the locality;
//   " 2500 Caldas"       no second part: the first part, a blank, the locality from column 7;
//   "      Lisboa"       no postal code: six blanks, the locality from column 7, so that a
//                        reader by position never takes the locality's first characters for a
//                        code. A line written before this form (the locality alone) still reads
//                        back whole.
#pragma once

#include <QString>

namespace LinhaPostal {

// The two parts of a postal code and the locality; segunda is -1 when the second part is empty.
struct Partes {
    int primeira = 0;     // 0 to 99999; 0 when there is none
    int segunda = -1;     // 0 to 999, or -1 (empty)
    QString localidade;

    bool operator==(const Partes&) const = default;
};

// The postal code "dddd-ddd" (the first part with at least four digits, the second with three),
// as an address shows it.
QString codigo(int primeira, int segunda);

// The line in the fixed columns above. A second part above 0 writes the long form, a first part
// above 0 the short one; otherwise the locality alone, after six blanks. A part out of range
// (above 99999 or 999) counts as none.
QString codifica(int primeira, int segunda, const QString& localidade);
inline QString codifica(const Partes& p) { return codifica(p.primeira, p.segunda, p.localidade); }

// The parts of a stored line. The long and short forms are recognised only when their columns
// hold what codifica writes (digits right-aligned, "-" then three digits); any other text is a
// locality, whole (less the six blanks of the form without a code).
Partes descodifica(const QString& linha);

// An address line as every print shows it: without the blanks around it, the postal line's
// fixed columns included (" 1000-001 Lisboa" prints "1000-001 Lisboa", "      Lisboa" prints
// "Lisboa"). What is stored keeps them.
QString impressa(const QString& linha);

} // namespace LinhaPostal
