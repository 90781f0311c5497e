// The tax audit file checked against the published SAF-T PT 1.01_01 schema
// (tests/data/saft/SAFTPT1.01_01.xsd) by libxml2, and the test files kept beside it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The folder of the schema and of the expected files (tests/data/saft in the source tree).
QString pastaSaft();

// The schema's complaints about the file, one a line with its line number; empty when the file
// is valid. A file that cannot be read or parsed, or a schema that cannot be loaded, is a
// complaint too.
QStringList errosEsquemaSaft(const QString& ficheiro);

// The invoices of a file as the tests read them: each one's InvoiceNo, InvoiceType and NetTotal,
// and its lines' amounts (in cents, signed as they count towards the NetTotal: positive on the
// side of the invoice's kind, CreditAmount but in a credit note, negative on the other), the side
// they stand on, TaxPercentage and TaxExemptionReason (Null when the line has none), in the
// file's order.
struct LinhaSaft {
    qint64 valor = 0;
    QString taxa;
    QString motivo;
    bool debito = false;   // DebitAmount (else CreditAmount)
};
struct FacturaSaft {
    QString numero;
    QString tipo;
    qint64 liquido = 0;
    QList<LinhaSaft> linhas;
};
QList<FacturaSaft> facturasSaft(const QString& ficheiro);

} // namespace testsupport
