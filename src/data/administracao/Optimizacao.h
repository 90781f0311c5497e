// The optimisation of a company database: its key columns made NOT NULL, its primary keys and
// its secondary indexes brought to the form the data model gives them, one action at a time, each
// with its outcome. For the administrator only, checked on every run.
//
// Every action takes its statement from the data model (column types, keys, index names) through
// the dialect, so that a column keeps its type (a GUID key stays text, a text keeps its size), a
// key is made as the schema upgrade makes it (on SQLite, which cannot change a key, the table is
// made again) and an index is made under the name the model gives it, once. What is already as
// the model has it is left alone and reads "OK", so that a second run changes nothing. A failing
// action never stops the run: its row holds the database's text.
#pragma once

#include "base/Resultado.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>

namespace Optimizacao {

// One action of a run: the table, the action ("not null", "chave", or the index's name such as
// "indice3") and its outcome ("OK" or the database's text).
struct Linha {
    QString tabela;
    QString accao;
    QString estado;
};

// The outcome "OK".
QString estadoOk();

// The actions of a run, in the order they run, outcome empty: with chaves the 74 key actions
// (for each of 32 tables the "not null" of each key column, then its "chave"), then with indices
// the 70 index actions over 16 tables.
QList<Linha> accoes(bool chaves, bool indices);

// Told after each action with the number done so far.
using Avanco = std::function<void(int feitas)>;

// The outcome of a run: its rows, or the refusal of a user who is not the administrator (no
// row, nothing run), or the failure to open the connection (every selected row then holds its
// text). parar, when set between actions, ends the run there (rows up to it).
struct Execucao : Resultado {
    QList<Linha> linhas;
};

// Runs the selected actions on the connection given (any kind).
Execucao optimiza(QSqlDatabase db, const QString& perfil, bool chaves, bool indices, const Avanco& avanco = {},
                  const std::atomic<bool>* parar = nullptr);

// A run on a connection of its own to the company's database, opened here and closed at the
// end, in the calling thread: SQLite needs no login; MySQL logs in with the configuration's
// account; SQL Server with the login typed (utilizador and password go to the driver's setters
// only, never into a connection string, a message or a log). The failure to open it is titled
// "Ligação falhou".
struct Pedido {
    QString perfil;
    int codEmpresa = 0;
    bool chaves = true;
    bool indices = true;
    QString utilizador;
    QString password;
};
Execucao optimizaEmpresa(const Pedido& pedido, const Avanco& avanco = {}, const std::atomic<bool>* parar = nullptr);

} // namespace Optimizacao
