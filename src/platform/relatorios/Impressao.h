// Printing a report's pages through QPrinter: on a named printer (empty: the default one),
// N copies, with or without the print dialog.
#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace Relatorios {

class Documento;

namespace Impressao {

// Prints on a printer already set up (tests use a PDF-file printer). Copies are printed
// by the printer when it can, otherwise each copy is sent in turn.
bool imprime(const Documento& doc, QPrinter& impressora, int copias, QString* erro = nullptr);

// Prints on the printer of that name, or on the default printer when the name is empty.
// With semDialogo false the print dialog lets the user change printer and copies first;
// a cancelled dialog prints nothing and answers false with an empty reason.
bool imprime(const Documento& doc, const QString& impressora, int copias, bool semDialogo, QWidget* pai = nullptr,
             QString* erro = nullptr);

} // namespace Impressao
} // namespace Relatorios
