// Report engine at scale, on SQLite through the read-only runner (ModBD::ConsultaLayout):
//
//   BM_Listagem        a plain listing (one detail line per row, one group level of 50 rows
//                      with its sum, a report total, "Página N de M") over 100,000 and
//                      1,000,000 rows: pages per second of the engine beside the pages per
//                      second of reading the same rows plainly, the time from the start
//                      of the run to page 1 beside the time the same statement takes, run
//                      plainly, to its first row, and the peak resident memory of the run
//                      (VmHWM, reset before each run), which must stay flat as rows grow.
//   BM_ListagemPdf     the same run, then written to PDF: pages per second of the export alone
//                      beside the same pages painted through Qt's PDF writer, the sizes of
//                      both files and the peak memory of run and export.
//   BM_ListagemAgrupada the grouped listing of earlier figures (10,000 and 50,000 rows) to PDF.
//
// The bases are made once per size in a temporary folder (the 1,000,000-row one takes a few
// seconds). Run with --benchmark_filter to pick a size.
#include "data/ConsultaLayout.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>

using namespace Relatorios;

namespace {

double picoMemoriaMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The peak of resident memory starts again from the memory in use now.
void reiniciaPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The plain listing: a heading, one detail line per row, a group per client with its sum.
Relatorio listagemSimples()
{
    Relatorio r = novoRelatorio(QStringLiteral("Listagem de movimentos"));
    r.cabecalhoPagina.altura = 800;
    Controlo emp = campo(QStringLiteral("FEmpresa"), 0, 0, 6000, 240, QString());
    emp.defineValor(QStringLiteral("De Empresa de Teste, Lda"));
    r.cabecalhoPagina.adiciona(emp);
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("LDoc"), 0, 400, 1500, 240, QStringLiteral("Documento")));
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("LData"), 1600, 400, 1200, 240, QStringLiteral("Data")));
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("LNome"), 2900, 400, 4000, 240, QStringLiteral("Artigo")));
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("LValor"), 7000, 400, 2000, 240, QStringLiteral("Valor")));
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("CLIENTE"));
    g.rodape.altura = 300;
    g.rodape.adiciona(campo(QStringLiteral("FCli"), 0, 30, 4000, 240, QStringLiteral("CLIENTE")));
    g.rodape.adiciona(soma(QStringLiteral("FSoma"), 7000, 30, 2000, 240, QStringLiteral("VALOR"), AmbitoResumo::Grupo));
    r.detalhe.altura = 240;
    r.detalhe.adiciona(campo(QStringLiteral("FDoc"), 0, 0, 1500, 240, QStringLiteral("DOC")));
    r.detalhe.adiciona(campo(QStringLiteral("FData"), 1600, 0, 1200, 240, QStringLiteral("DATA"), QStringLiteral("dd-mm-yyyy")));
    r.detalhe.adiciona(campo(QStringLiteral("FNome"), 2900, 0, 4000, 240, QStringLiteral("NOME")));
    r.detalhe.adiciona(campo(QStringLiteral("FValor"), 7000, 0, 2000, 240, QStringLiteral("VALOR"), QStringLiteral("#,##0.00")));
    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPag"), 7000, 0, 3000, 240));
    r.rodapeRelatorio.altura = 300;
    r.rodapeRelatorio.adiciona(soma(QStringLiteral("FTotal"), 7000, 30, 2000, 240, QStringLiteral("VALOR"), AmbitoResumo::Relatorio));
    return r;
}

// The grouped listing of the earlier figures: a group header and footer every 50 rows.
Relatorio listagemAgrupada()
{
    Relatorio r = listagemSimples();
    Grupo& g = r.grupos.front();
    g.cabecalho.altura = 300;
    g.cabecalho.adiciona(campo(QStringLiteral("FCliH"), 0, 30, 4000, 240, QStringLiteral("CLIENTE")));
    return r;
}

const QString kSql = QStringLiteral("SELECT CLIENTE, DOC, DATA, NOME, VALOR FROM mov ORDER BY CLIENTE, DOC");

struct Base {
    QTemporaryDir dir;
    QSqlDatabase bd;
    explicit Base(int linhas)
    {
        bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench%1").arg(linhas));
        bd.setDatabaseName(dir.filePath(QStringLiteral("b.db")));
        bd.open();
        QSqlQuery q(bd);
        q.exec(QStringLiteral("CREATE TABLE mov (CLIENTE TEXT, DOC TEXT, DATA DATE, NOME TEXT, VALOR DOUBLE)"));
        bd.transaction();
        q.prepare(QStringLiteral("INSERT INTO mov VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < linhas; ++i) {
            q.addBindValue(QStringLiteral("Cliente %1").arg(i / 50, 6, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("FT %1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(QDate(2026, 1, 1).addDays(i % 365));
            q.addBindValue(QStringLiteral("Artigo de teste número %1").arg(i % 997));
            q.addBindValue((i % 1000) * 1.25);
            q.exec();
        }
        bd.commit();
        // The listing's order has its index, as the program's listings do.
        q.exec(QStringLiteral("CREATE INDEX mov_ordem ON mov (CLIENTE, DOC)"));
    }

    // The same statement run plainly, every row read with its columns: milliseconds. The
    // engine's reference: no report can be quicker than reading its rows.
    double todasLinhasMs()
    {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(bd);
        q.setForwardOnly(true);
        q.exec(kSql);
        const int colunas = q.record().count();
        qint64 lidos = 0;
        while (q.next())
            for (int i = 0; i < colunas; ++i)
                lidos += q.value(i).isValid();
        benchmark::DoNotOptimize(lidos);
        return t.nsecsElapsed() / 1e6;
    }

    // The same statement run plainly: milliseconds to its first row.
    double primeiraLinhaMs()
    {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(bd);
        q.setForwardOnly(true);
        q.exec(kSql);
        q.next();
        return t.nsecsElapsed() / 1e6;
    }
};

Base& base(int linhas)
{
    static std::map<int, std::unique_ptr<Base>> bases;
    auto& b = bases[linhas];
    if (!b)
        b = std::make_unique<Base>(linhas);
    return *b;
}

// Processor time of this process in milliseconds: the figures per second are given on it as
// well, since the wall clock of a shared machine counts the other processes' work too.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Corrida {
    std::shared_ptr<Documento> doc;
    double primeiraPaginaMs = 0;
    double totalMs = 0;
    double cpuMs = 0;
};

Corrida corre(Base& b, Relatorio r)
{
    Corrida c;
    FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(b.bd), kSql);
    MotorRelatorio motor(std::move(r));
    QElapsedTimer t;
    motor.aoFazerPagina = [&](int paginas) {
        if (paginas == 1)
            c.primeiraPaginaMs = t.nsecsElapsed() / 1e6;
    };
    t.start();
    const double cpu0 = cpuMs();
    c.doc = motor.executa(fonte);
    c.totalMs = t.nsecsElapsed() / 1e6;
    c.cpuMs = cpuMs() - cpu0;
    return c;
}

void BM_Listagem(benchmark::State& estado)
{
    const int linhas = static_cast<int>(estado.range(0));
    Base& b = base(linhas);
    const double primeiraLinha = b.primeiraLinhaMs();
    Corrida c;
    reiniciaPico();
    const double antes = picoMemoriaMiB();
    for (auto _ : estado) {
        c = corre(b, listagemSimples());
        if (!c.doc) {
            estado.SkipWithError("report failed");
            return;
        }
    }
    estado.counters["paginas"] = c.doc->paginas();
    estado.counters["paginas/s"] = c.doc->paginas() / (c.totalMs / 1000.0);
    estado.counters["paginas/s_cpu"] = c.doc->paginas() / (c.cpuMs / 1000.0);
    estado.counters["sql_paginas/s"] = c.doc->paginas() / (b.todasLinhasMs() / 1000.0);
    estado.counters["alvo_paginas/s"] = 1000;
    estado.counters["pagina1_ms"] = c.primeiraPaginaMs;
    estado.counters["sql_linha1_ms"] = primeiraLinha;
    estado.counters["pico_MiB"] = picoMemoriaMiB();
    estado.counters["antes_MiB"] = antes;
    estado.counters["spool_MiB"] = c.doc->bytesGuardados() / 1048576.0;
}

void BM_ListagemPdf(benchmark::State& estado)
{
    const int linhas = static_cast<int>(estado.range(0));
    Base& b = base(linhas);
    const QString pdf = b.dir.filePath(QStringLiteral("l.pdf"));
    Corrida c;
    double pdfMs = 0, pdfCpu = 0, qtMs = 0, qtMiB = 0;
    reiniciaPico();
    for (auto _ : estado) {
        c = corre(b, listagemSimples());
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMs();
        if (!c.doc || !Exportacao::pdf(*c.doc, pdf)) {
            estado.SkipWithError("report failed");
            return;
        }
        pdfMs = t.nsecsElapsed() / 1e6;
        pdfCpu = cpuMs() - cpu0;
    }
    // The reference: the same pages painted through Qt's PDF writer.
    {
        const QString qt = b.dir.filePath(QStringLiteral("q.pdf"));
        QElapsedTimer t;
        t.start();
        Exportacao::pdfPintado(*c.doc, qt);
        qtMs = t.nsecsElapsed() / 1e6;
        qtMiB = QFileInfo(qt).size() / 1048576.0;
        QFile::remove(qt);
    }
    estado.counters["paginas"] = c.doc->paginas();
    estado.counters["motor_paginas/s"] = c.doc->paginas() / (c.totalMs / 1000.0);
    estado.counters["pdf_paginas/s"] = c.doc->paginas() / (pdfMs / 1000.0);
    estado.counters["pdf_paginas/s_cpu"] = c.doc->paginas() / (pdfCpu / 1000.0);
    estado.counters["qt_pdf_paginas/s"] = c.doc->paginas() / (qtMs / 1000.0);
    estado.counters["alvo_pdf_paginas/s"] = 500;
    estado.counters["pico_MiB"] = picoMemoriaMiB();
    estado.counters["pdf_MiB"] = QFileInfo(pdf).size() / 1048576.0;
    estado.counters["qt_pdf_MiB"] = qtMiB;
    QFile::remove(pdf);
}

void BM_ListagemAgrupada(benchmark::State& estado)
{
    const int linhas = static_cast<int>(estado.range(0));
    Base& b = base(linhas);
    const QString pdf = b.dir.filePath(QStringLiteral("g.pdf"));
    Corrida c;
    double pdfMs = 0;
    reiniciaPico();
    for (auto _ : estado) {
        c = corre(b, listagemAgrupada());
        QElapsedTimer t;
        t.start();
        if (!c.doc || !Exportacao::pdf(*c.doc, pdf)) {
            estado.SkipWithError("report failed");
            return;
        }
        pdfMs = t.nsecsElapsed() / 1e6;
    }
    estado.counters["paginas"] = c.doc->paginas();
    estado.counters["motor_paginas/s"] = c.doc->paginas() / (c.totalMs / 1000.0);
    estado.counters["pdf_paginas/s"] = c.doc->paginas() / (pdfMs / 1000.0);
    estado.counters["total_paginas/s"] = c.doc->paginas() / ((c.totalMs + pdfMs) / 1000.0);
    estado.counters["pico_MiB"] = picoMemoriaMiB();
    QFile::remove(pdf);
}

} // namespace

// 100,000 rows first: each run's peak is measured from the memory in use before it.
BENCHMARK(BM_Listagem)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListagemPdf)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListagemAgrupada)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
