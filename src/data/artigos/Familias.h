// Reader of the article families (vrelfam) for the navigation panel.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class QSqlDatabase;

namespace Familias {

struct Linha {
    QString codigo, nome;   // COD_FAMILIA as stored (older databases may hold it as text), ART_FAMILIA
};

// Every family, by name; nothing (and the database's message) when they cannot be read.
std::optional<QList<Linha>> lista(QSqlDatabase db, QString* erro = nullptr);

} // namespace Familias
