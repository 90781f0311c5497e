// The rankings over a company on each database kind: third parties by the value of their
// side and by their balance, in order, with the "Top" cut, positions that keep a hidden zero
// row's place and restart per zone, the value head by the type's kind and the period line;
// articles by their sales value with discounts, credit notes, cancelled documents and
// purchases, family ranges and the currency conversion; the statements as text.
// OVINTRA_USES_MARIADB
#include "data/listagens/AnaliseAbc.h"
#include "platform/relatorios/Documento.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/RankingsTeste.h"
#include "support/Resultados.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/ValorItem.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_analiseabc {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using rankingsteste::preparaMovimentos;
using rankingsteste::preparaVendas;

// A filter complete enough to run as it stands: type CLI, March 2026, currency 1. Fields not set
// here keep the struct's defaults, so a test states only what it varies; hoje is a fixed day, not
// the clock's.
FiltroAnaliseTerceiros filtroTerceiros()
{
    FiltroAnaliseTerceiros f;
    f.tipo = QStringLiteral("CLI");
    f.mes = 3;
    f.ano = 2026;
    f.moeda = 1;
    f.nomeMoeda = QStringLiteral("EUR");
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 31);
    return f;
}

// The counterpart for articles. The range bounds, the cut and the listing mode are left at their
// defaults, which instrucoes uses directly and artigos overwrites case by case.
FiltroAnaliseArtigos filtroArtigos()
{
    FiltroAnaliseArtigos f;
    f.mes = 3;
    f.ano = 2026;
    f.moeda = 1;
    f.nomeMoeda = QStringLiteral("EUR");
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 31);
    return f;
}

// The printed rows: "position code name value" for every name of nomes found, in print order.
QStringList linhas(const QStringList& t, const QStringList& nomes)
{
    QStringList r;
    // Each match reads two texts back and one forward, so the scan starts at 2 and stops one short
    // of the end; a shorter list gives no rows. The texts "1", "1", "Álvaro Dias", "500,00" become
    // "1 1 Álvaro Dias 500,00".
    for (int i = 2; i + 1 < t.size(); ++i)
        if (nomes.contains(t.at(i)))
            r << QStringList{t.at(i - 2), t.at(i - 1), t.at(i), t.at(i + 1)}.join(QLatin1Char(' '));
    return r;
}

// The names linhas looks for, not the ones expected: a party that must stay unprinted has to be
// here too, or its row would go unnoticed. The supplier is included so that one list serves every
// case of terceiros.
const QStringList kClientes = {QString::fromUtf8("Álvaro Dias"), QString::fromUtf8("Évora Comercial"),
                               QStringLiteral("O'Brien Lda"), QStringLiteral("Zeferino"), QStringLiteral("Bruno"),
                               QStringLiteral("Fornecedor Um")};
const QStringList kArtigos = {QString::fromUtf8("Água das Pedras"), QStringLiteral("Bebida de laranja"),
                              QStringLiteral("Vinho d'Alvarinho")};

// What follows a caption in the texts (a total's value).
QString aSeguir(const QStringList& t, const QString& rotulo, int ocorrencia = 0)
{
    // The counter drops only on a match, because && skips the decrement otherwise. With ocorrencia
    // 1 the first match compares 1 with 0 and moves on, and the second one returns. A caption that
    // is the very last text has nothing after it and is not considered.
    for (int i = 0; i + 1 < t.size(); ++i)
        if (t.at(i) == rotulo && ocorrencia-- == 0)
            return t.at(i + 1);
    // A missing caption gives a text no total can equal, so the caller's comparison fails and
    // shows it instead of reading out of range.
    return QStringLiteral("(none)");
}

// Qt Test runs each slot once per row of the slot with the same name plus _data. The period,
// statement and missing currency tests need no database; terceiros and artigos fill a test company
// once per database kind and run a table of cases over it.
class TstAnaliseAbc : public QObject {
    Q_OBJECT
private slots:
    void periodo_data()
    {
        // Column names and types must match the QFETCH lines of periodo, which look them up by
        // name at run time.
        QTest::addColumn<int>("mes");
        QTest::addColumn<bool>("acumulado");
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<QString>("texto");
        // The period is half open: fim is the first day after it, so March runs from 1 March up
        // to, but not including, 1 April.
        QTest::newRow("March") << 3 << false << QDate(2026, 3, 1) << QDate(2026, 4, 1)
                               << QString::fromUtf8("Análise mensal do mês de Março");
        QTest::newRow("up to March") << 3 << true << QDate(2026, 1, 1) << QDate(2026, 4, 1)
                                     << QString::fromUtf8("Análise acumulado até ao mês de Março");
        // The end of December falls in the next year, so the month after 12 must roll over to
        // January 2027.
        QTest::newRow("up to December") << 12 << true << QDate(2026, 1, 1) << QDate(2027, 1, 1)
                                         << QString::fromUtf8("Análise acumulado até ao mês de Dezembro");
    }
    void periodo()
    {
        QFETCH(int, mes);
        QFETCH(bool, acumulado);
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(QString, texto);
        const PeriodoAnalise p = periodoAnalise(2026, mes, acumulado);
        QCOMPARE(p.inicio, inicio);
        QCOMPARE(p.fim, fim);
        QCOMPARE(textoPeriodoAnalise(mes, acumulado), texto);
    }

    // One statement for every kind (SQL Server too): no views, no functions on the dates, and
    // every value a parameter; each party's movements by side and amount, which the run
    // converts one by one, in the group's and then the names' order.
    void instrucoes_data()
    {
        QTest::addColumn<bool>("saldos");
        QTest::newRow("ABC") << false;
        QTest::newRow("Saldos") << true;
    }
    void instrucoes()
    {
        QFETCH(bool, saldos);
        FiltroAnaliseTerceiros f = filtroTerceiros();
        f.saldos = saldos;
        // Listing by zone brings the zone into the statement, which the ORDER BY check below
        // relies on.
        f.listar = ListarAnalise::Zona;
        // A bound with a quote and a comment mark: it must travel as a parameter, so no part of it
        // may show in the SQL text.
        f.de = QStringLiteral("Norte' OR 1=1 --");
        const Consulta c = consultaAnaliseTerceiros(f, LadoAnalise::Debito, Dialecto::TipoBD::SQLServer);
        QVERIFY(c.sql.startsWith(QStringLiteral("SELECT ")));
        // These are plain substring matches that ignore case, so a harmless word containing one of
        // them fails as well: NULLIF( would be caught by "IF(".
        for (const char* proibido : {"VIEW", "AnSaldos", "year(", "MV_MES", "'CLI'", "Norte", "IIf", "IF("})
            QVERIFY2(!c.sql.contains(QString::fromLatin1(proibido), Qt::CaseInsensitive), proibido);
        // No sum in the database: amounts must come back unsummed for the conversion to be applied
        // to each of them.
        QVERIFY(!c.sql.contains(QStringLiteral("SUM("), Qt::CaseInsensitive));
        QVERIFY(c.sql.contains(QStringLiteral("GROUP BY vrelmov.MV_COD, vrelmov.MV_TRG, vrelmov.MV_VAL) m")));
        // The type's side through the one side rule: a movement without a side is a debit.
        QCOMPARE(c.sql.contains(QStringLiteral(" AND ") + Regras::sqlLadoDebito(QStringLiteral("vrelmov.MV_TRG"))), !saldos);
        QVERIFY(c.sql.contains(QStringLiteral("vrelmov.MV_DATA >= :inicio AND vrelmov.MV_DATA < :fim")));
        // The code comes last to settle the order of parties that share a name.
        QVERIFY(c.sql.endsWith(QStringLiteral("ORDER BY vrelzon.ZONAS_TER, vrelter.NOMETER, vrelter.CODTER")));
        // The bound arrives unchanged, quote included.
        QCOMPARE(c.parametros.value(QStringLiteral("limiteDe")).toString(), f.de);
        // Another dialect must give the very same text.
        QCOMPARE(consultaAnaliseTerceiros(f, LadoAnalise::Debito, Dialecto::TipoBD::SQLite).sql, c.sql);

        const Consulta a = consultaAnaliseArtigos(filtroArtigos(), Dialecto::TipoBD::SQLServer);
        QVERIFY(a.sql.contains(QStringLiteral("CASE WHEN vreldocstk.DOC_TIPO2 IN ('F', 'V', 'D')")));
        QVERIFY(a.sql.contains(Regras::sqlNaoAnulado(u"vrelcabstk")));
        QVERIFY(!a.sql.contains(QStringLiteral("month("), Qt::CaseInsensitive));
    }

    void semMoeda()
    {
        FiltroAnaliseTerceiros f = filtroTerceiros();
        f.moeda.reset();
        // The connection is a default, invalid one, so the currency message can only appear if the
        // currency is checked before the database is used.
        OVINTRA_RECUSA(relatorioAnaliseTerceiros(QSqlDatabase(), f), mensagemSemMoedaRanking());
        FiltroAnaliseArtigos a = filtroArtigos();
        a.moeda.reset();
        OVINTRA_RECUSA(relatorioAnaliseArtigos(QSqlDatabase(), a), mensagemSemMoedaRanking());
    }

    void terceiros_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void terceiros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        // Declared after the company, so this handle is destroyed before it.
        QSqlDatabase db = e.bd();
        QVERIFY(preparaMovimentos(db));

        // The cases fill this by position, so a new field must be added to every one of them.
        // linhas is compared as a whole: a missing, extra or misplaced row fails.
        struct Caso {
            const char* nome;
            bool saldos, acumulado;
            int top;
            ListarAnalise listar;
            const char* tipo;
            qint64 moeda;
            QStringList linhas;
            const char* cabeca;
            const char* total;
        };
        const QString A = QString::fromUtf8("Álvaro Dias"), E = QString::fromUtf8("Évora Comercial");
        // Each total is the sum of the printed rows. Álvaro Dias has 500 in debits and a balance
        // of 400, so 100 in credits; O'Brien's 50 is cancelled out, which is the hidden zero. By
        // zone the accumulated total is 950 and not 1950, because Bruno's 1000 has no zone. In
        // escudos 400 × 200.482 = 80192.8 prints as 80 193 and -20 gives -4009.64, printed as
        // -4010. The thousands separator is a no-break space and appears only from five digits on.
        const Caso casos[] = {
            // The customers' debits.
            {"ABC", false, false, 0, ListarAnalise::Codigo, "CLI", 1,
             {"1 1 " + A + " 500,00", "2 2 " + E + " 300,00", "3 4 Zeferino 100,00", "4 3 O'Brien Lda 50,00"},
             "Débito", "950,00"},
            // Debits less credits, a negative balance last; the zero balance keeps position 4,
            // unprinted.
            {"Saldos", true, false, 0, ListarAnalise::Codigo, "CLI", 1,
             {"1 1 " + A + " 400,00", "2 2 " + E + " 300,00", "3 4 Zeferino 100,00", "5 5 Bruno -20,00"},
             "Débito", "780,00"},
            {"Saldos Top 3", true, false, 3, ListarAnalise::Codigo, "CLI", 1,
             {"1 1 " + A + " 400,00", "2 2 " + E + " 300,00", "3 4 Zeferino 100,00"}, "Débito", "800,00"},
            // January to March: February's movement counts, the year before and April never.
            {"ABC accumulated", false, true, 0, ListarAnalise::Codigo, "CLI", 1,
             {"1 5 Bruno 1000,00", "2 1 " + A + " 500,00", "3 2 " + E + " 300,00", "4 4 Zeferino 100,00",
              "5 3 O'Brien Lda 50,00"},
             "Débito", "1950,00"},
            // By zone: positions restart in every zone; no zone, no row.
            {"by zone", false, true, 0, ListarAnalise::Zona, "CLI", 1,
             {"1 4 Zeferino 100,00", "1 1 " + A + " 500,00", "2 3 O'Brien Lda 50,00", "1 2 " + E + " 300,00"},
             "Débito", "950,00"},
            // Suppliers rank by their credits.
            {"suppliers", false, false, 0, ListarAnalise::Codigo, "FOR", 1, {"1 1 Fornecedor Um 200,00"}, "Crédito",
             "200,00"},
            // In escudos: times 200.482, rounded to no decimals.
            {"escudos", true, false, 0, ListarAnalise::Codigo, "CLI", 2,
             {"1 1 " + A + " 80\u00a0193,00", "2 2 " + E + " 60\u00a0145,00", "3 4 Zeferino 20\u00a0048,00", "5 5 Bruno -4010,00"},
             "Débito", "156\u00a0376,00"},
            // A type without its row: both sides, head "Saldo".
            {"unknown type", false, false, 0, ListarAnalise::Codigo, "XYZ", 1, {}, "Saldo", "0,00"},
        };
        // Every case starts from a fresh filter, so nothing carries over. A failed check leaves
        // the slot and the remaining cases do not run.
        for (const Caso& c : casos) {
            FiltroAnaliseTerceiros f = filtroTerceiros();
            f.saldos = c.saldos;
            f.acumulado = c.acumulado;
            f.top = c.top;
            f.listar = c.listar;
            f.tipo = QString::fromLatin1(c.tipo);
            f.moeda = c.moeda;
            f.nomeMoeda = c.moeda == 2 ? QStringLiteral("ESC") : QStringLiteral("EUR");
            auto doc = corre(relatorioAnaliseTerceiros(db, f));
            // Checked before the document is dereferenced; the message names the case, which the
            // QCOMPARE lines below do not.
            QVERIFY2(doc, c.nome);
            const QStringList t = textos(*doc);
            QVERIFY2(t.contains(QString::fromUtf8(c.saldos ? "Análise Saldos" : "Análise ABC")), c.nome);
            QVERIFY2(t.contains(QStringLiteral("(") + f.tipo + QStringLiteral(")")), c.nome);
            QVERIFY2(t.contains(textoPeriodoAnalise(3, c.acumulado)), c.nome);
            QVERIFY2(t.contains(QString::fromUtf8(c.cabeca)), c.nome);
            QCOMPARE(linhas(t, kClientes), c.linhas);
            // The total is expected even when no row is printed: the unknown type gives "0,00".
            QCOMPARE(aSeguir(t, QStringLiteral("Total Final:")), QString::fromUtf8(c.total));
            // Centro comes first with Zeferino's 100. Occurrence 1 is the second zone's total: 500
            // + 50 = 550.
            if (c.listar == ListarAnalise::Zona) {
                QCOMPARE(aSeguir(t, QStringLiteral("Zona:"), 0), QStringLiteral("Centro"));
                QCOMPARE(aSeguir(t, QStringLiteral("Total Zona:"), 1), QStringLiteral("550,00"));
            }
        }
    }

    void artigos_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void artigos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaVendas(db));

        // de and ate bound whatever the case lists by: article codes, family codes, or family
        // names when porNome is set.
        struct Caso {
            const char* nome;
            ListarArtigos listar;
            bool porNome, acumulado;
            const char* de;
            const char* ate;
            int top;
            qint64 moeda;
            QStringList linhas;
            const char* total;
        };
        const QString A = QString::fromUtf8("Água das Pedras"), B = QStringLiteral("Bebida de laranja"),
                      V = QStringLiteral("Vinho d'Alvarinho");
        // March adds up to 150 + 50 + 1.50 = 201.50; accumulated, B2 gains 1000 from earlier
        // months and overtakes A1. By family the rows follow the family's order, not the value, so
        // A1 comes last with 150, and the positions do not restart as they do per zone. The range
        // applies before the ranking: V3 alone is in position 1. In escudos 1.5 × 200.482 =
        // 300.723, rounded to 301.
        const Caso casos[] = {
            // 171 less the credit note's 21; 50 with empty discounts; the cancelled document and
            // the purchase leave 1.5.
            {"March", ListarArtigos::Artigo, false, false, "", "zzzzzzzzzzzzz", 0, 1,
             {"1 A1 " + A + " 150,00", "2 B2 " + B + " 50,00", "3 V3 " + V + " 1,50"}, "201,50"},
            {"Top 2", ListarArtigos::Artigo, false, false, "", "zzzzzzzzzzzzz", 2, 1,
             {"1 A1 " + A + " 150,00", "2 B2 " + B + " 50,00"}, "200,00"},
            {"accumulated", ListarArtigos::Artigo, false, true, "", "zzzzzzzzzzzzz", 0, 1,
             {"1 B2 " + B + " 1050,00", "2 A1 " + A + " 150,00", "3 V3 " + V + " 1,50"}, "1201,50"},
            // Families by code with the default bounds: every family, positions run on.
            {"families", ListarArtigos::Familia, false, false, "", "zzzzzzzzzzzzz", 0, 1,
             {"1 B2 " + B + " 50,00", "2 V3 " + V + " 1,50", "3 A1 " + A + " 150,00"}, "201,50"},
            {"family 3", ListarArtigos::Familia, false, false, "3", "3", 0, 1, {"1 V3 " + V + " 1,50"}, "1,50"},
            {"families by name", ListarArtigos::Familia, true, false, "Bebidas", "Vinhos", 0, 1,
             {"1 B2 " + B + " 50,00", "2 V3 " + V + " 1,50"}, "51,50"},
            // Rate 200.482, no decimals: 1.5 turns 301.
            {"escudos", ListarArtigos::Artigo, false, false, "V3", "V3", 0, 2, {"1 V3 " + V + " 301,00"}, "301,00"},
        };
        for (const Caso& c : casos) {
            FiltroAnaliseArtigos f = filtroArtigos();
            f.listar = c.listar;
            f.porNome = c.porNome;
            f.acumulado = c.acumulado;
            f.de = QString::fromUtf8(c.de);
            f.ate = QString::fromUtf8(c.ate);
            f.top = c.top;
            f.moeda = c.moeda;
            f.nomeMoeda = c.moeda == 2 ? QStringLiteral("ESC") : QStringLiteral("EUR");
            auto doc = corre(relatorioAnaliseArtigos(db, f));
            QVERIFY2(doc, c.nome);
            const QStringList t = textos(*doc);
            QVERIFY2(t.contains(QString::fromUtf8("Análise ABC Artigos")), c.nome);
            QCOMPARE(linhas(t, kArtigos), c.linhas);
            // The caption carries the currency's name, so finding the total also proves that the
            // name was printed. The double spaces are part of the text.
            const QString rodape = QStringLiteral("Moeda (") + f.nomeMoeda + QStringLiteral(")  -  Total final:");
            QCOMPARE(aSeguir(t, rodape), QString::fromUtf8(c.total));
            // Compared both ways: the family caption must appear when listing by family and be
            // absent otherwise.
            QCOMPARE(t.contains(QString::fromUtf8("Família:")), c.listar == ListarArtigos::Familia);
        }
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output has to be included after it;
// that include sits outside the namespace because moc qualifies the names itself.
OVINTRA_SUITE(TstAnaliseAbc)

} // namespace tst_analiseabc
#include "tst_analiseabc.moc"
