#include "platform/relatorios/LexicoSql.h"

#include <QRegularExpression>
#include <QSet>

namespace Relatorios {

namespace {

// A statement as the rules read it: its own text with quoted texts and names blanked out and
// comments removed.
struct Leitura {
    QString texto;
    bool executavel = false;   // an executable comment: /*! ... */ or /*M! ... */
    bool aberto = false;       // a quote or comment runs to the end of the statement
};

bool brancoOuControlo(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20;
}

Leitura le(const QString& sql, const RegrasSql& r)
{
    Leitura l;
    l.texto.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const QChar seg = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
            || (c == QLatin1Char('[') && r.parentesesRectos)) {
            const QChar fim = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int inicio = i;
            // Square brackets double their closing one; quotes double themselves.
            const bool escapa = r.barraEscapa && c != QLatin1Char('`') && c != QLatin1Char('[');
            const bool dobra = c != QLatin1Char('[') || r.comentariosAninhados;
            bool fechado = false;
            for (++i; i < n; ++i) {
                const QChar d = sql.at(i);
                if (escapa && d == QLatin1Char('\\')) {
                    ++i;
                    continue;
                }
                if (d == fim) {
                    if (dobra && i + 1 < n && sql.at(i + 1) == fim) {
                        ++i;
                        continue;
                    }
                    fechado = true;
                    break;
                }
            }
            if (!fechado)
                l.aberto = true;
            // A quoted name is still a name: `SLEEP`(1) calls the function on some servers, and
            // "mysql".user names another database. A plain word between backquotes, double quotes
            // or brackets is read as that word; anything else in quotes is a text.
            const QString dentro = sql.mid(inicio + 1, i - inicio - 1);
            static const QRegularExpression simples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
            if (c != QLatin1Char('\'') && fechado && simples.match(dentro).hasMatch())
                l.texto += QLatin1Char(' ') + dentro + QLatin1Char(' ');
            else
                l.texto += QLatin1String(" x ");
        } else if (c == QLatin1Char('-') && seg == QLatin1Char('-')
                   && (!r.tracoComEspaco || i + 2 >= n || brancoOuControlo(sql.at(i + 2)))) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            l.texto += QLatin1Char(' ');
        } else if (c == QLatin1Char('#') && r.cardinalComenta) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            l.texto += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && seg == QLatin1Char('*')) {
            const QStringView resto = QStringView(sql).mid(i + 2);
            if (resto.startsWith(QLatin1Char('!')) || resto.startsWith(QLatin1String("M!"), Qt::CaseInsensitive))
                l.executavel = true;
            int nivel = 1;
            for (i += 2; i < n && nivel > 0; ++i) {
                if (sql.at(i) == QLatin1Char('*') && i + 1 < n && sql.at(i + 1) == QLatin1Char('/')) {
                    --nivel;
                    ++i;
                } else if (r.comentariosAninhados && sql.at(i) == QLatin1Char('/') && i + 1 < n
                           && sql.at(i + 1) == QLatin1Char('*')) {
                    ++nivel;
                    ++i;
                }
            }
            --i;
            if (nivel > 0)
                l.aberto = true;
            l.texto += QLatin1Char(' ');
        } else {
            l.texto += c;
        }
    }
    return l;
}

bool falha(QString* motivo, const QString& m)
{
    if (motivo)
        *motivo = m;
    return false;
}

// What a layout's statement may call: functions that only compute a value from their
// arguments, on any of the databases, and the words that are followed by a parenthesis in a
// plain SELECT. Anything else followed by "(" is refused, whatever its case or quotes: a server
// has functions that read files, sleep, lock or reach other machines, and more come with
// each version.
const QSet<QString>& chamadasPermitidas()
{
    static const QSet<QString> s = [] {
        QSet<QString> r;
        for (const char* w : {
                 // words of the statement itself
                 "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "ON", "AS", "USING", "JOIN",
                 "UNION", "ALL", "ANY", "SOME", "DISTINCT", "INTERSECT", "EXCEPT", "CASE", "WHEN", "THEN", "ELSE",
                 "BY", "HAVING", "WITH", "RECURSIVE", "LIKE", "IS", "BETWEEN", "OVER", "FILTER", "WITHIN",
                 "PARTITION", "ORDER", "GROUP", "LIMIT", "OFFSET", "ROW", "ROWS", "INTERVAL", "TOP", "ESCAPE",
                 "COLLATE", "NULL", "VALUES",
                 // aggregates and windows
                 "COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT", "STRING_AGG", "STDDEV", "STDEV",
                 "VARIANCE", "VAR", "ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE", "LAG", "LEAD", "FIRST_VALUE",
                 "LAST_VALUE", "NTH_VALUE", "PERCENT_RANK", "CUME_DIST",
                 // nulls, choices and types
                 "COALESCE", "IFNULL", "ISNULL", "NULLIF", "IIF", "IF", "CHOOSE", "NVL", "CAST", "CONVERT",
                 "TRY_CAST", "TRY_CONVERT", "DECIMAL", "NUMERIC", "CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "INT",
                 "INTEGER", "BIGINT", "SMALLINT", "FLOAT", "DOUBLE", "REAL", "MONEY", "DATETIME2", "BINARY",
                 "VARBINARY", "TEXT", "SIGNED", "UNSIGNED", "TYPEOF", "ISNUMERIC",
                 // text
                 "LENGTH", "LEN", "CHAR_LENGTH", "CHARACTER_LENGTH", "OCTET_LENGTH", "UPPER", "LOWER", "UCASE",
                 "LCASE", "TRIM", "LTRIM", "RTRIM", "SUBSTR", "SUBSTRING", "SUBSTRING_INDEX", "LEFT", "RIGHT",
                 "REPLACE", "CONCAT", "CONCAT_WS", "INSTR", "LOCATE", "POSITION", "CHARINDEX", "PATINDEX", "LPAD",
                 "RPAD", "REVERSE", "SPACE", "REPEAT", "REPLICATE", "STUFF", "FORMAT", "PRINTF", "STR", "ASCII",
                 "UNICODE", "FIELD", "ELT", "HEX", "QUOTE", "GLOB",
                 // numbers
                 "ABS", "ROUND", "CEIL", "CEILING", "FLOOR", "MOD", "POWER", "POW", "SQRT", "SIGN", "EXP", "LN",
                 "LOG", "LOG10", "LOG2", "PI", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "ATAN2", "DEGREES",
                 "RADIANS", "GREATEST", "LEAST",
                 // dates
                 "DATE", "TIME", "DATETIME", "JULIANDAY", "STRFTIME", "UNIXEPOCH", "NOW", "CURDATE", "CURTIME",
                 "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "GETDATE", "SYSDATE", "YEAR", "MONTH", "DAY",
                 "DAYOFMONTH", "DAYOFWEEK", "DAYOFYEAR", "WEEK", "WEEKDAY", "WEEKOFYEAR", "YEARWEEK", "HOUR",
                 "MINUTE", "SECOND", "QUARTER", "DATE_FORMAT", "DATE_ADD", "DATE_SUB", "ADDDATE", "SUBDATE",
                 "DATEDIFF", "TIMESTAMPDIFF", "TIMESTAMPADD", "DATEADD", "DATEPART", "DATENAME", "EXTRACT",
                 "LAST_DAY", "MAKEDATE", "STR_TO_DATE", "EOMONTH", "DATEFROMPARTS", "MONTHNAME", "DAYNAME",
                 "TO_DAYS", "FROM_DAYS"})
            r.insert(QString::fromLatin1(w));
        return r;
    }();
    return s;
}

} // namespace

QList<RegrasSql> todasAsRegras()
{
    QList<RegrasSql> r;
    for (int k = 0; k < 32; ++k)
        r.append({bool(k & 1), bool(k & 2), bool(k & 4), bool(k & 8), bool(k & 16)});
    return r;
}

namespace {

// The rules' judgement of a statement as one set of rules read it.
bool confere(const Leitura& l, QString* motivo)
{
    if (l.executavel)
        return falha(motivo, QString::fromUtf8("a instrução contém um comentário executável"));
    if (l.aberto)
        return falha(motivo, QString::fromUtf8("a instrução tem um texto ou comentário por fechar"));
    QString s = l.texto.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    if (s.contains(QLatin1Char(';')))
        return falha(motivo, QString::fromUtf8("mais de uma instrução"));
    static const QRegularExpression palavra(QStringLiteral("[A-Za-z_]+"));
    static const QSet<QString> proibidas = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("DROP"),
        QStringLiteral("ALTER"), QStringLiteral("CREATE"), QStringLiteral("TRUNCATE"), QStringLiteral("RENAME"),
        QStringLiteral("ATTACH"), QStringLiteral("DETACH"), QStringLiteral("PRAGMA"), QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("DENY"),
        QStringLiteral("MERGE"), QStringLiteral("CALL"), QStringLiteral("INTO"), QStringLiteral("LOCK"),
        QStringLiteral("VACUUM"), QStringLiteral("OUTFILE"), QStringLiteral("DUMPFILE"), QStringLiteral("LOAD_FILE"),
        QStringLiteral("SLEEP"), QStringLiteral("BENCHMARK"), QStringLiteral("OPENROWSET"), QStringLiteral("OPENQUERY"),
        QStringLiteral("OPENDATASOURCE"), QStringLiteral("SHUTDOWN"), QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("BEGIN"), QStringLiteral("DECLARE"),
        QStringLiteral("PREPARE"), QStringLiteral("DEALLOCATE"), QStringLiteral("HANDLER"), QStringLiteral("KILL"),
        QStringLiteral("FLUSH"), QStringLiteral("PURGE"), QStringLiteral("BACKUP"), QStringLiteral("RESTORE"),
        QStringLiteral("DBCC"), QStringLiteral("BULK"), QStringLiteral("WAITFOR"), QStringLiteral("RECONFIGURE"),
        QStringLiteral("GET_LOCK"), QStringLiteral("NEXTVAL"), QStringLiteral("SETVAL"),
        QStringLiteral("LOAD_EXTENSION"), QStringLiteral("READFILE"), QStringLiteral("WRITEFILE"),
        QStringLiteral("FTS3_TOKENIZER")};
    auto it = palavra.globalMatch(s);
    bool primeira = true;
    while (it.hasNext()) {
        const QString w = it.next().captured(0).toUpper();
        if (primeira) {
            if (w != QLatin1String("SELECT") && w != QLatin1String("WITH"))
                return falha(motivo, QString::fromUtf8("a instrução não é um SELECT"));
            primeira = false;
        }
        if (proibidas.contains(w) || w.startsWith(QLatin1String("XP_")))
            return falha(motivo, QString::fromUtf8("a instrução contém ") + w);
        if (w == QLatin1String("UPDLOCK") || w == QLatin1String("XLOCK") || w == QLatin1String("HOLDLOCK"))
            return falha(motivo, QString::fromUtf8("a instrução pede bloqueios"));
    }
    if (primeira)
        return falha(motivo, QString::fromUtf8("instrução vazia"));

    // Names of the statement's own WITH tables that carry a list of columns: "r(n) AS (".
    // Each name tried from its first letter only: a match begun inside a long word would read the
    // rest of it again at each of its letters.
    static const QRegularExpression tabelaWith(
        QStringLiteral("(?<![A-Za-z0-9_$])([A-Za-z_][A-Za-z0-9_$]*)\\s*\\([^()]*\\)\\s*AS\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    QSet<qsizetype> declaradas;
    for (auto t = tabelaWith.globalMatch(s); t.hasNext();)
        declaradas.insert(t.next().capturedStart(1));
    static const QRegularExpression chamada(QStringLiteral("(?<![A-Za-z0-9_$])([A-Za-z_][A-Za-z0-9_$]*)\\s*\\("));
    for (auto c = chamada.globalMatch(s); c.hasNext();) {
        const auto m = c.next();
        // A name right after a dot is a qualified call (a database's stored function).
        qsizetype antes = m.capturedStart(1);
        while (antes > 0 && brancoOuControlo(s.at(antes - 1)))
            --antes;
        const bool qualificada = antes > 0 && s.at(antes - 1) == QLatin1Char('.');
        if (declaradas.contains(m.capturedStart(1)) && !qualificada)
            continue;
        if (qualificada || !chamadasPermitidas().contains(m.captured(1).toUpper()))
            return falha(motivo, QString::fromUtf8("a instrução chama a função %1, que um formato não pode usar")
                                     .arg(m.captured(1)));
    }
    return true;
}

} // namespace

bool sqlSomenteLeitura(const QString& sql, const RegrasSql& regras, QString* motivo)
{
    return confere(le(sql, regras), motivo);
}

// The sets of rules mostly read a statement alike: a reading met already is judged once.
bool sqlSomenteLeitura(const QString& sql, QString* motivo)
{
    QSet<QString> julgadas;
    for (const RegrasSql& r : todasAsRegras()) {
        Leitura l = le(sql, r);
        const bool simples = !l.executavel && !l.aberto;
        if (simples && julgadas.contains(l.texto))
            continue;
        if (!confere(l, motivo))
            return false;
        if (simples)
            julgadas.insert(std::move(l.texto));
    }
    return true;
}

QStringList qualificadoresSql(const QString& sql)
{
    static const QRegularExpression nome(
        QStringLiteral("(?<![A-Za-z0-9_$.])([A-Za-z_][A-Za-z0-9_$]*)\\s*\\.\\s*[A-Za-z_]"));
    // The names met, case folded: a look-up each, whatever the number of names.
    QStringList r;
    QSet<QString> vistos, lidas;
    for (const RegrasSql& regras : todasAsRegras()) {
        // A reading met already gives the same names.
        QString texto = le(sql, regras).texto;
        if (lidas.contains(texto))
            continue;
        for (auto it = nome.globalMatch(texto); it.hasNext();) {
            const QString n = it.next().captured(1);
            if (!vistos.contains(n.toCaseFolded())) {
                vistos.insert(n.toCaseFolded());
                r << n;
            }
        }
        lidas.insert(std::move(texto));
    }
    return r;
}

QStringList parametrosSql(const QString& sql, const RegrasSql& regras)
{
    static const QRegularExpression nome(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList r;
    QSet<QString> vistos;
    auto it = nome.globalMatch(le(sql, regras).texto);
    while (it.hasNext()) {
        const QString n = it.next().captured(1);
        if (!vistos.contains(n)) {
            vistos.insert(n);
            r << n;
        }
    }
    return r;
}

} // namespace Relatorios
