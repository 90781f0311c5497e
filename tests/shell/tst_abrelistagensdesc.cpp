// The discount listing, the inactive customers, the external-layout listings and the stock
// inventory open in the running program from their commands (79, 218, 225, 30), the inactive
// customers, the other listings and the inventory from their navigation panel nodes too; once each.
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

namespace tst_abrelistagensdesc {

class TstAbreListagensDesc : public QObject {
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

        m.Abar_ToolClick(79);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmListDesc"));
        m.Abar_ToolClick(218);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmListInactivos"));
        m.Abar_ToolClick(225);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmListagens"));
        m.Abar_ToolClick(79);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmListDesc"));

        testsupport::NavegacaoTeste nav(m);
        for (const char* no : {"inactivos", "outras"}) {
            QVERIFY(testsupport::duploCliqueNo(nav, 3, QString::fromLatin1(no)));
            QCOMPARE(testsupport::janelaActiva(m), QString::fromLatin1(qstrcmp(no, "inactivos") == 0 ? "FrmListInactivos" : "FrmListagens"));
        }
        // The stock inventory: its command and its node.
        m.Abar_ToolClick(30);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmInv"));
        m.Abar_ToolClick(79);
        QVERIFY(testsupport::duploCliqueNo(nav, -1, QStringLiteral("stkinv")));
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmInv"));
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmInv")), 1);
        for (const char* n : {"FrmListDesc", "FrmListInactivos", "FrmListagens"})
            QCOMPARE(testsupport::janelasAbertas(m, QString::fromLatin1(n)), 1);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreListagensDesc)

} // namespace tst_abrelistagensdesc
#include "tst_abrelistagensdesc.moc"
