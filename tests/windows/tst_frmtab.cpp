// The auxiliary-tables window on a company: each of the nineteen tabs listed in its order, a
// row typed into the new-row line inserted when it is left, changed, and the selected rows
// deleted with the Delete key; list cells that show a text and store a value (the empty first
// entry storing 0); a group added on its tab offered on the families' tab; a repeated key
// refused in Portuguese and the row kept unsaved; header clicks; chunked reading of a
// long table; the printed list. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/administracao/TabelasAuxiliares.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "relatorios/Listagem.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/GrelhaTeste.h"
#include "windows/administracao/FrmTab.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPrinter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmtab {

namespace TA = TabelasAuxiliares;
using testejanelas::editaCelula;
using testsupport::conta;
using testsupport::valor;

namespace {

// A row of each tab as the user types it (list cells by the text shown).
QStringList digitada(int tab)
{
    static const QList<QStringList> a = {
        {"7", "Armazém 'B'"},
        {"7", "Banco d'Ouro"},
        {"4700", "Braga"},
        {"7", "90 dias", "90"},
        {"77", "FT", "Factura", "Sim"},
        {"E7", "Percentagem", "12,5"},
        {"7", "Ferragens", "", "ferro.jpg"},
        {"7", "Metais", "metal.jpg"},
        {"Diversos", "7111", "7171", "7181", "CC1"},
        {"7", "M07"},
        {"7", "Cheque"},
        {"7", "Avião"},
        {"7", "Libra", "0,85", "14-12-2026", "2"},
        {"7", "Espanha", "ES"},
        {"97", "23", "IVA", "PT", "Normal", "Normal", "31-12-2030", "23"},
        {"X", "Externos", "1", "0", "Outros", "221"},
        {"7", "CX", "12"},
        {"7", "Ana", "2,5"},
        {"7", "Norte"},
    };
    return a.at(tab);
}

// Chooses an entry of a list cell as the user does: its editor opened, the text picked.
bool escolheLista(Grelhas::Grelha* g, int linha, int coluna, const QString& texto)
{
    QTableView* t = g->tabela();
    const QModelIndex i = t->model()->index(linha, coluna);
    t->setCurrentIndex(i);
    t->edit(i);
    auto* c = t->viewport()->findChild<QComboBox*>(QStringLiteral("editorLista"));
    if (!c)
        return false;
    const int n = c->findText(texto);
    if (n < 0)
        return false;
    c->setCurrentIndex(n);
    emit c->activated(n);
    return QTest::qWaitFor([&] { return t->viewport()->findChildren<QComboBox*>().isEmpty(); }, 2000);
}

bool digita(Grelhas::Grelha* g, int linha, int coluna, const QString& texto)
{
    const auto* m = static_cast<const Grelhas::ModeloMemoria*>(g->modelo());
    if (m->coluna(coluna).tipo == Grelhas::TipoColuna::Lista)
        return escolheLista(g, linha, coluna, texto);
    return editaCelula(g, linha, coluna, texto);
}

QStringList textosColuna(Grelhas::Grelha* g, int coluna)
{
    QStringList r;
    const QAbstractItemModel* m = g->tabela()->model();
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, coluna).data().toString();
    return r;
}

// The first column of a table read with the statement of the tab's order.
QStringList esperados(QSqlDatabase db, const QString& sql)
{
    QStringList r;
    ResultadoDe<QSqlQuery> q = testsupport::consulta(db, sql);
    while (q.ok && q->next())
        r << q->value(1).toString();
    return r;
}

} // namespace

class TstFrmTab : public QObject {
    Q_OBJECT
private slots:
    // Each tab: the rows in the tab's order and the empty new-row line; a row typed there
    // inserted when left, its second column changed, and then deleted with Delete.
    void separadores_data() { testsupport::linhasTiposBD(); }
    void separadores()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::PromptRoteiro prompt;
        FrmTab f(db);
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("Tabelas auxiliares"));
        QCOMPARE(f.TabStrip1->count(), 19);
        QCOMPARE(f.TabStrip1->tabText(0), QString::fromUtf8("Armazéns"));
        for (int tab = 0; tab < TA::kSeparadores; ++tab) {
            const TA::Tabela& t = TA::tabela(tab);
            f.TabStrip1->setCurrentIndex(tab);
            Grelhas::Grelha* g = f.Grid.at(tab);
            QVERIFY(g->isVisible());
            // The rows of the tab's first order, and the new-row line.
            const QStringList antes = esperados(db, TA::instrucao(tab, 0));
            const int n = antes.size();
            QCOMPARE(g->tabela()->model()->rowCount(), n + 1);
            if (t.colunas.at(1).mostra == TA::Mostra::Texto)
                QCOMPARE(textosColuna(g, 1).mid(0, n), antes);

            const QStringList linha = digitada(tab);
            for (int c = 0; c < linha.size(); ++c)
                QVERIFY2(digita(g, n, c, linha.at(c)), qPrintable(t.nome + QLatin1Char(' ') + t.colunas.at(c).campo));
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM ") + t.nome), n);   // not yet
            g->defineLinhaActual(n + 1);
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM ") + t.nome), n + 1);
            QCOMPARE(g->tabela()->model()->rowCount(), n + 2);   // a new empty line again

            // Changed and left: written by its key.
            const QString novo = t.colunas.at(1).mostra == TA::Mostra::Lista ? t.colunas.at(1).lista == TA::Lista::TipoEscalao ? "Valor" : "IS"
                                : t.colunas.at(1).mostra == TA::Mostra::Numero                                                     ? "5"
                                                                                                                                   : "Nv 'x'";
            QVERIFY(digita(g, n, 1, novo));
            g->defineLinhaActual(n + 1);
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM ") + t.nome), n + 1);
            QCOMPARE(g->tabela()->model()->index(n, 1).data().toString(), novo);

            // Deleted with the Delete key.
            g->tabela()->clearSelection();
            g->tabela()->selectRow(n);
            QTest::keyClick(g->tabela(), Qt::Key_Delete);
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM ") + t.nome), n);
            QCOMPARE(g->tabela()->model()->rowCount(), n + 1);
        }
    }

    // List cells: the text shown, the value stored; the empty first entry stores 0; a group
    // added on its tab is offered on the families' tab; the currency settings.
    void listas_data() { testsupport::linhasTiposBD(); }
    void listas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelgrupos"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelfam SET grupo = 0"));
        FrmTab f(db);
        f.show();
        f.TabStrip1->setCurrentIndex(7);
        Grelhas::Grelha* g = f.Grid.at(7);
        QVERIFY(editaCelula(g, 0, 0, QStringLiteral("3")));
        QVERIFY(editaCelula(g, 0, 1, QStringLiteral("Metais")));
        f.TabStrip1->setCurrentIndex(6);   // leaving the tab writes the row
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelgrupos WHERE codgf = 3")), 1);
        Grelhas::Grelha* fam = f.Grid.at(6);
        QCOMPARE(fam->modelo()->headerData(2, Qt::Horizontal, Grelhas::PapelValores).toStringList(),
                 (QStringList{QString(), QStringLiteral("Metais")}));
        QVERIFY(escolheLista(fam, 0, 2, QStringLiteral("Metais")));
        QCOMPARE(fam->tabela()->model()->index(0, 2).data().toString(), QStringLiteral("Metais"));
        fam->defineLinhaActual(1);
        QCOMPARE(valor(db, QStringLiteral("SELECT grupo FROM vrelfam WHERE COD_FAMILIA = 1")).toInt(), 3);
        QVERIFY(escolheLista(fam, 0, 2, QString()));
        fam->defineLinhaActual(1);
        QCOMPARE(valor(db, QStringLiteral("SELECT grupo FROM vrelfam WHERE COD_FAMILIA = 1")).toInt(), 0);

        // The countries' codes: the empty one is stored; "Desconhecido" is longer than the
        // field's two characters and refused, the row kept.
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
        f.TabStrip1->setCurrentIndex(13);
        Grelhas::Grelha* pai = f.Grid.at(13);
        QCOMPARE(pai->modelo()->headerData(2, Qt::Horizontal, Grelhas::PapelValores).toStringList().size(), 248);
        QVERIFY(escolheLista(pai, 0, 2, QString()));
        pai->defineLinhaActual(1);
        QVERIFY(valor(db, QStringLiteral("SELECT PAISES_ABR FROM vrelpai WHERE PAISES_COD = 1")).toString().isEmpty());
        QVERIFY(escolheLista(pai, 0, 2, QStringLiteral("Desconhecido")));
        pai->defineLinhaActual(1);
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("Abreviatura")), qPrintable(prompt.ultimoTexto()));
        QTRY_COMPARE(pai->linhaActual(), 0);
        QVERIFY(escolheLista(pai, 0, 2, QStringLiteral("ES")));
        pai->defineLinhaActual(1);
        QCOMPARE(valor(db, QStringLiteral("SELECT PAISES_ABR FROM vrelpai WHERE PAISES_COD = 1")).toString(), QStringLiteral("ES"));
        prompt.limpa();

        // The currency settings: a currency added above is offered below at the next load.
        f.TabStrip1->setCurrentIndex(12);
        QVERIFY(f.GridMda->isVisible());
        QCOMPARE(f.GridMda->tabela()->model()->rowCount(), 1);
        QVERIFY(escolheLista(f.GridMda, 0, 0, QString()));
        f.GridMda->defineLinhaActual(-1);
        f.TabStrip1->setCurrentIndex(0);
        QCOMPARE(valor(db, QStringLiteral("SELECT EURO_ACT FROM vrelmda")).toInt(), 0);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
    }

    // A repeated key: the database's message, the row kept in the grid, the table as it was;
    // corrected, it is written. Header clicks order by the column or keep the order.
    void recusaEOrdens_data() { testsupport::linhasTiposBD(); }
    void recusaEOrdens()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelzon"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Sul'), (2, 'Centro'), (3, 'Norte')"));
        FrmTab f(db);
        f.show();
        f.TabStrip1->setCurrentIndex(18);
        Grelhas::Grelha* g = f.Grid.at(18);
        QCOMPARE(textosColuna(g, 1), (QStringList{"Sul", "Centro", "Norte", ""}));
        QVERIFY(editaCelula(g, 3, 0, QStringLiteral("2")));
        QVERIFY(editaCelula(g, 3, 1, QStringLiteral("Leste")));
        g->defineLinhaActual(0);
        // The repeated key is said in Portuguese, as the other refusals, never in the
        // database's words.
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Já existe um registo com Código \"2\" na tabela \"Zonas\".\r"
                                                         "Este registo não foi gravado."));
        QCOMPARE(prompt.mostrados().first().mensagem.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelzon")), 3);
        QTRY_COMPARE(g->linhaActual(), 3);
        QCOMPARE(g->tabela()->model()->index(3, 1).data().toString(), QStringLiteral("Leste"));
        // The row stays unsaved: leaving it again is refused again.
        g->defineLinhaActual(0);
        QCOMPARE(prompt.mostrados().size(), 2);
        QTRY_COMPARE(g->linhaActual(), 3);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelzon")), 3);
        QVERIFY(editaCelula(g, 3, 0, QStringLiteral("4")));
        g->defineLinhaActual(0);
        QCOMPARE(prompt.mostrados().size(), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelzon WHERE ZONAS_COD = 4 AND ZONAS_TER = 'Leste'")), 1);
        // A stored row changed to another row's key is refused the same way and keeps its own
        // key in the table.
        QVERIFY(editaCelula(g, 3, 0, QStringLiteral("1")));
        g->defineLinhaActual(0);
        QCOMPARE(prompt.mostrados().size(), 3);
        QVERIFY(prompt.ultimoTexto().startsWith(QString::fromUtf8("Já existe um registo com Código \"1\"")));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelzon WHERE ZONAS_COD = 4 AND ZONAS_TER = 'Leste'")), 1);
        QTRY_COMPARE(g->linhaActual(), 3);
        QVERIFY(editaCelula(g, 3, 0, QStringLiteral("4")));
        g->defineLinhaActual(0);
        QCOMPARE(prompt.mostrados().size(), 3);

        QHeaderView* h = g->tabela()->horizontalHeader();
        h->sectionClicked(1);
        QCOMPARE(textosColuna(g, 1), (QStringList{"Centro", "Leste", "Norte", "Sul", ""}));
        // The tab's statement is the one of its order: a column without one keeps it.
        f.TabStrip1->setCurrentIndex(15);
        f.TabStrip1->setCurrentIndex(18);
        h->sectionClicked(0);
        QCOMPARE(textosColuna(g, 1), (QStringList{"Sul", "Centro", "Norte", "Leste", ""}));

        // Contacts: "Conta POC" has no order; the rows come again in the order they had.
        f.TabStrip1->setCurrentIndex(15);
        Grelhas::Grelha* tip = f.Grid.at(15);
        tip->tabela()->horizontalHeader()->sectionClicked(1);
        const QStringList porNome = textosColuna(tip, 1);
        tip->tabela()->horizontalHeader()->sectionClicked(5);
        QCOMPARE(textosColuna(tip, 1), porNome);
    }

    // A long table is read in chunks as the grid scrolls; printing lists every row with the
    // tab's title and "Página 1 de N".
    void longaEImpressao_data() { testsupport::linhasTiposBD(); }
    void longaEImpressao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcpl"));
        db.transaction();
        for (int i = 0; i < 1200; ++i)
            testsupport::executa(db, QStringLiteral("INSERT INTO vrelcpl (CPL_COD, CPL_LOCAL) VALUES (?, ?)"),
                                 {1000 + i, QStringLiteral("Local %1").arg(i, 4, 10, QLatin1Char('0'))});
        db.commit();
        FrmTab f(db);
        f.show();
        f.TabStrip1->setCurrentIndex(2);
        QCOMPARE(f.linhasLidas(2), 500);
        f.Grid.at(2)->tabela()->scrollToBottom();
        QTRY_VERIFY(f.linhasLidas(2) > 500);
        while (f.modelo(2)->canFetchMore({}))
            f.modelo(2)->fetchMore({});
        QCOMPARE(f.linhasLidas(2), 1200);
        QCOMPARE(f.modelo(2)->rowCount(), 1201);

        QTemporaryDir pasta;
        const QString destino = qEnvironmentVariable("OVINTRA_TABELAS_SHOTS");
        const QString pdf = (destino.isEmpty() ? pasta.path() : destino) + QStringLiteral("/frmtab-cpl-%1.pdf").arg(tipo);
        QString erro;
        const auto doc = f.documento(2, &erro);
        QVERIFY2(doc, qPrintable(erro));
        QVERIFY2(Relatorios::Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
        const int paginas = listagem::paginasPdf(pdf);
        QVERIFY(paginas > 1);
        const QString primeira = listagem::textoPaginaPdf(pdf, 1);
        QVERIFY2(primeira.contains(QString::fromUtf8("Códigos postais")), qPrintable(primeira));
        QVERIFY(primeira.contains(QStringLiteral("Localidade")));
        QVERIFY2(primeira.contains(QStringLiteral("Página 1 de %1").arg(paginas)), qPrintable(primeira));
        QVERIFY(listagem::textoPaginaPdf(pdf, paginas).contains(QStringLiteral("Local 1199")));

        // The list texts printed, not the values.
        f.TabStrip1->setCurrentIndex(4);
        const auto docs = f.documento(4, &erro);
        QVERIFY2(docs, qPrintable(erro));
        const QString pdf2 = pasta.filePath(QStringLiteral("doccco.pdf"));
        QVERIFY(Relatorios::Exportacao::pdf(*docs, pdf2, &erro));
        const QString texto = listagem::textoPaginaPdf(pdf2, 1);
        QVERIFY2(texto.contains(QStringLiteral("Documentos contas correntes")), qPrintable(texto));
        if (!destino.isEmpty()) {
            f.TabStrip1->setCurrentIndex(12);
            f.grab().save(destino + QStringLiteral("/frmtab-moedas.png"));
            f.TabStrip1->setCurrentIndex(14);
            f.grab().save(destino + QStringLiteral("/frmtab-iva.png"));
        }
    }
};

OVINTRA_SUITE(TstFrmTab)

} // namespace tst_frmtab

#include "tst_frmtab.moc"
