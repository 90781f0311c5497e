/*
 * Pins the Portuguese wording of money amounts. Each row of extenso_data gives an amount, a
 * currency code and the whole text expected, and extenso passes the first two to EscreveExtenso
 * and compares. The rows show the rules: the sign is dropped, cents are named just when they are
 * not zero, the currency stays in the plural even after 1, and amounts too large give an empty
 * text.
 */
#include "base/Extenso.h"
#include "support/Suites.h"

#include <QTest>

#include <limits>

namespace tst_extenso {

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data to fill its table, so the two names must change together.
class TstExtenso : public QObject {
    Q_OBJECT
private slots:
    void extenso_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("moeda");
        QTest::addColumn<QString>("esperado");
        const auto r = [](const char* nome, double v, const char* moeda, const char* texto) {
            QTest::newRow(nome) << v << QString::fromUtf8(moeda) << QString::fromUtf8(texto);
        };
        r("0", 0, "EUR", "Euros");
        r("0.50", 0.50, "EUR", "Euros e cinquenta cêntimos");
        r("1", 1, "EUR", "Um euros");
        r("1.01", 1.01, "EUR", "Um euros e um cêntimos");
        r("21.30", 21.30, "EUR", "Vinte e um euros e trinta cêntimos");
        r("-21.30", -21.30, "EUR", "Vinte e um euros e trinta cêntimos");
        r("100", 100, "EUR", "Cem euros");
        r("999.50", 999.50, "EUR", "Novecentos e noventa e nove euros e cinquenta cêntimos");
        // Rounding to cents comes before the wording: 999.996 becomes 1000.00 and reads as 1000
        // does, not as 999 euros and 100 cents.
        r("999.996", 999.996, "EUR", "Mil euros");
        r("1000", 1000, "EUR", "Mil euros");
        r("1500", 1500, "EUR", "Mil quinhentos euros");
        r("2021", 2021, "EUR", "Dois mil vinte e um euros");
        r("100000", 100000, "EUR", "Cem mil euros");
        r("1000000", 1000000, "EUR", "Um milhão euros");
        r("1001000", 1001000, "EUR", "Um milhão um mil euros");
        r("2500000", 2500000, "EUR", "Dois milhões quinhentos mil euros");
        // Scale words step by a thousand: 2001000000 is two times 10^9 plus one million, and 10^12
        // is one "trilião".
        r("2001000000", 2001000000, "EUR", "Dois biliões um milhões euros");
        r("limite", 10000000000000.0, "EUR", "");
        r("maior que o limite", 9.3e16, "EUR", "");
        r("muito maior", 1e300, "EUR", "");
        r("negativo enorme", -9.3e16, "EUR", "");
        // Not a number and infinite amounts cannot be rounded: a failed rounding gives 0.
        r("infinito", std::numeric_limits<double>::infinity(), "EUR", "Euros");
        r("menos infinito", -std::numeric_limits<double>::infinity(), "EUR", "Euros");
        r("nan", std::numeric_limits<double>::quiet_NaN(), "ESC", "Escudos");
        r("triliao", 1000000000000.0, "EUR", "Um trilião euros");
        r("115", 115, "eur", "Cento e quinze euros");
        r("120.10", 120.10, "EUR", "Cento e vinte euros e dez cêntimos");
        r("ESC 1500", 1500, "ESC", "Mil quinhentos escudos");
        // A code without a name of its own follows the number as it was typed, while "eur" above
        // is recognised in lower case.
        r("usd 5", 5, "usd", "Cinco usd");
    }
    void extenso()
    {
        QFETCH(double, valor);
        QFETCH(QString, moeda);
        QFETCH(QString, esperado);
        QCOMPARE(ModMain::EscreveExtenso(valor, moeda), esperado);
    }
};

OVINTRA_SUITE_SEM_APLICACAO(TstExtenso)

} // namespace tst_extenso
#include "tst_extenso.moc"
