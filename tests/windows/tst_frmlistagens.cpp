// The listing windows of third parties and articles, driven through their controls: the column
// counters, the ranges each key shows, the search choices written into the bound boxes, and
// every layout previewed through "Ver" and exported to PDF with the expected rows.
// OVINTRA_USES_MARIADB
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/listagens/FrmListArt.h"
#include "windows/listagens/FrmListTerc.h"
#include "windows/listagens/SeletorColunas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmlistagens {

QColor corDe(const QLabel* l)
{
    return l->palette().color(QPalette::WindowText);
}

// The name serves both to find the box and as the failure message. QVERIFY2 leaves just this
// helper when the box is missing, so the calling test goes on and fails at its next counter
// comparison.
void marca(QWidget* janela, const char* caixa, bool sim)
{
    auto* c = janela->findChild<QCheckBox*>(QString::fromLatin1(caixa));
    QVERIFY2(c, caixa);
    c->setChecked(sim);
}

// "Ver", the run to its end, and the PDF's text of the report shown.
QString veEmPdf(Janelas::JanelaListagem& w)
{
    // The spy has to exist before the click: a run that ends during the click is then already
    // counted, and the wait below is skipped instead of lasting its 20 seconds. Problems come back
    // as text, so the caller's search for a name fails and prints the reason.
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    if (!fim.count() && !fim.wait(20000))
        return QStringLiteral("<no end: %1>").arg(w.relatorio()->erro());
    const auto doc = w.visor()->documento();
    // A document still being built could lack the rows looked for, so it is not exported.
    if (!doc || !doc->completo())
        return QStringLiteral("<no document>");
    // The folder and the PDF in it vanish on return. The process is declared later and so
    // destroyed first, and its output is read before either goes.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("l.pdf"));
    QString erro;
    if (!Relatorios::Exportacao::pdf(*doc, pdf, &erro))
        return erro;
    QProcess p;
    // "-layout" keeps the words of a printed row on one line and "-" sends the text to standard
    // output. If the program cannot be started the result is an empty string, which fails the
    // caller's checks.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class TstFrmListagens : public QObject {
    Q_OBJECT
private slots:
    void contadores()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        FrmListTerc t(e.bd());
        QCOMPARE(t.LabConta->text(), QStringLiteral("81"));
        QCOMPARE(corDe(t.LabConta), QColor(0, 255, 0));
        // The boxes are off for "Completa" and keep their ticks.
        QVERIFY(!t.findChild<QCheckBox*>(QStringLiteral("CkFax"))->isEnabled());
        // Leaving index 0 enables the column boxes. The ticks made below then count, taking the
        // total from 81 to 385 and the colour from green to red.
        t.CmbTipo->setCurrentIndex(1);
        QVERIFY(t.findChild<QCheckBox*>(QStringLiteral("CkFax"))->isEnabled());
        for (QCheckBox* c : t.seletor()->caixas())
            c->setChecked(true);
        QCOMPARE(t.LabConta->text(), QStringLiteral("385"));
        QCOMPARE(corDe(t.LabConta), QColor(255, 0, 0));

        FrmListArt a(e.bd());
        QCOMPARE(a.LabConta->text(), QStringLiteral("92"));
        // The two ticks add 16 together: 92 + 16 = 108, which is still shown in green.
        marca(&a, "CkFam", true);
        marca(&a, "CkLocal", true);
        QCOMPARE(a.LabConta->text(), QStringLiteral("108"));
        QCOMPARE(corDe(a.LabConta), QColor(0, 255, 0));
        // CkLocal stays ticked from before. Taking off CkFam and CkIVA and adding CkDescontos
        // gives a net change of one, 108 to 109, and the colour turns red: the pair of values pins
        // the limit from both sides.
        marca(&a, "CkFam", false);
        marca(&a, "CkIVA", false);
        marca(&a, "CkDescontos", true);
        QCOMPARE(a.LabConta->text(), QStringLiteral("109"));
        QCOMPARE(corDe(a.LabConta), QColor(255, 0, 0));
        // Boxes already ticked stay as they are, so the 144 below is the width with every column
        // chosen, whatever the steps before left behind.
        for (QCheckBox* c : a.seletor()->caixas())
            c->setChecked(true);
        QCOMPARE(a.LabConta->text(), QStringLiteral("144"));
        QCOMPARE(corDe(a.LabConta), QColor(255, 0, 0));
    }

    void intervalosEProcura()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaTerceiros(e.bd()));
        FrmListTerc t(e.bd());
        // The window must be shown first, because isVisible() answers false for a control whose
        // window is hidden, and the checks on which range appears would mean nothing.
        t.show();
        QCOMPARE(t.CmbTerceiro->currentText(), QStringLiteral("CLI"));
        QVERIFY(t.TxtDoCodigo->isVisible() && !t.TxtDoNome->isVisible());
        QVERIFY(t.TxtAoNome->text().isEmpty());   // no "zzzz" upper bound
        QCOMPARE(t.CmbDaZona->currentText(), QStringLiteral("Centro"));
        QCOMPARE(t.CmbAZona->currentText(), QStringLiteral("Sul"));
        // "Subdivisão:" follows the key and keeps its choice.
        t.CmbPor->setCurrentIndex(2);
        QVERIFY(t.cmbPor2->isEnabled() && t.CmbDoPais->isVisible());
        t.cmbPor2->setCurrentIndex(2);
        // Going back to the code key disables the subdivision box, but its index 2 remains. The
        // filter must therefore answer Nenhuma from the key and not from the index, and returning
        // to key 2 finds the old choice again.
        t.CmbPor->setCurrentIndex(0);
        QVERIFY(!t.cmbPor2->isEnabled());
        QCOMPARE(t.filtro().subdivisao, Listagens::SubdivisaoTerceiros::Nenhuma);
        t.CmbPor->setCurrentIndex(2);
        QCOMPARE(t.cmbPor2->currentIndex(), 2);

        // The choices of the third party search go to the boxes of codes 2 to 5.
        using Janelas::DialogoPesquisa;
        // One choice carries type, code and name, and the call code decides which part is written
        // where: 2 and 3 take the name, 4 and 5 the code. The apostrophe must arrive unchanged.
        Janelas::Escolha esc{QStringLiteral("CLI"), 3, QStringLiteral("O'Brien Lda"), {}};
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::Localiza, {&t, 2}, esc));
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::Localiza, {&t, 3}, esc));
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::Localiza, {&t, 4}, esc));
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::Localiza, {&t, 5}, esc));
        QCOMPARE(t.TxtDoNome->text(), esc.nome);
        QCOMPARE(t.TxtAoNome->text(), esc.nome);
        QCOMPARE(t.TxtDoCodigo->value(), 3);
        QCOMPARE(t.TxtAoCodigo->value(), 3);
        QCOMPARE(Janelas::tipoDaChamada(DialogoPesquisa::Localiza, {&t, 2}).toString(), QStringLiteral("CLI"));

        // The type list is read again at each activation, keeping the type chosen.
        t.CmbTerceiro->setCurrentIndex(1);
        testsupport::executa(e.bd(), QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO) VALUES ('OUT', 'Outros', 'C')"));
        t.activa();
        QCOMPARE(t.CmbTerceiro->count(), 3);
        QCOMPARE(t.CmbTerceiro->currentText(), QStringLiteral("FOR"));

        FrmListArt a(e.bd());
        a.show();
        QVERIFY(a.TxtDoCodigo->isVisible());
        QVERIFY(a.TxtAoCodigo->text().isEmpty());
        // The upper code is still empty here, which is why the lower one is copied into it. Code
        // 68 then replaces the copy with "V3", and the name choices of 72 and 73 must leave that
        // value alone.
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::LocArt, {&a, 67}, {{}, QStringLiteral("B2"), QStringLiteral("Bebida"), {}}));
        QCOMPARE(a.TxtDoCodigo->text(), QStringLiteral("B2"));
        QCOMPARE(a.TxtAoCodigo->text(), QStringLiteral("B2"));   // the "from" code copied
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::LocArt, {&a, 68}, {{}, QStringLiteral("V3"), QStringLiteral("Vinho"), {}}));
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::LocArt, {&a, 72}, {{}, QStringLiteral("A1"), QStringLiteral("Água"), {}}));
        QVERIFY(Janelas::escreveEscolha(DialogoPesquisa::LocArt, {&a, 73}, {{}, QStringLiteral("V3"), QStringLiteral("Vinho"), {}}));
        QCOMPARE(a.TxtAoCodigo->text(), QStringLiteral("V3"));
        QCOMPARE(a.TxtDoNome->text(), QString::fromUtf8("Água"));
        QCOMPARE(a.TxtAoNome->text(), QStringLiteral("Vinho"));
        // The supplier key swaps the controls of the range: the code box hides, the supplier lists
        // appear and the shared label changes its text.
        a.CmbPor->setCurrentIndex(4);
        QVERIFY(a.CmbFor->isVisible() && a.CmbDoFornecedor->isVisible() && !a.TxtDoCodigo->isVisible());
        QCOMPARE(a.Label4->text(), QStringLiteral("Do fornecedor:"));
        QCOMPARE(a.CmbDoFornecedor->currentText(), QStringLiteral("Fornecedor Um"));
    }

    void previsualiza_data()
    {
        // Qt Test runs this before previsualiza and repeats the test for each row; the rows supply
        // the "tipo" column fetched there.
        testsupport::linhasTiposBD();
    }
    void previsualiza()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(listagensteste::preparaTerceiros(e.bd()));
        QVERIFY(listagensteste::preparaArtigos(e.bd()));
        // Declared before both windows, so it outlives them and can still take a message while
        // they are being destroyed.
        testsupport::PromptRoteiro prompt;

        FrmListTerc t(e.bd());
        t.resize(1200, 800);
        t.show();
        for (int tipoListagem = 0; tipoListagem < 3; ++tipoListagem) {
            t.CmbTipo->setCurrentIndex(tipoListagem);
            const QString texto = veEmPdf(t);
            QVERIFY2(texto.contains(QString::fromUtf8("Álvaro Dias")), qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("O'Brien Lda")), qPrintable(texto));
            // Type 2 is checked by its grand total, while types 0 and 1 must list "Évora
            // Comercial" as a further row.
            if (tipoListagem == 2)
                QVERIFY2(texto.contains(QStringLiteral("TOTAL GERAL")), qPrintable(texto));
            else
                QVERIFY2(texto.contains(QString::fromUtf8("Évora Comercial")), qPrintable(texto));
        }
        QVERIFY(t.botaoExportar()->isEnabled());

        FrmListArt a(e.bd());
        a.resize(1200, 800);
        a.show();
        for (int tipoListagem = 0; tipoListagem < 2; ++tipoListagem) {
            a.CmbTipo->setCurrentIndex(tipoListagem);
            const QString texto = veEmPdf(a);
            QVERIFY2(texto.contains(QString::fromUtf8("Água das Pedras")), qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("Vinho d'Alvarinho")), qPrintable(texto));
        }
        // An emptied group box is refused with a message.
        a.CmbPor->setCurrentIndex(5);
        a.TxtDoG->clear();
        // Messages from the earlier runs are dropped, so that the one awaited at the end can only
        // come from the refusal.
        prompt.limpa();
        QSignalSpy falhou(a.relatorio(), &Janelas::JanelaRelatorio::falhou);
        QTest::mouseClick(a.botaoVer(), Qt::LeftButton);
        QVERIFY(falhou.count() || falhou.wait(5000));
        // The signal's first argument is the reason of the refusal, which is compared with the
        // text expected for an empty group box.
        const QString motivo = falhou.count() ? falhou.at(0).at(0).toString() : QString();
        QVERIFY2(motivo.contains(QStringLiteral("Indique os números dos grupos.")), qPrintable(motivo));
        // The message may appear after the signal, so the check is repeated while events are
        // processed.
        QTRY_VERIFY(!prompt.mostrados().isEmpty());
    }
};

OVINTRA_SUITE(TstFrmListagens)

} // namespace tst_frmlistagens
#include "tst_frmlistagens.moc"
