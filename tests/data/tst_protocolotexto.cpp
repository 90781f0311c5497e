// Statements with values on the MySQL kind: the dialect module writes the values into the text
// through the client library's escaping and sends plain text, never the prepared-statement
// protocol (three round trips a statement; on a Galera cluster it lost the conflicts that must
// abort a save). Values that would break out of their quotes, placeholders inside quotes and
// comments, and the statements a save sends. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/DialectoExecucao.h"
#include "data/GravacaoDocumento.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlDriver>

namespace tst_protocolotexto {

using namespace testedocs;

namespace {

constexpr int kTipo = 330;
const QDate kData(2024, 3, 5);

// A session status counter of the connection (Com_stmt_prepare, Questions...).
qint64 estadoSessao(QSqlDatabase db, const QString& nome)
{
    ResultadoDe<QSqlQuery> q = consulta(db, QStringLiteral("SHOW SESSION STATUS LIKE ?"), {nome});
    if (!q) {
        QTest::qFail(qPrintable(q.mensagem), __FILE__, __LINE__);
        return -1;
    }
    return q->next() ? q->value(1).toLongLong() : -1;
}

} // namespace

class TstProtocoloTexto : public QObject {
    Q_OBJECT
private slots:
    // Texts that end a quoted literal or escape its quote, in every form: stored and read back
    // exactly, and never running as SQL (the table is still there, with one row each).
    void valoresHostis_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::newRow("aspa") << QVariant(QStringLiteral("d'Ávila"));
        QTest::newRow("aspa dupla") << QVariant(QStringLiteral("diz \"olá\""));
        QTest::newRow("barra e aspa") << QVariant(QStringLiteral("\\'); DROP TABLE kv; -- "));
        QTest::newRow("barra no fim") << QVariant(QStringLiteral("C:\\dados\\"));
        QTest::newRow("interrogação") << QVariant(QStringLiteral("? e ?"));
        QTest::newRow("comentário") << QVariant(QStringLiteral("/* x */ # -- y"));
        QTest::newRow("NUL e quebra") << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\n\x1a"));
        QTest::newRow("fora do plano básico") << QVariant(QString::fromUtf8("emoji 😀 e 𝄞"));
        QTest::newRow("texto vazio") << QVariant(QString(""));
        QTest::newRow("texto nulo") << QVariant(QString());
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01'\\\xff", 5));
        QTest::newRow("inteiro grande") << QVariant(qint64(9007199254740993LL));
        QTest::newRow("negativo") << QVariant(-42);
        QTest::newRow("decimal") << QVariant(1234.5678901);
        QTest::newRow("décima") << QVariant(0.1);
        QTest::newRow("verdadeiro") << QVariant(true);
        QTest::newRow("data") << QVariant(QDate(2024, 2, 29));
        QTest::newRow("data inválida") << QVariant(QDate());
        QTest::newRow("data e hora") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    }
    void valoresHostis()
    {
        QFETCH(QVariant, valor);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::InstalacaoTeste inst(QStringLiteral("mariadb"));
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_texto"), QStringLiteral("texto"));
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE kv (k INT PRIMARY KEY, t TEXT, b BLOB, n BIGINT, d DOUBLE, "
                                           "x DECIMAL(19,7), dt DATE, dh DATETIME)"));
        QSqlQuery q(db);
        const int tipo = valor.typeId();
        const QString coluna = tipo == QMetaType::QByteArray              ? QStringLiteral("b")
                             : tipo == QMetaType::LongLong || tipo == QMetaType::Int || tipo == QMetaType::Bool
                                 ? QStringLiteral("n")
                             : tipo == QMetaType::Double                  ? QStringLiteral("d")
                             : tipo == QMetaType::QDate                   ? QStringLiteral("dt")
                             : tipo == QMetaType::QDateTime               ? QStringLiteral("dh")
                                                                          : QStringLiteral("t");
        const int antes = int(estadoSessao(db, QStringLiteral("Com_stmt_prepare")));
        QVERIFY2(Dialecto::corre(q, QStringLiteral("INSERT INTO kv (k, %1) VALUES (?, ?)").arg(coluna), {1, valor}),
                 qPrintable(q.lastError().text()));
        QVERIFY2(Dialecto::corre(q, QStringLiteral("SELECT %1 FROM kv WHERE k = ? AND (%1 = ? OR (%1 IS NULL AND ? IS NULL))")
                                        .arg(coluna),
                                 {1, valor, valor})
                     && q.next(),
                 "the value does not compare equal to itself as stored");
        const QVariant lido = q.value(0);
        if (tipo == QMetaType::QString && valor.toString().isNull())
            QVERIFY(lido.isNull());
        else if (tipo == QMetaType::QString)
            QCOMPARE(lido.toString(), valor.toString());
        else if (tipo == QMetaType::QByteArray)
            QCOMPARE(lido.toByteArray(), valor.toByteArray());
        else if (tipo == QMetaType::QDate && !valor.toDate().isValid())
            QVERIFY(lido.isNull());
        else if (tipo == QMetaType::QDateTime)
            QCOMPARE(lido.toDateTime(), valor.toDateTime());
        else if (tipo == QMetaType::Double)
            QCOMPARE(lido.toDouble(), valor.toDouble());
        else if (tipo == QMetaType::Bool)
            QCOMPARE(lido.toInt(), 1);
        else
            QCOMPARE(lido.toString(), valor.toString());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM kv")), 1);
        QCOMPARE(estadoSessao(db, QStringLiteral("Com_stmt_prepare")), qint64(antes));   // nothing prepared
    }

    // A server in NO_BACKSLASH_ESCAPES reads a backslash literally: the client library escapes
    // for the session's mode, so a text with backslashes and quotes is stored as it is.
    void semEscapesDeBarra()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::InstalacaoTeste inst(QStringLiteral("mariadb"));
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_texto"), QStringLiteral("texto"));
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE kv (k INT PRIMARY KEY, t TEXT)"));
        OVINTRA_EXECUTA(db, QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
        QSqlQuery q(db);
        const QString texto = QStringLiteral("C:\\pasta\\' OR '1'='1");
        QVERIFY2(Dialecto::corre(q, QStringLiteral("INSERT INTO kv (k, t) VALUES (?, ?)"), {1, texto}),
                 qPrintable(q.lastError().text()));
        QVERIFY(Dialecto::corre(q, QStringLiteral("SELECT t FROM kv WHERE k = ?"), {1}) && q.next());
        QCOMPARE(q.value(0).toString(), texto);
    }

    // The placeholders are those the server would read: a "?" inside a quoted text, a quoted
    // name or a comment is no placeholder; a count that does not match is refused.
    void marcadores_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("valores");
        QTest::addColumn<QString>("esperado");   // empty: refused
        QTest::newRow("simples") << QStringLiteral("SELECT ?, ?") << QVariantList{1, QStringLiteral("a")}
                                 << QStringLiteral("SELECT 1, 'a'");
        QTest::newRow("em texto") << QStringLiteral("SELECT '?', ?") << QVariantList{2} << QStringLiteral("SELECT '?', 2");
        QTest::newRow("aspa escapada") << QStringLiteral("SELECT 'a\\'?', 'b''?', ?") << QVariantList{3}
                                       << QStringLiteral("SELECT 'a\\'?', 'b''?', 3");
        QTest::newRow("nome citado") << QStringLiteral("SELECT `a?b`, \"?\", ?") << QVariantList{4}
                                     << QStringLiteral("SELECT `a?b`, \"?\", 4");
        QTest::newRow("comentários") << QStringLiteral("SELECT ? -- ?\n, ? # ?\n/* ? */") << QVariantList{5, 6}
                                     << QStringLiteral("SELECT 5 -- ?\n, 6 # ?\n/* ? */");
        QTest::newRow("traço sem espaço") << QStringLiteral("SELECT 1--?") << QVariantList{7}
                                          << QStringLiteral("SELECT 1--7");
        QTest::newRow("nulo") << QStringLiteral("SELECT ?") << QVariantList{QVariant()} << QStringLiteral("SELECT NULL");
        QTest::newRow("reais, zero e zero negativo")
            << QStringLiteral("SELECT ?, ?, ?, ?") << QVariantList{0.0, -0.0, 2.5, 1e-7} << QStringLiteral("SELECT 0, 0, 2.5, 1e-07");
        QTest::newRow("valores a menos") << QStringLiteral("SELECT ?, ?") << QVariantList{1} << QString();
        QTest::newRow("valores a mais") << QStringLiteral("SELECT ?") << QVariantList{1, 2} << QString();
    }
    void marcadores()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, valores);
        QFETCH(QString, esperado);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::InstalacaoTeste inst(QStringLiteral("mariadb"));
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_texto"), QStringLiteral("texto"));
        const std::optional<QString> texto = Dialecto::textoComValores(db.driver(), sql, valores);
        if (esperado.isEmpty()) {
            QVERIFY(!texto);
            QSqlQuery q(db);
            QVERIFY(!Dialecto::corre(q, sql, valores));
            QVERIFY(q.lastError().isValid());
        } else {
            QVERIFY(texto);
            QCOMPARE(*texto, esperado);
        }
    }

    // Named parameters bind by name, also repeated; a name without a value is refused.
    void nomeados_data() { testsupport::linhasTiposBD(); }
    void nomeados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_texto"), QStringLiteral("texto"));
        QSqlQuery q(db);
        QVERIFY(Dialecto::correNomeado(q, QStringLiteral("SELECT :a + :b + :a, ':a'"), {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 10}})
                && q.next());
        QCOMPARE(q.value(0).toInt(), 12);
        QCOMPARE(q.value(1).toString(), QStringLiteral(":a"));
        QVERIFY(!Dialecto::correNomeado(q, QStringLiteral("SELECT :a, :c"), {{QStringLiteral("a"), 1}}));
    }

    // A save with numbering, posting and settlement sends only plain statements, each once:
    // nothing prepared, the type row and the counter read once, and no more statements than
    // its work needs.
    void gravacaoSoTexto_data()
    {
        QTest::addColumn<QString>("autonum");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("instrucoes");   // BEGIN and COMMIT included
        QTest::addColumn<int>("primeira");     // more in the connection's first save
        // BEGIN; type row with its period row (yearly) in one statement; number free; counter;
        // header; header with third party; posting (a new document's posting is a new row, never
        // looked up); settlement looked up; settlement; save mark; COMMIT. The creation order the
        // header and the posting take comes back with each insert's answer and is held within its
        // bound there, with no statement of its own. Number keys: the header's, the posting's and
        // the settlement's each taken from the server's counter and its row given back (two
        // statements each), and in the connection's first save the highest key of the headers and
        // of the movements read once each, against a counter left behind them.
        QTest::newRow("anual, chaves numeradas") << QStringLiteral("A") << false << 17 << 2;
        QTest::newRow("contínua, chaves numeradas") << QStringLiteral("S") << false << 17 << 2;
        QTest::newRow("anual, GUID") << QStringLiteral("A") << true << 11 << 0;
    }
    void gravacaoSoTexto()
    {
        QFETCH(QString, autonum);
        QFETCH(bool, guid);
        QFETCH(int, instrucoes);
        QFETCH(int, primeira);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, autonum, 0, QStringLiteral("/T"));
        defineTerceiro(db, QStringLiteral("CLI"), 1);

        for (int n = 1; n <= 2; ++n) {
            const qint64 preparadas = estadoSessao(db, QStringLiteral("Com_stmt_prepare"));
            const qint64 perguntas = estadoSessao(db, QStringLiteral("Questions"));
            ModBD::DocumentoAGravar d;
            d.iTipoDoc = kTipo;
            d.dData = kData;
            d.iCdlLiquidacao = 1;
            d.bChavesGuid = guid;
            const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
            QVERIFY2(g, qPrintable(g.texto()));
            // The status statement itself counts as one question.
            QCOMPARE(estadoSessao(db, QStringLiteral("Questions")) - perguntas - 1, qint64(instrucoes + (n == 1 ? primeira : 0)));
            QCOMPARE(estadoSessao(db, QStringLiteral("Com_stmt_prepare")), preparadas);
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 4);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstProtocoloTexto)

} // namespace tst_protocolotexto
#include "tst_protocolotexto.moc"
