// The column chooser as a user drives it: the stored set split between the two lists, adding,
// removing and moving fields with the buttons and double clicks and their enabled states, OK
// storing the set (widths staying with positions) and reloading the opener, Cancel storing
// nothing, and a missing catalogue leaving both lists empty.
#include "windows/dialogos/FrmPerCampos.h"

#include "platform/Registo.h"
#include "support/Suites.h"

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace tst_frmpercampos {

using ColunasLista::Lista;
using ColunasLista::Textos;

namespace {

void limpa()
{
    for (Lista l : {Lista::Docs, Lista::Contactos, Lista::Produtos, Lista::ListaTerceiros}) {
        const QString v = ColunasLista::definicao(l).valor;
        for (const QString& s : {v, v + QLatin1Char('C'), v + QLatin1Char('L')})
            Registo::apagar(Registo::Raiz::Utilizador, ColunasLista::kChaveListas, s);
    }
}

// A catalogue with five fields of the register and two of the third parties.
QString criaCatalogo(const QString& pasta)
{
    const QString ficheiro = ColunasLista::ficheiroCatalogo(pasta);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cat"));
        db.setDatabaseName(ficheiro);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE campos (Tabela TEXT, Campo TEXT, Campod TEXT, Tammax TEXT, Formato TEXT)"));
        for (const char* l : {"('VRELCABSTK', 'DATA_DOC_S', 'Data', '1250', 'dd-mm-yyyy')",
                              "('VRELCABSTK', 'NRDOC_S', 'Numero', '1080', '')",
                              "('VRELCABSTK', 'TIPTER_S', 'Tipo', '', '')",
                              "('VRELCABSTK', 'MARCA_S', 'Situação', '1350', '')",
                              "('VRELCABSTK', 'LIQU_TD', 'Total documento', '1350', '#,##0.00')",
                              "('VRELTER', 'NOMETER', 'Nome', '4500', '')",
                              "('VRELTER', 'CODTER', 'Código', '1080', '0')"})
            q.exec(QStringLiteral("INSERT INTO campos VALUES ") + QString::fromUtf8(l));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cat"));
    return ficheiro;
}

QStringList textos(const QTreeWidget* l, int coluna = 0)
{
    QStringList r;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        r << l->topLevelItem(i)->text(coluna);
    return r;
}

// A point on a row's caption: the row's three columns are wider than the list.
QPoint pontoDa(QTreeWidget* l, int linha)
{
    const QRect r = l->visualItemRect(l->topLevelItem(linha));
    return QPoint(r.left() + 8, r.center().y());
}

void escolhe(QTreeWidget* l, int linha)
{
    l->setCurrentItem(l->topLevelItem(linha));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, pontoDa(l, linha));
}

void duploClique(QTreeWidget* l, int linha)
{
    escolhe(l, linha);
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, pontoDa(l, linha));
}

} // namespace

class TstFrmPerCampos : public QObject {
    Q_OBJECT

    QTemporaryDir m_pasta;
    QString m_catalogo;

private slots:
    void initTestCase() { m_catalogo = criaCatalogo(m_pasta.path()); }
    void init() { limpa(); }
    void cleanupTestCase() { limpa(); }

    void idaEVolta()
    {
        // The register's default set as a list writes it, with blanks and another case.
        ColunasLista::gravaTextos(Lista::Docs, *ColunasLista::definicao(Lista::Docs).padrao);
        int recargas = 0;
        FrmPerCampos f(QStringLiteral("Docs"), [&] { ++recargas; }, nullptr, m_catalogo);
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Mostrar Campos"));
        QCOMPARE(f.campos, ColunasLista::definicao(Lista::Docs).padrao->campos);
        QCOMPARE(f.camposL, ColunasLista::definicao(Lista::Docs).padrao->larguras);
        // The stored fields the catalogue offers, in stored order, with their stored widths.
        QCOMPARE(textos(f.ListView2), (QStringList{"Data", "Numero", "Tipo", "Situação"}));
        QCOMPARE(textos(f.ListView2, 1), (QStringList{"1250", " 1080", " 500", " 1350"}));
        QCOMPARE(textos(f.ListView1), QStringList{"Total documento"});
        QVERIFY(!f.cmdNovo->isEnabled());
        QVERIFY(!f.cmdMoverCima->isEnabled());
        QVERIFY(!f.cmdMoverBaixo->isEnabled());

        // Move "Situação" up to the second place: the widths stay with the positions.
        escolhe(f.ListView2, 3);
        QVERIFY(f.cmdMoverCima->isEnabled());
        QVERIFY(!f.cmdMoverBaixo->isEnabled());
        QTest::mouseClick(f.cmdMoverCima, Qt::LeftButton);
        QTest::mouseClick(f.cmdMoverCima, Qt::LeftButton);
        QCOMPARE(textos(f.ListView2), (QStringList{"Data", "Situação", "Numero", "Tipo"}));
        QCOMPARE(textos(f.ListView2, 1), (QStringList{"1250", " 1080", " 500", " 1350"}));
        QCOMPARE(FrmPerCampos::campo(f.ListView2->currentItem()), QStringLiteral("MARCA_S"));
        QVERIFY(f.cmdMoverCima->isEnabled());
        QVERIFY(f.cmdMoverBaixo->isEnabled());
        QTest::mouseClick(f.cmdMoverCima, Qt::LeftButton);
        QVERIFY(!f.cmdMoverCima->isEnabled());
        QCOMPARE(textos(f.ListView2), (QStringList{"Situação", "Data", "Numero", "Tipo"}));

        // Remove "Tipo" (its width goes with it), add the total: to the end, the catalogue's width.
        escolhe(f.ListView2, 3);
        QTest::mouseClick(f.cmdRemover, Qt::LeftButton);
        QCOMPARE(textos(f.ListView1), (QStringList{"Total documento", "Tipo"}));
        duploClique(f.ListView1, 0);
        QCOMPARE(textos(f.ListView2), (QStringList{"Situação", "Data", "Numero", "Total documento"}));
        QVERIFY(f.cmdAdicionar->isEnabled());
        duploClique(f.ListView1, 0);
        QVERIFY(!f.cmdAdicionar->isEnabled());

        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
        QCOMPARE(recargas, 1);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        const Textos t = ColunasLista::leTextos(Lista::Docs);
        QCOMPARE(t.campos, QStringLiteral("MARCA_S,DATA_DOC_S,NRDOC_S,LIQU_TD,TIPTER_S"));
        QCOMPARE(t.legendas, QStringLiteral("Situação,Data,Numero,Total documento,Tipo"));
        // "Tipo" left from the fourth place and took that place's width with it; the stored
        // widths keep their blanks.
        QCOMPARE(t.larguras, QStringLiteral("1250, 1080, 500,1350, 1350"));

        // Opened again, the chooser shows what OK stored.
        FrmPerCampos g(QStringLiteral("Docs"), {}, nullptr, m_catalogo);
        QCOMPARE(textos(g.ListView2), (QStringList{"Situação", "Data", "Numero", "Total documento", "Tipo"}));
        QVERIFY(g.ListView1->topLevelItemCount() == 0);
        QVERIFY(!g.cmdAdicionar->isEnabled());
    }

    void cancelarEVazio()
    {
        int recargas = 0;
        {
            FrmPerCampos f(QStringLiteral("Docs"), [&] { ++recargas; }, nullptr, m_catalogo);
            f.show();
            // Nothing stored: every field is available and nothing can be removed.
            QCOMPARE(f.ListView1->topLevelItemCount(), 5);
            QVERIFY(!f.cmdRemover->isEnabled());
            duploClique(f.ListView1, 0);
            QTest::mouseClick(f.cmdCancelar, Qt::LeftButton);
            QCOMPARE(f.result(), int(QDialog::Rejected));
        }
        QCOMPARE(recargas, 0);
        QCOMPARE(ColunasLista::leTextos(Lista::Docs), Textos());

        // OK with no field stores three empty texts.
        ColunasLista::gravaTextos(Lista::Docs, {QStringLiteral("NRDOC_S"), QStringLiteral("Numero"), QStringLiteral("1")});
        FrmPerCampos f(QStringLiteral("Docs"), [&] { ++recargas; }, nullptr, m_catalogo);
        f.show();
        duploClique(f.ListView2, 0);
        QVERIFY(!f.cmdRemover->isEnabled());
        QVERIFY(!f.cmdMoverCima->isEnabled());
        f.Ok();
        QCOMPARE(recargas, 1);
        QCOMPARE(ColunasLista::leTextos(Lista::Docs), Textos());
    }

    void outrasListas()
    {
        // The list of third parties: no cells from the catalogue, "1800" for every width.
        FrmPerCampos c(QStringLiteral("Contactos"), {}, nullptr, m_catalogo);
        QCOMPARE(textos(c.ListView1), (QStringList{"Código", "Nome"}));
        QCOMPARE(textos(c.ListView1, 1), (QStringList{"", ""}));
        c.ListView1->setCurrentItem(c.ListView1->topLevelItem(1));
        c.Adicionar();
        c.Ok();
        QCOMPARE(ColunasLista::leTextos(Lista::Contactos),
                 (Textos{QStringLiteral("NOMETER"), QStringLiteral("Nome"), QStringLiteral("1800")}));

        // The second arrangement of third parties reloads nothing.
        int recargas = 0;
        FrmPerCampos t(QStringLiteral("ListaTerceiros"), [&] { ++recargas; }, nullptr, m_catalogo);
        t.Ok();
        QCOMPARE(recargas, 0);

        // An unknown list offers, reads and writes nothing; a missing catalogue leaves both
        // lists empty and the buttons off.
        FrmPerCampos x(QStringLiteral("Outra"), {}, nullptr, m_catalogo);
        QCOMPARE(x.ListView1->topLevelItemCount(), 0);
        FrmPerCampos sem(QStringLiteral("Docs"), {}, nullptr, m_pasta.filePath(QStringLiteral("nada/campos.mdb")));
        QCOMPARE(sem.ListView1->topLevelItemCount() + sem.ListView2->topLevelItemCount(), 0);
        QVERIFY(!sem.cmdAdicionar->isEnabled());
        QVERIFY(!sem.cmdRemover->isEnabled());
        QVERIFY(sem.cmdOk->isEnabled());
    }
};

OVINTRA_SUITE(TstFrmPerCampos)

} // namespace tst_frmpercampos
#include "tst_frmpercampos.moc"
