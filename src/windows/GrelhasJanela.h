// What the maintenance windows do with their grids beyond the grid layer: printing a grid after
// the print dialog, and Enter in one column moving to the first column of the next row.
#pragma once

#include <QString>

class QWidget;

namespace Grelhas {
class Grelha;
}

namespace Janelas {

// Asks for the printer and prints the grid's rows as it shows them; a failure is told.
void imprimeGrelha(QWidget* pai, const Grelhas::Grelha* grelha, const QString& titulo);

// Enter (outside an open editor) in the column moves to the first column of the next row; on
// the last row it stays on that row. The filter lives as long as the grid.
void enterAvancaLinha(Grelhas::Grelha* grelha, int coluna);

} // namespace Janelas
