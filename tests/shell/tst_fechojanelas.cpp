// The windows of the work area that close themselves ("Fechar", "Sair" and the like): the
// button closes the window's frame with it, so that no empty frame stays in the work area, and
// the menu command then opens the window afresh with its controls. Every child of the work area
// shows the program's icon.
#include "platform/IconePrograma.h"
#include "shell/FrmMain.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "platform/Barras.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace tst_fechojanelas {

namespace {

QList<QMdiSubWindow*> molduras(FrmMain& m, const QString& nome)
{
    QList<QMdiSubWindow*> r;
    for (QMdiSubWindow* s : m.mdiArea->subWindowList())
        if (s->widget() && s->widget()->objectName() == nome)
            r << s;
    return r;
}

} // namespace

class TstFechoJanelas : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void fechaMoldura_data()
    {
        QTest::addColumn<int>("comando");
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("botao");
        QTest::newRow("Pedidos Liquidação") << 195 << "FrmPLiq" << "CmdFechar";
        QTest::newRow("Manutenção de textos") << 38 << "frmCcoTextos" << "CmdFechar";
        QTest::newRow("Editor Tabelas Dinâmicas") << 210 << "FrmDynaToc" << "CmdMenu_1";
        QTest::newRow("Manutenção Tabelas Dinâmicas") << 211 << "FrmDynaTab" << "CmdMenu_1";
        QTest::newRow("Transformações") << 23 << "FrmCTransf" << "CmdSair";
        QTest::newRow("Famílias grupos") << 215 << "FrmGrupos" << "CmdSair";
        QTest::newRow("Famílias contabilidade") << 216 << "FrmFamiliasPoc" << "CmdSair";
        QTest::newRow("Letras") << 219 << "FrmCcoLetras" << "CmdSair";
        QTest::newRow("Etiquetas terceiros") << 39 << "FrmEtiq" << "CmdCancel";
        QTest::newRow("Análise gráfica") << 189 << "FrmGraf" << "CmdMenu(9)";
    }
    void fechaMoldura()
    {
        QFETCH(int, comando);
        QFETCH(QString, janela);
        QFETCH(QString, botao);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());

        m.Abar_ToolClick(comando);
        QCOMPARE(molduras(m, janela).size(), 1);
        QMdiSubWindow* s = molduras(m, janela).first();
        // The frame carries the program's icon, not the toolkit's.
        QCOMPARE(s->windowIcon().cacheKey(), IconePrograma::icone().cacheKey());
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty())
            m.grab().save(QDir(pasta).filePath(janela + QStringLiteral(".png")));
        auto* b = s->widget()->findChild<QPushButton*>(botao);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_VERIFY(molduras(m, janela).isEmpty());
        QTRY_VERIFY(m.mdiArea->subWindowList().isEmpty());

        // Opened again from its command: a new window whose controls show.
        m.Abar_ToolClick(comando);
        QCOMPARE(molduras(m, janela).size(), 1);
        QWidget* w = molduras(m, janela).first()->widget();
        QVERIFY(w->isVisible());
        b = w->findChild<QPushButton*>(botao);
        QVERIFY(b);
        QVERIFY(b->isVisible());
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstFechoJanelas)

} // namespace tst_fechojanelas

#include "tst_fechojanelas.moc"
