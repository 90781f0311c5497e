// The trial balance windows driven through their controls: their defaults, the period kind and
// the listing choice, the name completions and the code follow-up, and a balance of each shown,
// exported to PDF through the export dialog and read back.
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/BalancetesTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/dialogos/FrmEMail.h"
#include "windows/listagens/FrmBalArt.h"
#include "windows/listagens/FrmBalTer.h"
#include "windows/listagens/IntervalosArtigos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tst_frmbalancetes {

// A fixed working date handed to the windows, so the expected defaults do not depend on the day of
// the run: the month starts on 1 March and the year ends on 31 December 2026.
const QDate kTrabalhoBal(2026, 3, 15);

// Presses "Ver" and waits up to 20 seconds for the report to finish; false means it did not. The
// spy is set before the click because a quick report may finish during it. The count is read first
// for the same reason: wait() only notices a signal that is still to come.
bool veAteAoFimBal(Janelas::JanelaListagem& w)
{
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    return fim.count() || fim.wait(20000);
}

// "Exportar", PDF, "Para o Disco": the file's text (the PDF kept under OVINTRA_BALANCETES_SHOTS
// when it is set, with a picture of the window).
QString exportaBal(Janelas::JanelaListagem& w, const QString& nome)
{
    // Removed with its content when the function returns, by which time the text has been read
    // from the PDF.
    QTemporaryDir pasta;
    const QString destino = qEnvironmentVariable("OVINTRA_BALANCETES_SHOTS");
    const QString dir = destino.isEmpty() ? pasta.path() : destino;
    if (!destino.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + nome + QStringLiteral(".png"));
    const QString pdf = dir + QLatin1Char('/') + nome + QStringLiteral(".pdf");
    QTest::mouseClick(w.botaoExportar(), Qt::LeftButton);
    auto* f = w.findChild<FrmEMail*>();
    // The returned text holds none of the expected phrases, so the caller's check fails and prints
    // this as the reason.
    if (!f)
        return QStringLiteral("sem FrmEMail");
    f->findChild<QRadioButton*>(QStringLiteral("Opt(1)"))->click();
    // Answers the question of where to save, so no file dialog opens and blocks the test. The
    // lambda refers to the local pdf and is only good while this function runs.
    f->escolheFicheiro = [&](const QString&, const QString&) { return pdf; };
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    f->close();
    QProcess p;
    // The last "-" sends the text to standard output, and -layout keeps the columns side by side.
    // If pdftotext cannot run, the result is empty and the callers' checks on the text fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class TstFrmBalancetes : public QObject {
    Q_OBJECT
private slots:
    // Set before any window exists, because a new default reaches only the QLocale objects built
    // afterwards.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }
    // Runs after each test, also after one that failed, so shared connections do not carry over to
    // the next test company.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void balanceteArtigos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(balancetesteste::prepara(e.bd(), QStringLiteral("sqlite")));
        testsupport::PromptRoteiro prompt;
        // The size is worked out in whole numbers: 16000 / 15 gives 1066 and 12000 / 15 gives 800.
        FrmBalArt w(e.bd(), QSize(16000 / 15, 12000 / 15), kTrabalhoBal);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Janelas::IntervalosArtigos& i = *w.intervalos();
        QCOMPARE(w.windowTitle(), QStringLiteral("Balancete de artigos"));
        QCOMPARE(w.CmbListar->currentText(), QString::fromUtf8("Código"));
        QCOMPARE(i.Label5[0]->text(), QString::fromUtf8("Do código:"));
        QVERIFY(i.TxtCod[0]->isVisible() && i.TxtCod[0]->text().isEmpty());
        QCOMPARE(i.TxtCod[1]->text(), QStringLiteral("zzzzzzzzzzzz"));
        QVERIFY(!i.CmbNome[0]->isVisible());
        // The name boxes hold their default end even while the listing by code keeps them hidden.
        QCOMPARE(i.CmbNome[1]->currentText(), QStringLiteral("zzzzzzzzz"));
        QCOMPARE(w.CmbTip->currentText(), QStringLiteral("Mensal"));
        QVERIFY(!w.TxtData[0]->isVisible() && !w.Label7->isVisible());
        QCOMPARE(w.TxtData[1]->date(), kTrabalhoBal);
        QCOMPARE(w.TxtData[0]->date(), QDate(2026, 3, 1));
        // While the period is monthly, the last date cannot pass the end of the working date's
        // year; "Outro" lifts this limit further down.
        QCOMPARE(w.TxtData[1]->maximumDate(), QDate(2026, 12, 31));
        QCOMPARE(w.CmbArm->currentText(), QStringLiteral("Todos"));
        QCOMPARE(w.CmbArm->itemText(1), QString::fromUtf8("Armazém principal"));
        QCOMPARE(w.CmbBal->currentText(), QStringLiteral("Compras/Vendas"));
        QCOMPARE(w.CmbCamb->itemText(0), QStringLiteral("Nenhum"));
        QCOMPARE(w.CmbCamb->currentText(), QStringLiteral("EUR"));
        QCOMPARE(i.CmbFam[0]->currentIndex(), 0);
        // The family range starts at the first entry and ends at the last, so by default no family
        // is left out.
        QCOMPARE(i.CmbFam[1]->currentIndex(), i.CmbFam[1]->count() - 1);
        for (QCheckBox* c : {w.CKZero, w.CKDet, w.CImp, w.CKSTot})
            QVERIFY(!c->isChecked());

        // The listing choice shows its pair; the hidden codes come back.
        i.TxtCod[0]->setText(QStringLiteral("A1"));
        w.CmbListar->setCurrentIndex(1);
        QVERIFY(i.CmbNome[0]->isVisible() && !i.TxtCod[0]->isVisible());
        QCOMPARE(i.Label5[1]->text(), QStringLiteral("Ao nome:"));
        // Enter in an empty name box lists every article name; nothing chosen.
        i.CmbNome[0]->setFocus();
        QTest::keyClick(i.CmbNome[0], Qt::Key_Return);
        QVERIFY(i.CmbNome[0]->count() >= 8);
        // Anilha in first place shows that the names come in alphabetical order.
        QCOMPARE(i.CmbNome[0]->itemText(0), QStringLiteral("Anilha"));
        QVERIFY(i.CmbNome[0]->currentText().isEmpty());
        w.CmbListar->setCurrentIndex(4);
        QVERIFY(i.CmbDoG->isVisible() && !i.CmbNome[0]->isVisible());
        w.CmbListar->setCurrentIndex(0);
        QCOMPARE(i.TxtCod[0]->text(), QStringLiteral("A1"));
        // Takes A1 out again, so that the balance below is not limited by the codes typed for the
        // check above.
        i.TxtCod[0]->clear();
        i.TxtCod[1]->clear();

        // "Outro" shows the first date and lets the last pass the year's end.
        w.CmbTip->setCurrentIndex(2);
        QVERIFY(w.TxtData[0]->isVisible());
        QCOMPARE(w.TxtData[1]->maximumDate(), QDate(9999, 12, 31));

        // A monthly balance: the hidden first date takes the month's first day.
        w.CmbTip->setCurrentIndex(0);
        // A date that does not fit, set while the box is hidden. The run must replace it with 1
        // March, worked out from the last date, 15 March.
        w.TxtData[0]->setDate(QDate(2026, 2, 10));
        QVERIFY(veAteAoFimBal(w));
        QCOMPARE(w.TxtData[0]->date(), QDate(2026, 3, 1));
        const auto doc = w.visor()->documento();
        QVERIFY(doc && doc->completo());
        QVERIFY(w.botaoExportar()->isEnabled());
        const QString texto = exportaBal(w, QStringLiteral("balancete-artigos"));
        QVERIFY2(texto.contains(QStringLiteral("Balancete de artigos")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Balancete mensal até 15-03-2026 por código de artigo")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("(Todos)")));
        QVERIFY(texto.contains(QStringLiteral("Parafuso")));
        QVERIFY(texto.contains(QStringLiteral("nal (EUR):")));

        // "Ver" again: a fresh run, here with details and one warehouse.
        w.CKDet->setChecked(true);
        w.CmbArm->setCurrentIndex(1);
        w.CmbBal->setCurrentIndex(1);
        QVERIFY(veAteAoFimBal(w));
        // Has its own name, so that when the PDFs are kept this one does not overwrite the first.
        const QString detalhe = exportaBal(w, QStringLiteral("balancete-artigos-detalhe"));
        QVERIFY2(detalhe.contains(QString::fromUtf8("(Armazém principal)")), qPrintable(detalhe));
        QVERIFY(detalhe.contains(QStringLiteral("TRF")));
        QVERIFY(prompt.mostrados().isEmpty());
    }

    void balanceteTerceiros()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(balancetesteste::prepara(e.bd(), QStringLiteral("sqlite")));
        testsupport::PromptRoteiro prompt;
        FrmBalTer w(e.bd(), QSize(16000 / 15, 12000 / 15), kTrabalhoBal);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Janelas::IntervalosArtigos& i = *w.intervalos();
        QCOMPARE(w.windowTitle(), QStringLiteral("Balancete de terceiros"));
        QCOMPARE(w.cmbTerLimites->currentText(), QString::fromUtf8("Código"));
        QVERIFY(w.txtCodTer[0]->isVisible() && !w.CmbTer[0]->isVisible());
        // Trimmed because a spin box may show its blank value as spaces.
        QCOMPARE(w.txtCodTer[0]->text().trimmed(), QString());
        QCOMPARE(w.CmbListar->currentText(), QString::fromUtf8("Código"));
        QVERIFY(i.TxtCod[0]->text().isEmpty());
        QCOMPARE(i.TxtCod[1]->text(), QStringLiteral("zzzzzzzzzzzz"));
        QVERIFY(i.CmbNome[1]->currentText().isEmpty());
        // Ticked from the start here, while the window for articles opens with its CImp clear.
        QVERIFY(w.CImp->isChecked());
        QVERIFY(!w.CKZero->isChecked() && !w.CKSTot->isChecked());
        QCOMPARE(w.TxtData[0]->date(), QDate(2026, 3, 1));
        QCOMPARE(w.TxtData[1]->date(), kTrabalhoBal);
        QCOMPARE(w.CmbTip->currentText(), QStringLiteral("CLI"));
        QCOMPARE(w.CmbBal->currentText(), QStringLiteral("Compras/Vendas"));
        QCOMPARE(w.CmbCamb->currentText(), QStringLiteral("EUR"));

        // The first code is copied to the last; the last alone changes nothing else.
        w.txtCodTer[0]->setValue(25);
        QCOMPARE(w.txtCodTer[1]->value(), 25);
        w.txtCodTer[1]->setValue(30);
        QCOMPARE(w.txtCodTer[0]->value(), 25);

        // Bounded by name: the names of the chosen type only.
        w.cmbTerLimites->setCurrentIndex(1);
        QVERIFY(w.CmbTer[0]->isVisible() && !w.txtCodTer[0]->isVisible());
        QCOMPARE(w.CmbTer[1]->currentText(), QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzzzzz"));
        // Found by its text, so the test does not depend on the order of the types. It changes
        // from CLI before the names are asked for, as they follow the type chosen at that moment.
        w.CmbTip->setCurrentIndex(w.CmbTip->findText(QStringLiteral("FOR")));
        w.CmbTer[0]->setFocus();
        QTest::keyClick(w.CmbTer[0], Qt::Key_Return);
        // Only the two suppliers are listed; names of another type would raise the count.
        QCOMPARE(w.CmbTer[0]->count(), 2);
        QCOMPARE(w.CmbTer[0]->itemText(0), QStringLiteral("Alfa Fornecedor"));
        // Typed text narrows the completion: an empty box gave two suppliers, "Zeta" leaves one.
        w.CmbTer[1]->setEditText(QStringLiteral("Zeta"));
        QTest::keyClick(w.CmbTer[1], Qt::Key_Return);
        QCOMPARE(w.CmbTer[1]->count(), 1);
        w.CmbTer[1]->setCurrentIndex(0);
        w.cmbTerLimites->setCurrentIndex(0);
        // The bounds by code survive the change to names and back, still with the 25 set earlier.
        QCOMPARE(w.txtCodTer[0]->value(), 25);

        // Suppliers, by code from 1 to 2.
        w.txtCodTer[0]->setValue(1);
        w.txtCodTer[1]->setValue(2);
        QVERIFY(veAteAoFimBal(w));
        QVERIFY(w.visor()->documento() && w.visor()->documento()->completo());
        const QString texto = exportaBal(w, QStringLiteral("balancete-terceiros"));
        QVERIFY2(texto.contains(QStringLiteral("Balancete de terceiros")), qPrintable(texto));
        // The heading gives both ends of the period, the default dates left untouched: the first
        // of the month and the working date.
        QVERIFY(texto.contains(QStringLiteral("Balancete de 01-03-2026 a 15-03-2026")));
        QVERIFY(texto.contains(QStringLiteral("(Compras/Vendas)")));
        QVERIFY(texto.contains(QStringLiteral("Alfa Fornecedor")));
        QVERIFY(texto.contains(QStringLiteral("Total Terceiro:")));
        QVERIFY(texto.contains(QStringLiteral("nal:")));
        QVERIFY(prompt.mostrados().isEmpty());
    }
};

OVINTRA_SUITE(TstFrmBalancetes)

} // namespace tst_frmbalancetes
#include "tst_frmbalancetes.moc"
