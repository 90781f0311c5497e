// The profit-margin window driven through its controls: the defaults after opening (the period
// by the computer's clock), the name labels that follow the grouping lists, "Sub-Limites", the
// name search on Enter (every name, "Þ" shown as an apostrophe, by the level-2 grouping while
// its list is hidden), and the margins previewed in one and two levels and printed to PDF.
// OVINTRA_USES_MARIADB
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/EmpresaTeste.h"
#include "support/MargensTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/listagens/FrmMarLu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmmarlu {

QString textoPdfMarLu(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Screenshots and PDFs go to OVINTRA_MARLU_SHOTS when it is set.
QString destinoMarLu(const QTemporaryDir& pasta)
{
    const QString d = qEnvironmentVariable("OVINTRA_MARLU_SHOTS");
    return d.isEmpty() ? pasta.path() : d;
}

void enter(QComboBox* c)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(c->lineEdit(), &e);
}

QStringList itens(const QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

class TstFrmMarLu : public QObject {
    Q_OBJECT
private slots:
    void controlos()
    {
        testsupport::EmpresaTeste e(QStringLiteral("sqlite"));
        QVERIFY(e.aberta());
        QVERIFY(margensteste::prepara(e.bd()));
        QVERIFY(testsupport::executa(e.bd(), QString::fromUtf8("UPDATE vrelart SET ART_NOME = 'Vinho dÞOuro' "
                                                                "WHERE ART_COD = 'V3'")));
        testsupport::PromptRoteiro prompt;
        FrmMarLu w(e.bd());
        const QDate hoje = QDate::currentDate();
        QCOMPARE(w.TxtData[0]->date(), QDate(hoje.year(), hoje.month(), 1));
        QCOMPARE(w.TxtData[1]->date(), hoje);
        QCOMPARE(w.Label9->text(), QStringLiteral("Clientes:"));
        QCOMPARE(w.Label1->text(), QStringLiteral("Artigos:"));
        QCOMPARE(w.CmbNome[1]->currentText(), QStringLiteral("zzzzzzz"));
        QVERIFY(w.Check1->isChecked());
        QCOMPARE(w.cmbTipoP->currentText(), QStringLiteral("Valor venda"));
        QVERIFY(!w.ckPCF->isChecked());

        // A grouping change relabels both columns and keeps the names typed.
        w.CmbNome[0]->setEditText(QStringLiteral("Bruno"));
        w.CmbTipo[0]->setCurrentIndex(int(Listagens::NivelMargem::Paises));
        QCOMPARE(w.Label9->text(), QStringLiteral("Paises:"));
        QCOMPARE(w.Label1->text(), QStringLiteral("Artigos:"));
        QCOMPARE(w.CmbNome[0]->currentText(), QStringLiteral("Bruno"));

        // Enter in an empty level-2 box lists every article, the first chosen, by the level-2
        // grouping even with "Sub-Limites" unticked and its list hidden.
        w.show();
        w.Check1->setChecked(false);
        QVERIFY(!w.CmbTipo[1]->isVisible());
        enter(w.CmbNome[2]);
        QCOMPARE(itens(w.CmbNome[2]),
                 (QStringList{QString::fromUtf8("Água das Pedras"), QString::fromUtf8("Avença"), "Bebida de laranja",
                              "Descontinuado", "Vinho d'Ouro"}));
        QCOMPARE(w.CmbNome[2]->currentText(), QString::fromUtf8("Água das Pedras"));
        // A prefix; a name not found leaves the typed text.
        w.CmbNome[3]->setEditText(QStringLiteral("Vinho d'"));
        enter(w.CmbNome[3]);
        QCOMPARE(itens(w.CmbNome[3]), QStringList{});
        QCOMPARE(w.CmbNome[3]->currentText(), QStringLiteral("Vinho d'"));
        w.CmbNome[3]->setEditText(QStringLiteral("Vin"));
        enter(w.CmbNome[3]);
        QCOMPARE(itens(w.CmbNome[3]), QStringList{QStringLiteral("Vinho d'Ouro")});
        QCOMPARE(w.CmbNome[3]->currentText(), QStringLiteral("Vinho d'Ouro"));
        QVERIFY(prompt.textos().isEmpty());

        // The filter as captured.
        const Listagens::FiltroMargens f = w.filtro();
        QCOMPARE(f.nivel1, Listagens::NivelMargem::Paises);
        QCOMPARE(f.de1, QStringLiteral("Bruno"));
        QVERIFY(!f.subLimites);
    }

    void ver_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void ver()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(margensteste::prepara(e.bd()));
        testsupport::PromptRoteiro prompt;
        FrmMarLu w(e.bd());
        w.resize(1200, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.TxtData[0]->setDate(margensteste::dia(1, 1));
        w.TxtData[1]->setDate(margensteste::dia(12, 31));
        QTemporaryDir pasta;
        const QString destino = destinoMarLu(pasta);

        for (const bool dois : {true, false}) {
            w.Check1->setChecked(dois);
            QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
            QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
            QVERIFY2(fim.count() || fim.wait(20000), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
            const auto doc = w.visor()->documento();
            QVERIFY(doc && doc->completo());
            const QString nome = QStringLiteral("/frmmarlu-%1-%2").arg(tipo, dois ? QStringLiteral("2") : QStringLiteral("1"));
            w.grab().save(destino + nome + QStringLiteral(".png"));
            const QString pdf = destino + nome + QStringLiteral(".pdf");
            QString erro;
            QVERIFY2(Relatorios::Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
            const QString texto = textoPdfMarLu(pdf);
            QVERIFY2(texto.contains(QStringLiteral("Margens de Lucro")), qPrintable(texto));
            QVERIFY(texto.contains(QStringLiteral("Total Final:")));
            QVERIFY(texto.contains(QString::fromUtf8("Évora Comercial")));
            // Two levels: the articles and "Totais:"; one level: neither.
            QCOMPARE(texto.contains(QStringLiteral("Totais:")), dois);
            QCOMPARE(texto.contains(QStringLiteral("Bebida de laranja")), dois);
        }
        QVERIFY(w.botaoExportar()->isEnabled());
    }
};

OVINTRA_SUITE(TstFrmMarLu)

} // namespace tst_frmmarlu
#include "tst_frmmarlu.moc"
