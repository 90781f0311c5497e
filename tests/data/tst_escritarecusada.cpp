// Writes the database refuses for its account, its disk or a value: the engine's words never
// reach the user. Each cause (a privilege refused, a read-only server or file, a full disk or
// table, a text too long or a number out of range for its column) gets the program's sentence,
// which says nothing was saved; another failure keeps its text. An account that may only read
// (on MariaDB; a file opened read-only on SQLite) is answered so by a sale, a receipt, the
// import and the stock closing, and nothing is written. OVINTRA_USES_MARIADB
#include "GravacaoMovimentoTeste.h"
#include "RecibosTeste.h"

#include "data/DialectoColacao.h"
#include "data/DialectoErros.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/recibos/Recibos.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

namespace tst_escritarecusada {

namespace {

const QString kContaLeitura = QStringLiteral("ovleitura");

// The company's database through an account that may only read it (MariaDB), or its file
// opened read-only (SQLite), under the connection name given.
QSqlDatabase abreSoLeitura(QSqlDatabase db, const QString& nome)
{
    QSqlDatabase l = QSqlDatabase::cloneDatabase(db, nome);
    if (Dialecto::tipoDe(db) == Dialecto::TipoBD::MySQL) {
        l.setUserName(kContaLeitura);
        l.setPassword(kContaLeitura);
    } else {
        l.setConnectOptions(db.connectOptions() + QStringLiteral(";QSQLITE_OPEN_READONLY"));
    }
    if (l.open()) {
        Dialecto::preparaSessao(l);
        Dialecto::registaColacao(l);
    }
    return l;
}

// What the company holds, to compare before and after.
QStringList estado(QSqlDatabase db)
{
    QStringList r;
    for (const char* t : {"vrelcabstk", "vrellinstk", "vrelmov", "vreldocnum"})
        r << QString::number(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)));
    r << testsupport::valor(db, QStringLiteral("SELECT fecho FROM vrelprmstk")).toString();
    return r;
}

} // namespace

class TstEscritaRecusada : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The failure of a statement as the data layer makes it, from the engine's error.
    void causas_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("esperado");   // empty: the engine's text kept
        const QString permissao = ModBD::kTextoSemPermissaoEscrita, disco = ModBD::kTextoDiscoCheio,
                      valor = ModBD::kTextoValorGrande;
        const auto linha = [](const char* nome, const char* driver, const char* codigo, const char* motor,
                              const QString& esperado) {
            QTest::newRow(nome) << QString::fromLatin1(driver) << QString::fromLatin1(codigo) << QString::fromUtf8(motor)
                                << esperado;
        };
        linha("mariadb privilege", "QMYSQL", "1142",
              "UPDATE command denied to user 'ovleitura'@'localhost' for table `vrelcabstk`", permissao);
        linha("mariadb read-only server", "QMYSQL", "1290",
              "The MariaDB server is running with the --read-only option so it cannot execute this statement", permissao);
        linha("mariadb read-only transaction", "QMYSQL", "1792", "Cannot execute statement in a READ ONLY transaction",
              permissao);
        linha("mariadb disk full", "QMYSQL", "1021", "Disk full (/var/tmp/#sql_1.MAI); waiting for someone to free some space...",
              disco);
        linha("mariadb table full", "QMYSQL", "1114", "The table 'vrellinstk' is full", disco);
        linha("mariadb no space", "QMYSQL", "3", "Error writing file '/tmp/MYfd=5' (Errcode: 28 \"No space left on device\")",
              disco);
        linha("mariadb too long", "QMYSQL", "1406", "Data too long for column 'Obs' at row 1", valor);
        linha("mariadb out of range", "QMYSQL", "1264", "Out of range value for column 'QUANTIDADE_LS' at row 1", valor);
        linha("mariadb other", "QMYSQL", "1054", "Unknown column 'x' in 'field list'", QString());
        linha("mariadb write error without space", "QMYSQL", "3", "Error writing file '/tmp/x' (Errcode: 5 \"I/O error\")",
              QString());
        // A table, database or file that could not be made, and an engine's refusal, for want of
        // space (the system's or the engine's number behind the code); the same codes for any
        // other cause keep the engine's text.
        linha("mariadb create table, record file full", "QMYSQL", "1005",
              "Can't create table `vrel7_abc`.`vrelfam` (errno: 135 \"No more room in record file\")", disco);
        linha("mariadb create table, no space", "QMYSQL", "1005",
              "Can't create table `vrel7_abc`.`vrelfam` (errno: 28 \"No space left on device\")", disco);
        linha("mariadb create table, other", "QMYSQL", "1005",
              "Can't create table `vrel7_abc`.`vrelfam` (errno: 150 \"Foreign key constraint is incorrectly formed\")", QString());
        linha("mariadb create database, no space", "QMYSQL", "1006",
              "Can't create database 'vrel7_abc' (errno: 28 \"No space left on device\")", disco);
        linha("mariadb engine, index file full", "QMYSQL", "1030",
              "Got error 136 \"No more room in index file\" from storage engine InnoDB", disco);
        linha("mariadb engine, disk full", "QMYSQL", "1030", "Got error 189 \"Disk full\" from storage engine Aria", disco);
        linha("mariadb engine, out of memory", "QMYSQL", "1030",
              "Got error 128 \"Out of memory in engine\" from storage engine InnoDB", QString());
        linha("mariadb commit, no space", "QMYSQL", "1180", "Got error 28 \"No space left on device\" during COMMIT", disco);
        linha("sqlite read-only", "QSQLITE", "8", "attempt to write a readonly database", permissao);
        linha("sqlite read-only, moved", "QSQLITE", "1032", "attempt to write a readonly database", permissao);
        linha("sqlite full", "QSQLITE", "13", "database or disk is full", disco);
        linha("sqlite too big", "QSQLITE", "18", "string or blob too big", valor);
        linha("sqlite other", "QSQLITE", "1", "near \"vrelxyz\": syntax error", QString());
        // A text that begins with a number is no code.
        linha("sqlite 3 values", "QSQLITE", "1", "3 values for 4 columns", QString());
        linha("sqlite 13 values", "QSQLITE", "1", "13 values for 12 columns", QString());
        // A table the database lacks: a company's own says the company is incomplete and what to
        // do; any other is named.
        linha("sqlite no such table", "QSQLITE", "1", "no such table: vrelfam", Empresas::textoTabelasEmFalta({QStringLiteral("vrelfam")}));
        linha("mariadb no such table", "QMYSQL", "1146", "Table 'vrel7.vrelmoe' doesn't exist",
              Empresas::textoTabelasEmFalta({QStringLiteral("vrelmoe")}));
        linha("mariadb other table", "QMYSQL", "1146", "Table 'vrel7.vrelxyz' doesn't exist",
              QString::fromUtf8("A base de dados não tem a tabela vrelxyz."));
    }
    void causas()
    {
        QFETCH(QString, driver);
        QFETCH(QString, codigo);
        QFETCH(QString, motor);
        QFETCH(QString, esperado);
        const QString nome = QStringLiteral("causas_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, nome);
            const QSqlError e(QStringLiteral("QMYSQL: Unable to execute query"), motor, QSqlError::StatementError, codigo);
            const Resultado r = ModBD::falhaDe(e, db);
            QVERIFY(!r && !r.recusado());
            QCOMPARE(r.tipo, Resultado::Tipo::Geral);
            QCOMPARE(r.codigo, codigo);
            QCOMPARE(r.mensagem, esperado.isEmpty() ? motor : esperado);
            // Told again (a caller's own words for failures): the same sentence.
            QCOMPARE(ModBD::comTextoUtilizador(r).mensagem, r.mensagem);
            // A failure made from the engine's text elsewhere (a commit) is told the same way.
            QCOMPARE(ModBD::textoFalhaBD(Resultado::falha(motor, driver, codigo)), esperado.isEmpty() ? motor : esperado);
        }
        QSqlDatabase::removeDatabase(nome);
    }

    // A desk whose account may only read: a sale, a receipt, the import and the stock closing
    // are each answered with the program's sentence, nothing written.
    void contaSoLeitura_data() { testsupport::linhasTiposBD(); }
    void contaSoLeitura()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const bool servidor = Dialecto::tipoDe(db) == Dialecto::TipoBD::MySQL;
        if (servidor) {
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%1'").arg(kContaLeitura));
            OVINTRA_EXECUTA(db, QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%'").arg(db.databaseName(), kContaLeitura));
        }
        testegravacao::defineCliente(db);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        QSqlDatabase tesouraria = testerec::criaTesouraria(empresa.instalacao());
        // A sale, exported for the import, and an invoice for the receipt, stored as the
        // company's own; the closing date before them, at the closing's own date (which then
        // moves nothing).
        Movimentos::ContextoGravacao ctx;
        ctx.iCodUtil = 1;
        ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
        Movimentos::DocumentoMovimento venda;
        testegravacao::preparaFactura(venda);
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(db, venda, ctx));
        QTemporaryDir pasta;
        const QString ficheiro = pasta.filePath(QStringLiteral("dados.xml"));
        OVINTRA_VERIFICA(ExportacaoDados::exporta(db, ficheiro, 1));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrellinstk"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelmov"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk"));
        const QString factura = testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        QVERIFY(testsupport::defineDataFecho(db, QDate(2009, 12, 31)));
        if (QTest::currentTestFailed())
            return;
        const QStringList antes = estado(db);

        const QString nome = QStringLiteral("so_leitura");
        {
            QSqlDatabase leitura = abreSoLeitura(db, nome);
            QVERIFY2(leitura.isOpen(), qPrintable(leitura.lastError().text()));
            const auto verifica = [](const Resultado& r, const char* onde) {
                QVERIFY2(!r && !r.recusado(), qPrintable(QLatin1String(onde) + r.texto()));
                QVERIFY2(r.texto().contains(ModBD::kTextoSemPermissaoEscrita), qPrintable(QLatin1String(onde) + r.texto()));
                QVERIFY2(!r.texto().contains(QLatin1String("denied"), Qt::CaseInsensitive)
                             && !r.texto().contains(QLatin1String("readonly"), Qt::CaseInsensitive),
                         qPrintable(r.texto()));
            };

            Movimentos::DocumentoMovimento d;
            testegravacao::preparaFactura(d);
            verifica(Movimentos::gravaMovimento(leitura, d, ctx), "sale: ");

            const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(leitura, QStringLiteral("CLI"), 1);
            OVINTRA_VERIFICA(itens);
            QCOMPARE(itens->size(), 1);
            QCOMPARE(itens->first().id.sNumero, factura);
            Recibos::ReciboAGravar recibo = testerec::recibo(1, {Recibos::linhaDeItem(itens->first())});
            verifica(Recibos::gravaRecibo(leitura, tesouraria, recibo), "receipt: ");

            ExportacaoDados::ContextoImportacao ci;
            ci.iCodUtil = 1;
            verifica(ExportacaoDados::importa(leitura, ficheiro, ci), "import: ");

            EncerramentoStock::Escolhas e;
            e.data = QDate(2009, 12, 31);
            e.quantidade = e.custo = true;
            EncerramentoStock::Contexto c;
            c.iCodUtil = 1;
            c.pergunta = [](const Prompt::Mensagem&) { return true; };
            verifica(EncerramentoStock::encerra(leitura, e, c), "closing: ");
        }
        QSqlDatabase::removeDatabase(nome);
        QCOMPARE(estado(db), antes);
        if (servidor)
            OVINTRA_EXECUTA(db, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(kContaLeitura));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstEscritaRecusada)

} // namespace tst_escritarecusada
#include "tst_escritarecusada.moc"
