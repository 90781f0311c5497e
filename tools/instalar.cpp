// Lays out an installation: main folder, the main program's folder beneath it, layouts and
// data folders, and the shared configuration file. With --demo it also creates, through the
// program's data layer, the main database with the administrator (password from the
// environment variable OVINTRA_PASSWORD_ADMIN, stored hashed) and a demo company with its
// database, writes the main program's state file with the navigation panel shown, and prints
// the administrator's user name.
#include "data/Instalacao.h"
#include "base/Configuracao.h"
#include "base/ModMain.h"
#include "base/Texto1252.h"
#include "shell/EstadoPrograma.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "uso: ovintra-instalar <pasta da instalação> [--demo]\n");
        return 2;
    }
    const QDir raiz(args.at(0));
    for (const char* pasta : {"Ovintra", "Erps", "Dados", "ODBC", "Backup", "gfx"})
        raiz.mkpath(QString::fromLatin1(pasta));
    const QString pastaPrograma = raiz.absoluteFilePath(QStringLiteral("Ovintra"));
    const QString ini = raiz.absoluteFilePath(QStringLiteral("tivorn.ini"));
    if (!ModMain::garanteIni(ini, pastaPrograma)) {
        std::fprintf(stderr, "não foi possível escrever tivorn.ini\n");
        return 1;
    }
    // Which database kind the installation uses, and whether ConnectG overrides Connect.
    std::fprintf(stderr, "%s\n", qPrintable(ModMain::notaTipoBaseDados(ModMain::leTipoBaseDados(ini), ini)));
    if (!demo)
        return 0;

    const QString senha = qEnvironmentVariable("OVINTRA_PASSWORD_ADMIN");
    if (senha.trimmed().isEmpty()) {
        std::fprintf(stderr, "defina a password do administrador em OVINTRA_PASSWORD_ADMIN\n");
        return 2;
    }
    auto& c = ModMain::ctx();
    c.sAppPath = pastaPrograma;
    c.sIniFicheiro = ini;
    ModMain::LeIni();
    const Resultado r = Instalacao::criaDemo(senha, c.bUseGUID);
    for (const QString& n : QSqlDatabase::connectionNames()) {
        QSqlDatabase::database(n, false).close();
        QSqlDatabase::removeDatabase(n);
    }
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.mensagem));
        return 1;
    }
    // The main program's state file, as a first start would leave it but with the navigation
    // panel shown, so that a newcomer sees its trees; kept when the installation has one.
    const QString estado = EstadoPrograma::caminho(pastaPrograma);
    if (!QFileInfo::exists(estado)
        && !Texto1252::escreveLinhas(estado, EstadoPrograma::linhasFecho(false, Instalacao::kEmpresaDemo, QDate::currentDate(),
                                                                         EstadoPrograma::kLarguraNavegador))) {
        std::fprintf(stderr, "não foi possível escrever %s\n", qPrintable(estado));
        return 1;
    }
    std::printf("%s\n", qPrintable(Instalacao::kUtilizadorAdmin));
    return 0;
}
