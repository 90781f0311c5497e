/*
 * Checks that a choice in the message box, or a scripted reply to a question, comes back as a
 * number and is also left in the shared ModMain context. The data table pairs button numbers 0 to
 * 3 with captions, and one test clicks the matching button for each row. The other tests cover
 * attempts to leave without choosing and the route through the prompt service.
 */
#include "platform/FrmMsg.h"
#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tst_frmmsg {

class TstFrmMsg : public QObject {
    Q_OBJECT
private slots:
    void botoes_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("legenda");
        QTest::newRow("Sim") << 0 << QStringLiteral("Sim");
        QTest::newRow("Sempre Sim") << 1 << QStringLiteral("Sempre Sim");
        QTest::newRow("Não") << 2 << QString::fromUtf8("Não");
        QTest::newRow("Sempre Não") << 3 << QString::fromUtf8("Sempre Não");
    }
    void botoes()
    {
        QFETCH(int, indice);
        QFETCH(QString, legenda);
        FrmMsg caixa;
        caixa.defineTexto(QStringLiteral("Continuar?"));
        QCOMPARE(caixa.windowTitle(), QStringLiteral("Protector da base de dados"));
        QCOMPARE(caixa.findChild<QLabel*>(QStringLiteral("LblTexto"))->text(), QStringLiteral("Continuar?"));
        // The row's number completes the object name, so index 2 looks up "CmdMenu_2", which must
        // read "Não".
        auto* botao = caixa.findChild<QPushButton*>(QStringLiteral("CmdMenu_%1").arg(indice));
        QVERIFY(botao);
        QCOMPARE(botao->text(), legenda);
        // Queued before exec(), which blocks in its own event loop; the click runs from that loop
        // and ends it.
        QTimer::singleShot(0, botao, [botao] { QTest::mouseClick(botao, Qt::LeftButton); });
        QCOMPARE(caixa.exec(), int(QDialog::Accepted));
        QCOMPARE(caixa.resposta(), indice);
        QCOMPARE(int(ModMain::ctx().iRespostaMsg), indice);
    }

    // Escape does not close the box, and it has no close button.
    void semSaidaSemBotao()
    {
        FrmMsg caixa;
        QVERIFY(!(caixa.windowFlags() & Qt::WindowCloseButtonHint));
        // show() returns at once, unlike exec(), so the test can send the key itself.
        caixa.show();
        QTest::keyClick(&caixa, Qt::Key_Escape);
        QVERIFY(caixa.isVisible());
        caixa.close();
        QVERIFY(caixa.isVisible());
    }

    // The question goes through the prompt service, which tests answer.
    void perguntaPeloServico()
    {
        testsupport::PromptRoteiro prompt;
        // The reply is set before Pergunta asks for it; 3 is "Sempre Não" in the button table.
        prompt.responde(3);
        QCOMPARE(ModMain::Pergunta(QStringLiteral("Gerar avença?")), qint16(3));
        QCOMPARE(ModMain::ctx().iRespostaMsg, qint16(3));
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Gerar avença?"));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
    }
};

OVINTRA_SUITE(TstFrmMsg)

} // namespace tst_frmmsg
#include "tst_frmmsg.moc"
