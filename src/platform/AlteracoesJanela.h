// The unsaved edits of a window, and the question before they are dropped. A record window,
// grid or dialog that holds work the user typed makes one Alteracoes for itself: the user's own
// edits in its controls mark it (typing in a box, choosing in a list, ticking a box, editing a
// text or a date; not a filter typed in a grid's filter row), and the window marks it itself
// for what its grids change (a line added, edited or removed). A cell still being typed in (its
// editor open and changed) is written into its grid before anything asks, as leaving the cell
// would write it, so that the grid's own rule counts it. Closing the window in any way
// (its "Fechar", the frame's X, Esc, the main window's exit) then asks first, as the document
// editor does, and so does each command that would drop the work ("Novo", loading another
// record) through podeDescartar(). A dialog's Esc, which rejects it without a close event, asks
// as well; a dialog's own "Fechar" closes it (close()) rather than rejecting it, so that it asks
// too. The window clears it after loading, saving and clearing.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace Janelas {

class Alteracoes : public QObject {
public:
    // Follows the window's controls (those it has now) and asks on its close.
    explicit Alteracoes(QWidget* janela);

    // Follows the controls of raiz as well (controls made after the constructor).
    void vigia(QWidget* raiz);

    void marca() { m_alterada = true; }
    void limpa() { m_alterada = false; }
    bool existem() const { return m_alterada; }

    // Whether the work may be dropped: true when there is none or the user says so ("Não" is
    // the default answer: a stray Enter keeps the work). A yes clears the mark. A cell of the
    // window's grids still being typed in is written into its grid first.
    bool podeDescartar();

    // The question asked.
    static const QString kPergunta;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    // Writes into its grid each cell of the window that is being typed in and changed.
    void confirmaCelulas();

    QPointer<QWidget> m_janela;
    bool m_alterada = false;
};

// Writes a value into a control on the user's behalf (escrita does the writing; a search
// dialog's choice written into its field): the write counts as the user's own edit of the
// control, as typing or choosing the same value there would, for whatever follows the control's
// edits. A control its window leaves out of its edits (the box that chooses the record shown)
// stays no edit, and a write that changes nothing is none.
void escreveComoUtilizador(QWidget* controlo, const std::function<void()>& escrita);

// The unsaved edits of a window (nullptr when it does not follow them).
Alteracoes* alteracoesDe(QWidget* janela);
// podeDescartar() of the window's edits; true for a window that does not follow them. For a
// change of company, which closes every window: it asks each window before any closes.
bool podeDescartar(QWidget* janela);

} // namespace Janelas
