// Creating a company database and filling it with documents through the data layer: headers
// and their lines written with bound values (on SQLite each statement prepared once and run per
// row; on a server a document's lines in one statement),
// a write transaction per batch of documents.
// SQLite always; MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server. The number of
// documents is OVINTRA_BENCH_DOCS (100,000 by default), with 10 lines each.
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoDdl.h"
#include "data/DialectoColacao.h"
#include "data/ModBD.h"
#include "base/ModMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using Dialecto::TipoBD;

namespace {

constexpr int kLinhas = 10;
// With the default 100,000 documents this gives ten transactions, each holding 10,000 headers and
// 100,000 lines.
constexpr int kDocsPorTransacao = 10000;
// Whatever database ModBD names for this number is deleted before and after each benchmark, so it
// must not be a company whose data matters.
constexpr int kEmpresa = 900;

int documentos()
{
    // An unset variable or text that is not a number reads as 0, so it falls back to the default,
    // as a negative count does.
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_DOCS");
    return n > 0 ? n : 100000;
}

// A working context for the kind, with its data folder in dir.
void preparaContexto(TipoBD tipo, const QTemporaryDir& dir)
{
    // The context is global and both kinds run in one process, so it is reset before the new
    // settings go in. This has to come before limpa and the ModBD calls, which are given no
    // connection settings as arguments.
    ModMain::reiniciaContexto();
    auto& c = ModMain::ctx();
    // The folder belongs to the caller's QTemporaryDir and disappears with it, so the context is
    // only good until the calling benchmark returns.
    c.sDataDir = dir.path();
    if (tipo == TipoBD::SQLite) {
        c.sConnect = QStringLiteral("Access");
        return;
    }
    c.sConnect = QStringLiteral("ODBC");
    c.sODBCPCS = qEnvironmentVariable("OVINTRA_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    c.iPortaServidor = qEnvironmentVariableIntValue("OVINTRA_TEST_MYSQL_PORT");
    c.sUtilMySQL = qEnvironmentVariable("OVINTRA_TEST_MYSQL_USER", QStringLiteral("user"));
    c.sPassMySQL = qEnvironmentVariable("OVINTRA_TEST_MYSQL_PASSWORD");
}

// A fresh company database: the file removed, or the server database dropped.
bool limpa(TipoBD tipo)
{
    // QFile::remove returns false for a missing file, so existence is tested first and an absent
    // database counts as already removed.
    if (tipo == TipoBD::SQLite)
        return !QFile::exists(ModBD::ficheiroBDEmpresa(kEmpresa)) || QFile::remove(ModBD::ficheiroBDEmpresa(kEmpresa));
    bool ok = false;
    {
        // No database name is given, because the one to be dropped may not exist yet, as on the
        // first run.
        QSqlDatabase srv = *ModBD::preparaLigacao(QStringLiteral("bench_srv"), QString());
        if (srv.open()) {
            QSqlQuery q(srv);
            ok = q.exec(Dialecto::sqlApagaBase(tipo, ModBD::nomeBDEmpresa(kEmpresa)));
        }
        srv.close();
    }
    // The inner block has destroyed the query and the connection handle by now. Qt requires that
    // before a connection is removed, or it warns that the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_srv"));
    return ok;
}

// Writes documents 1 to docs through an open connection and returns false with the reason in erro.
// Numbering starts at 1 on every call, so the callers begin with a fresh database.
bool preenche(QSqlDatabase db, int docs, QString* erro)
{
    // A server takes a document's lines in one statement (one round trip); SQLite, in process,
    // is fastest with one prepared row at a time.
    const int porInsercao = Dialecto::tipoDe(db) == TipoBD::SQLite ? 1 : kLinhas;
    // Headers and lines alternate, so each has its own query object. With a single one, each
    // statement would displace the other's prepared form.
    QSqlQuery cab(db), lin(db);
    const QString sqlCabecalho = QStringLiteral(
        "INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, ARMAZEM_S, TIPO_DOC_S, NRDOC_S, TIPTER_S, NRCLI_S, "
        "MOEDA_S, NOME_CLIENTE_S, MARCA_S, UTILIZADOR_S, CAMBIO_S, TOTINC_TD, TOTIVA_TD, LIQU_TD, datcria) "
        "VALUES (?, ?, 1, 1, ?, 'CLI', ?, 1, ?, 0, 1, 1, ?, ?, ?, ?)");
    // Each row takes 14 values, so one execution binds 14 on SQLite and 140 on a server. The
    // column order here must match the order in which valoresLinhas is filled below.
    const QString sqlLinhas = Dialecto::insercaoMultipla(
        QStringLiteral("vrellinstk"),
        {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("DATA_DOC_LS"),
         QStringLiteral("ARMAZEM_LS"), QStringLiteral("TIPO_DOC_LS"), QStringLiteral("NRDOC_LS"),
         QStringLiteral("TIPTER_LS"), QStringLiteral("NRCLI_LS"), QStringLiteral("LINHA_DOC_LS"),
         QStringLiteral("CODART_LS"), QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"),
         QStringLiteral("PRECO_LS"), QStringLiteral("IVA_LS")},
        porInsercao);
    QVariantList valoresLinhas;
    QString cabPreparado, linPreparado;   // each statement prepared once (on SQLite)
    const QDate inicio(2024, 1, 1);
    const QDateTime agora = QDateTime::currentDateTime();
    // The inner loop advances d, so this one has no step of its own. The last batch may be short:
    // 25,000 documents go in as 10,000, 10,000 and 5,000.
    for (int d = 0; d < docs;) {
        Dialecto::Transacao tr(db);
        if (!tr.activa()) {
            *erro = tr.erro();
            return false;
        }
        for (int k = 0; k < kDocsPorTransacao && d < docs; ++k, ++d) {
            // 2024 is a leap year, so the 366 offsets run from 1 January to 31 December and
            // document 367 starts again at 1 January.
            const QDate data = inicio.addDays(d % 366);
            const QString numero = QString::number(d + 1);
            const int terceiro = d % 500 + 1;
            double total = 0;
            for (int l = 1; l <= kLinhas; ++l) {
                // Quantities run from 1 to 3 and prices from 1.25 to 50.00. For d = 0 and l = 1
                // the line is 2 x 2.50, adding 5.00 to the total.
                const double qtd = l % 3 + 1;
                const double preco = 1.25 * ((d + l) % 40 + 1);
                total += qtd * preco;
                valoresLinhas << d + 1 << l << data << 1 << 1 << numero << QStringLiteral("CLI") << terceiro << l
                              << QStringLiteral("A%1").arg((d * 7 + l) % 2000)
                              << QStringLiteral("Artigo de demonstração %1").arg((d * 7 + l) % 2000) << qtd << preco << 23;
                if (l % porInsercao == 0) {
                    if (!Dialecto::correRepetida(lin, sqlLinhas, valoresLinhas, linPreparado)) {
                        *erro = lin.lastError().text();
                        return false;
                    }
                    valoresLinhas.clear();
                }
            }
            // The header goes in after its lines because its totals are known only once they are
            // summed. The 0.23 matches the rate of 23 written on each line.
            if (!Dialecto::correRepetida(cab, sqlCabecalho,
                                         {d + 1, data, numero, terceiro, QStringLiteral("Cliente %1").arg(terceiro), total,
                                          total * 0.23, total * 1.23, agora},
                                         cabPreparado)) {
                *erro = cab.lastError().text();
                return false;
            }
        }
        if (!tr.confirma()) {
            *erro = tr.erro();
            return false;
        }
    }
    // As the program does after a bulk load: the planner's figures for the filled tables.
    if (!Dialecto::actualizaEstatisticas(db, {QStringLiteral("vrelcabstk"), QStringLiteral("vrellinstk")})) {
        *erro = QStringLiteral("estatísticas: ") + db.lastError().text();
        return false;
    }
    return true;
}

void BM_CriaEmpresa(benchmark::State& st, TipoBD tipo)
{
    QTemporaryDir dir;
    preparaContexto(tipo, dir);
    for (auto _ : st) {
        st.PauseTiming();
        if (!limpa(tipo)) {
            st.SkipWithError("não foi possível limpar a base de dados");
            break;
        }
        st.ResumeTiming();
        // Only this call is timed. The deletion before it runs with the timer stopped, and gives
        // every iteration a company that does not exist yet.
        if (const Resultado r = ModBD::criaBDEmpresa(kEmpresa, false); !r) {
            st.SkipWithError(qPrintable(r.mensagem));
            break;
        }
    }
    limpa(tipo);
}

void BM_PreencheDocumentos(benchmark::State& st, TipoBD tipo)
{
    const int docs = documentos();
    QTemporaryDir dir;
    preparaContexto(tipo, dir);
    const QString conexao = QStringLiteral("bench");
    for (auto _ : st) {
        st.PauseTiming();
        if (!limpa(tipo)) {
            st.SkipWithError("criação: não foi possível limpar a base de dados");
            break;
        }
        if (const Resultado r = ModBD::criaBDEmpresa(kEmpresa, false); !r) {
            st.SkipWithError(qPrintable(QStringLiteral("criação: ") + r.mensagem));
            break;
        }
        const ResultadoDe<QSqlDatabase> ligacao = ModBD::preparaLigacao(conexao, ModBD::nomeBDEmpresa(kEmpresa));
        QSqlDatabase db = *ligacao;
        if (!ligacao || !db.open()) {
            st.SkipWithError(qPrintable(QStringLiteral("ligação: ") + ligacao.mensagem + db.lastError().text()));
            break;
        }
        QString erro;
        // SQLite keeps collations per connection, so this one needs its own registration before it
        // writes to the tables.
        Dialecto::registaColacao(db);
        st.ResumeTiming();

        // The measured time covers the inserts, the commits and the refresh of the planner's
        // figures at the end of preenche, but not the creation of the database or the count below.
        const bool ok = preenche(db, docs, &erro);

        st.PauseTiming();
        if (!ok) {
            st.SkipWithError(qPrintable(erro));
            break;
        }
        // Guards against a fast but incomplete fill: 100,000 documents must give 1,000,000 lines.
        // The product is taken in 64 bits so that a large count cannot overflow an int.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM vrellinstk")) || !q.next()
            || q.value(0).toLongLong() != qint64(docs) * kLinhas) {
            st.SkipWithError("o número de linhas escritas não confere");
            break;
        }
        q.finish();
        db.close();
        // The library stops the timer itself when the loop ends, so it has to be running again by
        // then.
        st.ResumeTiming();
    }
    // The handles were local to the loop body, so none is left here, even after a break.
    QSqlDatabase::removeDatabase(conexao);
    limpa(tipo);
    // kIsRate divides the total over all iterations by the measured time, which is wall-clock time
    // under UseRealTime.
    st.counters["linhas_por_segundo"] =
        benchmark::Counter(double(docs) * kLinhas * st.iterations(), benchmark::Counter::kIsRate);
    st.counters["documentos_por_segundo"] = benchmark::Counter(double(docs) * st.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Wall-clock time is used because a server does its work in another process, which this
    // process's CPU time would miss.
    benchmark::RegisterBenchmark("CriaEmpresa/sqlite", BM_CriaEmpresa, TipoBD::SQLite)
        ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    benchmark::RegisterBenchmark("PreencheDocumentos/sqlite", BM_PreencheDocumentos, TipoBD::SQLite)
        ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
    if (!qEnvironmentVariableIsEmpty("OVINTRA_TEST_MYSQL_PORT")) {
        benchmark::RegisterBenchmark("CriaEmpresa/mariadb", BM_CriaEmpresa, TipoBD::MySQL)
            ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
        benchmark::RegisterBenchmark("PreencheDocumentos/mariadb", BM_PreencheDocumentos, TipoBD::MySQL)
            ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
