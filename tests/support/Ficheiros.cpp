/*
 * Writes and reads whole files for tests and captures a folder as a map that can be compared
 * before and after an action. The capture reads each regular file through the same reader the
 * tests use.
 */
#include "support/Ficheiros.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

bool escreveFicheiro(const QString& caminho, const QByteArray& conteudo, bool executavel)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        return false;
    f.close();
    // Adds the execute bits to the permissions the file already has, so the read and write bits
    // are kept.
    if (executavel)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

QByteArray leFicheiro(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QByteArray> fotografiaPasta(const QString& pasta)
{
    QMap<QString, QByteArray> r;
    // QDir::System also lists links whose target is gone. Linked folders are recorded but not
    // entered.
    QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        const QString rel = QDir(pasta).relativeFilePath(fi.filePath());
        // Tested before isDir, which follows links and would record a link to a folder as "pasta".
        if (fi.isSymLink())
            r.insert(rel, "-> " + fi.symLinkTarget().toUtf8());
        else if (fi.isDir())
            r.insert(rel, "pasta");
        else
            r.insert(rel, QByteArray::number(int(fi.permissions()), 16) + ':' + leFicheiro(fi.filePath()));
    }
    return r;
}

} // namespace testsupport
