// The stock inventory of 10,000 articles (SQLite, as the program opens its files): the statement,
// the one-pass fold and the report to its last page, with the process's peak memory; beside it,
// a plain SQL sum of the same lines' quantities by article as the floor to compare with.
//
// Lines: 200 closings, one every 10 days, each with a line for some of the articles in turn
// (a tenth of the lines), and documents of 10 lines each over the same 2,000 days (the rest of the
// lines), purchases, sales and entries in turn. Two companies: 1,000,000 and 100,000 lines.
// Each runs from the last closing (the usual inventory) and with every closing cancelled (the
// inventory reads every line from the first), which shows whether memory stays flat. The ordered
// read alone (the stock routine's line source, no fold, no report) is timed beside it. With the
// tests' OVINTRA_TEST_MYSQL_* variables the million lines are also read on MariaDB.
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/artigos/PosicaoStock.h"
#include "data/listagens/Inventario.h"
#include "BasesBench.h"
#include "ListagensBench.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using Dialecto::TipoBD;

namespace {

constexpr int kArtigos = 10000;
constexpr int kFechos = 200;
constexpr int kDiasEntreFechos = 10;
constexpr int kLinhasPorDocumento = 10;
constexpr int kLinhasPorInstrucao = 100;
const QDate kInicio(2019, 1, 1);
const QDate kData = kInicio.addDays(kFechos * kDiasEntreFechos + 5);

QString artigo(int i) { return QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0')); }

bool executa(QSqlDatabase db, const QString& sql, const QVariantList& valores, QString& erro)
{
    QSqlQuery q(db);
    if (ModBD::corre(q, sql, valores))
        return true;
    erro = q.lastError().text();
    return false;
}

// Writes lines in statements of many rows.
class EscritorInv {
public:
    explicit EscritorInv(QSqlDatabase db) : m_db(std::move(db)) {}
    bool linha(const QVariantList& valores)
    {
        m_valores << valores;
        if (++m_linhas == kLinhasPorInstrucao)
            return despeja();
        return true;
    }
    bool despeja()
    {
        if (m_linhas == 0)
            return true;
        QStringList l;
        for (int i = 0; i < m_linhas; ++i)
            l << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)");
        const bool ok = executa(m_db,
                                QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, ARMAZEM_LS, "
                                               "TIPO_DOC_LS, NRDOC_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, "
                                               "DESC2_LS) VALUES ")
                                    + l.join(QStringLiteral(", ")),
                                m_valores, erro);
        m_valores.clear();
        m_linhas = 0;
        return ok;
    }
    QString erro;

private:
    QSqlDatabase m_db;
    QVariantList m_valores;
    int m_linhas = 0;
};

bool cabecalho(QSqlDatabase db, int chave, int tipo, const QDate& data, QString& erro)
{
    return executa(db,
                   QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                  "NRCLI_S, MOEDA_S, CAMBIO_S, ARMAZEM_S, MARCA_S) VALUES (?, ?, ?, ?, 'FOR', 1, 1, 1, 1, 0)"),
                   {chave, tipo, QString::number(chave), data}, erro);
}

bool enche(QSqlDatabase db, int linhasTotal, bool servidor, QString& erro)
{
    Dialecto::preparaSessao(db);
    if (const Resultado r = Esquema::criaEsquemaEmpresa(db, false); !r) {
        erro = r.mensagem;
        return false;
    }
    const Esquema::Tabela* linhas = Esquema::tabela(QStringLiteral("vrellinstk"));
    // On SQLite the lines go in without their indexes, made after; the server keeps them.
    if (!servidor) {
        QSqlQuery q(db);
        for (const Esquema::Indice& i : linhas->indices)
            q.exec(QStringLiteral("DROP INDEX IF EXISTS ") + Dialecto::nomeIndice(TipoBD::SQLite, linhas->nome, i.nome));
    }
    Dialecto::Transacao t(db);
    for (int a = 0; a < kArtigos; ++a)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM, ART_UNI, ART_PRCF, ART_PRC1, TipoA) "
                                    "VALUES (?, ?, 1, 1, 2, 5, 0)"),
                     {artigo(a), QStringLiteral("Artigo %1").arg(a)}, erro))
            return false;
    EscritorInv e(db);
    int chave = 0;
    int escritas = 0;
    // A tenth of the lines are the closings'.
    const int kLinhasPorFecho = linhasTotal / 10 / kFechos;
    for (int f = 1; f <= kFechos; ++f) {
        const QDate d = kInicio.addDays(f * kDiasEntreFechos);
        if (!cabecalho(db, ++chave, PosicaoStock::kTipoFecho, d, erro))
            return false;
        for (int a = 0; a < kLinhasPorFecho; ++a, ++escritas)
            if (!e.linha({chave, a + 1, d, 1, PosicaoStock::kTipoFecho, QString::number(chave),
                          artigo((f * kLinhasPorFecho + a) % kArtigos), 50.0, 2.0}))
                return erro = e.erro, false;
    }
    const int tipos[] = {11, 1, 21};
    for (int n = 0; escritas < linhasTotal; ++n) {
        const QDate d = kInicio.addDays(n % (kFechos * kDiasEntreFechos + 5));
        const int tipo = tipos[n % 3];
        if (!cabecalho(db, ++chave, tipo, d, erro))
            return false;
        for (int l = 0; l < kLinhasPorDocumento; ++l, ++escritas)
            if (!e.linha({chave, l + 1, d, 1, tipo, QString::number(chave), artigo((n * 7 + l * 1009) % kArtigos),
                          double(1 + l % 4), 3.5}))
                return erro = e.erro, false;
    }
    if (!e.despeja()) {
        erro = e.erro;
        return false;
    }
    if (!t.confirma()) {
        erro = t.erro();
        return false;
    }
    QSqlQuery q(db);
    if (servidor)
        return q.exec(QStringLiteral("ANALYZE TABLE vrellinstk, vrelcabstk, vrelart"));
    for (const Esquema::Indice& i : linhas->indices)
        if (!q.exec(Dialecto::sqlCriaIndice(TipoBD::SQLite, linhas->nome, i.nome, i.colunas))) {
            erro = q.lastError().text();
            return false;
        }
    q.exec(QStringLiteral("ANALYZE"));
    return true;
}

struct EmpresaInv {
    QTemporaryDir dir;
    QSqlDatabase db;
    QString erro;
    QString base;                  // the server's database (empty: SQLite)
    bool pronta = false;
    EmpresaInv(int linhas, bool servidor)
    {
        if (servidor) {
            base = QStringLiteral("vrel_benchinv%1").arg(linhas);
            if (!benchbases::criaBaseMariaDB(base)) {
                erro = QStringLiteral("MariaDB: no database");
                return;
            }
            db = benchbases::ligaMariaDB(QStringLiteral("bench_inv_m%1").arg(linhas), base);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_inv_%1").arg(linhas));
            db.setDatabaseName(dir.filePath(QStringLiteral("vrel1.db")));
            db.open();
        }
        pronta = db.isOpen() && enche(db, linhas, servidor, erro);
        if (!db.isOpen())
            erro = db.lastError().text();
    }
    ~EmpresaInv()
    {
        if (!base.isEmpty())
            benchbases::apagaBaseMariaDB({base});
    }
};

// The companies made so far; cleared before the program ends (the server's databases dropped
// while the application still has its database drivers).
std::map<std::pair<int, bool>, std::unique_ptr<EmpresaInv>>& empresas()
{
    static std::map<std::pair<int, bool>, std::unique_ptr<EmpresaInv>> e;
    return e;
}

EmpresaInv& empresa(int linhas, bool servidor = false)
{
    auto& e = empresas()[{linhas, servidor}];
    if (!e)
        e = std::make_unique<EmpresaInv>(linhas, servidor);
    return *e;
}

// Cancels (or restores) every closing.
bool anulaFechos(QSqlDatabase db, bool anular, QString& erro)
{
    return executa(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = ? WHERE TIPO_DOC_S = ?"),
                   {anular ? 1 : 0, PosicaoStock::kTipoFecho}, erro);
}

Listagens::FiltroInventario filtro()
{
    Listagens::FiltroInventario f;
    f.data = kData;
    f.moedaActiva = 1;
    f.cambioActivo = 1;
    f.empresa = QStringLiteral("Benchmark");
    f.listaZeros = true;
    return f;
}

// Arguments: lines in the company, closings cancelled (1) or not (0), on MariaDB (1) or SQLite.
void BM_Inventario(benchmark::State& state)
{
    EmpresaInv& e = empresa(int(state.range(0)), state.range(2) != 0);
    QString erro;
    if (!e.pronta || !anulaFechos(e.db, state.range(1) != 0, erro)) {
        state.SkipWithError(qPrintable(e.pronta ? erro : e.erro));
        return;
    }
    double total = 0, pico = 0;
    int paginas = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchlistagens::reiniciaPico();
        auto prep = Listagens::relatorioInventario(e.db, filtro());
        if (!prep) {
            state.SkipWithError(qPrintable(prep.mensagem));
            break;
        }
        Relatorios::MotorRelatorio motor(std::move(prep->relatorio));
        const auto doc = motor.executa(*prep->definicao);
        total = t.nsecsElapsed() / 1e6;
        pico = benchlistagens::picoMemoriaMiB();
        if (!doc) {
            state.SkipWithError(qPrintable(motor.erro()));
            break;
        }
        paginas = doc->paginas();
    }
    anulaFechos(e.db, false, erro);
    state.counters["total_ms"] = total;
    state.counters["paginas"] = paginas;
    state.counters["pico_MiB"] = pico;
}
BENCHMARK(BM_Inventario)
    ->Args({1000000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Args({100000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The ordered read alone: the inventory's lines from the stock routine's source, read to the
// end without the fold or the report.
void BM_LinhasInv(benchmark::State& state)
{
    EmpresaInv& e = empresa(int(state.range(0)), state.range(2) != 0);
    QString erro;
    if (!e.pronta || !anulaFechos(e.db, state.range(1) != 0, erro)) {
        state.SkipWithError(qPrintable(e.pronta ? erro : e.erro));
        return;
    }
    const auto periodo = Listagens::periodoInventario(e.db, filtro());
    for (auto _ : state) {
        PosicaoStock::LinhasStock linhas(e.db, Listagens::linhasInventario(filtro(), *periodo));
        QVariantList v;
        qint64 n = 0;
        while (linhas.proxima(v))
            ++n;
        if (!linhas.erro().isEmpty()) {
            state.SkipWithError(qPrintable(linhas.erro()));
            break;
        }
        state.counters["linhas"] = double(n);
    }
    anulaFechos(e.db, false, erro);
}
BENCHMARK(BM_LinhasInv)
    ->Args({1000000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Args({100000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The floor: the same lines' quantities summed by article in plain SQL.
void BM_SomaSimplesInv(benchmark::State& state)
{
    EmpresaInv& e = empresa(int(state.range(0)), state.range(2) != 0);
    QString erro;
    if (!e.pronta || !anulaFechos(e.db, state.range(1) != 0, erro)) {
        state.SkipWithError(qPrintable(e.pronta ? erro : e.erro));
        return;
    }
    const ResultadoDe<QDate> fecho = PosicaoStock::ultimoFecho(e.db, kData);
    const QDate inicio = fecho && fecho->isValid() ? *fecho : QDate(1900, 1, 1);
    for (auto _ : state) {
        QSqlQuery q(e.db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT l.CODART_LS, SUM(l.QUANTIDADE_LS) FROM vrellinstk l "
                                         "INNER JOIN vrelcabstk c ON l.CAB_NUMERO = c.CHAVE_CABECALHO "
                                         "WHERE (c.MARCA_S IS NULL OR c.MARCA_S <> 1) AND l.DATA_DOC_LS >= ? "
                                         "AND l.DATA_DOC_LS <= ? GROUP BY l.CODART_LS"),
                          {inicio, kData})) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        double soma = 0;
        while (q.next())
            soma += q.value(1).toDouble();
        benchmark::DoNotOptimize(soma);
    }
    anulaFechos(e.db, false, erro);
}
BENCHMARK(BM_SomaSimplesInv)
    ->Args({1000000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Args({100000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // On the server (the tests' OVINTRA_TEST_MYSQL_* variables): the full read of the million lines.
    if (benchbases::mariaDBPedida()) {
        benchmark::RegisterBenchmark("BM_Inventario", BM_Inventario)
            ->Args({1000000, 0, 1})
            ->Args({1000000, 1, 1})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
        benchmark::RegisterBenchmark("BM_SomaSimplesInv", BM_SomaSimplesInv)
            ->Args({1000000, 1, 1})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    empresas().clear();
    return 0;
}
