// Unsaved work is not dropped without a question: the bill (an item taken, then "Sair"), the
// article record (edited, then "Novo" or
// another article), the third party record (edited, then "Novo", another code, a search's
// choice, another type, Esc, the frame's X, the program's exit or another company), the
// settlement document (a line typed, then the frame's X) and the dynamic
// tables (rows added, then "Fechar" or another table) ask first; "Não", the default, keeps the
// work where it was, "Sim" drops it, and a window just loaded or saved asks nothing. So do, on
// SQLite and MariaDB, the manual current-account movement, a third party's discounts, an
// article's composition, the company's parameters, a user's permissions, a document type and
// the notes of a third party's pending items, each with the commands that would drop its edit.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/LiquidacoesTeste.h"
#include "data/RecibosTeste.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/Alteracoes.h"
#include "windows/GrelhaTeste.h"
#include "windows/administracao/FrmDyna.h"
#include "windows/administracao/FrmSetup.h"
#include "windows/administracao/FrmUtilPerm.h"
#include "windows/artigos/FrmComposicao.h"
#include "windows/contascorrentes/FrmCcoMov.h"
#include "windows/contascorrentes/FrmCcoMov2.h"
#include "windows/documentos/FrmDocumentos.h"
#include "windows/terceiros/FrmTerceirosDesc.h"
#include "windows/terceiros/FrmTerceirosPend.h"
#include "windows/Chamadores.h"
#include "windows/Moldura.h"
#include "base/Senhas.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "windows/artigos/FrmProdutosFicha.h"
#include "windows/recibos/FrmManContab.h"
#include "windows/terceiros/FrmTerceirosFicha.h"
#include "shell/FrmMain.h"
#include "support/JanelasPrograma.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>

namespace tst_alteracoesporguardar {


using testejanelas::editaCelula;
using testsupport::conta;

namespace {

const QString& kPergunta = Janelas::Alteracoes::kPergunta;

// Focus on the box, its text replaced by what is typed.
void escreve(QWidget* caixa, const QString& texto)
{
    caixa->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(caixa))
        e->selectAll();
    QTest::keyClicks(caixa, texto);
}

// What the user does to a record window that would drop what it shows: "Novo", another
// record by its code, a search's choice, another type, Esc, the frame's X, the program's exit,
// another company, the window's own "Fechar", another record chosen in its list or tree.
enum class Comando { Novo, OutroCodigo, Pesquisa, OutroTipo, Esc, Fecho, Saida, Empresa, Fechar, Outro };

// Loads the third party of that code as a user does: typed in the code box, which is left.
void carregaTerceiro(FrmTerceirosFicha& f, int codigo)
{
    f.TxtCodigo->setFocus();
    f.TxtCodigo->selectAll();
    QTest::keyClicks(f.TxtCodigo, QString::number(codigo));
    f.TxtNome->setFocus();
}

// Customers 1 "Alfa, Lda" and 2 "Beta, Lda", and the administrator at the desk.
void gravaClientes(QSqlDatabase db)
{
    ModMain::ctx().iCodUtil = 1;
    ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
    QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Alfa, Lda"))));
    QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Beta, Lda"))));
}

void carrega(FrmProdutosFicha& f, const QString& codigo)
{
    f.TxtCodigo->setFocus();
    f.TxtCodigo->selectAll();
    QTest::keyClicks(f.TxtCodigo, codigo);
    QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
}

// The windows of the table of records below.
enum class Janela { LancamentoCco, Descontos, Composicao, Parametros, Permissoes, TiposDocumento, Pendentes };

// One window of that table on the company: opened as its opener opens it, edited and saved as
// a user does; whether it still shows the edit, how many rows hold the edit, and its own
// commands (Esc, the frame's X, the exit and another company are the same for all).
struct Caso {
    QPointer<QWidget> janela;
    std::function<void()> edita;
    std::function<bool()> comEdicao;
    std::function<void()> guarda;
    std::function<int(QSqlDatabase)> guardados;
    std::function<void(Comando)> comando;
};

template <class T>
T* filho(QWidget* w, const char* nome)
{
    T* c = w ? w->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
    if (!c)
        qWarning() << "no control" << nome;
    return c;
}

// A choice made in a list as the user makes it.
void escolhe(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// A row of a grid made current by the user: from none, so that choosing it again counts.
void escolheLinha(Grelhas::Grelha* g, int coluna, const QString& texto)
{
    g->tabela()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    for (int l = 0; l < g->modelo()->rowCount(); ++l)
        if (g->modelo()->index(l, coluna).data().toString() == texto) {
            g->defineLinhaActual(l);
            return;
        }
    QFAIL(qPrintable(texto));
}

void clicaNo(QTreeWidget* t, const QString& nome)
{
    const QList<QTreeWidgetItem*> nos = t->findItems(nome, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY2(!nos.isEmpty(), qPrintable(nome));
    t->scrollToItem(nos.first());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(nos.first()).center());
}

const QString kSenhaAdministrador = QStringLiteral("Chave Mestra");

// The data each window of the table needs, once per company.
void preparaDados(Janela j, testsupport::EmpresaTeste& empresa)
{
    QSqlDatabase db = empresa.bd();
    ModMain::ctx().iCodUtil = 1;
    ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
    switch (j) {
    case Janela::LancamentoCco:
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD = 502"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (502, 'PAG', 'P')"));
        ModMain::ctx().dDataTrabalho = testerec::kData;
        break;
    case Janela::Descontos:
        gravaClientes(db);
        for (const char* nivel : {"P1", "F1"})
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelesc (ESC_COD, ESC_TIPO, ESC_PERC) VALUES (?, 'P', 10)"),
                            {QString::fromLatin1(nivel)});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (3, 'Bebidas'), (4, 'Vinhos')"));
        // Wines have their levels already: the row of the grid the user may choose.
        QVERIFY(Terceiros::gravaDescontoFamilia(db, 1, {QStringLiteral("CLI"), 1}, 4, {QStringLiteral("F1"), QString()}));
        break;
    case Janela::Composicao:
        for (const char* a : {"MESA", "CADEIRA"})
            QVERIFY(testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(a), QString::fromLatin1(a))));
        break;
    case Janela::Permissoes:
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainutilizadores"));
        OVINTRA_EXECUTA(empresa.principal(),
                        QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES "
                                       "(1, 'Administrador', ?, 'ADMIN'), (5, 'Bruno', 'x', 'OPERA1'), (7, 'Ana', 'x', 'OPERA1')"),
                        {Senhas::cria(kSenhaAdministrador)});
        break;
    case Janela::Pendentes:
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 50, testerec::kData.addDays(1));
        break;
    case Janela::Parametros:
    case Janela::TiposDocumento:
        break;
    }
}

// The window of the table, opened on the company's connection and shown; the manual movement
// opens from its browser in the main window's work area.
void abreCaso(Caso& c, Janela j, QSqlDatabase db, FrmMain& principal)
{
    c = Caso{};
    const auto mostra = [&c](QWidget* w) {
        c.janela = w;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    };
    switch (j) {
    case Janela::LancamentoCco: {
        auto* b = new FrmCcoMov(db);
        QMdiSubWindow* s = principal.mdiArea->addSubWindow(b);
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->show();
        b->cmbTipoNome()->setCurrentIndex(b->cmbTipo()->findText(QStringLiteral("CLI")));
        b->Novo();
        frmCcoMov2* e = b->entrada();
        mostra(e);
        c.edita = [e] { escreve(filho<QLineEdit>(e, "txtDocNum"), QStringLiteral("R9")); };
        c.comEdicao = [w = c.janela] { return w && w->isVisible() && filho<QLineEdit>(w, "txtDocNum")->text() == QLatin1String("R9"); };
        c.guarda = [e] {
            escolhe(filho<QComboBox>(e, "CmbDoc"), QStringLiteral("PAG"));
            escreve(filho<QLineEdit>(e, "txtDocNum"), QStringLiteral("R9"));
            Janelas::Escolha terceiro;
            terceiro.tipo = QStringLiteral("CLI");
            terceiro.codigo = 1;
            QVERIFY(Janelas::escreveEscolha(Janelas::DialogoPesquisa::Localiza, Janelas::Chamada{e, 18}, terceiro));
            escreve(filho<QLineEdit>(e, "TxtDeb"), QStringLiteral("10"));
            filho<QAction>(e, "Guardar")->trigger();
        };
        c.guardados = [](QSqlDatabase d) { return conta(d, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = 'R9'")); };
        c.comando = [e = c.janela](Comando k) {
            if (k == Comando::Fechar)
                QTest::mouseClick(filho<QPushButton>(e, "cmdSair"), Qt::LeftButton);
        };
        break;
    }
    case Janela::Descontos: {
        auto* d = new FrmTerceirosDesc(db, QStringLiteral("CLI"));
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->CodigoC = 1;
        d->CarregaD(1);
        d->CarregaP(1);
        mostra(d);
        c.edita = [d] {
            escolhe(d->TxtFam, QStringLiteral("Bebidas"));
            escolhe(d->CmbFD[0], QStringLiteral("P1"));
        };
        c.comEdicao = [d = QPointer<FrmTerceirosDesc>(d)] {
            return d && d->isVisible() && d->TxtFam->currentText() == QLatin1String("Bebidas")
                && d->CmbFD[0]->currentText() == QLatin1String("P1");
        };
        c.guarda = [d] { QTest::mouseClick(d->CmdSaveF, Qt::LeftButton); };
        c.guardados = [](QSqlDatabase b) {
            return conta(b, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_TIPO = 'CLI' AND DTE_COD = 1 AND DTE_FAM = 3"));
        };
        c.comando = [d = QPointer<FrmTerceirosDesc>(d)](Comando k) {
            if (k == Comando::Fechar)
                QTest::mouseClick(d->cmdSair, Qt::LeftButton);
            else if (k == Comando::Outro)
                escolheLinha(d->GridF, 0, QStringLiteral("Vinhos"));
        };
        break;
    }
    case Janela::Composicao: {
        auto* f = new FrmComposicao(QStringLiteral("MESA"), db);
        f->setAttribute(Qt::WA_DeleteOnClose);
        mostra(f);
        c.edita = [f] {
            QVERIFY(editaCelula(f->Grelha, 0, 0, QStringLiteral("CADEIRA")));
            QVERIFY(editaCelula(f->Grelha, 0, 1, QStringLiteral("2")));
        };
        c.comEdicao = [f = QPointer<FrmComposicao>(f)] { return f && f->isVisible() && f->linhas().size() == 1; };
        c.guarda = [f] { QVERIFY(f->Actualizar_Click()); };
        c.guardados = [](QSqlDatabase b) {
            return conta(b, QStringLiteral("SELECT COUNT(*) FROM vrelartc WHERE codart = 'MESA' AND codartc = 'CADEIRA'"));
        };
        c.comando = [](Comando) {};
        break;
    }
    case Janela::Parametros: {
        auto* f = new FrmSetup(db, nullptr, QStringList{});
        f->setAttribute(Qt::WA_DeleteOnClose);
        mostra(f);
        c.edita = [f] { escreve(f->TxtVia[0], QStringLiteral("Via do cliente")); };
        c.comEdicao = [f = QPointer<FrmSetup>(f)] { return f && f->isVisible() && f->TxtVia[0]->text() == QLatin1String("Via do cliente"); };
        c.guarda = [f] { f->Guardar->trigger(); };
        c.guardados = [](QSqlDatabase b) {
            return conta(b, QStringLiteral("SELECT COUNT(*) FROM vrelprmfac WHERE DESCRICAO_VIAS_1 = 'Via do cliente'"));
        };
        c.comando = [](Comando) {};
        break;
    }
    case Janela::Permissoes: {
        auto* f = new FrmUtilPerm(ModBD::bdPrincipal(), db);
        f->setAttribute(Qt::WA_DeleteOnClose);
        mostra(f);
        escreve(f->TxtPass, kSenhaAdministrador);
        QTest::keyClick(f->TxtPass, Qt::Key_Return);
        QVERIFY(f->desbloqueada());
        QCOMPARE(f->CmbVend->currentText(), QStringLiteral("Ana"));
        // Ana may not create articles: the click on the grid's cell.
        c.edita = [f] {
            f->TabF->setCurrentIndex(1);
            QTableView* t = f->Grid->tabela();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(1, 1)).center());
        };
        c.comEdicao = [f = QPointer<FrmUtilPerm>(f)] {
            return f && f->isVisible() && f->CmbVend->currentText() == QLatin1String("Ana") && f->modeloGrid()->valor(1, 1).toInt() == 1;
        };
        c.guarda = [f] { QTest::mouseClick(f->CmdSave, Qt::LeftButton); };
        c.guardados = [](QSqlDatabase b) {
            return conta(b, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 7 AND Tabela = 2 AND PermC = 1"));
        };
        c.comando = [f = QPointer<FrmUtilPerm>(f)](Comando k) {
            if (k == Comando::Fechar)
                QTest::mouseClick(f->CmdSair, Qt::LeftButton);
            else if (k == Comando::Outro)
                f->CmbVend->setCurrentIndex(f->CmbVend->findText(QStringLiteral("Bruno")));
        };
        break;
    }
    case Janela::TiposDocumento: {
        auto* f = new FrmDocumentos;
        f->setAttribute(Qt::WA_DeleteOnClose);
        mostra(f);
        clicaNo(filho<QTreeWidget>(f, "tvDocs"), QStringLiteral("Guia de Remessa"));
        c.edita = [f] { escreve(filho<QLineEdit>(f, "TxtNome"), QStringLiteral("Guia nova")); };
        c.comEdicao = [f = c.janela] { return f && f->isVisible() && filho<QLineEdit>(f, "TxtNome")->text() == QLatin1String("Guia nova"); };
        c.guarda = [f] { filho<QAction>(f, "Guardar")->trigger(); };
        c.guardados = [](QSqlDatabase b) { return conta(b, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_NOME = 'Guia nova'")); };
        c.comando = [f = c.janela](Comando k) {
            if (k == Comando::Novo) {
                filho<QAction>(f, "Novo")->trigger();
            } else if (k == Comando::Outro) {
                clicaNo(filho<QTreeWidget>(f, "tvDocs"), QStringLiteral("Factura"));
            } else if (k == Comando::OutroCodigo) {
                // Another code typed, and the box left for another control.
                auto* codigo = filho<QLineEdit>(f, "TxtCod");
                escreve(codigo, QStringLiteral("1"));
                QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(codigo, &saida);
            }
        };
        break;
    }
    case Janela::Pendentes: {
        auto* f = new FrmTerceirosPend(db, QStringLiteral("CLI"), 1, testerec::kData);
        f->setAttribute(Qt::WA_DeleteOnClose);
        mostra(f);
        QCOMPARE(f->linhas().size(), 2);
        // The note of the first document.
        c.edita = [f] { escreve(filho<QPlainTextEdit>(f, "TxtObs2"), QStringLiteral("Ligar")); };
        c.comEdicao = [f = c.janela] {
            return f && f->isVisible() && filho<QPlainTextEdit>(f, "TxtObs2")->toPlainText() == QLatin1String("Ligar");
        };
        // Stored as the user moves to the other document.
        c.guarda = [f] { f->grelha()->defineLinhaActual(1); };
        c.guardados = [](QSqlDatabase b) { return conta(b, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE ObsCCO = 'Ligar'")); };
        c.comando = [](Comando) {};
        break;
    }
    }
}

// The commands of the main window and the frame, the same for every window; the rest are the
// window's own.
void executa(Caso& c, Comando k, FrmMain& principal, int empresa)
{
    switch (k) {
    case Comando::Esc: {
        QWidget* f = c.janela->focusWidget();
        QTest::keyClick(f ? f : c.janela.data(), Qt::Key_Escape);
        break;
    }
    case Comando::Fecho:
        Moldura::de(c.janela)->close();
        break;
    case Comando::Saida:
        principal.close();
        break;
    case Comando::Empresa:
        principal.CmbEmpresa->setCurrentIndex(empresa);
        principal.CmbEmpresa_Click();
        break;
    default:
        c.comando(k);
        break;
    }
}

} // namespace

class TstAlteracoesPorGuardar : public QObject {
    Q_OBJECT
    QTemporaryDir m_maquina;   // the machine's settings the parameters window writes

private slots:
    void initTestCase()
    {
        QVERIFY(m_maquina.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_maquina.path());
    }
    void cleanup()
    {
        Empresas::fechaTesouraria();
        testsupport::fechaLigacoesPartilhadas();
    }

    void artigo()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        Artigos::Artigo a = testsupport::artigo(QStringLiteral("MESA"), QStringLiteral("Mesa de pinho"));
        a.iva = 23;
        testsupport::gravaArtigo(db, a);
        Artigos::Artigo b = testsupport::artigo(QStringLiteral("CADEIRA"), QStringLiteral("Cadeira"));
        b.iva = 23;
        testsupport::gravaArtigo(db, b);
        testsupport::PromptRoteiro prompt;

        FrmProdutosFicha f(nullptr, db);
        f.show();
        carrega(f, QStringLiteral("MESA"));
        QCOMPARE(f.TxtDescricao->text(), QStringLiteral("Mesa de pinho"));
        // Loaded and not touched: "Novo" asks nothing.
        prompt.limpa();
        f.Novo();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));

        // Edited, then "Novo": asked, "Não" keeps the edit.
        carrega(f, QStringLiteral("MESA"));
        escreve(f.TxtDescricao, QStringLiteral("Mesa de carvalho"));
        prompt.limpa();
        f.Novo();
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QCOMPARE(f.TxtDescricao->text(), QStringLiteral("Mesa de carvalho"));
        QCOMPARE(f.TxtCodigo->text(), QStringLiteral("MESA"));

        // Another article typed in the code box: asked, "Não" keeps this one and its code.
        prompt.limpa();
        carrega(f, QStringLiteral("CADEIRA"));
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QCOMPARE(f.TxtCodigo->text(), QStringLiteral("MESA"));
        QCOMPARE(f.TxtDescricao->text(), QStringLiteral("Mesa de carvalho"));

        // Closing asks too.
        prompt.limpa();
        QVERIFY(!f.close());
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QVERIFY(f.isVisible());

        // "Sim": the record is cleared, and nothing was written.
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        f.Novo();
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QVERIFY(f.TxtCodigo->text().isEmpty());
        QVERIFY(f.TxtDescricao->text().isEmpty());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_NOME = 'Mesa de carvalho'")), 0);

        // Edited and saved: nothing asked afterwards.
        carrega(f, QStringLiteral("MESA"));
        escreve(f.TxtDescricao, QStringLiteral("Mesa de carvalho"));
        f.Gravar();
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_NOME = 'Mesa de carvalho'")), 1);
        prompt.limpa();
        f.Novo();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
    }

    // The third party record, a customer loaded and its name changed: each command that would
    // drop the edit asks, "Não" (the default) keeps the window on the customer with the edit;
    // "Sim" goes on. Loaded or saved, nothing is asked.
    void terceiro_data()
    {
        QTest::addColumn<Comando>("comando");
        QTest::newRow("Novo") << Comando::Novo;
        QTest::newRow("outro código") << Comando::OutroCodigo;
        QTest::newRow("pesquisa") << Comando::Pesquisa;
        QTest::newRow("outro tipo") << Comando::OutroTipo;
        QTest::newRow("Esc") << Comando::Esc;
        QTest::newRow("X") << Comando::Fecho;
        QTest::newRow("saída") << Comando::Saida;
        QTest::newRow("outra empresa") << Comando::Empresa;
    }
    void terceiro()
    {
        QFETCH(Comando, comando);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        gravaClientes(db);
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());
        // The main window's company list holds another company to change to.
        m.CmbEmpresa->clear();
        m.CmbEmpresa->addItem(QStringLiteral("Alfa (001)"), 1);
        m.CmbEmpresa->addItem(QStringLiteral("Beta (002)"), 2);
        m.CmbEmpresa->setCurrentIndex(0);

        QPointer<FrmTerceirosFicha> f = new FrmTerceirosFicha(db, &m);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->MudaTipo(QStringLiteral("CLI"));
        carregaTerceiro(*f, 1);
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Alfa, Lda"));

        // Loaded, untouched: another one loads without a word.
        prompt.limpa();
        carregaTerceiro(*f, 2);
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Beta, Lda"));
        carregaTerceiro(*f, 1);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));

        // The name changed, then the command.
        f->TxtNome->setFocus();
        f->TxtNome->selectAll();
        QTest::keyClicks(f->TxtNome, QStringLiteral("Alfa e Filhos"));
        // The code box entered and left as it was: the record stays as edited.
        f->TxtCodigo->setFocus();
        f->TxtNome->setFocus();
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Alfa e Filhos"));

        const auto executa = [&] {
            switch (comando) {
            case Comando::Novo:
                f->Abar->accao(QStringLiteral("ToolBar"), QStringLiteral("Novo"))->trigger();
                break;
            case Comando::OutroCodigo:
                carregaTerceiro(*f, 2);
                break;
            case Comando::Pesquisa:
                // The search dialog writes its choice into the window, then the window loads it.
                f->TxtCodigo->setText(QStringLiteral("2"));
                f->escolhaEscrita(1);
                break;
            case Comando::OutroTipo: {
                const int outro = f->CmbTipo2->currentIndex() == 0 ? 1 : 0;
                f->CmbTipo2->setCurrentIndex(outro);
                emit f->CmbTipo2->activated(outro);
                break;
            }
            case Comando::Esc:
                QTest::keyClick(f->TxtNome, Qt::Key_Escape);
                break;
            case Comando::Fecho:
                f->close();
                break;
            case Comando::Saida:
                m.close();
                break;
            case Comando::Empresa:
                m.CmbEmpresa->setCurrentIndex(1);
                m.CmbEmpresa_Click();
                break;
            case Comando::Fechar:
            case Comando::Outro:
                QFAIL("no command of the third party record");
            }
        };
        prompt.limpa();
        executa();
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Alfa e Filhos"));
        QCOMPARE(f->TxtCodigo->text(), QStringLiteral("1"));
        QCOMPARE(f->CmbTipo->currentText(), QStringLiteral("CLI"));
        QCOMPARE(f->CmbTipo2->currentIndex(), f->CmbTipo->currentIndex());
        QVERIFY(m.isVisible());
        QCOMPARE(m.CmbEmpresa->currentData().toInt(), 1);
        // Kept, it saves as the customer it is.
        QCOMPARE(f->TempCodigo, 1);

        // "Sim": the command goes on, nothing of the edit written.
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        if (comando == Comando::Empresa)
            m.CmbEmpresa->setCurrentIndex(0);   // back on the company open: the windows close all the same
        executa();
        QCOMPARE(prompt.textos().value(0), kPergunta);
        QTRY_VERIFY(!f || f->TxtNome->text() != QStringLiteral("Alfa e Filhos"));
        if (ModBD::empresaAberta())
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE NOMETER = 'Alfa e Filhos'")), 0);
        if (f)
            f->close();
        m.close();
    }

    // Edited and saved, the third party record drops nothing: "Novo" asks nothing.
    void terceiroGravado()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        gravaClientes(db);
        testsupport::PromptRoteiro prompt;
        FrmTerceirosFicha f(db);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.MudaTipo(QStringLiteral("CLI"));
        carregaTerceiro(f, 1);
        f.TxtNome->setFocus();
        f.TxtNome->selectAll();
        QTest::keyClicks(f.TxtNome, QStringLiteral("Alfa e Filhos"));
        prompt.responde(Prompt::Sim);   // "Deseja alterá-lo?"
        f.Abar->accao(QStringLiteral("ToolBar"), QStringLiteral("Guardar"))->trigger();
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE NOMETER = 'Alfa e Filhos'")), 1);
        prompt.limpa();
        f.Abar->accao(QStringLiteral("ToolBar"), QStringLiteral("Novo"))->trigger();
        QVERIFY2(!prompt.mostrou(kPergunta), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QCOMPARE(f.TxtNome->text(), QString());
    }

    // A new bill with an item taken: "Sair" asks, "Não" keeps the window and its line; "Sim"
    // closes it, nothing written.
    void letra()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        FrmCcoLetras lista(db);
        lista.show();
        QTest::mouseClick(lista.CmdNovo, Qt::LeftButton);
        QPointer<FrmCcoLetrasMan> w = lista.janelaLetra();
        QVERIFY(w);
        // Opened, untouched: "Sair" closes it at once.
        prompt.limpa();
        QTest::mouseClick(w->CmdSair, Qt::LeftButton);
        QVERIFY(prompt.mostrados().isEmpty());
        QTRY_VERIFY(!w);

        QTest::mouseClick(lista.CmdNovo, Qt::LeftButton);
        w = lista.janelaLetra();
        QVERIFY(w);
        w->TxtCod->setFocus();
        QTest::keyClicks(w->TxtCod, QStringLiteral("1"));
        QTest::keyClick(w->TxtCod, Qt::Key_Return);
        QCOMPARE(w->pendentes().size(), 1);
        emit w->GridP->linhaActivada(0);
        QCOMPARE(w->linhas().size(), 1);
        prompt.limpa();
        QTest::mouseClick(w->CmdSair, Qt::LeftButton);
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->linhas().size(), 1);
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(w->CmdSair, Qt::LeftButton);
        QTRY_VERIFY(!w);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL BETWEEN 9001 AND 9003")), 0);
    }

    void liquidacao()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().dDataTrabalho = QDate(2024, 3, 15);
        ModMain::ctx().iCodUtil = 1;
        testeliq::defineTipo(db);
        testsupport::PromptRoteiro prompt;

        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        QPointer<FrmManContab> w = new FrmManContab(db);
        w->defineTipoDocumento(testeliq::kLiquidacao, QString::fromUtf8("(LQ  ) Liquidação"));
        w->Novo();
        QPointer<QMdiSubWindow> s = area.addSubWindow(w);
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        // A free line typed, then the frame's X: asked, "Não" keeps the window and its line.
        QVERIFY(editaCelula(w->RGrid, 0, FrmManContab::LDescritivo, QStringLiteral("Acerto")));
        QVERIFY(editaCelula(w->RGrid, 0, FrmManContab::LDebito, QStringLiteral("12,5")));
        QCOMPARE(w->linhas().size(), 1);
        prompt.limpa();
        QVERIFY(!s->close());
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QVERIFY(s && w && s->isVisible());
        QCOMPARE(w->linhas().size(), 1);

        // "Novo" asks as well; "Sim" drops the line.
        prompt.limpa();
        w->Novo();
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QCOMPARE(w->linhas().size(), 1);
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        w->Novo();
        QVERIFY(w->linhas().isEmpty());

        // Nothing typed since: the X closes at once.
        prompt.limpa();
        QVERIFY(s->close());
        QVERIFY(prompt.mostrados().isEmpty());
        QTRY_VERIFY(!w);
    }

    void tabelasDinamicas()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatoc"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatab"));

        {
            FrmDynaToc f(db);
            f.show();
            QVERIFY(editaCelula(f.Grid, 0, 0, QStringLiteral("4")));
            QVERIFY(editaCelula(f.Grid, 0, 1, QStringLiteral("Cores")));
            QVERIFY(editaCelula(f.Grid, 0, 2, QStringLiteral("1")));
            QVERIFY(editaCelula(f.Grid, 0, 3, QStringLiteral("2")));
            QVERIFY(editaCelula(f.Grid, 1, 0, QStringLiteral("6")));
            QVERIFY(editaCelula(f.Grid, 1, 1, QStringLiteral("Tamanhos")));
            QVERIFY(editaCelula(f.Grid, 1, 2, QStringLiteral("2")));
            QVERIFY(editaCelula(f.Grid, 1, 3, QStringLiteral("1")));
            prompt.limpa();
            QTest::mouseClick(f.CmdMenu[1], Qt::LeftButton);
            QCOMPARE(prompt.textos(), QStringList{kPergunta});
            QVERIFY(f.isVisible());
            QCOMPARE(f.modelo()->valor(1, 1).toString(), QStringLiteral("Tamanhos"));
            // Saved: "Fechar" closes without a word.
            QVERIFY2(f.GravaTabelas(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
            prompt.limpa();
            QTest::mouseClick(f.CmdMenu[1], Qt::LeftButton);
            QVERIFY(prompt.mostrados().isEmpty());
            QVERIFY(!f.isVisible());
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatoc")), 2);

        FrmDynaTab f(db);
        f.show();
        QCOMPARE(f.CmbTab->currentText(), QStringLiteral("Cores"));
        QVERIFY(editaCelula(f.Grid, 0, 0, QStringLiteral("AZ")));
        QVERIFY(editaCelula(f.Grid, 0, 1, QStringLiteral("Azul")));
        QVERIFY(editaCelula(f.Grid, 0, 2, QStringLiteral("1,5")));
        // Another table chosen: asked, "Não" keeps the table and its new row.
        prompt.limpa();
        f.CmbTab->setCurrentIndex(1);
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QCOMPARE(f.CmbTab->currentText(), QStringLiteral("Cores"));
        QCOMPARE(f.modelo()->valor(0, 1).toString(), QStringLiteral("Azul"));
        // "Fechar": asked, "Não" keeps it; "Sim" closes, nothing written.
        prompt.limpa();
        QTest::mouseClick(f.CmdMenu[1], Qt::LeftButton);
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QVERIFY(f.isVisible());
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(f.CmdMenu[1], Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatab")), 0);
    }

    // Numbers typed with the Portuguese comma and thousands' points sort as numbers.
    void tabelasDinamicasOrdenaNumeros()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatoc"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatab"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO dynatoc (codt, nomet, ordemt, sizet) VALUES (4, 'Cores', 1, 1)"));
        FrmDynaTab f(db);
        f.show();
        const QStringList precos{QStringLiteral("1.234,50"), QStringLiteral("9,5"), QStringLiteral("100")};
        for (int i = 0; i < precos.size(); ++i) {
            QVERIFY(editaCelula(f.Grid, i, 0, QString(QChar(u'A' + i))));
            f.modelo()->defineValor(i, 2, precos.at(i));
        }
        f.Grid->tabela()->horizontalHeader()->sectionClicked(2);
        QCOMPARE(f.modelo()->valor(0, 0).toString(), QStringLiteral("B"));
        QCOMPARE(f.modelo()->valor(1, 0).toString(), QStringLiteral("C"));
        QCOMPARE(f.modelo()->valor(2, 0).toString(), QStringLiteral("A"));
    }

    // A third party's discounts, part by part: "&Fechar" stores the personal levels and asks
    // nothing for them, while Esc asks before it drops them; a family's levels stored by their
    // "Guardar" leave an article's levels chosen and not stored, which "&Fechar" asks about.
    void descontosPorParte_data() { testsupport::linhasTiposBD(); }
    void descontosPorParte()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        preparaDados(Janela::Descontos, empresa);
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        const auto abre = [db](FrmTerceirosDesc& d) {
            d.CodigoC = 1;
            d.CarregaD(1);
            d.CarregaP(1);
            d.show();
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
        };
        {
            FrmTerceirosDesc d(db, QStringLiteral("CLI"));
            abre(d);
            escolhe(d.CmbPDesc1, QStringLiteral("P1"));
            d.CmbPDesc1->setFocus();
            QTest::keyClick(d.CmbPDesc1, Qt::Key_Escape);
            QCOMPARE(prompt.textos(), QStringList{kPergunta});
            QVERIFY(d.isVisible());
            QCOMPARE(d.CmbPDesc1->currentText(), QStringLiteral("P1"));
            prompt.limpa();
            QTest::mouseClick(d.cmdSair, Qt::LeftButton);
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
            QVERIFY(!d.isVisible());
        }
        const auto pessoais = Terceiros::leDescontosPessoais(db, {QStringLiteral("CLI"), 1});
        QVERIFY(pessoais);
        QCOMPARE((*pessoais)[0], QStringLiteral("P1"));

        FrmTerceirosDesc d(db, QStringLiteral("CLI"));
        abre(d);
        escolhe(d.TxtFam, QStringLiteral("Bebidas"));
        escolhe(d.CmbFD[0], QStringLiteral("P1"));
        d.TabStrip1->setCurrentIndex(1);
        escolhe(d.CmbAD[0], QStringLiteral("F1"));
        prompt.limpa();
        QTest::mouseClick(d.CmdSaveF, Qt::LeftButton);
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_TIPO = 'CLI' AND DTE_COD = 1 AND DTE_FAM = 3")), 1);
        QTest::mouseClick(d.cmdSair, Qt::LeftButton);
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QVERIFY(d.isVisible());
        QCOMPARE(d.CmbAD[0]->currentText(), QStringLiteral("F1"));
    }

    // The pending items' "&Fechar" stores the note typed for a document and asks nothing more.
    void pendentesFechar()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        preparaDados(Janela::Pendentes, empresa);
        testsupport::PromptRoteiro prompt;
        FrmTerceirosPend f(empresa.bd(), QStringLiteral("CLI"), 1, testerec::kData);
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        escreve(filho<QPlainTextEdit>(&f, "TxtObs2"), QStringLiteral("Ligar"));
        QTest::mouseClick(filho<QPushButton>(&f, "CmdClose"), Qt::LeftButton);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QVERIFY(!f.isVisible());
        QCOMPARE(conta(empresa.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE ObsCCO = 'Ligar'")), 1);
    }

    // A filter typed in a grid's filter row chooses what the grid shows: the composition closes
    // without a question.
    void filtroDaGrelha()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        preparaDados(Janela::Composicao, empresa);
        testsupport::PromptRoteiro prompt;
        FrmComposicao f(QStringLiteral("MESA"), empresa.bd());
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QLineEdit* filtro = f.Grelha->filtro(0);
        QVERIFY(filtro && filtro->isVisible());
        escreve(filtro, QStringLiteral("CAD"));
        QVERIFY(f.close());
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
    }

    // Each record window edited, then each command that would drop its edit: asked, and "Não"
    // (the default) keeps the window with the edit; "Sim" drops it and nothing of it is stored.
    // Saved, the same command asks nothing.
    void registos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Janela>("janela");
        QTest::addColumn<Comando>("comando");
        const struct {
            const char* nome;
            Janela janela;
            QList<Comando> comandos;
        } casos[] = {
            {"lançamento Cco", Janela::LancamentoCco, {Comando::Fechar, Comando::Esc, Comando::Fecho, Comando::Saida, Comando::Empresa}},
            {"descontos", Janela::Descontos, {Comando::Fechar, Comando::Esc, Comando::Fecho, Comando::Outro}},
            {"composição", Janela::Composicao, {Comando::Fecho}},
            {"parâmetros", Janela::Parametros, {Comando::Esc, Comando::Fecho}},
            {"permissões", Janela::Permissoes, {Comando::Fechar, Comando::Esc, Comando::Fecho, Comando::Outro}},
            {"tipos de documento", Janela::TiposDocumento,
             {Comando::Novo, Comando::Esc, Comando::Fecho, Comando::Outro, Comando::OutroCodigo}},
            {"pendentes", Janela::Pendentes, {Comando::Esc, Comando::Fecho}},
        };
        const auto nome = [](Comando k) {
            switch (k) {
            case Comando::Novo: return "Novo";
            case Comando::OutroCodigo: return "outro código";
            case Comando::Esc: return "Esc";
            case Comando::Fecho: return "X";
            case Comando::Saida: return "saída";
            case Comando::Empresa: return "outra empresa";
            case Comando::Fechar: return "Fechar";
            case Comando::Outro: return "outro da lista";
            case Comando::Pesquisa:
            case Comando::OutroTipo: break;
            }
            return "";
        };
        for (const QString& tipo : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (const auto& c : casos)
                for (Comando k : c.comandos)
                    QTest::addRow("%s:%s:%s", qPrintable(tipo), c.nome, nome(k)) << tipo << c.janela << k;
    }
    void registos()
    {
        QFETCH(QString, tipo);
        QFETCH(Janela, janela);
        QFETCH(Comando, comando);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        preparaDados(janela, empresa);
        if (QTest::currentTestFailed())
            return;
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());
        m.CmbEmpresa->clear();
        m.CmbEmpresa->addItem(QStringLiteral("Alfa (001)"), 1);
        m.CmbEmpresa->addItem(QStringLiteral("Beta (002)"), 2);
        m.CmbEmpresa->setCurrentIndex(0);

        Caso c;
        abreCaso(c, janela, empresa.bd(), m);
        if (QTest::currentTestFailed())
            return;
        c.edita();
        QVERIFY(c.comEdicao());
        prompt.limpa();
        executa(c, comando, m, 1);
        // What the command left to be done later (a window deleted once it closed) is done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(prompt.textos(), QStringList{kPergunta});
        QCOMPARE(prompt.mostrados().first().mensagem.padrao, 1);
        QVERIFY(c.comEdicao());
        QVERIFY(m.isVisible());
        QCOMPARE(m.CmbEmpresa->currentData().toInt(), 1);

        // "Sim": the command goes on, nothing of the edit stored. The company chosen is the one
        // open: its windows close all the same, and it opens again.
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        executa(c, comando, m, 0);
        QCOMPARE(prompt.textos().value(0), kPergunta);
        QTRY_VERIFY(!c.comEdicao());
        if (comando == Comando::Saida)
            return;
        QSqlDatabase db = ModBD::bdEmpresa();
        QCOMPARE(c.guardados(db), 0);
        if (c.janela)
            c.janela->close();

        // Edited and saved: the command asks nothing.
        prompt.limpa();
        abreCaso(c, janela, db, m);
        if (QTest::currentTestFailed())
            return;
        c.edita();
        c.guarda();
        QVERIFY2(c.guardados(db) >= 1, qPrintable(prompt.textos().join(QLatin1Char('|'))));
        prompt.limpa();
        executa(c, comando, m, 0);
        QVERIFY2(!prompt.mostrou(kPergunta), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        if (c.janela)
            c.janela->close();
        m.close();
    }
};

OVINTRA_SUITE(TstAlteracoesPorGuardar)

} // namespace tst_alteracoesporguardar
#include "tst_alteracoesporguardar.moc"
