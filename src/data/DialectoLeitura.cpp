/*
 * Runs one statement and hands over its rows through a LeituraNativa: LeituraSqlite steps the
 * sqlite3 handle taken from the Qt driver, MySQL gets a reader from its own functions, and
 * LeituraQt wraps QSqlQuery for the rest. Leitura chooses the reader in criaNativa, and its
 * executa makes a new one when it reopens the connection, because a reader is tied to the client
 * handle it was made with. The order of calls is executa, proxima until it returns false, then
 * erro; the column getters need a current row. CacheDaLeitura stands apart and enlarges a SQLite
 * connection's page cache for its own lifetime.
 */
#include "data/DialectoLeitura.h"

#include "base/Campos.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoErros.h"
#include "data/DialectoMySql.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

#include <sqlite3.h>

namespace Dialecto {

namespace {

// The type name is compared before the cast, so that a handle of another driver gives nullptr
// instead of being misread. The connection goes on owning the handle, which is usable only until
// it is closed.
sqlite3* sqliteDaLigacao(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// SQLite: a prepared statement stepped row by row; the values bound as the Qt driver binds
// them (a date as its ISO text, so that it compares as the stored dates do).
class LeituraSqlite final : public LeituraNativa {
public:
    explicit LeituraSqlite(sqlite3* h)
        : m_h(h)
    {
    }
    ~LeituraSqlite() override { sqlite3_finalize(m_stmt); }

    bool executa(const QString& sql, const QVariantList& valores) override
    {
        // Drops the statement of an earlier run, so that one reader can execute again; finalizing
        // a null statement does nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_erro = {};
        const QByteArray texto = sql.toUtf8();
        if (const int r = sqlite3_prepare_v2(m_h, texto.constData(), int(texto.size()), &m_stmt, nullptr); r != SQLITE_OK)
            return falha(r, QStringLiteral("Unable to execute statement"));
        // SQLite itself would run with the unbound parameters taken as NULL, so a short list of
        // values has to be refused here.
        if (sqlite3_bind_parameter_count(m_stmt) != valores.size()) {
            m_erro = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
            return false;
        }
        // SQLite numbers its parameters from 1, the list from 0.
        for (int i = 0; i < valores.size(); ++i)
            if (const int r = liga(i + 1, valores.at(i)); r != SQLITE_OK)
                return falha(r, QStringLiteral("Unable to bind parameters"));
        return true;
    }

    bool proxima() override
    {
        // Null once the rows have ended or a step has failed. Stepping a finished statement again
        // would start it over from its first row, so later calls must stop here.
        if (!m_stmt)
            return false;
        const int r = sqlite3_step(m_stmt);
        if (r == SQLITE_ROW)
            return true;
        // falha has then already finalized the statement and set it to null, which makes the
        // finalize below a no-op.
        if (r != SQLITE_DONE)
            falha(r, QStringLiteral("Unable to fetch row"));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return false;
    }

    bool nulo(int c) const override { return sqlite3_column_type(m_stmt, c) == SQLITE_NULL; }

    double numero(int c) const override
    {
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_INTEGER: return double(sqlite3_column_int64(m_stmt, c));
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(m_stmt, c);
            // An infinite value counts as 0, so that one row cannot spoil a running total.
            return std::isfinite(d) ? d : 0;
        }
        case SQLITE_TEXT:
            // Parsed from SQLite's own buffer, which lasts only until the next step or finalize.
            return Campos::valorNumericoDeBytes(
                QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)), sqlite3_column_bytes(m_stmt, c)));
        case SQLITE_NULL: return 0;
        default: return Campos::valorNumerico(valor(c));
        }
    }

    QString texto(int c) const override
    {
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)),
                                     sqlite3_column_bytes(m_stmt, c));
        case SQLITE_NULL: return {};
        default: return valor(c).toString();
        }
    }

    bool textoIgual(int c, const QString& t) const override
    {
        // A value not stored as text is compared through texto: the integer 12 equals "12", and
        // NULL equals an empty t, since QString's == does not tell null from empty.
        if (sqlite3_column_type(m_stmt, c) != SQLITE_TEXT)
            return texto(c) == t;
        return QtPrivate::equalStrings(QUtf8StringView(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)),
                                                       sqlite3_column_bytes(m_stmt, c)),
                                       QStringView(t));
    }

    QDate data(int c) const override
    {
        // The bytes are tried first, to avoid making a QString; a text they give no date for, and
        // any other storage class, goes through valor.
        if (sqlite3_column_type(m_stmt, c) == SQLITE_TEXT) {
            const QDate d = Campos::dataDeBytes(QByteArrayView(
                reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)), sqlite3_column_bytes(m_stmt, c)));
            if (d.isValid())
                return d;
        }
        return Campos::dataDeCampo(valor(c));
    }

    QVariant valor(int c) const override
    {
        // The type follows the value stored in this row, not the column's declaration, so one
        // column can give a qint64 in one row and a QString in the next.
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, c)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, c));
        case SQLITE_TEXT: return QVariant(texto(c));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, c)),
                                       sqlite3_column_bytes(m_stmt, c)));
        default: return QVariant();
        }
    }

private:
    // Binds one value to the 1-based parameter i and returns SQLite's result code, which executa
    // checks.
    int liga(int i, const QVariant& v)
    {
        if (ligaComoNulo(v))
            return sqlite3_bind_null(m_stmt, i);
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return sqlite3_bind_int64(m_stmt, i, v.toLongLong());
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            // SQLite's integers are signed 64-bit: 18446744073709551615 cast to qint64 would be
            // stored as -1, so anything above 9223372036854775807 is bound as its decimal text.
            return u > qulonglong(std::numeric_limits<qint64>::max())
                       ? sqlite3_bind_text(m_stmt, i, QByteArray::number(u).constData(), -1, SQLITE_TRANSIENT)
                       : sqlite3_bind_int64(m_stmt, i, qint64(u));
        }
        case QMetaType::Double:
        case QMetaType::Float: return sqlite3_bind_double(m_stmt, i, v.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return sqlite3_bind_blob(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::QDateTime: return ligaTexto(i, v.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QTime: return ligaTexto(i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
        default: return ligaTexto(i, v.toString());
        }
    }

    int ligaTexto(int i, const QString& t)
    {
        const QByteArray b = t.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; b is gone when this returns, long
        // before the statement is stepped.
        return sqlite3_bind_text(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }

    bool falha(int codigo, const QString& texto)
    {
        // The message is copied before the finalize, because later calls on the handle can replace
        // it. The constant false lets callers fail in a single return.
        m_erro = QSqlError(texto, QString::fromUtf8(sqlite3_errmsg(m_h)), QSqlError::StatementError,
                           QString::number(codigo));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return false;
    }

    sqlite3* m_h = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// Any other kind: QSqlQuery, forward only, its amounts as doubles.
class LeituraQt final : public LeituraNativa {
public:
    explicit LeituraQt(const QSqlDatabase& db)
        : m_q(db)
    {
        // Both settings act on the queries executed after them, so they are made before the first
        // one.
        m_q.setForwardOnly(true);
        m_q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }

    bool executa(const QString& sql, const QVariantList& valores) override
    {
        m_erro = {};
        if (ModBD::corre(m_q, sql, valores))
            return true;
        m_erro = m_q.lastError();
        return false;
    }

    bool proxima() override
    {
        if (m_q.next())
            return true;
        // next() returns false at the end and on a failure alike; the copied error is what lets
        // the caller tell them apart.
        m_erro = m_q.lastError();
        return false;
    }

    bool nulo(int c) const override { return m_q.isNull(c); }
    double numero(int c) const override { return Campos::valorNumerico(m_q.value(c)); }
    QString texto(int c) const override { return m_q.value(c).toString(); }
    QDate data(int c) const override { return Campos::dataDeCampo(m_q.value(c)); }
    QVariant valor(int c) const override { return m_q.value(c); }

private:
    QSqlQuery m_q;
};

} // namespace

// Never returns null: a SQLite connection that gives no handle, or a MySQL reader that could not
// be made, falls back to LeituraQt. The getters of Leitura rely on this and use m_nativa
// unchecked.
std::unique_ptr<LeituraNativa> Leitura::criaNativa() const
{
    std::unique_ptr<LeituraNativa> n;
    if (tipoDe(m_db) == TipoBD::SQLite) {
        if (sqlite3* h = sqliteDaLigacao(m_db))
            n = std::make_unique<LeituraSqlite>(h);
    } else if (tipoDe(m_db) == TipoBD::MySQL) {
        n = m_porCursor ? leituraCursorMySQL(m_db, m_linhasPorIda) : leituraMySQL(m_db);
    }
    if (!n)
        n = std::make_unique<LeituraQt>(m_db);
    return n;
}

Leitura::Leitura(const QSqlDatabase& db) : m_db(db)
{
    // A connection marked lost is opened again before its client handle is taken.
    ModBD::garanteLigacao(m_db);
    m_nativa = criaNativa();
}

// The cursor choice is kept in members, so that a reader made after a reopening is of the same
// sort.
Leitura::Leitura(const QSqlDatabase& db, int linhasPorIda) : m_db(db), m_porCursor(true), m_linhasPorIda(linhasPorIda)
{
    ModBD::garanteLigacao(m_db);
    m_nativa = criaNativa();
}

namespace {

// One whole number a PRAGMA answers; false when it answers nothing.
bool pragmaInteiro(sqlite3* h, const char* sql, qint64& valor)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    // Without a row valor keeps what it had, so the result has to be tested before valor is used.
    const bool ok = sqlite3_step(s) == SQLITE_ROW;
    if (ok)
        valor = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return ok;
}

} // namespace

CacheDaLeitura::CacheDaLeitura(const QSqlDatabase& db, int limiteMiB) : m_db(db)
{
    if (tipoDe(db) != TipoBD::SQLite)
        return;
    m_sqlite = sqliteDaLigacao(db);
    qint64 paginas = 0, tamanhoPagina = 0;
    if (!m_sqlite || !pragmaInteiro(m_sqlite, "PRAGMA cache_size", m_anterior)
        || !pragmaInteiro(m_sqlite, "PRAGMA page_count", paginas) || !pragmaInteiro(m_sqlite, "PRAGMA page_size", tamanhoPagina))
        return;
    // Brings both forms of cache_size to KiB: -2000 is 2000 KiB, and 500 pages of 4096 bytes are
    // also 2000 KiB.
    const qint64 antes = m_anterior < 0 ? -m_anterior : m_anterior * tamanhoPagina / 1024;
    m_kib = antes;
    // The file and a tenth more for the indexes' and the statement's own pages.
    const qint64 ficheiro = paginas * tamanhoPagina / 1024;
    // A file of 100000 pages of 4096 bytes is 400000 KiB, 440000 with the tenth; a limiteMiB of
    // 256 caps that at 262144.
    const qint64 pedido = std::min<qint64>(ficheiro + ficheiro / 10, qint64(limiteMiB) * 1024);
    // The cache is never made smaller; m_mudou stays false, so the destructor leaves it alone too.
    if (pedido <= antes)
        return;
    // The minus sign makes SQLite read the number as KiB and not as pages.
    const QByteArray sql = "PRAGMA cache_size = -" + QByteArray::number(pedido);
    if (sqlite3_exec(m_sqlite, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_mudou = true;
        m_kib = pedido;
    }
}

CacheDaLeitura::~CacheDaLeitura()
{
    // A connection closed meanwhile (and opened again) has its own cache already.
    if (!m_mudou || sqliteDaLigacao(m_db) != m_sqlite)
        return;
    // A smaller cache lets the pages above it go.
    const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(m_anterior);
    // m_anterior goes back with its own sign, so a size first given in pages is again one in
    // pages.
    sqlite3_exec(m_sqlite, sql.constData(), nullptr, nullptr, nullptr);
}

std::unique_ptr<LeituraNativa> leituraPorCursor(const QSqlDatabase& db, int linhasPorIda)
{
    return tipoDe(db) == TipoBD::MySQL ? leituraCursorMySQL(db, linhasPorIda) : nullptr;
}

Leitura::~Leitura() = default;

bool Leitura::executa(const QString& sql, const QVariantList& valores)
{
    // The connection's health as the statement runner keeps it (ModBD::correComLigacao): a
    // connection marked lost is opened again before the read, a loss the read meets is marked,
    // and outside a transaction the read runs once more on the connection opened again. A
    // connection that cannot be opened again is read through the runner, which fails at once
    // saying that the server cannot be reached.
    const QSqlDriver* d = m_db.driver();
    // Replaces the reader whatever the outcome: m_nativa is null only inside this lambda, and
    // after a failed reopening it is a LeituraQt, whose executa reports the failure.
    const auto reabre = [this] {
        m_nativa.reset();   // its client handle goes with the connection
        const bool aberta = bool(ModBD::reabreLigacao(m_db));
        m_nativa = aberta ? criaNativa() : std::make_unique<LeituraQt>(m_db);
        return aberta;
    };
    // Within a transaction nothing is reopened, since a new session would not contain the
    // transaction's earlier statements.
    if (ModBD::ligacaoMarcadaPerdida(d) && !ModBD::emTransacao(d) && !reabre())
        return m_nativa->executa(sql, valores);
    if (m_nativa->executa(sql, valores))
        return true;
    // Any other error, such as bad SQL, would only repeat itself, so it is returned without a
    // second run.
    if (!erroLigacaoPerdida(m_nativa->erro(), tipoDe(m_db)))
        return false;
    ModBD::marcaLigacaoPerdida(d);
    if (ModBD::emTransacao(d))
        return false;
    // The result is not needed: either way a reader is in place, and the last run's outcome and
    // error are what the caller sees. There is no third attempt.
    reabre();
    return m_nativa->executa(sql, valores);
}

qint64 Leitura::inteiro(int coluna) const
{
    // Goes through a double, so whole numbers are exact up to 2^53. Halves round away from zero:
    // 2.5 gives 3 and -2.5 gives -3.
    return qint64(std::llround(m_nativa->numero(coluna)));
}

} // namespace Dialecto
