#include "data/ConsultaLayout.h"

#include "data/DialectoErros.h"
#include "data/DialectoLayouts.h"
#include "data/SaudeLigacao.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

namespace ModBD {

namespace {

const QString kRecusada = QString::fromUtf8("Instrução do formato recusada: ");

bool falhaConsulta(QString* erro, const QString& motivo)
{
    if (erro)
        *erro = motivo;
    return false;
}

// What a layout's statement may do on SQLite: read tables and views, call functions (other
// than loading an extension) and recurse in a WITH. Writing, creating, dropping, pragmas,
// attaching another file and transactions are denied when the statement is prepared.
int soLeitura(void*, int accao, const char* a, const char*, const char*, const char*)
{
    switch (accao) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        return a && sqlite3_stricmp(a, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// The reading-only authorizer on a SQLite connection for the life of this object. SQLite
// consults it whenever it prepares the statement, which it may do again while stepping.
class SoLeituraSqlite {
public:
    explicit SoLeituraSqlite(sqlite3* h) : m_h(h)
    {
        if (m_h)
            sqlite3_set_authorizer(m_h, &soLeitura, nullptr);
    }
    ~SoLeituraSqlite()
    {
        if (m_h)
            sqlite3_set_authorizer(m_h, nullptr, nullptr);
    }
    SoLeituraSqlite(const SoLeituraSqlite&) = delete;
    SoLeituraSqlite& operator=(const SoLeituraSqlite&) = delete;

private:
    sqlite3* m_h;
};

sqlite3* handleSqlite(const QSqlDatabase& bd)
{
    if (!bd.isOpen() || !bd.driver())
        return nullptr;
    const QVariant h = bd.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

} // namespace

ConsultaLayout::ConsultaLayout(QSqlDatabase bd) : m_bd(std::move(bd)) {}

ConsultaLayout::~ConsultaLayout()
{
    fecha();
}

bool ConsultaLayout::abre(const QString& sql, const QVariantMap& parametros, QString* erro)
{
    fecha();
    QString motivo;
    if (!Relatorios::sqlSomenteLeitura(sql, &motivo))
        return falhaConsulta(erro, kRecusada + motivo);
    return abreSemVerificarTexto(sql, parametros, erro);
}

bool ConsultaLayout::abreSemVerificarTexto(const QString& sql, const QVariantMap& parametros, QString* erro)
{
    fecha();
    // A server connection reported lost is opened again first; a server out of reach is named.
    if (const Resultado ligada = garanteLigacao(m_bd); !ligada)
        return falhaConsulta(erro, ligada.mensagem);
    if (!m_bd.isOpen())
        return falhaConsulta(erro, QString::fromUtf8("A base de dados do formato não está aberta."));
    const TipoBD tipo = Dialecto::tipoDe(m_bd);
    QString instrucao = sql.trimmed();
    while (instrucao.endsWith(QLatin1Char(';')))
        instrucao = instrucao.chopped(1).trimmed();

    QString motivo;
    // Every copy of a connection handle lives inside this block, so that fecha() can remove
    // the connection of its own when it fails.
    const bool ok = [&] {
        QSqlDatabase bd = m_bd;
        sqlite3* sqlite = nullptr;
        if (tipo == TipoBD::SQLite) {
            sqlite = handleSqlite(m_bd);
            if (!sqlite)
                return falhaConsulta(&motivo, QString::fromUtf8("Não foi possível proteger a leitura do formato."));
        } else {
            m_ligacao = QStringLiteral("ovintra-formato-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            bd = QSqlDatabase::cloneDatabase(m_bd, m_ligacao);
            if (!bd.open())
                return falhaConsulta(&motivo, Dialecto::erroLigacaoPerdida(bd.lastError(), tipo)
                                                  ? textoServidorInacessivel(bd)
                                                  : bd.lastError().text());
            if (const QString prova = Dialecto::sqlProvaConsulta(tipo, instrucao); !prova.isEmpty()) {
                QSqlQuery p(bd);
                if (!p.prepare(prova))
                    return falhaConsulta(&motivo, kRecusada + p.lastError().databaseText());
            }
            QSqlQuery t(bd);
            if (!t.exec(Dialecto::inicioSoLeitura(tipo)))
                return falhaConsulta(&motivo, t.lastError().text());
            m_transaccao = true;
        }
        SoLeituraSqlite guarda(sqlite);
        m_q = std::make_unique<QSqlQuery>(bd);
        m_q->setForwardOnly(true);
        if (!m_q->prepare(instrucao))
            return falhaConsulta(&motivo, m_q->lastError().text());
        // Every :name of the statement is bound; a name the caller did not give is Null.
        for (const QString& n : Relatorios::parametrosSql(instrucao, Dialecto::regrasLexicas(tipo))) {
            QVariant v;
            for (auto p = parametros.cbegin(); p != parametros.cend(); ++p)
                if (p.key().compare(n, Qt::CaseInsensitive) == 0)
                    v = p.value();
            m_q->bindValue(QLatin1Char(':') + n, v);
        }
        if (!m_q->exec())
            return falhaConsulta(&motivo, m_q->lastError().text());
        const QSqlRecord r = m_q->record();
        for (int i = 0; i < r.count(); ++i)
            m_colunas << r.fieldName(i);
        return true;
    }();
    if (!ok) {
        fecha();
        return falhaConsulta(erro, motivo);
    }
    return true;
}

bool ConsultaLayout::proxima(QVariantList& valores, QString* erro)
{
    if (!m_q)
        return false;
    if (interrompida())   // the run was cancelled: no row more
        return falhaConsulta(erro, Relatorios::mensagemInterrupcao());
    SoLeituraSqlite guarda(m_ligacao.isEmpty() ? handleSqlite(m_bd) : nullptr);
    if (!m_q->next()) {
        if (m_q->lastError().isValid())
            falhaConsulta(erro, m_q->lastError().text());
        return false;
    }
    valores.clear();
    for (int i = 0; i < m_colunas.size(); ++i)
        valores << m_q->value(i);
    return true;
}

void ConsultaLayout::fecha()
{
    m_q.reset();
    m_colunas.clear();
    if (m_ligacao.isEmpty())
        return;
    {
        QSqlDatabase propria = QSqlDatabase::database(m_ligacao, false);
        if (m_transaccao && propria.isOpen()) {
            QSqlQuery q(propria);
            q.exec(Dialecto::fimSoLeitura(Dialecto::tipoDe(propria)));
        }
        propria.close();
    }
    m_transaccao = false;
    QSqlDatabase::removeDatabase(m_ligacao);
    m_ligacao.clear();
}

} // namespace ModBD
