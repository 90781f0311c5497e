// The windows of the articles' auxiliary data on a company: the composition of one article
// (values, total, a changed code replacing its row, a new line, a refused save keeping the
// rows), the families' accounts (sorts, the question on closing with edits, saving, a deleted
// row), the family groups (rows written as they are left, a repeated code refused, the
// picture's bare name and the picture box, the orders) and the article list (default column
// set, family, filter row, deactivated rows, opening the record). On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/dialogos/ColunasLista.h"
#include "platform/Registo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "data/FamiliasTeste.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/GrelhaTeste.h"
#include "windows/PrincipalTeste.h"
#include "windows/artigos/FrmComposicao.h"
#include "windows/artigos/FrmFamiliasPoc.h"
#include "windows/artigos/FrmGrupos.h"
#include "windows/artigos/FrmProdutos.h"
#include "windows/artigos/FrmProdutosFicha.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QSqlQuery>
#include <QTest>

namespace tst_frmfamiliasartigos {

using ColunasLista::Lista;
using testejanelas::editaCelula;
using testefamilias::artigo;
using testefamilias::linhasGuardadas;
using testsupport::conta;
using testsupport::valor;

namespace {

void limpaDefinicoes()
{
    const QString v = ColunasLista::definicao(Lista::Produtos).valor;
    for (const QString& s : {v, v + QLatin1Char('C'), v + QLatin1Char('L')})
        Registo::apagar(Registo::Raiz::Utilizador, ColunasLista::kChaveListas, s);
}

// The texts of a column of a grid, in the grid's order.
QStringList colunaVista(Grelhas::Grelha* g, int coluna)
{
    QStringList r;
    const QAbstractItemModel* m = g->tabela()->model();
    for (int l = 0; l < m->rowCount(); ++l)
        r << m->index(l, coluna).data().toString();
    return r;
}

} // namespace

class TstFrmFamiliasArtigos : public QObject {
    Q_OBJECT
private slots:
    void init() { limpaDefinicoes(); }
    void cleanupTestCase() { limpaDefinicoes(); }

    void composicao_data() { testsupport::linhasTiposBD(); }
    void composicao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        testsupport::PromptRoteiro prompt;
        artigo(db, QStringLiteral("MESA"), QStringLiteral("Mesa"), 1);
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelartc (codart, codartc, quant, preco) VALUES "
                                                "('MESA', 'TAMPO', 2, 10.5), ('MESA', 'PERNA', 3, 1.25), ('BANCO', 'PERNA', 1, 1)"));

        FrmComposicao f(QStringLiteral("mesa"), db);
        f.show();
        QCOMPARE(f.objectName(), QString::fromUtf8("FrmComposiçao"));
        QCOMPARE(f.windowTitle(), QString::fromUtf8("Composição produtos"));
        // The rows and one blank row; values and total.
        QCOMPARE(colunaVista(f.Grelha, 0), (QStringList{"PERNA", "TAMPO", ""}));
        QCOMPARE(f.modelo()->valor(0, 3).toDouble(), 3.75);
        QCOMPARE(f.modelo()->valor(1, 3).toDouble(), 21.0);
        QCOMPARE(f.txtTotal->text(), QStringLiteral("24,7500"));

        // A changed code replaces its row; a line typed in the blank row is saved too.
        QVERIFY(editaCelula(f.Grelha, 0, 0, QStringLiteral("parafuso")));
        QVERIFY(editaCelula(f.Grelha, 2, 0, QStringLiteral("COLA")));
        QVERIFY(editaCelula(f.Grelha, 2, 1, QStringLiteral("2,5")));
        QVERIFY(editaCelula(f.Grelha, 2, 2, QStringLiteral("2")));
        QCOMPARE(f.modelo()->rowCount(), 4);
        QCOMPARE(f.modelo()->valor(0, 0).toString(), QStringLiteral("PARAFUSO"));
        QCOMPARE(f.txtTotal->text(), QStringLiteral("29,7500"));
        QTest::mouseClick(f.Actualizar, Qt::LeftButton);
        QVERIFY(prompt.textos().isEmpty());
        QCOMPARE(linhasGuardadas(db, QStringLiteral("MESA")), (QStringList{"COLA 2.5x2", "PARAFUSO 3x1.25", "TAMPO 2x10.5"}));
        QCOMPARE(linhasGuardadas(db, QStringLiteral("BANCO")), (QStringList{"PERNA 1x1"}));

        // A refused save writes nothing and says why.
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (1, 0, 3, 0, 1, 0)"));
        QVERIFY(editaCelula(f.Grelha, 0, 0, QString()));
        QVERIFY(!f.Actualizar_Click());
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Você não tem permissão para alterar artigos!"));
        QCOMPARE(linhasGuardadas(db, QStringLiteral("MESA")).size(), 3);
    }

    void contasFamilias_data() { testsupport::linhasTiposBD(); }
    void contasFamilias()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        testsupport::PromptRoteiro prompt;
        for (int c : {10, 2})
            testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA, grupo) VALUES (?, ?, 0)"),
                                 {c, c == 2 ? QStringLiteral("Ferragens") : QStringLiteral("Abrasivos")});
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelfpc (FPC_COD, FPC_CONTA, FPC_DEVOL, FPC_DESCO, FPC_CCusto) "
                                                "VALUES (10, '7112', '', '', '')"));

        auto* f = new FrmFamiliasPoc(db);
        f->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<FrmFamiliasPoc> vivo(f);
        f->show();
        QCOMPARE(f->windowTitle(), QStringLiteral("Famílias contabilidade"));
        QCOMPARE(colunaVista(f->Grid, 0), (QStringList{"1", "2", "10"}));
        QCOMPARE(f->labDoc->text(), QStringLiteral("Diversos"));

        // Sorts: by name as text, by code as a number.
        QHeaderView* h = f->Grid->tabela()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(colunaVista(f->Grid, 1), (QStringList{"Abrasivos", "Diversos", "Ferragens"}));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(colunaVista(f->Grid, 0), (QStringList{"1", "2", "10"}));

        // Enter in "C. Custo" of the last row goes to its first column and adds no row.
        QTableView* t = f->Grid->tabela();
        t->setFocus();
        t->setCurrentIndex(t->model()->index(2, 5));
        QTest::keyClick(t, Qt::Key_Return);
        QCOMPARE(t->currentIndex(), t->model()->index(2, 0));
        QCOMPARE(t->model()->rowCount(), 3);
        QVERIFY(!f->bAlterado);

        // An edit: closing asks, "Não" keeps the window and the edit.
        QVERIFY(editaCelula(f->Grid, 1, 2, QStringLiteral("7111")));
        QVERIFY(f->bAlterado);
        prompt.responde(Prompt::Nao);
        QVERIFY(!f->close());
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Deseja mesmo sair sem guardar as alterações?"));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
        QVERIFY(vivo);

        // Esc in a cell being edited drops that edit only; Esc on the grid closes, asking.
        prompt.limpa();
        const QModelIndex conta2 = t->model()->index(1, 2);
        t->setCurrentIndex(conta2);
        t->edit(conta2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : t->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        editor->setText(QStringLiteral("9999"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!editor->isVisible() || t->viewport()->findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(colunaVista(f->Grid, 2).at(1), QStringLiteral("7111"));
        QVERIFY(prompt.textos().isEmpty());
        QVERIFY(f->isVisible());
        prompt.responde(Prompt::Nao);
        QTest::keyClick(t, Qt::Key_Escape);
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Deseja mesmo sair sem guardar as alterações?")});
        QVERIFY(vivo && f->isVisible());

        // Family 1's row deleted; the save writes the others, empty texts as texts.
        f->Grid->defineLinhaActual(f->Grid->linhaModelo(0));
        QVERIFY(f->Grid->eliminaLinha(f->Grid->linhaModelo(0)));
        QTest::mouseClick(f->CmdSave, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Famílias guardadas com sucesso."));
        QVERIFY(!f->bAlterado);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfpc")), 2);
        QCOMPARE(valor(db, QStringLiteral("SELECT FPC_CONTA FROM vrelfpc WHERE FPC_COD = 2")).toString(), QStringLiteral("7111"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfpc WHERE FPC_COD = 2 AND FPC_CCusto = ''")), 1);

        // Saved: closing asks nothing.
        prompt.limpa();
        QVERIFY(f->close());
        QVERIFY(prompt.textos().isEmpty());
        QTRY_VERIFY(!vivo);

        // The next opening shows family 1 again, with empty cells.
        FrmFamiliasPoc g(db);
        QCOMPARE(colunaVista(g.Grid, 2), (QStringList{"", "7111", "7112"}));
    }

    void grupos_data() { testsupport::linhasTiposBD(); }
    void grupos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        testsupport::PromptRoteiro prompt;
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelgrupos (codgf, nomegf, pic) VALUES (5, 'Madeiras', 'nada.jpg')"));

        FrmGrupos f(db);
        QDir().mkpath(f.pastaImagens());
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(QDir(f.pastaImagens()).filePath(QStringLiteral("metal.jpg"))));
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Grupos"));
        QCOMPARE(colunaVista(f.Grid, 0), (QStringList{"5", ""}));
        QCOMPARE(f.labDoc->text(), QStringLiteral("Madeiras"));
        QVERIFY(f.imGF->pixmap().isNull());   // its picture is not in the folder

        // A new group in the new-row line, written when the row is left.
        QVERIFY(editaCelula(f.Grid, 1, 0, QStringLiteral("3")));
        QVERIFY(editaCelula(f.Grid, 1, 1, QStringLiteral("Metais")));
        f.escolheFicheiro = [](const QString&) { return QStringLiteral("C:\\Outra\\pasta\\metal.jpg"); };
        f.escolheImagem(1);
        QCOMPARE(f.modelo()->valor(1, 2).toString(), QStringLiteral("metal.jpg"));
        QVERIFY(!f.imGF->pixmap().isNull());
        QCOMPARE(f.modelo()->rowCount(), 3);
        f.Grid->defineLinhaActual(0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelgrupos WHERE codgf = 3 AND nomegf = 'Metais' AND pic = 'metal.jpg'")), 1);

        // Cancelling the file dialog changes nothing.
        f.escolheFicheiro = [](const QString&) { return QString(); };
        f.escolheImagem(0);
        QCOMPARE(f.modelo()->valor(0, 2).toString(), QStringLiteral("nada.jpg"));

        // A repeated code is refused and the row stays current.
        QVERIFY(editaCelula(f.Grid, 2, 0, QStringLiteral("5")));
        QVERIFY(editaCelula(f.Grid, 2, 1, QStringLiteral("Outro")));
        f.Grid->defineLinhaActual(0);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Já existe um grupo com o código 5."));
        QTRY_COMPARE(f.Grid->linhaActual(), 2);
        QVERIFY(editaCelula(f.Grid, 2, 0, QStringLiteral("1")));
        f.Grid->defineLinhaActual(0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelgrupos")), 3);

        // Orders: by name, and "Imagem" keeps it.
        QHeaderView* h = f.Grid->tabela()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(colunaVista(f.Grid, 1), (QStringList{"Madeiras", "Metais", "Outro", ""}));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(colunaVista(f.Grid, 1), (QStringList{"Madeiras", "Metais", "Outro", ""}));

        // The grid's delete removes the group.
        f.Grid->defineLinhaActual(1);
        QVERIFY(f.Grid->eliminaLinha(1));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelgrupos WHERE codgf = 3")), 0);
        prompt.limpa();
        QVERIFY(f.close());
        QVERIFY(prompt.textos().isEmpty());
    }

    void listaArtigos_data() { testsupport::linhasTiposBD(); }
    void listaArtigos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        ModMain::ctx().dDataTrabalho = QDate(2024, 6, 30);
        QFile::copy(qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/campos.mdb"),
                    ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath));
        testsupport::PromptRoteiro prompt;
        artigo(db, QStringLiteral("A1"), QStringLiteral("Fixação"), 1);
        artigo(db, QStringLiteral("A2"), QStringLiteral("Atualização"), 1, true);
        artigo(db, QStringLiteral("A3"), QStringLiteral("Broca"), 2);

        testejanelas::PrincipalFalsa principal;
        FrmProdutos f(&principal, db);
        f.defineGrupo(QStringLiteral("0"));
        f.Carrega();
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Produtos"));
        // The default set is written and shown.
        QCOMPARE(ColunasLista::leTextos(Lista::Produtos),
                 (ColunasLista::Textos{QStringLiteral("ART_NOME, ART_COD"), QStringLiteral("Nome, Código"),
                                       QStringLiteral("4500, 1080")}));
        QCOMPARE(f.modelo()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(f.modelo()->headerData(2, Qt::Horizontal).toString(), QStringLiteral(" Código"));
        QVERIFY(f.Grid->colunaOculta(0));
        QVERIFY(f.Grid->colunaOculta(f.colunaDesactivado()));
        QCOMPARE(colunaVista(f.Grid, 1), (QStringList{"Atualização", "Broca", "Fixação"}));
        // The deactivated article in red, the others in the grid's colour.
        QCOMPARE(f.coresLinha(0).texto, QColor(255, 0, 0));
        QVERIFY(!f.coresLinha(1).texto.isValid());

        // The filter row: literal, accents ignored; cleared shows every row.
        f.Grid->filtro(1)->setText(QStringLiteral("CAO"));
        f.Grid->aplicaFiltros();
        QCOMPARE(colunaVista(f.Grid, 2), (QStringList{"A2", "A1"}));
        f.Grid->filtro(1)->setText(QStringLiteral("%"));
        f.Grid->aplicaFiltros();
        QCOMPARE(f.modelo()->rowCount(), 0);
        f.Grid->limpaFiltros();
        f.Grid->aplicaFiltros();
        QCOMPARE(f.modelo()->rowCount(), 3);

        // One family; a field the table lacks is left out of a stored set.
        ColunasLista::gravaTextos(Lista::Produtos, {QStringLiteral("ART_COD,ART_NADA,ART_NOME"),
                                                    QStringLiteral("Código,Nada,Nome"), QStringLiteral("1000,900,3000")});
        f.defineGrupo(QStringLiteral("2"));
        f.Carrega();
        QCOMPARE(f.modelo()->columnCount(), 5);
        QCOMPARE(colunaVista(f.Grid, 1), (QStringList{"A3"}));
        QCOMPARE(f.modelo()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QVERIFY(prompt.textos().isEmpty());

        // "Abrir" and "Eliminar" open the record on the row; "Não" leaves it open.
        FrmProdutosFicha* aberta = f.AbreFicha(1);
        QVERIFY(aberta);
        QCOMPARE(aberta->TxtCodigo->text(), QStringLiteral("A3"));
        aberta->close();
        prompt.responde(Prompt::Nao);
        QPointer<FrmProdutosFicha> eliminar = f.AbreFicha(2);
        QVERIFY(eliminar);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Deseja realmente eliminar este artigo?"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'A3'")), 1);
        eliminar->close();
        QTRY_VERIFY(!eliminar);
    }
};

OVINTRA_SUITE(TstFrmFamiliasArtigos)

} // namespace tst_frmfamiliasartigos
#include "tst_frmfamiliasartigos.moc"
