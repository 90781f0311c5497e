// The price list window driven through its controls: the defaults after opening, the code copy,
// the article search left open writing only the box of its button, the layout's name kept per
// company (another company does not see it; cleared, the next opening runs the built-in list),
// a missing layout refused with the program's message, and the built-in list and a sample
// layout previewed, printed to PDF and exported through the export dialog.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/ModBD.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/dialogos/FrmEMail.h"
#include "windows/dialogos/FrmLocArt.h"
#include "windows/listagens/FrmPreco.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmpreco {

const QDate kTrabalhoPreco(2026, 4, 2);

QString textoPdfPreco(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Ver" to the end, the report printed to PDF (kept under OVINTRA_PRECO_SHOTS when it is set,
// with a picture of the window) and exported as PDF through the export dialog: the text of
// both, which must agree. Empty when a step fails.
QString vePrecario(FrmPreco& w, const QString& nome)
{
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    if (!fim.count() && !fim.wait(20000))
        return {};
    const auto doc = w.visor()->documento();
    if (!doc || !doc->completo())
        return {};
    QTemporaryDir pasta;
    const QString destino = qEnvironmentVariable("OVINTRA_PRECO_SHOTS");
    const QString base = (destino.isEmpty() ? pasta.path() : destino) + QLatin1Char('/') + nome;
    w.grab().save(base + QStringLiteral(".png"));
    if (!Relatorios::Exportacao::pdf(*doc, base + QStringLiteral(".pdf")))
        return {};
    const QString impresso = textoPdfPreco(base + QStringLiteral(".pdf"));
    if (!w.botaoExportar()->isEnabled())
        return {};
    QTest::mouseClick(w.botaoExportar(), Qt::LeftButton);
    FrmEMail* dialogo = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<FrmEMail*>(t); d && d->isVisible())
            dialogo = d;
    if (!dialogo)
        return {};
    dialogo->findChild<QRadioButton*>(QStringLiteral("Opt(1)"))->setChecked(true);
    const QStringList ficheiros = dialogo->Extrair();
    dialogo->close();
    if (ficheiros.size() != 1 || textoPdfPreco(ficheiros.first()) != impresso)
        return {};
    return impresso;
}

class TstFrmPreco : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void padroesEPesquisa()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaArtigos(e.bd()));
        FrmPreco w(e.bd(), {}, kTrabalhoPreco);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString::fromUtf8("Preçario"));
        QCOMPARE(w.CmbListar->currentText(), QString::fromUtf8("Código"));
        QCOMPARE(w.Label5[0]->text(), QString::fromUtf8("Do código:"));
        QVERIFY(w.TxtCod[0]->isVisible() && w.CmdCod[1]->isVisible() && !w.CmbNome[0]->isVisible()
                && !w.CmbFam[0]->isVisible());
        QVERIFY(w.TxtCod[0]->text().isEmpty() && w.TxtCod[1]->text().isEmpty());   // no "zzzz" bound
        QCOMPARE(w.CmbFam[0]->currentIndex(), 0);
        QCOMPARE(w.CmbFam[1]->currentIndex(), w.CmbFam[1]->count() - 1);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!w.CKP[i]->isChecked());
            QCOMPARE(w.TxtP[i]->text(), QStringLiteral("Preço %1").arg(i + 1));
        }
        QVERIFY(!w.CKIVA->isChecked() && w.CImp->isChecked());
        QCOMPARE(w.TxtDes->text(), QString::fromUtf8("Preçário"));
        QCOMPARE(w.CmbCamb->currentIndex(), 0);
        QVERIFY(w.txtRPX->text().isEmpty());

        // Switching the listing keeps the names typed.
        w.CmbListar->setCurrentIndex(1);
        QCOMPARE(w.Label5[1]->text(), QStringLiteral("Ao nome:"));
        w.CmbNome[0]->setEditText(QStringLiteral("Vinho d'"));
        w.CmbListar->setCurrentIndex(0);
        w.CmbListar->setCurrentIndex(1);
        QCOMPARE(w.CmbNome[0]->currentText(), QStringLiteral("Vinho d'"));
        // Enter offers the names that begin with the text (a quote taken as typed).
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.CmbNome[0]->lineEdit(), &enter);
        QCOMPARE(w.CmbNome[0]->count(), 1);
        QCOMPARE(w.CmbNome[0]->itemText(0), QStringLiteral("Vinho d'Alvarinho"));
        QVERIFY(w.CmbNome[0]->currentText().isEmpty());
        w.CmbListar->setCurrentIndex(2);
        QCOMPARE(w.Label5[0]->text(), QString::fromUtf8("Da família:"));
        QVERIFY(w.CmbFam[0]->isVisible());
        w.CmbListar->setCurrentIndex(0);

        // A code typed into the "from" box is copied into the "to" box.
        w.TxtCod[0]->setFocus();
        QTest::keyClicks(w.TxtCod[0], QStringLiteral("B2"));
        QCOMPARE(w.TxtCod[1]->text(), QStringLiteral("B2"));
        // The search stays open beside the window and writes only the box of its button.
        QTest::mouseClick(w.CmdCod[1], Qt::LeftButton);
        QPointer<FrmLocArt> d = w.pesquisaAberta();
        QVERIFY(d && d->isVisible() && !d->isModal());
        QVERIFY(w.isEnabled());
        d->findChild<QPushButton*>(QStringLiteral("CmdEscolher"))->click();
        QCOMPARE(w.TxtCod[0]->text(), QStringLiteral("B2"));
        QVERIFY(!w.TxtCod[1]->text().isEmpty());
        QTRY_VERIFY(!d);
    }

    void formatoPorEmpresa_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void formatoPorEmpresa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::PromptRoteiro prompt;
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaArtigos(e.bd()));
        {
            // A blank name runs the built-in list.
            FrmPreco w(e.bd(), {}, kTrabalhoPreco);
            w.resize(1100, 800);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.txtRPX->setText(QStringLiteral("   "));
            w.CKP[0]->setChecked(true);
            w.CKP[2]->setChecked(true);
            w.CKIVA->setChecked(true);
            const QString texto = vePrecario(w, QStringLiteral("precario-") + tipo);
            QVERIFY2(texto.contains(QString::fromUtf8("Preçário")), qPrintable(texto));
            QVERIFY(texto.contains(QStringLiteral("Preço 3")) && texto.contains(QStringLiteral("Preço 1")));
            QVERIFY(!texto.contains(QStringLiteral("Preço 2")));
            QVERIFY(texto.contains(QStringLiteral("Bebida de laranja")));

            // A layout that is not in the layouts folder: the message, nothing runs.
            w.txtRPX->setText(QStringLiteral("C:\\Formatos\\nada.rpx"));
            prompt.limpa();
            QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
            QTRY_VERIFY(prompt.mostrou(Listagens::mensagemFormatoInvalido()));

            // A sample layout in the layouts folder gets the rows and the working date.
            QFile f(QDir(ModMain::ctx().sErpsDir).filePath(QStringLiteral("precoteste.rpx")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<relatorio nome="Preco" orientacao="retrato">
  <seccao tipo="CabecalhoPagina" altura="400">
    <campo nome="FEmp" script="Campo" chave="EMPRESANOME" x="0" y="0" largura="6000" altura="300"/>
  </seccao>
  <seccao tipo="Detalhe" altura="300">
    <campo nome="FCod" campo="ART_COD" x="0" y="0" largura="1500" altura="280"/>
    <campo nome="FNome" campo="ART_NOME" x="1500" y="0" largura="4000" altura="280"/>
    <campo nome="FFam" campo="ART_FAMILIA" x="5500" y="0" largura="2000" altura="280"/>
    <campo nome="FData" campo="Data" formato="dd-mm-yyyy" x="7500" y="0" largura="1500" altura="280"/>
  </seccao>
</relatorio>
)");
            f.close();
            w.txtRPX->setText(QStringLiteral("C:\\Formatos\\precoteste.rpx"));
            const QString externo = vePrecario(w, QStringLiteral("precario-externo-") + tipo);
            QVERIFY2(externo.contains(QStringLiteral("Vinho d'Alvarinho")), qPrintable(externo));
            QVERIFY(externo.contains(QStringLiteral("02-04-2026")));
            QVERIFY(!externo.contains(QStringLiteral("Descontinuado")));
            QVERIFY(!externo.contains(QString::fromUtf8("Preçário")));
            w.close();
        }
        // The name is kept in the company, as a bare file name.
        const ResultadoDe<QString> guardado = ModBD::LeParametro(QStringLiteral("PrecarioRPX"));
        QVERIFY(guardado);
        QCOMPARE(*guardado, QStringLiteral("precoteste.rpx"));
        {
            FrmPreco w(e.bd(), {}, kTrabalhoPreco);
            QCOMPARE(w.txtRPX->text(), QStringLiteral("precoteste.rpx"));
            w.txtRPX->clear();
            w.close();
        }
        {
            FrmPreco w(e.bd(), {}, kTrabalhoPreco);
            QVERIFY(w.txtRPX->text().isEmpty());
            const auto prep = w.prepara();   // the built-in list
            QVERIFY2(prep, qPrintable(prep.mensagem));
            QCOMPARE(prep->relatorio.nome, QString::fromUtf8("Preçario"));
            w.txtRPX->setText(QStringLiteral("precoteste.rpx"));
            w.close();
        }
        // Another company does not see it.
        testsupport::EmpresaTeste outra(tipo, false, 2);
        QVERIFY(outra.aberta());
        FrmPreco w(outra.bd(), {}, kTrabalhoPreco);
        QVERIFY(w.txtRPX->text().isEmpty());
    }

    // Without an active rate nothing runs.
    void semCambioActivo()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().dblCambioActiva = 0;
        FrmPreco w(e.bd(), {}, kTrabalhoPreco);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
        QTRY_VERIFY(prompt.mostrou(Listagens::mensagemSemCambioActivo()));
        QVERIFY(!w.visor()->temRelatorio());
    }
};

OVINTRA_SUITE(TstFrmPreco)

} // namespace tst_frmpreco
#include "tst_frmpreco.moc"
