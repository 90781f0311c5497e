/*
 * Keeps the column list that the grid models build on: the count, the lookup by name and the
 * header all read this one list, and replacing an entry tells the views to redraw it.
 */
#include "platform/grelhas/ModeloColunas.h"

namespace Grelhas {

ModeloColunas::ModeloColunas(QList<Coluna> colunas, QObject* pai)
    : QAbstractTableModel(pai)
    , m_colunas(std::move(colunas))
{
}

void ModeloColunas::defineColuna(int indice, const Coluna& coluna)
{
    if (indice < 0 || indice >= m_colunas.size())
        return;
    m_colunas[indice] = coluna;
    emit headerDataChanged(Qt::Horizontal, indice, indice);
    // The cells' text and alignment follow the column's description, so the rows held are redrawn
    // too; without rows there is no valid index to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0, indice), index(rowCount() - 1, indice));
}

int ModeloColunas::indiceColuna(const QString& nome) const
{
    for (int i = 0; i < m_colunas.size(); ++i)
        if (m_colunas.at(i).nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ModeloColunas::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(m_colunas.size());
}

QVariant ModeloColunas::headerData(int seccao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && seccao >= 0 && seccao < m_colunas.size()) {
        const QVariant d = dadoCabecalho(m_colunas.at(seccao), papel);
        // A role the column does not answer falls through to Qt's default header.
        if (d.isValid())
            return d;
    }
    return QAbstractTableModel::headerData(seccao, orientacao, papel);
}

} // namespace Grelhas
