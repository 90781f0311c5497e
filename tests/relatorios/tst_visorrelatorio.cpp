// The report viewer: page navigation and its tools, zoom, hyperlinks, and printing N
// copies without a dialog.
#include "data/ConsultaLayout.h"
#include "Listagem.h"

#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/Suites.h"

#include <QAction>
#include <QPrinter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace tst_visorrelatorio {

using namespace Relatorios;

class TstVisorRelatorio : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QSqlDatabase m_bd;
    std::shared_ptr<Documento> m_doc;

private slots:
    void initTestCase()
    {
        m_bd = listagem::baseDados(m_dir.path(), QStringLiteral("vendas"));
        Relatorio r = listagem::relatorio();
        Controlo* cliente = r.grupos[0].cabecalho.controlo(QStringLiteral("FCliente"));
        cliente->ligacao = QStringLiteral("=");   // the client's name is a hyperlink
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("ano"), 2026}});
        MotorRelatorio motor(r);
        m_doc = motor.executa(fonte);
        QVERIFY(m_doc);
    }

    void navegacao()
    {
        VisorRelatorio v;
        v.resize(800, 600);
        v.show();
        QVERIFY(!v.temRelatorio());
        QVERIFY(!v.ferramenta(QStringLiteral("Seguinte"))->isEnabled());
        QVERIFY(!v.ferramenta(QStringLiteral("Imprimir"))->isEnabled());

        QSignalSpy mudou(&v, &VisorRelatorio::paginaMudou);
        v.defineDocumento(m_doc);
        QCOMPARE(v.paginaActual(), 0);
        QVERIFY(!v.ferramenta(QStringLiteral("Anterior"))->isEnabled());
        v.ferramenta(QStringLiteral("Seguinte"))->trigger();
        QCOMPARE(v.paginaActual(), 1);
        v.ferramenta(QStringLiteral("Ultima"))->trigger();
        QCOMPARE(v.paginaActual(), 2);
        QVERIFY(!v.ferramenta(QStringLiteral("Seguinte"))->isEnabled());
        auto* spin = v.findChild<QSpinBox*>(QStringLiteral("SpinPagina"));
        QCOMPARE(spin->value(), 3);
        spin->setValue(2);
        QCOMPARE(v.paginaActual(), 1);
        v.irParaPagina(99);
        QCOMPARE(v.paginaActual(), 2);
        QTest::keyClick(&v, Qt::Key_PageUp);
        QCOMPARE(v.paginaActual(), 1);
        QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(v.paginaActual(), 0);
        QTest::keyClick(&v, Qt::Key_PageDown);
        QCOMPARE(v.paginaActual(), 1);
        v.irParaPagina(2);
        QVERIFY(mudou.count() >= 4);

        // A tool switched off by its window stays off through page changes; a hidden one stays hidden.
        v.desligaFerramenta(QStringLiteral("Imprimir"));
        v.ferramenta(QStringLiteral("Zoom"))->setVisible(false);
        v.ferramenta(QStringLiteral("Primeira"))->trigger();
        QVERIFY(!v.ferramenta(QStringLiteral("Imprimir"))->isEnabled());
        QVERIFY(!v.ferramenta(QStringLiteral("Zoom"))->isVisible());

        // Zoom changes the drawn page's size.
        auto* area = v.findChild<QScrollArea*>(QStringLiteral("AreaPaginas"));
        const int largura = area->widget()->width();
        v.defineZoom(2.0);
        QCOMPARE(area->widget()->width(), qCeil(11906 * 2.0 * area->widget()->logicalDpiX() / 1440.0));
        QVERIFY(area->widget()->width() > largura);
    }

    void ligacao()
    {
        VisorRelatorio v;
        v.resize(900, 700);
        v.show();
        v.defineDocumento(m_doc);
        QSignalSpy clique(&v, &VisorRelatorio::ligacaoClicada);
        QWidget* folha = v.findChild<QScrollArea*>(QStringLiteral("AreaPaginas"))->widget();
        // "Alfa" stands in the first group header: margin 720 + page header 1000 + 100, left 720.
        const double e = folha->logicalDpiX() / 1440.0;
        QTest::mouseClick(folha, Qt::LeftButton, {}, QPoint(qRound((720 + 300) * e), qRound((720 + 1000 + 250) * e)));
        QCOMPARE(clique.count(), 1);
        QCOMPARE(clique.first().first().toString(), QStringLiteral("Alfa"));
        QTest::mouseClick(folha, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clique.count(), 1);
    }

    // N copies without a dialog: every page of every copy reaches the printer.
    void imprimeCopias()
    {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        const QString ficheiro = m_dir.filePath(QStringLiteral("copias.pdf"));
        impressora.setOutputFileName(ficheiro);
        QString erro;
        QVERIFY2(Impressao::imprime(*m_doc, impressora, 2, &erro), qPrintable(erro));
        QCOMPARE(listagem::paginasPdf(ficheiro), 6);
        QVERIFY(listagem::textoPaginaPdf(ficheiro, 4).contains(QStringLiteral("Página 1 de 3")));
        // The grouping's no-break space is drawn with the font's blank, which the PDF's text gives back
        // as a plain blank.
        QVERIFY(listagem::textoPaginaPdf(ficheiro, 6).contains(QStringLiteral("91 020,00")));
    }

    // The printer a name stands for: the empty name (the print dialog's empty entry) is the
    // default printer, or the first one installed when the system marks none as the default.
    void escolheImpressora_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("predefinida");
        QTest::addColumn<QStringList>("instaladas");
        QTest::addColumn<QString>("esperada");
        const QStringList duas{QStringLiteral("PDF"), QStringLiteral("Laser")};
        QTest::newRow("predefinida") << "" << "Laser" << duas << "Laser";
        QTest::newRow("sem predefinida") << "" << "" << duas << "PDF";
        QTest::newRow("predefinida desinstalada") << "" << "Antiga" << duas << "PDF";
        QTest::newRow("em branco") << "  " << "" << duas << "PDF";
        QTest::newRow("nenhuma instalada") << "" << "" << QStringList() << "";
        QTest::newRow("com nome") << "Laser" << "PDF" << duas << "Laser";
        QTest::newRow("nome inexistente") << "Outra" << "PDF" << duas << "";
    }
    void escolheImpressora()
    {
        QFETCH(QString, nome);
        QFETCH(QString, predefinida);
        QFETCH(QStringList, instaladas);
        QFETCH(QString, esperada);
        QCOMPARE(Impressao::escolheImpressora(nome, predefinida, instaladas), esperada);
    }

    void impressoraInexistente()
    {
        QString erro;
        QVERIFY(!Impressao::imprime(*m_doc, QStringLiteral("Impressora que não existe"), 1, true, nullptr, &erro));
        QCOMPARE(erro, QStringLiteral("A impressora \"Impressora que não existe\" não existe."));
    }
};

OVINTRA_SUITE(TstVisorRelatorio)

} // namespace tst_visorrelatorio
#include "tst_visorrelatorio.moc"
