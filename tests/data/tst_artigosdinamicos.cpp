// Composite article codes: the worked cases (the article made with its name and prices, a
// missing trailing segment, a code too long, an option that does not exist), the inactive
// switch and a missing base, and what the new article copies from its base. On SQLite and
// MariaDB. OVINTRA_USES_MARIADB
#include "data/documentos/ArtigosDinamicos.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_artigosdinamicos {

using namespace Movimentos;

namespace {

// dynasize 4; table 1 of 2 characters (option "03" Azul +1.5), table 2 of 1 ("G" Grande +2);
// base A100 "Base" at 10, 9 and 8, with discounts 5 and 2, VAT 23, minimum 4, cost 6 and a
// deactivation date.
void cenario(QSqlDatabase db, int activo = 1)
{
    testsupport::executa(db, QStringLiteral("UPDATE vrelprmstk SET dynaon = ?, dynasize = 4"), {activo});
    testsupport::executa(db, QStringLiteral("INSERT INTO dynatoc (codt, nomet, ordemt, sizet) VALUES (2, 'Tamanho', 2, 1)"));
    testsupport::executa(db, QStringLiteral("INSERT INTO dynatoc (codt, nomet, ordemt, sizet) VALUES (1, 'Cor', 1, 2)"));
    testsupport::executa(db, QStringLiteral("INSERT INTO dynatab (codtab, cod, nome, preco) VALUES (1, '03', 'Azul', 1.5)"));
    testsupport::executa(db, QStringLiteral("INSERT INTO dynatab (codtab, cod, nome, preco) VALUES (2, 'G', 'Grande', 2)"));
    Artigos::Artigo base = testsupport::artigo(QStringLiteral("A100"), QStringLiteral("Base"));
    base.familia = 7;
    base.precos = {10, 9, 8};
    base.desconto1 = 5;
    base.desconto2 = 2;
    base.iva = 23;
    base.stockMinimo = 4;
    base.custoFixo = 6;
    base.desactivado = QDate(2024, 1, 5);
    base.tipo = 1;
    base.alteraDescricao = true;
    testsupport::gravaArtigo(db, base, {}, QDate(2024, 1, 5));
}

} // namespace

class TstArtigosDinamicos : public QObject {
    Q_OBJECT
private slots:
    void casos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("falha");
        QTest::addColumn<QString>("criado");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<double>("preco1");
        struct C { const char* nome; const char* codigo; FalhaDinamico falha; const char* criado; const char* artigo; double p1; };
        const C casos[] = {
            {"every segment", "a10003g", FalhaDinamico::Nenhuma, "A10003G", "Base Azul Grande", 13.5},
            {"a trailing segment missing", "A10003", FalhaDinamico::Nenhuma, "A10003", "Base Azul ", 11.5},
            {"too long", "A10003GX", FalhaDinamico::TabelaInexistente, "", "", 0},
            {"no such option", "A10004G", FalhaDinamico::CodigoInexistente, "", "", 0},
            {"a half-typed segment", "A1000", FalhaDinamico::CodigoInexistente, "", "", 0},
            {"no base article", "B20003G", FalhaDinamico::NaoComposto, "", "", 0}};
        for (const QString& t : testsupport::tiposBD())
            for (const C& c : casos)
                QTest::addRow("%s %s", qPrintable(t), c.nome)
                    << t << QString::fromLatin1(c.codigo) << int(c.falha) << QString::fromLatin1(c.criado)
                    << QString::fromLatin1(c.artigo) << c.p1;
    }
    void casos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, codigo);
        QFETCH(int, falha);
        QFETCH(QString, criado);
        QFETCH(QString, nome);
        QFETCH(double, preco1);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QSqlDatabase db = e.bd();
        cenario(db);
        const ResultadoDe<ArtigoComposto> r = criaArtigoDinamico(db, codigo);
        OVINTRA_VERIFICA(r);
        QCOMPARE(int(r->falha), falha);
        const int artigos = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart"));
        if (criado.isEmpty()) {
            QVERIFY(!r->artigo);
            QCOMPARE(artigos, 1);   // nothing written
            return;
        }
        QCOMPARE(artigos, 2);
        QVERIFY(r->artigo);
        QCOMPARE(r->artigo->sCodigo, criado);
        QCOMPARE(r->artigo->sNome, nome);
        const double soma = preco1 - 10;
        QCOMPARE(r->artigo->dblPrecos, (std::array<double, 3>{10 + soma, 9 + soma, 8 + soma}));
        QCOMPARE(r->artigo->dblDesc1, 5.0);
        QCOMPARE(r->artigo->dblIva, 23.0);
        QCOMPARE(r->artigo->lFamilia, 7);
        QCOMPARE(r->artigo->iTipoA, 1);
        // The cost keeps the base's, with the minimum, the deactivation and the description rule.
        auto campo = [&](const char* coluna) {
            return testsupport::valor(db, QStringLiteral("SELECT %1 FROM vrelart WHERE ART_COD = ?").arg(QLatin1String(coluna)),
                                      {criado});
        };
        QCOMPARE(campo("ART_PRCF").toDouble(), 6.0);
        QCOMPARE(campo("ART_STKMIN").toDouble(), 4.0);
        QCOMPARE(campo("ART_DESA").toDate(), QDate(2024, 1, 5));
        QCOMPARE(campo("ART_DES_ALTERA").toString(), QStringLiteral("S"));
        // Made once: the same code again finds the article another desk made meanwhile.
        const ResultadoDe<ArtigoComposto> outra = criaArtigoDinamico(db, codigo);
        OVINTRA_VERIFICA(outra);
        QCOMPARE(int(outra->falha), int(FalhaDinamico::Nenhuma));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart")), 2);
    }

    // Composite codes switched off: nothing is made and nothing is said.
    void inactivo_data() { testsupport::linhasTiposBD(); }
    void inactivo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        cenario(e.bd(), 0);
        const ResultadoDe<ArtigoComposto> r = criaArtigoDinamico(e.bd(), QStringLiteral("A10003G"));
        OVINTRA_VERIFICA(r);
        QCOMPARE(int(r->falha), int(FalhaDinamico::NaoComposto));
        QCOMPARE(testsupport::conta(e.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelart")), 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstArtigosDinamicos)

} // namespace tst_artigosdinamicos
#include "tst_artigosdinamicos.moc"
