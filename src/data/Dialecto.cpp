#include "data/Dialecto.h"

#include "base/Dobra.h"

#include "base/ModMain.h"
#include "data/ResultadoBD.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <cmath>

#include <mysql.h>
#include <sqlite3.h>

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

// ---- Running statements -------------------------------------------------------------------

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

bool corre(QSqlQuery& q, const QString& sql, const QVariantList& valores)
{
    if (q.driver() && q.driver()->dbmsType() == QSqlDriver::MySqlServer) {
        if (valores.isEmpty())
            return q.exec(sql);
        if (const std::optional<QString> texto = textoComValores(q.driver(), sql, valores))
            return q.exec(*texto);
        // A count of values that does not match the statement: the server refuses it, so that
        // the failure is in q.lastError() like any other.
        q.exec(QStringLiteral("SIGNAL SQLSTATE '07001' SET MESSAGE_TEXT = 'Wrong number of bound values'"));
        return false;
    }
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : valores)
        q.addBindValue(v);
    return q.exec();
}

bool correNomeado(QSqlQuery& q, const QString& sql, const QVariantMap& valores)
{
    // The names become positional placeholders, read outside quotes and comments.
    QString texto;
    QVariantList ordem;
    bool falta = false;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const qsizetype inicio = i;
            for (++i; i < n && sql.at(i) != c; ++i)
                if (sql.at(i) == QLatin1Char('\\') && c != QLatin1Char('`'))
                    ++i;
            texto += QStringView(sql).mid(inicio, qMin(i, n - 1) - inicio + 1);
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
                   && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            qsizetype fim = i + 1;
            while (fim < n && (sql.at(fim).isLetterOrNumber() || sql.at(fim) == QLatin1Char('_')))
                ++fim;
            const QString nome = sql.mid(i + 1, fim - i - 1);
            if (!valores.contains(nome))
                falta = true;
            ordem << valores.value(nome);
            texto += QLatin1Char('?');
            i = fim - 1;
        } else {
            texto += c;
        }
    }
    if (falta)
        ordem << QVariant();   // one value too many: refused as a wrong count
    return corre(q, texto, ordem);
}

// ---- Sessions -----------------------------------------------------------------------------

bool preparaSessao(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    switch (tipoDe(db)) {
    case TipoBD::SQLite: {
        if (!registaColacao(db))
            return false;
        sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        // Write-ahead logging: readers never block the desk that saves, and a commit costs one
        // sync of the log; full sync keeps a committed document through a power cut.
        bool ok = sqlite3_exec(handle, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = sqlite3_exec(handle, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        return sqlite3_busy_timeout(handle, kEsperaBloqueioMs) == SQLITE_OK && ok;
    }
    case TipoBD::MySQL: {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(qMax(1, kEsperaBloqueioMs / 1000)));
    }
    case TipoBD::SQLServer: {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SET LOCK_TIMEOUT %1").arg(kEsperaBloqueioMs));
    }
    }
    return false;
}

// ---- Column types -------------------------------------------------------------------------

QString tipoColuna(TipoBD tipo, TipoCampo campo, int tamanho, bool nome, bool guid)
{
    const int n = tamanho > 0 ? tamanho : 255;
    switch (campo) {
    case TipoCampo::Pequeno:
        return QStringLiteral("SMALLINT");
    case TipoCampo::Inteiro:
        return tipo == TipoBD::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("INT");
    case TipoCampo::Longo:
        return tipo == TipoBD::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case TipoCampo::Numero:
        // SQLite stores binary doubles whatever the declaration; the servers keep 7 decimals.
        return tipo == TipoBD::SQLite ? QStringLiteral("REAL") : QStringLiteral("DECIMAL(19,7)");
    case TipoCampo::Duplo:
        switch (tipo) {
        case TipoBD::SQLite: return QStringLiteral("REAL");
        case TipoBD::MySQL: return QStringLiteral("DOUBLE");
        case TipoBD::SQLServer: return QStringLiteral("FLOAT");
        }
        break;
    case TipoCampo::Texto:
        switch (tipo) {
        case TipoBD::SQLite:
            return nome ? QStringLiteral("TEXT COLLATE %1").arg(colacao(tipo)) : QStringLiteral("TEXT");
        case TipoBD::MySQL:
            return QStringLiteral("VARCHAR(%1)").arg(n);
        case TipoBD::SQLServer:
            return nome ? QStringLiteral("NVARCHAR(%1) COLLATE %2").arg(n).arg(colacao(tipo))
                        : QStringLiteral("NVARCHAR(%1)").arg(n);
        }
        break;
    case TipoCampo::Memo:
        switch (tipo) {
        case TipoBD::SQLite: return QStringLiteral("TEXT");
        case TipoBD::MySQL: return QStringLiteral("TEXT");
        case TipoBD::SQLServer: return QStringLiteral("NVARCHAR(4000)");
        }
        break;
    case TipoCampo::Data:
        switch (tipo) {
        case TipoBD::SQLite: return QStringLiteral("DATE");
        case TipoBD::MySQL: return QStringLiteral("DATE");
        case TipoBD::SQLServer: return QStringLiteral("DATETIME");
        }
        break;
    case TipoCampo::DataHora:
        return QStringLiteral("DATETIME");
    case TipoCampo::Chave:
        if (guid)
            return tipo == TipoBD::SQLite ? QStringLiteral("TEXT")
                 : tipo == TipoBD::MySQL ? QStringLiteral("VARCHAR(38)")
                                         : QStringLiteral("NVARCHAR(38)");
        return tipo == TipoBD::SQLite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case TipoCampo::AutoNumero:
        switch (tipo) {
        case TipoBD::SQLite: return QStringLiteral("INTEGER");   // INTEGER PRIMARY KEY numbers itself
        case TipoBD::MySQL: return QStringLiteral("INT AUTO_INCREMENT");
        case TipoBD::SQLServer: return QStringLiteral("INT IDENTITY(1,1)");
        }
        break;
    }
    return QStringLiteral("TEXT");
}

// ---- Statement pieces ---------------------------------------------------------------------

QString primeiras(TipoBD tipo, const QString& select, int n)
{
    if (tipo != TipoBD::SQLServer)
        return select + QStringLiteral(" LIMIT %1").arg(n);
    static const QRegularExpression inicio(QStringLiteral("^\\s*SELECT(\\s+DISTINCT)?\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = inicio.match(select);
    if (!m.hasMatch())
        return select;
    return select.left(m.capturedEnd()) + QStringLiteral("TOP %1 ").arg(n) + select.mid(m.capturedEnd());
}

QString seNulo(TipoBD tipo, const QString& expr, const QString& alternativa)
{
    return QStringLiteral("%1(%2, %3)")
        .arg(tipo == TipoBD::SQLServer ? QStringLiteral("ISNULL") : QStringLiteral("IFNULL"), expr, alternativa);
}

QString primeiroNaoNulo(TipoBD, const QStringList& expressoes)
{
    return QStringLiteral("COALESCE(") + expressoes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString concatena(TipoBD tipo, const QStringList& partes)
{
    switch (tipo) {
    case TipoBD::SQLite: return QLatin1Char('(') + partes.join(QStringLiteral(" || ")) + QLatin1Char(')');
    case TipoBD::MySQL: return QStringLiteral("CONCAT(") + partes.join(QStringLiteral(", ")) + QLatin1Char(')');
    case TipoBD::SQLServer: return QLatin1Char('(') + partes.join(QStringLiteral(" + ")) + QLatin1Char(')');
    }
    return {};
}

QString ano(TipoBD tipo, const QString& expr)
{
    if (tipo == TipoBD::SQLite)
        return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(expr);
    return QStringLiteral("YEAR(%1)").arg(expr);
}

QString mes(TipoBD tipo, const QString& expr)
{
    if (tipo == TipoBD::SQLite)
        return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(expr);
    return QStringLiteral("MONTH(%1)").arg(expr);
}

QString comoTexto(TipoBD tipo, const QString& expr)
{
    switch (tipo) {
    case TipoBD::SQLite: return QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
    case TipoBD::MySQL: return QStringLiteral("CAST(%1 AS CHAR)").arg(expr);
    case TipoBD::SQLServer: return QStringLiteral("CAST(%1 AS NVARCHAR(255))").arg(expr);
    }
    return expr;
}

QString comoNumero(TipoBD tipo, const QString& expr)
{
    switch (tipo) {
    case TipoBD::SQLite: return QStringLiteral("CAST(%1 AS REAL)").arg(expr);
    case TipoBD::MySQL: return QStringLiteral("CAST(%1 AS DOUBLE)").arg(expr);
    // The number written at the start, as SQLite and MySQL read it ("15/A" is 15, no digits
    // is 0): a plain cast would make every number with a series Null.
    case TipoBD::SQLServer:
        return QStringLiteral("TRY_CAST(LEFT(LTRIM(%1), PATINDEX('%[^0-9]%', LTRIM(%1) + 'x') - 1) AS FLOAT)").arg(expr);
    }
    return expr;
}

QString textoExacto(TipoBD tipo, const QString& expr)
{
    switch (tipo) {
    case TipoBD::SQLite: return expr;
    case TipoBD::MySQL: return QStringLiteral("CAST(%1 AS BINARY)").arg(expr);
    case TipoBD::SQLServer: return QStringLiteral("CAST(%1 AS VARBINARY(510))").arg(expr);
    }
    return expr;
}

QString comprimento(TipoBD tipo, const QString& expr)
{
    switch (tipo) {
    case TipoBD::SQLite: return QStringLiteral("LENGTH(%1)").arg(expr);
    case TipoBD::MySQL: return QStringLiteral("CHAR_LENGTH(%1)").arg(expr);
    case TipoBD::SQLServer: return QStringLiteral("LEN(%1)").arg(expr);
    }
    return expr;
}

QString upsert(TipoBD tipo, const QString& tabela, const QStringList& colunas, const QStringList& chaves)
{
    QStringList marcas, naoChaves;
    for (const QString& c : colunas) {
        marcas << QStringLiteral("?");
        if (!chaves.contains(c, Qt::CaseInsensitive))
            naoChaves << c;
    }
    const QString lista = colunas.join(QStringLiteral(", "));
    switch (tipo) {
    case TipoBD::SQLite: {
        QStringList sets;
        for (const QString& c : naoChaves)
            sets << QStringLiteral("%1 = excluded.%1").arg(c);
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO %5")
            .arg(tabela, lista, marcas.join(QStringLiteral(", ")), chaves.join(QStringLiteral(", ")),
                 sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", ")));
    }
    case TipoBD::MySQL: {
        QStringList sets;
        for (const QString& c : naoChaves)
            sets << QStringLiteral("%1 = VALUES(%1)").arg(c);
        if (sets.isEmpty())
            sets << QStringLiteral("%1 = %1").arg(chaves.value(0));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON DUPLICATE KEY UPDATE %4")
            .arg(tabela, lista, marcas.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
    }
    case TipoBD::SQLServer: {
        QStringList origem, liga, sets, valores;
        for (const QString& c : colunas) {
            origem << QStringLiteral("? AS %1").arg(c);
            valores << QStringLiteral("s.%1").arg(c);
        }
        for (const QString& c : chaves)
            liga << QStringLiteral("d.%1 = s.%1").arg(c);
        for (const QString& c : naoChaves)
            sets << QStringLiteral("%1 = s.%1").arg(c);
        QString sql = QStringLiteral("MERGE INTO %1 WITH (HOLDLOCK) AS d USING (SELECT %2) AS s ON %3")
                          .arg(tabela, origem.join(QStringLiteral(", ")), liga.join(QStringLiteral(" AND ")));
        if (!sets.isEmpty())
            sql += QStringLiteral(" WHEN MATCHED THEN UPDATE SET ") + sets.join(QStringLiteral(", "));
        sql += QStringLiteral(" WHEN NOT MATCHED THEN INSERT (%1) VALUES (%2);")
                   .arg(lista, valores.join(QStringLiteral(", ")));
        return sql;
    }
    }
    return {};
}

QString insercaoMultipla(const QString& tabela, const QStringList& colunas, int linhas)
{
    QString linha = QStringLiteral("(");
    for (qsizetype i = 0; i < colunas.size(); ++i)
        linha += i ? QStringLiteral(", ?") : QStringLiteral("?");
    linha += QLatin1Char(')');
    QStringList todas;
    for (int i = 0; i < linhas; ++i)
        todas << linha;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(tabela, colunas.join(QStringLiteral(", ")), todas.join(QStringLiteral(", ")));
}

QString dicaBloqueio(TipoBD tipo)
{
    return tipo == TipoBD::SQLServer ? QStringLiteral(" WITH (UPDLOCK, ROWLOCK)") : QString();
}

QString paraActualizar(TipoBD tipo)
{
    return tipo == TipoBD::MySQL ? QStringLiteral(" FOR UPDATE") : QString();
}

QString padraoLike(const QString& texto, bool inicio, bool fim)
{
    QString r;
    r.reserve(texto.size() + 4);
    if (inicio)
        r += QLatin1Char('%');
    for (const QChar c : texto) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r += QLatin1Char('!');
        r += c;
    }
    if (fim)
        r += QLatin1Char('%');
    return r;
}

QString clausulaEscape()
{
    return QStringLiteral(" ESCAPE '!'");
}

// ---- DDL ----------------------------------------------------------------------------------

QString sqlAdicionaColuna(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql)
{
    if (tipo == TipoBD::SQLServer)
        return QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(tabela, coluna, tipoSql);
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabela, coluna, tipoSql);
}

QString sqlRemoveColuna(TipoBD, const QString& tabela, const QString& coluna)
{
    return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(tabela, coluna);
}

QString sqlAlteraColuna(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql)
{
    switch (tipo) {
    case TipoBD::SQLite: return {};
    case TipoBD::MySQL: return QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3").arg(tabela, coluna, tipoSql);
    case TipoBD::SQLServer: return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(tabela, coluna, tipoSql);
    }
    return {};
}

QString sufixoTabela(TipoBD tipo)
{
    if (tipo == TipoBD::MySQL)
        return QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=%1").arg(colacao(tipo));
    return {};
}

QString nomeIndice(TipoBD tipo, const QString& tabela, const QString& indice)
{
    if (tipo == TipoBD::SQLite)
        return tabela + QLatin1Char('_') + indice;
    return indice;
}

QString sqlCriaBase(TipoBD tipo, const QString& nome)
{
    switch (tipo) {
    case TipoBD::SQLite: return {};
    case TipoBD::MySQL:
        return QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE %2")
            .arg(citaIdentificador(tipo, nome), colacao(tipo));
    case TipoBD::SQLServer:
        return QStringLiteral("CREATE DATABASE %1 COLLATE %2").arg(citaIdentificador(tipo, nome), colacao(tipo));
    }
    return {};
}

QString sqlApagaBase(TipoBD tipo, const QString& nome)
{
    if (tipo == TipoBD::SQLite)
        return {};
    return QStringLiteral("DROP DATABASE IF EXISTS %1").arg(citaIdentificador(tipo, nome));
}

QString tipoColunaUtilizador(TipoBD tipo, int tipoDados, int tamanho)
{
    const int n = tamanho > 0 ? tamanho : 255;
    switch (tipoDados) {
    case 2: return tipoColuna(tipo, TipoCampo::Pequeno);
    case 3: return tipoColuna(tipo, TipoCampo::Inteiro);
    case 5: return tipoColuna(tipo, TipoCampo::Numero);
    case 7:
    case 135: return tipoColuna(tipo, TipoCampo::DataHora);
    case 202: return tipo == TipoBD::SQLite ? QStringLiteral("VARCHAR(%1)").arg(n) : tipoColuna(tipo, TipoCampo::Texto, n);
    case 203: return tipo == TipoBD::SQLServer && tamanho > 0 ? QStringLiteral("NVARCHAR(%1)").arg(n)
                                                                 : tipoColuna(tipo, TipoCampo::Memo);
    default: return {};
    }
}

QString clausulaChave(TipoBD tipo, const QString& nomeChave, const QStringList& colunas)
{
    QString k;
    if (!nomeChave.isEmpty() && tipo != TipoBD::MySQL)
        k = QStringLiteral("CONSTRAINT ") + nomeChave + QLatin1Char(' ');
    return k + QStringLiteral("PRIMARY KEY (") + colunas.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString chaveAutoNumeroNaColuna(TipoBD tipo)
{
    return tipo == TipoBD::SQLite ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT") : QString();
}

bool indicesNaTabela(TipoBD tipo)
{
    return tipo == TipoBD::MySQL;
}

QString clausulaIndice(const QString& indice, const QStringList& colunas)
{
    return QStringLiteral("INDEX %1 (%2)").arg(indice, colunas.join(QStringLiteral(", ")));
}

QString sqlCriaIndice(TipoBD tipo, const QString& tabela, const QString& indice, const QStringList& colunas)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(nomeIndice(tipo, tabela, indice), tabela, colunas.join(QStringLiteral(", ")));
}

bool alteraColunaSoltaChaveEIndices(TipoBD tipo)
{
    return tipo == TipoBD::SQLServer;
}

bool refazTabelaParaMudarChave(TipoBD tipo)
{
    return tipo == TipoBD::SQLite;
}

Comando sqlRemoveChave(TipoBD tipo, const QString& tabela)
{
    switch (tipo) {
    case TipoBD::SQLite: return {};
    case TipoBD::MySQL: return {QStringLiteral("ALTER TABLE %1 DROP PRIMARY KEY").arg(tabela), {}};
    case TipoBD::SQLServer:
        return {QStringLiteral("DECLARE @pk sysname; "
                               "SELECT @pk = name FROM sys.key_constraints "
                               "WHERE type = 'PK' AND parent_object_id = OBJECT_ID(?); "
                               "IF @pk IS NOT NULL EXEC(N'ALTER TABLE %1 DROP CONSTRAINT ' + QUOTENAME(@pk))")
                    .arg(tabela),
                {tabela}};
    }
    return {};
}

Comando sqlRemoveIndiceSeExiste(TipoBD tipo, const QString& tabela, const QString& indice)
{
    const QString nome = nomeIndice(tipo, tabela, indice);
    switch (tipo) {
    case TipoBD::SQLite: return {QStringLiteral("DROP INDEX IF EXISTS %1").arg(nome), {}};
    case TipoBD::MySQL: return {QStringLiteral("DROP INDEX IF EXISTS %1 ON %2").arg(nome, tabela), {}};
    case TipoBD::SQLServer:
        return {QStringLiteral("IF EXISTS (SELECT 1 FROM sys.indexes WHERE name = ? AND object_id = "
                               "OBJECT_ID(?)) DROP INDEX %1 ON %2")
                    .arg(nome, tabela),
                {nome, tabela}};
    }
    return {};
}

QString sqlAdicionaChave(TipoBD tipo, const QString& tabela, const QString& nomeChave, const QStringList& colunas)
{
    if (tipo == TipoBD::MySQL || nomeChave.isEmpty())
        return QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(tabela, colunas.join(QStringLiteral(", ")));
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
        .arg(tabela, nomeChave, colunas.join(QStringLiteral(", ")));
}

Comando sqlSeTemColunas(TipoBD tipo, const QString& tabela, const QStringList& colunas, const QString& entao,
                        const QString& senao)
{
    if (tipo != TipoBD::SQLServer)
        return {};
    QStringList condicoes;
    QVariantList valores;
    for (const QString& c : colunas) {
        condicoes << QStringLiteral("COL_LENGTH(?, ?) IS NOT NULL");
        valores << tabela << c;
    }
    return {QStringLiteral("IF %1 %2 ELSE %3").arg(condicoes.join(QStringLiteral(" AND ")), entao, senao), valores};
}

QList<Comando> sqlMudaChave(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql,
                            bool temChave, const QString& nomeChave, const QStringList& chave)
{
    switch (tipo) {
    case TipoBD::SQLite:
        return {};
    case TipoBD::MySQL:
        return {{QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3%4, ADD PRIMARY KEY (%5)")
                     .arg(tabela, coluna, tipoSql, temChave ? QStringLiteral(", DROP PRIMARY KEY") : QString(),
                          chave.join(QStringLiteral(", "))),
                 {}}};
    case TipoBD::SQLServer:
        // The server looks for the key itself: temChave does not matter here.
        return {sqlRemoveChave(tipo, tabela), {sqlAlteraColuna(tipo, tabela, coluna, tipoSql), {}},
                {sqlAdicionaChave(tipo, tabela, nomeChave, chave), {}}};
    }
    return {};
}

QString sqlRenomeiaTabela(TipoBD tipo, const QString& tabela, const QString& novoNome)
{
    if (tipo == TipoBD::SQLServer)
        return QStringLiteral("EXEC sp_rename '%1', '%2'").arg(tabela, novoNome);
    return QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tabela, novoNome);
}

QString citaNomeLido(TipoBD tipo, const QString& nome)
{
    QString n = nome;
    switch (tipo) {
    case TipoBD::SQLite: return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    case TipoBD::MySQL: return QLatin1Char('`') + n.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
    case TipoBD::SQLServer: return QLatin1Char('[') + n.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
    }
    return n;
}

// ---- Errors -------------------------------------------------------------------------------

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

// ---- Identifiers --------------------------------------------------------------------------

bool identificadorValido(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return re.match(nome).hasMatch();
}

QString citaIdentificador(const QSqlDatabase& db, const QString& nome)
{
    if (!identificadorValido(nome))
        return {};
    if (const QSqlDriver* d = db.driver())
        return d->escapeIdentifier(nome, QSqlDriver::FieldName);
    return citaIdentificador(tipoDe(db), nome);
}

QString citaIdentificador(TipoBD tipo, const QString& nome)
{
    if (!identificadorValido(nome))
        return {};
    switch (tipo) {
    case TipoBD::SQLite: return QLatin1Char('"') + nome + QLatin1Char('"');
    case TipoBD::MySQL: return QLatin1Char('`') + nome + QLatin1Char('`');
    case TipoBD::SQLServer: return QLatin1Char('[') + nome + QLatin1Char(']');
    }
    return {};
}

bool existeTabela(const QSqlDatabase& db, const QString& tabela)
{
    const QStringList tabelas = db.tables(QSql::Tables);
    for (const QString& t : tabelas)
        if (t.compare(tabela, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// A declared SQLite type ("VARCHAR(50)", "DECIMAL(19,7)", "TEXT COLLATE PORTUGUES").
ColunaTabela colunaDeclarada(const QString& nome, const QString& declarado)
{
    ColunaTabela c;
    c.nome = nome;
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?(?:\\s.*)?$"));
    const QRegularExpressionMatch m = re.match(declarado);
    const QString base = m.hasMatch() ? m.captured(1).toUpper() : declarado.trimmed().toUpper();
    const int tamanho = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("TINYINT"))
        c.tipo = TipoCampo::Pequeno;
    else if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("MEDIUMINT"))
        c.tipo = TipoCampo::Inteiro;
    else if (base == QLatin1String("BIGINT"))
        c.tipo = TipoCampo::Longo;
    else if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC"))
        c.tipo = TipoCampo::Numero;
    else if (base == QLatin1String("REAL") || base == QLatin1String("DOUBLE") || base == QLatin1String("FLOAT")
             || base == QLatin1String("DOUBLE PRECISION"))
        c.tipo = TipoCampo::Duplo;
    else if (base == QLatin1String("DATE"))
        c.tipo = TipoCampo::Data;
    else if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP"))
        c.tipo = TipoCampo::DataHora;
    else if (base.endsWith(QLatin1String("CHAR")) || base == QLatin1String("TEXT")) {
        // A size makes a one-line text; a declaration without one is a long text.
        c.tipo = tamanho > 0 ? TipoCampo::Texto : TipoCampo::Memo;
        c.tamanho = tamanho;
    }
    return c;
}

// A field of the MySQL driver: its native type (enum_field_types) and its size in bytes of
// the connection's character set.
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

// A field of the ODBC driver (SQL Server): its ODBC SQL type and its size in characters.
ColunaTabela colunaOdbc(const QSqlField& f)
{
    ColunaTabela c;
    c.nome = f.name();
    switch (f.typeID()) {
    case 5:    // SQL_SMALLINT
    case -6:   // SQL_TINYINT
        c.tipo = TipoCampo::Pequeno;
        break;
    case 4: c.tipo = TipoCampo::Inteiro; break;        // SQL_INTEGER
    case -5: c.tipo = TipoCampo::Longo; break;         // SQL_BIGINT
    case 2:    // SQL_NUMERIC
    case 3:    // SQL_DECIMAL
        c.tipo = TipoCampo::Numero;
        break;
    case 6:    // SQL_FLOAT
    case 7:    // SQL_REAL
    case 8:    // SQL_DOUBLE
        c.tipo = TipoCampo::Duplo;
        break;
    case 91: c.tipo = TipoCampo::Data; break;          // SQL_TYPE_DATE
    case 11:   // SQL_TIMESTAMP
    case 93:   // SQL_TYPE_TIMESTAMP
        c.tipo = TipoCampo::DataHora;
        break;
    case 1:    // SQL_CHAR
    case 12:   // SQL_VARCHAR
    case -8:   // SQL_WCHAR
    case -9:   // SQL_WVARCHAR
        // NVARCHAR(MAX) reports no size.
        c.tipo = f.length() > 0 ? TipoCampo::Texto : TipoCampo::Memo;
        c.tamanho = f.length() > 0 ? int(f.length()) : 0;
        break;
    case -1:   // SQL_LONGVARCHAR
    case -10:  // SQL_WLONGVARCHAR
        c.tipo = TipoCampo::Memo;
        break;
    default: break;
    }
    return c;
}

} // namespace

ResultadoDe<QList<ColunaTabela>> colunasTabela(const QSqlDatabase& db, const QString& tabela)
{
    if (!identificadorValido(tabela))
        return Resultado::falha(QStringLiteral("Nome de tabela inválido: %1").arg(tabela));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados não está aberta."));
    QList<ColunaTabela> colunas;
    switch (tipoDe(db)) {
    case TipoBD::SQLite: {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(citaIdentificador(TipoBD::SQLite, tabela))))
            return ModBD::falhaDe(q, db);
        while (q.next())
            colunas << colunaDeclarada(q.value(1).toString(), q.value(2).toString());
        return colunas;
    }
    case TipoBD::MySQL: {
        if (!existeTabela(db, tabela))
            return colunas;
        int bytes = 1;
        if (MYSQL* mysql = handleMySQL(db.driver())) {
            MY_CHARSET_INFO cs;
            mysql_get_character_set_info(mysql, &cs);
            bytes = int(qMax(1u, cs.mbmaxlen));
        }
        const QSqlRecord r = db.record(tabela);
        if (r.isEmpty() && db.lastError().isValid())
            return ModBD::falhaDe(db.lastError(), db);
        for (int i = 0; i < r.count(); ++i)
            colunas << colunaMySQL(r.field(i), bytes);
        return colunas;
    }
    case TipoBD::SQLServer: {
        if (!existeTabela(db, tabela))
            return colunas;
        const QSqlRecord r = db.record(tabela);
        if (r.isEmpty() && db.lastError().isValid())
            return ModBD::falhaDe(db.lastError(), db);
        for (int i = 0; i < r.count(); ++i)
            colunas << colunaOdbc(r.field(i));
        return colunas;
    }
    }
    return colunas;
}

// ---- Collation ----------------------------------------------------------------------------

QString colacao(TipoBD tipo)
{
    switch (tipo) {
    case TipoBD::SQLite: return QStringLiteral("PORTUGUES");
    case TipoBD::MySQL: return QStringLiteral("utf8mb4_unicode_ci");
    case TipoBD::SQLServer: return QStringLiteral("Latin1_General_CI_AI");
    }
    return {};
}

namespace {

using Dobra::marcaCombinante;

inline char32_t dobra(char32_t u)
{
    return Dobra::letra(u);
}

// Reads one code point of UTF-16 text.
struct Utf16 {
    const char16_t* p;
    const char16_t* fim;
    bool acabou() const { return p >= fim; }
    char32_t proximo()
    {
        const char16_t c = *p++;
        if (QChar::isHighSurrogate(c) && p < fim && QChar::isLowSurrogate(*p))
            return QChar::surrogateToUcs4(c, *p++);
        return c;
    }
};

// Reads one code point of UTF-8 text (SQLite's storage); a malformed byte stands for itself.
struct Utf8 {
    const unsigned char* p;
    const unsigned char* fim;
    bool acabou() const { return p >= fim; }
    char32_t proximo()
    {
        const unsigned char c = *p++;
        if (c < 0x80)
            return c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t u = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
        if (extra == 0)
            return c;
        while (extra-- > 0 && p < fim && (*p & 0xC0) == 0x80)
            u = (u << 6) | (*p++ & 0x3F);
        return u;
    }
};

// Compares letter by letter, each letter case-folded and without its accent; combining accents
// are skipped.
template <typename L>
int comparaTexto(L a, L b)
{
    for (;;) {
        char32_t x = 0, y = 0;
        bool temX = false, temY = false;
        while (!a.acabou()) {
            x = a.proximo();
            if (!marcaCombinante(x)) {
                temX = true;
                break;
            }
        }
        while (!b.acabou()) {
            y = b.proximo();
            if (!marcaCombinante(y)) {
                temY = true;
                break;
            }
        }
        if (!temX || !temY)
            return temX == temY ? 0 : (temX ? 1 : -1);
        // ASCII letters fold without the table.
        x = x < 0x80 ? (x >= 'A' && x <= 'Z' ? x + 32 : x) : dobra(x);
        y = y < 0x80 ? (y >= 'A' && y <= 'Z' ? y + 32 : y) : dobra(y);
        if (x != y)
            return x < y ? -1 : 1;
    }
}

int colacaoSqlite(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    return comparaTexto(Utf8{a, a + n1}, Utf8{b, b + n2});
}

} // namespace

int comparaNomes(const QString& a, const QString& b)
{
    const auto* pa = reinterpret_cast<const char16_t*>(a.utf16());
    const auto* pb = reinterpret_cast<const char16_t*>(b.utf16());
    return comparaTexto(Utf16{pa, pa + a.size()}, Utf16{pb, pb + b.size()});
}

bool registaColacao(const QSqlDatabase& db)
{
    if (tipoDe(db) != TipoBD::SQLite || !db.isOpen())
        return tipoDe(db) != TipoBD::SQLite;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle)
        return false;
    // A larger page cache keeps the indexes of the big tables in memory while writing.
    sqlite3_exec(handle, "PRAGMA cache_size = -131072", nullptr, nullptr, nullptr);
    if (!registaFuncoesTexto(db))
        return false;
    const QByteArray nome = colacao(TipoBD::SQLite).toLatin1();
    return sqlite3_create_collation_v2(handle, nome.constData(), SQLITE_UTF8, nullptr, &colacaoSqlite, nullptr)
        == SQLITE_OK;
}

// ---- Write transactions -------------------------------------------------------------------

Transacao::Transacao(QSqlDatabase db)
    : m_db(std::move(db))
{
    if (tipoDe(m_db) == TipoBD::SQLite) {
        QSqlQuery q(m_db);
        m_activa = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_activa)
            m_erroBD = q.lastError();
    } else {
        m_activa = m_db.transaction();
        if (!m_activa)
            m_erroBD = m_db.lastError();
    }
    if (!m_activa)
        m_erro = m_erroBD.text();
}

Transacao::~Transacao()
{
    if (m_activa)
        desfaz();
}

bool Transacao::confirma()
{
    if (!m_activa)
        return false;
    // SQLite's COMMIT runs as a statement, whose error keeps the database's code (the driver's
    // own commit drops it); the servers commit through the driver, which keeps it.
    if (tipoDe(m_db) == TipoBD::SQLite) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("COMMIT"))) {
            m_activa = false;
            return true;
        }
        m_erroBD = q.lastError();
    } else if (m_db.commit()) {
        m_activa = false;
        return true;
    } else {
        m_erroBD = m_db.lastError();
    }
    m_erro = m_erroBD.text();
    desfaz();
    return false;
}

void Transacao::desfaz()
{
    if (!m_activa)
        return;
    m_db.rollback();
    m_activa = false;
}

// ---- Layouts' own statements --------------------------------------------------------------

Relatorios::RegrasSql regrasLexicas(TipoBD tipo)
{
    Relatorios::RegrasSql r;
    switch (tipo) {
    case TipoBD::SQLite:
        r.parentesesRectos = true;
        break;
    case TipoBD::MySQL:
        r.barraEscapa = true;
        r.cardinalComenta = true;
        r.tracoComEspaco = true;
        break;
    case TipoBD::SQLServer:
        r.parentesesRectos = true;
        r.comentariosAninhados = true;
        break;
    }
    return r;
}

QString inicioSoLeitura(TipoBD tipo)
{
    switch (tipo) {
    case TipoBD::MySQL: return QStringLiteral("START TRANSACTION READ ONLY");
    case TipoBD::SQLServer: return QStringLiteral("BEGIN TRANSACTION");
    case TipoBD::SQLite: break;
    }
    return {};
}

QString fimSoLeitura(TipoBD tipo)
{
    switch (tipo) {
    case TipoBD::MySQL: return QStringLiteral("ROLLBACK");
    case TipoBD::SQLServer: return QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
    case TipoBD::SQLite: break;
    }
    return {};
}

QString sqlProvaConsulta(TipoBD tipo, const QString& select)
{
    // The closing parenthesis on a line of its own: a trailing comment cannot swallow it.
    if (tipo == TipoBD::MySQL)
        return QStringLiteral("SELECT EXISTS(") + select + QStringLiteral("\n)");
    return {};
}

} // namespace Dialecto

// ==== Grids: filters and chunks of a list over a statement =================================

#include <vector>

namespace Dialecto {

namespace {

// The filter of a condition, folded once per statement run (SQLite keeps it with the bound
// value), so that rows are tested without any allocation.
struct FiltroDobrado {
    std::vector<char32_t> letras;
};

inline char32_t dobraLetra(char32_t u)
{
    return u < 0x80 ? (u >= 'A' && u <= 'Z' ? u + 32 : u) : dobra(u);
}

FiltroDobrado* filtroDe(sqlite3_context* ctx, sqlite3_value* valor)
{
    if (auto* f = static_cast<FiltroDobrado*>(sqlite3_get_auxdata(ctx, 1)))
        return f;
    auto* f = new FiltroDobrado;
    const auto* p = sqlite3_value_text(valor);
    const int n = sqlite3_value_bytes(valor);
    Utf8 leitor{p, p + n};
    while (!leitor.acabou()) {
        const char32_t u = leitor.proximo();
        if (!marcaCombinante(u))
            f->letras.push_back(dobraLetra(u));
    }
    sqlite3_set_auxdata(ctx, 1, f, [](void* x) { delete static_cast<FiltroDobrado*>(x); });
    return static_cast<FiltroDobrado*>(sqlite3_get_auxdata(ctx, 1));
}

// The next letter of UTF-8 text, folded, combining accents skipped; false at the end.
// ASCII bytes take the short way.
inline bool proximaLetra(const unsigned char*& p, const unsigned char* fim, char32_t& letra)
{
    while (p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            letra = c >= 'A' && c <= 'Z' ? c + 32u : c;
            return true;
        }
        Utf8 leitor{p, fim};
        const char32_t u = leitor.proximo();
        p = leitor.p;
        if (!marcaCombinante(u)) {
            letra = dobra(u);
            return true;
        }
    }
    return false;
}

bool contemDobrado(const unsigned char* p, const unsigned char* fim, const std::vector<char32_t>& filtro,
                   bool prefixo)
{
    if (filtro.empty())
        return true;
    const char32_t primeira = filtro.front();
    const size_t n = filtro.size();
    char32_t letra = 0;
    while (proximaLetra(p, fim, letra)) {
        if (letra == primeira) {
            const unsigned char* q = p;
            size_t i = 1;
            char32_t outra = 0;
            while (i < n && proximaLetra(q, fim, outra) && outra == filtro[i])
                ++i;
            if (i == n)
                return true;
        }
        if (prefixo)
            return false;
    }
    return false;
}

template <bool Prefixo>
void funcaoFiltro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const FiltroDobrado* filtro = filtroDe(ctx, argv[1]);
    if (!filtro) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const auto* texto = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    sqlite3_result_int(ctx, contemDobrado(texto, texto + n, filtro->letras, Prefixo) ? 1 : 0);
}

} // namespace

bool registaFuncoesTexto(const QSqlDatabase& db)
{
    if (tipoDe(db) != TipoBD::SQLite)
        return true;
    if (!db.isOpen())
        return false;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle)
        return false;
    int opcoes = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_INNOCUOUS
    opcoes |= SQLITE_INNOCUOUS;
#endif
    return sqlite3_create_function_v2(handle, "ovintra_contem", 2, opcoes, nullptr, &funcaoFiltro<false>, nullptr,
                                      nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(handle, "ovintra_comeca", 2, opcoes, nullptr, &funcaoFiltro<true>, nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
}

QString padraoLikeLiteral(TipoBD tipo, const QString& texto, bool prefixo)
{
    QString p = padraoLike(texto, !prefixo, true);
    // SQL Server also reads [...] as a set of characters.
    if (tipo == TipoBD::SQLServer)
        p.replace(QLatin1Char('['), QStringLiteral("!["));
    return p;
}

QString condicaoTexto(TipoBD tipo, const QString& expressao, const QString& texto, bool prefixo,
                      QVariantList& valores)
{
    switch (tipo) {
    case TipoBD::SQLite:
        valores << texto;
        return QStringLiteral("%1(%2, ?) = 1")
            .arg(prefixo ? QStringLiteral("ovintra_comeca") : QStringLiteral("ovintra_contem"), expressao);
    case TipoBD::MySQL:
        valores << padraoLikeLiteral(tipo, texto, prefixo);
        return QStringLiteral("CONVERT(%1 USING utf8mb4) COLLATE %2 LIKE ?").arg(expressao, colacao(tipo))
            + clausulaEscape();
    case TipoBD::SQLServer:
        valores << padraoLikeLiteral(tipo, texto, prefixo);
        return QStringLiteral("CAST(%1 AS NVARCHAR(4000)) COLLATE %2 LIKE ?").arg(expressao, colacao(tipo))
            + clausulaEscape();
    }
    return {};
}

QString blocoLinhas(TipoBD tipo, qint64 inicio, int quantidade, bool temOrdem, QVariantList& valores)
{
    if (tipo == TipoBD::SQLServer) {
        valores << inicio << quantidade;
        return (temOrdem ? QString() : QStringLiteral(" ORDER BY (SELECT NULL)"))
            + QStringLiteral(" OFFSET ? ROWS FETCH NEXT ? ROWS ONLY");
    }
    valores << quantidade << inicio;
    return QStringLiteral(" LIMIT ? OFFSET ?");
}

} // namespace Dialecto
