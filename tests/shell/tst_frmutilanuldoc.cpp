// "Anulação Documentos" opened by its command from the main window: the warnings, the type list
// (an apostrophe where a name stores "Þ"), the working month and days, the upper limit that is
// not the last number refused, then the last two documents deleted with the question answered
// by the test and the success message.
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/DocumentosTeste.h"
#include "data/documentos/AnulacaoDocumentos.h"
#include "shell/FrmMain.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/documentos/FrmUtilAnulDoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace tst_frmutilanuldoc {

using namespace testedocs;

// `percurso` prepares the company and opens the window; `conduz` works in it while it is modal.
// `m_conduzido` is how the second tells the first that it got to its end.
class TstFrmUtilAnulDoc : public QObject {
    Q_OBJECT

    bool m_conduzido = false;

    void conduz(FrmUtilAnulDoc* f, QSqlDatabase db, testsupport::PromptRoteiro& prompt)
    {
        // Returns null for an unknown name, and the casts below give null for a widget of another
        // type. One QVERIFY after them covers both cases before a pointer is used.
        const auto filho = [f](const char* nome) { return f->findChild<QWidget*>(QLatin1String(nome)); };
        auto* tipo = qobject_cast<QComboBox*>(filho("CmbTip"));
        auto* dia0 = qobject_cast<QSpinBox*>(filho("TxtDia0"));
        auto* dia1 = qobject_cast<QSpinBox*>(filho("TxtDia1"));
        auto* mes = qobject_cast<QLabel*>(filho("LblData0"));
        auto* ano = qobject_cast<QLabel*>(filho("LblData3"));
        auto* de = qobject_cast<QLineEdit*>(filho("TxtDoc0"));
        auto* ate = qobject_cast<QLineEdit*>(filho("TxtDoc1"));
        auto* numerico = qobject_cast<QCheckBox*>(filho("CkNum"));
        auto* anular = qobject_cast<QPushButton*>(filho("CmdAnul"));
        auto* sair = qobject_cast<QPushButton*>(filho("CmdSair"));
        QVERIFY(tipo && dia0 && dia1 && mes && ano && de && ate && numerico && anular && sair);

        QCOMPARE(f->windowTitle(), QString::fromUtf8("Anulação Documentos"));
        QVERIFY(f->isModal());
        QVERIFY(numerico->isChecked());
        QCOMPARE(sair->toolTip(), QStringLiteral("Fecha esta janela (Esc)"));
        QCOMPARE(mes->text(), QStringLiteral("03"));
        QCOMPARE(ano->text(), QStringLiteral("2024"));
        // Both days start at the working day, 20 March, and the upper one may go to 31, the length
        // of that month.
        QCOMPARE(dia0->value(), 20);
        QCOMPARE(dia1->value(), 20);
        QCOMPARE(dia1->maximum(), 31);
        const int i = tipo->findData(320);
        QVERIFY(i >= 0);
        // The abbreviation "ND" is padded to three characters inside the brackets, and the stored
        // "dÞouro" is shown as "d'ouro".
        QCOMPARE(tipo->itemText(i), QStringLiteral("(ND ) Nota d'ouro"));
        tipo->setCurrentIndex(i);

        // Not the last number: refused with the program's words, nothing asked.
        dia0->setValue(1);
        // The first day was lowered to 1 because the documents are of 10 to 12 March, outside the
        // proposed range of 20 to 20. The numbers are typed key by key, so the fields handle them
        // as user input.
        QTest::keyClicks(de, QStringLiteral("11/X"));
        QTest::keyClicks(ate, QStringLiteral("11/X"));
        QTest::mouseClick(anular, Qt::LeftButton);
        // 12/X exists, so 11/X is not the last. The exact comparison with a single text also shows
        // that no question came before the refusal.
        QCOMPARE(prompt.textos(), QStringList{AnulacaoDocumentos::textoNaoUltimo()});
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
        prompt.limpa();

        // 11/X and 12/X, the question answered yes.
        ate->clear();
        QTest::keyClicks(ate, QStringLiteral("12/X"));
        // The answer is queued before the click, because the question is asked and answered while
        // the click is being handled.
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(anular, Qt::LeftButton);
        QCOMPARE(prompt.textos(),
                 QStringList({QStringLiteral("Vai eliminar definitivamente 2 documentos.\rDeseja mesmo continuar?"),
                              QStringLiteral("Documentos eliminados com sucesso!")}));
        QCOMPARE(prompt.ultimoTitulo(), QString::fromUtf8("Informação"));
        // Of 10/X, 11/X and 12/X only the first remains. The type's counter goes back with them,
        // from 12 to 10, and the run leaves one row in `vreloper` for the user, not one per
        // document.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 320")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreloper WHERE CUser = 1")), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = 320")).toInt(), 10);
        // The window stays open with its fields.
        QCOMPARE(ate->text(), QStringLiteral("12/X"));
        QVERIFY(f->isVisible());
        // Set last: a check that fails above returns early and leaves it false, so `percurso`
        // fails too.
        m_conduzido = true;
    }

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void percurso()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().dDataTrabalho = QDate(2024, 3, 20);
        ModMain::ctx().iCodUtil = 1;
        defineTipo(db, 320, QStringLiteral("S"), 12, QStringLiteral("/X"));
        OVINTRA_EXECUTA(db, QString::fromUtf8("UPDATE vreldocstk SET DOC_ABRV = 'ND', DOC_NOME = 'Nota dÞouro' "
                                              "WHERE DOC_COD = 320"));
        // `n` serves as key, number and day at once: document 11 is 11/X of 11 March. The last one
        // matches the counter of 12 given to the type.
        for (int n = 10; n <= 12; ++n)
            insereCabecalho(db, n, 320, QStringLiteral("%1/X").arg(n), QDate(2024, 3, n));

        FrmMain principal;
        // The main window lives on the stack, so closing it must not delete it.
        principal.setAttribute(Qt::WA_DeleteOnClose, false);
        m_conduzido = false;
        // Queued before the command, which blocks while the window is modal. The closing `reject`
        // runs even if a check in `conduz` fails, and lets the command return.
        QTimer::singleShot(0, this, [&] {
            auto* f = qobject_cast<FrmUtilAnulDoc*>(QApplication::activeModalWidget());
            if (!f) {
                QTest::qFail("the window did not open modal", __FILE__, __LINE__);
                return;
            }
            conduz(f, db, prompt);
            f->reject();
        });
        principal.Abar_ToolClick(199);
        QVERIFY(m_conduzido);
    }
};

OVINTRA_SUITE(TstFrmUtilAnulDoc)

} // namespace tst_frmutilanuldoc
#include "tst_frmutilanuldoc.moc"
