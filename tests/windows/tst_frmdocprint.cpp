// The print dialog "Impressão de documentos" driven as a user does: its initial state from the
// settings, the layout and copies of the type, a range printed to a PDF printer (as text, or
// by value within the series when "Ordenação numérica" is ticked), the range sent by e-mail,
// and its openers: the document editor and the receipt window after a save. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "windows/DocPrintTeste.h"
#include "data/GravacaoMovimentoTeste.h"
#include "data/RecibosTeste.h"
#include "windows/PrincipalTeste.h"

#include "base/ModMain.h"
#include "data/dialogos/ColunasLista.h"
#include "platform/Registo.h"
#include "support/CorreioFalso.h"
#include "support/PromptRoteiro.h"
#include "windows/documentos/FrmMan.h"
#include "windows/documentos/FrmStkMov.h"
#include "windows/recibos/FrmRecibos.h"
#include "support/Suites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QSettings>
#include <QTest>

namespace tst_frmdocprint {

using namespace testedocprint;
using testsupport::valor;

namespace {

void limpaRegisto()
{
    for (const char* v : {"Printer", "ImpressoraDocs", "OrdemNumerica"})
        Registo::apagar(Registo::Raiz::Maquina, Registo::kChavePrograma, QString::fromLatin1(v));
}

FrmDocPrint::Pedido pedido(const QString& primeiro, const QString& ultimo, int tipo = kFactura)
{
    FrmDocPrint::Pedido p;
    p.iTipoDoc = tipo;
    p.sTextoTipo = QStringLiteral("Factura");
    p.sPrimeiro = primeiro;
    p.sUltimo = ultimo;
    return p;
}

} // namespace

class TstFrmDocPrint : public QObject {
    Q_OBJECT
    // The machine's settings of this run only: other suites write the same values.
    QTemporaryDir m_maquina;

private slots:
    void initTestCase()
    {
        QVERIFY(m_maquina.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_maquina.path());
    }
    void init() { limpaRegisto(); }
    void cleanup()
    {
        limpaRegisto();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The printer list starts with the empty entry; the setting that the configuration's
    // printer key names preselects its printer only when it is installed; the numeric-order box
    // shows "OrdemNumerica".
    void estadoInicial_data()
    {
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<bool>("marcada");
        QTest::newRow("ordem numerica") << "1" << true;
        QTest::newRow("ordem de texto") << "0" << false;
        QTest::newRow("sem valor") << "" << false;
    }
    void estadoInicial()
    {
        QFETCH(QString, ordem);
        QFETCH(bool, marcada);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        ModMain::ctx().sChaveImpressora = QStringLiteral("ImpressoraDocs");
        Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("ImpressoraDocs"),
                        QStringLiteral("Impressora desinstalada"));
        if (!ordem.isEmpty())
            Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("OrdemNumerica"), ordem);
        FrmDocPrint d(empresa.bd());
        QCOMPARE(d.windowTitle(), QString::fromUtf8("Impressão de documentos"));
        QVERIFY(d.cmbPrinter->count() >= 1);
        QCOMPARE(d.cmbPrinter->itemText(0), QString());
        QCOMPARE(d.cmbPrinter->currentIndex(), -1);
        QCOMPARE(d.impressoraEscolhida(), QString());
        QCOMPARE(d.CKVal->isChecked(), marcada);
        QVERIFY(!d.CmbTipDoc->isEnabled());
        QVERIFY(!d.TxtPDoc->isEnabled());
        QVERIFY(!d.TxtUDoc->isEnabled());
        QCOMPARE(d.TxtPDoc->maxLength(), 255);
        QVERIFY(d.cmdPrint->isDefault());
        // Choosing the empty entry is no printer either.
        d.cmbPrinter->setCurrentIndex(0);
        QCOMPARE(d.impressoraEscolhida(), QString());
    }

    // The opener's type entry loads the type's layout and copies: blanks and Null are no
    // layout, copies not above 0 are one, and more than the five copy names are five. A type
    // that does not exist leaves both as they were; an opener's own layout replaces the type's.
    void tipoDocumento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QVariant>("driver");
        QTest::addColumn<QVariant>("vias");
        QTest::addColumn<QString>("layoutOpener");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("copias");
        for (const QString& t : testsupport::tiposBD()) {
            auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(t + QLatin1Char(' ') + nome)); };
            *linha("tipo com vias") << t << 1 << QVariant("FACT") << QVariant(3) << "" << "FACT" << 3;
            *linha("brancos e zero") << t << 1 << QVariant("   ") << QVariant(0) << "" << "" << 1;
            *linha("nulos") << t << 1 << QVariant() << QVariant() << "" << "" << 1;
            *linha("mais de cinco vias") << t << 1 << QVariant("FACT") << QVariant(9) << "" << "FACT" << 5;
            *linha("tipo inexistente") << t << 999 << QVariant("FACT") << QVariant(3) << "" << "" << 1;
            *linha("layout do chamador") << t << 1 << QVariant("FACT") << QVariant(2) << "Outro" << "Outro" << 2;
        }
    }
    void tipoDocumento()
    {
        QFETCH(QString, tipo);
        QFETCH(int, codigo);
        QFETCH(QVariant, driver);
        QFETCH(QVariant, vias);
        QFETCH(QString, layoutOpener);
        QFETCH(QString, layout);
        QFETCH(int, copias);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = ?, DOC_VIAS = ? WHERE DOC_COD = 1"),
                        {driver, vias});
        testsupport::PromptRoteiro prompt;
        FrmDocPrint d(empresa.bd());
        FrmDocPrint::Pedido p = pedido(QStringLiteral("12"), QStringLiteral("12"), codigo);
        if (!layoutOpener.isEmpty())
            p.sLayout = layoutOpener;
        d.preenche(p);
        QCOMPARE(prompt.mostrados().size(), 0);
        QCOMPARE(d.CmbTipDoc->count(), 1);
        QCOMPARE(d.CmbTipDoc->currentText(), QStringLiteral("Factura"));
        QCOMPARE(d.CmbTipDoc->currentData().toInt(), codigo);
        QCOMPARE(d.labDriver->text(), layout);
        QCOMPARE(d.TxtNVias->value(), copias);
        QCOMPARE(d.copias(), qint16(copias));
        QCOMPARE(d.TxtPDoc->text(), QStringLiteral("12"));
        QCOMPARE(d.TxtUDoc->text(), QStringLiteral("12"));
    }

    // "&Imprime" hands the range, the copies and the chosen printer (none: the empty name) to
    // the printing run, then closes. The range is compared as text unless "Ordenação numérica"
    // is ticked: then 9 to 10 holds 9 and 10 by value, and only of the bounds' series (10/A is
    // of another one).
    void imprimeIntervalo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("numerica");
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<QString>("ultimo");
        QTest::addColumn<QStringList>("impressos");
        for (const QString& t : testsupport::tiposBD()) {
            auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(t + QLatin1Char(' ') + nome)); };
            // As text 9 comes after 10: nothing.
            *linha("texto 9 a 10") << t << false << "9" << "10" << QStringList{};
            *linha("texto 10 a 9") << t << false << "10" << "9" << QStringList{"10", "10/A", "11", "9"};
            *linha("numerica 9 a 10") << t << true << "9" << "10" << QStringList{"9", "10"};
            *linha("numerica serie A") << t << true << "9/A" << "10/A" << QStringList{"10/A"};
            *linha("numerica acima de 100") << t << true << "10" << "100" << QStringList{"10", "11", "99"};
        }
    }
    void imprimeIntervalo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, numerica);
        QFETCH(QString, primeiro);
        QFETCH(QString, ultimo);
        QFETCH(QStringList, impressos);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        preparaFacturas(empresa, {"9", "10", "10/A", "11", "99"}, 2);
        testsupport::PromptRoteiro prompt;
        ImpressoraPdf impressora;

        FrmDocPrint d(empresa.bd(), nullptr, impressora.opcoes());
        d.preenche(pedido(primeiro, ultimo));
        QCOMPARE(d.labDriver->text(), QStringLiteral("Factura"));
        QCOMPARE(d.TxtNVias->value(), 2);
        d.CKVal->setChecked(numerica);
        d.show();
        QTest::mouseClick(d.cmdPrint, Qt::LeftButton);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));

        QStringList esperados;
        for (const QString& n : impressos)
            for (const char* via : {"Original", "Duplicado"})
                esperados << Prompt::tituloPrograma() + QStringLiteral(" Factura ") + n + QLatin1Char(' ') + QLatin1String(via);
        QCOMPARE(impressora.titulos(), esperados);
        QCOMPARE(impressora.nomes, QStringList(esperados.size(), QString()));
        // The label keeps its layout name; the choice of the box is not stored.
        QCOMPARE(d.labDriver->text(), QStringLiteral("Factura"));
        QVERIFY(!Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("OrdemNumerica")));
    }

    // "&Envia Email" ignores the printer list: each document with an address gets one mail
    // with its copies as PDF files; one without an address gets none, and the user is told.
    // Esc closes without printing anything.
    void enviaEmail_data() { testsupport::linhasTiposBD(); }
    void enviaEmail()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        preparaFacturas(empresa, {"1", "2", "3"}, 2, {"2"});
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        ImpressoraPdf impressora;

        {
            FrmDocPrint d(empresa.bd(), nullptr, impressora.opcoes());
            d.preenche(pedido(QStringLiteral("1"), QStringLiteral("3")));
            d.show();
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(!d.isVisible());
            QVERIFY(correio.mensagens.isEmpty());
            QVERIFY(impressora.trabalhos.isEmpty());
        }

        FrmDocPrint d(empresa.bd(), nullptr, impressora.opcoes());
        d.preenche(pedido(QStringLiteral("1"), QStringLiteral("3")));
        d.cmbPrinter->setCurrentIndex(0);
        d.show();
        QTest::mouseClick(d.cmdEMail, Qt::LeftButton);
        QCOMPARE(prompt.textos(),
                 QStringList{QString::fromUtf8("O documento Factura nº 2 não foi enviado: o terceiro não tem endereço de "
                                               "correio electrónico.")});
        QVERIFY(!d.isVisible());
        QVERIFY(impressora.trabalhos.isEmpty());
        QCOMPARE(correio.mensagens.size(), 2);
        const QStringList numeros{"1", "3"};
        for (int i = 0; i < 2; ++i) {
            const Correio::Mensagem& m = correio.mensagens[i];
            QCOMPARE(m.para, QStringList{QStringLiteral("um@cliente.pt")});
            QCOMPARE(m.assunto, QString::fromUtf8("Envio de Factura nº ") + numeros[i]);
            QCOMPARE(m.anexos.size(), 2);
            for (const QString& a : m.anexos) {
                QFile f(a);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(a));
                QCOMPARE(f.read(4), QByteArray("%PDF"));
            }
        }
    }

    // An invoice of one line of 1 × 1 164 686 688,79 printed as the user prints it: its price, its
    // line's total, its net amount and its total read whole on the page, grouped as every number
    // (the page's text gives the grouping's no-break space back as a blank), with the amount in
    // words. The page is kept as a picture in OVINTRA_SHOTS_DIR when it names a folder.
    void maiorPrecoInteiro_data() { testsupport::linhasTiposBD(); }
    void maiorPrecoInteiro()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        preparaFacturas(empresa, {"7"});
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("UPDATE vrellinstk SET PRECO_LS = ?"), {1164686688.79}));
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("UPDATE vrelcabstk SET ILIQ_TD = ?, LIQU_TD = ?"),
                                     {1164686688.79, 1164686688.79}));
        testsupport::PromptRoteiro prompt;
        ImpressoraPdf impressora;
        FrmDocPrint d(empresa.bd(), nullptr, impressora.opcoes());
        d.preenche(pedido(QStringLiteral("7"), QStringLiteral("7")));
        d.show();
        QTest::mouseClick(d.cmdPrint, Qt::LeftButton);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(impressora.trabalhos.size(), 1);
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), impressora.trabalhos.first(), QStringLiteral("-")});
        QVERIFY(texto.waitForFinished(30000));
        const QString pagina = QString::fromUtf8(texto.readAllStandardOutput());
        const QStringList linhas = pagina.split(QLatin1Char('\n'));
        const auto linhaCom = [&linhas](const QString& t) {
            for (const QString& l : linhas)
                if (l.contains(t))
                    return l;
            return QString();
        };
        // The line: its price and its total, each whole.
        QCOMPARE(linhaCom(QStringLiteral("Artigo da factura 7")).count(QStringLiteral(" 1 164 686 688,79")), 2);
        QVERIFY2(linhaCom(QString::fromUtf8("Ilíquido")).contains(QStringLiteral(" 1 164 686 688,79")), qPrintable(pagina));
        QVERIFY2(pagina.contains(QRegularExpression(QStringLiteral("\\n\\s*Total( +\\S+)? +1 164 686 688,79\\n"))), qPrintable(pagina));
        QVERIFY2(pagina.contains(QString::fromUtf8("oitenta e oito euros e setenta e nove cêntimos")), qPrintable(pagina));
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty()) {
            QProcess imagem;
            imagem.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                      QStringLiteral("-singlefile"), impressora.trabalhos.first(),
                                                      QDir(pasta).filePath(QStringLiteral("133-factura-1164686688,79-") + tipo)});
            QVERIFY(imagem.waitForFinished(30000));
        }
    }

    // Without a printer (or with the PDF file chosen beside the printers) printing an invoice
    // asks for a PDF file and writes the invoice there, each further copy beside it with its
    // number; cancelling the file choice prints nothing and says nothing.
    void ficheiroPdf_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("semImpressoras");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(" escolha PDF"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral(" sem impressoras"))) << t << true;
        }
    }
    void ficheiroPdf()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, semImpressoras);
        OVINTRA_REQUER_TIPO(tipo);
        if (semImpressoras && !QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("This machine has printers installed.");
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        preparaFacturas(empresa, {"7"}, 2);
        testsupport::PromptRoteiro prompt;
        QTemporaryDir pasta;
        const QString escolhido = pasta.filePath(QStringLiteral("factura 7"));

        const auto imprime = [&] {
            FrmDocPrint d(empresa.bd());
            d.preenche(pedido(QStringLiteral("7"), QStringLiteral("7")));
            if (semImpressoras)
                d.cmbPrinter->setCurrentIndex(-1);
            else
                d.cmbPrinter->setCurrentIndex(d.cmbPrinter->findText(QStringLiteral("Ficheiro PDF")));
            d.show();
            QTest::mouseClick(d.cmdPrint, Qt::LeftButton);
        };

        imprime();
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.mostrados().first().tipo, testsupport::PromptRoteiro::Registo::Tipo::Ficheiro);
        QCOMPARE(prompt.mostrados().first().mensagem.texto, QStringLiteral("Documento 7.pdf"));
        QVERIFY(QDir(pasta.path()).entryList(QDir::Files).isEmpty());

        prompt.limpa();
        prompt.respondeFicheiro(escolhido);
        imprime();
        QVERIFY2(prompt.mostrados().size() == 1, qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files),
                 QStringList({QStringLiteral("factura 7 (2).pdf"), QStringLiteral("factura 7.pdf")}));
        for (const QString& f : {QStringLiteral("factura 7.pdf"), QStringLiteral("factura 7 (2).pdf")}) {
            QFile pdf(pasta.filePath(f));
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QCOMPARE(pdf.read(4), QByteArray("%PDF"));
            QVERIFY(tituloPdf(pasta.filePath(f)).contains(QStringLiteral("Factura 7")));
        }
    }

    // The editor's save of a new invoice of a type with a layout opens the dialog with the
    // editor's type entry, the saved number in both fields, the type's layout and copies; the
    // editor waits for it and then shows the next number.
    void abertoPeloEditor_data() { testsupport::linhasTiposBD(); }
    void abertoPeloEditor()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = testegravacao::kData;
        c.iCodUtil = 3;
        c.vDataFecho.reset();
        testegravacao::defineCliente(db);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 0"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_VIAS = 3 WHERE DOC_COD = 1"));
        QFile::copy(qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/campos.mdb"),
                    ColunasLista::ficheiroCatalogo(c.sAppPath));
        testsupport::PromptRoteiro prompt;

        testejanelas::PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        auto* editor = qobject_cast<FrmStkMov*>(registo->AbreDocumento(2));
        QVERIFY(editor);
        editor->TxtCod->setText(QStringLiteral("1"));
        editor->ChamaDados();
        const auto linhas = testegravacao::tresLinhas();
        editor->documento().linhas().defineLinhas(linhas);
        for (int r = 0; r < 3; ++r)
            editor->documento().linhas().defineLinha(r, linhas[std::size_t(r)]);
        editor->CalculaValorTotal();
        const QString textoTipo = editor->CmbDoc->currentText();

        QString visto;
        RespostaDialogo resposta([&](FrmDocPrint& d) {
            visto = QStringList{d.CmbTipDoc->currentText(), d.CmbTipDoc->currentData().toString(), d.labDriver->text(),
                                d.TxtPDoc->text(), d.TxtUDoc->text(), QString::number(d.TxtNVias->value())}
                        .join(QLatin1Char('|'));
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        editor->Abar_ToolClick(FrmStkMov::IdGuardar, QStringLiteral("Guardar"));
        QVERIFY(resposta.mostrado());
        QCOMPARE(visto, QStringList({textoTipo, "1", "Factura", "2010000001", "2010000001", "3"}).join(QLatin1Char('|')));
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(editor->TxtNum->text(), QStringLiteral("2010000002"));
        editor->documento().bAlterado = false;
        editor->close();
    }

    // The receipt window's save of a receipt whose type has a layout opens the dialog with the
    // receipt's type and number; e-mailed, the receipt goes to the customer.
    void abertoPeloRecibo_data() { testsupport::linhasTiposBD(); }
    void abertoPeloRecibo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        ModMain::ctx().dDataTrabalho = testerec::kData;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET TerEmail = 'um@cliente.pt' WHERE CODTER = 1"));
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        QFile::copy(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/recibo.rpx"),
                    empresa.instalacao().pastaLayouts() + QStringLiteral("/recibo.rpx"));
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;

        auto* w = new FrmRecibos(db, tes);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->defineTipoDocumento(testerec::kRecibo, QStringLiteral("(RC ) Recibo"));
        w->Novo();
        w->show();
        w->TxtCli->setText(QStringLiteral("1"));
        w->BuscaNome();
        w->tomaItem(0);
        QCOMPARE(w->linhas().size(), 1);

        QString visto;
        RespostaDialogo resposta([&](FrmDocPrint& d) {
            visto = QStringList{d.CmbTipDoc->currentText(), d.CmbTipDoc->currentData().toString(), d.labDriver->text(),
                                d.TxtPDoc->text(), d.TxtUDoc->text()}
                        .join(QLatin1Char('|'));
            QTest::mouseClick(d.cmdEMail, Qt::LeftButton);
        });
        w->Abar_ToolClick(FrmRecibos::IdGuardar, QStringLiteral("Guardar"));
        QVERIFY(resposta.mostrado());
        QCOMPARE(visto, QStringList({"(RC ) Recibo", "7", "Recibo", "2024000001", "2024000001"}).join(QLatin1Char('|')));
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(correio.mensagens.size(), 1);
        QCOMPARE(correio.mensagens.first().para, QStringList{QStringLiteral("um@cliente.pt")});
        QVERIFY(correio.mensagens.first().assunto.endsWith(QStringLiteral("2024000001")));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

OVINTRA_SUITE(TstFrmDocPrint)

} // namespace tst_frmdocprint
#include "tst_frmdocprint.moc"
