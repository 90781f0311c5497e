// The user queries from the main program's menu: "Consultas personalizadas" under "Consultas"
// opens the saved-queries window for the administrator, on top of the main window and not in
// its work area, once; any other user is refused as before.
#include "base/ModMain.h"
#include "platform/Barras.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/consultas/FrmConsultasPer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace tst_consultasmenu {

namespace {

// Finds the entry by its visible text, so a renamed entry gives null, which the test checks before
// triggering it.
QAction* entrada(FrmMain& m)
{
    for (QAction* a : m.Abar->menu(QStringLiteral("PCon"))->actions())
        if (a->text() == QStringLiteral("Consultas personalizadas"))
            return a;
    return nullptr;
}

// Counts visible query windows among the top-level widgets. One placed in the main window's work
// area would be a child widget and not counted here. Each match adds true as 1.
int abertas()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<FrmConsultasPer*>(w) && w->isVisible();
    return n;
}

} // namespace

class TstConsultasMenu : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void porPerfil_data()
    {
        QTest::addColumn<QString>("perfil");
        QTest::addColumn<bool>("abre");
        QTest::newRow("administrador") << "ADMIN" << true;
        QTest::newRow("operador") << "OPERA1" << false;
    }
    void porPerfil()
    {
        QFETCH(QString, perfil);
        QFETCH(bool, abre);
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = perfil;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());
        QAction* a = entrada(m);
        QVERIFY(a);
        // The entry is enabled for both profiles: the operator is refused only on choosing it.
        QVERIFY(a->isEnabled());
        a->trigger();
        // The second trigger checks that the window opens once: the administrator's count must
        // stay 1, not reach 2, and the operator's 0.
        a->trigger();
        QCOMPARE(abertas(), abre ? 1 : 0);
        QVERIFY(m.mdiArea->subWindowList().isEmpty());
        if (abre)
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        else
            QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Esta opção só está disponível para o administrador."));
        // The work area does not hold these windows, so they are closed here. One left visible by
        // the administrator's row would make the operator's row count 1 instead of 0.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<FrmConsultasPer*>(w))
                w->close();
    }
};

OVINTRA_SUITE(TstConsultasMenu)

} // namespace tst_consultasmenu

#include "tst_consultasmenu.moc"
