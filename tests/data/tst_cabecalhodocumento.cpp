// The one writer of a new document header row: the row it stores, and what it refuses to run
// (columns and values that do not match, a column named twice or not a plain name, no key) and
// the kind of an insert the database refuses (a key already stored). On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "data/regras/CabecalhoDocumento.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDate>
#include <QTest>

namespace tst_cabecalhodocumento {

using testsupport::conta;
using testsupport::valor;

// Each run starts from one valid eight-column row, bends it into the named case, calls the writer
// once and then compares the table and the result with the two flags of that case.
class TstCabecalhoDocumento : public QObject {
    Q_OBJECT
private slots:
    // The flags give three outcomes: both true for a stored row, both false for a refusal before
    // any statement, and only executa true for an insert the database turns down. A new case also
    // needs its branch in escreve(), or it runs with the valid row unchanged, as "completo" does.
    void escreve_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("grava");         // the row is stored
        QTest::addColumn<bool>("executa");       // the statement reached the database
        for (const QString& t : testsupport::tiposBD()) {
            const auto linha = [&](const char* caso, bool grava, bool executa) {
                // The type in front of the case keeps the row names distinct when the same cases
                // repeat for another database.
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(caso)))
                    << t << QString::fromLatin1(caso) << grava << executa;
            };
            linha("completo", true, true);
            linha("minusculas", true, true);
            linha("semChave", false, false);
            linha("repetida", false, false);
            linha("repetidaNoutraCaixa", false, false);
            linha("nomeInvalido", false, false);
            linha("desiguais", false, false);
            linha("vazio", false, false);
            linha("chaveOcupada", false, true);
        }
    }
    void escreve()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(bool, grava);
        QFETCH(bool, executa);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();

        const QDate data(2024, 5, 17);
        // The branches below edit this list by position: the key must stay first, NRDOC_S at index
        // 2 and NOME_CLIENTE_S at index 4.
        QStringList colunas{QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                            QStringLiteral("DATA_DOC_S"), QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("LIQU_TD"),
                            QStringLiteral("MARCA_S"), QStringLiteral("Obs")};
        // Matched to the columns by position. The last value is a typed null, so that Obs can be
        // checked as NULL after the insert.
        QVariantList valores{7, 1, QStringLiteral("2024/15"), data, QString::fromUtf8("Água & Cª, Lda."), 123.45, 0,
                             QVariant(QMetaType(QMetaType::QString))};
        if (caso == QLatin1String("minusculas")) {
            colunas[2] = QStringLiteral("nrdoc_s");
        } else if (caso == QLatin1String("semChave")) {
            // Name and value go together, leaving seven of each, so the missing key is the only
            // thing wrong.
            colunas.removeFirst();
            valores.removeFirst();
        } else if (caso == QLatin1String("repetida")) {
            // Nine names and nine values: the counts agree and only the repeated name can cause
            // the refusal.
            colunas << QStringLiteral("NRDOC_S");
            valores << QStringLiteral("2024/16");
        } else if (caso == QLatin1String("repetidaNoutraCaixa")) {
            colunas << QStringLiteral("Nrdoc_S");
            valores << QStringLiteral("2024/16");
        } else if (caso == QLatin1String("nomeInvalido")) {
            colunas[4] = QStringLiteral("NOME_CLIENTE_S) VALUES (1); DROP TABLE vrelcabstk; --");
        } else if (caso == QLatin1String("desiguais")) {
            // Eight names are left against seven values.
            valores.removeLast();
        } else if (caso == QLatin1String("vazio")) {
            // Zero names match zero values, so comparing the counts alone would not catch this
            // case.
            colunas.clear();
            valores.clear();
        } else if (caso == QLatin1String("chaveOcupada")) {
            // Takes key 7 beforehand, with other contents, so that the insert under test collides
            // with it.
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S) VALUES (7, 2, 'X')"));
        }
        // Counted after the row of "chaveOcupada" went in, so that row belongs to the starting
        // count and a failed insert must leave the number unchanged.
        const int antes = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));

        const Resultado r = Regras::insereCabecalho(db, colunas, valores);
        if (grava) {
            OVINTRA_VERIFICA(r);
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), antes + 1);
            auto q = testsupport::consulta(db, QStringLiteral("SELECT TIPO_DOC_S, NRDOC_S, DATA_DOC_S, NOME_CLIENTE_S, LIQU_TD, "
                                                              "MARCA_S, Obs FROM vrelcabstk WHERE CHAVE_CABECALHO = 7"));
            OVINTRA_VERIFICA(q);
            QVERIFY(q->next());
            QCOMPARE(q->value(0).toInt(), 1);
            QCOMPARE(q->value(1).toString(), QStringLiteral("2024/15"));
            QCOMPARE(q->value(2).toDate(), data);
            QCOMPARE(q->value(3).toString(), QString::fromUtf8("Água & Cª, Lda."));
            // QCOMPARE compares doubles with a relative tolerance, so a tiny rounding difference
            // from the database does not fail the test.
            QCOMPARE(q->value(4).toDouble(), 123.45);
            QCOMPARE(q->value(5).toInt(), 0);
            QVERIFY(q->value(6).isNull());
            return;
        }
        QVERIFY(!r);
        // Neither kind of failure counts as recusado(); the two are told apart below by
        // chaveDuplicada() and by whether origem is filled.
        QVERIFY(!r.recusado());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), antes);
        if (executa) {
            QVERIFY2(r.chaveDuplicada(), qPrintable(r.mensagem));
            QVERIFY(!r.origem.isEmpty());
        } else {
            // Refused before any statement: the program's words, no driver behind them.
            QVERIFY(r.origem.isEmpty());
            // Only the common opening is compared, since the reason after it may differ from case
            // to case.
            QVERIFY2(r.mensagem.startsWith(QString::fromUtf8("O cabeçalho do documento não foi gravado: ")),
                     qPrintable(r.mensagem));
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstCabecalhoDocumento)

} // namespace tst_cabecalhodocumento
#include "tst_cabecalhodocumento.moc"
