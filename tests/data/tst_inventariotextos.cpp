// The texts of the inventory's page header: the description line by period and valuation, the
// column headings of each valuation and the warehouse line.
#include "data/listagens/Inventario.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_inventariotextos {

using namespace Listagens;

// Checks texts computed from a filter alone, so no slot opens a database.
class TstInventarioTextos : public QObject {
    Q_OBJECT
private slots:
    void descricao_data()
    {
        // The valuation is given as a number from 0 to 3 and cast in descricao(), so these rows
        // also depend on the order of the enum.
        QTest::addColumn<bool>("mensal");
        QTest::addColumn<int>("valorizacao");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("accumulated, average") << false << 0
                                              << QStringLiteral("Inventário acumulado á data 30-06-2005 com valorização ao preço de custo médio.");
        QTest::newRow("monthly, last cost") << true << 1
                                            << QStringLiteral("Inventário mensal á data 30-06-2005 com valorização ao último custo.");
        QTest::newRow("fixed cost") << false << 2
                                    << QStringLiteral("Inventário acumulado á data 30-06-2005 com valorização ao preço de custo fixo.");
        // Unlike the other three, the retail price text ends without a full stop; the comparison
        // is exact, so adding one would fail here.
        QTest::newRow("retail price 1") << false << 3
                                        << QStringLiteral("Inventário acumulado á data 30-06-2005 com valorização ao Preço venda a publico");
    }
    void descricao()
    {
        QFETCH(bool, mensal);
        QFETCH(int, valorizacao);
        QFETCH(QString, esperado);
        FiltroInventario f;
        f.mensal = mensal;
        f.valorizacao = ValorizacaoInventario(valorizacao);
        // A fixed date whose day exceeds 12, so swapping day and month in 30-06-2005 would show.
        f.data = QDate(2005, 6, 30);
        QCOMPARE(textoInventario(f), esperado);
    }

    // Has no data slot, so it runs once.
    void legendasEArmazem()
    {
        QCOMPARE(legendasValorizacao(ValorizacaoInventario::CustoMedio).unitario, QStringLiteral("Preço Custo M."));
        QCOMPARE(legendasValorizacao(ValorizacaoInventario::Pvp1).valor, QStringLiteral("Valor total PVP"));
        FiltroInventario f;
        // A filter left at its defaults stands for all warehouses.
        QCOMPARE(textoArmazem(f), QStringLiteral("(Todos)"));
        f.armazem = 3;
        // With both a number and a name set, the text shows the name and leaves the number 3 out.
        f.nomeArmazem = QStringLiteral("Loja");
        QCOMPARE(textoArmazem(f), QStringLiteral("(Loja)"));
    }
};

OVINTRA_SUITE(TstInventarioTextos)

} // namespace tst_inventariotextos
#include "tst_inventariotextos.moc"
