// The movements journal over a company on each database kind: the figures of a line (discounts
// in cascade, credits, cancelled documents, documents without a rate, the listing currency),
// the lines that enter (dates, type range, movement type, warehouses, lines without an article),
// the document's discount counted once in the total, and the page header.
// OVINTRA_USES_MARIADB
#include "data/listagens/DiarioMovimentos.h"
#include "platform/relatorios/Documento.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/FolhaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// Checks the journal on two levels: calculaLinhaDiarioMovimentos on lines made by hand, and
// relatorioDiarioMovimentos over a company filled by preparaDiaMov, whose drawn texts are read
// back by their position on the page. The report tests create a company of their own, so a change
// made by one is not seen by another. The expected lists and totals are worked out from the arrays
// in preparaDiaMov, and a row changed there moves figures in several tests. The metatype declared
// here lets a whole line travel as a test column, and has to stand at global scope.
Q_DECLARE_METATYPE(Listagens::LinhaDiarioMovimentos)

namespace tst_diariomovimentos {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using testsupport::executa;

// A document header to insert. The defaults describe an ordinary document: rate 1, not cancelled,
// currency 1, no discounts, warehouse 1. The rows are initialised by position, so a new field
// belongs at the end or the existing rows shift.
struct CabMov {
    int chave;
    int tipo;
    const char* numero;
    QDate data;
    double d1 = 0;
    // How many units of the document's currency make one of the base currency: 200.482 for
    // escudos, so amounts are divided by it. A rate of 0 stands for a document that has none.
    QVariant cambio = 1.0;
    int marca = 0;
    int moeda = 1;
    // Discount totals of the whole document, stored as given and not worked out from the lines.
    // The report shows their sum, so document 2 has 3 + 30.35 = 33.35.
    double dscfin = 0, dsclin = 0;
    // A second warehouse of 0 means none and is stored as NULL; only the transfer has one.
    int armazem = 1, armazem2 = 0;
};

// A document line, tied to its header by cab, which holds the CabMov chave.
struct LinMov {
    int cab;
    const char* artigo;   // nullptr: no article code
    double quantidade, preco;
    // Percentages taken one after the other, on top of the header's own d1.
    double d1 = 0, d2 = 0;
};

QDate marco(int dia)
{
    return QDate(2026, 3, dia);
}

// Types of four movements, a sales type between two sales types whose movement is a transfer,
// warehouses 1 to 3, two articles, and one document for each rule:
//   1 a credit note (-2 at 10, header 10 %, line 5 %: -17,10), discount 1,5 + 0,5;
//   2 three lines (two 10 % discounts; 12,345 %; a plain line), discount 33,35 once;
//   3 cancelled; 4 without a rate; 5 in escudos at 1000; 6 a transfer from 1 to 2;
//   7 a purchase in warehouse 3; 8 lines without an article only; 9 on the last day;
//   10 after the period.
bool preparaDiaMov(QSqlDatabase db)
{
    // The numbers matter as much as the types. 902 sits between two sales types, so a sales filter
    // cannot rely on the range alone. 1001 has no documents but closes the range used by the
    // tests: compared as text, "1001" sorts before "901" and the range would be empty.
    const struct {
        int cod;
        const char* tipo;
        const char* tipo2;
        const char* abrv;
        const char* nome;
    } ts[] = {{901, "V", "F", "FAC", "Factura"},
              {902, "T", "T", "TRF", "Transferência"},
              {903, "V", "C", "NC", "Nota de crédito"},
              {905, "C", "F", "VFA", "Compra"},
              {1001, "N", "E", "ENC", "Encomenda"}};
    for (const auto& t : ts)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                    "DOC_AUTONUM, DOC_MOVCCO) VALUES (?, ?, ?, ?, ?, 0, 'N', 0)"),
                     {t.cod, QString::fromLatin1(t.tipo), QString::fromLatin1(t.tipo2), QString::fromLatin1(t.abrv),
                      QString::fromUtf8(t.nome)}))
            return false;
    if (!executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Norte'), (3, 'Sul')")))
        return false;
    // Only A1 and B2 are created. The code ZZ9 used by one of the lines further down is therefore
    // a code with no article behind it.
    for (const auto& [c, n] : {std::pair{"A1", "Parafuso"}, std::pair{"B2", "Anilha"}})
        if (!testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(c), QString::fromLatin1(n))))
            return false;
    // Number "1" is used by four documents of different types, so a number alone does not identify
    // a document and the expected lists repeat it. Documents 3 and 4 carry discounts of 7 and 5
    // that must not reach the total, since one is cancelled and the other has no rate.
    const CabMov cs[] = {
        {1, 903, "1", marco(1), 10, 1.0, 0, 1, 1.5, 0.5},
        {2, 901, "1", marco(2), 0, 1.0, 0, 1, 3, 30.35},
        {3, 901, "2", marco(3), 0, 1.0, 1, 1, 7, 0},
        {4, 901, "3", marco(4), 0, 0.0, 0, 1, 5, 0},
        {5, 901, "4", marco(5), 0, 200.482, 0, 2, 200, 0},
        {6, 902, "1", marco(6), 0, 1.0, 0, 1, 0, 0, 1, 2},
        {7, 905, "1", marco(7), 0, 1.0, 0, 1, 0, 0, 3},
        {8, 901, "SEMART", marco(8)},
        {9, 901, "5", marco(31)},
        {10, 901, "6", QDate(2026, 4, 1)},
    };
    for (const CabMov& c : cs)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                    "NRCLI_S, NOME_CLIENTE_S, DESC1_S, DESC2_S, CAMBIO_S, MARCA_S, MOEDA_S, DSCFIN_TD, "
                                    "DSCLIN_TD, ARMAZEM_S, ARMAZEM_2) "
                                    "VALUES (?, ?, ?, ?, 'CLI', 7, 'Cliente', ?, 0, ?, ?, ?, ?, ?, ?, ?)"),
                     {c.chave, c.tipo, QString::fromLatin1(c.numero), c.data, c.d1, c.cambio, c.marca, c.moeda,
                      c.dscfin, c.dsclin, c.armazem,
                      c.armazem2 ? QVariant(c.armazem2) : QVariant(QMetaType::fromType<int>())}))
            return false;
    // Document 8 has three ways of lacking an article: an empty code, a NULL code and a code that
    // does not exist. None of its lines may be listed.
    const LinMov ls[] = {
        {1, "A1", 2, 10, 5},           {2, "A1", 1, 100, 10, 10}, {2, "B2", 1, 100, 12.345},
        {2, "A1", 2, 5},               {3, "A1", 5, 10},          {4, "B2", 3, 10},
        {5, "A1", 1, 1000},            {6, "A1", 4, 2.5},         {7, "B2", 1, 7},
        {8, "", 1, 1},                 {8, nullptr, 1, 1},        {8, "ZZ9", 1, 1},
        {9, "B2", 1, 1},               {10, "B2", 1, 1},
    };
    // Runs on across all the documents and is not reset, which still gives increasing line numbers
    // within a document: document 2 gets 2, 3 and 4.
    int n = 0;
    for (const LinMov& l : ls) {
        // The lines table repeats the date and the number of the document, so both are looked up
        // in the header array. Were they typed in twice, the copies could come to disagree.
        QDate data;
        for (const CabMov& c : cs)
            if (c.chave == l.cab)
                data = c.data;
        QString numero;
        for (const CabMov& c : cs)
            if (c.chave == l.cab)
                numero = QString::fromLatin1(c.numero);
        // Keeps nullptr and "" apart: the first is stored as a typed NULL, the second as an empty
        // text.
        const QVariant artigo = l.artigo ? QVariant(QString::fromLatin1(l.artigo)) : QVariant(QMetaType::fromType<QString>());
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                    "PRECO_LS, DESC1_LS, DESC2_LS, TIPTER_LS, NRCLI_LS, NRDOC_LS, DATA_DOC_LS) "
                                    "VALUES (?, ?, ?, 'Linha', ?, ?, ?, ?, 'CLI', 7, ?, ?)"),
                     {l.cab, ++n, artigo, l.quantidade, l.preco, l.d1, l.d2, numero, data}))
            return false;
    }
    return true;
}

// The filter that takes in everything preparaDiaMov puts in March; tests change single fields of
// it. temTipos has to be true or the report is refused, as semTipos shows, and hoje is fixed so
// that the print date does not depend on the day of the run.
FiltroDiarioMovimentos filtroDiaMov()
{
    FiltroDiarioMovimentos f;
    f.de = marco(1);
    f.ate = marco(31);
    f.temTipos = true;
    f.doTipo = 901;
    f.aoTipo = 1001;
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 12, 14);
    return f;
}

// The texts drawn on the line of the given occurrence of a text (same top), left to right.
QStringList linhaDiaMov(const Relatorios::Documento& doc, const QString& t, int ocorrencia = 0)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            // The counter goes down only on texts that match, because the earlier conditions end
            // the test first. With ocorrencia 1 the first match is passed over and the second is
            // used.
            if (c.tipo != Relatorios::Comando::Texto || c.texto != t || ocorrencia-- > 0)
                continue;
            QList<const Relatorios::Comando*> mesma;
            // Texts of one row may differ slightly in height through rounding, so tops less than
            // one unit apart count as the same row. Empty texts are dropped, so an empty cell
            // leaves no gap in the list.
            for (const Relatorios::Comando& o : cs)
                if (o.tipo == Relatorios::Comando::Texto && !o.texto.isEmpty() && qAbs(o.rect.top() - c.rect.top()) < 1)
                    mesma << &o;
            // The commands come in drawing order, which need not be the order of the columns.
            std::sort(mesma.begin(), mesma.end(), [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
            QStringList r;
            for (auto* o : mesma)
                r << o->texto;
            return r;
        }
    }
    return {};
}

// The document numbers listed, in order (the texts of the number column, 1350 twips right of
// the date's, below the column headings).
QStringList numerosDiaMov(const Relatorios::Documento& doc)
{
    QStringList r;
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        // Looked up again on each page, since the position of the column is measured from that
        // page's own "Data" heading.
        double x = -1, y = 0;
        for (const Relatorios::Comando& c : cs)
            if (c.tipo == Relatorios::Comando::Texto && c.texto == QLatin1String("Data")) {
                x = c.rect.left() + 1350;
                y = c.rect.top();
            }
        // The heading of the number column has the same left edge, so only texts below the
        // headings are taken.
        for (const Relatorios::Comando& c : cs)
            if (c.tipo == Relatorios::Comando::Texto && qAbs(c.rect.left() - x) < 1 && c.rect.top() > y)
                r << c.texto;
    }
    return r;
}

class TstDiarioMovimentos : public QObject {
    Q_OBJECT
private slots:
    // The expected texts have decimal commas, so the locale is set here and not left to the
    // machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void linhas_data()
    {
        QTest::addColumn<LinhaDiarioMovimentos>("linha");
        QTest::addColumn<bool>("escolhida");
        // Quantity, price and value are QVariant because a cell can hold a number, nothing at all,
        // or the text "Erro". The total and the discounts remain numbers in all of these cases.
        QTest::addColumn<QVariant>("quantidade");
        QTest::addColumn<QVariant>("preco");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("desconto");
        QTest::addColumn<double>("descontoTotal");
        // Builds a line from the few figures a case is about. The percentages fill descontos from
        // the start: two of the header, then two of the line, so {10, 0, 5} is 10 % on the
        // document and 5 % on the line. With 2 at 10 that gives 20, 18 and 17.10, and tipo2 "C"
        // turns the sign.
        const auto l = [](QVariant q, QVariant p, std::initializer_list<double> ds = {}, const char* tipo2 = "F",
                          QVariant cambio = 1.0, int casas = 2, QVariant fin = 0.0, QVariant lin = 0.0) {
            LinhaDiarioMovimentos e;
            e.tipo2 = QString::fromLatin1(tipo2);
            e.quantidade = q;
            e.preco = p;
            int i = 0;
            for (double d : ds)
                e.descontos[i++] = d;
            e.marca = 0;
            e.cambio = cambio;
            e.casas = casas;
            e.descontoFinanceiro = fin;
            e.descontoLinhas = lin;
            return e;
        };
        const QVariant erro(QStringLiteral("Erro"));
        // The active currency (rate 1, 2 places) with none chosen.
        QTest::newRow("credit note") << l(2.0, 10.0, {10, 0, 5}, "C", 1.0, 2, 1.5, 0.5) << false << QVariant(-2.0)
                                     << QVariant(10.0) << QVariant(-17.1) << -17.1 << -2.0 << -2.0;
        // The second 10 % applies to what the first one left: 100, 90, 81. Adding the percentages
        // would give 80.
        QTest::newRow("two 10 % take 19 %") << l(1.0, 100.0, {0, 0, 10, 10}) << false << QVariant(1.0) << QVariant(100.0)
                                            << QVariant(81.0) << 81.0 << 0.0 << 0.0;
        // The percentage itself is rounded to two places before it is used: 12.35 % of 100 leaves
        // 87.65, whereas 12.345 % would leave 87.655.
        QTest::newRow("12.345 % as 12.35 %") << l(1.0, 100.0, {12.345}) << false << QVariant(1.0) << QVariant(100.0)
                                             << QVariant(87.65) << 87.65 << 0.0 << 0.0;
        QTest::newRow("price to 4 places") << l(3.0, 1.23456, {}) << false << QVariant(3.0) << QVariant(1.2346)
                                           << QVariant(3.7) << 3.7 << 0.0 << 0.0;
        // Without a rate nothing can be converted, so price and value show the error and the line
        // adds 0 to the totals. Its discount of 5 is left out as well.
        QTest::newRow("no rate") << l(3.0, 10.0, {}, "F", QVariant(), 2, 5.0) << false << QVariant(3.0) << erro << erro
                                 << 0.0 << 0.0 << 0.0;
        // A rate of 0 is treated like a missing one, which avoids dividing by it. The quantity
        // needs no rate, so it still appears with the credit's sign.
        QTest::newRow("rate 0, credit") << l(3.0, 10.0, {}, "C", 0.0) << true << QVariant(-3.0) << erro << erro << 0.0
                                        << 0.0 << 0.0;
        QTest::newRow("no price") << l(2.0, QVariant(), {}) << false << QVariant(2.0) << QVariant(0.0) << QVariant(0.0)
                                  << 0.0 << 0.0 << 0.0;
        // A missing quantity stays empty and does not become 0, although the value is then worked
        // out as 0. A missing price, in the row above, does become 0.
        QTest::newRow("no quantity") << l(QVariant(), 5.0, {}) << false << QVariant() << QVariant(5.0) << QVariant(0.0)
                                     << 0.0 << 0.0 << 0.0;
        // When one of the two discount parts is missing the whole discount counts as 0, so the 4.0
        // that is present does not show either.
        QTest::newRow("no line discount total") << l(1.0, 5.0, {}, "F", 1.0, 2, 4.0, QVariant()) << false << QVariant(1.0)
                                                << QVariant(5.0) << QVariant(5.0) << 5.0 << 0.0 << 0.0;
        // A document in escudos (0 places) with none chosen: its own currency, the total in euros.
        QTest::newRow("escudos, none chosen") << l(1.0, 1000.0, {}, "F", 200.482, 0, 200.4, 0.0) << false
                                              << QVariant(1.0) << QVariant(1000.0) << QVariant(1000.0) << 4.99 << 200.0
                                              << 1.0;
        // Euros chosen (rate 1, 2 places): price and discount converted too.
        QTest::newRow("euros chosen") << l(1.0, 1000.0, {}, "F", 200.482, 0, 200.0, 0.0) << true << QVariant(1.0)
                                      << QVariant(4.99) << QVariant(4.99) << 4.99 << 1.0 << 1.0;
        // 1000 / 200.482 is 4.988, rounded to 4.99, and 200 / 200.482 is 0.998, rounded to 1.00.
        // The credit turns quantity, value and discounts negative, while the price keeps its sign.
        QTest::newRow("euros chosen, credit") << l(1.0, 1000.0, {}, "C", 200.482, 0, 200.0, 0.0) << true
                                              << QVariant(-1.0) << QVariant(4.99) << QVariant(-4.99) << -4.99 << -1.0
                                              << -1.0;
    }
    void linhas()
    {
        QFETCH(LinhaDiarioMovimentos, linha);
        QFETCH(bool, escolhida);
        QFETCH(QVariant, quantidade);
        QFETCH(QVariant, preco);
        QFETCH(QVariant, valor);
        QFETCH(double, total);
        QFETCH(double, desconto);
        QFETCH(double, descontoTotal);
        // The listing currency: rate 1 and two places. escolhida then says whether the user picked
        // it; if not, the line is shown in the document's own currency and only the total figures
        // use this one.
        const MoedaListagem euro{1, QStringLiteral("EUR"), 1, 2};
        const ValoresDiarioMovimentos v = calculaLinhaDiarioMovimentos(linha, euro, escolhida);
        QVERIFY(!v.anulada);
        QCOMPARE(v.quantidade, quantidade);
        QCOMPARE(v.preco, preco);
        QCOMPARE(v.valor, valor);
        QCOMPARE(v.valorTotal, total);
        QCOMPARE(v.desconto, desconto);
        QCOMPARE(v.descontoTotal, descontoTotal);
        // The flag and the text must go together, as the report can use either to recognise a line
        // without a usable rate.
        QCOMPARE(v.erro, valor == QVariant(QStringLiteral("Erro")));
    }

    void anulada()
    {
        LinhaDiarioMovimentos e;
        // Given as text here and as a number in the rows of linhas, so the mark has to be
        // understood in both forms.
        e.marca = QStringLiteral("1");
        e.quantidade = 5.0;
        e.preco = 10.0;
        e.cambio = 1.0;
        e.descontoFinanceiro = e.descontoLinhas = 3.0;
        const ValoresDiarioMovimentos v = calculaLinhaDiarioMovimentos(e, MoedaListagem{1, QStringLiteral("EUR"), 1, 2}, false);
        // A cancelled line is a state of its own and not an error. The quantity, rate and
        // discounts set above are all usable, so the zeros below come from the mark alone.
        QVERIFY(v.anulada && !v.erro);
        QCOMPARE(v.quantidade, QVariant(0.0));
        QCOMPARE(v.valorTotal, 0.0);
        QCOMPARE(v.descontoTotal, 0.0);
    }

    // Supplies the rows for the other data functions as well. Qt Test does not run a slot whose
    // name ends in _data as a test.
    void tipos_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }

    void relatorio_data() { tipos_data(); }
    void relatorio()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaDiaMov(db));

        auto doc = corre(relatorioDiarioMovimentos(db, filtroDiaMov()));
        QVERIFY(doc);
        const QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Diário de movimentos")));
        QVERIFY(t.contains(QStringLiteral("Movimentos desde 01-03-2026 até 31-03-2026")));
        QVERIFY(t.contains(QStringLiteral("De Empresa Teste")));
        // No print date unless asked for.
        QVERIFY(!t.contains(textoData(QDate(2026, 12, 14))));
        // In date order; a document's lines in line order; the last day included, the lines
        // without an article and the next month's document left out.
        QCOMPARE(numerosDiaMov(*doc), QStringList({"1", "1", "1", "1", "2", "3", "4", "1", "1", "5"}));
        // The cells are date, type, number, article, warehouse, the party's type and code,
        // quantity, price, discount and value. The discount 1.5 + 0.5 takes the credit's sign,
        // while the price stays positive.
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("-17,10 EUR")),
                 QStringList({"01-03-2026", "NC", "1", "A1", "1", "CLI", "7", "-2", "10,0000", "-2,0000", "-17,10 EUR"}));
        // The document's 33.35 is repeated on all three of its lines, so adding up the column as
        // printed would count it three times; the total row below must not.
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("81,00 EUR")),
                 QStringList({"02-03-2026", "FAC", "1", "A1", "1", "CLI", "7", "1", "100,0000", "33,3500", "81,00 EUR"}));
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("87,65 EUR")),
                 QStringList({"02-03-2026", "FAC", "1", "B2", "1", "CLI", "7", "1", "100,0000", "33,3500", "87,65 EUR"}));
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("10,00 EUR")),
                 QStringList({"02-03-2026", "FAC", "1", "A1", "1", "CLI", "7", "2", "5,0000", "33,3500", "10,00 EUR"}));
        // The text takes the place of the figures, so neither the quantity of 5 nor the stored
        // discount of 7 is shown.
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("Documento anulado")),
                 QStringList({"03-03-2026", "FAC", "2", "A1", "1", "CLI", "7", "Documento anulado"}));
        // The quantity 3 is still shown, and counted in the final total, while the discount of 5
        // turns into 0 because it cannot be converted.
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("Erro EUR")),
                 QStringList({"04-03-2026", "FAC", "3", "B2", "1", "CLI", "7", "3", "Erro", "0,0000", "Erro EUR"}));
        // In escudos: the document's own currency, rounded to its places.
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("1000,00 ESC")),
                 QStringList({"05-03-2026", "FAC", "4", "A1", "1", "CLI", "7", "1", "1000,0000", "200,0000", "1000,00 ESC"}));
        // The transfer shows both warehouses.
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("10,00 EUR"), 1),
                 QStringList({"06-03-2026", "TRF", "1", "A1", "1", "2", "CLI", "7", "4", "2,5000", "0,0000", "10,00 EUR"}));
        // Quantities: -2 + 4 + 3 (without a rate) + 1 + 4 + 1 + 1; the document of three lines counts
        // its discount once, the escudos' converted: -2 + 33,35 + 1,00; values in euros:
        // -17,10 + 178,65 + 4,99 + 10 + 7 + 1.
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("Total final:")),
                 QStringList({"Total final:", "12", "32,35", "184,54 EUR"}));
        QCOMPARE(doc->paginas(), 1);

        // The print date when asked for.
        FiltroDiarioMovimentos f = filtroDiaMov();
        f.dataImpressao = true;
        doc = corre(relatorioDiarioMovimentos(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(textoData(QDate(2026, 12, 14))));

        // Euros chosen: every amount converted, the discount column too.
        f = filtroDiaMov();
        f.moeda = EscolhaMoeda{true, 1, QStringLiteral("EUR")};
        doc = corre(relatorioDiarioMovimentos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("4,99 EUR")),
                 QStringList({"05-03-2026", "FAC", "4", "A1", "1", "CLI", "7", "1", "4,9900", "1,0000", "4,99 EUR"}));
        // The totals are the same as with no currency chosen, since they were already in euros;
        // the choice changes only how the single lines are shown.
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("Total final:")),
                 QStringList({"Total final:", "12", "32,35", "184,54 EUR"}));
    }

    void filtros_data()
    {
        QTest::addColumn<QString>("tipo");
        // 0 stands for all movements; the rows below also use 7 for sales and 4 for transfers.
        QTest::addColumn<int>("movimento");
        QTest::addColumn<qint64>("doTipo");
        QTest::addColumn<qint64>("aoTipo");
        QTest::addColumn<int>("armazem");   // 0: every warehouse
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<QStringList>("numeros");
        for (const QString& t : testsupport::tiposBD()) {
            // Starts a row with the database kind in its name and in its first column, then hands
            // back the row so that the remaining columns can be chained on. The kind in the name
            // keeps the names apart, as the same cases repeat for each kind.
            const auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome))) << t; };
            const QStringList todos{"1", "1", "1", "1", "2", "3", "4", "1", "1", "5"};
            linha("every warehouse") << 0 << qint64(901) << qint64(1001) << 0 << marco(1) << marco(31) << todos;
            // Only the purchase drops out. The transfer stays, because warehouse 1 is the one it
            // leaves from.
            linha("warehouse 1") << 0 << qint64(901) << qint64(1001) << 1 << marco(1) << marco(31) << QStringList(
                {"1", "1", "1", "1", "2", "3", "4", "1", "5"});
            // No document has 2 as its main warehouse, so the transfer can be found only through
            // its second one.
            linha("warehouse 2: the transfer") << 0 << qint64(901) << qint64(1001) << 2 << marco(1) << marco(31)
                                                << QStringList({"1"});
            linha("warehouse 3") << 0 << qint64(901) << qint64(1001) << 3 << marco(1) << marco(31) << QStringList({"1"});
            // "Venda": the transfer's type lies inside the range but is not a sale.
            linha("sales") << 7 << qint64(901) << qint64(903) << 0 << marco(1) << marco(31)
                           << QStringList({"1", "1", "1", "1", "2", "3", "4", "5"});
            linha("transfers") << 4 << qint64(901) << qint64(1001) << 0 << marco(1) << marco(31) << QStringList({"1"});
            // Inverted bounds are not swapped; they simply match nothing.
            linha("types inverted") << 0 << qint64(905) << qint64(901) << 0 << marco(1) << marco(31) << QStringList();
            linha("dates inverted") << 0 << qint64(901) << qint64(1001) << 0 << marco(31) << marco(1) << QStringList();
            // Both ends of the period are inclusive, so a single day works as a period and gives
            // the three lines of document 2.
            linha("one day, both bounds") << 0 << qint64(901) << qint64(1001) << 0 << marco(2) << marco(2)
                                          << QStringList({"1", "1", "1"});
        }
    }
    void filtros()
    {
        QFETCH(QString, tipo);
        QFETCH(int, movimento);
        QFETCH(qint64, doTipo);
        QFETCH(qint64, aoTipo);
        QFETCH(int, armazem);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(QStringList, numeros);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaDiaMov(e.bd()));
        FiltroDiarioMovimentos f = filtroDiaMov();
        f.movimento = movimento;
        f.doTipo = doTipo;
        f.aoTipo = aoTipo;
        // The row's 0 is turned into the separate flag that the filter uses for taking all the
        // warehouses.
        f.todosArmazens = armazem == 0;
        f.armazem = armazem;
        f.de = de;
        f.ate = ate;
        const auto doc = corre(relatorioDiarioMovimentos(e.bd(), f));
        QVERIFY(doc);
        QCOMPARE(numerosDiaMov(*doc), numeros);
        // A filter that matches nothing is not a failure: the report is still produced and closes
        // with zero totals.
        if (numeros.isEmpty())
            QCOMPARE(linhaDiaMov(*doc, QStringLiteral("Total final:")), QStringList({"Total final:", "0", "0", "0,00 EUR"}));
    }

    // The company's current currency is missing from the currencies: rate 1 and "???", not
    // every converted value 0; no currency setting at all gives the same.
    void moedaEmFalta_data() { tipos_data(); }
    void moedaEmFalta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaDiaMov(db));
        // Points the current currency at a code that has no row among the currencies.
        QVERIFY(executa(db, QStringLiteral("UPDATE vrelmda SET EURO_ACT = 9")));
        FiltroDiarioMovimentos f = filtroDiaMov();
        // Narrows the listing to document 2, whose figures can be followed by hand: quantities 1 +
        // 1 + 2 = 4 and values 81 + 87.65 + 10 = 178.65. With no decimal places these become 179
        // and the discount of 33.35 becomes 33; the amount is still printed with two decimals.
        f.de = f.ate = marco(2);
        auto doc = corre(relatorioDiarioMovimentos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("Total final:")), QStringList({"Total final:", "4", "33", "179,00 ???"}));
        QVERIFY(executa(db, QStringLiteral("DELETE FROM vrelmda")));
        doc = corre(relatorioDiarioMovimentos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("Total final:")), QStringList({"Total final:", "4", "33", "179,00 ???"}));
        // A chosen currency without its row: rate 1, no places.
        f.moeda = EscolhaMoeda{true, 7, QStringLiteral("USD")};
        doc = corre(relatorioDiarioMovimentos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDiaMov(*doc, QStringLiteral("Total final:")), QStringList({"Total final:", "4", "33", "179,00 USD"}));
        {
            // In one currency, exported to a spreadsheet: the values are numbers that add up to
            // their total.
            QTemporaryDir pasta;
            // confereListagem describes what does not agree and returns an empty text when all is
            // well, so its answer also serves as the failure message.
            const QString falha = folhateste::confereListagem(*doc, pasta.filePath(QStringLiteral("d.xlsx")), QStringLiteral("Total final:"), 1);
            QVERIFY2(falha.isEmpty(), qPrintable(falha));
        }
    }

    void semTipos()
    {
        FiltroDiarioMovimentos f = filtroDiaMov();
        f.temTipos = false;
        // The connection is deliberately an invalid one: the missing types have to be reported
        // before any statement is tried, or the message would be a database error.
        const auto r = relatorioDiarioMovimentos(QSqlDatabase(), f);
        QVERIFY(!r);
        QCOMPARE(r.mensagem, QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"));
    }
};

OVINTRA_SUITE(TstDiarioMovimentos)

} // namespace tst_diariomovimentos
#include "tst_diariomovimentos.moc"
