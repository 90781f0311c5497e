// The unsaved edits of a window, and the question before they are dropped. A record window,
// grid or dialog that holds work the user typed makes one Alteracoes for itself: the user's own
// edits in its controls mark it (typing in a box, choosing in a list, ticking a box, editing a
// text or a date; not a filter typed in a grid's filter row), and the window marks it itself
// for what its grids change (a line added, edited or removed). Closing the window in any way
// (its "Fechar", the frame's X, Esc, the main window's exit) then asks first, as the document
// editor does, and so does each command that would drop the work ("Novo", loading another
// record) through podeDescartar(). A dialog's Esc, which rejects it without a close event, asks
// as well; a dialog's own "Fechar" closes it (close()) rather than rejecting it, so that it asks
// too. The window clears it after loading, saving and clearing.
#pragma once

#include <QObject>
#include <QPointer>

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
    // the default answer: a stray Enter keeps the work). A yes clears the mark.
    bool podeDescartar();

    // The question asked.
    static const QString kPergunta;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    QPointer<QWidget> m_janela;
    bool m_alterada = false;
};

// The unsaved edits of a window (nullptr when it does not follow them).
Alteracoes* alteracoesDe(QWidget* janela);
// podeDescartar() of the window's edits; true for a window that does not follow them. For a
// change of company, which closes every window: it asks each window before any closes.
bool podeDescartar(QWidget* janela);

} // namespace Janelas
