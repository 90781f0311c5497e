// The editor's save from the register, as a user does it: "Novo" in the register, a customer
// typed, three lines, "Guardar"; the stored header, lines, counter and posting hold the
// document's figures, the printed invoice (the default layout) shows them, and the editor waits
// with the next number. A type without layout confirms with its message; a refusal shows its
// text and writes nothing. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/ModBD.h"
#include "support/DadosTeste.h"
#include "data/GravacaoMovimentoTeste.h"
#include "windows/PrincipalTeste.h"

#include "base/ModMain.h"
#include "data/dialogos/ColunasLista.h"
#include "platform/Registo.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/documentos/EmissaoDocumentos.h"
#include "windows/documentos/FrmMan.h"
#include "windows/documentos/FrmStkMov.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tst_frmstkmovgravacao {

using namespace testegravacao;
using testejanelas::PrincipalFalsa;
using testsupport::conta;
using testsupport::valor;

namespace {

QString textoPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ficheiro, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The three lines put in as the line filling does (each line's value computed), and the totals.
void poeLinhas(FrmStkMov& editor)
{
    const auto linhas = tresLinhas();
    editor.documento().linhas().defineLinhas(linhas);
    for (int r = 0; r < 3; ++r)
        editor.documento().linhas().defineLinha(r, linhas[std::size_t(r)]);
    editor.CalculaValorTotal();
}

struct Posto {
    explicit Posto(const QString& tipo)
        : empresa(tipo)
    {
        db = empresa.bd();
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = kData;
        c.iCodUtil = 3;
        c.iTipoMov = 0;
        c.vDataFecho.reset();
        defineCliente(db);
        testsupport::executa(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 0"));
        QFile::copy(qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/campos.mdb"),
                    ColunasLista::ficheiroCatalogo(c.sAppPath));
        QFile::copy(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/factura.rpx"),
                    empresa.instalacao().pastaLayouts() + QStringLiteral("/factura.rpx"));
    }

    // "Novo" in the register: the editor of a new invoice, customer 1 typed, the three lines.
    FrmStkMov* novaFactura(FrmMan& registo)
    {
        auto* editor = qobject_cast<FrmStkMov*>(registo.AbreDocumento(2));
        if (!editor)
            return nullptr;
        editor->TxtCod->setText(QStringLiteral("1"));
        editor->ChamaDados();
        poeLinhas(*editor);
        return editor;
    }

    testsupport::EmpresaTeste empresa;
    QSqlDatabase db;
    testsupport::PromptRoteiro prompt;
};

} // namespace

class TstFrmStkMovGravacao : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void vendaCompleta_data() { testsupport::linhasTiposBD(); }
    void vendaCompleta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        QVERIFY(p.empresa.aberta());
        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();

        FrmStkMov* editor = p.novaFactura(*registo);
        QVERIFY(editor);
        QCOMPARE(editor->TxtNome->text(), QStringLiteral("Cliente 1"));
        QCOMPARE(editor->TxtNum->text(), QStringLiteral("2010000001"));

        // The print request prints the saved invoice through its layout into a PDF file.
        QTemporaryDir saida;
        QStringList pedidos, pdfs;
        editor->defineImpressao([&](int tipoDoc, const QString&, const QString& numero, const QString& layout) {
            pedidos << QStringLiteral("%1|%2|%3").arg(tipoDoc).arg(numero, layout);
            Movimentos::OpcoesEmissao o;
            o.criaImpressora = [&](const QString&) -> ResultadoDe<std::unique_ptr<QPrinter>> {
                auto pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
                pr->setOutputFormat(QPrinter::PdfFormat);
                pdfs << saida.filePath(QStringLiteral("doc%1.pdf").arg(pdfs.size() + 1));
                pr->setOutputFileName(pdfs.last());
                return pr;
            };
            QString nome = layout;
            JanelasDocumentos::EmiteDocumentosComMensagem(qint16(tipoDoc), numero, numero, 1, nome, QStringLiteral("Laser"), o);
        });
        editor->Abar_ToolClick(FrmStkMov::IdGuardar, QStringLiteral("Guardar"));
        QVERIFY2(p.prompt.textos().isEmpty(), qPrintable(p.prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(pedidos, QStringList{QStringLiteral("1|2010000001|Factura")});

        // Header, lines, counter and posting.
        const QVariant chave = valor(p.db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE NRDOC_S = '2010000001'"));
        QVERIFY(chave.isValid());
        QCOMPARE(valor(p.db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk")).toDouble(), kTotal);
        QCOMPARE(valor(p.db, QStringLiteral("SELECT TOTIVA_TD FROM vrelcabstk")).toDouble(), kIva);
        QCOMPARE(valor(p.db, QStringLiteral("SELECT ILIQ_TD FROM vrelcabstk")).toDouble(), kMercadoria);
        QCOMPARE(valor(p.db, QStringLiteral("SELECT NOME_CLIENTE_S FROM vrelcabstk")).toString(), QStringLiteral("Cliente 1"));
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 3);
        QCOMPARE(valor(p.db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 1 AND DOC_ANO = 2010"))
                     .toLongLong(),
                 2010000001LL);
        QCOMPARE(valor(p.db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_DO = '2010000001'")).toDouble(), kTotal);
        QCOMPARE(valor(p.db, QStringLiteral("SELECT MV_DTV FROM vrelmov WHERE MV_DO = '2010000001'")).toDate(),
                 QDate(2010, 3, 2));

        // The printed invoice.
        QCOMPARE(pdfs.size(), 1);
        const QString texto = textoPdf(pdfs[0]);
        QVERIFY2(texto.contains(QStringLiteral("2010000001")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Cliente 1")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("37,73")), qPrintable(texto));

        // The editor waits with the next number, empty.
        QCOMPARE(editor->TxtNum->text(), QStringLiteral("2010000002"));
        QVERIFY(editor->documento().novo());
        QVERIFY(editor->LCod->text().isEmpty());

        // A second sale from the same window takes the next number; settled at once, its
        // settling type is kept for the next document.
        Registo::apagar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("AutoLiquidacao"));
        editor->TxtCod->setText(QStringLiteral("1"));
        editor->ChamaDados();
        poeLinhas(*editor);
        editor->ckAutoLiquida->setChecked(true);
        QVERIFY(editor->cmbDocsCco->count() > 0);
        editor->cmbDocsCco->setCurrentIndex(0);
        editor->BGravar();
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE NRDOC_S = '2010000002'")), 1);
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = '2010000002'")), 2);
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_NDOC_AB = '2010000002' AND MV_CDL = 1")), 1);
        QCOMPARE(Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("AutoLiquidacao")),
                 std::optional<QString>(QStringLiteral("1")));
    }

    // A line at 0 % of a value whose article and customer give no exemption reason: the save
    // asks the reason of that line; given none, nothing is stored; chosen, the line is stored
    // with it, and neither the customer's card nor any article changes.
    void motivoDaLinha_data() { testsupport::linhasTiposBD(); }
    void motivoDaLinha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        QVERIFY(p.empresa.aberta());
        OVINTRA_EXECUTA(p.db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (91, ?), (92, ?)"),
                        {QString::fromUtf8("Isento artigo 9.º do CIVA"), QString::fromUtf8("Isento artigo 14.º do RITI")});
        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        FrmStkMov* editor = p.novaFactura(*registo);
        QVERIFY(editor);
        editor->defineImpressao([](int, const QString&, const QString&, const QString&) {});
        // Expenses charged on, without article, at 0 %, after the three lines.
        std::vector<Movimentos::LinhaMovimento> linhas = tresLinhas();
        linhas.insert(linhas.end() - 1, linha(QString(), QString::fromUtf8("Despesas de deslocação"), 1, 15.5, 0));
        editor->documento().linhas().defineLinhas(linhas);
        for (int r = 0; r < 4; ++r)
            editor->documento().linhas().defineLinha(r, linhas[std::size_t(r)]);
        editor->CalculaValorTotal();

        QStringList perguntas;
        const auto responde = [&](int indice) {
            QTimer::singleShot(10, [&perguntas, indice] {
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                auto* lista = d ? d->findChild<QComboBox*>(QStringLiteral("cmbMotivo")) : nullptr;
                if (!lista)
                    return;
                for (const QLabel* l : d->findChildren<QLabel*>())
                    perguntas << l->text();
                lista->setCurrentIndex(indice);
                if (indice < 0)
                    d->reject();
                else
                    d->accept();
            });
        };
        responde(-1);
        editor->BGravar();
        QCOMPARE(perguntas.size(), 1);
        QVERIFY2(perguntas.at(0).startsWith(QStringLiteral("A linha 4 ")), qPrintable(perguntas.at(0)));
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);

        // The second reason of the list (after its empty first entry).
        responde(2);
        editor->BGravar();
        QCOMPARE(perguntas.size(), 2);
        QVERIFY2(p.prompt.textos().isEmpty(), qPrintable(p.prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(valor(p.db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_LINHA = 4")).toString(),
                 QString::fromUtf8("Isento artigo 14.º do RITI"));
        QCOMPARE(valor(p.db, QStringLiteral("SELECT IVATER FROM vrelter WHERE TIPOTER = 'CLI' AND CODTER = 1")).toInt(), 0);
    }

    // A type without layout confirms the save; a stored document changed closes its editor.
    void semLayout_data() { testsupport::linhasTiposBD(); }
    void semLayout()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        QVERIFY(p.empresa.aberta());
        OVINTRA_EXECUTA(p.db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = '   ' WHERE DOC_COD = 1"));
        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        FrmStkMov* editor = p.novaFactura(*registo);
        QVERIFY(editor);
        bool impresso = false;
        editor->defineImpressao([&](int, const QString&, const QString&, const QString&) { impresso = true; });
        editor->BGravar();
        QVERIFY(!impresso);
        QCOMPARE(p.prompt.textos(), QStringList{QStringLiteral("Documento guardado com sucesso!")});
        QCOMPARE(p.prompt.ultimoTitulo(), QStringLiteral("Informação"));
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 1);
    }

    // A refusal in the window: its text, title and icon, and nothing stored; the editor keeps
    // what the user entered.
    void recusa_data() { testsupport::linhasTiposBD(); }
    void recusa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        QVERIFY(p.empresa.aberta());
        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        FrmStkMov* editor = p.novaFactura(*registo);
        QVERIFY(editor);
        ModMain::ctx().vDataFecho = kData;
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), kData));
        editor->BGravar();
        ModMain::ctx().vDataFecho.reset();
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), std::nullopt));
        QCOMPARE(p.prompt.textos(),
                 QStringList{QStringLiteral("Data de fecho a 31-01-2010 não permite a operação. Impossível continuar.")});
        QCOMPARE(p.prompt.ultimoTitulo(), QStringLiteral("Data fecho"));
        QCOMPARE(p.prompt.mostrados().last().mensagem.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
        QCOMPARE(editor->TxtNome->text(), QStringLiteral("Cliente 1"));
        QCOMPARE(editor->documento().linhas().rowCount(), 4);
    }
};

OVINTRA_SUITE(TstFrmStkMovGravacao)

} // namespace tst_frmstkmovgravacao
#include "tst_frmstkmovgravacao.moc"
