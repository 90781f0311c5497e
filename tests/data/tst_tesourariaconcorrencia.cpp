// A document's treasury write while another desk acts on the same document: this desk's
// completion of a save (in the editor, in the receipts' window, or at the opening) is held once it
// has read its pending write, and the other desk cancels the document, deletes the receipt, or
// saves the document again with other values or without an account, or cancels it and sets it
// back to counting; or this desk saves a new receipt while the other deletes it. The treasury must
// end as the document stands, with its latest save's values, and each desk be told what holds; the
// schedules hold each desk at every step of the program's treasury completion. On SQLite and
// MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaOrdens.h"

#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaconcorrencia {

using Movimentos::PassoTesouraria;
using testetesouraria::ComTesouraria;
using testetesouraria::AccaoNoPasso;
using testsupport::conta;
using testsupport::valor;

class TstTesourariaConcorrencia : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's new invoice saved with its account; its movement's write is held once read.
    // Meanwhile the other desk cancels it (in the editor, or in the documents' register), or the
    // write held is the opening's completion of it and the other desk cancels it in the editor;
    // or the document is a receipt, which the other desk deletes in its window. No movement may
    // stay in the treasury, nothing be pending, neither desk be told of a movement; set back to
    // Normal and saved again with its account, the invoice has exactly one movement.
    void anulacaoDuranteAEscritaNaoDeixaMovimento_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("anulada no editor"), QStringLiteral("anulada no registo"),
                                              QStringLiteral("na abertura"), QStringLiteral("recibo eliminado")});
    }
    void anulacaoDuranteAEscritaNaoDeixaMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        enum { Editor, Registo, Abertura, Recibo };
        QString ditoOutra = QStringLiteral("(nada feito)");

        if (caso == Recibo) {
            Recibos::ReciboAGravar r;
            OVINTRA_VERIFICA(f.recibo(r));
            AccaoNoPasso outra(PassoTesouraria::PendenteLido, [&](const QVariant& chave) {
                Recibos::ReciboAGravar guardado = r;
                guardado.vChave = chave;
                guardado.sNumero =
                    valor(f.db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString();
                const Recibos::ResultadoEliminacao e = f.eliminaRecibo(guardado);
                ditoOutra = e ? e.sAvisoTesouraria : e.texto();
            });
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            OVINTRA_VERIFICA(g);
            QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
            QVERIFY2(g.iMovimento <= 0, qPrintable(QStringLiteral("the receipt's window is told of movement %1").arg(g.iMovimento)));
        } else {
            Movimentos::DocumentoMovimento a;
            OVINTRA_VERIFICA(f.gravaFactura(a));
            const auto anula = [&](const QVariant&) {
                if (caso == Registo) {
                    const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Anulado);
                    ditoOutra = m ? m.sAvisoTesouraria : m.texto();
                } else {
                    const Movimentos::ResultadoAnulacao e = f.anula(a);
                    ditoOutra = e ? e.sAvisoTesouraria : e.texto();
                }
            };
            {
                AccaoNoPasso outra(PassoTesouraria::PendenteLido, anula);
                if (caso == Abertura) {
                    const auto abertura = Movimentos::completaTesourariasPendentes(f.db, f.tes);
                    OVINTRA_VERIFICA(abertura);
                    const QString dito = Movimentos::textoTesourariasPendentes(*abertura);
                    QVERIFY2(dito.isEmpty(), qPrintable(dito));
                } else {
                    const auto n = Movimentos::completaTesourariaPendente(f.db, f.tes, a.vChave);
                    OVINTRA_VERIFICA(n);
                    QVERIFY2(!*n || **n <= 0, qPrintable(QStringLiteral("the editor is told of movement %1").arg(n->value_or(0))));
                }
            }
            QVERIFY2(ditoOutra.isEmpty(), qPrintable(ditoOutra));
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
            OVINTRA_VERIFICA(f.abreSemPendentes());
            QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);

            const Manutencao::ResultadoSituacao volta = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
            OVINTRA_VERIFICA(volta);
            QVERIFY(volta.bMudado);
            f.recarrega(a);
            const auto outraVez = f.gravaECompleta(a);
            OVINTRA_VERIFICA(outraVez);
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
            QCOMPARE(f.numero(a), conta(f.tes, QStringLiteral("SELECT MAX(NumMov) FROM movs")));
            return;
        }
        QVERIFY2(ditoOutra.isEmpty(), qPrintable(ditoOutra));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM abates")), 0);
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
    }

    // Customer 1's invoice saved with its account and remark "v1"; its movement's write is held
    // once read. Meanwhile the other desk loads it, saves it with remark "v2" (or without an
    // account) and completes its own write first. The older write gives way: one movement with
    // "v2", linked from the invoice (or none at all), and this desk is told the link that holds.
    void gravacaoAntigaCedeAMaisRecente_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("com conta"), QStringLiteral("sem conta")});
    }
    void gravacaoAntigaCedeAMaisRecente()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        const bool semConta = caso == 1;
        Movimentos::DocumentoMovimento a;
        f.factura(a);
        a.cabecalho.sObs = QStringLiteral("v1");
        OVINTRA_VERIFICA(f.grava(a));
        QString ditoOutra = QStringLiteral("(nada feito)");
        std::optional<qint64> daOutra;
        ResultadoDe<std::optional<qint64>> n = std::optional<qint64>();
        {
            AccaoNoPasso outra(PassoTesouraria::PendenteLido, [&](const QVariant&) {
                // The other desk's editor, loaded as the document stands (this desk's completion
                // goes by the key alone).
                Movimentos::DocumentoMovimento& b = a;
                f.recarrega(b);
                b.cabecalho.sObs = QStringLiteral("v2");
                if (semConta)
                    b.cabecalho.iConta = 0;
                const auto g = f.gravaECompleta(b);
                ditoOutra = g ? QString() : g.mensagem;
                if (g)
                    daOutra = *g;
            });
            n = Movimentos::completaTesourariaPendente(f.db, f.tes, a.vChave);
        }
        OVINTRA_VERIFICA(n);
        QVERIFY2(ditoOutra.isEmpty(), qPrintable(ditoOutra));
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        const qint64 ligado = f.numero(a);
        if (semConta) {
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
            QCOMPARE(ligado, qint64(0));
        } else {
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
            QVERIFY(ligado > 0);
            QCOMPARE(valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {ligado}).toString(), QStringLiteral("v2"));
            QCOMPARE(daOutra.value_or(0), ligado);
        }
        // This desk is told the link that holds, or none.
        QCOMPARE(n->value_or(0) > 0 ? n->value_or(0) : 0, ligado);
    }

    // Every order of two desks' steps, for each pair of actions on customer 1's invoice (or its
    // receipt): the treasury ends as the document stands, nothing pending, no desk told of a
    // failure (testetesouraria::todasAsOrdensDoPar).
    void todasAsOrdensDeixamATesourariaComoODocumento_data()
    {
        testetesouraria::linhasCasos("par", testetesouraria::kPares);
    }
    void todasAsOrdensDeixamATesourariaComoODocumento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, par);
        OVINTRA_REQUER_TIPO(tipo);
        testetesouraria::todasAsOrdensDoPar(tipo, guid, par);
    }

    // Every order of two desks' steps: the new invoice's treasury write to complete on one desk, the
    // other cancels it and sets it back (testetesouraria::anulacaoEVoltaDuranteAEscrita).
    void anulacaoEVoltaDuranteAEscritaDeixamOMovimento_data()
    {
        testetesouraria::linhasCasos("caso", testetesouraria::kCasosAnulacaoEVolta);
    }
    void anulacaoEVoltaDuranteAEscritaDeixamOMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testetesouraria::anulacaoEVoltaDuranteAEscrita(tipo, guid, caso);
    }

    // Every order of two desks' steps: one desk saves a new receipt paid into the treasury, the
    // other deletes it (and sets it back) (testetesouraria::reciboGravadoEEliminado).
    void reciboGravadoEEliminadoDeixaATesourariaComoORecibo_data()
    {
        testetesouraria::linhasCasos("caso", testetesouraria::kCasosRecibo);
    }
    void reciboGravadoEEliminadoDeixaATesourariaComoORecibo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testetesouraria::reciboGravadoEEliminado(tipo, guid, caso);
    }
    // A completion's COMMIT answered as a conflict (the server rolled it back: error 1213, as a
    // cluster answers one that lost its certification), at each of its two commits: the
    // treasury's part, or its end in the company once the treasury's is done. For a new
    // invoice's save completed in the editor, its cancellation's removal, the opening's
    // completion, a new receipt's save and a receipt's deletion. The completion runs again from
    // what is stored: the treasury ends as the document stands, nothing pending, the saving desk
    // told the movement linked, no desk told anything else. On MariaDB, number and GUID keys.
    void confirmacaoEmConflitoCorreOutraVez_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("caso");
        QTest::addColumn<bool>("naEmpresa");
        const QStringList casos{QStringLiteral("gravação"), QStringLiteral("anulação"), QStringLiteral("abertura"),
                                QStringLiteral("recibo"), QStringLiteral("recibo eliminado")};
        for (const bool guid : {false, true})
            for (int i = 0; i < casos.size(); ++i)
                for (const bool naEmpresa : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3")
                                                 .arg(testecorte::chaves(guid), casos.at(i),
                                                      naEmpresa ? QStringLiteral("empresa") : QStringLiteral("tesouraria"))))
                        << guid << i << naEmpresa;
    }
    void confirmacaoEmConflitoCorreOutraVez()
    {
        QFETCH(bool, guid);
        QFETCH(int, caso);
        QFETCH(bool, naEmpresa);
        enum { Gravacao, Anulacao, Abertura, Recibo, ReciboEliminado };
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        ComTesouraria f(QStringLiteral("mariadb"), guid);
        QVERIFY(f.aberta());
        const bool recibo = caso == Recibo || caso == ReciboEliminado;
        Movimentos::DocumentoMovimento a;
        Recibos::ReciboAGravar r;
        QVariant chave;
        OVINTRA_VERIFICA(f.documento(recibo, caso == Anulacao || caso == ReciboEliminado, a, r, chave));

        // Each connection through a relay; the COMMIT of the part chosen answered as a conflict.
        testsupport::ProxyTcp proxyEmpresa(f.db.hostName(), testecorte::porta(f.db));
        testsupport::ProxyTcp proxyTes(f.tes.hostName(), testecorte::porta(f.tes));
        QVERIFY(testsupport::passaPeloProxy(f.db, proxyEmpresa));
        QVERIFY(testsupport::passaPeloProxy(f.tes, proxyTes));
        testsupport::ProxyTcp& proxy = naEmpresa ? proxyEmpresa : proxyTes;
        bool armado = false;
        Movimentos::defineGanchoTesouraria([&](PassoTesouraria passo, const QVariant&) {
            if (armado || passo != (naEmpresa ? PassoTesouraria::TesourariaFeita : PassoTesouraria::TesourariaPorConfirmar))
                return;
            armado = true;
            proxy.defineResposta(1213, QStringLiteral("40001"),
                                 QStringLiteral("Deadlock found when trying to get lock; try restarting transaction"), true);
            proxy.defineModo(testsupport::ProxyTcp::Modo::TrocaResposta);
        });
        QStringList ditos;
        qint64 ditoMovimento = 0;
        switch (caso) {
        case Gravacao: {
            const auto n = Movimentos::completaTesourariaPendente(f.db, f.tes, chave);
            if (!n)
                ditos << n.mensagem;
            else
                ditoMovimento = n->value_or(0);
            break;
        }
        case Anulacao: {
            const Movimentos::ResultadoAnulacao e =
                Movimentos::anulaMovimento(f.db, f.tes, testegravacao::anulacaoDe(a), [] { return true; });
            if (!e || !e.sAvisoTesouraria.isEmpty())
                ditos << (e ? e.sAvisoTesouraria : e.texto());
            break;
        }
        case Abertura: {
            const auto p = Movimentos::completaTesourariasPendentes(f.db, f.tes);
            if (!p || !p->isEmpty())
                ditos << (p ? Movimentos::textoTesourariasPendentes(*p) : p.mensagem);
            break;
        }
        case Recibo: {
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            if (!g || !g.sAvisoTesouraria.isEmpty())
                ditos << (g ? g.sAvisoTesouraria : g.texto());
            ditoMovimento = g.iMovimento;
            chave = r.vChave;
            break;
        }
        default: {
            const Recibos::ResultadoEliminacao e =
                Recibos::eliminaRecibo(f.db, f.tes, testerec::eliminacaoDe(r), [] { return true; });
            if (!e || !e.sAvisoTesouraria.isEmpty())
                ditos << (e ? e.sAvisoTesouraria : e.texto());
            break;
        }
        }
        Movimentos::defineGanchoTesouraria({});
        QVERIFY(armado);
        QCOMPARE(proxy.perdidas(), 1);
        QVERIFY2(ditos.isEmpty(), qPrintable(QStringLiteral("told: ") + ditos.join(QLatin1Char('\n'))));
        const QString errado = testetesouraria::tesourariaComoODocumento(f, chave, false, ditoMovimento,
                                                                         recibo ? QString() : QStringLiteral("v1"), recibo);
        QVERIFY2(errado.isEmpty(), qPrintable(errado));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaConcorrencia)
// Every order of two desks over four kinds and key forms: several minutes on a loaded machine.
OVINTRA_PRAZOS(300, 1500)

} // namespace tst_tesourariaconcorrencia
#include "tst_tesourariaconcorrencia.moc"
