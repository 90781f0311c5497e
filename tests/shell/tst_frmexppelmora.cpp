// "Exportação gestão documental" driven through its controls: command 235's window from the
// catalogue, modal; "Tipo docs" and "Terceiros" write their files, a field that is not a whole
// number or a missing folder is told; "Documentos" prints the range on a PDF printer and, with
// the company's export on, leaves each document's PDF and classification in the folder (off:
// nothing). Saving a third party rewrites its Entidades file while the export is on.
#include "windows/DocPrintTeste.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/documentos/FrmExpPelmora.h"
#include "windows/terceiros/FrmTerceirosFicha.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <memory>

namespace tst_frmexppelmora {

using namespace testedocprint;

namespace {

// Drives the export window through its own tabs and button, then judges it by the files left in a
// temporary folder, the titles sent to a PDF printer and the messages caught by a scripted prompt.
// The export switch, the folder, the work date and the user name travel in the one global context,
// which contextoGd fills, so each test calls it before the window or record acts. exportaAba picks
// a tab and clicks, then ficheirosGd and leGd read what was left behind. cleanup puts the switch
// and the folder back, because the context outlives the test.
void contextoGd(const QString& pasta, bool exporta)
{
    ModMain::Contexto& c = ModMain::ctx();
    c.dDataTrabalho = QDate(2026, 5, 4);
    c.iCodUtil = 1;
    c.sNomeUtil = QStringLiteral("Ana");
    c.vDataFecho.reset();
    c.bExpPelmora = exporta;
    c.sPelmoraDir = pasta;
}

// Sorted by name so that the result can be compared with a literal list. A folder that does not
// exist also gives an empty list, so an empty result does not prove that the folder is there.
QStringList ficheirosGd(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::Files, QDir::Name);
}

// A file that cannot be opened gives an empty array, so its absence shows up as a failed content
// check in the caller. The file is not opened in text mode, which keeps the \r\n that the tests
// compare.
QByteArray leGd(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void exportaAba(FrmExpPelmora& w, const char* aba)
{
    for (int i = 0; i < w.TabStrip1->count(); ++i)
        if (w.TabStrip1->tabText(i) == QLatin1String(aba))
            w.TabStrip1->setCurrentIndex(i);
    // A caption that matches no tab leaves the previous one current; this check then returns
    // before the click, so the wrong export does not run. It leaves this helper only: the caller
    // goes on to its next line, with the test already marked as failed.
    QCOMPARE(w.TabStrip1->tabText(w.TabStrip1->currentIndex()), QString::fromLatin1(aba));
    w.cmdExporta->click();
}

} // namespace

// Each test opens its own company and folder, so the tests share only m_maquina and the global
// context.
class TstFrmExpPelmora : public QObject {
    Q_OBJECT
    QTemporaryDir m_maquina;

private slots:
    void initTestCase()
    {
        QVERIFY(m_maquina.isValid());
        // Has to run before these settings are first opened, since a QSettings object that already
        // exists keeps its old path. The folder is a member so that it lasts as long as the tests.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_maquina.path());
    }
    void cleanup()
    {
        // Runs after a failed test too. Left on, the switch would have a later test exporting to a
        // temporary folder that is already gone.
        ModMain::ctx().bExpPelmora = false;
        ModMain::ctx().sPelmoraDir.clear();
        testsupport::fechaLigacoesPartilhadas();
    }

    // Command 235's window, its controls, and the two exports that write files themselves.
    void tiposETerceiros()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        contextoGd(pasta.path(), true);
        QVERIFY(testsupport::gravaTerceiro(empresa.bd(), testsupport::terceiro(QStringLiteral("CLI"), 10, QStringLiteral("A & B, Lda"))));
        testsupport::PromptRoteiro prompt;

        // Created without a parent, so the unique_ptr owns the window and w only borrows it. Being
        // declared after empresa, the window is destroyed before the company.
        std::unique_ptr<QWidget> criada(Catalogo::programa().cria(QStringLiteral("FrmExpPelmora"), nullptr));
        auto* w = qobject_cast<FrmExpPelmora*>(criada.get());
        QVERIFY(w);
        QVERIFY(w->isModal());
        QCOMPARE(w->windowTitle(), QStringLiteral("Exportação gestão documental"));
        QCOMPARE(w->Label1->text(), QStringLiteral("A exportar dados para gestão documental ..."));
        QCOMPARE(w->TabStrip1->count(), 3);
        QCOMPARE(w->TabStrip1->tabText(0), QStringLiteral("Tipo docs"));
        QCOMPARE(w->TabStrip1->tabText(1), QStringLiteral("Terceiros"));
        QCOMPARE(w->TabStrip1->tabText(2), QStringLiteral("Documentos"));
        QCOMPARE(w->txtCodigo1->text(), QStringLiteral("0"));
        QCOMPARE(w->txtCodigo2->text(), QStringLiteral("99999999"));
        QCOMPARE(w->cmdExporta->text(), QStringLiteral("E&xporta"));
        QCOMPARE(w->cmdCancel->text(), QStringLiteral("&Cancela"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (const QString pastaCaptura = qEnvironmentVariable("OVINTRA_CAPTURA_GESTDOC"); !pastaCaptura.isEmpty()) {
            w->TabStrip1->setCurrentIndex(1);
            w->txtTipo->setText(QStringLiteral("CLI"));
            QTest::qWait(50);
            w->grab().save(QDir(pastaCaptura).filePath(QStringLiteral("frmexppelmora.png")));
            // Emptied again so that the steps below start from the same fields with or without the
            // screenshot. The tab needs no such care, as exportaAba selects its own.
            w->txtTipo->clear();
        }

        exportaAba(*w, "Tipo docs");
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        const QByteArray tipos = leGd(QDir(pasta.path()).filePath(QStringLiteral("TiposDoc.xml")));
        QVERIFY(tipos.startsWith("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<tiposdoc>\r\n<tipodoc>\r\n"));
        QVERIFY(tipos.contains("<idtipodoc>23</idtipodoc>"));

        w->txtTipo->setText(QStringLiteral("CLI"));
        w->txtCodigo1->setText(QStringLiteral("10"));
        // The spaces are meant: the code is still accepted, and the file name joins type, first
        // and last code without them, so CLI, 10 and " 20 " give Entidades_CLI10_20.xml.
        w->txtCodigo2->setText(QStringLiteral(" 20 "));
        exportaAba(*w, "Terceiros");
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QVERIFY(leGd(QDir(pasta.path()).filePath(QStringLiteral("Entidades_CLI10_20.xml")))
                    .contains("<idtipoentidade id='CLI'>Clientes</idtipoentidade>\r\n"));

        // A code that is not a whole number, a missing type, a folder that is not there: told,
        // nothing written.
        const QStringList antes = ficheirosGd(pasta.path());
        // Begins with a digit, so reading only the leading number would let it through as 2. Each
        // refusal below first puts the previous field right, leaving one thing wrong at a time.
        w->txtCodigo2->setText(QStringLiteral("2x"));
        exportaAba(*w, "Terceiros");
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Os códigos têm de ser números inteiros."));
        w->txtCodigo2->setText(QStringLiteral("20"));
        w->txtTipo->clear();
        exportaAba(*w, "Terceiros");
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Indique o tipo de terceiro."));
        // Changed while the window is open, so the refusal also shows that the folder is read at
        // the click and not when the window is created.
        ModMain::ctx().sPelmoraDir = pasta.filePath(QStringLiteral("nao"));
        exportaAba(*w, "Tipo docs");
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("não existe")));
        QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Critico);
        // The prompt is not cleared in this test, so three means one message for each refusal and
        // none from the exports that worked.
        QCOMPARE(prompt.mostrados().size(), 3);
        QCOMPARE(ficheirosGd(pasta.path()), antes);

        w->cmdCancel->click();
        QVERIFY(!w->isVisible());
    }

    // "Documentos": the range printed once on the PDF printer; with the export on, each document's
    // PDF and classification are in the folder; off, the folder stays empty.
    void documentos()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        preparaFacturas(empresa, {"11", "12", "13"}, 2);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        testsupport::PromptRoteiro prompt;
        ImpressoraPdf impressora;
        // A new window for each range, gone when the lambda returns, so the checks that follow see
        // only what was finished by then. On this tab the type field takes the number of a
        // document type, not a third party code such as CLI.
        auto imprime = [&](const QString& de, const QString& ate) {
            FrmExpPelmora w(empresa.bd(), nullptr, impressora.opcoes());
            w.txtTipo->setText(QString::number(kFactura));
            w.txtCodigo1->setText(de);
            w.txtCodigo2->setText(ate);
            exportaAba(w, "Documentos");
        };

        contextoGd(pasta.path(), false);
        imprime(QStringLiteral("11"), QStringLiteral("12"));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        const QString t = Prompt::tituloPrograma();
        // The type is set up with two copies, yet one title per invoice is expected, the original.
        // Range 11 to 12 leaves invoice 13 out.
        QCOMPARE(impressora.titulos(), (QStringList{t + " Factura 11 Original", t + " Factura 12 Original"}));
        QVERIFY(ficheirosGd(pasta.path()).isEmpty());

        contextoGd(pasta.path(), true);
        // The printer keeps adding to its list, so it is emptied before each count. The folder was
        // just found empty, so the four files below come from this run alone.
        impressora.trabalhos.clear();
        imprime(QStringLiteral("12"), QStringLiteral("13"));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(impressora.trabalhos.size(), 2);
        QCOMPARE(ficheirosGd(pasta.path()),
                 (QStringList{"1_12.pdf", "1_12.xml", "1_13.pdf", "1_13.xml"}));
        QVERIFY(leGd(QDir(pasta.path()).filePath(QStringLiteral("1_12.pdf"))).startsWith("%PDF"));
        QCOMPARE(tituloPdf(QDir(pasta.path()).filePath(QStringLiteral("1_12.pdf"))).isNull(), false);
        const QByteArray xml = leGd(QDir(pasta.path()).filePath(QStringLiteral("1_12.xml")));
        // \xBA is the single ISO-8859-1 byte of "º"; in UTF-8 it would be two bytes and the match
        // would fail. The space after it also ends the hex escape, which would otherwise swallow
        // the digits. Author and date come from contextoGd: 4 May 2026 is written 04-05-2026.
        QVERIFY(xml.contains("<titulo>Factura n.\xBA 12</titulo>\r\n<codigo>FT-12</codigo>\r\n<valor>10</valor>\r\n"
                             "<autor>Ana</autor>\r\n<elaborado_em>04-05-2026</elaborado_em>\r\n"));

        // The folder gone: the documents still print, and the failures are told once, as a warning.
        contextoGd(pasta.filePath(QStringLiteral("fora")), true);
        impressora.trabalhos.clear();
        imprime(QStringLiteral("12"), QStringLiteral("13"));
        QCOMPARE(impressora.trabalhos.size(), 2);
        // Nothing had been shown up to here, so this one message covers both invoices, and the two
        // checks below find each of them named in it.
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.mostrados()[0].mensagem.icone, Prompt::Icone::Exclamacao);
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("Factura nº 12")));
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("Factura nº 13")));

        // No type: told, nothing printed.
        prompt.limpa();
        impressora.trabalhos.clear();
        FrmExpPelmora w(empresa.bd(), nullptr, impressora.opcoes());
        exportaAba(w, "Documentos");
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Indique o código do tipo de documento."));
        QVERIFY(impressora.trabalhos.isEmpty());
    }

    // The third party record's save rewrites the third party's file while the export is on.
    void gravacaoDeTerceiro()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        testsupport::PromptRoteiro prompt;
        contextoGd(pasta.path(), false);
        FrmTerceirosFicha f(empresa.bd());
        f.TxtNome->setText(QStringLiteral("Primeiro"));
        // The flag says whether the record is already stored. If so the save asks first, and the
        // answer has to be queued before the action is triggered.
        auto guarda = [&f, &prompt](bool existe) {
            if (existe)
                prompt.responde(Prompt::Sim);
            QAction* a = f.Abar->accao(QStringLiteral("ToolBar"), QStringLiteral("Guardar"));
            QVERIFY(a && a->isEnabled());
            a->trigger();
        };
        guarda(false);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QVERIFY(ficheirosGd(pasta.path()).isEmpty());

        // Switched on with the record still open: the save that follows must obey the new value,
        // not the one in force when the form was created.
        ModMain::ctx().bExpPelmora = true;
        f.TxtMorada1->setText(QStringLiteral("Rua & Largo"));
        prompt.limpa();
        guarda(true);
        QCOMPARE(prompt.mostrados().size(), 1);   // "Este terceiro já existe!"
        // Same naming as a range, with the saved code at both ends: CLI and code 1 give CLI1_1.
        QCOMPARE(ficheirosGd(pasta.path()), QStringList{QStringLiteral("Entidades_CLI1_1.xml")});
        QVERIFY(leGd(QDir(pasta.path()).filePath(QStringLiteral("Entidades_CLI1_1.xml")))
                    .contains("<morada>Rua &amp; Largo</morada>"));

        // The folder gone: the save stands, and the failure is a warning.
        ModMain::ctx().sPelmoraDir = pasta.filePath(QStringLiteral("fora"));
        f.TxtMorada1->setText(QStringLiteral("Rua Nova"));
        prompt.limpa();
        guarda(true);
        // The first message is the question about the existing record, the second the warning
        // about the file.
        QCOMPARE(prompt.mostrados().size(), 2);
        QCOMPARE(prompt.mostrados()[1].mensagem.icone, Prompt::Icone::Exclamacao);
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("O terceiro foi gravado")));
        // Read straight from the database, since the form would show the new address even if the
        // failed export had undone the save.
        QCOMPARE(testsupport::valor(empresa.bd(), QStringLiteral("SELECT MORADA1TER FROM vrelter WHERE CODTER = 1"))
                     .toString(),
                 QStringLiteral("Rua Nova"));
    }
};

OVINTRA_SUITE(TstFrmExpPelmora)

} // namespace tst_frmexppelmora
#include "tst_frmexppelmora.moc"
