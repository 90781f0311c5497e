// The desk's node of the test cluster paused (SIGSTOP, as a stalled machine or a frozen disk)
// with a document's COMMIT, and let go (SIGCONT) once the desk has answered, round after round,
// on a company of number keys and on one of GUID keys, with the desk connected to the node
// directly and through the HAProxy in front of the cluster: the node paused before the COMMIT
// reaches it, or at the moment the relay has passed it on (the node then often answers first).
// The desk is freed by its read timeout, the answer is true against what the whole cluster
// stored (stored, not stored, or not known yet), and the document saved again, once the node is
// back, is stored once.
// What the cluster stored is read only when every node is synced in one primary view of the
// three, and on each node with causal reads: a node just let go still shows the view it was
// paused in, and has not applied what the others committed meanwhile.
// A round's time is the cluster's: the node is left out of the primary component some seconds
// after it stops answering (the test cluster's evs.suspect_timeout, scripts/galera.sh), the
// look-up then finds the answer on another node, and the node let go takes about as long again
// to find itself left out and join again.
// OVINTRA_USES_GALERA
#include "CorteConfirmacaoTeste.h"

#include "support/NosGalera.h"
#include "support/Rondas.h"
#include "support/Suites.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <thread>
#include <sys/types.h>

namespace tst_galerapausa {

// Runs the cluster helper of the test command on a node (pause it, let it go).
bool controla(const QString& comando, int no)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_CTL")),
            {comando, QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_DIR")), QString::number(no)});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

const QString kLeitura = QStringLiteral("pausa_leitura");

// A connection of the test's own to a node, that a node not answering does not hold.
QSqlDatabase ligaNo(const testsupport::galera::No& no, const QString& base)
{
    testsupport::galera::remove(kLeitura);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), kLeitura);
    db.setHostName(no.host);
    db.setPort(no.porta);
    db.setUserName(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_USER")));
    db.setPassword(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_PASSWORD")));
    db.setDatabaseName(base);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=10;MYSQL_OPT_WRITE_TIMEOUT=10"));
    db.open();
    return db;
}

// What a node says of its place in the cluster.
struct EstadoNo {
    bool lido = false;
    bool pronto = false; // synced, in the primary component, taking statements
    qint64 membros = 0;
    qint64 vista = -1; // the view's number, the same on every node of one view
};

EstadoNo estado(const testsupport::galera::No& no)
{
    EstadoNo e;
    {
        QSqlDatabase db = ligaNo(no, QString());
        QSqlQuery q(db);
        if (db.isOpen()
            && q.exec(QStringLiteral("SHOW STATUS WHERE Variable_name IN ('wsrep_ready', 'wsrep_cluster_status', "
                                     "'wsrep_local_state', 'wsrep_cluster_size', 'wsrep_cluster_conf_id')"))) {
            e.lido = true;
            bool ready = false, primario = false, sincronizado = false;
            while (q.next()) {
                const QString nome = q.value(0).toString().toLower();
                const QString valor = q.value(1).toString();
                if (nome == QLatin1String("wsrep_ready"))
                    ready = valor.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
                else if (nome == QLatin1String("wsrep_cluster_status"))
                    primario = valor.compare(QLatin1String("Primary"), Qt::CaseInsensitive) == 0;
                else if (nome == QLatin1String("wsrep_local_state"))
                    sincronizado = valor.toInt() == 4;
                else if (nome == QLatin1String("wsrep_cluster_size"))
                    e.membros = valor.toLongLong();
                else
                    e.vista = valor.toLongLong();
            }
            e.pronto = ready && primario && sincronizado;
        }
    }
    testsupport::galera::remove(kLeitura);
    return e;
}

// Whether every node is synced in one primary view of all of them (at most three minutes): a
// node let go a moment ago still says it is synced, in the view it was paused in, until it finds
// itself left out; the view's number tells it apart.
bool todosDeVolta(const QList<testsupport::galera::No>& nos)
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 180000) {
        bool juntos = true;
        qint64 vista = -1;
        for (const testsupport::galera::No& no : nos) {
            const EstadoNo e = estado(no);
            if (!e.lido || !e.pronto || e.membros != nos.size() || (vista >= 0 && e.vista != vista)) {
                juntos = false;
                break;
            }
            vista = e.vista;
        }
        if (juntos)
            return true;
        QThread::msleep(250);
    }
    return false;
}

// The documents of type 1 in the company's database as the node has them: with causal reads
// (everything the cluster committed before the read applied first), or as the node has applied
// them so far; -1 when the node does not answer.
qint64 documentos(const testsupport::galera::No& no, const QString& base, bool causal)
{
    qint64 n = -1;
    {
        QSqlDatabase db = ligaNo(no, base);
        QSqlQuery q(db);
        if (db.isOpen() && (!causal || q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1")))
            && q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1")) && q.next())
            n = q.value(0).toLongLong();
    }
    testsupport::galera::remove(kLeitura);
    return n;
}

// The first node's server process, as the cluster helper started it.
pid_t processoNo1()
{
    QFile f(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_DIR")) + QStringLiteral("/no1/pid.arranque"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<pid_t>(f.readAll().trimmed().toLongLong());
}

// The node let go on every path.
class NoPausado {
public:
    ~NoPausado()
    {
        if (m_pausado)
            continua();
    }
    explicit NoPausado(pid_t processo)
        : m_processo(processo)
    {
    }
    NoPausado(const NoPausado&) = delete;
    NoPausado& operator=(const NoPausado&) = delete;

    // Paused at once, from the relay's thread (as the helper's "pausa" does, without the time a
    // process of its own takes to start): the pause falls within moments of the COMMIT.
    void pausa()
    {
        m_pausado = m_processo > 0 && ::kill(m_processo, SIGSTOP) == 0;
    }
    bool pausado() const { return m_pausado; }
    bool continua()
    {
        m_pausado = !controla(QStringLiteral("continua"), 1);
        return !m_pausado;
    }

private:
    pid_t m_processo;
    std::atomic<bool> m_pausado{false};
};

// Where the desk's connection goes, and when the node is paused.
enum class Via { Directa, HAProxy };
enum class Momento {
    Antes,  // before the COMMIT goes to the node: it takes it when let go, or is left out first
    Depois  // the moment the relay has passed the COMMIT on, or up to 3 ms later, in turn: the node
            // has it, and may be applying it, replicating it or have answered it already
};

class TstGaleraPausa : public QObject {
    Q_OBJECT

    QList<testsupport::galera::No> m_nos;
    std::optional<testsupport::galera::No> m_proxy;
    pid_t m_processo = 0;

    // What every node holds once all are back, the same on each.
    qint64 guardados(const QString& base)
    {
        [&] { QVERIFY2(todosDeVolta(m_nos), "the cluster did not come back whole"); }();
        if (QTest::currentTestFailed())
            return -1;
        QList<qint64> r;
        for (const testsupport::galera::No& no : m_nos)
            r << documentos(no, base, true);
        for (const qint64 n : r)
            if (n != r.first()) {
                qWarning("the nodes hold %lld, %lld and %lld documents", r.value(0), r.value(1), r.value(2));
                return -1;
            }
        return r.first();
    }

    // Whether the proxy sends new connections to the first node again, and goes on doing so for
    // longer than one of its checks takes (at most a minute): it has taken the node back, and
    // has closed the connections it had sent to a backup meanwhile (as the README sets it up),
    // and no check begun while the node was not synced yet can still take it out, so that no
    // connection is closed under the next save.
    bool proxyNoPrimeiro()
    {
        QElapsedTimer relogio, noPrimeiro;
        relogio.start();
        while (relogio.elapsed() < 60000) {
            qint64 porta = -1;
            {
                QSqlDatabase db = ligaNo(*m_proxy, QString());
                QSqlQuery q(db);
                if (db.isOpen() && q.exec(QStringLiteral("SELECT @@port")) && q.next())
                    porta = q.value(0).toLongLong();
            }
            testsupport::galera::remove(kLeitura);
            if (porta != m_nos.first().porta)
                noPrimeiro.invalidate();
            else if (!noPrimeiro.isValid())
                noPrimeiro.start();
            else if (noPrimeiro.elapsed() >= 2500)
                return true;
            QThread::msleep(250);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        OVINTRA_NOS_GALERA(m_nos, 3);
        m_proxy = testsupport::galera::proxy();
        m_processo = processoNo1();
        QVERIFY2(m_processo > 0, "the first node's process is not known (OVINTRA_TEST_GALERA_DIR)");
        QVERIFY2(todosDeVolta(m_nos), "the cluster is not whole");
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void noPausadoAposConfirmacao_data()
    {
        QTest::addColumn<int>("via");
        QTest::addColumn<bool>("guid");
        for (const Via via : {Via::Directa, Via::HAProxy})
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable((via == Via::Directa ? QStringLiteral("directa/") : QStringLiteral("haproxy/"))
                                         + testecorte::chaves(guid)))
                    << int(via) << guid;
    }
    // Each round pauses the node before its COMMIT reaches it or just after, in turn.
    void noPausadoAposConfirmacao()
    {
        QFETCH(int, via);
        QFETCH(bool, guid);
        using testecorte::Escrita;
        const bool haproxy = Via(via) == Via::HAProxy;
        if (haproxy && !m_proxy) {
            if (!qgetenv("OVINTRA_TEST_REQUIRE_GALERA").isEmpty())
                QFAIL("the test command promised HAProxy in front of the cluster, but it is not there");
            QSKIP("no HAProxy was started in front of the cluster (OVINTRA_TEST_GALERA_PROXY)");
        }
        // The program's own connections go to the first node, the one paused, or to the proxy,
        // which sends them there.
        testsupport::galera::programaNo(haproxy ? *m_proxy : m_nos.first());
        if (haproxy)
            QVERIFY2(proxyNoPrimeiro(), "the proxy does not send connections to the first node");
        int gravadas = 0, naoGravadas = 0, porConfirmar = 0, atrasadas = 0;
        // Twenty rounds on each way to the cluster and each key form, whatever the machine's load:
        // half paused before the COMMIT reaches the node, half just after.
        for (testsupport::Rondas rondas(20, 20, std::chrono::seconds(0)); rondas.outra();) {
            const int ronda = rondas.actual();
            const Momento momento = ronda % 2 == 0 ? Momento::Antes : Momento::Depois;
            const std::chrono::milliseconds atraso(momento == Momento::Depois ? (ronda / 2) % 4 : 0);
            const QString nomeRonda = QStringLiteral("round %1 (%2)")
                                          .arg(ronda)
                                          .arg(momento == Momento::Antes
                                                   ? QStringLiteral("before")
                                                   : QStringLiteral("after, %1 ms").arg(atraso.count()));
            testecorte::Cena cena(Escrita::Documento, guid);
            QVERIFY2(cena.pronta(), qPrintable(nomeRonda));
            QSqlDatabase db = cena.bd();
            const QString base = db.databaseName();
            testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
            // Timeouts shorter than the program's, so that the rounds are short, and still far
            // longer than any statement of the save takes.
            db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=2;MYSQL_OPT_READ_TIMEOUT=4;MYSQL_OPT_WRITE_TIMEOUT=4"));
            QVERIFY(testsupport::passaPeloProxy(db, proxy));
            NoPausado no(m_processo);
            // The node paused, and the COMMIT sent to it (before or after the pause), the
            // connection kept: the node takes it when it is let go, or the cluster goes on
            // without it.
            proxy.defineAoConfirmar(
                [&no, atraso] {
                    if (atraso.count() > 0)
                        std::this_thread::sleep_for(atraso);
                    no.pausa();
                },
                momento == Momento::Antes, true);
            proxy.defineModo(testsupport::ProxyTcp::Modo::Chama);
            QElapsedTimer relogio;
            relogio.start();
            const int ligacoesAntes = proxy.ligacoes();
            const testecorte::Resposta r = cena.escreve(proxy);
            const qint64 respostaMs = relogio.elapsed();
            // The node stays paused past the desk's read timeout, until the desk has answered: the
            // desk asks the cluster's other nodes first and its own server (its connection goes
            // through the relay) last, with one connect at most, and so answers within its read
            // timeout and one connect. Where the others cannot yet tell (a COMMIT the paused node
            // may still take), that last connect is made, direct to the node or through HAProxy
            // (which may send it to another node once the paused one is out), and the answer comes
            // from what is then stored: one connection at most, whatever the answer.
            const int ligacoesDurante = proxy.ligacoes() - ligacoesAntes;
            const int ligacoesCertas = 1;
            QVERIFY2(proxy.perdidas() == 1 && no.pausado(), qPrintable(nomeRonda + QStringLiteral(": ") + r.texto));
            QVERIFY(no.continua());
            // What the node let go shows at once, without causal reads: for the log only.
            const qint64 logo = documentos(m_nos.first(), base, false);
            const qint64 antes = guardados(base);
            QVERIFY2(antes == 0 || antes == 1, qPrintable(QStringLiteral("%1: %2 stored").arg(nomeRonda).arg(antes)));
            if (logo != antes)
                ++atrasadas;
            qInfo("%s: %s in %lld ms; the node let go read %lld at once, the cluster holds %lld, back after %lld ms",
                  qPrintable(nomeRonda), r.ok ? "stored" : qPrintable(r.texto), respostaMs, logo, antes,
                  relogio.elapsed() - respostaMs);
            // The words of a commit in doubt, whatever its cause: the node paused answers nothing
            // (a lost connection), or an error once it is let go (1047 while it finds itself out of the
            // cluster: not ready).
            using C = ModBD::CausaDuvida;
            const auto dito = [&](QString (testecorte::Cena::*texto)(C) const) {
                for (const C c : {C::LigacaoPerdida, C::Erro, C::NaoPronto})
                    if (r.texto == (cena.*texto)(c))
                        return true;
                return false;
            };
            if (r.ok) {
                QVERIFY2(r.texto.isEmpty() || dito(&testecorte::Cena::textoGravada), qPrintable(r.texto));
                QCOMPARE(antes, 1);
                QVERIFY2(ligacoesDurante <= ligacoesCertas, qPrintable(nomeRonda));
                ++gravadas;
            } else if (dito(&testecorte::Cena::textoNaoGravada)) {
                QCOMPARE(antes, 0);
                QVERIFY2(ligacoesDurante <= ligacoesCertas, qPrintable(nomeRonda));
                ++naoGravadas;
            } else {
                QVERIFY2(dito(&testecorte::Cena::textoPorConfirmar), qPrintable(r.texto));
                QVERIFY2(ligacoesDurante <= 1, qPrintable(nomeRonda));
                ++porConfirmar;
            }
            if (haproxy)
                QVERIFY2(proxyNoPrimeiro(), qPrintable(nomeRonda + QStringLiteral(": the proxy did not take the node back")));
            // Saved again with the node back: stored, and once.
            const testecorte::Resposta outra = cena.escreve(proxy);
            QVERIFY2(outra.ok, qPrintable(nomeRonda + QStringLiteral(": ") + outra.texto));
            QCOMPARE(guardados(base), 1);
        }
        qInfo("stored %d, not stored %d, not known yet %d; the node let go behind the cluster %d times", gravadas, naoGravadas,
              porConfirmar, atrasadas);
    }
};

OVINTRA_PRAZOS(900, 2700)
OVINTRA_SUITE_SEM_JANELAS(TstGaleraPausa)

} // namespace tst_galerapausa
#include "tst_galerapausa.moc"
