// Address labels: the settings file, the label size and the sample sheet, and the labels
// printed row by row on a PDF printer.
// OVINTRA_USES_MARIADB
#include "base/Texto1252.h"
#include "data/listagens/Etiquetas.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace tst_etiquetas {

using namespace Listagens;

// The labels of a page (the cells left empty are not listed), each by its top-left corner.
using Celulas = QList<QPair<QPointF, QString>>;
// Labels come back in the order of the page's commands, and the tests below match them by index,
// so a change in drawing order shows up here as a mismatch even when each label stands in the
// right cell.
Celulas celulas(const Relatorios::Documento& doc, int pagina)
{
    Celulas r;
    for (const Relatorios::Comando& c : doc.pagina(pagina).comandos)
        if (c.tipo == Relatorios::Comando::Texto && !doc.textoFinal(c).isEmpty())
            r << qMakePair(c.rect.topLeft(), doc.textoFinal(c));
    return r;
}

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, whose rows feed QFETCH. The class has no fields, so each test builds its own folder,
// company and filter and can run alone.
class TstEtiquetas : public QObject {
    Q_OBJECT

private slots:
    void escrita()
    {
        ConfigEtiquetas c;
        // The accented letters are there for the encoding: the bytes expected below hold Ç as C7
        // and ã as E3, one byte each as in Windows-1252, where UTF-8 would give two.
        c.fonte = QString::fromUtf8("Courier Nova Ção");
        c.tamanho = 10;
        c.margem = {3, 4};
        c.etiqueta = {40, 8};
        c.translacao = {2, 1};
        c.porLinha = 3;
        QTemporaryDir dir;
        // The folder "sub" does not exist in the fresh temporary folder, so this path also
        // requires the save to create the missing folder.
        const QString caminho = dir.filePath(QStringLiteral("sub/etiqs.cfg"));
        QVERIFY(gravaConfigEtiquetas(caminho, c));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte by byte to pin the key order, the CRLF after each line, the last included,
        // and the meaning of the indexes: 0 is horizontal and 1 vertical for the margin (TxtM),
        // the label (TxtE) and the gap (TxtT).
        QCOMPARE(f.readAll(), QByteArray("Fonte=Courier Nova \xC7\xE3o\r\nSizes=10\r\nTxtM0=3\r\nTxtM1=4\r\nTxtE0=40\r\n"
                                         "TxtE1=8\r\nTxtT0=2\r\nTxtT1=1\r\nTxtP0=3\r\n"));
        // Read back as written, when the font is offered.
        QCOMPARE(leConfigEtiquetas(caminho, {c.fonte}), c);
        // A file that cannot be written says so.
        QFile bloqueio(dir.filePath(QStringLiteral("ficheiro")));
        // A plain file named "ficheiro" takes the place the next path needs for a folder, so the
        // save fails whatever rights the user running the test has.
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        const Resultado r = gravaConfigEtiquetas(dir.filePath(QStringLiteral("ficheiro/etiqs.cfg")), c);
        QVERIFY(!r);
        QVERIFY(r.mensagem.contains(QStringLiteral("etiqs.cfg")));
        // The file lives in the user's configuration folder.
        QVERIFY(caminhoConfigEtiquetas().endsWith(QStringLiteral("/etiqs.cfg")));
        QVERIFY(!caminhoConfigEtiquetas().startsWith(QCoreApplication::applicationDirPath() + QLatin1Char('/')));
    }

    void leitura_data()
    {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("fonte");
        QTest::addColumn<QList<int>>("valores");   // size, margins, label, gaps, per row
        // An empty list of lines means that no file is written at all. The defaults are size 1,
        // margins 0 and 0, a label of 42 by 9, gaps 0 and 0, and one label a row, and the other
        // rows show them again for each key they leave out.
        QTest::newRow("no file: defaults") << QStringList() << QString() << QList<int>{1, 0, 0, 42, 9, 0, 0, 1};
        QTest::newRow("every key") << QStringList{"Fonte=Arial", "Sizes=12", "TxtM0=1", "TxtM1=2", "TxtE0=30",
                                                  "TxtE1=5", "TxtT0=3", "TxtT1=4", "TxtP0=2"}
                                   << "Arial" << QList<int>{12, 1, 2, 30, 5, 3, 4, 2};
        // A key is the first five characters, the sixth is skipped whatever it is, and the value
        // starts at the seventh: "TxtM0:  7  " gives "  7  ", trimmed to 7, while "x9" does not
        // begin with a digit and gives 0.
        QTest::newRow("value from the seventh character, trimmed")
            << QStringList{"TxtM0:  7  ", "TxtM1=x9"} << QString() << QList<int>{1, 7, 0, 42, 9, 0, 0, 1};
        QTest::newRow("key differing in case is ignored")
            << QStringList{"txtm0=5", "SIZES=9"} << QString() << QList<int>{1, 0, 0, 42, 9, 0, 0, 1};
        // Reading stops at the first character that is not part of a whole number, with no
        // rounding: "12,7" gives 12 and "3.4" gives 3.
        QTest::newRow("decimal comma ends the number")
            << QStringList{"TxtE0=12,7", "TxtE1=3.4"} << QString() << QList<int>{1, 0, 0, 12, 3, 0, 0, 1};
        QTest::newRow("repeated key keeps the last")
            << QStringList{"TxtT0=5", "TxtT0=6"} << QString() << QList<int>{1, 0, 0, 42, 9, 6, 0, 1};
        // The second font is not in the list that leitura offers, so it is passed over and the
        // earlier Arial stands; the rule that the last key wins holds only for values that are
        // accepted.
        QTest::newRow("unknown font leaves the list as it was")
            << QStringList{"Fonte=Arial", "Fonte=Inexistente"} << "Arial" << QList<int>{1, 0, 0, 42, 9, 0, 0, 1};
        // Values are brought within limits after being read: the text in TxtE0 gives 0 and is
        // raised to 1, 9 labels a row come down to 4 and size 500 to 99, while a margin may stay
        // at 0.
        QTest::newRow("not a number gives 0, within the box")
            << QStringList{"TxtM0=abc", "TxtE0=abc", "TxtP0=9", "Sizes=500"} << QString()
            << QList<int>{99, 0, 0, 1, 9, 0, 0, 4};
        QTest::newRow("short and unknown lines") << QStringList{"", "Fon", "Outra=3"} << QString()
                                                 << QList<int>{1, 0, 0, 42, 9, 0, 0, 1};
    }
    void leitura()
    {
        QFETCH(QStringList, linhas);
        QFETCH(QString, fonte);
        QFETCH(QList<int>, valores);
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("etiqs.cfg"));
        if (!linhas.isEmpty())
            QVERIFY(Texto1252::escreveLinhas(caminho, linhas));
        // The second argument is the list of fonts on offer, and a font in the file counts only if
        // it is in it.
        const ConfigEtiquetas c = leConfigEtiquetas(caminho, {QStringLiteral("Arial"), QStringLiteral("Courier")});
        QCOMPARE(c.fonte, fonte);
        QCOMPARE((QList<int>{c.tamanho, c.margem[0], c.margem[1], c.etiqueta[0], c.etiqueta[1], c.translacao[0],
                             c.translacao[1], c.porLinha}),
                 valores);
    }

    void amostra()
    {
        // The size asked for is in characters and lines, 42 across and 9 down, which are also the
        // defaults of ConfigEtiquetas used for the samples below.
        const QSizeF e = tamanhoEtiqueta(42, 9);
        QVERIFY(e.width() > 0 && e.height() > 0);
        // One line is one line high; the size grows by whole cells and lines.
        QCOMPARE(tamanhoEtiqueta(42, 1).height() * 9, e.height());
        QCOMPARE(tamanhoEtiqueta(21, 9).width() * 2, e.width());

        ConfigEtiquetas c;
        // With margins and gaps at 0 this is the base the later samples are measured from. The
        // text starts 60 inside the label on both axes (180 - 120 and 2880 - 2820), and the right
        // and lower neighbours touch its edges.
        const AmostraEtiquetas a0 = amostraEtiquetas(c, e);
        QCOMPARE(a0.demo[0], QRectF(120, 2820, e.width(), e.height()));
        QCOMPARE(a0.demo[1].topLeft(), QPointF(180, 2880));
        QCOMPARE(a0.texto, QPointF(180, 2880));
        QCOMPARE(a0.demo[2], QRectF(120 + e.width(), 2820, 735, e.height()));
        QCOMPARE(a0.demo[4], QRectF(120, 2820 + e.height(), e.width(), 450));

        // A margin of 10 moves the sample label 567 twips; a gap of 10 moves the neighbours' edges 600.
        c.margem = {10, 10};
        // The sample counts a margin unit as 56.7 twips, a millimetre, but a gap unit as 60; the
        // printed page checked in impressao counts 60 for both. The two scales must not be merged
        // without changing these expectations.
        const AmostraEtiquetas a1 = amostraEtiquetas(c, e);
        QCOMPARE(a1.demo[0].topLeft(), a0.demo[0].topLeft() + QPointF(567, 567));
        QCOMPARE(a1.texto, a0.texto + QPointF(567, 567));
        c.translacao = {10, 10};
        // Compared with a1 and not a0, because the margin of 10 is still set and only the effect
        // of the gap is wanted: 10 x 60 = 600, rightwards for rectangles 2 and 3, downwards for 4
        // and 5.
        const AmostraEtiquetas a2 = amostraEtiquetas(c, e);
        for (int i : {2, 3})
            QCOMPARE(a2.demo[i].left(), a1.demo[i].left() + 600);
        for (int i : {4, 5})
            QCOMPARE(a2.demo[i].top(), a1.demo[i].top() + 600);
    }

    void impressao_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void impressao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Norte'), (2, 'Sul')"));
        // Stored in neither code nor name order, and with names that sort differently from codes,
        // so that each expected list can come from one ordering only. Zone 0 matches no row of
        // vrelzon, which leaves A without a zone.
        struct T {
            int codigo;
            const char* nome;
            int zona;
        } const ts[] = {{5, "E", 1}, {1, "B", 2}, {3, "D'Almeida", 1}, {2, "A", 0}, {4, "C", 2}};
        for (const T& t : ts) {
            Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), t.codigo, QString::fromLatin1(t.nome));
            f.morada1 = QStringLiteral("Rua ") + QString::fromLatin1(t.nome);
            f.zona = t.zona;
            QVERIFY(testsupport::gravaTerceiro(db, f));
        }
        // This supplier shares code 1 with customer B, so only the filter on the type keeps it off
        // the labels.
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Outro"))));

        FiltroEtiquetas f;
        f.tipo = QStringLiteral("CLI");
        f.copias = 2;
        f.folha.porLinha = 3;
        f.folha.margem = {2, 3};
        f.folha.translacao = {1, 2};
        f.etiqueta = QSizeF(2000, 1000);
        f.fonte = QStringLiteral("Courier New");
        f.tamanhoFonte = 8;
        // An A4 sheet in twips. Three labels of 2000 with their gaps and margin take 6240 of the
        // width and four rows end at 4540, so the ten labels fit on the single page checked below.
        f.papel = QSizeF(11906, 16838);
        auto doc = listagensteste::corre(relatorioEtiquetas(db, f));
        QVERIFY(doc);
        QCOMPARE(doc->paginas(), 1);
        // The first line of a label is the name, which is enough to tell the labels apart.
        auto texto = [](const QString& t) { return t.section(QLatin1Char('\n'), 0, 0); };
        const Celulas cs = celulas(*doc, 0);
        // The default range is by code: in code order (1 B, 2 A, 3 D'Almeida, 4 C, 5 E), not by name.
        const QStringList nomes{"B", "B", "A", "A", "D'Almeida", "D'Almeida", "C", "C", "E", "E"};
        // Rows B B A, A D D, C C E, and E with two empty cells.
        QCOMPARE(cs.size(), nomes.size());
        for (int i = 0; i < cs.size(); ++i) {
            QCOMPARE(texto(cs[i].second), nomes[i]);
            const int linha = i / 3, k = i % 3;
            // Margins and gaps count 60 each and the step is the label plus its gap. Label 7, the
            // second C, is in row 2, column 1: x = 120 + 2060 = 2180 and y = 180 + 2 x 1120 =
            // 2420.
            QCOMPARE(cs[i].first, QPointF(2 * 60 + k * (2000 + 60), 3 * 60 + linha * (1000 + 120)));
        }
        QVERIFY(cs[0].second.startsWith(QStringLiteral("B\nRua B\n")));
        QCOMPARE(cs[0].second.count(QLatin1Char('\n')), 3);

        // The same on a PDF printer.
        QTemporaryDir dir;
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath(QStringLiteral("etiquetas.pdf")));
        QString erro;
        QVERIFY2(Relatorios::Impressao::imprime(*doc, pdf, 1, &erro), qPrintable(erro));
        QVERIFY(QFileInfo(pdf.outputFileName()).size() > 0);

        // A range of names holding an apostrophe is bound; an empty bound is no bound.
        f.por = ListaEtiquetas::Nome;
        f.copias = 1;
        f.folha.porLinha = 4;
        // The lower bound is included and the cleared upper one leaves the range open, so A, B and
        // C fall before it and D'Almeida and E remain.
        f.de = QStringLiteral("D'Almeida");
        f.ate.clear();
        doc = listagensteste::corre(relatorioEtiquetas(db, f));
        QVERIFY(doc);
        QStringList vistos;
        for (const auto& c : celulas(*doc, 0))
            vistos << texto(c.second);
        QCOMPARE(vistos, (QStringList{"D'Almeida", "E"}));

        // By zone: the third party without one is left out.
        f.por = ListaEtiquetas::Zona;
        // The bounds are zone names, yet the labels come out by the third party's name: ordering
        // by zone would put D'Almeida and E, of Norte, before B and C.
        f.de = QStringLiteral("Norte");
        f.ate = QStringLiteral("Sul");
        doc = listagensteste::corre(relatorioEtiquetas(db, f));
        QVERIFY(doc);
        vistos.clear();
        for (const auto& c : celulas(*doc, 0))
            vistos << texto(c.second);
        QCOMPARE(vistos, (QStringList{"B", "C", "D'Almeida", "E"}));

        // By code: in code order, whatever the names.
        f.por = ListaEtiquetas::Codigo;
        // The code range has fields of its own; de and ate still hold the zone names here and must
        // have no effect.
        f.codigoDe = 1;
        f.codigoAte = 5;
        doc = listagensteste::corre(relatorioEtiquetas(db, f));
        QVERIFY(doc);
        vistos.clear();
        for (const auto& c : celulas(*doc, 0))
            vistos << texto(c.second);
        QCOMPARE(vistos, (QStringList{"B", "A", "D'Almeida", "C", "E"}));

        // By code, one a row: every label at the left margin; nobody in the range: no label.
        f.codigoDe = 2;
        f.codigoAte = 3;
        f.folha.porLinha = 1;
        doc = listagensteste::corre(relatorioEtiquetas(db, f));
        QVERIFY(doc);
        const Celulas um = celulas(*doc, 0);
        QCOMPARE(um.size(), 2);
        QCOMPARE(um[0].first, QPointF(120, 180));
        QCOMPARE(um[1].first, QPointF(120, 180 + 1120));
        // An empty range is not an error: the run still gives a document, only without label text.
        f.codigoDe = 50;
        f.codigoAte = 60;
        doc = listagensteste::corre(relatorioEtiquetas(db, f));
        QVERIFY(doc);
        QVERIFY(celulas(*doc, 0).isEmpty());
    }

    void consultaQueFalha()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        // Without the zones table the query cannot run, even with the filter's default range.
        // Preparing the report still succeeds, so the failure has to come out of the run, with a
        // message for the user.
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("DROP TABLE vrelzon"));
        FiltroEtiquetas f;
        f.tipo = QStringLiteral("CLI");
        auto p = relatorioEtiquetas(e.bd(), f);
        QVERIFY(p);
        // The prepared report is moved into the run and must not be used afterwards.
        Relatorios::CorridaRelatorio corrida(std::move(*p));
        const auto d = corrida.executaAteAoFim();
        QVERIFY(!d);
        QVERIFY(d.mensagem.contains(QString::fromUtf8("Não foi possível ler os terceiros")));
    }
};

OVINTRA_SUITE(TstEtiquetas)
} // namespace tst_etiquetas
#include "tst_etiquetas.moc"
