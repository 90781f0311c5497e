// The dialect module: the statement pieces run on SQLite and MariaDB, and read right as SQL
// Server text. OVINTRA_USES_MARIADB
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoDdl.h"
#include "data/DialectoErros.h"
#include "data/DialectoColacao.h"
#include "data/DialectoLeitura.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "base/Campos.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace tst_dialecto {

using Dialecto::TipoBD;

// Exercises the Dialecto functions in two ways: as plain text or values with no database behind
// them, and by running the statements they build on a real database of the kind named by the test
// row. The tests with a `tipo` row open an installation of their own and get a fresh kv table from
// preparada, so nothing carries over from one to the next. Within one such test the steps do
// depend on each other, because later checks count on the rows that earlier ones left in kv.
class TstDialecto : public QObject {
    Q_OBJECT

    // A table of two columns on an empty database of the kind.
    static QSqlDatabase preparada(testsupport::InstalacaoTeste& inst, const QString& conexao)
    {
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_dialecto"), conexao);
        // SQLite keeps custom collations per connection, so this is done on the very connection
        // that will create and query kv, before its first statement.
        Dialecto::registaColacao(db);
        const TipoBD t = Dialecto::tipoDe(db);
        // The column types and the table suffix come from the dialect, so one CREATE TABLE text
        // serves the kinds under test. Only k is mandatory: later tests insert rows with k alone,
        // or with v as NULL, and count on that being accepted.
        testsupport::executa(db, QStringLiteral("CREATE TABLE kv (k %1 NOT NULL, v %2, n %3, PRIMARY KEY (k))%4")
                                     .arg(Dialecto::tipoColuna(t, Dialecto::TipoCampo::Texto, 50),
                                          Dialecto::tipoColuna(t, Dialecto::TipoCampo::Texto, 255, true),
                                          Dialecto::tipoColuna(t, Dialecto::TipoCampo::Numero), Dialecto::sufixoTabela(t)));
        return db;
    }

private slots:
    // Covers both routes to a database kind: the configured sConnect text, which is matched
    // without regard to case, and the Qt driver name of a connection.
    void tipos()
    {
        // Starts from a fresh context, since the loop below writes to sConnect in the shared one.
        ModMain::reiniciaContexto();
        const std::pair<const char*, TipoBD> casos[] = {
            {"Access", TipoBD::SQLite}, {"ACCESS", TipoBD::SQLite}, {"odbc", TipoBD::MySQL},
            {"Odbc", TipoBD::MySQL},    {"sql", TipoBD::SQLServer}, {"SQL", TipoBD::SQLServer},
        };
        for (const auto& [nome, tipo] : casos) {
            ModMain::ctx().sConnect = QString::fromLatin1(nome);
            QCOMPARE(tipoBDActual(), tipo);
        }
        // These connections are registered but never opened, so the kind has to come from the
        // connection's description and needs no server.
        QCOMPARE(tipoDe(QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("d1"))), TipoBD::MySQL);
        QCOMPARE(tipoDe(QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("d2"))), TipoBD::SQLServer);
        QCOMPARE(tipoDe(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("d3"))), TipoBD::SQLite);
        // The handles returned by addDatabase were temporaries and are gone by now. Qt warns when
        // a connection is removed while a handle to it is still alive.
        QSqlDatabase::removeDatabase(QStringLiteral("d1"));
        QSqlDatabase::removeDatabase(QStringLiteral("d2"));
        QSqlDatabase::removeDatabase(QStringLiteral("d3"));
    }

    void textoSqlServer()
    {
        const TipoBD s = TipoBD::SQLServer;
        QCOMPARE(Dialecto::primeiras(s, QStringLiteral("SELECT a FROM t ORDER BY a DESC"), 1),
                 QStringLiteral("SELECT TOP 1 a FROM t ORDER BY a DESC"));
        // SQL Server wants TOP after DISTINCT, so the word cannot simply be put behind SELECT. The
        // lower-case input also shows that the keywords are found in any case and kept as they
        // were written.
        QCOMPARE(Dialecto::primeiras(s, QStringLiteral("select distinct a FROM t"), 5),
                 QStringLiteral("select distinct TOP 5 a FROM t"));
        QCOMPARE(Dialecto::seNulo(s, QStringLiteral("a"), QStringLiteral("0")), QStringLiteral("ISNULL(a, 0)"));
        QCOMPARE(Dialecto::concatena(s, {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("(a + b)"));
        // SQL Server takes its row locks through a hint after the table name, so its
        // end-of-statement clause is empty. MySQL locks with FOR UPDATE at the end. Callers can
        // therefore append both pieces without asking for the kind.
        QCOMPARE(Dialecto::dicaBloqueio(s), QStringLiteral(" WITH (UPDLOCK, ROWLOCK)"));
        QCOMPARE(Dialecto::paraActualizar(s), QString());
        // The placeholders follow the order of the column list, so values are bound as chave,
        // dados. Key columns go into the ON condition and the remaining ones into UPDATE SET.
        // HOLDLOCK keeps the key range locked between the match and the insert, so two sessions
        // cannot both find the key absent, and SQL Server requires the closing semicolon after
        // MERGE.
        QCOMPARE(Dialecto::upsert(s, QStringLiteral("param"), {QStringLiteral("chave"), QStringLiteral("dados")},
                                  {QStringLiteral("chave")}),
                 QStringLiteral("MERGE INTO param WITH (HOLDLOCK) AS d USING (SELECT ? AS chave, ? AS dados) AS s ON "
                                "d.chave = s.chave WHEN MATCHED THEN UPDATE SET dados = s.dados WHEN NOT MATCHED THEN "
                                "INSERT (chave, dados) VALUES (s.chave, s.dados);"));
        QCOMPARE(Dialecto::sqlAdicionaColuna(s, QStringLiteral("vrelcabstk"), QStringLiteral("xCor"),
                                             QStringLiteral("NVARCHAR(10)")),
                 QStringLiteral("ALTER TABLE vrelcabstk ADD xCor NVARCHAR(10)"));
        QCOMPARE(Dialecto::citaIdentificador(s, QStringLiteral("xCampo")), QStringLiteral("[xCampo]"));
        QCOMPARE(Dialecto::tipoColunaUtilizador(s, 202, 30), QStringLiteral("NVARCHAR(30)"));
        QCOMPARE(Dialecto::tipoColunaUtilizador(TipoBD::MySQL, 5, 0), QStringLiteral("DECIMAL(19,7)"));
        // A type number that is not known gives an empty text instead of some default type, so a
        // caller has to check for empty before building a statement with it.
        QCOMPARE(Dialecto::tipoColunaUtilizador(s, 99, 0), QString());
        QCOMPARE(Dialecto::paraActualizar(TipoBD::MySQL), QStringLiteral(" FOR UPDATE"));
        QCOMPARE(Dialecto::primeiras(TipoBD::MySQL, QStringLiteral("SELECT a FROM t"), 1),
                 QStringLiteral("SELECT a FROM t LIMIT 1"));
        QSqlError e(QStringLiteral("[FreeTDS][SQL Server]There is already an object named 'param' in the database."),
                    QString(), QSqlError::StatementError, QStringLiteral("2714"));
        QVERIFY(Dialecto::erroJaExiste(e, s));
        QSqlError d(QStringLiteral("Violation of PRIMARY KEY constraint 'PK_param'."), QString(),
                    QSqlError::StatementError, QStringLiteral("2627"));
        QVERIFY(Dialecto::erroChaveDuplicada(d, s));
        // The two predicates must not overlap: a repeated key means that the row exists, not that
        // the table or column does.
        QVERIFY(!Dialecto::erroJaExiste(d, s));
    }

    // Failures are classified when they are made: a lock conflict (the whole transaction may
    // run again), a key clash (an insert may take another key) or any other, by each kind's
    // native code or text.
    void tiposFalha_data()
    {
        // The enums travel as int columns, which Qt Test handles without a metatype declaration;
        // tiposFalha casts them back.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("esperado");
        const int my = int(TipoBD::MySQL), ss = int(TipoBD::SQLServer), sl = int(TipoBD::SQLite);
        const int conflito = int(Resultado::Tipo::Conflito), chave = int(Resultado::Tipo::ChaveDuplicada),
                  geral = int(Resultado::Tipo::Geral);
        QTest::newRow("mysql deadlock") << my << "1213" << "Deadlock found when trying to get lock" << conflito;
        // The number 1205 turns up for MySQL here and for SQL Server below with different texts,
        // so a native code means something only together with the database kind.
        QTest::newRow("mysql espera") << my << "1205" << "Lock wait timeout exceeded; try restarting transaction"
                                      << conflito;
        QTest::newRow("mysql nó por preparar") << my << "1047" << "WSREP has not yet prepared node for application use"
                                               << conflito;
        QTest::newRow("mysql chave") << my << "1062" << "Duplicate entry '1' for key 'PRIMARY'" << chave;
        QTest::newRow("mysql outra") << my << "1146" << "Table 'vrel1.x' doesn't exist" << geral;
        QTest::newRow("sqlserver vítima") << ss << "1205" << "Transaction was deadlocked on lock resources" << conflito;
        QTest::newRow("sqlserver espera") << ss << "1222" << "Lock request time out period exceeded." << conflito;
        QTest::newRow("sqlserver chave") << ss << "2627" << "Violation of PRIMARY KEY constraint 'PK_x'." << chave;
        QTest::newRow("sqlserver índice único") << ss << "2601" << "Cannot insert duplicate key row" << chave;
        QTest::newRow("sqlserver outra") << ss << "208" << "Invalid object name 'x'." << geral;
        QTest::newRow("sqlite ocupada") << sl << "5" << "database is locked" << conflito;
        // With no native code to go by, the text alone has to identify the lock. The message also
        // carries extra words after "database is locked", so a comparison with the whole text
        // would miss it.
        QTest::newRow("sqlite ocupada sem código") << sl << "" << "database is locked Unable to begin transaction"
                                                   << conflito;
        QTest::newRow("sqlite chave") << sl << "2067" << "UNIQUE constraint failed: kv.k" << chave;
        QTest::newRow("sqlite outra") << sl << "1" << "no such table: x" << geral;
    }
    // Builds the error by hand from a code and a text, so deadlocks and timeouts are covered
    // without having to provoke them on a server.
    void tiposFalha()
    {
        QFETCH(int, tipo);
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        QFETCH(int, esperado);
        // The database's message goes in the second argument and the native code in the last; the
        // driver text stays empty, so the classification cannot lean on it.
        const QSqlError e(QString(), texto, QSqlError::StatementError, codigo);
        QCOMPARE(int(Dialecto::tipoFalha(e, TipoBD(tipo))), esperado);
        // erroConflito has to agree with tipoFalha on all the rows, the negative ones included,
        // because both answer whether the transaction may run again.
        QCOMPARE(Dialecto::erroConflito(e, TipoBD(tipo)), esperado == int(Resultado::Tipo::Conflito));
    }

    // A conflict (a lock, a deadlock, a cluster node not yet ready) reaches whoever shows the
    // failure in Portuguese, from any statement; another failure keeps its own text.
    void textoDaFalha_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("conflito");
        QTest::newRow("nó por preparar") << "QMYSQL" << "1047" << "WSREP has not yet prepared node for application use"
                                         << true;
        QTest::newRow("deadlock") << "QMYSQL" << "1213" << "Deadlock found when trying to get lock" << true;
        QTest::newRow("ocupada") << "QSQLITE" << "5" << "database is locked" << true;
        QTest::newRow("outra") << "QSQLITE" << "1" << "near \"x\": syntax error" << false;
    }
    // Follows an error through ModBD::falhaDe, which needs the connection to know the kind of
    // database; the connection is registered for its driver name and is not opened.
    void textoDaFalha()
    {
        QFETCH(QString, driver);
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        QFETCH(bool, conflito);
        // Two rows use the same driver and so the same connection name. That works because the
        // connection is removed at the end of the row.
        const QString nome = QStringLiteral("texto-falha-") + driver;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, nome);
            const QSqlError e(QString(), texto, QSqlError::StatementError, codigo);
            const Resultado r = ModBD::falhaDe(e, db);
            QVERIFY(!r);
            QCOMPARE(r.conflito(), conflito);
            if (conflito) {
                OVINTRA_SEM_TEXTO_MOTOR(r.mensagem);
                QVERIFY2(!r.mensagem.contains(QLatin1String("WSREP")), qPrintable(r.mensagem));
                // Putting the finished result through textoFalhaBD again must change nothing, so a
                // caller may translate a failure without knowing whether that was already done.
                QCOMPARE(r.mensagem, ModBD::textoFalhaBD(r, db));
                QVERIFY(r.mensagem.contains(QStringLiteral("Tente de novo")));
            } else {
                QCOMPARE(r.mensagem, texto);
            }
        }
        // Stands outside the inner block so that db has been destroyed before its connection is
        // removed.
        QSqlDatabase::removeDatabase(nome);
    }

    // The rows fix the rule for a name: ASCII letters, digits and underscore, no digit in front,
    // and 1 to 64 characters.
    void identificadores_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("valido");
        QTest::newRow("simples") << QStringLiteral("xCor") << true;
        QTest::newRow("sublinhado") << QStringLiteral("_x1") << true;
        // The longest accepted length, paired with the 65 of the next row so that an off-by-one in
        // the limit shows up.
        QTest::newRow("64") << QString(64, QLatin1Char('a')) << true;
        QTest::newRow("65") << QString(65, QLatin1Char('a')) << false;
        QTest::newRow("digito") << QStringLiteral("1x") << false;
        QTest::newRow("injeccao") << QStringLiteral("x; DROP TABLE vrelmov") << false;
        QTest::newRow("aspas") << QStringLiteral("x\"y") << false;
        // An accented letter is refused even though it is a letter to Unicode, so a check based on
        // QChar::isLetter alone would let this row through.
        QTest::newRow("acento") << QString::fromUtf8("xCódigo") << false;
        QTest::newRow("vazio") << QString() << false;
    }
    void identificadores()
    {
        QFETCH(QString, nome);
        QFETCH(bool, valido);
        QCOMPARE(Dialecto::identificadorValido(nome), valido);
        // Quoting refuses what validation refuses, by returning an empty text. An invalid name
        // therefore cannot get into a statement in quoted form.
        QCOMPARE(Dialecto::citaIdentificador(TipoBD::MySQL, nome).isEmpty(), !valido);
    }

    // The escape character is "!", so "!" itself has to be doubled. "50%_a!" is built as 50, then
    // !%, then !_, then a, then !!, and the unescaped % at the end makes it a "starts with"
    // search. With both flags set there is a % on either side, which makes it a "contains" search.
    void like()
    {
        QCOMPARE(Dialecto::padraoLike(QStringLiteral("50%_a!")), QStringLiteral("50!%!_a!!%"));
        QCOMPARE(Dialecto::padraoLike(QStringLiteral("ab"), true, true), QStringLiteral("%ab%"));
    }

    void comparaNomes()
    {
        // By code point "Á" comes after "B", so the comparisons with Bruno hold only if the accent
        // is dropped before ordering. Zero means equal once case and accents are ignored, not
        // identical.
        QCOMPARE(Dialecto::comparaNomes(QString::fromUtf8("Álvaro"), QStringLiteral("alvaro")), 0);
        QVERIFY(Dialecto::comparaNomes(QString::fromUtf8("Álvaro"), QStringLiteral("Bruno")) < 0);
        QVERIFY(Dialecto::comparaNomes(QStringLiteral("Bruno"), QString::fromUtf8("Álvaro")) > 0);
        // When one name is the beginning of the other, the shorter comes first.
        QVERIFY(Dialecto::comparaNomes(QStringLiteral("Ana"), QStringLiteral("ana maria")) < 0);
        QCOMPARE(Dialecto::comparaNomes(QString::fromUtf8("CONCEIÇÃO"), QString::fromUtf8("conceicao")), 0);
        // A decomposed accent counts as the plain letter too.
        QCOMPARE(Dialecto::comparaNomes(QString::fromUtf8("Jose\u0301"), QString::fromUtf8("JOSÉ")), 0);
    }

    // The pieces run on each real kind.
    void execucao_data() { testsupport::linhasTiposBD(); }
    void execucao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = preparada(inst, QStringLiteral("dx"));
        QVERIFY(db.isOpen());
        const TipoBD t = Dialecto::tipoDe(db);
        QCOMPARE(t, tipo == QLatin1String("sqlite") ? TipoBD::SQLite : TipoBD::MySQL);

        // Upsert inserts, then replaces.
        const QString up = Dialecto::upsert(t, QStringLiteral("kv"), {QStringLiteral("k"), QStringLiteral("v"),
                                                                      QStringLiteral("n")}, {QStringLiteral("k")});
        // The same key is written twice, so a plain INSERT would fail on the second round.
        // Afterwards one row is left, holding "dois".
        for (const char* v : {"um", "dois"})
            OVINTRA_EXECUTA(db, up, {QStringLiteral("a"), QString::fromLatin1(v), 1.5});
        auto l = testsupport::consulta(db, QStringLiteral("SELECT COUNT(*), MAX(v) FROM kv"));
        OVINTRA_VERIFICA(l);
        QVERIFY(l->next());
        QCOMPARE(l->value(0).toInt(), 1);
        QCOMPARE(l->value(1).toString(), QStringLiteral("dois"));

        // Several rows in one statement.
        QVariantList linhas;
        for (int i = 1; i <= 3; ++i)
            linhas << QStringLiteral("m%1").arg(i) << i * 0.5;
        // The values are one flat list, row after row: m1, 0.5, m2, 1.0, m3, 1.5. Their sum of 3.0
        // shows that the numbers landed in n and that the three rows went in.
        OVINTRA_EXECUTA(db, Dialecto::insercaoMultipla(QStringLiteral("kv"), {QStringLiteral("k"), QStringLiteral("n")}, 3),
                        linhas);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT SUM(n) FROM kv WHERE k LIKE 'm%'")).toDouble(), 3.0);
        // Without this the last key in descending order would be m3, and the first-row check
        // further down expects c.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM kv WHERE k LIKE 'm%'"));

        // Duplicate key and existing table are told apart: the statements run bare, for their
        // errors.
        QSqlQuery q(db);
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO kv (k, v) VALUES ('a', 'x')")));
        QVERIFY(Dialecto::erroChaveDuplicada(q.lastError(), t));
        QVERIFY(!Dialecto::erroJaExiste(q.lastError(), t));
        QVERIFY(!q.exec(QStringLiteral("CREATE TABLE kv (k INT)")));
        QVERIFY(Dialecto::erroJaExiste(q.lastError(), t));
        QVERIFY(!Dialecto::erroChaveDuplicada(q.lastError(), t));
        // Adding a column that is already there counts as "already exists" too, not just creating
        // a table again. Code that adds columns can then treat the repeat as done.
        QVERIFY(!q.exec(Dialecto::sqlAdicionaColuna(t, QStringLiteral("kv"), QStringLiteral("v"), QStringLiteral("INT"))));
        QVERIFY(Dialecto::erroJaExiste(q.lastError(), t));

        // Concatenation, null replacement, first rows, year and month, LIKE with escapes.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO kv (k, v) VALUES ('b', NULL), ('c', '50%')"));
        // A NULL operand would turn the whole concatenation into NULL, so v is replaced first. For
        // row b the pieces are b, "-", "?" because v is NULL, and "!" as the first value that is
        // not NULL after v and the literal NULL.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT %1 FROM kv WHERE k = 'b'")
                                            .arg(Dialecto::concatena(
                                                t, {QStringLiteral("k"), QStringLiteral("'-'"),
                                                    Dialecto::seNulo(t, QStringLiteral("v"), QStringLiteral("'?'")),
                                                    Dialecto::primeiroNaoNulo(t, {QStringLiteral("v"), QStringLiteral("NULL"),
                                                                                  QStringLiteral("'!'")})})))
                     .toString(),
                 QStringLiteral("b-?!"));
        // The keys are now a, b and c, so the descending order gives c, and the second next()
        // proves that the limit was applied.
        l = testsupport::consulta(db, Dialecto::primeiras(t, QStringLiteral("SELECT k FROM kv ORDER BY k DESC"), 1));
        OVINTRA_VERIFICA(l);
        QVERIFY(l->next());
        QCOMPARE(l->value(0).toString(), QStringLiteral("c"));
        QVERIFY(!l->next());
        // The date is bound twice because the expression for the year and the one for the month
        // each hold a placeholder of their own.
        l = testsupport::consulta(db, QStringLiteral("SELECT %1, %2").arg(Dialecto::ano(t, QStringLiteral("?")),
                                                                          Dialecto::mes(t, QStringLiteral("?"))),
                                  {QDate(2024, 3, 9), QDate(2024, 3, 9)});
        OVINTRA_VERIFICA(l);
        QVERIFY(l->next());
        QCOMPARE(l->value(0).toInt(), 2024);
        QCOMPARE(l->value(1).toInt(), 3);
        // The pattern becomes "50!%%": a literal percent sign, then anything. Only row c, whose v
        // is "50%", matches. The ESCAPE clause must go with the pattern, otherwise "!" would be
        // searched for as an ordinary character.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM kv WHERE v LIKE ?") + Dialecto::clausulaEscape(),
                                    {Dialecto::padraoLike(QStringLiteral("50%"))}),
                 1);
        // Left unescaped, "5_%" would match "50%" through its wildcards. Escaped, it asks for a
        // real underscore, so the count is 0.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM kv WHERE v LIKE ?") + Dialecto::clausulaEscape(),
                                    {Dialecto::padraoLike(QStringLiteral("5_%"))}),
                 0);

        // A quoted identifier works as a column name.
        const QString col = Dialecto::citaIdentificador(db, QStringLiteral("xNota"));
        // The quoted form is passed to sqlAdicionaColuna and then used in the UPDATE. If the
        // quotes became part of the name or changed it, the second statement would not find the
        // column.
        OVINTRA_EXECUTA(db, Dialecto::sqlAdicionaColuna(t, QStringLiteral("kv"), col, Dialecto::tipoColunaUtilizador(t, 202, 20)));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE kv SET %1 = 'x'").arg(col));
    }

    // Rows read straight from the client library give what QSqlQuery gives through the field
    // readers: Nulls, numbers, numbers kept as text, texts, dates, keys; the values are bound
    // as corre binds them (a date compares as the stored dates do, a text with a quote stays a
    // text). A failed statement and a wrong count of values fail with the error, and a reading
    // left half way leaves the connection free for the next statement.
    // A long read's page cache on SQLite: as large as the file (and a tenth), within its limit,
    // never smaller than it was, and back to its former size when the read ends; the other
    // kinds keep their own.
    void cacheDaLeitura_data() { testsupport::linhasTiposBD(); }
    void cacheDaLeitura()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = preparada(inst, QStringLiteral("cl"));
        if (Dialecto::tipoDe(db) != TipoBD::SQLite) {
            QCOMPARE(Dialecto::CacheDaLeitura(db, 512).kib(), 0);
            return;
        }
        // SQLite reports this setting in two units: a negative figure is a size in KiB and a
        // positive one a number of pages. The checks below depend on the sign.
        const auto cache = [&db] { return testsupport::valor(db, QStringLiteral("PRAGMA cache_size")).toLongLong(); };
        const auto kibFicheiro = [&db] {
            return testsupport::valor(db, QStringLiteral("PRAGMA page_count")).toLongLong()
                 * testsupport::valor(db, QStringLiteral("PRAGMA page_size")).toLongLong() / 1024;
        };
        // 400 rows with 200 characters in v make some 80,000 bytes of text alone, which puts the
        // file well above the 40 KiB asked for below.
        for (int i = 0; i < 400; ++i)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO kv (k, v, n) VALUES (?, ?, ?)"),
                            {QString::number(i), QString(200, QLatin1Char('x')), i});
        const qint64 ficheiro = kibFicheiro();
        // The file has to be clearly larger than the small caches set further down, otherwise they
        // would have no reason to grow and the checks would prove nothing.
        QVERIFY(ficheiro > 40);
        // The connection's own cache (128 MiB) holds the file already: it stays.
        {
            Dialecto::CacheDaLeitura c(db, 512);
            QCOMPARE(c.kib(), -cache());
            QCOMPARE(cache(), qint64(-131072));
        }
        // A small cache grows to the file; the limit bounds it; the former size comes back.
        OVINTRA_EXECUTA(db, QStringLiteral("PRAGMA cache_size = 2"));
        {
            Dialecto::CacheDaLeitura c(db, 512);
            // The tenth is an integer division, repeated here in the same form so that the
            // rounding agrees: a file of 125 KiB gives 125 + 12 = 137.
            QCOMPARE(c.kib(), ficheiro + ficheiro / 10);
            QCOMPARE(cache(), -(ficheiro + ficheiro / 10));
        }
        // The setting comes back as 2 pages, not as an equivalent negative size in KiB, so the
        // former value has to be kept exactly as SQLite reported it.
        QCOMPARE(cache(), qint64(2));
        OVINTRA_EXECUTA(db, QStringLiteral("PRAGMA cache_size = -8"));
        {
            // A limit of 0 leaves no room to grow, yet the cache stays at its 8 KiB: the limit
            // holds back growth and does not shrink what the connection already had.
            Dialecto::CacheDaLeitura c(db, 0);
            QCOMPARE(c.kib(), qint64(8));
            QCOMPARE(cache(), qint64(-8));
        }
        QCOMPARE(cache(), qint64(-8));
    }

    void leitura_data() { testsupport::linhasTiposBD(); }
    // Walks a QSqlQuery and a Dialecto::Leitura over the same statement in step and compares them
    // field by field, with the Campos readers as the reference. It then checks the failures, an
    // abandoned reading and the interleaved mode on the same five rows.
    void leitura()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = preparada(inst, QStringLiteral("dl"));
        const TipoBD t = Dialecto::tipoDe(db);
        using Dialecto::TipoCampo;
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE lt (k %1 NOT NULL, t %2, n %3, i %4, d %5, PRIMARY KEY (k))%6")
                                .arg(Dialecto::tipoColuna(t, TipoCampo::Chave), Dialecto::tipoColuna(t, TipoCampo::Texto, 50),
                                     Dialecto::tipoColuna(t, TipoCampo::Numero), Dialecto::tipoColuna(t, TipoCampo::Inteiro),
                                     Dialecto::tipoColuna(t, TipoCampo::Data), Dialecto::sufixoTabela(t)));
        const QString insere = QStringLiteral("INSERT INTO lt (k, t, n, i, d) VALUES (?, ?, ?, ?, ?)");
        // The rows are picked for their conversions: a text that begins with a number, a row of
        // NULLs, a text with a leading space and a negative number, a quote with an accented
        // letter, and an empty text, which must not be taken for NULL.
        OVINTRA_EXECUTA(db, insere, {1, QStringLiteral("12abc"), 1234.5678, 7, QDate(2024, 3, 5)});
        OVINTRA_EXECUTA(db, insere, {2, QVariant(), QVariant(), QVariant(), QVariant()});
        OVINTRA_EXECUTA(db, insere, {3, QStringLiteral(" -3.25x"), -0.5, -2, QDate(2023, 12, 31)});
        OVINTRA_EXECUTA(db, insere, {4, QStringLiteral("d'Ávila"), 100, 0, QDate(2024, 1, 1)});
        OVINTRA_EXECUTA(db, insere, {5, QStringLiteral(""), 0.1 + 0.2, 1, QDate(2022, 6, 30)});

        // Rows 1 to 4 pass. Row 3 lies exactly on the date bound, so it would be lost if the bound
        // date were written differently from the stored ones. Row 2 enters through IS NULL, row 5
        // is too old, and 99 matches no key but gives the statement a second value of another
        // type.
        const QString sql = QStringLiteral("SELECT k, t, n, i, d FROM lt WHERE (d >= ? OR d IS NULL) AND k <> ? ORDER BY k");
        const QVariantList valores{QDate(2023, 12, 31), 99};
        // QSqlQuery holds all its rows before the reading starts (a server's connection sends
        // one statement's rows at a time).
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Asks for decimals as doubles, so that both sides of the comparison start from the same
        // kind of number.
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        QVERIFY(Dialecto::corre(q, sql, valores));
        Dialecto::Leitura l(db);
        QVERIFY2(l.executa(sql, valores), qPrintable(l.erro().text()));
        int linhas = 0;
        while (q.next()) {
            // q sets the pace and l must have a row whenever q does. The proxima() that has to
            // fail after the loop covers the opposite case, a row too many.
            QVERIFY(l.proxima());
            ++linhas;
            for (int c = 0; c < 5; ++c) {
                const QVariant v = q.value(c);
                const QString onde = QStringLiteral("linha %1, coluna %2").arg(linhas).arg(c);
                QVERIFY2(l.nulo(c) == v.isNull(), qPrintable(onde));
                QVERIFY2(l.numero(c) == Campos::valorNumerico(v), qPrintable(onde));
                QVERIFY2(l.texto(c) == Campos::textoDeCampo(v), qPrintable(onde));
                QVERIFY2(l.data(c) == Campos::dataDeCampo(v), qPrintable(onde));
                // Compared without a text made of it: equal to its own text only.
                QVERIFY2(l.textoIgual(c, Campos::textoDeCampo(v)), qPrintable(onde));
                // A longer text that begins with the field's own must not pass as equal, and the
                // added letter takes more than one byte in UTF-8.
                QVERIFY2(!l.textoIgual(c, Campos::textoDeCampo(v) + QStringLiteral("Á")), qPrintable(onde));
                // Equality here is exact, unlike in comparaNomes: row 4 holds "d'Ávila" and must
                // differ from the same name without its accent.
                QVERIFY2(!l.textoIgual(c, QStringLiteral("d'Avila")), qPrintable(onde));
            }
            QCOMPARE(l.valor(0), q.value(0));
            QCOMPARE(l.inteiro(3), Campos::codigoDeCampo(q.value(3)));
        }
        QVERIFY(!l.proxima());
        // proxima() returns false at the end of the rows and on a failure alike, so erro() is what
        // tells a complete reading from a broken one.
        QVERIFY(!l.erro().isValid());
        QCOMPARE(linhas, 4);

        // A text with a quote bound as a value.
        QVERIFY(l.executa(QStringLiteral("SELECT k FROM lt WHERE t = ?"), {QStringLiteral("d'Ávila")}));
        QVERIFY(l.proxima());
        QCOMPARE(l.inteiro(0), 4);
        QVERIFY(!l.proxima());

        // One placeholder and two values. The call must fail and report an error instead of
        // dropping the extra value.
        QVERIFY(!l.executa(QStringLiteral("SELECT k FROM lt WHERE k = ?"), {1, 2}));
        QVERIFY(l.erro().isValid());
        QVERIFY(!l.executa(QStringLiteral("SELECT nada FROM lt"), {}));
        QVERIFY(!l.erro().databaseText().isEmpty());

        // Left after its first row, then the connection goes on.
        {
            Dialecto::Leitura meia(db);
            QVERIFY(meia.executa(QStringLiteral("SELECT k FROM lt ORDER BY k"), {}));
            QVERIFY(meia.proxima());
        }
        // With a result still pending, a MySQL connection refuses further statements, so this
        // count succeeds only if destroying meia cleared the rows it had not read. It counts all
        // five rows because it has no filter.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM lt")), 5);

        // The reading that leaves the connection free (a server's cursor, two rows a round
        // trip): the same values, with other statements on the connection between its rows.
        {
            QVERIFY(Dialecto::corre(q, sql, valores));
            // Four rows at two a round trip make the reading cross from one batch to the next,
            // which a larger size would leave untested.
            Dialecto::Leitura intercalada(db, 2);
            QVERIFY2(intercalada.executa(sql, valores), qPrintable(intercalada.erro().text()));
            int n = 0;
            while (q.next()) {
                QVERIFY2(intercalada.proxima(), qPrintable(intercalada.erro().text()));
                ++n;
                for (int c = 0; c < 5; ++c) {
                    const QVariant v = q.value(c);
                    const QString onde = QStringLiteral("linha %1, coluna %2").arg(n).arg(c);
                    QVERIFY2(intercalada.nulo(c) == v.isNull(), qPrintable(onde));
                    QVERIFY2(intercalada.numero(c) == Campos::valorNumerico(v), qPrintable(onde));
                    QVERIFY2(intercalada.texto(c) == Campos::textoDeCampo(v), qPrintable(onde));
                    QVERIFY2(intercalada.data(c) == Campos::dataDeCampo(v), qPrintable(onde));
                }
                // Runs while intercalada still has its cursor open, on the same connection. The
                // following turn of the loop then proves that the cursor kept its place.
                QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM lt")), 5);
            }
            QVERIFY(!intercalada.proxima());
            QVERIFY(!intercalada.erro().isValid());
            QCOMPARE(n, 4);
        }
    }

    // A write transaction commits on confirma() and rolls back when it goes out of scope.
    void transacao_data() { testsupport::linhasTiposBD(); }
    void transacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = preparada(inst, QStringLiteral("dt"));
        {
            // No confirma() in this block, so the insert is undone when tr is destroyed. The next
            // block opens a second transaction on the same connection, which needs the first to
            // have ended.
            Dialecto::Transacao tr(db);
            QVERIFY2(tr.activa(), qPrintable(tr.erro()));
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO kv (k) VALUES ('perdida')"));
        }
        {
            Dialecto::Transacao tr(db);
            // The order of the pieces matters: the hint follows the table name, primeiras then
            // adds its limit, and FOR UPDATE comes last because MySQL accepts it only after LIMIT.
            OVINTRA_EXECUTA(db, Dialecto::primeiras(Dialecto::tipoDe(db),
                                                    QStringLiteral("SELECT k FROM kv") + Dialecto::dicaBloqueio(Dialecto::tipoDe(db)), 1)
                                    + Dialecto::paraActualizar(Dialecto::tipoDe(db)));
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO kv (k) VALUES ('guardada')"));
            QVERIFY2(tr.confirma(), qPrintable(tr.erro()));
        }
        auto q = testsupport::consulta(db, QStringLiteral("SELECT k FROM kv"));
        OVINTRA_VERIFICA(q);
        QStringList ks;
        while (q->next())
            ks << q->value(0).toString();
        // "perdida" missing and "guardada" present in one list covers both the rollback and the
        // commit.
        QCOMPARE(ks, QStringList{QStringLiteral("guardada")});
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstDialecto)

} // namespace tst_dialecto
#include "tst_dialecto.moc"
