// The stock closing on the test cluster: a company (of either key form) with twenty articles in
// its warehouse 1, a sales type that takes stock out and the one row of the closing date, and the
// main database with the administrator whose password lets a desk move the closing date; a
// back-dated sale through the save unit, which reads the closing date in its transaction as a
// document's save does; what a node holds once it has applied every commit of the cluster; and
// the closing's node killed at its COMMIT, round after round, which tst_galeramorto runs for each
// key form.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "DocumentosTeste.h"

#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/ResultadoBD.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/regras/DataFecho.h"
#include "support/DadosTeste.h"
#include "support/NosGalera.h"
#include "support/ProxyTcp.h"
#include "support/Rondas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <chrono>
#include <optional>
#include <signal.h>

namespace testegalera {

using namespace testsupport::galera;
using testedocs::consulta;
using testedocs::valor;

// The sales' document type, and the date the closings close.
inline constexpr int kTipoVenda = 340;
inline const QDate kDataFecho(2024, 3, 5);
// The company and main databases of the two suites that kill a node.
inline const QString kBase = QStringLiteral("teste_galera_morto");
inline const QString kBasePrincipal = QStringLiteral("teste_galera_morto_principal");

// Runs the cluster helper of the test command (kill or restart a node).
inline bool controla(const QString& comando, int no)
{
    const QString ctl = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_CTL"));
    const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_DIR"));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(ctl, {comando, pasta, QString::number(no)});
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A fresh company database of the key form given and a fresh main database, made through the
// node; the first step that fails.
inline Resultado preparaEmpresa(const No& no, const QString& base, const QString& basePrincipal, bool guid,
                                const QString& senhaAdministrador)
{
    Resultado r;
    const QString adm = QStringLiteral("galera_stock");
    {
        QSqlDatabase db = liga(no, adm, QString());
        if (!db.isOpen())
            r = Resultado::falha(QStringLiteral("the node cannot be reached: ") + db.lastError().text());
        for (const QString& b : {base, basePrincipal}) {
            if (r)
                r = consulta(db, QStringLiteral("DROP DATABASE IF EXISTS ") + b);
            if (r)
                r = consulta(db, QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(b));
        }
        if (r)
            r = consulta(db, QStringLiteral("USE ") + basePrincipal);
        if (r)
            r = Esquema::criaEsquemaPrincipal(db);
        if (r && !testsupport::defineAdministrador(db, senhaAdministrador))
            r = Resultado::falha(QStringLiteral("the administrator could not be set"));
        if (r)
            r = consulta(db, QStringLiteral("USE ") + base);
        if (r)
            r = Esquema::criaEsquemaEmpresa(db, guid);
        if (r) {
            testedocs::defineTipo(db, kTipoVenda, QStringLiteral("A"), 0, QStringLiteral("/G"));
            for (int n = 1; n <= 3; ++n)
                testedocs::defineTerceiro(db, QStringLiteral("CLI"), n);
        }
        for (int a = 1; r && a <= 20; ++a)
            r = consulta(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME) VALUES (?, ?)"),
                         {QStringLiteral("A%1").arg(a), QStringLiteral("Artigo %1").arg(a)});
        if (r)
            r = consulta(db, QStringLiteral("UPDATE vreldocstk SET DOC_QTDSTK = 'A' WHERE DOC_COD = ?"), {kTipoVenda});
        if (r && valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk")).toInt() == 0)
            r = consulta(db, QStringLiteral("INSERT INTO vrelprmstk (fecho) VALUES (NULL)"));
    }
    remove(adm);
    return r;
}

// The desks save back to back, which people never do: they wait longer than the program's
// default (the runs check what is stored, not how long a desk waits).
inline ModBD::OpcoesGravacao opcoesVenda()
{
    ModBD::OpcoesGravacao o;
    o.esperaMaxima = std::chrono::seconds(90);
    return o;
}

// A back-dated sale of one A1 through the save unit, which reads the closing date with its
// type's row and refuses itself when the date is closed, as a document's save does.
inline ModBD::ResultadoGravacao vende(QSqlDatabase db, const QDate& data, int terceiro, bool guid)
{
    ModBD::DocumentoAGravar d;
    d.iTipoDoc = kTipoVenda;
    d.dData = data;
    d.bLeFecho = true;
    d.bChavesGuid = guid;
    const ModBD::EscritorDocumento escreve = [&d, data, terceiro](QSqlDatabase b, const QVariant& chave,
                                                                  const QString& numero) -> Resultado {
        if (d.fechoLido && Regras::dataFechada(data, *d.fechoLido))
            return Resultado::recusada(ModMain::TextoDataFecho(**d.fechoLido));
        QSqlQuery q(b);
        if (!Dialecto::corre(q,
                             Regras::sqlInsereOrdenado(Dialecto::tipoDe(b), QStringLiteral("vrelcabstk"),
                                                       QStringLiteral("CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, "
                                                                      "NRDOC_S, TIPTER_S, NRCLI_S, ARMAZEM_S, "
                                                                      "MOEDA_S, CAMBIO_S, MARCA_S"),
                                                       QStringLiteral("?, ?, ?, ?, 'CLI', ?, 1, 1, 1, 0")),
                             {chave, data, kTipoVenda, numero, terceiro})
            || !Dialecto::corre(q,
                                QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, "
                                               "ARMAZEM_LS, TIPO_DOC_LS, NRDOC_LS, CODART_LS, QUANTIDADE_LS) "
                                               "VALUES (?, 1, ?, 1, ?, ?, 'A1', 1)"),
                                {chave, data, kTipoVenda, numero}))
            return ModBD::falhaDe(q, b);
        return {};
    };
    return ModBD::GravaDocumento(db, d, escreve, {}, opcoesVenda());
}

// What a node holds, once it has applied every commit of the cluster: the sales stored, the
// closing documents at the date, the stock of A1 they hold, and the closing date.
struct Fechado {
    int vendas = 0;
    int cabecalhos = 0;
    int linhas = 0;
    double quantidade = 0;
    std::optional<QDate> fecho;
};
inline ResultadoDe<Fechado> fechado(QSqlDatabase db, const QDate& data)
{
    Fechado f;
    Resultado r = consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
    const auto numero = [&](const QString& sql, const QVariantList& v) {
        ResultadoDe<QSqlQuery> q = r ? consulta(db, sql, v) : ResultadoDe<QSqlQuery>(r);
        if (!q) {
            r = q;
            return QVariant();
        }
        return q->next() ? q->value(0) : QVariant();
    };
    f.vendas = numero(QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kTipoVenda}).toInt();
    f.cabecalhos = numero(QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002 AND DATA_DOC_S = ?"), {data}).toInt();
    f.linhas = numero(QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 1002 AND DATA_DOC_LS = ?"), {data}).toInt();
    f.quantidade = numero(QStringLiteral("SELECT SUM(QUANTIDADE_LS) FROM vrellinstk WHERE TIPO_DOC_LS = 1002 AND "
                                         "DATA_DOC_LS = ? AND CODART_LS = 'A1' AND ARMAZEM_LS = 1"),
                          {data})
                       .toDouble();
    const QVariant fecho = numero(QStringLiteral("SELECT fecho FROM vrelprmstk"), {});
    if (!fecho.isNull() && fecho.toDate().isValid())
        f.fecho = fecho.toDate();
    if (r)
        r = consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
    if (!r)
        return r;
    return f;
}

// The closing's desk: user 1, the administrator's password given when asked (checked on the
// main database through the connection named), quantities written, every question answered
// yes (a closing stored at the date is replaced).
inline EncerramentoStock::Contexto contextoEncerramento(bool guid, QSqlDatabase principal, const QString& senha)
{
    EncerramentoStock::Contexto c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    c.principal = principal;
    c.senhaAdministrador = [senha](const Prompt::Mensagem&) { return std::optional<QString>(senha); };
    // As the desks saving back to back beside it: it waits longer than the program's default.
    c.esperaMaxima = std::chrono::seconds(90);
    return c;
}

// The first node killed while a stock closing's COMMIT goes to it (through a relay that kills it
// as the COMMIT passes, before it is sent on, or right after after a pause that grows from round
// to round), round after round (20 to 40, as many as a time budget allows: each way of killing
// it, with the desk sent on and with the desk left on the dead node, at least once), on a company
// of the key form given. The desk reaches the cluster through the relay, which in every other
// round sends the desk's next connection to the second node, as a proxy in front of the cluster
// would, and in the others keeps sending it to the dead node, as a desk that names that node
// does, which then finds the others as the node listed them. The closing and its date are
// stored together or not at all, alike on every node, the node that rejoins included, a stored
// closing whole; and the desk's answer is what the cluster holds: stored or not stored, never
// not known yet, since the other two nodes can always be reached.
inline void noMortoNoEncerramento(const QList<No>& nos, bool guid)
{
    const QString senha = QStringLiteral("Fecho no cluster");
    OVINTRA_VERIFICA(preparaEmpresa(nos.first(), kBase, kBasePrincipal, guid, senha));
    constexpr int kVendas = 5;
    const QDate data = kDataFecho;
    const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_DIR"));
    QVERIFY(!pasta.isEmpty());
    // The sales, stored before the closings.
    {
        const QString nome = QStringLiteral("galera_vendas");
        {
            QSqlDatabase db = liga(nos.at(1), nome, kBase);
            QVERIFY(db.isOpen());
            OVINTRA_VERIFICA(consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15")));
            for (int i = 0; i < kVendas; ++i) {
                const ModBD::ResultadoGravacao g = vende(db, data.addDays(-5), 2, guid);
                QVERIFY2(g, qPrintable(g.texto()));
            }
        }
        remove(nome);
    }
    int gravados = 0, naoGravados = 0;
    QStringList respostas;
    for (testsupport::Rondas rondas(20, 40, std::chrono::seconds(150)); rondas.outra();) {
        const int ronda = rondas.actual();
        // Nothing closed at the start of a round.
        const QString adm = QStringLiteral("galera_adm_enc");
        {
            QSqlDatabase db = liga(nos.at(1), adm, kBase);
            QVERIFY(db.isOpen());
            OVINTRA_VERIFICA(consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15")));
            OVINTRA_VERIFICA(consulta(db, QStringLiteral("DELETE FROM vrellinstk WHERE TIPO_DOC_LS = 1002")));
            OVINTRA_VERIFICA(consulta(db, QStringLiteral("DELETE FROM vrelcabstk WHERE TIPO_DOC_S = 1002")));
            OVINTRA_VERIFICA(consulta(db, QStringLiteral("UPDATE vrelprmstk SET fecho = NULL")));
        }
        remove(adm);
        bool pid = false;
        const qint64 processo = [&] {
            QFile f(pasta + QStringLiteral("/no1/pid.arranque"));
            pid = f.open(QIODevice::ReadOnly);
            return QString::fromLatin1(f.readAll()).trimmed().toLongLong();
        }();
        QVERIFY(pid && processo > 0);
        // Killed before the COMMIT goes on, or right after it went (after a pause that grows
        // from round to round, so that some commits are on their way to the other nodes and some
        // have reached them). Each of the eight ways, over sixteen rounds, with the desk sent to
        // the second node and with the desk left on the dead one.
        const bool antes = ronda % 8 == 0;
        const int pausaMs = QList<int>{0, 0, 1, 2, 3, 5, 10, 50}.at(ronda % 8);
        const bool direto = (ronda + ronda / 8) % 2 == 1;
        QString resposta;
        bool sucesso = false;
        {
            testsupport::ProxyTcp proxy(nos.at(0).host, nos.at(0).porta);
            const No segundo = nos.at(1);
            proxy.defineAoConfirmar(
                [&proxy, processo, segundo, pausaMs, direto] {
                    if (pausaMs > 0)
                        QThread::msleep(static_cast<unsigned long>(pausaMs));
                    ::kill(pid_t(processo), SIGKILL);
                    if (!direto)
                        proxy.redirecciona(segundo.host, segundo.porta);
                },
                antes);
            const QString nome = QStringLiteral("galera_enc_morto");
            {
                QSqlDatabase db = liga(No{QStringLiteral("127.0.0.1"), proxy.porta()}, nome, kBase);
                QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
                OVINTRA_VERIFICA(consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15")));
                OVINTRA_VERIFICA(consulta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")));
                OVINTRA_VERIFICA(consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0")));
                QSqlDatabase principal = liga(nos.at(2), nome + QStringLiteral("_principal"), kBasePrincipal);
                QVERIFY(principal.isOpen());
                proxy.defineModo(testsupport::ProxyTcp::Modo::Chama, testsupport::ProxyTcp::Modo::Passa);
                EncerramentoStock::Escolhas e;
                e.data = data;
                e.quantidade = true;
                const ResultadoDe<EncerramentoStock::Resumo> r =
                    EncerramentoStock::encerra(db, e, contextoEncerramento(guid, principal, senha));
                QCOMPARE(proxy.perdidas(), 1);
                sucesso = r.ok;
                resposta = r ? r->aviso : r.texto();
                principal = QSqlDatabase();
            }
            remove(nome);
            remove(nome + QStringLiteral("_principal"));
        }
        for (int i = 0; i < 100 && ::kill(pid_t(processo), 0) == 0; ++i)
            QThread::msleep(100);
        // Every node that is up, then the one that rejoins: the same, both or neither.
        QList<Fechado> vistos;
        for (int no : {1, 2, 0}) {
            if (no == 0)
                QVERIFY(controla(QStringLiteral("reinicia"), 1));
            const QString nome = QStringLiteral("galera_verifica%1").arg(no);
            {
                QSqlDatabase db = liga(nos.at(no), nome, kBase);
                QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
                const ResultadoDe<Fechado> f = fechado(db, data);
                OVINTRA_VERIFICA(f);
                vistos << *f;
            }
            remove(nome);
        }
        const Fechado& f = vistos.first();
        const bool guardado = f.cabecalhos > 0;
        const QString caso = QStringLiteral("round %1 (killed %2 the COMMIT went, %3 ms, %4): ")
                                 .arg(ronda)
                                 .arg(antes ? "before" : "after")
                                 .arg(pausaMs)
                                 .arg(direto ? "the desk on the dead node" : "the desk sent to the second node");
        QVERIFY2(guardado == (f.fecho == std::optional<QDate>(data)), qPrintable(caso + QStringLiteral("closing and date apart")));
        if (guardado) {
            QVERIFY2(f.cabecalhos == 1 && f.linhas == 1 && f.quantidade == -double(kVendas),
                     qPrintable(caso + QStringLiteral("closing stored in part")));
        }
        for (const Fechado& o : vistos) {
            QVERIFY2(o.cabecalhos == f.cabecalhos && o.linhas == f.linhas && o.fecho == f.fecho && o.vendas == kVendas,
                     qPrintable(caso + QStringLiteral("nodes differ")));
        }
        // The answer is what the cluster holds; "not known yet" would say that no node of the
        // cluster's new view could be reached, while two are up.
        respostas << QStringLiteral("%1%2%3").arg(antes ? "antes" : "depois").arg(antes ? QString() : QStringLiteral("+%1ms").arg(pausaMs))
                         .arg(direto ? QStringLiteral("/directo:") : QStringLiteral("/proxy:"))
                     + (sucesso ? QStringLiteral("gravado") : resposta == EncerramentoStock::textoEncerramentoNaoGravadoAposPerda(data)
                                                                 ? QStringLiteral("não gravado")
                                                                 : QStringLiteral("outra"));
        if (sucesso) {
            QVERIFY2(guardado, qPrintable(caso + QStringLiteral("told stored, not stored")));
            QCOMPARE(resposta, EncerramentoStock::textoEncerramentoGravadoAposPerda(data));
            ++gravados;
        } else {
            QVERIFY2(resposta == EncerramentoStock::textoEncerramentoNaoGravadoAposPerda(data), qPrintable(caso + resposta));
            QVERIFY2(!guardado, qPrintable(caso + QStringLiteral("told not stored, stored")));
            ++naoGravados;
        }
    }
    qInfo("%s keys: told stored %d, not stored %d; %s", guid ? "GUID" : "number", gravados, naoGravados,
          qPrintable(respostas.join(QStringLiteral(", "))));
}

} // namespace testegalera
