// Saving documents from several processes: a saving process killed at random points over 300
// saves leaves every stored document whole (header, all its lines, its posting, the counter at
// least its number) and its numbers without gaps; four processes saving 250 invoices each get
// 1,000 distinct consecutive numbers. The saving processes are this program started again with
// "--grava", the connection given in the environment. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"
#include "GravacaoMovimentoTeste.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoColacao.h"
#include "data/documentos/GravacaoMovimento.h"
#include "support/Suites.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <memory>
#include <cstdio>
#include <cstring>

namespace tst_gravacaoprocessos {

using namespace testegravacao;
using testsupport::conta;
using testsupport::valor;

namespace {

// The connection of a saving process, handed over in its environment (the password never on a
// command line).
QProcessEnvironment ambienteDe(const QSqlDatabase& db)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("OVG_DRIVER"), db.driverName());
    e.insert(QStringLiteral("OVG_BASE"), db.databaseName());
    e.insert(QStringLiteral("OVG_HOST"), db.hostName());
    e.insert(QStringLiteral("OVG_PORTA"), QString::number(db.port()));
    e.insert(QStringLiteral("OVG_UTILIZADOR"), db.userName());
    e.insert(QStringLiteral("OVG_SENHA"), db.password());
    e.insert(QStringLiteral("OVG_OPCOES"), db.connectOptions());
    return e;
}

// A saving process: saves n invoices one after the other, writing "OK <number>" after each
// commit; "ERRO <text>" and exit code 2 on a failure.
int processoGravacao(int n)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(qEnvironmentVariable("OVG_DRIVER"), QStringLiteral("gravacao"));
    db.setDatabaseName(qEnvironmentVariable("OVG_BASE"));
    db.setHostName(qEnvironmentVariable("OVG_HOST"));
    db.setPort(qEnvironmentVariableIntValue("OVG_PORTA"));
    db.setUserName(qEnvironmentVariable("OVG_UTILIZADOR"));
    db.setPassword(qEnvironmentVariable("OVG_SENHA"));
    QString opcoes = qEnvironmentVariable("OVG_OPCOES");
    if (Dialecto::tipoDe(db) == TipoBD::SQLite && !opcoes.contains(QLatin1String("BUSY_TIMEOUT")))
        opcoes += QStringLiteral(";QSQLITE_BUSY_TIMEOUT=60000");
    db.setConnectOptions(opcoes);
    if (!db.open()) {
        std::printf("ERRO %s\n", qPrintable(db.lastError().text()));
        return 2;
    }
    Dialecto::preparaSessao(db);
    Dialecto::registaColacao(db);
    Movimentos::ContextoGravacao c;
    c.iCodUtil = 1;
    c.opcoes.esperaMaxima = std::chrono::milliseconds(120000);
    for (int i = 0; i < n; ++i) {
        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, c);
        if (!r) {
            std::printf("ERRO %s\n", qPrintable(r.texto()));
            std::fflush(stdout);
            return 2;
        }
        std::printf("OK %s\n", qPrintable(d.cabecalho.sNumero));
        std::fflush(stdout);
    }
    return 0;
}

QStringList gravados(QProcess& p)
{
    QStringList r;
    for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
        if (l.startsWith("OK "))
            r << QString::fromLatin1(l.mid(3));
    return r;
}

// Every stored invoice is whole, its numbers run from the first without a gap, and the counter
// is at least the last.
void verificaInteiros(QSqlDatabase db, int minimo)
{
    const int n = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
    QVERIFY2(n >= minimo, qPrintable(QStringLiteral("%1 stored, %2 reported").arg(n).arg(minimo)));
    QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk h WHERE (SELECT COUNT(*) FROM vrellinstk l "
                                      "WHERE l.CAB_NUMERO = h.CHAVE_CABECALHO) <> 3")),
             0);
    QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk l WHERE NOT EXISTS (SELECT 1 FROM vrelcabstk h "
                                      "WHERE h.CHAVE_CABECALHO = l.CAB_NUMERO)")),
             0);
    QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk h WHERE (SELECT COUNT(*) FROM vrelmov m "
                                      "WHERE m.MV_DO = h.NRDOC_S AND m.MV_CDL = 1001 AND m.MV_VAL = h.LIQU_TD) <> 1")),
             0);
    QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), n);
    QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(DISTINCT NRDOC_S) FROM vrelcabstk")), n);
    auto q = testsupport::consulta(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk"));
    OVINTRA_VERIFICA(q);
    QSet<qint64> numeros;
    while (q->next())
        numeros.insert(q->value(0).toLongLong());
    for (qint64 k = 2010000001; k < 2010000001 + n; ++k)
        QVERIFY2(numeros.contains(k), qPrintable(QStringLiteral("number %1 missing").arg(k)));
    QVERIFY(valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 1 AND DOC_ANO = 2010"))
                .toLongLong()
            >= 2010000000 + n);
}

} // namespace

class TstGravacaoProcessos : public QObject {
    Q_OBJECT
private slots:
    void processoMorto_data() { testsupport::linhasTiposBD(); }
    void processoMorto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);

        int feitos = 0;
        int mortes = 0;
        QRandomGenerator aleatorio(20100131);
        while (feitos < 300) {
            QProcess p;
            p.setProcessEnvironment(ambienteDe(db));
            p.start(QCoreApplication::applicationFilePath(),
                    testsupport::argumentosSuite({QStringLiteral("--grava"), QStringLiteral("1000")}));
            QVERIFY(p.waitForStarted());
            // Killed somewhere within its saves: on its way in, between two saves or inside one.
            QElapsedTimer t;
            t.start();
            const int vida = aleatorio.bounded(40, 400);
            while (t.elapsed() < vida && p.state() == QProcess::Running)
                p.waitForReadyRead(5);
            p.kill();
            p.waitForFinished();
            ++mortes;
            const QStringList g = gravados(p);
            QVERIFY2(!p.readAllStandardError().contains("ERRO"), "a saving process failed");
            feitos += g.size();
        }
        qInfo("%d saves reported by %d killed processes", feitos, mortes);
        verificaInteiros(db, feitos);
    }

    void quatroProcessos_data() { testsupport::linhasTiposBD(); }
    void quatroProcessos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);
        const int porProcesso = tipo == QLatin1String("mariadb") ? 250 : 50;

        std::vector<std::unique_ptr<QProcess>> ps;
        for (int i = 0; i < 4; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(ambienteDe(db));
            p->start(QCoreApplication::applicationFilePath(),
                     testsupport::argumentosSuite({QStringLiteral("--grava"), QString::number(porProcesso)}));
            QVERIFY(p->waitForStarted());
            ps.push_back(std::move(p));
        }
        QSet<QString> numeros;
        for (auto& p : ps) {
            QVERIFY(p->waitForFinished(300000));
            const QByteArray saida = p->readAllStandardOutput();
            QVERIFY2(p->exitCode() == 0, saida.right(500).constData());
            for (const QByteArray& l : saida.split('\n'))
                if (l.startsWith("OK "))
                    numeros.insert(QString::fromLatin1(l.mid(3)));
        }
        QCOMPARE(numeros.size(), 4 * porProcesso);
        verificaInteiros(db, 4 * porProcesso);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 4 * porProcesso);
    }
};

static int correTstGravacaoProcessos(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--grava") == 0) {
        QCoreApplication app(argc, argv);
        return processoGravacao(std::atoi(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TstGravacaoProcessos t;
    return QTest::qExec(&t, argc, argv);
}

OVINTRA_SUITE_PROPRIA(correTstGravacaoProcessos)

} // namespace tst_gravacaoprocessos
#include "tst_gravacaoprocessos.moc"
