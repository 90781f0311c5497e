// Every window of the catalogue at the smallest screen users have (1366×768), the navigation
// panel shown: opened as its command opens it, its frame lies inside the main window's work
// area (a window of its own and a dialog included, title bar and all: none covers the menu bar
// or the toolbar), its buttons are inside that area, its number boxes show their figures whole,
// and a report preview it shows takes at least half the window's height. A question box opens
// centred over the window that asks, inside the area. The suite runs on an X server of that
// size (OVINTRA_USES_XVFB, OVINTRA_ECRA_1366) with a window manager that frames the windows as a
// desktop does (openbox), started by the suite; without one the frames have no title bars, and
// elsewhere (offscreen) the suite runs on a screen of that size all the same.
#include "base/ModMain.h"
#include "platform/Colocacao.h"
#include "platform/PromptWidgets.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/Moldura.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tst_janelasnaarea {

namespace {

// The work area of the main window, in screen coordinates.
QRect areaGlobal(FrmMain& m)
{
    QWidget* v = m.mdiArea->viewport();
    return QRect(v->mapToGlobal(QPoint(0, 0)), v->size());
}

// What is wrong with one window shown (its frame in screen coordinates against the area).
QStringList falhas(FrmMain& m, QWidget* janela)
{
    QStringList f;
    const QRect area = areaGlobal(m);
    QWidget* moldura = janela;
    if (auto* s = qobject_cast<QMdiSubWindow*>(janela->parentWidget()))
        moldura = s;
    const QRect r = moldura->isWindow() ? moldura->frameGeometry()
                                        : QRect(moldura->mapToGlobal(QPoint(0, 0)), moldura->size());
    // A window of its own shown maximised (the preview of a document) covers the main window
    // whole, on purpose.
    const bool maximizada = moldura->isWindow() && moldura->isMaximized();
    if (!maximizada && !area.contains(r))
        f << QStringLiteral("frame %1,%2 %3x%4 outside the area %5,%6 %7x%8")
                 .arg(r.x() - area.x()).arg(r.y() - area.y()).arg(r.width()).arg(r.height())
                 .arg(0).arg(0).arg(area.width()).arg(area.height());
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) || !b->isVisible())
            continue;
        // A button scrolled with a list's contents is reached by scrolling it.
        bool rolado = false;
        for (QWidget* p = b->parentWidget(); p && p != janela; p = p->parentWidget())
            if (auto* a = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); a && a->viewport() == p)
                rolado = true;
        if (rolado)
            continue;
        const QRect rb(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!(maximizada ? janela->screen()->availableGeometry() : area).contains(rb))
            f << QStringLiteral("button \"%1\" (%2) at %3,%4 %5x%6")
                     .arg(b->text(), b->objectName())
                     .arg(rb.x() - area.x()).arg(rb.y() - area.y()).arg(rb.width()).arg(rb.height());
    }
    // A number box shows its figure whole (a box narrower than "0,00" cuts its first digit).
    for (QLineEdit* e : janela->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || e->text().isEmpty() || !(e->alignment() & Qt::AlignRight))
            continue;
        QStyleOptionFrame o;
        o.initFrom(e);
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        const QRect texto = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins());
        const int precisa = e->fontMetrics().horizontalAdvance(e->text()) + 2 * 2;   // the box's own margin, each side
        if (precisa > texto.width())
            f << QStringLiteral("box %1 shows \"%2\" in %3 px of the %4 it needs").arg(e->objectName(), e->text()).arg(texto.width()).arg(precisa);
    }
    // The preview's pages: the largest scrolling part of the viewer.
    for (Relatorios::VisorRelatorio* v : janela->findChildren<Relatorios::VisorRelatorio*>()) {
        if (!v->isVisible())
            continue;
        int paginas = 0;
        for (QAbstractScrollArea* a : v->findChildren<QAbstractScrollArea*>())
            if (a->isVisible())
                paginas = std::max(paginas, a->height());
        if (paginas * 2 < janela->height())
            f << QStringLiteral("preview %1 px tall in a window of %2").arg(paginas).arg(janela->height());
    }
    return f;
}

// The main window at 1366×768 with the navigation panel shown.
void preparaPrincipal(testsupport::PrincipalTeste& m)
{
    m.setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
    m.AlteraMenu();
    m.Abar->defineLarguraBanda(QStringLiteral("Navegador"), 2955);
    m.Abar->mostraBanda(QStringLiteral("Navegador"), true);
}

// What a user would find wrong with a question box's frame, empty when nothing: the box lies
// inside the work area, and over the window that asks, its centre in the middle of that window
// (the middle half each way), not at the area's corner nor over the whole main window.
QString malColocada(const QRect& caixa, const QRect& area, const QRect& sobre)
{
    const auto texto = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (!area.contains(caixa))
        return QStringLiteral("box %1 outside the area %2").arg(texto(caixa), texto(area));
    const QRect meio = sobre.marginsRemoved(QMargins(sobre.width() / 4, sobre.height() / 4, sobre.width() / 4, sobre.height() / 4));
    if (!meio.contains(caixa.center()))
        return QStringLiteral("box %1 centred at %2,%3, not over the middle of the window %4")
            .arg(texto(caixa)).arg(caixa.center().x()).arg(caixa.center().y()).arg(texto(sobre));
    return {};
}

// How long a window's frame is waited for, as the program's placement waits for it: past it the
// toolkit may never learn the frame the window manager drew (it then tells the window's own
// rectangle, where the program placed the frame it foresaw).
constexpr int kEnquadraMs = 5000;

// The frame of the question box the call shows, once it is where it stays; the box is then left
// with Esc's answer. With a window manager, the box is first framed (its frame is known, as the
// program's placement waits for it), then placed again by the program over the window that asks:
// the frame is looked at until colocada holds, a few times a second for a bound far above what a
// loaded machine takes, and the last frame seen is returned whatever it is.
QRect molduraDaPergunta(bool gestor, const std::function<void()>& pergunta, const std::function<bool(const QRect&)>& colocada)
{
    constexpr int kLimiteMs = 30000;
    QRect r;
    QTimer::singleShot(0, [&r, &colocada, gestor] {
        QWidget* d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = QApplication::activeModalWidget()) != nullptr, kLimiteMs);
        if (gestor)
            static_cast<void>(QTest::qWaitFor([d] { return Colocacao::margensConhecidas(d); }, kEnquadraMs));
        static_cast<void>(QTest::qWaitFor([d, &colocada] { return colocada(d->frameGeometry()); }, kLimiteMs));
        r = d->frameGeometry();
        if (auto* dl = qobject_cast<QDialog*>(d))
            dl->reject();
    });
    pergunta();
    return r;
}

} // namespace

class TstJanelasNaArea : public QObject {
    Q_OBJECT
    // The window manager of the suite's X server.
    QProcess m_gestor;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            qWarning("no window manager (openbox): the frames are checked without title bars");
            return;
        }
        m_gestor.setProcessChannelMode(QProcess::ForwardedChannels);
        m_gestor.start(openbox, {QStringLiteral("--sm-disable")});
        QVERIFY(m_gestor.waitForStarted());
        // Managing windows once a window shown gets its frame (one shown before it started
        // may never tell its own).
        bool enquadra = false;
        for (int i = 0; i < 20 && !enquadra; ++i) {
            QWidget sonda;
            sonda.resize(200, 100);
            sonda.show();
            enquadra = QTest::qWaitFor([&sonda] { return sonda.frameGeometry() != sonda.geometry(); }, 500);
        }
        QVERIFY(enquadra);
    }
    void cleanupTestCase()
    {
        if (m_gestor.state() != QProcess::NotRunning) {
            m_gestor.terminate();
            m_gestor.waitForFinished(5000);
        }
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A question asked by a record window of its own, and by a window in the work area, opens
    // centred over it (not at the area's corner, nor over the whole main window), inside the
    // area.
    void perguntaSobreQuemPergunta()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        const QRect area = areaGlobal(m);
        const bool gestor = m_gestor.state() == QProcess::Running;
        const auto verifica = [&](QWidget* quem, const QRect& sobre) {
            quem->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(quem->window()));
            quem->setFocus();
            const QRect caixa = molduraDaPergunta(
                gestor,
                [] {
                    Prompt::mensagem(QStringLiteral("Deseja continuar?"), Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                                     QString(), 1);
                },
                [&](const QRect& c) { return malColocada(c, area, sobre).isEmpty(); });
            const QString mal = malColocada(caixa, area, sobre);
            QVERIFY2(mal.isEmpty(), qPrintable(mal));
        };

        // The third party record, a window of its own.
        QPointer<QWidget> ficha = m.abreJanela(QStringLiteral("FrmTerceirosFicha"));
        QVERIFY(ficha);
        if (gestor)
            static_cast<void>(QTest::qWaitFor([&ficha] { return Colocacao::margensConhecidas(ficha); }, kEnquadraMs));
        QTest::qWait(100);
        verifica(ficha->findChild<QWidget*>(QStringLiteral("TxtNome")), ficha->frameGeometry());

        // A message at the end of a run whose progress window has just closed, no window active
        // for the moment (the backup's "BackUp concluído."): over the window the user was in.
        {
            QWidget progresso(ficha, Qt::Window);
            progresso.setGeometry(QRect(area.topLeft() + QPoint(20, 20), QSize(160, 60)));
            progresso.show();
            progresso.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&progresso));
            progresso.hide();
            const QRect sobre = ficha->frameGeometry();
            const QRect caixa = molduraDaPergunta(gestor, [] { Prompt::mensagem(QString::fromUtf8("BackUp concluído.")); },
                                                  [&](const QRect& c) { return malColocada(c, area, sobre).isEmpty(); });
            const QString mal = malColocada(caixa, area, sobre);
            QVERIFY2(mal.isEmpty(), qPrintable(mal));
        }
        ficha->close();

        // A receipt, in the work area, moved off its centre.
        QPointer<QWidget> recibo = m.abreJanela(QStringLiteral("FrmRecibos"));
        QVERIFY(recibo);
        auto* s = qobject_cast<QMdiSubWindow*>(recibo->parentWidget());
        QVERIFY(s);
        s->resize(600, 400);
        s->move(0, 0);
        verifica(recibo->findChild<QWidget*>(QStringLiteral("TxtCli")), QRect(s->mapToGlobal(QPoint(0, 0)), s->size()));
        s->close();
        m.close();
    }

    // A window the window manager frames late (a busy desktop, after more than a second) is
    // still placed once its frame is known, within the placement's few seconds: a window kept
    // from the window manager, then told it has no frame.
    void enquadradaTarde()
    {
        QWidget janela(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint);
        janela.resize(200, 100);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(!Colocacao::margensConhecidas(&janela));
        bool colocada = false;
        Colocacao::aoEnquadrar(&janela, [&colocada] { colocada = true; });
        QTest::qWait(1500);
        QVERIFY(!colocada);
        // In one step, the placement not looking in between: hidden by the change, shown again.
        janela.setWindowFlag(Qt::FramelessWindowHint);
        janela.show();
        QTRY_VERIFY_WITH_TIMEOUT(colocada, 30000);
    }

    void cabemNaArea()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        // The administrator, who may open every window.
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");

        QStringList erros;
        for (const QString& nome : Catalogo::programa().nomes()) {
            const Catalogo::Janela* j = Catalogo::programa().janela(nome);
            QStringList f;
            QPointer<QWidget> aberta;
            if (j->dialogo) {
                // A dialog runs modal: looked at, then closed, from inside its loop.
                bool visto = false;
                QTimer olhador;
                olhador.setInterval(20);
                QObject::connect(&olhador, &QTimer::timeout, &m, [&] {
                    QWidget* d = QApplication::activeModalWidget();
                    if (!d || visto)
                        return;
                    visto = true;
                    olhador.stop();
                    QTest::qWait(50);
                    f = falhas(m, d);
                    if (!pasta.isEmpty())
                        d->grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
                    if (auto* dl = qobject_cast<QDialog*>(d))
                        dl->reject();
                    else
                        d->close();
                });
                olhador.start();
                // A dialog its command opens as a window of its own comes back shown.
                aberta = m.abreJanela(nome);
                olhador.stop();
                if (aberta && !visto) {
                    visto = true;
                    QTest::qWait(50);
                    f = falhas(m, aberta);
                }
                if (!visto)
                    f << QStringLiteral("did not open (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
                prompt.limpa();
            } else {
                aberta = m.abreJanela(nome);
                if (!aberta) {
                    // A single window already open is brought forward instead.
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == nome)
                            aberta = w;
                }
                if (!aberta) {
                    erros << nome + QStringLiteral(": did not open (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
                    prompt.limpa();
                    continue;
                }
                QTest::qWait(50);
                f = falhas(m, aberta);
                if (!pasta.isEmpty())
                    (aberta->isWindow() ? aberta->grab() : m.grab()).save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
            }
            if (!f.isEmpty())
                erros << nome + QStringLiteral(": ") + f.join(QStringLiteral("; "));
            // Closed again, whatever it asks.
            for (int i = 0; i < 5; ++i)
                prompt.responde(Prompt::Sim);
            if (aberta)
                Moldura::fecha(aberta);
            for (QMdiSubWindow* s : m.mdiArea->subWindowList())
                s->close();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &m && w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w))
                    w->close();
            QTest::qWait(10);
        }
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
    }

    // "Letras Manutenção" is no window of the catalogue: it opens from the list of bills'
    // "Novo", taken into the work area beside the list.
    void letraNaArea()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        auto* lista = qobject_cast<FrmCcoLetras*>(m.abreJanela(QStringLiteral("FrmCcoLetras")));
        QVERIFY(lista);
        QTest::qWait(50);
        QTest::mouseClick(lista->CmdNovo, Qt::LeftButton);
        QPointer<FrmCcoLetrasMan> letra = lista->janelaLetra();
        QVERIFY(letra);
        QVERIFY(qobject_cast<QMdiSubWindow*>(letra->parentWidget()));
        QTest::qWait(50);
        const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
        if (!pasta.isEmpty())
            m.grab().save(QDir(pasta).filePath(QStringLiteral("FrmCcoLetrasMan.png")));
        const QStringList f = falhas(m, letra);
        QVERIFY2(f.isEmpty(), qPrintable(f.join(QStringLiteral("; "))));
        // Its two grids lie whole inside the area.
        for (QWidget* g : {static_cast<QWidget*>(letra->Grid), static_cast<QWidget*>(letra->GridP)})
            QVERIFY(areaGlobal(m).contains(QRect(g->mapToGlobal(QPoint(0, 0)), g->size())));
        for (int i = 0; i < 5; ++i)
            prompt.responde(Prompt::Sim);
        Moldura::fecha(letra);
        Moldura::fecha(lista);
    }

    // The inventory's filters, the right-hand group included, are seen whole beside its buttons:
    // the strip that holds them does not scroll.
    void inventarioSemRolar()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        preparaPrincipal(m);
        QVERIFY(m.mostra());
        QPointer<QWidget> inv = m.abreJanela(QStringLiteral("FrmInv"));
        QVERIFY(inv);
        QTest::qWait(50);
        QCOMPARE(falhas(m, inv), QStringList());
        for (QScrollArea* a : inv->findChildren<QScrollArea*>())
            if (a->isVisible())
                QVERIFY2(!a->horizontalScrollBar()->isVisible(), qPrintable(a->objectName()));
        auto* cambios = inv->findChild<QWidget*>(QStringLiteral("CmbCamb"));
        QVERIFY(cambios);
        QVERIFY(areaGlobal(m).contains(QRect(cambios->mapToGlobal(QPoint(0, 0)), cambios->size())));
        Moldura::fecha(inv);
    }
};

OVINTRA_SUITE(TstJanelasNaArea)

} // namespace tst_janelasnaarea
#include "tst_janelasnaarea.moc"
