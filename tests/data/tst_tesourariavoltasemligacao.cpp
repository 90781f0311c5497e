// A cancelled document set back to "Normal" in its company while the company is linked to no
// treasury: nothing to refuse there. The link restored, a movement number the cancellation freed
// and another document took since is never written over by the document's next save; with the
// link never restored, no opening can write the document's pending save, and none is promised.
// On SQLite and MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/Manutencao.h"
#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariavoltasemligacao {

using namespace testegravacao;
using testetesouraria::ComTesouraria;
using testsupport::conta;
using testsupport::valor;

namespace {

QString obs(QSqlDatabase tes, qint64 numero)
{
    return valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString();
}

} // namespace

class TstTesourariaVoltaSemLigacao : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement N, cancelled so that N is gone and its removal
    // named nowhere the set-back can read:
    // - by an older version with its treasury at hand, which removed the movement itself and
    //   named no removal, with its save left pending (naming N) or without one;
    // - by this program in the editor with the treasury: N removed (its mark left in the
    //   treasury) but the company's end of the removal failed, so the removal stays pending
    //   (the user told it is registered at the next opening).
    // Customer 1's next invoice takes the freed number N. Before any opening with the treasury,
    // the company's link to its treasury is removed, the cancelled invoice set back to "Normal"
    // there, the link restored, the company opened with the treasury and the invoice saved
    // again. Movement N is the other invoice's: never written over; the first invoice gets a
    // movement of its own.
    void numeroTomadoNuncaEscritoPorCima_data()
    {
        testetesouraria::linhasCasos("como", {QStringLiteral("versão anterior, gravação pendente"),
                                              QStringLiteral("versão anterior, sem pendente"),
                                              QStringLiteral("remoção feita, por registar")});
    }
    void numeroTomadoNuncaEscritoPorCima()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, como);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        if (como == 2) {
            OVINTRA_VERIFICA(f.recusa(db, QStringLiteral("DELETE ON tesourariapend")));
            const Movimentos::ResultadoAnulacao e = f.anula(a);
            OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER morre"));
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            QVERIFY(!e.sAvisoTesouraria.isEmpty());
            QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
            QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = 1")), 0);
        } else {
            if (como == 0) {
                f.recarrega(a);
                a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
                OVINTRA_VERIFICA(f.grava(a));
                QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
            }
            f.cancelaComoVersaoAnterior(a, true);
        }
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 1, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        f.desliga();
        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal, QSqlDatabase());
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        f.liga();

        const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(abertura);
        QCOMPARE(obs(tes, numero), QStringLiteral("da segunda"));
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, de novo");
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        QCOMPARE(obs(tes, numero), QStringLiteral("da segunda"));
        QCOMPARE(f.numero(b), numero);
        QVERIFY(f.numero(a) > 0);
        QVERIFY(f.numero(a) != numero);
    }

    // Customer 1's invoice with its movement N saved again (its save pending, naming N), then
    // cancelled by an older version without its treasury. The company's link to its treasury is
    // then removed and the invoice set back to "Normal" there, and saved again as a company with
    // no treasury saves it. No opening of that company can write a movement: none is promised
    // at the set-back ("o documento terá um movimento novo"), nor at every opening after it.
    void gravacaoPendenteNuncaPrometidaParaSempre_data() { testsupport::linhasTiposBDChaves(); }
    void gravacaoPendenteNuncaPrometidaParaSempre()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});
        f.desliga();

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal, QSqlDatabase());
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, sem tesouraria");
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, testetesouraria::contexto());
        QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
        const auto abertura = Movimentos::completaTesourariasPendentes(db, QSqlDatabase());
        OVINTRA_VERIFICA(abertura);
        QVERIFY2(abertura->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*abertura)));
        QVERIFY2(!m.sAvisoTesouraria.contains(QString::fromUtf8("terá um movimento novo")), qPrintable(m.sAvisoTesouraria));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaVoltaSemLigacao)

} // namespace tst_tesourariavoltasemligacao
#include "tst_tesourariavoltasemligacao.moc"
