// Report engine throughput: a grouped listing of 10,000 and 50,000 rows from SQLite run and
// written to PDF. Reports pages per second and the peak resident memory (VmHWM); rows are
// streamed and pages spooled to disk, so the peak stays flat as rows grow.
#include "data/ConsultaLayout.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QFile>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

Controlo campo(const QString& nome, double x, double w, const QString& coluna, const QString& formato = {})
{
    Controlo c;
    c.nome = nome;
    c.tipo = TipoControlo::Campo;
    c.rect = QRectF(x, 0, w, 240);
    c.campo = coluna;
    c.formato = formato;
    return c;
}

Relatorio listagem()
{
    Relatorio r;
    r.nome = QStringLiteral("Diário");
    r.cabecalhoPagina.altura = 800;
    Controlo emp = campo(QStringLiteral("FEmpresa"), 0, 6000, QString());
    emp.defineValor(QStringLiteral("De Empresa de Teste, Lda"));
    r.cabecalhoPagina.adiciona(emp);
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("CLIENTE"));
    g.cabecalho.altura = 300;
    g.cabecalho.adiciona(campo(QStringLiteral("FCli"), 0, 4000, QStringLiteral("CLIENTE")));
    g.rodape.altura = 300;
    Controlo soma = campo(QStringLiteral("FSoma"), 7000, 2000, QStringLiteral("VALOR"), QStringLiteral("#,##0.00"));
    soma.resumo = Resumo::Soma;
    soma.ambito = AmbitoResumo::Grupo;
    g.rodape.adiciona(soma);
    r.detalhe.altura = 240;
    r.detalhe.adiciona(campo(QStringLiteral("FDoc"), 0, 1500, QStringLiteral("DOC")));
    r.detalhe.adiciona(campo(QStringLiteral("FData"), 1600, 1200, QStringLiteral("DATA"), QStringLiteral("dd-mm-yyyy")));
    r.detalhe.adiciona(campo(QStringLiteral("FNome"), 2900, 4000, QStringLiteral("NOME")));
    r.detalhe.adiciona(campo(QStringLiteral("FValor"), 7000, 2000, QStringLiteral("VALOR"), QStringLiteral("#,##0.00")));
    r.rodapePagina.altura = 300;
    Controlo pag;
    pag.nome = QStringLiteral("FPag");
    pag.tipo = TipoControlo::PaginaDe;
    pag.rect = QRectF(7000, 0, 3000, 240);
    r.rodapePagina.adiciona(pag);
    r.rodapeRelatorio.altura = 300;
    Controlo total = soma;
    total.nome = QStringLiteral("FTotal");
    total.ambito = AmbitoResumo::Relatorio;
    r.rodapeRelatorio.adiciona(total);
    return r;
}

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
            q.addBindValue(QStringLiteral("Cliente %1").arg(i / 50, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("FT %1").arg(i));
            q.addBindValue(QDate(2026, 1, 1).addDays(i % 365));
            q.addBindValue(QStringLiteral("Artigo de teste número %1").arg(i % 997));
            q.addBindValue((i % 1000) * 1.25);
            q.exec();
        }
        bd.commit();
    }
};

void BM_ListagemPdf(benchmark::State& estado)
{
    const int linhas = static_cast<int>(estado.range(0));
    Base base(linhas);
    const QString pdf = base.dir.filePath(QStringLiteral("l.pdf"));
    int paginas = 0;
    for (auto _ : estado) {
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(base.bd), QStringLiteral("SELECT CLIENTE, DOC, DATA, NOME, VALOR FROM mov ORDER BY CLIENTE, DOC"));
        MotorRelatorio motor(listagem());
        auto doc = motor.executa(fonte);
        if (!doc || !Exportacao::pdf(*doc, pdf)) {
            estado.SkipWithError("report failed");
            return;
        }
        paginas = doc->paginas();
    }
    estado.counters["paginas"] = paginas;
    estado.counters["paginas/s"] = benchmark::Counter(double(paginas) * estado.iterations(), benchmark::Counter::kIsRate);
    estado.counters["pico_MiB"] = picoMemoriaMiB();
    estado.counters["pdf_MiB"] = QFileInfo(pdf).size() / 1048576.0;
}

} // namespace

// 10,000 rows first: the peak after the 50,000-row run shows whether memory grew with rows.
BENCHMARK(BM_ListagemPdf)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
