// The stock check of a line's quantity: the count in the origin warehouse at the document's
// date (from the last closing on or before it, cancelled documents left out, the edited
// document's own saved lines left out), the shortage that warns or refuses by the mode, the
// minimum stock, and the kinds and modes that make no count. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "data/StockTeste.h"

#include "data/documentos/VerificacaoStock.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_verificacaostock {

using namespace testestock;
using namespace Movimentos;

namespace {

QDate d(int m, int dia) { return QDate(2024, m, dia); }

// Article A1 (minimum 3): 10 bought on 10 January, 4 sold on 1 February (document "V1"), a
// cancelled sale of 100 and a transfer of 2 out to warehouse 2 on 5 February, and a sale of 1
// in warehouse 2.
void cenario(QSqlDatabase db)
{
    defineTipos(db);
    Artigos::Artigo parafuso = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
    parafuso.stockMinimo = 3;
    testsupport::gravaArtigo(db, parafuso);
    insere(db, doc(Compra, QStringLiteral("C1"), d(1, 10), 10, 5));
    insere(db, doc(Venda, QStringLiteral("V1"), d(2, 1), 4, 9));
    Documento anulada = doc(Venda, QStringLiteral("V2"), d(2, 1), 100, 9);
    anulada.marca = 1;
    insere(db, anulada);
    Documento t = doc(Transf, QStringLiteral("T1"), d(2, 5), 2, 5);
    t.armazem2 = 2;
    insere(db, t);
    Documento outro = doc(Venda, QStringLiteral("V3"), d(2, 6), 1, 9);
    outro.armazem = 2;
    insere(db, outro);
}

PedidoStock pedido(double quantidade, int modo = 2)
{
    PedidoStock p;
    p.artigo = QStringLiteral("A1");
    p.quantidade = quantidade;
    p.iControloStock = modo;
    p.iTipoMov = 1;
    p.armazem = 1;
    p.data = d(3, 1);
    return p;
}

} // namespace

class TstVerificacaoStock : public QObject {
    Q_OBJECT
private slots:
    // Stock 4 in warehouse 1 (10 - 4 - 2; the cancelled sale and warehouse 2's sale left out).
    void decisao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<int>("modo");
        QTest::addColumn<int>("aviso");
        QTest::addColumn<bool>("recusa");
        struct C { const char* nome; double q; int modo; AvisoStock aviso; bool recusa; };
        const C casos[] = {{"short, refused", -5, 2, AvisoStock::Insuficiente, true},
                           {"short, warned", -5, 1, AvisoStock::Insuficiente, false},
                           {"to exactly 0: the minimum", -4, 2, AvisoStock::Minimo, false},
                           {"below the minimum", -2, 2, AvisoStock::Minimo, false},
                           {"to the minimum exactly", -1, 2, AvisoStock::Nenhum, false},
                           {"a credit note adds", 5, 2, AvisoStock::Nenhum, false}};
        for (const QString& t : testsupport::tiposBD())
            for (const C& c : casos)
                QTest::addRow("%s %s", qPrintable(t), c.nome) << t << c.q << c.modo << int(c.aviso) << c.recusa;
    }
    void decisao()
    {
        QFETCH(QString, tipo);
        QFETCH(double, quantidade);
        QFETCH(int, modo);
        QFETCH(int, aviso);
        QFETCH(bool, recusa);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        cenario(e.bd());
        const ResultadoDe<VerificacaoStock> v = verificaStock(e.bd(), pedido(quantidade, modo));
        OVINTRA_VERIFICA(v);
        QVERIFY(v->contado);
        QCOMPARE(v->existencia, 4.0);
        QCOMPARE(v->minimo, 3.0);
        QCOMPARE(int(v->aviso), aviso);
        QCOMPARE(v->recusa, recusa);
    }

    // Editing the saved sale V1: its own 4 are not counted, so a new quantity of 5 (10 - 2 - 5
    // = 3, the minimum) warns of nothing, where a new document would be short. A closing on 1 February
    // (stock 7) starts the count, for a document dated on or after it only.
    void documentoEditadoEFecho_data() { testsupport::linhasTiposBD(); }
    void documentoEditadoEFecho()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QSqlDatabase db = e.bd();
        cenario(db);
        PedidoStock p = pedido(-5);
        p.chaveCabecalho = testsupport::valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE NRDOC_S = 'V1'"));
        ResultadoDe<VerificacaoStock> v = verificaStock(db, p);
        OVINTRA_VERIFICA(v);
        QCOMPARE(v->existencia, 8.0);
        QCOMPARE(int(v->aviso), int(AvisoStock::Nenhum));
        QVERIFY(!v->recusa);

        insere(db, doc(Fecho, QStringLiteral("F1"), d(2, 3), 7, 5));
        v = verificaStock(db, pedido(-1));
        OVINTRA_VERIFICA(v);
        QCOMPARE(v->existencia, 5.0);   // 7 at the closing, less the transfer of 2 after it
        PedidoStock antes = pedido(-1);
        antes.data = d(1, 31);
        v = verificaStock(db, antes);
        OVINTRA_VERIFICA(v);
        QCOMPARE(v->existencia, 10.0);  // before the closing: the purchase alone
    }

    // Mode 0, and purchase, entry and opening windows: no count, no warning.
    void semContagem_data() { testsupport::linhasTiposBD(); }
    void semContagem()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        cenario(e.bd());
        for (const auto& [modo, tipoMov] : {std::pair{0, 1}, std::pair{2, 2}, std::pair{2, 3}, std::pair{2, 8}}) {
            PedidoStock p = pedido(-50, modo);
            p.iTipoMov = tipoMov;
            const ResultadoDe<VerificacaoStock> v = verificaStock(e.bd(), p);
            OVINTRA_VERIFICA(v);
            QVERIFY(!v->contado);
            QCOMPARE(int(v->aviso), int(AvisoStock::Nenhum));
            QVERIFY(!v->recusa);
        }
        // An orders window counts, with no stock sign: a stock at the minimum is shown as it is.
        PedidoStock p = pedido(0);
        p.iTipoMov = 6;
        const ResultadoDe<VerificacaoStock> v = verificaStock(e.bd(), p);
        OVINTRA_VERIFICA(v);
        QVERIFY(v->contado);
        QCOMPARE(int(v->aviso), int(AvisoStock::Nenhum));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstVerificacaoStock)

} // namespace tst_verificacaostock
#include "tst_verificacaostock.moc"
