// The six exports of a report's pages: each writes a file that its kind of reader opens,
// with the report's values in it.
#include "data/ConsultaLayout.h"
#include "LeTiff.h"
#include "Listagem.h"

#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/LayoutXml.h"
#include "support/ScriptFalso.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace tst_exportacao {

using namespace Relatorios;
using letiff::leTiff;
using letiff::Tiff;


// Writes laid-out reports to a temporary directory in every export format, then reads the files
// back and compares them with figures known beforehand. initTestCase runs the listing once over
// its own database, and most slots export that one shared document. pdfComoPintado, paisagem and
// the static builders make other documents where the listing lacks the needed shape. PDFs are
// examined through the pdftotext, pdftoppm, pdffonts and pdfinfo programs, the spreadsheet through
// unzip and the TIFFs through leTiff, so the checks don't lean on the exporter itself. The last
// slots cover the choice of printing to a PDF file and paths that can't be written.
class TstExportacao : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Opened by initTestCase and used again by paisagem, which runs the same query. It is declared
    // after m_dir, so the handle is destroyed before the directory given to baseDados is removed.
    QSqlDatabase m_bd;
    // Set once by initTestCase and shared by the slots that follow, so a test that altered it
    // would change what the later ones export. Tests that need other content build a document of
    // their own.
    std::shared_ptr<Documento> m_doc;

    QString caminho(const QString& nome) const { return m_dir.filePath(nome); }

    // The words of a page of a PDF, each with its box (points).
    QList<QPair<QString, QRectF>> palavrasPdf(const QString& pdf, int pagina) const
    {
        QProcess p;
        // The same number after -f and -l limits the output to one page, counted from 1, and the
        // final "-" sends it to standard output, where it is read below.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(pagina),
                                              QStringLiteral("-l"), QString::number(pagina), pdf, QStringLiteral("-")});
        // The result isn't checked here: a missing program or a timeout leaves no output and so an
        // empty list, which the caller turns into a failure by asking for more than ten words.
        p.waitForFinished(30000);
        QList<QPair<QString, QRectF>> r;
        // Groups 1 to 4 are the box and group 5 is the word. The word keeps its HTML escapes, such
        // as &amp;, which does no harm while both sides of a comparison come through this same
        // method.
        static const QRegularExpression palavra(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        auto i = palavra.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
        while (i.hasNext()) {
            const auto m = i.next();
            r.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        return r;
    }

    // A page of a PDF in grey at 100 dpi.
    QImage paginaPdf(const QString& pdf, int pagina) const
    {
        // The PDF's own name goes into the picture's name, so nosso1.pdf gives nosso1-pagina.pgm
        // and can't overwrite the picture of pintado1.pdf. The page number is not in it: the next
        // page replaces the file, by which time the earlier picture is already in memory.
        const QString base = caminho(QFileInfo(pdf).baseName() + QStringLiteral("-pagina"));
        QProcess p;
        // -singlefile keeps pdftoppm from adding a page number to the name, and -gray makes the
        // extension .pgm. The path loaded below depends on both.
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("100"),
                                             QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(pagina),
                                             QStringLiteral("-l"), QString::number(pagina), pdf, base});
        p.waitForFinished(60000);
        // One byte per pixel is what the caller's loop over scan lines relies on. If the program
        // failed, the image is null, and the caller's checks on null and size catch it.
        return QImage(base + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
    }

    // Two pages of texts that each appear once, with pairs of letters the font kerns.
    static std::shared_ptr<Documento> textosDiferentes()
    {
        // The page is A4 upright in twips, 1440 to the inch.
        auto doc = std::make_shared<Documento>(11906, 16838, QStringLiteral("Textos"));
        const int fonte = doc->indiceFonte(Fonte{QStringLiteral("Arial"), 10});
        const QStringList palavras = {QStringLiteral("AVARIA"), QStringLiteral("Tomé"), QStringLiteral("1.111,11"),
                                      QStringLiteral("Yves"), QStringLiteral("P.V.P."), QStringLiteral("L'água"),
                                      QStringLiteral("Wagner"), QStringLiteral("FT 2026/77"), QStringLiteral("Ló")};
        for (int pagina = 0; pagina < 2; ++pagina) {
            Pagina p;
            for (int i = 0; i < 120; ++i) {
                Comando c;
                // The number runs on across the pages, from 0 to 239, and n * 37 makes each text
                // different. For n = 1 the words are those at 1 and 7 * 1 % 9 = 7, giving "Tomé FT
                // 2026/77 37,01".
                const int n = pagina * 120 + i;
                // Two columns of sixty rows. The last one, i = 119, starts at x 5720 and y 720 +
                // 59 * 250 = 15470, so it ends at 10520 by 15720, still inside the page.
                c.rect = QRectF(720 + (i % 2) * 5000, 720 + (i / 2) * 250, 4800, 250);
                c.texto = QStringLiteral("%1 %2 %3,%4").arg(palavras.at(n % palavras.size()), palavras.at(n * 7 % palavras.size()))
                              .arg(n * 37)
                              .arg(n % 100, 2, 10, QLatin1Char('0'));
                c.fonte = fonte;
                c.alinhamento = (i % 3 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
                p.comandos.push_back(c);
            }
            doc->acrescenta(p);
        }
        doc->defineCompleto();
        return doc;
    }

    // The shipped invoice layout with its heading and twenty lines.
    static std::shared_ptr<Documento> factura()
    {
        QString erro;
        auto r = LayoutXml::le(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/factura.rpx"), &erro);
        // A layout that can't be read gives an empty pointer, since QVERIFY can't be used in a
        // function that returns a value. The test that calls this checks the pointer before using
        // it.
        if (!r)
            return {};
        // The rows are flat: each repeats the heading and the totals beside its own line. Only the
        // code, description, quantity, price and discount change with i; for i = 6 they are
        // ART0006, 150 cl, 9, 22.5 and 5. The totals are fixed figures, not sums of these lines.
        std::vector<QVariantMap> linhas;
        for (int i = 1; i <= 20; ++i)
            linhas.push_back({{QStringLiteral("NRDOC_S"), QStringLiteral("FT 2026/15")},
                              {QStringLiteral("DOC_NOME"), QStringLiteral("Factura")},
                              {QStringLiteral("DATA_DOC_S"), QStringLiteral("15-12-2026")},
                              {QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("Sociedade Comercial de Produtos Alimentares do Norte, Lda")},
                              {QStringLiteral("MORADA_CLIENTE_S"), QStringLiteral("Rua do Comércio, 12")},
                              {QStringLiteral("ENDERECO1_CLIENTE_S"), QStringLiteral("4000-150 Porto")},
                              {QStringLiteral("CONTRIBUINTE_S"), QStringLiteral("501000001")},
                              {QStringLiteral("NRCLI_S"), 42},
                              {QStringLiteral("CODART_LS"), QStringLiteral("ART%1").arg(i, 4, 10, QLatin1Char('0'))},
                              {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("Azeite virgem extra garrafa %1 cl").arg(i * 25)},
                              {QStringLiteral("QUANTIDADE_LS"), i * 1.5},
                              {QStringLiteral("PRECO_LS"), 3.75 * i},
                              {QStringLiteral("DESC1_LS"), i % 3 ? 0.0 : 5.0},
                              {QStringLiteral("IVA_LS"), 23},
                              {QStringLiteral("ILIQ_TD"), 1234.5},
                              {QStringLiteral("TOTIVA_TD"), 283.94},
                              {QStringLiteral("LIQU_TD"), 1518.44}});
        // The engine is given a pointer to this object, so it has to live until executa returns.
        testsupport::ScriptFalso script;
        script.campo.insert(QStringLiteral("EMPRESANOME"), QStringLiteral("Empresa Teste Lda"));
        MotorRelatorio motor(*r);
        motor.defineScript(&script);
        FonteLinhas fonte(linhas);
        return motor.executa(fonte);
    }

    // One page with each kind of command: texts aligned every way, clipped, wrapped,
    // underlined, bold, coloured, on a background and in a border; lines, boxes, a picture.
    static std::shared_ptr<Documento> documentoVariado()
    {
        auto doc = std::make_shared<Documento>(11906, 16838, QStringLiteral("Comandos"));
        const int normal = doc->indiceFonte(Fonte{QStringLiteral("Arial"), 10});
        const int negrito = doc->indiceFonte(Fonte{QStringLiteral("Arial"), 14, true});
        const int sublinhado = doc->indiceFonte(Fonte{QStringLiteral("Times New Roman"), 11, false, true, true});
        const int mono = doc->indiceFonte(Fonte{QStringLiteral("Courier New"), 9});
        QImage img(40, 20, QImage::Format_ARGB32);
        img.fill(QColor(200, 30, 30));
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                img.setPixelColor(x, y, QColor(20, 20, 200));
        const int imagem = doc->indiceImagem(img, 1);
        Pagina p;
        // The reference returned points into p.comandos and holds only until the next push_back,
        // which may move the elements. Extra attributes must therefore be set before the next
        // command is added, as is done for quebra and cor. The return type is written out because
        // a plain lambda would return a copy.
        auto texto = [&](QRectF r, const QString& t, int fonte, int alinhamento) -> Comando& {
            Comando c;
            c.rect = r;
            c.texto = t;
            c.fonte = fonte;
            c.alinhamento = alinhamento;
            p.comandos.push_back(c);
            return p.comandos.back();
        };
        texto({720, 720, 6000, 400}, QStringLiteral("Listagem de movimentos — €, ç, ã"), negrito, Qt::AlignLeft | Qt::AlignVCenter);
        texto({720, 1200, 3000, 300}, QStringLiteral("1.234.567,89"), normal, Qt::AlignRight | Qt::AlignVCenter);
        texto({720, 1600, 3000, 300}, QStringLiteral("Ao centro"), normal, Qt::AlignHCenter | Qt::AlignBottom);
        // The field is 900 twips wide, which is 45 points, far too narrow for this text in 10
        // points, and quebra stays unset so that it isn't wrapped.
        texto({720, 2000, 900, 300}, QStringLiteral("Um texto que não cabe no seu rectângulo"), normal, Qt::AlignLeft | Qt::AlignTop);
        Comando& quebra = texto({720, 2400, 2500, 1400},
                                QStringLiteral("Um texto longo que se parte em várias linhas dentro da largura do seu campo, "
                                               "à direita."),
                                normal, Qt::AlignRight | Qt::AlignTop);
        quebra.quebra = true;
        texto({720, 4000, 4000, 300}, QStringLiteral("Sublinhado em itálico"), sublinhado, Qt::AlignLeft | Qt::AlignVCenter);
        Comando& cor = texto({720, 4400, 4000, 300}, QStringLiteral("Cor e fundo"), normal, Qt::AlignLeft | Qt::AlignVCenter);
        cor.cor = qRgb(0, 128, 0);
        cor.fundo = qRgb(255, 240, 160);
        cor.borda = true;
        texto({720, 4800, 4000, 600}, QStringLiteral("Duas\nlinhas"), mono, Qt::AlignLeft | Qt::AlignTop);
        Comando linha;
        linha.tipo = Comando::Linha;
        // A rectangle of no height makes the line horizontal, from x 720 to 9720; its thickness
        // comes from espessura.
        linha.rect = QRectF(720, 5600, 9000, 0);
        linha.espessura = 30;
        p.comandos.push_back(linha);
        Comando caixa;
        caixa.tipo = Comando::Caixa;
        caixa.rect = QRectF(720, 5800, 3000, 1000);
        caixa.espessura = 20;
        caixa.cor = qRgb(0, 0, 160);
        caixa.fundo = qRgb(220, 220, 220);
        p.comandos.push_back(caixa);
        Comando figura;
        figura.tipo = Comando::Imagem;
        figura.rect = QRectF(4000, 5800, 2000, 1000);
        figura.imagem = imagem;
        p.comandos.push_back(figura);
        doc->acrescenta(p);
        doc->defineCompleto();
        return doc;
    }

private slots:
    // Qt Test runs this slot before the others and skips them all if it fails, so they can use
    // m_doc without checking it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bd = listagem::baseDados(m_dir.path(), QStringLiteral("vendas"));
        Relatorio r = listagem::relatorio();
        r.grupos[0].cabecalho.fundo = QColor(0xcc, 0xe0, 0xff);   // a coloured band for the TIFF test
        // The empty second argument leaves the report's own SELECT in use, and 2026 is bound to
        // its "ano" parameter. Rows of another year in the database stay out of the sums.
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("ano"), 2026}});
        MotorRelatorio motor(r);
        m_doc = motor.executa(fonte);
        QVERIFY2(m_doc, qPrintable(motor.erro()));
        // The page count is written into the expectations of the PDF, HTML, RTF and text tests,
        // and the values they look for are tied to given pages. A change to the listing's rows or
        // heights has to be carried through to them.
        QCOMPARE(m_doc->paginas(), 3);
    }

    void pdf()
    {
        QString erro;
        QVERIFY2(Exportacao::pdf(*m_doc, caminho(QStringLiteral("r.pdf")), &erro), qPrintable(erro));
        QCOMPARE(listagem::paginasPdf(caminho(QStringLiteral("r.pdf"))), 3);
        // This is the total of the second group, Beta, whose forty rows are worth 10, 20 and so on
        // to 400: 10 * 820 = 8200.
        QVERIFY(listagem::textoPaginaPdf(caminho(QStringLiteral("r.pdf")), 2).contains(QStringLiteral("8200,00")));
    }

    // The PDF written from the pages reads and looks as the same pages painted through Qt's
    // writer: the same words in the same places on each page, the same picture at 100 dpi
    // (anti-aliased edges aside), its fonts embedded as subsets with their Unicode maps.
    void pdfComoPintado_data()
    {
        QTest::addColumn<int>("documento");
        QTest::newRow("listagem") << 0;
        QTest::newRow("todos os comandos") << 1;
        QTest::newRow("textos diferentes") << 2;   // each laid out once: kerned pairs among them
        QTest::newRow("factura") << 3;
    }
    void pdfComoPintado()
    {
        QFETCH(int, documento);
        // Row 0 keeps the shared listing; the other rows put a document of their own in its place.
        std::shared_ptr<Documento> doc = m_doc;
        if (documento == 1)
            doc = documentoVariado();
        else if (documento == 2)
            doc = textosDiferentes();
        else if (documento == 3)
            doc = factura();
        QVERIFY(doc);
        const QString nosso = caminho(QStringLiteral("nosso%1.pdf").arg(documento));
        const QString pintado = caminho(QStringLiteral("pintado%1.pdf").arg(documento));
        QString erro;
        QVERIFY2(Exportacao::pdf(*doc, nosso, &erro), qPrintable(erro));
        QVERIFY2(Exportacao::pdfPintado(*doc, pintado, &erro), qPrintable(erro));
        QCOMPARE(listagem::paginasPdf(nosso), doc->paginas());
        for (int p = 1; p <= doc->paginas(); ++p) {
            const auto pa = palavrasPdf(nosso, p), pb = palavrasPdf(pintado, p);
            // Both lists must be equally long before the loop, which uses one index for the two.
            QCOMPARE(pa.size(), pb.size());
            // Without this, two extractions that both came back empty would compare as equal and
            // the page would pass unread.
            QVERIFY(pa.size() > 10);
            for (qsizetype i = 0; i < pa.size(); ++i) {
                QCOMPARE(pa.at(i).first, pb.at(i).first);
                const QRectF a = pa.at(i).second, b = pb.at(i).second;
                // A tenth of a point is two twips, enough to absorb rounding in the coordinates
                // but not a word laid out differently.
                QVERIFY2(qAbs(a.left() - b.left()) < 0.1 && qAbs(a.top() - b.top()) < 0.1 && qAbs(a.right() - b.right()) < 0.1
                             && qAbs(a.bottom() - b.bottom()) < 0.1,
                         qPrintable(pa.at(i).first));
            }
            const QImage a = paginaPdf(nosso, p), b = paginaPdf(pintado, p);
            // Only one image needs the null test: if the other one is null, its size is 0 by 0 and
            // the next comparison fails.
            QVERIFY(!a.isNull());
            QCOMPARE(a.size(), b.size());
            qint64 diferentes = 0;
            for (int y = 0; y < a.height(); ++y) {
                // Rows are fetched one at a time because QImage may pad each of them to a multiple
                // of four bytes.
                const uchar* la = a.constScanLine(y);
                const uchar* lb = b.constScanLine(y);
                for (int x = 0; x < a.width(); ++x)
                    diferentes += qAbs(int(la[x]) - int(lb[x])) > 96;
            }
            // Fewer than one pixel in a thousand may differ by more than 96 grey levels. An A4
            // page at 100 dpi has about 967,000 pixels, so the limit is near 967. Multiplying the
            // count avoids the rounding of an integer division.
            QVERIFY2(diferentes * 1000 < qint64(a.width()) * a.height(),
                     qPrintable(QStringLiteral("página %1: %2 pontos diferentes").arg(p).arg(diferentes)));
        }
        QProcess fontes;
        fontes.start(QStringLiteral("pdffonts"), {nosso});
        QVERIFY(fontes.waitForFinished(30000));
        const QStringList linhas = QString::fromUtf8(fontes.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // pdffonts prints two heading lines first. More than two lines means at least one font is
        // listed; otherwise the loop below would pass without checking anything.
        QVERIFY(linhas.size() > 2);
        for (const QString& l : linhas.mid(2)) {
            // The columns are counted from the end because a font's type may hold blanks. In
            // "ABCDEF+LiberationSans CID TrueType Identity-H yes yes yes 5 0" there are nine
            // words: the last two are the object's number, and those at 4, 5 and 6 are embedded,
            // subset and Unicode map.
            const QStringList c = l.simplified().split(QLatin1Char(' '));
            QVERIFY2(c.size() > 5 && c.at(c.size() - 5) == QLatin1String("yes") && c.at(c.size() - 4) == QLatin1String("yes")
                         && c.at(c.size() - 3) == QLatin1String("yes"),
                     qPrintable(l));   // embedded, subset, with its Unicode map
        }
    }

    void html()
    {
        QVERIFY(Exportacao::html(*m_doc, caminho(QStringLiteral("r.htm"))));
        QFile f(caminho(QStringLiteral("r.htm")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString t = QString::fromUtf8(f.readAll());
        QVERIFY(t.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QCOMPARE(t.count(QStringLiteral("class=\"pagina\"")), 3);
        QVERIFY(t.contains(QStringLiteral(">Total geral<")));
        // The grand total is 820 + 8200 + 82000 = 91020. From five digits on, the thousands are
        // set apart by a no-break space. The angle brackets on either side make sure the figure is
        // an element's whole text.
        QVERIFY(t.contains(QString::fromUtf8(">91\u00a0020,00<")));
        QVERIFY(t.contains(QStringLiteral(">Página 3 de 3<")));
        // The closing tag at the very end shows that the file was written through to its last
        // line.
        QVERIFY(t.endsWith(QStringLiteral("</html>\n")));
    }

    void rtf()
    {
        QVERIFY(Exportacao::rtf(*m_doc, caminho(QStringLiteral("r.rtf"))));
        QFile f(caminho(QStringLiteral("r.rtf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray t = f.readAll();
        QVERIFY(t.startsWith("{\\rtf1\\ansi"));
        // Three pages need two breaks: they stand between pages, with none after the last.
        QCOMPARE(t.count("\\page\n"), 2);
        QVERIFY(t.contains("Total geral"));
        QVERIFY(t.contains("91\\u160?020,00"));
        QVERIFY(t.contains("P\\u225?gina 1 de 3"));
        // Braces balance, so that word processors read it whole.
        QCOMPARE(t.count('{'), t.count('}'));
    }

    void texto()
    {
        QVERIFY(Exportacao::texto(*m_doc, caminho(QStringLiteral("r.txt"))));
        QFile f(caminho(QStringLiteral("r.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // UTF-8 with its byte-order mark; amounts in the plain form programs read.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString t = QString::fromUtf8(bytes.mid(3));
        // A form feed separates the pages, so three parts mean two feeds and none after the last
        // page.
        const QStringList paginas = t.split(QLatin1Char('\f'));
        QCOMPARE(paginas.size(), 3);
        // The blanks between the columns vary with the layout, hence \s+. The amount has a decimal
        // point and no grouping, unlike the 820,00 shown on the page.
        QVERIFY(paginas[0].contains(QRegularExpression(QStringLiteral("Total\\s+Alfa\\s+820\\.00"))));
        QVERIFY(paginas[2].contains(QRegularExpression(QStringLiteral("Total geral\\s+91020\\.00"))));
        // A001 is the first row of the first group and belongs on page 1; finding it here would
        // mean the pages weren't kept apart.
        QVERIFY(!paginas[1].contains(QStringLiteral("A001")));
    }

    void folha()
    {
        const QString x = caminho(QStringLiteral("r.xlsx"));
        QString erro;
        QVERIFY2(Exportacao::folha(*m_doc, x, &erro), qPrintable(erro));
        QFile f(x);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // These four bytes open a zip archive, which is what an .xlsx file is. The check needs no
        // outside program, so it is made before the test may be skipped.
        QVERIFY(f.read(4) == QByteArray("PK\x03\x04", 4));
        if (!QFile::exists(QStringLiteral("/usr/bin/unzip")))
            QSKIP("unzip is not installed: only the zip signature was checked");
        QProcess lista;
        lista.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-l"), x});
        QVERIFY(lista.waitForFinished(30000));
        QCOMPARE(lista.exitCode(), 0);
        const QString conteudo = QString::fromUtf8(lista.readAllStandardOutput());
        QVERIFY(conteudo.contains(QStringLiteral("xl/workbook.xml")));
        QVERIFY(conteudo.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
        QProcess folha;
        folha.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-p"), x, QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(folha.waitForFinished(30000));
        const QString xml = QString::fromUtf8(folha.readAllStandardOutput());
        QVERIFY(xml.contains(QStringLiteral("Total geral")));
        // Sums stay numbers, so the spreadsheet can compute with them.
        QVERIFY2(xml.contains(QStringLiteral("<v>91020</v>")), qPrintable(xml.right(2000)));
        QVERIFY(xml.contains(QStringLiteral("<v>820</v>")));
    }

    // One file per page; colour keeps the band's colour, black and white is one bit per pixel.
    void tiff_data()
    {
        QTest::addColumn<bool>("cores");
        QTest::newRow("cores") << true;
        QTest::newRow("preto e branco") << false;
    }
    void tiff()
    {
        QFETCH(bool, cores);
        for (int p = 0; p < m_doc->paginas(); ++p) {
            // The names come out as rc1.tif to rc3.tif in colour and rpb1.tif to rpb3.tif in black
            // and white, so the two rows don't overwrite each other. Exportacao::tiff counts pages
            // from 0, the names from 1.
            const QString nome = caminho(QStringLiteral("r%1%2.tif").arg(cores ? "c" : "pb").arg(p + 1));
            QString erro;
            QVERIFY2(Exportacao::tiff(*m_doc, p, nome, cores, &erro), qPrintable(erro));
            const Tiff t = leTiff(nome);
            QVERIFY(t.valido);
            const int dpi = cores ? 150 : 200;
            // Twips become pixels, rounded up: 11906 * 150 / 1440 = 1240.2 gives 1241 in colour,
            // and at 200 dpi 1653.6 gives 1654. The .0 keeps the division from being done in
            // integers.
            QCOMPARE(t.largura, qCeil(11906.0 * dpi / 1440));
            QCOMPARE(t.altura, qCeil(16838.0 * dpi / 1440));
            QCOMPARE(t.amostras, cores ? 3 : 1);
            QCOMPARE(t.bits, cores ? 8 : 1);
            // In TIFF, 2 stands for RGB and 0 for a picture where zero is white, so in black and
            // white a set bit is ink.
            QCOMPARE(t.fotometria, cores ? 2 : 0);
            if (cores && p < 2) {   // group headers (the coloured band) stand on pages 1 and 2
                bool azulado = false;
                // Looks for one pixel whose blue exceeds its red by more than 40. The band is
                // (204, 224, 255), so 255 > 204 + 40 holds, while white, greys and black can't
                // meet it. The casts matter because a plain char may be signed.
                for (int i = 0; i + 2 < t.dados.size() && !azulado; i += 3)
                    azulado = uchar(t.dados[i + 2]) > uchar(t.dados[i]) + 40;
                QVERIFY(azulado);
            } else if (!cores) {
                // Zero bytes are eight white pixels, so fewer of them than the whole data means
                // that something was drawn.
                QVERIFY(t.dados.count(char(0)) < t.dados.size());   // some black ink
            }
            // Qt reads TIFF only through an optional plugin. Where it is installed, the file is
            // opened by a second, independent reader as well.
            if (QImageReader::supportedImageFormats().contains("tiff")) {
                QImageReader leitor(nome);
                const QImage img = leitor.read();
                QVERIFY2(!img.isNull(), qPrintable(leitor.errorString()));
                QCOMPARE(img.width(), t.largura);
            }
        }
    }

    // A landscape report gives landscape pages, in the PDF and on the printer.
    void paisagem()
    {
        Relatorio r = listagem::relatorio();
        // Only the flag is set; the paper's measures are left alone, and the engine has to give
        // the document its swapped width and height.
        r.paisagem = true;
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("ano"), 2026}});
        MotorRelatorio motor(r);
        auto doc = motor.executa(fonte);
        QVERIFY(doc);
        QVERIFY(doc->largura() > doc->altura());
        const QString pdf = caminho(QStringLiteral("paisagem.pdf"));
        QVERIFY(Exportacao::pdf(*doc, pdf));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(m.hasMatch());
        // There are 20 twips to a point: 16838 / 20 = 841.9 rounds to 842 and 11906 / 20 = 595.3
        // to 595, with the long side now first.
        QCOMPARE(qRound(m.captured(1).toDouble()), qRound(16838 / 20.0));
        QCOMPARE(qRound(m.captured(2).toDouble()), qRound(11906 / 20.0));

        // A QPrinter writing to a PDF file takes the printing path without needing a real printer.
        // Its orientation isn't set here, so the wide page found below must come from imprime.
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        const QString impresso = caminho(QStringLiteral("paisagem-impresso.pdf"));
        impressora.setOutputFileName(impresso);
        QVERIFY(Impressao::imprime(*doc, impressora, 1));
        QProcess info2;
        info2.start(QStringLiteral("pdfinfo"), {impresso});
        QVERIFY(info2.waitForFinished(30000));
        const auto m2 = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                            .match(QString::fromUtf8(info2.readAllStandardOutput()));
        QVERIFY(m2.hasMatch());
        // Only the orientation is compared, since the printer's page size need not match the
        // document's to the point.
        QVERIFY2(m2.captured(1).toDouble() > m2.captured(2).toDouble(), qPrintable(m2.captured(0)));
        QVERIFY(listagem::textoPaginaPdf(impresso, 1).contains(QStringLiteral("Alfa")));
    }

    // "Ficheiro PDF" in place of a printer, or no name with no printer installed, asks for the
    // file and prints the report there (".pdf" added to a bare name); a cancelled choice prints
    // nothing and gives no reason.
    void impressoraPdf_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("instaladas");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("escolha PDF") << "Ficheiro PDF" << QStringList{QStringLiteral("HP")} << true;
        QTest::newRow("sem impressoras") << "" << QStringList{} << true;
        QTest::newRow("impressora por defeito") << "" << QStringList{QStringLiteral("HP")} << false;
        // A printer asked for by name is not replaced by the PDF file even when the list of
        // installed ones is empty; only an empty name falls back on it.
        QTest::newRow("impressora nomeada") << "HP" << QStringList{} << false;
    }
    void impressoraPdf()
    {
        QFETCH(QString, nome);
        QFETCH(QStringList, instaladas);
        QFETCH(bool, pdf);
        QCOMPARE(Impressao::escolhePdf(nome, instaladas), pdf);
    }
    void imprimeEmPdf()
    {
        testsupport::PromptRoteiro prompt;
        QString erro;
        // No answer has been prepared yet, so this first call meets a cancelled choice. The false
        // result with an empty erro is how a caller tells a cancellation from a failure.
        QVERIFY(!Impressao::imprime(*m_doc, Impressao::nomeImpressoraPdf(), 1, true, nullptr, &erro));
        QVERIFY(erro.isEmpty());
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.mostrados().first().tipo, testsupport::PromptRoteiro::Registo::Tipo::Ficheiro);
        // The answer has no extension, yet the file is looked for below as escolhido.pdf.
        prompt.respondeFicheiro(caminho(QStringLiteral("escolhido")));
        QVERIFY2(Impressao::imprime(*m_doc, Impressao::nomeImpressoraPdf(), 1, true, nullptr, &erro), qPrintable(erro));
        QCOMPARE(listagem::paginasPdf(caminho(QStringLiteral("escolhido.pdf"))), 3);
    }

    void ficheiroImpossivel()
    {
        // The directories in this path don't exist, so no exporter can create its file there, and
        // each one has to report that by returning false.
        const QString mau = m_dir.filePath(QStringLiteral("nao/existe/r"));
        QString erro;
        QVERIFY(!Exportacao::pdf(*m_doc, mau + QStringLiteral(".pdf"), &erro));
        QVERIFY(!erro.isEmpty());
        QVERIFY(!Exportacao::html(*m_doc, mau + QStringLiteral(".htm")));
        QVERIFY(!Exportacao::folha(*m_doc, mau + QStringLiteral(".xlsx")));
        QVERIFY(!Exportacao::tiff(*m_doc, 0, mau + QStringLiteral(".tif"), false));
    }
};

OVINTRA_SUITE(TstExportacao)

} // namespace tst_exportacao
#include "tst_exportacao.moc"
