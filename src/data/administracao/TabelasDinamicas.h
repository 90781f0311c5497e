// The dynamic tables: the catalogue (dynatoc: code, name, order, segment length) and each
// table's entries (dynatab: code, name, price). The windows edit them in memory and save a
// whole grid at once: every row is checked first (numbers, repeated codes, lengths), then the
// stored rows are replaced in one transaction, so that a refused row leaves them as they were.
// Rows whose cells are all empty are passed over.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace TabelasDinamicas {

// A table of the catalogue as the entries window lists it.
struct Tabela {
    qint64 codigo = 0;
    QString nome;
    bool operator==(const Tabela&) const = default;
};

// The catalogue in the order of the names: code, name, order, size as texts ("0" and "" for a
// field with no value).
ResultadoDe<std::vector<QStringList>> catalogo(QSqlDatabase db);
// The catalogue's tables in the database's order.
ResultadoDe<QList<Tabela>> tabelas(QSqlDatabase db);
// The entries of a table in the order of the names: code, name and price (a number).
ResultadoDe<std::vector<QVariantList>> entradas(QSqlDatabase db, qint64 tabela);

// Replaces the catalogue by the rows (code, name, order, size as typed). The entries of a
// table removed stay in dynatab.
Resultado gravaCatalogo(QSqlDatabase db, const std::vector<QStringList>& linhas);
// Replaces the entries of a table by the rows (code, name, price typed with a decimal comma
// or point).
Resultado gravaEntradas(QSqlDatabase db, qint64 tabela, const std::vector<QStringList>& linhas);

// An entry code checked against its table's size: refused, with the message of the entries
// window, when it has fewer characters.
Resultado verificaCodigo(QSqlDatabase db, qint64 tabela, const QString& codigo);

// A typed price: a decimal comma or point; the empty text is 0.
std::optional<double> precoDeTexto(const QString& texto);

} // namespace TabelasDinamicas
