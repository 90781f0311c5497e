#include "platform/Colocacao.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace Colocacao {

namespace {

// The frame around the window as the window manager tells it now: the platform's window reads it
// again each time the window manager tells a change, where the widget keeps the one it last read
// until the window next moves or is resized (which may be a passing one, see margensConhecidas).
QMargins margens(const QWidget* w)
{
    const QWindow* j = w->windowHandle();
    return j && j->handle() ? j->frameMargins() : QMargins();
}

// The place the program asked again for a window (see reafirma), kept on the window while the
// window manager has not confirmed it: a busy window manager confirms each of the two asks in its
// own time, well after the program asked, and until it has confirmed the second the toolkit tells
// the window a pixel aside, which is no place of the program's (a window placed meanwhile over it
// or inside its work area would keep the pixel). Kept until the window is back there, moves
// elsewhere, or the frame's wait is over.
constexpr const char* kPedida = "ovintraPedida";

class Confirmacao : public QObject {
public:
    Confirmacao(QWidget* janela, const QRect& pedida)
        : QObject(janela)
        , m_janela(janela)
        , m_pedida(pedida)
    {
        setObjectName(QString::fromLatin1(kPedida));
        janela->setProperty(kPedida, pedida);
        janela->installEventFilter(this);
        QTimer::singleShot(5000, this, [this] { acaba(); });
    }

    void acaba()
    {
        if (m_acabou)
            return;
        m_acabou = true;
        setObjectName(QString());
        m_janela->removeEventFilter(this);
        m_janela->setProperty(kPedida, QVariant());
        deleteLater();
    }

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override
    {
        if (objecto == m_janela && evento->type() == QEvent::Move) {
            const QPoint p = m_janela->geometry().topLeft();
            if (p == m_pedida.topLeft() + QPoint(1, 0))
                m_passou = true;
            else if (p != m_pedida.topLeft() || m_passou)
                acaba();
        }
        return false;
    }

private:
    QWidget* m_janela;
    QRect m_pedida;
    bool m_passou = false;
    bool m_acabou = false;
};

// Asks the window manager once more for the place the program has given the window, which the
// toolkit takes for where the window is. A window is made (its native window) where it was before
// the program placed it, and the program's placement goes through the window manager: a busy one
// may take the window in at the spot it was made, past the placement, and never tell the toolkit.
// The toolkit asks nothing for a place it takes the window to be at already: asked a pixel aside
// first, then at its place, the window manager has the last word of the program.
void reafirma(QWidget* janela)
{
    if (janela->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect r = janela->geometry();
    janela->setGeometry(r.translated(1, 0));
    janela->setGeometry(r);
    if (auto* antes = dynamic_cast<Confirmacao*>(janela->findChild<QObject*>(QString::fromLatin1(kPedida), Qt::FindDirectChildrenOnly)))
        antes->acaba();
    new Confirmacao(janela, r);
}

// Looks at a window until its frame is known and the window manager has it on screen: every
// 20 ms, for up to 5 s (a busy desktop may take a while to frame it, and fires the looks late).
// Placed then, the window's place is asked once more of the window manager that has taken it in.
class Enquadramento : public QObject {
public:
    Enquadramento(QWidget* janela, std::function<void()> volta)
        : QObject(janela)
        , m_janela(janela)
        , m_volta(std::move(volta))
        , m_prazo(5000)
    {
        m_relogio.setInterval(20);
        connect(&m_relogio, &QTimer::timeout, this, [this] { olha(); });
        m_relogio.start();
    }

private:
    void olha()
    {
        const bool conhecidas = margensConhecidas(m_janela);
        // Taken in and shown by the window manager (a frame may be told before).
        const QWindow* j = m_janela->windowHandle();
        const bool noEcra = j && j->isExposed();
        if (m_janela->isVisible() && !(conhecidas && noEcra) && !m_prazo.hasExpired())
            return;
        m_relogio.stop();
        if (m_janela->isVisible() && conhecidas) {
            m_volta();
            if (noEcra && m_janela->isVisible())
                reafirma(m_janela);
        }
        deleteLater();
    }

    QWidget* m_janela;
    std::function<void()> m_volta;
    QDeadlineTimer m_prazo;
    QTimer m_relogio;
};

} // namespace

int dentro(int pos, int tamanho, int inicio, int espaco)
{
    return std::clamp(pos, inicio, std::max(inicio, inicio + espaco - tamanho));
}

QPoint cantoDentro(const QPoint& pos, const QSize& quadro, const QRect& area)
{
    const QScreen* s = QGuiApplication::screenAt(area.center());
    const QRect ecra = s ? s->availableGeometry() : area;
    const auto lado = [](int p, int t, int inicio, int espaco, int inicioEcra, int espacoEcra) {
        if (t <= espaco)
            return dentro(p, t, inicio, espaco);
        return dentro(inicio + espaco - t, t, inicioEcra, espacoEcra);
    };
    return QPoint(lado(pos.x(), quadro.width(), area.x(), area.width(), ecra.x(), ecra.width()),
                  lado(pos.y(), quadro.height(), area.y(), area.height(), ecra.y(), ecra.height()));
}

QMargins margensDe(const QWidget* janela)
{
    if (margensConhecidas(janela))
        return margens(janela);
    // Not framed yet: the largest frame of the program's framed windows on screen.
    QMargins maior;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == janela || !w->isVisible() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog)
            || !margensConhecidas(w))
            continue;
        const QMargins m = margens(w);
        if (m.top() > maior.top())
            maior = m;
    }
    return maior;
}

bool margensConhecidas(const QWidget* janela)
{
    if (janela->windowFlags() & Qt::FramelessWindowHint)
        return true;
    // None yet, or a frame that does not hold the window: one the window manager has not settled
    // yet. So is one that holds it in its corner: the window manager has taken the window into its
    // frame and not yet moved it inside the borders nor told them (the toolkit measures the frame
    // itself then); a rule run on that frame would leave the window a border off its place.
    const QMargins m = margens(janela);
    return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 && (m.left() > 0 || m.top() > 0);
}

QRect noEcra(const QWidget* w)
{
    QPoint p = w->mapToGlobal(QPoint(0, 0));
    const QWidget* janela = w->window();
    const QVariant pedida = janela->property(kPedida);
    if (pedida.isValid() && janela->geometry().topLeft() == pedida.toRect().topLeft() + QPoint(1, 0))
        p -= QPoint(1, 0);
    return QRect(p, w->size());
}

QRect moldura(const QWidget* janela)
{
    return janela->geometry().marginsAdded(margens(janela));
}

void dentroDe(QWidget* janela, const QRect& area)
{
    if (!janela || !janela->isWindow() || area.isEmpty()
        || (janela->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    // The frame (title bar and borders) around the window's own rectangle: the one it has, or,
    // not framed yet, the one it will have around the place it is asked for.
    const QMargins m = margensDe(janela);
    const QRect propria = janela->geometry();
    const QRect quadro = propria.marginsAdded(m);
    const QSize util(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
    const QSize t = propria.size().boundedTo(util).expandedTo(janela->minimumSize());
    const QSize f = t.grownBy(m);
    const QPoint canto = cantoDentro(quadro.topLeft(), f, area);
    if (t == propria.size() && canto == quadro.topLeft())
        return;
    // The window's own rectangle is asked for, inside that frame: a move of the frame would go
    // through the frame the widget last read.
    janela->setGeometry(QRect(canto + QPoint(m.left(), m.top()), t));
}

void centraSobre(QDialog* dialogo, const QRect& sobre)
{
    if (!dialogo || sobre.isEmpty())
        return;
    QEvent pedido(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(dialogo, &pedido);
    const QMargins m = margensDe(dialogo);
    const QSize f = dialogo->size().grownBy(m);
    const QPoint canto = sobre.center() - QPoint(f.width() / 2, f.height() / 2);
    dialogo->setGeometry(QRect(canto + QPoint(m.left(), m.top()), dialogo->size()));
}

void mantemAcima(QWidget* dono, const QList<QWidget*>& janelas)
{
    if (!dono || !dono->isVisible())
        return;
    for (QWidget* w : janelas)
        if (w && w != dono && w->isWindow() && w->isVisible() && !w->isMinimized())
            w->raise();
}

void aoEnquadrar(QWidget* janela, std::function<void()> volta)
{
    if (janela && janela->isWindow() && !margensConhecidas(janela))
        new Enquadramento(janela, std::move(volta));
}

QByteArray textoArea(const QRect& area)
{
    return QByteArray::number(area.x()) + ',' + QByteArray::number(area.y()) + ',' + QByteArray::number(area.width()) + ','
        + QByteArray::number(area.height());
}

std::optional<QRect> areaDoAmbiente()
{
    const QList<QByteArray> v = qgetenv(kVariavel).split(',');
    if (v.size() != 4)
        return std::nullopt;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = v[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect r(n[0], n[1], n[2], n[3]);
    if (r.width() <= 0 || r.height() <= 0)
        return std::nullopt;
    return r;
}

} // namespace Colocacao
