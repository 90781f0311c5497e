// The list of third parties over a company of 50,000 customers (OVINTRA_BENCH_TERCEIROS_LINHAS
// changes the count), with the default column set, on SQLite always and on MariaDB when the
// OVINTRA_TEST_MYSQL_* variables name a server:
//   PrimeiroEcra   the list of the type: statement built, grid model made, its first chunk
//                  read and the count for the navigation node.
//   Filtro         a filter typed in the name column ("contains", accents ignored): the
//                  model's reload (first chunk) and the new count.
// Targets: the first screen within 200 ms, the filter within 100 ms.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds):
//   PrimeiroEcra  sqlite 25.8 ms   (45,000 customers counted)
//   Filtro        sqlite 10.7 ms
#include "BasesBench.h"
#include "data/ConsultaGrelha.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/dialogos/ColunasLista.h"
#include "data/terceiros/ListaTerceiros.h"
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
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_TERCEIROS_LINHAS");
    return n > 0 ? n : 50000;
}

bool preenche(QSqlDatabase db, int linhas)
{
    if (!db.transaction())
        return false;
    const int lote = 200;
    const QStringList colunas = {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER"),
                                 QStringLiteral("CONTACTOTER"), QStringLiteral("TELEF1TER"), QStringLiteral("MORADA3TER")};
    const char* nomes[] = {"Álvaro", "Bernardo", "Carla", "Duarte", "Eduarda", "Fábio", "Gonçalo", "Helena"};
    for (int inicio = 1; inicio <= linhas; inicio += lote) {
        const int n = std::min(lote, linhas - inicio + 1);
        QVariantList v;
        for (int i = inicio; i < inicio + n; ++i)
            v << (i % 10 == 0 ? QStringLiteral("FOR") : QStringLiteral("CLI")) << i
              << QStringLiteral("%1 %2 Lda").arg(QString::fromUtf8(nomes[i % 8])).arg(i)
              << QStringLiteral("Contacto %1").arg(i) << QStringLiteral("22%1").arg(i, 7, 10, QLatin1Char('0'))
              << QStringLiteral("4000-%1 Porto").arg(i % 1000, 3, 10, QLatin1Char('0'));
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrelter"), colunas, n), v)) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

struct Lista {
    std::unique_ptr<Grelhas::ModeloConsulta> modelo;
    ModBD::FonteConsulta* fonte = nullptr;
};

Lista abre(QSqlDatabase db)
{
    const ColunasLista::Textos padrao = *ColunasLista::definicao(ColunasLista::Lista::Contactos).padrao;
    const auto c = ColunasLista::colunasValidas(db, ColunasLista::Lista::Contactos, padrao, std::nullopt);
    const Terceiros::ListaTerceiros l =
        Terceiros::lista(Dialecto::tipoDe(db), QStringLiteral("CLI"), c ? c->colunas : QList<ColunasLista::ColunaLista>{});
    auto fonte = std::make_unique<ModBD::FonteConsulta>(db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    Lista r;
    r.fonte = fonte.get();
    r.modelo = std::make_unique<Grelhas::ModeloConsulta>(std::move(fonte));
    r.modelo->recarrega();
    return r;
}

void primeiroEcra(benchmark::State& estado, QSqlDatabase db)
{
    qint64 total = 0;
    for (auto _ : estado) {
        const Lista l = abre(db);
        const auto n = l.fonte->contaLinhas({});
        if (!l.modelo->erro().isEmpty() || !n) {
            estado.SkipWithError(qPrintable(l.modelo->erro() + n.mensagem));
            break;
        }
        total = *n;
    }
    estado.counters["linhas"] = static_cast<double>(total);
}

void filtro(benchmark::State& estado, QSqlDatabase db)
{
    const Lista l = abre(db);
    const int coluna = l.modelo->indiceColuna(QStringLiteral("Nometer"));
    int i = 0;
    qint64 total = 0;
    for (auto _ : estado) {
        // A different text each time, as typing gives.
        const QString texto = (i++ % 2) ? QStringLiteral("alvaro 12") : QStringLiteral("goncalo 3");
        l.modelo->defineFiltros({Grelhas::Filtro{coluna, texto, Grelhas::ModoFiltro::Contem}});
        const auto n = l.fonte->contaLinhas(l.modelo->filtros());
        if (!l.modelo->erro().isEmpty() || !n) {
            estado.SkipWithError(qPrintable(l.modelo->erro() + n.mensagem));
            break;
        }
        total = *n;
    }
    estado.counters["linhas"] = static_cast<double>(total);
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiroEcra/") + kind), primeiroEcra, db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Filtro/") + kind), filtro, db)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    const int linhas = linhasPedidas();
    return benchbases::correEmpresas(
        QStringLiteral("bench_listaterceiros"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 third parties in each database").arg(linhas));
}
