// The treasury movement of a document saved in the editor, on a fixture treasury database: a
// sale's payment creates its movement, a later save rewrites it in place and a save without an
// account removes it; the movement's type by kind of document; a movement gone from the
// treasury written again under its number; failures told, with nothing left half-linked. On
// SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "GravacaoMovimentoTeste.h"
#include "RecibosTeste.h"

#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/Reciclagem.h"
#include "data/recibos/RecibosGuardados.h"
#include "data/regras/EstadoDocumento.h"
#include "data/documentos/TesourariaMovimento.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

namespace tst_tesourariamovimento {

using namespace testegravacao;
using testsupport::conta;
using testsupport::valor;

namespace {

Movimentos::ContextoGravacao contexto()
{
    Movimentos::ContextoGravacao c;
    c.iCodUtil = 1;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    return c;
}

// A sale to customer 1 paid into account 20 ("Conta ordem"), category 1, sub-category 5,
// cheque 998877, saved through the editor's save.
void gravaVenda(QSqlDatabase db, Movimentos::DocumentoMovimento& d)
{
    preparaFactura(d);
    d.cabecalho.iBanco = 2;
    d.cabecalho.iConta = 20;
    d.cabecalho.iCategoria = 1;
    d.cabecalho.iSubCategoria = 5;
    d.cabecalho.sNumCheque = QStringLiteral("998877");
    d.cabecalho.sObs = QStringLiteral("Pago pelo O'Neil");
    const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, contexto());
    if (!r)
        QTest::qFail(qPrintable(QStringLiteral("save: ") + r.texto()), __FILE__, __LINE__);
}

QVariant dorsacab(QSqlDatabase db, const QVariant& chave)
{
    return valor(db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave});
}

} // namespace

class TstTesourariaMovimento : public QObject {
    Q_OBJECT
private slots:
    // The first save with an account creates the movement (the highest number plus one) with
    // the document's values; a later save rewrites it in place under the same number, keeping
    // the treasury's reconciliation; a save without an account removes it and sets the link to
    // 0; a save with an account after that gives it a new number.
    void criaReescreveRemove_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("maior");     // highest NumMov already in the treasury (0: none)
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/vazia"))) << t << 0;
            QTest::newRow(qPrintable(t + QStringLiteral("/57"))) << t << 57;
        }
    }
    void criaReescreveRemove()
    {
        QFETCH(QString, tipo);
        QFETCH(int, maior);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        if (maior > 0)
            OVINTRA_EXECUTA(tes, QStringLiteral("INSERT INTO movs (NumMov, Conta, Valor) VALUES (?, 10, 1)"), {maior});
        defineCliente(db);
        Movimentos::DocumentoMovimento d;
        gravaVenda(db, d);
        QVERIFY(dorsacab(db, d.vChave).isNull());

        const ResultadoDe<qint64> n = Movimentos::gravaTesourariaDocumento(db, tes, d);
        OVINTRA_VERIFICA(n);
        const qint64 numero = maior + 1;
        QCOMPARE(*n, numero);
        QCOMPARE(dorsacab(db, d.vChave).toLongLong(), numero);
        auto m = testsupport::consulta(tes,
                                       QStringLiteral("SELECT Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, Valor, "
                                                      "Tipo, Categ, SubCateg, Obs, NumMovO, ContaO, ContaD, DocPago, BanDes "
                                                      "FROM movs WHERE NumMov = ?"),
                                       {numero});
        OVINTRA_VERIFICA(m);
        QVERIFY(m->next());
        QCOMPARE(m->value(0).toInt(), 20);
        QCOMPARE(m->value(1).toString(), QStringLiteral("998877"));
        QCOMPARE(m->value(2).toDate(), kData);
        QCOMPARE(m->value(3).toString(), QStringLiteral("CLI"));
        QCOMPARE(m->value(4).toInt(), 1);
        QCOMPARE(m->value(5).toString(), QStringLiteral("Cliente 1"));
        QCOMPARE(m->value(6).toInt(), 0);
        QCOMPARE(m->value(7).toDate(), kData);
        QCOMPARE(m->value(8).toDouble(), kTotal);
        QCOMPARE(m->value(9).toInt(), 2);
        QCOMPARE(m->value(10).toInt(), 1);
        QCOMPARE(m->value(11).toInt(), 5);
        QCOMPARE(m->value(12).toString(), QStringLiteral("Pago pelo O'Neil"));
        for (int c = 13; c <= 15; ++c)
            QCOMPARE(m->value(c).toInt(), 0);
        QCOMPARE(m->value(16).toString(), QString());
        QCOMPARE(m->value(17).toInt(), 0);

        // Reconciled in the treasury, then the document is saved again with one line less, into
        // another account and without a sub-category.
        OVINTRA_EXECUTA(tes, QStringLiteral("UPDATE movs SET Situa = 1 WHERE NumMov = ?"), {numero});
        d.vDorsa = *n;
        auto linhas = tresLinhas();
        linhas.erase(linhas.begin() + 2);
        d.linhas().defineLinhas(std::move(linhas));
        d.cabecalho.iConta = 10;
        d.cabecalho.iSubCategoria = 0;
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(db, d, contexto()));
        const ResultadoDe<qint64> n2 = Movimentos::gravaTesourariaDocumento(db, tes, d);
        OVINTRA_VERIFICA(n2);
        QCOMPARE(*n2, numero);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), maior > 0 ? 2 : 1);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Conta FROM movs WHERE NumMov = ?"), {numero}).toInt(), 10);
        QCOMPARE(valor(tes, QStringLiteral("SELECT SubCateg FROM movs WHERE NumMov = ?"), {numero}).toInt(), 0);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Situa FROM movs WHERE NumMov = ?"), {numero}).toInt(), 1);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = ?"), {numero}).toDouble(), 31.37);
        QCOMPARE(dorsacab(db, d.vChave).toLongLong(), numero);

        // No account any more: the movement goes and the header forgets it.
        d.cabecalho.iConta = 0;
        const ResultadoDe<qint64> n3 = Movimentos::gravaTesourariaDocumento(db, tes, d);
        OVINTRA_VERIFICA(n3);
        QCOMPARE(*n3, 0LL);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 0);
        QCOMPARE(dorsacab(db, d.vChave).toInt(), 0);

        // Saved again without an account: nothing to do. With one: a new number.
        d.vDorsa = 0;
        OVINTRA_VERIFICA(Movimentos::gravaTesourariaDocumento(db, tes, d));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), maior > 0 ? 1 : 0);
        d.cabecalho.iConta = 20;
        const ResultadoDe<qint64> n4 = Movimentos::gravaTesourariaDocumento(db, tes, d);
        OVINTRA_VERIFICA(n4);
        QCOMPARE(*n4, maior + 1LL);
        QCOMPARE(dorsacab(db, d.vChave).toLongLong(), *n4);
    }

    // A new document saved without an account: no treasury statement runs and dorsacab is not
    // written (a treasury without movs would fail any).
    void semConta_data() { testsupport::linhasTiposBD(); }
    void semConta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TABLE movs"));
        defineCliente(db);
        Movimentos::DocumentoMovimento d;
        gravaVenda(db, d);
        d.cabecalho.iConta = 0;
        const ResultadoDe<qint64> n = Movimentos::gravaTesourariaDocumento(db, tes, d);
        OVINTRA_VERIFICA(n);
        QCOMPARE(*n, 0LL);
        QVERIFY(dorsacab(db, d.vChave).isNull());
    }

    // A document linked to a movement that has gone from the treasury: written again under its
    // number, which the header keeps.
    void movimentoDesaparecido_data() { testsupport::linhasTiposBD(); }
    void movimentoDesaparecido()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        defineCliente(db);
        Movimentos::DocumentoMovimento d;
        gravaVenda(db, d);
        d.vDorsa = 58;
        const ResultadoDe<qint64> n = Movimentos::gravaTesourariaDocumento(db, tes, d);
        OVINTRA_VERIFICA(n);
        QCOMPARE(*n, 58LL);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = 58")).toDouble(), kTotal);
        QCOMPARE(dorsacab(db, d.vChave).toInt(), 58);
    }

    // The movement's type: 2 for a sale, 3 for every other kind; no account, no movement.
    void tipoPorEspecie_data()
    {
        QTest::addColumn<int>("especie");
        QTest::addColumn<int>("tipoMov");
        QTest::newRow("venda") << 1 << 2;
        QTest::newRow("compra") << 2 << 3;
        QTest::newRow("entrada") << 3 << 3;
        QTest::newRow("transferencia") << 5 << 3;
    }
    void tipoPorEspecie()
    {
        QFETCH(int, especie);
        QFETCH(int, tipoMov);
        Movimentos::DocumentoMovimento d;
        d.iTipoMov = especie;
        d.cabecalho.iConta = 10;
        d.totais.dblTotal = 12.345;
        const std::optional<Movimentos::MovimentoTesourariaAGravar> m = Movimentos::movimentoDoDocumento(d);
        QVERIFY(m);
        QCOMPARE(m->iTipo, tipoMov);
        QCOMPARE(m->dblValor, 12.35);
        QCOMPARE(m->iCategoria, 0LL);
        d.cabecalho.iConta = 0;
        QVERIFY(!Movimentos::movimentoDoDocumento(d));
    }

    // The program stopped between the two databases: after the company commit (the treasury
    // write recorded, not made) or after the treasury commit (the movement made, the header not
    // linked: the company refuses the link, as if the program had died there). Saving the
    // document again, as loaded before the link, leaves exactly one movement, with the new
    // values, linked from the header; opening the company completes a pending write alone.
    void cortadoEntreBases_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("movimentoFeito");   // the treasury commit went through
        QTest::addColumn<bool>("aoAbrir");          // completed by the company's opening
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/antes da tesouraria/nova gravação"))) << t << false << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/depois da tesouraria/nova gravação"))) << t << true << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/antes da tesouraria/abertura"))) << t << false << true;
            QTest::newRow(qPrintable(t + QStringLiteral("/depois da tesouraria/abertura"))) << t << true << true;
        }
    }
    void cortadoEntreBases()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, movimentoFeito);
        QFETCH(bool, aoAbrir);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        OVINTRA_EXECUTA(tes, QStringLiteral("INSERT INTO movs (NumMov, Conta, Valor) VALUES (7, 10, 1)"));
        defineCliente(db);

        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        d.cabecalho.iConta = 20;
        d.cabecalho.iCategoria = 1;
        Movimentos::ContextoGravacao c = contexto();
        c.bTesouraria = true;
        const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, c);
        QVERIFY2(r && !r.recusado(), qPrintable(r.texto()));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        const qint64 alteracoes = valor(db, QStringLiteral("SELECT ALTERACOES_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                                        {d.vChave}).toLongLong();

        if (movimentoFeito) {
            const bool sqlite = tipo == QLatin1String("sqlite");
            OVINTRA_EXECUTA(db, sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE OF dorsacab ON vrelcabstk "
                                                        "BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                       : QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE ON vrelcabstk FOR EACH ROW "
                                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'"));
            const ResultadoDe<std::optional<qint64>> cortado = Movimentos::completaTesourariaPendente(db, tes, d.vChave);
            QVERIFY(!cortado);
            OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER morre"));
            QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = 8")), 1);
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QVERIFY(Movimentos::numeroTesouraria(dorsacab(db, d.vChave)) == 0);

        if (aoAbrir) {
            // The treasury closed at first: the write stays pending and is told; then completed.
            const auto fechada = Movimentos::completaTesourariasPendentes(db, QSqlDatabase());
            OVINTRA_VERIFICA(fechada);
            QCOMPARE(fechada->size(), 1);
            QCOMPARE(fechada->first().sNumero, d.cabecalho.sNumero);
            QVERIFY(Movimentos::textoTesourariasPendentes(*fechada).contains(d.cabecalho.sNumero));
            const auto aberta = Movimentos::completaTesourariasPendentes(db, tes);
            OVINTRA_VERIFICA(aberta);
            QVERIFY(aberta->isEmpty());
        } else {
            // The document as loaded before the link (none), saved again with another account.
            d.cabecalho.iConta = 10;
            d.vDorsa = QVariant();
            const Movimentos::ResultadoGravacaoMovimento r2 = Movimentos::gravaMovimento(db, d, c);
            QVERIFY2(r2 && !r2.recusado(), qPrintable(r2.texto()));
            const ResultadoDe<std::optional<qint64>> n = Movimentos::completaTesourariaPendente(db, tes, d.vChave);
            OVINTRA_VERIFICA(n);
            QCOMPARE(n->value_or(-1), 8LL);
        }
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov <> 7")), 1);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Conta FROM movs WHERE NumMov = 8")).toInt(), aoAbrir ? 20 : 10);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = 8")).toDouble(), kTotal);
        QCOMPARE(dorsacab(db, d.vChave).toLongLong(), 8LL);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        // The link is no change of the document: the window's next save is not refused.
        if (aoAbrir)
            QCOMPARE(valor(db, QStringLiteral("SELECT ALTERACOES_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave})
                         .toLongLong(),
                     alteracoes);
        // Completed again: nothing pending, nothing written.
        const ResultadoDe<std::optional<qint64>> outra = Movimentos::completaTesourariaPendente(db, tes, d.vChave);
        OVINTRA_VERIFICA(outra);
        QVERIFY(!outra->has_value());
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 2);
    }

    // A receipt, or an invoice saved in the editor, whose treasury write is still pending (the
    // treasury refused the movement, or took it and the company refused the link), cancelled
    // while the treasury is closed, or the invoice cancelled by an older version (its header
    // marked, its pending write left as it was): opening the company with the treasury again
    // leaves it with no movement, none made for it and none left of the interrupted write, its
    // link as it was, and nothing pending.
    void anuladoComTesourariaPendente_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("recibo");
        QTest::addColumn<bool>("versaoAnterior");   // cancelled by an older version
        QTest::addColumn<bool>("movimentoFeito");   // the treasury commit went through
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const char* anulado : {"recibo", "documento", "documento da versão anterior"})
                for (const bool feito : {false, true})
                    for (const bool guid : {false, true})
                        QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3/%4")
                                                     .arg(t, QString::fromUtf8(anulado),
                                                          feito ? QStringLiteral("depois da tesouraria")
                                                                : QStringLiteral("antes da tesouraria"),
                                                          guid ? QStringLiteral("guid") : QString::fromUtf8("números"))))
                            << t << (qstrcmp(anulado, "recibo") == 0) << QByteArray(anulado).contains("anterior") << feito << guid;
    }
    void anuladoComTesourariaPendente()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, recibo);
        QFETCH(bool, versaoAnterior);
        QFETCH(bool, movimentoFeito);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        const bool sqlite = tipo == QLatin1String("sqlite");
        // The write that refuses, armed just before it: the movement's, or the link's once the
        // movement is stored.
        QSqlDatabase recusa = movimentoFeito ? db : tes;
        const auto arma = [&] {
            if (!movimentoFeito)
                OVINTRA_EXECUTA(tes, sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE INSERT ON movs "
                                                             "BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                            : QStringLiteral("CREATE TRIGGER morre BEFORE INSERT ON movs FOR EACH ROW "
                                                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'"));
            else
                OVINTRA_EXECUTA(db, sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE OF dorsacab ON vrelcabstk "
                                                            "WHEN NEW.dorsacab IS NOT OLD.dorsacab "
                                                            "BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                           : QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE ON vrelcabstk FOR EACH ROW "
                                                            "IF NOT (NEW.dorsacab <=> OLD.dorsacab) THEN "
                                                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'; END IF"));
        };
        QVariant chave;
        Recibos::ReciboAGravar r;
        Movimentos::DocumentoMovimento d;
        if (recibo) {
            std::optional<Recibos::ReciboAGravar> daFactura = testerec::reciboComTesouraria(db, guid);
            QVERIFY(daFactura);
            r = *daFactura;
            arma();
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
            OVINTRA_VERIFICA(g);
            QVERIFY(!g.sAvisoTesouraria.isEmpty());
            chave = r.vChave;
        } else {
            defineCliente(db);
            preparaFactura(d);
            d.cabecalho.iConta = 20;
            d.cabecalho.iCategoria = 1;
            Movimentos::ContextoGravacao c = contexto();
            c.bChavesGuid = guid;
            c.bTesouraria = true;
            const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, d, c);
            QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
            arma();
            QVERIFY(!Movimentos::completaTesourariaPendente(db, tes, d.vChave));
            chave = d.vChave;
        }
        OVINTRA_EXECUTA(recusa, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), movimentoFeito ? 1 : 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QVERIFY(Movimentos::numeroTesouraria(dorsacab(db, chave)) == 0);

        // Cancelled with the treasury closed.
        if (versaoAnterior) {
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                    .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                            {chave});
        } else if (recibo) {
            const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, QSqlDatabase(), testerec::eliminacaoDe(r), [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
        } else {
            const Movimentos::ResultadoAnulacao a = Movimentos::anulaMovimento(db, QSqlDatabase(), anulacaoDe(d), [] { return true; });
            OVINTRA_VERIFICA(a);
            QVERIFY(a.bAnulado);
        }

        // The company opened again with the treasury.
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(dorsacab(db, chave).toLongLong(), 0LL);
    }

    // A cancellation whose treasury removal is committed while the company's end of it is not
    // (the pending removal stays, still naming the movement's number), then another invoice
    // paid into the treasury, which takes the freed number: opening the company again must not
    // remove the new invoice's movement, and nothing stays pending.
    void remocaoPendenteNaoApagaOutro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("recibo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool recibo : {false, true})
                for (const bool guid : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3")
                                                 .arg(t, recibo ? QStringLiteral("recibo") : QStringLiteral("documento"),
                                                      guid ? QStringLiteral("guid") : QString::fromUtf8("números"))))
                        << t << recibo << guid;
    }
    void remocaoPendenteNaoApagaOutro()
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
        Movimentos::ContextoGravacao c = contexto();
        c.bChavesGuid = guid;
        c.bTesouraria = true;

        Recibos::ReciboAGravar r;
        Movimentos::DocumentoMovimento a;
        if (recibo) {
            std::optional<Recibos::ReciboAGravar> daFactura = testerec::reciboComTesouraria(db, guid);
            QVERIFY(daFactura);
            r = *daFactura;
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
            OVINTRA_VERIFICA(g);
            QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
        } else {
            defineCliente(db);
            preparaFactura(a);
            a.cabecalho.iConta = 20;
            a.cabecalho.iCategoria = 1;
            const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, c);
            QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
            OVINTRA_VERIFICA(Movimentos::completaTesourariaPendente(db, tes, a.vChave));
        }
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        const qint64 numero = conta(tes, QStringLiteral("SELECT MAX(NumMov) FROM movs"));

        // The company refuses the end of the pending removal once the treasury has removed it.
        OVINTRA_EXECUTA(db, sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON tesourariapend "
                                                    "BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                   : QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON tesourariapend FOR EACH ROW "
                                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'"));
        QString aviso;
        if (recibo) {
            const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, tes, testerec::eliminacaoDe(r), [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
            aviso = e.sAvisoTesouraria;
        } else {
            const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            aviso = e.sAvisoTesouraria;
        }
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER morre"));
        QVERIFY(!aviso.isEmpty());
        // The movement is gone, and never said to be still there.
        QVERIFY2(!aviso.contains(QString::fromUtf8("não foi possível apagar")), qPrintable(aviso));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        // Another customer's invoice paid into the treasury takes the number freed.
        defineCliente(db, 2);
        Movimentos::DocumentoMovimento b;
        preparaFactura(b, tresLinhas(), 2);
        b.cabecalho.sNumero = QStringLiteral("2010000002");
        b.cabecalho.iConta = 20;
        b.cabecalho.iCategoria = 1;
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, b, c);
        QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
        const ResultadoDe<std::optional<qint64>> nb = Movimentos::completaTesourariaPendente(db, tes, b.vChave);
        OVINTRA_VERIFICA(nb);
        QVERIFY(*nb);
        QCOMPARE(**nb, numero);

        // The company opened again: the other invoice keeps its movement.
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(Movimentos::numeroTesouraria(dorsacab(db, b.vChave)), numero);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
    }

    // A receipt, or an invoice saved in the editor, with its movement, cancelled while the
    // treasury refuses to remove it, and the company opened again with the treasury still
    // refusing: the opening tells that the document was cancelled and its movement not removed
    // yet, never that its movement is still to be written or will be written when the document
    // is saved again.
    void remocaoRecusadaNaAbertura_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("recibo");
        for (const QString& t : testsupport::tiposBD())
            for (const bool recibo : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(t, recibo ? QStringLiteral("recibo") : QStringLiteral("documento"))))
                    << t << recibo;
    }
    void remocaoRecusadaNaAbertura()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, recibo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::ContextoGravacao c = contexto();
        c.bTesouraria = true;
        Recibos::ReciboAGravar r;
        Movimentos::DocumentoMovimento a;
        if (recibo) {
            std::optional<Recibos::ReciboAGravar> daFactura = testerec::reciboComTesouraria(db, false);
            QVERIFY(daFactura);
            r = *daFactura;
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
            OVINTRA_VERIFICA(g);
        } else {
            defineCliente(db);
            preparaFactura(a);
            a.cabecalho.iConta = 20;
            a.cabecalho.iCategoria = 1;
            const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, c);
            QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
            OVINTRA_VERIFICA(Movimentos::completaTesourariaPendente(db, tes, a.vChave));
        }
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        OVINTRA_EXECUTA(tes, tipo == QLatin1String("sqlite")
                                 ? QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON movs BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                 : QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON movs FOR EACH ROW "
                                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'"));
        if (recibo) {
            const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, tes, testerec::eliminacaoDe(r), [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
            QVERIFY(!e.sAvisoTesouraria.isEmpty());
        } else {
            const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            QVERIFY(!e.sAvisoTesouraria.isEmpty());
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(pendentes->size(), 1);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QVERIFY2(dito.contains(QStringLiteral("anulado")), qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("ainda não foram gravados")), qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("gravado outra vez")), qPrintable(dito));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
    }

    // An invoice with its movement, cancelled (its movement removed, the header keeping its
    // number), then another customer's invoice paid into the treasury, which takes the number
    // freed, then the first invoice cancelled again (the documents' list offers it, and the
    // service takes it): the other invoice keeps its movement, and nothing stays pending.
    void anulacaoRepetidaNaoApagaOutro_data() { testsupport::linhasTiposBDChaves(); }
    void anulacaoRepetidaNaoApagaOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::ContextoGravacao c = contexto();
        c.bChavesGuid = guid;
        c.bTesouraria = true;
        defineCliente(db);
        Movimentos::DocumentoMovimento a;
        preparaFactura(a);
        a.cabecalho.iConta = 20;
        a.cabecalho.iCategoria = 1;
        const Movimentos::ResultadoGravacaoMovimento ga = Movimentos::gravaMovimento(db, a, c);
        QVERIFY2(ga && !ga.recusado(), qPrintable(ga.texto()));
        OVINTRA_VERIFICA(Movimentos::completaTesourariaPendente(db, tes, a.vChave));
        const qint64 numero = Movimentos::numeroTesouraria(dorsacab(db, a.vChave));
        QVERIFY(numero > 0);
        const Movimentos::ResultadoAnulacao primeira = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
        OVINTRA_VERIFICA(primeira);
        QVERIFY(primeira.bAnulado);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        defineCliente(db, 2);
        Movimentos::DocumentoMovimento b;
        preparaFactura(b, tresLinhas(), 2);
        b.cabecalho.sNumero = QStringLiteral("2010000002");
        b.cabecalho.iConta = 20;
        b.cabecalho.iCategoria = 1;
        const Movimentos::ResultadoGravacaoMovimento gb = Movimentos::gravaMovimento(db, b, c);
        QVERIFY2(gb && !gb.recusado(), qPrintable(gb.texto()));
        const ResultadoDe<std::optional<qint64>> nb = Movimentos::completaTesourariaPendente(db, tes, b.vChave);
        OVINTRA_VERIFICA(nb);
        QVERIFY(*nb);
        QCOMPARE(**nb, numero);

        // Cancelled again: refused, or done, never at the other invoice's cost.
        const Movimentos::ResultadoAnulacao segunda = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
        QVERIFY2(segunda.recusado(), qPrintable(segunda.texto()));
        QCOMPARE(segunda.texto(), Movimentos::textoDocumentoAnulado());
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(Movimentos::numeroTesouraria(dorsacab(db, b.vChave)), numero);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
    }

    // An invoice whose treasury write an older version left pending, cancelled by that version
    // (its header marked, its pending save left as it was), then deleted for good from the
    // recycle bin: opening the company with the treasury makes no movement for the document that
    // is gone, leaves none of the interrupted write, and nothing stays pending.
    void eliminadoDefinitivamenteComTesourariaPendente_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("movimentoFeito");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool feito : {false, true})
                for (const bool guid : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3")
                                                 .arg(t, feito ? QStringLiteral("depois da tesouraria")
                                                               : QStringLiteral("antes da tesouraria"),
                                                      guid ? QStringLiteral("guid") : QString::fromUtf8("números"))))
                        << t << feito << guid;
    }
    void eliminadoDefinitivamenteComTesourariaPendente()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, movimentoFeito);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        const bool sqlite = tipo == QLatin1String("sqlite");
        QSqlDatabase recusa = movimentoFeito ? db : tes;
        defineCliente(db);
        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        d.cabecalho.iConta = 20;
        d.cabecalho.iCategoria = 1;
        Movimentos::ContextoGravacao c = contexto();
        c.bChavesGuid = guid;
        c.bTesouraria = true;
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, d, c);
        QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
        if (!movimentoFeito)
            OVINTRA_EXECUTA(tes, sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE INSERT ON movs "
                                                         "BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                        : QStringLiteral("CREATE TRIGGER morre BEFORE INSERT ON movs FOR EACH ROW "
                                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'"));
        else
            OVINTRA_EXECUTA(db, sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE OF dorsacab ON vrelcabstk "
                                                        "WHEN NEW.dorsacab IS NOT OLD.dorsacab "
                                                        "BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                       : QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE ON vrelcabstk FOR EACH ROW "
                                                        "IF NOT (NEW.dorsacab <=> OLD.dorsacab) THEN "
                                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'; END IF"));
        QVERIFY(!Movimentos::completaTesourariaPendente(db, tes, d.vChave));
        OVINTRA_EXECUTA(recusa, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), movimentoFeito ? 1 : 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        // Cancelled by the older version, then deleted for good.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {d.vChave});
        Reciclagem::Pedido p;
        p.vChave = d.vChave;
        p.perfil = QStringLiteral("ADMIN");
        p.iCodUtil = 1;
        const Reciclagem::ResultadoEliminacao e = Reciclagem::elimina(
            db, p, [](const Prompt::Mensagem&) { return true; }, QDateTime(QDate(2024, 5, 2), QTime(10, 30)));
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}), 0);

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
    }

    // An invoice with its movement, cancelled, then set back to "Normal" in the documents'
    // register. Its removal still pending (the treasury refused it): opening the company
    // again keeps the movement of the document that counts again, and its link. Its removal done
    // (the header keeping the number), with another customer's invoice having taken the number
    // freed: saving the restored invoice with its account never writes over the other invoice's
    // movement.
    void restauradoDepoisDeAnulado_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("pendente");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (const bool pendente : {true, false})
                for (const bool guid : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3")
                                                 .arg(t, pendente ? QString::fromUtf8("remoção pendente") : QString::fromUtf8("remoção feita"),
                                                      guid ? QStringLiteral("guid") : QString::fromUtf8("números"))))
                        << t << pendente << guid;
    }
    void restauradoDepoisDeAnulado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, pendente);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::ContextoGravacao c = contexto();
        c.bChavesGuid = guid;
        c.bTesouraria = true;
        defineCliente(db);
        Movimentos::DocumentoMovimento a;
        preparaFactura(a);
        a.cabecalho.iConta = 20;
        a.cabecalho.iCategoria = 1;
        const Movimentos::ResultadoGravacaoMovimento ga = Movimentos::gravaMovimento(db, a, c);
        QVERIFY2(ga && !ga.recusado(), qPrintable(ga.texto()));
        OVINTRA_VERIFICA(Movimentos::completaTesourariaPendente(db, tes, a.vChave));
        const qint64 numero = Movimentos::numeroTesouraria(dorsacab(db, a.vChave));
        QVERIFY(numero > 0);
        if (pendente)
            OVINTRA_EXECUTA(tes, tipo == QLatin1String("sqlite")
                                     ? QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON movs BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                     : QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON movs FOR EACH ROW "
                                                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'"));
        const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacaoDe(a), [] { return true; });
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        if (pendente)
            OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), pendente ? 1 : 0);

        // Back to "Normal" in the register.
        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.marca = 0;
        p.codUtil = 1;
        p.bChavesGuid = guid;
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, tes, p, [] { return true; });
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);

        if (pendente) {
            const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
            OVINTRA_VERIFICA(pendentes);
            QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
            QCOMPARE(Movimentos::numeroTesouraria(dorsacab(db, a.vChave)), numero);
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
            return;
        }
        defineCliente(db, 2);
        Movimentos::DocumentoMovimento b;
        preparaFactura(b, tresLinhas(), 2);
        b.cabecalho.sNumero = QStringLiteral("2010000002");
        b.cabecalho.iConta = 20;
        b.cabecalho.iCategoria = 1;
        b.cabecalho.sObs = QStringLiteral("da segunda");
        const Movimentos::ResultadoGravacaoMovimento gb = Movimentos::gravaMovimento(db, b, c);
        QVERIFY2(gb && !gb.recusado(), qPrintable(gb.texto()));
        const ResultadoDe<std::optional<qint64>> nb = Movimentos::completaTesourariaPendente(db, tes, b.vChave);
        OVINTRA_VERIFICA(nb);
        QVERIFY(*nb);
        QCOMPARE(**nb, numero);

        // The restored invoice loaded again and saved with its account, as the editor does.
        a.iAlteracoes = qint64(conta(db, QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ?")
                                             .arg(QLatin1String(Esquema::kContadorCabecalho)),
                                     {a.vChave}));
        a.vDorsa = dorsacab(db, a.vChave);
        a.cabecalho.sObs = QStringLiteral("da primeira");
        const Movimentos::ResultadoGravacaoMovimento gr = Movimentos::gravaMovimento(db, a, c);
        QVERIFY2(gr && !gr.recusado(), qPrintable(gr.texto()));
        OVINTRA_VERIFICA(Movimentos::completaTesourariaPendente(db, tes, a.vChave));
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 QStringLiteral("da segunda"));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 2);
    }

    // An invoice with its movement cancelled without the treasury (the movement stays, and the
    // header's number), then set back to "Normal" with the treasury: it keeps its movement and
    // its link. Cancelled with the treasury refusing the removal, then set back to "Normal"
    // without the treasury: the removal goes on at the next opening, and the header no longer
    // names the movement, which the next save makes anew.
    void restauradoSemTesouraria_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("anuladoSemTesouraria");
        for (const QString& t : testsupport::tiposBD())
            for (const bool sem : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(t, sem ? QString::fromUtf8("anulado sem tesouraria")
                                                                             : QString::fromUtf8("restaurado sem tesouraria"))))
                    << t << sem;
    }
    void restauradoSemTesouraria()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, anuladoSemTesouraria);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        Movimentos::ContextoGravacao c = contexto();
        c.bTesouraria = true;
        defineCliente(db);
        Movimentos::DocumentoMovimento a;
        preparaFactura(a);
        a.cabecalho.iConta = 20;
        a.cabecalho.iCategoria = 1;
        const Movimentos::ResultadoGravacaoMovimento ga = Movimentos::gravaMovimento(db, a, c);
        QVERIFY2(ga && !ga.recusado(), qPrintable(ga.texto()));
        OVINTRA_VERIFICA(Movimentos::completaTesourariaPendente(db, tes, a.vChave));
        const qint64 numero = Movimentos::numeroTesouraria(dorsacab(db, a.vChave));
        QVERIFY(numero > 0);
        if (!anuladoSemTesouraria)
            OVINTRA_EXECUTA(tes, tipo == QLatin1String("sqlite")
                                     ? QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON movs BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                     : QStringLiteral("CREATE TRIGGER morre BEFORE DELETE ON movs FOR EACH ROW "
                                                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'"));
        const Movimentos::ResultadoAnulacao e =
            Movimentos::anulaMovimento(db, anuladoSemTesouraria ? QSqlDatabase() : tes, anulacaoDe(a), [] { return true; });
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        if (!anuladoSemTesouraria)
            OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);

        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.marca = 0;
        p.codUtil = 1;
        const Manutencao::ResultadoSituacao m =
            Manutencao::mudaSituacao(db, anuladoSemTesouraria ? tes : QSqlDatabase(), p, [] { return true; });
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), anuladoSemTesouraria ? 1 : 0);
        QCOMPARE(Movimentos::numeroTesouraria(dorsacab(db, a.vChave)), anuladoSemTesouraria ? numero : 0);
    }

    // Failures are answered and leave no half-written link: a treasury that refuses the write
    // leaves the header as it was, the write still pending.
    void falhas_data() { testsupport::linhasTiposBD(); }
    void falhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        defineCliente(db);
        Movimentos::DocumentoMovimento d;
        gravaVenda(db, d);

        const ResultadoDe<qint64> semEmpresa = Movimentos::gravaTesourariaDocumento(QSqlDatabase(), tes, d);
        QVERIFY(!semEmpresa);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TABLE movs"));
        const ResultadoDe<qint64> semMovs = Movimentos::gravaTesourariaDocumento(db, tes, d);
        QVERIFY(!semMovs);
        QVERIFY(!semMovs.texto().isEmpty());
        QVERIFY(dorsacab(db, d.vChave).isNull());
        const QString aviso = Movimentos::textoFalhaTesouraria(d.cabecalho.sNumero, semMovs);
        QVERIFY(aviso.contains(d.cabecalho.sNumero));
        QVERIFY(aviso.contains(semMovs.texto()));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaMovimento)

} // namespace tst_tesourariamovimento
#include "tst_tesourariamovimento.moc"
