#include "data/ConfirmacaoPerdida.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoLeituraCausal.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <optional>

namespace ModBD {

namespace {

// Between two looks.
constexpr unsigned long kPausaMs = 250;
// A node of the cluster other than the desk's own server answers at once or not at all (to be
// connected to, and to each statement).
constexpr int kLigacaoNoSegundos = 3;

// The sessions commits were lost with, by the write's mark, until the write's outcome is known.
QMutex& mutexPerdidas()
{
    static QMutex m;
    return m;
}
QHash<QString, SessaoServidor>& perdidas()
{
    static QHash<QString, SessaoServidor> p;
    return p;
}
// Why each of those COMMITs was in doubt, by the same mark.
QHash<QString, CausaDuvida>& causas()
{
    static QHash<QString, CausaDuvida> c;
    return c;
}

// What a cluster node says of itself: which process it is, the nodes of its view, and whether it
// takes statements (synced, in the primary component).
struct EstadoNo {
    QString no;
    QStringList nos;
    bool pronto = false;
};

ResultadoDe<EstadoNo> leNo(QSqlDatabase c)
{
    QSqlQuery q(c);
    if (!corre(q,
               QStringLiteral("SHOW STATUS WHERE Variable_name IN ('wsrep_gcomm_uuid', 'wsrep_incoming_addresses', "
                              "'wsrep_ready', 'wsrep_cluster_status', 'wsrep_local_state')"),
               {}))
        return falhaDe(q, c);
    EstadoNo e;
    bool pronto = false, primario = false, sincronizado = false;
    while (q.next()) {
        const QString nome = q.value(0).toString().toLower();
        const QString valor = q.value(1).toString();
        if (nome == QLatin1String("wsrep_gcomm_uuid"))
            e.no = valor;
        else if (nome == QLatin1String("wsrep_incoming_addresses"))
            e.nos = valor.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (nome == QLatin1String("wsrep_ready"))
            pronto = valor.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
        else if (nome == QLatin1String("wsrep_cluster_status"))
            primario = valor.compare(QLatin1String("Primary"), Qt::CaseInsensitive) == 0;
        else
            sincronizado = valor.toInt() == 4;
    }
    e.pronto = pronto && primario && sincronizado;
    return e;
}

// What the MySQL server of the connection given says of the lost session, read in one statement.
ResultadoDe<VistaSessao> leVista(QSqlDatabase c, const SessaoServidor& s)
{
    QSqlQuery q(c);
    VistaSessao v;
    if (!corre(q,
               QStringLiteral("SELECT UNIX_TIMESTAMP() - (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                              "VARIABLE_NAME = 'UPTIME'), (SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ? AND "
                              "HOST = ?)"),
               {s.id, s.cliente})
        || !q.next())
        return falhaDe(q, c);
    v.inicioServidor = q.value(0).toLongLong();
    v.sessoes = q.value(1).toLongLong();
    return v;
}

// Tells the lost session, proved to be still there, to end (KILL CONNECTION, MySQL, whose ids
// a server never gives again while it runs): a COMMIT the server got finishes first.
void terminaSessao(QSqlDatabase c, const SessaoServidor& s)
{
    QSqlQuery q(c);
    if (!corre(q, QStringLiteral("KILL CONNECTION ?"), {s.id}))
        qWarning("confirmação: %s", qPrintable(falhaDe(q, c).mensagem));
}

// SQL Server gives a session's id again at once: what it says of the lost session and the KILL
// of it run in one batch (kSqlTerminaSessaoSqlServer), so that no other session can take the id
// between the proof and the KILL. Without VIEW SERVER STATE a login sees its own sessions only:
// another's absence then proves nothing, and nothing is ended.
ResultadoDe<VistaSessao> veETerminaSqlServer(QSqlDatabase c, const SessaoServidor& s)
{
    QSqlQuery q(c);
    if (!corre(q, QString::fromLatin1(kSqlTerminaSessaoSqlServer), {s.id, s.inicioSessao}))
        return falhaDe(q, c);
    // The batch's one result, after its other statements' counts.
    while (!q.isSelect() && q.nextResult()) {
    }
    if (!q.next())
        return falhaDe(q, c);
    VistaSessao v;
    v.visivel = q.value(0).toInt() == 1;
    v.sessoes = q.value(1).toLongLong();
    return v;
}

} // namespace

const char* const kSqlTerminaSessaoSqlServer =
    "SET NOCOUNT ON; "
    "DECLARE @id int = CAST(? AS int), @inicio varchar(27) = ?, @k nvarchar(40); "
    "DECLARE @visivel int = HAS_PERMS_BY_NAME(NULL, NULL, 'VIEW SERVER STATE'); "
    "DECLARE @n bigint = (SELECT COUNT(*) FROM sys.dm_exec_sessions WHERE session_id = @id "
    "AND CONVERT(varchar(27), login_time, 121) = @inicio); "
    "IF @visivel = 1 AND @n = 1 BEGIN SET @k = N'KILL ' + CAST(@id AS nvarchar(20)); EXEC (@k); END; "
    "SELECT @visivel, @n";

namespace {

// Whether the lost session has ended on the server of the connection given: Terminada,
// Activa (told to end, and looked at again later), or Desconhecida (nothing proves it either way).
ResultadoDe<EstadoSessao> sessaoTerminada(QSqlDatabase c, const SessaoServidor& s)
{
    if (!s.conhecida())
        return EstadoSessao::Desconhecida;
    if (Dialecto::tipoDe(c) == Dialecto::TipoBD::SQLServer) {
        const ResultadoDe<VistaSessao> v = veETerminaSqlServer(c, s);
        if (!v)
            return Resultado(v);
        return estadoSessao(s, *v);
    }
    const ResultadoDe<VistaSessao> v = leVista(c, s);
    if (!v)
        return Resultado(v);
    const EstadoSessao e = estadoSessao(s, *v);
    if (e == EstadoSessao::Activa)
        terminaSessao(c, s);
    return e;
}

// The write looked up as the database committed it.
ResultadoDe<bool> le(QSqlDatabase c, const ProcuraEscrita& procura)
{
    const Dialecto::LeituraCausal causal(c);
    if (!causal.falha())
        return causal.falha();
    return procura(c);
}

// A look that must be made again a moment later: nothing; a failure of the connection or of a
// node not ready is one.
std::optional<ResultadoDe<bool>> certo(const ResultadoDe<bool>& r)
{
    if (!r && (r.ligacaoPerdida() || r.conflito()))
        return std::nullopt;
    return r;
}

// The write looked up on the server of c once the session has ended there. A write found is
// stored, whatever the session: until it has ended, only that is certain. A session that nothing
// proves ended, nor still there, leaves a write not found unknown (never "not stored").
std::optional<ResultadoDe<bool>> naSessao(QSqlDatabase c, const SessaoServidor& s, const ProcuraEscrita& procura)
{
    const ResultadoDe<EstadoSessao> estado = sessaoTerminada(c, s);
    if (!estado)
        return std::nullopt;
    if (*estado == EstadoSessao::Terminada)
        return certo(le(c, procura));
    const ResultadoDe<bool> lida = le(c, procura);
    if (lida && *lida)
        return lida;
    if (*estado == EstadoSessao::Desconhecida && lida)
        return ResultadoDe<bool>(Resultado::falha(textoServidorInacessivel(c), c.driverName(), {}, Resultado::Tipo::LigacaoPerdida));
    return std::nullopt;
}

// A connection of its own to a cluster node at "host:port", as the model connection's, that
// waits at most segundos to connect.
class LigacaoNo {
public:
    LigacaoNo(const QSqlDatabase& modelo, const QString& endereco, int segundos = kLigacaoNoSegundos)
        : m_temporaria(QStringLiteral("no_cluster"))
    {
        const qsizetype dois = endereco.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int porta = dois > 0 ? endereco.mid(dois + 1).toInt(&ok) : 0;
        if (!ok || porta <= 0)
            return;
        m_db = QSqlDatabase::cloneDatabase(modelo, m_temporaria.nome());
        m_db.setHostName(endereco.left(dois));
        m_db.setPort(porta);
        m_db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
                                   .arg(std::clamp(segundos, 1, kLigacaoNoSegundos))
                                   .arg(kLigacaoNoSegundos));
        if (m_db.open())
            Dialecto::preparaSessao(m_db);
    }
    bool aberta() const { return m_db.isOpen(); }
    QSqlDatabase& bd() { return m_db; }

private:
    LigacaoTemporaria m_temporaria;
    QSqlDatabase m_db;
};

// The write looked up through c, a connection to a node of the cluster the session was on.
// semNoDaSessao: the session's node stopped answering a moment ago, and is not asked (the look-up
// waits for the others to leave it out of their view instead).
std::optional<ResultadoDe<bool>> noCluster(QSqlDatabase c, const SessaoServidor& s, const ProcuraEscrita& procura,
                                           bool semNoDaSessao = false)
{
    const ResultadoDe<EstadoNo> n = leNo(c);
    if (!n || !n->pronto)
        return std::nullopt;
    if (n->no == s.no)
        return naSessao(c, s, procura);
    if (s.endereco.isEmpty() || s.no.isEmpty())
        return std::nullopt;
    if (!n->nos.contains(s.endereco))
        return certo(le(c, procura));
    // The session's node is still in this node's view: alive, and then looked at there, or dead
    // and not dropped yet.
    if (semNoDaSessao)
        return std::nullopt;
    LigacaoNo o(c, s.endereco);
    if (!o.aberta())
        return std::nullopt;
    const ResultadoDe<EstadoNo> on = leNo(o.bd());
    if (!on)
        return std::nullopt;
    // Started again since: the session's process is gone, and out of the view before this one.
    if (on->no != s.no)
        return certo(le(c, procura));
    if (!on->pronto)
        return std::nullopt;
    return naSessao(o.bd(), s, procura);
}

// The look through another node of the cluster the session's node listed, the first that can be
// reached within segundos; nothing when none can.
std::optional<ResultadoDe<bool>> nosOutros(QSqlDatabase& db, const SessaoServidor& s, const ProcuraEscrita& procura,
                                           bool semNoDaSessao, int segundos)
{
    for (const QString& e : s.nos) {
        if (e == s.endereco)
            continue;
        LigacaoNo n(db, e, segundos);
        if (n.aberta())
            return noCluster(n.bd(), s, procura, semNoDaSessao);
    }
    return std::nullopt;
}

// The desk's own connection opened again, waiting at most segundos to connect.
Resultado reabreEm(QSqlDatabase& db, int segundos)
{
    const QString opcoes = db.connectOptions();
    db.setConnectOptions(opcoesComEsperaLigacao(opcoes, Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLServer, segundos));
    const Resultado r = reabreLigacao(db);
    db.setConnectOptions(opcoes);
    return r;
}

// One look, through the desk's own server, else another node of the cluster: the answer when it
// is certain (or cannot come: a single server out of reach), nothing when it may come later.
// Once the server stopped answering (prazo set: the look-up's deadline), through the other nodes
// first, within what is left of the deadline, then the desk's own server (a node, or a proxy in
// front of the cluster) with the rest.
std::optional<ResultadoDe<bool>> olha(QSqlDatabase& db, const std::optional<SessaoServidor>& s, const ProcuraEscrita& procura,
                                      const QDeadlineTimer& prazo)
{
    const auto restantes = [&] { return int(std::max<qint64>(0, prazo.remainingTime()) / 1000); };
    if (!prazo.isForever() && s && s->cluster) {
        if (std::optional<ResultadoDe<bool>> r = nosOutros(db, *s, procura, true, restantes()))
            return r;
        if (restantes() < 1 || !reabreEm(db, restantes()))
            return std::nullopt;
        return noCluster(db, *s, procura, true);
    }
    const Resultado ligada = ligacaoMarcadaPerdida(db.driver()) || !db.isOpen() ? reabreLigacao(db) : Resultado();
    if (ligada) {
        if (!s)
            return certo(le(db, procura));
        return s->cluster ? noCluster(db, *s, procura) : naSessao(db, *s, procura);
    }
    if (!s || !s->cluster)
        return ResultadoDe<bool>(ligada);
    return nosOutros(db, *s, procura, false, kLigacaoNoSegundos);
}

} // namespace

EstadoSessao estadoSessao(const SessaoServidor& s, const VistaSessao& v)
{
    if (!s.conhecida() || !v.visivel)
        return EstadoSessao::Desconhecida;
    if (!s.inicioSessao.isEmpty())
        return v.sessoes == 0 ? EstadoSessao::Terminada : EstadoSessao::Activa;
    // The server started anew since: its sessions are other sessions, and the lost one is gone.
    if (v.inicioServidor == 0)
        return EstadoSessao::Desconhecida;
    if (v.inicioServidor != s.inicioServidor)
        return EstadoSessao::Terminada;
    return v.sessoes == 0 ? EstadoSessao::Terminada : EstadoSessao::Activa;
}

ResultadoDe<bool> gravadaAposPerda(QSqlDatabase& db, const QString& marca, const ProcuraEscrita& procura, bool perdidaAgora,
                                   std::chrono::milliseconds espera, CausaDuvida* causa)
{
    std::optional<SessaoServidor> sessao;
    CausaDuvida porque = CausaDuvida::LigacaoPerdida;
    {
        QMutexLocker l(&mutexPerdidas());
        if (perdidaAgora) {
            sessao = sessaoDe(db.driver());
            porque = causaConfirmacaoEmDuvida(db.driver());
            causas().insert(marca, porque);
            if (sessao)
                perdidas().insert(marca, *sessao);
        } else {
            if (const auto i = perdidas().constFind(marca); i != perdidas().cend())
                sessao = *i;
            porque = causas().value(marca, CausaDuvida::LigacaoPerdida);
        }
    }
    if (causa)
        *causa = porque;
    // A COMMIT its server did not answer within the read timeout: the look-up has one connect's
    // time more (the desk's connect timeout), so that the save answers within the two.
    QDeadlineTimer prazo(QDeadlineTimer::Forever);
    if (perdidaAgora && ligacaoSemResposta(db.driver())) {
        espera = std::min(espera, std::chrono::milliseconds(qint64(std::max(1, esperasDe(db).ligacao)) * 1000));
        prazo = QDeadlineTimer(espera);
    }
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        if (const std::optional<ResultadoDe<bool>> r = olha(db, sessao, procura, prazo)) {
            if (*r) {
                QMutexLocker l(&mutexPerdidas());
                perdidas().remove(marca);
                causas().remove(marca);
                return *r;
            }
            Resultado f = *r;
            f.tipo = Resultado::Tipo::LigacaoPerdida;
            return f;
        }
        if (relogio.elapsed() + qint64(kPausaMs) > espera.count())
            return Resultado::falha(textoServidorInacessivel(db), db.driverName(), {}, Resultado::Tipo::LigacaoPerdida);
        QThread::msleep(kPausaMs);
    }
}

} // namespace ModBD
