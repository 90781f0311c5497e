// The writes of a desk with an answer after their commit, each on a company of its own, whose
// connection goes through the test relay: a document's save, a receipt, a settlement document, a
// stock closing, a move of the closing date, an import and a restore, for number and GUID keys,
// on the MariaDB server the company is on (tst_confirmacaoperdida) or on a node of the test
// cluster (tst_galeraconfirmacao).
//  - corta: the relay passes the write's COMMIT and its answer, then cuts the connection and
//    refuses new ones (a node that dies right after answering, a network cut): the program goes
//    on, the write is told stored, and the desk's next statement says that the server cannot be
//    reached.
//  - incerta: the COMMIT lost with its connection (its answer lost, it lost before the server got
//    it, or held back by the network and let through later, or the server out of reach after it):
//    the answer is what the database holds, "not stored" only once the lost session can commit
//    no more.
#pragma once

#include "CopiasTeste.h"
#include "GravacaoMovimentoTeste.h"
#include "LiquidacoesTeste.h"
#include "RecibosTeste.h"
#include "StockTeste.h"
#include "TrocaTeste.h"

#include "data/Alteracoes.h"
#include "data/GravacaoDocumento.h"
#include "data/ModBD.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/administracao/Copias.h"
#include "data/administracao/Fecho.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Liquidacoes.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace testecorte {

enum class Escrita { Documento, Recibo, Liquidacao, Encerramento, Fecho, Importacao, Restauro };

inline const char* nome(Escrita e)
{
    switch (e) {
    case Escrita::Documento: return "documento";
    case Escrita::Recibo: return "recibo";
    case Escrita::Liquidacao: return "liquidação";
    case Escrita::Encerramento: return "encerramento";
    case Escrita::Fecho: return "data de fecho";
    case Escrita::Importacao: return "importação";
    case Escrita::Restauro: return "restauro";
    }
    return "";
}

inline QString chaves(bool guid)
{
    return guid ? QStringLiteral("guid") : QStringLiteral("números");
}

inline const QString kSenha = QStringLiteral("Chave do corte");

// What a write answered.
struct Resposta {
    bool ok = false;
    QString texto;   // the failure's, or what a success says besides
};

// A company of its own for the write, the administrator's password kSenha, customer 1 and article
// A1, what the write needs
// stored before it, the desk's connection (the company's shared one), and another desk's to read
// what the company holds.
class Cena {
public:
    Cena(Escrita escrita, bool guid)
        : m_escrita(escrita)
        , m_guid(guid)
        , m_empresa(QStringLiteral("mariadb"), guid, escrita == Escrita::Restauro ? 7 : 1)
    {
        if (!m_empresa.aberta() || !m_dir.isValid())
            return;
        QSqlDatabase db = m_empresa.bd();
        if (!testsupport::defineAdministrador(m_empresa.principal(), kSenha))
            return;
        testegravacao::defineCliente(db);
        if (!testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Artigo"))))
            return;
        switch (escrita) {
        case Escrita::Recibo:
        case Escrita::Liquidacao: {
            testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
            const ResultadoDe<QList<Recibos::ItemPendente>> p = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
            if (!p || p->size() != 1)
                return;
            m_pendente = p->first();
            if (escrita == Escrita::Liquidacao)
                testeliq::defineTipo(db);
            break;
        }
        case Escrita::Encerramento:
            testestock::defineTipos(db);
            testestock::insere(db, testestock::doc(testestock::Compra, QStringLiteral("1"), QDate(2024, 1, 10), 10, 2), guid);
            break;
        case Escrita::Importacao: {
            testsupport::DocumentoTeste d = documento();
            if (!testsupport::gravaDocumento(db, d))
                return;
            m_arquivo = m_dir.filePath(QStringLiteral("troca.xml"));
            if (!ExportacaoDados::exporta(db, m_arquivo, ModMain::ctx().iCodUtil))
                return;
            testetroca::esvazia(db);
            break;
        }
        case Escrita::Restauro: {
            const auto copia = copiasteste::copiaEmpresaViva(m_empresa, m_dir.filePath(QStringLiteral("copia")));
            if (!copia || !testsupport::executa(db, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")))
                return;
            m_arquivo = copia->arquivo;
            break;
        }
        case Escrita::Documento:
        case Escrita::Fecho:
            break;
        }
        m_outra.emplace(QStringLiteral("verifica_corte"));
        m_pronta = m_outra->aberta();
    }

    bool pronta() const { return m_pronta; }
    QSqlDatabase bd() const { return m_empresa.bd(); }

    // The write, on the desk's connection (or, for a restore, through the relay given).
    Resposta escreve(const testsupport::ProxyTcp& proxy)
    {
        QSqlDatabase db = m_empresa.bd();
        switch (m_escrita) {
        case Escrita::Documento: {
            // The same document, as a window keeps it, each time it is saved.
            if (!m_documento) {
                m_documento.emplace();
                testegravacao::preparaFactura(*m_documento);
            }
            Movimentos::DocumentoMovimento& d = *m_documento;
            Movimentos::ContextoGravacao c;
            c.iCodUtil = 1;
            c.bChavesGuid = m_guid;
            c.pergunta = [](const Prompt::Mensagem&) { return true; };
            const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, c);
            m_numero = d.cabecalho.sNumero;
            return {r.ok, r ? r.gravacao.texto() : r.texto()};
        }
        case Escrita::Recibo: {
            Recibos::ReciboAGravar r = testerec::recibo(1, {Recibos::linhaDeItem(m_pendente)});
            r.bChavesGuid = m_guid;
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, QSqlDatabase(), r);
            m_numero = r.sNumero;
            return {g.ok, g ? g.sNumeroMudado : g.texto()};
        }
        case Escrita::Liquidacao: {
            Liquidacoes::LinhaLiquidacao l = Liquidacoes::linhaDeItem(m_pendente);
            l.dblCredito = 100;
            Liquidacoes::LiquidacaoAGravar d = testeliq::documento({l});
            d.bChavesGuid = m_guid;
            const Liquidacoes::ResultadoLiquidacao g = Liquidacoes::gravaLiquidacao(db, d);
            return {g.ok, g.texto()};
        }
        case Escrita::Encerramento: {
            EncerramentoStock::Contexto c;
            c.iCodUtil = 1;
            c.bChavesGuid = m_guid;
            c.pergunta = [](const Prompt::Mensagem&) { return true; };
            c.principal = m_empresa.principal();
            c.senhaAdministrador = [](const Prompt::Mensagem&) { return std::optional<QString>(kSenha); };
            const ResultadoDe<EncerramentoStock::Resumo> r = EncerramentoStock::encerra(db, escolhas(), c);
            return {r.ok, r ? r->aviso : r.texto()};
        }
        case Escrita::Fecho: {
            const Resultado r = Administracao::gravaDataFecho(m_empresa.principal(), db, kSenha, kFecho);
            return {r.ok, r.texto()};
        }
        case Escrita::Importacao: {
            const ResultadoDe<ExportacaoDados::Contagem> r = ExportacaoDados::importa(db, m_arquivo, testetroca::contexto(m_empresa));
            return {r.ok && r->cabecalhos == 1, r.texto()};
        }
        case Escrita::Restauro: {
            Copias::Ambiente a = copiasteste::ambiente();
            a.conta.servidor = QStringLiteral("127.0.0.1");
            a.conta.porta = proxy.porta();
            db = QSqlDatabase();
            testsupport::fechaLigacoesPartilhadas();
            const Resultado r = Copias::restaura(a, {m_arquivo, 7, false, copiasteste::kAdmin});
            return {r.ok, r.texto()};
        }
        }
        return {};
    }

    // The document as the desk's window keeps it (a document's write), its lines' quantities
    // changed as a user would.
    void mudaQuantidades(double primeira, double terceira)
    {
        auto linhas = testegravacao::tresLinhas();
        linhas[0].celulas[Movimentos::ColQuantidade] = primeira;
        linhas[2].celulas[Movimentos::ColQuantidade] = terceira;
        m_documento->linhas().defineLinhas(linhas);
    }

    // Another desk opens the document (of type 1, the only one) as stored and saves it with its
    // first line's quantity changed, on the connection given (of the thread that runs it): the
    // total it stored.
    static ResultadoDe<double> gravaNoutroPosto(QSqlDatabase outra, bool guid, double quantidade)
    {
        const QVariant chave = testsupport::valor(outra, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = 1"));
        const ResultadoDe<std::optional<Movimentos::MovimentoLido>> lido =
            Movimentos::leMovimento(outra, QSqlDatabase(), chave, testegravacao::kFactura, false, 2);
        if (!lido || !*lido)
            return Resultado::falha(QStringLiteral("the other desk cannot read the document: ") + lido.mensagem);
        Movimentos::DocumentoMovimento d;
        d.iTipoDoc = testegravacao::kFactura;
        d.iTipoMov = 1;
        d.vChave = chave;
        d.aplica(**lido);
        auto linhas = testegravacao::tresLinhas();
        linhas[0].celulas[Movimentos::ColQuantidade] = quantidade;
        d.linhas().defineLinhas(linhas);
        Movimentos::ContextoGravacao c;
        c.iCodUtil = 1;
        c.bChavesGuid = guid;
        c.pergunta = [](const Prompt::Mensagem&) { return true; };
        if (const Resultado r = Movimentos::gravaMovimento(outra, d, c); !r)
            return r;
        return testsupport::valor(outra, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE TIPO_DOC_S = 1")).toDouble();
    }
    ResultadoDe<double> outroPostoGrava(double quantidade) { return gravaNoutroPosto(m_outra->bd(), m_guid, quantidade); }

    // The total of the document of type 1, as another desk reads it.
    double totalGuardado() const
    {
        return testsupport::valor(m_outra->bd(), QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE TIPO_DOC_S = 1")).toDouble();
    }

    // How many times the write is stored (documents of its type; for the closing date, once
    // when it is set).
    qint64 vezes()
    {
        QSqlDatabase adm = m_outra->bd();
        const auto cabecalhos = [&](int tipo) {
            return testsupport::conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {tipo});
        };
        switch (m_escrita) {
        case Escrita::Documento:
        case Escrita::Importacao: return cabecalhos(1);
        case Escrita::Recibo: return cabecalhos(testerec::kRecibo);
        case Escrita::Liquidacao: return cabecalhos(testeliq::kLiquidacao);
        case Escrita::Encerramento: return cabecalhos(EncerramentoStock::kTipo);
        default: return gravada() ? 1 : 0;
        }
    }

    // Whether the write is stored, as another desk reads the company.
    bool gravada()
    {
        if (m_escrita == Escrita::Restauro)
            return copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")) > 0;
        QSqlDatabase adm = m_outra->bd();
        const auto cabecalhos = [&](int tipo) {
            return testsupport::conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {tipo});
        };
        switch (m_escrita) {
        case Escrita::Documento:
        case Escrita::Importacao: return cabecalhos(1) > 0;
        case Escrita::Recibo: return cabecalhos(testerec::kRecibo) > 0;
        case Escrita::Liquidacao: return cabecalhos(testeliq::kLiquidacao) > 0;
        case Escrita::Encerramento: {
            // The closing and its date, both or neither.
            const bool data = testsupport::valor(adm, QStringLiteral("SELECT fecho FROM vrelprmstk")).toDate() == escolhas().data;
            const bool documentos = cabecalhos(EncerramentoStock::kTipo) > 0;
            if (data != documentos)
                QTest::qFail("the closing and its date apart", __FILE__, __LINE__);
            return documentos;
        }
        case Escrita::Fecho: return testsupport::valor(adm, QStringLiteral("SELECT fecho FROM vrelprmstk")).toDate() == kFecho;
        case Escrita::Restauro: break;
        }
        return false;
    }

    // What the write says after its COMMIT was in doubt (for the cause given: its connection
    // lost, an error answered, the disk full): stored (a success, with this text), not stored,
    // not known yet.
    using Causa = ModBD::CausaDuvida;
    QString textoGravada(Causa causa = Causa::LigacaoPerdida) const
    {
        switch (m_escrita) {
        case Escrita::Documento:
        case Escrita::Recibo: return ModBD::textoGravadoAposPerda(m_numero, causa);
        case Escrita::Encerramento: return EncerramentoStock::textoEncerramentoGravadoAposPerda(escolhas().data, causa);
        default: return QString();
        }
    }
    QString textoNaoGravada(Causa causa = Causa::LigacaoPerdida) const
    {
        switch (m_escrita) {
        case Escrita::Documento:
        case Escrita::Recibo:
        case Escrita::Liquidacao: return ModBD::textoNaoGravadoAposPerda(causa);
        case Escrita::Encerramento: return EncerramentoStock::textoEncerramentoNaoGravadoAposPerda(escolhas().data, causa);
        default: return ModBD::textoOperacaoNaoGravada(m_empresa.bd(), causa);
        }
    }
    QString textoPorConfirmar(Causa causa = Causa::LigacaoPerdida) const
    {
        switch (m_escrita) {
        case Escrita::Documento:
        case Escrita::Recibo:
        case Escrita::Liquidacao: return ModBD::textoConfirmacaoDesconhecida(m_empresa.bd(), causa);
        case Escrita::Encerramento: return EncerramentoStock::textoEncerramentoPorConfirmar(escolhas().data, causa);
        default: return ModBD::textoOperacaoPorConfirmar(m_empresa.bd(), causa);
        }
    }

private:
    // A document of type 1 to customer 1, one line of A1.
    testsupport::DocumentoTeste documento() const
    {
        testsupport::DocumentoTeste d{1, QDate(2024, 3, 10), QStringLiteral("CLI"), 1};
        d.chavesGuid = m_guid;
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Artigo"), 2, 5}};
        return d;
    }
    static EncerramentoStock::Escolhas escolhas()
    {
        EncerramentoStock::Escolhas e;
        e.data = QDate(2024, 6, 30);
        e.quantidade = e.custo = true;
        return e;
    }
    inline static const QDate kFecho{2024, 1, 31};

    Escrita m_escrita;
    bool m_guid;
    testsupport::EmpresaTeste m_empresa;
    QTemporaryDir m_dir;
    std::optional<testsupport::OutraSecretaria> m_outra;
    Recibos::ItemPendente m_pendente;
    QString m_arquivo;
    QString m_numero;
    std::optional<Movimentos::DocumentoMovimento> m_documento;
    bool m_pronta = false;
};

inline int porta(const QSqlDatabase& db)
{
    return db.port() > 0 ? db.port() : 3306;
}

// One row per write and key form.
inline void linhasCorte()
{
    QTest::addColumn<int>("escrita");
    QTest::addColumn<bool>("guid");
    for (const Escrita e : {Escrita::Documento, Escrita::Recibo, Escrita::Liquidacao, Escrita::Encerramento, Escrita::Fecho,
                            Escrita::Importacao, Escrita::Restauro})
        for (const bool guid : {false, true})
            QTest::newRow(qPrintable(QString::fromUtf8(nome(e)) + QLatin1Char('/') + chaves(guid))) << int(e) << guid;
}

// The write through the relay, which passes its COMMIT and the answer, then cuts the connection
// and refuses new ones.
inline void corta(Escrita escrita, bool guid)
{
    Cena cena(escrita, guid);
    QVERIFY(cena.pronta());
    QSqlDatabase db = cena.bd();
    testsupport::ProxyTcp proxy(db.hostName(), porta(db));
    QVERIFY(testsupport::passaPeloProxy(db, proxy));
    proxy.defineModo(testsupport::ProxyTcp::Modo::CortaAposResposta, testsupport::ProxyTcp::Modo::Recusa);
    // A restore closes the company's connection for good: nothing here keeps it in use.
    if (escrita == Escrita::Restauro)
        db = QSqlDatabase();
    const Resposta r = cena.escreve(proxy);
    QVERIFY2(proxy.perdidas() == 1, qPrintable(r.texto));
    if (escrita == Escrita::Restauro) {
        // The guard's COMMIT went through, and then the server could not be reached: the company
        // was not touched, and the restore says so.
        QVERIFY(!r.ok);
        QVERIFY2(r.texto.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.texto));
        QVERIFY(!cena.gravada());
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.texto));
    QVERIFY(cena.gravada());
    // The desk's next statement: the server cannot be reached, in the program's words.
    QSqlQuery q(db);
    QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"), {}));
    const Resultado f = ModBD::falhaDe(q, db);
    QVERIFY(f.ligacaoPerdida());
    QCOMPARE(f.texto(), ModBD::textoServidorInacessivel(db));
}

// The ways a COMMIT is lost with its connection, and the answer each must give.
enum class Perda {
    Resposta,     // the server got it, its answer was lost: stored
    Confirmacao,  // it never reached the server: not stored
    Atrasada,     // the network held it and let it through later, the session still open: not
                  // stored (the session is ended before the look-up reads)
    SemServidor   // its answer lost and the server out of reach afterwards: not known yet
};

// One row per write with a run mark, way of losing the COMMIT and key form.
inline void linhasIncerta()
{
    QTest::addColumn<int>("escrita");
    QTest::addColumn<int>("perda");
    QTest::addColumn<bool>("guid");
    const std::pair<Perda, const char*> perdas[] = {{Perda::Resposta, "resposta perdida"},
                                                    {Perda::Confirmacao, "confirmação perdida"},
                                                    {Perda::Atrasada, "confirmação atrasada"},
                                                    {Perda::SemServidor, "sem servidor"}};
    for (const Escrita e : {Escrita::Documento, Escrita::Recibo, Escrita::Encerramento, Escrita::Fecho, Escrita::Importacao})
        for (const auto& [p, n] : perdas)
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QString::fromUtf8(nome(e)) + QLatin1Char('/') + QString::fromUtf8(n) + QLatin1Char('/')
                                         + chaves(guid)))
                    << int(e) << int(p) << guid;
}

inline void incerta(Escrita escrita, Perda perda, bool guid)
{
    Cena cena(escrita, guid);
    QVERIFY(cena.pronta());
    QSqlDatabase db = cena.bd();
    testsupport::ProxyTcp proxy(db.hostName(), porta(db));
    QVERIFY(testsupport::passaPeloProxy(db, proxy));
    constexpr int kAtrasoMs = 1500;
    proxy.defineAtraso(kAtrasoMs);
    using Modo = testsupport::ProxyTcp::Modo;
    const Modo modo = perda == Perda::Confirmacao ? Modo::PerdeConfirmacao
                    : perda == Perda::Atrasada    ? Modo::AtrasaConfirmacao
                                                  : Modo::PerdeResposta;
    proxy.defineModo(modo, perda == Perda::SemServidor ? Modo::Recusa : Modo::Passa);
    QElapsedTimer relogio;
    relogio.start();
    const Resposta r = cena.escreve(proxy);
    QVERIFY2(proxy.perdidas() == 1, qPrintable(r.texto));
    switch (perda) {
    case Perda::Resposta:
        QVERIFY2(r.ok, qPrintable(r.texto));
        QCOMPARE(r.texto, cena.textoGravada());
        QVERIFY(cena.gravada());
        break;
    case Perda::Confirmacao:
    case Perda::Atrasada:
        QVERIFY(!r.ok);
        QCOMPARE(r.texto, cena.textoNaoGravada());
        // Whatever the network still held has reached the server by now.
        if (perda == Perda::Atrasada)
            QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, kAtrasoMs + 1000 - relogio.elapsed())));
        QVERIFY(!cena.gravada());
        break;
    case Perda::SemServidor:
        QVERIFY(!r.ok);
        QCOMPARE(r.texto, cena.textoPorConfirmar());
        QVERIFY(cena.gravada());
        break;
    }
}

// One row per key form, for a new document and for one stored before.
inline void linhasOutroPosto()
{
    QTest::addColumn<bool>("existente");
    QTest::addColumn<bool>("guid");
    for (const bool existente : {false, true})
        for (const bool guid : {false, true})
            QTest::newRow(qPrintable((existente ? QStringLiteral("gravado antes/") : QStringLiteral("novo/")) + chaves(guid)))
                << existente << guid;
}

// A document's save told "not known yet" (its COMMIT's answer lost, the server out of reach
// then), its save in fact stored; another desk then opens it and saves it again; the desk's
// next save tells that its own save was stored, with its number, and that the document was
// changed on another desk since: nothing stored twice, the other desk's change kept, and the
// desk's save after that refused until it opens the document again. On a cluster, whose other
// nodes the look-up reaches, the other desk saves it between the desk's COMMIT and its look-up,
// which tells the same. existente: the document was stored before, and the desk's lost save
// changed it.
inline void incertaDepoisOutroPosto(bool existente, bool guid)
{
    Cena cena(Escrita::Documento, guid);
    QVERIFY(cena.pronta());
    QSqlDatabase db = cena.bd();
    testsupport::ProxyTcp proxy(db.hostName(), porta(db));
    QVERIFY(testsupport::passaPeloProxy(db, proxy));
    if (existente) {
        const Resposta antes = cena.escreve(proxy);
        QVERIFY2(antes.ok, qPrintable(antes.texto));
        cena.mudaQuantidades(2, 1);
    }
    using Modo = testsupport::ProxyTcp::Modo;
    ResultadoDe<double> outro = Resultado::falha(QStringLiteral("the other desk did not save"));
    Resposta depois;
    if (!ModBD::ligacaoEmCluster(db.driver())) {
        proxy.defineModo(Modo::PerdeResposta, Modo::Recusa);
        const Resposta r = cena.escreve(proxy);
        QVERIFY2(proxy.perdidas() == 1, qPrintable(r.texto));
        QVERIFY(!r.ok);
        QCOMPARE(r.texto, cena.textoPorConfirmar());
        QCOMPARE(cena.vezes(), 1);
        proxy.defineModo(Modo::Passa);
        outro = cena.outroPostoGrava(5);
        OVINTRA_VERIFICA(outro);
        depois = cena.escreve(proxy);
    } else {
        // A cluster's other nodes answer the look-up at once, so that no "not known yet" comes
        // of a lost answer: the other desk saves the document between the desk's COMMIT, which
        // the node makes, and its look-up (the relay holds the answer back meanwhile, then drops
        // it with the connection).
        proxy.defineAoConfirmar(
            [&] {
                testsupport::OutraSecretaria o(QStringLiteral("outro_posto_corte"));
                QSqlQuery q(o.bd());
                q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
                const QString feita = existente ? QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1 AND ALTERACOES_S = 1")
                                                : QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1");
                QElapsedTimer relogio;
                relogio.start();
                while (relogio.elapsed() < 30000 && !(q.exec(feita) && q.next() && q.value(0).toInt() == 1))
                    QThread::msleep(20);
                outro = Cena::gravaNoutroPosto(o.bd(), guid, 5);
            },
            false);
        proxy.defineModo(Modo::Chama);
        depois = cena.escreve(proxy);
        QVERIFY2(proxy.perdidas() == 1, qPrintable(depois.texto));
        OVINTRA_VERIFICA(outro);
    }
    QVERIFY2(depois.ok, qPrintable(depois.texto));
    QCOMPARE(depois.texto, cena.textoGravada() + QLatin1Char('\n') + ModBD::kTextoAlteradoDepois);
    QCOMPARE(cena.vezes(), 1);
    QCOMPARE(cena.totalGuardado(), *outro);
    // The desk's copy is not the stored one any more: its next save is refused.
    const Resposta outraVez = cena.escreve(proxy);
    QVERIFY(!outraVez.ok);
    QCOMPARE(outraVez.texto, ModBD::kTextoAlteradoNoutroPosto);
    QCOMPARE(cena.totalGuardado(), *outro);
}

// The engine's text the relay answers with: never shown to the user.
inline const QString kTextoMotor = QStringLiteral("Engine text the user must never read");
// MariaDB's answer to a COMMIT that could not be written for want of space: the system's error 28
// behind ER_ERROR_DURING_COMMIT.
inline const char* const kTextoMotorDiscoCheio = "Got error 28 \"No space left on device\" during COMMIT";

// What a server answers a COMMIT with, in place of its OK: an error of the code given (0: no
// answer at all), the transaction committed or rolled back. Only a certain rollback (1213, as
// InnoDB answers a deadlock and a Galera cluster a failed certification) lets the write run
// again; every other answer is in doubt, and what is stored is looked up and told in the words of
// the cause (no answer: a lost connection; an error; a full disk, named).
struct RespostaTrocada {
    const char* nome;
    int codigo;
    const char* estado;
    bool desfeita;   // the server rolled the transaction back
    bool certa;      // the engine documents the answer as a certain rollback
    const char* texto = nullptr;   // the engine's text (kTextoMotor when none)
    ModBD::CausaDuvida causa() const
    {
        if (codigo == 0)
            return ModBD::CausaDuvida::LigacaoPerdida;
        if (codigo == 1047)
            return ModBD::CausaDuvida::NaoPronto;
        return texto ? ModBD::CausaDuvida::DiscoCheio : ModBD::CausaDuvida::Erro;
    }
    QString textoMotor() const { return texto ? QString::fromUtf8(texto) : kTextoMotor; }
};
inline const RespostaTrocada kRespostas[] = {
    {"1213 impasse", 1213, "40001", true, true},
    {"1180 gravada", 1180, "HY000", false, false},
    {"1180 desfeita", 1180, "HY000", true, false},
    {"1180 disco cheio gravada", 1180, "HY000", false, false, kTextoMotorDiscoCheio},
    {"1180 disco cheio desfeita", 1180, "HY000", true, false, kTextoMotorDiscoCheio},
    {"1047 gravada", 1047, "08S01", false, false},
    {"1047 desfeita", 1047, "08S01", true, false},
    {"1205 desfeita", 1205, "HY000", true, false},
    {"código desconhecido gravada", 3999, "HY000", false, false},
    {"sem resposta gravada", 0, "", false, false},
    {"sem resposta desfeita", 0, "", true, false},
};

// One row per write with an answer, answer and key form. discoCheio: with the answers of a full
// disk, whose words are the same wherever the server is (a single server shows them).
inline void linhasTrocada(bool ambasChaves = true, bool discoCheio = true)
{
    QTest::addColumn<int>("escrita");
    QTest::addColumn<int>("resposta");
    QTest::addColumn<bool>("guid");
    for (const Escrita e : {Escrita::Documento, Escrita::Recibo, Escrita::Liquidacao, Escrita::Encerramento, Escrita::Fecho,
                            Escrita::Importacao})
        for (int i = 0; i < int(std::size(kRespostas)); ++i)
            for (const bool guid : {false, true}) {
                if ((guid && !ambasChaves) || (kRespostas[i].texto && !discoCheio))
                    continue;
                QTest::newRow(qPrintable(QString::fromUtf8(nome(e)) + QLatin1Char('/') + QString::fromUtf8(kRespostas[i].nome)
                                         + QLatin1Char('/') + chaves(guid)))
                    << int(e) << i << guid;
            }
}

// The write whose COMMIT gets the answer given: told true against what is stored, in the
// program's words; a write told not stored and saved again is stored once.
inline void trocada(Escrita escrita, const RespostaTrocada& resposta, bool guid)
{
    Cena cena(escrita, guid);
    QVERIFY(cena.pronta());
    QSqlDatabase db = cena.bd();
    testsupport::ProxyTcp proxy(db.hostName(), porta(db));
    // Every server connection of the program gives up on a server that does not answer.
    QVERIFY2(db.connectOptions().contains(QStringLiteral("MYSQL_OPT_READ_TIMEOUT=")), qPrintable(db.connectOptions()));
    // No answer: the desk gives up after its read timeout (shorter here, yet far longer than any
    // statement of these writes takes).
    if (resposta.codigo == 0)
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=5;MYSQL_OPT_WRITE_TIMEOUT=5"));
    QVERIFY(testsupport::passaPeloProxy(db, proxy));
    proxy.defineResposta(resposta.codigo, QString::fromLatin1(resposta.estado), resposta.textoMotor(), resposta.desfeita);
    proxy.defineModo(testsupport::ProxyTcp::Modo::TrocaResposta);
    const Resposta r = cena.escreve(proxy);
    QVERIFY2(proxy.perdidas() == 1, qPrintable(r.texto));
    QVERIFY2(!r.texto.contains(resposta.textoMotor()) && !r.texto.contains(QStringLiteral("No space left")),
             qPrintable(r.texto));
    if (resposta.certa) {
        // Rolled back for certain: run again, and stored once.
        QVERIFY2(r.ok, qPrintable(r.texto));
        QCOMPARE(cena.vezes(), 1);
        return;
    }
    // The words of the cause: a lost connection only when there was no answer, and a full disk
    // named (MariaDB's words are the program's own here) whatever was stored.
    if (!resposta.desfeita) {
        QVERIFY2(r.ok, qPrintable(r.texto));
        QCOMPARE(r.texto, cena.textoGravada(resposta.causa()));
        QCOMPARE(cena.vezes(), 1);
    } else {
        QVERIFY2(!r.ok, qPrintable(r.texto));
        QCOMPARE(r.texto, cena.textoNaoGravada(resposta.causa()));
        QCOMPARE(cena.vezes(), 0);
    }
    if (resposta.causa() == ModBD::CausaDuvida::DiscoCheio && !r.texto.isEmpty())
        QVERIFY2(r.texto.startsWith(ModBD::kTextoDiscoCheio.section(QLatin1Char('\n'), 0, 0)), qPrintable(r.texto));
    // A node not ready is named as such, no other desk.
    if (resposta.causa() == ModBD::CausaDuvida::NaoPronto && !r.texto.isEmpty())
        QVERIFY2(r.texto.startsWith(QString::fromUtf8("O servidor da base de dados ainda não está pronto.")), qPrintable(r.texto));
    // Saved again (as the user would after "not stored", or by mistake after "stored"): never
    // twice.
    if (escrita == Escrita::Documento || resposta.desfeita) {
        const Resposta outra = cena.escreve(proxy);
        QVERIFY2(outra.ok, qPrintable(outra.texto));
        QCOMPARE(cena.vezes(), 1);
    }
}

// One row per write that runs again after a conflict, and key form (guid: both forms).
inline void linhasNaoPronto(bool ambasChaves = true)
{
    QTest::addColumn<int>("escrita");
    QTest::addColumn<bool>("guid");
    for (const Escrita e : {Escrita::Documento, Escrita::Fecho})
        for (const bool guid : {false, true})
            if (!guid || ambasChaves)
                QTest::newRow(qPrintable(QString::fromUtf8(nome(e)) + QLatin1Char('/') + chaves(guid))) << int(e) << guid;
}

// Every statement of the write answered 1047, as a node of a cluster that is joining the others
// or has lost them answers ("WSREP has not yet prepared node for application use"), for longer
// than the write waits: nothing stored, and the words name the server not ready, never another
// desk; once the node answers, the write saved again is stored once.
inline void naoPronto(Escrita escrita, bool guid)
{
    Cena cena(escrita, guid);
    QVERIFY(cena.pronta());
    QSqlDatabase db = cena.bd();
    testsupport::ProxyTcp proxy(db.hostName(), porta(db));
    QVERIFY(testsupport::passaPeloProxy(db, proxy));
    proxy.defineResposta(1047, QStringLiteral("08S01"), QStringLiteral("WSREP has not yet prepared node for application use"),
                         false);
    proxy.defineModo(testsupport::ProxyTcp::Modo::RecusaInstrucoes);
    const Resposta r = cena.escreve(proxy);
    proxy.defineModo(testsupport::ProxyTcp::Modo::Passa);
    QVERIFY2(proxy.perdidas() > 1, qPrintable(r.texto));
    QVERIFY(!r.ok);
    QCOMPARE(r.texto, ModBD::textoServidorNaoPronto(&db));
    QCOMPARE(cena.vezes(), 0);
    const Resposta outra = cena.escreve(proxy);
    QVERIFY2(outra.ok, qPrintable(outra.texto));
    QCOMPARE(cena.vezes(), 1);
}

} // namespace testecorte
