#include "base/FicheirosPrivados.h"

#include <QFile>
#include <QFileInfo>

namespace FicheirosPrivados {

bool criaVazio(const QString& caminho)
{
    if (QFileInfo::exists(caminho))
        return true;
    // Made with its permissions at once: never readable by others, not even for a moment.
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace FicheirosPrivados
