/*
 * Pins the ModMain helpers that write date literals for queries, round values, count the days of a
 * month and check taxpayer numbers. The date literals depend on sConnect in the shared ModMain
 * context, which is reset before each test so that a type set by one does not reach the next.
 * Rounding is checked first against a table of fixed results, then over many generated values by
 * comparing the rounding of a double with that of its text.
 */
#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "support/Suites.h"

#include <QTest>
#include <cmath>

namespace tst_rotinas {

class TstRotinas : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function and every data row, so a test may change the
    // context without putting it back.
    void init() { ModMain::reiniciaContexto(); }

    // The connection type chooses the literal, in any letter case. For 5 March 2009, SQL puts the
    // day first, ACCESS the month first between # signs, and ODBC the year first; day and month
    // differ so that a swap shows. MFOCUS gives an empty text.
    void dataSQL_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("dataHora");
        QTest::newRow("SQL") << "SQL" << "convert(DATETIME,'05-03-2009')" << "convert(DATETIME,'05-03-2009 14:05:09')";
        QTest::newRow("Sql") << "Sql" << "convert(DATETIME,'05-03-2009')" << "convert(DATETIME,'05-03-2009 14:05:09')";
        QTest::newRow("ACCESS") << "ACCESS" << "#03/05/2009#" << "#03/05/2009 14:05:09#";
        QTest::newRow("access") << "access" << "#03/05/2009#" << "#03/05/2009 14:05:09#";
        QTest::newRow("ODBC") << "ODBC" << "'2009-03-05'" << "'2009-03-05 14:05:09'";
        QTest::newRow("MFOCUS") << "MFOCUS" << "" << "";
    }
    void dataSQL()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, data);
        QFETCH(QString, dataHora);
        ModMain::ctx().sConnect = tipo;
        const QDate d(2009, 3, 5);
        QCOMPARE(ModMain::FormataDataSQL(d), data);
        QCOMPARE(ModMain::FormataDataHoraSQL(QDateTime(d, QTime(14, 5, 9))), dataHora);
    }

    // The Access formatters ignore the connection type: with SQL set they still write the month
    // first between # signs.
    void dataAccessQualquerTipo()
    {
        ModMain::ctx().sConnect = QStringLiteral("SQL");
        QCOMPARE(ModMain::FormataDataAccess(QDate(2009, 3, 5)), QStringLiteral("#03/05/2009#"));
        QCOMPARE(ModMain::FormataDataHoraAccess(QDateTime(QDate(2009, 3, 5), QTime(14, 5, 9))),
                 QStringLiteral("#03/05/2009 14:05:09#"));
    }

    // Halves go up, towards positive infinity, not away from zero: 1.005 to 2 places is 100.5
    // hundredths and gives 1.01, while -1.005 is -100.5 hundredths and gives -1.00. Past the half
    // the nearest value wins, so -2.51 to 0 places gives -3.
    void arredonda_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("esperado");
        QTest::newRow("2.675") << QVariant(2.675) << 2 << 2.68;
        QTest::newRow("1.005") << QVariant(1.005) << 2 << 1.01;
        QTest::newRow("0.125") << QVariant(0.125) << 2 << 0.13;
        QTest::newRow("-1.005") << QVariant(-1.005) << 2 << -1.0;
        QTest::newRow("10") << QVariant(10) << 2 << 10.0;
        QTest::newRow("2.5 a 0") << QVariant(2.5) << 0 << 3.0;
        QTest::newRow("-2.5 a 0") << QVariant(-2.5) << 0 << -2.0;
        QTest::newRow("-2.51 a 0") << QVariant(-2.51) << 0 << -3.0;
        // Empty, null and non-numeric values count as 0, and so does infinity below. Text may use
        // a dot or a comma as its decimal sign.
        QTest::newRow("vazio") << QVariant(QString()) << 2 << 0.0;
        QTest::newRow("nulo") << QVariant() << 2 << 0.0;
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << 2 << 0.0;
        QTest::newRow("texto 2.675") << QVariant(QStringLiteral("2.675")) << 2 << 2.68;
        QTest::newRow("texto 2,675") << QVariant(QStringLiteral("2,675")) << 2 << 2.68;
        QTest::newRow("inteiro longo") << QVariant(qint64(123456789)) << 2 << 123456789.0;
        QTest::newRow("1234.5678 a 3") << QVariant(1234.5678) << 3 << 1234.568;
        QTest::newRow("0.1+0.2") << QVariant(0.1 + 0.2) << 2 << 0.3;
        QTest::newRow("grande") << QVariant(9999999999999.995) << 2 << 10000000000000.0;
        QTest::newRow("infinito") << QVariant(std::numeric_limits<double>::infinity()) << 2 << 0.0;
        QTest::newRow("pequeno") << QVariant(1e-30) << 2 << 0.0;
        // Ties of the last decimal, either side of zero, and values beyond the short way's reach.
        QTest::newRow("8.325") << QVariant(8.325) << 2 << 8.33;
        QTest::newRow("-8.325") << QVariant(-8.325) << 2 << -8.32;
        QTest::newRow("-2.675") << QVariant(-2.675) << 2 << -2.67;
        QTest::newRow("-0.125") << QVariant(-0.125) << 2 << -0.12;
        QTest::newRow("-0.5 a 0") << QVariant(-0.5) << 0 << 0.0;
        QTest::newRow("0.285") << QVariant(0.285) << 2 << 0.29;
        QTest::newRow("1.0005 a 3") << QVariant(1.0005) << 3 << 1.001;
        QTest::newRow("-1.00005 a 4") << QVariant(-1.00005) << 4 << -1.0;
        QTest::newRow("0.000125 a 5") << QVariant(0.000125) << 5 << 0.00013;
        QTest::newRow("1.5e-9 a 9") << QVariant(1.5e-9) << 9 << 2e-9;
        QTest::newRow("123456789012.5 a 0") << QVariant(123456789012.5) << 0 << 123456789013.0;
        QTest::newRow("-123456789012.5 a 0") << QVariant(-123456789012.5) << 0 << -123456789012.0;
        QTest::newRow("1234567890.125") << QVariant(1234567890.125) << 2 << 1234567890.13;
        QTest::newRow("-1234567890.125") << QVariant(-1234567890.125) << 2 << -1234567890.12;
        QTest::newRow("1234567890123.455") << QVariant(1234567890123.455) << 2 << 1234567890123.46;
        QTest::newRow("16 digitos") << QVariant(1234567890123455.0) << 0 << 1234567890123460.0;
        QTest::newRow("1e20 a 2") << QVariant(1e20) << 2 << 1e20;
        // Negative places round to the left of the point: with -2, 1250 is 12.5 hundreds and goes
        // up to 1300, and -1250 is -12.5 hundreds and goes up to -1200.
        QTest::newRow("1250 a -2") << QVariant(1250.0) << -2 << 1300.0;
        QTest::newRow("-1250 a -2") << QVariant(-1250.0) << -2 << -1200.0;
    }
    void arredonda()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, casas);
        QFETCH(double, esperado);
        QCOMPARE(ModMain::ArredondaValor(valor, casas), esperado);
        // Rows holding a double are also passed as a plain double and must give the same result as
        // through QVariant.
        if (valor.typeId() == QMetaType::Double)
            QCOMPARE(ModMain::ArredondaValor(valor.toDouble(), casas), esperado);
    }

    // The binary value rounds as its 15 significant digits do (the text of the value, rounded
    // in decimal), near a half of the last decimal and far from it, at every size.
    void arredondaComoTexto()
    {
        // Many of these sit on a decimal half that binary cannot hold. 1.005 is stored slightly
        // below itself, yet its 15 digits read 1.005, so it must round to 1.01.
        const QList<double> bases = {0.005, 0.015, 1.005, 2.675, 1.0049999999999999, 0.285, 10.255, 99.995,
                                     1234.5678, 0.1 + 0.2, 100.004, 99.996, 33.333333, 1e-7, 123456.785,
                                     999999999.995, 1e10 + 0.005, 12345678.9049999};
        QList<double> valores;
        for (double b : bases)
            for (double f : {1.0, -1.0, 3.0, 7.0, 1e-3, 1e3})
                valores << b * f;
        // Amounts of up to 4 decimals and their neighbours, as sums and products leave them.
        quint32 semente = 12345;
        // The seed is fixed, so a failure can be reproduced. The unsigned product wraps at 32
        // bits, and the shift leaves values from 0 to 16777215.
        const auto aleatorio = [&semente] {
            semente = semente * 1103515245u + 12345u;
            return semente >> 8;
        };
        // Each turn adds an amount from 0 to 1677.7215, the doubles just above and below it, a
        // product, a negative quotient, and a number over a power of two. The last is exact in
        // binary, so it can be a true half, as 5/8 = 0.625 is at 2 places.
        for (int i = 0; i < 20000; ++i) {
            const double inteiro = double(aleatorio() % 100000000) / 10000.0;
            valores << inteiro << std::nextafter(inteiro, 1e300) << std::nextafter(inteiro, -1e300)
                    << inteiro * 1.23 << -inteiro / 3.0 << double(aleatorio()) / double(1u << (aleatorio() % 24));
        }
        for (double v : valores)
            for (int casas : {0, 1, 2, 3, 4}) {
                // The expected value comes from the text route: the number is written with 15
                // significant digits and passed as a string.
                const double esperado =
                    ModMain::ArredondaValor(QVariant(QString::number(v, 'g', 15)), casas);
                const double obtido = ModMain::ArredondaValor(v, casas);
                // Compared exactly because QCOMPARE accepts doubles that differ by about one part
                // in 10^12. The sign bit is checked too, since -0.0 and 0.0 compare equal. The
                // first mismatch ends the test, and 17 digits are enough to identify the double.
                if (obtido != esperado || std::signbit(obtido) != std::signbit(esperado))
                    QFAIL(qPrintable(QStringLiteral("%1 a %2 casas: %3, esperado %4")
                                         .arg(QString::number(v, 'g', 17))
                                         .arg(casas)
                                         .arg(QString::number(obtido, 'g', 17), QString::number(esperado, 'g', 17))));
            }
    }

    // February 2100 is expected to have 29 days, where QDate::daysInMonth gives 28, so the two
    // cannot be exchanged.
    void diasMes_data()
    {
        QTest::addColumn<QDate>("data");
        QTest::addColumn<int>("dias");
        QTest::newRow("fev 2008") << QDate(2008, 2, 10) << 29;
        QTest::newRow("fev 2009") << QDate(2009, 2, 1) << 28;
        QTest::newRow("fev 2100") << QDate(2100, 2, 28) << 29;
        QTest::newRow("abr 2009") << QDate(2009, 4, 30) << 30;
        QTest::newRow("dez 2009") << QDate(2009, 12, 1) << 31;
        QTest::newRow("jan") << QDate(2010, 1, 15) << 31;
        QTest::newRow("nov") << QDate(2010, 11, 15) << 30;
    }
    void diasMes()
    {
        QFETCH(QDate, data);
        QFETCH(int, dias);
        QCOMPARE(int(ModMain::ContaDiasMes(data)), dias);
    }

    // The taxpayer number's check digit, modulus 11, on its first nine characters.
    void contribuinte_data()
    {
        // The first eight digits are weighted 9 down to 2 and summed; the ninth must be 11 minus
        // the remainder by 11, or 0 when the remainder is 0 or 1. For 123456789 the sum is 156,
        // the remainder 2 and the digit 9. For 501234560 the sum is 122 and the remainder 1, so
        // the digit is 0.
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("valido");
        QTest::newRow("demo company") << "599999993" << true;
        QTest::newRow("check digit 9") << "123456789" << true;
        QTest::newRow("wrong check digit") << "123456780" << false;
        QTest::newRow("remainder 1 gives 0") << "501234560" << true;
        QTest::newRow("remainder 1, digit 7") << "501234567" << false;
        QTest::newRow("empty: all zeros") << "" << true;
        // Read as 100000000: the sum is 9, which asks for check digit 2, but the filled-in ninth
        // digit is 0. An empty number passes because its sum and its check digit are both 0.
        QTest::newRow("short, zeros after") << "1" << false;
        QTest::newRow("a letter counts as 0") << "5O1234560" << true;
        QTest::newRow("beyond nine ignored") << "501234560999" << true;
        QTest::newRow("blanks count as 0") << " 01234567" << false;
    }
    void contribuinte()
    {
        QFETCH(QString, numero);
        QFETCH(bool, valido);
        QCOMPARE(ModMain::ContribuinteValido(numero), valido);
    }
};

OVINTRA_SUITE_SEM_APLICACAO(TstRotinas)

} // namespace tst_rotinas
#include "tst_rotinas.moc"
