// New keys of headers, lines, movements and other numbered rows: the one routine that makes
// them. A key is either a GUID text made by the program (never by the server), or a number: on
// MySQL the document headers' and the current-account movements' from a counter of the server's
// own (sequencias), which no transaction holds, so that two desks saving two customers' documents
// never wait for each other's key, and on a Galera cluster each node gives numbers of its own;
// any other, the highest key of the table plus one, read with the end of the table locked inside
// the caller's write transaction. An insert that still clashes on its key (a row stored meanwhile
// by a writer that took no key here) is tried again with a new key a bounded number of times,
// then reported.
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QString>
#include <QList>
#include <QVariant>
#include <functional>

namespace Chaves {

// A new GUID key in the one text form the key columns hold:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString novoGuid();

// A new key for a row of the table, in its key column. guid: a new GUID text. A table numbered
// by the server (numeradaPeloServidor): the next value of its counter, never a key a row holds
// (the counter moved past the table's highest key when behind it). Otherwise the highest key
// plus one (1 for an empty table), read with the end of the table locked (a locking read on the
// servers, which also sees the latest committed key; on SQLite the caller's immediate transaction
// holds the whole file), so that a second writer waits for the first to end instead of taking
// the same number. Call it inside the write transaction that stores the row
// (Dialecto::Transacao); outside one (a code proposed before the save) it is a plain read, which
// neither waits for nor is aborted by another desk's write, and takes nothing from a counter.
// Table and column must be valid identifiers.
ResultadoDe<QVariant> nova(QSqlDatabase db, const QString& tabela, const QString& coluna, bool guid);

// A table whose number keys the server gives from a counter: a program table of its own
// (contador: one auto-numbered column, named as the key column), empty, whose AUTO_INCREMENT no
// transaction holds beyond its insert. Each key taken is its row, removed again in the same
// transaction; a counter the cluster's nodes share gives each node numbers of its own
// (auto_increment_offset), so two nodes never take one key. A counter behind its table's keys
// (an upgrade made it empty beside the company's rows, a restore brought rows a backup of
// another kind gave no counter for, a row was stored outside the program) is moved past them by
// the first key taken (nova).
struct Sequencia {
    const char* tabela;
    const char* coluna;
    const char* contador;
};
const QList<Sequencia>& sequencias();
// Whether a new key of the table comes from its counter: MySQL, number keys, inside a write
// transaction (the servers' other kinds and SQLite, whose write transaction holds the whole file,
// take the highest plus one).
bool numeradaPeloServidor(const QSqlDatabase& db, const QString& tabela);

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
