/*
 * Maps a configuration word or an open connection's driver name to one of the three database
 * kinds, and a kind back to its Qt driver; an unrecognised name counts as SQLite.
 */
#include "data/Dialecto.h"

#include "base/ModMain.h"

#include <QSqlDatabase>

namespace Dialecto {

TipoBD tipoDeNome(const QString& sConnect)
{
    const QString k = sConnect.trimmed().toUpper();
    if (k == QLatin1String("ODBC"))
        return TipoBD::MySQL;
    if (k == QLatin1String("SQL"))
        return TipoBD::SQLServer;
    return TipoBD::SQLite;
}

TipoBD tipoBDActual()
{
    return tipoDeNome(ModMain::tipoBD());
}

TipoBD tipoDe(const QSqlDatabase& db)
{
    const QString d = db.driverName().toUpper();
    if (d.startsWith(QLatin1String("QMYSQL")) || d.startsWith(QLatin1String("QMARIADB")))
        return TipoBD::MySQL;
    // Here ODBC means SQL Server, while tipoDeNome reads the configuration word ODBC as MySQL.
    if (d.startsWith(QLatin1String("QODBC")))
        return TipoBD::SQLServer;
    return TipoBD::SQLite;
}

QString driverDe(TipoBD tipo)
{
    switch (tipo) {
    case TipoBD::MySQL: return QStringLiteral("QMYSQL");
    case TipoBD::SQLServer: return QStringLiteral("QODBC");
    case TipoBD::SQLite: break;
    }
    return QStringLiteral("QSQLITE");
}

} // namespace Dialecto
