// Settlement-request letters on a company: the items of the period with what settles them
// (a settled item still a row, no row for a settling movement, credits listed, both ends of the
// period, two identical movements apart with the settled sum each), "Só vencidos", ranges by
// name, the run through the sample layout, a missing layout, and "PedLiq.txt". On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "base/LinhaPostal.h"
#include "base/ModMain.h"
#include "data/ConsultaLayout.h"
#include "data/listagens/PedidosLiquidacao.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QFile>
#include <QTemporaryDir>

namespace tst_pedidosliquidacao {

using namespace testedocs;
using namespace Listagens;

namespace {

constexpr int kFt = 7301;
constexpr int kRe = 7302;

void insere(QSqlDatabase db, int nr, int cod, const QDate& data, int cdl, const QString& numero, int trg, double val,
            const QVariant& dtv = {}, const QVariant& ncdlAb = {}, const QVariant& ndocAb = {}, const QVariant& dataAb = {})
{
    OVINTRA_EXECUTA(db,
                    QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_TRG, MV_VAL,"
                                   " MV_DTV, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) VALUES (?, 'CLI', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {nr, cod, data, cdl, numero, trg, val, dtv, ncdlAb, ndocAb, dataAb});
}

void prepara(QSqlDatabase db)
{
    OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD IN (?, ?)"), {kFt, kRe});
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, 'FT', 'Factura')"), {kFt});
    OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, 'RE', 'Recibo')"), {kRe});
    defineTerceiro(db, QStringLiteral("CLI"), 1);
    defineTerceiro(db, QStringLiteral("CLI"), 2);
    OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET NOMETER = 'Alfa' WHERE TIPOTER = 'CLI' AND CODTER = 1"));
    OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET NOMETER = 'Beta' WHERE TIPOTER = 'CLI' AND CODTER = 2"));
}

// Each row as "code number value paid".
QStringList linhas(QSqlDatabase db, const FiltroPedidos& f)
{
    const ConsultaNomeada c = consultaPedidos(Dialecto::tipoDe(db), f);
    ModBD::ConsultaLayout q(db);
    QString erro;
    if (!q.abre(c.sql, c.valores, &erro))
        return {erro};
    const QStringList cols = q.colunas();
    QStringList r;
    QVariantList v;
    while (q.proxima(v, &erro)) {
        auto col = [&](const char* n) { return v.at(cols.indexOf(QString::fromLatin1(n), 0)); };
        const QVariant pago = v.at(cols.indexOf(QStringLiteral("PAGO")));
        r << QStringLiteral("%1 %2 %3 %4").arg(col("MV_COD").toString(), col("MV_DO").toString())
                 .arg(col("MV_VAL").toDouble())
                 .arg(pago.isNull() ? QStringLiteral("-") : QString::number(pago.toDouble()));
    }
    return r;
}

FiltroPedidos filtro(const QDate& de, const QDate& ate)
{
    FiltroPedidos f;
    f.terceiros = {QStringLiteral("CLI"), Listagens::ChaveContas::Codigo, 0, 99999999, {}, {}};
    f.de = de;
    f.ate = ate;
    f.hoje = QDate(2024, 3, 15);
    return f;
}

} // namespace

class TstPedidosLiquidacao : public QObject {
    Q_OBJECT
private slots:
    void itens_data() { testsupport::linhasTiposBD(); }
    void itens()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        const QDate de(2024, 1, 1), ate(2024, 1, 31);
        insere(db, 1, 1, de, kFt, QStringLiteral("1"), 0, 100.0);                  // first day, settled in full
        insere(db, 2, 1, QDate(2024, 2, 3), kRe, QStringLiteral("R1"), 1, 100.0, {}, kFt, QStringLiteral("1"), de);
        insere(db, 3, 1, ate, kRe, QStringLiteral("R2"), 1, 30.0);                 // last day, a credit
        insere(db, 4, 1, QDate(2024, 2, 1), kFt, QStringLiteral("9"), 0, 5.0);     // after the period
        // Two identical movements and one settlement of 40 naming them.
        insere(db, 5, 2, QDate(2024, 1, 10), kFt, QStringLiteral("7"), 0, 60.0);
        insere(db, 6, 2, QDate(2024, 1, 10), kFt, QStringLiteral("7"), 0, 60.0);
        insere(db, 7, 2, QDate(2024, 1, 20), kRe, QStringLiteral("R3"), 1, 40.0, {}, kFt, QStringLiteral("7"), QDate(2024, 1, 10));
        QCOMPARE(linhas(db, filtro(de, ate)),
                 (QStringList{QStringLiteral("1 1 100 100"), QStringLiteral("1 R2 30 -"), QStringLiteral("2 7 60 40"),
                              QStringLiteral("2 7 60 40")}));
        // By name, "Beta" alone, the parties by name.
        FiltroPedidos f = filtro(de, ate);
        f.terceiros.chave = Listagens::ChaveContas::Nome;
        f.terceiros.doNome = QStringLiteral("B");
        QCOMPARE(linhas(db, f), (QStringList{QStringLiteral("2 7 60 40"), QStringLiteral("2 7 60 40")}));
        f.terceiros.doNome = QStringLiteral("O'Neil");
        QCOMPARE(linhas(db, f), QStringList());
    }

    // "Só vencidos" against the run's day: due yesterday yes, due today no; no due date with 30
    // days of terms from 40 days ago yes, with 60 no; neither a due date nor terms never.
    void vencidos_data()
    {
        QTest::addColumn<QVariant>("dtv");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QVariant>("dias");
        QTest::addColumn<bool>("vencido");
        const QDate hoje(2024, 3, 15);
        QTest::newRow("vence ontem") << QVariant(hoje.addDays(-1)) << QVariant(hoje.addDays(-90)) << QVariant() << true;
        QTest::newRow("vence hoje") << QVariant(hoje) << QVariant(hoje.addDays(-90)) << QVariant(0) << false;
        QTest::newRow("30 dias, ha 40") << QVariant() << QVariant(hoje.addDays(-40)) << QVariant(30) << true;
        QTest::newRow("60 dias, ha 40") << QVariant() << QVariant(hoje.addDays(-40)) << QVariant(60) << false;
        QTest::newRow("sem prazo") << QVariant() << QVariant(hoje.addDays(-400)) << QVariant() << false;
        QTest::newRow("data e hora") << QVariant() << QVariant(QDateTime(hoje.addDays(-31), QTime(10, 0))) << QVariant(30) << true;
    }
    void vencidos()
    {
        QFETCH(QVariant, dtv);
        QFETCH(QVariant, data);
        QFETCH(QVariant, dias);
        QFETCH(bool, vencido);
        QCOMPARE(itemVencido(dtv, data, dias, QDate(2024, 3, 15)), vencido);
    }

    // A letter asks for payment only of a party that owes: one whose listed items leave it in
    // credit, or settled, gets none; Beta, who owes 70,00, always gets its letter.
    void soQuemDeve_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("cartaAlfa");
        for (const QString& t : testsupport::tiposBD()) {
            const auto linha = [&](const char* caso, bool carta) {
                QTest::newRow(qPrintable(t + QStringLiteral(": ") + QLatin1String(caso))) << t << QString::fromLatin1(caso) << carta;
            };
            linha("a credit alone", false);
            linha("settled in full", false);
            linha("owes less its credit", true);
            linha("overdue items in credit", false);
        }
    }
    void soQuemDeve()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(bool, cartaAlfa);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        const QDate dia(2024, 1, 5);
        FiltroPedidos f = filtro(QDate(2024, 1, 1), QDate(2024, 3, 15));
        if (caso == QLatin1String("a credit alone")) {
            insere(db, 1, 1, dia, kRe, QStringLiteral("R1"), 1, 20.0);
        } else if (caso == QLatin1String("settled in full")) {
            insere(db, 1, 1, dia, kFt, QStringLiteral("A-1"), 0, 100.0);
            insere(db, 2, 1, dia.addDays(3), kRe, QStringLiteral("R1"), 1, 100.0, {}, kFt, QStringLiteral("A-1"), dia);
        } else if (caso == QLatin1String("owes less its credit")) {
            insere(db, 1, 1, dia, kFt, QStringLiteral("A-1"), 0, 100.0);
            insere(db, 2, 1, dia, kRe, QStringLiteral("R1"), 1, 20.0);
        } else {
            // Overdue: only the credit; the invoice falls due after the run's day.
            insere(db, 1, 1, dia, kFt, QStringLiteral("A-1"), 0, 100.0, QDate(2024, 4, 30));
            insere(db, 2, 1, dia, kRe, QStringLiteral("R1"), 1, 30.0, QDate(2024, 2, 1));
            f.soVencidos = true;
        }
        insere(db, 3, 2, QDate(2024, 1, 6), kFt, QStringLiteral("B-1"), 0, 70.0, QDate(2024, 1, 30));
        Movimentos::ValoresLayout c;
        c.sEmpNome = QStringLiteral("Empresa Exemplo, Lda.");
        const QString pasta = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts");
        auto prep = pedidosLiquidacao(db, f, pasta, QStringLiteral("pedidoliquidacao.rpx"), c);
        OVINTRA_VERIFICA(prep);
        auto doc = Relatorios::CorridaRelatorio(std::move(prep.valor)).executaAteAoFim();
        OVINTRA_VERIFICA(doc);
        QStringList paginas;
        for (int i = 0; i < doc.valor->paginas(); ++i)
            paginas << Relatorios::Exportacao::linhasTexto(*doc.valor, i).join(QLatin1Char('\n'));
        const QString todas = paginas.join(QStringLiteral("\n----\n"));
        QCOMPARE(paginas.size(), cartaAlfa ? 2 : 1);
        QVERIFY2(todas.contains(QStringLiteral("Alfa")) == cartaAlfa, qPrintable(todas));
        QVERIFY2(paginas.constLast().contains(QStringLiteral("Beta")) && paginas.constLast().contains(QStringLiteral("70,00")),
                 qPrintable(todas));
        if (cartaAlfa)
            QVERIFY2(paginas.constFirst().contains(QStringLiteral("80,00")), qPrintable(todas));
    }

    // The run through the sample layout: one letter per party, "Só vencidos" leaving out what
    // is not overdue; a missing layout refused; "PedLiq.txt" read back exactly.
    void corrida_data() { testsupport::linhasTiposBD(); }
    void corrida()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        prepara(db);
        insere(db, 1, 1, QDate(2024, 1, 5), kFt, QStringLiteral("A-1"), 0, 100.0, QDate(2024, 2, 5));
        insere(db, 2, 1, QDate(2024, 3, 10), kFt, QStringLiteral("A-2"), 0, 50.0, QDate(2024, 4, 10));
        insere(db, 3, 2, QDate(2024, 1, 6), kFt, QStringLiteral("B-1"), 0, 70.0, QDate(2024, 1, 30));
        // The postal line in the fixed columns the record window writes: a blank before the code.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET CONTRTER = '501222333', MORADA3TER = ? WHERE TIPOTER = 'CLI' AND CODTER = 1"),
                        {LinhaPostal::codifica(4700, 1, QStringLiteral("Braga"))});
        // The letterhead is the company's, as handed in: its postal line and its own taxpayer
        // number (the working context is not read).
        Movimentos::ValoresLayout c;
        c.sEmpNome = QStringLiteral("Empresa Exemplo, Lda.");
        c.sEmpEnd3 = QStringLiteral("1000-100 Lisboa");
        c.sEmpContrib = QStringLiteral("509999990");
        ModMain::ctx().sEmpContrib = QStringLiteral("500000000");
        const QString pasta = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts");
        FiltroPedidos f = filtro(QDate(2014, 3, 15), QDate(2024, 3, 15));
        auto prep = pedidosLiquidacao(db, f, pasta, QStringLiteral("pedidoliquidacao.rpx"), c);
        OVINTRA_VERIFICA(prep);
        auto doc = Relatorios::CorridaRelatorio(std::move(prep.valor)).executaAteAoFim();
        OVINTRA_VERIFICA(doc);
        QCOMPARE(doc.valor->paginas(), 2);
        const QStringList linhas1 = Relatorios::Exportacao::linhasTexto(*doc.valor, 0);
        const QString p1 = linhas1.join(QLatin1Char('\n'));
        QVERIFY2(p1.contains(QStringLiteral("Alfa")) && p1.contains(QStringLiteral("A-2")) && p1.contains(QStringLiteral("150,00")), qPrintable(p1));
        // The company's details head the page; the customer's stand where it is addressed,
        // after its name.
        const int daEmpresa = p1.indexOf(QStringLiteral("Contribuinte: 509999990"));
        const int cliente = p1.indexOf(QStringLiteral("Contribuinte: 501222333"));
        QVERIFY2(daEmpresa >= 0 && cliente >= 0 && p1.contains(QStringLiteral("1000-100 Lisboa"))
                     && p1.contains(QStringLiteral("4700-001 Braga")), qPrintable(p1));
        QVERIFY2(!p1.contains(QStringLiteral("500000000")), qPrintable(p1));
        // The addressee's postal line prints trimmed.
        bool moradaVista = false;
        for (const Relatorios::Comando& k : doc.valor->pagina(0).comandos)
            if (k.texto.contains(QStringLiteral("Braga"))) {
                QCOMPARE(k.texto, QStringLiteral("4700-001 Braga"));
                moradaVista = true;
            }
        QVERIFY(moradaVista);
        QVERIFY2(daEmpresa < p1.indexOf(QStringLiteral("Alfa")) && cliente > p1.indexOf(QStringLiteral("Alfa")), qPrintable(p1));
        const QString p2 = Relatorios::Exportacao::linhasTexto(*doc.valor, 1).join(QLatin1Char('\n'));
        QVERIFY(p2.contains(QStringLiteral("Beta")));

        f.soVencidos = true;
        auto vencidos = pedidosLiquidacao(db, f, pasta, QStringLiteral("pedidoliquidacao.rpx"), c);
        OVINTRA_VERIFICA(vencidos);
        auto docV = Relatorios::CorridaRelatorio(std::move(vencidos.valor)).executaAteAoFim();
        OVINTRA_VERIFICA(docV);
        const QString v1 = Relatorios::Exportacao::linhasTexto(*docV.valor, 0).join(QLatin1Char('\n'));
        QVERIFY(v1.contains(QStringLiteral("A-1")));
        QVERIFY(!v1.contains(QStringLiteral("A-2")));

        OVINTRA_RECUSA(pedidosLiquidacao(db, f, pasta, QStringLiteral("naoexiste.rpx"), c),
                       QStringLiteral("O formato naoexiste.rpx não existe."));
        OVINTRA_RECUSA(pedidosLiquidacao(db, f, pasta, QString(), c), QStringLiteral("Escolha o formato da carta."));

        QTemporaryDir programa;
        QCOMPARE(leLayoutPedidos(programa.path()), QString());
        QVERIFY(gravaLayoutPedidos(programa.path(), QStringLiteral("Carta Pedido.rpx")));
        QCOMPARE(leLayoutPedidos(programa.path()), QStringLiteral("Carta Pedido.rpx"));
        QFile f1(programa.filePath(QStringLiteral("PedLiq.txt")));
        QVERIFY(f1.open(QIODevice::ReadOnly));
        QCOMPARE(f1.readAll(), QByteArray("Carta Pedido.rpx\r\n"));
    }
};

OVINTRA_SUITE(TstPedidosLiquidacao)

} // namespace tst_pedidosliquidacao

#include "tst_pedidosliquidacao.moc"
