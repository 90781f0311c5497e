// The settlement-request window on a fixture company: its defaults for a working date of
// 15 March 2024, the layout kept in "PedLiq.txt", the code copy, "x" opening the search (F9
// nothing), the letters previewed through the sample layout, exported, and printed to a PDF
// file. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/DocumentosTeste.h"

#include "base/LinhaPostal.h"
#include "base/ModMain.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/JanelaRelatorio.h"
#include "windows/contascorrentes/FrmPLiq.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tst_frmpliq {

using namespace testedocs;

namespace {

// The test's own document code. The `vreldoccco` row and both movements (`MV_CDL`) carry it, so
// the three inserts must use the same value.
constexpr int kFt = 7401;

// Grabs the whole top-level window even when given a child widget. Without OVINTRA_SHOTS_DIR it
// does nothing, and a picture that cannot be saved does not fail the run.
void guardaEcra(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
    if (!pasta.isEmpty())
        w->window()->grab().save(QDir(pasta).filePath(nome));
}

} // namespace

// One long scenario, run once for each data row. Its steps share one window and build on each
// other (boxes filled, layout selected, report run), so their order matters, and a failed check
// leaves the slot at once.
class TstFrmPLiq : public QObject {
    Q_OBJECT
private slots:
    void pedidos_data() { testsupport::linhasTiposBD(); }
    void pedidos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Set before the window is built, because the default dates checked below follow from it.
        ModMain::ctx().dDataTrabalho = QDate(2024, 3, 15);
        testsupport::PromptRoteiro prompt;
        // Clears the code first, so that a row already there cannot clash with the insert or
        // double it.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD = ?"), {kFt});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, 'FT', 'Factura')"), {kFt});
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        defineTerceiro(db, QStringLiteral("CLI"), 2);
        // One movement for each customer, 100 and 40, both dated inside the window's default
        // range. The four placeholders are bound in order: date, code, date, code.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_TRG, MV_VAL)"
                                           " VALUES (1, 'CLI', 1, ?, ?, 'F-1', 0, 100), (2, 'CLI', 2, ?, ?, 'F-2', 0, 40)"),
                        {QDate(2024, 1, 5), kFt, QDate(2024, 2, 5), kFt});
        // The company's details as its record keeps them, and the first customer's.
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainempresa WHERE EMPCOD = ?"),
                        {int(ModMain::ctx().iCodEmpresa)});
        // The company's record is in the principal database, not in `db`. Its taxpayer number
        // differs from the customer's, so the printed text can tell one from the other.
        OVINTRA_EXECUTA(empresa.principal(),
                        QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND2, EMPEND3, EMPCONTRIB)"
                                       " VALUES (?, 'Empresa Exemplo, Lda.', 'Rua Direita, 1', 'Apartado 5', '1000-100 Lisboa',"
                                       " '509999990')"),
                        {int(ModMain::ctx().iCodEmpresa)});
        // The postal line as the record window writes it, in fixed columns.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET CONTRTER = '501222333', MORADA3TER = ? WHERE TIPOTER = 'CLI' AND CODTER = 1"),
                        {LinhaPostal::codifica(4700, 1, QStringLiteral("Braga"))});
        const ModMain::Contexto& c = ModMain::ctx();
        const QString origem = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/pedidoliquidacao.rpx");
        // QFile::copy does not overwrite, so a layout left in the folder would make the next line
        // fail. Having nothing to remove is fine.
        QFile::remove(QDir(c.sErpsDir).filePath(QStringLiteral("Pedido.rpx")));
        QVERIFY(QFile::copy(origem, QDir(c.sErpsDir).filePath(QStringLiteral("Pedido.rpx"))));
        QDir().mkpath(c.sAppPath);
        {
            // The block closes the file, and so writes it out, before the window is built. Opened
            // without the Text flag, it keeps "\r\n" byte for byte on Windows too.
            QFile f(QDir(c.sAppPath).filePath(QStringLiteral("PedLiq.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Pedido.rpx\r\n");
        }

        FrmPLiq w(db);
        w.show();
        // The range ends on the working date and begins ten years earlier: 15 March 2024 gives 15
        // March 2014.
        QCOMPARE(w.TxtData[0]->date(), QDate(2014, 3, 15));
        QCOMPARE(w.TxtData[1]->date(), QDate(2024, 3, 15));
        QCOMPARE(w.layout(), QStringLiteral("Pedido.rpx"));
        QCOMPARE(w.CmbList->currentText(), QString::fromUtf8("Código"));
        QCOMPARE(w.cmbLista->currentText(), QStringLiteral("Todos"));
        QCOMPARE(w.Label1[4]->text(), QString::fromUtf8("Do código:"));
        QVERIFY(w.TxtCod[0]->isVisible());
        // The listing chosen changes both the labels and the pair of boxes shown: index 3 brings
        // the zone boxes in place of the code boxes.
        w.CmbList->setCurrentIndex(3);
        QCOMPARE(w.Label1[5]->text(), QStringLiteral("Ao zona:"));
        QVERIFY(w.CmbZona[0]->isVisible() && !w.TxtCod[0]->isVisible());
        w.CmbList->setCurrentIndex(0);

        // The code copy; F9 does nothing, "x" opens the search.
        w.TxtCod[0]->clear();
        QTest::keyClicks(w.TxtCod[0], QStringLiteral("123"));
        QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("123"));
        // Emptied first, since typed keys would otherwise be added to the copied "123". The copy
        // goes one way: 130 typed here leaves the first box at 123.
        w.TxtCod[1]->clear();
        QTest::keyClicks(w.TxtCod[1], QStringLiteral("130"));
        QCOMPARE(w.TxtCod[0]->text(), QStringLiteral("123"));
        QTest::keyClick(w.TxtCod[0], Qt::Key_F9);
        QVERIFY(!QApplication::activeModalWidget());
        bool abriu = false;
        // Queued before the key is typed, because a modal search holds the keyClicks call until it
        // is closed. The timer fires inside the dialog's own event loop and rejects it; any other
        // dialog, or none, leaves `abriu` false.
        QTimer::singleShot(0, [&abriu] {
            if (auto* d = qobject_cast<FrmLocaliza*>(QApplication::activeModalWidget())) {
                abriu = true;
                d->reject();
            }
        });
        QTest::keyClicks(w.TxtCod[1], QStringLiteral("x"));
        QVERIFY(abriu);
        // The "x" is not kept as text, and a cancelled search leaves the code as it was.
        QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("130"));
        // 0 to 99 takes in customers 1 and 2; the 123 to 130 left by the steps above would take in
        // neither.
        w.TxtCod[0]->setText(QStringLiteral("0"));
        w.TxtCod[1]->setText(QStringLiteral("99"));

        // Preview: one letter a party.
        QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
        QTest::mouseClick(w.cmdVer[0], Qt::LeftButton);
        // The signal may already have come during the click, and wait() only sees a later one, so
        // the count is looked at first.
        QVERIFY(fim.count() || fim.wait(10000));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        // Customers 1 and 2 have one movement each, hence two letters of one page.
        QCOMPARE(w.relatorio()->visor()->documento()->paginas(), 2);
        QVERIFY(w.CmdEmail->isEnabled());
        guardaEcra(&w, QStringLiteral("FrmPLiq.png"));

        // Print, without a dialog, to a PDF file.
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("cartas.pdf"));
        // The factory gives the window a new PDF printer at each call. It holds `pdf` by
        // reference, so the window must not print once that string is gone.
        w.defineCriaImpressora([&] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        });
        QTest::mouseClick(w.cmdVer[1], Qt::LeftButton);
        // Read straight after the click, so the printing has to end within it. A missing file also
        // has size 0.
        QVERIFY(QFileInfo(pdf).size() > 0);
        // The letterhead: the company's address with its postal line and its own taxpayer
        // number; the addressee's under its address.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            // Takes page 1 only, the first customer's letter, and "-" sends the text to standard
            // output.
            QProcess texto;
            texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("1"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            QVERIFY(texto.waitForFinished(30000));
            const QString p1 = QString::fromUtf8(texto.readAllStandardOutput());
            // "4700-001 Braga" comes from codifica(4700, 1, "Braga"): the suffix 1 is printed with
            // three digits.
            for (const char* t : {"Empresa Exemplo, Lda.", "1000-100 Lisboa", "Contribuinte: 509999990", "4700-001 Braga",
                                  "Contribuinte: 501222333"})
                QVERIFY2(p1.contains(QString::fromUtf8(t)), qPrintable(p1));
            // The loop above has found both numbers, so neither index is -1 and the comparison is
            // purely one of position.
            QVERIFY2(p1.indexOf(QStringLiteral("509999990")) < p1.indexOf(QStringLiteral("501222333")), qPrintable(p1));
        }
        const QString sombras = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
        if (!sombras.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), pdf, QDir(sombras).filePath(QStringLiteral("PedidoLiquidacao"))});

        // A missing layout: told, nothing run.
        w.FileL->setCurrentRow(-1);
        // A QListWidget keeps its current row and its selection apart, so both are cleared to
        // leave no layout chosen.
        w.FileL->clearSelection();
        QTest::mouseClick(w.cmdVer[0], Qt::LeftButton);
        QTRY_VERIFY(prompt.ultimoTexto().contains(QStringLiteral("formato")));

        // Closing keeps the layout chosen.
        w.FileL->setCurrentRow(w.FileL->row(w.FileL->findItems(QStringLiteral("Pedido.rpx"), Qt::MatchExactly).first()));
        // The file is read back only after the close, which is when the window keeps its layout.
        w.close();
        QFile f(QDir(c.sAppPath).filePath(QStringLiteral("PedLiq.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Pedido.rpx\r\n"));
    }
};

OVINTRA_SUITE(TstFrmPLiq)

} // namespace tst_frmpliq

#include "tst_frmpliq.moc"
