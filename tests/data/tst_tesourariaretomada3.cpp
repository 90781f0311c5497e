// Cancelled documents and their treasury movements, seen from outside a third time: a cancelled
// document whose movement this program removed, opened in the editor; a removal of a movement
// (at the opening or at the cancellation) while another desk sets the document back and saves it
// with its account; a document deleted for good while the removal of its movement is still
// pending, completed at the next opening once a new document has taken its key. On SQLite and MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "base/Campos.h"
#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/Reciclagem.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaretomada3 {

using testetesouraria::ComTesouraria;
using testsupport::conta;
using testsupport::valor;

namespace {

QString obs(QSqlDatabase tes, qint64 numero)
{
    return valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString();
}

// The document deleted for good: by the deletion of the last documents of its type (como 0) or
// in the recycle bin (como 1); the failure or refusal as its text.
QString elimina(const ComTesouraria& f, const Movimentos::DocumentoMovimento& d, int como)
{
    if (como == 0) {
        const AnulacaoDocumentos::ResultadoAnulacao e = f.eliminaUltimo(d);
        if (!e || e.recusado() || e.iEliminados != 1)
            return QStringLiteral("last documents: ") + e.mensagem;
        return {};
    }
    Reciclagem::Pedido p;
    p.vChave = d.vChave;
    p.perfil = QStringLiteral("ADMIN");
    p.iCodUtil = 1;
    const Reciclagem::ResultadoEliminacao e = Reciclagem::elimina(f.db, p, [](const Prompt::Mensagem&) { return true; });
    if (!e || e.recusado() || !e.bEliminado)
        return QStringLiteral("recycle bin: ") + e.mensagem;
    return {};
}

} // namespace

class TstTesourariaRetomada3 : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement N, cancelled in the editor: without the treasury
    // (the removal of N pending), this desk then opening the company with it, or with the
    // treasury at hand; either completion removes N. Meanwhile another desk sets the invoice back
    // to "Normal" (it read the treasury before this desk's removal was committed: the header
    // linked to N again, the removal dropped) and saves it with its account: its write, held
    // until this desk's removal is committed, finds N gone and writes the payment again under N,
    // which the header keeps (played by a treasury trigger on the removal's mark, before this
    // desk's company end). A movement of another customer under N instead: a new one that took
    // the freed number. Either way the payment under N stays as written, and the user is told to
    // check it: never a payment unlinked untold (saved again with its account, the invoice would
    // get a second one), never another's linked (its save would write over it).
    void aberturaDuranteVoltaEGravacaoNuncaCalaPagamento_data()
    {
        testetesouraria::linhasCasos("como", {QStringLiteral("abertura"), QStringLiteral("anulação com tesouraria"),
                                              QStringLiteral("abertura, número tomado por outro cliente")});
    }
    void aberturaDuranteVoltaEGravacaoNuncaCalaPagamento()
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
        const auto anula = [&](std::optional<QSqlDatabase> tesouraria) -> QString {
            const Movimentos::ResultadoAnulacao e = f.anula(a, tesouraria);
            if (!e || !e.bAnulado)
                return QStringLiteral("not cancelled: ") + e.mensagem;
            return e.sAvisoTesouraria;
        };
        if (como != 1) {
            const QString anulado = anula(QSqlDatabase());
            QVERIFY2(anulado.isEmpty() || anulado.contains(QString::number(numero)), qPrintable(anulado));
        }

        // The other desk's set-back and save, as they end up written.
        const QString volta =
            QStringLiteral("UPDATE %1vrelcabstk SET %2, dorsacab = %3 WHERE %4; DELETE FROM %1tesourariapend; "
                           "INSERT INTO movs (NumMov, Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, Valor, Tipo, "
                           "Categ, SubCateg, Obs, NumMovO, ContaO, ContaD, DocPago, BanDes) "
                           "VALUES (%3, 20, '', '2024-01-15', 'CLI', %5, 'Cliente', 0, '2024-01-15', 12.5, 2, 1, 0, 'da volta', "
                           "0, 0, 0, '', 0);")
                .arg(f.sqlite ? QString() : QStringLiteral("`%1`.").arg(db.databaseName()),
                     Regras::sqlMarca(Regras::EstadoDocumento::Normal))
                .arg(numero)
                .arg(Regras::sqlAnulado())
                .arg(como == 2 ? 2 : 1);
        if (f.sqlite) {
            OVINTRA_EXECUTA(tes, QStringLiteral("ATTACH DATABASE ? AS empresa"), {db.databaseName()});
            OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TEMP TRIGGER outro BEFORE INSERT ON main.origemmovs "
                                                "WHEN NEW.NumMov <> 0 BEGIN %1 END")
                                     .arg(volta));
        } else {
            OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TRIGGER outro BEFORE INSERT ON origemmovs FOR EACH ROW "
                                                "BEGIN IF NEW.NumMov <> 0 THEN %1 END IF; END").arg(volta));
        }
        QString dito;
        if (como != 1) {
            const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
            OVINTRA_VERIFICA(abertura);
            dito = Movimentos::textoTesourariasPendentes(*abertura);
        } else {
            dito = anula(tes);
        }
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER outro"));
        if (f.sqlite)
            OVINTRA_EXECUTA(tes, QStringLiteral("DETACH DATABASE empresa"));
        QVERIFY2(!dito.startsWith(QStringLiteral("not cancelled")), qPrintable(dito));
        QCOMPARE(obs(tes, numero), QStringLiteral("da volta"));   // the payment under N stays as written
        // Whose it is (the invoice's, written again by the other desk's save, or another
        // customer's that took the freed number) nothing tells: the invoice links none, and this
        // desk's user is told to check it; never a payment left unlinked untold.
        QCOMPARE(f.numero(a), qint64(0));
        QVERIFY2(dito.contains(Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::PorVerificarGravar)), qPrintable(dito));
    }

    // Customer 1's invoice with its movement N, cancelled in the editor with the treasury (N
    // removed at once) or without it (N removed at the next opening). Opened again in the editor,
    // the header's link as the editor is given it (and shows under the movement's number) names
    // no movement: never a negative number "-N" in the window.
    void anuladoAbertoNoEditorNaoMostraNumeroNegativo_data()
    {
        testetesouraria::linhasCasos("como", {QStringLiteral("com tesouraria"), QStringLiteral("sem tesouraria, apagado na abertura")});
    }
    void anuladoAbertoNoEditorNaoMostraNumeroNegativo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, como);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const Movimentos::ResultadoAnulacao e = como == 0 ? f.anula(a) : f.anula(a, QSqlDatabase());
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        if (como == 1)
            OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {*n}), 0);

        const auto lido = Movimentos::leMovimento(f.db, f.tes, a.vChave, a.iTipoDoc, false, 2);
        OVINTRA_VERIFICA(lido);
        QVERIFY(*lido);
        const QVariant ligado = (*lido)->vDorsa;
        QVERIFY2(ligado.isNull() || Campos::valorNumerico(ligado) >= 0,
                 qPrintable(QStringLiteral("the cancelled invoice opened in the editor shows movement \"%1\"").arg(ligado.toString())));
    }

    // Customer 1's invoice with its movement N, cancelled in the editor without the treasury
    // (the removal of N pending), then deleted for good: by the deletion of the last documents
    // of its type, or in the recycle bin. Customer 2's invoice is then saved with its account
    // (with number keys it may take the deleted key) and gets its own movement M. The company is
    // opened with the treasury: N is removed, M (the new invoice's) stays and stays linked, and
    // nothing is left pending or told as failed; a second opening finds nothing either.
    void eliminadoComRemocaoPendenteAcabaNaAbertura_data()
    {
        testetesouraria::linhasCasos("como", {QStringLiteral("últimos documentos"), QStringLiteral("reciclagem")});
    }
    void eliminadoComRemocaoPendenteAcabaNaAbertura()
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
        const Movimentos::ResultadoAnulacao e = f.anula(a, QSqlDatabase());
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
        const QString eliminado = elimina(f, a, como);
        QVERIFY2(eliminado.isEmpty(), qPrintable(eliminado));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 2, QStringLiteral("2010000002"), QStringLiteral("da nova"));
        OVINTRA_VERIFICA(nb);
        QVERIFY(*nb != numero);

        const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(abertura);
        QVERIFY2(abertura->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*abertura)));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 0);
        QCOMPARE(obs(tes, *nb), QStringLiteral("da nova"));
        QCOMPARE(f.numero(b), *nb);
        OVINTRA_VERIFICA(f.abreSemPendentes());
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaRetomada3)

} // namespace tst_tesourariaretomada3
#include "tst_tesourariaretomada3.moc"
