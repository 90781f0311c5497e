// What the listing benchmarks measure alike: the first row of the listing's statement run plainly
// against the report's first page and whole run (with the process's peak memory), and every row
// read through the read-only statement runner against the same statement run plainly.
#pragma once

#include "base/Resultado.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/Listagem.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <functional>

namespace benchlistagens {

// The process's peak resident memory since the last reset, in MiB.
inline double picoMemoriaMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline void reiniciaPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

using Preparacao = std::function<ResultadoDe<Relatorios::PreparacaoRelatorio>()>;

// The statement run plainly, the first colunas columns (all of them: -1) of every row read: its
// time in ms, the rows in linhas; negative, with the error set on estado, when it fails.
inline double simples(benchmark::State& estado, QSqlDatabase db, const Listagens::Consulta& c, qint64& linhas,
                      int colunas = -1)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Dialecto::correNomeado(q, c.sql, c.parametros)) {
        estado.SkipWithError(qPrintable(q.lastError().text()));
        return -1;
    }
    if (colunas < 0)
        colunas = q.record().count();
    linhas = 0;
    while (q.next()) {
        for (int i = 0; i < colunas; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++linhas;
    }
    return t.nsecsElapsed() / 1e6;
}

// The rows of a prepared report as its data source hands them to the engine, none laid out:
// what the report's service costs apart from its pages. The count of rows, -1 on a failure.
inline qint64 leDefinicao(Relatorios::PreparacaoRelatorio& p)
{
    class SoLeitura final : public Relatorios::Execucao {
    public:
        explicit SoLeitura(Relatorios::Relatorio& r) : m_r(r) {}
        Relatorios::Relatorio& relatorio() override { return m_r; }
        const Relatorios::Linha& linha() const override { return m_linha; }
        const Relatorios::Linha& linhaAnterior() const override { return m_linha; }
        int pagina() const override { return 1; }
        QVariant resumo(const QString&) const override { return {}; }
        Relatorios::ObjectoScript* script() const override { return nullptr; }
        Relatorios::Relatorio& m_r;
        Relatorios::Linha m_linha;
    } ex(p.relatorio);
    qint64 n = 0;
    try {
        p.definicao->inicia(ex);
        while (p.definicao->buscaLinha(ex, ex.m_linha) != Relatorios::Definicao::Busca::Fim)
            ++n;
        p.definicao->termina(ex);
    } catch (const Relatorios::ErroRelatorio&) {
        return -1;
    }
    return n;
}

inline void primeiraPagina(benchmark::State& estado, QSqlDatabase db, const Listagens::Consulta& c,
                           const Preparacao& prepara)
{
    double sqlPrimeira = 0, pagina1 = 0, total = 0, pico = 0;
    int paginas = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!Dialecto::correNomeado(q, c.sql, c.parametros) || !q.next()) {
                estado.SkipWithError(qPrintable(q.lastError().text()));
                return;
            }
            sqlPrimeira = t.nsecsElapsed() / 1e6;
        }
        reiniciaPico();
        auto prep = prepara();
        if (!prep) {
            estado.SkipWithError(qPrintable(prep.mensagem));
            return;
        }
        Relatorios::MotorRelatorio motor(std::move(prep->relatorio));
        t.restart();
        motor.aoFazerPagina = [&](int n) {
            if (n == 1)
                pagina1 = t.nsecsElapsed() / 1e6;
        };
        const auto doc = motor.executa(*prep->definicao);
        total = t.nsecsElapsed() / 1e6;
        pico = picoMemoriaMiB();
        if (!doc) {
            estado.SkipWithError(qPrintable(motor.erro()));
            return;
        }
        paginas = doc->paginas();
    }
    estado.counters["sql_1a_linha_ms"] = sqlPrimeira;
    estado.counters["pagina1_ms"] = pagina1;
    estado.counters["total_ms"] = total;
    estado.counters["paginas"] = paginas;
    estado.counters["pico_MiB"] = pico;
}

// Reads the statement's first `colunas` columns of every row.
inline void todasAsLinhas(benchmark::State& estado, QSqlDatabase db, const Listagens::Consulta& c, int colunas)
{
    double sql = 0, leitor = 0;
    qint64 linhas = 0;
    for (auto _ : estado) {
        const double ms = simples(estado, db, c, linhas, colunas);
        if (ms < 0)
            return;
        sql = ms;
        QElapsedTimer t;
        t.start();
        ModBD::ConsultaLayout l(db);
        l.defineInstrucaoDoPrograma(true);   // the listing's own statement
        QString erro;
        if (!l.abre(c.sql, c.parametros, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        QVariantList v;
        while (l.proxima(v, &erro))
            benchmark::DoNotOptimize(v);
        l.fecha();
        leitor = t.nsecsElapsed() / 1e6;
    }
    estado.counters["linhas"] = static_cast<double>(linhas);
    estado.counters["sql_ms"] = sql;
    estado.counters["leitor_ms"] = leitor;
    estado.counters["leitor/sql"] = sql > 0 ? leitor / sql : 0;
}

} // namespace benchlistagens
