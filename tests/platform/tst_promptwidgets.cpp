// The widget prompt service's choice of the window a box belongs to: the window that said it
// asks (Prompt::Sobre), whichever window is active, the latest of nested ones, and none that is
// hidden; without one, the active window.
#include "platform/PromptWidgets.h"
#include "support/Suites.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tst_promptwidgets {

namespace {

// The window the box a message opens belongs to (its parent), the box closed at once.
QWidget* donoDaCaixa(const std::function<void()>& mostra)
{
    QPointer<QWidget> dono;
    bool vista = false;
    QTimer::singleShot(0, [&] {
        QWidget* d = nullptr;
        QTRY_VERIFY((d = QApplication::activeModalWidget()) != nullptr);
        vista = true;
        dono = d->parentWidget();
        if (auto* dl = qobject_cast<QDialog*>(d))
            dl->reject();
    });
    mostra();
    return vista ? dono.data() : nullptr;
}

} // namespace

class TstPromptWidgets : public QObject {
    Q_OBJECT

private slots:
    void janelaQuePergunta()
    {
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        QWidget activa;
        QWidget registo;
        QWidget outra;
        for (QWidget* w : {&registo, &outra, &activa})
            w->show();
        activa.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&activa));
        const auto mensagem = [] { Prompt::mensagem(QStringLiteral("Deseja continuar?"), Prompt::Botoes::SimNao); };

        // None said: the active window.
        QCOMPARE(donoDaCaixa(mensagem), &activa);
        {
            const Prompt::Sobre sobre(&registo);
            QCOMPARE(donoDaCaixa(mensagem), &registo);
            {
                const Prompt::Sobre dentro(&outra);
                QCOMPARE(donoDaCaixa(mensagem), &outra);
                // One hidden is passed over for the one before it.
                outra.hide();
                QCOMPARE(donoDaCaixa(mensagem), &registo);
            }
            QCOMPARE(donoDaCaixa(mensagem), &registo);
        }
        QCOMPARE(donoDaCaixa(mensagem), &activa);
    }
};

OVINTRA_SUITE(TstPromptWidgets)

} // namespace tst_promptwidgets
#include "tst_promptwidgets.moc"
