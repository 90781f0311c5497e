// The writer of a restore: the rows the reader (LeitorCopia.h) gives, put into the company's
// tables that the program made itself on the restore's staging database, with bound values and
// the staging database's own table and column names (never the archive's text). Every value
// goes in as it was saved: an empty text stays an empty text and a NULL a NULL, numbers, dates
// and bytes as they stand; and each auto-numbered table gets the counter the archive kept.
// - EscritorLinhas (the servers): batched inserts of bound values, each batch committed, so that
//   no transaction grows with the archive and on a cluster each write set stays small.
// - EscritorSqlite (SQLite): engine to engine, each value of the archive's row bound as it
//   stands to one prepared insert per table; a value that is no number in a column that holds
//   numbers refuses the archive, naming the table and the column.
// A failure says what failed in the program's words: a key the archive repeats, a value that
// does not fit its column (the archive's), or the server's or the disk's cause (a connection
// lost, a full disk, a privilege refused), never blaming the archive for the server.
#pragma once

#include "base/Resultado.h"
#include "data/DialectoErros.h"
#include "data/administracao/LeitorCopia.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

namespace Copias {

// The tables of the staging database with their columns: by the table's name in lower case, its
// name and its columns (by the column's name in lower case).
struct TabelaEstagio {
    QString nome;
    QHash<QString, QString> colunas;
};
using EsquemaEstagio = QHash<QString, TabelaEstagio>;
// The failure when the database cannot be read (its connection lost).
ResultadoDe<EsquemaEstagio> esquemaDe(QSqlDatabase db);

// The archive's tables against the staging database's, made at the archive's version: a table
// or a column that version does not have, and a table of it that the archive lacks, refuse the
// archive, named.
Resultado confereTabelas(const TabelasArquivo& arquivo, const EsquemaEstagio& esquema);

// "A ligação ao servidor perdeu-se a meio do restauro. Não foi possível comunicar com o
// servidor ..." The message of a restore whose connection to the server was lost.
QString textoLigacaoPerdida(const QSqlDatabase& db);

// What a restore says of a write the server or the staging file refused for a cause of its own
// (Dialecto::causaEscrita): the disk full, a privilege refused; a value too long for its column;
// empty for no cause.
QString textoCausaCarga(Dialecto::CausaEscrita causa);
// A failure of a restore's statement on the server or the staging file, named by its cause: the
// connection lost, the disk full, a privilege refused; otherwise the text given (which never
// blames the archive). The engine's own words go to the log.
Resultado falhaServidor(const QSqlError& e, const QSqlDatabase& db, const QString& outra);
// The same for a load of the archive's rows into a table: also a key the archive repeats and a
// value that does not fit its column (the archive's); any other refusal the server's.
Resultado falhaCarga(const QSqlError& e, const QSqlDatabase& db, const QString& tabela);

// The counters the archive kept, given to the staging database's auto-numbered tables (each
// within what the reader let its column take; one past half of it, which would leave the table
// few numbers before every insert is refused, as the next after its greatest number); on the
// servers a creation order's counter is the
// one its rows need, the next number after the greatest order stored, whatever the archive
// states (a larger one would leave every save refused at the bound sooner, or at once); a
// server's counter of keys (Chaves::sequencias) the next after the greatest key its table's rows
// hold, and on SQLite none. An archive whose rows hold a creation order that is no whole number from 1 up to the bound the
// saves keep (kMaximoContadorOrdem), a row without one (NULL), or the same order twice in a
// table, refused.
Resultado escreveContadores(QSqlDatabase db, const TabelasArquivo& arquivo, const EsquemaEstagio& esquema);

class EscritorLinhas {
public:
    EscritorLinhas(QSqlDatabase db, const EsquemaEstagio& esquema);
    ~EscritorLinhas();
    EscritorLinhas(const EscritorLinhas&) = delete;
    EscritorLinhas& operator=(const EscritorLinhas&) = delete;

    Resultado escreve(const LinhaCopia& l);
    Resultado termina();

private:
    Resultado despeja();

    QSqlDatabase m_db;
    const EsquemaEstagio& m_esquema;
    int m_porInsercao;
    QSqlQuery m_q;
    QString m_preparada;
    QString m_tabela, m_cabeca, m_grupo;
    QString m_tabelaArquivo;   // the table being written and its columns, as the reader names them
    QStringList m_colunasArquivo;
    bool m_temTabela = false;
    QVariantList m_valores;
    int m_linhas = 0;
    qint64 m_bytes = 0;
};

class EscritorSqlite {
public:
    EscritorSqlite(QSqlDatabase db, const EsquemaEstagio& esquema, const CatalogoCopia& catalogo);
    ~EscritorSqlite();
    EscritorSqlite(const EscritorSqlite&) = delete;
    EscritorSqlite& operator=(const EscritorSqlite&) = delete;

    // Sets the staging file's own indexes aside until termina(): each is made again then, in one
    // sorted pass instead of one lookup per row.
    Resultado adiaIndices();
    // The insert of a table's rows, the columns in the order the reader gives them.
    Resultado comeca(const TabelaArquivo& tabela);
    // One row, on the reader's statement (its columns in the order given to comeca).
    Resultado escreve(sqlite3_stmt* origem);
    Resultado termina();

private:
    Resultado fechaTransaccao();
    Resultado falhaCarga() const;

    struct Indice {
        QString nome, tabela;
        QByteArray sql;
    };

    QSqlDatabase m_db;
    const EsquemaEstagio& m_esquema;
    const CatalogoCopia& m_catalogo;
    sqlite3* m_handle;
    QList<Indice> m_indices;
    sqlite3_stmt* m_st = nullptr;
    QString m_tabela;
    QStringList m_colunas;
    QList<int> m_numericas;   // the columns, by position, that hold numbers
    int m_linhas = 0;
    bool m_emTransaccao = false;
};

} // namespace Copias
