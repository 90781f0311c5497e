// A cancelled document's movement removed by this desk (at the opening, or at the cancellation
// with the treasury at hand) while another desk sets the document back to "Normal", having read
// the treasury before the removal was committed: the header linked to the number again, the
// removal dropped, and perhaps a payment written under the number freed. The other desk is
// played by a treasury trigger on the removal's mark, before this desk's company end. The
// payment is never dropped untold, a movement under the number is never linked by chance, and
// a save left pending never writes over another's payment. On SQLite and MariaDB, number and
// GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariavoltaduranteremocao {

using testetesouraria::ComTesouraria;
using testsupport::conta;
using testsupport::valor;

namespace {

bool anulado(QSqlDatabase db, const QVariant& chave)
{
    return Regras::anulado(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}));
}

QString obs(QSqlDatabase tes, qint64 numero)
{
    return valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString();
}

qint64 pagamentosDoCliente(QSqlDatabase tes, int cod)
{
    return conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = ?"), {cod});
}

// The company's tables as a treasury trigger names them.
QString empresa(const ComTesouraria& f)
{
    return f.sqlite ? QString() : QStringLiteral("`%1`.").arg(f.db.databaseName());
}

// The other desk: the statements given run in the treasury's trigger on the mark of a removal
// of a movement (a mark naming a number), before this desk's company end.
Resultado poeOutraMesa(const ComTesouraria& f, const QString& sql)
{
    if (f.sqlite) {
        const Resultado anexa = testsupport::consulta(f.tes, QStringLiteral("ATTACH DATABASE ? AS empresa"), {f.db.databaseName()});
        if (!anexa.ok)
            return anexa;
        return testsupport::consulta(f.tes, QStringLiteral("CREATE TEMP TRIGGER outro BEFORE INSERT ON main.origemmovs "
                                                           "WHEN NEW.NumMov <> 0 BEGIN %1 END")
                                                .arg(sql));
    }
    return testsupport::consulta(f.tes, QStringLiteral("CREATE TRIGGER outro BEFORE INSERT ON origemmovs FOR EACH ROW "
                                                       "BEGIN IF NEW.NumMov <> 0 THEN %1 END IF; END")
                                            .arg(sql));
}

Resultado tiraOutraMesa(const ComTesouraria& f)
{
    const Resultado tirado = testsupport::consulta(f.tes, QStringLiteral("DROP TRIGGER outro"));
    if (!tirado.ok || !f.sqlite)
        return tirado;
    return testsupport::consulta(f.tes, QStringLiteral("DETACH DATABASE empresa"));
}

} // namespace

class TstTesourariaVoltaDuranteRemocao : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement N, cancelled in the editor: without the treasury
    // (the removal of N pending), this desk then opening the company with it, or with the
    // treasury at hand ("na anulação com tesouraria"); either removes N. Meanwhile the other desk
    // sets the invoice back to "Normal", the header linked to N again, and then:
    // - "só a volta": writes nothing more. The invoice counts again: its payment is in the
    //   treasury, or this desk's user is told that its movement is gone, and the header links
    //   none.
    // - "volta e gravação": saves the invoice with its account; its write, held until this
    //   desk's removal is committed, finds N gone and writes the payment again under N.
    // - "número tomado por outro cliente": a new movement of customer 2 took the freed number.
    // - "outra factura do mesmo cliente": a third desk's save of another invoice of customer 1
    //   (another amount, date and remark) took the freed number N.
    // - "terceiro mudado na gravação": the other desk saves the invoice for customer 2 with its
    //   account, and its payment is written again under N for customer 2.
    // Whose a movement under N is, nothing the program keeps tells: it stays as written, the
    // invoice links none (linked, the invoice's next save would write over another's payment),
    // and this desk's user is told to check it; never a payment unlinked untold (saved again with
    // its account, the invoice would get a second one).
    void voltaDuranteRemocaoNuncaCalaPagamento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("naAnulacao");        // removed at the cancellation, not at the opening
        QTest::addColumn<bool>("terceiroMudado");    // the other desk's set-back changes the customer to 2
        QTest::addColumn<int>("cliente");            // the movement written under N: its customer (0: none)
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("valorMovimento");
        QTest::addColumn<QString>("obsMovimento");
        struct Caso {
            const char* nome;
            bool naAnulacao;
            bool terceiroMudado;
            int cliente;
            const char* data;
            const char* valor;
            const char* obs;
        };
        const Caso casos[] = {
            {"só a volta", false, false, 0, "", "", ""},
            {"volta e gravação", false, false, 1, "2024-01-15", "12.5", "da volta"},
            {"volta e gravação, na anulação com tesouraria", true, false, 1, "2024-01-15", "12.5", "da volta"},
            {"número tomado por outro cliente", false, false, 2, "2024-01-15", "12.5", "da volta"},
            {"outra factura do mesmo cliente", false, false, 1, "2024-03-02", "987.65", "doutra factura"},
            {"terceiro mudado na gravação", false, true, 2, "2024-01-15", "12.5", "da volta"},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (const Caso& c : casos)
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(t, testecorte::chaves(guid), QString::fromUtf8(c.nome))))
                        << t << guid << c.naAnulacao << c.terceiroMudado << c.cliente << QString::fromUtf8(c.data)
                        << QString::fromUtf8(c.valor) << QString::fromUtf8(c.obs);
    }
    void voltaDuranteRemocaoNuncaCalaPagamento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(bool, naAnulacao);
        QFETCH(bool, terceiroMudado);
        QFETCH(int, cliente);
        QFETCH(QString, data);
        QFETCH(QString, valorMovimento);
        QFETCH(QString, obsMovimento);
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
        if (!naAnulacao) {
            const QString anulado = anula(QSqlDatabase());
            QVERIFY2(!anulado.startsWith(QStringLiteral("not cancelled")), qPrintable(anulado));
            QVERIFY2(anulado.isEmpty() || anulado.contains(QString::number(numero)), qPrintable(anulado));
            QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
        }

        // The other desk's set-back (and save, or a third desk's), as they end up written.
        QString volta = QStringLiteral("UPDATE %1vrelcabstk SET %2, dorsacab = %3%5 WHERE %4; DELETE FROM %1tesourariapend; ")
                            .arg(empresa(f), Regras::sqlMarca(Regras::EstadoDocumento::Normal))
                            .arg(numero)
                            .arg(Regras::sqlAnulado(), terceiroMudado ? QStringLiteral(", NRCLI_S = 2") : QString());
        if (cliente != 0)
            volta += QStringLiteral("INSERT INTO movs (NumMov, Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, Valor, Tipo, "
                                    "Categ, SubCateg, Obs, NumMovO, ContaO, ContaD, DocPago, BanDes) "
                                    "VALUES (%1, 20, '', '%2', 'CLI', %3, 'Cliente', 0, '%2', %4, 2, 1, 0, '%5', 0, 0, 0, '', 0);")
                         .arg(numero)
                         .arg(data)
                         .arg(cliente)
                         .arg(valorMovimento, obsMovimento);
        OVINTRA_VERIFICA(poeOutraMesa(f, volta));
        QString dito;
        if (naAnulacao) {
            dito = anula(tes);
            OVINTRA_VERIFICA(tiraOutraMesa(f));
            QVERIFY2(!dito.startsWith(QStringLiteral("not cancelled")), qPrintable(dito));
        } else {
            const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
            OVINTRA_VERIFICA(tiraOutraMesa(f));
            OVINTRA_VERIFICA(abertura);
            dito = Movimentos::textoTesourariasPendentes(*abertura);
        }
        QVERIFY(!anulado(db, a.vChave));
        QCOMPARE(f.numero(a), qint64(0));
        if (cliente == 0) {
            // This desk's user is told that the movement is gone; the payment is in the treasury
            // or the user knows it is not.
            QVERIFY2(dito.contains(Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::MovimentoApagado)), qPrintable(dito));
            OVINTRA_VERIFICA(f.abreSemPendentes());
            QVERIFY2(pagamentosDoCliente(tes, 1) == 1 || !dito.isEmpty(),
                     qPrintable(QStringLiteral("the invoice counts again, its movement %1 removed (header now %2), nothing pending, "
                                               "nothing told")
                                    .arg(numero)
                                    .arg(f.numero(a))));
        } else {
            // The movement under N stays as written, and this desk's user is told to check whose
            // it is.
            QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
            QCOMPARE(obs(tes, numero), obsMovimento);
            QVERIFY2(dito.contains(Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::PorVerificarGravar)), qPrintable(dito));
        }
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
        QVERIFY(!anulado(db, a.vChave));
        const QString dito = Movimentos::textoTesourariasPendentes(*abertura);

        OVINTRA_VERIFICA(f.abreSemPendentes());
        QVERIFY2(pagamentosDoCliente(tes, 1) == 1 || !dito.isEmpty(),
                 "the invoice counts again without its movement, nothing pending, nothing told");
        QVERIFY(f.numero(a) > 0);
    }

    // Customer 1's invoice with its movement N, cancelled in the editor without the treasury (the
    // removal of N pending); this desk then opens the company with the treasury and removes N.
    // Meanwhile the other desk sets the invoice back to "Normal" (the header linked to N again)
    // and saves it with its account; that save's treasury write is still pending, naming N. This
    // desk finds no movement under N, unlinks the invoice and tells the user its movement was
    // removed. Customer 2's invoice is then saved with its account and takes the freed number N.
    // At the next opening the other desk's pending save of the first invoice is completed: it
    // must get a movement of its own, never write over customer 2's payment under N.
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
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM guardada")), 1);
        const auto completa = Movimentos::completaTesourariaPendente(db, tes, a.vChave);
        OVINTRA_VERIFICA(completa);
        f.recarrega(a);
        QCOMPARE(f.numero(a), numero);
        const Movimentos::ResultadoAnulacao e = f.anula(a, QSqlDatabase());
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);

        const QString volta =
            QStringLiteral("UPDATE %1vrelcabstk SET %2, dorsacab = %3 WHERE %4; DELETE FROM %1tesourariapend; "
                           "INSERT INTO %1tesourariapend (CHAVE_CABECALHO, ORIGEM, NUMMOV, REVISAO, TIPO_DOC, NRDOC, DADOS) "
                           "SELECT CHAVE_CABECALHO, '{0f0e0d0c-0b0a-0908-0706-050403020100}', %3, 1, TIPO_DOC, NRDOC, DADOS "
                           "FROM %1guardada;")
                .arg(empresa(f), Regras::sqlMarca(Regras::EstadoDocumento::Normal))
                .arg(numero)
                .arg(Regras::sqlAnulado());
        OVINTRA_VERIFICA(poeOutraMesa(f, volta));
        const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(tiraOutraMesa(f));
        OVINTRA_VERIFICA(abertura);
        const QString dito = Movimentos::textoTesourariasPendentes(*abertura);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 0);
        QVERIFY2(dito.contains(Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::MovimentoApagado)), qPrintable(dito));

        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 2, QStringLiteral("2010000002"), QStringLiteral("da nova"));
        OVINTRA_VERIFICA(nb);
        const auto segunda = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(segunda);
        QVERIFY2(obs(tes, *nb) == QStringLiteral("da nova"),
                 qPrintable(QStringLiteral("customer 2's payment under movement %1 now reads \"%2\"; the first invoice links %3")
                                .arg(*nb)
                                .arg(obs(tes, *nb))
                                .arg(f.numero(a))));
        QCOMPARE(f.numero(b), *nb);
        QVERIFY(f.numero(a) != *nb);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaVoltaDuranteRemocao)

} // namespace tst_tesourariavoltaduranteremocao
#include "tst_tesourariavoltaduranteremocao.moc"
