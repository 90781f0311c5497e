// The data exchange window opens modal from command 231; the accounting export (176) is not
// built and its command stays disabled.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace tst_abreexportacao {

class TstAbreExportacao : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void abre()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        FrmMain m(Catalogo::programa());
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        m.Abar->defineDisposicao(FrmMain::disposicaoBase());
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));

        QVERIFY(m.comandoDisponivel(231));
        QString modal;
        QTimer::singleShot(0, this, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modal = d->objectName() + QLatin1Char('|') + d->windowTitle();
                d->reject();
            }
        });
        m.Abar_ToolClick(231);
        QCOMPARE(modal, QString::fromUtf8("FrmExportarBD|Exportação/Importação dados"));

        QVERIFY(Catalogo::porConstruir().contains(QStringLiteral("FrmExpCont")));
        // A command that is not available shows disabled (the main window's own suite checks
        // every tool against it).
        QVERIFY(!m.comandoDisponivel(176));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
    }
};

OVINTRA_SUITE(TstAbreExportacao)

} // namespace tst_abreexportacao
#include "tst_abreexportacao.moc"
