// A cancelled document's treasury movement seen from outside once more: a save an older version
// left pending on a header it cancelled, completed at the opening (only the document's own
// movement goes); a cancelled document set to another situation without the treasury, told in the
// situation asked for, and set back to "Normal" in a company without a treasury link; two desks
// completing the same pending save. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "CorteConfirmacaoTeste.h"
#include "GravacaoMovimentoTeste.h"
#include "RecibosTeste.h"

#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

namespace tst_tesourariaretoma {

using namespace testegravacao;
using testsupport::conta;
using testsupport::valor;

namespace {

Movimentos::ContextoGravacao contexto(bool guid)
{
    Movimentos::ContextoGravacao c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.bTesouraria = true;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    return c;
}

QVariant dorsacab(QSqlDatabase db, const QVariant& chave)
{
    return valor(db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave});
}

// The document loaded again as the editor loads it: its change counter and treasury link.
void recarrega(QSqlDatabase db, Movimentos::DocumentoMovimento& d)
{
    d.iAlteracoes = qint64(conta(db, QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ?")
                                         .arg(QLatin1String(Esquema::kContadorCabecalho)),
                                 {d.vChave}));
    d.vDorsa = dorsacab(db, d.vChave);
}

// Customer cod's invoice paid into account 20, saved as the editor saves it and its treasury
// write completed; its movement's number.
qint64 facturaComMovimento(QSqlDatabase db, QSqlDatabase tes, Movimentos::DocumentoMovimento& d, bool guid, int cod,
                           const QString& numero, const QString& obs)
{
    defineCliente(db, cod);
    preparaFactura(d, tresLinhas(), cod);
    d.cabecalho.sNumero = numero;
    d.cabecalho.iConta = 20;
    d.cabecalho.iCategoria = 1;
    d.cabecalho.sObs = obs;
    const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, d, contexto(guid));
    if (!g || g.recusado()) {
        QTest::qFail(qPrintable(QStringLiteral("save: ") + g.texto()), __FILE__, __LINE__);
        return 0;
    }
    const ResultadoDe<std::optional<qint64>> n = Movimentos::completaTesourariaPendente(db, tes, d.vChave);
    if (!n || !*n) {
        QTest::qFail("treasury write", __FILE__, __LINE__);
        return 0;
    }
    return **n;
}

} // namespace

class TstTesourariaRetoma : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement, saved again (its pending save naming the movement)
    // and left there, then cancelled by an older version, which left the pending save as it was.
    // Rows: that version removed the linked movement itself (its treasury at hand) and customer
    // 1's next invoice then took the freed number: opening the company with the treasury must not
    // remove the next invoice's movement. That version cancelled without the treasury (the
    // movement stays the invoice's) after the save pending had moved the invoice to customer 2:
    // the opening must remove the cancelled invoice's movement, never leave its payment counted.
    // The third party alone does not tell whose the movement under the number is.
    void pendenteDaVersaoAnteriorApagaSoOProprio_data()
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
    void pendenteDaVersaoAnteriorApagaSoOProprio()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, tomadoPeloMesmoCliente);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        const qint64 numero = facturaComMovimento(db, tes, a, guid, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        QVERIFY(numero > 0);

        // Saved again; its treasury write not completed (the program ended before it).
        recarrega(db, a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        if (!tomadoPeloMesmoCliente) {
            defineCliente(db, 2);
            a.cabecalho.lCodTer = 2;
            a.cabecalho.sNome = QStringLiteral("Cliente 2");
        }
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, contexto(guid));
        QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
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
            QCOMPARE(facturaComMovimento(db, tes, b, guid, 1, QStringLiteral("2010000002"), QStringLiteral("da segunda")),
                     numero);
        }

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        if (tomadoPeloMesmoCliente) {
            QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
            QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                     QStringLiteral("da segunda"));
        } else {
            QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        }
    }

    // A cancelled invoice whose movement's removal is done (the header keeping its number), set
    // to another situation in the documents' register while the treasury is not at hand: refused,
    // in words that name the situation the user asked for, never another one.
    void situacaoSemTesourariaRecusadaNaSituacaoPedida_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("marca");
        QTest::addColumn<QString>("pedida");
        QTest::addColumn<QString>("outra");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/Normal")))
                << t << Regras::valorMarca(Regras::EstadoDocumento::Normal) << QStringLiteral("Normal") << QStringLiteral("Fechado");
            QTest::newRow(qPrintable(t + QStringLiteral("/Fechado")))
                << t << Regras::valorMarca(Regras::EstadoDocumento::Fechado) << QStringLiteral("Fechado") << QStringLiteral("Normal");
        }
    }
    void situacaoSemTesourariaRecusadaNaSituacaoPedida()
    {
        QFETCH(QString, tipo);
        QFETCH(int, marca);
        QFETCH(QString, pedida);
        QFETCH(QString, outra);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        QVERIFY(facturaComMovimento(db, tes, a, false, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira")) > 0);
        const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);

        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.marca = marca;
        p.codUtil = 1;
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, QSqlDatabase(), p, [] { return true; });
        QVERIFY(m.recusado());
        QVERIFY(!m.bMudado);
        QVERIFY2(m.recusa->texto.contains(QStringLiteral("para ") + pedida), qPrintable(m.recusa->texto));
        QVERIFY2(!m.recusa->texto.contains(QStringLiteral("para ") + outra), qPrintable(m.recusa->texto));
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
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        QVERIFY(facturaComMovimento(db, tes, a, false, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira")) > 0);
        if (anuladoComLigacao) {
            const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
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
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        const bool sqlite = tipo == QLatin1String("sqlite");
        // Another customer's invoice, written whole: the treasury's table of marks is there.
        Movimentos::DocumentoMovimento b;
        const qint64 outro = facturaComMovimento(db, tes, b, guid, 2, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
        QVERIFY(outro > 0);

        // Customer 1's invoice saved; its treasury write left pending.
        Movimentos::DocumentoMovimento a;
        defineCliente(db, 1);
        preparaFactura(a, tresLinhas(), 1);
        a.cabecalho.sNumero = QStringLiteral("2010000001");
        a.cabecalho.iConta = 20;
        a.cabecalho.iCategoria = 1;
        a.cabecalho.sObs = QStringLiteral("da primeira");
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, contexto(guid));
        QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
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
        const qint64 ligado = Movimentos::numeroTesouraria(dorsacab(db, a.vChave));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {ligado}), 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaRetoma)

} // namespace tst_tesourariaretoma
#include "tst_tesourariaretoma.moc"
