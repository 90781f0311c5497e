/*
 * Keeps a table's rows in memory and lets a view edit them within the rules of each column. Every
 * row that enters is padded to the number of columns, which is what lets the reading and writing
 * code index a cell after checking only its row and column. Edits from a view go through setData,
 * which applies the column's rules, while defineValor writes directly. Each change to the rows is
 * announced to the views.
 */
#include "platform/grelhas/ModeloMemoria.h"

namespace Grelhas {

ModeloMemoria::ModeloMemoria(const QList<Coluna>& colunas, QObject* pai)
    : ModeloColunas(colunas, pai)
{
}

// Only pads, never cuts: with three columns, a row of one value gains two Nulls, while a row of
// four keeps its fourth, which no column shows.
QVariantList ModeloMemoria::completa(QVariantList valores) const
{
    while (valores.size() < m_colunas.size())
        valores << QVariant();
    return valores;
}

void ModeloMemoria::defineLinhas(std::vector<QVariantList> linhas)
{
    beginResetModel();
    m_linhas = std::move(linhas);
    for (QVariantList& l : m_linhas)
        l = completa(std::move(l));
    endResetModel();
}

int ModeloMemoria::acrescentaLinha(const QVariantList& valores)
{
    // The count before the append is the new row's index.
    const int n = rowCount();
    beginInsertRows({}, n, n);
    m_linhas.push_back(completa(valores));
    endInsertRows();
    return n;
}

QVariant ModeloMemoria::valor(int linha, int coluna) const
{
    if (linha < 0 || linha >= rowCount() || coluna < 0 || coluna >= columnCount())
        return {};
    return m_linhas[static_cast<size_t>(linha)].at(coluna);
}

bool ModeloMemoria::defineValor(int linha, int coluna, const QVariant& valor)
{
    if (linha < 0 || linha >= rowCount() || coluna < 0 || coluna >= columnCount())
        return false;
    m_linhas[static_cast<size_t>(linha)][coluna] = valor;
    const QModelIndex i = index(linha, coluna);
    emit dataChanged(i, i);
    return true;
}

int ModeloMemoria::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

QVariant ModeloMemoria::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount())
        return {};
    const Coluna& c = m_colunas.at(indice.column());
    const QVariant& v = m_linhas[static_cast<size_t>(indice.row())].at(indice.column());
    switch (papel) {
    case Qt::DisplayRole:
        return textoValor(v, c);
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (c.tipo == TipoColuna::Caixa)
            return valorMarcado(v) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alinhamento(c));
    default:
        return {};
    }
}

bool ModeloMemoria::setData(const QModelIndex& indice, const QVariant& valor, int papel)
{
    if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount())
        return false;
    const Coluna& c = m_colunas.at(indice.column());
    if (!c.editavel)
        return false;
    QVariant& v = m_linhas[static_cast<size_t>(indice.row())][indice.column()];
    if (c.tipo == TipoColuna::Caixa) {
        if (papel != Qt::CheckStateRole && papel != Qt::EditRole)
            return false;
        // A view sends a check state, whereas an edit sends a plain value that is read as a stored
        // one would be.
        const bool marcada = papel == Qt::CheckStateRole
            ? valor.value<Qt::CheckState>() == Qt::Checked || valor.toInt() == Qt::Checked
            : valorMarcado(valor);
        // The old value goes in along with the new state, because it decides the kind in which the
        // state is stored.
        v = valorCaixa(marcada, v);
    } else {
        if (papel != Qt::EditRole || c.tipo == TipoColuna::Botao)
            return false;
        // A list column takes only its listed values, compared as text; Null clears the cell, and
        // a column with no list accepts anything.
        if (c.tipo == TipoColuna::Lista && !valor.isNull() && !c.valores.isEmpty()
            && !c.valores.contains(valor.toString()))
            return false;
        v = valor;
    }
    emit dataChanged(indice, indice);
    return true;
}

Qt::ItemFlags ModeloMemoria::flags(const QModelIndex& indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Coluna& c = m_colunas.at(indice.column());
    if (c.tipo == TipoColuna::Caixa) {
        // A check box is toggled through its check state, so it never opens an editor.
        if (c.editavel)
            f |= Qt::ItemIsUserCheckable;
    } else if (c.editavel && c.tipo != TipoColuna::Botao) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ModeloMemoria::insertRows(int linha, int quantidade, const QModelIndex& pai)
{
    // A position equal to the row count is allowed and appends.
    if (pai.isValid() || linha < 0 || linha > rowCount() || quantidade <= 0)
        return false;
    // Qt takes the last row inclusive: three rows inserted at 2 are announced as 2 to 4.
    beginInsertRows({}, linha, linha + quantidade - 1);
    m_linhas.insert(m_linhas.begin() + linha, static_cast<size_t>(quantidade), completa({}));
    endInsertRows();
    return true;
}

bool ModeloMemoria::removeRows(int linha, int quantidade, const QModelIndex& pai)
{
    // The range must lie wholly within the rows: of five, two can go from row 3, but not three.
    if (pai.isValid() || linha < 0 || quantidade <= 0 || linha + quantidade > rowCount())
        return false;
    beginRemoveRows({}, linha, linha + quantidade - 1);
    m_linhas.erase(m_linhas.begin() + linha, m_linhas.begin() + linha + quantidade);
    endRemoveRows();
    return true;
}

} // namespace Grelhas
