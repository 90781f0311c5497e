// The editor's save from the register, as a user does it: "Novo" in the register, a customer
// typed, three lines, "Guardar"; the stored header, lines, counter and posting hold the
// document's figures, the printed invoice (the default layout) shows them, and the editor waits
// with the next number. A type without layout confirms with its message; a refusal shows its
// text and writes nothing. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/ModBD.h"
#include "support/DadosTeste.h"
#include "data/GravacaoMovimentoTeste.h"
#include "windows/PrincipalTeste.h"
#include "windows/RespostaMotivo.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "data/dialogos/ColunasLista.h"
#include "platform/Registo.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/documentos/EmissaoDocumentos.h"
#include "windows/documentos/FrmMan.h"
#include "windows/documentos/FrmStkMov.h"
#include "windows/saft/FrmSaftMotivos.h"
#include "windows/Controlos.h"
#include "data/documentos/LinhasMovimento.h"
#include "platform/grelhas/Grelha.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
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
    explicit Posto(const QString& tipo, bool guid = false)
        : empresa(tipo, guid)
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

    // The editor of a new invoice in the register of the main window given, with the three lines
    // and expenses charged on, without article, at 0 %, after them (its fourth line), printing
    // nothing.
    FrmStkMov* facturaComDespesas(PrincipalFalsa& principal)
    {
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        FrmStkMov* editor = novaFactura(*registo);
        if (!editor)
            return nullptr;
        editor->defineImpressao([](int, const QString&, const QString&, const QString&) {});
        std::vector<Movimentos::LinhaMovimento> linhas = tresLinhas();
        linhas.insert(linhas.end() - 1, linha(QString(), QString::fromUtf8("Despesas de deslocação"), 1, 15.5, 0));
        editor->documento().linhas().defineLinhas(linhas);
        for (int r = 0; r < 4; ++r)
            editor->documento().linhas().defineLinha(r, linhas[std::size_t(r)]);
        editor->CalculaValorTotal();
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
        FrmStkMov* editor = p.facturaComDespesas(principal);
        QVERIFY(editor);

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

    // The dialog of a line's reason. With "Isenções de Iva" empty (the demo company's, any new
    // one's) it says so and where to add one, offers no OK, and "Cancelar" stores nothing, with no
    // other message; with reasons in the table, its OK waits for one to be chosen, and the save
    // then goes on with it.
    void caixaDoMotivo_data() { testsupport::linhasTiposBD(); }
    void caixaDoMotivo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        QVERIFY(p.empresa.aberta());
        OVINTRA_EXECUTA(p.db, QStringLiteral("DELETE FROM vrelisiva"));
        PrincipalFalsa principal;
        FrmStkMov* editor = p.facturaComDespesas(principal);
        QVERIFY(editor);

        const QString captura = qEnvironmentVariable("OVINTRA_CAPTURA_MOTIVO");
        {
            testejanelas::RespostaMotivo resposta({1}, captura.isEmpty() ? QString() : captura + QStringLiteral("-vazia"));
            editor->BGravar();
            QCOMPARE(resposta.vistas().size(), 1);
            const testejanelas::CaixaMotivoVista& v = resposta.vistas().constFirst();
            QVERIFY2(v.textos.contains(textoSemMotivosNaTabela()), qPrintable(v.textos.join(QLatin1Char('\n'))));
            QVERIFY(v.textos.constFirst().startsWith(QStringLiteral("A linha 4 ")));
            QVERIFY(!v.lista);
            QVERIFY(!v.ok);
        }
        QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
        QVERIFY2(p.prompt.textos().isEmpty(), qPrintable(p.prompt.textos().join(QLatin1Char('\n'))));

        // The reasons added as the dialog said: OK waits for one.
        OVINTRA_EXECUTA(p.db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (91, ?)"),
                        {QString::fromUtf8("Isento artigo 9.º do CIVA")});
        testejanelas::RespostaMotivo resposta({1}, captura.isEmpty() ? QString() : captura + QStringLiteral("-escolha"));
        editor->BGravar();
        QCOMPARE(resposta.vistas().size(), 1);
        const testejanelas::CaixaMotivoVista& v = resposta.vistas().constFirst();
        QVERIFY(v.lista);
        QVERIFY(!v.textos.contains(textoSemMotivosNaTabela()));
        QVERIFY(v.ok && !v.okActivo && v.okEscolhido);
        QCOMPARE(valor(p.db, QStringLiteral("SELECT ISENCAO_LS FROM vrellinstk WHERE CAB_LINHA = 4")).toString(),
                 QString::fromUtf8("Isento artigo 9.º do CIVA"));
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

    // A type whose prices include VAT: the price typed in a line, key by key, is the price the
    // line shows, counts in its value and the totals, and shows again when the document is
    // opened; never a price of more decimals shown and counted while another is stored.
    void precoComIvaComoMostrado_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("preco");
        for (const QString& tipo : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (const char* preco : {"12,3456", "12,35", "0,005"})
                    QTest::addRow("%s%s %s", qPrintable(tipo), guid ? " guid" : "", preco) << tipo << guid << QString::fromLatin1(preco);
    }
    void precoComIvaComoMostrado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, preco);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo, guid);
        QVERIFY(p.empresa.aberta());
        testsupport::executa(p.db, QStringLiteral("UPDATE vreldocstk SET doc_iva = 1 WHERE DOC_COD = ?"), {kFactura});
        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        FrmStkMov* editor = p.novaFactura(*registo);
        QVERIFY(editor);
        QVERIFY(editor->documento().precoComIva());
        editor->defineImpressao([](int, const QString&, const QString&, const QString&) {});
        // The first line's price and quantity typed into their cells.
        QTableView* t = editor->Grid->tabela();
        for (const auto& [coluna, texto] : {std::pair{int(Movimentos::ColPreco), preco}, {int(Movimentos::ColQuantidade), QStringLiteral("100")}}) {
            const QModelIndex i = t->model()->index(0, coluna);
            t->setCurrentIndex(i);
            t->edit(i);
            auto* e = t->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero"));
            QVERIFY(e);
            e->selectAll();
            QTest::keyClicks(e, texto);
            QTest::keyClick(e, Qt::Key_Return);
            QTRY_VERIFY(!t->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero")));
        }
        const auto mostrado = [](const Movimentos::ModeloLinhas& m, int coluna) { return m.data(m.index(0, coluna)).toString(); };
        const QString precoMostrado = mostrado(editor->documento().linhas(), Movimentos::ColPreco);
        const QString valorMostrado = mostrado(editor->documento().linhas(), Movimentos::ColValor);
        const QString total = editor->TxtTotal->text();
        p.prompt.limpa();
        editor->Abar_ToolClick(FrmStkMov::IdGuardar, QStringLiteral("Guardar"));
        QVERIFY2(p.prompt.textos().isEmpty(), qPrintable(p.prompt.textos().join(QLatin1Char('\n'))));
        const QVariant chave = valor(p.db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE NRDOC_S = '2010000001'"));
        QVERIFY(chave.isValid());
        QCOMPARE(Controlos::textoDinheiro(Dinheiro::valorGuardado(valor(p.db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk")))), total);
        // Opened again, as the editor loads its lines.
        const ResultadoDe<std::vector<Movimentos::LinhaMovimento>> lidas = Movimentos::leLinhas(p.db, chave, true, 2);
        QVERIFY(lidas && !lidas->empty());
        Movimentos::ModeloLinhas aberto;
        aberto.defineLinhas(*lidas);
        int linha = 0;
        for (int r = 0; r < aberto.rowCount(); ++r)
            if (aberto.data(aberto.index(r, Movimentos::ColCodigo)).toString() == QLatin1String("A1"))
                linha = r;
        QCOMPARE(aberto.data(aberto.index(linha, Movimentos::ColPreco)).toString(), precoMostrado);
        QCOMPARE(aberto.data(aberto.index(linha, Movimentos::ColValor)).toString(), valorMostrado);
    }
    // The withholding's amount in the totals frame is what the save stores, to the cent: the
    // figure the lines and their rates give, shown after each line is written, or the one typed
    // over it since, key by key (the keypad's full stop the decimal comma, a grouping point when a
    // comma follows). A decimal more than the box takes is refused as it is typed; a box left
    // half typed stops the save, told, with the focus on it and nothing stored. On both kinds and
    // key forms.
    void retencaoComoMostrada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("tecleado");   // nothing typed when empty
        QTest::addColumn<bool>("linhaDepois");   // a line's quantity typed after it
        QTest::addColumn<double>("guardado");    // shown and stored; -1: the save refuses
        const struct {
            const char* nome;
            const char* tecleado;
            bool linhaDepois;
            double guardado;
        } casos[] = {{"intocada", "", false, 2.55},
                     {"tecleada", "5", false, 5},
                     {"tecleada com casas", "5,00", false, 5},
                     {"tecleada a zero", "0", false, 0},
                     {"tecleada com o ponto do teclado", "7.5", false, 7.5},
                     {"tecleada agrupada", "1.234,56", false, 1234.56},
                     {"com uma casa a mais", "5,555", false, 5.55},
                     {"tecleada e depois uma linha", "5", true, 2.55},
                     {"por acabar", "-", false, -1},
                     {"por acabar agrupada", "1.234.", false, -1}};
        for (const QString& tipo : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (const auto& c : casos)
                    QTest::addRow("%s%s %s", qPrintable(tipo), guid ? " guid" : "", c.nome)
                        << tipo << guid << QString::fromUtf8(c.tecleado) << c.linhaDepois << c.guardado;
    }
    void retencaoComoMostrada()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, tecleado);
        QFETCH(bool, linhaDepois);
        QFETCH(double, guardado);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo, guid);
        QVERIFY(p.empresa.aberta());
        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        FrmStkMov* editor = p.novaFactura(*registo);
        QVERIFY(editor);
        editor->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        editor->defineImpressao([](int, const QString&, const QString&, const QString&) {});
        // The first two lines at a withholding of 10 %: 2,55 on their 25,50.
        std::vector<Movimentos::LinhaMovimento> linhas = tresLinhas();
        for (const int r : {0, 1})
            linhas[std::size_t(r)].celulas[Movimentos::ColRetencao] = 10;
        editor->documento().linhas().defineLinhas(linhas);
        for (int r = 0; r < 3; ++r)
            editor->documento().linhas().defineLinha(r, linhas[std::size_t(r)]);
        editor->CalculaValorTotal();
        QCOMPARE(editor->TxtRetV->text(), Controlos::textoDinheiro(2.55));
        QVERIFY(!editor->TxtRetV->isReadOnly());

        if (!tecleado.isEmpty()) {
            editor->TxtRetV->setFocus();
            editor->TxtRetV->selectAll();
            QTest::keyClicks(editor->TxtRetV, tecleado);
            editor->TxtNome->setFocus();
        }
        if (linhaDepois) {
            // The third line's quantity typed into its cell: the totals and the withholding the
            // lines give are shown again.
            QTableView* t = editor->Grid->tabela();
            const QModelIndex i = t->model()->index(2, Movimentos::ColQuantidade);
            t->setCurrentIndex(i);
            t->edit(i);
            auto* e = t->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero"));
            QVERIFY(e);
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("4"));
            QTest::keyClick(e, Qt::Key_Return);
            QTRY_VERIFY(!t->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero")));
        }
        const QString mostrado = editor->TxtRetV->text();
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty() && tipo == QLatin1String("sqlite") && !guid)
            editor->window()->grab().save(QDir(pasta).filePath(QStringLiteral("documento-retencao-%1.png").arg(QTest::currentDataTag())));
        p.prompt.limpa();
        editor->Abar_ToolClick(FrmStkMov::IdGuardar, QStringLiteral("Guardar"));
        if (guardado < 0) {
            QCOMPARE(p.prompt.textos(), QStringList{Dinheiro::mensagemNumeroRecusado(tecleado)});
            QVERIFY(editor->TxtRetV->hasFocus());
            QCOMPARE(editor->TxtRetV->text(), tecleado);
            QCOMPARE(conta(p.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
            return;
        }
        QVERIFY2(p.prompt.textos().isEmpty(), qPrintable(p.prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(mostrado, Controlos::textoDinheiro(guardado));
        const std::optional<double> valRet = Dinheiro::numeroGuardado(valor(p.db, QStringLiteral("SELECT ValRet FROM vrelcabstk")));
        QVERIFY(valRet);
        QCOMPARE(*valRet, guardado);
        // Opened again, the box shows it.
        const QVariant chave = valor(p.db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk"));
        const ResultadoDe<std::optional<Movimentos::MovimentoLido>> lido =
            Movimentos::leMovimento(p.db, QSqlDatabase(), chave, kFactura, false, 2);
        QVERIFY(lido && *lido);
        QCOMPARE(Controlos::textoDinheiro((*lido)->cabecalho.dblRetValor.value_or(-1)), mostrado);
    }
};

OVINTRA_SUITE(TstFrmStkMovGravacao)

} // namespace tst_frmstkmovgravacao
#include "tst_frmstkmovgravacao.moc"
