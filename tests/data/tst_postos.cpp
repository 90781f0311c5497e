// Several desks on one record, each through its own connection opened as the program opens the
// company's: a desk saving a view of a document that another desk has changed, cancelled or
// settled since is refused and nothing is lost; two settlements of one item never both go
// through (in turn or at once), nor a receipt and the cancellation of what it settles; a source
// document's lines are taken by one receiving document only; a receipt re-saved touches no other
// party's receipt of the same number; numbers typed by hand are kept or refused, and a proposal
// taken meanwhile is told. On SQLite and MariaDB (OVINTRA_USES_MARIADB).
#include "GravacaoMovimentoTeste.h"
#include "LiquidacoesTeste.h"
#include "RecibosTeste.h"

#include "data/Alteracoes.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/Numeracao.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/IntegracaoLinhas.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/Movimento.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Liquidacoes.h"
#include "data/recibos/Recibos.h"
#include "data/recibos/RecibosGuardados.h"
#include "data/regras/EstadoDocumento.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QThread>
#include <atomic>
#include <memory>

namespace tst_postos {

using testsupport::conta;
using testsupport::valor;

namespace {

Movimentos::ContextoGravacao contexto()
{
    Movimentos::ContextoGravacao c;
    c.iCodUtil = 1;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    return c;
}

// The invoice of the key as a desk opens it in the editor.
void abre(QSqlDatabase db, const QVariant& chave, Movimentos::DocumentoMovimento& d)
{
    const ResultadoDe<std::optional<Movimentos::MovimentoLido>> lido =
        Movimentos::leMovimento(db, QSqlDatabase(), chave, testegravacao::kFactura, false, 2);
    if (!lido || !*lido) {
        QTest::qFail(qPrintable(QStringLiteral("the invoice cannot be read: ") + lido.mensagem), __FILE__, __LINE__);
        return;
    }
    d.iTipoDoc = testegravacao::kFactura;
    d.iTipoMov = 1;
    d.vChave = chave;
    d.aplica(**lido);
}

// A new invoice of the three lines stored through the editor's save: its key.
QVariant gravaFactura(QSqlDatabase db)
{
    Movimentos::DocumentoMovimento d;
    testegravacao::preparaFactura(d);
    const auto r = Movimentos::gravaMovimento(db, d, contexto());
    if (!r)
        QTest::qFail(qPrintable(QStringLiteral("invoice: ") + r.mensagem), __FILE__, __LINE__);
    return d.vChave;
}

// The open items of customer cod as a desk lists them.
QList<Recibos::ItemPendente> pendentes(QSqlDatabase db, int cod = 1)
{
    const ResultadoDe<QList<Recibos::ItemPendente>> p = Recibos::lePendentes(db, QStringLiteral("CLI"), cod);
    if (!p)
        QTest::qFail(qPrintable(p.mensagem), __FILE__, __LINE__);
    return p ? *p : QList<Recibos::ItemPendente>();
}

// A receipt of customer cod settling in full every item given.
Recibos::ReciboAGravar reciboDe(const QList<Recibos::ItemPendente>& itens, int cod = 1)
{
    QList<Recibos::LinhaRecibo> linhas;
    for (const Recibos::ItemPendente& i : itens)
        linhas << Recibos::linhaDeItem(i);
    return testerec::recibo(cod, linhas);
}

// Settled rows that name an invoice whose posting is gone.
int liquidacoesOrfas(QSqlDatabase db)
{
    return conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov s WHERE s.MV_NCDL_AB = 1001 AND NOT EXISTS "
                                    "(SELECT 1 FROM vrelmov p WHERE p.MV_CDL = 1001 AND p.MV_DO = s.MV_NDOC_AB "
                                    "AND p.MV_TIPO = s.MV_TIPO AND p.MV_COD = s.MV_COD AND p.MV_NDOC_AB IS NULL)"));
}

// Items of customer 1 settled beyond their value, and the total settled.
int itensExcedidos(QSqlDatabase db)
{
    return conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov p WHERE p.MV_CDL = 1001 AND p.MV_NDOC_AB IS NULL AND "
                                    "p.MV_VAL < (SELECT SUM(s.MV_VAL) FROM vrelmov s WHERE s.MV_NCDL_AB = 1001 "
                                    "AND s.MV_NDOC_AB = p.MV_DO AND s.MV_TIPO = p.MV_TIPO AND s.MV_COD = p.MV_COD)"));
}

// Starts the functions given, each in its own thread, as close together as the threads allow,
// and waits for them.
bool emParalelo(const QList<std::function<void()>>& postos)
{
    std::atomic<int> prontos{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (const auto& f : postos)
        threads.emplace_back(QThread::create([&prontos, n = int(postos.size()), f] {
            ++prontos;
            while (prontos.load() < n)
                QThread::yieldCurrentThread();
            f();
        }));
    for (auto& t : threads)
        t->start();
    bool ok = true;
    for (auto& t : threads)
        ok = t->wait(QDeadlineTimer(300000)) && ok;
    return ok;
}

} // namespace

class TstPostos : public QObject {
    Q_OBJECT
private slots:
    // Two desks open the same invoice; the second to save finds it changed and is refused, and
    // the first's lines and posting stay. Opened again, it saves.
    void mesmaFactura_data() { testsupport::linhasTiposBD(); }
    void mesmaFactura()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        const QVariant chave = gravaFactura(db);
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));

        Movimentos::DocumentoMovimento a, b;
        abre(db, chave, a);
        abre(outra.bd(), chave, b);
        auto linhas = testegravacao::tresLinhas();
        linhas.erase(linhas.begin() + 1);
        b.linhas().defineLinhas(linhas);
        auto r = Movimentos::gravaMovimento(outra.bd(), b, contexto());
        OVINTRA_VERIFICA(r);

        a.linhas().defineLinhas({testegravacao::linha(QStringLiteral("Z9"), QStringLiteral("Outro"), 1, 1.0, 23),
                                 Movimentos::LinhaMovimento{}});
        r = Movimentos::gravaMovimento(db, a, contexto());
        OVINTRA_RECUSA(r, ModBD::kTextoAlteradoNoutroPosto);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 2);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov")).toDouble(), 30.96);

        Movimentos::DocumentoMovimento de_novo;
        abre(db, chave, de_novo);
        de_novo.linhas().defineLinhas({testegravacao::linha(QStringLiteral("Z9"), QStringLiteral("Outro"), 1, 1.0, 23),
                                       Movimentos::LinhaMovimento{}});
        r = Movimentos::gravaMovimento(db, de_novo, contexto());
        OVINTRA_VERIFICA(r);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov")).toDouble(), 1.23);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 1);
    }

    // Desk B is open (its invoice loaded, the day before the closing date) when desk A sets the
    // closing date: B's save of a new back-dated invoice, its change of the loaded one and its
    // cancellation of it are refused, nothing written; a later date still saves. Moved back
    // on desk A, the date frees B's saves at once.
    void dataFechoNoutroPosto_data() { testsupport::linhasTiposBD(); }
    void dataFechoNoutroPosto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        const QVariant chave = gravaFactura(db);
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        Movimentos::DocumentoMovimento aberta;
        abre(outra.bd(), chave, aberta);
        const QDate dataFactura = aberta.cabecalho.dData;

        QVERIFY(testsupport::defineDataFecho(db, dataFactura));
        const int cabecalhos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        const int movimentos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
        Movimentos::DocumentoMovimento nova;
        testegravacao::preparaFactura(nova);
        nova.cabecalho.dData = dataFactura;
        OVINTRA_RECUSA(Movimentos::gravaMovimento(outra.bd(), nova, contexto()), Movimentos::textoDataFecho(dataFactura));
        OVINTRA_RECUSA(Movimentos::gravaMovimento(outra.bd(), aberta, contexto()), Movimentos::textoDataFecho(dataFactura));
        Movimentos::PedidoAnulacao p;
        p.vChave = chave;
        p.iTipoDoc = testegravacao::kFactura;
        const Movimentos::ResultadoAnulacao anulada =
            Movimentos::anulaMovimento(outra.bd(), QSqlDatabase(), p, [] { return true; });
        OVINTRA_RECUSA(anulada, Movimentos::textoFechoExistente(dataFactura));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cabecalhos);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);

        nova.cabecalho.dData = dataFactura.addDays(1);
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(outra.bd(), nova, contexto()));
        QVERIFY(testsupport::defineDataFecho(db, dataFactura.addDays(-1)));
        Movimentos::DocumentoMovimento deNovo;
        abre(outra.bd(), chave, deNovo);
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(outra.bd(), deNovo, contexto()));
    }

    // A desk holds an invoice open while another cancels it, or settles it in full, or marks it
    // closed in the documents' register: its save is refused, and the invoice stays as the other
    // desk left it (cancelled without posting, posted for what settles it, closed with its
    // posting). A change in the register raises the change counter once (so too setting a
    // cancelled invoice back, which then counts with its posting again).
    void mudadaPorOutroServico_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("caso");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(" cancelled"))) << t << 0;
            QTest::newRow(qPrintable(t + QStringLiteral(" received"))) << t << 1;
            QTest::newRow(qPrintable(t + QStringLiteral(" closed in the register"))) << t << 2;
            QTest::newRow(qPrintable(t + QStringLiteral(" set back in the register"))) << t << 3;
        }
    }
    void mudadaPorOutroServico()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        enum { Anulada, Recebida, Fechada, Reposta };
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        const QVariant chave = gravaFactura(db);
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        Movimentos::PedidoAnulacao p;
        p.vChave = chave;
        p.iTipoDoc = testegravacao::kFactura;
        p.iCodUtil = 1;
        if (caso == Reposta) {
            const Movimentos::ResultadoAnulacao an = Movimentos::anulaMovimento(outra.bd(), QSqlDatabase(), p, [] { return true; });
            OVINTRA_VERIFICA(an);
        }
        const auto contador = [&] {
            return valor(db, QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ?").arg(QLatin1String(Esquema::kContadorCabecalho)),
                         {chave})
                .toLongLong();
        };

        Movimentos::DocumentoMovimento a;
        abre(db, chave, a);
        const qint64 carregado = contador();
        if (caso == Anulada) {
            const Movimentos::ResultadoAnulacao an = Movimentos::anulaMovimento(outra.bd(), QSqlDatabase(), p, [] { return true; });
            OVINTRA_VERIFICA(an);
            QVERIFY(an.bAnulado);
        } else if (caso == Recebida) {
            Recibos::ReciboAGravar rec = reciboDe(pendentes(outra.bd()));
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(outra.bd(), QSqlDatabase(), rec);
            OVINTRA_VERIFICA(g);
        } else {
            Manutencao::PedidoSituacao s;
            s.vChave = chave;
            s.codUtil = 1;
            s.marca = Regras::valorMarca(caso == Fechada ? Regras::EstadoDocumento::Fechado : Regras::EstadoDocumento::Normal);
            const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(outra.bd(), QSqlDatabase(), s, [] { return true; });
            OVINTRA_VERIFICA(m);
            QVERIFY(m.bMudado);
            QCOMPARE(contador(), carregado + 1);
            if (caso == Reposta) {
                // Loaded cancelled, the window refuses its save of itself: the document counts
                // again with its posting.
                QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt(), 0);
                QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1001")).toDouble(), testegravacao::kTotal);
                return;
            }
        }

        // Lower quantities.
        auto linhas = testegravacao::tresLinhas();
        linhas[0].celulas[Movimentos::ColQuantidade] = 1;
        linhas[2].celulas[Movimentos::ColQuantidade] = 1;
        a.linhas().defineLinhas(linhas);
        const auto r = Movimentos::gravaMovimento(db, a, contexto());
        OVINTRA_RECUSA(r, caso == Recebida ? ModBD::kTextoDocumentoPago : ModBD::kTextoAlteradoNoutroPosto);
        const int marcaEsperada = caso == Anulada ? 1 : caso == Fechada ? 2 : 0;
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt(), marcaEsperada);
        QCOMPARE(valor(db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toDouble(),
                 testegravacao::kTotal);
        if (caso == Anulada) {
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);
        } else if (caso == Recebida) {
            QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1001 AND MV_NDOC_AB IS NULL"))
                         .toDouble(),
                     testegravacao::kTotal);
            QCOMPARE(valor(db, QStringLiteral("SELECT SUM(MV_VAL) FROM vrelmov WHERE MV_NCDL_AB = 1001")).toDouble(),
                     testegravacao::kTotal);
        } else {
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 1);
            QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1001")).toDouble(), testegravacao::kTotal);
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 3);
    }

    // Two settlement documents built from the same list of open items, saved in turn on two
    // desks: the second finds the item settled and is refused; and a second line settling more
    // than is left open is refused too.
    void liquidacoesEmSequencia_data() { testsupport::linhasTiposBD(); }
    void liquidacoesEmSequencia()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 120);
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        const QList<Recibos::ItemPendente> vistos = pendentes(db);
        QCOMPARE(vistos.size(), 1);

        Liquidacoes::LinhaLiquidacao l = Liquidacoes::linhaDeItem(vistos.first());
        l.dblCredito = 100;
        Liquidacoes::LiquidacaoAGravar a = testeliq::documento({l});
        OVINTRA_VERIFICA(Liquidacoes::gravaLiquidacao(db, a));
        Liquidacoes::LiquidacaoAGravar b = testeliq::documento({Liquidacoes::linhaDeItem(vistos.first())});
        Liquidacoes::ResultadoLiquidacao g = Liquidacoes::gravaLiquidacao(outra.bd(), b);
        QVERIFY2(g.recusado() && g.bItemLiquidado, qPrintable(g.mensagem));
        QVERIFY2(g.mensagem.contains(QStringLiteral("20,00")), qPrintable(g.mensagem));
        // What is left open still settles.
        b.linhas.first().dblCredito = 20;
        g = Liquidacoes::gravaLiquidacao(outra.bd(), b);
        OVINTRA_VERIFICA(g);
        QCOMPARE(valor(db, QStringLiteral("SELECT SUM(MV_VAL) FROM vrelmov WHERE MV_NCDL_AB = 1001")).toDouble(), 120.0);

        // The first document, re-saved as loaded with the whole amount, counts its own part
        // only: 100 of its own and 0 open is all it may take.
        testeliq::comoCarregado(a);
        a.linhas.first().dblCredito = 101;
        g = Liquidacoes::gravaLiquidacao(db, a);
        QVERIFY2(g.recusado() && g.bItemLiquidado, qPrintable(g.mensagem));
        a.linhas.first().dblCredito = 100;
        g = Liquidacoes::gravaLiquidacao(db, a);
        OVINTRA_VERIFICA(g);
        QCOMPARE(itensExcedidos(db), 0);
    }

    // Four desks at once, each settling every item of one list with documents of its own:
    // every item is settled exactly once, whoever wins it.
    void liquidacoesEmParalelo_data() { testsupport::linhasTiposBD(); }
    void liquidacoesEmParalelo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        constexpr int kItens = 12;
        constexpr int kPostos = 4;
        for (int i = 0; i < kItens; ++i)
            testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 10 + i);
        const QList<Recibos::ItemPendente> vistos = pendentes(db);
        QCOMPARE(vistos.size(), kItens);

        std::atomic<int> gravados{0}, recusados{0};
        QStringList erros[kPostos];
        QList<std::function<void()>> postos;
        for (int n = 0; n < kPostos; ++n)
            postos << [&, n] {
                testsupport::OutraSecretaria outra(QStringLiteral("posto%1").arg(n));
                if (!outra.aberta()) {
                    erros[n] << outra.erro();
                    return;
                }
                for (int k = 0; k < kItens; ++k) {
                    // Each desk in its own order, two items a document.
                    const Recibos::ItemPendente& i1 = vistos.at((k + n * 3) % kItens);
                    const Recibos::ItemPendente& i2 = vistos.at((k + n * 3 + 1) % kItens);
                    Liquidacoes::LiquidacaoAGravar d =
                        testeliq::documento({Liquidacoes::linhaDeItem(i1), Liquidacoes::linhaDeItem(i2)});
                    const Liquidacoes::ResultadoLiquidacao g = Liquidacoes::gravaLiquidacao(outra.bd(), d);
                    if (g.bItemLiquidado)
                        ++recusados;
                    else if (g)
                        ++gravados;
                    else
                        erros[n] << g.mensagem;
                }
            };
        QVERIFY(emParalelo(postos));
        QStringList todos;
        for (const QStringList& e : erros)
            todos << e;
        QVERIFY2(todos.isEmpty(), qPrintable(todos.join(QLatin1Char('\n'))));
        QCOMPARE(gravados + recusados, kItens * kPostos);
        QCOMPARE(itensExcedidos(db), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(DISTINCT MV_NDOC_AB) FROM vrelmov WHERE MV_NCDL_AB = 1001")),
                 conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_NCDL_AB = 1001")));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_NCDL_AB = 1001")), 2 * gravados.load());
        QVERIFY(gravados.load() > 0);
    }

    // A receipt and the cancellation of the invoice it settles: in either order the second is
    // refused; at the same moment on two desks, exactly one goes through, and no settling row
    // is left naming a posting that is gone.
    void reciboEAnulacao_data() { testsupport::linhasTiposBD(); }
    void reciboEAnulacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const auto pedido = [](QSqlDatabase b, const QString& numero) {
            Movimentos::PedidoAnulacao p;
            p.vChave = valor(b, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = 1 AND NRDOC_S = ?"),
                             {numero});
            p.iTipoDoc = testerec::kFactura;
            p.iCodUtil = 1;
            return p;
        };
        const auto item = [](QSqlDatabase b, const QString& numero) {
            for (const Recibos::ItemPendente& i : pendentes(b))
                if (i.id.sNumero == numero)
                    return QList<Recibos::ItemPendente>{i};
            return QList<Recibos::ItemPendente>{};
        };

        // Received, then cancelled: refused as paid.
        const QString f1 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 50);
        Recibos::ReciboAGravar r1 = reciboDe(item(db, f1));
        OVINTRA_VERIFICA(Recibos::gravaRecibo(db, QSqlDatabase(), r1));
        Movimentos::ResultadoAnulacao an = Movimentos::anulaMovimento(db, QSqlDatabase(), pedido(db, f1), [] { return true; });
        OVINTRA_RECUSA(an, Movimentos::textoPagoNaoAnula());
        // Listed, cancelled, then received: refused, the item is gone.
        const QString f2 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 60);
        Recibos::ReciboAGravar r2 = reciboDe(item(db, f2));
        an = Movimentos::anulaMovimento(db, QSqlDatabase(), pedido(db, f2), [] { return true; });
        OVINTRA_VERIFICA(an);
        QVERIFY(an.bAnulado);
        Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, QSqlDatabase(), r2);
        QVERIFY2(g.recusado() && g.bItemLiquidado, qPrintable(g.mensagem));

        // At once, several times.
        constexpr int kVezes = 6;
        int recebidos = 0, anulados = 0;
        QStringList erros;
        for (int v = 0; v < kVezes; ++v) {
            const QString f = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 70 + v);
            Recibos::ReciboAGravar r = reciboDe(item(db, f));
            const Movimentos::PedidoAnulacao p = pedido(db, f);
            std::atomic<bool> recebido{false}, anulado{false};
            QVERIFY(emParalelo({[&] {
                                    testsupport::OutraSecretaria outra(QStringLiteral("recebe"));
                                    const Recibos::ResultadoRecibo gr = Recibos::gravaRecibo(outra.bd(), QSqlDatabase(), r);
                                    if (gr)
                                        recebido = true;
                                    else if (!gr.bItemLiquidado)
                                        erros << QStringLiteral("receipt: ") + gr.mensagem;
                                },
                                [&] {
                                    testsupport::OutraSecretaria outra(QStringLiteral("anula"));
                                    const Movimentos::ResultadoAnulacao ra =
                                        Movimentos::anulaMovimento(outra.bd(), QSqlDatabase(), p, [] { return true; });
                                    if (ra.bAnulado)
                                        anulado = true;
                                    else if (!ra.recusado() || ra.texto() != Movimentos::textoPagoNaoAnula())
                                        erros << QStringLiteral("cancel: ") + ra.mensagem;
                                }}));
            QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
            QVERIFY2(recebido != anulado, qPrintable(QStringLiteral("round %1: received %2, cancelled %3")
                                                         .arg(v)
                                                         .arg(recebido.load())
                                                         .arg(anulado.load())));
            recebidos += recebido;
            anulados += anulado;
        }
        QCOMPARE(liquidacoesOrfas(db), 0);
        QCOMPARE(itensExcedidos(db), 0);
        QCOMPARE(recebidos + anulados, kVezes);
    }

    // Two desks take the same source document's lines in the picker: the first save closes the
    // source, the second is refused naming it and writes nothing.
    void origemEscolhida_data() { testsupport::linhasTiposBD(); }
    void origemEscolhida()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        const QVariant origem = gravaFactura(db);
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));

        Integracao::OpcoesInsercao o;
        o.bFecha = true;
        Movimentos::DocumentoMovimento a, b;
        for (auto [desk, d] : {std::pair{db, &a}, std::pair{outra.bd(), &b}}) {
            const ResultadoDe<Movimentos::EscolhaLinhas> e = Integracao::escolhe(desk, {{origem, 1, true}}, o);
            OVINTRA_VERIFICA(e);
            QCOMPARE(e->origensAFechar, QVariantList{origem});
            testegravacao::preparaFactura(*d);
            d->origensAFechar = e->origensAFechar;
        }
        auto r = Movimentos::gravaMovimento(db, a, contexto());
        OVINTRA_VERIFICA(r);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {origem}).toInt(), 2);

        r = Movimentos::gravaMovimento(outra.bd(), b, contexto());
        OVINTRA_RECUSA(r, Integracao::textoOrigemFechada(QStringLiteral("Factura"), QStringLiteral("2010000001")));
        QVERIFY(b.novo());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 2);
    }

    // Hand-numbered receipts "M1" of two customers: re-saving one leaves the other's settling
    // rows, and the item it settles, as they were.
    void reciboMesmoNumero_data() { testsupport::linhasTiposBD(); }
    void reciboMesmoNumero()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = NULL WHERE DOC_COD = ?"), {testerec::kRecibo});
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 2);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 40);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 2, 80);
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));

        Recibos::ReciboAGravar a = reciboDe(pendentes(db, 1), 1);
        a.sNumero = QStringLiteral("M1");
        OVINTRA_VERIFICA(Recibos::gravaRecibo(db, QSqlDatabase(), a));
        Recibos::ReciboAGravar b = reciboDe(pendentes(outra.bd(), 2), 2);
        b.sNumero = QStringLiteral("M1");
        const Recibos::ResultadoRecibo gb = Recibos::gravaRecibo(outra.bd(), QSqlDatabase(), b);
        OVINTRA_VERIFICA(gb);

        a.iTipoCarregado = a.iTipoDoc;
        a.sNumeroCarregado = a.sNumero;
        a.sObs = QStringLiteral("revisto");
        const Recibos::ResultadoRecibo ga = Recibos::gravaRecibo(db, QSqlDatabase(), a);
        OVINTRA_VERIFICA(ga);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = 'M1' AND MV_COD = 2")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = 'M1' AND MV_COD = 1")), 1);
        QVERIFY(pendentes(db, 2).isEmpty());
        QVERIFY(pendentes(db, 1).isEmpty());

        // Cancelled, customer 1's receipt gives back its own item alone.
        Recibos::PedidoEliminacao p;
        p.vChave = a.vChave;
        p.iTipoDoc = p.iTipoCarregado = a.iTipoDoc;
        p.sNumero = p.sNumeroCarregado = a.sNumero;
        p.iCodUtil = 1;
        const Recibos::ResultadoEliminacao el = Recibos::eliminaRecibo(db, QSqlDatabase(), p, [] { return true; });
        OVINTRA_VERIFICA(el);
        QVERIFY(el.bEliminado);
        QCOMPARE(pendentes(db, 1).size(), 1);
        QVERIFY(pendentes(db, 2).isEmpty());
    }

    // A number typed over the automatic proposal is kept when free and refused when taken; a
    // proposal another desk took meanwhile gives the next number, and the save says so.
    void numeros_data() { testsupport::linhasTiposBD(); }
    void numeros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        const QString proposta = QStringLiteral("2010000001");

        // Two new editors propose the same number.
        Movimentos::DocumentoMovimento a, b;
        testegravacao::preparaFactura(a);
        testegravacao::preparaFactura(b);
        a.sNumeroProposto = b.sNumeroProposto = proposta;
        auto r = Movimentos::gravaMovimento(db, a, contexto());
        OVINTRA_VERIFICA(r);
        QVERIFY(!r.gravacao.bNumeroMudado);
        QCOMPARE(a.cabecalho.sNumero, proposta);
        r = Movimentos::gravaMovimento(outra.bd(), b, contexto());
        OVINTRA_VERIFICA(r);
        QVERIFY(r.gravacao.bNumeroMudado);
        QCOMPARE(b.cabecalho.sNumero, QStringLiteral("2010000002"));
        QCOMPARE(ModBD::textoNumeroMudado(proposta, b.cabecalho.sNumero),
                 QString::fromUtf8("O nº 2010000001 foi entretanto usado noutro posto: o documento foi gravado com o nº "
                                   "2010000002."));

        // Typed by hand: kept, and the counter follows it.
        Movimentos::DocumentoMovimento c;
        testegravacao::preparaFactura(c);
        c.sNumeroProposto = QStringLiteral("2010000003");
        c.cabecalho.sNumero = QStringLiteral("2010000009");
        r = Movimentos::gravaMovimento(db, c, contexto());
        OVINTRA_VERIFICA(r);
        QCOMPARE(c.cabecalho.sNumero, QStringLiteral("2010000009"));
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 1")).toLongLong(),
                 2010000009LL);

        // Typed by hand and taken: refused, nothing written.
        Movimentos::DocumentoMovimento e;
        testegravacao::preparaFactura(e);
        e.sNumeroProposto = QStringLiteral("2010000010");
        e.cabecalho.sNumero = QStringLiteral("2010000002");
        r = Movimentos::gravaMovimento(outra.bd(), e, contexto());
        OVINTRA_RECUSA(r, ModBD::textoNumeroOcupado(QStringLiteral("2010000002")));
        QVERIFY(e.novo());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 3);

        // A receipt whose proposal another desk took.
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 5);
        QString numero, serie;
        OVINTRA_VERIFICA(ModBD::BuscaProximoNumero(db, testerec::kRecibo, testerec::kData, numero, serie));
        Recibos::ReciboAGravar ra = testerec::recibo(5, {});
        Recibos::ReciboAGravar rb = testerec::recibo(5, {});
        ra.sNumero = rb.sNumero = ra.sNumeroProposto = rb.sNumeroProposto = numero;
        Recibos::ResultadoRecibo gr = Recibos::gravaRecibo(db, QSqlDatabase(), ra);
        OVINTRA_VERIFICA(gr);
        QVERIFY(gr.sNumeroMudado.isEmpty());
        gr = Recibos::gravaRecibo(outra.bd(), QSqlDatabase(), rb);
        OVINTRA_VERIFICA(gr);
        QVERIFY(rb.sNumero != numero);
        QCOMPARE(gr.sNumeroMudado, ModBD::textoNumeroMudado(numero, rb.sNumero));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstPostos)

} // namespace tst_postos
#include "tst_postos.moc"
