// The article statement over a company on each database kind: the worked case (closing of 10 at
// 5.00, purchase of 4 at 6.00, sale of 3), the period's first day, cancelled and closed
// documents, the stock-only option, articles without lines in the period, closings inside the
// period and of several warehouses, transfers with every warehouse, types that are missing.
// OVINTRA_USES_MARIADB
#include "data/listagens/ExtractoArtigos.h"
#include "platform/relatorios/Documento.h"
#include "support/DadosTeste.h"
#include "support/ExtractoTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/PlanoConsulta.h"
#include "support/Suites.h"

#include "data/DialectoExecucao.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace tst_extractoartigos {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using testsupport::executa;

using extractoteste::CabExt;
using extractoteste::preparaExt;

FiltroExtractoArtigos filtroExt()
{
    FiltroExtractoArtigos f;
    f.de = QDate(2026, 3, 1);
    f.ate = QDate(2026, 3, 31);
    f.moedaActiva = 1;
    f.cambioActivo = 1;
    f.nomeArmazem = QStringLiteral("Todos");
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 3, 31);
    return f;
}

// The texts drawn on the line of a text (same top), left to right.
QStringList linhaExt(const Relatorios::Documento& doc, const QString& t, int ocorrencia = 0)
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

class TstExtractoArtigos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void tipos_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }

    // The worked case: closing of 10 at 5.00 the day before the period, purchase of 4 at 6.00 on
    // its first day, sale of 3; a cancelled purchase never counts, a closed one (mark 2) does.
    void casoExemplo_data() { tipos_data(); }
    void casoExemplo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(extractoteste::casoExemplo(db));
        auto doc = corre(relatorioExtractoArtigos(db, filtroExt()));
        QVERIFY(doc);
        const QStringList t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("Extracto desde 01-03-2026 até 31-03-2026")));
        QVERIFY(t.contains(QStringLiteral("(Todos)")));
        QCOMPARE(linhaExt(*doc, QStringLiteral("Existência anterior")), QStringList({"Existência anterior", "10,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("VFA")),
                 QStringList({"01-03-2026", "1", "0", "VFA", "2", "Cliente Um", "4,000", "6,000", "24,00", "14,00", "EUR"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("FAC")),
                 QStringList({"10-03-2026", "1", "0", "FAC", "3", "Cliente Um", "3,000", "8,000", "24,00", "11,00", "EUR"}));
        QVERIFY(!t.contains(QStringLiteral("99,000")));   // cancelled
        QVERIFY(!t.contains(QStringLiteral("EST")));      // the closing is read, not printed
        QCOMPARE(linhaExt(*doc, QStringLiteral("Compras")), QStringList({"Compras", "4,000", "24,00", "4,000", "24,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("Entradas")), QStringList({"Entradas", "4,000", "24,00", "4,000", "24,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("Vendas")), QStringList({"Vendas", "3,000", "24,00", "3,000", "24,00"}));
        QCOMPARE(linhaExt(*doc, QString::fromUtf8("Saídas")), QStringList({"Saídas", "3,000", "24,00", "3,000", "24,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("PMC")), QStringList({"PMC", "5,286", "Existência", "11,000", "58,15"}));
    }

    // Lines between the closing and the period count in the existence before the period and in
    // the accumulated totals, and are not printed; a closing inside the period replaces the
    // existence at the end of its day; two closing lines (two warehouses) add up; with every
    // warehouse a transfer counts 0; an article without lines in the period prints nothing;
    // "stock only" leaves out the order.
    void regras_data() { tipos_data(); }
    void regras()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaExt(db,
                           {{1, 1002, QDate(2026, 1, 31)}, {2, 801, QDate(2026, 2, 10)}, {3, 802, QDate(2026, 3, 2)},
                            {4, 806, QDate(2026, 3, 3), 0, 1, 2}, {5, 1002, QDate(2026, 3, 20)}, {6, 801, QDate(2026, 3, 20)},
                            {7, 808, QDate(2026, 3, 4)}, {8, 801, QDate(2026, 2, 15)}},
                           {{1, "A1", 6, 5}, {1, "A1", 4, 5}, {2, "A1", 5, 10}, {3, "A1", 2, 8}, {4, "A1", 3, 5},
                            {6, "A1", 1, 10}, {5, "A1", 20, 5}, {7, "A1", 9, 1}, {8, "B2", 3, 1}}));
        auto doc = corre(relatorioExtractoArtigos(db, filtroExt()));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        // 6 + 4 at the closing, 5 bought in February: 15 before the period.
        QCOMPARE(linhaExt(*doc, QStringLiteral("Existência anterior")), QStringList({"Existência anterior", "15,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("FAC")).mid(9, 1), QStringList({"13,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("TRF")).mid(9, 1), QStringList({"13,00"}));
        // The purchase of the 20th, then the closing of that day: 20.
        QCOMPARE(linhaExt(*doc, QStringLiteral("VFA")).mid(9, 1), QStringList({"14,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("EST")).mid(9, 1), QStringList({"20,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("Compras")), QStringList({"Compras", "1,000", "10,00", "6,000", "60,00"}));
        QVERIFY(!t.contains(QStringLiteral("ENC")));
        QVERIFY(!t.contains(QStringLiteral("Anilha")));   // B2: no line in the period
        QCOMPARE(linhaExt(*doc, QStringLiteral("PMC")).mid(3), QStringList({"20,000", "100,00"}));

        // Without "stock only" the order counts under the customers' orders.
        FiltroExtractoArtigos f = filtroExt();
        f.soStock = false;
        doc = corre(relatorioExtractoArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaExt(*doc, QStringLiteral("Enc. Clientes")), QStringList({"Enc. Clientes", "0,000", "0,00", "0,000", "0,00"}));
        QVERIFY(textos(*doc).contains(QStringLiteral("ENC")));
        // Warehouse 2: the transfer into it an entry.
        f = filtroExt();
        f.armazem = 2;
        f.nomeArmazem = QStringLiteral("Loja");
        doc = corre(relatorioExtractoArtigos(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("(Loja)")));
        QCOMPARE(linhaExt(*doc, QStringLiteral("Entradas")).mid(1, 1), QStringList({"3,000"}));
        // A code range bound with a quote is a value.
        f = filtroExt();
        f.doCodigo = QStringLiteral("B'");
        doc = corre(relatorioExtractoArtigos(db, f));
        QVERIFY(doc);
        QVERIFY(!textos(*doc).contains(QStringLiteral("Parafuso")));
    }

    // Within an article's day the lines go by their type's letter, not by the type's code: the
    // purchase (801, "C"), the order (808, "N"), then the sale (802, "V"); the order shows the
    // existence after the purchase and before the sale.
    void ordemNoDia_data() { tipos_data(); }
    void ordemNoDia()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaExt(db,
                           {{1, 1002, QDate(2026, 2, 28)}, {2, 802, QDate(2026, 3, 5)}, {3, 808, QDate(2026, 3, 5)},
                            {4, 801, QDate(2026, 3, 5)}},
                           {{1, "A1", 10, 5}, {2, "A1", 3, 8}, {3, "A1", 9, 1}, {4, "A1", 4, 6}}));
        FiltroExtractoArtigos f = filtroExt();
        f.soStock = false;
        auto doc = corre(relatorioExtractoArtigos(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaExt(*doc, QStringLiteral("VFA")).mid(9, 1), QStringList({"14,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("ENC")).mid(9, 1), QStringList({"14,00"}));
        QCOMPARE(linhaExt(*doc, QStringLiteral("FAC")).mid(9, 1), QStringList({"11,00"}));
    }

    // Two documents of one type on one day go by their number as text ("10" before "2"), as the
    // statement orders them on every kind, whatever order their keys and the index give.
    void ordemPeloNumero_data() { tipos_data(); }
    void ordemPeloNumero()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaExt(db, {{1, 1002, QDate(2026, 2, 28)}, {2, 801, QDate(2026, 3, 5)}, {10, 801, QDate(2026, 3, 5)}},
                           {{1, "A1", 10, 5}, {2, "A1", 4, 6}, {10, "A1", 1, 1}}));
        auto doc = corre(relatorioExtractoArtigos(db, filtroExt()));
        QVERIFY(doc);
        const QStringList primeira = linhaExt(*doc, QStringLiteral("VFA")), segunda = linhaExt(*doc, QStringLiteral("VFA"), 1);
        QVERIFY2(primeira.contains(QStringLiteral("10")), qPrintable(primeira.join('|')));
        QCOMPARE(primeira.mid(9, 1), QStringList({"11,00"}));
        QVERIFY2(segunda.contains(QStringLiteral("2")), qPrintable(segunda.join('|')));
        QCOMPARE(segunda.mid(9, 1), QStringList({"15,00"}));
    }

    // By code the statement's order comes from the lines' index by code and date, the code
    // ordered as its range compares it: on SQLite the plan reads that index and sorts only the
    // lines of one article and day, with no index on an expression for the lines' writers to
    // keep; on the servers the index by code and date holds the collation's order.
    void planoPeloIndice_data() { tipos_data(); }
    void planoPeloIndice()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(extractoteste::casoExemplo(db));
        // A few documents of many lines: a server would rather read the documents into a join
        // buffer than by their key, and that loses the lines' order.
        for (int i = 0; i < 300; ++i)
            QVERIFY(extractoteste::executa(
                db,
                QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                               "PRECO_LS, TIPTER_LS, NRCLI_LS, NRDOC_LS, DATA_DOC_LS, TIPO_DOC_LS, ARMAZEM_LS) "
                               "VALUES (2, ?, 'A1', 'A1', 0, 1, 'CLI', 1, '2', ?, 801, 1)"),
                {100 + i, QDate(2026, 3, 1)}));
        const Dialecto::TipoBD t = Dialecto::tipoDe(db);
        const Consulta c = consultaExtractoArtigos(filtroExt(), QDate(2026, 2, 28), t);
        const Dialecto::Posicional p = Dialecto::posicional(c.sql, c.parametros);
        const bool sqlite = t == Dialecto::TipoBD::SQLite;
        QString erro;
        const std::optional<QStringList> lido = testsupport::planoConsulta(db, p.sql, p.valores, erro);
        QVERIFY2(lido, qPrintable(erro));
        const QStringList plano = *lido;
        QVERIFY(!plano.isEmpty());
        if (sqlite) {
            QVERIFY2(plano.join('\n').contains(QStringLiteral("SCAN l USING INDEX vrellinstk_ix_artdata")),
                     qPrintable(plano.join('\n')));
            QVERIFY2(!plano.join('\n').contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY")), qPrintable(plano.join('\n')));
        } else {
            // The lines read over a range of that index, each joined by its key, nothing sorted.
            QVERIFY2(!plano.join('\n').contains(QStringLiteral("filesort"), Qt::CaseInsensitive), qPrintable(plano.join('\n')));
        }
        QVERIFY2(c.sql.contains(QStringLiteral(" ORDER BY l.CODART_LS, l.DATA_DOC_LS, ")), qPrintable(c.sql));
        QVERIFY(!c.sql.contains(QStringLiteral("UPPER(l.CODART_LS")));
        // The statement gives the report's rows as before.
        auto doc = corre(relatorioExtractoArtigos(db, filtroExt()));
        QVERIFY(doc);
        QCOMPARE(linhaExt(*doc, QStringLiteral("Existência anterior")), QStringList({"Existência anterior", "10,00"}));
    }
};

OVINTRA_SUITE(TstExtractoArtigos)

} // namespace tst_extractoartigos
#include "tst_extractoartigos.moc"
