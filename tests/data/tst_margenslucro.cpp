// The profit margins on each database kind: the cost each sale line gets from the purchases
// (last purchase at a price other than 0, or the latest purchase date with its tie order),
// cancelled documents and purchases of other types left out, rates of 0, the row maths and the
// footers' percentages, and the report in one and two levels with its ranges; the costs and the
// report with number and GUID keys alike. OVINTRA_USES_MARIADB
#include "data/listagens/MargensLucro.h"
#include "data/DialectoExecucao.h"
#include "platform/relatorios/Documento.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/MargensTeste.h"
#include "support/Suites.h"

#include <QMap>
#include <QSqlQuery>
#include <QTest>

namespace tst_margenslucro {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using margensteste::dia;
using margensteste::prepara;

FiltroMargens filtroBase()
{
    FiltroMargens f;
    f.inicio = dia(1, 1);
    f.fim = dia(12, 31);
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = dia(12, 31);
    return f;
}

// The cost column of each sale line the statement returns, by header key (-1: no purchase).
QMap<int, double> custos(QSqlDatabase db, const Consulta& c)
{
    QMap<int, double> r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Dialecto::correNomeado(q, c.sql, c.parametros)) {
        r.insert(0, -99);
        return r;
    }
    while (q.next()) {
        const int chave = testsupport::numeroTeste(q.value(QStringLiteral("CAB_NUMERO")));
        if (r.contains(chave))
            r.insert(chave, -98);   // a sale line counted twice
        const QVariant v = q.value(QStringLiteral("PRECO_LSX"));
        r.insert(chave, v.isNull() ? -1 : v.toDouble());
    }
    return r;
}

// The texts of the line drawn at the height of the first text equal to rotulo.
QStringList linha(const Relatorios::Documento& doc, const QString& rotulo)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            if (c.tipo != Relatorios::Comando::Texto || c.texto != rotulo)
                continue;
            QStringList r;
            for (const Relatorios::Comando& o : cs)
                if (o.tipo == Relatorios::Comando::Texto && qAbs(o.rect.top() - c.rect.top()) < 1 && !o.texto.isEmpty())
                    r << o.texto;
            return r;
        }
    }
    return {QStringLiteral("line not found: ") + rotulo};
}

class TstMargensLucro : public QObject {
    Q_OBJECT
private slots:
    void valoresLinha_data()
    {
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<bool>("subtrai");
        QTest::addColumn<double>("d1");
        QTest::addColumn<double>("d2");
        QTest::addColumn<QVariant>("custo");
        QTest::addColumn<bool>("sobreCompra");
        QTest::addColumn<double>("vv");
        QTest::addColumn<double>("vc");
        QTest::addColumn<double>("perc");        // the margin report's row
        QTest::addColumn<double>("percConjunto");  // the set-based report's row
        QTest::newRow("sale base") << 2.0 << false << 0.0 << 0.0 << QVariant(75.0) << false << 200.0 << 150.0 << 25.0
                                   << 25.0;
        QTest::newRow("cost base") << 2.0 << false << 0.0 << 0.0 << QVariant(80.0) << true << 200.0 << 160.0 << 25.0
                                   << 20.0;
        QTest::newRow("discounts 10 and 10: 81 %") << 2.0 << false << 10.0 << 10.0 << QVariant(0.0) << false << 162.0
                                                  << 0.0 << 0.0 << 100.0;
        QTest::newRow("no purchase") << 1.0 << false << 0.0 << 0.0 << QVariant() << false << 100.0 << 0.0 << 0.0
                                     << 100.0;
        QTest::newRow("subtracting type negates") << 2.0 << true << 0.0 << 0.0 << QVariant(75.0) << false << -200.0
                                                  << -150.0 << 25.0 << 0.0;
        QTest::newRow("subtracting type, cost base") << 2.0 << true << 0.0 << 0.0 << QVariant(80.0) << true << -200.0
                                                     << -160.0 << 25.0 << 0.0;
    }
    void valoresLinha()
    {
        QFETCH(double, quantidade);
        QFETCH(bool, subtrai);
        QFETCH(double, d1);
        QFETCH(double, d2);
        QFETCH(QVariant, custo);
        QFETCH(bool, sobreCompra);
        QFETCH(double, vv);
        QFETCH(double, vc);
        QFETCH(double, perc);
        QFETCH(double, percConjunto);
        const LinhaMargem l{quantidade, subtrai, 100.0, d1, d2, custo};
        const ValoresMargem v = valoresMargem(l, sobreCompra);
        QCOMPARE(v.vv, vv);
        QCOMPARE(v.vc, vc);
        QCOMPARE(v.dif, vv - vc);
        QCOMPARE(v.percentagem, perc);
        const ValoresMargem c = valoresMargemConjunto(l);
        QCOMPARE(c.vc, vc);
        QCOMPARE(c.percentagem, percConjunto);
    }

    void percentagens_data()
    {
        QTest::addColumn<double>("vendas");
        QTest::addColumn<double>("custo");
        QTest::addColumn<double>("diferenca");
        QTest::addColumn<bool>("sobreCompra");
        QTest::addColumn<bool>("testaCusto");
        QTest::addColumn<double>("esperado");
        QTest::newRow("25 of 200") << 200.0 << 175.0 << 25.0 << false << true << 12.5;
        QTest::newRow("12.345 up") << 100.0 << 87.655 << 12.345 << false << true << 12.35;
        QTest::newRow("-12.345 up") << 100.0 << 112.345 << -12.345 << false << true << -12.34;
        QTest::newRow("all negated") << -200.0 << -175.0 << -25.0 << false << true << 12.5;
        QTest::newRow("cost base") << 200.0 << 160.0 << 40.0 << true << true << 25.0;
        QTest::newRow("group without cost") << 200.0 << 0.0 << 200.0 << false << true << 0.0;
        QTest::newRow("report without cost") << 200.0 << 0.0 << 200.0 << false << false << 100.0;
        QTest::newRow("report without cost, cost base") << 200.0 << 0.0 << 200.0 << true << false << 0.0;
        QTest::newRow("no sales") << 0.0 << 0.0 << 0.0 << false << false << 0.0;
    }
    void percentagens()
    {
        QFETCH(double, vendas);
        QFETCH(double, custo);
        QFETCH(double, diferenca);
        QFETCH(bool, sobreCompra);
        QFETCH(bool, testaCusto);
        QFETCH(double, esperado);
        QCOMPARE(percentagemMargem(vendas, custo, diferenca, sobreCompra, testaCusto), esperado);
    }

    // With number and GUID keys alike (GUID keys that sort the other way round from the order
    // the documents were entered in): "the latest" of one date is the document stored last, and
    // every cost equals the number-key company's.
    void custos_data() { testsupport::linhasTiposBDChaves(); }
    void custos()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db, guid));
        FiltroMargens f = filtroBase();
        const QMap<int, double> ultima = tst_margenslucro::custos(db, consultaMargens(f, Dialecto::tipoDe(db)));
        const QMap<int, double> conjunto = tst_margenslucro::custos(db, consultaMargensConjunto(f, Dialecto::tipoDe(db)));
        f.custoFixo = true;
        const QMap<int, double> fixo = tst_margenslucro::custos(db, consultaMargens(f, Dialecto::tipoDe(db)));
        const struct {
            int venda;
            double ultima, conjunto;
            const char* caso;
        } casos[] = {
            {201, -1, -1, "no earlier purchase"},
            {202, 40, 40, "a purchase on the sale's day counts"},
            {203, 85.5, 85.5, "200 less 10 % and 5 % at rate 2"},
            {204, 85.5, 0, "a price of 0: skipped by the last purchase, counted by the latest date"},
            {205, 20, 50, "stored last / higher type"},
            {206, 20, 30, "rate 0 and none count 1; stored last / higher number as text"},
            {207, 25, 25, "same number: lower net price"},
            {208, 14, 12, "one document: highest line / lower price"},
            {209, 14, 12, "other purchase types and cancelled purchases left out"},
            {210, 77, 77, "the purchase of the same day"},
            {212, -1, -1, "never purchased"},
        };
        for (const auto& c : casos) {
            QVERIFY2(qFuzzyCompare(ultima.value(c.venda, -50) + 100, c.ultima + 100), c.caso);
            QVERIFY2(qFuzzyCompare(conjunto.value(c.venda, -50) + 100, c.conjunto + 100), c.caso);
        }
        QVERIFY2(!ultima.contains(211) && !conjunto.contains(211), "a cancelled sale is not listed");
        QCOMPARE(ultima.size(), 12);
        QCOMPARE(conjunto.size(), 12);   // every sale line once
        // The fixed cost mode reads no purchase; the report takes ART_PRCF (B2 has 10, V3 none).
        QCOMPARE(fixo.size(), 12);
        QCOMPARE(fixo.value(203), -1.0);
    }

    // The purchases outside the listed period and of other articles: a purchase before the
    // period still costs its first sales, a purchase on a one-day period's day costs that day's
    // sale, and each article takes only its own purchases (V3 bought on 1 January, before A1's
    // first sale, which still has none).
    void periodos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<bool>("compraV3");
        QTest::addColumn<QList<int>>("vendas");
        QTest::addColumn<QList<double>>("ultima");
        QTest::addColumn<QList<double>>("conjunto");
        QTest::addColumn<int>("linhas");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(": purchase before the period")))
                << t << dia(2, 10) << dia(12, 31) << false << QList<int>{203, 204} << QList<double>{85.5, 85.5}
                << QList<double>{85.5, 0} << 10;
            QTest::newRow(qPrintable(t + QStringLiteral(": one day")))
                << t << dia(10, 2) << dia(10, 2) << false << QList<int>{210} << QList<double>{77} << QList<double>{77}
                << 1;
            QTest::newRow(qPrintable(t + QStringLiteral(": each article its own purchases")))
                << t << dia(1, 1) << dia(12, 31) << true << QList<int>{201, 202, 212} << QList<double>{-1, 40, 60}
                << QList<double>{-1, 40, 60} << 12;
        }
    }
    void periodos()
    {
        QFETCH(QString, tipo);
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(bool, compraV3);
        QFETCH(QList<int>, vendas);
        QFETCH(QList<double>, ultima);
        QFETCH(QList<double>, conjunto);
        QFETCH(int, linhas);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db));
        if (compraV3)
            QVERIFY(margensteste::grava(db, {115, 920, "16", dia(1, 1), 1, 1.0, 0, 1, {{"V3", 1, 60}}}));
        FiltroMargens f = filtroBase();
        f.inicio = inicio;
        f.fim = fim;
        const QMap<int, double> u = tst_margenslucro::custos(db, consultaMargens(f, Dialecto::tipoDe(db)));
        const QMap<int, double> c = tst_margenslucro::custos(db, consultaMargensConjunto(f, Dialecto::tipoDe(db)));
        QCOMPARE(u.size(), linhas);
        QCOMPARE(c.size(), linhas);
        for (int i = 0; i < vendas.size(); ++i) {
            QCOMPARE(u.value(vendas[i], -50), ultima[i]);
            QCOMPARE(c.value(vendas[i], -50), conjunto[i]);
        }
    }

    void relatorio_data()
    {
        testsupport::linhasTiposBDChaves();
    }
    void relatorio()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db, guid));

        // Customer 2 only: V3 never purchased (cost 0) and B2 at 81 % of 2 x 200 / rate 2.
        FiltroMargens f = filtroBase();
        f.de1 = f.ate1 = QString::fromUtf8("Évora Comercial");
        auto doc = corre(relatorioMargens(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Margens de Lucro")));
        QVERIFY(t.contains(QStringLiteral("Cliente")));
        QVERIFY(t.contains(QString::fromUtf8("Évora Comercial")));
        QVERIFY(!t.contains(QString::fromUtf8("Álvaro Dias")));
        QCOMPARE(linha(*doc, QString::fromUtf8("Vinho d'Alvarinho")),
                 (QStringList{QString::fromUtf8("Vinho d'Alvarinho"), "V3", "2,00", "200,00", "0,00", "200,00", "0,00"}));
        QCOMPARE(linha(*doc, QStringLiteral("Bebida de laranja")),
                 (QStringList{"Bebida de laranja", "B2", "2,00", "162,00", "0,00", "162,00", "0,00"}));
        // No cost anywhere: groups 0, the report footer 100 on the sale base.
        QCOMPARE(linha(*doc, QStringLiteral("Totais:")),
                 (QStringList{"Totais:", "4,00", "362,00", "0,00", "362,00", "0,00"}));
        QCOMPARE(linha(*doc, QStringLiteral("Total Final:")),
                 (QStringList{"Total Final:", "4,00", "362,00", "0,00", "362,00", "100,00"}));

        // The fixed cost: B2 costs 10 a unit, V3 has none.
        f.custoFixo = true;
        doc = corre(relatorioMargens(db, f));
        QVERIFY(doc);
        QCOMPARE(linha(*doc, QStringLiteral("Bebida de laranja")),
                 (QStringList{"Bebida de laranja", "B2", "2,00", "162,00", "20,00", "142,00", "87,65"}));
        f.sobreCompra = true;
        doc = corre(relatorioMargens(db, f));
        QVERIFY(doc);
        QCOMPARE(linha(*doc, QStringLiteral("Bebida de laranja")).value(6), QStringLiteral("710,00"));

        // One level by salesman: one white line per salesman with its totals, no "Totais:".
        f = filtroBase();
        f.nivel1 = NivelMargem::Vendedores;
        f.subLimites = false;
        doc = corre(relatorioMargens(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(!t.contains(QStringLiteral("Totais:")));
        QVERIFY(!t.contains(QStringLiteral("Bebida de laranja")));
        QVERIFY(t.contains(QStringLiteral("Vendedor")));
        QCOMPARE(linha(*doc, QStringLiteral("Vendedor B")),
                 (QStringList{"Vendedor B", "4,00", "362,00", "0,00", "362,00", "0,00"}));
        // Customer 1's A1 sales are negated (a subtracting type): 10 lines, 40 + 85.5 * 2 + 20 * 2
        // + 25 + 14 * 2 + 77 of cost.
        QCOMPARE(linha(*doc, QStringLiteral("Vendedor A")),
                 (QStringList{"Vendedor A", "-10,00", "-1000,00", "-381,00", "-619,00", "61,90"}));

        // Ranges: a name beginning with "Á" lies between "A" and "B"; "Grupos" and "Paises" work
        // on either level and head the first column with their word.
        f = filtroBase();
        f.de1 = QStringLiteral("A");
        f.ate1 = QStringLiteral("B");
        f.nivel2 = NivelMargem::Zonas;
        doc = corre(relatorioMargens(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QString::fromUtf8("Álvaro Dias")));
        QVERIFY(!t.contains(QString::fromUtf8("Évora Comercial")));
        f = filtroBase();
        f.nivel1 = NivelMargem::Grupos;
        f.nivel2 = NivelMargem::Grupos;
        doc = corre(relatorioMargensConjunto(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Grupo")));
        QVERIFY(t.contains(QStringLiteral("Grupo Um")));
        // A1's family has no group: its lines are not listed; nothing has a cost.
        QCOMPARE(linha(*doc, QStringLiteral("Total Final:")),
                 (QStringList{"Total Final:", "4,00", "362,00", "0,00", "362,00", "100,00"}));
    }

    void conjunto_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void conjunto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db));
        // Customer 1's A1, articles as level 2, percentages on the sales whatever the choice.
        FiltroMargens f = filtroBase();
        f.de1 = f.ate1 = QString::fromUtf8("Álvaro Dias");
        f.sobreCompra = true;
        f.custoFixo = true;
        auto doc = corre(relatorioMargensConjunto(db, f));
        QVERIFY(doc);
        // Costs 40 + 85.5 + 0 + 50 + 30 + 25 + 12 + 12 + 77 = 331.5, all negated.
        QCOMPARE(linha(*doc, QString::fromUtf8("Água das Pedras")),
                 (QStringList{QString::fromUtf8("Água das Pedras"), "A1", "-10,00", "-1000,00", "-331,50",
                              "-668,50", "66,85"}));
        QCOMPARE(linha(*doc, QStringLiteral("Totais:")).value(5), QStringLiteral("66,85"));
        QCOMPARE(linha(*doc, QStringLiteral("Total Final:")).value(5), QStringLiteral("66,85"));
        // No dates: refused.
        f.inicio = QDate();
        QVERIFY(!relatorioMargensConjunto(db, f));
    }
};

OVINTRA_SUITE(TstMargensLucro)

} // namespace tst_margenslucro
#include "tst_margenslucro.moc"
