// The treasury movement of a cancelled document or receipt seen from outside: a cancelled
// document set back to "Normal", a pending write whose treasury part is done while the company's
// end of it is not, and what the user is told of each. On SQLite and MariaDB, number and GUID
// keys. OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"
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

#include <QLocale>

namespace tst_anulacaotesouraria {

using namespace testegravacao;
using testetesouraria::ComTesouraria;
using testetesouraria::dorsacab;
using testsupport::conta;
using testsupport::valor;

namespace {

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

} // namespace

class TstAnulacaoTesouraria : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice 2010000001 with its movement N, cancelled while the treasury refuses
    // the removal (left pending), then deleted for good by the deletion of the last documents;
    // customer 2's new invoice takes the type and number 2010000001 with a movement of its own.
    // The treasury still refusing, the opening's warning names the removal by what no other
    // document takes (movement N, customer 1's name and the amount), never by the type and number
    // the new invoice holds; the treasury at hand again, N goes and the new invoice's stays.
    void remocaoDoEliminadoNomeadaPeloMovimento_data() { testsupport::linhasTiposBDChaves(); }
    void remocaoDoEliminadoNomeadaPeloMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        const QString nome =
            valor(f.db, QStringLiteral("SELECT NOME_CLIENTE_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.vChave}).toString().trimmed();
        const QString montante = QLocale(QLocale::Portuguese, QLocale::Portugal)
                                     .toString(valor(f.tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = ?"), {numero}).toDouble(),
                                               'f', 2);
        QVERIFY(!nome.isEmpty());

        OVINTRA_VERIFICA(f.recusa(f.tes, QStringLiteral("DELETE ON movs")));
        const Movimentos::ResultadoAnulacao e = f.anula(a);
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        QVERIFY(!e.sAvisoTesouraria.isEmpty());
        const AnulacaoDocumentos::ResultadoAnulacao el = f.eliminaUltimo(a);
        QVERIFY2(el && !el.recusado(), qPrintable(el.mensagem));
        QCOMPARE(el.iEliminados, 1);

        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 2, QStringLiteral("2010000001"), QStringLiteral("da nova"));
        OVINTRA_VERIFICA(nb);
        QVERIFY(*nb != numero);

        const auto abertura = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        OVINTRA_VERIFICA(abertura);
        const QString dito = Movimentos::textoTesourariasPendentes(*abertura);
        QVERIFY2(!dito.contains(QStringLiteral("2010000001")), qPrintable(dito));
        QVERIFY2(dito.contains(QString::fromUtf8("movimento nº %1").arg(numero)), qPrintable(dito));
        QVERIFY2(dito.contains(nome) && dito.contains(montante), qPrintable(dito));

        OVINTRA_EXECUTA(f.tes, QStringLiteral("DROP TRIGGER morre"));
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 0);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {*nb}).toString(), QStringLiteral("da nova"));
        QCOMPARE(f.numero(b), *nb);
    }

    // A receipt with its movement, cancelled in its window with the treasury: the movement
    // removed, the header keeping the number negated, as an invoice's does; set back to "Normal"
    // in the register, the user is told the movement is gone, and the receipt links none.
    void reciboAnuladoERestauradoDizMovimentoApagado_data() { testsupport::linhasTiposBDChaves(); }
    void reciboAnuladoERestauradoDizMovimentoApagado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Recibos::ReciboAGravar r;
        OVINTRA_VERIFICA(f.recibo(r));
        const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
        OVINTRA_VERIFICA(g);
        const qint64 numero = g.iMovimento;
        QVERIFY(numero > 0);

        const Recibos::ResultadoEliminacao e = f.eliminaRecibo(r);
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        QVERIFY2(e.sAvisoTesouraria.isEmpty(), qPrintable(e.sAvisoTesouraria));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(dorsacab(f.db, r.vChave).toLongLong(), -numero);

        Movimentos::DocumentoMovimento d;
        d.vChave = r.vChave;
        const Manutencao::ResultadoSituacao m = f.mudaSituacao(d, Regras::EstadoDocumento::Normal);
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        QCOMPARE(m.sAvisoTesouraria, Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::MovimentoApagado));
        QCOMPARE(f.numero(d), qint64(0));
        OVINTRA_VERIFICA(f.abreSemPendentes());
    }

    // An invoice with its movement, cancelled with the treasury (the movement removed, the header
    // keeping the number negated), then set back to "Normal" while the treasury is not at hand:
    // done, the movement told as gone (nothing needs the treasury to tell it); another customer's
    // invoice then takes the freed number. The restored invoice saved again with its account must
    // get a movement of its own, never write over the other invoice's.
    void restauradoSemTesourariaDepoisDaRemocaoNuncaEscreveSobreOutro_data() { testsupport::linhasTiposBDChaves(); }
    void restauradoSemTesourariaDepoisDaRemocaoNuncaEscreveSobreOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        QVERIFY(numero > 0);

        const Movimentos::ResultadoAnulacao e = f.anula(a);
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        QVERIFY2(e.sAvisoTesouraria.isEmpty(), qPrintable(e.sAvisoTesouraria));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);

        // Back to "Normal" in the register, without the treasury.
        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal, QSqlDatabase());
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        QCOMPARE(m.sAvisoTesouraria, Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::MovimentoApagado));
        QCOMPARE(f.numero(a), qint64(0));

        // The company opened again with the treasury: nothing pending.
        OVINTRA_VERIFICA(f.abreSemPendentes());

        // Another customer's invoice takes the number freed.
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaOutraFactura(b, QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        // The restored invoice loaded again and saved with its account, as the editor does.
        f.recarrega(a);
        OVINTRA_VERIFICA(f.gravaECompleta(a));

        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 QStringLiteral("da segunda"));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 2);
        QVERIFY(f.numero(a) != numero);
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
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());

        QString dito;
        if (recibo) {
            Recibos::ReciboAGravar r;
            OVINTRA_VERIFICA(f.recibo(r));
            OVINTRA_VERIFICA(f.recusaLigacao());
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            OVINTRA_VERIFICA(g);
            dito = g.sAvisoTesouraria;
        } else {
            // Saved with its account; its treasury write left for the opening.
            Movimentos::DocumentoMovimento d;
            OVINTRA_VERIFICA(f.gravaFactura(d));
            OVINTRA_VERIFICA(f.recusaLigacao());
            const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
            OVINTRA_VERIFICA(pendentes);
            QCOMPARE(pendentes->size(), 1);
            dito = Movimentos::textoTesourariasPendentes(*pendentes);
        }
        OVINTRA_EXECUTA(f.db, QStringLiteral("DROP TRIGGER morre"));
        // The movement is in the treasury, and the write still pending in the company.
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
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
    void restauradoSemTesourariaComRemocaoPendenteGuardaMovimento_data() { testsupport::linhasTiposBDChaves(); }
    void restauradoSemTesourariaComRemocaoPendenteGuardaMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        QVERIFY(numero > 0);
        OVINTRA_VERIFICA(f.recusa(f.tes, QStringLiteral("DELETE ON movs")));
        const Movimentos::ResultadoAnulacao e = f.anula(a);
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        OVINTRA_EXECUTA(f.tes, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        normalSemTesourariaRecusado(f.db, a.vChave, guid);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.codUtil = 1;
        p.bChavesGuid = guid;
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(f.db, f.tes, p, [] { return true; });
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        QCOMPARE(f.numero(a), qint64(0));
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
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        QVERIFY(numero > 0);
        OVINTRA_VERIFICA(f.recusa(f.tes, QStringLiteral("DELETE ON movs")));
        f.recarrega(a);
        a.cabecalho.iConta = 0;
        OVINTRA_VERIFICA(f.grava(a));
        QVERIFY(!Movimentos::completaTesourariaPendente(f.db, f.tes, a.vChave));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(pendentes->size(), 1);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QVERIFY2(!dito.contains(QString::fromUtf8("ainda não foram gravados")), qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("Serão gravados")), qPrintable(dito));
    }

    // An invoice with its movement saved again with its account, its treasury write left pending
    // (naming the movement's number), then cancelled by the older version, which removed the linked
    // movement at once and left the pending save as it was; another customer's invoice then takes
    // the freed number. Opening the company must not remove the other invoice's movement.
    void pendenteDaVersaoAnteriorNuncaApagaOutro_data() { testsupport::linhasTiposBDChaves(); }
    void pendenteDaVersaoAnteriorNuncaApagaOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        QVERIFY(numero > 0);

        // Saved again; its treasury write not carried out yet.
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        OVINTRA_VERIFICA(f.grava(a));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        // The older version's cancellation: the header marked, the linked movement removed.
        OVINTRA_EXECUTA(f.db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                  .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});
        OVINTRA_VERIFICA(Movimentos::apagaMovimentoTesouraria(f.tes, numero));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaOutraFactura(b, QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 QStringLiteral("da segunda"));
        QCOMPARE(f.numero(b), numero);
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
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        // The lines' articles, which the import asks the company to have.
        for (const char* art : {"A1", "B2", "C3"})
            testsupport::gravaArtigo(f.db, testsupport::artigo(QString::fromLatin1(art), QString::fromLatin1(art)));
        Movimentos::DocumentoMovimento a;
        std::optional<Recibos::ReciboAGravar> r;
        if (recibo) {
            // The invoice paid in by a receipt into account 10.
            defineCliente(f.db);
            preparaFactura(a);
            OVINTRA_VERIFICA(f.grava(a));
            const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(f.db, QStringLiteral("CLI"), 1);
            OVINTRA_VERIFICA(itens);
            QCOMPARE(itens->size(), 1);
            r = testerec::recibo(1, {Recibos::linhaDeItem(itens->first())});
            r->sNome = QStringLiteral("Cliente 1");
            r->bChavesGuid = guid;
            r->tesouraria = {10, 1, 5, QStringLiteral("112233"), testerec::kData, 0};
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, *r);
            OVINTRA_VERIFICA(g);
            QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
        } else {
            const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("da primeira"));
            OVINTRA_VERIFICA(n);
            QVERIFY(*n > 0);
        }
        const qint64 numero = conta(f.tes, QStringLiteral("SELECT MAX(NumMov) FROM movs"));
        QVERIFY(numero > 0);

        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("troca.xml"));
        const ExportacaoDados::ContextoImportacao ctx = testetroca::contexto(f.empresa);
        OVINTRA_VERIFICA(ExportacaoDados::exporta(f.db, caminho, ctx.iCodUtil));
        // Another company's treasury, as it stands: the number free.
        testetroca::esvazia(f.db);
        OVINTRA_EXECUTA(f.tes, QStringLiteral("DELETE FROM abates"));
        OVINTRA_EXECUTA(f.tes, QStringLiteral("DELETE FROM movs"));
        OVINTRA_VERIFICA(ExportacaoDados::importa(f.db, caminho, ctx));
        // Its treasury link is the one a new document's save stores before any treasury write (a
        // receipt's 0, a document's Null), never the file's number; the same file again is still
        // the document the company has.
        const int tipoDoc = recibo ? testerec::kRecibo : kFactura;
        const QString numeroDoc = recibo ? r->sNumero : a.cabecalho.sNumero;
        const QVariant chave = valor(f.db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                                     {tipoDoc, numeroDoc});
        QVERIFY(!chave.isNull());
        const QVariant ligacao = dorsacab(f.db, chave);
        if (recibo)
            QVERIFY2(!ligacao.isNull() && ligacao.toLongLong() == 0, qPrintable(ligacao.toString()));
        else
            QVERIFY2(ligacao.isNull(), qPrintable(ligacao.toString()));
        const ResultadoDe<ExportacaoDados::Contagem> outraVez = ExportacaoDados::importa(f.db, caminho, ctx);
        QVERIFY(outraVez.recusado());
        QVERIFY2(outraVez.texto().contains(QString::fromUtf8("A empresa já tem documentos")), qPrintable(outraVez.texto()));

        // Another customer's invoice paid in takes the number.
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaOutraFactura(b, QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        // The imported document cancelled.
        if (recibo) {
            Recibos::PedidoEliminacao p = testerec::eliminacaoDe(*r);
            p.vChave = chave;
            const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(f.db, f.tes, p, [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
        } else {
            Movimentos::PedidoAnulacao p = anulacaoDe(a);
            p.vChave = chave;
            const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(f.db, f.tes, p, [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
        }
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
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
        ComTesouraria f(QStringLiteral("mariadb"), guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        QVERIFY(numero > 0);
        OVINTRA_VERIFICA(f.recusa(f.tes, QStringLiteral("DELETE ON movs")));
        if (anulado) {
            const Movimentos::ResultadoAnulacao e = f.anula(a);
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
        } else {
            f.recarrega(a);
            a.cabecalho.iConta = 0;
            OVINTRA_VERIFICA(f.grava(a));
        }
        OVINTRA_EXECUTA(f.tes, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        QVERIFY(f.perdeResposta(f.db));
        const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        QCOMPARE(f.proxy->perdidas(), 1);
        OVINTRA_VERIFICA(pendentes);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        // Both ends are stored (read on the connection opened again).
        f.db.close();
        QVERIFY(f.db.open());
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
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
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        QVERIFY(*n > 0);
        QString aviso;
        if (registo) {
            const Manutencao::ResultadoSituacao m = marcaSemTesouraria(f.db, a.vChave, Regras::valorMarca(Regras::EstadoDocumento::Anulado), false);
            OVINTRA_VERIFICA(m);
            QVERIFY(m.bMudado);
            aviso = m.sAvisoTesouraria;
        } else {
            const Movimentos::ResultadoAnulacao e = f.anula(a, QSqlDatabase());
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            aviso = e.sAvisoTesouraria;
        }
        // Told at the cancellation, and carried out at the next opening with the treasury.
        QVERIFY2(aviso.contains(QString::fromUtf8("Será apagado quando a empresa for aberta de novo")), qPrintable(aviso));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
    }

    // Two desks completing the same pending removal of a cancelled receipt's movement: the
    // other desk's removal lands once this desk has read its pending removal, and another
    // document then takes the freed number (played here by recording the other desk's mark at
    // that step; the movement left under the number stands for the other document's). This desk
    // must not remove it, and its pending removal ends.
    void remocaoConcorrenteNuncaApagaOutro_data() { testsupport::linhasTiposBDChaves(); }
    void remocaoConcorrenteNuncaApagaOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Recibos::ReciboAGravar r;
        OVINTRA_VERIFICA(f.recibo(r));
        const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
        OVINTRA_VERIFICA(g);
        QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
        const qint64 numero = g.iMovimento;
        QVERIFY(numero > 0);
        QVERIFY(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM abates WHERE NumMov = ?"), {numero}) > 0);

        // Cancelled while the treasury refuses the removal: it stays pending.
        OVINTRA_VERIFICA(f.recusa(f.tes, QStringLiteral("DELETE ON movs")));
        const Recibos::ResultadoEliminacao e = f.eliminaRecibo(r);
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        OVINTRA_EXECUTA(f.tes, QStringLiteral("DROP TRIGGER morre"));
        const QString origem = valor(f.db, QStringLiteral("SELECT ORIGEM FROM tesourariapend")).toString();
        QVERIFY(!origem.isEmpty());

        // The other desk's removal, done as this one starts its own (its mark recorded once this
        // desk has read its pending removal, before it takes the document's lock).
        {
            testetesouraria::AccaoNoPasso outra(Movimentos::PassoTesouraria::PendenteLido, [&](const QVariant&) {
                QVERIFY(testsupport::executa(f.tes, QStringLiteral("DELETE FROM origemmovs WHERE Origem = ?"), {origem}));
                QVERIFY(testsupport::executa(f.tes, QStringLiteral("INSERT INTO origemmovs (Origem, NumMov) VALUES (?, ?)"),
                                             {origem, -numero}));
            });
            OVINTRA_VERIFICA(f.abreSemPendentes());
        }
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstAnulacaoTesouraria)

} // namespace tst_anulacaotesouraria
#include "tst_anulacaotesouraria.moc"
