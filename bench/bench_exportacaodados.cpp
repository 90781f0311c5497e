// The XML exchange of a company with 100,000 documents of 10 lines each (1,000,000 lines) and
// 100,000 movements, on SQLite and on MariaDB: the export of the whole company to a file, and
// the import of that file into the company emptied, each beside the same rows read or written
// plainly (every column read with a forward-only query; the rows inserted with multi-row
// statements of 200). The documents are what the program's save stores (of 200 customers in
// euros; totals and VAT by rate of their lines, their lines dated, typed, numbered and of the
// party as their header, of the company's 1,000 articles; one posting each, due on their date),
// so that the import, which replays each through its save, takes them whole. Each run reports
// the time and the peak memory of the process over what it held before (the peak is reset
// before each run), so that memory is seen not to grow with the lines (the import holds a key
// and a posting's reference per header, and the lines of the hundred documents it judges at a
// time).
//
// The export's peak memory over what the process held before: 2.3 MB at 100,000 lines, 2.0 MB at
// 1,000,000 (SQLite), once it walked the headers by their creation order and read their lines
// five hundred headers at a time; 12.8 and 115.7 MB before, when one statement ordered every
// line by its header's order (SQLite sorted them all before the first came). Its time at
// 1,000,000 lines 22.4 s against 25.7 s, on a shared machine.
// The import's memory grows with the documents, not the lines: about 0.9 KB a document, held to
// the end of the file (massif): its posting's data, kept from its judging until the file's
// posting of it is read, after every document (about 530 bytes); its entry among the file's
// documents (190); its identity (120); its key. Of the 19.7 MB the import of 50,000 lines
// (5,000 documents) adds, these are 4.5 MB; most of the rest is SQLite's page cache of the
// company database (bounded by its cache size) and the lines of the documents waiting for their
// batch. At 300,000 lines, 30,000 documents, they are some 27 MB.
//
// OVINTRA_BENCH_LINHAS sets another number of lines (a tenth as many documents and movements).
//
// Side by side with another build of this program (its own build of this benchmark):
//
//   taskset -c 3 bench_exportacaodados --lado-a-lado <other build's bench_exportacaodados> [pairs]
//
// makes the file once (this build's export of the company above, less the columns of the creation
// order and the lines' VAT exemption reason, which a build before them does not know), then imports
// it in pairs of runs, one of each build, their order alternating from pair to pair: each run is a
// process of its build (`--importa <kind> <file>`) that makes a fresh company of its own schema
// with the same customers and articles and imports the file into it, timing the import alone (wall
// time and the process's CPU time, the database server's not counted). The report gives each pair's
// figures and ratio (this build over the other), and their medians, on SQLite and, when a server is
// named, on MariaDB. `--ficheiro <kind> <file>` writes that file alone, to profile one `--importa`
// by hand.
//
// Figures (100,000 lines: 10,000 invoices of 10 lines and their postings; medians of 5
// interleaved pairs, the driver on one core of a machine shared with other builds), this build
// over commit aea18ca (the import before it replayed each document through its save):
//   SQLite   wall 24.4 s / 29.7 s = 0.82, CPU 0.82
//   MariaDB  wall 45.1 s / 67.7 s = 0.67, client CPU 20.5 s / 29.6 s = 0.68
// and at 20,000 lines (2,000 invoices; OVINTRA_BENCH_LINHAS=20000; 7 pairs):
//   SQLite   wall 5.0 s / 6.3 s = 0.73, CPU 0.74
//   MariaDB  wall 9.1 s / 11.9 s = 0.71, client CPU 4.1 s / 5.5 s = 0.70
#include "BasesBench.h"

#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/exportacao/ExportacaoDados.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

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
const QStringList kColunasArtigo{"ART_COD", "ART_NOME"};
constexpr int kArtigos = 1000;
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
                                            << (d % kTerceiros + 1) << linha << QStringLiteral("A%1").arg(i % kArtigos)
                                            << QStringLiteral("Artigo %1 & <b>").arg(i % kArtigos) << 1.0 << 3.1 << 0.0;
                                      })
           && benchbases::insereLotes(db, QStringLiteral("vrelmov"), kColunasMovimento, n, [](int i, QVariantList& v) {
                  v << i << QStringLiteral("CLI") << (i % kTerceiros + 1) << dataDe(i).month() << dataDe(i) << 1001
                    << QString::number(i) << QStringLiteral("") << 0 << kTotalDocumento << 1 << dataDe(i) << QVariant()
                    << QVariant();
              });
}

// The customers and the articles the documents name.
bool preencheMestres(QSqlDatabase db)
{
    return benchbases::insereLotes(db, QStringLiteral("vrelter"), kColunasTerceiro, kTerceiros,
                                   [](int i, QVariantList& v) {
                                       v << QStringLiteral("CLI") << i << QStringLiteral("Cliente & Filhos <%1>").arg(i) << 1;
                                   })
           && benchbases::insereLotes(db, QStringLiteral("vrelart"), kColunasArtigo, kArtigos, [](int i, QVariantList& v) {
                  v << QStringLiteral("A%1").arg(i - 1) << QStringLiteral("Artigo %1 & <b>").arg(i - 1);
              });
}

// The customers and articles, then the exchanged tables' rows.
bool preenche(QSqlDatabase db) { return preencheMestres(db) && preencheTroca(db); }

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

// ---- Side by side with another build ------------------------------------------------------------

// The CPU time this process has used, in milliseconds.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A fresh company of the kind with the customers and articles (a database of its own on the
// server, named after the process); its connection's name. Empty on failure (told on stderr).
QString criaEmpresa(const QString& tipo, const QString& pasta, QString& base)
{
    const QString nome = QStringLiteral("empresa_unica");
    QSqlDatabase db;
    if (tipo == QLatin1String("sqlite")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(pasta + QStringLiteral("/vrel1.db"));
        db.open();
    } else {
        base = QStringLiteral("vrel_bench_troca_%1").arg(::getpid());
        if (!benchbases::criaBaseMariaDB(base)) {
            std::fprintf(stderr, "MariaDB: no database\n");
            return {};
        }
        db = benchbases::ligaMariaDB(nome, base);
    }
    if (!db.isOpen() || !Dialecto::preparaSessao(db) || !Esquema::criaEsquemaEmpresa(db, false) || !preencheMestres(db)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(tipo), qPrintable(db.lastError().text()));
        return {};
    }
    return nome;
}

// One import of the file into a fresh company: prints the rows read, the wall time and the CPU
// time of the import (ms).
int importaUma(const QString& tipo, const QString& ficheiro)
{
    QTemporaryDir pasta;
    QString base;
    int r = 1;
    {
        const QString nome = criaEmpresa(tipo, pasta.path(), base);
        if (!nome.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            ExportacaoDados::ContextoImportacao ctx;
            const double cpu0 = cpuMs();
            QElapsedTimer relogio;
            relogio.start();
            const ResultadoDe<ExportacaoDados::Contagem> im = ExportacaoDados::importa(db, ficheiro, ctx);
            const double parede = double(relogio.nsecsElapsed()) / 1e6;
            const double cpu = cpuMs() - cpu0;
            if (im) {
                std::printf("%lld %.1f %.1f\n", static_cast<long long>(im->total()), parede, cpu);
                r = 0;
            } else {
                std::fprintf(stderr, "import: %s\n", qPrintable(im.mensagem));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("empresa_unica"));
    if (!base.isEmpty())
        benchbases::apagaBaseMariaDB({base});
    return r;
}

// The file both builds read: this build's export of the company, less the columns of the
// creation order (a build before them refuses a column its tables lack; the import writes its
// own order whatever the file holds).
bool fazFicheiro(const QString& tipo, const QString& pasta, const QString& destino)
{
    QString base;
    bool ok = false;
    {
        const QString nome = criaEmpresa(tipo, pasta, base);
        if (!nome.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            const QString exportado = pasta + QStringLiteral("/exportado.xml");
            const ResultadoDe<ExportacaoDados::Contagem> ex = preencheTroca(db)
                                                                  ? ExportacaoDados::exporta(db, exportado, 0)
                                                                  : ResultadoDe<ExportacaoDados::Contagem>(Resultado::falha({}));
            if (!ex) {
                std::fprintf(stderr, "export: %s\n", qPrintable(ex.mensagem));
            } else {
                QFile de(exportado), para(destino);
                ok = de.open(QIODevice::ReadOnly) && para.open(QIODevice::WriteOnly);
                const QRegularExpression novas(QStringLiteral("<(ORDEM_S|MV_ORDEM|ISENCAO_LS)(?: nulo=\"1\"/>|>[^<]*</\\1>)"));
                while (ok && !de.atEnd())
                    ok = para.write(QString::fromUtf8(de.readLine()).remove(novas).toUtf8()) >= 0;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("empresa_unica"));
    if (!base.isEmpty())
        benchbases::apagaBaseMariaDB({base});
    return ok;
}

struct Corrida {
    double parede = 0;
    double cpu = 0;
};

// A run of a build's `--importa`; nothing when it failed (told on stderr).
std::optional<Corrida> corre(const QString& programa, const QString& tipo, const QString& ficheiro)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, {QStringLiteral("--importa"), tipo, ficheiro});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: the run failed\n", qPrintable(programa));
        return std::nullopt;
    }
    const QStringList v = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (v.size() != 3)
        return std::nullopt;
    return Corrida{v.at(1).toDouble(), v.at(2).toDouble()};
}

double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int ladoALado(const QString& outro, int pares)
{
    QTemporaryDir pasta;
    const QString este = QCoreApplication::applicationFilePath();
    QStringList tipos{QStringLiteral("sqlite")};
    if (benchbases::mariaDBPedida())
        tipos << QStringLiteral("mariadb");
    std::printf("Import of %d documents, %d lines and %d postings, this build (%s) beside %s, %d pairs, their order "
                "alternating; ms\n",
                documentos(), g_linhas, documentos(), qPrintable(este), qPrintable(outro), pares);
    for (const QString& tipo : tipos) {
        const QString ficheiro = pasta.filePath(QStringLiteral("troca_%1.xml").arg(tipo));
        QTemporaryDir trabalho;
        if (!fazFicheiro(tipo, trabalho.path(), ficheiro))
            return 1;
        std::vector<double> rp, rc, pe, po, ce, co;
        std::printf("%s:\n  pair  this wall   other wall  ratio   this cpu    other cpu   ratio\n", qPrintable(tipo));
        for (int i = 0; i < pares; ++i) {
            std::optional<Corrida> a, b;
            if (i % 2 == 0) {
                a = corre(este, tipo, ficheiro);
                b = corre(outro, tipo, ficheiro);
            } else {
                b = corre(outro, tipo, ficheiro);
                a = corre(este, tipo, ficheiro);
            }
            if (!a || !b)
                return 1;
            pe.push_back(a->parede);
            po.push_back(b->parede);
            ce.push_back(a->cpu);
            co.push_back(b->cpu);
            rp.push_back(a->parede / b->parede);
            rc.push_back(a->cpu / b->cpu);
            std::printf("  %4d  %10.0f  %10.0f  %5.2f  %10.0f  %10.0f  %5.2f\n", i + 1, a->parede, b->parede, rp.back(),
                        a->cpu, b->cpu, rc.back());
            std::fflush(stdout);
        }
        std::printf("  median %9.0f  %10.0f  %5.2f  %10.0f  %10.0f  %5.2f\n", mediana(pe), mediana(po), mediana(rp),
                    mediana(ce), mediana(co), mediana(rc));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_LINHAS"); n >= 10)
        g_linhas = n;
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--importa"))
        return importaUma(args.at(2), args.at(3));
    if (args.size() == 4 && args.at(1) == QLatin1String("--ficheiro")) {
        if (qEnvironmentVariableIntValue("OVINTRA_BENCH_LINHAS") < 10)
            g_linhas = 100000;
        QTemporaryDir trabalho;
        return fazFicheiro(args.at(2), trabalho.path(), args.at(3)) ? 0 : 1;
    }
    if (args.size() >= 3 && args.at(1) == QLatin1String("--lado-a-lado")) {
        if (qEnvironmentVariableIntValue("OVINTRA_BENCH_LINHAS") < 10)
            g_linhas = 100000;
        return ladoALado(args.at(2), args.size() > 3 ? args.at(3).toInt() : 7);
    }
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    g_pasta = pasta.path();
    return benchbases::correEmpresas(QStringLiteral("bench_troca"), pasta.path(), preenche, regista,
                                     QStringLiteral("XML exchange of %1 documents, %2 lines and %1 movements: time and "
                                                    "peak memory over the use before, beside plain reads and inserts")
                                         .arg(documentos())
                                         .arg(g_linhas));
}
