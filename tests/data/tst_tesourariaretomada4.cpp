// Cancelled documents and their treasury movements, seen from outside a fourth time: a removal of
// a movement at the opening while another desk sets the document back, and the number freed is
// taken meanwhile by a movement of the same customer (another of its invoices) or written again
// by the other desk's save for a third party it changed; and that desk's save whose treasury
// write is still pending under the number freed. On SQLite and MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaretomada4 {

using testetesouraria::ComTesouraria;
using testsupport::valor;

class TstTesourariaRetomada4 : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement N, cancelled in the editor without the treasury
    // (the removal of N pending); this desk then opens the company with the treasury and removes
    // N. Meanwhile (a treasury trigger on the removal's mark, before this desk's company end)
    // another desk sets the invoice back to "Normal", having read the treasury before the
    // removal was committed: the header linked to N again. Then:
    // - "outra factura do mesmo cliente": that desk saves nothing, and a third desk's save of
    //   another invoice of customer 1 (another amount, date and remark) takes the freed number N.
    //   That movement is not the invoice's: linked, a save of the invoice with its account would
    //   write over the other invoice's payment.
    // - "terceiro mudado na gravação": that desk saves the invoice for customer 2 with its
    //   account, and its payment is written again under N for customer 2.
    // Whose the movement under N is, nothing the program keeps tells: the invoice links none, the
    // movement stays as written, and this desk's user is told to check it.
    void numeroLibertadoNuncaLigadoAoAcaso_data()
    {
        testetesouraria::linhasCasos("como", {QStringLiteral("outra factura do mesmo cliente"),
                                              QStringLiteral("terceiro mudado na gravação")});
    }
    void numeroLibertadoNuncaLigadoAoAcaso()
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

        const QString empresa = f.sqlite ? QString() : QStringLiteral("`%1`.").arg(db.databaseName());
        const QString movimento =
            QStringLiteral("INSERT INTO movs (NumMov, Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, Valor, Tipo, "
                           "Categ, SubCateg, Obs, NumMovO, ContaO, ContaD, DocPago, BanDes) "
                           "VALUES (%1, 20, '', '%2', 'CLI', %3, 'Cliente', 0, '%2', %4, 2, 1, 0, '%5', 0, 0, 0, '', 0);")
                .arg(numero)
                .arg(como == 0 ? QStringLiteral("2024-03-02") : QStringLiteral("2024-01-15"))
                .arg(como == 0 ? 1 : 2)
                .arg(como == 0 ? QStringLiteral("987.65") : QStringLiteral("12.5"))
                .arg(como == 0 ? QStringLiteral("doutra factura") : QStringLiteral("da volta"));
        const QString volta =
            QStringLiteral("UPDATE %1vrelcabstk SET %2, dorsacab = %3%5 WHERE %4; DELETE FROM %1tesourariapend; ")
                .arg(empresa, Regras::sqlMarca(Regras::EstadoDocumento::Normal))
                .arg(numero)
                .arg(Regras::sqlAnulado(), como == 1 ? QStringLiteral(", NRCLI_S = 2") : QString())
            + movimento;
        if (f.sqlite) {
            OVINTRA_EXECUTA(tes, QStringLiteral("ATTACH DATABASE ? AS empresa"), {db.databaseName()});
            OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TEMP TRIGGER outro BEFORE INSERT ON main.origemmovs "
                                                "WHEN NEW.NumMov <> 0 BEGIN %1 END")
                                     .arg(volta));
        } else {
            OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TRIGGER outro BEFORE INSERT ON origemmovs FOR EACH ROW "
                                                "BEGIN IF NEW.NumMov <> 0 THEN %1 END IF; END").arg(volta));
        }
        const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER outro"));
        if (f.sqlite)
            OVINTRA_EXECUTA(tes, QStringLiteral("DETACH DATABASE empresa"));
        OVINTRA_VERIFICA(abertura);
        const QString dito = Movimentos::textoTesourariasPendentes(*abertura);
        // The movement under N stays as written; the invoice links none, and this desk's user is
        // told to check whose it is.
        QCOMPARE(valor(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}).toLongLong(), qint64(1));
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 como == 0 ? QStringLiteral("doutra factura") : QStringLiteral("da volta"));
        QCOMPARE(f.numero(a), qint64(0));
        QVERIFY2(dito.contains(Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::PorVerificarGravar)), qPrintable(dito));
    }
    // Customer 1's invoice with its movement N, cancelled in the editor without the treasury (the
    // removal of N pending); this desk then opens the company with the treasury and removes N.
    // Meanwhile (a treasury trigger on the removal's mark, before this desk's company end) another
    // desk sets the invoice back to "Normal", having read the treasury before the removal was
    // committed (the header linked to N again), and saves it with its account; that save's
    // treasury write is still pending, naming N. This desk finds no movement under N, unlinks the
    // invoice and tells the user its movement was removed. Customer 2's invoice is then saved
    // with its account and takes the freed number N. At the next opening the other desk's pending
    // save of the first invoice is completed: it must get a movement of its own, never write over
    // customer 2's payment under N.
    void gravacaoPendenteDaVoltaNuncaEscreveSobreOutro_data() { testsupport::linhasTiposBDChaves(); }
    void gravacaoPendenteDaVoltaNuncaEscreveSobreOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        // The pending save the other desk records is this one's: kept aside, then completed here.
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE guardada AS SELECT * FROM tesourariapend"));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM guardada")), 1);
        const auto completa = Movimentos::completaTesourariaPendente(db, tes, a.vChave);
        OVINTRA_VERIFICA(completa);
        f.recarrega(a);
        QCOMPARE(f.numero(a), numero);
        const Movimentos::ResultadoAnulacao e = f.anula(a, QSqlDatabase());
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);

        const QString empresa = f.sqlite ? QString() : QStringLiteral("`%1`.").arg(db.databaseName());
        const QString volta =
            QStringLiteral("UPDATE %1vrelcabstk SET %2, dorsacab = %3 WHERE %4; DELETE FROM %1tesourariapend; "
                           "INSERT INTO %1tesourariapend (CHAVE_CABECALHO, ORIGEM, NUMMOV, REVISAO, TIPO_DOC, NRDOC, DADOS) "
                           "SELECT CHAVE_CABECALHO, '{0f0e0d0c-0b0a-0908-0706-050403020100}', %3, 1, TIPO_DOC, NRDOC, DADOS "
                           "FROM %1guardada;")
                .arg(empresa, Regras::sqlMarca(Regras::EstadoDocumento::Normal))
                .arg(numero)
                .arg(Regras::sqlAnulado());
        if (f.sqlite) {
            OVINTRA_EXECUTA(tes, QStringLiteral("ATTACH DATABASE ? AS empresa"), {db.databaseName()});
            OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TEMP TRIGGER outro BEFORE INSERT ON main.origemmovs "
                                                "WHEN NEW.NumMov <> 0 BEGIN %1 END")
                                     .arg(volta));
        } else {
            OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TRIGGER outro BEFORE INSERT ON origemmovs FOR EACH ROW "
                                                "BEGIN IF NEW.NumMov <> 0 THEN %1 END IF; END").arg(volta));
        }
        const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER outro"));
        if (f.sqlite)
            OVINTRA_EXECUTA(tes, QStringLiteral("DETACH DATABASE empresa"));
        OVINTRA_VERIFICA(abertura);
        const QString dito = Movimentos::textoTesourariasPendentes(*abertura);
        QCOMPARE(testsupport::conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 0);
        QVERIFY2(dito.contains(Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::MovimentoApagado)), qPrintable(dito));

        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 2, QStringLiteral("2010000002"), QStringLiteral("da nova"));
        OVINTRA_VERIFICA(nb);
        const auto segunda = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(segunda);
        QVERIFY2(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {*nb}).toString() == QStringLiteral("da nova"),
                 qPrintable(QStringLiteral("customer 2's payment under movement %1 now reads \"%2\"; the first invoice links %3")
                                .arg(*nb)
                                .arg(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {*nb}).toString())
                                .arg(f.numero(a))));
        QCOMPARE(f.numero(b), *nb);
        QVERIFY(f.numero(a) != *nb);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaRetomada4)

} // namespace tst_tesourariaretomada4
#include "tst_tesourariaretomada4.moc"
