// The journal windows driven through their controls: the defaults from the working date, the
// movement-type refill, the refusals of "Ver", "Exportar" waiting for a complete run, a long
// run shown from its first page and cancelled, and the external layout's name kept per company.
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "data/ModBD.h"
#include "data/listagens/Diarios.h"
#include "support/DiariosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/listagens/FrmDCli.h"
#include "windows/listagens/FrmDDocs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmdiarios {

using namespace diariosteste;

// A day in mid-month keeps the two default dates apart: the range starts on 1 March and ends here,
// so a start wrongly taken from the working date would show.
const QDate kTrabalho(2026, 3, 15);

// "Ver" and the wait for the run's end.
bool veAteAoFim(Janelas::JanelaListagem& w)
{
    // Connected before the click, so an end signalled during the click is still counted; waiting
    // only for a later signal would then time out after 20 seconds.
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    return fim.count() || fim.wait(20000);
}

// The windows are built directly from a database, an optional size and the working date, with no
// main window. Each test opens its own company, so rows added or deleted in one do not reach the
// next.
class TstFrmDiarios : public QObject {
    Q_OBJECT
private slots:
    void predefinicoes()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(tipos(e.bd()));
        FrmDDocs d(e.bd(), {}, kTrabalho);
        QCOMPARE(d.TxtDaData->date(), QDate(2026, 3, 1));
        QCOMPARE(d.TxtAData->date(), kTrabalho);
        QCOMPARE(d.cmbTMov->currentText(), QStringLiteral("Venda"));
        QCOMPARE(d.CmbCamb->itemText(0), QStringLiteral("Nenhum"));
        QCOMPARE(d.CmbCamb->currentIndex(), 0);
        QCOMPARE(d.CmbCamb->count(), 3);
        QCOMPARE(d.CmbDoTipo->currentIndex(), 0);
        QCOMPARE(d.CmbAoTipo->currentIndex(), d.CmbAoTipo->count() - 1);
        QCOMPARE(d.TxtAoNumero->text(), QStringLiteral("999999999999"));
        // Real key presses, so the box's own handling runs. The upper number follows the lower
        // one: typing 5 replaces the twelve nines with 5, which narrows the range to a single
        // document.
        QTest::keyClicks(d.TxtDoNumero, QStringLiteral("5"));
        QCOMPARE(d.TxtAoNumero->text(), QStringLiteral("5"));
        QVERIFY(!d.botaoExportar()->isEnabled());

        FrmDCli c(e.bd(), {}, kTrabalho);
        QCOMPARE(c.TxtDaData->date(), QDate(2026, 3, 1));
        QCOMPARE(c.cmbTMov->currentText(), QStringLiteral("Todos"));
        QCOMPARE(c.cmbTMov->count(), 11);
        QCOMPARE(c.CmbListar->currentText(), QStringLiteral("Número"));
        QCOMPARE(c.TxtAoNumero->value(), 999999);
        // A run of z stands as the upper limit, so that ordinary names sort before it and the
        // default range leaves none of them out.
        QCOMPARE(c.CmbAoNome->text(), QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzz"));
        QVERIFY(c.CImp->isChecked());
        QCOMPARE(c.CmbTipo->currentIndex(), 0);
        // Each type once in each list.
        const auto todos = Listagens::leTiposDocumento(e.bd());
        QVERIFY(todos);
        // Compared with the types read straight from the database: a refill that added to a list
        // without emptying it first would give a larger count.
        QCOMPARE(c.CmbDoTipo->count(), todos->size());
        c.TxtDoNumero->setValue(7);
        // The upper limit drops from 999999 to 7 along with the lower one, the same rule as in the
        // other window.
        QCOMPARE(c.TxtAoNumero->value(), 7);
        // The third party search (F9, codes 10 and 11) writes the chosen code into each box and
        // lists the type shown.
        using Janelas::DialogoPesquisa;
        const Janelas::Escolha esc{QStringLiteral("CLI"), 3, QStringLiteral("O'Brien Lda"), {}};
        // Code 10 writes to the lower box and 11 to the upper. The order matters, since a change
        // of the lower box carries the upper one with it: written last, the 3 would replace the 9.
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::Localiza, {&c, 10}, esc));
        QCOMPARE(c.TxtDoNumero->value(), 3);
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::Localiza, {&c, 11}, {QStringLiteral("CLI"), 9, {}, {}}));
        QCOMPARE(c.TxtAoNumero->value(), 9);
        QCOMPARE(Janelas::tipoDaChamada(DialogoPesquisa::Localiza, {&c, 10}).toString(), c.CmbTipo->currentText());
        // "Recibos" refills both lists with the receipts' types only.
        c.cmbTMov->setCurrentIndex(9);
        // findData gives -1 for a missing code and 0 is a valid first position, hence ">= 0" for
        // the type that must be there and "< 0" for the one that must not.
        QVERIFY(c.CmbDoTipo->findData(903) >= 0);
        QVERIFY(c.CmbDoTipo->findData(901) < 0);
        QCOMPARE(c.CmbAoTipo->count(), c.CmbDoTipo->count());
        QCOMPARE(c.CmbAoTipo->currentIndex(), c.CmbAoTipo->count() - 1);
    }

    // Empty type lists refuse "Ver" with the message; nothing runs.
    void semTipos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        // Emptied before either window is built, so both start with no types to offer.
        QVERIFY(executa(e.bd(), QStringLiteral("DELETE FROM vreldocstk")));
        testsupport::PromptRoteiro prompt;
        FrmDCli c(e.bd(), {}, kTrabalho);
        c.show();
        QCOMPARE(c.CmbDoTipo->count(), 0);
        QTest::mouseClick(c.botaoVer(), Qt::LeftButton);
        QTRY_VERIFY(prompt.mostrou(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!")));
        QVERIFY(!c.visor()->temRelatorio());
        FrmDDocs d(e.bd(), {}, kTrabalho);
        d.show();
        // Both windows refuse with the same text. Without clearing, the message left by the first
        // window would satisfy the check meant for the second.
        prompt.limpa();
        QTest::mouseClick(d.botaoVer(), Qt::LeftButton);
        QTRY_VERIFY(prompt.mostrou(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!")));
    }

    void diarioDocumentos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(tipos(e.bd()));
        QVERIFY(documentos(e.bd()));
        // Integer division makes this 1066 by 800 pixels.
        FrmDDocs d(e.bd(), QSize(16000 / 15, 12000 / 15), kTrabalho);
        // Chosen by type code through the item data, so the range 901 to 903 holds wherever those
        // types stand in the lists.
        d.CmbDoTipo->setCurrentIndex(d.CmbDoTipo->findData(901));
        d.CmbAoTipo->setCurrentIndex(d.CmbAoTipo->findData(903));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(veAteAoFim(d));
        QVERIFY(d.botaoExportar()->isEnabled());
        const auto doc = d.visor()->documento();
        QVERIFY(doc && doc->completo());
        QTemporaryDir pasta;
        const QString destino = qEnvironmentVariable("OVINTRA_DIARIOS_SHOTS");
        const QString pdf = destino.isEmpty() ? pasta.filePath(QStringLiteral("d.pdf"))
                                              : destino + QStringLiteral("/diario-documentos.pdf");
        QString erro;
        // The finished document is exported directly, without the export dialog, and the
        // exporter's own error text is shown if it fails.
        QVERIFY2(Relatorios::Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(texto.contains(QStringLiteral("Diário de documentos")), qPrintable(texto));
        // The label covers the cancelled document's zeros; the PDF's text holds both.
        QVERIFY2(texto.contains(QStringLiteral("anulado")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Total Final:")));
        if (!destino.isEmpty())
            d.grab().save(destino + QStringLiteral("/frmddocs.png"));
    }

    // A long run: page 1 in the viewer before the run ends; "Cancelar" stops it.
    void corridaLonga()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        // One transaction for all 6000 documents: committed one by one, they would make the
        // preparation far slower.
        QVERIFY(db.transaction());
        for (int i = 1; i <= 6000; ++i) {
            CabDiario c{100 + i, 901, "", 1 + i % 14, 10, 12.3, {{10, 23, 2.3}}};
            // c.numero only points into this array, so the array has to stay alive and unchanged
            // until cabecalho has returned. A temporary in its place would leave the pointer
            // dangling.
            const QByteArray numero = QByteArray::number(i);
            c.numero = numero.constData();
            QVERIFY(cabecalho(db, c));
        }
        QVERIFY(db.commit());
        testsupport::PromptRoteiro prompt;
        FrmDDocs d(db, {}, kTrabalho);
        d.CmbDoTipo->setCurrentIndex(d.CmbDoTipo->findData(901));
        d.CmbAoTipo->setCurrentIndex(d.CmbAoTipo->findData(901));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QSignalSpy cancelada(d.relatorio(), &Janelas::JanelaRelatorio::cancelada);
        QTest::mouseClick(d.botaoVer(), Qt::LeftButton);
        // Events keep running while this polls, and it ends as soon as the viewer has a report.
        // The checks that follow must come straight after, while the 6000 documents still keep the
        // run going.
        QTRY_VERIFY_WITH_TIMEOUT(d.visor()->temRelatorio(), 10000);
        QVERIFY(d.relatorio()->aCorrer());
        QVERIFY(!d.visor()->documento()->completo());
        QVERIFY(d.visor()->documento()->paginas() >= 1);
        QVERIFY(!d.botaoExportar()->isEnabled());
        QTest::mouseClick(d.relatorio()->botaoCancelar(), Qt::LeftButton);
        // Checked without waiting: the cancel signal has to be sent while the click is being
        // handled, and once only.
        QCOMPARE(cancelada.count(), 1);
        QVERIFY(!d.relatorio()->aCorrer());
        // Stopping is not completing: the pages already shown are part of a report, so it still
        // cannot be exported.
        QVERIFY(!d.botaoExportar()->isEnabled());
    }

    // The external layout's name survives closing and reopening, for its company only.
    void formatoPorEmpresa()
    {
        testsupport::PromptRoteiro prompt;
        {
            testsupport::EmpresaTeste e;
            QVERIFY(e.aberta());
            {
                // The inner block closes and destroys the first window, so the next one can only
                // get the name from what was stored.
                FrmDCli c(e.bd(), {}, kTrabalho);
                QVERIFY(c.txtRPX->text().isEmpty());
                // Only the file name is kept, so "/pasta/Resumo d'O.rpx" comes back as "Resumo
                // d'O.rpx". The apostrophe would break a statement that put the name between
                // quotes unescaped.
                c.txtRPX->setText(QStringLiteral("/pasta/Resumo d'O.rpx"));
                c.close();
            }
            FrmDCli c(e.bd(), {}, kTrabalho);
            QCOMPARE(c.txtRPX->text(), QStringLiteral("Resumo d'O.rpx"));
            c.show();
            // A layout that is not in the layouts folder is refused with the message.
            QTest::mouseClick(c.botaoVer(), Qt::LeftButton);
            QTRY_VERIFY(prompt.mostrou(
                QStringLiteral("Atenção! Formato externo inválido. Verifique se o formato está correcto.")));
            QVERIFY(!c.visor()->temRelatorio());
        }
        // A different company, opened after the first one and its window are gone; the name stored
        // for the first must not appear here.
        testsupport::EmpresaTeste outra(QStringLiteral("sqlite"), false, 2);
        QVERIFY(outra.aberta());
        FrmDCli c(outra.bd(), {}, kTrabalho);
        QVERIFY(c.txtRPX->text().isEmpty());
    }
};

OVINTRA_SUITE(TstFrmDiarios)

} // namespace tst_frmdiarios
#include "tst_frmdiarios.moc"
