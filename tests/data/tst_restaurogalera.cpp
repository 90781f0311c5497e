// Restores on a MariaDB Galera cluster of three nodes, started by the test command: two restores
// of one company through two nodes at once (number keys and GUID keys), one refused in Portuguese naming the desk that holds
// the company's guard and the other completing; a restore through one node while desks log in
// on another, whose cleanup removes only the staging databases of runs that are gone, completes;
// a restore of a large archive through one node while desks on the two other nodes save documents
// in another company and write the main database: every save completes, each well within the
// restore's time, and the restore completes; a node killed while a restore swaps the company's
// tables (the restore's own node, or another) and started again as the README says, two to
// four times: the company comes back whole and alike on every node, wholly old or wholly new,
// and the restore said what it knew; a company that lacks a table on one node is refused when
// it is opened through that node; a company made through one node is read whole through a node
// that has not applied it yet, its tables or its version row, and opened through a node that has
// not made its database yet, as the program opens a company, directly or with its main database
// on another node, as behind a balancer.
// OVINTRA_USES_GALERA
#include "CopiasTeste.h"
#include "DocumentosTeste.h"

#include "data/DialectoLeituraCausal.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "data/administracao/GuardaCopia.h"
#include "data/empresa/AberturaEmpresa.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/NosGalera.h"
#include "support/ProxyTcp.h"
#include "support/Rondas.h"
#include "support/Suites.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <sys/types.h>

namespace tst_restaurogalera {

namespace {

using namespace testsupport::galera;

const QString kAviso = QString::fromUtf8("A empresa 7 está a ser restaurada no posto ");

// The other company the desks save in while company 7 is restored, and its document type.
constexpr int kOutra = 8;
constexpr int kTipo = 340;
// The company made while a node lags.
constexpr int kAtrasada = 9;
const QDate kData(2024, 3, 5);

// What a desk did while the restore ran.
struct Secretaria {
    int gravados = 0;          // saves acknowledged
    int durante = 0;           // of them, started and ended while the restore ran
    qint64 maisLongaMs = 0;    // the longest save that overlapped the restore
    qint64 maisLongaInicioMs = 0;   // when it began, from the restore's start
    QStringList falhas;
};

// Runs the cluster helper of the test command (kill a node, or start it again).
bool controla(const QString& comando, int no)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_CTL")),
            {comando, QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_DIR")), QString::number(no)});
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A node made to lag: a global read lock taken on it pauses its appliers and takes it out of the
// cluster's flow control (desynced), so the other nodes go on committing. It is let go once the
// session named by solta (on that node) has run one statement for half a second (waiting for
// the node), when fim is set, or after a minute.
class NoAtrasado {
public:
    explicit NoAtrasado(const No& no)
    {
        m_thread.reset(QThread::create([this, no] {
            {
                QSqlDatabase db = liga(no, QStringLiteral("trava"), QString());
                QSqlQuery q(db);
                if (!db.isOpen() || !q.exec(QStringLiteral("FLUSH TABLES WITH READ LOCK"))) {
                    m_erro = db.lastError().text() + q.lastError().text();
                    m_travado = -1;
                } else {
                    m_travado = 1;
                    QElapsedTimer t;
                    t.start();
                    while (m_sessao == 0 && !m_fim && t.elapsed() < 60000)
                        QThread::msleep(10);
                    t.start();
                    QElapsedTimer aEspera;
                    while (!m_fim && t.elapsed() < 30000) {
                        q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ? AND COMMAND = 'Query'"));
                        q.addBindValue(m_sessao.load());
                        const bool corre = q.exec() && q.next() && q.value(0).toInt() > 0;
                        if (!corre)
                            aEspera.invalidate();
                        else if (!aEspera.isValid())
                            aEspera.start();
                        else if (aEspera.elapsed() >= 500)
                            break;
                        QThread::msleep(20);
                    }
                    q.exec(QStringLiteral("UNLOCK TABLES"));
                }
            }
            remove(QStringLiteral("trava"));
        }));
        m_thread->start();
    }
    ~NoAtrasado() { termina(); }
    NoAtrasado(const NoAtrasado&) = delete;
    NoAtrasado& operator=(const NoAtrasado&) = delete;

    // Waits until the node is locked: empty then, else why it could not be.
    QString travado()
    {
        QElapsedTimer t;
        t.start();
        while (m_travado == 0 && t.elapsed() < 30000)
            QThread::msleep(10);
        return m_travado == 1 ? QString() : m_erro.isEmpty() ? QStringLiteral("not locked in time") : m_erro;
    }
    void solta(qint64 sessao) { m_sessao = sessao; }
    bool termina()
    {
        m_fim = true;
        return m_thread->wait(60000);
    }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<int> m_travado{0};   // 1 locked, -1 could not lock
    std::atomic<qint64> m_sessao{0};
    std::atomic<bool> m_fim{false};
    QString m_erro;
};

} // namespace

class TstRestauroGalera : public QObject {
    Q_OBJECT

    QList<No> m_nos;
    QTemporaryDir m_dir;

    // The installation's account, through one node of the cluster.
    Copias::Ambiente ambienteNo(int no) const
    {
        Copias::Ambiente a = copiasteste::ambiente();
        a.conta.servidor = m_nos.at(no).host;
        a.conta.porta = m_nos.at(no).porta;
        return a;
    }

    // Company 7 on the cluster, backed up with family 9001, which is then deleted.
    QString empresaComCopia(testsupport::EmpresaTeste& empresa, const QString& nome)
    {
        const QString pasta = m_dir.filePath(nome);
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        if (!copia || !testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")))
            return {};
        testsupport::fechaLigacoesPartilhadas();
        return copia->arquivo;
    }

    // What a node has of company 7, once it has applied what the cluster committed: the tables
    // it lacks, and its lines and marked family; empty when the node cannot be read.
    QString estadoNo(int no)
    {
        const QString nome = QStringLiteral("estado_no%1").arg(no);
        QString r;
        {
            QSqlDatabase db = liga(m_nos.at(no), nome, ModBD::nomeBDEmpresa(7));
            if (db.isOpen() && testsupport::executa(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"))) {
                const auto falta = Empresas::tabelasEmFalta(db);
                QStringList bases;
                auto q = testsupport::consulta(db, QStringLiteral("SELECT TABLE_SCHEMA, COUNT(*) FROM information_schema.TABLES WHERE "
                                                                  "TABLE_SCHEMA LIKE 'vrel7%' GROUP BY TABLE_SCHEMA ORDER BY TABLE_SCHEMA"));
                while (q && q->next())
                    bases << q->value(0).toString().left(6) + QLatin1Char(':') + q->value(1).toString();
                if (falta && q)
                    r = QStringLiteral("em falta: %1; linhas %2; marca %3; tabelas %4")
                            .arg(falta->join(QLatin1Char(',')))
                            .arg(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")))
                            .arg(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfam WHERE COD_FAMILIA = 9001")))
                            .arg(bases.join(QLatin1Char(' ')));
            }
        }
        remove(nome);
        return r;
    }

    // A node's state in the cluster ("Synced", "Donor/Desynced", ...).
    static QString estadoCluster(QSqlDatabase db)
    {
        auto q = testsupport::consulta(db, QStringLiteral("SHOW STATUS LIKE 'wsrep_local_state_comment'"));
        return q && q->next() ? q->value(1).toString() : QString();
    }

    // Every node synced, and none with the database base once it has applied what the cluster committed.
    bool semBaseEmSintonia(const QString& base)
    {
        bool r = true;
        for (int no = 0; no < 3 && r; ++no) {
            {
                QSqlDatabase db = liga(m_nos.at(no), QStringLiteral("sintonia"), QString());
                r = db.isOpen() && estadoCluster(db) == QStringLiteral("Synced");
                if (r) {
                    const Dialecto::LeituraCausal causal(db);
                    r = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"), {base}) == 0;
                }
            }
            remove(QStringLiteral("sintonia"));
        }
        return r;
    }

    // The database dropped through the first node, and every node synced without it (waited for
    // even when the test has failed already: QTRY would not wait then).
    void apagaEmSintonia(const QString& base)
    {
        {
            QSqlDatabase db = liga(m_nos.at(0), QStringLiteral("apaga"), QString());
            QVERIFY(testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + base));
        }
        remove(QStringLiteral("apaga"));
        QElapsedTimer t;
        t.start();
        while (!semBaseEmSintonia(base) && t.elapsed() < 60000)
            QThread::msleep(100);
        QVERIFY(semBaseEmSintonia(base));
    }

    int bases()
    {
        ModBD::LigacaoTemporaria l(QStringLiteral("bases"));
        auto srv = ModBD::preparaLigacao(l.nome(), QString());
        if (!srv || !srv->open())
            return -1;
        // After what every node committed before: a staging database another node dropped is gone here.
        if (!testsupport::executa(*srv, QStringLiteral("SET SESSION wsrep_sync_wait = 1")))
            return -1;
        return testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%'"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OVINTRA_NOS_GALERA(m_nos, 3);
        // The program's own connections go to the first node.
        testsupport::galera::programaNo(m_nos.first());
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Two desks restore the same company at once, through two nodes: the guard row meets on one
    // key across the cluster, so one restore completes and the other is refused, naming the
    // desk, with nothing of its own left behind.
    void doisNos_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::newRow("numeros") << false;
        QTest::newRow("guid") << true;
    }
    void doisNos()
    {
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid, 7);
        QVERIFY(empresa.aberta());
        const QString arquivo = empresaComCopia(empresa, QStringLiteral("doisnos"));
        QVERIFY(!arquivo.isEmpty());
        Resultado ra, rb;
        const Copias::PedidoRestauro pedido{arquivo, 7, false, copiasteste::kAdmin};
        std::unique_ptr<QThread> a(QThread::create([&] { ra = Copias::restaura(ambienteNo(0), pedido); }));
        std::unique_ptr<QThread> b(QThread::create([&] { rb = Copias::restaura(ambienteNo(1), pedido); }));
        a->start();
        b->start();
        QVERIFY(a->wait(300000) && b->wait(300000));
        QVERIFY2(ra.ok != rb.ok, qPrintable(ra.mensagem + QLatin1Char('\n') + rb.mensagem));
        const Resultado& recusado = ra.ok ? rb : ra;
        QVERIFY2(recusado.recusado() && recusado.mensagem.startsWith(kAviso), qPrintable(recusado.mensagem));
        QVERIFY(recusado.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(bases(), 0);
        // And once the first is done, the next restore runs, through the third node.
        OVINTRA_VERIFICA(Copias::restaura(ambienteNo(2), pedido));
        // The first node applies the third's drops of its staging databases in their turn.
        QTRY_COMPARE_WITH_TIMEOUT(bases(), 0, 30000);
        // In the archive's key form, on every node.
        for (int no = 0; no < 3; ++no) {
            ModBD::LigacaoTemporaria l(QStringLiteral("formano"));
            ResultadoDe<QSqlDatabase> db = Copias::abreLigacaoRestauro(l, ModBD::nomeBDEmpresa(7), QStringLiteral("empresa"), ambienteNo(no).conta);
            OVINTRA_VERIFICA(db);
            QVERIFY(copiasteste::formaChaves(*db) == std::optional<bool>(guid));
        }
    }

    // A restore through one node while desks log in through another: each login's cleanup
    // leaves the staging database of the restore at work alone, and the restore completes.
    void loginDurante()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        const QString arquivo = empresaComCopia(empresa, QStringLiteral("login"));
        QVERIFY(!arquivo.isEmpty());
        std::atomic<bool> fim{false};
        std::atomic<int> limpezas{0};
        QStringList falhas;
        std::unique_ptr<QThread> logins(QThread::create([&] {
            while (!fim) {
                const Resultado r = Copias::limpaRestos(ambienteNo(1));
                if (!r)
                    falhas << r.mensagem;
                ++limpezas;
                QThread::msleep(20);
            }
        }));
        logins->start();
        const Resultado r = Copias::restaura(ambienteNo(0), {arquivo, 7, false, copiasteste::kAdmin});
        fim = true;
        QVERIFY(logins->wait(60000));
        OVINTRA_VERIFICA(r);
        QVERIFY(limpezas > 0);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(QLatin1Char('\n'))));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(bases(), 0);
    }

    // A restore of a large archive through the first node while a desk on each other node saves
    // documents in another company, one of them also writing the main database: the restore's
    // staging, loading and swap never stop the cluster, so every save completes, each well within
    // the restore's time, and the restore completes.
    void gravacoesDurante()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        // Enough document lines that the restore takes a while.
        const int linhas = qEnvironmentVariableIntValue("OVINTRA_TEST_RESTAURO_LINHAS") > 0
                               ? qEnvironmentVariableIntValue("OVINTRA_TEST_RESTAURO_LINHAS")
                               : 150000;
        {
            QSqlDatabase db = empresa.bd();
            constexpr int kPorInsercao = 500;
            QString grupos;
            for (int i = 0; i < kPorInsercao; ++i)
                grupos += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            const QString sql = QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, NRDOC_LS, TIPTER_LS, "
                                               "NRCLI_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS) VALUES ")
                                + grupos;
            for (int feitas = 0; feitas < linhas; feitas += kPorInsercao) {
                QVariantList v;
                for (int i = feitas + 1; i <= feitas + kPorInsercao; ++i)
                    v << (i - 1) / 10 + 1 << (i - 1) % 10 + 1 << kData.addDays(i % 365) << 901 << QString::number((i - 1) / 10 + 1)
                      << QStringLiteral("C") << i % 500 + 1 << QStringLiteral("ART%1").arg(i % 2000)
                      << QStringLiteral("Artigo de teste %1").arg(i % 2000) << 1.0 + i % 7 << 12.5;
                QVERIFY(testsupport::executa(db, sql, v));
            }
        }
        const QString arquivo = empresaComCopia(empresa, QStringLiteral("gravacoes"));
        QVERIFY(!arquivo.isEmpty());

        // The other company, made through the first node, and its row in the main database.
        {
            QSqlDatabase db = liga(m_nos.first(), QStringLiteral("restauro_outra"), QString());
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            const QString base = ModBD::nomeBDEmpresa(kOutra);
            QVERIFY(testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + base));
            QVERIFY(testsupport::executa(db, QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(base)));
            QVERIFY(testsupport::executa(db, QStringLiteral("USE ") + base));
            OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, false));
            testedocs::defineTipo(db, kTipo, QStringLiteral("A"), 0, QStringLiteral("/R"));
            for (int n = 1; n <= 2; ++n)
                testedocs::defineTerceiro(db, QStringLiteral("CLI"), n);
            QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM %1.mainempresas WHERE EMPCOD = ?").arg(ModBD::nomeBDPrincipal()), {kOutra}));
            QVERIFY(testsupport::executa(db, QStringLiteral("INSERT INTO %1.mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)").arg(ModBD::nomeBDPrincipal()),
                                         {kOutra, QStringLiteral("Loja Oito")}));
        }
        remove(QStringLiteral("restauro_outra"));

        std::atomic<bool> fim{false};
        std::atomic<qint64> inicioMs{-1}, fimMs{-1};
        QElapsedTimer relogio;
        relogio.start();
        QList<Secretaria> secretarias(2);
        auto secretaria = [&](int n) {
            Secretaria& s = secretarias[n];
            const QString nome = QStringLiteral("restauro_secretaria%1").arg(n);
            const QString nomePrincipal = nome + QStringLiteral("_principal");
            {
                const No& no = m_nos.at(n + 1);
                QSqlDatabase db = liga(no, nome, ModBD::nomeBDEmpresa(kOutra));
                QSqlDatabase principal = liga(no, nomePrincipal, ModBD::nomeBDPrincipal());
                if (!db.isOpen() || !principal.isOpen()) {
                    s.falhas << db.lastError().text() + principal.lastError().text();
                } else {
                    // This node has what the first made before the desk starts.
                    testsupport::executa(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
                    testsupport::executa(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk"));
                    testsupport::executa(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
                    testedocs::Cabecalho c;
                    c.lCodTer = n + 1;
                    for (int i = 0; !fim && s.falhas.size() < 5; ++i) {
                        const qint64 antes = relogio.elapsed();
                        bool feito = false;
                        QString falha;
                        if (n == 1 && i % 2 == 1) {
                            // The main database: the other company's name.
                            QSqlQuery q(principal);
                            feito = Dialecto::corre(q, QStringLiteral("UPDATE mainempresas SET EMPNOME = ? WHERE EMPCOD = ?"),
                                                    {QStringLiteral("Loja Oito %1").arg(i), kOutra});
                            if (!feito)
                                falha = q.lastError().text();
                        } else {
                            ModBD::DocumentoAGravar d;
                            d.iTipoDoc = kTipo;
                            d.dData = kData;
                            d.iCdlLiquidacao = 1;
                            c.dblTotal = 100 + i;
                            const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, testedocs::escritor(kTipo, kData, c));
                            feito = static_cast<bool>(g);
                            if (!feito)
                                falha = g.texto();
                        }
                        const qint64 depois = relogio.elapsed();
                        const qint64 ini = inicioMs, fi = fimMs;
                        const bool sobrepoe = ini >= 0 && depois >= ini && (fi < 0 || antes <= fi);
                        if (sobrepoe && depois - antes > s.maisLongaMs) {
                            s.maisLongaMs = depois - antes;
                            s.maisLongaInicioMs = antes - ini;
                        }
                        if (!feito)
                            s.falhas << falha;
                        else {
                            ++s.gravados;
                            if (ini >= 0 && antes >= ini && fi < 0)
                                ++s.durante;
                        }
                        QThread::msleep(100);
                    }
                }
            }
            remove(nome);
            remove(nomePrincipal);
        };
        std::unique_ptr<QThread> a(QThread::create(secretaria, 0));
        std::unique_ptr<QThread> b(QThread::create(secretaria, 1));
        a->start();
        b->start();
        QThread::msleep(1000);
        // The restore's steps, with when each began, for the log.
        QStringList passos;
        QMutex passosM;
        Copias::Acompanhamento acomp;
        acomp.linha = [&](const QString& l) {
            if (l.isEmpty() || !l.endsWith(QLatin1String("...")))
                return;
            QMutexLocker g(&passosM);
            passos << QStringLiteral("%1 ms %2").arg(relogio.elapsed() - inicioMs).arg(l);
        };
        inicioMs = relogio.elapsed();
        const Resultado r = Copias::restaura(ambienteNo(0), {arquivo, 7, false, copiasteste::kAdmin}, acomp);
        fimMs = relogio.elapsed();
        QThread::msleep(1000);
        fim = true;
        QVERIFY(a->wait(120000) && b->wait(120000));
        OVINTRA_VERIFICA(r);
        const qint64 restauroMs = fimMs - inicioMs;
        qInfo("restore of %d document lines: %lld ms (%s)", linhas, restauroMs, qPrintable(passos.join(QStringLiteral("; "))));
        for (int n = 0; n < 2; ++n) {
            const Secretaria& s = secretarias.at(n);
            qInfo("desk on node %d: %d saves, %d while the restore ran, longest %lld ms, begun at %lld ms", n + 2, s.gravados, s.durante,
                  s.maisLongaMs, s.maisLongaInicioMs);
            QVERIFY2(s.falhas.isEmpty(), qPrintable(s.falhas.join(QLatin1Char('\n'))));
            // The desk kept saving throughout, each save well within the restore's time.
            QVERIFY2(s.durante >= 3, qPrintable(QStringLiteral("%1 saves while the restore ran").arg(s.durante)));
            QVERIFY2(s.maisLongaMs * 4 < restauroMs, qPrintable(QStringLiteral("a save took %1 ms of a restore of %2 ms").arg(s.maisLongaMs).arg(restauroMs)));
        }
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(bases(), 0);
        {
            QSqlDatabase db = liga(m_nos.first(), QStringLiteral("restauro_outra"), QString());
            QVERIFY(db.isOpen());
            testsupport::executa(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM %1.vrellinstk").arg(ModBD::nomeBDEmpresa(7))), linhas);
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM %1.vrelcabstk").arg(ModBD::nomeBDEmpresa(kOutra))),
                     secretarias.at(0).gravados + (secretarias.at(1).gravados + 1) / 2);
            testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + ModBD::nomeBDEmpresa(kOutra));
            testsupport::executa(db, QStringLiteral("DELETE FROM %1.mainempresas WHERE EMPCOD = ?").arg(ModBD::nomeBDPrincipal()), {kOutra});
        }
        remove(QStringLiteral("restauro_outra"));
    }

    // A node killed while a restore swaps the company's tables (while it runs the RENAME TABLE),
    // two to four times, as many as the function's time budget allows (support/Rondas.h): by
    // turns the node the restore goes through and another. Each time the node is started again
    // as the README says, and the company comes back whole and alike on every node: wholly old
    // (no family 9001) or wholly new. A restore whose node went completes or says it cannot tell
    // where the company stands; one whose node stayed completes. What a run that lost its node
    // left (its guard row, its databases) goes at a later login, once the run is silent and the
    // company whole.
    void noMortoNaTroca()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        const QString arquivo = empresaComCopia(empresa, QStringLiteral("nomorto"));
        QVERIFY(!arquivo.isEmpty());
        const QString antiga = QStringLiteral("em falta: ; linhas 0; marca 0; tabelas ");
        const QString nova = QStringLiteral("em falta: ; linhas 0; marca 1; tabelas ");
        // Rounds end with a kill: a round is tried again (a new attempt) until its kill lands.
        testsupport::Rondas rondas(2, 4, std::chrono::seconds(150));
        int voltas = 0;
        for (int tentativa = 0; tentativa < 16 && (voltas < rondas.feitas() || rondas.outra()); ++tentativa) {
            const bool proprio = voltas % 2 == 0;
            const int via = voltas % 3;                       // the node the restore goes through
            const int morto = proprio ? via : (via + 1) % 3;  // the node killed
            const int outro = (morto + 1) % 3;                // a node that stays
            // The company old again, through a node that stays.
            {
                QSqlDatabase db = liga(m_nos.at(outro), QStringLiteral("volta"), ModBD::nomeBDEmpresa(7));
                QVERIFY(db.isOpen());
                QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")));
            }
            remove(QStringLiteral("volta"));
            // The node is killed as soon as it shows the swap's RENAME TABLE at work.
            bool ok = false;
            const qint64 pid = QString::fromLatin1(testsupport::leFicheiro(QStringLiteral("%1/no%2/pid.arranque")
                                                                               .arg(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_DIR")))
                                                                               .arg(morto + 1)))
                                   .trimmed()
                                   .toLongLong(&ok);
            QVERIFY(ok && pid > 0);
            std::atomic<bool> fim{false}, morta{false};
            std::unique_ptr<QThread> vigia(QThread::create([&] {
                {
                    QSqlDatabase db = liga(m_nos.at(morto), QStringLiteral("vigia"), QString());
                    QSqlQuery q(db);
                    for (int i = 0; i < 2000000 && !fim; ++i)
                        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'RENAME TABLE `vrel7`%'"))
                            && q.next() && q.value(0).toInt() > 0) {
                            // At a different point of the rename each round.
                            QThread::msleep(static_cast<unsigned long>(50 * (voltas + tentativa % 3)));
                            ::kill(static_cast<pid_t>(pid), SIGKILL);
                            morta = true;
                            break;
                        }
                }
                remove(QStringLiteral("vigia"));
            }));
            Resultado r;
            std::unique_ptr<QThread> restauro(QThread::create([&] { r = Copias::restaura(ambienteNo(via), {arquivo, 7, false, copiasteste::kAdmin}); }));
            vigia->start();
            restauro->start();
            QVERIFY(restauro->wait(300000));
            fim = true;
            QVERIFY(vigia->wait(60000));
            if (!morta) {   // the rename was over before the node showed it: once more
                OVINTRA_VERIFICA(r);
                continue;
            }
            while (::kill(static_cast<pid_t>(pid), 0) == 0)
                QThread::msleep(50);
            ++voltas;
            if (proprio) {
                QVERIFY2(r.ok || r.mensagem.contains(QString::fromUtf8("Não foi possível saber se a empresa foi substituída pelo arquivo")),
                         qPrintable(r.mensagem));
            } else {
                OVINTRA_VERIFICA(r);
            }
            QVERIFY(controla(QStringLiteral("reinicia"), morto + 1));
            QStringList estados;
            for (int n = 0; n < 3; ++n)
                estados << estadoNo(n);
            qInfo("round %d, restore through node %d, node %d killed: %s", voltas, via + 1, morto + 1, qPrintable(estados.join(QStringLiteral(" | "))));
            QVERIFY2(estados.at(0).startsWith(antiga) || estados.at(0).startsWith(nova), qPrintable(estados.join(QLatin1Char('\n'))));
            QVERIFY2(estados.at(1) == estados.at(0) && estados.at(2) == estados.at(0), qPrintable(estados.join(QLatin1Char('\n'))));
            if (r.ok)
                QVERIFY(estados.at(0).startsWith(nova));
            // The run that lost its node: its guard row falls silent, and a login's cleanup then
            // takes its databases away (the row made silent here, not waited for).
            {
                QSqlDatabase db = liga(m_nos.at(outro), QStringLiteral("guarda"), ModBD::nomeBDPrincipal());
                QVERIFY(db.isOpen());
                QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE restauros SET SINAL = SINAL - 600")));
            }
            remove(QStringLiteral("guarda"));
            OVINTRA_VERIFICA(Copias::limpaRestos(ambienteNo(outro)));
            QTRY_COMPARE_WITH_TIMEOUT(bases(), 0, 30000);
            {
                QSqlDatabase db = liga(m_nos.at(outro), QStringLiteral("guarda"), ModBD::nomeBDPrincipal());
                QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM restauros")));
            }
            remove(QStringLiteral("guarda"));
        }
        QCOMPARE(voltas, rondas.feitas());
    }

    // A company that lacks a table on one node (what a node replaying an old log of renames
    // over a state transfer left) is refused when it is opened through that node, saying what to
    // do; through the other nodes it opens.
    void tabelaEmFaltaNumNo()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        testsupport::fechaLigacoesPartilhadas();
        {
            QSqlDatabase db = liga(m_nos.at(2), QStringLiteral("local"), ModBD::nomeBDEmpresa(7));
            QVERIFY(db.isOpen());
            // The node has applied the whole company first: on a busy machine it may still be
            // behind, and a row of the table applied after the drop would put it out of the
            // cluster.
            {
                const Dialecto::LeituraCausal causal(db);
                QVERIFY(testsupport::executa(db, QStringLiteral("SELECT COUNT(*) FROM vrelfam")));
            }
            QVERIFY(testsupport::executa(db, QStringLiteral("SET SESSION wsrep_on = OFF")));
            QVERIFY(testsupport::executa(db, QStringLiteral("DROP TABLE vrelfam")));
            const auto v = Empresas::versao(db);
            QVERIFY(v.recusado());
            QCOMPARE(v.recusa->texto, Empresas::textoTabelasEmFalta({QStringLiteral("vrelfam")}));
        }
        remove(QStringLiteral("local"));
        for (int n = 0; n < 2; ++n) {
            {
                QSqlDatabase db = liga(m_nos.at(n), QStringLiteral("inteiro"), ModBD::nomeBDEmpresa(7));
                OVINTRA_VERIFICA(Empresas::versao(db));
            }
            remove(QStringLiteral("inteiro"));
        }
        // The company dropped on every node, so that the next company is made afresh.
        {
            QSqlDatabase db = liga(m_nos.at(0), QStringLiteral("apaga"), QString());
            QVERIFY(testsupport::executa(db, QStringLiteral("DROP DATABASE ") + ModBD::nomeBDEmpresa(7)));
        }
        remove(QStringLiteral("apaga"));
    }

    // A company made through one node while another node lags (its appliers paused, as on a
    // loaded machine) is read whole through the lagging node: the read of its tables and version
    // waits until the node has applied what the cluster committed, so it answers the company's
    // version, neither refusing it as missing its tables nor writing a version row of its own.
    // Whether the node lags at the company's tables or only at its version row.
    void empresaNumNoAtrasado_data()
    {
        QTest::addColumn<bool>("soVersao");
        QTest::newRow("tabelas") << false;
        QTest::newRow("versao") << true;
    }
    void empresaNumNoAtrasado()
    {
        QFETCH(bool, soVersao);
        const QString base = ModBD::nomeBDEmpresa(kAtrasada);
        // At the end, whatever happened: the company dropped, and every node synced without it.
        const auto apaga = qScopeGuard([&] { apagaEmSintonia(base); });

        // The company's database, empty (or whole but for its version row), on every node.
        {
            QSqlDatabase db = liga(m_nos.at(0), QStringLiteral("nova"), QString());
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            QVERIFY(testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + base));
            QVERIFY(testsupport::executa(db, QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(base)));
            QVERIFY(testsupport::executa(db, QStringLiteral("USE ") + base));
            if (soVersao) {
                OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, false));
                QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM versao")));
            }
        }
        remove(QStringLiteral("nova"));
        // The third node has applied it before it is made to lag (on a loaded machine it may be
        // behind already).
        {
            QSqlDatabase db = liga(m_nos.at(2), QStringLiteral("em_dia"), QString());
            const Dialecto::LeituraCausal causal(db);
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"), {base}), 1);
        }
        remove(QStringLiteral("em_dia"));
        QSqlDatabase atrasado = liga(m_nos.at(2), QStringLiteral("atrasado"), base);
        const auto fechaAtrasado = qScopeGuard([&] {
            atrasado = QSqlDatabase();
            remove(QStringLiteral("atrasado"));
        });
        QVERIFY2(atrasado.isOpen(), qPrintable(atrasado.lastError().text()));
        {
            const Dialecto::LeituraCausal causal(atrasado);
            QCOMPARE(testsupport::conta(atrasado, QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"), {base}) > 0,
                     soVersao);
        }
        const int idAtrasado = testsupport::conta(atrasado, QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(idAtrasado > 0);

        // The third node made to lag, let go once the read through it has waited half a second.
        NoAtrasado trava(m_nos.at(2));
        const QString erroTrava = trava.travado();
        QVERIFY2(erroTrava.isEmpty(), qPrintable(erroTrava));
        QCOMPARE(estadoCluster(atrasado), QStringLiteral("Donor/Desynced"));

        // Through the first node: the company's tables and version row, or the version row alone.
        {
            QSqlDatabase db = liga(m_nos.at(0), QStringLiteral("nova"), base);
            QVERIFY(db.isOpen());
            if (soVersao)
                QVERIFY(testsupport::executa(db, QStringLiteral("INSERT INTO versao (numero) VALUES (?)"), {Empresas::kVersaoEsquema}));
            else
                OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, false));
        }
        remove(QStringLiteral("nova"));
        // The third node has not applied it.
        QCOMPARE(testsupport::conta(atrasado, soVersao ? QStringLiteral("SELECT COUNT(*) FROM versao")
                                                       : QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"),
                                    soVersao ? QVariantList{} : QVariantList{base}),
                 0);

        trava.solta(idAtrasado);
        const auto v = Empresas::versao(atrasado);
        QVERIFY(trava.termina());
        OVINTRA_VERIFICA(v);
        QCOMPARE(*v, Empresas::kVersaoEsquema);
        // The company's one version row, on every node.
        for (int no = 0; no < 3; ++no) {
            {
                QSqlDatabase db = liga(m_nos.at(no), QStringLiteral("versoes"), base);
                const Dialecto::LeituraCausal causal(db);
                QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM versao")), 1);
                QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT numero FROM versao")), Empresas::kVersaoEsquema);
            }
            remove(QStringLiteral("versoes"));
        }
    }

    // A company made through the first node while the third lags, its appliers paused since
    // before the company's database was made, opened through the third as the program opens a
    // company (the main database there first): the server has no such database yet, and the
    // opening finds through the main database's connection, once the node has caught up, that the
    // cluster has it, and opens it whole. Never told that the company does not exist (and to
    // restore it), and no version row of its own written. The same where the desk's connections
    // may each reach another node, as behind a balancer that spreads them: the main database's
    // on the first node, which has the company, the company's on the third, which lags; the
    // company is opened once its node has it, or the desk is told in Portuguese that it is not
    // available yet, never in the engine's words.
    void aberturaNoAtrasado_data()
    {
        QTest::addColumn<bool>("balanceador");
        QTest::newRow("pelo nó atrasado") << false;
        QTest::newRow("por outro nó") << true;
    }
    void aberturaNoAtrasado()
    {
        QFETCH(bool, balanceador);
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        const QString base = ModBD::nomeBDEmpresa(kAtrasada);
        ModMain::Contexto& c = ModMain::ctx();
        const auto repoe = qScopeGuard([&] {
            testsupport::fechaLigacoesPartilhadas();
            c.sODBCPCS = m_nos.at(0).host;
            c.iPortaServidor = m_nos.at(0).porta;
            apagaEmSintonia(base);
        });
        QVERIFY(semBaseEmSintonia(base));

        NoAtrasado trava(m_nos.at(2));
        const QString erroTrava = trava.travado();
        QVERIFY2(erroTrava.isEmpty(), qPrintable(erroTrava));
        // The company made through the first node, as the companion program makes it.
        OVINTRA_VERIFICA(ModBD::criaBDEmpresa(kAtrasada, false));
        {
            QSqlDatabase db = liga(m_nos.at(2), QStringLiteral("sem_base"), QString());
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"), {base}), 0);
        }
        remove(QStringLiteral("sem_base"));

        // The desk on the third node: its main database, then the company. Behind the balancer:
        // its main database on the first node, its next connection, the company's, on the third.
        testsupport::fechaLigacoesPartilhadas();
        std::optional<testsupport::ProxyTcp> proxy;
        if (balanceador) {
            proxy.emplace(m_nos.at(0).host, m_nos.at(0).porta);
            c.sODBCPCS = QStringLiteral("127.0.0.1");
            c.iPortaServidor = proxy->porta();
        } else {
            c.sODBCPCS = m_nos.at(2).host;
            c.iPortaServidor = m_nos.at(2).porta;
        }
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        if (balanceador) {
            proxy->redirecciona(m_nos.at(2).host, m_nos.at(2).porta);
        } else {
            const qint64 principal = testsupport::valor(ModBD::bdPrincipal(), QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            QVERIFY(principal > 0);
            trava.solta(principal);
        }
        c.iCodEmpresa = kAtrasada;
        const ModBD::ResultadoAbertura aberta = ModBD::AbreBDEmpresa();
        QVERIFY(trava.termina());
        if (balanceador && !aberta.ok) {
            QVERIFY2(aberta.mensagem.contains(QString::fromUtf8("ainda não está disponível")), qPrintable(aberta.mensagem));
            return;
        }
        OVINTRA_VERIFICA(aberta);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(kAtrasada));
        QSqlDatabase aberto = ModBD::bdEmpresa();
        const auto v = Empresas::versao(aberto);
        OVINTRA_VERIFICA(v);
        QCOMPARE(*v, Empresas::kVersaoEsquema);
        aberto = QSqlDatabase();
        // The company's one version row, on every node.
        for (int no = 0; no < 3; ++no) {
            {
                QSqlDatabase db = liga(m_nos.at(no), QStringLiteral("versoes"), base);
                const Dialecto::LeituraCausal causal(db);
                QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM versao")), 1);
            }
            remove(QStringLiteral("versoes"));
        }
    }
};

OVINTRA_PRAZOS(900, 1800)
OVINTRA_SUITE_SEM_JANELAS(TstRestauroGalera)

} // namespace tst_restaurogalera
#include "tst_restaurogalera.moc"
