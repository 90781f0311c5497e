// "Descontos" and "Alteração agrupada de preços", driven through their controls: the family and
// article saves, the grids' deletes that ask, the copy of a grid row into the sheet, the personal
// levels saved on "&Fechar", the grouped change over marked articles with "_" and "%" in their
// codes, and the record's "Descontos" tool with and without the permission to change third
// parties. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "windows/terceiros/FrmTerceirosDesc.h"
#include "windows/terceiros/FrmTerceirosDescAlt.h"
#include "windows/terceiros/FrmTerceirosFicha.h"
#include "support/Suites.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tst_frmterceirosdesc {

namespace {

const QString kCli = QStringLiteral("CLI");

// Adds the discount levels, one family and four articles the windows choose from. It returns false
// at the first failure instead of checking by itself, so that the caller's QVERIFY ends the test
// and not just this helper.
bool prepara(QSqlDatabase db)
{
    // Three levels, so a level list has four entries once the empty one is counted.
    for (const QVariantList& e : {QVariantList{QStringLiteral("P1"), QStringLiteral("P"), 10},
                                  QVariantList{QStringLiteral("F1"), QStringLiteral("P"), 15},
                                  QVariantList{QStringLiteral("A1"), QStringLiteral("P"), 20}})
        if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelesc (ESC_COD, ESC_TIPO, ESC_PERC) VALUES (?, ?, ?)"),
                                  e))
            return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (3, 'Bebidas')")))
        return false;
    // "ABX1" is the decoy for "AB_1": an underscore read as a wildcard would match both. "AB%2"
    // does the same job for the percent sign, and "ART" lies outside the prefix "AB".
    for (const QVariantList& a : {QVariantList{QStringLiteral("ART"), QStringLiteral("Artigo"), 3},
                                  QVariantList{QStringLiteral("AB_1"), QStringLiteral("Sublinhado"), 3},
                                  QVariantList{QStringLiteral("ABX1"), QStringLiteral("Xis"), 3},
                                  QVariantList{QStringLiteral("AB%2"), QStringLiteral("Percentagem"), 3}}) {
        Artigos::Artigo artigo = testsupport::artigo(a.at(0).toString(), a.at(1).toString());
        artigo.familia = a.at(2).toInt();
        if (!testsupport::gravaArtigo(db, artigo))
            return false;
    }
    return true;
}

// Selects an entry by its exact text; an empty text picks the empty entry, meaning no level. The
// check comes first because findText gives -1 for a missing text, and setting that index would
// silently clear the box.
void escolhe(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly);
    QVERIFY2(i >= 0, qPrintable(texto));
    c->setCurrentIndex(i);
}

// Reads the display text, so prices come back formatted, as in "12,5", and not as numbers.
QString celula(Grelhas::Grelha* g, int linha, int coluna)
{
    return g->modelo()->index(linha, coluna).data().toString();
}

// Deletes the way a user does: row, focus, then the key. The key is handled before this returns,
// so the answer to a question it raises must be queued beforehand.
void apagaLinha(Grelhas::Grelha* g, int linha)
{
    g->defineLinhaActual(linha);
    g->tabela()->setFocus();
    QTest::keyClick(g->tabela(), Qt::Key_Delete);
}

// Counts what is stored for customer 1 in all three kinds of row: family, article and personal
// levels. Expected totals have to include each kind saved so far.
int linhas(QSqlDatabase db)
{
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = 1"), {kCli});
}

} // namespace

class TstFrmTerceirosDesc : public QObject {
    Q_OBJECT
private slots:
    // By now the test's local windows are destroyed, so the connections they used can be closed.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void descontos_data() { testsupport::linhasTiposBD(); }
    void descontos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        testsupport::PromptRoteiro prompt;
        FrmTerceirosDesc d(db, kCli);
        // Set before the saves, whose rows are then looked up under code 1. The supplier window at
        // the end just loads and does without it.
        d.CodigoC = 1;
        d.CarregaD(1);
        d.CarregaP(1);

        // The lists: families by name, the levels after an empty entry.
        QCOMPARE(d.TxtFam->currentText(), QStringLiteral("Bebidas"));
        QCOMPARE(d.CmbPDesc1->currentText(), QString());
        // The empty entry plus the levels P1, F1 and A1.
        QCOMPARE(d.CmbAD[0]->count(), 4);

        // An empty grid shows one blank row, which the delete key leaves without a question.
        QCOMPARE(d.GridF->modelo()->rowCount(), 1);
        // No answer is queued here: the blank row is not a stored discount, so there is nothing to
        // ask about.
        apagaLinha(d.GridF, 0);
        QCOMPARE(d.GridF->modelo()->rowCount(), 1);
        QVERIFY(prompt.textos().isEmpty());

        // Family save: one level chosen.
        escolhe(d.CmbFD[0], QStringLiteral("F1"));
        escolhe(d.CmbFD[1], QString());
        d.CmdSaveF->click();
        QCOMPARE(celula(d.GridF, 0, 0), QStringLiteral("Bebidas"));
        QCOMPARE(celula(d.GridF, 0, 1), QStringLiteral("F1"));
        // The last column checked holds the family's code, 3 as inserted by prepara(), next to the
        // name shown in the first.
        QCOMPARE(celula(d.GridF, 0, 3), QStringLiteral("3"));

        // Article save, with the price in the user's number format.
        d.TxtCodA->setText(QStringLiteral("ART"));
        escolhe(d.CmbAD[0], QStringLiteral("A1"));
        // Shown in the grid as "12,5": decimal comma, and no zeros added at the end.
        d.TxtPreco->setValue(12.5);
        d.CmdSaveA->click();
        QCOMPARE(celula(d.GridA, 0, 0), QStringLiteral("ART"));
        QCOMPARE(celula(d.GridA, 0, 1), QStringLiteral("Artigo"));
        QCOMPARE(celula(d.GridA, 0, 2), QStringLiteral("A1"));
        QCOMPARE(celula(d.GridA, 0, 4), QStringLiteral("12,5"));

        // Moving onto a grid row copies it into the sheet, replacing unsaved choices.
        d.TxtCodA->clear();
        d.TxtPreco->setValue(1);
        escolhe(d.CmbAD[0], QString());
        // Row 0 may already be current, and selecting it again would then be no move. Going
        // through -1 makes the next line a real change of row.
        d.GridA->defineLinhaActual(-1);
        d.GridA->defineLinhaActual(0);
        QCOMPARE(d.TxtCodA->text(), QStringLiteral("ART"));
        QCOMPARE(d.TxtArt->text(), QStringLiteral("Artigo"));
        QCOMPARE(d.CmbAD[0]->currentText(), QStringLiteral("A1"));
        QCOMPARE(d.TxtPreco->value(), 12.5);

        // Deletes ask; "Não" keeps the row, "Sim" removes it from the grid and the table.
        prompt.responde(Prompt::Nao);
        apagaLinha(d.GridA, 0);
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Deseja realmente eliminar este desconto?")});
        QCOMPARE(d.GridA->modelo()->rowCount(), 1);
        // One family row and one article row. The refused delete leaves both; the accepted one
        // below takes away the article and leaves 1.
        QCOMPARE(linhas(db), 2);
        prompt.responde(Prompt::Sim);
        apagaLinha(d.GridA, 0);
        QCOMPARE(d.GridA->modelo()->rowCount(), 0);
        QCOMPARE(linhas(db), 1);

        // "&Fechar" saves the personal levels.
        escolhe(d.CmbPDesc1, QStringLiteral("P1"));
        d.cmdSair->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Personal levels share the table with the other discounts and are told apart by family 0
        // and an empty article code.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT DTE_TERD1 FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = 1 "
                                                       "AND DTE_FAM = 0 AND DTE_ART = ?"),
                                    {kCli, QStringLiteral("")})
                     .toString(),
                 QStringLiteral("P1"));

        // A supplier with the same code sees none of it.
        FrmTerceirosDesc f(db, QStringLiteral("FOR"));
        f.CarregaD(1);
        f.CarregaP(1);
        QCOMPARE(celula(f.GridF, 0, 0), QString());
        QCOMPARE(f.CmbPDesc1->currentText(), QString());
    }

    // The price box shows what the article row holds and saves what it shows: a price above the
    // box's own range (which the grouped change, of a wider one, writes) shows whole and saves
    // as it is, never the price of the row shown before; the box emptied holds 0, at once.
    void precoDaLinha_data() { testsupport::linhasTiposBD(); }
    void precoDaLinha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        // Written straight to the table, as the price box could not be used to enter a value above
        // its own range.
        OVINTRA_VERIFICA(Terceiros::gravaDescontoArtigo(db, 0, {kCli, 1}, QStringLiteral("ART"), {QStringLiteral("A1"), QString()}, 150000));
        OVINTRA_VERIFICA(Terceiros::gravaDescontoArtigo(db, 0, {kCli, 1}, QStringLiteral("AB_1"), {QStringLiteral("A1"), QString()}, 5));
        // Reads the price from the table and not from the grid, so it checks what was really
        // saved.
        const auto preco = [&](const char* artigo) {
            return testsupport::valor(db, QStringLiteral("SELECT DTE_PRECO FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = 1 AND DTE_ART = ?"),
                                      {kCli, QString::fromLatin1(artigo)})
                .toDouble();
        };
        testsupport::PromptRoteiro prompt;
        FrmTerceirosDesc d(db, kCli);
        d.CodigoC = 1;
        d.CarregaD(1);
        d.CarregaP(1);
        d.show();
        // Focus moves between controls take effect in an active window, and the end of this test
        // depends on the price box losing focus.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Finds the row by article code, so the test does not depend on the grid's order. A
        // missing code gives -1, which selects no row and makes the next comparison fail.
        const auto linhaDe = [&](const char* artigo) {
            for (int i = 0; i < d.GridA->modelo()->rowCount(); ++i)
                if (celula(d.GridA, i, 0) == QLatin1String(artigo))
                    return i;
            return -1;
        };
        // The row with price 5 is shown first on purpose: had the box refused 150000 and kept its
        // old value, the save would write 5 to the other article.
        d.GridA->defineLinhaActual(linhaDe("AB_1"));
        QCOMPARE(d.TxtPreco->value(), 5.0);
        d.GridA->defineLinhaActual(linhaDe("ART"));
        QCOMPARE(d.TxtCodA->text(), QStringLiteral("ART"));
        QCOMPARE(d.TxtPreco->value(), 150000.0);
        // The thousands separator is a no-break space and there are four decimals. The escape
        // takes exactly four hex digits, so the zeros after it belong to the number.
        QCOMPARE(d.TxtPreco->text(), QStringLiteral("150\u00a0000,0000"));
        // Saved without touching the price: the value has to pass through the box unchanged.
        d.CmdSaveA->click();
        QCOMPARE(preco("ART"), 150000.0);

        // Emptied and saved at once, without leaving the box: 0, as every number box holds.
        auto* texto = d.TxtPreco->findChild<QLineEdit*>();
        QVERIFY(texto);
        d.TxtPreco->setFocus();
        QTest::keyClick(texto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(texto, Qt::Key_Delete);
        QCOMPARE(d.TxtPreco->value(), 0.0);
        // click() does not move the focus, so the box is still being edited here. The value has to
        // be 0 already, without the correction made on leaving it.
        d.CmdSaveA->click();
        QCOMPARE(preco("ART"), 0.0);
        // Leaving the box rewrites the empty text as a formatted zero.
        d.TxtCodA->setFocus();
        QCOMPARE(d.TxtPreco->text(), QStringLiteral("0,0000"));
        d.reject();
    }

    void agrupada_data() { testsupport::linhasTiposBD(); }
    void agrupada()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        // This discount is the grid's single row, so row 0 below is "AB_1" with price 5. Its first
        // level, A1, must survive a grouped change that sets just the second.
        OVINTRA_VERIFICA(Terceiros::gravaDescontoArtigo(db, 0, {kCli, 1}, QStringLiteral("AB_1"),
                                                        {QStringLiteral("A1"), QString()}, 5));
        testsupport::PromptRoteiro prompt;
        FrmTerceirosDesc d(db, kCli);
        d.CodigoC = 1;
        d.CarregaD(1);
        d.CarregaP(1);
        // Chosen but not saved by the test: it must outlast the reload that follows the grouped
        // change.
        escolhe(d.CmbPDesc1, QStringLiteral("P1"));
        d.GridA->defineLinhaActual(0);

        bool visto = false;
        // The click below does not return while the modal window is open. The checks are queued
        // beforehand and run in that window's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* a = qobject_cast<FrmTerceirosDescAlt*>(QApplication::activeModalWidget());
            // A failure here leaves just the lambda, so visto stays false and the check after the
            // click fails the test too.
            QVERIFY(a);
            visto = true;
            // Handed the current article row.
            QCOMPARE(a->txtCodArt->text(), QStringLiteral("AB_1"));
            QCOMPARE(a->TxtPreco->value(), 5.0);
            // Index 1, because another entry comes before the families.
            QCOMPARE(a->TxtFam->itemText(1), QStringLiteral("Bebidas"));
            QCOMPARE(a->CmbDesc1->count(), 4);

            // "_" is a plain character of the prefix.
            a->bRefresh->click();
            // The code handed over serves as the prefix. With the underscore as a wildcard "ABX1"
            // would match too and the count would be 2.
            QCOMPARE(a->ListView1->modelo()->rowCount(), 1);
            a->txtCodArt->setText(QStringLiteral("AB"));
            a->bRefresh->click();
            // "AB_1", "ABX1" and "AB%2" start with the prefix; "ART" does not.
            QCOMPARE(a->ListView1->modelo()->rowCount(), 3);

            a->cmdAplica->click();
            QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Não seleccionou artigo nenhum!")});
            // Forgets this message, so the later comparison sees just the one from the successful
            // change.
            prompt.limpa();

            // Marks all the listed articles at once; the loop below then takes the mark off one of
            // them, leaving two.
            a->ckMarca->click();
            QCOMPARE(a->marcados().size(), 3);
            for (int i = 0; i < 3; ++i)
                if (a->ListView1->modelo()->index(i, 1).data().toString() == QLatin1String("ABX1"))
                    a->ListView1->modelo()->setData(a->ListView1->modelo()->index(i, 0), Qt::Unchecked,
                                                    Qt::CheckStateRole);
            QCOMPARE(a->marcados().size(), 2);
            a->TxtPreco->setValue(7.5);
            // "." is taken as the decimal separator.
            a->TxtPreco->selectAll();
            QTest::keyClicks(a->TxtPreco, QStringLiteral("8.25"));
            QCOMPARE(a->TxtPreco->value(), 8.25);
            // The first level is left empty, which means no change to it: "AB_1" keeps A1 and
            // "AB%2" gets none.
            escolhe(a->CmbDesc2, QStringLiteral("F1"));
            a->cmdAplica->click();
            QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Alteração concluida!")});
            // The bar ends at the number of marked articles, not at the three listed.
            QCOMPARE(a->PBar->value(), 2);
            // Ends the modal loop, which lets the click that opened the window return.
            a->reject();
        });
        d.CmdAgrupada->click();
        QVERIFY(visto);

        // The discount window reloaded: AB%2 new, AB_1 with its first level kept; ABX1 untouched.
        QCOMPARE(d.GridA->modelo()->rowCount(), 2);
        // Sorted before comparing, so the grid's order does not matter; "%" comes before "_" in
        // character order.
        QStringList codigos{celula(d.GridA, 0, 0), celula(d.GridA, 1, 0)};
        codigos.sort();
        QCOMPARE(codigos, (QStringList{QStringLiteral("AB%2"), QStringLiteral("AB_1")}));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(celula(d.GridA, i, 2), celula(d.GridA, i, 0) == QLatin1String("AB_1") ? QStringLiteral("A1") : QString());
            QCOMPARE(celula(d.GridA, i, 3), QStringLiteral("F1"));
            QCOMPARE(celula(d.GridA, i, 4), QStringLiteral("8,25"));
        }
        // The personal levels were saved before the change opened, and reloaded after it.
        QCOMPARE(d.CmbPDesc1->currentText(), QStringLiteral("P1"));
        // Two article rows plus the personal levels, which the test did not save itself. The
        // unmarked "ABX1" adds none.
        QCOMPARE(linhas(db), 3);
    }

    void ferramentaDaFicha_data()
    {
        // Two rows per database type: the same steps with and without the permission.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("permite");
        for (const QString& tipo : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(tipo + QStringLiteral(" com permissao"))) << tipo << true;
            QTest::newRow(qPrintable(tipo + QStringLiteral(" sem permissao"))) << tipo << false;
        }
    }
    void ferramentaDaFicha()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, permite);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        // Stored under code 7, the code entered in the record below, so finding "ART" in the
        // window shows that the record passed its own code on.
        OVINTRA_VERIFICA(Terceiros::gravaDescontoArtigo(db, 0, {kCli, 7}, QStringLiteral("ART"),
                                                        {QStringLiteral("A1"), QString()}, 0));
        ModMain::ctx().iCodUtil = 5;
        // Without a row for user 5 the tool is allowed, so the permitted case adds nothing and
        // this row alone brings the refusal.
        if (!permite)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (5, 0, 2, 0, 1, 0)"));
        testsupport::PromptRoteiro prompt;
        FrmTerceirosFicha f(db);
        f.MudaTipo(kCli);
        f.TxtCodigo->setText(QStringLiteral("7"));
        QString artigo;
        // Queued before the trigger, which blocks while the discount window is open. A plain if is
        // used because without permission no such window appears, and artigo then stays empty.
        QTimer::singleShot(0, this, [&] {
            if (auto* d = qobject_cast<FrmTerceirosDesc*>(QApplication::activeModalWidget())) {
                artigo = celula(d->GridA, 0, 0);
                d->reject();
            }
        });
        QAction* a = f.Abar->accao(QStringLiteral("ToolBar"), QStringLiteral("Descontos"));
        QVERIFY(a);
        // Enabled in both cases: the refusal comes as a message when the tool is used, not as a
        // greyed button.
        QVERIFY(a->isEnabled());
        a->trigger();
        // The context is shared by the whole program, so the user is set back before the
        // comparisons, which return early on failure.
        ModMain::ctx().iCodUtil = 0;
        QCOMPARE(artigo, permite ? QStringLiteral("ART") : QString());
        QCOMPARE(prompt.textos(), permite ? QStringList{}
                                          : QStringList{QString::fromUtf8("Você não tem permissão para alterar terceiros!")});
    }
};

OVINTRA_SUITE(TstFrmTerceirosDesc)

} // namespace tst_frmterceirosdesc
#include "tst_frmterceirosdesc.moc"
