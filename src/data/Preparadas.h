// Statements the program runs again and again on one connection (the save's reads and writes,
// the stock position) prepared once per connection and reused: where statements are prepared
// (SQLite), each text keeps its prepared statement in a small cache that goes with the
// connection's driver, and a statement the connection's closing finalised is prepared again on
// its next run. Elsewhere (the servers, which take the text with the values) each run is as
// ModBD::corre runs it.
//
//   ModBD::Preparada p(db, QStringLiteral("SELECT ... WHERE X = ?"), {x});
//   if (!p.ok())
//       return ModBD::falhaDe(p.q(), db);
//   while (p.q().next()) ...
//
// The statement is finished (its read ended, its locks let go) when the Preparada goes. A text
// already in use further up the same call runs on a query of its own.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>

namespace ModBD {

class Preparada {
public:
    Preparada(QSqlDatabase db, const QString& sql, const QVariantList& valores);
    ~Preparada();
    Preparada(const Preparada&) = delete;
    Preparada& operator=(const Preparada&) = delete;

    // Whether the statement ran; on failure the error is in q().lastError().
    bool ok() const { return m_ok; }
    QSqlQuery& q() { return m_propria ? *m_propria : *m_q; }

private:
    QSqlQuery* m_q = nullptr;
    bool* m_emUso = nullptr;
    std::optional<QSqlQuery> m_propria;
    bool m_ok = false;
};

// How many statements the connection's cache holds (0 where nothing is cached): for tests.
int preparadasEmCache(const QSqlDatabase& db);

} // namespace ModBD
