/*
 * Runs a text typed by an administrator on a connection private to the console and hands back
 * either an outcome or a source of rows. Each run checks the profile, then the text, then opens
 * the connection if needed, and executes. When the statement returns rows, the live query moves
 * into a cursor that reads them on demand, so the cursor depends on the console's connection
 * staying registered.
 */
#include "data/administracao/ConsolaSql.h"

#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/administracao/Administrador.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace ConsolaSql {

namespace {

// The rows of a query already run, read forward a chunk at a time as the grid asks for them.
// The console neither filters nor orders them: a chunk asked from an earlier row runs the query
// again (it returns rows and changes nothing) and reads up to it.
class FonteCursor : public Grelhas::FonteLinhas {
public:
    FonteCursor(QSqlDatabase db, std::unique_ptr<QSqlQuery> q, QString sql)
        : m_db(std::move(db))
        , m_q(std::move(q))
        , m_sql(std::move(sql))
    {
        // Needs a query already executed: the result's columns come from its record, in the order
        // bloco later reads the values.
        const QSqlRecord r = m_q->record();
        for (int i = 0; i < r.count(); ++i) {
            Grelhas::Coluna c;
            c.nome = r.fieldName(i);
            c.legenda = r.fieldName(i);
            m_colunas << c;
        }
    }

    QList<Grelhas::Coluna> colunas() const override { return m_colunas; }

    Grelhas::Bloco bloco(qint64 inicio, int quantidade, const Grelhas::Filtros&, const Grelhas::Ordem&) override
    {
        // The query is forward-only, so going back means running it again. After rows 0 to 149 are
        // read, asking from 150 just continues, while asking from 100 restarts and discards 100
        // rows.
        if (inicio < m_lidas) {
            m_q->finish();
            if (!ModBD::corre(*m_q, m_sql, {}))
                return Grelhas::Bloco::falha(ModBD::falhaDe(*m_q, m_db).texto());
            m_lidas = 0;
            m_fim = false;
        }
        Grelhas::Bloco b;
        while (!m_fim && m_lidas < inicio + quantidade) {
            if (!m_q->next()) {
                m_fim = true;
                // next() returns false both at the end of the rows and on an error; only lastError
                // tells them apart.
                if (m_q->lastError().isValid())
                    return Grelhas::Bloco::falha(ModBD::falhaDe(*m_q, m_db).texto());
                break;
            }
            // Counts skipped rows too, so m_lidas stays the index of the next row to fetch.
            if (m_lidas++ < inicio)
                continue;
            QVariantList linha;
            linha.reserve(m_colunas.size());
            for (int i = 0; i < m_colunas.size(); ++i)
                linha << m_q->value(i);
            b.linhas.push_back(std::move(linha));
        }
        return b;
    }

private:
    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_q;
    QString m_sql;
    QList<Grelhas::Coluna> m_colunas;
    qint64 m_lidas = 0;
    bool m_fim = false;
};

} // namespace

QString textoSucesso()
{
    return QStringLiteral("Comando executado com sucesso!");
}

// The random suffix gives each console its own connection name, so two consoles on one company
// don't share a session.
Consola::Consola(int codEmpresa)
    : m_codEmpresa(codEmpresa)
    , m_nome(QStringLiteral("consola_") + QUuid::createUuid().toString(QUuid::Id128))
{
}

Consola::~Consola()
{
    if (QSqlDatabase::contains(m_nome)) {
        {
            // This handle must be gone before removeDatabase, which Qt requires to find no copies
            // in use; hence the inner block.
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
}

Resultado Consola::abre()
{
    // An open connection is reused, so a SET or a transaction lasts from one run to the next.
    if (QSqlDatabase::contains(m_nome) && QSqlDatabase::database(m_nome, false).isOpen())
        return {};
    if (Dialecto::tipoBDActual() == TipoBD::SQLite && !QFileInfo(ModBD::ficheiroBDEmpresa(m_codEmpresa)).isFile())
        // Opening a missing file would make an empty database in its place.
        return Resultado::falha(
            QString::fromUtf8("A base de dados \"%1\" não existe.").arg(ModBD::ficheiroBDEmpresa(m_codEmpresa)));
    ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(m_nome, ModBD::nomeBDEmpresa(m_codEmpresa));
    if (!db)
        return db;
    if (!db->open())
        return ModBD::falhaDe(db->lastError(), *db);
    if (!Dialecto::preparaSessao(*db))
        return Resultado::falha(QString::fromUtf8("Não foi possível preparar a sessão da base de dados."));
    return {};
}

Desfecho Consola::executa(const QString& perfil, const QString& texto)
{
    Desfecho d;
    if (Resultado r = Administracao::exigeAdministrador(perfil); !r) {
        // Assigns only the Resultado part; linhas stays null.
        static_cast<Resultado&>(d) = r;
        return d;
    }
    if (texto.trimmed().isEmpty()) {
        static_cast<Resultado&>(d) = Resultado::falha(QString::fromUtf8("Não há comando para executar."));
        return d;
    }
    if (Resultado r = abre(); !r) {
        static_cast<Resultado&>(d) = r;
        return d;
    }
    QSqlDatabase db = QSqlDatabase::database(m_nome, false);
    auto q = std::make_unique<QSqlQuery>(db);
    // Must precede execution; it spares the driver from caching rows that bloco reads only with
    // next().
    q->setForwardOnly(true);
    if (!ModBD::corre(*q, texto, {})) {
        static_cast<Resultado&>(d) = ModBD::falhaDe(*q, db);
        return d;
    }
    // A query is a statement that returns rows, whatever words it holds.
    if (q->isSelect())
        d.linhas = std::make_unique<FonteCursor>(db, std::move(q), texto);
    return d;
}

} // namespace ConsolaSql
