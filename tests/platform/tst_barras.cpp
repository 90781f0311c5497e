#include "platform/Barras.h"
#include "support/Suites.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace tst_barras {

using namespace Barras;

namespace {

Ferramenta f(int id, const QString& legenda, const QString& nome = {}, const QString& abre = {})
{
    Ferramenta r;
    r.id = id;
    r.legenda = legenda;
    r.nome = nome;
    r.abre = abre;
    return r;
}

Disposicao exemplo()
{
    Disposicao d;
    Banda menu{QStringLiteral("Menu"), TipoBanda::Menu, {}, true, Lado::Cima, 0,
               {f(0, QStringLiteral("&Ficheiros"), {}, QStringLiteral("PFiles"))}};
    Banda pf{QStringLiteral("PFiles"), TipoBanda::PopUp, {}, true, Lado::Cima, 0,
             {f(7, QString::fromUtf8("Configuração &documentos")), f(13, QStringLiteral("&Sair"))}};
    Banda at{QStringLiteral("Atalhos"), TipoBanda::Ferramentas, {}, true, Lado::Cima, 0,
             {f(7, QStringLiteral("Documentos")), f(54, QStringLiteral("Terceiros"))}};
    Banda pos{QStringLiteral("Posicao"), TipoBanda::Ferramentas, {}, true, Lado::Cima, 0,
              {f(0, QStringLiteral("Empresa"), QStringLiteral("Emp"))}};
    Banda nav{QStringLiteral("Navegador"), TipoBanda::Painel, {}, false, Lado::Esquerda, 2955,
              {f(0, {}, QStringLiteral("FrmNav"))}};
    d.bandas = {menu, pf, at, pos, nav};
    return d;
}

// The program's style, counting the tool-bar bands it draws; asked, it shades each band
// along its length.
class EstiloContado : public QProxyStyle {
public:
    explicit EstiloContado(bool aoComprido)
        : QProxyStyle(QStringLiteral("Fusion"))
        , m_aoComprido(aoComprido)
    {
    }
    void drawControl(ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override
    {
        if (e == CE_ToolBar) {
            ++bandas;
            if (m_aoComprido) {
                QLinearGradient g(o->rect.topLeft(), o->rect.topRight());
                g.setColorAt(0, Qt::white);
                g.setColorAt(1, Qt::darkBlue);
                p->fillRect(o->rect, g);
                return;
            }
        }
        QProxyStyle::drawControl(e, o, p, w);
    }
    mutable int bandas = 0;

private:
    bool m_aoComprido;
};

// Each tool bar of a window as it shows it, by name.
QHash<QString, QImage> imagensDasBarras(QMainWindow& w)
{
    QHash<QString, QImage> r;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return r;
    for (QToolBar* t : w.findChildren<QToolBar*>())
        r.insert(t->objectName(), t->grab().toImage());
    w.hide();
    return r;
}

} // namespace

class TstBarras : public QObject {
    Q_OBJECT
private slots:
    // The file keeps every band, tool, caption, id, side, width and visibility.
    void ficheiroIdaEVolta()
    {
        Disposicao d = exemplo();
        d.bandas[2].visivel = false;
        d.bandas[2].lado = Lado::Baixo;
        d.bandas[2].ferramentas[1].activa = false;
        const auto lida = desserializa(serializa(d));
        QVERIFY(lida);
        QCOMPARE(lida->bandas.size(), d.bandas.size());
        for (int i = 0; i < d.bandas.size(); ++i) {
            const Banda& a = d.bandas.at(i);
            const Banda& b = lida->bandas.at(i);
            QCOMPARE(b.nome, a.nome);
            QCOMPARE(int(b.tipo), int(a.tipo));
            QCOMPARE(b.visivel, a.visivel);
            QCOMPARE(int(b.lado), int(a.lado));
            QCOMPARE(b.largura, a.largura);
            QCOMPARE(b.ferramentas.size(), a.ferramentas.size());
            for (int j = 0; j < a.ferramentas.size(); ++j) {
                QCOMPARE(b.ferramentas.at(j).id, a.ferramentas.at(j).id);
                QCOMPARE(b.ferramentas.at(j).legenda, a.ferramentas.at(j).legenda);
                QCOMPARE(b.ferramentas.at(j).nome, a.ferramentas.at(j).nome);
                QCOMPARE(b.ferramentas.at(j).abre, a.ferramentas.at(j).abre);
                QCOMPARE(b.ferramentas.at(j).activa, a.ferramentas.at(j).activa);
            }
        }
    }

    void ficheiroRecusado_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("outro JSON") << QByteArray(R"({"bandas": []})");
        QTest::newRow("versão futura") << QByteArray(R"({"formato":"ovintra-barras","versao":9,"bandas":[]})");
        QTest::newRow("tipo desconhecido")
            << QByteArray(R"({"formato":"ovintra-barras","versao":1,"bandas":[{"nome":"X","tipo":"?"}]})");
        QTest::newRow("nome com caminho")
            << QByteArray(R"({"formato":"ovintra-barras","versao":1,"bandas":[{"nome":"../X","tipo":"popup"}]})");
        QTest::newRow("banda repetida") << QByteArray(
            R"({"formato":"ovintra-barras","versao":1,"bandas":[{"nome":"A","tipo":"popup"},{"nome":"A","tipo":"popup"}]})");
        QTest::newRow("abre uma barra") << QByteArray(
            R"({"formato":"ovintra-barras","versao":1,"bandas":[{"nome":"A","tipo":"ferramentas","ferramentas":[{"legenda":"x","abre":"A"}]}]})");
        QTest::newRow("abre banda inexistente") << QByteArray(
            R"({"formato":"ovintra-barras","versao":1,"bandas":[{"nome":"A","tipo":"ferramentas","ferramentas":[{"abre":"B"}]}]})");
        QTest::newRow("dois menus") << QByteArray(
            R"({"formato":"ovintra-barras","versao":1,"bandas":[{"nome":"A","tipo":"menu"},{"nome":"B","tipo":"menu"}]})");
        QTest::newRow("id negativo") << QByteArray(
            R"({"formato":"ovintra-barras","versao":1,"bandas":[{"nome":"A","tipo":"popup","ferramentas":[{"id":-4}]}]})");
    }
    void ficheiroRecusado()
    {
        QFETCH(QByteArray, bytes);
        QString erro;
        QVERIFY(!desserializa(bytes, &erro));
        QVERIFY(!erro.isEmpty());
    }

    // Pop-ups that open each other in a cycle, or that would expand into more tools than the
    // bound, are refused with the reason; a bar that reaches the bound exactly still loads.
    void menusRecusados_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("motivo");
        // Six tools of P open P again: built to depth 8, some 1.7 million menus.
        QTest::newRow("abre-se a si proprio") << QByteArray(
            R"({"formato":"ovintra-barras","versao":1,"bandas":[)"
            R"({"nome":"M","tipo":"menu","ferramentas":[{"legenda":"&A","abre":"P"}]},)"
            R"({"nome":"P","tipo":"popup","ferramentas":[{"id":1,"legenda":"x"},{"abre":"P"},{"abre":"P"},)"
            R"({"abre":"P"},{"abre":"P"},{"abre":"P"},{"abre":"P"}]}]})")
                                              << QString::fromUtf8("o menu P abre-se a si próprio");
        QTest::newRow("ciclo por outro menu") << QByteArray(
            R"({"formato":"ovintra-barras","versao":1,"bandas":[)"
            R"({"nome":"P","tipo":"popup","ferramentas":[{"abre":"Q"}]},)"
            R"({"nome":"Q","tipo":"popup","ferramentas":[{"abre":"R"}]},)"
            R"({"nome":"R","tipo":"popup","ferramentas":[{"legenda":"x"},{"abre":"P"}]}]})")
                                              << QString::fromUtf8("abre-se a si próprio");
        // No cycle, but 20 x 20 x 20 tools once every pop-up is expanded.
        Disposicao arvore;
        for (int n = 1; n <= 3; ++n) {
            Banda p{QStringLiteral("P%1").arg(n), TipoBanda::PopUp, {}, true, Lado::Cima, 0, {}};
            for (int i = 0; i < 20; ++i)
                p.ferramentas << (n < 3 ? f(0, QStringLiteral("n"), {}, QStringLiteral("P%1").arg(n + 1))
                                        : f(0, QStringLiteral("x")));
            arvore.bandas << p;
        }
        QTest::newRow("expansao sem ciclo") << serializa(arvore) << QStringLiteral("mais de 5000 ferramentas");
    }
    void menusRecusados()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, motivo);
        QTemporaryDir dir;
        const QString ficheiro = dir.filePath(QStringLiteral("u.tb2"));
        QFile fich(ficheiro);
        QVERIFY(fich.open(QIODevice::WriteOnly));
        fich.write(bytes);
        fich.close();
        QMainWindow w;
        Barra b(&w);
        b.defineDisposicao(exemplo());
        QElapsedTimer relogio;
        relogio.start();
        QString erro;
        QVERIFY(!b.carregaFicheiro(ficheiro, &erro));
        QVERIFY2(erro.contains(motivo), qPrintable(erro));
        QVERIFY(relogio.elapsed() < 2000);
        // The arrangement in force stays.
        QVERIFY(b.barraFerramentas(QStringLiteral("Atalhos")));
        QCOMPARE(b.accoes(7).size(), 2);
    }

    // An arrangement handed in by code is not read from a file: a pop-up that opens itself is
    // not opened again under itself, and however the pop-ups nest the bar builds a bounded
    // number of tools, quickly.
    void popUpCiclicoTermina()
    {
        Disposicao d;
        d.bandas = {Banda{QStringLiteral("Menu"), TipoBanda::Menu, {}, true, Lado::Cima, 0,
                          {f(0, QStringLiteral("A"), {}, QStringLiteral("P"))}},
                    Banda{QStringLiteral("P"), TipoBanda::PopUp, {}, true, Lado::Cima, 0,
                          {f(1, QStringLiteral("x")), f(0, QStringLiteral("P"), {}, QStringLiteral("P"))}}};
        QVERIFY(!verificaMenus(d));
        for (int i = 0; i < 6; ++i)
            d.bandas[1].ferramentas << f(0, QStringLiteral("P"), {}, QStringLiteral("P"));
        // Pop-ups without a cycle, 30 tools each, nested eight deep: 30^8 tools expanded.
        for (int n = 1; n <= 8; ++n) {
            Banda p{QStringLiteral("N%1").arg(n), TipoBanda::PopUp, {}, true, Lado::Cima, 0, {}};
            for (int i = 0; i < 30; ++i)
                p.ferramentas << (n < 8 ? f(0, QStringLiteral("n"), {}, QStringLiteral("N%1").arg(n + 1))
                                        : f(2, QStringLiteral("folha")));
            d.bandas << p;
        }
        d.bandas[0].ferramentas << f(0, QStringLiteral("B"), {}, QStringLiteral("N1"));
        QElapsedTimer relogio;
        relogio.start();
        QMainWindow w;
        Barra b(&w);
        b.defineDisposicao(d);
        QVERIFY(b.menu(QStringLiteral("P")));
        QCOMPARE(b.accoes(1).size(), 1);   // P under the menu bar's tool, not again inside itself
        QVERIFY(w.findChildren<QMenu*>().size() <= 5000);
        QVERIFY(b.accoes(2).size() <= 5000);
        QVERIFY2(relogio.elapsed() < 5000, qPrintable(QString::number(relogio.elapsed())));
    }

    // Menus and toolbars are built with their captions; a click hands out the tool's id, and
    // an id on several bands is enabled or hidden on all of them.
    void construcaoEClique()
    {
        QMainWindow w;
        Barra b(&w);
        b.defineDisposicao(exemplo());
        QCOMPARE(w.menuBar()->actions().size(), 1);
        QCOMPARE(w.menuBar()->actions().first()->text(), QStringLiteral("&Ficheiros"));
        QMenu* pf = b.menu(QStringLiteral("PFiles"));
        QVERIFY(pf);
        QCOMPARE(pf->actions().first()->text(), QString::fromUtf8("Configuração &documentos"));
        QVERIFY(b.barraFerramentas(QStringLiteral("Atalhos")));
        QCOMPARE(b.accoes(7).size(), 2);

        QSignalSpy clique(&b, &Barra::ferramentaClicada);
        pf->actions().at(1)->trigger();
        QCOMPARE(clique.size(), 1);
        QCOMPARE(clique.first().at(0).toInt(), 13);

        b.activaId(7, false);
        for (QAction* a : b.accoes(7))
            QVERIFY(!a->isEnabled());
        b.mostraId(54, false);
        QVERIFY(!b.accoes(54).first()->isVisible());
        // The state is part of the arrangement: a saved layout keeps it.
        const Disposicao d = b.disposicao();
        QVERIFY(!d.bandas[1].ferramentas[0].activa);
        QVERIFY(!d.bandas[2].ferramentas[1].visivel);
    }

    // A tool bar shows exactly what the style draws for it, on every side and line; its band
    // is drawn by the style once, not again at each resize. A band that varies along its length
    // is left to the style, drawn whole at each paint.
    void bandaDesenhadaUmaVez_data()
    {
        QTest::addColumn<bool>("aoComprido");
        QTest::newRow("igual ao comprido") << false;
        QTest::newRow("varia ao comprido") << true;
    }
    void bandaDesenhadaUmaVez()
    {
        QFETCH(bool, aoComprido);
        EstiloContado estilo(aoComprido);
        Disposicao d;
        d.bandas << Banda{QStringLiteral("Atalhos"), TipoBanda::Ferramentas, {}, true, Lado::Cima, 0,
                          {f(7, QStringLiteral("Documentos")), f(54, QStringLiteral("Terceiros"))}}
                 << Banda{QStringLiteral("Posicao"), TipoBanda::Ferramentas, QString::fromUtf8("Posição"), true, Lado::Cima, 0,
                          {f(8, QStringLiteral("Empresa"))}}
                 << Banda{QStringLiteral("Janelas"), TipoBanda::Ferramentas, {}, true, Lado::Baixo, 0,
                          {f(9, QStringLiteral("Artigos"))}};
        QMainWindow programa;
        programa.resize(900, 300);
        Barra b(&programa);
        b.defineDisposicao(d);
        // The same bars as the toolkit's own, painted by the style alone.
        QMainWindow proprias;
        proprias.resize(900, 300);
        for (const Banda& banda : std::as_const(d.bandas)) {
            auto* t = new QToolBar(banda.legenda.isEmpty() ? banda.nome : banda.legenda, &proprias);
            t->setObjectName(banda.nome);
            t->setToolButtonStyle(Qt::ToolButtonTextOnly);
            proprias.addToolBar(banda.lado == Lado::Baixo ? Qt::BottomToolBarArea : Qt::TopToolBarArea, t);
            for (const Ferramenta& x : banda.ferramentas)
                t->addAction(x.legenda);
        }
        for (QMainWindow* w : {&programa, &proprias})
            for (QToolBar* t : w->findChildren<QToolBar*>())
                t->setStyle(&estilo);

        const auto esperadas = imagensDasBarras(proprias);
        QCOMPARE(esperadas.size(), 3);
        estilo.bandas = 0;
        auto vistas = imagensDasBarras(programa);
        QCOMPARE(vistas.size(), 3);
        for (auto i = esperadas.cbegin(); i != esperadas.cend(); ++i)
            QVERIFY2(vistas.value(i.key()) == i.value(), qPrintable(i.key()));
        const int primeiras = estilo.bandas;
        QVERIFY(primeiras > 0);

        // Wider and narrower, both windows: the same pictures, the band not drawn again.
        for (const QSize& tamanho : {QSize(1300, 320), QSize(700, 300)}) {
            programa.resize(tamanho);
            proprias.resize(tamanho);
            const auto outras = imagensDasBarras(proprias);
            estilo.bandas = 0;
            vistas = imagensDasBarras(programa);
            for (auto i = outras.cbegin(); i != outras.cend(); ++i)
                QVERIFY2(vistas.value(i.key()) == i.value(), qPrintable(i.key()));
            if (aoComprido)
                QVERIFY(estilo.bandas >= 3);
            else
                QCOMPARE(estilo.bandas, 0);
        }
    }

    // A docked widget sits in its tool, survives the loading of another layout and comes
    // back into the same tool; a layout without that tool keeps it aside, not destroyed.
    void controloSobreviveAoCarregamento()
    {
        QTemporaryDir dir;
        QMainWindow w;
        Barra b(&w);
        b.defineDisposicao(exemplo());
        auto* cmb = new QComboBox(&w);
        cmb->setObjectName(QStringLiteral("CmbEmpresa"));
        b.defineControlo(QStringLiteral("Posicao"), QStringLiteral("Emp"), cmb);
        QToolBar* pos = b.barraFerramentas(QStringLiteral("Posicao"));
        QVERIFY(pos->isAncestorOf(cmb));

        const QString ficheiro = dir.filePath(QStringLiteral("u7.tb2"));
        QVERIFY(b.gravaFicheiro(ficheiro));
        Disposicao sem = exemplo();
        sem.bandas.removeAt(3);
        b.defineDisposicao(sem);
        QPointer<QComboBox> vivo(cmb);
        QVERIFY(vivo);
        QVERIFY(!b.barraFerramentas(QStringLiteral("Posicao")));

        QVERIFY(b.carregaFicheiro(ficheiro));
        QVERIFY(vivo);
        QVERIFY(b.barraFerramentas(QStringLiteral("Posicao"))->isAncestorOf(cmb));
        QCOMPARE(b.controlo(QStringLiteral("Posicao"), QStringLiteral("Emp")), cmb);
    }

    // A file that is not a layout leaves the arrangement as it was.
    void ficheiroMauNaoMuda()
    {
        QTemporaryDir dir;
        QMainWindow w;
        Barra b(&w);
        b.defineDisposicao(exemplo());
        const QString mau = dir.filePath(QStringLiteral("mau.tb2"));
        QFile ficheiro(mau);
        QVERIFY(ficheiro.open(QIODevice::WriteOnly));
        ficheiro.write("lixo");
        ficheiro.close();
        QVERIFY(!b.carregaFicheiro(mau));
        QVERIFY(!b.carregaFicheiro(dir.filePath(QStringLiteral("falta.tb2"))));
        QVERIFY(b.barraFerramentas(QStringLiteral("Atalhos")));
        QCOMPARE(b.accoes(7).size(), 2);
    }

    // A file that already holds the layout is not written again; a changed layout is.
    void ficheiroIgualFica()
    {
        QTemporaryDir dir;
        QMainWindow w;
        Barra b(&w);
        b.defineDisposicao(exemplo());
        const QString caminho = dir.filePath(QStringLiteral("0.tb2"));
        QVERIFY(b.gravaFicheiro(caminho));
        const QDateTime antiga(QDate(2001, 1, 1), QTime(12, 0));
        auto marca = [&] {
            QFile f(caminho);
            return f.open(QIODevice::ReadWrite) && f.setFileTime(antiga, QFileDevice::FileModificationTime);
        };
        QVERIFY(marca());
        QVERIFY(b.gravaFicheiro(caminho));
        QCOMPARE(QFileInfo(caminho).lastModified(), antiga);
        b.activaId(7, false);
        QVERIFY(b.gravaFicheiro(caminho));
        QVERIFY(QFileInfo(caminho).lastModified() > antiga);
        QMainWindow outra;
        Barra lida(&outra);
        QVERIFY(lida.carregaFicheiro(caminho));
        QVERIFY(!lida.disposicao().bandas[1].ferramentas[0].activa);
    }

    // Bands by name: visibility and the panel's width in twips.
    void bandasPorNome()
    {
        QMainWindow w;
        w.resize(1000, 700);
        Barra b(&w);
        b.defineDisposicao(exemplo());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!b.bandaVisivel(QStringLiteral("Navegador")));
        b.mostraBanda(QStringLiteral("Navegador"), true);
        QVERIFY(b.bandaVisivel(QStringLiteral("Navegador")));
        QVERIFY(b.painel(QStringLiteral("Navegador"))->isVisible());
        b.mostraBanda(QStringLiteral("Atalhos"), false);
        QVERIFY(!b.barraFerramentas(QStringLiteral("Atalhos"))->isVisible());
        QVERIFY(!b.disposicao().bandas[2].visivel);
        b.activaFerramenta(QStringLiteral("Posicao"), QStringLiteral("Emp"), false);
        QVERIFY(!b.ferramentaActiva(QStringLiteral("Posicao"), QStringLiteral("Emp")));
        QVERIFY(!b.existeBanda(QStringLiteral("Nada")));
        b.mostraBanda(QStringLiteral("Nada"), true);   // no such band: nothing happens
    }
};

OVINTRA_SUITE(TstBarras)

} // namespace tst_barras
#include "tst_barras.moc"
