// Editing a grid's cell as the user does: the cell made current, its editor opened, the text
// typed into it and committed with Enter.
#pragma once

#include "platform/grelhas/Grelha.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace testejanelas {

// Edits one cell of a grid (rows and columns of the view) through its editor; false when no
// editor opened or it did not close.
inline bool editaCelula(Grelhas::Grelha* g, int linha, int coluna, const QString& texto)
{
    QTableView* t = g->tabela();
    const QModelIndex i = t->model()->index(linha, coluna);
    t->setCurrentIndex(i);
    t->edit(i);
    // The view deletes the editor once it is committed: it is watched, never read once gone.
    QPointer<QLineEdit> editor;
    for (QLineEdit* e : t->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    if (!editor)
        return false;
    editor->setText(texto);
    QTest::keyClick(editor, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !editor || !editor->isVisible() || t->viewport()->findChildren<QLineEdit*>().isEmpty(); },
                           2000);
}

} // namespace testejanelas
