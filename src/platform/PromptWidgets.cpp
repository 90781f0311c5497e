#include "platform/PromptWidgets.h"

#include "platform/FrmMsg.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace Prompt {

namespace {

// The program's windows the user was last in, the latest first.
QList<QPointer<QWidget>>& recentes()
{
    static QList<QPointer<QWidget>> r;
    return r;
}

void seguirJanelas()
{
    static bool seguidas = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (seguidas || !app)
        return;
    seguidas = true;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow* janela) {
        if (!janela)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == janela) {
                QList<QPointer<QWidget>>& r = recentes();
                r.removeAll(w);
                r.removeAll(nullptr);
                r.prepend(w);
                while (r.size() > 8)
                    r.removeLast();
                return;
            }
    });
}

// The windows that said they ask (Sobre), the latest last.
QList<QPointer<QWidget>>& quemPergunta()
{
    static QList<QPointer<QWidget>> p;
    return p;
}

// Whether the user sees the window: shown, and not minimised to the task bar, itself or the
// window it is a form of (a box over it would open where no window shows).
bool seVe(const QWidget* w)
{
    return w && w->isVisible() && !w->window()->isMinimized();
}

// The window that asks: the one that said so while it shows; otherwise the modal window or the
// active one, while it shows; with none for the moment, the one the user was last in that still
// shows and takes input.
QWidget* janelaQuePergunta()
{
    const QList<QPointer<QWidget>>& declaradas = quemPergunta();
    for (auto i = declaradas.crbegin(); i != declaradas.crend(); ++i)
        if (seVe(*i))
            return *i;
    if (QWidget* m = QApplication::activeModalWidget(); seVe(m))
        return m;
    if (QWidget* a = QApplication::activeWindow(); seVe(a))
        return a;
    for (const QPointer<QWidget>& w : std::as_const(recentes()))
        if (seVe(w) && w->isEnabled())
            return w;
    return nullptr;
}

// A message box wide enough for its title: a window manager's title bar shows it in its own
// bold type beside the window's icon and its buttons, and a box sized for a short text cut it
// there ("Protector da base…").
class CaixaMensagem : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // The room of the title bar's icon and buttons beside the title.
    static constexpr int kBarra = 128;

    static int larguraTitulo(const QString& titulo)
    {
        QFont f = QApplication::font();
        f.setBold(true);
        return QFontMetrics(f).horizontalAdvance(titulo) + kBarra;
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        alarga();
    }
    bool event(QEvent* e) override
    {
        const bool r = QMessageBox::event(e);
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::FontChange)
            alarga();
        return r;
    }

private:
    void alarga()
    {
        int maxima = 1000;
        if (QScreen* ecra = screen())
            maxima = ecra->availableGeometry().width() * 9 / 10;
        const int largura = std::min(larguraTitulo(windowTitle()), maxima);
        if (isVisible() && width() < largura)
            setFixedSize(largura, height());
    }
};

} // namespace

Sobre::Sobre(QWidget* janela)
{
    quemPergunta().append(janela);
}

Sobre::~Sobre()
{
    quemPergunta().removeLast();
}

ServicoWidgets::ServicoWidgets()
{
    seguirJanelas();
}

// The message boxes of the program, on widgets.
class ServicoWidgets::Impl {
public:
    static int mensagem(const Mensagem& m)
    {
        CaixaMensagem caixa(janelaQuePergunta());
        caixa.setWindowTitle(m.titulo.isEmpty() ? tituloPrograma() : m.titulo);
        caixa.setText(m.texto);
        switch (m.icone) {
        case Icone::Critico: caixa.setIcon(QMessageBox::Critical); break;
        case Icone::Pergunta: caixa.setIcon(QMessageBox::Question); break;
        case Icone::Exclamacao: caixa.setIcon(QMessageBox::Warning); break;
        case Icone::Informacao: caixa.setIcon(QMessageBox::Information); break;
        case Icone::Nenhum: break;
        }
        const QList<int> respostas = respostasDe(m.botoes);
        QList<QAbstractButton*> botoes;
        for (int r : respostas) {
            QAbstractButton* b = caixa.addButton(texto(r), papel(r));
            b->setProperty("resposta", r);
            botoes.append(b);
        }
        if (m.padrao >= 0 && m.padrao < botoes.size())
            caixa.setDefaultButton(qobject_cast<QPushButton*>(botoes.at(m.padrao)));
        caixa.exec();
        QAbstractButton* premido = caixa.clickedButton();
        if (!premido)
            return respostas.contains(Cancelar) ? Cancelar : respostas.first();
        return premido->property("resposta").toInt();
    }

    static int pergunta(const QString& textoPergunta)
    {
        FrmMsg caixa(janelaQuePergunta());
        caixa.defineTexto(textoPergunta);
        caixa.exec();
        return caixa.resposta();
    }

    static std::optional<QString> pedeTexto(const QString& titulo, const QString& textoPergunta,
                                            const QString& inicial, bool oculto)
    {
        bool ok = false;
        const QString r = QInputDialog::getText(janelaQuePergunta(),
                                                titulo.isEmpty() ? tituloPrograma() : titulo, textoPergunta,
                                                oculto ? QLineEdit::Password : QLineEdit::Normal, inicial, &ok);
        if (!ok)
            return std::nullopt;
        return r;
    }

private:
    static QString texto(int r)
    {
        switch (r) {
        case Ok: return QStringLiteral("OK");
        case Cancelar: return QStringLiteral("Cancelar");
        case Abortar: return QStringLiteral("Abortar");
        case Repetir: return QStringLiteral("Repetir");
        case Ignorar: return QStringLiteral("Ignorar");
        case Sim: return QStringLiteral("Sim");
        case Nao: return QString::fromUtf8("Não");
        }
        return {};
    }
    static QMessageBox::ButtonRole papel(int r)
    {
        switch (r) {
        case Ok:
        case Sim:
        case Repetir:
            return QMessageBox::AcceptRole;
        case Nao:
            return QMessageBox::NoRole;
        case Cancelar:
        case Abortar:
            return QMessageBox::RejectRole;
        default:
            return QMessageBox::ActionRole;
        }
    }
};

int ServicoWidgets::mensagem(const Mensagem& m)
{
    return Impl::mensagem(m);
}

int ServicoWidgets::pergunta(const QString& texto)
{
    return Impl::pergunta(texto);
}

std::optional<QString> ServicoWidgets::pedeTexto(const QString& titulo, const QString& pergunta, const QString& inicial,
                                                 bool oculto)
{
    return Impl::pedeTexto(titulo, pergunta, inicial, oculto);
}

std::optional<QString> ServicoWidgets::ficheiroGravar(const QString& titulo, const QString& inicial, const QString& filtro)
{
    const QString f = QFileDialog::getSaveFileName(janelaQuePergunta(), titulo, inicial, filtro);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

} // namespace Prompt
