// The profit-margin window opens in the running program from its command (190) and from the
// navigation panel's node "lucro", once.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

namespace tst_abremargens {

// Opens the margins window by each route from an empty work area, then gives the command again
// while the window is open. The name of the active child tells whether a route worked, and the
// count tells whether the repeat made a second window.
class TstAbreMargens : public QObject {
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

        m.Abar_ToolClick(190);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmMarLu"));
        // Closed here so that the node has to open the window itself; left open, the check after
        // the double click could pass without it.
        m.mdiArea->closeAllSubWindows();

        testsupport::NavegacaoTeste nav(m);
        QVERIFY(testsupport::duploCliqueNo(nav, 3, QStringLiteral("lucro")));
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmMarLu"));
        m.Abar_ToolClick(190);
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmMarLu")), 1);
        m.mdiArea->closeAllSubWindows();
        QVERIFY(prompt.textos().isEmpty());
    }
};

OVINTRA_SUITE(TstAbreMargens)

} // namespace tst_abremargens
#include "tst_abremargens.moc"
