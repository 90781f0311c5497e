// Named column arrangements kept in a layout file: each name kept beside the others, removed
// alone, a file that is not ours read as nothing and started again; an arrangement taken from a
// grid's header and put back on another (order, widths, hidden columns).
#include "platform/grelhas/FicheiroDisposicoes.h"

#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Grelhas;

namespace {

DisposicaoColunas disposicao(std::initializer_list<ColunaDisposta> c)
{
    DisposicaoColunas d;
    d.colunas = c;
    return d;
}

} // namespace

class TstFicheiroDisposicoes : public QObject {
    Q_OBJECT
private slots:
    void ficheiro()
    {
        QTemporaryDir dir;
        const FicheiroDisposicoes f(dir.filePath(QStringLiteral("movimentos.dat")));
        QVERIFY(!f.le(QStringLiteral("Standard")));
        QVERIFY(f.remove(QStringLiteral("Standard")));   // nothing to remove

        const DisposicaoColunas a = disposicao({{2, 80, true}, {0, 0, false}, {1, 120, true}});
        const DisposicaoColunas b = disposicao({{0, 50, true}});
        QVERIFY(f.grava(QStringLiteral("Standard"), a));
        QVERIFY(f.grava(QStringLiteral("Outra"), b));
        QCOMPARE(*f.le(QStringLiteral("Standard")), a);
        QCOMPARE(*f.le(QStringLiteral("Outra")), b);
        QVERIFY(f.remove(QStringLiteral("Standard")));
        QVERIFY(!f.le(QStringLiteral("Standard")));
        QCOMPARE(*f.le(QStringLiteral("Outra")), b);

        // A file that is not ours: nothing is read, and saving starts it again.
        QFile lixo(f.caminho());
        QVERIFY(lixo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lixo.write("\x01\x02 binary layout of another grid");
        lixo.close();
        QVERIFY(!f.le(QStringLiteral("Outra")));
        QVERIFY(f.grava(QStringLiteral("Standard"), a));
        QCOMPARE(*f.le(QStringLiteral("Standard")), a);
    }

    void cabecalho()
    {
        QStandardItemModel modelo(1, 4);
        QTableView origem;
        origem.setModel(&modelo);
        QHeaderView* h = origem.horizontalHeader();
        h->moveSection(3, 0);          // 3 0 1 2
        h->resizeSection(1, 140);
        h->setSectionHidden(2, true);
        const DisposicaoColunas d = capturaDisposicao(h);
        QCOMPARE(d.colunas.size(), 4);
        QCOMPARE(d.colunas.at(0).coluna, 3);
        QCOMPARE(d.colunas.at(2), (ColunaDisposta{1, 140, true}));
        QCOMPARE(d.colunas.at(3), (ColunaDisposta{2, 0, false}));

        QTableView destino;
        destino.setModel(&modelo);
        QHeaderView* g = destino.horizontalHeader();
        aplicaDisposicao(g, d);
        QCOMPARE(g->logicalIndex(0), 3);
        QCOMPARE(g->logicalIndex(1), 0);
        QCOMPARE(g->sectionSize(1), 140);
        QVERIFY(g->isSectionHidden(2));
        QVERIFY(!g->isSectionHidden(3));

        // Columns the grid does not have are passed over; the others stay after those named.
        aplicaDisposicao(g, disposicao({{9, 10, true}, {2, 0, true}}));
        QCOMPARE(g->logicalIndex(0), 2);
        QVERIFY(!g->isSectionHidden(2));
    }
};

QTEST_MAIN(TstFicheiroDisposicoes)
#include "tst_ficheirodisposicoes.moc"
