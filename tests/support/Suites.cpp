#include "support/Suites.h"

#include <QFileInfo>
#include <QMap>
#include <cstdio>
#include <cstring>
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

} // namespace

RegistoSuite::RegistoSuite(const char* ficheiro, CorreSuite corre)
{
    const QString nome = QFileInfo(QString::fromLocal8Bit(ficheiro)).completeBaseName();
    if (suites().contains(nome)) {
        std::fprintf(stderr, "two suites named %s in one test executable\n", qPrintable(nome));
        std::abort();
    }
    suites().insert(nome, corre);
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
    // The suite sees the executable's name, then Qt Test's arguments.
    std::vector<char*> argumentos{argv[0]};
    for (int i = 2; i < argc; ++i)
        argumentos.push_back(argv[i]);
    argumentos.push_back(nullptr);
    return corre(argc - 1, argumentos.data());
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
