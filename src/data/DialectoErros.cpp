#include "data/DialectoErros.h"

#include <QRegularExpression>
#include <QSqlError>

namespace Dialecto {

namespace {
bool temCodigo(const QString& codigoNativo, const QString& texto, std::initializer_list<const char*> codigos)
{
    const QString nativo = codigoNativo.trimmed();
    for (const char* c : codigos) {
        const QString k = QString::fromLatin1(c);
        if (nativo == k || texto.contains(QLatin1Char('[') + k + QLatin1Char(']'))
            || texto.startsWith(k + QLatin1Char(' ')))
            return true;
    }
    return false;
}

bool temCodigo(const QSqlError& e, std::initializer_list<const char*> codigos)
{
    return temCodigo(e.nativeErrorCode(), e.databaseText(), codigos);
}

bool contemAlgum(const QString& texto, std::initializer_list<const char*> partes)
{
    for (const char* p : partes)
        if (texto.contains(QLatin1String(p)))
            return true;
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

bool erroTabelaEmFalta(const QString& codigo, const QString& t, const QString& driver, QString* tabela)
{
    const QString d = driver.toUpper();
    QRegularExpression nome;
    if (d.startsWith(QLatin1String("QMYSQL")) || d.startsWith(QLatin1String("QMARIADB"))) {
        if (!temCodigo(codigo, t, {"1146"}) && !t.contains(QLatin1String("doesn't exist")))
            return false;
        nome.setPattern(QStringLiteral("Table '(?:[^'.]*\\.)?([^'.]+)' doesn't exist"));
    } else if (d.startsWith(QLatin1String("QODBC"))) {
        if (!temCodigo(codigo, t, {"208"}) && !t.contains(QLatin1String("Invalid object name")))
            return false;
        nome.setPattern(QStringLiteral("Invalid object name '(?:[^'.]*\\.)?([^'.]+)'"));
    } else if (d.startsWith(QLatin1String("QSQLITE"))) {
        if (!t.contains(QLatin1String("no such table")))
            return false;
        nome.setPattern(QStringLiteral("no such table: (?:\\w+\\.)?(\\w+)"));
    } else {
        return false;
    }
    if (tabela)
        *tabela = nome.match(t).captured(1);
    return true;
}

bool erroTabelaEmFalta(const QSqlError& erro, TipoBD tipo, QString* tabela)
{
    return erroTabelaEmFalta(erro.nativeErrorCode(), erro.databaseText() + QLatin1Char(' ') + erro.text(), driverDe(tipo), tabela);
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

CausaEscrita causaEscrita(const QString& codigo, const QString& texto, const QString& driver)
{
    const QString t = texto.toLower();
    const QString d = driver.toUpper();
    if (d.startsWith(QLatin1String("QMYSQL")) || d.startsWith(QLatin1String("QMARIADB"))) {
        // 1142 a table's privilege refused ("UPDATE command denied to user"), 1143 a column's,
        // 1044 the database's, 1227 and 1370 a privilege the statement needs, 1290 a read-only
        // server (--read-only), 1792 a read-only transaction.
        if (temCodigo(codigo, texto, {"1142", "1143", "1044", "1227", "1370", "1290", "1792"})
            || contemAlgum(t, {"command denied to user", "--read-only option", "read only transaction"}))
            return CausaEscrita::SemPermissao;
        // 1021 the disk full, 1114 a table full; 3 and 1030 a write the system refused for want
        // of space (its error 28).
        if (temCodigo(codigo, texto, {"1021", "1114"})
            || (temCodigo(codigo, texto, {"3", "1030"}) && contemAlgum(t, {"28", "no space left"}))
            || contemAlgum(t, {"no space left on device", "disk full"}))
            return CausaEscrita::DiscoCheio;
        // 1406 a text too long, 1264 a number out of its column's range.
        if (temCodigo(codigo, texto, {"1406", "1264"}) || contemAlgum(t, {"data too long for column", "out of range value"}))
            return CausaEscrita::ValorGrande;
        return CausaEscrita::Nenhuma;
    }
    if (d.startsWith(QLatin1String("QODBC"))) {
        // 229 and 230 a permission refused, 3906 a read-only database; 1105 a filegroup full,
        // 9002 the log full; 8152 and 2628 a text truncated, 8115 an arithmetic overflow.
        if (temCodigo(codigo, texto, {"229", "230", "3906"}) || t.contains(QLatin1String("permission was denied")))
            return CausaEscrita::SemPermissao;
        if (temCodigo(codigo, texto, {"1105", "9002"}))
            return CausaEscrita::DiscoCheio;
        if (temCodigo(codigo, texto, {"8152", "2628", "8115"}) || t.contains(QLatin1String("would be truncated")))
            return CausaEscrita::ValorGrande;
        return CausaEscrita::Nenhuma;
    }
    if (!d.startsWith(QLatin1String("QSQLITE")))
        return CausaEscrita::Nenhuma;
    // SQLite: SQLITE_READONLY (8, and its extended codes), SQLITE_PERM (3); SQLITE_FULL (13);
    // SQLITE_TOOBIG (18).
    if (temCodigo(codigo, texto, {"8", "264", "520", "776", "1032", "1288", "1544", "3"})
        || contemAlgum(t, {"readonly database", "access permission denied"}))
        return CausaEscrita::SemPermissao;
    if (temCodigo(codigo, texto, {"13"}) || t.contains(QLatin1String("database or disk is full")))
        return CausaEscrita::DiscoCheio;
    if (temCodigo(codigo, texto, {"18"}) || t.contains(QLatin1String("string or blob too big")))
        return CausaEscrita::ValorGrande;
    return CausaEscrita::Nenhuma;
}

CausaEscrita causaEscrita(const QSqlError& erro, TipoBD tipo)
{
    return causaEscrita(erro.nativeErrorCode(), erro.databaseText() + QLatin1Char(' ') + erro.text(), driverDe(tipo));
}

} // namespace Dialecto
