// The monthly figures of the sales and purchase charts on each database kind: the 3 × 12 cells of
// each dimension from a fixture of documents and lines (cash sales and debit notes adding,
// credit notes subtracting, receipts, other movement types, cancelled documents and those outside
// the period left out, another currency divided by its rate, an empty or zero rate counting as 1,
// empty discounts counting 0), the type of third party choosing sales or purchases, the
// difference, the headers and year labels, the entry missing, and a failed statement.
// OVINTRA_USES_MARIADB
#include "data/graficos/MatrizGrafico.h"
#include "support/AnaliseTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QMap>
#include <QTest>

namespace tst_matrizgrafico {

using namespace Graficos;
using testsupport::executa;

// A document written straight into the tables, with its lines.
struct LinhaGr {
    const char* artigo;
    double quantidade, preco;
    QVariant desc1, desc2, iva;
};
struct CabGr {
    int chave, tipo;
    const char* tipoTer;
    int terceiro, vendedor;
    QDate data;
    double total;
    QVariant cambio;
    int marca;
    QList<LinhaGr> linhas;
};

bool prepara(QSqlDatabase db)
{
    if (!listagensteste::preparaTerceiros(db) || !listagensteste::preparaArtigos(db) || !diariosteste::tipos(db))
        return false;
    // A cash sale, a debit note and an exit; the types of third party by kind.
    if (!executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                    "DOC_AUTONUM, DOC_MOVCCO) VALUES (907, 'V', 'V', 'VD', 'Venda', 0, 'N', 0), "
                                    "(908, 'V', 'D', 'ND', 'Debito', 0, 'N', 0), (909, 'S', 'F', 'SAI', 'Saida', 0, 'N', 0)"))
        || !executa(db, QStringLiteral("DELETE FROM vreltip"))
        || !executa(db, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO) VALUES "
                                       "('CLI', 'Clientes', 'C'), ('FOR', 'Fornecedores', 'F')")))
        return false;
    const QVariant nulo;
    const CabGr cs[] = {
        {1, 901, "CLI", 1, 1, QDate(2026, 1, 10), 100, 1.0, 0, {{"A1", 2, 40, nulo, nulo, 25}}},
        {2, 907, "CLI", 1, 1, QDate(2026, 1, 20), 50, 1.0, 0, {{"B2", 1, 40, 0, 0, 25}}},
        {3, 902, "CLI", 2, 2, QDate(2026, 2, 5), 30, 1.0, 0, {{"A1", 1, 24, 0, 0, 25}}},
        // Another currency: the total and the line divided by 2; integer discounts.
        {4, 901, "CLI", 1, 1, QDate(2026, 3, 15), 200, 2.0, 0, {{"A1", 4, 50, 10, nulo, 0}}},
        {5, 901, "CLI", 1, 1, QDate(2026, 3, 16), 999, 1.0, 0, {{"A1", 9, 111, 0, 0, 0}}},   // after the date
        {6, 901, "CLI", 1, 1, QDate(2026, 2, 11), 1000, 1.0, 1, {{"A1", 20, 50, 0, 0, 0}}},  // cancelled
        {7, 903, "CLI", 1, 1, QDate(2026, 1, 10), 77, 1.0, 0, {}},                           // a receipt
        {8, 909, "CLI", 1, 1, QDate(2026, 1, 10), 66, 1.0, 0, {{"A1", 1, 66, 0, 0, 0}}},     // an exit
        {9, 905, "FOR", 1, 0, QDate(2026, 1, 12), 40, 1.0, 0, {{"A1", 1, 40, 0, 0, 0}}},     // a purchase
        {10, 901, "CLI", 1, 1, QDate(2025, 6, 30), 300, 0.0, 0, {{"A1", 3, 100, 0, 0, 0}}},  // rate 0
        {11, 908, "CLI", 3, 2, QDate(2024, 12, 31), 10, nulo, 0, {}},                        // no rate
        {12, 901, "CLI", 1, 1, QDate(2023, 12, 31), 500, 1.0, 0, {{"A1", 5, 100, 0, 0, 0}}}, // before
    };
    for (const CabGr& c : cs) {
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                    "NRCLI_S, NRVEND_S, LIQU_TD, CAMBIO_S, MARCA_S, MOEDA_S) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                     {c.chave, c.tipo, QString::number(c.chave), c.data, QString::fromLatin1(c.tipoTer), c.terceiro,
                      c.vendedor, c.total, c.cambio, c.marca}))
            return false;
        int n = 0;
        for (const LinhaGr& l : c.linhas)
            if (!executa(db,
                         QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, "
                                        "NRDOC_LS, TIPTER_LS, NRCLI_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, "
                                        "DESC2_LS, IVA_LS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {c.chave, ++n, c.data, c.tipo, QString::number(c.chave), QString::fromLatin1(c.tipoTer),
                          c.terceiro, QString::fromLatin1(l.artigo), l.quantidade, l.preco, l.desc1, l.desc2, l.iva}))
                return false;
    }
    return true;
}

// The cells that are not 0, as "year-month=value" joined by ";" in year and month order.
QString celulas(const MatrizGrafico& m)
{
    QStringList r;
    for (int p = 2; p >= 0; --p)
        for (int mes = 0; mes < 12; ++mes)
            if (m.valores[size_t(p)][size_t(mes)] != 0)
                r << QStringLiteral("%1-%2=%3").arg(m.anos.value(p)).arg(mes + 1, 2, 10, QLatin1Char('0'))
                         .arg(m.valores[size_t(p)][size_t(mes)]);
    return r.join(QLatin1Char(';'));
}

PedidoMatriz pedido(Dimensao d, TipoAnalise a = TipoAnalise::Vendas)
{
    PedidoMatriz p;
    p.dimensao = d;
    p.analise = a;
    p.data = QDate(2026, 3, 15);
    p.comEntrada = d != Dimensao::Geral;
    return p;
}

class TstMatrizGrafico : public QObject {
    Q_OBJECT
private slots:
    void cabecalhos_data()
    {
        QTest::addColumn<int>("dimensao");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("geral") << 0 << QString::fromUtf8("Análise gráfica geral de ");
        QTest::newRow("terceiros") << 1 << QString::fromUtf8("Análise gráfica de Clientes\rEntrada");
        QTest::newRow("artigos") << 2 << QString::fromUtf8("Análise gráfica de artigos\rEntrada");
        QTest::newRow("vendedores") << 3 << QString::fromUtf8("Análise gráfica de vendedores\rEntrada");
        QTest::newRow("zonas") << 4 << QString::fromUtf8("Análise gráfica de zonas\rEntrada");
        QTest::newRow("familias") << 5 << QString::fromUtf8("Análise gráfica de famílias\rEntrada");
    }
    void cabecalhos()
    {
        QFETCH(int, dimensao);
        QFETCH(QString, esperado);
        QCOMPARE(cabecalhoGrafico(Dimensao(dimensao), QStringLiteral("Clientes"), QStringLiteral("Entrada")), esperado);
    }

    void matriz_data()
    {
        QTest::addColumn<QString>("tipoBD");
        QTest::addColumn<int>("dimensao");
        QTest::addColumn<int>("analise");
        QTest::addColumn<QString>("tipoTer");
        QTest::addColumn<qint64>("codigo");
        QTest::addColumn<QString>("artigo");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("analiseFinal");
        const QString vendas = QStringLiteral("2024-12=10;2025-06=300;2026-01=150;2026-02=-30;2026-03=100");
        for (const QString& t : testsupport::tiposBD()) {
            auto linha = [&](const char* nome) -> QTestData& {
                return QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome))) << t;
            };
            linha("geral, sales") << 0 << 0 << QString() << qint64(0) << QString() << vendas << 0;
            linha("geral, purchases") << 0 << 1 << QString() << qint64(0) << QString() << QStringLiteral("2026-01=40") << 1;
            linha("geral, difference") << 0 << 2 << QString() << qint64(0) << QString()
                                       << QStringLiteral("2024-12=10;2025-06=300;2026-01=110;2026-02=-30;2026-03=100") << 2;
            // The customer type charts sales whatever was chosen, the supplier type purchases.
            linha("customer") << 1 << 1 << QStringLiteral("CLI") << qint64(1) << QString()
                              << QStringLiteral("2025-06=300;2026-01=150;2026-03=100") << 0;
            linha("supplier") << 1 << 0 << QStringLiteral("FOR") << qint64(1) << QString() << QStringLiteral("2026-01=40") << 1;
            // Lines: no discount is 0, 10% in decimals, VAT added, the rate divided.
            linha("article") << 2 << 0 << QString() << qint64(0) << QStringLiteral("A1")
                             << QStringLiteral("2025-06=300;2026-01=100;2026-02=-30;2026-03=90") << 0;
            linha("article with a quote") << 2 << 0 << QString() << qint64(0) << QStringLiteral("A1' OR 'x'='x")
                                          << QString() << 0;
            linha("salesman") << 3 << 0 << QString() << qint64(2) << QString() << QStringLiteral("2024-12=10;2026-02=-30") << 0;
            linha("zone") << 4 << 0 << QString() << qint64(1) << QString()
                          << QStringLiteral("2024-12=10;2025-06=300;2026-01=150;2026-03=100") << 0;
            linha("family") << 5 << 0 << QString() << qint64(2) << QString() << QStringLiteral("2026-01=50") << 0;
        }
    }
    void matriz()
    {
        QFETCH(QString, tipoBD);
        QFETCH(int, dimensao);
        QFETCH(int, analise);
        QFETCH(QString, tipoTer);
        QFETCH(qint64, codigo);
        QFETCH(QString, artigo);
        QFETCH(QString, esperado);
        QFETCH(int, analiseFinal);
        OVINTRA_REQUER_TIPO(tipoBD);
        testsupport::EmpresaTeste e(tipoBD);
        QVERIFY(e.aberta());
        QVERIFY(prepara(e.bd()));
        PedidoMatriz p = pedido(Dimensao(dimensao), TipoAnalise(analise));
        p.tipoTerceiro = tipoTer;
        p.entrada = {QStringLiteral("Entrada"), codigo, artigo};
        const auto r = calculaMatriz(e.bd(), p);
        OVINTRA_VERIFICA(r);
        QCOMPARE(celulas(*r), esperado);
        QCOMPARE(int(r->analise), analiseFinal);
        QCOMPARE(r->anos, (QStringList{"2026", "2025", "2024"}));
    }

    // Without a selected entry only "Geral" computes; the others give 36 zeros and a header
    // that ends with its line break. A statement that fails is a failure, in every dimension.
    void semEntradaEFalha()
    {
        testsupport::EmpresaTeste e(QStringLiteral("SQLite"));
        QVERIFY(e.aberta());
        QVERIFY(prepara(e.bd()));
        PedidoMatriz p = pedido(Dimensao::Artigos);
        p.comEntrada = false;
        auto r = calculaMatriz(e.bd(), p);
        OVINTRA_VERIFICA(r);
        QCOMPARE(celulas(*r), QString());
        QCOMPARE(r->cabecalho, QString::fromUtf8("Análise gráfica de artigos\r"));
        p = pedido(Dimensao::Geral);
        p.comEntrada = false;
        r = calculaMatriz(e.bd(), p);
        QVERIFY(r && !celulas(*r).isEmpty());

        QVERIFY(executa(e.bd(), QStringLiteral("DROP TABLE vreldocstk")));
        for (int d = 0; d < kDimensoes; ++d) {
            p = pedido(Dimensao(d));
            p.tipoTerceiro = QStringLiteral("CLI");
            p.entrada = {QStringLiteral("x"), 1, QStringLiteral("A1")};
            QVERIFY2(!calculaMatriz(e.bd(), p).ok, qPrintable(QString::number(d)));
        }
    }

    void entradas()
    {
        testsupport::EmpresaTeste e(QStringLiteral("SQLite"));
        QVERIFY(e.aberta());
        QVERIFY(prepara(e.bd()));
        auto r = leEntradas(e.bd(), Dimensao::Geral);
        QVERIFY(r && r->size() == 1 && r->first().nome == QStringLiteral("Todos os movimentos"));
        r = leEntradas(e.bd(), Dimensao::Artigos);
        QVERIFY(r && r->size() == 5);
        QCOMPARE(r->first().nome, QString::fromUtf8("Água das Pedras"));   // the names' collation
        QCOMPARE(r->first().artigo, QStringLiteral("A1"));
        r = leEntradas(e.bd(), Dimensao::Terceiros, QStringLiteral("FOR"));
        QVERIFY(r && r->size() == 1 && r->first().codigo == 1);
        r = leEntradas(e.bd(), Dimensao::Zonas);
        QVERIFY(r && r->size() == 3 && r->first().nome == QStringLiteral("Centro") && r->first().codigo == 3);
    }
};

OVINTRA_SUITE(TstMatrizGrafico)

} // namespace tst_matrizgrafico
#include "tst_matrizgrafico.moc"
