// The letters windows open in the running program: the merged letters from their command (38)
// and the navigation panel's node "ccoTxt", the settlement requests from theirs (195) and the
// node "ccoPed"; once each. The cheques open modal from theirs (193).
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace tst_abrecartas {

class TstAbreCartas : public QObject {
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

        m.Abar_ToolClick(38);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("frmCcoTextos"));
        m.Abar_ToolClick(195);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmPLiq"));
        // The cheques open modal from their command.
        QString modal;
        QTimer::singleShot(0, [&modal] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal = w->objectName();
                w->close();
            }
        });
        m.Abar_ToolClick(193);
        QCOMPARE(modal, QStringLiteral("FrmCheques"));

        testsupport::NavegacaoTeste nav(m);
        for (const char* chave : {"ccoTxt", "ccoPed"})
            QVERIFY(testsupport::duploCliqueNo(nav, -1, QString::fromLatin1(chave)));
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmPLiq"));
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("frmCcoTextos")), 1);
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmPLiq")), 1);
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreCartas)

} // namespace tst_abrecartas
#include "tst_abrecartas.moc"
