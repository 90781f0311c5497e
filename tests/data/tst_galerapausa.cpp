// The desk's node of the test cluster paused (SIGSTOP, as a stalled machine or a frozen disk)
// right after a document's COMMIT went to it, and let go (SIGCONT) once the desk has answered,
// round after round, on a company of number keys and on one of GUID keys: the desk is freed by
// its read timeout, the answer is true against what the whole cluster stored (stored, not stored,
// or not known yet), and the document saved again, once the node is back, is stored once.
// What the cluster stored is read only when every node is synced in one primary view of the
// three, and on each node with causal reads: a node just let go still shows the view it was
// paused in, and has not applied what the others committed meanwhile.
// OVINTRA_USES_GALERA
#include "CorteConfirmacaoTeste.h"

#include "support/NosGalera.h"
#include "support/Rondas.h"
#include "support/Suites.h"

#include <QElapsedTimer>
#include <QProcess>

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

// The node let go on every path.
class NoPausado {
public:
    ~NoPausado()
    {
        if (m_pausado)
            continua();
    }
    NoPausado() = default;
    NoPausado(const NoPausado&) = delete;
    NoPausado& operator=(const NoPausado&) = delete;

    void pausa()
    {
        m_pausado = controla(QStringLiteral("pausa"), 1);
    }
    bool pausado() const { return m_pausado; }
    bool continua()
    {
        m_pausado = !controla(QStringLiteral("continua"), 1);
        return !m_pausado;
    }

private:
    std::atomic<bool> m_pausado{false};
};

class TstGaleraPausa : public QObject {
    Q_OBJECT

    QList<testsupport::galera::No> m_nos;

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

private slots:
    void initTestCase()
    {
        OVINTRA_NOS_GALERA(m_nos, 3);
        // The program's own connections go to the first node, the one paused.
        testsupport::galera::programaNo(m_nos.first());
        QVERIFY2(todosDeVolta(m_nos), "the cluster is not whole");
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void noPausadoAposConfirmacao_data()
    {
        QTest::addColumn<bool>("guid");
        for (const bool guid : {false, true})
            QTest::newRow(qPrintable(testecorte::chaves(guid))) << guid;
    }
    void noPausadoAposConfirmacao()
    {
        QFETCH(bool, guid);
        using testecorte::Escrita;
        int gravadas = 0, naoGravadas = 0, porConfirmar = 0, atrasadas = 0;
        for (testsupport::Rondas rondas(10, 20, std::chrono::seconds(360)); rondas.outra();) {
            const int ronda = rondas.actual();
            testecorte::Cena cena(Escrita::Documento, guid);
            QVERIFY2(cena.pronta(), qPrintable(QStringLiteral("round %1").arg(ronda)));
            QSqlDatabase db = cena.bd();
            const QString base = db.databaseName();
            testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
            // A read timeout shorter than the program's, so that the rounds are short.
            db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=5;MYSQL_OPT_WRITE_TIMEOUT=5"));
            QVERIFY(testsupport::passaPeloProxy(db, proxy));
            NoPausado no;
            // The node paused, then the COMMIT sent to it, the connection kept: the node takes it
            // when it is let go, or the cluster goes on without it.
            proxy.defineAoConfirmar([&no] { no.pausa(); }, true, true);
            proxy.defineModo(testsupport::ProxyTcp::Modo::Chama);
            const testecorte::Resposta r = cena.escreve(proxy);
            QVERIFY2(proxy.perdidas() == 1 && no.pausado(), qPrintable(r.texto));
            QVERIFY(no.continua());
            // What the node let go shows at once, without causal reads: for the log only.
            const qint64 logo = documentos(m_nos.first(), base, false);
            const qint64 antes = guardados(base);
            QVERIFY2(antes == 0 || antes == 1, qPrintable(QStringLiteral("round %1: %2 stored").arg(ronda).arg(antes)));
            if (logo != antes)
                ++atrasadas;
            qInfo("round %d: %s; the node let go read %lld at once, the cluster holds %lld", ronda,
                  r.ok ? "stored" : qPrintable(r.texto), logo, antes);
            if (r.ok) {
                QVERIFY2(r.texto.isEmpty() || r.texto == cena.textoGravada(), qPrintable(r.texto));
                QCOMPARE(antes, 1);
                ++gravadas;
            } else if (r.texto == cena.textoNaoGravada()) {
                QCOMPARE(antes, 0);
                ++naoGravadas;
            } else {
                QCOMPARE(r.texto, cena.textoPorConfirmar());
                ++porConfirmar;
            }
            // Saved again with the node back: stored, and once.
            const testecorte::Resposta outra = cena.escreve(proxy);
            QVERIFY2(outra.ok, qPrintable(outra.texto));
            QCOMPARE(guardados(base), 1);
        }
        qInfo("stored %d, not stored %d, not known yet %d; the node let go behind the cluster %d times", gravadas, naoGravadas,
              porConfirmar, atrasadas);
    }
};

OVINTRA_PRAZOS(1200, 2700)
OVINTRA_SUITE_SEM_JANELAS(TstGaleraPausa)

} // namespace tst_galerapausa
#include "tst_galerapausa.moc"
