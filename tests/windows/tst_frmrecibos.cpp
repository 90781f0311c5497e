// The receipt window on a fixture company (SQLite and MariaDB, OVINTRA_USES_MARIADB): a
// customer with two invoices stored through the save service gets a receipt that settles one
// fully and the other partly through the line editor, posted to the treasury and printed to PDF
// through the type's default layout; the open items then show the rest.
#include "data/RecibosTeste.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "platform/grelhas/Grelha.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "windows/Alteracoes.h"
#include "windows/recibos/FrmRecibos.h"
#include "windows/recibos/FrmRecibosAltera.h"
#include "data/recibos/ImpressaoLiquidacoes.h"
#include "data/recibos/RecibosGuardados.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tst_frmrecibos {

using testsupport::conta;
using testsupport::valor;

namespace {

// A pause for a screenshot when OVINTRA_PAUSA_ECRA names milliseconds (a run under Xvfb).
void pausaParaEcra()
{
    if (const int ms = qEnvironmentVariableIntValue("OVINTRA_PAUSA_ECRA"); ms > 0)
        QTest::qWait(ms);
}

} // namespace

class TstFrmRecibos : public QObject {
    Q_OBJECT
private slots:
    void reciboCompleto_data() { testsupport::linhasTiposBD(); }
    void reciboCompleto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        ModMain::ctx().dDataTrabalho = testerec::kData;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1, 10.0);
        const QString f1 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100, testerec::kData, 10.0);
        const QString f2 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 250);
        testsupport::PromptRoteiro prompt;

        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("recibo.pdf"));
        QString impresso;
        auto* w = new FrmRecibos(db, tes);
        w->defineTipoDocumento(testerec::kRecibo, QStringLiteral("(RC ) Recibo"));
        w->defineImpressao([&](int tipoDoc, const QString& texto, const QString& numero, const QString& layout) {
            Movimentos::OpcoesEmissao o;
            o.pastaLayouts = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts");
            const QVariant chave = valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                                         {tipoDoc, numero});
            const Resultado r = Movimentos::ImprimeDocumento(chave, 1, layout, QStringLiteral("@"), qint16(tipoDoc), numero, texto, pdf, o);
            impresso = r ? numero : r.mensagem;
        });
        w->Novo();
        w->show();
        QCOMPARE(w->TxtCod->text(), QStringLiteral("2024000001"));
        QCOMPARE(w->CmbTipo->currentText(), QStringLiteral("CLI"));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("Recibo Nº 2024000001")));
        // The proposed number follows the date while the receipt is new.
        w->TxtData->setDate(QDate(2025, 1, 2));
        QCOMPARE(w->TxtCod->text(), QStringLiteral("2025000001"));
        w->TxtData->setDate(testerec::kData);

        w->TxtCli->setText(QStringLiteral("1"));
        w->BuscaNome();
        QCOMPARE(w->CmbNome->currentText(), QStringLiteral("Terceiro 1"));
        QCOMPARE(w->LMda->text(), QStringLiteral("EUR"));
        QCOMPARE(w->FGrid->modelo()->rowCount(), 2);

        // The first invoice, with its withholding proposed; then the second.
        w->tomaItem(0);
        QCOMPARE(w->linhas().size(), 1);
        QCOMPARE(w->linhas().at(0).item.sNumero, f1);
        QCOMPARE(w->linhas().at(0).retencao, std::optional<double>(10.0));
        QCOMPARE(w->linhas().at(0).dblRecebido, 90.0);
        QCOMPARE(w->FGrid->modelo()->rowCount(), 1);
        QVERIFY(!w->CmdCli->isEnabled());
        w->tomaItem(0);
        QCOMPARE(w->linhas().size(), 2);
        QCOMPARE(w->FGrid->modelo()->rowCount(), 0);
        QCOMPARE(w->TxtTot->text(), QStringLiteral("340,00"));

        // The line editor: 300 received is refused, 40 is written into the line.
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<FrmRecibosAltera*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->TxtVRec->text(), QStringLiteral("250,00"));
            // Opened from "Valor Rec.", the cursor is in the amount received, its figure
            // selected: what is typed replaces it, and the discount stays as it was.
            QTRY_COMPARE(QApplication::focusWidget(), d->TxtVRec);
            QCOMPARE(d->TxtVRec->selectedText(), QStringLiteral("250,00"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
            QCOMPARE(d->TxtVRec->text(), QStringLiteral("300"));
            QCOMPARE(d->TxtPDesc->text(), QStringLiteral("0,00"));
            QCOMPARE(d->TxtVDesc->text(), QStringLiteral("0,00"));
            QTest::mouseClick(d->CmdAlterar, Qt::LeftButton);
            QVERIFY(prompt.mostrou(Recibos::kTextoRecebidoSuperior));
            d->TxtVRec->setText(QStringLiteral("40"));
            QTest::mouseClick(d->CmdAlterar, Qt::LeftButton);
            QTest::mouseClick(d->CmdFechar, Qt::LeftButton);
        });
        // Double-click on the line's "Valor Rec.".
        {
            QTableView* t = w->RGrid->tabela();
            int coluna = -1;
            for (int c = 0; c < t->model()->columnCount(); ++c)
                if (t->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Valor Rec."))
                    coluna = c;
            QVERIFY(coluna >= 0);
            const QModelIndex i = t->model()->index(1, coluna);
            t->scrollTo(i);
            const QPoint p = t->visualRect(i).center();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
        }
        QCOMPARE(w->linhas().at(1).dblRecebido, 40.0);
        QCOMPARE(w->TxtTot->text(), QStringLiteral("130,00"));
        // Reloaded, the open items leave out the items already in the lines.
        w->Pend();
        QCOMPARE(w->FGrid->modelo()->rowCount(), 0);
        pausaParaEcra();

        // The treasury: bank 2, its account 20; the cheque number writes the remarks.
        w->TabStrip1->setCurrentIndex(1);
        w->CmbBan->setCurrentIndex(w->CmbBan->findData(2));
        QCOMPARE(w->CmbConta->currentData().toInt(), 20);
        w->TxtNumChq->setText(QStringLiteral("123"));
        QCOMPARE(w->TxtObs->toPlainText(), QStringLiteral("Cheque nº 123 s/ "));
        pausaParaEcra();

        w->Abar_ToolClick(FrmRecibos::IdGuardar, QStringLiteral("Guardar"));
        QCOMPARE(impresso, QStringLiteral("2024000001"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(4) == "%PDF");
        // A new receipt with numeric keys: the window starts the next one.
        QCOMPARE(w->TxtCod->text(), QStringLiteral("2024000002"));
        QVERIFY(w->linhas().isEmpty());

        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1007 AND MV_NDOC_AB = ?"), {f1}).toDouble(),
                 100.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1007 AND MV_NDOC_AB = ?"), {f2}).toDouble(),
                 40.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_TRG FROM vrelmov WHERE MV_CDL = 1007 AND MV_NDOC_AB = ?"), {f2}).toInt(), 1);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Valor FROM movs")).toDouble(), 130.0);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Numero FROM movs")).toString(), QStringLiteral("123"));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates")), 2);

        // The open items show the rest of the second invoice.
        w->TxtCli->setText(QStringLiteral("1"));
        w->BuscaNome();
        QCOMPARE(w->FGrid->modelo()->rowCount(), 1);
        QCOMPARE(w->pendentes().first().id.sNumero, f2);
        QCOMPARE(w->pendentes().first().dblPendente, 210.0);

        // Taking the item and removing the line lists it again, once.
        w->tomaItem(0);
        QCOMPARE(w->FGrid->modelo()->rowCount(), 0);
        w->cmdEliminarL->click();
        QVERIFY(w->linhas().isEmpty());
        QCOMPARE(w->FGrid->modelo()->rowCount(), 1);
        QCOMPARE(w->TxtTot->text(), QStringLiteral("0,00"));
        w->close();
    }

    // A stored receipt opened as the register opens it: header, lines, total and treasury tab;
    // printed one job per copy; a changed number refuses the delete; deleting cancels it and
    // closes the window, and opened again it shows "Anulado".
    void reciboGuardado_data() { testsupport::linhasTiposBD(); }
    void reciboGuardado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        ModMain::ctx().dDataTrabalho = testerec::kData;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1, 10.0);
        const QString f1 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const QString f2 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 250);
        const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        Recibos::LinhaRecibo l2 = Recibos::linhaDeItem(itens->at(1));
        l2.dblRecebido = 40;
        Recibos::ReciboAGravar r = testerec::recibo(1, {Recibos::linhaDeItem(itens->at(0)), l2});
        r.sObs = QStringLiteral("Observações guardadas");
        r.tesouraria = {20, 1, 6, QStringLiteral("777"), testerec::kData.addDays(3), 0};
        const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
        OVINTRA_VERIFICA(g);
        QVERIFY(g.iMovimento > 0);
        QVERIFY(QFile::copy(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/recibo.rpx"),
                            empresa.instalacao().pastaLayouts() + QStringLiteral("/recibo.rpx")));
        ModMain::ctx().sErpsDir = empresa.instalacao().pastaLayouts();
        testsupport::PromptRoteiro prompt;

        const auto abre = [&] {
            auto* w = new FrmRecibos(db, tes);
            w->defineTipoDocumento(testerec::kRecibo, QStringLiteral("(RC ) Recibo"));
            w->abreGuardado(r.vChave, r.sNumero);
            w->show();
            return QPointer<FrmRecibos>(w);
        };
        QPointer<FrmRecibos> w = abre();
        QCOMPARE(w->TxtCod->text(), r.sNumero);
        QVERIFY(w->LAnul->isHidden());
        QCOMPARE(w->TxtCli->text(), QStringLiteral("1"));
        QCOMPARE(w->CmbNome->currentText(), QStringLiteral("Terceiro 1"));
        QCOMPARE(w->LMda->text(), QStringLiteral("EUR"));
        QCOMPARE(w->txtPRet->text(), QStringLiteral("10"));
        QVERIFY(!w->CmdCli->isEnabled());
        QCOMPARE(w->linhas().size(), 2);
        QCOMPARE(w->linhas().at(0).item.sNumero, f1);
        QCOMPARE(w->linhas().at(1).item.sNumero, f2);
        QCOMPARE(w->RGrid->modelo()->rowCount(), 2);
        QCOMPARE(w->TxtTot->text(), QStringLiteral("140,00"));
        // The rest of the second invoice is open.
        QCOMPARE(w->FGrid->modelo()->rowCount(), 1);
        QCOMPARE(w->labDorsa->text(), QString::number(g.iMovimento));
        QCOMPARE(w->CmbBan->currentData().toInt(), 2);
        QCOMPARE(w->CmbConta->currentData().toInt(), 20);
        QCOMPARE(w->CmbCateg->currentData().toInt(), 1);
        QCOMPARE(w->CmbSCateg->currentData().toInt(), 6);
        QCOMPARE(w->TxtNumChq->text(), QStringLiteral("777"));
        QCOMPARE(w->txtDataGte->date(), testerec::kData.addDays(3));
        QVERIFY(w->labConf->isHidden());
        QCOMPARE(w->TxtObs->toPlainText(), QStringLiteral("Observações guardadas"));
        w->TabStrip1->setCurrentIndex(0);
        pausaParaEcra();

        // Two copies of the type, each a job of its own with its copy name.
        QTemporaryDir saida;
        QStringList trabalhos;
        Movimentos::OpcoesEmissao o;
        o.criaImpressora = [&](const QString&) -> ResultadoDe<std::unique_ptr<QPrinter>> {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            trabalhos << saida.filePath(QStringLiteral("via%1.pdf").arg(trabalhos.size() + 1));
            p->setOutputFileName(trabalhos.last());
            return p;
        };
        w->defineOpcoesImpressao(o, QString());
        w->Imprimir();
        QCOMPARE(prompt.ultimoTexto(), Recibos::kTextoEnviado);
        QCOMPARE(trabalhos.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {trabalhos[i], QStringLiteral("-")});
            QVERIFY(p.waitForFinished(30000));
            const QString texto = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(texto.contains(i == 0 ? QStringLiteral("Original") : QStringLiteral("Duplicado")), qPrintable(texto));
        }
        // No copies: told, and nothing said to be printed.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_VIAS = 0 WHERE DOC_COD = 7"));
        prompt.limpa();
        w->Imprimir();
        QCOMPARE(trabalhos.size(), 2);
        QVERIFY(!prompt.mostrou(Recibos::kTextoEnviado));

        // A number typed over: refused, the window stays.
        w->TxtCod->setText(QStringLiteral("99"));
        w->Eliminar();
        QCOMPARE(prompt.ultimoTexto(), Recibos::kTextoAlteradoEliminar);
        QVERIFY(w && w->isVisible());
        w->TxtCod->setText(r.sNumero);

        // Yes: cancelled, the items open again, the treasury movement gone, the window closed.
        prompt.responde(Prompt::Sim);
        w->Eliminar();
        QCOMPARE(prompt.ultimoTexto(), Recibos::kTextoPerguntaEliminar);
        QVERIFY(!w || !w->isVisible());
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.vChave}).toInt(), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1007")), 0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        w = abre();
        QVERIFY(!w->LAnul->isHidden());
        QCOMPARE(w->FGrid->modelo()->rowCount(), 2);
        QVERIFY(w->labDorsa->text().isEmpty());
        pausaParaEcra();
        // The customer's "..." is the mouse's (Tab passes it by); Esc closes the window.
        QCOMPARE(w->CmdCli->focusPolicy(), Qt::NoFocus);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->TxtObs, Qt::Key_Escape);
        QVERIFY(!w || !w->isVisible());
    }

    // A receipt just saved is the stored receipt: its print dialog left with Esc, the window
    // goes on to the next receipt (numeric keys) or closes (GUID keys) without asking about
    // unsaved work, and the receipt is stored once.
    void reciboGravadoSaiDaImpressao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const char* t : {"sqlite", "mariadb"})
            for (const bool g : {false, true})
                QTest::addRow("%s%s", t, g ? "-guid" : "") << QString::fromLatin1(t) << g;
    }
    void reciboGravadoSaiDaImpressao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        ModMain::ctx().dDataTrabalho = testerec::kData;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        QVERIFY(QFile::copy(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/recibo.rpx"),
                            empresa.instalacao().pastaLayouts() + QStringLiteral("/recibo.rpx")));
        ModMain::ctx().sErpsDir = empresa.instalacao().pastaLayouts();
        testsupport::PromptRoteiro prompt;

        QPointer<FrmRecibos> w = new FrmRecibos(db, tes);
        w->defineTipoDocumento(testerec::kRecibo, QStringLiteral("(RC ) Recibo"));
        w->Novo();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Typed as a user types: the customer's code, its open item taken, a remark.
        w->TxtCli->setFocus();
        w->TxtCli->selectAll();
        QTest::keyClicks(w->TxtCli, QStringLiteral("1"));
        w->BuscaNome();
        w->tomaItem(0);
        w->TxtObs->setFocus();
        QTest::keyClicks(w->TxtObs, QStringLiteral("Pago em dinheiro"));
        const QString numero = w->TxtCod->text();

        // The print dialog after the save, left with Esc.
        bool viuImpressao = false;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            QWidget* d = QApplication::activeModalWidget();
            viuImpressao = d->objectName() == QLatin1String("FrmDocPrint") || d->inherits("FrmDocPrint");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        prompt.limpa();
        w->Abar_ToolClick(FrmRecibos::IdGuardar, QStringLiteral("Guardar"));
        QVERIFY(viuImpressao);
        QVERIFY2(!prompt.mostrou(Janelas::Alteracoes::kPergunta), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                       {testerec::kRecibo, numero}),
                 1);
        if (guid) {
            QTRY_VERIFY(!w || !w->isVisible());
            return;
        }
        QVERIFY(w && w->isVisible());
        QVERIFY(w->TxtCod->text() != numero);
        QVERIFY(w->linhas().isEmpty());
        // Nothing more to keep: closing asks nothing either.
        prompt.limpa();
        QVERIFY(w->close());
        QVERIFY(!prompt.mostrou(Janelas::Alteracoes::kPergunta));
    }

    // The receipt's type of third party follows the type's movement type: a payment starts on
    // the suppliers' type ("FOR" of kind "F" in a new company, or the type named "F"), labelled
    // "Fornecedor:"; a receipt on the customers'.
    void tipoTerceiro_data() { testsupport::linhasTiposBD(); }
    void tipoTerceiro()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        {
            FrmRecibos pagamento(empresa.bd(), QSqlDatabase());
            pagamento.defineTipoDocumento(14, QStringLiteral("(PG ) Pagamento"));
            QCOMPARE(pagamento.CmbTipo->currentText(), QStringLiteral("FOR"));
            QCOMPARE(pagamento.LblTerceiro->text(), QStringLiteral("Fornecedor:"));
            FrmRecibos recibo(empresa.bd(), QSqlDatabase());
            recibo.defineTipoDocumento(7, QStringLiteral("(RC ) Recibo"));
            QCOMPARE(recibo.CmbTipo->currentText(), QStringLiteral("CLI"));
            QCOMPARE(recibo.LblTerceiro->text(), QStringLiteral("Cliente:"));
            // Choosing another type changes the label with it.
            recibo.CmbTipo->setCurrentIndex(recibo.CmbTipo->findText(QStringLiteral("FOR")));
            QCOMPARE(recibo.LblTerceiro->text(), QStringLiteral("Fornecedor:"));
        }
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_TIPO) VALUES ('C', 'C'), ('F', 'F')"));
        FrmRecibos pagamento(empresa.bd(), QSqlDatabase());
        pagamento.defineTipoDocumento(14, QStringLiteral("(PG ) Pagamento"));
        QCOMPARE(pagamento.CmbTipo->currentText(), QStringLiteral("F"));
        FrmRecibos recibo(empresa.bd(), QSqlDatabase());
        recibo.defineTipoDocumento(7, QStringLiteral("(RC ) Recibo"));
        QCOMPARE(recibo.CmbTipo->currentText(), QStringLiteral("C"));
        // Without a treasury the treasury lists are empty.
        QCOMPARE(recibo.CmbBan->count(), 0);
        QCOMPARE(recibo.CmbCateg->count(), 0);
    }
};

OVINTRA_SUITE(TstFrmRecibos)

} // namespace tst_frmrecibos
#include "tst_frmrecibos.moc"
