// The program's windows as a user meets them, offscreen, in an installation whose company holds
// OVINTRA_BENCH_DOCS documents (100,000 by default) of the register's first type, all in its
// date range (SQLite). Each figure is printed beside its reference, measured in the same run:
//   Entrada        login: from "OK" (the name and password typed in the login window) until
//                  the main window is shown, painted and answers (what was queued meanwhile
//                  has run). The password check (Argon2id, its parameters printed) runs on a
//                  thread of its own while the main thread prepares what every login needs:
//                  printed apart are the check's time inside the login (senha_ms), the
//                  program's own part after the check's end (propria_ms), and the processor
//                  time of the main thread from "OK" (*_cpu_ms, the check's work not in it),
//                  which the other work of a shared machine moves less; the run's first login
//                  (as the program's one login: nothing drawn or laid out by an earlier one)
//                  and its second apart; beside them the check alone (senha_so_ms).
//                                                      target: own part 100 ms after the check
//   Registo        the register ("Manutenção") opened from the main window until its first
//                  screen of rows is painted; beside it the list's statement run plainly to
//                  its first chunk of rows.                                       target 100 ms
//   Redimensiona   the register's window resized by 40 pixels each way, laid out and painted,
//                  then the main window the same; then the main window the same at a size
//                  larger than its logo (2400 by 1400).                           target 10 ms
#include "InstalacaoBench.h"
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "base/Texto1252.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ModBD.h"
#include "data/administracao/Login.h"
#include "data/dialogos/ColunasLista.h"
#include "data/documentos/Manutencao.h"
#include "platform/grelhas/Grelha.h"
#include "shell/EstadoPrograma.h"
#include "shell/FrmLogin.h"
#include "shell/FrmMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using benchinstalacao::corre;
using benchinstalacao::mediana;
using benchinstalacao::preparaContexto;

constexpr int kEmpresa = 1;
const QString kUtilizador = QStringLiteral("Administrador");
const QString kSenha = QStringLiteral("demo");

int documentos()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_DOCS");
    return n > 0 ? n : 100000;
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The processor time of the calling thread (ms): a figure the other work of a shared machine
// moves less than the wall time.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// What a user takes to type a name and a password, at the least (ms).
constexpr int kTeclar = 600;

// The main database with its user and company, and the company's documents of the register's
// first type spread over the week its date range shows.
bool preparaInstalacao(int docs)
{
    if (!ModBD::criaBDPrincipal() || !ModBD::AbreBDPrincipal())
        return false;
    QSqlDatabase p = ModBD::bdPrincipal();
    if (!corre(p, QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES (?, ?, ?, ?)"),
               {1, kUtilizador, Senhas::cria(kSenha), QStringLiteral("ADMIN")})
        || !corre(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"), {kEmpresa, QStringLiteral("Alfa")})
        || !corre(p, QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME) VALUES (?, ?)"), {kEmpresa, QStringLiteral("Alfa")})
        || !ModBD::criaBDEmpresa(kEmpresa, false))
        return false;
    ModMain::ctx().iCodEmpresa = kEmpresa;
    if (!ModBD::AbreBDEmpresa())
        return false;
    QSqlDatabase db = ModBD::bdEmpresa();
    const auto tipos = Manutencao::tiposDaAba(db, 1, 1);
    if (!tipos || tipos->isEmpty())
        return false;
    const int tipo = tipos->first().codigo;
    const QDate hoje = QDate::currentDate();
    const QDateTime agora = QDateTime::currentDateTime();
    Dialecto::Transacao tr(db);
    const QStringList colunas = {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("DATA_DOC_S"), QStringLiteral("ARMAZEM_S"),
                                 QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"), QStringLiteral("TIPTER_S"),
                                 QStringLiteral("NRCLI_S"), QStringLiteral("MOEDA_S"), QStringLiteral("NOME_CLIENTE_S"),
                                 QStringLiteral("MARCA_S"), QStringLiteral("UTILIZADOR_S"), QStringLiteral("CAMBIO_S"),
                                 QStringLiteral("TOTINC_TD"), QStringLiteral("TOTIVA_TD"), QStringLiteral("LIQU_TD"),
                                 QStringLiteral("datcria")};
    const int lote = 50;
    for (int inicio = 1; inicio <= docs; inicio += lote) {
        const int n = std::min(lote, docs - inicio + 1);
        QVariantList v;
        for (int d = inicio; d < inicio + n; ++d) {
            const int terceiro = d % 500 + 1;
            const double total = (d % 997) * 1.25;
            v << d << hoje.addDays(-(d % 7)) << 1 << tipo << QString::number(d) << QStringLiteral("CLI") << terceiro << 1
              << QStringLiteral("Cliente %1").arg(terceiro) << 0 << 1 << 1 << total << total * 0.23 << total * 1.23 << agora;
        }
        if (!corre(db, Dialecto::insercaoMultipla(QStringLiteral("vrelcabstk"), colunas, n), v))
            return false;
    }
    if (!tr.confirma())
        return false;
    ModBD::fechaBDEmpresa();
    // The state file an earlier run of the program left.
    const QString estado = EstadoPrograma::caminho(ModMain::ctx().sAppPath);
    return Texto1252::escreveLinhas(estado, EstadoPrograma::linhasIniciais(QDate::currentDate()));
}

// Until the condition holds (events processed meanwhile), at most 10 s.
template <typename F>
bool espera(F condicao)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

qint64 agoraNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The times of one login (ms): from "OK" until the main window answers, wall and main-thread
// processor; the password check inside it; from the check's end until the window answers.
struct TemposEntrada {
    double total = 0;
    double cpu = 0;
    double senha = 0;
    double propria = 0;
    double propriaCpu = 0;
};

// A login as the user makes it: the login window shown, a moment for typing the name and the
// password, "OK". The main window it opened, shown, painted and answering; the time from "OK",
// wall and processor.
FrmMain* entra(TemposEntrada* tempos = nullptr)
{
    QPointer<FrmLogin> login = new FrmLogin;
    qint64 inicioSenha = 0;
    qint64 fimSenha = 0;
    double cpuFimSenha = 0;
    QObject::connect(login, &FrmLogin::senhaConferida, login, [&](qint64 i, qint64 f) {
        inicioSenha = i;
        fimSenha = f;
        cpuFimSenha = cpuMs();
    });
    login->show();
    if (!espera([&login] { return login && login->windowHandle() && login->windowHandle()->isExposed(); }))
        return nullptr;
    QElapsedTimer t;
    t.start();
    espera([&t] { return t.elapsed() >= kTeclar; });
    login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->setText(kUtilizador);
    login->findChild<QLineEdit*>(QStringLiteral("TxtPass"))->setText(kSenha);
    t.restart();
    const double cpu = cpuMs();
    login->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    FrmMain* m = FrmMain::instancia();
    if (!m || !espera([m] { return m->isVisible() && m->windowHandle() && m->windowHandle()->isExposed(); }))
        return nullptr;
    m->repaint();
    // It answers once what was queued before a new event has run.
    bool respondeu = false;
    QTimer::singleShot(0, m, [&respondeu] { respondeu = true; });
    if (!espera([&respondeu] { return respondeu; }))
        return nullptr;
    if (tempos) {
        tempos->total = ms(t);
        tempos->cpu = cpuMs() - cpu;
        tempos->senha = (fimSenha - inicioSenha) / 1e6;
        tempos->propria = (agoraNs() - fimSenha) / 1e6;
        tempos->propriaCpu = cpuMs() - cpuFimSenha;
    }
    return m;
}

// The main window closed (it deletes itself), as "Sair" leaves it.
void sai(FrmMain* m)
{
    m->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ModBD::fechaBDEmpresa();
}

// The stored hash's Argon2 parameters, as "$argon2id$v=19$m=65536,t=2,p=1$..." writes them.
void parametrosSenha(benchmark::State& estado)
{
    QSqlQuery q(ModBD::bdPrincipal());
    if (!Dialecto::corre(q, QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILNOME = ?"), {kUtilizador})
        || !q.next())
        return;
    const QString hash = q.value(0).toString();
    const QStringList partes = hash.split(QLatin1Char('$'));
    if (partes.size() < 4)
        return;
    std::fprintf(stderr, "password check: %s, %s (libsodium interactive limits: %llu passes, %zu MiB)\n",
                 qPrintable(partes.value(1)), qPrintable(partes.value(3)),
                 static_cast<unsigned long long>(crypto_pwhash_OPSLIMIT_INTERACTIVE),
                 static_cast<size_t>(crypto_pwhash_MEMLIMIT_INTERACTIVE / (1024 * 1024)));
    for (const QString& p : partes.value(3).split(QLatin1Char(','))) {
        const QString chave = p.section(QLatin1Char('='), 0, 0);
        const double valor = p.section(QLatin1Char('='), 1).toDouble();
        if (chave == QLatin1String("m"))
            estado.counters["senha_mem_kib"] = valor;
        else if (chave == QLatin1String("t"))
            estado.counters["senha_passagens"] = valor;
    }
}

void captura(FrmMain* m, const QString& fim);

void BM_Entrada(benchmark::State& estado)
{
    std::vector<double> total, cpu, senha, propria, propriaCpu, senhaSo;
    std::vector<TemposEntrada> todas;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        {
            QSqlDatabase p = ModBD::bdPrincipal();
            const auto r = Login::verifica(p, kUtilizador, kSenha);
            if (!r) {
                estado.SkipWithError(qPrintable(r.mensagem));
                return;
            }
        }
        senhaSo.push_back(ms(t));
        TemposEntrada e;
        FrmMain* m = entra(&e);
        if (!m) {
            estado.SkipWithError("no main window");
            return;
        }
        todas.push_back(e);
        // The first login's main window as the screen shows it: OVINTRA_BENCH_CAPTURA's name
        // ending in "-entrada".
        if (todas.size() == 1)
            captura(m, QStringLiteral("-entrada"));
        total.push_back(e.total);
        cpu.push_back(e.cpu);
        senha.push_back(e.senha);
        propria.push_back(e.propria);
        propriaCpu.push_back(e.propriaCpu);
        sai(m);
    }
    const TemposEntrada primeira = todas.empty() ? TemposEntrada{} : todas.front();
    const TemposEntrada segunda = todas.size() < 2 ? TemposEntrada{} : todas[1];
    std::fprintf(stderr, "login   total   check   own after check: wall  CPU   main-thread CPU from OK (ms)\n");
    for (size_t i = 0; i < todas.size(); ++i)
        std::fprintf(stderr, "%5zu %7.1f %7.1f %22.1f %5.1f %17.1f\n", i + 1, todas[i].total, todas[i].senha,
                     todas[i].propria, todas[i].propriaCpu, todas[i].cpu);
    parametrosSenha(estado);
    estado.counters["programa_ms"] = mediana(total);
    estado.counters["propria_ms"] = mediana(propria);
    estado.counters["propria_cpu_ms"] = mediana(propriaCpu);
    estado.counters["programa_cpu_ms"] = mediana(cpu);
    estado.counters["senha_ms"] = mediana(senha);
    estado.counters["senha_so_ms"] = mediana(senhaSo);
    estado.counters["primeira_propria_ms"] = primeira.propria;
    estado.counters["primeira_propria_cpu_ms"] = primeira.propriaCpu;
    estado.counters["primeira_cpu_ms"] = primeira.cpu;
    estado.counters["segunda_propria_ms"] = segunda.propria;
    estado.counters["segunda_propria_cpu_ms"] = segunda.propriaCpu;
    estado.counters["segunda_cpu_ms"] = segunda.cpu;
    estado.counters["alvo_ms"] = 100;
}

// The list's statement as the register builds it for its first type, run plainly until its
// first chunk of rows is read.
double instrucaoRegisto(QSqlDatabase db, const Manutencao::Lista& l)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Dialecto::corre(q, l.comando.sql, l.comando.valores))
        return -1;
    for (int i = 0; i < 256 && q.next(); ++i)
        for (int c = 0; c < q.record().count(); ++c)
            benchmark::DoNotOptimize(q.value(c));
    return ms(t);
}

std::optional<Manutencao::Lista> listaRegisto(QSqlDatabase db)
{
    const auto tipos = Manutencao::tiposDaAba(db, 1, ModMain::ctx().iCodUtil);
    const auto colunas = ColunasLista::colunasValidas(db, ColunasLista::Lista::Docs,
                                                      ColunasLista::leOuPadrao(ColunasLista::Lista::Docs), std::nullopt);
    if (!tipos || tipos->isEmpty() || !colunas)
        return std::nullopt;
    Manutencao::PedidoLista p;
    p.tipoDoc = tipos->first().codigo;
    p.ate = QDate::currentDate();
    p.de = p.ate.addDays(-7);
    p.codUtil = ModMain::ctx().iCodUtil;
    p.colunas = colunas->colunas;
    return Manutencao::lista(Dialecto::tipoDe(db), p);
}

QWidget* abreRegisto(FrmMain* m)
{
    m->Abar_ToolClick(139);
    QWidget* r = nullptr;
    for (QMdiSubWindow* s : m->mdiArea->subWindowList())
        if (s->widget() && s->widget()->objectName() == QLatin1String("FrmMan"))
            r = s->widget();
    if (!r)
        return nullptr;
    auto* grelha = r->findChild<Grelhas::Grelha*>(QStringLiteral("Grid"));
    if (!grelha || !espera([grelha] { return grelha->tabela()->model() && grelha->tabela()->model()->rowCount() > 0; }))
        return nullptr;
    m->repaint();
    r->repaint();
    return r;
}

void BM_Registo(benchmark::State& estado)
{
    FrmMain* m = entra();
    if (!m) {
        estado.SkipWithError("no main window");
        return;
    }
    std::vector<double> programa, instrucao;
    for (auto _ : estado) {
        const auto l = listaRegisto(ModBD::bdEmpresa());
        if (!l) {
            estado.SkipWithError("no list");
            break;
        }
        instrucao.push_back(instrucaoRegisto(ModBD::bdEmpresa(), *l));
        QElapsedTimer t;
        t.start();
        QWidget* r = abreRegisto(m);
        programa.push_back(ms(t));
        if (!r) {
            estado.SkipWithError("no register");
            break;
        }
        for (QMdiSubWindow* s : m->mdiArea->subWindowList())
            s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    sai(m);
    estado.counters["programa_ms"] = mediana(programa);
    estado.counters["instrucao_ms"] = mediana(instrucao);
    estado.counters["alvo_ms"] = 100;
}

// The main window as the screen shows it, into the file OVINTRA_BENCH_CAPTURA names (its name
// ending as asked).
void captura(FrmMain* m, const QString& fim)
{
    const QString nome = qEnvironmentVariable("OVINTRA_BENCH_CAPTURA");
    if (nome.isEmpty())
        return;
    m->repaint();
    QCoreApplication::processEvents();
    QPixmap p = m->screen()->grabWindow(m->winId());
    if (p.isNull())
        p = m->grab();
    const QFileInfo f(nome);
    p.save(f.path() + QLatin1Char('/') + f.completeBaseName() + fim + QStringLiteral(".png"));
}

void BM_Redimensiona(benchmark::State& estado)
{
    FrmMain* m = entra();
    QWidget* r = m ? abreRegisto(m) : nullptr;
    if (!r) {
        estado.SkipWithError("no register");
        return;
    }
    m->showNormal();
    m->resize(1400, 900);
    QMdiSubWindow* sub = m->mdiArea->subWindowList().value(0);
    sub->resize(900, 600);
    QCoreApplication::processEvents();
    captura(m, QStringLiteral("-antes"));
    std::vector<double> registo, principal, grande;
    int passo = 0;
    auto redimensiona = [m](QSize tamanho) {
        QElapsedTimer t;
        t.start();
        m->resize(tamanho);
        QCoreApplication::processEvents();
        m->repaint();
        return ms(t);
    };
    for (auto _ : estado) {
        const int d = (++passo % 2) ? 40 : -40;
        QElapsedTimer t;
        t.start();
        sub->resize(sub->size() + QSize(d, d));
        QCoreApplication::processEvents();
        m->repaint();
        registo.push_back(ms(t));
        principal.push_back(redimensiona(m->size() + QSize(d, d)));
    }
    // OVINTRA_BENCH_CAPTURA names a PNG file: the main window with the register, as the screen
    // shows it after the resizes; the same name ending in "-antes" before them, in "-grande" the
    // window larger than its logo.
    captura(m, QString());
    redimensiona(QSize(2400, 1400));
    for (int i = 1; i <= 40; ++i)
        grande.push_back(redimensiona(m->size() + (i % 2 ? QSize(40, 40) : QSize(-40, -40))));
    captura(m, QStringLiteral("-grande"));
    sai(m);
    estado.counters["registo_ms"] = mediana(registo);
    estado.counters["principal_ms"] = mediana(principal);
    estado.counters["principal_grande_ms"] = mediana(grande);
    estado.counters["alvo_ms"] = 10;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    preparaContexto(pasta.path());
    QElapsedTimer t;
    t.start();
    const int docs = documentos();
    if (!preparaInstalacao(docs)) {
        std::fprintf(stderr, "installation: %s\n", qPrintable(ModBD::bdEmpresa().lastError().text()));
        return 1;
    }
    std::fprintf(stderr, "%d documents written in %lld ms\n", docs, static_cast<long long>(t.elapsed()));
    benchmark::RegisterBenchmark("Entrada", BM_Entrada)->Unit(benchmark::kMillisecond)->Iterations(7);
    benchmark::RegisterBenchmark("Registo", BM_Registo)->Unit(benchmark::kMillisecond)->Iterations(9);
    benchmark::RegisterBenchmark("Redimensiona", BM_Redimensiona)->Unit(benchmark::kMillisecond)->Iterations(40);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ModBD::fechaBDEmpresa();
    return 0;
}
