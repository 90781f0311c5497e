// The suites of a test executable. Every tests/<folder>/tst_<name>.cpp is one Qt Test suite;
// the suites of a folder are built into one executable (tests/testes_<folder>), whose first
// argument names the suite to run ("tst_recibos"); the arguments after it are Qt Test's own
// (test functions, data tags, options). ctest runs each suite as a test of its own
// (<folder>_tst_<name>).
//
// A suite's file ends with the form of main it needs, in place of Qt Test's QTEST_*MAIN:
//   OVINTRA_SUITE(TstX)             // QApplication, as QTEST_MAIN in a widgets program
//   OVINTRA_SUITE_SEM_JANELAS(TstX) // QCoreApplication, as QTEST_GUILESS_MAIN
//   OVINTRA_SUITE_SEM_APLICACAO(TstX) // no application object, as QTEST_APPLESS_MAIN
//   OVINTRA_SUITE_PROPRIA(corre)    // int corre(int argc, char** argv): a main of its own
//
// The suites of an executable are compiled together in batches (a unity build), so each
// suite's file keeps its code in a namespace named after the file, the main's line included;
// the moc file is included after it:
//   namespace tst_recibos {
//   ... helpers, the suite's class ...
//   OVINTRA_SUITE_SEM_JANELAS(TstRecibos)
//   } // namespace tst_recibos
//   #include "tst_recibos.moc"
// Qt Test then names the class with its namespace ("tst_recibos::TstRecibos::caso()").
//
// Running one suite by hand: build/tests/testes_data tst_recibos [functions] [options], or
// ctest -R data_tst_recibos.
//
// Time limits. A test function (each data row of it) has 300 s, Qt Test's watchdog
// (QTEST_FUNCTION_TIMEOUT), and the whole suite 600 s, ctest's TIMEOUT. A suite with a function
// that may run longer on a loaded two-core machine declares both limits, in seconds, in one line
// beside its main's:
//   OVINTRA_PRAZOS(600, 1800)   // each function, the whole suite
// tests/CMakeLists.txt reads the suite's limit from that same line, so the two agree (the
// suite's is the larger: the watchdog, which names the function, fires first); the suite's main
// sets the function's limit before Qt Test starts, unless QTEST_FUNCTION_TIMEOUT is set already.
// The sanitizer build doubles both. The limits are far above the time the functions take on
// such a machine: a function that repeats a race to catch what happens only now and then bounds
// its rounds by time instead (support/Rondas.h).
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTest>

namespace testsupport {

using CorreSuite = int (*)(int argc, char** argv);

// Adds a suite to the executable's list under the name of its source file (without folder and
// extension), from a static object of the suite's file.
struct RegistoSuite {
    RegistoSuite(const char* ficheiro, CorreSuite corre);
};

// The limit of each test function of a suite, in seconds, from a static object of its file
// (OVINTRA_PRAZOS).
struct PrazoSuite {
    PrazoSuite(const char* ficheiro, int segundosFuncao);
};

// Whether this build runs under AddressSanitizer (the sanitizer job's build).
constexpr bool comSanitizadores()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Runs the suite named by argv[1] with the other arguments; the list of suites and 2 when there
// is no such suite.
int correSuiteNomeada(int argc, char** argv);

// QTest::qExec, with the messages of every thread handed to Qt Test one at a time. Qt Test's
// loggers are not safe to call from two threads at once (its report file beside its text, as the
// test command asks, corrupts the heap), and a desk or a restore's heartbeat in a thread of its
// own warns while the suite's thread does. Every suite's main runs its test object through it.
// A thread that may warn ends within the test function (and data row) that started it: Qt Test
// changes its record of the current function and row without any lock, and its loggers read it
// for each message.
int executaTestes(QObject* objecto, int argc, char** argv);

// The name of the suite this process runs ("tst_recibos"), empty before it starts.
QString suiteActual();

// The arguments that start this executable again on the same suite: the suite's name, then
// the arguments given (for a suite that runs itself in a child process).
QStringList argumentosSuite(const QStringList& argumentos);

} // namespace testsupport

#define OVINTRA_SUITE_COM_APLICACAO_(TestObject, Aplicacao)                                    \
    static int ovintraCorre_##TestObject(int argc, char** argv)                               \
    {                                                                                           \
        QTest::Internal::callInitMain<TestObject>();                                            \
        Aplicacao app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                \
        TestObject tc;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                              \
        return testsupport::executaTestes(&tc, argc, argv);                                                   \
    }                                                                                           \
    static const testsupport::RegistoSuite ovintraRegisto_##TestObject(__FILE__, ovintraCorre_##TestObject);

#define OVINTRA_SUITE(TestObject) OVINTRA_SUITE_COM_APLICACAO_(TestObject, QApplication)
#define OVINTRA_SUITE_SEM_JANELAS(TestObject) OVINTRA_SUITE_COM_APLICACAO_(TestObject, QCoreApplication)

#define OVINTRA_SUITE_SEM_APLICACAO(TestObject)                                                \
    static int ovintraCorre_##TestObject(int argc, char** argv)                               \
    {                                                                                           \
        QTest::Internal::callInitMain<TestObject>();                                            \
        TestObject tc;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                              \
        return testsupport::executaTestes(&tc, argc, argv);                                                   \
    }                                                                                           \
    static const testsupport::RegistoSuite ovintraRegisto_##TestObject(__FILE__, ovintraCorre_##TestObject);

#define OVINTRA_SUITE_PROPRIA(corre) \
    static const testsupport::RegistoSuite ovintraRegisto_##corre(__FILE__, corre);

// The suite's limits in seconds: each test function's, then the whole suite's (read by
// tests/CMakeLists.txt from the source).
#define OVINTRA_PRAZOS(segundosFuncao, segundosSuite)                                          \
    static_assert((segundosSuite) > (segundosFuncao), "the suite's limit is above its functions'"); \
    static const testsupport::PrazoSuite ovintraPrazos(__FILE__, segundosFuncao);
