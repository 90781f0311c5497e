// The open items of a customer with 20,000 current-account movements (10,000 invoices, 10,000
// settling rows that settle some fully and some in part), among the movements of other
// customers: on SQLite always, and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a
// server. The target is 50 ms per listing.
#include "data/Dialecto.h"
#include "data/Esquema.h"
#include "data/recibos/Recibos.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr int kFacturas = 10000;
const QDate kData(2024, 1, 1);

bool corre(QSqlDatabase db, const QString& sql, const QVariantList& v, QString& erro)
{
    QSqlQuery q(db);
    if (!Dialecto::corre(q, sql, v)) {
        erro = q.lastError().text();
        return false;
    }
    return true;
}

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
    Dialecto::Transacao t(db);
    qint64 nr = 0;
    const QString sql = QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_VAL, MV_TRG, "
                                       "MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) VALUES (?, 'CLI', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant nulo;
    for (int cliente : {1, 2, 3}) {
        for (int i = 0; i < kFacturas; ++i) {
            const QDate d = kData.addDays(i % 365);
            const QString num = QString::number(2024000000 + i);
            if (!corre(db, sql, {++nr, cliente, d, 1001, num, 100.0 + i % 50, 0, nulo, nulo, nulo}, erro))
                return false;
            // Every invoice has one settling row: even ones fully, odd ones in part.
            if (!corre(db, sql,
                       {++nr, cliente, d, 1007, QStringLiteral("R%1").arg(i), i % 2 ? 30.0 : 100.0 + i % 50, 1, 1001, num, d},
                       erro))
                return false;
        }
        if (cliente == 1 && nr != 2 * kFacturas) {
            erro = QStringLiteral("fixture");
            return false;
        }
    }
    return t.confirma();
}

void listaPendentes(benchmark::State& state, QSqlDatabase db)
{
    qsizetype itens = 0;
    for (auto _ : state) {
        const ResultadoDe<QList<Recibos::ItemPendente>> p = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
        if (!p) {
            state.SkipWithError(qPrintable(p.mensagem));
            break;
        }
        itens = p->size();
        benchmark::DoNotOptimize(itens);
    }
    state.counters["items"] = double(itens);
    state.SetLabel("open items of a customer with 20,000 movements");
}

void BM_PendentesSQLite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString nome = QStringLiteral("bench_sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(dir.filePath(QStringLiteral("vrel1.db")));
        db.open();
        QString erro;
        if (!preparaEmpresa(db, erro))
            state.SkipWithError(qPrintable(erro));
        else
            listaPendentes(state, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}
BENCHMARK(BM_PendentesSQLite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PendentesMariaDB(benchmark::State& state)
{
    const QByteArray porta = qgetenv("OVINTRA_TEST_MYSQL_PORT");
    if (porta.isEmpty()) {
        state.SkipWithError("OVINTRA_TEST_MYSQL_PORT is not set");
        for (auto _ : state) {
        }
        return;
    }
    const QString nome = QStringLiteral("bench_mariadb");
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
            ok = q.exec(QStringLiteral("DROP DATABASE IF EXISTS ovbench_recibos"))
              && q.exec(QStringLiteral("CREATE DATABASE ovbench_recibos CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"))
              && q.exec(QStringLiteral("USE ovbench_recibos"));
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
            listaPendentes(state, db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS ovbench_recibos"));
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}
BENCHMARK(BM_PendentesMariaDB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
