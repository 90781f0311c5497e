// What the grid models share: their columns (name, caption, kind, format), found by index or
// by name, and the header the view shows from them.
#pragma once

#include "platform/grelhas/FonteLinhas.h"

#include <QAbstractTableModel>

namespace Grelhas {

class ModeloColunas : public QAbstractTableModel {
    Q_OBJECT
public:
    const QList<Coluna>& colunas() const { return m_colunas; }
    const Coluna& coluna(int indice) const { return m_colunas.at(indice); }
    // Changes a column's description (caption, kind, format); the view shows it at once.
    void defineColuna(int indice, const Coluna& coluna);
    // The index of the column of that name (case ignored); -1 when there is none.
    int indiceColuna(const QString& nome) const;

    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant headerData(int seccao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

protected:
    explicit ModeloColunas(QList<Coluna> colunas, QObject* pai = nullptr);

    QList<Coluna> m_colunas;
};

} // namespace Grelhas
