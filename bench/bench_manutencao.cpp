// The document register over a company of 100,000 documents (OVINTRA_BENCH_MANUTENCAO_LINHAS
// changes the count) spread over four types and 1,000 days, with the default column set, on
// SQLite always and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server:
//   PrimeiroEcra   the list of one type and a 7-day period: its statement built, the grid
//                  model made and its first screen of rows read (one chunk).
//   AnoInteiro     the same for a whole year of one type (about 9,000 documents): still one
//                  chunk read; the rest comes as the user scrolls.
//   Desloca        the next chunk of that year, as scrolling asks for it.
// Target: the first screen of a type and period within 100 ms.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds, load
// around 30 to 40):
//   PrimeiroEcra  sqlite 14.5 to 45 ms   mariadb 5.3 ms     (200 rows)
//   AnoInteiro    sqlite 25.5 to 38 ms   mariadb 75 ms      (one chunk of about 9,000)
//   Desloca       sqlite 26 to 32 ms     mariadb 92 ms
#include "BasesBench.h"
#include "base/ModMain.h"
#include "data/ConsultaGrelha.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/dialogos/ColunasLista.h"
#include "data/documentos/Manutencao.h"
#include "platform/grelhas/ModeloConsulta.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QDate kInicio(2022, 1, 1);
constexpr int kDias = 1000;

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_MANUTENCAO_LINHAS");
    return n > 0 ? n : 100000;
}

bool preenche(QSqlDatabase db, int linhas)
{
    if (!db.transaction())
        return false;
    const int lote = 200;
    const QStringList colunas = {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"),
                                 QStringLiteral("NRDOC_S"),         QStringLiteral("DATA_DOC_S"),
                                 QStringLiteral("TIPTER_S"),        QStringLiteral("NRCLI_S"),
                                 QStringLiteral("NOME_CLIENTE_S"),  QStringLiteral("ARMAZEM_S"),
                                 QStringLiteral("MARCA_S"),         QStringLiteral("UTILIZADOR_S")};
    const int tipos[] = {1, 2, 5, 11};
    for (int inicio = 1; inicio <= linhas; inicio += lote) {
        const int n = std::min(lote, linhas - inicio + 1);
        QVariantList v;
        for (int i = inicio; i < inicio + n; ++i)
            v << i << tipos[i % 4] << QString::number(i / 4) << kInicio.addDays((i * 7) % kDias) << QStringLiteral("CLI")
              << i % 500 << QStringLiteral("Cliente %1").arg(i % 500) << 1 << i % 3 << i % 5;
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrelcabstk"), colunas, n), v)) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

Manutencao::PedidoLista pedido(QSqlDatabase db, const QDate& de, const QDate& ate)
{
    Manutencao::PedidoLista p;
    p.tipoDoc = 1;
    p.de = de;
    p.ate = ate;
    p.codUtil = 1;
    const ColunasLista::Textos padrao = *ColunasLista::definicao(ColunasLista::Lista::Docs).padrao;
    const auto c = ColunasLista::colunasValidas(db, ColunasLista::Lista::Docs, padrao, std::nullopt);
    if (c)
        p.colunas = c->colunas;
    p.utilizadores = {{1, QStringLiteral("Ana")}, {2, QStringLiteral("Rui")}};
    return p;
}

std::unique_ptr<Grelhas::ModeloConsulta> modelo(QSqlDatabase db, const Manutencao::PedidoLista& p)
{
    const Manutencao::Lista l = Manutencao::lista(Dialecto::tipoDe(db), p);
    auto fonte = std::make_unique<ModBD::FonteConsulta>(db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    auto m = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    m->recarrega();
    return m;
}

void primeiroEcra(benchmark::State& estado, QSqlDatabase db, int dias)
{
    const QDate ate = kInicio.addDays(500);
    int linhas = 0;
    for (auto _ : estado) {
        // The column set checked against the tables is part of every reload.
        const auto m = modelo(db, pedido(db, ate.addDays(-dias), ate));
        if (!m->erro().isEmpty()) {
            estado.SkipWithError(qPrintable(m->erro()));
            break;
        }
        linhas = m->rowCount();
    }
    estado.counters["linhas"] = linhas;
}

void desloca(benchmark::State& estado, QSqlDatabase db)
{
    const QDate ate = kInicio.addDays(500);
    for (auto _ : estado) {
        estado.PauseTiming();
        const auto m = modelo(db, pedido(db, ate.addDays(-365), ate));
        estado.ResumeTiming();
        m->fetchMore({});
        if (m->rowCount() <= m->tamanhoBloco()) {
            estado.SkipWithError("one chunk only");
            break;
        }
    }
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiroEcra/") + kind), primeiroEcra, db, 7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("AnoInteiro/") + kind), primeiroEcra, db, 365)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Desloca/") + kind), desloca, db)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    const int linhas = linhasPedidas();
    return benchbases::correEmpresas(
        QStringLiteral("bench_manutencao"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 documents in each database").arg(linhas));
}
