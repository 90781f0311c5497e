#include "data/DialectoErros.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace Dialecto {

namespace {
// Whether the failure's native code is one of the codes: the code itself (an ODBC failure carries
// one for each of its records, separated by ";", and names each in its text between brackets),
// never a number its text happens to begin with.
bool temCodigo(const QString& codigoNativo, const QString& texto, std::initializer_list<const char*> codigos)
{
    const QStringList nativos = codigoNativo.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const char* c : codigos) {
        const QString k = QString::fromLatin1(c);
        for (const QString& n : nativos)
            if (n.trimmed() == k)
                return true;
        if (texto.contains(QLatin1Char('[') + k + QLatin1Char(']')))
            return true;
    }
    return false;
}

// The number of the system's or the storage engine's error that a MySQL error carries behind its
// own code, as its text gives it: "(errno: 135 ...)", "(Errcode: 28 ...)", "Got error 28 ...".
std::optional<int> erroInterno(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("\\((?:errno|Errcode): (\\d+)|Got error (\\d+)"));
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    return (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
}

bool temCodigo(const QSqlError& e, std::initializer_list<const char*> codigos)
{
    return temCodigo(e.nativeErrorCode(), e.databaseText(), codigos);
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

bool erroServidorNaoPronto(const QString& codigo, const QString& texto, const QString& driver)
{
    const QString d = driver.toUpper();
    if (!d.startsWith(QLatin1String("QMYSQL")) && !d.startsWith(QLatin1String("QMARIADB")))
        return false;
    return codigo.trimmed() == QLatin1String("1047")
        || texto.contains(QLatin1String("wsrep has not yet prepared node"), Qt::CaseInsensitive);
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
        // SQLSTATE 08S01 communication link failure, 08003 connection not open; HYT00 and HYT01,
        // no answer within the connection's timeout (the server may still be at work on it: a
        // COMMIT so timed out is in doubt, never an error it answered).
        return codigo == QLatin1String("08S01") || codigo == QLatin1String("08003") || codigo == QLatin1String("HYT00")
            || codigo == QLatin1String("HYT01") || texto.contains(QLatin1String("communication link failure"))
            || texto.contains(QLatin1String("timeout expired"));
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
    const QString d = driver.toUpper();
    if (d.startsWith(QLatin1String("QMYSQL")) || d.startsWith(QLatin1String("QMARIADB"))) {
        const QString c = codigo.trimmed();
        const auto de = [&c](std::initializer_list<const char*> codigos) {
            return std::any_of(codigos.begin(), codigos.end(), [&c](const char* k) { return c == QLatin1String(k); });
        };
        // 1142 a table's privilege refused ("UPDATE command denied to user"), 1143 a column's,
        // 1044 the database's, 1227 and 1370 a privilege the statement needs, 1290 a read-only
        // server (--read-only), 1792 a read-only transaction.
        if (de({"1142", "1143", "1044", "1227", "1370", "1290", "1792"}))
            return CausaEscrita::SemPermissao;
        // 1021 the disk full, 1114 a table full. A file, table or database that could not be
        // made or written (1, 3, 1004, 1005, 1006, 1025, 1026), or an engine's refusal (1030, and
        // at COMMIT or ROLLBACK 1180, 1181), for want of space: the system's error 28 (no space
        // left on the device) or the engine's 135 and 136 (no room left in the table's or the
        // index's file) or 189 (the disk full).
        if (de({"1021", "1114"}))
            return CausaEscrita::DiscoCheio;
        if (de({"1", "3", "1004", "1005", "1006", "1025", "1026", "1030", "1180", "1181"})) {
            const std::optional<int> n = erroInterno(texto);
            if (n && (*n == 28 || *n == 135 || *n == 136 || *n == 189))
                return CausaEscrita::DiscoCheio;
        }
        // 1406 a text too long, 1264 a number out of its column's range.
        if (de({"1406", "1264"}))
            return CausaEscrita::ValorGrande;
        return CausaEscrita::Nenhuma;
    }
    if (d.startsWith(QLatin1String("QODBC"))) {
        const QString t = texto.toLower();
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
    // SQLite, by the primary result code of the (extended) code: SQLITE_READONLY (8), SQLITE_PERM
    // (3); SQLITE_FULL (13); SQLITE_TOOBIG (18).
    bool ok = false;
    const int n = codigo.trimmed().toInt(&ok);
    if (!ok)
        return CausaEscrita::Nenhuma;
    switch (n & 0xff) {
    case 8:
    case 3: return CausaEscrita::SemPermissao;
    case 13: return CausaEscrita::DiscoCheio;
    case 18: return CausaEscrita::ValorGrande;
    default: return CausaEscrita::Nenhuma;
    }
}

CausaEscrita causaEscrita(const QSqlError& erro, TipoBD tipo)
{
    return causaEscrita(erro.nativeErrorCode(), erro.databaseText() + QLatin1Char(' ') + erro.text(), driverDe(tipo));
}

namespace {

// The folder or the file the account may not write, folder first; Nenhum when it may write both.
SoLeitura semEscrita(const QString& ficheiro)
{
    const QFileInfo f(ficheiro);
    if (!QFileInfo(f.absolutePath()).isWritable())
        return SoLeitura::Pasta;
    if (f.exists() && !f.isWritable())
        return SoLeitura::Ficheiro;
    return SoLeitura::Nenhum;
}

} // namespace

SoLeitura soLeituraSqlite(const QSqlError& erro, const QString& ficheiro)
{
    bool ok = false;
    const int codigo = erro.nativeErrorCode().trimmed().toInt(&ok);
    return ok ? soLeituraSqlite(codigo, ficheiro) : SoLeitura::Nenhum;
}

SoLeitura soLeituraSqlite(int extendido, const QString& ficheiro)
{
    const int codigo = extendido & 0xff;
    if ((codigo != SQLITE_READONLY && codigo != SQLITE_PERM && codigo != SQLITE_CANTOPEN) || ficheiro.isEmpty())
        return SoLeitura::Nenhum;
    const SoLeitura s = semEscrita(ficheiro);
    if (s == SoLeitura::Nenhum && codigo == SQLITE_READONLY)
        return SoLeitura::Ficheiro;
    return s;
}

SoLeitura soLeituraSqlite(const QSqlDatabase& db)
{
    if (tipoDe(db) != TipoBD::SQLite || !db.isOpen() || !db.driver())
        return SoLeitura::Nenhum;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return SoLeitura::Nenhum;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle || sqlite3_db_readonly(handle, "main") != 1)
        return SoLeitura::Nenhum;
    const SoLeitura s = semEscrita(db.databaseName());
    return s == SoLeitura::Nenhum ? SoLeitura::Ficheiro : s;
}

} // namespace Dialecto
