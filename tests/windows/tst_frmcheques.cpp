// The cheque window on a fixture company: its defaults and modes, a full stop typed in the
// amount entering a comma, a hand-typed cheque printed in slot 3 and a run over five documents
// from slot 2 printed to PDF files through the shipped cheque.rpx; no document type is told; a
// cheque's figure and words always one amount (a refund's, a hand-typed one refused or rounded
// at the box). On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/DocumentosTeste.h"

#include "base/Dinheiro.h"
#include "base/Extenso.h"
#include "base/ModMain.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/contascorrentes/FrmCheques.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmcheques {

namespace {

constexpr int kTipo = 96;

// The text of a PDF file (pdftotext), or empty when the tool is missing.
QString textoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The shipped cheque.rpx in the layouts folder.
bool copiaLayout()
{
    const QString destino = QDir(ModMain::ctx().sErpsDir).filePath(QStringLiteral("cheque.rpx"));
    QFile::remove(destino);
    return QFile::copy(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/cheque.rpx"), destino);
}

// Each sheet the window prints goes to a new PDF file of the folder, named in pdfs.
void imprimeEmPdf(FrmCheques& w, const QTemporaryDir& pasta, QStringList& pdfs)
{
    w.defineCriaImpressora([&pasta, &pdfs] {
        pdfs << pasta.filePath(QStringLiteral("folha%1.pdf").arg(pdfs.size() + 1));
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdfs.last());
        return p;
    });
}

} // namespace

class TstFrmCheques : public QObject {
    Q_OBJECT
private slots:
    void cheques_data() { testsupport::linhasTiposBD(); }
    void cheques()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().dDataTrabalho = QDate(2024, 3, 15);
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD = ?"), {kTipo});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_NOME, DOC_ABRV, DOC_TIPO, DOC_TIPO2)"
                                           " VALUES (?, 'Pagamento', 'PG', 'B', 'P')"),
                        {kTipo});
        for (int i = 1; i <= 5; ++i)
            OVINTRA_EXECUTA(db,
                            QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S,"
                                           " NOME_CLIENTE_S, LIQU_TD, MOEDA_S, MARCA_S) VALUES (?, ?, ?, ?, ?, ?, 1, 2)"),
                            {8800 + i, kTipo, QString::number(i), QDate(2024, 1, i), QStringLiteral("Fornecedor %1").arg(i),
                             100.0 * i});
        QVERIFY(copiaLayout());

        FrmCheques w(db);
        w.show();
        QCOMPARE(w.CmbCheque->currentText(), QStringLiteral("Documentos"));
        QCOMPARE(w.CmbN->currentData().toInt(), 1);
        QCOMPARE(w.TxtData->date(), QDate(2024, 3, 15));
        QVERIFY(w.CKVal->isChecked());
        QVERIFY(!w.CKData->isChecked());
        QCOMPARE(w.CmbDoc->currentIndex(), -1);
        const int item = w.CmbDoc->findData(kTipo);
        QVERIFY(item >= 0);
        QCOMPARE(w.CmbDoc->itemText(item), QStringLiteral("(PG ) Pagamento"));
        QVERIFY(w.CmbDoc->isEnabled() && !w.TxtValor->isEnabled());

        QTemporaryDir pasta;
        QStringList pdfs;
        imprimeEmPdf(w, pasta, pdfs);

        // No document type chosen: told, nothing printed.
        QCOMPARE(w.CmdPrint_Click(), 0);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Escolha o tipo de documento."));
        QVERIFY(pdfs.isEmpty());

        // A hand-typed cheque in slot 3.
        w.CmbCheque->setCurrentIndex(1);
        QVERIFY(!w.CmbDoc->isEnabled() && w.TxtValor->isEnabled());
        w.CmbN->setCurrentIndex(2);
        QTest::keyClicks(w.TxtValor, QStringLiteral("12.5"));
        QCOMPARE(w.TxtValor->text(), QStringLiteral("12,5"));
        w.TxtOrdem->setText(QStringLiteral("Ana Pontual"));
        w.TxtLocal->setText(QStringLiteral("Lisboa"));
        QCOMPARE(w.CmdPrint_Click(), 1);
        QCOMPARE(pdfs.size(), 1);
        QCOMPARE(ModMain::ctx().iChequeInicial, 3);
        const QString t1 = textoPdf(pdfs[0]);
        if (!t1.isEmpty()) {
            QVERIFY2(t1.contains(QStringLiteral("Ana Pontual")) && t1.contains(QStringLiteral("20240315")), qPrintable(t1));
            // Slots 1 and 2 blank: the payee stands on the last third of the page.
            QVERIFY(t1.indexOf(QStringLiteral("Ana Pontual")) > t1.size() / 2);
        }
        const QString sombras = qEnvironmentVariable("OVINTRA_SHOTS_DIR");
        if (!sombras.isEmpty()) {
            w.grab().save(QDir(sombras).filePath(QStringLiteral("FrmCheques.png")));
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), pdfs[0], QDir(sombras).filePath(QStringLiteral("cheque"))});
        }

        // Five documents from slot 2: two sheets, two cheques then three.
        w.CmbCheque->setCurrentIndex(0);
        w.CmbDoc->setCurrentIndex(item);
        w.CmbN->setCurrentIndex(1);
        w.TxtDoc[0]->setText(QStringLiteral("1"));
        w.TxtDoc[1]->setText(QStringLiteral("5"));
        w.CKData->setChecked(true);
        QCOMPARE(w.CmdPrint_Click(), 2);
        QCOMPARE(pdfs.size(), 3);
        const QString f1 = textoPdf(pdfs[1]), f2 = textoPdf(pdfs[2]);
        if (!f1.isEmpty()) {
            QVERIFY(f1.contains(QStringLiteral("Fornecedor 1")) && f1.contains(QStringLiteral("Fornecedor 2")));
            QVERIFY(!f1.contains(QStringLiteral("Fornecedor 3")));
            QVERIFY(f1.contains(QStringLiteral("20240101")));
            QVERIFY(f2.contains(QStringLiteral("Fornecedor 3")) && f2.contains(QStringLiteral("Fornecedor 5")));
        }
    }

    // A cheque's figure and its words state the same amount, or the cheque is refused with a
    // message and no sheet printed: a refund receipt of total -61,50 pays 61,50; typed into the
    // hand-typed amount, "-5" (the box takes no sign), "abc" and "1234,567" (a decimal more than
    // the box takes: refused at the third, 1234,56 printed). On SQLite and MariaDB.
    void valores_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tecleado");   // empty: the refund receipt
        QTest::addColumn<double>("valor");       // 0: refused
        QTest::addColumn<QString>("mensagem");
        for (const char* t : {"sqlite", "mariadb"}) {
            const QString tipo = QString::fromLatin1(t);
            QTest::addRow("%s refund receipt", t) << tipo << QString() << 61.5 << QString();
            QTest::addRow("%s -5", t) << tipo << QStringLiteral("-5") << 0.0 << QStringLiteral("Escreva o valor do cheque.");
            QTest::addRow("%s abc", t) << tipo << QStringLiteral("abc") << 0.0 << QStringLiteral("Escreva o valor do cheque.");
            QTest::addRow("%s 1234,567", t) << tipo << QStringLiteral("1234,567") << 1234.56 << QString();
        }
    }
    void valores()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tecleado);
        QFETCH(double, valor);
        QFETCH(QString, mensagem);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD = ?"), {kTipo});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_NOME, DOC_ABRV, DOC_TIPO, DOC_TIPO2)"
                                           " VALUES (?, 'Recibo', 'RE', 'V', 'R')"),
                        {kTipo});
        // A receipt that refunds: its net total below zero.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S,"
                                           " NOME_CLIENTE_S, LIQU_TD, MOEDA_S, MARCA_S) VALUES (8801, ?, '7', ?, 'Cliente Reembolsado', -61.5, 1, 2)"),
                        {kTipo, QDate(2024, 1, 7)});
        QVERIFY(copiaLayout());
        FrmCheques w(db);
        w.show();
        QTemporaryDir pasta;
        QStringList pdfs;
        imprimeEmPdf(w, pasta, pdfs);
        if (tecleado.isEmpty()) {
            w.CmbDoc->setCurrentIndex(w.CmbDoc->findData(kTipo));
            w.TxtDoc[0]->setText(QStringLiteral("7"));
            w.TxtDoc[1]->setText(QStringLiteral("7"));
        } else {
            w.CmbCheque->setCurrentIndex(1);
            w.TxtValor->setFocus();
            w.TxtValor->clear();
            QTest::keyClicks(w.TxtValor, tecleado);
            w.TxtOrdem->setText(QStringLiteral("Ana Pontual"));
        }
        prompt.limpa();
        const int folhas = w.CmdPrint_Click();
        if (valor == 0) {
            QCOMPARE(folhas, 0);
            QVERIFY(pdfs.isEmpty());
            QCOMPARE(prompt.textos(), QStringList{mensagem});
            return;
        }
        QCOMPARE(folhas, 1);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        // The sheet's record: the figure and the words of one amount.
        const ModMain::Cheque& cheque = ModMain::ctx().tCheques[1];
        QCOMPARE(cheque.dblValor, valor);
        QCOMPARE(cheque.sExtenso, ModMain::EscreveExtenso(valor, QStringLiteral("EUR")));
        QVERIFY(!cheque.sExtenso.isEmpty());
        if (const QString sombras = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !sombras.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdfs[0],
                                                           QDir(sombras).filePath(QStringLiteral("cheque-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))});
        const QString texto = textoPdf(pdfs.value(0));
        if (!texto.isEmpty()) {
            const QString figura = Dinheiro::texto(valor);
            QVERIFY2(texto.contains(figura) && !texto.contains(QLatin1Char('-') + figura), qPrintable(texto));
            QVERIFY2(QString(texto).simplified().contains(cheque.sExtenso.left(20)), qPrintable(texto));
        }
    }
};

OVINTRA_SUITE(TstFrmCheques)

} // namespace tst_frmcheques

#include "tst_frmcheques.moc"
