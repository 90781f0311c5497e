// "Sincronizar contas correntes" opened by its command from the main window: the defaults, the
// code range that follows the first code, a check, two rows chosen and posted again, the check
// that no longer lists them, the list printed, and the commands that do nothing before a check,
// without a choice or on receipts.
#include "data/DocumentosTeste.h"
#include "shell/FrmMain.h"
#include "base/ModMain.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/contascorrentes/FrmUtilSinc.h"
#include "support/Suites.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tst_frmutilsinc {

using namespace testedocs;

namespace {

constexpr int kFt = 310;

QString textoPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ficheiro, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Clicks a row of the grid, with Ctrl to add it to the rows chosen.
void clicaLinha(QTableView* v, int linha, Qt::KeyboardModifiers teclas)
{
    const QRect r = v->visualRect(v->model()->index(linha, 2));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, teclas, r.center());
}

} // namespace

class TstFrmUtilSinc : public QObject {
    Q_OBJECT

    bool m_conduzido = false;

    void conduz(FrmUtilSinc* f, QSqlDatabase db, testsupport::PromptRoteiro& prompt, const QString& pdf)
    {
        const auto filho = [f](const char* nome) { return f->findChild<QWidget*>(QLatin1String(nome)); };
        auto* de = qobject_cast<QDateEdit*>(filho("Data0"));
        auto* ate = qobject_cast<QDateEdit*>(filho("Data1"));
        auto* cmbCli2 = qobject_cast<QComboBox*>(filho("CmbCli2"));
        auto* cmbCli = qobject_cast<QComboBox*>(filho("CmbCli"));
        auto* cod1 = qobject_cast<QLineEdit*>(filho("txtCod1"));
        auto* cod2 = qobject_cast<QLineEdit*>(filho("txtCod2"));
        auto* tipoDoc = qobject_cast<QComboBox*>(filho("cmbTipoDoc"));
        auto* verifica = qobject_cast<QPushButton*>(filho("CmdVerifica"));
        auto* corrige = qobject_cast<QPushButton*>(filho("cmdCorrige"));
        auto* imprime = qobject_cast<QToolButton*>(filho("imgPrint"));
        auto* grelha = f->findChild<Grelhas::Grelha*>(QStringLiteral("Grid1"));
        QVERIFY(de && ate && cmbCli2 && cmbCli && cod1 && cod2 && tipoDoc && verifica && corrige && imprime && grelha);

        QCOMPARE(f->windowTitle(), QStringLiteral("Sincronizar contas correntes"));
        QVERIFY(f->isModal());
        QCOMPARE(de->date(), QDate(2024, 3, 1));
        QCOMPARE(ate->date(), QDate(2024, 3, 20));
        QCOMPARE(cmbCli2->currentText(), QStringLiteral("Clientes"));
        QCOMPARE(cmbCli->currentText(), QStringLiteral("CLI"));
        QVERIFY(cmbCli->isHidden());
        QCOMPARE(cod1->text(), QStringLiteral("0"));
        QCOMPARE(cod2->text(), QStringLiteral("99999999"));
        QCOMPARE(tipoDoc->currentText(), QStringLiteral("Facturas"));

        // Before a check: neither correction nor printing does anything.
        f->preparaImpressora = [pdf](QPrinter& p, QWidget*) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        };
        QTest::mouseClick(corrige, Qt::LeftButton);
        QTest::mouseClick(imprime, Qt::LeftButton);
        QVERIFY(prompt.mostrados().isEmpty());
        QVERIFY(!QFile::exists(pdf));

        // The other type chosen by name follows in the hidden list; back to customers.
        cmbCli2->setCurrentIndex(1);
        QCOMPARE(cmbCli->currentText(), QStringLiteral("FOR"));
        cmbCli2->setCurrentIndex(0);
        QCOMPARE(cmbCli->currentText(), QStringLiteral("CLI"));

        // Customer 1 only: the last code follows the first.
        cod1->clear();
        QTest::keyClicks(cod1, QStringLiteral("1"));
        QCOMPARE(cod2->text(), QStringLiteral("1"));
        QTest::mouseClick(verifica, Qt::LeftButton);
        Grelhas::ModeloConsulta* m = f->modelo();
        QVERIFY(m);
        QVERIFY2(m->erro().isEmpty(), qPrintable(m->erro()));
        QCOMPARE(m->rowCount(), 3);
        QVERIFY(grelha->tabela()->isColumnHidden(SincronizacaoContas::ColChave));

        // Nothing chosen: nothing happens.
        grelha->tabela()->clearSelection();
        QTest::mouseClick(corrige, Qt::LeftButton);
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);

        // Rows 1 and 3 chosen and posted again; the list stays until the next check.
        clicaLinha(grelha->tabela(), 0, Qt::NoModifier);
        clicaLinha(grelha->tabela(), 2, Qt::ControlModifier);
        QCOMPARE(grelha->linhasSeleccionadas().size(), 2);
        const QString numeroFica = m->valor(1, SincronizacaoContas::ColNumero).toString();
        QTest::mouseClick(corrige, Qt::LeftButton);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 2);
        QCOMPARE(m->rowCount(), 3);
        QTest::mouseClick(verifica, Qt::LeftButton);
        m = f->modelo();
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->valor(0, SincronizacaoContas::ColNumero).toString(), numeroFica);

        // The list printed, titled, with the page count at the foot.
        QTest::mouseClick(imprime, Qt::LeftButton);
        QVERIFY(QFile::exists(pdf));
        const QString texto = textoPdf(pdf);
        QVERIFY2(texto.contains(QString::fromUtf8("Lista de inconsistências com contas correntes")), qPrintable(texto));
        QVERIFY2(texto.contains(QString::fromUtf8("Página 1 de 1")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Valor CCO")), qPrintable(texto));

        // Receipts: the correction is not there, whatever is chosen, and writes nothing.
        tipoDoc->setCurrentIndex(1);
        QTest::mouseClick(verifica, Qt::LeftButton);
        QCOMPARE(f->modelo()->rowCount(), 0);
        QTest::mouseClick(corrige, Qt::LeftButton);
        QCOMPARE(prompt.textos(), QStringList({FrmUtilSinc::textoRecibos()}));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 2);
        m_conduzido = true;
    }

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void percurso()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().dDataTrabalho = QDate(2024, 3, 20);
        defineTipo(db, kFt, QStringLiteral("S"), 0, QString());
        for (int i = 1; i <= 3; ++i)
            insereCabecalho(db, i, kFt, QString::number(i), QDate(2024, 3, 4 + i));
        Cabecalho outro;
        outro.lCodTer = 2;
        insereCabecalho(db, 4, kFt, QStringLiteral("4"), QDate(2024, 3, 5), outro);
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("lista.pdf"));

        FrmMain principal;
        principal.setAttribute(Qt::WA_DeleteOnClose, false);
        m_conduzido = false;
        QTimer::singleShot(0, this, [&] {
            auto* f = qobject_cast<FrmUtilSinc*>(QApplication::activeModalWidget());
            if (!f) {
                QTest::qFail("the window did not open modal", __FILE__, __LINE__);
                return;
            }
            conduz(f, db, prompt, pdf);
            f->reject();
        });
        principal.Abar_ToolClick(156);
        QVERIFY(m_conduzido);
    }
};

OVINTRA_SUITE(TstFrmUtilSinc)

} // namespace tst_frmutilsinc
#include "tst_frmutilsinc.moc"
