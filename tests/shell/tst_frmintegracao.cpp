// The window "Integração de guias" as the main window's command 20 opens it, modal, on a
// company with delivery notes of three customers: its defaults and the refusals (the same type
// on both sides, a date on or before the closing date, a date of a later year put back), the
// candidates with each party's number, a run in the by-article mode (the stock question, the
// result rows, the progress bar, the closing message, the button disabled) and both lists
// printed to a PDF file.
#include "data/ModBD.h"
#include "support/DadosTeste.h"
#include "data/GuiasTeste.h"

#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "data/artigos/PosicaoStock.h"
#include "data/documentos/ConteudoDemo.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/RespostaMotivo.h"
#include "windows/documentos/FrmIntegracao.h"
#include "windows/saft/FrmSaftMotivos.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace tst_frmintegracao {

using namespace testeguias;

namespace {

template <typename T>
T* filho(QWidget* w, const char* nome)
{
    T* c = w->findChild<T*>(QString::fromLatin1(nome));
    if (!c)
        QTest::qFail(nome, __FILE__, __LINE__);
    return c;
}

QStringList coluna(QAbstractItemModel* m, int col)
{
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, col).data().toString();
    return r;
}

double existencia(QSqlDatabase db, const QString& artigo, const QDate& data)
{
    PosicaoStock::Pedido p;
    p.data = data;
    p.series = false;
    const ResultadoDe<PosicaoStock::Posicao> r = PosicaoStock::calcula(db, artigo, p);
    if (!r) {
        QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
        return 0;
    }
    return r->existencia;
}

int cabecalhos(QSqlDatabase db)
{
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kFactura});
}

} // namespace

class TstFrmIntegracao : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void integraPelaJanela()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));
        ModMain::Contexto& ctx = ModMain::ctx();
        ctx.dDataTrabalho = kDataInt;
        ctx.iCodUtil = 1;
        ctx.vDataFecho.reset();
        testsupport::PromptRoteiro prompt;
        QTemporaryDir pasta;

        bool visto = false;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<FrmIntegracao*>(QApplication::activeModalWidget());
            if (!w) {
                QTest::qFail("the window did not open modal", __FILE__, __LINE__);
                return;
            }
            visto = true;
            conduz(w, db, g, prompt, pasta.path());
            w->reject();
        });
        testsupport::PrincipalTeste m;
        m.Abar_ToolClick(20);
        QVERIFY(visto);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(cabecalhos(db), 3);
    }

    // Every party of the demo company, and every document made for it, carries a tax number
    // that passes the check digit: saving one of them warns of nothing.
    void demoContribuintesValidos()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(db, false, kDataInt));
        QStringList invalidos;
        int vistos = 0;
        for (const char* sql : {"SELECT TIPOTER, CODTER, CONTRTER FROM vrelter",
                                "SELECT TIPTER_S, NRCLI_S, CONTRIBUINTE_S FROM vrelcabstk"}) {
            auto q = testsupport::consulta(db, QString::fromLatin1(sql));
            OVINTRA_VERIFICA(q);
            while (q->next()) {
                ++vistos;
                const QString nif = q->value(2).toString().trimmed();
                if (!ModMain::ContribuinteValido(nif))
                    invalidos << q->value(0).toString() + QLatin1Char(' ') + q->value(1).toString() + QStringLiteral(": ") + nif;
            }
        }
        QVERIFY(vistos > 6);
        QVERIFY2(invalidos.isEmpty(), qPrintable(invalidos.join(QLatin1Char('\n'))));
    }

    // A fresh demo company: a delivery note integrated through the window as it opens (no
    // question about the stock) leaves the article's stock moved once, by the note.
    void guiaNaDemo()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(db, false, kDataInt));
        const QString artigo = QStringLiteral("CAF001");
        const double antes = existencia(db, artigo, kDataInt);
        testsupport::DocumentoTeste n{kGuia, kDataInt, QStringLiteral("CLI"), 1};
        n.linhas = {testsupport::LinhaDocumentoTeste{artigo, QString::fromUtf8("Café em grão 1 kg"), 3, 14.9, 6}};
        QVERIFY(testsupport::gravaDocumento(db, n));
        QCOMPARE(existencia(db, artigo, kDataInt), antes - 3);
        ModMain::Contexto& ctx = ModMain::ctx();
        ctx.dDataTrabalho = kDataInt;
        ctx.iCodUtil = 1;
        ctx.vDataFecho.reset();
        testsupport::PromptRoteiro prompt;

        int final = 0;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<FrmIntegracao*>(QApplication::activeModalWidget());
            if (!w) {
                QTest::qFail("the window did not open modal", __FILE__, __LINE__);
                return;
            }
            auto* orig = filho<QComboBox>(w, "CmbDocOrig");
            auto* fin = filho<QComboBox>(w, "CmbDocFin");
            if (!QTest::currentTestFailed()) {
                QCOMPARE(orig->currentData().toInt(), kGuia);
                final = fin->currentData().toInt();
                prompt.limpa();
                filho<QPushButton>(w, "cmdExe")->click();
            }
            w->reject();
        });
        testsupport::PrincipalTeste m;
        m.Abar_ToolClick(20);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Integração concluida!")});
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE TIPODOC_ORG1 = ? AND NRDOC_ORG1 = ? "
                                                       "AND TIPODOC_DES2 = ?"),
                                    {kGuia, n.numeroGuardado, final}),
                 1);
        QCOMPARE(existencia(db, artigo, kDataInt), antes - 3);
    }

    // A delivery note of a customer who is not exempt, with carriage charged on at 0 % without
    // article (the note's own save keeps it so): its integration into the invoice of notes asks
    // the line's reason where the user can give it. With "Isenções de Iva" empty the dialog says
    // so and where to add one; cancelled, the note is not integrated, and the message names the
    // line and no window. With reasons in the table, the one chosen is the invoice line's.
    void motivoPerguntado()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTerceirosArtigos(db));
        using L = testsupport::LinhaDocumentoTeste;
        testsupport::DocumentoTeste n =
            nota(2, QDate(2024, 3, 5), {L{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10, 23}, L{{}, QStringLiteral("Portes"), 1, 4.99, 0}}, false);
        QVERIFY(testsupport::gravaDocumento(db, n));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelisiva"));
        ModMain::Contexto& ctx = ModMain::ctx();
        ctx.dDataTrabalho = kDataInt;
        ctx.iCodUtil = 1;
        ctx.vDataFecho.reset();
        testsupport::PromptRoteiro prompt;
        const int kFacturaGuias = 15;
        const auto integra = [&](const QList<int>& respostas) {
            FrmIntegracao w(db);
            auto* orig = filho<QComboBox>(&w, "CmbDocOrig");
            auto* fin = filho<QComboBox>(&w, "CmbDocFin");
            if (QTest::currentTestFailed())
                return QList<testejanelas::CaixaMotivoVista>{};
            orig->setCurrentIndex(orig->findData(kGuia));
            fin->setCurrentIndex(fin->findData(kFacturaGuias));
            const QString captura = qEnvironmentVariable("OVINTRA_CAPTURA_MOTIVO");
            testejanelas::RespostaMotivo resposta(
                respostas, captura.isEmpty() ? QString() : captura + QStringLiteral("-integracao%1").arg(respostas.size()));
            prompt.limpa();
            filho<QPushButton>(&w, "cmdExe")->click();
            return resposta.vistas();
        };
        const auto linhaPortes = [&] {
            return testsupport::valor(db, QStringLiteral("SELECT l.ISENCAO_LS FROM vrellinstk l JOIN vrelcabstk c ON "
                                                         "c.CHAVE_CABECALHO = l.CAB_NUMERO WHERE c.TIPO_DOC_S = ? AND "
                                                         "l.DESIGNACAO_LS = 'Portes'"),
                                      {kFacturaGuias});
        };

        const QList<testejanelas::CaixaMotivoVista> vazia = integra({});
        QCOMPARE(vazia.size(), 1);
        QVERIFY2(vazia.constFirst().textos.constFirst().startsWith(QStringLiteral("A linha \"Portes\" da guia ")),
                 qPrintable(vazia.constFirst().textos.constFirst()));
        QVERIFY(vazia.constFirst().textos.contains(textoSemMotivosNaTabela()));
        QVERIFY(!vazia.constFirst().ok);
        QCOMPARE(prompt.textos().size(), 2);
        QVERIFY2(prompt.textos().at(0).startsWith(QString::fromUtf8("Guias não integradas:\n"))
                     && prompt.textos().at(0).contains(QStringLiteral("\"Portes\""))
                     && !prompt.textos().at(0).contains(QStringLiteral("na guia")),
                 qPrintable(prompt.textos().at(0)));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Integração concluida!"));
        QVERIFY(!linhaPortes().isValid());

        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (91, ?), (92, ?)"),
                        {QString::fromUtf8("Isento artigo 9.º do CIVA"), QString::fromUtf8("Isento artigo 14.º do RITI")});
        const QList<testejanelas::CaixaMotivoVista> escolha = integra({2});
        QCOMPARE(escolha.size(), 1);
        QVERIFY(escolha.constFirst().lista && !escolha.constFirst().okActivo && escolha.constFirst().okEscolhido);
        QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Integração concluida!")});
        QCOMPARE(linhaPortes().toString(), QString::fromUtf8("Isento artigo 14.º do RITI"));
    }

private:
    void conduz(FrmIntegracao* w, QSqlDatabase db, const Guias& g, testsupport::PromptRoteiro& prompt,
                const QString& pasta)
    {
        auto* orig = filho<QComboBox>(w, "CmbDocOrig");
        auto* fin = filho<QComboBox>(w, "CmbDocFin");
        auto* transf = filho<QComboBox>(w, "CmbTransf");
        auto* data = filho<QDateEdit>(w, "TxtDataInt");
        auto* exe = filho<QPushButton>(w, "cmdExe");
        auto* pbar = filho<QProgressBar>(w, "PBar");
        auto* tabs = filho<QTabWidget>(w, "TabStrip1");
        auto* lista1 = filho<Grelhas::Grelha>(w, "ListView1");
        auto* lista2 = filho<Grelhas::Grelha>(w, "ListView2");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Integração de guias"));

        // The defaults: the delivery notes into the invoice of integrated notes, which moves no
        // stock, in the register's form; the working month; the first customer type; the codes
        // 1 to 99999999; the detailed mode, format 1.
        QCOMPARE(orig->currentData().toInt(), kGuia);
        QCOMPARE(orig->currentText(), QStringLiteral("(GR ) Guia de Remessa"));
        QCOMPARE(fin->currentText(), QStringLiteral("(FTG) Factura de Guias"));
        QCOMPARE(orig->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(filho<QDateEdit>(w, "DaData")->date(), QDate(2024, 3, 1));
        QCOMPARE(filho<QDateEdit>(w, "AData")->date(), kDataInt);
        QCOMPARE(data->date(), kDataInt);
        QCOMPARE(filho<QLineEdit>(w, "TxtDoNum")->text(), QStringLiteral("1"));
        QCOMPARE(filho<QLineEdit>(w, "TxtAoNum")->text(), QStringLiteral("99999999"));
        QCOMPARE(transf->currentIndex(), 0);
        QCOMPARE(filho<QComboBox>(w, "cmbFLin")->currentIndex(), 1);
        QCOMPARE(filho<QComboBox>(w, "CmbCli")->currentText(), QStringLiteral("CLI"));

        // The same type on both sides is refused and writes nothing.
        fin->setCurrentIndex(orig->currentIndex());
        prompt.limpa();
        exe->click();
        QCOMPARE(prompt.ultimoTexto(),
                 QString::fromUtf8("Tem que escolher os tipos de documento origem e final correctamente, impossível continuar."));
        QCOMPARE(cabecalhos(db), 0);

        // The delivery notes into invoices: the candidates, each party's number.
        orig->setCurrentIndex(orig->findData(kGuia));
        fin->setCurrentIndex(fin->findData(kFactura));
        QAbstractItemModel* m1 = lista1->tabela()->model();
        QCOMPARE(m1->rowCount(), 4);
        QCOMPARE(coluna(m1, IntegracaoGuias::CandNumero), g.numeros());
        const ResultadoDe<IntegracaoGuias::Previsao> p = IntegracaoGuias::previsao(db, kFactura, kDataInt);
        QVERIFY(p);
        const QString n1 = IntegracaoGuias::numeroPrevisto(*p, 0);
        const QString n2 = IntegracaoGuias::numeroPrevisto(*p, 1);
        const QString n3 = IntegracaoGuias::numeroPrevisto(*p, 2);
        QCOMPARE(coluna(m1, IntegracaoGuias::CandNovo), (QStringList{n1, n1, n2, n3}));
        QCOMPARE(coluna(m1, IntegracaoGuias::CandData).first(), QStringLiteral("04-03-2024"));

        // A date of a later year is put back; a closing date on the date refuses the run.
        prompt.limpa();
        data->setDate(QDate(2025, 1, 10));
        QCOMPARE(prompt.textos().first(), QString::fromUtf8("Não é esse o ano em que está a trabalhar!"));
        QCOMPARE(prompt.mostrados().first().mensagem.titulo, QStringLiteral("Protector da base de dados"));
        QCOMPARE(data->date(), kDataInt);
        ModMain::ctx().vDataFecho = kDataInt;
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), kDataInt));
        prompt.limpa();
        exe->click();
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("A data está abaixo da data de bloqueio, impossível continuar."));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Bloqueio"));
        QCOMPARE(cabecalhos(db), 0);
        QVERIFY(exe->isEnabled());
        ModMain::ctx().vDataFecho.reset();
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), std::nullopt));

        const QString ficheiro = QString::fromLocal8Bit(qgetenv("OVINTRA_CAPTURA_INTEGRACAO"));
        if (!ficheiro.isEmpty()) {
            w->show();
            QTest::qWait(50);
            w->grab().save(ficheiro);
        }

        // A final type that moves the stock again: "Não" to the question leaves the window as
        // it was, nothing written.
        transf->setCurrentIndex(2);
        prompt.limpa();
        prompt.responde(Prompt::Nao);
        exe->click();
        QCOMPARE(prompt.textos().size(), 1);
        QVERIFY(prompt.ultimoTexto().startsWith(QString::fromUtf8("O tipo de documento final movimenta stock")));
        QCOMPARE(cabecalhos(db), 0);
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(exe->isEnabled());
        QCOMPARE(lista1->tabela()->model()->rowCount(), 4);

        // The run in the by-article mode: the stock question answered yes, then one result row
        // per note, the bar at its end, the closing message answered, the button off.
        transf->setCurrentIndex(2);
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        exe->click();
        QVERIFY(prompt.textos().first().startsWith(QString::fromUtf8("O tipo de documento final movimenta stock")));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Integração concluida!"));
        QCOMPARE(tabs->currentIndex(), 1);
        QAbstractItemModel* m2 = lista2->tabela()->model();
        QCOMPARE(m2->rowCount(), 4);
        QCOMPARE(coluna(m2, 1), (QStringList{n1, n1, n2, n3}));
        QCOMPARE(coluna(m2, 0).first(), QStringLiteral("31-03-2024"));
        QCOMPARE(pbar->maximum(), 4);
        QCOMPARE(pbar->value(), 4);
        QVERIFY(!exe->isEnabled());
        QCOMPARE(cabecalhos(db), 3);

        const QString tiraIntegracao = QString::fromLocal8Bit(qgetenv("OVINTRA_CAPTURA_RESULTADO"));
        if (!tiraIntegracao.isEmpty())
            w->grab().save(tiraIntegracao);

        // Both lists print.
        QPrinter impressora;
        impressora.setOutputFormat(QPrinter::PdfFormat);
        w->defineImpressora(&impressora);
        for (int tab : {0, 1}) {
            const QString pdf = QDir(pasta).filePath(QStringLiteral("lista%1.pdf").arg(tab));
            impressora.setOutputFileName(pdf);
            tabs->setCurrentIndex(tab);
            prompt.limpa();
            filho<QToolButton>(w, "imgPrint")->click();
            QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Impressão completa"));
            QVERIFY(QFileInfo(pdf).size() > 0);
        }
    }
};

OVINTRA_SUITE(TstFrmIntegracao)

} // namespace tst_frmintegracao
#include "tst_frmintegracao.moc"
