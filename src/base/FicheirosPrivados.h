// The files that hold secrets are readable by their owner only, as the backups are: the shared
// configuration file (the servers' accounts and passwords) and the databases of the file kind
// (the main database with the users' password hashes, the company files), whose write-ahead log
// and shared-memory files SQLite makes with the database file's own permissions.
#pragma once

#include <QString>

namespace FicheirosPrivados {

// Makes the file, empty and readable and writable by its owner only, when there is none; a file
// that is there is left as it is. False when it is not there and could not be made.
bool criaVazio(const QString& caminho);

} // namespace FicheirosPrivados
