// The current-account movements browser driven through its widgets: "Novo", a third party
// chosen through the search's caller code 18 (name and due date filled), a document picked in
// the pending-document picker and checked (the opposite side filled), the save, the window
// cleared for the next entry; "Abrir" edits the movement and the list shows the change. An
// amount typed for a party in a currency of no decimals is stored as its box shows it.
// OVINTRA_USES_MARIADB
#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "data/contascorrentes/MovimentosManuais.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/Controlos.h"
#include "windows/Chamadores.h"
#include "windows/contascorrentes/FrmCcoMov.h"
#include "windows/contascorrentes/FrmCcoMov2.h"
#include "windows/contascorrentes/FrmLocPend.h"
#include "../data/RecibosTeste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>

namespace tst_frmccomov {

namespace {

const QDate kDia(2024, 3, 10);

void grava(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS");
    if (!pasta.isEmpty())
        w->grab().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png"));
}

} // namespace

class TstFrmCcoMov : public QObject {
    Q_OBJECT
private slots:
    void lancaLiquidaEAltera()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcond (CONDE_COD, CONDE_DIA) VALUES (77, 30)"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET CONDTER = 77 WHERE TIPOTER = 'CLI' AND CODTER = 1"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD IN (501, 502)"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (501, 'FAC', 'F')"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (502, 'PAG', 'P')"));
        OVINTRA_EXECUTA(db,
                        QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_DI, MV_TRG, "
                                       "MV_VAL, MV_MOEDA) VALUES (1, 'CLI', 1, 3, ?, 501, '12', '', 0, 100, 1)"),
                        {kDia});
        ModMain::ctx().dDataTrabalho = kDia.addDays(5);

        FrmCcoMov b(db);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        // The customers' type.
        const int i = b.cmbTipo()->findText(QStringLiteral("CLI"));
        QVERIFY(i >= 0);
        b.cmbTipoNome()->setCurrentIndex(i);
        QCOMPARE(b.modelo()->rowCount(), 1);
        grava(&b, QStringLiteral("FrmCcoMov"));

        b.findChild<QToolBar*>(QStringLiteral("Abar"))->findChild<QAction*>(QStringLiteral("Novo"))->trigger();
        frmCcoMov2* e = b.entrada();
        QVERIFY(e && e->isVisible());
        QVERIFY(!b.isEnabled());
        auto* tipoDoc = e->findChild<QComboBox*>(QStringLiteral("CmbDoc"));
        tipoDoc->setCurrentIndex(tipoDoc->findData(502));
        emit tipoDoc->activated(tipoDoc->currentIndex());
        QCOMPARE(e->findChild<QLineEdit*>(QStringLiteral("TxtDoc"))->text(), QStringLiteral("502"));
        e->findChild<QLineEdit*>(QStringLiteral("txtDocNum"))->setText(QStringLiteral("R1"));
        // The search writes the chosen third party as it does for caller code 18.
        Janelas::Escolha escolha;
        escolha.tipo = QStringLiteral("CLI");
        escolha.codigo = 1;
        QVERIFY(Janelas::escreveEscolha(Janelas::DialogoPesquisa::Localiza, Janelas::Chamada{e, 18}, escolha));
        QCOMPARE(e->findChild<QLabel*>(QStringLiteral("labNomeTer"))->text(), QStringLiteral("Terceiro 1"));
        QCOMPARE(e->findChild<QDateEdit*>(QStringLiteral("TxtDataV"))->date(), kDia.addDays(35));

        // The picker lists document 12 and its choice is checked: the credit takes what is open.
        {
            FrmLocPend p(db, e, e);
            QCOMPARE(p.pendentes().size(), 1);
            QCOMPARE(p.pendentes().at(0).sNumero, QStringLiteral("12"));
            p.show();
            grava(&p, QStringLiteral("frmLocPend"));
            p.cmdOk_Click();
        }
        e->mostraPendentes = {};
        e->cmdPend_Click();
        QCOMPARE(e->findChild<QLineEdit*>(QStringLiteral("txtNumDocPago"))->text(), QStringLiteral("12"));
        QCOMPARE(e->findChild<QLineEdit*>(QStringLiteral("TxtCre"))->text(), QStringLiteral("100,00"));
        QVERIFY(!e->findChild<QLineEdit*>(QStringLiteral("TxtDeb"))->isEnabled());
        grava(e, QStringLiteral("frmCcoMov2"));

        e->findChild<QToolBar*>(QStringLiteral("Abar"))->findChild<QAction*>(QStringLiteral("Guardar"))->trigger();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QCOMPARE(e->findChild<QLineEdit*>(QStringLiteral("txtDocNum"))->text(), QString());
        QCOMPARE(e->findChild<QLineEdit*>(QStringLiteral("txtNumDocPago"))->text(), QString());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT MV_NR, MV_VAL, MV_TRG, MV_NDOC_AB FROM vrelmov WHERE MV_DO = 'R1'")) && q.next());
        QCOMPARE(q.value(1).toDouble(), 100.0);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toString(), QStringLiteral("12"));

        // Closing refreshes the list and enables the browser.
        e->findChild<QPushButton*>(QStringLiteral("cmdSair"))->click();
        QTRY_VERIFY(b.isEnabled());
        QCOMPARE(b.modelo()->rowCount(), 2);

        // Abrir the new movement, change its internal number, save: the window closes and the
        // list shows it.
        int linha = -1;
        for (int r = 0; r < b.modelo()->rowCount(); ++r)
            if (b.modelo()->valor(r, ContasCorrentes::kMovNumero).toString() == QLatin1String("R1"))
                linha = r;
        QVERIFY(linha >= 0);
        b.grelha()->defineLinhaActual(linha);
        b.Abrir();
        e = b.entrada();
        QVERIFY(e && e->isVisible());
        QCOMPARE(e->findChild<QLineEdit*>(QStringLiteral("txtNumDocPago"))->text(), QStringLiteral("12"));
        e->findChild<QLineEdit*>(QStringLiteral("txtNumInt"))->setText(QStringLiteral("INT-7"));
        e->Gravar();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QTRY_VERIFY(b.isEnabled());
        bool visto = false;
        for (int r = 0; r < b.modelo()->rowCount(); ++r)
            visto = visto || b.modelo()->valor(r, ContasCorrentes::kMovInterno).toString() == QLatin1String("INT-7");
        QVERIFY(visto);
        // Document 12 is now settled: it can be neither opened nor deleted.
        for (int r = 0; r < b.modelo()->rowCount(); ++r)
            if (b.modelo()->valor(r, ContasCorrentes::kMovNumero).toString() == QLatin1String("12"))
                b.grelha()->defineLinhaActual(r);
        b.Abrir();
        QCOMPARE(prompt.ultimoTexto(), ContasCorrentes::textoDocumentoLiquidado());
        // Grouping by a column.
        b.agrupaPor(ContasCorrentes::kMovDoc);
        QCOMPARE(b.colunaAgrupada(), int(ContasCorrentes::kMovDoc));
        grava(&b, QStringLiteral("FrmCcoMov-agrupado"));
    }

    // A party in escudos, a currency of no decimals: what the amount box takes and shows, typed
    // key by key or pasted, is what the entry stores ("12,5" is no amount of escudos), the
    // decimals of the currency, not the euro's. On SQLite and MariaDB.
    void valorNaMoedaDoTerceiro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("cola");
        for (const QString& tipo : testsupport::tiposBD())
            for (const char* t : {"12,5", "12,49", "1.234,5"})
                for (const bool cola : {false, true})
                    QTest::addRow("%s %s %s", qPrintable(tipo), t, cola ? "pasted" : "typed") << tipo << QString::fromLatin1(t) << cola;
    }
    void valorNaMoedaDoTerceiro()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, texto);
        QFETCH(bool, cola);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET CODMOEDATER = 2 WHERE TIPOTER = 'CLI' AND CODTER = 1"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD = 501"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (501, 'FAC', 'F')"));
        ModMain::ctx().dDataTrabalho = kDia;

        // The browser in a window of its own, as the work area holds it: the entry window, of
        // that window, stays enabled while the browser waits.
        QWidget janela;
        auto* browser = new FrmCcoMov(db, &janela);
        FrmCcoMov& b = *browser;
        janela.resize(1366, 768);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.cmbTipoNome()->setCurrentIndex(b.cmbTipo()->findText(QStringLiteral("CLI")));
        b.findChild<QToolBar*>(QStringLiteral("Abar"))->findChild<QAction*>(QStringLiteral("Novo"))->trigger();
        frmCcoMov2* e = b.entrada();
        QVERIFY(e && e->isVisible());
        auto* tipoDoc = e->findChild<QComboBox*>(QStringLiteral("CmbDoc"));
        tipoDoc->setCurrentIndex(tipoDoc->findData(501));
        emit tipoDoc->activated(tipoDoc->currentIndex());
        e->findChild<QLineEdit*>(QStringLiteral("txtDocNum"))->setText(QStringLiteral("E1"));
        Janelas::Escolha escolha;
        escolha.tipo = QStringLiteral("CLI");
        escolha.codigo = 1;
        QVERIFY(Janelas::escreveEscolha(Janelas::DialogoPesquisa::Localiza, Janelas::Chamada{e, 18}, escolha));
        // Enter in the paid document's number, left empty: the check opens the amount boxes.
        auto* pago = e->findChild<QLineEdit*>(QStringLiteral("txtNumDocPago"));
        pago->setFocus();
        QTest::keyClick(pago, Qt::Key_Return);
        auto* debito = e->findChild<QLineEdit*>(QStringLiteral("TxtDeb"));
        QVERIFY(debito->isEnabled());
        debito->setFocus();
        debito->selectAll();
        if (cola) {
            QApplication::clipboard()->setText(texto);
            debito->paste();
        } else {
            QTest::keyClicks(debito, texto);
        }
        emit debito->editingFinished();
        grava(e, QStringLiteral("frmCcoMov2-escudos"));
        const std::optional<double> mostrado = Controlos::numeroDe(debito);
        const QString textoMostrado = debito->text();
        prompt.limpa();
        e->findChild<QToolBar*>(QStringLiteral("Abar"))->findChild<QAction*>(QStringLiteral("Guardar"))->trigger();
        const QVariant guardado = testsupport::valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_DO = 'E1'"));
        if (!guardado.isValid() || guardado.isNull()) {
            // Not stored: refused, and told.
            QVERIFY2(!prompt.textos().isEmpty(), qPrintable(textoMostrado));
        } else {
            QVERIFY2(mostrado && Dinheiro::valorGuardado(guardado) == *mostrado,
                     qPrintable(QStringLiteral("shows \"%1\", stored %2").arg(textoMostrado, guardado.toString())));
        }
        e->findChild<QPushButton*>(QStringLiteral("cmdSair"))->click();
    }
};

OVINTRA_SUITE(TstFrmCcoMov)

} // namespace tst_frmccomov
#include "tst_frmccomov.moc"
