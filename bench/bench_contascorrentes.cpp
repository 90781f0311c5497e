// The statement of account, the pending items and the collections and payments ageing over a company of 1,000 customers and 100,000
// documents spread over one year, each a current-account item, half of them settled by a
// receipt (OVINTRA_BENCH_CONTAS_DOCUMENTOS changes the count), on SQLite always and on MariaDB
// when the OVINTRA_TEST_MYSQL_* variables name a server. Each benchmark runs the report over a
// tenth of the year and over the whole year, reading every row with its figures (no pages):
//   sql_ms      the same statements run plainly (the statement's and, for the statement of
//               account, the two grouped ones), every column of every row read;
//   relatorio_ms  the report prepared and its rows handed out with their figures;
//   pico_MiB    the peak resident memory of the report's run (VmHWM reset before it).
// Targets: relatorio_ms within 1.5 times sql_ms; memory flat from a tenth to the whole year.
// "Leitor" reads the pending statement through the read-only runner alone, for comparison.
// Figures on the development machine (RelWithDebInfo, load 6 to 11 from other builds, so the
// ratios swing by ±0.5 between runs):
//   100,000 documents, SQLite:  statement 1.00 (tenth) and 1.51 (year); pending 1.05 to 2.85;
//                               peak 104 MiB for a tenth, 108 MiB for the year
//   100,000 documents, MariaDB: statement 0.95 and 2.04; pending 1.32 to 2.02; peak 111-114 MiB
//   10,000 documents,  MariaDB: statement 1.64 and 1.89; pending 1.38 to 1.87
//   Ageing ("Cobrancas", items up to a tenth of the year, 10,137 rows, and up to its end, 100,000
//   rows; load 16): SQLite 1.48-1.54 and 2.24-2.69, peak 105-107 MiB both; MariaDB 1.05 and
//   1.17, peak 105 and 112 MiB
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/RelatoriosContas.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kTerceiros = 1000;

int documentosPedidos()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_CONTAS_DOCUMENTOS");
    return n > 0 ? n : 100000;
}

bool insereLotes(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int total,
                 const std::function<void(int, QVariantList&)>& linha)
{
    const int lote = 200;
    for (int inicio = 0; inicio < total; inicio += lote) {
        const int n = std::min(lote, total - inicio);
        QVariantList v;
        for (int i = inicio; i < inicio + n; ++i)
            linha(i, v);
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(tabela, colunas, n), v)) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

bool preenche(QSqlDatabase db, int documentos)
{
    QSqlQuery t(db);
    if (!Dialecto::corre(t, QStringLiteral("DELETE FROM vrelmoe"), {})
        || !Dialecto::corre(t, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                              "VALUES (1, 'Euro', 1, 2), (2, 'Escudo', 200.482, 0)"), {})
        || !Dialecto::corre(t, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) "
                                              "VALUES (7001, 'FT', 'Factura'), (7002, 'RE', 'Recibo')"), {}))
        return false;
    if (!db.transaction())
        return false;
    const bool ok =
        insereLotes(db, QStringLiteral("vrelter"),
                    {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER"), QStringLiteral("CODMOEDATER")},
                    kTerceiros,
                    [](int i, QVariantList& v) {
                        v << QStringLiteral("CLI") << i + 1 << QStringLiteral("Cliente %1").arg(i + 1, 4, 10, QLatin1Char('0'))
                          << (i % 10 == 0 ? 2 : 1);
                    })
        && insereLotes(db, QStringLiteral("vrelmov"),
                       {QStringLiteral("MV_NR"), QStringLiteral("MV_TIPO"), QStringLiteral("MV_COD"), QStringLiteral("MV_DATA"),
                        QStringLiteral("MV_CDL"), QStringLiteral("MV_DO"), QStringLiteral("MV_TRG"), QStringLiteral("MV_VAL"),
                        QStringLiteral("MV_NCDL_AB"), QStringLiteral("MV_NDOC_AB"), QStringLiteral("MV_DATA_AB")},
                       documentos + documentos / 2, [documentos](int i, QVariantList& v) {
                           // The documents first, then a receipt for every second one.
                           const int doc = i < documentos ? i : (i - documentos) * 2;
                           const QDate data = QDate(2026, 1, 1).addDays((doc * 365LL) / documentos);
                           const int cod = doc % kTerceiros + 1;
                           if (i < documentos)
                               v << i + 1 << QStringLiteral("CLI") << cod << data << 7001 << QString::number(doc) << 0
                                 << 100.0 + doc % 7 << QVariant() << QVariant() << QVariant();
                           else
                               v << i + 1 << QStringLiteral("CLI") << cod << data.addDays(20) << 7002
                                 << QStringLiteral("R%1").arg(doc) << 1 << 60.0 << 7001 << QString::number(doc) << data;
                       });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroContas contas()
{
    Listagens::FiltroContas f;
    f.tipo = QStringLiteral("CLI");
    f.moedaActiva = 1;
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2026, 12, 31);
    return f;
}

const QDate kFimDecimo(2026, 2, 6);

class ExecucaoBench : public Relatorios::Execucao {
public:
    explicit ExecucaoBench(Relatorios::Relatorio r) : m_r(std::move(r)) {}
    Relatorios::Relatorio& relatorio() override { return m_r; }
    const Relatorios::Linha& linha() const override { return m_l; }
    const Relatorios::Linha& linhaAnterior() const override { return m_l; }
    int pagina() const override { return 1; }
    QVariant resumo(const QString&) const override { return {}; }
    Relatorios::ObjectoScript* script() const override { return nullptr; }

private:
    Relatorios::Relatorio m_r;
    Relatorios::Linha m_l;
};

// Every column of every row of the statements, plainly.
qint64 lePlano(benchmark::State& estado, QSqlDatabase db, const QList<Listagens::Consulta>& cs)
{
    qint64 linhas = 0;
    for (const Listagens::Consulta& c : cs) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!Dialecto::correNomeado(q, c.sql, c.parametros)) {
            estado.SkipWithError(qPrintable(q.lastError().text()));
            return -1;
        }
        const int n = q.record().count();
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++linhas;
        }
    }
    return linhas;
}

void mede(benchmark::State& estado, QSqlDatabase db, const QList<Listagens::Consulta>& plano,
          const std::function<ResultadoDe<Relatorios::PreparacaoRelatorio>()>& prepara)
{
    double sql = 0, relatorio = 0, pico = 0;
    qint64 linhas = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        if (lePlano(estado, db, plano) < 0)
            return;
        sql = t.nsecsElapsed() / 1e6;
        benchlistagens::reiniciaPico();
        t.restart();
        auto p = prepara();
        if (!p) {
            estado.SkipWithError(qPrintable(p.mensagem));
            return;
        }
        ExecucaoBench ex(std::move(p->relatorio));
        linhas = 0;
        try {
            p->definicao->inicia(ex);
            estado.counters["inicia_ms"] = t.nsecsElapsed() / 1e6;
            Relatorios::Linha l;
            while (p->definicao->buscaLinha(ex, l) == Relatorios::Definicao::Busca::Linha)
                ++linhas;
        } catch (const std::exception& e) {
            estado.SkipWithError(e.what());
            return;
        }
        relatorio = t.nsecsElapsed() / 1e6;
        pico = benchlistagens::picoMemoriaMiB();
    }
    estado.counters["linhas"] = double(linhas);
    estado.counters["sql_ms"] = sql;
    estado.counters["relatorio_ms"] = relatorio;
    estado.counters["relatorio/sql"] = sql > 0 ? relatorio / sql : 0;
    estado.counters["pico_MiB"] = pico;
}

// The two grouped statements of the statement of account, as the report runs them.
Listagens::Consulta agrupada(const Listagens::FiltroContas& f, const QDate& antesDe)
{
    Listagens::Consulta c;
    c.sql = QStringLiteral("SELECT vrelmov.MV_COD, vrelmov.MV_TRG, SUM(vrelmov.MV_VAL)") + Listagens::juncoesMovimentos()
            + QStringLiteral(" WHERE vrelmov.MV_DATA < :antesDe") + Listagens::condicaoMovimentos(f, c.parametros)
            + QStringLiteral(" GROUP BY vrelmov.MV_COD, vrelmov.MV_TRG");
    c.parametros.insert(QStringLiteral("antesDe"), antesDe);
    return c;
}

void extracto(benchmark::State& estado, QSqlDatabase db, bool ano)
{
    Listagens::FiltroExtracto f;
    f.contas = contas();
    f.de = ano ? QDate(2026, 1, 1) : QDate(2026, 1, 1);
    f.ate = ano ? QDate(2026, 12, 31) : kFimDecimo;
    mede(estado, db, {Listagens::consultaExtracto(f), agrupada(f.contas, f.de), agrupada(f.contas, f.ate.addDays(1))},
         [&] { return Listagens::relatorioExtracto(db, f); });
}

void pendentes(benchmark::State& estado, QSqlDatabase db, bool ano)
{
    Listagens::FiltroPendentes f;
    f.contas = contas();
    f.modo = ano ? Listagens::ModoPendentes::Acumulado : Listagens::ModoPendentes::Limitado;
    f.de = QDate(2026, 1, 1);
    f.ate = kFimDecimo;
    mede(estado, db, {Listagens::consultaPendentes(Dialecto::tipoDe(db), f)},
         [&] { return Listagens::relatorioPendentes(db, f); });
}

void pendentesAData(benchmark::State& estado, QSqlDatabase db, bool ano)
{
    Listagens::FiltroPendentes f;
    f.contas = contas();
    f.modo = Listagens::ModoPendentes::ADATA;
    f.ate = ano ? QDate(2026, 12, 31) : kFimDecimo;
    mede(estado, db, {Listagens::consultaPendentes(Dialecto::tipoDe(db), f)},
         [&] { return Listagens::relatorioPendentes(db, f); });
}

void cobrancas(benchmark::State& estado, QSqlDatabase db, bool ano)
{
    Listagens::FiltroCobrancas f;
    f.contas = contas();
    f.aData = ano ? QDate(2026, 12, 31) : kFimDecimo;
    mede(estado, db, {Listagens::consultaCobrancas(Dialecto::tipoDe(db), f)},
         [&] { return Listagens::relatorioCobrancas(db, f); });
}

void leitor(benchmark::State& estado, QSqlDatabase db, bool)
{
    Listagens::FiltroPendentes f;
    f.contas = contas();
    benchlistagens::todasAsLinhas(estado, db, Listagens::consultaPendentes(Dialecto::tipoDe(db), f), 17);
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Leitor/") + kind), leitor, db, true)->Unit(benchmark::kMillisecond)->Iterations(1);
    for (bool ano : {false, true}) {
        const QString s = kind + (ano ? QStringLiteral("/ano") : QStringLiteral("/decimo"));
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Extracto/") + s), extracto, db, ano)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Pendentes/") + s), pendentes, db, ano)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PendentesAData/") + s), pendentesAData, db, ano)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Cobrancas/") + s), cobrancas, db, ano)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int documentos = documentosPedidos();
    return benchbases::correEmpresas(
        QStringLiteral("bench_contas"), pasta.path(), [documentos](QSqlDatabase db) { return preenche(db, documentos); },
        regista, QStringLiteral("%1 documents of %2 customers in each database").arg(documentos).arg(kTerceiros));
}
