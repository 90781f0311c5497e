// The purchase and sales analysis and the price list open in the running program from their
// commands (24, 27) and from the navigation panel's nodes "analise" and "stktab", once each.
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

namespace tst_abreanalise {

class TstAbreAnalise : public QObject {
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

        m.Abar_ToolClick(24);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmAnCV"));
        m.Abar_ToolClick(27);
        QCOMPARE(testsupport::janelaActiva(m), QStringLiteral("FrmPreco"));

        testsupport::NavegacaoTeste nav(m);
        for (const auto& [chave, janela] : {std::pair{"analise", "FrmAnCV"}, std::pair{"stktab", "FrmPreco"}}) {
            QVERIFY(testsupport::duploCliqueNo(nav, 3, QString::fromLatin1(chave)));
            QCOMPARE(testsupport::janelaActiva(m), QString::fromLatin1(janela));
            QCOMPARE(testsupport::janelasAbertas(m, QString::fromLatin1(janela)), 1);
        }
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreAnalise)

} // namespace tst_abreanalise
#include "tst_abreanalise.moc"
