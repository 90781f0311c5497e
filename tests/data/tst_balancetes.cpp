// The trial balances of articles and of third parties over a company on each database kind: the
// line values (discounts compounded, stock-effect signs, rates of 0 and none), the periods, the
// four kinds with their differences and percentages, transfers by warehouse, orders against
// their deliveries, the listings and their groups, hidden articles, currencies and ranges.
// OVINTRA_USES_MARIADB
#include "data/listagens/Balancetes.h"
#include "platform/relatorios/Documento.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"

#include <QLocale>
#include <QTest>

namespace tst_balancetes {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using testsupport::executa;

struct CabBal {
    int chave;
    int tipo;
    const char* numero;
    QDate data;
    const char* tipoTer;
    int terceiro;
    const char* nome;
    double d1 = 0, d2 = 0;
    QVariant cambio = 1.0;
    int marca = 0;
    int armS = 1;
    int arm2 = 0;
};

struct LinBal {
    int cab;
    const char* artigo;
    double quantidade, preco;
    double d1 = 0, d2 = 0;
    const char* encomenda = "";
};

// Document types of each movement with the stock effects the cases need; warehouses 1 and 2;
// two families in two groups; customers and suppliers; articles (ab1 and AB1 differ only in
// case, AB1 and E5 share a name, C3 has no family, D4 is deactivated, Z9 nets to zero).
bool prepara(QSqlDatabase db, const QString& tipoBd)
{
    const struct {
        int cod;
        const char* tipo;
        const char* abrv;
        const char* qtd;
        const char* val;
    } tipos[] = {{801, "C", "VFA", "A", "A"}, {802, "V", "FAC", "S", "S"}, {803, "C", "DEV", "S", "S"},
                 {804, "E", "ENT", "A", "A"}, {805, "S", "SAI", "S", "S"}, {806, "T", "TRF", "A", "A"},
                 {807, "A", "ABE", "A", "A"}, {808, "N", "ENC", "N", "N"}, {809, "V", "GUI", "S", "S"},
                 {810, "N", "ENF", "N", "N"}, {811, "E", "GRF", "A", "A"}, {812, "V", "VDA", "S", "A"},
                 {813, "V", "VNS", "N", "N"}};
    for (const auto& t : tipos)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                                    "DOC_MOVCCO, DOC_QTDSTK, DOC_VALSTK) VALUES (?, ?, ?, ?, 0, 'N', 0, ?, ?)"),
                     {t.cod, QString::fromLatin1(t.tipo), QString::fromLatin1(t.abrv), QString::fromLatin1(t.abrv),
                      QString::fromLatin1(t.qtd), QString::fromLatin1(t.val)}))
            return false;
    if (!executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Loja')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelgrupos (codgf, nomegf) VALUES (1, 'Metal'), (2, 'Químicos')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA, grupo) VALUES (2, 'Ferragens', 1), "
                                       "(3, 'Tintas', 2)")))
        return false;
    for (const auto& [t, c, n] : {std::tuple{"CLI", 1, "Cliente Um"}, std::tuple{"FOR", 1, "Zeta Fornecedor"},
                                  std::tuple{"FOR", 2, "Alfa Fornecedor"}})
        if (!testsupport::gravaTerceiro(db, testsupport::terceiro(QString::fromLatin1(t), c, QString::fromLatin1(n))))
            return false;
    struct Art {
        const char* codigo;
        const char* nome;
        int familia;
        bool desactivado = false;
    };
    QList<Art> artigos = {{"A1", "Parafuso", 2}, {"AB1", "Anilha", 2},   {"C3", "Zinco", 0},  {"D4", "Descontinuado", 3, true},
                          {"E5", "Anilha", 3},   {"F6", "Prego", 2},     {"Z9", "Zero", 3},   {"G7", "Grampo", 2}};
    // On the server codes compare without case: ab1 is AB1 there.
    if (tipoBd == QLatin1String("sqlite"))
        artigos << Art{"ab1", "Anilha", 2};
    for (const Art& a : artigos) {
        Artigos::Artigo x = testsupport::artigo(QString::fromLatin1(a.codigo), QString::fromUtf8(a.nome));
        x.familia = a.familia;
        if (a.desactivado)
            x.desactivado = QDate(2026, 1, 1);
        if (!testsupport::gravaArtigo(db, x))
            return false;
    }
    const QDate m(2026, 3, 1);
    const CabBal cs[] = {
        {1, 801, "1", m.addDays(1), "FOR", 1, "Zeta Fornecedor", 5, 0},          // purchase, 10/10/5
        {2, 802, "1", m.addDays(4), "CLI", 1, "Cliente Um"},                     // sale
        {3, 801, "2", m.addDays(2), "FOR", 2, "Alfa Fornecedor", 0, 0, 0.0},      // rate 0
        {4, 801, "3", m.addDays(6), "FOR", 2, "Alfa Fornecedor", 0, 0, QVariant()},  // no rate
        {5, 812, "2", m.addDays(5), "CLI", 1, "Cliente Um"},                     // sale keeping its value sign
        {6, 801, "4", m.addDays(3), "FOR", 1, "Zeta Fornecedor", 0, 0, 1.0, 1},   // cancelled
        {7, 806, "1", m.addDays(7), "", 0, "", 0, 0, 1.0, 0, 1, 2},              // transfer 1 -> 2
        {8, 806, "2", m.addDays(7), "", 0, "", 0, 0, 1.0, 0, 2, 2},              // transfer within 2
        {9, 807, "1", m.addDays(1), "", 0, ""},                                  // opening stock
        {10, 1002, "1", m.addDays(8), "", 0, ""},                                // stock closing
        {11, 808, "E1", m.addDays(9), "CLI", 1, "Cliente Um"},                   // customer order
        {12, 809, "1", m.addDays(10), "CLI", 1, "Cliente Um"},                   // its delivery
        {13, 809, "2", m.addDays(10), "CLI", 1, "Cliente Um", 0, 0, 1.0, 1},     // a cancelled delivery
        {14, 810, "F1", m.addDays(9), "FOR", 1, "Zeta Fornecedor"},              // supplier order
        {15, 811, "1", m.addDays(11), "FOR", 1, "Zeta Fornecedor"},              // its delivery
        {16, 801, "5", QDate(2026, 2, 28), "FOR", 1, "Zeta Fornecedor"},         // before March
        {17, 801, "6", QDate(2026, 3, 16), "FOR", 1, "Zeta Fornecedor"},         // after the 15th
        {18, 803, "1", m.addDays(3), "FOR", 2, "Alfa Fornecedor"},               // purchase return
        {19, 813, "3", m.addDays(3), "CLI", 1, "Cliente Um"},                    // no stock effect
        {20, 808, "E2", m.addDays(9), "CLI", 1, "Cliente Um"},                   // order without deliveries
    };
    for (const CabBal& c : cs)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                    "NRCLI_S, NOME_CLIENTE_S, DESC1_S, DESC2_S, CAMBIO_S, MARCA_S, MOEDA_S, ARMAZEM_S, "
                                    "ARMAZEM_2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                     {c.chave, c.tipo, QString::fromLatin1(c.numero), c.data, QString::fromLatin1(c.tipoTer),
                      c.terceiro, QString::fromLatin1(c.nome), c.d1, c.d2, c.cambio, c.marca, c.armS, c.arm2}))
            return false;
    const LinBal ls[] = {
        {1, "A1", 10, 10, 10, 10},  // 100 x 0.9 x 0.9 x 0.95 = 76.95
        {2, "A1", 4, 25},           // -4, -100
        {3, "C3", 2, 10},           // 20 at rate 1
        {4, "C3", 1, 10},           // 10 at rate 1
        {3, "F6", 10, 10},          // 100
        {5, "F6", 10, 13},          // -10, +130
        {6, "A1", 99, 1},           // cancelled
        {1, "D4", 7, 1},            // deactivated
        {7, "A1", 3, 10},           // transfer out of 1 into 2
        {8, "A1", 2, 10},           // transfer within 2
        {9, "A1", 50, 5},           // opening stock
        {10, "A1", 60, 5},          // closing
        {11, "G7", 5, 20},          // two order lines of one article
        {11, "G7", 5, 20},
        {12, "G7", 7, 20, 0, 0, "E1"},
        {13, "G7", 3, 20, 0, 0, "E1"},
        {14, "G7", 6, 10},
        {15, "G7", 6, 10, 0, 0, "F1"},
        {16, "A1", 1, 1},
        {17, "A1", 1, 1},
        {3, "Z9", 5, 10},
        {18, "Z9", 5, 12},          // Z9 nets to 0 in quantity, -10 in value
        {3, "ab1", 1, 1},
        {3, "AB1", 2, 1},
        {2, "E5", 1, 3},
        {19, "A1", 8, 8},
        {20, "C3", 4, 10},
    };
    int n = 0;
    for (const LinBal& l : ls) {
        const CabBal& c = cs[l.cab - 1];
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                    "PRECO_LS, DESC1_LS, DESC2_LS, TIPTER_LS, NRCLI_LS, NRDOC_LS, DATA_DOC_LS, TIPO_DOC_LS, "
                                    "Encom_LS, ARMAZEM_LS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {l.cab, ++n, QString::fromLatin1(l.artigo), QString::fromLatin1(l.artigo), l.quantidade, l.preco,
                      l.d1, l.d2, QString::fromLatin1(c.tipoTer), c.terceiro, QString::fromLatin1(c.numero), c.data,
                      c.tipo, QString::fromLatin1(l.encomenda), c.armS}))
            return false;
    }
    return true;
}

FiltroBalanceteArtigos filtroArtigos()
{
    FiltroBalanceteArtigos f;
    f.tipo = 2;
    f.de = QDate(2026, 3, 1);
    f.ate = QDate(2026, 3, 15);
    f.trabalho = QDate(2026, 3, 15);
    f.moedaActiva = 1;
    f.cambioActivo = 1;
    f.nomeArmazem = QStringLiteral("Todos");
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 15);
    return f;
}

// The texts drawn on the line of a text (same top), left to right.
QStringList linhaDe(const Relatorios::Documento& doc, const QString& t, int ocorrencia = 0)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            if (c.tipo != Relatorios::Comando::Texto || c.texto != t || ocorrencia-- > 0)
                continue;
            QList<const Relatorios::Comando*> mesma;
            for (const Relatorios::Comando& o : cs)
                if (o.tipo == Relatorios::Comando::Texto && !o.texto.isEmpty() && qAbs(o.rect.top() - c.rect.top()) < 1)
                    mesma << &o;
            std::sort(mesma.begin(), mesma.end(), [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
            QStringList r;
            for (auto* o : mesma)
                r << o->texto;
            return r;
        }
    }
    return {};
}

class TstBalancetes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // One line's value: discounts compounded, rates of 0 or none as 1, empty discounts as 0,
    // rounded half up to the target's places; the sign by the stock effect.
    void valores_data()
    {
        QTest::addColumn<QVariantMap>("linha");
        QTest::addColumn<double>("taxa");
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("quant1");
        QTest::addColumn<double>("valor1");
        QTest::addColumn<double>("quant2");
        QTest::addColumn<double>("valor2");
        const auto l = [](const char* tipo, const char* qtd, const char* val, double q, double p, QVariant d1 = 0.0,
                          QVariant d2 = 0.0, QVariant h1 = 0.0, QVariant h2 = 0.0, QVariant cambio = 1.0) {
            return QVariantMap{{"DOC_TIPO", QString::fromLatin1(tipo)}, {"DOC_QTDSTK", QString::fromLatin1(qtd)},
                               {"DOC_VALSTK", QString::fromLatin1(val)}, {"QUANTIDADE_LS", q}, {"PRECO_LS", p},
                               {"DESC1_LS", d1}, {"DESC2_LS", d2}, {"DESC1_S", h1}, {"DESC2_S", h2}, {"CAMBIO_S", cambio}};
        };
        QTest::newRow("10/10/5 compounded") << l("C", "A", "A", 10, 10, 10.0, 10.0, 5.0) << 1.0 << 2 << 10.0 << 76.95 << 0.0 << 0.0;
        QTest::newRow("purchase 10 at 5 less 10%") << l("C", "A", "A", 10, 5, 10.0) << 1.0 << 2 << 10.0 << 45.0 << 0.0 << 0.0;
        QTest::newRow("sale subtracting stock") << l("V", "S", "S", 4, 25) << 1.0 << 2 << 0.0 << 0.0 << -4.0 << -100.0;
        QTest::newRow("sale keeping the value") << l("V", "S", "A", 4, 25) << 1.0 << 2 << 0.0 << 0.0 << -4.0 << 100.0;
        QTest::newRow("effect letters in lower case") << l("S", " s", "s ", 2, 5) << 1.0 << 2 << 0.0 << 0.0 << -2.0 << -10.0;
        QTest::newRow("no effect") << l("E", "N", "N", 2, 5) << 1.0 << 2 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("rate 0") << l("C", "A", "A", 2, 10, 0.0, 0.0, 0.0, 0.0, 0.0) << 1.0 << 2 << 2.0 << 20.0 << 0.0 << 0.0;
        QTest::newRow("rate none") << l("C", "A", "A", 2, 10, 0.0, 0.0, 0.0, 0.0, QVariant()) << 1.0 << 2 << 2.0 << 20.0 << 0.0 << 0.0;
        QTest::newRow("document rate 2") << l("C", "A", "A", 2, 10, 0.0, 0.0, 0.0, 0.0, 2.0) << 1.0 << 2 << 2.0 << 10.0 << 0.0 << 0.0;
        QTest::newRow("empty discount") << l("C", "A", "A", 2, 10, QVariant(), 10.0) << 1.0 << 2 << 2.0 << 18.0 << 0.0 << 0.0;
        QTest::newRow("escudos, 0 places") << l("C", "A", "A", 1, 10) << 200.482 << 0 << 1.0 << 2005.0 << 0.0 << 0.0;
        QTest::newRow("half up") << l("C", "A", "A", 1, 0.125) << 1.0 << 2 << 1.0 << 0.13 << 0.0 << 0.0;
        QTest::newRow("opening stock adds nothing") << l("A", "A", "A", 5, 5) << 1.0 << 2 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("transfer with every warehouse") << l("T", "A", "A", 5, 5) << 1.0 << 2 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void valores()
    {
        QFETCH(QVariantMap, linha);
        QFETCH(double, taxa);
        QFETCH(int, casas);
        const FigurasBalancete x = figurasMovimento(linha, MoedaListagem{1, QStringLiteral("X"), taxa, casas},
                                                    kTodosArmazensBalancete);
        QTEST(x.quant1, "quant1");
        QTEST(x.valor1, "valor1");
        QTEST(x.quant2, "quant2");
        QTEST(x.valor2, "valor2");
    }

    // Transfers by the warehouse chosen: out of it an exit, into it (or within it) an entry,
    // between two others nothing.
    void transferencias_data()
    {
        QTest::addColumn<int>("origem");
        QTest::addColumn<int>("destino");
        QTest::addColumn<int>("armazem");
        QTest::addColumn<double>("quant1");
        QTest::addColumn<double>("quant2");
        QTest::newRow("out") << 1 << 2 << 1 << 0.0 << 3.0;
        QTest::newRow("in") << 1 << 2 << 2 << 3.0 << 0.0;
        QTest::newRow("within") << 2 << 2 << 2 << 3.0 << 0.0;
        QTest::newRow("others") << 1 << 2 << 5 << 0.0 << 0.0;
        QTest::newRow("every warehouse") << 1 << 2 << int(kTodosArmazensBalancete) << 0.0 << 0.0;
    }
    void transferencias()
    {
        QFETCH(int, origem);
        QFETCH(int, destino);
        QFETCH(int, armazem);
        const QVariantMap l{{"DOC_TIPO", QStringLiteral("T")}, {"DOC_QTDSTK", QStringLiteral("A")},
                            {"DOC_VALSTK", QStringLiteral("A")}, {"QUANTIDADE_LS", 3.0}, {"PRECO_LS", 10.0},
                            {"CAMBIO_S", 1.0}, {"ARMAZEM_S", origem}, {"ARMAZEM_2", destino}};
        const FigurasBalancete x = figurasMovimento(l, MoedaListagem{1, QStringLiteral("EUR"), 1, 2}, armazem);
        QTEST(x.quant1, "quant1");
        QTEST(x.quant2, "quant2");
        QCOMPARE(x.valor1 + x.valor2, (x.quant1 + x.quant2) * 10);
    }

    // An order's deliveries shared over its lines of one article in line order, each up to
    // what it ordered.
    void partilha()
    {
        PartilhaEntregas p;
        QCOMPARE(p.parte(QStringLiteral("E1"), 7, 5), 5.0);
        QCOMPARE(p.parte(QStringLiteral("E1"), 7, 5), 2.0);
        QCOMPARE(p.parte(QStringLiteral("E1"), 7, 5), 0.0);
        QCOMPARE(p.parte(QStringLiteral("E2"), 0, 4), 0.0);
        QCOMPARE(p.parte(QStringLiteral("E3"), 12, 10), 10.0);
    }

    void artigos_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void artigos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db, tipo));

        // Purchases and sales, 1 to 15 March, every warehouse, by code.
        FiltroBalanceteArtigos f = filtroArtigos();
        auto doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Balancete de 01-03-2026 a 15-03-2026 por código de artigo")));
        QVERIFY(t.contains(QStringLiteral("(Todos)")));
        QVERIFY(t.contains(QStringLiteral("De Empresa Teste")));
        QVERIFY(t.contains(QStringLiteral("Q. compras")));
        QVERIFY(!t.contains(QStringLiteral("D4")));   // deactivated
        // A1: the purchase 76.95 (the cancelled one, the lines of other months and of a type
        // without stock effect are left out); the sale negative.
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")),
                 QStringList({"A1", "Parafuso", "10,000", "-4,000", "76,95", "-100,00", "-14,000", "-176,95", "-230"}));
        // 100 against 130: 30 and 30 %.
        QCOMPARE(linhaDe(*doc, QStringLiteral("Prego")),
                 QStringList({"F6", "Prego", "10,000", "-10,000", "100,00", "130,00", "-20,000", "30,00", "30"}));
        // Rates 0 and none count as 1.
        QCOMPARE(linhaDe(*doc, QStringLiteral("Zinco")),
                 QStringList({"C3", "Zinco", "3,000", "0,000", "30,00", "0,00", "-3,000", "-30,00", "-100"}));
        // ab1 and AB1 are one article.
        QCOMPARE(linhaDe(*doc, QStringLiteral("Anilha")).mid(2, 1), QStringList({"3,000"}));
        // Z9's quantities add up to 0: no line, but its values count in the final total.
        QVERIFY(!t.contains(QStringLiteral("Zero")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total final (EUR):")),
                 QStringList({"Total final (EUR):", "26,000", "-22,000", "199,95", "-113,00", "-48,000", "-312,95", "-157"}));

        // With articles at zero: Z9 with M% 0 (its first value is not above 0).
        f.zeros = true;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Zero")),
                 QStringList({"Z9", "Zero", "0,000", "0,000", "-10,00", "0,00", "0,000", "10,00", "0"}));

        // Entries and exits: the same movements, differences the other way; the opening stock
        // and the closing add nothing; transfers nothing with every warehouse.
        f = filtroArtigos();
        f.balancete = 1;
        f.aoCodigo = QStringLiteral("F6");
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Prego")),
                 QStringList({"F6", "Prego", "10,000", "-10,000", "100,00", "130,00", "20,000", "-30,00", "-30"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")),
                 QStringList({"A1", "Parafuso", "10,000", "-4,000", "76,95", "-100,00", "14,000", "176,95", "230"}));

        // Warehouse 2: only the transfers into it (within it an entry only).
        f.armazem = 2;
        f.nomeArmazem = QStringLiteral("Loja");
        f.detalhes = true;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("(Loja)")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")),
                 QStringList({"A1", "Parafuso", "5,000", "0,000", "50,00", "0,00", "5,000", "50,00", "100"}));
        QCOMPARE(t.count(QStringLiteral("TRF")), 2);
        // Warehouse 1: the transfer out of it an exit.
        f.armazem = 1;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")).mid(2, 2), QStringList({"10,000", "-1,000"}));
        QVERIFY(textos(*doc).contains(QStringLiteral("ABE")));   // opening stock listed with zero figures

        // Customers' orders: two lines of G7 share the 7 delivered (the cancelled delivery does
        // not count); C3's order has none.
        f = filtroArtigos();
        f.balancete = 2;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Q. encom.")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Grampo")),
                 QStringList({"G7", "Grampo", "10,000", "7,000", "200,00", "140,00", "3,000", "60,00", "30"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Zinco")),
                 QStringList({"C3", "Zinco", "4,000", "0,000", "40,00", "0,00", "4,000", "40,00", "100"}));
        f.detalhes = true;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("E1")).mid(4), QStringList({"5,000", "5,000", "100,00", "100,00", "0,000", "0,00"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("E1"), 1).mid(4),
                 QStringList({"5,000", "2,000", "100,00", "40,00", "3,000", "60,00"}));
        // Suppliers' orders: the delivered value stays positive.
        f.balancete = 3;
        f.detalhes = false;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Grampo")),
                 QStringList({"G7", "Grampo", "6,000", "6,000", "60,00", "60,00", "0,000", "0,00", "0"}));
        QVERIFY(!textos(*doc).contains(QStringLiteral("Zinco")));

        // "Mensal" to the 15th: 1 to 15 March; "Acumulado" from 1 January of the working year;
        // a year before it selects nothing.
        f = filtroArtigos();
        f.tipo = 0;
        f.de = QDate();
        QCOMPARE(primeiroDiaBalancete(f), QDate(2026, 3, 1));
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(QStringLiteral("Balancete mensal até 15-03-2026 por código de artigo")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")).mid(2, 1), QStringList({"10,000"}));
        f.tipo = 1;
        f.ate = QDate(2026, 3, 31);
        QCOMPARE(primeiroDiaBalancete(f), QDate(2026, 1, 1));
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")).mid(2, 1), QStringList({"12,000"}));
        f.ate = QDate(2025, 12, 31);
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(!textos(*doc).contains(QStringLiteral("Parafuso")));

        // By name: namesakes AB1 and E5 each their own line, in code order.
        f = filtroArtigos();
        f.listar = 1;
        f.doNome = QStringLiteral("Anilha");
        f.aoNome = QStringLiteral("Anilha");
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Anilha"), 0).value(0).toUpper(), QStringLiteral("AB1"));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Anilha"), 1).mid(0, 4), QStringList({"E5", "Anilha", "0,000", "-1,000"}));
        QVERIFY(!textos(*doc).contains(QStringLiteral("Parafuso")));

        // Totals only: by code the final line alone; by family one line per family, by its name;
        // articles without a family left out.
        f = filtroArtigos();
        f.soTotais = true;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(!t.contains(QStringLiteral("Parafuso")));
        QVERIFY(t.contains(QStringLiteral("Total final (EUR):")));
        f.listar = 2;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Ferragens")).mid(0, 3), QStringList({"Ferragens", "23,000", "-21,000"}));
        QVERIFY(t.contains(QStringLiteral("Tintas")));
        QVERIFY(!t.contains(QStringLiteral("Total ***:")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total final (EUR):")).mid(1, 1), QStringList({"23,000"}));
        // Groups, with their headers and totals.
        f.soTotais = false;
        f.listar = 4;
        f.doGrupo = QStringLiteral("Metal");
        f.aoGrupo = QStringLiteral("Metal");
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Metal")));
        QVERIFY(!t.contains(QStringLiteral("Químicos")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total ***:")).mid(0, 2), QStringList({"Total ***:", "23,000"}));

        // Currencies: escudos (0 places); a chosen currency gone: rate 1, 0 places; the active
        // one gone: "???" and 0 places.
        f = filtroArtigos();
        f.aoCodigo = QStringLiteral("A1");
        f.moeda = {true, 2, QStringLiteral("ESC")};
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")).mid(4, 2), QStringList({"15.427,00", "-20.048,00"}));
        QVERIFY(textos(*doc).contains(QStringLiteral("Total final (ESC):")));
        f.moeda = {true, 9, QStringLiteral("XYZ")};
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")).mid(4, 1), QStringList({"77,00"}));
        f.moeda = {};
        f.moedaActiva = 7;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(QStringLiteral("Total final (???):")));

        // A bound with a quote is a value.
        f = filtroArtigos();
        f.listar = 1;
        f.doNome = QStringLiteral("O'Brien");
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(!textos(*doc).contains(QStringLiteral("Anilha")));
    }

    void terceiros_data() { artigos_data(); }
    void terceiros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db, tipo));

        FiltroBalanceteTerceiros f;
        f.tipoTerceiro = QStringLiteral("FOR");
        f.de = QDate(2026, 3, 1);
        f.ate = QDate(2026, 3, 15);
        f.moedaActiva = 1;
        f.cambioActivo = 1;
        f.empresa = QStringLiteral("Empresa Teste");
        f.hoje = QDate(2026, 3, 15);
        auto doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Balancete de 01-03-2026 a 15-03-2026")));
        QVERIFY(t.contains(QStringLiteral("(Compras/Vendas)")));
        QVERIFY(t.contains(QStringLiteral("Quant.compras")));
        // Bounded by code, listed by name: Alfa (2) before Zeta (1).
        QVERIFY(t.indexOf(QStringLiteral("Alfa Fornecedor")) < t.indexOf(QStringLiteral("Zeta Fornecedor")));
        // Rates 0 and none: C3 at rate 1.
        QCOMPARE(linhaDe(*doc, QStringLiteral("C3")), QStringList({"C3", "C3", "3,000", "0,000", "30,00", "0,00", "-3,00", "-30,00"}));
        // Z9 (5 bought, 5 returned) is hidden but counted in its third party's total.
        QVERIFY(!t.contains(QStringLiteral("Z9")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Terceiro:")),
                 QStringList({"Total Terceiro:", "16,000", "0,000", "123,00", "0,00", "-16,00", "-123,00"}));
        // By name bounds: listed by code, Zeta (1) first.
        f.terceirosPorNome = true;
        f.doNomeTerceiro = QStringLiteral("A");
        doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.indexOf(QStringLiteral("Zeta Fornecedor")) < t.indexOf(QStringLiteral("Alfa Fornecedor")));
        // Ticking "Lista art. a zero" shows Z9.
        f.zeros = true;
        doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Z9")).mid(2, 2), QStringList({"0,000", "0,000"}));

        // The purchase of 10 at 5 with 10 % off, and the sale of 4, of a customer.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET PRECO_LS = 5, DESC1_LS = 10, DESC2_LS = 0 WHERE CAB_NUMERO = 3 "
                                           "AND CODART_LS = 'F6'"));
        f = FiltroBalanceteTerceiros{};
        f.tipoTerceiro = QStringLiteral("FOR");
        f.de = QDate(2026, 3, 1);
        f.ate = QDate(2026, 3, 15);
        f.moedaActiva = 1;
        f.cambioActivo = 1;
        f.doCodigo = QStringLiteral("F6");
        f.aoCodigo = QStringLiteral("F6");
        doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("F6")), QStringList({"F6", "F6", "10,000", "0,000", "45,00", "0,00", "-10,00", "-45,00"}));
        f.tipoTerceiro = QStringLiteral("CLI");
        f.doCodigo = QStringLiteral("A1");
        f.aoCodigo = QStringLiteral("A1");
        doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("A1")), QStringList({"A1", "A1", "0,000", "-4,000", "0,00", "-100,00", "-4,00", "-100,00"}));
        // A chosen currency gone: rate 1, 0 places.
        f.moeda = {true, 9, QStringLiteral("XYZ")};
        f.tipoTerceiro = QStringLiteral("FOR");
        f.doCodigo = QStringLiteral("A1");
        doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("A1")).mid(4, 1), QStringList({"77,00"}));

        // Orders and deliveries, as the article balance's order kind.
        f = FiltroBalanceteTerceiros{};
        f.tipoTerceiro = QStringLiteral("CLI");
        f.de = QDate(2026, 3, 1);
        f.ate = QDate(2026, 3, 15);
        f.moedaActiva = 1;
        f.cambioActivo = 1;
        f.balancete = 2;
        doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("G7")), QStringList({"G7", "G7", "10,000", "7,000", "200,00", "140,00", "3,00", "60,00"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("C3")).mid(2, 2), QStringList({"4,000", "0,000"}));

        // By family: articles without one (C3) left out; family totals.
        f.balancete = 0;
        f.tipoTerceiro = QStringLiteral("FOR");
        f.listar = 2;
        doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(!t.contains(QStringLiteral("C3")));
        QVERIFY(t.contains(QString::fromUtf8("Total Família:")));
        // Totals only: no article line.
        f.soTotais = true;
        doc = corre(relatorioBalanceteTerceiros(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(!t.contains(QStringLiteral("A1")));
        QVERIFY(t.contains(QStringLiteral("Total Terceiro:")));
    }
};

OVINTRA_SUITE(TstBalancetes)

} // namespace tst_balancetes
#include "tst_balancetes.moc"
