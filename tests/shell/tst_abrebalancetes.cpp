// The trial balance windows open in the running program: the articles' from its command (28)
// and node "stkbart", the third parties' from its command (29) and node "stkbter"; once each.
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

namespace tst_abrebalancetes {

// Each window is requested twice in one session, first by toolbar command and then by navigation
// node, so the final counts show whether the second request reused the open window or made
// another.
class TstAbreBalancetes : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after the test function has returned, even on a failed check, so the
    // locals of abre are already destroyed.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abre()
    {
        // Locals are destroyed in reverse order, so the main window goes before the prompt script
        // and the company.
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());

        m.Abar_ToolClick(28);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmBalArt"));
        m.Abar_ToolClick(29);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmBalTer"));

        testsupport::NavegacaoTeste nav(m);
        // FrmBalTer is active when the loop starts, so the first pass must bring FrmBalArt forward
        // and the second must switch back.
        for (const auto& [no, janela] : {std::pair{"stkbart", "FrmBalArt"}, std::pair{"stkbter", "FrmBalTer"}}) {
            QVERIFY(testsupport::duploCliqueNo(nav, 3, QString::fromLatin1(no)));
            QCOMPARE(testsupport::janelaActiva(m), QString::fromLatin1(janela));
        }
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmBalArt")), 1);
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmBalTer")), 1);
        QVERIFY(prompt.mostrados().isEmpty());
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreBalancetes)

} // namespace tst_abrebalancetes
#include "tst_abrebalancetes.moc"
