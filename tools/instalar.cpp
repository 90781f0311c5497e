// Lays out an installation: main folder, the main program's folder beneath it, layouts and
// data folders, and the shared configuration file.
#include "shell/Configuracao.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: ovintra-instalar <pasta da instalação>\n");
        return 2;
    }
    const QDir raiz(args.at(1));
    for (const char* pasta : {"Ovintra", "Erps", "Dados", "ODBC", "Backup", "gfx"})
        raiz.mkpath(QString::fromLatin1(pasta));
    const QString pastaPrograma = raiz.absoluteFilePath(QStringLiteral("Ovintra"));
    if (!ModMain::garanteIni(raiz.absoluteFilePath(QStringLiteral("tivorn.ini")), pastaPrograma)) {
        std::fprintf(stderr, "não foi possível escrever tivorn.ini\n");
        return 1;
    }
    return 0;
}
