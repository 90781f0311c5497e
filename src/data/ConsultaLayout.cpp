#include "data/ConsultaLayout.h"

#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoLeitura.h"
#include "data/DialectoLayouts.h"
#include "data/LigacaoMurada.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "platform/relatorios/LexicoSql.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUuid>

#include <functional>

#include <sqlite3.h>

namespace ModBD {

// The progress handler's state: how long the statement has run in earlier calls, the clock of
// the current one and the runner's limits. SQLite calls it every few thousand steps of the
// statement; a non-zero answer interrupts the statement.
struct ProgressoSqlite {
    qint64 gastoAntesMs = 0;
    QElapsedTimer relogio;
    qint64 limiteMs = 0;
    std::function<bool()> interrompida;
    int motivo = 0;   // 1: the time limit, 2: the run was cancelled
};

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

int progressoSqlite(void* p)
{
    auto* e = static_cast<ProgressoSqlite*>(p);
    if (e->limiteMs > 0 && e->gastoAntesMs + e->relogio.elapsed() > e->limiteMs) {
        e->motivo = 1;
        return 1;
    }
    if (e->interrompida && e->interrompida()) {
        e->motivo = 2;
        return 1;
    }
    return 0;
}

// The reading-only authorizer on a SQLite connection for the life of this object. SQLite
// consults it whenever it prepares the statement, which it may do again while stepping. With
// it, while the statement runs: the progress handler (time limit and cancelling) and the
// longest text or blob a value may grow to.
class SoLeituraSqlite {
public:
    SoLeituraSqlite(sqlite3* h, ProgressoSqlite* progresso = nullptr, int maxValor = 0) : m_h(h), m_p(progresso)
    {
        if (!m_h)
            return;
        sqlite3_set_authorizer(m_h, &soLeitura, nullptr);
        if (m_p) {
            m_p->relogio.start();
            sqlite3_progress_handler(m_h, 1000, &progressoSqlite, m_p);
        }
        if (maxValor > 0)
            m_maxAnterior = sqlite3_limit(m_h, SQLITE_LIMIT_LENGTH, maxValor);
    }
    ~SoLeituraSqlite()
    {
        if (!m_h)
            return;
        sqlite3_set_authorizer(m_h, nullptr, nullptr);
        if (m_p) {
            sqlite3_progress_handler(m_h, 0, nullptr, nullptr);
            m_p->gastoAntesMs += m_p->relogio.elapsed();
        }
        if (m_maxAnterior >= 0)
            sqlite3_limit(m_h, SQLITE_LIMIT_LENGTH, m_maxAnterior);
    }
    SoLeituraSqlite(const SoLeituraSqlite&) = delete;
    SoLeituraSqlite& operator=(const SoLeituraSqlite&) = delete;

private:
    sqlite3* m_h;
    ProgressoSqlite* m_p;
    int m_maxAnterior = -1;
};

// The size a value takes in a cell of the report.
qint64 tamanhoValor(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QByteArray: return v.toByteArray().size();
    case QMetaType::QString: return v.toString().size() * 2;
    default: return 0;
    }
}

sqlite3* handleSqlite(const QSqlDatabase& bd)
{
    if (!bd.isOpen() || !bd.driver())
        return nullptr;
    const QVariant h = bd.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// A statement the server would not let the walled session run, because it reaches outside the
// company (a table, a column, a database, a function of another), in the program's words; empty
// for any other failure.
QString textoForaDaEmpresa(const QSqlError& e)
{
    static const QStringList negados{QStringLiteral("1044"), QStringLiteral("1142"), QStringLiteral("1143"),
                                     QStringLiteral("1370")};
    if (negados.contains(e.nativeErrorCode()))
        return QString::fromUtf8("a instrução lê dados fora da empresa aberta, o que não é permitido.");
    if (e.nativeErrorCode() == QLatin1String("1356"))
        return QString::fromUtf8("a instrução lê uma consulta que usa tabelas, colunas ou funções que não existem ou que "
                                 "estão fora da empresa aberta.");
    return {};
}

QString mensagemMaxValor(int maxValor)
{
    return QString::fromUtf8("um valor da sua instrução passa o tamanho máximo de %1 MB e a leitura foi parada.")
        .arg(maxValor / (1024 * 1024));
}

} // namespace

ConsultaLayout::ConsultaLayout(QSqlDatabase bd) : m_bd(std::move(bd)) {}

ConsultaLayout::~ConsultaLayout()
{
    fecha();
}

QString recusaDoTexto(const QSqlDatabase& bd, const QString& sql)
{
    QString motivo;
    if (!Relatorios::sqlSomenteLeitura(sql, &motivo))
        return kRecusada + motivo;
    // A statement reads the company's database only: a name qualified by another database of
    // the server (mysql.user, the main database's users) is refused.
    if (bd.isOpen() && Dialecto::tipoDe(bd) == TipoBD::MySQL) {
        const QStringList qualificadores = Relatorios::qualificadoresSql(sql);
        if (!qualificadores.isEmpty()) {
            QStringList bases{QStringLiteral("mysql"), QStringLiteral("information_schema"),
                              QStringLiteral("performance_schema"), QStringLiteral("sys")};
            QSqlQuery q(bd);
            if (ModBD::corre(q, QStringLiteral("SHOW DATABASES"), {}))
                while (q.next())
                    bases << q.value(0).toString();
            for (const QString& n : qualificadores)
                if (n.compare(bd.databaseName(), Qt::CaseInsensitive) != 0 && bases.contains(n, Qt::CaseInsensitive))
                    return kRecusada + QString::fromUtf8("a instrução lê a base de dados %1, que não é a da empresa").arg(n);
        }
    }
    return {};
}

bool ConsultaLayout::abre(const QString& sql, const QVariantMap& parametros, QString* erro)
{
    fecha();
    m_limiteAtingido = false;
    if (const QString recusa = recusaDoTexto(m_bd, sql); !recusa.isEmpty())
        return falhaConsulta(erro, recusa);
    return abreSemVerificarTexto(sql, parametros, erro);
}

bool ConsultaLayout::abreSemVerificarTexto(const QString& sql, const QVariantMap& parametros, QString* erro)
{
    fecha();
    m_limiteAtingido = false;
    // A server connection reported lost is opened again first; a server out of reach is named.
    if (const Resultado ligada = garanteLigacao(m_bd); !ligada)
        return falhaConsulta(erro, ligada.mensagem);
    if (!m_bd.isOpen())
        return falhaConsulta(erro, QString::fromUtf8("A base de dados do formato não está aberta."));
    const TipoBD tipo = Dialecto::tipoDe(m_bd);
    QString instrucao = sql.trimmed();
    while (instrucao.endsWith(QLatin1Char(';')))
        instrucao = instrucao.chopped(1).trimmed();
    // Every :name of the statement is bound by its place, read outside texts and comments;
    // a name the caller did not give is Null. Each spelling of a name as the statement writes
    // it (positional reads them so).
    static const QRegularExpression nomes(QStringLiteral("(?<!:):([A-Za-z_][A-Za-z0-9_]*)"));
    QVariantMap valores;
    for (auto it = nomes.globalMatch(instrucao); it.hasNext();) {
        const QString n = it.next().captured(1);
        if (valores.contains(n))
            continue;
        QVariant v;
        for (auto p = parametros.cbegin(); p != parametros.cend(); ++p)
            if (p.key().compare(n, Qt::CaseInsensitive) == 0)
                v = p.value();
        valores.insert(n, v);
    }
    const Dialecto::Posicional porLugar = Dialecto::posicional(instrucao, valores);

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
            if (tipo == TipoBD::MySQL && !instrucaoDoPrograma()) {
                // Behind the wall: the layouts' account with the company's reading role.
                const ResultadoDe<QSqlDatabase> murada = abreLigacaoMurada(m_bd, m_ligacao);
                if (!murada)
                    return falhaConsulta(&motivo, murada.mensagem);
                bd = *murada;
            } else {
                bd = QSqlDatabase::cloneDatabase(m_bd, m_ligacao);
                if (!bd.open())
                    return falhaConsulta(&motivo, Dialecto::erroLigacaoPerdida(bd.lastError(), tipo)
                                                      ? textoServidorInacessivel(bd)
                                                      : bd.lastError().text());
            }
            if (const QString limite = Dialecto::sqlLimiteTempo(tipo, m_limiteTempoMs); !limite.isEmpty()) {
                QSqlQuery l(bd);
                if (!l.exec(limite))
                    return falhaConsulta(&motivo, l.lastError().text());
            }
            if (const QString prova = Dialecto::sqlProvaConsulta(tipo, porLugar.sql); !prova.isEmpty()) {
                QSqlQuery p(bd);
                if (!p.prepare(prova)) {
                    const QString fora = textoForaDaEmpresa(p.lastError());
                    return falhaConsulta(&motivo, kRecusada + (fora.isEmpty() ? p.lastError().databaseText() : fora));
                }
            }
            QSqlQuery t(bd);
            if (!t.exec(Dialecto::inicioSoLeitura(tipo)))
                return falhaConsulta(&motivo, t.lastError().text());
            m_transaccao = true;
        }
        if (sqlite) {
            m_progresso = std::make_unique<ProgressoSqlite>();
            m_progresso->limiteMs = m_limiteTempoMs;
            m_progresso->interrompida = [this] { return interrompida(); };
        }
        if (tipo == TipoBD::MySQL) {
            m_cursor = Dialecto::leituraPorCursor(bd, kLinhasPorIda);
            if (!m_cursor)
                return falhaConsulta(&motivo, QString::fromUtf8("A base de dados do formato não está aberta."));
            if (!m_cursor->executa(porLugar.sql, porLugar.valores))
                return falhaConsulta(&motivo, motivoFalha(m_cursor->erro()));
            m_colunas = m_cursor->colunas();
            return true;
        }
        SoLeituraSqlite guarda(sqlite, m_progresso.get(), m_maxValor);
        m_q = std::make_unique<QSqlQuery>(bd);
        m_q->setForwardOnly(true);
        if (!m_q->prepare(porLugar.sql))
            return falhaConsulta(&motivo, m_q->lastError().text());
        for (const QVariant& v : porLugar.valores)
            m_q->addBindValue(v);
        if (!m_q->exec())
            return falhaConsulta(&motivo, motivoFalha(m_q->lastError()));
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
    if (!m_q && !m_cursor)
        return false;
    if (interrompida())   // the run was cancelled: no row more
        return falhaConsulta(erro, Relatorios::mensagemInterrupcao());
    if (m_cursor) {
        if (!m_cursor->proxima()) {
            if (m_cursor->erro().isValid())
                falhaConsulta(erro, motivoFalha(m_cursor->erro()));
            return false;
        }
        valores.clear();
        valores.reserve(m_colunas.size());
        for (int i = 0; i < m_colunas.size(); ++i) {
            valores << m_cursor->valor(i);
            if (m_maxValor > 0 && tamanhoValor(valores.last()) > m_maxValor) {
                valores.clear();
                m_limiteAtingido = true;
                return falhaConsulta(erro, mensagemMaxValor(m_maxValor));
            }
        }
        return true;
    }
    {
        SoLeituraSqlite guarda(m_ligacao.isEmpty() ? handleSqlite(m_bd) : nullptr, m_progresso.get(), m_maxValor);
        if (!m_q->next()) {
            if (m_q->lastError().isValid())
                falhaConsulta(erro, motivoFalha(m_q->lastError()));
            return false;
        }
    }
    valores.clear();
    for (int i = 0; i < m_colunas.size(); ++i) {
        valores << m_q->value(i);
        if (m_maxValor > 0 && tamanhoValor(valores.last()) > m_maxValor) {
            valores.clear();
            m_limiteAtingido = true;
            return falhaConsulta(erro, mensagemMaxValor(m_maxValor));
        }
    }
    return true;
}

QString ConsultaLayout::motivoFalha(const QSqlError& e)
{
    const int motivo = m_progresso ? std::exchange(m_progresso->motivo, 0) : 0;
    if (motivo == 2)
        return Relatorios::mensagemInterrupcao();
    if (motivo == 1 || (e.nativeErrorCode() == QLatin1String("1969"))) {
        m_limiteAtingido = true;
        return QString::fromUtf8("a sua instrução passou o tempo limite de %1 segundos e foi parada.")
            .arg(QString::number(m_limiteTempoMs / 1000.0, 'g', 4));
    }
    if (m_progresso && (e.nativeErrorCode() == QLatin1String("18")
                        || e.databaseText().contains(QLatin1String("too big"), Qt::CaseInsensitive))) {
        m_limiteAtingido = true;
        return mensagemMaxValor(m_maxValor);
    }
    if (const QString fora = textoForaDaEmpresa(e); !fora.isEmpty())
        return fora;
    // The server went away before or while the rows were read: the client library's English
    // text means nothing to the user.
    if (Dialecto::erroLigacaoPerdida(e, Dialecto::tipoDe(m_bd)))
        return QString::fromUtf8("perdeu-se a ligação ao servidor da base de dados durante a leitura dos dados, e o "
                                 "relatório ficou por concluir. Tente de novo.");
    return e.text();
}

void ConsultaLayout::fecha()
{
    m_q.reset();
    m_cursor.reset();
    m_progresso.reset();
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

bool consultaLonga(const QString& sql)
{
    return sql.trimmed().size() > kMaximoTextoConsulta;
}

Resultado verificaConsulta(const QSqlDatabase& db, const QString& sql)
{
    if (consultaLonga(sql))
        return Resultado::recusada(QString::fromUtf8("A consulta tem mais de %1 caracteres, o máximo que o programa aceita.")
                                       .arg(kMaximoTextoConsulta),
                                   Prompt::tituloPrograma(), Prompt::Icone::Critico);
    QString s = sql.trimmed();
    QString motivo;
    if (s.isEmpty() || !Relatorios::sqlSomenteLeitura(s, &motivo))
        return Resultado::recusada(QStringLiteral("A consulta tem de ser uma única instrução SELECT: ") + motivo,
                                   Prompt::tituloPrograma(), Prompt::Icone::Critico);
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    ConsultaLayout leitura(db);
    QString erro;
    // The closing parenthesis on a line of its own: a comment that ends the query cannot swallow it.
    if (!leitura.abre(QStringLiteral("SELECT * FROM (") + s + QStringLiteral("\n) q WHERE 1=0"), {}, &erro))
        return Resultado::falha(erro);
    leitura.fecha();
    return Resultado::sucesso();
}

} // namespace ModBD
