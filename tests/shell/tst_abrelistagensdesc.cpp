// The discount listing, the inactive customers, the external-layout listings and the stock
// inventory open in the running program from their commands (79, 218, 225, 30), the inactive
// customers, the other listings and the inventory from their navigation panel nodes too; once each.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

namespace tst_abrelistagensdesc {

int abertasLD(FrmMain& m, const QString& nome)
{
    int n = 0;
    for (QMdiSubWindow* s : m.mdiArea->subWindowList())
        if (s->widget() && s->widget()->objectName() == nome)
            ++n;
    return n;
}

QString activaLD(FrmMain& m)
{
    QMdiSubWindow* s = m.mdiArea->activeSubWindow();
    return s && s->widget() ? s->widget()->objectName() : QString();
}

class TstAbreListagensDesc : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abre()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        FrmMain m(Catalogo::programa());
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        m.Abar->defineDisposicao(FrmMain::disposicaoBase());
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));

        m.Abar_ToolClick(79);
        QCOMPARE(activaLD(m), QStringLiteral("FrmListDesc"));
        m.Abar_ToolClick(218);
        QCOMPARE(activaLD(m), QStringLiteral("FrmListInactivos"));
        m.Abar_ToolClick(225);
        QCOMPARE(activaLD(m), QStringLiteral("FrmListagens"));
        m.Abar_ToolClick(79);
        QCOMPARE(activaLD(m), QStringLiteral("FrmListDesc"));

        FrmNav nav(&m);
        nav.Carrega();
        nav.show();
        QTreeWidget* arvore = nav.tvList(3);
        for (const char* no : {"inactivos", "outras"}) {
            QTreeWidgetItem* item = nav.no(3, QString::fromLatin1(no));
            QVERIFY(item);
            arvore->scrollToItem(item);
            const QPoint ponto = arvore->visualItemRect(item).center();
            QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseDClick(arvore->viewport(), Qt::LeftButton, {}, ponto);
            QCOMPARE(activaLD(m), QString::fromLatin1(qstrcmp(no, "inactivos") == 0 ? "FrmListInactivos" : "FrmListagens"));
        }
        // The stock inventory: its command and its node.
        m.Abar_ToolClick(30);
        QCOMPARE(activaLD(m), QStringLiteral("FrmInv"));
        m.Abar_ToolClick(79);
        QTreeWidgetItem* inv = nullptr;
        int arvoreInv = 0;
        for (; arvoreInv < 4 && !inv; ++arvoreInv)
            inv = nav.no(arvoreInv, QStringLiteral("stkinv"));
        QVERIFY(inv);
        --arvoreInv;
        QTreeWidget* arvoreStk = nav.tvList(arvoreInv);
        arvoreStk->scrollToItem(inv);
        const QPoint pontoInv = arvoreStk->visualItemRect(inv).center();
        QTest::mouseClick(arvoreStk->viewport(), Qt::LeftButton, {}, pontoInv);
        QTest::mouseDClick(arvoreStk->viewport(), Qt::LeftButton, {}, pontoInv);
        QCOMPARE(activaLD(m), QStringLiteral("FrmInv"));
        QCOMPARE(abertasLD(m, QStringLiteral("FrmInv")), 1);
        for (const char* n : {"FrmListDesc", "FrmListInactivos", "FrmListagens"})
            QCOMPARE(abertasLD(m, QString::fromLatin1(n)), 1);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreListagensDesc)

} // namespace tst_abrelistagensdesc
#include "tst_abrelistagensdesc.moc"
