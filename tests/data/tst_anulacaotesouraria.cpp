// The treasury movement of a cancelled document or receipt seen from outside: a cancelled
// document set back to "Normal", a pending write whose treasury part is done while the company's
// end of it is not, and what the user is told of each. On SQLite and MariaDB, number and GUID
// keys. OVINTRA_USES_MARIADB
#include "CorteConfirmacaoTeste.h"
#include "GravacaoMovimentoTeste.h"
#include "RecibosTeste.h"
#include "TrocaTeste.h"

#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/recibos/RecibosGuardados.h"
#include "data/regras/EstadoDocumento.h"
#include "support/EmpresaTeste.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"
#include "support/Suites.h"

namespace tst_anulacaotesouraria {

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

// The document's state changed in the documents' register, the treasury not at hand.
Manutencao::ResultadoSituacao marcaSemTesouraria(QSqlDatabase db, const QVariant& chave, int marca, bool guid)
{
    Manutencao::PedidoSituacao p;
    p.vChave = chave;
    p.marca = marca;
    p.codUtil = 1;
    p.bChavesGuid = guid;
    return Manutencao::mudaSituacao(db, QSqlDatabase(), p, [] { return true; });
}

// Setting the document back to "Normal" without the treasury is refused in the program's words
// (only the treasury tells whether its movement is still its own), and the document stays
// cancelled.
void normalSemTesourariaRecusado(QSqlDatabase db, const QVariant& chave, bool guid)
{
    const Manutencao::ResultadoSituacao m = marcaSemTesouraria(db, chave, 0, guid);
    QVERIFY(m.recusado());
    QVERIFY(!m.bMudado);
    QVERIFY2(m.recusa->texto.contains(QString::fromUtf8("ligação à tesouraria não está aberta")), qPrintable(m.recusa->texto));
    QVERIFY(Regras::anulado(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave})));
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

// The company refuses to change a header's treasury link (a failure of the company's end of a
// treasury write, once its treasury part is committed).
QString gatilhoLigacaoRecusada(bool sqlite)
{
    return sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE OF dorsacab ON vrelcabstk "
                                   "WHEN NEW.dorsacab IS NOT OLD.dorsacab BEGIN SELECT RAISE(ABORT, 'morto'); END")
                  : QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE ON vrelcabstk FOR EACH ROW "
                                   "IF NOT (NEW.dorsacab <=> OLD.dorsacab) THEN "
                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'; END IF");
}

// The treasury refuses to remove a movement.
QString gatilhoRemocaoRecusada(bool sqlite)
{
    return sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON movs BEGIN SELECT RAISE(ABORT, 'morto'); END")
                  : QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON movs FOR EACH ROW "
                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'");
}

} // namespace

class TstAnulacaoTesouraria : public QObject {
    Q_OBJECT
private slots:
    // An invoice with its movement, cancelled with the treasury (the movement removed, the header
    // keeping its number), then set back to "Normal": refused while the treasury is not at hand,
    // done once it is; another customer's invoice then takes the freed number. The restored invoice
    // saved again with its account must get a movement of its own, never write over the other
    // invoice's.
    void restauradoSemTesourariaDepoisDaRemocaoNuncaEscreveSobreOutro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + testecorte::chaves(guid))) << t << guid;
    }
    void restauradoSemTesourariaDepoisDaRemocaoNuncaEscreveSobreOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        const qint64 numero = facturaComMovimento(db, tes, a, guid, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        QVERIFY(numero > 0);

        const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        QVERIFY2(e.sAvisoTesouraria.isEmpty(), qPrintable(e.sAvisoTesouraria));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);

        // Back to "Normal" in the register: refused without the treasury, done with it.
        normalSemTesourariaRecusado(db, a.vChave, guid);
        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.codUtil = 1;
        p.bChavesGuid = guid;
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, tes, p, [] { return true; });
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);

        // The company opened again with the treasury: nothing pending.
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));

        // Another customer's invoice takes the number freed.
        Movimentos::DocumentoMovimento b;
        QCOMPARE(facturaComMovimento(db, tes, b, guid, 2, QStringLiteral("2010000002"), QStringLiteral("da segunda")), numero);

        // The restored invoice loaded again and saved with its account, as the editor does.
        recarrega(db, a);
        const Movimentos::ResultadoGravacaoMovimento gr = Movimentos::gravaMovimento(db, a, contexto(guid));
        QVERIFY2(gr && !gr.recusado(), qPrintable(gr.texto()));
        OVINTRA_VERIFICA(Movimentos::completaTesourariaPendente(db, tes, a.vChave));

        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 QStringLiteral("da segunda"));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 2);
        QVERIFY(Movimentos::numeroTesouraria(dorsacab(db, a.vChave)) != numero);
    }

    // A treasury write whose treasury transaction is committed while the company's end of it (the
    // header's link and the end of the pending write) fails: the movement is stored in the
    // treasury. Neither the opening's warning nor the receipt's save may tell that the movement was
    // not written or is still to be written.
    void movimentoGravadoComLigacaoFalhadaNuncaDitoPorGravar_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("recibo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool recibo : {false, true})
                for (const bool guid : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(t, recibo ? QStringLiteral("recibo gravado")
                                                                                       : QStringLiteral("abertura"),
                                                                          testecorte::chaves(guid))))
                        << t << recibo << guid;
    }
    void movimentoGravadoComLigacaoFalhadaNuncaDitoPorGravar()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, recibo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        const bool sqlite = tipo == QLatin1String("sqlite");

        QString dito;
        if (recibo) {
            std::optional<Recibos::ReciboAGravar> r = testerec::reciboComTesouraria(db, guid);
            QVERIFY(r);
            OVINTRA_EXECUTA(db, gatilhoLigacaoRecusada(sqlite));
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, *r);
            OVINTRA_VERIFICA(g);
            dito = g.sAvisoTesouraria;
        } else {
            // Saved with its account; its treasury write left for the opening.
            defineCliente(db);
            Movimentos::DocumentoMovimento d;
            preparaFactura(d);
            d.cabecalho.iConta = 20;
            d.cabecalho.iCategoria = 1;
            const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, d, contexto(guid));
            QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
            OVINTRA_EXECUTA(db, gatilhoLigacaoRecusada(sqlite));
            const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
            OVINTRA_VERIFICA(pendentes);
            QCOMPARE(pendentes->size(), 1);
            dito = Movimentos::textoTesourariasPendentes(*pendentes);
        }
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER morre"));
        // The movement is in the treasury, and the write still pending in the company.
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QVERIFY(!dito.isEmpty());
        QVERIFY2(!dito.contains(QString::fromUtf8("não foi possível gravar")), qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("ainda não foram gravados")), qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("Nada foi gravado")), qPrintable(dito));
    }

    // An invoice with its movement, cancelled while the treasury refuses the removal (the removal
    // pending, the movement still there), then set back to "Normal" while the treasury is not at
    // hand, and the company opened again with the treasury. An invoice that counts again never
    // loses its movement silently: setting it back is refused without the treasury, the opening
    // removes the movement of the invoice still cancelled, and the invoice set back with the
    // treasury names no movement, which its next save makes anew.
    void restauradoSemTesourariaComRemocaoPendenteGuardaMovimento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + testecorte::chaves(guid))) << t << guid;
    }
    void restauradoSemTesourariaComRemocaoPendenteGuardaMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        const qint64 numero = facturaComMovimento(db, tes, a, guid, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        QVERIFY(numero > 0);
        OVINTRA_EXECUTA(tes, gatilhoRemocaoRecusada(tipo == QLatin1String("sqlite")));
        const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        normalSemTesourariaRecusado(db, a.vChave, guid);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.codUtil = 1;
        p.bChavesGuid = guid;
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, tes, p, [] { return true; });
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        QCOMPARE(Movimentos::numeroTesouraria(dorsacab(db, a.vChave)), qint64(0));
    }

    // An invoice with its movement saved again without an account (its movement to go, the document
    // not cancelled) while the treasury refuses the removal, and the company opened with the
    // treasury still refusing: the opening must not tell that the document's movement is still to
    // be written ("ainda não foram gravados. Serão gravados…"): it is there, and is to be removed.
    void remocaoRecusadaDeDocumentoNaoAnuladoNuncaDitaPorGravar_data() { testsupport::linhasTiposBD(); }
    void remocaoRecusadaDeDocumentoNaoAnuladoNuncaDitaPorGravar()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        const qint64 numero = facturaComMovimento(db, tes, a, false, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        QVERIFY(numero > 0);
        OVINTRA_EXECUTA(tes, gatilhoRemocaoRecusada(tipo == QLatin1String("sqlite")));
        recarrega(db, a);
        a.cabecalho.iConta = 0;
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, contexto(false));
        QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
        QVERIFY(!Movimentos::completaTesourariaPendente(db, tes, a.vChave));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(pendentes->size(), 1);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QVERIFY2(!dito.contains(QString::fromUtf8("ainda não foram gravados")), qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("Serão gravados")), qPrintable(dito));
    }

    // An invoice with its movement saved again with its account, its treasury write left pending
    // (naming the movement's number), then cancelled by the older version, which removed the linked
    // movement at once and left the pending save as it was; another customer's invoice then takes
    // the freed number. Opening the company must not remove the other invoice's movement.
    void pendenteDaVersaoAnteriorNuncaApagaOutro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + testecorte::chaves(guid))) << t << guid;
    }
    void pendenteDaVersaoAnteriorNuncaApagaOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        const qint64 numero = facturaComMovimento(db, tes, a, guid, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        QVERIFY(numero > 0);

        // Saved again; its treasury write not carried out yet.
        recarrega(db, a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, contexto(guid));
        QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        // The older version's cancellation: the header marked, the linked movement removed.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});
        OVINTRA_VERIFICA(Movimentos::apagaMovimentoTesouraria(tes, numero));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        Movimentos::DocumentoMovimento b;
        QCOMPARE(facturaComMovimento(db, tes, b, guid, 2, QStringLiteral("2010000002"), QStringLiteral("da segunda")), numero);

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 QStringLiteral("da segunda"));
        QCOMPARE(Movimentos::numeroTesouraria(dorsacab(db, b.vChave)), numero);
    }

    // A document or a receipt with its treasury movement, exported and imported into a company
    // whose treasury has since given that number to another document (the treasury emptied, the
    // file imported, then another invoice paid in): cancelling the imported document must never
    // remove the other invoice's movement: the imported header holds no treasury number (Null for
    // a document, 0 for a receipt, as their saves store it before any treasury write).
    void importadoNuncaApagaMovimentoDeOutro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("recibo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool recibo : {false, true})
                for (const bool guid : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(t, recibo ? QStringLiteral("recibo")
                                                                                       : QStringLiteral("documento"),
                                                                          testecorte::chaves(guid))))
                        << t << recibo << guid;
    }
    void importadoNuncaApagaMovimentoDeOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, recibo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        // The lines' articles, which the import asks the company to have.
        for (const char* art : {"A1", "B2", "C3"})
            testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(art), QString::fromLatin1(art)));
        Movimentos::DocumentoMovimento a;
        std::optional<Recibos::ReciboAGravar> r;
        if (recibo) {
            // The invoice paid in by a receipt into account 10.
            defineCliente(db);
            preparaFactura(a);
            const Movimentos::ResultadoGravacaoMovimento ga = Movimentos::gravaMovimento(db, a, contexto(guid));
            QVERIFY2(ga && !ga.recusado(), qPrintable(ga.texto()));
            const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
            OVINTRA_VERIFICA(itens);
            QCOMPARE(itens->size(), 1);
            r = testerec::recibo(1, {Recibos::linhaDeItem(itens->first())});
            r->sNome = QStringLiteral("Cliente 1");
            r->bChavesGuid = guid;
            r->tesouraria = {10, 1, 5, QStringLiteral("112233"), testerec::kData, 0};
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, *r);
            OVINTRA_VERIFICA(g);
            QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
        } else {
            QVERIFY(facturaComMovimento(db, tes, a, guid, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira")) > 0);
        }
        const qint64 numero = conta(tes, QStringLiteral("SELECT MAX(NumMov) FROM movs"));
        QVERIFY(numero > 0);

        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("troca.xml"));
        const ExportacaoDados::ContextoImportacao ctx = testetroca::contexto(empresa);
        OVINTRA_VERIFICA(ExportacaoDados::exporta(db, caminho, ctx.iCodUtil));
        // Another company's treasury, as it stands: the number free.
        testetroca::esvazia(db);
        OVINTRA_EXECUTA(tes, QStringLiteral("DELETE FROM abates"));
        OVINTRA_EXECUTA(tes, QStringLiteral("DELETE FROM movs"));
        OVINTRA_VERIFICA(ExportacaoDados::importa(db, caminho, ctx));
        // Its treasury link is the one a new document's save stores before any treasury write (a
        // receipt's 0, a document's Null), never the file's number; the same file again is still
        // the document the company has.
        const int tipoDoc = recibo ? testerec::kRecibo : kFactura;
        const QString numeroDoc = recibo ? r->sNumero : a.cabecalho.sNumero;
        const QVariant chave = valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                                     {tipoDoc, numeroDoc});
        QVERIFY(!chave.isNull());
        const QVariant ligacao = dorsacab(db, chave);
        if (recibo)
            QVERIFY2(!ligacao.isNull() && ligacao.toLongLong() == 0, qPrintable(ligacao.toString()));
        else
            QVERIFY2(ligacao.isNull(), qPrintable(ligacao.toString()));
        const ResultadoDe<ExportacaoDados::Contagem> outraVez = ExportacaoDados::importa(db, caminho, ctx);
        QVERIFY(outraVez.recusado());
        QVERIFY2(outraVez.texto().contains(QString::fromUtf8("A empresa já tem documentos")), qPrintable(outraVez.texto()));

        // Another customer's invoice paid in takes the number.
        Movimentos::DocumentoMovimento b;
        defineCliente(db, 2);
        preparaFactura(b, tresLinhas(), 2);
        b.cabecalho.sNumero = QStringLiteral("2010000002");
        b.cabecalho.iConta = 20;
        b.cabecalho.iCategoria = 1;
        b.cabecalho.sObs = QStringLiteral("da segunda");
        const Movimentos::ResultadoGravacaoMovimento gb = Movimentos::gravaMovimento(db, b, contexto(guid));
        QVERIFY2(gb && !gb.recusado(), qPrintable(gb.texto()));
        const ResultadoDe<std::optional<qint64>> nb = Movimentos::completaTesourariaPendente(db, tes, b.vChave);
        OVINTRA_VERIFICA(nb);
        QVERIFY(*nb);
        QCOMPARE(**nb, numero);

        // The imported document cancelled.
        if (recibo) {
            Recibos::PedidoEliminacao p = testerec::eliminacaoDe(*r);
            p.vChave = chave;
            const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, tes, p, [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
        } else {
            Movimentos::PedidoAnulacao p = anulacaoDe(a);
            p.vChave = chave;
            const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, p, [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
        }
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 QStringLiteral("da segunda"));
    }

    // A pending removal completed at the opening whose treasury part is committed and whose company
    // end's COMMIT is lost with its answer (the company stored it): the opening must not tell that
    // the company has not recorded the removal yet. Rows: a document cancelled while the treasury
    // refused the removal, and one saved again without an account.
    void remocaoComFimDaEmpresaIncertoNuncaDitaPorRegistar_data()
    {
        QTest::addColumn<bool>("anulado");
        QTest::addColumn<bool>("guid");
        for (const bool anulado : {true, false})
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QString::fromUtf8(anulado ? "anulado" : "gravado sem conta") + QLatin1Char('/')
                                         + testecorte::chaves(guid)))
                    << anulado << guid;
    }
    void remocaoComFimDaEmpresaIncertoNuncaDitaPorRegistar()
    {
        QFETCH(bool, anulado);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        const qint64 numero = facturaComMovimento(db, tes, a, guid, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        QVERIFY(numero > 0);
        OVINTRA_EXECUTA(tes, gatilhoRemocaoRecusada(false));
        if (anulado) {
            const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
        } else {
            recarrega(db, a);
            a.cabecalho.iConta = 0;
            const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, contexto(guid));
            QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
        }
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        testsupport::ProxyTcp proxy(db.hostName(), testecorte::porta(db));
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta);
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        QCOMPARE(proxy.perdidas(), 1);
        OVINTRA_VERIFICA(pendentes);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        // Both ends are stored (read on the connection opened again).
        db.close();
        QVERIFY(db.open());
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QVERIFY2(!dito.contains(QString::fromUtf8("ainda não registou")), qPrintable(dito));
    }

    // An invoice with its movement cancelled while the treasury is not at hand (the editor's
    // cancellation, and the register's), then the company opened again with the treasury: the
    // cancelled invoice's payment must not stay in the treasury unseen. Either its removal is left
    // pending and carried out at the opening, or the user is told at the cancellation that its
    // movement stays.
    void anuladoSemTesourariaNuncaDeixaMovimentoCalado_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("registo");
        for (const QString& t : testsupport::tiposBD())
            for (const bool registo : {false, true})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + (registo ? QStringLiteral("registo") : QStringLiteral("editor"))))
                    << t << registo;
    }
    void anuladoSemTesourariaNuncaDeixaMovimentoCalado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, registo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::DocumentoMovimento a;
        QVERIFY(facturaComMovimento(db, tes, a, false, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira")) > 0);
        QString aviso;
        if (registo) {
            const Manutencao::ResultadoSituacao m = marcaSemTesouraria(db, a.vChave, Regras::valorMarca(Regras::EstadoDocumento::Anulado), false);
            OVINTRA_VERIFICA(m);
            QVERIFY(m.bMudado);
            aviso = m.sAvisoTesouraria;
        } else {
            const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, QSqlDatabase(), anulacaoDe(a), [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            aviso = e.sAvisoTesouraria;
        }
        // Told at the cancellation, and carried out at the next opening with the treasury.
        QVERIFY2(aviso.contains(QString::fromUtf8("Será apagado quando a empresa for aberta de novo")), qPrintable(aviso));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
    }

    // Two desks completing the same pending removal of a cancelled receipt's movement: the
    // other desk's removal lands between this desk's look at the removal's mark and its own
    // removal, and another document then takes the freed number (played here by a treasury
    // trigger that records the other desk's mark as this desk starts removing; the movement left
    // under the number stands for the other document's). This desk must not remove it, and its
    // pending removal ends.
    void remocaoConcorrenteNuncaApagaOutro_data() { testsupport::linhasTiposBDChaves(); }
    void remocaoConcorrenteNuncaApagaOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        const bool sqlite = tipo == QLatin1String("sqlite");
        std::optional<Recibos::ReciboAGravar> r = testerec::reciboComTesouraria(db, guid);
        QVERIFY(r);
        const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, *r);
        OVINTRA_VERIFICA(g);
        QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
        const qint64 numero = g.iMovimento;
        QVERIFY(numero > 0);
        QVERIFY(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates WHERE NumMov = ?"), {numero}) > 0);

        // Cancelled while the treasury refuses the removal: it stays pending.
        OVINTRA_EXECUTA(tes, gatilhoRemocaoRecusada(sqlite));
        const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, tes, testerec::eliminacaoDe(*r), [] { return true; });
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER morre"));
        const QString origem = valor(db, QStringLiteral("SELECT ORIGEM FROM tesourariapend")).toString();
        QVERIFY(!origem.isEmpty());

        // The other desk's removal, done as this one starts its own.
        OVINTRA_EXECUTA(tes, sqlite ? QStringLiteral("CREATE TRIGGER outro BEFORE DELETE ON abates BEGIN "
                                                     "INSERT OR REPLACE INTO origemmovs (Origem, NumMov) VALUES ('%1', %2); END")
                                          .arg(origem)
                                          .arg(-numero)
                                    : QStringLiteral("CREATE TRIGGER outro BEFORE DELETE ON abates FOR EACH ROW "
                                                     "REPLACE INTO origemmovs (Origem, NumMov) VALUES ('%1', %2)")
                                          .arg(origem)
                                          .arg(-numero));
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstAnulacaoTesouraria)

} // namespace tst_anulacaotesouraria
#include "tst_anulacaotesouraria.moc"
