#include "platform/AlteracoesJanela.h"

#include "base/Prompt.h"
#include "platform/PromptWidgets.h"
#include "platform/grelhas/Grelha.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTextEdit>

namespace Janelas {

const QString Alteracoes::kPergunta = QStringLiteral("Existem alterações que não foram guardadas.\n"
                                                     "Deseja continuar sem guardar as alterações efectuadas?");

namespace {

// Whether the control, a part of it or a pop-up it opened (a date box's calendar, a list's
// drop-down, a text's context menu) has the focus: a change the program makes while the user is
// elsewhere is not the user's edit, one made through the control's own pop-up is.
// The control a value is being written into on the user's behalf (escreveComoUtilizador).
const QWidget* s_escritaDoUtilizador = nullptr;

bool comFoco(const QWidget* w)
{
    if (s_escritaDoUtilizador && s_escritaDoUtilizador == w)
        return true;
    for (const QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
        if (f == w)
            return true;
    // A pop-up that takes no focus of its own (a menu) leaves it on the control.
    if (const QWidget* p = QApplication::activePopupWidget())
        for (const QWidget* f = p; f; f = f->parentWidget())
            if (f == w)
                return true;
    return false;
}

// The controls of raiz that hold the user's edits: every one but a grid's own boxes (its filter
// row), which choose what the grid shows.
template <typename T>
QList<T*> controlos(QWidget* raiz)
{
    QList<T*> r;
    for (T* c : raiz->findChildren<T*>()) {
        bool daGrelha = false;
        for (const QWidget* p = c->parentWidget(); p && p != raiz && !daGrelha; p = p->parentWidget())
            daGrelha = qobject_cast<const Grelhas::Grelha*>(p) != nullptr;
        if (!daGrelha)
            r << c;
    }
    return r;
}

// Whether a grid cell's open editor holds a change of the user's: a text typed into it (its own
// box, or a date or number box's), or a date chosen in its calendar that is not the cell's.
bool editorAlterado(const QAbstractItemView* vista, QWidget* editor)
{
    QList<QLineEdit*> caixas = editor->findChildren<QLineEdit*>();
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        caixas << e;
    for (const QLineEdit* e : std::as_const(caixas))
        if (e->isModified())
            return true;
    if (const auto* d = qobject_cast<const QDateTimeEdit*>(editor)) {
        const QDate celula = vista->currentIndex().data(Qt::EditRole).toDate();
        // An empty cell's editor starts on today.
        return d->date() != (celula.isValid() ? celula : QDate::currentDate());
    }
    return false;
}

} // namespace

void escreveComoUtilizador(QWidget* controlo, const std::function<void()>& escrita)
{
    auto* caixa = qobject_cast<QLineEdit*>(controlo);
    auto* lista = qobject_cast<QComboBox*>(controlo);
    const QString textoAntes = caixa ? caixa->text() : lista ? lista->currentText() : QString();
    const int indiceAntes = lista ? lista->currentIndex() : -1;
    {
        // A box the program writes counts while it has the focus (a date or number box): this
        // one counts as if it had it.
        const QScopedValueRollback<const QWidget*> g(s_escritaDoUtilizador, controlo);
        escrita();
    }
    // The signals only the user's own edits raise, for whatever follows them.
    const QPointer<QWidget> vivo = controlo;
    if (caixa && caixa->text() != textoAntes) {
        caixa->setModified(true);
        emit caixa->textEdited(caixa->text());
    } else if (lista && (lista->currentIndex() != indiceAntes || lista->currentText() != textoAntes)) {
        const int i = lista->currentIndex();
        emit lista->activated(i);
        if (vivo)
            emit lista->textActivated(lista->currentText());
    }
}

Alteracoes::Alteracoes(QWidget* janela)
    : QObject(janela)
    , m_janela(janela)
{
    setObjectName(QStringLiteral("Alteracoes"));
    janela->installEventFilter(this);
    vigia(janela);
}

void Alteracoes::vigia(QWidget* raiz)
{
    if (!raiz)
        return;
    // Signals that only the user's own edits raise.
    for (QLineEdit* e : controlos<QLineEdit>(raiz))
        connect(e, &QLineEdit::textEdited, this, [this] { marca(); });
    for (QComboBox* c : controlos<QComboBox>(raiz))
        connect(c, &QComboBox::activated, this, [this] { marca(); });
    for (QAbstractButton* b : controlos<QAbstractButton>(raiz))
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            connect(b, &QAbstractButton::clicked, this, [this] { marca(); });
    // Those the program raises too count while the control has the focus.
    for (QDateTimeEdit* d : controlos<QDateTimeEdit>(raiz))
        connect(d, &QDateTimeEdit::dateTimeChanged, this, [this, d] {
            if (comFoco(d))
                marca();
        });
    for (QSpinBox* s : controlos<QSpinBox>(raiz))
        connect(s, &QSpinBox::valueChanged, this, [this, s] {
            if (comFoco(s))
                marca();
        });
    for (QDoubleSpinBox* s : controlos<QDoubleSpinBox>(raiz))
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, s] {
            if (comFoco(s))
                marca();
        });
    for (QPlainTextEdit* t : controlos<QPlainTextEdit>(raiz))
        connect(t, &QPlainTextEdit::textChanged, this, [this, t] {
            if (comFoco(t) && !t->isReadOnly())
                marca();
        });
    for (QTextEdit* t : controlos<QTextEdit>(raiz))
        connect(t, &QTextEdit::textChanged, this, [this, t] {
            if (comFoco(t) && !t->isReadOnly())
                marca();
        });
}

void Alteracoes::confirmaCelulas()
{
    if (!m_janela)
        return;
    const QWidget* topo = m_janela->window();
    for (QAbstractItemView* v : m_janela->findChildren<QAbstractItemView*>()) {
        // A grid of this window (not a list's drop-down or another window's).
        if (v->window() != topo)
            continue;
        const QPointer<QAbstractItemView> vista = v;
        for (QWidget* e : v->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!vista)
                break;
            // The view's own step of leaving the cell (a widget that is no editor of it is passed
            // over); the editor stays open.
            if (!editorAlterado(v, e))
                continue;
            const QPointer<QWidget> editor = e;
            QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, e));
            // Written: what is typed from here on is a change again.
            if (editor) {
                if (auto* c = qobject_cast<QLineEdit*>(editor.data()))
                    c->setModified(false);
                for (QLineEdit* c : editor->findChildren<QLineEdit*>())
                    c->setModified(false);
            }
        }
    }
}

bool Alteracoes::podeDescartar()
{
    confirmaCelulas();
    if (!m_alterada)
        return true;
    // Asked over this window, whichever window is active for the moment; "Não" (the second
    // button) is the default.
    const Prompt::Sobre sobre(m_janela);
    if (Prompt::mensagem(kPergunta, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, QString(), 1) != Prompt::Sim)
        return false;
    m_alterada = false;
    return true;
}

bool Alteracoes::eventFilter(QObject* objecto, QEvent* evento)
{
    if (objecto != m_janela)
        return QObject::eventFilter(objecto, evento);
    // A dialog's Esc that no control took: the dialog would reject itself.
    const bool escDialogo = evento->type() == QEvent::KeyPress && qobject_cast<QDialog*>(m_janela.data())
        && static_cast<QKeyEvent*>(evento)->matches(QKeySequence::Cancel);
    if ((evento->type() == QEvent::Close || escDialogo) && !podeDescartar()) {
        if (escDialogo)
            evento->accept();
        else
            evento->ignore();
        return true;
    }
    return QObject::eventFilter(objecto, evento);
}

Alteracoes* alteracoesDe(QWidget* janela)
{
    return janela ? janela->findChild<Alteracoes*>(QStringLiteral("Alteracoes"), Qt::FindDirectChildrenOnly) : nullptr;
}

bool podeDescartar(QWidget* janela)
{
    Alteracoes* a = alteracoesDe(janela);
    return !a || a->podeDescartar();
}

} // namespace Janelas
