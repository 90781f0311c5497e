// The monthly purchase and sales analysis over a company on each database kind: which statement a
// run uses, the month cells and totals of third parties and articles, comparative mode and its
// previous-year period, credits, kinds that count zero, the minimum, the blanking of zeros,
// documents whose rate is empty or zero, and the refusal without a currency.
// OVINTRA_USES_MARIADB
#include "data/listagens/AnaliseComprasVendas.h"
#include "platform/relatorios/Documento.h"
#include "support/AnaliseTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QMap>
#include <QTest>

namespace tst_analisecomprasvendas {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using analiseteste::preparaAnalise;

FiltroAnalise filtroBase()
{
    FiltroAnalise f;
    f.tipo = QStringLiteral("CLI");
    f.inicio = QDate(2026, 1, 1);
    f.fim = QDate(2026, 5, 31);
    f.moeda = 1;
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 5, 31);
    return f;
}

// The line that begins with the text rotulo (its ocorrencia-th occurrence): the texts drawn on
// it by column, 1 to 12 the months and 13 the total.
QMap<int, QString> linha(const Relatorios::Documento& doc, const QString& rotulo, int ocorrencia = 0)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            if (c.tipo != Relatorios::Comando::Texto || c.texto != rotulo || c.rect.width() < 3000 || ocorrencia-- > 0)
                continue;
            QMap<int, QString> r;
            for (const Relatorios::Comando& o : cs)
                if (o.tipo == Relatorios::Comando::Texto && &o != &c && !o.texto.isEmpty()
                    && qAbs(o.rect.top() - c.rect.top()) < 1)
                    r.insert(qRound((o.rect.left() - c.rect.left() - 3690) / 900.0) + 1, o.texto);
            return r;
        }
    }
    return {{-1, QStringLiteral("line not found")}};
}

// The next line below the one that begins with rotulo (the comparative line).
QMap<int, QString> linhaSeguinte(const Relatorios::Documento& doc, const QString& rotulo, int ocorrencia = 0)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            if (c.tipo != Relatorios::Comando::Texto || c.texto != rotulo || c.rect.width() < 3000 || ocorrencia-- > 0)
                continue;
            QMap<int, QString> r;
            for (const Relatorios::Comando& o : cs)
                if (o.tipo == Relatorios::Comando::Texto && !o.texto.isEmpty()
                    && qAbs(o.rect.top() - c.rect.top() - 270) < 20 && o.rect.left() >= c.rect.left() + 3600)
                    r.insert(qRound((o.rect.left() - c.rect.left() - 3690) / 900.0) + 1, o.texto);
            return r;
        }
    }
    return {{-1, QStringLiteral("line not found")}};
}

using Celulas = QMap<int, QString>;

class TstAnaliseComprasVendas : public QObject {
    Q_OBJECT
private slots:
    void regraCabecalhos_data()
    {
        QTest::addColumn<int>("chave");
        QTest::addColumn<bool>("artigos");
        QTest::addColumn<bool>("familia");
        QTest::addColumn<bool>("quantidades");
        QTest::addColumn<bool>("cabecalhos");
        QTest::newRow("third parties by code, values") << 0 << false << false << false << true;
        QTest::newRow("by salesman") << 4 << false << false << false << true;
        QTest::newRow("by article code") << 5 << false << false << false << false;
        QTest::newRow("a family") << 0 << false << true << false << false;
        QTest::newRow("articles") << 0 << true << false << false << false;
        QTest::newRow("quantities") << 2 << false << false << true << false;
    }
    void regraCabecalhos()
    {
        QFETCH(int, chave);
        QFETCH(bool, artigos);
        QFETCH(bool, familia);
        QFETCH(bool, quantidades);
        QFETCH(bool, cabecalhos);
        FiltroAnalise f = filtroBase();
        f.chave = ChaveAnalise(chave);
        f.artigos = artigos;
        if (familia)
            f.familia = 2;
        f.quantidades = quantidades;
        QCOMPARE(usaCabecalhos(f), cabecalhos);
        const Consulta c = consultaAnalise(f, Dialecto::TipoBD::SQLite);
        QCOMPARE(c.sql.contains(QStringLiteral("TOTINC_TD")), cabecalhos);
        QCOMPARE(c.sql.contains(QStringLiteral("vrellinstk")), !cabecalhos);
        // Every bound is a parameter.
        QVERIFY(!c.sql.contains(QStringLiteral("'CLI'")));
    }

    void semMoeda()
    {
        FiltroAnalise f = filtroBase();
        f.moeda.reset();
        OVINTRA_RECUSA(relatorioAnalise(QSqlDatabase(), f), mensagemSemMoedaAnalise());
    }

    void analise_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void analise()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaAnalise(db));

        // Third parties by code, header sums: the rate-0 document counts, the rate-2 one is
        // divided, the cancelled one and those outside the period are left out; the credit
        // note is negative and the other kind gives a line of blanks.
        FiltroAnalise f = filtroBase();
        auto doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Analise de compras/vendas")));
        QVERIFY(!t.contains(QStringLiteral("Código:")));   // the key is the item: no group header
        QCOMPARE(linha(*doc, QString::fromUtf8("Álvaro Dias")),
                 (Celulas{{2, "600"}, {3, "50"}, {5, "100"}, {13, "750"}}));
        QCOMPARE(linha(*doc, QString::fromUtf8("Évora Comercial")), (Celulas{{3, "-30"}, {13, "-30"}}));
        QCOMPARE(linha(*doc, QStringLiteral("O'Brien Lda")), Celulas{});
        QCOMPARE(linha(*doc, QStringLiteral("Bruno")), (Celulas{{1, "100"}, {13, "100"}}));
        QCOMPARE(linha(*doc, QStringLiteral("Bruno"), 1), (Celulas{{1, "100"}, {13, "100"}}));
        QCOMPARE(linha(*doc, QString::fromUtf8("Total Relatório: (2026)")),
                 (Celulas{{1, "200"}, {2, "600"}, {3, "20"}, {4, "50"}, {5, "100"}, {13, "970"}}));
        QVERIFY(!t.contains(QString::fromUtf8("Total Relatório: (2025)")));
        QVERIFY(!t.contains(QStringLiteral("2025")));   // no legend without comparative mode
        QVERIFY(!t.contains(QStringLiteral("2026")));
        for (const bool comparativa : {false, true}) {
            FiltroAnalise fc = f;
            fc.comparativa = comparativa;
            auto preparacao = relatorioAnalise(db, fc);
            QVERIFY(preparacao.ok);
            for (const char* nome : {"Label29", "FAnoA", "Label30", "FAnoO"}) {
                const Relatorios::Controlo* c = preparacao.valor.relatorio.controlo(QString::fromLatin1(nome));
                QVERIFY2(c && c->visivel == comparativa, nome);
            }
        }

        // "Nome" merges the two third parties of one name.
        f.chave = ChaveAnalise::NomeTerceiro;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        QCOMPARE(textos(*doc).count(QStringLiteral("Bruno")), 1);
        QCOMPARE(linha(*doc, QStringLiteral("Bruno")), (Celulas{{1, "200"}, {13, "200"}}));
        // A name range, bound as typed.
        f.de = QStringLiteral("Bruno");
        f.ate = QStringLiteral("O'Brien Lda");
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("O'Brien Lda")) && t.contains(QStringLiteral("Bruno")));
        QVERIFY(!t.contains(QString::fromUtf8("Álvaro Dias")) && !t.contains(QStringLiteral("Zeferino")));

        // Credits left out: the credit-only third party keeps its line, all blank.
        f = filtroBase();
        f.semCreditos = true;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        QCOMPARE(linha(*doc, QString::fromUtf8("Évora Comercial")), Celulas{});

        // The minimum: 100 shows, 99.99 and negative totals hide; hidden lines still count.
        f = filtroBase();
        f.minimo = 100;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QCOMPARE(t.count(QStringLiteral("Bruno")), 1);   // 100 shows, 99.99 does not
        QVERIFY(t.contains(QString::fromUtf8("Álvaro Dias")));
        QVERIFY(!t.contains(QString::fromUtf8("Évora Comercial")) && !t.contains(QStringLiteral("Zeferino")));
        QCOMPARE(linha(*doc, QString::fromUtf8("Total Relatório: (2026)")).value(13), QStringLiteral("970"));

        // Comparative mode inside one year: the whole previous year, July included; 50 against
        // 150 passes a minimum of 100.
        f.comparativa = true;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("2025")) && t.contains(QStringLiteral("2026")));
        QCOMPARE(linha(*doc, QString::fromUtf8("Álvaro Dias")),
                 (Celulas{{2, "600"}, {3, "50"}, {5, "100"}, {13, "750"}}));
        QCOMPARE(linhaSeguinte(*doc, QString::fromUtf8("Álvaro Dias")), (Celulas{{7, "150"}, {13, "150"}}));
        QCOMPARE(linha(*doc, QStringLiteral("Zeferino")), (Celulas{{4, "50"}, {13, "50"}}));
        QCOMPARE(linhaSeguinte(*doc, QStringLiteral("Zeferino")), (Celulas{{4, "150"}, {13, "150"}}));
        // The report's comparative line prints its zeros; its current line blanks them.
        QCOMPARE(linha(*doc, QString::fromUtf8("Total Relatório: (2025)")).size(), 13);
        QCOMPARE(linha(*doc, QString::fromUtf8("Total Relatório: (2025)")).value(7), QStringLiteral("150"));
        QCOMPARE(linha(*doc, QString::fromUtf8("Total Relatório: (2025)")).value(1), QStringLiteral("0"));
        QVERIFY(!linha(*doc, QString::fromUtf8("Total Relatório: (2026)")).contains(6));

        // From 1 July to 30 June: the start year is the current line, the rest the comparative one.
        f = filtroBase();
        f.comparativa = true;
        f.inicio = QDate(2025, 7, 1);
        f.fim = QDate(2026, 6, 30);
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        QCOMPARE(linha(*doc, QString::fromUtf8("Álvaro Dias")), (Celulas{{7, "150"}, {13, "150"}}));
        QCOMPARE(linhaSeguinte(*doc, QString::fromUtf8("Álvaro Dias")),
                 (Celulas{{2, "600"}, {3, "50"}, {5, "100"}, {6, "20"}, {13, "770"}}));
        QCOMPARE(linha(*doc, QStringLiteral("Zeferino")), (Celulas{{4, "150"}, {13, "150"}}));
        QCOMPARE(linhaSeguinte(*doc, QStringLiteral("Zeferino")), (Celulas{{4, "50"}, {13, "50"}}));

        // Grouped by zone: the group's caption and totals; only its current line blanks zeros.
        f = filtroBase();
        f.chave = ChaveAnalise::Zona;
        f.comparativa = true;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Zona:")) && t.contains(QStringLiteral("Norte")));
        QCOMPARE(linha(*doc, QStringLiteral("Total Zona: (2026)")).value(13), QStringLiteral("50"));       // Centro
        QCOMPARE(linha(*doc, QStringLiteral("Total Zona: (2026)"), 1).value(13), QStringLiteral("750"));   // Norte: Álvaro, O'Brien
        QCOMPARE(linha(*doc, QStringLiteral("Total Zona: (2025)")).size(), 13);

        // Articles by family, line sums: lines without an article are left out, the other
        // kind gives zeros, the rate-2 line with its discount is 90.
        f = filtroBase();
        f.artigos = true;
        f.chave = ChaveAnalise::Familia;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Familia:")) && t.contains(QString::fromUtf8("Águas")));
        QCOMPARE(linha(*doc, QString::fromUtf8("Água das Pedras")),
                 (Celulas{{2, "100"}, {3, "-30"}, {5, "90"}, {13, "160"}}));
        QCOMPARE(linha(*doc, QStringLiteral("Total Familia: (2026)")).value(13), QStringLiteral("160"));
        QCOMPARE(linha(*doc, QStringLiteral("Bebida de laranja")), (Celulas{{3, "50"}, {4, "50"}, {13, "100"}}));
        QCOMPARE(linha(*doc, QStringLiteral("Vinho d'Alvarinho")), (Celulas{{2, "500"}, {13, "500"}}));
        QCOMPARE(linha(*doc, QString::fromUtf8("Total Relatório: (2026)")).value(13), QStringLiteral("760"));
        // Quantities.
        f.quantidades = true;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        QCOMPARE(linha(*doc, QString::fromUtf8("Água das Pedras")), (Celulas{{2, "2"}, {3, "-1"}, {5, "4"}, {13, "5"}}));
        // A family filter.
        f.quantidades = false;
        f.chave = ChaveAnalise::CodigoTerceiro;
        f.familia = 2;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Bebida de laranja")) && !t.contains(QString::fromUtf8("Água das Pedras")));

        // Articles under a key of the third party: lines without an article record (and a
        // document without lines) are totalled under an empty name.
        f = filtroBase();
        f.artigos = true;
        f.chave = ChaveAnalise::CodigoTerceiro;
        f.doCodigo = 5;
        f.aoCodigo = 6;
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QString::fromUtf8("Código:")));
        QCOMPARE(linha(*doc, QStringLiteral("Total Código: (2026)")), (Celulas{{1, "100"}, {13, "100"}}));
        QCOMPARE(linha(*doc, QStringLiteral("Total Código: (2026)"), 1), Celulas{});
        QCOMPARE(linha(*doc, QString::fromUtf8("Total Relatório: (2026)")).value(13), QStringLiteral("100"));
        // An article code range leaves them out.
        f.chave = ChaveAnalise::CodigoArtigo;
        f.de = QStringLiteral("A");
        doc = corre(relatorioAnalise(db, f));
        QVERIFY(doc);
        QVERIFY(!textos(*doc).contains(QStringLiteral("Bruno")));
    }
};

OVINTRA_SUITE(TstAnaliseComprasVendas)

} // namespace tst_analisecomprasvendas
#include "tst_analisecomprasvendas.moc"
