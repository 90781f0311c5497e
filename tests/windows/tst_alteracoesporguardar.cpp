// Unsaved work is not dropped without a question: the article record (edited, then "Novo" or
// another article), the settlement document (a line typed, then the frame's X) and the dynamic
// tables (rows added, then "Fechar" or another table) ask first; "Não", the default, keeps the
// work where it was, "Sim" drops it, and a window just loaded or saved asks nothing.
#include "base/ModMain.h"
#include "data/LiquidacoesTeste.h"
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
