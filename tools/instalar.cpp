// Lays out an installation: main folder, the main program's folder beneath it, layouts and
// data folders, and the shared configuration file. With "--demo" it also creates the main
// database with one administrator ("Administrador", password from OVINTRA_PASSWORD_ADMIN,
// stored hashed) and a demonstration company with its database.
#include "data/ModBD.h"
#include "shell/Configuracao.h"
#include "shell/ModMain.h"
#include "shell/Senhas.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

bool executa(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

int demonstracao(const QString& pastaPrograma)
{
    const QByteArray senha = qgetenv("OVINTRA_PASSWORD_ADMIN");
    if (senha.isEmpty()) {
        std::fprintf(stderr, "defina OVINTRA_PASSWORD_ADMIN com a password do administrador\n");
        return 2;
    }
    ModMain::Contexto& c = ModMain::ctx();
    c.sAppPath = pastaPrograma;
    c.sIniFicheiro = QDir(pastaPrograma).filePath(QStringLiteral("../tivorn.ini"));
    ModMain::LeIni();

    QString erro;
    if (!ModBD::criaBDPrincipal(&erro) || !ModBD::abreBDPrincipal(&erro)) {
        std::fprintf(stderr, "base de dados principal: %s\n", qPrintable(erro));
        return 1;
    }
    QSqlDatabase p = ModBD::bdPrincipal();
    const QString nome = QString::fromUtf8("Empresa de Demonstração");
    const bool ok =
        executa(p, QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES (?, ?, ?, ?)"),
                {1, QStringLiteral("Administrador"), Senhas::cria(QString::fromUtf8(senha)), QStringLiteral("ADMIN")})
        && executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"), {1, nome})
        && executa(p, QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME) VALUES (?, ?)"), {1, nome});
    if (!ok)
        return 1;
    if (!ModBD::criaBDEmpresa(1, &erro)) {
        std::fprintf(stderr, "base de dados da empresa: %s\n", qPrintable(erro));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The data layer may show its own messages, so the program has a user interface; none
    // is shown on the way that this tool takes.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: ovintra-instalar <pasta da instalação> [--demo]\n");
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
    if (args.contains(QStringLiteral("--demo")))
        return demonstracao(pastaPrograma);
    return 0;
}
