// What the dialect module takes from the MySQL client library: the escaping that writes the
// values into the statements that corre sends on MySQL, the character set and field types of a
// table's columns, and the reading of long lists row by row (Leitura).
#include "data/DialectoMySql.h"

#include "base/Campos.h"
#include "data/DialectoExecucao.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <charconv>
#include <cstring>
#include <cmath>
#include <vector>

#include <mysql.h>

namespace Dialecto {

namespace {

// Gives the client library's connection behind a Qt driver, or nullptr when the driver is missing,
// closed or not of MySQL. The pointer is borrowed: the Qt driver goes on owning the connection, so
// nothing here may close it.
MYSQL* handleMySQL(const QSqlDriver* driver)
{
    if (!driver || driver->dbmsType() != QSqlDriver::MySqlServer || !driver->isOpen())
        return nullptr;
    const QVariant h = driver->handle();
    // The driver declares the handle's type as MYSQL*, which the client library's header
    // names st_mysql*.
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so constData is the address of a MYSQL* and needs one
    // dereference. The type name check above is what makes this cast valid.
    return *static_cast<MYSQL* const*>(h.constData());
}

// Writes the text as a quoted literal, with the escaping done by the client library because it
// depends on the connection's state. The mysql handle must be an open connection.
QString textoEscapado(MYSQL* mysql, const QString& texto)
{
    const QByteArray bruto = texto.toUtf8();
    // Two bytes for each input byte plus the closing NUL is the room the library asks for, as
    // every byte may need a backslash: 5 bytes of text get a buffer of 11.
    QByteArray escapado(bruto.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(mysql, escapado.data(), bruto.constData(),
                                                     static_cast<unsigned long>(bruto.size()));
    return QLatin1Char('\'') + QString::fromUtf8(escapado.constData(), qsizetype(n)) + QLatin1Char('\'');
}

// How a bound value goes to the server: the literal writer and the cursor's binder sort values
// the same way.
enum class NaturezaValor { Nulo, Logico, Inteiro, SemSinal, Real, Data, Hora, DataHora, Bytes, Texto };

// Sorts a value by its Qt type. Types without a case of their own end as Texto and travel as their
// toString() text.
NaturezaValor natureza(const QVariant& v)
{
    // The null test comes before the type, so that a value bound as null gives Nulo whatever type
    // it carries.
    if (ligaComoNulo(v))
        return NaturezaValor::Nulo;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return NaturezaValor::Logico;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        return NaturezaValor::Inteiro;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return NaturezaValor::SemSinal;
    case QMetaType::Double:
    case QMetaType::Float:
        return NaturezaValor::Real;
    case QMetaType::QDate:
        return NaturezaValor::Data;
    case QMetaType::QTime:
        return NaturezaValor::Hora;
    case QMetaType::QDateTime:
        return NaturezaValor::DataHora;
    case QMetaType::QByteArray:
        return NaturezaValor::Bytes;
    default:
        return NaturezaValor::Texto;
    }
}

// One value of that kind as an SQL literal of MySQL.
QString literalMySQL(MYSQL* mysql, const QVariant& v, NaturezaValor k)
{
    switch (k) {
    case NaturezaValor::Nulo:
        return QStringLiteral("NULL");
    case NaturezaValor::Logico:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case NaturezaValor::Inteiro:
        return QString::number(v.toLongLong());
    case NaturezaValor::SemSinal:
        return QString::number(v.toULongLong());
    case NaturezaValor::Real: {
        const double d = v.toDouble();
        // SQL has no literal for infinity or NaN, so such a double is written as NULL.
        if (!std::isfinite(d))
            return QStringLiteral("NULL");
        // The shortest text that reads back as the same double.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case NaturezaValor::Data:
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case NaturezaValor::Hora:
        return QLatin1Char('\'') + v.toTime().toString(Qt::ISODateWithMs) + QLatin1Char('\'');
    case NaturezaValor::DataHora: {
        const QDateTime dt = v.toDateTime();
        // Date and time are joined by a space, with the clock reading the QDateTime holds and no
        // change of time zone: 5 March 2024 at 14:07:09.250 gives '2024-03-05 14:07:09.250'.
        return QLatin1Char('\'') + dt.date().toString(Qt::ISODate) + QLatin1Char(' ')
             + dt.time().toString(Qt::ISODateWithMs) + QLatin1Char('\'');
    }
    case NaturezaValor::Bytes:
        // Hexadecimal needs no escaping and does not depend on the character set: the bytes 0 and
        // 255 give X'00ff'.
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    case NaturezaValor::Texto:
        break;
    }
    return textoEscapado(mysql, v.toString());
}

// Whether the connection's character set is one of UTF-8's, where a text with none of the
// characters the escaping changes stands in the statement as it is.
bool conjuntoUtf8(MYSQL* mysql)
{
    const char* nome = mysql_character_set_name(mysql);
    return nome && (qstrcmp(nome, "utf8mb4") == 0 || qstrcmp(nome, "utf8mb3") == 0 || qstrcmp(nome, "utf8") == 0);
}

// The characters the client library's escaping changes, in either SQL mode.
bool precisaEscape(QStringView texto)
{
    // A false answer lets acrescentaLiteral copy the text unchanged between quotes, so this list
    // must hold each character that the escaping could alter. A character too many costs only the
    // slower path; one too few would let a text break its literal.
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'\'' || u == u'"' || u == u'\\' || u == 0 || u == u'\n' || u == u'\r' || u == 0x1a)
            return true;
    }
    return false;
}

// A date of the years 1 to 9999 in ISO form, as Qt::ISODate writes it.
void acrescentaData(QString& r, const QDate& d)
{
    // The digits are computed one by one: 2024 gives 2024/1000 = 2, 20 % 10 = 0, 202 % 10 = 2 and
    // 2024 % 10 = 4. The caller must keep the year within four digits, since 10000 would make the
    // first one '0' + 10, which is a colon.
    const int a = d.year(), m = d.month(), dia = d.day();
    const char16_t t[12] = {u'\'',
                            char16_t(u'0' + a / 1000),
                            char16_t(u'0' + a / 100 % 10),
                            char16_t(u'0' + a / 10 % 10),
                            char16_t(u'0' + a % 10),
                            u'-',
                            char16_t(u'0' + m / 10),
                            char16_t(u'0' + m % 10),
                            u'-',
                            char16_t(u'0' + dia / 10),
                            char16_t(u'0' + dia % 10),
                            u'\''};
    // QChar is a 16-bit wrapper of the same code unit, so the array can be appended as it stands,
    // all 12 units with both quotes.
    r.append(reinterpret_cast<const QChar*>(t), 12);
}

// One value as literalMySQL writes it, appended in place: the common kinds without a text of
// their own.
void acrescentaLiteral(QString& r, MYSQL* mysql, bool utf8, const QVariant& v)
{
    // The kind is found once and handed on to literalMySQL, which writes whatever the shortcuts
    // below leave: they break out of the switch instead of returning.
    const NaturezaValor k = natureza(v);
    switch (k) {
    case NaturezaValor::Inteiro: {
        // The longest long long, -9223372036854775808, takes 20 characters, so 24 always suffice.
        // to_chars writes no closing NUL, hence the length taken from its end pointer.
        char b[24];
        const std::to_chars_result c = std::to_chars(b, b + sizeof b, v.toLongLong());
        r += QLatin1String(b, qsizetype(c.ptr - b));
        return;
    }
    case NaturezaValor::Real:
        // A zero (either sign, as literalMySQL writes it), which most amounts of a line are
        // (discounts, commission, withholding).
        if (v.toDouble() == 0) {
            r += QLatin1Char('0');
            return;
        }
        break;
    case NaturezaValor::Data: {
        const QDate d = v.toDate();
        // An invalid QDate has year 0, so it goes to literalMySQL together with the years that do
        // not fit four digits.
        if (d.year() >= 1 && d.year() <= 9999) {
            acrescentaData(r, d);
            return;
        }
        break;
    }
    case NaturezaValor::Texto:
        // The type test is needed for the cast below, because other types are sorted as Texto too
        // and do not hold a QString. The character set test is needed because the quick path
        // leaves out the library's escaping.
        if (v.typeId() == QMetaType::QString && utf8) {
            const QString& t = *static_cast<const QString*>(v.constData());
            if (!precisaEscape(t)) {
                r += QLatin1Char('\'');
                r += t;
                r += QLatin1Char('\'');
                return;
            }
        }
        break;
    default:
        break;
    }
    r += literalMySQL(mysql, v, k);
}

} // namespace

// Replaces each placeholder of sql with the literal of the next value, in order. The result is
// nullopt without an open MySQL connection or when placeholders and values differ in number. For
// example, "a = ? -- ?" with the single value 5 gives "a = 5 -- ?": the second mark stands in a
// comment and is not counted.
std::optional<QString> textoComValores(const QSqlDriver* driver, const QString& sql, const QVariantList& valores)
{
    MYSQL* mysql = handleMySQL(driver);
    if (!mysql)
        return std::nullopt;
    const bool utf8 = conjuntoUtf8(mysql);
    // The placeholders are found as the server reads the text: not inside quoted texts (a
    // backslash escapes, a doubled quote stands for itself), quoted names or comments. The text
    // between them is copied a run at a time.
    QString r;
    // 16 characters a value is only a guess to spare reallocations; longer literals make the text
    // grow as usual.
    r.reserve(sql.size() + 16 * valores.size());
    qsizetype usados = 0;
    const qsizetype n = sql.size();
    const QChar* p = sql.constData();
    qsizetype corrida = 0;   // start of the text not yet copied
    // Appends the pending text up to ate, which is left out, and moves the start there. Two
    // placeholders side by side leave an empty run, which adds nothing.
    auto copia = [&](qsizetype ate) {
        if (ate > corrida)
            r.append(p + corrida, ate - corrida);
        corrida = ate;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        // Most characters are none of the ones below.
        if (c != u'\'' && c != u'"' && c != u'`' && c != u'-' && c != u'#' && c != u'/' && c != u'?')
            continue;
        // At the last character there is no next one, and 0 matches none of the pairs tested
        // below.
        const char16_t seg = i + 1 < n ? p[i + 1].unicode() : 0;
        if (c == u'\'' || c == u'"' || c == u'`') {
            // Moves to the closing mark, so that a question mark inside the quotes is passed over.
            // Within backquotes a backslash is an ordinary character, so there it does not hide
            // the one after it.
            for (++i; i < n; ++i) {
                const char16_t d = p[i].unicode();
                if (d == u'\\' && c != u'`') {
                    ++i;
                } else if (d == c) {
                    // In 'it''s ?' the second quote is followed by another, so both are skipped
                    // and the text goes on to the last quote.
                    if (i + 1 < n && p[i + 1].unicode() == c)
                        ++i;
                    else
                        break;
                }
            }
            // A quote left open takes the rest of the statement. The index may have passed the
            // end, also through a trailing backslash, and is brought back to the last character.
            if (i >= n)
                i = n - 1;
        } else if ((c == u'-' && seg == u'-' && (i + 2 >= n || p[i + 2].isSpace() || p[i + 2].unicode() < 0x20))
                   || c == u'#') {
            // Two dashes open a comment only before a space, a control character or the end of the
            // text, so in "5--?" they are two minus signs and the mark is still a placeholder. The
            // loop stops on the line break, which the outer loop then steps over.
            while (i < n && p[i].unicode() != u'\n')
                ++i;
            if (i >= n)
                i = n - 1;
        } else if (c == u'/' && seg == u'*') {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            i = (fim < 0 ? n : fim + 2) - 1;
        } else if (c == u'?') {
            // More placeholders than values: the partly built text is dropped.
            if (usados >= valores.size())
                return std::nullopt;
            copia(i);
            // The literal goes into r while the scan goes on in sql, so a question mark inside a
            // value is not taken for a placeholder.
            acrescentaLiteral(r, mysql, utf8, valores.at(usados++));
            corrida = i + 1;
        }
    }
    copia(n);
    // Values left over are an error as well, as the caller's list would not match the statement.
    if (usados != valores.size())
        return std::nullopt;
    return r;
}

// The most bytes one character takes in the connection's character set, 4 for utf8mb4. It answers
// 1 without a MySQL connection and is at least 1, so that it can serve as the divisor in
// colunaMySQL.
int bytesPorCaracterMySQL(const QSqlDriver* driver)
{
    MYSQL* mysql = handleMySQL(driver);
    if (!mysql)
        return 1;
    MY_CHARSET_INFO cs;
    mysql_get_character_set_info(mysql, &cs);
    return int(qMax(1u, cs.mbmaxlen));
}

// Translates the server's field type, which the Qt driver keeps in typeID, into the program's own.
// Types without a match, and binary strings and blobs, leave tipo as ColunaTabela initializes it.
// Whether a whole number is unsigned makes no difference here.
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
            // The length is reported in bytes, while tamanho counts characters: a VARCHAR(40) in
            // utf8mb4 comes as 160, and 160 / 4 = 40. An unknown length, zero or negative, gives
            // 0.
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

namespace {

// The rows of a statement as the server sends them, read one by one (the text protocol: every
// value comes as its text, a number in its decimal digits, a date in ISO form).
class LeituraMySql final : public LeituraNativa {
public:
    // Both pointers are borrowed from the open connection, which has to outlive this reader: the
    // destructor still uses it to free the result.
    LeituraMySql(MYSQL* mysql, const QSqlDriver* driver)
        : m_mysql(mysql)
        , m_driver(driver)
    {
    }
    ~LeituraMySql() override { liberta(); }

    bool executa(const QString& sql, const QVariantList& valores) override
    {
        // An earlier result has to go first: while rows are pending on the connection, the server
        // takes no other statement from it.
        liberta();
        m_erro = {};
        // Without values the text is sent untouched and unscanned, so a question mark in it
        // reaches the server as it is.
        const std::optional<QString> texto = valores.isEmpty() ? std::optional<QString>(sql)
                                                               : textoComValores(m_driver, sql, valores);
        if (!texto) {
            m_erro = QSqlError(QStringLiteral("Wrong number of bound values"), QString(), QSqlError::StatementError);
            return false;
        }
        const QByteArray b = texto->toUtf8();
        if (mysql_real_query(m_mysql, b.constData(), static_cast<unsigned long>(b.size())) != 0)
            return falha(QStringLiteral("Unable to execute query"));
        // The rows stay with the server and come as proxima asks for them, unlike
        // mysql_store_result, which would bring the whole list into memory. The connection is
        // therefore busy until the last row is read or the result freed.
        m_res = mysql_use_result(m_mysql);
        if (!m_res) {
            // No result can mean two things. If the statement should have given columns, fetching
            // it failed; with a field count of 0 it was no query, such as an UPDATE, and
            // succeeded. In that case m_res stays null and proxima answers false at once.
            if (mysql_field_count(m_mysql) != 0)
                return falha(QStringLiteral("Unable to store result"));
            return true;
        }
        const unsigned int n = mysql_num_fields(m_res);
        const MYSQL_FIELD* campos = mysql_fetch_fields(m_res);
        // The readers below take the type, flags and character set number of each column from this
        // copy.
        m_campos.assign(campos, campos + n);
        return true;
    }

    // Moves to the next row. The column readers below may be called only after it returned true,
    // since they use m_linha without testing it.
    bool proxima() override
    {
        if (!m_res)
            return false;
        m_linha = mysql_fetch_row(m_res);
        if (m_linha) {
            // The lengths belong to the current row and are asked for again with each one. They
            // are needed because a value may itself contain NUL bytes.
            m_tamanhos = mysql_fetch_lengths(m_res);
            return true;
        }
        // A null row stands both for the end of the list and for a broken fetch; only the error
        // number tells them apart. After falha the result is already freed, and the second liberta
        // finds nothing to do.
        if (mysql_errno(m_mysql) != 0)
            falha(QStringLiteral("Unable to fetch data"));
        liberta();
        return false;
    }

    // NULL comes as a null pointer, whereas an empty text is a valid pointer with length 0.
    bool nulo(int c) const override { return m_linha[c] == nullptr; }

    double numero(int c) const override
    {
        if (!m_linha[c])
            return 0;
        // Columns that are not numeric, such as a text holding an amount, go through the program's
        // own reading of numbers.
        if (!IS_NUM(m_campos[c].type))
            return Campos::valorNumericoDeBytes(bytes(c));
        double d = 0;
        const char* p = m_linha[c];
        // from_chars reads the digits where they lie, without a QString and without regard to the
        // locale: "1250.50" gives 1250.5. A text it cannot read, or one out of range, gives 0.
        const std::from_chars_result r = std::from_chars(p, p + m_tamanhos[c], d);
        return r.ec == std::errc() && std::isfinite(d) ? d : 0;
    }

    // Numbers with decimals pass through numero, so that 12.50 in a DECIMAL(10,2) column reads
    // "12.5". Whole numbers keep the server's digits, which valor relies on when it converts them.
    QString texto(int c) const override
    {
        if (!m_linha[c])
            return {};
        // A number with decimals as the double it is read as (the server pads the decimals).
        switch (m_campos[c].type) {
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: return QVariant(numero(c)).toString();
        default: return QString::fromUtf8(m_linha[c], qsizetype(m_tamanhos[c]));
        }
    }

    QDate data(int c) const override
    {
        if (!m_linha[c])
            return {};
        // The bytes are tried first, which avoids building a variant. Only when they give no valid
        // date does the slower way through valor follow.
        const QDate d = Campos::dataDeBytes(bytes(c));
        return d.isValid() ? d : Campos::dataDeCampo(valor(c));
    }

    // NULL gives an invalid QVariant here, while the cursor's reader gives a null of the column's
    // type.
    QVariant valor(int c) const override
    {
        if (!m_linha[c])
            return {};
        const MYSQL_FIELD& f = m_campos[c];
        const bool semSinal = (f.flags & UNSIGNED_FLAG) != 0;
        switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
            // The sign matters for the upper half of the range: 4294967295 in an INT UNSIGNED fits
            // a uint but not an int, for which toInt would give 0.
            return semSinal ? QVariant(texto(c).toUInt()) : QVariant(texto(c).toInt());
        case MYSQL_TYPE_LONGLONG:
            return semSinal ? QVariant(texto(c).toULongLong()) : QVariant(texto(c).toLongLong());
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: return QVariant(numero(c));
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: return QVariant(Campos::dataDeBytes(bytes(c)));
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: return QVariant(Campos::dataHoraDeCampo(QVariant(texto(c))));
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
            // Bytes of the binary character set stay bytes.
            if (f.charsetnr == 63)
                return QVariant(QByteArray(m_linha[c], qsizetype(m_tamanhos[c])));
            return QVariant(QString::fromUtf8(m_linha[c], qsizetype(m_tamanhos[c])));
        // Types without a case, TIME among them, are handed over as their text; the cursor's
        // reader gives a QTime for those.
        default: return QVariant(QString::fromUtf8(m_linha[c], qsizetype(m_tamanhos[c])));
        }
    }

private:
    // A view into the library's row buffer, valid until the next fetch or until the result is
    // freed. Callers test for NULL first.
    QByteArrayView bytes(int c) const { return QByteArrayView(m_linha[c], qsizetype(m_tamanhos[c])); }

    // Copies the connection's error before liberta makes further calls on that connection. It
    // returns false so that callers can report and leave in one statement.
    bool falha(const QString& texto)
    {
        m_erro = QSqlError(texto, QString::fromUtf8(mysql_error(m_mysql)), QSqlError::StatementError,
                           QString::number(mysql_errno(m_mysql)));
        liberta();
        return false;
    }

    // Frees the result, reading whatever rows are left, so that the connection takes the next
    // statement.
    void liberta()
    {
        // The row and the lengths live inside the result, so they are cleared together with it.
        // With m_res null a second call does nothing, which lets executa, falha, proxima and the
        // destructor all call it freely.
        if (m_res)
            mysql_free_result(m_res);
        m_res = nullptr;
        m_linha = nullptr;
        m_tamanhos = nullptr;
    }

    MYSQL* m_mysql = nullptr;
    const QSqlDriver* m_driver = nullptr;
    MYSQL_RES* m_res = nullptr;
    MYSQL_ROW m_linha = nullptr;
    unsigned long* m_tamanhos = nullptr;
    std::vector<MYSQL_FIELD> m_campos;
};

// The rows of a statement prepared by the server and read through a read-only cursor of the
// server, linhasPorIda rows a round trip (the binary protocol: numbers and dates come as they
// are). The server keeps the result until it is read or closed: the client holds one batch of
// rows, however many the statement gives, and the statement ends when it is opened, however
// slowly its rows are read.
class LeituraCursorMySql final : public LeituraNativa {
public:
    // At least one row a trip is required, so a 0 is raised to 1.
    LeituraCursorMySql(MYSQL* mysql, unsigned long linhasPorIda)
        : m_mysql(mysql)
        , m_linhasPorIda(qMax(1ul, linhasPorIda))
    {
    }
    ~LeituraCursorMySql() override { fecha(); }

    bool executa(const QString& sql, const QVariantList& valores) override
    {
        fecha();
        m_erro = {};
        m_stmt = mysql_stmt_init(m_mysql);
        // Without a statement there is no statement error to read, so the message is taken from
        // the connection.
        if (!m_stmt)
            return falhaLigacao(QStringLiteral("Unable to prepare statement"));
        const QByteArray texto = sql.toUtf8();
        if (mysql_stmt_prepare(m_stmt, texto.constData(), static_cast<unsigned long>(texto.size())) != 0)
            return falha(QStringLiteral("Unable to prepare statement"));
        // The server has counted the placeholders while preparing, so the text needs no scan here.
        // The library reports no error for a mismatch, hence the message set by hand after
        // closing.
        if (mysql_stmt_param_count(m_stmt) != static_cast<unsigned long>(valores.size())) {
            fecha();
            m_erro = QSqlError(QStringLiteral("Wrong number of bound values"), QString(), QSqlError::StatementError);
            return false;
        }
        // The values, kept until the statement has run.
        const qsizetype n = valores.size();
        // The bindings keep pointers into the four vectors below. These get their full size at
        // once and must neither grow nor go away before mysql_stmt_execute returns.
        std::vector<MYSQL_BIND> ligados(static_cast<size_t>(n));
        std::vector<long long> inteiros(static_cast<size_t>(n));
        std::vector<double> duplos(static_cast<size_t>(n));
        std::vector<MYSQL_TIME> tempos(static_cast<size_t>(n));
        std::vector<QByteArray> bytes(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i) {
            const QVariant& v = valores.at(i);
            MYSQL_BIND& b = ligados[size_t(i)];
            // A zeroed binding has no is_null and no length pointer: the value counts as not null,
            // and its length is taken from buffer_length.
            std::memset(&b, 0, sizeof b);
            const NaturezaValor k = natureza(v);
            switch (k) {
            case NaturezaValor::Nulo:
                b.buffer_type = MYSQL_TYPE_NULL;
                break;
            case NaturezaValor::Logico:
            case NaturezaValor::Inteiro:
            case NaturezaValor::SemSinal: {
                const bool semSinal = k == NaturezaValor::SemSinal;
                // The unsigned value keeps its bits in the signed slot and is_unsigned tells how
                // to read them: 18446744073709551615 is stored as -1 and still reaches the server
                // as the large number. A bool goes as 0 or 1.
                inteiros[size_t(i)] = semSinal ? static_cast<long long>(v.toULongLong()) : v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &inteiros[size_t(i)];
                b.is_unsigned = semSinal;
                break;
            }
            case NaturezaValor::Real:
                duplos[size_t(i)] = v.toDouble();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &duplos[size_t(i)];
                break;
            case NaturezaValor::Data:
            case NaturezaValor::Hora:
            case NaturezaValor::DataHora: {
                MYSQL_TIME& t = tempos[size_t(i)];
                std::memset(&t, 0, sizeof t);
                const QDate d = k == NaturezaValor::Data ? v.toDate() : v.toDateTime().date();
                const QTime h = k == NaturezaValor::Hora ? v.toTime() : v.toDateTime().time();
                if (k != NaturezaValor::Hora) {
                    t.year = unsigned(d.year());
                    t.month = unsigned(d.month());
                    t.day = unsigned(d.day());
                }
                if (k != NaturezaValor::Data) {
                    t.hour = unsigned(h.hour());
                    t.minute = unsigned(h.minute());
                    t.second = unsigned(h.second());
                    // second_part counts microseconds, so 250 ms become 250000.
                    t.second_part = static_cast<unsigned long>(h.msec()) * 1000;
                }
                t.time_type = k == NaturezaValor::Data ? MYSQL_TIMESTAMP_DATE
                            : k == NaturezaValor::Hora ? MYSQL_TIMESTAMP_TIME
                            : MYSQL_TIMESTAMP_DATETIME;
                b.buffer_type = k == NaturezaValor::Data ? MYSQL_TYPE_DATE
                              : k == NaturezaValor::Hora ? MYSQL_TYPE_TIME
                              : MYSQL_TYPE_DATETIME;
                b.buffer = &t;
                break;
            }
            case NaturezaValor::Bytes:
                bytes[size_t(i)] = v.toByteArray();
                b.buffer_type = MYSQL_TYPE_BLOB;
                b.buffer = bytes[size_t(i)].data();
                b.buffer_length = static_cast<unsigned long>(bytes[size_t(i)].size());
                break;
            case NaturezaValor::Texto:
                // The array keeps the UTF-8 bytes alive for the binding. No escaping is done,
                // because the values travel apart from the statement's text.
                bytes[size_t(i)] = v.toString().toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = bytes[size_t(i)].data();
                b.buffer_length = static_cast<unsigned long>(bytes[size_t(i)].size());
                break;
            }
        }
        if (n > 0 && mysql_stmt_bind_param(m_stmt, ligados.data()) != 0)
            return falha(QStringLiteral("Unable to bind value"));
        // Both attributes must be set before the execution, which is when the server opens the
        // cursor. Without the cursor type it would send all the rows at once, and the prefetch
        // count would have no effect.
        unsigned long cursor = CURSOR_TYPE_READ_ONLY;
        if (mysql_stmt_attr_set(m_stmt, STMT_ATTR_CURSOR_TYPE, &cursor) != 0
            || mysql_stmt_attr_set(m_stmt, STMT_ATTR_PREFETCH_ROWS, &m_linhasPorIda) != 0)
            return falha(QStringLiteral("Unable to prepare statement"));
        if (mysql_stmt_execute(m_stmt) != 0)
            return falha(QStringLiteral("Unable to execute statement"));
        m_meta = mysql_stmt_result_metadata(m_stmt);
        if (!m_meta)
            return true;   // no rows: a statement that is not a query
        const unsigned int colunas = mysql_num_fields(m_meta);
        const MYSQL_FIELD* campos = mysql_fetch_fields(m_meta);
        m_campos.assign(campos, campos + colunas);
        // Sized before the loop takes addresses of its elements: the bindings point into
        // m_colunas, so it must not be resized while the result is being read.
        m_colunas.resize(colunas);
        m_ligados.assign(colunas, MYSQL_BIND{});
        for (unsigned int c = 0; c < colunas; ++c) {
            Coluna& k = m_colunas[c];
            MYSQL_BIND& b = m_ligados[c];
            std::memset(&b, 0, sizeof b);
            // Each fetch writes through these three pointers whether the value is null, its full
            // length and whether it was cut.
            b.is_null = &k.nulo;
            b.length = &k.tamanho;
            b.error = &k.truncado;
            switch (m_campos[c].type) {
            case MYSQL_TYPE_TINY:
            case MYSQL_TYPE_SHORT:
            case MYSQL_TYPE_LONG:
            case MYSQL_TYPE_INT24:
            case MYSQL_TYPE_LONGLONG:
            case MYSQL_TYPE_YEAR:
                // Whole numbers of any width are widened by the library to 64 bits, so one field
                // serves them all; the column's sign is kept for reading them back.
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &k.inteiro;
                b.is_unsigned = (m_campos[c].flags & UNSIGNED_FLAG) != 0;
                break;
            case MYSQL_TYPE_FLOAT:
            case MYSQL_TYPE_DOUBLE:
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &k.duplo;
                break;
            case MYSQL_TYPE_DATE:
            case MYSQL_TYPE_NEWDATE:
            case MYSQL_TYPE_DATETIME:
            case MYSQL_TYPE_TIMESTAMP:
            case MYSQL_TYPE_TIME:
                b.buffer_type = m_campos[c].type == MYSQL_TYPE_NEWDATE ? MYSQL_TYPE_DATE : m_campos[c].type;
                b.buffer = &k.tempo;
                b.buffer_length = sizeof k.tempo;
                break;
            default:
                // Texts, bytes and decimals as their bytes; a longer value grows its buffer.
                k.texto.resize(qsizetype(qBound(16ul, m_campos[c].length + 1, 1024ul)));
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = k.texto.data();
                b.buffer_length = static_cast<unsigned long>(k.texto.size());
                break;
            }
        }
        if (mysql_stmt_bind_result(m_stmt, m_ligados.data()) != 0)
            return falha(QStringLiteral("Unable to bind outvalues"));
        return true;
    }

    // Fetches the next row into the bound columns, taking it from the current batch or asking the
    // server for another. At the end and on an error the statement is closed, after which m_meta
    // is null and further calls return false.
    bool proxima() override
    {
        if (!m_meta)
            return false;
        const int r = mysql_stmt_fetch(m_stmt);
        if (r == 0)
            return true;
        if (r == MYSQL_DATA_TRUNCATED) {
            // Only a text or bytes longer than its buffer: that column again, whole, into a
            // buffer as long as it.
            bool religa = false;
            for (size_t c = 0; c < m_colunas.size(); ++c) {
                Coluna& k = m_colunas[c];
                MYSQL_BIND& b = m_ligados[c];
                // A column whose value fitted is left alone, and so is one that is not read as
                // bytes, since a larger buffer would not help a number or a date.
                if (!k.truncado || b.buffer_type != MYSQL_TYPE_STRING)
                    continue;
                // tamanho holds the whole length even when the value was cut: a text of 3000 bytes
                // in a buffer of 1024 gives a new buffer of 3001. The buffer keeps that size, so
                // later rows up to that length come whole at the first fetch.
                k.texto.resize(qsizetype(k.tamanho) + 1);
                // Resizing may move the memory, so the binding has to be pointed at it again
                // before the column is fetched from offset 0.
                b.buffer = k.texto.data();
                b.buffer_length = static_cast<unsigned long>(k.texto.size());
                if (mysql_stmt_fetch_column(m_stmt, &b, static_cast<unsigned int>(c), 0) != 0)
                    return falha(QStringLiteral("Unable to fetch data"));
                religa = true;
            }
            // The library works on its own copy of the bindings. Without binding again, the next
            // fetch would write to the old address of the buffers that moved.
            if (religa && mysql_stmt_bind_result(m_stmt, m_ligados.data()) != 0)
                return falha(QStringLiteral("Unable to bind outvalues"));
            return true;
        }
        if (r != MYSQL_NO_DATA)
            falha(QStringLiteral("Unable to fetch data"));
        else
            fecha();
        return false;
    }

    bool nulo(int c) const override { return m_colunas[size_t(c)].nulo != 0; }

    double numero(int c) const override
    {
        const Coluna& k = m_colunas[size_t(c)];
        if (k.nulo)
            return 0;
        // The choice goes by the type bound in executa, not by the column's, so decimals, texts
        // and bytes share one path. Only dates and times reach the default; as valor calls numero
        // just for floats and decimals, the two do not call each other in a circle.
        switch (m_ligados[size_t(c)].buffer_type) {
        case MYSQL_TYPE_LONGLONG:
            return m_ligados[size_t(c)].is_unsigned ? double(static_cast<unsigned long long>(k.inteiro)) : double(k.inteiro);
        case MYSQL_TYPE_DOUBLE: return std::isfinite(k.duplo) ? k.duplo : 0;
        case MYSQL_TYPE_STRING: return Campos::valorNumericoDeBytes(bytes(c));
        default: return Campos::valorNumerico(valor(c));
        }
    }

    QString texto(int c) const override
    {
        const Coluna& k = m_colunas[size_t(c)];
        if (k.nulo)
            return {};
        switch (m_ligados[size_t(c)].buffer_type) {
        case MYSQL_TYPE_STRING:
            // Decimals arrive as padded text and go through the double, as in LeituraMySql:
            // "12.50" reads "12.5".
            if (m_campos[size_t(c)].type == MYSQL_TYPE_DECIMAL || m_campos[size_t(c)].type == MYSQL_TYPE_NEWDECIMAL)
                return QVariant(numero(c)).toString();
            return QString::fromUtf8(bytes(c));
        default: return Campos::textoDeCampo(valor(c));
        }
    }

    QDate data(int c) const override
    {
        const QVariant v = valor(c);
        return v.typeId() == QMetaType::QDate ? v.toDate() : Campos::dataDeCampo(v);
    }

    // As the Qt driver hands the values over: whole numbers as int or long long (unsigned when
    // the column is), decimals and floats as doubles, dates and times as such, texts as texts
    // and the bytes of the binary character set as bytes; Null as the empty value of that type.
    QVariant valor(int c) const override
    {
        const Coluna& k = m_colunas[size_t(c)];
        const MYSQL_FIELD& f = m_campos[size_t(c)];
        const bool semSinal = (f.flags & UNSIGNED_FLAG) != 0;
        // This test comes first because the fields of k may still hold an earlier row's value: a
        // fetch that finds NULL sets the mark and leaves the buffer as it was.
        if (k.nulo)
            return QVariant(QMetaType(tipoQt(f)));
        switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
            return semSinal ? QVariant(uint(k.inteiro)) : QVariant(int(k.inteiro));
        case MYSQL_TYPE_LONGLONG:
            return semSinal ? QVariant(qulonglong(k.inteiro)) : QVariant(qlonglong(k.inteiro));
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: return QVariant(numero(c));
        case MYSQL_TYPE_DATE:
        // A zero date of the server, 0000-00-00, has no month and gives an invalid QDate.
        case MYSQL_TYPE_NEWDATE: return QVariant(QDate(int(k.tempo.year), int(k.tempo.month), int(k.tempo.day)));
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            // QTime goes down to milliseconds, so the division drops the rest: 250999 microseconds
            // become 250 ms.
            return QVariant(QDateTime(QDate(int(k.tempo.year), int(k.tempo.month), int(k.tempo.day)),
                                      QTime(int(k.tempo.hour), int(k.tempo.minute), int(k.tempo.second),
                                            int(k.tempo.second_part / 1000))));
        case MYSQL_TYPE_TIME:
            return QVariant(QTime(int(k.tempo.hour), int(k.tempo.minute), int(k.tempo.second), int(k.tempo.second_part / 1000)));
        default:
            // Bytes of the binary character set stay bytes.
            if (f.charsetnr == 63)
                return QVariant(QByteArray(k.texto.constData(), qsizetype(k.tamanho)));
            return QVariant(QString::fromUtf8(bytes(c)));
        }
    }

    // The names are known as soon as a query has been executed, before its first row. They are
    // read through pointers into the memory of m_meta, so this belongs to the time the result is
    // open.
    QStringList colunas() const override
    {
        QStringList r;
        for (const MYSQL_FIELD& f : m_campos)
            r << QString::fromUtf8(f.name);
        return r;
    }

private:
    // The type that valor gives for the same column when it is not null. The two switches must be
    // changed together, or a NULL would carry another type than its column's values.
    static int tipoQt(const MYSQL_FIELD& f)
    {
        const bool semSinal = (f.flags & UNSIGNED_FLAG) != 0;
        switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR: return semSinal ? QMetaType::UInt : QMetaType::Int;
        case MYSQL_TYPE_LONGLONG: return semSinal ? QMetaType::ULongLong : QMetaType::LongLong;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: return QMetaType::Double;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: return QMetaType::QDate;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: return QMetaType::QDateTime;
        case MYSQL_TYPE_TIME: return QMetaType::QTime;
        default: return f.charsetnr == 63 ? QMetaType::QByteArray : QMetaType::QString;
        }
    }

    // Where the library puts one column of the current row. According to the bound type just one
    // of inteiro, duplo, tempo and texto is filled; the others keep their initial values.
    struct Coluna {
        my_bool nulo = 0;
        my_bool truncado = 0;
        // The length of the value, not of the buffer: texto usually has more room than the value
        // takes.
        unsigned long tamanho = 0;
        long long inteiro = 0;
        double duplo = 0;
        MYSQL_TIME tempo{};
        QByteArray texto;
    };

    QByteArrayView bytes(int c) const
    {
        const Coluna& k = m_colunas[size_t(c)];
        // The smaller of the two lengths is taken, so the view stays inside the buffer even if the
        // value was reported longer. It lasts until the next fetch or resize.
        return QByteArrayView(k.texto.constData(), qsizetype(qMin<unsigned long>(k.tamanho, k.texto.size())));
    }

    bool falha(const QString& texto)
    {
        // The message lives in the statement, so it is copied before fecha closes it.
        m_erro = QSqlError(texto, QString::fromUtf8(mysql_stmt_error(m_stmt)), QSqlError::StatementError,
                           QString::number(mysql_stmt_errno(m_stmt)));
        fecha();
        return false;
    }

    // For the case where no statement could be created: m_stmt is null, and there is nothing to
    // close.
    bool falhaLigacao(const QString& texto)
    {
        m_erro = QSqlError(texto, QString::fromUtf8(mysql_error(m_mysql)), QSqlError::StatementError,
                           QString::number(mysql_errno(m_mysql)));
        return false;
    }

    // Closes the statement and its cursor: the server drops the rows not read.
    void fecha()
    {
        // The metadata is a result of its own and is freed apart from the statement. Both pointers
        // are cleared, so that repeated calls do nothing and proxima sees that no result is open.
        if (m_meta)
            mysql_free_result(m_meta);
        m_meta = nullptr;
        if (m_stmt)
            mysql_stmt_close(m_stmt);
        m_stmt = nullptr;
    }

    MYSQL* m_mysql = nullptr;
    // Kept as unsigned long because mysql_stmt_attr_set reads the prefetch count through a pointer
    // to that type.
    unsigned long m_linhasPorIda = 0;
    MYSQL_STMT* m_stmt = nullptr;
    MYSQL_RES* m_meta = nullptr;
    std::vector<MYSQL_FIELD> m_campos;
    std::vector<Coluna> m_colunas;
    std::vector<MYSQL_BIND> m_ligados;
};

} // namespace

// Gives nullptr when the connection is not an open one of MySQL, so callers must test the result.
// The reader borrows the connection and has to be gone before it closes.
std::unique_ptr<LeituraNativa> leituraCursorMySQL(const QSqlDatabase& db, int linhasPorIda)
{
    MYSQL* mysql = handleMySQL(db.driver());
    if (!mysql)
        return nullptr;
    // The limit is applied before the cast: a negative count turned into unsigned would ask for an
    // enormous batch.
    return std::make_unique<LeituraCursorMySql>(mysql, static_cast<unsigned long>(qMax(1, linhasPorIda)));
}

// The reader by the text protocol, under the same terms as leituraCursorMySQL. The driver goes
// along because textoComValores needs it to write the values.
std::unique_ptr<LeituraNativa> leituraMySQL(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    MYSQL* mysql = handleMySQL(driver);
    if (!mysql)
        return nullptr;
    return std::make_unique<LeituraMySql>(mysql, driver);
}

// Makes the server refuse a text that holds several statements separated by semicolons. The
// setting belongs to the connection and lasts beyond this call. True means the server accepted it;
// a closed connection, another database or a refusal gives false.
bool umaInstrucaoPorTextoMySQL(const QSqlDatabase& db)
{
    MYSQL* mysql = db.isOpen() ? handleMySQL(db.driver()) : nullptr;
    return mysql && mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) == 0;
}

} // namespace Dialecto
