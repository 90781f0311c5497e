// The companion program's upgrade of the main database, on every kind. OVINTRA_USES_MARIADB
#include "data/administracao/EsquemaPrincipal.h"
#include "data/DialectoDdl.h"
#include "data/DialectoColacao.h"
#include "data/Esquema.h"
#include "base/Senhas.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlRecord>
#include <QTest>

namespace tst_esquemaprincipal {

using namespace Tivorn;

namespace {

// A main database as the oldest installations have it: narrow texts and numbers, no CAE or
// later detail columns, no conv and no setup. The first statement that fails, for the caller.
Resultado criaAntiga(QSqlDatabase db)
{
    // The order matters: each table is created before its INSERT. The first two INSERTs name no
    // columns, so their values must follow the column order of the CREATE TABLE above.
    const QStringList ddl{
        QStringLiteral("CREATE TABLE mainutilizadores (UTILCOD INTEGER NOT NULL PRIMARY KEY, UTILNOME VARCHAR(20), "
                       "UTILPASSW VARCHAR(10), UTILPERM VARCHAR(10))"),
        QStringLiteral("CREATE TABLE mainempresas (EMPCOD INTEGER NOT NULL PRIMARY KEY, EMPNOME VARCHAR(40))"),
        QStringLiteral("CREATE TABLE mainempresa (EMPCOD INTEGER NOT NULL PRIMARY KEY, EMPNOME VARCHAR(40), "
                       "EMPEND1 VARCHAR(40), EMPEND2 VARCHAR(40), EMPEND3 VARCHAR(40), EMPCONTRIB INTEGER, "
                       "EMPCONTRIBSS INTEGER, EMPCONSERV VARCHAR(40), EMPCONSERVN INTEGER, EMPACTP VARCHAR(40), "
                       "EMPACTS VARCHAR(40), EMPCAPSOC DOUBLE PRECISION, EMPTELEF1 INTEGER, EMPTELEF2 INTEGER)"),
        QStringLiteral("INSERT INTO mainutilizadores VALUES (1, 'Admin', 'segredo', 'ADMIN')"),
        QStringLiteral("INSERT INTO mainempresas VALUES (1, 'Empresa Velha')"),
        QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPCONTRIB) VALUES (1, 'Empresa Velha', 'Rua A', 501234567)"),
    };
    // A new Resultado counts as success, which lets the loop start. After a failure the remaining
    // statements are skipped, so r still carries the message of the statement that failed.
    Resultado r;
    for (const QString& s : ddl)
        if (r)
            r = testsupport::consulta(db, s);
    return r;
}

// Names come back in upper case because the schema spells some in mixed case (EmpFax, mesfisco)
// and the caller compares them after toUpper(). A table that does not exist gives an empty list,
// since QSqlDatabase::record() then returns an empty record.
QStringList colunas(QSqlDatabase db, const QString& tabela)
{
    QStringList r;
    const QSqlRecord rec = db.record(tabela);
    for (int i = 0; i < rec.count(); ++i)
        r << rec.fieldName(i).toUpper();
    return r;
}

// The row count shows whether a repeated upgrade added a second version row; one is the expected
// answer after any number of runs.
int contaSetup(QSqlDatabase db)
{
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM setup"));
}

} // namespace

// The state of the oldest main databases, as the upgrade reads it.
EstadoPrincipal estadoAntigo()
{
    // Keys are table names in lower case and values are column names in upper case, the same form
    // the test below uses for today's schema. The lists must match the tables in criaAntiga(), and
    // conv and setup are left out because the old database has neither.
    return {
        {QStringLiteral("mainutilizadores"), {"UTILCOD", "UTILNOME", "UTILPASSW", "UTILPERM"}},
        {QStringLiteral("mainempresas"), {"EMPCOD", "EMPNOME"}},
        {QStringLiteral("mainempresa"),
         {"EMPCOD", "EMPNOME", "EMPEND1", "EMPEND2", "EMPEND3", "EMPCONTRIB", "EMPCONTRIBSS", "EMPCONSERV", "EMPCONSERVN",
          "EMPACTP", "EMPACTS", "EMPCAPSOC", "EMPTELEF1", "EMPTELEF2"}},
    };
}

// The position of the first statement that begins with the given text, or -1 for none. The
// comparison is case-sensitive, so callers spell keywords and names just as the upgrade writes
// them. Positions are compared with each other to check the order of statements.
int indiceDe(const QStringList& l, const QString& inicio)
{
    for (int i = 0; i < l.size(); ++i)
        if (l.at(i).startsWith(inicio))
            return i;
    return -1;
}

// Qt Test calls each _data slot first and then runs the slot of the same name once per row. The
// cases that touch a database open their own empty one, so none depends on what another left
// behind.
class TstEsquemaPrincipal : public QObject {
    Q_OBJECT

private slots:
    // The statements of each kind, SQL Server's among them (no server here to run them on).
    void instrucoes_data()
    {
        // altera is the start of a statement that widens a column, left empty where the kind has
        // none. adiciona ends in a space so that CAE cannot match a longer column name with the
        // same beginning.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("altera");
        QTest::addColumn<QString>("adiciona");
        QTest::newRow("sqlserver") << int(Dialecto::TipoBD::SQLServer) << "ALTER TABLE mainempresa ALTER COLUMN EMPNOME NVARCHAR(255)"
                                   << "ALTER TABLE mainempresa ADD CAE ";
        QTest::newRow("mysql") << int(Dialecto::TipoBD::MySQL) << "ALTER TABLE mainempresa MODIFY COLUMN EMPNOME VARCHAR(255)"
                               << "ALTER TABLE mainempresa ADD COLUMN CAE ";
        // SQLite has no statement that changes the type of an existing column, so this row expects
        // no widening and the test checks that neither server form appears.
        QTest::newRow("sqlite") << int(Dialecto::TipoBD::SQLite) << "" << "ALTER TABLE mainempresa ADD COLUMN CAE ";
    }
    void instrucoes()
    {
        QFETCH(int, tipo);
        QFETCH(QString, altera);
        QFETCH(QString, adiciona);
        const auto t = Dialecto::TipoBD(tipo);
        const auto l = instrucoesActualizacao(t, estadoAntigo());
        OVINTRA_VERIFICA(l);
        if (altera.isEmpty()) {
            QCOMPARE(indiceDe(*l, QStringLiteral("ALTER TABLE mainempresa ALTER")), -1);
            QCOMPARE(indiceDe(*l, QStringLiteral("ALTER TABLE mainempresa MODIFY")), -1);
        } else {
            // The widening is looked up first for the company name. The replace() calls below then
            // change altera itself: "ALTER TABLE mainempresa MODIFY COLUMN EMPNOME VARCHAR(255)"
            // becomes "ALTER TABLE mainutilizadores MODIFY COLUMN UTILPASSW VARCHAR(255)". After
            // this block altera no longer holds the row's value.
            QVERIFY2(indiceDe(*l, altera) >= 0, qPrintable(l->join(QLatin1Char('\n'))));
            // The password column is widened for its hash.
            QVERIFY(indiceDe(*l, altera.replace(QStringLiteral("mainempresa"), QStringLiteral("mainutilizadores"))
                                     .replace(QStringLiteral("EMPNOME"), QStringLiteral("UTILPASSW"))) >= 0);
        }
        // In order: wider columns, new columns (every one of today's), then the two tables.
        const int cae = indiceDe(*l, adiciona);
        // This must be checked before the order is. With cae at -1, any statement found at all
        // would pass the "> cae" comparisons below.
        QVERIFY2(cae >= 0, qPrintable(l->join(QLatin1Char('\n'))));
        // A copy of adiciona is changed on each turn, so the CAE text is still there to replace on
        // the next one. For EmpFax on MySQL the text sought is "ALTER TABLE mainempresa ADD COLUMN
        // EmpFax ".
        for (const char* c : {"EmpFax", "EmpReg", "CSF", "mesfisco"})
            QVERIFY(indiceDe(*l, QString(adiciona).replace(QStringLiteral("CAE"), QString::fromLatin1(c))) > cae);
        QVERIFY(indiceDe(*l, QStringLiteral("CREATE TABLE conv")) > cae);
        QVERIFY(indiceDe(*l, QStringLiteral("CREATE TABLE setup")) > cae);
        // EMPEND1 is already in the old table, and adding it again would fail on a real server.
        // Both spellings are tried because SQL Server writes ADD without COLUMN.
        QCOMPARE(indiceDe(*l, QStringLiteral("ALTER TABLE mainempresa ADD COLUMN EMPEND1")), -1);
        QCOMPARE(indiceDe(*l, QStringLiteral("ALTER TABLE mainempresa ADD EMPEND1")), -1);

        // A database of today's schema needs no statement at all on the file kind.
        EstadoPrincipal actual;
        // Today's schema is turned into the same form as estadoAntigo(), lower-case tables and
        // upper-case columns. With another case the upgrade could take existing columns for absent
        // ones.
        for (const Esquema::Tabela& tab : Esquema::tabelasPrincipal())
            actual.insert(tab.nome.toLower(), [&] {
                QStringList c;
                for (const QString& n : tab.nomesCampos())
                    c << n.toUpper();
                return c;
            }());
        const auto nada = instrucoesActualizacao(t, actual);
        QVERIFY(nada);
        // Only the file kind must give an empty list. The state holds column names but no widths,
        // so the server kinds may still repeat their widening statements.
        if (t == Dialecto::TipoBD::SQLite)
            QVERIFY(nada->isEmpty());
        // Holds for every kind: " ADD " with its spaces matches both ADD and ADD COLUMN, so no
        // column and no table may be created again.
        for (const QString& s : *nada)
            QVERIFY2(!s.contains(QLatin1String(" ADD ")) && !s.startsWith(QLatin1String("CREATE")), qPrintable(s));

        // Without the details table there is nothing to add columns to. The result must be a
        // failure whose message names the table, not a shorter list of statements.
        EstadoPrincipal semDetalhes = estadoAntigo();
        semDetalhes.remove(QStringLiteral("mainempresa"));
        const auto falta = instrucoesActualizacao(t, semDetalhes);
        QVERIFY(!falta);
        QVERIFY(falta.mensagem.contains(QStringLiteral("mainempresa")));
    }

    // An older main database gains every column and table of today's, keeps its rows and
    // records version 3; a second run changes nothing.
    void actualizaAntiga_data() { testsupport::linhasTiposBD(); }
    void actualizaAntiga()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QStringLiteral("principal"));
        QVERIFY(db.isOpen());
        Dialecto::registaColacao(db);
        OVINTRA_VERIFICA(criaAntiga(db));
        // The old database has no setup table, and that reads as version 0. Checking it here
        // proves that the version found later was written by the upgrade.
        QCOMPARE(versaoEsquemaPrincipal(db), 0);

        OVINTRA_VERIFICA(actualizaEsquemaPrincipal(db));
        QCOMPARE(versaoEsquemaPrincipal(db), Esquema::kVersaoPrincipal);
        QCOMPARE(contaSetup(db), 1);
        QVERIFY(testsupport::resposta(Dialecto::existeTabela(db, QStringLiteral("conv"))));
        // Each column of today's schema must be present, but extra ones do not fail the test. The
        // three names must exist in Esquema, since the pointer returned by tabela() is used
        // without a check.
        for (const char* t : {"mainutilizadores", "mainempresas", "mainempresa"}) {
            const QStringList tem = colunas(db, QString::fromLatin1(t));
            for (const QString& c : Esquema::tabela(QString::fromLatin1(t))->nomesCampos())
                QVERIFY2(tem.contains(c.toUpper()), qPrintable(QString::fromLatin1(t) + QLatin1Char('.') + c));
        }

        // Rows kept; the new columns take values, the password column takes a hash, the
        // taxpayer and telephone columns take nine-digit and longer numbers.
        auto q = testsupport::consulta(db, QStringLiteral("SELECT EMPNOME, EMPEND1, EMPCONTRIB FROM mainempresa WHERE EMPCOD = 1"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("Empresa Velha"));
        QCOMPARE(q->value(1).toString(), QStringLiteral("Rua A"));
        QCOMPARE(q->value(2).toLongLong(), 501234567LL);
        // The seven values follow the order of the placeholders. The name of 200 characters does
        // not fit the old VARCHAR(40), and 351912345678 is above 2147483647, the largest 32-bit
        // INTEGER, so the update depends on both columns having been widened.
        OVINTRA_EXECUTA(db,
                        QStringLiteral("UPDATE mainempresa SET CAE = ?, CSF = ?, mesfisco = ?, EmpReg = ?, "
                                       "EmpEmail = ?, EMPNOME = ?, EMPTELEF1 = ? WHERE EMPCOD = 1"),
                        {47190, 3085, 12, 2, QStringLiteral("geral@exemplo.pt"), QString(200, QLatin1Char('N')),
                         351912345678LL});
        // The hash is kept in a variable because the text read back must equal the text written; a
        // value cut to the old ten characters would show up in that comparison.
        const QString hash = Senhas::cria(QStringLiteral("nova"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE mainutilizadores SET UTILPASSW = ? WHERE UTILCOD = 1"), {hash});
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILCOD = 1")).toString(),
                 hash);
        q = testsupport::consulta(db, QStringLiteral("SELECT EMPNOME, EMPTELEF1 FROM mainempresa WHERE EMPCOD = 1"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        // A server that cuts long text without an error would leave fewer than 200 characters
        // here, so the length is checked as well as the success of the update.
        QCOMPARE(q->value(0).toString().size(), 200);
        QCOMPARE(q->value(1).toLongLong(), 351912345678LL);

        // The second run starts from a database that already has the columns, the tables and the
        // version row, so it must succeed without adding another row to setup.
        OVINTRA_VERIFICA(actualizaEsquemaPrincipal(db));
        QCOMPARE(contaSetup(db), 1);
        QCOMPARE(versaoEsquemaPrincipal(db), Esquema::kVersaoPrincipal);
    }

    // A database made today needs nothing.
    void actual_data() { testsupport::linhasTiposBD(); }
    void actual()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QStringLiteral("principal"));
        Dialecto::registaColacao(db);
        OVINTRA_VERIFICA(Esquema::criaEsquemaPrincipal(db));
        OVINTRA_VERIFICA(actualizaEsquemaPrincipal(db));
        QCOMPARE(versaoEsquemaPrincipal(db), Esquema::kVersaoPrincipal);
        // Both checks come after the upgrade, so they show the end state: one version row, whether
        // creation or upgrade wrote it.
        QCOMPARE(contaSetup(db), 1);
    }

    // A step that fails for another reason than "already there" stops the upgrade: no version.
    void passoFalhado_data() { testsupport::linhasTiposBD(); }
    void passoFalhado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QStringLiteral("principal"));
        Dialecto::registaColacao(db);
        OVINTRA_VERIFICA(criaAntiga(db));
        // Dropping the details table leaves the users and companies tables in place, the same
        // state that instrucoes() builds in memory as semDetalhes.
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE mainempresa"));
        const Resultado r = actualizaEsquemaPrincipal(db);
        QVERIFY(!r);
        QVERIFY(r.mensagem.contains(QStringLiteral("mainempresa")));
        // Version 0 and the absent setup table together show that the upgrade stopped before
        // recording anything, so a later run would still see an old database.
        QCOMPARE(versaoEsquemaPrincipal(db), 0);
        QVERIFY(!testsupport::resposta(Dialecto::existeTabela(db, QStringLiteral("setup"))));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstEsquemaPrincipal)

} // namespace tst_esquemaprincipal
#include "tst_esquemaprincipal.moc"
