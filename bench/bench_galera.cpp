// Saves on a three-node Galera cluster: desks saving at once, each in its own thread through the
// program's save as a document's is (numbering, the closing date read in the transaction,
// header, current-account posting and immediate settlement, one customer per desk, one document
// type for all), laid out in the same run:
//   - one desk alone on the first node: the cost of one normal save,
//   - spread over the three nodes (desk n on node n mod 3),
//   - spread over the three nodes, each desk saving a document type of its own (no two desks
//     share a counter; with number keys they still share the ends of the keys),
//   - the same and one desk alone with GUID keys, where desks of different types share no row
//     but the one the closing date's rule has them write on a cluster,
//   - all on one node (the first), connected to it directly,
//   - all through the proxy (when OVINTRA_BENCH_GALERA_PROXY names it), which sends them to one
//     node.
// The layouts alternate in rounds on a fresh company database each; the report gives, for each,
// the median time of the whole work, the saves the cluster made run again (certification
// failures and transactions a replicated commit aborted, summed over the nodes) and the longest
// save. scripts/galera-bench.sh starts the cluster and the proxy, runs this and stops them.
//
//   OVINTRA_TEST_GALERA_NODES=h:p,h:p,h:p OVINTRA_BENCH_GALERA_PROXY=h:p
//   OVINTRA_TEST_MYSQL_USER=... OVINTRA_TEST_MYSQL_PASSWORD=...
//   bench_galera [desks] [saves per desk] [rounds]
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/ResultadoBD.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTipo = 1;   // the model's invoice: yearly numbering, posts to the current account
// The types of the layout with a type per desk: copies of the invoice's row.
constexpr int kPrimeiroTipoProprio = 900;
constexpr int kCdlLiquidacao = 1;
const QDate kData(2024, 3, 5);
const QString kBase = QStringLiteral("vrel_bench_galera");

struct Endereco {
    QString host;
    int porta = 0;
};

Endereco endereco(const QString& s)
{
    const qsizetype dois = s.lastIndexOf(QLatin1Char(':'));
    return {s.left(dois), s.mid(dois + 1).toInt()};
}

QSqlDatabase liga(const Endereco& e, const QString& conexao, const QString& base)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conexao);
    db.setHostName(e.host);
    db.setPort(e.porta);
    db.setUserName(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_USER")));
    db.setPassword(QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_MYSQL_PASSWORD")));
    db.setDatabaseName(base);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    if (db.open())
        Dialecto::preparaSessao(db);
    return db;
}

void fecha(const QString& conexao)
{
    {
        QSqlDatabase db = QSqlDatabase::database(conexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(conexao);
}

// A fresh company database made through the first node, with one customer per desk.
bool preparaBase(const Endereco& no, int secretarias, bool guid, QString& erro)
{
    const QString nome = QStringLiteral("bench_galera_adm");
    bool ok = false;
    {
        QSqlDatabase db = liga(no, nome, QString());
        QSqlQuery q(db);
        ok = db.isOpen() && q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + kBase)
             && q.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(kBase))
             && q.exec(QStringLiteral("USE ") + kBase);
        if (ok) {
            const Resultado r = Esquema::criaEsquemaEmpresa(db, guid);
            ok = bool(r);
            if (!r)
                erro = r.mensagem;
        } else {
            erro = db.isOpen() ? q.lastError().text() : db.lastError().text();
        }
        for (int n = 1; ok && n <= secretarias; ++n) {
            ok = q.prepare(QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, CODMOEDATER) VALUES ('CLI', ?, ?, 1)"));
            q.addBindValue(n);
            q.addBindValue(QStringLiteral("Cliente %1").arg(n));
            ok = ok && q.exec();
            // A document type of the desk's own, as the invoice's, posting under its own code.
            ok = ok && q.prepare(QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_NUM, "
                                                "DOC_AUTONUM, DOC_VALSTK, DOC_QTDSTK, DOC_PRMSTK, DOC_MOVCCO, DOC_DRIVER, "
                                                "DOC_TIPO2, DOC_VIAS, DOC_EXT) SELECT ?, DOC_TIPO, ?, DOC_ABRV, 0, DOC_AUTONUM, "
                                                "DOC_VALSTK, DOC_QTDSTK, DOC_PRMSTK, ?, DOC_DRIVER, DOC_TIPO2, DOC_VIAS, "
                                                "DOC_EXT FROM vreldocstk WHERE DOC_COD = ?"));
            q.addBindValue(kPrimeiroTipoProprio + n);
            q.addBindValue(QStringLiteral("Factura %1").arg(n));
            q.addBindValue(1000 + kPrimeiroTipoProprio + n);
            q.addBindValue(kTipo);
            ok = ok && q.exec();
            ok = ok && q.prepare(QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES (?, ?, ?)"));
            q.addBindValue(1000 + kPrimeiroTipoProprio + n);
            q.addBindValue(QStringLiteral("F%1").arg(n));
            q.addBindValue(QStringLiteral("Factura %1").arg(n));
            ok = ok && q.exec();
            if (!ok)
                erro = q.lastError().text();
        }
    }
    fecha(nome);
    return ok;
}

// The conflicts the cluster resolved so far, summed over the nodes.
qint64 conflitos(const QList<Endereco>& nos)
{
    qint64 total = 0;
    for (int i = 0; i < nos.size(); ++i) {
        const QString nome = QStringLiteral("bench_galera_estado%1").arg(i);
        {
            QSqlDatabase db = liga(nos.at(i), nome, QString());
            QSqlQuery q(db);
            if (db.isOpen()
                && q.exec(QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN "
                                         "('wsrep_local_cert_failures', 'wsrep_local_bf_aborts')")))
                while (q.next())
                    total += q.value(1).toLongLong();
        }
        fecha(nome);
    }
    return total;
}

struct Medida {
    qint64 ms = 0;
    qint64 conflitos = 0;
    qint64 maisLongaMs = 0;
    int falhas = 0;
    QString erro;
};

// Every desk saves its documents through the address it is given; the time from the first
// save's start to the last one's end.
Medida corre(const QList<Endereco>& destinos, int porSecretaria, const QList<Endereco>& nos, bool tiposProprios, bool guid)
{
    Medida m;
    QString erro;
    if (!preparaBase(nos.first(), int(destinos.size()), guid, erro)) {
        m.erro = erro;
        return m;
    }
    const qint64 antes = conflitos(nos);
    struct Secretaria {
        int falhas = 0;
        qint64 maisLongaMs = 0;
        QString erro;
    };
    std::vector<Secretaria> secretarias(destinos.size());
    std::atomic<int> prontas{0};
    std::atomic<bool> parte{false};
    auto secretaria = [&](int n) {
        const QString nome = QStringLiteral("bench_galera_secretaria%1").arg(n);
        {
            Secretaria& s = secretarias[size_t(n)];
            QSqlDatabase db = liga(destinos.at(n), nome, kBase);
            QSqlQuery q(db);
            // Until this node has applied the company's rows made through the first one.
            if (!db.isOpen() || !q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 15"))
                || !q.exec(QStringLiteral("SELECT COUNT(*) FROM vreldocstk")) || !q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 0"))) {
                s.falhas = porSecretaria;
                s.erro = db.isOpen() ? q.lastError().text() : db.lastError().text();
            }
            ++prontas;
            while (!parte)
                QThread::usleep(200);
            // Desks saving back to back, which people never do: they wait longer than the
            // program's default, so that the figure is a time and not a count of refusals.
            ModBD::OpcoesGravacao opcoes;
            opcoes.esperaMaxima = std::chrono::seconds(90);
            const qint32 cliente = n + 1;
            const int tipo = tiposProprios ? kPrimeiroTipoProprio + cliente : kTipo;
            const auto escreve = [cliente, tipo](QSqlDatabase d, const QVariant& chave, const QString& numero) -> Resultado {
                QSqlQuery c(d);
                if (!ModBD::corre(c,
                                  QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S, "
                                                 "TIPTER_S, NRCLI_S, MOEDA_S, CAMBIO_S, LIQU_TD, MARCA_S) "
                                                 "VALUES (?, ?, ?, ?, 'CLI', ?, 1, 1, 123.45, 0)"),
                                  {chave, kData, tipo, numero, cliente}))
                    return ModBD::falhaDe(c, d);
                return {};
            };
            for (int i = 0; s.falhas == 0 && i < porSecretaria; ++i) {
                ModBD::DocumentoAGravar d;
                d.iTipoDoc = tipo;
                d.dData = kData;
                d.iCdlLiquidacao = kCdlLiquidacao;
                // As a document's save: the closing date read in the transaction.
                d.bLeFecho = true;
                d.bChavesGuid = guid;
                QElapsedTimer relogio;
                relogio.start();
                const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escreve, {}, opcoes);
                s.maisLongaMs = std::max(s.maisLongaMs, relogio.elapsed());
                if (!g) {
                    ++s.falhas;
                    s.erro = g.texto();
                }
            }
        }
        fecha(nome);
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (int n = 0; n < destinos.size(); ++n) {
        threads.emplace_back(QThread::create(secretaria, n));
        threads.back()->start();
    }
    while (prontas < destinos.size())
        QThread::usleep(200);
    QElapsedTimer relogio;
    relogio.start();
    parte = true;
    for (auto& t : threads)
        t->wait();
    m.ms = relogio.elapsed();
    m.conflitos = conflitos(nos) - antes;
    for (const Secretaria& s : secretarias) {
        m.falhas += s.falhas;
        m.maisLongaMs = std::max(m.maisLongaMs, s.maisLongaMs);
        if (m.erro.isEmpty())
            m.erro = s.erro;
    }
    return m;
}

struct Disposicao {
    const char* nome;
    QList<Endereco> destinos;
    std::vector<Medida> medidas;
    bool tiposProprios = false;
    bool guid = false;
};

qint64 mediana(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int secretarias = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    const int porSecretaria = argc > 2 ? std::max(1, atoi(argv[2])) : 100;
    const int rondas = argc > 3 ? std::max(1, atoi(argv[3])) : 3;

    QList<Endereco> nos;
    for (const QString& s : QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_NODES")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        nos << endereco(s);
    if (nos.size() < 3) {
        std::fprintf(stderr, "OVINTRA_TEST_GALERA_NODES must name the three nodes (host:port,host:port,host:port)\n");
        return 2;
    }
    std::vector<Disposicao> disposicoes;
    {
        Disposicao espalhadas{"spread over the three nodes", {}, {}};
        Disposicao umNo{"all on the first node, direct", {}, {}};
        Disposicao tipos{"spread, a document type each", {}, {}, true};
        for (int n = 0; n < secretarias; ++n) {
            espalhadas.destinos << nos.at(n % 3);
            tipos.destinos << nos.at(n % 3);
            umNo.destinos << nos.first();
        }
        disposicoes.push_back(espalhadas);
        disposicoes.push_back(umNo);
        disposicoes.push_back(tipos);
        Disposicao so{"one desk alone, first node", {nos.first()}, {}};
        disposicoes.push_back(so);
        Disposicao tiposGuid{"GUID keys, spread, a type each", tipos.destinos, {}, true, true};
        disposicoes.push_back(tiposGuid);
        Disposicao soGuid{"GUID keys, one desk alone", {nos.first()}, {}, false, true};
        disposicoes.push_back(soGuid);
    }
    const QString proxy = QString::fromLocal8Bit(qgetenv("OVINTRA_BENCH_GALERA_PROXY"));
    if (!proxy.isEmpty()) {
        Disposicao viaProxy{"all through the proxy", {}, {}};
        for (int n = 0; n < secretarias; ++n)
            viaProxy.destinos << endereco(proxy);
        disposicoes.push_back(viaProxy);
    }

    std::printf("%d desks, %d saves each (numbering, posting, settlement), %d rounds\n", secretarias, porSecretaria, rondas);
    for (int r = 0; r < rondas; ++r)
        for (Disposicao& d : disposicoes) {
            const Medida m = corre(d.destinos, porSecretaria, nos, d.tiposProprios, d.guid);
            if (!m.erro.isEmpty() && m.falhas == 0 && m.ms == 0) {
                std::fprintf(stderr, "%s: %s\n", d.nome, qPrintable(m.erro));
                return 1;
            }
            d.medidas.push_back(m);
            std::printf("  round %d, %-32s %6.2f s, %lld rerun, longest save %lld ms%s\n", r + 1, d.nome, m.ms / 1000.0,
                        m.conflitos, m.maisLongaMs,
                        m.falhas ? qPrintable(QStringLiteral(", %1 failed: %2").arg(m.falhas).arg(m.erro)) : "");
            std::fflush(stdout);
        }

    std::printf("median of %d rounds:\n", rondas);
    std::vector<qint64> medianas;
    bool falhou = false;
    for (const Disposicao& d : disposicoes) {
        std::vector<qint64> tempos, reruns, longas;
        for (const Medida& m : d.medidas) {
            tempos.push_back(m.ms);
            reruns.push_back(m.conflitos);
            longas.push_back(m.maisLongaMs);
            falhou = falhou || m.falhas > 0;
        }
        medianas.push_back(mediana(tempos));
        const double saves = double(d.destinos.size()) * porSecretaria;
        std::printf("  %-32s %6.2f s, %5.2f ms a save, %4.1f %% of saves rerun, longest save %lld ms\n", d.nome,
                    mediana(tempos) / 1000.0, double(mediana(tempos)) / saves, 100.0 * double(mediana(reruns)) / saves,
                    mediana(longas));
    }
    std::printf("spread over three nodes against one node: %.2f s against %.2f s (%.2fx)\n", medianas.at(0) / 1000.0,
                medianas.at(1) / 1000.0, double(medianas.at(0)) / double(std::max<qint64>(1, medianas.at(1))));
    if (medianas.size() > 6)
        std::printf("through the proxy against direct: %.2f s against %.2f s (%.2fx)\n", medianas.at(6) / 1000.0,
                    medianas.at(1) / 1000.0, double(medianas.at(6)) / double(std::max<qint64>(1, medianas.at(1))));
    return falhou ? 1 : 0;
}
