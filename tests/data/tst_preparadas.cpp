// Statements prepared once per connection: a text run again gives the rows of its new values;
// a text still being read further up runs on a query of its own; the statement is finished
// when its holder goes (a write of another desk is not held up by it); a connection closed and
// opened again, or a table changed in between, prepares the statement again. Each value goes
// to its placeholder, in order, on the first run and on the runs that reuse the statement; a
// "?" in a quoted text or a comment is no placeholder; a count of values that does not match
// the placeholders is refused, and the text runs with the right count after it. On SQLite and
// on MariaDB (which takes the text with its values, nothing cached). OVINTRA_USES_MARIADB
#include "data/DialectoExecucao.h"
#include "data/Preparadas.h"
#include "data/ResultadoBD.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Suites.h"

#include <QDate>
#include <QSqlRecord>
#include <QTest>

namespace tst_preparadas {

namespace {

const QString kLe = QStringLiteral("SELECT NOMETER FROM vrelter WHERE TIPOTER = ? AND CODTER >= ? ORDER BY CODTER");

QStringList nomes(QSqlDatabase db, int desde)
{
    ModBD::Preparada p(db, kLe, {QStringLiteral("CLI"), desde});
    QStringList r;
    if (!p.ok())
        return {QStringLiteral("falha: ") + p.q().lastError().text()};
    while (p.q().next())
        r << p.q().value(0).toString();
    return r;
}

// A row as text: each value's text, NULL for a Null value.
QString textoDe(const QVariantList& l)
{
    QStringList r;
    for (const QVariant& v : l)
        r << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return r.join(QLatin1Char('|'));
}

// The text's first row with those values; "recusada" when the statement fails.
QString primeiraLinha(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    ModBD::Preparada p(db, sql, valores);
    if (!p.ok() || !p.q().next())
        return QStringLiteral("recusada");
    QVariantList r;
    for (int i = 0; i < p.q().record().count(); ++i)
        r << p.q().value(i);
    return textoDe(r);
}

} // namespace

class TstPreparadas : public QObject {
    Q_OBJECT
private slots:
    void reutilizada_data() { testsupport::linhasTiposBD(); }
    void reutilizada()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (int i = 1; i <= 3; ++i)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER) VALUES ('CLI', ?, ?)"),
                            {i, QStringLiteral("T%1").arg(i)});
        const bool sqlite = Dialecto::tipoDe(db) == TipoBD::SQLite;

        // The same text with other values, run again: the rows of the new values, one entry.
        QCOMPARE(nomes(db, 1), (QStringList{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")}));
        QCOMPARE(nomes(db, 3), QStringList{QStringLiteral("T3")});
        QCOMPARE(ModBD::preparadasEmCache(db), sqlite ? 1 : 0);

        // A text being read further up: the inner run on its own query, the outer read goes on.
        {
            ModBD::Preparada fora(db, kLe, {QStringLiteral("CLI"), 1});
            QVERIFY(fora.ok());
            QVERIFY(fora.q().next());
            QCOMPARE(nomes(db, 2), (QStringList{QStringLiteral("T2"), QStringLiteral("T3")}));
            QStringList resto{fora.q().value(0).toString()};
            while (fora.q().next())
                resto << fora.q().value(0).toString();
            QCOMPARE(resto, (QStringList{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")}));
        }

        // Finished when its holder went: nothing keeps a read of the file open.
        {
            ModBD::Preparada p(db, kLe, {QStringLiteral("CLI"), 1});
            QVERIFY(p.ok());
            QVERIFY(p.q().next());
        }
        if (sqlite)   // no read left open: the log is copied back whole
            QCOMPARE(testsupport::valor(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).toInt(), 0);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET NOMETER = 'U1' WHERE CODTER = 1"));
        QCOMPARE(nomes(db, 1).value(0), QStringLiteral("U1"));

        // A table changed in between, and the connection closed and opened again.
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE INDEX ix_teste_preparadas ON vrelter (NOMETER)"));
        QCOMPARE(nomes(db, 2), (QStringList{QStringLiteral("T2"), QStringLiteral("T3")}));
        db.close();
        QVERIFY(db.open());
        QVERIFY(Dialecto::preparaSessao(db));
        QCOMPARE(nomes(db, 1), (QStringList{QStringLiteral("U1"), QStringLiteral("T2"), QStringLiteral("T3")}));

        // A statement that fails says why, and the next one runs.
        ModBD::Preparada errada(db, QStringLiteral("SELECT NAO_EXISTE FROM vrelter WHERE CODTER = ?"), {1});
        QVERIFY(!errada.ok());
        QVERIFY(errada.q().lastError().isValid());
        QCOMPARE(nomes(db, 3), QStringList{QStringLiteral("T3")});
    }

    void valoresNosMarcadores_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("valores");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QVariantList>("contagemErrada");   // values of a wrong count, or none
        QVariantList muitos;   // more placeholders than a statement usually has
        QStringList marcadores, esperados;
        for (int i = 0; i < 1100; ++i) {
            muitos << i * 7;
            marcadores << QStringLiteral("?");
            esperados << QString::number(i * 7);
        }
        for (const QString& tipo : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            const auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(tipo + QStringLiteral(": ") + QLatin1String(nome))); };
            *linha("every kind of value, in order")
                << tipo << QStringLiteral("SELECT ?, ?, ?, ?, ?")
                << QVariantList{QVariant(), 42, 2.5, QStringLiteral("texto"), QDate(2024, 3, 5)}
                << QStringLiteral("NULL|42|2.5|texto|2024-03-05") << QVariantList{};
            *linha("a ? quoted or in a comment is no placeholder")
                << tipo << QStringLiteral("SELECT '?' AS a, ? AS b /* ? */, 'x''?' AS c -- ?\n")
                << QVariantList{QStringLiteral("v")} << QStringLiteral("?|v|x'?") << QVariantList{};
            *linha("one value too many") << tipo << QStringLiteral("SELECT ? AS a, ? AS b") << QVariantList{1, 2}
                                         << QStringLiteral("1|2") << QVariantList{1, 2, 3};
            *linha("one value too few") << tipo << QStringLiteral("SELECT ? AS a, ? AS b") << QVariantList{1, 2}
                                        << QStringLiteral("1|2") << QVariantList{1};
            *linha("1100 placeholders") << tipo << QStringLiteral("SELECT ") + marcadores.join(QStringLiteral(", "))
                                        << muitos << esperados.join(QLatin1Char('|')) << QVariantList{};
        }
    }
    void valoresNosMarcadores()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, sql);
        QFETCH(QVariantList, valores);
        QFETCH(QString, esperado);
        QFETCH(QVariantList, contagemErrada);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // The first run prepares the statement, the second reuses it.
        QCOMPARE(primeiraLinha(db, sql, valores), esperado);
        QCOMPARE(primeiraLinha(db, sql, valores), esperado);
        if (contagemErrada.isEmpty())
            return;
        QCOMPARE(primeiraLinha(db, sql, contagemErrada), QStringLiteral("recusada"));
        QCOMPARE(primeiraLinha(db, sql, valores), esperado);
        QCOMPARE(primeiraLinha(db, sql, contagemErrada), QStringLiteral("recusada"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstPreparadas)

} // namespace tst_preparadas
#include "tst_preparadas.moc"
