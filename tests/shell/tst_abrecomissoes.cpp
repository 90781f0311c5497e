// The commission windows open in the running program: by document from its command (165) and
// from the navigation panel's node "comissoes", by article from its command (96); once each.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/ComissoesTeste.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

namespace tst_abrecomissoes {

// Both commission windows are opened by command, then the first is requested again from its node
// while the second is in front; the test passes only if focus returns to the first and neither is
// duplicated.
class TstAbreComissoes : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abre()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        // The commission data goes into the company's database before the main window exists, and
        // a failure here ends the test at once.
        QVERIFY(comissoesteste::base(e.bd()));
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());

        m.Abar_ToolClick(165);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmDVend"));
        m.Abar_ToolClick(96);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmDVendArt"));

        testsupport::NavegacaoTeste nav(m);
        // FrmDVendArt is active at this point, so the next check cannot pass on leftover focus:
        // the double click itself has to bring FrmDVend forward.
        QVERIFY(testsupport::duploCliqueNo(nav, 3, QStringLiteral("comissoes")));
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmDVend"));
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmDVend")), 1);
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmDVendArt")), 1);
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreComissoes)

} // namespace tst_abrecomissoes
#include "tst_abrecomissoes.moc"
