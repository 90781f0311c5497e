// The dynamic tables' windows on a company: the catalogue's editor (a blank row for an empty
// catalogue, rows saved with quotes as typed and blank rows passed over, sorting then saving,
// a refused save leaving the stored rows, a table removed keeping its entries) and the
// entries' window (the table list, the code's length checked in the cell, a typed point
// entering the decimal comma, sorting then saving, the printed list, no table chosen). On
// SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "relatorios/Listagem.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/GrelhaTeste.h"
#include "windows/administracao/FrmDyna.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmdyna {

using testejanelas::editaCelula;
using testsupport::conta;
using testsupport::valor;

namespace {

const QString kSucesso = QString::fromUtf8("Alteração efectuada com sucesso.");

// The stored rows of a statement, each as its columns joined by "|".
QStringList guardadas(QSqlDatabase db, const QString& sql)
{
    QStringList r;
    ResultadoDe<QSqlQuery> q = testsupport::consulta(db, sql);
    while (q.ok && q->next()) {
        QStringList l;
        for (int i = 0; i < q->record().count(); ++i)
            l << q->value(i).toString();
        r << l.join(QLatin1Char('|'));
    }
    return r;
}

QStringList colunaGrelha(Grelhas::Grelha* g, int coluna)
{
    QStringList r;
    for (int i = 0; i < g->tabela()->model()->rowCount(); ++i)
        r << g->tabela()->model()->index(i, coluna).data().toString();
    return r;
}

} // namespace

class TstFrmDyna : public QObject {
    Q_OBJECT
private slots:
    void catalogo_data() { testsupport::linhasTiposBD(); }
    void catalogo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatoc"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatab"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO dynatab (codtab, cod, nome, preco) VALUES (2, 'P', 'Pequeno', 1)"));
        FrmDynaToc f(db);
        f.show();
        QCOMPARE(f.windowTitle(), QString::fromUtf8("Editor Tabelas Dinâmicas"));
        QCOMPARE(f.Grid->tabela()->model()->rowCount(), 1);   // one blank row

        const QStringList linhas[] = {{"2", "Tamanhos", "2", "1"}, {"1", "Cores d'Outono", "1", "2"}};
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 4; ++c)
                QVERIFY(editaCelula(f.Grid, i, c, linhas[i].at(c)));
        QCOMPARE(f.Grid->tabela()->model()->rowCount(), 3);
        QTest::mouseClick(f.CmdMenu[0], Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), kSucesso);
        QCOMPARE(prompt.ultimoTitulo(), QString::fromUtf8("Informação"));
        const QString sql = QStringLiteral("SELECT codt, nomet, ordemt, sizet FROM dynatoc ORDER BY codt");
        QCOMPARE(guardadas(db, sql), (QStringList{"1|Cores d'Outono|1|2", "2|Tamanhos|2|1"}));

        // Sorted by "Nome", by "Código" as numbers, and saved: the same rows.
        QVERIFY(editaCelula(f.Grid, 2, 0, QStringLiteral("10")));
        QVERIFY(editaCelula(f.Grid, 2, 1, QStringLiteral("Acabamentos")));
        QVERIFY(editaCelula(f.Grid, 2, 2, QStringLiteral("3")));
        QVERIFY(editaCelula(f.Grid, 2, 3, QStringLiteral("1")));
        f.Grid->tabela()->horizontalHeader()->sectionClicked(1);
        QCOMPARE(colunaGrelha(f.Grid, 1), (QStringList{"Acabamentos", "Cores d'Outono", "Tamanhos", ""}));
        f.Grid->tabela()->horizontalHeader()->sectionClicked(0);
        QCOMPARE(colunaGrelha(f.Grid, 0).mid(0, 3), (QStringList{"1", "2", "10"}));
        QVERIFY(f.GravaTabelas());
        QCOMPARE(guardadas(db, sql), (QStringList{"1|Cores d'Outono|1|2", "2|Tamanhos|2|1", "10|Acabamentos|3|1"}));

        // A repeated code: refused, the stored rows as they were.
        prompt.limpa();
        QVERIFY(editaCelula(f.Grid, 2, 0, QStringLiteral("1")));
        QVERIFY(!f.GravaTabelas());
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("repetido")), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatoc")), 3);

        // "Tamanhos" removed: its entries stay.
        QVERIFY(editaCelula(f.Grid, 2, 0, QStringLiteral("10")));
        f.Grid->defineLinhaActual(1);
        QCOMPARE(f.Grid->tabela()->model()->index(1, 1).data().toString(), QStringLiteral("Tamanhos"));
        QTest::keyClick(f.Grid->tabela(), Qt::Key_Delete);
        QVERIFY(f.GravaTabelas());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatoc")), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatab WHERE codtab = 2")), 1);

        // Null fields come back as 0 and the empty text.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO dynatoc (codt) VALUES (5)"));
        FrmDynaToc g(db);
        QCOMPARE(g.modelo()->linhas().front(), (QVariantList{"5", "", "0", "0"}));
    }

    void entradas_data() { testsupport::linhasTiposBD(); }
    void entradas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatoc"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatab"));

        // No table: nothing listed, "&Guardar" does nothing.
        {
            FrmDynaTab vazia(db);
            QCOMPARE(vazia.CmbTab->count(), 0);
            QCOMPARE(vazia.Grid->tabela()->model()->rowCount(), 1);
            QVERIFY(!vazia.GravaCodigos());
            QVERIFY(prompt.mostrados().isEmpty());
        }

        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO dynatoc (codt, nomet, ordemt, sizet) VALUES (4, 'Cores', 1, 2), (6, 'Vazia', 2, 1)"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO dynatab (codtab, cod, nome, preco) VALUES (4, 'VM', 'Vermelho', 2.5), (4, 'AZ', 'Azul', 1)"));
        FrmDynaTab f(db);
        f.show();
        QCOMPARE(f.windowTitle(), QString::fromUtf8("Manutenção Tabelas Dinâmicas"));
        QCOMPARE(f.CmbTab->count(), 2);
        QCOMPARE(f.CmbTab->currentText(), QStringLiteral("Cores"));
        QCOMPARE(colunaGrelha(f.Grid, 1), (QStringList{"Azul", "Vermelho", ""}));
        QCOMPARE(colunaGrelha(f.Grid, 2).at(1), QStringLiteral("2,50"));

        // A code shorter than the table's size is refused in the cell; a longer one is taken.
        QVERIFY(editaCelula(f.Grid, 2, 0, QStringLiteral("B")));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Não introduziu um número de caracteres suficiente!"));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
        QCOMPARE(f.modelo()->valor(2, 0).toString(), QString());
        QTRY_VERIFY(f.Grid->tabela()->viewport()->findChild<QLineEdit*>());
        QTest::keyClick(f.Grid->tabela()->viewport()->findChild<QLineEdit*>(), Qt::Key_Escape);
        prompt.limpa();
        QVERIFY(editaCelula(f.Grid, 2, 0, QStringLiteral("BRA")));
        QVERIFY(editaCelula(f.Grid, 2, 1, QStringLiteral("Branco 'neve'")));
        QVERIFY(prompt.mostrados().isEmpty());

        // A typed point enters the decimal comma.
        QTableView* t = f.Grid->tabela();
        const QModelIndex preco = t->model()->index(2, 2);
        t->setCurrentIndex(preco);
        t->edit(preco);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = t->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero"))));
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("12.5"));
        QCOMPARE(editor->text(), QStringLiteral("12,5"));
        QTest::keyClick(editor, Qt::Key_Return);

        // Sorted by "Nome" and saved: the same rows.
        f.Grid->tabela()->horizontalHeader()->sectionClicked(1);
        QCOMPARE(colunaGrelha(f.Grid, 1), (QStringList{"Azul", "Branco 'neve'", "Vermelho", ""}));
        f.Grid->tabela()->horizontalHeader()->sectionClicked(2);
        QCOMPARE(colunaGrelha(f.Grid, 1), (QStringList{"Azul", "Vermelho", "Branco 'neve'", ""}));
        QVERIFY(f.GravaCodigos());
        QCOMPARE(prompt.ultimoTexto(), kSucesso);
        const QString sql = QStringLiteral("SELECT cod, nome, preco FROM dynatab WHERE codtab = 4 ORDER BY cod");
        QCOMPARE(guardadas(db, sql), (QStringList{"AZ|Azul|1", "BRA|Branco 'neve'|12.5", "VM|Vermelho|2.5"}));

        // The printed list.
        QTemporaryDir pasta;
        const QString destino = qEnvironmentVariable("OVINTRA_TABELAS_SHOTS");
        const QString pdf = (destino.isEmpty() ? pasta.path() : destino) + QStringLiteral("/frmdynatab-%1.pdf").arg(tipo);
        QString erro;
        const auto doc = f.documento(&erro);
        QVERIFY2(doc, qPrintable(erro));
        QVERIFY2(Relatorios::Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
        const QString texto = listagem::textoPaginaPdf(pdf, 1);
        QVERIFY2(texto.contains(QStringLiteral("Tabela de Cores")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("Página 1 de 1")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("12,50")));

        // A repeated code: refused, the entries as they were; another table opens blank.
        prompt.limpa();
        QVERIFY(editaCelula(f.Grid, 3, 0, QStringLiteral("AZ")));
        QVERIFY(!f.GravaCodigos());
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("repetido")));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatab WHERE codtab = 4")), 3);
        // The refused row is dropped (asked first).
        prompt.responde(Prompt::Sim);
        f.CmbTab->setCurrentIndex(1);
        QCOMPARE(f.Grid->tabela()->model()->rowCount(), 1);
        if (!destino.isEmpty()) {
            f.CmbTab->setCurrentIndex(0);
            f.grab().save(destino + QStringLiteral("/frmdynatab.png"));
            FrmDynaToc toc(db);
            toc.show();
            toc.grab().save(destino + QStringLiteral("/frmdynatoc.png"));
        }
    }
};

OVINTRA_SUITE(TstFrmDyna)

} // namespace tst_frmdyna

#include "tst_frmdyna.moc"
