// The list printer: titles on every page, one printed row per item, page breaks, the
// orientation, and its two events.
#include "windows/dialogos/clsPrintLV.h"
#include "relatorios/Listagem.h"
#include "support/Suites.h"

#include <QHash>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace tst_clsprintlv {

class TstClsPrintLV : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static std::unique_ptr<QStandardItemModel> lista(int itens)
    {
        auto m = std::make_unique<QStandardItemModel>(itens, 3);
        m->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Data"), QStringLiteral("Terceiro")});
        for (int i = 0; i < itens; ++i) {
            m->setItem(i, 0, new QStandardItem(QStringLiteral("FT %1").arg(i + 1, 4, 10, QLatin1Char('0'))));
            m->setItem(i, 1, new QStandardItem(QStringLiteral("01-03-2026")));
            m->setItem(i, 2, new QStandardItem(QStringLiteral("Cliente %1").arg(i + 1)));
        }
        return m;
    }

    struct Resultado {
        int completos = 0, erros = 0, paginas = 0;
        QString ficheiro;
    };

    Resultado imprime(int itens, long orientacao, bool grelha, const QString& nome)
    {
        Resultado r;
        r.ficheiro = m_dir.filePath(nome);
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(r.ficheiro);
        impressora.setPageSize(QPageSize(QPageSize::A4));
        auto modelo = lista(itens);
        clsPrintLV lv;
        lv.defineImpressora(&impressora);
        QSignalSpy completo(&lv, &clsPrintLV::PrintComplete);
        QSignalSpy erro(&lv, &clsPrintLV::PrintError);
        lv.PrintListView(modelo.get(), 0.1, 8, QStringLiteral("Documentos a integrar"), orientacao, grelha, true);
        r.completos = completo.count();
        r.erros = erro.count();
        if (r.completos)
            r.paginas = listagem::paginasPdf(r.ficheiro);
        // Equal columns across the printable width.
        if (r.completos) {
            const double w = impressora.pageRect(QPrinter::Inch).width();
            if (!qFuzzyCompare(lv.sngColumnEdges[3], w) || !qFuzzyCompare(lv.sngColumnEdges[1], w / 3))
                r.erros = -1;
        }
        return r;
    }

private slots:
    void listaCurta()
    {
        const Resultado r = imprime(5, 1, true, QStringLiteral("curta.pdf"));
        QCOMPARE(r.completos, 1);
        QCOMPARE(r.erros, 0);
        QCOMPARE(r.paginas, 1);
        const QString t = listagem::textoPaginaPdf(r.ficheiro, 1);
        QVERIFY(t.contains(QStringLiteral("Documento")) && t.contains(QStringLiteral("Terceiro")));
        QVERIFY(t.contains(QStringLiteral("FT 0005")) && t.contains(QStringLiteral("Cliente 5")));
    }

    // Long lists break into pages, each with the titles; every item is printed once.
    void listaLonga()
    {
        const Resultado r = imprime(150, 1, false, QStringLiteral("longa.pdf"));
        QCOMPARE(r.completos, 1);
        QVERIFY(r.paginas >= 3);
        QString todas;
        for (int p = 1; p <= r.paginas; ++p) {
            const QString t = listagem::textoPaginaPdf(r.ficheiro, p);
            QVERIFY2(t.contains(QStringLiteral("Documento")), qPrintable(QString::number(p)));
            todas += t;
        }
        for (int i = 1; i <= 150; ++i)
            QCOMPARE(todas.count(QStringLiteral("FT %1").arg(i, 4, 10, QLatin1Char('0'))), 1);
    }

    // A list without items prints one page with the titles.
    void listaVazia()
    {
        const Resultado r = imprime(0, 1, true, QStringLiteral("vazia.pdf"));
        QCOMPARE(r.completos, 1);
        QCOMPARE(r.paginas, 1);
        QVERIFY(listagem::textoPaginaPdf(r.ficheiro, 1).contains(QStringLiteral("Data")));
    }

    void orientacao_data()
    {
        QTest::addColumn<int>("orientacao");
        QTest::addColumn<bool>("paisagem");
        QTest::newRow("0 paisagem") << 0 << true;
        QTest::newRow("1 retrato") << 1 << false;
        QTest::newRow("2 retrato") << 2 << false;
    }
    void orientacao()
    {
        QFETCH(int, orientacao);
        QFETCH(bool, paisagem);
        const Resultado r = imprime(3, orientacao, false, QStringLiteral("o%1.pdf").arg(orientacao));
        QCOMPARE(r.completos, 1);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {r.ficheiro});
        QVERIFY(info.waitForFinished(30000));
        const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
        const auto m = re.match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1).toDouble() > m.captured(2).toDouble(), paisagem);
    }

    // The page model, measured on the printed page: the titles, the rows one row height and
    // the spacing apart starting one pitch below the header's bottom (0.1 inch below the
    // titles' line), the columns' text at 0.25 inch and at the equal column edges, the grid
    // line above each row half the spacing above it (6 printer pixels above the list's first
    // row, 1 above every other), and the column lines 1/16 inch left of the inner edges.
    void geometria()
    {
        const QString ficheiro = m_dir.filePath(QStringLiteral("geometria.pdf"));
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(ficheiro);
        impressora.setPageSize(QPageSize(QPageSize::A4));
        impressora.setResolution(1200);
        auto modelo = lista(5);
        clsPrintLV lv;
        lv.defineImpressora(&impressora);
        QSignalSpy completo(&lv, &clsPrintLV::PrintComplete);
        lv.PrintListView(modelo.get(), 0.1, 8, QStringLiteral("Documentos a integrar"), 1, true, true);
        QCOMPARE(completo.count(), 1);
        const QRectF util = impressora.pageRect(QPrinter::Inch);   // printable area on the paper
        const double espaco = 0.1;

        // Words and their boxes (points, from the paper's top-left corner).
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1"), ficheiro, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        QHash<QString, QRectF> caixas;
        const QRegularExpression palavra(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        for (auto it = palavra.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            caixas.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) / 72.0,
                                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) / 72.0));
        }
        const auto topo = [&](const QString& t) { return caixas.value(t).top() - util.top(); };
        const auto esquerda = [&](const QString& t) { return caixas.value(t).left() - util.left(); };
        for (const char* t : {"Documento", "Data", "Terceiro", "0001", "0002", "0005"})
            QVERIFY2(caixas.contains(QString::fromLatin1(t)), t);

        // Rows one row height and the spacing apart; the first one pitch below the header's
        // bottom, which lies 0.1 inch below the titles' line (the second title's, at 12 points).
        const double passo = lv.sngRowHeight + espaco;
        QVERIFY(lv.sngRowHeight > 8.0 / 72 && lv.sngRowHeight < 14.0 / 72);
        for (int i = 1; i < 5; ++i)
            QVERIFY2(qAbs(topo(QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')))
                          - topo(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))) - passo) < 0.01,
                     qPrintable(QString::number(i)));
        QVERIFY(qAbs(topo(QStringLiteral("0001")) - (lv.sngHeaderBottom + passo)) < 0.02);
        QVERIFY(qAbs(lv.sngHeaderBottom - (topo(QStringLiteral("Data")) + 0.1)) < 0.02);
        QVERIFY(lv.sngHeaderBottom > 0.6 && lv.sngHeaderBottom < 0.6 + 20.0 / 72);

        // Columns: equal widths over the printable width; text at 0.25 and at each edge.
        QCOMPARE(int(lv.sngColumnEdges.size()), 4);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(qAbs(lv.sngColumnEdges[i] - i * util.width() / 3) < 1e-6);
        QVERIFY(qAbs(esquerda(QStringLiteral("Documento")) - 0.25) < 0.02);
        QVERIFY(qAbs(esquerda(QStringLiteral("Data")) - lv.sngColumnEdges[1]) < 0.02);
        QVERIFY(qAbs(esquerda(QStringLiteral("Terceiro")) - lv.sngColumnEdges[2]) < 0.02);

        // Grid lines, in the page drawn at 1200 dots per inch: a strip left of the text holds
        // the row lines only; a strip below the last row holds the column lines only.
        const auto faixa = [&](double x, double y, double w, double h) {
            const QString prefixo = m_dir.filePath(QStringLiteral("faixa%1").arg(qRound(x * 1000 + y)));
            QProcess r;
            r.start(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("1200"), QStringLiteral("-gray"), QStringLiteral("-f"),
                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                     QStringLiteral("-x"), QString::number(qRound((util.left() + x) * 1200)), QStringLiteral("-y"),
                     QString::number(qRound((util.top() + y) * 1200)), QStringLiteral("-W"),
                     QString::number(qRound(w * 1200)), QStringLiteral("-H"), QString::number(qRound(h * 1200)),
                     ficheiro, prefixo});
            return r.waitForFinished(60000) ? QImage(prefixo + QStringLiteral(".pgm")) : QImage();
        };
        // Dark runs along a line of pixels: their starts and lengths.
        const auto corridas = [](const QImage& img, bool vertical) {
            QList<QPair<int, int>> r;
            const int n = vertical ? img.height() : img.width();
            int inicio = -1;
            for (int i = 0; i <= n; ++i) {
                const bool escuro = i < n && qGray(vertical ? img.pixel(img.width() / 2, i) : img.pixel(i, img.height() / 2)) < 128;
                if (escuro && inicio < 0)
                    inicio = i;
                if (!escuro && inicio >= 0) {
                    r.append({inicio, i - inicio});
                    inicio = -1;
                }
            }
            return r;
        };
        const QImage linhas = faixa(0.1, 0, 0.01, lv.sngHeaderBottom + 6 * passo);
        QVERIFY(!linhas.isNull());
        const auto horizontais = corridas(linhas, true);
        QCOMPARE(horizontais.size(), 5);
        QVERIFY2(horizontais.at(0).second >= 5 && horizontais.at(0).second <= 7, qPrintable(QString::number(horizontais.at(0).second)));
        for (int i = 1; i < 5; ++i) {
            QVERIFY2(horizontais.at(i).second <= 2, qPrintable(QString::number(horizontais.at(i).second)));
            const double meio = (horizontais.at(i).first + horizontais.at(i).second / 2.0) / 1200;
            QVERIFY(qAbs(meio - (lv.sngHeaderBottom + (i + 1) * passo - espaco / 2)) < 0.005);
        }
        const double meioPrimeira = (horizontais.at(0).first + horizontais.at(0).second / 2.0) / 1200;
        QVERIFY(qAbs(meioPrimeira - (lv.sngHeaderBottom + passo - espaco / 2)) < 0.005);

        const QImage colunas = faixa(0, lv.sngHeaderBottom + 7 * passo, util.width(), 0.01);
        QVERIFY(!colunas.isNull());
        const auto verticais = corridas(colunas, false);
        QCOMPARE(verticais.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const double meio = (verticais.at(i).first + verticais.at(i).second / 2.0) / 1200;
            QVERIFY(qAbs(meio - (lv.sngColumnEdges[i + 1] - 0.0625)) < 0.005);
            QVERIFY(verticais.at(i).second <= 2);
        }
    }

    // A printer that cannot start the job raises PrintError alone.
    void erroImpressao()
    {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(m_dir.filePath(QStringLiteral("nao/existe/x.pdf")));
        auto modelo = lista(3);
        clsPrintLV lv;
        lv.defineImpressora(&impressora);
        QSignalSpy completo(&lv, &clsPrintLV::PrintComplete);
        QSignalSpy erro(&lv, &clsPrintLV::PrintError);
        lv.PrintListView(modelo.get(), 0.1, 8, QString(), 1, true, true);
        QCOMPARE(erro.count(), 1);
        QCOMPARE(completo.count(), 0);
    }
};

OVINTRA_SUITE(TstClsPrintLV)

} // namespace tst_clsprintlv
#include "tst_clsprintlv.moc"
