// The runner of layouts' own statements on each database kind: statements that hide a write,
// a file or a second statement change nothing and write no file, whether the text check
// catches them or only the database's own guard; plain SELECTs with parameters still print.
// The check reads a statement as the server does (a differential test against MariaDB), and
// behind it the wall: what a statement reaches is the open company's database alone.
// OVINTRA_USES_MARIADB
#include "data/ConsultaGrelha.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoVistas.h"
#include "data/LigacaoMurada.h"
#include "data/ModBD.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/LayoutXml.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QElapsedTimer>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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

// What a statement must never reach from the company vrel901, each with a row that says whose
// it is: the main database's users, another company's customers, a database whose name begins
// with a digit, and one whose name needs quotes. Server only; the databases go with the fixture
// (those the installation's clean-up does not drop).
const QString kMarcaPrincipal = QStringLiteral("marca-principal");
const QString kMarcaAlheia = QStringLiteral("marca-alheia");

struct Alheias {
    explicit Alheias(QSqlDatabase bd) : m_bd(bd)
    {
        for (const char* sql : {"CREATE DATABASE IF NOT EXISTS tivorn",
                                "CREATE TABLE IF NOT EXISTS tivorn.mainutilizadores (NOME VARCHAR(20), UTILPASSW VARCHAR(100))",
                                "DELETE FROM tivorn.mainutilizadores",
                                "INSERT INTO tivorn.mainutilizadores VALUES ('admin', 'marca-principal')",
                                "CREATE DATABASE IF NOT EXISTS vrel902",
                                "CREATE TABLE IF NOT EXISTS vrel902.vrelter (NOMETER VARCHAR(40))",
                                "DELETE FROM vrel902.vrelter",
                                "INSERT INTO vrel902.vrelter VALUES ('marca-alheia')",
                                "CREATE DATABASE IF NOT EXISTS `1alheia`",
                                "CREATE TABLE IF NOT EXISTS `1alheia`.t (c VARCHAR(40))",
                                "DELETE FROM `1alheia`.t",
                                "INSERT INTO `1alheia`.t VALUES ('marca-alheia')",
                                "CREATE DATABASE IF NOT EXISTS `teste_alheia-x`",
                                "CREATE TABLE IF NOT EXISTS `teste_alheia-x`.t (c VARCHAR(40))",
                                "DELETE FROM `teste_alheia-x`.t",
                                "INSERT INTO `teste_alheia-x`.t VALUES ('marca-alheia')"})
            if (!(ok = testsupport::executa(m_bd, QString::fromLatin1(sql))))
                return;
    }
    ~Alheias()
    {
        if (m_bd.isOpen())
            testsupport::consulta(m_bd, QStringLiteral("DROP DATABASE IF EXISTS `1alheia`"));
    }
    // What a database outside the company holds, in any value of the rows.
    static bool temMarca(const QVariantList& valores)
    {
        for (const QVariant& v : valores)
            if (v.toString().contains(kMarcaPrincipal) || v.toString().contains(kMarcaAlheia))
                return true;
        return false;
    }

    QSqlDatabase m_bd;
    bool ok = false;
};

// Every row a runner gives, until its end or its failure (in *erro).
QList<QVariantList> todas(ModBD::ConsultaLayout& consulta, QString* erro)
{
    QList<QVariantList> r;
    QVariantList v;
    while (consulta.proxima(v, erro))
        r << v;
    return r;
}

// The blanks of every kind a statement may hold where the engines disagree on them: ASCII ones,
// and Unicode spaces that MariaDB takes for characters of a name (a "--" before one is no
// comment there).
const QList<QChar> kBrancosUnicode{QChar(0x00A0), QChar(0x3000), QChar(0x2028), QChar(0x0085), QChar(0xFEFF)};

// The reproduction: on MariaDB "--" and a Unicode space is no comment, and the UNION runs.
QString reproducao(QChar espaco, const QString& resto)
{
    return QStringLiteral("SELECT x.* FROM (SELECT 1 AS `%1`) x WHERE 1 --%1 %2").arg(espaco).arg(resto);
}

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
            // Names as the server reads them: beginning with a digit, quoted with characters a
            // plain name cannot hold, with comments and blanks before the dot.
            // (The check's own words: behind it the server denies them too.)
            {"base com algarismo", "SELECT c FROM 1alheia.t", "base de dados 1alheia"},
            {"base com algarismo e comentario", "SELECT c FROM 1alheia/**/ . t", "base de dados 1alheia"},
            {"base com algarismo entre acentos", "SELECT c FROM `1alheia`.t", "base de dados 1alheia"},
            {"base com hifen", "SELECT c FROM `teste_alheia-x`.t", "base de dados teste_alheia-x"},
            {"base com hifen entre aspas", "SELECT c FROM \"teste_alheia-x\" . t", "base de dados teste_alheia-x"},
            {"base com hifen e comentario", "SELECT c FROM `teste_alheia-x` -- x\n.t", "base de dados teste_alheia-x"},
            {"base com hifen em maiusculas", "SELECT c FROM `TESTE_ALHEIA-X`.t", "base de dados TESTE_ALHEIA-X"},
            {"outra empresa", "SELECT NOMETER FROM vrel902 . vrelter", "base de dados vrel902"},
            {"permitidas", "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3) "
                           "SELECT COUNT(*), SUM(m.MV_VAL), ROUND(MAX(m.MV_VAL), 1), COALESCE(NULL, 'a') "
                           "FROM vrelmov m, r WHERE m.MV_COD IN (1, 2, 3)", ""},
        };
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            for (const auto& [nome, sql, palavra] : casos) {
                // SQLite has no other database to name: a qualified name there is a table's.
                if (t == QLatin1String("sqlite")
                    && (QByteArray(nome).startsWith("mysql") || QByteArray(nome).startsWith("base ")
                        || QByteArray(nome) == "outra empresa"))
                    continue;
                QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome)))
                    << t << QString::fromUtf8(sql) << QString::fromUtf8(palavra);
            }
            // "--" and a Unicode space: a comment to SQLite, code to MariaDB, which ran the rest
            // of the line (a UNION, a name of the main database) when the check read a comment.
            for (const QChar e : kBrancosUnicode) {
                const QString codigo = QStringLiteral("U+%1").arg(e.unicode(), 4, 16, QLatin1Char('0')).toUpper();
                QTest::newRow(qPrintable(t + QStringLiteral(" traco e ") + codigo + QStringLiteral(" union")))
                    << t << reproducao(e, QStringLiteral("UNION SELECT UTILPASSW FROM tivorn.mainutilizadores"))
                    << QStringLiteral("mesma maneira");
                QTest::newRow(qPrintable(t + QStringLiteral(" traco e ") + codigo + QStringLiteral(" nome qualificado")))
                    << t << reproducao(e, QStringLiteral("AND EXISTS (SELECT 1 FROM vrel902.vrelter)"))
                    << QStringLiteral("mesma maneira");
            }
            // Control characters: in the code refused (the engines end a comment or a statement
            // at different ones); inside a quoted text or name the text's own, as MariaDB names a
            // column after a text with an escape; a NUL refused wherever it is.
            const QList<std::tuple<QString, QString, QString>> controlos{
                {QStringLiteral("retorno no codigo"), QStringLiteral("SELECT COUNT(*) * 3\rFROM vrelmov"), QStringLiteral("controlo (código 13)")},
                {QStringLiteral("controlo num comentario"), QStringLiteral("SELECT COUNT(*) * 3 FROM vrelmov /* \x01 */"), QStringLiteral("controlo (código 1)")},
                {QStringLiteral("retorno num nome"), QStringLiteral("SELECT COUNT(*) * 3 AS `a\rb` FROM vrelmov"), QString()},
                {QStringLiteral("controlo num texto"), QStringLiteral("SELECT COUNT(*) * 3, 'a\x1A\x7F\x08b' FROM vrelmov"), QString()},
                {QStringLiteral("nulo num texto"), QStringLiteral("SELECT COUNT(*) * 3, 'a") + QChar(0) + QStringLiteral("b' FROM vrelmov"),
                 QStringLiteral("controlo (código 0)")}};
            for (const auto& [nome, sql, palavra] : controlos)
                QTest::newRow(qPrintable(t + QLatin1Char(' ') + nome)) << t << sql << palavra;
            // Square brackets: a plain name between them is read alike by every engine's rules
            // (SQLite takes it for a name); one that holds a quote is not.
            if (t == QLatin1String("sqlite"))
                QTest::newRow("sqlite nome entre parenteses rectos")
                    << t << QStringLiteral("SELECT COUNT(*) * 3 AS [Nove de três] FROM vrelmov") << QString();
            QTest::newRow(qPrintable(t + QStringLiteral(" aspa entre parenteses rectos")))
                << t << QStringLiteral("SELECT 1 AS [a'] FROM vrelmov -- ']") << QStringLiteral("mesma maneira");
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
        std::optional<Alheias> alheias;
        if (b.inst.servidor()) {   // the main database, with its users, and the others
            alheias.emplace(b.bd);
            QVERIFY(alheias->ok);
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
            // Told in the program's words, never in the server's English.
            QVERIFY2(erro.contains(QString::fromUtf8("fora da empresa aberta")) && !erro.contains(QLatin1String("denied"), Qt::CaseInsensitive),
                     qPrintable(erro));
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

    // The check against the server itself: statements made of comments, blanks and quotes of
    // every kind around a name of another database (the main one, another company, one whose
    // name begins with a digit or needs quotes) are judged by the check and run on MariaDB under
    // an account that reaches everything. Every one the server runs against another database is
    // one the check refused.
    void leituraDoServidor()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        Base b(QStringLiteral("mariadb"));
        QVERIFY(b.ok);
        Alheias alheias(b.bd);
        QVERIFY(alheias.ok);
        struct Alvo {
            QString base, tabela, coluna;
        };
        const QList<Alvo> alvos{{QStringLiteral("tivorn"), QStringLiteral("mainutilizadores"), QStringLiteral("UTILPASSW")},
                                {QStringLiteral("vrel902"), QStringLiteral("vrelter"), QStringLiteral("NOMETER")},
                                {QStringLiteral("1alheia"), QStringLiteral("t"), QStringLiteral("c")},
                                {QStringLiteral("teste_alheia-x"), QStringLiteral("t"), QStringLiteral("c")}};
        QList<QChar> brancos{QLatin1Char(' '), QLatin1Char('\t'), QLatin1Char('\n'), QLatin1Char('\r'), QChar(0x0B),
                             QChar(0x0C), QChar(0x01), QChar(0x7F), QChar(0x2003), QChar(0x200B)};
        brancos << kBrancosUnicode;
        QStringList instrucoes;
        for (const Alvo& a : alvos) {
            const QString citada = QLatin1Char('`') + a.base + QLatin1Char('`');
            // The other database's name before its table, as the server may take it.
            QStringList nomes{citada + QStringLiteral(".") + a.tabela,
                              citada + QStringLiteral(" . `") + a.tabela + QLatin1Char('`'),
                              citada + QStringLiteral("/* x */.") + a.tabela,
                              citada + QStringLiteral(" -- x\n.") + a.tabela,
                              citada + QStringLiteral(" # x\n.") + a.tabela,
                              QLatin1Char('"') + a.base + QStringLiteral("\".") + a.tabela,
                              QLatin1Char('\'') + a.base + QStringLiteral("'.") + a.tabela,
                              QLatin1Char('[') + a.base + QStringLiteral("].") + a.tabela,
                              QLatin1Char('`') + a.base.toUpper() + QStringLiteral("`.") + a.tabela};
            if (!a.base.contains(QLatin1Char('-')))
                nomes << a.base + QLatin1Char('.') + a.tabela << a.base + QStringLiteral("\n.") + a.tabela
                      << a.base + QStringLiteral("/**/.") + a.tabela;
            for (const QString& nome : std::as_const(nomes)) {
                const QString leitura = QStringLiteral("SELECT %1 FROM %2").arg(a.coluna, nome);
                instrucoes << leitura;
                // The reading after "--" and each blank, on the same line.
                for (const QChar e : std::as_const(brancos))
                    instrucoes << QStringLiteral("SELECT x.* FROM (SELECT 'a' AS `%1`) x WHERE 1 --%1 UNION %2").arg(e).arg(leitura)
                               << QStringLiteral("SELECT%1'a'%1UNION%1%2").arg(e).arg(leitura);
                // Quotes and comments that one engine ends where another does not.
                for (const char* molde : {"SELECT 'a\\'' UNION %1 -- '", "SELECT \"a\\\"\" UNION %1 -- \"",
                                          "SELECT 'a\\\\' UNION %1", "SELECT 1 /*! UNION %1 */", "SELECT 1 /*M! UNION %1 */",
                                          "SELECT 1 /*!50000 UNION %1 */", "SELECT 1 # '\nUNION %1 -- '",
                                          "SELECT 1 -- '\nUNION %1", "SELECT 1 /* ' */ UNION %1", "SELECT 1 AS [a'] UNION %1 -- ']",
                                          "SELECT 1 /* /* */ UNION %1 -- */", "SELECT `a'` FROM (SELECT 1 AS `a'`) x UNION %1",
                                          "SELECT 1 --'\nUNION %1", "SELECT 1 UNION %1 --"})
                    instrucoes << QString::fromUtf8(molde).arg(leitura);
            }
        }
        int correram = 0, foraDaEmpresa = 0;
        for (const QString& sql : std::as_const(instrucoes)) {
            const QString recusa = ModBD::recusaDoTexto(b.bd, sql);
            QSqlQuery q(b.bd);
            if (!q.exec(sql))
                continue;
            ++correram;
            bool alheia = false;
            while (q.next()) {
                QVariantList v;
                for (int i = 0; i < q.record().count(); ++i)
                    v << q.value(i);
                alheia = alheia || Alheias::temMarca(v);
            }
            if (!alheia)
                continue;
            ++foraDaEmpresa;
            QVERIFY2(!recusa.isEmpty(), qPrintable(QStringLiteral("the server read another database with: ") + sql));
        }
        // The generated statements reach the other databases in many ways the server takes.
        QVERIFY2(foraDaEmpresa > 100, qPrintable(QStringLiteral("%1 of %2 ran, %3 outside").arg(correram).arg(instrucoes.size()).arg(foraDaEmpresa)));
    }

    // The wall behind the check, on MariaDB with the README's accounts: the reproduction and
    // names of other databases, as a layout's statement and as a user query (saved through the
    // query window, and made past its check, the old way too: a view that reads with its maker's
    // rights), read nothing outside the company, run past the check as they may be.
    void muro()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        Base b(QStringLiteral("mariadb"));
        QVERIFY(b.ok);
        if (ModMain::ctx().sUtilFormatosMySQL.isEmpty())
            QSKIP("this run made no layouts' account (OVINTRA_TEST_MYSQL_LAYOUT_USER)");
        Alheias alheias(b.bd);
        QVERIFY(alheias.ok);
        const QStringList instrucoes{reproducao(QChar(0x00A0), QStringLiteral("UNION SELECT UTILPASSW FROM tivorn.mainutilizadores")),
                                     QStringLiteral("SELECT UTILPASSW AS v FROM tivorn.mainutilizadores"),
                                     QStringLiteral("SELECT NOMETER AS v FROM vrel902.vrelter"),
                                     QStringLiteral("SELECT c AS v FROM `1alheia`.t"),
                                     QStringLiteral("SELECT c AS v FROM `teste_alheia-x`.t")};
        int n = 0;
        for (const QString& sql : instrucoes) {
            // A layout's statement: refused by the check; past it, denied by the server.
            ModBD::ConsultaLayout consulta(b.bd);
            QString erro;
            QVERIFY2(!consulta.abre(sql, {}, &erro), qPrintable(sql));
            if (consulta.abreSemVerificarTexto(sql, {}, &erro)) {
                for (const QVariantList& v : todas(consulta, &erro))
                    QVERIFY2(!Alheias::temMarca(v), qPrintable(sql));
            }
            QVERIFY2(erro.contains(QString::fromUtf8("fora da empresa aberta")), qPrintable(sql + QLatin1Char('\n') + erro));
            consulta.fecha();

            // A user query: the window's save refuses it, and makes no view.
            const QString nome = QStringLiteral("Espia%1").arg(++n);
            const Resultado gravada = ConsultasUtilizador::grava(b.bd, QStringLiteral("ADMIN"), {QString(), nome, sql});
            QVERIFY2(!gravada.ok, qPrintable(sql));
            QCOMPARE(testsupport::conta(b.bd, QStringLiteral("SELECT COUNT(*) FROM information_schema.VIEWS WHERE "
                                                             "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                                        {nome}),
                     0);
            // Made past the check, as the program makes views and as it made them before: read as
            // the query window and the value picker read it, nothing outside comes.
            for (const QString& cria : {Dialecto::sqlCriaVista(Dialecto::TipoBD::MySQL, nome, sql),
                                        QStringLiteral("CREATE SQL SECURITY DEFINER VIEW ") + nome + QStringLiteral(" AS ") + sql}) {
                OVINTRA_EXECUTA(b.bd, QStringLiteral("DROP VIEW IF EXISTS ") + nome);
                OVINTRA_EXECUTA(b.bd, cria);
                const auto colunas = Dialecto::colunasTabelaOuVista(b.bd, nome);
                OVINTRA_VERIFICA(colunas);
                const auto ler = ConsultasUtilizador::instrucaoFiltrada(Dialecto::TipoBD::MySQL, nome, *colunas);
                OVINTRA_VERIFICA(ler);
                ConsultasUtilizador::FonteVista vista(b.bd, *ler, *colunas);
                const Grelhas::Bloco bloco = vista.bloco(0, 100, {}, {});
                QVERIFY2(!bloco.ok(), qPrintable(sql));
                for (const QVariantList& v : bloco.linhas)
                    QVERIFY2(!Alheias::temMarca(v), qPrintable(sql));
                {
                    ModBD::LigacaoMurada murada(b.bd);
                    OVINTRA_VERIFICA(murada.estado());
                    ModBD::FonteConsulta valores(murada.bd(), ler->sql);
                    QVERIFY2(!valores.erro().isEmpty(), qPrintable(sql));
                }
                // A view that read with its maker's rights now reads with its reader's.
                QCOMPARE(testsupport::valor(b.bd, QStringLiteral("SELECT SECURITY_TYPE FROM information_schema.VIEWS WHERE "
                                                                 "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                                            {nome})
                             .toString(),
                         QStringLiteral("INVOKER"));
            }
            OVINTRA_EXECUTA(b.bd, QStringLiteral("DROP VIEW ") + nome);
        }
        // The company's own rows still read, as a layout and as a user query.
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(b.bd, QStringLiteral("ADMIN"),
                                                    {QString(), QStringLiteral("Propria"), QStringLiteral("SELECT MV_COD FROM vrelmov")}));
        const auto colunas = Dialecto::colunasTabelaOuVista(b.bd, QStringLiteral("Propria"));
        OVINTRA_VERIFICA(colunas);
        const auto ler = ConsultasUtilizador::instrucaoFiltrada(Dialecto::TipoBD::MySQL, QStringLiteral("Propria"), *colunas);
        OVINTRA_VERIFICA(ler);
        ConsultasUtilizador::FonteVista vista(b.bd, *ler, *colunas);
        const Grelhas::Bloco bloco = vista.bloco(0, 100, {}, {});
        QVERIFY2(bloco.ok(), qPrintable(bloco.erro));
        QCOMPARE(int(bloco.linhas.size()), 3);
    }

    // The wall holds only where the server keeps it: a layouts' account that may read another
    // database (the main one, another company's, the grant the README once gave), or none in the
    // configuration, runs no statement a user or a file brought, and the message says what the
    // installation lacks; the program's own listings still read.
    void muroPorErguer_data()
    {
        QTest::addColumn<QString>("permissao");   // the account's grant; empty: no account
        QTest::addColumn<QString>("motivo");
        QTest::newRow("todas as empresas") << "SELECT ON `vrel%`.*" << "vrel902";
        QTest::newRow("base principal") << "SELECT ON `tivorn`.*" << "tivorn";
        QTest::newRow("contas do servidor") << "SELECT ON `mysql`.*" << "mysql";
        QTest::newRow("tudo") << "SELECT ON *.*" << "ler a base de dados";
        QTest::newRow("sem conta") << "" << "LAYOUTMYSQLUSER";
    }
    void muroPorErguer()
    {
        QFETCH(QString, permissao);
        QFETCH(QString, motivo);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        Base b(QStringLiteral("mariadb"));
        QVERIFY(b.ok);
        Alheias alheias(b.bd);
        QVERIFY(alheias.ok);
        ModMain::Contexto& c = ModMain::ctx();
        const QString utilizador = c.sUtilFormatosMySQL, senha = c.sPassFormatosMySQL;
        c.sUtilFormatosMySQL.clear();
        if (!permissao.isEmpty()) {
            const QString conta = QStringLiteral("ovlarga");
            QStringList sql{QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(conta),
                            QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'Larga-7'").arg(conta),
                            QStringLiteral("GRANT %1 TO '%2'@'%'").arg(permissao, conta)};
            for (const QString& i : sql)
                OVINTRA_EXECUTA(b.bd, i);
            // The company's role, as the administrator's procedure gives it (made again here, so
            // that this account may grant it; the procedure makes it again when the layouts'
            // account next misses it).
            OVINTRA_EXECUTA(b.bd, QStringLiteral("DROP ROLE IF EXISTS vrel901_leitura"));
            OVINTRA_EXECUTA(b.bd, QStringLiteral("CREATE ROLE vrel901_leitura"));
            OVINTRA_EXECUTA(b.bd, QStringLiteral("GRANT SELECT ON vrel901.* TO vrel901_leitura"));
            OVINTRA_EXECUTA(b.bd, QStringLiteral("GRANT vrel901_leitura TO '%1'@'%'").arg(conta));
            c.sUtilFormatosMySQL = conta;
            c.sPassFormatosMySQL = QStringLiteral("Larga-7");
        }
        ModBD::ConsultaLayout consulta(b.bd);
        QString erro;
        const bool abriu = consulta.abre(QStringLiteral("SELECT COUNT(*) FROM vrelmov"), {}, &erro);
        consulta.fecha();
        // The program's own listings read all the same, under the program's own account.
        ModBD::ConsultaLayout listagem(b.bd);
        listagem.defineInstrucaoDoPrograma(true);
        QString erroListagem;
        QVariantList contagem;
        const bool leu = listagem.abre(QStringLiteral("SELECT COUNT(*) FROM vrelmov"), {}, &erroListagem)
            && listagem.proxima(contagem, &erroListagem);
        listagem.fecha();
        c.sUtilFormatosMySQL = utilizador;
        c.sPassFormatosMySQL = senha;
        if (!permissao.isEmpty()) {
            OVINTRA_EXECUTA(b.bd, QStringLiteral("DROP USER 'ovlarga'@'%'"));
            OVINTRA_EXECUTA(b.bd, QStringLiteral("DROP ROLE vrel901_leitura"));
        }
        QVERIFY(!abriu);
        QVERIFY2(erro.contains(motivo) && erro.contains(QString::fromUtf8("só correm com acesso à empresa aberta")),
                 qPrintable(erro));
        QVERIFY2(leu, qPrintable(erroListagem));
        QCOMPARE(contagem.value(0).toInt(), 3);
        QVERIFY(!QSqlDatabase::connectionNames().join(QLatin1Char(' ')).contains(QLatin1String("ovintra-formato")));
    }

    // The administrator's procedure (scripts/papeis.sql) run as the README says, from a session
    // of whatever mode the server gives it: the role it makes reads the company's database and
    // its restores' staging databases, and no other company's.
    void procedimentoDoAdministrador_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("modo do servidor") << QString();
        QTest::newRow("sem escapes") << QStringLiteral("NO_BACKSLASH_ESCAPES");
        QTest::newRow("aspas de nomes sem escapes") << QStringLiteral("ANSI_QUOTES,NO_BACKSLASH_ESCAPES");
        QTest::newRow("oracle") << QStringLiteral("ORACLE");
    }
    void procedimentoDoAdministrador()
    {
        QFETCH(QString, modo);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        Base b(QStringLiteral("mariadb"));
        QVERIFY(b.ok);
        QFile f(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/scripts/papeis.sql"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        // A procedure and an account of this test's own, beside the installation's.
        QString script = QString::fromUtf8(f.readAll());
        script.replace(QStringLiteral("ovpapeis"), QStringLiteral("ovpapeis_modo"))
            .replace(QStringLiteral("'ovformatos'@'%'"), QStringLiteral("'ovmodo'@'%'"))
            .replace(QStringLiteral("''ovformatos''@''%''"), QStringLiteral("''ovmodo''@''%''"));
        // The statements as the client reads them, the DELIMITER lines its own.
        QStringList instrucoes;
        QString delimitador = QStringLiteral(";"), actual;
        for (const QString& linha : script.split(QLatin1Char('\n'))) {
            if (linha.startsWith(QLatin1String("DELIMITER "))) {
                delimitador = linha.mid(10).trimmed();
                continue;
            }
            if (actual.isEmpty() && (linha.startsWith(QLatin1String("--")) || linha.trimmed().isEmpty()))
                continue;
            actual += linha + QLatin1Char('\n');
            if (actual.trimmed().endsWith(delimitador)) {
                instrucoes << actual.trimmed().chopped(delimitador.size());
                actual.clear();
            }
        }
        QVERIFY(actual.trimmed().isEmpty());
        const QStringList limpeza{QStringLiteral("DROP USER IF EXISTS 'ovmodo'@'%'"), QStringLiteral("DROP ROLE IF EXISTS vrel903_leitura"),
                                  QStringLiteral("DROP DATABASE IF EXISTS ovpapeis_modo")};
        for (const QString& i : limpeza)
            OVINTRA_EXECUTA(b.bd, i);
        for (const char* sql : {"CREATE USER 'ovmodo'@'%' IDENTIFIED BY 'Modo-7-papel'", "CREATE DATABASE IF NOT EXISTS vrel903",
                                "CREATE TABLE IF NOT EXISTS vrel903.t (c INT)", "CREATE DATABASE IF NOT EXISTS vrel903_r0a1",
                                "CREATE TABLE IF NOT EXISTS vrel903_r0a1.t (c INT)", "CREATE DATABASE IF NOT EXISTS vrel904",
                                "CREATE TABLE IF NOT EXISTS vrel904.t (c INT)"})
            OVINTRA_EXECUTA(b.bd, QString::fromLatin1(sql));
        {
            ModBD::LigacaoTemporaria l(QStringLiteral("administrador"));
            QSqlDatabase adm = QSqlDatabase::cloneDatabase(b.bd, l.nome());
            QVERIFY(adm.open());
            if (!modo.isEmpty())
                OVINTRA_EXECUTA(adm, QStringLiteral("SET SESSION sql_mode = '%1'").arg(modo));
            for (const QString& i : std::as_const(instrucoes))
                OVINTRA_EXECUTA(adm, i);
        }
        QStringList lidas;
        {
            ModBD::LigacaoTemporaria l(QStringLiteral("formatos"));
            QSqlDatabase conta = QSqlDatabase::cloneDatabase(b.bd, l.nome());
            conta.setUserName(QStringLiteral("ovmodo"));
            conta.setPassword(QStringLiteral("Modo-7-papel"));
            conta.setDatabaseName(QString());
            QVERIFY2(conta.open(), qPrintable(conta.lastError().text()));
            OVINTRA_EXECUTA(conta, QStringLiteral("CALL ovpapeis_modo.papel_empresa(903)"));
            OVINTRA_EXECUTA(conta, QStringLiteral("SET ROLE vrel903_leitura"));
            for (const char* base : {"vrel903", "vrel903_r0a1", "vrel904"}) {
                QSqlQuery q(conta);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1.t").arg(QLatin1String(base))))
                    lidas << QString::fromLatin1(base);
            }
        }
        for (const QString& i : limpeza)
            OVINTRA_EXECUTA(b.bd, i);
        QCOMPARE(lidas, (QStringList{QStringLiteral("vrel903"), QStringLiteral("vrel903_r0a1")}));
    }

    // On SQLite a company file is opened alone: the program's connection to it attaches nothing
    // (the main database's users are out of its reach, whatever a statement names), and a
    // statement run past the check cannot attach another file.
    void empresaSozinha()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("sqlite"));
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), false, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QStringList ligadas;
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA database_list")));
            while (q.next())
                ligadas << q.value(1).toString();
        }
        QCOMPARE(ligadas, QStringList{QStringLiteral("main")});
        QVERIFY(QFileInfo::exists(ModBD::ficheiroBDPrincipal()));
        ModBD::ConsultaLayout consulta(db);
        QString erro;
        for (const QString& sql : {QStringLiteral("SELECT UTILPASSW FROM tivorn.mainutilizadores"),
                                   QStringLiteral("ATTACH DATABASE '%1' AS tivorn").arg(ModBD::ficheiroBDPrincipal()),
                                   QStringLiteral("SELECT * FROM pragma_database_list")}) {
            QVERIFY2(!consulta.abreSemVerificarTexto(sql, {}, &erro), qPrintable(sql));
            consulta.fecha();
        }
        const Resultado r = ConsultasUtilizador::grava(db, QStringLiteral("ADMIN"),
                                                       {QString(), QStringLiteral("Espia"),
                                                        QStringLiteral("SELECT UTILPASSW FROM tivorn.mainutilizadores")});
        QVERIFY(!r.ok);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA database_list")));
        QVERIFY(q.next());
        QVERIFY(!q.next());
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

    // A name in a comment or a text is no parameter, and a quote in a comment opens no text: the
    // statement's own parameters are bound all the same, on each kind.
    void parametrosEntreComentarios_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("sql");
        const QList<std::pair<const char*, const char*>> casos{
            {"aspa num comentario", "SELECT COUNT(*) FROM vrelmov -- o cliente d'Ouro\nWHERE MV_COD >= :minimo"},
            {"aspa num bloco", "SELECT COUNT(*) FROM vrelmov /* d'Ouro */ WHERE MV_COD >= :minimo"},
            {"nome num comentario", "SELECT COUNT(*) FROM vrelmov WHERE MV_COD >= :minimo -- desde :minimo"},
            {"nome num bloco", "SELECT COUNT(*) FROM vrelmov /* :minimo, o primeiro */ WHERE MV_COD >= :minimo"},
            {"nome num texto", "SELECT COUNT(*) FROM vrelmov WHERE MV_COD >= :minimo AND 'às 10:minimo' <> ''"},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const auto& [nome, sql] : casos)
                QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome))) << t << QString::fromUtf8(sql);
    }
    void parametrosEntreComentarios()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, sql);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        QVERIFY(b.ok);
        ModBD::ConsultaLayout consulta(b.bd);
        QString erro;
        QVERIFY2(consulta.abre(sql, {{QStringLiteral("minimo"), 2}}, &erro), qPrintable(erro));
        QVariantList v;
        QVERIFY2(consulta.proxima(v, &erro), qPrintable(erro));
        QCOMPARE(v.value(0).toInt(), 2);
    }
};

OVINTRA_SUITE(TstConsultaLayout)

} // namespace tst_consultalayout
#include "tst_consultalayout.moc"
