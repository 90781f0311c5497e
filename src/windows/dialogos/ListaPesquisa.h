// Pieces the search dialogs share: the grid model over a search list, the chosen row's
// values, and the placing of a list dialog's controls as the window is resized.
#pragma once

#include "data/dialogos/Pesquisa.h"
#include "platform/grelhas/ModeloConsulta.h"

#include <QSqlDatabase>
#include <memory>

namespace Grelhas {
class Grelha;
}

namespace ListaPesquisa {

// The grid model of a list: the statement read a chunk at a time, the list's captions and
// kinds, its key and the order each column gives.
std::unique_ptr<Grelhas::ModeloConsulta> modelo(const QSqlDatabase& db, const Pesquisa::Lista& lista);

// The value of a column (by name) at a row of the model; invalid when there is no such row or
// column.
QVariant valor(const Grelhas::ModeloConsulta* modelo, int linha, const QString& coluna);

// Puts the model in the grid, sorted by the list's first sort column. When the grid showed a
// model before, the new one keeps its column arrangement, its filter texts and (mantemOrdem)
// its order: a list read again with other rows; otherwise the columns take the widths given
// (twips, by column).
void mostra(Grelhas::Grelha& grelha, Grelhas::ModeloConsulta* modelo, const Pesquisa::Lista& lista,
            const QList<int>& largurasTwips, bool mantemOrdem = true);

// Makes the first row of the grid's model current whenever rows arrive and none is current,
// so that Enter chooses the first row of what a filter left (called after each mostra).
void primeiraLinhaActual(Grelhas::Grelha& grelha);

} // namespace ListaPesquisa
