// The first login attempt of a run, as a user meets it right after starting the program: each
// figure is a fresh process (this program started again with "--filho") whose login window
// takes one "OK" on an installation the parent laid out (SQLite, one user "Administrador" with
// a stored hash, the state file naming the company). Three attempts, each in its own process,
// OVINTRA_BENCH_RONDAS rounds (5 by default):
//   conhecido_certa     the user's own name and password (the main window opens)
//   conhecido_errada    the user's name, a wrong password (refused)
//   desconhecido_errada a name no user has (refused)
// Printed per attempt: the wall time from "OK" until the window answered (refused: the message
// shown; accepted: the main window shown), the process's processor time over it, and the
// password check inside it (its thread's span). The two refusals must be within noise of each
// other: the time of a refusal does not tell whether the name exists.
//
// Figures (medians of 15 rounds, wall / process CPU, ms; a shared 8-core machine, load about 7):
//                          conhecido_certa   conhecido_errada   desconhecido_errada
//   stand-in hash made at
//   the first check          185.8 / 240.3      179.0 / 227.2       322.9 / 386.0
//   stand-in hash kept       207.1 / 252.1      184.2 / 241.6       186.3 / 227.5
#include "InstalacaoBench.h"
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "base/Texto1252.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "shell/EstadoPrograma.h"
#include "shell/FrmLogin.h"
#include "shell/FrmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

using benchinstalacao::corre;
using benchinstalacao::mediana;
using benchinstalacao::preparaContexto;

const QString kUtilizador = QStringLiteral("Administrador");
const QString kSenha = QStringLiteral("demo");

double cpuProcessoMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The main database with its user and company, the company's database and the state file.
bool preparaInstalacao()
{
    if (!ModBD::criaBDPrincipal() || !ModBD::AbreBDPrincipal())
        return false;
    QSqlDatabase p = ModBD::bdPrincipal();
    if (!corre(p, QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES (?, ?, ?, ?)"),
               {1, kUtilizador, Senhas::cria(kSenha), QStringLiteral("ADMIN")})
        || !corre(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"), {1, QStringLiteral("Alfa")})
        || !corre(p, QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME) VALUES (?, ?)"), {1, QStringLiteral("Alfa")})
        || !ModBD::criaBDEmpresa(1, false))
        return false;
    ModBD::fechaBDEmpresa();
    return Texto1252::escreveLinhas(EstadoPrograma::caminho(ModMain::ctx().sAppPath),
                                    {QStringLiteral("TPData=D"), QStringLiteral("DefEmp=1"), QStringLiteral("Navegador=0")});
}

template <typename F>
bool espera(F condicao)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The child: one "OK" in a login window of this process; prints "wall cpu check" (ms).
int filho(const QString& raiz, const QString& nome, const QString& senha)
{
    preparaContexto(raiz);
    QPointer<FrmLogin> login = new FrmLogin;
    qint64 inicio = 0, fim = 0;
    QObject::connect(login, &FrmLogin::senhaConferida, login, [&](qint64 i, qint64 f) {
        inicio = i;
        fim = f;
    });
    login->show();
    // The window is active and has opened the main database (its main window made ahead), as
    // when the user has typed.
    if (!espera([] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<FrmMain*>(w))
                    return true;
            return false;
        }))
        return 2;
    login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->setText(nome);
    login->findChild<QLineEdit*>(QStringLiteral("TxtPass"))->setText(senha);
    QElapsedTimer t;
    const double cpu = cpuProcessoMs();
    t.start();
    login->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    if (FrmMain* m = FrmMain::instancia(); m && !espera([m] { return m->isVisible(); }))
        return 3;
    const double parede = t.nsecsElapsed() / 1e6;
    const double cpuGasto = cpuProcessoMs() - cpu;
    std::printf("%.1f %.1f %.1f\n", parede, cpuGasto, (fim - inicio) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}

struct Tempo {
    double parede = 0, cpu = 0, verificacao = 0;
};

QString g_raiz;

std::optional<Tempo> tentativa(const QString& nome, const QString& senha)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments({QStringLiteral("--filho"), g_raiz, nome, senha});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    const QStringList v = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (v.size() != 3)
        return std::nullopt;
    return Tempo{v[0].toDouble(), v[1].toDouble(), v[2].toDouble()};
}

void BM_PrimeiraEntrada(benchmark::State& estado)
{
    const int pedidas = qEnvironmentVariableIntValue("OVINTRA_BENCH_RONDAS");
    const int rondas = pedidas > 0 ? pedidas : 5;
    const std::vector<std::tuple<const char*, QString, QString>> casos = {
        {"conhecido_certa", kUtilizador, kSenha},
        {"conhecido_errada", kUtilizador, QStringLiteral("errada")},
        {"desconhecido_errada", QStringLiteral("Ninguem"), QStringLiteral("errada")},
    };
    std::map<std::string, std::vector<Tempo>> tempos;
    for (auto _ : estado) {
        std::fprintf(stderr, "round  attempt               wall ms   CPU ms  check ms\n");
        for (int r = 1; r <= rondas; ++r)
            for (const auto& [nome, utilizador, senha] : casos) {
                const std::optional<Tempo> t = tentativa(utilizador, senha);
                if (!t) {
                    estado.SkipWithError("a child process failed");
                    return;
                }
                tempos[nome].push_back(*t);
                std::fprintf(stderr, "%5d  %-20s %8.1f %8.1f %9.1f\n", r, nome, t->parede, t->cpu, t->verificacao);
            }
    }
    for (const auto& [nome, v] : tempos) {
        std::vector<double> parede, cpu, verificacao;
        for (const Tempo& t : v) {
            parede.push_back(t.parede);
            cpu.push_back(t.cpu);
            verificacao.push_back(t.verificacao);
        }
        estado.counters[nome + "_ms"] = mediana(parede);
        estado.counters[nome + "_cpu_ms"] = mediana(cpu);
        estado.counters[nome + "_verificacao_ms"] = mediana(verificacao);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--filho")
        return filho(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    g_raiz = pasta.path();
    preparaContexto(g_raiz);
    if (!preparaInstalacao()) {
        std::fprintf(stderr, "installation: %s\n", qPrintable(ModBD::bdPrincipal().lastError().text()));
        return 1;
    }
    ModBD::fechaBDEmpresa();
    benchmark::RegisterBenchmark("PrimeiraEntrada", BM_PrimeiraEntrada)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
