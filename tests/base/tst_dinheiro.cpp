/*
 * Checks the program's arithmetic and texts for money: rounding, sums, currency conversion,
 * reading stored fields, reading typed figures, writing amounts and spreading cents. Most tests
 * are tables in which a _data function gives inputs and expected results, and the function of the
 * same name runs once per row. Where the same rule can be reached by several calls, such as an
 * overload for double or a helper in Campos, a row is passed through each of them so that they
 * cannot drift apart. oImpressoLeDeVolta closes the circle by reading back what the writing
 * functions produce. The tests share no state and can run in any order.
 */
#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "support/Suites.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <limits>
#include <optional>

namespace tst_dinheiro {

using Dinheiro::SemCambio;
using Opcional = std::optional<double>;

constexpr double kNada = std::numeric_limits<double>::quiet_NaN();   // "nothing" in a table's row

// Turns kNada in a row into an empty optional. The test has to be isnan, because a NaN is not
// equal even to itself.
Opcional opcional(double v) { return std::isnan(v) ? std::nullopt : Opcional(v); }

class TstDinheiro : public QObject {
    Q_OBJECT
private slots:
    // Amounts whose binary value lies just below or above the half: each rounds as its decimal
    // text does, half up (an exact half goes towards plus infinity, negatives too).
    void arredonda_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("esperado");
        // The double nearest to 1.005 is slightly below it, and multiplied by 100 it gives
        // 100.49999999999999, which a plain round would turn into 1.00 in place of 1.01.
        QTest::newRow("1,005") << QVariant(1.005) << 2 << 1.01;
        QTest::newRow("8,325") << QVariant(8.325) << 2 << 8.33;
        QTest::newRow("0,285") << QVariant(0.285) << 2 << 0.29;
        // Text is accepted with a decimal comma or a decimal point.
        QTest::newRow("1,005 texto") << QVariant(QStringLiteral("1,005")) << 2 << 1.01;
        QTest::newRow("8.325 texto") << QVariant(QStringLiteral("8.325")) << 2 << 8.33;
        QTest::newRow("1,015 produto") << QVariant(1.015 * 1.0) << 2 << 1.02;
        // Minus 1.005 is an exact half in decimal and goes up to -1.00. The last of these rows,
        // -0.2851, is past the half and so goes down to -0.29.
        QTest::newRow("-1,005") << QVariant(-1.005) << 2 << -1.0;
        QTest::newRow("-8,325") << QVariant(-8.325) << 2 << -8.32;
        QTest::newRow("-0,285") << QVariant(-0.285) << 2 << -0.28;
        QTest::newRow("-0,2851") << QVariant(-0.2851) << 2 << -0.29;
        QTest::newRow("0") << QVariant(0.0) << 2 << 0.0;
        // Null, text that is no number and infinity all give 0, so a caller cannot tell them from
        // a real zero by this function.
        QTest::newRow("nulo") << QVariant() << 2 << 0.0;
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << 2 << 0.0;
        QTest::newRow("infinito") << QVariant(std::numeric_limits<double>::infinity()) << 2 << 0.0;
        // Nine decimals leave this rate as it is, so rounding must not disturb its last digit.
        QTest::newRow("taxa a 9") << QVariant(200.482000001) << 9 << 200.482000001;
        QTest::newRow("preço a 4") << QVariant(12.34565) << 4 << 12.3457;
    }
    void arredonda()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, casas);
        QFETCH(double, esperado);
        QCOMPARE(Dinheiro::ArredondaValor(valor, casas), esperado);
        // The overload for double must give the same as the one for QVariant; rows with text or
        // Null have no double to pass.
        if (valor.typeId() == QMetaType::Double)
            QCOMPARE(Dinheiro::ArredondaValor(valor.toDouble(), casas), esperado);
    }

    // A sum is what its stored rows add up to: each term rounded, the total rounded.
    void soma_data()
    {
        QTest::addColumn<QList<double>>("valores");
        QTest::addColumn<double>("esperado");
        QTest::newRow("vazia") << QList<double>{} << 0.0;
        // The rounded terms 1.01, 8.33 and 0.29 add up to 9.63. Rounding just the total, 9.615,
        // would give 9.62.
        QTest::newRow("três meios") << QList<double>{1.005, 8.325, 0.285} << 9.63;
        QTest::newRow("décimos binários") << QList<double>{0.1, 0.2, 0.3, 0.4} << 1.0;
        // -30.005 rounds up to -30.00 and -0.005 to 0, so the sum is 70.00. Added without
        // rounding, the terms would give 69.99.
        QTest::newRow("com negativos") << QList<double>{100.0, -30.005, -0.005} << 70.0;
        QTest::newRow("anula") << QList<double>{10.01, -10.01} << 0.0;
        QTest::newRow("muitos cêntimos") << QList<double>(1000, 0.01) << 10.0;
    }
    void soma()
    {
        QFETCH(QList<double>, valores);
        QFETCH(double, esperado);
        Dinheiro::Soma s;
        for (double v : valores)
            s += v;
        // QCOMPARE lets two doubles differ by a tiny relative amount, but by nothing when one of
        // them is 0, so the rows that expect 0.0 ask for an exact zero.
        QCOMPARE(s.valor(), esperado);
        // The function soma takes a braced list, whose length is fixed in the source, so it is
        // tried on the rows that have three values.
        if (valores.size() == 3)
            QCOMPARE(Dinheiro::soma({valores[0], valores[1], valores[2]}), esperado);
    }

    void diferenca_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("esperado");
        // Each side is rounded before the subtraction: 30.005 becomes 30.01 and 100 less that is
        // 69.99. Rounding the difference 69.995 would give 70.00.
        QTest::newRow("aberto") << 100.0 << 30.005 << 69.99;
        // 0.1 + 0.2 is slightly more than 0.3 in binary. Once both sides are rounded the
        // difference is exactly 0, so a settled amount does not look open.
        QTest::newRow("liquidado") << 0.3 << 0.1 + 0.2 << 0.0;
        // 12.345 becomes 12.35, which leaves -2.35; rounding the difference -2.345 half up would
        // give -2.34.
        QTest::newRow("negativo") << 10.0 << 12.345 << -2.35;
        QTest::newRow("binário") << 1.1 << 0.9 << 0.2;
    }
    void diferenca()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, esperado);
        QCOMPARE(Dinheiro::diferenca(a, b), esperado);
    }

    // An amount as messages write it: rounded half up, a decimal comma, thousands grouped, and
    // no minus sign on what rounds to nothing.
    void texto_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("casas");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("milhares") << 999999.0 << 2 << QString::fromUtf8("999\u00a0999,00");
        // Four digits stay together; grouping starts with the fifth, as the next row shows.
        QTest::newRow("quatro algarismos") << -1234.5 << 2 << QStringLiteral("-1234,50");
        QTest::newRow("cinco algarismos") << 12345.0 << 2 << QString::fromUtf8("12\u00a0345,00");
        QTest::newRow("milhões") << 1234500.0 << 2 << QString::fromUtf8("1\u00a0234\u00a0500,00");
        // The largest amount, with its sign and at two decimals, still comes out in full and
        // without an exponent.
        QTest::newRow("o maior") << -Dinheiro::kMaiorValor << 2 << QString::fromUtf8("-999\u00a0999\u00a0999\u00a0999,99");
        QTest::newRow("sem casas") << 1234567.4 << 0 << QString::fromUtf8("1\u00a0234\u00a0567");
        QTest::newRow("meio") << 1.005 << 2 << QStringLiteral("1,01");
        QTest::newRow("negativo") << -500.0 << 2 << QStringLiteral("-500,00");
        // The sign is decided after rounding: -0.001 has become 0, so no minus is left.
        QTest::newRow("quase zero negativo") << -0.001 << 2 << QStringLiteral("0,00");
        QTest::newRow("três casas") << 0.1235 << 3 << QStringLiteral("0,124");
    }
    void texto()
    {
        QFETCH(double, valor);
        QFETCH(int, casas);
        QFETCH(QString, esperado);
        QCOMPARE(Dinheiro::texto(valor, casas), esperado);
    }

    // A figure not rounded to fixed decimals as grids and boxes show it: its own digits (up to 15),
    // at least the decimals asked for, grouped as every number; an exponent where 15 digits do not
    // reach, and no minus sign on 0.
    void textoGeral_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("casasMinimas");
        QTest::addColumn<QString>("esperado");
        // With 0 as the minimum no zeros are added, whereas 10.0 with a minimum of 2 becomes
        // "10,00".
        QTest::newRow("fracção") << 1.5 << 0 << QStringLiteral("1,5");
        QTest::newRow("preço com cêntimos") << 1164686688.79 << 2 << QString::fromUtf8("1\u00a0164\u00a0686\u00a0688,79");
        QTest::newRow("inteiro com casas") << 10.0 << 2 << QStringLiteral("10,00");
        // The decimals asked for are a minimum, so the four digits of 1.2346 are not cut to two.
        QTest::newRow("mais casas que as pedidas") << 1.2346 << 2 << QStringLiteral("1,2346");
        QTest::newRow("quatro algarismos") << -1234.5 << 0 << QStringLiteral("-1234,5");
        // Fourteen digits fit within the limit of 15, which a double can always hold, so the
        // amount is written whole.
        QTest::newRow("o maior negativo") << -999999999999.99 << 2 << QString::fromUtf8("-999\u00a0999\u00a0999\u00a0999,99");
        // The literal is a true negative zero, which would otherwise carry its sign into the text.
        QTest::newRow("zero negativo") << -0.0 << 0 << QStringLiteral("0");
        QTest::newRow("muito pequeno") << 1e-7 << 0 << QStringLiteral("1e-07");
    }
    void textoGeral()
    {
        QFETCH(double, valor);
        QFETCH(int, casasMinimas);
        QFETCH(QString, esperado);
        QCOMPARE(Dinheiro::textoGeral(valor, casasMinimas), esperado);
    }

    // Each policy with a rate present, 0, missing (Null), negative, and one that is no number;
    // the target rate multiplies, a missing target counts as 1.
    void converte_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QVariant>("cambio");
        QTest::addColumn<int>("politica");
        QTest::addColumn<double>("alvo");
        QTest::addColumn<double>("esperado");
        // The last field is what separates the policies when there is no usable rate. 100.005
        // counts at rate 1 and rounds to 100.01, or gives no result at all, or comes back as it
        // was, not even rounded.
        const struct {
            const char* nome;
            SemCambio politica;
            double semTaxa;   // what 100.005 with a missing rate gives (kNada: nothing)
        } politicas[] = {{"conta um", SemCambio::ContaUm, 100.01},
                         {"deixa de fora", SemCambio::DeixaDeFora, kNada},
                         {"não converte", SemCambio::NaoConverte, 100.005}};
        // Each policy gets the same nine cases. With a usable rate the policies agree: 100.005 /
        // 200.482 is 0.4988 and rounds to 0.50, and 100.005 / 2.5 is 40.002 and rounds to 40.00. A
        // target rate of 2 gives 200.01, and a target of 0 counts as 1.
        for (const auto& p : politicas) {
            // Starts a row whose first column is already 100.005 and returns its address, so a
            // caller adds the other four columns. The row belongs to Qt Test's table and outlives
            // the lambda.
            const auto linha = [&](const char* caso) {
                return &(QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(p.nome), QLatin1String(caso))))
                         << 100.005);
            };
            *linha("taxa 200,482") << QVariant(200.482) << int(p.politica) << 1.0 << 0.5;
            *linha("taxa texto") << QVariant(QStringLiteral("2.5")) << int(p.politica) << 1.0 << 40.0;
            *linha("taxa 1") << QVariant(1.0) << int(p.politica) << 1.0 << 100.01;
            *linha("taxa 0") << QVariant(0.0) << int(p.politica) << 1.0 << p.semTaxa;
            *linha("sem taxa") << QVariant() << int(p.politica) << 1.0 << p.semTaxa;
            *linha("taxa negativa") << QVariant(-2.0) << int(p.politica) << 1.0 << p.semTaxa;
            *linha("taxa abc") << QVariant(QStringLiteral("abc")) << int(p.politica) << 1.0 << p.semTaxa;
            *linha("para moeda 2") << QVariant(1.0) << int(p.politica) << 2.0 << 200.01;
            *linha("alvo 0") << QVariant(1.0) << int(p.politica) << 0.0 << 100.01;
        }
        // Without a document rate, no conversion leaves the target rate out too.
        QTest::newRow("conta um, sem taxa, para moeda 2") << 100.005 << QVariant() << int(SemCambio::ContaUm) << 2.0 << 200.01;
        // The amount comes back without being multiplied by 2 and without rounding, whereas in the
        // row before it is multiplied: 100.005 x 2 = 200.01.
        QTest::newRow("não converte, sem taxa, para moeda 2")
            << 100.005 << QVariant() << int(SemCambio::NaoConverte) << 2.0 << 100.005;
        // The rounding after a conversion is the same as elsewhere: the half goes up, to -8.32.
        QTest::newRow("negativo") << -8.325 << QVariant(1.0) << int(SemCambio::ContaUm) << 1.0 << -8.32;
    }
    void converte()
    {
        QFETCH(double, valor);
        QFETCH(QVariant, cambio);
        QFETCH(int, politica);
        QFETCH(double, alvo);
        QFETCH(double, esperado);
        // The table keeps the policy as an int, so it is cast back to the enum here.
        QCOMPARE(Dinheiro::converte(valor, cambio, SemCambio(politica), 2, alvo), opcional(esperado));
        // converteValor does the same work without the final rounding, so both must agree on
        // whether there is a result.
        const Opcional semArredondar = Dinheiro::converteValor(valor, cambio, SemCambio(politica), alvo);
        QCOMPARE(semArredondar.has_value(), !std::isnan(esperado));
        // When the expected value equals the input, the amount was left unconverted and unrounded.
        // Rounding it here would give 100.01 against an expected 100.005, so those rows are left
        // out.
        if (semArredondar && esperado != valor)
            QCOMPARE(Dinheiro::ArredondaValor(*semArredondar, 2), esperado);
        // The overload taking a double cannot be given a Null or a text, so just the rows with a
        // real number reach it.
        if (cambio.typeId() == QMetaType::Double)
            QCOMPARE(Dinheiro::converte(valor, cambio.toDouble(), SemCambio(politica), 2, alvo), opcional(esperado));
    }

    // A stored field as the drivers hand it over: numbers, decimals as text, Null, garbage.
    void valorGuardado_data()
    {
        // Each row also says whether there is a number at all, because valorGuardado gives 0 both
        // for a stored 0 and for nothing.
        QTest::addColumn<QVariant>("campo");
        QTest::addColumn<double>("esperado");
        QTest::addColumn<bool>("haNumero");   // numeroGuardado tells it from a 0
        QTest::newRow("double") << QVariant(12.5) << 12.5 << true;
        QTest::newRow("inteiro") << QVariant(qint64(-7)) << -7.0 << true;
        QTest::newRow("decimal em texto") << QVariant(QStringLiteral("1234.5600")) << 1234.56 << true;
        QTest::newRow("texto com brancos") << QVariant(QStringLiteral("  -3.25 ")) << -3.25 << true;
        // Reading stops at the first character that does not belong to the number, so "12kg" is
        // 12. Typed text is stricter: numeroTecleado refuses "12abc".
        QTest::newRow("número à frente") << QVariant(QStringLiteral("12kg")) << 12.0 << true;
        QTest::newRow("nulo") << QVariant() << 0.0 << false;
        // A Null that still carries a column type has to be treated like an empty QVariant.
        QTest::newRow("nulo tipado") << QVariant(QMetaType::fromType<double>()) << 0.0 << false;
        QTest::newRow("vazio") << QVariant(QString()) << 0.0 << false;
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << 0.0 << false;
        QTest::newRow("infinito") << QVariant(std::numeric_limits<double>::infinity()) << 0.0 << false;
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0.0 << false;
        // The text has the form of a number but is beyond the range of a double. It counts as
        // nothing, not as infinity, and so do the 400 digits in the last row.
        QTest::newRow("1e400 em texto") << QVariant(QStringLiteral("1e400")) << 0.0 << false;
        QTest::newRow("expoente") << QVariant(QStringLiteral("1.5e-05")) << 1.5e-05 << true;
        // An "e" with no digits after it is not an exponent, so reading stops before it and gives
        // 2.
        QTest::newRow("e sem expoente") << QVariant(QStringLiteral("2e")) << 2.0 << true;
        QTest::newRow("400 algarismos") << QVariant(QString(400, QLatin1Char('9'))) << 0.0 << false;
    }
    void valorGuardado()
    {
        QFETCH(QVariant, campo);
        QFETCH(double, esperado);
        QFETCH(bool, haNumero);
        QCOMPARE(Dinheiro::valorGuardado(campo), esperado);
        // Campos has its own function for the same reading; it has to give the same value in every
        // row.
        QCOMPARE(Campos::valorNumerico(campo), esperado);
        QCOMPARE(Dinheiro::numeroGuardado(campo), haNumero ? Opcional(esperado) : Opcional());
        // The version for raw bytes is tried on the rows that hold text, with the text passed as
        // UTF-8.
        if (campo.typeId() == QMetaType::QString && !campo.isNull()) {
            const QByteArray bytes = campo.toString().toUtf8();
            QCOMPARE(Dinheiro::valorGuardadoDeBytes(bytes), esperado);
        }
    }

    // A stored code, count or setting is read as a whole number, never through a floating-point
    // parse: a party code "1e3" is not party 1000.
    void inteiroGuardado_data()
    {
        QTest::addColumn<QVariant>("campo");
        QTest::addColumn<qint64>("esperado");
        QTest::addColumn<bool>("haCodigo");
        // The largest qint64, 9223372036854775807. One more fits an unsigned 64-bit number but not
        // the result, so that row gives nothing and does not wrap to a negative code.
        const qint64 maior = std::numeric_limits<qint64>::max();
        QTest::newRow("inteiro") << QVariant(qint64(1234)) << qint64(1234) << true;
        QTest::newRow("int negativo") << QVariant(-7) << qint64(-7) << true;
        QTest::newRow("maior inteiro") << QVariant(maior) << maior << true;
        QTest::newRow("sem sinal grande") << QVariant(qulonglong(maior) + 1) << qint64(0) << false;
        QTest::newRow("double inteiro") << QVariant(12.0) << qint64(12) << true;
        // A half in a code goes away from zero, so -2.5 gives -3. ArredondaValor would take the
        // half up instead.
        QTest::newRow("double arredondado") << QVariant(-2.5) << qint64(-3) << true;
        QTest::newRow("double infinito") << QVariant(std::numeric_limits<double>::infinity()) << qint64(0) << false;
        QTest::newRow("double nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << qint64(0) << false;
        // Finite, but far beyond what 64 bits can hold, so it is refused and not converted.
        QTest::newRow("double 1e300") << QVariant(1e300) << qint64(0) << false;
        QTest::newRow("texto") << QVariant(QStringLiteral(" 42 ")) << qint64(42) << true;
        QTest::newRow("texto com sinal") << QVariant(QStringLiteral("-42")) << qint64(-42) << true;
        // A server may hand a whole number over as a decimal text; the zeros after the point do no
        // harm, and "12.5" is rounded to 13.
        QTest::newRow("decimal do servidor") << QVariant(QStringLiteral("12.000")) << qint64(12) << true;
        QTest::newRow("decimal a meio") << QVariant(QStringLiteral("12.5")) << qint64(13) << true;
        QTest::newRow("ponto sem decimais") << QVariant(QStringLiteral("12.")) << qint64(12) << true;
        QTest::newRow("1e3") << QVariant(QStringLiteral("1e3")) << qint64(0) << false;
        QTest::newRow("1E3") << QVariant(QStringLiteral("1E3")) << qint64(0) << false;
        // Trailing letters refuse the whole text here, while valorGuardado would take the 12 in
        // front.
        QTest::newRow("12abc") << QVariant(QStringLiteral("12abc")) << qint64(0) << false;
        QTest::newRow("inf") << QVariant(QStringLiteral("inf")) << qint64(0) << false;
        QTest::newRow("0x10") << QVariant(QStringLiteral("0x10")) << qint64(0) << false;
        QTest::newRow("só sinal") << QVariant(QStringLiteral("-")) << qint64(0) << false;
        QTest::newRow("vazio") << QVariant(QString()) << qint64(0) << false;
        QTest::newRow("nulo") << QVariant() << qint64(0) << false;
        QTest::newRow("nulo tipado") << QVariant(QMetaType::fromType<qint64>()) << qint64(0) << false;
        // All digits, but above the largest qint64, so there is no code.
        QTest::newRow("20 algarismos") << QVariant(QStringLiteral("99999999999999999999")) << qint64(0) << false;
    }
    void inteiroGuardado()
    {
        QFETCH(QVariant, campo);
        QFETCH(qint64, esperado);
        QFETCH(bool, haCodigo);
        // haCodigo separates a row that reads as 0 from one that holds no code.
        QCOMPARE(Dinheiro::inteiroGuardado(campo), haCodigo ? std::optional<qint64>(esperado) : std::nullopt);
        // codigoDeCampo gives 0 where there is no code, so a caller of that function cannot tell
        // the two apart.
        QCOMPARE(Campos::codigoDeCampo(campo), esperado);
    }

    // The rate a document is written with: a missing one counts as 1.
    void cambioEfectivo_data()
    {
        // The result is always a rate that can be divided by: Null, zero, negative, infinite and
        // unreadable rates all become 1.
        QTest::addColumn<QVariant>("cambio");
        QTest::addColumn<double>("esperado");
        QTest::newRow("nulo") << QVariant() << 1.0;
        QTest::newRow("zero") << QVariant(0.0) << 1.0;
        QTest::newRow("negativo") << QVariant(-3.0) << 1.0;
        QTest::newRow("infinito") << QVariant(std::numeric_limits<double>::infinity()) << 1.0;
        QTest::newRow("texto") << QVariant(QStringLiteral("abc")) << 1.0;
        QTest::newRow("escudo") << QVariant(200.482) << 200.482;
        QTest::newRow("decimal do servidor") << QVariant(QStringLiteral("200.482000000")) << 200.482;
        // The rate is positive but lies below the last decimal kept: at nine decimals,
        // 0.0000000004 rounds to 0 and so counts as missing.
        QTest::newRow("além das casas") << QVariant(0.0000000004) << 1.0;
    }
    void cambioEfectivo()
    {
        QFETCH(QVariant, cambio);
        QFETCH(double, esperado);
        QCOMPARE(Dinheiro::cambioEfectivo(cambio), esperado);
    }

    // What a user types in a box or a cell.
    void numeroTecleado_data()
    {
        // A casas of -1 asks for the figure as typed, without rounding: "1,005" gives 1.005 with
        // -1 and 1.01 with 2. Rows with kNada expect no number.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("esperado");
        // With a comma present the points can just be group marks, so this is 1234.56.
        QTest::newRow("1.234,56") << QStringLiteral("1.234,56") << -1 << 1234.56;
        QTest::newRow("1234.5") << QStringLiteral("1234.5") << -1 << 1234.5;
        QTest::newRow("1234,5") << QStringLiteral("1234,5") << -1 << 1234.5;
        QTest::newRow("brancos") << QStringLiteral(" 1 234,5 ") << -1 << 1234.5;
        // Typed figures follow the same half-up rule as ArredondaValor, negatives included.
        QTest::newRow("negativo") << QStringLiteral("-0,285") << 2 << -0.28;
        QTest::newRow("1,005 a 2") << QStringLiteral("1,005") << 2 << 1.01;
        QTest::newRow("8,325 a 2") << QStringLiteral("8,325") << 2 << 8.33;
        QTest::newRow("0,285 a 2") << QStringLiteral("0,285") << 2 << 0.29;
        QTest::newRow("1,005 sem casas") << QStringLiteral("1,005") << -1 << 1.005;
        QTest::newRow("0") << QStringLiteral("0") << 2 << 0.0;
        // An empty box holds no number, which is not the same as a typed 0 in the row above.
        QTest::newRow("vazio") << QString() << 2 << kNada;
        QTest::newRow("só brancos") << QStringLiteral("   ") << 2 << kNada;
        QTest::newRow("abc") << QStringLiteral("abc") << 2 << kNada;
        QTest::newRow("12abc") << QStringLiteral("12abc") << 2 << kNada;
        QTest::newRow("duas vírgulas") << QStringLiteral("1,2,3") << 2 << kNada;
        // Infinity and NaN are never results, whether they are written as words or reached by a
        // figure too large for a double.
        QTest::newRow("1e400") << QStringLiteral("1e400") << -1 << kNada;
        QTest::newRow("inf") << QStringLiteral("inf") << -1 << kNada;
        QTest::newRow("nan") << QStringLiteral("nan") << -1 << kNada;
        // Every way a user writes a figure: one meaning, or none.
        const QString nb = QStringLiteral("\u00a0");
        // One point with one to three digits before it and exactly three after it groups
        // thousands. Any other count after the point, as in 12.5, 12.34 or 0.1234, makes it a
        // decimal point.
        QTest::newRow("12.345 groups") << QStringLiteral("12.345") << 2 << 12345.0;
        QTest::newRow("1.234 groups") << QStringLiteral("1.234") << 2 << 1234.0;
        QTest::newRow("1.234.567 groups") << QStringLiteral("1.234.567") << 2 << 1234567.0;
        QTest::newRow("999.999.999.999,99") << QStringLiteral("999.999.999.999,99") << 2 << 999999999999.99;
        QTest::newRow("12.5 decimal") << QStringLiteral("12.5") << -1 << 12.5;
        QTest::newRow("12.34 decimal") << QStringLiteral("12.34") << -1 << 12.34;
        QTest::newRow("0.1234 decimal") << QStringLiteral("0.1234") << -1 << 0.1234;
        // A whole part of nothing but a zero groups nothing: the point after it is a decimal point.
        QTest::newRow("0.500 decimal") << QStringLiteral("0.500") << -1 << 0.5;
        QTest::newRow("-0.125 decimal") << QStringLiteral("-0.125") << 3 << -0.125;
        QTest::newRow("0.125 € decimal") << QStringLiteral("0.125 €") << 2 << 0.13;
        // Two points can just be group marks, and a whole part of 0 cannot be grouped, so no
        // reading is left.
        QTest::newRow("0.125.000 refused") << QStringLiteral("0.125.000") << 2 << kNada;
        QTest::newRow("no-break spaces") << QString(QStringLiteral("1") + nb + QStringLiteral("234") + nb + QStringLiteral("500,00")) << 2 << 1234500.0;
        QTest::newRow("narrow no-break") << QStringLiteral("12\u202f345,5") << 2 << 12345.5;
        QTest::newRow("-1 234,50") << QStringLiteral("-1 234,50") << 2 << -1234.5;
        QTest::newRow("euro after") << QStringLiteral(" 1 234,50 \u20ac ") << 2 << 1234.5;
        // The minus sign may stand before or after the currency sign, as this row and the next
        // show.
        QTest::newRow("euro before, minus") << QStringLiteral("-\u20ac1.234,50") << 2 << -1234.5;
        QTest::newRow("minus after euro") << QStringLiteral("\u20ac -12,5") << 2 << -12.5;
        QTest::newRow("EUR after") << QStringLiteral("12 345,00 EUR") << 2 << 12345.0;
        QTest::newRow("EUR before") << QStringLiteral("EUR12,5") << 2 << 12.5;
        // The form that textoGeral gives for a very small figure, so a value copied from a grid
        // can be typed back.
        QTest::newRow("exponent as printed") << QStringLiteral("1e-07") << -1 << 1e-07;
        // The comma is the decimal mark, so a point after it has no meaning. The text is refused
        // and not guessed at as 1234.56.
        QTest::newRow("1,234.56 refused") << QStringLiteral("1,234.56") << 2 << kNada;
        QTest::newRow("1,2.3 refused") << QStringLiteral("1,2.3") << 2 << kNada;
        // A group has three digits, so "12.34" before a comma is not a grouped number.
        QTest::newRow("12.34,5 refused") << QStringLiteral("12.34,5") << 2 << kNada;
        QTest::newRow("1.2.3 refused") << QStringLiteral("1.2.3") << 2 << kNada;
        // Four digits before the point cannot be a first group, and three digits after it look
        // like one. Neither reading is certain, so the text is refused.
        QTest::newRow("1234.567 refused") << QStringLiteral("1234.567") << -1 << kNada;
        // Blanks and points may not both mark groups in the same figure.
        QTest::newRow("points and blanks refused") << QStringLiteral("1 234.567") << 2 << kNada;
        QTest::newRow("two currencies refused") << QStringLiteral("\u20ac12\u20ac") << 2 << kNada;
        QTest::newRow("grouped exponent refused") << QStringLiteral("1 234e2") << 2 << kNada;
        QTest::newRow("sign inside refused") << QStringLiteral("12-3") << 2 << kNada;
        QTest::newRow("dollar refused") << QStringLiteral("$12") << 2 << kNada;
    }

    // How a box's validator takes a text as it is typed, by the reader's own rule: a number, the
    // start of one, or a text that typing on never makes a number (a keystroke the box refuses).
    void leituraAoTeclar_data()
    {
        // The expected reading is kept as an int, which needs no registration of the enum with
        // Qt's type system.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("leitura");
        // The typed text serves as the name of its row too, so a failure shows the text at once.
        const auto linha = [](const char* t, Dinheiro::Leitura l) {
            QTest::newRow(t) << QString::fromUtf8(t) << int(l);
        };
        linha("", Dinheiro::Leitura::Vazia);
        linha("-", Dinheiro::Leitura::Incompleta);
        linha("\u20ac", Dinheiro::Leitura::Incompleta);
        // The letters are taken as the start of "EUR", so the box must let them be typed.
        linha("12 E", Dinheiro::Leitura::Incompleta);
        linha("12 EU", Dinheiro::Leitura::Incompleta);
        // numeroTecleado refuses this same text once it is finished. While typing it has to pass,
        // or a fourth decimal could never be reached.
        linha("1234.567", Dinheiro::Leitura::Incompleta);   // on the way to 1234.5678
        linha("12.345.", Dinheiro::Leitura::Incompleta);    // on the way to 12.345.678
        linha("1e", Dinheiro::Leitura::Incompleta);
        // A comma or point at the end already reads as a number: what stands before it is
        // complete.
        linha("1.234,", Dinheiro::Leitura::Numero);
        linha("12.", Dinheiro::Leitura::Numero);
        // A point after the decimal comma cannot be mended by typing on, so the keystroke is
        // refused.
        linha("1,234.", Dinheiro::Leitura::Recusada);
        linha("1,2,", Dinheiro::Leitura::Recusada);
        linha("12.34,", Dinheiro::Leitura::Recusada);
        linha("12a", Dinheiro::Leitura::Recusada);
        // The second point would make "2" a group, and a group needs three digits.
        linha("1.2.", Dinheiro::Leitura::Recusada);
    }
    void leituraAoTeclar()
    {
        QFETCH(QString, texto);
        QFETCH(int, leitura);
        // The enum is compared as an int to match the column.
        QCOMPARE(int(Dinheiro::leTecleado(texto).leitura), leitura);
        // A refused text is named back with the form the program expects.
        if (leitura == int(Dinheiro::Leitura::Recusada))
            QVERIFY(Dinheiro::mensagemNumeroRecusado(texto).contains(QStringLiteral("1\u00a0234,50")));
    }

    // Whatever the program writes, typed or pasted back, reads as the same value: every amount
    // it takes, up to the largest and its negative, at the decimals of money, quantities and
    // rates, and the figures written without fixed decimals (textoGeral), exponents included.
    void oImpressoLeDeVolta()
    {
        // Values picked by hand: zero, the smallest cent, four- and five-digit amounts on both
        // sides of the grouping limit, the largest amount, and two tiny figures, one of which
        // needs an exponent.
        std::vector<double> valores{0, 0.01, 0.5, 1, 12.345, 1234, 12345, 123456.789, 1164686688.79,
                                    999999999999.99, 1e-07, 0.000123, 5000.5, 100};
        // Every count of digits of a whole part, with and without decimals.
        for (double v = 1; v < 1e12; v = v * 10 + 7)
            valores.insert(valores.end(), {v, v + 0.5, v + 0.125, v + 0.99});
        // A fixed seed gives the same amounts in each run, so a failure can be repeated.
        QRandomGenerator g(143);
        // Random amounts below the largest one, rounded to whole cents as stored money is.
        for (int i = 0; i < 20000; ++i)
            valores.push_back(std::round(g.bounded(999999999999.99) * 100) / 100);
        int lidos = 0;
        for (double v : valores)
            for (double s : {1.0, -1.0}) {
                // For the value 0 the second pass gives a negative zero, which must also be
                // written and read back as 0.
                const double x = v * s;
                for (int casas : {0, 2, 3, 4, 6}) {
                    // What must come back is the rounded amount, not x: the text holds no more
                    // than casas decimals.
                    const double escrito = Dinheiro::ArredondaValor(x, casas);
                    const QString t = Dinheiro::texto(x, casas);
                    const std::optional<double> n = Dinheiro::numeroTecleado(t, casas);
                    // The comparison is exact, without the tolerance of QCOMPARE. An empty result
                    // stops at the first half of the condition and is not dereferenced.
                    QVERIFY2(n && *n == escrito, qPrintable(t));
                    ++lidos;
                }
                if (std::fabs(x) < 1e12) {
                    const QString t = Dinheiro::textoGeral(x);
                    const std::optional<double> n = Dinheiro::numeroTecleado(t);
                    // textoGeral writes up to 15 significant digits, so the value expected is x
                    // cut to 15 digits and read again, not x itself.
                    QVERIFY2(n && *n == QString::number(x, 'g', 15).toDouble(), qPrintable(t));
                }
            }
        // Shows that the loops really ran. There are 14 fixed values, 48 built by digit count and
        // 20000 random ones, each with two signs and five counts of decimals: 20062 x 10 = 200620
        // readings.
        QVERIFY(lidos > 200000);
    }
    void numeroTecleado()
    {
        QFETCH(QString, texto);
        QFETCH(int, casas);
        QFETCH(double, esperado);
        QCOMPARE(Dinheiro::numeroTecleado(texto, casas), opcional(esperado));
        // A cell hands its text over inside a QVariant, which must be read by the same rule as a
        // plain text.
        QCOMPARE(Dinheiro::numeroTecleado(QVariant(texto), casas), opcional(esperado));
    }

    // A cell that already holds a number keeps it (rounded when asked); Null holds none.
    void numeroDaCelula()
    {
        // A number in the cell is not turned into text and read again; it is rounded to two
        // decimals here and left untouched in the next line, where no decimals are given.
        QCOMPARE(Dinheiro::numeroTecleado(QVariant(8.325), 2), Opcional(8.33));
        QCOMPARE(Dinheiro::numeroTecleado(QVariant(8.325)), Opcional(8.325));
        QCOMPARE(Dinheiro::numeroTecleado(QVariant(qint64(3)), 2), Opcional(3.0));
        QCOMPARE(Dinheiro::numeroTecleado(QVariant()), Opcional());
        // An infinite value in a cell counts as no number, just as the typed word does.
        QCOMPARE(Dinheiro::numeroTecleado(QVariant(std::numeric_limits<double>::infinity())), Opcional());
    }

    // Cents spread by weight: the shares add up to the total, of its sign, the remainders going
    // to the largest fractions (the first on a tie); weights of nothing take nothing.
    void reparteCentimos_data()
    {
        // Amounts are whole cents, so the shares have to be whole too and a remainder must go
        // somewhere.
        QTest::addColumn<long long>("total");
        QTest::addColumn<QList<double>>("pesos");
        QTest::addColumn<QList<long long>>("esperado");
        // 6 x 1/3 = 2 and 6 x 2/3 = 4, with no remainder to hand out.
        QTest::newRow("exact shares") << 6LL << QList<double>{1, 2} << QList<long long>{2, 4};
        // The weights add up to 443.63, so the exact shares of the cent are about 0.57, 0.07 and
        // 0.36. All are 0 in whole cents, and the cent goes to the first, the largest fraction.
        QTest::newRow("a cent to the largest remainder") << 1LL << QList<double>{252.62, 32.31, 158.7}
                                                         << QList<long long>{1, 0, 0};
        // Each exact share is -0.75, so the whole parts are 0 and all four fractions tie. The
        // three negative cents go to the first three.
        QTest::newRow("negative total") << -3LL << QList<double>{1, 1, 1, 1} << QList<long long>{-1, -1, -1, 0};
        QTest::newRow("tie to the first") << 1LL << QList<double>{5, 5} << QList<long long>{1, 0};
        QTest::newRow("a weight of nothing") << 2LL << QList<double>{0, 3} << QList<long long>{0, 2};
        // With no weight at all there is nothing to divide by, so every share is 0. This is the
        // one case here where the shares do not add up to the total.
        QTest::newRow("weights of nothing") << 2LL << QList<double>{0, 0} << QList<long long>{0, 0};
        QTest::newRow("nothing to spread") << 0LL << QList<double>{1, 2} << QList<long long>{0, 0};
    }
    void reparteCentimos()
    {
        QFETCH(long long, total);
        QFETCH(QList<double>, pesos);
        QFETCH(QList<long long>, esperado);
        // The function takes and returns std::vector, while the table's columns are QList, so both
        // ends are copied across.
        const std::vector<long long> r = Dinheiro::reparteCentimos(total, std::vector<double>(pesos.begin(), pesos.end()));
        QCOMPARE(QList<long long>(r.begin(), r.end()), esperado);
    }
};

OVINTRA_SUITE_SEM_APLICACAO(TstDinheiro)

} // namespace tst_dinheiro
#include "tst_dinheiro.moc"
