// "Diário de movimentos" in the running program: opened from its command (194) and its
// navigation node "stkdia" (one instance, maximised), its defaults, the movement type that
// refills the type lists, a run shown and exported to PDF through the export dialog, and the
// print date in the header only when asked for.
#include "base/ModMain.h"
#include "data/listagens/Listagem.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/dialogos/FrmEMail.h"
#include "windows/listagens/FrmDiaMov.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace tst_frmdiamov {

using testsupport::executa;

// The three documents of the test data are dated 10, 11 and 12 March, so a range from the 1st up
// to this day takes them all in, while a range of this day alone holds none of them.
const QDate kTrabalhoDiaMov(2026, 3, 15);

// A sale, an order type above 1000, a transfer between warehouses 1 and 2 and a cancelled sale.
bool dadosDiaMov(QSqlDatabase db)
{
    // The && chain stops at the first statement that fails, and the caller's QVERIFY then ends the
    // test. The types 902 and 1001 are the only ones added with 'T' and 'N', and the type list
    // checks rely on that. Document 78 alone names warehouse 2, as its second warehouse, and
    // document 79 alone has MARCA_S at 1, which makes it the cancelled one.
    return executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                      "DOC_AUTONUM, DOC_MOVCCO) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 0), "
                                      "(902, 'T', 'T', 'TRF', 'Transferência', 0, 'N', 0), "
                                      "(1001, 'N', 'E', 'ENCOM', 'Encomenda', 0, 'N', 0)"))
        && executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Norte')"))
        && testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso")))
        && executa(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                      "NRCLI_S, NOME_CLIENTE_S, DESC1_S, DESC2_S, CAMBIO_S, MARCA_S, MOEDA_S, DSCFIN_TD, "
                                      "DSCLIN_TD, ARMAZEM_S, ARMAZEM_2) VALUES "
                                      "(1, 901, '77', ?, 'CLI', 5, 'Cliente', 10, 0, 1, 0, 1, 0, 2, 1, NULL), "
                                      "(2, 902, '78', ?, 'CLI', 5, 'Cliente', 0, 0, 1, 0, 1, 0, 0, 1, 2), "
                                      "(3, 901, '79', ?, 'CLI', 5, 'Cliente', 0, 0, 1, 1, 1, 0, 0, 1, NULL)"),
                   {QDate(2026, 3, 10), QDate(2026, 3, 11), QDate(2026, 3, 12)})
        && executa(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, "
                                      "QUANTIDADE_LS, PRECO_LS, DESC1_LS, DESC2_LS, TIPTER_LS, NRCLI_LS, NRDOC_LS, "
                                      "DATA_DOC_LS) VALUES "
                                      "(1, 1, 'A1', 'Parafuso', 2, 10, 5, 0, 'CLI', 5, '77', ?), "
                                      "(2, 2, 'A1', 'Parafuso', 4, 2.5, 0, 0, 'CLI', 5, '78', ?), "
                                      "(3, 3, 'A1', 'Parafuso', 1, 9, 0, 0, 'CLI', 5, '79', ?)"),
                   {QDate(2026, 3, 10), QDate(2026, 3, 11), QDate(2026, 3, 12)});
}

QString pastaImagensDiaMov()
{
    // Empty when the variable is unset: the PDFs then go to a temporary folder and no picture of
    // the window is saved.
    return qEnvironmentVariable("OVINTRA_DIAMOV_SHOTS");
}

bool veDiaMov(FrmDiaMov& w)
{
    // The spy has to exist before the click, because a run may end while the click is still being
    // handled. In that case the count is already 1, and waiting for a further signal would use up
    // the 20 seconds and fail.
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    return fim.count() || fim.wait(20000);
}

// "&Exportar", PDF, "Para o Disco": the file written, read back as text.
QString exportaDiaMov(FrmDiaMov& w, const QString& pdf)
{
    QTest::mouseClick(w.botaoExportar(), Qt::LeftButton);
    FrmEMail* dialogo = nullptr;
    // The dialog is looked up after the click has returned, so this works only while "Exportar"
    // opens it without blocking. The visibility test passes over dialogs left hidden by earlier
    // exports, as the window test exports three times.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<FrmEMail*>(t); f && f->isVisible())
            dialogo = f;
    if (!dialogo)
        return QStringLiteral("sem diálogo de exportação");
    dialogo->findChild<QRadioButton*>(QStringLiteral("Opt(1)"))->click();
    // Replacing this hook supplies the path without a file chooser, which would wait for a user.
    // The path is captured by value, so the hook does not depend on this function's parameter
    // after it returns.
    dialogo->escolheFicheiro = [pdf](const QString&, const QString&) { return pdf; };
    QTest::mouseClick(dialogo->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    dialogo->close();
    QProcess p;
    // The final "-" sends the text to standard output, where it is read back. If the tool cannot
    // start or the PDF is not there, the result is an empty text, so a check that something is
    // absent means little without one that something is present.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test builds its own company and data, so neither depends on what the other left behind. As
// the class is declared in a .cpp file, its .moc has to be included after it, at the end.
class TstFrmDiaMov : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, even one ended early by a failed check. By then
    // the function's local windows and company are already destroyed.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void janela()
    {
        // Declared before the main window and so destroyed after it: the windows never outlive the
        // company whose database they use.
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(dadosDiaMov(e.bd()));
        // Set before the command runs, because the window opened by it is given no date here and
        // both date boxes are expected to start from this one.
        ModMain::ctx().dDataTrabalho = kTrabalhoDiaMov;
        testsupport::PromptRoteiro prompt;
        FrmMain m;
        // The window lives on the stack, so Qt must not delete it when it closes.
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        m.Abar->defineDisposicao(FrmMain::disposicaoBase());
        m.resize(1200, 800);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.Abar_ToolClick(194);
        auto* w = qobject_cast<FrmDiaMov*>(m.filhoActivo());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Diário de movimentos"));

        // The defaults.
        QCOMPARE(w->TxtDaData->date(), kTrabalhoDiaMov);
        QCOMPARE(w->TxtAData->date(), kTrabalhoDiaMov);
        QCOMPARE(w->cmbTMov->count(), 9);
        QCOMPARE(w->cmbTMov->currentText(), QStringLiteral("Todos"));
        QCOMPARE(w->cmbTMov->itemText(8), QStringLiteral("Encomenda"));
        // Every type in code order, those from 1000 included; the abbreviations padded to three.
        const int tipos = w->CmbDoTipo->count();
        QCOMPARE(w->CmbAoTipo->count(), tipos);
        QCOMPARE(w->CmbDoTipo->currentText(), QStringLiteral("(FT ) Factura"));
        // findText gives -1 when nothing matches, so "> 0" asks both that the type is there and
        // that it is not the first entry.
        QVERIFY(w->CmbDoTipo->findText(QStringLiteral("(ENCOM) Encomenda")) > 0);
        QCOMPARE(w->CmbAoTipo->currentText(), QStringLiteral("(EST) ENCERRAMENTO STK"));
        QCOMPARE(w->CmbAoTipo->currentData().toLongLong(), 1002);
        QCOMPARE(w->CmbArm->count(), 3);
        QCOMPARE(w->CmbArm->currentText(), QStringLiteral("Todos"));
        QCOMPARE(w->CmbArm->itemText(2), QStringLiteral("Norte"));
        QCOMPARE(w->CmbCamb->currentText(), QStringLiteral("Nenhum"));
        QVERIFY(!w->CImp->isChecked());
        QVERIFY(w->CImp->text().isEmpty());
        QVERIFY(!w->botaoExportar()->isEnabled());
        QCOMPARE(w->botaoExportar()->text(), QStringLiteral("&Exportar"));

        // "Transferência" limits the type lists to its types; "Todos" brings them all back.
        w->cmbTMov->setCurrentIndex(4);
        // The combo box signals its change before setCurrentIndex returns, so the refilled lists
        // can be checked at once. Only type 902 qualifies, hence the single entry at both ends.
        QCOMPARE(w->CmbDoTipo->count(), 1);
        QCOMPARE(w->CmbDoTipo->currentText(), QStringLiteral("(TRF) Transferência"));
        QCOMPARE(w->CmbAoTipo->currentText(), QStringLiteral("(TRF) Transferência"));
        w->cmbTMov->setCurrentIndex(0);
        QCOMPARE(w->CmbAoTipo->count(), tipos);

        // The whole month, warehouse "Norte": the transfer alone.
        w->TxtDaData->setDate(QDate(2026, 3, 1));
        w->CmbArm->setCurrentIndex(2);
        QVERIFY(veDiaMov(*w));
        auto doc = w->visor()->documento();
        QVERIFY(doc && doc->completo());
        QVERIFY(w->botaoExportar()->isEnabled());
        QTemporaryDir pasta;
        const QString destino = pastaImagensDiaMov().isEmpty() ? pasta.path() : pastaImagensDiaMov();
        QString texto = exportaDiaMov(*w, destino + QStringLiteral("/diario-movimentos-norte.pdf"));
        QVERIFY2(texto.contains(QStringLiteral("78")), qPrintable(texto));
        // This follows the check for 78 on purpose: an empty text would also lack 77.
        QVERIFY2(!texto.contains(QStringLiteral("77")), qPrintable(texto));

        // Every warehouse: the sale, the transfer and the cancelled sale; no print date.
        w->CmbArm->setCurrentIndex(0);
        QVERIFY(veDiaMov(*w));
        if (!pastaImagensDiaMov().isEmpty())
            w->grab().save(destino + QStringLiteral("/frmdiamov.png"));
        texto = exportaDiaMov(*w, destino + QStringLiteral("/diario-movimentos.pdf"));
        QVERIFY2(texto.contains(QStringLiteral("Diário de movimentos")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Movimentos desde 01-03-2026 até 15-03-2026")), qPrintable(texto));
        // The sale's value with both discounts: 2 x 10 = 20, less the line's 5% gives 19, less the
        // document's 10% gives 17,10.
        QVERIFY2(texto.contains(QStringLiteral("17,10 EUR")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Documento anulado")));
        // The total adds the sale and the transfer: 17,10 + 4 x 2,50 = 27,10. The cancelled sale's
        // 9,00 is listed but not added; with it the total would be 36,10.
        QVERIFY(texto.contains(QStringLiteral("27,10 EUR")));
        // Formatted by the listings' own function, so the search uses the form the header prints.
        // The print date is the computer's date, not the working date.
        const QString hoje = Listagens::textoData(QDate::currentDate());
        QVERIFY(!texto.contains(hoje));

        // "Data de impressão": today's date in the header.
        w->CImp->setChecked(true);
        QVERIFY(veDiaMov(*w));
        texto = exportaDiaMov(*w, destino + QStringLiteral("/diario-movimentos-data.pdf"));
        QVERIFY2(texto.contains(hoje), qPrintable(texto));
        QVERIFY(prompt.mostrados().isEmpty());

        // The navigation node brings the same window forward, maximised.
        FrmNav nav(&m);
        nav.Carrega();
        nav.show();
        QTreeWidgetItem* no = nullptr;
        int arvore = 0;
        // Stops at the first tree that holds the node and keeps that tree's index, needed below to
        // click in the right one.
        for (int i = 0; i < 4 && !no; ++i)
            if ((no = nav.no(i, QStringLiteral("stkdia"))))
                arvore = i;
        QVERIFY(no);
        QTreeWidget* t = nav.tvList(arvore);
        // Scrolling comes first because the item's rectangle is measured in the viewport as it
        // stands. The same coordinates are why the clicks go to the viewport and not to the tree
        // itself.
        t->scrollToItem(no);
        const QPoint ponto = t->visualItemRect(no).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, ponto);
        int abertas = 0;
        for (QMdiSubWindow* s : m.mdiArea->subWindowList())
            if (s->widget() && s->widget()->objectName() == QLatin1String("FrmDiaMov")) {
                ++abertas;
                QVERIFY(s->isMaximized());
            }
        // Still one after the double click, so the node reused the window that the command had
        // opened; the next check confirms it is the very same object.
        QCOMPARE(abertas, 1);
        QCOMPARE(m.filhoActivo(), w);
        m.mdiArea->closeAllSubWindows();
    }

    // A movement type that no document type has: both lists empty, "Ver" refuses.
    void semTipos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(dadosDiaMov(e.bd()));
        testsupport::PromptRoteiro prompt;
        // Built directly, without the main window, so the working date is passed in and the global
        // context is not needed.
        FrmDiaMov w(e.bd(), {}, kTrabalhoDiaMov);
        w.show();
        w.cmbTMov->setCurrentIndex(5);
        QCOMPARE(w.cmbTMov->currentText(), QStringLiteral("Produção"));
        QCOMPARE(w.CmbDoTipo->count(), 0);
        QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
        // Polls while events keep running, so the message may also appear after the click has
        // returned.
        QTRY_VERIFY(prompt.mostrou(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!")));
        QVERIFY(!w.visor()->temRelatorio());
    }
};

OVINTRA_SUITE(TstFrmDiaMov)

} // namespace tst_frmdiamov
#include "tst_frmdiamov.moc"
