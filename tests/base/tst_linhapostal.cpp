// The postal line of an address: the fixed columns of vrelter.MORADA3TER, both ways.
#include "base/LinhaPostal.h"
#include "support/Suites.h"

#include <QTest>

// Has to stay at global scope: the macro specialises a Qt template, which cannot be done from
// inside tst_linhapostal.
Q_DECLARE_METATYPE(LinhaPostal::Partes)

namespace tst_linhapostal {

// The line holds the first part right-aligned in five columns with at least four digits, then
// either a dash, three extension digits and a blank, or just a blank, and then the locality. In
// the numbers, 0 means no first part and -1 no extension.
class TstLinhaPostal : public QObject {
    Q_OBJECT
private slots:
    // Written from the boxes and read back into them.
    void idaEVolta_data()
    {
        QTest::addColumn<int>("primeira");
        QTest::addColumn<int>("segunda");
        QTest::addColumn<QString>("localidade");
        QTest::addColumn<QString>("linha");
        QTest::newRow("four digits and extension") << 1000 << 1 << "Lisboa" << " 1000-001 Lisboa";
        QTest::newRow("five digits and extension") << 12345 << 678 << "Porto" << "12345-678 Porto";
        QTest::newRow("four digits, no extension") << 2500 << -1 << "Caldas" << " 2500 Caldas";
        QTest::newRow("five digits, no extension") << 12345 << -1 << "Braga" << "12345 Braga";
        // An extension needs a first part before it, so 0 is written as 0000 here instead of being
        // left blank, and it reads back as 0.
        QTest::newRow("first part 0 with extension") << 0 << 12 << "Faro" << " 0000-012 Faro";
        QTest::newRow("padded first part") << 45 << -1 << "Vila" << " 0045 Vila";
        QTest::newRow("locality alone keeps its start") << 0 << -1 << "Vila Nova de Gaia" << "      Vila Nova de Gaia";
        // "Porto-Sul" has its own dash in sixth place. The six blanks written before it move that
        // dash away from the column where a code's dash is looked for.
        QTest::newRow("locality with a dash at six") << 0 << -1 << "Porto-Sul" << "      Porto-Sul";
        QTest::newRow("nothing at all") << 0 << -1 << "" << "      ";
        QTest::newRow("code without locality") << 1000 << 1 << "" << " 1000-001 ";
    }
    void idaEVolta()
    {
        QFETCH(int, primeira);
        QFETCH(int, segunda);
        QFETCH(QString, localidade);
        QFETCH(QString, linha);
        // The same line is checked in both directions, so this table can hold only values that
        // survive the trip. Extension 0 is written like -1 and would come back as -1, which is why
        // it is tested in escrita.
        QCOMPARE(LinhaPostal::codifica(primeira, segunda, localidade), linha);
        const LinhaPostal::Partes p = LinhaPostal::descodifica(linha);
        QCOMPARE(p.primeira, primeira);
        QCOMPARE(p.segunda, segunda);
        QCOMPARE(p.localidade, localidade);
    }

    // Extension 0 is no extension; parts out of range count as none.
    void escrita_data()
    {
        QTest::addColumn<int>("primeira");
        QTest::addColumn<int>("segunda");
        QTest::addColumn<QString>("linha");
        QTest::newRow("extension 0") << 2500 << 0 << " 2500 X";
        // The two parts fail separately: a first part over five digits leaves its columns blank,
        // while an extension over three digits is dropped and the first part stays.
        QTest::newRow("first part too big") << 123456 << -1 << "      X";
        QTest::newRow("extension too big") << 1000 << 1000 << " 1000 X";
    }
    void escrita()
    {
        QFETCH(int, primeira);
        QFETCH(int, segunda);
        QFETCH(QString, linha);
        QCOMPARE(LinhaPostal::codifica(primeira, segunda, QStringLiteral("X")), linha);
    }

    // Lines the program did not write in these forms read back as a locality, whole.
    void leituraDeTextoLivre_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<int>("primeira");
        QTest::addColumn<int>("segunda");
        QTest::addColumn<QString>("localidade");
        QTest::newRow("old locality alone") << "Lisboa" << 0 << -1 << "Lisboa";
        QTest::newRow("dash at six, letters before") << "Ponte-de Lima" << 0 << -1 << "Ponte-de Lima";
        // Without the leading blank the dash falls in fifth place, so no code is recognised and
        // the digits stay in the locality.
        QTest::newRow("digits not right-aligned") << "1000-001 Lisboa" << 0 << -1 << "1000-001 Lisboa";
        // codifica ends a code without locality with a blank; a line that lost it must still be
        // read as a code.
        QTest::newRow("long form at the end of the text") << " 1000-001" << 1000 << 1 << "";
        QTest::newRow("short form at the end of the text") << "12345" << 12345 << -1 << "";
        QTest::newRow("empty") << "" << 0 << -1 << "";
    }
    void leituraDeTextoLivre()
    {
        QFETCH(QString, linha);
        QFETCH(int, primeira);
        QFETCH(int, segunda);
        QFETCH(QString, localidade);
        const LinhaPostal::Partes p = LinhaPostal::descodifica(linha);
        // The outer parentheses keep the commas inside the braces from being taken as separators
        // of the macro's arguments.
        QCOMPARE(p, (LinhaPostal::Partes{primeira, segunda, localidade}));
    }

    // The code alone carries no column padding: 1000 gives no leading blank here, though codifica
    // writes one.
    void codigo()
    {
        QCOMPARE(LinhaPostal::codigo(1000, 1), QStringLiteral("1000-001"));
        QCOMPARE(LinhaPostal::codigo(12345, 678), QStringLiteral("12345-678"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstLinhaPostal)

} // namespace tst_linhapostal
#include "tst_linhapostal.moc"
