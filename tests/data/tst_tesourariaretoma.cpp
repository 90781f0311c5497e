// A cancelled document's treasury movement seen from outside once more: a save an older version
// left pending on a header it cancelled, completed at the opening (only the document's own
// movement goes); a cancelled document set to another situation without the treasury, told in the
// situation asked for, and set back to "Normal" in a company without a treasury link; two desks
// completing the same pending save. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/Manutencao.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaretoma {

using namespace testegravacao;
using testetesouraria::ComTesouraria;
using testsupport::conta;
using testsupport::valor;

class TstTesourariaRetoma : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement, saved again (its pending save naming the movement)
    // and left there, then cancelled by an older version, which left the pending save as it was.
    // Rows: that version removed the linked movement itself (its treasury at hand) and customer
    // 1's next invoice then took the freed number; or it cancelled without the treasury (the
    // movement stays the invoice's) after the pending save had moved the invoice to customer 2.
    // Nothing the program keeps tells these apart (the third party does not): the opening never
    // removes the movement on a guess, ends the pending write, and names the movement for the user
    // to check, once.
    void pendenteDaVersaoAnteriorNuncaApagaAoAcaso_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("tomadoPeloMesmoCliente");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool tomado : {true, false})
                for (const bool guid : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(t,
                                                                             tomado ? QStringLiteral("número tomado pelo mesmo cliente")
                                                                                    : QStringLiteral("cliente mudado, anulado sem tesouraria"),
                                                                             testecorte::chaves(guid))))
                        << t << tomado << guid;
    }
    void pendenteDaVersaoAnteriorNuncaApagaAoAcaso()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, tomadoPeloMesmoCliente);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;

        // Saved again; its treasury write not completed (the program ended before it).
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        if (!tomadoPeloMesmoCliente) {
            defineCliente(db, 2);
            a.cabecalho.lCodTer = 2;
            a.cabecalho.sNome = QStringLiteral("Cliente 2");
        }
        OVINTRA_VERIFICA(f.grava(a));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);

        // The older version's cancellation: the header marked, and, its treasury at hand, the
        // linked movement removed.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});
        if (tomadoPeloMesmoCliente) {
            OVINTRA_EXECUTA(tes, QStringLiteral("DELETE FROM abates WHERE NumMov = ?"), {numero});
            OVINTRA_EXECUTA(tes, QStringLiteral("DELETE FROM movs WHERE NumMov = ?"), {numero});
            // The same customer's next invoice takes the freed number.
            Movimentos::DocumentoMovimento b;
            const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 1, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
            OVINTRA_VERIFICA(nb);
            QCOMPARE(*nb, numero);
        }

        // Nothing tells whose the movement under the number is now: it stays, the pending write
        // ends, and the user is told which movement to check.
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(pendentes->size(), 1);
        QVERIFY(pendentes->first().bPorVerificar);
        QCOMPARE(pendentes->first().numMov, numero);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QVERIFY2(dito.contains(QString::fromUtf8("Verifique na tesouraria")), qPrintable(dito));
        QVERIFY2(dito.contains(QString::fromUtf8("2010000001: movimento nº %1").arg(numero)), qPrintable(dito));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 tomadoPeloMesmoCliente ? QStringLiteral("da segunda") : QStringLiteral("da primeira"));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        // Told once: the next opening has nothing more to say.
        const auto depois = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(depois);
        QVERIFY(depois->isEmpty());
    }

    // A cancelled invoice whose movement's removal is still pending (cancelled without the
    // treasury), set to another situation in the documents' register while the company's treasury
    // is not at hand: refused, in words that never name a situation other than the one asked for.
    void situacaoSemTesourariaRecusadaSemNomearOutra_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("marca");
        QTest::addColumn<QString>("outra");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/Normal")))
                << t << Regras::valorMarca(Regras::EstadoDocumento::Normal) << QStringLiteral("Fechado");
            QTest::newRow(qPrintable(t + QStringLiteral("/Fechado")))
                << t << Regras::valorMarca(Regras::EstadoDocumento::Fechado) << QStringLiteral("Normal");
        }
    }
    void situacaoSemTesourariaRecusadaSemNomearOutra()
    {
        QFETCH(QString, tipo);
        QFETCH(int, marca);
        QFETCH(QString, outra);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        OVINTRA_VERIFICA(f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira")));
        const Movimentos::ResultadoAnulacao e = f.anula(a, QSqlDatabase());
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);

        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.marca = marca;
        p.codUtil = 1;
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, QSqlDatabase(), p, [] { return true; });
        QVERIFY(m.recusado());
        QVERIFY(!m.bMudado);
        QVERIFY2(m.recusa->texto.contains(QString::fromUtf8("Não é possível mudar a sua situação")), qPrintable(m.recusa->texto));
        QVERIFY2(!m.recusa->texto.contains(outra), qPrintable(m.recusa->texto));
    }

    // A company whose link to the treasury was removed in its general parameters (or restored
    // from an installation whose treasury it no longer has): its headers keep the numbers of the
    // movements they had. Such a company has no treasury to be at hand: an invoice cancelled there
    // (cancelled while the link stood, or after it was removed) must be able to count again, as
    // it could before the link was ever made.
    void semLigacaoTesourariaAnuladoVoltaANormal_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("anuladoComLigacao");
        for (const QString& t : testsupport::tiposBD())
            for (const bool comLigacao : {true, false})
                QTest::newRow(qPrintable(t + (comLigacao ? QStringLiteral("/anulado com a ligação")
                                                         : QStringLiteral("/anulado sem a ligação"))))
                    << t << comLigacao;
    }
    void semLigacaoTesourariaAnuladoVoltaANormal()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, anuladoComLigacao);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        OVINTRA_VERIFICA(f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira")));
        if (anuladoComLigacao) {
            const Movimentos::ResultadoAnulacao e = f.anula(a);
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
        }
        // The link removed, as the general parameters remove it: no treasury from now on.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"), {QString()});
        QVERIFY(valor(db, QStringLiteral("SELECT dsbase FROM vrelprmstk")).toString().trimmed().isEmpty());
        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.codUtil = 1;
        if (!anuladoComLigacao) {
            p.marca = Regras::valorMarca(Regras::EstadoDocumento::Anulado);
            const Manutencao::ResultadoSituacao e = Manutencao::mudaSituacao(db, QSqlDatabase(), p, [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bMudado);
        }

        p.marca = Regras::valorMarca(Regras::EstadoDocumento::Normal);
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, QSqlDatabase(), p, [] { return true; });
        QVERIFY2(m && !m.recusado(), qPrintable(m.recusado() ? m.recusa->texto : m.texto()));
        QVERIFY(m.bMudado);
        QVERIFY(!Regras::anulado(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.vChave})));
    }

    // Two desks completing the same pending save of a new invoice (both opened the company after
    // the program stopped between the two databases): the other desk's write, its movement and
    // its mark, lands between this desk's look at the mark and its own write (played here by a
    // treasury trigger that records the other desk's mark as this desk writes its movement; the
    // other desk's movement is there already). The invoice must end with one movement in the
    // treasury, never two: its payment counted once.
    void escritaConcorrenteNuncaDuplicaMovimento_data() { testsupport::linhasTiposBDChaves(); }
    void escritaConcorrenteNuncaDuplicaMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        const bool sqlite = tipo == QLatin1String("sqlite");
        // Another customer's invoice, written whole: the treasury's table of marks is there.
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 2, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        const qint64 outro = *nb;

        // Customer 1's invoice saved; its treasury write left pending.
        Movimentos::DocumentoMovimento a;
        f.factura(a, 1);
        a.cabecalho.sObs = QStringLiteral("da primeira");
        OVINTRA_VERIFICA(f.grava(a));
        const QString origem = valor(db, QStringLiteral("SELECT ORIGEM FROM tesourariapend")).toString();
        QVERIFY(!origem.isEmpty());

        // The other desk's completion of the same write: its movement, and its mark as this desk
        // writes.
        const qint64 doOutroPosto = outro + 100;
        OVINTRA_EXECUTA(tes, QStringLiteral("INSERT INTO movs (NumMov, Conta, TipoTer, CodTer, Valor, Tipo, Categ, Obs) "
                                            "VALUES (?, 20, 'CLI', 1, 1, 2, 1, 'da primeira')"),
                        {doOutroPosto});
        OVINTRA_EXECUTA(tes, sqlite ? QStringLiteral("CREATE TRIGGER outro AFTER INSERT ON movs WHEN NEW.NumMov <> %2 BEGIN "
                                                     "INSERT OR REPLACE INTO origemmovs (Origem, NumMov) VALUES ('%1', %2); END")
                                          .arg(origem)
                                          .arg(doOutroPosto)
                                    : QStringLiteral("CREATE TRIGGER outro AFTER INSERT ON movs FOR EACH ROW "
                                                     "IF NEW.NumMov <> %2 THEN "
                                                     "REPLACE INTO origemmovs (Origem, NumMov) VALUES ('%1', %2); END IF")
                                          .arg(origem)
                                          .arg(doOutroPosto));
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER outro"));
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov <> ?"), {outro}), 1);
        const qint64 ligado = f.numero(a);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {ligado}), 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaRetoma)

} // namespace tst_tesourariaretoma
#include "tst_tesourariaretoma.moc"
