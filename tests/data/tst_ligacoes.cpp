// The company connection's health and the commits in doubt: an idle connection that the server
// dropped is opened again by the next statement, a server out of reach gives one message in
// Portuguese naming it (and the connection comes back with the server); a save whose COMMIT
// answer a proxy drops looks its save mark up on the next connection and tells, for numbered
// and GUID keys, new and stored documents, whether it was stored and under which number, or
// keeps the document until the server is back; a note too long for its column is refused with
// a message before any statement and the next save works. On MariaDB (the note also on SQLite).
// OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"
#include "GravacaoMovimentoTeste.h"

#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/Validacao.h"
#include "support/OutraSecretaria.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlError>

namespace tst_ligacoes {

using namespace testedocs;
using testsupport::ProxyTcp;

namespace {

constexpr int kTipo = 360;
const QDate kData(2024, 3, 5);

ModBD::DocumentoAGravar novo(bool guid)
{
    ModBD::DocumentoAGravar d;
    d.iTipoDoc = kTipo;
    d.dData = kData;
    d.bChavesGuid = guid;
    return d;
}

int porta(const QSqlDatabase& db)
{
    return db.port() > 0 ? db.port() : 3306;
}

} // namespace

class TstLigacoes : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The server ends an idle desk's session: the next read and the next save work, on the
    // connection opened again with the session's settings. A server out of reach: the read
    // fails with the message naming the server, never an empty one, the save keeps nothing;
    // when the server is back, both work again without opening the company again.
    void ligacaoReaberta()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("A"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        testsupport::OutraSecretaria administrador(QStringLiteral("administrador"));
        QVERIFY2(administrador.aberta(), qPrintable(administrador.erro()));
        QSqlDatabase adm = administrador.bd();
        ProxyTcp proxy(db.hostName(), porta(db));
        QVERIFY(passaPeloProxy(db, proxy));

        // Killed while idle: the next read runs on a new session with the program's lock wait.
        const qint64 antes = valor(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        OVINTRA_EXECUTA(adm, QStringLiteral("KILL CONNECTION ?"), {antes});
        const ResultadoDe<QString> p = ModBD::LeParametro(QStringLiteral("nenhum"));
        OVINTRA_VERIFICA(p);
        QVERIFY(valor(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() != antes);
        QCOMPARE(valor(db, QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout")).toInt(), 2);

        // Out of reach: one message naming the server, for a read and for a save.
        proxy.defineModo(ProxyTcp::Modo::Recusa);
        const QString servidor = QStringLiteral("\"%1:%2\"").arg(db.hostName()).arg(proxy.porta());
        for (int i = 0; i < 2; ++i) {
            QSqlQuery q(db);
            QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"), {}));
            const Resultado r = ModBD::falhaDe(q, db);
            QVERIFY(r.ligacaoPerdida());
            QCOMPARE(r.texto(), ModBD::textoServidorInacessivel(db));
            QVERIFY2(r.texto().contains(servidor), qPrintable(r.texto()));
        }
        QVERIFY(ModBD::empresaAberta());   // still the company: nothing goes to the main database
        ModBD::DocumentoAGravar d = novo(false);
        ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
        QVERIFY(!g && g.ligacaoPerdida());
        QCOMPARE(g.texto(), ModBD::textoLigacaoPerdida(db));
        QCOMPARE(conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);

        // Back: the desk goes on as it was.
        proxy.defineModo(ProxyTcp::Modo::Passa);
        {
            QSqlQuery q(db);
            QVERIFY(ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"), {}) && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
        QVERIFY2(g, qPrintable(g.texto()));
        QCOMPARE(d.sNumero, QStringLiteral("2024000001"));
        QCOMPARE(conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 1);
    }

    // The connection goes at COMMIT. The answer lost after the commit was made: the save mark is
    // found, the document counts as stored with its number (stored once). The COMMIT lost before
    // the server got it: not found, nothing stored, and the next save stores it with the same
    // number. The server out of reach after the answer was lost: unknown, the document keeps its
    // mark, and its next save, once the server is back, finds it stored instead of storing it
    // again. For numbered and GUID keys, and for the change of a stored document.
    void confirmacaoPerdida_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("existente");
        QTest::addColumn<int>("modo");
        QTest::addColumn<int>("desfecho");
        const int resposta = int(ProxyTcp::Modo::PerdeResposta);
        const int confirmacao = int(ProxyTcp::Modo::PerdeConfirmacao);
        const int gravado = int(ModBD::DesfechoConfirmacao::Gravado);
        const int naoGravado = int(ModBD::DesfechoConfirmacao::NaoGravado);
        const int desconhecido = int(ModBD::DesfechoConfirmacao::Desconhecido);
        for (const bool guid : {false, true}) {
            const QString k = guid ? QStringLiteral("guid/") : QStringLiteral("numerada/");
            QTest::newRow(qPrintable(k + QStringLiteral("gravado"))) << guid << false << resposta << gravado;
            QTest::newRow(qPrintable(k + QStringLiteral("não gravado"))) << guid << false << confirmacao << naoGravado;
            QTest::newRow(qPrintable(k + QStringLiteral("desconhecido"))) << guid << false << resposta << desconhecido;
        }
        QTest::newRow("existente/gravado") << false << true << resposta << gravado;
        QTest::newRow("existente/não gravado") << true << true << confirmacao << naoGravado;
        QTest::newRow("existente/desconhecido") << false << true << resposta << desconhecido;
    }
    void confirmacaoPerdida()
    {
        QFETCH(bool, guid);
        QFETCH(bool, existente);
        QFETCH(int, modo);
        QFETCH(int, desfecho);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("A"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        testsupport::OutraSecretaria administrador(QStringLiteral("administrador"));
        QVERIFY2(administrador.aberta(), qPrintable(administrador.erro()));
        QSqlDatabase adm = administrador.bd();
        ProxyTcp proxy(db.hostName(), porta(db));
        QVERIFY(passaPeloProxy(db, proxy));

        ModBD::DocumentoAGravar d = novo(guid);
        if (existente) {
            const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
            QVERIFY2(g, qPrintable(g.texto()));
        }
        const QVariant chaveAntes = d.vChave;
        Cabecalho c;
        c.dblTotal = 500;
        int escritas = 0;
        const ModBD::EscritorDocumento escreve = [&](QSqlDatabase bd, const QVariant& chave, const QString& numero) {
            ++escritas;
            return escritor(kTipo, kData, c, !existente)(bd, chave, numero);
        };
        const auto esperado = ModBD::DesfechoConfirmacao(desfecho);
        proxy.defineModo(ProxyTcp::Modo(modo),
                         esperado == ModBD::DesfechoConfirmacao::Desconhecido ? ProxyTcp::Modo::Recusa : ProxyTcp::Modo::Passa);
        bool perguntado = false;
        ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escreve, [&](const ModBD::ResultadoGravacao&) {
            perguntado = true;
            return true;
        });
        QCOMPARE(proxy.perdidas(), 1);
        QCOMPARE(escritas, 1);
        QVERIFY(!perguntado);   // never a blind Retry
        QCOMPARE(g.confirmacao, esperado);
        const QString total = QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = ?");
        switch (esperado) {
        case ModBD::DesfechoConfirmacao::Gravado:
            QVERIFY2(g, qPrintable(g.texto()));
            QCOMPARE(g.texto(), ModBD::textoGravadoAposPerda(QStringLiteral("2024000001")));
            QVERIFY(g.texto().contains(QString::fromUtf8("foi gravado com o n.º 2024000001")));
            QCOMPARE(d.sNumero, QStringLiteral("2024000001"));
            QVERIFY(d.sGravacaoPendente.isEmpty());
            QCOMPARE(valor(adm, total, {d.vChave}).toDouble(), 500.0);
            if (existente)
                QCOMPARE(d.vChave, chaveAntes);
            break;
        case ModBD::DesfechoConfirmacao::NaoGravado:
            QVERIFY(!g);
            QCOMPARE(g.texto(), ModBD::kTextoNaoGravadoAposPerda);
            QVERIFY(g.texto().contains(QString::fromUtf8("não foi gravado")));
            QCOMPARE(d.vChave, chaveAntes);
            QVERIFY(d.sGravacaoPendente.isEmpty());
            // Saved again, it is stored once, with the number it would have had.
            g = ModBD::GravaDocumento(db, d, escreve);
            QVERIFY2(g, qPrintable(g.texto()));
            QCOMPARE(d.sNumero, QStringLiteral("2024000001"));
            QCOMPARE(valor(adm, total, {d.vChave}).toDouble(), 500.0);
            break;
        case ModBD::DesfechoConfirmacao::Desconhecido:
            QVERIFY(!g && g.ligacaoPerdida());
            QCOMPARE(g.texto(), ModBD::textoConfirmacaoDesconhecida(db));
            QVERIFY(!d.sGravacaoPendente.isEmpty());
            QCOMPARE(d.vChave, chaveAntes);
            // Still out of reach: still unknown, the mark kept.
            g = ModBD::GravaDocumento(db, d, escreve);
            QCOMPARE(g.confirmacao, ModBD::DesfechoConfirmacao::Desconhecido);
            QVERIFY(!d.sGravacaoPendente.isEmpty());
            // Back: the mark is found, and the document is not written again.
            proxy.defineModo(ProxyTcp::Modo::Passa);
            g = ModBD::GravaDocumento(db, d, escreve);
            QVERIFY2(g, qPrintable(g.texto()));
            QCOMPARE(g.confirmacao, ModBD::DesfechoConfirmacao::Gravado);
            QCOMPARE(g.texto(), ModBD::textoGravadoAposPerda(QStringLiteral("2024000001")));
            QCOMPARE(escritas, 1);
            QCOMPARE(d.sNumero, QStringLiteral("2024000001"));
            QVERIFY(d.sGravacaoPendente.isEmpty());
            if (existente)
                QCOMPARE(d.vChave, chaveAntes);
            QCOMPARE(valor(adm, total, {d.vChave}).toDouble(), 500.0);
            break;
        case ModBD::DesfechoConfirmacao::Nenhum:
            QFAIL("no outcome");
        }
        QCOMPARE(conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 1);
        QCOMPARE(conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 1);
        QCOMPARE(valor(adm, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = ?"), {kTipo}).toLongLong(), 2024000001);
    }

    // A note of 10 MB of quotes (20 MB escaped, past the server's packet size) is refused by
    // the save with a message naming the field, before any statement: nothing stored, and the
    // next save of the same document works. A statement past the packet size that no check
    // caught is refused without sending it, and the connection stays.
    void notaLonga_data() { testsupport::linhasTiposBD(); }
    void notaLonga()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        Movimentos::DocumentoMovimento d;
        testegravacao::preparaFactura(d);
        d.cabecalho.sObs = QString(10 * 1024 * 1024, QLatin1Char('\''));
        Movimentos::ContextoGravacao c;
        c.iCodUtil = 1;
        c.pergunta = [](const Prompt::Mensagem&) { return true; };
        bool perguntado = false;
        c.repete = [&](const ModBD::ResultadoGravacao&) { return perguntado = true, false; };
        Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, c);
        QVERIFY(r.recusado());
        QVERIFY(!perguntado);   // a refusal with its message, never a question to run it again
        QVERIFY2(r.recusa->texto.startsWith(QString::fromUtf8("O texto do campo \"Observações\" é demasiado longo: tem "
                                                              "10485760 caracteres")),
                 qPrintable(r.recusa->texto.left(200)));
        QVERIFY(d.novo());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);

        d.cabecalho.sObs = QString(Validacao::kMaximoTextoLongo, QLatin1Char('\''));
        r = Movimentos::gravaMovimento(db, d, c);
        OVINTRA_VERIFICA(r);
        QVERIFY(!r.recusado());
        QCOMPARE(valor(db, QStringLiteral("SELECT Obs FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}).toString(),
                 d.cabecalho.sObs);

        if (tipo == QLatin1String("mariadb")) {
            const qint64 sessao = valor(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            QSqlQuery q(db);
            QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT LENGTH(?)"), {QString(10 * 1024 * 1024, QLatin1Char('\''))}));
            const Resultado f = ModBD::falhaDe(q, db);
            QCOMPARE(f.codigo, QStringLiteral("1153"));
            QVERIFY2(f.texto().contains(QString::fromUtf8("demasiado longos")), qPrintable(f.texto()));
            QCOMPARE(valor(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong(), sessao);
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstLigacoes)

} // namespace tst_ligacoes
#include "tst_ligacoes.moc"
