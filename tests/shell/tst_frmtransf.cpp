// The window "Transformação" as the main window's command 19 opens it, modal, on a company with
// delivery notes: five candidates with their proposals, three ticked, "&Transforma" with its
// closing message and three result rows, the transformed sources gone at the next load, both
// lists printed to a PDF file; the closing-date refusals of a list and of a run. The listing
// "Listagem de transformações" opened from the navigation panel: the links grouped by origin
// type right after opening, in the viewer, and exported to PDF; "Limpar" puts the filters back.
#include "support/DadosTeste.h"
#include "data/GuiasTeste.h"

#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/documentos/Transformacao.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "relatorios/Listagem.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "windows/JanelaRelatorio.h"
#include "windows/RespostaMotivo.h"
#include "windows/documentos/FrmCTransf.h"
#include "windows/documentos/FrmTransf.h"
#include "windows/saft/FrmSaftMotivos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace tst_frmtransf {

using namespace testeguias;

namespace {

// Finds a descendant of `w` by object name and widget type. A miss, or a widget of another type,
// is recorded as a failure under the looked-up name, but qFail does not leave the caller: the
// function still returns null. So code that fetches several widgets tests
// QTest::currentTestFailed() before it uses them.
template <typename T>
T* filhoT(QWidget* w, const char* nome)
{
    T* c = w->findChild<T*>(QString::fromLatin1(nome));
    if (!c)
        QTest::qFail(nome, __FILE__, __LINE__);
    return c;
}

// Reads the display text of one column, one entry per row from the top. An empty cell stays as an
// empty string, so comparing the result with a literal list checks the number of rows and their
// order as well as the texts.
QStringList colunaT(QAbstractItemModel* m, int col)
{
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, col).data().toString();
    return r;
}

// Counts the invoice headers in the database itself, so the tests can tell what a run really wrote
// from what the window says.
int facturas(QSqlDatabase db)
{
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kFactura});
}

// The notes of March with one left out of the period: five candidates; invoices numbered on
// from 41 with "/F".
bool preparaCinco(QSqlDatabase db, Guias& g)
{
    // The order of the conditions matters: `prepara` fills `g`, and the first UPDATE then reads
    // `g.fechada.chave`. Moved to 20 February, that note falls before the 1 March the window
    // proposes as start. DOC_NUM holds the last number used, so with 41 stored the next invoice is
    // 42/F.
    return prepara(db, false, g)
        && testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET DATA_DOC_S = ? WHERE CHAVE_CABECALHO = ?"),
                                {QDate(2024, 2, 20), g.fechada.chave})
        && testsupport::executa(db,
                                QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'S', DOC_NUM = 41, DOC_EXT = '/F' "
                                               "WHERE DOC_COD = ?"),
                                {kFactura});
}

// Sets the process-wide context the windows read, so it has to run before a window is built. The
// working date feeds the proposed periods, the company name comes out in the listing's heading,
// and without a closing date nothing is refused until a test sets one.
void contextoTeste()
{
    ModMain::Contexto& ctx = ModMain::ctx();
    ctx.dDataTrabalho = kDataInt;
    ctx.iCodUtil = 1;
    ctx.vDataFecho.reset();
    ctx.sNomeEmpresa = QStringLiteral("Empresa de Teste, Lda");
}

// Where the screenshots of the window and the listing go, when asked.
QString captura(const char* nome)
{
    // With the variable unset the result is an empty string, which the callers take as "no
    // screenshot"; an ordinary run therefore writes no picture.
    const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_CAPTURA_TRANSF"));
    return pasta.isEmpty() ? QString() : QDir(pasta).filePath(QString::fromLatin1(nome));
}

} // namespace

// Each test creates its own company and fills it, so none depends on the documents of another.
// What they do share is the context in ModMain and the shared connections, which `cleanup` puts
// back. `conduz` is a plain private method and not a slot, so Qt Test does not run it as a test by
// itself.
class TstFrmTransf : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, also after one that failed halfway. `bloqueio`
    // leaves a closing date in the shared context; kept there, it would make the window refuse
    // documents in whichever test came next.
    void cleanup()
    {
        ModMain::ctx().vDataFecho.reset();
        testsupport::fechaLigacoesPartilhadas();
    }

    void transformaPelaJanela()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(preparaCinco(db, g));
        contextoTeste();
        testsupport::PromptRoteiro prompt;
        QTemporaryDir pasta;

        bool visto = false;
        // `Abar_ToolClick(19)` does not return while the modal window is open, so the steps have
        // to be queued beforehand. The zero timer fires once the window's own event loop runs, and
        // by then it is the active modal widget.
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<FrmTransf*>(QApplication::activeModalWidget());
            if (!w) {
                QTest::qFail("the window did not open modal", __FILE__, __LINE__);
                return;
            }
            visto = true;
            conduz(w, db, g, prompt, pasta.path());
            // Reached even when a check in `conduz` fails, because a failed QVERIFY or QCOMPARE
            // returns only from the function it stands in. Without this call the modal loop would
            // go on and the test would hang.
            w->reject();
        });
        testsupport::PrincipalTeste m;
        m.Abar_ToolClick(19);
        QVERIFY(visto);
        // A failure inside `conduz` does not stop this function, so it is looked up here before
        // the last count.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(facturas(db), 3);
    }

    // A customer's order with carriage charged on at 0 % without article, the customer not
    // exempt (the order's own save keeps it so): its transformation into an invoice asks the
    // line's reason where the user can give it. With "Isenções de Iva" empty the dialog says so
    // and where to add one; cancelled, the order is not transformed, and the message names the line
    // and what to do, and no window. With reasons in the table, the one chosen is the invoice
    // line's.
    void motivoPerguntado()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTerceirosArtigos(db));
        const int kEncomenda = 6;
        testsupport::DocumentoTeste n{kEncomenda, QDate(2024, 3, 5), QStringLiteral("CLI"), 2};
        // The carriage is the second line: no article code and rate 0. That is the line the reason
        // is asked for, and why the dialog's text further down has to start with "A linha 2".
        n.linhas = {testsupport::LinhaDocumentoTeste{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10, 23},
                    testsupport::LinhaDocumentoTeste{{}, QStringLiteral("Portes"), 1, 4.99, 0}};
        QVERIFY(testsupport::gravaDocumento(db, n));
        // Empties the table of reasons for the first run, so that the dialog has none to offer.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelisiva"));
        contextoTeste();
        testsupport::PromptRoteiro prompt;
        // Runs one whole transformation in a fresh window and returns the reason dialogs seen on
        // the way. `respostas` holds the scripted choices; an empty list leaves the dialog
        // cancelled. If a widget is missing it returns an empty list, and the caller's check for
        // one dialog then fails.
        const auto transforma = [&](const QList<int>& respostas) {
            FrmTransf w(db);
            auto* orig = filhoT<QComboBox>(&w, "CmbDocOrig");
            auto* fin = filhoT<QComboBox>(&w, "CmbDocFin");
            if (QTest::currentTestFailed())
                return QList<testejanelas::CaixaMotivoVista>{};
            orig->setCurrentIndex(orig->findData(kEncomenda));
            fin->setCurrentIndex(fin->findData(kFactura));
            filhoT<QCheckBox>(&w, "ckMarca")->setChecked(true);
            const QString captura = qEnvironmentVariable("OVINTRA_CAPTURA_MOTIVO");
            // Has to exist before the click, because the click returns only after the dialog has
            // been dealt with. The number of replies goes into the picture's name, 0 for the
            // cancelled run and 1 for the other, so the two runs do not overwrite each other's
            // picture.
            testejanelas::RespostaMotivo resposta(
                respostas, captura.isEmpty() ? QString() : captura + QStringLiteral("-transformacao%1").arg(respostas.size()));
            prompt.limpa();
            filhoT<QPushButton>(&w, "cmdExe")->click();
            return resposta.vistas();
        };
        // Goes through the header to the document type because the order has a "Portes" line too;
        // by the description alone the query could return the order's line instead of the
        // invoice's.
        const auto linhaPortes = [&] {
            return testsupport::valor(db, QStringLiteral("SELECT l.ISENCAO_LS FROM vrellinstk l JOIN vrelcabstk c ON "
                                                         "c.CHAVE_CABECALHO = l.CAB_NUMERO WHERE c.TIPO_DOC_S = ? AND "
                                                         "l.DESIGNACAO_LS = 'Portes'"),
                                      {kFactura});
        };

        const QList<testejanelas::CaixaMotivoVista> vazia = transforma({});
        QCOMPARE(vazia.size(), 1);
        QVERIFY2(vazia.constFirst().textos.constFirst().startsWith(QStringLiteral("A linha 2 (\"Portes\") de Encomenda de Cliente Nº ")),
                 qPrintable(vazia.constFirst().textos.constFirst()));
        QVERIFY(vazia.constFirst().textos.contains(textoSemMotivosNaTabela()));
        QVERIFY(!vazia.constFirst().ok);
        QCOMPARE(prompt.textos().size(), 2);
        // The advice must fit a transformation. "Transforme o documento de novo" is expected, and
        // "grave de novo", which would speak of saving a document, must not appear.
        QVERIFY2(prompt.textos().at(0).startsWith(QString::fromUtf8("Documentos não transformados:\n"))
                     && prompt.textos().at(0).contains(QStringLiteral("Transforme o documento de novo"))
                     && !prompt.textos().at(0).contains(QStringLiteral("grave de novo")),
                 qPrintable(prompt.textos().at(0)));
        QCOMPARE(facturas(db), 0);

        // The cancelled run wrote no invoice, so the same order is still a candidate and the
        // second run can use it again, this time with two reasons to choose from.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (91, ?), (92, ?)"),
                        {QString::fromUtf8("Isento artigo 9.º do CIVA"), QString::fromUtf8("Isento artigo 14.º do RITI")});
        const QList<testejanelas::CaixaMotivoVista> escolha = transforma({2});
        QCOMPARE(escolha.size(), 1);
        QVERIFY(escolha.constFirst().lista && !escolha.constFirst().okActivo && escolha.constFirst().okEscolhido);
        QCOMPARE(prompt.ultimoTexto(), Transformacao::textoConcluida());
        QCOMPARE(facturas(db), 1);
        // The reply 2 ends as the second of the two reasons inserted, code 92, and the invoice
        // line stores its text and not its code.
        QCOMPARE(linhaPortes().toString(), QString::fromUtf8("Isento artigo 14.º do RITI"));
    }

    // A closing date on the 4th: the list is refused and kept; "da transformação" on a working
    // date equal to the closing date refuses the run, which writes nothing and leaves the
    // button off; nothing ticked is told first.
    void bloqueio()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(preparaCinco(db, g));
        contextoTeste();
        testsupport::PromptRoteiro prompt;
        // The window is built directly and never shown; its widgets still react to changes and
        // clicks, and no modal loop is needed.
        FrmTransf w(db);
        auto* orig = filhoT<QComboBox>(&w, "CmbDocOrig");
        auto* fin = filhoT<QComboBox>(&w, "CmbDocFin");
        auto* exe = filhoT<QPushButton>(&w, "cmdExe");
        auto* lista = filhoT<Grelhas::Grelha>(&w, "ListView1");
        if (QTest::currentTestFailed())
            return;
        // Types are selected by their code and not by position, so the order of the entries in the
        // boxes does not matter. Once both are chosen the list is loaded without any button.
        orig->setCurrentIndex(orig->findData(kGuia));
        fin->setCurrentIndex(fin->findData(kFactura));
        QCOMPARE(lista->tabela()->model()->rowCount(), 5);

        prompt.limpa();
        exe->click();
        QCOMPARE(prompt.ultimoTexto(), Transformacao::textoNenhumMarcado());
        // With nothing ticked the button stays on, so the user can tick rows and try again. The
        // refusal by closing date at the end of this test turns it off instead.
        QVERIFY(exe->isEnabled());

        ModMain::ctx().vDataFecho = QDate(2024, 3, 4);

        // The closing date is set in the context and in the company's database alike, so the
        // refusal does not depend on which of the two is consulted.
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), QDate(2024, 3, 4)));
        prompt.limpa();
        // Changing the end of the period loads the list again; 30 March differs from the proposed
        // 31 March, as setting the same date would signal no change. The candidates include a note
        // of 4 March, which is the closing date itself, so the load is refused and the five old
        // rows stay.
        filhoT<QDateEdit>(&w, "AData")->setDate(QDate(2024, 3, 30));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Existem documentos abaixo da data de bloqueio, impossível continuar."));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Bloqueio"));
        QCOMPARE(lista->tabela()->model()->rowCount(), 5);

        // The closing date now equals the working date. The run is expected to be refused all the
        // same, so the closing date itself counts as closed and not just the days before it.
        ModMain::ctx().vDataFecho = kDataInt;

        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), kDataInt));
        filhoT<QComboBox>(&w, "CmbTData")->setCurrentIndex(1);
        filhoT<QCheckBox>(&w, "ckMarca")->setChecked(true);
        prompt.limpa();
        exe->click();
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("A data está abaixo da data de bloqueio, impossível continuar."));
        QCOMPARE(facturas(db), 0);
        QVERIFY(!exe->isEnabled());
    }

    // The listing from the navigation panel: the filters after opening (empty number boxes, the
    // dates from a year before), "&Ver" at once lists the links by origin type, with "N de M",
    // and the report exports to PDF.
    void listagem()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(preparaCinco(db, g));
        contextoTeste();
        testsupport::PromptRoteiro prompt;
        // Two notes transformed, and an order transformed into an invoice too.
        Transformacao::Escolhas e;
        e.iTipoOrigem = kGuia;
        e.iTipoDestino = kFactura;
        e.dDe = QDate(2024, 3, 1);
        e.dAte = QDate(2024, 3, 31);
        Transformacao::Contexto c;
        c.dDataTrabalho = kDataInt;
        c.iCodUtil = 1;
        // Transforms through the data layer, without the window. The second note, `g.notas[1]`, is
        // left out on purpose: later the report must not contain its number.
        const Transformacao::ResultadoTransformacao r =
            Transformacao::transforma(db, {g.notas[0].chave, g.notas[2].chave}, e, c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.iDocumentos, 2);
        testsupport::DocumentoTeste enc{6, QDate(2024, 3, 10), QStringLiteral("CLI"), 3};
        enc.linhas = {testsupport::LinhaDocumentoTeste{QStringLiteral("B2"), QStringLiteral("Anilha"), 1, 4, 6}};
        QVERIFY(testsupport::gravaDocumento(db, enc));
        e.iTipoOrigem = 6;
        // `enc.chave` is read only after `gravaDocumento` has saved the order. The choices are
        // reused with the origin changed to 6; their March period also covers the order's 10
        // March.
        const Transformacao::ResultadoTransformacao r2 = Transformacao::transforma(db, {enc.chave}, e, c);
        OVINTRA_VERIFICA(r2);
        QCOMPARE(r2.iDocumentos, 1);

        testsupport::PrincipalTeste m;
        m.resize(1100, 800);
        m.show();
        FrmNav nav(&m);
        nav.Carrega();
        // The tree that holds the listing is looked up by the action's key, so the test does not
        // depend on where the panel places it. It stays -1 when no action has that key.
        int arvore = -1;
        for (const FrmNav::Accao& a : nav.accoes())
            if (a.chave == QLatin1String("transf"))
                arvore = a.arvore;
        QVERIFY(arvore >= 0);
        QTreeWidgetItem* no = nav.no(arvore, QStringLiteral("transf"));
        QVERIFY(no);
        nav.tvList_NodeClick(arvore, no);
        QMdiSubWindow* s = m.mdiArea->activeSubWindow();
        QVERIFY(s);
        auto* w = qobject_cast<FrmCTransf*>(s->widget());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Listagem de transformações"));
        QCOMPARE(filhoT<QLineEdit>(w, "TxtCod0")->text(), QString());
        QCOMPARE(filhoT<QLineEdit>(w, "TxtCod1")->text(), QString());
        // The start is the first day of the working month, one year back: from 31-03-2024 it
        // becomes 01-03-2023.
        QCOMPARE(filhoT<QDateEdit>(w, "TxtData0")->date(), QDate(2023, 3, 1));
        QCOMPARE(filhoT<QDateEdit>(w, "TxtData1")->date(), kDataInt);
        auto* doc1 = filhoT<QComboBox>(w, "CmbDoc1");
        QCOMPARE(doc1->currentIndex(), doc1->count() - 1);

        // The report is finished after the click returns, so the test waits for its signal. `wait`
        // keeps the event loop running and returns false if nothing arrives within 20 seconds.
        QSignalSpy fim(w->relatorio(), &Janelas::JanelaRelatorio::terminada);
        filhoT<QPushButton>(w, "CmdVer")->click();
        QVERIFY(fim.wait(20000));
        std::shared_ptr<Relatorios::Documento> d = w->relatorio()->visor()->documento();
        QVERIFY(d && d->completo());
        const QString texto = Relatorios::Exportacao::linhasTexto(*d, 0).join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("Listagem de documentos transformados")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Listagem de 01-03-2023 a 31-03-2024")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("De Empresa de Teste, Lda")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Guia de Remessa")) && texto.contains(QStringLiteral("Encomenda de Cliente")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("1 de 1")), qPrintable(texto));
        // The order's type (6) after the notes' (5), each under its own heading.
        QVERIFY(texto.indexOf(QStringLiteral("Guia de Remessa")) < texto.indexOf(QStringLiteral("Encomenda de Cliente")));
        for (const QString& n : {g.notas[0].numeroGuardado, g.notas[2].numeroGuardado, enc.numeroGuardado})
            QVERIFY2(texto.contains(n), qPrintable(n));
        // The added space keeps a short number from matching the beginning of a longer one, as 1
        // would be found in 12.
        QVERIFY(!texto.contains(g.notas[1].numeroGuardado + QLatin1Char(' ')));
        QVERIFY(filhoT<QPushButton>(w, "CmdEmail")->isEnabled());

        QTemporaryDir pasta;
        const QString pdf = QDir(pasta.path()).filePath(QStringLiteral("transformacoes.pdf"));
        QString erro;
        QVERIFY2(Relatorios::Exportacao::pdf(*d, pdf, &erro), qPrintable(erro));
        QVERIFY(listagem::textoPaginaPdf(pdf, 1).contains(QStringLiteral("Listagem de documentos transformados")));
        if (const QString f = captura("listagem.pdf"); !f.isEmpty()) {
            // QFile::copy does not overwrite an existing file, so an earlier capture has to be
            // removed first.
            QFile::remove(f);
            QFile::copy(pdf, f);
        }
        if (const QString f = captura("listagem.png"); !f.isEmpty()) {
            QTest::qWait(50);
            m.grab().save(f);
        }

        // "Limpar" from the record toolbar puts the filters back.
        filhoT<QLineEdit>(w, "TxtCod0")->setText(QStringLiteral("12"));
        // Typing the first number fills the second box with the same value, so a single document
        // can be asked for with one entry.
        QCOMPARE(filhoT<QLineEdit>(w, "TxtCod1")->text(), QStringLiteral("12"));
        filhoT<QComboBox>(w, "CmbListar")->setCurrentIndex(1);
        m.Abar_ToolClick(125);
        QCOMPARE(filhoT<QLineEdit>(w, "TxtCod0")->text(), QString());
        QCOMPARE(filhoT<QComboBox>(w, "CmbListar")->currentIndex(), 0);
        ModBD::fechaBDEmpresa();
    }

private:
    // Plays the user's part in the open window, from the proposed values to the second load. It
    // runs inside the modal loop and does not close the window itself; the caller does that,
    // whatever happens here.
    void conduz(FrmTransf* w, QSqlDatabase db, const Guias& g, testsupport::PromptRoteiro& prompt, const QString& pasta)
    {
        auto* orig = filhoT<QComboBox>(w, "CmbDocOrig");
        auto* fin = filhoT<QComboBox>(w, "CmbDocFin");
        auto* exe = filhoT<QPushButton>(w, "cmdExe");
        auto* pbar = filhoT<QProgressBar>(w, "PBar");
        auto* tabs = filhoT<QTabWidget>(w, "TabStrip1");
        auto* lista1 = filhoT<Grelhas::Grelha>(w, "ListView1");
        auto* lista2 = filhoT<Grelhas::Grelha>(w, "ListView2");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Transformação"));
        QCOMPARE(filhoT<QDateEdit>(w, "DaData")->date(), QDate(2024, 3, 1));
        QCOMPARE(filhoT<QDateEdit>(w, "AData")->date(), kDataInt);
        QCOMPARE(filhoT<QLineEdit>(w, "TxtDoNum")->text(), QStringLiteral("0"));
        // The proposed range, 0 to ten nines, leaves no number out. Near the end the upper limit
        // gets one nine more: the text changes, which loads the list again, while the range still
        // takes in every candidate.
        QCOMPARE(filhoT<QLineEdit>(w, "TxtAoNum")->text(), QStringLiteral("9999999999"));
        QCOMPARE(filhoT<QComboBox>(w, "CmbTData")->currentIndex(), 0);
        QCOMPARE(orig->font().family(), QStringLiteral("Courier New"));
        // The destinations are the types that number their documents.
        QVERIFY(fin->findData(1002) < 0 || orig->findData(1002) >= 0);

        orig->setCurrentIndex(orig->findData(kGuia));
        fin->setCurrentIndex(fin->findData(kFactura));
        QCOMPARE(orig->currentText(), kTextoGuia);
        QAbstractItemModel* m1 = lista1->tabela()->model();
        QCOMPARE(m1->rowCount(), 5);
        // Each candidate is shown the number it would get if all were transformed: 41 is the last
        // used, so five rows give 42/F to 46/F.
        QCOMPARE(colunaT(m1, FrmTransf::ColNovo), (QStringList{QStringLiteral("42/F"), QStringLiteral("43/F"),
                                                               QStringLiteral("44/F"), QStringLiteral("45/F"),
                                                               QStringLiteral("46/F")}));
        // Copied before the run, which empties the list. The numbers are needed afterwards to find
        // the links and to tell which two notes remain.
        const QStringList numeros = colunaT(m1, FrmTransf::ColNumero);
        QVERIFY(colunaT(m1, FrmTransf::ColData).contains(QStringLiteral("04-03-2024")));

        // "Marca/desmarca todos" ticks and unticks every row; then three rows by hand.
        auto* marca = filhoT<QCheckBox>(w, "ckMarca");
        marca->setChecked(true);
        QCOMPARE(colunaT(m1, FrmTransf::ColMarca).size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(m1->index(i, FrmTransf::ColMarca).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        marca->setChecked(false);
        // Rows are ticked through the model with the check-state role, as a click on the box in
        // the view would do. Rows 1 and 3 stay unticked and must come back at the last load.
        for (int i : {0, 2, 4})
            QVERIFY(m1->setData(m1->index(i, FrmTransf::ColMarca), Qt::Checked, Qt::CheckStateRole));
        filhoT<QCheckBox>(w, "ChkGuia")->setChecked(true);

        if (const QString f = captura("janela.png"); !f.isEmpty()) {
            w->show();
            QTest::qWait(50);
            w->grab().save(f);
        }

        prompt.limpa();
        exe->click();
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Transformação concluída."));
        QCOMPARE(prompt.ultimoTitulo(), QString::fromUtf8("Informação"));
        // The messages were cleared just before the click, so this proves that the run showed its
        // closing message and no other.
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(tabs->currentIndex(), 1);
        QAbstractItemModel* m2 = lista2->tabela()->model();
        QCOMPARE(m2->rowCount(), 3);
        // The invoices are numbered as they are written and not by the proposals. The ticked rows
        // showed 42/F, 44/F and 46/F, but the three documents get 42/F, 43/F and 44/F, with no
        // gaps.
        QCOMPARE(colunaT(m2, 1), (QStringList{QStringLiteral("42/F"), QStringLiteral("43/F"), QStringLiteral("44/F")}));
        QCOMPARE(pbar->value(), 3);
        QVERIFY(!exe->isEnabled());
        // The button is off and the source list empty after the run, so a second click cannot
        // transform the same notes again.
        QCOMPARE(m1->rowCount(), 0);
        QCOMPARE(facturas(db), 3);
        // Each of the three ticked notes has its own link row, found by the number it had in the
        // list before the run.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE NRDOC_ORG1 = ? OR NRDOC_ORG1 = ? "
                                                       "OR NRDOC_ORG1 = ?"),
                                    {numeros[0], numeros[2], numeros[4]}),
                 3);

        if (const QString f = captura("resultado.png"); !f.isEmpty())
            w->grab().save(f);

        // Both lists print.
        QPrinter impressora;
        // Printing goes to a PDF file, so the test needs no real printer. The button prints the
        // list of the tab in front; each pass therefore sets a new file name and changes the tab
        // before clicking.
        impressora.setOutputFormat(QPrinter::PdfFormat);
        w->defineImpressora(&impressora);
        for (int tab : {0, 1}) {
            const QString pdf = QDir(pasta).filePath(QStringLiteral("lista%1.pdf").arg(tab));
            impressora.setOutputFileName(pdf);
            tabs->setCurrentIndex(tab);
            prompt.limpa();
            filhoT<QToolButton>(w, "imgPrint")->click();
            QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Impressão completa"));
            QVERIFY(QFileInfo(pdf).size() > 0);
        }

        // The next load leaves out the transformed sources.
        filhoT<QLineEdit>(w, "TxtAoNum")->setText(QStringLiteral("99999999999"));
        QCOMPARE(colunaT(m1, FrmTransf::ColNumero), (QStringList{numeros[1], numeros[3]}));
        Q_UNUSED(g);
    }
};

OVINTRA_SUITE(TstFrmTransf)

} // namespace tst_frmtransf
#include "tst_frmtransf.moc"
