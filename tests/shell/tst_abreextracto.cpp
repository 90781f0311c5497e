// The article statement in the running program: opened from its command (152) and from the
// navigation panel's node "stkext" (one instance), its defaults, the worked case run, shown and
// exported to PDF through the export dialog and read back.
#include "platform/Barras.h"
#include "platform/relatorios/Documento.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/EmpresaTeste.h"
#include "support/ExtractoTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/dialogos/FrmEMail.h"
#include "windows/listagens/FrmExtArt.h"
#include "windows/listagens/IntervalosArtigos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace tst_abreextracto {

// Takes the article statement from opening to the text of its exported PDF. The slot seeds the
// worked case before the main window exists, checks the defaults of the window the command opened,
// runs March 2026 and waits for the report's finished signal. It then steers the export dialog to
// a known path and hands that file to pdftotext, whose output must hold the expected heading and
// figures. This helper gives the active child as a statement window, or null when another kind of
// window is in front.
FrmExtArt* activaExt(FrmMain& m)
{
    return qobject_cast<FrmExtArt*>(testsupport::filhaActiva(m));
}

class TstAbreExtracto : public QObject {
    Q_OBJECT
private slots:
    // Set once, before the slot builds its windows, because a default locale reaches only QLocale
    // objects made afterwards. The figures looked for in the PDF have a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abre()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(extractoteste::casoExemplo(e.bd()));
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());

        m.Abar_ToolClick(152);
        FrmExtArt* w = activaExt(m);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Extracto de artigos"));
        QCOMPARE(w->CmbListar->currentText(), QString::fromUtf8("Código"));
        QCOMPARE(w->TxtData[0]->date().day(), 1);
        QVERIFY(w->chkStk->isChecked() && w->CImp->isChecked() && !w->CKQ->isChecked());
        QCOMPARE(w->CmbArm->currentText(), QStringLiteral("Todos"));
        QCOMPARE(w->CmbCamb->itemText(0), QStringLiteral("Nenhum"));
        QCOMPARE(w->CmbCamb->currentText(), QStringLiteral("EUR"));
        Janelas::IntervalosArtigos& i = *w->intervalos();
        QVERIFY(i.TxtCod[0]->text().isEmpty());
        QCOMPARE(i.TxtCod[1]->text(), QStringLiteral("zzzzzz"));
        // Filling the start pulls the end along: "zzzzzz" becomes "A1", so the range is that one
        // article.
        i.TxtCod[0]->setText(QStringLiteral("A1"));
        QCOMPARE(i.TxtCod[1]->text(), QStringLiteral("A1"));

        // The node brings the same window forward.
        testsupport::NavegacaoTeste nav(m);
        QVERIFY(testsupport::duploCliqueNo(nav, 3, QStringLiteral("stkext")));
        // Comparing pointers, not names, shows that it is the same instance.
        QCOMPARE(activaExt(m), w);

        w->TxtData[0]->setDate(QDate(2026, 3, 1));
        w->TxtData[1]->setDate(QDate(2026, 3, 31));
        // The spy has to exist before the click, since the report may finish inside it. In that
        // case count() is already 1, and wait() alone would sit out its 20 seconds for a second
        // signal.
        QSignalSpy fim(w->relatorio(), &Janelas::JanelaRelatorio::terminada);
        QTest::mouseClick(w->botaoVer(), Qt::LeftButton);
        QVERIFY(fim.count() || fim.wait(20000));
        QVERIFY(w->botaoExportar()->isEnabled());

        QTemporaryDir pasta;
        // With the variable set, the screenshot and the PDF stay in that folder; otherwise the PDF
        // goes to the temporary folder, removed when the slot ends.
        const QString destino = qEnvironmentVariable("OVINTRA_EXTRACTO_SHOTS");
        const QString dir = destino.isEmpty() ? pasta.path() : destino;
        if (!destino.isEmpty())
            w->grab().save(dir + QStringLiteral("/frmextart.png"));
        const QString pdf = dir + QStringLiteral("/extracto-artigos.pdf");
        QTest::mouseClick(w->botaoExportar(), Qt::LeftButton);
        FrmEMail* f = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (!f)
                f = qobject_cast<FrmEMail*>(t);
        // A dialog that is not among the top-level widgets may still be a child of the main
        // window.
        if (!f)
            f = m.findChild<FrmEMail*>();
        QVERIFY(f);
        f->findChild<QRadioButton*>(QStringLiteral("Opt(1)"))->click();
        // Answers the file choice with the known path, so no file dialog waits for a user. It must
        // be in place before cmdOk is clicked.
        f->escolheFicheiro = [&](const QString&, const QString&) { return pdf; };
        QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        f->close();
        QProcess p;
        // The last "-" sends the text to standard output. If the tool cannot start, the text is
        // empty and the heading check below fails.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(texto.contains(QStringLiteral("Extracto desde 01-03-2026 até 31-03-2026")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("5,286")));
        QVERIFY(texto.contains(QStringLiteral("58,15")));
        QVERIFY(texto.contains(QStringLiteral("14,00")));
        QVERIFY(prompt.mostrados().isEmpty());
        m.mdiArea->closeAllSubWindows();
    }
};

OVINTRA_SUITE(TstAbreExtracto)

} // namespace tst_abreextracto
#include "tst_abreextracto.moc"
