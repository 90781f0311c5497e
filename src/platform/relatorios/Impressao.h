// Printing a report's pages through QPrinter: on a named printer (empty: the default one),
// N copies, with or without the print dialog.
#pragma once

#include "platform/relatorios/Exportacao.h"

#include <QString>

class QPrinter;
class QWidget;

namespace Relatorios {

class Documento;

namespace Impressao {

// Prints on a printer already set up (tests use a PDF-file printer). Copies are printed
// by the printer when it can, otherwise each copy is sent in turn. The pages go one at a time,
// with the progress after each (pages sent, pages in all); a progress that answers false
// aborts the print job (nothing is printed) and the answer is false with an empty reason.
// Only a complete document prints.
bool imprime(const Documento& doc, QPrinter& impressora, int copias, QString* erro = nullptr,
             const Exportacao::Progresso& progresso = {});

// Prints on the printer of that name, or on the default printer when the name is empty.
// With semDialogo false the print dialog lets the user change printer and copies first;
// a cancelled dialog prints nothing and answers false with an empty reason.
bool imprime(const Documento& doc, const QString& impressora, int copias, bool semDialogo, QWidget* pai = nullptr,
             QString* erro = nullptr, const Exportacao::Progresso& progresso = {});

} // namespace Impressao
} // namespace Relatorios
