// Stored receipts: loading them, deleting (cancelling) them and printing them, on SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "RecibosTeste.h"
#include "base/Extenso.h"
#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "data/Dialecto.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/ImpressaoLiquidacoes.h"
#include "data/recibos/RecibosGuardados.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tst_recibosguardados {

using namespace Recibos;
using testsupport::conta;
using testsupport::valor;

namespace {

// Linear search by document number; the first match wins. An empty result means the document is
// not in the pending list, which pendenteDe reads as nothing left to pay.
std::optional<ItemPendente> item(const QList<ItemPendente>& itens, const QString& numero)
{
    for (const ItemPendente& i : itens)
        if (i.id.sNumero == numero)
            return i;
    return std::nullopt;
}

// Amount still open on one document. A failed read gives -1, a value the tests do not expect, so
// it cannot pass for a settled item; a document absent from the pending list gives 0, as the
// invoice of 250 does once it is paid in full.
double pendenteDe(QSqlDatabase db, const QString& tipoTer, int cod, const QString& numero)
{
    const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, tipoTer, cod);
    if (!itens)
        return -1;
    const std::optional<ItemPendente> i = item(*itens, numero);
    return i ? i->dblPendente : 0;
}

// A stored receipt of customer cod settling part of one invoice of 100 and all of one of 250.
struct Cenario {
    // Document numbers of the invoices of 100 (f1) and 250 (f2). The tests look items up by these
    // numbers, not by key.
    QString f1, f2;
    ReciboAGravar recibo;
};

// The two invoices of customer cod (stored before any receipt with GUID keys: the invoice
// fixture numbers its keys).
Cenario facturas(QSqlDatabase db, int cod)
{
    Cenario c;
    c.f1 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", cod, 100);
    c.f2 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", cod, 250);
    return c;
}

// Saves through gravaRecibo, the same call the tests exercise, so the stored rows are what the
// program writes. The receipt comes back in c.recibo with the key it was given. With comTesouraria
// false the treasury part keeps its defaults and tes may be a closed connection. Pass feitas when
// the invoices had to be created earlier; otherwise they are created here.
Cenario guardaRecibo(QSqlDatabase db, QSqlDatabase tes, int cod, bool comTesouraria, bool guid = false,
                     std::optional<Cenario> feitas = std::nullopt)
{
    Cenario c = feitas ? *feitas : facturas(db, cod);
    const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, QStringLiteral("CLI"), cod);
    if (!itens)
        QTest::qFail(qPrintable(itens.mensagem), __FILE__, __LINE__);
    // The partly paid line: 40 received, 5 discount and 2.5 withheld leave 100 - 40 - 5 - 2.5 =
    // 52.5 open on f1, the figure the deletion tests look for. The extra 0.004 is there to be
    // rounded away on saving, and dblRegIva does not lower the open amount.
    LinhaRecibo l1 = linhaDeItem(*item(*itens, c.f1));
    l1.dblRecebido = 40.004;
    l1.dblDesconto = 5;
    l1.dblPercDesconto = 5;
    l1.retencao = 2.5;
    l1.dblRegIva = 0.93;
    // Left as linhaDeItem builds it, which receives the whole 250. The receipt total is therefore
    // 40 + 250 = 290.
    const LinhaRecibo l2 = linhaDeItem(*item(*itens, c.f2));
    c.recibo = testerec::recibo(cod, {l1, l2});
    c.recibo.sObs = QStringLiteral("Pago em mão");
    c.recibo.bChavesGuid = guid;
    // In order: account 20, category 1, subcategory 6, the cheque number and a date two days after
    // the receipt's, so that a mix-up of the two dates would show in carrega. The bank is not
    // given here; it reads back as 2.
    if (comTesouraria)
        c.recibo.tesouraria = {20, 1, 6, QStringLiteral("123456"), testerec::kData.addDays(2), 0};
    const ResultadoRecibo g = gravaRecibo(db, tes, c.recibo);
    if (!g)
        QTest::qFail(qPrintable(QStringLiteral("receipt: ") + g.mensagem), __FILE__, __LINE__);
    return c;
}

// Builds the deletion request of a window that has not been edited: the type and number on screen
// equal those it was loaded with. The cases "numero" and "tipoDoc" in recusas change one side
// only, and that difference is what gets them refused.
PedidoEliminacao pedidoDe(const ReciboAGravar& r)
{
    PedidoEliminacao p;
    p.vChave = r.vChave;
    p.iTipoDoc = r.iTipoDoc;
    p.sNumero = r.sNumero;
    p.iTipoCarregado = r.iTipoDoc;
    p.sNumeroCarregado = r.sNumero;
    return p;
}

// The "-" sends the text to standard output instead of a file. simplified() turns line breaks and
// runs of spaces into single spaces, so a phrase that wraps in the layout can still be found with
// contains(). Without pdftotext on the path the result is empty and the checks that look for text
// fail.
QString textoPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {ficheiro, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// Qt Test runs each slot once per row of its _data slot, with cleanup after each run. Every run
// builds its own company and, where needed, its own treasury, so rows do not depend on one
// another. The class is defined in a .cpp, which is why the moc output is included at the end.
class TstRecibosGuardados : public QObject {
    Q_OBJECT
private slots:
    // Closes the shared connections between runs, so that the next row opens its own company
    // instead of meeting a connection of the previous one.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A saved receipt loads with its header, its lines in order, its total and its treasury
    // movement; the cancelled mark, a deleted party, a missing currency and a manual item's
    // type without abbreviation load as the window shows them.
    void carrega_data()
    {
        // Each database type runs with both key styles, since header keys may be numbers or GUID
        // strings and every query binds them as they come.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(":numeros"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral(":guid"))) << t << true;
        }
    }
    void carrega()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1, 7.5);
        const Cenario c = guardaRecibo(db, tes, 1, true, guid);
        QVERIFY(c.recibo.vChave.isValid());
        // Guards the test itself: a GUID row must really have stored a string key, or both rows
        // would test the same numeric path.
        QCOMPARE(c.recibo.vChave.typeId() == QMetaType::QString, guid);

        // The outer result tells whether the read worked, the inner optional whether a header with
        // that key exists. Both are checked before the receipt is used.
        ResultadoDe<std::optional<ReciboGuardado>> lido = leRecibo(db, c.recibo.vChave);
        OVINTRA_VERIFICA(lido);
        QVERIFY(lido->has_value());
        const CabecalhoRecibo& h = (*lido)->cabecalho;
        QCOMPARE(h.iTipoDoc, testerec::kRecibo);
        QCOMPARE(h.sNumero, c.recibo.sNumero);
        QVERIFY(!h.bAnulado);
        QCOMPARE(h.dData, testerec::kData);
        QCOMPARE(h.sTipoTer, QStringLiteral("CLI"));
        QCOMPARE(h.lCodTer, 1);
        QCOMPARE(h.sNome, QStringLiteral("Terceiro 1"));
        QCOMPARE(h.sObs, QStringLiteral("Pago em mão"));
        // The number of the treasury movement, kept in the header; it is the only link from the
        // receipt to its row in the treasury database.
        QVERIFY(h.iMovimento > 0);
        QCOMPARE(h.sMoeda, QStringLiteral("EUR"));
        QCOMPARE(h.dblPRet, 7.5);
        const QList<LinhaRecibo>& ls = (*lido)->linhas;
        QCOMPARE(ls.size(), 2);
        QCOMPARE(ls[0].item.sNumero, c.f1);
        QCOMPARE(ls[0].item.iCdl, 1001);
        QCOMPARE(ls[0].item.dData, testerec::kData);
        QCOMPARE(ls[0].sAbreviatura.isEmpty(), false);
        // The pending amount as it stood when the receipt was made, 100, not the 52.5 that remains
        // after it. The -1 fallback makes an absent value fail instead of passing as zero.
        QCOMPARE(ls[0].pendente.value_or(-1), 100.0);
        QCOMPARE(ls[0].dblPercDesconto, 5.0);
        QCOMPARE(ls[0].dblDesconto, 5.0);
        QCOMPARE(ls[0].dblRegIva, 0.93);
        QCOMPARE(ls[0].retencao.value_or(-1), 2.5);
        // Saved as 40.004, loaded as 40.0: received amounts are kept to two decimals.
        QCOMPARE(ls[0].dblRecebido, 40.0);
        QCOMPARE(ls[1].item.sNumero, c.f2);
        // A line without withholding loads as a real 0, not as an absent value, which would show
        // here as -1.
        QCOMPARE(ls[1].retencao.value_or(-1), 0.0);
        QCOMPARE((*lido)->dblTotal, 290.0);

        // The treasury movement as the tab shows it, and reconciled once it is.
        ResultadoDe<std::optional<Movimentos::MovimentoTesouraria>> t = leTesourariaRecibo(tes, h.iMovimento);
        OVINTRA_VERIFICA(t);
        QVERIFY(t->has_value() && (*t)->existe);
        QCOMPARE((*t)->iBanco, qint64(2));
        QCOMPARE((*t)->iConta, qint64(20));
        QCOMPARE((*t)->iCategoria, qint64(1));
        QCOMPARE((*t)->iSubCategoria, qint64(6));
        QCOMPARE((*t)->sNumCheque, QStringLiteral("123456"));
        QCOMPARE((*t)->dData, testerec::kData.addDays(2));
        QVERIFY(!(*t)->bConferido);
        // Situa is changed directly in the treasury, as a reconciliation done there would, so the
        // flag has to come from a fresh read and not from the receipt.
        OVINTRA_EXECUTA(tes, QStringLiteral("UPDATE movs SET Situa = 1 WHERE NumMov = ?"), {h.iMovimento});
        t = leTesourariaRecibo(tes, h.iMovimento);
        QVERIFY((*t)->bConferido);
        // Nothing is read with the link closed, nor for a receipt without a movement.
        t = leTesourariaRecibo(QSqlDatabase(), h.iMovimento);
        OVINTRA_VERIFICA(t);
        QVERIFY(!t->has_value());
        t = leTesourariaRecibo(tes, 0);
        QVERIFY(!t->has_value());
        // A movement removed from the treasury: none (the window then chooses the blank bank).
        OVINTRA_EXECUTA(tes, QStringLiteral("DELETE FROM movs"));
        t = leTesourariaRecibo(tes, h.iMovimento);
        QVERIFY(t->has_value() && !(*t)->existe);

        // Cancelled; the party deleted; the currency gone; a line of a type without a row.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 1, MOEDA_S = 99 WHERE CHAVE_CABECALHO = ?"),
                        {c.recibo.vChave});
        // With the party row gone the name still loads, so it cannot depend on that row, while the
        // withholding percentage drops from 7.5 to 0 because it is read from the party.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelter WHERE TIPOTER = 'CLI' AND CODTER = 1"));
        // Type 77 has no row to give an abbreviation. The line must stay in the list with its code
        // and an empty abbreviation; a join that dropped it would leave one line instead of two.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET DOCPAGO_LS = 77 WHERE CAB_NUMERO = ? AND CAB_LINHA = 2"),
                        {c.recibo.vChave});
        lido = leRecibo(db, c.recibo.vChave);
        OVINTRA_VERIFICA(lido);
        QVERIFY((*lido)->cabecalho.bAnulado);
        QCOMPARE((*lido)->cabecalho.sNome, QStringLiteral("Terceiro 1"));
        QCOMPARE((*lido)->cabecalho.dblPRet, 0.0);
        QCOMPARE((*lido)->cabecalho.sMoeda, QString());
        QCOMPARE((*lido)->cabecalho.dblCambio, 1.0);
        QCOMPARE((*lido)->linhas[1].sAbreviatura, QString());
        QCOMPARE((*lido)->linhas[1].item.iCdl, 77);

        // A key no header has: nothing.
        lido = leRecibo(db, guid ? QVariant(QStringLiteral("{00000000-0000-0000-0000-000000000000}")) : QVariant(987654));
        OVINTRA_VERIFICA(lido);
        QVERIFY(!lido->has_value());
    }

    // The total adds each received amount rounded to 2 decimals.
    void totalArredondado_data() { testsupport::linhasTiposBD(); }
    void totalArredondado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Rows are inserted by hand because saving through gravaRecibo rounds each amount first,
        // and 0.005 would not reach the table. The columns left out also check that a header
        // without party, currency or movement loads.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, MARCA_S) "
                                           "VALUES (500, 7, 'X1', 0)"));
        for (int i = 1; i <= 3; ++i)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, PRECO_LS) VALUES (500, ?, 0.005)"),
                            {i});
        const ResultadoDe<std::optional<ReciboGuardado>> lido = leRecibo(db, 500);
        OVINTRA_VERIFICA(lido);
        // 0.01 three times, not round(0.015).
        QCOMPARE((*lido)->dblTotal, 0.03);
        QCOMPARE((*lido)->cabecalho.iMovimento, qint64(0));
    }

    // Deleting: the settling movements go and the items are open again, the treasury movement
    // goes with its settled-document rows, the header is cancelled and unlinked, its lines and
    // number stay; a second delete is refused.
    void elimina_data() { testsupport::linhasTiposBD(); }
    void elimina()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const Cenario c = guardaRecibo(db, tes, 1, true);
        // Read before the deletion, because afterwards the header holds this number negated and
        // the later checks need the original.
        const qint64 mov = valor(db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {c.recibo.vChave})
                               .toLongLong();
        QVERIFY(mov > 0);
        // One settled-document row per receipt line, so two for the two invoices.
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates WHERE NumMov = ?"), {mov}), 2);
        QCOMPARE(pendenteDe(db, QStringLiteral("CLI"), 1, c.f1), 52.5);
        QCOMPARE(pendenteDe(db, QStringLiteral("CLI"), 1, c.f2), 0.0);

        int perguntas = 0;
        // The callback stands for the confirmation question; returning true goes on with the
        // deletion. Counting the calls shows that it is asked exactly once.
        ResultadoEliminacao e = eliminaRecibo(db, tes, pedidoDe(c.recibo), [&] {
            ++perguntas;
            return true;
        });
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        QVERIFY(e.bFechaJanela);
        QVERIFY(e.sAvisoTesouraria.isEmpty());
        QCOMPARE(perguntas, 1);
        // The receipt's settling movements are the vrelmov rows with MV_CDL 1007. Removing them is
        // what opens the invoices again, back to 100 and 250.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1007")), 0);
        QCOMPARE(pendenteDe(db, QStringLiteral("CLI"), 1, c.f1), 100.0);
        QCOMPARE(pendenteDe(db, QStringLiteral("CLI"), 1, c.f2), 250.0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates")), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {c.recibo.vChave}).toInt(), 1);
        // Unlinked: the removed movement's number negated.
        QCOMPARE(valor(db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {c.recibo.vChave}).toLongLong(),
                 -mov);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {c.recibo.vChave}), 2);
        // The numbering counter does not go back, so the cancelled receipt keeps its number and
        // the next receipt cannot take it.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 7 AND DOC_ANO = 2024")).toLongLong(),
                 2024000001LL);

        // Already cancelled: refused before the question, and a later treasury movement that took
        // the freed number is never touched.
        OVINTRA_EXECUTA(tes, QStringLiteral("INSERT INTO movs (NumMov, Conta) VALUES (?, 10)"), {mov});
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ?"), {mov, c.recibo.vChave});
        e = eliminaRecibo(db, tes, pedidoDe(c.recibo), [&] {
            ++perguntas;
            return true;
        });
        OVINTRA_RECUSA(e, kTextoJaAnulado);
        QCOMPARE(e.recusa->titulo, kTituloProtector);
        // The window has to close because what it shows is out of date: the receipt was already
        // cancelled.
        QVERIFY(e.bFechaJanela);
        QCOMPARE(perguntas, 1);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
    }

    // A receipt follows the closing date like every other document, read inside each write:
    // a new receipt dated on or before it (also one whose previous number is dated after it,
    // which is refused before that question), a stored one re-saved (at its own date or moved
    // past the closing date) and the deletion of a stored one are refused, titled "Data fecho",
    // nothing written in either database and no question asked. Moved back, the same deletion
    // goes through.
    void dataFecho_data() { testsupport::linhasTiposBD(); }
    void dataFecho()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        Cenario c = guardaRecibo(db, tes, 1, true);
        // Marks the receipt as loaded from the database, so that the gravaRecibo calls below treat
        // it as a stored receipt being saved again and not as a new one.
        c.recibo.iTipoCarregado = c.recibo.iTipoDoc;
        c.recibo.sNumeroCarregado = c.recibo.sNumero;
        // The closing date is the receipt's own date, which tests the boundary: a document dated
        // on the closing date is already closed.
        QVERIFY(testsupport::defineDataFecho(db, testerec::kData));
        // Snapshot of everything a refused write could alter: header and line counts, the sum of
        // the settling movements, the cancelled mark, the document date and the two treasury
        // tables. It queries again at each call, so comparing two calls shows any change between
        // them. The date is included because one attempt below tries to move it.
        const auto estado = [&] {
            return QStringList{
                QString::number(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"))),
                QString::number(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk"))),
                valor(db, QStringLiteral("SELECT SUM(MV_VAL) FROM vrelmov WHERE MV_CDL = 1007")).toString(),
                valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {c.recibo.vChave}).toString(),
                valor(db, QStringLiteral("SELECT DATA_DOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {c.recibo.vChave}).toString(),
                QString::number(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs"))),
                QString::number(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates")))};
        };
        const QStringList antes = estado();
        const QString fechado = ModMain::TextoDataFecho(testerec::kData);

        // A new receipt of what is still open, dated on the closing date.
        const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        // Pays the 52.5 still open on f1, so the amounts are valid and the closing date is the
        // only ground for refusal.
        ReciboAGravar novo = testerec::recibo(1, {linhaDeItem(*item(*itens, c.f1))});
        ResultadoRecibo g = gravaRecibo(db, tes, novo);
        OVINTRA_RECUSA(g, fechado);
        QCOMPARE(g.recusa->titulo, kTituloDataFecho);
        // gravaRecibo fills in the key of a receipt it stores; a key that is still null shows that
        // the receipt was not given one.
        QVERIFY(novo.vChave.isNull());

        // Dated before the stored receipt, whose number comes just before its own: the closed
        // period is named first, the question of the previous number's date never asked.
        ReciboAGravar anterior = testerec::recibo(1, {linhaDeItem(*item(*itens, c.f1))});
        anterior.dData = testerec::kData.addDays(-10);
        // The next number with a date ten days earlier: numbers would go up while dates go down,
        // which is what normally raises the question. sNumeroProposto gets the same value, so the
        // number does not look typed over.
        anterior.sNumero = anterior.sNumeroProposto = QString::number(c.recibo.sNumero.toLongLong() + 1);
        int perguntasData = 0;
        // Counts the call and answers yes, so if the question were asked the save would go on and
        // the counter would show it.
        g = gravaRecibo(db, tes, anterior, [&perguntasData] { return ++perguntasData > 0; });
        OVINTRA_RECUSA(g, fechado);
        QCOMPARE(g.recusa->titulo, kTituloDataFecho);
        QCOMPARE(perguntasData, 0);

        // The stored receipt re-saved as it is, and moved past the closing date.
        ReciboAGravar guardado = c.recibo;
        OVINTRA_RECUSA(gravaRecibo(db, tes, guardado), fechado);
        // The new date alone would be allowed. The refusal shows that the date already stored
        // counts too, otherwise a closed receipt could be taken out of its period by changing its
        // date.
        guardado.dData = testerec::kData.addDays(5);
        OVINTRA_RECUSA(gravaRecibo(db, tes, guardado), fechado);

        // Deleted: refused before the question.
        int perguntas = 0;
        const auto pergunta = [&] {
            ++perguntas;
            return true;
        };
        ResultadoEliminacao e = eliminaRecibo(db, tes, pedidoDe(c.recibo), pergunta);
        OVINTRA_RECUSA(e, fechado);
        QCOMPARE(e.recusa->titulo, kTituloDataFecho);
        QVERIFY(!e.bEliminado);
        QCOMPARE(perguntas, 0);
        // One comparison covers all the attempts above, the four saves and the deletion; it must
        // run before the closing date is moved back.
        QCOMPARE(estado(), antes);
        QCOMPARE(pendenteDe(db, QStringLiteral("CLI"), 1, c.f1), 52.5);

        // One day earlier puts the receipt just after the closing date, so the same request that
        // was refused now passes and f1 goes from 52.5 back to 100.
        QVERIFY(testsupport::defineDataFecho(db, testerec::kData.addDays(-1)));
        e = eliminaRecibo(db, tes, pedidoDe(c.recibo), pergunta);
        OVINTRA_VERIFICA(e);
        QCOMPARE(perguntas, 1);
        QCOMPARE(pendenteDe(db, QStringLiteral("CLI"), 1, c.f1), 100.0);
    }

    // Every refusal changes nothing in either database; which ones close the window.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("fecha");
        QTest::addColumn<bool>("pergunta");
        for (const QString& t : testsupport::tiposBD()) {
            // One row per refusal: the expected text, whether the window must close, and whether
            // the question was reached. Only "nao" gets that far; the others are refused before
            // it. Its text is empty because the user's own "no" needs no message. An edited type
            // or number leaves the window open, so that the user can put it right.
            const auto linha = [&](const char* caso, const QString& texto, bool fecha, bool pergunta) {
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(caso)))
                    << t << QString::fromLatin1(caso) << texto << fecha << pergunta;
            };
            linha("nao", QString(), true, true);
            linha("permissao", kTextoSemPermissaoEliminar, true, false);
            linha("numero", kTextoAlteradoEliminar, false, false);
            linha("tipoDoc", kTextoAlteradoEliminar, false, false);
            linha("semTesouraria", kTextoSemTesouraria, true, false);
        }
    }
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, texto);
        QFETCH(bool, fecha);
        QFETCH(bool, pergunta);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const Cenario c = guardaRecibo(db, tes, 1, true);
        PedidoEliminacao p = pedidoDe(c.recibo);
        // The connection handed to the deletion is kept apart from tes, so "semTesouraria" can
        // pass a closed one while the checks at the end still read the real treasury.
        QSqlDatabase tesPedido = tes;
        if (caso == QLatin1String("permissao")) {
            // Only PermE is 1 in this row, and it is what denies user 3 the deletion: here 1 means
            // forbidden.
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (3, 0, 4, 0, 0, 1)"));
            p.iCodUtil = 3;
        } else if (caso == QLatin1String("numero")) {
            p.sNumero = QStringLiteral("99");
        } else if (caso == QLatin1String("tipoDoc")) {
            p.iTipoDoc = 14;
        } else if (caso == QLatin1String("semTesouraria")) {
            // Linked to its treasury, whose connection is not open.
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"), {tes.databaseName()});
            tesPedido = QSqlDatabase();
        }
        const int movimentos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
        bool perguntou = false;
        // Answers no, so a case that wrongly got as far as the question would still delete
        // nothing, and perguntou would show it.
        const ResultadoEliminacao e = eliminaRecibo(db, tesPedido, p, [&] {
            perguntou = true;
            return false;
        });
        OVINTRA_RECUSA(e, texto);
        QCOMPARE(e.bFechaJanela, fecha);
        QCOMPARE(perguntou, pergunta);
        QVERIFY(!e.bEliminado);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {c.recibo.vChave}).toInt(), 0);
        // Still above zero: the link to the movement was neither cleared nor negated.
        QVERIFY(valor(db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {c.recibo.vChave}).toInt() > 0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates")), 2);
    }

    // Two receipts with the same number, of two parties: deleting one leaves the other's
    // settling movements; a receipt without a treasury movement deletes with the link closed.
    void mesmoNumero_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(":numeros"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral(":guid"))) << t << true;
        }
    }
    void mesmoNumero()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 2);
        // Both customers' invoices are created before the first receipt; left to guardaRecibo,
        // those of customer 2 would come after a receipt that may already have a GUID key.
        const Cenario fa = facturas(db, 1);
        const Cenario fb = facturas(db, 2);
        const Cenario a = guardaRecibo(db, QSqlDatabase(), 1, false, guid, fa);
        Cenario b = guardaRecibo(db, QSqlDatabase(), 2, false, guid, fb);
        QCOMPARE(b.recibo.vChave.typeId() == QMetaType::QString, guid);
        // The second receipt takes the first one's number (a number typed over at the desk).
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET NRDOC_S = ? WHERE CHAVE_CABECALHO = ?"),
                        {a.recibo.sNumero, b.recibo.vChave});
        // The settling movements carry the receipt number in MV_DO, so they must be renumbered
        // with the header or the deletion would not find them.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET MV_DO = ? WHERE MV_CDL = 1007 AND MV_COD = 2"), {a.recibo.sNumero});
        // Keeps the copy in memory equal to the row; otherwise pedidoDe would send a number that
        // no longer matches the stored one.
        b.recibo.sNumero = a.recibo.sNumero;
        // Two receipts with two lines each now share one number. Only the party, MV_COD, tells
        // their movements apart, so a deletion by type and number alone would remove all four.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1007 AND MV_DO = ?"), {a.recibo.sNumero}), 4);

        const ResultadoEliminacao e = eliminaRecibo(db, QSqlDatabase(), pedidoDe(b.recibo), [] { return true; });
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1007 AND MV_COD = 1")), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1007 AND MV_COD = 2")), 0);
        QCOMPARE(pendenteDe(db, QStringLiteral("CLI"), 1, a.f2), 0.0);
        QCOMPARE(pendenteDe(db, QStringLiteral("CLI"), 2, b.f2), 250.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.recibo.vChave}).toInt(), 0);
    }

    // The treasury movement cannot be removed after the commit: the receipt is cancelled and
    // the user is told which movement stayed.
    void tesourariaFalha_data() { testsupport::linhasTiposBD(); }
    void tesourariaFalha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const Cenario c = guardaRecibo(db, tes, 1, true);
        // Without this table the removal of the treasury movement fails, while the receipt's own
        // database is untouched and its commit succeeds.
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TABLE abates"));
        const ResultadoEliminacao e = eliminaRecibo(db, tes, pedidoDe(c.recibo), [] { return true; });
        // The result counts as a success, because the cancellation is already committed and cannot
        // be taken back; the failure travels only in sAvisoTesouraria, which the caller has to
        // show.
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        QVERIFY(e.sAvisoTesouraria.contains(QStringLiteral("movimento nº")));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {c.recibo.vChave}).toInt(), 1);
    }

    // The connection lost at the deletion's COMMIT, its answer never heard (the server out of
    // reach after it): the desk is told that it is not known whether the deletion was stored,
    // never that nothing was.
    void confirmacaoPerdida()
    {
        // Only a server connection can be lost between the COMMIT and its answer, so there is no
        // SQLite row.
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const Cenario c = guardaRecibo(db, QSqlDatabase(), 1, false);
        // The receipt is saved over the direct connection first, so the proxy sees only the
        // deletion. A port that is not set reads as -1 in Qt, hence the fallback to the usual
        // 3306.
        testsupport::ProxyTcp proxy(db.hostName(), db.port() > 0 ? db.port() : 3306);
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        // The first mode loses the answer, the second applies to what follows and turns
        // connections away, so the program cannot reconnect to find out whether the COMMIT was
        // stored.
        proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta, testsupport::ProxyTcp::Modo::Recusa);
        const ResultadoEliminacao e = eliminaRecibo(db, QSqlDatabase(), pedidoDe(c.recibo), [] { return true; });
        QCOMPARE(proxy.perdidas(), 1);
        // An error and not a refusal: a refusal promises that nothing was changed, which cannot be
        // promised here. bEliminado stays false for the same reason, as it states only a known
        // deletion.
        QVERIFY(!e && !e.recusado());
        QVERIFY(!e.bEliminado);
        QVERIFY2(e.mensagem.contains(QString::fromUtf8("não se sabe se ficou gravada")), qPrintable(e.mensagem));
    }

    // Printing: one job per copy of the type, the copy names in order and the amount in words;
    // six copies leave the sixth without a name; the key enters bound (GUID or number).
    void imprime_data()
    {
        // Two copies and six copies: the type has five copy names, so six goes one past the end of
        // the list.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("vias");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(":duas"))) << t << false << 2;
            QTest::newRow(qPrintable(t + QStringLiteral(":guid"))) << t << true << 2;
            QTest::newRow(qPrintable(t + QStringLiteral(":seis"))) << t << false << 6;
        }
    }
    void imprime()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, vias);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const Cenario c = guardaRecibo(db, QSqlDatabase(), 1, false, guid);
        QCOMPARE(c.recibo.vChave.typeId() == QMetaType::QString, guid);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_VIAS = ? WHERE DOC_COD = 7"), {vias});
        // OVINTRA_SOURCE_DIR must point at the source tree. QFile::copy does not overwrite and
        // returns false if the target exists, so the check also relies on the layouts folder being
        // fresh.
        QVERIFY(QFile::copy(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/recibo.rpx"),
                            empresa.instalacao().pastaLayouts() + QStringLiteral("/recibo.rpx")));
        // These run before the options below take the copy names and layout values from
        // ModMain::ctx(); later they would leave o with what the context held before.
        Empresas::LeDadosEmpresa();
        OVINTRA_VERIFICA(Empresas::LeViasObservacoes());

        QTemporaryDir saida;
        QStringList trabalhos, impressoras;
        Movimentos::OpcoesEmissao o;
        o.pastaLayouts = empresa.instalacao().pastaLayouts();
        o.vias = ModMain::ctx().sVias;
        o.valores = Movimentos::valoresLayoutDe(ModMain::ctx());
        // A marker: imprimeLiquidacao must hand the amount in words to the layout without leaving
        // it in the shared context, where a later document could pick it up.
        ModMain::ctx().sExtenso = QStringLiteral("antes");
        // Called once per copy. Each call gives a PDF printer with its own file, numbered from 1
        // (trabalho1.pdf, trabalho2.pdf), so every copy can be read back separately, and notes the
        // printer name asked for. The caller takes ownership of the printer.
        o.criaImpressora = [&](const QString& nome) -> ResultadoDe<std::unique_ptr<QPrinter>> {
            impressoras << nome;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            const QString f = saida.filePath(QStringLiteral("trabalho%1.pdf").arg(trabalhos.size() + 1));
            p->setOutputFileName(f);
            trabalhos << f;
            return p;
        };
        PedidoImpressao p;
        p.iTipoDoc = testerec::kRecibo;
        p.vChave = c.recibo.vChave;
        p.sNumero = c.recibo.sNumero;
        // Differs on purpose from the stored total of 290: the words found in the PDF must come
        // from the amount in the request.
        p.dblTotal = 1250.5;
        p.sMoeda = QStringLiteral("EUR");
        p.sImpressora = QStringLiteral("Balcao");
        const ResultadoImpressao r = imprimeLiquidacao(db, p, o);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.iCopias, vias);
        QCOMPARE(trabalhos.size(), vias);
        QCOMPARE(impressoras, QStringList(vias, QStringLiteral("Balcao")));
        // The amount in words goes to the layout only.
        QCOMPARE(ModMain::ctx().sExtenso, QStringLiteral("antes"));
        // Simplified like the PDF text, so that spacing cannot make the two differ.
        const QString extenso = ModMain::EscreveExtenso(1250.5, QStringLiteral("EUR")).simplified();
        const QStringList nomes{QStringLiteral("Original"), QStringLiteral("Duplicado"), QStringLiteral("Triplicado"),
                                QStringLiteral("Quadruplicado"), QStringLiteral("Quintuplicado")};
        for (int i = 0; i < vias; ++i) {
            const QString texto = textoPdf(trabalhos[i]);
            QVERIFY2(texto.contains(c.recibo.sNumero), qPrintable(texto));
            QVERIFY2(texto.contains(c.f1) && texto.contains(c.f2), qPrintable(texto));
            QVERIFY2(texto.contains(extenso), qPrintable(extenso + QStringLiteral(" | ") + texto));
            // Copy i must show name i and none of the others. In the sixth copy i is 5 while n
            // stops at 4, so the comparison is false for every name and all five must be absent.
            for (int n = 0; n < nomes.size(); ++n)
                QVERIFY2(texto.contains(nomes[n]) == (n == i), qPrintable(QStringLiteral("%1: %2").arg(i + 1).arg(texto)));
        }
    }

    // Nothing printed is never told as printed: a missing type, a type without a layout or
    // whose layout is not in the folder, no copies, a printer that fails.
    void imprimeFalhas_data()
    {
        // Each case breaks one thing and leaves the rest able to print, so the failure can only
        // come from that one.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"semTipo", "semLayout", "layoutAusente", "zeroVias", "impressora"})
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(c))) << t << QString::fromLatin1(c);
    }
    void imprimeFalhas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const Cenario c = guardaRecibo(db, QSqlDatabase(), 1, false);
        // Copied in the other cases too, even those that fail earlier, so that an absent layout
        // file is not what stops them.
        if (caso != QLatin1String("layoutAusente"))
            QVERIFY(QFile::copy(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/recibo.rpx"),
                                empresa.instalacao().pastaLayouts() + QStringLiteral("/recibo.rpx")));
        PedidoImpressao p;
        // No document type has code 555, so the type's layout and number of copies cannot be read.
        p.iTipoDoc = caso == QLatin1String("semTipo") ? 555 : testerec::kRecibo;
        p.vChave = c.recibo.vChave;
        p.sNumero = c.recibo.sNumero;
        if (caso == QLatin1String("semLayout"))
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = NULL WHERE DOC_COD = 7"));
        if (caso == QLatin1String("zeroVias"))
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_VIAS = 0 WHERE DOC_COD = 7"));
        int trabalhos = 0;
        Movimentos::OpcoesEmissao o;
        o.pastaLayouts = empresa.instalacao().pastaLayouts();
        o.criaImpressora = [&](const QString&) -> ResultadoDe<std::unique_ptr<QPrinter>> {
            ++trabalhos;
            // The first copy prints and the second finds no printer. DOC_VIAS is not changed in
            // this case and the type prints two copies, which is where "1 de 2" comes from.
            if (caso == QLatin1String("impressora") && trabalhos == 2)
                return Resultado::falha(QStringLiteral("A impressora \"Balcao\" não existe."));
            auto pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
            pr->setOutputFormat(QPrinter::PdfFormat);
            pr->setOutputFileName(empresa.instalacao().pastaLayouts() + QStringLiteral("/job%1.pdf").arg(trabalhos));
            return pr;
        };
        const ResultadoImpressao r = imprimeLiquidacao(db, p, o);
        QVERIFY(!r);
        QVERIFY(!r.mensagem.isEmpty());
        if (caso == QLatin1String("impressora")) {
            // iCopias counts what really came out, even in a failed result, so the user knows one
            // copy is already on paper before trying again.
            QCOMPARE(r.iCopias, 1);
            QVERIFY2(r.mensagem.contains(QStringLiteral("Balcao")) && r.mensagem.contains(QStringLiteral("1 de 2")),
                     qPrintable(r.mensagem));
        } else {
            QCOMPARE(r.iCopias, 0);
            // The other cases fail before a printer is even asked for, so no empty job can reach
            // the queue.
            QCOMPARE(trabalhos, 0);
        }
        if (caso == QLatin1String("zeroVias"))
            QCOMPARE(r.mensagem, kTextoSemVias);
        // A type with no layout name and a layout file that is not in the folder give the user the
        // same message.
        if (caso == QLatin1String("semLayout") || caso == QLatin1String("layoutAusente"))
            QCOMPARE(r.mensagem, Movimentos::textoLayoutInexistente());
    }
};

// Registers the class with the test program's suites; a suite left out here would compile but not
// run.
OVINTRA_SUITE(TstRecibosGuardados)

} // namespace tst_recibosguardados
#include "tst_recibosguardados.moc"
