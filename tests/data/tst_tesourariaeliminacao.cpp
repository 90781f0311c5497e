// A cancelled document deleted for good (by the deletion of the last documents of its type, or
// in the recycle bin) while treasury work on its movement is still pending: a save an older
// version left on its header, or the removal of its movement. The opening names the movement for
// the user to check when nothing else would, completes the removal even once a new document has
// taken the deleted key, and never writes the deleted document's save over another's movement.
// On SQLite and MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/Reciclagem.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaeliminacao {

using testetesouraria::ComTesouraria;
using testsupport::conta;
using testsupport::valor;

namespace {

QString obs(QSqlDatabase tes, qint64 numero)
{
    return valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString();
}

const QStringList formasDeEliminar = {QStringLiteral("últimos documentos"), QStringLiteral("reciclagem")};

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

class TstTesourariaEliminacao : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement N, saved again (its save pending, naming N), then
    // cancelled by an older version without its treasury: the movement is still there, the save
    // left pending on the cancelled header. The invoice, the last of its type, is then deleted
    // for good. The opening with the treasury names movement N for the user to check, as it
    // names it for the same invoice still in the company: nothing else tells the user that a
    // cancelled invoice's payment may still be in the treasury.
    void eliminadoAnuladoPelaVersaoAnteriorNomeiaMovimento_data() { testetesouraria::linhasCasos("como", formasDeEliminar); }
    void eliminadoAnuladoPelaVersaoAnteriorNomeiaMovimento()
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
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        f.cancelaComoVersaoAnterior(a, false);

        const QString eliminado = elimina(f, a, como);
        QVERIFY2(eliminado.isEmpty(), qPrintable(eliminado));

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QVERIFY2(dito.contains(QString::fromUtf8("movimento nº %1").arg(numero)), qPrintable(dito));
    }

    // Customer 1's invoice with its movement N, saved again (its save pending, naming N), then
    // cancelled by an older version with its treasury at hand, which removed N itself and left
    // the save; the treasury's own user then typed a movement, which took the freed number N.
    // The invoice is deleted for good, which keeps the cancelled header's pending save. A new
    // invoice of customer 2 is then saved with its account before any opening; with number keys
    // it takes the deleted invoice's key. The movement typed in the treasury is never written
    // over.
    void eliminadoNuncaDeixaPendenteAOutro_data() { testetesouraria::linhasCasos("como", formasDeEliminar); }
    void eliminadoNuncaDeixaPendenteAOutro()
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
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});
        for (const QString& tabela : {QStringLiteral("abates"), QStringLiteral("movs")})
            OVINTRA_EXECUTA(tes, QStringLiteral("DELETE FROM %1 WHERE NumMov = ?").arg(tabela), {numero});
        OVINTRA_EXECUTA(tes,
                        QStringLiteral("INSERT INTO movs (NumMov, Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, Valor, "
                                       "Tipo, Categ, SubCateg, Obs, NumMovO, ContaO, ContaD, DocPago, BanDes) "
                                       "VALUES (?, 20, '', ?, 'F', 7, 'Fornecedor', 0, ?, 12.5, 3, 1, 0, 'da tesouraria', 0, 0, 0, '', 0)"),
                        {numero, a.cabecalho.dData, a.cabecalho.dData});

        const QString eliminado = elimina(f, a, como);
        QVERIFY2(eliminado.isEmpty(), qPrintable(eliminado));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.vChave}), 0);

        Movimentos::DocumentoMovimento c;
        f.factura(c, 2);
        c.cabecalho.sObs = QStringLiteral("da nova");
        const ResultadoDe<std::optional<qint64>> nc = f.gravaECompleta(c);
        OVINTRA_VERIFICA(nc);
        if (!guid)
            qInfo() << "deleted key" << a.vChave << "new key" << c.vChave;
        QCOMPARE(obs(tes, numero), QStringLiteral("da tesouraria"));
        QCOMPARE(valor(tes, QStringLiteral("SELECT CodTer FROM movs WHERE NumMov = ?"), {numero}).toInt(), 7);
        QVERIFY(f.numero(c) > 0);
        QVERIFY(f.numero(c) != numero);
        QCOMPARE(obs(tes, f.numero(c)), QStringLiteral("da nova"));
    }

    // Customer 1's invoice with its movement N, cancelled in the editor without the treasury
    // (the removal of N pending), then deleted for good. Customer 2's invoice is then saved with
    // its account (with number keys it may take the deleted key) and gets its own movement M.
    // The company is opened with the treasury: N is removed, M (the new invoice's) stays and
    // stays linked, and nothing is left pending or told as failed; a second opening finds
    // nothing either.
    void eliminadoComRemocaoPendenteAcabaNaAbertura_data() { testetesouraria::linhasCasos("como", formasDeEliminar); }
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

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaEliminacao)

} // namespace tst_tesourariaeliminacao
#include "tst_tesourariaeliminacao.moc"
