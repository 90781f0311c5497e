// The order query and the delivery deviations open in the running program from their commands
// (180, 220) and from their navigation panel nodes ("enccon", "encdes"); once each.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QMdiArea>
#include <QTest>
#include <QTreeWidget>

namespace tst_abreencomendas {

// Drives the main window along two routes, tool clicks and then double clicks in the navigation
// tree, and compares the active child's name after each step. The windows from the first route
// stay open while the second runs, so the closing counts would show a duplicate. The scripted
// prompt has to be empty at the end, which means no message came up on the way.
class TstAbreEncomendas : public QObject {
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

        m.Abar_ToolClick(180);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmEncConsulta"));
        m.Abar_ToolClick(220);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmListEntDev"));

        testsupport::NavegacaoTeste nav(m);
        // Command 220 has left the deviations in front, so "enccon" must change the active window
        // and "encdes" must change it back: a double click that did nothing fails here.
        for (const auto& [no, janela] : {std::pair{"enccon", "FrmEncConsulta"}, std::pair{"encdes", "FrmListEntDev"}}) {
            QVERIFY(testsupport::duploCliqueNo(nav, 3, QString::fromLatin1(no)));
            QCOMPARE(testsupport::janelaActiva(m), QString::fromLatin1(janela));
        }
        for (const char* n : {"FrmEncConsulta", "FrmListEntDev"})
            QCOMPARE(testsupport::janelasAbertas(m, QString::fromLatin1(n)), 1);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreEncomendas)

} // namespace tst_abreencomendas
#include "tst_abreencomendas.moc"
