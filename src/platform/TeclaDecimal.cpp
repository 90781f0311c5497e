#include "platform/TeclaDecimal.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <QVariant>

namespace Teclas {

namespace {

const char* const kFiltro = "ovTeclasNumero";
const char* const kVirgulaDePonto = "ovVirgulaDePonto";

// The text box that takes the box's typing.
QLineEdit* textoDe(QWidget* caixa)
{
    if (auto* e = qobject_cast<QLineEdit*>(caixa))
        return e;
    if (auto* c = qobject_cast<QComboBox*>(caixa))
        return c->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(caixa))
        return caixa->findChild<QLineEdit*>();
    return nullptr;
}

// The keys of one box: on the text box, and on the spin box or list that hands its keys on to it.
class FiltroTeclas : public QObject {
public:
    explicit FiltroTeclas(QLineEdit* e)
        : QObject(e)
        , m_e(e)
    {
        connect(e, &QLineEdit::inputRejected, this, [this] {
            if (m_emTecla)
                m_recusada = true;
        });
        // The comma typed as a full stop stays one only through the box's own keys.
        connect(e, &QLineEdit::textChanged, this, [this](const QString& t) {
            if ((!m_emTecla && !m_aplicando) || t.count(QLatin1Char(',')) != 1)
                defineVirgulaDePonto(false);
            if (!m_emTecla && !m_aplicando)
                m_recusada = false;
        });
    }

    bool virgula = false;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            m_recusada = false;
            return false;
        case QEvent::KeyPress:
            break;
        case QEvent::InputMethod:
            // A text an input method hands over is typed as a key is.
            if (!m_e || static_cast<QInputMethodEvent*>(evento)->commitString().isEmpty())
                return false;
            if (m_recusada) {
                emit m_e->inputRejected();
                return true;
            }
            return passa(objecto, evento);
        default:
            return false;
        }
        if (!m_e || m_e->isReadOnly() || !m_e->isEnabled())
            return false;
        auto* k = static_cast<QKeyEvent*>(evento);
        const QString t = k->text();
        const bool apaga = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
        const bool escreve = !apaga && !t.isEmpty() && t.at(0).isPrint()
                          && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!escreve && !apaga) {
            // A move, a shortcut (a paste), Enter: the box takes it as it is.
            m_recusada = false;
            return false;
        }
        if (escreve && m_recusada) {
            emit m_e->inputRejected();
            return true;
        }
        if (escreve && virgula && t == QLatin1String("."))
            return ponto(objecto, evento);
        if (escreve && virgula && t == QLatin1String(",") && virgulaDePonto(m_e))
            return virgulaDepoisDePonto(objecto, evento);
        m_recusada = false;
        return passa(objecto, evento);
    }

private:
    // The box takes the key now, so that a refusal of it is known.
    bool passa(QObject* objecto, QEvent* evento)
    {
        m_emTecla = true;
        objecto->event(evento);
        m_emTecla = false;
        return true;
    }

    void defineVirgulaDePonto(bool sim)
    {
        if (m_e)
            m_e->setProperty(kVirgulaDePonto, sim);
    }

    // The text the key goes into (the selection it replaces taken out) and where it goes.
    QString resto(int& onde) const
    {
        QString t = m_e->text();
        onde = m_e->cursorPosition();
        if (m_e->hasSelectedText()) {
            onde = m_e->selectionStart();
            t.remove(onde, m_e->selectedText().size());
        }
        return t;
    }

    // Writes the box's new text as one edit, when its validator takes it; a refusal is a refused key.
    bool escreve(const QString& novo, int cursor)
    {
        QString v = novo;
        int p = cursor;
        if (const QValidator* val = m_e->validator(); val && val->validate(v, p) == QValidator::Invalid) {
            m_recusada = true;
            emit m_e->inputRejected();
            return false;
        }
        m_aplicando = true;
        m_e->selectAll();
        m_e->insert(novo);
        m_e->setCursorPosition(cursor);
        m_aplicando = false;
        return true;
    }

    bool ponto(QObject* objecto, QEvent* evento)
    {
        int onde = 0;
        QString t = resto(onde);
        const qsizetype virgulas = t.count(QLatin1Char(','));
        if (virgulas == 0) {
            // The keypad's decimal key: the decimal comma.
            if (escreve(t.insert(onde, QLatin1Char(',')), onde + 1))
                defineVirgulaDePonto(true);
            return true;
        }
        if (virgulas == 1 && virgulaDePonto(m_e)) {
            // A second full stop: the first was the digit grouping.
            t[t.indexOf(QLatin1Char(','))] = QLatin1Char('.');
            escreve(t.insert(onde, QLatin1Char('.')), onde + 1);
            return true;
        }
        // After a comma typed as a comma a full stop is what it is, and the validator judges it.
        return passa(objecto, evento);
    }

    bool virgulaDepoisDePonto(QObject* objecto, QEvent* evento)
    {
        int onde = 0;
        QString t = resto(onde);
        if (t.count(QLatin1Char(',')) != 1)
            return passa(objecto, evento);   // the selection took that comma away
        // The comma typed is the decimal comma: the one before it, typed as a full stop, the grouping.
        t[t.indexOf(QLatin1Char(','))] = QLatin1Char('.');
        escreve(t.insert(onde, QLatin1Char(',')), onde + 1);
        return true;
    }

    QPointer<QLineEdit> m_e;
    bool m_emTecla = false;     // a key of the box's being taken
    bool m_aplicando = false;   // a text the filter writes
    bool m_recusada = false;    // a keystroke was refused: the keys that write are held back
};

FiltroTeclas* filtroDe(QWidget* caixa)
{
    QLineEdit* e = textoDe(caixa);
    if (!e)
        return nullptr;
    auto* filtro = static_cast<FiltroTeclas*>(e->property(kFiltro).value<QObject*>());
    if (!filtro) {
        filtro = new FiltroTeclas(e);
        e->setProperty(kFiltro, QVariant::fromValue<QObject*>(filtro));
        e->installEventFilter(filtro);
    }
    if (caixa != e && !caixa->property(kFiltro).isValid()) {
        caixa->setProperty(kFiltro, QVariant::fromValue<QObject*>(filtro));
        caixa->installEventFilter(filtro);
    }
    return filtro;
}

} // namespace

void virgulaDecimal(QWidget* caixa)
{
    if (FiltroTeclas* f = caixa ? filtroDe(caixa) : nullptr)
        f->virgula = true;
}

void seguraRecusas(QWidget* caixa)
{
    if (caixa)
        filtroDe(caixa);
}

bool virgulaDePonto(const QLineEdit* caixa)
{
    return caixa && caixa->property(kVirgulaDePonto).toBool();
}

} // namespace Teclas
