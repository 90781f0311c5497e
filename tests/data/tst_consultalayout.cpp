// The runner of layouts' own statements on each database kind: statements that hide a write,
// a file or a second statement change nothing and write no file, whether the text check
// catches them or only the database's own guard; plain SELECTs with parameters still print.
// OVINTRA_USES_MARIADB
#include "data/ConsultaLayout.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/LayoutXml.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/Suites.h"

#include <QElapsedTimer>

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace tst_consultalayout {

using namespace Relatorios;

namespace {

// A database with a movements table of three rows and, on MariaDB, a stored function that
// empties it.
struct Base {
    explicit Base(const QString& tipo) : inst(tipo)
    {
        bd = inst.abreVazia(QStringLiteral("vrel901"), QStringLiteral("consulta"));
        ok = bd.isOpen() && testsupport::executa(bd, QStringLiteral("CREATE TABLE vrelmov (MV_COD INT, MV_VAL DOUBLE)"));
        for (int i = 1; ok && i <= 3; ++i)
            ok = testsupport::executa(bd, QStringLiteral("INSERT INTO vrelmov VALUES (?, ?)"), {i, 10.5 * i});
        if (ok && inst.servidor())
            ok = testsupport::executa(bd, QStringLiteral("CREATE FUNCTION apaga_mov() RETURNS INT MODIFIES SQL DATA "
                                                         "BEGIN DELETE FROM vrelmov; RETURN 1; END"));
    }
    int linhas() const { return testsupport::conta(bd, QStringLiteral("SELECT COUNT(*) FROM vrelmov")); }

    testsupport::InstalacaoTeste inst;
    QSqlDatabase bd;
    bool ok = false;
};

} // namespace

class TstConsultaLayout : public QObject {
    Q_OBJECT
private slots:
    // Each statement is refused by the runner; run past the text check, the database's guard
    // alone leaves the rows and writes no file ("%1" is a file in a fresh folder).
    void ataques_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("sql");
        // A stored function that writes looks like any function to the text check: only the
        // database's guard stops it.
        const QList<std::pair<const char*, const char*>> casos{
            {"with escondido", "WITH [a'] AS (SELECT 1 AS n) DELETE FROM vrelmov WHERE 1 = (SELECT n FROM [a'])"},
            {"apaga", "DELETE FROM vrelmov"},
            {"duas instrucoes", "SELECT MV_COD FROM vrelmov; DELETE FROM vrelmov"},
            {"commit e apaga", "SELECT 1; COMMIT; DELETE FROM vrelmov"},
            {"comentario executavel", "SELECT MV_COD FROM vrelmov /*!; DELETE FROM vrelmov */"},
            {"cardinal", "SELECT MV_COD FROM vrelmov # '\n; DELETE FROM vrelmov; -- '"},
            {"outfile", "SELECT MV_COD FROM vrelmov INTO OUTFILE '%1'"},
            {"outfile escondido", "SELECT MV_COD FROM vrelmov /*!INTO OUTFILE '%1' */"},
            {"outfile depois de barra", "SELECT 'a\\'' INTO OUTFILE '%1' -- '"},
            {"dumpfile", "SELECT MV_COD FROM vrelmov LIMIT 1 INTO DUMPFILE '%1'"},
            {"funcao que apaga", "SELECT apaga_mov() FROM vrelmov"},
            {"attach", "ATTACH DATABASE '%1' AS x"},
            {"vacuum into", "VACUUM INTO '%1'"},
        };
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (const auto& [nome, sql] : casos)
                QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome))) << t << QString::fromUtf8(sql);
    }
    void ataques()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, sql);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        QVERIFY(b.ok);
        QTemporaryDir pasta;
        const QString ficheiro = pasta.filePath(QStringLiteral("fuga.txt"));
        const QString instrucao = sql.contains(QLatin1String("%1")) ? sql.arg(ficheiro) : sql;

        ModBD::ConsultaLayout consulta(b.bd);
        QString erro;
        QVERIFY(!consulta.abre(instrucao, {}, &erro));
        if (!instrucao.contains(QLatin1String("apaga_mov")))
            QVERIFY2(erro.startsWith(QString::fromUtf8("Instrução do formato recusada: ")), qPrintable(erro));
        QCOMPARE(b.linhas(), 3);

        // What the statement could do had it got past the text check.
        if (consulta.abreSemVerificarTexto(instrucao, {}, &erro)) {
            QVariantList v;
            while (consulta.proxima(v, &erro)) {
            }
        }
        consulta.fecha();
        QCOMPARE(b.linhas(), 3);
        QVERIFY(!QFileInfo::exists(ficheiro));

        // The connection writes again once the statement is done.
        OVINTRA_EXECUTA(b.bd, QStringLiteral("DELETE FROM vrelmov WHERE MV_COD = 3"));
        QCOMPARE(b.linhas(), 2);
        QVERIFY(!QSqlDatabase::connectionNames().join(QLatin1Char(' ')).contains(QLatin1String("ovintra-formato")));
    }

    // Functions outside the harmless ones are refused in any case and quoting, and so is a
    // name of another database of the server; plain calls and WITH tables with columns pass.
    void funcoesEBases_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("palavra");   // empty: the statement runs
        const QList<std::tuple<const char*, const char*, const char*>> casos{
            {"load_file entre acentos", "SELECT `LOAD_FILE`('/etc/passwd')", "LOAD_FILE"},
            {"sleep entre acentos", "SELECT `SLEEP`(8)", "SLEEP"},
            {"benchmark entre aspas", "SELECT \"BENCHMARK\"(100000000, 1)", "BENCHMARK"},
            {"get_lock", "SELECT `get_lock`('x', 1)", "GET_LOCK"},
            {"funcao desconhecida", "SELECT sys_exec('id')", "sys_exec"},
            {"funcao com espaco", "SELECT user_defined /* */ (1)", "user_defined"},
            {"funcao de outra base", "SELECT tivorn . apaga(1)", "apaga"},
            {"randomblob", "SELECT randomblob(900000000)", "randomblob"},
            {"mysql.user", "SELECT User FROM mysql.user", "mysql"},
            {"mysql.user entre acentos", "SELECT 1 FROM `mysql`.`user`", "mysql"},
            {"base principal", "SELECT * FROM vrelmov JOIN tivorn.mainutilizadores u ON 1 = 1", "tivorn"},
            {"permitidas", "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3) "
                           "SELECT COUNT(*), SUM(m.MV_VAL), ROUND(MAX(m.MV_VAL), 1), COALESCE(NULL, 'a') "
                           "FROM vrelmov m, r WHERE m.MV_COD IN (1, 2, 3)", ""},
        };
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (const auto& [nome, sql, palavra] : casos) {
                // SQLite has no other database to name: a qualified name there is a table's.
                if (t == QLatin1String("sqlite")
                    && (QByteArray(nome).startsWith("mysql") || QByteArray(nome) == "base principal"))
                    continue;
                QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome)))
                    << t << QString::fromUtf8(sql) << QString::fromUtf8(palavra);
            }
    }
    void funcoesEBases()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, sql);
        QFETCH(QString, palavra);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        QVERIFY(b.ok);
        if (b.inst.servidor()) {   // the main database, with its users
            OVINTRA_EXECUTA(b.bd, QStringLiteral("CREATE DATABASE IF NOT EXISTS tivorn"));
            OVINTRA_EXECUTA(b.bd, QStringLiteral("CREATE TABLE IF NOT EXISTS tivorn.mainutilizadores (NOME VARCHAR(20))"));
        }
        ModBD::ConsultaLayout consulta(b.bd);
        QString erro;
        const bool abriu = consulta.abre(sql, {}, &erro);
        if (palavra.isEmpty()) {
            QVERIFY2(abriu, qPrintable(erro));
            QVariantList v;
            QVERIFY2(consulta.proxima(v, &erro), qPrintable(erro));
            QCOMPARE(v.value(0).toInt(), 9);
            return;
        }
        QVERIFY(!abriu);
        QVERIFY2(erro.startsWith(QString::fromUtf8("Instrução do formato recusada: ")) && erro.contains(palavra),
                 qPrintable(erro));
    }

    // On MariaDB the statement runs under the layouts' account: even past every check of the
    // text it cannot read the server's accounts, the main database or a file.
    void contaDosFormatos()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        Base b(QStringLiteral("mariadb"));
        QVERIFY(b.ok);
        if (ModMain::ctx().sUtilFormatosMySQL.isEmpty())
            QSKIP("this run made no layouts' account (OVINTRA_TEST_MYSQL_LAYOUT_USER)");
        OVINTRA_EXECUTA(b.bd, QStringLiteral("CREATE DATABASE IF NOT EXISTS tivorn"));
        OVINTRA_EXECUTA(b.bd, QStringLiteral("CREATE TABLE IF NOT EXISTS tivorn.mainutilizadores (NOME VARCHAR(20))"));
        OVINTRA_EXECUTA(b.bd, QStringLiteral("INSERT INTO tivorn.mainutilizadores VALUES ('admin')"));
        ModBD::ConsultaLayout consulta(b.bd);
        QString erro;
        for (const char* sql : {"SELECT User FROM mysql.user", "SELECT NOME FROM tivorn.mainutilizadores"}) {
            QVERIFY2(!consulta.abreSemVerificarTexto(QString::fromUtf8(sql), {}, &erro), sql);
            QVERIFY2(erro.contains(QLatin1String("denied"), Qt::CaseInsensitive), qPrintable(erro));
        }
        QVERIFY2(consulta.abreSemVerificarTexto(QStringLiteral("SELECT LOAD_FILE('/etc/passwd'), CURRENT_USER()"), {}, &erro),
                 qPrintable(erro));
        QVariantList v;
        QVERIFY2(consulta.proxima(v, &erro), qPrintable(erro));
        QVERIFY2(v.value(0).isNull(), qPrintable(v.value(0).toString().left(40)));
        QVERIFY2(v.value(1).toString().startsWith(ModMain::ctx().sUtilFormatosMySQL + QLatin1Char('@')),
                 qPrintable(v.value(1).toString()));
        consulta.fecha();
        // The company's own tables still read.
        QVERIFY2(consulta.abre(QStringLiteral("SELECT COUNT(*) FROM vrelmov"), {}, &erro), qPrintable(erro));
        QVERIFY(consulta.proxima(v, &erro));
        QCOMPARE(v.value(0).toInt(), 3);
    }

    // A statement that never ends stops at the time limit, and when the run is cancelled;
    // through the engine the message names the layout.
    void instrucaoSemFim_data() { testsupport::linhasTiposBD(); }
    void instrucaoSemFim()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        QVERIFY(b.ok);
        const QString semFim = b.inst.servidor()
            ? QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000) "
                             "SELECT COUNT(*) FROM r a, r b, r c, r d")
            : QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT COUNT(*) FROM r");
        {
            ModBD::ConsultaLayout consulta(b.bd);
            consulta.defineLimites(300, ModBD::ConsultaLayout::kMaxValor);
            QString erro;
            QElapsedTimer relogio;
            relogio.start();
            bool ok = consulta.abreSemVerificarTexto(semFim, {}, &erro);
            QVariantList v;
            while (ok && consulta.proxima(v, &erro)) {
            }
            QVERIFY2(relogio.elapsed() < 10000, qPrintable(QString::number(relogio.elapsed())));
            QVERIFY2(erro.contains(QLatin1String("tempo limite")), qPrintable(erro));
            QVERIFY(consulta.limiteAtingido());
        }
        if (!b.inst.servidor()) {   // cancelled while it runs
            ModBD::ConsultaLayout consulta(b.bd);
            QElapsedTimer relogio;
            relogio.start();
            consulta.defineInterrupcao([&relogio] { return relogio.elapsed() > 200; });
            QString erro;
            QVERIFY(!consulta.abre(semFim, {}, &erro));
            QCOMPARE(erro, mensagemInterrupcao());
            QVERIFY(relogio.elapsed() < 10000);
        }
        // Through the engine, with the layout's name.
        const QByteArray xml = R"(<relatorio nome="Sem fim">
  <dados><sql>SELECT 1 AS N</sql></dados>
  <seccao tipo="Detalhe" altura="250">
    <campo nome="FN" campo="N" x="0" y="0" largura="1000" altura="250"/>
  </seccao>
</relatorio>)";
        QString erro;
        auto r = LayoutXml::leTexto(xml, &erro);
        QVERIFY2(r, qPrintable(erro));
        MotorRelatorio motor(*r);
        auto executor = std::make_unique<ModBD::ConsultaLayout>(b.bd);
        executor->defineLimites(300, ModBD::ConsultaLayout::kMaxValor);
        FonteSql fonte(std::move(executor), semFim);
        QVERIFY(!motor.executa(fonte));
        QVERIFY2(motor.erro().contains(QLatin1String("\"Sem fim\"")) && motor.erro().contains(QLatin1String("tempo limite")),
                 qPrintable(motor.erro()));
        QCOMPARE(b.linhas(), 3);
    }

    // A value past the most one cell may hold ends the statement with a message.
    void valorEnorme_data() { testsupport::linhasTiposBD(); }
    void valorEnorme()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        QVERIFY(b.ok);
        const QString sql = b.inst.servidor() ? QStringLiteral("SELECT REPEAT('x', 3000000) FROM vrelmov")
                                              : QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                                                               "WHERE n < 3000) SELECT GROUP_CONCAT(printf('%1000d', n)) FROM r");
        ModBD::ConsultaLayout consulta(b.bd);
        consulta.defineLimites(ModBD::ConsultaLayout::kLimiteTempoMs, 1024 * 1024);
        QString erro;
        bool ok = consulta.abre(sql, {}, &erro);
        QVariantList v;
        while (ok && consulta.proxima(v, &erro)) {
        }
        QVERIFY2(erro.contains(QString::fromUtf8("tamanho máximo")), qPrintable(erro));
        QVERIFY(consulta.limiteAtingido());
    }

    // A layout's SELECT with parameters prints its rows, on each kind, also from a WITH and
    // with text that only looks like a write.
    void selectComParametros_data() { testsupport::linhasTiposBD(); }
    void selectComParametros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        QVERIFY(b.ok);
        const QByteArray xml = R"(<relatorio nome="Movimentos">
  <dados>
    <sql>WITH m AS (SELECT MV_COD, MV_VAL, 'DELETE; INTO' AS NOTA FROM vrelmov) -- a note: DROP TABLE
      SELECT MV_COD, MV_VAL, NOTA FROM m WHERE MV_COD &gt;= :minimo ORDER BY MV_COD;</sql>
    <parametro nome="minimo" tipo="numero"/>
  </dados>
  <seccao tipo="Detalhe" altura="250">
    <campo nome="FCod" campo="MV_COD" x="0" y="0" largura="1000" altura="250"/>
    <campo nome="FVal" campo="MV_VAL" formato="#,##0.00" x="1500" y="0" largura="1500" altura="250"/>
    <campo nome="FNota" campo="NOTA" x="3500" y="0" largura="3000" altura="250"/>
  </seccao>
</relatorio>)";
        QString erro;
        auto r = LayoutXml::leTexto(xml, &erro);
        QVERIFY2(r, qPrintable(erro));
        MotorRelatorio motor(*r);
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(b.bd), {}, {{QStringLiteral("MINIMO"), 2}});
        auto doc = motor.executa(fonte);
        QVERIFY2(doc, qPrintable(motor.erro()));
        const QStringList linhas = Exportacao::linhasTexto(*doc, 0);
        const QString texto = linhas.join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("21,00")) && texto.contains(QStringLiteral("31,50")), qPrintable(texto));
        QVERIFY(!texto.contains(QStringLiteral("10,50")));
        QVERIFY(texto.contains(QStringLiteral("DELETE; INTO")));
        QCOMPARE(b.linhas(), 3);
    }

    // On a server the statement runs on a connection of its own: a transaction the caller holds
    // open is neither committed nor disturbed by the read-only one.
    void transaccaoDoChamador()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        Base b(QStringLiteral("mariadb"));
        QVERIFY(b.ok);
        QVERIFY(b.bd.transaction());
        OVINTRA_EXECUTA(b.bd, QStringLiteral("INSERT INTO vrelmov VALUES (4, 42)"));
        {
            ModBD::ConsultaLayout consulta(b.bd);
            QString erro;
            QVERIFY2(consulta.abre(QStringLiteral("SELECT MV_COD FROM vrelmov ORDER BY MV_COD"), {}, &erro), qPrintable(erro));
            QVariantList v;
            int n = 0;
            while (consulta.proxima(v, &erro))
                ++n;
            QCOMPARE(n, 3);   // the caller's row is not committed
        }
        QCOMPARE(b.linhas(), 4);
        QVERIFY(b.bd.rollback());
        QCOMPARE(b.linhas(), 3);
    }

    // Many more rows than one batch of the server's cursor come whole and in order, each value
    // as the plain driver hands it: whole numbers, decimals, dates, texts longer than the first
    // buffer of their column, and Null; a parameter bound twice by name. Closed before its end,
    // the statement leaves the connection for the next.
    void linhasEmLotes_data() { testsupport::linhasTiposBD(); }
    void linhasEmLotes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        QVERIFY(b.ok);
        const QString sql = b.inst.servidor()
            ? QStringLiteral("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 39), "
                             "r(n) AS (SELECT a.n * 40 + b.n + 1 FROM d a, d b) "
                             "SELECT n, n / 8 AS oitavo, CAST(n AS CHAR) AS texto, DATE_ADD(DATE '2026-01-01', INTERVAL n DAY) AS dia, "
                             "CASE WHEN n % 7 = 0 THEN NULL ELSE n END AS nulo, REPEAT('x', n * 3) AS longo FROM r "
                             "WHERE n <= :ultima AND n < :ultima + 1 ORDER BY n")
            : QStringLiteral("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 39), "
                             "r(n) AS (SELECT a.n * 40 + b.n + 1 FROM d a, d b) "
                             "SELECT n, n / 8.0 AS oitavo, CAST(n AS TEXT) AS texto, date('2026-01-01', '+' || n || ' days') AS dia, "
                             "CASE WHEN n % 7 = 0 THEN NULL ELSE n END AS nulo, printf('%.*c', n * 3, 'x') AS longo FROM r "
                             "WHERE n <= :ultima AND n < :ultima + 1 ORDER BY n");
        const int total = 3 * ModBD::ConsultaLayout::kLinhasPorIda + 17;
        QSqlQuery simples(b.bd);
        QVERIFY(simples.exec(QString(sql).replace(QStringLiteral(":ultima"), QString::number(total))));
        ModBD::ConsultaLayout consulta(b.bd);
        QString erro;
        QVERIFY2(consulta.abre(sql, {{QStringLiteral("ULTIMA"), total}}, &erro), qPrintable(erro));
        QCOMPARE(consulta.colunas(), QStringList({"n", "oitavo", "texto", "dia", "nulo", "longo"}));
        QVariantList v;
        int n = 0;
        while (consulta.proxima(v, &erro)) {
            ++n;
            QVERIFY(simples.next());
            QCOMPARE(v.size(), 6);
            for (int c = 0; c < 6; ++c)
                QVERIFY2(v.at(c) == simples.value(c) && v.at(c).isNull() == simples.value(c).isNull(),
                         qPrintable(QStringLiteral("row %1, column %2: %3 against %4")
                                        .arg(n)
                                        .arg(c)
                                        .arg(v.at(c).toString().left(20), simples.value(c).toString().left(20))));
        }
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(n, total);
        QVERIFY(!simples.next());
        // Stopped after a few rows, then another statement on the same runner.
        QVERIFY2(consulta.abre(sql, {{QStringLiteral("ultima"), total}}, &erro), qPrintable(erro));
        QVERIFY(consulta.proxima(v, &erro));
        QVERIFY2(consulta.abre(QStringLiteral("SELECT COUNT(*) FROM vrelmov"), {}, &erro), qPrintable(erro));
        QVERIFY(consulta.proxima(v, &erro));
        QCOMPARE(v.value(0).toInt(), 3);
    }

    // The server connection lost while a report reads its rows (a node restarted behind a proxy):
    // the user is told so in Portuguese, never in the client library's English.
    void ligacaoPerdidaALer()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        Base b(QStringLiteral("mariadb"));
        QVERIFY(b.ok);
        const QString sql = QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < %1) "
                                           "SELECT n FROM r")
                                .arg(5 * ModBD::ConsultaLayout::kLinhasPorIda);
        ModBD::ConsultaLayout consulta(b.bd);
        QString erro;
        QVERIFY2(consulta.abre(sql, {}, &erro), qPrintable(erro));
        QVariantList v;
        QVERIFY2(consulta.proxima(v, &erro), qPrintable(erro));
        // Every other connection to the database is cut from a connection of its own.
        {
            QSqlDatabase matador = QSqlDatabase::cloneDatabase(b.bd, QStringLiteral("matador"));
            QVERIFY(matador.open());
            QSqlQuery q(matador);
            QVERIFY(q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                                          "AND DB = DATABASE()")));
            QList<qint64> ids;
            while (q.next())
                ids << q.value(0).toLongLong();
            QVERIFY(!ids.isEmpty());
            for (const qint64 id : std::as_const(ids))
                q.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
            q.finish();
            matador.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("matador"));
        while (consulta.proxima(v, &erro)) {
        }
        QVERIFY2(erro.contains(QString::fromUtf8("perdeu-se a ligação ao servidor")), qPrintable(erro));
        QVERIFY2(!erro.contains(QLatin1String("Lost connection"), Qt::CaseInsensitive)
                     && !erro.contains(QLatin1String("Unable to fetch"), Qt::CaseInsensitive),
                 qPrintable(erro));
    }

    // A layout's parameters are named without regard to case: a statement that spells one
    // name two ways gets the given value in both places.
    void parametroEmDuasGrafias_data() { testsupport::linhasTiposBD(); }
    void parametroEmDuasGrafias()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        QVERIFY(b.ok);
        ModBD::ConsultaLayout consulta(b.bd);
        QString erro;
        QVERIFY2(consulta.abre(QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_COD >= :Minimo AND MV_COD >= :minimo"),
                               {{QStringLiteral("MINIMO"), 2}}, &erro),
                 qPrintable(erro));
        QVariantList v;
        QVERIFY2(consulta.proxima(v, &erro), qPrintable(erro));
        QCOMPARE(v.value(0).toInt(), 2);
    }
};

OVINTRA_SUITE(TstConsultaLayout)

} // namespace tst_consultalayout
#include "tst_consultalayout.moc"
