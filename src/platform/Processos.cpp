#include "platform/Processos.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace Processos {

bool iniciaDesligado(const QString& programa, const QStringList& argumentos, QString* erro)
{
    const QFileInfo fi(programa);
    QString motivo;
    if (!fi.exists())
        motivo = QString::fromUtf8("O programa %1 não existe.").arg(QDir::toNativeSeparators(programa));
    else if (!fi.isFile() || !fi.isExecutable())
        motivo = QString::fromUtf8("O ficheiro %1 não é um programa.").arg(QDir::toNativeSeparators(programa));
    else if (!QProcess::startDetached(programa, argumentos, fi.absolutePath()))
        motivo = QString::fromUtf8("Não foi possível iniciar o programa %1.").arg(QDir::toNativeSeparators(programa));
    if (motivo.isEmpty())
        return true;
    if (erro)
        *erro = motivo;
    return false;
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
