// Printing a receipt or a settlement document through its document type's layout, one print
// job per copy: the type's DOC_DRIVER in the layouts folder, DOC_VIAS copies, each with its
// copy name and the amount in words handed to the layout. Every copy is a job of its own on
// the printer named (empty: the default one; a settlement document always goes to the
// default). A missing type, a type without a layout or with no copies, a layout that is not
// in the folder and a printer that fails are reported, never passed over.
#pragma once

#include "base/Resultado.h"
#include "data/documentos/ImprimeDocumentos.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace Recibos {

struct PedidoImpressao {
    int iTipoDoc = 0;       // DOC_COD of the document's type
    QVariant vChave;        // the header key as stored (a number or the GUID text)
    QString sNumero;        // for the print jobs' names
    double dblTotal = 0;    // the total, for the amount in words
    QString sMoeda;         // the currency text shown beside the total
    QString sImpressora;    // the printer (empty: the layout's or the system's default)
};

struct ResultadoImpressao : Resultado {
    int iCopias = 0;        // the jobs printed
};

extern const QString kTextoEnviado;   // "O documento foi enviado para a impressora." ...
extern const QString kTextoSemVias;

// Prints the document (see above). The layouts read the company's details, copy names and
// remarks from opcoes.valores: the caller loads them first (Empresas::LeDadosEmpresa,
// LeViasObservacoes) and gives the copy names in opcoes.vias. A failure after some copies
// tells how many were printed.
ResultadoImpressao imprimeLiquidacao(QSqlDatabase db, const PedidoImpressao& pedido, const Movimentos::OpcoesEmissao& opcoes);

} // namespace Recibos
