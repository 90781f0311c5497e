// Documents stored per second with numbering, header, current-account posting and (second
// argument 1) immediate settlement, each document in its own transaction: on SQLite always, and
// on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server.
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "base/ModMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr int kTipo = 1;   // the model's invoice type: yearly numbering, posts to the current account

const QDate kData(2024, 3, 5);

// Handed to GravaDocumento as the callback that writes the header, with the key and number it is
// given. It uses the same date and type as the document in gravaDocumentos, and a failed insert
// goes back as a Resultado instead of being thrown.
Resultado escreveCabecalho(QSqlDatabase db, const QVariant& chave, const QString& numero)
{
    QSqlQuery q(db);
    if (!Dialecto::corre(q,
                         QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S, TIPTER_S, "
                                        "NRCLI_S, MOEDA_S, CAMBIO_S, LIQU_TD, MARCA_S) VALUES (?, ?, ?, ?, 'CLI', 1, 1, 1, 123.45, 0)"),
                         {chave, kData, kTipo, numero}))
        return ModBD::falhaDe(q, db);
    return {};
}

// Testing isOpen first lets a caller ignore what open() returned: the connection's own error then
// comes back through erro.
bool preparaEmpresa(QSqlDatabase db, QString& erro)
{
    if (!db.isOpen()) {
        erro = db.lastError().text();
        return false;
    }
    Dialecto::preparaSessao(db);
    if (const Resultado r = Esquema::criaEsquemaEmpresa(db, false); !r) {
        erro = r.mensagem;
        return false;
    }
    QSqlQuery q(db);
    // The customer every header points at: 'CLI' and 1 here must match TIPTER_S and NRCLI_S in
    // escreveCabecalho.
    return q.exec(QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, CODMOEDATER) VALUES ('CLI', 1, 'Cliente', 1)"));
}

void gravaDocumentos(benchmark::State& state, QSqlDatabase db)
{
    const bool liquida = state.range(0) != 0;
    // Each iteration saves one new document built from scratch, so nothing set during one save
    // carries over into the next.
    for (auto _ : state) {
        ModBD::DocumentoAGravar d;
        d.iTipoDoc = kTipo;
        d.dData = kData;
        if (liquida)
            d.iCdlLiquidacao = 1;
        const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escreveCabecalho);
        if (!g) {
            state.SkipWithError(qPrintable(g.texto()));
            break;
        }
        benchmark::DoNotOptimize(d.sNumero);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(liquida ? "documents with posting and settlement" : "documents with posting");
}

void BM_GravaDocumentoSQLite(benchmark::State& state)
{
    QTemporaryDir dir;
    // The inner block ends the life of db before removeDatabase, since Qt warns and leaves queries
    // unusable when a connection is removed while a QSqlDatabase still refers to it. The directory
    // is declared outside the block, so its files go only after the connection is closed.
    const QString nome = QStringLiteral("bench_sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(dir.filePath(QStringLiteral("vrel1.db")));
        db.open();
        QString erro;
        if (!preparaEmpresa(db, erro))
            state.SkipWithError(qPrintable(erro));
        else
            gravaDocumentos(state, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}
// Wall time is the measure because a commit waits on the disk, and CPU time would leave that wait
// out.
BENCHMARK(BM_GravaDocumentoSQLite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GravaDocumentoMariaDB(benchmark::State& state)
{
    const QByteArray porta = qgetenv("OVINTRA_TEST_MYSQL_PORT");
    if (porta.isEmpty()) {
        state.SkipWithError("OVINTRA_TEST_MYSQL_PORT is not set");
        // After SkipWithError the range loop ends without running its body.
        for (auto _ : state) {
        }
        return;
    }
    const QString nome = QStringLiteral("bench_mariadb");
    const QString base = QStringLiteral("teste_bench_numeracao");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
        const QString host = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_HOST"));
        db.setHostName(host.isEmpty() ? QStringLiteral("127.0.0.1") : host);
        db.setPort(porta.toInt());
        db.setUserName(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_USER")));
        db.setPassword(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_PASSWORD")));
        QString erro;
        bool ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            // The connection opens without a database, so one left by an interrupted run can be
            // dropped and made anew. The chain stops at the first failure, which keeps lastError
            // on the statement that failed.
            ok = q.exec(QStringLiteral("DROP DATABASE IF EXISTS teste_bench_numeracao"))
              && q.exec(QStringLiteral("CREATE DATABASE teste_bench_numeracao CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"))
              && q.exec(QStringLiteral("USE teste_bench_numeracao"));
            if (!ok)
                erro = q.lastError().text();
        } else {
            erro = db.lastError().text();
        }
        if (ok)
            ok = preparaEmpresa(db, erro);
        if (!ok)
            state.SkipWithError(qPrintable(erro));
        else
            gravaDocumentos(state, db);
        // Reached after a failed preparation too, so no database stays on the server. The value of
        // base must equal the name written out in the three statements above, or this would drop a
        // different one.
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + base);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}
BENCHMARK(BM_GravaDocumentoMariaDB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt finds its SQL driver plugins through the application object, so it has to exist before a
    // benchmark opens a connection.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
