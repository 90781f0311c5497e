// What the companion program's company window asks of the data layer besides reading and
// writing a company: its list for the grid, the postal line, the values of a new company. On
// every database kind. OVINTRA_USES_MARIADB
#include "data/administracao/FichaEmpresa.h"
#include "data/ConsultaGrelha.h"
#include "data/ModBD.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_fichaempresa {

using namespace Tivorn;

// Creates a main database on each kind, stores three companies and reads them through the grid's
// query source, checking the order, the shown text and the filters. The postal line and the values
// of a new company are plain calls that touch no database. QTest runs cleanup after every data
// row, so the connections opened for one kind are closed before the next row starts.
class TstFichaEmpresa : public QObject {
    Q_OBJECT
private slots:
    // Also runs after the tests that opened no connection.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The list: code and name in code order, an older version's "Þ" shown as an apostrophe;
    // the grid's filter finds a name by its shown text, whatever its accents and case.
    void lista_data() { testsupport::linhasTiposBD(); }
    void lista()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        // The database has to be created before it can be opened, and bdPrincipal() is asked for
        // its handle only after both.
        OVINTRA_VERIFICA(ModBD::criaBDPrincipal());
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        QSqlDatabase db = ModBD::bdPrincipal();
        // Inserted as 12, 3, 7 and expected as 3, 7, 12, so the order comes from the statement. It
        // is numeric: as text, 12 would come first.
        for (const auto& [cod, nome] : QList<std::pair<int, QString>>{
                 {12, QStringLiteral("Zeta")}, {3, QString::fromUtf8("Casa dÞOliveira")}, {7, QString::fromUtf8("Ávila, Lda")}})
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"),
                            {cod, nome});
        const ConsultaLista c = consultaListaEmpresas();
        ModBD::FonteConsulta fonte(db, c.sql, c.valores);
        fonte.defineChave(c.chave);
        QVERIFY2(fonte.erro().isEmpty(), qPrintable(fonte.erro()));
        QCOMPARE(fonte.colunas().size(), 2);
        // No filter and no order are passed, so the rows come in the statement's own order.
        Grelhas::Bloco b = fonte.bloco(0, 100, {}, {});
        QVERIFY2(b.ok(), qPrintable(b.erro));
        QCOMPARE(int(b.linhas.size()), 3);
        QCOMPARE(b.linhas[0].value(0).toInt(), 3);
        QCOMPARE(b.linhas[0].value(1).toString(), QStringLiteral("Casa d'Oliveira"));
        QCOMPARE(b.linhas[1].value(0).toInt(), 7);
        QCOMPARE(b.linhas[2].value(1).toString(), QStringLiteral("Zeta"));
        // Column 1 is the name, and "avila" has to match the start of "Ávila, Lda".
        b = fonte.bloco(0, 100, {Grelhas::Filtro{1, QStringLiteral("avila"), Grelhas::ModoFiltro::Prefixo}}, {});
        QVERIFY2(b.ok(), qPrintable(b.erro));
        QCOMPARE(int(b.linhas.size()), 1);
        QCOMPARE(b.linhas[0].value(0).toInt(), 7);
        // The stored text is "dÞO", so a filter on the raw column would find nothing; it must work
        // on the text after the replacement.
        b = fonte.bloco(0, 100, {Grelhas::Filtro{1, QStringLiteral("d'o"), Grelhas::ModoFiltro::Contem}}, {});
        QCOMPARE(int(b.linhas.size()), 1);
        QCOMPARE(b.linhas[0].value(0).toInt(), 3);
    }

    // The postal line: both parts of the code, four digits and three, or neither.
    void linhaPostal_data()
    {
        QTest::addColumn<QString>("cp1");
        QTest::addColumn<QString>("cp2");
        QTest::addColumn<QString>("localidade");
        QTest::addColumn<bool>("aceite");
        QTest::addColumn<QVariant>("linha");
        // The spaces around the locality are trimmed before the parts are joined.
        QTest::newRow("whole") << "1000" << "001" << " Lisboa " << true << QVariant(QStringLiteral("1000-001 Lisboa"));
        QTest::newRow("code alone") << "4000" << "123" << "" << true << QVariant(QStringLiteral("4000-123"));
        // Without a code there is neither a hyphen nor a leading space.
        QTest::newRow("locality alone") << "" << "" << "Porto" << true << QVariant(QStringLiteral("Porto"));
        // A blank locality counts as none. The result is accepted but null, not an empty text.
        QTest::newRow("nothing") << "" << "" << " " << true << QVariant();
        QTest::newRow("a letter") << "40A0" << "123" << "Porto" << false << QVariant();
        QTest::newRow("three digits") << "400" << "123" << "Porto" << false << QVariant();
        QTest::newRow("second part missing") << "4000" << "" << "Porto" << false << QVariant();
        // Half a code is refused from either side, even with a locality that would be enough
        // alone.
        QTest::newRow("first part missing") << "" << "123" << "Porto" << false << QVariant();
        QTest::newRow("second part short") << "4000" << "1" << "Porto" << false << QVariant();
        // These are digits to Unicode, and QChar::isDigit accepts them, so the check has to be
        // limited to 0 to 9.
        QTest::newRow("non-latin digits") << QString::fromUtf8("٤٠٠٠") << "123" << "" << false << QVariant();
    }
    void linhaPostal()
    {
        QFETCH(QString, cp1);
        QFETCH(QString, cp2);
        QFETCH(QString, localidade);
        QFETCH(bool, aceite);
        QFETCH(QVariant, linha);
        const ResultadoDe<QVariant> r = Tivorn::linhaPostal(cp1, cp2, localidade);
        QCOMPARE(bool(r), aceite);
        if (aceite) {
            // A null value and an empty text both read as "", so the text comparison alone could
            // not tell them apart.
            QCOMPARE(r->isNull(), linha.isNull());
            QCOMPARE(r->toString(), linha.toString());
        } else {
            // A refusal must name the postal code in its message, whichever part was wrong.
            QVERIFY(r.mensagem.contains(QString::fromUtf8("código postal")));
        }
    }

    void valoresNovaEmpresa()
    {
        const QVariantMap v = Tivorn::valoresNovaEmpresa();
        // A missing key would read as 0, so a value other than 0 also proves that the key is
        // there.
        QCOMPARE(v.value(QStringLiteral("mesfisco")).toInt(), 12);
        QCOMPARE(v.value(QStringLiteral("EmpReg")).toInt(), 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstFichaEmpresa)

} // namespace tst_fichaempresa
#include "tst_fichaempresa.moc"
