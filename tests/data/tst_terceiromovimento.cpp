// The third party of a document: its record as the header takes it (Nulls read as 0 and empty
// text), the messages of choosing it, and the overdue-items check by the company's setting:
// due dates, payment-term days of the third party's own terms, settled, partly settled and
// over-settled items, credit items, other third parties and settling movements. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "data/EmpresaPorTipo.h"

#include "data/documentos/TerceiroMovimento.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDate>
#include <QTest>

namespace tst_terceiromovimento {

using namespace Movimentos;

namespace {

// A fixed day, passed to the check as its today, so that no case depends on the clock. The dates
// below count from it: 40 days before is 9 February 2024.
const QDate kHoje(2024, 3, 20);

// A current-account movement of the check's cases: an item (settles nothing) or, with cdlAb,
// a movement that settles the item of that type, number and date.
struct Mov {
    double valor = 100;
    // Older than the 30-day term on purpose: an item of this age with a due date of today is still
    // not overdue, which shows that the due date decides and not the age.
    QDate data = kHoje.addDays(-40);
    // Left invalid, it is bound as Null: the item then has no due date and falls under the third
    // party's payment term.
    QVariant vencimento;            // MV_DTV
    int trg = 0;
    QString tipoTer = QStringLiteral("CLI");
    int codTer = 12;
    int cdl = 1001;
    QString numero = QStringLiteral("7");
    // All three stay invalid, and so Null in the table, for an item; a settlement fills all three,
    // since it is matched to its item by them together.
    QVariant cdlAb, numAb, dataAb;  // what it settles
};
using Movs = QList<Mov>;

// Type, number and third party keep the defaults of Mov, which are the values liquida() points at.
// Changing a default on one side only would leave the settlements without their item.
Mov item(double valor, const QVariant& vencimento, const QDate& data = kHoje.addDays(-40))
{
    Mov m;
    m.valor = valor;
    m.vencimento = vencimento;
    m.data = data;
    return m;
}

// A movement settling the item of item()'s defaults.
Mov liquida(double valor, const QDate& dataItem = kHoje.addDays(-40))
{
    Mov m;
    m.valor = valor;
    m.data = kHoje.addDays(-2);
    // The settlement's own type and number, distinct from those of the item it settles.
    m.cdl = 1007;
    m.numero = QStringLiteral("R1");
    m.trg = 1;
    m.cdlAb = 1001;
    m.numAb = QStringLiteral("7");
    // Has to equal the item's own date for the two to match. The case dated 41 days back against
    // an item of 40 days leaves that item open, although the amounts are equal.
    m.dataAb = dataItem;
    return m;
}

} // namespace

} // namespace tst_terceiromovimento
// The macro specialises a Qt template and so must stand at global scope, which is why the
// namespace is closed before it and opened again after it. The movs column of vencidos_data()
// carries this type.
Q_DECLARE_METATYPE(tst_terceiromovimento::Movs)
namespace tst_terceiromovimento {

// le() and vencidos() run against a company of each database type and write the same third-party
// table, so each empties what it uses before inserting. controlo() tests the conversion of the
// setting alone and needs no database.
class TstTerceiroMovimento : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { m_empresas.fecha(); }

    // The record as the header takes it, and with every value Null; a code without a record.
    void le_data() { testsupport::linhasTiposBD(); }
    void le()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = m_empresas.para(tipo);
        QSqlDatabase db = e.bd();
        // Only the two records inserted below can then answer the three readings.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelter"));
        // Written by hand: a third address line that is no postal line, which the record would not store.
        OVINTRA_EXECUTA(db,
                        QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, MORADA1TER, MORADA2TER, MORADA3TER, "
                                       "CONTRTER, CODMOEDATER, CONDTER, DESC1TER, DESC2TER, EXPDTER, VENDTER, PRECOTER, "
                                       "IVATER, PLAFONTER, PRet, ckobs, OBS1TER, OBS2TER, desactivado) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {QStringLiteral("CLI"), 12, QStringLiteral("Álvaro d'Ávila"), QStringLiteral("Rua 1"),
                         QStringLiteral("Porto"), QStringLiteral("Portugal"), QStringLiteral("501234567"), 2, 3, 2.5, 1.25,
                         1, 4, 2, 3, -1.0, 11.5, 1, QStringLiteral("Paga a 60 dias"), QString(),
                         QDateTime(QDate(2030, 1, 1), QTime(0, 0))});
        // Same code 12 as the client above, so a reading that went by the code alone could return
        // the wrong record.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER) VALUES ('FOR', 12)"));

        // Two layers: the outer result tells whether the reading worked, the optional inside
        // whether a record exists. Hence *r is the optional and **r the record.
        ResultadoDe<std::optional<TerceiroMovimento>> r = leTerceiroMovimento(db, QStringLiteral("CLI"), 12);
        OVINTRA_VERIFICA(r);
        QVERIFY(*r);
        // Refers to the record inside r, which the next reading replaces; checks through t have to
        // stay above that assignment.
        const TerceiroMovimento& t = **r;
        QCOMPARE(t.sNome, QStringLiteral("Álvaro d'Ávila"));
        QCOMPARE(t.sMorada1, QStringLiteral("Rua 1"));
        QCOMPARE(t.sMorada2, QStringLiteral("Porto"));
        QCOMPARE(t.sMorada3, QStringLiteral("Portugal"));
        QCOMPARE(t.sContribuinte, QStringLiteral("501234567"));
        QCOMPARE(t.iMoeda, 2);
        QCOMPARE(t.iCondPag, 3);
        QCOMPARE(t.dblDesc1, 2.5);
        QCOMPARE(t.dblDesc2, 1.25);
        QCOMPARE(t.iMeioExp, 1);
        QCOMPARE(t.iVendedor, 4);
        QCOMPARE(t.iPrecoTer, 2);
        // IVATER was stored as 3, so the flag does not depend on the value being exactly 1.
        QVERIFY(t.bIsentoIva);
        // Follows from the limit of -1 stored in PLAFONTER; the record with a Null limit, further
        // down, is not blocked.
        QVERIFY(t.bloqueado());
        QCOMPARE(t.dblRetencao, 11.5);
        QVERIFY(t.bMostraObs);
        QVERIFY(t.bDesactivado);   // a date still to come counts too
        // Each of the two remarks is followed by its line break even when empty: the second one is
        // empty here and still adds its own.
        QCOMPARE(textoObservacoes(t), QStringLiteral("Paga a 60 dias\r\n\r\n"));

        // The same code of another type: every value Null.
        r = leTerceiroMovimento(db, QStringLiteral("FOR"), 12);
        OVINTRA_VERIFICA(r);
        QVERIFY(*r);
        QVERIFY((*r)->sNome.isEmpty());
        QCOMPARE((*r)->iPrecoTer, 0);
        QCOMPARE((*r)->iMoeda, 0);
        QCOMPARE((*r)->dblDesc1, 0.0);
        QVERIFY(!(*r)->bIsentoIva);
        QVERIFY(!(*r)->bloqueado());
        QVERIFY(!(*r)->bMostraObs);
        QVERIFY(!(*r)->bDesactivado);

        // No client 13 exists: the reading succeeds and the optional is empty, so a missing record
        // is not an error.
        r = leTerceiroMovimento(db, QStringLiteral("CLI"), 13);
        OVINTRA_VERIFICA(r);
        QVERIFY(!*r);
    }

    // The overdue-items check by the setting and the items of the third party CLI 12, whose
    // own terms are condicao (30 days: code 2; 0: none).
    void vencidos_data()
    {
        QTest::addColumn<QString>("tipo");
        // The company's setting, not the due date of an item; those travel inside movs.
        QTest::addColumn<QVariant>("vencimento");
        QTest::addColumn<int>("condicao");
        QTest::addColumn<Movs>("movs");
        QTest::addColumn<bool>("avisa");
        QTest::addColumn<bool>("recusa");
        // The latest due date that counts as overdue; an item due on kHoje itself does not.
        const QVariant ontem = kHoje.addDays(-1);
        Mov credito = item(50, ontem);
        // Marked like a settlement but with nothing in the settled-document fields, so it remains
        // a pending item and is expected to warn.
        credito.trg = 1;
        Mov outroCodigo = item(100, ontem);
        outroCodigo.codTer = 13;
        Mov outroTipo = item(100, ontem);
        outroTipo.tipoTer = QStringLiteral("FOR");
        Mov liquidacaoVencida = liquida(10);
        // Long past due, yet it points at an item and so is not itself pending; it is the only
        // movement of its case.
        liquidacaoVencida.vencimento = kHoje.addDays(-30);
        Mov segundo = item(80, ontem);
        // Without another number both items would share type, number and date, and could not be
        // told apart as documents.
        segundo.numero = QStringLiteral("8");
        // Term, worked: an item of 31 days ago is from 18 February, plus 30 days gives 19 March,
        // overdue; one of 30 days ago falls due on the 20th, today, and is not. Settlement,
        // worked: 60 and 40 close an item of 100; 60 alone leaves 40, and 120 leaves -20, both
        // still pending. 100.004 against 99.996 is closed, as both round to 100.00.
        for (const QString& t : testsupport::EmpresaPorTipo::tipos()) {
            // Returns the row's address so that each case can dereference it and stream its
            // values. The type in front keeps the row names distinct between databases.
            auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(t + QStringLiteral(": ") + QLatin1String(nome))); };
            *linha("não controla") << t << QVariant(0) << 2 << Movs{item(100, ontem)} << false << false;
            *linha("nulo não controla") << t << QVariant() << 2 << Movs{item(100, ontem)} << false << false;
            *linha("avisa") << t << QVariant(1) << 2 << Movs{item(100, ontem)} << true << false;
            *linha("avisa e recusa") << t << QVariant(2) << 2 << Movs{item(100, ontem)} << true << true;
            *linha("acima de 2 recusa") << t << QVariant(5) << 2 << Movs{item(100, ontem)} << true << true;
            *linha("sem movimentos") << t << QVariant(2) << 2 << Movs{} << false << false;
            *linha("vence hoje") << t << QVariant(2) << 2 << Movs{item(100, kHoje)} << false << false;
            *linha("sem vencimento há 31 dias, prazo 30") << t << QVariant(2) << 2
                                                          << Movs{item(100, QVariant(), kHoje.addDays(-31))} << true << true;
            *linha("sem vencimento há 30 dias, prazo 30") << t << QVariant(2) << 2
                                                          << Movs{item(100, QVariant(), kHoje.addDays(-30))} << false << false;
            *linha("sem prazo, de ontem") << t << QVariant(2) << 0 << Movs{item(100, QVariant(), kHoje.addDays(-1))} << true
                                          << true;
            *linha("sem prazo, de hoje") << t << QVariant(2) << 0 << Movs{item(100, QVariant(), kHoje)} << false << false;
            *linha("o vencimento manda sobre o prazo") << t << QVariant(2) << 2
                                                       << Movs{item(100, kHoje.addDays(5), kHoje.addDays(-90))} << false
                                                       << false;
            *linha("liquidado por inteiro") << t << QVariant(2) << 2 << Movs{item(100, ontem), liquida(60), liquida(40)}
                                            << false << false;
            *linha("liquidado em parte") << t << QVariant(2) << 2 << Movs{item(100, ontem), liquida(60)} << true << true;
            *linha("liquidado a mais") << t << QVariant(2) << 2 << Movs{item(100, ontem), liquida(120)} << true << true;
            *linha("igual a 2 casas") << t << QVariant(2) << 2 << Movs{item(100.004, ontem), liquida(99.996)} << false
                                      << false;
            *linha("liquidação de outro dia") << t << QVariant(2) << 2
                                              << Movs{item(100, ontem), liquida(100, kHoje.addDays(-41))} << true << true;
            *linha("crédito") << t << QVariant(2) << 2 << Movs{credito} << true << true;
            *linha("de outro terceiro") << t << QVariant(2) << 2 << Movs{outroCodigo, outroTipo} << false << false;
            *linha("uma liquidação não é pendente") << t << QVariant(2) << 2 << Movs{liquidacaoVencida} << false << false;
            *linha("vários vencidos") << t << QVariant(1) << 2 << Movs{item(100, ontem), segundo} << true << false;
        }
    }
    void vencidos()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, vencimento);
        QFETCH(int, condicao);
        QFETCH(Movs, movs);
        QFETCH(bool, avisa);
        QFETCH(bool, recusa);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = m_empresas.para(tipo);
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelmov"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelter"));
        // Written for every row, since the value of the previous case would otherwise remain. An
        // UPDATE adds no record, so the company must already have its settings row.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = ?"), {vencimento});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, CONDTER) VALUES ('CLI', 12, ?)"),
                        {condicao == 0 ? QVariant() : QVariant(condicao)});
        // Numbering restarts at 1 in each case, which works because vrelmov was emptied above.
        int nr = 0;
        for (const Mov& m : movs)
            OVINTRA_EXECUTA(db,
                            QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_VAL, "
                                           "MV_TRG, MV_DTV, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {++nr, m.tipoTer, m.codTer, m.data, m.cdl, m.numero, m.valor, m.trg, m.vencimento, m.cdlAb,
                             m.numAb, m.dataAb});

        const ResultadoDe<VerificacaoVencidos> v = verificaVencidos(db, QStringLiteral("CLI"), 12, kHoje);
        OVINTRA_VERIFICA(v);
        QCOMPARE(v->avisa(), avisa);
        QCOMPARE(v->recusa(), recusa);
        const QString aviso = QStringLiteral("Existem documentos pendentes já vencidos para este terceiro.");
        // A refusal comes with the warning: its sentence is added after a single carriage return.
        // With neither, the text is empty.
        QCOMPARE(v->texto(), !avisa ? QString() : recusa ? aviso + QStringLiteral("\rGravação não permitida.") : aviso);
    }

    // The setting's stored values.
    void controlo_data()
    {
        // Three outcomes: 0 for Null and anything up to zero, 1 for a warning, 2 for a warning
        // with refusal, which larger values share.
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("controlo");
        QTest::newRow("nulo") << QVariant() << 0;
        QTest::newRow("negativo") << QVariant(-1) << 0;
        QTest::newRow("zero") << QVariant(0) << 0;
        QTest::newRow("um") << QVariant(1) << 1;
        // The fraction is cut, not rounded: rounding 1.5 would give 2 and turn a warning into a
        // refusal.
        QTest::newRow("um e meio") << QVariant(1.5) << 1;
        QTest::newRow("dois") << QVariant(2) << 2;
        QTest::newRow("nove") << QVariant(9) << 2;
        // A setting that arrives as text counts by its number.
        QTest::newRow("texto") << QVariant(QStringLiteral("2")) << 2;
    }
    void controlo()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, controlo);
        // Cast to int so that the result compares with the plain number in the column.
        QCOMPARE(int(controloVencidosDe(valor)), controlo);
    }

private:
    // Shared by the tests of the class, so rows written by one case can still be there for the
    // next; this is why the tests delete before they insert.
    testsupport::EmpresaPorTipo m_empresas;
};

OVINTRA_SUITE_SEM_JANELAS(TstTerceiroMovimento)

} // namespace tst_terceiromovimento
#include "tst_terceiromovimento.moc"
