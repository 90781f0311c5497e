#include "data/DialectoErros.h"

#include <QSqlError>

namespace Dialecto {

namespace {
bool temCodigo(const QSqlError& e, std::initializer_list<const char*> codigos)
{
    const QString nativo = e.nativeErrorCode().trimmed();
    const QString texto = e.databaseText();
    for (const char* c : codigos) {
        const QString k = QString::fromLatin1(c);
        if (nativo == k || texto.contains(QLatin1Char('[') + k + QLatin1Char(']'))
            || texto.startsWith(k + QLatin1Char(' ')))
            return true;
    }
    return false;
}
} // namespace

bool erroJaExiste(const QSqlError& erro, TipoBD tipo)
{
    const QString t = erro.databaseText().toLower() + QLatin1Char(' ') + erro.text().toLower();
    switch (tipo) {
    case TipoBD::SQLite:
        return t.contains(QLatin1String("already exists")) || t.contains(QLatin1String("duplicate column name"));
    case TipoBD::MySQL:
        // 1007 database, 1050 table, 1060 column, 1061 index already there.
        return temCodigo(erro, {"1007", "1050", "1060", "1061"}) || t.contains(QLatin1String("already exists"))
            || t.contains(QLatin1String("duplicate column name")) || t.contains(QLatin1String("duplicate key name"));
    case TipoBD::SQLServer:
        // 1801 database, 2714 object, 2705 column, 1913 index; SQLSTATE 42S01, 42S21, 42S11.
        return temCodigo(erro, {"1801", "2714", "2705", "1913", "42S01", "42S21", "42S11"})
            || t.contains(QLatin1String("there is already an object named"))
            || t.contains(QLatin1String("already exists"))
            || t.contains(QLatin1String("column names in each table must be unique"));
    }
    return false;
}

bool erroChaveDuplicada(const QSqlError& erro, TipoBD tipo)
{
    const QString t = erro.databaseText().toLower() + QLatin1Char(' ') + erro.text().toLower();
    switch (tipo) {
    case TipoBD::SQLite:
        return t.contains(QLatin1String("unique constraint failed"))
            || t.contains(QLatin1String("primary key must be unique"))
            || temCodigo(erro, {"1555", "2067"});
    case TipoBD::MySQL:
        return temCodigo(erro, {"1062", "1022", "1586"}) || t.contains(QLatin1String("duplicate entry"));
    case TipoBD::SQLServer:
        return temCodigo(erro, {"2627", "2601"}) || t.contains(QLatin1String("violation of primary key"))
            || t.contains(QLatin1String("cannot insert duplicate key"));
    }
    return false;
}

bool erroConflito(const QSqlError& erro, TipoBD tipo)
{
    const QString codigo = erro.nativeErrorCode().trimmed();
    const QString texto = (erro.databaseText() + QLatin1Char(' ') + erro.text()).toLower();
    switch (tipo) {
    case TipoBD::MySQL:
        // 1213 deadlock (also a Galera certification failure), 1205 lock wait timeout, 1047 a
        // cluster node that is not ready to take statements.
        return codigo == QLatin1String("1213") || codigo == QLatin1String("1205") || codigo == QLatin1String("1047")
            || texto.contains(QLatin1String("deadlock")) || texto.contains(QLatin1String("lock wait timeout"))
            || texto.contains(QLatin1String("wsrep has not yet prepared node"));
    case TipoBD::SQLServer:
        // 1205 deadlock victim, 1222 lock request timeout.
        return codigo == QLatin1String("1205") || codigo == QLatin1String("1222")
            || texto.contains(QLatin1String("deadlock"));
    case TipoBD::SQLite:
        // SQLITE_BUSY, SQLITE_LOCKED.
        return codigo == QLatin1String("5") || codigo == QLatin1String("6")
            || texto.contains(QLatin1String("database is locked"))
            || texto.contains(QLatin1String("database table is locked"));
    }
    return false;
}

bool erroLigacaoPerdida(const QSqlError& erro, TipoBD tipo)
{
    const QString codigo = erro.nativeErrorCode().trimmed();
    const QString texto = (erro.databaseText() + QLatin1Char(' ') + erro.text()).toLower();
    switch (tipo) {
    case TipoBD::MySQL:
        // 2006 server gone away, 2013 lost during a query, 2055 lost with a system error, 1927
        // connection killed, 4031 disconnected for inactivity; 2002 and 2003, the server cannot
        // be reached when the connection is made again.
        return codigo == QLatin1String("2006") || codigo == QLatin1String("2013") || codigo == QLatin1String("2055")
            || codigo == QLatin1String("1927") || codigo == QLatin1String("4031") || codigo == QLatin1String("2002")
            || codigo == QLatin1String("2003")
            || texto.contains(QLatin1String("server has gone away"))
            || texto.contains(QLatin1String("lost connection to"));
    case TipoBD::SQLServer:
        // SQLSTATE 08S01 communication link failure, 08003 connection not open.
        return codigo == QLatin1String("08S01") || codigo == QLatin1String("08003")
            || texto.contains(QLatin1String("communication link failure"));
    case TipoBD::SQLite:
        return false;
    }
    return false;
}

Resultado::Tipo tipoFalha(const QSqlError& erro, TipoBD tipo)
{
    if (erroChaveDuplicada(erro, tipo))
        return Resultado::Tipo::ChaveDuplicada;
    if (erroConflito(erro, tipo))
        return Resultado::Tipo::Conflito;
    if (erroLigacaoPerdida(erro, tipo))
        return Resultado::Tipo::LigacaoPerdida;
    return Resultado::Tipo::Geral;
}

} // namespace Dialecto
