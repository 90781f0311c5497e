// The discount listing, the inactive customers and the external-layout listings, driven
// through their controls: ranges and refusals, the name searches, page breaks, the tabs of the
// external listings with a layout of the folder run and exported, refused layouts and a
// missing layout editor.
#include "base/ModMain.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/CondicoesTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/JanelaRelatorio.h"
#include "windows/listagens/FrmListDesc.h"
#include "windows/listagens/FrmListInactivos.h"
#include "windows/listagens/FrmListagens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

namespace tst_frmlistdesc {

// The PDF's text of the report a viewer shows (pages split by form feeds).
QString textoPdf(Relatorios::VisorRelatorio* visor)
{
    // Takes the viewer and not the window, since outrasConsultas reaches its viewer through the
    // report object while veEmPdf has a listing window. Failures come back as text, to be printed
    // by the check that misses its name.
    const auto doc = visor->documento();
    if (!doc || !doc->completo())
        return QStringLiteral("<no document>");
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("l.pdf"));
    QString erro;
    if (!Relatorios::Exportacao::pdf(*doc, pdf, &erro))
        return erro;
    QProcess p;
    // pdftotext ends every page with a form feed, which lets descontos count and split pages. The
    // output is read before the temporary folder is removed.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString veEmPdf(Janelas::JanelaListagem& w)
{
    // Watching starts before the click, so an end signalled during the click is not missed and
    // does not cost the full wait.
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    if (!fim.count() && !fim.wait(20000))
        return QStringLiteral("<no end: %1>").arg(w.relatorio()->erro());
    return textoPdf(w.visor());
}

void enter(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

// True only when the file opens and takes every byte. The file is closed on return, so the layout
// is complete on disk before a window looks for it.
bool escreve(const QString& caminho, const QByteArray& texto)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
}

// The comparison signs are escaped because the SQL sits inside XML. DISTINCT keeps a third party
// with several documents to one row. FLim prints the limits through CampoOL, giving the "de ... a
// ..." text checked later. outrasConsultas replaces the ORDER BY text literally, so the two must
// stay in step.
const char* const kLayoutTipo = R"(<relatorio nome="Terceiros">
  <dados>
    <sql>SELECT DISTINCT vrelter.CODTER, vrelter.NOMETER FROM vrelter
      INNER JOIN vrelcabstk ON vrelcabstk.TIPTER_S = vrelter.TIPOTER AND vrelcabstk.NRCLI_S = vrelter.CODTER
      WHERE vrelter.TIPOTER = :tipoter AND vrelcabstk.DATA_DOC_S &gt;= :datade AND vrelcabstk.DATA_DOC_S &lt;= :dataate
      ORDER BY vrelter.CODTER</sql>
  </dados>
  <seccao tipo="CabecalhoPagina" altura="300">
    <campo nome="FLim" script="CampoOL" chave="LIMITES" x="0" y="0" largura="5000" altura="300"/>
  </seccao>
  <seccao tipo="Detalhe" altura="250">
    <campo nome="FCod" campo="CODTER" x="0" y="0" largura="1000" altura="250"/>
    <campo nome="FNome" campo="NOMETER" x="1100" y="0" largura="4000" altura="250"/>
  </seccao>
</relatorio>)";

class TstFrmListDesc : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, also when a failed check has left the test
    // early.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void descontos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        // Emptying the table before the window is built leaves its country lists with no entries,
        // the case refused below.
        QVERIFY(testsupport::executa(e.bd(), QStringLiteral("DELETE FROM vrelpai")));
        {
            // No countries: the country range has no bounds and "Ver" is refused.
            FrmListDesc w(e.bd());
            w.show();
            QCOMPARE(w.CmbPais[0]->count(), 0);
            w.CmbList->setCurrentIndex(2);
            QVERIFY(w.CmbPais[0]->isVisible() && !w.TxtCod[0]->isVisible() && w.Label4[4]->isVisible());
            QSignalSpy falhou(w.relatorio(), &Janelas::JanelaRelatorio::falhou);
            QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
            QVERIFY(falhou.count() || falhou.wait(5000));
            QTRY_VERIFY(prompt.mostrou(QStringLiteral("Não é possível fazer listagens com intervalos nulos.")));
        }
        QVERIFY(testsupport::executa(e.bd(), QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER) VALUES (1, 'Portugal')")));
        QVERIFY(condicoesteste::descontos(e.bd()));
        // A new window is built once the countries are in place: its lists must now run from
        // "Espanha" to "Portugal".
        FrmListDesc w(e.bd());
        w.resize(1200, 800);
        w.show();
        QCOMPARE(w.CmbTipo->currentText(), QStringLiteral("CLI"));
        QCOMPARE(w.CmbPais[0]->currentText(), QStringLiteral("Espanha"));
        QCOMPARE(w.CmbPais[1]->currentText(), QStringLiteral("Portugal"));
        // The upper code follows the lower one; not the reverse.
        w.TxtCod[0]->setValue(120);
        QCOMPARE(w.TxtCod[1]->value(), 120);
        w.TxtCod[1]->setValue(130);
        QCOMPARE(w.TxtCod[0]->value(), 120);
        // The lower code must be set first. Changing it from 120 to 0 also moves the upper one to
        // 0, so the wide upper bound would be lost if it were written before.
        w.TxtCod[0]->setValue(0);
        w.TxtCod[1]->setValue(99999999);
        // Enter in a name box: the names of every type that begin with its text.
        w.CmbList->setCurrentIndex(1);
        // Setting the text alone does not search; Enter does. The list is then filled with the
        // match but the box is left without a text, unlike in the inactive customers window.
        w.TxtNome[0]->setEditText(QStringLiteral("Fo"));
        enter(w.TxtNome[0]->lineEdit());
        QCOMPARE(w.TxtNome[0]->count(), 1);
        QCOMPARE(w.TxtNome[0]->itemText(0), QStringLiteral("Fornecedor Um"));
        QVERIFY(w.TxtNome[0]->currentText().isEmpty());
        // An empty text is the beginning of every name, so all six come back.
        w.TxtNome[0]->setEditText(QString());
        enter(w.TxtNome[0]->lineEdit());
        QCOMPARE(w.TxtNome[0]->count(), 6);

        // By country, a page for each.
        w.CmbList->setCurrentIndex(2);
        w.CmbListDe->setCurrentIndex(1);
        w.Check1->setChecked(true);
        const QString texto = veEmPdf(w);
        // Two form feeds mean two pages, one per country. The split gives a third, empty part
        // after the last feed, which is not looked at.
        QCOMPARE(texto.count(QLatin1Char('\f')), 2);
        const QStringList paginas = texto.split(QLatin1Char('\f'));
        QVERIFY2(paginas[0].contains(QStringLiteral("Espanha")) && paginas[0].contains(QStringLiteral("O'Brien Lda")),
                 qPrintable(texto));
        // The discount is printed with a decimal comma and four decimals, on the page of the
        // customer's country.
        QVERIFY2(paginas[1].contains(QStringLiteral("Portugal")) && paginas[1].contains(QString::fromUtf8("Álvaro Dias"))
                     && paginas[1].contains(QStringLiteral("5,0000 %")),
                 qPrintable(texto));
        QVERIFY(w.botaoExportar()->isEnabled());

        // The type list is read again at each activation, keeping the type chosen.
        w.CmbTipo->setCurrentIndex(1);
        testsupport::executa(e.bd(), QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO) VALUES ('OUT', 'Outros', 'C')"));
        w.activa();
        QCOMPARE(w.CmbTipo->count(), 3);
        QCOMPARE(w.CmbTipo->currentText(), QStringLiteral("FOR"));
    }

    void inactivos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(condicoesteste::vendas(e.bd()));
        testsupport::PromptRoteiro prompt;
        const QDate antes = ModMain::ctx().dDataTrabalho;
        // The work date is fixed so that the days without sales are known numbers. It is put back
        // as soon as the report has been made, before the text is checked.
        ModMain::ctx().dDataTrabalho = QDate(2005, 6, 30);
        FrmListInactivos w(e.bd());
        w.resize(1200, 800);
        w.show();
        QCOMPARE(w.CmbTerceiro->currentText(), QStringLiteral("CLI"));
        QCOMPARE(w.txtNome[1]->currentText(), QStringLiteral("zzzzzzzz"));
        QVERIFY(w.TxtCod[0]->isVisible() && !w.txtNome[0]->isVisible());
        w.TxtCod[0]->setValue(3);
        QCOMPARE(w.TxtCod[1]->value(), 3);
        // As in descontos, the lower code goes first, because its change would drag the upper one
        // down with it.
        w.TxtCod[0]->setValue(0);
        w.TxtCod[1]->setValue(99999999);
        w.txtdias->setValue(90);
        const QString texto = veEmPdf(w);
        ModMain::ctx().dDataTrabalho = antes;
        // From 1 March to 30 June 2005 there are 30 + 30 + 31 + 30 = 121 days, more than the 90
        // asked for, so the customer is listed with that count.
        QVERIFY2(texto.contains(QString::fromUtf8("Álvaro Dias")) && texto.contains(QStringLiteral("01-03-2005"))
                     && texto.contains(QStringLiteral("121")),
                 qPrintable(texto));
        // The same sales data has a document of this customer between 1 and 15 May, as
        // outrasConsultas shows. That is at most 60 days before the work date, under the 90.
        QVERIFY2(!texto.contains(QString::fromUtf8("Évora")), qPrintable(texto));
        // Enter in a name box: the names of the type that begin with its text, the first shown.
        w.CmbPor->setCurrentIndex(1);
        QVERIFY(w.txtNome[0]->isVisible() && !w.TxtCod[0]->isVisible());
        // The apostrophe belongs to the text searched for and must not end a string in the query.
        w.txtNome[0]->setEditText(QStringLiteral("O'"));
        enter(w.txtNome[0]->lineEdit());
        QCOMPARE(w.txtNome[0]->currentText(), QStringLiteral("O'Brien Lda"));
        w.txtNome[0]->setEditText(QStringLiteral("Fo"));
        enter(w.txtNome[0]->lineEdit());
        QCOMPARE(w.txtNome[0]->count(), 0);   // a supplier is of another type
    }

    void outrasConsultas()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(condicoesteste::vendas(e.bd()));
        testsupport::PromptRoteiro prompt;
        // One folder holds the layouts; the other stands in for the program's own folder and stays
        // empty, so no layout editor is found there.
        QTemporaryDir pasta, programa;
        QVERIFY(escreve(pasta.filePath(QStringLiteral("terceiros.rpx")), kLayoutTipo));
        // The second layout is the first with another statement after the query. It sorts before
        // "terceiros.rpx", hence row 0 for this one and row 1 for the good one.
        QVERIFY(escreve(pasta.filePath(QStringLiteral("apaga.rpx")),
                        QByteArray(kLayoutTipo).replace("ORDER BY vrelter.CODTER", "ORDER BY vrelter.CODTER; DELETE FROM vrelter")));
        ModMain::Contexto& c = ModMain::ctx();
        // The whole context is copied, since folders and date are both changed, and it is assigned
        // back at the end. The changes come before the window is built, as its file list and dates
        // are checked right after.
        const ModMain::Contexto antes = c;
        c.sErpsDir = pasta.path();
        c.sMainDir = programa.path();
        c.dDataTrabalho = QDate(2005, 5, 15);

        FrmListagens w(e.bd());
        w.resize(1200, 800);
        w.show();
        QCOMPARE(w.FileL->count(), 2);
        QVERIFY(!w.cmdAnterior->isVisible() && w.cmdSeguinte->isVisible());
        // The default period runs from the first day of the work date's month to the work date
        // itself, here 1 to 15 May.
        QCOMPARE(w.TxtData[0]->date(), QDate(2005, 5, 1));
        QCOMPARE(w.TxtData[1]->date(), QDate(2005, 5, 15));
        QCOMPARE(w.CmbTipo->currentText(), QStringLiteral("CLI"));

        // The layout editor is missing, and so is the desktop's opener.
        w.FileL->setCurrentRow(1);
        {
            QTemporaryDir semProgramas;
            const QByteArray pathAntes = qgetenv("PATH");
            // The guard restores PATH at the end of this block. Without that, pdftotext could not
            // be found for the reports further down.
            const auto repoe = qScopeGuard([&] { qputenv("PATH", pathAntes); });
            qputenv("PATH", QFile::encodeName(semProgramas.path()));
            QTest::mouseClick(w.CmdEditar, Qt::LeftButton);
        }
        QVERIFY(prompt.mostrou(QStringLiteral("Não foi encontrado o editor de documentos!")));

        // The limits, then the report: CLI with documents from 2005-05-01 to 2005-05-15.
        QTest::mouseClick(w.cmdSeguinte, Qt::LeftButton);
        QCOMPARE(w.SSTab1->currentIndex(), 1);
        QVERIFY(w.cmdAnterior->isVisible() && w.cmdSeguinte->isVisible());
        // Arriving at the last tab starts the run, so the spy must be in place before this second
        // click.
        QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
        QTest::mouseClick(w.cmdSeguinte, Qt::LeftButton);
        QCOMPARE(w.SSTab1->currentIndex(), 2);
        QVERIFY(!w.cmdSeguinte->isVisible());
        QVERIFY(fim.count() || fim.wait(20000));
        QString texto = textoPdf(w.relatorio()->visor());
        QVERIFY2(texto.contains(QString::fromUtf8("Álvaro Dias")) && texto.contains(QString::fromUtf8("Évora Comercial"))
                     && texto.contains(QStringLiteral("de 01-05-2005 a 15-05-2005")),
                 qPrintable(texto));
        // This customer has no document inside the period, so the inner join leaves the name out.
        QVERIFY2(!texto.contains(QStringLiteral("O'Brien")), qPrintable(texto));
        QVERIFY(w.CmdEmail->isEnabled());

        // Back to the limits: another type lists nobody; the run is made anew on arrival.
        QTest::mouseClick(w.cmdAnterior, Qt::LeftButton);
        w.CmbTipo->setCurrentIndex(w.CmbTipo->findText(QStringLiteral("FOR")));
        // The first run's end is still counted. Without clearing it the wait would be skipped and
        // the text of the old report could be read.
        fim.clear();
        QTest::mouseClick(w.cmdSeguinte, Qt::LeftButton);
        QVERIFY(fim.count() || fim.wait(20000));
        texto = textoPdf(w.relatorio()->visor());
        QVERIFY2(!texto.contains(QString::fromUtf8("Álvaro Dias")), qPrintable(texto));
        // The limits can still be read after the run, and they are unchanged because only the type
        // was altered.
        QCOMPARE(Movimentos::CMod().CampoOL(QStringLiteral("LIMITES")).toString(), QStringLiteral("de 01-05-2005 a 15-05-2005"));

        // A layout with a second statement is refused with the reason; so is no layout.
        QTest::mouseClick(w.cmdAnterior, Qt::LeftButton);
        QTest::mouseClick(w.cmdAnterior, Qt::LeftButton);
        QVERIFY(!w.cmdAnterior->isVisible());
        w.FileL->setCurrentRow(0);
        QCOMPARE(w.layoutEscolhido(), QStringLiteral("apaga.rpx"));
        prompt.limpa();
        QSignalSpy falhou(w.relatorio(), &Janelas::JanelaRelatorio::falhou);
        // The tab is changed directly this time, without the button: the run starts on arrival,
        // whichever way the tab is reached.
        w.SSTab1->setCurrentIndex(2);
        QVERIFY(falhou.count() || falhou.wait(5000));
        QVERIFY2(falhou.at(0).at(0).toString().contains(QStringLiteral("apaga.rpx")), qPrintable(falhou.at(0).at(0).toString()));
        QTRY_VERIFY(!prompt.mostrados().isEmpty());
        w.SSTab1->setCurrentIndex(0);
        // Selection and current row are separate in a list widget, so both are cleared to leave no
        // layout chosen.
        w.FileL->clearSelection();
        w.FileL->setCurrentRow(-1);
        w.SSTab1->setCurrentIndex(2);
        // The spy still holds the refusal of "apaga.rpx", so the new one is the second: the count
        // must reach 2 and the reason is read at index 1.
        QVERIFY(falhou.count() == 2 || falhou.wait(5000));
        QVERIFY(falhou.at(1).at(0).toString().contains(QStringLiteral("Escolha a listagem")));
        c = antes;
    }
};

OVINTRA_SUITE(TstFrmListDesc)

} // namespace tst_frmlistdesc
#include "tst_frmlistdesc.moc"
