#include "data/Preparadas.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"

#include <QHash>
#include <QObject>
#include <QSqlDriver>
#include <QSqlResult>
#include <memory>
#include <sqlite3.h>

namespace ModBD {

namespace {

// The prepared statements of one connection, a child of its driver: gone with it.
class CachePreparadas : public QObject {
public:
    struct Entrada {
        QSqlQuery q;
        QString preparada;   // the text q holds prepared (Dialecto::correRepetida), empty at first
        bool emUso = false;
    };

    explicit CachePreparadas(QSqlDriver* driver) : QObject(driver) { setObjectName(nome()); }
    static QString nome() { return QStringLiteral("ovintra_preparadas"); }

    // More texts than the program runs again and again: the cache is emptied rather than grow.
    static constexpr int kMaximo = 200;

    std::unordered_map<QString, std::unique_ptr<Entrada>> entradas;
};

CachePreparadas* cacheDe(const QSqlDatabase& db, bool cria)
{
    QSqlDriver* d = db.driver();
    if (!d)
        return nullptr;
    auto* c = d->findChild<CachePreparadas*>(CachePreparadas::nome(), Qt::FindDirectChildrenOnly);
    if (!c && cria)
        c = new CachePreparadas(d);
    return c;
}

// Whether the query still holds its prepared statement: the connection's closing finalises it.
bool aindaPreparada(const QSqlQuery& q)
{
    const QSqlResult* r = q.result();
    if (!r)
        return false;
    const QVariant h = r->handle();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0
        && *static_cast<sqlite3_stmt* const*>(h.constData()) != nullptr;
}

} // namespace

Preparada::Preparada(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    CachePreparadas* c = Dialecto::reutilizaPreparadas(db.driver()) && db.isOpen() ? cacheDe(db, true) : nullptr;
    CachePreparadas::Entrada* e = nullptr;
    if (c) {
        auto it = c->entradas.find(sql);
        if (it != c->entradas.end()) {
            e = it->second.get();
            if (e->emUso)
                e = nullptr;   // in use further up: a query of its own
            else if (!aindaPreparada(e->q))
                e->q = QSqlQuery(db);
        } else {
            if (int(c->entradas.size()) >= CachePreparadas::kMaximo) {
                // Only entries not in use are dropped.
                for (auto i = c->entradas.begin(); i != c->entradas.end();)
                    i = i->second->emUso ? std::next(i) : c->entradas.erase(i);
            }
            auto nova = std::make_unique<CachePreparadas::Entrada>();
            nova->q = QSqlQuery(db);
            nova->q.setForwardOnly(true);
            e = nova.get();
            c->entradas.emplace(sql, std::move(nova));
        }
    }
    if (!e) {
        m_propria.emplace(db);
        m_propria->setForwardOnly(true);
        m_ok = corre(*m_propria, sql, valores);
        return;
    }
    e->emUso = true;
    m_emUso = &e->emUso;
    m_q = &e->q;
    m_q->setForwardOnly(true);
    if (!aindaPreparada(e->q))
        e->preparada.clear();
    m_ok = correRepetida(*m_q, sql, valores, e->preparada);
}

Preparada::~Preparada()
{
    if (m_q) {
        m_q->finish();
        *m_emUso = false;
    }
}

int preparadasEmCache(const QSqlDatabase& db)
{
    const CachePreparadas* c = cacheDe(db, false);
    return c ? int(c->entradas.size()) : 0;
}

} // namespace ModBD
