// The header lists of the document editor: blank entries where a list has one, warehouse 0 and
// current-account types from 1000 on never listed, settlement types by name, the one last used
// preselected, a failing table leaving the others filled; the treasury lists only over an open
// treasury connection, without banks or accounts that have no name; currencies and
// salespeople's commissions. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "MovimentosTeste.h"

#include "data/documentos/ListasCabecalho.h"
#include "support/Suites.h"

namespace tst_listascabecalho {

using namespace Movimentos;

namespace {

Lista lista(std::initializer_list<std::pair<const char*, qint64>> l)
{
    Lista r;
    for (const auto& [t, c] : l)
        r << EntradaLista{QString::fromUtf8(t), c};
    return r;
}

} // namespace

class TstListasCabecalho : public QObject {
    Q_OBJECT
private slots:
    // The entry a refill selects keeps the code selected before (the last entry of that code),
    // and the first entry of a code for a stored value.
    void seleccao_data()
    {
        QTest::addColumn<qint64>("codigo");
        QTest::addColumn<int>("refeita");
        QTest::addColumn<int>("primeira");
        QTest::newRow("nada antes: o branco") << qint64(0) << 3 << 0;
        QTest::newRow("código presente") << qint64(2) << 2 << 2;
        QTest::newRow("código ausente") << qint64(9) << -1 << -1;
    }
    void seleccao()
    {
        QFETCH(qint64, codigo);
        QFETCH(int, refeita);
        QFETCH(int, primeira);
        // A blank entry, and a payment term whose code is 0 as well.
        const Lista l = lista({{"", 0}, {"Pronto", 1}, {"30 dias", 2}, {"Especial", 0}});
        QCOMPARE(indiceSeleccao(l, codigo), refeita);
        QCOMPARE(primeiroIndice(l, codigo), primeira);
    }

    void liquidacao_data()
    {
        QTest::addColumn<QVariant>("registo");   // Null: no value
        QTest::addColumn<int>("indice");
        QTest::newRow("sem valor: o primeiro") << QVariant() << 0;
        QTest::newRow("zero: o primeiro") << QVariant(QStringLiteral("0")) << 0;
        QTest::newRow("o último usado") << QVariant(QStringLiteral("12")) << 1;
        QTest::newRow("tipo que já não existe") << QVariant(QStringLiteral("13")) << 0;
        QTest::newRow("texto") << QVariant(QStringLiteral("abc")) << 0;
    }
    void liquidacao()
    {
        QFETCH(QVariant, registo);
        QFETCH(int, indice);
        const Lista l = lista({{"Dinheiro (DN)", 10}, {"Recibo (RC)", 12}});
        const std::optional<QString> valor = registo.isNull() ? std::nullopt : std::optional<QString>(registo.toString());
        QCOMPARE(indiceLiquidacao(l, valor), indice);
        QCOMPARE(indiceLiquidacao({}, valor), -1);
    }

    void listas_data() { testsupport::linhasTiposBD(); }
    void listas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = testemov::abreEmpresa(inst);
        testemov::corre(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (0, 'Nenhum'), (2, 'Loja')"));
        testemov::corre(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER, VENDE_COM) VALUES (4, 'Ana', 2.5), "
                                           "(5, 'Rui', NULL)"));
        testemov::corre(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES "
                                           "(12, 'RC', 'Recibo'), (999, 'AD', 'Adiantamento')"));
        testemov::corre(db, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME) VALUES ('AGE', 'Agentes')"));

        const ListasCabecalho l = leListasCabecalho(db);
        QVERIFY2(l.falhas.isEmpty(), qPrintable(l.falhas.join(QLatin1Char('\n'))));
        QCOMPARE(l.moedas, lista({{"EUR", 1}, {"ESC", 2}}));
        QCOMPARE(l.pagamentos, lista({{"", 0}, {"Pronto pagamento", 1}, {"30 dias", 2}, {"60 dias", 3}}));
        QCOMPARE(l.expedicoes, lista({{"", 0}, {"Viatura própria", 1}}));
        QCOMPARE(l.vendedores, lista({{"", 0}, {"Ana", 4}, {"Rui", 5}}));
        QCOMPARE(l.tiposTerceiro, (QStringList{"AGE", "CLI", "FOR"}));
        QCOMPARE(l.armazens, lista({{"", 0}, {"Armazém principal", 1}, {"Loja", 2}}));
        // Types under 1000 only, by name: the opening balance, the two added.
        QCOMPARE(l.liquidacoes, lista({{"Adiantamento (AD)", 999}, {"Recibo (RC)", 12}, {"Saldo Inicial (SI)", 1}}));

        const ResultadoDe<std::optional<Moeda>> esc = leMoeda(db, 2);
        OVINTRA_VERIFICA(esc);
        QVERIFY(*esc);
        QCOMPARE((*esc)->decimais, 0);
        QCOMPARE((*esc)->cambio.toDouble(), 200.482);
        QVERIFY(!*leMoeda(db, 7));
        QCOMPARE(*leComissaoVendedor(db, 4), 2.5);
        QCOMPARE(*leComissaoVendedor(db, 5), 0.0);
        QCOMPARE(*leComissaoVendedor(db, 0), 0.0);

        // A table that cannot be read leaves its list with the blank entry; the others fill.
        testemov::corre(db, QStringLiteral("DROP TABLE vrelexp"));
        const ListasCabecalho sem = leListasCabecalho(db);
        QCOMPARE(sem.falhas.size(), 1);
        QCOMPARE(sem.expedicoes, lista({{"", 0}}));
        QCOMPARE(sem.vendedores.size(), 3);
    }

    // Without the treasury link nothing is read; with it, the banks (blank first, none without
    // a name), the categories, the default category of the stock parameters, the accounts of a
    // bank and the sub-categories of a category.
    void tesouraria_data() { testsupport::linhasTiposBD(); }
    void tesouraria()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = testemov::abreEmpresa(inst);
        testemov::corre(db, QStringLiteral("UPDATE vrelprmstk SET dscat = 2, dsscat = 7"));

        const ListasTesouraria sem = leListasTesouraria(db, QSqlDatabase());
        QVERIFY(!sem.ligada);
        QVERIFY(sem.bancos.isEmpty() && sem.categorias.isEmpty());
        QCOMPARE(sem.dblCategoria, 0.0);
        QVERIFY(leContas(QSqlDatabase(), 1)->isEmpty());

        QSqlDatabase t = testemov::abreTesouraria(inst);
        const ListasTesouraria l = leListasTesouraria(db, t);
        QVERIFY2(l.falhas.isEmpty(), qPrintable(l.falhas.join(QLatin1Char('\n'))));
        QVERIFY(l.ligada);
        QCOMPARE(l.dblCategoria, 2.0);
        QCOMPARE(l.dblSubCategoria, 7.0);
        QCOMPARE(l.bancos, lista({{"", 0}, {"Banco Azul", 2}, {"Caixa", 1}}));
        QCOMPARE(l.categorias, lista({{"Vendas", 1}, {"Compras", 2}}));
        QCOMPARE(*leContas(t, 2), lista({{"A prazo", 21}, {"Conta ordem", 20}}));
        QCOMPARE(*leContas(t, 0), lista({{"Sem banco", 30}}));
        QCOMPARE(*leSubCategorias(t, 1), lista({{"Mercadorias", 5}, {"Servicos", 6}}));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstListasCabecalho)

} // namespace tst_listascabecalho
#include "tst_listascabecalho.moc"
