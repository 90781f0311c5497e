#include "windows/Moldura.h"

#include "platform/Colocacao.h"
#include "platform/Registo.h"
#include "windows/Interfaces.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace Moldura {

namespace {

QString chaveMoldura(const QString& nome)
{
    return Registo::kChavePrograma + QStringLiteral("\\Janelas\\") + nome;
}

// Follows one window: the last normal size of its frame, written with the maximised state
// when the window closes.
class Acompanhante : public QObject {
public:
    Acompanhante(QWidget* janela, const QString& nome, bool aoMostrar)
        : QObject(janela)
        , m_janela(janela)
        , m_nome(nome)
        , m_restaurar(aoMostrar)
    {
        janela->installEventFilter(this);
        if (janela->isVisible())
            segue();
    }

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override
    {
        if (objecto == m_janela) {
            switch (evento->type()) {
            case QEvent::Show:
                if (m_restaurar) {
                    m_restaurar = false;
                    restaura(m_janela, m_nome);
                }
                segue();
                break;
            case QEvent::Close:
                guarda();
                break;
            default:
                break;
            }
        } else if (objecto == m_moldura && (evento->type() == QEvent::Resize || evento->type() == QEvent::WindowStateChange)) {
            anota();
        }
        return false;
    }

private:
    // The frame may change when the window is taken into the work area.
    void segue()
    {
        QWidget* m = de(m_janela);
        if (m != m_moldura) {
            if (m_moldura)
                m_moldura->removeEventFilter(this);
            m_moldura = m;
            if (m != m_janela)
                m->installEventFilter(this);
        }
        anota();
    }

    void anota()
    {
        if (!m_moldura)
            return;
        if (!(m_moldura->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
            m_tamanho = m_moldura->size();
        } else if (!m_tamanho.isValid()) {
            // Shown maximised from the start: its normal size is the kept one, or the one the
            // window had before.
            if (const std::optional<Estado> e = le(m_nome))
                m_tamanho = e->tamanho;
            else if (m_moldura->isWindow())
                m_tamanho = m_moldura->normalGeometry().size();
        }
    }

    void guarda()
    {
        if (!m_moldura || !m_tamanho.isValid())
            return;
        grava(m_nome, Estado{m_tamanho, bool(m_moldura->windowState() & Qt::WindowMaximized)});
    }

    QWidget* m_janela;
    QPointer<QWidget> m_moldura;
    QString m_nome;
    QSize m_tamanho;
    bool m_restaurar;
};

} // namespace

QWidget* de(QWidget* janela)
{
    if (!janela)
        return nullptr;
    if (auto* s = qobject_cast<QMdiSubWindow*>(janela->parentWidget()))
        return s;
    return janela;
}

QWidget* doControlo(QWidget* controlo)
{
    for (QWidget* p = controlo; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p))
            return p;
    return nullptr;
}

bool fecha(QWidget* janela)
{
    QWidget* m = de(janela);
    return m ? m->close() : true;
}

void esc(QWidget* janela, QWidget* controlo)
{
    if (!janela)
        return;
    for (QWidget* w = controlo; w && w != janela; w = w->parentWidget()) {
        auto* grelha = w->parentWidget() ? qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget()) : nullptr;
        if (grelha && grelha->viewport() == w->parentWidget() && grelha->itemDelegate()) {
            // A cell's editor: closed without writing what it holds.
            emit grelha->itemDelegate()->closeEditor(w, QAbstractItemDelegate::RevertModelCache);
            grelha->setFocus();
            return;
        }
    }
    fecha(janela);
}

bool escFecha(QWidget* janela, QWidget* controlo, const QKeyEvent* tecla)
{
    if (!janela || !tecla || tecla->key() != Qt::Key_Escape || (tecla->modifiers() & ~Qt::KeypadModifier))
        return false;
    esc(janela, controlo);
    return true;
}

std::optional<Estado> le(const QString& nome)
{
    const std::optional<QString> largura = Registo::ler(Registo::Raiz::Utilizador, chaveMoldura(nome), QStringLiteral("Largura"));
    const std::optional<QString> altura = Registo::ler(Registo::Raiz::Utilizador, chaveMoldura(nome), QStringLiteral("Altura"));
    if (!largura || !altura)
        return std::nullopt;
    Estado e;
    e.tamanho = QSize(largura->toInt(), altura->toInt());
    e.maximizada = Registo::ler(Registo::Raiz::Utilizador, chaveMoldura(nome), QStringLiteral("Maximizada")).value_or(QString()).toInt() != 0;
    if (!e.tamanho.isValid() || e.tamanho.isEmpty())
        return std::nullopt;
    return e;
}

void grava(const QString& nome, const Estado& estado)
{
    Registo::gravar(Registo::Raiz::Utilizador, chaveMoldura(nome), QStringLiteral("Largura"), estado.tamanho.width());
    Registo::gravar(Registo::Raiz::Utilizador, chaveMoldura(nome), QStringLiteral("Altura"), estado.tamanho.height());
    Registo::gravar(Registo::Raiz::Utilizador, chaveMoldura(nome), QStringLiteral("Maximizada"), estado.maximizada ? 1 : 0);
}

bool restaura(QWidget* janela, const QString& nome)
{
    QWidget* m = de(janela);
    const std::optional<Estado> e = le(nome);
    if (!m || !e)
        return false;
    m->resize(e->tamanho);
    if (e->maximizada) {
        if (m->isVisible())
            m->showMaximized();
        else
            m->setWindowState(m->windowState() | Qt::WindowMaximized);
    }
    return true;
}

void acompanha(QWidget* janela, const QString& nome, bool aoMostrar)
{
    if (janela)
        new Acompanhante(janela, nome, aoMostrar);
}

namespace {

// The work area of the main window on screen; nullptr when there is none.
QMdiArea* areaPrincipal(const QWidget* excepto)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* m = qobject_cast<QMainWindow*>(w);
        if (!m || m == excepto || !m->isVisible() || m->isMinimized())
            continue;
        if (auto* a = m->findChild<QMdiArea*>())
            return a;
    }
    return nullptr;
}

using Colocacao::dentro;

constexpr const char* kTamanhoPedido = "ovintraTamanhoPedido";
// The size a window of the work area had before the area squeezed it, and the size it was
// squeezed to.
constexpr const char* kTamanhoAntesDeApertar = "ovintraTamanhoAntesDeApertar";
constexpr const char* kTamanhoApertado = "ovintraTamanhoApertado";
constexpr const char* kColocada = "ovintraColocada";

// The rectangle, on screen, of the window a dialog belongs to: the frame in the work area that
// holds the control with the focus, or the one its parent lies in, or its parent's window.
// Empty: none.
QRect sobreQue(const QWidget* dialogo)
{
    const QWidget* pai = dialogo->parentWidget();
    if (!pai)
        return {};
    auto molduraNaArea = [](const QWidget* w) -> const QWidget* {
        for (; w && !w->isWindow(); w = w->parentWidget())
            if (auto* s = qobject_cast<const QMdiSubWindow*>(w))
                return s;
        return nullptr;
    };
    const QWidget* janela = pai->window();
    const QWidget* foco = QApplication::focusWidget();
    const QWidget* alvo = nullptr;
    if (foco && foco->window() == janela)
        alvo = molduraNaArea(foco);
    if (!alvo)
        alvo = molduraNaArea(pai);
    if (alvo)
        return Colocacao::noEcra(alvo);
    return Colocacao::moldura(janela).translated(Colocacao::noEcra(janela).topLeft() - janela->geometry().topLeft());
}

// A window taken into the work area is given its size hint there, not the size it gave itself
// (a preview window would open a few lines tall): the size it asked for before it went in is
// given back, as far as the area holds it.
void tamanhoPedido(QMdiSubWindow* s)
{
    QWidget* w = s->widget();
    if (!w || !s->mdiArea())
        return;
    const QSize pedido = w->property(kTamanhoPedido).toSize();
    if (!pedido.isValid())
        return;
    const QSize moldura = s->size() - w->size();
    const QSize t = (pedido + moldura).boundedTo(s->mdiArea()->viewport()->size());
    if (t.width() > s->width() || t.height() > s->height())
        s->resize(s->size().expandedTo(t));
}

// Where a window of its own opens the first time it is shown, before the toolkit's own choice
// (which for a dialog is the middle of its parent's whole window, taken before its final size):
// a dialog its opener has not placed over the window it belongs to, centred; then the rule.
void colocaAoMostrar(QWidget* w)
{
    auto* d = qobject_cast<QDialog*>(w);
    QRect sobre;
    if (d && !d->testAttribute(Qt::WA_Moved)) {
        sobre = sobreQue(d);
        if (sobre.isEmpty())
            if (QMdiArea* a = areaPrincipal(d))
                sobre = Colocacao::noEcra(a->viewport());
        Colocacao::centraSobre(d, sobre);
    }
    colocaNaArea(w);
    // Centred before it had a frame, from the frame the other windows have: centred again over
    // the same window once its own frame is known (the window manager may also have placed it
    // its own way meanwhile), then kept in the area.
    Colocacao::aoEnquadrar(w, [w, d, sobre] {
        if (!d || sobre.isEmpty() || (d->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
            colocaNaArea(w);
            return;
        }
        // One move to the final place: the window's geometry follows a move only when the window
        // manager confirms it, so a second rule run at once would still see the first place.
        const QRect quadro = Colocacao::moldura(d);
        QPoint canto = sobre.center() - QPoint(quadro.width() / 2, quadro.height() / 2);
        if (QMdiArea* a = areaPrincipal(d)) {
            canto = Colocacao::cantoDentro(canto, quadro.size(), Colocacao::noEcra(a->viewport()));
        }
        // The window's own rectangle is asked for: where its frame lands with a move depends on
        // whether the toolkit has learnt the frame yet.
        if (canto != quadro.topLeft())
            d->setGeometry(QRect(canto + (d->geometry().topLeft() - quadro.topLeft()), d->size()));
    });
}

void alargaNaArea(QMdiSubWindow* s)
{
    const QSize antes = s->property(kTamanhoAntesDeApertar).toSize();
    if (!antes.isValid() || !s->mdiArea())
        return;
    // Resized by the user since: the user's size stands.
    if (s->size() != s->property(kTamanhoApertado).toSize() || (s->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        s->setProperty(kTamanhoAntesDeApertar, QVariant());
        s->setProperty(kTamanhoApertado, QVariant());
        return;
    }
    const QRect area = s->mdiArea()->viewport()->rect();
    const QSize t = antes.boundedTo(area.size()).expandedTo(s->minimumSize());
    const QRect r(dentro(s->x(), t.width(), area.x(), area.width()), dentro(s->y(), t.height(), area.y(), area.height()),
                  t.width(), t.height());
    if (r != s->geometry())
        s->setGeometry(r);
    if (t == antes) {
        s->setProperty(kTamanhoAntesDeApertar, QVariant());
        s->setProperty(kTamanhoApertado, QVariant());
    } else {
        s->setProperty(kTamanhoApertado, s->size());
    }
}

// Runs the rule on each frame the first time it is shown, and once more when its opener has
// had its turn (a window that places itself after it is shown); the children of a work area
// again when the area becomes smaller (a bar shown under it, the main window made smaller).
class FiltroColocacao : public QObject {
protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override
    {
        const QEvent::Type tipo = evento->type();
        if ((tipo != QEvent::Show && tipo != QEvent::Resize && tipo != QEvent::ParentAboutToChange
             && tipo != QEvent::ParentChange && tipo != QEvent::WindowActivate)
            || !objecto->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(objecto);
        if (tipo == QEvent::WindowActivate) {
            // The main window activated (a click on it): the record windows of their own come
            // back above it, once the window manager has raised it.
            if (w->isWindow() && qobject_cast<QMainWindow*>(w) && w->findChild<QMdiArea*>())
                QTimer::singleShot(0, w, [w] {
                    // Not while a question or another window of the program has come forward.
                    if (QApplication::activeModalWidget() || QApplication::activeWindow() != w)
                        return;
                    QList<QWidget*> registos;
                    for (QWidget* t : QApplication::topLevelWidgets())
                        if (t != w && t->windowType() == Qt::Window && dynamic_cast<Janelas::ComandosRegisto*>(t))
                            registos << t;
                    Colocacao::mantemAcima(w, registos);
                });
            return false;
        }
        if (tipo == QEvent::ParentAboutToChange || tipo == QEvent::ParentChange) {
            const bool antes = tipo == QEvent::ParentAboutToChange ? w->isWindow()
                                                                    : qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr;
            if (antes && w->testAttribute(Qt::WA_Resized) && !w->property(kTamanhoPedido).isValid())
                w->setProperty(kTamanhoPedido, w->size());
            return false;
        }
        if (tipo == QEvent::Resize) {
            if (auto* a = qobject_cast<QMdiArea*>(w->parentWidget()); a && a->viewport() == w) {
                const auto* r = static_cast<QResizeEvent*>(evento);
                if (r->size().width() < r->oldSize().width() || r->size().height() < r->oldSize().height())
                    for (QMdiSubWindow* s : a->subWindowList())
                        if (s->isVisible())
                            colocaNaArea(s);
                // Grown again (the navigation panel narrowed): a window the area squeezed, and
                // left as it was squeezed, takes back the size it had, as far as the area allows.
                if (r->size().width() > r->oldSize().width() || r->size().height() > r->oldSize().height())
                    for (QMdiSubWindow* s : a->subWindowList())
                        if (s->isVisible())
                            alargaNaArea(s);
            }
            return false;
        }
        auto* s = qobject_cast<QMdiSubWindow*>(w);
        if (!s && !w->isWindow())
            return false;
        if (w->property(kColocada).toBool())
            return false;
        w->setProperty(kColocada, true);
        if (s) {
            tamanhoPedido(s);
            colocaNaArea(s);
        } else {
            colocaAoMostrar(w);
        }
        QTimer::singleShot(0, w, [w] { colocaNaArea(w); });
        return false;
    }
};

void instalaColocacao()
{
    if (auto* app = QCoreApplication::instance(); app && qobject_cast<QApplication*>(app))
        app->installEventFilter(new FiltroColocacao);
}

} // namespace

void colocaNaArea(QWidget* moldura)
{
    if (!moldura)
        return;
    if (moldura->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    if (auto* s = qobject_cast<QMdiSubWindow*>(moldura)) {
        QMdiArea* a = s->mdiArea();
        if (!a)
            return;
        const QRect area = a->viewport()->rect();
        const QSize t = s->size().boundedTo(area.size()).expandedTo(s->minimumSize());
        const QRect r(dentro(s->x(), t.width(), area.x(), area.width()), dentro(s->y(), t.height(), area.y(), area.height()),
                      t.width(), t.height());
        if (t != s->size() && !s->property(kTamanhoAntesDeApertar).isValid())
            s->setProperty(kTamanhoAntesDeApertar, s->size());
        if (r != s->geometry())
            s->setGeometry(r);
        if (s->property(kTamanhoAntesDeApertar).isValid())
            s->setProperty(kTamanhoApertado, s->size());
        return;
    }
    if (!moldura->isWindow())
        return;
    const Qt::WindowType tipo = moldura->windowType();
    if (tipo != Qt::Window && tipo != Qt::Dialog)
        return;
    if (qobject_cast<QMainWindow*>(moldura) && moldura->findChild<QMdiArea*>())
        return;
    QMdiArea* a = areaPrincipal(moldura);
    if (!a)
        return;
    QWidget* v = a->viewport();
    Colocacao::dentroDe(moldura, Colocacao::noEcra(v));
}

} // namespace Moldura

// Every program that has the windows has the rule, from the moment its application exists.
static void instalaColocacaoNoArranque()
{
    Moldura::instalaColocacao();
}
Q_COREAPP_STARTUP_FUNCTION(instalaColocacaoNoArranque)
