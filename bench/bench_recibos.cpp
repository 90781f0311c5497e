// The open items of a customer with 20,000 current-account movements (10,000 invoices, 10,000
// settling rows that settle half of them fully and half in part: 5,000 open items), among the
// movements of two other customers: on SQLite always, and on MariaDB when the OVINTRA_TEST_MYSQL_*
// variables name a server; each with the open items' covering index and without it.
//
// Each benchmark runs, in turn in every iteration, the program's listing of the receipt window
// (Recibos::lePendentes) and the same statement run plainly through the database's own client
// library with every row fetched (SQLite's C API, MariaDB's C client), and reports the median of
// each ("programa_ms", "sql_ms") and their ratio ("razao"). The target: a ratio of 1.3 at most.
#include "BasesBench.h"
#include "data/Actualizacao.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoInstrucoes.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/recibos/Recibos.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

#include <mysql.h>
#include <sqlite3.h>

namespace {

constexpr int kFacturas = 10000;
const QDate kData(2024, 1, 1);
const QString kCliente = QStringLiteral("CLI");

bool corre(QSqlDatabase db, const QString& sql, const QVariantList& v = {})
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

// The covering index made or dropped, as the benchmark asks.
bool defineIndice(QSqlDatabase db, bool com)
{
    const QList<ModBD::IndicePrograma> indices = ModBD::indicesPrograma();
    if (indices.isEmpty())
        return false;
    const ModBD::IndicePrograma& i = indices.first();
    const ResultadoDe<bool> existe = Dialecto::existeIndice(db, i.tabela, i.indice.nome);
    if (!existe)
        return false;
    if (*existe == com)
        return true;
    const TipoBD tipo = Dialecto::tipoDe(db);
    if (com)
        return corre(db, ModBD::instrucaoIndicePrograma(tipo, i).sql);
    const Dialecto::Comando c = Dialecto::sqlRemoveIndiceSeExiste(tipo, i.tabela, i.indice.nome);
    return corre(db, c.sql, c.valores) && (tipo != TipoBD::SQLite || corre(db, QStringLiteral("ANALYZE")));
}

// ---- The statement run plainly ---------------------------------------------------------------

// SQLite: prepared, bound and stepped through the C API, every column of every row read as
// its own storage class. The number of rows.
qsizetype simplesSqlite(QSqlDatabase db, const ContasCorrentes::Consulta& c)
{
    sqlite3* h = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = c.sql.toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    for (int i = 0; i < c.valores.size(); ++i) {
        const QVariant& v = c.valores.at(i);
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate) {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    qsizetype linhas = 0;
    double soma = 0;
    const int colunas = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++linhas;
        for (int col = 0; col < colunas; ++col) {
            switch (sqlite3_column_type(st, col)) {
            case SQLITE_INTEGER: soma += double(sqlite3_column_int64(st, col)); break;
            case SQLITE_FLOAT: soma += sqlite3_column_double(st, col); break;
            case SQLITE_TEXT:
                sqlite3_column_text(st, col);
                soma += sqlite3_column_bytes(st, col);
                break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(soma);
    return linhas;
}

// MariaDB: the statement with its values written in, as the program sends it, through the C
// client, every row fetched and every value's length read.
qsizetype simplesMariaDB(QSqlDatabase db, const ContasCorrentes::Consulta& c)
{
    MYSQL* m = *static_cast<MYSQL* const*>(db.driver()->handle().constData());
    const std::optional<QString> texto = Dialecto::textoComValores(db.driver(), c.sql, c.valores);
    if (!texto)
        return -1;
    const QByteArray sql = texto->toUtf8();
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        return -1;
    MYSQL_RES* res = mysql_use_result(m);
    if (!res)
        return -1;
    const unsigned int colunas = mysql_num_fields(res);
    qsizetype linhas = 0;
    unsigned long bytes = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        ++linhas;
        const unsigned long* tamanhos = mysql_fetch_lengths(res);
        for (unsigned int col = 0; col < colunas; ++col)
            if (row[col])
                bytes += tamanhos[col] + static_cast<unsigned char>(row[col][0]);
    }
    mysql_free_result(res);
    benchmark::DoNotOptimize(bytes);
    return linhas;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void comparaPendentes(benchmark::State& state, QSqlDatabase db, bool indice)
{
    if (!defineIndice(db, indice)) {
        state.SkipWithError("index");
        return;
    }
    const bool sqlite = Dialecto::tipoDe(db) == TipoBD::SQLite;
    const ContasCorrentes::Consulta c = ContasCorrentes::consultaItens(Dialecto::tipoDe(db), kCliente, 1);
    const auto simples = [&] { return sqlite ? simplesSqlite(db, c) : simplesMariaDB(db, c); };
    // Once each before the measures: the pages in the caches, as a desk has them.
    if (simples() < 0 || !Recibos::lePendentes(db, kCliente, 1)) {
        state.SkipWithError("statement");
        return;
    }
    std::vector<double> programa, sql;
    qsizetype itens = 0, linhas = 0;
    for (auto _ : state) {
        const Relogio::time_point t0 = Relogio::now();
        const ResultadoDe<QList<Recibos::ItemPendente>> p = Recibos::lePendentes(db, kCliente, 1);
        const Relogio::time_point t1 = Relogio::now();
        linhas = simples();
        const Relogio::time_point t2 = Relogio::now();
        if (!p || linhas < 0) {
            state.SkipWithError(p ? "plain statement" : qPrintable(p.mensagem));
            break;
        }
        itens = p->size();
        programa.push_back(ms(t1 - t0));
        sql.push_back(ms(t2 - t1));
    }
    const double mp = mediana(programa), ms_ = mediana(sql);
    state.counters["items"] = double(itens);
    state.counters["rows"] = double(linhas);
    state.counters["programa_ms"] = mp;
    state.counters["sql_ms"] = ms_;
    state.counters["razao"] = ms_ > 0 ? mp / ms_ : 0;
    std::fprintf(stderr, "%-8s %-11s programa %7.2f ms  SQL simples %7.2f ms  razao %.2f  (%zu medidas, %lld itens)\n",
                 sqlite ? "SQLite" : "MariaDB", indice ? "com indice" : "sem indice", mp, ms_, ms_ > 0 ? mp / ms_ : 0,
                 programa.size(), static_cast<long long>(itens));
}

void regista(const QString& kind, QSqlDatabase db)
{
    for (bool indice : {true, false})
        benchmark::RegisterBenchmark(
            qPrintable(QStringLiteral("Pendentes/%1/%2").arg(kind, indice ? QStringLiteral("indice") : QStringLiteral("sem_indice"))),
            comparaPendentes, db, indice)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(31);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    return benchbases::correEmpresas(QStringLiteral("bench_recibos"), pasta.path(), preenche, regista,
                                     QStringLiteral("open items of a customer with 20,000 movements (5,000 open), among "
                                                    "60,000 in each database: the program's listing against the same "
                                                    "statement run plainly"));
}
