#include "platform/relatorios/LexicoSql.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace Relatorios {

namespace {

// A statement as the rules read it: its own text with quoted texts and names blanked out and
// comments removed; and what each of its characters is to the rules (code, comment, or inside
// quotes), with where each quoted text or name begins and ends.
enum Classe : char { Codigo = 0, Comentario = 1, Citado = 2 };

struct Citacao {
    qsizetype inicio = 0;   // the opening quote
    qsizetype fim = 0;      // the closing one (the statement's length when left open)
};

struct Leitura {
    QString texto;
    QByteArray classes;        // one per character of the statement
    QList<Citacao> citacoes;   // in order
    bool executavel = false;   // an executable comment: /*! ... */ or /*M! ... */
    bool aberto = false;       // a quote or comment runs to the end of the statement
};

bool brancoOuControlo(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20;
}

// What MariaDB takes after "--" for a comment: an ASCII blank or control character. A Unicode
// space (no-break space, ideographic space, line separator...) is a character of a name there,
// and what follows it is code.
bool brancoAscii(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F;
}

// A character of a name written without quotes, as MariaDB and SQLite take it: ASCII letters,
// digits, "_" and "$", and every character past ASCII.
bool caracterDeNome(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
        || u == '$';
}

Leitura le(const QString& sql, const RegrasSql& r, bool nomesInteiros = false)
{
    Leitura l;
    l.texto.reserve(sql.size());
    const qsizetype n = sql.size();
    l.classes = QByteArray(n, char(Codigo));
    const auto marca = [&l](qsizetype de, qsizetype ate, Classe c) {
        for (qsizetype k = de; k < ate && k < l.classes.size(); ++k)
            l.classes[k] = char(c);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const QChar seg = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
            || (c == QLatin1Char('[') && r.parentesesRectos)) {
            const QChar fim = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype inicio = i;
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
            marca(inicio, i + 1, Citado);
            l.citacoes.append({inicio, std::min(i, n)});
            // A quoted name is still a name: `SLEEP`(1) calls the function on some servers, and
            // "mysql".user names another database. A plain word between backquotes, double quotes
            // or brackets is read as that word; anything else in quotes is a text.
            const QString dentro = sql.mid(inicio + 1, i - inicio - 1);
            static const QRegularExpression simples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
            if (c != QLatin1Char('\'') && fechado && simples.match(dentro).hasMatch())
                l.texto += QLatin1Char(' ') + dentro + QLatin1Char(' ');
            else if (c != QLatin1Char('\'') && fechado && nomesInteiros && !dentro.isEmpty()) {
                l.texto += QLatin1Char(' ');
                for (const QChar d : dentro)
                    l.texto += d.unicode() >= 0x80 || d.isLetterOrNumber() || d == QLatin1Char('_') || d == QLatin1Char('$') ? d : QChar(0x00a4);
                l.texto += QLatin1Char(' ');
            }
            else
                l.texto += QLatin1String(" x ");
        } else if (c == QLatin1Char('-') && seg == QLatin1Char('-')
                   && (!r.tracoComEspaco || i + 2 >= n || brancoAscii(sql.at(i + 2)))) {
            const qsizetype inicio = i;
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            marca(inicio, i, Comentario);
            l.texto += QLatin1Char(' ');
        } else if (c == QLatin1Char('#') && r.cardinalComenta) {
            const qsizetype inicio = i;
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            marca(inicio, i, Comentario);
            l.texto += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && seg == QLatin1Char('*')) {
            const qsizetype inicio = i;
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
            marca(inicio, i + 1, Comentario);
            l.texto += QLatin1Char(' ');
        } else {
            l.texto += c;
        }
    }
    return l;
}

// The reading's classes as another reading's are compared with them: a name between square
// brackets that holds only characters of names and blanks (letters, digits, "_", "$", spaces,
// characters past ASCII) is code to the rules that take no brackets, which find nothing else in
// it (no quote, no comment, no end of statement): the two readings are one there.
QByteArray classesComparadas(const QString& sql, const Leitura& l)
{
    static const QRegularExpression simples(QStringLiteral("^[0-9A-Za-z_$ \\x{80}-\\x{10FFFF}]+$"));
    QByteArray r = l.classes;
    for (const Citacao& c : l.citacoes)
        if (sql.at(c.inicio) == QLatin1Char('[') && c.fim < sql.size() && sql.at(c.fim) == QLatin1Char(']')
            && simples.match(QStringView(sql).mid(c.inicio + 1, c.fim - c.inicio - 1)).hasMatch())
            for (qsizetype k = c.inicio; k <= c.fim; ++k)
                r[k] = char(Codigo);
    return r;
}

// The control characters of the statement but line breaks and tabs, in order. The databases
// end a comment or a statement at different ones (a NUL, a lone carriage return), and none
// belongs in the code or the comments of a statement a person writes.
QList<qsizetype> controlos(const QString& sql)
{
    QList<qsizetype> r;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char16_t u = sql.at(i).unicode();
        if (u == 0x7F || (u < 0x20 && u != '\t' && u != '\n' && !(u == '\r' && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('\n'))))
            r << i;
    }
    return r;
}

// The first of them that the reading finds outside a quoted text or name, or a NUL wherever it
// is; -1 when there is none. Inside quotes every engine takes them for characters of the text
// or the name (MariaDB names a column after a text with an escape with the text itself, a
// carriage return or another control character in it, and writes that name in the query's
// SELECT), a NUL aside, which ends the text for some.
qsizetype controlo(const QString& sql, const QList<qsizetype>& posicoes, const Leitura& l)
{
    for (const qsizetype i : posicoes)
        if (sql.at(i).unicode() == 0 || l.classes.at(i) != Citado)
            return i;
    return -1;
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
    // A name as the server reads it (any character past ASCII is one of a name's), whatever it
    // begins with: only a number is no name.
    static const QRegularExpression chamada(
        QStringLiteral("(?<![0-9A-Za-z_$\\x{80}-\\x{10FFFF}])([0-9A-Za-z_$\\x{80}-\\x{10FFFF}]+)\\s*\\("));
    static const QRegularExpression numero(QStringLiteral("^[0-9]+$"));
    for (auto c = chamada.globalMatch(s); c.hasNext();) {
        const auto m = c.next();
        if (numero.match(m.captured(1)).hasMatch())
            continue;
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

namespace {

bool semControlo(const QString& sql, const QList<qsizetype>& posicoes, const Leitura& l, QString* motivo)
{
    const qsizetype c = controlo(sql, posicoes, l);
    if (c < 0)
        return true;
    return falha(motivo, QString::fromUtf8("a instrução contém um carácter de controlo (código %1)").arg(int(sql.at(c).unicode())));
}

} // namespace

QString leituraSql(const QString& sql, const RegrasSql& regras, bool nomesInteiros)
{
    return le(sql, regras, nomesInteiros).texto;
}

bool sqlSomenteLeitura(const QString& sql, const RegrasSql& regras, QString* motivo)
{
    const Leitura l = le(sql, regras);
    return semControlo(sql, controlos(sql), l, motivo) && confere(l, motivo);
}

// Every set of rules must find the same comments and quotes at the same places: a statement
// that one reads as a comment or a quoted text where another reads code is refused, whatever
// each reading would find in it. The readings mostly agree: one met already is judged once.
bool sqlSomenteLeitura(const QString& sql, QString* motivo)
{
    const QList<qsizetype> posicoes = controlos(sql);
    QSet<QString> julgadas;
    std::optional<QByteArray> classes;
    bool iguais = true;
    for (const RegrasSql& r : todasAsRegras()) {
        Leitura l = le(sql, r);
        if (!semControlo(sql, posicoes, l, motivo))
            return false;
        const bool simples = !l.executavel && !l.aberto;
        if (simples) {
            QByteArray estas = classesComparadas(sql, l);
            if (!classes)
                classes = std::move(estas);
            else
                iguais = iguais && *classes == estas;
        }
        if (simples && julgadas.contains(l.texto))
            continue;
        if (!confere(l, motivo))
            return false;
        if (simples)
            julgadas.insert(std::move(l.texto));
    }
    // Each reading passed on its own: they must also be one reading.
    if (!iguais)
        return falha(motivo, QString::fromUtf8("as bases de dados não lêem a instrução da mesma maneira: o que numa é "
                                               "comentário, texto entre aspas ou nome entre parênteses rectos é instrução "
                                               "noutra"));
    return true;
}

QStringList qualificadoresSql(const QString& sql)
{
    // The names met, case folded: a look-up each, whatever the number of names.
    QStringList r;
    QSet<QString> vistos, lidas;
    static const QRegularExpression numero(QStringLiteral("^[0-9]+$"));
    for (const RegrasSql& regras : todasAsRegras()) {
        const Leitura l = le(sql, regras);
        // A reading met already gives the same names.
        const QString chave = l.texto + QChar(0) + QString::fromLatin1(l.classes);
        if (lidas.contains(chave))
            continue;
        lidas.insert(chave);
        // The statement's names (quoted or not) and dots in order, comments and blanks left out:
        // a name followed by a dot qualifies what follows it.
        struct Ficha {
            QString nome;   // empty: a dot or another sign
            bool ponto = false;
        };
        QList<Ficha> fichas;
        qsizetype citacao = 0;
        const qsizetype n = sql.size();
        for (qsizetype i = 0; i < n;) {
            const QChar c = sql.at(i);
            const char classe = l.classes.at(i);
            if (classe == Comentario || (classe == Codigo && brancoAscii(c))) {
                ++i;
            } else if (classe == Citado) {
                while (citacao < l.citacoes.size() && l.citacoes.at(citacao).inicio < i)
                    ++citacao;
                if (citacao >= l.citacoes.size()) {
                    ++i;
                    continue;
                }
                const Citacao& q = l.citacoes.at(citacao);
                const QChar aspa = sql.at(q.inicio);
                const QChar fecho = aspa == QLatin1Char('[') ? QLatin1Char(']') : aspa;
                QString dentro = sql.mid(q.inicio + 1, q.fim - q.inicio - 1);
                dentro.replace(QString(2, fecho), QString(fecho));
                fichas.append({dentro.isEmpty() ? QStringLiteral(" ") : dentro});
                i = q.fim + 1;
            } else if (caracterDeNome(c)) {
                qsizetype j = i;
                while (j < n && l.classes.at(j) == Codigo && caracterDeNome(sql.at(j)))
                    ++j;
                const QString nome = sql.mid(i, j - i);
                // A number is no name (1.5).
                fichas.append({numero.match(nome).hasMatch() ? QString() : nome});
                i = j;
            } else {
                fichas.append({QString(), c == QLatin1Char('.')});
                ++i;
            }
        }
        for (qsizetype k = 0; k + 1 < fichas.size(); ++k) {
            const QString& nome = fichas.at(k).nome;
            if (nome.isEmpty() || !fichas.at(k + 1).ponto || vistos.contains(nome.toCaseFolded()))
                continue;
            vistos.insert(nome.toCaseFolded());
            r << nome;
        }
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
