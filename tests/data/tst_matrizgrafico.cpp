// The monthly figures of the sales and purchase charts on each database kind: the 3 × 12 cells of
// each dimension from a fixture of documents and lines (cash sales and debit notes adding,
// credit notes subtracting, receipts, other movement types, cancelled documents and those outside
// the period left out, another currency divided by its rate, an empty or zero rate counting as 1,
// empty discounts counting 0), the type of third party choosing sales or purchases, the
// difference, the headers and year labels, the entry missing, and a failed statement.
// OVINTRA_USES_MARIADB
#include "data/graficos/MatrizGrafico.h"
#include "support/GraficosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QMap>
#include <QTest>

namespace tst_matrizgrafico {

using namespace Graficos;
using testsupport::executa;
using graficosteste::prepara;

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
        QTest::newRow("geral") << 0 << QString::fromUtf8("Análise gráfica geral");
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
        testsupport::EmpresaTeste e;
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
        testsupport::EmpresaTeste e;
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
