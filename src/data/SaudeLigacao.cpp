#include "data/SaudeLigacao.h"

#include "data/Dialecto.h"
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

namespace ModBD {

namespace {

struct LigacaoRegistada {
    QString nome;
    QThread* thread = nullptr;
    qint64 limitePacote = 0;
    bool cluster = false;
    quint64 geracao = 0;
    SessaoServidor sessao;
    QHash<QString, QString> definicoes;
};

// The sessions' numbering of registaLigacao.
quint64 proximaGeracao()
{
    static std::atomic<quint64> n{0};
    return ++n;
}

// Desks of the cluster tests save from several threads, each on connections of its own.
QMutex& mutexLigacoes()
{
    static QMutex m;
    return m;
}
QHash<const QSqlDriver*, LigacaoRegistada>& registadas()
{
    static QHash<const QSqlDriver*, LigacaoRegistada> r;
    return r;
}
QSet<const QSqlDriver*>& perdidas()
{
    static QSet<const QSqlDriver*> s;
    return s;
}
QSet<const QSqlDriver*>& comTransacao()
{
    static QSet<const QSqlDriver*> s;
    return s;
}
// Why the last COMMIT in doubt of each connection was.
QHash<const QSqlDriver*, CausaDuvida>& causasDuvida()
{
    static QHash<const QSqlDriver*, CausaDuvida> c;
    return c;
}
// The connections whose server stopped answering (marcaSemResposta).
QSet<const QSqlDriver*>& semResposta()
{
    static QSet<const QSqlDriver*> s;
    return s;
}
// The statement, per connection, of a write whose answer was lost outside a transaction.
QHash<const QSqlDriver*, QString>& escritasPorConfirmar()
{
    static QHash<const QSqlDriver*, QString> s;
    return s;
}

bool deServidor(const QSqlDriver* d)
{
    return d && d->dbmsType() != QSqlDriver::SQLite;
}

// The connection of a driver, when the program prepared it in this thread.
std::optional<QSqlDatabase> ligacaoDe(const QSqlDriver* d)
{
    QString nome;
    {
        QMutexLocker l(&mutexLigacoes());
        const auto i = registadas().constFind(d);
        if (i == registadas().cend() || i->thread != QThread::currentThread())
            return std::nullopt;
        nome = i->nome;
    }
    if (!QSqlDatabase::contains(nome))
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (db.driver() != d)
        return std::nullopt;
    return db;
}

// A statement that can run again after its connection was lost without doing its work twice:
// a read, or a setting of the session.
bool podeRepetir(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(SELECT|SHOW|SET|WITH)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// The server never got the statement: the connection was already gone, or it could not be made.
bool naoEnviada(const QSqlError& e, const QSqlDriver* d)
{
    if (d->dbmsType() != QSqlDriver::MySqlServer)
        return false;
    const QString c = e.nativeErrorCode().trimmed();
    return c == QLatin1String("2002") || c == QLatin1String("2003") || c == QLatin1String("2006");
}

} // namespace

QString servidorDe(const QSqlDatabase& db)
{
    if (Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLServer) {
        static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*SERVER=([^;]*)"), QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(db.databaseName());
        return m.hasMatch() ? m.captured(1).trimmed() : db.hostName();
    }
    QString s = db.hostName().isEmpty() ? QStringLiteral("localhost") : db.hostName();
    if (db.port() > 0 && db.port() != 3306)
        s += QLatin1Char(':') + QString::number(db.port());
    return s;
}

QString textoServidorInacessivel(const QSqlDatabase& db)
{
    return QString::fromUtf8("Não foi possível comunicar com o servidor da base de dados \"%1\".\n"
                             "Verifique a rede e se o servidor está a funcionar, e tente de novo.")
        .arg(servidorDe(db));
}

// The session's own id, client and its server's start (MySQL); id and login time (SQL Server).
const char* const kSqlSessaoMySql =
    "SELECT ID, HOST, UNIX_TIMESTAMP() - (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
    "WHERE VARIABLE_NAME = 'UPTIME') FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()";
const char* const kSqlSessaoSqlServer =
    "SELECT @@SPID, CONVERT(varchar(27), login_time, 121) FROM sys.dm_exec_sessions WHERE session_id = @@SPID";

namespace {

// The session of a connection just opened: its id on the server and, on a cluster node, the node.
SessaoServidor leSessao(const QSqlDatabase& db, bool cluster)
{
    SessaoServidor s;
    s.cluster = cluster;
    QSqlQuery q(db);
    if (db.driver()->dbmsType() == QSqlDriver::MSSqlServer) {
        if (q.exec(QString::fromLatin1(kSqlSessaoSqlServer)) && q.next()) {
            s.id = q.value(0).toULongLong();
            s.inicioSessao = q.value(1).toString().trimmed();
        }
        return s;
    }
    if (db.driver()->dbmsType() != QSqlDriver::MySqlServer)
        return s;
    if (q.exec(QString::fromLatin1(kSqlSessaoMySql)) && q.next()) {
        s.id = q.value(0).toULongLong();
        s.cliente = q.value(1).toString();
        s.inicioServidor = q.value(2).toLongLong();
    }
    if (!cluster)
        return s;
    int indice = -1;
    if (q.exec(QStringLiteral("SHOW STATUS WHERE Variable_name IN ('wsrep_gcomm_uuid', 'wsrep_incoming_addresses', "
                              "'wsrep_local_index')")))
        while (q.next()) {
            const QString nome = q.value(0).toString().toLower();
            if (nome == QLatin1String("wsrep_gcomm_uuid"))
                s.no = q.value(1).toString();
            else if (nome == QLatin1String("wsrep_incoming_addresses"))
                s.nos = q.value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            else
                indice = q.value(1).toInt();
        }
    // The node's own address is its entry in its view's list, in the order of the view's members.
    if (indice >= 0 && indice < s.nos.size())
        s.endereco = s.nos.at(indice);
    return s;
}

} // namespace

void registaLigacao(const QSqlDatabase& db, qint64 limite, bool cluster)
{
    if (!deServidor(db.driver()))
        return;
    const SessaoServidor sessao = leSessao(db, cluster);
    QMutexLocker l(&mutexLigacoes());
    registadas().insert(db.driver(), LigacaoRegistada{db.connectionName(), QThread::currentThread(), limite, cluster,
                                                       proximaGeracao(), sessao, {}});
    // Newly opened: whatever an earlier connection left under the same driver is gone.
    perdidas().remove(db.driver());
    semResposta().remove(db.driver());
    comTransacao().remove(db.driver());
    escritasPorConfirmar().remove(db.driver());
}

qint64 limitePacote(const QSqlDriver* driver)
{
    QMutexLocker l(&mutexLigacoes());
    const auto i = registadas().constFind(driver);
    return i == registadas().cend() ? 0 : i->limitePacote;
}

bool ligacaoEmCluster(const QSqlDriver* driver)
{
    QMutexLocker l(&mutexLigacoes());
    const auto i = registadas().constFind(driver);
    return i != registadas().cend() && i->cluster;
}

std::optional<SessaoServidor> sessaoDe(const QSqlDriver* driver)
{
    QMutexLocker l(&mutexLigacoes());
    const auto i = registadas().constFind(driver);
    if (i == registadas().cend())
        return std::nullopt;
    return i->sessao;
}

quint64 geracaoLigacao(const QSqlDriver* driver)
{
    QMutexLocker l(&mutexLigacoes());
    const auto i = registadas().constFind(driver);
    return i == registadas().cend() ? 0 : i->geracao;
}

QString definicaoSessao(const QSqlDriver* driver, const QString& variavel)
{
    QMutexLocker l(&mutexLigacoes());
    const auto i = registadas().constFind(driver);
    return i == registadas().cend() ? QString() : i->definicoes.value(variavel);
}

void registaDefinicaoSessao(const QSqlDriver* driver, const QString& variavel, const QString& valor)
{
    QMutexLocker l(&mutexLigacoes());
    const auto i = registadas().find(driver);
    if (i == registadas().end())
        return;
    if (valor.isEmpty())
        i->definicoes.remove(variavel);
    else
        i->definicoes.insert(variavel, valor);
}

void esqueceLigacao(const QSqlDriver* driver)
{
    QMutexLocker l(&mutexLigacoes());
    registadas().remove(driver);
    perdidas().remove(driver);
    semResposta().remove(driver);
    comTransacao().remove(driver);
    escritasPorConfirmar().remove(driver);
    causasDuvida().remove(driver);
}

Esperas esperasDe(const QSqlDatabase& db)
{
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    if (tipo == Dialecto::TipoBD::SQLite)
        return {};
    const bool sqlServer = tipo == Dialecto::TipoBD::SQLServer;
    const QString opcoes = db.connectOptions();
    const auto le = [&](const char* nome, int porDefeito) {
        const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*(\\d+)").arg(QLatin1String(nome)));
        const QRegularExpressionMatch m = re.match(opcoes);
        return m.hasMatch() ? m.captured(1).toInt() : porDefeito;
    };
    return {le(sqlServer ? "SQL_ATTR_LOGIN_TIMEOUT" : "MYSQL_OPT_CONNECT_TIMEOUT", kEsperaLigacaoSegundos),
            le(sqlServer ? "SQL_ATTR_CONNECTION_TIMEOUT" : "MYSQL_OPT_READ_TIMEOUT", kEsperaRespostaSegundos)};
}

QString opcoesComEsperaLigacao(const QString& opcoes, bool sqlServer, int segundos)
{
    const QString nome = sqlServer ? QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT") : QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT");
    QStringList partes;
    for (const QString& p : opcoes.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (p.section(QLatin1Char('='), 0, 0).trimmed() != nome)
            partes << p;
    partes.prepend(nome + QLatin1Char('=') + QString::number(std::max(1, segundos)));
    return partes.join(QLatin1Char(';'));
}

bool semRespostaNoPrazo(const QSqlDatabase& db, qint64 ms)
{
    const int resposta = esperasDe(db).resposta;
    // The client's clock counts the wait a little short of the figure now and then.
    return resposta > 0 && ms >= qint64(resposta) * 1000 - 250;
}

void marcaSemResposta(const QSqlDriver* driver)
{
    if (!deServidor(driver))
        return;
    QMutexLocker l(&mutexLigacoes());
    perdidas().insert(driver);
    semResposta().insert(driver);
}

bool ligacaoSemResposta(const QSqlDriver* driver)
{
    QMutexLocker l(&mutexLigacoes());
    return semResposta().contains(driver);
}

void marcaLigacaoPerdida(const QSqlDriver* driver)
{
    if (!deServidor(driver))
        return;
    QMutexLocker l(&mutexLigacoes());
    perdidas().insert(driver);
}

bool tomaEscritaPorConfirmar(const QSqlDriver* driver, const QString& instrucao)
{
    if (!deServidor(driver))
        return false;
    QMutexLocker l(&mutexLigacoes());
    return escritasPorConfirmar().take(driver) == instrucao && !instrucao.isEmpty();
}

bool ligacaoMarcadaPerdida(const QSqlDriver* driver)
{
    if (!deServidor(driver))
        return false;
    QMutexLocker l(&mutexLigacoes());
    return perdidas().contains(driver);
}

void marcaTransacao(const QSqlDriver* driver, bool aberta)
{
    if (!deServidor(driver))
        return;
    QMutexLocker l(&mutexLigacoes());
    if (aberta)
        comTransacao().insert(driver);
    else
        comTransacao().remove(driver);
}

bool emTransacao(const QSqlDriver* driver)
{
    if (!deServidor(driver))
        return false;
    QMutexLocker l(&mutexLigacoes());
    return comTransacao().contains(driver);
}

RespostaConfirmacao respostaConfirmacao(const QSqlError& erro, Dialecto::TipoBD tipo)
{
    if (!erro.isValid() || erro.type() == QSqlError::NoError)
        return RespostaConfirmacao::Gravada;
    const QString codigo = erro.nativeErrorCode().trimmed();
    switch (tipo) {
    case Dialecto::TipoBD::SQLite:
        return RespostaConfirmacao::NaoGravada;
    case Dialecto::TipoBD::MySQL:
        return codigo == QLatin1String("1213") ? RespostaConfirmacao::NaoGravada : RespostaConfirmacao::EmDuvida;
    case Dialecto::TipoBD::SQLServer:
        // An ODBC failure carries one code per record, separated by ";".
        // 1205 is reported with SQLSTATE 40001.
        for (const QString& c : codigo.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (c.trimmed() == QLatin1String("1205") || c.trimmed() == QLatin1String("40001"))
                return RespostaConfirmacao::NaoGravada;
        if (erro.databaseText().contains(QLatin1String("[1205]")))
            return RespostaConfirmacao::NaoGravada;
        return RespostaConfirmacao::EmDuvida;
    }
    return RespostaConfirmacao::EmDuvida;
}

bool confirmacaoEmDuvida(const QSqlError& erro, Dialecto::TipoBD tipo)
{
    return respostaConfirmacao(erro, tipo) == RespostaConfirmacao::EmDuvida;
}

CausaDuvida causaDuvida(const QSqlError& erro, Dialecto::TipoBD tipo)
{
    // No answer at all (a read timeout is a lost connection too) or a connection gone.
    if (!erro.isValid() || erro.type() == QSqlError::NoError || erro.nativeErrorCode().trimmed().isEmpty()
        || Dialecto::erroLigacaoPerdida(erro, tipo))
        return CausaDuvida::LigacaoPerdida;
    if (Dialecto::erroServidorNaoPronto(erro.nativeErrorCode(), erro.databaseText() + QLatin1Char(' ') + erro.text(),
                                        Dialecto::driverDe(tipo)))
        return CausaDuvida::NaoPronto;
    return Dialecto::causaEscrita(erro, tipo) == Dialecto::CausaEscrita::DiscoCheio ? CausaDuvida::DiscoCheio
                                                                                     : CausaDuvida::Erro;
}

void marcaConfirmacaoEmDuvida(const QSqlDriver* driver, CausaDuvida causa)
{
    if (!deServidor(driver))
        return;
    QMutexLocker l(&mutexLigacoes());
    perdidas().insert(driver);
    causasDuvida().insert(driver, causa);
}

CausaDuvida causaConfirmacaoEmDuvida(const QSqlDriver* driver)
{
    QMutexLocker l(&mutexLigacoes());
    return causasDuvida().value(driver, CausaDuvida::LigacaoPerdida);
}

Resultado reabreLigacao(QSqlDatabase& db)
{
    db.close();
    if (!db.open()) {
        marcaLigacaoPerdida(db.driver());
        return Resultado::falha(textoServidorInacessivel(db), db.driverName(), db.lastError().nativeErrorCode().trimmed(),
                                Resultado::Tipo::LigacaoPerdida);
    }
    // The session as every connection of the program has it (and the connection registered again).
    Dialecto::preparaSessao(db);
    QMutexLocker l(&mutexLigacoes());
    perdidas().remove(db.driver());
    semResposta().remove(db.driver());
    comTransacao().remove(db.driver());
    escritasPorConfirmar().remove(db.driver());
    return {};
}

Resultado garanteLigacao(QSqlDatabase& db)
{
    if (!ligacaoMarcadaPerdida(db.driver()) || emTransacao(db.driver()))
        return {};
    return reabreLigacao(db);
}

Resultado ligacaoPronta(QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return Resultado::falha(QString::fromUtf8("Não há ligação à base de dados."));
    if (Resultado r = garanteLigacao(db); !r)
        return r;
    if (db.isOpen() && !db.isOpenError())
        return {};
    if (deServidor(db.driver()))
        return Resultado::falha(textoServidorInacessivel(db), db.driverName(), {}, Resultado::Tipo::LigacaoPerdida);
    return Resultado::falha(QString::fromUtf8("A base de dados não está aberta."), db.driverName());
}

namespace {

// A server's driver asks these of the server by queries whose failure it keeps to itself, and
// answers empty on a connection the server dropped: an empty answer from a server is checked with
// a read (corre), which meets the loss and, outside a transaction, opens the connection again and
// is run once more. The read's failure tells a server gone (the connection is then marked lost)
// from a table without columns or key; true when the connection was opened again, so that the
// call is made again on it. Inside a transaction the loss is the transaction's owner's, as for a
// statement.
ResultadoDe<bool> confirmaVazio(QSqlDatabase& db)
{
    if (!deServidor(db.driver()))
        return false;
    const quint64 antes = geracaoLigacao(db.driver());
    QSqlQuery q(db);
    if (!corre(q, QStringLiteral("SELECT 1"), {}))
        return falhaDe(q, db);
    return geracaoLigacao(db.driver()) != antes && db.isOpen();
}

// The driver's answer, asked again once on a connection opened again; a failure when the server
// is gone.
template <typename T, typename Pergunta>
ResultadoVerificado<T> pergunta(QSqlDatabase& db, Pergunta p)
{
    if (Resultado r = ligacaoPronta(db); !r)
        return r;
    T v = p();
    if (!v.isEmpty())
        return v;
    const ResultadoDe<bool> vazio = confirmaVazio(db);
    if (!vazio)
        return static_cast<const Resultado&>(vazio);
    if (vazio.valor)
        v = p();
    return v;
}

} // namespace

ResultadoVerificado<QStringList> tabelas(QSqlDatabase db, QSql::TableType tipo)
{
    return pergunta<QStringList>(db, [&] { return db.tables(tipo); });
}

ResultadoVerificado<QSqlRecord> registo(QSqlDatabase db, const QString& tabela)
{
    return pergunta<QSqlRecord>(db, [&] { return db.record(tabela); });
}

ResultadoVerificado<QSqlIndex> chavePrimaria(QSqlDatabase db, const QString& tabela)
{
    return pergunta<QSqlIndex>(db, [&] { return db.primaryIndex(tabela); });
}

bool correComLigacao(QSqlQuery& q, const QString& sql, const QVariantList& valores,
                     bool (*corre)(QSqlQuery&, const QString&, const QVariantList&))
{
    const QSqlDriver* d = q.driver();
    if (!deServidor(d))
        return corre(q, sql, valores);
    {
        QMutexLocker l(&mutexLigacoes());
        escritasPorConfirmar().remove(d);
    }
    if (ligacaoMarcadaPerdida(d) && !emTransacao(d))
        if (std::optional<QSqlDatabase> db = ligacaoDe(d); db && !reabreLigacao(*db)) {
            // Nothing reaches the driver on a connection that could not be opened again: the
            // statement fails at once, its error empty, and on the marked connection its
            // failure (falhaDe) says that the server is out of reach.
            q.clear();
            return false;
        }
    // The first statement of a transaction begun with it carries the transaction's beginning.
    const bool comInicio = Dialecto::inicioPendente(d);
    QElapsedTimer relogio;
    relogio.start();
    if (corre(q, sql, valores))
        return true;
    const QSqlError e = q.lastError();
    const Dialecto::TipoBD tipo =
        d->dbmsType() == QSqlDriver::MySqlServer ? Dialecto::TipoBD::MySQL : Dialecto::TipoBD::SQLServer;
    if (!Dialecto::erroLigacaoPerdida(e, tipo))
        return false;
    marcaLigacaoPerdida(d);
    // A server that stopped answering is not asked again within the action: it answers within
    // its read timeout, the next action opening the connection again.
    if (std::optional<QSqlDatabase> db = ligacaoDe(d); db && semRespostaNoPrazo(*db, relogio.elapsed())) {
        marcaSemResposta(d);
        if (!emTransacao(d) && !podeRepetir(sql)) {
            QMutexLocker l(&mutexLigacoes());
            escritasPorConfirmar().insert(d, q.lastQuery());
        }
        return false;
    }
    if (emTransacao(d)) {
        // Inside a transaction the loss is its owner's, never carried on on a new session; but
        // when the lost statement began it, nothing of the transaction was done on the lost
        // session, which the server rolls back: it begins again, with the statement, on the
        // connection opened again.
        if (!comInicio)
            return false;
        std::optional<QSqlDatabase> db = ligacaoDe(d);
        if (!db || !reabreLigacao(*db))
            return false;
        marcaTransacao(d, true);
        Dialecto::marcaInicioPendente(d, true);
        return corre(q, sql, valores);
    }
    if (!(podeRepetir(sql) || naoEnviada(e, d))) {
        // A write the server may have run and committed by itself, its answer lost: its failure
        // (falhaDe) says that it is not known yet whether it was stored.
        QMutexLocker l(&mutexLigacoes());
        escritasPorConfirmar().insert(d, q.lastQuery());
        return false;
    }
    std::optional<QSqlDatabase> db = ligacaoDe(d);
    if (!db || !reabreLigacao(*db))
        return false;
    return corre(q, sql, valores);
}

} // namespace ModBD
