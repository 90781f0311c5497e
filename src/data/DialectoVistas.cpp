#include "data/DialectoVistas.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace Dialecto {

namespace {

// The texts of the first column of every row, or the failure.
ResultadoDe<QStringList> textosDe(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// The SELECT of a whole "CREATE VIEW name [(columns)] AS select" statement.
QString semCriacao(const QString& instrucao)
{
    static const QRegularExpression cabeca(
        QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+(?:REPLACE|ALTER)\\s+)?(?:TEMP(?:ORARY)?\\s+)?VIEW\\s+"
                       "(?:IF\\s+NOT\\s+EXISTS\\s+)?"
                       "(?:\"(?:[^\"]|\"\")*\"|`(?:[^`]|``)*`|\\[[^\\]]*\\]|[^\\s(]+)"
                       "(?:\\s*\\.\\s*(?:\"(?:[^\"]|\"\")*\"|`(?:[^`]|``)*`|\\[[^\\]]*\\]|[^\\s(]+))?"
                       "\\s*(?:\\([^)]*\\)\\s*)?AS\\s"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = cabeca.match(instrucao);
    return m.hasMatch() ? instrucao.mid(m.capturedEnd()) : instrucao;
}

// MySQL's own writing of a view's SELECT with each quote inside a text doubled rather than
// escaped: the server writes 'O\'Neil' for the 'O''Neil' the user typed, which only an engine
// that escapes with a backslash reads as one text. Both forms mean the same to MySQL; the
// doubled one is read alike by every engine (the check of a query, which a restore and the
// query window apply to it, refuses a text whose readings differ). Every other escape stays.
QString aspasDobradas(const QString& select)
{
    QString r;
    r.reserve(select.size());
    const qsizetype n = select.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = select.at(i);
        r += c;
        if (c == QLatin1Char('`')) {   // a name: its quotes are its own
            for (++i; i < n; ++i) {
                r += select.at(i);
                if (select.at(i) == QLatin1Char('`')) {
                    if (i + 1 < n && select.at(i + 1) == QLatin1Char('`')) {
                        r += select.at(++i);
                        continue;
                    }
                    break;
                }
            }
        } else if (c == QLatin1Char('\'')) {
            for (++i; i < n; ++i) {
                const QChar d = select.at(i);
                if (d == QLatin1Char('\\') && i + 1 < n) {
                    const QChar e = select.at(++i);
                    if (e == QLatin1Char('\'')) {
                        r += QLatin1String("''");
                    } else {
                        r += d;
                        r += e;
                    }
                    continue;
                }
                r += d;
                if (d == QLatin1Char('\'')) {
                    if (i + 1 < n && select.at(i + 1) == QLatin1Char('\'')) {
                        r += select.at(++i);
                        continue;
                    }
                    break;
                }
            }
        }
    }
    return r;
}

} // namespace

ResultadoDe<QStringList> vistas(const QSqlDatabase& db)
{
    switch (tipoDe(db)) {
    case TipoBD::SQLite:
        return textosDe(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
    case TipoBD::MySQL:
        return textosDe(db, QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS "
                                           "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
    case TipoBD::SQLServer:
        return textosDe(db, QStringLiteral("SELECT name FROM sys.views ORDER BY name"));
    }
    return QStringList();
}

ResultadoDe<bool> nomeOcupado(const QSqlDatabase& db, const QString& nome, QString* existente)
{
    ResultadoDe<QStringList> r;
    switch (tipoDe(db)) {
    case TipoBD::SQLite:
        r = textosDe(db,
                     QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                    "AND UPPER(name) = UPPER(?)"),
                     {nome});
        break;
    case TipoBD::MySQL:
        r = textosDe(db,
                     QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                    "WHERE TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = UPPER(?)"),
                     {nome});
        break;
    case TipoBD::SQLServer:
        r = textosDe(db,
                     QStringLiteral("SELECT name FROM sys.objects WHERE type IN ('U', 'V') AND UPPER(name) = UPPER(?)"),
                     {nome});
        break;
    }
    if (!r)
        return static_cast<Resultado>(r);
    // UPPER of SQLite folds ASCII letters only: the comparison is made here again.
    for (const QString& n : *r)
        if (n.compare(nome, Qt::CaseInsensitive) == 0) {
            if (existente)
                *existente = n;
            return true;
        }
    return false;
}

ResultadoDe<QString> definicaoVista(const QSqlDatabase& db, const QString& vista, const QString& outraBase)
{
    ResultadoDe<QStringList> r;
    switch (tipoDe(db)) {
    case TipoBD::SQLite:
        r = textosDe(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"), {vista});
        break;
    case TipoBD::MySQL:
        r = outraBase.isEmpty() ? textosDe(db,
                                           QStringLiteral("SELECT VIEW_DEFINITION FROM information_schema.VIEWS "
                                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                                           {vista})
                                : textosDe(db,
                                           QStringLiteral("SELECT VIEW_DEFINITION FROM information_schema.VIEWS "
                                                          "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"),
                                           {outraBase, vista});
        break;
    case TipoBD::SQLServer:
        r = textosDe(db, QStringLiteral("SELECT OBJECT_DEFINITION(OBJECT_ID(?))"), {citaNomeLido(TipoBD::SQLServer, vista)});
        break;
    }
    if (!r)
        return static_cast<Resultado>(r);
    if (r->isEmpty())
        return QString();
    QString s = r->first();
    if (tipoDe(db) == TipoBD::MySQL) {
        // The server writes `base`.`tabela`.`coluna`: the company's own database goes.
        QString base = outraBase.isEmpty() ? db.databaseName() : outraBase;
        base.replace(QLatin1Char('`'), QStringLiteral("``"));
        s.remove(QLatin1Char('`') + base + QStringLiteral("`."));
        return aspasDobradas(s);
    }
    return semCriacao(s);
}

QString sqlCriaVista(TipoBD tipo, const QString& nomeCitado, const QString& select, bool substitui)
{
    QString cria = QStringLiteral("CREATE VIEW ");
    // On MySQL a view reads with the rights of whoever reads it, never with its maker's (the
    // program's own account, which reaches every company and the main database).
    if (tipo == TipoBD::MySQL)
        cria = substitui ? QStringLiteral("CREATE OR REPLACE SQL SECURITY INVOKER VIEW ")
                         : QStringLiteral("CREATE SQL SECURITY INVOKER VIEW ");
    else if (substitui && tipo == TipoBD::SQLServer)
        cria = QStringLiteral("CREATE OR ALTER VIEW ");
    return cria + nomeCitado + QStringLiteral(" AS ") + select;
}

QString sqlApagaVista(TipoBD, const QString& nomeCitado)
{
    return QStringLiteral("DROP VIEW ") + nomeCitado;
}

bool vistasEmTransaccao(TipoBD tipo)
{
    return tipo != TipoBD::MySQL;
}

QString blocoLinhasNomeado(TipoBD tipo, bool temOrdem)
{
    if (tipo == TipoBD::SQLServer)
        return (temOrdem ? QString() : QStringLiteral(" ORDER BY (SELECT NULL)"))
            + QStringLiteral(" OFFSET :inicio ROWS FETCH NEXT :quantidade ROWS ONLY");
    return QStringLiteral(" LIMIT :quantidade OFFSET :inicio");
}

} // namespace Dialecto
