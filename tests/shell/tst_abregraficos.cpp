// The charts window opens in the running program from its command (189) and from the
// navigation panel's node "graficos", once, as a maximised child of the main window.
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

namespace tst_abregraficos {

class TstAbreGraficos : public QObject {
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

        m.Abar_ToolClick(189);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmGraf"));
        QTRY_VERIFY(m.mdiArea->activeSubWindow()->isMaximized());

        testsupport::NavegacaoTeste nav(m);
        QVERIFY(testsupport::duploCliqueNo(nav, 3, QStringLiteral("graficos")));
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmGraf"));
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmGraf")), 1);
        QVERIFY(m.mdiArea->activeSubWindow()->isMaximized());
        QVERIFY(prompt.mostrados().isEmpty());
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreGraficos)

} // namespace tst_abregraficos
#include "tst_abregraficos.moc"
