// Settlement documents: the line and total rules, the proposed number, the save with its
// settling movements (updated in place on a re-save), loading, cancelling and the refusals, on
// SQLite and MariaDB (OVINTRA_USES_MARIADB).
#include "LiquidacoesTeste.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Alteracoes.h"
#include "data/recibos/Liquidacoes.h"
#include "data/recibos/Recibos.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>
#include <limits>
#include <QUuid>

namespace tst_liquidacoes {

using namespace Liquidacoes;
using Recibos::ItemPendente;
using testsupport::conta;
using testsupport::valor;

namespace {

// Matches on number and document code together, since an invoice and a credit note may carry the
// same number. The tests dereference the result without a check, so ask only for an item that the
// setup has left open.
std::optional<ItemPendente> item(const QList<ItemPendente>& itens, const QString& numero, int cdl)
{
    for (const ItemPendente& i : itens)
        if (i.id.sNumero == numero && i.id.iCdl == cdl)
            return i;
    return std::nullopt;
}

// Leaves the settled item and the open amount unset. That is what makes the line a free one: the
// save stores null for the settled document and posts no movement for it, though its amount still
// counts in the total.
LinhaLiquidacao livre(const QString& descritivo, double debito, double credito)
{
    LinhaLiquidacao l;
    l.sDescritivo = descritivo;
    l.dblDebito = debito;
    l.dblCredito = credito;
    return l;
}

// Reads the open items of party 1, the party code the tests here use for the documents they post.
// The default type "CLI" is the customer side; the supplier test passes "FOR".
QList<ItemPendente> pendentes(QSqlDatabase db, const QString& tipoTer = QStringLiteral("CLI"))
{
    const ResultadoDe<QList<ItemPendente>> p = Recibos::lePendentes(db, tipoTer, 1);
    // qFail is called directly because QFAIL would expand to a bare return, which a function with
    // a return value cannot have. The failure is recorded, but the calling test runs on with an
    // empty list.
    if (!p)
        QTest::qFail(qPrintable(p.mensagem), __FILE__, __LINE__);
    return p ? *p : QList<ItemPendente>();
}

} // namespace

// QTest runs a slot once for each row of the slot of the same name ending in _data. Tests with a
// "tipo" column repeat per kind of database and pass OVINTRA_REQUER_TIPO before they open a
// company. Each database test builds its own EmpresaTeste and sets up the type, party and
// documents it needs, so no test relies on another having run first.
class TstLiquidacoes : public QObject {
    Q_OBJECT
private slots:
    // ---- Rules without a database ---------------------------------------------------------------

    // The open amount a refusal of a settling line names is written as every amount the program
    // shows (Dinheiro::texto: the thousands grouped from five digits on, the millions too), as the
    // receipt's own refusal writes it, whichever of its two messages it is.
    void recusaDoItemComValorAgrupado_data()
    {
        QTest::addColumn<double>("aberto");
        QTest::addColumn<double>("pendenteDaLinha");
        // Equal amounts stand for an item nobody else touched: the line simply asks for more than
        // is open. The last two rows make the amounts differ, which is how the text knows that
        // another desk settled part of the item meanwhile.
        QTest::newRow("mais do que em aberto, milhares") << 1234.5 << 1234.5;
        QTest::newRow("mais do que em aberto, dezenas de milhares") << 12345.67 << 12345.67;
        QTest::newRow("mais do que em aberto, milhoes") << 1234567.89 << 1234567.89;
        QTest::newRow("noutro posto, milhoes") << 1234567.89 << 2000000.0;
        // The extreme negative amount checks that the sign survives beside the grouping when the
        // item changed at another desk.
        QTest::newRow("noutro posto, o maior negativo") << -999999999999.99 << 5.0;
    }
    void recusaDoItemComValorAgrupado()
    {
        QFETCH(double, aberto);
        QFETCH(double, pendenteDaLinha);
        LinhaLiquidacao l;
        l.sAbreviatura = QStringLiteral("FT");
        l.item.sNumero = QStringLiteral("2026000001");
        l.item.iCdl = 1;
        l.pendente = pendenteDaLinha;
        const QString m = textoItemLiquidado(l, aberto);
        // When both amounts agree the message gives the size of the open amount without its sign;
        // when they differ it gives the amount as it now stands, sign included. The expected text
        // has to follow the same split.
        const QString valor = Dinheiro::texto(aberto == pendenteDaLinha ? std::fabs(aberto) : aberto);
        // The replacement touches only the failure output: a no-break space in the amount is shown
        // as "_", so that it can be told from an ordinary space.
        QVERIFY2(m.contains(valor), qPrintable(QStringLiteral("\"%1\" in: %2").arg(valor, m).replace(QChar(0xa0), QLatin1Char('_'))));
    }

    // A credit item is settled on the debit side, a debit item on the credit side.
    void linhaDeItem_data()
    {
        QTest::addColumn<int>("lado");
        QTest::addColumn<double>("aberto");
        QTest::addColumn<double>("debito");
        QTest::addColumn<double>("credito");
        QTest::addColumn<double>("valor");
        QTest::newRow("credit item") << 1 << 50.0 << 50.0 << 0.0 << 50.0;
        QTest::newRow("debit item") << 0 << 30.0 << 0.0 << 30.0 << -30.0;
        // The side follows the item's own side and not the sign of what is open: a debit item at
        // -20 still goes to the credit column, as the positive amount 20, and the line is worth
        // -20.
        QTest::newRow("over-settled debit item") << 0 << -20.0 << 0.0 << 20.0 << -20.0;
    }
    void linhaDeItem()
    {
        QFETCH(int, lado);
        QFETCH(double, aberto);
        QFETCH(double, debito);
        QFETCH(double, credito);
        QFETCH(double, valor);
        ItemPendente i;
        i.id = {1001, QStringLiteral("7"), QDate(2024, 1, 2)};
        i.iCodTipo = 1001;
        i.sAbreviatura = QStringLiteral("FT");
        i.iLado = lado;
        i.dblAberto = aberto;
        const LinhaLiquidacao l = Liquidacoes::linhaDeItem(i);
        QCOMPARE(l.dblDebito, debito);
        QCOMPARE(l.dblCredito, credito);
        // The line keeps the open amount signed, as it was read, even where the debit or credit
        // shows its size. The refusal text later compares this value with the current open amount.
        QCOMPARE(l.pendente, std::optional<double>(aberto));
        QCOMPARE(l.item, i.id);
        QVERIFY(l.liquida());
        QCOMPARE(valorLinha(l), valor);
    }

    // Pins the sum on its own, without documents: debits add, credits subtract, and no lines give
    // 0.
    void totais()
    {
        // Each line counts its debit when above 0, else minus its credit, rounded to 2 decimals.
        QCOMPARE(totalLiquidacao({}), 0.0);
        QCOMPARE(totalLiquidacao({livre("a", 50, 0), livre("b", 0, 30)}), 20.0);
        // Shows that rounding is done per line: 10.005 becomes 10.01 and 0.004 becomes 0, so the
        // total is 10.01. Rounding just the sum, 10.001, would give 10.00.
        QCOMPARE(totalLiquidacao({livre("a", 10.005, 0), livre("b", 0, 0.004)}), 10.01);
        QCOMPARE(totalLiquidacao({livre("a", 0, 0)}), 0.0);
        QCOMPARE(totalLiquidacao({livre("a", 0, 80), livre("b", 0, 20)}), -100.0);
    }

    void segundaMoeda_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("moeda");
        QTest::addColumn<double>("cambio");
        QTest::addColumn<double>("segundo");
        QTest::addColumn<QString>("legenda");
        // Escudos are rounded to whole units: 100 x 200.482 = 20048.2 gives 20048, and 0.5 x
        // 200.482 = 100.241 in the next row gives 100. The currency code is matched whatever its
        // case.
        QTest::newRow("euros in escudos") << 100.0 << "EUR" << 1.0 << 20048.0 << "Esc";
        QTest::newRow("euros in lower case") << 0.5 << "eur" << 1.0 << 100.0 << "Esc";
        // 1000 / 200.482 = 4.988, rounded to cents as 4.99. The two spaces after the euro sign
        // belong to the caption and are compared too.
        QTest::newRow("escudos in euros") << 1000.0 << "PTE" << 200.482 << 4.99 << QString::fromUtf8("€  ");
        // A rate of 0 must not be divided by: the total comes back as it is, not even rounded to
        // two decimals.
        QTest::newRow("no rate") << 12.345 << "USD" << 0.0 << 12.345 << QString::fromUtf8("€  ");
        QTest::newRow("negative total") << -100.0 << "EUR" << 1.0 << -20048.0 << "Esc";
    }
    void segundaMoeda()
    {
        QFETCH(double, total);
        QFETCH(QString, moeda);
        QFETCH(double, cambio);
        QFETCH(double, segundo);
        QFETCH(QString, legenda);
        QCOMPARE(totalSegundaMoeda(total, moeda, cambio), segundo);
        QCOMPARE(legendaSegundaMoeda(moeda), legenda);
    }

    // ---- The proposed number ------------------------------------------------------------------

    void numero_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("modo");       // "-": no type row
        // A QVariant and not an int, so that a row can store a Null counter.
        QTest::addColumn<QVariant>("docNum");
        QTest::addColumn<QString>("serie");
        QTest::addColumn<int>("mes");            // the counter row's month (0 yearly); -1 none
        QTest::addColumn<qint64>("ultimo");
        QTest::addColumn<QString>("numero");
        struct Caso {
            const char* nome;
            const char* modo;
            QVariant docNum;
            const char* serie;
            int mes;
            qint64 ultimo;
            const char* numero;
        };
        // The full pattern is built only when the counter is 0 or has no row: year plus six digits
        // for yearly numbering (2008000001), year, month and four digits for monthly (2008030001).
        // From then on the counter is just raised by 1, so a monthly counter at 41 gives 42 with
        // no prefix. Continuous numbering takes the type's own DOC_NUM plus 1, with Null read as
        // 0. The series is appended as it stands, also to the 0 proposed when numbering is not
        // automatic.
        const Caso casos[] = {
            {"yearly, no counter row", "A", 0, "/A", -1, 0, "2008000001/A"},
            {"yearly, counter 0", "A", 0, "", 0, 0, "2008000001"},
            {"yearly, counter 2008000004", "A", 0, "", 0, 2008000004, "2008000005"},
            {"monthly, counter 0", "M", 0, "/M", 3, 0, "2008030001/M"},
            {"monthly, counter 41", "M", 0, "/M", 3, 41, "42/M"},
            {"continuous, Null counter", "S", QVariant(QMetaType::fromType<int>()), "/B", -1, 0, "1/B"},
            {"continuous in lower case", "s", 14, "E1", -1, 0, "15E1"},
            {"no automatic numbering", "N", 0, "/X", -1, 0, "0/X"},
            {"no type", "-", 0, "", -1, 0, "0"},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const Caso& c : casos)
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(c.nome)))
                    << t << QString::fromLatin1(c.modo) << c.docNum << QString::fromLatin1(c.serie) << c.mes << c.ultimo
                    << QString::fromLatin1(c.numero);
    }
    void numero()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, modo);
        QFETCH(QVariant, docNum);
        QFETCH(QString, serie);
        QFETCH(int, mes);
        QFETCH(qint64, ultimo);
        QFETCH(QString, numero);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // With "-" the type row is left out, and the proposal must then be a plain 0 rather than
        // an error.
        if (modo != QLatin1String("-"))
            testeliq::defineTipo(db, modo, docNum, serie);
        // The yearly counter sits in the row of month 0, the monthly one in the row of its month.
        // With -1 nothing is inserted, which tests the first number of a period.
        if (mes >= 0)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (?, 2008, ?, ?)"),
                            {testeliq::kLiquidacao, mes, ultimo});
        // The date chooses the counter row: year 2008, and month 3 for monthly numbering. It also
        // supplies the digits of a first number.
        const ResultadoDe<QString> n = propoeNumero(db, testeliq::kLiquidacao, QDate(2008, 3, 17));
        OVINTRA_VERIFICA(n);
        QCOMPARE(*n, numero);
    }

    // The number a new document is stored with, and its counter.
    void numeracaoGravacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("serie");
        QTest::addColumn<QString>("escrito");   // the number the window shows
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("contador");  // the statement that reads the counter
        QTest::addColumn<qint64>("valorContador");
        // Where the counter lives depends on the numbering mode: in the type's own row when
        // continuous, in a row per year and month otherwise. Each test row therefore brings the
        // statement that reads its counter.
        const QString continuo = QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = 30");
        const QString anual = QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 30 AND DOC_ANO = 2024 AND DOC_MES = 0");
        const QString mensal = QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 30 AND DOC_ANO = 2024 AND DOC_MES = 3");
        for (const QString& t : testsupport::tiposBD()) {
            // Returns a QByteArray that lives until the end of the newRow statement, long enough
            // because newRow makes its own copy of the name.
            const auto linha = [&](const char* nome) { return (t + QLatin1Char(':') + QLatin1String(nome)).toLocal8Bit(); };
            // The counter starts at 14, so the save must leave it at 15. It holds the bare number,
            // without the series that the stored document number carries.
            QTest::newRow(linha("continuous with series /B")) << t << "S" << "/B" << "15/B" << "15/B" << continuo << 15LL;
            QTest::newRow(linha("continuous with series E1")) << t << "S" << "E1" << "15E1" << "15E1" << continuo << 15LL;
            // No counter row exists beforehand, so the save has to insert it. It stores the whole
            // number, 2024000001, and not the sequence 1; the next proposal adds 1 to that value.
            QTest::newRow(linha("yearly creates its row")) << t << "A" << "" << "2024000001" << "2024000001" << anual
                                                           << 2024000001LL;
            QTest::newRow(linha("monthly creates its row")) << t << "M" << "" << "2024030001" << "2024030001" << mensal
                                                            << 2024030001LL;
            // A number typed by hand is stored as typed and leaves the counter at 14.
            QTest::newRow(linha("no automatic numbering")) << t << "N" << "" << "77" << "77" << continuo << 14LL;
        }
    }
    void numeracaoGravacao()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, modo);
        QFETCH(QString, serie);
        QFETCH(QString, escrito);
        QFETCH(QString, gravado);
        QFETCH(QString, contador);
        QFETCH(qint64, valorContador);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db, modo, 14, serie);
        LiquidacaoAGravar d = testeliq::documento({});
        d.sNumero = escrito;
        const ResultadoLiquidacao g = gravaLiquidacao(db, d);
        OVINTRA_VERIFICA(g);
        // gravaLiquidacao writes back into the document it is given: the number it was stored
        // under and, as the queries below need, its new key.
        QCOMPARE(d.sNumero, gravado);
        QCOMPARE(valor(db, contador).toLongLong(), valorContador);
        // A document without lines stores its header with total 0 and posts nothing.
        QCOMPARE(valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}).toString(),
                 gravado);
        QCOMPARE(valor(db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}).toDouble(), 0.0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030")), 0);
    }

    // ---- Saving, re-saving, loading and cancelling -------------------------------------------------

    void ciclo_data() { testsupport::linhasTiposBD(); }
    // Takes one document through its whole life on one database: new, loaded, re-saved twice,
    // cancelled twice and revived. The steps build on each other's rows, so a change to an amount
    // early on shifts the expected figures further down.
    void ciclo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db, QStringLiteral("S"), 0, QStringLiteral("/L"), QStringLiteral("Recibo"));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const QString ft = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 123);
        const QString nc = testerec::gravaDocumento(db, testerec::kNotaCredito, "CLI", 1, 23);
        QList<ItemPendente> itens = pendentes(db);
        QCOMPARE(itens.size(), 2);
        // The invoice and the credit note are looked up by their posting codes, 1001 and 1003. The
        // list's own order is not relied on.
        const ItemPendente factura = *item(itens, ft, 1001);
        const ItemPendente nota = *item(itens, nc, 1003);
        QCOMPARE(ladoDe(factura), QStringLiteral("D"));
        QCOMPARE(ladoDe(nota), QStringLiteral("C"));
        QCOMPARE(factura.dblAberto, 123.0);

        // The invoice settled partly (100 of 123), the credit note fully, and a free line.
        LinhaLiquidacao lFt = Liquidacoes::linhaDeItem(factura);
        // linhaDeItem proposes the whole 123 open. Lowering just the credit leaves the line's open
        // amount at 123, and that figure is stored beside the 100 settled.
        lFt.dblCredito = 100;
        const LinhaLiquidacao lNc = Liquidacoes::linhaDeItem(nota);
        // The apostrophe checks that free text reaches the database as a value and comes back
        // unchanged.
        LiquidacaoAGravar d = testeliq::documento({lFt, lNc, livre(QStringLiteral("Acerto d'O Neil"), 0, 2.5)});
        d.sObs = QStringLiteral("Compensação");
        ResultadoLiquidacao g = gravaLiquidacao(db, d);
        OVINTRA_VERIFICA(g);
        QVERIFY(g.bNovo);
        QCOMPARE(g.sLayout, QStringLiteral("Recibo"));
        QCOMPARE(d.sNumero, QStringLiteral("1/L"));

        auto cab = testsupport::consulta(db,
                                         QStringLiteral("SELECT ILIQ_TD, TOTINC_TD, LIQU_TD, TOTIVA_TD, DSCLIN_TD, ValRet, MARCA_S, "
                                                        "MOEDA_S, MORADA_CLIENTE_S, Obs, TIPO_DOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                                         {d.vChave});
        OVINTRA_VERIFICA(cab);
        QVERIFY(cab->next());
        // The three totals agree because no tax, line discount or withholding applies, as the
        // zeros below confirm.
        QCOMPARE(cab->value(0).toDouble(), -79.5);   // 23 - 100 - 2.5
        QCOMPARE(cab->value(1).toDouble(), -79.5);
        QCOMPARE(cab->value(2).toDouble(), -79.5);
        QCOMPARE(cab->value(3).toDouble(), 0.0);
        QCOMPARE(cab->value(4).toDouble(), 0.0);
        QCOMPARE(cab->value(5).toDouble(), 0.0);
        QCOMPARE(cab->value(6).toInt(), 0);
        // The currency and the address are taken from the party's record, not from the document
        // the test filled in.
        QCOMPARE(cab->value(7).toInt(), 1);
        QCOMPARE(cab->value(8).toString(), QStringLiteral("Rua 1"));
        QCOMPARE(cab->value(9).toString(), QStringLiteral("Compensação"));
        QCOMPARE(cab->value(10).toInt(), testeliq::kLiquidacao);

        // Lines: the settled item on settling lines only.
        auto lin = testsupport::consulta(db,
                                         QStringLiteral("SELECT CAB_LINHA, DOCPAGO_LS, DOCPAGONUM_LS, DOCPAGOVP_LS, MEDIDA1_LS, "
                                                        "MEDIDA2_LS, DESIGNACAO_LS, QUANTIDADE_LS FROM vrellinstk WHERE CAB_NUMERO = ? "
                                                        "ORDER BY CAB_LINHA"),
                                         {d.vChave});
        OVINTRA_VERIFICA(lin);
        QVERIFY(lin->next());
        QCOMPARE(lin->value(1).toInt(), 1001);
        QCOMPARE(lin->value(2).toString(), ft);
        // The open amount as it was before this document, 123, stored with the line so that it can
        // be shown again after the item has been settled.
        QCOMPARE(lin->value(3).toDouble(), 123.0);
        QCOMPARE(lin->value(5).toDouble(), 100.0);
        QVERIFY(lin->next());
        QCOMPARE(lin->value(4).toDouble(), 23.0);
        QVERIFY(lin->next());
        // Null and not 0 or empty text: a free line names no settled document, and loading relies
        // on that to tell it from a settling line.
        QVERIFY(lin->value(1).isNull());
        QVERIFY(lin->value(2).isNull());
        QCOMPARE(lin->value(5).toDouble(), 2.5);
        QCOMPARE(lin->value(6).toString(), QStringLiteral("Acerto d'O Neil"));
        QCOMPARE(lin->value(7).toDouble(), 1.0);
        QVERIFY(!lin->next());

        // The posting: one settling row per settling line.
        const auto movimento = [&](const QString& numero, int cdl) {
            // Finds the row by the item it settles, not by the settlement's own number. Type 30
            // posts under 1030. Value 8 is the row's key, kept for the re-save check below.
            auto q = testsupport::consulta(db,
                                           QStringLiteral("SELECT MV_TRG, MV_VAL, MV_TREG_AB, MV_DO, MV_TIPO, MV_COD, MV_MES, MV_MOEDA, "
                                                          "MV_NR FROM vrelmov WHERE MV_CDL = 1030 AND MV_NDOC_AB = ? AND MV_NCDL_AB = ?"),
                                           {numero, cdl});
            // Stays empty when no row settles the item, so the positions may be read only where a
            // row is known to exist.
            QVariantList r;
            if (q && q->next())
                for (int i = 0; i < 9; ++i)
                    r << q->value(i);
            return r;
        };
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030")), 2);
        const QVariantList mFt = movimento(ft, 1001);
        // The posting goes on the side opposite to the item: 1 (credit) here against the invoice's
        // 0 (debit), stored in MV_TREG_AB, and the reverse for the credit note. MV_VAL is positive
        // in both cases; the side carries the direction.
        QCOMPARE(mFt.at(0).toInt(), 1);
        QCOMPARE(mFt.at(1).toDouble(), 100.0);
        QCOMPARE(mFt.at(2).toInt(), 0);
        QCOMPARE(mFt.at(3).toString(), QStringLiteral("1/L"));
        QCOMPARE(mFt.at(4).toString(), QStringLiteral("CLI"));
        QCOMPARE(mFt.at(5).toInt(), 1);
        QCOMPARE(mFt.at(6).toInt(), 3);
        QCOMPARE(mFt.at(7).toInt(), 1);
        const QVariantList mNc = movimento(nc, 1003);
        QCOMPARE(mNc.at(0).toInt(), 0);
        QCOMPARE(mNc.at(1).toDouble(), 23.0);
        QCOMPARE(mNc.at(2).toInt(), 1);
        itens = pendentes(db);
        // The credit note, settled in full, has left the list. The invoice stays with 123 - 100 =
        // 23.
        QCOMPARE(itens.size(), 1);
        QCOMPARE(itens.first().dblAberto, 23.0);

        // Loading gives back what was saved.
        const ResultadoDe<std::optional<LiquidacaoGuardada>> lido = leLiquidacao(db, d.vChave);
        OVINTRA_VERIFICA(lido);
        QVERIFY(lido->has_value());
        QCOMPARE((*lido)->linhas.size(), 3);
        QCOMPARE((*lido)->linhas.at(0).sAbreviatura, QStringLiteral("FT"));
        QCOMPARE((*lido)->linhas.at(0).item.sNumero, ft);
        QCOMPARE((*lido)->linhas.at(0).item.dData, testerec::kData);
        // Still 123 and not the 23 now open: a loaded line shows the amount as it stood when the
        // document was saved.
        QCOMPARE((*lido)->linhas.at(0).pendente, std::optional<double>(123.0));
        QVERIFY(!(*lido)->linhas.at(2).liquida());
        QCOMPARE((*lido)->linhas.at(2).sAbreviatura, QString());
        QCOMPARE((*lido)->dblTotal, -79.5);
        QCOMPARE((*lido)->cabecalho.sMoeda, QStringLiteral("EUR"));
        QCOMPARE((*lido)->cabecalho.sNome, QStringLiteral("Terceiro 1"));
        QVERIFY(!(*lido)->cabecalho.bAnulado);

        // A re-save: the invoice's amount changed, the credit note's line taken out. The rows are
        // updated in place (same keys), the removed line's row goes at the save.
        const QVariant chaveFt = mFt.at(8);
        // The copy keeps the key and number of the first save, and comoCarregado makes it count as
        // a loaded document. Without that the save could not tell a re-save from a new document.
        LiquidacaoAGravar r = d;
        testeliq::comoCarregado(r);
        r.linhas = (*lido)->linhas;
        // 110 is more than the 23 now open, yet it is accepted: what this document settles itself
        // does not count against it, so the limit is 23 + 100 = 123.
        r.linhas[0].dblCredito = 110;
        r.linhas.removeAt(1);
        g = gravaLiquidacao(db, r);
        OVINTRA_VERIFICA(g);
        QVERIFY(!g.bNovo);
        QCOMPARE(r.vChave, d.vChave);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030")), 1);
        QCOMPARE(movimento(ft, 1001).at(1).toDouble(), 110.0);
        // The same key as before shows that the row was changed where it stood, not deleted and
        // inserted again.
        QCOMPARE(movimento(ft, 1001).at(8), chaveFt);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {d.vChave}), 2);
        // A re-save keeps its number, so the counter stays at 1.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = 30")).toInt(), 1);
        // Saved again unchanged: still one row per line.
        g = gravaLiquidacao(db, r);
        OVINTRA_VERIFICA(g);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030")), 1);
        itens = pendentes(db);
        QCOMPARE(itens.size(), 2);
        // 123 - 110 = 13 remains on the invoice. The credit note is back at its full 23 because
        // the row that settled it went with its line.
        QCOMPARE(item(itens, ft, 1001)->dblAberto, 13.0);
        QCOMPARE(item(itens, nc, 1003)->dblAberto, 23.0);

        // Cancelling: the items are open again by what it settled; lines stay; asked first.
        PedidoAnulacao p;
        // The request carries the type and number twice, as shown and as loaded, so that the
        // cancelling can tell whether the window still stands on the document it opened.
        p.vChave = r.vChave;
        p.iTipoDoc = r.iTipoDoc;
        p.sNumero = r.sNumero;
        p.iTipoCarregado = r.iTipoDoc;
        p.sNumeroCarregado = r.sNumero;
        bool perguntou = false;
        // Answering no is treated as a refusal with an empty text: there is nothing to tell the
        // user, and the movement count below confirms that nothing was deleted.
        ResultadoAnulacao a = anulaLiquidacao(db, p, [&] {
            perguntou = true;
            return false;
        });
        OVINTRA_RECUSA(a, "");
        QVERIFY(perguntou);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030")), 1);
        a = anulaLiquidacao(db, p, [] { return true; });
        OVINTRA_VERIFICA(a);
        QVERIFY(a.bAnulado);
        // Cancelling deletes the movements but keeps the header, marked 1, and its lines. What was
        // settled stays readable and the document can be revived.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1030")), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.vChave}).toInt(), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {r.vChave}), 2);
        QCOMPARE(item(pendentes(db), ft, 1001)->dblAberto, 123.0);
        QVERIFY((*leLiquidacao(db, r.vChave))->cabecalho.bAnulado);
        // Cancelled again: nothing to delete, still cancelled.
        OVINTRA_VERIFICA(anulaLiquidacao(db, p, [] { return true; }));
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.vChave}).toInt(), 1);

        // The document as this desk last saved it was cancelled since: saving that view is
        // refused. Opened again, saving the cancelled document makes it normal and posts it anew.
        const ResultadoLiquidacao velho = gravaLiquidacao(db, r);
        // The view in r still carries the change count from before the cancelling, and the
        // mismatch is what stops the save.
        OVINTRA_RECUSA(velho, ModBD::kTextoAlteradoNoutroPosto);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.vChave}).toInt(), 1);
        // Taking over the current change count is enough to save again. The lines in r were never
        // lost, so the 110 is posted anew.
        r.iAlteracoes = (*leLiquidacao(db, r.vChave))->cabecalho.iAlteracoes;
        OVINTRA_VERIFICA(gravaLiquidacao(db, r));
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.vChave}).toInt(), 0);
        QCOMPARE(movimento(ft, 1001).at(1).toDouble(), 110.0);
    }

    // A supplier's invoice (a credit item) is settled on the debit side; a party that does not
    // exist stores rate 1 and currency 0.
    // A settlement document follows the closing date as a receipt does: a new one dated on or
    // before it, a stored one re-saved (at its date or moved past the closing date) and its
    // cancelling are refused, titled "Data fecho", nothing written and no question asked.
    void dataFecho_data() { testsupport::linhasTiposBD(); }
    // Stores a settlement first and closes the period afterwards, because the closing date would
    // otherwise refuse the setup itself. Each attempt then has to leave the stored state exactly
    // as it was.
    void dataFecho()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const QString ft = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 123);
        LinhaLiquidacao l = Liquidacoes::linhaDeItem(*item(pendentes(db), ft, 1001));
        l.dblCredito = 100;
        LiquidacaoAGravar d = testeliq::documento({l});
        OVINTRA_VERIFICA(gravaLiquidacao(db, d));
        testeliq::comoCarregado(d);
        // The closing date is set to the document's own date, the boundary case: a document dated
        // on that day already counts as closed.
        QVERIFY(testsupport::defineDataFecho(db, testerec::kData));
        // A snapshot of what the refused operations could change: the number of headers and lines,
        // the amount settled, the cancelled mark and the document's date. It is taken before the
        // attempts and compared after them.
        const auto estado = [&] {
            return QStringList{QString::number(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"))),
                               QString::number(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk"))),
                               valor(db, QStringLiteral("SELECT SUM(MV_VAL) FROM vrelmov WHERE MV_CDL = 1030")).toString(),
                               valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave})
                                   .toString(),
                               valor(db, QStringLiteral("SELECT DATA_DOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave})
                                   .toString()};
        };
        const QStringList antes = estado();
        const QString fechado = ModMain::TextoDataFecho(testerec::kData);

        // The 23 left open on the invoice, so the new document is valid in itself and the closing
        // date is its sole ground for refusal.
        LinhaLiquidacao resto = Liquidacoes::linhaDeItem(*item(pendentes(db), ft, 1001));
        LiquidacaoAGravar novo = testeliq::documento({resto});
        ResultadoLiquidacao g = gravaLiquidacao(db, novo);
        OVINTRA_RECUSA(g, fechado);
        QCOMPARE(g.recusa->titulo, Recibos::kTituloDataFecho);
        // A refused new document gets no key, so it still counts as new if it is saved again.
        QVERIFY(novo.vChave.isNull());

        // Works on a copy, which leaves d as stored for the cancelling request below.
        LiquidacaoAGravar guardado = d;
        OVINTRA_RECUSA(gravaLiquidacao(db, guardado), fechado);
        // Moving the date five days past the closing date does not help: the date already stored
        // is checked too, since the re-save would take the document out of the closed period.
        guardado.dData = testerec::kData.addDays(5);
        OVINTRA_RECUSA(gravaLiquidacao(db, guardado), fechado);

        PedidoAnulacao p;
        p.vChave = d.vChave;
        p.iTipoDoc = d.iTipoDoc;
        p.sNumero = d.sNumero;
        p.iTipoCarregado = d.iTipoDoc;
        p.sNumeroCarregado = d.sNumero;
        bool perguntou = false;
        // The callback would say yes, so the refusal cannot come from the answer. perguntou shows
        // that the check runs before the user is asked.
        const ResultadoAnulacao a = anulaLiquidacao(db, p, [&] {
            perguntou = true;
            return true;
        });
        OVINTRA_RECUSA(a, fechado);
        QVERIFY(!perguntou);
        QVERIFY(!a.bAnulado);
        QCOMPARE(estado(), antes);
        QCOMPARE(item(pendentes(db), ft, 1001)->dblAberto, 23.0);
    }

    // The connection lost at the cancelling's COMMIT, its answer never heard (the server out of
    // reach after it): the desk is told that it is not known whether the cancelling was stored,
    // never that nothing was.
    void confirmacaoPerdida()
    {
        // MariaDB only: the test cuts a network connection, and SQLite has none.
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const QString ft = testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 123);
        LinhaLiquidacao l = Liquidacoes::linhaDeItem(*item(pendentes(db), ft, 1001));
        l.dblCredito = 100;
        LiquidacaoAGravar d = testeliq::documento({l});
        OVINTRA_VERIFICA(gravaLiquidacao(db, d));
        testeliq::comoCarregado(d);
        // Qt reports a port of -1 when none was set on the connection; MariaDB's standard port is
        // used then.
        testsupport::ProxyTcp proxy(db.hostName(), db.port() > 0 ? db.port() : 3306);
        // The connection is led through the proxy only now, after the setup, so that the documents
        // above are stored undisturbed.
        QVERIFY(testsupport::passaPeloProxy(db, proxy));
        // The first mode loses the answer, the second turns away what follows. The program
        // therefore cannot reconnect and look up what became of the cancelling.
        proxy.defineModo(testsupport::ProxyTcp::Modo::PerdeResposta, testsupport::ProxyTcp::Modo::Recusa);
        PedidoAnulacao p;
        p.vChave = d.vChave;
        p.iTipoDoc = d.iTipoDoc;
        p.sNumero = d.sNumero;
        p.iTipoCarregado = d.iTipoDoc;
        p.sNumeroCarregado = d.sNumero;
        const ResultadoAnulacao a = anulaLiquidacao(db, p, [] { return true; });
        // Makes sure that an answer really was lost, once; without this the test could pass on
        // some other error.
        QCOMPARE(proxy.perdidas(), 1);
        // Neither success nor a refusal. A refusal means that nothing was written, and that cannot
        // be claimed here.
        QVERIFY(!a && !a.recusado());
        QVERIFY2(a.mensagem.contains(QString::fromUtf8("não se sabe se ficou gravada")), qPrintable(a.mensagem));
    }

    void fornecedor_data() { testsupport::linhasTiposBD(); }
    // No party record is created for supplier 1, which is why the movement gets currency 0 and the
    // header rate 1 instead of the party's own values.
    void fornecedor()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db);
        const QString ftf = testerec::gravaDocumento(db, 11, "FOR", 1, 80);
        const QList<ItemPendente> itens = pendentes(db, QStringLiteral("FOR"));
        QCOMPARE(itens.size(), 1);
        QCOMPARE(ladoDe(itens.first()), QStringLiteral("C"));
        const LinhaLiquidacao l = Liquidacoes::linhaDeItem(itens.first());
        QCOMPARE(l.dblDebito, 80.0);
        LiquidacaoAGravar d = testeliq::documento({l}, QStringLiteral("FOR"));
        OVINTRA_VERIFICA(gravaLiquidacao(db, d));
        // Yearly numbering, with no counter row for 2024 yet: the first number of the year.
        QCOMPARE(d.sNumero, QStringLiteral("2024000001"));
        QVERIFY(pendentes(db, QStringLiteral("FOR")).isEmpty());
        auto m = testsupport::consulta(db, QStringLiteral("SELECT MV_TRG, MV_TREG_AB, MV_VAL, MV_MOEDA FROM vrelmov WHERE MV_CDL = 1030"));
        OVINTRA_VERIFICA(m);
        QVERIFY(m->next());
        // The mirror image of a customer's invoice: the settlement is posted as debit (0) against
        // a credit item (1). The total is therefore +80, where a customer's settled invoice counts
        // as negative.
        QCOMPARE(m->value(0).toInt(), 0);
        QCOMPARE(m->value(1).toInt(), 1);
        QCOMPARE(m->value(2).toDouble(), 80.0);
        QCOMPARE(m->value(3).toInt(), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT CAMBIO_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}).toDouble(), 1.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}).toDouble(), 80.0);
        Q_UNUSED(ftf);
    }

    // Loading: lines in line order whatever their insertion order; a document in a currency
    // without a rate keeps rate 1; a key that no header has gives nothing.
    void carrega_data() { testsupport::linhasTiposBD(); }
    // The rows are inserted by hand, not through the save, so that loading meets gaps and an order
    // that a saved document would not show.
    void carrega()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Stores no rate for the currency; loading must then supply 1.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER) VALUES (77, 'XYZ')"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, TIPTER_S, NRCLI_S, MOEDA_S, "
                                           "MARCA_S, DATA_DOC_S) VALUES (500, 30, '9', 'CLI', 4, 77, 1, ?)"),
                        {testerec::kData});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, MEDIDA1_LS, MEDIDA2_LS) VALUES (500, 2, 50, 0)"));
        // Has a settled number but no settled document type. The number is loaded, yet the line
        // does not count as a settling one.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, MEDIDA1_LS, MEDIDA2_LS, DOCPAGONUM_LS) "
                                           "VALUES (500, 1, 0, 30, 'X')"));
        const ResultadoDe<std::optional<LiquidacaoGuardada>> l = leLiquidacao(db, 500);
        OVINTRA_VERIFICA(l);
        QVERIFY(l->has_value());
        QCOMPARE((*l)->linhas.size(), 2);
        QCOMPARE((*l)->linhas.at(0).dblCredito, 30.0);
        QCOMPARE((*l)->linhas.at(0).item.sNumero, QStringLiteral("X"));
        QVERIFY(!(*l)->linhas.at(0).liquida());
        // 50 - 30 = 20. The header above has no total, so this one is worked out from the lines.
        QCOMPARE((*l)->dblTotal, 20.0);
        QCOMPARE((*l)->cabecalho.sMoeda, QStringLiteral("XYZ"));
        QCOMPARE((*l)->cabecalho.dblCambio, 1.0);
        QVERIFY((*l)->cabecalho.bAnulado);
        // A missing key is a successful read with nothing in it, which callers can tell apart from
        // a failed read.
        const ResultadoDe<std::optional<LiquidacaoGuardada>> nada = leLiquidacao(db, 501);
        OVINTRA_VERIFICA(nada);
        QVERIFY(!nada->has_value());
    }

    // GUID keys: the header and the settling movements take program-made GUIDs.
    void chavesGuid_data() { testsupport::linhasTiposBD(); }
    // The company is created with GUID keys and the document is flagged the same way in
    // bChavesGuid; the test sets both so that they agree.
    void chavesGuid()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, true);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        LiquidacaoAGravar d = testeliq::documento({Liquidacoes::linhaDeItem(pendentes(db).first())});
        d.bChavesGuid = true;
        OVINTRA_VERIFICA(gravaLiquidacao(db, d));
        // fromString gives a null QUuid for text that is not a GUID, so this also catches a
        // numeric key.
        QVERIFY(!QUuid::fromString(d.vChave.toString()).isNull());
        const QString mv = valor(db, QStringLiteral("SELECT MV_NR FROM vrelmov WHERE MV_CDL = 1030")).toString();
        QVERIFY2(!QUuid::fromString(mv).isNull(), qPrintable(mv));
        testeliq::comoCarregado(d);
        OVINTRA_VERIFICA(gravaLiquidacao(db, d));
        // The re-save keeps the movement's GUID; a new one would mean that the row had been
        // replaced.
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_NR FROM vrelmov WHERE MV_CDL = 1030")).toString(), mv);
        QVERIFY(pendentes(db).isEmpty());
    }

    // The refusals: nothing is written.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"zero", "vazio", "repetido", "itemRepetido", "alterado", "tipoAlterado", "permissao",
                                  "debito nan", "credito nan", "debito negativo", "credito negativo", "credito 1e40",
                                  "superior"})
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(c))) << t << QString::fromLatin1(c);
    }
    // Document 5 is stored first and the invoice of 100 stays open. Each case then spoils one
    // thing in an otherwise valid document and names the text it expects, and the common end
    // checks that no header, line or movement was added.
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // With automatic numbering off, the number given in each case is the one that is judged.
        testeliq::defineTipo(db, QStringLiteral("N"));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const LinhaLiquidacao l = Liquidacoes::linhaDeItem(pendentes(db).first());
        // Saved without lines, so it settles nothing. It is the document whose number is repeated
        // and the one that the two changed-identity cases reopen.
        LiquidacaoAGravar primeiro = testeliq::documento({});
        primeiro.sNumero = QStringLiteral("5");
        OVINTRA_VERIFICA(gravaLiquidacao(db, primeiro));

        LiquidacaoAGravar d = testeliq::documento({l});
        d.sNumero = QStringLiteral("6");
        QString esperada;
        if (caso == QLatin1String("zero")) {
            d.sNumero = QStringLiteral("0");
            esperada = kTextoNumeroInvalido;
        } else if (caso == QLatin1String("vazio")) {
            // A blank is treated like the 0 above: both mean that no number was given.
            d.sNumero = QStringLiteral(" ");
            esperada = kTextoNumeroInvalido;
        } else if (caso == QLatin1String("repetido")) {
            d.sNumero = QStringLiteral("5");
            esperada = textoNumeroRepetido(QStringLiteral("5"));
        } else if (caso == QLatin1String("itemRepetido")) {
            // The same item on two lines would be settled twice, so it is refused by name before
            // any amounts are compared.
            d.linhas << l;
            esperada = textoItemRepetido(l);
        } else if (caso == QLatin1String("alterado") || caso == QLatin1String("tipoAlterado")) {
            // Reopens document 5 and then makes it differ from what was loaded, in its number (6
            // against 5) or in its type (31 as the loaded one).
            d = primeiro;
            testeliq::comoCarregado(d);
            d.linhas = {l};
            if (caso == QLatin1String("alterado"))
                d.sNumero = QStringLiteral("6");
            else
                d.iTipoCarregado = 31;
            esperada = kTextoAlterado;
        } else if (caso == QLatin1String("permissao")) {
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (3, 0, 4, 1, 0, 0)"));
            d.iCodUtil = 3;
            esperada = kTextoSemPermissaoCriar;
        } else if (caso.startsWith(QLatin1String("debito"))) {
            // The invoice's line taken on the wrong side, by an amount that is no amount.
            d.linhas[0].dblCredito = 0;
            // NaN needs a check of its own: it compares false with everything, so a test for
            // negative or too large amounts would let it through.
            d.linhas[0].dblDebito = caso.endsWith(QLatin1String("nan")) ? std::numeric_limits<double>::quiet_NaN() : -5;
            esperada = caso.endsWith(QLatin1String("nan"))
                         ? QString::fromUtf8("Débito (linha 1): o valor não é um número válido.")
                         : QString::fromUtf8("Débito (linha 1): o valor não pode ser negativo.");
        } else if (caso == QLatin1String("credito nan")) {
            d.linhas[0].dblCredito = std::numeric_limits<double>::quiet_NaN();
            esperada = QString::fromUtf8("Crédito (linha 1): o valor não é um número válido.");
        } else if (caso == QLatin1String("credito negativo")) {
            d.linhas[0].dblCredito = -5;
            esperada = QString::fromUtf8("Crédito (linha 1): o valor não pode ser negativo.");
        } else if (caso == QLatin1String("credito 1e40")) {
            // A finite number, so it passes the check for NaN, but far beyond what the column can
            // hold.
            d.linhas[0].dblCredito = 1e40;
            esperada = QString::fromUtf8("Crédito (linha 1): o valor ultrapassa o máximo que se pode guardar.");
        } else if (caso == QLatin1String("superior")) {
            // One cent above the 100 open, the smallest excess there is.
            d.linhas[0].dblCredito = 100.01;
            esperada = textoItemLiquidado(d.linhas[0], 100);
            // Nothing settled it meanwhile: the message says the line asks more than is open.
            QVERIFY2(esperada.contains(QString::fromUtf8("mais do que está em aberto")), qPrintable(esperada));
            QVERIFY2(!esperada.contains(QStringLiteral("noutro posto")), qPrintable(esperada));
        }
        // Counted after the setup, so document 5 and the invoice are part of the base and only
        // what the refused save adds would show.
        const int cabecalhos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        const int linhas = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk"));
        const int movimentos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
        const ResultadoLiquidacao g = gravaLiquidacao(db, d);
        OVINTRA_RECUSA(g, esperada);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cabecalhos);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), linhas);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);
        QCOMPARE(pendentes(db).size(), 1);
    }

    // A line's movement that fails to be written undoes the whole save: header, lines, counter.
    void falhaDesfazTudo_data() { testsupport::linhasTiposBD(); }
    // Forces a database error in the middle of a save that passes the checks, to show that the
    // parts already written do not outlive it.
    void falhaDesfazTudo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testeliq::defineTipo(db, QStringLiteral("S"), 3);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const LinhaLiquidacao l = Liquidacoes::linhaDeItem(pendentes(db).first());
        // Another document's row that the line's movement clashes with: its insert fails.
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE UNIQUE INDEX ix_teste_liq ON vrelmov (MV_CDL, MV_NDOC_AB)"));
        // Planted after the open item was read. It belongs to party 2 but shares the posting code
        // and the invoice number, the two columns of the unique index.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_CDL, MV_DO, MV_VAL, MV_TRG, MV_NDOC_AB) "
                                           "VALUES (900, 'CLI', 2, 1030, 'outro', 1, 0, ?)"),
                        {l.item.sNumero});
        // The free line posts nothing and cannot fail; the settling line after it runs into the
        // index.
        LiquidacaoAGravar d = testeliq::documento({livre(QStringLiteral("a"), 1, 0), l});
        const int cabecalhos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        const ResultadoLiquidacao g = gravaLiquidacao(db, d);
        QVERIFY(!g);
        // An error and not a refusal: no rule was broken, the database itself turned the row down.
        QVERIFY(!g.recusado());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cabecalhos);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 30")), 0);
        // The save would have taken number 4. The counter is back at 3, so the failed attempt
        // leaves no gap in the numbering.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = 30")).toInt(), 3);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstLiquidacoes)

} // namespace tst_liquidacoes
#include "tst_liquidacoes.moc"
