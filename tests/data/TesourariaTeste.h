// Fixture of the suites on the treasury movements of documents and receipts: a company of a kind
// and key form with the treasury's database beside it, the editor's save with the treasury
// linked, invoices and receipts with their movements, and the refusals a test arms on either
// database.
#pragma once

#include "CorteConfirmacaoTeste.h"
#include "GravacaoMovimentoTeste.h"
#include "RecibosTeste.h"

#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/Manutencao.h"
#include "data/regras/EstadoDocumento.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/recibos/RecibosGuardados.h"
#include "support/EmpresaTeste.h"
#include "support/NosGalera.h"
#include "support/OutraSecretaria.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"

#include "base/ModMain.h"
#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/SaudeLigacao.h"

#include <QSqlError>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <source_location>

namespace testetesouraria {

// The editor's save by user 1, every question answered yes, the treasury not linked.
inline Movimentos::ContextoGravacao contexto()
{
    Movimentos::ContextoGravacao c;
    c.iCodUtil = 1;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    return c;
}

// The editor's save with the treasury linked, for the key form given.
inline Movimentos::ContextoGravacao contextoComTesouraria(bool guid)
{
    Movimentos::ContextoGravacao c = contexto();
    c.bChavesGuid = guid;
    c.bTesouraria = true;
    return c;
}

// The treasury link stored in the document's header.
inline QVariant dorsacab(QSqlDatabase db, const QVariant& chave)
{
    return testsupport::valor(db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave});
}

// Customer cod's invoice (number 201000000cod) paid into account 20 ("Conta ordem"),
// category 1, as the editor holds it before its save.
inline void factura(QSqlDatabase db, Movimentos::DocumentoMovimento& d, int cod = 1)
{
    testegravacao::defineCliente(db, cod);
    testegravacao::preparaFactura(d, testegravacao::tresLinhas(), cod);
    d.cabecalho.sNumero = QStringLiteral("201000000%1").arg(cod);
    d.cabecalho.iConta = 20;
    d.cabecalho.iCategoria = 1;
}

// A row for each kind of database, key form and case: tipo, guid and the case's index in the
// column named.
inline void linhasCasos(const char* coluna, const QStringList& casos)
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    QTest::addColumn<int>(coluna);
    for (const QString& t : testsupport::tiposBD())
        for (const bool guid : {false, true})
            for (int i = 0; i < casos.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(t, testecorte::chaves(guid), casos.at(i)))) << t << guid << i;
}

// Another desk's action played at a step of this desk's pending treasury write: the first
// completion on this thread to reach the step runs it there (the other desk's own completions,
// inside it, go on untouched). The hook is cleared when this goes.
struct AccaoNoPasso {
    AccaoNoPasso(Movimentos::PassoTesouraria passo, std::function<void(const QVariant& chave)> accao)
    {
        auto feita = std::make_shared<bool>(false);
        Movimentos::defineGanchoTesouraria([=](Movimentos::PassoTesouraria p, const QVariant& chave) {
            if (p != passo || *feita)
                return;
            *feita = true;
            accao(chave);
        });
    }
    ~AccaoNoPasso() { Movimentos::defineGanchoTesouraria({}); }
    AccaoNoPasso(const AccaoNoPasso&) = delete;
    AccaoNoPasso& operator=(const AccaoNoPasso&) = delete;
};

// On a node of a Galera cluster: the session's reads (and writes) wait until the node has applied
// every transaction the cluster committed before them (wsrep_sync_wait), as a desk that opens a
// document another node stored a moment ago reads it; nothing elsewhere.
inline Resultado leiturasCausais(QSqlDatabase db)
{
    if (!ModBD::ligacaoEmCluster(db.driver()))
        return {};
    return testsupport::consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"));
}

// A desk of a schedule: its action runs on a thread of its own, with its own connections to the
// company and the treasury, and stops at each step (the start, each point the action marks with
// passo(), and each step of the program's treasury completion) until the schedule lets it go on.
// On one server no step it stops at falls where it holds a lock, so the desk held never holds the
// other one up. Given a node of the test cluster (no), its connections go to that node, the other
// desk's to another: there a lock holds nothing back on another node, and the desk stops at the
// step inside the document's lock (Movimentos::passoSobBloqueio) instead of the one before it.
// Its first reads wait until its node has applied what the cluster committed before it started.
class PostoEscalonado {
public:
    using Accao = std::function<void(QSqlDatabase db, QSqlDatabase tes, PostoEscalonado& posto)>;
    PostoEscalonado(const QString& nome, Accao accao, std::optional<testsupport::galera::No> no = std::nullopt)
        : m_nome(nome)
        , m_accao(std::move(accao))
        , m_no(std::move(no))
    {
    }
    ~PostoEscalonado()
    {
        if (!m_thread)
            return;
        while (!terminado())
            avanca();
        m_thread->wait();
    }
    PostoEscalonado(const PostoEscalonado&) = delete;
    PostoEscalonado& operator=(const PostoEscalonado&) = delete;

    // Started, and held at its first step.
    void arranca()
    {
        m_thread.reset(QThread::create([this] { corre(); }));
        m_thread->start();
        esperaParagem();
    }
    bool terminado()
    {
        std::lock_guard<std::mutex> l(m_m);
        return m_fim;
    }
    // Let go to its next step, or its end.
    void avanca()
    {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_vez = true;
            m_parado = false;
        }
        m_cv.notify_all();
        esperaParagem();
    }
    // In the action, on the desk's thread: a step.
    void passo()
    {
        std::unique_lock<std::mutex> l(m_m);
        m_parado = true;
        m_cv.notify_all();
        m_cv.wait(l, [this] { return m_vez; });
        m_vez = false;
    }
    // What the desk's connections failed with, if they did.
    QString erro;
    // The steps of the program's treasury completion the desk was held at (PassoTesouraria).
    std::set<int> passos;

private:
    void corre()
    {
        {
            const QString nomeEmpresa = m_nome + QStringLiteral("-empresa");
            const QString nomeTes = m_nome + QStringLiteral("-tesouraria");
            std::optional<testsupport::OutraSecretaria> outra;
            if (!m_no)
                outra.emplace(nomeEmpresa);
            else
                erro = testsupport::galera::esperaNo(*m_no, m_nome + QStringLiteral("-espera"));
            {
                QSqlDatabase empresa = outra ? outra->bd()
                                             : QSqlDatabase::cloneDatabase(QString::fromLatin1(ModMain::kCnEmpresa), nomeEmpresa);
                QSqlDatabase tes = QSqlDatabase::cloneDatabase(QString::fromLatin1(ModMain::kCnTesouraria), nomeTes);
                for (QSqlDatabase* l : {&empresa, &tes})
                    if (m_no) {
                        l->setHostName(m_no->host);
                        l->setPort(m_no->porta);
                    }
                if (!erro.isEmpty()) {
                    // The node is not at hand.
                } else if (outra && !outra->aberta()) {
                    erro = outra->erro();
                } else if (!outra && (!empresa.open() || !Dialecto::preparaSessao(empresa) || !Dialecto::registaColacao(empresa))) {
                    erro = QStringLiteral("the company's connection: ") + empresa.lastError().text();
                } else if (!tes.open() || !Dialecto::preparaSessao(tes)) {
                    erro = QStringLiteral("the treasury connection: ") + tes.lastError().text();
                }
                if (erro.isEmpty() && m_no) {
                    // Its first reads see what the cluster committed before the desk started, then
                    // each read answers what its node holds, as a desk's does.
                    for (QSqlDatabase l : {empresa, tes}) {
                        Resultado r = leiturasCausais(l);
                        if (r)
                            r = testsupport::consulta(l, QStringLiteral("SELECT 1"));
                        if (r)
                            r = testsupport::consulta(l, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
                        if (!r)
                            erro = r.mensagem;
                    }
                }
                if (erro.isEmpty()) {
                    const bool entreNos = m_no.has_value();
                    Movimentos::defineGanchoTesouraria([this, entreNos](Movimentos::PassoTesouraria p, const QVariant&) {
                        // Between nodes the step before the lock is left to the runs on one server:
                        // what another desk does there is read again under the lock, the same way.
                        if (entreNos ? p == Movimentos::PassoTesouraria::PendenteLido : Movimentos::passoSobBloqueio(p))
                            return;
                        passos.insert(int(p));
                        passo();
                    });
                    passo();
                    m_accao(empresa, tes, *this);
                    Movimentos::defineGanchoTesouraria({});
                }
                tes.close();
                if (!outra)
                    empresa.close();
            }
            QSqlDatabase::removeDatabase(nomeTes);
            if (!outra)
                QSqlDatabase::removeDatabase(nomeEmpresa);
        }
        std::lock_guard<std::mutex> l(m_m);
        m_fim = true;
        m_parado = true;
        m_cv.notify_all();
    }
    void esperaParagem()
    {
        std::unique_lock<std::mutex> l(m_m);
        m_cv.wait(l, [this] { return m_parado; });
    }

    QString m_nome;
    Accao m_accao;
    std::optional<testsupport::galera::No> m_no;
    std::unique_ptr<QThread> m_thread;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_vez = false;
    bool m_parado = false;
    bool m_fim = false;
};

// One order of two desks' steps, run: ordem says which desk goes ('A' or 'B') at each step where
// both are still running (once used up, 'A'). Answers the order taken, and at each step whether
// the other desk could have gone instead.
inline std::vector<std::pair<char, bool>> correOrdem(PostoEscalonado& a, PostoEscalonado& b, const std::string& ordem)
{
    a.arranca();
    b.arranca();
    std::vector<std::pair<char, bool>> feita;
    while (!a.terminado() || !b.terminado()) {
        const bool ambos = !a.terminado() && !b.terminado();
        const char vez = !ambos ? (a.terminado() ? 'B' : 'A') : feita.size() < ordem.size() ? ordem[feita.size()] : 'A';
        feita.push_back({vez, ambos});
        (vez == 'A' ? a : b).avanca();
    }
    return feita;
}

// Every order of two desks' steps, each once: faz makes the fixture afresh, runs the order whose
// start it is given (correOrdem) and checks what it leaves; answers how many orders ran (it
// stops at the first that fails).
inline int todasAsOrdens(const std::function<std::vector<std::pair<char, bool>>(const std::string&)>& faz)
{
    std::vector<std::string> porFazer{std::string()};
    int n = 0;
    while (!porFazer.empty()) {
        const std::string inicio = porFazer.back();
        porFazer.pop_back();
        const std::vector<std::pair<char, bool>> feita = faz(inicio);
        ++n;
        if (QTest::currentTestFailed())
            return n;
        std::string caminho;
        for (std::size_t i = 0; i < feita.size(); ++i) {
            if (i >= inicio.size() && feita[i].second)
                porFazer.push_back(caminho + (feita[i].first == 'A' ? 'B' : 'A'));
            caminho += feita[i].first;
        }
    }
    return n;
}

// A company of the kind and key form given with the treasury's database beside it, and the
// editor's save with the treasury linked for those keys: what a treasury test starts from; on
// MariaDB, the relay that loses the answer of a commit, once armed on one of the two.
struct ComTesouraria {
    explicit ComTesouraria(const QString& tipo, bool guid = false, std::source_location onde = std::source_location::current())
        : empresa(tipo, guid, 1, onde)
        , sqlite(tipo == QLatin1String("sqlite"))
        , c(contextoComTesouraria(guid))
    {
        if (!empresa.aberta())
            return;
        db = empresa.bd();
        tes = testerec::criaTesouraria(empresa.instalacao());
        liga();
    }

    // The company linked to its treasury, as the general parameters link it: a treasury
    // connection not open is then a treasury not at hand, never a company without one.
    void liga() const
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"));
        q.addBindValue(tes.databaseName());
        if (!q.exec() || q.numRowsAffected() != 1)
            QTest::qFail("the company's link to its treasury", __FILE__, __LINE__);
    }

    bool aberta() const { return empresa.aberta() && tes.isOpen(); }

    // A sale to customer 1 paid into account 20 ("Conta ordem"), category 1, sub-category 5,
    // cheque 998877, saved through the editor's save without the treasury.
    void venda(Movimentos::DocumentoMovimento& d) const
    {
        testegravacao::defineCliente(db);
        testegravacao::preparaFactura(d);
        d.cabecalho.iBanco = 2;
        d.cabecalho.iConta = 20;
        d.cabecalho.iCategoria = 1;
        d.cabecalho.iSubCategoria = 5;
        d.cabecalho.sNumCheque = QStringLiteral("998877");
        d.cabecalho.sObs = QStringLiteral("Pago pelo O'Neil");
        const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, contexto());
        if (!r)
            QTest::qFail(qPrintable(QStringLiteral("save: ") + r.texto()), __FILE__, __LINE__);
    }

    // Customer cod's invoice, as the editor holds it before its save (factura above).
    void factura(Movimentos::DocumentoMovimento& d, int cod = 1) const { testetesouraria::factura(db, d, cod); }

    // Saved in the editor: its treasury write left pending for the editor to complete. A refusal
    // is answered as a failure.
    Resultado grava(Movimentos::DocumentoMovimento& d) const
    {
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, d, c);
        if (g && !g.recusado())
            return {};
        return Resultado::falha(g.texto());
    }

    // Saved, and its pending write completed after the save, as the editor does: the movement's
    // number the completion answers.
    ResultadoDe<std::optional<qint64>> gravaECompleta(Movimentos::DocumentoMovimento& d) const
    {
        const Resultado g = grava(d);
        if (!g)
            return g;
        return Movimentos::completaTesourariaPendente(db, tes, d.vChave);
    }

    // The invoice saved, or saved and completed, as above.
    Resultado gravaFactura(Movimentos::DocumentoMovimento& d) const
    {
        factura(d);
        return grava(d);
    }
    ResultadoDe<std::optional<qint64>> gravaFacturaECompleta(Movimentos::DocumentoMovimento& d) const
    {
        factura(d);
        return gravaECompleta(d);
    }

    // Customer cod's invoice (with the remark given) saved and completed: the number of the
    // movement written for it; a failure when none was.
    ResultadoDe<qint64> gravaFacturaComMovimento(Movimentos::DocumentoMovimento& d, int cod, const QString& obs = {}) const
    {
        factura(d, cod);
        d.cabecalho.sObs = obs;
        const ResultadoDe<std::optional<qint64>> n = gravaECompleta(d);
        if (!n)
            return Resultado(n);
        if (!*n)
            return Resultado::falha(QStringLiteral("no movement written for ") + d.cabecalho.sNumero);
        return **n;
    }

    // The same under the number given.
    ResultadoDe<qint64> gravaFacturaComMovimento(Movimentos::DocumentoMovimento& d, int cod, const QString& numero,
                                                 const QString& obs) const
    {
        factura(d, cod);
        d.cabecalho.sNumero = numero;
        d.cabecalho.sObs = obs;
        const ResultadoDe<std::optional<qint64>> n = gravaECompleta(d);
        if (!n)
            return Resultado(n);
        if (!*n || **n <= 0)
            return Resultado::falha(QStringLiteral("no movement written for ") + numero);
        return **n;
    }

    // The same for customer 2's invoice (number 2010000002).
    // Customer 1's invoice 2010000001 with its movement ("da primeira"), then saved again ("da
    // primeira, outra vez") with that save's treasury write left pending: its movement's number.
    ResultadoDe<qint64> gravaComEscritaPendente(Movimentos::DocumentoMovimento& d) const
    {
        const ResultadoDe<qint64> n = gravaFacturaComMovimento(d, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        if (!n)
            return n;
        recarrega(d);
        d.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        if (Resultado g = grava(d); !g)
            return g;
        return n;
    }

    ResultadoDe<qint64> gravaOutraFactura(Movimentos::DocumentoMovimento& d, const QString& obs = {}) const
    {
        return gravaFacturaComMovimento(d, 2, obs);
    }

    // Customer 1's invoice and a receipt of it paid into the treasury, in r as its window holds
    // it before the save; a failure when the invoice could not be stored.
    Resultado recibo(Recibos::ReciboAGravar& r) const
    {
        const std::optional<Recibos::ReciboAGravar> daFactura = testerec::reciboComTesouraria(db, c.bChavesGuid);
        if (!daFactura)
            return Resultado::falha(QStringLiteral("the receipt's invoice was not stored"));
        r = *daFactura;
        return {};
    }

    // Customer 1's invoice ("v1") or receipt, as a schedule of two desks starts from: with its
    // movement (comMovimento: the invoice saved and its write completed, the receipt saved), or
    // not yet (the invoice saved, its write left pending; the receipt not saved). The invoice is
    // loaded again as the editor holds it; its key, or the receipt's once saved, in chave.
    Resultado documento(bool recibo, bool comMovimento, Movimentos::DocumentoMovimento& a, Recibos::ReciboAGravar& r,
                        QVariant& chave) const
    {
        if (recibo) {
            if (Resultado g = this->recibo(r); !g)
                return g;
            if (!comMovimento)
                return {};
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
            if (!g || !g.sAvisoTesouraria.isEmpty() || g.iMovimento <= 0)
                return Resultado::falha(QStringLiteral("the receipt's save: ") + g.texto() + g.sAvisoTesouraria);
            chave = r.vChave;
            return {};
        }
        factura(a);
        a.cabecalho.sObs = QStringLiteral("v1");
        const Resultado g = comMovimento ? Resultado(gravaECompleta(a)) : grava(a);
        if (!g)
            return g;
        recarrega(a);
        chave = a.vChave;
        return {};
    }

    // The document loaded again as the editor loads it: its change counter and treasury link.
    void recarrega(Movimentos::DocumentoMovimento& d) const
    {
        d.iAlteracoes = qint64(testsupport::conta(db, QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ?")
                                                          .arg(QLatin1String(Esquema::kContadorCabecalho)),
                                                  {d.vChave}));
        d.vDorsa = dorsacab(db, d.vChave);
    }

    // The number of the movement the document's header links to (0: none).
    qint64 numero(const Movimentos::DocumentoMovimento& d) const
    {
        return Movimentos::numeroTesouraria(dorsacab(db, d.vChave));
    }

    // Cancelled in the editor, with the treasury or, given none, without it.
    Movimentos::ResultadoAnulacao anula(const Movimentos::DocumentoMovimento& d, std::optional<QSqlDatabase> outra = {}) const
    {
        return Movimentos::anulaMovimento(db, outra.value_or(tes), testegravacao::anulacaoDe(d), [] { return true; });
    }

    // The company's link to its treasury removed, as the general parameters remove it: no
    // treasury from now on (liga() links it again).
    void desliga() const { testsupport::executa(db, QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"), {QString()}); }

    // Cancelled as an older version cancelled: the header marked, any pending save left as it
    // was; with its treasury at hand (removeMovimento) the header's movement removed there, with
    // no mark of the removal.
    void cancelaComoVersaoAnterior(const Movimentos::DocumentoMovimento& d, bool removeMovimento) const
    {
        const qint64 n = numero(d);
        testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                     .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                             {d.vChave});
        if (removeMovimento)
            for (const QString& tabela : {QStringLiteral("abates"), QStringLiteral("movs")})
                testsupport::executa(tes, QStringLiteral("DELETE FROM %1 WHERE NumMov = ?").arg(tabela), {n});
    }

    // The invoice deleted for good by the deletion of the last documents of its type, by user 1.
    AnulacaoDocumentos::ResultadoAnulacao eliminaUltimo(const Movimentos::DocumentoMovimento& d) const
    {
        AnulacaoDocumentos::Pedido p;
        p.iTipoDoc = d.iTipoDoc;
        p.sTextoTipo = QStringLiteral("Factura");
        p.dDataTrabalho = d.cabecalho.dData;
        p.iDiaInicial = 1;
        p.iDiaFinal = d.cabecalho.dData.daysInMonth();
        p.sDoDocumento = p.sAoDocumento =
            testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}).toString();
        p.iCodUtil = 1;
        return AnulacaoDocumentos::anula(db, p, [](const QString&) { return true; });
    }

    // The document's situation changed in the documents' register by user 1, with the treasury
    // or, given none, without it.
    Manutencao::ResultadoSituacao mudaSituacao(const Movimentos::DocumentoMovimento& d, Regras::EstadoDocumento estado,
                                               std::optional<QSqlDatabase> outra = {}) const
    {
        Manutencao::PedidoSituacao p;
        p.vChave = d.vChave;
        p.codUtil = 1;
        p.bChavesGuid = c.bChavesGuid;
        p.marca = Regras::valorMarca(estado);
        return Manutencao::mudaSituacao(db, outra.value_or(tes), p, [] { return true; });
    }

    // The receipt cancelled in its window, with the treasury or, given none, without it.
    Recibos::ResultadoEliminacao eliminaRecibo(const Recibos::ReciboAGravar& r, std::optional<QSqlDatabase> outra = {}) const
    {
        return Recibos::eliminaRecibo(db, outra.value_or(tes), testerec::eliminacaoDe(r), [] { return true; });
    }

    // A trigger "morre" on b that refuses every row of the statement given ("INSERT ON movs"),
    // as a database that stops at that write; the test drops it.
    Resultado recusa(QSqlDatabase b, const QString& instrucao) const
    {
        const QString sql = sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE %1 BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                   : QStringLiteral("CREATE TRIGGER morre BEFORE %1 FOR EACH ROW "
                                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'");
        return testsupport::consulta(b, sql.arg(instrucao));
    }

    // The same on the company, for a header linked to another movement (its dorsacab changed):
    // a failure of the company's end of a treasury write, once its treasury part is committed.
    Resultado recusaLigacao() const
    {
        return testsupport::consulta(db, sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE OF dorsacab ON vrelcabstk "
                                                                 "WHEN NEW.dorsacab IS NOT OLD.dorsacab "
                                                                 "BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                                : QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE ON vrelcabstk FOR EACH ROW "
                                                                 "IF NOT (NEW.dorsacab <=> OLD.dorsacab) THEN "
                                                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'; END IF"));
    }

    // The treasury write of a save refused where it stops: its movement's, or, with the movement
    // stored, the header's link to it.
    Resultado recusaEscrita(bool movimentoFeito) const
    {
        return movimentoFeito ? recusaLigacao() : recusa(tes, QStringLiteral("INSERT ON movs"));
    }

    // The company opened again with the treasury: every pending write completed, none left to
    // tell (what is left is answered as the failure).
    Resultado abreSemPendentes() const
    {
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        if (!pendentes)
            return pendentes;
        if (!pendentes->isEmpty())
            return Resultado::falha(Movimentos::textoTesourariasPendentes(*pendentes));
        return {};
    }

    // The connection given (db or tes, on a MariaDB server) through the relay, which loses the
    // answer of its next statement; false when it could not be opened through it.
    bool perdeResposta(QSqlDatabase& cortada)
    {
        proxy.emplace(cortada.hostName(), testecorte::porta(cortada));
        if (!testsupport::passaPeloProxy(cortada, *proxy))
            return false;
        proxy->defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
        return true;
    }

    testsupport::EmpresaTeste empresa;
    const bool sqlite;
    QSqlDatabase db;
    QSqlDatabase tes;
    Movimentos::ContextoGravacao c;
    std::optional<testsupport::ProxyTcp> proxy;
};

} // namespace testetesouraria
