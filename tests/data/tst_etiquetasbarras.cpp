// Barcode labels: the template filled per document line in the placeholders' order, the price
// with VAT worked out for each line (unknown articles, empty prices and VAT rates included), the
// output's lines and bytes, what a print refuses before touching the port, and "Etiq.cfg".
// OVINTRA_USES_MARIADB
#include "base/Texto1252.h"
#include "data/documentos/EtiquetasBarras.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Suites.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_etiquetasbarras {

using namespace Movimentos;

// Serves both ways: quantities typed as "1,5" are read with it, and prices and quantities are
// written with its decimal comma, so the tests do not depend on the machine's own locale.
const QLocale kPt(QLocale::Portuguese, QLocale::Portugal);

// A file that cannot be opened gives a marker text, so a missing output is never taken for an
// empty one.
QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem ficheiro>");
}

// Replaces the file's whole content, and the QFile closes on return, so the bytes are there for
// the next call. A failing QVERIFY here leaves only this function: the test is marked failed, but
// its next lines still run.
void escreve(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TstEtiquetasBarras : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this before the other slots and runs none of them if it fails. The folder is
    // shared by the whole suite, so each test uses file names of its own.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // One template line filled for one label.
    void preenchimento_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("descricao");
        // A QVariant and not a number, so that a row can leave the price unknown, which is a
        // different case from a price of 0.
        QTest::addColumn<QVariant>("preco");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sem marcas") << "N\r" << "A1" << "x" << QVariant(1.0) << 1.0 << "N\r";
        // Texts and the price are written between quotes, the quantity bare. "Agua" is shorter
        // than 20 characters, so the second part of the description is empty but keeps its quotes.
        QTest::newRow("todas") << "#COD#,#DES1#,#DES2#,#PRC#,#QTD#" << "A1" << "Agua" << QVariant(12.3) << 3.0
                               << "\"A1\",\"Agua\",\"\",\"12,3\",3";
        QTest::newRow("repetida") << "#COD##COD# #QTD#" << "A1" << "" << QVariant() << 2.5 << "\"A1\"\"A1\" 2,5";
        QTest::newRow("minusculas ficam") << "#cod# #Prc#" << "A1" << "" << QVariant(1.0) << 1.0 << "#cod# #Prc#";
        // The description is cut after its 20th character: 20 letters a go to the first part and
        // 30 letters b to the second, which is not cut again.
        QTest::newRow("50 caracteres") << "#DES1#|#DES2#" << "A1" << QString(20, QLatin1Char('a')) + QString(30, QLatin1Char('b'))
                                       << QVariant(1.0) << 1.0
                                       << "\"" + QString(20, QLatin1Char('a')) + "\"|\"" + QString(30, QLatin1Char('b')) + "\"";
        QTest::newRow("20 caracteres") << "#DES1#|#DES2#" << "A1" << QString(20, QLatin1Char('c')) << QVariant(1.0) << 1.0
                                       << "\"" + QString(20, QLatin1Char('c')) + "\"|\"\"";
        // "#COD#" first: a code holding a later placeholder has it filled as well.
        QTest::newRow("valor com marca") << "#COD#" << "X#QTD#" << "" << QVariant(1.0) << 7.0 << "\"X7\"";
        QTest::newRow("preco desconhecido") << "[#PRC#]" << "A1" << "" << QVariant() << 1.0 << "[\"\"]";
        QTest::newRow("preco inteiro") << "#PRC#" << "A1" << "" << QVariant(12.5) << 1.0 << "\"12,5\"";
        // A large price has no thousands separator, though the locale has one: 1234567,89.
        QTest::newRow("preco grande") << "#PRC#" << "A1" << "" << QVariant(1234567.89) << 1.0 << "\"1234567,89\"";
    }
    void preenchimento()
    {
        QFETCH(QString, modelo);
        QFETCH(QString, codigo);
        QFETCH(QString, descricao);
        QFETCH(QVariant, preco);
        QFETCH(double, quantidade);
        QFETCH(QString, esperado);
        ValoresEtiqBar v;
        v.codigo = codigo;
        // The test cuts the description itself, since preencheModeloEtiqBar receives the two parts
        // ready made.
        v.descricao1 = descricao.left(20);
        v.descricao2 = descricao.mid(20);
        if (preco.isValid())
            v.preco = preco.toDouble();
        v.quantidade = quantidade;
        QCOMPARE(preencheModeloEtiqBar({modelo}, v, kPt), QStringList{esperado});
    }

    // A document of three lines (and the empty row) over a five-line template writes fifteen
    // lines to the port; the prices come from each line's article.
    void documento_data() { testsupport::linhasTiposBD(); }
    void documento()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        auto a = testsupport::artigo(QStringLiteral("A'1"), QStringLiteral("Agua"));
        // With 23 % VAT, 10 becomes 12.3, printed as "12,3".
        a.precos[0] = 10;
        a.iva = 23;
        QVERIFY(testsupport::gravaArtigo(e.bd(), a));
        auto b = testsupport::artigo(QStringLiteral("B2"), QStringLiteral("Sem IVA"));
        b.precos[0] = 10;
        QVERIFY(testsupport::gravaArtigo(e.bd(), b));
        // The NULL is written straight into the table after the save, so that the print meets a
        // rate that is absent and not one of 0.
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("UPDATE vrelart SET ART_IVA = NULL WHERE ART_COD = 'B2'"));
        auto c = testsupport::artigo(QStringLiteral("C3"), QStringLiteral("Sem preco"));
        QVERIFY(testsupport::gravaArtigo(e.bd(), c));
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("UPDATE vrelart SET ART_PRC1 = NULL WHERE ART_COD = 'C3'"));

        // Named after the kind of database, so that the runs of the different kinds do not meet
        // each other's files.
        const QString modelo = m_dir.filePath(tipo + QStringLiteral(".prn"));
        // The line ends are mixed on purpose: the third line ends in a lone CR and the others in
        // CRLF. Both must count as one line end, which makes five lines.
        escreve(modelo, "^XA\r\n^FD#COD#^FS\r\n^FD#DES1#^FS\r^FD#PRC#^FS\r\n^PQ#QTD#\r\n");
        const QString porta = m_dir.filePath(tipo + QStringLiteral(".out"));
        // The third row names no stored article and has no quantity, which prints as 0. The last
        // row is empty, like the blank row at the end of a grid, and must be skipped.
        const std::vector<LinhaEtiqBar> linhas{{QStringLiteral("A'1"), QStringLiteral("Agua"), QStringLiteral("2")},
                                               {QStringLiteral("B2"), QString::fromUtf8("Sem IVA à vista"), QStringLiteral("1,5")},
                                               {QStringLiteral("ZZ9"), QStringLiteral("Desconhecido"), QString()},
                                               {QString(), QString(), QString()}};
        const auto r = imprimeEtiqBar(e.bd(), porta, modelo, linhas, kPt);
        QVERIFY2(r, qPrintable(r.mensagem));
        // The result counts the document lines printed, not the labels their quantities ask for.
        QCOMPARE(*r, 3);
        const QByteArray saida = conteudo(porta);
        QVERIFY(saida.endsWith("\r\n"));
        // The final line feed is cut first, or the split would add an empty sixteenth piece. Each
        // piece keeps its CR, which the loop below requires to be the only one in it.
        const QList<QByteArray> escritas = saida.chopped(1).split('\n');
        QCOMPARE(escritas.size(), 15);
        for (const QByteArray& l : escritas)
            QVERIFY2(l.endsWith('\r') && !l.chopped(1).contains('\r'), l.constData());
        QCOMPARE(escritas[1], QByteArray("^FD\"A'1\"^FS\r"));
        QCOMPARE(escritas[3], QByteArray("^FD\"12,3\"^FS\r"));
        QCOMPARE(escritas[4], QByteArray("^PQ2\r"));
        QCOMPARE(escritas[7], QByteArray("^FD\"Sem IVA \xe0 vista\"^FS\r"));   // Windows-1252
        QCOMPARE(escritas[8], QByteArray("^FD\"10\"^FS\r"));                   // no VAT rate: 0 %
        QCOMPARE(escritas[9], QByteArray("^PQ1,5\r"));
        QCOMPARE(escritas[13], QByteArray("^FD\"\"^FS\r"));                     // unknown article: no price
        QCOMPARE(escritas[14], QByteArray("^PQ0\r"));

        // An article whose first price is empty carries no price either, not the line's before.
        const auto semPreco = imprimeEtiqBar(e.bd(), porta, modelo,
                                             {linhas[0], {QStringLiteral("C3"), QStringLiteral("x"), QStringLiteral("1")}}, kPt);
        QVERIFY(semPreco);
        // The port's file is still there from the first print and no question was passed: it is
        // replaced, not added to, or piece 8 would still be the "10" of B2.
        QCOMPARE(conteudo(porta).split('\n').value(8), QByteArray("^FD\"\"^FS\r"));
    }

    // What a print refuses leaves the port as it was; an existing file is replaced only when
    // the question is answered yes.
    void recusas()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        const QString modelo = m_dir.filePath(QStringLiteral("r.prn"));
        escreve(modelo, "#COD#\r\n");
        const QString porta = m_dir.filePath(QStringLiteral("r.out"));
        escreve(porta, "antes");
        const std::vector<LinhaEtiqBar> boas{{QStringLiteral("A1"), QStringLiteral("x"), QStringLiteral("1")}};

        // The answer to the question is yes here, so the refusal can only come from "dois", which
        // is not a number; the message must repeat it so that the user finds the line.
        auto r = imprimeEtiqBar(e.bd(), porta, modelo, {{QStringLiteral("A1"), QStringLiteral("x"), QStringLiteral("dois")}}, kPt,
                                [](const QString&) { return true; });
        QVERIFY(!r);
        QVERIFY2(r.mensagem.contains(QStringLiteral("dois")), qPrintable(r.mensagem));
        r = imprimeEtiqBar(e.bd(), porta, m_dir.filePath(QStringLiteral("nao.prn")), boas, kPt, [](const QString&) { return true; });
        QVERIFY(!r && !r.mensagem.isEmpty());
        r = imprimeEtiqBar(e.bd(), QString(), modelo, boas, kPt);
        QVERIFY(!r && !r.mensagem.isEmpty());
        QString perguntado;
        // The question receives the path of the file about to be replaced, and answering no is a
        // refusal like the others.
        r = imprimeEtiqBar(e.bd(), porta, modelo, boas, kPt, [&](const QString& f) {
            perguntado = f;
            return false;
        });
        QVERIFY(!r);
        QCOMPARE(perguntado, porta);
        // Read once after all the refusals: if any of them had opened the file for writing,
        // "antes" would be gone.
        QCOMPARE(conteudo(porta), QByteArray("antes"));
        r = imprimeEtiqBar(e.bd(), porta, modelo, boas, kPt, [](const QString&) { return true; });
        QVERIFY(r);
        QCOMPARE(conteudo(porta), QByteArray("\"A1\"\r\n"));
    }

    void configuracao()
    {
        const QString cfg = m_dir.filePath(QStringLiteral("sub/Etiq.cfg"));
        // With no file, the values passed as the second argument come back unchanged.
        QCOMPARE(leConfigEtiqBar(cfg, {QStringLiteral("p"), QStringLiteral("e")}), (ConfigEtiqBar{QStringLiteral("p"), QStringLiteral("e")}));
        QDir().mkpath(m_dir.filePath(QStringLiteral("sub")));
        // Keys match in any case and the last one wins, so port replaces PORT. The value begins
        // after the first equals sign, which keeps the second one inside the path, and the line
        // without a sign and the unknown key are passed over.
        escreve(cfg, "PORT=/dev/usb/lp0 \r\nsem igual\r\nEtIq=C:\\etiq=\xe7.prn\r\nport=/dev/ttyS0\r\nOutra=1\r\n");
        const ConfigEtiqBar c = leConfigEtiqBar(cfg);
        QCOMPARE(c.porta, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(c.etiqueta, QString::fromUtf8("C:\\etiq=ç.prn"));
        QVERIFY(gravaConfigEtiqBar(cfg, {QStringLiteral("/dev/usb/lp0 "), c.etiqueta}));
        // The save writes the whole file anew with just its two keys, so "Outra" is gone. The
        // space at the end of the port is kept in writing and in reading, unlike the values of
        // "etiqs.cfg", which are trimmed.
        QCOMPARE(conteudo(cfg), QByteArray("Port=/dev/usb/lp0 \r\netiq=C:\\etiq=\xe7.prn\r\n"));
        QCOMPARE(leConfigEtiqBar(cfg).porta, QStringLiteral("/dev/usb/lp0 "));
    }
};

OVINTRA_SUITE(TstEtiquetasBarras)

} // namespace tst_etiquetasbarras
#include "tst_etiquetasbarras.moc"
