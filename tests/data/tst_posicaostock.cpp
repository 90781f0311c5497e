// The stock position of articles: the worked sequences (average and last cost, the order of one
// day's lines, the restart at the latest closing that counts), net prices and the rounding of
// line values in other currencies, the movement classes and entry costs, warehouses and
// transfers, serial balances, the set form agreeing with the one-article form, and the line
// source the position shares with the inventory. The database cases run on SQLite and MariaDB,
// the worked sequences with number and GUID keys. OVINTRA_USES_MARIADB
#include "StockTeste.h"

#include "base/Rotinas.h"
#include "data/artigos/PosicaoStock.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "data/Preparadas.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_posicaostock {

using namespace testestock;
using PosicaoStock::Pedido;
using PosicaoStock::Posicao;

namespace {

QDate d(int m, int dia) { return QDate(2024, m, dia); }

// The closings and lines of the worked sequences, all of article A1 in warehouse 1.
void sequencia(QSqlDatabase db, const QString& cenario, bool guid = false)
{
    defineTipos(db);
    if (cenario == QLatin1String("custo medio")) {
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);
        insere(db, doc(Entrada, QStringLiteral("2"), d(1, 15), 10, 6), guid);
        insere(db, doc(Venda, QStringLiteral("3"), d(1, 20), 5, 9), guid);
    } else if (cenario == QLatin1String("mesmo dia")) {
        // The sale comes first by number, but an opening sorts before it on its day.
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);
        insere(db, doc(Venda, QStringLiteral("1"), d(2, 1), 5, 9), guid);
        insere(db, doc(Abertura, QStringLiteral("9"), d(2, 1), 100, 2), guid);
        // Within a type, numbers in text order: "10" before "9".
        insere(db, doc(Compra, QStringLiteral("9"), d(2, 5), 1, 3), guid);
        insere(db, doc(Compra, QStringLiteral("10"), d(2, 5), 1, 1), guid);
    } else if (cenario == QLatin1String("fechos")) {
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);
        insere(db, doc(Fecho, QStringLiteral("F1"), d(3, 1), 50, 4), guid);
        insere(db, doc(Venda, QStringLiteral("2"), d(3, 1), 20, 9), guid);      // on the closing's day: inside it
        insere(db, doc(Venda, QStringLiteral("3"), d(3, 2), 10, 9), guid);
        insere(db, doc(Fecho, QStringLiteral("F2"), d(5, 1), 7, 3), guid);
        insere(db, doc(Venda, QStringLiteral("4"), d(5, 2), 1, 9), guid);
        insere(db, doc(Compra, QStringLiteral("5"), d(5, 3), 3, 7), guid);
        Documento anulado = doc(Fecho, QStringLiteral("F3"), d(6, 1), 999, 1);
        anulado.marca = 1;
        insere(db, anulado, guid);
        insere(db, doc(Fecho, QStringLiteral("F4"), d(7, 1), 1, 1), guid);       // after the working date
    } else if (cenario == QLatin1String("fecho por armazem")) {
        // One closing per warehouse on the same day: together they are the opening balance.
        Documento f1 = doc(Fecho, QStringLiteral("F1"), d(3, 1), 4, 2);
        Documento f2 = doc(Fecho, QStringLiteral("F2"), d(3, 1), 6, 7);
        f2.armazem = 2;
        insere(db, f1, guid);
        insere(db, f2, guid);
    } else if (cenario == QLatin1String("moedas")) {
        Documento esc = doc(Compra, QStringLiteral("1"), d(1, 10), 10, 1000);   // escudos, whole units
        esc.moeda = 2;
        esc.cambio = 200.482;
        insere(db, esc, guid);
        Documento semMoeda = doc(Compra, QStringLiteral("2"), d(1, 11), 10, 0.26);   // no currency: whole units
        semMoeda.moeda = 99;
        semMoeda.cambio = 0;
        insere(db, semMoeda, guid);
    } else if (cenario == QLatin1String("estados")) {
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5), guid);
        Documento anulado = doc(Venda, QStringLiteral("2"), d(1, 11), 4, 9);
        anulado.marca = 1;
        insere(db, anulado, guid);
        Documento fechado = doc(Venda, QStringLiteral("3"), d(1, 12), 2, 9);
        fechado.marca = 2;
        insere(db, fechado, guid);
        insere(db, doc(Venda, QStringLiteral("4"), d(7, 1), 1, 9), guid);       // after the working date
    } else if (cenario == QLatin1String("existencia negativa")) {
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 2, 5), guid);
        insere(db, doc(Venda, QStringLiteral("2"), d(1, 11), 5, 9), guid);
        insere(db, doc(Compra, QStringLiteral("3"), d(1, 12), 1, 8), guid);     // E stays below 0: M keeps 5
    } else if (cenario == QLatin1String("mesmo numero")) {
        // Two entries of one day with the same movement type and number text (two entry types,
        // each numbering on its own), the second stored later at a higher price.
        testsupport::executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_QTDSTK, "
                                                "DOC_VALSTK, DOC_PRMSTK) VALUES (40, 'E', 'Entrada 2', 'E2', 'A', 'A', 'A')"));
        insere(db, doc(Entrada, QStringLiteral("2024000001"), d(1, 10), 10, 3), guid);
        insere(db, doc(40, QStringLiteral("2024000001"), d(1, 10), 10, 4), guid);
    }
}

} // namespace

class TstPosicaoStock : public QObject {
    Q_OBJECT
private slots:
    void precoLiquido_data()
    {
        QTest::addColumn<double>("preco");
        QTest::addColumn<double>("desc1");
        QTest::addColumn<double>("desc2");
        QTest::addColumn<double>("liquido");
        QTest::newRow("sem descontos") << 12.5 << 0.0 << 0.0 << 12.5;
        QTest::newRow("dois descontos") << 10.0 << 10.0 << 10.0 << 8.1;
        QTest::newRow("meio para cima") << 1.2345 << 0.0 << 0.0 << 1.235;
        QTest::newRow("três casas") << 9.99 << 33.0 << 0.0 << 6.693;
        QTest::newRow("desconto acima de 100") << 10.0 << 150.0 << 0.0 << 5.0;
    }
    void precoLiquido()
    {
        QFETCH(double, preco);
        QFETCH(double, desc1);
        QFETCH(double, desc2);
        QFETCH(double, liquido);
        QCOMPARE(PosicaoStock::precoLiquido(preco, desc1, desc2), liquido);
    }

    // With number and GUID keys alike (GUID keys that sort the other way round from the order the
    // documents were entered in): the same figures.
    void sequencias_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("cenario");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<int>("armazem");
        QTest::addColumn<double>("existencia");
        QTest::addColumn<double>("medio");
        QTest::addColumn<double>("ultimo");
        QTest::addColumn<QDate>("fecho");
        const int todos = PosicaoStock::kTodosArmazens;
        for (const QString& t : testsupport::tiposBD())
            for (const bool g : {false, true}) {
            auto linha = [&](const char* nome) {
                return &(QTest::newRow(qPrintable(t + (g ? QStringLiteral(" guid ") : QStringLiteral(" ")) + QLatin1String(nome)))
                         << t << g);
            };
            // 10 at 5, 10 at 6: (10 x 5 + 60) / 20 = 5.50; a sale changes neither cost.
            *linha("custo medio") << "custo medio" << d(6, 30) << todos << 15.0 << 5.5 << 6.0 << QDate();
            *linha("antes da venda") << "custo medio" << d(1, 15) << todos << 20.0 << 5.5 << 6.0 << QDate();
            // The opening restarts at 100 at 2, then the sale of its day: 95; then 1 at 1 ("10")
            // and 1 at 3 ("9"): the last cost is 3.
            *linha("mesmo dia") << "mesmo dia" << d(6, 30) << todos << 97.0 << 2.0 << 3.0 << QDate();
            // From the closing of 1 May (7 at 3): -1 +3 at 7 = 9; (6 x 3 + 21) / 9 = 4.33.
            *linha("ultimo fecho") << "fechos" << d(6, 30) << todos << 9.0 << 4.33 << 7.0 << d(5, 1);
            // From the closing of 1 March (50 at 4): its own day's sale is inside it; -10 = 40.
            *linha("fecho anterior") << "fechos" << d(4, 15) << todos << 40.0 << 4.0 << 4.0 << d(3, 1);
            *linha("dia do fecho") << "fechos" << d(3, 1) << todos << 50.0 << 4.0 << 4.0 << d(3, 1);
            // 4 at 2 and 6 at 7: 10 at (8 + 42) / 10 = 5.
            *linha("fechos de dois armazens") << "fecho por armazem" << d(6, 30) << todos << 10.0 << 5.0 << 7.0 << d(3, 1);
            *linha("fecho de um armazem") << "fecho por armazem" << d(6, 30) << 2 << 6.0 << 7.0 << 7.0 << d(3, 1);
            // 1000 ESC / 200.482 x 10 = 49.88, whole units: 50; then 0.26 x 10 = 2.6, whole units: 3.
            *linha("moedas") << "moedas" << d(6, 30) << todos << 20.0 << 2.65 << 0.26 << QDate();
            // 10 in, the cancelled sale of 4 left out, the closed sale of 2 counted: 8.
            *linha("estados") << "estados" << d(6, 30) << todos << 8.0 << 5.0 << 5.0 << QDate();
            *linha("existencia negativa") << "existencia negativa" << d(6, 30) << todos << -2.0 << 5.0 << 8.0 << QDate();
            // Of two entries of one day with one number text, the last is the one stored later:
            // 10 at 3, 10 at 4.
            *linha("mesmo numero") << "mesmo numero" << d(6, 30) << todos << 20.0 << 3.5 << 4.0 << QDate();
            }
    }
    void sequencias()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, cenario);
        QFETCH(QDate, data);
        QFETCH(int, armazem);
        QFETCH(double, existencia);
        QFETCH(double, medio);
        QFETCH(double, ultimo);
        QFETCH(QDate, fecho);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        sequencia(empresa.bd(), cenario, guid);
        if (QTest::currentTestFailed())
            return;
        Pedido p;
        p.data = data;
        p.armazem = armazem;
        const ResultadoDe<Posicao> r = PosicaoStock::calcula(empresa.bd(), QStringLiteral("A1"), p);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->existencia, existencia);
        QCOMPARE(r->custoMedio, medio);
        QCOMPARE(r->ultimoCusto, ultimo);
        if (cenario == QLatin1String("mesmo numero")) {
            // The cost the closing's "Último custo" takes and the one a new stock line proposes.
            QCOMPARE(r->custoUltimaEntrada, ultimo);
            const ResultadoDe<double> c = ModBD::BuscaUltimoCusto(empresa.bd(), QStringLiteral("A1"), data);
            OVINTRA_VERIFICA(c);
            QCOMPARE(*c, ultimo);
        }
        QCOMPARE(r->fecho, fecho);
        QCOMPARE(r->valorCustoMedio(), ModMain::ArredondaValor(existencia * medio, 3));
        // The document editor's closing date is the same rule.
        const ResultadoDe<QDate> f = Movimentos::ultimoFechoStock(empresa.bd(), data);
        OVINTRA_VERIFICA(f);
        QCOMPARE(*f, fecho.isValid() ? fecho : QDate(1900, 1, 1));
    }

    void classes_data() { testsupport::linhasTiposBD(); }
    void classes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        Documento encCli = doc(Encomenda, QStringLiteral("1"), d(1, 2), 4, 2);
        encCli.tipoTer = QStringLiteral("CLI");
        insere(db, encCli);
        insere(db, doc(Encomenda, QStringLiteral("2"), d(1, 3), 6, 3));
        Documento encFechada = doc(Encomenda, QStringLiteral("3"), d(1, 3), 50, 3);
        encFechada.marca = 2;
        insere(db, encFechada);
        Documento c1 = doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5);
        c1.terceiro = 7;
        insere(db, c1);
        Documento e1 = doc(Entrada, QStringLiteral("1"), d(1, 11), 3, 10);
        e1.linhas[0].desc1 = 20;   // net 8
        e1.terceiro = 9;
        insere(db, e1);
        Documento c2 = doc(Compra, QStringLiteral("2"), d(1, 12), 2, 4);
        c2.terceiro = 11;
        insere(db, c2);
        Documento c3 = doc(Compra, QStringLiteral("3"), d(1, 13), 1, 8);   // the same highest price: the first keeps it
        c3.terceiro = 12;
        insere(db, c3);
        insere(db, doc(Venda, QStringLiteral("1"), d(1, 20), 5, 10));
        insere(db, doc(Devolucao, QStringLiteral("1"), d(1, 21), 1, 10));
        insere(db, doc(Saida, QStringLiteral("1"), d(1, 22), 1, 0));
        if (QTest::currentTestFailed())
            return;

        Pedido p;
        p.data = d(6, 30);
        p.hoje = d(12, 1);
        const ResultadoDe<Posicao> r = PosicaoStock::calcula(db, QStringLiteral("A1"), p);
        OVINTRA_VERIFICA(r);
        using PosicaoStock::Classe;
        const auto& k = r->classes;
        QCOMPARE(k[Classe::EncClientes].quantidade, 4.0);
        QCOMPARE(k[Classe::EncClientes].valor, 8.0);
        QCOMPARE(k[Classe::EncFornecedores].quantidade, 6.0);
        QCOMPARE(k[Classe::EncFornecedores].ultimaData, d(1, 3));
        QCOMPARE(k[Classe::Compras].quantidade, 13.0);
        QCOMPARE(k[Classe::Compras].valor, 66.0);
        QCOMPARE(k[Classe::Compras].ultimoPreco, 8.0);
        // Entries: every entry and purchase in the totals, only entries in the last values.
        QCOMPARE(k[Classe::Entradas].quantidade, 16.0);
        QCOMPARE(k[Classe::Entradas].valor, 90.0);
        QCOMPARE(k[Classe::Entradas].ultimaQuantidade, 3.0);
        QCOMPARE(k[Classe::Entradas].ultimoPreco, 8.0);
        QCOMPARE(k[Classe::Entradas].ultimaData, d(1, 11));
        // A return counts with a negative quantity in sales and exits.
        QCOMPARE(k[Classe::Vendas].quantidade, 4.0);
        QCOMPARE(k[Classe::Vendas].valor, 40.0);
        QCOMPARE(k[Classe::Vendas].ultimaQuantidade, -1.0);
        QCOMPARE(k[Classe::Saidas].quantidade, 5.0);
        QCOMPARE(k[Classe::Saidas].ultimaQuantidade, 1.0);
        QCOMPARE(k[Classe::Saidas].ultimaData, d(1, 22));
        QCOMPARE(r->existencia, 11.0);
        // (10 x 5 + 24) / 13 = 5.69; (13 x 5.69 + 8) / 15 = 5.46; (15 x 5.46 + 8) / 16 = 5.62.
        QCOMPARE(r->custoMedio, 5.62);

        QCOMPARE(r->ultimaEntrada.terceiro, 12);
        QCOMPARE(r->ultimaEntrada.preco, 8.0);
        QCOMPARE(r->maiorCusto.terceiro, 9);
        QCOMPARE(r->maiorCusto.quantidade, 3.0);
        QCOMPARE(r->maiorCusto.data, d(1, 11));
        QCOMPARE(r->menorCusto.terceiro, 11);
        QCOMPARE(r->menorCusto.preco, 4.0);

        // No entry at all: the records' zeros, the last entry without a date, the others today.
        const ResultadoDe<Posicao> vazio = PosicaoStock::calcula(db, QStringLiteral("NADA"), p);
        OVINTRA_VERIFICA(vazio);
        QCOMPARE(vazio->existencia, 0.0);
        QVERIFY(!vazio->ultimaEntrada.data.isValid());
        QCOMPARE(vazio->maiorCusto.data, d(12, 1));
        QCOMPARE(vazio->menorCusto.preco, 0.0);
    }

    void armazens_data() { testsupport::linhasTiposBD(); }
    void armazens()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        insere(db, doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5));
        Documento c2 = doc(Compra, QStringLiteral("2"), d(1, 11), 4, 5);
        c2.armazem = 2;
        insere(db, c2);
        Documento t = doc(Transf, QStringLiteral("1"), d(1, 12), 3, 5);
        t.armazem2 = 2;
        insere(db, t);
        if (QTest::currentTestFailed())
            return;
        const struct { int armazem; double existencia; double entradas; double saidas; } casos[] = {
            {PosicaoStock::kTodosArmazens, 14, 14, 0},   // a transfer inside the company changes nothing
            {1, 7, 10, 3},
            {2, 7, 7, 0},
        };
        for (const auto& c : casos) {
            Pedido p;
            p.data = d(6, 30);
            p.armazem = c.armazem;
            const ResultadoDe<Posicao> r = PosicaoStock::calcula(db, QStringLiteral("A1"), p);
            OVINTRA_VERIFICA(r);
            QCOMPARE(r->existencia, c.existencia);
            QCOMPARE(r->classes[PosicaoStock::Entradas].quantidade, c.entradas);
            QCOMPARE(r->classes[PosicaoStock::Saidas].quantidade, c.saidas);
        }
    }

    void series_data() { testsupport::linhasTiposBD(); }
    void series()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        auto comSerie = [](int tipoDoc, const char* numero, const QDate& data, double qtd, const char* serie) {
            Documento x = doc(tipoDoc, QString::fromLatin1(numero), data, qtd, 1);
            x.linhas[0].serie = QString::fromLatin1(serie);
            return x;
        };
        // Written out of serial order, so that the balances rely on the statement's order.
        insere(db, comSerie(Compra, "1", d(1, 10), 1, "S3"));
        insere(db, comSerie(Compra, "2", d(1, 10), 1, "S1"));
        insere(db, comSerie(Compra, "3", d(1, 10), 1, "S2"));
        insere(db, comSerie(Venda, "4", d(1, 11), 1, "S1"));
        insere(db, comSerie(Compra, "5", d(1, 12), 2, "S3"));
        insere(db, comSerie(Venda, "6", d(1, 13), 1, "S3"));
        Documento fechada = comSerie(Venda, "7", d(1, 14), 1, "S2");   // closed documents count here
        fechada.marca = 2;
        insere(db, fechada);
        insere(db, comSerie(Compra, "8", d(7, 1), 5, "S9"));           // after the date
        insere(db, comSerie(Abertura, "9", d(1, 9), 4, "S0"));
        if (QTest::currentTestFailed())
            return;
        Pedido p;
        p.data = d(6, 30);
        const ResultadoDe<Posicao> r = PosicaoStock::calcula(db, QStringLiteral("A1"), p);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->series.size(), 2);
        QCOMPARE(r->series[0].serie, QStringLiteral("S0"));
        QCOMPARE(r->series[0].quantidade, 4.0);
        QCOMPARE(r->series[1].serie, QStringLiteral("S3"));
        QCOMPARE(r->series[1].quantidade, 2.0);
    }

    void conjunto_data() { testsupport::linhasTiposBD(); }
    void conjunto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        Documento c = doc(Compra, QStringLiteral("1"), d(1, 10), 10, 5);
        c.linhas << Linha{QStringLiteral("A2"), 3, 2};
        c.linhas << Linha{QStringLiteral("A3"), 1, 9, 0, 0, QStringLiteral("X1")};
        insere(db, c);
        Documento v = doc(Venda, QStringLiteral("1"), d(1, 11), 4, 9);
        v.linhas << Linha{QStringLiteral("A2"), 1, 4};
        insere(db, v);
        insere(db, doc(Fecho, QStringLiteral("F"), d(1, 5), 99, 1));   // closing before all of them
        if (QTest::currentTestFailed())
            return;
        Pedido p;
        p.data = d(6, 30);
        const QStringList codigos = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("NADA")};
        const auto todos = PosicaoStock::calculaVarios(db, codigos, p);
        OVINTRA_VERIFICA(todos);
        QCOMPARE(todos->size(), 4);
        for (const QString& codigo : codigos) {
            const ResultadoDe<Posicao> um = PosicaoStock::calcula(db, codigo, p);
            OVINTRA_VERIFICA(um);
            const Posicao& x = todos->value(codigo);
            QCOMPARE(x.existencia, um->existencia);
            QCOMPARE(x.custoMedio, um->custoMedio);
            QCOMPARE(x.series.size(), um->series.size());
        }
        QCOMPARE(todos->value(QStringLiteral("A1")).existencia, 105.0);
        QCOMPARE(todos->value(QStringLiteral("A2")).existencia, 2.0);
        QCOMPARE(todos->value(QStringLiteral("A3")).series.size(), 1);

        // One article after another runs statements prepared once on SQLite (none kept on a
        // server), and a statement run again reads what was written since.
        const bool sqlite = Dialecto::tipoDe(db) == TipoBD::SQLite;
        const int preparadas = ModBD::preparadasEmCache(db);
        QCOMPARE(preparadas >= 3, sqlite);
        insere(db, doc(Venda, QStringLiteral("2"), d(2, 1), 30, 9));
        const ResultadoDe<Posicao> depois = PosicaoStock::calcula(db, QStringLiteral("A1"), p);
        OVINTRA_VERIFICA(depois);
        QCOMPARE(depois->existencia, 75.0);
        QCOMPARE(PosicaoStock::calcula(db, QStringLiteral("A2"), p)->existencia, 2.0);
        QCOMPARE(ModBD::preparadasEmCache(db), preparadas);
    }

    // The line source the position and the inventory share: what it reads and in which order.
    // Lines are written out of order so that the order is the source's: by article, date, then
    // within one article's day by movement type ("A" first), document number as text, line.
    void fonteLinhas_data() { testsupport::linhasTiposBD(); }
    void fonteLinhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipos(db);
        Documento c9 = doc(Compra, QStringLiteral("9"), d(2, 5), 1, 1);
        c9.linhas << Linha{QStringLiteral("A2"), 2, 1};
        insere(db, c9);
        insere(db, doc(Compra, QStringLiteral("10"), d(2, 5), 1, 1));
        insere(db, doc(Abertura, QStringLiteral("99"), d(2, 5), 1, 1));
        insere(db, doc(Venda, QStringLiteral("1"), d(2, 6), 1, 1));
        insere(db, doc(Compra, QStringLiteral("5"), d(1, 20), 1, 1));     // the closing's day: left out
        Documento anulado = doc(Compra, QStringLiteral("7"), d(2, 7), 1, 1);
        anulado.marca = 1;
        insere(db, anulado);
        Documento outro = doc(Compra, QStringLiteral("8"), d(2, 7), 1, 1);   // another warehouse
        outro.armazem = 2;
        insere(db, outro);
        insere(db, doc(Compra, QStringLiteral("6"), d(7, 1), 1, 1));     // after the date
        insere(db, doc(Fecho, QStringLiteral("F"), d(1, 20), 5, 1));
        Documento a2 = doc(Abertura, QStringLiteral("3"), d(1, 20), 1, 1);   // the closing's day: left out
        a2.linhas[0].artigo = QStringLiteral("A2");
        insere(db, a2);
        if (QTest::currentTestFailed())
            return;

        PosicaoStock::PedidoLinhas p;
        p.ate = d(6, 30);
        p.fecho = d(1, 20);
        p.armazem = 1;
        p.colunas = QStringLiteral("l.CODART_LS, l.NRDOC_LS");
        auto le = [&](const PosicaoStock::PedidoLinhas& pedido) {
            PosicaoStock::LinhasStock linhas(db, pedido);
            QStringList r;
            QVariantList v;
            while (linhas.proxima(v)) {
                if (v.size() != 2)
                    return QStringList{QStringLiteral("colunas: %1").arg(v.size())};
                r << v[0].toString() + QLatin1Char('/') + v[1].toString();
            }
            if (!linhas.erro().isEmpty())
                r << linhas.erro();
            return r;
        };
        QCOMPARE(le(p), QStringList({QStringLiteral("A1/F"), QStringLiteral("A1/99"), QStringLiteral("A1/10"),
                                     QStringLiteral("A1/9"), QStringLiteral("A1/1"), QStringLiteral("A2/9")}));
        // One article, every warehouse, from the first day of the month without the closing rule.
        p.artigos = {QStringLiteral("A1")};
        p.armazem = PosicaoStock::kTodosArmazens;
        p.fecho = QDate();
        p.inicio = d(2, 1);
        QCOMPARE(le(p), QStringList({QStringLiteral("A1/99"), QStringLiteral("A1/10"), QStringLiteral("A1/9"),
                                     QStringLiteral("A1/1"), QStringLiteral("A1/8")}));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstPosicaoStock)

} // namespace tst_posicaostock
#include "tst_posicaostock.moc"
