// The inventory window's filters: the defaults, the range pair of each listing (the hidden
// pairs keep their values), the "from" code copied into the "to" code, the name search, the
// warehouse list with "Todos" first and the filter value "Ver" captures.
#include "base/ModMain.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/JanelaRelatorio.h"
#include "windows/listagens/FrmInv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frminv {

// The PDF's text of the report the window shows.
QString textoPdfInv(FrmInv& w)
{
    // Problems come back as text instead of failing here: a missing or incomplete document gives a
    // marker, a failed export gives its error message. The callers then fail on their own content
    // checks, which print this text.
    const auto doc = w.visor()->documento();
    if (!doc || !doc->completo())
        return QStringLiteral("<no document>");
    // The folder and the PDF in it are deleted when this function returns, so the text has to be
    // read before that.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("i.pdf"));
    QString erro;
    if (!Relatorios::Exportacao::pdf(*doc, pdf, &erro))
        return erro;
    QProcess p;
    // "-layout" keeps the columns side by side as on the page, and the final "-" sends the text to
    // standard output. The pdftotext program must be on the PATH; if it can't start, the result is
    // an empty string.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Clicks "Ver", waits up to 20 seconds for the report to end and returns its text, or a marker
// with the report's error if no end is signalled.
QString veInv(FrmInv& w)
{
    // The spy must exist before the click, or an end signalled during the click itself would be
    // missed.
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    // wait() only notices a signal that arrives after it is called, so the count is looked at
    // first; without that, a report already finished would sit out the full 20 seconds and be
    // reported as not ended.
    if (!fim.count() && !fim.wait(20000))
        return QStringLiteral("<no end: %1>").arg(w.relatorio()->erro());
    return textoPdfInv(w);
}

// Each test builds its own database and window, so neither depends on the other having run.
class TstFrmInv : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, even a failed one. By then the function's
    // locals, the window and the database fixture among them, have been destroyed.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void filtros()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaArtigos(e.bd()));
        QVERIFY(testsupport::executa(e.bd(), QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (3, 'Loja')")));
        testsupport::PromptRoteiro prompt;
        const QDate antes = ModMain::ctx().dDataTrabalho;
        // The work date is global to the process. It is changed only while the window is built and
        // put back at once, so later tests don't inherit it; the date box must still show
        // 30-06-2005 afterwards.
        ModMain::ctx().dDataTrabalho = QDate(2005, 6, 30);
        FrmInv w(e.bd());
        ModMain::ctx().dDataTrabalho = antes;
        w.show();

        // Defaults.
        QCOMPARE(w.CmbListar->currentText(), QStringLiteral("Código"));
        // isVisible() is true only for children of a shown window, which is why show() comes
        // before these checks.
        QVERIFY(w.TxtCod[0]->isVisible() && w.CmdCod[1]->isVisible() && !w.CmbFam[0]->isVisible());
        QCOMPARE(w.Label5[0]->text(), QStringLiteral("Do código:"));
        QVERIFY(w.TxtCod[0]->text().isEmpty() && w.TxtCod[1]->text().isEmpty());
        QCOMPARE(w.CmbTip->currentText(), QStringLiteral("Acumulado"));
        QCOMPARE(w.TxtData->date(), QDate(2005, 6, 30));
        QCOMPARE(w.CmbVal->currentItem()->text(), QStringLiteral("Preço custo médio"));
        QCOMPARE(w.CmbList->currentItem()->text(), QStringLiteral("Normal"));
        QCOMPARE(w.cmbTipArt->currentText(), QStringLiteral("Produto"));
        QCOMPARE(w.cmbStk->currentText(), QStringLiteral("Stock minimo"));
        QCOMPARE(w.CmbArm->itemText(0), QStringLiteral("Todos"));
        QCOMPARE(w.CmbArm->currentIndex(), 0);
        QCOMPARE(w.CmbCamb->itemText(0), QStringLiteral("Nenhum"));
        QCOMPARE(w.CmbCamb->currentText(), QStringLiteral("EUR"));
        QCOMPARE(w.CmbFam[0]->currentText(), QString::fromUtf8("Águas"));
        QCOMPARE(w.CmbFam[1]->currentText(), QStringLiteral("Vinhos"));
        QVERIFY(!w.CKZero->isChecked() && !w.CKAZero->isChecked() && !w.ckLocal->isChecked());

        // The "from" code is copied; switching listings keeps what was typed.
        w.TxtCod[0]->setText(QStringLiteral("B2"));
        QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("B2"));
        w.TxtCod[1]->setText(QStringLiteral("V3"));
        w.CmbListar->setCurrentIndex(2);
        QVERIFY(w.CmbFam[0]->isVisible() && !w.TxtCod[0]->isVisible());
        QCOMPARE(w.Label5[1]->text(), QString::fromUtf8("À família:"));
        // The filter reads the pair on display: it gives the family "Águas" although the hidden
        // code box still holds "B2".
        QCOMPARE(w.filtro().de, QString::fromUtf8("Águas"));
        w.CmbListar->setCurrentIndex(4);
        QVERIFY(w.CmbDoG->isVisible() && !w.CmbFam[0]->isVisible());
        w.CmbListar->setCurrentIndex(0);
        QCOMPARE(w.TxtCod[0]->text(), QStringLiteral("B2"));
        // "V3" also shows that coming back to the code listing doesn't copy "B2" over the "to"
        // code again.
        QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("V3"));

        // Enter in a name box: the names that begin with its text, quotes taken literally.
        w.CmbListar->setCurrentIndex(1);
        // The text ends in an apostrophe, which would close a quoted SQL string early if it were
        // pasted into the statement.
        w.CmbNome[0]->setEditText(QStringLiteral("Vinho d'"));
        QTest::keyClick(w.CmbNome[0]->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.CmbNome[0]->count(), 1);
        QCOMPARE(w.CmbNome[0]->itemText(0), QStringLiteral("Vinho d'Alvarinho"));
        w.CmbNome[0]->setEditText(QString());
        QTest::keyClick(w.CmbNome[0]->lineEdit(), Qt::Key_Return);
        // The list had shrunk to one name, so four entries mean that an empty text searched again
        // and matched them all.
        QCOMPARE(w.CmbNome[0]->count(), 4);

        // The filter value.
        w.CmbListar->setCurrentIndex(0);
        // Looked up by name, so the test doesn't depend on where "Loja" falls in the list.
        w.CmbArm->setCurrentIndex(w.CmbArm->findText(QStringLiteral("Loja")));
        w.CmbTip->setCurrentIndex(0);
        w.CmbVal->setCurrentRow(3);
        w.CmbList->setCurrentRow(2);
        w.CKZero->setChecked(true);
        w.cmbStk->setCurrentIndex(1);
        w.CmbCamb->setCurrentIndex(0);
        // This is a copy taken now; the later change of warehouse is seen only through a new call
        // to filtro().
        const Listagens::FiltroInventario f = w.filtro();
        QCOMPARE(f.listar, Listagens::ListarInventario::Codigo);
        QCOMPARE(f.de, QStringLiteral("B2"));
        QCOMPARE(f.ate, QStringLiteral("V3"));
        QCOMPARE(f.armazem, 3);
        QCOMPARE(f.nomeArmazem, QStringLiteral("Loja"));
        // These three flags come from index 0 of CmbTip, the checked CKZero and index 1 of cmbStk,
        // in that order.
        QVERIFY(f.mensal && f.abaixoLimite && f.limiteReposicao);
        QCOMPARE(f.valorizacao, Listagens::ValorizacaoInventario::Pvp1);
        QCOMPARE(f.tipo, Listagens::TipoListagemInventario::SoTotais);
        QCOMPARE(f.moeda, 0);
        w.CmbArm->setCurrentIndex(0);
        QCOMPARE(w.filtro().armazem, Listagens::kTodosArmazensInventario);
        QCOMPARE(w.filtro().nomeArmazem, QStringLiteral("Todos"));
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // "Ver" runs the inventory of what the controls hold; a second run starts afresh (its
    // totals are not added to the first's), and "Exportar" is on once the report is complete.
    void ver()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaArtigos(e.bd()));
        // The header of the one stock document. The lines inserted below refer to it by CAB_NUMERO
        // 1, and its date, 1 June 2005, falls before the window's date of 30 June.
        QVERIFY(testsupport::executa(
            e.bd(), QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, CAMBIO_S, "
                                   "ARMAZEM_S, MARCA_S) VALUES (1, 23, '1', '2005-06-01', 1, 1, 0)")));
        // The codes are gathered first and the query is destroyed at the end of the block, so no
        // open SELECT is left on the connection while the lines are inserted.
        QStringList codigos;
        {
            QSqlQuery q(e.bd());
            QVERIFY(q.exec(QStringLiteral("SELECT ART_COD FROM vrelart ORDER BY ART_COD")));
            while (q.next())
                codigos << q.value(0).toString();
        }
        // With no articles the loop would insert nothing and the report would run without
        // movements.
        QVERIFY(!codigos.isEmpty());
        // One line per article, numbered from 1, each with quantity 2 at 1.5, so 3.00 before any
        // other cost.
        for (int i = 0; i < codigos.size(); ++i)
            QVERIFY(testsupport::executa(
                e.bd(), QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, ARMAZEM_LS, TIPO_DOC_LS, "
                                       "NRDOC_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, DESC2_LS) "
                                       "VALUES (1, ?, '2005-06-01', 1, 23, '1', ?, 2, 1.5, 0, 0)"),
                {i + 1, codigos[i]}));
        testsupport::PromptRoteiro prompt;
        const QDate antes = ModMain::ctx().dDataTrabalho;
        ModMain::ctx().dDataTrabalho = QDate(2005, 6, 30);
        FrmInv w(e.bd());
        ModMain::ctx().dDataTrabalho = antes;
        w.show();
        QVERIFY(!w.botaoExportar()->isEnabled());
        const QString primeiro = veInv(w);
        QVERIFY2(primeiro.contains(QString::fromUtf8("Inventário acumulado á data 30-06-2005 com valorização ao preço de custo médio.")),
                 qPrintable(primeiro));
        QVERIFY2(primeiro.contains(QStringLiteral("(Todos)")), qPrintable(primeiro));
        QVERIFY(w.botaoExportar()->isEnabled());
        const QString segundo = veInv(w);
        // The whole text is compared, so a sum carried over from the first run would show up as a
        // difference.
        QCOMPARE(segundo, primeiro);
        // Row 2 is the totals-only listing, the one filtros() sees as SoTotais.
        w.CmbList->setCurrentRow(2);
        const QString totais = veInv(w);
        QVERIFY2(totais.contains(QStringLiteral("Total Geral:")), qPrintable(totais));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
    }
};

OVINTRA_SUITE(TstFrmInv)

} // namespace tst_frminv
#include "tst_frminv.moc"
