// The stock inventory report: the worked average-cost sequences, the signed quantities of each
// movement type and quantity effect, transfers by warehouse, the start at the last closing that
// is not cancelled (closings of several warehouses adding up), the monthly period, the four
// valuations, the article rows the limits and zeros hide while the totals keep them, family
// and group totals, and ranges with an apostrophe. The database cases run on SQLite and
// MariaDB, the article rows with number and GUID keys. OVINTRA_USES_MARIADB
#include "StockTeste.h"

#include "data/listagens/Inventario.h"
#include "platform/relatorios/Exportacao.h"
#include "support/EmpresaTeste.h"
#include "support/FolhaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace tst_inventario {

using namespace testestock;
using namespace Listagens;

namespace {

// Every date of the scenarios and filters falls in 2024, so a month and a day are enough to
// compare them.
QDate d(int m, int dia) { return QDate(2024, m, dia); }

// An entry type whose quantity effect subtracts (a return to the supplier).
constexpr int kEntradaSubtrai = 39;

// Stores the document types, families and articles that each scenario builds on. It has to run
// before the first document goes in, because the documents refer to these types and to article A1,
// A2 or B1.
void artigos(QSqlDatabase db)
{
    // The shared types come first; the INSERT below then adds type 39, an entry whose quantity
    // effect 'S' makes it take stock out.
    defineTipos(db);
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_QTDSTK, "
                                        "DOC_VALSTK, DOC_PRMSTK) VALUES (?, 'E', 'Devolução a fornecedor', 'DF', 'S', "
                                        "'S', 'N')"),
                         {kEntradaSubtrai});
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelgrupos (codgf, nomegf) VALUES (1, 'Bebidas')"));
    testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA, grupo) VALUES (2, 'Vinhos', 1)"));
    // Family 1 is updated, not inserted, so it must already be in the database. With both families
    // in group 1, the group total has to span A1, A2 and B1.
    testsupport::executa(db, QStringLiteral("UPDATE vrelfam SET grupo = 1 WHERE COD_FAMILIA = 1"));
    // The minimum is a QVariant so that an article can have none at all: A2 stores Null, which is
    // a different case from the 0 of B1 and the 100 of A1.
    struct A { const char* cod; const char* nome; int fam; double prcf, prc1; QVariant min; };
    // ART_PRCF and ART_PRC1 differ from each other and, for A1, from the purchase prices of the
    // scenarios. A row valued by the wrong rule therefore shows a different figure: for A1, 4 is
    // the fixed cost and 9.5 the retail price.
    const A as[] = {{"A1", "Água d'Ouro", 1, 4, 9.5, 100}, {"A2", "Bolacha", 1, 2, 3, QVariant()},
                    {"B1", "Vinho tinto", 2, 1, 2, 0}};
    // The names go through fromUtf8 because of the accent in "Água"; fromLatin1 would turn it into
    // two wrong characters.
    for (const A& a : as)
        testsupport::executa(db,
                             QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM, ART_UNI, ART_PRCF, ART_PRC1, "
                                            "ART_STKMIN, ART_STKREP, TipoA) VALUES (?, ?, ?, 1, ?, ?, ?, 5, 0)"),
                             {QString::fromLatin1(a.cod), QString::fromUtf8(a.nome), a.fam, a.prcf, a.prc1, a.min});
}

// Builds a document for an article other than the one doc() puts in its line. It changes the first
// line only, so it relies on doc() having created one.
Documento docArt(int tipo, const QString& numero, const QDate& data, const QString& artigo, double q, double preco)
{
    Documento x = doc(tipo, numero, data, q, preco);
    x.linhas[0].artigo = artigo;
    return x;
}

// Fills an open company with the articles and then the documents of the named scenario. The name
// must match one of the branches exactly: an unknown name raises no error and leaves the articles
// without any movement.
void cenario(QSqlDatabase db, const QString& nome, bool guid = false)
{
    artigos(db);
    if (nome == QLatin1String("medio")) {
        // 10 x 5 + 10 x 7 = 120 over 20 units, an average of 6. The last entry price is 7, so the
        // average and the last cost can be told apart.
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);
        insere(db, doc(Entrada, QStringLiteral("2"), d(1, 15), 10, 7), guid);
    } else if (nome == QLatin1String("medio com saida")) {
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);
        // The exit comes between the two entries and its own price of 9 must not count. It leaves
        // 5 units worth 25; the entry of 10 x 7 then gives 95 / 15 = 6.333. Were the exit applied
        // last, the average would be 6.
        insere(db, doc(Saida, QStringLiteral("2"), d(1, 12), 5, 9), guid);
        insere(db, doc(Entrada, QStringLiteral("3"), d(1, 15), 10, 7), guid);
    } else if (nome == QLatin1String("sinais")) {
        // Quantities end at 10 - 3 + 2 - 4 = 5. The customer's return carries a price of 9, yet
        // the expected average stays at 5, so that price must not enter the cost.
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);       // +10
        insere(db, doc(Venda, QStringLiteral("2"), d(1, 11), 3, 9), guid);         // -3
        insere(db, doc(Devolucao, QStringLiteral("3"), d(1, 12), 2, 9), guid);     // +2: a return from a customer
        insere(db, doc(kEntradaSubtrai, QStringLiteral("4"), d(1, 13), 4, 5), guid);   // -4
        insere(db, doc(Encomenda, QStringLiteral("5"), d(1, 14), 50, 5), guid);    // orders move nothing
    } else if (nome == QLatin1String("transferencia")) {
        Documento e = doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5);
        // The goods enter warehouse 2 and 4 of them go on to warehouse 3, which leaves 6 and 4.
        // Over all warehouses the transfer cancels out and 10 remain.
        e.armazem = 2;
        insere(db, e, guid);
        Documento t = doc(Transf, QStringLiteral("2"), d(1, 11), 4, 5);
        t.armazem = 2;
        t.armazem2 = 3;
        insere(db, t, guid);
    } else if (nome == QLatin1String("fechos")) {
        // This purchase precedes the closings, so it counts only in a report dated before 1 March;
        // after that the closing quantities stand in its place.
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);
        Documento f1 = doc(Fecho, QStringLiteral("F1"), d(3, 1), 40, 4);
        Documento f2 = doc(Fecho, QStringLiteral("F2"), d(3, 1), 10, 4);
        f2.armazem = 2;                                                      // a closing per warehouse: they add up
        insere(db, f1, guid);
        insere(db, f2, guid);
        insere(db, doc(Venda, QStringLiteral("2"), d(3, 1), 20, 9), guid);        // on the closing's day: inside it
        insere(db, doc(Venda, QStringLiteral("3"), d(3, 2), 10, 9), guid);
        Documento anulado = doc(Fecho, QStringLiteral("F3"), d(6, 1), 999, 1);
        // The mark cancels the closing. If it were still taken as the start, the report of 30 June
        // would begin from 999 units at 1.
        anulado.marca = 1;
        insere(db, anulado, guid);
        // The only movement that counts in June, which makes it the whole of the monthly report: 5
        // units at 6.
        insere(db, doc(Compra, QStringLiteral("4"), d(6, 2), 5, 6), guid);
        insere(db, doc(Fecho, QStringLiteral("F4"), d(7, 1), 1, 1), guid);       // after the report date
    } else if (nome == QLatin1String("descontos")) {
        Documento c = doc(Compra, QStringLiteral("1"), d(1, 10), 10, 10);
        c.linhas[0].desc1 = 10;
        c.linhas[0].desc2 = 10;                                              // 10 -> 9 -> 8.1
        insere(db, c, guid);
        // The update has no WHERE, so its place matters: it runs while only the first document is
        // stored. With the second discount Null the unit cost is 9 and not 8.1, giving (10 x 9 +
        // 10 x 3) / 20 = 6.
        testsupport::executa(db, QStringLiteral("UPDATE vrellinstk SET DESC2_LS = NULL"));   // empty: 0 -> 9
        Documento semCambio = doc(Compra, QStringLiteral("2"), d(1, 11), 10, 3);
        semCambio.cambio = 0;                                                // a rate of 0 counts as 1
        insere(db, semCambio, guid);
    } else if (nome == QLatin1String("series")) {
        // Serial A receives 10 at 4 and gives up 5; serial B receives 5 at 7. The exit is the last
        // by date but belongs to the first serial, so walking by date or by serial leads to
        // different averages.
        Documento a = doc(Compra, QStringLiteral("1"), d(1, 10), 10, 4);
        a.linhas[0].serie = QStringLiteral("A");
        insere(db, a, guid);
        Documento b = doc(Compra, QStringLiteral("2"), d(2, 10), 5, 7);
        b.linhas[0].serie = QStringLiteral("B");
        insere(db, b, guid);
        Documento saida = doc(Saida, QStringLiteral("3"), d(3, 10), 5, 9);
        saida.linhas[0].serie = QStringLiteral("A");
        insere(db, saida, guid);
    } else if (nome == QLatin1String("mesmo nome")) {
        // Gives A1 the name of A2. Ordered by name and date, the lines then run A1, A2, A1, and a
        // listing that breaks on the name alone, or on each change of article, would merge or
        // split the rows.
        testsupport::executa(db, QStringLiteral("UPDATE vrelart SET ART_NOME = 'Bolacha' WHERE ART_COD = 'A1'"));
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);
        insere(db, docArt(Compra, QStringLiteral("2"), d(1, 11), QStringLiteral("A2"), 4, 2.5), guid);
        insere(db, doc(Compra, QStringLiteral("3"), d(1, 12), 10, 5), guid);
    } else if (nome == QLatin1String("familias")) {
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);                          // A1 10 x 5
        insere(db, docArt(Compra, QStringLiteral("2"), d(1, 10), QStringLiteral("A2"), 4, 2.5), guid);   // A2 4 x 2.5
        insere(db, docArt(Compra, QStringLiteral("3"), d(1, 10), QStringLiteral("B1"), 2, 3), guid);     // B1 2 x 3
        insere(db, docArt(Compra, QStringLiteral("4"), d(1, 11), QStringLiteral("B1"), 2, 3), guid);
        // Takes B1 from 4 units to 0, while its average of 3 remains. This is the article that the
        // listing hides unless zeros are asked for.
        insere(db, docArt(Venda, QStringLiteral("5"), d(1, 12), QStringLiteral("B1"), 4, 9), guid);     // B1 at 0
    } else if (nome == QLatin1String("mesmo numero")) {
        // Two entries of one day with the same movement type and number text (two entry types,
        // each numbering on its own), the second stored later at a higher price: whichever way
        // the keys sort, it is the later one.
        testsupport::executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_QTDSTK, "
                                                "DOC_VALSTK, DOC_PRMSTK) VALUES (40, 'E', 'Entrada 2', 'E2', 'A', 'A', 'A')"));
        // Type 40 has to exist before its document is stored. The two prices give 4 as the last
        // cost and 3.5 as the average, so only the last cost depends on which entry is taken as
        // the later.
        insere(db, doc(Entrada, QStringLiteral("2024000001"), d(1, 10), 10, 3), guid);
        insere(db, doc(40, QStringLiteral("2024000001"), d(1, 10), 10, 4), guid);
    }
}

// The filter that the database tests start from, each then setting just what it checks. What is
// not set here keeps the defaults of FiltroInventario, and the detailed and totals tests count on
// those for the average cost and all warehouses.
FiltroInventario filtroBase()
{
    FiltroInventario f;
    f.data = d(6, 30);
    f.moedaActiva = 1;
    f.cambioActivo = 1;
    f.empresa = QStringLiteral("Empresa de teste");
    f.hoje = d(6, 30);
    return f;
}

// The text lines of every page.
QStringList linhasDe(const Relatorios::Documento& doc)
{
    // The pages are joined in order into one list, so a row is found whichever page it falls on.
    QStringList r;
    for (int i = 0; i < doc.paginas(); ++i)
        r << Relatorios::Exportacao::linhasTexto(doc, i);
    return r;
}

// The line that begins with a text, its blanks squeezed; empty when none.
QString linha(const QStringList& ls, const QString& inicio)
{
    // Returns the first match only. Squeezing the blanks makes the comparison independent of
    // column widths, which is why the expected texts have single spaces between columns.
    for (const QString& l : ls) {
        const QString s = l.simplified();
        if (s.startsWith(inicio))
            return s;
    }
    return {};
}

} // namespace

// Each slot runs once per row of the slot of the same name ending in _data, and every database run
// creates its own company, so no row sees the documents of another.
class TstInventario : public QObject {
    Q_OBJECT
private slots:
    void quantidades_data()
    {
        // The column names and types must match the QFETCH calls of quantidades(), and each row
        // must stream its values in this order.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("efeito");
        QTest::addColumn<int>("armazem");
        QTest::addColumn<double>("esperado");
        const int todos = kTodosArmazensInventario;
        // All rows move 5 units. Effect "A" keeps the natural sign of the type, "S" reverses it
        // and "N" cancels it: a sale is -5, its return with "S" is +5.
        QTest::newRow("entry adds") << QStringLiteral("E") << QStringLiteral("A") << todos << 5.0;
        QTest::newRow("entry that subtracts") << QString::fromUtf8("C") << QString::fromUtf8("S") << todos << -5.0;
        QTest::newRow("opening") << QString::fromUtf8("A") << QString::fromUtf8("A") << todos << 5.0;
        QTest::newRow("sale") << QString::fromUtf8("V") << QString::fromUtf8("A") << todos << -5.0;
        QTest::newRow("return of a sale") << QString::fromUtf8("S") << QString::fromUtf8("S") << todos << 5.0;
        QTest::newRow("no effect") << QString::fromUtf8("V") << QString::fromUtf8("N") << todos << 0.0;
        // The transfer goes from warehouse 2 to 3, so the sign depends on the warehouse asked for:
        // -5 in 2, +5 in 3, and 0 in warehouse 4 or over all of them.
        QTest::newRow("transfer, warehouse left") << QString::fromUtf8("T") << QString::fromUtf8("A") << 2 << -5.0;
        QTest::newRow("transfer, warehouse entered") << QString::fromUtf8("T") << QString::fromUtf8("A") << 3 << 5.0;
        QTest::newRow("transfer, all warehouses") << QString::fromUtf8("T") << QString::fromUtf8("A") << todos << 0.0;
        QTest::newRow("transfer, other warehouse") << QString::fromUtf8("T") << QString::fromUtf8("A") << 4 << 0.0;
        QTest::newRow("order") << QString::fromUtf8("N") << QString::fromUtf8("A") << todos << 0.0;
    }
    void quantidades()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, efeito);
        QFETCH(int, armazem);
        QFETCH(double, esperado);
        // Adding 0.0 turns a negative zero into a plain zero and leaves other values as they are.
        QCOMPARE(quantidadeInventario(tipo, efeito, 5, 2, 3, armazem) + 0.0, esperado);
    }

    // The article row of A1 (or of the article named) for a scenario and filter.
    void linhas_data()
    {
        // The valuation travels as a number that linhas() casts to the enum: 0 average cost, 1
        // last cost, 2 fixed cost, 3 retail price 1. Reordering the enum would change what these
        // rows test.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("cenario");
        QTest::addColumn<int>("valorizacao");
        QTest::addColumn<int>("armazem");
        QTest::addColumn<bool>("mensal");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("esperado");
        // With number and GUID keys alike (GUID keys that sort the other way round from the order
        // the documents were entered in): the same figures.
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true}) {
            // Fills the first two columns, so each call streams only the remaining six, from the
            // scenario on. The key kind is part of the row's name, which keeps the number and GUID
            // runs apart in the results.
            auto row = [&](const char* nome) -> QTestData& {
                return QTest::newRow(qPrintable(t + (guid ? QStringLiteral("/guid: ") : QStringLiteral(": ")) + QLatin1String(nome)))
                       << t << guid;
            };
            const int todos = kTodosArmazensInventario;
            row("average 5 then 6") << QString::fromUtf8("medio") << 0 << todos << false << d(6, 30) << QString::fromUtf8("A1 Água d'Ouro UN 20,000 6,000 120,00 EUR");
            // The value comes from the rounded unit cost: 15 x 6.333 = 94.995, shown as 95,00.
            row("exit between: 6.333") << QString::fromUtf8("medio com saida") << 0 << todos << false << d(6, 30)
                                       << QString::fromUtf8("A1 Água d'Ouro UN 15,000 6,333 95,00 EUR");
            // The last cost is the 7 of the entry of 15 January; the exit's price of 9 does not
            // replace it.
            row("last cost") << QString::fromUtf8("medio com saida") << 1 << todos << false << d(6, 30)
                             << QString::fromUtf8("A1 Água d'Ouro UN 15,000 7,000 105,00 EUR");
            // The article's ART_PRCF of 4 applies whatever the purchases cost: 20 x 4 = 80. Retail
            // price 1 does the same with ART_PRC1.
            row("fixed cost") << QString::fromUtf8("medio") << 2 << todos << false << d(6, 30) << QString::fromUtf8("A1 Água d'Ouro UN 20,000 4,000 80,00 EUR");
            row("retail price 1") << QString::fromUtf8("medio") << 3 << todos << false << d(6, 30) << QString::fromUtf8("A1 Água d'Ouro UN 20,000 9,500 190,00 EUR");
            row("signs") << QString::fromUtf8("sinais") << 0 << todos << false << d(6, 30) << QString::fromUtf8("A1 Água d'Ouro UN 5,000 5,000 25,00 EUR");
            row("transfer, warehouse 2") << QString::fromUtf8("transferencia") << 0 << 2 << false << d(6, 30)
                                         << QString::fromUtf8("A1 Água d'Ouro UN 6,000 5,000 30,00 EUR");
            // Valued at fixed cost: 4 units x 4 = 16. Warehouse 3 has no purchase of its own, only
            // what the transfer brought in.
            row("transfer, warehouse 3") << QString::fromUtf8("transferencia") << 2 << 3 << false << d(6, 30)
                                         << QString::fromUtf8("A1 Água d'Ouro UN 4,000 4,000 16,00 EUR");
            row("transfer, all warehouses") << QString::fromUtf8("transferencia") << 0 << todos << false << d(6, 30)
                                            << QString::fromUtf8("A1 Água d'Ouro UN 10,000 5,000 50,00 EUR");
            // 40 + 10 at the closing, the sale of its day inside it, -10, the cancelled
            // closing skipped, +5 at 6.00: (40 x 4 + 30) / 45.
            row("closing start") << QString::fromUtf8("fechos") << 0 << todos << false << d(6, 30) << QString::fromUtf8("A1 Água d'Ouro UN 45,000 4,222 189,99 EUR");
            // Only closing F2 belongs to warehouse 2, and the later movements leave its 10 units
            // alone.
            row("closing of one warehouse") << QString::fromUtf8("fechos") << 2 << 2 << false << d(6, 30)
                                            << QString::fromUtf8("A1 Água d'Ouro UN 10,000 4,000 40,00 EUR");
            // On 28 February no closing has taken place yet, so the stock is built from the
            // January purchase.
            row("before the closing") << QString::fromUtf8("fechos") << 0 << todos << false << d(2, 28) << QString::fromUtf8("A1 Água d'Ouro UN 10,000 5,000 50,00 EUR");
            // A monthly report takes the movements of the report date's month and brings no
            // opening stock in: of the whole scenario, only the purchase of 2 June remains.
            row("monthly") << QString::fromUtf8("fechos") << 0 << todos << true << d(6, 30) << QString::fromUtf8("A1 Água d'Ouro UN 5,000 6,000 30,00 EUR");
            row("discounts, empty discount and rate") << QString::fromUtf8("descontos") << 0 << todos << false << d(6, 30)
                                                      << QString::fromUtf8("A1 Água d'Ouro UN 20,000 6,000 120,00 EUR");
            // Of two entries of one day with one number, the last cost is the one stored later.
            row("same number, last cost") << QString::fromUtf8("mesmo numero") << 1 << todos << false << d(6, 30)
                                          << QString::fromUtf8("A1 Água d'Ouro UN 20,000 4,000 80,00 EUR");
            row("same number, average") << QString::fromUtf8("mesmo numero") << 0 << todos << false << d(6, 30)
                                        << QString::fromUtf8("A1 Água d'Ouro UN 20,000 3,500 70,00 EUR");
            }
    }
    // Runs one scenario through the whole report and checks the printed row, the start of the
    // grand total and the exported sheet.
    void linhas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, cenario);
        QFETCH(int, valorizacao);
        QFETCH(int, armazem);
        QFETCH(bool, mensal);
        QFETCH(QDate, data);
        QFETCH(QString, esperado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        // The qualified name is needed: the fetched column cenario is a local variable that hides
        // the function of the same name.
        tst_inventario::cenario(empresa.bd(), cenario, guid);
        FiltroInventario f = filtroBase();
        f.valorizacao = ValorizacaoInventario(valorizacao);
        f.armazem = armazem;
        f.nomeArmazem = QStringLiteral("Armazém %1").arg(armazem);
        f.mensal = mensal;
        f.data = data;
        const auto doc = listagensteste::corre(relatorioInventario(empresa.bd(), f));
        QVERIFY(doc);
        const QStringList ls = linhasDe(*doc);
        // The blank after the code keeps a longer code that also begins with A1 from matching.
        QCOMPARE(linha(ls, QStringLiteral("A1 ")), esperado);
        const QString total = linha(ls, QStringLiteral("Total Geral:"));
        // Word 4, counted from 0, is the quantity, as in "A1 Água d'Ouro UN 20,000". This holds
        // because the article's name has exactly two words; a scenario that renames A1 would need
        // another index.
        QVERIFY2(total.startsWith(QStringLiteral("Total Geral: ") + esperado.section(QLatin1Char(' '), 4, 4)),
                 qPrintable(total));
        {
            // Exported to a spreadsheet, the values are numbers that add up to the total.
            QTemporaryDir pasta;
            // The helper returns a text describing what differs, and an empty one when the sheet
            // agrees. The temporary folder is removed with its file at the end of this block.
            const QString falha = folhateste::confereListagem(*doc, pasta.filePath(QStringLiteral("i.xlsx")), QStringLiteral("Total Geral:"), 1);
            QVERIFY2(falha.isEmpty(), qPrintable(falha));
        }
    }

    // The detailed listing: every line with its signed quantity, unit value and value.
    void detalhado_data() { testsupport::linhasTiposBD(); }
    // Uses number keys only and the exit scenario, where the average changes between lines.
    void detalhado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        cenario(empresa.bd(), QStringLiteral("medio com saida"));
        FiltroInventario f = filtroBase();
        f.tipo = TipoListagemInventario::Detalhado;
        const auto doc = listagensteste::corre(relatorioInventario(empresa.bd(), f));
        QVERIFY(doc);
        const QStringList ls = linhasDe(*doc);
        QCOMPARE(linha(ls, QStringLiteral("10-01-2024")), QStringLiteral("10-01-2024 T32 1 10,000 5,000 50,00"));
        // The exit is shown at the average reached, 5, and not at the 9 of its document: -5 x 5 =
        // -25.
        QCOMPARE(linha(ls, QStringLiteral("12-01-2024")), QStringLiteral("12-01-2024 T34 2 -5,000 5,000 -25,00"));
        // An entry also shows the average after it, 6.333 and not its price of 7. The three line
        // values therefore add up to 88.33, while the article row below gives 95.00, the stock at
        // its final average.
        QCOMPARE(linha(ls, QStringLiteral("15-01-2024")), QStringLiteral("15-01-2024 T31 3 10,000 6,333 63,33"));
        QVERIFY(linha(ls, QStringLiteral("Data Doc.")).startsWith(QStringLiteral("Data Doc. N.º Doc. Terceiro")));
        QCOMPARE(linha(ls, QStringLiteral("A1 ")), QStringLiteral("A1 Água d'Ouro UN 15,000 6,333 95,00 EUR"));
    }

    // By serial or location: the valuation walks serial A, then B; each serial row shows the
    // unit value reached at its last line, the article row the article's (55.00 where the
    // inventory by date gives 50.00); retail price 1 values at the article's price.
    void series_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("valorizacao");
        QTest::addColumn<QStringList>("esperados");
        for (const QString& t : testsupport::tiposBD()) {
            // Serial A ends with 5 x 4 = 20. Serial B adds 5 x 7 = 35, so the article holds 55
            // over 10 units, or 5.5, and B's row shows 5 x 5.5 = 27.50. The serial rows add up to
            // 47.50, so the article total cannot be taken from them.
            QTest::newRow(qPrintable(t + QStringLiteral(": average"))) << t << 0
                << QStringList{QString::fromUtf8("A1 A Água d'Ouro 5,000 4,000 20,00 EUR"),
                               QString::fromUtf8("A1 B Água d'Ouro 5,000 5,500 27,50 EUR"),
                               QStringLiteral("TOTAL ARTIGO 10,000 5,500 55,00 EUR"),
                               QStringLiteral("Total Geral: 10,000 5,500 55,00 EUR")};
            QTest::newRow(qPrintable(t + QStringLiteral(": retail price 1"))) << t << 3
                << QStringList{QString::fromUtf8("A1 A Água d'Ouro 5,000 9,500 47,50 EUR"),
                               QStringLiteral("TOTAL ARTIGO 10,000 9,500 95,00 EUR")};
        }
    }
    void series()
    {
        QFETCH(QString, tipo);
        QFETCH(int, valorizacao);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        cenario(empresa.bd(), QStringLiteral("series"));
        FiltroInventario f = filtroBase();
        // Switches to the listing by serial or location, which has its own title, checked below,
        // and its own row layout with the serial after the code.
        f.porLocal = true;
        f.valorizacao = ValorizacaoInventario(valorizacao);
        const auto doc = listagensteste::corre(relatorioInventario(empresa.bd(), f));
        QVERIFY(doc);
        const QStringList ls = linhasDe(*doc);
        QVERIFY(!linha(ls, QString::fromUtf8("Inventário Séries/Localizações")).isEmpty());
        // Each expected text has to begin some line; on failure the whole listing is printed with
        // it.
        for (const QString& e : esperados)
            QVERIFY2(!linha(ls, e).isEmpty(), qPrintable(e + QStringLiteral("\n") + ls.join(QLatin1Char('\n'))));
    }

    // Families and groups: totals of the article values, an average only where the quantity is
    // not 0; rows the limit, zeros or "Só totais" hide still count; the name range with an
    // apostrophe binds.
    void totais_data()
    {
        // Here "artigos" lists the codes whose rows must be printed, in order, and "esperados" the
        // texts that must appear somewhere. A hidden article is checked by being absent from the
        // first while the totals in the second stay the same.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("listar");
        QTest::addColumn<int>("listagem");
        QTest::addColumn<bool>("abaixo");
        QTest::addColumn<bool>("zeros");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QStringList>("artigos");
        QTest::addColumn<QStringList>("esperados");
        for (const QString& t : testsupport::tiposBD()) {
            auto row = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(t + QStringLiteral(": ") + QLatin1String(nome))) << t; };
            // A1 is worth 50 and A2 10: 60 over 14 units is 4.2857, shown as 4,290. The total
            // keeps the added 60.00 and is not 14 x 4.29 = 60.06. Family 2 holds only B1, at 0, so
            // its total is printed without an average although no article row appears.
            row("by family") << 2 << 0 << false << false << QString()
                             << QStringList{QStringLiteral("A1"), QStringLiteral("A2")}
                             << QStringList{QStringLiteral("Família: Diversos"), QStringLiteral("Total Família: 14,000 4,290 60,00 EUR"),
                                            QStringLiteral("Total Família: 0,000 0,00 EUR"),
                                            QStringLiteral("Total Geral: 14,000 4,290 60,00 EUR")};
            // Once listed, B1 still shows its last average of 3 beside a quantity and value of 0.
            row("zero article listed") << 2 << 0 << false << true << QString()
                                       << QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}
                                       << QStringList{QStringLiteral("B1 Vinho tinto UN 0,000 3,000 0,00 EUR")};
            row("by group") << 4 << 0 << false << false << QString() << QStringList{QStringLiteral("A1"), QStringLiteral("A2")}
                            << QStringList{QStringLiteral("Grupo: Bebidas"), QStringLiteral("Total Grupo: 14,000 4,290 60,00 EUR")};
            // A1 (10, minimum 100) and A2 (no minimum) are below; the totals still hold both.
            row("below the minimum") << 0 << 0 << true << false << QString()
                                     << QStringList{QStringLiteral("A1"), QStringLiteral("A2")}
                                     << QStringList{QStringLiteral("Total Geral: 14,000 4,290 60,00 EUR")};
            // An empty list of codes demands that no article row be printed at all.
            row("only totals") << 0 << 2 << false << false << QString() << QStringList{}
                               << QStringList{QStringLiteral("Total Geral: 14,000 4,290 60,00 EUR")};
            // Two articles of one name, their lines interleaved by date: one row each.
            row("same name") << 1 << 0 << false << false << QString()
                             << QStringList{QStringLiteral("A1"), QStringLiteral("A2")}
                             << QStringList{QStringLiteral("A1 Bolacha UN 20,000 5,000 100,00 EUR"),
                                            QStringLiteral("Total Geral: 24,000 4,580 110,00 EUR")};
            // Only the start of the range is set, and A1 has exactly that name, so the bound
            // itself must be included. B1 stays out of the rows because its quantity is 0.
            row("name range with an apostrophe") << 1 << 0 << false << false << QStringLiteral("Água d'Ouro")
                                                 << QStringList{QStringLiteral("A1"), QStringLiteral("A2")}
                                                 << QStringList{QStringLiteral("Total Geral: 14,000 4,290 60,00 EUR")};
        }
    }
    void totais()
    {
        QFETCH(QString, tipo);
        QFETCH(int, listar);
        QFETCH(int, listagem);
        QFETCH(bool, abaixo);
        QFETCH(bool, zeros);
        QFETCH(QString, de);
        QFETCH(QStringList, artigos);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        // Listing by name without a start of range is what selects the renamed articles. A new row
        // with those two settings gets that scenario too, and any other gets "familias".
        cenario(empresa.bd(), listar == 1 && de.isEmpty() ? QStringLiteral("mesmo nome") : QStringLiteral("familias"));
        FiltroInventario f = filtroBase();
        f.listar = ListarInventario(listar);
        f.tipo = TipoListagemInventario(listagem);
        f.abaixoLimite = abaixo;
        f.listaZeros = zeros;
        f.de = de;
        const auto doc = listagensteste::corre(relatorioInventario(empresa.bd(), f));
        QVERIFY(doc);
        const QStringList ls = linhasDe(*doc);
        // Collects the code of every article row in print order, repeats included, so an article
        // split into two rows or printed out of order fails the comparison.
        QStringList listados;
        for (const QString& l : ls) {
            const QString s = l.simplified();
            // An article row is recognised by its code as first word: A or B, one digit and a
            // blank. A code of another shape would go unnoticed. Being static, the expression is
            // built only once.
            static const QRegularExpression artigo(QStringLiteral("^[AB][0-9] "));
            if (artigo.match(s).hasMatch())
                listados << s.section(QLatin1Char(' '), 0, 0);
        }
        QCOMPARE(listados, artigos);
        // A text passes when it occurs anywhere in the raw listing or begins a line once its
        // blanks are squeezed. The second way is needed for totals, whose columns may be padded.
        for (const QString& e : esperados)
            QVERIFY2(ls.join(QLatin1Char('\n')).contains(e) || !linha(ls, e).isEmpty(), qPrintable(e + QStringLiteral("\n") + ls.join(QLatin1Char('\n'))));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstInventario)

} // namespace tst_inventario
#include "tst_inventario.moc"
