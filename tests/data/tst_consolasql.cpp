// The SQL console: a query's rows read-only and in chunks, its columns those of the query; texts
// that merely hold the word SELECT run as statements; the failures of an empty text and of a bad
// statement with the database's number and source; a transaction or a session variable of the
// console never reaching the program's own connection; the administrator-only check.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/administracao/ConsolaSql.h"
#include "data/artigos/OperacoesPrecos.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>

namespace tst_consolasql {

using namespace ConsolaSql;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");

int conta(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

class TstConsolaSql : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Many rows, read a chunk at a time by the grid model, which the user cannot change; a
    // second query replaces the columns.
    void consulta_data() { testsupport::linhasTiposBD(); }
    void consulta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelzon"));
        for (int i = 1; i <= 600; ++i)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (?, ?)"),
                            {i, QStringLiteral("Zona %1").arg(i)});

        Consola consola(empresa.codigo());
        Desfecho d = consola.executa(kAdmin, QStringLiteral("select ZONAS_COD, ZONAS_TER AS Nome from vrelzon order by ZONAS_COD"));
        OVINTRA_VERIFICA(d);
        QVERIFY(d.linhas);
        Grelhas::ModeloConsulta modelo(std::move(d.linhas));
        modelo.recarrega();
        QCOMPARE(modelo.columnCount(), 2);
        QCOMPARE(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(modelo.rowCount(), 256);
        QVERIFY(modelo.canFetchMore({}));
        QVERIFY(!(modelo.flags(modelo.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!modelo.setData(modelo.index(0, 1), QStringLiteral("x")));
        while (modelo.canFetchMore({}))
            modelo.fetchMore({});
        QCOMPARE(modelo.rowCount(), 600);
        QCOMPARE(modelo.valor(599, 1).toString(), QStringLiteral("Zona 600"));

        Desfecho outra = consola.executa(kAdmin, QStringLiteral("SELECT COUNT(*) AS n, 'a' AS b, 'c' AS c FROM vrelzon"));
        OVINTRA_VERIFICA(outra);
        Grelhas::ModeloConsulta segundo(std::move(outra.linhas));
        segundo.recarrega();
        QCOMPARE(segundo.columnCount(), 3);
        QCOMPARE(segundo.valor(0, 0).toInt(), 600);
    }

    // Texts that hold SELECT but return no rows are statements, and run.
    void instrucoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("verifica");
        QTest::addColumn<int>("esperado");
        for (const char* t : {"sqlite", "mariadb"}) {
            const QString tipo = QString::fromLatin1(t);
            QTest::addRow("%s insert select", t)
                << tipo << "INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) SELECT ARZ_COD + 100, ARZ_NOME FROM vrelarm"
                << "SELECT COUNT(*) FROM vrelzon WHERE ZONAS_COD > 100" << 1;
            QTest::addRow("%s update with sub-select", t)
                << tipo << "UPDATE vrelzon SET ZONAS_TER = 'SELECTED' WHERE ZONAS_COD IN (SELECT ARZ_COD FROM vrelarm)"
                << "SELECT COUNT(*) FROM vrelzon WHERE ZONAS_TER = 'SELECTED'" << 1;
            QTest::addRow("%s delete", t) << tipo << "delete from vrelzon" << "SELECT COUNT(*) FROM vrelzon" << 0;
        }
    }
    void instrucoes()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, sql);
        QFETCH(QString, verifica);
        QFETCH(int, esperado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelarm"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelzon"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (1, 'Central')"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Norte'), (2, 'Sul')"));

        Consola consola(empresa.codigo());
        const Desfecho d = consola.executa(kAdmin, sql);
        OVINTRA_VERIFICA(d);
        QVERIFY(!d.linhas);
        QCOMPARE(conta(db, verifica), esperado);
        QCOMPARE(textoSucesso(), QStringLiteral("Comando executado com sucesso!"));
    }

    // An empty text and a bad statement fail; the database's failure carries its number and
    // source, shown as "Erro # n gerado por ...".
    void falhas_data() { testsupport::linhasTiposBD(); }
    void falhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        Consola consola(empresa.codigo());
        for (const QString& vazio : {QString(), QStringLiteral("  \n ")}) {
            const Desfecho d = consola.executa(kAdmin, vazio);
            QVERIFY(!d.ok && !d.recusado());
            QVERIFY(!d.texto().isEmpty());
        }
        const Desfecho d = consola.executa(kAdmin, QStringLiteral("UPDATE tabela_que_nao_existe SET a = 1"));
        QVERIFY(!d.ok && !d.recusado());
        QVERIFY(!d.linhas);
        const QString texto = OperacoesPrecos::textoFalha(d);
        QVERIFY2(texto.startsWith(QStringLiteral("Erro # ")) && texto.contains(QStringLiteral(" gerado por ")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("tabela_que_nao_existe")), qPrintable(texto));
        // The console goes on after a failure.
        OVINTRA_VERIFICA(consola.executa(kAdmin, QStringLiteral("SELECT 1")));
    }

    // What the console's session does stays there: a transaction it begins does not hold the
    // program's writes, and (on the servers) a session variable it sets is not the program's.
    void ligacaoPropria_data() { testsupport::linhasTiposBD(); }
    void ligacaoPropria()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelzon"));
        Consola consola(empresa.codigo());
        OVINTRA_VERIFICA(consola.executa(kAdmin, QStringLiteral("BEGIN")));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (5, 'Centro')"));
        OVINTRA_VERIFICA(consola.executa(kAdmin, QStringLiteral("ROLLBACK")));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelzon")), 1);
        if (tipo == QLatin1String("mariadb")) {
            OVINTRA_VERIFICA(consola.executa(kAdmin, QStringLiteral("SET @consola = 5")));
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT @consola")) && q.next());
            QVERIFY(q.value(0).isNull());
            Desfecho d = consola.executa(kAdmin, QStringLiteral("SELECT @consola"));
            OVINTRA_VERIFICA(d);
            Grelhas::ModeloConsulta m(std::move(d.linhas));
            m.recarrega();
            QCOMPARE(m.valor(0, 0).toInt(), 5);
        }
    }

    // Only the administrator, on every run.
    void soAdministrador()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        Consola consola(empresa.codigo());
        OVINTRA_VERIFICA(consola.executa(kAdmin, QStringLiteral("SELECT 1")));
        const Desfecho d = consola.executa(QStringLiteral("UTIL"), QStringLiteral("DELETE FROM vrelarm"));
        OVINTRA_RECUSA(d, QString::fromUtf8("Esta opção só está disponível para o administrador."));
        QVERIFY(conta(empresa.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelarm")) > 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstConsolaSql)

} // namespace tst_consolasql
#include "tst_consolasql.moc"
