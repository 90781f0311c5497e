// The tables' windows open in the running program: the auxiliary tables from command 10, modal;
// the dynamic tables' editor (210) and entries (211) from the "Tabelas dinâmicas" menu, once
// each.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QTest>
#include <QTimer>

namespace tst_abretabelas {

// Checks a modal dialog first and then two child windows that live side by side in the work area.
// The dialog has to be dismissed from a timer before the slot can go on; the child windows are
// told apart by the active one's name and then counted.
class TstAbreTabelas : public QObject {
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
        // Scheduled ahead of the command, which blocks until the dialog ends. It runs inside the
        // dialog's event loop, keeps name and title, and rejects it. If no dialog is modal by
        // then, the string stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modal = d->objectName() + QLatin1Char('|') + d->windowTitle();
                d->reject();
            }
        });
        m.Abar_ToolClick(10);
        QCOMPARE(modal, QStringLiteral("FrmTab|Tabelas auxiliares"));

        m.Abar_ToolClick(210);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmDynaToc"));
        m.Abar_ToolClick(211);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmDynaTab"));
        // The entries window is in front now, so the repeated command must bring the editor back;
        // the counts then show that it was not opened twice.
        m.Abar_ToolClick(210);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmDynaToc"));
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmDynaToc")), 1);
        QCOMPARE(testsupport::janelasAbertas(m, QStringLiteral("FrmDynaTab")), 1);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreTabelas)

} // namespace tst_abretabelas
#include "tst_abretabelas.moc"
