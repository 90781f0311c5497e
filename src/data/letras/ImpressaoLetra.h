// Printing a bill of exchange through a layout of the layouts folder: the bill's settling rows
// (sqlImpressaoLetra) handed to the layout with the script object "VBCode", the amount in words
// of the bill's value in euros, N copies on the document printer.
#pragma once

#include "base/Resultado.h"
#include "data/documentos/ValoresLayout.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace Letras {

struct PedidoImpressaoLetra {
    QVariant vChave;            // the key of the bill's own row as stored
    double dblValor = 0;        // the bill's value, for the amount in words
    QString sLayout;            // a bare file name in the layouts folder (".rpx" may be left out)
    QString sPastaLayouts;
    int iCopias = 1;            // 0 or below prints nothing
    QString sImpressora;        // the document printer (empty: the default one)
    // Makes the printer of a copy (tests hand a PDF printer); unset: the system's printer.
    std::function<ResultadoDe<std::unique_ptr<QPrinter>>(const QString& impressora)> criaImpressora;
    // The company's details, copy names and remarks the layout reads (the window fills them
    // from its working context after Empresas::LeDadosEmpresa, LeViasObservacoes).
    Movimentos::ValoresLayout valores;
};

// The layout file the bill prints with: a bare name in the folder, found without regard to
// case; empty when the choice is empty, is not a bare name or names no file.
QString ficheiroLayoutLetra(const QString& sPastaLayouts, const QString& sLayout);

// Prints the copies; answers how many were printed, or the failure (a missing or unreadable
// layout, a statement or a printer that failed). The layouts read the company's details, copy
// names and remarks from pedido.valores; the copy number and the amount in words are set there
// for each copy.
ResultadoDe<int> imprimeLetra(QSqlDatabase db, const PedidoImpressaoLetra& pedido);

} // namespace Letras
