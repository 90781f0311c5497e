// The list of third parties' row colour from its "Bloq" and "Cor" values.
#include "data/terceiros/ListaTerceiros.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_listaterceiros {

// Data-driven test: corLinha_data() supplies the rows and Qt Test runs corLinha() once for each,
// matching the two by the _data suffix.
class TstListaTerceiros : public QObject {
    Q_OBJECT
private slots:
    void corLinha_data()
    {
        QTest::addColumn<QVariant>("bloq");
        QTest::addColumn<QVariant>("cor");
        QTest::addColumn<QColor>("esperada");   // invalid: no colour
        const QColor vermelho(255, 0, 0);
        QTest::newRow("blocked wins over Cor") << QVariant(true) << QVariant(QStringLiteral("0;128;0")) << vermelho;
        // Bloq may arrive as the integer -1 as well as a bool; with a null Cor, the red can come
        // only from Bloq.
        QTest::newRow("blocked as -1") << QVariant(-1) << QVariant() << vermelho;
        QTest::newRow("green") << QVariant(false) << QVariant(QStringLiteral("0;128;0")) << QColor(0, 128, 0);
        // A null Bloq counts as not blocked, and blanks around each number are ignored, giving 10,
        // 20, 30.
        QTest::newRow("null Bloq, blanks") << QVariant() << QVariant(QStringLiteral(" 10 ; 20 ;30")) << QColor(10, 20, 30);
        QTest::newRow("empty Cor") << QVariant(0) << QVariant(QStringLiteral("")) << QColor();
        QTest::newRow("two parts") << QVariant() << QVariant(QStringLiteral("1;2")) << QColor();
        QTest::newRow("not numbers") << QVariant() << QVariant(QStringLiteral("a;b;c")) << QColor();
        // 300 exceeds 255, so the whole value yields no colour instead of being clamped.
        QTest::newRow("out of range") << QVariant() << QVariant(QStringLiteral("0;300;0")) << QColor();
    }
    void corLinha()
    {
        QFETCH(QVariant, bloq);
        QFETCH(QVariant, cor);
        QFETCH(QColor, esperada);
        const std::optional<QColor> c = Terceiros::corLinha(bloq, cor);
        // An invalid QColor stands for an empty result, so presence is compared first; a mismatch
        // ends the row here.
        QCOMPARE(c.has_value(), esperada.isValid());
        if (c)
            QCOMPARE(*c, esperada);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstListaTerceiros)

} // namespace tst_listaterceiros
#include "tst_listaterceiros.moc"
