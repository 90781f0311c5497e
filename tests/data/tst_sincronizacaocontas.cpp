// The check of the documents of a period against their current-account movements (invoices and
// receipt lines), and the correction that posts chosen documents again: which rows are listed,
// the bounds of period and codes, keys of both forms, the right to change documents, the
// closing date and a failure of one document among others. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/Chaves.h"
#include "data/contascorrentes/SincronizacaoContas.h"
#include "support/DadosTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <algorithm>

namespace tst_sincronizacaocontas {

using namespace testedocs;
using namespace SincronizacaoContas;

namespace {

// The codes stay apart because the fixture derives the account code of a movement as the type plus
// 1000, so 310 becomes 1310 and 313 becomes 1313. The receipts test computes the same sum by hand.
constexpr int kFt = 310;          // posts (1310)
constexpr int kNaoLanca = 311;    // does not post
constexpr int kTipoO = 312;       // kind "O", posts
constexpr int kRecibo = 313;      // receipts, post (1313)

// The movement a document gets, measured against its total of 100: none, 100, -100, 90, 100.0001,
// or two movements of 100 and 80.
enum class Mov { Nenhum, Igual, Oposto, Outro, Fraccao, Dois };

// One row of the fixture. The listado flag is the expected answer of the default request only;
// tests with other bounds spell out their own lists, so a new row here must be checked against
// those too.
struct Doc {
    const char* numero;
    int tipo;
    QDate data;
    const char* tipoTer;
    int cod;
    // 1 marks a cancelled document. Both 0 and Null count as not cancelled, which is why row 7 is
    // listed and row 6 is not.
    int marca;       // -1: Null
    Mov mov;
    bool listado;    // in the invoices' check of March, CLI 1 to 2
};

// Rows 6 and 8 to 13 lack a movement as row 1 does, but each has one reason to stay out:
// cancelled, non-posting type, kind O, receipt, a day past March, code 3, or another kind of third
// party. Row 3 shows that an opposite sign counts as equal, row 5 that a difference of 0.0001 does
// not. Keep the rows in ascending number, since facturas builds its expected list in this order.
const Doc kDocs[] = {
    {"1", kFt, QDate(2024, 3, 1), "CLI", 1, 0, Mov::Nenhum, true},
    {"2", kFt, QDate(2024, 3, 31), "CLI", 1, 0, Mov::Outro, true},
    {"3", kFt, QDate(2024, 3, 5), "CLI", 1, 0, Mov::Oposto, false},
    {"4", kFt, QDate(2024, 3, 5), "CLI", 1, 0, Mov::Igual, false},
    {"5", kFt, QDate(2024, 3, 5), "CLI", 2, 0, Mov::Fraccao, true},
    {"6", kFt, QDate(2024, 3, 5), "CLI", 1, 1, Mov::Nenhum, false},
    {"7", kFt, QDate(2024, 3, 5), "CLI", 1, -1, Mov::Nenhum, true},
    {"8", kNaoLanca, QDate(2024, 3, 5), "CLI", 1, 0, Mov::Nenhum, false},
    {"9", kTipoO, QDate(2024, 3, 5), "CLI", 1, 0, Mov::Nenhum, false},
    {"10", kRecibo, QDate(2024, 3, 5), "CLI", 1, 0, Mov::Nenhum, false},
    {"11", kFt, QDate(2024, 4, 1), "CLI", 1, 0, Mov::Nenhum, false},
    {"12", kFt, QDate(2024, 3, 5), "CLI", 3, 0, Mov::Nenhum, false},
    {"13", kFt, QDate(2024, 3, 5), "FOR", 1, 0, Mov::Nenhum, false},
    {"14", kFt, QDate(2024, 3, 5), "CLI", 1, 0, Mov::Dois, true},
};

// Every document of kDocs has this total, so a movement agrees with its document when its absolute
// value is 100.
constexpr double kTotal = 100;

// The keys of the fixture: numbers from 1, or GUID texts.
struct GeradorChaves {
    // Must match the key form the test company was created with, otherwise the keys would not fit
    // its tables.
    bool guid = false;
    int proxima = 1;
    // Documents and movements draw from the same counter, so a number is not used twice in either
    // table: invoice 1 takes key 1, invoice 2 takes key 2 and its movement key 3.
    QVariant nova() { return guid ? QVariant(Chaves::novoGuid()) : QVariant(proxima++); }
};

// The last three arguments name the document a receipt's movement settles; an invoice's own
// movement leaves them out. Month and date are fixed at 5 March whatever the document's date, so
// invoice 2 of 31 March still has to be matched with its movement by the other columns.
void insereMovimento(QSqlDatabase db, GeradorChaves& chaves, const QString& tipoTer, int cod, int cdl, const QString& numero,
                     double valor, const QVariant& cdlAb = {}, const QVariant& numeroAb = {}, const QVariant& dataAb = {})
{
    // An omitted argument is an invalid QVariant, replaced here by a Null of the column's type so
    // that the driver binds a typed Null. The ten values follow the order of the placeholders;
    // month, MV_DI, MV_TRG and currency column are literals in the statement.
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_DI, "
                                        "MV_TRG, MV_VAL, MV_MOEDA, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB) "
                                        "VALUES (?, ?, ?, 3, ?, ?, ?, '', 0, ?, 1, ?, ?, ?)"),
                         {chaves.nova(), tipoTer, cod, QDate(2024, 3, 5), cdl, numero, valor,
                          cdlAb.isValid() ? cdlAb : QVariant(QMetaType::fromType<int>()),
                          numeroAb.isValid() ? numeroAb : QVariant(QMetaType::fromType<QString>()),
                          dataAb.isValid() ? dataAb : QVariant(QMetaType::fromType<QDate>())});
}

// The types differ in the trailing arguments alone: kNaoLanca passes a final 0 where the others
// keep the default, kTipoO has kind O and kRecibo kind R.
void preparaTipos(QSqlDatabase db)
{
    defineTipo(db, kFt, QStringLiteral("S"), 0, QString());
    defineTipo(db, kNaoLanca, QStringLiteral("S"), 0, QString(), QStringLiteral("V"), QStringLiteral("F"), 0);
    defineTipo(db, kTipoO, QStringLiteral("S"), 0, QString(), QStringLiteral("V"), QStringLiteral("O"));
    defineTipo(db, kRecibo, QStringLiteral("S"), 0, QString(), QStringLiteral("V"), QStringLiteral("R"));
    // The correction's text names documents by this abbreviation, as in "FT 20 de 29-02-2024", so
    // the tests that search the text depend on it.
    OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_ABRV = 'FT' WHERE DOC_COD = ?"), {kFt});
}

// The documents of kDocs, each with the movements its row asks for; the keys by number.
QHash<QString, QVariant> preparaDocumentos(QSqlDatabase db, GeradorChaves& chaves)
{
    preparaTipos(db);
    QHash<QString, QVariant> r;
    for (const Doc& d : kDocs) {
        const QString numero = QString::fromLatin1(d.numero);
        const QString tipoTer = QString::fromLatin1(d.tipoTer);
        // The document's key is drawn before those of its movements and is also returned by
        // number, so tests can choose documents without knowing the key's form.
        const QVariant chave = chaves.nova();
        r.insert(numero, chave);
        Cabecalho c;
        c.sTipoTer = tipoTer;
        c.lCodTer = d.cod;
        c.dblTotal = kTotal;
        insereCabecalho(db, chave, d.tipo, numero, d.data, c);
        // Written after the insert because the mark must also be able to be Null: -1 becomes a
        // typed Null, any other value goes in as it is. The name carries the code, giving "Cliente
        // 2" for code 2, so a test can tell that the right customer came back.
        testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = ?, NOME_CLIENTE_S = ? WHERE CHAVE_CABECALHO = ?"),
                             {d.marca < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(d.marca),
                              QStringLiteral("Cliente %1").arg(d.cod), chave});
        const int cdl = d.tipo + 1000;
        switch (d.mov) {
        case Mov::Nenhum: break;
        case Mov::Igual: insereMovimento(db, chaves, tipoTer, d.cod, cdl, numero, kTotal); break;
        case Mov::Oposto: insereMovimento(db, chaves, tipoTer, d.cod, cdl, numero, -kTotal); break;
        case Mov::Outro: insereMovimento(db, chaves, tipoTer, d.cod, cdl, numero, 90); break;
        case Mov::Fraccao: insereMovimento(db, chaves, tipoTer, d.cod, cdl, numero, kTotal + 0.0001); break;
        // The first movement agrees with the total and the second does not, so the document must
        // be listed on account of the 80 even though a correct movement exists.
        case Mov::Dois:
            insereMovimento(db, chaves, tipoTer, d.cod, cdl, numero, kTotal);
            insereMovimento(db, chaves, tipoTer, d.cod, cdl, numero, 80);
            break;
        }
    }
    return r;
}

// The defaults are the period and codes that the listado flags describe. A test that moves only
// the start, as corrige does with 1 February, keeps 31 March as the end.
PedidoVerificacao pedido(Modo modo, const QDate& de = QDate(2024, 3, 1), const QDate& ate = QDate(2024, 3, 31),
                         int codDe = 1, int codAte = 2)
{
    PedidoVerificacao p;
    p.modo = modo;
    p.de = de;
    p.ate = ate;
    p.sTipoTer = QStringLiteral("CLI");
    p.lCodDe = codDe;
    p.lCodAte = codAte;
    return p;
}

// Repeated numbers are kept on purpose: a document listed twice makes the comparison with the
// expected list fail.
QStringList numeros(const QList<Discrepancia>& l)
{
    QStringList r;
    for (const Discrepancia& d : l)
        r << d.sNumero;
    // The numbers are sorted by value and not as text, so 2 comes before 14. Expected lists must
    // be written in that order.
    std::sort(r.begin(), r.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return r;
}

// Gives four rows, from "sqlite:numero" to "mariadb:guid", so that each engine is tried with both
// forms of key.
void linhasTipoChave()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const char* tipo : {"sqlite", "mariadb"})
        for (bool guid : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1:%2").arg(QLatin1String(tipo), guid ? QStringLiteral("guid")
                                                                                            : QStringLiteral("numero"))))
                << QString::fromLatin1(tipo) << guid;
}

} // namespace

// Each database test creates its own company, fills it through preparaDocumentos and then calls
// verifica or corrige, so no test depends on rows left by another. The last test needs no database
// and works on a result built by hand.
class TstSincronizacaoContas : public QObject {
    Q_OBJECT
private slots:
    // Which invoices are listed, with their movement's key and value (none when missing).
    void facturas_data() { linhasTipoChave(); }
    void facturas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        GeradorChaves chaves{guid};
        const auto docs = preparaDocumentos(db, chaves);

        const auto r = verifica(db, pedido(Modo::Facturas));
        OVINTRA_VERIFICA(r);
        QStringList esperados;
        for (const Doc& d : kDocs)
            if (d.listado)
                esperados << QString::fromLatin1(d.numero);
        QCOMPARE(numeros(r.valor), esperados);
        for (const Discrepancia& d : r.valor) {
            // Compared as text, so the test does not depend on the type in which the driver
            // returns a number or a GUID.
            QCOMPARE(d.vChave.toString(), docs.value(d.sNumero).toString());
            QCOMPARE(d.iTipoDoc, kFt);
            // The value reported is the document's total; the movement's amount comes separately
            // in vValorCco.
            QCOMPARE(d.dblValor, kTotal);
            QVERIFY(d.vDocPago.isNull());
            QVERIFY(d.vNumDocPago.isNull());
            QCOMPARE(d.sNome, QStringLiteral("Cliente %1").arg(d.lCodTer));
            if (d.sNumero == QLatin1String("1"))
                QCOMPARE(d.dData, QDate(2024, 3, 1));
            // These two have no movement, so both its key and its value must be Null rather than
            // zero.
            if (d.sNumero == QLatin1String("1") || d.sNumero == QLatin1String("7")) {
                QVERIFY(d.vRegCco.isNull());
                QVERIFY(d.vValorCco.isNull());
            } else {
                QVERIFY(!d.vRegCco.isNull());
                // The movement shown is the one that disagrees: 90 for invoice 2, 100.0001 for
                // invoice 5 and, for invoice 14, the 80 and not the matching 100. The tolerance
                // below is far smaller than 0.0001, so 100 would not pass for invoice 5.
                const double esperado = d.sNumero == QLatin1String("2") ? 90 : d.sNumero == QLatin1String("5") ? kTotal + 0.0001 : 80;
                QVERIFY2(qAbs(d.vValorCco.toDouble() - esperado) < 1e-9, qPrintable(d.vValorCco.toString()));
            }
        }

        // The statement of the list gives the same rows.
        const ListaVerificacao l = lista(pedido(Modo::Facturas));
        QCOMPARE(l.colunas.size(), int(kColunas));
        // Wrapping the statement counts its rows without reading them, with the same bound values.
        // The alias is required by MariaDB for a subquery in FROM.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM (") + l.comando.sql + QStringLiteral(") x"), l.comando.valores),
                 esperados.size());
    }

    // The period and the range of codes bound the rows, both ends included.
    void limites_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<int>("codDe");
        QTest::addColumn<int>("codAte");
        QTest::addColumn<QStringList>("esperados");
        struct L { const char* nome; QDate de, ate; int codDe, codAte; QStringList esperados; };
        // Single-day periods prove both ends are included: 1 March finds only invoice 1 and 31
        // March only invoice 2, even with the widest codes. Extending to April adds invoice 11,
        // extending to code 3 adds invoice 12. Invoice 13 appears nowhere because the request asks
        // for CLI.
        const L linhas[] = {
            {"primeiro dia", QDate(2024, 3, 1), QDate(2024, 3, 1), 1, 2, {"1"}},
            {"ultimo dia", QDate(2024, 3, 31), QDate(2024, 3, 31), 0, 99999999, {"2"}},
            {"ate abril", QDate(2024, 3, 1), QDate(2024, 4, 30), 1, 2, {"1", "2", "5", "7", "11", "14"}},
            {"so o 2", QDate(2024, 3, 1), QDate(2024, 3, 31), 2, 2, {"5"}},
            {"ate o 3", QDate(2024, 3, 1), QDate(2024, 3, 31), 1, 3, {"1", "2", "5", "7", "12", "14"}},
            {"sem codigos", QDate(2024, 3, 1), QDate(2024, 3, 31), 4, 9, {}},
        };
        for (const char* tipo : {"sqlite", "mariadb"})
            for (const L& l : linhas)
                QTest::newRow(qPrintable(QStringLiteral("%1:%2").arg(QLatin1String(tipo), QLatin1String(l.nome))))
                    << QString::fromLatin1(tipo) << l.de << l.ate << l.codDe << l.codAte << l.esperados;
    }
    void limites()
    {
        QFETCH(QString, tipo);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(int, codDe);
        QFETCH(int, codAte);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        GeradorChaves chaves;
        preparaDocumentos(db, chaves);
        const auto r = verifica(db, pedido(Modo::Facturas, de, ate, codDe, codAte));
        OVINTRA_VERIFICA(r);
        QCOMPARE(numeros(r.valor), esperados);
    }

    // Receipt lines whose settling movement is missing or carries another amount (received plus
    // discount); the invoices are not listed in this mode, nor cancelled receipts.
    void recibos_data() { linhasTipoChave(); }
    void recibos()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        GeradorChaves chaves{guid};
        preparaDocumentos(db, chaves);

        // One receipt line: the number of the invoice paid, the amount received, the discount, and
        // the settling movement's value and the invoice date that movement names. An invalid
        // movimento means that no movement is inserted.
        struct Linha { const char* paga; double recebido, desconto; QVariant movimento; QDate dataMov; };
        const QDate dataFt(2024, 3, 5);
        // The expected amount is received plus discount, so the line for invoice 3 must report 40
        // + 5 = 45. The line for invoice 7 has the right amount, but its movement names 6 March
        // while the line names 5 March; they do not match and the line counts as unsettled.
        const QList<Linha> linhas = {
            {"4", 60, 0, 60.0, dataFt},      // settled as received: not listed
            {"3", 40, 5, QVariant(), dataFt},  // no settling movement
            {"2", 30, 0, 25.0, dataFt},      // another amount
            {"5", 20, 0, -20.0, dataFt},     // the opposite sign: not listed
            {"7", 10, 0, 10.0, QDate(2024, 3, 6)},   // a movement of another item's date
        };
        // Writes a whole receipt with the five lines above. The mark alone tells the two receipts
        // apart, so whatever is missing for the second one is due to its cancellation.
        const auto recibo = [&](const QString& numero, int marca) {
            const QVariant chave = chaves.nova();
            insereCabecalho(db, chave, kRecibo, numero, QDate(2024, 3, 10));
            testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = ? WHERE CHAVE_CABECALHO = ?"), {marca, chave});
            for (int i = 0; i < linhas.size(); ++i) {
                const Linha& l = linhas.at(i);
                testsupport::executa(db,
                                     QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS, NRDOC_LS, TIPTER_LS, "
                                                    "NRCLI_LS, DOCPAGO_LS, DOCPAGONUM_LS, DOCPAGODAT_LS, PRECO_LS, MEDIDA1_LS) "
                                                    "VALUES (?, ?, ?, ?, 'CLI', 1, ?, ?, ?, ?, ?)"),
                                     {chave, i + 1, kRecibo, numero, kFt + 1000, QString::fromLatin1(l.paga), dataFt,
                                      l.recebido, l.desconto});
                // The movement carries the receipt's own number under 1313 and names the invoice
                // paid, under 1310, in the three settlement columns.
                if (l.movimento.isValid())
                    insereMovimento(db, chaves, QStringLiteral("CLI"), 1, kRecibo + 1000, numero, l.movimento.toDouble(),
                                    kFt + 1000, QString::fromLatin1(l.paga), l.dataMov);
            }
        };
        recibo(QStringLiteral("R1"), 0);
        recibo(QStringLiteral("R2"), 1);

        const auto r = verifica(db, pedido(Modo::Recibos));
        OVINTRA_VERIFICA(r);
        QStringList pagos;
        for (const Discrepancia& d : r.valor) {
            // Holds for each row, so neither the cancelled R2, whose lines are the same, nor any
            // invoice of kDocs may slip in.
            QCOMPARE(d.sNumero, QStringLiteral("R1"));
            QCOMPARE(d.iTipoDoc, kRecibo);
            QCOMPARE(d.vDocPago.toInt(), kFt + 1000);
            pagos << d.vNumDocPago.toString();
            if (d.vNumDocPago.toString() == QLatin1String("3")) {
                QCOMPARE(d.dblValor, 45.0);
                QVERIFY(d.vRegCco.isNull());
                QVERIFY(d.vValorCco.isNull());
            } else if (d.vNumDocPago.toString() == QLatin1String("2")) {
                QCOMPARE(d.dblValor, 30.0);
                QCOMPARE(d.vValorCco.toDouble(), 25.0);
            }
        }
        // A text sort is enough here because the numbers have one digit.
        pagos.sort();
        QCOMPARE(pagos, QStringList({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("7")}));
    }

    // The chosen documents are posted again, each with the due date of its payment terms; one
    // dated on or before the closing date and one cancelled meanwhile are left and named; the
    // next check no longer lists the corrected ones.
    void corrige_data() { linhasTipoChave(); }
    void corrige()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        GeradorChaves chaves{guid};
        const auto docs = preparaDocumentos(db, chaves);
        // Invoice 1 on 30 days' terms; invoice 20 before the closing date, without a movement.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET CONDPAG_S = 2 WHERE CHAVE_CABECALHO = ?"), {docs.value("1")});
        // Invoice 20 is not in kDocs. It is dated on the closing day itself, which proves that the
        // closing date is included in the closed period.
        const QVariant fechado = chaves.nova();
        insereCabecalho(db, fechado, kFt, QStringLiteral("20"), QDate(2024, 2, 29));
        const std::optional<QDate> fecho = QDate(2024, 2, 29);

        // Starts in February so that invoice 20 is found as well.
        const auto antes = verifica(db, pedido(Modo::Facturas, QDate(2024, 2, 1)));
        OVINTRA_VERIFICA(antes);
        QCOMPARE(numeros(antes.valor), QStringList({"1", "2", "5", "7", "14", "20"}));
        // Invoice 7 is cancelled after the check.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 1 WHERE CHAVE_CABECALHO = ?"), {docs.value("7")});

        // Invoice 2 chosen twice; invoice 14 (two movements) left out.
        PedidoCorreccao p;
        for (const Discrepancia& d : antes.valor)
            if (d.sNumero != QLatin1String("14"))
                p.chaves << d.vChave;
        // Makes six keys for five documents; the repeated one must not be posted or reported
        // twice.
        p.chaves << docs.value("2");
        p.iCodUtil = 1;
        // The closing date is stored in the database and not passed in the request; the correction
        // reads it there and hands it back in dDataFecho.
        QVERIFY(testsupport::defineDataFecho(db, fecho));
        // Tells the correction which form the chosen keys have, so it must agree with the
        // company's.
        p.bChavesGuid = guid;
        // Taken after the last change to the fixture, so the later difference comes from the
        // correction alone.
        const int movimentosAntes = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
        const ResultadoCorreccao r = SincronizacaoContas::corrige(db, p);
        OVINTRA_VERIFICA(r);
        QVERIFY(!r.recusado());
        QCOMPARE(r.documentos.size(), 5);   // each key once
        QStringList corrigidos;
        for (const DocumentoCorreccao& d : r.comEstado(EstadoCorreccao::Corrigido))
            corrigidos << d.sNumero;
        corrigidos.sort();
        QCOMPARE(corrigidos, QStringList({"1", "2", "5"}));
        QCOMPARE(r.comEstado(EstadoCorreccao::Fecho).size(), 1);
        QCOMPARE(r.comEstado(EstadoCorreccao::Fecho).first().sNumero, QStringLiteral("20"));
        QCOMPARE(r.comEstado(EstadoCorreccao::Anulado).size(), 1);
        QCOMPARE(r.comEstado(EstadoCorreccao::Anulado).first().sNumero, QStringLiteral("7"));
        // One movement added (invoice 1's), the others refreshed in place.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentosAntes + 1);
        auto q = consulta(db, QStringLiteral("SELECT MV_VAL, MV_DTV, MV_CDL, MV_TRG, MV_DATA FROM vrelmov WHERE MV_DO = '1'"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toDouble(), kTotal);
        // The due date is the document's date plus its terms: 1 March plus 30 days is 31 March.
        QCOMPARE(q->value(1).toDate(), QDate(2024, 3, 31));
        QCOMPARE(q->value(2).toInt(), kFt + 1000);
        QCOMPARE(q->value(3).toInt(), 0);
        // The new movement takes the document's date, unlike those of the fixture, which are all
        // dated 5 March.
        QCOMPARE(q->value(4).toDate(), QDate(2024, 3, 1));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO IN ('20', '7')")), 0);

        QCOMPARE(r.dDataFecho, fecho);
        const QString texto = textoCorreccao(r, r.dDataFecho);
        QVERIFY2(texto.contains(QStringLiteral("FT 20 de 29-02-2024")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("29-02-2024")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("FT 7 de 05-03-2024")), qPrintable(texto));
        // The space after the number keeps the search from matching a longer one, such as 14.
        // Corrected documents are not named in the text.
        QVERIFY(!texto.contains(QStringLiteral("FT 1 ")));

        const auto depois = verifica(db, pedido(Modo::Facturas, QDate(2024, 2, 1)));
        OVINTRA_VERIFICA(depois);
        // Invoices 1, 2 and 5 now agree and 7 is out because it is cancelled. Invoice 14 was not
        // chosen and 20 was refused by the closing date, so both are still listed.
        QCOMPARE(numeros(depois.valor), QStringList({"14", "20"}));
    }

    // Without the right to change documents nothing is written; with nothing chosen nothing
    // happens.
    void semPermissao_data() { testsupport::linhasTiposBD(); }
    void semPermissao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        GeradorChaves chaves;
        const auto docs = preparaDocumentos(db, chaves);
        // This row is what denies user 5 the change; the tests that act as user 1 add no such row
        // and are not refused.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 0, 4, 0, 1, 0)"));
        const int movimentos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
        PedidoCorreccao p;
        // One document that would need a new movement and one whose movement would be refreshed,
        // so that either kind of write would show.
        p.chaves = {docs.value("1"), docs.value("2")};
        p.iCodUtil = 5;
        ResultadoCorreccao r = SincronizacaoContas::corrige(db, p);
        OVINTRA_RECUSA(r, "Você não tem permissão para alterar movimentos!");
        QCOMPARE(r.recusa->titulo, QStringLiteral("Acesso negado"));
        QVERIFY(r.documentos.isEmpty());
        // The count would reveal a movement inserted for invoice 1; the value of 90 below would
        // reveal a refresh of invoice 2 to 100.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_DO = '2'")).toDouble(), 90.0);

        // The same request with a user who has the right, so the empty result comes from the empty
        // choice and not from a refusal.
        p.chaves.clear();
        p.iCodUtil = 1;
        r = SincronizacaoContas::corrige(db, p);
        QVERIFY(r.ok && !r.recusado() && r.documentos.isEmpty());
    }

    // A document whose posting fails is rolled back and reported; the others are posted.
    void falhaDeUm_data() { testsupport::linhasTiposBD(); }
    void falhaDeUm()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        GeradorChaves chaves;
        const auto docs = preparaDocumentos(db, chaves);
        // Invoice 1 has no movement and needs an insert, which fails; invoice 2 has one of 90,
        // which is only refreshed. One call thus gives one failure and one success.
        OVINTRA_VERIFICA(injectaFalhaMovimentos(db, false));   // inserts fail, refreshes go through
        PedidoCorreccao p;
        p.chaves = {docs.value("1"), docs.value("2")};
        p.iCodUtil = 1;
        const ResultadoCorreccao r = SincronizacaoContas::corrige(db, p);
        // The failure is removed before the result is examined, because a failing check returns
        // from the test at once and would leave it in place.
        QVERIFY(retiraFalhaMovimentos(db));
        // The call as a whole succeeds even though one document failed; that failure is kept in
        // the document's own entry.
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.documentos.size(), 2);
        // The entries follow the order of the chosen keys, so position 0 is invoice 1 and position
        // 1 is invoice 2.
        QCOMPARE(r.documentos.at(0).estado, EstadoCorreccao::Falhou);
        QVERIFY(!r.documentos.at(0).falha.ok);
        QCOMPARE(r.documentos.at(1).estado, EstadoCorreccao::Corrigido);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = '1'")), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_DO = '2'")).toDouble(), kTotal);
        const QString texto = textoCorreccao(r, std::nullopt);
        // The colon and space after the date introduce the reason for the failure. Invoice 2 was
        // posted and must not be named.
        QVERIFY2(texto.contains(QStringLiteral("FT 1 de 01-03-2024: ")), qPrintable(texto));
        QVERIFY(!texto.contains(QStringLiteral("FT 2 ")));
    }

    // A document whose posting's COMMIT went with its connection, its outcome not found (as the
    // transaction of each document answers it): it may well be corrected, so it is never listed
    // among those that could not be, nor told with the engine's error number before its answer.
    void correccaoPorConfirmar()
    {
        Resultado falha = Resultado::falha(QString::fromUtf8("Perdeu-se a ligação ao servidor da base de dados \"s:3306\" "
                                                             "enquanto a operação era confirmada: não se sabe se ficou gravada."),
                                           QStringLiteral("QMYSQL"), QStringLiteral("2013"), Resultado::Tipo::LigacaoPerdida);
        // This outcome is what sets the case apart: the document's state is still Falhou, so the
        // text has to look at the outcome inside the failure to choose its wording.
        falha.desfecho = Resultado::Desfecho::PorConfirmar;
        ResultadoCorreccao r;
        DocumentoCorreccao d;
        d.sTipo = QStringLiteral("FT");
        d.sNumero = QStringLiteral("1");
        d.dData = QDate(2024, 3, 1);
        d.estado = EstadoCorreccao::Falhou;
        d.falha = falha;
        r.documentos << d;
        const QString texto = textoCorreccao(r, std::nullopt);
        QVERIFY2(texto.contains(QStringLiteral("FT 1 de 01-03-2024")), qPrintable(texto));
        // The message must appear as it is, since it tells the user that the result is unknown.
        QVERIFY2(texto.contains(falha.mensagem), qPrintable(texto));
        QVERIFY2(!texto.contains(QString::fromUtf8("Não foi possível corrigir")), qPrintable(texto));
        // The date in the text is of 2024, so 2013 could only come from the error code.
        QVERIFY2(!texto.contains(QStringLiteral("Error #")) && !texto.contains(QStringLiteral("2013")), qPrintable(texto));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstSincronizacaoContas)

} // namespace tst_sincronizacaocontas
#include "tst_sincronizacaocontas.moc"
