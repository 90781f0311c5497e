// The stock closing of a company of 10,000 articles, 3 warehouses and 1,000,000 document lines
// (OVINTRA_BENCH_ENCERRAMENTO_LINHAS changes the count) with an earlier closing, on SQLite
// always and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server. One run closes
// every warehouse at the last day, valued by the average cost, with both boxes ticked; it
// reports the run's time (total_ms), the documents and lines written, and the peak resident
// memory of the run (pico_MiB, VmHWM reset before it, beside the resident memory the filling
// left, rss_antes_MiB), which stays flat as lines grow: the articles are read and valued a chunk
// at a time.
// Target: the run within 30 s on each database.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds and a
// full test run, the test server's 64 MiB buffer pool):
//   sqlite,  100,000 lines: 4.3 s, peak 83 MiB (72 MiB before the run)
//   sqlite,  1,000,000 lines: 9.6 s, peak 185 MiB (184 MiB before the run); 17.1 s under load
//   mariadb, 1,000,000 lines: 106 s (2.9 s of it in the program), peak 189 MiB
#include "BasesBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/documentos/EncerramentoStock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kArtigos = 10000;
constexpr int kArmazens = 3;
constexpr int kLinhasPorDocumento = 10;
constexpr int kLinhasPorInstrucao = 100;
const QDate kInicio(2023, 1, 1);
const QDate kFechoAnterior(2023, 12, 31);
const QDate kFecho(2024, 12, 31);

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_ENCERRAMENTO_LINHAS");
    return n > 0 ? n : 1000000;
}

double memoriaMiB(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray nome(campo);
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(nome))
            return l.mid(nome.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void reiniciaPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString artigo(int i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }

bool corre(QSqlDatabase db, const QString& sql, const QVariantList& v = {})
{
    QSqlQuery q(db);
    if (Dialecto::corre(q, sql, v))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

bool insereVarias(QSqlDatabase db, const QString& tabela, const QStringList& colunas, QList<QVariantList>& linhas)
{
    if (linhas.isEmpty())
        return true;
    QVariantList v;
    for (const QVariantList& l : linhas)
        v << l;
    const bool ok = corre(db, Dialecto::insercaoMultipla(tabela, colunas, int(linhas.size())), v);
    linhas.clear();
    return ok;
}

bool preenche(QSqlDatabase db, int linhas)
{
    {
        Dialecto::Transacao t(db);
        if (!corre(db, QStringLiteral("DELETE FROM vrelarm")) || !corre(db, QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD IN (1, 11)"))
            || !corre(db, QStringLiteral("DELETE FROM vrelart")))
            return false;
        for (int a = 1; a <= kArmazens; ++a)
            if (!corre(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (?, ?)"),
                       {a, QStringLiteral("Armazém %1").arg(a)}))
                return false;
        const QStringList tipos{QStringLiteral("DOC_COD"), QStringLiteral("DOC_TIPO"), QStringLiteral("DOC_NOME"),
                                QStringLiteral("DOC_QTDSTK"), QStringLiteral("DOC_VALSTK"), QStringLiteral("DOC_PRMSTK")};
        QList<QVariantList> t1{{11, QStringLiteral("C"), QStringLiteral("Compra"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A")},
                               {1, QStringLiteral("V"), QStringLiteral("Venda"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("N")}};
        if (!insereVarias(db, QStringLiteral("vreldocstk"), tipos, t1))
            return false;
        const QStringList colArt{QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_PRC1")};
        QList<QVariantList> arts;
        for (int i = 0; i < kArtigos; ++i) {
            arts << QVariantList{artigo(i), QStringLiteral("Artigo %1").arg(i), 9.5};
            if (arts.size() == kLinhasPorInstrucao && !insereVarias(db, QStringLiteral("vrelart"), colArt, arts))
                return false;
        }
        if (!insereVarias(db, QStringLiteral("vrelart"), colArt, arts))
            return false;

        const QStringList colCab{QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                                 QStringLiteral("DATA_DOC_S"), QStringLiteral("MOEDA_S"), QStringLiteral("CAMBIO_S"),
                                 QStringLiteral("ARMAZEM_S"), QStringLiteral("MARCA_S")};
        const QStringList colLin{QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("DATA_DOC_LS"),
                                 QStringLiteral("ARMAZEM_LS"), QStringLiteral("TIPO_DOC_LS"), QStringLiteral("NRDOC_LS"),
                                 QStringLiteral("CODART_LS"), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS")};
        QList<QVariantList> cabs, lins;
        const int documentos = linhas / kLinhasPorDocumento;
        const int dias = int(kInicio.daysTo(kFecho)) + 1;
        for (int n = 0; n < documentos; ++n) {
            const int chave = n + 1;
            const QDate d = kInicio.addDays(qint64(n) * dias / documentos);
            const int tipo = n % 3 == 2 ? 1 : 11;
            const int arm = 1 + n % kArmazens;
            cabs << QVariantList{chave, tipo, QString::number(chave), d, 1, 1, arm, 0};
            for (int l = 0; l < kLinhasPorDocumento; ++l)
                lins << QVariantList{chave, l + 1, d, arm, tipo, QString::number(chave),
                                     artigo((n * 7 + l * 1009) % kArtigos), double(1 + l % 4), 2.0 + (n % 5)};
            if (cabs.size() == kLinhasPorInstrucao && !insereVarias(db, QStringLiteral("vrelcabstk"), colCab, cabs))
                return false;
            if (lins.size() >= kLinhasPorInstrucao && !insereVarias(db, QStringLiteral("vrellinstk"), colLin, lins))
                return false;
        }
        if (!insereVarias(db, QStringLiteral("vrelcabstk"), colCab, cabs) || !insereVarias(db, QStringLiteral("vrellinstk"), colLin, lins))
            return false;
        if (!t.confirma())
            return false;
    }
    if (Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite)
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    // The company's closing date, set by the administrator at the last closing's date: neither
    // closing moves it (a closing that would asks for the administrator's password).
    if (!corre(db, QStringLiteral("UPDATE vrelprmstk SET fecho = ?"), {kFecho}))
        return false;
    // The earlier closing, by the service itself.
    EncerramentoStock::Escolhas e;
    e.data = kFechoAnterior;
    e.quantidade = e.custo = true;
    e.casas = 2;
    EncerramentoStock::Contexto c;
    c.hoje = kFechoAnterior;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    const auto r = EncerramentoStock::encerra(QSqlDatabase(db), e, c);
    if (!r)
        std::fprintf(stderr, "earlier closing: %s\n", qPrintable(r.mensagem));
    return bool(r);
}

void encerra(benchmark::State& state, QSqlDatabase db)
{
    EncerramentoStock::Escolhas e;
    e.data = kFecho;
    e.quantidade = e.custo = true;
    e.casas = 2;
    EncerramentoStock::Contexto c;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    for (auto _ : state) {
        reiniciaPico();
        const double antes = memoriaMiB("VmRSS:");
        QElapsedTimer t;
        t.start();
        const auto r = EncerramentoStock::encerra(db, e, c);
        const double ms = double(t.elapsed());
        if (!r) {
            state.SkipWithError(qPrintable(r.mensagem));
            return;
        }
        state.counters["total_ms"] = ms;
        state.counters["documentos"] = r->documentos;
        state.counters["linhas"] = r->linhas;
        state.counters["rss_antes_MiB"] = antes;
        state.counters["pico_MiB"] = memoriaMiB("VmHWM:");
    }
}

void regista(const QString& tipo, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Encerramento/") + tipo), encerra, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int linhas = linhasPedidas();
    return benchbases::correEmpresas(
        QStringLiteral("bench_encerramento"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista,
        QStringLiteral("%1 articles, %2 warehouses, %3 lines and an earlier closing in each database")
            .arg(kArtigos)
            .arg(kArmazens)
            .arg(linhas));
}
