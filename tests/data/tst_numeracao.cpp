// Document numbering: proposals by mode, the skip over stored numbers, the commit to the
// counters (forwards only, series text removed only as a suffix), and allocation inside the
// storing transaction. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/DialectoExecucao.h"
#include "data/Numeracao.h"
#include "support/Suites.h"

namespace tst_numeracao {

using namespace testedocs;

namespace {

// Type code that the counters and stored headers hang from; atribuiDesfeito also takes kTipo + 1
// for its second type.
constexpr int kTipo = 300;

// One vreldocnum row. A yearly counter has mes 0, and valor holds the whole number with its period
// in front: 2024000017 is year 2024 plus six digits, 2024030005 is 2024, month 03 and four digits.
struct Contador {
    int ano, mes;
    qint64 valor;
};

// One row of the proposta test: the state to set up, the number expected from it, then a commit
// and the counters it must leave. The committed number is separate from the proposal, so a case
// can commit a lower one: "S nunca recua" proposes 21 but commits 15, and DOC_NUM must stay at 20.
struct Caso {
    const char* nome;
    const char* modo;
    // A QVariant so that a case can store Null, which must count as 0: the first proposal is then
    // "1".
    QVariant docNum;
    const char* ext;
    QList<Contador> contadores;      // vreldocnum rows before
    // Full texts, series included, because the skip compares the finished number: with the counter
    // at 41, "42/B" and "43/B" push the proposal to "44/B".
    QStringList guardados;           // numbers already stored in headers of the type
    QDate data;
    const char* proposta;            // expected proposal
    const char* compromisso;         // number committed (empty: no commit)
    qint64 docNumDepois;             // DOC_NUM after the commit (-1: not checked)
    Contador periodoDepois;          // the period row after the commit (ano 0: none expected)
};

const QList<Caso>& casos()
{
    // The digit series shows why the suffix must come off before a commit: 10 + 1 gives 11, series
    // "1" makes "111", and removing that last "1" stores 11 rather than 111. "12/A3/A" loses only
    // its final "/A", leaving "12/A3", whose leading number is 12; removing both would leave 123.
    // In mode N the proposal is the series alone, even when "/Z" is already stored, and a commit
    // in mode N or the empty mode leaves DOC_NUM as it was.
    static const QList<Caso> c = {
        {"S livre", "S", 41, "/B", {}, {}, QDate(2024, 3, 5), "42/B", "42/B", 42, {0, 0, 0}},
        {"S salta guardados", "S", 41, "/B", {}, {"42/B", "43/B"}, QDate(2024, 3, 5), "44/B", "44/B", 44, {0, 0, 0}},
        {"S minusculo e Null", "s", QVariant(), "", {}, {}, QDate(2024, 3, 5), "1", "1", 1, {0, 0, 0}},
        {"S nunca recua", "S", 20, "", {}, {}, QDate(2024, 3, 5), "21", "15", 20, {0, 0, 0}},
        {"S serie de digitos", "S", 10, "1", {}, {}, QDate(2024, 3, 5), "111", "111", 11, {0, 0, 0}},
        {"S serie de digitos salta", "S", 10, "1", {}, {"111"}, QDate(2024, 3, 5), "121", "121", 12, {0, 0, 0}},
        {"S serie com apostrofo", "S", 1, "'X", {}, {"2'X"}, QDate(2024, 3, 5), "3'X", "3'X", 3, {0, 0, 0}},
        {"S serie no meio", "S", 0, "/A", {}, {}, QDate(2024, 3, 5), "1/A", "12/A3/A", 12, {0, 0, 0}},
        {"A sem linha", "A", 0, "", {}, {}, QDate(2024, 6, 1), "2024000001", "2024000001", -1, {2024, 0, 2024000001}},
        {"A linha a zero", "A", 0, "", {{2024, 0, 0}}, {}, QDate(2024, 6, 1), "2024000001", "2024000001", -1,
         {2024, 0, 2024000001}},
        {"A continua", "A", 0, "/X", {{2024, 0, 2024000017}}, {}, QDate(2024, 1, 1), "2024000018/X", "2024000018/X", -1,
         {2024, 0, 2024000018}},
        {"A nunca recua", "A", 0, "", {{2024, 0, 2024000017}}, {}, QDate(2024, 1, 1), "2024000018", "2024000003", -1,
         {2024, 0, 2024000017}},
        {"M marco", "M", 0, "", {{2024, 3, 2024030005}}, {}, QDate(2024, 3, 5), "2024030006", "2024030006", -1,
         {2024, 3, 2024030006}},
        {"M abril sem linha", "M", 0, "", {{2024, 3, 2024030005}}, {}, QDate(2024, 4, 2), "2024040001", "2024040001", -1,
         {2024, 4, 2024040001}},
        {"M dezembro", "M", 0, "", {}, {}, QDate(2024, 12, 31), "2024120001", "2024120001", -1, {2024, 12, 2024120001}},
        {"N sem serie", "N", 0, "", {}, {}, QDate(2024, 3, 5), "", "77", 0, {0, 0, 0}},
        {"N com serie", "N", 0, "/Z", {}, {"/Z"}, QDate(2024, 3, 5), "/Z", "", 0, {0, 0, 0}},
        {"vazio", "", 5, "", {}, {}, QDate(2024, 3, 5), "", "9", 5, {0, 0, 0}},
    };
    return c;
}

// Calls back once per database. The prefix keeps row names distinct when the same case runs on
// both.
void linhasPorTipo(const std::function<void(const QString& tipo, const QString& prefixo)>& porTipo)
{
    for (const QString& tipo : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
        porTipo(tipo, tipo + QLatin1Char(':'));
}

} // namespace

class TstNumeracao : public QObject {
    Q_OBJECT
private slots:
    void proposta_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("caso");
        linhasPorTipo([](const QString& tipo, const QString& p) {
            // The row carries only the index into casos(), since the test function reads the same
            // static list.
            for (int i = 0; i < casos().size(); ++i)
                QTest::newRow(qPrintable(p + QString::fromLatin1(casos()[i].nome))) << tipo << i;
        });
    }
    // Follows one case in order: type and counters, stored headers, two proposals, the optional
    // commit, then the counters. The proposals must come before the commit, which moves the
    // counter they start from.
    void proposta()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const Caso& c = casos()[caso];
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(db.isOpen());
        defineTipo(db, kTipo, QString::fromLatin1(c.modo), c.docNum, QString::fromLatin1(c.ext));
        for (const Contador& k : c.contadores)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (?, ?, ?, ?)"),
                  {kTipo, k.ano, k.mes, k.valor});
        // Each stored header gets its own key, counted from 1.
        qint64 chave = 1;
        for (const QString& n : c.guardados)
            insereCabecalho(db, chave++, kTipo, n, c.data.addYears(-3));   // any date counts

        // Both outputs start with junk so that an expected empty result proves the call wrote it;
        // "N sem serie" must clear both.
        QString numero = QStringLiteral("lixo"), serie = QStringLiteral("lixo");
        QVERIFY(ModBD::BuscaProximoNumero(db, kTipo, c.data, numero, serie));
        QCOMPARE(numero, QString::fromLatin1(c.proposta));
        QCOMPARE(serie, QString::fromLatin1(c.ext));

        // A proposal reserves nothing: asking again gives the same number.
        QString outra, outraSerie;
        QVERIFY(ModBD::BuscaProximoNumero(db, kTipo, c.data, outra, outraSerie));
        QCOMPARE(outra, numero);

        const QString compromisso = QString::fromLatin1(c.compromisso);
        if (!compromisso.isEmpty()) {
            const QString copia = compromisso;
            QVERIFY(ModBD::ActualizaContador(db, kTipo, c.data, compromisso));
            QCOMPARE(compromisso, copia);
        }
        // This also runs when nothing was committed: in "N com serie" the proposals alone must
        // leave DOC_NUM at 0.
        if (c.docNumDepois >= 0)
            QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toLongLong(),
                     c.docNumDepois);
        // The expected row is found by year and month, so "M abril sem linha" needs a new row for
        // month 4 beside the one for March. "A nunca recua" commits 2024000003 and must still read
        // 2024000017.
        if (c.periodoDepois.ano) {
            const Contador& k = c.periodoDepois;
            QCOMPARE(valor(db,
                           QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = ? AND DOC_ANO = ? AND DOC_MES = ?"),
                           {kTipo, k.ano, k.mes})
                         .toLongLong(),
                     k.valor);
        } else if (QByteArray(c.modo).toUpper() != "A" && QByteArray(c.modo).toUpper() != "M") {
            // Modes other than A and M must not create period rows. The mode is compared in upper
            // case, as "s" behaves like "S".
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum WHERE DOC_CODSTK = ?"), {kTipo}), 0);
        }
    }

    // After a yearly commit the next proposal of the year follows it.
    void anualSegue_data() { testsupport::linhasTiposBD(); }
    void anualSegue()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("A"), 0, QString());
        const QDate d(2024, 2, 10);
        QString n, s;
        QVERIFY(ModBD::BuscaProximoNumero(db, kTipo, d, n, s));
        QCOMPARE(n, QStringLiteral("2024000001"));
        QVERIFY(ModBD::ActualizaContador(db, kTipo, d, n));
        // No counter row was inserted beforehand, so the commit has to create it, exactly once and
        // under month 0.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum WHERE DOC_CODSTK = ? AND DOC_ANO = 2024 AND DOC_MES = 0"),
                       {kTipo}),
                 1);
        QVERIFY(ModBD::BuscaProximoNumero(db, kTipo, d, n, s));
        QCOMPARE(n, QStringLiteral("2024000002"));
        // Another year starts its own series.
        QVERIFY(ModBD::BuscaProximoNumero(db, kTipo, QDate(2025, 1, 1), n, s));
        // The 2024 row must not serve as the base for 2025, which has no row yet and so starts at
        // 1.
        QCOMPARE(n, QStringLiteral("2025000001"));
    }

    // A type that does not exist proposes nothing and commits nothing.
    void tipoInexistente_data() { testsupport::linhasTiposBD(); }
    void tipoInexistente()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QString n = QStringLiteral("x"), s = QStringLiteral("y");
        // An unknown type still returns true, so a caller has to look at the empty number to
        // notice it. The starting "x" and "y" show that both outputs are cleared.
        QVERIFY(ModBD::BuscaProximoNumero(db, 999, QDate(2024, 1, 1), n, s));
        QVERIFY(n.isEmpty());
        QVERIFY(s.isEmpty());
        // Counts the rows of all types, so a counter row added under any code would show.
        const int antes = conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum"));
        QVERIFY(ModBD::ActualizaContador(db, 999, QDate(2024, 1, 1), QStringLiteral("5")));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum")), antes);
    }

    // Allocation commits the counter inside the transaction: a rollback puts it back, so a
    // failed save skips no number.
    void atribuiDesfeito_data() { testsupport::linhasTiposBD(); }
    void atribuiDesfeito()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 7, QStringLiteral("/B"));
        const QDate d(2024, 5, 5);
        {
            // The inner block ends this transaction object before the counter is read again and
            // the next transaction opens.
            Dialecto::Transacao t(db);
            QVERIFY(t.activa());
            QString n;
            // Starts at the opposite of the expected value, so the result must come from the call;
            // the typed-number check below starts from true for the same reason.
            bool automatico = false;
            QVERIFY(ModBD::AtribuiNumero(db, kTipo, d, n, nullptr, &automatico));
            QVERIFY(automatico);
            QCOMPARE(n, QStringLiteral("8/B"));
            // Read on the same connection, so the uncommitted 8 is already visible here.
            QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(), 8);
            t.desfaz();
        }
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(), 7);
        {
            Dialecto::Transacao t(db);
            QString n;
            // The counter is back at 7, so the second attempt gets "8/B" again, and this time
            // confirma makes the 8 stay.
            QVERIFY(ModBD::AtribuiNumero(db, kTipo, d, n));
            QCOMPARE(n, QStringLiteral("8/B"));
            QVERIFY(t.confirma());
        }
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(), 8);

        // A type without automatic numbering keeps the number the user typed.
        defineTipo(db, kTipo + 1, QStringLiteral("N"), 0, QString());
        Dialecto::Transacao t(db);
        QString n = QStringLiteral("A-17");
        bool automatico = true;
        QVERIFY(ModBD::AtribuiNumero(db, kTipo + 1, d, n, nullptr, &automatico));
        QVERIFY(!automatico);
        QCOMPARE(n, QStringLiteral("A-17"));
    }

    void valorNumerico_data()
    {
        QTest::addColumn<QString>("texto");
        // Each value streamed into a row must have exactly the column's type, hence the
        // qint64(...) around the literals.
        QTest::addColumn<qint64>("esperado");
        QTest::newRow("vazio") << QString() << qint64(0);
        QTest::newRow("digitos") << QStringLiteral("2024000017") << qint64(2024000017);
        QTest::newRow("com serie") << QStringLiteral("42/B") << qint64(42);
        // Leading blanks are skipped and the sign is kept; reading stops at the first character
        // that cannot continue the number.
        QTest::newRow("brancos e sinal") << QStringLiteral("  -7x") << qint64(-7);
        // The fraction is cut, not rounded: 12.9 gives 12.
        QTest::newRow("decimais cortados") << QStringLiteral("12.9") << qint64(12);
        // Digits after a letter do not count: without a number at the start the value is 0.
        QTest::newRow("letras") << QStringLiteral("AB12") << qint64(0);
    }
    void valorNumerico()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, esperado);
        QCOMPARE(ModBD::valorNumerico(texto), esperado);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstNumeracao)

} // namespace tst_numeracao
#include "tst_numeracao.moc"
