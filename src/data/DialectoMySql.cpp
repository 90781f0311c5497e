// What the dialect module takes from the MySQL client library: the escaping that writes the
// values into the statements that corre sends on MySQL, and the character set and field types
// of a table's columns.
#include "data/DialectoMySql.h"

#include "data/DialectoExecucao.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlField>
#include <cmath>

#include <mysql.h>

namespace Dialecto {

namespace {

MYSQL* handleMySQL(const QSqlDriver* driver)
{
    if (!driver || driver->dbmsType() != QSqlDriver::MySqlServer || !driver->isOpen())
        return nullptr;
    const QVariant h = driver->handle();
    // The driver declares the handle's type as MYSQL*, which the client library's header
    // names st_mysql*.
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL* const*>(h.constData());
}

// Whether a value binds as Null, as the drivers decide it for a prepared statement: a Null
// variant, a null text or byte array, an invalid date, time or date-time.
bool valorNulo(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

QString textoEscapado(MYSQL* mysql, const QString& texto)
{
    const QByteArray bruto = texto.toUtf8();
    QByteArray escapado(bruto.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(mysql, escapado.data(), bruto.constData(),
                                                     static_cast<unsigned long>(bruto.size()));
    return QLatin1Char('\'') + QString::fromUtf8(escapado.constData(), qsizetype(n)) + QLatin1Char('\'');
}

// One value as an SQL literal of MySQL.
QString literalMySQL(MYSQL* mysql, const QVariant& v)
{
    if (valorNulo(v))
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QStringLiteral("NULL");
        // The shortest text that reads back as the same double.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + v.toTime().toString(Qt::ISODateWithMs) + QLatin1Char('\'');
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return QLatin1Char('\'') + dt.date().toString(Qt::ISODate) + QLatin1Char(' ')
             + dt.time().toString(Qt::ISODateWithMs) + QLatin1Char('\'');
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    default:
        return textoEscapado(mysql, v.toString());
    }
}

} // namespace

std::optional<QString> textoComValores(const QSqlDriver* driver, const QString& sql, const QVariantList& valores)
{
    MYSQL* mysql = handleMySQL(driver);
    if (!mysql)
        return std::nullopt;
    // The placeholders are found as the server reads the text: not inside quoted texts (a
    // backslash escapes, a doubled quote stands for itself), quoted names or comments.
    QString r;
    r.reserve(sql.size() + 16 * valores.size());
    qsizetype usados = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const QChar seg = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const qsizetype inicio = i;
            for (++i; i < n; ++i) {
                const QChar d = sql.at(i);
                if (d == QLatin1Char('\\') && c != QLatin1Char('`')) {
                    ++i;
                } else if (d == c) {
                    if (i + 1 < n && sql.at(i + 1) == c)
                        ++i;
                    else
                        break;
                }
            }
            r += QStringView(sql).mid(inicio, qMin(i, n - 1) - inicio + 1);
        } else if ((c == QLatin1Char('-') && seg == QLatin1Char('-')
                    && (i + 2 >= n || sql.at(i + 2).isSpace() || sql.at(i + 2).unicode() < 0x20))
                   || c == QLatin1Char('#')) {
            const qsizetype inicio = i;
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            r += QStringView(sql).mid(inicio, i - inicio + (i < n ? 1 : 0));
        } else if (c == QLatin1Char('/') && seg == QLatin1Char('*')) {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype ate = fim < 0 ? n : fim + 2;
            r += QStringView(sql).mid(i, ate - i);
            i = ate - 1;
        } else if (c == QLatin1Char('?')) {
            if (usados >= valores.size())
                return std::nullopt;
            r += literalMySQL(mysql, valores.at(usados++));
        } else {
            r += c;
        }
    }
    if (usados != valores.size())
        return std::nullopt;
    return r;
}

int bytesPorCaracterMySQL(const QSqlDriver* driver)
{
    MYSQL* mysql = handleMySQL(driver);
    if (!mysql)
        return 1;
    MY_CHARSET_INFO cs;
    mysql_get_character_set_info(mysql, &cs);
    return int(qMax(1u, cs.mbmaxlen));
}

ColunaTabela colunaMySQL(const QSqlField& f, int bytesPorCaracter)
{
    ColunaTabela c;
    c.nome = f.name();
    switch (f.typeID()) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT: c.tipo = TipoCampo::Pequeno; break;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24: c.tipo = TipoCampo::Inteiro; break;
    case MYSQL_TYPE_LONGLONG: c.tipo = TipoCampo::Longo; break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: c.tipo = TipoCampo::Numero; break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: c.tipo = TipoCampo::Duplo; break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: c.tipo = TipoCampo::Data; break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: c.tipo = TipoCampo::DataHora; break;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
        if (f.metaType().id() == QMetaType::QString) {
            c.tipo = TipoCampo::Texto;
            c.tamanho = f.length() > 0 ? int(f.length() / qMax(1, bytesPorCaracter)) : 0;
        }
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        // TEXT columns come as blobs of a character set; binary ones as bytes.
        if (f.metaType().id() == QMetaType::QString)
            c.tipo = TipoCampo::Memo;
        break;
    default: break;
    }
    return c;
}

} // namespace Dialecto
