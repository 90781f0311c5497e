#include "support/Suites.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace testsupport {

namespace {

QMap<QString, CorreSuite>& suites()
{
    static QMap<QString, CorreSuite> s;
    return s;
}

QString& actual()
{
    static QString s;
    return s;
}

QMap<QString, int>& prazos()
{
    static QMap<QString, int> p;
    return p;
}

QString nomeDoFicheiro(const char* ficheiro)
{
    return QFileInfo(QString::fromLocal8Bit(ficheiro)).completeBaseName();
}

// A function's time without a limit of its own: Qt Test's.
constexpr int kPrazoFuncao = 300;

// The sanitizers make the program several times slower: their build doubles every limit, as
// tests/CMakeLists.txt does.
constexpr int kFatorSanitizadores = comSanitizadores() ? 2 : 1;

} // namespace

RegistoSuite::RegistoSuite(const char* ficheiro, CorreSuite corre)
{
    const QString nome = nomeDoFicheiro(ficheiro);
    if (suites().contains(nome)) {
        std::fprintf(stderr, "two suites named %s in one test executable\n", qPrintable(nome));
        std::abort();
    }
    suites().insert(nome, corre);
}

PrazoSuite::PrazoSuite(const char* ficheiro, int segundosFuncao)
{
    prazos().insert(nomeDoFicheiro(ficheiro), segundosFuncao);
}

int correSuiteNomeada(int argc, char** argv)
{
    const CorreSuite corre = argc >= 2 ? suites().value(QString::fromLocal8Bit(argv[1])) : nullptr;
    if (!corre) {
        std::fprintf(stderr, "Usage: %s SUITE [Qt Test arguments]\nSuites:\n", argc > 0 ? argv[0] : "testes");
        for (auto i = suites().cbegin(); i != suites().cend(); ++i)
            std::fprintf(stderr, "  %s\n", qPrintable(i.key()));
        return 2;
    }
    actual() = QString::fromLocal8Bit(argv[1]);
    // Qt Test reads its watchdog's limit once, when the suite starts: the suite's own, unless
    // one is set already (by hand, or by a parent suite for its child process).
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(prazos().value(actual(), kPrazoFuncao) * kFatorSanitizadores * 1000));
    // The suite sees the executable's name, then Qt Test's arguments.
    std::vector<char*> argumentos{argv[0]};
    bool saida = false;
    for (int i = 2; i < argc; ++i) {
        argumentos.push_back(argv[i]);
        saida = saida || std::strcmp(argv[i], "-o") == 0;
    }
    // OVINTRA_TEST_TEMPOS names a folder where each suite run also writes its functions' times
    // (Qt Test's JUnit report, one file for each process), besides its usual text: the test
    // command lists the longest of them against their limits.
    QByteArray relatorio;
    const QByteArray pastaTempos = qgetenv("OVINTRA_TEST_TEMPOS");
    if (!pastaTempos.isEmpty() && !saida) {
        relatorio = pastaTempos + '/' + argv[1] + '-' + QByteArray::number(QCoreApplication::applicationPid()) + ".xml,junitxml";
        static char opcao[] = "-o";
        static char texto[] = "-,txt";
        argumentos.insert(argumentos.end(), {opcao, relatorio.data(), opcao, texto});
    }
    const int n = int(argumentos.size());
    argumentos.push_back(nullptr);
    return corre(n, argumentos.data());
}

namespace {

QtMessageHandler& manipuladorQtTest()
{
    static QtMessageHandler m = nullptr;
    return m;
}

// Recursive: a message Qt Test's handler gives rise to comes back here on the same thread.
std::recursive_mutex& mutexMensagens()
{
    static std::recursive_mutex m;
    return m;
}

void mensagemUmaDeCadaVez(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    std::lock_guard<std::recursive_mutex> l(mutexMensagens());
    if (const QtMessageHandler m = manipuladorQtTest())
        m(tipo, contexto, texto);
}

} // namespace

int executaTestes(QObject* objecto, int argc, char** argv)
{
    // Qt Test installs its handler as it starts logging (qInit); this one goes in front of it for
    // the run, and Qt Test's is back in place before it ends its logs.
    QTest::qInit(objecto, argc, argv);
    manipuladorQtTest() = qInstallMessageHandler(mensagemUmaDeCadaVez);
    const int r = QTest::qRun();
    {
        std::lock_guard<std::recursive_mutex> l(mutexMensagens());
        qInstallMessageHandler(manipuladorQtTest());
    }
    QTest::qCleanup();
    return r;
}

QString suiteActual()
{
    return actual();
}

QStringList argumentosSuite(const QStringList& argumentos)
{
    return QStringList{actual()} + argumentos;
}

} // namespace testsupport
