// Receipts: the signed open items of a third party, the withholding proposal, the line
// editor's rules, the settling movements and the save with its refusals, on SQLite and
// MariaDB (OVINTRA_USES_MARIADB).
#include "RecibosTeste.h"
#include "data/DialectoExecucao.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Recibos.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlError>
#include <QThread>
#include <QUuid>
#include <QTest>
#include <limits>
#include <atomic>

// The tests come in two groups: rule tests that feed fixed rows to pure functions, and database
// tests that run once per kind of database. Each database test builds its own company, puts
// documents or raw movements in it, reads the open items with lePendentes, turns them into lines
// with linhaDeItem and, for the saving tests, hands a receipt to gravaRecibo. The results are then
// checked by reading the tables back. The declaration here lets a whole receipt line travel as a
// column of a test row.
Q_DECLARE_METATYPE(Recibos::LinhaRecibo)

namespace tst_recibos {

using namespace Recibos;
using testsupport::conta;
using testsupport::valor;

namespace {

// Sets only the amounts and leaves the settled item's identity and the percentage at their
// defaults, which is enough for rules that look at amounts alone. An empty retencao means no
// withholding is known, which the tests keep apart from a withholding of 0.
LinhaRecibo linha(double pendente, double desconto, std::optional<double> retencao, double recebido, double regIva = 0)
{
    LinhaRecibo l;
    l.pendente = pendente;
    l.dblDesconto = desconto;
    l.retencao = retencao;
    l.dblRecebido = recebido;
    l.dblRegIva = regIva;
    return l;
}

// The open item of a document number (of a current-account type, when given) among a party's
// items.
std::optional<ItemPendente> item(const QList<ItemPendente>& itens, const QString& numero, int cdl = 0)
{
    // Returns the first match, so for identical movements it always gives the same one. A cdl of 0
    // means any type, so items whose type really is 0 can only be looked up by number.
    for (const ItemPendente& i : itens)
        if (i.id.sNumero == numero && (cdl == 0 || i.id.iCdl == cdl))
            return i;
    return std::nullopt;
}

// Writes a current-account movement straight into the table, without the save's rules, so a test
// can build states such as a value of 100.004. The three last arguments name the settled item by
// type, number and date; left out, they are bound as NULL and the row is an item of its own. The
// movement's own date is always kData, so a settling row must pass kData to hit its item.
void insereMov(QSqlDatabase db, int nr, const QString& tipo, int cod, int cdl, const QString& numero, double valor, int lado,
               const QVariant& cdlAb = {}, const QVariant& numAb = {}, const QVariant& dataAb = {})
{
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_VAL, MV_TRG, "
                                        "MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {nr, tipo, cod, testerec::kData, cdl, numero, valor, lado, cdlAb, numAb, dataAb});
}

} // namespace

// Qt Test runs each private slot once for each row added by the slot of the same name ending in
// _data. Tests share no members: the database ones construct their own company and expect its
// first receipt to be 2024000001, so they depend on starting from an unused counter.
class TstRecibos : public QObject {
    Q_OBJECT
private slots:
    // ---- Rules without a database ---------------------------------------------------------------

    void sinais_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("lado");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("pago");
        QTest::addColumn<double>("pendente");
        // For a customer a debit (side 0) is positive: 100 - 40 = 60. Moving to the credit side or
        // to a supplier flips the sign, and doing both flips it back, as the next three rows show.
        QTest::newRow("customer invoice, part paid") << "C" << 0 << 100.0 << 40.0 << 60.0;
        QTest::newRow("customer credit note") << "C" << 1 << 100.0 << 40.0 << -60.0;
        QTest::newRow("supplier-kind party, debit") << "F" << 0 << 100.0 << 40.0 << -60.0;
        QTest::newRow("supplier invoice (credit)") << "F" << 1 << 100.0 << 40.0 << 60.0;
        QTest::newRow("kind in lower case") << "c" << 0 << 100.0 << 0.0 << 100.0;
        QTest::newRow("no kind") << "" << 0 << 100.0 << 0.0 << -100.0;
        // 100.004 becomes 100.00 before the 100 paid is taken off. Without rounding, 0.004 would
        // remain and the item would look open for ever.
        QTest::newRow("rounded before subtracting") << "C" << 0 << 100.004 << 100.0 << 0.0;
        QTest::newRow("half up") << "C" << 0 << 10.005 << 0.0 << 10.01;
    }
    void sinais()
    {
        QFETCH(QString, kind);
        QFETCH(int, lado);
        QFETCH(double, valor);
        QFETCH(double, pago);
        QFETCH(double, pendente);
        // QCOMPARE compares doubles with a relative tolerance, which shrinks to nothing at zero.
        // The row expecting 0.0 therefore passes only if no residue at all is left.
        QCOMPARE(pendenteAssinado(kind, lado, valor, pago), pendente);
    }

    // The settled value (MV_VAL) and the sides (MV_TRG, MV_TREG_AB) of a line's movement.
    void lancamento_data()
    {
        QTest::addColumn<QString>("kind");   // "-": the type has no vreltip row
        QTest::addColumn<LinhaRecibo>("l");
        QTest::addColumn<double>("mvVal");
        QTest::addColumn<int>("trg");
        QTest::addColumn<int>("tregAb");
        // The settled value is what was received plus what was withheld, 90 + 10 = 100, so the
        // invoice closes although less money came in.
        QTest::newRow("customer invoice with withholding") << "C" << linha(100, 0, 10, 90) << 100.0 << 1 << 0;
        // The withholding counts by its size even on a credit line: -110 + 10 = -100, posted as
        // 100. Adding the signed -10 would give 120 and settle more than the credit note is worth.
        QTest::newRow("customer credit note, proposed withholding") << "C" << linha(-100, 0, -10, -110) << 100.0 << 0 << 1;
        // Zero received takes the same sides as a negative amount; a customer line needs an amount
        // above zero to be posted on side 1.
        QTest::newRow("customer, nothing received") << "C" << linha(100, 0, {}, 0) << 0.0 << 0 << 1;
        QTest::newRow("supplier with discount") << "F" << linha(50, 2, {}, 50) << 52.0 << 0 << 1;
        QTest::newRow("supplier, negative received") << "F" << linha(-50, 0, {}, -50) << 50.0 << 1 << 0;
        // 87.7 + 12.3 = 100: the regularisation of 2.3 is carried by the line but must not enter
        // the settled value, or the item would be settled by 102.3.
        QTest::newRow("VAT regularisation left out") << "C" << linha(100, 12.3, {}, 87.7, 2.3) << 100.0 << 1 << 0;
        // A kind that is neither customer nor supplier gets 0 on both sides, whereas a type with
        // no row at all, in the next case, is posted like a customer receipt.
        QTest::newRow("other kind") << "O" << linha(100, 0, {}, 100) << 100.0 << 0 << 0;
        QTest::newRow("type without row") << "-" << linha(100, 0, {}, 100) << 100.0 << 1 << 0;
    }
    void lancamento()
    {
        QFETCH(QString, kind);
        QFETCH(LinhaRecibo, l);
        QFETCH(double, mvVal);
        QFETCH(int, trg);
        QFETCH(int, tregAb);
        QCOMPARE(valorLiquidado(l), mvVal);
        // A missing type is an empty optional, not a special kind, so the row's dash has to be
        // translated before the call.
        const std::optional<QString> k = kind == QLatin1String("-") ? std::nullopt : std::optional<QString>(kind);
        // The parentheses keep the commas inside the braces from being read as separators between
        // macro arguments.
        QCOMPARE(ladosLiquidacao(k, l.dblRecebido), (Lados{trg, tregAb}));
    }

    // The editor's refusal: discount, received and withholding beyond the open value.
    void editorRecusa_data()
    {
        QTest::addColumn<double>("pendente");
        QTest::addColumn<double>("desconto");
        QTest::addColumn<double>("recebido");
        QTest::addColumn<double>("retencao");
        QTest::addColumn<bool>("aceite");
        // 50.00 + 0.01 is 50.01 against 50 open, so a single cent is enough to refuse; the next
        // row takes that cent off the received amount and passes.
        QTest::newRow("one cent over") << 50.0 << 0.01 << 50.0 << 0.0 << false;
        QTest::newRow("within") << 50.0 << 0.01 << 49.99 << 0.0 << true;
        QTest::newRow("withholding counts") << 100.0 << 0.0 << 91.0 << 10.0 << false;
        // Credit items are limited in size, not in value: -30 against -30 is accepted, while
        // -30.01 goes past it although it is the smaller number.
        QTest::newRow("credit item exact") << -30.0 << 0.0 << -30.0 << 0.0 << true;
        QTest::newRow("credit item over") << -30.0 << 0.0 << -30.01 << 0.0 << false;
        // With an open value of zero there is no limit to compare with, so any amounts are
        // accepted.
        QTest::newRow("nothing open") << 0.0 << 5.0 << 500.0 << 0.0 << true;
    }
    void editorRecusa()
    {
        QFETCH(double, pendente);
        QFETCH(double, desconto);
        QFETCH(double, recebido);
        QFETCH(double, retencao);
        QFETCH(bool, aceite);
        QCOMPARE(alteracaoAceite(pendente, desconto, recebido, retencao), aceite);
    }

    // The editor's arithmetic in single steps. Results that need a division come back as
    // optionals, and an empty one tells the caller that there is no usable divisor.
    void editorCalculos()
    {
        QCOMPARE(descontoDePercentagem(2, 100), 2.0);
        // The discount and the withholding both come off the open value: 100 - 2 - 10 = 88.
        QCOMPARE(recebidoDe(100, 2, 10), 88.0);
        // The 12.30 already includes VAT at 23 %, so the tax part is 12.30 - 12.30 / 1.23 = 2.30.
        // A rate of -100 would make the divisor zero, hence the empty result in the next check.
        QCOMPARE(*regularizacaoDe(12.30, 23), 2.30);
        QVERIFY(!regularizacaoDe(12.30, -100));
        // The discount applies only to the goods' share of the amount: 123 x 100 / 123 = 100, and
        // 10 % of that is 10. A missing first figure gives a discount of 0, but a zero second
        // figure gives no result, since it is the divisor.
        QCOMPARE(*descontoSobreMercadoria(10, 123, {100.0, 123.0}), 10.0);
        QCOMPARE(*descontoSobreMercadoria(10, 123, {QVariant(), 123.0}), 0.0);
        QVERIFY(!descontoSobreMercadoria(10, 123, {100.0, 0.0}));
    }

    // Header totals: a line without an open amount counts only in the VAT regularisation.
    void totais()
    {
        // The helper always sets an open value, so it has to be cleared afterwards: an absent
        // value and a value of 0 are different states here.
        LinhaRecibo semPendente = linha(0, 1, 1, 5, -1.004);
        semPendente.pendente.reset();
        // Open: 100 - 30 = 70; received: 88 - 30 = 58. The third line's discount, withholding and
        // received 5 are left out, but its regularisation counts: 0.37 - 1.004 = -0.634, rounded
        // to -0.63.
        const TotaisRecibo t = totaisRecibo({linha(100, 2, 10, 88, 0.37), linha(-30, 0, {}, -30), semPendente});
        QCOMPARE(t.dblPendente, 70.0);
        QCOMPARE(t.dblDesconto, 2.0);
        QCOMPARE(t.dblRecebido, 58.0);
        QCOMPARE(t.dblRetencao, 10.0);
        QCOMPARE(t.dblRegIva, -0.63);
        // 10.005 + 1 = 11.005, which has to round half up to 11.01.
        QCOMPARE(totalRecibo({linha(10.005, 0, {}, 10.005), linha(1, 0, {}, 1)}), 11.01);
    }

    // ---- Open items ----------------------------------------------------------------------------

    void pendentes_data() { testsupport::linhasTiposBD(); }
    void pendentes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QString cli = QStringLiteral("CLI");
        const QString forn = QStringLiteral("FOR");
        // A is the partly settled case, 100 - 40 = 60. B below is settled in full, and C is
        // settled but for 0.004, which rounding removes; neither may appear in the list.
        insereMov(db, 1, cli, 1, 1001, QStringLiteral("A"), 100, 0);
        insereMov(db, 2, cli, 1, 1007, QStringLiteral("R1"), 40, 1, 1001, QStringLiteral("A"), testerec::kData);
        insereMov(db, 3, cli, 1, 1001, QStringLiteral("B"), 100, 0);
        insereMov(db, 4, cli, 1, 1007, QStringLiteral("R1"), 100, 1, 1001, QStringLiteral("B"), testerec::kData);
        insereMov(db, 5, cli, 1, 1001, QStringLiteral("C"), 100.004, 0);
        insereMov(db, 6, cli, 1, 1007, QStringLiteral("R2"), 100, 1, 1001, QStringLiteral("C"), testerec::kData);
        insereMov(db, 7, cli, 1, 1003, QStringLiteral("NC"), 30, 1);
        // M has type 0 and a settled type of 0 instead of NULL. It must still be read as an open
        // item of its own and not as a movement that settles something.
        insereMov(db, 8, cli, 1, 0, QStringLiteral("M"), 15, 0, 0, QString());
        // Two identical movements stay two items.
        insereMov(db, 9, cli, 1, 1004, QStringLiteral("D"), 5, 0);
        insereMov(db, 10, cli, 1, 1004, QStringLiteral("D"), 5, 0);
        // The other party has the same code 1 and the same document number A, so only the party
        // type keeps the two accounts apart. If it were ignored in the matching, the amounts of
        // both would mix.
        insereMov(db, 11, forn, 1, 1001, QStringLiteral("A"), 100, 0);
        insereMov(db, 12, forn, 1, 1007, QStringLiteral("P1"), 40, 1, 1001, QStringLiteral("A"), testerec::kData);

        const ResultadoDe<QList<ItemPendente>> c = lePendentes(db, cli, 1);
        OVINTRA_VERIFICA(c);
        QStringList numeros;
        for (const ItemPendente& i : *c)
            numeros << i.id.sNumero;
        // Sorting makes the comparison independent of the order in which the database returns the
        // items.
        numeros.sort();
        // Five of the ten customer movements remain: B and C are closed, and the settling rows R1
        // and R2 are never items themselves.
        QCOMPARE(numeros, (QStringList{"A", "D", "D", "M", "NC"}));
        QCOMPARE(item(*c, "A")->dblPendente, 60.0);
        QCOMPARE(item(*c, "A")->dblValor, 100.0);
        QCOMPARE(item(*c, "A")->sAbreviatura, QStringLiteral("FT"));
        QCOMPARE(item(*c, "A")->iCodTipo, 1001);
        QCOMPARE(item(*c, "NC")->dblPendente, -30.0);
        QCOMPARE(item(*c, "M")->iCodTipo, 0);
        QCOMPARE(item(*c, "M")->sAbreviatura, QString());

        const ResultadoDe<QList<ItemPendente>> f = lePendentes(db, forn, 1);
        OVINTRA_VERIFICA(f);
        QCOMPARE(f->size(), 1);
        // The same debit of 100 less 40 as at the customer, but signed for a supplier, so it is
        // -60.
        QCOMPARE(f->first().dblPendente, -60.0);

        // Items already in the receipt's lines are not offered again.
        const ResultadoDe<QList<ItemPendente>> sem = lePendentes(db, cli, 1, {item(*c, "A")->id, item(*c, "D")->id});
        OVINTRA_VERIFICA(sem);
        // Of the five items M and NC are left. The two D movements share one identity, so
        // excluding the id of one removes both.
        QCOMPARE(sem->size(), 2);

        // A party without movements is a successful read with an empty list, not an error.
        const ResultadoDe<QList<ItemPendente>> nenhum = lePendentes(db, cli, 99);
        OVINTRA_VERIFICA(nenhum);
        QVERIFY(nenhum->isEmpty());

        // A settling row names its item's number exactly: one that differs in case settles
        // nothing, on every kind of database alike.
        insereMov(db, 13, cli, 2, 1001, QStringLiteral("E"), 50, 0);
        insereMov(db, 14, cli, 2, 1007, QStringLiteral("R3"), 50, 1, 1001, QStringLiteral("e"), testerec::kData);
        const ResultadoDe<QList<ItemPendente>> caixa = lePendentes(db, cli, 2);
        OVINTRA_VERIFICA(caixa);
        QCOMPARE(caixa->size(), 1);
        QCOMPARE(caixa->first().dblPendente, 50.0);
    }

    // The withholding proposed from the settled document's header.
    void retencao_data() { testsupport::linhasTiposBD(); }
    void retencao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1, 10.0);
        const QString comRet = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 123.4, testerec::kData, 12.34);
        const QString semRet = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 50);
        const QString nc = testerec::gravaDocumento(db, testerec::kNotaCredito, "CLI", 1, 100, testerec::kData, 10.0);
        const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        QCOMPARE(itens->size(), 3);

        // The type is passed as well because a number alone need not be unique across document
        // types.
        LinhaRecibo a = linhaDeItem(*item(*itens, comRet, 1001));
        OVINTRA_VERIFICA(propoeRetencao(db, QStringLiteral("CLI"), 1, a));
        QCOMPARE(a.retencao, std::optional<double>(12.34));
        // The received amount starts at the open value and drops by the withholding: 123.40 -
        // 12.34 = 111.06.
        QCOMPARE(a.dblRecebido, 123.4 - 12.34);

        LinhaRecibo b = linhaDeItem(*item(*itens, semRet));
        OVINTRA_VERIFICA(propoeRetencao(db, QStringLiteral("CLI"), 1, b));
        // A document without withholding gives a known 0, not an empty value; empty is kept for
        // entries with no document behind them, as at the end of this test.
        QCOMPARE(b.retencao, std::optional<double>(0.0));
        QCOMPARE(b.dblRecebido, 50.0);

        LinhaRecibo n = linhaDeItem(*item(*itens, nc, 1003));
        QCOMPARE(n.pendente.value_or(0), -100.0);
        OVINTRA_VERIFICA(propoeRetencao(db, QStringLiteral("CLI"), 1, n));
        // The withholding takes the sign of the open value, but its size is what comes off the
        // received amount: -100 - 10 = -110. valorLiquidado adds the size back and arrives at
        // exactly the 100 of the credit note.
        QCOMPARE(n.retencao, std::optional<double>(-10.0));
        QCOMPARE(n.dblRecebido, -110.0);
        QCOMPARE(valorLiquidado(n), 100.0);

        // A manual entry has no document behind it: nothing is proposed.
        LinhaRecibo m = linha(15, 0, {}, 15);
        m.item = {1, QStringLiteral("M1"), testerec::kData};
        OVINTRA_VERIFICA(propoeRetencao(db, QStringLiteral("CLI"), 1, m));
        QVERIFY(!m.retencao);
        QCOMPARE(m.dblRecebido, 15.0);
    }

    // ---- Saving ---------------------------------------------------------------------------------

    // A receipt settles one invoice fully (with withholding) and another partly: header,
    // counter, lines, settling movements and the treasury movement; saved again, the treasury
    // movement keeps its number and its reconciliation, and without an account it goes.
    void grava_data() { testsupport::linhasTiposBD(); }
    void grava()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1, 10.0);
        const QString f1 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100, testerec::kData, 10.0);
        const QString f2 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 250);
        const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        LinhaRecibo l1 = linhaDeItem(*item(*itens, f1));
        OVINTRA_VERIFICA(propoeRetencao(db, QStringLiteral("CLI"), 1, l1));
        LinhaRecibo l2 = linhaDeItem(*item(*itens, f2));
        // Only 40 of the 250 is paid, so the second invoice has to stay open with 210. The
        // regularisation of 2.3 is there to show that it reaches the header and the line without
        // changing what is settled.
        l2.dblRecebido = 40;
        l2.dblRegIva = 2.3;

        ReciboAGravar r = testerec::recibo(1, {l1, l2});
        // The apostrophe would break any statement that pasted the text into its SQL; it has to
        // come back unchanged from the header.
        r.sObs = QStringLiteral("O'Neil paga");
        r.tesouraria = {20, 1, 5, QStringLiteral("998877"), testerec::kData.addDays(1), 0};
        // The save writes the assigned number and the header key back into r, and the checks below
        // rely on both.
        const ResultadoRecibo g = gravaRecibo(db, tes, r);
        OVINTRA_VERIFICA(g);
        QVERIFY(g.sAvisoTesouraria.isEmpty());
        QCOMPARE(g.sLayout, QStringLiteral("Recibo"));
        QVERIFY(g.bNovoAposGravar);
        QCOMPARE(r.sNumero, QStringLiteral("2024000001"));
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 7 AND DOC_ANO = 2024")).toLongLong(),
                 2024000001LL);

        auto cab = testsupport::consulta(db,
                                         QStringLiteral("SELECT NRDOC_S, TIPTER_S, NRCLI_S, ILIQ_TD, TOTINC_TD, TOTIVA_TD, "
                                                        "DSCLIN_TD, LIQU_TD, ValRet, PerRet, Obs, MORADA_CLIENTE_S, "
                                                        "CONTRIBUINTE_S, MARCA_S, dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                                         {r.vChave});
        OVINTRA_VERIFICA(cab);
        QVERIFY(cab->next());
        QCOMPARE(cab->value(0).toString(), r.sNumero);
        // 350 is the open value of the two lines, 100 + 250, not the money received. The received
        // total of 130, 90 + 40, is in LIQU_TD, and TOTIVA_TD holds the regularisation.
        QCOMPARE(cab->value(3).toDouble(), 350.0);
        QCOMPARE(cab->value(4).toDouble(), 350.0);
        QCOMPARE(cab->value(5).toDouble(), 2.3);
        QCOMPARE(cab->value(6).toDouble(), 0.0);
        QCOMPARE(cab->value(7).toDouble(), 130.0);
        QCOMPARE(cab->value(8).toDouble(), 10.0);
        QCOMPARE(cab->value(9).toDouble(), 10.0);
        QCOMPARE(cab->value(10).toString(), QStringLiteral("O'Neil paga"));
        QCOMPARE(cab->value(11).toString(), QStringLiteral("Rua 1"));
        QCOMPARE(cab->value(13).toInt(), 0);
        // The header keeps the number of its treasury movement; this is the link between the two
        // databases.
        QCOMPARE(cab->value(14).toLongLong(), g.iMovimento);
        QCOMPARE(g.iMovimento, 1LL);

        auto lin = testsupport::consulta(db,
                                         QStringLiteral("SELECT CAB_LINHA, DOCPAGO_LS, DOCPAGONUM_LS, DOCPAGODAT_LS, DOCPAGOVP_LS, "
                                                        "MEDIDA2_LS, PRECO_LS, Ret, QUANTIDADE_LS FROM vrellinstk "
                                                        "WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"),
                                         {r.vChave});
        OVINTRA_VERIFICA(lin);
        QVERIFY(lin->next());
        QCOMPARE(lin->value(1).toInt(), 1001);
        QCOMPARE(lin->value(2).toString(), f1);
        QCOMPARE(lin->value(3).toDate(), testerec::kData);
        // The line stores the open value at the time of the receipt, 100, next to the received 90
        // and the withheld 10, so the three still add up after the item is closed.
        QCOMPARE(lin->value(4).toDouble(), 100.0);
        QCOMPARE(lin->value(6).toDouble(), 90.0);
        QCOMPARE(lin->value(7).toDouble(), 10.0);
        QVERIFY(lin->next());
        QCOMPARE(lin->value(5).toDouble(), 2.3);
        QCOMPARE(lin->value(6).toDouble(), 40.0);
        QVERIFY(!lin->next());

        auto mov = testsupport::consulta(db,
                                         QStringLiteral("SELECT MV_VAL, MV_TRG, MV_TREG_AB, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB, "
                                                        "MV_MOEDA, MV_MES FROM vrelmov WHERE MV_CDL = 1007 AND MV_DO = ? "
                                                        "ORDER BY MV_VAL"),
                                         {r.sNumero});
        OVINTRA_VERIFICA(mov);
        QVERIFY(mov->next());
        // Sorted by value, the part payment of 40 comes first. The other movement is 100 and not
        // 90, since the withholding settles the invoice too.
        QCOMPARE(mov->value(0).toDouble(), 40.0);
        QCOMPARE(mov->value(4).toString(), f2);
        QVERIFY(mov->next());
        QCOMPARE(mov->value(0).toDouble(), 100.0);
        QCOMPARE(mov->value(1).toInt(), 1);
        QCOMPARE(mov->value(2).toInt(), 0);
        QCOMPARE(mov->value(3).toInt(), 1001);
        QCOMPARE(mov->value(4).toString(), f1);
        QCOMPARE(mov->value(5).toDate(), testerec::kData);
        QCOMPARE(mov->value(6).toInt(), 1);
        QCOMPARE(mov->value(7).toInt(), 3);
        QVERIFY(!mov->next());

        // The open items now show the rest of the second invoice only.
        const ResultadoDe<QList<ItemPendente>> depois = lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(depois);
        QCOMPARE(depois->size(), 1);
        QCOMPARE(depois->first().id.sNumero, f2);
        QCOMPARE(depois->first().dblPendente, 210.0);

        auto m = testsupport::consulta(tes,
                                       QStringLiteral("SELECT Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, Valor, "
                                                      "Tipo, Categ, SubCateg, Obs, DocPago FROM movs WHERE NumMov = 1"));
        OVINTRA_VERIFICA(m);
        QVERIFY(m->next());
        QCOMPARE(m->value(0).toInt(), 20);
        QCOMPARE(m->value(1).toString(), QStringLiteral("998877"));
        QCOMPARE(m->value(2).toDate(), testerec::kData.addDays(1));
        // The movement has two dates: Data is the one given for the treasury, a day later, and
        // DataS is the receipt's own.
        QCOMPARE(m->value(7).toDate(), testerec::kData);
        QCOMPARE(m->value(8).toDouble(), 130.0);
        QCOMPARE(m->value(9).toInt(), 2);
        QCOMPARE(m->value(10).toInt(), 1);
        QCOMPARE(m->value(11).toInt(), 5);
        QCOMPARE(m->value(13).toString(), QStringLiteral("(RC ) Recibo-") + r.sNumero);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates WHERE NumMov = 1")), 2);
        // ValIniDoc holds what was open, 100, and ValDoc what was actually received, 90. There is
        // one abates row for each receipt line.
        QCOMPARE(valor(tes, QStringLiteral("SELECT ValIniDoc FROM abates WHERE NumMov = 1 AND NumDoc = ?"), {f1}).toDouble(),
                 100.0);
        QCOMPARE(valor(tes, QStringLiteral("SELECT ValDoc FROM abates WHERE NumMov = 1 AND NumDoc = ?"), {f1}).toDouble(), 90.0);

        // Saved again as a stored receipt: the movement is updated in place, keeping its number and
        // its reconciliation; the settling movements are posted afresh, not doubled.
        OVINTRA_EXECUTA(tes, QStringLiteral("UPDATE movs SET Situa = 1 WHERE NumMov = 1"));
        ReciboAGravar s = r;
        // The loaded type and number tell the save that this receipt is already stored, and
        // iMovimento tells it which treasury movement to update. The copy also carries the header
        // key, so the same header is written again.
        s.iTipoCarregado = s.iTipoDoc;
        s.sNumeroCarregado = s.sNumero;
        s.tesouraria.iMovimento = g.iMovimento;
        // With the second line gone the save must also take back what that line had posted: the
        // value falls from 130 to 90, and one abates row and one settling movement remain.
        s.linhas.removeLast();
        const ResultadoRecibo g2 = gravaRecibo(db, tes, s);
        OVINTRA_VERIFICA(g2);
        QVERIFY(!g2.bNovoAposGravar);
        QCOMPARE(g2.iMovimento, 1LL);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Situa FROM movs WHERE NumMov = 1")).toInt(), 1);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = 1")).toDouble(), 90.0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates WHERE NumMov = 1")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1007")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 7")), 1);
        // Saving a stored receipt again must not use up a number, so the counter stays where the
        // first save left it.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 7 AND DOC_ANO = 2024")).toLongLong(),
                 2024000001LL);

        // Without an account the movement goes and the header forgets it.
        s.tesouraria.iConta = 0;
        const ResultadoRecibo g3 = gravaRecibo(db, tes, s);
        OVINTRA_VERIFICA(g3);
        QCOMPARE(g3.iMovimento, 0LL);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM abates")), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {s.vChave}).toInt(), 0);
    }

    // With GUID keys the header and the settling movements take program-made GUIDs, and the
    // window closes after the save instead of starting another receipt.
    void chavesGuid_data() { testsupport::linhasTiposBD(); }
    void chavesGuid()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, true);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        ReciboAGravar r = testerec::recibo(1, {linhaDeItem(itens->first())});
        // The receipt has to be told about the key style of the company, which was created above
        // with the matching flag.
        r.bChavesGuid = true;
        const ResultadoRecibo g = gravaRecibo(db, QSqlDatabase(), r);
        OVINTRA_VERIFICA(g);
        QVERIFY(!g.bNovoAposGravar);
        // QUuid::fromString gives a null GUID for text that is not one, so this checks the form of
        // the key. The movement's key below is checked in the same way.
        QVERIFY(QUuid::fromString(r.vChave.toString()).isNull() == false);
        const QString mv = valor(db, QStringLiteral("SELECT MV_NR FROM vrelmov WHERE MV_CDL = 1007")).toString();
        QVERIFY2(!QUuid::fromString(mv).isNull(), qPrintable(mv));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {r.vChave}), 1);
    }

    // A treasury that cannot be written leaves the receipt stored and says why.
    void tesourariaFalha_data() { testsupport::linhasTiposBD(); }
    void tesourariaFalha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QSqlDatabase tes = testerec::criaTesouraria(empresa.instalacao());
        // Without this table the treasury write cannot complete. The checks below require that no
        // row stays in movs either, so a half-written movement must be undone.
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TABLE abates"));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const QString f1 = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        ReciboAGravar r = testerec::recibo(1, {linhaDeItem(itens->first())});
        r.tesouraria.iConta = 10;
        const ResultadoRecibo g = gravaRecibo(db, tes, r);
        // The result still counts as a success: the receipt and its settling movement are stored,
        // and the failure shows only in the warning, which names the receipt, and in a movement
        // number of 0.
        OVINTRA_VERIFICA(g);
        QVERIFY(g.sAvisoTesouraria.contains(r.sNumero));
        QCOMPARE(g.iMovimento, 0LL);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1007")), 1);
    }

    // The refusals: nothing is written and the counter stays.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        // Every case is combined with every kind of database, and the row name joins the two so
        // that a failure shows both.
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"liquidado", "anulado", "permissao", "alterado", "data", "recebido nan", "recebido 1e40",
                                  "desconto 150", "data 9999"})
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(c))) << t << QString::fromLatin1(c);
    }
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        const LinhaRecibo l = linhaDeItem(itens->first());
        ReciboAGravar primeiro = testerec::recibo(1, {l});
        // This first receipt settles the invoice completely and moves the counter to 2024000001.
        // The item in l is stale from here on, and saving it again unchanged is the "liquidado"
        // case, which therefore needs no branch below.
        OVINTRA_VERIFICA(gravaRecibo(db, QSqlDatabase(), primeiro));

        ReciboAGravar r = testerec::recibo(1, {l});
        // The refusal's text (the item settled: its own; the user's No: none).
        std::optional<QString> esperada;
        bool perguntou = false;
        PerguntaDataAnterior pergunta;
        if (caso == QLatin1String("anulado") || caso == QLatin1String("alterado")) {
            r = primeiro;
            r.iTipoCarregado = r.iTipoDoc;
            r.sNumeroCarregado = r.sNumero;
            if (caso == QLatin1String("anulado")) {
                OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 1 WHERE CHAVE_CABECALHO = ?"), {r.vChave});
                // Taking the settling movements away makes the item open again, so the refusal can
                // only come from the annulled header.
                OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelmov WHERE MV_CDL = 1007"));
                esperada = kTextoAnulado;
            } else {
                // The number now differs from the loaded one, which the save must refuse instead
                // of storing the receipt under another number.
                r.sNumero = QStringLiteral("99");
                esperada = kTextoAlterado;
            }
        } else if (caso == QLatin1String("permissao")) {
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (3, 0, 4, 1, 0, 0)"));
            // The line's item is already settled in this case too, yet bItemLiquidado must stay
            // false. The permission therefore has to be checked before the items, and the same
            // holds for the invalid amounts and dates below.
            r.iCodUtil = 3;
            esperada = kTextoSemPermissaoCriar;
        } else if (caso == QLatin1String("recebido nan")) {
            // Amounts and dates that cannot be stored, named.
            r.linhas[0].dblRecebido = std::numeric_limits<double>::quiet_NaN();
            esperada = QString::fromUtf8("Valor Rec. (linha 1): o valor não é um número válido.");
        } else if (caso == QLatin1String("recebido 1e40")) {
            // A finite number, unlike the NaN above, so it passes a validity test and has to be
            // caught by the limit on what can be stored.
            r.linhas[0].dblRecebido = 1e40;
            esperada = QString::fromUtf8("Valor Rec. (linha 1): o valor ultrapassa o máximo que se pode guardar.");
        } else if (caso == QLatin1String("desconto 150")) {
            r.linhas[0].dblPercDesconto = 150;
            esperada = QString::fromUtf8("% Desc. (linha 1): a percentagem tem de estar entre 0 e 100.");
        } else if (caso == QLatin1String("data 9999")) {
            r.dData = QDate(9999, 12, 31);
            esperada = QString::fromUtf8("Data: a data não é válida (tem de estar entre 1753 e 9998).");
        } else if (caso == QLatin1String("data")) {
            // The previous receipt is dated after this one and the user answers No.
            r.linhas.clear();
            r.sNumero = QStringLiteral("2024000002");
            r.dData = testerec::kData.addDays(-1);
            // Records that it was called, so the test can also show that no other case asks the
            // user.
            pergunta = [&] {
                perguntou = true;
                return false;
            };
            esperada = QString();
        }
        // Counted after the case has been prepared, because some cases change the tables
        // themselves; only what the save does is compared.
        const int cabecalhos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        const int movimentos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
        const ResultadoRecibo g = gravaRecibo(db, QSqlDatabase(), r, pergunta);
        QVERIFY(!g);
        // A refusal is told apart from a technical failure: both make the result false, but only a
        // refusal may pass here.
        QVERIFY(g.recusado());
        QCOMPARE(g.bItemLiquidado, caso == QLatin1String("liquidado"));
        if (esperada)
            QCOMPARE(g.recusa->texto, *esperada);
        else
            QVERIFY(!g.recusa->texto.isEmpty());
        QCOMPARE(perguntou, caso == QLatin1String("data"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cabecalhos);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 7 AND DOC_ANO = 2024")).toLongLong(),
                 2024000001LL);
        // The attempt must not clear the annulled mark on the stored header.
        if (caso == QLatin1String("anulado"))
            QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.vChave}).toInt(), 1);
    }

    // Two desks settle the same item at once: one receipt is stored, the other refused, and the
    // item is never settled beyond its value.
    void doisPostos_data() { testsupport::linhasTiposBD(); }
    void doisPostos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const QString f = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const ResultadoDe<QList<ItemPendente>> itens = lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        // Read once, before either desk starts, so both work from the same view with 100 open and
        // the second save has to notice that this is no longer true.
        const LinhaRecibo l = linhaDeItem(itens->first());

        // Both threads count in the shared atomics, while each writes errors only to its own
        // element of the array, so no lock is needed.
        std::atomic<int> gravados{0}, recusados{0};
        QStringList erros[2];
        auto posto = [&](int n) {
            // A Qt database connection may only be used in the thread that created it, so each
            // desk opens its own here instead of using db.
            testsupport::OutraSecretaria outra(QStringLiteral("posto%1").arg(n));
            {
                // The inner block ends the life of this handle before outra is destroyed, since a
                // Qt connection should not be removed while a handle to it still exists.
                QSqlDatabase p = outra.bd();
                if (!outra.aberta()) {
                    erros[n] << outra.erro();
                } else {
                    ReciboAGravar r = testerec::recibo(1, {l});
                    const ResultadoRecibo g = gravaRecibo(p, QSqlDatabase(), r);
                    // The settled item is tested first because it is the expected outcome for the
                    // slower desk. Any other failure, such as a lock error, goes to erros and
                    // fails the test instead of passing for a refusal.
                    if (g.bItemLiquidado)
                        ++recusados;
                    else if (g)
                        ++gravados;
                    else
                        erros[n] << g.mensagem;
                }
            }
        };
        std::unique_ptr<QThread> t1(QThread::create(posto, 0));
        std::unique_ptr<QThread> t2(QThread::create(posto, 1));
        t1->start();
        t2->start();
        // The wait is limited to two minutes for each thread, so saves that block each other show
        // up as a failure.
        QVERIFY(t1->wait(QDeadlineTimer(120000)));
        QVERIFY(t2->wait(QDeadlineTimer(120000)));
        // Checked before the counts so that a database error is reported with its own message and
        // not just as a wrong number.
        QVERIFY2(erros[0].isEmpty() && erros[1].isEmpty(), qPrintable((erros[0] + erros[1]).join(QLatin1Char('\n'))));
        QCOMPARE(gravados.load(), 1);
        QCOMPARE(recusados.load(), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 7")), 1);
        // The sum equals the invoice's 100; had both saves gone through, it would be 200.
        QCOMPARE(valor(db, QStringLiteral("SELECT SUM(MV_VAL) FROM vrelmov WHERE MV_NDOC_AB = ?"), {f}).toDouble(), 100.0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRecibos)

} // namespace tst_recibos
#include "tst_recibos.moc"
