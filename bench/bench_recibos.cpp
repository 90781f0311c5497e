// The open items of a customer with 20,000 current-account movements (10,000 invoices, 10,000
// settling rows that settle some fully and some in part), among the movements of other
// customers: on SQLite always, and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a
// server. The target is 50 ms per listing.
#include "BasesBench.h"
#include "data/DialectoExecucao.h"
#include "data/recibos/Recibos.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr int kFacturas = 10000;
const QDate kData(2024, 1, 1);

bool corre(QSqlDatabase db, const QString& sql, const QVariantList& v)
{
    QSqlQuery q(db);
    return Dialecto::corre(q, sql, v);
}

bool preenche(QSqlDatabase db)
{
    Dialecto::Transacao t(db);
    qint64 nr = 0;
    const QString sql = QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_VAL, MV_TRG, "
                                       "MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) VALUES (?, 'CLI', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant nulo;
    for (int cliente : {1, 2, 3}) {
        for (int i = 0; i < kFacturas; ++i) {
            const QDate d = kData.addDays(i % 365);
            const QString num = QString::number(2024000000 + i);
            if (!corre(db, sql, {++nr, cliente, d, 1001, num, 100.0 + i % 50, 0, nulo, nulo, nulo}))
                return false;
            // Every invoice has one settling row: even ones fully, odd ones in part.
            if (!corre(db, sql,
                       {++nr, cliente, d, 1007, QStringLiteral("R%1").arg(i), i % 2 ? 30.0 : 100.0 + i % 50, 1, 1001, num, d}))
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
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Pendentes/") + kind), listaPendentes, db)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    return benchbases::correEmpresas(QStringLiteral("bench_recibos"), pasta.path(), preenche, regista,
                                     QStringLiteral("open items of a customer with 20,000 movements, among "
                                                    "60,000 in each database"));
}
