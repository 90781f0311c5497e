// The third-party list, statement and pending-items windows on a fixture company: the default
// column set written and shown by name, a stored set with fields that are no columns, the
// filter row taken literally with the count passed to the navigation node, the row tools, the
// statement's rows and its preview request, the pending items' notes and the question on
// closing. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/DocumentosTeste.h"

#include "base/ModMain.h"
#include "platform/Barras.h"
#include "platform/Registo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "support/DadosTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/terceiros/FrmTerceiros.h"
#include "windows/terceiros/FrmTerceirosExt.h"
#include "windows/terceiros/FrmTerceirosPend.h"
#include "support/Suites.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace tst_frmterceiros {

using ColunasLista::Lista;
using testsupport::valor;

namespace {

// Code of the "Factura" document type: the fixture writes it to vreldoccco, movimento() puts it in
// MV_CDL, and the statement's preview request must hand it back.
constexpr int kFt = 7001;

// Puts the contact list back to its first-use state. A set stored by conjuntoGuardado() would
// otherwise still be there when padrao() expects the default one to be written.
void limpaDefinicoes()
{
    const QString v = ColunasLista::definicao(Lista::Contactos).valor;
    // One list uses three value names, derived from the same base: for a base X these are X, XC
    // and XL. All three have to go, or a later load could find part of an old set.
    for (const QString& s : {v, v + QLatin1Char('C'), v + QLatin1Char('L')})
        Registo::apagar(Registo::Raiz::Utilizador, ColunasLista::kChaveListas, s);
}

// Customers whose names carry the characters a LIKE pattern would read, and one supplier.
struct Empresa {
    // The setup sits in a constructor because QVERIFY leaves with a plain return, which a function
    // with a result could not do.
    explicit Empresa(const QString& tipo)
        : empresa(tipo)
    {
        db = empresa.bd();
        // The rows work as decoys for one another. A "_" read as a wildcard would also match
        // "AxB"; codes 1 and 12 start with 1 while 21 merely contains it; and supplier 1 shares
        // its code with customer 1, so a query that forgets the type shows up.
        const struct {
            const char* tipo;
            int cod;
            const char* nome;
            const char* email;
        } ters[] = {{"CLI", 1, "O'Brien", "obrien@cliente.pt"}, {"CLI", 12, "100% Lda", ""},
                    {"CLI", 3, "A_B", "a@b.pt"},                 {"CLI", 4, "AxB", "x@b.pt"},
                    {"CLI", 21, "Álvaro", "alvaro@cliente.pt"},  {"FOR", 1, "Fornecedor", ""}};
        for (const auto& t : ters) {
            // Names are decoded as UTF-8 because of "Álvaro"; the types and addresses are plain
            // ASCII, so Latin-1 reads them the same.
            Terceiros::Ficha f = testsupport::terceiro(QString::fromLatin1(t.tipo), t.cod, QString::fromUtf8(t.nome));
            f.email = QString::fromLatin1(t.email);
            QVERIFY(testsupport::gravaTerceiro(db, f));
        }
        // Deleting first lets the insert work whether or not the company's database already holds
        // this code.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD = ?"), {kFt});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, ?, ?)"),
                        {kFt, QStringLiteral("FT"), QStringLiteral("Factura")});
        ModMain::Contexto& c = ModMain::ctx();
        // The windows take the columns they may offer from this catalogue, so it has to be in
        // place before a form loads. The result of the copy is not checked: QFile::copy does not
        // overwrite, and a catalogue already there stays in use.
        const QString catalogo = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/campos.mdb");
        QFile::copy(catalogo, ColunasLista::ficheiroCatalogo(c.sAppPath));
    }

    // Adds one movement to customer 1, the third party both detail windows open on. The trg
    // argument gives the direction: in extracto() a movement with 0 raises the balance and one
    // with 1 lowers it, so 40 + 100 - 30 gives 110.
    void movimento(int nr, const QDate& data, const QString& numero, int trg, double val)
    {
        OVINTRA_EXECUTA(db,
                        QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_TRG, MV_VAL)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {nr, QStringLiteral("CLI"), 1, data, kFt, numero, trg, val});
    }

    // Members are destroyed in reverse order, so the db handle is released before the company it
    // came from. Keep empresa first.
    testsupport::EmpresaTeste empresa;
    QSqlDatabase db;
    testsupport::PromptRoteiro prompt;
};

// Captions of the visible columns in model order, which is not affected by moving a header
// section. It reads the model attached to the table, so it sees the headers the user sees.
QStringList legendas(const FrmTerceiros& f)
{
    QStringList r;
    const QAbstractItemModel* m = f.grelha()->tabela()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!f.grelha()->colunaOculta(c))
            r << m->headerData(c, Qt::Horizontal).toString();
    return r;
}

// Names in row order, so comparing the list also checks the sorting. The column is looked up by
// field name, because its position depends on the column set in use.
QStringList nomes(const FrmTerceiros& f)
{
    QStringList r;
    const Grelhas::ModeloConsulta* m = f.modelo();
    const int c = m->indiceColuna(QStringLiteral("Nometer"));
    for (int l = 0; l < m->rowCount(); ++l)
        r << m->valor(l, c).toString();
    return r;
}

// Sets one column's filter and applies the row at once, so the caller can check the rows on its
// next line. Other columns keep their text, an empty text clears this one, and the column must
// belong to the set being shown.
void filtra(FrmTerceiros& f, const QString& coluna, const QString& texto)
{
    const int c = f.modelo()->indiceColuna(coluna);
    f.grelha()->filtro(c)->setText(texto);
    f.grelha()->aplicaFiltros();
}

} // namespace

// Qt Test pairs each test with the function of the same name ending in _data and runs it once per
// data row. Each run builds its own company and windows, so what carries over is the stored column
// set and the shared connections, which the slots below reset.
class TstFrmTerceiros : public QObject {
    Q_OBJECT
private slots:
    void init() { limpaDefinicoes(); }
    // Runs after the test function has returned, when its local windows and company are already
    // destroyed and no longer use the connections being closed.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }
    void cleanupTestCase() { limpaDefinicoes(); }

    // First use: the default set is written and shown, ordered by name, only the type's rows;
    // the navigation node gets the count.
    void padrao_data() { testsupport::linhasTiposBD(); }
    void padrao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        // Declared after the company, so the form is destroyed first, while its database is still
        // there.
        FrmTerceiros f(e.db);
        QList<qint64> contagens;
        // Registered before Carrega(), or the count of the first load would be missed.
        f.defineAvisoContagem([&](qint64 n) { contagens << n; });
        f.defineGrupo(QStringLiteral("CLI"));
        f.Carrega();
        QCOMPARE(e.prompt.mostrados().size(), 0);
        // init() removed any stored set, so the text read back here can only have been written by
        // Carrega().
        QCOMPARE(ColunasLista::leTextos(Lista::Contactos).campos,
                 QStringLiteral("Nometer, Codter, CONTACTOTER, TELEF1TER, TELEF2TER, FAXTER, TELEXTER, MORADA3TER"));
        // The leading blank in all captions but the first is part of the expected text. The eight
        // captions follow the eight fields above by position.
        QCOMPARE(legendas(f), QStringList({QStringLiteral("Nome"), QStringLiteral(" Código"), QStringLiteral(" Contacto"),
                                           QStringLiteral(" Telefone 1"), QStringLiteral(" Telefone 2"),
                                           QStringLiteral(" Fax"), QStringLiteral(" Telemovel"),
                                           QStringLiteral(" Localidade")}));
        // Five of the six fixture rows: the supplier is left out. "Álvaro" sorts as if it began
        // with a plain A, between "A_B" and "AxB", and both database types must give this same
        // order.
        QCOMPARE(nomes(f), QStringList({QStringLiteral("100% Lda"), QStringLiteral("A_B"), QString::fromUtf8("Álvaro"),
                                        QStringLiteral("AxB"), QStringLiteral("O'Brien")}));
        // The whole list is compared, so a second notice during the load would fail as well as a
        // wrong number.
        QCOMPARE(contagens, QList<qint64>{5});
        // Widths are stored in twips, 1440 to the inch: 4500 are 3.125 inches, or 300 pixels at 96
        // dpi.
        QCOMPARE(f.grelha()->tabela()->columnWidth(f.modelo()->indiceColuna(QStringLiteral("Nometer"))),
                 Barras::twipsParaPixeis(4500));
    }

    // A stored set keeps only real columns the catalogue offers: a statement fragment in it
    // never reaches the database, nor a column the catalogue does not offer (TerEmail).
    void conjuntoGuardado_data() { testsupport::linhasTiposBD(); }
    void conjuntoGuardado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        // The three texts are parallel lists split at commas. The first gives five fields:
        // NOMETER, CONTRTER, the statement fragment, TerEmail and Semcoluna. The first two survive
        // with the captions and widths at their own positions; CONTRTER's width is left empty on
        // purpose.
        QVERIFY(ColunasLista::gravaTextos(
            Lista::Contactos, {QStringLiteral("NOMETER,CONTRTER,1 FROM vrelter; DROP TABLE vrelmov --,TerEmail,Semcoluna"),
                               QStringLiteral("Nome,Contribuinte,Mau,Correio,Outro"), QStringLiteral("3000,,900,900,900")}));
        FrmTerceiros f(e.db);
        f.defineGrupo(QStringLiteral("CLI"));
        f.Carrega();
        QCOMPARE(e.prompt.mostrados().size(), 0);
        QCOMPARE(legendas(f), QStringList({QStringLiteral("Nome"), QStringLiteral("Contribuinte")}));
        QCOMPARE(f.grelha()->tabela()->columnWidth(f.modelo()->indiceColuna(QStringLiteral("NOMETER"))),
                 Barras::twipsParaPixeis(3000));
        QCOMPARE(f.modelo()->rowCount(), 5);
        // The table named in the fragment must still answer the count. Zero is right because this
        // test adds no movements.
        QCOMPARE(testsupport::conta(e.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);
    }

    // The filter text is literal ("'", "%" and "_" are characters), both filters must hold,
    // clearing brings every row back; the count follows each filter.
    void filtro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperados");
        for (const QString& t : testsupport::tiposBD()) {
            // Builds one data row named type:case, such as the database type followed by
            // ":percent". The values must be streamed in the order in which the columns were added
            // above.
            auto linha = [&](const char* nome, const char* coluna, const char* texto, QStringList esperados) {
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(nome)))
                    << t << QString::fromLatin1(coluna) << QString::fromUtf8(texto) << esperados;
            };
            linha("apostrophe", "Nometer", "'", {QStringLiteral("O'Brien")});
            // Read as a wildcard, this text or the underscore below would match all five names.
            linha("percent", "Nometer", "%", {QStringLiteral("100% Lda")});
            linha("underscore", "Nometer", "_", {QStringLiteral("A_B")});
            linha("contains, accents ignored", "Nometer", "alv", {QString::fromUtf8("Álvaro")});
            // Codes match from their first digit: 1 and 12 stay, 21 does not. The expected order
            // is still by name, so code 12 comes before code 1.
            linha("numeric prefix", "Codter", "1", {QStringLiteral("100% Lda"), QStringLiteral("O'Brien")});
            // Inserted into the condition as it stands, this text would bring back all five rows;
            // as a filter value it matches no code.
            linha("number not pasted", "Codter", "1 OR 1=1", {});
        }
    }
    void filtro()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, coluna);
        QFETCH(QString, texto);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        FrmTerceiros f(e.db);
        QList<qint64> contagens;
        f.defineAvisoContagem([&](qint64 n) { contagens << n; });
        f.defineGrupo(QStringLiteral("CLI"));
        f.Carrega();
        QCOMPARE(e.prompt.mostrados().size(), 0);
        filtra(f, coluna, texto);
        QCOMPARE(nomes(f), esperados);
        QVERIFY(!contagens.isEmpty());
        // Looks at the last notice alone, since how many notices a filter causes is not fixed
        // here. For the case with no matches it must be 0, not the count from before.
        QCOMPARE(contagens.last(), qint64(esperados.size()));
        filtra(f, coluna, QString());
        QCOMPARE(f.modelo()->rowCount(), 5);
        QCOMPARE(contagens.last(), qint64(5));
        QCOMPARE(e.prompt.mostrados().size(), 0);
    }

    // The row tools take the current row's type and code; without a row they do nothing.
    void ferramentas_data() { testsupport::linhasTiposBD(); }
    void ferramentas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        FrmTerceiros f(e.db);
        QStringList pedidos;
        // The form opens the other windows through these two callbacks; replacing them records the
        // request as text, with E for the statement and P for the pending items.
        f.abreExtracto = [&](const QString& t, int c) { pedidos << QStringLiteral("E %1 %2").arg(t).arg(c); };
        f.abrePendentes = [&](const QString& t, int c) { pedidos << QStringLiteral("P %1 %2").arg(t).arg(c); };
        f.defineGrupo(QStringLiteral("FOR"));
        f.Carrega();
        // Loading leaves no row current, so this call must not fall back on the first row.
        f.Extractos();
        QVERIFY(pedidos.isEmpty());
        f.grelha()->defineLinhaActual(0);
        f.Extractos();
        f.Dividas();
        QCOMPARE(pedidos, QStringList({QStringLiteral("E FOR 1"), QStringLiteral("P FOR 1")}));
        // No name contains "zzz", so the grid empties and its current row goes with it. The next
        // call must not reuse FOR 1 from before the filter, and the list stays at two requests.
        filtra(f, QStringLiteral("Nometer"), QStringLiteral("zzz"));
        f.Dividas();
        QCOMPARE(pedidos.size(), 2);
    }

    // The statement's rows with the working date's year, a date change reloads, the opening
    // row shows no document, a movement's row asks for its preview and sets the preview inputs.
    void extracto_data() { testsupport::linhasTiposBD(); }
    void extracto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        // The first movement falls before 1 January 2024 and goes into the opening row as 40. The
        // other two get rows of their own, with balances 40 + 100 = 140 and 140 - 30 = 110.
        e.movimento(1, QDate(2023, 12, 31), QStringLiteral("1"), 0, 40);
        e.movimento(2, QDate(2024, 2, 3), QStringLiteral("2"), 0, 100);
        e.movimento(3, QDate(2024, 2, 5), QStringLiteral("3"), 1, 30);
        // The working date sets the start of the period: 10 March 2024 gives 1 January 2024 in
        // TxtData0.
        FrmTerceirosExt f(e.db, QStringLiteral("CLI"), 1, QDate(2024, 3, 10));
        QList<Movimentos::PedidoPreVisualizacao> pedidos;
        f.mostraPreVisualizacao = [&](const Movimentos::PedidoPreVisualizacao& p) { pedidos << p; };
        QCOMPARE(f.findChild<QDateEdit*>(QStringLiteral("TxtData0"))->date(), QDate(2024, 1, 1));
        // The pointer is used again after the date change, so the form has to refill this model
        // and not put another in its place.
        auto* modelo = qobject_cast<Grelhas::ModeloMemoria*>(f.grelha()->modelo());
        QVERIFY(modelo);
        QCOMPARE(modelo->rowCount(), 3);
        QCOMPARE(modelo->valor(0, 2).toString(), QStringLiteral("Anterior"));
        QCOMPARE(modelo->valor(0, 6).toDouble(), 40.0);
        QCOMPARE(modelo->valor(2, 6).toDouble(), 110.0);
        // Read through the table's model to get the formatted text; the checks above take the raw
        // numbers from the memory model.
        QCOMPARE(f.grelha()->tabela()->model()->index(1, 6).data().toString(), QStringLiteral("140,00"));
        f.grelha()->defineLinhaActual(0);
        f.findChild<QPushButton*>(QStringLiteral("RainButton1"))->click();
        QVERIFY(pedidos.isEmpty());
        f.grelha()->defineLinhaActual(1);
        f.MostraDocumento();
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos[0].tipoDocCco, kFt);
        QCOMPARE(pedidos[0].numero, QStringLiteral("2"));
        QCOMPARE(ModMain::ctx().lPreviewTipoDoc, kFt);
        QCOMPARE(ModMain::ctx().sPreviewTipoTer, QStringLiteral("CLI"));
        QCOMPARE(ModMain::ctx().dPreviewData, QDate(2024, 2, 3));
        // Moving the start to 4 February pushes the movements of 40 and 100 into the opening row,
        // which becomes 140. With the one of 5 February that leaves two rows.
        f.findChild<QDateEdit*>(QStringLiteral("TxtData0"))->setDate(QDate(2024, 2, 4));
        QCOMPARE(modelo->rowCount(), 2);
        QCOMPARE(modelo->valor(0, 6).toDouble(), 140.0);
    }

    // Pending items: the first row's note shows; moving without typing keeps it; a typed note
    // is stored on leaving the row; "&Fechar" after editing the general note asks and stores it.
    void pendentes_data() { testsupport::linhasTiposBD(); }
    void pendentes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        e.movimento(1, QDate(2024, 1, 5), QStringLiteral("1"), 0, 100);
        e.movimento(2, QDate(2024, 1, 6), QStringLiteral("2"), 0, 50);
        // Notes are stored with "Þ" in place of the apostrophe and turned back for display. The
        // row is changed before the window is built, because the window reads its items on
        // opening.
        OVINTRA_EXECUTA(e.db, QStringLiteral("UPDATE vrelmov SET ObsCCO = ? WHERE MV_NR = 1"),
                        {QString::fromUtf8("Liga Þsó à tardeÞ")});
        FrmTerceirosPend f(e.db, QStringLiteral("CLI"), 1, QDate(2024, 1, 16));
        auto* obs2 = f.findChild<QPlainTextEdit*>(QStringLiteral("TxtObs2"));
        auto* obs1 = f.findChild<QPlainTextEdit*>(QStringLiteral("TxtObs1"));
        QCOMPARE(f.linhas().size(), 2);
        // From 5 to 16 January is 11 days, counted from the movement's date to the date given to
        // the window.
        QCOMPARE(f.linhas().at(0).diasVencido, 11);
        QCOMPARE(obs2->toPlainText(), QString::fromUtf8("Liga 'só à tarde'"));
        // Leaving an unedited row must not rewrite its note, so the stored text still has its
        // original characters.
        f.grelha()->defineLinhaActual(1);
        QCOMPARE(valor(e.db, QStringLiteral("SELECT ObsCCO FROM vrelmov WHERE MV_NR = 1")).toString(),
                 QString::fromUtf8("Liga Þsó à tardeÞ"));
        QCOMPARE(obs2->toPlainText(), QString());
        obs2->setPlainText(QStringLiteral("Ligar ao Sr. D'Ávila"));
        // Going back to the first row is what saves the text typed for the second; nothing has
        // been written until then.
        f.grelha()->defineLinhaActual(0);
        QCOMPARE(valor(e.db, QStringLiteral("SELECT ObsCCO FROM vrelmov WHERE MV_NR = 2")).toString(),
                 QString::fromUtf8("Ligar ao Sr. DÞÁvila"));

        obs1->setPlainText(QStringLiteral("Cliente d'ouro"));
        // Queued before the click, because the question is asked and answered inside it.
        e.prompt.responde(Prompt::Sim);
        f.findChild<QPushButton*>(QStringLiteral("CmdClose"))->click();
        QVERIFY(e.prompt.mostrou(QStringLiteral("Deseja guardar as alterações efectuadas às observações?")));
        QCOMPARE(e.prompt.ultimoTitulo(), QStringLiteral("Dados alterados"));
        QCOMPARE(valor(e.db, QStringLiteral("SELECT ObsCCO FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"), {QStringLiteral("CLI"), 1}).toString(),
                 QString::fromUtf8("Cliente dÞouro"));

        // Only a document's note edited: no question.
        FrmTerceirosPend g(e.db, QStringLiteral("CLI"), 1, QDate(2024, 1, 16));
        // A second window reads the note saved by the first, which checks the way back from "Þ" to
        // the apostrophe.
        QCOMPARE(g.findChild<QPlainTextEdit*>(QStringLiteral("TxtObs1"))->toPlainText(), QStringLiteral("Cliente d'ouro"));
        e.prompt.limpa();
        g.findChild<QPlainTextEdit*>(QStringLiteral("TxtObs2"))->setPlainText(QString());
        g.Fechar();
        QCOMPARE(e.prompt.mostrados().size(), 0);
        // Closing also stores the note of the row still current, without a move to another row. An
        // emptied note may be an empty text or NULL in the table; both read back as an empty
        // string.
        QCOMPARE(valor(e.db, QStringLiteral("SELECT ObsCCO FROM vrelmov WHERE MV_NR = 1")).toString(), QString());
    }
};

OVINTRA_SUITE(TstFrmTerceiros)

} // namespace tst_frmterceiros
#include "tst_frmterceiros.moc"
