// A document's treasury write while another desk acts on the same document: this desk's
// completion of a save (in the editor, in the receipts' window, or at the opening) is held once it
// has read its pending write, and the other desk cancels the document, deletes the receipt, or
// saves the document again with other values or without an account. The treasury must end as the
// document stands, with its latest save's values, and each desk be told what holds. On SQLite and
// MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaconcorrencia {

using Movimentos::PassoTesouraria;
using testetesouraria::ComTesouraria;
using testetesouraria::OutraSecretaria;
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
            OutraSecretaria outra(PassoTesouraria::PendenteLido, [&](const QVariant& chave) {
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
                OutraSecretaria outra(PassoTesouraria::PendenteLido, anula);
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
            OutraSecretaria outra(PassoTesouraria::PendenteLido, [&](const QVariant&) {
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
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaConcorrencia)

} // namespace tst_tesourariaconcorrencia
#include "tst_tesourariaconcorrencia.moc"
