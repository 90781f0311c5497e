// Unsaved work is not dropped without a question: the bill (an item taken, then "Sair"), the
// article record (edited, then "Novo" or
// another article), the third party record (edited, then "Novo", another code, a search's
// choice, another type, Esc, the frame's X, the program's exit or another company), the
// settlement document (a line typed, then the frame's X) and the dynamic
// tables (rows added, then "Fechar" or another table) ask first; "Não", the default, keeps the
// work where it was, "Sim" drops it, and a window just loaded or saved asks nothing.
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
#include "windows/artigos/FrmProdutosFicha.h"
#include "windows/recibos/FrmManContab.h"
#include "windows/terceiros/FrmTerceirosFicha.h"
#include "shell/FrmMain.h"
#include "support/JanelasPrograma.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace tst_alteracoesporguardar {


using testejanelas::editaCelula;
using testsupport::conta;

namespace {

const QString& kPergunta = Janelas::Alteracoes::kPergunta;

void escreve(QLineEdit* e, const QString& texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
}

// What the user does to the third party record that would drop what it shows.
enum class Comando { Novo, OutroCodigo, Pesquisa, OutroTipo, Esc, Fecho, Saida, Empresa };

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

} // namespace

class TstAlteracoesPorGuardar : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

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
};

OVINTRA_SUITE(TstAlteracoesPorGuardar)

} // namespace tst_alteracoesporguardar
#include "tst_alteracoesporguardar.moc"
