// The purchase and sales analysis window driven through its controls: the defaults after
// opening, the ranges each grouping shows, the name completion on Enter (a quote taken as
// typed), the full stop of the minimum, no currency refused, and the analysis previewed,
// printed to PDF and exported through the export dialog.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/AnaliseTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/dialogos/FrmEMail.h"
#include "windows/listagens/FrmAnCV.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tst_frmancv {

const QDate kTrabalhoAnCV(2026, 5, 31);

QString textoDePdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Screenshots and PDFs go to OVINTRA_ANCV_SHOTS when it is set.
QString destinoAnCV(const QTemporaryDir& pasta)
{
    const QString d = qEnvironmentVariable("OVINTRA_ANCV_SHOTS");
    return d.isEmpty() ? pasta.path() : d;
}

void tecla(QWidget* w, Qt::Key k, const QString& texto = {})
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &e);
}

class TstFrmAnCV : public QObject {
    Q_OBJECT
private slots:
    void padroesEControlos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(analiseteste::preparaAnalise(e.bd()));
        FrmAnCV w(e.bd(), {}, kTrabalhoAnCV);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QCOMPARE(w.windowTitle(), QString::fromUtf8("Análise de compras/vendas"));
        QCOMPARE(w.cmbLista->currentText(), QStringLiteral("Terceiros"));
        QCOMPARE(w.CmbListar->currentRow(), 0);
        QCOMPARE(w.CmbListar->count(), 9);
        QCOMPARE(w.TxtCod[0]->value(), 0);
        QCOMPARE(w.TxtCod[1]->value(), 99999999);
        QVERIFY(w.TxtCod[0]->isVisible() && w.cmdCod[0]->isVisible() && !w.CmbNome[0]->isVisible());
        QVERIFY(!w.CmbTipo->isVisible());
        QCOMPARE(w.CmbTipo2->currentIndex(), 0);
        QCOMPARE(w.CmbTipo->currentIndex(), 0);
        QCOMPARE(w.TxtData[0]->date(), QDate(2026, 1, 1));
        QCOMPARE(w.TxtData[1]->date(), kTrabalhoAnCV);
        QCOMPARE(w.cmbValQtd->currentText(), QStringLiteral("Valor"));
        QCOMPARE(w.TxtMin->text(), QStringLiteral("0,00"));
        QVERIFY(!w.ckCre->isChecked() && !w.CKC->isChecked());
        QVERIFY(w.CmbFam->currentIndex() <= 0);
        QCOMPARE(w.CmbCamb->currentData().toLongLong(), qint64(ModMain::ctx().byMoedaActiva));
        QVERIFY(w.CmbCamb->findText(QStringLiteral("Nenhum")) < 0);
        const Listagens::FiltroAnalise f = w.filtro();
        QCOMPARE(f.tipo, w.CmbTipo->itemText(0));
        QVERIFY(!f.familia && f.moeda);

        // The "from" code is copied into the "to" code, not the other way.
        w.TxtCod[0]->setValue(3);
        QCOMPARE(w.TxtCod[1]->value(), 3);
        w.TxtCod[1]->setValue(7);
        QCOMPARE(w.TxtCod[0]->value(), 3);

        // A grouping by zone fills both lists, selects nothing and empties a typed text.
        w.CmbListar->setCurrentRow(1);
        w.CmbNome[0]->setEditText(QStringLiteral("abc"));
        w.CmbListar->setCurrentRow(3);
        QVERIFY(w.CmbNome[0]->isVisible() && !w.TxtCod[0]->isVisible() && !w.cmdCod[0]->isVisible());
        QCOMPARE(w.CmbNome[0]->count(), 3);
        QCOMPARE(w.CmbNome[1]->count(), 3);
        QCOMPARE(w.CmbNome[0]->itemText(0), QStringLiteral("Centro"));
        QVERIFY(w.CmbNome[0]->currentText().isEmpty() && w.CmbNome[1]->currentText().isEmpty());
        // Enter under "Zona" changes nothing.
        w.CmbNome[0]->setEditText(QStringLiteral("No"));
        tecla(w.CmbNome[0]->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.CmbNome[0]->currentText(), QStringLiteral("No"));

        // "Nome" of third parties: Enter offers the names that begin with the text, a quote
        // taken as typed; a text no name begins with leaves the box as it was.
        w.CmbListar->setCurrentRow(1);
        QCOMPARE(w.CmbNome[0]->count(), 0);
        w.CmbNome[1]->setEditText(QStringLiteral("O'B"));
        tecla(w.CmbNome[1]->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.CmbNome[1]->count(), 1);
        QCOMPARE(w.CmbNome[1]->itemText(0), QStringLiteral("O'Brien Lda"));
        QVERIFY(w.CmbNome[1]->currentText().isEmpty());
        QCOMPARE(w.CmbNome[0]->count(), 0);   // only the box pressed
        w.CmbNome[0]->setEditText(QStringLiteral("x'%"));
        tecla(w.CmbNome[0]->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.CmbNome[0]->count(), 0);
        QCOMPARE(w.CmbNome[0]->currentText(), QStringLiteral("x'%"));
        w.CmbNome[0]->setEditText(QStringLiteral("%"));   // no wildcard
        tecla(w.CmbNome[0]->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.CmbNome[0]->count(), 0);
        // Article names.
        w.CmbListar->setCurrentRow(6);
        w.CmbNome[0]->setEditText(QStringLiteral("Vinho d'"));
        tecla(w.CmbNome[0]->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.CmbNome[0]->count(), 1);
        QCOMPARE(w.CmbNome[0]->itemText(0), QStringLiteral("Vinho d'Alvarinho"));
        // "Código Artigo": both article code boxes, empty.
        w.CmbListar->setCurrentRow(5);
        QVERIFY(w.TxtCodArt[0]->isVisible() && w.TxtCodArt[1]->isVisible() && w.cmdCod[1]->isVisible());
        QVERIFY(w.TxtCodArt[0]->text().isEmpty() && w.TxtCodArt[1]->text().isEmpty());

        // A typed full stop enters a comma.
        w.TxtMin->clear();
        w.TxtMin->setFocus();
        QTest::keyClicks(w.TxtMin, QStringLiteral("12.5"));
        QCOMPARE(w.TxtMin->text(), QStringLiteral("12,5"));
        QCOMPARE(w.filtro().minimo, 12.5);
        // Thousands grouped the Portuguese way read as typed; what is no finite number is no minimum.
        for (const auto& [tecleado, minimo] : {std::pair{"1.234,5", 1234.5}, std::pair{"nan", 0.0}, std::pair{"inf", 0.0},
                                                std::pair{"1e400", 0.0}}) {
            w.TxtMin->setText(QString::fromLatin1(tecleado));
            QCOMPARE(w.filtro().minimo, minimo);
        }
    }

    // No currency: the warning, and nothing runs.
    void semMoeda()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        FrmAnCV w(e.bd(), {}, kTrabalhoAnCV);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.CmbCamb->setCurrentIndex(-1);
        QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
        QTRY_VERIFY(prompt.mostrou(QStringLiteral("Por favor indique a moeda a usar nesta listagem.")));
        QVERIFY(!w.visor()->temRelatorio());
    }

    void verImprimirExportar_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void verImprimirExportar()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(analiseteste::preparaAnalise(e.bd()));
        testsupport::PromptRoteiro prompt;
        FrmAnCV w(e.bd(), {}, kTrabalhoAnCV);
        w.resize(1400, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.CKC->setChecked(true);
        w.CmbListar->setCurrentRow(3);

        QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
        QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
        QVERIFY2(fim.count() || fim.wait(20000), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        const auto doc = w.visor()->documento();
        QVERIFY(doc && doc->completo());
        QTemporaryDir pasta;
        const QString destino = destinoAnCV(pasta);
        w.grab().save(destino + QStringLiteral("/frmancv-%1.png").arg(tipo));

        // Printed to PDF.
        const QString pdf = destino + QStringLiteral("/analise-%1.pdf").arg(tipo);
        QString erro;
        QVERIFY2(Relatorios::Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
        const QString texto = textoDePdf(pdf);
        QVERIFY2(texto.contains(QStringLiteral("Analise de compras/vendas")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Total Zona: (2026)")));
        QVERIFY(texto.contains(QStringLiteral("Total Zona: (2025)")));
        QVERIFY(texto.contains(QString::fromUtf8("Álvaro Dias")));

        // Exported through the export dialog, as PDF.
        QVERIFY(w.botaoExportar()->isEnabled());
        QTest::mouseClick(w.botaoExportar(), Qt::LeftButton);
        FrmEMail* dialogo = nullptr;
        QTRY_VERIFY((dialogo = qobject_cast<FrmEMail*>(QApplication::activeModalWidget())) != nullptr
                    || [&] {
                           for (QWidget* t : QApplication::topLevelWidgets())
                               if (auto* d = qobject_cast<FrmEMail*>(t); d && d->isVisible())
                                   dialogo = d;
                           return dialogo != nullptr;
                       }());
        dialogo->findChild<QRadioButton*>(QStringLiteral("Opt(1)"))->setChecked(true);
        QCOMPARE(dialogo->formato(), 2);
        const QStringList ficheiros = dialogo->Extrair();
        QCOMPARE(ficheiros.size(), 1);
        QVERIFY(textoDePdf(ficheiros.first()).contains(QStringLiteral("Total Zona: (2026)")));
        dialogo->close();
    }
};

OVINTRA_SUITE(TstFrmAnCV)

} // namespace tst_frmancv
#include "tst_frmancv.moc"
