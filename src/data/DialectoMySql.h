// What the dialect module reads through the MySQL client library, for its own sources: only
// DialectoMySql.cpp includes the library's header.
#pragma once

#include "data/DialectoDdl.h"

class QSqlDriver;
class QSqlField;

namespace Dialecto {

// The largest number of bytes of one character in the connection's character set; 1 when the
// driver is not an open MySQL one.
int bytesPorCaracterMySQL(const QSqlDriver* driver);

// A field of the MySQL driver: its native type (enum_field_types) and its size in bytes of
// the connection's character set.
ColunaTabela colunaMySQL(const QSqlField& f, int bytesPorCaracter);

} // namespace Dialecto
