// Pieces the search dialogs share: the grid model over a search list, the chosen row's
// values, and the placing of a list dialog's controls as the window is resized.
#pragma once

#include "data/dialogos/Pesquisa.h"
#include "platform/grelhas/ModeloConsulta.h"

#include <QSqlDatabase>
#include <memory>

class QCheckBox;
class QEvent;
class QLabel;
class QObject;
class QPushButton;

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

// The controls of a list dialog: the grid, the "Contém" and "desactivados" boxes with their
// labels, and the two buttons.
struct Controlos {
    Grelhas::Grelha* grelha = nullptr;
    QLabel* rotuloContem = nullptr;
    QCheckBox* contem = nullptr;
    QLabel* rotuloDesactivados = nullptr;
    QCheckBox* desactivados = nullptr;
    QPushButton* escolher = nullptr;
    QPushButton* sair = nullptr;
};

// Places them for the dialog's outer size (as the old measures count it, frame and title
// included): the grid above, the two boxes between the grid and the buttons, the buttons at
// the bottom right. A size too small for the grid leaves them where they are.
void posiciona(const Controlos& c, int largura, int altura);

// A left click on a box's label toggles its box.
void alternaPeloRotulo(const Controlos& c, QObject* objecto, QEvent* evento);

} // namespace ListaPesquisa
