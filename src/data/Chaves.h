// New keys of headers, lines, movements and other numbered rows: the one routine that makes
// them. A key is either a GUID text made by the program (never by the server), or the highest
// key of the table plus one, read with the end of the table locked inside the caller's write
// transaction. An insert that still clashes on its key (a row stored meanwhile by a writer that
// took no lock) is tried again with a new key a bounded number of times, then reported.
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

namespace Chaves {

// A new GUID key in the one text form the key columns hold:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString novoGuid();

// A new key for a row of the table, in its key column. guid: a new GUID text. Otherwise the
// highest key plus one (1 for an empty table), read with the end of the table locked (a
// locking read on the servers, which also sees the latest committed key; on SQLite the
// caller's immediate transaction holds the whole file), so that a second writer waits for the
// first to end instead of taking the same number. Call it inside the write transaction that
// stores the row (Dialecto::Transacao); outside one (a code proposed before the save) it is a
// plain read, which neither waits for nor is aborted by another desk's write. Table and column
// must be valid identifiers.
ResultadoDe<QVariant> nova(QSqlDatabase db, const QString& tabela, const QString& coluna, bool guid);

// The key form of a company database, as its own tables have it: true when the document
// headers' key (vrelcabstk.CHAVE_CABECALHO) is a text column (GUID keys), false when it is a
// number. The company's keys take that form whatever a desk's configuration says. A failure,
// in Portuguese (the database's words in the log), when the table cannot be read or lacks the
// column.
ResultadoDe<bool> chavesGuidDaBase(QSqlDatabase db);

// How many times an insert is run with a new key while its key clashes.
inline constexpr int kTentativas = 20;

// Runs an insert that takes a new key of the table: the key is taken (nova), insere runs with
// it, and while insere fails on a key clash (Resultado::chaveDuplicada) another key is taken,
// beyond the one that clashed, and insere runs again, up to kTentativas runs in all; the last
// clash is then returned. Any other failure returns at once. chave (when given) gets the key
// the row was stored with. primeira: the key to try first instead of reading the highest one,
// when the caller knows it is beyond every key (the next number after a key this transaction
// has just stored under the lock of nova).
Resultado insereComNovaChave(QSqlDatabase db, const QString& tabela, const QString& coluna, bool guid,
                             const std::function<Resultado(const QVariant& chave)>& insere, QVariant* chave = nullptr,
                             const QVariant& primeira = {});

} // namespace Chaves
