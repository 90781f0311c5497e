// Saving documents from several processes: saving processes killed inside their saves leave
// every stored document whole (header, all its lines, its posting, the counter at least its
// number) and its numbers without gaps; four processes saving 250 invoices each get 1,000
// distinct consecutive numbers; a stock closing killed before, inside and after its transaction
// leaves the closing and the company's closing date both stored or neither; a process writing
// one short transaction after another never keeps a desk's save waiting, and a desk that waits
// for the write goes before another process's next one. The processes are this program started
// again ("--grava", "--encerra", "--escreve", "--segura"), the connections given in the
// environment; each kill is timed from the process's own report of where it is, so that a
// loaded machine kills inside a save or a closing as often as a quiet one, and the number of
// kills is fixed. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"
#include "GravacaoMovimentoTeste.h"

#include "StockTeste.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoColacao.h"
#include "data/ModBD.h"
#include "data/Esquema.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/regras/DataFecho.h"
#include "support/NaEscrita.h"
#include "support/OutraSecretaria.h"
#include "support/Suites.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstring>

namespace tst_gravacaoprocessos {

using namespace testegravacao;
using testsupport::conta;
using testsupport::valor;

namespace {

// The connections of a process (the company's, the main database's), handed over in its
// environment, under a prefix each (the password never on a command line).
void poeLigacao(QProcessEnvironment& e, const QString& prefixo, const QSqlDatabase& db)
{
    e.insert(prefixo + QStringLiteral("DRIVER"), db.driverName());
    e.insert(prefixo + QStringLiteral("BASE"), db.databaseName());
    e.insert(prefixo + QStringLiteral("HOST"), db.hostName());
    e.insert(prefixo + QStringLiteral("PORTA"), QString::number(db.port()));
    e.insert(prefixo + QStringLiteral("UTILIZADOR"), db.userName());
    e.insert(prefixo + QStringLiteral("SENHA"), db.password());
    e.insert(prefixo + QStringLiteral("OPCOES"), db.connectOptions());
}

QProcessEnvironment ambienteDe(const QSqlDatabase& db, const QSqlDatabase& principal = {})
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    poeLigacao(e, QStringLiteral("OVG_"), db);
    if (principal.isValid())
        poeLigacao(e, QStringLiteral("OVGP_"), principal);
    return e;
}

QSqlDatabase abreLigacao(const QString& nome, const QString& prefixo)
{
    const auto var = [&](const char* v) { return qEnvironmentVariable(qPrintable(prefixo + QLatin1String(v))); };
    QSqlDatabase db = QSqlDatabase::addDatabase(var("DRIVER"), nome);
    db.setDatabaseName(var("BASE"));
    db.setHostName(var("HOST"));
    db.setPort(var("PORTA").toInt());
    db.setUserName(var("UTILIZADOR"));
    db.setPassword(var("SENHA"));
    QString opcoes = var("OPCOES");
    if (Dialecto::tipoDe(db) == TipoBD::SQLite && !opcoes.contains(QLatin1String("BUSY_TIMEOUT")))
        opcoes += QStringLiteral(";QSQLITE_BUSY_TIMEOUT=60000");
    db.setConnectOptions(opcoes);
    if (db.open()) {
        Dialecto::preparaSessao(db);
        Dialecto::registaColacao(db);
    }
    return db;
}

void diz(const QString& linha)
{
    std::printf("%s\n", qPrintable(linha));
    std::fflush(stdout);
}

// A saving process: saves n invoices one after the other, writing "A GRAVAR" before each save
// and "OK <number> <microseconds the save took>" after each commit; "ERRO <text>" and exit code
// 2 on a failure.
int processoGravacao(int n)
{
    QSqlDatabase db = abreLigacao(QStringLiteral("gravacao"), QStringLiteral("OVG_"));
    if (!db.isOpen()) {
        diz(QStringLiteral("ERRO ") + db.lastError().text());
        return 2;
    }
    Movimentos::ContextoGravacao c;
    c.iCodUtil = 1;
    c.opcoes.esperaMaxima = std::chrono::milliseconds(120000);
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        diz(QStringLiteral("A GRAVAR"));
        t.start();
        const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, c);
        if (!r) {
            diz(QStringLiteral("ERRO ") + r.texto());
            return 2;
        }
        diz(QStringLiteral("OK %1 %2").arg(d.cabecalho.sNumero).arg(t.nsecsElapsed() / 1000));
    }
    return 0;
}

// A process that writes one short transaction after another, each begun as soon as the one
// before it ends: n times, the closing date's row taken and its period counter raised
// (Regras::marcaPeriodo, as a write dated in the period does on a cluster), then committed;
// "ERRO <text>" and exit code 2 on a failure.
int escritasSeguidas(QSqlDatabase db, int n)
{
    for (int i = 0; i < n; ++i) {
        Dialecto::Transacao t(db);
        Resultado r = t.activa() ? Regras::marcaPeriodo(db) : Resultado::falha(t.erro());
        if (r && !t.confirma())
            r = Resultado::falha(t.erro());
        if (!r) {
            diz(QStringLiteral("ERRO ") + r.texto());
            return 2;
        }
    }
    return 0;
}

int processoEscritas(int n)
{
    QSqlDatabase db = abreLigacao(QStringLiteral("escritas"), QStringLiteral("OVG_"));
    if (!db.isOpen()) {
        diz(QStringLiteral("ERRO ") + db.lastError().text());
        return 2;
    }
    return escritasSeguidas(db, n);
}

// A process that holds one such write ("SEGURA" once it holds it) until it reads a line, then
// commits it and at once writes n more as processoEscritas does; "ERRO <text>" and exit code 2
// on a failure.
int processoSegura(int n)
{
    QSqlDatabase db = abreLigacao(QStringLiteral("segura"), QStringLiteral("OVG_"));
    if (!db.isOpen()) {
        diz(QStringLiteral("ERRO ") + db.lastError().text());
        return 2;
    }
    {
        Dialecto::Transacao t(db);
        Resultado r = t.activa() ? Regras::marcaPeriodo(db) : Resultado::falha(t.erro());
        if (r) {
            diz(QStringLiteral("SEGURA"));
            char linha[16];
            if (!std::fgets(linha, sizeof linha, stdin))
                r = Resultado::falha(QStringLiteral("no line to go on"));
        }
        if (r && !t.confirma())
            r = Resultado::falha(t.erro());
        if (!r) {
            diz(QStringLiteral("ERRO ") + r.texto());
            return 2;
        }
    }
    return escritasSeguidas(db, n);
}

// The closing process's pause after each report: the time the window takes to repaint at each
// step of its progress, the same on every machine, in which the test kills it.
constexpr int kPausaRelatorioMs = 30;

// A closing process: closes the stock at the date with both boxes ticked, the administrator's
// password (OVG_SENHA_ADMINISTRADOR) given when asked. It writes "SENHA" when asked for the
// password (before its transaction), "PROGRESSO <n>" at each step of its progress (inside it),
// each followed by the pause, and "FIM" after its commit; "ERRO <text>" and exit code 2 on a
// failure.
int processoEncerramento(const QDate& data)
{
    QSqlDatabase db = abreLigacao(QStringLiteral("empresa"), QStringLiteral("OVG_"));
    QSqlDatabase principal = abreLigacao(QStringLiteral("principal"), QStringLiteral("OVGP_"));
    if (!db.isOpen() || !principal.isOpen()) {
        diz(QStringLiteral("ERRO ") + db.lastError().text() + principal.lastError().text());
        return 2;
    }
    EncerramentoStock::Escolhas e;
    e.data = data;
    e.quantidade = e.custo = true;
    e.casas = 2;
    EncerramentoStock::Contexto c;
    c.iCodUtil = 1;
    c.iMoeda = 1;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    c.principal = principal;
    c.senhaAdministrador = [](const Prompt::Mensagem&) {
        diz(QStringLiteral("SENHA"));
        QThread::msleep(kPausaRelatorioMs);
        return std::optional<QString>(qEnvironmentVariable("OVG_SENHA_ADMINISTRADOR"));
    };
    int passo = 0;
    c.progresso = [&passo](qint64, qint64) {
        diz(QStringLiteral("PROGRESSO %1").arg(++passo));
        QThread::msleep(kPausaRelatorioMs);
    };
    const ResultadoDe<EncerramentoStock::Resumo> r = EncerramentoStock::encerra(db, e, c);
    if (!r) {
        diz(QStringLiteral("ERRO ") + r.texto());
        return 2;
    }
    diz(QStringLiteral("FIM"));
    return 0;
}

// Reads the process's output until the line given has come count times (true), or it ended, or
// the deadline passed (false). Every line read is appended to linhas.
bool esperaLinha(QProcess& p, const QByteArray& inicio, int vezes, QList<QByteArray>& linhas, const QDeadlineTimer& prazo)
{
    int vistas = 0;
    for (const QByteArray& l : std::as_const(linhas))
        vistas += l.startsWith(inicio) ? 1 : 0;
    while (vistas < vezes) {
        while (p.canReadLine()) {
            const QByteArray l = p.readLine().trimmed();
            linhas << l;
            if (l.startsWith("ERRO"))
                return false;
            if (l.startsWith(inicio) && ++vistas == vezes)
                return true;
        }
        if (p.state() != QProcess::Running || prazo.hasExpired())
            return false;
        p.waitForReadyRead(int(std::min<qint64>(prazo.remainingTime(), 1000)));
    }
    return true;
}

// Waits about us microseconds, more precisely than a sleep of whole milliseconds.
void aguardaMicros(qint64 us)
{
    QElapsedTimer t;
    t.start();
    if (us > 2000)
        QThread::usleep(static_cast<unsigned long>(us - 1000));
    while (t.nsecsElapsed() / 1000 < us)
        QThread::yieldCurrentThread();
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
    // Saving processes killed inside a save, kKills times: each process saves a few invoices
    // and is killed after its report that it begins the next one, within the time its saves
    // have taken until then, so that the kill lands inside the save on a slow machine as on a
    // fast one. Every stored invoice is whole and the numbers have no gap.
    void processoMorto_data() { testsupport::linhasTiposBD(); }
    void processoMorto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);

        constexpr int kKills = 40;
        const QDeadlineTimer prazo(std::chrono::seconds(240));
        QRandomGenerator aleatorio(20100131);
        QList<qint64> duracoes;   // microseconds of the saves reported, for the kills' timing
        int feitos = 0, dentro = 0;
        for (int morte = 0; morte < kKills; ++morte) {
            QProcess p;
            p.setProcessEnvironment(ambienteDe(db));
            p.start(QCoreApplication::applicationFilePath(),
                    testsupport::argumentosSuite({QStringLiteral("--grava"), QStringLiteral("1000")}));
            QVERIFY(p.waitForStarted());
            // The save to kill: the first to the fourth of this process.
            const int alvo = aleatorio.bounded(1, 5);
            QList<QByteArray> linhas;
            QVERIFY2(esperaLinha(p, "A GRAVAR", alvo, linhas, prazo),
                     linhas.isEmpty() ? "no report" : linhas.constLast().constData());
            std::sort(duracoes.begin(), duracoes.end());
            const qint64 mediana = duracoes.isEmpty() ? 2000 : std::max<qint64>(1, duracoes.at(duracoes.size() / 2));
            aguardaMicros(aleatorio.bounded(mediana));
            p.kill();
            p.waitForFinished();
            while (p.canReadLine())
                linhas << p.readLine().trimmed();
            for (const QByteArray& l : std::as_const(linhas)) {
                QVERIFY2(!l.startsWith("ERRO"), l.constData());
                if (l.startsWith("OK ")) {
                    ++feitos;
                    duracoes << l.split(' ').value(2).toLongLong();
                }
            }
            // Killed inside the save it had begun: no report of its commit.
            dentro += linhas.constLast().startsWith("A GRAVAR") ? 1 : 0;
        }
        qInfo("%d saves reported, %d of %d kills inside a save", feitos, dentro, kKills);
        QVERIFY2(dentro >= kKills / 2, qPrintable(QStringLiteral("%1 kills inside a save").arg(dentro)));
        verificaInteiros(db, feitos);
    }

    // A stock closing killed at its every step, kKills times: when asked for the password
    // (before its transaction), after each step of its progress (inside it, the closing date
    // moved), a while after its last step (inside, or committing, or done) and after its commit.
    // Each kill leaves the closing at its date and the company's closing date moved to it both,
    // or neither: the date as it was, no closing document at it.
    void encerramentoMorto_data() { testsupport::linhasTiposBD(); }
    void encerramentoMorto()
    {
        using namespace testestock;
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QString senha = QStringLiteral("Fecho do Stock");
        QVERIFY(testsupport::defineAdministrador(empresa.principal(), senha));
        // Three warehouses, each with three articles in stock: three steps, three documents.
        defineTipos(db);
        for (int a = 2; a <= 3; ++a)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (?, ?)"),
                            {a, QStringLiteral("Armazém %1").arg(a)});
        for (int a = 1; a <= 3; ++a) {
            const QString codigo = QStringLiteral("A%1").arg(a);
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME) VALUES (?, ?)"), {codigo, codigo});
        }
        for (int w = 1; w <= 3; ++w) {
            Documento compra = doc(Compra, QString::number(w), QDate(2024, 1, 5), 0, 0);
            compra.armazem = w;
            compra.linhas.clear();
            for (int a = 1; a <= 3; ++a) {
                Linha l;
                l.artigo = QStringLiteral("A%1").arg(a);
                l.quantidade = a * 10 + w;
                l.preco = 2;
                compra.linhas << l;
            }
            insere(db, compra);
        }
        QVERIFY(testsupport::defineDataFecho(db, QDate(2024, 1, 31)));
        if (QTest::currentTestFailed())
            return;
        QProcessEnvironment ambiente = ambienteDe(db, empresa.principal());
        ambiente.insert(QStringLiteral("OVG_SENHA_ADMINISTRADOR"), senha);

        // The places to kill at: after the report, within a pause of it (the last step's, past
        // the pause into the last writes and the commit).
        struct Ponto {
            QByteArray relatorio;
            int vezes;
            qint64 ateMicros;
        };
        const QList<Ponto> pontos{{"SENHA", 1, kPausaRelatorioMs * 1000},
                                  {"PROGRESSO", 1, kPausaRelatorioMs * 1000},
                                  {"PROGRESSO", 2, kPausaRelatorioMs * 1000},
                                  {"PROGRESSO", 3, kPausaRelatorioMs * 1000},
                                  {"PROGRESSO", 3, kPausaRelatorioMs * 2000},
                                  {"FIM", 1, 0}};
        constexpr int kKills = 12;
        const QDeadlineTimer prazo(std::chrono::seconds(180));
        QRandomGenerator aleatorio(20240131);
        std::optional<QDate> fecho = QDate(2024, 1, 31);
        int guardados = 0;
        for (int morte = 0; morte < kKills; ++morte) {
            const QDate data = QDate(2024, 2, 1).addDays(morte);
            const Ponto& ponto = pontos.at(morte % pontos.size());
            QProcess p;
            p.setProcessEnvironment(ambiente);
            p.start(QCoreApplication::applicationFilePath(),
                    testsupport::argumentosSuite({QStringLiteral("--encerra"), data.toString(Qt::ISODate)}));
            QVERIFY(p.waitForStarted());
            QList<QByteArray> linhas;
            QVERIFY2(esperaLinha(p, ponto.relatorio, ponto.vezes, linhas, prazo),
                     linhas.isEmpty() ? "no report" : linhas.constLast().constData());
            if (ponto.ateMicros > 0)
                aguardaMicros(aleatorio.bounded(ponto.ateMicros));
            p.kill();
            p.waitForFinished();
            const int cabecalhos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002 AND "
                                                            "DATA_DOC_S >= ? AND DATA_DOC_S < ?"),
                                         {data, data.addDays(1)});
            const int linhasFecho = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 1002 AND "
                                                             "DATA_DOC_LS >= ? AND DATA_DOC_LS < ?"),
                                          {data, data.addDays(1)});
            const ResultadoDe<std::optional<QDate>> agora = Regras::leDataFecho(db);
            OVINTRA_VERIFICA(agora);
            const QString onde = QStringLiteral("killed after %1 %2 at %3: %4 headers, %5 lines, closing date %6")
                                     .arg(QString::fromLatin1(ponto.relatorio))
                                     .arg(ponto.vezes)
                                     .arg(data.toString(Qt::ISODate))
                                     .arg(cabecalhos)
                                     .arg(linhasFecho)
                                     .arg(*agora ? (*agora)->toString(Qt::ISODate) : QStringLiteral("none"));
            if (cabecalhos > 0) {
                QVERIFY2(cabecalhos == 3 && linhasFecho == 9 && *agora == std::optional<QDate>(data), qPrintable(onde));
                fecho = data;
                ++guardados;
            } else {
                QVERIFY2(linhasFecho == 0 && *agora == fecho, qPrintable(onde));
            }
            if (ponto.relatorio == "FIM")
                QVERIFY2(cabecalhos > 0, qPrintable(onde));
            if (ponto.relatorio == "SENHA" || (ponto.relatorio == "PROGRESSO" && ponto.ateMicros == kPausaRelatorioMs * 1000))
                QVERIFY2(cabecalhos == 0, qPrintable(onde));
        }
        qInfo("%d of %d killed closings stored", guardados, kKills);
    }

    // A desk in another process that writes one short transaction after another, each begun as
    // soon as the one before it ends, never keeps this desk's saves waiting: each is stored
    // (and the other desk writes before and after it). The waits for the write take turns
    // across processes too: on SQLite the desk that waits holds the file's reserved lock, which
    // every desk takes on its way to the write, so the other desk cannot begin again before it
    // (SQLite's own wait tries again after pauses, and the other process took the write back
    // write after write until this desk gave up); on the server, the engine's queue of locks on
    // the closing date's row, which both take.
    void outroProcessoAEscrever_data() { testsupport::linhasTiposBD(); }
    void outroProcessoAEscrever()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString relatorio = pasta.filePath(QStringLiteral("escreve.txt"));
        // The other desk's writes so far (the period counter, 0 without the row).
        const auto escritas = [&] {
            return testsupport::valor(db, QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM vrelprmstk")
                                              .arg(QString::fromLatin1(Esquema::kContadorPeriodo)))
                .toLongLong();
        };
        qint64 vistas = escritas();
        QProcess p;
        p.setProcessEnvironment(ambienteDe(db));
        p.setStandardOutputFile(relatorio);
        p.start(QCoreApplication::applicationFilePath(),
                testsupport::argumentosSuite({QStringLiteral("--escreve"), QStringLiteral("1000000000")}));
        QVERIFY(p.waitForStarted());
        // Waits until the other desk has written again.
        const auto escreveDeNovo = [&] {
            const QDeadlineTimer prazo(std::chrono::seconds(60));
            while (escritas() <= vistas && p.state() == QProcess::Running && !prazo.hasExpired())
                QThread::msleep(1);
            const qint64 agora = escritas();
            const bool mais = agora > vistas;
            vistas = agora;
            return mais;
        };
        constexpr int kProprias = 5;
        Movimentos::ContextoGravacao c;
        c.iCodUtil = 1;
        for (int i = 0; i < kProprias; ++i) {
            QVERIFY2(escreveDeNovo(), "the other desk does not write");
            Movimentos::DocumentoMovimento d;
            preparaFactura(d);
            const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, c);
            QVERIFY2(r, qPrintable(r.texto()));
        }
        QVERIFY2(escreveDeNovo(), "the other desk does not write");
        p.kill();
        p.waitForFinished();
        QFile f(relatorio);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saida = f.readAll();
        QVERIFY2(!saida.contains("ERRO"), saida.constData());
        verificaInteiros(db, kProprias);
    }

    // The desk that waits for the write goes before another process's next write, however soon
    // that process begins again, as a schedule: the other process holds the write (the closing
    // date's row, its period counter raised), this desk asks for it and waits (on SQLite holding
    // its turn and the file's reserved lock, as another process sees the file; on the server,
    // its statement waiting for the row's lock); let go, the other process commits and at once
    // writes kSeguidas more. This desk's write is the second: the counter it raised reads 2.
    // (Without the reserved lock SQLite's own wait lets the other process take the write back
    // write after write, and this desk's write comes after some of them, or gives up.)
    void esperaAntesDaSeguinte_data() { testsupport::linhasTiposBD(); }
    void esperaAntesDaSeguinte()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const bool sqlite = Dialecto::tipoDe(db) == TipoBD::SQLite;
        const QString contador = QString::fromLatin1(Esquema::kContadorPeriodo);
        {
            Dialecto::Transacao t(db);
            QVERIFY(t.activa());
            if (conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk")) == 0)
                OVINTRA_VERIFICA(Regras::adicionaLinhaFecho(db));
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET %1 = 0").arg(contador));
            QVERIFY(t.confirma());
        }
        constexpr int kSeguidas = 50;
        QProcess p;
        p.setProcessEnvironment(ambienteDe(db));
        p.start(QCoreApplication::applicationFilePath(),
                testsupport::argumentosSuite({QStringLiteral("--segura"), QString::number(kSeguidas)}));
        QVERIFY(p.waitForStarted());
        QByteArray saida;
        for (const QDeadlineTimer prazo(std::chrono::seconds(60)); !saida.contains("SEGURA") && !saida.contains("ERRO");) {
            QVERIFY2(!prazo.hasExpired() && p.state() == QProcess::Running, saida.constData());
            p.waitForReadyRead(1000);
            saida += p.readAllStandardOutput();
        }
        QVERIFY2(!saida.contains("ERRO"), saida.constData());

        // This desk, in a thread of its own: the counter as its write leaves it.
        std::atomic<qint64> sessao{-1}, vista{-1};
        QString falha;
        const auto posto = [&] {
            testsupport::OutraSecretaria outra(QStringLiteral("espera"));
            if (!outra.aberta()) {
                falha = outra.erro();
                return;
            }
            sessao = testsupport::sessaoServidor(outra.bd());
            Dialecto::Transacao t(outra.bd());
            Resultado r = t.activa() ? Regras::marcaPeriodo(outra.bd()) : Resultado::falha(t.erro());
            QSqlQuery q(outra.bd());
            if (r && (!q.exec(QStringLiteral("SELECT MAX(%1) FROM vrelprmstk").arg(contador)) || !q.next()))
                r = Resultado::falha(q.lastError().text());
            if (r)
                vista = q.value(0).toLongLong();
            q.finish();
            if (r && !t.confirma())
                r = Resultado::falha(t.erro());
            if (!r)
                falha = r.texto();
        };
        // Another desk's connection on the file, which tells whether a connection holds its
        // reserved lock.
        sqlite3* outro = nullptr;
        sqlite3_file* ficheiro = nullptr;
        const auto fechaOutro = qScopeGuard([&] { sqlite3_close_v2(outro); });
        if (sqlite) {
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(db.databaseName()).constData(), &outro, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_file_control(outro, "main", SQLITE_FCNTL_FILE_POINTER, &ficheiro), SQLITE_OK);
            QVERIFY(ficheiro && ficheiro->pMethods);
        }
        const auto aEspera = [&] {
            if (!sqlite)
                return testsupport::naEscrita(db, {sessao.load()}) == 1;
            int reservado = 0;
            return Dialecto::escritasNaVez(db) == 1 && ficheiro->pMethods->xCheckReservedLock(ficheiro, &reservado) == SQLITE_OK
                && reservado != 0;
        };
        std::unique_ptr<QThread> t(QThread::create(posto));
        t->start();
        bool espera = false;
        for (const QDeadlineTimer prazo(std::chrono::seconds(60)); !(espera = aEspera()) && !prazo.hasExpired() && t->isRunning();)
            QThread::yieldCurrentThread();
        p.write("\n");
        p.waitForBytesWritten(60000);
        p.closeWriteChannel();
        QVERIFY(t->wait(QDeadlineTimer(120000)));
        QVERIFY(p.waitForFinished(120000));
        saida += p.readAllStandardOutput();
        QVERIFY2(espera, "this desk does not wait for the write");
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QVERIFY2(p.exitCode() == 0 && !saida.contains("ERRO"), saida.constData());
        QCOMPARE(vista.load(), qint64(2));
        QCOMPARE(valor(db, QStringLiteral("SELECT MAX(%1) FROM vrelprmstk").arg(contador)).toLongLong(), qint64(kSeguidas + 2));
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
                    numeros.insert(QString::fromLatin1(l.split(' ').value(1)));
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
    if (argc >= 3 && std::strcmp(argv[1], "--escreve") == 0) {
        QCoreApplication app(argc, argv);
        return processoEscritas(std::atoi(argv[2]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "--segura") == 0) {
        QCoreApplication app(argc, argv);
        return processoSegura(std::atoi(argv[2]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "--encerra") == 0) {
        QCoreApplication app(argc, argv);
        return processoEncerramento(QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate));
    }
    QCoreApplication app(argc, argv);
    TstGravacaoProcessos t;
    return testsupport::executaTestes(&t, argc, argv);
}

OVINTRA_SUITE_PROPRIA(correTstGravacaoProcessos)

} // namespace tst_gravacaoprocessos
#include "tst_gravacaoprocessos.moc"
