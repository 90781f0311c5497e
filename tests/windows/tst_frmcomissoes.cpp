// The commission windows driven through their controls: the defaults, the mode that disables
// the type range, the refusals of "Ver", and a run of each shown, exported to PDF and read back.
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/ComissoesTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/listagens/FrmDVend.h"
#include "windows/listagens/FrmDVendArt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmcomissoes {

using namespace comissoesteste;

// Passed to FrmDVend as its working date, which both of its date boxes must open on. A fixed day
// keeps those checks independent of the day the suite runs; FrmDVendArt takes no such date and
// opens on today.
const QDate kTrabalhoComissoes(2026, 3, 15);

// Clicks "Ver" and returns true once the report signals its end, or false after 20 seconds. It is
// for runs expected to go through; the refusals click the button directly, since they start no run
// to wait for.
bool veAteAoFimComissoes(Janelas::JanelaListagem& w)
{
    // The spy has to exist before the click. A short run may finish inside the click itself, and
    // then count() already holds the signal that wait() alone would sit out until its timeout.
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    return fim.count() || fim.wait(20000);
}

// The report's text through a PDF export (saved under OVINTRA_COMISSOES_SHOTS when it is set).
QString textoPdf(const Relatorios::Documento& doc, const QString& nome)
{
    // The folder is deleted when the function returns, so the PDF is read back before that. With
    // the variable set, the file goes to that folder instead and stays there.
    QTemporaryDir pasta;
    const QString destino = qEnvironmentVariable("OVINTRA_COMISSOES_SHOTS");
    const QString pdf = (destino.isEmpty() ? pasta.path() : destino) + QLatin1Char('/') + nome + QStringLiteral(".pdf");
    QString erro;
    // A failed export hands back its message as the text, so the caller's first contains() check
    // fails and prints the reason.
    if (!Relatorios::Exportacao::pdf(doc, pdf, &erro))
        return erro;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Without pdftotext the output is empty and the callers' text checks fail; they have no branch
    // for a missing tool.
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void guardaImagem(QWidget& w, const QString& nome)
{
    const QString destino = qEnvironmentVariable("OVINTRA_COMISSOES_SHOTS");
    if (!destino.isEmpty())
        w.grab().save(destino + QLatin1Char('/') + nome + QStringLiteral(".png"));
}

// Adds one document of seller 2 with two lines, the second without an article code. It is dated
// today because porArtigos leaves the window's default dates untouched. The && chain stops at the
// first insert that fails and returns false.
bool linhasArtigos(QSqlDatabase db)
{
    const QDate hoje = QDate::currentDate();
    return executa(db,
                   QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                  "NRCLI_S, NOME_CLIENTE_S, NRVEND_S, DESC1_S, DESC2_S, CAMBIO_S, MARCA_S, MOEDA_S) "
                                  "VALUES (40, 901, '40', ?, 'CLI', 1, 'Cliente 1', 2, 50, 25, 1, 0, 1)"),
                   {hoje})
        && linha(db, {40, 1, "A1", "Artigo Um", 1, 100, 1})
        && linha(db, {40, 2, "", "Texto livre", 1, 80, 10});
}

// Each slot builds its own company, then the scripted prompt, then the window. Locals are
// destroyed in reverse, so the window goes while its database and the prompt still exist.
class TstFrmComissoes : public QObject {
    Q_OBJECT
private slots:
    void porDocumentos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(base(e.bd()));
        QVERIFY(documento(e.bd(), {1, 901, "9", 2, 1, 120, 100, 5, 1.0, 0, 1, 10, 10}));
        QVERIFY(documento(e.bd(), {2, 902, "1", 4, 2, 50, 50, 10, 1.0, 0, 2}));
        QVERIFY(documento(e.bd(), {3, 901, "8", 4, 2, 0, 0, 0, 1.0, 1, 2}));
        testsupport::PromptRoteiro prompt;
        // Integer division: the size passed is 1066 by 800.
        FrmDVend w(e.bd(), QSize(16000 / 15, 12000 / 15), kTrabalhoComissoes);
        QCOMPARE(w.windowTitle(), QStringLiteral("Comissões de vendedores (por documentos)"));
        QCOMPARE(w.TxtDaData->date(), kTrabalhoComissoes);
        QCOMPARE(w.TxtAData->date(), kTrabalhoComissoes);
        QCOMPARE(w.cmbTMov->currentText(), QStringLiteral("Facturados"));
        QVERIFY(w.CImp->isChecked());
        QCOMPARE(w.CmbCamb->findText(QStringLiteral("Nenhum")), -1);
        // The sales types of the four kinds only; the names sorted.
        QVERIFY(w.CmbDoTipo->findData(901) >= 0 && w.CmbDoTipo->findData(902) >= 0);
        QVERIFY(w.CmbDoTipo->findData(903) < 0 && w.CmbDoTipo->findData(905) < 0);
        // The seller range opens on the first and last of the sorted names, so an untouched range
        // spans the whole list.
        QCOMPARE(w.CmbDoNome->currentText(), QStringLiteral("Ana"));
        QCOMPARE(w.CmbAoNome->currentText(), QStringLiteral("O'Neil"));
        w.cmbTMov->setCurrentIndex(1);
        QVERIFY(!w.CmbDoTipo->isEnabled() && !w.CmbAoTipo->isEnabled());
        // Back to the invoiced mode, which the refusal and the run below both use.
        w.cmbTMov->setCurrentIndex(0);
        QVERIFY(w.CmbDoTipo->isEnabled());

        // No currency selected: refused, nothing runs.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.CmbCamb->setCurrentIndex(-1);
        QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
        QTRY_VERIFY(prompt.mostrou(QStringLiteral("ATENÇÃO! Não seleccionou a moeda da listagem!")));
        QVERIFY(!w.visor()->temRelatorio());

        // The currency is picked by its code, not its position, which undoes the -1 that caused
        // the refusal.
        w.CmbCamb->setCurrentIndex(w.CmbCamb->findData(1));
        // Only the start moves, so the range runs from 1 to 15 March 2026.
        w.TxtDaData->setDate(QDate(2026, 3, 1));
        QVERIFY(veAteAoFimComissoes(w));
        const auto doc = w.visor()->documento();
        // A failed QVERIFY leaves the slot, so the dereference of doc below is reached only with a
        // complete report.
        QVERIFY(doc && doc->completo());
        QVERIFY(w.botaoExportar()->isEnabled());
        guardaImagem(w, QStringLiteral("frmdvend"));
        const QString texto = textoPdf(*doc, QStringLiteral("comissoes-documentos"));
        QVERIFY2(texto.contains(QStringLiteral("Comissões de vendedores")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("O'Neil (2)")), qPrintable(texto));
        // The minus sign is part of the check: a plain 5,00 EUR would not match.
        QVERIFY(texto.contains(QStringLiteral("-5,00 EUR")));
        QVERIFY(texto.contains(QStringLiteral("anulado")));
        QVERIFY(texto.contains(QStringLiteral("Total Vendedor:")));
    }

    // Without sales types the invoiced mode refuses; the collected mode needs none.
    void semTipos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(base(e.bd()));
        // The types are deleted before the window is built, and its type list must then come up
        // empty.
        QVERIFY(executa(e.bd(), QStringLiteral("DELETE FROM vreldocstk")));
        testsupport::PromptRoteiro prompt;
        FrmDVend w(e.bd(), {}, kTrabalhoComissoes);
        // With a currency chosen, the missing types are what is left to refuse.
        w.CmbCamb->setCurrentIndex(0);
        w.show();
        QCOMPARE(w.CmbDoTipo->count(), 0);
        QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
        QTRY_VERIFY(prompt.mostrou(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!")));
        QVERIFY(!w.visor()->temRelatorio());
        prompt.limpa();
        w.cmbTMov->setCurrentIndex(1);
        QVERIFY(veAteAoFimComissoes(w));
        // This slot adds no documents of its own, yet the run must still end with a report to
        // show.
        QVERIFY(w.visor()->temRelatorio());
    }

    void porArtigos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(base(e.bd()));
        QVERIFY(linhasArtigos(e.bd()));
        // This one article plus the empty entry make the count of 2 expected below.
        QVERIFY(executa(e.bd(), QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME) VALUES ('A1', 'Artigo Um')")));
        testsupport::PromptRoteiro prompt;
        FrmDVendArt w(e.bd(), QSize(16000 / 15, 12000 / 15));
        QCOMPARE(w.windowTitle(), QStringLiteral("Comissões de vendedores (por artigos)"));
        QCOMPARE(w.TxtDaData->date(), QDate::currentDate());
        QCOMPARE(w.cmbTMov->currentText(), QStringLiteral("Todos"));
        // The article lists begin with the empty entry, no bound, selected in both.
        QCOMPARE(w.TxtDoArt->count(), 2);
        QCOMPARE(w.TxtDoArt->currentIndex(), 0);
        QCOMPARE(w.TxtAoArt->currentText(), QString());
        QCOMPARE(w.cmbAgrupar->currentIndex(), -1);
        QVERIFY(!w.CkTot->isChecked() && w.CImp->isChecked());
        w.CmbCamb->setCurrentIndex(w.CmbCamb->findData(1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(veAteAoFimComissoes(w));
        const auto doc = w.visor()->documento();
        QVERIFY(doc && doc->completo());
        guardaImagem(w, QStringLiteral("frmdvendart"));
        const QString texto = textoPdf(*doc, QStringLiteral("comissoes-artigos"));
        QVERIFY2(texto.contains(QStringLiteral("Comissões de vendedores/artigos")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Texto livre")), qPrintable(texto));
        // The document's discounts of 50 and 25 apply one after the other: 100 x 0.5 x 0.75 =
        // 37.5, and 1% of it is 0.375, printed 0,38. The free-text line gives 80 x 0.5 x 0.75 =
        // 30, and 10% of it is 3.00. Together they make the 3,38 checked below, so a total that
        // skipped the line without an article would fail.
        QVERIFY(texto.contains(QStringLiteral("0,38 EUR")));
        QVERIFY(texto.contains(QStringLiteral("Total vendedor:")));   // "final" prints with a ligature
        QVERIFY(texto.contains(QStringLiteral("3,38 EUR")));
        QVERIFY(texto.contains(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
        // Landscape.
        QVERIFY(doc->paginas() >= 1);
    }
};

OVINTRA_SUITE(TstFrmComissoes)

} // namespace tst_frmcomissoes
#include "tst_frmcomissoes.moc"
