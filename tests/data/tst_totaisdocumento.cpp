// The totals of a document and its nine VAT buckets computed from the editor's lines: buckets
// in the order of their rates, a bucket whose base is still 0 taken over by a new rate, line
// discounts in cascade, global discounts per bucket, prices with VAT, a currency without
// decimals, the withholding, the VAT of each bucket taken on its rounded base, and a tenth rate.
#include "base/Rotinas.h"
#include "data/documentos/TotaisDocumento.h"
#include "support/Suites.h"

#include <QLocale>
#include <algorithm>
#include <QTest>

namespace tst_totaisdocumento {

using namespace Movimentos;

namespace {

// A line as the computation reads it: quantity, price, two discounts, VAT and withholding.
struct L {
    double q = 0, p = 0, d1 = 0, d2 = 0, iva = 0, ret = 0;
};
using Linhas = QList<L>;

// The figures a row expects: the buckets in use (rate, base, VAT), then the totals.
struct Esperado {
    QList<EscalaoIva> escaloes;
    double descLinhas = 0, descGlobal = 0, incidencia = 0, iva = 0, mercadoria = 0, total = 0, retencao = 0;
};

LinhaMovimento linha(const L& l)
{
    LinhaMovimento m;
    m.celulas[ColCodigo] = QStringLiteral("A");
    m.celulas[ColQuantidade] = l.q;
    m.celulas[ColPreco] = l.p;
    m.celulas[ColDesconto1] = l.d1;
    m.celulas[ColDesconto2] = l.d2;
    m.celulas[ColIva] = l.iva;
    m.celulas[ColRetencao] = l.ret;
    return m;
}

// The lines in an editor's model of the price mode and decimals given.
TotaisDocumento calcula(const Linhas& linhas, bool comIva, int decimais, double g1, double g2)
{
    ModeloLinhas m;
    m.definePrecoComIva(comIva);
    m.defineDecimais(decimais);
    std::vector<LinhaMovimento> v;
    for (const L& l : linhas)
        v.push_back(linha(l));
    m.defineLinhas(std::move(v));
    return CalculaValorTotal(m, g1, g2);
}

} // namespace

} // namespace tst_totaisdocumento
Q_DECLARE_METATYPE(tst_totaisdocumento::Linhas)
Q_DECLARE_METATYPE(tst_totaisdocumento::Esperado)
namespace tst_totaisdocumento {

class TstTotaisDocumento : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void totais_data()
    {
        QTest::addColumn<Linhas>("linhas");
        QTest::addColumn<bool>("comIva");
        QTest::addColumn<int>("decimais");
        QTest::addColumn<double>("g1");
        QTest::addColumn<double>("g2");
        QTest::addColumn<Esperado>("esperado");

        QTest::newRow("sem linhas") << Linhas{} << false << 2 << 10.0 << 5.0 << Esperado{};
        QTest::newRow("taxas 23, 13, 23") << Linhas{{1, 100, 0, 0, 23}, {1, 50, 0, 0, 13}, {2, 10, 0, 0, 23}} << false << 2
                                          << 0.0 << 0.0
                                          << Esperado{{{23, 120, 27.6}, {13, 50, 6.5}}, 0, 0, 170, 34.1, 170, 204.1, 0};
        // The 0 % line matches the rate 0 of the free second bucket.
        QTest::newRow("23 e depois 0") << Linhas{{1, 10, 0, 0, 23}, {1, 5, 0, 0, 0}} << false << 2 << 0.0 << 0.0
                                       << Esperado{{{23, 10, 2.3}, {0, 5, 0}}, 0, 0, 15, 2.3, 15, 17.3, 0};
        // The first bucket's base is still 0: the 13 % line takes it over.
        QTest::newRow("base 0 cedida") << Linhas{{0, 10, 0, 0, 23}, {1, 10, 0, 0, 13}} << false << 2 << 0.0 << 0.0
                                       << Esperado{{{13, 10, 1.3}}, 0, 0, 10, 1.3, 10, 11.3, 0};
        QTest::newRow("descontos em cascata") << Linhas{{1, 100, 10, 10, 23}} << false << 2 << 0.0 << 0.0
                                              << Esperado{{{23, 81, 18.63}}, 19, 0, 81, 18.63, 100, 99.63, 0};
        // g1 = 8.10, base 72.90, g2 = 3.645 -> 3.65, base 69.25, VAT 15.9275 -> 15.93.
        QTest::newRow("descontos globais") << Linhas{{1, 100, 10, 10, 23}} << false << 2 << 10.0 << 5.0
                                           << Esperado{{{23, 69.25, 15.93}}, 19, 11.75, 69.25, 15.93, 100, 85.18, 0};
        QTest::newRow("preço com IVA") << Linhas{{1, 12.3, 0, 0, 23}} << true << 2 << 0.0 << 0.0
                                       << Esperado{{{23, 10, 2.3}}, 0, 0, 10, 2.3, 10, 12.3, 0};
        // 1.04 / 1.23 = 0.8455: the VAT is taken on the base as stored, 0.85, giving 0.20 (not
        // the 0.19 of the unrounded base).
        QTest::newRow("IVA sobre a base arredondada") << Linhas{{1, 1.04, 0, 0, 23}} << true << 2 << 0.0 << 0.0
                                                      << Esperado{{{23, 0.85, 0.2}}, 0, 0, 0.85, 0.2, 0.85, 1.05, 0};
        // Gross value to 2 decimals (1000.005 -> 1000.01), then whole units.
        QTest::newRow("escudos") << Linhas{{3, 333.335, 5, 0, 23}} << false << 0 << 0.0 << 0.0
                                 << Esperado{{{23, 950, 219}}, 50, 0, 950, 219, 1000, 1169, 0};
        QTest::newRow("escudos com desconto global") << Linhas{{3, 333.335, 5, 0, 23}} << false << 0 << 10.0 << 0.0
                                                     << Esperado{{{23, 855, 197}}, 50, 95, 855, 197, 1000, 1052, 0};
        // 102.2 x 23 % = 23.506 would round to 24; the stored base 102 gives 23.46 -> 23.
        QTest::newRow("escudos: IVA sobre a base arredondada") << Linhas{{1, 102.2, 0, 0, 23}} << false << 0 << 0.0 << 0.0
                                                               << Esperado{{{23, 102, 23}}, 0, 0, 102, 23, 102, 125, 0};
        // The withholding is on the line's value after its discounts, before the global ones,
        // and is not taken off the total.
        QTest::newRow("retenção") << Linhas{{1, 100, 20, 0, 23, 25}, {1, 50, 0, 0, 23, 0}} << false << 2 << 10.0 << 0.0
                                  << Esperado{{{23, 117, 26.91}}, 20, 13, 117, 26.91, 150, 143.91, 20};
        QTest::newRow("retenção em escudos") << Linhas{{1, 101, 0, 0, 0, 16.5}} << false << 0 << 0.0 << 0.0
                                             << Esperado{{{0, 101, 0}}, 0, 0, 101, 0, 101, 101, 17};
    }
    void totais()
    {
        QFETCH(Linhas, linhas);
        QFETCH(bool, comIva);
        QFETCH(int, decimais);
        QFETCH(double, g1);
        QFETCH(double, g2);
        QFETCH(Esperado, esperado);
        const TotaisDocumento t = calcula(linhas, comIva, decimais, g1, g2);
        for (int k = 0; k < kEscaloesIva; ++k) {
            const EscalaoIva e = k < esperado.escaloes.size() ? esperado.escaloes.at(k) : EscalaoIva{};
            const EscalaoIva& c = t.escaloes[std::size_t(k)];
            QVERIFY2(c == e, qPrintable(QStringLiteral("escalão %1: %2 / %3 / %4").arg(k + 1).arg(c.dblTaxa).arg(c.dblIncidencia).arg(c.dblIVA)));
        }
        QVERIFY(!t.excedeEscaloes());
        QCOMPARE(t.dblDescontoLinhas, esperado.descLinhas);
        QCOMPARE(t.dblDescontoGlobal, esperado.descGlobal);
        QCOMPARE(t.dblTotalIncidencia, esperado.incidencia);
        QCOMPARE(t.dblTotalIVA, esperado.iva);
        QCOMPARE(t.dblTotalMercadoria, esperado.mercadoria);
        QCOMPARE(t.dblTotalDocumento, esperado.total);
        QCOMPARE(t.dblRetencao, esperado.retencao);
        // What is stored adds up: the totals are the sums of the buckets as stored.
        double inc = 0, iva = 0;
        for (const EscalaoIva& e : t.escaloes) {
            inc += e.dblIncidencia;
            iva += e.dblIVA;
        }
        QCOMPARE(qRound64(inc * 100), qRound64(t.dblTotalIncidencia * 100));
        QCOMPARE(qRound64(iva * 100), qRound64(t.dblTotalIVA * 100));
    }

    // Empty cells count as 0 and the shown line value is not read; a line of value 0 at a new
    // rate leaves its bucket free for the next rate.
    void celulasVazias()
    {
        ModeloLinhas m;
        LinhaMovimento vazia;
        LinhaMovimento l = linha({2, 10, 0, 0, 23});
        l.celulas[ColValor] = 999.0;
        l.celulas[ColDesconto1] = QVariant();
        l.celulas[ColRetencao] = QString();
        m.defineLinhas({vazia, l});
        const TotaisDocumento t = CalculaValorTotal(m, 0, 0);
        QCOMPARE(t.escaloes[0], (EscalaoIva{23, 20, 4.6}));
        QCOMPARE(t.escaloes[1], EscalaoIva{});
        QCOMPARE(t.dblTotalDocumento, 24.6);
    }

    // A tenth rate: its amounts are in the totals, the document says it cannot be saved, and the
    // message names the rate.
    void decimaTaxa()
    {
        Linhas linhas;
        for (int taxa = 1; taxa <= 10; ++taxa)
            linhas << L{1, 10, 0, 0, double(taxa)};
        const TotaisDocumento t = calcula(linhas, false, 2, 0, 0);
        QVERIFY(t.excedeEscaloes());
        QCOMPARE(t.excedentes.size(), std::size_t(1));
        QCOMPARE(t.excedentes.front(), (EscalaoIva{10, 10, 1}));
        QCOMPARE(t.escaloes[8], (EscalaoIva{9, 10, 0.9}));
        QCOMPARE(t.dblTotalIncidencia, 100.0);
        QCOMPARE(t.dblTotalIVA, 5.5);
        QCOMPARE(t.dblTotalDocumento, 105.5);
        const QString texto = textoEscaloesExcedidos(t);
        QVERIFY2(texto.contains(QStringLiteral("10%")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("não pode ser gravado")));
        // Nine rates fit.
        linhas.removeLast();
        QVERIFY(!calcula(linhas, false, 2, 0, 0).excedeEscaloes());
    }

    // A line of no value never counts as a rate: with nine rates that have a base, the grid's
    // empty row, a text-only row, an article given away or discounted to nothing at a tenth rate
    // leave the document within its nine buckets, before the rates or after them. A tenth rate
    // with a value still does not fit.
    void linhaSemValor_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<bool>("primeiro");
        QTest::addColumn<bool>("excede");
        const char* casos[] = {"empty row", "text only", "article given away", "discounted to nothing", "a tenth rate"};
        for (int c = 0; c < 5; ++c)
            for (const bool primeiro : {false, true})
                QTest::newRow(qPrintable(QString::fromLatin1(casos[c]) + (primeiro ? QStringLiteral(", first") : QStringLiteral(", last"))))
                    << c << primeiro << (c == 4);
    }
    void linhaSemValor()
    {
        QFETCH(int, caso);
        QFETCH(bool, primeiro);
        QFETCH(bool, excede);
        std::vector<LinhaMovimento> v;
        for (int taxa = 1; taxa <= 9; ++taxa)
            v.push_back(linha({1, 10, 0, 0, double(taxa)}));
        LinhaMovimento outra;
        switch (caso) {
        case 0:
            break;
        case 1:
            outra.celulas[ColDescricao] = QStringLiteral("Conforme combinado");
            break;
        case 2:
            outra = linha({2, 0, 0, 0, 10});
            break;
        case 3:
            outra = linha({1, 10, 100, 0, 10});
            break;
        default:
            outra = linha({1, 10, 0, 0, 10});
        }
        v.insert(primeiro ? v.begin() : v.end(), outra);
        ModeloLinhas m;
        m.defineLinhas(std::move(v));
        const TotaisDocumento t = CalculaValorTotal(m, 0, 0);
        QCOMPARE(t.excedeEscaloes(), excede);
        QCOMPARE(t.dblTotalIncidencia, excede ? 100.0 : 90.0);
        if (excede)
            return;
        // The nine rates, each with its base, in whatever buckets they took.
        QList<double> taxas;
        for (const EscalaoIva& e : t.escaloes) {
            QCOMPARE(e.dblIncidencia, 10.0);
            QCOMPARE(e.dblIVA, ModMain::ArredondaValor(e.dblTaxa / 10, 2));
            taxas << e.dblTaxa;
        }
        std::sort(taxas.begin(), taxas.end());
        QCOMPARE(taxas, (QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTotaisDocumento)

} // namespace tst_totaisdocumento
#include "tst_totaisdocumento.moc"
