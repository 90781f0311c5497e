// What the maintenance windows do with their grids beyond the grid layer: printing a grid after
// the print dialog, and Enter in one column moving to the first column of the next row.
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace Grelhas {
class Grelha;
}

namespace Janelas {

// Sets up the printer of one print; false gives the print up.
using PreparaImpressora = std::function<bool(QPrinter& impressora, QWidget* pai)>;

// Asks for the printer (with the print dialog, or through prepara when given) and prints the
// grid's rows as it shows them; a failure is told.
void imprimeGrelha(QWidget* pai, const Grelhas::Grelha* grelha, const QString& titulo,
                   const PreparaImpressora& prepara = {});

// Enter (outside an open editor) in the column moves to the first column of the next row; on
// the last row it stays on that row. The filter lives as long as the grid.
void enterAvancaLinha(Grelhas::Grelha* grelha, int coluna);

} // namespace Janelas
