// Printing a report's pages through QPrinter: on a named printer (empty: the default one),
// N copies, with or without the print dialog.
#pragma once

#include "platform/relatorios/Exportacao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace Relatorios {

class Documento;

namespace Impressao {

// The choice of a PDF file beside the printers (Qt's own print-to-file), by the name that
// lists of printers show for it.
QString nomeImpressoraPdf();
// A printer that writes a PDF file.
std::unique_ptr<QPrinter> impressoraPdf(const QString& ficheiro);
// The printers of a run of print jobs written to PDF, one per call: the first writes the file
// given, each further one a file beside it with its number ("nome (2).pdf"...).
std::function<std::unique_ptr<QPrinter>()> impressorasPdf(const QString& ficheiro);
// Asks the user for the PDF file to write (the save dialog through the prompt service),
// starting from the name suggested; ".pdf" is added when the name has no extension. Nothing
// when cancelled.
std::optional<QString> pedeFicheiroPdf(const QString& sugestao);
// Whether a name stands for the PDF file: the PDF choice itself, or no name while no printer
// is installed.
bool escolhePdf(const QString& nome, const QStringList& instaladas);
bool escolhePdf(const QString& nome);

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
// first one installed when none is marked as the default). With no printer installed, or the
// PDF choice named, the user chooses a PDF file to write instead (cancelled: false with an
// empty reason).
// With semDialogo false the print dialog lets the user change printer and copies first;
// a cancelled dialog prints nothing and answers false with an empty reason.
bool imprime(const Documento& doc, const QString& impressora, int copias, bool semDialogo, QWidget* pai = nullptr,
             QString* erro = nullptr, const Exportacao::Progresso& progresso = {});

} // namespace Impressao
} // namespace Relatorios
