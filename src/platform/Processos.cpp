/*
 * Hands files and programs to the system without waiting for them. abreNoAmbiente picks the opener
 * by platform at build time, finds its full path and passes it to iniciaDesligado, which does the
 * starting and words its own failures.
 */
#include "platform/Processos.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Processos {

bool iniciaDesligado(const QString& programa, const QStringList& argumentos, QString* erro)
{
    const QFileInfo fi(programa);
    QString motivo;
    // Tested from the general to the particular, so that a missing file, a folder and a failed
    // start each get their own message.
    if (!fi.exists())
        motivo = QString::fromUtf8("O programa %1 não existe.").arg(QDir::toNativeSeparators(programa));
    else if (!fi.isFile() || !fi.isExecutable())
        motivo = QString::fromUtf8("O ficheiro %1 não é um programa.").arg(QDir::toNativeSeparators(programa));
    else if (!QProcess::startDetached(programa, argumentos, fi.absolutePath()))
        motivo = QString::fromUtf8("Não foi possível iniciar o programa %1.").arg(QDir::toNativeSeparators(programa));
    // An empty reason is the sign of success here.
    if (motivo.isEmpty())
        return true;
    if (erro)
        *erro = motivo;
    return false;
}

bool abreNoAmbiente(const QString& caminho, QString* erro)
{
#if defined(Q_OS_WIN)
    const QString nome = QStringLiteral("explorer.exe");
#elif defined(Q_OS_MACOS)
    const QString nome = QStringLiteral("open");
#else
    const QString nome = QStringLiteral("xdg-open");
#endif
    // The full path is needed: iniciaDesligado tests the program as a file, and a bare name would
    // be looked for in the current folder.
    const QString programa = QStandardPaths::findExecutable(nome);
    if (programa.isEmpty()) {
        if (erro)
            *erro = QString::fromUtf8("Não foi encontrado o programa %1, que abre os ficheiros com a aplicação do "
                                      "ambiente de trabalho.").arg(nome);
        return false;
    }
    return iniciaDesligado(programa, {QDir::toNativeSeparators(caminho)}, erro);
}

QString nomeExecutavel(const QString& base)
{
#ifdef Q_OS_WIN
    return base + QStringLiteral(".exe");
#else
    return base;
#endif
}

} // namespace Processos
