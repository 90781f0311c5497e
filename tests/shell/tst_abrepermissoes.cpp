// The permissions open modal from their command (197); the closing date opens from its command
// (221) as a window of its own, once however often the command is given.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace tst_abrepermissoes {

// Covers two ways of opening: a modal window, which holds up the command until it is closed, and
// an independent window, which leaves the work area empty. The first is read and closed by a
// timer, the second is found among the application's top-level widgets.
class TstAbrePermissoes : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abre()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());

        QString modal;
        // Queued before the command because the click does not return while the modal window is
        // up. The timer fires in that window's own event loop, notes its name and closes it.
        QTimer::singleShot(0, [&modal] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal = w->objectName();
                w->close();
            }
        });
        m.Abar_ToolClick(197);
        QCOMPARE(modal, QStringLiteral("FrmUtilPerm"));

        // Hidden windows are left out, so one that was closed but not yet destroyed is not
        // counted.
        auto abertas = [] {
            QList<QWidget*> r;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FrmFecho") && w->isVisible())
                    r << w;
            return r;
        };
        m.Abar_ToolClick(221);
        QCOMPARE(abertas().size(), 1);
        // Should closing destroy the window, this pointer turns null and the final delete does
        // nothing; otherwise the delete frees it.
        QPointer<QWidget> fecho = abertas().first();
        QVERIFY(fecho->isWindow());
        QVERIFY(m.mdiArea->subWindowList().isEmpty());
        m.Abar_ToolClick(221);
        QCOMPARE(abertas().size(), 1);
        QCOMPARE(abertas().first(), fecho.data());
        fecho->close();
        delete fecho.data();
    }
};

OVINTRA_SUITE(TstAbrePermissoes)

} // namespace tst_abrepermissoes
#include "tst_abrepermissoes.moc"
