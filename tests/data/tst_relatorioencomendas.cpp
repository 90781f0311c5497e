// The order query's reports and the delivery deviations on each database kind, over one set of
// orders (support/EncomendasTeste.h): which order lines each report lists, what each received
// of its deliveries, the footers' sums and averages.
// OVINTRA_USES_MARIADB
#include "data/listagens/ConsultaEncomendas.h"
#include "data/listagens/DesviosEncomendas.h"
#include "platform/relatorios/Documento.h"
#include "support/EmpresaTeste.h"
#include "support/EncomendasTeste.h"
#include "support/ListagensTeste.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_relatorioencomendas {

using namespace Listagens;
using Relatorios::Execucao;
using Relatorios::Seccao;
using Relatorios::TipoSeccao;

QString textoValor(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("-");
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    bool numero = false;
    const double d = v.toDouble(&numero);
    return numero ? QString::number(d) : v.toString();
}

// The fields of every detail row the report prints, joined by "|"; and, when asked, what each
// group footer printed shows.
struct Captura {
    QStringList linhas;
    QStringList rodapes;
    std::shared_ptr<Relatorios::Documento> documento;
};

Captura captura(ResultadoDe<Relatorios::PreparacaoRelatorio> p, const QStringList& campos,
                std::function<QString(Execucao&, Seccao&)> rodape = {})
{
    Captura c;
    if (!p) {
        QTest::qFail(qPrintable(p.mensagem), __FILE__, __LINE__);
        return c;
    }
    auto* fonte = dynamic_cast<Relatorios::FonteSql*>(p->definicao.get());
    if (!fonte) {
        QTest::qFail("no statement source", __FILE__, __LINE__);
        return c;
    }
    fonte->aoFormatar = [&](Execucao& ex, Seccao& s) {
        if (s.tipo == TipoSeccao::Detalhe && s.visivel) {
            QStringList l;
            for (const QString& campo : campos)
                l << textoValor(ex.linha().valor(campo));
            c.linhas << l.join(QLatin1Char('|'));
        } else if (rodape && s.tipo == TipoSeccao::RodapeGrupo && s.visivel) {
            const QString t = rodape(ex, s);
            if (!t.isEmpty())
                c.rodapes << t;
        }
    };
    c.documento = listagensteste::corre(std::move(*p));
    return c;
}

FiltroConsultaEncomendas filtroEncomendas()
{
    FiltroConsultaEncomendas f;
    f.de = QDate(2026, 1, 1);
    f.ate = QDate(2026, 12, 31);
    f.tipoTerceiro = QStringLiteral("CLI");
    f.valorizada = false;
    f.empresa = QStringLiteral("Empresa de teste");
    f.hoje = QDate(2026, 12, 14);
    return f;
}

FiltroDesviosEncomendas filtroDesvios()
{
    FiltroDesviosEncomendas f;
    f.tipoTerceiro = QStringLiteral("CLI");
    f.de = QDate(2026, 1, 1);
    f.ate = QDate(2026, 12, 31);
    f.empresa = QStringLiteral("Empresa de teste");
    f.hoje = QDate(2026, 12, 14);
    return f;
}

// The texts printed after the first occurrence of a caption, up to n of them.
QStringList depoisDe(const QStringList& textos, const QString& rotulo, int n)
{
    const qsizetype i = textos.indexOf(rotulo);
    return i < 0 ? QStringList() : textos.mid(i + 1, n);
}

class TstRelatorioEncomendas : public QObject {
    Q_OBJECT
private slots:
    void parteEntregue_data()
    {
        QTest::addColumn<double>("pedida");
        QTest::addColumn<double>("anteriores");
        QTest::addColumn<bool>("ultima");
        QTest::addColumn<double>("entregue");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("valorParte");
        QTest::newRow("first line up to its order") << 10.0 << 0.0 << false << 13.0 << 26.0 << 10.0 << 20.0;
        QTest::newRow("last line the rest") << 4.0 << 10.0 << true << 13.0 << 26.0 << 3.0 << 6.0;
        QTest::newRow("first line short") << 10.0 << 0.0 << false << 6.0 << 12.0 << 6.0 << 12.0;
        QTest::newRow("nothing left for the last") << 4.0 << 10.0 << true << 6.0 << 12.0 << 0.0 << 0.0;
        QTest::newRow("over-delivery on the last") << 4.0 << 10.0 << true << 20.0 << 40.0 << 10.0 << 20.0;
        QTest::newRow("one line over-delivered") << 2.0 << 0.0 << true << 5.0 << 5.0 << 5.0 << 5.0;
        QTest::newRow("returns stay on the last") << 3.0 << 5.0 << true << -2.0 << -4.0 << -2.0 << -4.0;
        QTest::newRow("returns: nothing on the first") << 5.0 << 0.0 << false << -2.0 << -4.0 << 0.0 << 0.0;
        QTest::newRow("value without quantity on the last") << 5.0 << 0.0 << true << 0.0 << 3.0 << 0.0 << 3.0;
    }
    void parteEntregue()
    {
        QFETCH(double, pedida);
        QFETCH(double, anteriores);
        QFETCH(bool, ultima);
        QFETCH(double, entregue);
        QFETCH(double, valor);
        const EntregaLinha p = Listagens::parteEntregue(pedida, anteriores, ultima, entregue, valor);
        QFETCH(double, quantidade);
        QFETCH(double, valorParte);
        QCOMPARE(p.quantidade, quantidade);
        QCOMPARE(p.valor, valorParte);
    }

    void linhas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("entregues");
        QTest::addColumn<int>("ordenacao");
        QTest::addColumn<int>("listar");
        QTest::addColumn<QString>("doNome");
        QTest::addColumn<QStringList>("esperado");
        for (const QString& t : testsupport::tiposBD()) {
            const auto linha = [&](const char* nome) {
                return &(QTest::newRow(qPrintable(t + QLatin1Char(' ') + QString::fromLatin1(nome))) << t);
            };
            // Pending: the second line of A1 short of what the first left it, the line whose only
            // deliveries are cancelled or a supplier's, the other order type's line that only
            // the delivery without a recorded type reaches; no closed or cancelled order.
            *linha("Não") << false << 0 << 0 << QString()
                          << QStringList{"E1|B2|5|-|Porca|0", "E1|A1|4|3|Parafuso|0", "E1|A1|7|1|Parafuso|0"};
            // Delivered: the first line of A1 in full, the closed order whatever is missing
            // (delivered after the period), the cancelled order delivered in full and marked,
            // the over-delivered line.
            *linha("Sim") << true << 0 << 0 << QString()
                          << QStringList{"E1|A1|10|10|Parafuso|0", "E2|A1|3|1|Parafuso|0", "E4|A1|2|2|Parafuso|1",
                                         "E3|B2|2|5|Porca|0"};
            // Groupings leave out the orders without a salesman, or whose party has no zone.
            *linha("Vendedores") << true << 1 << 0 << QString() << QStringList{"E1|A1|10|10|Parafuso|0"};
            *linha("Zonas") << true << 2 << 0 << QString()
                            << QStringList{"E1|A1|10|10|Parafuso|0", "E2|A1|3|1|Parafuso|0", "E4|A1|2|2|Parafuso|1"};
            // By article: the name shown is the order's party.
            *linha("Artigos") << true << 0 << 2 << QString()
                              << QStringList{"E1|A1|10|10|Alfa Lda|0", "E2|A1|3|1|Alfa Lda|0", "E4|A1|2|2|Alfa Lda|1",
                                             "E3|B2|2|5|O'Brien & Filhos|0"};
            // A name bound holding a quote is a value like any other.
            *linha("Nome com aspa") << true << 0 << 0 << QStringLiteral("O'") << QStringList{"E3|B2|2|5|Porca|0"};
        }
    }
    void linhas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, entregues);
        QFETCH(int, ordenacao);
        QFETCH(int, listar);
        QFETCH(QString, doNome);
        QFETCH(QStringList, esperado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(encomendasteste::prepara(e.bd()));
        FiltroConsultaEncomendas f = filtroEncomendas();
        f.entregues = entregues;
        f.ordenacao = OrdenacaoEncomendas(ordenacao);
        f.listar = ListarEncomendas(listar);
        f.doNome2 = doNome;
        const Captura c = captura(relatorioEncomendas(e.bd(), f),
                                  {"NRDOC_LS", "CODART_LS", "QUANTIDADE_LS", "SomaDeQUANTIDADE_LS", "XNome", "XAnulada"});
        QCOMPARE(c.linhas, esperado);
        QVERIFY(c.documento);
        const QStringList textos = listagensteste::textos(*c.documento);
        QCOMPARE(textos.count(QStringLiteral("Encomenda Anulada")),
                 int(std::count_if(esperado.cbegin(), esperado.cend(), [](const QString& s) { return s.endsWith("|1"); })));
    }

    // The filter as it comes bounds no name: parties named after "z" (binary order) or "Zé"
    // (case-blind order) are listed too.
    void nomesSemLimite_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void nomesSemLimite()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(encomendasteste::prepara(e.bd()));
        const QVariant semData(QMetaType(QMetaType::QDate));
        const encomendasteste::Cab cabs[] = {
            {40, 801, "E40", QDate(2026, 5, 1), "CLI", 5, "Zé Ninguém", 0, semData, 0},
            {41, 801, "E41", QDate(2026, 5, 2), "CLI", 6, "zz Comércio", 0, semData, 0},
        };
        for (const auto& c : cabs) {
            QVERIFY(encomendasteste::cabecalho(e.bd(), c));
            QVERIFY(encomendasteste::linha(e.bd(), {c.chave, 1, "A1", "Parafuso", 1, 2}, c));
        }
        const FiltroConsultaEncomendas f = filtroEncomendas();
        QVERIFY(f.doNome1.isEmpty() && f.aoNome1.isEmpty() && f.doNome2.isEmpty() && f.aoNome2.isEmpty());
        const Captura c = captura(relatorioEncomendas(e.bd(), f), {"NRDOC_LS"});
        QVERIFY2(c.linhas.contains(QStringLiteral("E40")) && c.linhas.contains(QStringLiteral("E41")),
                 qPrintable(c.linhas.join(' ')));
    }

    void valorizada_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void valorizada()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(encomendasteste::prepara(e.bd()));
        FiltroConsultaEncomendas f = filtroEncomendas();
        f.entregues = true;
        f.valorizada = true;
        const QStringList campos{"NRDOC_LS", "XValEnc", "XQtdEnt", "XValEnt", "XQtdPend", "XValPend"};
        const Captura c = captura(relatorioEncomendas(e.bd(), f), campos);
        // E1's first line: 10 at 2 less 10% and 50%; of A1's 13 delivered for 26 it takes 10.
        QCOMPARE(c.linhas, QStringList({"E1|9|10|20|0|-11", "E2|6|1|2|2|4", "E4|8|2|8|0|0", "E3|2|5|5|-3|-3"}));
        QVERIFY(c.documento);
        // Alfa's sub-total: the quantities and values, and no sum of the unit prices (2 + 2 + 4).
        const QStringList textos = listagensteste::textos(*c.documento);
        QCOMPARE(depoisDe(textos, QStringLiteral("Sub-Total:"), 6),
                 QStringList({"15,000", "23,00", "13,000", "30,00", "2,000", "-7,00"}));
        // No first grouping: its footer is the grand total, once.
        QCOMPARE(textos.count(QStringLiteral("Total:")), 1);
        QCOMPARE(depoisDe(textos, QStringLiteral("Total:"), 6),
                 QStringList({"17,000", "25,00", "18,000", "35,00", "-1,000", "-10,00"}));
        QVERIFY(textos.contains(QStringLiteral("(por cliente)")));
        // The values' currency, the company's, named under the period.
        QVERIFY2(textos.contains(QStringLiteral("Encomendas de 01-01-2026 a 31-12-2026 - Entregues: Sim - Valores em EUR")),
                 qPrintable(textos.join(QLatin1Char('|'))));

        // Totals only: no order line printed, the same sums.
        f.soTotais = true;
        const auto doc = listagensteste::corre(relatorioEncomendas(e.bd(), f));
        QVERIFY(doc);
        const QStringList totais = listagensteste::textos(*doc);
        QVERIFY(!totais.contains(QStringLiteral("Parafuso")));
        QCOMPARE(depoisDe(totais, QStringLiteral("Sub-Total:"), 6), depoisDe(textos, QStringLiteral("Sub-Total:"), 6));
        QCOMPARE(depoisDe(totais, QStringLiteral("Total:"), 6), depoisDe(textos, QStringLiteral("Total:"), 6));
    }

    void desvios_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QStringList>("esperado");
        const QStringList pendentes{"E1|Porca|-|-", "E4|Porca|-|-"};
        // Each delivery its own row (F6's two equal lines too), the latest first in an order;
        // a delivery without a promised date has no deviation; the delivery of E2 after the
        // period counts, the order of 2025 does not.
        const QStringList entregues{"E1|Parafuso|12|4", "E1|Parafuso|12|4", "E1|Parafuso|1|-2", "E1|Parafuso|1|-2",
                                    "E1|Parafuso|1|-2", "E2|Parafuso|1|-",  "E4|Parafuso|1|3",  "E4|Parafuso|1|3",
                                    "E3|Porca|5|0"};
        const QStringList todos{"E1|Parafuso|12|4", "E1|Parafuso|12|4", "E1|Parafuso|1|-2", "E1|Parafuso|1|-2",
                                "E1|Porca|-|-",     "E1|Parafuso|1|-2", "E2|Parafuso|1|-",  "E4|Parafuso|1|3",
                                "E4|Parafuso|1|3",  "E4|Porca|-|-",     "E3|Porca|5|0"};
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + " Todos")) << t << 0 << todos;
            QTest::newRow(qPrintable(t + " Pendentes")) << t << 1 << pendentes;
            QTest::newRow(qPrintable(t + " Entregues")) << t << 2 << entregues;
            // Late only: not the early, the on-time, the pending nor the one without a promise.
            QTest::newRow(qPrintable(t + " Só Desvios"))
                << t << 3 << QStringList{"E1|Parafuso|12|4", "E1|Parafuso|12|4", "E4|Parafuso|1|3", "E4|Parafuso|1|3"};
        }
    }
    void desvios()
    {
        QFETCH(QString, tipo);
        QFETCH(int, estado);
        QFETCH(QStringList, esperado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(encomendasteste::prepara(e.bd()));
        FiltroDesviosEncomendas f = filtroDesvios();
        f.estado = EstadoDesvios(estado);
        const Captura c = captura(relatorioDesvios(e.bd(), f), {"NRDOC_LS", "DESIGNACAO_LS", "QUANTIDADE_LS2", "XDias"});
        QCOMPARE(c.linhas, esperado);
    }

    void mediasDesvios_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void mediasDesvios()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(encomendasteste::prepara(e.bd()));
        const auto rodape = [](Execucao& ex, Seccao& s) {
            const bool encomenda = s.nome == QLatin1String("GroupFooter2");
            const QString media = encomenda ? QStringLiteral("FMediaEnc") : QStringLiteral("FMediaTer");
            const Relatorios::Controlo* c = s.controlo(media);
            const QString chave = textoValor(ex.linhaAnterior().valor(encomenda ? "NRDOC_LS" : "CODTER"));
            return chave + QLatin1Char(':')
                   + (c && c->visivel ? QString::number(ex.resumo(media).toDouble(), 'f', 2) : QStringLiteral("-"));
        };
        // Each order its own average over its rows with a deviation (E4: 3, not the party's
        // running 8/7, nor 6/3 with its pending line); none at all for E2.
        FiltroDesviosEncomendas f = filtroDesvios();
        Captura c = captura(relatorioDesvios(e.bd(), f), {"NRDOC_LS"}, rodape);
        QCOMPARE(c.rodapes, QStringList({"E1:1.00", "E1:-2.00", "E2:-", "E4:3.00", "1:1.14", "E3:0.00", "2:0.00"}));

        // By name, from a bound with a quote; one line per order: the order in its footer.
        f.porNome = true;
        f.doNome = QStringLiteral("O'");
        f.detalhe = DetalheDesvios::Encomenda;
        c = captura(relatorioDesvios(e.bd(), f), {"NRDOC_LS"}, rodape);
        QVERIFY(c.linhas.isEmpty());
        QCOMPARE(c.rodapes, QStringList({"E3:0.00", "2:0.00"}));
        QVERIFY(c.documento);
        QCOMPARE(depoisDe(listagensteste::textos(*c.documento), QStringLiteral("ENC"), 3),
                 QStringList({"E3", "Desvio total encomenda", "0"}));

        // One line per party: its name in the footer, no order footers.
        f.porNome = false;
        f.doCodigo = 1;
        f.aoCodigo = 1;
        f.detalhe = DetalheDesvios::Cliente;
        c = captura(relatorioDesvios(e.bd(), f), {"NRDOC_LS"}, rodape);
        QVERIFY(c.linhas.isEmpty());
        QVERIFY(c.documento);
        const QStringList textos = listagensteste::textos(*c.documento);
        QVERIFY(!textos.contains(QStringLiteral("Desvio total encomenda")));
        QCOMPARE(depoisDe(textos, QStringLiteral("Alfa Lda"), 2), QStringList({"1", "1"}));

        // No type chosen: nothing listed, and no failure.
        f.tipoTerceiro.clear();
        f.detalhe = DetalheDesvios::Artigos;
        c = captura(relatorioDesvios(e.bd(), f), {"NRDOC_LS"});
        QVERIFY(c.linhas.isEmpty());
    }
};

OVINTRA_SUITE(TstRelatorioEncomendas)

} // namespace tst_relatorioencomendas
#include "tst_relatorioencomendas.moc"
