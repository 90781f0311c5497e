// A restore whose staging database the MariaDB server cannot make for want of room: a server of
// the suite's own on a small filesystem (testsupport::ServidorDiscoPequeno, mounted by root as
// the test command runs in CI), filled but for a few pages once the company is backed up. The
// staging's tables are refused by the server (its error 1005, the engine's 135 behind it) and the
// restore names the full disk, the company as it was, nothing of the staging left behind.
#include "CopiasTeste.h"

#include "data/administracao/Copias.h"
#include "data/administracao/EscritorCopia.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/ServidorDiscoPequeno.h"
#include "support/Suites.h"

#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace tst_restaurodisco {

class TstRestauroDisco : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ServidorDiscoPequeno> m_servidor;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The test command's login for MariaDB: none in a run on SQLite alone.
        if (qEnvironmentVariableIsEmpty("OVINTRA_TEST_MYSQL_USER"))
            QSKIP("MariaDB was not started for this run");
        m_servidor = std::make_unique<testsupport::ServidorDiscoPequeno>(256);
        if (!m_servidor->erro().isEmpty()) {
            // Only root mounts a filesystem: a developer's run as another user goes without it.
            if (::geteuid() == 0)
                QFAIL(qPrintable(QStringLiteral("the small disk's server: ") + m_servidor->erro()));
            QSKIP(qPrintable(QStringLiteral("no server on a small disk: ") + m_servidor->erro()));
        }
        QVERIFY(m_dir.isValid());
        // The program's own connections go to that server.
        qputenv("OVINTRA_TEST_MYSQL_HOST", "127.0.0.1");
        qputenv("OVINTRA_TEST_MYSQL_PORT", QByteArray::number(m_servidor->porta()));
    }
    void cleanup()
    {
        testsupport::fechaLigacoesPartilhadas();
        if (m_servidor)
            m_servidor->esvazia();
    }
    void cleanupTestCase() { m_servidor.reset(); }

    void discoCheioNoEstagio_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::newRow("números") << false;
        QTest::newRow("guid") << true;
    }
    void discoCheioNoEstagio()
    {
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid, 7);
        QVERIFY(empresa.aberta());
        const auto copia = copiasteste::copiaEmpresaViva(empresa, m_dir.filePath(QStringLiteral("copia-") + QString::number(guid)));
        OVINTRA_VERIFICA(copia);
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        // The restore's guard table, made before the disk fills: the restore meets the full disk
        // at its staging.
        OVINTRA_VERIFICA(Tivorn::garanteTabelaRestauros(empresa.principal()));
        testsupport::fechaLigacoesPartilhadas();
        QVERIFY(m_servidor->enche(32 * 1024));
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, copiasteste::kAdmin});
        m_servidor->esvazia();
        QVERIFY(!r);
        QVERIFY2(r.mensagem.startsWith(Copias::textoCausaCarga(Dialecto::CausaEscrita::DiscoCheio)), qPrintable(r.mensagem));
        QVERIFY2(r.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.mensagem));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);
        QCOMPARE(copiasteste::familias(7), copiasteste::familias(7, QStringLiteral("COD_FAMILIA <> 9001")));
        // No staging database left behind.
        ModBD::LigacaoTemporaria l(QStringLiteral("estagios"));
        ResultadoDe<QSqlDatabase> srv = ModBD::preparaLigacao(l.nome(), QString());
        QVERIFY(srv && srv->open());
        QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%'")), 0);
        *srv = QSqlDatabase();
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRestauroDisco)

} // namespace tst_restaurodisco
#include "tst_restaurodisco.moc"
