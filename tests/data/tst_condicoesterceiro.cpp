// The special prices and discounts of third parties: the precedence that sales lines get (article,
// then family, then the third party's own row, per level; a price that replaces; an amount level
// that subtracts), the save and delete rules of the three row shapes, the permission to change
// third parties, rows of one type apart from another's, and the grouped change.
// OVINTRA_USES_MARIADB
#include "data/Dialecto.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_condicoesterceiro {

using namespace Terceiros;

namespace {

// The two third-party types the tests use, stored in DTE_TIPO. Codes repeat between types, so
// customer 1 and supplier 1 are different holders and every query on vreldte must filter by type
// as well as code.
const QString kCli = QStringLiteral("CLI");
const QString kFor = QStringLiteral("FOR");

// Splits a compact "level 1|level 2" text into the two level codes. "P1|" gives P1 and an empty
// second level, and "|" gives two empty ones, which the save functions treat as no discount. A
// text without the bar also works, because value(1) returns an empty string when the list is too
// short.
std::array<QString, 2> niveis(const QString& texto)
{
    const QStringList p = texto.split(QLatin1Char('|'));
    return {p.value(0), p.value(1)};
}

// Discount scales, families and articles every case uses.
bool preparaTabelas(QSqlDatabase db)
{
    // The case tables rely on these figures. A scale of type P gives a percentage that becomes the
    // line's discount, while the one of type V is an amount taken off the price. The percentages
    // all differ, so a result shows which row supplied it: 10 or 5 from the personal row, 15 from
    // the family, 20 from the article.
    const QList<QVariantList> escaloes{{QStringLiteral("P1"), QStringLiteral("P"), 10},
                                       {QStringLiteral("P2"), QStringLiteral("P"), 5},
                                       {QStringLiteral("F1"), QStringLiteral("P"), 15},
                                       {QStringLiteral("A1"), QStringLiteral("P"), 20},
                                       {QStringLiteral("V1"), QStringLiteral("V"), 2.5}};
    for (const QVariantList& e : escaloes)
        if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelesc (ESC_COD, ESC_TIPO, ESC_PERC) VALUES (?, ?, ?)"),
                                  e))
            return false;
    // Family 3 is the one the priced article belongs to; family 9 exists so that a discount can be
    // stored for a family that must not apply to it.
    for (const QVariantList& f : {QVariantList{3, QStringLiteral("Bebidas")}, QVariantList{9, QStringLiteral("Outros")}})
        if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"), f))
            return false;
    // The codes starting with AB are picked for pattern matching: read as LIKE patterns, AB_1
    // would also match ABX1, and AB%2 would also match AB12. Names and families differ too, so the
    // lists can be narrowed by family.
    const QList<QVariantList> artigos{{QStringLiteral("ART"), QStringLiteral("Artigo"), 3},
                                      {QStringLiteral("AB_1"), QStringLiteral("Sublinhado"), 3},
                                      {QStringLiteral("ABX1"), QStringLiteral("Xis"), 3},
                                      {QStringLiteral("AB%2"), QStringLiteral("Percentagem"), 9},
                                      {QStringLiteral("AB12"), QStringLiteral("Doze"), 9},
                                      {QStringLiteral("C1"), QStringLiteral("Outro"), 3}};
    for (const QVariantList& a : artigos) {
        Artigos::Artigo artigo = testsupport::artigo(a.at(0).toString(), a.at(1).toString());
        artigo.familia = a.at(2).toInt();
        if (!testsupport::gravaArtigo(db, artigo))
            return false;
    }
    return true;
}

// Counts every vreldte row of one holder, whatever its shape: personal, family and article rows
// all add to the figure. Tests use it to show that a save or delete touched as many rows as it
// should and none of another type.
int linhas(QSqlDatabase db, const QString& tipo, qint32 codigo)
{
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ?"),
                              {tipo, codigo});
}

// The stored article row: levels and price ("" when there is none).
QString linhaArtigo(QSqlDatabase db, const QString& tipo, const QString& artigo)
{
    // The holder's code is fixed at 1, and DTE_FAM = 0 picks out the article shape, since family
    // rows carry their family number there.
    ResultadoDe<QSqlQuery> q = testsupport::consulta(
        db,
        QStringLiteral("SELECT DTE_TERD1, DTE_TERD2, DTE_FAMD1, DTE_FAMD2, DTE_ARTD1, DTE_ARTD2, DTE_PRECO FROM "
                       "vreldte WHERE DTE_TIPO = ? AND DTE_COD = 1 AND DTE_FAM = 0 AND DTE_ART = ?"),
        {tipo, artigo});
    // A failed query and a missing row both come back as an empty text, so a comparison with an
    // expected row fails in either case.
    if (!q || !q->next())
        return QString();
    // Null is spelled out as NULL to tell it from an empty text, which the comparisons must
    // distinguish. The price goes through the 'g' format, which drops trailing zeros, so 12.5
    // prints the same whatever number of decimals the database kind returns.
    QStringList t;
    for (int i = 0; i < 6; ++i)
        t << (q->value(i).isNull() ? QStringLiteral("NULL") : q->value(i).toString());
    return t.join(QLatin1Char(',')) + QLatin1Char(';') + QString::number(q->value(6).toDouble(), 'g', 12);
}

} // namespace

// Each slot builds its own company and fills it with preparaTabelas, so no case sees rows left by
// another. Most run once for each database kind through their _data slot; the rows are then
// written with the functions under test and checked either through the reading functions or
// directly in vreldte.
class TstCondicoesTerceiro : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every data row, once the slot has returned and its local company
    // has been destroyed.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void precedencia_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("pessoal");
        QTest::addColumn<int>("familia");
        QTest::addColumn<QString>("niveisFamilia");
        QTest::addColumn<QString>("niveisArtigo");
        QTest::addColumn<double>("precoEspecial");
        QTest::addColumn<double>("preco");
        QTest::addColumn<double>("desconto1");
        QTest::addColumn<double>("desconto2");
        // The cases fill this struct by position, so a new field must go in the same place in
        // every row. Level pairs use the text form that niveis splits.
        struct Caso {
            const char* nome;
            const char* pessoal;
            int familia;
            const char* niveisFamilia;
            const char* niveisArtigo;
            double precoEspecial, preco, d1, d2;
        };
        // Base: price 100, the article's own discounts 3 and 4; the article is of family 3.
        const Caso casos[] = {
            {"sem condicoes", "|", 3, "|", "|", 0, 100, 3, 4},
            {"so pessoal", "P1|P2", 3, "|", "|", 0, 100, 10, 5},
            {"familia antes do pessoal, por nivel", "P1|P2", 3, "F1|", "|", 0, 100, 15, 5},
            {"artigo antes da familia, por nivel", "P1|P2", 3, "F1|F1", "A1|", 0, 100, 20, 15},
            {"familia de outros artigos nao conta", "P1|", 9, "F1|F1", "|", 0, 100, 10, 4},
            {"preco especial substitui", "|", 3, "|", "|P2", 80, 80, 3, 5},
            {"escalao em valor desconta no preco", "V1|", 3, "|", "|", 0, 97.5, 3, 4},
            {"valor sobre preco especial", "|", 3, "|", "V1|A1", 80, 77.5, 3, 20},
            {"escalao inexistente anula", "ZZ|", 3, "|", "|", 0, 100, 0, 4},
        };
        // Every case runs on every database kind, and the kind leads the row name so that a
        // failure tells which one broke.
        for (const QString& tipo : testsupport::tiposBD())
            for (const Caso& c : casos)
                QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + QLatin1String(c.nome)))
                    << tipo << QString::fromLatin1(c.pessoal) << c.familia << QString::fromLatin1(c.niveisFamilia)
                    << QString::fromLatin1(c.niveisArtigo) << c.precoEspecial << c.preco << c.d1 << c.d2;
    }
    void precedencia()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, pessoal);
        QFETCH(int, familia);
        QFETCH(QString, niveisFamilia);
        QFETCH(QString, niveisArtigo);
        QFETCH(double, precoEspecial);
        QFETCH(double, preco);
        QFETCH(double, desconto1);
        QFETCH(double, desconto2);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTabelas(db));
        const TitularCondicoes cli{kCli, 1};
        // All three shapes are saved in every case, even when the case leaves one out. A pair of
        // empty levels, with price 0 for the article, stores no row, so "so pessoal" ends up with
        // the personal row alone.
        OVINTRA_VERIFICA(gravaDescontosPessoais(db, 0, cli, niveis(pessoal)));
        OVINTRA_VERIFICA(gravaDescontoFamilia(db, 0, cli, familia, niveis(niveisFamilia)));
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QStringLiteral("ART"), niveis(niveisArtigo), precoEspecial));
        // A supplier with the same code has conditions of its own, which the customer never gets.
        const TitularCondicoes forn{kFor, 1};
        // These values would show if they leaked: in "sem condicoes" the expected discounts 3 and
        // 4 would turn into 20, and a price of 999 would replace the 100.
        OVINTRA_VERIFICA(gravaDescontosPessoais(db, 0, forn, niveis(QStringLiteral("A1|A1"))));
        OVINTRA_VERIFICA(gravaDescontoFamilia(db, 0, forn, 3, niveis(QStringLiteral("A1|A1"))));
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, forn, QStringLiteral("ART"), niveis(QStringLiteral("V1|V1")), 999));

        // The request always names family 3, while the family row was saved under the case's own
        // family. With 9 the row is not found, so level 1 falls to the personal P1 (10) and level
        // 2 to the article's own 4.
        PedidoCondicoes p;
        p.sTipoTer = kCli;
        p.lCodTer = 1;
        p.lFamilia = 3;
        p.sArtigo = QStringLiteral("ART");
        // The pair passed in is the starting price and discounts, and each level is settled by
        // itself. In "valor sobre preco especial" the price 80 replaces 100, then V1 takes 2.5 off
        // and gives 77.5; level 1 keeps its 3 because an amount scale sets no percentage, and A1
        // makes level 2 20. An unknown scale such as ZZ does not fall back: it gives 0.
        const ResultadoDe<PrecoDescontos> r = aplicaCondicoesEspeciais(db, p, {100, {3, 4}}, false, 0);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->dblPreco, preco);
        QCOMPARE(r->dblDescontos[0], desconto1);
        QCOMPARE(r->dblDescontos[1], desconto2);
    }

    void linhasDeArtigo_data() { testsupport::linhasTiposBD(); }
    void linhasDeArtigo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTabelas(db));
        const TitularCondicoes cli{kCli, 1};
        // Rounded half up to four decimals; the unused levels are empty texts, not Null.
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QStringLiteral("ART"), niveis(QStringLiteral("A1|")), 12.34565));
        // The text lists the personal, family and article levels in pairs, then the price. The
        // four leading empty values show that an article row carries no levels of the other two
        // shapes. 12.34565 lies midway between 12.3456 and 12.3457 and goes up.
        QCOMPARE(linhaArtigo(db, kCli, QStringLiteral("ART")), QStringLiteral(",,,,A1,;12.3457"));
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QStringLiteral("ART"), niveis(QStringLiteral("|")), 12.5));
        // A price alone is enough to keep the row, and the empty level clears the stored A1. The
        // grouped change differs here: it keeps a stored level when the new one is empty.
        QCOMPARE(linhaArtigo(db, kCli, QStringLiteral("ART")), QStringLiteral(",,,,,;12.5"));
        // Price 0 with one level keeps the row.
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QStringLiteral("ART"), niveis(QStringLiteral("|P2")), 0));
        QCOMPARE(linhaArtigo(db, kCli, QStringLiteral("ART")), QStringLiteral(",,,,,P2;0"));
        // Price 0 with no levels deletes it, and deletes nothing of another type.
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, {kFor, 1}, QStringLiteral("ART"), niveis(QStringLiteral("A1|")), 3));
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QStringLiteral("ART"), niveis(QStringLiteral("|")), 0));
        // The supplier's row has the same code and article as the deleted one, so only the type
        // separates them.
        QCOMPARE(linhas(db, kCli, 1), 0);
        QCOMPARE(linhas(db, kFor, 1), 1);
        // An empty article code writes nothing.
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QString(), niveis(QStringLiteral("A1|")), 3));
        // The call still reports success, so a caller cannot tell from the result that the empty
        // code was skipped.
        QCOMPARE(linhas(db, kCli, 1), 0);

        // The grid's delete.
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QStringLiteral("ART"), niveis(QStringLiteral("A1|")), 3));
        OVINTRA_VERIFICA(eliminaDescontoArtigo(db, 0, cli, QStringLiteral("ART")));
        QCOMPARE(linhas(db, kCli, 1), 0);
        QCOMPARE(linhas(db, kFor, 1), 1);
    }

    void linhasDeFamiliaEPessoais_data() { testsupport::linhasTiposBD(); }
    void linhasDeFamiliaEPessoais()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTabelas(db));
        const TitularCondicoes cli{kCli, 1};
        OVINTRA_VERIFICA(gravaDescontosPessoais(db, 0, cli, niveis(QStringLiteral("P1|"))));
        OVINTRA_VERIFICA(gravaDescontoFamilia(db, 0, cli, 3, niveis(QStringLiteral("|F1"))));
        OVINTRA_VERIFICA(gravaDescontoFamilia(db, 0, cli, 9, niveis(QStringLiteral("F1|"))));
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QStringLiteral("ART"), niveis(QStringLiteral("A1|")), 0));
        // Family 0 would name the third party's own row: nothing is written.
        OVINTRA_VERIFICA(gravaDescontoFamilia(db, 0, cli, 0, niveis(QStringLiteral("|"))));
        OVINTRA_VERIFICA(eliminaDescontoFamilia(db, 0, cli, 0));
        // The four are the personal row, families 3 and 9, and the article. Saving two empty
        // levels normally deletes, so if family 0 were accepted the personal row would go and the
        // count would be 3.
        QCOMPARE(linhas(db, kCli, 1), 4);

        // A family whose family row is gone shows an empty name and code, first.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9"));
        ResultadoDe<DescontosTerceiro> d = leDescontos(db, cli);
        OVINTRA_VERIFICA(d);
        // The lists are compared in order, by family name, and the empty name sorts before
        // Bebidas. The row of family 9 must stay listed although its family is gone, or the user
        // could not see a discount that is still stored.
        QCOMPARE(d->familias,
                 (QList<DescontoFamilia>{{QString(), {QStringLiteral("F1"), QString()}, QString()},
                                         {QStringLiteral("Bebidas"), {QString(), QStringLiteral("F1")}, QStringLiteral("3")}}));
        // The article row has price 0 and is there only because of its level A1. The personal and
        // family rows must not appear among the articles.
        QCOMPARE(d->artigos, (QList<DescontoArtigo>{{QStringLiteral("ART"), QStringLiteral("Artigo"),
                                                     {QStringLiteral("A1"), QString()}, 0}}));
        // The personal levels have a reader of their own and come back as a bare pair, with an
        // empty second level when none was stored.
        const ResultadoDe<std::array<QString, 2>> p = leDescontosPessoais(db, cli);
        OVINTRA_VERIFICA(p);
        QCOMPARE(*p, (std::array<QString, 2>{QStringLiteral("P1"), QString()}));

        // Both levels empty delete the row.
        OVINTRA_VERIFICA(gravaDescontoFamilia(db, 0, cli, 3, niveis(QStringLiteral("|"))));
        OVINTRA_VERIFICA(gravaDescontosPessoais(db, 0, cli, niveis(QStringLiteral("|"))));
        d = leDescontos(db, cli);
        OVINTRA_VERIFICA(d);
        QCOMPARE(d->familias.size(), 1);
        // What is left is the row of the missing family 9 and the article row.
        QCOMPARE(linhas(db, kCli, 1), 2);
        // Looks for a row with neither family nor article, the shape of the personal discounts.
        // Clearing both levels must remove that row, not leave it behind with blank levels.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_FAM = 0 AND DTE_ART = ?"),
                                    {QStringLiteral("")}),
                 0);
    }

    void semPermissao_data() { testsupport::linhasTiposBD(); }
    void semPermissao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTabelas(db));
        // With this row user 5 is refused every kind of write below, although PermA is 1. The
        // other tests save as user 0 and go through.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                           "VALUES (5, 0, 2, 0, 1, 0)"));
        const TitularCondicoes cli{kCli, 1};
        PedidoAgrupado p;
        p.titular = cli;
        p.utilizador = 5;
        p.sArtigos = {QStringLiteral("ART")};
        // All four writes run while the list is being built, before any result is checked, so the
        // final count covers them together. The first three carry a level or a price, so each
        // would have left a row had it been let through.
        const QList<ResultadoCondicoes> rs{gravaDescontosPessoais(db, 5, cli, niveis(QStringLiteral("P1|"))),
                                           gravaDescontoFamilia(db, 5, cli, 3, niveis(QStringLiteral("F1|"))),
                                           gravaDescontoArtigo(db, 5, cli, QStringLiteral("ART"), niveis(QStringLiteral("|")), 3),
                                           Terceiros::aplicaAgrupada(db, p)};
        for (const ResultadoCondicoes& r : rs)
            OVINTRA_RECUSA(r, "Você não tem permissão para alterar terceiros!");
        QCOMPARE(linhas(db, kCli, 1), 0);
    }

    void listaAgrupada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("prefixo");
        QTest::addColumn<int>("familia");
        QTest::addColumn<QStringList>("codigos");
        // The expected codes are written in the order QStringList::sort gives, by character code:
        // % before digits, digits before letters, and the underscore after the capitals. With
        // neither prefix nor family the list is empty instead of holding every article. Unescaped,
        // the prefixes "AB_" and "AB%" would each match all four AB codes.
        const struct {
            const char* nome;
            const char* prefixo;
            int familia;
            QStringList codigos;
        } casos[] = {
            {"sem prefixo nem familia", "", 0, {}},
            {"prefixo", "AB", 0, {"AB%2", "AB12", "ABX1", "AB_1"}},
            {"prefixo e familia", "AB", 9, {"AB%2", "AB12"}},
            {"so familia", "", 3, {"ABX1", "AB_1", "ART", "C1"}},
            {"sublinhado literal", "AB_", 0, {"AB_1"}},
            {"percentagem literal", "AB%", 0, {"AB%2"}},
        };
        for (const QString& tipo : testsupport::tiposBD())
            for (const auto& c : casos)
                QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + QLatin1String(c.nome)))
                    << tipo << QString::fromLatin1(c.prefixo) << c.familia << c.codigos;
    }
    void listaAgrupada()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, prefixo);
        QFETCH(int, familia);
        QFETCH(QStringList, codigos);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTabelas(db));
        const ResultadoDe<QList<ArtigoAgrupado>> l = listaArtigosAgrupada(db, prefixo, familia);
        OVINTRA_VERIFICA(l);
        QStringList lidos;
        for (const ArtigoAgrupado& a : *l)
            lidos << a.sCodigo;
        // Sorting here leaves the database's own order out of the test, since collations can place
        // % and _ differently on each kind.
        lidos.sort();
        QCOMPARE(lidos, codigos);
    }

    void agrupadaEscreveOsMarcados_data() { testsupport::linhasTiposBD(); }
    void agrupadaEscreveOsMarcados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTabelas(db));
        const TitularCondicoes cli{kCli, 1};
        // AB_1 starts with a customer row to be changed, while AB%2 has only a supplier row, so
        // the grouped change has to update one and insert the other.
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, cli, QStringLiteral("AB_1"), niveis(QStringLiteral("A1|F1")), 5));
        OVINTRA_VERIFICA(gravaDescontoArtigo(db, 0, {kFor, 1}, QStringLiteral("AB%2"), niveis(QStringLiteral("A1|")), 5));

        PedidoAgrupado p;
        p.titular = cli;
        // NAOHA is not among the articles. It is passed over without failing the change.
        p.sArtigos = {QStringLiteral("AB_1"), QStringLiteral("AB%2"), QStringLiteral("NAOHA")};
        p.sNiveis = niveis(QStringLiteral("|P2"));
        p.dblPreco = 7.123456;
        QList<int> progresso;
        const ResultadoAgrupado r = Terceiros::aplicaAgrupada(db, p, [&progresso](int n) { progresso << n; });
        OVINTRA_VERIFICA(r);
        // Progress counts the codes handled, not the rows written: three calls for three codes,
        // with two rows written because NAOHA is skipped.
        QCOMPARE(r.iEscritos, 2);
        QCOMPARE(progresso, (QList<int>{1, 2, 3}));
        // Exactly the marked codes: ABX1 and AB12 (which "AB_1" and "AB%2" match as patterns)
        // stay untouched; a level left empty keeps the row's own.
        QCOMPARE(linhas(db, kCli, 1), 2);
        // The empty first level leaves A1 in place, P2 replaces F1, and 7.123456 is rounded to
        // four decimals as in a single save.
        QCOMPARE(linhaArtigo(db, kCli, QStringLiteral("AB_1")), QStringLiteral(",,,,A1,P2;7.1235"));
        QCOMPARE(linhaArtigo(db, kCli, QStringLiteral("AB%2")), QStringLiteral(",,,,,P2;7.1235"));
        QCOMPARE(linhaArtigo(db, kFor, QStringLiteral("AB%2")), QStringLiteral(",,,,A1,;5"));
    }

    void aplicaAgrupadaFalhaDesfazTudo()
    {
        // A database failure halfway through leaves nothing written, and names the article.
        testsupport::EmpresaTeste empresa;
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTabelas(db));
        // The trigger uses SQLite's own syntax, so this test has no row per database kind. ABORT
        // undoes only the failing statement and leaves the transaction open, so the earlier insert
        // of AB_1 disappears only if aplicaAgrupada rolls back itself.
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER recusa_c1 BEFORE INSERT ON vreldte WHEN NEW.DTE_ART = 'C1' "
                                           "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        PedidoAgrupado p;
        p.titular = {kCli, 1};
        // The failing code sits in the middle: AB_1 has been written by the time C1 is refused.
        p.sArtigos = {QStringLiteral("AB_1"), QStringLiteral("C1"), QStringLiteral("ART")};
        p.dblPreco = 2;
        const ResultadoAgrupado r = Terceiros::aplicaAgrupada(db, p);
        QVERIFY(!r);
        QCOMPARE(r.sArtigoFalhado, QStringLiteral("C1"));
        // The count goes back to 0 even though AB_1 had been written before the failure, in line
        // with the empty table.
        QCOMPARE(r.iEscritos, 0);
        QCOMPARE(linhas(db, kCli, 1), 0);
        const Prompt::Mensagem m = mensagemFalhaAgrupada(r);
        QCOMPARE(m.titulo, QStringLiteral("Erro"));
        // Only the start and the end of the text are compared, because the part between them
        // depends on the database error.
        QVERIFY(m.texto.startsWith(QStringLiteral("Erro # ")));
        QVERIFY(m.texto.endsWith(QString::fromUtf8(" ao alterar o código C1")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstCondicoesTerceiro)

} // namespace tst_condicoesterceiro
#include "tst_condicoesterceiro.moc"
