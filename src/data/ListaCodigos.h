// A coded list of a combo box: each entry a record's code with its text. A blank entry (empty
// text, code 0), where a list has one, comes first and stands for no value.
#pragma once

#include <QList>
#include <QString>

namespace ModBD {

struct EntradaLista {
    QString texto;
    qint64 codigo = 0;
    bool operator==(const EntradaLista&) const = default;
};
using Lista = QList<EntradaLista>;

// The entry that a refill selects: the last entry whose code is the code selected before the
// list was cleared (so a blank entry is selected again when nothing was); -1 when none.
int indiceSeleccao(const Lista& lista, qint64 codigoAnterior);
// The first entry whose code is the code; -1 when none.
int primeiroIndice(const Lista& lista, qint64 codigo);

} // namespace ModBD
