// The state of a document header as every list and report judges it, on each database kind: the
// conditions "not cancelled", "cancelled" and "normal" over headers marked 0, 1, 2 and without a
// mark, the mark as read, and the reports that select by it, which must agree on a header
// without a mark (it counts as a normal document wherever a normal one counts).
// OVINTRA_USES_MARIADB
#include "data/DialectoExecucao.h"
#include "data/Dialecto.h"
#include "data/artigos/Artigos.h"
#include "data/documentos/IntegracaoLinhas.h"
#include "data/listagens/AnaliseAbc.h"
#include "data/listagens/AnaliseComprasVendas.h"
#include "data/listagens/DiarioTerceiros.h"
#include "data/regras/EstadoDocumento.h"
#include "support/AnaliseTeste.h"
#include "support/BaseDados.h"
#include "data/EmpresaPorTipo.h"
#include "support/Suites.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>

namespace tst_estadodocumento {

using Regras::EstadoDocumento;

// The marks of the cases: 0, 1, 2 and none.
const QVariant kSemMarca = QVariant(QMetaType::fromType<int>());

// "sem" gives a Null of type int, which can be bound to an integer column. Any other text goes
// through toInt(), where a word that is not a number would turn into 0, so the callers pass just
// "0", "1", "2" and "sem".
QVariant marcaDe(const QString& nome)
{
    if (nome == QLatin1String("sem"))
        return kSemMarca;
    return nome.toInt();
}

// Every row of a statement as text, in order; "<falhou>" when it fails.
QStringList linhasDe(QSqlQuery& q)
{
    // The query must already have run. Values are joined with a bar, and a Null becomes empty
    // text: 7, Null, A reads "7||A". Null and an empty string therefore look the same in the
    // comparison.
    QStringList r;
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i)
            c << q.value(i).toString();
        r << c.join(QLatin1Char('|'));
    }
    return r;
}

// A failed statement gives one entry that starts with "<falhou> " and holds the driver's error,
// while a statement without rows gives an empty list. Callers can thus tell the two apart, and a
// comparison that fails prints the error.
QStringList corre(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!Dialecto::corre(q, sql, valores))
        return {QStringLiteral("<falhou> ") + q.lastError().text()};
    return linhasDe(q);
}

// The same contract as corre(), for statements whose parameters are bound by name from a map, as
// the report queries of Listagens give them.
QStringList correNomeado(QSqlDatabase db, const QString& sql, const QVariantMap& valores)
{
    QSqlQuery q(db);
    if (!Dialecto::correNomeado(q, sql, valores))
        return {QStringLiteral("<falhou> ") + q.lastError().text()};
    return linhasDe(q);
}

// The sale the report cases add and take away: header 20, a line of article A1 with a serial.
bool gravaVenda(QSqlDatabase db, const QVariant& marca)
{
    using testsupport::executa;
    // The line is inserted only if the header went in, and the result is true only when both did.
    // The date, 12 February 2026, lies inside the periods of the report filters below, and type
    // 901, CLI and customer 1 match the filter of the line integration. With other values a report
    // could miss the sale for a reason unrelated to its mark.
    return executa(db,
                   QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                  "NRCLI_S, TOTINC_TD, LIQU_TD, CAMBIO_S, MARCA_S, MOEDA_S, NRVEND_S) "
                                  "VALUES (20, 901, '20', ?, 'CLI', 1, 40, 40, 1, ?, 1, 2)"),
                   {QDate(2026, 2, 12), marca})
           && executa(db,
                      QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, NRDOC_LS, "
                                     "TIPTER_LS, NRCLI_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, DESC2_LS, "
                                     "nserie) VALUES (20, 1, ?, 901, '20', 'CLI', 1, 'A1', 1, 40, 0, 0, 'NS-20')"),
                      {QDate(2026, 2, 12)});
}

// The line goes before the header that it refers to by key 20. Deleting rows that are not there is
// no error in SQL, so this can also be called before the sale has been written.
bool apagaVenda(QSqlDatabase db)
{
    using testsupport::executa;
    return executa(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = 20"))
           && executa(db, QStringLiteral("DELETE FROM vrelcabstk WHERE CHAVE_CABECALHO = 20"));
}

using Relatorio = std::function<QStringList(QSqlDatabase)>;

Listagens::FiltroAnalise filtroAnalise(bool artigos)
{
    // One filter serves both forms of the analysis, which differ only in artigos. hoje is a fixed
    // date, so the result does not change with the day on which the test runs.
    Listagens::FiltroAnalise f;
    f.tipo = QStringLiteral("CLI");
    f.inicio = QDate(2026, 1, 1);
    f.fim = QDate(2026, 5, 31);
    f.moeda = 1;
    f.artigos = artigos;
    f.hoje = QDate(2026, 5, 31);
    return f;
}

// The reports and lists that select headers by their state, each as the rows it reads.
QMap<QString, Relatorio> relatoriosPorEstado()
{
    // The keys serve as row names in relatorios_data() and are looked up again in relatorios(),
    // and two of them are repeated in its list normais, so a renamed report must be changed there
    // too. Each function builds its filter and statement when called, for the connection it is
    // given.
    QMap<QString, Relatorio> r;
    r.insert(QStringLiteral("analise compras vendas, cabecalhos"), [](QSqlDatabase db) {
        const Listagens::Consulta c = Listagens::consultaAnalise(filtroAnalise(false), Dialecto::tipoDe(db));
        return correNomeado(db, c.sql, c.parametros);
    });
    r.insert(QStringLiteral("analise compras vendas, artigos"), [](QSqlDatabase db) {
        const Listagens::Consulta c = Listagens::consultaAnalise(filtroAnalise(true), Dialecto::tipoDe(db));
        return correNomeado(db, c.sql, c.parametros);
    });
    // The year and month select February 2026, the month of the sale written by gravaVenda().
    r.insert(QStringLiteral("analise abc, artigos"), [](QSqlDatabase db) {
        Listagens::FiltroAnaliseArtigos f;
        f.ano = 2026;
        f.mes = 2;
        f.moeda = 1;
        const Listagens::Consulta c = Listagens::consultaAnaliseArtigos(f, Dialecto::tipoDe(db));
        return correNomeado(db, c.sql, c.parametros);
    });
    // The filter keeps its default values. The ordering comes apart from the statement and is
    // appended here, which gives the rows a set order for the comparison.
    r.insert(QStringLiteral("numeros de serie"), [](QSqlDatabase db) {
        const Artigos::Instrucao i = Artigos::consultaSeries(Artigos::FiltroSeries{});
        return corre(db, i.sql + i.ordem, i.valores);
    });
    r.insert(QStringLiteral("diario terceiros, formato externo"), [](QSqlDatabase db) {
        Listagens::FiltroDiarioTerceiros f;
        f.tipoTerceiro = QStringLiteral("CLI");
        f.de = QDate(2026, 1, 1);
        f.ate = QDate(2026, 5, 31);
        f.aoTipo = 9999;
        const Listagens::Consulta c = Listagens::consultaFormatoTerceiros(f);
        return correNomeado(db, c.sql, c.parametros);
    });
    // Type 901, CLI and customer 1 are those of the sale, so only its mark decides whether it is
    // listed.
    r.insert(QStringLiteral("integracao de linhas, documentos abertos"), [](QSqlDatabase db) {
        Integracao::FiltroDocumentos f;
        f.iTipoDoc = 901;
        f.sTipoTer = QStringLiteral("CLI");
        f.lCodTer = 1;
        const Integracao::Lista l = Integracao::documentos(f);
        return corre(db, l.comando.sql, l.comando.valores);
    });
    return r;
}

// empresas is shared by all the cases, and rows written by one stay in the company of that kind
// for the next. The cases keep apart by key and document type: the sale is header 20 of type 901,
// the written mark is header 30 of type 998, and the conditions use headers 40 to 43 of type 999.
// A new case needs numbers of its own.
class TstEstadoDocumento : public QObject {
    Q_OBJECT

    testsupport::EmpresaPorTipo empresas;

private slots:
    // Qt Test calls this once after the last case, so the companies stay open from one row to the
    // next and are closed together here.
    void cleanupTestCase() { empresas.fecha(); }

    // The mark as read: only 1 is cancelled and only 2 closed; Null, 0 and anything else are
    // normal.
    void estadoLido_data()
    {
        QTest::addColumn<QVariant>("marca");
        QTest::addColumn<int>("estado");
        QTest::newRow("0") << QVariant(0) << int(EstadoDocumento::Normal);
        QTest::newRow("1") << QVariant(1) << int(EstadoDocumento::Anulado);
        QTest::newRow("2") << QVariant(2) << int(EstadoDocumento::Fechado);
        // A Null of type int and the invalid QVariant of the next row are different values in Qt,
        // and both must read as no mark.
        QTest::newRow("Null") << kSemMarca << int(EstadoDocumento::Normal);
        QTest::newRow("invalid") << QVariant() << int(EstadoDocumento::Normal);
        QTest::newRow("1 as a real") << QVariant(1.0) << int(EstadoDocumento::Anulado);
        QTest::newRow("1 as text") << QVariant(QStringLiteral(" 1")) << int(EstadoDocumento::Anulado);
        // Converting to a whole number first could turn 1.5 into 1 or 2 and so into a cancelled or
        // closed document. The row requires the value to be compared as it is.
        QTest::newRow("1.5") << QVariant(1.5) << int(EstadoDocumento::Normal);
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << int(EstadoDocumento::Normal);
        QTest::newRow("3") << QVariant(3) << int(EstadoDocumento::Normal);
    }
    void estadoLido()
    {
        QFETCH(QVariant, marca);
        QFETCH(int, estado);
        QCOMPARE(int(Regras::estadoDe(marca)), estado);
        // anulado() must agree with estadoDe() on each mark, so that code asking the short
        // question and code reading the full state never judge a header differently.
        QCOMPARE(Regras::anulado(marca), estado == int(EstadoDocumento::Anulado));
    }

    // The SQL conditions over headers marked 0, 1, 2 and none, with and without an alias.
    void condicoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("chaves");   // the keys of the marks 0, 1, 2, none: 40, 41, 42, 43
        for (const QString& t : testsupport::EmpresaPorTipo::tipos()) {
            // Every condition is tried on the bare column and on one qualified with h, which makes
            // eight rows for each database kind.
            for (const QString& a : {QString(), QStringLiteral("h")}) {
                const QByteArray s = (t + (a.isEmpty() ? QStringLiteral(", no alias") : QStringLiteral(", alias"))).toUtf8();
                // Key 43, the header without a mark, must be among the results. In SQL a plain
                // MARCA_S <> 1 is not true for a Null and would leave that header out.
                QTest::newRow(("not cancelled, " + s).constData())
                    << t << "naoAnulado" << a << QStringList{"40", "42", "43"};
                QTest::newRow(("cancelled, " + s).constData()) << t << "anulado" << a << QStringList{"41"};
                QTest::newRow(("normal, " + s).constData()) << t << "normal" << a << QStringList{"40", "43"};
                QTest::newRow(("closed, " + s).constData()) << t << "fechado" << a << QStringList{"42"};
            }
        }
    }
    void condicoes()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, condicao);
        QFETCH(QString, alias);
        QFETCH(QStringList, chaves);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        // The headers are written once per company and then kept for the other rows. Key 43 is
        // tested because the loop inserts it last, so finding it means the other three are there
        // as well.
        if (testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE CHAVE_CABECALHO = 43")).toInt() == 0) {
            // The position gives the key: mark 0 goes to header 40, 1 to 41, 2 to 42 and the Null
            // to 43. The expected lists in condicoes_data() rest on this order.
            const QVariantList marcas{0, 1, 2, kSemMarca};
            for (int i = 0; i < marcas.size(); ++i)
                OVINTRA_EXECUTA(db,
                                QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                               "MARCA_S) VALUES (?, 999, ?, ?, ?)"),
                                {40 + i, QString::number(40 + i), QDate(2026, 1, 1), marcas.at(i)});
        }
        // A name that matches none of the three falls through to the normal condition, so a
        // misspelt one in the data would test sqlNormal().
        const QString c = condicao == QLatin1String("naoAnulado") ? Regras::sqlNaoAnulado(alias)
                          : condicao == QLatin1String("anulado")  ? Regras::sqlAnulado(alias)
                          : condicao == QLatin1String("fechado")  ? Regras::sqlFechado(alias)
                                                                  : Regras::sqlNormal(alias);
        // The condition follows an AND, which binds tighter than OR, so one that accepts a Null by
        // means of OR must bring its own brackets or it would let in headers of other types. The
        // ORDER BY is needed because the keys are compared as an ordered list.
        const QString sql = QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk%1 WHERE TIPO_DOC_S = 999 AND %2 "
                                           "ORDER BY CHAVE_CABECALHO")
                                .arg(alias.isEmpty() ? QString() : QLatin1Char(' ') + alias, c);
        QCOMPARE(corre(db, sql, {}), chaves);
    }

    // Writing a state through the SET form and reading it back.
    void marcaEscrita_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("estado");
        // The state travels as an int because the column is declared so, and the test casts it
        // back to EstadoDocumento.
        for (const QString& t : testsupport::EmpresaPorTipo::tipos())
            for (EstadoDocumento e : {EstadoDocumento::Normal, EstadoDocumento::Anulado, EstadoDocumento::Fechado})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(t).arg(int(e)))) << t << int(e);
    }
    void marcaEscrita()
    {
        QFETCH(QString, tipo);
        QFETCH(int, estado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        // The three states of a kind run in the same company and reuse header 30, so the one left
        // by the previous row is removed first.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk WHERE CHAVE_CABECALHO = 30"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S) VALUES (30, 998, '30')"));
        // sqlMarca() gives just the assignment; the caller supplies the UPDATE before it and the
        // WHERE after it, with its leading space. Without the WHERE every header in the shared
        // company would change.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ") + Regras::sqlMarca(EstadoDocumento(estado))
                                + QStringLiteral(" WHERE CHAVE_CABECALHO = 30"));
        const QVariant lido = testsupport::valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 30"));
        // The value is checked twice: estadoDe() must read back the state that was written, and
        // the stored number must be the one valorMarca() gives for it.
        QCOMPARE(int(Regras::estadoDe(lido)), estado);
        QCOMPARE(lido.toInt(), Regras::valorMarca(EstadoDocumento(estado)));
    }

    // Every report and list that selects headers by state, over a sale marked 0, 1, 2 and none:
    // whether the sale counts (its rows differ from those without it). A sale without a mark
    // counts as a normal one everywhere.
    void relatorios_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("relatorio");
        QTest::addColumn<QString>("marca");
        QTest::addColumn<bool>("conta");
        // The two reports that take normal documents alone, where a closed sale does not count.
        // The names must equal the keys of relatoriosPorEstado(), otherwise the rows for mark 2
        // would expect the opposite.
        const QStringList normais{QStringLiteral("diario terceiros, formato externo"),
                                  QStringLiteral("integracao de linhas, documentos abertos")};
        for (const QString& t : testsupport::EmpresaPorTipo::tipos())
            for (const QString& r : relatoriosPorEstado().keys())
                for (const QString& m : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("sem")}) {
                    // Marks 0 and none count in all six reports and mark 1 in none. Mark 2 counts
                    // in the four that leave out only cancelled documents: "numeros de serie"
                    // expects true, "diario terceiros, formato externo" false.
                    const bool conta = m == QLatin1String("0") || m == QLatin1String("sem")
                                       || (m == QLatin1String("2") && !normais.contains(r));
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, marca %3").arg(t, r, m))) << t << r << m << conta;
                }
    }
    void relatorios()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, relatorio);
        QFETCH(QString, marca);
        QFETCH(bool, conta);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste& e = empresas.para(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        // The base data is written once per company, and the presence of document type 901 tells
        // that it is already there.
        if (testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 901")).toInt() == 0)
            QVERIFY(analiseteste::preparaAnalise(db));
        // An unknown name would give an empty function, and calling that throws; the names come
        // from the same map, so they are found.
        const Relatorio r = relatoriosPorEstado().value(relatorio);
        // A failed check leaves the function at once, so an earlier row may have left its sale
        // behind. It is removed before the baseline is read, or both readings would include a
        // sale.
        QVERIFY(apagaVenda(db));
        const QStringList sem = r(db);
        // value(0) gives an empty string for an empty list, so a report without rows passes as a
        // valid baseline.
        QVERIFY2(!sem.value(0).startsWith(QLatin1String("<falhou>")), qPrintable(sem.value(0)));
        QVERIFY(gravaVenda(db, marcaDe(marca)));
        const QStringList com = r(db);
        // The sale is taken away before its rows are judged, so a failure in the checks below does
        // not leave it for the next case.
        QVERIFY(apagaVenda(db));
        // Without this check a report that fails only when the sale is present would differ from
        // the baseline and pass as one that counts it.
        QVERIFY2(!com.value(0).startsWith(QLatin1String("<falhou>")), qPrintable(com.value(0)));
        // The whole lists are compared, so a changed total counts as much as a new row. With mark
        // 1, for example, conta is false and the two readings must be equal, row for row and in
        // the same order.
        QCOMPARE(com != sem, conta);
    }
};

OVINTRA_SUITE(TstEstadoDocumento)

} // namespace tst_estadodocumento
#include "tst_estadodocumento.moc"
