// A cancelled document set back to "Normal" with the treasury at hand: what the user is told of
// its movement (removed by this program, or to check, and to save the document again), the
// cancelled document as the editor shows it, and its payment in the treasury once after the user
// does as told; never a movement of another document named for the user to delete, never a
// second payment untold. On SQLite and MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "base/Campos.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariavoltaanormal {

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

QString obs(QSqlDatabase tes, qint64 numero)
{
    return valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString();
}

qint64 pagamentosDoCliente(QSqlDatabase tes, int cod)
{
    return conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = ?"), {cod});
}

} // namespace

class TstTesourariaVoltaANormal : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement N, cancelled by this program: in the editor or in
    // the documents' register with the treasury at hand (N removed at once), or in the editor
    // without it (N removed at the next opening). Customer 1's next invoice, with the same lines,
    // then takes the freed number N, or N stays free. Opened in the editor, the cancelled invoice
    // shows no movement (never the other's) and its link, as the editor is given it, never a
    // negative number "-N". Set back to "Normal" with the treasury: its movement was removed by
    // this program, and that is what the user is told, with how to have one again; never "check
    // whether movement N is still this document's and, if so, delete it": N may be the other
    // invoice's, alike to the cent, and the user doing as told would delete its payment. Saved
    // again as told, the invoice has its payment in the treasury once; the other's is untouched.
    void anuladoPorEsteProgramaDizMovimentoApagado_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("como");
        QTest::addColumn<bool>("tomado");
        const QStringList comos = {QStringLiteral("editor com tesouraria"), QStringLiteral("registo com tesouraria"),
                                   QStringLiteral("editor sem tesouraria, apagado na abertura")};
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (int como = 0; como < comos.size(); ++como)
                    for (const bool tomado : {false, true})
                        QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3/%4")
                                                     .arg(t, testecorte::chaves(guid), comos.at(como),
                                                          tomado ? QStringLiteral("número tomado") : QStringLiteral("número livre"))))
                            << t << guid << como << tomado;
    }
    void anuladoPorEsteProgramaDizMovimentoApagado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, como);
        QFETCH(bool, tomado);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        if (como == 1) {
            const Manutencao::ResultadoSituacao e = f.mudaSituacao(a, Regras::EstadoDocumento::Anulado);
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bMudado);
            QVERIFY2(e.sAvisoTesouraria.isEmpty(), qPrintable(e.sAvisoTesouraria));
        } else {
            const Movimentos::ResultadoAnulacao e = como == 0 ? f.anula(a) : f.anula(a, QSqlDatabase());
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            if (como == 2) {
                QVERIFY(!e.sAvisoTesouraria.isEmpty());
                OVINTRA_VERIFICA(f.abreSemPendentes());
            }
        }
        QCOMPARE(pagamentosDoCliente(tes, 1), 0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 0);
        Movimentos::DocumentoMovimento b;
        if (tomado) {
            const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 1, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
            OVINTRA_VERIFICA(nb);
            QCOMPARE(*nb, numero);   // the freed number, taken again
        }

        // Opened in the editor, the cancelled invoice shows no movement: its own is gone.
        const auto lido = Movimentos::leMovimento(db, tes, a.vChave, a.iTipoDoc, false, 2);
        OVINTRA_VERIFICA(lido);
        QVERIFY(*lido);
        QStringList erros;
        if ((*lido)->tesouraria && (*lido)->tesouraria->existe)
            erros << QStringLiteral("the cancelled invoice, opened, shows movement %1 as its own").arg(numero);
        const QVariant ligado = (*lido)->vDorsa;
        if (!ligado.isNull() && Campos::valorNumerico(ligado) < 0)
            erros << QStringLiteral("the cancelled invoice opened in the editor shows movement \"%1\"").arg(ligado.toString());

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        if (m.sAvisoTesouraria != Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::MovimentoApagado))
            erros << QStringLiteral("set back, the user is told: \"%1\"").arg(m.sAvisoTesouraria);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QStringLiteral("; "))));

        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(f.numero(a), qint64(0));
        f.recarrega(a);
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        QCOMPARE(pagamentosDoCliente(tes, 1), tomado ? 2 : 1);
        QVERIFY(f.numero(a) > 0);
        if (tomado) {
            QCOMPARE(obs(tes, numero), QStringLiteral("da segunda"));
            QCOMPARE(f.numero(b), numero);
            QVERIFY(f.numero(a) != numero);
        }
    }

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
        QCOMPARE(obs(tes, numero), QStringLiteral("da primeira"));

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        const bool dito = m.sAvisoTesouraria.contains(QString::fromUtf8("movimento nº %1 ").arg(numero));
        OVINTRA_VERIFICA(f.abreSemPendentes());
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        const qint64 pagamentos = pagamentosDoCliente(tes, 1);
        QVERIFY2(pagamentos == 1 || dito,
                 qPrintable(QStringLiteral("%1 movements of customer 1's one invoice (now linked to %2, was %3), the user told: \"%4\"")
                                .arg(pagamentos)
                                .arg(f.numero(a))
                                .arg(numero)
                                .arg(m.sAvisoTesouraria)));
        QCOMPARE(m.sAvisoTesouraria, Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::PorVerificarGravar));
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
            QCOMPARE(pagamentosDoCliente(tes, 1), 0);
            f.recarrega(a);
            OVINTRA_VERIFICA(f.gravaECompleta(a));
        }
        QCOMPARE(pagamentosDoCliente(tes, 1), 1);
        QVERIFY(f.numero(a) > 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaVoltaANormal)

} // namespace tst_tesourariavoltaanormal
#include "tst_tesourariavoltaanormal.moc"
