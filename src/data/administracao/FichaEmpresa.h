// What the companion program's company window needs besides reading and writing a company: the
// statement of its list of companies for the grid layer, the postal line of a company's address
// from the postal code's two parts and the locality, and the values a new company starts with.
#pragma once

#include "base/Resultado.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace Tivorn {

// A list's statement with its bound values, for a grid source (ModBD::FonteConsulta).
struct ConsultaLista {
    QString sql;
    QVariantList valores;
    int chave = -1;   // the column that tells rows apart, which orders them
};

// Every company of mainempresas: code and name (an older version's "Þ" shown as the apostrophe
// it stands for), in code order.
ConsultaLista consultaListaEmpresas();

// The postal line (EMPEND3) of a company: "dddd-ddd" and the locality after a blank. Both parts
// of the postal code are required once either is given, four digits and three; nothing but
// the locality without them; a Null value when all is empty. A failure, with the reason for the
// user, when the code is incomplete or holds anything but digits.
ResultadoDe<QVariant> linhaPostal(const QString& cp1, const QString& cp2, const QString& localidade);

// The details a new company starts with: the fiscal year ending in December (mesfisco 12) and
// its seat on the mainland (EmpReg 1), as the demo company has them.
QVariantMap valoresNovaEmpresa();

} // namespace Tivorn
