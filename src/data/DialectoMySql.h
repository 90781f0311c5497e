// What the dialect module reads through the MySQL client library, for its own sources: only
// DialectoMySql.cpp includes the library's header.
#pragma once

#include "data/DialectoDdl.h"
#include "data/DialectoLeitura.h"

#include <memory>

class QSqlDriver;
class QSqlField;

namespace Dialecto {

// The largest number of bytes of one character in the connection's character set; 1 when the
// driver is not an open MySQL one.
int bytesPorCaracterMySQL(const QSqlDriver* driver);

// A field of the MySQL driver: its native type (enum_field_types) and its size in bytes of
// the connection's character set.
ColunaTabela colunaMySQL(const QSqlField& f, int bytesPorCaracter);

// The reading of a statement's rows through the client library (Leitura) on an open MySQL
// connection; nothing when the connection is no open MySQL one.
std::unique_ptr<LeituraNativa> leituraMySQL(const QSqlDatabase& db);

// The reading of a statement prepared by the server through a read-only cursor of the server
// that hands linhasPorIda rows a round trip: the client never holds the whole result, and the
// statement has ended once it is open; the connection runs other statements between its rows.
// The statement's placeholders are "?". Nothing when the connection is no open MySQL one.
std::unique_ptr<LeituraNativa> leituraCursorMySQL(const QSqlDatabase& db, int linhasPorIda);

// Turns off, on an open MySQL connection, the several statements in one text that the driver
// allows: each text sent then runs as one statement at most. False when the connection is no
// open MySQL one or the server refused.
bool umaInstrucaoPorTextoMySQL(const QSqlDatabase& db);

} // namespace Dialecto
