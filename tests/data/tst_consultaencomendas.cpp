// The order query's lists on each database kind: the types of third party of each second
// grouping, and the names a range field offers, begun by a text taken literally (a quote,
// "%" and "_" included).
// OVINTRA_USES_MARIADB
#include "data/listagens/ConsultaEncomendas.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_consultaencomendas {

using namespace Listagens;
using testsupport::executa;

// Seeds rows in near-matching pairs, so that each filter the test checks has something to leave
// out; the expected lists and counts in listas() rest on these exact rows. Stops at the first
// insert that fails and returns false, which the caller's QVERIFY turns into a failed row.
bool preparaEncomendas(QSqlDatabase db)
{
    // The doubled quote is SQL's way of writing one, so the stored name is O'Neil. "50 Sul" stands
    // beside "50% Sul" because a "%" read as a wildcard would bring back both.
    if (!executa(db, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_MOV, TIPOS_FICHA, TIPOS_TIPO, "
                                    "TIPOS_POC) VALUES ('OUT', 'Outros', 0, 0, 'O', '26')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER) VALUES (1, 'Ana'), (2, 'O''Neil'), "
                                       "(3, 'Ana_Maria')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Norte'), (2, '50% Sul'), "
                                       "(3, '50 Sul')")))
        return false;
    // O'Brien appears under both CLI and FOR, so a name search that ignored the type would return
    // one row too many.
    const struct {
        const char* tipo;
        int codigo;
        const char* nome;
    } ts[] = {{"CLI", 1, "O'Brien Lda"}, {"CLI", 2, "Oliveira"}, {"FOR", 3, "O'Brien Fornecedor"}, {"CLI", 4, "Zé"}};
    for (const auto& t : ts)
        if (!testsupport::gravaTerceiro(db, testsupport::terceiro(QString::fromLatin1(t.tipo), t.codigo,
                                                                   QString::fromUtf8(t.nome))))
            return false;
    // "Parafuso 100" also fits "Parafuso 10%" when the "%" is a wildcard, so only a literal match
    // tells the two articles apart.
    for (const auto& [c, n] : {std::pair{"A1", "Parafuso 10%"}, std::pair{"B2", "Parafuso 100"}})
        if (!testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(c), QString::fromLatin1(n))))
            return false;
    return true;
}

// One data-driven test: each database kind gets its own company, seeded before the first list is
// read.
class TstConsultaEncomendas : public QObject {
    Q_OBJECT
private slots:
    void listas_data()
    {
        // The column name must be the one QFETCH asks for in listas().
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void listas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaEncomendas(db));

        // The type list of each second grouping, in the table's order.
        QCOMPARE(letraTiposEncomendas(ListarEncomendas::Clientes), QLatin1Char('C'));
        QCOMPARE(letraTiposEncomendas(ListarEncomendas::Fornecedores), QLatin1Char('F'));
        QCOMPARE(letraTiposEncomendas(ListarEncomendas::Artigos), QLatin1Char('Z'));
        QCOMPARE(*tiposTerceiroEncomendas(db, QLatin1Char('C')), QStringList({"CLI"}));
        QCOMPARE(*tiposTerceiroEncomendas(db, QLatin1Char('F')), QStringList({"FOR"}));
        // Z does not narrow by kind: the CLI and FOR found above, plus the OUT row seeded with the
        // letter O, make 3.
        QCOMPARE(tiposTerceiroEncomendas(db, QLatin1Char('Z'))->size(), 3);

        // Third parties of the chosen type only; a quote taken as a letter.
        QCOMPARE(*nomesSegundaOrdenacao(db, ListarEncomendas::Clientes, QStringLiteral("CLI"), QStringLiteral("O'")),
                 QStringList({"O'Brien Lda"}));
        // By the text alone, "O" also begins O'Brien Lda and Oliveira; the type FOR leaves one.
        QCOMPARE(*nomesSegundaOrdenacao(db, ListarEncomendas::Fornecedores, QStringLiteral("FOR"), QStringLiteral("O")),
                 QStringList({"O'Brien Fornecedor"}));
        // An empty text narrows nothing, so all three CLI names come back: O'Brien Lda, Oliveira
        // and Zé.
        QCOMPARE(nomesSegundaOrdenacao(db, ListarEncomendas::Clientes, QStringLiteral("CLI"), QString())->size(), 3);
        // With no type chosen the third-party list is empty, not the names of every type; the
        // article search below does give names with an empty type.
        QVERIFY(nomesSegundaOrdenacao(db, ListarEncomendas::Clientes, QString(), QString())->isEmpty());
        // "%" and "_" are letters, not wildcards.
        QCOMPARE(*nomesSegundaOrdenacao(db, ListarEncomendas::Artigos, QString(), QStringLiteral("Parafuso 10%")),
                 QStringList({"Parafuso 10%"}));
        QCOMPARE(*nomesPrimeiraOrdenacao(db, OrdenacaoEncomendas::Vendedores, QStringLiteral("Ana_")),
                 QStringList({"Ana_Maria"}));
        QCOMPARE(*nomesPrimeiraOrdenacao(db, OrdenacaoEncomendas::Vendedores, QStringLiteral("O'")),
                 QStringList({"O'Neil"}));
        QCOMPARE(*nomesPrimeiraOrdenacao(db, OrdenacaoEncomendas::Zonas, QStringLiteral("50%")),
                 QStringList({"50% Sul"}));
        // With no first grouping there is nothing to offer, even for an empty text; the result is
        // still a list, only with no names.
        QVERIFY(nomesPrimeiraOrdenacao(db, OrdenacaoEncomendas::Nenhuma, QString())->isEmpty());
    }
};

OVINTRA_SUITE(TstConsultaEncomendas)

} // namespace tst_consultaencomendas
#include "tst_consultaencomendas.moc"
