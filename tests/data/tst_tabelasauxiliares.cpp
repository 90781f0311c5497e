// The services of the auxiliary tables and of the dynamic tables: the statements and orders of
// the nineteen tabs, a row of each tab inserted, read back, changed and deleted, typed numbers
// and dates, a refused row leaving the table as it was, the value lists, chunked reading; the
// dynamic tables saved all or nothing, empty rows passed over, quotes stored as typed, the
// price's decimal comma and the entry-code length. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/EmpresaPorTipo.h"
#include "data/administracao/TabelasAuxiliares.h"
#include "data/administracao/TabelasDinamicas.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDate>
#include <QTest>

namespace tst_tabelasauxiliares {

namespace TA = TabelasAuxiliares;
namespace TD = TabelasDinamicas;
using testsupport::conta;
using testsupport::valor;

namespace {

// The one state the tests share: each database test asks it for the company of its database type,
// and cleanupTestCase closes it. Rows outlive a test, so the tests empty the tables they fill
// before counting in them. The exception is the currency settings' row, which blocosEDefinicoes
// expects to find already there.
testsupport::EmpresaPorTipo empresas;

// A row of each tab as typed (list cells by their stored value), and the name typed over it.
QStringList amostra(int tab)
{
    // Indexed by tab number, with the cells in the order of the tab's columns, so a row moved or a
    // cell left out tests the wrong column. The apostrophes, decimal commas and dd-MM-yyyy dates
    // are deliberate input for the conversions checked in cadaSeparador.
    static const QList<QStringList> a = {
        {"7", "Armazém 'B'"},
        {"7", "Banco d'Ouro"},
        {"4700", "Braga"},
        {"7", "90 dias", "90"},
        {"77", "FT", "Factura", "S"},
        {"E7", "P", "12,5"},
        {"7", "Ferragens", "0", "ferro.jpg"},
        {"7", "Metais", "metal.jpg"},
        {"1", "7111", "7171", "7181", "CC1"},
        {"7", "M07"},
        {"7", "Cheque"},
        {"7", "Avião"},
        {"7", "Libra", "0,85", "14-12-2026", "2"},
        {"7", "Espanha", "ES"},
        {"7", "23", "IVA", "PT", "NOR", "Normal", "31-12-2030", "23"},
        {"X", "Externos", "1", "0", "O", "221"},
        {"7", "CX", "12"},
        {"7", "Ana", "2,5"},
        {"7", "Norte"},
    };
    // at() asserts on an index past the end, so a tab added to the services needs its sample row
    // here too.
    return a.at(tab);
}

// The cells stay text inside the QVariant, as from a keyboard: turning "12,5" into a number or
// "14-12-2026" into a date is left to the insert under test.
QVariantList variantes(const QStringList& l)
{
    QVariantList r;
    for (const QString& s : l)
        r << s;
    return r;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a _data companion once for
// each row that companion adds. As Q_OBJECT stands in a source file, the .moc include at the end
// must follow the class, or its meta-object code is not built.
class TstTabelasAuxiliares : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, after the last test, when the tests' local QSqlDatabase copies have
    // gone out of scope.
    void cleanupTestCase() { empresas.fecha(); }

    void instrucoes_data()
    {
        // Names and types here must match the QFETCH lines of instrucoes, which looks the columns
        // up by name while running.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("sql");
        QTest::newRow("warehouses by code") << 0 << 0 << "SELECT * FROM vrelarm ORDER BY ARZ_COD";
        QTest::newRow("postal codes by place") << 2 << 1 << "SELECT * FROM vrelcpl ORDER BY CPL_LOCAL";
        QTest::newRow("families by group") << 6 << 2 << "SELECT * FROM vrelfam ORDER BY grupo";
        // An empty statement is the expected answer for a column that cannot be sorted, not a
        // missing value.
        QTest::newRow("families' picture: no order") << 6 << 3 << "";
        QTest::newRow("accounts' cost centre") << 8 << 4 << "SELECT * FROM vrelfpc ORDER BY FPC_CCusto";
        // The comparison is exact, letter case included: some tabs write ORDER BY and others order
        // by, and evening them out in the service would fail these rows.
        QTest::newRow("exemptions in lower case") << 9 << 1 << "SELECT * FROM vrelisiva order by ISIVA_TER";
        QTest::newRow("currencies' rate: no order") << 12 << 2 << "";
        QTest::newRow("countries by code") << 13 << 2 << "SELECT * FROM vrelpai order by PAISES_ABR";
        QTest::newRow("VAT type: no order") << 14 << 2 << "";
        QTest::newRow("contact POC account: no order") << 15 << 5 << "";
        QTest::newRow("units by count") << 16 << 2 << "SELECT * FROM vreluni order by UNI_UNIDADE";
        QTest::newRow("zones by name") << 18 << 1 << "SELECT * FROM vrelzon order by ZONAS_TER";
        // Tab 0 has two columns, so column 7 does not exist. The service must answer with an empty
        // statement rather than index past its list.
        QTest::newRow("out of range column") << 0 << 7 << "";
    }
    void instrucoes()
    {
        QFETCH(int, tab);
        QFETCH(int, coluna);
        QFETCH(QString, sql);
        QCOMPARE(TA::instrucao(tab, coluna), sql);
        // Ties the two functions together: a column counts as sortable exactly when it has a
        // statement.
        QCOMPARE(TA::ordenavel(tab, coluna), !sql.isEmpty());
    }

    void listasFixas()
    {
        const QList<TA::Entrada> paises = TA::entradasFixas(TA::Lista::Paises);
        // Positions 0 to 245 hold the country codes, and the last two entries are "Desconhecido"
        // and one with an empty text: 246 + 2 = 248.
        QCOMPARE(paises.size(), 248);
        QCOMPARE(paises.first().valor.toString(), QStringLiteral("AF"));
        QCOMPARE(paises.at(1).valor.toString(), QStringLiteral("AX"));
        QCOMPARE(paises.at(245).valor.toString(), QStringLiteral("ZW"));
        QCOMPARE(paises.at(246).texto, QStringLiteral("Desconhecido"));
        QCOMPARE(paises.at(247).texto, QString());
        QStringList codigos;
        for (const TA::Entrada& e : paises)
            codigos << e.valor.toString();
        // A set drops duplicates, so 248 distinct values prove that no code is repeated and that
        // the two closing entries also have stored values of their own.
        QCOMPARE(QSet<QString>(codigos.begin(), codigos.end()).size(), 248);
        // Pins which state of the ISO country codes the list follows: Serbia and Montenegro
        // already apart (RS, ME, no CS), the Netherlands Antilles still whole (AN, no BQ, CW or
        // SX). Bringing the list up to date means changing both loops and the counts above.
        for (const char* c : {"AN", "PT", "RS", "ME", "BL", "MF"})
            QVERIFY2(codigos.contains(QLatin1String(c)), c);
        for (const char* c : {"BQ", "CW", "SX", "SS", "CS"})
            QVERIFY2(!codigos.contains(QLatin1String(c)), c);
        const QList<TA::Entrada> iva = TA::entradasFixas(TA::Lista::CodigoIva);
        // Compares the whole entry, stored value first and shown text second, so swapping the two
        // would be noticed.
        QCOMPARE(iva.at(1), (TA::Entrada{QStringLiteral("INT"), QString::fromUtf8("Intermédia")}));
    }

    // Each tab: a row inserted, read back in the tab's order, changed (its name), deleted.
    void cadaSeparador_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tab");
        // Crosses every database type with every tab. The row's name carries the type and the
        // table's name, so a failure tells at once which pair broke.
        for (const QString& tipo : testsupport::EmpresaPorTipo::tipos())
            for (int t = 0; t < TA::kSeparadores; ++t)
                QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + TA::tabela(t).nome)) << tipo << t;
    }
    void cadaSeparador()
    {
        QFETCH(QString, tipo);
        QFETCH(int, tab);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        const TA::Tabela& t = TA::tabela(tab);
        // Starts from an empty table, so that the counts of 1 and then 0 below are exact whatever
        // rows were there before.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM ") + t.nome);
        const QStringList linha = amostra(tab);
        // The loop further down indexes the sample by the table's columns, so the two sizes must
        // agree before anything is inserted.
        QCOMPARE(linha.size(), t.colunas.size());

        // The insert returns the new row's key. The test has to take it from here, since in tables
        // keyed by the row number the key is not among the typed cells.
        const ResultadoDe<QVariantList> chave = TA::insere(db, tab, variantes(linha));
        OVINTRA_VERIFICA(chave);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM ") + t.nome), 1);
        ResultadoDe<std::vector<QVariantList>> lidas = TA::le(db, tab, 0, 0, 100);
        OVINTRA_VERIFICA(lidas);
        QCOMPARE(lidas->size(), size_t(1));
        const QVariantList lida = lidas->front();
        // A row read back holds the column cells followed by its key values. For tab 0 that is two
        // cells and one key value, three in all, with the key from index 2 on; it must equal the
        // key the insert returned.
        QCOMPARE(lida.size(), t.colunas.size() + t.chave.size());
        QCOMPARE(lida.mid(t.colunas.size()), *chave);
        // Texts and lists as typed, numbers and dates by value.
        for (int c = 0; c < t.colunas.size(); ++c) {
            const QString esperado = linha.at(c);
            const QVariant v = lida.at(c);
            // The date is read in ISO form and cut to its first 10 characters, which drops a time
            // part if the database gives one: "2026-12-14T00:00:00" matches the typed
            // "14-12-2026".
            if (t.colunas.at(c).mostra == TA::Mostra::Data)
                QCOMPARE(QDate::fromString(v.toString().left(10), Qt::ISODate), QDate::fromString(esperado, "dd-MM-yyyy"));
            else if (t.colunas.at(c).mostra == TA::Mostra::Numero || t.colunas.at(c).mostra == TA::Mostra::Montante)
                QCOMPARE(v.toDouble(), QString(esperado).replace(',', '.').toDouble());
            else
                QCOMPARE(v.toString(), esperado);
        }

        // The name column changed (for the accounts' tab, its account).
        QVariantList novos = variantes(linha);
        // The new name has quotes, to test the update with them as well. Column 1 is not a free
        // text in every tab, so the two cases below replace it with a value that a number or a
        // list column accepts.
        novos[1] = QStringLiteral("Nv 'x'");
        if (t.colunas.at(1).mostra == TA::Mostra::Numero)
            novos[1] = QStringLiteral("5");
        // A list column takes the stored value of one of its entries, not its text. This works
        // only for fixed lists, as no database is passed to entradasFixas.
        if (t.colunas.at(1).mostra == TA::Mostra::Lista)
            novos[1] = TA::entradasFixas(t.colunas.at(1).lista).last().valor;
        // The old key finds the row and the cells replace it whole. The key returned is the one
        // after the change, which can differ when a key cell was edited, so the delete below uses
        // it and not the insert's.
        const ResultadoDe<QVariantList> nova = TA::altera(db, tab, *chave, novos);
        OVINTRA_VERIFICA(nova);
        lidas = TA::le(db, tab, 1, 0, 100);
        OVINTRA_VERIFICA(lidas);
        QCOMPARE(lidas->size(), size_t(1));
        if (t.colunas.at(1).mostra == TA::Mostra::Numero)
            QCOMPARE(lidas->front().at(1).toDouble(), 5.0);
        else
            QCOMPARE(lidas->front().at(1).toString(), novos.at(1).toString());

        OVINTRA_VERIFICA(TA::elimina(db, tab, {*nova}));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM ") + t.nome), 0);
    }

    void recusas_data() { testsupport::linhasTiposBD(); }
    void recusas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelarm"));
        OVINTRA_VERIFICA(TA::insere(db, 0, {QStringLiteral("1"), QStringLiteral("Principal")}));
        OVINTRA_VERIFICA(TA::insere(db, 0, {QStringLiteral("2"), QStringLiteral("Loja")}));

        // A repeated key: refused in the user's words, naming the key, the table as it was; a
        // change to another row's key the same.
        const ResultadoDe<QVariantList> repetida = TA::insere(db, 0, {QStringLiteral("1"), QStringLiteral("Outro")});
        // recusado() is asserted rather than just a failed result, so the repeated key must be
        // reported as a refusal with a message for the user.
        QVERIFY(repetida.recusado());
        QCOMPARE(repetida.mensagem, QString::fromUtf8("Já existe um registo com Código \"1\" na tabela \"Armazéns\".\r"
                                                      "Este registo não foi gravado."));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelarm")), 2);
        // Row 2 is given code 1, which "Principal" already holds. The key passed is the row's
        // present one; the cells carry the new one.
        const ResultadoDe<QVariantList> mudada = TA::altera(db, 0, {qint64(2)}, {QStringLiteral("1"), QStringLiteral("Loja")});
        QVERIFY(mudada.recusado());
        QVERIFY(mudada.mensagem.startsWith(QString::fromUtf8("Já existe um registo com Código \"1\"")));
        // Row 1 must keep its name: the refused change may neither overwrite it nor merge the two
        // rows.
        QCOMPARE(valor(db, QStringLiteral("SELECT ARZ_NOME FROM vrelarm WHERE ARZ_COD = 1")).toString(), QStringLiteral("Principal"));

        // A code that is no number, a name longer than its field, a date that is none.
        QVERIFY(!TA::insere(db, 0, {QStringLiteral("abc"), QStringLiteral("X")}).ok);
        QVERIFY(!TA::insere(db, 0, {QStringLiteral("3.5"), QStringLiteral("X")}).ok);
        // 70000 is a whole number, unlike the two codes before it, and still fails: the value must
        // also fit the code's range.
        QVERIFY(!TA::insere(db, 0, {QStringLiteral("70000"), QStringLiteral("X")}).ok);
        // Code 3 is free and valid, so the name's 300 characters are the only reason left to fail.
        QVERIFY(!TA::insere(db, 0, {QStringLiteral("3"), QString(300, QLatin1Char('x'))}).ok);
        QVERIFY(!TA::insere(db, 12, {QStringLiteral("9"), QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("32-13-2026"), QStringLiteral("2")}).ok);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelarm")), 2);

        // A row another desk deleted.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelarm WHERE ARZ_COD = 2"));
        // The update finds no row with key 2 and must say so; reporting success would let the user
        // believe the change was saved.
        OVINTRA_RECUSA(TA::altera(db, 0, {qint64(2)}, {QStringLiteral("2"), QStringLiteral("Loja")}),
                       QString::fromUtf8("Este registo já não existe: outro posto eliminou-o."));
    }

    // The tables keyed by the row number (postal codes, the currency settings) read in chunks
    // in a stable order, and the settings' row changed by its number.
    void blocosEDefinicoes_data() { testsupport::linhasTiposBD(); }
    void blocosEDefinicoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcpl"));
        // Only five codes for 25 rows: i = 0, 5, 10, 15 and 20 all get 4700. Sorting by code alone
        // leaves ties, and chunks read by separate queries could then repeat or skip rows unless
        // the order has a tie-breaker.
        for (int i = 0; i < 25; ++i)
            OVINTRA_VERIFICA(TA::insere(db, 2, {QString::number(4700 + i % 5), QStringLiteral("Local %1").arg(i, 2, 10, QLatin1Char('0'))}));
        QStringList vistas;
        // Starts at 0, 7, 14 and 21 and receives 7, 7, 7 and 4 rows; the short chunk ends the
        // loop. With a total divisible by 7, one more, empty chunk would end it.
        for (int inicio = 0;; inicio += 7) {
            const ResultadoDe<std::vector<QVariantList>> b = TA::le(db, 2, 0, inicio, 7);
            OVINTRA_VERIFICA(b);
            for (const QVariantList& l : *b)
                vistas << l.at(1).toString();
            if (b->size() < 7)
                break;
        }
        QCOMPARE(vistas.size(), 25);
        // 25 names read and 25 distinct: no row came twice, so none was missed.
        QCOMPARE(QSet<QString>(vistas.begin(), vistas.end()).size(), 25);
        QCOMPARE(vistas.first(), QStringLiteral("Local 00"));

        const ResultadoDe<std::vector<QVariantList>> mda = TA::le(db, TA::kDefinicoesMoedas, 0, 0, 10);
        OVINTRA_VERIFICA(mda);
        QCOMPARE(mda->size(), size_t(1));
        // The settings have three cells, so the key starts at index 3.
        const QVariantList chave = mda->front().mid(3);
        // Three different values, so that two columns swapped in the update would show in the
        // count below.
        OVINTRA_VERIFICA(TA::altera(db, TA::kDefinicoesMoedas, chave, {qint64(2), qint64(1), qint64(0)}));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmda WHERE EURO_ACT = 2 AND EURO_MDA = 1 AND EURO_ESC = 0")), 1);

        // The lists read from the database start with the empty entry 0, by name.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelgrupos"));
        // By code Zinco (2) comes first, by name Aço (5) does, so the checks below tell the two
        // orders apart.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelgrupos (codgf, nomegf) VALUES (2, 'Zinco'), (5, 'Aço')"));
        const ResultadoDe<QList<TA::Entrada>> grupos = TA::entradas(db, TA::Lista::Grupos);
        OVINTRA_VERIFICA(grupos);
        QCOMPARE(grupos->size(), 3);
        QCOMPARE(grupos->at(0), (TA::Entrada{qint64(0), QString()}));
        QCOMPARE(grupos->at(1).texto, QString::fromUtf8("Aço"));
        QCOMPARE(grupos->at(2).valor.toLongLong(), 2);
    }

    // ---- Dynamic tables ----------------------------------------------------------------------

    void catalogo_data() { testsupport::linhasTiposBD(); }
    void catalogo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatoc"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatab"));
        // Three rows go in and two are stored, as the blank one in the middle is skipped without
        // an error.
        OVINTRA_VERIFICA(TD::gravaCatalogo(db, {{"1", "Cores d'Outono", "1", "2"}, {"", "", "", ""}, {"2", "Tamanhos", "2", "1"}}));
        ResultadoDe<std::vector<QStringList>> c = TD::catalogo(db);
        OVINTRA_VERIFICA(c);
        QCOMPARE(*c, (std::vector<QStringList>{{"1", "Cores d'Outono", "1", "2"}, {"2", "Tamanhos", "2", "1"}}));
        // Single-letter codes are accepted here because the fourth catalogue cell, the minimum
        // code length, is 1 for table 2.
        OVINTRA_VERIFICA(TD::gravaEntradas(db, 2, {{"P", "Pequeno", "0"}, {"G", "Grande", "1,5"}}));

        // A refused row (repeated code, no number) leaves the catalogue as it was.
        const std::vector<QStringList> mas[] = {
            {{"3", "A", "1", "1"}, {"3", "B", "2", "1"}},
            {{"3", "A", "x", "1"}},
            {{"", "A", "1", "1"}},
            {{"3", QString(51, QLatin1Char('n')), "1", "1"}},
        };
        // In turn: a repeated code, a cell that is no number, a missing code in a row otherwise
        // filled in, and a name of 51 characters.
        for (const std::vector<QStringList>& m : mas) {
            const Resultado r = TD::gravaCatalogo(db, m);
            QVERIFY(r.recusado());
            // A save replaces the whole catalogue, so the count also shows that the old rows were
            // not cleared before the refusal. In the first case, keeping the good row "A" alone
            // would give 1, not 2.
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatoc")), 2);
        }

        // A table removed keeps its entries; added again with its code it shows them.
        OVINTRA_VERIFICA(TD::gravaCatalogo(db, {{"1", "Cores d'Outono", "1", "2"}}));
        // Leaving table 2 out of the save removes it from dynatoc only; its rows in dynatab stay,
        // linked by codtab.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatab WHERE codtab = 2")), 2);
        // The code alone ties the entries to their table: table 2 returns under another name and
        // still finds them.
        OVINTRA_VERIFICA(TD::gravaCatalogo(db, {{"1", "Cores d'Outono", "1", "2"}, {"2", "Medidas", "2", "1"}}));
        const ResultadoDe<std::vector<QVariantList>> en = TD::entradas(db, 2);
        OVINTRA_VERIFICA(en);
        QCOMPARE(en->size(), size_t(2));
        QCOMPARE(en->front().at(0).toString(), QStringLiteral("G"));

        // Null fields come back as 0 and the empty text.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO dynatoc (codt) VALUES (9)"));
        c = TD::catalogo(db);
        OVINTRA_VERIFICA(c);
        // Code 9 is the highest and yet comes first, so the catalogue is not read in code order.
        QCOMPARE(c->front(), (QStringList{"9", "", "0", "0"}));
        const ResultadoDe<QList<TD::Tabela>> t = TD::tabelas(db);
        OVINTRA_VERIFICA(t);
        QCOMPARE(t->size(), 3);
    }

    void entradas_data() { testsupport::linhasTiposBD(); }
    void entradas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatoc"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM dynatab"));
        OVINTRA_VERIFICA(TD::gravaCatalogo(db, {{"4", "Cores", "1", "2"}}));
        // Covers both decimal marks, a blank row to skip and a row with a code but no price, which
        // is kept: four rows in, three stored.
        OVINTRA_VERIFICA(TD::gravaEntradas(db, 4, {{"AZ", "Azul 'céu'", "12.5"}, {"VM", "Vermelho", "12,5"}, {"", "", ""}, {"BR", "Branco", ""}}));
        QCOMPARE(valor(db, QStringLiteral("SELECT preco FROM dynatab WHERE cod = 'AZ'")).toDouble(), 12.5);
        QCOMPARE(valor(db, QStringLiteral("SELECT preco FROM dynatab WHERE cod = 'VM'")).toDouble(), 12.5);
        QCOMPARE(valor(db, QStringLiteral("SELECT nome FROM dynatab WHERE cod = 'AZ'")).toString(), QString::fromUtf8("Azul 'céu'"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatab WHERE codtab = 4")), 3);
        ResultadoDe<std::vector<QVariantList>> en = TD::entradas(db, 4);
        OVINTRA_VERIFICA(en);
        QCOMPARE(en->at(0).at(1).toString(), QString::fromUtf8("Azul 'céu'"));   // by name
        // Branco was saved last but is second by name, and its empty price reads as 0.
        QCOMPARE(en->at(1).at(2).toDouble(), 0.0);

        // Refused rows: the entries stay as they were.
        const std::vector<QStringList> mas[] = {
            {{"AZ", "A", "1"}, {"AZ", "B", "2"}},
            {{"AZ", "A", "doze"}},
            {{"A", "Curto", "1"}},
            {{"", "Sem código", "1"}},
        };
        // In turn: a repeated code, a price in words, a code of one character where table 4 asks
        // for two, and a filled row without a code.
        for (const std::vector<QStringList>& m : mas) {
            QVERIFY(TD::gravaEntradas(db, 4, m).recusado());
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM dynatab WHERE codtab = 4")), 3);
        }

        // The code's length against the table's size.
        OVINTRA_RECUSA(TD::verificaCodigo(db, 4, QStringLiteral("A")),
                       QString::fromUtf8("Não introduziu um número de caracteres suficiente!"));
        // The table's size is a minimum, not an exact length: with size 2, "A" is refused while
        // "AB" and "ABC" pass.
        OVINTRA_VERIFICA(TD::verificaCodigo(db, 4, QStringLiteral("AB")));
        OVINTRA_VERIFICA(TD::verificaCodigo(db, 4, QStringLiteral("ABC")));
        // Table 99 is not in the catalogue, so there is no size to compare with and even an empty
        // code passes. A success here therefore does not mean that the table exists.
        OVINTRA_VERIFICA(TD::verificaCodigo(db, 99, QString()));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTabelasAuxiliares)

} // namespace tst_tabelasauxiliares

#include "tst_tabelasauxiliares.moc"
