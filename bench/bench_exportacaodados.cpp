// The XML exchange of a company with 100,000 documents of 10 lines each (1,000,000 lines) and
// 100,000 movements, on SQLite and on MariaDB: the export of the whole company to a file, and
// the import of that file into the company emptied, each beside the same rows read or written
// plainly (every column read with a forward-only query; the rows inserted with multi-row
// statements of 200). The documents are what the program's save stores (of 200 customers in
// euros; totals and VAT by rate of their lines, their lines dated, typed, numbered and of the
// party as their header; one posting each, due on their date), so that the import, which replays
// each through its save, takes them whole. Each run reports
// the time and the peak memory of the process over what it held before (the peak is reset
// before each run), so that memory is seen not to grow with the lines (the import holds a key
// and a posting's reference per header, none per line).
//
// OVINTRA_BENCH_LINHAS sets another number of lines (a tenth as many documents and movements).
#include "BasesBench.h"

#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/exportacao/ExportacaoDados.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

int g_linhas = 1000000;
QString g_pasta;

int documentos() { return g_linhas / 10; }

const QStringList kColunasCabecalho{"CHAVE_CABECALHO", "DATA_DOC_S", "TIPO_DOC_S", "NRDOC_S", "TIPTER_S", "NRCLI_S",
                                    "NOME_CLIENTE_S", "MOEDA_S", "CAMBIO_S", "LIQU_TD", "TOTINC_TD", "TOTIVA_TD",
                                    "MARCA_S", "Obs", "DATA_DOCUMENTO_S", "ILIQ_TD", "TBINC_TD_1", "TBTAX_TD_1",
                                    "TBIVA_TD_1"};
const QStringList kColunasLinha{"CAB_NUMERO", "CAB_LINHA", "DATA_DOC_LS", "TIPO_DOC_LS", "NRDOC_LS", "TIPTER_LS",
                                "NRCLI_LS", "LINHA_DOC_LS", "CODART_LS", "DESIGNACAO_LS", "QUANTIDADE_LS", "PRECO_LS",
                                "IVA_LS"};
const QStringList kColunasTerceiro{"TIPOTER", "CODTER", "NOMETER", "CODMOEDATER"};
constexpr int kTerceiros = 200;
const QStringList kColunasMovimento{"MV_NR", "MV_TIPO", "MV_COD", "MV_MES", "MV_DATA", "MV_CDL", "MV_DO", "MV_DI",
                                    "MV_TRG", "MV_VAL", "MV_MOEDA", "MV_DTV", "MV_VALI_AB", "ObsCCO"};

QDate dataDe(int i) { return QDate(2024, 1, 1).addDays(i % 360); }

// Ten lines of 1 at 3,10 without VAT.
constexpr double kTotalDocumento = 31.0;

// The exchanged tables' rows.
bool preencheTroca(QSqlDatabase db)
{
    const int n = documentos();
    return benchbases::insereLotes(db, QStringLiteral("vrelcabstk"), kColunasCabecalho, n,
                                   [](int i, QVariantList& v) {
                                       v << i << dataDe(i) << 1 << QString::number(i) << QStringLiteral("CLI")
                                         << (i % kTerceiros + 1) << QStringLiteral("Cliente & Filhos <%1>").arg(i % kTerceiros)
                                         << 1 << 1.0 << kTotalDocumento << kTotalDocumento << 0.0 << 2
                                         << QStringLiteral("Nota 'a'\r\nsegunda linha") << dataDe(i) << kTotalDocumento
                                         << kTotalDocumento << 0.0 << 0.0;
                                   })
           && benchbases::insereLotes(db, QStringLiteral("vrellinstk"), kColunasLinha, g_linhas,
                                      [](int i, QVariantList& v) {
                                          const int d = (i - 1) / 10 + 1;
                                          const int linha = (i - 1) % 10 + 1;
                                          v << d << linha << dataDe(d) << 1 << QString::number(d) << QStringLiteral("CLI")
                                            << (d % kTerceiros + 1) << linha << QStringLiteral("A%1").arg(i % 1000)
                                            << QStringLiteral("Artigo %1 & <b>").arg(i % 1000) << 1.0 << 3.1 << 0.0;
                                      })
           && benchbases::insereLotes(db, QStringLiteral("vrelmov"), kColunasMovimento, n, [](int i, QVariantList& v) {
                  v << i << QStringLiteral("CLI") << (i % kTerceiros + 1) << dataDe(i).month() << dataDe(i) << 1001
                    << QString::number(i) << QStringLiteral("") << 0 << kTotalDocumento << 1 << dataDe(i) << QVariant()
                    << QVariant();
              });
}

// The customers, then the exchanged tables' rows.
bool preenche(QSqlDatabase db)
{
    return benchbases::insereLotes(db, QStringLiteral("vrelter"), kColunasTerceiro, kTerceiros,
                                   [](int i, QVariantList& v) {
                                       v << QStringLiteral("CLI") << i << QStringLiteral("Cliente & Filhos <%1>").arg(i) << 1;
                                   })
           && preencheTroca(db);
}

double estado(const char* campo)
{
    std::ifstream s("/proc/self/status");
    std::string linha;
    const std::string chave = campo;
    while (std::getline(s, linha))
        if (linha.rfind(chave, 0) == 0)
            return std::stod(linha.substr(chave.size())) / 1024.0;
    return 0;
}

// Runs f with the peak reset; the peak over the use before, in MB.
template <typename F>
double crescimento(F&& f)
{
    malloc_trim(0);
    const double antes = estado("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    f();
    return estado("VmHWM:") - antes;
}

QString caminho(const QString& tipo) { return g_pasta + QStringLiteral("/troca_%1.xml").arg(tipo); }

void leituraSimples(benchmark::State& state, QSqlDatabase db)
{
    double memoria = 0;
    qint64 linhas = 0;
    for (auto _ : state) {
        memoria = std::max(memoria, crescimento([&] {
                               linhas = 0;
                               for (const QString& t : ExportacaoDados::tabelas()) {
                                   QSqlQuery q(db);
                                   q.setForwardOnly(true);
                                   if (!q.exec(QStringLiteral("SELECT * FROM ") + t)) {
                                       state.SkipWithError(qPrintable(q.lastError().text()));
                                       return;
                                   }
                                   const int colunas = q.record().count();
                                   while (q.next()) {
                                       for (int i = 0; i < colunas; ++i)
                                           benchmark::DoNotOptimize(q.value(i));
                                       ++linhas;
                                   }
                               }
                           }));
    }
    state.counters["linhas"] = double(linhas);
    state.counters["memoria_MB"] = memoria;
}

void exporta(benchmark::State& state, QString tipo, QSqlDatabase db)
{
    double memoria = 0;
    for (auto _ : state) {
        memoria = std::max(memoria, crescimento([&] {
                               const ResultadoDe<ExportacaoDados::Contagem> r = ExportacaoDados::exporta(db, caminho(tipo), 0);
                               if (!r)
                                   state.SkipWithError(qPrintable(r.mensagem));
                           }));
    }
    state.counters["linhas"] = g_linhas;
    state.counters["ficheiro_MB"] = double(QFileInfo(caminho(tipo)).size()) / (1024 * 1024);
    state.counters["memoria_MB"] = memoria;
}

bool esvazia(QSqlDatabase db)
{
    for (const QString& t : ExportacaoDados::tabelas()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DELETE FROM ") + t))
            return false;
    }
    return true;
}

void insercaoSimples(benchmark::State& state, QSqlDatabase db)
{
    double memoria = 0;
    for (auto _ : state) {
        state.PauseTiming();
        esvazia(db);
        state.ResumeTiming();
        memoria = std::max(memoria, crescimento([&] {
                               Dialecto::Transacao t(db);
                               if (!preencheTroca(db) || !t.confirma())
                                   state.SkipWithError("insert");
                           }));
    }
    state.counters["linhas"] = g_linhas;
    state.counters["memoria_MB"] = memoria;
}

void importa(benchmark::State& state, QString tipo, QSqlDatabase db)
{
    double memoria = 0;
    ExportacaoDados::ContextoImportacao ctx;
    for (auto _ : state) {
        state.PauseTiming();
        esvazia(db);
        state.ResumeTiming();
        memoria = std::max(memoria, crescimento([&] {
                               const ResultadoDe<ExportacaoDados::Contagem> r = ExportacaoDados::importa(db, caminho(tipo), ctx);
                               if (!r)
                                   state.SkipWithError(qPrintable(r.mensagem));
                           }));
    }
    state.counters["linhas"] = g_linhas;
    state.counters["memoria_MB"] = memoria;
}

void regista(const QString& tipo, QSqlDatabase db)
{
    auto marca = [&](const char* nome) { return qPrintable(QStringLiteral("Troca/%1/%2").arg(tipo, QLatin1String(nome))); };
    benchmark::RegisterBenchmark(marca("leitura_simples"), leituraSimples, db)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark(marca("exporta"), exporta, tipo, db)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark(marca("insercao_simples"), insercaoSimples, db)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark(marca("importa"), importa, tipo, db)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_LINHAS"); n >= 10)
        g_linhas = n;
    QTemporaryDir pasta;
    g_pasta = pasta.path();
    return benchbases::correEmpresas(QStringLiteral("bench_troca"), pasta.path(), preenche, regista,
                                     QStringLiteral("XML exchange of %1 documents, %2 lines and %1 movements: time and "
                                                    "peak memory over the use before, beside plain reads and inserts")
                                         .arg(documentos())
                                         .arg(g_linhas));
}
