// The charts window drawn with OpenGL on a private X server: right after opening nothing is
// drawn; each dimension button fills its lists and draws its first entry once; the arrows step
// through the selection (the previous arrow at the first entry leaves none selected and keeps
// the drawing); a reversed range empties the selection; "Tipo análise" counts from the next
// redraw; the types of third party choose sales or purchases; a failed statement is shown and the
// chart keeps working; the chart kinds draw their values; the drag modes, "Eixo Fixo", Esc and
// "Reset" act on the view; the chart prints to a PDF page; and in a main window of 1600×1000 the
// screen shows the strip under the chart as the window draws it.
// OVINTRA_USES_XVFB
#include "support/EmpresaTeste.h"
#include "support/GraficosTeste.h"
#include "support/JanelasPrograma.h"
#include "base/ModMain.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/graficos/FrmGraf.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <QScreen>

namespace tst_frmgraf {

using namespace Graficos;

// The pixels of the series' colour (a blue, however lit) in an image of the chart.
int pixeisSerie(const QImage& img)
{
    int n = 0;
    const QImage i = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x) {
            const QColor c = i.pixelColor(x, y);
            if (c.blue() > c.red() + 50 && c.blue() > c.green() + 20)
                ++n;
        }
    return n;
}

class TstFrmGraf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_e.aberta());
        QVERIFY(graficosteste::prepara(m_e.bd()));
    }

    void abreEDesenha()
    {
        testsupport::PromptRoteiro prompt;
        FrmGraf w(m_e.bd(), QDate(2026, 3, 15));
        w.resize(900, 650);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!w.graficoDisponivel())
            QSKIP("no OpenGL on this display");
        QCOMPARE(w.CmbTipo->currentText(), QStringLiteral("Barras"));
        QCOMPARE(w.cmbTan->currentText(), QStringLiteral("Vendas"));
        QVERIFY(w.Opt[3]->isChecked() && w.OptRot[0]->isChecked());
        QCOMPARE(w.OptRot[0]->text(), QStringLiteral("Nenhuma"));
        QCOMPARE(w.redesenhos(), 0);
        const int vazio = pixeisSerie(w.imagemGrafico(QSize(400, 300)));

        // "Geral": one entry, drawn at once.
        w.CmdMenu[0]->click();
        QCOMPARE(w.redesenhos(), 1);
        QCOMPARE(w.CmbSel->count(), 1);
        QCOMPARE(w.CmbSel->currentText(), QStringLiteral("Todos os movimentos"));
        QCOMPARE(w.cabecalho(), QString::fromUtf8("Análise gráfica geral"));
        QCOMPARE(w.matriz().valores[0][0], 150.0);
        QCOMPARE(w.matriz().valores[1][5], 300.0);
        const int barras = pixeisSerie(w.imagemGrafico(QSize(400, 300)));
        // The value axis reads as Portuguese numbers, with a decimal comma.
        const QStringList rotulos = w.rotulosValor();
        QVERIFY(!rotulos.isEmpty());
        for (const QString& r : rotulos)
            QVERIFY2(QRegularExpression(QStringLiteral("^-?[0-9\\s\u00a0\u202f.]*[0-9],[0-9]{2}$")).match(r).hasMatch(),
                     qPrintable(rotulos.join(QLatin1Char('|'))));
        QVERIFY2(barras > vazio + 200, qPrintable(QStringLiteral("%1 against %2").arg(barras).arg(vazio)));
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty())
            w.imagemJanela().save(QDir(pasta).filePath(QStringLiteral("grafico-geral.png")));

        // Each kind draws the values.
        for (int k : {1, 2, 0}) {
            w.CmbTipo->setCurrentIndex(k);
            QCOMPARE(w.tipoActual(), tipoGrafico(k));
            QVERIFY2(pixeisSerie(w.imagemGrafico(QSize(400, 300))) > 200, qPrintable(w.CmbTipo->currentText()));
        }
        QCOMPARE(w.redesenhos(), 1);   // a change of kind computes nothing

        // "Tipo análise" counts from the next redraw.
        w.cmbTan->setCurrentIndex(1);
        QCOMPARE(w.redesenhos(), 1);
        QCOMPARE(w.matriz().valores[0][0], 150.0);
        w.CmdMenu[0]->click();
        QCOMPARE(w.redesenhos(), 2);
        QCOMPARE(w.matriz().valores[0][0], 40.0);
        w.cmbTan->setCurrentIndex(0);

        // Printed on one page.
        QTemporaryDir dir;
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setPageOrientation(QPageLayout::Landscape);
        const QString pdf = dir.filePath(QStringLiteral("grafico.pdf"));
        p.setOutputFileName(pdf);
        QVERIFY(w.imprime(p));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        QCOMPARE(conteudo.count("/Type /Page\n") + conteudo.count("/Type /Page\r") + conteudo.count("/Type /Page "), 1);
        QVERIFY(conteudo.size() > 20000);   // the chart is in it as a picture
        QVERIFY(prompt.mostrados().isEmpty());

        // Pictures for a look by eye, when asked.
        const QString capturas = qEnvironmentVariable("OVINTRA_CAPTURAS");
        if (!capturas.isEmpty()) {
            w.CmdMenu[0]->click();
            w.CmbTipo->setCurrentIndex(1);
            w.imagemJanela().save(capturas + QStringLiteral("/frmgraf-superficie.png"));
            w.CmbTipo->setCurrentIndex(2);
            w.imagemJanela().save(capturas + QStringLiteral("/frmgraf-pontos.png"));
            w.CmbTipo->setCurrentIndex(0);
            w.CmdMenu[2]->click();
            w.imagemJanela().save(capturas + QStringLiteral("/frmgraf.png"));
            QFile::remove(capturas + QStringLiteral("/frmgraf.pdf"));
            QFile::copy(pdf, capturas + QStringLiteral("/frmgraf.pdf"));
        }
    }

    void dimensoesESetas()
    {
        testsupport::PromptRoteiro prompt;
        FrmGraf w(m_e.bd(), QDate(2026, 3, 15));
        w.show();
        int n = 0;
        for (int d : {0, 2, 3, 4, 5}) {
            w.CmdMenu[d]->click();
            QCOMPARE(w.redesenhos(), ++n);   // once per press
            QCOMPARE(w.dimensao(), d);
            QCOMPARE(w.CmbSel->currentIndex(), 0);
            QCOMPARE(w.CmbSel->count(), w.CmbLim[0]->count());
        }
        // Families sorted by name as Portuguese sorts it: "Águas" (4), "Bebidas" (2), "Vinhos".
        QCOMPARE(w.CmbSel->currentText(), QString::fromUtf8("Águas"));
        QCOMPARE(w.cabecalho(), QString::fromUtf8("Análise gráfica de famílias\nÁguas"));
        QCOMPARE(w.matriz().valores[0][0], 100.0);

        // The arrows: next draws the next entry; at the last it changes nothing; previous at the
        // first leaves none selected and keeps the drawing.
        w.Seta[1]->click();
        QCOMPARE(w.redesenhos(), ++n);
        QCOMPARE(w.CmbSel->currentIndex(), 1);
        while (w.CmbSel->currentIndex() < w.CmbSel->count() - 1) {
            w.Seta[1]->click();
            ++n;
        }
        w.Seta[1]->click();
        QCOMPARE(w.CmbSel->currentIndex(), w.CmbSel->count() - 1);
        QCOMPARE(w.redesenhos(), n);
        w.CmbSel->setCurrentIndex(0);
        QCOMPARE(w.redesenhos(), ++n);
        w.Seta[0]->click();
        QCOMPARE(w.CmbSel->currentIndex(), -1);
        QCOMPARE(w.redesenhos(), n);
        QCOMPARE(w.matriz().valores[0][0], 100.0);

        // Articles: a range narrowed to one entry, then reversed: empty, nothing drawn.
        w.CmdMenu[2]->click();
        QCOMPARE(w.redesenhos(), ++n);
        QCOMPARE(w.CmbSel->count(), 5);
        w.CmbLim[1]->setCurrentIndex(1);
        QCOMPARE(w.redesenhos(), ++n);
        QCOMPARE(w.CmbSel->count(), 2);
        w.CmbLim[0]->setCurrentIndex(3);
        QCOMPARE(w.CmbSel->count(), 0);
        QCOMPARE(w.redesenhos(), n);
        QVERIFY(prompt.mostrados().isEmpty());
    }

    void terceirosEFalha()
    {
        testsupport::PromptRoteiro prompt;
        FrmGraf w(m_e.bd(), QDate(2026, 3, 15));
        w.show();
        w.cmbTan->setCurrentIndex(1);
        w.CmdMenu[1]->click();
        QCOMPARE(w.CmbSel->count(), 0);   // the lists wait for the type
        QCOMPARE(w.menuTipos->actions().size(), 2);
        w.menuTipos->actions().at(0)->trigger();   // "Clientes"
        w.menuTipos->hide();
        QCOMPARE(w.redesenhos(), 1);
        QCOMPARE(w.CmbSel->currentText(), QString::fromUtf8("Álvaro Dias"));
        QCOMPARE(w.cmbTan->currentText(), QStringLiteral("Vendas"));
        QCOMPARE(w.cabecalho(), QString::fromUtf8("Análise gráfica de Clientes\nÁlvaro Dias"));
        QCOMPARE(w.matriz().valores[0][0], 150.0);
        w.CmdMenu[1]->click();
        w.menuTipos->actions().at(1)->trigger();   // "Fornecedores"
        w.menuTipos->hide();
        QCOMPARE(w.cmbTan->currentText(), QStringLiteral("Compas"));
        QCOMPARE(w.matriz().valores[0][0], 40.0);
        QVERIFY(prompt.mostrados().isEmpty());

        // A failed statement is shown and draws nothing; the next one draws again.
        QTemporaryDir dir;
        testsupport::EmpresaTeste outra;
        QVERIFY(outra.aberta());
        QVERIFY(graficosteste::prepara(outra.bd()));
        FrmGraf v(outra.bd(), QDate(2026, 3, 15));
        v.show();
        QVERIFY(testsupport::executa(outra.bd(), QStringLiteral("ALTER TABLE vreldocstk RENAME TO vreldocstk_x")));
        v.CmdMenu[0]->click();
        QCOMPARE(v.redesenhos(), 0);
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(testsupport::executa(outra.bd(), QStringLiteral("ALTER TABLE vreldocstk_x RENAME TO vreldocstk")));
        v.CmdMenu[0]->click();
        QCOMPARE(v.redesenhos(), 1);
        QCOMPARE(v.matriz().valores[0][0], 150.0);
    }

    void vista()
    {
        testsupport::PromptRoteiro prompt;
        FrmGraf w(m_e.bd(), QDate(2026, 3, 15));
        w.resize(900, 650);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!w.graficoDisponivel())
            QSKIP("no OpenGL on this display");
        w.CmdMenu[0]->click();
        const AngulosVista inicial = w.vista();

        // "Rodar": a drag turns the view; Esc during a drag puts it back.
        w.accao(AccaoInicia, QPoint(100, 100));
        w.accao(AccaoRoda, QPoint(140, 120));
        QVERIFY(w.vista().segundo != inicial.segundo);
        w.accao(AccaoCancela);
        QCOMPARE(w.vista().segundo, inicial.segundo);
        QCOMPARE(w.vista().primeiro, inicial.primeiro);

        // "Eixo Z": only the turn moves.
        w.OptRot[3]->setChecked(true);
        w.accao(AccaoInicia, QPoint(100, 100));
        w.accao(AccaoRoda, QPoint(140, 140));
        w.accao(AccaoTermina, QPoint(140, 140));
        QCOMPARE(w.vista().primeiro, inicial.primeiro);
        QVERIFY(w.vista().segundo != inicial.segundo);

        // "Eixo Fixo" flattens at once and keeps it so while turning.
        w.OptRot[5]->setChecked(true);
        QCOMPARE(w.vista().segundo, 0.0);
        QVERIFY(w.vista().primeiro >= 0 && w.vista().primeiro <= 90);
        w.accao(AccaoInicia, QPoint(100, 100));
        w.accao(AccaoRoda, QPoint(180, 60));
        w.accao(AccaoTermina, QPoint(180, 60));
        QCOMPARE(w.vista().segundo, 0.0);

        // "Zoom": the map changes; Esc cancels the rectangle and the view stays.
        w.Opt[2]->setChecked(true);
        QCOMPARE(w.mapa()[0].accao, 7);
        QCOMPARE(w.mapa()[3].accao, 10);
        const QImage antes = w.imagemGrafico(QSize(300, 200));
        w.accao(AccaoIniciaZoom, QPoint(50, 50));
        w.accao(AccaoArrastaZoom, QPoint(150, 120));
        w.accao(AccaoCancelaZoom);
        QCOMPARE(w.imagemGrafico(QSize(300, 200)), antes);
        // A rectangle zooms in; "Reset" restores the view.
        w.accao(AccaoIniciaZoom, QPoint(50, 50));
        w.accao(AccaoTerminaZoom, QPoint(150, 120));
        QVERIFY(w.imagemGrafico(QSize(300, 200)) != antes);
        w.OptRot[0]->setChecked(true);
        w.CmdGraf->click();
        const AngulosVista reposta = w.vista();
        QCOMPARE(reposta.primeiro, inicial.primeiro);
        QCOMPARE(reposta.segundo, inicial.segundo);
    }

    // In the main window at 1600×1000, opened there or the main window grown to it while the
    // chart is open: what the screen shows of the strip under the chart (the arrows, the
    // selection, the types and the buttons) is the window's own drawing of it, once, at the
    // places the last layout gave.
    void fitaNoEcra_data()
    {
        QTest::addColumn<QSize>("inicial");
        QTest::newRow("aberta a 1600x1000") << QSize(1600, 1000);
        QTest::newRow("principal aumentada") << QSize(1366, 768);
    }
    void fitaNoEcra()
    {
        QFETCH(QSize, inicial);
        // The charts work on the open company's data: one is open (the suite's own was closed
        // by an earlier function's second company).
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QVERIFY(graficosteste::prepara(empresa.bd()));
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PrincipalTeste m;
        m.setGeometry(QRect(QPoint(0, 0), inicial));
        m.AlteraMenu();
        QVERIFY(m.mostra());
        auto* w = qobject_cast<FrmGraf*>(m.abreJanela(QStringLiteral("FrmGraf")));
        QVERIFY(w);
        QTest::qWait(200);
        if (!w->graficoDisponivel())
            QSKIP("no OpenGL on this display");
        w->CmdMenu[0]->click();
        m.resize(1600, 1000);
        QTest::qWait(300);
        QCOMPARE(m.size(), QSize(1600, 1000));
        QVERIFY(w->width() > 1200);

        // The strip: from under the chart to the window's bottom, as far as the screen shows it.
        auto* area = w->findChild<QWidget*>(QStringLiteral("Chart3D"));
        QVERIFY(area);
        QRect fita(0, area->geometry().bottom() + 1, w->width(), w->height() - area->geometry().bottom() - 1);
        const QRect ecra = w->screen()->geometry();
        fita &= QRect(w->mapFrom(w->window(), w->window()->mapFromGlobal(ecra.topLeft())), ecra.size());
        QVERIFY(fita.height() > w->CmdMenu[9]->height());
        for (QWidget* c : {static_cast<QWidget*>(w->Seta[0]), static_cast<QWidget*>(w->CmbSel),
                           static_cast<QWidget*>(w->cmbTan), static_cast<QWidget*>(w->CmbTipo),
                           static_cast<QWidget*>(w->CmdGraf), static_cast<QWidget*>(w->CmdMenu[9])})
            QVERIFY(w->rect().contains(c->geometry()));
        const QPoint global = w->mapToGlobal(fita.topLeft());
        const QImage visto = w->screen()->grabWindow(0, global.x(), global.y(), fita.width(), fita.height())
                                 .toImage().convertToFormat(QImage::Format_RGB32);
        const QImage propria = w->grab(fita).toImage().convertToFormat(QImage::Format_RGB32);
        if (visto != propria) {
            const QString pasta = QDir::temp().filePath(QStringLiteral("tst_frmgraf"));
            QDir().mkpath(pasta);
            visto.save(QDir(pasta).filePath(QStringLiteral("ecra.png")));
            propria.save(QDir(pasta).filePath(QStringLiteral("janela.png")));
            QFAIL(qPrintable(QStringLiteral("the screen shows another strip (%1)").arg(pasta)));
        }
    }

private:
    testsupport::EmpresaTeste m_e;
};

OVINTRA_SUITE(TstFrmGraf)

} // namespace tst_frmgraf
#include "tst_frmgraf.moc"
