// The cell delegate of a grid: editors by column kind (a list of values, a date, a number,
// a text), check boxes toggled by a click anywhere in the cell or by the space bar, buttons
// drawn in their cells, room for a cell's button beside its value, and row colours from the
// grid's callback. The column's kind comes
// from the model's header (PapelTipo), so it works through any proxy.
#pragma once

#include "platform/grelhas/FonteLinhas.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>

namespace Grelhas {

struct CoresLinha {
    QColor fundo;    // invalid: the view's own
    QColor texto;
};

class DelegadoGrelha : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DelegadoGrelha(QObject* pai = nullptr);

    // The colours of the row of a (view) index.
    void defineCores(std::function<CoresLinha(const QModelIndex&)> cores) { m_cores = std::move(cores); }
    // Whether a (view) cell shows a cell button at its right edge: its value and its editor
    // keep clear of it.
    void defineBotaoCelula(std::function<bool(const QModelIndex&)> comBotao) { m_comBotao = std::move(comBotao); }
    // The width of the button of a cell.
    static int larguraBotaoCelula(const QRect& celula);

    static TipoColuna tipoDe(const QModelIndex& indice);

    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
    bool editorEvent(QEvent* evento, QAbstractItemModel* modelo, const QStyleOptionViewItem& opcao,
                     const QModelIndex& indice) override;

signals:
    // A value written to the model through an editor or a check box (view index).
    void valorGravado(const QModelIndex& indice) const;
    // The text typed into a number column's editor that is no number: nothing was written
    // (view index).
    void numeroInvalido(const QModelIndex& indice, const QString& texto) const;
    // The button of a cell was pressed (view index).
    void botaoPremido(const QModelIndex& indice);

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    bool alternaCaixa(QAbstractItemModel* modelo, const QModelIndex& indice);

    std::function<CoresLinha(const QModelIndex&)> m_cores;
    std::function<bool(const QModelIndex&)> m_comBotao;
    QPersistentModelIndex m_premido;   // the button held down
};

} // namespace Grelhas
