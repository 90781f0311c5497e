// The article record's services: the VAT price conversions and the VAT text, loading both
// stored price forms, a partial row that does not count as loaded, saving the article with its
// barcode and composition in one transaction (kept deactivation date, type 0 when none was
// chosen, permissions), deleting (refused while lines name it), the serial query and the
// picture file kept inside its folder. The database cases run on SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "data/Dialecto.h"
#include "data/artigos/Artigos.h"
#include "data/artigos/PosicaoStock.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace tst_artigos {

using namespace Artigos;
using testsupport::conta;
using testsupport::valor;

namespace {

// Builds the valid save request that the cases start from and then alter. The code is a parameter
// so that semCodigo can pass a blank one. Several values are deliberately untidy, and gravaELe
// checks what the save makes of them.
Gravacao novoArtigo(const QString& codigo)
{
    Gravacao g;
    g.artigo.codigo = codigo;
    g.artigo.nome = QStringLiteral("Mesa de pinho");
    g.artigo.iva = 23;
    g.artigo.precos = {100, 90, 80.5};
    // -1 means that no type was chosen; gravaELe expects the save to store 0 in TipoA for it.
    g.artigo.tipo = -1;
    // The blanks around the digits must be gone once stored: gravaELe compares the barcode row
    // with the bare 5601234567890.
    g.codBarras = QStringLiteral("  5601234567890 ");
    // The cost is 1 x 40 + 4 x 7.125 = 68.5, the total gravaELe expects from custoComposicao. The
    // names stay empty because the load fills them in from the components' own articles.
    g.composicao = {Componente{QStringLiteral("TAMPO"), {}, 1, 40}, Componente{QStringLiteral("PERNA"), {}, 4, 7.125}};
    // The save takes the current day from the request, so the cases can fix it instead of
    // depending on the clock.
    g.hoje = QDate(2024, 3, 1);
    return g;
}

// Stores the articles that the compositions refer to. Their names, such as "Peça PERNA", are what
// le must return beside each component's code.
void componentes(QSqlDatabase db)
{
    // OUTRO is not in the composition of novoArtigo. It serves as the other article whose own
    // composition must survive, and as a component added by the second save in gravaELe.
    for (const char* c : {"TAMPO", "PERNA", "OUTRO"}) {
        Artigo a = testsupport::artigo(QString::fromLatin1(c), QStringLiteral("Peça ") + QString::fromLatin1(c));
        a.iva = 23;
        testsupport::gravaArtigo(db, a);
    }
}

// Makes every insert into vrelartc fail on the kind.
Resultado falhaComposicao(QSqlDatabase db)
{
    // SQLite and MariaDB raise an error from a trigger with different statements. Both carry the
    // text "falha injectada", which umaTransacao looks for in the message that comes back.
    if (Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite)
        return testsupport::consulta(db, QStringLiteral("CREATE TRIGGER falha_artc BEFORE INSERT ON vrelartc BEGIN "
                                                        "SELECT RAISE(ABORT, 'falha injectada'); END"));
    return testsupport::consulta(db, QStringLiteral("CREATE TRIGGER falha_artc BEFORE INSERT ON vrelartc FOR EACH ROW "
                                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injectada'"));
}

} // namespace

// The database cases take the kind of database from their _data function and open an EmpresaTeste
// of their own for each row, so no case builds on rows that another one wrote.
class TstArtigos : public QObject {
    Q_OBJECT
private slots:
    // The expected figures are rounded to four decimals: 1.23456 x 1.06 = 1.3086336 gives 1.3086,
    // and 0.3333 x 1.13 = 0.376629 gives 0.3766.
    void conversao_data()
    {
        QTest::addColumn<double>("semIva");
        QTest::addColumn<double>("taxa");
        QTest::addColumn<double>("comIva");
        QTest::newRow("23%") << 10.0 << 23.0 << 12.3;
        QTest::newRow("incluído 123") << 100.0 << 23.0 << 123.0;
        QTest::newRow("sem taxa") << 7.5 << 0.0 << 7.5;
        QTest::newRow("6% arredondado") << 1.23456 << 6.0 << 1.3086;
        QTest::newRow("13% quatro casas") << 0.3333 << 13.0 << 0.3766;
    }
    void conversao()
    {
        QFETCH(double, semIva);
        QFETCH(double, taxa);
        QFETCH(double, comIva);
        QCOMPARE(precoComIva(semIva, taxa), comIva);
        // Back again, and forth once more: a figure of 4 decimals never drifts.
        const double volta = precoSemIva(comIva, taxa);
        // For the 6% row, 1.3086 / 1.06 = 1.23452... comes back as 1.2345, and 1.2345 x 1.06 =
        // 1.30857 rounds to 1.3086 again.
        QCOMPARE(precoComIva(volta, taxa), comIva);
        // This row starts with five decimals, so the way back gives 1.2345 and not 1.23456. The
        // other rows start with four decimals or fewer and must return exactly to where they
        // began.
        if (QString::fromLatin1(QTest::currentDataTag()) != QLatin1String("6% arredondado"))
            QCOMPARE(volta, semIva);
    }

    void taxaIva_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("taxa");   // -1: no number
        QTest::newRow("inteiro") << "23" << 23;
        // Together with the next row this fixes how halves are rounded: they go to the even
        // number, so 12,5 gives 12 while 13,5 gives 14. Plain rounding up would give 13 here.
        QTest::newRow("doze e meio") << "12,5" << 12;
        QTest::newRow("treze e meio") << "13,5" << 14;
        // The decimal point is accepted as well as the comma, and 12.6 is no tie, so it goes to
        // the nearest number, 13.
        QTest::newRow("com ponto") << "12.6" << 13;
        // An empty text counts as the rate 0, unlike "abc", which gives no value at all.
        QTest::newRow("vazio") << "" << 0;
        QTest::newRow("espaços") << " 6 " << 6;
        QTest::newRow("texto") << "abc" << -1;
    }
    void taxaIva()
    {
        QFETCH(QString, texto);
        QFETCH(int, taxa);
        // value_or turns the missing value into -1, so that one integer column can hold both
        // outcomes.
        QCOMPARE(taxaIvaDeTexto(texto).value_or(-1), taxa);
    }

    // The rate sits in one of two columns, and which one tells the price form: ART_IVA means
    // prices without VAT, ART_IVA_INC prices with it. With both at zero the prices count as
    // including VAT at rate 0. A null ART_IVA gives the same figures but leaves the record
    // incomplete.
    void formasIva_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("iva");
        QTest::addColumn<QVariant>("ivaInc");
        QTest::addColumn<double>("taxa");
        QTest::addColumn<bool>("comIva");
        QTest::addColumn<bool>("completo");
        // The kind of database is part of the row's name, so that a failure shows which one it
        // came from.
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(" sem iva"))) << t << QVariant(23) << QVariant(0) << 23.0 << false << true;
            QTest::newRow(qPrintable(t + QStringLiteral(" iva incluido"))) << t << QVariant(0) << QVariant(23) << 23.0 << true << true;
            QTest::newRow(qPrintable(t + QStringLiteral(" isento"))) << t << QVariant(0) << QVariant(0) << 0.0 << true << true;
            QTest::newRow(qPrintable(t + QStringLiteral(" iva nulo"))) << t << QVariant() << QVariant(0) << 0.0 << true << false;
        }
    }
    void formasIva()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, iva);
        QFETCH(QVariant, ivaInc);
        QFETCH(double, taxa);
        QFETCH(bool, comIva);
        QFETCH(bool, completo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        // The row is written directly and not through grava, because the case needs stored states
        // that a save need not produce, such as a null rate or a type of 7.
        OVINTRA_EXECUTA(empresa.bd(),
                        QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_IVA, ART_IVA_INC, ART_PRC1, ART_STKMIN, TipoA) "
                                       "VALUES ('X1', 'Artigo', ?, ?, 123, 2.345, 7)"),
                        {iva, ivaInc});
        // The code is asked for in lower case and must find X1; the record then carries the code
        // as stored, not as typed.
        const ResultadoDe<Ficha> f = le(empresa.bd(), QStringLiteral("x1"));
        OVINTRA_VERIFICA(f);
        QVERIFY(f->existe);
        QCOMPARE(f->completo, completo);
        QCOMPARE(f->artigo.codigo, QStringLiteral("X1"));
        QCOMPARE(f->artigo.taxaIva(), taxa);
        QCOMPARE(f->artigo.precosComIva(), comIva);
        // The price comes back just as it is stored. Loading only reports which form it is in, and
        // converting is left to the caller.
        QCOMPARE(f->artigo.precos[0], 123.0);
        // The stored 2.345 comes back with two decimals, as 2.35.
        QCOMPARE(f->artigo.stockMinimo, 2.35);
        // The row was written with TipoA 7, and the load gives 0 for it.
        QCOMPARE(f->artigo.tipo, 0);
        // Only prices that include VAT are converted back: 123 at 23% gives 100, while 123 at rate
        // 0 stays 123.
        if (comIva)
            QCOMPARE(precoSemIva(f->artigo.precos[0], taxa), taxa == 23 ? 100.0 : 123.0);
    }

    // The record's lists: families by name with their six-digit code, the suppliers' type only,
    // and a warehouse entry for all warehouses ahead of the warehouses themselves.
    void listas_data() { testsupport::linhasTiposBD(); }
    void listas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // One third party of each type is stored, so that a supplier list that failed to filter by
        // type would show the client as well.
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 4, QStringLiteral("Madeiras"))));
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 5, QStringLiteral("Cliente"))));
        // Warehouse 0 is a real warehouse here, so the entry for all warehouses needs a code other
        // than 0. The checks below tell the two apart.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (0, 'Loja')"));
        const ResultadoDe<Listas> l = leListas(db);
        OVINTRA_VERIFICA(l);
        QCOMPARE(l->familias.size(), 2);
        QCOMPARE(l->familias[1].texto, QStringLiteral("Diversos (000001)"));
        // Only one supplier was added, yet two entries are expected: number 4 stands second and
        // client 5 is left out.
        QCOMPARE(l->fornecedores.size(), 2);
        QCOMPARE(l->fornecedores[1].codigo, qint64(4));
        QCOMPARE(l->armazens.size(), 3);
        QCOMPARE(l->armazens[0].texto, QStringLiteral("Todos"));
        QCOMPARE(l->armazens[0].codigo, qint64(PosicaoStock::kTodosArmazens));
        QCOMPARE(l->armazens[1].codigo, qint64(0));
        QCOMPARE(l->taxasIva.first(), QStringLiteral("0"));
        QVERIFY(l->taxasIva.contains(QStringLiteral("23")));
        // Unlike the supplier list, this one holds the types themselves, clients included, in
        // alphabetical order.
        QCOMPARE(l->tiposTerceiro, (QStringList{QStringLiteral("CLI"), QStringLiteral("FOR")}));
    }

    void nomeNulo_data() { testsupport::linhasTiposBD(); }
    // Finding a row and loading it in full are separate answers: with columns left out of the
    // insert, existe is true but completo is false. A caller must check both before using the
    // record.
    void nomeNulo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("INSERT INTO vrelart (ART_COD, ART_IVA) VALUES ('X1', 23)"));
        const ResultadoDe<Ficha> f = le(empresa.bd(), QStringLiteral("X1"));
        OVINTRA_VERIFICA(f);
        QVERIFY(f->existe);
        QVERIFY(!f->completo);
    }

    void gravaELe_data() { testsupport::linhasTiposBD(); }
    // Saves the same article three times on one database: created, altered, then reactivated. The
    // steps depend on each other, since the second must keep the date stored by the first and the
    // third must clear it.
    void gravaELe()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        componentes(db);
        // Another article's composition that names the same component stays as it is.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelartc (codart, codartc, quant, preco) VALUES ('OUTRO', 'TAMPO', 2, 1)"));

        Gravacao g = novoArtigo(QStringLiteral("MESA"));
        // The article is created already deactivated. This date is the one that the later save
        // must not replace.
        g.artigo.desactivado = QDate(2024, 3, 1);
        const ResultadoDe<Gravado> r = grava(db, g);
        OVINTRA_VERIFICA(r);
        QCOMPARE(*r, Gravado::Criado);
        QCOMPARE(valor(db, QStringLiteral("SELECT BAR_COD FROM vrelcodbar WHERE BAR_CODART = 'MESA'")).toString(),
                 QStringLiteral("5601234567890"));
        QCOMPARE(valor(db, QStringLiteral("SELECT TipoA FROM vrelart WHERE ART_COD = 'MESA'")).toInt(), 0);
        // The request has 23 in iva, the form without VAT, so the column of the other form must
        // hold 0. Otherwise le could not tell which form the prices are in.
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_IVA_INC FROM vrelart WHERE ART_COD = 'MESA'")).toDouble(), 0.0);
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_PROD FROM vrelart WHERE ART_COD = 'MESA'")).toString(), QStringLiteral("N"));
        // No checking date was set in the request, and that must be stored as null.
        QVERIFY(valor(db, QStringLiteral("SELECT dtconf FROM vrelart WHERE ART_COD = 'MESA'")).isNull());

        ResultadoDe<Ficha> f = le(db, QStringLiteral("MESA"));
        OVINTRA_VERIFICA(f);
        QVERIFY(f->completo);
        QCOMPARE(f->codBarras, QStringLiteral("5601234567890"));
        QCOMPARE(f->composicao.size(), 2);
        // The components come back ordered by code, so PERNA is first although TAMPO was saved
        // first.
        QCOMPARE(f->composicao[0].codigo, QStringLiteral("PERNA"));
        QCOMPARE(f->composicao[0].nome, QStringLiteral("Peça PERNA"));
        // 4 x 7.125 = 28.5; with the 40 of TAMPO the composition costs 68.5.
        QCOMPARE(f->composicao[0].valor(), 28.5);
        QCOMPARE(custoComposicao(f->composicao), 68.5);
        QCOMPARE(f->artigo.precos[2], 80.5);
        QCOMPARE(f->artigo.desactivado, std::optional<QDate>(QDate(2024, 3, 1)));

        // A later save keeps the day it was deactivated on; a changed component replaces its
        // row; a blank barcode removes the barcode.
        g = novoArtigo(QStringLiteral("MESA"));
        // A different date is sent on purpose. If the save simply wrote what it is given, the load
        // below would return 9 September instead of 1 March.
        g.artigo.desactivado = QDate(2024, 9, 9);
        g.hoje = QDate(2024, 9, 9);
        g.artigo.conferido = QDate(2024, 9, 1);
        g.codBarras = QStringLiteral("   ");
        // The new list replaces the old one as a whole: PERNA is missing from it and goes, "tampo"
        // in lower case ends up as TAMPO with quantity 2, and the line without a code is dropped.
        // That leaves two rows.
        g.composicao = {Componente{QStringLiteral("tampo"), {}, 2, 40}, Componente{QStringLiteral("OUTRO"), {}, 1, 3},
                        Componente{QString(), {}, 5, 5}};
        const ResultadoDe<Gravado> r2 = grava(db, g);
        OVINTRA_VERIFICA(r2);
        QCOMPARE(*r2, Gravado::Alterado);
        f = le(db, QStringLiteral("MESA"));
        OVINTRA_VERIFICA(f);
        QCOMPARE(f->artigo.desactivado, std::optional<QDate>(QDate(2024, 3, 1)));
        QCOMPARE(f->artigo.conferido, std::optional<QDate>(QDate(2024, 9, 1)));
        QVERIFY(f->codBarras.isEmpty());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcodbar")), 0);
        QCOMPARE(f->composicao.size(), 2);
        QCOMPARE(f->composicao[1].codigo, QStringLiteral("TAMPO"));
        QCOMPARE(f->composicao[1].quantidade, 2.0);
        // Replacing the rows of MESA must select them by codart. Selecting by the component's code
        // would also remove the TAMPO row that belongs to OUTRO.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelartc WHERE codart = 'OUTRO'")), 1);

        // Reactivated: no date.
        g.artigo.desactivado.reset();
        OVINTRA_VERIFICA(grava(db, g));
        // The stored date is kept only while the request still says deactivated; a request without
        // a date clears the column.
        QVERIFY(valor(db, QStringLiteral("SELECT ART_DESA FROM vrelart WHERE ART_COD = 'MESA'")).isNull());
    }

    void umaTransacao_data() { testsupport::linhasTiposBD(); }
    void umaTransacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // The trigger has to be in place before the save, so that the save breaks off at the
        // composition.
        OVINTRA_VERIFICA(falhaComposicao(db));
        const ResultadoDe<Gravado> r = grava(db, novoArtigo(QStringLiteral("MESA")));
        QVERIFY(!r.ok);
        // Checks that the save failed because of the trigger. A failure for some other reason
        // would make the counts below prove nothing.
        QVERIFY2(r.mensagem.contains(QStringLiteral("falha injectada")), qPrintable(r.mensagem));
        // Neither the article nor its barcode may remain after the composition fails, which holds
        // only if all three are written in one transaction.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'MESA'")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcodbar")), 0);

        // A text longer than its column is refused before anything is written.
        Gravacao longo = novoArtigo(QStringLiteral("MESA"));
        // The trigger is still active, so the composition is emptied. Otherwise this save would
        // fail on the trigger and the length check would not be tested.
        longo.composicao.clear();
        longo.artigo.local = QString(60, QLatin1Char('x'));
        QVERIFY(!grava(db, longo).ok);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'MESA'")), 0);
    }

    void permissoes_data() { testsupport::linhasTiposBD(); }
    void permissoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // A 1 in these columns withholds the right: user 5 is refused creating, altering and
        // deleting, while user 1, who is given no row here, may save.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 0, 3, 1, 1, 1)"));
        Gravacao g = novoArtigo(QStringLiteral("MESA"));
        g.composicao.clear();
        g.codUtil = 5;
        ResultadoDe<Gravado> r = grava(db, g);
        OVINTRA_RECUSA(r, "Você não tem permissão para criar artigos!");
        QCOMPARE(r.recusa->titulo, QStringLiteral("Acesso negado"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart")), 0);
        // User 1 creates the article so that there is something for user 5 to be refused altering
        // and deleting.
        g.codUtil = 1;
        OVINTRA_VERIFICA(grava(db, g));
        g.codUtil = 5;
        // The name is changed so that the stored one shows whether the refused save wrote
        // anything.
        g.artigo.nome = QStringLiteral("Outro nome");
        r = grava(db, g);
        OVINTRA_RECUSA(r, "Você não tem permissão para alterar artigos!");
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_NOME FROM vrelart")).toString(), QStringLiteral("Mesa de pinho"));
        // The confirmation answers yes, so the refusal can only come from the missing permission.
        OVINTRA_RECUSA(Artigos::elimina(db, QStringLiteral("MESA"), 5, [] { return true; }),
                       "Você não tem permissão para eliminar artigos!");
    }

    // An article without a code is the service's own refusal, whoever calls it.
    void semCodigo_data() { testsupport::linhasTiposBD(); }
    void semCodigo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // A code made only of blanks must be refused just like an empty one.
        for (const QString& codigo : {QString(), QStringLiteral("   ")}) {
            const ResultadoDe<Gravado> r = grava(db, novoArtigo(codigo));
            OVINTRA_RECUSA(r, "Não é permitido criar artigos sem código!");
            QCOMPARE(r.recusa->icone, Prompt::Icone::Critico);
        }
        // The request carries a barcode and two components, so the three counts show that the
        // refusal comes before anything is stored.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcodbar")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelartc")), 0);
    }

    void elimina_data() { testsupport::linhasTiposBD(); }
    void elimina()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        componentes(db);
        OVINTRA_VERIFICA(grava(db, novoArtigo(QStringLiteral("MESA"))));
        // MESA is now also a component of OUTRO. This row belongs to OUTRO and must outlive the
        // deletion of MESA.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelartc (codart, codartc, quant, preco) VALUES ('OUTRO', 'MESA', 1, 1)"));
        bool perguntou = false;
        // Records that the confirmation was asked for, which lets the case check the order of
        // question and refusals.
        auto sim = [&] { perguntou = true; return true; };

        // An article that does not exist is refused before the user is asked, so perguntou must
        // still be false.
        OVINTRA_RECUSA(Artigos::elimina(db, QStringLiteral("NADA"), 1, sim), "Este artigo não se encontra na base de dados!");
        QVERIFY(!perguntou);
        // Answering no is reported as a refusal with an empty text, so a caller can tell it from
        // the refusals that have something to say.
        OVINTRA_RECUSA(Artigos::elimina(db, QStringLiteral("MESA"), 1, [] { return false; }), "");

        // A line of a cancelled document keeps the article too.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, QUANTIDADE_LS) VALUES (1, 1, 'MESA', 1)"));
        OVINTRA_RECUSA(Artigos::elimina(db, QStringLiteral("MESA"), 1, sim),
                       "Artigo com movimentos! Não é possivel eliminar este artigo !");
        // The flag was still false before this call, so the question comes first and the lines
        // that name the article stop the deletion only after a yes.
        QVERIFY(perguntou);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelartc WHERE codart = 'MESA'")), 2);

        // The line has to go first, since one that names MESA is enough to have the deletion
        // refused.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrellinstk"));
        OVINTRA_VERIFICA(Artigos::elimina(db, QStringLiteral("MESA"), 1, sim));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'MESA'")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelartc WHERE codart = 'MESA'")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcodbar")), 0);
        // Where it is a component of another article, the row stays.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelartc WHERE codartc = 'MESA'")), 1);
    }

    void series_data() { testsupport::linhasTiposBD(); }
    void series()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Bare headers and lines written by hand: the query reads no more, and header 2 is cancelled.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, MARCA_S) VALUES (1, 0)"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, MARCA_S) VALUES (2, 1)"));
        // Each row tests one condition: a plain match, AB inside the serial but not at its start,
        // an empty serial, a real percent sign for another article and party, and a serial on the
        // cancelled header 2.
        const struct { int cab; int linha; const char* art; const char* serie; int ter; } linhas[] = {
            {1, 1, "A1", "AB12", 7}, {1, 2, "A1", "XAB1", 7}, {1, 3, "A1", "", 7}, {1, 4, "A2", "AB%9", 8},
            {2, 1, "A1", "AB99", 7},
        };
        for (const auto& l : linhas)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, nserie, NRCLI_LS, "
                                               "TIPTER_LS, QUANTIDADE_LS) VALUES (?, ?, ?, ?, ?, 'CLI', 1)"),
                            {l.cab, l.linha, QString::fromLatin1(l.art), QString::fromLatin1(l.serie), l.ter});
        // Runs the query as a caller would, joining the statement and its ordering. On failure it
        // returns the message as the only entry, so the comparison shows it; QVERIFY cannot be
        // used in a lambda that returns a value.
        auto series = [&](const FiltroSeries& f) {
            const Instrucao i = consultaSeries(f);
            QStringList r;
            auto q = testsupport::consulta(db, i.sql + i.ordem, i.valores);
            if (!q.ok)
                return QStringList{q.mensagem};
            while (q->next())
                r << q->value(0).toString();
            return r;
        };
        // An empty filter still leaves out two of the five rows: the one with no serial and AB99,
        // whose document is cancelled.
        QCOMPARE(series({}), (QStringList{QStringLiteral("AB12"), QStringLiteral("XAB1"), QStringLiteral("AB%9")}));
        // The article is matched whatever its case, and the serial by its beginning: AB finds AB12
        // but not XAB1.
        QCOMPARE(series({QStringLiteral("a1"), QStringLiteral("AB"), 0, {}}), QStringList{QStringLiteral("AB12")});
        // A percent sign typed by the user stands for itself. As a wildcard it would bring in AB12
        // too.
        QCOMPARE(series({{}, QStringLiteral("AB%"), 0, {}}), QStringList{QStringLiteral("AB%9")});
        // A third party is named by number and type together; only the line of article A2 has
        // number 8.
        QCOMPARE(series({{}, {}, 8, QStringLiteral("CLI")}), QStringList{QStringLiteral("AB%9")});
    }

    // Works only on files in a temporary folder, so it needs no database and has no _data
    // function.
    void imagens()
    {
        QTemporaryDir raiz;
        const QString programa = raiz.filePath(QStringLiteral("Ovintra"));
        QVERIFY(QDir().mkpath(programa));
        const QString pasta = pastaImagens(programa);
        // The picture folder is gfx beside the program folder, not inside it.
        QCOMPARE(pasta, QDir::cleanPath(raiz.filePath(QStringLiteral("gfx"))));
        // A name that could lead out of the folder gives an empty path: one with "..", one with a
        // backslash, and also no name at all. Callers must treat an empty result as no picture.
        QVERIFY(caminhoImagem(pasta, QStringLiteral("../segredo.bmp")).isEmpty());
        QVERIFY(caminhoImagem(pasta, QStringLiteral("a\\b.bmp")).isEmpty());
        QVERIFY(caminhoImagem(pasta, QString()).isEmpty());
        QCOMPARE(caminhoImagem(pasta, QStringLiteral("mesa.jpg")), QDir(pasta).filePath(QStringLiteral("mesa.jpg")));

        // A file elsewhere is copied in, under a free name when the name is taken.
        const QString fora = raiz.filePath(QStringLiteral("mesa.jpg"));
        QFile f(fora);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("imagem");
        // Closing writes the buffered bytes to disk, so the import finds the complete file.
        f.close();
        ResultadoDe<QString> r = importaImagem(pasta, fora);
        OVINTRA_VERIFICA(r);
        QCOMPARE(*r, QStringLiteral("mesa.jpg"));
        QVERIFY(QFile::exists(QDir(pasta).filePath(QStringLiteral("mesa.jpg"))));
        r = importaImagem(pasta, fora);
        OVINTRA_VERIFICA(r);
        // The name is taken by the first copy, so the number goes before the extension and the
        // earlier picture is not overwritten.
        QCOMPARE(*r, QStringLiteral("mesa (2).jpg"));
        // One inside the folder keeps its name.
        r = importaImagem(pasta, QDir(pasta).filePath(QStringLiteral("mesa.jpg")));
        OVINTRA_VERIFICA(r);
        QCOMPARE(*r, QStringLiteral("mesa.jpg"));
        // A source file that does not exist must come back as a failure, not as a name.
        QVERIFY(!importaImagem(pasta, raiz.filePath(QStringLiteral("nada.jpg"))).ok);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstArtigos)

} // namespace tst_artigos
#include "tst_artigos.moc"
