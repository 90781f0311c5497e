// The salesmen's commissions over a company on each database kind: the row maths (conversion,
// rounding, the credit note's sign, zero rates, settled documents not found), the commissions by
// document in both modes and by article line, with their groups, totals and ranges.
// OVINTRA_USES_MARIADB
#include "data/listagens/Comissoes.h"
#include "platform/relatorios/Documento.h"
#include "support/ComissoesTeste.h"
#include "support/EmpresaTeste.h"
#include "support/FolhaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTemporaryDir>
#include <QTest>

namespace tst_comissoes {

using namespace Listagens;
using namespace comissoesteste;
using listagensteste::corre;
using listagensteste::textos;

// The texts drawn on the same line as the first text equal to rotulo (ocorrencia-th), left to right.
QStringList linhaDe(const Relatorios::Documento& doc, const QString& rotulo, int ocorrencia = 0)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            if (c.tipo != Relatorios::Comando::Texto || c.texto != rotulo || ocorrencia-- > 0)
                continue;
            QList<const Relatorios::Comando*> mesma;
            for (const Relatorios::Comando& o : cs)
                if (o.tipo == Relatorios::Comando::Texto && !o.texto.isEmpty() && qAbs(o.rect.top() - c.rect.top()) < 1
                    && &o != &c && o.rect.left() > c.rect.left())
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

int conta(const QStringList& t, const QString& s)
{
    return int(t.count(s));
}

FiltroComissoesDocumentos filtroDocumentos()
{
    FiltroComissoesDocumentos f;
    f.moeda = {true, 1, QStringLiteral("EUR")};
    f.temTipos = true;
    f.doTipo = 901;
    f.aoTipo = 902;
    f.de = QDate(2026, 3, 1);
    f.ate = QDate(2026, 3, 15);
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 15);
    return f;
}

FiltroComissoesArtigos filtroArtigos()
{
    FiltroComissoesArtigos f;
    f.moeda = {true, 1, QStringLiteral("EUR")};
    f.temTipos = true;
    f.doTipo = 901;
    f.aoTipo = 905;
    f.de = QDate(2026, 3, 1);
    f.ate = QDate(2026, 3, 15);
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 15);
    return f;
}

// Invoiced: salesman 1 with invoices 9 and 10 and a credit note; salesman 2 with a cancelled
// invoice and one that counts; a document whose salesman is missing. Collected: receipts of
// client 1 (salesman 1) settling invoices 9 and 10, a purchase, a number that is not found, and
// a receipt of rate 0.
bool documentosComissoes(QSqlDatabase db)
{
    const Doc ds[] = {
        {1, 901, "9", 2, 1, 120, 100, 5, 1.0, 0, 1, 10, 10},
        {2, 901, "10", 3, 1, 200, 200, 2.5},
        {3, 902, "1", 4, 1, 50, 50, 10},
        {4, 901, "11", 5, 2, 100, 100, 1, 1.0, 1, 2},
        {5, 901, "12", 5, 2, 30, 30, 10, 1.0, 0, 2},
        {6, 901, "13", 5, 99, 1000, 1000, 10},
        {7, 905, "1", 2, 1, 500, 500, 10},
        {20, 903, "R1", 8, 1, 0, 0, 0},
        {21, 903, "R2", 9, 1, 0, 0, 0, 0.0},
    };
    for (const Doc& d : ds)
        if (!documento(db, d))
            return false;
    const Linha ls[] = {
        {20, 1, "", "", 1, 120, 0, 1901, "9", 2, 123, 3},
        {20, 2, "", "", 1, 500, 0, 1905, "1", 2, 500, 0},
        {20, 3, "", "", 1, 40, 0, 1901, "77", 2, 40, 0},
        {20, 4, "", "", 1, 100, 0, 1901, "10", 3, 100, 0},
        {21, 1, "", "", 1, 50, 0, 1901, "9", 2, 50, 0},
    };
    for (const Linha& l : ls)
        if (!linha(db, l))
            return false;
    return true;
}

// Lines of salesman 1 (invoice, credit note, credit note of rate 0, cancelled invoice, a free
// description) and of salesman 3 (also "Ana"), all with the header discounts 50 % and 25 %.
bool linhasComissoes(QSqlDatabase db)
{
    Doc ds[] = {
        {30, 901, "20", 2, 1, 0, 0, 0},
        {31, 902, "20", 3, 1, 0, 0, 0},
        {32, 902, "21", 4, 1, 0, 0, 0, 0.0},
        {33, 901, "21", 5, 1, 0, 0, 0, 1.0, 1},
        {34, 901, "22", 6, 3, 0, 0, 0},
    };
    for (Doc& d : ds) {
        d.desc1 = 50;
        d.desc2 = 25;
        if (!documento(db, d))
            return false;
    }
    const Linha ls[] = {
        {30, 1, "A1", "Artigo Um", 1, 100, 1},
        {30, 2, "", "Texto livre", 1, 80, 10},
        {31, 1, "A1", "Artigo Um", 1, 100, 1},
        {32, 1, "A1", "Artigo Um", 2, 100, 1},
        {33, 1, "A1", "Artigo Um", 1, 100, 1},
        {34, 1, "A2", "D'Ouro", 1, 80, 10},
    };
    for (const Linha& l : ls)
        if (!linha(db, l))
            return false;
    return insere(db, QStringLiteral("vrelart"), {{QStringLiteral("ART_COD"), QStringLiteral("A1")}, {QStringLiteral("ART_NOME"), QStringLiteral("Artigo Um")}})
        && insere(db, QStringLiteral("vrelart"), {{QStringLiteral("ART_COD"), QStringLiteral("A2")}, {QStringLiteral("ART_NOME"), QStringLiteral("D'Ouro")}});
}

class TstComissoes : public QObject {
    Q_OBJECT
private slots:
    // The line of quantity 1 and price 100 with discounts of 50 % and 25 % and a commission of
    // 1 %: the base compounds to 37.5 and the commission 0.375 takes its sign before rounding.
    void porArtigo_data()
    {
        QTest::addColumn<bool>("credito");
        QTest::addColumn<bool>("anulado");
        QTest::addColumn<double>("cambio");
        QTest::addColumn<QList<double>>("esperado");
        QTest::newRow("invoice") << false << false << 1.0 << QList<double>{1, 100, 37.5, 0.38};
        QTest::newRow("credit note") << true << false << 1.0 << QList<double>{-1, -100, -37.5, -0.37};
        QTest::newRow("credit note, rate 0") << true << false << 0.0 << QList<double>{1, 0, 0, 0};
        QTest::newRow("cancelled") << false << true << 1.0 << QList<double>{0, 0, 0, 0};
    }
    void porArtigo()
    {
        QFETCH(bool, credito);
        QFETCH(bool, anulado);
        QFETCH(double, cambio);
        QFETCH(QList<double>, esperado);
        LinhaComissaoArtigo l;
        l.quantidade = 1;
        l.preco = 100;
        l.comissao = 1;
        l.descontos[0] = 50;
        l.descontos[1] = 25;
        l.cambio = cambio;
        l.notaCredito = credito;
        l.anulado = anulado;
        const ValoresComissaoArtigo v = comissaoArtigo(MoedaListagem{1, QStringLiteral("EUR"), 1, 2}, l);
        QCOMPARE((QList<double>{v.quantidade, v.preco, v.incidencia, v.valor}), esperado);
    }

    // By document: a half rounds up in a currency of 0 places and is then negated on a credit
    // note; the percentage keeps its sign; zero rates give zeros, a settled document not
    // found gives blanks.
    void porDocumento()
    {
        const MoedaListagem kz{3, QStringLiteral("KZ"), 1, 0};
        DocumentoComissao d{2.5, 0.5, 1, 2.5, 10, 1.0, false};
        ValoresComissao v = comissaoFacturada(kz, d);
        QVERIFY(v.calculado);
        QCOMPARE((QList<double>{v.iliquido, v.descontos, v.incidencia, v.percentagem, v.valor}),
                 (QList<double>{3, 2, 3, 10, 0}));
        d.notaCredito = true;
        d.comissao = 100;
        v = comissaoFacturada(kz, d);
        QCOMPARE((QList<double>{v.iliquido, v.descontos, v.incidencia, v.percentagem, v.valor}),
                 (QList<double>{-3, -2, -3, 100, -3}));
        d.cambio = QVariant();
        v = comissaoFacturada(kz, d);
        QVERIFY(v.calculado && v.valor == 0 && v.iliquido == 0 && v.percentagem == 100);

        const MoedaListagem eur{1, QStringLiteral("EUR"), 1, 2};
        LiquidacaoComissao l{123, 3, 120, 1.0, true, 5, 1.0};
        v = comissaoCobrada(eur, l);
        QCOMPARE((QList<double>{v.iliquido, v.descontos, v.incidencia, v.percentagem, v.valor}),
                 (QList<double>{123, 3, 120, 5, 6}));
        l.cambioRecibo = 0.0;   // no division by zero: zeros, the percentage shown
        v = comissaoCobrada(eur, l);
        QVERIFY(v.calculado && v.valor == 0 && v.incidencia == 0 && v.percentagem == 5);
        l.cambioRecibo = 1.0;
        l.cambioLiquidado = 0.0;
        v = comissaoCobrada(eur, l);
        QVERIFY(v.calculado && v.valor == 0 && v.iliquido == 0);
        l.liquidadoEncontrado = false;
        QVERIFY(!comissaoCobrada(eur, l).calculado);
    }

    void facturados_data() { tipos_data(); }
    void facturados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(base(db));
        QVERIFY(documentosComissoes(db));

        FiltroComissoesDocumentos f = filtroDocumentos();
        auto doc = corre(relatorioComissoesDocumentos(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Ana (1)")) && t.contains(QStringLiteral("O'Neil (2)")));
        QVERIFY(!t.contains(QStringLiteral("13")));          // no salesman
        QVERIFY(!t.contains(QStringLiteral("500,00")));      // a purchase
        // Number 10 before 9 (text order); the credit note negative with a positive percentage.
        QVERIFY(t.indexOf(QStringLiteral("10")) < t.indexOf(QStringLiteral("9")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("9")).mid(1),
                 (QStringList{QStringLiteral("Cliente 1"), QStringLiteral("120,00"), QStringLiteral("20,00"),
                              QStringLiteral("100,00"), QStringLiteral("5,00"), QStringLiteral("5,00 EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("1")).mid(1),
                 (QStringList{QStringLiteral("Cliente 1"), QStringLiteral("-50,00"), QStringLiteral("0,00"),
                              QStringLiteral("-50,00"), QStringLiteral("10,00"), QStringLiteral("-5,00 EUR")}));
        QVERIFY(t.contains(QStringLiteral("Documento anulado")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Vendedor:")),
                 (QStringList{QStringLiteral("270,00"), QStringLiteral("20,00"), QStringLiteral("250,00"),
                              QStringLiteral("5,00 EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Vendedor:"), 1),
                 (QStringList{QStringLiteral("30,00"), QStringLiteral("0,00"), QStringLiteral("30,00"),
                              QStringLiteral("3,00 EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")),
                 (QStringList{QStringLiteral("300,00"), QStringLiteral("20,00"), QStringLiteral("280,00"),
                              QStringLiteral("8,00 EUR")}));
        {
            // Exported to a spreadsheet, every amount column holds numbers that add up to its total.
            QTemporaryDir pasta;
            const QString falha = folhateste::confereListagem(*doc, pasta.filePath(QStringLiteral("l.xlsx")), QStringLiteral("Total:"));
            QVERIFY2(falha.isEmpty(), qPrintable(falha));
        }

        // The salesman range by name, a name holding a quote; a first name after the last: empty.
        f.doVendedor = f.aoVendedor = QStringLiteral("O'Neil");
        doc = corre(relatorioComissoesDocumentos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("O'Neil (2)")) && !t.contains(QStringLiteral("Ana (1)")));
        f.doVendedor = QStringLiteral("O'Neil");
        f.aoVendedor = QStringLiteral("Ana");
        doc = corre(relatorioComissoesDocumentos(db, f));
        QVERIFY(doc);
        QVERIFY(!textos(*doc).contains(QStringLiteral("Ana (1)")));

        // The first currency converts too and names every commission.
        f = filtroDocumentos();
        f.moeda = {true, 2, QStringLiteral("ESC")};
        doc = corre(relatorioComissoesDocumentos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")).last(), QStringLiteral("1603,00 ESC"));

        // No types, no currency: refused.
        f = filtroDocumentos();
        f.temTipos = false;
        OVINTRA_RECUSA(relatorioComissoesDocumentos(db, f), QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"));
        f = filtroDocumentos();
        f.moeda = {};
        OVINTRA_RECUSA(relatorioComissoesDocumentos(db, f), QStringLiteral("ATENÇÃO! Não seleccionou a moeda da listagem!"));
    }

    void cobrados_data() { tipos_data(); }
    void cobrados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(base(db));
        QVERIFY(documentosComissoes(db));

        // The type range is ignored (no types at all); the purchase is left out.
        FiltroComissoesDocumentos f = filtroDocumentos();
        f.cobrados = true;
        f.temTipos = false;
        auto doc = corre(relatorioComissoesDocumentos(db, f));
        QVERIFY(doc);
        const QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("FT")));
        QVERIFY(!t.contains(QStringLiteral("500,00")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("9")).mid(1),
                 (QStringList{QStringLiteral("Cliente 1"), QStringLiteral("123,00"), QStringLiteral("3,00"),
                              QStringLiteral("120,00"), QStringLiteral("5,00"), QStringLiteral("6,00 EUR")}));
        // The number not found: blanks, not the previous row's amounts.
        QCOMPARE(linhaDe(*doc, QStringLiteral("77")).mid(1), (QStringList{QStringLiteral("Cliente 1")}));
        // The receipt of rate 0: zeros with the percentage.
        QCOMPARE(linhaDe(*doc, QStringLiteral("9"), 1).mid(1),
                 (QStringList{QStringLiteral("Cliente 1"), QStringLiteral("0,00"), QStringLiteral("0,00"),
                              QStringLiteral("0,00"), QStringLiteral("5,00"), QStringLiteral("0,00 EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Vendedor:")),
                 (QStringList{QStringLiteral("223,00"), QStringLiteral("3,00"), QStringLiteral("220,00"),
                              QStringLiteral("8,50 EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")).last(), QStringLiteral("8,50 EUR"));
    }

    void artigos_data() { tipos_data(); }
    void artigos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(base(db));
        QVERIFY(linhasComissoes(db));

        FiltroComissoesArtigos f = filtroArtigos();
        auto doc = corre(relatorioComissoesArtigos(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Artigo Um")),
                 (QStringList{QStringLiteral("1,00"), QStringLiteral("100,00"), QStringLiteral("37,50"),
                              QStringLiteral("1"), QStringLiteral("0,38 EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Artigo Um"), 2),
                 (QStringList{QStringLiteral("-1,00"), QStringLiteral("-100,00"), QStringLiteral("-37,50"),
                              QStringLiteral("1"), QStringLiteral("-0,37 EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Artigo Um"), 3),
                 (QStringList{QStringLiteral("2,00"), QStringLiteral("0,00"), QStringLiteral("0,00"),
                              QStringLiteral("1"), QStringLiteral("0,00 EUR")}));
        QVERIFY(t.contains(QStringLiteral("Documento anulado")));
        QVERIFY(t.contains(QStringLiteral("Texto livre")));   // no article bound by default
        // Two salesmen named "Ana": two groups. Salesman 1: 1 - 1 + 2 + 0 + 1 lines' sums.
        QVERIFY2(conta(t, QStringLiteral("Total vendedor:")) == 2, qPrintable(t.join(QLatin1Char('|'))));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total vendedor:")),
                 (QStringList{QStringLiteral("3,00"), QStringLiteral("30,00"), QStringLiteral("3,01 EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total final:")),
                 (QStringList{QStringLiteral("4,00"), QStringLiteral("60,00"), QStringLiteral("6,01 EUR")}));
        {
            // Exported to a spreadsheet, every amount column holds numbers that add up to its total.
            QTemporaryDir pasta;
            const QString falha = folhateste::confereListagem(*doc, pasta.filePath(QStringLiteral("l.xlsx")), QStringLiteral("Total final:"));
            QVERIFY2(falha.isEmpty(), qPrintable(falha));
        }

        // "Só totais" with "Produtos": the article sums, no lines.
        f.soTotais = true;
        f.porProdutos = true;
        doc = corre(relatorioComissoesArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(!t.contains(QStringLiteral("Factura")) && !t.contains(QStringLiteral("Documento anulado")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Artigo Um")).first(), QStringLiteral("2,00"));
        QCOMPARE(linhaDe(*doc, QStringLiteral("D'Ouro")),
                 (QStringList{QStringLiteral("1,00"), QStringLiteral("30,00"), QStringLiteral("3,00 EUR")}));
        QVERIFY(t.contains(QStringLiteral("Total final:")));

        // A chosen article name bounds the description, a quote included.
        f = filtroArtigos();
        f.doArtigo = f.aoArtigo = QStringLiteral("D'Ouro");
        doc = corre(relatorioComissoesArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("D'Ouro")) && !t.contains(QStringLiteral("Artigo Um")));
        QVERIFY(!t.contains(QStringLiteral("Texto livre")));

        f = filtroArtigos();
        f.temTipos = false;
        OVINTRA_RECUSA(relatorioComissoesArtigos(db, f), QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"));
    }

private:
    void tipos_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
};

OVINTRA_SUITE(TstComissoes)

} // namespace tst_comissoes
#include "tst_comissoes.moc"
