// The article record window on a company database: an article created with a barcode and a
// two-component composition through the window's own boxes and grid, saved with F5, reloaded
// in another window and deleted; the refusals (a code typed but not loaded, a row read only in
// part, an article named by a document line); the prices converting both ways; the stock tab;
// Escape. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/Alteracoes.h"
#include "windows/artigos/FrmProdutosFicha.h"
#include "windows/GrelhaTeste.h"
#include "support/Suites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace tst_frmprodutosficha {

using testsupport::conta;
using testsupport::valor;
using testejanelas::editaCelula;

namespace {

// Types a code into the code box and confirms it with Enter, as the user loads an article.
void carrega(FrmProdutosFicha& f, const QString& codigo)
{
    // The window's code box may still hold an earlier code, so it is selected first and the typed
    // characters replace it. Enter is what turns typed text into a loaded article; a plain setText
    // leaves the window without one.
    f.TxtCodigo->setFocus();
    f.TxtCodigo->selectAll();
    QTest::keyClicks(f.TxtCodigo, codigo);
    QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
}

// Types over the whole content of a box as keystrokes, so the box emits textEdited as it does for
// a user, which setText would not. No Enter follows, so what the tests check next must already
// react to the typing.
void escreve(QLineEdit* e, const QString& texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
}

// Stores TAMPO and PERNA, both at 23% VAT, as the articles the composition and the stock test
// refer to, and sets the working date and user in the shared context. Each test calls it before it
// opens a window.
void prepara(QSqlDatabase db)
{
    for (const char* c : {"TAMPO", "PERNA"}) {
        Artigos::Artigo a = testsupport::artigo(QString::fromLatin1(c), QStringLiteral("Peça ") + QString::fromLatin1(c));
        a.iva = 23;
        testsupport::gravaArtigo(db, a);
    }
    ModMain::ctx().dDataTrabalho = QDate(2024, 6, 30);
    ModMain::ctx().iCodUtil = 1;
}

} // namespace

// Each test builds its own company, so no row passes from one to the next. Answers to questions
// are queued on the prompt script before the action that asks them, and the script is cleared
// where a later check must see just the new texts.
class TstFrmProdutosFicha : public QObject {
    Q_OBJECT
private slots:
    void criaRecarregaElimina_data() { testsupport::linhasTiposBD(); }
    // Follows one article, MESA, through its life: the first window creates it, SQL reads back
    // what was stored, and a second window loads and deletes it. The later steps depend on the
    // values typed in the first.
    void criaRecarregaElimina()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        testsupport::PromptRoteiro prompt;

        {
            // This window lives in a block of its own, so it is destroyed before the tables are
            // read and nothing it holds can help the second window.
            FrmProdutosFicha f(nullptr, db);
            f.show();
            f.activateWindow();
            // Keyboard focus takes effect in an active window, so the test waits for that before
            // the helpers move the focus from box to box.
            QVERIFY(QTest::qWaitForWindowActive(&f));
            QVERIFY(f.dadosSuficientes());
            QCOMPARE(f.windowTitle(), QStringLiteral("Produtos"));

            // A code typed but not confirmed is not loaded: the save refuses.
            f.TxtCodigo->setText(QStringLiteral("MESA"));
            QTest::keyClick(&f, Qt::Key_F5);
            QVERIFY(prompt.ultimoTexto().endsWith(QStringLiteral("Gravação abortada.")));
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'MESA'")), 0);

            // Typed in lower case, the code comes back in capitals. No MESA row exists yet, but
            // the confirmed code still counts as loaded, and this is what lets a new article be
            // saved.
            carrega(f, QStringLiteral("mesa"));
            QCOMPARE(f.TxtCodigo->text(), QStringLiteral("MESA"));
            QCOMPARE(f.codigoCarregado(), std::optional<QString>(QStringLiteral("MESA")));
            escreve(f.TxtDescricao, QStringLiteral("Mesa de pinho"));
            QCOMPARE(f.windowTitle(), QStringLiteral("MESA Mesa de pinho"));
            // The rate has to be in place before the prices, because both conversions below use
            // it: 10 × 1,23 gives 12,3000 with VAT, and 24,6 / 1,23 gives 20,0000 without.
            f.txtIva->setCurrentText(QStringLiteral("23"));
            escreve(f.txtPreco[0], QStringLiteral("10"));
            QCOMPARE(f.txtPrecoCIva[0]->text(), QStringLiteral("12,3000"));
            escreve(f.txtPrecoCIva[1], QStringLiteral("24.6"));   // a typed point is the decimal comma
            // The box being typed in keeps the text as typed, without padding; its computed
            // counterpart is the one written with four decimals.
            QCOMPARE(f.txtPrecoCIva[1]->text(), QStringLiteral("24,6"));
            QCOMPARE(f.txtPreco[1]->text(), QStringLiteral("20,0000"));
            f.TabStrip1->setCurrentIndex(1);
            // The spaces around the barcode are deliberate: the row read back further down holds
            // 789 without them.
            escreve(f.TxtBarras, QStringLiteral(" 789 "));

            f.TabStrip1->setCurrentIndex(4);
            // Accepting a known code fills in the article's description and adds an empty row
            // below, so the grid goes from one row to two and the next component has somewhere to
            // go.
            QVERIFY(editaCelula(f.GridC, 0, 0, QStringLiteral("tampo")));
            QCOMPARE(f.composicao()->valor(0, 1).toString(), QStringLiteral("Peça TAMPO"));
            QCOMPARE(f.composicao()->rowCount(), 2);
            // Columns 2 and 3 are multiplied and summed into the total: 1 × 40 + 4 × 7,125 = 40 +
            // 28,5 = 68,5000.
            QVERIFY(editaCelula(f.GridC, 0, 2, QStringLiteral("1")));
            QVERIFY(editaCelula(f.GridC, 0, 3, QStringLiteral("40")));
            QVERIFY(editaCelula(f.GridC, 1, 0, QStringLiteral("PERNA")));
            QVERIFY(editaCelula(f.GridC, 1, 2, QStringLiteral("4")));
            QVERIFY(editaCelula(f.GridC, 1, 3, QStringLiteral("7,125")));
            QCOMPARE(f.txtTotalC->text(), QStringLiteral("68,5000"));
            // A code that is no article is refused and its cells emptied.
            QVERIFY(editaCelula(f.GridC, 2, 0, QStringLiteral("NADA")));
            QVERIFY(prompt.mostrou(QStringLiteral("Código de produto não existe!")));
            QVERIFY(f.composicao()->valor(2, 0).toString().isEmpty());

            prompt.limpa();
            // F5 goes to the grid's table instead of the window, so the save must also work while
            // the user is in the composition. The row emptied after NADA is not stored: two
            // components are counted below.
            QTest::keyClick(f.GridC->tabela(), Qt::Key_F5);
            QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Ficha de artigo criada com sucesso."));
        }
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_PRC1 FROM vrelart WHERE ART_COD = 'MESA'")).toDouble(), 10.0);
        // The second price was typed with VAT as 24,6; the column holds the price without it.
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_PRC2 FROM vrelart WHERE ART_COD = 'MESA'")).toDouble(), 20.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_IVA FROM vrelart WHERE ART_COD = 'MESA'")).toInt(), 23);
        QCOMPARE(valor(db, QStringLiteral("SELECT TipoA FROM vrelart WHERE ART_COD = 'MESA'")).toInt(), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT BAR_COD FROM vrelcodbar WHERE BAR_CODART = 'MESA'")).toString(),
                 QStringLiteral("789"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelartc WHERE codart = 'MESA'")), 2);

        FrmProdutosFicha f(nullptr, db);
        f.show();
        carrega(f, QStringLiteral("MESA"));
        QCOMPARE(f.TxtDescricao->text(), QStringLiteral("Mesa de pinho"));
        QCOMPARE(f.txtIva->currentText(), QStringLiteral("23"));
        QCOMPARE(f.txtPreco[0]->text(), QStringLiteral("10,0000"));
        QCOMPARE(f.txtPrecoCIva[0]->text(), QStringLiteral("12,3000"));
        QCOMPARE(f.TxtBarras->text(), QStringLiteral("789"));
        QCOMPARE(f.linhasComposicao().size(), 2);
        // PERNA comes back first although TAMPO was entered first, so the order of entry is not
        // what a reload gives.
        QCOMPARE(f.linhasComposicao()[0].codigo, QStringLiteral("PERNA"));
        QCOMPARE(f.linhasComposicao()[0].quantidade, 4.0);
        QCOMPARE(f.txtTotalC->text(), QStringLiteral("68,5000"));

        prompt.limpa();
        // The answer is queued before the call because the question is asked, and answered, inside
        // Eliminar.
        prompt.responde(Prompt::Sim);
        f.Eliminar();
        QCOMPARE(prompt.textos(),
                 (QStringList{QStringLiteral("Deseja realmente eliminar este artigo?"), QStringLiteral("Artigo eliminado com sucesso.")}));
        QVERIFY(f.TxtCodigo->text().isEmpty());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'MESA'")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelartc WHERE codart = 'MESA'")), 0);
        // Counts the whole barcode table, not just MESA's rows, so a barcode left behind under any
        // code would fail the test.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcodbar")), 0);
    }

    // Saved with no edit, an article keeps the values it has, beyond the decimals its boxes
    // show and beyond the range they take (a discount of 100 that the earlier box took); a value
    // the user edits is saved as typed.
    void regravaSemEdicao_data() { testsupport::linhasTiposBD(); }
    void regravaSemEdicao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        Artigos::Artigo a = testsupport::artigo(QStringLiteral("FINO"), QStringLiteral("Parafuso fino"));
        a.iva = 23;
        // The first price has five decimals and its box shows four, 1,2346. A save that read the
        // box back would store 1.2346, and the comparison with 1.23456 would fail.
        a.precos = {1.23456, 2.5, 0};
        a.desconto1 = 12.345;
        a.desconto2 = 100;
        a.comissao = 3.333;
        a.custoFixo = 0.12345;
        testsupport::gravaArtigo(db, a);
        testsupport::PromptRoteiro prompt;

        FrmProdutosFicha f(nullptr, db);
        f.show();
        carrega(f, QStringLiteral("FINO"));
        QCOMPARE(f.txtPreco[0]->text(), QStringLiteral("1,2346"));
        f.Gravar();
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Ficha de artigo alterada com sucesso."));
        // The column name goes into the SQL text because a column cannot be a bound value; the
        // callers pass literals.
        const auto guardado = [&](const char* campo) {
            return valor(db, QStringLiteral("SELECT %1 FROM vrelart WHERE ART_COD = 'FINO'").arg(QLatin1String(campo))).toDouble();
        };
        QCOMPARE(guardado("ART_PRC1"), 1.23456);
        QCOMPARE(guardado("ART_DESC1"), 12.345);
        QCOMPARE(guardado("ART_DESC2"), 100.0);
        QCOMPARE(guardado("ART_COMIS"), 3.333);
        QCOMPARE(guardado("ART_PRCF"), 0.12345);

        // Two fields are edited and the commission is left alone. The second save must take 12,3
        // and 1,5 as typed and still keep 3.333, so the choice between typed and stored value is
        // made field by field.
        escreve(f.TxtDesc1, QStringLiteral("12,3"));
        escreve(f.txtPreco[0], QStringLiteral("1,5"));
        f.Gravar();
        QCOMPARE(guardado("ART_DESC1"), 12.3);
        QCOMPARE(guardado("ART_PRC1"), 1.5);
        QCOMPARE(guardado("ART_COMIS"), 3.333);
    }

    void comLinhas_data() { testsupport::linhasTiposBD(); }
    // Uses one purchase line for both the stock figures and the refused delete, then goes on in
    // the same window with an edit left unsaved. The order matters: the fixed cost typed for the
    // stock check is what raises the question later.
    void comLinhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        // A supplier's invoice (type 11: a purchase that changes the average cost) of 3 at 5.
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor"))));
        testsupport::DocumentoTeste compra{11, QDate(2024, 1, 10), QStringLiteral("FOR"), 1};
        // The document's keys must be of the same kind as the company's, so the setting is copied
        // from the company.
        compra.chavesGuid = empresa.chavesGuid();
        compra.linhas = {{QStringLiteral("TAMPO"), QStringLiteral("Peça TAMPO"), 3, 5}};
        QVERIFY(testsupport::gravaDocumento(db, compra));
        testsupport::PromptRoteiro prompt;
        FrmProdutosFicha f(nullptr, db);
        f.show();
        carrega(f, QStringLiteral("TAMPO"));
        // The purchase is the sole movement: stock 3, average cost 5, value 3 × 5 = 15. Typing a
        // fixed cost of 2 then gives 3 × 2 = 6 at once, with no save.
        QCOMPARE(f.txtEXIST->text(), QStringLiteral("3,000"));
        QCOMPARE(f.txtPMC->text(), QStringLiteral("5,0000"));
        QCOMPARE(f.txtExPMC->text(), QStringLiteral("15,0000"));
        escreve(f.txtPCF, QStringLiteral("2"));
        QCOMPARE(f.txtExPCF->text(), QStringLiteral("6,0000"));

        // Even with a yes ready the delete ends in the refusal, the row stays, and the window
        // keeps TAMPO on show.
        prompt.responde(Prompt::Sim);
        f.Eliminar();
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Artigo com movimentos! Não é possivel eliminar este artigo !"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'TAMPO'")), 1);
        QCOMPARE(f.TxtCodigo->text(), QStringLiteral("TAMPO"));

        // A row without a description is shown but cannot be saved over.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_IVA, ART_PRC1) VALUES ('PARCIAL', 6, 9)"));
        // The fixed cost typed above is not saved: asked first, and dropped.
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        carrega(f, QStringLiteral("PARCIAL"));
        // The partial row leaves no code loaded, and the save below is refused for that. The name
        // still being null afterwards shows that nothing was written over the row.
        QVERIFY(!f.codigoCarregado());
        QCOMPARE(prompt.textos().size(), 2);
        QCOMPARE(prompt.textos().constFirst(), Janelas::Alteracoes::kPergunta);
        prompt.limpa();
        f.Gravar();
        QVERIFY(prompt.ultimoTexto().endsWith(QStringLiteral("Gravação abortada.")));
        QVERIFY(valor(db, QStringLiteral("SELECT ART_NOME FROM vrelart WHERE ART_COD = 'PARCIAL'")).isNull());

        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Without a focus policy the buttons are passed over by Tab, and a click on one does not
        // take the focus from the box being edited.
        for (QToolButton* b : {f.picProcuraArt, f.TxtLocTer, f.cmdProcuraComp})
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        // Escape is sent to a text box, not to the window, so the window has to close on a key
        // pressed in one of its fields.
        QTest::keyClick(f.TxtDescricao, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }
};

OVINTRA_SUITE(TstFrmProdutosFicha)

} // namespace tst_frmprodutosficha
#include "tst_frmprodutosficha.moc"
