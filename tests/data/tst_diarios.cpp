// The journals of documents over a company on each database kind: the listing currency (chosen,
// missing, from the company's setting or the working context), the conversion, the default
// dates, the document types of each movement type, and the documents journal's lines, groups,
// signs and VAT summaries.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/listagens/DiarioDocumentos.h"
#include "data/listagens/DiarioTerceiros.h"
#include "data/listagens/Diarios.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/DiariosTeste.h"
#include "support/FolhaTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/PlanoConsulta.h"
#include "support/Suites.h"

#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace tst_diarios {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using testsupport::executa;

using namespace diariosteste;

FiltroDiarioTerceiros filtroTerceiros()
{
    FiltroDiarioTerceiros f;
    f.tipoTerceiro = QStringLiteral("CLI");
    f.temTipos = true;
    f.doTipo = 901;
    f.aoTipo = 903;
    f.de = QDate(2026, 3, 1);
    f.ate = QDate(2026, 3, 15);
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 15);
    return f;
}

FiltroDiarioDocumentos filtroBase()
{
    FiltroDiarioDocumentos f;
    f.de = QDate(2026, 3, 1);
    f.ate = QDate(2026, 3, 15);
    f.temTipos = true;
    f.doTipo = 901;
    f.aoTipo = 903;
    f.movimento = 1;
    f.moedaActiva = 1;
    f.cambioActivo = 1;
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 15);
    return f;
}

// The text drawn right after a label, on the same line (a footer's sums read left to right).
QStringList linhaDe(const Relatorios::Documento& doc, const QString& rotulo, int ocorrencia = 0)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            if (c.tipo != Relatorios::Comando::Texto || c.texto != rotulo || ocorrencia-- > 0)
                continue;
            QList<const Relatorios::Comando*> mesma;
            for (const Relatorios::Comando& o : cs)
                if (o.tipo == Relatorios::Comando::Texto && !o.texto.isEmpty() && qAbs(o.rect.top() - c.rect.top()) < 1 && &o != &c)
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

// The top of the first text equal to t (twips from the page's top).
double topoDe(const Relatorios::Documento& doc, const QString& t, int ocorrencia = 0)
{
    for (const Relatorios::Comando& c : doc.pagina(0).comandos)
        if (c.tipo == Relatorios::Comando::Texto && c.texto == t && ocorrencia-- == 0)
            return c.rect.top();
    return -1;
}

// A footer's VAT summary, line by line ("rate incidence VAT"): the lines of the footer that
// starts with the label, 270 twips apart, as long as a line has a rate.
QStringList resumoIva(const Relatorios::Documento& doc, const QString& rotulo, int ocorrencia = 0)
{
    for (int p = 0; p < doc.paginas(); ++p) {
        const auto& cs = doc.pagina(p).comandos;
        for (const Relatorios::Comando& c : cs) {
            if (c.tipo != Relatorios::Comando::Texto || c.texto != rotulo || ocorrencia-- > 0)
                continue;
            const double x0 = c.rect.left();
            const auto em = [&](double topo, double x) -> QString {
                for (const Relatorios::Comando& o : cs)
                    if (o.tipo == Relatorios::Comando::Texto && qAbs(o.rect.top() - topo) < 1 && qAbs(o.rect.left() - x0 - x) < 1)
                        return o.texto;
                return {};
            };
            QStringList r;
            for (int k = 0;; ++k) {
                const double topo = c.rect.top() + k * 270;
                const QString taxa = em(topo, 8550);
                if (taxa.isEmpty())
                    return r;
                r << taxa + QLatin1Char(' ') + em(topo, 7290) + QLatin1Char(' ') + em(topo, 8820);
            }
        }
    }
    return {};
}

class TstDiarios : public QObject {
    Q_OBJECT
private slots:
    void datas_data()
    {
        QTest::addColumn<int>("regra");
        QTest::addColumn<QDate>("esperada");
        QTest::newRow("month") << int(PrimeiraData::InicioMes) << QDate(2026, 3, 1);
        QTest::newRow("year") << int(PrimeiraData::InicioAno) << QDate(2026, 1, 1);
        QTest::newRow("working date") << int(PrimeiraData::DataTrabalho) << QDate(2026, 3, 15);
    }
    void datas()
    {
        QFETCH(int, regra);
        QFETCH(QDate, esperada);
        QCOMPARE(primeiraData(PrimeiraData(regra), QDate(2026, 3, 15)), esperada);
    }

    void moedas_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void moedas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();

        const ResultadoDe<ModBD::Lista> lista = leMoedas(db);
        QVERIFY(lista);
        QCOMPARE(lista->size(), 2);

        // A chosen currency: its rate and places; without its row rate 1 and the places given.
        auto m = moedaListagem(db, {true, 2, QStringLiteral("ESC")});
        QVERIFY(m);
        QCOMPARE(m->nome, QStringLiteral("ESC"));
        QCOMPARE(m->cambio, 200.482);
        QCOMPARE(m->casas, 0);
        QCOMPARE(converte(*m, 10.0, 1), 2005.0);
        QCOMPARE(converte(*m, 2004.82, 200.482), 2005.0);   // 10 * 200.482 / 1... rounded to 0 places
        m = moedaListagem(db, {true, 9, QStringLiteral("XYZ")}, {0, 2});
        QVERIFY(m);
        QCOMPARE(m->cambio, 1.0);
        QCOMPARE(m->casas, 0);
        // None chosen: the company's active currency; without its setting "???", rate 1.
        m = moedaListagem(db, {});
        QVERIFY(m);
        QCOMPARE(m->codigo, 1);
        QCOMPARE(m->nome, QStringLiteral("EUR"));
        QCOMPARE(m->casas, 2);
        QCOMPARE(converte(*m, 2004.82, 200.482), 10.0);
        QVERIFY(converte(*m, QVariant(), 1) == 0 && converte(*m, QStringLiteral("x"), 1) == 0);

        // The documents journal: the working context's active currency, and no silent zeros
        // without an active rate.
        m = moedaActivaContexto(db, {}, 1, 1);
        QVERIFY(m);
        QCOMPARE(m->nome, QStringLiteral("EUR"));
        m = moedaActivaContexto(db, {}, 0, 0);
        QVERIFY(m);
        QCOMPARE(m->nome, QStringLiteral("???"));
        QCOMPARE(m->cambio, 1.0);
        m = moedaActivaContexto(db, {true, 9, QStringLiteral("XYZ")}, 1, 1);
        QVERIFY(m);
        QCOMPARE(m->nome, QStringLiteral("XYZ"));
        QCOMPARE(m->cambio, 1.0);
        QCOMPARE(m->casas, 0);

        QVERIFY(executa(db, QStringLiteral("DELETE FROM vrelmda")));
        m = moedaListagem(db, {}, {0, 2});
        QVERIFY(m);
        QCOMPARE(m->codigo, 2);
        QCOMPARE(m->nome, QStringLiteral("???"));
        QCOMPARE(m->cambio, 1.0);
        QCOMPARE(m->casas, 2);
    }

    void tiposMovimento_data() { moedas_data(); }
    void tiposMovimento()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        const auto codigos = [&](int indice) {
            QList<qint64> r;
            const auto l = leTiposDocumento(db, ListaMovimentos::Documentos, indice);
            if (l)
                for (const auto& x : *l)
                    if (x.codigo > 900 && x.codigo < 1000)
                        r << x.codigo;
            return r;
        };
        QCOMPARE(codigos(0), (QList<qint64>{901, 902, 903, 904, 905}));
        QCOMPARE(codigos(2), (QList<qint64>{901, 902}));        // "Venda": no receipts
        QCOMPARE(codigos(1), (QList<qint64>{905}));             // "Compra"
        QCOMPARE(codigos(9), (QList<qint64>{903}));             // "Recibos", not accounting
        QCOMPARE(codigos(10), (QList<qint64>{904}));            // "Contabilisticos"
        QVERIFY(codigos(5).isEmpty());                          // "Encomenda": none of ours
        const auto todos = leTiposDocumento(db);
        QVERIFY(todos);
        QVERIFY(todos->contains(ModBD::EntradaLista{QStringLiteral("(NC ) Nota de crédito"), 902}));
        // The article lists: "Venda" takes receipts too.
        const auto artigos = leTiposDocumento(db, ListaMovimentos::Artigos, 7);
        QVERIFY(artigos);
        QVERIFY(artigos->contains(ModBD::EntradaLista{QStringLiteral("(REC) Recibo"), 903}));
    }

    void diarioDocumentos_data() { moedas_data(); }
    void diarioDocumentos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        QVERIFY(documentos(db));

        // The number range compares text: "1" to "10" leaves "100" out (it sorts after "10"),
        // "1" to "1999" takes "100" and "1000" but not "2".
        FiltroDiarioDocumentos f = filtroBase();
        f.doTipo = f.aoTipo = 901;
        f.doNumero = QStringLiteral("1");
        f.aoNumero = QStringLiteral("10");
        auto doc = corre(relatorioDiarioDocumentos(db, f));
        QVERIFY(doc);
        QVERIFY(!textos(*doc).contains(QStringLiteral("100")));
        f.aoNumero = QStringLiteral("1999");
        doc = corre(relatorioDiarioDocumentos(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        for (const char* nr : {"1", "10", "100", "1000"})
            QVERIFY2(t.contains(QString::fromLatin1(nr)), nr);
        QVERIFY(!t.contains(QStringLiteral("2")));
        QVERIFY(t.contains(QStringLiteral("Documento anulado")));
        QVERIFY(t.contains(QStringLiteral("Erro")));
        // Three buckets: a section of 780 twips.
        QCOMPARE(topoDe(*doc, QStringLiteral("100")) - topoDe(*doc, QStringLiteral("10")), 780.0);
        // Rates 6 and 23 in different positions: one summary line each; the "Erro" and the
        // cancelled documents add nothing.
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Documento:")),
                 (QStringList{QStringLiteral("260,00"), QStringLiteral("0,00"), QStringLiteral("200,00"),
                              QStringLiteral("23"), QStringLiteral("46,00"), QStringLiteral("309,60"),
                              QStringLiteral("EUR")}));
        QCOMPARE(linhaDe(*doc, QStringLiteral("60,00")), (QStringList{QStringLiteral("6"), QStringLiteral("3,60")}));

        // The whole range: the credit note keeps its sign in its group and counts negated in
        // the final totals; the receipt counts only in its group's summary.
        f = filtroBase();
        doc = corre(relatorioDiarioDocumentos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Nota de crédito (NC)")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Documento:"), 1),
                 (QStringList{QStringLiteral("40,00"), QStringLiteral("0,00"), QStringLiteral("40,00"),
                              QStringLiteral("23"), QStringLiteral("9,20"), QStringLiteral("49,20"),
                              QStringLiteral("EUR")}));
        // A receipt's gross is what it settles: 200,00 received and 5,00 of discount (not the
        // open amount its header keeps).
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Documento:"), 2),
                 (QStringList{QStringLiteral("205,00"), QStringLiteral("5,00"), QStringLiteral("5,00"),
                              QStringLiteral("23"), QStringLiteral("1,15"), QStringLiteral("200,00"),
                              QStringLiteral("EUR")}));
        // 100 + 160 + 5 - 40; VAT at 23: 23 + 23 + 1,15 - 9,20.
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Final:")),
                 (QStringList{QStringLiteral("225,00"), QStringLiteral("0,00"), QStringLiteral("165,00"),
                              QStringLiteral("23"), QStringLiteral("37,95"), QStringLiteral("266,55"),
                              QStringLiteral("EUR")}));
        QVERIFY(!t.contains(QStringLiteral("1230,00")));   // a purchase is another movement type

        // "Só totais": no document line.
        f.soTotais = true;
        doc = corre(relatorioDiarioDocumentos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(!t.contains(QStringLiteral("Cliente Um")));
        QVERIFY(t.contains(QStringLiteral("Total Final:")));

        // A chosen currency converts lines and totals; no type selection is refused.
        f.soTotais = false;
        f.moeda = {true, 2, QStringLiteral("ESC")};
        f.doTipo = f.aoTipo = 902;
        doc = corre(relatorioDiarioDocumentos(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(QStringLiteral("9864")) || textos(*doc).contains(QStringLiteral("9864,00")));
        f.temTipos = false;
        QVERIFY(!relatorioDiarioDocumentos(db, f));
    }

    // Documents at the nine rates of the mainland (6, 13, 23), Madeira (5, 12, 22) and the
    // Azores (4, 9, 16): an invoice with a bucket of each prints its nine buckets, and every
    // summary lists every rate its documents carry, so that the summary's VAT is the documents'
    // (158,00 for the invoices, 157,10 in the final totals with the credit note taken off).
    void resumoTodasAsTaxas_data() { moedas_data(); }
    void resumoTodasAsTaxas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        QList<Balde> nove;
        for (double t : {23.0, 13.0, 6.0, 22.0, 12.0, 5.0, 16.0, 9.0, 4.0})
            nove << Balde{100, t, t};
        const CabDiario cs[] = {
            {21, 901, "F21", 2, 900, 1010, nove},
            {22, 901, "F22", 3, 250, 298, {{200, 23, 46}, {50, 4, 2}}},
            {23, 902, "N23", 4, 10, 10.9, {{10, 9, 0.9}}},
        };
        for (const CabDiario& c : cs)
            QVERIFY(cabecalho(db, c));
        FiltroDiarioDocumentos f = filtroBase();
        auto doc = corre(relatorioDiarioDocumentos(db, f));
        QVERIFY(doc);
        if (qEnvironmentVariableIsSet("OVINTRA_GUARDA_DIARIO"))
            Relatorios::Exportacao::pdf(*doc, qEnvironmentVariable("OVINTRA_GUARDA_DIARIO"));
        // The invoice's nine buckets, a line each: 9 x 260 twips.
        QCOMPARE(topoDe(*doc, QStringLiteral("F22")) - topoDe(*doc, QStringLiteral("F21")), 9 * 260.0);
        QCOMPARE(linhaDe(*doc, QStringLiteral("9,00")).mid(0, 2), (QStringList{QStringLiteral("100,00"), QStringLiteral("9")}));
        const QStringList facturas = {QStringLiteral("23 300,00 69,00"), QStringLiteral("13 100,00 13,00"),
                                      QStringLiteral("6 100,00 6,00"),   QStringLiteral("22 100,00 22,00"),
                                      QStringLiteral("12 100,00 12,00"), QStringLiteral("5 100,00 5,00"),
                                      QStringLiteral("16 100,00 16,00"), QStringLiteral("9 100,00 9,00"),
                                      QStringLiteral("4 150,00 6,00")};
        QCOMPARE(resumoIva(*doc, QStringLiteral("Total Documento:")), facturas);
        QCOMPARE(resumoIva(*doc, QStringLiteral("Total Documento:"), 1), QStringList{QStringLiteral("9 10,00 0,90")});
        QStringList final = facturas;
        final[7] = QStringLiteral("9 90,00 8,10");
        QCOMPARE(resumoIva(*doc, QStringLiteral("Total Final:")), final);
        double iva = 0;
        for (const QString& l : final)
            iva += QLocale(QLocale::Portuguese).toDouble(l.section(QLatin1Char(' '), 2));
        QCOMPARE(ModMain::ArredondaValor(iva, 2), 157.1);
    }

    // The journal's headers come type by type from the headers' index by type and date: the
    // plan sorts only the documents of one day, never the whole period (whose sort would hold
    // every row of a year in memory).
    void planoDiarioDocumentos_data() { moedas_data(); }
    void planoDiarioDocumentos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        QVERIFY(documentos(db));
        const FiltroDiarioDocumentos f = filtroBase();
        const Dialecto::TipoBD t = Dialecto::tipoDe(db);
        const Consulta c = consultaDiarioDocumentos(f, t);
        const Dialecto::Posicional p = Dialecto::posicional(c.sql, c.parametros);
        const bool sqlite = t == Dialecto::TipoBD::SQLite;
        QString erro;
        const std::optional<QStringList> lido = testsupport::planoConsulta(db, p.sql, p.valores, erro);
        QVERIFY2(lido, qPrintable(erro));
        const QStringList plano = *lido;
        QVERIFY(!plano.isEmpty());
        if (sqlite) {
            const QString texto = plano.join(QLatin1Char('\n'));
            QVERIFY2(texto.contains(QStringLiteral("USING INDEX vrelcabstk_ix_tipodata (TIPO_DOC_S=?")), qPrintable(texto));
            QVERIFY2(!texto.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY")), qPrintable(texto));
        }
    }

    void diarioTerceiros_data() { moedas_data(); }
    void diarioTerceiros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        QVERIFY(documentosTerceiros(db));

        // "Nenhum" with two currencies: lines as stored with their own currency, totals in the
        // active one; the credit note negated; the cancelled document adds nothing; a document
        // without a rate counts with rate 1.
        FiltroDiarioTerceiros f = filtroTerceiros();
        auto doc = corre(relatorioDiarioTerceiros(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("20\u00a0048,20 ESC")));
        QVERIFY(t.contains(QStringLiteral("-49,20 EUR")));
        QVERIFY(t.contains(QStringLiteral("10,0% + 0,0%")) || t.contains(QStringLiteral("0,0% + 0,0%")));
        QVERIFY(t.contains(QStringLiteral("Documento anulado")));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Cliente:")).last(), QStringLiteral("73,80 EUR"));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Cliente:"), 1).last(), QStringLiteral("100,00 EUR"));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")).last(), QStringLiteral("186,10 EUR"));

        // A chosen currency: lines and totals in it.
        f.moeda = {true, 1, QStringLiteral("EUR")};
        doc = corre(relatorioDiarioTerceiros(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(QStringLiteral("100,00 EUR")));
        QVERIFY(!textos(*doc).contains(QStringLiteral("20\u00a0048,20 ESC")));
        {
            // Exported to a spreadsheet, every amount column holds numbers that add up to its total.
            QTemporaryDir pasta;
            const QString falha = folhateste::confereListagem(*doc, pasta.filePath(QStringLiteral("l.xlsx")), QStringLiteral("Total:"));
            QVERIFY2(falha.isEmpty(), qPrintable(falha));
        }

        // By name, a name holding a quote as both bounds; an empty lower bound is no bound.
        f = filtroTerceiros();
        f.porNome = true;
        f.doNome = f.aoNome = QStringLiteral("O'Brien Lda");
        doc = corre(relatorioDiarioTerceiros(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("O'Brien Lda")) && !t.contains(QStringLiteral("Zeferino")));
        f.doNome.clear();
        f.aoNome = QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzz");
        doc = corre(relatorioDiarioTerceiros(db, f));
        QVERIFY(doc);
        QVERIFY(textos(*doc).contains(QStringLiteral("Zeferino")));
        // By code: one third party.
        f = filtroTerceiros();
        f.doNumero = f.aoNumero = 3;
        doc = corre(relatorioDiarioTerceiros(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")).last(), QStringLiteral("12,30 EUR"));
        f.temTipos = false;
        QCOMPARE(relatorioDiarioTerceiros(db, f).mensagem,
                 QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"));
    }

    // Receipts beside invoices: a payment takes off from what was charged, as a credit note
    // does; a run of receipts alone, or of sales alone, keeps its own figures.
    void recibosTerceiros_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("movimento");
        QTest::addColumn<int>("doTipo");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("total");
        for (const QString& t : testsupport::tiposBD()) {
            // 123,00 - 49,20 - 50,00.
            QTest::newRow(qPrintable(t + QStringLiteral(": Todos"))) << t << 0 << 901 << QStringLiteral("-50,00 EUR")
                                                                      << QStringLiteral("23,80 EUR");
            QTest::newRow(qPrintable(t + QStringLiteral(": Recibos"))) << t << 9 << 901 << QStringLiteral("50,00 EUR")
                                                                        << QStringLiteral("50,00 EUR");
            QTest::newRow(qPrintable(t + QStringLiteral(": Todos, receipts type only")))
                << t << 0 << 903 << QStringLiteral("50,00 EUR") << QStringLiteral("50,00 EUR");
            QTest::newRow(qPrintable(t + QStringLiteral(": Venda"))) << t << 2 << 901 << QString()
                                                                      << QStringLiteral("73,80 EUR");
        }
    }
    void recibosTerceiros()
    {
        QFETCH(QString, tipo);
        QFETCH(int, movimento);
        QFETCH(int, doTipo);
        QFETCH(QString, linha);
        QFETCH(QString, total);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        QVERIFY(documentosTerceiros(db));
        QVERIFY(cabecalho(db, {16, 903, "1", 8, 0, 50, {}}));
        FiltroDiarioTerceiros f = filtroTerceiros();
        f.doNumero = f.aoNumero = 1;
        f.movimento = movimento;
        f.doTipo = doTipo;
        auto doc = corre(relatorioDiarioTerceiros(db, f));
        QVERIFY(doc);
        const QStringList t = textos(*doc);
        if (!linha.isEmpty())
            QVERIFY2(t.contains(linha), qPrintable(t.join(QLatin1Char('|'))));
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total Cliente:")).last(), total);
        QCOMPARE(linhaDe(*doc, QStringLiteral("Total:")).last(), total);
    }

    void formatoExterno_data() { moedas_data(); }
    void formatoExterno()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(tipos(db));
        QVERIFY(documentosTerceiros(db));
        QTemporaryDir pasta;
        QFile ficheiro(pasta.filePath(QStringLiteral("Resumo d'O.rpx")));
        QVERIFY(ficheiro.open(QIODevice::WriteOnly));
        ficheiro.write(R"(<?xml version="1.0"?>
<relatorio nome="R">
  <seccao tipo="Detalhe" altura="300">
    <campo nome="FData" campo="Data" formato="dd-mm-yyyy" x="0" y="0" largura="1500" altura="300"/>
    <campo nome="FDoc" campo="NRDOC_S" x="1500" y="0" largura="1000" altura="300"/>
    <campo nome="FTer" campo="NOMETER" x="2500" y="0" largura="3000" altura="300"/>
    <campo nome="FEmp" script="Campo" chave="EMPRESANOME" x="5500" y="0" largura="3000" altura="300"/>
  </seccao>
</relatorio>)");
        ficheiro.close();
        // The company's details are the ones handed in, not the working context's.
        ModMain::ctx().sEmpNome = QStringLiteral("Empresa do Contexto");
        Movimentos::ValoresLayout valores;
        valores.sEmpNome = QStringLiteral("Empresa do Formato");
        FiltroDiarioTerceiros f = filtroTerceiros();
        // A stored path keeps only its file name, inside the layouts folder.
        auto doc = corre(formatoDiarioTerceiros(db, f, pasta.path(), QStringLiteral("C:\\Outra\\Resumo d'O.rpx"),
                                                QDate(2026, 3, 14), valores));
        QVERIFY(doc);
        const QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("14-03-2026")));
        QVERIFY(t.contains(QStringLiteral("Empresa do Formato")));
        QVERIFY(!t.contains(QStringLiteral("Empresa do Contexto")));
        QVERIFY(!t.contains(QStringLiteral("3")));   // the cancelled document is left out
        QCOMPARE(nomeFormato(QStringLiteral("/x/y/Resumo d'O.rpx")), QStringLiteral("Resumo d'O.rpx"));

        // A missing layout and one that does not load are refused with the message.
        const QString invalido = QStringLiteral("Atenção! Formato externo inválido. Verifique se o formato está correcto.");
        QCOMPARE(formatoDiarioTerceiros(db, f, pasta.path(), QStringLiteral("falta.rpx"), {}, {}).mensagem, invalido);
        QFile mau(pasta.filePath(QStringLiteral("mau.rpx")));
        QVERIFY(mau.open(QIODevice::WriteOnly));
        mau.write("<relatorio><script/></relatorio>");
        mau.close();
        const auto r = formatoDiarioTerceiros(db, f, pasta.path(), QStringLiteral("mau.rpx"), {}, {});
        QVERIFY(!r);
        QVERIFY(r.mensagem.startsWith(invalido) && r.mensagem.size() > invalido.size());
    }
};

OVINTRA_SUITE(TstDiarios)

} // namespace tst_diarios
#include "tst_diarios.moc"
