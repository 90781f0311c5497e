// A document's treasury write with two desks on two nodes of the test cluster, where a lock holds
// on its own node only: the schedules of tst_tesourariaconcorrencia, desk A on the first node and
// desk B on the second, every order of their steps, where each desk stops inside the document's
// lock in the treasury (there a desk held does not hold the other back) rather than just before
// it, which the runs on one server hold; and the desks as processes
// of their own, desk A saving a new invoice on the first node while a session there holds the
// treasury busy, desk B cancelling it on the second node meanwhile, round after round. The
// treasury always ends as the documents stand, nothing pending, and no desk is told anything but
// what is so. Number and GUID keys.
// OVINTRA_USES_GALERA
#include "TesourariaOrdens.h"
#include "TesourariaProcessosTeste.h"

#include "support/NosGalera.h"
#include "support/Rondas.h"
#include "support/Suites.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <functional>
#include <mutex>

namespace tst_galeratesouraria {

using namespace testetesourariaprocessos;
using testetesouraria::ComTesouraria;
using testsupport::galera::No;

namespace {

// A row for each key form and case.
void linhasChaves(const char* coluna, const QStringList& casos)
{
    QTest::addColumn<bool>("guid");
    QTest::addColumn<int>(coluna);
    for (const bool guid : {false, true})
        for (int i = 0; i < casos.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(testecorte::chaves(guid), casos.at(i)))) << guid << i;
}

// The treasury held busy by another session on the first node: its movements, with the gap a new
// one goes into, so that a desk's completion there has taken the document's lock and read the
// company when it waits, in its transaction, to write the movement.
struct MovimentosOcupados : BaseOcupada {
    explicit MovimentosOcupados(const QSqlDatabase& tes)
        : BaseOcupada(tes, QStringLiteral("ocupa-movimentos"), QStringLiteral("SELECT NumMov FROM movs FOR UPDATE"))
    {
    }
};

// The pairs of commitDoOutroNoEntreOsDoPrimeiro, in the order of its enum.
const QStringList kParesEntreCommits{QStringLiteral("abertura-volta"), QStringLiteral("anulação-volta"),
                                     QStringLiteral("gravação-anulação"), QStringLiteral("gravação-gravação"),
                                     QStringLiteral("gravação-gravação sem conta"), QStringLiteral("recibo: gravação-eliminação"),
                                     QStringLiteral("recibo: eliminação-volta"), QStringLiteral("abertura-anulação"),
                                     QStringLiteral("abertura-gravação")};

// A desk's action on the company and the treasury given.
using AccaoPosto = std::function<void(QSqlDatabase empresa, QSqlDatabase tes)>;

// Desk A acts on the fixture's connections (on the first node, its company's through a relay),
// desk B on connections of its own to the second node (its company's through a relay). B starts
// once A's treasury part is written and its commit still to come, and runs up to its first COMMIT
// in the company, held there; A's treasury part commits, and A's end in the company runs up to
// its COMMIT, held there too; then B's COMMIT goes, B ends, and A's COMMIT goes once the first
// node has applied what B did. What kept the schedule from being run, if anything.
QString commitDeBEntreOsDeA(ComTesouraria& f, const QList<No>& nos, const AccaoPosto& accaoA, const AccaoPosto& accaoB)
{
    testsupport::ProxyTcp proxyA(nos.at(0).host, nos.at(0).porta);
    testsupport::ProxyTcp proxyB(nos.at(1).host, nos.at(1).porta);
    if (!testsupport::passaPeloProxy(f.db, proxyA))
        return QStringLiteral("A's company connection through its relay");
    testetesouraria::causais(f, {nos.at(0), nos.at(1)});
    QSemaphore bNoCommit;   // B holds its company COMMIT, or ended without one
    QSemaphore largaB;      // B's COMMIT let go
    QSemaphore bFeito;      // B's action returned
    QString erro;
    std::mutex m;
    const auto falha = [&](const QString& t) {
        std::lock_guard<std::mutex> l(m);
        erro += t + QStringLiteral("; ");
    };
    bool bNoSeuCommit = false;
    proxyB.defineAoConfirmar(
        [&] {
            bNoSeuCommit = true;
            bNoCommit.release();
            largaB.tryAcquire(1, 120000);
        },
        true, true);
    proxyB.defineModo(testsupport::ProxyTcp::Modo::Chama);
    const QString baseEmpresa = f.db.databaseName();
    const QString baseTes = f.tes.databaseName();
    std::unique_ptr<QThread> b(QThread::create([&] {
        {
            QSqlDatabase empresa = testsupport::galera::liga(No{nos.at(1).host, proxyB.porta()}, QStringLiteral("b-empresa"), baseEmpresa);
            QSqlDatabase tes = testsupport::galera::liga(nos.at(1), QStringLiteral("b-tesouraria"), baseTes);
            Resultado r = empresa.isOpen() && tes.isOpen() && Dialecto::registaColacao(empresa)
                              ? Resultado()
                              : Resultado::falha(QStringLiteral("B's connections"));
            for (QSqlDatabase l : {empresa, tes})
                if (r)
                    r = testetesouraria::leiturasCausais(l);
            if (r)
                accaoB(empresa, tes);
            else
                falha(r.mensagem);
            empresa.close();
            tes.close();
        }
        testsupport::galera::remove(QStringLiteral("b-empresa"));
        testsupport::galera::remove(QStringLiteral("b-tesouraria"));
        bNoCommit.release();
        bFeito.release();
    }));
    bool bArrancou = false;
    bool aArmado = false;
    Movimentos::defineGanchoTesouraria([&](Movimentos::PassoTesouraria passo, const QVariant&) {
        if (passo == Movimentos::PassoTesouraria::TesourariaPorConfirmar && !bArrancou) {
            bArrancou = true;
            b->start();
            if (!bNoCommit.tryAcquire(1, 120000))
                falha(QStringLiteral("B never reached its commit"));
        } else if (passo == Movimentos::PassoTesouraria::TesourariaFeita && bArrancou && !aArmado) {
            aArmado = true;
            proxyA.defineAoConfirmar(
                [&] {
                    largaB.release();
                    if (!bFeito.tryAcquire(1, 120000))
                        falha(QStringLiteral("B never ended"));
                    if (const QString e = testsupport::galera::esperaNo(nos.at(0), QStringLiteral("a-espera")); !e.isEmpty())
                        falha(e);
                },
                true, true);
            proxyA.defineModo(testsupport::ProxyTcp::Modo::Chama);
        }
    });
    accaoA(f.db, f.tes);
    Movimentos::defineGanchoTesouraria({});
    largaB.release();
    b->wait();
    if (!bArrancou)
        falha(QStringLiteral("A's treasury part never reached its commit"));
    else if (!bNoSeuCommit)
        falha(QStringLiteral("B ended without a commit in the company"));
    if (!aArmado)
        falha(QStringLiteral("A's treasury part never committed"));
    // The fixture's company connection to its node again, as before.
    f.db.close();
    f.db.setPort(nos.at(0).porta);
    if (!f.db.open() || !Dialecto::preparaSessao(f.db))
        falha(QStringLiteral("the company's connection again: ") + f.db.lastError().text());
    testetesouraria::causais(f, {nos.at(0), nos.at(1)});
    return erro;
}

} // namespace

class TstGaleraTesouraria : public QObject {
    Q_OBJECT

    QList<No> m_nos;

    testetesouraria::NosDosPostos nos() const { return {m_nos.at(0), m_nos.at(1)}; }

private slots:
    void initTestCase()
    {
        OVINTRA_NOS_GALERA(m_nos, 2);
        // The fixture's company and treasury, and desk A, on the first node.
        testsupport::galera::programaNo(m_nos.first());
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Every pair of the single server's schedules, desk A on the first node, desk B on the second.
    void todasAsOrdensEntreNos_data() { linhasChaves("par", testetesouraria::kPares); }
    void todasAsOrdensEntreNos()
    {
        QFETCH(bool, guid);
        QFETCH(int, par);
        testetesouraria::todasAsOrdensDoPar(QStringLiteral("mariadb"), guid, par, nos());
    }

    void anulacaoEVoltaEntreNos_data() { linhasChaves("caso", testetesouraria::kCasosAnulacaoEVolta); }
    void anulacaoEVoltaEntreNos()
    {
        QFETCH(bool, guid);
        QFETCH(int, caso);
        testetesouraria::anulacaoEVoltaDuranteAEscrita(QStringLiteral("mariadb"), guid, caso, nos());
    }

    void reciboEliminadoEntreNos_data() { linhasChaves("caso", testetesouraria::kCasosRecibo); }
    void reciboEliminadoEntreNos()
    {
        QFETCH(bool, guid);
        QFETCH(int, caso);
        testetesouraria::reciboGravadoEEliminado(QStringLiteral("mariadb"), guid, caso, nos());
    }

    // Desk A (a process on the first node) saves customer 1's new invoice with its account while
    // another session on that node holds the treasury's movements busy; desk B (on the second node) cancels it
    // after a varied delay, in the editor or in the register by turns; the treasury is let go 0.4 to
    // 3.4 s after it was taken, longer than a statement waits for a lock. Then the company is opened:
    // every round, the invoice cancelled with no movement and no link, no movement that no document
    // links, nothing pending, neither desk told anything nor A told of a movement.
    void tesourariaOcupadaEntreNos_data()
    {
        QTest::addColumn<bool>("guid");
        for (const bool guid : {false, true})
            QTest::newRow(qPrintable(testecorte::chaves(guid))) << guid;
    }
    void tesourariaOcupadaEntreNos()
    {
        QFETCH(bool, guid);
        ComTesouraria f(QStringLiteral("mariadb"), guid);
        QVERIFY(f.aberta());
        testetesouraria::causais(f, nos());
        QList<Documento> documentos = outraFacturaComMovimento(f);
        if (QTest::currentTestFailed())
            return;
        const QString chaves = guid ? QStringLiteral("1") : QStringLiteral("0");
        QRandomGenerator aleatorio(quint32(20260310 + (guid ? 1 : 0)));
        for (testsupport::Rondas rondas(20, 20, std::chrono::seconds(0)); rondas.outra();) {
            const int ronda = rondas.actual();
            const QString onde = QStringLiteral("round %1: ").arg(ronda);
            Posto b(f, {ronda % 2 ? QStringLiteral("anularegisto") : QStringLiteral("anula"), chaves, QStringLiteral("0"), QString()},
                    false, m_nos.at(1));
            Posto a(f, {QStringLiteral("grava"), chaves, QStringLiteral("0"), kNumeroFactura, QStringLiteral("v1")}, false,
                    m_nos.at(0));
            QVERIFY2(b.espera("PRONTO"), qPrintable(b.resumo() + QString::fromUtf8(b.erros())));
            QVERIFY2(a.espera("PRONTO"), qPrintable(a.resumo() + QString::fromUtf8(a.erros())));
            QString numero;
            {
                MovimentosOcupados ocupada(f.tes);
                OVINTRA_VERIFICA(ocupada.segura());
                QElapsedTimer segura;
                segura.start();
                const qint64 largaAos = aleatorio.bounded(400, 3401);
                a.vai();
                QVERIFY2(a.espera("GRAVADO"), qPrintable(onde + a.resumo()));
                numero = QString::fromUtf8(a.linhas.constLast().mid(8));
                documentos << Documento{testegravacao::kFactura, numero};
                QThread::msleep(aleatorio.bounded(0, 300));
                b.vai(numero);
                if (const qint64 falta = largaAos - segura.elapsed(); falta > 0)
                    QThread::msleep(static_cast<unsigned long>(falta));
                ocupada.liberta();
            }
            QVERIFY2(a.termina() && a.chegouAoFim(), qPrintable(onde + QStringLiteral("A: ") + a.resumo()));
            QVERIFY2(b.termina() && b.chegouAoFim(), qPrintable(onde + QStringLiteral("B: ") + b.resumo()));
            const QString desks = QStringLiteral(" (A: %1; B: %2)").arg(a.resumo(), b.resumo());
            QVERIFY2(a.ditos().isEmpty() && b.ditos().isEmpty(), qPrintable(onde + QStringLiteral("told") + desks));
            QVERIFY2(b.linhas.contains("ANULADO") || b.linhas.contains("MUDADO"), qPrintable(onde + desks));
            for (const qint64 n : a.movimentos())
                QVERIFY2(n <= 0, qPrintable(onde + QStringLiteral("A was told of movement %1").arg(n) + desks));
            const QString errado = abreEVerifica(f, documentos);
            QVERIFY2(errado.isEmpty(), qPrintable(onde + errado + desks));
            QCOMPARE(Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chaveDe(f.db, testegravacao::kFactura, numero))),
                     qint64(0));
        }
    }
    // Two desks acting on customer 1's invoice (or receipt), desk A on the first node, desk B on
    // the second, B's change in the company committed between A's two commits
    // (commitDeBEntreOsDeA): B reads the document and the treasury while A's treasury part is
    // written and not committed, and wins on the header over A's end in the company, which is
    // rolled back as a conflict and runs again. The pairs:
    // - "abertura-volta", "anulação-volta": the invoice's removal completed at an opening (it was
    //   cancelled while the treasury was away) or at its cancellation on A, B sets it back;
    // - "gravação-anulação", "gravação-gravação", "gravação-gravação sem conta": the new invoice's
    //   save completed on A, B cancels it, or saves it again ("v2"), or again without an account;
    // - "recibo: gravação-eliminação", "recibo: eliminação-volta": A saves a new receipt, B
    //   deletes it; or A deletes the receipt, B sets it back;
    // - "abertura-anulação", "abertura-gravação": the new invoice's save completed at an opening
    //   on A, B cancels it, or saves it again ("v2").
    // After an opening the treasury holds what the document as it stands calls for: one movement,
    // linked, with its latest save's remark, when it counts with an account; none and no link
    // otherwise, or when a desk was told that its movement is gone. Nothing else is told.
    void commitDoOutroNoEntreOsDoPrimeiro_data() { linhasChaves("par", kParesEntreCommits); }
    void commitDoOutroNoEntreOsDoPrimeiro()
    {
        QFETCH(bool, guid);
        QFETCH(int, par);
        enum { AberturaVolta, AnulacaoVolta, GravacaoAnulacao, GravacaoGravacao, GravacaoSemConta, ReciboEliminacao, EliminacaoVolta,
               AberturaAnulacao, AberturaGravacao };
        ComTesouraria f(QStringLiteral("mariadb"), guid);
        QVERIFY(f.aberta());
        const bool recibo = par == ReciboEliminacao || par == EliminacaoVolta;
        Movimentos::DocumentoMovimento a;
        Recibos::ReciboAGravar r;
        QVariant chave;
        OVINTRA_VERIFICA(f.documento(recibo, par == AberturaVolta || par == AnulacaoVolta || par == EliminacaoVolta, a, r, chave));
        if (par == AberturaVolta) {
            const Movimentos::ResultadoAnulacao anulada = f.anula(a, QSqlDatabase());
            QVERIFY2(anulada.bAnulado, qPrintable(anulada.mensagem));
            f.recarrega(a);
        }
        const Movimentos::PedidoAnulacao anulacao = testegravacao::anulacaoDe(a);
        const Movimentos::ContextoGravacao contexto = f.c;

        QStringList ditos;
        bool ditoApagado = false;
        qint64 ditoMovimento = 0;
        const QString apagado = Movimentos::textoRetomaTesouraria(0, Movimentos::Retoma::MovimentoApagado).left(40);
        std::mutex m;
        const auto diz = [&](const QString& t) {
            std::lock_guard<std::mutex> l(m);
            if (t.contains(apagado))
                ditoApagado = true;
            else if (!t.isEmpty())
                ditos << t;
        };
        const auto abre = [&](QSqlDatabase db, QSqlDatabase tes) {
            const auto p = Movimentos::completaTesourariasPendentes(db, tes);
            diz(!p ? p.mensagem : p->isEmpty() ? QString() : Movimentos::textoTesourariasPendentes(*p));
        };
        const auto anula = [&](QSqlDatabase db, QSqlDatabase tes) {
            const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacao, [] { return true; });
            diz(e ? e.sAvisoTesouraria : e.texto());
        };
        const auto completa = [&](QSqlDatabase db, QSqlDatabase tes) {
            const auto n = Movimentos::completaTesourariaPendente(db, tes, chave);
            diz(n ? QString() : n.mensagem);
            if (n)
                ditoMovimento = n->value_or(0);
        };
        const auto gravaOutraVez = [&](QSqlDatabase db, QSqlDatabase tes) {
            // Loaded in the editor before either desk started.
            a.cabecalho.sObs = par == GravacaoSemConta ? QStringLiteral("v2 sem conta") : QStringLiteral("v2");
            if (par == GravacaoSemConta)
                a.cabecalho.iConta = 0;
            const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, contexto);
            if (!g || g.recusado()) {
                diz(g.texto());
                return;
            }
            const auto n = Movimentos::completaTesourariaPendente(db, tes, chave);
            diz(n ? QString() : n.mensagem);
        };
        const auto volta = [&](QSqlDatabase db, QSqlDatabase tes) {
            Manutencao::PedidoSituacao p;
            p.vChave = chave;
            p.codUtil = 1;
            p.bChavesGuid = guid;
            p.marca = Regras::valorMarca(Regras::EstadoDocumento::Normal);
            const Manutencao::ResultadoSituacao v = Manutencao::mudaSituacao(db, tes, p, [] { return true; });
            diz(v ? v.sAvisoTesouraria : v.texto());
            if (!v.bMudado)
                diz(QStringLiteral("not set back"));
        };
        const auto gravaRecibo = [&](QSqlDatabase db, QSqlDatabase tes) {
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
            diz(g ? g.sAvisoTesouraria : g.texto());
            ditoMovimento = g.iMovimento;
        };
        const auto eliminaRecibo = [&](QSqlDatabase db, QSqlDatabase tes) {
            // The receipt as the other desk's window finds it once stored.
            Recibos::ReciboAGravar guardado = r;
            guardado.vChave = testsupport::valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {r.iTipoDoc});
            guardado.sNumero = testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {r.iTipoDoc})
                                   .toString()
                                   .trimmed();
            const Recibos::ResultadoEliminacao e =
                Recibos::eliminaRecibo(db, tes, testerec::eliminacaoDe(guardado), [] { return true; });
            diz(e ? e.sAvisoTesouraria : e.texto());
            if (!e.bEliminado)
                diz(QStringLiteral("not deleted"));
        };
        AccaoPosto accaoA;
        AccaoPosto accaoB;
        switch (par) {
        case AberturaVolta: accaoA = abre; accaoB = volta; break;
        case AnulacaoVolta: accaoA = anula; accaoB = volta; break;
        case GravacaoAnulacao: accaoA = completa; accaoB = anula; break;
        case GravacaoGravacao:
        case GravacaoSemConta: accaoA = completa; accaoB = gravaOutraVez; break;
        case ReciboEliminacao: accaoA = gravaRecibo; accaoB = eliminaRecibo; break;
        case EliminacaoVolta: accaoA = eliminaRecibo; accaoB = volta; break;
        case AberturaAnulacao: accaoA = abre; accaoB = anula; break;
        default: accaoA = abre; accaoB = gravaOutraVez; break;
        }
        const QString erro = commitDeBEntreOsDeA(f, m_nos, accaoA, accaoB);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY2(ditos.isEmpty(), qPrintable(QStringLiteral("a desk was told: ") + ditos.join(QLatin1Char('\n'))));
        if (recibo)
            chave = r.vChave;
        QString errado;
        if (par == GravacaoSemConta) {
            const auto abertura = Movimentos::completaTesourariasPendentes(f.db, f.tes);
            if (!abertura || !abertura->isEmpty() || conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")) != 0)
                errado = QStringLiteral("the opening, or a write left pending");
            else if (conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")) != 0
                     || Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chave)) != 0)
                errado = QStringLiteral("saved again without an account, a movement stays or is linked");
        } else {
            const QString obs = recibo ? QString() : testsupport::valor(f.db, QStringLiteral("SELECT Obs FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString();
            errado = testetesouraria::tesourariaComoODocumento(f, chave, ditoApagado, ditoMovimento, obs, recibo);
        }
        QVERIFY2(errado.isEmpty(), qPrintable(errado));
    }
};

static int correTstGaleraTesouraria(int argc, char** argv) { return correComPostos<TstGaleraTesouraria>(argc, argv); }

OVINTRA_SUITE_PROPRIA(correTstGaleraTesouraria)
OVINTRA_PRAZOS(900, 2400)

} // namespace tst_galeratesouraria
#include "tst_galeratesouraria.moc"
