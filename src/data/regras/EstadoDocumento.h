// The state of a document header (vrelcabstk.MARCA_S) as every report, list and write judges it:
// 0 normal, 1 cancelled (header and lines kept, its postings removed), 2 closed or invoiced (its
// lines were pulled into another document). A header without a mark (Null, from older data or
// an import) is a normal document: a missing mark is never a cancel mark, so it counts wherever
// a normal document counts.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

namespace Regras {

enum class EstadoDocumento : int {
    Normal = 0,
    Anulado = 1,
    Fechado = 2,
};

// The state of a mark as read: 1 cancelled, 2 closed, anything else (Null, 0, text that is no
// number) normal.
EstadoDocumento estadoDe(const QVariant& marca);
// Whether a mark as read is the cancelled one.
bool anulado(const QVariant& marca);

// SQL conditions on the mark of the headers under the alias given ("h" gives "h.MARCA_S"; an
// empty alias the bare column), each in parentheses where it has more than one term, so that it
// joins others with AND:
// not cancelled: normal, closed, or without a mark;
QString sqlNaoAnulado(QStringView alias = {});
// cancelled (never a header without a mark);
QString sqlAnulado(QStringView alias = {});
// normal only: not cancelled and not closed (a header without a mark included).
QString sqlNormal(QStringView alias = {});
// closed (its lines pulled into another document).
QString sqlFechado(QStringView alias = {});
// The header in the state given, for the SET list of an UPDATE of vrelcabstk ("MARCA_S = 1").
QString sqlMarca(EstadoDocumento estado);
// The mark as the column stores it, for a bound value.
int valorMarca(EstadoDocumento estado);

} // namespace Regras
