/*
 * Supplies, for a given TipoBD, the lexical rules and the SQL that surround a layout's own SELECT.
 * The functions are plain choices on the kind, with no shared state and nothing executed here. An
 * empty string means that the kind has no such statement.
 */
#include "data/DialectoLayouts.h"

namespace Dialecto {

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
    // SQL Server raises an error on a rollback with no open transaction, as when a failure has
    // already ended it, hence the test.
    case TipoBD::SQLServer: return QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
    case TipoBD::SQLite: break;
    }
    return {};
}

QString sqlLimiteTempo(TipoBD tipo, int ms)
{
    // The server counts in seconds: 1500 ms becomes 1.500, the three decimals keeping single
    // milliseconds.
    if (tipo == TipoBD::MySQL && ms > 0)
        return QStringLiteral("SET SESSION max_statement_time = %1").arg(QString::number(ms / 1000.0, 'f', 3));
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
