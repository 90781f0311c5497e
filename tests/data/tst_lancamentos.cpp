// Current-account posting of a stored document and its immediate settlement: sides, values in
// the third party's currency, one posting per document refreshed in place (also after its third
// party or number changed), one settlement per document, bound keys of both forms. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/contascorrentes/Lancamentos.h"
#include "support/Suites.h"

namespace tst_lancamentos {

using namespace testedocs;

namespace {

// Document type used throughout the suite. Postings are expected with MV_CDL = kTipo + 1000, here
// 1310. That code and 1311, the one for kTipo + 1, both fit the qint16 that the posting calls
// take.
constexpr int kTipo = 310;
// Day and month differ, so a check on MV_MES (3) cannot pass by picking up the day (5).
const QDate kData(2024, 3, 5);

// Counts every row of vrelmov: postings, settlements and rows a test seeded by hand. Expected
// totals below have to include all three.
int movimentos(QSqlDatabase db) { return conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")); }

} // namespace

class TstLancamentos : public QObject {
    Q_OBJECT
private slots:
    // Builds the truth table for the side (MV_TRG) that a posting gets from the two letters of its
    // document type.
    void lado_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("docTipo");
        QTest::addColumn<QString>("docTipo2");
        QTest::addColumn<int>("lado");
        // mov goes into the docTipo column and kind into docTipo2; both end up as the last two
        // arguments of defineTipo.
        struct L { const char* mov; const char* kind; int lado; };
        // With V, kinds C and R give side 1 and the rest 0. With C, kinds F, V and D turn to 1 and
        // C and R to 0, while O stays 0 under both letters. Lower case counts like upper case, and
        // a first letter that is neither V nor C gives 0 whatever the kind.
        const L linhas[] = {{"V", "F", 0}, {"V", "V", 0}, {"V", "D", 0}, {"V", "C", 1}, {"V", "R", 1}, {"V", "O", 0},
                            {"C", "F", 1}, {"C", "V", 1}, {"C", "D", 1}, {"C", "C", 0}, {"C", "R", 0}, {"C", "O", 0},
                            {"v", "c", 1}, {"c", "f", 1}, {"S", "F", 0}, {"E", "C", 0}};
        // The 16 combinations run on both databases, 32 rows in all, with names such as
        // "sqlite:V/F".
        for (const char* tipo : {"sqlite", "mariadb"})
            for (const L& l : linhas)
                QTest::newRow(qPrintable(QStringLiteral("%1:%2/%3").arg(QLatin1String(tipo), QLatin1String(l.mov),
                                                                        QLatin1String(l.kind))))
                    << QString::fromLatin1(tipo) << QString::fromLatin1(l.mov) << QString::fromLatin1(l.kind) << l.lado;
    }
    // Posts one document into an empty vrelmov and checks the whole row, so a column filled
    // wrongly shows up even when the side is right.
    void lado()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, docTipo);
        QFETCH(QString, docTipo2);
        QFETCH(int, lado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString(), docTipo, docTipo2);
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        insereCabecalho(db, 1, kTipo, QStringLiteral("5"), kData);
        ContasCorrentes::Lancamento l;
        QVERIFY(ContasCorrentes::LancaCcoDocumento(db, 1, &l));
        QCOMPARE(l.estado, ContasCorrentes::EstadoLancamento::Inserido);
        auto q = consulta(db, QStringLiteral("SELECT MV_TRG, MV_CDL, MV_DO, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_VAL, "
                                             "MV_MOEDA, MV_DI, MV_NR, MV_NDOC_AB, MV_DTV FROM vrelmov"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), lado);
        // The posting code is the document type plus 1000: 310 gives 1310.
        QCOMPARE(q->value(1).toInt(), kTipo + 1000);
        QCOMPARE(q->value(2).toString(), QStringLiteral("5"));
        QCOMPARE(q->value(3).toString(), QStringLiteral("CLI"));
        QCOMPARE(q->value(4).toInt(), 1);
        // The month is that of the document date, 5 March.
        QCOMPARE(q->value(5).toInt(), 3);
        QCOMPARE(q->value(6).toDate(), kData);
        // No Cabecalho is passed to insereCabecalho here, so 123.45 is the total of the helper's
        // default header. Changing that default breaks this check.
        QCOMPARE(q->value(7).toDouble(), 123.45);
        QCOMPARE(q->value(8).toInt(), 1);
        // QString comparison treats null and empty as equal, so either form in MV_DI passes.
        QCOMPARE(q->value(9).toString(), QString());
        QCOMPARE(q->value(10).toLongLong(), 1LL);   // first key of an empty table
        // MV_NDOC_AB names the document that a row settles. It stays Null on a posting and is
        // filled on a settlement.
        QVERIFY(q->value(11).isNull());
        QVERIFY(q->value(12).isNull());
        QVERIFY(!q->next());
    }

    // Documents that do not post write nothing.
    void semLancamento_data()
    {
        // Negative movCco values are markers for the test itself and are not written to the type
        // row.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("movCco");   // -2: the type row is missing, -3: no header
        for (const char* tipo : {"sqlite", "mariadb"}) {
            const QString t = QString::fromLatin1(tipo);
            QTest::newRow(qPrintable(t + QStringLiteral(":movcco 0"))) << t << 0;
            QTest::newRow(qPrintable(t + QStringLiteral(":movcco 1000"))) << t << 1000;
            QTest::newRow(qPrintable(t + QStringLiteral(":sem tipo"))) << t << -2;
            QTest::newRow(qPrintable(t + QStringLiteral(":sem cabecalho"))) << t << -3;
        }
    }
    // Having nothing to post is a success, not a failure: the call returns true and estado tells
    // the caller that no row was written.
    void semLancamento()
    {
        QFETCH(QString, tipo);
        QFETCH(int, movCco);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Both markers skip the type row. Only -3 skips the header as well, so the -2 case has a
        // header whose type cannot be found.
        if (movCco >= 0)
            defineTipo(db, kTipo, QStringLiteral("S"), 0, QString(), QStringLiteral("V"), QStringLiteral("F"), movCco);
        if (movCco != -3)
            insereCabecalho(db, 1, kTipo, QStringLiteral("5"), kData);
        ContasCorrentes::Lancamento l;
        QVERIFY(ContasCorrentes::LancaCcoDocumento(db, 1, &l));
        QCOMPARE(l.estado, ContasCorrentes::EstadoLancamento::NaoLancado);
        QCOMPARE(movimentos(db), 0);
    }

    // Posting again refreshes the one row; a changed third party or number refreshes it too
    // when the previous identity is given.
    void refresca_data() { testsupport::linhasTiposBD(); }
    // Takes one posting through three states: inserted, refreshed after a change of value and
    // date, then moved to another third party and number. It keeps key 41 throughout.
    void refresca()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString(), QStringLiteral("V"), QStringLiteral("C"));
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        defineTerceiro(db, QStringLiteral("CLI"), 2);
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_CDL, MV_DO) VALUES (40, 'X', 9, 1, 'z')"));
        insereCabecalho(db, 1, kTipo, QStringLiteral("5"), kData);
        ContasCorrentes::Lancamento l;
        QVERIFY(ContasCorrentes::LancaCcoDocumento(db, 1, &l));
        // The unrelated row seeded with key 40 makes the next key 41. A key taken from the number
        // of rows would be 2 instead.
        QCOMPARE(l.vChave.toLongLong(), 41LL);

        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET LIQU_TD = 99.5, DATA_DOC_S = ? WHERE CHAVE_CABECALHO = 1"),
                        {QDate(2024, 7, 1)});
        // 7 is neither of the two real sides, so a refresh that worked the side out again would
        // overwrite it and be noticed below.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET MV_TRG = 7 WHERE MV_NR = 41"));   // the side is kept
        QVERIFY(ContasCorrentes::LancaCcoDocumento(db, 1, &l));
        QCOMPARE(l.estado, ContasCorrentes::EstadoLancamento::Actualizado);
        // The seeded row plus the one posting; the second call added nothing.
        QCOMPARE(movimentos(db), 2);
        auto q = consulta(db, QStringLiteral("SELECT MV_VAL, MV_DATA, MV_MES, MV_TRG FROM vrelmov WHERE MV_NR = 41"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toDouble(), 99.5);
        QCOMPARE(q->value(1).toDate(), QDate(2024, 7, 1));
        // This 7 is the month of the new date, 1 July. The 7 checked next is the marker put in
        // MV_TRG, which the refresh must leave alone.
        QCOMPARE(q->value(2).toInt(), 7);
        QCOMPARE(q->value(3).toInt(), 7);
        // Puts back the real side for V/C before settling, because the settlement takes its own
        // side as the opposite of the posted one.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET MV_TRG = 1 WHERE MV_NR = 41"));

        // The document moves to another customer and number; its settlement follows it.
        QVERIFY(ContasCorrentes::LancaAutoLiquidacao(db, QStringLiteral("CLI"), 1, qint16(kTipo + 1000), QStringLiteral("5"), 1));
        // The identity has to be read before the header is updated. Afterwards the header holds
        // only the new customer and number, and the old posting could no longer be traced from it.
        std::optional<ContasCorrentes::IdentidadeLancamento> anterior;
        QVERIFY(ContasCorrentes::LeIdentidadeLancamento(db, 1, anterior));
        QVERIFY(anterior.has_value());
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET NRCLI_S = 2, NRDOC_S = '6' WHERE CHAVE_CABECALHO = 1"));
        ContasCorrentes::OpcoesLancamento op;
        // Passing the earlier identity lets the call find the row posted for customer 1, number 5,
        // and change it in place instead of inserting a second posting.
        op.anterior = anterior;
        QVERIFY(ContasCorrentes::LancaCcoDocumento(db, 1, &l, op));
        QCOMPARE(l.estado, ContasCorrentes::EstadoLancamento::Actualizado);
        QCOMPARE(l.vChave.toLongLong(), 41LL);
        // Seeded row, posting and settlement: the move inserted nothing.
        QCOMPARE(movimentos(db), 3);
        // The filter on MV_CDL singles out the posting, since a settlement carries a code of its
        // own.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_COD = 2 AND MV_DO = '6' AND MV_CDL = ?"),
                       {kTipo + 1000}),
                 1);
        ContasCorrentes::Lancamento liq;
        // Settling under the new identity must report an update. That holds only if the move above
        // already carried the settlement to customer 2, number 6; otherwise none would be found
        // and a fourth row would appear.
        QVERIFY(ContasCorrentes::LancaAutoLiquidacao(db, QStringLiteral("CLI"), 2, qint16(kTipo + 1000), QStringLiteral("6"), 1, &liq));
        QCOMPARE(liq.estado, ContasCorrentes::EstadoLancamento::Actualizado);
        QCOMPARE(movimentos(db), 3);
        // Nothing of the old identity is left.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_COD = 1")), 0);
    }

    // Two types that share a DOC_MOVCCO, a document of each with the same third party and
    // number: each document keeps its own posting, found again by its own type, and saving
    // one never overwrites the other's value.
    void tiposComMesmoMovCco_data() { testsupport::linhasTiposBD(); }
    // The two documents differ only in type and total, so the type is all that can keep their
    // postings apart.
    void tiposComMesmoMovCco()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString());
        // The last argument gives this type the same DOC_MOVCCO as kTipo, 1310, while its own
        // number plus 1000 is 1311.
        defineTipo(db, kTipo + 1, QStringLiteral("S"), 0, QString(), QStringLiteral("V"), QStringLiteral("F"), kTipo + 1000);
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        Cabecalho cem;
        cem.dblTotal = 100;
        Cabecalho cinquenta;
        cinquenta.dblTotal = 50;
        insereCabecalho(db, 1, kTipo, QStringLiteral("5"), kData, cem);
        insereCabecalho(db, 2, kTipo + 1, QStringLiteral("5"), kData, cinquenta);
        // The first pass inserts both rows. The second runs with both already present, so each
        // lookup has the other document's row to mistake for its own.
        for (int vez = 0; vez < 2; ++vez) {
            ContasCorrentes::Lancamento l1, l2;
            QVERIFY(ContasCorrentes::LancaCcoDocumento(db, 1, &l1));
            QVERIFY(ContasCorrentes::LancaCcoDocumento(db, 2, &l2));
            QCOMPARE(l1.estado, vez == 0 ? ContasCorrentes::EstadoLancamento::Inserido : ContasCorrentes::EstadoLancamento::Actualizado);
            QCOMPARE(l2.estado, vez == 0 ? ContasCorrentes::EstadoLancamento::Inserido : ContasCorrentes::EstadoLancamento::Actualizado);
            QVERIFY(l1.vChave != l2.vChave);
            // The codes follow the type numbers, 1310 and 1311, not the DOC_MOVCCO that both types
            // share.
            QCOMPARE(l1.identidade.iCdl, qint16(kTipo + 1000));
            QCOMPARE(l2.identidade.iCdl, qint16(kTipo + 1001));
        }
        QCOMPARE(movimentos(db), 2);
        // 100 + 50. The sum is unchanged after the second pass, and the two checks that follow tie
        // each amount to its own code.
        QCOMPARE(valor(db, QStringLiteral("SELECT SUM(MV_VAL) FROM vrelmov")).toDouble(), 150.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = ?"), {kTipo + 1000}).toDouble(), 100.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = ?"), {kTipo + 1001}).toDouble(), 50.0);
        std::optional<ContasCorrentes::IdentidadeLancamento> id;
        // Reading the identity back from the header key must also give 1311, or a later move of
        // document 2 would look for the posting of document 1.
        QVERIFY(ContasCorrentes::LeIdentidadeLancamento(db, 2, id));
        QVERIFY(id);
        QCOMPARE(id->iCdl, qint16(kTipo + 1001));
    }

    // The posted value is in the third party's currency.
    void moeda_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("moedaDoc");
        QTest::addColumn<double>("cambioDoc");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("moedaTer");
        QTest::addColumn<double>("esperado");
        for (const char* tipo : {"sqlite", "mariadb"}) {
            const QString t = QString::fromLatin1(tipo);
            QTest::newRow(qPrintable(t + QStringLiteral(":mesma moeda"))) << t << 1 << 1.0 << 123.45 << 1 << 123.45;
            // 200482 / 200.482 = 1000 euros, using the document's own rate.
            QTest::newRow(qPrintable(t + QStringLiteral(":escudos para euros")))
                << t << 2 << 200.482 << 200482.0 << 1 << 1000.0;
            // The other direction multiplies: 10 x 200.482 = 2004.82 before rounding.
            QTest::newRow(qPrintable(t + QStringLiteral(":euros para escudos")))
                << t << 1 << 1.0 << 10.0 << 2 << 2005.0;   // 2004.82 rounded to the escudo's 0 decimals
            // A document rate of 0 counts as missing. The result is still 1000, so the rate stored
            // for currency 2 takes its place.
            QTest::newRow(qPrintable(t + QStringLiteral(":cambio do documento em falta")))
                << t << 2 << 0.0 << 200482.0 << 1 << 1000.0;
            // A negative total keeps its sign; the posting is not turned into a positive amount on
            // the other side.
            QTest::newRow(qPrintable(t + QStringLiteral(":negativo com sinal"))) << t << 1 << 1.0 << -50.25 << 1 << -50.25;
            // A third party's currency without a rate counts as the euro: the document's own
            // rate converts (20048 / 200.482 = 99.999, 100.00 at 2 decimals).
            QTest::newRow(qPrintable(t + QStringLiteral(":moeda do terceiro sem cambio")))
                << t << 2 << 200.482 << 20048.0 << 3 << 100.0;
            // Without decimals: whole units.
            QTest::newRow(qPrintable(t + QStringLiteral(":moeda do terceiro sem casas")))
                << t << 1 << 1.0 << 10.6 << 4 << 11.0;
        }
    }
    // Posts one document per row, with the document's currency, rate and total and the third
    // party's currency set independently.
    void moeda()
    {
        QFETCH(QString, tipo);
        QFETCH(int, moedaDoc);
        QFETCH(double, cambioDoc);
        QFETCH(double, total);
        QFETCH(int, moedaTer);
        QFETCH(double, esperado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1, moedaTer);
        // Currency 3 has no rate but 2 decimals; currency 4 has a rate of 1 but no decimals, which
        // is treated as 0, so 10.6 becomes 11.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                           "VALUES (3, 'SEM CAMBIO', NULL, 2), (4, 'SEM CASAS', 1, NULL)"));
        Cabecalho c;
        c.iMoeda = moedaDoc;
        c.dblCambio = cambioDoc;
        c.dblTotal = total;
        insereCabecalho(db, 1, kTipo, QStringLiteral("5"), kData, c);
        // The result argument may be left out when the caller needs only success or failure.
        QVERIFY(ContasCorrentes::LancaCcoDocumento(db, 1));
        auto q = consulta(db, QStringLiteral("SELECT MV_VAL, MV_MOEDA FROM vrelmov"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        // QCOMPARE allows doubles only a tiny relative difference, so an unrounded 99.999 would
        // not pass for 100.
        QCOMPARE(q->value(0).toDouble(), esperado);
        // MV_MOEDA keeps the document's currency although MV_VAL is in the third party's. Code
        // reading the row must not take MV_MOEDA as the unit of MV_VAL.
        QCOMPARE(q->value(1).toInt(), moedaDoc);
    }

    // The settlement: the other side, the posted row's values, written once.
    void autoLiquidacao_data()
    {
        // ladoPosto is a QVariant so that a typed Null can be bound as the posted side. The
        // settlement treats that Null as 0 and goes to side 1.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("ladoPosto");
        QTest::addColumn<int>("lado");
        for (const char* tipo : {"sqlite", "mariadb"}) {
            const QString t = QString::fromLatin1(tipo);
            QTest::newRow(qPrintable(t + QStringLiteral(":debito"))) << t << QVariant(0) << 1;
            QTest::newRow(qPrintable(t + QStringLiteral(":credito"))) << t << QVariant(1) << 0;
            QTest::newRow(qPrintable(t + QStringLiteral(":lado Null"))) << t << QVariant(QMetaType(QMetaType::Int)) << 1;
        }
    }
    // The posting is inserted by plain SQL with no document header behind it, which shows that the
    // settlement works from the movement row alone.
    void autoLiquidacao()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, ladoPosto);
        QFETCH(int, lado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QString doc = QStringLiteral("2024000003");
        OVINTRA_EXECUTA(db,
                        QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_DI, MV_TRG, "
                                       "MV_VAL, MV_MOEDA, MV_DTV) VALUES (8, 'CLI', 4, 3, ?, 1001, ?, '', ?, 1234.5678, 1, ?)"),
                        {kData, doc, ladoPosto, QDate(2024, 4, 4)});

        // No posting for another third party: nothing written.
        ContasCorrentes::Lancamento liq;
        // Third party 5 has no posting, so the call succeeds with NaoLancado, as posting does for
        // a document that does not post.
        QVERIFY(ContasCorrentes::LancaAutoLiquidacao(db, QStringLiteral("CLI"), 5, 1001, doc, 1, &liq));
        QCOMPARE(liq.estado, ContasCorrentes::EstadoLancamento::NaoLancado);
        QCOMPARE(movimentos(db), 1);

        QVERIFY(ContasCorrentes::LancaAutoLiquidacao(db, QStringLiteral("CLI"), 4, 1001, doc, 1, &liq));
        QCOMPARE(liq.estado, ContasCorrentes::EstadoLancamento::Inserido);
        // One above the seeded key 8. The earlier call that wrote nothing used up no key.
        QCOMPARE(liq.vChave.toLongLong(), 9LL);
        auto q = consulta(db, QStringLiteral("SELECT MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_TRG, MV_VAL, "
                                             "MV_MOEDA, MV_NDOC_AB, MV_NCDL_AB, MV_DATA_AB, MV_VALI_AB, MV_DTVC_AB, "
                                             "MV_TREG_AB, MV_DTV FROM vrelmov WHERE MV_NR = 9"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("CLI"));
        QCOMPARE(q->value(1).toInt(), 4);
        QCOMPARE(q->value(2).toInt(), 3);
        QCOMPARE(q->value(3).toDate(), kData);
        // MV_CDL holds the settlement's own code, 1. The code of the posting it settles, 1001,
        // goes to MV_NCDL_AB.
        QCOMPARE(q->value(4).toInt(), 1);
        QCOMPARE(q->value(5).toString(), doc);
        QCOMPARE(q->value(6).toInt(), lado);
        // All four decimals are copied as posted; rounding here would leave a remainder on the
        // document.
        QCOMPARE(q->value(7).toDouble(), 1234.5678);
        QCOMPARE(q->value(8).toInt(), 1);
        QCOMPARE(q->value(9).toString(), doc);
        QCOMPARE(q->value(10).toInt(), 1001);
        QCOMPARE(q->value(11).toDate(), kData);
        QCOMPARE(q->value(12).toDouble(), 1234.5678);
        // The posting's due date is kept as that of the settled item, while the settlement's own
        // MV_DTV stays Null.
        QCOMPARE(q->value(13).toDate(), QDate(2024, 4, 4));
        // The settled row's side as stored: a Null stays Null.
        QCOMPARE(q->value(14).isNull(), ladoPosto.isNull());
        // toInt() turns a Null into 0, so this comparison cannot tell Null from side 0; the
        // isNull() check before it does.
        QCOMPARE(q->value(14).toInt(), ladoPosto.toInt());
        QVERIFY(q->value(15).isNull());

        // The document leaves nothing pending.
        QCOMPARE(valor(db, QStringLiteral("SELECT d.MV_VAL - SUM(s.MV_VAL) FROM vrelmov d JOIN vrelmov s ON s.MV_TIPO = d.MV_TIPO "
                                          "AND s.MV_COD = d.MV_COD AND s.MV_NCDL_AB = d.MV_CDL AND s.MV_NDOC_AB = d.MV_DO "
                                          "AND s.MV_DATA_AB = d.MV_DATA WHERE d.MV_NR = 8 GROUP BY d.MV_VAL"))
                     .toDouble(),
                 0.0);

        // Settling again refreshes the same row, following a changed value and date.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET MV_VAL = 10, MV_DATA = ?, MV_MES = 6 WHERE MV_NR = 8"),
                        {QDate(2024, 6, 30)});
        // The settlement still holds 5 March in MV_DATA_AB at this point while the posting has
        // moved to 30 June. It is found all the same, so the lookup must not depend on the date.
        QVERIFY(ContasCorrentes::LancaAutoLiquidacao(db, QStringLiteral("CLI"), 4, 1001, doc, 1, &liq));
        QCOMPARE(liq.estado, ContasCorrentes::EstadoLancamento::Actualizado);
        QCOMPARE(liq.vChave.toLongLong(), 9LL);
        QCOMPARE(movimentos(db), 2);
        q = consulta(db, QStringLiteral("SELECT MV_VAL, MV_VALI_AB, MV_DATA, MV_DATA_AB, MV_MES FROM vrelmov WHERE MV_NR = 9"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toDouble(), 10.0);
        // The settled amount has to follow the settlement's own value, and the settled date the
        // posting's date, or the two rows would no longer match up.
        QCOMPARE(q->value(1).toDouble(), 10.0);
        QCOMPARE(q->value(2).toDate(), QDate(2024, 6, 30));
        QCOMPARE(q->value(3).toDate(), QDate(2024, 6, 30));
        QCOMPARE(q->value(4).toInt(), 6);
    }

    // GUID keys are bound as text: the header key, the lookup and the new movement keys.
    void chavesGuid_data() { testsupport::linhasTiposBD(); }
    // Runs posting, settlement and refresh with text keys, in a company created for GUID keys.
    void chavesGuid()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, true);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        // A key text that would break a statement it were pasted into.
        const QString chave = QStringLiteral("{0'; DELETE FROM vrelmov; --}");
        // The document number carries an apostrophe too, so the number as well as the key has to
        // reach the database as a bound value.
        insereCabecalho(db, chave, kTipo, QStringLiteral("O'Neil/1"), kData);
        ContasCorrentes::Lancamento l;
        ContasCorrentes::OpcoesLancamento guid;
        // Makes the call create a GUID for the new movement instead of the next number. The
        // settlement call takes the same choice as its last argument.
        guid.bChavesGuid = true;
        QVERIFY(ContasCorrentes::LancaCcoDocumento(db, chave, &l, guid));
        QCOMPARE(l.estado, ContasCorrentes::EstadoLancamento::Inserido);
        // QUuid::fromString gives a null UUID for text it cannot parse, so this proves the new key
        // is a well-formed GUID.
        QVERIFY(!QUuid::fromString(l.vChave.toString()).isNull());
        ContasCorrentes::Lancamento liq;
        QVERIFY(ContasCorrentes::LancaAutoLiquidacao(db, QStringLiteral("CLI"), 1, qint16(kTipo + 1000), QStringLiteral("O'Neil/1"), 1,
                                           &liq, true));
        QCOMPARE(liq.estado, ContasCorrentes::EstadoLancamento::Inserido);
        QVERIFY(!QUuid::fromString(liq.vChave.toString()).isNull());
        QVERIFY(liq.vChave != l.vChave);
        // The second posting must find its row again from the same awkward key text, and so
        // reports an update.
        QVERIFY(ContasCorrentes::LancaCcoDocumento(db, chave, &l, guid));
        QCOMPARE(l.estado, ContasCorrentes::EstadoLancamento::Actualizado);
        // Posting and settlement are both still there, so the DELETE inside the key text was
        // stored as data and not run.
        QCOMPARE(movimentos(db), 2);
    }

    // The failure message: "Error # ", then the number with a leading blank where a negative
    // number has its sign, then the source and, on a new line, the description.
    void mensagens_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        // Two blanks follow the "#": one belongs to the fixed text, the other stands where a minus
        // sign would go.
        QTest::newRow("duplicate key") << "1062" << "Error #  1062 was generated by QMYSQL\rDuplicate entry";
        QTest::newRow("provider's generic failure")
            << "-2147467259" << "Error # -2147467259 was generated by QMYSQL\rDuplicate entry";
        QTest::newRow("zero") << "0" << "Error #  0 was generated by QMYSQL\rDuplicate entry";
        // An empty code is reported as number 0, giving the same text as a real "0".
        QTest::newRow("no number") << "" << "Error #  0 was generated by QMYSQL\rDuplicate entry";
    }
    // Builds the failure by hand from a QSqlError, so no server is needed to check the wording.
    void mensagens()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        {
            // A connection of the kind, never opened: the failures take its driver as their source.
            const QSqlDatabase my = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("mensagens"));
            // Only the database text of the error, "Duplicate entry", shows up in the message; the
            // driver text does not. The number comes from the native code.
            const Resultado r = ModBD::falhaDe(
                QSqlError(QStringLiteral("driver"), QStringLiteral("Duplicate entry"), QSqlError::StatementError, codigo), my);
            QCOMPARE(ModBD::textoErroBD(r), texto);
            // The settlement wording puts its own heading and a blank line before the general
            // message, which stays unchanged.
            QCOMPARE(ContasCorrentes::textoErroAutoLiquidacao(r), QString::fromUtf8("Erro a gravar autoliquidação!\r\n\r\n") + texto);
            // Only 1062 is checked as a duplicate key; the other codes make no statement about
            // chaveDuplicada().
            if (codigo == QLatin1String("1062"))
                QVERIFY(r.chaveDuplicada());
        }
        // The inner block has ended, so the QSqlDatabase copy is gone; Qt warns that a connection
        // is still in use if one is left. Removing it frees the name for the next data row.
        QSqlDatabase::removeDatabase(QStringLiteral("mensagens"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstLancamentos)

} // namespace tst_lancamentos
#include "tst_lancamentos.moc"
