// The file of named grid arrangements ("localiza.dat"): an arrangement taken from a grid comes
// back in another grid of the same columns (order, widths, hidden columns); writing one name
// keeps the others; a missing file, a file of another format or a name not allowed give
// nothing and break nothing.
#include "platform/grelhas/FicheiroDisposicoes.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "support/Suites.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace tst_ficheirodisposicoes {

using namespace Grelhas;

namespace {

QList<Coluna> colunas()
{
    QList<Coluna> c;
    for (const char* n : {"TIPOTER", "CODTER", "NOMETER", "MORADA3TER"}) {
        Coluna x;
        x.nome = QString::fromLatin1(n);
        x.legenda = x.nome;
        c << x;
    }
    return c;
}

} // namespace

class TstFicheiroDisposicoes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString ficheiro(const char* nome) const { return m_dir.filePath(QString::fromLatin1(nome)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void idaEVolta()
    {
        const FicheiroDisposicoes f(ficheiro("localiza.dat"));
        QVERIFY(!f.le(QStringLiteral("terceiros")));
        {
            ModeloMemoria m(colunas());
            Grelha g;
            g.defineModelo(&m);
            g.show();
            // Nothing kept: the grid stays as it is.
            QVERIFY(!f.carrega(g, QStringLiteral("terceiros")));
            QHeaderView* h = g.tabela()->horizontalHeader();
            h->resizeSection(2, 240);
            h->moveSection(h->visualIndex(2), 0);
            g.ocultaColuna(3);
            QVERIFY(f.guarda(g, QStringLiteral("terceiros")));
            h->resizeSection(2, 99);
            QVERIFY(f.guarda(g, QStringLiteral("produtos")));
        }
        ModeloMemoria m(colunas());
        Grelha g;
        g.defineModelo(&m);
        g.show();
        QVERIFY(f.carrega(g, QStringLiteral("terceiros")));
        QHeaderView* h = g.tabela()->horizontalHeader();
        QCOMPARE(h->logicalIndex(0), 2);
        QCOMPARE(h->sectionSize(2), 240);
        QVERIFY(g.colunaOculta(3));
        QVERIFY(f.carrega(g, QStringLiteral("produtos")));
        QCOMPARE(h->sectionSize(2), 99);

        // Writing one name again keeps the other.
        QVERIFY(f.grava(QStringLiteral("terceiros"), QStringLiteral("NOMETER:300:0")));
        QCOMPARE(f.le(QStringLiteral("terceiros")).value_or(QString()), QStringLiteral("NOMETER:300:0"));
        QVERIFY(f.le(QStringLiteral("produtos")).has_value());
        // An empty text removes the name.
        QVERIFY(f.grava(QStringLiteral("produtos"), QString()));
        QVERIFY(!f.le(QStringLiteral("produtos")));
        QVERIFY(f.le(QStringLiteral("terceiros")).has_value());
    }

    // Names outside [A-Za-z0-9_.-] and texts with line breaks are refused; a file of another
    // format reads as empty and is replaced by the next write.
    void recusas()
    {
        const FicheiroDisposicoes f(ficheiro("outro.dat"));
        QString erro;
        QVERIFY(!f.grava(QStringLiteral("../fora"), QStringLiteral("A:1:0"), &erro));
        QVERIFY(!erro.isEmpty());
        QVERIFY(!f.grava(QStringLiteral("a=b"), QStringLiteral("A:1:0")));
        QVERIFY(!f.grava(QStringLiteral("terceiros"), QStringLiteral("A:1:0\nprodutos=B:2:0")));
        QVERIFY(!f.le(QStringLiteral("../fora")));
        {
            QFile x(f.caminho());
            QVERIFY(x.open(QIODevice::WriteOnly));
            x.write("\x00\x01 binario\nterceiros=A:1:0\n", 25);
        }
        QVERIFY(!f.le(QStringLiteral("terceiros")));
        QVERIFY(f.grava(QStringLiteral("produtos"), QStringLiteral("B:2:0")));
        QCOMPARE(f.le(QStringLiteral("produtos")).value_or(QString()), QStringLiteral("B:2:0"));
        QVERIFY(!f.le(QStringLiteral("terceiros")));
        // A text that names no column of the grid changes nothing.
        ModeloMemoria m(colunas());
        Grelha g;
        g.defineModelo(&m);
        QVERIFY(!g.aplicaDisposicao(QStringLiteral("NADA:10:0;;x")));
        QCOMPARE(g.tabela()->horizontalHeader()->logicalIndex(0), 0);
    }
};

OVINTRA_SUITE(TstFicheiroDisposicoes)

} // namespace tst_ficheirodisposicoes
#include "tst_ficheirodisposicoes.moc"
