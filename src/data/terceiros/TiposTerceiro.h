// Reader of the types of third party (vreltip) for the navigation panel.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class QSqlDatabase;

namespace TiposTerceiro {

struct Linha {
    QString abrv, nome, tipo;   // TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO (null: empty)
};

enum class Ordem { Nome, Abreviatura };

// Every type of third party, by name (or by abbreviation); nothing (and the database's message)
// when they cannot be read.
std::optional<QList<Linha>> lista(QSqlDatabase db, QString* erro = nullptr, Ordem ordem = Ordem::Nome);

} // namespace TiposTerceiro
