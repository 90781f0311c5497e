// The editor's line grid as the user works it: the numeric key filter and the invalid value,
// the repeated-article warning, the grid's new row, Insert and Enter, the article search and
// the price choice, the stock check that warns or refuses, the protected description, and the
// composite codes with their messages. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "windows/LinhasTeste.h"

#include "data/documentos/ArtigosDinamicos.h"
#include "data/documentos/VerificacaoStock.h"
#include "platform/relatorios/Formato.h"
#include "support/DadosTeste.h"
#include "support/Suites.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <tuple>

namespace tst_frmstkmovgrelha {

using namespace testelinhas;

namespace {

QString invalido() { return QStringLiteral("Atenção! Digitou um valor inválido na coluna!"); }

void tecla(FrmStkMov* f, int linha, int coluna, Qt::Key k)
{
    QTableView* t = f->Grid->tabela();
    t->setCurrentIndex(t->model()->index(linha, coluna));
    QTest::keyClick(t, k);
}

void fecha(FrmStkMov* f)
{
    f->documento().bAlterado = false;
    QVERIFY(f->fecha());
}

// The stock of A1 in the editor's warehouse: the pricing suite's purchase, sale and entry of one
// each, moved to that warehouse: 1.
void stockA1(QSqlDatabase db, FrmStkMov* f, int modo)
{
    testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET ARMAZEM_S = ?"), {f->CmbArmS->currentData()});
    testsupport::executa(db, QStringLiteral("UPDATE vrelprmfac SET EXISTENCIA_DO = ?"), {modo});
}

} // namespace

class TstFrmStkMovGrelha : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // A full stop is the decimal comma; a value that is no number ("1e400", a letter typed) is
    // told and the cell keeps the value it had; a code another line holds warns once, with
    // "Não Avisa" never.
    void valoresERepetidos_data() { testsupport::linhasTiposBD(); }
    void valoresERepetidos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        testsupport::executa(e.empresa.bd(), QStringLiteral("UPDATE vrelprmfac SET EXISTENCIA_DO = 0"));
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("a1")));
        QCOMPARE(celula(f, 0, ColQuantidade), QStringLiteral("0"));   // the code's acceptance
        QVERIFY(escreve(f, 0, ColQuantidade, QStringLiteral("2.5")));
        QCOMPARE(celula(f, 0, ColQuantidade), QStringLiteral("2,5"));
        QCOMPARE(celula(f, 0, ColValor), QStringLiteral("46,25"));
        QVERIFY(e.prompt.textos().isEmpty());
        QVERIFY(escreve(f, 0, ColDesconto1, QStringLiteral("3")));
        for (const auto& [coluna, texto, antes] :
             {std::tuple{int(ColQuantidade), "1e400", "2,5"}, std::tuple{int(ColQuantidade), "2.5x", "2,5"},
              std::tuple{int(ColQuantidade), "inf", "2,5"}, std::tuple{int(ColPreco), "1e400", "18,50"},
              std::tuple{int(ColDesconto1), "1-2", "3"}}) {
            e.prompt.limpa();
            QVERIFY(escreve(f, 0, coluna, QString::fromLatin1(texto)));
            QVERIFY2(e.prompt.textos() == QStringList{invalido()}, texto);
            QCOMPARE(celula(f, 0, coluna), QString::fromLatin1(antes));
            QCOMPARE(celula(f, 0, ColValor), QStringLiteral("46,25"));
        }
        e.prompt.limpa();

        // The grid's new row, then the same article again.
        tecla(f, 0, ColCodigo, Qt::Key_Down);
        QCOMPARE(f->documento().linhas().rowCount(), 2);
        e.prompt.limpa();
        QVERIFY(escreve(f, 1, ColCodigo, QStringLiteral("A1")));
        QCOMPARE(e.prompt.textos(), QStringList{QStringLiteral("O Artigo \"A1\" existe mais que uma vez neste documento!")});
        // Its own code again on the line alone does not warn.
        QVERIFY(escreve(f, 1, ColCodigo, QStringLiteral("H1")));
        e.prompt.limpa();
        QVERIFY(escreve(f, 1, ColCodigo, QStringLiteral("H1")));
        QVERIFY(e.prompt.textos().isEmpty());
        fecha(f);

        testsupport::executa(e.empresa.bd(), QStringLiteral("UPDATE vrelprmfac SET a2 = 1"));
        f = novaVenda();
        QVERIFY(f);
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("A1")));
        tecla(f, 0, ColCodigo, Qt::Key_Down);
        QVERIFY(escreve(f, 1, ColCodigo, QStringLiteral("A1")));
        QVERIFY(e.prompt.textos().isEmpty());
        fecha(f);
    }

    // Insert on the second of three lines; Enter in the VAT column goes to the next line's code,
    // Enter on the code of an article whose description is protected goes to the quantity; the
    // line left is completed with zeros.
    void linhasEEnter_data() { testsupport::linhasTiposBD(); }
    void linhasEEnter()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        testsupport::executa(e.empresa.bd(), QStringLiteral("UPDATE vrelprmfac SET EXISTENCIA_DO = 0"));
        testsupport::executa(e.empresa.bd(), QStringLiteral("UPDATE vrelart SET ART_DES_ALTERA = 'N' WHERE ART_COD = 'H1'"));
        testsupport::executa(e.empresa.bd(), QStringLiteral("UPDATE vrelart SET ART_DES_ALTERA = 's' WHERE ART_COD = 'A1'"));
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        QTableView* t = f->Grid->tabela();
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("A1")));
        QCOMPARE(t->currentIndex().column(), int(ColDescricao));
        tecla(f, 0, ColIva, Qt::Key_Return);
        QCOMPARE(f->Grid->linhaActual(), 1);
        QCOMPARE(t->currentIndex().column(), int(ColCodigo));
        QVERIFY(escreve(f, 1, ColCodigo, QStringLiteral("H1")));
        QCOMPARE(t->currentIndex().column(), int(ColQuantidade));
        const ModeloLinhas& m = f->documento().linhas();
        QVERIFY(!(m.flags(m.index(1, ColDescricao)) & Qt::ItemIsEditable));
        QVERIFY(m.flags(m.index(0, ColDescricao)) & Qt::ItemIsEditable);
        tecla(f, 1, ColCodigo, Qt::Key_Down);
        QVERIFY(escreve(f, 2, ColCodigo, QStringLiteral("D4")));
        QCOMPARE(m.rowCount(), 3);

        tecla(f, 1, ColQuantidade, Qt::Key_Insert);
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(celula(f, 0, ColCodigo), QStringLiteral("A1"));
        QCOMPARE(celula(f, 1, ColCodigo), QString());
        QCOMPARE(celula(f, 2, ColCodigo), QStringLiteral("H1"));
        QCOMPARE(celula(f, 3, ColCodigo), QStringLiteral("D4"));
        QCOMPARE(f->Grid->linhaActual(), 1);
        // The line left was completed: its discounts, VAT and commission are 0 at least.
        QCOMPARE(celula(f, 2, ColComissao), QStringLiteral("0"));
        fecha(f);
    }

    // F9 in the description column fills the line by the chosen code without marking the
    // document changed; F9 in the quantity does nothing; F4 offers the price levels, and one
    // chosen is the line's price.
    void procuraEPrecos_data() { testsupport::linhasTiposBD(); }
    void procuraEPrecos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        testsupport::executa(e.empresa.bd(), QStringLiteral("UPDATE vrelprmfac SET EXISTENCIA_DO = 0"));
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        int procuras = 0;
        f->defineProcuraArtigo([&procuras] {
            ++procuras;
            return std::optional<QString>(QStringLiteral("G9"));
        });
        f->documento().bAlterado = false;
        tecla(f, 0, ColQuantidade, Qt::Key_F9);
        QCOMPARE(procuras, 0);
        tecla(f, 0, ColDescricao, Qt::Key_F9);
        QCOMPARE(procuras, 1);
        QCOMPARE(celula(f, 0, ColCodigo), QStringLiteral("G9"));
        QCOMPARE(celula(f, 0, ColDescricao), QStringLiteral("Prego"));
        QVERIFY(!f->documento().bAlterado);

        // A1: levels 10, 9 and 8 without VAT.
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("A1")));
        QVERIFY(escreve(f, 0, ColQuantidade, QStringLiteral("2")));
        tecla(f, 0, ColPreco, Qt::Key_F4);
        QCOMPARE(f->listaPrecos(), (QList<double>{10, 9, 8}));
        QVERIFY(f->menuPrecos());
        f->menuPrecos()->actions().at(1)->trigger();
        QCOMPARE(celula(f, 0, ColPreco), QStringLiteral("9,00"));
        QCOMPARE(celula(f, 0, ColValor), QStringLiteral("18,00"));
        // Another line empties the list.
        tecla(f, 0, ColCodigo, Qt::Key_Down);
        QVERIFY(f->listaPrecos().isEmpty());
        fecha(f);
    }

    // The mouse's way to the same commands: the code cell's button searches, the price cell's
    // button offers the levels. Esc in a cell being edited drops that edit only (no question,
    // the editor stays open); Esc again closes, asking with "Não" as the default.
    void botoesEEsc_data() { testsupport::linhasTiposBD(); }
    void botoesEEsc()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        testsupport::executa(e.empresa.bd(), QStringLiteral("UPDATE vrelprmfac SET EXISTENCIA_DO = 0"));
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        int procuras = 0;
        f->defineProcuraArtigo([&procuras] {
            ++procuras;
            return std::optional<QString>(QStringLiteral("A1"));
        });
        QTableView* t = f->Grid->tabela();
        QAbstractButton* b = f->Grid->botaoCelula();
        t->setCurrentIndex(t->model()->index(0, ColQuantidade));
        QVERIFY(b->isHidden());
        t->setCurrentIndex(t->model()->index(0, ColCodigo));
        QVERIFY(!b->isHidden());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(procuras, 1);
        QCOMPARE(celula(f, 0, ColCodigo), QStringLiteral("A1"));
        QVERIFY(escreve(f, 0, ColQuantidade, QStringLiteral("2")));
        t->setCurrentIndex(t->model()->index(0, ColPreco));
        QVERIFY(!b->isHidden());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(f->listaPrecos(), (QList<double>{10, 9, 8}));
        QVERIFY(f->menuPrecos());
        f->menuPrecos()->actions().at(2)->trigger();
        QCOMPARE(celula(f, 0, ColPreco), QStringLiteral("8,00"));

        // Esc in the quantity being edited: the old value, no question, the editor open.
        e.prompt.limpa();
        const QModelIndex q = t->model()->index(0, ColQuantidade);
        t->setCurrentIndex(q);
        t->edit(q);
        auto* ed = t->viewport()->findChild<QLineEdit*>();
        QVERIFY(ed);
        ed->setText(QStringLiteral("7"));
        QTest::keyClick(ed, Qt::Key_Escape);
        QTRY_VERIFY(!t->viewport()->findChild<QLineEdit*>());
        QCOMPARE(celula(f, 0, ColQuantidade), QStringLiteral("2"));
        QVERIFY(e.prompt.mostrados().isEmpty());
        QVERIFY(f && f->isVisible());
        QCOMPARE(QApplication::focusWidget(), t);

        e.prompt.responde(Prompt::Nao);
        QTest::keyClick(t, Qt::Key_Escape);
        QCOMPARE(e.prompt.mostrados().size(), 1);
        QCOMPARE(e.prompt.mostrados().at(0).mensagem.padrao, 1);
        QVERIFY(f && f->isVisible());
        fecha(f);
    }

    // Stock 1 of A1: a sale of 2 warns in mode 1 and keeps the quantity, and is refused in
    // mode 2 with the quantity 0; the figures show in the totals frame.
    void stock_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("quantidade");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::addRow("%s avisa", qPrintable(t)) << t << 1 << QStringLiteral("2");
            QTest::addRow("%s recusa", qPrintable(t)) << t << 2 << QStringLiteral("0");
        }
    }
    void stock()
    {
        QFETCH(QString, tipo);
        QFETCH(int, modo);
        QFETCH(QString, quantidade);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        {
            QPointer<FrmStkMov> g = novaVenda();
            QVERIFY(g);
            stockA1(e.empresa.bd(), g, modo);
            fecha(g);
        }
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("A1")));
        e.prompt.limpa();
        QVERIFY(escreve(f, 0, ColQuantidade, QStringLiteral("2")));
        QCOMPARE(e.prompt.textos(), QStringList{textoAvisoStock(AvisoStock::Insuficiente)});
        QCOMPARE(e.prompt.ultimoTitulo(), QStringLiteral("ALERTA"));
        QCOMPARE(celula(f, 0, ColQuantidade), quantidade);
        QCOMPARE(f->txtExist->text(), Relatorios::formataNumero(1, QStringLiteral("# ##0.000")));
        QCOMPARE(f->txtStkMin->text(), Relatorios::formataNumero(0, QStringLiteral("# ##0.000")));
        // 1 leaves the stock at 0: no message.
        e.prompt.limpa();
        QVERIFY(escreve(f, 0, ColQuantidade, QStringLiteral("1")));
        QVERIFY(e.prompt.textos().isEmpty());
        // A new document shows no stock of the previous one's article.
        e.prompt.responde(Prompt::Sim);
        f->BNovo();
        QVERIFY2(f->txtExist->text().isEmpty(), qPrintable(f->txtExist->text()));
        QVERIFY(f->txtStkMin->text().isEmpty());
        fecha(f);
    }

    // Composite codes typed into a line: the article made and the line filled with its own
    // discounts (not the previous article's); a code too long is told twice and nothing made.
    void composto_data() { testsupport::linhasTiposBD(); }
    void composto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        QSqlDatabase db = e.empresa.bd();
        testsupport::executa(db, QStringLiteral("UPDATE vrelprmfac SET EXISTENCIA_DO = 0"));
        testsupport::executa(db, QStringLiteral("UPDATE vrelprmstk SET dynaon = 1, dynasize = 4"));
        testsupport::executa(db, QStringLiteral("INSERT INTO dynatoc (codt, nomet, ordemt, sizet) VALUES (1, 'Cor', 1, 2)"));
        testsupport::executa(db, QStringLiteral("INSERT INTO dynatab (codtab, cod, nome, preco) VALUES (1, '03', 'Azul', 1.5)"));
        Artigos::Artigo base = testsupport::artigo(QStringLiteral("K100"), QStringLiteral("Base"));
        base.precos = {10, 9, 8};
        base.iva = 23;
        testsupport::gravaArtigo(db, base);
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("A1")));
        QCOMPARE(celula(f, 0, ColDesconto1), QStringLiteral("10"));
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("k10003")));
        QCOMPARE(celula(f, 0, ColCodigo), QStringLiteral("K10003"));
        QCOMPARE(celula(f, 0, ColDescricao), QStringLiteral("Base Azul"));
        QCOMPARE(celula(f, 0, ColPreco), QStringLiteral("11,50"));
        // The discounts the customer's conditions give an article without its own, as its base gets.
        tecla(f, 0, ColCodigo, Qt::Key_Down);
        QVERIFY(escreve(f, 1, ColCodigo, QStringLiteral("K100")));
        QCOMPARE(celula(f, 0, ColDesconto1), celula(f, 1, ColDesconto1));
        QCOMPARE(celula(f, 0, ColDesconto2), celula(f, 1, ColDesconto2));
        QVERIFY(celula(f, 0, ColDesconto1) != QStringLiteral("10"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'K10003'")), 1);

        e.prompt.limpa();
        QVERIFY(escreve(f, 0, ColCodigo, QStringLiteral("K10003X")));
        QCOMPARE(e.prompt.textos(), (QStringList{textoTabelaDinamicaInexistente(),
                                                 QStringLiteral("Atenção! Código de Artigo (K10003X) não existe!")}));
        QCOMPARE(e.prompt.mostrados().at(0).mensagem.titulo, QStringLiteral("Protector da base de dados"));
        QCOMPARE(celula(f, 0, ColCodigo), QString());
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD LIKE 'K1%'")), 2);
        fecha(f);
    }
};

OVINTRA_SUITE(TstFrmStkMovGrelha)

} // namespace tst_frmstkmovgrelha
#include "tst_frmstkmovgrelha.moc"
