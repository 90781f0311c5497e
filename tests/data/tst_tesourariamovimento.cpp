// The treasury movement of a document saved in the editor, on a fixture treasury database: a
// sale's payment creates its movement, a later save rewrites it in place and a save without an
// account removes it; the movement's type by kind of document; a movement gone from the
// treasury written again under its number; failures told, with nothing left half-linked. On
// SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "GravacaoMovimentoTeste.h"
#include "RecibosTeste.h"
#include "TesourariaTeste.h"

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
using namespace testetesouraria;
using testsupport::conta;
using testsupport::valor;

namespace {

// A table of cases: the columns "tipo" and coluna and, with chaves, "guid"; a row per kind, per
// case (its value and name, in the order given) and, with chaves, per key form (number keys,
// GUID keys), named "kind/case[/key form]".
void linhasCasos(const char* coluna, std::initializer_list<std::pair<bool, const char*>> casos, bool chaves)
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>(coluna);
    if (chaves)
        QTest::addColumn<bool>("guid");
    for (const QString& t : testsupport::tiposBD())
        for (const auto& [caso, nome] : casos) {
            const QString linha = t + QLatin1Char('/') + QString::fromUtf8(nome);
            if (!chaves) {
                QTest::newRow(qPrintable(linha)) << t << caso;
                continue;
            }
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(linha + QLatin1Char('/') + (guid ? QStringLiteral("guid") : QString::fromUtf8("números"))))
                    << t << caso << guid;
        }
}

} // namespace

class TstTesourariaMovimento : public QObject {
    Q_OBJECT
private slots:
    void causaDaFalha_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("outrosPostos");
        QTest::newRow("1213, bloqueio mútuo") << QStringLiteral("1213") << QStringLiteral("Deadlock found") << true;
        QTest::newRow("1047, nó a preparar-se") << QStringLiteral("1047") << QStringLiteral("WSREP has not yet prepared node for application use") << false;
    }
    // The cause of a treasury write's failure a lock conflict gives names other desks; one a
    // server not ready yet gives (MariaDB 1047, a cluster node joining) names the server, never
    // other desks, and never says that nothing was stored.
    void causaDaFalha()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        QFETCH(bool, outrosPostos);
        const Resultado r = Resultado::falha(texto, QStringLiteral("QMYSQL"), codigo, Resultado::Tipo::Conflito);
        const QString causa = Movimentos::causaFalha(r);
        QCOMPARE(causa.contains(QStringLiteral("Outros postos")), outrosPostos);
        QCOMPARE(causa.contains(QString::fromUtf8("ainda não está pronto")), !outrosPostos);
        QVERIFY2(!causa.contains(QStringLiteral("Nada foi gravado")) && !causa.contains(QStringLiteral("WSREP")), qPrintable(causa));
    }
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
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        if (maior > 0)
            OVINTRA_EXECUTA(f.tes, QStringLiteral("INSERT INTO movs (NumMov, Conta, Valor) VALUES (?, 10, 1)"), {maior});
        Movimentos::DocumentoMovimento d;
        f.venda(d);
        QVERIFY(dorsacab(f.db, d.vChave).isNull());

        const ResultadoDe<qint64> n = Movimentos::gravaTesourariaDocumento(f.db, f.tes, d);
        OVINTRA_VERIFICA(n);
        const qint64 numero = maior + 1;
        QCOMPARE(*n, numero);
        QCOMPARE(dorsacab(f.db, d.vChave).toLongLong(), numero);
        auto m = testsupport::consulta(f.tes,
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
        OVINTRA_EXECUTA(f.tes, QStringLiteral("UPDATE movs SET Situa = 1 WHERE NumMov = ?"), {numero});
        d.vDorsa = *n;
        auto linhas = tresLinhas();
        linhas.erase(linhas.begin() + 2);
        d.linhas().defineLinhas(std::move(linhas));
        d.cabecalho.iConta = 10;
        d.cabecalho.iSubCategoria = 0;
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(f.db, d, contexto()));
        const ResultadoDe<qint64> n2 = Movimentos::gravaTesourariaDocumento(f.db, f.tes, d);
        OVINTRA_VERIFICA(n2);
        QCOMPARE(*n2, numero);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), maior > 0 ? 2 : 1);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Conta FROM movs WHERE NumMov = ?"), {numero}).toInt(), 10);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT SubCateg FROM movs WHERE NumMov = ?"), {numero}).toInt(), 0);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Situa FROM movs WHERE NumMov = ?"), {numero}).toInt(), 1);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = ?"), {numero}).toDouble(), 31.37);
        QCOMPARE(dorsacab(f.db, d.vChave).toLongLong(), numero);

        // No account any more: the movement goes and the header forgets it.
        d.cabecalho.iConta = 0;
        const ResultadoDe<qint64> n3 = Movimentos::gravaTesourariaDocumento(f.db, f.tes, d);
        OVINTRA_VERIFICA(n3);
        QCOMPARE(*n3, 0LL);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 0);
        QCOMPARE(dorsacab(f.db, d.vChave).toInt(), 0);

        // Saved again without an account: nothing to do. With one: a new number.
        d.vDorsa = 0;
        OVINTRA_VERIFICA(Movimentos::gravaTesourariaDocumento(f.db, f.tes, d));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), maior > 0 ? 1 : 0);
        d.cabecalho.iConta = 20;
        const ResultadoDe<qint64> n4 = Movimentos::gravaTesourariaDocumento(f.db, f.tes, d);
        OVINTRA_VERIFICA(n4);
        QCOMPARE(*n4, maior + 1LL);
        QCOMPARE(dorsacab(f.db, d.vChave).toLongLong(), *n4);
    }

    // A new document saved without an account: no treasury statement runs and dorsacab is not
    // written (a treasury without movs would fail any).
    void semConta_data() { testsupport::linhasTiposBD(); }
    void semConta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        OVINTRA_EXECUTA(f.tes, QStringLiteral("DROP TABLE movs"));
        Movimentos::DocumentoMovimento d;
        f.venda(d);
        d.cabecalho.iConta = 0;
        const ResultadoDe<qint64> n = Movimentos::gravaTesourariaDocumento(f.db, f.tes, d);
        OVINTRA_VERIFICA(n);
        QCOMPARE(*n, 0LL);
        QVERIFY(dorsacab(f.db, d.vChave).isNull());
    }

    // A document linked to a movement that has gone from the treasury: written again under its
    // number, which the header keeps.
    void movimentoDesaparecido_data() { testsupport::linhasTiposBD(); }
    void movimentoDesaparecido()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento d;
        f.venda(d);
        d.vDorsa = 58;
        OVINTRA_EXECUTA(f.db, QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ?"), {58, d.vChave});
        const ResultadoDe<qint64> n = Movimentos::gravaTesourariaDocumento(f.db, f.tes, d);
        OVINTRA_VERIFICA(n);
        QCOMPARE(*n, 58LL);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = 58")).toDouble(), kTotal);
        QCOMPARE(dorsacab(f.db, d.vChave).toInt(), 58);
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
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        OVINTRA_EXECUTA(f.tes, QStringLiteral("INSERT INTO movs (NumMov, Conta, Valor) VALUES (7, 10, 1)"));

        Movimentos::DocumentoMovimento d;
        OVINTRA_VERIFICA(f.gravaFactura(d));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        const qint64 alteracoes = valor(f.db, QStringLiteral("SELECT ALTERACOES_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                                        {d.vChave}).toLongLong();

        if (movimentoFeito) {
            OVINTRA_EXECUTA(f.db, f.sqlite ? QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE OF dorsacab ON vrelcabstk "
                                                          "BEGIN SELECT RAISE(ABORT, 'morto'); END")
                                         : QStringLiteral("CREATE TRIGGER morre BEFORE UPDATE ON vrelcabstk FOR EACH ROW "
                                                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'morto'"));
            const ResultadoDe<std::optional<qint64>> cortado = Movimentos::completaTesourariaPendente(f.db, f.tes, d.vChave);
            QVERIFY(!cortado);
            OVINTRA_EXECUTA(f.db, QStringLiteral("DROP TRIGGER morre"));
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = 8")), 1);
        }
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QVERIFY(f.numero(d) == 0);

        if (aoAbrir) {
            // The treasury closed at first: the write stays pending and is told; then completed.
            const auto fechada = Movimentos::completaTesourariasPendentes(f.db, QSqlDatabase());
            OVINTRA_VERIFICA(fechada);
            QCOMPARE(fechada->size(), 1);
            QCOMPARE(fechada->first().sNumero, d.cabecalho.sNumero);
            QVERIFY(Movimentos::textoTesourariasPendentes(*fechada).contains(d.cabecalho.sNumero));
            const auto aberta = Movimentos::completaTesourariasPendentes(f.db, f.tes);
            OVINTRA_VERIFICA(aberta);
            QVERIFY(aberta->isEmpty());
        } else {
            // The document as loaded before the link (none), saved again with another account.
            d.cabecalho.iConta = 10;
            d.vDorsa = QVariant();
            const ResultadoDe<std::optional<qint64>> n = f.gravaECompleta(d);
            OVINTRA_VERIFICA(n);
            QCOMPARE(n->value_or(-1), 8LL);
        }
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov <> 7")), 1);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Conta FROM movs WHERE NumMov = 8")).toInt(), aoAbrir ? 20 : 10);
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = 8")).toDouble(), kTotal);
        QCOMPARE(dorsacab(f.db, d.vChave).toLongLong(), 8LL);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        // The link is no change of the document: the window's next save is not refused.
        if (aoAbrir)
            QCOMPARE(valor(f.db, QStringLiteral("SELECT ALTERACOES_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave})
                         .toLongLong(),
                     alteracoes);
        // Completed again: nothing pending, nothing written.
        const ResultadoDe<std::optional<qint64>> outra = Movimentos::completaTesourariaPendente(f.db, f.tes, d.vChave);
        OVINTRA_VERIFICA(outra);
        QVERIFY(!outra->has_value());
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 2);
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
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        // The write that refuses, armed just before it: the movement's, or the link's once the
        // movement is stored.
        QSqlDatabase recusa = movimentoFeito ? f.db : f.tes;
        QVariant chave;
        Recibos::ReciboAGravar r;
        Movimentos::DocumentoMovimento d;
        if (recibo) {
            OVINTRA_VERIFICA(f.recibo(r));
            OVINTRA_VERIFICA(f.recusaEscrita(movimentoFeito));
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            OVINTRA_VERIFICA(g);
            QVERIFY(!g.sAvisoTesouraria.isEmpty());
            chave = r.vChave;
        } else {
            OVINTRA_VERIFICA(f.gravaFactura(d));
            OVINTRA_VERIFICA(f.recusaEscrita(movimentoFeito));
            QVERIFY(!Movimentos::completaTesourariaPendente(f.db, f.tes, d.vChave));
            chave = d.vChave;
        }
        OVINTRA_EXECUTA(recusa, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), movimentoFeito ? 1 : 0);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QVERIFY(Movimentos::numeroTesouraria(dorsacab(f.db, chave)) == 0);

        // Cancelled with the treasury closed.
        if (versaoAnterior) {
            OVINTRA_EXECUTA(f.db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                      .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                            {chave});
        } else if (recibo) {
            const Recibos::ResultadoEliminacao e = f.eliminaRecibo(r, QSqlDatabase());
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
        } else {
            const Movimentos::ResultadoAnulacao a = f.anula(d, QSqlDatabase());
            OVINTRA_VERIFICA(a);
            QVERIFY(a.bAnulado);
        }

        // The company opened again with the treasury.
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(dorsacab(f.db, chave).toLongLong(), 0LL);
    }

    // A cancellation whose treasury removal is committed while the company's end of it is not
    // (the pending removal stays, still naming the movement's number), then another invoice
    // paid into the treasury, which takes the freed number: opening the company again must not
    // remove the new invoice's movement, and nothing stays pending.
    void remocaoPendenteNaoApagaOutro_data() { linhasCasos("recibo", {{false, "documento"}, {true, "recibo"}}, true); }
    void remocaoPendenteNaoApagaOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, recibo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());

        Recibos::ReciboAGravar r;
        Movimentos::DocumentoMovimento a;
        if (recibo) {
            OVINTRA_VERIFICA(f.recibo(r));
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            OVINTRA_VERIFICA(g);
            QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
        } else {
            OVINTRA_VERIFICA(f.gravaFacturaECompleta(a));
        }
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        const qint64 numero = conta(f.tes, QStringLiteral("SELECT MAX(NumMov) FROM movs"));

        // The company refuses the end of the pending removal once the treasury has removed it.
        OVINTRA_VERIFICA(f.recusa(f.db, QStringLiteral("DELETE ON tesourariapend")));
        QString aviso;
        if (recibo) {
            const Recibos::ResultadoEliminacao e = f.eliminaRecibo(r);
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
            aviso = e.sAvisoTesouraria;
        } else {
            const Movimentos::ResultadoAnulacao e = f.anula(a);
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            aviso = e.sAvisoTesouraria;
        }
        OVINTRA_EXECUTA(f.db, QStringLiteral("DROP TRIGGER morre"));
        QVERIFY(!aviso.isEmpty());
        // The movement is gone, and never said to be still there.
        QVERIFY2(!aviso.contains(QString::fromUtf8("não foi possível apagar")), qPrintable(aviso));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        // Another customer's invoice paid into the treasury takes the number freed.
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaOutraFactura(b);
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        // The company opened again: the other invoice keeps its movement.
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(f.numero(b), numero);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
    }

    // A receipt, or an invoice saved in the editor, with its movement, cancelled while the
    // treasury refuses to remove it, and the company opened again with the treasury still
    // refusing: the opening tells that the document was cancelled and its movement not removed
    // yet, never that its movement is still to be written or will be written when the document
    // is saved again.
    void remocaoRecusadaNaAbertura_data() { linhasCasos("recibo", {{false, "documento"}, {true, "recibo"}}, false); }
    void remocaoRecusadaNaAbertura()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, recibo);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        Recibos::ReciboAGravar r;
        Movimentos::DocumentoMovimento a;
        if (recibo) {
            OVINTRA_VERIFICA(f.recibo(r));
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            OVINTRA_VERIFICA(g);
        } else {
            OVINTRA_VERIFICA(f.gravaFacturaECompleta(a));
        }
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        OVINTRA_VERIFICA(f.recusa(f.tes, QStringLiteral("DELETE ON movs")));
        if (recibo) {
            const Recibos::ResultadoEliminacao e = f.eliminaRecibo(r);
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bEliminado);
            QVERIFY(!e.sAvisoTesouraria.isEmpty());
        } else {
            const Movimentos::ResultadoAnulacao e = f.anula(a);
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            QVERIFY(!e.sAvisoTesouraria.isEmpty());
        }
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(pendentes->size(), 1);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QVERIFY2(dito.contains(QStringLiteral("anulado")), qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("ainda não foram gravados")), qPrintable(dito));
        QVERIFY2(!dito.contains(QString::fromUtf8("gravado outra vez")), qPrintable(dito));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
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
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        OVINTRA_VERIFICA(f.gravaFacturaECompleta(a));
        const qint64 numero = f.numero(a);
        QVERIFY(numero > 0);
        const Movimentos::ResultadoAnulacao primeira = f.anula(a);
        OVINTRA_VERIFICA(primeira);
        QVERIFY(primeira.bAnulado);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaOutraFactura(b);
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        // Cancelled again: refused, or done, never at the other invoice's cost.
        const Movimentos::ResultadoAnulacao segunda = f.anula(a);
        QVERIFY2(segunda.recusado(), qPrintable(segunda.texto()));
        QCOMPARE(segunda.texto(), Movimentos::textoDocumentoAnulado());
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(f.numero(b), numero);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
    }

    // An invoice whose treasury write an older version left pending, cancelled by that version
    // (its header marked, its pending save left as it was), then deleted for good from the
    // recycle bin: opening the company with the treasury makes no movement for the document that
    // is gone, leaves none of the interrupted write, and nothing stays pending.
    void eliminadoDefinitivamenteComTesourariaPendente_data()
    {
        linhasCasos("movimentoFeito", {{false, "antes da tesouraria"}, {true, "depois da tesouraria"}}, true);
    }
    void eliminadoDefinitivamenteComTesourariaPendente()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, movimentoFeito);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase recusa = movimentoFeito ? f.db : f.tes;
        Movimentos::DocumentoMovimento d;
        OVINTRA_VERIFICA(f.gravaFactura(d));
        OVINTRA_VERIFICA(f.recusaEscrita(movimentoFeito));
        QVERIFY(!Movimentos::completaTesourariaPendente(f.db, f.tes, d.vChave));
        OVINTRA_EXECUTA(recusa, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), movimentoFeito ? 1 : 0);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);

        // Cancelled by the older version, then deleted for good.
        OVINTRA_EXECUTA(f.db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                  .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {d.vChave});
        Reciclagem::Pedido p;
        p.vChave = d.vChave;
        p.perfil = QStringLiteral("ADMIN");
        p.iCodUtil = 1;
        const Reciclagem::ResultadoEliminacao e = Reciclagem::elimina(
            f.db, p, [](const Prompt::Mensagem&) { return true; }, QDateTime(QDate(2024, 5, 2), QTime(10, 30)));
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}), 0);

        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
    }

    // An invoice with its movement, cancelled, then set back to "Normal" in the documents'
    // register. Its removal still pending (the treasury refused it): opening the company
    // again keeps the movement of the document that counts again, and its link. Its removal done
    // (the header keeping the number), with another customer's invoice having taken the number
    // freed: saving the restored invoice with its account never writes over the other invoice's
    // movement.
    void restauradoDepoisDeAnulado_data()
    {
        linhasCasos("pendente", {{true, "remoção pendente"}, {false, "remoção feita"}}, true);
    }
    void restauradoDepoisDeAnulado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, pendente);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        OVINTRA_VERIFICA(f.gravaFacturaECompleta(a));
        const qint64 numero = f.numero(a);
        QVERIFY(numero > 0);
        if (pendente)
            OVINTRA_VERIFICA(f.recusa(f.tes, QStringLiteral("DELETE ON movs")));
        const Movimentos::ResultadoAnulacao e = f.anula(a);
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        if (pendente)
            OVINTRA_EXECUTA(f.tes, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), pendente ? 1 : 0);

        // Back to "Normal" in the register.
        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.marca = 0;
        p.codUtil = 1;
        p.bChavesGuid = guid;
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(f.db, f.tes, p, [] { return true; });
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);

        if (pendente) {
            const auto pendentes = Movimentos::completaTesourariasPendentes(f.db, f.tes);
            OVINTRA_VERIFICA(pendentes);
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
            QCOMPARE(f.numero(a), numero);
            QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
            return;
        }
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaOutraFactura(b, QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        // The restored invoice loaded again and saved with its account, as the editor does.
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira");
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        QCOMPARE(valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 QStringLiteral("da segunda"));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 2);
    }

    // An invoice with its movement cancelled without the treasury (told, its removal left for the
    // next opening), then set back to "Normal" with the treasury: the removal is dropped, and it
    // keeps its movement and its link. Cancelled with the treasury refusing the removal, then set
    // back to "Normal" without the treasury: refused (only the treasury tells whether the movement
    // is still its own); the invoice stays cancelled and the next opening removes its movement.
    void restauradoSemTesouraria_data()
    {
        linhasCasos("anuladoSemTesouraria", {{true, "anulado sem tesouraria"}, {false, "restaurado sem tesouraria"}}, false);
    }
    void restauradoSemTesouraria()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, anuladoSemTesouraria);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento a;
        OVINTRA_VERIFICA(f.gravaFacturaECompleta(a));
        const qint64 numero = f.numero(a);
        QVERIFY(numero > 0);
        if (!anuladoSemTesouraria)
            OVINTRA_VERIFICA(f.recusa(f.tes, QStringLiteral("DELETE ON movs")));
        const Movimentos::ResultadoAnulacao e =
            f.anula(a, anuladoSemTesouraria ? QSqlDatabase() : f.tes);
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        QVERIFY2(e.sAvisoTesouraria.contains(QString::fromUtf8("Será apagado quando a empresa for aberta de novo")),
                 qPrintable(e.sAvisoTesouraria));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        if (!anuladoSemTesouraria)
            OVINTRA_EXECUTA(f.tes, QStringLiteral("DROP TRIGGER morre"));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);

        Manutencao::PedidoSituacao p;
        p.vChave = a.vChave;
        p.marca = 0;
        p.codUtil = 1;
        const Manutencao::ResultadoSituacao m =
            Manutencao::mudaSituacao(f.db, anuladoSemTesouraria ? f.tes : QSqlDatabase(), p, [] { return true; });
        if (anuladoSemTesouraria) {
            OVINTRA_VERIFICA(m);
            QVERIFY(m.bMudado);
        } else {
            QVERIFY(m.recusado());
            QVERIFY2(m.recusa->texto.contains(QString::fromUtf8("ligação à tesouraria não está aberta")),
                     qPrintable(m.recusa->texto));
        }
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), anuladoSemTesouraria ? 1 : 0);
        // A header counting again keeps the number of the movement it kept; a cancelled one whose
        // movement is removed keeps the number negated (no link, and this program's removal).
        QCOMPARE(testetesouraria::dorsacab(f.db, a.vChave).toDouble(), double(anuladoSemTesouraria ? numero : -numero));
    }

    // Failures are answered and leave no half-written link: a treasury that refuses the write
    // leaves the header as it was, the write still pending.
    void falhas_data() { testsupport::linhasTiposBD(); }
    void falhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento d;
        f.venda(d);

        const ResultadoDe<qint64> semEmpresa = Movimentos::gravaTesourariaDocumento(QSqlDatabase(), f.tes, d);
        QVERIFY(!semEmpresa);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);

        OVINTRA_EXECUTA(f.tes, QStringLiteral("DROP TABLE movs"));
        const ResultadoDe<qint64> semMovs = Movimentos::gravaTesourariaDocumento(f.db, f.tes, d);
        QVERIFY(!semMovs);
        QVERIFY(!semMovs.texto().isEmpty());
        QVERIFY(dorsacab(f.db, d.vChave).isNull());
        const QString aviso = Movimentos::textoFalhaTesouraria(d.cabecalho.sNumero, semMovs);
        QVERIFY(aviso.contains(d.cabecalho.sNumero));
        QVERIFY(aviso.contains(semMovs.texto()));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaMovimento)

} // namespace tst_tesourariamovimento
#include "tst_tesourariamovimento.moc"
