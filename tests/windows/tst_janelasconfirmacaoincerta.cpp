// The windows whose write has a transaction of its own, on a MariaDB server, when the write's
// COMMIT reaches the server and its answer is lost with the connection, the server out of reach
// afterwards: the write is stored, and the program cannot yet know it. What the window tells the
// user is the write's own answer ("not known yet"); no sentence of its own says that the write
// was not done, and a run of documents (a transformation, an integration of delivery notes, a
// billing of recurring fees) does not advise saving again a document that no window holds: a
// bill of exchange saved or deleted, the general parameters saved, and the three runs, each from
// its window.
// OVINTRA_USES_MARIADB
#include "data/GuiasTeste.h"
#include "data/RecibosTeste.h"

#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/RepeticaoConflitos.h"
#include "data/GravacaoDocumento.h"
#include "data/documentos/Avencas.h"
#include "data/letras/Letras.h"
#include "platform/grelhas/Grelha.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/PromptRoteiro.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "windows/administracao/FrmSetup.h"
#include "windows/Chamadores.h"
#include "windows/JanelaRelatorio.h"
#include "windows/contascorrentes/FrmCcoMov.h"
#include "windows/contascorrentes/FrmCcoMov2.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"
#include "windows/documentos/FrmAve.h"
#include "windows/documentos/FrmIntegracao.h"
#include "windows/documentos/FrmTransf.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QAction>
#include <QTest>

namespace tst_janelasconfirmacaoincerta {

namespace {

enum class Janela { LetraGravada, LetraEliminada, Parametros, Transformacao, Integracao, Avencas, MovimentoManual };

// What a window may never say of a write that is stored: that it was not done.
const QStringList kNegacoes{QString::fromUtf8("não foi gravad"), QString::fromUtf8("não foi eliminad"),
                            QString::fromUtf8("não foi possível gravar"), QString::fromUtf8("não transformad"),
                            QString::fromUtf8("não integrad"), QString::fromUtf8("nada foi gravado")};

int porta(const QSqlDatabase& db)
{
    return db.port() > 0 ? db.port() : 3306;
}

template <typename T>
T* filho(QWidget* w, const char* nome)
{
    T* c = w->findChild<T*>(QString::fromLatin1(nome));
    if (!c)
        QTest::qFail(nome, __FILE__, __LINE__);
    return c;
}

} // namespace

class TstJanelasConfirmacaoIncerta : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void respostaDaJanela_data()
    {
        QTest::addColumn<int>("janela");
        QTest::addColumn<bool>("guid");
        const std::pair<Janela, const char*> janelas[] = {{Janela::LetraGravada, "letra gravada"},
                                                          {Janela::LetraEliminada, "letra eliminada"},
                                                          {Janela::Parametros, "parâmetros"},
                                                          {Janela::Transformacao, "transformação"},
                                                          {Janela::Integracao, "integração"},
                                                          {Janela::Avencas, "avenças"},
                                                          {Janela::MovimentoManual, "movimento manual"}};
        for (const auto& [j, nome] : janelas)
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QString::fromUtf8(nome) + (guid ? QStringLiteral("/guid") : QStringLiteral("/números"))))
                    << int(j) << guid;
    }
    void respostaDaJanela()
    {
        QFETCH(int, janela);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        const Janela j = Janela(janela);
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::Contexto& ctx = ModMain::ctx();
        ctx.dDataTrabalho = testeguias::kDataInt;
        ctx.iCodUtil = 1;
        ctx.bUseGUID = guid;
        ctx.vDataFecho.reset();
        testsupport::PromptRoteiro prompt;
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_janela"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        testsupport::ProxyTcp proxy(db.hostName(), porta(db));
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        // The next COMMIT reaches the server; its answer is lost, and the server is out of reach.
        const auto corta = [&] {
            prompt.limpa();
            proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta, testsupport::ProxyTcp::Modo::Recusa);
        };
        const auto conta = [&](const QString& sql) { return testsupport::conta(outra.bd(), sql); };
        QString gravada;   // what another desk counts once the write is stored
        int esperado = 0;

        std::unique_ptr<FrmCcoLetras> lista;
        QPointer<FrmCcoLetrasMan> letra;
        if (j == Janela::LetraGravada || j == Janela::LetraEliminada) {
            testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
            testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
            lista = std::make_unique<FrmCcoLetras>(db);
            lista->show();
            QTRY_VERIFY(!lista->relatorio()->aCorrer());
            letra = lista->CmdNovo_Click();
            QVERIFY(letra);
            letra->TxtData->setDate(QDate(2024, 4, 15));
            letra->TxtDataV->setDate(QDate(2024, 7, 15));
            letra->TxtCod->setText(QStringLiteral("1"));
            letra->CarregaPendentes();
            QCOMPARE(letra->pendentes().size(), 1);
            letra->escolhePendente(0);
            const QString daLetra = QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = %1").arg(Letras::kTipoLetra);
            if (j == Janela::LetraGravada) {
                gravada = daLetra;
                esperado = 2;
                corta();
                letra->Gravar();
            } else {
                letra->Gravar();
                QCOMPARE(conta(daLetra), 2);
                QVERIFY(letra);
                const QVariant chave = letra->chave();
                QTRY_VERIFY(!letra);
                letra = lista->abreLetra(chave.toString());
                QVERIFY(letra && letra->carregada());
                gravada = daLetra;
                esperado = 0;
                corta();
                prompt.responde(Prompt::Sim);
                letra->Eliminar();
            }
        } else if (j == Janela::Parametros) {
            FrmSetup w(db, nullptr, QStringList{QStringLiteral("PDF")});
            w.TxtVia[0]->setText(QStringLiteral("Via cortada"));
            gravada = QStringLiteral("SELECT COUNT(*) FROM vrelprmfac WHERE DESCRICAO_VIAS_1 = 'Via cortada'");
            esperado = 1;
            corta();
            w.Guardar->trigger();
        } else if (j == Janela::MovimentoManual) {
            // A new manual movement of a current account, typed in its window.
            testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD = 502"));
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (502, 'PAG', 'P')"));
            gravada = QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = 'R1'");
            esperado = 1;
            FrmCcoMov b(db);
            b.show();
            QVERIFY(QTest::qWaitForWindowExposed(&b));
            b.cmbTipoNome()->setCurrentIndex(b.cmbTipo()->findText(QStringLiteral("CLI")));
            b.findChild<QToolBar*>(QStringLiteral("Abar"))->findChild<QAction*>(QStringLiteral("Novo"))->trigger();
            frmCcoMov2* e = b.entrada();
            QVERIFY(e);
            auto* tipoDoc = e->findChild<QComboBox*>(QStringLiteral("CmbDoc"));
            tipoDoc->setCurrentIndex(tipoDoc->findData(502));
            emit tipoDoc->activated(tipoDoc->currentIndex());
            e->findChild<QLineEdit*>(QStringLiteral("txtDocNum"))->setText(QStringLiteral("R1"));
            Janelas::Escolha escolha;
            escolha.tipo = QStringLiteral("CLI");
            escolha.codigo = 1;
            QVERIFY(Janelas::escreveEscolha(Janelas::DialogoPesquisa::Localiza, Janelas::Chamada{e, 18}, escolha));
            e->findChild<QLineEdit*>(QStringLiteral("TxtCre"))->setText(QStringLiteral("50,00"));
            corta();
            // Were the window to offer to save again at once, the user declines.
            prompt.responde(Prompt::Cancelar);
            e->Gravar();
            // Never an engine's error number before the answer, nor an offer to save again a
            // movement that may well be stored (it would be stored twice).
            const QString ditoMov = prompt.textos().join(QLatin1Char('\n'));
            QVERIFY2(!ditoMov.contains(QStringLiteral("Erro #")) && !ditoMov.contains(QStringLiteral("Error #"))
                         && !ditoMov.contains(QStringLiteral("repetir grava"), Qt::CaseInsensitive),
                     qPrintable(ditoMov));
        } else if (j == Janela::Avencas) {
            QVERIFY(testeguias::preparaTerceirosArtigos(db));
            Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), 4, QStringLiteral("Delta"));
            f.contribuinte = QStringLiteral("500000000");
            f.avenca.periodo = Avencas::Mensal;
            f.avenca.valor = 10;
            f.avenca.artigo = QStringLiteral("A1");
            QVERIFY(testsupport::gravaTerceiro(db, f));
            gravada = QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = %1").arg(testeguias::kFactura);
            esperado = 1;
            FrmAve w(db);
            auto* data = filho<QDateEdit>(&w, "TxtData");
            auto* tipoA = filho<QComboBox>(&w, "CmbTipoA");
            auto* doc = filho<QComboBox>(&w, "CmbDoc");
            auto* tipoTer = filho<QComboBox>(&w, "cmbTip");
            auto* de = filho<QLineEdit>(&w, "TxtCli(0)");
            auto* ate = filho<QLineEdit>(&w, "TxtCli(1)");
            auto* ok = filho<QPushButton>(&w, "cmdOk");
            if (QTest::currentTestFailed())
                return;
            data->setDate(QDate(2024, 3, 15));
            tipoA->setCurrentIndex(Avencas::Mensal);
            doc->setCurrentIndex(doc->findData(testeguias::kFactura));
            tipoTer->setCurrentIndex(tipoTer->findText(QStringLiteral("CLI")));
            de->setText(QStringLiteral("4"));
            ate->setText(QStringLiteral("4"));
            corta();
            ok->click();
        } else {
            QVERIFY(testeguias::preparaTerceirosArtigos(db));
            testsupport::DocumentoTeste n = testeguias::nota(
                3, QDate(2024, 3, 7), {testsupport::LinhaDocumentoTeste{QStringLiteral("B2"), QStringLiteral("Anilha"), 5, 4, 6}},
                guid);
            QVERIFY(testsupport::gravaDocumento(db, n));
            gravada = QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = %1").arg(testeguias::kFactura);
            esperado = 1;
            if (j == Janela::Transformacao) {
                FrmTransf w(db);
                auto* orig = filho<QComboBox>(&w, "CmbDocOrig");
                auto* fin = filho<QComboBox>(&w, "CmbDocFin");
                auto* lista1 = filho<Grelhas::Grelha>(&w, "ListView1");
                if (QTest::currentTestFailed())
                    return;
                orig->setCurrentIndex(orig->findData(testeguias::kGuia));
                fin->setCurrentIndex(fin->findData(testeguias::kFactura));
                QAbstractItemModel* m = lista1->tabela()->model();
                QCOMPARE(m->rowCount(), 1);
                QVERIFY(m->setData(m->index(0, FrmTransf::ColMarca), Qt::Checked, Qt::CheckStateRole));
                corta();
                filho<QPushButton>(&w, "cmdExe")->click();
            } else {
                FrmIntegracao w(db);
                auto* orig = filho<QComboBox>(&w, "CmbDocOrig");
                auto* fin = filho<QComboBox>(&w, "CmbDocFin");
                if (QTest::currentTestFailed())
                    return;
                orig->setCurrentIndex(orig->findData(testeguias::kGuia));
                fin->setCurrentIndex(fin->findData(testeguias::kFactura));
                corta();
                filho<QPushButton>(&w, "cmdExe")->click();
            }
        }
        const QString dito = prompt.textos().join(QLatin1Char('\n'));
        QVERIFY2(proxy.perdidas() == 1, qPrintable(dito));
        // The COMMIT reached the server: the write is stored.
        QCOMPARE(conta(gravada), esperado);
        // The window told its write's own answer, "not known yet" ...
        const bool porConfirmar = dito.contains(QString::fromUtf8("não se sabe se")) || dito.contains(QString::fromUtf8("ainda não se sabe"));
        QVERIFY2(porConfirmar, qPrintable(dito));
        // ... and never, in words of its own, that the write was not done; nor, after a run, that a
        // window holds a document to save again.
        QStringList erros;
        for (const QString& negacao : kNegacoes)
            if (dito.contains(negacao, Qt::CaseInsensitive))
                erros << QStringLiteral("says «%1»").arg(negacao);
        const bool lote = j == Janela::Transformacao || j == Janela::Integracao || j == Janela::Avencas;
        if (lote && dito.contains(QString::fromUtf8("continua nesta janela")))
            erros << QStringLiteral("a run advises a document left in its window");
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QStringLiteral("; ")) + QStringLiteral(" in:\n") + dito));
    }
};

OVINTRA_SUITE(TstJanelasConfirmacaoIncerta)

} // namespace tst_janelasconfirmacaoincerta
#include "tst_janelasconfirmacaoincerta.moc"
