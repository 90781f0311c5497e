// The parts of the tax audit file's export that its sections share (ExportacaoSaft.cpp writes
// the header and the master files, DocumentosSaft.cpp reads the documents and writes their
// section). Not for use outside the SAF-T area.
#pragma once

#include "base/Resultado.h"
#include "data/saft/ExportacaoSaft.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace Saft {

class EscritorLinhas;

// One VAT rate of vreliva as the file writes it: its type, region and code already checked
// against the schema's lists (and taken from the rate when it has no code).
struct TaxaIva {
    qint64 codigo = 0;     // COD_IVA
    double taxa = 0;       // TAX_IVA
    QString tipo;          // TaxType
    QString regiao;        // TaxCountryRegion
    QString codigoImposto; // TaxCode
    QString descricao;     // Description, escaped
};

// A third party by its type (trimmed) and code.
struct Terceiro {
    QString tipo;
    qint64 codigo = 0;
    bool operator==(const Terceiro&) const = default;
};
inline size_t qHash(const Terceiro& t, size_t semente = 0)
{
    return qHashMulti(semente, t.tipo, t.codigo);
}

// The CustomerID of a third party: its code for one of the customer type, the type, "-" and
// the code for one of another type (so that the codes of two types never meet), and the final
// consumer "0" for a code of 0 or less, and for a third party that does not exist (existe false).
QString idCliente(bool existe, const QString& tipo, qint64 codigo, const QString& tipoCliente);

// What the reading of the period's headers gives before the file is written.
struct Periodo {
    // The third parties of another type than the customers' that the exported documents name:
    // the master files list them too.
    QSet<Terceiro> terceirosOutros;
};

// Reads the headers of the period's sales documents once.
Resultado lePeriodo(QSqlDatabase empresa, const Pedido& pedido, Periodo& periodo);

} // namespace Saft
