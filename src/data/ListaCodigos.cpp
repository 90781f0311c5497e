/*
 * Linear searches by code from opposite ends, so their results differ only when a code repeats.
 */
#include "data/ListaCodigos.h"

namespace ModBD {

int indiceSeleccao(const Lista& lista, qint64 codigoAnterior)
{
    for (qsizetype i = lista.size() - 1; i >= 0; --i)
        if (lista.at(i).codigo == codigoAnterior)
            return int(i);
    return -1;
}

int primeiroIndice(const Lista& lista, qint64 codigo)
{
    // With codes 0, 5, 5, searching for 5 gives 1 here but 2 in indiceSeleccao.
    for (qsizetype i = 0; i < lista.size(); ++i)
        if (lista.at(i).codigo == codigo)
            return int(i);
    return -1;
}

} // namespace ModBD
