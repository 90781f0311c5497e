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

// The InvoiceNo of a document: its type's code, a blank, the series (DOC_EXT without blanks and
// "/", or the type's code when that leaves nothing), "/" and the digits of the number once the
// series text is taken out of it (0 when none is left). Type 1, series "A", number "15A": "1 A/15".
QString numeroFactura(qint64 tipoDoc, const QString& serie, const QString& numero);

// What the first reading of the period's headers gives before the file is written.
struct Periodo {
    // The third parties of another type than the customers' that the exported documents name:
    // the master files list them too.
    QSet<Terceiro> terceirosOutros;
    // The control totals: the documents that the file holds, and the sums of their NetTotal as
    // written (credit notes in the debit, the other kinds in the credit).
    qint64 documentos = 0;
    double debito = 0;
    double credito = 0;
};

// Reads the headers of the period's sales documents once: the control totals and the third
// parties. A document that cannot give a valid Invoice (a rate of 0 or none, a currency that is
// no ISO 4217 code, two documents with one InvoiceNo) stops the export, naming it.
Resultado lePeriodo(QSqlDatabase empresa, const Pedido& pedido, Periodo& periodo, const Progresso& progresso);

// Writes the SourceDocuments: the control totals and every sales document of the period with
// its lines, in one reading of the lines joined to their headers. Each line's amount is its own
// (its quantity times its net unit price, rounded to the cent), on the side of the document's
// kind or, against it (a return), on the other; where a rate's lines do not add up to its base,
// or the rates to the NetTotal, the fewest lines of that rate take the cents, each staying on
// its side (ajustaAosTotais in DocumentosSaft.cpp states the rule). A line at 0 % carries its exemption reason: the one it was
// stored with; for a line older than the reason column (Null there) that takes one, its cards'
// (its third party's, else its article's), which the file stores on the line once written, so
// that it is decided once; else, for a line of no amount, "Não sujeito ou não tributado". Lines
// of an amount with none stop the export once all are known, storing nothing, the message
// telling, for each kind of them, what they lack, naming their documents (the first few of each,
// and how many more) and the window that gives them their reasons (MotivosLinhas.h).
Resultado escreveDocumentos(QSqlDatabase empresa, EscritorLinhas& f, const Pedido& pedido, const Periodo& periodo,
                            const QList<TaxaIva>& taxas, const Progresso& progresso);

} // namespace Saft
