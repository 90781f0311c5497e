// Lays out an installation: main folder, the main program's folder beneath it, layouts and
// data folders, and the shared configuration file. With --demo it also creates, through the
// program's data layer, the main database with the administrator (password from the
// environment variable OVINTRA_PASSWORD_ADMIN, stored hashed) and a demo company with its
// database, writes the main program's state file with the navigation panel shown, and says
// with which user name and password to log in. The layouts the program ships are brought into
// the layouts folder (Instalacao::actualizaFormatos): run again on an installation after an
// update, it replaces each one the user has not edited and keeps one the user edited, with the
// new version beside it and a note saying so. --help, or any switch it does not know, prints its
// usage and writes nothing.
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

namespace {

void mostraUso(std::FILE* saida)
{
    std::fprintf(saida,
                 "uso: ovintra-instalar <pasta da instalação> [--demo]\n"
                 "  Cria as pastas da instalação e o ficheiro tivorn.ini (um que já exista fica como está)\n"
                 "  e actualiza os formatos de impressão da pasta dos formatos: um que não foi alterado\n"
                 "  passa à versão do programa; um que foi alterado fica, com a versão nova ao lado.\n"
                 "  --demo   cria também a base de dados principal, o administrador (password em\n"
                 "           OVINTRA_PASSWORD_ADMIN) e a empresa de demonstração.\n"
                 "  --help   mostra este texto.\n");
}

// Brings the program's layouts into the installation's layouts folder and says what it kept;
// false when one could not be written.
bool actualizaLayouts(const QString& destino)
{
    const Instalacao::ActualizacaoFormatos a = Instalacao::actualizaFormatos(destino);
    const QString nota = Instalacao::notaFormatosMantidos(a);
    if (!nota.isEmpty())
        std::printf("%s\n", qPrintable(nota));
    for (const QString& e : a.erros)
        std::fprintf(stderr, "%s\n", qPrintable(e));
    if (a.pastaSemEscrita)
        std::fprintf(stderr, "%s\n", qPrintable(Instalacao::notaPastaSemEscrita(a, destino)));
    return a.erros.isEmpty() && !a.pastaSemEscrita;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // Switches first: a help request or a switch it does not know writes nothing at all (a
    // folder named "--help" is no installation).
    bool demo = false;
    QStringList pastas;
    for (const QString& a : std::as_const(args)) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            mostraUso(stdout);
            return 0;
        }
        if (a == QLatin1String("--demo"))
            demo = true;
        else if (a.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "opção desconhecida: %s\n", qPrintable(a));
            mostraUso(stderr);
            return 2;
        } else
            pastas << a;
    }
    if (pastas.size() != 1) {
        mostraUso(stderr);
        return 2;
    }
    const QDir raiz(pastas.at(0));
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
    auto& c = ModMain::ctx();
    c.sAppPath = pastaPrograma;
    c.sIniFicheiro = ini;
    ModMain::LeIni();
    const QString pastaLayouts = c.sErpsDir.isEmpty() ? raiz.absoluteFilePath(QStringLiteral("Erps")) : c.sErpsDir;
    if (!actualizaLayouts(pastaLayouts))
        return 1;
    if (!demo)
        return 0;

    const QString senha = qEnvironmentVariable("OVINTRA_PASSWORD_ADMIN");
    if (senha.trimmed().isEmpty()) {
        std::fprintf(stderr, "defina a password do administrador em OVINTRA_PASSWORD_ADMIN\n");
        return 2;
    }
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
    std::printf("%s\n", qPrintable(QString::fromUtf8("Entre no programa com o utilizador \"%1\" e a password \"%2\".")
                                         .arg(Instalacao::kUtilizadorAdmin, senha)));
    return 0;
}
