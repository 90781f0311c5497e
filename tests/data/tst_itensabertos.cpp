// The open items of the current accounts answer alike wherever they are asked: the receipts'
// open items, the third party's pending list, the save's overdue check, the receipt save's
// re-check and the document's "paid" state, the bills list, the settlement-request letters and
// the settlement documents' save, with a settled number that differs from its item's only in
// case among the rows. On SQLite and MariaDB (OVINTRA_USES_MARIADB).
#include "LiquidacoesTeste.h"
#include "RecibosTeste.h"
#include "data/ConsultaLayout.h"
#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/TerceiroMovimento.h"
#include "data/letras/Letras.h"
#include "data/letras/ListaLetras.h"
#include "data/listagens/PedidosLiquidacao.h"
#include "data/listagens/RelatoriosContas.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Liquidacoes.h"
#include "data/recibos/Recibos.h"
#include "data/regras/ItensAbertosSql.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_itensabertos {

namespace {

constexpr int kFt = 1001;   // the invoices' current-account type (Factura + 1000)
constexpr int kRc = 1007;   // the receipts'
const QDate kData(2024, 3, 10);
const QDate kHoje(2024, 6, 20);

// An invoice of customer 1 as the save posts it: a debit of the value, due on vencimento.
void factura(QSqlDatabase db, int nr, const QString& numero, double valor, const QVariant& vencimento = {})
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_DI, MV_TRG, "
                                   "MV_VAL, MV_MOEDA, MV_DTV) VALUES (?, 'CLI', 1, 3, ?, ?, ?, '', 0, ?, 1, ?)"),
                    {nr, kData, kFt, numero, valor, vencimento});
}

// A settling row of customer 1 naming the item of the type (an invoice unless told) numbered numero.
void liquida(QSqlDatabase db, int nr, const QString& numero, double valor, int cdl = kFt)
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_DI, MV_TRG, "
                                   "MV_VAL, MV_MOEDA, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB, MV_TREG_AB) "
                                   "VALUES (?, 'CLI', 1, 4, ?, ?, ?, '', 1, ?, 1, ?, ?, ?, 0)"),
                    {nr, kData.addDays(30), kRc, QStringLiteral("R%1").arg(nr), valor, cdl, numero, kData});
}

// A bill of customer 1 of the value, as the bill window stores its own row.
void letra(QSqlDatabase db, int nr, const QString& numero, double valor)
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_DI, MV_TRG, "
                                   "MV_VAL, MV_MOEDA, MV_DTV, MV_NDOC_AB, MV_NCDL_AB) VALUES (?, 'CLI', 1, 3, ?, ?, ?, '', 0, ?, 1, ?, "
                                   "'', 0)"),
                    {nr, kData, Letras::kTipoLetra, numero, valor, kData.addDays(90)});
}

// The numbers the bills list shows of customers' bills of 2024, pending only.
QStringList letrasPendentes(QSqlDatabase db)
{
    Letras::FiltroLetras f;
    f.dDe = QDate(2024, 1, 1);
    f.dAte = QDate(2024, 12, 31);
    f.bSoPendentes = true;
    const Letras::ConsultaLetras c = Letras::consultaLetras(Dialecto::tipoDe(db), f);
    ModBD::ConsultaLayout e(db);
    QString erro;
    if (!e.abre(c.sql, c.parametros, &erro)) {
        QTest::qFail(qPrintable(erro), __FILE__, __LINE__);
        return {};
    }
    const int num = int(e.colunas().indexOf(QStringLiteral("MV_DO")));
    QStringList r;
    QVariantList v;
    while (e.proxima(v, &erro))
        r << v.at(num).toString();
    return r;
}

// What the settlement-request letters give as settled of the item numbered numero: Null when
// nothing settles it; an invalid QVariant with a failure when the item is not among the rows.
QVariant pagoNaCarta(QSqlDatabase db, const QString& numero)
{
    Listagens::FiltroPedidos f;
    f.terceiros = {QStringLiteral("CLI"), Listagens::ChaveContas::Codigo, 0, 99999999, {}, {}};
    f.de = QDate(2024, 1, 1);
    f.ate = QDate(2024, 12, 31);
    f.hoje = kHoje;
    const Listagens::ConsultaNomeada c = Listagens::consultaPedidos(Dialecto::tipoDe(db), f);
    ModBD::ConsultaLayout e(db);
    QString erro;
    if (!e.abre(c.sql, c.valores, &erro)) {
        QTest::qFail(qPrintable(erro), __FILE__, __LINE__);
        return {};
    }
    const QStringList cols = e.colunas();
    QVariantList v;
    while (e.proxima(v, &erro))
        if (v.at(cols.indexOf(QStringLiteral("MV_DO"))).toString() == numero) {
            const QVariant pago = v.at(cols.indexOf(QStringLiteral("PAGO")));
            return pago.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(pago.toDouble());
        }
    QTest::qFail(qPrintable(QStringLiteral("no letter row for ") + numero), __FILE__, __LINE__);
    return {};
}

// What each place answers of customer 1: the open amounts by number of the receipts' list and
// of the pending list, whether an overdue item is open, and the numbers whose document is paid.
struct Respostas {
    QMap<QString, double> recibos;
    QMap<QString, double> pendentes;
    bool vencidos = false;
    QStringList pagos;
};

// Fills r; false (the test failed with the service's message) when a place failed to answer.
bool pergunta(QSqlDatabase db, const QStringList& numeros, Respostas& r)
{
    const auto falhou = [](const Resultado& x) {
        if (!x.ok)
            QTest::qFail(qPrintable(x.mensagem), __FILE__, __LINE__);
        return !x.ok;
    };
    const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
    if (falhou(itens))
        return false;
    for (const Recibos::ItemPendente& i : *itens)
        r.recibos.insert(i.id.sNumero, i.dblPendente);
    const auto pendentes = ContasCorrentes::pendentes(db, QStringLiteral("CLI"), 1, kHoje);
    if (falhou(pendentes))
        return false;
    for (const ContasCorrentes::LinhaPendente& l : *pendentes)
        r.pendentes.insert(l.numero, l.pendente);
    const ResultadoDe<Movimentos::VerificacaoVencidos> v = Movimentos::verificaVencidos(db, QStringLiteral("CLI"), 1, kHoje);
    if (falhou(v))
        return false;
    r.vencidos = v->avisa();
    for (const QString& n : numeros) {
        const ResultadoDe<bool> pago = Movimentos::movimentoPago(db, QStringLiteral("CLI"), 1, kData, kFt - 1000, n);
        if (falhou(pago))
            return false;
        if (*pago)
            r.pagos << n;
    }
    return true;
}

Recibos::LinhaRecibo linha(const QString& numero, double valor)
{
    Recibos::LinhaRecibo l;
    l.item = {kFt, numero, kData};
    l.pendente = valor;
    l.dblRecebido = valor;
    return l;
}

} // namespace

class TstItensAbertos : public QObject {
    Q_OBJECT
private slots:
    // "E" is settled by a row naming "e": nothing settles it, everywhere. "F" is settled in
    // full and "G" in part by rows naming them exactly. Only "E" is overdue (the others are due
    // later or settled), so the overdue check answers by "E" alone. A receipt for "E" is
    // accepted by the save's re-check, one for "F" refused; after the receipt "E" is settled
    // everywhere.
    void concordam_data() { testsupport::linhasTiposBD(); }
    void concordam()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 1"));
        factura(db, 1, QStringLiteral("E"), 50);
        liquida(db, 2, QStringLiteral("e"), 50);
        factura(db, 3, QStringLiteral("F"), 80);
        liquida(db, 4, QStringLiteral("F"), 80);
        factura(db, 5, QStringLiteral("G"), 100, kHoje.addDays(10));
        liquida(db, 6, QStringLiteral("G"), 30);
        const QStringList numeros{QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("e")};

        Respostas antes;
        QVERIFY(pergunta(db, numeros, antes));
        const QMap<QString, double> abertos{{QStringLiteral("E"), 50.0}, {QStringLiteral("G"), 70.0}};
        QCOMPARE(antes.recibos, abertos);
        QCOMPARE(antes.pendentes, abertos);
        QVERIFY(antes.vencidos);
        // The row naming "e" makes a document numbered "e" paid, not "E".
        QCOMPARE(antes.pagos, (QStringList{QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("e")}));

        // The receipts' list in the order of date, type and number.
        const ResultadoDe<QList<ContasCorrentes::ItemAberto>> itens = ContasCorrentes::leItens(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        QCOMPARE(itens->size(), 2);
        QCOMPARE(itens->at(0).id.sNumero, QStringLiteral("E"));
        QCOMPARE(itens->at(0).sAbreviatura, QStringLiteral("FT"));
        QCOMPARE(itens->at(0).dblLiquidado, 0.0);
        QCOMPARE(itens->at(1).dVencimento, kHoje.addDays(10));
        QCOMPARE(itens->at(1).dblLiquidado, 30.0);

        Recibos::ReciboAGravar recusado = testerec::recibo(1, {linha(QStringLiteral("F"), 80)});
        const Recibos::ResultadoRecibo r1 = Recibos::gravaRecibo(db, QSqlDatabase(), recusado);
        QVERIFY(!r1 && r1.bItemLiquidado);
        Recibos::ReciboAGravar aceite = testerec::recibo(1, {linha(QStringLiteral("E"), 50)});
        const Recibos::ResultadoRecibo r2 = Recibos::gravaRecibo(db, QSqlDatabase(), aceite);
        OVINTRA_VERIFICA(r2);

        Respostas depois;
        QVERIFY(pergunta(db, numeros, depois));
        const QMap<QString, double> resta{{QStringLiteral("G"), 70.0}};
        QCOMPARE(depois.recibos, resta);
        QCOMPARE(depois.pendentes, resta);
        QVERIFY(!depois.vencidos);
        QCOMPARE(depois.pagos, numeros);
    }

    // Every statement that asks what settles an item carries the shared forms word for word on
    // each kind: the receipts' open items, the bills list, the settlement-request letters, the
    // pending items and the collections.
    void mesmasFormas_data()
    {
        QTest::addColumn<TipoBD>("tipo");
        QTest::newRow("sqlite") << TipoBD::SQLite;
        QTest::newRow("mysql") << TipoBD::MySQL;
        QTest::newRow("sqlserver") << TipoBD::SQLServer;
    }
    void mesmasFormas()
    {
        QFETCH(TipoBD, tipo);
        QVERIFY(ContasCorrentes::consultaItens(tipo, QStringLiteral("CLI"), 1).sql.startsWith(Regras::itensTerceiro(tipo, true)));

        Letras::FiltroLetras letras;
        letras.bSoPendentes = true;
        const QString lista = Letras::consultaLetras(tipo, letras).sql;
        QVERIFY(lista.contains(Regras::condicaoItem(QStringLiteral("m")) + Regras::semLiquidacoes(tipo, QStringLiteral("m"))));

        Listagens::FiltroPedidos pedidos;
        pedidos.terceiros.tipo = QStringLiteral("CLI");
        const QString cartas = Listagens::consultaPedidos(tipo, pedidos).sql;
        QVERIFY(cartas.contains(Regras::juncaoLiquidacoes(tipo, QStringLiteral("m"), QStringLiteral("tipo"))));
        QVERIFY(cartas.contains(Regras::condicaoItem(QStringLiteral("m"))));

        Listagens::FiltroPendentes pendentes;
        pendentes.modo = Listagens::ModoPendentes::ADATA;
        QVERIFY(Listagens::consultaPendentes(tipo, pendentes)
                    .sql.contains(Regras::juncaoLiquidacoes(tipo, QStringLiteral("vrelmov"), QStringLiteral("tipoLiq"),
                                                            QStringLiteral("ateSeguinte"))
                                  + QStringLiteral(" WHERE 1 = 1") + Regras::condicaoItem(QStringLiteral("vrelmov"))));
        QVERIFY(Listagens::consultaCobrancas(tipo, {})
                    .sql.contains(Regras::juncaoLiquidacoes(tipo, QStringLiteral("vrelmov"), QStringLiteral("tipoLiq"))));
    }

    // One bill "L" of 50.00 and what settles it, asked of every place that judges it: the open
    // items (ItensAbertos, the receipts' and settlement documents' list), the bills list ("Só
    // pendentes": nothing settles it), the settlement-request letters (what settles it) and the
    // settlement document's save (accepted for its open amount, refused when none is left). A
    // row naming "l" settles nothing of "L" on every kind.
    void letraEmTodaParte_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nomeado");     // the number the settling row names; empty: no row
        QTest::addColumn<double>("liquidado");    // its value
        QTest::addColumn<double>("aberto");       // the open amount of "L"; 0: settled
        QTest::addColumn<bool>("pendenteNaLista");
        QTest::addColumn<QVariant>("pago");       // PAGO of the letters; Null when nothing settles it
        const QVariant nulo(QMetaType(QMetaType::Double));
        for (const QString& t : testsupport::tiposBD()) {
            // The row's name is copied by newRow: the bytes only have to live through the call.
            const auto linha = [&t](const char* caso) { return (t + QLatin1Char(' ') + QLatin1String(caso)).toUtf8(); };
            QTest::newRow(linha("nothing settles it").constData()) << t << QString() << 0.0 << 50.0 << true << nulo;
            QTest::newRow(linha("settled in full").constData()) << t << QStringLiteral("L") << 50.0 << 0.0 << false << QVariant(50.0);
            QTest::newRow(linha("settled in part").constData()) << t << QStringLiteral("L") << 20.0 << 30.0 << false << QVariant(20.0);
            QTest::newRow(linha("a row naming l").constData()) << t << QStringLiteral("l") << 50.0 << 50.0 << true << nulo;
        }
    }
    void letraEmTodaParte()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nomeado);
        QFETCH(double, liquidado);
        QFETCH(double, aberto);
        QFETCH(bool, pendenteNaLista);
        QFETCH(QVariant, pago);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testeliq::defineTipo(db);
        OVINTRA_VERIFICA(Letras::garanteTiposLetra(db));
        letra(db, 1, QStringLiteral("L"), 50);
        if (!nomeado.isEmpty())
            liquida(db, 2, nomeado, liquidado, Letras::kTipoLetra);

        const ResultadoDe<QList<ContasCorrentes::ItemAberto>> itens = ContasCorrentes::leItens(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        QMap<QString, double> abertos;
        for (const ContasCorrentes::ItemAberto& i : *itens)
            abertos.insert(i.id.sNumero, i.dblAberto);
        QMap<QString, double> esperados;
        if (aberto != 0)
            esperados.insert(QStringLiteral("L"), aberto);
        QCOMPARE(abertos, esperados);

        QCOMPARE(letrasPendentes(db), pendenteNaLista ? QStringList{QStringLiteral("L")} : QStringList{});

        const QVariant naCarta = pagoNaCarta(db, QStringLiteral("L"));
        QCOMPARE(naCarta.isNull(), pago.isNull());
        if (!pago.isNull())
            QCOMPARE(naCarta.toDouble(), pago.toDouble());

        // A settlement document that settles "L" for its open amount (all of it when none is left).
        Liquidacoes::LinhaLiquidacao l;
        l.sAbreviatura = QStringLiteral("LET");
        l.item = {Letras::kTipoLetra, QStringLiteral("L"), kData};
        l.dblCredito = aberto == 0 ? 50.0 : aberto;
        l.pendente = l.dblCredito;
        Liquidacoes::LiquidacaoAGravar d = testeliq::documento({l});
        const Liquidacoes::ResultadoLiquidacao g = Liquidacoes::gravaLiquidacao(db, d);
        QCOMPARE(g.ok, aberto != 0);
        QCOMPARE(g.bItemLiquidado, aberto == 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstItensAbertos)

} // namespace tst_itensabertos
#include "tst_itensabertos.moc"
