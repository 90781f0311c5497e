// The rules of the charts window without its chart: the action map of each drag mode, the
// action of each rotation option, the "Eixo Fixo" rule and the other constraints, the chart type
// of each kind; and the window on a display without OpenGL, which still computes and refuses to
// print.
#include "support/EmpresaTeste.h"
#include "support/GraficosTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/graficos/FrmGraf.h"

#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace tst_frmgrafregras {

using namespace Graficos;

class TstFrmGrafRegras : public QObject {
    Q_OBJECT
private slots:
    void mapa_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QList<int>>("accoes");   // pressed, dragged, released, Esc
        QTest::newRow("Mover") << 0 << QList<int>{1, 6, 2, 3};
        QTest::newRow("Dimensionar") << 1 << QList<int>{1, 5, 2, 3};
        QTest::newRow("Zoom") << 2 << QList<int>{7, 8, 9, 10};
        QTest::newRow("Rodar") << 3 << QList<int>{1, 4, 2, 3};
    }
    void mapa()
    {
        QFETCH(int, modo);
        QFETCH(QList<int>, accoes);
        const auto m = mapaAccoes(ModoArrasto(modo));
        // The events as the map names them: message, modifier, key.
        const int eventos[4][3] = {{513, 0, 0}, {512, 1, 0}, {514, 0, 0}, {256, 1, 27}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(m[size_t(i)].evento, eventos[i][0]);
            QCOMPARE(m[size_t(i)].modificador, eventos[i][1]);
            QCOMPARE(m[size_t(i)].tecla, eventos[i][2]);
            QCOMPARE(m[size_t(i)].accao, accoes[i]);
            QCOMPARE(accaoDe(m, eventos[i][0], eventos[i][2]), accoes[i]);
        }
        QCOMPARE(accaoDe(m, EventoTecla, 13), 0);   // another key does nothing
    }

    void rotacoes()
    {
        const int esperadas[] = {104, 100, 101, 102, 103, 0};
        for (int r = 0; r < 6; ++r)
            QCOMPARE(accaoRotacao(Rotacao(r)), esperadas[r]);
        for (int p = -1; p <= 3; ++p)
            QCOMPARE(tipoGrafico(p), p == 0 ? 1 : p == 1 ? 0 : p == 2 ? 2 : -1);
    }

    void eixoFixo_data()
    {
        QTest::addColumn<double>("primeiro");
        QTest::addColumn<double>("segundo");
        QTest::addColumn<double>("primeiroFinal");
        QTest::newRow("inside") << 45.0 << 30.0 << 45.0;
        QTest::newRow("bounds") << 0.0 << -10.0 << 0.0;
        QTest::newRow("ninety") << 90.0 << 180.0 << 90.0;
        QTest::newRow("below") << -5.0 << 10.0 << 0.0;
        QTest::newRow("above") << 135.0 << 10.0 << 90.0;
        QTest::newRow("not a number") << std::nan("") << 10.0 << 0.0;
    }
    void eixoFixo()
    {
        QFETCH(double, primeiro);
        QFETCH(double, segundo);
        QFETCH(double, primeiroFinal);
        const AngulosVista v = aplicaEixoFixo({primeiro, segundo});
        QCOMPARE(v.primeiro, primeiroFinal);
        QCOMPARE(v.segundo, 0.0);
        const AngulosVista r = restringeRotacao(Rotacao::EixoFixo, {10, 10}, {primeiro, segundo});
        QCOMPARE(r.primeiro, primeiroFinal);
        QCOMPARE(r.segundo, 0.0);
    }

    void restricoes()
    {
        const AngulosVista antes{20, 30}, proposta{40, 60};
        auto igual = [](AngulosVista a, double p, double s) { return a.primeiro == p && a.segundo == s; };
        QVERIFY(igual(restringeRotacao(Rotacao::Nenhuma, antes, proposta), 40, 60));
        QVERIFY(igual(restringeRotacao(Rotacao::Vista, antes, proposta), 40, 60));
        QVERIFY(igual(restringeRotacao(Rotacao::EixoX, antes, proposta), 40, 30));
        QVERIFY(igual(restringeRotacao(Rotacao::EixoY, antes, proposta), 40, 30));
        QVERIFY(igual(restringeRotacao(Rotacao::EixoZ, antes, proposta), 20, 60));
    }

    // The offscreen display has no OpenGL: the window shows a notice, computes and refuses to
    // print.
    void semOpenGL()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(graficosteste::prepara(e.bd()));
        testsupport::PromptRoteiro prompt;
        FrmGraf w(e.bd(), QDate(2026, 3, 15));
        w.show();
        if (w.graficoDisponivel())
            QSKIP("this display has OpenGL");
        w.CmdMenu[0]->click();
        QCOMPARE(w.redesenhos(), 1);
        QCOMPARE(w.matriz().valores[0][0], 150.0);
        w.CmbTipo->setCurrentIndex(1);
        QCOMPARE(w.tipoActual(), 0);
        QVERIFY(w.imagemGrafico(QSize(100, 100)).isNull());
        QTemporaryDir dir;
        QPrinter p;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("g.pdf")));
        QVERIFY(!w.imprime(p));
        QVERIFY(prompt.mostrados().isEmpty());
    }
};

OVINTRA_SUITE(TstFrmGrafRegras)

} // namespace tst_frmgrafregras
#include "tst_frmgrafregras.moc"
