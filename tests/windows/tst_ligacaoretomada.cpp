// The document editor after the server went away and came back while it held a document not
// saved yet: "Guardar" with the server out of reach says so and stores nothing, the editor
// keeping what the user entered; once the server is back, the next "Guardar" opens the
// connection again and stores the document, once. On MariaDB (OVINTRA_USES_MARIADB).
#include "data/GravacaoMovimentoTeste.h"
#include "windows/PrincipalTeste.h"

#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/PromptRoteiro.h"
#include "support/ProxyTcp.h"
#include "support/Suites.h"
#include "windows/documentos/FrmMan.h"
#include "windows/documentos/FrmStkMov.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace tst_ligacaoretomada {

using namespace testegravacao;
using testejanelas::PrincipalFalsa;

class TstLigacaoRetomada : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::fechaLigacoesPartilhadas();
    }

    void guardarAposRegressoDoServidor_data()
    {
        QTest::addColumn<bool>("vencidos");
        // The save's first read is the overdue check's parameter, whatever it says; with the
        // check on, the third party's terms and open items are read too.
        QTest::newRow("sem controlo de vencidos") << false;
        QTest::newRow("com controlo de vencidos") << true;
    }
    void guardarAposRegressoDoServidor()
    {
        QFETCH(bool, vencidos);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = kData;
        c.iCodUtil = 3;
        c.iTipoMov = 0;
        c.vDataFecho.reset();
        defineCliente(db);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = ?"), {vencidos ? 1 : 0});
        testsupport::PromptRoteiro prompt;
        testsupport::OutraSecretaria outra(QStringLiteral("ligacao_retomada"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        testsupport::ProxyTcp proxy(db.hostName(), db.port() > 0 ? db.port() : 3306);
        QVERIFY(testsupport::passaPeloProxy(db, proxy));

        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        auto* editor = qobject_cast<FrmStkMov*>(registo->AbreDocumento(2));
        QVERIFY(editor);
        editor->defineImpressao([](int, const QString&, const QString&, const QString&) {});
        editor->TxtCod->setText(QStringLiteral("1"));
        editor->ChamaDados();
        const auto linhas = tresLinhas();
        editor->documento().linhas().defineLinhas(linhas);
        for (int r = 0; r < 3; ++r)
            editor->documento().linhas().defineLinha(r, linhas[std::size_t(r)]);
        editor->CalculaValorTotal();
        QCOMPARE(editor->TxtNum->text(), QStringLiteral("2010000001"));
        const QString guardadas = QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE NRDOC_S = '2010000001'");

        // The server goes away: the connection is dropped and no new one is taken.
        proxy.defineModo(testsupport::ProxyTcp::Modo::Recusa);
        editor->Abar_ToolClick(FrmStkMov::IdGuardar, QStringLiteral("Guardar"));
        const QString dito = prompt.textos().join(QLatin1Char('\n'));
        QVERIFY2(dito.contains(QString::fromUtf8("Não foi possível comunicar com o servidor")), qPrintable(dito));
        QCOMPARE(testsupport::conta(outra.bd(), guardadas), 0);
        QCOMPARE(editor->TxtNome->text(), QStringLiteral("Cliente 1"));
        // The three lines and the empty row after them.
        QCOMPARE(editor->documento().linhas().linhas().size(), std::size_t(4));
        QCOMPARE(editor->documento().linhas().celula(2, Movimentos::ColCodigo).toString(), QStringLiteral("C3"));

        // Back: the next "Guardar" stores the document, once, with its three lines.
        proxy.defineModo(testsupport::ProxyTcp::Modo::Passa);
        prompt.limpa();
        editor->Abar_ToolClick(FrmStkMov::IdGuardar, QStringLiteral("Guardar"));
        QVERIFY2(prompt.textos().filter(QStringLiteral("servidor")).isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(testsupport::conta(outra.bd(), guardadas), 1);
        QCOMPARE(testsupport::conta(outra.bd(),
                                    QStringLiteral("SELECT COUNT(*) FROM vrellinstk l JOIN vrelcabstk c ON l.CAB_NUMERO = "
                                                   "c.CHAVE_CABECALHO WHERE c.NRDOC_S = '2010000001'")),
                 3);
        QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = '2010000001'")), 1);
        QCOMPARE(editor->TxtNum->text(), QStringLiteral("2010000002"));
    }
};

OVINTRA_SUITE(TstLigacaoRetomada)

} // namespace tst_ligacaoretomada
#include "tst_ligacaoretomada.moc"
