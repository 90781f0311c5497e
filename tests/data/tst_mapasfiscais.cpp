// The tax maps over a company on each database kind. The recapitulative map: the minimum
// (500.00 and -500.00 left off, 500.01 and -500.01 listed, a negative minimum listing every
// third party with a counted movement, the minimum rounded to cents), the period from 1 January
// to the working date, the document types marked for the map only (a bill type and a manual
// type marked "N" left out), Null sides and values, the final total over hidden third parties,
// deactivated third parties, the code range with and without bounds, the orders by name and
// taxpayer number keeping one line per third party, the detailed layout. The withholding map:
// only cash sales and receipts with an amount withheld, cancelled documents left out, the
// default working-month range, an inverted range, one line per third party of a shared name.
// OVINTRA_USES_MARIADB
#include "data/DialectoExecucao.h"
#include "data/listagens/MapasFiscais.h"
#include "platform/relatorios/Documento.h"
#include "support/ContasTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/MapasTeste.h"
#include "support/PlanoConsulta.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QRegularExpression>
#include <QTest>

namespace tst_mapasfiscais {

using namespace Listagens;
using testsupport::executa;
using namespace mapasteste;

FiltroMapaRecapitulativo filtroRec()
{
    FiltroMapaRecapitulativo f;
    f.tipo = QStringLiteral("CLI");
    f.nomeTipo = QStringLiteral("Clientes");
    f.doCodigo = 0;
    f.aoCodigo = 999999;
    f.trabalho = QDate(2026, 3, 15);
    f.empresa = QStringLiteral("Empresa Teste");
    return f;
}

FiltroMapaRetencoes filtroRet()
{
    FiltroMapaRetencoes f;
    f.tipo = QStringLiteral("CLI");
    f.nomeTipo = QStringLiteral("Clientes");
    f.doCodigo = 0;
    f.aoCodigo = 999999999;
    const PeriodoMapa p = periodoMapaRetencoes(QDate(2026, 5, 17));
    f.de = p.inicio;
    f.ate = p.fim;
    f.empresa = QStringLiteral("Empresa Teste");
    return f;
}

bool eValor(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9.]+,[0-9]{2}$"));
    return re.match(t).hasMatch();
}

const QStringList kNomes = {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama"),
                            QStringLiteral("Delta"), QStringLiteral("Epsilon"), QStringLiteral("Fornecedor")};

// The third parties' lines, "code name amount", in print order.
QStringList linhasMapa(const QStringList& t)
{
    QStringList r;
    for (int i = 1; i < t.size(); ++i) {
        bool codigo = false;
        t.at(i - 1).toInt(&codigo);
        if (!codigo || !kNomes.contains(t.at(i)))
            continue;
        for (int j = i + 1; j < qMin(i + 3, int(t.size())); ++j)
            if (eValor(t.at(j))) {
                r << QStringList{t.at(i - 1), t.at(i), t.at(j)}.join(QLatin1Char(' '));
                break;
            }
    }
    return r;
}

// The final total: the last amount drawn.
QString totalMapa(const QStringList& t)
{
    for (qsizetype i = t.size() - 1; i >= 0; --i)
        if (eValor(t.at(i)))
            return t.at(i);
    return QStringLiteral("(none)");
}

// Juliet, a dollar customer, and its invoice 201 of 123,00 USD issued at 1,2 (102,50 EUR), posted
// as the save posts it, then paid in parts by receipts (and a settlement) issued at other rates:
// each part settles its share of the invoice at the invoice's rate, and converted on its own it
// rounds a third of a cent or more away. In "a settlement", a credit note of 41,00 USD at 1,1 is
// settled against the invoice's last 41,00 by a settlement document.
enum class Pagamento { DoisRecibos, TresRecibos, SeteRecibos, Liquidacao };

bool pagaEmPartes(QSqlDatabase db, bool guid, Pagamento p)
{
    using contasteste::Mov;
    const QString cli = QStringLiteral("CLI");
    const QDate dia(2026, 2, 2);
    const QString ft = QStringLiteral("201");
    const QString nc = QStringLiteral("202");
    constexpr int kFt = 1001, kNc = 1003, kRc = 1007, kLq = 1030;
    if (!executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) VALUES (3, 'USD', 1.1, 2)"))
        || !executa(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME, DESCR_MR) VALUES (?, 'LQ', ?, 'S')"),
                    {kLq, QString::fromUtf8("Liquidação")})
        || !contasteste::gravaParte(db, {cli, 20, QStringLiteral("Juliet Inc"), 3})
        || !executa(db,
                    QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, NRCLI_S, "
                                   "MARCA_S, MOEDA_S, CAMBIO_S, LIQU_TD) VALUES (?, 1, ?, ?, 'CLI', 20, 0, 3, 1.2, 123), "
                                   "(?, 3, ?, ?, 'CLI', 20, 0, 3, 1.1, 41)"),
                    {testsupport::chaveTeste(201, guid), ft, dia, testsupport::chaveTeste(202, guid), nc, dia.addDays(3)}))
        return false;
    QList<Mov> movs{{1, cli, 20, dia, kFt, ft, 0, 123.0}};
    int nr = 1;
    const auto recibos = [&](const QList<double>& valores, bool mesmoDia) {
        int i = 0;
        for (const double v : valores) {
            const QDate d = dia.addDays(mesmoDia ? 7 : 7 + i++);
            movs << Mov{++nr, cli, 20, d, kRc, QStringLiteral("R %1").arg(nr), 1, v, {}, kFt, ft, dia};
        }
    };
    switch (p) {
    case Pagamento::DoisRecibos:
        recibos({41.01, 81.99}, false);
        break;
    case Pagamento::TresRecibos:
        recibos({41.0, 41.0, 41.0}, false);
        break;
    case Pagamento::SeteRecibos:
        // All on one day: the order they were stored in tells them apart.
        recibos({17.57, 17.57, 17.57, 17.57, 17.57, 17.57, 17.58}, true);
        break;
    case Pagamento::Liquidacao:
        movs << Mov{++nr, cli, 20, dia.addDays(3), kNc, nc, 1, 41.0};
        recibos({41.0, 41.0}, false);
        movs << Mov{++nr, cli, 20, QDate(2026, 3, 1), kLq, QStringLiteral("LQ 1"), 1, 41.0, {}, kFt, ft, dia}
             << Mov{++nr, cli, 20, QDate(2026, 3, 1), kLq, QStringLiteral("LQ 1"), 0, 41.0, {}, kNc, nc, dia.addDays(3)};
        break;
    }
    for (const Mov& m : std::as_const(movs))
        if (!contasteste::insere(db, m, guid))
            return false;
    return true;
}

class TstMapasFiscais : public QObject {
    Q_OBJECT
private slots:
    void periodos()
    {
        QCOMPARE(periodoMapaRecapitulativo(QDate(2026, 3, 15)).inicio, QDate(2026, 1, 1));
        QCOMPARE(periodoMapaRecapitulativo(QDate(2026, 3, 15)).fim, QDate(2026, 3, 15));
        QCOMPARE(periodoMapaRecapitulativo(QDate(2026, 1, 1)).inicio, QDate(2026, 1, 1));
        QCOMPARE(periodoMapaRetencoes(QDate(2026, 5, 17)).inicio, QDate(2026, 5, 1));
        QCOMPARE(periodoMapaRetencoes(QDate(2026, 5, 17)).fim, QDate(2026, 5, 17));
    }

    void valorAssinado_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QVariant>("lado");
        QTest::addColumn<double>("esperado");
        QTest::newRow("debit") << QVariant(12.5) << QVariant(0) << 12.5;
        QTest::newRow("credit") << QVariant(12.5) << QVariant(1) << -12.5;
        QTest::newRow("Null side: a debit") << QVariant(12.5) << QVariant() << 12.5;
        QTest::newRow("Null value") << QVariant() << QVariant(1) << 0.0;
        QTest::newRow("side as text") << QVariant(QStringLiteral("7.25")) << QVariant(QStringLiteral("1")) << -7.25;
    }
    void valorAssinado()
    {
        QFETCH(QVariant, valor);
        QFETCH(QVariant, lado);
        QFETCH(double, esperado);
        QCOMPARE(valorAssinadoMapa(valor, lado), esperado);
    }

    // Every value a parameter; an empty code box is no bound; the code ends the order.
    void instrucoes()
    {
        FiltroMapaRecapitulativo f = filtroRec();
        f.tipo = QStringLiteral("CLI' OR 'a'='a");
        f.doCodigo.reset();
        f.ordem = OrdemMapa::Nome;
        const Consulta c = consultaMapaRecapitulativo(f, Dialecto::TipoBD::SQLite);
        QVERIFY(!c.sql.contains(QStringLiteral("CLI'")));
        QVERIFY(!c.sql.contains(QStringLiteral(":doCodigo")));
        QVERIFY(c.sql.contains(QStringLiteral("t.CODTER <= :aoCodigo")));
        QVERIFY(c.sql.endsWith(QStringLiteral("ORDER BY t.NOMETER, t.CODTER, m.MV_DATA, m.MV_CDL, m.MV_DO")));
        QCOMPARE(c.parametros.value(QStringLiteral("tipo")).toString(), f.tipo);
        QCOMPARE(c.parametros.value(QStringLiteral("inicio")).toDate(), QDate(2026, 1, 1));

        FiltroMapaRetencoes r = filtroRet();
        r.aoCodigo.reset();
        r.ordem = OrdemMapa::Contribuinte;
        const Consulta d = consultaMapaRetencoes(r);
        QVERIFY(!d.sql.contains(QStringLiteral(":aoCodigo")));
        QVERIFY(d.sql.endsWith(
            QStringLiteral("ORDER BY t.CONTRTER, t.CODTER, c.DATA_DOC_S, c.TIPO_DOC_S, c.NRDOC_S")));
    }

    // Each movement finds its document and the document of the item it settles by the headers'
    // index by type and number, a row or a few, never by the index by type and date, which would
    // read a whole day's documents for every movement. On SQLite, whose plan follows the
    // statement (a server's follows its statistics).
    void plano()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaMovimentosMapa(db));
        const Consulta c = consultaMapaRecapitulativo(filtroRec(), Dialecto::tipoDe(db));
        const Dialecto::Posicional p = Dialecto::posicional(c.sql, c.parametros);
        QString erro;
        const std::optional<QStringList> plano = testsupport::planoConsulta(db, p.sql, p.valores, erro);
        QVERIFY2(plano, qPrintable(erro));
        const QString texto = plano->join(QLatin1Char('\n'));
        QVERIFY2(!texto.contains(QStringLiteral("ix_tipodata")), qPrintable(texto));
        for (const char* h : {"SEARCH h USING INDEX", "SEARCH hi USING INDEX"})
            QVERIFY2(texto.contains(QString::fromLatin1(h)), qPrintable(texto));
        QCOMPARE(texto.count(QStringLiteral("(TIPO_DOC_S=? AND NRDOC_S=?)")), 2);
    }

    void recusas()
    {
        FiltroMapaRecapitulativo f = filtroRec();
        f.trabalho = QDate();
        QVERIFY(!relatorioMapaRecapitulativo(QSqlDatabase(), f));
        FiltroMapaRetencoes r = filtroRet();
        r.de = QDate();
        QVERIFY(!relatorioMapaRetencoes(QSqlDatabase(), r));
    }

    void recapitulativo_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void recapitulativo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaMovimentosMapa(db));

        struct Caso {
            const char* nome;
            double minimo;
            OrdemMapa ordem;
            std::optional<qint64> de, ate;
            QDate trabalho;
            const char* tipo;
            QStringList linhas;
            const char* total;
        };
        const QDate dia(2026, 3, 15);
        const auto todos = std::optional<qint64>();
        const Caso casos[] = {
            // Credit balances too; a third party netting to 0 is left off; the deactivated one
            // counts.
            {"minimum 0", 0, OrdemMapa::Codigo, 0, 999999, dia, "CLI",
             {"1 Alfa 500,00", "2 Beta -500,01", "3 Gama 500,01", "4 Beta -500,00", "5 Delta 50,00"}, "50,00"},
            // 500.00 and -500.00 left off, 500.01 and -500.01 listed; the total keeps them all.
            {"minimum 500", 500, OrdemMapa::Codigo, 0, 999999, dia, "CLI", {"2 Beta -500,01", "3 Gama 500,01"}, "50,00"},
            // The minimum is rounded to cents first.
            {"minimum 499.999", 499.999, OrdemMapa::Codigo, 0, 999999, dia, "CLI",
             {"2 Beta -500,01", "3 Gama 500,01"}, "50,00"},
            {"negative minimum", -0.01, OrdemMapa::Codigo, todos, todos, dia, "CLI",
             {"1 Alfa 500,00", "2 Beta -500,01", "3 Gama 500,01", "4 Beta -500,00", "5 Delta 50,00",
              "6 Epsilon 0,00"},
             "50,00"},
            {"codes 2 to 4", 0, OrdemMapa::Codigo, 2, 4, dia, "CLI",
             {"2 Beta -500,01", "3 Gama 500,01", "4 Beta -500,00"}, "-500,00"},
            {"from code 5, no last code", 0, OrdemMapa::Codigo, 5, todos, dia, "CLI", {"5 Delta 50,00"}, "50,00"},
            // Two customers of one name: one line each, whatever the dates of their movements.
            {"by name", 0, OrdemMapa::Nome, 0, 999999, dia, "CLI",
             {"1 Alfa 500,00", "2 Beta -500,01", "4 Beta -500,00", "5 Delta 50,00", "3 Gama 500,01"}, "50,00"},
            // No taxpayer number first, one line for each of the two.
            {"by taxpayer number", 0, OrdemMapa::Contribuinte, 0, 999999, dia, "CLI",
             {"4 Beta -500,00", "5 Delta 50,00", "2 Beta -500,01", "3 Gama 500,01", "1 Alfa 500,00"}, "50,00"},
            // 1 January: that day alone.
            {"1 January", 0, OrdemMapa::Codigo, 0, 999999, QDate(2026, 1, 1), "CLI", {"1 Alfa 600,00"}, "600,00"},
            {"suppliers", 0, OrdemMapa::Codigo, 0, 999999, dia, "FOR", {"1 Fornecedor -200,00"}, "-200,00"},
        };
        for (const Caso& c : casos) {
            FiltroMapaRecapitulativo f = filtroRec();
            f.minimo = c.minimo;
            f.ordem = c.ordem;
            f.doCodigo = c.de;
            f.aoCodigo = c.ate;
            f.trabalho = c.trabalho;
            f.tipo = QString::fromLatin1(c.tipo);
            const auto doc = listagensteste::corre(relatorioMapaRecapitulativo(db, f));
            QVERIFY2(doc, c.nome);
            const QStringList t = listagensteste::textos(*doc);
            QVERIFY2(t.contains(QStringLiteral("Mapa Recapitulativo de Clientes")), c.nome);
            QVERIFY2(t.contains(QStringLiteral("De Empresa Teste")), c.nome);
            QCOMPARE(linhasMapa(t), c.linhas);
            QCOMPARE(totalMapa(t), QString::fromLatin1(c.total));
            // Not detailed: no movement prints.
            QVERIFY2(!t.contains(QStringLiteral("FT 1")), c.nome);
        }

        // Detailed: every counted movement, those of a hidden line too, a Null value as 0.00;
        // the movements that do not count never print.
        FiltroMapaRecapitulativo f = filtroRec();
        f.minimo = 500;
        f.detalhado = true;
        const auto doc = listagensteste::corre(relatorioMapaRecapitulativo(db, f));
        QVERIFY(doc);
        const QStringList t = listagensteste::textos(*doc);
        const QStringList alfa = {QStringLiteral("01-01-2026"), QStringLiteral("FT"), QStringLiteral("FT 1"),
                                  QStringLiteral("600,00")};
        const qsizetype i = t.indexOf(QStringLiteral("FT 1"));
        QVERIFY(i > 1 && i + 1 < t.size());
        QCOMPARE(t.mid(i - 2, 4), alfa);
        const qsizetype nulo = t.indexOf(QStringLiteral("FT 5"));
        QVERIFY(nulo > 0);
        QCOMPARE(t.at(nulo + 1), QStringLiteral("0,00"));
        QCOMPARE(t.at(t.indexOf(QStringLiteral("FT 4")) + 1), QStringLiteral("50,00"));
        for (const char* fora : {"L 1", "SI 1", "FT 6", "FT 7", "NCF 1"})
            QVERIFY2(!t.contains(QString::fromLatin1(fora)), fora);
        QCOMPARE(linhasMapa(t), (QStringList{"2 Beta -500,01", "3 Gama 500,01"}));
        QCOMPARE(totalMapa(t), QStringLiteral("50,00"));

        // Marking the bill type for the map makes its movement count.
        QVERIFY(executa(db, QStringLiteral("UPDATE vreldoccco SET DESCR_MR = 'S' WHERE DESCR_COD = 9001")));
        FiltroMapaRecapitulativo g = filtroRec();
        g.doCodigo = 5;
        const auto marcado = listagensteste::corre(relatorioMapaRecapitulativo(db, g));
        QVERIFY(marcado);
        QCOMPARE(linhasMapa(listagensteste::textos(*marcado)), QStringList{QStringLiteral("5 Delta 1050,00")});
    }

    // A customer who owes nothing declares 0, whatever the number of parts it paid in: the
    // movement that completes the invoice declares what is left of it after the earlier parts'
    // declarations. One invoice at 1,2 paid by 2, 3 and 7 receipts at 1,1, and by receipts and a
    // settlement against a credit note; on each kind and key form.
    void pagoEmPartes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("pagamento");
        const char* nomes[] = {"2 receipts", "3 receipts", "7 receipts", "a settlement"};
        for (const QString& t : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (int p = 0; p < 4; ++p)
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: %3").arg(t, guid ? QStringLiteral("/guid") : QString(),
                                                                             QString::fromLatin1(nomes[p]))))
                        << t << guid << p;
    }
    void pagoEmPartes()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, pagamento);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo, guid);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(pagaEmPartes(db, guid, Pagamento(pagamento)));
        FiltroMapaRecapitulativo f = filtroRec();
        f.trabalho = QDate(2026, 3, 31);
        f.minimo = -0.01;
        f.doCodigo = f.aoCodigo = 20;
        f.detalhado = true;
        const auto doc = listagensteste::corre(relatorioMapaRecapitulativo(db, f));
        QVERIFY(doc);
        const QStringList t = listagensteste::textos(*doc);
        QVERIFY2(t.contains(QStringLiteral("Juliet Inc")), qPrintable(t.join(QLatin1Char('|'))));
        QVERIFY2(totalMapa(t) == QStringLiteral("0,00"), qPrintable(t.join(QLatin1Char('|'))));
        // The invoice declares what it was issued at.
        const qsizetype ft = t.indexOf(QStringLiteral("201"));
        QVERIFY(ft > 0 && ft + 1 < t.size());
        QCOMPARE(t.at(ft + 1), QStringLiteral("102,50"));
    }

    void retencoes_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void retencoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaDocumentosRetencao(db));

        struct Caso {
            const char* nome;
            OrdemMapa ordem;
            QDate de, ate;
            QStringList linhas;
            const char* total;
        };
        const QDate de(2026, 5, 1), ate(2026, 5, 17);
        const Caso casos[] = {
            // Cash sales and receipts with an amount withheld, a closed one too; never a
            // cancelled one, an invoice, a note or a delivery note.
            {"working month", OrdemMapa::Codigo, de, ate, {"1 Alfa 15,50", "2 Beta 21,00", "4 Beta 3,00"}, "39,50"},
            {"by name", OrdemMapa::Nome, de, ate, {"1 Alfa 15,50", "2 Beta 21,00", "4 Beta 3,00"}, "39,50"},
            {"by taxpayer number", OrdemMapa::Contribuinte, de, ate,
             {"4 Beta 3,00", "2 Beta 21,00", "1 Alfa 15,50"}, "39,50"},
            {"whole year", OrdemMapa::Codigo, QDate(2026, 1, 1), QDate(2026, 12, 31),
             {"1 Alfa 30,50", "2 Beta 21,00", "4 Beta 3,00"}, "54,50"},
            {"inverted range", OrdemMapa::Codigo, ate, de, {}, "0,00"},
        };
        for (const Caso& c : casos) {
            FiltroMapaRetencoes f = filtroRet();
            f.ordem = c.ordem;
            f.de = c.de;
            f.ate = c.ate;
            const auto doc = listagensteste::corre(relatorioMapaRetencoes(db, f));
            QVERIFY2(doc, c.nome);
            const QStringList t = listagensteste::textos(*doc);
            QVERIFY2(t.contains(QString::fromUtf8("Mapa Retenções IRS de Clientes")), c.nome);
            QCOMPARE(linhasMapa(t), c.linhas);
            const qsizetype total = t.indexOf(QStringLiteral("TOTAL  "));
            QVERIFY2(total >= 0 && total + 1 < t.size(), c.nome);
            QCOMPARE(t.at(total + 1), QString::fromLatin1(c.total));
        }

        // Detailed: one line per counted document above its third party's line.
        FiltroMapaRetencoes f = filtroRet();
        f.detalhado = true;
        const auto doc = listagensteste::corre(relatorioMapaRetencoes(db, f));
        QVERIFY(doc);
        const QStringList t = listagensteste::textos(*doc);
        const qsizetype vd = t.indexOf(QStringLiteral("VD 1"));
        QVERIFY(vd > 1);
        QCOMPARE(t.mid(vd - 2, 4), (QStringList{"02-05-2026", "VD", "VD 1", "10,00"}));
        QVERIFY(vd < t.indexOf(QStringLiteral("Alfa")));
        for (const char* fora : {"RC 2", "RC 3", "RC 4", "RC 6", "FT 1", "ND 1", "NC 1", "GR 1"})
            QVERIFY2(!t.contains(QString::fromLatin1(fora)), fora);
        QVERIFY(t.contains(QStringLiteral("VD 2")));
    }
};

OVINTRA_SUITE(TstMapasFiscais)

} // namespace tst_mapasfiscais
#include "tst_mapasfiscais.moc"
