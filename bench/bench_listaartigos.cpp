// The article list over a company of 100,000 articles (OVINTRA_BENCH_ARTIGOS_LINHAS changes
// the count) in 50 families, with the default column set, on SQLite always and on MariaDB when
// the OVINTRA_TEST_MYSQL_* variables name a server:
//   PrimeiroEcra/Todos    every article by name: the column set checked, the statement built,
//                         the grid model made and its first screen of rows read (one chunk).
//   PrimeiroEcra/Familia  the same for one family (about 2,000 articles).
//   Filtro                every article whose name holds a typed text, first screen.
// Target: the first screen within 200 ms.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds, load
// around 24 to 27; 256 rows a chunk):
//   PrimeiroEcra/Todos    sqlite 7.5 ms    mariadb 2.3 ms
//   PrimeiroEcra/Familia  sqlite 18.8 ms   mariadb 8.2 ms
//   Filtro                sqlite 4.9 ms    mariadb 3.4 ms
#include "BasesBench.h"
#include "data/ConsultaGrelha.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/artigos/ListaArtigos.h"
#include "data/dialogos/ColunasLista.h"
#include "platform/grelhas/ModeloConsulta.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_ARTIGOS_LINHAS");
    return n > 0 ? n : 100000;
}

bool preenche(QSqlDatabase db, int linhas)
{
    if (!db.transaction())
        return false;
    const int lote = 200;
    const QStringList colunas = {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_FAM"),
                                 QStringLiteral("ART_IVA"), QStringLiteral("ART_PRC1"), QStringLiteral("ART_DESA")};
    for (int inicio = 1; inicio <= linhas; inicio += lote) {
        const int n = std::min(lote, linhas - inicio + 1);
        QVariantList v;
        for (int i = inicio; i < inicio + n; ++i)
            v << QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0'))
              << QStringLiteral("Artigo %1 %2").arg((i * 7919) % 100000).arg(i % 3 ? QStringLiteral("parafuso") : QStringLiteral("porca"))
              << i % 50 + 1 << 23 << double(i % 1000) / 10
              << (i % 20 == 0 ? QVariant(QDate(2024, 1, 1)) : QVariant(QMetaType(QMetaType::QDate)));
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrelart"), colunas, n), v)) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

void primeiroEcra(benchmark::State& estado, QSqlDatabase db, std::optional<qint64> familia, QString filtro)
{
    int linhas = 0;
    for (auto _ : estado) {
        const ColunasLista::Textos padrao = *ColunasLista::definicao(ColunasLista::Lista::Produtos).padrao;
        const auto c = ColunasLista::colunasValidas(db, ColunasLista::Lista::Produtos, padrao, std::nullopt);
        if (!c) {
            estado.SkipWithError(qPrintable(c.mensagem));
            break;
        }
        const ListaArtigos::Lista l = ListaArtigos::lista(Dialecto::tipoDe(db), c->colunas, familia);
        auto fonte = std::make_unique<ModBD::FonteConsulta>(db, l.comando.sql, l.comando.valores);
        fonte->defineChave(l.chave);
        Grelhas::ModeloConsulta m(std::move(fonte));
        if (!filtro.isEmpty())
            m.defineFiltros({Grelhas::Filtro{1, filtro, Grelhas::ModoFiltro::Contem}});
        else
            m.recarrega();
        if (!m.erro().isEmpty()) {
            estado.SkipWithError(qPrintable(m.erro()));
            break;
        }
        linhas = m.rowCount();
    }
    estado.counters["linhas"] = linhas;
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiroEcra/Todos/") + kind), primeiroEcra, db,
                                 std::nullopt, QString())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiroEcra/Familia/") + kind), primeiroEcra, db,
                                 std::optional<qint64>(7), QString())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Filtro/") + kind), primeiroEcra, db, std::nullopt,
                                 QStringLiteral("porca"))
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
        QStringLiteral("bench_listaartigos"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 articles in each database").arg(linhas));
}
