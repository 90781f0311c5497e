// The rows of a company backup, read as data and nothing else. A restore never hands a byte of an
// archive to a database engine as statement text: it reads the archive's rows here, as values,
// and writes them with bound values into tables the program made itself.
//
// Two readers, one per backup format, each giving the rows one at a time with their table and
// column names, in bounded memory whatever the archive's size:
// - LeitorDump reads the dump that mariadb-dump writes of a company's tables. It accepts only
//   what that dump holds: the rows, "INSERT INTO `t` [(`c`, ...)] VALUES (literal, ...), ...;",
//   whose values are NULL, numbers, quoted texts, hexadecimal bytes or _binary texts; and around
//   them the comment, SET, LOCK/UNLOCK, DROP TABLE and CREATE TABLE lines of the dump, which are
//   skipped (a CREATE TABLE gives only its column names, for rows written without them), and the
//   dump's executable comments that set a session value or turn a table's keys off and on, also
//   skipped. Anything else refuses the whole dump, saying what and where: another statement, an
//   executable comment of another kind or one among the values, a comment inside another or
//   without its end, a value of another form, a row larger than the bound.
// - LeitorSqlite reads a SQLite file read-only, with the engine's defensive settings (no trusted
//   schema, no triggers, no views, no extensions): table by table, the columns asked for, by
//   plain table scans, so nothing of the file's own definitions (checks, triggers, views,
//   indexes) ever runs.
#pragma once

#include "base/Resultado.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QIODevice;
struct sqlite3;
struct sqlite3_stmt;

namespace Copias {

// The largest row a restore takes (the sum of its values' sizes).
inline constexpr qint64 kMaximoLinhaCopia = 16LL * 1024 * 1024;

// One row of an archive: its table and columns as the archive names them, and its values
// (Null, whole numbers, numbers and texts as text, bytes).
struct LinhaCopia {
    QString tabela;
    QStringList colunas;
    QVariantList valores;
};

class LeitorDump {
public:
    explicit LeitorDump(QIODevice* origem, qint64 maximoLinha = kMaximoLinhaCopia);

    // The next row; false at the end of the dump, or when it is refused (erro() then says what
    // was found, ready for mensagemRecusa, and linha() where).
    bool proxima(LinhaCopia* linha);
    const QString& erro() const { return m_erro; }
    // The line (1-based) where the reading stands.
    qint64 linha() const { return m_linha; }
    // The tables the dump defines or fills, with their columns, as read so far.
    const QHash<QString, QStringList>& tabelas() const { return m_tabelas; }
    // The table's name as the dump writes it, from its name in lower case.
    QString nomeTabela(const QString& minusculas) const { return m_nomes.value(minusculas, minusculas); }

private:
    int espreita(qsizetype k = 0);
    int le();
    void saltaEspacos();
    bool recusa(const QString& oQue);
    bool comentario();
    bool saltaInstrucao(const QByteArray& palavra);
    bool criaTabela();
    bool insere();
    bool nome(QString* n);
    bool palavra(QByteArray* p);
    bool valor(QVariant* v, qint64* tamanho);
    bool linhaValores(LinhaCopia* linha);

    QIODevice* m_origem;
    qint64 m_maximo;
    QByteArray m_bloco;
    qsizetype m_pos = 0;
    bool m_fim = false;
    qint64 m_linha = 1;
    bool m_nosValores = false;
    QString m_tabela;
    QStringList m_colunas;
    QHash<QString, QStringList> m_tabelas;   // by the table's name in lower case
    QHash<QString, QString> m_nomes;         // the name as written, by the lower-case name
    QString m_erro;
};

class LeitorSqlite {
public:
    LeitorSqlite() = default;
    ~LeitorSqlite();
    LeitorSqlite(const LeitorSqlite&) = delete;
    LeitorSqlite& operator=(const LeitorSqlite&) = delete;

    // Opens the file read-only with the defensive settings; the failure says it is no database.
    Resultado abre(const QString& caminho, qint64 maximoLinha = kMaximoLinhaCopia);
    // The file's tables (not SQLite's own), with their columns; refused with what it holds when
    // a table has a column the engine computes (a generated column) or is a virtual table.
    ResultadoDe<QHash<QString, QStringList>> tabelas();
    // Reads the columns of a table, row by row.
    Resultado comeca(const QString& tabela, const QStringList& colunas);
    // The next row of the table begun; false at its end or on a failure (erro()).
    bool proxima(LinhaCopia* linha);
    // The same, the row left on the reading's statement, its values in the columns' order, for a
    // writer that binds them as they stand (sqlite3_column_value); null at the end or on a
    // failure. The statement is the reader's, and the row lasts until the next call.
    sqlite3_stmt* proximaNativa();
    // The failure's text, and whether it is a refusal of what the file holds (a row too large).
    const QString& erro() const { return m_erro; }
    bool recusado() const { return m_recusa; }

private:
    bool passo();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    qint64 m_maximo = kMaximoLinhaCopia;
    QString m_tabela;
    QStringList m_colunas;
    int m_numeroColunas = 0;
    QString m_erro;
    bool m_recusa = false;
};

// The refusal of a whole archive for what its database holds (at a line of the dump, when
// linha is above 0), as the user reads it.
QString mensagemRecusa(const QString& oQue, qint64 linha);

} // namespace Copias
