// Support of the suites that play desks as processes of their own on a company linked to its
// treasury: a desk is this test executable started again ("--posto"), its two connections (the
// company's and the treasury's) handed over in its environment, as the saving processes of
// tst_gravacaoprocessos are. A desk waits for a line on its input before it acts, tells each step
// of its treasury writes ("PASSO <n> <step>") and, when asked to, kills itself (SIGKILL) at the
// n-th, or waits there for another line: a kill or a hold at a chosen step, the same on every
// machine. It writes what the user would be told ("DITO <text>"), the movement numbers its
// completions answer ("MOVIMENTO <n>") and "FIM". With it: another program holding a database
// busy, and the check that the treasury holds what the documents as they stand call for.
#pragma once

#include "GravacaoMovimentoTeste.h"
#include "RecibosTeste.h"
#include "TesourariaTeste.h"

#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/RecibosGuardados.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace testetesourariaprocessos {

using testsupport::conta;
using testsupport::valor;

// The invoice the desks act on, unless another number is given (customer 1's, paid into account 20).
inline const QString kNumeroFactura = QStringLiteral("2010000001");

// A connection handed over in the environment, under a prefix (the password never on a command
// line).
inline void poeLigacao(QProcessEnvironment& e, const QString& prefixo, const QSqlDatabase& db)
{
    e.insert(prefixo + QStringLiteral("DRIVER"), db.driverName());
    e.insert(prefixo + QStringLiteral("BASE"), db.databaseName());
    e.insert(prefixo + QStringLiteral("HOST"), db.hostName());
    e.insert(prefixo + QStringLiteral("PORTA"), QString::number(db.port()));
    e.insert(prefixo + QStringLiteral("UTILIZADOR"), db.userName());
    e.insert(prefixo + QStringLiteral("SENHA"), db.password());
    e.insert(prefixo + QStringLiteral("OPCOES"), db.connectOptions());
}

// The connection of the environment's prefix, opened as the program opens it, under the name given.
inline QSqlDatabase abreLigacao(const QString& nome, const QString& prefixo)
{
    const auto var = [&](const char* v) { return qEnvironmentVariable(qPrintable(prefixo + QLatin1String(v))); };
    QSqlDatabase db = QSqlDatabase::addDatabase(var("DRIVER"), nome);
    db.setDatabaseName(var("BASE"));
    db.setHostName(var("HOST"));
    db.setPort(var("PORTA").toInt());
    db.setUserName(var("UTILIZADOR"));
    db.setPassword(var("SENHA"));
    db.setConnectOptions(var("OPCOES"));
    if (db.open()) {
        Dialecto::preparaSessao(db);
        Dialecto::registaColacao(db);
    }
    return db;
}

// A header's key by its type and number (as the program reads it when it loads the document).
inline QVariant chaveDe(QSqlDatabase db, int tipoDoc, const QString& numero)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT CHAVE_CABECALHO, NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {tipoDoc}))
        return {};
    while (q.next())
        if (numero.isEmpty() || q.value(1).toString().trimmed() == numero)
            return q.value(0);
    return {};
}

// Customer 1's invoice as the editor holds it before its save: the test's three lines, each
// quantity times fator, paid into account 20, category 1, with the remark given; unless new,
// loaded as the editor loads the invoice stored under the number (key, change counter, treasury
// link).
inline void facturaDoPosto(QSqlDatabase db, Movimentos::DocumentoMovimento& d, const QString& obs, double fator = 1,
                           const QString& numero = kNumeroFactura, bool nova = false)
{
    std::vector<Movimentos::LinhaMovimento> linhas = testegravacao::tresLinhas();
    for (Movimentos::LinhaMovimento& l : linhas)
        if (l.celulas[Movimentos::ColQuantidade].isValid())
            l.celulas[Movimentos::ColQuantidade] = l.celulas[Movimentos::ColQuantidade].toDouble() * fator;
    testegravacao::preparaFactura(d, std::move(linhas), 1);
    d.cabecalho.sNumero = numero;
    d.cabecalho.iConta = 20;
    d.cabecalho.iCategoria = 1;
    d.cabecalho.sObs = obs;
    const QVariant chave = nova ? QVariant() : chaveDe(db, testegravacao::kFactura, numero);
    if (chave.isValid() && !chave.isNull()) {
        d.vChave = chave;
        d.iAlteracoes = qint64(conta(db, QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ?")
                                             .arg(QLatin1String(Esquema::kContadorCabecalho)),
                                     {chave}));
        d.vDorsa = testetesouraria::dorsacab(db, chave);
    }
}

inline void diz(const QByteArray& linha)
{
    std::fwrite(linha.constData(), 1, size_t(linha.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// What a desk is told, on one line.
inline void dizTexto(const QString& texto)
{
    if (!texto.isEmpty())
        diz("DITO " + QString(texto).replace(QLatin1Char('\n'), QStringLiteral(" | ")).toUtf8());
}

inline void dizMovimento(const ResultadoDe<std::optional<qint64>>& n)
{
    if (!n)
        dizTexto(n.mensagem);
    else
        diz("MOVIMENTO " + QByteArray::number(n->value_or(0)));
}

// A desk (the process "--posto accao guid alvo numero [obs] [fator]"): acts once a line comes on
// its input (which, when not empty, is the number of the invoice to act on), killing itself at the
// alvo-th step of its treasury writes (0: never), or, for alvo negative, waiting at the -alvo-th
// ("ESPERA") for another line before it goes on. Actions on customer 1's invoice numero: "grava"
// (new, with its account, the remark obs), "regrava" (loaded and saved again with obs and each
// quantity times fator), "anula" (cancelled in the editor), "anularegisto" (cancelled in the
// documents' register), "volta" (set back to Normal in the register), "fecha" (marked closed in
// the register), "voltaregrava" (set back,
// then saved again as "regrava"); "abre" (the company's opening); "recibo" (customer 1's receipt
// of the open invoice saved, paid into account 10), "eliminarecibo" (the receipt deleted in its
// window). Exit code 2 when its connections do not open.
inline int processoPosto(const QStringList& args)
{
    const QString accao = args.value(0);
    const bool guid = args.value(1) == QLatin1String("1");
    const int alvo = args.value(2).toInt();
    QString numero = args.value(3);
    const QString obs = args.value(4);
    const double fator = args.value(5, QStringLiteral("1")).toDouble();
    QSqlDatabase db = abreLigacao(QStringLiteral("posto"), QStringLiteral("OVT_"));
    QSqlDatabase tes = abreLigacao(QString::fromLatin1(ModMain::kCnTesouraria), QStringLiteral("OVTT_"));
    if (!db.isOpen() || !tes.isOpen()) {
        diz("ERRO " + (db.lastError().text() + tes.lastError().text()).toUtf8());
        return 2;
    }
    if (qEnvironmentVariableIsSet("OVT_ESPERA_LONGA") && Dialecto::tipoDe(db) == TipoBD::MySQL)
        for (QSqlDatabase l : {db, tes})
            if (QSqlQuery q(l); !q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 60"))) {
                diz("ERRO " + q.lastError().text().toUtf8());
                return 2;
            }
    int passos = 0;
    QTextStream entrada(stdin);
    Movimentos::defineGanchoTesouraria([&passos, &entrada, alvo](Movimentos::PassoTesouraria p, const QVariant&) {
        ++passos;
        diz("PASSO " + QByteArray::number(passos) + ' ' + QByteArray::number(int(p)));
        if (passos == alvo)
            std::raise(SIGKILL);
        if (passos == -alvo) {
            diz("ESPERA");
            entrada.readLine();
        }
    });
    diz("PRONTO");
    // The line that lets it act may name the invoice, stored by another desk meanwhile.
    if (const QString dado = entrada.readLine().trimmed(); !dado.isEmpty())
        numero = dado;
    // On a node of the cluster, its first reads see what the cluster committed before it acts.
    if (qEnvironmentVariableIsSet("OVT_CAUSAL"))
        for (QSqlDatabase l : {db, tes})
            for (const char* sql : {"SET SESSION wsrep_sync_wait = 15", "SELECT 1", "SET SESSION wsrep_sync_wait = 0"})
                if (QSqlQuery q(l); !q.exec(QString::fromLatin1(sql))) {
                    diz("ERRO " + q.lastError().text().toUtf8());
                    return 2;
                }

    Movimentos::ContextoGravacao c = testetesouraria::contextoComTesouraria(guid);
    const auto grava = [&](const QString& o, double f, bool nova) {
        Movimentos::DocumentoMovimento d;
        facturaDoPosto(db, d, o, f, numero, nova);
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, d, c);
        if (!g || g.recusado()) {
            dizTexto(g.texto());
            return;
        }
        diz("GRAVADO " + d.cabecalho.sNumero.trimmed().toUtf8());
        dizMovimento(Movimentos::completaTesourariaPendente(db, tes, d.vChave));
    };
    const auto situacao = [&](Regras::EstadoDocumento estado) {
        Manutencao::PedidoSituacao p;
        p.vChave = chaveDe(db, testegravacao::kFactura, numero);
        p.codUtil = 1;
        p.bChavesGuid = guid;
        p.marca = Regras::valorMarca(estado);
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, tes, p, [] { return true; });
        dizTexto(!m.bMudado ? m.texto() : m.sAvisoTesouraria);
        diz(m.bMudado ? "MUDADO" : "NAO MUDADO");
    };
    if (accao == QLatin1String("grava")) {
        grava(obs, 1, true);
    } else if (accao == QLatin1String("regrava")) {
        grava(obs, fator, false);
    } else if (accao == QLatin1String("anula")) {
        Movimentos::DocumentoMovimento d;
        facturaDoPosto(db, d, {}, 1, numero);
        const Movimentos::ResultadoAnulacao e =
            Movimentos::anulaMovimento(db, tes, testegravacao::anulacaoDe(d), [] { return true; });
        dizTexto(e ? e.sAvisoTesouraria : e.texto());
        diz(e.bAnulado ? "ANULADO" : "NAO ANULADO");
    } else if (accao == QLatin1String("anularegisto")) {
        situacao(Regras::EstadoDocumento::Anulado);
    } else if (accao == QLatin1String("volta")) {
        situacao(Regras::EstadoDocumento::Normal);
    } else if (accao == QLatin1String("fecha")) {
        situacao(Regras::EstadoDocumento::Fechado);
    } else if (accao == QLatin1String("voltaregrava")) {
        situacao(Regras::EstadoDocumento::Normal);
        grava(obs, fator, false);
    } else if (accao == QLatin1String("abre")) {
        const auto p = Movimentos::completaTesourariasPendentes(db, tes);
        dizTexto(p ? Movimentos::textoTesourariasPendentes(*p) : p.mensagem);
    } else if (accao == QLatin1String("recibo")) {
        const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
        if (!itens || itens->size() != 1) {
            diz("ERRO the receipt's open item");
            return 2;
        }
        Recibos::ReciboAGravar r = testerec::recibo(1, {Recibos::linhaDeItem(itens->first())});
        r.bChavesGuid = guid;
        r.tesouraria = {10, 1, 5, QStringLiteral("112233"), testerec::kData, 0};
        const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
        dizTexto(g ? g.sAvisoTesouraria : g.texto());
        if (g)
            diz("MOVIMENTO " + QByteArray::number(g.iMovimento));
    } else if (accao == QLatin1String("eliminarecibo")) {
        Recibos::ReciboAGravar r;
        r.iTipoDoc = testerec::kRecibo;
        r.vChave = chaveDe(db, testerec::kRecibo, {});
        r.sNumero = valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.vChave}).toString().trimmed();
        const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, tes, testerec::eliminacaoDe(r), [] { return true; });
        dizTexto(e ? e.sAvisoTesouraria : e.texto());
        diz(e.bEliminado ? "ELIMINADO" : "NAO ELIMINADO");
    } else {
        diz("ERRO unknown action " + accao.toUtf8());
        return 2;
    }
    Movimentos::defineGanchoTesouraria({});
    diz("FIM");
    return 0;
}

// The main of a suite whose desks are this executable started again: "--posto" and a desk's
// arguments run the desk (processoPosto), anything else the suite T.
template <class T>
int correComPostos(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--posto") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return processoPosto(args);
    }
    T t;
    return testsupport::executaTestes(&t, argc, argv);
}

// A desk started on the fixture's company and treasury: "--posto" and its arguments.
class Posto {
public:
    // esperaLonga: on a server its statements wait for a lock for a minute (the program's own
    // wait is two seconds), for a test that holds rows it waits for while other desks catch up.
    // no: a node of the test cluster its connections go to (the fixture's otherwise); its first
    // reads then wait for what the cluster committed before it acts.
    Posto(const testetesouraria::ComTesouraria& f, const QStringList& argumentos, bool esperaLonga = false,
          const std::optional<testsupport::galera::No>& no = std::nullopt)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        poeLigacao(e, QStringLiteral("OVT_"), f.db);
        poeLigacao(e, QStringLiteral("OVTT_"), f.tes);
        if (no) {
            // The node has made the fixture's databases before the desk connects to it.
            if (const QString erro = testsupport::galera::esperaNo(*no, QStringLiteral("espera-posto")); !erro.isEmpty())
                qWarning("the desk's node: %s", qPrintable(erro));
            for (const QString& prefixo : {QStringLiteral("OVT_"), QStringLiteral("OVTT_")}) {
                e.insert(prefixo + QStringLiteral("HOST"), no->host);
                e.insert(prefixo + QStringLiteral("PORTA"), QString::number(no->porta));
            }
            e.insert(QStringLiteral("OVT_CAUSAL"), QStringLiteral("1"));
        }
        if (esperaLonga)
            e.insert(QStringLiteral("OVT_ESPERA_LONGA"), QStringLiteral("1"));
        m_p.setProcessEnvironment(e);
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start(QCoreApplication::applicationFilePath(), testsupport::argumentosSuite(QStringList{QStringLiteral("--posto")} + argumentos));
    }
    ~Posto()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    Posto(const Posto&) = delete;
    Posto& operator=(const Posto&) = delete;

    // Waits for the line starting so (true), or its end, or the deadline (false).
    bool espera(const QByteArray& inicio, int segundos = 60)
    {
        const QDeadlineTimer prazo(std::chrono::seconds{segundos});
        for (;;) {
            while (m_p.canReadLine()) {
                const QByteArray l = m_p.readLine().trimmed();
                linhas << l;
                if (l.startsWith(inicio))
                    return true;
            }
            if (m_p.state() == QProcess::NotRunning || prazo.hasExpired())
                return false;
            m_p.waitForReadyRead(int(std::min<qint64>(prazo.remainingTime(), 200)));
        }
    }
    // Lets it act (on the invoice numbered so, if given).
    void vai(const QString& numero = {})
    {
        m_p.write(numero.toUtf8() + "\n");
        m_p.waitForBytesWritten();
    }
    // Waits for its end and reads the rest of what it said: whether it ended (of itself or killed).
    bool termina(int segundos = 120)
    {
        if (m_p.state() != QProcess::NotRunning && !m_p.waitForFinished(segundos * 1000))
            return false;
        while (m_p.canReadLine())
            linhas << m_p.readLine().trimmed();
        const QByteArray resto = m_p.readAll().trimmed();
        if (!resto.isEmpty())
            linhas << resto;
        return true;
    }
    bool morto() const { return m_p.exitStatus() == QProcess::CrashExit; }
    // Whether it has ended (looking for a millisecond).
    bool acabou() { return m_p.state() == QProcess::NotRunning || m_p.waitForFinished(1); }
    // Killed (SIGKILL) now, if it still runs.
    void mata()
    {
        if (m_p.state() != QProcess::NotRunning)
            m_p.kill();
    }
    bool chegouAoFim() const { return linhas.contains("FIM"); }
    QByteArray erros() { return m_p.readAllStandardError().right(2000); }
    // What it was told, each on one line.
    QStringList ditos() const
    {
        QStringList d;
        for (const QByteArray& l : linhas)
            if (l.startsWith("DITO "))
                d << QString::fromUtf8(l.mid(5));
        return d;
    }
    // The movement numbers its completions answered.
    QList<qint64> movimentos() const
    {
        QList<qint64> m;
        for (const QByteArray& l : linhas)
            if (l.startsWith("MOVIMENTO "))
                m << l.mid(10).toLongLong();
        return m;
    }
    // The steps it told (the step's value each).
    QList<int> passos() const
    {
        QList<int> p;
        for (const QByteArray& l : linhas)
            if (l.startsWith("PASSO "))
                p << l.split(' ').value(2).toInt();
        return p;
    }
    QString resumo() const
    {
        QStringList t;
        for (const QByteArray& l : linhas)
            t << QString::fromUtf8(l);
        return t.join(QStringLiteral(" / "));
    }

    QList<QByteArray> linhas;

private:
    QProcess m_p;
};

// What the treasury holds that a completion's transaction there changes: the movements, their
// abates rows and the marks of the writes' identities (a completion's lock row, naming no movement,
// is made before that transaction and left out).
inline QString estadoTesouraria(QSqlDatabase tes)
{
    QString t;
    for (const char* sql : {"SELECT NumMov, Conta, Valor, Obs FROM movs ORDER BY NumMov",
                            "SELECT NumMov, NumDoc, ValDoc FROM abates ORDER BY NumMov, NumDoc",
                            "SELECT Origem, NumMov FROM origemmovs WHERE NumMov <> 0 ORDER BY Origem"}) {
        QSqlQuery q(tes);
        if (!q.exec(QString::fromLatin1(sql)))
            continue;   // no identities yet
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                t += q.value(i).toString() + QLatin1Char(i + 1 < q.record().count() ? '|' : '\n');
        t += QStringLiteral("--\n");
    }
    return t;
}

// A database held busy by another program: a transaction of its own holding what a desk's write
// needs there, the whole file on SQLite (BEGIN IMMEDIATE), on a server the rows the statement
// given locks, with the gaps a new row goes into (SELECT ... FOR UPDATE, repeatable read).
class BaseOcupada {
public:
    BaseOcupada(const QSqlDatabase& db, const QString& nome, const QString& bloqueioServidor)
        : m_nome(nome)
        , m_bloqueio(bloqueioServidor)
    {
        m_db = QSqlDatabase::cloneDatabase(db, m_nome);
        if (m_db.open())
            Dialecto::preparaSessao(m_db);
        m_sqlite = Dialecto::tipoDe(m_db) == TipoBD::SQLite;
    }
    ~BaseOcupada()
    {
        liberta();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nome);
    }
    BaseOcupada(const BaseOcupada&) = delete;
    BaseOcupada& operator=(const BaseOcupada&) = delete;
    Resultado segura()
    {
        if (!m_db.isOpen())
            return Resultado::falha(QStringLiteral("the holder's connection: ") + m_db.lastError().text());
        const QStringList sqls = m_sqlite ? QStringList{QStringLiteral("BEGIN IMMEDIATE")}
                                          : QStringList{QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"),
                                                        QStringLiteral("START TRANSACTION"), m_bloqueio};
        for (const QString& sql : sqls) {
            QSqlQuery q(m_db);
            if (!q.exec(sql))
                return Resultado::falha(sql + QStringLiteral(": ") + q.lastError().text());
        }
        m_segura = true;
        return {};
    }
    void liberta()
    {
        if (!m_segura)
            return;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
        m_segura = false;
    }

private:
    QString m_nome;
    QString m_bloqueio;
    QSqlDatabase m_db;
    bool m_sqlite = false;
    bool m_segura = false;
};

// The treasury held busy by another program: on a server, the rows of the documents' marks
// (origemmovs), with the gap a new document's rows go into.
struct TesourariaOcupada : BaseOcupada {
    explicit TesourariaOcupada(const QSqlDatabase& tes)
        : BaseOcupada(tes, QStringLiteral("ocupa-tesouraria"), QStringLiteral("SELECT Origem, NumMov FROM origemmovs FOR UPDATE"))
    {
    }
};

// A document the check looks at: its type and number; whether a save of it calls for a movement
// (it has an account), and whether the movement carries its remark.
struct Documento {
    int iTipoDoc = testegravacao::kFactura;
    QString sNumero = kNumeroFactura;
    bool bComConta = true;
    bool bComObs = true;
};

// The treasury as the documents stand, after an opening whose pending writes are given: one
// movement for each counting document with an account, linked from it, with its stored total
// (and remark); no link and no movement for a cancelled, deleted or account-less one; no other
// movement, no abates row without its movement, nothing pending. A document whose movement the
// opening left for the user to check (named with its number and the movement's) may stand
// otherwise. Answers what is wrong, else empty.
inline QString divergencias(QSqlDatabase db, QSqlDatabase tes, const QList<Documento>& documentos,
                            const QList<Movimentos::TesourariaPendente>& abertura)
{
    QStringList errado;
    const QString dito = Movimentos::textoTesourariasPendentes(abertura);
    QSet<qint64> aVerificar;
    QSet<QString> nomeados;
    for (const Movimentos::TesourariaPendente& p : abertura) {
        if (!p.falha) {
            errado << QStringLiteral("left pending: %1 %2 (%3)").arg(p.sTipo, p.sNumero, p.falha.mensagem);
            continue;
        }
        if (!p.bPorVerificar && !p.bRetomadoSemMovimento) {
            errado << QStringLiteral("the opening tells %1 %2 without a case").arg(p.sTipo, p.sNumero);
            continue;
        }
        if (!dito.contains(p.sNumero) || (p.numMov > 0 && !dito.contains(QString::number(p.numMov))))
            errado << QStringLiteral("the opening does not name %1 and movement %2: %3").arg(p.sNumero).arg(p.numMov).arg(dito);
        nomeados.insert(p.sNumero.trimmed());
        if (p.numMov > 0)
            aVerificar.insert(p.numMov);
    }
    if (const int n = conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")); n != 0)
        errado << QStringLiteral("%1 writes pending after the opening").arg(n);
    QSet<qint64> esperados;
    for (const Documento& d : documentos) {
        const QVariant chave = chaveDe(db, d.iTipoDoc, d.sNumero);
        const bool existe = chave.isValid() && !chave.isNull();
        const bool anulado = existe && Regras::anulado(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}));
        const qint64 ligado = existe ? Movimentos::numeroTesouraria(testetesouraria::dorsacab(db, chave)) : 0;
        const QString nome = QStringLiteral("document %1 %2%3").arg(d.iTipoDoc).arg(d.sNumero, anulado ? QStringLiteral(" (cancelled)") : QString());
        if (nomeados.contains(d.sNumero))
            continue;
        if (!existe || anulado || !d.bComConta) {
            if (ligado > 0)
                errado << QStringLiteral("%1 links movement %2").arg(nome).arg(ligado);
            continue;
        }
        if (ligado <= 0) {
            errado << QStringLiteral("%1 links no movement").arg(nome);
            continue;
        }
        esperados.insert(ligado);
        QSqlQuery m(tes);
        if (!ModBD::corre(m, QStringLiteral("SELECT Valor, Obs FROM movs WHERE NumMov = ?"), {ligado}) || !m.next()) {
            errado << QStringLiteral("%1 links movement %2, which is not in the treasury").arg(nome).arg(ligado);
            continue;
        }
        const double total = valor(db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toDouble();
        const QString obs = valor(db, QStringLiteral("SELECT Obs FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString();
        if (std::abs(m.value(0).toDouble() - total) > 0.005 || (d.bComObs && m.value(1).toString() != obs))
            errado << QStringLiteral("%1 (%2, \"%3\") links movement %4 of %5, \"%6\"")
                          .arg(nome)
                          .arg(total)
                          .arg(obs)
                          .arg(ligado)
                          .arg(m.value(0).toDouble())
                          .arg(m.value(1).toString());
    }
    QSqlQuery q(tes);
    if (ModBD::corre(q, QStringLiteral("SELECT NumMov FROM movs"), {}))
        while (q.next()) {
            const qint64 n = q.value(0).toLongLong();
            if (!esperados.contains(n) && !aVerificar.contains(n))
                errado << QStringLiteral("movement %1 in the treasury, no document's").arg(n);
        }
    if (const int n = conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates a WHERE NOT EXISTS (SELECT 1 FROM movs m "
                                                "WHERE m.NumMov = a.NumMov)"));
        n != 0)
        errado << QStringLiteral("%1 abates rows without their movement").arg(n);
    return errado.join(QStringLiteral("; "));
}

// Another invoice with its movement first (customer 2's, "da segunda"), so that the treasury holds
// documents' rows, and customer 1 made for the invoice the desks act on: the documents the check
// looks at so far, that invoice; a failure fails the test.
inline QList<Documento> outraFacturaComMovimento(const testetesouraria::ComTesouraria& f)
{
    Movimentos::DocumentoMovimento outra;
    const ResultadoDe<qint64> n = f.gravaOutraFactura(outra, QStringLiteral("da segunda"));
    if (!n)
        QTest::qFail(qPrintable(QStringLiteral("the other invoice: ") + n.mensagem), __FILE__, __LINE__);
    testegravacao::defineCliente(f.db, 1);
    return {Documento{testegravacao::kFactura,
                      valor(f.db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {outra.vChave})
                          .toString()
                          .trimmed()}};
}

// The company opened with its treasury, then the check above.
inline QString abreEVerifica(const testetesouraria::ComTesouraria& f, const QList<Documento>& documentos, QString* dito = nullptr)
{
    const auto abertura = Movimentos::completaTesourariasPendentes(f.db, f.tes);
    if (!abertura)
        return QStringLiteral("the opening: ") + abertura.mensagem;
    if (dito)
        *dito = Movimentos::textoTesourariasPendentes(*abertura);
    return divergencias(f.db, f.tes, documentos, *abertura);
}

} // namespace testetesourariaprocessos
