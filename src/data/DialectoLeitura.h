// Reading the rows of one statement straight from the client library of the connection's kind
// (SQLite's, MariaDB's), for the long lists that are read whole: each value is taken as the
// number, text or date it is, with no QVariant per value. SQL Server reads through QSqlQuery.
//
//   Dialecto::Leitura l(db);
//   if (!l.executa(sql, valores))
//       return ModBD::falhaDe(l.erro(), db);
//   while (l.proxima())
//       total += l.numero(0);
//   if (l.erro().isValid())
//       return ModBD::falhaDe(l.erro(), db);
//
// While a reading is open its connection runs no other statement: the rows of a server come as
// they are read. The values are bound as corre binds them.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

struct sqlite3;

namespace Dialecto {

// While it lives, a SQLite connection's page cache holds as much as its database file, up to
// limiteMiB, and never less than it held: a long read that visits a large table out of its
// stored order (by an index) then takes each page from the file once, instead of again and again
// once the file outgrows the cache. The former size comes back when it ends. Nothing on the other
// kinds (their servers keep their own cache).
class CacheDaLeitura {
public:
    CacheDaLeitura(const QSqlDatabase& db, int limiteMiB);
    ~CacheDaLeitura();
    CacheDaLeitura(const CacheDaLeitura&) = delete;
    CacheDaLeitura& operator=(const CacheDaLeitura&) = delete;

    // The cache's size now, in KiB (0 on the other kinds).
    qint64 kib() const { return m_kib; }

private:
    QSqlDatabase m_db;
    sqlite3* m_sqlite = nullptr;
    qint64 m_anterior = 0;   // as PRAGMA cache_size gave it (negative: KiB; positive: pages)
    qint64 m_kib = 0;
    bool m_mudou = false;
};

// The reading of one kind (DialectoLeitura.cpp, DialectoMySql.cpp).
class LeituraNativa {
public:
    virtual ~LeituraNativa() = default;
    virtual bool executa(const QString& sql, const QVariantList& valores) = 0;
    virtual bool proxima() = 0;
    virtual bool nulo(int coluna) const = 0;
    virtual double numero(int coluna) const = 0;
    virtual QString texto(int coluna) const = 0;
    virtual QDate data(int coluna) const = 0;
    virtual QVariant valor(int coluna) const = 0;
    // The names of the statement's columns, where the kind tells them.
    virtual QStringList colunas() const { return {}; }
    // Whether the column holds the text t (as texto(coluna) == t), where the kind can tell it
    // without making a text of it.
    virtual bool textoIgual(int coluna, const QString& t) const { return texto(coluna) == t; }
    const QSqlError& erro() const { return m_erro; }

protected:
    QSqlError m_erro;
};

// On MySQL, the rows of a statement (placeholders "?") prepared by the server and read through
// a read-only cursor of the server, linhasPorIda rows a round trip: the client holds one batch,
// and the statement has ended once it is open, however long its rows take to read; the
// connection runs other statements between its rows. Nothing on the other kinds or when the
// connection is not open.
std::unique_ptr<LeituraNativa> leituraPorCursor(const QSqlDatabase& db, int linhasPorIda);

class Leitura {
public:
    explicit Leitura(const QSqlDatabase& db);
    // A reading that leaves the connection free for other statements between its rows (a
    // report read a slice at a time on the company connection): SQLite steps its statement,
    // MySQL reads through a cursor of the server (leituraPorCursor, linhasPorIda rows a round
    // trip), any other kind through QSqlQuery.
    Leitura(const QSqlDatabase& db, int linhasPorIda);
    ~Leitura();
    Leitura(const Leitura&) = delete;
    Leitura& operator=(const Leitura&) = delete;

    // Runs the statement with its values bound, in order, to its "?" placeholders. False on
    // failure, with erro(); a count of values that does not match the placeholders fails too.
    bool executa(const QString& sql, const QVariantList& valores);
    // The next row; false after the last one, or on a failure (erro() then tells it).
    bool proxima() { return m_nativa->proxima(); }

    // The columns of the current row, from 0.
    bool nulo(int coluna) const { return m_nativa->nulo(coluna); }
    // A number as it is stored, a text by its leading number (Campos::valorNumerico), Null 0.
    double numero(int coluna) const { return m_nativa->numero(coluna); }
    // A whole number: the numeric value rounded.
    qint64 inteiro(int coluna) const;
    // A text; Null is the null text, a number its decimal text.
    QString texto(int coluna) const { return m_nativa->texto(coluna); }
    // texto(coluna) == t, without the text where the kind keeps its bytes (a row's key compared
    // with the previous row's).
    bool textoIgual(int coluna, const QString& t) const { return m_nativa->textoIgual(coluna, t); }
    // A date (the date part of a date and time); invalid for Null or a text that is no date.
    QDate data(int coluna) const { return m_nativa->data(coluna); }
    // The value as QSqlQuery hands it over (a whole number, a number, a text, a date), for the
    // values that go back into statements as they came (keys).
    QVariant valor(int coluna) const { return m_nativa->valor(coluna); }

    const QSqlError& erro() const { return m_nativa->erro(); }

private:
    // The reading of the connection's kind, on the connection as it is now (its client handle).
    std::unique_ptr<LeituraNativa> criaNativa() const;

    QSqlDatabase m_db;
    bool m_porCursor = false;   // read by a server cursor, m_linhasPorIda rows at a time
    int m_linhasPorIda = 0;
    std::unique_ptr<LeituraNativa> m_nativa;
};

} // namespace Dialecto
