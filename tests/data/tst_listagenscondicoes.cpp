// The discount conditions listing (per key and kind, scales, currency, groups and pages), the
// inactive customers listing (last sale, days, yearly totals, what counts as a sale) and the
// listings from external layouts (limits as bound parameters, the texts kept for the script
// object, refusals), each run over a company on each database kind.
// OVINTRA_USES_MARIADB
#include "base/Rotinas.h"
#include "data/documentos/CMod.h"
#include "data/listagens/ClientesInactivos.h"
#include "data/listagens/ListagemDescontos.h"
#include "data/listagens/ListagensExternas.h"
#include "support/CondicoesTeste.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_listagenscondicoes {

using namespace Listagens;
using listagensteste::corre;

// Every text drawn, the page counts filled in.
QStringList textos(const Relatorios::Documento& doc)
{
    // The texts keep drawing order, page by page, so callers can compare positions with indexOf.
    // Each entry is one whole text command, and contains on the list matches whole entries, not
    // parts of them.
    QStringList r;
    for (int i = 0; i < doc.paginas(); ++i)
        for (const Relatorios::Comando& c : doc.pagina(i).comandos)
            if (c.tipo == Relatorios::Comando::Texto)
                r << doc.textoFinal(c);
    return r;
}

// A layout of the folder listing the third parties with documents in the period, by the limits.
const char* const kLayoutVendas = R"(<relatorio nome="Vendas">
  <dados>
    <sql>SELECT vrelter.CODTER, vrelter.NOMETER, SUM(vrelcabstk.LIQU_TD) AS TOTAL
      FROM vrelter INNER JOIN vrelcabstk ON vrelcabstk.TIPTER_S = vrelter.TIPOTER AND vrelcabstk.NRCLI_S = vrelter.CODTER
      WHERE vrelter.TIPOTER = :tipoter AND vrelcabstk.DATA_DOC_S &gt;= :datade AND vrelcabstk.DATA_DOC_S &lt;= :dataate
        AND (:codde IS NULL OR vrelter.CODTER &gt;= :codde) AND (:codate IS NULL OR vrelter.CODTER &lt;= :codate)
        AND (:nomede IS NULL OR vrelter.NOMETER &gt;= :nomede) AND (:nomeate IS NULL OR vrelter.NOMETER &lt;= :nomeate)
      GROUP BY vrelter.CODTER, vrelter.NOMETER ORDER BY vrelter.CODTER</sql>
  </dados>
  <seccao tipo="CabecalhoPagina" altura="300">
    <campo nome="FLim" script="CampoOL" chave="LIMITES" x="0" y="0" largura="5000" altura="300"/>
  </seccao>
  <seccao tipo="Detalhe" altura="250">
    <campo nome="FCod" campo="CODTER" x="0" y="0" largura="1000" altura="250"/>
    <campo nome="FNome" campo="NOMETER" x="1100" y="0" largura="4000" altura="250"/>
    <campo nome="FTotal" campo="TOTAL" formato="#,##0.00" x="5200" y="0" largura="1500" altura="250"/>
  </seccao>
</relatorio>)";

// True only when the file opened and every byte was taken; a short write, or the -1 of a failed
// one, differs from the size. WriteOnly empties a file that is already there, and the QFile going
// out of scope closes it, so a layout is complete on disk before a listing reads it.
bool escreve(const QString& caminho, const QByteArray& texto)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
}

// An empty name leaves its side of the range open: the salesman rows of descontos start at
// "Vendedor B" with no upper name and still expect the names after it.
FiltroDescontos filtroDescontos(ChaveDescontos por, TipoDesconto de, const QString& doNome = {}, const QString& aoNome = {})
{
    FiltroDescontos f;
    f.tipo = QStringLiteral("CLI");
    f.por = por;
    f.de = de;
    f.doNome = doNome;
    f.aoNome = aoNome;
    f.empresa = QStringLiteral("Empresa de Teste");
    return f;
}

// The working date is fixed so that the day counts are the same whenever the suite runs. With dias
// = 90 the limit falls on 2005-04-01, and the sales of condicoesteste::vendas are checked on both
// sides of it.
FiltroInactivos filtroInactivos(int dias)
{
    FiltroInactivos f;
    f.tipo = QStringLiteral("CLI");
    f.dias = dias;
    f.dataTrabalho = QDate(2005, 6, 30);
    f.empresa = QStringLiteral("Empresa de Teste");
    return f;
}

// Each test takes its rows from the slot of the same name ending in _data. Tests that need a
// database open a company of their own and fill it through condicoesteste, so the rows of one do
// not reach another. The texts read through CMod are the exception: they outlive the run that set
// them.
class TstListagensCondicoes : public QObject {
    Q_OBJECT
private slots:
    // The figure and its type travel as QVariant so that a missing value (null) can be told apart
    // from zero or an empty text.
    void escalas_data()
    {
        QTest::addColumn<QVariant>("figura");
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("percentage") << QVariant(12.5) << QVariant(QStringLiteral("P")) << QStringLiteral("12,5000 %");
        QTest::newRow("lower-case p") << QVariant(5) << QVariant(QStringLiteral("p")) << QStringLiteral("5,0000 %");
        QTest::newRow("amount") << QVariant(2) << QVariant(QStringLiteral("V")) << QStringLiteral("2,0000 EUR");
        // A null type is treated as an amount, so the currency is appended; the percent sign needs
        // an explicit P, in either case.
        QTest::newRow("no type: amount") << QVariant(1.5) << QVariant() << QStringLiteral("1,5000 EUR");
        // Without a figure the whole text is empty: no "0,0000" and no lone percent sign is left
        // behind.
        QTest::newRow("no figure") << QVariant() << QVariant(QStringLiteral("P")) << QString();
        // The zero before the decimal comma must be written, which a format with optional integer
        // digits would drop.
        QTest::newRow("below one") << QVariant(0.25) << QVariant(QStringLiteral("P")) << QStringLiteral("0,2500 %");
    }
    void escalas()
    {
        QFETCH(QVariant, figura);
        QFETCH(QVariant, tipo);
        QFETCH(QString, esperado);
        QCOMPARE(valorEscala(figura, tipo, QStringLiteral("EUR")), esperado);
    }

    // The key and the kind of discount are plain numbers that descontos casts to ChaveDescontos
    // and TipoDesconto. In the order the rows rely on, keys run code, name, country, zone,
    // salesman, and kinds run own, family, article. Reordering either enumeration would make these
    // rows test another listing without a compile error.
    void descontos_data()
    {
        QTest::addColumn<QString>("tipoBD");
        QTest::addColumn<int>("por");
        QTest::addColumn<int>("de");
        QTest::addColumn<QString>("doNome");
        QTest::addColumn<QString>("aoNome");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        const QString alvaro = QString::fromUtf8("Álvaro Dias"), evora = QString::fromUtf8("Évora Comercial");
        const QString obrien = QStringLiteral("O'Brien Lda");
        for (const QString& t : testsupport::tiposBD()) {
            // The database kind goes into the row name, so the same case stays distinct on each
            // kind. The lambda returns a pointer because a plain auto return would try to copy the
            // QTestData that newRow returns by reference, and that type cannot be copied.
            const auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome))); };
            *linha("own, by code") << t << 0 << 0 << QString() << QString()
                                   << QStringList{alvaro, QStringLiteral("10"), QStringLiteral("5")}
                                   << QStringList{evora, obrien, QStringLiteral("Fornecedor Um"), QStringLiteral("12,5000 %")};
            *linha("family, by code") << t << 0 << 1 << QString() << QString()
                                      << QStringList{alvaro, QStringLiteral("Bebidas"), QStringLiteral("5,0000 %"),
                                                     QStringLiteral("3,5000"), evora, QStringLiteral("Vinhos"),
                                                     QStringLiteral("2,0000 EUR"), obrien, QStringLiteral("12,5000 %")}
                                      << QStringList{QStringLiteral("Zeferino"), QStringLiteral("Bruno")};
            *linha("article, by code") << t << 0 << 2 << QString() << QString()
                                       << QStringList{alvaro, QString::fromUtf8("Água das Pedras"), QStringLiteral("1,5000 EUR"),
                                                      QStringLiteral("1,2500")}
                                       << QStringList{QStringLiteral("Bebida de laranja"), evora, QStringLiteral("10")};
            *linha("family, by a name with a quote") << t << 1 << 1 << obrien << obrien << QStringList{obrien}
                                                     << QStringList{alvaro, evora};
            *linha("family, by country") << t << 2 << 1 << QStringLiteral("Espanha") << QStringLiteral("Espanha")
                                         << QStringList{QString::fromUtf8("País:"), QStringLiteral("Espanha"), obrien}
                                         << QStringList{alvaro, evora};
            *linha("family, by zone") << t << 3 << 1 << QStringLiteral("Norte") << QStringLiteral("Norte")
                                      << QStringList{QStringLiteral("Zona:"), QStringLiteral("Norte"), alvaro, obrien}
                                      << QStringList{evora};
            *linha("family, by salesman") << t << 4 << 1 << QStringLiteral("Vendedor B") << QString()
                                          << QStringList{QStringLiteral("Vendedor:"), evora, obrien}
                                          << QStringList{alvaro};
        }
    }
    void descontos()
    {
        QFETCH(QString, tipoBD);
        QFETCH(int, por);
        QFETCH(int, de);
        QFETCH(QString, doNome);
        QFETCH(QString, aoNome);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        OVINTRA_REQUER_TIPO(tipoBD);
        testsupport::EmpresaTeste e(tipoBD);
        QVERIFY(e.aberta());
        QVERIFY(condicoesteste::descontos(e.bd()));
        // The row's numbers become enumeration values here, with no range check, so a new row must
        // stay within the declared values.
        const auto doc = corre(relatorioDescontos(e.bd(), filtroDescontos(ChaveDescontos(por), TipoDesconto(de), doNome, aoNome)));
        QVERIFY(doc);
        const QStringList t = textos(*doc);
        // Whole texts are compared: "10" is met by a column showing exactly 10, not by "10,00" or
        // by a date. This is what lets the article rows demand that the own discount "10" be
        // absent while other figures contain those digits.
        for (const QString& s : presentes)
            QVERIFY2(t.contains(s), qPrintable(s + QStringLiteral(" missing from: ") + t.join(QLatin1Char('|'))));
        for (const QString& s : ausentes)
            QVERIFY2(!t.contains(s), qPrintable(s + QStringLiteral(" in: ") + t.join(QLatin1Char('|'))));
        QVERIFY(t.contains(QStringLiteral("De Empresa de Teste")));
        // The total is known only once the document is complete, and textoFinal puts it in. The
        // text also proves that the listing fits on one page.
        QVERIFY(t.contains(QStringLiteral("1 de 1")));
    }

    void descontosTiposEPaginas_data() { testsupport::linhasTiposBD(); }
    void descontosTiposEPaginas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(condicoesteste::descontos(e.bd()));
        // Without a type, the conditions of every type; a supplier sharing a customer's code
        // keeps its own.
        FiltroDescontos f = filtroDescontos(ChaveDescontos::Codigo, TipoDesconto::Cliente);
        // The filter built by the helper carries CLI; clearing it is what brings the supplier into
        // a listing otherwise limited to customers.
        f.tipo.clear();
        auto doc = corre(relatorioDescontos(e.bd(), f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QString::fromUtf8("Álvaro Dias")) && t.contains(QStringLiteral("Fornecedor Um")));

        // By country with a page for each: Espanha, then Portugal.
        f = filtroDescontos(ChaveDescontos::Pais, TipoDesconto::Familia);
        f.quebraPagina = true;
        doc = corre(relatorioDescontos(e.bd(), f));
        QVERIFY(doc);
        QCOMPARE(doc->paginas(), 2);
        // Nothing else in the filter changes, so the second page counted above can come only from
        // the break between countries.
        f.quebraPagina = false;
        doc = corre(relatorioDescontos(e.bd(), f));
        QCOMPARE(doc->paginas(), 1);
    }

    void inactivos_data() { testsupport::linhasTiposBD(); }
    void inactivos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(condicoesteste::vendas(e.bd()));
        const QString alvaro = QString::fromUtf8("Álvaro Dias"), obrien = QStringLiteral("O'Brien Lda");

        // 90 days before 2005-06-30: the 2005-03-01 invoice (121 days; the later credit note is
        // no sale) and the 2005-02-01 sale (the later cancelled invoice counts for nothing).
        auto doc = corre(relatorioInactivos(e.bd(), filtroInactivos(90)));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        const QString todos = t.join(QLatin1Char('|'));
        // From 2005-03-01 to 2005-06-30 there are 30 days left in March, 30 in April, 31 in May
        // and 30 in June: 121. Counting from the later credit note would give a smaller number.
        QVERIFY2(t.contains(alvaro) && t.contains(QStringLiteral("01-03-2005")) && t.contains(QStringLiteral("121")),
                 qPrintable(todos));
        QVERIFY2(t.contains(QStringLiteral("50,00")) && t.contains(QStringLiteral("100,00")), qPrintable(todos));
        // February adds 28 days to the 121 counted from 1 March, which gives 149.
        QVERIFY2(t.contains(obrien) && t.contains(QStringLiteral("01-02-2005")) && t.contains(QStringLiteral("149")),
                 qPrintable(todos));
        // The "0,00" has to be a text of its own, since contains does not look inside "200,00".
        QVERIFY2(t.contains(QStringLiteral("0,00")) && t.contains(QStringLiteral("200,00")), qPrintable(todos));
        // Évora last bought 60 days before the working date, on 2005-05-01, so a limit of 90 days
        // leaves it out; the limit of 0 further down brings it in.
        QVERIFY(!t.contains(QString::fromUtf8("Évora Comercial")));
        QVERIFY(!t.contains(QStringLiteral("Bruno")) && !t.contains(QStringLiteral("Zeferino")));
        // A "70,00" would appear if the credit note of 30 were taken from Álvaro's 100, or if
        // Évora's sale of 70 were listed.
        QVERIFY(!t.contains(QStringLiteral("1099,00")) && !t.contains(QStringLiteral("70,00")));
        // indexOf gives -1 for a missing text, which would satisfy this comparison; the contains
        // checks above have already shown that both names are there.
        QVERIFY(t.indexOf(alvaro) < t.indexOf(obrien));

        // 0 days: Évora too (60 days); by date, the oldest last sale first.
        FiltroInactivos f = filtroInactivos(0);
        f.ordenarData = true;
        doc = corre(relatorioInactivos(e.bd(), f));
        t = textos(*doc);
        QVERIFY(t.contains(QString::fromUtf8("Évora Comercial")) && t.contains(QStringLiteral("60")));
        // The last sales are 2005-02-01 for O'Brien, 2005-03-01 for Álvaro and 2005-05-01 for
        // Évora, so sorting by date reverses the order the first two had above.
        QVERIFY(t.indexOf(obrien) < t.indexOf(alvaro));
        QVERIFY(t.indexOf(alvaro) < t.indexOf(QString::fromUtf8("Évora Comercial")));
        // Álvaro has both an invoice and a credit note, yet must take a single line: the documents
        // are gathered by customer.
        QCOMPARE(t.count(alvaro), 1);

        // By name, a name with a quote as both bounds; by code, one customer.
        f = filtroInactivos(0);
        f.porNome = true;
        f.doNome = f.aoNome = obrien;
        t = textos(*corre(relatorioInactivos(e.bd(), f)));
        QVERIFY(t.contains(obrien) && !t.contains(alvaro));
        // A fresh filter is built for each case so that the name bounds and the order of the case
        // before do not carry over.
        f = filtroInactivos(0);
        f.doCodigo = f.aoCodigo = 2;
        t = textos(*corre(relatorioInactivos(e.bd(), f)));
        QVERIFY(t.contains(QString::fromUtf8("Évora Comercial")) && !t.contains(alvaro));
        // The days up to the working date only: a last sale after it is never listed.
        f = filtroInactivos(0);
        // Seen from 2005-04-01, O'Brien's last sale is 59 days old and Álvaro's 31, while Évora's
        // of 2005-05-01 lies 30 days ahead. Even a limit of 0 days must not let that negative age
        // through.
        f.dataTrabalho = QDate(2005, 4, 1);
        t = textos(*corre(relatorioInactivos(e.bd(), f)));
        QVERIFY(t.contains(alvaro) && t.contains(obrien));
        QVERIFY(!t.contains(QString::fromUtf8("Évora Comercial")));
    }

    // The pair of limits not in use is expected as null, not left out: a layout such as
    // kLayoutVendas tests ":codde IS NULL OR ..." and needs each parameter bound in both modes.
    void limites_data()
    {
        QTest::addColumn<bool>("porNome");
        QTest::addColumn<QVariantMap>("esperados");
        const QVariant nulo;
        // Limits left at their defaults give the code range 0 to 99999999, and both names are
        // null.
        QTest::newRow("code") << false
                              << QVariantMap{{"tipoter", QStringLiteral("CLI")}, {"datade", QDate(2005, 6, 1)},
                                             {"dataate", QDate(2005, 6, 30)}, {"codde", 0}, {"codate", 99999999},
                                             {"nomede", nulo}, {"nomeate", nulo}};
        // The two empty names are treated differently: the lower one becomes null, so it sets no
        // bound, while the upper one becomes "zzzzzzzzz".
        QTest::newRow("name") << true
                              << QVariantMap{{"tipoter", QStringLiteral("CLI")}, {"datade", QDate(2005, 6, 1)},
                                             {"dataate", QDate(2005, 6, 30)}, {"codde", nulo}, {"codate", nulo},
                                             {"nomede", nulo}, {"nomeate", QStringLiteral("zzzzzzzzz")}};
    }
    void limites()
    {
        QFETCH(bool, porNome);
        QFETCH(QVariantMap, esperados);
        LimitesListagem l;
        l.de = QDate(2005, 6, 1);
        l.ate = QDate(2005, 6, 30);
        l.tipo = QStringLiteral("CLI");
        l.porNome = porNome;
        const QVariantMap p = parametrosLimites(l);
        // A QVariantMap keeps its keys sorted, so the two lists compare whatever the order of
        // insertion. Checking the keys first matters because value() on a missing key also gives a
        // null, which the loop below would accept.
        QCOMPARE(p.keys(), esperados.keys());
        for (auto it = esperados.cbegin(); it != esperados.cend(); ++it) {
            // Nullness is compared apart from the value, since a null that carries a type and a
            // QVariant with no type need not compare equal, though both bind as NULL.
            QCOMPARE(p.value(it.key()).isNull(), it.value().isNull());
            if (!it.value().isNull())
                QCOMPARE(p.value(it.key()), it.value());
        }
        const Movimentos::FiltrosListagem t = textosLimites(l);
        QCOMPARE(t.sLimites, QStringLiteral("de 01-06-2005 a 30-06-2005"));
        QVERIFY(t.sWhereArt.isEmpty());
        // The dates go through the same FormataDataSQL, so this checks how the condition is put
        // together and not how a date literal is written. The uneven "AND" and "And" are part of
        // the exact text compared.
        const QString datas = QStringLiteral("vrelter.TIPOTER='CLI' AND vrelcabstk.DATA_DOC_S>=")
                              + ModMain::FormataDataSQL(l.de) + QStringLiteral(" And vrelcabstk.DATA_DOC_S<=")
                              + ModMain::FormataDataSQL(l.ate);
        if (porNome) {
            QCOMPARE(t.sOrder, QStringLiteral("vrelter.NOMETER"));
            // Unlike the bound parameters, where an empty lower name is null, the condition text
            // writes it as ''. The space at the end belongs to the expected text.
            QCOMPARE(t.sWhereTer, datas + QStringLiteral(" AND vrelter.NOMETER>='' And vrelter.NOMETER<='zzzzzzzzz' "));
            // A quote in a name is doubled, so the condition stays one well-formed text.
            LimitesListagem aspas = l;
            // The change is made on a copy, so the limits checked above stay as they were.
            aspas.doNome = QStringLiteral("O'Neil");
            QCOMPARE(textosLimites(aspas).sWhereTer,
                     datas + QStringLiteral(" AND vrelter.NOMETER>='O''Neil' And vrelter.NOMETER<='zzzzzzzzz' "));
        } else {
            QCOMPARE(t.sOrder, QStringLiteral("vrelter.CODTER"));
            QCOMPARE(t.sWhereTer, datas + QStringLiteral(" AND vrelter.CODTER>=0 And vrelter.CODTER<=99999999 "));
        }
    }

    // The condition text as MariaDB reads it: a name with quotes and backslashes, as the bounds
    // of the limits, selects that name and no other (a backslash escapes there: kept as it was,
    // "A\'B" would end the text early, and "C:\dados" would read "C:dados").
    void condicaoLidaPeloServidor_data()
    {
        // Each backslash is written twice for C++, so "C:\\dados" is the name C:\dados, and the
        // row "duas barras" holds two real backslashes.
        QTest::addColumn<QString>("nome");
        QTest::newRow("barra") << QStringLiteral("C:\\dados");
        // A backslash at the end would escape the closing quote and let the text run on into the
        // rest of the statement.
        QTest::newRow("barra no fim") << QStringLiteral("Trás\\");
        QTest::newRow("barra e aspa") << QStringLiteral("O\\'Hara");
        // If the quote ended the text early, "OR 1=1" would be read as part of the condition and
        // hold for any name, and the count for the name with an added "x" would be 1 instead of 0.
        QTest::newRow("barra e aspa e comentario") << QStringLiteral("x\\' OR 1=1 -- ");
        QTest::newRow("duas barras") << QStringLiteral("a\\\\b");
        // Left single, the backslash and the n would be read as a line break, and the stored name
        // would no longer match.
        QTest::newRow("barra e n") << QStringLiteral("linha\\nseguinte");
        QTest::newRow("percentagem") << QStringLiteral("50% \\%");
    }
    void condicaoLidaPeloServidor()
    {
        QFETCH(QString, nome);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste e(QStringLiteral("mariadb"));
        QVERIFY(e.aberta());
        LimitesListagem l;
        l.tipo = QStringLiteral("CLI");
        // The period has to enclose 2005-04-01, the date fixed in the statement below, so that the
        // name alone decides the count.
        l.de = QDate(2005, 3, 1);
        l.ate = QDate(2005, 5, 15);
        l.porNome = true;
        l.doNome = nome;
        l.aoNome = nome;
        // The dialect is passed explicitly because doubling the backslashes is right only for a
        // server that treats them as escapes.
        const QString onde = textosLimites(l, Dialecto::TipoBD::MySQL).sWhereTer;
        // Two one-row subqueries take the aliases vrelter and vrelcabstk, which gives the
        // condition the columns it names without storing anything in the company. The name reaches
        // NOMETER as a bound value, free of any escaping, and is compared with the same name
        // written as a literal inside the condition.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 'CLI' AS TIPOTER, ? AS NOMETER) vrelter, "
                                           "(SELECT DATE '2005-04-01' AS DATA_DOC_S) vrelcabstk WHERE ")
            + onde;
        QCOMPARE(testsupport::conta(e.bd(), sql, {nome}), 1);
        // With both bounds equal to the name, a longer one sorts after the upper bound and must
        // fall outside.
        QCOMPARE(testsupport::conta(e.bd(), sql, {nome + QLatin1Char('x')}), 0);
        // This is the name as the server would read it if single backslashes were dropped. The
        // copy matters: remove edits in place, and nome is still needed for the expected count. A
        // row without a backslash would be left unchanged by remove, hence the expected 1 in that
        // case.
        QCOMPARE(testsupport::conta(e.bd(), sql, {QString(nome).remove(QLatin1Char('\\'))}), nome.contains(QLatin1Char('\\')) ? 0 : 1);
    }

    void externas_data() { testsupport::linhasTiposBD(); }
    void externas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(condicoesteste::vendas(e.bd()));
        // The folder and the layouts in it are deleted when the test ends, on a failed check too.
        QTemporaryDir pasta;
        QVERIFY(escreve(pasta.filePath(QStringLiteral("vendas.rpx")), kLayoutVendas));
        // The layout stays well-formed XML; only its statement changes, from a plain SELECT to one
        // that writes. QByteArray makes a copy, so kLayoutVendas is intact for the next variation.
        QVERIFY(escreve(pasta.filePath(QStringLiteral("insere.rpx")),
                        QByteArray(kLayoutVendas).replace("SELECT vrelter.CODTER", "INSERT INTO vrelzon SELECT vrelter.CODTER")));
        // Here the statement starts as a valid SELECT, so its beginning alone does not give it
        // away; the second statement after the semicolon is the reason to refuse it.
        QVERIFY(escreve(pasta.filePath(QStringLiteral("duas.rpx")),
                        QByteArray(kLayoutVendas).replace("ORDER BY vrelter.CODTER", "ORDER BY vrelter.CODTER; DELETE FROM vrelter")));
        QVERIFY(escreve(pasta.filePath(QStringLiteral("nota.txt")), "x"));
        // The names come sorted and with their extension, not in the order of writing, and
        // nota.txt is left out. The layouts to be refused are listed all the same: their content
        // is judged when they are run. The extra parentheses keep the macro from splitting the
        // list at its commas.
        QCOMPARE(layoutsDaPasta(pasta.path()),
                 (QStringList{QStringLiteral("duas.rpx"), QStringLiteral("insere.rpx"), QStringLiteral("vendas.rpx")}));

        LimitesListagem l;
        l.tipo = QStringLiteral("CLI");
        l.de = QDate(2005, 3, 1);
        l.ate = QDate(2005, 5, 15);
        // The name is given without its extension here and with it further down; both must find
        // the same layout.
        auto doc = corre(relatorioExterno(e.bd(), pasta.path(), QStringLiteral("vendas"), l, {}));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        // Álvaro: 100 and the credit note of 30 in the period; Évora 70; O'Brien none.
        QVERIFY2(t.contains(QString::fromUtf8("Álvaro Dias")) && t.contains(QStringLiteral("130,00")), qPrintable(t.join('|')));
        QVERIFY(t.contains(QString::fromUtf8("Évora Comercial")) && !t.contains(QStringLiteral("O'Brien Lda")));
        // This text is drawn by the layout itself, through its field with the CampoOL script and
        // the key LIMITES, so the limits must be in place before the page header is drawn.
        QVERIFY(t.contains(QStringLiteral("de 01-03-2005 a 15-05-2005")));
        // The texts stay for every script object after the run.
        QCOMPARE(Movimentos::CMod().CampoOL(QStringLiteral("order")).toString(), QStringLiteral("vrelter.CODTER"));
        // A newly made CMod still finds the text, so it is kept outside the object. The key is
        // found in either case: "order" above, "ORDER" below.
        QCOMPARE(Movimentos::CMod().CampoOL(QStringLiteral("LIMITES")).toString(), QStringLiteral("de 01-03-2005 a 15-05-2005"));

        // By name: from the empty text (no bound) to "B".
        l.porNome = true;
        l.doNome.clear();
        l.aoNome = QStringLiteral("B");
        t = textos(*corre(relatorioExterno(e.bd(), pasta.path(), QStringLiteral("vendas.rpx"), l, {})));
        // "Évora" sorts after "B", so the upper bound shuts it out although its sale lies in the
        // period.
        QVERIFY(!t.contains(QString::fromUtf8("Évora Comercial")));
        // A new run replaces the texts kept from the one before, which had the code as its order.
        QCOMPARE(Movimentos::CMod().CampoOL(QStringLiteral("ORDER")).toString(), QStringLiteral("vrelter.NOMETER"));

        // Refusals, each with its reason.
        const struct {
            // Only a fragment of each message is kept, so the rest of its wording can change
            // without touching the table.
            const char* layout;
            const char* motivo;
        } recusas[] = {{"", "Escolha a listagem"}, {"falta", "Não foi encontrada"}, {"insere", "Não foi possível ler"},
                       {"duas", "Não foi possível ler"}, {"../../etc/passwd", "Não foi encontrada"}};
        // The two altered layouts are in the folder, so their message is about reading them; a
        // name that leads out of the folder gets the same answer as one that does not exist.
        for (const auto& r : recusas) {
            const auto p = relatorioExterno(e.bd(), pasta.path(), QString::fromUtf8(r.layout), l, {});
            QVERIFY2(!p && p.mensagem.contains(QString::fromUtf8(r.motivo)), qPrintable(p.mensagem));
        }
    }
};

OVINTRA_SUITE(TstListagensCondicoes)

} // namespace tst_listagenscondicoes
#include "tst_listagenscondicoes.moc"
