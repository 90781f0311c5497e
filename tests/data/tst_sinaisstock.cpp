// The stock signs by movement type and effect letter, named once: the table every stock figure
// follows (the stock routine, the balances and statements of articles, the editor's check), and
// the stock routine's line quantity read against it.
#include "data/artigos/PosicaoStock.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/listagens/Balancetes.h"
#include "data/regras/SinaisStock.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_sinaisstock {

using Regras::SentidoStock;

class TstSinaisStock : public QObject {
    Q_OBJECT

private slots:
    void sentido_data()
    {
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<int>("sentido");
        QTest::newRow("A") << QVariant(QStringLiteral("A")) << int(SentidoStock::Abertura);
        QTest::newRow("E") << QVariant(QStringLiteral("E")) << int(SentidoStock::Entrada);
        QTest::newRow("C") << QVariant(QStringLiteral("C")) << int(SentidoStock::Entrada);
        QTest::newRow("S") << QVariant(QStringLiteral("S")) << int(SentidoStock::Saida);
        QTest::newRow("V") << QVariant(QStringLiteral("V")) << int(SentidoStock::Saida);
        QTest::newRow("T") << QVariant(QStringLiteral("T")) << int(SentidoStock::Transferencia);
        QTest::newRow("N") << QVariant(QStringLiteral("N")) << int(SentidoStock::Nenhum);
        QTest::newRow("B") << QVariant(QStringLiteral("B")) << int(SentidoStock::Nenhum);
        QTest::newRow("lower case, blanks") << QVariant(QStringLiteral(" v ")) << int(SentidoStock::Saida);
        QTest::newRow("Null") << QVariant(QMetaType::fromType<QString>()) << int(SentidoStock::Nenhum);
        QTest::newRow("AV") << QVariant(QStringLiteral("AV")) << int(SentidoStock::Nenhum);
    }
    void sentido()
    {
        QFETCH(QVariant, tipo);
        QFETCH(int, sentido);
        QCOMPARE(int(Regras::sentidoStock(tipo)), sentido);
    }

    void efeito_data()
    {
        QTest::addColumn<QVariant>("letra");
        QTest::addColumn<int>("sinal");
        QTest::newRow("A") << QVariant(QStringLiteral("A")) << 1;
        QTest::newRow("S") << QVariant(QStringLiteral("S")) << -1;
        QTest::newRow("N") << QVariant(QStringLiteral("N")) << 0;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("Null") << QVariant(QMetaType::fromType<QString>()) << 0;
        QTest::newRow("lower case") << QVariant(QStringLiteral("s")) << -1;
        QTest::newRow("other") << QVariant(QStringLiteral("X")) << 0;
    }
    void efeito()
    {
        QFETCH(QVariant, letra);
        QFETCH(int, sinal);
        QCOMPARE(Regras::sinalEfeito(letra), sinal);
        QCOMPARE(Listagens::sinalEfeito(letra), double(sinal));
    }

    // The sign of a line in a warehouse's stock, by type, effect and where it goes: warehouse 1
    // the origin, 2 the destination, 3 another one, -1 the company.
    void linha_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("efeito");
        QTest::addColumn<int>("armazem");
        QTest::addColumn<int>("sinal");
        struct Caso {
            const char* tipo;
            const char* efeito;
            int armazem, sinal;
        };
        const Caso casos[] = {
            {"A", "A", -1, 1},  {"A", "S", -1, -1}, {"A", "N", -1, 0},  {"E", "A", -1, 1},  {"E", "S", -1, -1},
            {"C", "A", 1, 1},   {"C", "N", 1, 0},   {"S", "A", -1, -1}, {"S", "S", -1, 1},  {"V", "A", 1, -1},
            {"V", "S", 1, 1},   {"V", "", 1, 0},    {"T", "A", -1, 0},  {"T", "A", 1, -1},  {"T", "A", 2, 1},
            {"T", "A", 3, 0},   {"T", "S", 1, 1},   {"T", "S", 2, -1},  {"N", "A", -1, 0},  {"N", "S", 1, 0},
            {"B", "A", -1, 0},  {"", "A", -1, 0},
        };
        for (const Caso& c : casos)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 in %3").arg(QLatin1String(c.tipo), QLatin1String(c.efeito)).arg(c.armazem)))
                << QString::fromLatin1(c.tipo) << QString::fromLatin1(c.efeito) << c.armazem << c.sinal;
    }
    void linha()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, efeito);
        QFETCH(int, armazem);
        QFETCH(int, sinal);
        QCOMPARE(Regras::sinalLinhaStock(tipo, efeito, 1, 2, armazem), sinal);
        // The stock routine's quantity of a line follows the same table.
        QCOMPARE(PosicaoStock::quantidadeLinha(tipo, efeito, 2.5, 1, 2, armazem), sinal * 2.5);
    }

    // The editor's check: the effect's sign for entries, the opposite for goods going out of the
    // issuing warehouse (a transfer too); "N" nothing; anything else keeps what it had.
    void verificacao_data()
    {
        QTest::addColumn<QString>("efeito");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("anterior");
        QTest::addColumn<int>("sinal");
        QTest::newRow("A entry") << "A" << "E" << 7 << 1;
        QTest::newRow("A purchase") << "A" << "C" << 7 << 1;
        QTest::newRow("A sale") << "A" << "V" << 7 << -1;
        QTest::newRow("A exit") << "A" << "S" << 7 << -1;
        QTest::newRow("A transfer") << "A" << "T" << 7 << -1;
        QTest::newRow("S sale") << "S" << "V" << 7 << 1;
        QTest::newRow("S purchase") << "S" << "C" << 7 << -1;
        QTest::newRow("N any") << "N" << "V" << 7 << 0;
        QTest::newRow("A opening keeps") << "A" << "A" << 7 << 7;
        QTest::newRow("A order keeps") << "A" << "N" << 7 << 7;
        QTest::newRow("empty keeps") << "" << "V" << 7 << 7;
    }
    void verificacao()
    {
        QFETCH(QString, efeito);
        QFETCH(QString, tipo);
        QFETCH(int, anterior);
        QFETCH(int, sinal);
        QCOMPARE(Regras::sinalVerificacaoStock(efeito, tipo, anterior), sinal);
        QCOMPARE(Movimentos::sinalStock(efeito, tipo, anterior), sinal);
    }
};

OVINTRA_SUITE(TstSinaisStock)

} // namespace tst_sinaisstock
#include "tst_sinaisstock.moc"
