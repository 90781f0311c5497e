// Texts of the XML files: escaping, the parts of a postal line, the characters XML admits, a
// text cut to a field's length, and Windows-1252 with character references.
#include "base/TextoXml.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_textoxml {

class TstTextoXml : public QObject {
    Q_OBJECT
private slots:
    void trataTextoXML_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("plain") << "Cliente" << "Cliente";
        QTest::newRow("trimmed") << "  A & B  " << "A &amp; B";
        QTest::newRow("blanks only") << "     " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("the five characters") << "<a href=\"x\">it's</a>"
                                             << "&lt;a href=&quot;x&quot;&gt;it&#39;s&lt;/a&gt;";
        // Entities already in the text are not recognised, so each text must be escaped only once:
        // a second pass turns "&amp;" into "&amp;amp;".
        QTest::newRow("an entity is escaped again") << "&amp;" << "&amp;amp;";
        // Replacing "&" after "<" would turn "<" into "&lt;" and then into "&amp;lt;".
        QTest::newRow("ampersand first, so a reference is not doubled") << "<&>" << "&lt;&amp;&gt;";
        // The literal is split because B and C are hexadecimal digits: "\x01B" would be read as
        // one escape.
        QTest::newRow("control characters dropped") << QString::fromUtf8("A\x01" "B\x1F" "C") << "ABC";
        QTest::newRow("tab and line feed kept") << "A\tB\nC" << "A\tB\nC";
        // Half a surrogate pair is not a character XML admits. It is built from a QChar because
        // valid UTF-8 cannot hold it.
        QTest::newRow("a lone surrogate dropped") << QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B") << "AB";
        QTest::newRow("accents kept") << QString::fromUtf8("Associação €") << QString::fromUtf8("Associação €");
    }
    void trataTextoXML()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        // TrataTextoXML writes into its argument, so it gets a copy.
        QString variavel = texto;
        QCOMPARE(TextoXml::TrataTextoXML(variavel), esperado);
        // The caller's variable holds the escaped text too.
        QCOMPARE(variavel, esperado);
    }

    void separaCodigoPostal_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("localidade");
        QTest::newRow("five digits and extension") << "01000-100 Lisboa" << "01000-100" << "Lisboa";
        QTest::newRow("the record's four digits") << " 1000-001 Lisboa" << "1000-001" << "Lisboa";
        // The extension is filled with zeros on the left to three digits, 5 becoming 005, and the
        // blanks after it do not reach the locality.
        QTest::newRow("extension padded") << "01000-5   Porto" << "01000-005" << "Porto";
        // An extension that is not a number becomes 000, while a line with no extension, as in the
        // next row, gets no hyphen at all.
        QTest::newRow("extension not a number") << " 1000-abc Faro" << "1000-000" << "Faro";
        QTest::newRow("no extension") << " 2500 Caldas" << "2500" << "Caldas";
        QTest::newRow("locality alone") << "      Vila Nova de Gaia" << "" << "Vila Nova de Gaia";
        QTest::newRow("code without locality") << " 1000-001 " << "1000-001" << "";
        QTest::newRow("empty") << "" << "" << "";
        // Four characters alone are taken as the code even when they are letters, which leaves the
        // locality empty.
        QTest::newRow("short text") << "Faro" << "Faro" << "";
    }
    void separaCodigoPostal()
    {
        QFETCH(QString, linha);
        QFETCH(QString, codigo);
        QFETCH(QString, localidade);
        // The second argument chooses which part comes back, and its case does not matter for the
        // code.
        QCOMPARE(TextoXml::SeparaCodigoPostal(linha, QStringLiteral("CP")), codigo);
        QCOMPARE(TextoXml::SeparaCodigoPostal(linha, QStringLiteral("cp")), codigo);
        QCOMPARE(TextoXml::SeparaCodigoPostal(linha, QStringLiteral("Cidade")), localidade);
    }

    // Cut to a length as XML counts characters, then trimmed.
    void corta_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("shorter") << "  abc  " << 5 << "abc";
        QTest::newRow("exact") << "abcde" << 5 << "abcde";
        QTest::newRow("longer") << "abcdefgh" << 5 << "abcde";
        // The first five characters are "abcd " and the blank left at the end goes, so the
        // trimming has to follow the cut.
        QTest::newRow("blank at the cut") << "abcd efgh" << 5 << "abcd";
        // The character after "ab" takes two QChars but counts as one: a, b, it and c make four,
        // though the result holds five QChars.
        QTest::newRow("a character beyond the basic plane counts one")
            << QString::fromUtf8("ab\xF0\x9F\x98\x80" "cdef") << 4 << QString::fromUtf8("ab\xF0\x9F\x98\x80" "c");
        QTest::newRow("never halves a pair") << QString::fromUtf8("abcd\xF0\x9F\x98\x80") << 4 << "abcd";
        QTest::newRow("seventy to sixty") << QString(70, QLatin1Char('x')) << 60 << QString(60, QLatin1Char('x'));
    }
    void corta()
    {
        QFETCH(QString, texto);
        QFETCH(int, maximo);
        QFETCH(QString, esperado);
        QCOMPARE(TextoXml::corta(texto, maximo), esperado);
    }

    void windows1252_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("bytes");
        // Markup passes through as it is: this step encodes and does not escape, so "<" in plain
        // text must be escaped beforehand.
        QTest::newRow("ascii") << "<a>b</a>" << QByteArray("<a>b</a>");
        QTest::newRow("latin letters") << QString::fromUtf8("ção") << QByteArray("\xE7\xE3o");
        // These four lie between 0x80 and 0x9F, where Latin-1 has control characters, so a Latin-1
        // conversion would not give these bytes.
        QTest::newRow("euro and quotes of the code page") << QString::fromUtf8("€“”…")
                                                          << QByteArray("\x80\x93\x94\x85");
        // Ω is U+03A9, 937 in decimal, and Д is U+0414, 1044. The blank between them stays a plain
        // byte.
        QTest::newRow("outside the code page") << QString::fromUtf8("Ω Д") << QByteArray("&#937; &#1044;");
        // The surrogate pair gives one reference to the whole character, U+1F600 or 128512, not
        // one for each half.
        QTest::newRow("beyond the basic plane") << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("&#128512;");
        QTest::newRow("C1 control as a reference") << QString(QChar(0x81)) << QByteArray("&#129;");
        // U+0002 and U+FFFE are not XML 1.0 characters even as references, so they are dropped
        // rather than written as numbers.
        QTest::newRow("forbidden dropped") << QString::fromUtf8("a\x02" "b") + QChar(0xFFFE) << QByteArray("ab");
    }
    void windows1252()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, bytes);
        // Starting with "x" shows that the bytes are added after what the array already holds.
        QByteArray r("x");
        TextoXml::acrescentaWindows1252(r, texto);
        QCOMPARE(r, QByteArray("x") + bytes);
    }
};

OVINTRA_SUITE_SEM_APLICACAO(TstTextoXml)

} // namespace tst_textoxml
#include "tst_textoxml.moc"
