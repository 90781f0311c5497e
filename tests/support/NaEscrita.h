// Desks at their write, for tests that queue desks behind a write another desk holds and let
// them go in a known order (a schedule, not a race of speeds).
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QtGlobal>

namespace testsupport {

// The connection's session on the server (CONNECTION_ID()); -1 on SQLite.
qint64 sessaoServidor(QSqlDatabase db);

// How many desks are at their write: on SQLite, this program's write transactions on db's file
// that wait for their turn or hold it (Dialecto::escritasNaVez); on the server, the sessions
// given running a locking statement, which waits for its lock or is about to have it (a
// transaction that waits for its first lock is not in the engine's list of transactions yet).
int naEscrita(QSqlDatabase db, const QList<qint64>& sessoes);

} // namespace testsupport
