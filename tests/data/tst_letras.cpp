// Bills of exchange: the bill types made sure of, the number proposal, the pending documents and
// their signs, the save (own row and settling rows, the rewrite of a loaded bill), the refusals
// that write nothing, the deletion, and the bills list with its filters. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "RecibosTeste.h"

#include "data/ConsultaLayout.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/letras/ImpressaoLetra.h"
#include "data/DialectoExecucao.h"
#include "data/letras/Letras.h"
#include "data/letras/ListaLetras.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/DadosTeste.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>
#include <algorithm>

namespace tst_letras {

using namespace Letras;
using testsupport::conta;
using testsupport::valor;

namespace {

// Bill date used by the helpers and by the closing-date cases. It falls inside the 2024 window of
// filtroLista and five days before the "today" that contexto sets.
const QDate kDataLetra(2024, 4, 15);

// The kind is "C" for customers or "F" for suppliers. With bCarregada true, gravaLetra treats the
// bill as an existing one to rewrite and eliminaLetra accepts it; with false a save creates a bill
// and a deletion is refused.
ContextoLetra contexto(const QString& kind = QStringLiteral("C"), bool carregada = false)
{
    ContextoLetra c;
    c.sKind = kind;
    c.bCarregada = carregada;
    // A fixed day keeps the outcome independent of the date on which the tests are run.
    c.dHoje = QDate(2024, 4, 20);
    return c;
}

// The bill comes back without lines and without a value, so the caller has to fill both before
// saving. Its key stays null until gravaLetra succeeds and stores the new one in it.
Letra novaLetra(const QString& numero, const QString& tipoTer = QStringLiteral("CLI"), qint32 cod = 1)
{
    Letra l;
    l.iTipo = kTipoLetra;
    l.sNumero = numero;
    l.dData = kDataLetra;
    l.dVencimento = QDate(2024, 7, 15);
    l.sTipoTer = tipoTer;
    l.lCodTer = cod;
    l.sObs = QStringLiteral("Letra de teste");
    return l;
}

// The pending documents of the party of the kind, by number.
QMap<QString, double> pendentes(QSqlDatabase db, const QString& kind, qint32 cod, const IdentidadeItem& letra = {})
{
    // The map sorts by number, so the comparisons don't depend on the order of the query. Two
    // documents with the same number would collapse into one entry, which is why the numbers in a
    // test must differ.
    QMap<QString, double> r;
    const auto p = pendentesLetra(db, kind, cod, letra);
    // qFail marks the test as failed but doesn't leave it; the empty map lets the caller go on to
    // its own comparison.
    if (!p.ok) {
        QTest::qFail(qPrintable(p.mensagem), __FILE__, __LINE__);
        return r;
    }
    // The amounts keep their sign: for a customer, an invoice of 100 is 100 and a credit note of
    // 30 is -30.
    for (const PendenteLetra& x : *p)
        r.insert(x.sNumero, x.dblPendente);
    return r;
}

// A bill of the party that takes every pending document whole.
Letra letraDosPendentes(QSqlDatabase db, const QString& numero, const QString& kind = QStringLiteral("C"),
                        const QString& tipoTer = QStringLiteral("CLI"))
{
    // The lines are those of party 1, whatever the kind. They keep the order of pendentesLetra, on
    // which callers rely when they change the first line or drop the last one.
    Letra l = novaLetra(numero, tipoTer);
    const auto p = pendentesLetra(db, kind, 1, {});
    if (p.ok)
        for (const PendenteLetra& x : *p)
            l.linhas << linhaDePendente(x);
    // The value follows from the lines with their sign, for example 100 - 30 = 70. A caller that
    // changes a line afterwards must work the value out again.
    l.dblValor = valorLetra(l.linhas);
    return l;
}

// Counts documents, bills' own rows and settling rows alike, so an equal count before and after
// shows that a refused operation added or removed no row.
int movimentos(QSqlDatabase db)
{
    return conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
}

// The rows of the bills list for the filter: number and value.
QList<QPair<QString, double>> listaLetras(QSqlDatabase db, const FiltroLetras& f)
{
    QList<QPair<QString, double>> r;
    // The SQL depends on the database type, and the filter's values travel apart from it as
    // parameters.
    const ConsultaLetras c = consultaLetras(Dialecto::tipoDe(db), f);
    ModBD::ConsultaLayout e(db);
    QString erro;
    if (!e.abre(c.sql, c.parametros, &erro)) {
        QTest::qFail(qPrintable(erro), __FILE__, __LINE__);
        return r;
    }
    // Joining, upper-casing and splitting again makes the column search independent of the letter
    // case in which the database returns the names.
    const QStringList colunas = e.colunas().join(QLatin1Char('|')).toUpper().split(QLatin1Char('|'));
    const int num = int(colunas.indexOf(QStringLiteral("MV_DO")));
    const int val = int(colunas.indexOf(QStringLiteral("MV_VAL")));
    QVariantList v;
    while (e.proxima(v, &erro))
        r << qMakePair(v.at(num).toString(), v.at(val).toDouble());
    e.fecha();
    return r;
}

// Covers 2024 from its first to its last day, for customers' bills of any code as long as the
// caller sets no further bound. The lista test narrows it field by field.
FiltroLetras filtroLista(bool soPendentes)
{
    FiltroLetras f;
    f.dDe = QDate(2024, 1, 1);
    f.dAte = QDate(2024, 12, 31);
    f.bSoPendentes = soPendentes;
    f.sEmpresa = QStringLiteral("Empresa de teste");
    return f;
}

} // namespace

// Qt Test runs a slot once for each row that its "_data" companion adds. The slots that need a
// database create their own test company, so nothing saved by one row is seen by the next; layout
// works on a temporary folder alone.
class TstLetras : public QObject {
    Q_OBJECT
private slots:
    // Each bill type missing is added; those present are left as they are.
    void tipos_data()
    {
        QTest::addColumn<QString>("tipo");
        // The codes that exist before the call. Having just the first or just the last present
        // shows that the missing ones are found code by code, not from the highest code or from
        // whether there are any at all.
        QTest::addColumn<QList<int>>("presentes");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            QTest::newRow(qPrintable(t + QStringLiteral(" nenhum"))) << t << QList<int>{};
            QTest::newRow(qPrintable(t + QStringLiteral(" só 9001"))) << t << QList<int>{9001};
            QTest::newRow(qPrintable(t + QStringLiteral(" só 9003"))) << t << QList<int>{9003};
            QTest::newRow(qPrintable(t + QStringLiteral(" todos"))) << t << QList<int>{9001, 9002, 9003};
        }
    }
    void tipos()
    {
        QFETCH(QString, tipo);
        QFETCH(QList<int>, presentes);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Clears whatever bill types the test company comes with, so that the rows inserted next
        // are the only ones present.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD > 9000"));
        // The name 'Proprio' and the abbreviation 'X' mark these rows, so that an overwritten one
        // can be told from one left alone.
        for (int cod : presentes)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME, DESCR_MR) "
                                               "VALUES (?, 'X', 'Proprio', 'N')"),
                            {cod});
        // Called twice in a row: the second call finds the three types there and must succeed
        // without adding a duplicate, which the count of 3 below confirms.
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldoccco WHERE DESCR_COD BETWEEN 9001 AND 9003")), 3);
        // As many marked rows as were inserted: the existing types kept their own name.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldoccco WHERE DESCR_NOME = 'Proprio'")),
                 int(presentes.size()));
        // Checked just when 9002 was missing, since a row inserted by the test keeps its 'X'
        // instead of the standard abbreviation.
        if (!presentes.contains(9002))
            QCOMPARE(valor(db, QStringLiteral("SELECT DESCR_ABRV FROM vreldoccco WHERE DESCR_COD = 9002")).toString(),
                     QStringLiteral("DVL"));
        const auto t = tiposLetra(db);
        OVINTRA_VERIFICA(t);
        QCOMPARE(t->size(), 3);
        QCOMPARE(t->first().iCodigo, 9001);
    }

    // The proposal is the numeric highest number of the type in the bill's year plus one.
    void numero_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("guardados");   // numbers of type 9001 dated in 2024
        QTest::addColumn<QString>("esperado");
        // With nothing saved the proposal is the year followed by 0001. Compared as text, "999"
        // would beat "20240005" and "9" would beat "10", giving 1000 and 10; compared as numbers
        // the results are 20240006 and 11. The last case also shows that small numbers are simply
        // continued, not lifted to the year's form.
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            QTest::newRow(qPrintable(t + QStringLiteral(" primeiro"))) << t << QStringList{} << QStringLiteral("20240001");
            QTest::newRow(qPrintable(t + QStringLiteral(" numérico"))) << t << QStringList{QStringLiteral("999"), QStringLiteral("20240005")}
                                                                   << QStringLiteral("20240006");
            QTest::newRow(qPrintable(t + QStringLiteral(" pequenos"))) << t << QStringList{QStringLiteral("9"), QStringLiteral("10")}
                                                                   << QStringLiteral("11");
        }
    }
    void numero()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, guardados);
        QFETCH(QString, esperado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Source of the row keys: the lambda below takes it by reference and increases it at each
        // insertion, so no two rows share MV_NR.
        int nr = 100;
        const auto insere = [&](int cdl, const QString& numero, const QDate& data) {
            return testsupport::executa(db,
                                        QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, "
                                                       "MV_DO, MV_DI, MV_TRG, MV_VAL, MV_NCDL_AB) VALUES (?, 'CLI', 1, 1, ?, ?, ?, '', 0, 1, 0)"),
                                        {nr++, data, cdl, numero});
        };
        // The date lies inside the year of the proposal, so these numbers are the ones that count.
        for (const QString& n : guardados)
            QVERIFY(insere(kTipoLetra, n, QDate(2024, 6, 1)));
        // Other years and another bill type do not count; the first and last day of the year do.
        QVERIFY(insere(kTipoLetra, QStringLiteral("20239999"), QDate(2023, 12, 31)));
        // If this row counted, the proposal would be 20260000, and with the next one, of another
        // type, it would be 30000001. Both are higher than any expected result, so a missing year
        // or type condition shows up in each case.
        QVERIFY(insere(kTipoLetra, QStringLiteral("20259999"), QDate(2025, 1, 1)));
        QVERIFY(insere(kTipoReforma, QStringLiteral("30000000"), QDate(2024, 5, 1)));
        // Dated on the last day of the year: the year searched comes from the bill's date, and the
        // bill of the following day must stay out.
        const auto p = propoeNumeroLetra(db, kTipoLetra, QDate(2024, 12, 31));
        OVINTRA_VERIFICA(p);
        QCOMPARE(*p, esperado);
    }

    // A customer's bill settling an invoice of 100 and a credit note of 30: a debit of 70, a
    // credit settling row of 100 and a debit one of 30, each on the side opposite the other; the
    // settled documents leave the pending list and the bill itself comes into it. Loaded again it
    // shows the same lines; rewritten without the credit note it settles 100 alone.
    void letraCliente_data() { testsupport::linhasTiposBD(); }
    void letraCliente()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        // The party has to exist before the save, which refuses a bill for an unknown one.
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        const QString ft = testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        const QString nc = testerec::gravaDocumento(db, testerec::kNotaCredito, QStringLiteral("CLI"), 1, 30);
        // Gives the invoice a due date of its own, which must later turn up in MV_DTVC_AB of the
        // row that settles it.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET MV_DTV = ? WHERE MV_CDL = 1001"), {QDate(2024, 5, 10)});
        QCOMPARE(pendentes(db, QStringLiteral("C"), 1), (QMap<QString, double>{{ft, 100.0}, {nc, -30.0}}));

        Letra l = letraDosPendentes(db, QStringLiteral("L1"));
        QCOMPARE(l.dblValor, 70.0);
        const ResultadoLetra g = gravaLetra(db, l, contexto());
        OVINTRA_VERIFICA(g);
        // The save hands the new key back through the bill it was given; the queries and the
        // loading below depend on it.
        QVERIFY(!l.vChave.isNull());

        // Ordering by MV_NCDL_AB fixes the sequence: the own row has 0 there, the invoice's
        // settling row 1001 and the credit note's 1003. The checks below read columns by position,
        // so changing the SELECT list means renumbering them.
        QSqlQuery q = std::move(*testsupport::consulta(
            db, QStringLiteral("SELECT MV_NR, MV_TIPO, MV_COD, MV_MES, MV_TRG, MV_VAL, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB, "
                               "MV_VALI_AB, MV_DTVC_AB, MV_TREG_AB, MV_DTV, ObsCCO, MV_MOEDA FROM vrelmov "
                               "WHERE MV_CDL = 9001 AND MV_DO = 'L1' ORDER BY MV_NCDL_AB")));
        QVERIFY(q.next());   // the own row
        QCOMPARE(q.value(0).toString(), l.vChave.toString());
        // Side 0 is a debit and 1 a credit. In the three rows MV_TREG_AB holds the opposite of
        // MV_TRG: 0 and 1 here, 1 and 0 for the invoice, 0 and 1 for the credit note.
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toDouble(), 70.0);
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(q.value(11).toInt(), 1);
        QCOMPARE(q.value(12).toDate(), QDate(2024, 7, 15));
        QCOMPARE(q.value(13).toString(), QStringLiteral("Letra de teste"));
        QCOMPARE(q.value(14).toInt(), 1);
        QVERIFY(q.next());   // the invoice's settling row: a credit
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(5).toDouble(), 100.0);
        QCOMPARE(q.value(6).toInt(), 1001);
        QCOMPARE(q.value(7).toString(), ft);
        QCOMPARE(q.value(8).toDate(), testerec::kData);
        // MV_VALI_AB keeps the settled document's pending amount with its sign, while MV_VAL has
        // no sign and leaves the direction to MV_TRG. For the credit note that makes -30 here and
        // 30 there.
        QCOMPARE(q.value(9).toDouble(), 100.0);
        QCOMPARE(q.value(10).toDate(), QDate(2024, 5, 10));
        QCOMPARE(q.value(11).toInt(), 0);
        QVERIFY(q.next());   // the credit note's: a debit
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toDouble(), 30.0);
        QCOMPARE(q.value(6).toInt(), 1003);
        QCOMPARE(q.value(9).toDouble(), -30.0);
        QCOMPARE(q.value(11).toInt(), 1);
        // Two lines make exactly three rows: the bill's own and one for each document.
        QVERIFY(!q.next());
        // Releases the result set before the same connection goes on to update the table it was
        // reading.
        q.finish();

        // What the bill's layout prints of each settling row's side, by the side rule: the
        // credit 1, a row without a side a debit.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET MV_TRG = NULL WHERE MV_CDL = 9001 AND MV_NCDL_AB = 1003"));
        {
            // The inner block ends the life of this query before the row is updated again below.
            QSqlQuery p(db);
            QVERIFY(Dialecto::correNomeado(p, sqlImpressaoLetra(), {{QStringLiteral("chave"), l.vChave}}));
            QStringList lados;
            while (p.next()) {
                // Writing a null as "nulo" keeps it apart from 0. The row of 1003 has just lost
                // its side, yet "1003:0" is expected, so the layout's query itself has to turn the
                // missing side into a debit.
                const QVariant lado = p.value(QStringLiteral("LMV_TRG"));
                lados << p.value(QStringLiteral("LMV_NCDL_AB")).toString() + QLatin1Char(':')
                             + (lado.isNull() ? QStringLiteral("nulo") : lado.toString());
            }
            QCOMPARE(lados, (QStringList{QStringLiteral("1001:1"), QStringLiteral("1003:0")}));
        }
        // Puts the side back as the save wrote it, since the pending amounts and the loading below
        // work from these rows.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmov SET MV_TRG = 0 WHERE MV_CDL = 9001 AND MV_NCDL_AB = 1003"));

        // The invoices are settled; the bill is pending, but not among its own documents.
        QCOMPARE(pendentes(db, QStringLiteral("C"), 1), (QMap<QString, double>{{QStringLiteral("L1"), 70.0}}));
        // Given the bill's identity, the list leaves the bill out, so it can't be offered as a
        // document to settle itself. The invoice and the credit note stay out too, because its
        // rows still settle them.
        QCOMPARE(pendentes(db, QStringLiteral("C"), 1, {kTipoLetra, QStringLiteral("L1"), kDataLetra}).size(), 0);

        // The result has two levels: whether the read succeeded, and whether a bill with that key
        // was found. Both are checked before the value is used.
        const auto c = carregaLetra(db, QStringLiteral("C"), l.vChave);
        OVINTRA_VERIFICA(c);
        QVERIFY(c->has_value());
        const Letra& lida = **c;
        QCOMPARE(lida.sNumero, QStringLiteral("L1"));
        QCOMPARE(lida.dData, kDataLetra);
        QCOMPARE(lida.dVencimento, QDate(2024, 7, 15));
        QCOMPARE(lida.sTipoTer, QStringLiteral("CLI"));
        QCOMPARE(lida.dblValor, 70.0);
        // The lines must be rebuilt from the settling rows alone, as both documents have already
        // left the pending list.
        QCOMPARE(lida.linhas, l.linhas);

        // Rewritten without the credit note: new keys, the credit note open again.
        Letra outra = lida;
        // The credit note is the last line, so the value worked out next goes from 70 to 100.
        outra.linhas.removeLast();
        outra.dblValor = valorLetra(outra.linhas);
        OVINTRA_VERIFICA(gravaLetra(db, outra, contexto(QStringLiteral("C"), true)));
        // The three earlier rows are gone and two take their place, the own row and the invoice's.
        // Rows left behind would still settle the credit note, which has to be pending again
        // below.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 9001")), 2);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_NR = ?"), {outra.vChave}).toDouble(), 100.0);
        QCOMPARE(pendentes(db, QStringLiteral("C"), 1), (QMap<QString, double>{{nc, -30.0}, {QStringLiteral("L1"), 100.0}}));
    }

    // Amounts typed with more decimals than a bill keeps, each on a line of its own: every
    // settling row and the bill's own row round alike (half up), so the bill is what its rows
    // settle.
    void arredondamento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<double>>("recebidos");
        QTest::addColumn<QList<double>>("linhas");
        QTest::addColumn<double>("letra");
        // These amounts have no exact binary form and are stored slightly below the written half,
        // so 1.005 rounded naively gives 1.00 instead of 1.01. With three lines the order matters:
        // the rounded ones add up to 1.01 + 8.33 + 0.29 = 9.63, while the raw sum of 9.615 would
        // round to 9.62.
        for (const QString& t : testsupport::tiposBD()) {
            // Returns a pointer because the lambda's deduced type would drop the reference, and
            // QTestData can't be copied.
            const auto linha = [&](const char* nome) {
                return &(QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome))) << t);
            };
            *linha("1,005") << QList<double>{1.005} << QList<double>{1.01} << 1.01;
            *linha("8,325") << QList<double>{8.325} << QList<double>{8.33} << 8.33;
            *linha("0,285") << QList<double>{0.285} << QList<double>{0.29} << 0.29;
            *linha("três linhas") << QList<double>{1.005, 8.325, 0.285} << QList<double>{1.01, 8.33, 0.29} << 9.63;
        }
    }
    void arredondamento()
    {
        QFETCH(QString, tipo);
        QFETCH(QList<double>, recebidos);
        QFETCH(QList<double>, linhas);
        QFETCH(double, letra);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        // One invoice for each amount gives each its own line, and 100 is well above the amounts,
        // so none is refused for exceeding what is pending.
        for (qsizetype i = 0; i < recebidos.size(); ++i)
            testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        Letra l = letraDosPendentes(db, QStringLiteral("L1"));
        QCOMPARE(l.linhas.size(), recebidos.size());
        for (qsizetype i = 0; i < recebidos.size(); ++i)
            l.linhas[i].dblRecebido = recebidos[i];
        // Has to come after the received amounts are replaced; until then the bill holds the full
        // value of the invoices.
        l.dblValor = valorLetra(l.linhas);
        // QCOMPARE compares doubles with a small relative tolerance: it forgives the noise of a
        // binary sum but still tells 1.01 from 1.00.
        QCOMPARE(l.dblValor, letra);
        OVINTRA_VERIFICA(gravaLetra(db, l, contexto()));
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_NR = ?"), {l.vChave}).toDouble(), letra);
        // MV_NCDL_AB other than 0 leaves out the bill's own row, whose amount was checked just
        // above.
        ResultadoDe<QSqlQuery> q = testsupport::consulta(
            db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = ? AND MV_DO = 'L1' AND MV_NCDL_AB <> 0 "
                               "ORDER BY MV_VAL"),
            {kTipoLetra});
        OVINTRA_VERIFICA(q);
        QList<double> rows;
        while (q->next())
            rows << q->value(0).toDouble();
        // Sorted like the query. The three-line case is declared as 1.01, 8.33, 0.29 and comes
        // back as 0.29, 1.01, 8.33.
        QList<double> esperadas = linhas;
        std::sort(esperadas.begin(), esperadas.end());
        QCOMPARE(rows, esperadas);
    }

    // Supplier's documents: an invoice is a credit, shown positive, a credit note negative; the
    // bill is a credit, its invoice's settling row a debit.
    void letraFornecedor_data() { testsupport::linhasTiposBD(); }
    void letraFornecedor()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, true);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        // The supplier and the customer share code 1, so a search by code without the party type
        // would mix their documents.
        testerec::defineTerceiro(db, QStringLiteral("FOR"), 1);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        // Types 11 and 12 appear in the movements as 1011 and 1012, the codes that the settling
        // rows are looked up by below.
        const QString ftf = testerec::gravaDocumento(db, 11, QStringLiteral("FOR"), 1, 80);
        const QString ncf = testerec::gravaDocumento(db, 12, QStringLiteral("FOR"), 1, 20);
        // A customer with the same code is of the other kind.
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 50);
        QCOMPARE(pendentes(db, QStringLiteral("F"), 1), (QMap<QString, double>{{ftf, 80.0}, {ncf, -20.0}}));

        Letra l = letraDosPendentes(db, QStringLiteral("F1"), QStringLiteral("F"), QStringLiteral("FOR"));
        QCOMPARE(l.dblValor, 60.0);
        ContextoLetra c = contexto(QStringLiteral("F"));
        // Makes the save give the bill a textual key that opens with a brace, as the next check
        // requires. Loading by that key is tested at the end.
        c.bChavesGuid = true;
        OVINTRA_VERIFICA(gravaLetra(db, l, c));
        QVERIFY(l.vChave.toString().startsWith(QLatin1Char('{')));
        // The mirror of the customer's bill: own row a credit, the invoice's settling row a debit,
        // the credit note's a credit. MV_TREG_AB is again the opposite of the side.
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_TRG FROM vrelmov WHERE MV_NR = ?"), {l.vChave}).toInt(), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_TREG_AB FROM vrelmov WHERE MV_NR = ?"), {l.vChave}).toInt(), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_TRG FROM vrelmov WHERE MV_CDL = 9001 AND MV_NCDL_AB = 1011 AND MV_NDOC_AB = ?"), {ftf}).toInt(), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_TRG FROM vrelmov WHERE MV_CDL = 9001 AND MV_NCDL_AB = 1012 AND MV_NDOC_AB = ?"), {ncf}).toInt(), 1);
        QCOMPARE(pendentes(db, QStringLiteral("F"), 1), (QMap<QString, double>{{QStringLiteral("F1"), 60.0}}));
        const auto lida = carregaLetra(db, QStringLiteral("F"), l.vChave);
        OVINTRA_VERIFICA(lida);
        QVERIFY(lida->has_value());
        QCOMPARE((*lida)->linhas, l.linhas);
    }

    // Every refusal before writing leaves the table as it was, and says why under its title.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");   // empty: worked out by the case
        QTest::addColumn<QString>("titulo");
        const QString letras = QStringLiteral("Letras");
        // Inside this function the name hides the imported valor function that reads a value from
        // the database.
        const QString valor = QString::fromUtf8("O valor do documento tem de ser superior a zero.");
        // An empty message stands for a text that depends on the document's abbreviation and
        // number or on the date, which the test fills in once the data exists.
        const struct {
            const char* caso;
            QString mensagem;
            QString titulo;
        } casos[] = {
            {"semNumero", QString::fromUtf8("Indique o número do documento."), letras},
            {"terceiro", kTextoTerceiroNaoExiste, QStringLiteral("Aviso")},
            {"valorZero", valor, letras},
            {"valorNegativo", valor, letras},
            {"recebidoAcima", {}, letras},
            {"recebidoAcimaMilhares", {}, letras},
            {"jaLiquidado", {}, letras},
            {"dataFecho", {}, QStringLiteral("Data fecho")},
            {"permissaoCriar", QString::fromUtf8("Você não tem permissão para fazer movimentos!"), letras},
            {"permissaoAlterar", QString::fromUtf8("Você não tem permissão para alterar movimentos!"), letras},
            {"existe", kTextoLetraExiste, kTituloLetraExiste},
            {"liquidada", kTextoLetraLiquidada, letras}};
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (const auto& c : casos)
                QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(c.caso)))
                    << t << QString::fromLatin1(c.caso) << c.mensagem << c.titulo;
    }
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        // Not constant, because several cases below replace it with the text they work out.
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        // The pending amount in the text is fixed at 60,00: the invoice of 100 less the 40 that L0
        // settles. The received amount is passed already formatted.
        const auto acima = [](const LinhaLetra& x, const char* recebido) {
            return QString::fromUtf8("O valor recebido do documento %1 %2 (%3) é superior ao seu valor pendente (60,00).\r"
                                     "Este documento não será gravado.")
                .arg(x.sAbreviatura, x.sNumero, QString::fromUtf8(recebido));
        };
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        // A stored bill L0 settling 40 of the invoice.
        Letra l0 = letraDosPendentes(db, QStringLiteral("L0"));
        // A partial settlement: it leaves 60 of the invoice open and makes L0 itself a pending
        // document of 40.
        l0.linhas[0].dblRecebido = 40;
        l0.dblValor = 40;
        OVINTRA_VERIFICA(gravaLetra(db, l0, contexto()));

        // Takes both pending documents whole, 60 + 40 = 100. Untouched it could be saved, so what
        // each case changes is the cause of its refusal.
        Letra l = letraDosPendentes(db, QStringLiteral("L1"));
        ContextoLetra c = contexto();
        // The pending list holds the invoice (60 open) and L0 (40).
        if (caso == QLatin1String("semNumero")) {
            // A number made up of spaces counts as missing.
            l.sNumero = QStringLiteral("  ");
        } else if (caso == QLatin1String("terceiro")) {
            // No party with code 7 was created.
            l.lCodTer = 7;
        } else if (caso == QLatin1String("valorZero")) {
            l.dblValor = 0;
        } else if (caso == QLatin1String("valorNegativo")) {
            l.dblValor = -5;
        } else if (caso == QLatin1String("recebidoAcima")) {
            // One cent above the 60 still open. The value is worked out again from the lines, so
            // that the excess is the one thing wrong with the bill.
            l.linhas[0].dblRecebido = 60.01;
            l.dblValor = valorLetra(l.linhas);
            mensagem = acima(l.linhas[0], "60,01");
        } else if (caso == QLatin1String("recebidoAcimaMilhares")) {
            // Thousands grouped as the program writes amounts everywhere.
            l.linhas[0].dblRecebido = 12345.67;
            l.dblValor = valorLetra(l.linhas);
            // The thousands separator is a no-break space, which looks like a plain one but would
            // not compare equal to it.
            mensagem = acima(l.linhas[0], "12\u00a0345,67");
        } else if (caso == QLatin1String("jaLiquidado")) {
            // The same invoice twice: together more than it has open.
            l.linhas << l.linhas[0];
            // Each line alone stays within the 60 open, so the check has to add up the lines of
            // the same document: 60 + 60 gives the 120,00 of the message.
            l.dblValor = valorLetra(l.linhas);
            mensagem = acima(l.linhas[0], "120,00");
        } else if (caso == QLatin1String("dataFecho")) {
            // The closing date itself is already closed: a bill dated on that very day is refused.
            QVERIFY(testsupport::defineDataFecho(db, kDataLetra));
            mensagem = Movimentos::textoDataFecho(kDataLetra);
        } else if (caso == QLatin1String("permissaoCriar")) {
            // A 1 in a permission column denies the operation: with PermC at 1 and the others at
            // 0, user 3 can't create. The alteration case does the same with PermA.
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (3, 0, 5, 1, 0, 0)"));
            c.iCodUtil = 3;
        } else if (caso == QLatin1String("permissaoAlterar")) {
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (3, 0, 5, 0, 1, 0)"));
            c.iCodUtil = 3;
            // L0 already has its key and is passed as loaded, so the save is an alteration and is
            // judged by that permission instead of the one for creating.
            l = l0;
            c.bCarregada = true;
        } else if (caso == QLatin1String("existe")) {
            // Same type, number and date as the stored L0, but passed as a new bill.
            l.sNumero = QStringLiteral("L0");
        } else if (caso == QLatin1String("liquidada")) {
            // L1 settles L0; L0 can then be neither rewritten nor deleted.
            OVINTRA_VERIFICA(gravaLetra(db, l, c));
            l = l0;
            c.bCarregada = true;
            // The deletion is refused with the same text and title as the rewrite, which goes
            // through the common checks below.
            const ResultadoLetra e = eliminaLetra(db, l0, c);
            OVINTRA_RECUSA(e, mensagem);
            QCOMPARE(e.recusa->titulo, titulo);
        }
        // Counted after the case has set up its data, since "liquidada" saves L1 along the way.
        const int antes = movimentos(db);
        // Copied beforehand because a refused save must leave the bill's key as it was: null for a
        // new bill, the stored one for L0.
        const QVariant chave = l.vChave;
        const ResultadoLetra g = gravaLetra(db, l, c);
        OVINTRA_RECUSA(g, mensagem);
        QCOMPARE(g.recusa->titulo, titulo);
        QCOMPARE(g.recusa->icone, Prompt::Icone::Exclamacao);
        QCOMPARE(movimentos(db), antes);
        QCOMPARE(l.vChave, chave);
    }

    // Desk B is open when desk A sets the closing date on the bill's date: B's save of a new
    // bill and its deletion of a stored one are refused with nothing written; moved back on
    // desk A, the date frees B's save at once.
    void dataFechoNoutroPosto_data() { testsupport::linhasTiposBD(); }
    void dataFechoNoutroPosto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 50);
        Letra guardada = letraDosPendentes(db, QStringLiteral("L1"));
        // Leaves one of the two invoices unsettled, so that desk B still finds a document of its
        // own to take into L2.
        guardada.linhas.removeLast();
        guardada.dblValor = valorLetra(guardada.linhas);
        OVINTRA_VERIFICA(gravaLetra(db, guardada, contexto()));

        // A second connection to the same company, opened before the closing date changes. B can
        // therefore respect the new date only by reading it again at the time of the operation.
        testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
        QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
        Letra nova = letraDosPendentes(outra.bd(), QStringLiteral("L2"));
        QVERIFY(!nova.linhas.isEmpty());

        QVERIFY(testsupport::defineDataFecho(db, kDataLetra));
        const int antes = movimentos(db);
        const ResultadoLetra g = gravaLetra(outra.bd(), nova, contexto());
        OVINTRA_RECUSA(g, Movimentos::textoDataFecho(kDataLetra));
        QCOMPARE(g.recusa->titulo, QStringLiteral("Data fecho"));
        // With the save refused, the new bill must not be left holding the key of a row that
        // doesn't exist.
        QVERIFY(nova.vChave.isNull());
        // Passed as loaded, so that the closing date is what stops the deletion and not the rule
        // that the bill must be opened first.
        const ResultadoLetra e = eliminaLetra(outra.bd(), guardada, contexto(QStringLiteral("C"), true));
        OVINTRA_RECUSA(e, Movimentos::textoDataFecho(kDataLetra));
        QCOMPARE(movimentos(db), antes);

        // One day earlier the bill's date is past the closed period, so the same unsaved bill goes
        // through without desk B being opened again.
        QVERIFY(testsupport::defineDataFecho(db, kDataLetra.addDays(-1)));
        OVINTRA_VERIFICA(gravaLetra(outra.bd(), nova, contexto()));
        // One own row plus one settling row for each line.
        QCOMPARE(movimentos(db), antes + 1 + int(nova.linhas.size()));
    }

    // Deleting: only a loaded bill, all its rows and none of another bill; a second time
    // nothing is left and it says so.
    void elimina_data() { testsupport::linhasTiposBD(); }
    void elimina()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 50);
        Letra l = letraDosPendentes(db, QStringLiteral("L1"));
        // L1 settles one invoice, which gives it two rows: its own and one settling row.
        l.linhas.removeLast();
        l.dblValor = valorLetra(l.linhas);
        OVINTRA_VERIFICA(gravaLetra(db, l, contexto()));
        // L2 settles the second invoice, not L1.
        Letra m = letraDosPendentes(db, QStringLiteral("L2"));
        // The pending list now holds the other invoice and L1 itself (type 9001). If L2 took L1 as
        // well, L1 would count as settled and its deletion below would be refused.
        m.linhas.removeIf([](const LinhaLetra& x) { return x.iCdl != 1001; });
        m.dblValor = valorLetra(m.linhas);
        QCOMPARE(m.dblValor, 50.0);
        OVINTRA_VERIFICA(gravaLetra(db, m, contexto()));
        const int antes = movimentos(db);

        // The bill has a valid key, yet the context says that it wasn't loaded, and that alone is
        // enough to refuse.
        OVINTRA_RECUSA(eliminaLetra(db, l, contexto()),
                       QString::fromUtf8("Só pode eliminar um documento gravado: abra-o primeiro na lista das letras."));
        QCOMPARE(movimentos(db), antes);
        const ResultadoLetra e = eliminaLetra(db, l, contexto(QStringLiteral("C"), true));
        OVINTRA_VERIFICA(e);
        // iLinhas is the number of rows removed, the own row and the settling one. The total falls
        // by the same 2, and L2 keeps its two rows.
        QCOMPARE(e.iLinhas, 2);
        QCOMPARE(movimentos(db), antes - 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_DO = 'L2'")), 2);
        // The same call again finds no row with that key and answers with a refusal instead of a
        // success with 0 rows.
        OVINTRA_RECUSA(eliminaLetra(db, l, contexto(QStringLiteral("C"), true)),
                       QString::fromUtf8("O documento já não existe. Nada foi eliminado."));
    }

    // The list: each bill once, however many rows settle it; "Só pendentes" leaves out a bill
    // that a row of its party settles; the dates are inclusive; code and name ranges bound.
    void lista_data() { testsupport::linhasTiposBD(); }
    void lista()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(garanteTiposLetra(db));
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 2);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
        testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 2, 10);
        Letra a = letraDosPendentes(db, QStringLiteral("A"));
        // A falls on the first day of the filter and C on the last, so the full list below shows
        // that both limits are included.
        a.dData = QDate(2024, 1, 1);
        OVINTRA_VERIFICA(gravaLetra(db, a, contexto()));
        // A settled twice, by B (30) and C (70).
        Letra b = novaLetra(QStringLiteral("B"));
        b.dData = QDate(2024, 2, 1);
        auto p = pendentesLetra(db, QStringLiteral("C"), 1, {});
        OVINTRA_VERIFICA(p);
        // The invoice is settled by A, so A, with 100 open, is the party's one pending document.
        QCOMPARE(p->size(), 1);
        b.linhas << linhaDePendente(p->first());
        b.linhas[0].dblRecebido = 30;
        b.dblValor = 30;
        OVINTRA_VERIFICA(gravaLetra(db, b, contexto()));
        Letra c = novaLetra(QStringLiteral("C"));
        c.dData = QDate(2024, 12, 31);
        // Reuses B's line, which points to A. With 30 already settled by B, the 70 set next is
        // exactly what A still has open; one cent more would be refused.
        c.linhas << b.linhas[0];
        c.linhas[0].dblRecebido = 70;
        c.dblValor = 70;
        OVINTRA_VERIFICA(gravaLetra(db, c, contexto()));
        // Party 2's bill, out of the code range 1..1.
        Letra d = letraDosPendentes(db, QStringLiteral("D"));
        d.lCodTer = 2;
        // The helper filled in the pending documents of party 1. They have to go before the bill
        // is given to party 2 with a line from that party's own invoice.
        d.linhas.clear();
        const auto p2 = pendentesLetra(db, QStringLiteral("C"), 2, {});
        OVINTRA_VERIFICA(p2);
        d.linhas << linhaDePendente(p2->first());
        d.dblValor = 10;
        OVINTRA_VERIFICA(gravaLetra(db, d, contexto()));

        using Linhas = QList<QPair<QString, double>>;
        FiltroLetras f = filtroLista(false);
        // A shows up once although two bills settle it; joining the settling rows without care
        // would list it twice.
        QCOMPARE(listaLetras(db, f), (Linhas{{QStringLiteral("A"), 100.0}, {QStringLiteral("B"), 30.0}, {QStringLiteral("C"), 70.0},
                                       {QStringLiteral("D"), 10.0}}));
        f.bSoPendentes = true;
        // A is left out because B and C settle it, while those two and D have nothing against
        // them.
        QCOMPARE(listaLetras(db, f), (Linhas{{QStringLiteral("B"), 30.0}, {QStringLiteral("C"), 70.0}, {QStringLiteral("D"), 10.0}}));
        f.bSoPendentes = false;
        // Each bound removes one bill: the code limit D, the start on 2 January A, and the end on
        // 30 December C. B is what remains.
        f.lCodAte = 1;
        f.dDe = QDate(2024, 1, 2);
        f.dAte = QDate(2024, 12, 30);
        QCOMPARE(listaLetras(db, f), (Linhas{{QStringLiteral("B"), 30.0}}));
        f = filtroLista(false);
        f.bPorNome = true;
        f.sNomeDe = QStringLiteral("Terceiro 2");
        // The quote and the SQL after it must reach the database as plain text. As text this limit
        // sorts after "Terceiro 2", so D is still in the range and party 1 is below its start;
        // spliced into the statement, it would change the condition.
        f.sNomeAte = QStringLiteral("Terceiro 2' OR 1=1 --");
        QCOMPARE(listaLetras(db, f), (Linhas{{QStringLiteral("D"), 10.0}}));
        // The name range stays in force, but no supplier has a bill, so the list is empty.
        f.sKind = QStringLiteral("F");
        QCOMPARE(listaLetras(db, f), Linhas{});

        // The report: one group per party with its total, the grand total of every bill once.
        f = filtroLista(false);
        const auto doc = executaLetras(db, f);
        OVINTRA_VERIFICA(doc);
        const QString texto = Relatorios::Exportacao::linhasTexto(**doc, 0).join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("Total terceiro")), qPrintable(texto));
        // Party 1 adds up to 100 + 30 + 70 = 200, and the 10 of party 2 brings the grand total to
        // 210. A counted once per settling row would raise both.
        QVERIFY2(texto.contains(QStringLiteral("200,00")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("210,00")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("1 de 1")), qPrintable(texto));
        // Ordered by due date, the report drops the party groups and their totals and carries a
        // "Nome" heading, while the grand total stays at 210.
        f.bPorVencimento = true;
        const auto porData = executaLetras(db, f);
        OVINTRA_VERIFICA(porData);
        const QString semGrupos = Relatorios::Exportacao::linhasTexto(**porData, 0).join(QLatin1Char('\n'));
        QVERIFY(!semGrupos.contains(QStringLiteral("Total terceiro")));
        QVERIFY(semGrupos.contains(QStringLiteral("Nome")));
        QVERIFY(semGrupos.contains(QStringLiteral("210,00")));
    }

    // The parties of a kind by the beginning of their name, "%" and "_" taken literally.
    void nomes_data() { testsupport::linhasTiposBD(); }
    void nomes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (const auto& [cod, nome] : {std::pair{1, "Maria"}, {2, "Manuel"}, {3, "Ma_x"}, {4, "Jose"}})
            testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), cod, QString::fromLatin1(nome)));
        // A supplier whose name also begins with "Ma": it must not appear when customers are
        // searched.
        testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 9, QStringLiteral("Marco")));
        const auto n = procuraNomesKind(db, QStringLiteral("C"), QStringLiteral("Ma"));
        OVINTRA_VERIFICA(n);
        QStringList nomes;
        for (const NomeParte& x : *n)
            nomes << x.sNome;
        // Maria, Manuel and Ma_x.
        QCOMPARE(nomes.size(), 3);
        QVERIFY(!nomes.contains(QStringLiteral("Marco")));
        // As a LIKE wildcard the underscore would stand for any character and match the three
        // names again; taken literally it leaves Ma_x, code 3.
        const auto literal = procuraNomesKind(db, QStringLiteral("C"), QStringLiteral("Ma_"));
        OVINTRA_VERIFICA(literal);
        QCOMPARE(literal->size(), 1);
        QCOMPARE(literal->first().lCodigo, 3);
    }

    // The layout is a bare name inside the folder.
    void layout()
    {
        // The file is created empty: the function is asked for its path, and an empty answer means
        // that there is no usable layout.
        QTemporaryDir pasta;
        QFile f(pasta.filePath(QStringLiteral("Letra.rpx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!ficheiroLayoutLetra(pasta.path(), QStringLiteral("Letra.rpx")).isEmpty());
        // The name is also found without its extension and in another letter case.
        QVERIFY(!ficheiroLayoutLetra(pasta.path(), QStringLiteral("letra")).isEmpty());
        QVERIFY(ficheiroLayoutLetra(pasta.path(), QString()).isEmpty());
        // A name with a path in it is refused, even the full path of the file that exists, as the
        // next check shows. A plain name with no file behind it gives the same empty answer.
        QVERIFY(ficheiroLayoutLetra(pasta.path(), QStringLiteral("../Letra.rpx")).isEmpty());
        QVERIFY(ficheiroLayoutLetra(pasta.path(), pasta.filePath(QStringLiteral("Letra.rpx"))).isEmpty());
        QVERIFY(ficheiroLayoutLetra(pasta.path(), QStringLiteral("Outra.rpx")).isEmpty());
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstLetras)

} // namespace tst_letras

#include "tst_letras.moc"
