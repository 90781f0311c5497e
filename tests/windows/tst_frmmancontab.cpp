// The settlement document window on a fixture company (SQLite and MariaDB,
// OVINTRA_USES_MARIADB): a customer's invoice is settled against its credit note with a free
// line typed into the grid, a supplier's invoice in a second document; the first document is
// opened again, a line taken out and saved, then deleted, and its items are open again.
#include "data/LiquidacoesTeste.h"
#include "platform/grelhas/Grelha.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "windows/GrelhaTeste.h"
#include "platform/Barras.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/documentos/FrmMan.h"
#include "windows/Alteracoes.h"
#include "windows/recibos/FrmManContab.h"
#include "support/Suites.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace tst_frmmancontab {

using testsupport::conta;
using testsupport::valor;

namespace {

const QString kTexto = QString::fromUtf8("(LQ  ) Liquidação");

// A pause for a screenshot when OVINTRA_PAUSA_ECRA names milliseconds (a run under Xvfb).
void pausaParaEcra()
{
    if (const int ms = qEnvironmentVariableIntValue("OVINTRA_PAUSA_ECRA"); ms > 0)
        QTest::qWait(ms);
}

// The row of FGrid that shows a document of a current-account type.
int linhaPendente(FrmManContab* w, const QString& numero, int cdl)
{
    for (int i = 0; i < w->pendentes().size(); ++i)
        if (w->pendentes().at(i).id.sNumero == numero && w->pendentes().at(i).id.iCdl == cdl)
            return i;
    return -1;
}

void escolheTerceiro(FrmManContab* w, const QString& tipo, int codigo)
{
    w->CmbTipo->setCurrentIndex(w->CmbTipo->findText(tipo));
    w->TxtCli->setText(QString::number(codigo));
    w->BuscaNome();
}

} // namespace

class TstFrmManContab : public QObject {
    Q_OBJECT
private slots:
    void liquidacao_data() { testsupport::linhasTiposBD(); }
    void liquidacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().dDataTrabalho = testerec::kData;
        testeliq::defineTipo(db, QStringLiteral("A"), 0, QString(), QStringLiteral("Recibo"));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::defineTerceiro(db, QStringLiteral("FOR"), 1);
        const QString ft = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 123);
        const QString nc = testerec::gravaDocumento(db, testerec::kNotaCredito, "CLI", 1, 23);
        const QString ftf = testerec::gravaDocumento(db, 11, "FOR", 1, 80);
        testsupport::PromptRoteiro prompt;

        QPointer<FrmManContab> w = new FrmManContab(db);
        w->defineTipoDocumento(testeliq::kLiquidacao, kTexto);
        w->Novo();
        w->show();
        QCOMPARE(w->windowTitle(), QString::fromUtf8(" Liquidação"));
        QCOMPARE(w->TxtCod->text(), QStringLiteral("2024000001"));
        QCOMPARE(w->LCod->text(), QStringLiteral("0"));

        // The customer: its name, currency and open items, each with its side.
        escolheTerceiro(w, QStringLiteral("CLI"), 1);
        QCOMPARE(w->CmbNome->currentText(), QStringLiteral("Terceiro 1"));
        QCOMPARE(w->LMda->text(), QStringLiteral("EUR"));
        // A euro document shows no escudo total.
        QVERIFY(w->LMda2->isHidden());
        QVERIFY(w->TxtTot2->isHidden());
        QCOMPARE(w->FGrid->tabela()->model()->rowCount(), 2);
        pausaParaEcra();
        QCOMPARE(w->FGrid->tabela()->model()->index(linhaPendente(w, nc, 1003), 6).data().toString(), QStringLiteral("C"));

        // Taking both items (double click): each leaves the open items and cannot be taken again.
        {
            QTableView* t = w->FGrid->tabela();
            const QPoint p = t->visualRect(t->model()->index(linhaPendente(w, ft, 1001), 1)).center();
            QTest::mousePress(t->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
        }
        QCOMPARE(w->linhas().size(), 1);
        QCOMPARE(w->pendentes().size(), 1);
        w->tomaItem(linhaPendente(w, nc, 1003));
        QCOMPARE(w->linhas().size(), 2);
        QVERIFY(w->pendentes().isEmpty());
        w->Pend();
        QVERIFY(w->pendentes().isEmpty());
        QCOMPARE(w->linhas().at(0).dblCredito, 123.0);
        QCOMPARE(w->linhas().at(1).dblDebito, 23.0);
        QCOMPARE(w->TxtTot->text(), QStringLiteral("-100,00"));

        // The invoice settled by 100 only, and a free line typed into the blank row.
        QVERIFY(testejanelas::editaCelula(w->RGrid, 0, FrmManContab::LCredito, QStringLiteral("100.00")));
        QCOMPARE(w->linhas().at(0).dblCredito, 100.0);
        QVERIFY(testejanelas::editaCelula(w->RGrid, 2, FrmManContab::LDescritivo, QStringLiteral("Arredondamento")));
        QVERIFY(testejanelas::editaCelula(w->RGrid, 2, FrmManContab::LDebito, QStringLiteral("10,5")));
        QCOMPARE(w->linhas().size(), 3);
        QCOMPARE(w->RGrid->tabela()->model()->rowCount(), 4);
        QCOMPARE(w->TxtTot->text(), QStringLiteral("-66,50"));
        w->TxtObs->setPlainText(QStringLiteral("Encontro de contas"));
        pausaParaEcra();

        // Saved: the print question (the type has a layout) answered No, then the next number.
        prompt.responde(Prompt::Nao);
        w->Gravar();
        QVERIFY2(prompt.mostrou(Liquidacoes::kTextoGravadoImprimir), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QVERIFY(Liquidacoes::kTextoGravadoImprimir.startsWith(QString::fromUtf8("Liquidação gravada")));
        QCOMPARE(w->TxtCod->text(), QStringLiteral("2024000002"));
        QVERIFY(w->linhas().isEmpty());
        const QVariant chave = valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = 30 AND NRDOC_S = ?"),
                                     {QStringLiteral("2024000001")});
        QVERIFY(chave.isValid());
        QCOMPARE(valor(db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toDouble(), -66.5);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030")), 2);

        // The supplier's invoice in the next document, the party chosen by its name: the name
        // search lists every type and sets the type as well.
        w->CmbTipo->setCurrentIndex(w->CmbTipo->findText(QStringLiteral("CLI")));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET NOMETER = 'Fornecedor Lda' WHERE TIPOTER = 'FOR'"));
        w->CmbNome->setEditText(QStringLiteral("Forn"));
        QTest::keyClick(w->CmbNome->lineEdit(), Qt::Key_Return);
        QCOMPARE(w->CmbTipo->currentText(), QStringLiteral("FOR"));
        QCOMPARE(w->TxtCli->text(), QStringLiteral("1"));
        QCOMPARE(w->pendentes().size(), 1);
        QCOMPARE(w->pendentes().first().id.sNumero, ftf);
        w->tomaItem(0);
        QCOMPARE(w->linhas().first().dblDebito, 80.0);
        prompt.responde(Prompt::Nao);
        w->Gravar();
        QCOMPARE(w->TxtCod->text(), QStringLiteral("2024000003"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030 AND MV_TIPO = 'FOR'")), 1);
        QVERIFY(w);
        w->close();
        QTRY_VERIFY(!w);

        // The first document opened again: its lines in order, its total; one line taken out
        // touches nothing until the save.
        QPointer<FrmManContab> a = new FrmManContab(db);
        a->defineTipoDocumento(testeliq::kLiquidacao, kTexto);
        a->abreGuardado(chave, QStringLiteral("2024000001"));
        a->show();
        QCOMPARE(a->LCod->text(), chave.toString());
        QCOMPARE(a->CmbTipo->currentText(), QStringLiteral("CLI"));
        QCOMPARE(a->linhas().size(), 3);
        QCOMPARE(a->TxtTot->text(), QStringLiteral("-66,50"));
        QVERIFY(a->LAnul->isHidden());
        QCOMPARE(a->TxtObs->toPlainText(), QStringLiteral("Encontro de contas"));
        a->eliminaLinha(1);
        QCOMPARE(a->pendentes().size(), 1);
        QCOMPARE(a->pendentes().first().id.iCdl, 1003);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030 AND MV_TIPO = 'CLI'")), 2);
        QCOMPARE(a->TxtTot->text(), QStringLiteral("-89,50"));
        prompt.responde(Prompt::Nao);
        a->Gravar();
        QTRY_VERIFY(!a);   // a stored document's window closes once saved
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030 AND MV_TIPO = 'CLI'")), 1);

        // Deleted: asked first, then its items are open again by what it settled.
        QPointer<FrmManContab> e = new FrmManContab(db);
        e->defineTipoDocumento(testeliq::kLiquidacao, kTexto);
        e->abreGuardado(chave, QStringLiteral("2024000001"));
        e->show();
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        e->Eliminar();
        QVERIFY(prompt.mostrou(Liquidacoes::kTextoPerguntaEliminar));
        QCOMPARE(prompt.ultimoTitulo(), Liquidacoes::kTituloProtector);
        QCOMPARE(e->LCod->text(), QStringLiteral("0"));
        QCOMPARE(e->TxtCod->text(), QStringLiteral("0"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030 AND MV_TIPO = 'CLI'")), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt(), 1);
        escolheTerceiro(e, QStringLiteral("CLI"), 1);
        QCOMPARE(e->pendentes().size(), 2);
        QCOMPARE(e->pendentes().at(linhaPendente(e, ft, 1001)).dblAberto, 123.0);
        QCOMPARE(e->pendentes().at(linhaPendente(e, nc, 1003)).dblAberto, 23.0);

        // The cancelled document shows "Anulado" when opened.
        QPointer<FrmManContab> v = new FrmManContab(db);
        v->defineTipoDocumento(testeliq::kLiquidacao, kTexto);
        v->abreGuardado(chave, QStringLiteral("2024000001"));
        QVERIFY(!v->LAnul->isHidden());
        QCOMPARE(v->linhas().size(), 2);
        delete v.data();
        delete e.data();
    }

    // The register's "Contabilisticos" tab opens its documents in this window: new, stored, and
    // stored for a delete.
    void registo_data() { testsupport::linhasTiposBD(); }
    void registo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().dDataTrabalho = testerec::kData;
        testeliq::defineTipo(db);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        Liquidacoes::LiquidacaoAGravar d = testeliq::documento({Liquidacoes::linhaDeItem(itens->first())});
        OVINTRA_VERIFICA(Liquidacoes::gravaLiquidacao(db, d));
        testsupport::PromptRoteiro prompt;

        FrmMan f;
        f.show();
        f.mostraAba(4);
        QCOMPARE(f.CmbDoc->count(), 1);
        QVERIFY(f.Abar->ferramentaActiva(QStringLiteral("Com"), QStringLiteral("Novo")));
        QPointer<QWidget> novo = f.AbreDocumento(2);
        auto* n = qobject_cast<FrmManContab*>(novo.data());
        QVERIFY(n);
        QCOMPARE(n->CmbDocs->currentData().toInt(), testeliq::kLiquidacao);
        QCOMPARE(n->TxtCod->text(), QStringLiteral("2024000002"));
        delete novo.data();

        QCOMPARE(f.modelo()->rowCount(), 1);
        f.Grid->defineLinhaActual(0);
        QPointer<QWidget> aberto = f.AbreDocumento(3);
        auto* a = qobject_cast<FrmManContab*>(aberto.data());
        QVERIFY(a);
        QCOMPARE(a->TxtCod->text(), d.sNumero);
        QCOMPARE(a->linhas().size(), 1);
        delete aberto.data();

        prompt.responde(Prompt::Sim);
        QPointer<QWidget> eliminado = f.AbreDocumento(4);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}).toInt(), 1);
        QCOMPARE(Recibos::lePendentes(db, QStringLiteral("CLI"), 1)->size(), 1);
        delete eliminado.data();
    }

    // The keyboard: Enter moves on, "|" shows the key, a failed open-items load is reported.
    void teclado_data() { testsupport::linhasTiposBD(); }
    void teclado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db, QStringLiteral("N"), 0, QStringLiteral("/X"));
        testsupport::PromptRoteiro prompt;
        FrmManContab w(db);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.defineTipoDocumento(testeliq::kLiquidacao, kTexto);
        w.Novo();
        QCOMPARE(w.TxtCod->text(), QStringLiteral("0/X"));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.LCod->isHidden());
        w.TxtObs->setFocus();
        QTest::keyClick(w.TxtObs, '|');
        QVERIFY(!w.LCod->isHidden());
        QVERIFY(!w.LNR->isHidden());
        QCOMPARE(w.TxtObs->toPlainText(), QStringLiteral("|"));
        w.TxtCod->setFocus();
        QTest::keyClick(w.TxtCod, Qt::Key_Return);
        QVERIFY(!w.TxtCod->hasFocus());

        // A number "0" is refused when saved.
        prompt.limpa();
        w.Gravar();
        QCOMPARE(prompt.ultimoTexto(), Liquidacoes::kTextoNumeroInvalido);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 30")), 0);

        // The open items cannot be read: said once, the list empty.
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE vreldoccco"));
        prompt.limpa();
        w.Pend();
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(prompt.ultimoTexto().startsWith(QStringLiteral("Erro a carregar pendentes!")));
        QVERIFY(w.pendentes().isEmpty());

        // Tab passes the customer's "..." by; Esc closes the window.
        QCOMPARE(w.CmdCli->focusPolicy(), Qt::NoFocus);
        w.TxtCli->setFocus();
        QTest::keyClick(w.TxtCli, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != w.CmdCli);
        // What was typed is not saved: Esc asks first.
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        QTest::keyClick(w.TxtCli, Qt::Key_Escape);
        QCOMPARE(prompt.textos(), QStringList{Janelas::Alteracoes::kPergunta});
        QVERIFY(!w.isVisible());
    }
};

OVINTRA_SUITE(TstFrmManContab)

} // namespace tst_frmmancontab
#include "tst_frmmancontab.moc"
