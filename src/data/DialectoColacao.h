// The Portuguese case- and accent-insensitive collation of name columns in each database kind,
// and on SQLite the collation itself and the text functions of a list's filters, registered on
// every connection of the program.
#pragma once

#include "data/Dialecto.h"

#include <QString>

class QSqlDatabase;

namespace Dialecto {

// Name of the Portuguese case- and accent-insensitive collation of name columns.
QString colacao(TipoBD tipo);
// Registers that collation on a SQLite connection (the other kinds carry it in the server) and
// sets the connection's page cache; every SQLite connection of the program opens through ModBD,
// which calls it (through preparaSessao), and a connection that runs statements on name columns
// without it fails with "no such collation sequence". Harmless on other kinds. False when it
// could not be registered.
bool registaColacao(const QSqlDatabase& db);
// The comparison the collation makes: case and accents ignored, then the plain text decides.
int comparaNomes(const QString& a, const QString& b);

// Registers on a SQLite connection the functions of the filter conditions (registaColacao
// does it with the collation): ovintra_contem(texto, filtro) and ovintra_comeca(texto,
// filtro) answer 1 when the text holds the filter (at its start for ovintra_comeca), with
// case and accents ignored by the collation's fold and every character taken literally; 0
// otherwise, and for a Null text. Harmless on other kinds.
bool registaFuncoesTexto(const QSqlDatabase& db);

} // namespace Dialecto
