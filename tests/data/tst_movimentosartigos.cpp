// Article movements over a company on each database kind: discounts in cascade and their texts,
// credits, cancelled documents and documents without a rate, the listing currency (none, chosen,
// missing), the groupings with their totals and average prices, and the ranges.
// OVINTRA_USES_MARIADB
#include "data/listagens/DiarioArtigos.h"
#include "data/listagens/MovimentosArtigos.h"
#include "platform/relatorios/Documento.h"
#include "support/DadosTeste.h"
#include "support/DiariosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/FolhaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace tst_movimentosartigos {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using testsupport::executa;

struct Cab {
    int chave;
    int tipo;
    const char* numero;
    int cliente;
    const char* nome;
    double d1 = 0, d2 = 0;
    QVariant cambio = 1.0;
    int marca = 0;
    int moeda = 1;
    int vendedor = 1;
};

struct Lin {
    int cab;
    const char* artigo;
    const char* designacao;
    double quantidade, preco;
    double d1 = 0, d2 = 0;
    const char* tipoTer = "CLI";
};

// Two articles, two salesmen, and documents whose lines show each rule: A1 sold with header
// discounts 10 and 5 (171), with header 10 and line 10 (81), credited (-1 at 50), cancelled;
// B2 without a rate ("Erro", its quantity still counted), in escudos, with a negative line
// discount, and sold and credited to one third party (quantity 0).
bool prepara(QSqlDatabase db)
{
    if (!diariosteste::tipos(db)
        || !executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                       "DOC_AUTONUM, DOC_MOVCCO) VALUES (906, 'V', 'c', 'NCX', 'Crédito', 0, 'N', 0)"))
        || !executa(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER) VALUES (1, 'Vendedor A'), (2, 'Vendedor B')")))
        return false;
    for (const auto& [c, n] : {std::pair{"A1", "Parafuso"}, std::pair{"B2", "Anilha"}})
        if (!testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(c), QString::fromLatin1(n))))
            return false;
    const Cab cs[] = {
        {1, 901, "1", 1, "Cliente Um", 10, 5},
        {2, 901, "2", 1, "Cliente Um", 10, 0},
        {3, 902, "1", 1, "Cliente Um"},
        {4, 901, "3", 2, "O'Brien Lda", 0, 0, 1.0, 1},
        {5, 901, "4", 2, "O'Brien Lda", 0, 0, 0.0},
        {6, 901, "5", 2, "O'Brien Lda", 0, 0, 200.482, 0, 2, 2},
        {7, 901, "6", 2, "O'Brien Lda"},
        {8, 901, "7", 3, "Zulmira"},
        {9, 906, "1", 3, "Zulmira"},
    };
    for (const Cab& c : cs)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                    "NRCLI_S, NOME_CLIENTE_S, DESC1_S, DESC2_S, CAMBIO_S, MARCA_S, MOEDA_S, NRVEND_S) "
                                    "VALUES (?, ?, ?, ?, 'CLI', ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {c.chave, c.tipo, QString::fromLatin1(c.numero), QDate(2026, 3, c.chave), c.cliente,
                      QString::fromLatin1(c.nome), c.d1, c.d2, c.cambio, c.marca, c.moeda, c.vendedor}))
            return false;
    const Lin ls[] = {
        {1, "A1", "Parafuso", 2, 100},  {2, "A1", "Parafuso", 1, 100, 10}, {3, "A1", "Parafuso", 1, 50},
        {4, "A1", "Parafuso", 5, 10},   {5, "B2", "Anilha", 3, 10},        {6, "B2", "Anilha", 1, 2004.82},
        {7, "B2", "Anilha", 1, 20, -5}, {8, "B2", "Anilha", 1, 10},        {9, "B2", "Anilha", 1, 10},
    };
    int n = 0;
    for (const Lin& l : ls)
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                    "PRECO_LS, DESC1_LS, DESC2_LS, TIPTER_LS, NRDOC_LS, DATA_DOC_LS) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {l.cab, ++n, QString::fromLatin1(l.artigo), QString::fromLatin1(l.designacao), l.quantidade, l.preco,
                      l.d1, l.d2, QString::fromLatin1(l.tipoTer), QString::number(l.cab), QDate(2026, 3, l.cab)}))
            return false;
    return executa(db, QStringLiteral("UPDATE vrellinstk SET NRCLI_LS = "
                                      "(SELECT NRCLI_S FROM vrelcabstk WHERE CHAVE_CABECALHO = CAB_NUMERO)"));
}

FiltroMovimentosArtigos filtroBase()
{
    FiltroMovimentosArtigos f;
    f.de = QDate(2026, 1, 1);
    f.ate = QDate(2026, 3, 31);
    f.temTipos = true;
    f.doTipo = 901;
    f.aoTipo = 906;
    f.aoArtigo = QStringLiteral("zzzzzzzzzz");
    f.tipoTerceiro = QStringLiteral("CLI");
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 31);
    return f;
}

// The texts drawn on the line of a text (same top), left to right.
QStringList linhaDe(const Relatorios::Documento& doc, const QString& t, int ocorrencia = 0)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            if (c.tipo != Relatorios::Comando::Texto || c.texto != t || ocorrencia-- > 0)
                continue;
            QList<const Relatorios::Comando*> mesma;
            for (const Relatorios::Comando& o : cs)
                if (o.tipo == Relatorios::Comando::Texto && !o.texto.isEmpty() && qAbs(o.rect.top() - c.rect.top()) < 1)
                    mesma << &o;
            std::sort(mesma.begin(), mesma.end(), [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
            QStringList r;
            for (auto* o : mesma)
                r << o->texto;
            return r;
        }
    }
    return {};
}

class TstMovimentosArtigos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void descontos_data()
    {
        QTest::addColumn<QVariant>("d1");
        QTest::addColumn<QVariant>("d2");
        QTest::addColumn<QString>("texto");
        QTest::newRow("both") << QVariant(10.0) << QVariant(5.0) << QStringLiteral("10% + 5%");
        QTest::newRow("second alone") << QVariant(0.0) << QVariant(7.5) << QStringLiteral("7,5%");
        QTest::newRow("first alone") << QVariant(12.25) << QVariant() << QStringLiteral("12,25%");
        QTest::newRow("none") << QVariant(0.0) << QVariant(0.0) << QString();
        QTest::newRow("negative") << QVariant(-5.0) << QVariant(3.0) << QStringLiteral("3%");
    }
    void descontos()
    {
        QFETCH(QVariant, d1);
        QFETCH(QVariant, d2);
        QFETCH(QString, texto);
        QCOMPARE(textoDescontosMovimento(d1, d2), texto);
    }

    void linhas_data()
    {
        QTest::addColumn<QVariantMap>("linha");
        QTest::addColumn<bool>("escolhida");
        QTest::addColumn<QVariant>("quantidade");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<double>("total");
        const auto l = [](double q, double p, double d1 = 0, double d2 = 0, double dl = 0, QVariant cambio = 1.0,
                          const char* tipo2 = "F") {
            return QVariantMap{{"QUANTIDADE_LS", q}, {"PRECO_LS", p},       {"DESC1_S", d1},
                               {"DESC2_S", d2},      {"DESC1_LS", dl},      {"CAMBIO_S", cambio},
                               {"DOC_TIPO2", QString::fromLatin1(tipo2)}, {"MOEDAS_ARRD", 2}, {"MARCA_S", 0}};
        };
        QTest::newRow("header cascade") << l(2, 100, 10, 5) << false << QVariant(2.0) << QVariant(171.0) << 171.0;
        QTest::newRow("header and line") << l(1, 100, 10, 0, 10) << false << QVariant(1.0) << QVariant(81.0) << 81.0;
        QTest::newRow("negative discount") << l(1, 100, 0, 0, -10) << false << QVariant(1.0) << QVariant(100.0) << 100.0;
        QTest::newRow("credit") << l(2, 50, 0, 0, 0, 1.0, "c") << false << QVariant(-2.0) << QVariant(-100.0) << -100.0;
        QTest::newRow("no rate") << l(3, 10, 0, 0, 0, QVariant()) << false << QVariant(3.0) << QVariant() << 0.0;
        QTest::newRow("credit without rate") << l(3, 10, 0, 0, 0, 0.0, "C") << true << QVariant(-3.0) << QVariant() << 0.0;
        QTest::newRow("chosen currency") << l(1, 2004.82, 0, 0, 0, 200.482) << true << QVariant(1.0) << QVariant(20.0)
                                         << 20.0;
        QVariantMap anulada = l(5, 10);
        anulada.insert(QStringLiteral("MARCA_S"), 1);
        QTest::newRow("cancelled") << anulada << false << QVariant() << QVariant() << 0.0;
    }
    void linhas()
    {
        QFETCH(QVariantMap, linha);
        QFETCH(bool, escolhida);
        QFETCH(QVariant, quantidade);
        QFETCH(QVariant, valor);
        QFETCH(double, total);
        // A target of rate 2 and 0 places when chosen; the active euro otherwise.
        const MoedaListagem m = escolhida ? MoedaListagem{9, QStringLiteral("X"), 2, 0} : MoedaListagem{1, QStringLiteral("EUR"), 1, 2};
        const ValoresLinhaMovimento v = calculaLinhaMovimento(linha, m, escolhida);
        QCOMPARE(v.quantidade, quantidade);
        QCOMPARE(v.valor, valor);
        QCOMPARE(v.valorTotal, total);
        QCOMPARE(v.erro, !linha.value(QStringLiteral("CAMBIO_S")).toDouble() && !v.anulada);
    }

    // The lines of one article and third party on one day, stored out of order: by document
    // type, then number as a number ("9" before "10"), of a manually numbered type (901) as of
    // one numbered by the program (902), then each document's lines in their order; the same
    // on every kind of database. A credit's quantity and value both negative.
    void mesmoDia_data() { relatorio_data(); }
    void mesmoDia()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db));
        const QDate dia(2026, 3, 20);
        const struct {
            int chave, tipo;
            const char* numero;
        } cabs[] = {{22, 902, "10"}, {23, 902, "9"}, {21, 901, "9"}, {20, 901, "10"}};
        QVERIFY(executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'S' WHERE DOC_COD = 902")));
        for (const auto& c : cabs)
            QVERIFY(executa(db,
                            QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                           "NRCLI_S, NOME_CLIENTE_S, CAMBIO_S, MARCA_S, MOEDA_S, NRVEND_S) "
                                           "VALUES (?, ?, ?, ?, 'CLI', 4, 'Xavier', 1, 0, 1, 1)"),
                            {c.chave, c.tipo, QString::fromLatin1(c.numero), dia}));
        // (header, line, quantity), written in no useful order.
        const int ls[][3] = {{22, 1, 14}, {23, 1, 15}, {20, 2, 12}, {21, 1, 13}, {20, 1, 11}};
        for (const auto& l : ls)
            QVERIFY(executa(db,
                            QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, "
                                           "QUANTIDADE_LS, PRECO_LS, DESC1_LS, DESC2_LS, TIPTER_LS, NRCLI_LS, NRDOC_LS, "
                                           "DATA_DOC_LS) VALUES (?, ?, 'A1', 'Parafuso', ?, 1, 0, 0, 'CLI', 4, "
                                           "(SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?), ?)"),
                            {l[0], l[1], double(l[2]), l[0], dia}));
        FiltroMovimentosArtigos f = filtroBase();
        f.doTerceiro = f.aoTerceiro = 4;
        auto doc = corre(relatorioMovimentosArtigos(db, f));
        QVERIFY(doc);
        const QStringList t = textos(*doc);
        QStringList valores;
        for (const QString& x : t)
            if (x.endsWith(QStringLiteral(",00 EUR")))
                valores << x;
        QVERIFY2(valores.size() >= 5, qPrintable(t.join(QLatin1Char('|'))));
        QCOMPARE(valores.mid(0, 5), QStringList({"13,00 EUR", "11,00 EUR", "12,00 EUR", "-15,00 EUR", "-14,00 EUR"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("-14,00 EUR")), QStringList({"NC", "10", "20-03-2026", "-14", "1,000", "-14,00 EUR"}));
    }

    void relatorio_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void relatorio()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db));

        // "Detalhe/Artigo/Terceiro" with no currency chosen.
        auto doc = corre(relatorioMovimentosArtigos(db, filtroBase()));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Movimentos desde 01-01-2026 até 31-03-2026")));
        QVERIFY(t.contains(QStringLiteral("De Empresa Teste")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("171,00 EUR")),
                 QStringList({"FAC", "1", "01-03-2026", "2", "100,000", "10% + 5%", "171,00 EUR"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("81,00 EUR")),
                 QStringList({"FAC", "2", "02-03-2026", "1", "100,000", "10%", "10%", "81,00 EUR"}));
        // A credit: its quantity and its value both negative.
        QCOMPARE(linhaDe(*doc, QStringLiteral("-50,00 EUR")), QStringList({"NC", "3", "03-03-2026", "-1", "50,000", "-50,00 EUR"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Documento anulado")),
                 QStringList({"FAC", "4", "04-03-2026", "Documento anulado", " EUR"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Erro EUR")), QStringList({"FAC", "5", "05-03-2026", "3", "Erro", "Erro EUR"}));
        // A line in escudos keeps its currency; its totals are in euros.
        QCOMPARE(linhaDe(*doc, QStringLiteral("2005,00 ESC")),
                 QStringList({"FAC", "6", "06-03-2026", "1", "2005,000", "2005,00 ESC"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("TOTAL CLIENTE")), QStringList({"TOTAL CLIENTE", "2", "101,000", "202,00"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("TOTAL ARTIGO")), QStringList({"TOTAL ARTIGO", "2", "101,000", "202,00"}));
        // The third party whose quantities cancel out: average 0.
        QCOMPARE(linhaDe(*doc, QStringLiteral("TOTAL CLIENTE"), 3), QStringList({"TOTAL CLIENTE", "0", "0,000", "0,00"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("TOTAL ARTIGO"), 1), QStringList({"TOTAL ARTIGO", "5", "6,000", "30,00"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total final:")), QStringList({"Total final:", "7", "33,143", "232,00 EUR"}));
        {
            // In one currency, exported to a spreadsheet: the quantities and the values are
            // numbers that add up to their totals (the price's total is an average).
            FiltroMovimentosArtigos emEuros = filtroBase();
            emEuros.moeda = {true, 1, QStringLiteral("EUR")};
            const auto euros = corre(relatorioMovimentosArtigos(db, emEuros));
            QVERIFY(euros);
            QTemporaryDir pasta;
            QString falha = folhateste::confereListagem(*euros, pasta.filePath(QStringLiteral("m.xlsx")), QStringLiteral("Total final:"), 1);
            QVERIFY2(falha.isEmpty(), qPrintable(falha));
        }

        // Credits left out, whatever the case of their kind.
        FiltroMovimentosArtigos f = filtroBase();
        f.semCreditos = true;
        doc = corre(relatorioMovimentosArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(!textos(*doc).contains(QStringLiteral("-50,00 EUR")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total final:")), QStringList({"Total final:", "9", "32,444", "292,00 EUR"}));

        // One line per article: name (code).
        f = filtroBase();
        f.agrupamento = 8;
        doc = corre(relatorioMovimentosArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(!t.contains(QStringLiteral("TOTAL ARTIGO")));
        QVERIFY(!t.contains(QStringLiteral("171,00 EUR")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Parafuso (A1)")), QStringList({"Parafuso (A1)", "2", "101,000", "202,00"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Anilha (B2)")), QStringList({"Anilha (B2)", "5", "6,000", "30,00"}));

        // "Total/Artigo/Terceiro": the article heading, a line per third party by name.
        f.agrupamento = 4;
        doc = corre(relatorioMovimentosArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Zulmira")), QStringList({"Zulmira", "0", "0,000", "0,00"}));
        QVERIFY(textos(*doc).contains(QStringLiteral("Parafuso")));

        // A salesman grouping does not ask for the type of third party.
        f.agrupamento = 10;
        f.tipoTerceiro = QStringLiteral("FOR");
        doc = corre(relatorioMovimentosArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Vendedor B (2)")), QStringList({"Vendedor B (2)", "1", "10,000", "10,00"}));
        QVERIFY(textos(*doc).contains(QStringLiteral("Vendedor A (1)")));

        // By name: a bound with a quote is a value; the groups break on the names.
        f = filtroBase();
        f.porNome = true;
        f.agrupamento = 9;
        f.aoArtigo.clear();
        f.doNomeTerceiro = QStringLiteral("O'Brien");
        f.aoNomeTerceiro = QStringLiteral("O'Brien Lda");
        doc = corre(relatorioMovimentosArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("O'Brien Lda (2)")));
        QVERIFY(!t.contains(QStringLiteral("Cliente Um (1)")));
        QVERIFY(!t.contains(QStringLiteral("Zulmira (3)")));

        // A chosen currency: amounts converted; a vanished one: rate 1, 0 places.
        f = filtroBase();
        f.moeda = {true, 2, QStringLiteral("ESC")};
        doc = corre(relatorioMovimentosArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(QStringLiteral("34\u00a0282,00 ESC")));
        f.moeda = {true, 9, QStringLiteral("XYZ")};
        doc = corre(relatorioMovimentosArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(QStringLiteral("171,00 XYZ")));

        // The active currency missing from the currencies: rate 1 and "???".
        QVERIFY(executa(db, QStringLiteral("UPDATE vrelmda SET EURO_ACT = 7")));
        doc = corre(relatorioMovimentosArtigos(db, filtroBase()));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total final:")), QStringList({"Total final:", "7", "33,143", "232,00 ???"}));

        // No types: refused.
        f.temTipos = false;
        QVERIFY(!relatorioMovimentosArtigos(db, f));
    }

    // The article journal: no sign by document kind, cancelled lines listed and added nowhere,
    // third parties keyed by type and code; empty bounds are no bounds.
    void diarioArtigos_data() { relatorio_data(); }
    void diarioArtigos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(prepara(db));
        // A supplier with the customer's code: a third party of its own within the article.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrellinstk SET TIPTER_LS = 'FOR' WHERE CAB_NUMERO = 8"));
        FiltroDiarioArtigos f;
        f.de = QDate(2026, 3, 1);
        f.ate = QDate(2026, 3, 31);
        f.empresa = QStringLiteral("Empresa Teste");
        f.hoje = QDate(2026, 3, 31);
        auto doc = corre(relatorioDiarioArtigos(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("( Detalhado )")));
        QVERIFY(t.contains(QStringLiteral("Do artigo  ao artigo , da data 01-03-2026 à data 31-03-2026")));
        QVERIFY(t.contains(QStringLiteral("Documento anulado")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total artigo:")), QStringList({"Total artigo:", "4,00", "302,00 EUR"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")), QStringList({"Total:", "11,00", "352,00 EUR"}));
        {
            // In one currency, exported to a spreadsheet: the quantities and the values are
            // numbers that add up to their totals.
            FiltroDiarioArtigos emEuros = f;
            emEuros.moeda = {true, 1, QStringLiteral("EUR")};
            const auto euros = corre(relatorioDiarioArtigos(db, emEuros));
            QVERIFY(euros);
            QTemporaryDir pasta;
            const QString falha = folhateste::confereListagem(*euros, pasta.filePath(QStringLiteral("l.xlsx")), QStringLiteral("Total:"));
            QVERIFY2(falha.isEmpty(), qPrintable(falha));
        }
        QCOMPARE(linhaDe(*doc, QStringLiteral("Erro EUR")),
                 QStringList({"Factura", "5", "05-03-2026", "O'Brien Lda", "3,00", "Erro", "Erro EUR"}));

        // By third party: one total per type and code.
        f.agrupamento = 1;
        doc = corre(relatorioDiarioArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("( Detalhado/Cliente )")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total cliente:"), 2),
                 QStringList({"Total cliente:", "O'Brien Lda", "5", "30,00 EUR"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total cliente:"), 3), QStringList({"Total cliente:", "Zulmira", "1", "10,00 EUR"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total cliente:"), 4), QStringList({"Total cliente:", "Zulmira", "1", "10,00 EUR"}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")), QStringList({"Total:", "11", "352,00 EUR"}));

        // Totals only; a code range; a movement type.
        f.agrupamento = 3;
        f.doCodigo = QStringLiteral("B2");
        f.aoCodigo = QStringLiteral("B2");
        doc = corre(relatorioDiarioArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(!t.contains(QStringLiteral("Erro EUR")));
        QVERIFY(!t.contains(QStringLiteral("Parafuso")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")), QStringList({"Total:", "7", "50,00 EUR"}));
        f.movimento = 1;   // "Compra": no such document
        doc = corre(relatorioDiarioArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")), QStringList({"Total:", "0", "0,00 EUR"}));
    }
};

OVINTRA_SUITE(TstMovimentosArtigos)

} // namespace tst_movimentosartigos
#include "tst_movimentosartigos.moc"
