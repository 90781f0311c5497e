/*
 * Tells a test how many desks have reached their write, from the dialect layer's own count on
 * SQLite and from the server's process list elsewhere, narrowed to the session ids the caller
 * gives.
 */
#include "support/NaEscrita.h"

#include "support/BaseDados.h"

#include "data/DialectoExecucao.h"

#include <QStringList>

namespace testsupport {

qint64 sessaoServidor(QSqlDatabase db)
{
    if (Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite)
        return -1;
    return valor(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
}

int naEscrita(QSqlDatabase db, const QList<qint64>& sessoes)
{
    if (Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite)
        return Dialecto::escritasNaVez(db);
    // The -1 keeps the IN list valid SQL when sessoes is empty; sessions 7 and 9 give "-1, 7, 9".
    QStringList ids{QStringLiteral("-1")};
    for (const qint64 s : sessoes)
        ids << QString::number(s);
    // A statement sent with the beginning of its transaction (Dialecto::Transacao) is read with it.
    return conta(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (%1) AND COMMAND = "
                                    "'Query' AND (INFO LIKE '%FOR UPDATE' OR INFO LIKE '%LOCK IN SHARE MODE' OR INFO LIKE "
                                    "'UPDATE %' OR INFO LIKE 'START TRANSACTION; UPDATE %')")
                         .arg(ids.join(QStringLiteral(", "))));
}

} // namespace testsupport
