// A cancelled document set back to "Normal", seen from outside: a number this program freed once
// (for another document, or for the document itself saved without an account) and then gave the
// document again, the document cancelled in a company linked to no treasury; the movement to
// check deleted by the user as told; a document this program cancelled counting again; another
// desk's set-back while this desk's opening completes the document's pending save; an older
// version's cancellation set back in a company linked to no treasury, then linked again. On
// SQLite and MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/Manutencao.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaretomada {

using namespace testegravacao;
using testetesouraria::ComTesouraria;
using testsupport::conta;
using testsupport::valor;

namespace {

// A movement deleted in the treasury by hand, as the user is told to: no mark of the removal.
void removeSemMarca(QSqlDatabase tes, qint64 numero)
{
    for (const QString& tabela : {QStringLiteral("abates"), QStringLiteral("movs")})
        testsupport::executa(tes, QStringLiteral("DELETE FROM %1 WHERE NumMov = ?").arg(tabela), {numero});
}

// Saved again in the editor with another remark: its treasury write left pending.
Resultado gravaOutraVez(const ComTesouraria& f, Movimentos::DocumentoMovimento& a,
                        const QString& obs = QStringLiteral("da primeira, outra vez"))
{
    f.recarrega(a);
    a.cabecalho.sObs = obs;
    return f.grava(a);
}

} // namespace

class TstTesourariaRetomada : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice holds movement N, a number this program freed once by a removal it
    // marked in the treasury: another invoice's, cancelled with the treasury; or the invoice's
    // own, saved once without an account and then with one again. The company's link to its
    // treasury is removed and the invoice cancelled there (its movement stays, as the company
    // has no treasury), the link restored, the invoice set back to "Normal" with the treasury
    // and saved again. Movement N is still the invoice's: either the invoice keeps it, or the
    // user is told to check it. Never a second movement of the same payment, untold.
    void marcaAntigaNuncaCalaMovimentoDoDocumento_data()
    {
        testetesouraria::linhasCasos("casoProprio", {QStringLiteral("removido de outro"), QStringLiteral("removido do próprio")});
    }
    void marcaAntigaNuncaCalaMovimentoDoDocumento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, casoProprio);
        const bool proprio = casoProprio == 1;
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        qint64 numero = 0;
        if (proprio) {
            const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
            OVINTRA_VERIFICA(n);
            numero = *n;
            f.recarrega(a);
            a.cabecalho.iConta = 0;
            OVINTRA_VERIFICA(f.gravaECompleta(a));
            QCOMPARE(f.numero(a), qint64(0));
            f.recarrega(a);
            a.cabecalho.iConta = 20;
            const ResultadoDe<std::optional<qint64>> de = f.gravaECompleta(a);
            OVINTRA_VERIFICA(de);
            QVERIFY(*de);
            QCOMPARE(**de, numero);
        } else {
            Movimentos::DocumentoMovimento x;
            const ResultadoDe<qint64> nx = f.gravaFacturaComMovimento(x, 2, QStringLiteral("2010000002"), QStringLiteral("da outra"));
            OVINTRA_VERIFICA(nx);
            const Movimentos::ResultadoAnulacao ax = f.anula(x);
            OVINTRA_VERIFICA(ax);
            QVERIFY(ax.bAnulado);
            QVERIFY2(ax.sAvisoTesouraria.isEmpty(), qPrintable(ax.sAvisoTesouraria));
            QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {*nx}), 0);
            const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
            OVINTRA_VERIFICA(n);
            numero = *n;
            QCOMPARE(numero, *nx);   // the freed number, taken again
        }
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM origemmovs WHERE NumMov = ?"), {-numero}), 1);

        // Cancelled in the company linked to no treasury: the movement stays, the number with it.
        f.desliga();
        const Manutencao::ResultadoSituacao e = f.mudaSituacao(a, Regras::EstadoDocumento::Anulado, QSqlDatabase());
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bMudado);
        f.liga();
        QCOMPARE(f.numero(a), numero);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 QStringLiteral("da primeira"));

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        const bool dito = m.sAvisoTesouraria.contains(QString::fromUtf8("movimento nº %1 ").arg(numero));
        OVINTRA_VERIFICA(f.abreSemPendentes());
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        const qint64 pagamentos = conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = 1"));
        QVERIFY2(pagamentos == 1 || dito,
                 qPrintable(QStringLiteral("%1 movements of customer 1's one invoice (now linked to %2, was %3), the user told: \"%4\"")
                                .arg(pagamentos)
                                .arg(f.numero(a))
                                .arg(numero)
                                .arg(m.sAvisoTesouraria)));        QCOMPARE(m.sAvisoTesouraria, Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::PorVerificarGravar));
    }

    // Customer 1's invoice with its movement N, cancelled in a way that left the movement and the
    // header's number and no mark of a removal: in a company linked to no treasury then linked
    // again, or by an older version without its treasury, its save left pending. Set back to
    // "Normal" with the treasury, the user is told to check movement N and, if it is the
    // invoice's, to delete it: "o documento terá um movimento novo" from its pending save, or,
    // without one, to save the invoice again with its account. The user does so and the company
    // is opened again with the treasury: the invoice that counts again has its payment in the
    // treasury once, never none.
    void porVerificarApagadoTemMovimentoNovo_data()
    {
        testetesouraria::linhasCasos("casoPendente", {QStringLiteral("empresa sem ligação"), QStringLiteral("versão anterior, gravação pendente")});
    }
    void porVerificarApagadoTemMovimentoNovo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, casoPendente);
        const bool pendente = casoPendente == 1;
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        if (pendente) {
            OVINTRA_VERIFICA(gravaOutraVez(f, a));
            f.cancelaComoVersaoAnterior(a, false);
        } else {
            f.desliga();
            const Manutencao::ResultadoSituacao e = f.mudaSituacao(a, Regras::EstadoDocumento::Anulado, QSqlDatabase());
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bMudado);
            f.liga();
        }
        QCOMPARE(f.numero(a), numero);

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
        OVINTRA_VERIFICA(m);
        QCOMPARE(m.sAvisoTesouraria, Movimentos::textoRetomaTesouraria(numero, pendente ? Movimentos::Retoma::PorVerificar
                                                                                       : Movimentos::Retoma::PorVerificarGravar));
        // The user checks: the movement is the invoice's, and deletes it as told; without a save
        // pending, the invoice is saved again with its account, as told.
        removeSemMarca(tes, numero);
        OVINTRA_VERIFICA(f.abreSemPendentes());
        if (!pendente) {
            QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = 1")), 0);
            f.recarrega(a);
            OVINTRA_VERIFICA(f.gravaECompleta(a));
        }
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = 1")), 1);
        QVERIFY(f.numero(a) > 0);
    }

    // Customer 1's invoice with its movement, cancelled by this program with the treasury at
    // hand (the movement removed at once) or without it (removed at the next opening), then set
    // back to "Normal" with the treasury: the invoice counts again, its current account posted
    // again. Its payment is in the treasury again, or the user is told it is not.
    void anuladoVoltaANormalNuncaFicaSemMovimentoCalado_data()
    {
        testetesouraria::linhasCasos("casoComTesouraria", {QStringLiteral("anulado com tesouraria"), QStringLiteral("anulado sem tesouraria")});
    }
    void anuladoVoltaANormalNuncaFicaSemMovimentoCalado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, casoComTesouraria);
        const bool comTesouraria = casoComTesouraria == 0;
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const Movimentos::ResultadoAnulacao e = comTesouraria ? f.anula(a) : f.anula(a, QSqlDatabase());
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        if (!comTesouraria) {
            QVERIFY(!e.sAvisoTesouraria.isEmpty());
            OVINTRA_VERIFICA(f.abreSemPendentes());
        }
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = 1")), 0);

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        OVINTRA_VERIFICA(f.abreSemPendentes());
        const qint64 pagamentos = conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = 1"));
        QVERIFY2(pagamentos == 1 || !m.sAvisoTesouraria.isEmpty(),
                 qPrintable(QStringLiteral("%1 movements of the invoice that counts again, nothing told").arg(pagamentos)));
        // Told that its movement is gone, and how to have one again; as told, it has one again.
        QCOMPARE(m.sAvisoTesouraria, Movimentos::textoRetomaTesouraria(*n, Movimentos::Retoma::MovimentoApagado));
        QCOMPARE(f.numero(a), qint64(0));
        f.recarrega(a);
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = 1")), 1);
    }

    // Customer 1's invoice with its movement N, saved again (its save pending, naming N), then
    // cancelled by an older version with its treasury at hand, which removed the movement and
    // left the save; the number stays free. This desk opens the company with the treasury: its
    // completion reads the invoice cancelled and removes N under the save's identity. Meanwhile
    // (played by a treasury trigger on that removal's mark, before this desk's company end)
    // another desk sets the invoice back to "Normal" as the set-back writes it: the header
    // without a number, the pending save kept to be written as a new movement. The invoice
    // counts again: its movement is written at the next opening, never dropped untold.
    // MariaDB only: a treasury trigger writes the company's rows.
    void voltaANormalDuranteAberturaNuncaPerdeGravacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const bool guid : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("mariadb/%1").arg(testecorte::chaves(guid)))) << QStringLiteral("mariadb") << guid;
    }
    void voltaANormalDuranteAberturaNuncaPerdeGravacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        OVINTRA_VERIFICA(f.gravaComEscritaPendente(a));
        f.cancelaComoVersaoAnterior(a, true);

        OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TRIGGER outro BEFORE INSERT ON origemmovs FOR EACH ROW BEGIN "
                                            "UPDATE `%1`.vrelcabstk SET %2, dorsacab = 0 WHERE %3; "
                                            "UPDATE `%1`.tesourariapend SET NUMMOV = 0; END")
                                 .arg(db.databaseName(), Regras::sqlMarca(Regras::EstadoDocumento::Normal), Regras::sqlAnulado()));
        const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER outro"));
        OVINTRA_VERIFICA(abertura);
        QVERIFY(!Regras::anulado(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.vChave})));
        const QString dito = Movimentos::textoTesourariasPendentes(*abertura);

        OVINTRA_VERIFICA(f.abreSemPendentes());
        QVERIFY2(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = 1")) == 1 || !dito.isEmpty(),
                 "the invoice counts again without its movement, nothing pending, nothing told");
        QVERIFY(f.numero(a) > 0);
    }

    // Customer 1's invoice with its movement N, saved again (its save pending, naming N), then
    // cancelled by an older version without its treasury: the movement is still there, the save
    // left pending on the cancelled header. The invoice, the last of its type, is then deleted
    // by the deletion of the last documents. The opening with the treasury names movement N for
    // the user to check, as it names it for the same invoice still in the company (or deleted
    // in the recycle bin): nothing else tells the user that a cancelled invoice's payment may
    // still be in the treasury.
    void eliminadoAnuladoPelaVersaoAnteriorNomeiaMovimento_data() { testsupport::linhasTiposBDChaves(); }
    void eliminadoAnuladoPelaVersaoAnteriorNomeiaMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        f.cancelaComoVersaoAnterior(a, false);

        const AnulacaoDocumentos::ResultadoAnulacao e = f.eliminaUltimo(a);
        QVERIFY2(e && !e.recusado(), qPrintable(e.mensagem));
        QCOMPARE(e.iEliminados, 1);

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QVERIFY2(dito.contains(QString::fromUtf8("movimento nº %1").arg(numero)), qPrintable(dito));
    }

    // Customer 1's invoice with its movement N, cancelled by an older version with its treasury
    // at hand, which removed the movement itself and named no removal (with its save left
    // pending, naming N, or without one); customer 1's next invoice took the freed number. The
    // company's link to its treasury is then removed, the cancelled invoice set back to "Normal"
    // there (nothing to refuse: the company has no treasury), the link restored, the company
    // opened with the treasury and the invoice saved again. Movement N is the other invoice's:
    // never written over.
    void semLigacaoVersaoAnteriorNuncaEscreveSobreOutro_data()
    {
        testetesouraria::linhasCasos("casoPendente", {QStringLiteral("gravação pendente"), QStringLiteral("sem pendente")});
    }
    void semLigacaoVersaoAnteriorNuncaEscreveSobreOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, casoPendente);
        const bool pendente = casoPendente == 0;
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        if (pendente) {
            OVINTRA_VERIFICA(gravaOutraVez(f, a));
            QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
        }
        f.cancelaComoVersaoAnterior(a, true);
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
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(), QStringLiteral("da segunda"));
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, de novo");
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(), QStringLiteral("da segunda"));
        QCOMPARE(f.numero(b), numero);
        QVERIFY(f.numero(a) > 0);
        QVERIFY(f.numero(a) != numero);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaRetomada)

} // namespace tst_tesourariaretomada
#include "tst_tesourariaretomada.moc"
