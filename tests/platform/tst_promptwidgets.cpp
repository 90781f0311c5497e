// The widget prompt service's choice of the window a box belongs to: the window that said it
// asks (Prompt::Sobre), whichever window is active, the latest of nested ones, and none that is
// hidden; without one, the active window. Every kind of prompt opens over a window the user sees,
// never over a progress window that has just closed or that is out of sight.
#include "platform/PromptWidgets.h"
#include "support/Suites.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace tst_promptwidgets {

namespace {

// The window the box a prompt opens belongs to (its parent), the box closed at once: the modal
// window that comes after the call, whichever was modal before.
QWidget* donoDaCaixa(const std::function<void()>& mostra)
{
    QPointer<QWidget> dono;
    bool vista = false;
    QPointer<QWidget> antes = QApplication::activeModalWidget();
    QTimer::singleShot(0, [&] {
        QWidget* d = nullptr;
        QTRY_VERIFY((d = QApplication::activeModalWidget()) != nullptr && d != antes);
        vista = true;
        dono = d->parentWidget();
        if (auto* dl = qobject_cast<QDialog*>(d))
            dl->reject();
    });
    mostra();
    return vista ? dono.data() : nullptr;
}

// A run's modal progress window over the window it belongs to, as a long run shows it.
QDialog* progressoSobre(QWidget* janela)
{
    auto* p = new QDialog(janela, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    p->setWindowModality(Qt::ApplicationModal);
    p->resize(200, 60);
    p->show();
    return p;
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

    // The prompt at the end of a long run, its modal progress window over the window the user works
    // in: closed just before the prompt (left for deletion, as the run's end leaves it), or out of
    // sight while it is still the modal window (minimised). Every kind of prompt opens over the
    // window the user sees, whether that window said it asks or not.
    void sobreAJanelaVista_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("progresso");
        QTest::addColumn<bool>("declarada");
        for (const char* tipo : {"mensagem", "pergunta", "pedeTexto", "ficheiroGravar"})
            for (const char* progresso : {"fechado", "minimizado"})
                for (bool declarada : {false, true})
                    QTest::addRow("%s-%s%s", tipo, progresso, declarada ? "-declarada" : "") << QString::fromLatin1(tipo)
                                                                                             << QString::fromLatin1(progresso) << declarada;
    }
    void sobreAJanelaVista()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, progresso);
        QFETCH(bool, declarada);
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        QWidget janela;
        janela.resize(400, 300);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QPointer<QDialog> p = progressoSobre(&janela);
        QVERIFY(QTest::qWaitForWindowExposed(p));
        if (progresso == QLatin1String("fechado")) {
            p->close();
            p->deleteLater();
        } else {
            p->showMinimized();
            QVERIFY(p->isMinimized());
            QCOMPARE(QApplication::activeModalWidget(), p.data());
        }
        std::optional<Prompt::Sobre> sobre;
        if (declarada)
            sobre.emplace(&janela);
        const std::function<void()> pergunta = [&tipo] {
            if (tipo == QLatin1String("mensagem"))
                Prompt::mensagem(QString::fromUtf8("BackUp concluído."), Prompt::Botoes::Ok, Prompt::Icone::Informacao);
            else if (tipo == QLatin1String("pergunta"))
                Prompt::pergunta(QStringLiteral("Deseja continuar?"));
            else if (tipo == QLatin1String("pedeTexto"))
                Prompt::pedeTexto(QString(), QStringLiteral("Nome:"));
            else
                Prompt::ficheiroGravar(QStringLiteral("Gravar"), QString(), QString());
        };
        QCOMPARE(donoDaCaixa(pergunta), &janela);
        delete p;
    }

    // A form that said it asks, inside a window the user has minimised (an editor in the main
    // window, a change of company asking whether to drop its changes): the box opens over a
    // window the user sees, not over the form out of sight.
    void formaDeJanelaMinimizada()
    {
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        QWidget vista;
        vista.resize(400, 300);
        QWidget minimizada;
        minimizada.resize(400, 300);
        auto* forma = new QWidget(&minimizada);
        minimizada.show();
        QVERIFY(QTest::qWaitForWindowExposed(&minimizada));
        vista.show();
        vista.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&vista));
        minimizada.showMinimized();
        QVERIFY(minimizada.isMinimized());
        QVERIFY(forma->isVisible());
        const Prompt::Sobre sobre(forma);
        QWidget* dono = donoDaCaixa([] { Prompt::mensagem(QString::fromUtf8("BackUp concluído."), Prompt::Botoes::Ok); });
        QVERIFY2(!dono || dono->window() != &minimizada, dono ? qPrintable(dono->window()->objectName() + QStringLiteral(" (the minimised window)")) : "");
        QCOMPARE(dono, &vista);
    }
};

OVINTRA_SUITE(TstPromptWidgets)

} // namespace tst_promptwidgets
#include "tst_promptwidgets.moc"
