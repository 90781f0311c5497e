#include "platform/PastaEnvio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace PastaEnvio {

QString nova(const QString& area, QString* erro)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache/ovintra");
    base += QLatin1Char('/') + area;
    if (!QDir().mkpath(base)) {
        if (erro)
            *erro = QString::fromUtf8("Não foi possível criar a pasta ") + base;
        return {};
    }
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDateTime limite = QDateTime::currentDateTime().addDays(-2);
    for (const QFileInfo& fi : QDir(base).entryInfoList({QStringLiteral("envio-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (fi.lastModified() < limite)
            QDir(fi.absoluteFilePath()).removeRecursively();
    QTemporaryDir pasta(base + QStringLiteral("/envio-XXXXXX"));
    if (!pasta.isValid()) {
        if (erro)
            *erro = pasta.errorString();
        return {};
    }
    pasta.setAutoRemove(false);
    return pasta.path();
}

} // namespace PastaEnvio
