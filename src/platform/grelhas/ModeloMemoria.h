// A table model over rows held in memory, for the small editable sets of a window (lines
// of a document, a list of options): each row a list of values in column order, each
// column with its kind and whether it may be edited. A check-box column stores its value in
// the kind it had (a number stays 1/0, "S"/"N" stays text, anything else becomes a bool).
#pragma once

#include "platform/grelhas/FonteLinhas.h"
#include "platform/grelhas/ModeloColunas.h"

#include <vector>

namespace Grelhas {

class ModeloMemoria : public ModeloColunas {
    Q_OBJECT
public:
    explicit ModeloMemoria(const QList<Coluna>& colunas, QObject* pai = nullptr);



    // Replaces every row; a row shorter than the columns is padded with Null values.
    void defineLinhas(std::vector<QVariantList> linhas);
    const std::vector<QVariantList>& linhas() const { return m_linhas; }
    // Appends a row and answers its index.
    int acrescentaLinha(const QVariantList& valores = {});

    QVariant valor(int linha, int coluna) const;
    // Sets a value (whether the column is editable or not); false out of range.
    bool defineValor(int linha, int coluna, const QVariant& valor);

    int rowCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool insertRows(int linha, int quantidade, const QModelIndex& pai = {}) override;
    bool removeRows(int linha, int quantidade, const QModelIndex& pai = {}) override;

private:
    QVariantList completa(QVariantList valores) const;

    std::vector<QVariantList> m_linhas;
};

} // namespace Grelhas
