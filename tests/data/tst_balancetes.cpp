// The trial balances of articles and of third parties over a company on each database kind: the
// line values (discounts compounded, stock-effect signs, rates of 0 and none), the periods, the
// four kinds with their differences and percentages, transfers by warehouse, orders against
// their deliveries, the listings and their groups, hidden articles, currencies and ranges.
// OVINTRA_USES_MARIADB
#include "data/listagens/Balancetes.h"
#include "platform/relatorios/Documento.h"
#include "support/BalancetesTeste.h"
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

using balancetesteste::prepara;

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
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")).mid(4, 2), QStringList({"15\u00a0427,00", "-20\u00a0048,00"}));
        QVERIFY(textos(*doc).contains(QStringLiteral("Total final (ESC):")));
        f.moeda = {true, 9, QStringLiteral("XYZ")};
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso")).mid(4, 1), QStringList({"77,00"}));
        f.moeda = {};
        f.moedaActiva = 7;
        doc = corre(relatorioBalanceteArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(QStringLiteral("Total final (?\?\?):")));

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
