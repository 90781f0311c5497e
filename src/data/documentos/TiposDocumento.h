// Readers of the document types (vreldocstk) for the navigation panel: the types it lists and
// the type of one node.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class QSqlDatabase;

namespace TiposDocumento {

struct Linha {
    int codigo = 0;   // DOC_COD
    QString nome, tipo, tipo2, driver;   // DOC_NOME, DOC_TIPO, DOC_TIPO2, DOC_DRIVER (null: empty)
};

// The document types a user works with (codes under 1000; the program's own types are 1000
// and above), by name; nothing (and the database's message) when they cannot be read.
std::optional<QList<Linha>> doNavegador(QSqlDatabase db, QString* erro = nullptr);

// One document type by its code. False (and the database's message) when it cannot be read;
// otherwise true, with linha set when the type exists and empty when it does not.
bool le(QSqlDatabase db, int codigo, std::optional<Linha>& linha, QString* erro = nullptr);

} // namespace TiposDocumento
