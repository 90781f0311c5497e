#include "platform/TeclaDecimal.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace Teclas {

namespace {

class FiltroVirgula : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease)
            return false;
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->text() != QLatin1String("."))
            return false;
        QKeyEvent virgula(k->type(), Qt::Key_Comma, k->modifiers() & ~Qt::KeypadModifier, QStringLiteral(","),
                          k->isAutoRepeat(), ushort(k->count()));
        QCoreApplication::sendEvent(objecto, &virgula);
        return true;
    }
};

} // namespace

void virgulaDecimal(QWidget* caixa)
{
    if (caixa)
        caixa->installEventFilter(new FiltroVirgula(caixa));
}

} // namespace Teclas
