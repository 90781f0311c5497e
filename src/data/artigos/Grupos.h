// The family groups (vrelgrupos): code, name and the file name of the group's picture in the
// pictures folder. Rows are read in the order of the code or of the name, and written one at a
// time, as the group grid leaves or deletes a row.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Grupos {

struct Grupo {
    qint64 codigo = 0;   // codgf
    QString nome;        // nomegf
    QString pic;         // a bare file name in the pictures folder; empty: none
    bool operator==(const Grupo&) const = default;
};

enum class Ordem { Codigo, Nome };
ResultadoDe<QList<Grupo>> lista(QSqlDatabase db, Ordem ordem);

// The picture name stored for a chosen or typed file: the text after its last folder
// separator ("\" or "/"), trimmed; empty for "." and "..".
QString nomeImagem(const QString& ficheiro);

// A typed code: a whole number from 1 to 32767 (the column is a small integer).
std::optional<qint64> codigoDeTexto(const QString& texto);

// Writes one group in one transaction: a new row, or the row of code anterior changed (its
// code too). The picture keeps its bare file name only. Refused without the permission of the
// operation (create when anterior is empty, change otherwise), for a code that another group
// has, and when the row of anterior is gone; a name or picture longer than its column fails.
Resultado grava(QSqlDatabase db, std::optional<qint64> anterior, const Grupo& grupo, qint16 codUtil);

// Deletes the group of a code; refused without the permission to delete articles.
Resultado elimina(QSqlDatabase db, qint64 codigo, qint16 codUtil);

} // namespace Grupos
