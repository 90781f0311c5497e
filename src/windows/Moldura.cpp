#include "windows/Moldura.h"

#include "platform/Registo.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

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

} // namespace Moldura
