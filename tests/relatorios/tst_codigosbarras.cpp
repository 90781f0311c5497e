// Barcodes in reports: the symbologies accept and refuse values as their rules say, a layout's
// barcode field lays its bars out as vectors that render sharp at any resolution and print on a
// PDF printer, and a value the symbology refuses prints as text.
#include "platform/relatorios/CodigosBarras.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/LayoutXml.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "support/Suites.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace tst_codigosbarras {

using namespace Relatorios;

// Dark and light runs along a horizontal line of the image: each bar is one dark run.
int barrasNaLinha(const QImage& img, int y, int x0, int x1)
{
    int barras = 0;
    bool escuro = false;
    for (int x = x0; x < x1; ++x) {
        const bool e = qGray(img.pixel(x, y)) < 128;
        if (e && !escuro)
            ++barras;
        escuro = e;
    }
    return barras;
}

const QByteArray kLayout = R"(<relatorio nome="Etiq" largura="11906" altura="16838">
  <seccao tipo="Detalhe" altura="1600">
    <campo nome="Nome" campo="ART_NOME" x="0" y="0" largura="4000" altura="250"/>
    <codigoBarras nome="Barras" campo="ART_COD" simbologia="%1" x="0" y="300" largura="4320" altura="1200"/>
  </seccao>
</relatorio>)";

class TstCodigosBarras : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    std::shared_ptr<Documento> corre(const QString& simbologia, const QStringList& codigos, QString* erro = nullptr)
    {
        auto r = LayoutXml::leTexto(QString::fromUtf8(kLayout).arg(simbologia).toUtf8(), erro);
        if (!r)
            return {};
        std::vector<QVariantMap> linhas;
        for (const QString& c : codigos)
            linhas.push_back({{QStringLiteral("ART_COD"), c}, {QStringLiteral("ART_NOME"), QStringLiteral("Artigo ") + c}});
        FonteLinhas fonte(std::move(linhas));
        MotorRelatorio motor(std::move(*r));
        auto doc = motor.executa(fonte);
        if (erro)
            *erro = motor.erro();
        return doc;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // What each symbology takes, and the readable text it prints (EAN adds its check digit).
    void simbologias_data()
    {
        QTest::addColumn<QString>("simbologia");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("aceite");
        QTest::addColumn<QString>("texto");
        QTest::newRow("ean13 sem controlo") << "ean13" << "590123412345" << true << "5901234123457";
        QTest::newRow("ean13 com controlo") << "EAN-13" << "5901234123457" << true << "5901234123457";
        QTest::newRow("ean13 controlo errado") << "ean13" << "5901234123458" << false << "";
        QTest::newRow("ean13 letras") << "ean13" << "59012341234A" << false << "";
        QTest::newRow("ean13 curto") << "ean13" << "1234567" << false << "";
        QTest::newRow("ean8") << "ean8" << "9638507" << true << "96385074";
        QTest::newRow("ean8 com 13") << "ean8" << "5901234123457" << false << "";
        QTest::newRow("code128") << "code128" << "ART-001/a" << true << "ART-001/a";
        QTest::newRow("code128 acentos") << "code128" << "Ação" << true << "Ação";
        QTest::newRow("code39 minusculas") << "code39" << "abc" << true << "*ABC*";
        QTest::newRow("vazio") << "code128" << "" << false << "";
        QTest::newRow("desconhecida") << "qr" << "123" << false << "";
    }
    void simbologias()
    {
        QFETCH(QString, simbologia);
        QFETCH(QString, valor);
        QFETCH(bool, aceite);
        QFETCH(QString, texto);
        DesenhoCodigoBarras d;
        QString erro;
        const QRectF rect(100, 200, 4000, 1200);
        QCOMPARE(desenhaCodigoBarras(simbologiaDe(simbologia), valor, rect, true, d, &erro), aceite);
        if (!aceite) {
            QVERIFY(!erro.isEmpty());
            QVERIFY(d.barras.empty());
            return;
        }
        QCOMPARE(d.texto(), texto);
        QVERIFY(d.barras.size() >= 10);
        for (const QRectF& b : d.barras)
            QVERIFY2(rect.adjusted(-1, -1, 1, 1).contains(b), "a bar outside the field's rectangle");
        for (const auto& t : d.textos) {
            QVERIFY(rect.contains(t.rect));
            QVERIFY(t.rect.top() > d.barras.front().top());
        }
    }

    void semTextoLegivel()
    {
        DesenhoCodigoBarras d;
        QVERIFY(desenhaCodigoBarras(Simbologia::Code128, QStringLiteral("X1"), QRectF(0, 0, 2000, 600), false, d));
        QVERIFY(d.textos.empty());
        QVERIFY(!d.barras.empty());
    }

    void layoutRecusaSimbologiaDesconhecida()
    {
        QString erro;
        QVERIFY(!LayoutXml::leTexto(QString::fromUtf8(kLayout).arg(QStringLiteral("qrcode")).toUtf8(), &erro));
        QVERIFY2(erro.contains(QStringLiteral("simbologia")), qPrintable(erro));
    }

    // The bars of a valid EAN-13 and Code 128 render as the symbology's bars at a printer's
    // resolution (30 bars for EAN-13); a refused value prints as text and draws no bar.
    void barrasNoDocumento_data()
    {
        QTest::addColumn<QString>("simbologia");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("barras");    // dark runs across the bars; 0: refused
        QTest::newRow("ean13") << "ean13" << "5601234567892" << 30;
        QTest::newRow("code128") << "code128" << "ART001" << 0 + 25;
        QTest::newRow("ean13 recusado") << "ean13" << "ABC" << 0;
    }
    void barrasNoDocumento()
    {
        QFETCH(QString, simbologia);
        QFETCH(QString, valor);
        QFETCH(int, barras);
        QString erro;
        auto doc = corre(simbologia, {valor}, &erro);
        QVERIFY2(doc, qPrintable(erro));
        QCOMPARE(doc->paginas(), 1);
        const Pagina p = doc->pagina(0);
        int caixas = 0;
        bool textoValor = false;
        for (const Comando& c : p.comandos) {
            if (c.tipo == Comando::Caixa)
                ++caixas;
            if (c.tipo == Comando::Texto && doc->textoFinal(c) == valor)
                textoValor = true;
        }
        if (barras == 0) {
            QCOMPARE(caixas, 0);
            QVERIFY2(textoValor, "the refused value prints as text");
            return;
        }
        QVERIFY(caixas >= 10);

        // Rendered at 600 dpi: the dark runs across the middle of the bars are the bars.
        const double dpi = 600;
        QImage img(int(doc->largura() * dpi / 1440), int(3000 * dpi / 1440), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter pt(&img);
            doc->desenhaNaResolucao(pt, 0, dpi);
        }
        const int y = int((720 + 300 + 400) * dpi / 1440);     // top margin + field + into the bars
        const int x0 = int(720 * dpi / 1440) - 2, x1 = int((720 + 4320) * dpi / 1440) + 2;
        const int contadas = barrasNaLinha(img, y, x0, x1);
        if (simbologia == QLatin1String("ean13"))
            QCOMPARE(contadas, barras);
        else
            QVERIFY2(contadas >= barras, qPrintable(QString::number(contadas)));
    }

    // The layout prints on a PDF printer: one page per run, the bars as vectors.
    void imprimeEmPdf()
    {
        auto doc = corre(QStringLiteral("ean13"), {QStringLiteral("5601234567892"), QStringLiteral("ZZ")});
        QVERIFY(doc && doc->completo());
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        const QString ficheiro = m_dir.filePath(QStringLiteral("etiquetas.pdf"));
        impressora.setOutputFileName(ficheiro);
        QString erro;
        QVERIFY2(Impressao::imprime(*doc, impressora, 1, &erro), qPrintable(erro));
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(!pdf.contains("/Subtype /Image"));   // bars are not a picture
        // The text export still reads both values (the digits and the refused code).
        QString texto = Exportacao::linhasTexto(*doc, 0, 720).join(QLatin1Char('\n'));
        QVERIFY2(texto.remove(QLatin1Char(' ')).contains(QStringLiteral("5601234567892")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("ZZ")));
    }
};

OVINTRA_SUITE(TstCodigosBarras)

} // namespace tst_codigosbarras
#include "tst_codigosbarras.moc"
