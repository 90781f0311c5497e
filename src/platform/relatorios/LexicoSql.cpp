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

} // namespace

QList<RegrasSql> todasAsRegras()
{
    QList<RegrasSql> r;
    for (int k = 0; k < 32; ++k)
        r.append({bool(k & 1), bool(k & 2), bool(k & 4), bool(k & 8), bool(k & 16)});
    return r;
}

bool sqlSomenteLeitura(const QString& sql, const RegrasSql& regras, QString* motivo)
{
    const Leitura l = le(sql, regras);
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
    return true;
}

bool sqlSomenteLeitura(const QString& sql, QString* motivo)
{
    for (const RegrasSql& r : todasAsRegras())
        if (!sqlSomenteLeitura(sql, r, motivo))
            return false;
    return true;
}

QStringList parametrosSql(const QString& sql, const RegrasSql& regras)
{
    static const QRegularExpression nome(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList r;
    auto it = nome.globalMatch(le(sql, regras).texto);
    while (it.hasNext()) {
        const QString n = it.next().captured(1);
        if (!r.contains(n, Qt::CaseInsensitive))
            r << n;
    }
    return r;
}

} // namespace Relatorios
