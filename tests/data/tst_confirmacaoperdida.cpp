// A write whose connection goes at its commit, on a MariaDB server (testecorte): each write with
// an answer after its commit, whose COMMIT passes with its answer before the connection is cut
// for good, is told stored, the program going on, and the desk's next statement says that the
// server cannot be reached; each write with a run mark whose COMMIT is lost with its connection
// (its answer lost, it lost, or held by the network and let through later, or the server out of
// reach after it) is told what the database holds, "not stored" only once the lost session can
// commit no more; each answer a COMMIT can get in place of its OK is told true against what is
// stored, and a write saved again is never stored twice; a server started again before the
// look-up never has another client's session taken for the lost one. The one guard of a
// session's settings puts them back on every path.
// OVINTRA_USES_MARIADB
#include "CorteConfirmacaoTeste.h"

#include "GuiasTeste.h"
#include "TesourariaTeste.h"

#include "data/ConfirmacaoPerdida.h"
#include "data/DialectoLeituraCausal.h"
#include "data/SaudeLigacao.h"
#include "data/administracao/Login.h"
#include "data/administracao/Permissoes.h"
#include "data/administracao/TabelasAuxiliares.h"
#include "data/administracao/Utilizadores.h"
#include "data/artigos/Artigos.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/Avencas.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/documentos/Transformacao.h"
#include "data/regras/EstadoDocumento.h"
#include "support/ServidorDiscoPequeno.h"
#include "support/Suites.h"

#include <QRegularExpression>

namespace tst_confirmacaoperdida {

using testecorte::Resposta;
using testetesouraria::ComTesouraria;

// The main database's users with user 77 (an operator named nome) added, as the users' window
// would save them.
ResultadoDe<QList<Tivorn::Utilizador>> comUtilizador77(QSqlDatabase principal, const QString& nome)
{
    ResultadoDe<QList<Tivorn::Utilizador>> lista = Tivorn::listaUtilizadores(principal);
    if (!lista)
        return lista;
    Tivorn::Utilizador novo;
    novo.codigo = 77;
    novo.nome = nome;
    novo.perfil = QStringLiteral("OPERA1");
    lista->append(novo);
    return lista;
}

// The treasury's movements, as another desk counts them.
QString contaMovimentos(const QSqlDatabase& tes)
{
    return QStringLiteral("SELECT COUNT(*) FROM %1.movs").arg(Dialecto::citaIdentificador(Dialecto::TipoBD::MySQL, tes.databaseName()));
}

class TstConfirmacaoPerdida : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void corteAposConfirmacao_data() { testecorte::linhasCorte(); }
    void corteAposConfirmacao()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::corta(testecorte::Escrita(escrita), guid);
    }

    // The one guard of a setting a write puts on its session (Dialecto::DefinicaoSessao) puts it
    // back on every path: a statement failing under it; a guard of the same setting inside it
    // (which does nothing) or of another value (whose own is put back first); the connection lost
    // under it and opened again by the next statement (a fresh session: nothing to put back); the
    // connection lost as it goes, so that the setting cannot be put back (the connection is then
    // opened again by the next statement, a fresh session).
    void definicaoSessao_data()
    {
        QTest::addColumn<QString>("caso");
        for (const char* c : {"falha por dentro", "a mesma por dentro", "outra por dentro", "ligação perdida por dentro",
                              "ligação perdida ao repor"})
            QTest::newRow(c) << QString::fromUtf8(c);
    }
    void definicaoSessao()
    {
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::OutraSecretaria outra(QStringLiteral("mata_sessao"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        const auto valor = [&] {
            QSqlQuery q(db);
            return ModBD::corre(q, QStringLiteral("SELECT @@SESSION.wsrep_sync_wait"), {}) && q.next() ? q.value(0).toInt() : -1;
        };
        const auto sessao = [&] { return testsupport::valor(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong(); };
        const QString v = QStringLiteral("wsrep_sync_wait");
        const qint64 antes = sessao();
        QCOMPARE(valor(), 0);
        {
            const Dialecto::DefinicaoSessao g(db, v, QStringLiteral("1"));
            OVINTRA_VERIFICA(g.falha());
            QCOMPARE(valor(), 1);
            if (caso == QLatin1String("falha por dentro")) {
                QSqlQuery q(db);
                QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT * FROM tabela_que_nao_ha"), {}));
            } else if (caso == QLatin1String("a mesma por dentro")) {
                { const Dialecto::DefinicaoSessao dentro(db, v, QStringLiteral("1")); }
                QCOMPARE(valor(), 1);
            } else if (caso == QLatin1String("outra por dentro")) {
                {
                    const Dialecto::DefinicaoSessao dentro(db, v, QStringLiteral("2"));
                    QCOMPARE(valor(), 2);
                }
                QCOMPARE(valor(), 1);
            } else if (caso == QString::fromUtf8("ligação perdida por dentro")) {
                OVINTRA_EXECUTA(outra.bd(), QStringLiteral("KILL CONNECTION ?"), {antes});
                QCOMPARE(valor(), 0);
            } else {
                OVINTRA_EXECUTA(outra.bd(), QStringLiteral("KILL CONNECTION ?"), {antes});
            }
        }
        QCOMPARE(valor(), 0);
        QCOMPARE(sessao() != antes, caso.startsWith(QString::fromUtf8("ligação perdida")));
        // A guard on the session as it is now sets it again.
        {
            const Dialecto::DefinicaoSessao g(db, v, QStringLiteral("1"));
            QCOMPARE(valor(), 1);
        }
        QCOMPARE(valor(), 0);
    }

    // The writes that save documents in a run of their own (a transformation, an integration of
    // delivery notes, a billing of recurring fees), each document through the save unit, whose
    // COMMIT is lost with its connection: its answer lost with the server still there (the
    // document stored, told so, counted); its answer lost and the server out of reach
    // afterwards (stored, and the run may only say that it is not known yet: never that nothing
    // was stored); or its answer heard and the connection cut for good after it (stored and
    // counted, the program going on). After the server is gone, no statement of the run reaches
    // the driver of a connection that could not be opened again.
    void loteConfirmacaoIncerta_data()
    {
        QTest::addColumn<QString>("escrita");
        QTest::addColumn<int>("perda");   // 0 its answer lost, 1 and the server out of reach, 2 cut after its answer,
                                           // 3 the COMMIT itself lost (the server rolls back)
        QTest::addColumn<bool>("guid");
        const char* const perdas[] = {"resposta perdida", "sem servidor", "corte após a resposta", "confirmação perdida"};
        for (const char* e : {"transformação", "integração", "avenças"})
            for (int perda = 0; perda < 4; ++perda)
                for (const bool guid : {false, true})
                    QTest::newRow(qPrintable(QString::fromUtf8(e) + QLatin1Char('/') + QString::fromUtf8(perdas[perda])
                                             + QLatin1Char('/') + testecorte::chaves(guid)))
                        << QString::fromUtf8(e) << perda << guid;
    }
    void loteConfirmacaoIncerta()
    {
        QFETCH(QString, escrita);
        QFETCH(int, perda);
        QFETCH(bool, guid);
        const bool semServidor = perda == 1;
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("database not open")));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(testeguias::preparaTerceirosArtigos(db));
        int tipoFeito = testeguias::kFactura;
        std::function<std::pair<int, QStringList>()> corre;
        QVariant origem;
        if (escrita == QString::fromUtf8("avenças")) {
            Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), 4, QStringLiteral("Delta"));
            f.contribuinte = QStringLiteral("500000000");
            f.avenca.periodo = Avencas::Mensal;
            f.avenca.valor = 10;
            f.avenca.artigo = QStringLiteral("A1");
            QVERIFY(testsupport::gravaTerceiro(db, f));
            corre = [&] {
                Avencas::Escolhas e;
                e.dData = QDate(2024, 3, 15);
                e.iTipoAvenca = Avencas::Mensal;
                e.iTipoDoc = testeguias::kFactura;
                e.sTipoTer = QStringLiteral("CLI");
                e.lDoCliente = 4;
                e.lAoCliente = 4;
                Avencas::Contexto c;
                c.iCodUtil = 1;
                c.bChavesGuid = guid;
                c.dtAgora = QDateTime(e.dData, QTime(9, 30));
                const Avencas::ResultadoGeracao r = Avencas::gera(db, e, c);
                QStringList t = r.registo;
                if (!r)
                    t << r.mensagem;
                return std::pair<int, QStringList>(int(r.documentos.size()), t);
            };
        } else {
            testsupport::DocumentoTeste n = testeguias::nota(
                3, QDate(2024, 3, 7), {testsupport::LinhaDocumentoTeste{QStringLiteral("B2"), QStringLiteral("Anilha"), 5, 4, 6}}, guid);
            QVERIFY(testsupport::gravaDocumento(db, n));
            origem = n.chave;
            if (escrita == QString::fromUtf8("transformação")) {
                corre = [&] {
                    Transformacao::Escolhas e;
                    e.iTipoOrigem = testeguias::kGuia;
                    e.iTipoDestino = testeguias::kFactura;
                    e.dDe = QDate(2024, 3, 1);
                    e.dAte = QDate(2024, 3, 31);
                    Transformacao::Contexto c;
                    c.dDataTrabalho = QDate(2024, 4, 15);
                    c.iCodUtil = 1;
                    c.bChavesGuid = guid;
                    c.dtAgora = QDateTime(c.dDataTrabalho, QTime(18, 0));
                    const Transformacao::ResultadoTransformacao r = Transformacao::transforma(db, {origem}, e, c);
                    QStringList t = r.registo;
                    if (!r)
                        t << r.mensagem;
                    return std::pair<int, QStringList>(r.iDocumentos, t);
                };
            } else {
                corre = [&] {
                    IntegracaoGuias::Escolhas e = testeguias::escolhas(IntegracaoGuias::Modo::Global);
                    e.lDoTerceiro = 3;
                    e.lAoTerceiro = 3;
                    const IntegracaoGuias::ResultadoIntegracao r = IntegracaoGuias::integra(db, e, testeguias::contexto(guid));
                    QStringList t = r.registo;
                    if (!r)
                        t << r.mensagem;
                    return std::pair<int, QStringList>(r.iDocumentos, t);
                };
            }
        }
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_lote"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        using Modo = testsupport::ProxyTcp::Modo;
        proxy.defineModo(perda == 3   ? Modo::PerdeConfirmacao
                         : perda == 2 ? Modo::CortaAposResposta
                                      : Modo::PerdeResposta,
                         perda == 0 || perda == 3 ? Modo::Passa : Modo::Recusa);
        const auto [feitos, texto] = corre();
        QVERIFY2(proxy.perdidas() == 1, qPrintable(texto.join(QLatin1Char('\n'))));
        if (perda == 3) {
            // Rolled back and found not stored: told so, in the words of a run, which holds no
            // window with the document to save again.
            const QString dito = texto.join(QLatin1Char('\n'));
            QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {tipoFeito}), 0);
            QVERIFY2(feitos == 0, qPrintable(dito));
            QVERIFY2(!dito.contains(ModBD::textoConfirmacaoDesconhecida(db).simplified().left(60)), qPrintable(dito));
            QVERIFY2(!dito.contains(QStringLiteral("nesta janela")), qPrintable(dito));
            return;
        }
        // The COMMIT reached the server: the document is stored (and, its answer heard, told so).
        QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {tipoFeito}), 1);
        const QString dito = texto.join(QLatin1Char('\n'));
        if (!semServidor) {
            QVERIFY2(feitos == 1, qPrintable(dito));
            return;
        }
        // Stored, with the server out of reach: not known yet, never "nothing was stored".
        QVERIFY2(!dito.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive), qPrintable(dito));
        QVERIFY2(dito.contains(ModBD::textoConfirmacaoDesconhecida(db).simplified().left(60)), qPrintable(dito));
    }

    // A save told "not known yet" says that saving again looks first whether it was stored and
    // never stores it twice: the write as the desk keeps it (its window's values, and what the
    // save gave back), saved again once the server is back, is stored once and told stored. A
    // receipt and a settlement document, each of part of an invoice's open amount.
    void gravaDeNovoAposIncerta_data()
    {
        QTest::addColumn<int>("escrita");
        QTest::addColumn<bool>("guid");
        for (const testecorte::Escrita e : {testecorte::Escrita::Recibo, testecorte::Escrita::Liquidacao})
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QString::fromUtf8(testecorte::nome(e)) + QLatin1Char('/') + testecorte::chaves(guid)))
                    << int(e) << guid;
    }
    void gravaDeNovoAposIncerta()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        const testecorte::Escrita e = testecorte::Escrita(escrita);
        testecorte::Cena cena(e, guid);
        QVERIFY(cena.pronta());
        QSqlDatabase db = cena.bd();
        const ResultadoDe<QList<Recibos::ItemPendente>> p = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
        QVERIFY(p && p->size() == 1);
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_repete"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta, testsupport::ProxyTcp::Modo::Recusa);
        int tipo = 0;
        std::function<Resposta()> grava;
        Recibos::ReciboAGravar recibo;
        Liquidacoes::LiquidacaoAGravar liquidacao;
        if (e == testecorte::Escrita::Recibo) {
            tipo = testerec::kRecibo;
            Recibos::LinhaRecibo l = Recibos::linhaDeItem(p->first());
            recibo = testerec::recibo(1, {l});
            recibo.bChavesGuid = guid;
            grava = [&] {
                const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, QSqlDatabase(), recibo);
                return Resposta{g.ok, g.texto()};
            };
        } else {
            tipo = testeliq::kLiquidacao;
            Liquidacoes::LinhaLiquidacao l = Liquidacoes::linhaDeItem(p->first());
            l.dblCredito = 40;
            liquidacao = testeliq::documento({l});
            liquidacao.bChavesGuid = guid;
            grava = [&] {
                const Liquidacoes::ResultadoLiquidacao g = Liquidacoes::gravaLiquidacao(db, liquidacao);
                return Resposta{g.ok, g.texto()};
            };
        }
        const auto cabecalhos = [&] {
            return testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {tipo});
        };
        const Resposta primeira = grava();
        QVERIFY(proxy.perdidas() == 1);
        QVERIFY(!primeira.ok);
        QCOMPARE(primeira.texto, ModBD::textoConfirmacaoDesconhecida(db));
        QCOMPARE(cabecalhos(), 1);
        // The server back: saved again, as the message advises.
        proxy.defineModo(testsupport::ProxyTcp::Modo::Passa);
        const Resposta segunda = grava();
        QVERIFY2(segunda.ok, qPrintable(segunda.texto));
        QCOMPARE(cabecalhos(), 1);
    }

    // The writes with their own transaction and no run mark, on a desk of the program and of the
    // companion (an article's record on the company; the users' list on the main database),
    // whose COMMIT is lost with its connection, its answer lost with the server still there, or
    // answered with an error that is no certain rollback: stored, and told stored or not known
    // yet, in the program's words; never a failure in the driver's English.
    void semMarcaConfirmacaoIncerta_data()
    {
        QTest::addColumn<QString>("escrita");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("erro");
        for (const char* e : {"artigo", "utilizadores"})
            for (const bool guid : {false, true})
                for (const int erro : {0, 1180})
                    QTest::newRow(qPrintable(QString::fromUtf8(e) + QLatin1Char('/') + testecorte::chaves(guid)
                                             + (erro ? QStringLiteral("/erro %1").arg(erro) : QStringLiteral("/resposta perdida"))))
                        << QString::fromUtf8(e) << guid << erro;
    }
    void semMarcaConfirmacaoIncerta()
    {
        QFETCH(QString, escrita);
        QFETCH(bool, guid);
        QFETCH(int, erro);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid);
        QVERIFY(empresa.aberta());
        const bool artigo = escrita == QLatin1String("artigo");
        QSqlDatabase db = artigo ? empresa.bd() : empresa.principal();
        QVERIFY(testsupport::defineAdministrador(empresa.principal(), testecorte::kSenha));
        const ResultadoDe<QList<Tivorn::Utilizador>> lista = comUtilizador77(empresa.principal(), QStringLiteral("Corte"));
        OVINTRA_VERIFICA(lista);
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_sem_marca"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        // The answer lost, or an error in its place (the COMMIT made).
        proxy.defineResposta(erro, QStringLiteral("HY000"), testecorte::kTextoMotor, false);
        proxy.defineModo(erro ? testsupport::ProxyTcp::Modo::TrocaResposta : testsupport::ProxyTcp::Modo::PerdeResposta);
        Resultado r;
        if (artigo) {
            Artigos::Gravacao g;
            g.artigo = testsupport::artigo(QStringLiteral("Z9"), QStringLiteral("Cortado"));
            g.hoje = QDate(2024, 3, 1);
            r = Artigos::grava(db, g);
        } else {
            r = Tivorn::gravaUtilizadores(db, *lista);
        }
        QVERIFY(proxy.perdidas() == 1);
        const QString onde = artigo ? QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'Z9'")
                                    : QStringLiteral("SELECT COUNT(*) FROM %1.mainutilizadores WHERE UTILCOD = 77")
                                          .arg(Dialecto::citaIdentificador(Dialecto::TipoBD::MySQL, db.databaseName()));
        QCOMPARE(testsupport::conta(outra.bd(), onde), 1);
        QVERIFY2(r.ok
                     || r.mensagem
                            == ModBD::textoOperacaoPorConfirmar(db, erro ? ModBD::CausaDuvida::Erro : ModBD::CausaDuvida::LigacaoPerdida),
                 qPrintable(r.mensagem));
    }

    // A write over two databases, each in a transaction of its own, whose second database's
    // COMMIT is lost with its answer, the server still there: a user's rights (the company's
    // part, then the main database's company bars), a receipt with its treasury movement (the
    // receipt, then the movement on the treasury's database) and an invoice saved in the editor
    // with its movement, as the editor tells it. Both parts are stored, and the
    // answer is stored or not known yet; never that the second part was not stored.
    void duasBasesConfirmacaoIncerta_data()
    {
        QTest::addColumn<QString>("escrita");
        QTest::addColumn<bool>("guid");
        for (const char* e : {"permissões", "recibo com tesouraria", "documento com tesouraria", "recibo anulado com tesouraria"})
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QString::fromUtf8(e) + QLatin1Char('/') + testecorte::chaves(guid)))
                    << QString::fromUtf8(e) << guid;
    }
    void duasBasesConfirmacaoIncerta()
    {
        QFETCH(QString, escrita);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase principal = empresa.principal();
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_duas_bases"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        const auto naBase = [](const QSqlDatabase& base, const QString& tabela) {
            return Dialecto::citaIdentificador(Dialecto::TipoBD::MySQL, base.databaseName()) + QLatin1Char('.') + tabela;
        };
        // What the write answered of its second part (empty: nothing to tell), and the text that
        // would say that part was not stored.
        QString dito;
        QString negacao;
        std::optional<testsupport::ProxyTcp> proxy;
        if (escrita == QString::fromUtf8("permissões")) {
            QVERIFY(testsupport::defineAdministrador(principal, testecorte::kSenha));
            const ResultadoDe<QList<Tivorn::Utilizador>> lista = comUtilizador77(principal, QStringLiteral("Barrado"));
            OVINTRA_VERIFICA(lista);
            OVINTRA_VERIFICA(Tivorn::gravaUtilizadores(principal, *lista));
            Administracao::Permissoes p;
            p.tiposOcultos = {1};
            p.empresasBarradas = {1};
            proxy.emplace(principal.hostName(), testecorte::porta(principal));
            QVERIFY(testsupport::passaPeloProxy(principal, *proxy));
            proxy->defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
            const Resultado r = Administracao::gravaPermissoes(principal, db, testecorte::kSenha, 77, p);
            QVERIFY2(proxy->perdidas() == 1, qPrintable(r.mensagem));
            QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 77 AND Doc = 1")), 1);
            QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE aplica = 1 AND util = 77")
                                                        .arg(naBase(principal, QStringLiteral("permiemp")))),
                     1);
            // Stored, or not known yet.
            QVERIFY2(r.ok || (r.porConfirmar() && r.mensagem.contains(ModBD::textoOperacaoPorConfirmar(principal))),
                     qPrintable(r.mensagem));
            dito = r.ok ? QString() : r.mensagem;
            negacao = QString::fromUtf8("as das empresas não");
        } else if (escrita == QString::fromUtf8("documento com tesouraria")) {
            // An invoice paid into an account, saved in the editor: its movement is written once
            // the invoice is stored, and the editor words what that write answers.
            QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
            QVERIFY(tes.isOpen());
            Movimentos::DocumentoMovimento d;
            testetesouraria::factura(db, d);
            const Movimentos::ResultadoGravacaoMovimento g =
                Movimentos::gravaMovimento(db, d, testetesouraria::contextoComTesouraria(guid));
            QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
            proxy.emplace(tes.hostName(), testecorte::porta(tes));
            QVERIFY(testsupport::passaPeloProxy(tes, *proxy));
            proxy->defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
            const ResultadoDe<std::optional<qint64>> n = Movimentos::completaTesourariaPendente(db, tes, d.vChave);
            QVERIFY2(proxy->perdidas() == 1, qPrintable(n.texto()));
            QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(naBase(tes, QStringLiteral("movs")))),
                     1);
            // Stored, or not known yet.
            QVERIFY2(n || n.porConfirmar(), qPrintable(n.texto()));
            dito = n ? QString() : Movimentos::textoFalhaTesouraria(d.cabecalho.sNumero, n);
            negacao = QString::fromUtf8("não foi possível gravar o seu movimento");
        } else if (escrita == QString::fromUtf8("recibo anulado com tesouraria")) {
            // A receipt with its movement, cancelled: the company's part, then the movement's
            // removal on the treasury's database, whose COMMIT is lost with its answer.
            QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
            QVERIFY(tes.isOpen());
            std::optional<Recibos::ReciboAGravar> daFactura = testerec::reciboComTesouraria(db, guid);
            QVERIFY(daFactura);
            Recibos::ReciboAGravar& r = *daFactura;
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
            OVINTRA_VERIFICA(g);
            QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
            QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(naBase(tes, QStringLiteral("movs")))),
                     1);
            const Recibos::PedidoEliminacao p = testerec::eliminacaoDe(r);
            proxy.emplace(tes.hostName(), testecorte::porta(tes));
            QVERIFY(testsupport::passaPeloProxy(tes, *proxy));
            proxy->defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
            const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, tes, p, [] { return true; });
            QVERIFY2(proxy->perdidas() == 1, qPrintable(e.texto() + e.sAvisoTesouraria));
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
            // The movement is gone from the treasury's database.
            QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(naBase(tes, QStringLiteral("movs")))),
                     0);
            dito = e.sAvisoTesouraria;
            negacao = QString::fromUtf8("não foi possível apagar o movimento");
        } else {
            QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
            QVERIFY(tes.isOpen());
            std::optional<Recibos::ReciboAGravar> daFactura = testerec::reciboComTesouraria(db, guid);
            QVERIFY(daFactura);
            Recibos::ReciboAGravar& r = *daFactura;
            proxy.emplace(tes.hostName(), testecorte::porta(tes));
            QVERIFY(testsupport::passaPeloProxy(tes, *proxy));
            proxy->defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
            QVERIFY2(proxy->perdidas() == 1, qPrintable(g.texto() + g.sAvisoTesouraria));
            // The receipt is stored, and told so; its movement is stored on the treasury's database.
            OVINTRA_VERIFICA(g);
            QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"),
                                        {testerec::kRecibo}),
                     1);
            QCOMPARE(testsupport::conta(outra.bd(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(naBase(tes, QStringLiteral("movs")))),
                     1);
            dito = g.sAvisoTesouraria;
            negacao = QString::fromUtf8("não foi possível gravar o seu movimento");
        }
        // Never that the second part was not stored.
        QVERIFY2(!dito.contains(negacao), qPrintable(dito));
    }

    // Opening a company completes the treasury writes a save left pending (a movement on the
    // treasury's database, then its link on the company's): the movement's COMMIT, or the
    // link's, lost with its answer, the server still there. The movement is stored (and, the
    // link's lost, linked too), so what the opening tells is that it is stored or not known yet;
    // never that the movements "ainda não foram gravados" and will be stored later.
    void pendentesTesourariaIncerta_data()
    {
        QTest::addColumn<bool>("ligacao");   // the link's COMMIT lost (else the movement's)
        QTest::addColumn<bool>("guid");
        for (const bool ligacao : {false, true})
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QString::fromUtf8(ligacao ? "ligação" : "movimento") + QLatin1Char('/')
                                         + testecorte::chaves(guid)))
                    << ligacao << guid;
    }
    void pendentesTesourariaIncerta()
    {
        QFETCH(bool, ligacao);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        ComTesouraria f(QStringLiteral("mariadb"), guid);
        QVERIFY(f.aberta());
        // An invoice paid into an account, saved in the editor: its movement is left pending.
        Movimentos::DocumentoMovimento d;
        OVINTRA_VERIFICA(f.gravaFactura(d));
        QCOMPARE(testsupport::conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_pendentes"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        QVERIFY(f.perdeResposta(ligacao ? f.db : f.tes));
        // The company's opening, as the main window completes and tells them.
        const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        QVERIFY(f.proxy->perdidas() == 1);
        const QString movs = contaMovimentos(f.tes);
        QCOMPARE(testsupport::conta(outra.bd(), movs), 1);
        const QString dito = !pendentes ? pendentes.mensagem
                             : pendentes->isEmpty() ? QString()
                                                    : Movimentos::textoTesourariasPendentes(*pendentes);
        QVERIFY2(!dito.contains(QString::fromUtf8("ainda não foram gravados")), qPrintable(dito));
        QVERIFY2(dito.isEmpty() || dito.contains(QString::fromUtf8("ainda não se sabe")), qPrintable(dito));
    }

    // A pending treasury write completed at the opening whose treasury COMMIT is lost with its
    // answer: the invoice saved again without an account (its movement to go, the document not
    // cancelled), or cancelled by an older version with a save still pending (its movement to go,
    // the document cancelled). The opening tells what was being done to whom: a document never
    // said cancelled when it is not, nor said to be having its movement written when it is gone.
    void remocaoIncertaNaAbertura_data()
    {
        QTest::addColumn<bool>("anulado");
        QTest::addColumn<bool>("guid");
        for (const bool anulado : {false, true})
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QString::fromUtf8(anulado ? "anulado pela versão anterior" : "gravado sem conta")
                                         + QLatin1Char('/') + testecorte::chaves(guid)))
                    << anulado << guid;
    }
    void remocaoIncertaNaAbertura()
    {
        QFETCH(bool, anulado);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        ComTesouraria f(QStringLiteral("mariadb"), guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento d;
        OVINTRA_VERIFICA(f.gravaFactura(d));
        if (anulado) {
            // The movement made, its link refused by the company: the save stays pending.
            OVINTRA_VERIFICA(f.recusaLigacao());
            QVERIFY(!Movimentos::completaTesourariaPendente(f.db, f.tes, d.vChave));
            testsupport::executa(f.db, QStringLiteral("DROP TRIGGER morre"));
            testsupport::executa(f.db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                           .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                                 {d.vChave});
        } else {
            OVINTRA_VERIFICA(Movimentos::completaTesourariaPendente(f.db, f.tes, d.vChave));
            // Saved again with no account, the editor holding the movement's number; the
            // editor's completion never ran.
            d.vDorsa = testetesouraria::dorsacab(f.db, d.vChave);
            QVERIFY(Movimentos::numeroTesouraria(d.vDorsa) > 0);
            d.cabecalho.iConta = 0;
            OVINTRA_VERIFICA(f.grava(d));
        }
        QCOMPARE(testsupport::conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QCOMPARE(testsupport::conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);

        QVERIFY(f.perdeResposta(f.tes));
        const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        QVERIFY(f.proxy->perdidas() == 1);
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(pendentes->size(), 1);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QVERIFY2(dito.contains(QString::fromUtf8("ainda não se sabe")), qPrintable(dito));
        QVERIFY2(dito.contains(QStringLiteral("anulado")) == anulado, qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("ficou gravado")), qPrintable(dito));
    }

    // A receipt, or an invoice saved in the editor, with its treasury movement, and cancelled,
    // where one COMMIT is lost with its answer, the server still there: the cancellation's (the
    // cancellation is stored, and told so once looked up), or, before it, the movement's (the
    // movement is stored, its write left pending, told not known yet). Once the company is
    // opened again with the treasury within reach, the cancelled document has no movement in the
    // treasury: never one left there, or linked to it, with nothing to remove it.
    void anuladoSemTesouraria_data()
    {
        QTest::addColumn<bool>("recibo");
        QTest::addColumn<bool>("naAnulacao");   // the cancellation's COMMIT lost (else the movement's)
        QTest::addColumn<bool>("guid");
        for (const bool recibo : {true, false})
            for (const bool naAnulacao : {true, false})
                for (const bool guid : {false, true})
                    QTest::newRow(qPrintable(QString::fromUtf8(recibo ? "recibo" : "documento")
                                             + QString::fromUtf8(naAnulacao ? "/anulação/" : "/movimento/")
                                             + testecorte::chaves(guid)))
                        << recibo << naAnulacao << guid;
    }
    void anuladoSemTesouraria()
    {
        QFETCH(bool, recibo);
        QFETCH(bool, naAnulacao);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        ComTesouraria f(QStringLiteral("mariadb"), guid);
        QVERIFY(f.aberta());
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_anulada"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        const QString movs = contaMovimentos(f.tes);
        // The relay on the database whose COMMIT is lost, armed just before that write.
        QSqlDatabase& cortada = naAnulacao ? f.db : f.tes;
        testsupport::ProxyTcp proxy(cortada.hostName(), testecorte::porta(cortada));
        QVERIFY(testsupport::passaPeloProxy(cortada, proxy));
        const auto perde = [&](bool agora) {
            if (agora)
                proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
        };
        QVariant chave;
        QStringList dito;
        bool contada = false;   // the cancellation told stored
        if (recibo) {
            std::optional<Recibos::ReciboAGravar> daFactura = testerec::reciboComTesouraria(f.db, guid);
            QVERIFY(daFactura);
            Recibos::ReciboAGravar& r = *daFactura;
            perde(!naAnulacao);
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            OVINTRA_VERIFICA(g);
            dito << g.sAvisoTesouraria;
            chave = r.vChave;
            perde(naAnulacao);
            const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(f.db, f.tes, testerec::eliminacaoDe(r), [] { return true; });
            dito << (e.ok ? e.sAvisoTesouraria : e.texto());
            contada = e.ok;
        } else {
            Movimentos::DocumentoMovimento d;
            OVINTRA_VERIFICA(f.gravaFactura(d));
            // The editor completes the pending write after the save.
            perde(!naAnulacao);
            const ResultadoDe<std::optional<qint64>> n = Movimentos::completaTesourariaPendente(f.db, f.tes, d.vChave);
            dito << (n ? QString() : Movimentos::textoFalhaTesouraria(d.cabecalho.sNumero, n));
            chave = d.vChave;
            perde(naAnulacao);
            const Movimentos::ResultadoAnulacao a =
                Movimentos::anulaMovimento(f.db, f.tes, testegravacao::anulacaoDe(d), [] { return true; });
            dito << (a.ok ? a.sAvisoTesouraria : a.texto());
            contada = a.ok;
        }
        QVERIFY2(proxy.perdidas() == 1, qPrintable(dito.join(QStringLiteral("\n--\n"))));
        // The server still there: the cancellation is looked up and told stored.
        QVERIFY2(contada, qPrintable(dito.join(QStringLiteral("\n--\n"))));
        // The cancellation is stored.
        QVERIFY(Regras::anulado(
            testsupport::valor(outra.bd(), QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave})));
        // The company opened again, both databases within reach.
        const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        if (!pendentes)
            dito << pendentes.mensagem;
        else if (!pendentes->isEmpty())
            dito << Movimentos::textoTesourariasPendentes(*pendentes);
        QVERIFY2(testsupport::conta(outra.bd(), movs) == 0, qPrintable(dito.join(QStringLiteral("\n--\n"))));
    }

    // A connection found lost whose server stays out of reach: a write that begins its own
    // transaction on it (the transaction itself, the retry of emTransacao, the removal of a
    // treasury movement, whose first act is its transaction) opens it again first, and when that
    // fails nothing reaches the driver: no "not open" from the driver, and the failure says that
    // the server cannot be reached.
    void transacaoSemLigacao_data()
    {
        QTest::addColumn<QString>("escrita");
        for (const char* e : {"transação", "emTransacao", "movimento da tesouraria"})
            QTest::newRow(e) << QString::fromUtf8(e);
    }
    void transacaoSemLigacao()
    {
        QFETCH(QString, escrita);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("not open"), QRegularExpression::CaseInsensitiveOption));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        proxy.defineModo(testsupport::ProxyTcp::Modo::Recusa);
        {
            // A read meets the server gone, and the connection cannot be opened again.
            QSqlQuery q(db);
            QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelarm"), {}));
        }
        QVERIFY(ModBD::ligacaoMarcadaPerdida(db.driver()));
        Resultado r;
        if (escrita == QString::fromUtf8("transação")) {
            Dialecto::Transacao t(db);
            QVERIFY(!t.activa());
            r = ModBD::falhaTransacao(db, t);
        } else if (escrita == QLatin1String("emTransacao")) {
            bool correu = false;
            r = ModBD::emTransacao(db, [&](QSqlDatabase) {
                correu = true;
                return Resultado();
            });
            QVERIFY(!correu);
        } else {
            r = Movimentos::apagaMovimentoTesouraria(db, 8);
        }
        QVERIFY(!r);
        QVERIFY2(r.ligacaoPerdida(), qPrintable(r.mensagem));
    }

    // A restore whose reservation of the company (its guard's row on the main database) has its
    // COMMIT lost with its answer, the server still there: the reservation is stored, and it is
    // this restore's own. The restore goes on, or is refused in true words; never told that
    // another restore of the company is running on a desk (its own), with its row left behind
    // to refuse every restore of the company until it is taken for dead.
    void reservaRestauroIncerta_data()
    {
        QTest::addColumn<bool>("guid");
        for (const bool guid : {false, true})
            QTest::newRow(qPrintable(testecorte::chaves(guid))) << guid;
    }
    void reservaRestauroIncerta()
    {
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::Cena cena(testecorte::Escrita::Restauro, guid);
        QVERIFY(cena.pronta());
        QSqlDatabase db = cena.bd();
        testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
        proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
        const Resposta r = cena.escreve(proxy);
        QVERIFY2(proxy.perdidas() == 1, qPrintable(r.texto));
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_reserva"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        const qint64 deixadas = testsupport::conta(
            outra.bd(), QStringLiteral("SELECT COUNT(*) FROM %1.restauros WHERE EMPRESA = 7")
                            .arg(Dialecto::citaIdentificador(Dialecto::TipoBD::MySQL, ModBD::nomeBDPrincipal())));
        QVERIFY2(r.ok || !r.texto.contains(QString::fromUtf8("está a ser restaurada")),
                 qPrintable(r.texto + QStringLiteral("\n(reservas deixadas: %1)").arg(deixadas)));
        QCOMPARE(deixadas, 0);
    }

    // A write of one statement with no transaction of its own, which the server commits as it
    // runs it, whose answer is lost with its connection, the server still there: the row is
    // stored, so the answer is not known yet (porConfirmar), never a failure that sends the user
    // to type it again (nor a success, which only a second run of the write could give). A row of
    // an auxiliary table typed in its grid, and a company parameter (a list's chosen layout).
    void semTransacaoRespostaPerdida_data()
    {
        QTest::addColumn<bool>("parametro");
        QTest::newRow("linha de tabela auxiliar") << false;
        QTest::newRow("parâmetro da empresa") << true;
    }
    void semTransacaoRespostaPerdida()
    {
        QFETCH(bool, parametro);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelarm"));
        testsupport::OutraSecretaria outra(QStringLiteral("verifica_sem_transaccao"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        proxy.defineConfirmacao(parametro ? QStringLiteral("INSERT INTO param") : QStringLiteral("INSERT INTO vrelarm"));
        proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
        const Resultado r = parametro ? ModBD::GravaParametro(QStringLiteral("ParametroCortado"), QStringLiteral("x"))
                                      : Resultado(TabelasAuxiliares::insere(db, 0, {QStringLiteral("7"), QStringLiteral("Cortado")}));
        QVERIFY(proxy.perdidas() == 1);
        QCOMPARE(testsupport::conta(outra.bd(), parametro ? QStringLiteral("SELECT COUNT(*) FROM param WHERE chave = 'ParametroCortado'")
                                                          : QStringLiteral("SELECT COUNT(*) FROM vrelarm WHERE ARZ_COD = 7")),
                 1);
        QVERIFY2(r.porConfirmar(), qPrintable(r.mensagem));
    }

    // Outside test: the "not known yet" of a write whose answer was lost is that write's alone.
    // The login replaces a clear password by its hash with one statement outside a transaction
    // and lets its failure go (the login itself holds); the next failure of the connection, of a
    // read run straight on the driver as the listings and the bill's print run theirs
    // (Dialecto::correNomeado, then ModBD::falhaDe), is the server out of reach, never an
    // operation whose storing is not known.
    void leituraAposEscritaPerdida()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase principal = empresa.principal();
        OVINTRA_EXECUTA(principal, QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) "
                                                  "VALUES (77, 'clara', 'segredo', 'ADMIN')"));
        testsupport::ProxyTcp proxy(principal.hostName(), testecorte::porta(principal));
        QVERIFY(testsupport::passaPeloProxy(principal, proxy));
        proxy.defineConfirmacao(QStringLiteral("UPDATE mainutilizadores"));
        proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
        const ResultadoDe<Login::Entrada> entrada = Login::verifica(principal, QStringLiteral("clara"), QStringLiteral("segredo"));
        OVINTRA_VERIFICA(entrada);
        QVERIFY(proxy.perdidas() == 1);
        QSqlQuery q(principal);
        QVERIFY2(!Dialecto::correNomeado(q, QStringLiteral("SELECT COUNT(*) FROM mainutilizadores WHERE UTILCOD = :cod"),
                                         {{QStringLiteral("cod"), 77}}),
                 "a read on the lost connection ran");
        const Resultado leitura = ModBD::falhaDe(q, principal);
        QVERIFY2(!leitura.porConfirmar(), qPrintable(leitura.mensagem));
        QCOMPARE(leitura.mensagem, ModBD::textoServidorInacessivel(principal));
    }

    // Every answer a COMMIT can get, in place of its OK (testecorte::kRespostas) x every write
    // with an answer x both key forms.
    void incertaDepoisOutroPosto_data() { testecorte::linhasOutroPosto(); }
    void incertaDepoisOutroPosto()
    {
        QFETCH(bool, existente);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::incertaDepoisOutroPosto(existente, guid);
    }

    void naoProntoEmCadaInstrucao_data() { testecorte::linhasNaoPronto(); }
    void naoProntoEmCadaInstrucao()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::naoPronto(testecorte::Escrita(escrita), guid);
    }

    void respostaConfirmacao_data() { testecorte::linhasTrocada(); }
    void respostaConfirmacao()
    {
        QFETCH(int, escrita);
        QFETCH(int, resposta);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::trocada(testecorte::Escrita(escrita), testecorte::kRespostas[resposta], guid);
    }

    // The one rule for a COMMIT's answer: a certain rollback only where the engine documents
    // one; every other answer in doubt, and why, for its words: no answer or a connection gone,
    // an error, an error for a full disk (by its code, or the system's error 28 behind it).
    void regraRespostaConfirmacao_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("esperada");
        QTest::addColumn<int>("causa");
        using Dialecto::TipoBD;
        using R = ModBD::RespostaConfirmacao;
        using C = ModBD::CausaDuvida;
        const auto linha = [](const char* n, TipoBD t, const char* c, R r, C causa = C::Erro, const char* texto = "texto") {
            QTest::newRow(n) << int(t) << QString::fromLatin1(c) << QString::fromUtf8(texto) << int(r) << int(causa);
        };
        linha("mysql 1213 impasse ou certificação", TipoBD::MySQL, "1213", R::NaoGravada);
        linha("mysql 1180 erro no commit", TipoBD::MySQL, "1180", R::EmDuvida);
        linha("mysql 1180 disco cheio", TipoBD::MySQL, "1180", R::EmDuvida, C::DiscoCheio, testecorte::kTextoMotorDiscoCheio);
        linha("mysql 1180 outro erro do sistema", TipoBD::MySQL, "1180", R::EmDuvida, C::Erro,
              "Got error 5 \"Input/output error\" during COMMIT");
        linha("mysql 1021 disco cheio", TipoBD::MySQL, "1021", R::EmDuvida, C::DiscoCheio,
              "Disk full (./ib_logfile0); waiting for someone to free some space...");
        linha("mysql 1114 tabela cheia", TipoBD::MySQL, "1114", R::EmDuvida, C::DiscoCheio, "The table 'x' is full");
        linha("mysql 1047 nó fora do componente primário", TipoBD::MySQL, "1047", R::EmDuvida, C::NaoPronto);
        linha("mysql 1205 espera de bloqueio", TipoBD::MySQL, "1205", R::EmDuvida);
        linha("mysql 2013 ligação perdida", TipoBD::MySQL, "2013", R::EmDuvida, C::LigacaoPerdida);
        linha("mysql código desconhecido", TipoBD::MySQL, "3999", R::EmDuvida);
        linha("sqlserver 1205 vítima de impasse", TipoBD::SQLServer, "1205", R::NaoGravada);
        linha("sqlserver 40001", TipoBD::SQLServer, "40001", R::NaoGravada);
        linha("sqlserver 1222 espera de bloqueio", TipoBD::SQLServer, "1222", R::EmDuvida);
        linha("sqlserver 9002 registo cheio", TipoBD::SQLServer, "9002", R::EmDuvida, C::DiscoCheio);
        linha("sqlserver 08S01 ligação", TipoBD::SQLServer, "08S01", R::EmDuvida, C::LigacaoPerdida);
        // A COMMIT the server did not answer within the connection's timeout: no answer, as a
        // lost connection, never an error answered.
        linha("sqlserver HYT00 tempo esgotado", TipoBD::SQLServer, "HYT00", R::EmDuvida, C::LigacaoPerdida,
              "[FreeTDS][SQL Server]Query timeout expired");
        linha("sqlserver HYT01 tempo esgotado", TipoBD::SQLServer, "HYT01", R::EmDuvida, C::LigacaoPerdida,
              "[FreeTDS][SQL Server]Connection timeout expired");
        linha("sqlite ocupado", TipoBD::SQLite, "5", R::NaoGravada);
        linha("sqlite disco cheio", TipoBD::SQLite, "13", R::NaoGravada);
    }
    void regraRespostaConfirmacao()
    {
        QFETCH(int, tipo);
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        QFETCH(int, esperada);
        QFETCH(int, causa);
        OVINTRA_REQUER_TIPO(QStringLiteral("sqlite"));
        const QSqlError erro(QStringLiteral("driver"), texto, QSqlError::TransactionError, codigo);
        QCOMPARE(int(ModBD::respostaConfirmacao(erro, Dialecto::TipoBD(tipo))), esperada);
        QCOMPARE(int(ModBD::respostaConfirmacao(QSqlError(), Dialecto::TipoBD(tipo))), int(ModBD::RespostaConfirmacao::Gravada));
        if (esperada == int(ModBD::RespostaConfirmacao::EmDuvida))
            QCOMPARE(int(ModBD::causaDuvida(erro, Dialecto::TipoBD(tipo))), causa);
    }

    // SQL Server gives a session's id again at once: the look-up's proof that the lost session is
    // still there and its KILL are one batch, the KILL guarded by that proof (the login sees
    // every session, and exactly one has the lost one's id and login time) and naming the id it
    // counted, the batch's one result what the proof found.
    void terminaSessaoSqlServerNumLote()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("sqlite"));
        const QString sql = QString::fromLatin1(ModBD::kSqlTerminaSessaoSqlServer);
        QCOMPARE(sql.count(QLatin1Char('?')), 2);
        QVERIFY(sql.indexOf(QStringLiteral("@id int = CAST(? AS int)")) < sql.indexOf(QStringLiteral("@inicio varchar(27) = ?")));
        QVERIFY(sql.startsWith(QStringLiteral("SET NOCOUNT ON;")));
        const qsizetype prova = sql.indexOf(QStringLiteral("WHERE session_id = @id AND CONVERT(varchar(27), login_time, 121) = @inicio"));
        const qsizetype guarda = sql.indexOf(QStringLiteral("IF @visivel = 1 AND @n = 1 BEGIN "));
        const qsizetype kill = sql.indexOf(QStringLiteral("N'KILL ' + CAST(@id AS nvarchar(20)); EXEC (@k); END;"));
        QVERIFY(prova > 0);
        QVERIFY(guarda > prova);
        QVERIFY(kill > guarda);
        QCOMPARE(sql.count(QStringLiteral("KILL")), 1);
        QCOMPARE(sql.count(QStringLiteral("EXEC")), 1);
        QVERIFY(sql.contains(QStringLiteral("@visivel int = HAS_PERMS_BY_NAME(NULL, NULL, 'VIEW SERVER STATE')")));
        QVERIFY(sql.endsWith(QStringLiteral("SELECT @visivel, @n")));
    }

    // What proves a lost session ended, or still there (the only one the look-up may end):
    // on MySQL its id and client on the server that started when it did (a server started
    // anew numbers its sessions again); on SQL Server its id with its login time, seen by a
    // login that sees every session. Nothing known, or nothing seen: unknown, never ended.
    void estadoSessaoPerdida_data()
    {
        QTest::addColumn<quint64>("id");
        QTest::addColumn<qint64>("inicio");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<qint64>("inicioVisto");
        QTest::addColumn<qint64>("sessoes");
        QTest::addColumn<int>("estado");
        using E = ModBD::EstadoSessao;
        const QString login = QStringLiteral("2024-03-10 10:00:00.123");
        QTest::newRow("mysql terminada") << quint64(7) << qint64(1000) << QString() << true << qint64(1000) << qint64(0) << int(E::Terminada);
        QTest::newRow("mysql activa") << quint64(7) << qint64(1000) << QString() << true << qint64(1000) << qint64(1) << int(E::Activa);
        QTest::newRow("mysql reiniciado, outro cliente com o id") << quint64(7) << qint64(1000) << QString() << true << qint64(1050)
                                                                 << qint64(1) << int(E::Terminada);
        QTest::newRow("mysql início desconhecido") << quint64(7) << qint64(0) << QString() << true << qint64(1000) << qint64(1)
                                                  << int(E::Desconhecida);
        QTest::newRow("sqlserver activa") << quint64(53) << qint64(0) << login << true << qint64(0) << qint64(1) << int(E::Activa);
        QTest::newRow("sqlserver terminada") << quint64(53) << qint64(0) << login << true << qint64(0) << qint64(0) << int(E::Terminada);
        QTest::newRow("sqlserver sem ver as sessões") << quint64(53) << qint64(0) << login << false << qint64(0) << qint64(0)
                                                     << int(E::Desconhecida);
        QTest::newRow("sqlserver sessão por registar") << quint64(0) << qint64(0) << QString() << true << qint64(0) << qint64(0)
                                                      << int(E::Desconhecida);
    }
    void estadoSessaoPerdida()
    {
        QFETCH(quint64, id);
        QFETCH(qint64, inicio);
        QFETCH(QString, login);
        QFETCH(bool, visivel);
        QFETCH(qint64, inicioVisto);
        QFETCH(qint64, sessoes);
        QFETCH(int, estado);
        OVINTRA_REQUER_TIPO(QStringLiteral("sqlite"));
        ModBD::SessaoServidor s;
        s.id = id;
        s.cliente = QStringLiteral("localhost");
        s.inicioServidor = inicio;
        s.inicioSessao = login;
        QCOMPARE(int(ModBD::estadoSessao(s, ModBD::VistaSessao{visivel, inicioVisto, sessoes})), estado);
    }

    // The look-up after a lost commit with the server started again in between, another client
    // given the lost session's id (by the socket, where every client is "localhost"): that
    // client keeps its connection, and the answer is what the database holds.
    void reinicioAntesDaProcura_data()
    {
        QTest::addColumn<bool>("gravada");
        QTest::newRow("gravada") << true;
        QTest::newRow("não gravada") << false;
    }
    void reinicioAntesDaProcura()
    {
        QFETCH(bool, gravada);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::ServidorDiscoPequeno servidor(256);
        QVERIFY2(servidor.erro().isEmpty(), qPrintable(servidor.erro()));
        QStringList nomes;
        const auto liga = [&](const QString& nome) {
            nomes << nome;
            QSqlDatabase db = QSqlDatabase::addDatabase(Dialecto::driverDe(Dialecto::TipoBD::MySQL), nome);
            db.setHostName(QStringLiteral("localhost"));
            db.setUserName(QStringLiteral("root"));
            db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + servidor.socket());
            return db;
        };
        const auto idDe = [](QSqlDatabase db) {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toULongLong() : quint64(0);
        };
        {
            // Sessions before the desk's, so that its id comes again soon after a new start.
            for (int i = 0; i < 6; ++i) {
                QSqlDatabase antes = liga(QStringLiteral("reinicio_antes_%1").arg(i));
                QVERIFY(antes.open());
            }
            QSqlDatabase mesa = liga(QStringLiteral("reinicio_mesa"));
            QVERIFY2(mesa.open(), qPrintable(mesa.lastError().text()));
            OVINTRA_EXECUTA(mesa, QStringLiteral("CREATE DATABASE reinicio"));
            OVINTRA_EXECUTA(mesa, QStringLiteral("CREATE TABLE reinicio.marcas (m VARCHAR(40))"));
            QVERIFY(Dialecto::preparaSessao(mesa));
            const std::optional<ModBD::SessaoServidor> sessao = ModBD::sessaoDe(mesa.driver());
            QVERIFY(sessao && sessao->conhecida());
            QCOMPARE(sessao->id, idDe(mesa));
            if (gravada)
                OVINTRA_EXECUTA(mesa, QStringLiteral("INSERT INTO reinicio.marcas VALUES ('marca')"));
            // The COMMIT's answer lost with the connection; the server started again.
            ModBD::marcaLigacaoPerdida(mesa.driver());
            QVERIFY2(servidor.reinicia(), qPrintable(servidor.erro()));
            std::optional<QSqlDatabase> outro;
            for (int i = 0; i < 50 && !outro; ++i) {
                QSqlDatabase c = liga(QStringLiteral("reinicio_outro_%1").arg(i));
                QVERIFY(c.open());
                if (idDe(c) == sessao->id)
                    outro = c;
                else
                    c.close();
            }
            QVERIFY2(outro, "no client was given the lost session's id");
            const ResultadoDe<bool> r = ModBD::gravadaAposPerda(
                mesa, QStringLiteral("marca"),
                [](QSqlDatabase c) -> ResultadoDe<bool> {
                    QSqlQuery q(c);
                    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM reinicio.marcas WHERE m = ?"), {QStringLiteral("marca")})
                        || !q.next())
                        return ModBD::falhaDe(q, c);
                    return q.value(0).toLongLong() > 0;
                },
                true);
            OVINTRA_VERIFICA(r);
            QCOMPARE(*r, gravada);
            // The other client was never taken for the lost session.
            QCOMPARE(idDe(*outro), sessao->id);
            ModBD::esqueceLigacao(mesa.driver());
            mesa.close();
        }
        for (const QString& n : nomes)
            QSqlDatabase::removeDatabase(n);
    }

    void confirmacaoIncerta_data() { testecorte::linhasIncerta(); }
    void confirmacaoIncerta()
    {
        QFETCH(int, escrita);
        QFETCH(int, perda);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::incerta(testecorte::Escrita(escrita), testecorte::Perda(perda), guid);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstConfirmacaoPerdida)

} // namespace tst_confirmacaoperdida
#include "tst_confirmacaoperdida.moc"
