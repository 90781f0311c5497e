// The data definition of the database kinds: column types, creating and changing tables, keys
// and indexes, creating and dropping databases, and a table's columns as the database
// describes them.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Dialecto {

// Type text of a column. nome marks a name column, which sorts by the Portuguese collation;
// guid chooses the GUID form of Chave.
QString tipoColuna(TipoBD tipo, TipoCampo campo, int tamanho = 0, bool nome = false, bool guid = false);

QString sqlAdicionaColuna(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql);
QString sqlRemoveColuna(TipoBD tipo, const QString& tabela, const QString& coluna);
// Changes a column's type; SQLite keeps any value in any column, so there it is empty text.
QString sqlAlteraColuna(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql);
// Text after the column list of CREATE TABLE (MySQL engine and collation).
QString sufixoTabela(TipoBD tipo);
// Name of an index of a table: SQLite keeps index names in one namespace per database, so
// there the table's name goes in front ("vrelmov_indice1"); the servers keep them per table.
QString nomeIndice(TipoBD tipo, const QString& tabela, const QString& indice);
// CREATE DATABASE and DROP DATABASE (when it exists) for the server kinds (empty for SQLite).
QString sqlCriaBase(TipoBD tipo, const QString& nome);
QString sqlApagaBase(TipoBD tipo, const QString& nome);
// The names of the server's databases (on a connection to the server) that are named nome or
// begin with prefixo, both bound: one column. Empty for SQLite.
Comando sqlBasesDoServidor(TipoBD tipo, const QString& nome, const QString& prefixo);
// Moves the tables named from one database of the server to another under the same names, in
// one statement that does all or nothing (MySQL's RENAME TABLE); empty for the other kinds.
QString sqlMoveTabelas(TipoBD tipo, const QString& origem, const QString& destino, const QStringList& tabelas);

// Type of a user-defined header column from the "Tipo" value of the document-columns window
// (2, 3, 5, 7, 135, 202, 203) and its size; empty text for an unknown value and for a text
// whose size is not 1 to 4000. A text of a given size is declared with its size on every kind
// (on SQLite too, where only the declaration keeps it), so that colunasTabela reads it back;
// a long text (203) is the kind's long text whatever the size (NVARCHAR(MAX) on SQL Server).
QString tipoColunaUtilizador(TipoBD tipo, int tipoDados, int tamanho);
// The name of a user-defined column: "x" or "X" and up to 62 letters, digits or underscores.
bool nomeColunaUtilizadorValido(const QString& nome);
// Adding and dropping a user-defined column of a table (the table's name must pass
// identificadorValido): the column's name is checked by nomeColunaUtilizadorValido and quoted
// by the connection's driver, the type comes from tipoColunaUtilizador, and the statement is
// the kind's own ("ADD" without "COLUMN" on SQL Server). A failure, and no statement, for a
// name or a type not allowed.
ResultadoDe<QString> sqlAdicionaColunaUtilizador(const QSqlDatabase& db, const QString& tabela, const QString& coluna,
                                                 int tipoDados, int tamanho);
ResultadoDe<QString> sqlRemoveColunaUtilizador(const QSqlDatabase& db, const QString& tabela, const QString& coluna);

// The clauses of CREATE TABLE. The key clause: "CONSTRAINT <name> PRIMARY KEY (...)", without
// the name when it has none and on MySQL (which calls every primary key PRIMARY).
QString clausulaChave(TipoBD tipo, const QString& nomeChave, const QStringList& colunas);
// What the column of a single-column key numbered by the database (TipoCampo::AutoNumero)
// declares inline: SQLite numbers a rowid key itself only when it is declared there
// (" PRIMARY KEY AUTOINCREMENT", and then the table has no key clause); empty elsewhere.
QString chaveAutoNumeroNaColuna(TipoBD tipo);
// MySQL declares the indexes inside CREATE TABLE (one statement, one implicit commit, per
// table), with clausulaIndice; the other kinds make them after it with sqlCriaIndice.
bool indicesNaTabela(TipoBD tipo);
QString clausulaIndice(const QString& indice, const QStringList& colunas);
QString sqlCriaIndice(TipoBD tipo, const QString& tabela, const QString& indice, const QStringList& colunas);

// A creation-order column (Esquema::Campo::ordemCriacao, a 64-bit integer): a number every row
// stored without one takes, above every row's before it. What its declaration adds after its
// type: MySQL " NOT NULL AUTO_INCREMENT" (an index of the table leads with it; on a Galera
// cluster each node takes numbers of its own, always above those it has seen), SQL Server
// " IDENTITY(1,1)"; nothing on SQLite, where the insert itself gives it (valorOrdemCriacao).
QString sufixoOrdemCriacao(TipoBD tipo);
// What an INSERT of one row gives such a column as its value: on SQLite the highest number the
// table holds plus one, read by the insert itself (the writing transaction holds the file, and
// the column's index gives the highest at once), so that the insert stays a statement of one
// write, with no trigger and no statement journal; when the highest is not below maximo, the
// insert fails instead, writing nothing. Empty on the servers, which number the row themselves.
QString valorOrdemCriacao(TipoBD tipo, const QString& tabela, const QString& coluna, qint64 maximo);
// The trigger that numbered such a column on SQLite in older versions of the program (named
// "<tabela>_<coluna>"): whether the connection's database still has it, and the statement that
// drops it. The servers never had one: false, and an empty statement.
ResultadoDe<bool> existeGatilhoOrdemCriacao(const QSqlDatabase& db, const QString& tabela, const QString& coluna);
QString sqlRemoveGatilhoOrdemCriacao(TipoBD tipo, const QString& tabela, const QString& coluna);
// Gives an existing table such a column: added empty, the rows it holds numbered 1, 2, ... in
// the order given (an ORDER BY list of the table's own columns), then numbered from there on
// (MySQL by the database, with its index indice, made here unless empty, the column being
// indexed already; SQLite by each insert, whose index the caller makes). chave names a row on MySQL (the table's single key column). SQL Server
// numbers the rows it holds as it adds the column, in an order of its own.
QList<Comando> sqlAdicionaOrdemCriacao(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& chave,
                                        const QString& ordem, const QString& indice);
// Whether such a column stands as the adding left it unfinished: on MySQL, where each of those
// statements commits by itself, one not yet the table's AUTO_INCREMENT or still NULL-able (the
// statements after its adding, run again, finish it); never on the others, which add it whole.
ResultadoDe<bool> ordemCriacaoPorTerminar(const QSqlDatabase& db, const QString& tabela, const QString& coluna);

// Changing a column that a key or an index uses: SQL Server retypes it only once they are
// dropped (and they are made again after); MySQL retypes it in place; SQLite needs nothing.
bool alteraColunaSoltaChaveEIndices(TipoBD tipo);
// SQLite cannot change a table's key: the table is made again under the new key, its rows
// copied, and renamed into place.
bool refazTabelaParaMudarChave(TipoBD tipo);
// Drops the table's primary key whatever its name: SQL Server looks the name up (the table's
// name is the one bound value) and drops it when there is one; MySQL drops PRIMARY; empty on
// SQLite.
Comando sqlRemoveChave(TipoBD tipo, const QString& tabela);
// Drops an index of the table when it exists (SQL Server: the index's name and the table's are
// bound); elsewhere DROP INDEX as the kind names it.
Comando sqlRemoveIndiceSeExiste(TipoBD tipo, const QString& tabela, const QString& indice);
// Adds the primary key under its name.
QString sqlAdicionaChave(TipoBD tipo, const QString& tabela, const QString& nomeChave, const QStringList& colunas);
// One of two statements, by whether the table has every column named, decided by the server
// when it runs (SQL Server; the table's and each column's names are bound). The other kinds
// have no such statement: empty.
Comando sqlSeTemColunas(TipoBD tipo, const QString& tabela, const QStringList& colunas, const QString& entao,
                        const QString& senao);
// Gives a key its new column: the column retyped NOT NULL (tipoSql says so) and the primary key
// made again with the columns of chave, the old one dropped first when temChave. MySQL does it
// in one statement, so the table never stands without a key; SQL Server in three (the key
// dropped, the column retyped, the key added under nomeChave); SQLite cannot (nothing: see
// refazTabelaParaMudarChave).
QList<Comando> sqlMudaChave(TipoBD tipo, const QString& tabela, const QString& coluna, const QString& tipoSql,
                            bool temChave, const QString& nomeChave, const QStringList& chave);
// Renames a table.
QString sqlRenomeiaTabela(TipoBD tipo, const QString& tabela, const QString& novoNome);
// A name read from the database itself (any text, never from users), quoted as the kind quotes
// identifiers, its quote characters doubled.
QString citaNomeLido(TipoBD tipo, const QString& nome);

// Whether the connection's database holds the table (name compared without case); a failure
// when its tables cannot be read, never "no" (ResultadoVerificado).
ResultadoVerificado<bool> existeTabela(const QSqlDatabase& db, const QString& tabela);

// Refreshes the query planner's statistics of the tables that exist among those named: on
// SQLite an ANALYZE bounded to a sample of each index when the database has none yet, then
// PRAGMA optimize over every table; on the servers ANALYZE TABLE. Run after a schema upgrade
// and after a bulk load, outside any transaction. False when a statement failed.
bool actualizaEstatisticas(const QSqlDatabase& db, const QStringList& tabelas);
// Whether the table has the index of that name in the model (nomeIndice gives it its name on
// the kind; names compared without case).
ResultadoDe<bool> existeIndice(const QSqlDatabase& db, const QString& tabela, const QString& indice);

// A column of a table as the database describes it.
struct ColunaTabela {
    QString nome;
    // Its storage class; nothing for a type the program does not store (binary data, times).
    std::optional<TipoCampo> tipo;
    // Texts: the largest number of characters; 0 when the declaration sets none.
    int tamanho = 0;
};
// The columns of a table, in their order, from the database's own description of them: the
// driver's field list on the servers (its native type and size), the declared types on SQLite,
// whose driver reports every type it does not know as text. SQLite keeps a text's size only
// where the declaration carries one ("VARCHAR(50)"); a plain TEXT column reads as a long text
// (Memo). Both integer kinds of SQLite ("INTEGER") read as Inteiro. An empty list when the
// table does not exist; the table's name must pass identificadorValido.
ResultadoDe<QList<ColunaTabela>> colunasTabela(const QSqlDatabase& db, const QString& tabela);
// A column as its declared type states it, in SQLite's words or a server's ("VARCHAR(38)",
// "bigint(20) NOT NULL", "TEXT COLLATE PORTUGUES"): what colunasTabela reads on SQLite, and what a
// backup's own definitions of its tables say.
ColunaTabela colunaDeclarada(const QString& nome, const QString& declarado);

} // namespace Dialecto
