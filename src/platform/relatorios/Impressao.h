// Printing a report's pages through QPrinter: on a named printer (empty: the default one),
// N copies, with or without the print dialog.
#pragma once

#include "platform/relatorios/Exportacao.h"

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace Relatorios {

class Documento;

namespace Impressao {

// The printer a name stands for among the printers installed: the printer of that name; for an
// empty name the default printer, or the first printer installed when none is marked as the
// default. Empty when there is no such printer.
QString escolheImpressora(const QString& nome, const QString& predefinida, const QStringList& instaladas);
// The same among the system's printers.
QString escolheImpressora(const QString& nome);

// Prints on a printer already set up (tests use a PDF-file printer). Copies are printed
// by the printer when it can, otherwise each copy is sent in turn. The pages go one at a time,
// with the progress after each (pages sent, pages in all); a progress that answers false
// aborts the print job (nothing is printed) and the answer is false with an empty reason.
// Only a complete document prints.
bool imprime(const Documento& doc, QPrinter& impressora, int copias, QString* erro = nullptr,
             const Exportacao::Progresso& progresso = {});

// Prints on the printer of that name, or on the default printer when the name is empty (the
// first one installed when none is marked as the default).
// With semDialogo false the print dialog lets the user change printer and copies first;
// a cancelled dialog prints nothing and answers false with an empty reason.
bool imprime(const Documento& doc, const QString& impressora, int copias, bool semDialogo, QWidget* pai = nullptr,
             QString* erro = nullptr, const Exportacao::Progresso& progresso = {});

} // namespace Impressao
} // namespace Relatorios
