// What a restore tells is true, and it keeps to one clock: a desk whose clock runs five minutes
// ahead (this program started again under faketime) neither removes the staging work of a
// restore running on another desk nor takes its guard, but is refused naming that desk; a
// restore whose connection to the server is killed while it loads the archive, and while it
// swaps the company's tables, says that the connection was lost and that the company was not
// changed, and the company is as it was (or, a swap done before its answer was lost, completes); a company that lacks a table of its version is refused
// when it is opened, with what to do, and a restore gives it back whole.
// On SQLite and MariaDB (the killed connections on MariaDB, which has them). OVINTRA_USES_MARIADB
#include "CopiasTeste.h"

#include "data/administracao/GuardaCopia.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "platform/Arquivo.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace tst_restaurodesfecho {

namespace {

using copiasteste::kAdmin;
using copiasteste::kDia;
using copiasteste::kUtil;

bool sqlite(const QString& tipo) { return tipo == QLatin1String("sqlite"); }

// The other desk, run as this program under faketime: it logs in (the cleanup of leftovers) and
// tries to restore the archive, and writes what came of each and its clock. Its installation
// comes in its environment.
int secretariaAdiantada()
{
    ModMain::Contexto& c = ModMain::ctx();
    const bool servidor = qEnvironmentVariable("OVR_TIPO") != QLatin1String("sqlite");
    c.sConnect = c.sConnectG = servidor ? QStringLiteral("ODBC") : QStringLiteral("Access");
    c.sMainDir = qEnvironmentVariable("OVR_PRINCIPAL");
    c.sDataDir = qEnvironmentVariable("OVR_DADOS");
    c.sErpsDir = qEnvironmentVariable("OVR_FORMATOS");
    c.sODBCPCS = qEnvironmentVariable("OVR_HOST");
    c.iPortaServidor = qEnvironmentVariableIntValue("OVR_PORTA");
    c.sUtilMySQL = qEnvironmentVariable("OVR_UTILIZADOR");
    c.sPassMySQL = qEnvironmentVariable("OVR_SENHA");
    const Copias::Ambiente ambiente = Copias::ambienteDe(c);
    std::printf("HORA %lld\n", static_cast<long long>(QDateTime::currentSecsSinceEpoch()));
    const Resultado l = Copias::limpaRestos(ambiente);
    std::printf("LIMPEZA %s\n", l ? "ok" : qPrintable(l.mensagem));
    const Resultado r = Copias::restaura(ambiente, {qEnvironmentVariable("OVR_ARQUIVO"), 7, false, kAdmin});
    std::printf("RESTAURO %s %s\n", r ? "ok" : r.recusado() ? "recusa" : "falha", qPrintable(r.mensagem));
    std::fflush(stdout);
    return 0;
}

// The staging work of a running restore of company 7: its database (server) or its folder.
int estagios(const QString& tipo, const QString& dados)
{
    if (sqlite(tipo))
        return static_cast<int>(QDir(dados).entryList({QStringLiteral(".vrel7-repor-*")}, QDir::Dirs | QDir::Hidden).size());
    ModBD::LigacaoTemporaria l(QStringLiteral("estagios"));
    auto srv = ModBD::preparaLigacao(l.nome(), QString());
    if (!srv || !srv->open())
        return -1;
    return testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_r%'"));
}

// Document lines enough that loading and swapping them takes a moment.
bool muitasLinhas(QSqlDatabase db, int linhas)
{
    constexpr int kPorInsercao = 500;
    QString grupos;
    for (int i = 0; i < kPorInsercao; ++i)
        grupos += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?, ?)");
    const QString sql = QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS, NRDOC_LS, CODART_LS, DESIGNACAO_LS) VALUES ") + grupos;
    for (int feitas = 0; feitas < linhas; feitas += kPorInsercao) {
        QVariantList v;
        for (int i = feitas + 1; i <= feitas + kPorInsercao; ++i)
            v << (i - 1) / 10 + 1 << (i - 1) % 10 + 1 << 901 << QString::number((i - 1) / 10 + 1) << QStringLiteral("ART%1").arg(i % 2000)
              << QStringLiteral("Artigo de teste %1").arg(i % 2000);
        if (!testsupport::executa(db, sql, v))
            return false;
    }
    return true;
}

} // namespace

class TstRestauroDesfecho : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Kills, through a connection of its own, every connection of the server that runs a
    // statement the filter names, as soon as one shows, for a while; the number killed.
    static int mataLigacoes(const QString& filtro, const std::atomic<bool>& fim)
    {
        ModBD::LigacaoTemporaria l(QStringLiteral("matador"));
        auto srv = ModBD::preparaLigacao(l.nome(), QString());
        if (!srv || !srv->open())
            return -1;
        int mortas = 0;
        int depoisDaPrimeira = 0;
        for (int i = 0; i < 20000 && !fim && depoisDaPrimeira < 400; ++i) {
            QSqlQuery q(*srv);
            QList<qint64> ids;
            if (q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() AND "
                                      "USER = SUBSTRING_INDEX(CURRENT_USER(), '@', 1) AND ")
                       + filtro))
                while (q.next())
                    ids << q.value(0).toLongLong();
            for (qint64 id : std::as_const(ids))
                if (QSqlQuery(*srv).exec(QStringLiteral("KILL CONNECTION %1").arg(id)))
                    ++mortas;
            if (mortas > 0)
                ++depoisDaPrimeira;
            QThread::msleep(5);
        }
        return mortas;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // While a restore of company 7 holds its guard and has its staging work made, a desk whose
    // clock runs five minutes ahead logs in and tries to restore the company too: its cleanup
    // leaves the staging work alone and its restore is refused naming the desk; the first
    // restore completes.
    void relogioAdiantado_data() { testsupport::linhasTiposBD(); }
    void relogioAdiantado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("faketime's preloaded library cannot come before the sanitizers' run-time");
#endif
        const QString faketime = QStandardPaths::findExecutable(QStringLiteral("faketime"));
        if (faketime.isEmpty())
            QSKIP("faketime is not installed");
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("relogio-") + tipo);
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")));
        testsupport::fechaLigacoesPartilhadas();

        // The restore pauses once its staging work is made and its rows are about to go in.
        std::mutex m;
        std::condition_variable cv;
        bool parada = false, segue = false;
        Copias::Acompanhamento acomp;
        acomp.linha = [&](const QString& l) {
            if (l != QString::fromUtf8("A carregar a base de dados..."))
                return;
            std::unique_lock<std::mutex> g(m);
            parada = true;
            cv.notify_all();
            cv.wait_for(g, std::chrono::seconds(120), [&] { return segue; });
        };
        Resultado r;
        const Copias::Ambiente ambiente = copiasteste::ambiente();
        std::unique_ptr<QThread> restauro(QThread::create([&] { r = Copias::restaura(ambiente, {copia->arquivo, 7, false, kAdmin}, acomp); }));
        restauro->start();
        {
            std::unique_lock<std::mutex> g(m);
            QVERIFY(cv.wait_for(g, std::chrono::seconds(120), [&] { return parada; }));
        }
        const QString dados = empresa.instalacao().pastaDados();
        QCOMPARE(estagios(tipo, dados), 1);

        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        const ModMain::Contexto& c = ModMain::ctx();
        e.insert(QStringLiteral("OVR_TIPO"), tipo);
        e.insert(QStringLiteral("OVR_PRINCIPAL"), c.sMainDir);
        e.insert(QStringLiteral("OVR_DADOS"), c.sDataDir);
        e.insert(QStringLiteral("OVR_FORMATOS"), c.sErpsDir);
        e.insert(QStringLiteral("OVR_HOST"), c.sODBCPCS);
        e.insert(QStringLiteral("OVR_PORTA"), QString::number(c.iPortaServidor));
        e.insert(QStringLiteral("OVR_UTILIZADOR"), c.sUtilMySQL);
        e.insert(QStringLiteral("OVR_SENHA"), c.sPassMySQL);
        e.insert(QStringLiteral("OVR_ARQUIVO"), copia->arquivo);
        p.setProcessEnvironment(e);
        p.start(faketime, QStringList{QStringLiteral("-f"), QStringLiteral("+5m"), QCoreApplication::applicationFilePath()}
                              + testsupport::argumentosSuite({QStringLiteral("--secretaria-adiantada")}));
        const bool terminou = p.waitForFinished(120000);
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        const int depois = estagios(tipo, dados);
        {
            std::lock_guard<std::mutex> g(m);
            segue = true;
        }
        cv.notify_all();
        QVERIFY(restauro->wait(300000));
        QVERIFY2(terminou && p.exitCode() == 0, qPrintable(saida + QString::fromUtf8(p.readAllStandardError())));

        // The desk's clock ran ahead, and it judged by the other's.
        const qint64 hora = QRegularExpression(QStringLiteral("HORA (\\d+)")).match(saida).captured(1).toLongLong();
        QVERIFY2(hora - QDateTime::currentSecsSinceEpoch() > 240, qPrintable(saida));
        QCOMPARE(depois, 1);
        QVERIFY2(saida.contains(QStringLiteral("LIMPEZA ok")), qPrintable(saida));
        QVERIFY2(saida.contains(QString::fromUtf8("RESTAURO recusa A empresa 7 está a ser restaurada no posto ")), qPrintable(saida));
        OVINTRA_VERIFICA(r);
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(estagios(tipo, dados), 0);
    }

    // The connection of a restore killed while it loads the archive's rows, and while it swaps
    // the company's tables: the restore says the connection was lost, and that the company was
    // not changed, which it was not; nothing of the run is left.
    void ligacaoMorta_data()
    {
        QTest::addColumn<QString>("fase");
        QTest::newRow("na carga") << QStringLiteral("carga");
        QTest::newRow("na troca") << QStringLiteral("troca");
    }
    void ligacaoMorta()
    {
        QFETCH(QString, fase);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(muitasLinhas(empresa.bd(), 60000));
        const QString pasta = m_dir.filePath(QStringLiteral("morta-") + fase);
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")));
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO > 100")));
        const int linhas = testsupport::conta(empresa.bd(), QStringLiteral("SELECT COUNT(*) FROM vrellinstk"));
        testsupport::fechaLigacoesPartilhadas();

        const QString filtro = fase == QLatin1String("carga") ? QStringLiteral("DB LIKE 'vrel7\\\\_r%' AND INFO LIKE 'INSERT INTO%'")
                                                              : QStringLiteral("INFO LIKE 'RENAME TABLE `vrel7`%'");
        // The swap is one statement of a moment: tried again until a kill lands in it.
        Resultado r;
        int mortas = 0;
        for (int tentativa = 0; tentativa < 10 && mortas == 0; ++tentativa) {
            std::atomic<bool> fim{false};
            std::atomic<int> n{0};
            std::unique_ptr<QThread> matador(QThread::create([&] { n = mataLigacoes(filtro, fim); }));
            matador->start();
            r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
            fim = true;
            QVERIFY(matador->wait(60000));
            mortas = n;
            if (mortas == 0) {   // a restore that ran whole: the company old again
                OVINTRA_VERIFICA(r);
                QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")));
                QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO > 100")));
                testsupport::fechaLigacoesPartilhadas();
            }
        }
        QVERIFY2(mortas > 0, "no statement of the restore was seen to kill");
        // What the restore says is what the company is: as it was, or (a rename that was done
        // before its connection went) restored.
        ModBD::LigacaoTemporaria l(QStringLiteral("depois"));
        auto db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(7));
        QVERIFY(db && db->open());
        if (r.ok) {
            QCOMPARE(fase, QStringLiteral("troca"));
            QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        } else {
            QVERIFY2(r.mensagem.startsWith(QString::fromUtf8("A ligação ao servidor perdeu-se a meio do restauro. ")), qPrintable(r.mensagem));
            QVERIFY2(r.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.mensagem));
            QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);
            QCOMPARE(testsupport::conta(*db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), linhas);
        }
        QCOMPARE(estagios(QStringLiteral("mariadb"), QString()), 0);
        QCOMPARE(testsupport::conta(*db, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%'")), 0);
        QCOMPARE(testsupport::conta(*db, QStringLiteral("SELECT COUNT(*) FROM tivorn.restauros")), 0);
    }

    // A company that lacks a table of its version (a node that replayed an old log, a file cut
    // short), its currency tables among them, or every table, is refused when it is opened,
    // before any of its tables is read, saying what to do, never in the engine's words; a restore
    // of its backup gives it back whole, and it opens again.
    void empresaIncompleta_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QStringList>("tabelas");   // the tables dropped; empty: every one
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true}) {
                const QString g = guid ? QStringLiteral("/guid") : QString();
                QTest::newRow(qPrintable(t + g + QStringLiteral("/vrelart e vrelfam"))) << t << guid << QStringList{QStringLiteral("vrelart"), QStringLiteral("vrelfam")};
                QTest::newRow(qPrintable(t + g + QStringLiteral("/vrelmda"))) << t << guid << QStringList{QStringLiteral("vrelmda")};
                QTest::newRow(qPrintable(t + g + QStringLiteral("/vrelmoe"))) << t << guid << QStringList{QStringLiteral("vrelmoe")};
                QTest::newRow(qPrintable(t + g + QStringLiteral("/todas"))) << t << guid << QStringList();
            }
    }
    void empresaIncompleta()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QStringList, tabelas);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("incompleta-%1-%2-%3").arg(tipo).arg(guid).arg(tabelas.join(QLatin1Char('-'))));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QSqlDatabase db = empresa.bd();
        const QStringList todas = [&] {
            QStringList r;
            for (const QString& t : db.tables(QSql::Tables))
                if (!t.startsWith(QLatin1String("sqlite_")))
                    r << t;
            return r;
        }();
        for (const QString& t : tabelas.isEmpty() ? todas : tabelas)
            OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE ") + t);
        const auto v = Empresas::versao(db);
        QVERIFY(v.recusado());
        if (!tabelas.isEmpty())
            QCOMPARE(v.recusa->texto, Empresas::textoTabelasEmFalta(tabelas));
        QVERIFY2(v.recusa->texto.contains(QString::fromUtf8("restaure a última cópia de segurança da empresa")), qPrintable(v.recusa->texto));
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();

        // Opened as the main window opens it: refused before its currencies are read.
        ModMain::ctx().iCodEmpresa = 7;
        const ModBD::ResultadoAbertura aberta = ModBD::AbreBDEmpresa();
        QVERIFY(!aberta.ok);
        QVERIFY2(aberta.mensagem.contains(QString::fromUtf8("A base de dados desta empresa está incompleta: falta")), qPrintable(aberta.mensagem));
        QVERIFY2(aberta.mensagem.contains(QString::fromUtf8("restaure a última cópia de segurança da empresa")), qPrintable(aberta.mensagem));
        for (const char* motor : {"doesn't exist", "no such table", "Table '"})
            QVERIFY2(!aberta.mensagem.contains(QLatin1String(motor)), qPrintable(aberta.mensagem));
        testsupport::fechaLigacoesPartilhadas();

        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        db = ModBD::bdEmpresa();
        OVINTRA_VERIFICA(Empresas::versao(db));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
    }

    // A desk inside the company when one of its tables goes (another node's replay, a console):
    // what it reads next is refused in Portuguese, naming the table and what to do, through the
    // one place every data service's failure is made.
    void tabelaEmFaltaDepois_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tabela");
        for (const QString& t : testsupport::tiposBD())
            for (const char* tabela : {"vrelfam", "vrelmoe"})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(tabela))) << t << QString::fromLatin1(tabela);
    }
    void tabelaEmFaltaDepois()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tabela);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        {
            ModBD::LigacaoTemporaria l(QStringLiteral("outraconsola"));
            auto outra = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(7));
            QVERIFY(outra && outra->open());
            OVINTRA_EXECUTA(*outra, QStringLiteral("DROP TABLE ") + tabela);
        }
        QSqlDatabase db = empresa.bd();
        const QString esperado = Empresas::textoTabelasEmFalta({tabela});
        if (tabela == QLatin1String("vrelfam")) {
            const auto f = Terceiros::leFamilias(db);
            QVERIFY(!f.ok);
            QCOMPARE(f.mensagem, esperado);
        } else {
            const Resultado r = ModBD::recarregaMoedas(db);
            QVERIFY(!r.ok);
            QCOMPARE(r.mensagem, esperado);
        }
    }

    // A swap the server refuses on a connection that stays up answers at once that the company
    // was kept: a rename its account may not do (no DROP on the company's database), and one
    // that waits in vain behind a desk's open transaction, which names that desk. Neither waits
    // more than a few seconds, and the company and the desk's transaction are as they were.
    void trocaRecusada_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("DROP recusado") << QStringLiteral("DROP recusado");
        QTest::newRow("transaccao aberta") << QStringLiteral("transaccao aberta");
    }
    void trocaRecusada()
    {
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("recusada-") + QString::number(qHash(caso)));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        testsupport::fechaLigacoesPartilhadas();

        std::optional<copiasteste::ContaRestrita> conta;
        if (caso == QLatin1String("DROP recusado")) {
            conta = copiasteste::contaComPermissoes(QStringLiteral("ovsemdrop"),
                                                    {QStringLiteral("ALL PRIVILEGES ON `tivorn`.*"), QStringLiteral("ALL PRIVILEGES ON `vrel7\\_%`.*"),
                                                     QStringLiteral("SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, CREATE VIEW, SHOW VIEW, "
                                                                    "LOCK TABLES ON `vrel7`.*")});
            if (!conta)
                QSKIP("the suite's account may not make accounts");
        }
        // The other desk: a transaction open on the company's families.
        ModBD::LigacaoTemporaria l(QStringLiteral("mesaaberta"));
        auto mesa = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(7));
        QVERIFY(mesa && mesa->open());
        if (caso == QLatin1String("transaccao aberta")) {
            QVERIFY(mesa->transaction());
            QCOMPARE(testsupport::conta(*mesa, QStringLiteral("SELECT COUNT(*) FROM vrelfam WHERE COD_FAMILIA = 9001")), 0);
        }

        QElapsedTimer troca;
        Copias::Acompanhamento acomp;
        acomp.linha = [&](const QString& linha) {
            if (linha == QString::fromUtf8("A repor a base de dados..."))
                troca.start();
        };
        Resultado r;
        copiasteste::comConta(conta, [&] { r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}, acomp); });
        QVERIFY(troca.isValid());
        const qint64 ms = troca.elapsed();
        QVERIFY2(!r.ok, "the swap was done");
        QVERIFY2(r.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.mensagem));
        QVERIFY2(!r.mensagem.contains(QString::fromUtf8("Não foi possível saber")), qPrintable(r.mensagem));
        // The restore's own lock wait, and then its answer at once (the old wait was minutes).
        QVERIFY2(ms < 60000, qPrintable(QString::number(ms)));
        if (caso == QLatin1String("transaccao aberta")) {
            QVERIFY2(r.mensagem.contains(QString::fromUtf8("têm a empresa ocupada e o restauro não esperou mais de 5 segundos")), qPrintable(r.mensagem));
            QVERIFY2(r.mensagem.contains(QString::fromUtf8("Os postos ")), qPrintable(r.mensagem));
            QVERIFY(mesa->commit());
        } else {
            QVERIFY2(r.mensagem.contains(QString::fromUtf8("não tem permissão para fazer o restauro")), qPrintable(r.mensagem));
        }
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);
        QCOMPARE(estagios(QStringLiteral("mariadb"), QString()), 0);
        QCOMPARE(testsupport::conta(*mesa, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%'")), 0);
        // Restored once the desk is done.
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
    }

    // A load the server or the disk refuses is named by its cause, never blamed on the archive:
    // a staging file with no room left (on SQLite, bounded by the free space and the bound asked
    // for) says the disk is full; on MariaDB a load whose INSERT the account may not run says the
    // privilege is missing. The company is as it was.
    void cargaRecusada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sqlite/disco cheio") << QStringLiteral("sqlite") << QString::fromUtf8("O disco onde fica a base de dados está cheio");
        QTest::newRow("mariadb/sem permissao") << QStringLiteral("mariadb")
                                               << QString::fromUtf8("não tem permissão para fazer o restauro");
    }
    void cargaRecusada()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, texto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("carga-") + tipo);
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        testsupport::fechaLigacoesPartilhadas();
        Copias::PedidoRestauro pedido{copia->arquivo, 7, false, kAdmin};
        std::optional<copiasteste::ContaRestrita> conta;
        if (sqlite(tipo)) {
            // Room for the archive's file unpacked and a few pages more.
            QList<Arquivo::Entrada> entradas;
            QVERIFY(Arquivo::lista(copia->arquivo, &entradas).ok);
            for (const Arquivo::Entrada& e : std::as_const(entradas))
                if (e.nome == Copias::entradaBaseDados(7))
                    pedido.limiteBytes = e.tamanho + 64 * 1024;
            QVERIFY(pedido.limiteBytes > 0);
        } else {
            conta = copiasteste::contaComPermissoes(QStringLiteral("ovseminsert"),
                                                    {QStringLiteral("ALL PRIVILEGES ON `tivorn`.*"),
                                                     QStringLiteral("SELECT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX ON `vrel%`.*")});
            if (!conta)
                QSKIP("the suite's account may not make accounts");
        }
        Resultado r;
        copiasteste::comConta(conta, [&] { r = Copias::restaura(copiasteste::ambiente(), pedido); });
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.contains(texto), qPrintable(r.mensagem));
        QVERIFY2(!r.mensagem.contains(QString::fromUtf8("não cabe")), qPrintable(r.mensagem));
        QVERIFY2(r.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.mensagem));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);
        QCOMPARE(estagios(tipo, empresa.instalacao().pastaDados()), 0);
    }
};

static int correTstRestauroDesfecho(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--secretaria-adiantada") == 0)
        return secretariaAdiantada();
    TstRestauroDesfecho t;
    return testsupport::executaTestes(&t, argc, argv);
}

OVINTRA_SUITE_PROPRIA(correTstRestauroDesfecho)

} // namespace tst_restaurodesfecho
#include "tst_restaurodesfecho.moc"
