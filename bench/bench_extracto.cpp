// The article statement of every article (10,000) for one month, in a company of 1,000,000
// document lines over one year whose last stock closing is a year back (OVINTRA_BENCH_EXTRACTO_LINHAS
// changes the count of lines), on SQLite always and on MariaDB when the OVINTRA_TEST_MYSQL_*
// variables name a server:
//   Extracto  the statement read plainly (sql_ms) against the whole report to its last page
//             (total_ms; every line since the closing valued in order, the month's lines
//             printed), with its pages and peak resident memory (pico_MiB); between them the
//             service alone (servico_ms): every line read and valued, the month's handed on,
//             none laid out.
// Target: the last page within 1.3 of the plain statement and within 5 s; memory flat in the
// lines read before the period. Each figure is the least of OVINTRA_BENCH_EXTRACTO_VEZES rounds.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds, load
// 7-30; MariaDB with a 512 MiB buffer pool), 1,009,990 lines read, 82,420 printed on 5,000 pages:
//   sqlite:  plain 6.2 s, service 5.0 s, last page 5.9 s (0.95 of plain)
//   mariadb: plain 7.9 s, service 7.3 s, last page 8.1 s (1.03 of plain)
// and 109,990 lines read, 8,250 printed on 2,358 pages (10,000 articles' headings and totals):
//   sqlite:  plain 0.45-0.65 s, last page 1.27-1.29 of plain
//   mariadb: plain 0.72-0.91 s, last page 0.93-1.16 of plain
// Once the engine measured a font's space once and a section's neighbours once per section
// (figures kept apart had made it measure them for every printed figure), on the machine shared
// with six other builds (load 9-20, the runs on one core, this build and aea18ca's in turn):
//   200,000 lines: last page 1.05 s, 1.12-1.13 of plain (aea18ca 1.13-1.63 s, 1.12-1.22)
//   1,000,000 lines: last page 5.2-6.7 s, 0.94-0.97 of plain (aea18ca 5.3 s)
// and on one core of a quiet machine, three rounds in turns (scripts/compara-benchmarks.py):
//   200,000 lines: last page 1.33 s, 1.12 of plain (aea18ca 1.41 s, 1.17)
// and the report alone under callgrind (--collect-atstart=no
// --toggle-collect='Relatorios::MotorRelatorio::executa*', OVINTRA_BENCH_EXTRACTO_VEZES=1):
// 20,000 lines 1,327M instructions (aea18ca 1,347M, the round before this change 2,059M),
// 100,000 lines 4,873M (aea18ca 5,188M).
// Most of the service is the engine's reading: one index entry, line and document looked up
// per line (SQLite: the table seeks are a third of its time at 1M lines), the cursor's copy of
// the result (MariaDB). Most of the rest is laying out the pages, which at 100k lines are
// mostly the articles' headings and totals.
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/ExtractoArtigos.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

constexpr int kArtigosExt = 10000;

int linhasExtBench()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_EXTRACTO_LINHAS");
    return n > 0 ? n : 1000000;
}

bool insereExt(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int total,
               const std::function<void(int, QVariantList&)>& linha)
{
    // SQLite's driver looks each bound value up among the statement's, so a lot's cost grows
    // with the square of its values: smaller lots there.
    const int lote = Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite ? 20 : 200;
    for (int inicio = 1; inicio <= total; inicio += lote) {
        const int n = std::min(lote, total - inicio + 1);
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

QString codigoExt(int i) { return QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0')); }

// Document 1: the closing of every article on 31 December 2025; then documents of ten lines
// over 2026, purchases and sales alternating.
bool preencheExt(QSqlDatabase db, int linhas)
{
    for (const char* t : {"(801, 'C', 'VFA', 'Compra', 'A', 'A', 'A', 0, 'N', 0)", "(802, 'V', 'FAC', 'Factura', 'A', 'A', 'N', 0, 'N', 0)"}) {
        QSqlQuery q(db);
        if (!Dialecto::corre(q,
                             QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_ABRV, DOC_NOME, DOC_QTDSTK, "
                                            "DOC_VALSTK, DOC_PRMSTK, DOC_NUM, DOC_AUTONUM, DOC_MOVCCO) VALUES ")
                                 + QString::fromLatin1(t),
                             {}))
            return false;
    }
    if (!db.transaction())
        return false;
    const int documentos = std::max(2, linhas / 10);
    const auto data = [documentos](int doc) {
        return doc == 1 ? QDate(2025, 12, 31) : QDate(2026, 1, 1).addDays((doc * 364LL) / documentos);
    };
    const auto tipo = [](int doc) { return doc == 1 ? 1002 : doc % 2 ? 801 : 802; };
    const bool ok =
        insereExt(db, QStringLiteral("vrelart"), {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_FAM")},
                  kArtigosExt, [](int i, QVariantList& v) { v << codigoExt(i) << QStringLiteral("Artigo %1").arg(i) << 1; })
        && insereExt(db, QStringLiteral("vrelcabstk"),
                     {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                      QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                      QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("CAMBIO_S"), QStringLiteral("MARCA_S"),
                      QStringLiteral("MOEDA_S"), QStringLiteral("ARMAZEM_S")},
                     documentos,
                     [&](int i, QVariantList& v) {
                         v << i << tipo(i) << QString::number(i) << data(i) << QStringLiteral("CLI") << (i % 500) + 1
                           << QStringLiteral("Cliente %1").arg((i % 500) + 1) << 1.0 << 0 << 1 << 1;
                     })
        && insereExt(db, QStringLiteral("vrellinstk"),
                     {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("CODART_LS"),
                      QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"),
                      QStringLiteral("TIPTER_LS"), QStringLiteral("NRCLI_LS"), QStringLiteral("NRDOC_LS"),
                      QStringLiteral("DATA_DOC_LS"), QStringLiteral("TIPO_DOC_LS"), QStringLiteral("ARMAZEM_LS")},
                     kArtigosExt + (documentos - 1) * 10,
                     [&](int i, QVariantList& v) {
                         // The closing's lines first (one per article), then ten per document.
                         const bool fecho = i <= kArtigosExt;
                         const int doc = fecho ? 1 : (i - kArtigosExt - 1) / 10 + 2;
                         const int art = fecho ? i : (i * 7) % kArtigosExt + 1;
                         v << doc << (fecho ? i : (i - kArtigosExt - 1) % 10 + 1) << codigoExt(art)
                           << QStringLiteral("Artigo %1").arg(art) << (fecho ? 100.0 : 2.0) << 12.5 << QStringLiteral("CLI")
                           << (doc % 500) + 1 << QString::number(doc) << data(doc) << tipo(doc) << 1;
                     });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

void extracto(benchmark::State& estado, QSqlDatabase db)
{
    Listagens::FiltroExtractoArtigos f;
    f.de = QDate(2026, 12, 1);
    f.ate = QDate(2026, 12, 31);
    f.moedaActiva = 1;
    f.cambioActivo = 1;
    f.nomeArmazem = QStringLiteral("Todos");
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = f.ate;
    const Listagens::Consulta c = Listagens::consultaExtractoArtigos(f, QDate(2025, 12, 31), Dialecto::tipoDe(db));
    double sql = 0, servico = 0, total = 0, pico = 0;
    int paginas = 0;
    qint64 linhas = 0, impressas = 0;
    {
        // The plan of the statement: its order read from the lines' index, not a sort of them all.
        QSqlQuery q(db);
        const bool sqlite = Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite;
        const Dialecto::Posicional p = Dialecto::posicional(c.sql, c.parametros);
        if (Dialecto::corre(q, (sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + p.sql, p.valores))
            while (q.next()) {
                QStringList l;
                for (int i = 0; i < q.record().count(); ++i)
                    l << q.value(i).toString();
                std::fprintf(stderr, "plan: %s\n", qPrintable(l.join(QStringLiteral(" | "))));
            }
    }
    // Each figure is the least of a few rounds (OVINTRA_BENCH_EXTRACTO_VEZES, 3 unless told): on a
    // shared machine one reading of either side may be twice the other's.
    const int vezes = std::max(1, qEnvironmentVariableIsSet("OVINTRA_BENCH_EXTRACTO_VEZES")
                                      ? qEnvironmentVariableIntValue("OVINTRA_BENCH_EXTRACTO_VEZES")
                                      : 3);
    const auto menor = [](double& figura, double agora) { figura = figura > 0 ? std::min(figura, agora) : agora; };
    for (auto _ : estado) {
        for (int vez = 0; vez < vezes; ++vez) {
            const double ms = benchlistagens::simples(estado, db, c, linhas);
            if (ms < 0)
                return;
            menor(sql, ms);
            QElapsedTimer t;
            t.start();
            {
                // The service alone: every line read and valued, the period's handed on, no page.
                t.restart();
                auto prep = Listagens::relatorioExtractoArtigos(db, f);
                if (!prep || (impressas = benchlistagens::leDefinicao(*prep)) < 0) {
                    estado.SkipWithError("the statement's rows");
                    return;
                }
                menor(servico, t.nsecsElapsed() / 1e6);
            }
            benchlistagens::reiniciaPico();
            t.restart();
            auto prep = Listagens::relatorioExtractoArtigos(db, f);
            if (!prep) {
                estado.SkipWithError(qPrintable(prep.mensagem));
                return;
            }
            Relatorios::MotorRelatorio motor(std::move(prep->relatorio));
            const auto doc = motor.executa(*prep->definicao);
            menor(total, t.nsecsElapsed() / 1e6);
            pico = std::max(pico, benchlistagens::picoMemoriaMiB());
            if (!doc) {
                estado.SkipWithError(qPrintable(motor.erro()));
                return;
            }
            paginas = doc->paginas();
        }
    }
    estado.counters["linhas"] = static_cast<double>(linhas);
    estado.counters["sql_ms"] = sql;
    estado.counters["servico_ms"] = servico;
    estado.counters["impressas"] = static_cast<double>(impressas);
    estado.counters["total_ms"] = total;
    estado.counters["total/sql"] = sql > 0 ? total / sql : 0;
    estado.counters["paginas"] = paginas;
    estado.counters["pico_MiB"] = pico;
}

void registaExt(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Extracto/") + kind), extracto, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int linhas = linhasExtBench();
    return benchbases::correEmpresas(
        QStringLiteral("bench_extracto"), pasta.path(), [linhas](QSqlDatabase db) { return preencheExt(db, linhas); },
        registaExt, QStringLiteral("%1 document lines in each database").arg(linhas));
}
