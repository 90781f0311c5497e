// A user query kept as a view over the document lines of a company of 1,000,000 lines (SQLite
// always, MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server): the time to the first
// screen of rows of the result window's model (the view read through the read-only runner a
// chunk at a time, FonteVista) and of the value picker's model (the grid source of lists over
// the view, FonteConsulta, on the walled connection), each against the same SELECT run plainly to its first row, with the
// process's peak memory while the model is made and its first chunk read.
//   OVINTRA_BENCH_CONSULTAS_LINHAS changes the number of lines.
// A first run on a busy machine (RelWithDebInfo, 3 iterations): SQLite plain first row 0.05 ms,
// result model 2.6 ms, picker model 0.5 ms; MariaDB plain first row 1,062 ms (the client reads
// the whole result), result model 6.4 ms, picker model 4.7 ms; peak 181 MiB.
// Behind the wall (the layouts' account with the company's reading role, each read on a
// connection of its own checked first), 100,000 lines, on a MariaDB server with the README's
// accounts, three runs beside three of the code before it on the program's own account:
// result model 3.9, 6.1, 5.1 ms (before 3.9, 4.4, 4.3), picker model 4.5, 4.8, 3.5 ms (before
// 2.9, 2.8, 2.5): the wall costs a connection's opening, a millisecond or two.
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/ConsultaGrelha.h"
#include "data/LigacaoMurada.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "platform/grelhas/ModeloConsulta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

const QString kAdmin = QStringLiteral("ADMIN");
const QString kVista = QStringLiteral("vbench_linhas");
const QString kSelect = QStringLiteral(
    "SELECT CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS, NRDOC_LS, DATA_DOC_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS FROM vrellinstk");
constexpr int kLinhasPorInstrucao = 200;

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_CONSULTAS_LINHAS");
    return n > 0 ? n : 1000000;
}

bool preenche(QSqlDatabase db)
{
    const int linhas = linhasPedidas();
    const QDate inicio(2020, 1, 1);
    QStringList marcas;
    for (int i = 0; i < kLinhasPorInstrucao; ++i)
        marcas << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insercao = QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS, NRDOC_LS, DATA_DOC_LS, "
                                            "CODART_LS, QUANTIDADE_LS, PRECO_LS) VALUES ")
                           + marcas.join(QStringLiteral(", "));
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    if (!q.prepare(insercao))
        return false;
    for (int i = 0; i < linhas; i += kLinhasPorInstrucao) {
        int k = 0;
        for (int j = 0; j < kLinhasPorInstrucao; ++j) {
            const int n = i + j;
            q.bindValue(k++, n / 10 + 1);
            q.bindValue(k++, n % 10 + 1);
            q.bindValue(k++, 1 + (n / 10) % 3);
            q.bindValue(k++, QString::number(n / 10 + 1));
            q.bindValue(k++, inicio.addDays((n / 10) % 1500));
            q.bindValue(k++, QStringLiteral("ART%1").arg(n % 1000, 5, 10, QLatin1Char('0')));
            q.bindValue(k++, 1 + n % 7);
            q.bindValue(k++, 0.5 + (n % 997) * 1.25);
        }
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    if (!db.commit())
        return false;
    const Resultado r = ConsultasUtilizador::grava(db, kAdmin, {QString(), kVista, kSelect});
    if (!r)
        std::fprintf(stderr, "view: %s\n", qPrintable(r.mensagem));
    return r.ok;
}

// The plain SELECT to its first row, in ms.
double primeiraLinhaSql(QSqlDatabase db)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(kSelect) || !q.next())
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// Until the model holds its first chunk of rows.
bool esperaLinhas(const Grelhas::ModeloConsulta& m)
{
    QElapsedTimer t;
    t.start();
    while (m.rowCount() == 0 && m.erro().isEmpty() && t.elapsed() < 60000)
        QCoreApplication::processEvents();
    return m.rowCount() > 0;
}

enum class Modelo { Resultado, Valores };

void primeiroEcra(benchmark::State& estado, QSqlDatabase db, Modelo qual)
{
    double sql = 0, modelo = 0, pico = 0;
    int linhas = 0;
    for (auto _ : estado) {
        sql = primeiraLinhaSql(db);
        if (sql < 0) {
            estado.SkipWithError("plain SELECT failed");
            return;
        }
        benchlistagens::reiniciaPico();
        QElapsedTimer t;
        t.start();
        std::unique_ptr<ModBD::LigacaoMurada> murada;
        std::unique_ptr<Grelhas::FonteLinhas> fonte;
        if (qual == Modelo::Resultado) {
            const auto colunas = ConsultasUtilizador::colunas(db, kAdmin, kVista);
            if (!colunas) {
                estado.SkipWithError(qPrintable(colunas.mensagem));
                return;
            }
            const auto instrucao = ConsultasUtilizador::instrucaoFiltrada(Dialecto::tipoDe(db), kVista, *colunas);
            if (!instrucao) {
                estado.SkipWithError(qPrintable(instrucao.mensagem));
                return;
            }
            fonte = std::make_unique<ConsultasUtilizador::FonteVista>(db, *instrucao, *colunas);
        } else {
            const auto sqlValores = ConsultasUtilizador::instrucaoValores(db, kAdmin, kVista);
            if (!sqlValores) {
                estado.SkipWithError(qPrintable(sqlValores.mensagem));
                return;
            }
            // As the picker reads it: behind the wall.
            murada = std::make_unique<ModBD::LigacaoMurada>(db);
            if (!murada->estado()) {
                estado.SkipWithError(qPrintable(murada->estado().mensagem));
                return;
            }
            fonte = std::make_unique<ModBD::FonteConsulta>(murada->bd(), *sqlValores);
        }
        Grelhas::ModeloConsulta m(std::move(fonte));
        m.recarrega();
        if (!esperaLinhas(m)) {
            estado.SkipWithError(qPrintable(m.erro().isEmpty() ? QStringLiteral("no rows") : m.erro()));
            return;
        }
        modelo = t.nsecsElapsed() / 1e6;
        pico = benchlistagens::picoMemoriaMiB();
        linhas = m.rowCount();
    }
    estado.counters["sql_1a_linha_ms"] = sql;
    estado.counters["modelo_ms"] = modelo;
    estado.counters["modelo/sql"] = sql > 0 ? modelo / sql : 0;
    estado.counters["linhas_lidas"] = linhas;
    estado.counters["pico_MiB"] = pico;
}

void regista(const QString& tipo, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(tipo + QStringLiteral("/resultado")),
                                 [db](benchmark::State& e) { primeiroEcra(e, db, Modelo::Resultado); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(qPrintable(tipo + QStringLiteral("/valores")),
                                 [db](benchmark::State& e) { primeiroEcra(e, db, Modelo::Valores); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir pasta;
    // A user query reads behind the wall: under the layouts' account, with the reading role of a
    // company's database (a company's name).
    benchbases::usaContaDosFormatos();
    return benchbases::correEmpresas(QStringLiteral("bench_consultas"), pasta.path(), preenche, regista,
                                     QStringLiteral("%1 document lines, a user query over them").arg(linhasPedidas()),
                                     QStringLiteral("vrel990"));
}
