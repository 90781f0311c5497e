/*
 * Brings the main database up to the schema version the program expects. The update compares the
 * stored version, widens old columns, adds missing ones, creates the companion's tables and writes
 * the new version last. Table models come from Esquema and the SQL for the database's kind from
 * Dialecto. The first step that fails ends the run with its error text, and the old version stays,
 * so the next run starts again from the first step.
 */
#include "companion/EsquemaPrincipal.h"

#include "data/Dialecto.h"
#include "data/Esquema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Tivorn {

namespace {

QString tipoDe(Dialecto::TipoBD tipo, const Esquema::Campo& c)
{
    return Dialecto::tipoColuna(tipo, c.tipo, c.tamanho, c.nomeColuna);
}

// Columns whose older forms were narrower than the program now writes: the company texts and
// numbers, the user name, and the password column, which now holds a password hash.
const QList<QPair<const char*, const char*>>& colunasAlargadas()
{
    // Names of tables and columns to look up in the model; the new type and size come from there,
    // so a further width change is made in the model and not here.
    static const QList<QPair<const char*, const char*>> l{
        {"mainempresa", "EMPNOME"},     {"mainempresa", "EMPEND1"},   {"mainempresa", "EMPEND2"},
        {"mainempresa", "EMPEND3"},     {"mainempresa", "EMPCONTRIB"}, {"mainempresa", "EMPCONSERV"},
        {"mainempresa", "EMPACTP"},     {"mainempresa", "EMPACTS"},   {"mainempresa", "EMPTELEF1"},
        {"mainempresa", "EMPTELEF2"},   {"mainempresa", "CAE"},       {"mainutilizadores", "UTILNOME"},
        {"mainutilizadores", "UTILPASSW"}, {"mainutilizadores", "UTILPERM"},
    };
    return l;
}

bool temColuna(const QSqlRecord& r, const QString& coluna)
{
    // Compared without regard to case, since a database may report a column's name in another case
    // than the model's.
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(coluna, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

int versaoEsquemaPrincipal(QSqlDatabase db)
{
    // Version 0 stands for a missing table, a failed read and a missing row alike; with each, the
    // update goes through its steps as long as the expected version is above 0.
    if (!Dialecto::existeTabela(db, QStringLiteral("setup")))
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT versao FROM setup WHERE chave = ?"));
    q.addBindValue(0);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool actualizaEsquemaPrincipal(QSqlDatabase db, QString* erro)
{
    // A database with a newer version than this program's is left as it is.
    if (versaoEsquemaPrincipal(db) >= Esquema::kVersaoPrincipal)
        return true;

    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    // Empty SQL means there is nothing to do for this kind of database. An "already exists" error
    // counts as success, which lets a run repeat steps that an earlier, interrupted one completed.
    auto corre = [&](const QString& sql) {
        if (sql.isEmpty() || q.exec(sql) || Dialecto::erroJaExiste(q.lastError(), tipo))
            return true;
        if (erro)
            *erro = q.lastError().text() + QStringLiteral("\n") + sql;
        return false;
    };

    // Wider columns (the file kind keeps any value in any column: nothing to do there).
    for (const auto& [nomeTabela, nomeColuna] : colunasAlargadas()) {
        const QString t = QString::fromLatin1(nomeTabela);
        const Esquema::Tabela* modelo = Esquema::tabela(t);
        const Esquema::Campo* c = modelo ? modelo->campo(QString::fromLatin1(nomeColuna)) : nullptr;
        // A table or column that is absent is passed over here: there is nothing to widen, and the
        // next loop adds missing columns in the tables it covers.
        if (!c || !Dialecto::existeTabela(db, t) || !temColuna(db.record(t), c->nome))
            continue;
        if (!corre(Dialecto::sqlAlteraColuna(tipo, t, c->nome, tipoDe(tipo, *c))))
            return false;
    }

    // Columns added over time to the users, the company list and the company details.
    for (const char* nomeTabela : {"mainutilizadores", "mainempresas", "mainempresa"}) {
        const QString t = QString::fromLatin1(nomeTabela);
        const Esquema::Tabela* modelo = Esquema::tabela(t);
        if (!modelo)
            continue;
        // Unlike the loop above, a missing table stops the update: these three have to exist
        // already and are not created here.
        if (!Dialecto::existeTabela(db, t)) {
            if (erro)
                *erro = QString::fromUtf8("A tabela %1 não existe na base de dados principal.").arg(t);
            return false;
        }
        const QSqlRecord r = db.record(t);
        for (const Esquema::Campo& c : modelo->campos) {
            // Key columns are left out, so a table that lacks one does not get it from this loop.
            if (modelo->chave.contains(c.nome, Qt::CaseInsensitive) || temColuna(r, c.nome))
                continue;
            if (!corre(Dialecto::sqlAdicionaColuna(tipo, t, c.nome, tipoDe(tipo, c))))
                return false;
        }
    }

    // The tables of the companion program.
    for (const char* nomeTabela : {"conv", "setup"}) {
        const QString t = QString::fromLatin1(nomeTabela);
        if (Dialecto::existeTabela(db, t))
            continue;
        // Both names must be in the model, as the result of the lookup is used without a test.
        // setup has to exist before the version is written below.
        for (const QString& sql : Esquema::ddlTabela(tipo, *Esquema::tabela(t)))
            if (!corre(sql))
                return false;
    }

    // The version, once every step above succeeded.
    QSqlQuery v(db);
    // An upsert serves both a new setup table, with no row yet, and one holding an older version.
    // The values are bound in the order of the column list: chave 0, the row the version is read
    // from, then versao.
    v.prepare(Dialecto::upsert(tipo, QStringLiteral("setup"), {QStringLiteral("chave"), QStringLiteral("versao")},
                               {QStringLiteral("chave")}));
    v.addBindValue(0);
    v.addBindValue(Esquema::kVersaoPrincipal);
    if (!v.exec()) {
        if (erro)
            *erro = v.lastError().text();
        return false;
    }
    return true;
}

} // namespace Tivorn
