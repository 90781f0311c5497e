// The services of the families' accounts, the family groups, an article's composition on its
// own and the article list's statement: values and totals of a composition, a changed or
// emptied component code, the accounts rewritten all or nothing, the groups' codes, pictures
// and order, and the list's family, columns, order and literal filters through the grid
// source. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/ConsultaGrelha.h"
#include "data/EmpresaPorTipo.h"
#include "data/artigos/Artigos.h"
#include "data/artigos/ContasFamilias.h"
#include "data/artigos/Grupos.h"
#include "data/artigos/ListaArtigos.h"
#include "data/FamiliasTeste.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>
#include <QTest>

// Runs each service against a company database and checks its answer twice: by the result
// returned, and by reading the stored rows back with plain SQL or the service's own reader. The
// database tests take their company from the shared holder, one per database kind, so they start
// by emptying the tables and then insert what they need. The tests on picture names and family
// texts call plain functions and need no company. The declaration here lets a list of components
// travel as a test data column.
Q_DECLARE_METATYPE(QList<Artigos::Componente>)

namespace tst_familiasartigos {

using testefamilias::artigo;
using testefamilias::linhasGuardadas;
using testsupport::conta;
using testsupport::valor;

namespace {

// Shared by the tests that need a database. para() hands out the company by reference, so rows
// left by one test can still be there for the next, which is why those tests call limpa() first.
testsupport::EmpresaPorTipo empresas;

// Takes the handle by value, which still refers to the same connection. Emptying vrelperm matters
// as much as the data: a row left for user 5 would change who may save in the next test.
void limpa(QSqlDatabase db)
{
    // A table name cannot be a bound value, so it is joined to the text; the names come from this
    // fixed list.
    for (const char* t : {"vrelart", "vrelartc", "vrelfpc", "vrelgrupos", "vrelperm"})
        testsupport::executa(db, QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // Family 1 stays because contas() expects it, named "Diversos", without inserting it.
    testsupport::executa(db, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA <> 1"));
}

// The rows of a composition as "code quantity x cost" in code order.
// Every row of a grid source, column by column, as text.
QList<QStringList> todas(ModBD::FonteConsulta& f, const Grelhas::Filtros& filtros = {}, const Grelhas::Ordem& ordem = {})
{
    // One block is enough here: the tests insert at most five articles, far below the 1000 rows
    // asked for.
    const Grelhas::Bloco b = f.bloco(0, 1000, filtros, ordem);
    // QVERIFY2 leaves its function with a bare return, which does not compile in one that returns
    // a list. The lambda takes that return, so a failure is recorded and the function still
    // returns the rows it has.
    [&] { QVERIFY2(b.ok(), qPrintable(b.erro)); }();
    QList<QStringList> r;
    // A null value becomes an empty text, and lista() relies on that to tell an active article
    // from a deactivated one.
    for (const QVariantList& l : b.linhas) {
        QStringList s;
        for (const QVariant& v : l)
            s << v.toString();
        r << s;
    }
    return r;
}

} // namespace

class TstFamiliasArtigos : public QObject {
    Q_OBJECT
private slots:
    // Closes the companies once, after the last test, since the tests share them.
    void cleanupTestCase() { empresas.fecha(); }

    // ---- Composition ------------------------------------------------------------------------

    void composicao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<Artigos::Componente>>("linhas");
        QTest::addColumn<QStringList>("guardadas");
        QTest::addColumn<double>("total");
        using C = Artigos::Componente;
        for (const QString& tipo : testsupport::EmpresaPorTipo::tipos()) {
            // newRow copies the tag, so the joined text may be a temporary that ends with the
            // statement.
            const QByteArray t = tipo.toLatin1();
            // 2 x 10.5 + 3 x 1.25 = 21 + 3.75 = 24.75. PERNA is given second but expected first.
            QTest::newRow((t + " values and total").constData())
                << tipo << QList<C>{{"TAMPO", {}, 2, 10.5}, {"PERNA", {}, 3, 1.25}}
                << QStringList{"PERNA 3x1.25", "TAMPO 2x10.5"} << 24.75;
            // The code arrives in lower case with a trailing space and must be stored as TAMPO.
            // The quantity keeps its fraction: 2.5 x 4 = 10.
            QTest::newRow((t + " fractional quantity kept").constData())
                << tipo << QList<C>{{"tampo ", {}, 2.5, 4}} << QStringList{"TAMPO 2.5x4"} << 10.0;
            // 3 x 0.335 = 1.005, expected as 1.01. The double nearest to 1.005 lies just below it,
            // so the rounding has to honour the decimal half. The stored price stays 0.335; the
            // rounding belongs to the line's value.
            QTest::newRow((t + " line value rounded half up").constData())
                << tipo << QList<C>{{"PERNA", {}, 3, 0.335}} << QStringList{"PERNA 3x0.335"} << 1.01;
            // "PERNA" and "perna" are one code, so the second row wins: 4 x 2 = 8. The row without
            // a code is dropped, and its 9 x 9 does not reach the total.
            QTest::newRow((t + " a code named twice keeps its last row").constData())
                << tipo << QList<C>{{"PERNA", {}, 1, 1}, {"perna", {}, 4, 2}, {"", {}, 9, 9}}
                << QStringList{"PERNA 4x2"} << 8.0;
            // Saving an empty list is valid and removes the row VELHO stored beforehand.
            QTest::newRow((t + " no rows empties it").constData()) << tipo << QList<C>{} << QStringList{} << 0.0;
        }
    }
    void composicao()
    {
        QFETCH(QString, tipo);
        QFETCH(QList<Artigos::Componente>, linhas);
        QFETCH(QStringList, guardadas);
        QFETCH(double, total);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        limpa(db);
        artigo(db, QStringLiteral("MESA"), QStringLiteral("Mesa"));
        artigo(db, QStringLiteral("BANCO"), QStringLiteral("Banco"));
        // The row a changed code replaces, and another article's row, which stays.
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelartc (codart, codartc, quant, preco) VALUES ('MESA', 'VELHO', 1, 1)"));
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelartc (codart, codartc, quant, preco) VALUES ('BANCO', 'TAMPO', 1, 7)"));

        // The code is given in lower case and must still reach MESA. VELHO appears in none of the
        // expected lists, so the save has to replace the stored composition, not merge into it.
        OVINTRA_VERIFICA(Artigos::gravaComposicao(db, QStringLiteral("mesa"), linhas, 1));
        QCOMPARE(linhasGuardadas(db, QStringLiteral("MESA")), guardadas);
        // BANCO holds TAMPO too, at another price. A delete or update by component code alone,
        // without the article's code, would show up here.
        QCOMPARE(linhasGuardadas(db, QStringLiteral("BANCO")), QStringList{"TAMPO 1x7"});

        // The total is worked out from the composition read back, so it covers what was stored and
        // not what was passed in.
        const ResultadoDe<Artigos::Ficha> f = Artigos::le(db, QStringLiteral("MESA"));
        OVINTRA_VERIFICA(f);
        QCOMPARE(Artigos::custoComposicao(f->composicao), total);
    }

    void composicaoRecusada_data() { testsupport::linhasTiposBD(); }
    void composicaoRecusada()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        limpa(db);
        artigo(db, QStringLiteral("MESA"), QStringLiteral("Mesa"));
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelartc (codart, codartc, quant, preco) VALUES ('MESA', 'TAMPO', 1, 5)"));
        // Taken before the refusals; the stored rows must still equal it after them.
        const QStringList antes = linhasGuardadas(db, QStringLiteral("MESA"));

        // A code longer than its column is refused before anything is written.
        QVERIFY(!Artigos::gravaComposicao(db, QStringLiteral("MESA"), {{"PERNA", {}, 1, 1}, {QString(30, 'X'), {}, 1, 1}}, 1));
        // PERNA, ahead of the 30-character code, is acceptable on its own, so it would appear here
        // if rows were written one by one as they were checked.
        QCOMPARE(linhasGuardadas(db, QStringLiteral("MESA")), antes);
        // No article of that code.
        OVINTRA_RECUSA(Artigos::gravaComposicao(db, QStringLiteral("CADEIRA"), {{"PERNA", {}, 1, 1}}, 1),
                       "Código de produto não existe!");
        // A refusal must not leave component rows behind under a code that has no article.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelartc WHERE codart = 'CADEIRA'")), 0);
        // A user who may not change articles.
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 0, 3, 0, 1, 0)"));
        // A 1 in PermA denies the change. User 1 has no row in vrelperm after limpa() and is let
        // through, so a missing row means permission.
        OVINTRA_RECUSA(Artigos::gravaComposicao(db, QStringLiteral("MESA"), {{"PERNA", {}, 1, 1}}, 5),
                       "Você não tem permissão para alterar artigos!");
        QCOMPARE(linhasGuardadas(db, QStringLiteral("MESA")), antes);
    }

    // ---- Families' accounts -----------------------------------------------------------------

    void contas_data() { testsupport::linhasTiposBD(); }
    void contas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        limpa(db);
        // 10 goes in before 2, so the ascending order expected below cannot come from the order of
        // insertion.
        for (int c : {10, 2})
            testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA, grupo) VALUES (?, ?, 0)"),
                                 {c, QStringLiteral("Família %1").arg(c)});
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelfpc (FPC_COD, FPC_CONTA, FPC_DEVOL, FPC_DESCO, FPC_CCusto) "
                                                "VALUES (2, '7111', '7171', '7181', 'CC1')"));
        // A row of a family that no longer exists is not read.
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelfpc (FPC_COD, FPC_CONTA) VALUES (99, '9')"));

        ResultadoDe<QList<ContasFamilias::Linha>> l = ContasFamilias::le(db);
        OVINTRA_VERIFICA(l);
        using L = ContasFamilias::Linha;
        // The order is by number: as text, 10 would come before 2. Families 1 and 10 have no
        // accounts row and still appear, with empty texts.
        QCOMPARE(*l, (QList<L>{{1, "Diversos", "", "", "", ""}, {2, "Família 2", "7111", "7171", "7181", "CC1"},
                               {10, "Família 10", "", "", "", ""}}));

        // Every family shown gets one row, empty texts as texts; the orphan goes.
        QList<L> novas = *l;
        // Family 1 leaves the list, so index 0 is now family 2 and index 1 is family 10.
        novas.removeAt(0);
        // The quotes must be stored as they are; the check below doubles them only because it
        // writes them inside an SQL literal.
        novas[1].conta = QStringLiteral("7112 'x'");
        OVINTRA_VERIFICA(ContasFamilias::grava(db, novas, 1));
        // Families 2 and 10. Before the save the table also held two rows, 2 and 99; had 99
        // stayed, the count would be 3.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfpc")), 2);
        // A comparison with '' is not true for NULL, so this count is 1 only if the empty accounts
        // were stored as empty texts.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfpc WHERE FPC_COD = 10 AND FPC_CONTA = '7112 ''x''' "
                                          "AND FPC_DEVOL = '' AND FPC_DESCO = '' AND FPC_CCusto = ''")),
                 1);
        l = ContasFamilias::le(db);
        OVINTRA_VERIFICA(l);
        // Family 1 was not in the saved list and has no row, yet reading still returns it with
        // empty accounts.
        QCOMPARE(l->at(0), (L{1, "Diversos", "", "", "", ""}));

        // A refused save keeps every account stored before.
        QList<L> longas = novas;
        // Family 2 gets a valid new account and family 10 a cost centre that is too long. If the
        // first row were kept when the second is refused, family 2 would end up with "A".
        longas[0].conta = QStringLiteral("A");
        longas[1].centroCusto = QString(300, 'C');
        QVERIFY(!ContasFamilias::grava(db, longas, 1));
        // The same family twice in one save is refused too.
        QVERIFY(!ContasFamilias::grava(db, {novas[0], novas[0]}, 1));
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 0, 3, 0, 1, 0)"));
        // The list is empty on purpose: had the permission not been checked first, this save would
        // clear the table, as the last one in this test does.
        OVINTRA_RECUSA(ContasFamilias::grava(db, {}, 5), "Você não tem permissão para alterar artigos!");
        // One check for the refusals above: family 2 still has 7111, neither "A" nor nothing.
        QCOMPARE(valor(db, QStringLiteral("SELECT FPC_CONTA FROM vrelfpc WHERE FPC_COD = 2")).toString(), QStringLiteral("7111"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfpc")), 2);

        // No families: the save leaves the table empty.
        OVINTRA_VERIFICA(ContasFamilias::grava(db, {}, 1));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfpc")), 0);
    }

    // ---- Groups -----------------------------------------------------------------------------

    void nomeImagem_data()
    {
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<QString>("nome");
        // Both separators count on every platform, so a Windows path is cut to its last part even
        // when the program runs elsewhere.
        QTest::newRow("windows path") << "C:\\Imagens\\grupo.jpg" << "grupo.jpg";
        QTest::newRow("unix path") << "/home/u/fotos/g 1.bmp" << "g 1.bmp";
        QTest::newRow("bare name") << "g.ico" << "g.ico";
        QTest::newRow("climbing out") << "..\\..\\etc\\passwd" << "passwd";
        // The last part here is a parent folder and not a file name, so the result is empty.
        QTest::newRow("dot dot") << "gfx/.." << "";
        QTest::newRow("empty") << "" << "";
    }
    void nomeImagem()
    {
        QFETCH(QString, escolhido);
        QFETCH(QString, nome);
        QCOMPARE(Grupos::nomeImagem(escolhido), nome);
    }

    void grupos_data() { testsupport::linhasTiposBD(); }
    void grupos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        limpa(db);
        using G = Grupos::Grupo;
        // Without a current code the group is new; with one, that row is changed. The folder in
        // front of the picture's name must be gone when the list is read below.
        OVINTRA_VERIFICA(Grupos::grava(db, std::nullopt, G{2, "Ferragens", "..\\fer.jpg"}, 1));
        OVINTRA_VERIFICA(Grupos::grava(db, std::nullopt, G{10, "Alumínios", ""}, 1));
        // A repeated code is told, and changes nothing.
        OVINTRA_RECUSA(Grupos::grava(db, std::nullopt, G{10, "Outro", ""}, 1), "Já existe um grupo com o código 10.");
        // Moving group 2 onto code 10 collides just as creating it would.
        OVINTRA_RECUSA(Grupos::grava(db, 2, G{10, "Outro", ""}, 1), "Já existe um grupo com o código 10.");

        ResultadoDe<QList<G>> l = Grupos::lista(db, Grupos::Ordem::Codigo);
        OVINTRA_VERIFICA(l);
        QCOMPARE(*l, (QList<G>{{2, "Ferragens", "fer.jpg"}, {10, "Alumínios", ""}}));
        // Alumínios comes before Ferragens, so code 10 leads: the reverse of the order by code,
        // which tells the two orders apart.
        l = Grupos::lista(db, Grupos::Ordem::Nome);
        OVINTRA_VERIFICA(l);
        QCOMPARE(l->at(0).codigo, qint64(10));

        // A changed row, its code too; unchanged values are no failure.
        OVINTRA_VERIFICA(Grupos::grava(db, 2, G{3, "Ferragens", "fer.jpg"}, 1));
        // On MariaDB an UPDATE that sets the values already there can report zero rows affected,
        // so that count alone must not be read as a missing group.
        OVINTRA_VERIFICA(Grupos::grava(db, 3, G{3, "Ferragens", "fer.jpg"}, 1));
        // Group 2 became group 3 above, so its old code finds nothing. This is the case that must
        // be told apart from an unchanged save.
        OVINTRA_RECUSA(Grupos::grava(db, 2, G{4, "", ""}, 1), "O grupo 2 já não existe.");
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelgrupos WHERE codgf = 3 AND nomegf = 'Ferragens'")), 1);

        // Permissions of each operation.
        testsupport::executa(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 0, 3, 1, 0, 1)"));
        // User 5 has PermC 1, PermA 0 and PermE 1: creating and deleting are refused while
        // changing is accepted, so each operation must look at its own column.
        OVINTRA_RECUSA(Grupos::grava(db, std::nullopt, G{7, "Novo", ""}, 5), "Você não tem permissão para criar artigos!");
        OVINTRA_VERIFICA(Grupos::grava(db, 3, G{3, "Ferragens e parafusos", ""}, 5));
        OVINTRA_RECUSA(Grupos::elimina(db, 3, 5), "Você não tem permissão para eliminar artigos!");
        OVINTRA_VERIFICA(Grupos::elimina(db, 3, 1));
        // Group 10 is the one left.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelgrupos")), 1);

        // Spaces around the number are accepted.
        QCOMPARE(Grupos::codigoDeTexto(QStringLiteral(" 12 ")), std::optional<qint64>(12));
        // Zero is no code, and 32768 is one past the largest signed 16-bit number.
        for (const char* t : {"", "0", "abc", "32768", "1.5"})
            QVERIFY2(!Grupos::codigoDeTexto(QString::fromLatin1(t)), t);
    }

    // ---- The article list -------------------------------------------------------------------

    void lista_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("familia");
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<int>("colunaFiltro");   // among the user's columns (1-based); 0: none
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QStringList>("codigos");
        for (const QString& tipo : testsupport::EmpresaPorTipo::tipos()) {
            const QByteArray t = tipo.toLatin1();
            const QStringList padrao{"ART_NOME", "ART_COD"};
            // By name: Atualização, Broca, Fixação, Lixa, Parafuso. The names are chosen so that
            // this differs from the order by code.
            QTest::newRow((t + " all families by name").constData())
                << tipo << "0" << padrao << 0 << "" << QStringList{"A2", "A3", "A1", "A4", "A5"};
            QTest::newRow((t + " one family").constData()) << tipo << "2" << padrao << 0 << "" << QStringList{"A3", "A4"};
            QTest::newRow((t + " unknown family is empty").constData()) << tipo << "77" << padrao << 0 << "" << QStringList{};
            // "CAO" matches the "ção" of Atualização and Fixação, but not "grão".
            QTest::newRow((t + " name holds, accents ignored").constData())
                << tipo << "0" << padrao << 1 << "CAO" << QStringList{"A2", "A1"};
            QTest::newRow((t + " percent is literal").constData()) << tipo << "0" << padrao << 1 << "50%" << QStringList{"A4"};
            // As a LIKE wildcard the underscore would match every name; taken literally it is
            // found only in Parafuso_M4.
            QTest::newRow((t + " underscore is literal").constData()) << tipo << "0" << padrao << 1 << "_" << QStringList{"A5"};
            QTest::newRow((t + " quote is literal").constData()) << tipo << "0" << padrao << 1 << "' OR 1=1 --" << QStringList{};
            // Column 1 is now the code, and every code holds an "A". The rows still come in name
            // order although the name is not among the columns shown.
            QTest::newRow((t + " other columns").constData())
                << tipo << "0" << QStringList{"ART_COD", "ART_PRC1"} << 1 << "A" << QStringList{"A2", "A3", "A1", "A4", "A5"};
        }
    }
    void lista()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, familia);
        QFETCH(QStringList, campos);
        QFETCH(int, colunaFiltro);
        QFETCH(QString, filtro);
        QFETCH(QStringList, codigos);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        limpa(db);
        artigo(db, QStringLiteral("A1"), QStringLiteral("Fixação"), 1);
        artigo(db, QStringLiteral("A2"), QStringLiteral("Atualização"), 1, true);
        artigo(db, QStringLiteral("A3"), QStringLiteral("Broca"), 2);
        artigo(db, QStringLiteral("A4"), QStringLiteral("Lixa 50% grão"), 2);
        artigo(db, QStringLiteral("A5"), QStringLiteral("Parafuso_M4"), 1);

        QList<ColunasLista::ColunaLista> colunas;
        for (const QString& c : campos)
            colunas << ColunasLista::ColunaLista{c, QStringLiteral("vrelart"), c, 1000};
        // Starts false so that only the call can make it true.
        bool valida = false;
        const std::optional<qint64> fam = ListaArtigos::familiaDeTexto(familia, &valida);
        QVERIFY(valida);
        const ListaArtigos::Lista l = ListaArtigos::lista(Dialecto::tipoDe(db), colunas, fam);
        // Index 0 is the article's code, the user's columns follow from 1, and two hidden ones
        // close the row. With two columns chosen that makes 5, the hidden ones at 3 and 4.
        QCOMPARE(l.primeiraOculta, campos.size() + 1);
        QCOMPARE(l.colunas.size(), campos.size() + 3);
        ModBD::FonteConsulta f(db, l.comando.sql, l.comando.valores);
        f.defineChave(l.chave);
        QVERIFY2(f.erro().isEmpty(), qPrintable(f.erro()));
        Grelhas::Filtros filtros;
        // modos is indexed by the same column number as the filter, so each column is searched in
        // the way the list itself prescribes.
        if (colunaFiltro > 0)
            filtros << Grelhas::Filtro{colunaFiltro, filtro, l.modos.at(colunaFiltro)};
        const QList<QStringList> linhas = todas(f, filtros);
        QStringList obtidos;
        for (const QStringList& r : linhas)
            obtidos << r.at(0);
        // Compares the sequence as well as the set, so a wrong order fails too.
        QCOMPARE(obtidos, codigos);
        // The deactivation date rides with its row.
        for (const QStringList& r : linhas)
            QCOMPARE(!r.at(l.primeiraOculta).isEmpty(), r.at(0) == QLatin1String("A2"));
    }

    void familiaDeTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<qint64>("familia");   // -1: every family
        QTest::newRow("all") << "0" << true << qint64(-1);
        QTest::newRow("empty") << "" << true << qint64(-1);
        QTest::newRow("code") << "12" << true << qint64(12);
        // The leading 1 must not be taken as a code when other text follows it.
        QTest::newRow("no number") << "1 OR 1=1" << false << qint64(-1);
    }
    void familiaDeTexto()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QFETCH(qint64, familia);
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails.
        bool ok = !valido;
        const std::optional<qint64> f = ListaArtigos::familiaDeTexto(texto, &ok);
        QCOMPARE(ok, valido);
        // -1 stands for an empty optional, which means no restriction by family.
        QCOMPARE(f.value_or(-1), familia);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstFamiliasArtigos)

} // namespace tst_familiasartigos
#include "tst_familiasartigos.moc"
