/*
 * Builds SQL text for SQLite, MySQL and SQL Server; nothing here runs a statement. Callers choose
 * the kind with TipoBD and splice the returned fragments into their own statements. Expressions,
 * table and column names go into the text exactly as given, so names from outside have to pass
 * identificadorValido first. condicaoTexto and blocoLinhas also append to the caller's list of
 * values, so fragments must be joined in the order their functions were called, or the values bind
 * to the wrong placeholders. The LIKE helpers depend on one another: padraoLike escapes with the
 * character that clausulaEscape declares.
 */
#include "data/DialectoInstrucoes.h"

#include "data/DialectoColacao.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>

namespace Dialecto {

QString primeiras(TipoBD tipo, const QString& select, int n)
{
    // The limit goes at the very end, so the statement must not already end in a LIMIT, a locking
    // clause or a semicolon.
    if (tipo != TipoBD::SQLServer)
        return select + QStringLiteral(" LIMIT %1").arg(n);
    // DISTINCT belongs to the match because SQL Server wants TOP after it: "SELECT DISTINCT a FROM
    // t" with n = 5 becomes "SELECT DISTINCT TOP 5 a FROM t".
    static const QRegularExpression inicio(QStringLiteral("^\\s*SELECT(\\s+DISTINCT)?\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = inicio.match(select);
    // A text that does not begin with SELECT, such as one opening with WITH, comes back unchanged
    // and therefore without a limit.
    if (!m.hasMatch())
        return select;
    return select.left(m.capturedEnd()) + QStringLiteral("TOP %1 ").arg(n) + select.mid(m.capturedEnd());
}

QString seNulo(TipoBD tipo, const QString& expr, const QString& alternativa)
{
    // The three texts go through one arg call, which replaces them in a single pass, so a "%2"
    // inside expr is not taken for a place marker.
    return QStringLiteral("%1(%2, %3)")
        .arg(tipo == TipoBD::SQLServer ? QStringLiteral("ISNULL") : QStringLiteral("IFNULL"), expr, alternativa);
}

QString primeiroNaoNulo(TipoBD, const QStringList& expressoes)
{
    return QStringLiteral("COALESCE(") + expressoes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// In all three forms a Null part makes the whole result Null, so parts that may be Null need
// seNulo first. On SQL Server "+" adds numbers, so numeric parts need comoTexto.
QString concatena(TipoBD tipo, const QStringList& partes)
{
    switch (tipo) {
    case TipoBD::SQLite: return QLatin1Char('(') + partes.join(QStringLiteral(" || ")) + QLatin1Char(')');
    case TipoBD::MySQL: return QStringLiteral("CONCAT(") + partes.join(QStringLiteral(", ")) + QLatin1Char(')');
    case TipoBD::SQLServer: return QLatin1Char('(') + partes.join(QStringLiteral(" + ")) + QLatin1Char(')');
    }
    return {};
}

QString esquerda(TipoBD tipo, const QString& expr, int n)
{
    if (tipo == TipoBD::SQLite)
        return QStringLiteral("substr(%1, 1, %2)").arg(expr).arg(n);
    return QStringLiteral("LEFT(%1, %2)").arg(expr).arg(n);
}

QString ano(TipoBD tipo, const QString& expr)
{
    // strftime gives text; the cast makes it a number comparable with what YEAR returns on the
    // servers.
    if (tipo == TipoBD::SQLite)
        return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(expr);
    return QStringLiteral("YEAR(%1)").arg(expr);
}

QString mes(TipoBD tipo, const QString& expr)
{
    // The cast also drops the leading zero: March is '03' from strftime and 3 after it, as MONTH
    // gives.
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
        // PATINDEX finds the first character that is not a digit, and LEFT keeps what stands
        // before it: "15/A" gives position 3, so two characters. The added 'x' guarantees a match
        // for a text of digits alone; without it "15" would give position 0 and a length of -1.
        return QStringLiteral("TRY_CAST(LEFT(LTRIM(%1), PATINDEX('%[^0-9]%', LTRIM(%1) + 'x') - 1) AS FLOAT)").arg(expr);
    }
    return expr;
}

QString textoExacto(TipoBD tipo, const QString& expr)
{
    switch (tipo) {
    case TipoBD::SQLite: return expr;
    case TipoBD::MySQL: return QStringLiteral("CAST(%1 AS BINARY)").arg(expr);
    // 510 bytes hold 255 NVARCHAR characters at two bytes each, the same length comoTexto casts
    // to.
    case TipoBD::SQLServer: return QStringLiteral("CAST(%1 AS VARBINARY(510))").arg(expr);
    }
    return expr;
}

QString semIndice(TipoBD tipo, const QString& expr)
{
    // The plus also takes away the column's affinity in SQLite, so the value compared with it
    // should already have the type the column stores. It applies to the first operand alone, hence
    // a plain column rather than a compound expression.
    return tipo == TipoBD::SQLite ? QLatin1Char('+') + expr : expr;
}

QString juncaoPelaOrdem(TipoBD tipo)
{
    return tipo == TipoBD::MySQL ? QStringLiteral("STRAIGHT_JOIN ") : QString();
}

QString indiceParaOrdem(TipoBD tipo, const QString& indice)
{
    return tipo == TipoBD::MySQL ? QStringLiteral(" FORCE INDEX (%1)").arg(indice) : QString();
}

QString comprimento(TipoBD tipo, const QString& expr)
{
    switch (tipo) {
    case TipoBD::SQLite: return QStringLiteral("LENGTH(%1)").arg(expr);
    // MySQL's LENGTH counts bytes, so an accented letter in UTF-8 would count as two; CHAR_LENGTH
    // counts characters.
    case TipoBD::MySQL: return QStringLiteral("CHAR_LENGTH(%1)").arg(expr);
    case TipoBD::SQLServer: return QStringLiteral("LEN(%1)").arg(expr);
    }
    return expr;
}

// Gives one statement with one placeholder per column, in the order of colunas, whatever the kind.
// With columns a, b and key a, SQLite gets "INSERT INTO t (a, b) VALUES (?, ?) ON CONFLICT (a) DO
// UPDATE SET b = excluded.b".
QString upsert(TipoBD tipo, const QString& tabela, const QStringList& colunas, const QStringList& chaves)
{
    QStringList marcas, naoChaves;
    for (const QString& c : colunas) {
        marcas << QStringLiteral("?");
        // Key columns stay out of the update, and the comparison ignores case because the caller
        // may spell a key differently in the two lists.
        if (!chaves.contains(c, Qt::CaseInsensitive))
            naoChaves << c;
    }
    const QString lista = colunas.join(QStringLiteral(", "));
    switch (tipo) {
    case TipoBD::SQLite: {
        QStringList sets;
        for (const QString& c : naoChaves)
            sets << QStringLiteral("%1 = excluded.%1").arg(c);
        // SQLite accepts the conflict target only when a primary key or unique index covers
        // exactly these key columns. A table made of keys alone has nothing to update, hence DO
        // NOTHING.
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO %5")
            .arg(tabela, lista, marcas.join(QStringLiteral(", ")), chaves.join(QStringLiteral(", ")),
                 sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", ")));
    }
    case TipoBD::MySQL: {
        QStringList sets;
        for (const QString& c : naoChaves)
            sets << QStringLiteral("%1 = VALUES(%1)").arg(c);
        // MySQL's clause needs at least one assignment, so with keys alone the first key is set to
        // itself, which leaves the row as it was.
        if (sets.isEmpty())
            sets << QStringLiteral("%1 = %1").arg(chaves.value(0));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON DUPLICATE KEY UPDATE %4")
            .arg(tabela, lista, marcas.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
    }
    case TipoBD::SQLServer: {
        QStringList origem, liga, sets, valores;
        for (const QString& c : colunas) {
            // The values enter once, as the named columns of the source row s; the later clauses
            // refer to s, which keeps the count of placeholders equal to the columns.
            origem << QStringLiteral("? AS %1").arg(c);
            valores << QStringLiteral("s.%1").arg(c);
        }
        for (const QString& c : chaves)
            liga << QStringLiteral("d.%1 = s.%1").arg(c);
        for (const QString& c : naoChaves)
            sets << QStringLiteral("%1 = s.%1").arg(c);
        // HOLDLOCK keeps the key's range locked from the search to the insert; without it two
        // sessions could both find no row and both try to insert it.
        QString sql = QStringLiteral("MERGE INTO %1 WITH (HOLDLOCK) AS d USING (SELECT %2) AS s ON %3")
                          .arg(tabela, origem.join(QStringLiteral(", ")), liga.join(QStringLiteral(" AND ")));
        if (!sets.isEmpty())
            sql += QStringLiteral(" WHEN MATCHED THEN UPDATE SET ") + sets.join(QStringLiteral(", "));
        // SQL Server requires the closing semicolon after MERGE.
        sql += QStringLiteral(" WHEN NOT MATCHED THEN INSERT (%1) VALUES (%2);")
                   .arg(lista, valores.join(QStringLiteral(", ")));
        return sql;
    }
    }
    return {};
}

// Two columns and two rows give "VALUES (?, ?), (?, ?)", so the caller supplies colunas.size() *
// linhas values. linhas must be at least 1, since zero leaves VALUES with nothing after it.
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

QString paraPartilhar(TipoBD tipo)
{
    // MariaDB does not know the newer FOR SHARE; this older form is read by both it and MySQL.
    return tipo == TipoBD::MySQL ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
}

QString padraoLike(const QString& texto, bool inicio, bool fim)
{
    QString r;
    r.reserve(texto.size() + 4);
    if (inicio)
        r += QLatin1Char('%');
    for (const QChar c : texto) {
        // The escape character must be escaped too, or a "!" typed by the user would swallow the
        // character after it. "50%" with fim becomes "50!%%": a literal percent sign, then the
        // wildcard.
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
    // Must name the same character padraoLike inserts. Unlike a backslash, "!" reads the same in a
    // MySQL literal whatever the SQL mode.
    return QStringLiteral(" ESCAPE '!'");
}

// ---- Identifiers --------------------------------------------------------------------------

bool identificadorValido(const QString& nome)
{
    // ^[A-Za-z_][A-Za-z0-9_]{0,63}$, character by character.
    if (nome.isEmpty() || nome.size() > 64)
        return false;
    for (qsizetype i = 0; i < nome.size(); ++i) {
        const char16_t c = nome.at(i).unicode();
        // Ranges are compared as ASCII code units, so accented letters are refused, as QChar's own
        // letter test would not do.
        const bool letra = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letra && (i == 0 || c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

QString citaIdentificador(const QSqlDatabase& db, const QString& nome)
{
    if (!identificadorValido(nome))
        return {};
    // The name was checked first, so it holds no dot that a driver could take as a separator
    // between table and field.
    if (const QSqlDriver* d = db.driver())
        return d->escapeIdentifier(nome, QSqlDriver::FieldName);
    return citaIdentificador(tipoDe(db), nome);
}

QString citaIdentificador(TipoBD tipo, const QString& nome)
{
    if (!identificadorValido(nome))
        return {};
    // No quote, backtick or bracket passes the check above, so plain wrapping needs no doubling.
    switch (tipo) {
    case TipoBD::SQLite: return QLatin1Char('"') + nome + QLatin1Char('"');
    case TipoBD::MySQL: return QLatin1Char('`') + nome + QLatin1Char('`');
    case TipoBD::SQLServer: return QLatin1Char('[') + nome + QLatin1Char(']');
    }
    return {};
}

QString literalTexto(TipoBD tipo, const QString& texto)
{
    QString t = texto;
    // MySQL reads a backslash in a literal as an escape, as its servers do by default (a server
    // set to NO_BACKSLASH_ESCAPES would read it as itself).
    if (tipo == TipoBD::MySQL) {
        // Backslashes are doubled before the NUL is replaced; the other way round, the backslash
        // of the new "\0" would be doubled as well.
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        t.replace(QChar(0), QStringLiteral("\\0"));
    }
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// ---- Lists: filters and chunks ------------------------------------------------------------

QString padraoLikeLiteral(TipoBD tipo, const QString& texto, bool prefixo)
{
    // Brackets are escaped after padraoLike has run, since it would double a "!" put in earlier.
    // "[a" as a prefix ends as "![a%".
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
        // SQLite receives the text as typed, without escapes, because a function compares it
        // instead of LIKE. That function must be registered on the connection before the statement
        // runs.
        valores << texto;
        return QStringLiteral("%1(%2, ?) = 1")
            .arg(prefixo ? QStringLiteral("ovintra_comeca") : QStringLiteral("ovintra_contem"), expressao);
    case TipoBD::MySQL:
        valores << padraoLikeLiteral(tipo, texto, prefixo);
        // A collation applies only to its own character set, so the expression is converted to
        // utf8mb4 before COLLATE.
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
        // The order of the values follows the placeholders, and differs by kind: 50 rows from row
        // 100 bind as 100, 50 here and as 50, 100 below.
        valores << inicio << quantidade;
        return (temOrdem ? QString() : QStringLiteral(" ORDER BY (SELECT NULL)"))
            + QStringLiteral(" OFFSET ? ROWS FETCH NEXT ? ROWS ONLY");
    }
    valores << quantidade << inicio;
    return QStringLiteral(" LIMIT ? OFFSET ?");
}

QString segundosAgora(TipoBD tipo)
{
    switch (tipo) {
    case TipoBD::SQLite: return QStringLiteral("CAST(strftime('%s', 'now') AS INTEGER)");
    case TipoBD::MySQL: return QStringLiteral("UNIX_TIMESTAMP()");
    // DATEDIFF returns a 32-bit integer, which seconds since 1970 outgrow in 2038; DATEDIFF_BIG
    // returns 64 bits.
    case TipoBD::SQLServer: return QStringLiteral("DATEDIFF_BIG(SECOND, '1970-01-01', SYSUTCDATETIME())");
    }
    return {};
}

} // namespace Dialecto
