// The server kind on a MariaDB Galera cluster of three nodes on loopback, started by the test
// command: three desks, each writing through its own node, save documents with numbering,
// posting and settlement at once. Every save the service acknowledged is stored whole, numbers
// are distinct and have no gap, postings and settlements are not doubled, and every node holds
// the same data; also when one node is killed halfway, whose desk then gets a clear message.
// Receipts of two series saved on different nodes over the same open items (GUID keys) never
// settle an item twice, and every acknowledged receipt is stored whole. A stock closing, or the
// closing-date window's save, run on one node while two nodes save back-dated sales, with number
// and GUID keys: the cluster orders the move against every sale, so that a stored closing holds
// every sale accepted and none is accepted after the move (a node killed at a closing's COMMIT:
// tst_galeramorto).
// OVINTRA_USES_GALERA
#include "DocumentosTeste.h"
#include "EncerramentoGaleraTeste.h"
#include "RecibosTeste.h"

#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/Numeracao.h"
#include "data/ResultadoBD.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/regras/DataFecho.h"
#include "base/Rotinas.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Recibos.h"
#include "support/NosGalera.h"
#include "support/Suites.h"
#include "data/administracao/Fecho.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tst_galera {

using namespace testedocs;

namespace {

constexpr int kTipo = 340;
constexpr int kCdlLiquidacao = 1;
constexpr int kSecretarias = 3;
constexpr int kPorSecretaria = 300;
const QDate kData(2024, 3, 5);
const QString kBase = QStringLiteral("teste_galera");
const QString kBasePrincipal = QStringLiteral("teste_galera_principal");

// The desks below save back to back with no pause between documents, which people never do: on
// a slow, shared machine one node can keep losing the counter row to the two others for longer
// than a person's wait, and then gets the "busy" message, as it should. These runs check what
// is stored, not how long a desk waits, so their desks wait longer than the program's default.
ModBD::OpcoesGravacao opcoesSecretaria()
{
    ModBD::OpcoesGravacao o;
    o.esperaMaxima = std::chrono::seconds(90);
    return o;
}

using namespace testsupport::galera;

// Runs the cluster helper of the test command (kill or restart a node).
bool controla(const QString& comando, int no)
{
    const QString ctl = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_CTL"));
    const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_DIR"));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(ctl, {comando, pasta, QString::number(no)});
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Gravado {
    qint64 chave = 0;
    QString numero;
};

struct Secretaria {
    QList<Gravado> gravados;   // acknowledged saves
    int falhas = 0;
    QStringList mensagens;     // distinct failure messages
    bool todasLigacaoPerdida = true;
    qint64 maisLongaMs = 0;    // the longest save, waits for the other desks included
};

// What every node must agree on, read after the node has applied every commit of the cluster.
struct Estado {
    QString resumo;   // hash of the rows
    QHash<qint64, QString> cabecalhos;
    QStringList numeros;
    int lancamentos = 0;
    int lancamentosDistintos = 0;
    int liquidacoes = 0;
    int liquidacoesDistintas = 0;
    qint64 contador = 0;
};

// Read in the test's own thread: a statement that fails fails the test.
Estado leEstado(QSqlDatabase db)
{
    Estado e;
    // A read that failed has no rows; the test has failed with its statement.
    const auto le = [&db](const QString& sql, const QVariantList& valores = {}) {
        ResultadoDe<QSqlQuery> q = consulta(db, sql, valores);
        if (!q)
            QTest::qFail(qPrintable(q.mensagem), __FILE__, __LINE__);
        return q;
    };
    testsupport::executa(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
    QCryptographicHash h(QCryptographicHash::Sha256);
    ResultadoDe<QSqlQuery> q =
        le(QStringLiteral("SELECT CHAVE_CABECALHO, NRDOC_S, NRCLI_S, LIQU_TD FROM vrelcabstk ORDER BY CHAVE_CABECALHO"));
    while (q && q->next()) {
        e.cabecalhos.insert(q->value(0).toLongLong(), q->value(1).toString());
        e.numeros << q->value(1).toString();
        for (int i = 0; i < 4; ++i)
            h.addData(q->value(i).toString().toUtf8() + '|');
    }
    q = le(QStringLiteral("SELECT MV_NR, MV_TIPO, MV_COD, MV_CDL, MV_DO, MV_VAL, MV_NCDL_AB, MV_NDOC_AB, MV_TRG "
                          "FROM vrelmov ORDER BY MV_NR"));
    while (q && q->next())
        for (int i = 0; i < 9; ++i)
            h.addData(q->value(i).toString().toUtf8() + '|');
    q = le(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT MV_DO) FROM vrelmov WHERE MV_CDL = ? AND MV_NDOC_AB IS NULL"),
           {kTipo + 1000});
    if (q && q->next()) {
        e.lancamentos = q->value(0).toInt();
        e.lancamentosDistintos = q->value(1).toInt();
    }
    q = le(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT MV_NDOC_AB) FROM vrelmov WHERE MV_CDL = ? AND MV_NCDL_AB = ?"),
           {kCdlLiquidacao, kTipo + 1000});
    if (q && q->next()) {
        e.liquidacoes = q->value(0).toInt();
        e.liquidacoesDistintas = q->value(1).toInt();
    }
    e.contador = valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = ?"), {kTipo}).toLongLong();
    h.addData(QByteArray::number(e.contador));
    e.resumo = QString::fromLatin1(h.result().toHex());
    testsupport::executa(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
    return e;
}

} // namespace

class TstGalera : public QObject {
    Q_OBJECT


    QList<No> m_nos;

    // A fresh company database on the cluster, made through the first node; the first step
    // that fails, for the caller's OVINTRA_VERIFICA.
    Resultado preparaBase(bool guid = false)
    {
        const QString adm = QStringLiteral("galera_adm");
        Resultado r;
        {
            QSqlDatabase db = liga(m_nos.first(), adm, QString());
            if (!db.isOpen())
                r = Resultado::falha(QStringLiteral("the first node cannot be reached: ") + db.lastError().text());
            if (r)
                r = consulta(db, QStringLiteral("DROP DATABASE IF EXISTS ") + kBase);
            if (r)
                r = consulta(db, QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(kBase));
            if (r)
                r = consulta(db, QStringLiteral("USE ") + kBase);
            if (r)
                r = Esquema::criaEsquemaEmpresa(db, guid);
            if (r) {
                defineTipo(db, kTipo, QStringLiteral("A"), 0, QStringLiteral("/G"));
                for (int n = 1; n <= kSecretarias; ++n)
                    defineTerceiro(db, QStringLiteral("CLI"), n);
            }
        }
        remove(adm);
        return r;
    }

    // The desks, each saving through its own node in its own thread; when matar is given, that
    // node is killed once its desk has acknowledged half its saves (morto tells it was).
    QList<Secretaria> corre(std::optional<int> matar, bool* morto = nullptr)
    {
        QList<Secretaria> secretarias(kSecretarias);
        std::atomic<int> gravadosVitima{0};
        auto secretaria = [&](int n) {
            const QString nome = QStringLiteral("galera_secretaria%1").arg(n);
            {
                QSqlDatabase db = liga(m_nos.at(n), nome, kBase);
                Secretaria& s = secretarias[n];
                if (!db.isOpen()) {
                    s.falhas = kPorSecretaria;
                    s.mensagens << db.lastError().text();
                } else {
                    // Wait until this node has the schema and rows made through the first. In the
                    // desk's own thread a failure is the desk's, reported with its saves.
                    Resultado r = consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
                    if (r)
                        r = consulta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk"));
                    if (r)
                        r = consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
                    if (!r) {
                        s.falhas = kPorSecretaria;
                        s.mensagens << r.mensagem;
                        s.todasLigacaoPerdida = false;
                    }
                    Cabecalho c;
                    c.lCodTer = n + 1;
                    for (int i = 0; r && i < kPorSecretaria; ++i) {
                        ModBD::DocumentoAGravar d;
                        d.iTipoDoc = kTipo;
                        d.dData = kData;
                        d.iCdlLiquidacao = kCdlLiquidacao;
                        c.dblTotal = 100 + i;
                        QElapsedTimer relogio;
                        relogio.start();
                        const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, c), {}, opcoesSecretaria());
                        s.maisLongaMs = qMax(s.maisLongaMs, relogio.elapsed());
                        if (g) {
                            s.gravados << Gravado{d.vChave.toLongLong(), d.sNumero};
                            if (matar && n == *matar)
                                ++gravadosVitima;
                        } else {
                            ++s.falhas;
                            if (!g.ligacaoPerdida())
                                s.todasLigacaoPerdida = false;
                            if (!s.mensagens.contains(g.texto()) && s.mensagens.size() < 8)
                                s.mensagens << g.texto();
                        }
                    }
                }
            }
            remove(nome);
            remove(nome + QStringLiteral("_principal"));
        };
        std::vector<std::unique_ptr<QThread>> threads;
        for (int n = 0; n < kSecretarias; ++n) {
            threads.emplace_back(QThread::create(secretaria, n));
            threads.back()->start();
        }
        if (matar) {
            while (gravadosVitima < kPorSecretaria / 2 && !threads.at(*matar)->isFinished())
                QThread::msleep(2);
            const bool feito = controla(QStringLiteral("mata"), *matar + 1);
            if (morto)
                *morto = feito;
        }
        for (auto& t : threads)
            t->wait();
        return secretarias;
    }

    // Everything acknowledged is stored whole on the node, numbers are distinct with no gap,
    // and nothing is doubled.
    void verificaNo(const Estado& e, const QList<Secretaria>& secretarias, bool todosGravados)
    {
        int acknowledged = 0;
        for (const Secretaria& s : secretarias)
            for (const Gravado& g : s.gravados) {
                ++acknowledged;
                QVERIFY2(e.cabecalhos.value(g.chave) == g.numero,
                         qPrintable(QStringLiteral("acknowledged save %1 (%2) not stored").arg(g.chave).arg(g.numero)));
            }
        if (todosGravados)
            QCOMPARE(acknowledged, kSecretarias * kPorSecretaria);
        // Saves whose commit was under way when their node died may be stored though not
        // acknowledged: never the other way round.
        const int n = int(e.numeros.size());
        QVERIFY(n >= acknowledged);
        QList<qint64> valores;
        for (const QString& numero : e.numeros) {
            QVERIFY(numero.endsWith(QStringLiteral("/G")));
            valores << ModBD::valorNumerico(numero);
        }
        std::sort(valores.begin(), valores.end());
        for (int i = 0; i < n; ++i)
            QCOMPARE(valores.at(i), 2024000001LL + i);   // distinct, consecutive, no gap
        QCOMPARE(e.contador, 2024000000LL + n);
        QCOMPARE(e.lancamentos, n);
        QCOMPARE(e.lancamentosDistintos, n);
        QCOMPARE(e.liquidacoes, n);
        QCOMPARE(e.liquidacoesDistintas, n);
    }

    // The conflicts the cluster resolved so far (certification failures and transactions that
    // a replicated commit aborted), summed over the nodes that answer.
    qint64 conflitos()
    {
        qint64 total = 0;
        for (int no = 0; no < m_nos.size(); ++no) {
            const QString nome = QStringLiteral("galera_estado%1").arg(no);
            {
                QSqlDatabase db = liga(m_nos.at(no), nome, QString());
                if (db.isOpen()) {
                    ResultadoDe<QSqlQuery> q = consulta(db, QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN "
                                                                           "('wsrep_local_cert_failures', "
                                                                           "'wsrep_local_bf_aborts')"));
                    if (!q)
                        QTest::qFail(qPrintable(q.mensagem), __FILE__, __LINE__);
                    while (q && q->next())
                        total += q->value(1).toLongLong();
                }
            }
            remove(nome);
        }
        return total;
    }

    Estado estadoDoNo(int no)
    {
        const QString nome = QStringLiteral("galera_leitura%1").arg(no);
        Estado e;
        {
            QSqlDatabase db = liga(m_nos.at(no), nome, kBase);
            if (db.isOpen())
                e = leEstado(db);
        }
        remove(nome);
        return e;
    }

    static void linhasChaves()
    {
        QTest::addColumn<bool>("guid");
        QTest::newRow("números") << false;
        QTest::newRow("guid") << true;
    }

    // A move of the closing date that a test runs beside the sales: a stock closing, or the
    // closing-date window's save. Answers the failure's text, empty on success.
    using Movimento = std::function<QString(QSqlDatabase db, QSqlDatabase principal)>;

    // The closing date moved on the first node again and again (put back under the sales before
    // each round), while the two other nodes save sales dated before it back to back, each save
    // reading the date in its transaction. However the keys are formed, the move and every sale
    // write one common row, so that the cluster orders them: every sale the cluster accepted
    // before the move is there when it ends (counted by the closing, when it is one), and none
    // is accepted after it (the count the same a while later, the sales all refused by the date
    // meanwhile). Rounds within a time budget, at least kMinimoRondas; no desk is told the engine's
    // text.
    void movimentoEntreVendas(bool guid, const Movimento& move, bool encerramento)
    {
        const QString senha = QStringLiteral("Fecho no cluster");
        OVINTRA_VERIFICA(testegalera::preparaEmpresa(m_nos.first(), kBase, kBasePrincipal, guid, senha));
        constexpr int kMinimoRondas = 10;
        constexpr qint64 kOrcamentoMs = 20000;
        const QDate dataFecho = kData;
        const QDate dataVenda = kData.addDays(-20);
        const QString recusada = ModMain::TextoDataFecho(dataFecho);
        QStringList mensagens;
        QMutex trinco;
        std::atomic<int> vendas{0}, recusadas{0}, prontos{0}, falhas{0};
        std::atomic<bool> parar{false};
        struct Ronda {
            testegalera::Fechado depois;
            testegalera::Fechado maisTarde;
        };
        QList<Ronda> rondas;
        const auto regista = [&](const QString& m) {
            QMutexLocker l(&trinco);
            if (!mensagens.contains(m) && mensagens.size() < 12)
                mensagens << m;
        };
        QElapsedTimer relogio;
        relogio.start();
        const auto posto = [&](int no) {
            const QString nome = QStringLiteral("galera_mov%1").arg(no);
            {
                QSqlDatabase db = liga(m_nos.at(no), nome, kBase);
                if (!db.isOpen() || !consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"))
                    || !consulta(db, QStringLiteral("SELECT COUNT(*) FROM vrelarm"))
                    || !consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"))) {
                    regista(QStringLiteral("node %1 not ready: %2").arg(no).arg(db.lastError().text()));
                    parar = true;
                } else if (no == 0) {
                    QSqlDatabase principal = liga(m_nos.at(no), nome + QStringLiteral("_principal"), kBasePrincipal);
                    while (prontos.load() < kSecretarias - 1 && !parar)
                        QThread::msleep(10);
                    for (int i = 0; !parar && (i < kMinimoRondas || relogio.elapsed() < kOrcamentoMs); ++i) {
                        if (Resultado r = consulta(db, QStringLiteral("UPDATE vrelprmstk SET fecho = NULL")); !r)
                            regista(r.texto());
                        // The sales go on in the reopened period before the date moves.
                        const int antes = vendas.load();
                        QElapsedTimer espera;
                        espera.start();
                        while (vendas.load() < antes + 2 && espera.elapsed() < 30000)
                            QThread::msleep(5);
                        if (const QString f = move(db, principal); !f.isEmpty()) {
                            regista(f);
                            ++falhas;
                        }
                        Ronda ronda;
                        ResultadoDe<testegalera::Fechado> e = testegalera::fechado(db, dataFecho);
                        if (!e) {
                            regista(e.texto());
                            break;
                        }
                        ronda.depois = *e;
                        QThread::msleep(300);
                        e = testegalera::fechado(db, dataFecho);
                        if (!e) {
                            regista(e.texto());
                            break;
                        }
                        ronda.maisTarde = *e;
                        QMutexLocker l(&trinco);
                        rondas << ronda;
                    }
                    parar = true;
                    principal = QSqlDatabase();
                } else {
                    ++prontos;
                    while (!parar) {
                        const ModBD::ResultadoGravacao g = testegalera::vende(db, dataVenda, no + 1, guid);
                        if (g)
                            ++vendas;
                        else if (g.recusado() && g.texto() == recusada)
                            ++recusadas;
                        else
                            regista(g.texto());
                    }
                }
            }
            remove(nome);
            remove(nome + QStringLiteral("_principal"));
        };
        std::vector<std::unique_ptr<QThread>> threads;
        for (int n = 0; n < kSecretarias; ++n) {
            threads.emplace_back(QThread::create(posto, n));
            threads.back()->start();
        }
        for (auto& t : threads)
            QVERIFY(t->wait(QDeadlineTimer(600000)));
        qInfo("%s keys: %lld rounds in %lld ms (%d moves failed), %d sales stored, %d refused by the closing date",
              guid ? "GUID" : "number", qint64(rondas.size()), relogio.elapsed(), falhas.load(), vendas.load(), recusadas.load());
        for (const QString& m : std::as_const(mensagens))
            for (const char* cru : {"Deadlock", "deadlock", "Lock wait", "WSREP", "wsrep", "Duplicate entry", "database is locked"})
                QVERIFY2(!m.contains(QLatin1String(cru)), qPrintable(m));
        QVERIFY2(mensagens.isEmpty(), qPrintable(mensagens.join(QLatin1Char('\n'))));
        QVERIFY(rondas.size() >= kMinimoRondas);
        QVERIFY(vendas.load() > 0 && recusadas.load() > 0);
        for (int i = 0; i < rondas.size(); ++i) {
            const Ronda& r = rondas.at(i);
            QVERIFY2(r.depois.fecho == std::optional<QDate>(dataFecho), qPrintable(QStringLiteral("round %1: date not moved").arg(i)));
            // None accepted after the move.
            QVERIFY2(r.maisTarde.vendas == r.depois.vendas,
                     qPrintable(QStringLiteral("round %1: %2 sales stored after the move (%3 before)")
                                    .arg(i)
                                    .arg(r.maisTarde.vendas - r.depois.vendas)
                                    .arg(r.depois.vendas)));
            // Every one accepted before it in the closing, which has its one line.
            if (encerramento) {
                QVERIFY2(r.depois.quantidade == -double(r.depois.vendas),
                         qPrintable(QStringLiteral("round %1: closing holds %2, %3 sales stored")
                                        .arg(i)
                                        .arg(r.depois.quantidade)
                                        .arg(r.depois.vendas)));
                QCOMPARE(r.depois.cabecalhos, 1);
                QCOMPARE(r.depois.linhas, 1);
            }
        }
    }

private slots:
    void initTestCase()
    {
        OVINTRA_NOS_GALERA(m_nos, kSecretarias);
    }

    // Three desks, one per node, 300 saves each: all acknowledged, all stored whole, the same
    // on every node.
    void tresNos()
    {
        OVINTRA_VERIFICA(preparaBase());
        const qint64 antes = conflitos();
        const QList<Secretaria> secretarias = corre(std::nullopt);
        qInfo("conflicts resolved by running the save again: %lld", conflitos() - antes);
        for (int n = 0; n < kSecretarias; ++n)
            qInfo("desk %d: longest save %lld ms", n + 1, secretarias.at(n).maisLongaMs);
        for (int n = 0; n < kSecretarias; ++n)
            QVERIFY2(secretarias.at(n).falhas == 0, qPrintable(secretarias.at(n).mensagens.join(QLatin1Char('\n'))));
        const Estado primeiro = estadoDoNo(0);
        verificaNo(primeiro, secretarias, true);
        for (int no = 1; no < kSecretarias; ++no)
            QCOMPARE(estadoDoNo(no).resumo, primeiro.resumo);
    }

    // The third node is killed halfway: its desk gets the lost connection's message, the other
    // desks go on, nothing acknowledged is lost, and the node rejoins with the same data.
    void noMorto()
    {
        OVINTRA_VERIFICA(preparaBase());
        const int vitima = kSecretarias - 1;
        bool morto = false;
        const QList<Secretaria> secretarias = corre(vitima, &morto);
        QVERIFY2(morto, "the node could not be killed");
        for (int n = 0; n < kSecretarias; ++n) {
            const Secretaria& s = secretarias.at(n);
            if (n != vitima) {
                QVERIFY2(s.falhas == 0, qPrintable(s.mensagens.join(QLatin1Char('\n'))));
                continue;
            }
            QVERIFY2(s.falhas > 0, qPrintable(QStringLiteral("the killed node's desk went on saving (%1 saves)")
                                                  .arg(s.gravados.size())));
            QVERIFY2(s.todasLigacaoPerdida, qPrintable(s.mensagens.join(QLatin1Char('\n'))));
            for (const QString& m : s.mensagens)
                QVERIFY2(m.startsWith(QString::fromUtf8("Perdeu-se a ligação ao servidor"))
                             || m.startsWith(QString::fromUtf8("A ligação ao servidor da base de dados")),
                         qPrintable(m));
        }
        const Estado primeiro = estadoDoNo(0);
        verificaNo(primeiro, secretarias, false);
        QCOMPARE(estadoDoNo(1).resumo, primeiro.resumo);

        // Back in the cluster, the killed node has caught up.
        QVERIFY(controla(QStringLiteral("reinicia"), vitima + 1));
        QCOMPARE(estadoDoNo(vitima).resumo, primeiro.resumo);
    }

    // Three desks, one per node, two of them numbering receipts of one series and the third of
    // another, with GUID keys, each settling the same open items (read once, before any
    // receipt) two a receipt, in the same order: the save's locks hold on its own node only, so
    // what keeps two receipts of one item apart is the write both make on the item's own
    // posting row, which the cluster certifies. No item is settled twice, every acknowledged
    // receipt is stored whole (header, lines and its settling rows), and every node agrees.
    void recibosDuasSeries()
    {
        OVINTRA_VERIFICA(preparaBase(true));
        constexpr int kItens = 200;
        constexpr int kSerieB = 8;
        {
            const QString adm = QStringLiteral("galera_itens");
            {
                QSqlDatabase db = liga(m_nos.first(), adm, kBase);
                QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
                testsupport::executa(db,
                                     QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_NUM, "
                                                    "DOC_AUTONUM, DOC_MOVCCO, DOC_DRIVER, DOC_TIPO2, DOC_VIAS, DOC_EXT) "
                                                    "VALUES (?, 'V', 'Recibo B', 'RB', 0, 'A', ?, '', 'R', 1, '/B')"),
                                     {kSerieB, kSerieB + 1000});
                testsupport::executa(db,
                                     QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME, DESCR_MR) "
                                                    "VALUES (?, 'RB', 'Recibo B', 'S')"),
                                     {kSerieB + 1000});
                Cabecalho c;
                for (int i = 0; i < kItens; ++i) {
                    ModBD::DocumentoAGravar d;
                    d.iTipoDoc = testerec::kFactura;
                    d.dData = kData;
                    d.bChavesGuid = true;
                    c.dblTotal = 10 + i;
                    const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(testerec::kFactura, kData, c));
                    QVERIFY2(g, qPrintable(g.texto()));
                }
            }
            remove(adm);
        }

        struct Recebido {
            QString chave;
            int iTipoDoc = 0;
            QString numero;
        };
        struct Posto {
            QList<Recebido> recebidos;
            int recusados = 0;
            QStringList erros;
        };
        QList<Posto> postos(kSecretarias);
        std::atomic<int> prontos{0};
        auto posto = [&](int n) {
            const QString nome = QStringLiteral("galera_recibos%1").arg(n);
            {
                Posto& p = postos[n];
                QSqlDatabase db = liga(m_nos.at(n), nome, kBase);
                Resultado r = db.isOpen() ? consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"))
                                          : Resultado::falha(db.lastError().text());
                ResultadoDe<QList<Recibos::ItemPendente>> itens =
                    r ? Recibos::lePendentes(db, QStringLiteral("CLI"), 1) : ResultadoDe<QList<Recibos::ItemPendente>>(r);
                if (itens)
                    r = consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
                else
                    r = itens;
                if (r && itens->size() != kItens)
                    r = Resultado::falha(QStringLiteral("the desk lists %1 items").arg(itens->size()));
                ++prontos;
                while (prontos.load() < kSecretarias)
                    QThread::yieldCurrentThread();
                if (!r)
                    p.erros << r.mensagem;
                // Every desk in the same order, so that they reach each item together.
                for (int k = 0; r && k < kItens; k += 2) {
                    const int i1 = k;
                    const int i2 = k + 1;
                    Recibos::ReciboAGravar rec = testerec::recibo(
                        1, {Recibos::linhaDeItem(itens->at(i1)), Recibos::linhaDeItem(itens->at(i2))});
                    if (n == 1) {
                        rec.iTipoDoc = kSerieB;
                        rec.sTextoTipo = QStringLiteral("(RB ) Recibo B");
                    }
                    rec.bChavesGuid = true;
                    const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, QSqlDatabase(), rec);
                    if (g)
                        p.recebidos << Recebido{rec.vChave.toString(), rec.iTipoDoc, rec.sNumero};
                    else if (g.bItemLiquidado)
                        ++p.recusados;
                    else if (p.erros.size() < 8)
                        p.erros << g.mensagem;
                }
            }
            remove(nome);
        };
        const qint64 antes = conflitos();
        std::vector<std::unique_ptr<QThread>> threads;
        for (int n = 0; n < kSecretarias; ++n) {
            threads.emplace_back(QThread::create(posto, n));
            threads.back()->start();
        }
        for (auto& t : threads)
            QVERIFY(t->wait(QDeadlineTimer(600000)));
        qInfo("conflicts resolved by running the save again: %lld", conflitos() - antes);
        int recebidos = 0;
        for (const Posto& p : postos) {
            QVERIFY2(p.erros.isEmpty(), qPrintable(p.erros.join(QLatin1Char('\n'))));
            QCOMPARE(int(p.recebidos.size()) + p.recusados, kItens / 2);
            recebidos += int(p.recebidos.size());
        }
        QVERIFY(recebidos > 0);

        QStringList resumos;
        for (int no = 0; no < kSecretarias; ++no) {
            const QString nome = QStringLiteral("galera_verifica%1").arg(no);
            {
                QSqlDatabase db = liga(m_nos.at(no), nome, kBase);
                QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
                testsupport::executa(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
                testsupport::executa(db, QStringLiteral("SET SESSION group_concat_max_len = 10000000"));
                // No item settled twice, nor beyond its value.
                QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT MV_NDOC_AB FROM vrelmov WHERE MV_NCDL_AB = 1001 "
                                                  "GROUP BY MV_NDOC_AB HAVING COUNT(*) > 1) x")),
                         0);
                QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov p WHERE p.MV_CDL = 1001 AND p.MV_NDOC_AB IS NULL "
                                                  "AND p.MV_VAL < (SELECT SUM(s.MV_VAL) FROM vrelmov s WHERE s.MV_NCDL_AB = 1001 "
                                                  "AND s.MV_NDOC_AB = p.MV_DO)")),
                         0);
                QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_NCDL_AB = 1001")), 2 * recebidos);
                QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S IN (?, ?)"),
                               {testerec::kRecibo, kSerieB}),
                         recebidos);
                // Every acknowledged receipt whole.
                for (const Posto& p : postos)
                    for (const Recebido& r : p.recebidos) {
                        QCOMPARE(valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.chave})
                                     .toString(),
                                 r.numero);
                        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {r.chave}), 2);
                        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = ? AND MV_DO = ?"),
                                       {r.iTipoDoc + 1000, r.numero}),
                                 2);
                    }
                resumos << valor(db, QStringLiteral("SELECT GROUP_CONCAT(CONCAT(MV_NR, ':', MV_NDOC_AB) ORDER BY MV_NR) "
                                                    "FROM vrelmov WHERE MV_NCDL_AB = 1001"))
                               .toString();
                testsupport::executa(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
            }
            remove(nome);
        }
        QCOMPARE(resumos.at(1), resumos.at(0));
        QCOMPARE(resumos.at(2), resumos.at(0));
    }

    // A desk idle on a node while the node is killed: while it is down, the desk's read and
    // save say which server cannot be reached; once it is back in the cluster, the same desk,
    // without opening its connection itself, reads and saves again (its session settings back).
    void secretariaParada()
    {
        OVINTRA_VERIFICA(preparaBase());
        const int no = kSecretarias - 1;
        const QString nome = QStringLiteral("galera_parada");
        {
            QSqlDatabase db = liga(m_nos.at(no), nome, kBase);
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            OVINTRA_EXECUTA(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
            OVINTRA_EXECUTA(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk"));
            OVINTRA_EXECUTA(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
            const auto grava = [&db](ModBD::DocumentoAGravar& d) {
                d.iTipoDoc = kTipo;
                d.dData = kData;
                d.iCdlLiquidacao = kCdlLiquidacao;
                return ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
            };
            ModBD::DocumentoAGravar primeiro;
            ModBD::ResultadoGravacao g = grava(primeiro);
            QVERIFY2(g, qPrintable(g.texto()));

            QVERIFY(controla(QStringLiteral("mata"), no + 1));
            const QString servidor = QStringLiteral("\"%1:%2\"").arg(m_nos.at(no).host).arg(m_nos.at(no).porta);
            QSqlQuery q(db);
            QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"), {}));
            const Resultado leitura = ModBD::falhaDe(q, db);
            QVERIFY(leitura.ligacaoPerdida());
            QVERIFY2(leitura.texto().contains(servidor), qPrintable(leitura.texto()));
            ModBD::DocumentoAGravar parado;
            g = grava(parado);
            QVERIFY(!g && g.ligacaoPerdida());
            QVERIFY2(g.texto().contains(servidor), qPrintable(g.texto()));

            QVERIFY(controla(QStringLiteral("reinicia"), no + 1));
            QVERIFY2(ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"), {}) && q.next(),
                     qPrintable(q.lastError().text()));
            QCOMPARE(q.value(0).toInt(), 1);
            q.finish();
            QCOMPARE(valor(db, QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout")).toInt(), 2);
            ModBD::DocumentoAGravar depois;
            g = grava(depois);
            QVERIFY2(g, qPrintable(g.texto()));
            QVERIFY(depois.sNumero != primeiro.sNumero);
            QCOMPARE(valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")).toInt(), 2);
        }
        remove(nome);
    }

    // A stock closing on the first node beside back-dated sales on the two others (see
    // movimentoEntreVendas), moving the closing date with the administrator's password, for
    // number and GUID keys: every stored closing holds every sale the cluster accepted.
    void encerramentoEntreVendas_data() { linhasChaves(); }
    void encerramentoEntreVendas()
    {
        QFETCH(bool, guid);
        const QString senha = QStringLiteral("Fecho no cluster");
        movimentoEntreVendas(
            guid,
            [guid, senha](QSqlDatabase db, QSqlDatabase principal) {
                EncerramentoStock::Escolhas e;
                e.data = kData;
                e.quantidade = true;
                QElapsedTimer relogio;
                relogio.start();
                const ResultadoDe<EncerramentoStock::Resumo> r =
                    EncerramentoStock::encerra(db, e, testegalera::contextoEncerramento(guid, principal, senha));
                return r ? QString() : r.texto() + QStringLiteral(" [%1 %2, %3 ms]").arg(r.origem, r.codigo).arg(relogio.elapsed());
            },
            true);
    }

    // The closing-date window's save on the first node beside back-dated sales on the two others
    // (see movimentoEntreVendas), for number and GUID keys: no sale dated in the closed period is
    // accepted once the date has moved.
    void fechoEntreVendas_data() { linhasChaves(); }
    void fechoEntreVendas()
    {
        QFETCH(bool, guid);
        const QString senha = QStringLiteral("Fecho no cluster");
        movimentoEntreVendas(
            guid,
            [senha](QSqlDatabase db, QSqlDatabase principal) {
                const Resultado r = Administracao::gravaDataFecho(principal, db, senha, kData);
                return r ? QString() : r.texto();
            },
            false);
    }

    void cleanupTestCase()
    {
        if (m_nos.isEmpty())
            return;
        const QString adm = QStringLiteral("galera_limpeza");
        {
            QSqlDatabase db = liga(m_nos.first(), adm, QString());
            testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + kBase);
            testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + kBasePrincipal);
        }
        remove(adm);
    }
};

OVINTRA_PRAZOS(600, 1200)
OVINTRA_SUITE_SEM_JANELAS(TstGalera)

} // namespace tst_galera
#include "tst_galera.moc"
