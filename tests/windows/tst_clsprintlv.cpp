// The list printer: titles on every page, one printed row per item, page breaks, the
// orientation, and its two events.
#include "windows/dialogos/clsPrintLV.h"
#include "relatorios/Listagem.h"

#include <QPrinter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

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

QTEST_MAIN(TstClsPrintLV)
#include "tst_clsprintlv.moc"
