// Restores on a MariaDB Galera cluster of three nodes, started by the test command: two restores
// of one company through two nodes at once, one refused in Portuguese naming the desk that holds
// the company's guard and the other completing; a restore through one node while desks log in
// on another, whose cleanup removes only the staging databases of runs that are gone, completes.
// OVINTRA_USES_GALERA
#include "CopiasTeste.h"

#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

namespace tst_restaurogalera {

namespace {

struct No {
    QString host;
    int porta = 0;
};

QList<No> nos()
{
    QList<No> r;
    for (const QString& s : QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_GALERA_NODES")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype dois = s.lastIndexOf(QLatin1Char(':'));
        r << No{s.left(dois), s.mid(dois + 1).toInt()};
    }
    return r;
}

const QString kAviso = QString::fromUtf8("A empresa 7 está a ser restaurada no posto ");

} // namespace

class TstRestauroGalera : public QObject {
    Q_OBJECT

    QList<No> m_nos;
    QTemporaryDir m_dir;

    // The installation's account, through one node of the cluster.
    Copias::Ambiente ambienteNo(int no) const
    {
        Copias::Ambiente a = copiasteste::ambiente();
        a.conta.servidor = m_nos.at(no).host;
        a.conta.porta = m_nos.at(no).porta;
        return a;
    }

    // Company 7 on the cluster, backed up with family 9001, which is then deleted.
    QString empresaComCopia(testsupport::EmpresaTeste& empresa, const QString& nome)
    {
        const QString pasta = m_dir.filePath(nome);
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        if (!copia || !testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")))
            return {};
        testsupport::fechaLigacoesPartilhadas();
        return copia->arquivo;
    }

    int bases()
    {
        ModBD::LigacaoTemporaria l(QStringLiteral("bases"));
        auto srv = ModBD::preparaLigacao(l.nome(), QString());
        if (!srv || !srv->open())
            return -1;
        return testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%'"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_nos = nos();
        if (m_nos.size() < 3) {
            if (!qgetenv("OVINTRA_TEST_REQUIRE_GALERA").isEmpty())
                QFAIL("the test command promised a Galera cluster, but it is not there");
            QSKIP("no Galera cluster was started for this run (OVINTRA_TEST_GALERA_NODES)");
        }
        // The program's own connections go to the first node.
        qputenv("OVINTRA_TEST_MYSQL_HOST", m_nos.first().host.toLocal8Bit());
        qputenv("OVINTRA_TEST_MYSQL_PORT", QByteArray::number(m_nos.first().porta));
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Two desks restore the same company at once, through two nodes: the guard row meets on one
    // key across the cluster, so one restore completes and the other is refused, naming the
    // desk, with nothing of its own left behind.
    void doisNos()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        const QString arquivo = empresaComCopia(empresa, QStringLiteral("doisnos"));
        QVERIFY(!arquivo.isEmpty());
        Resultado ra, rb;
        const Copias::PedidoRestauro pedido{arquivo, 7, false, copiasteste::kAdmin};
        std::unique_ptr<QThread> a(QThread::create([&] { ra = Copias::restaura(ambienteNo(0), pedido); }));
        std::unique_ptr<QThread> b(QThread::create([&] { rb = Copias::restaura(ambienteNo(1), pedido); }));
        a->start();
        b->start();
        QVERIFY(a->wait(300000) && b->wait(300000));
        QVERIFY2(ra.ok != rb.ok, qPrintable(ra.mensagem + QLatin1Char('\n') + rb.mensagem));
        const Resultado& recusado = ra.ok ? rb : ra;
        QVERIFY2(recusado.recusado() && recusado.mensagem.startsWith(kAviso), qPrintable(recusado.mensagem));
        QVERIFY(recusado.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(bases(), 0);
        // And once the first is done, the next restore runs, through the third node.
        OVINTRA_VERIFICA(Copias::restaura(ambienteNo(2), pedido));
        // The first node applies the third's drops of its staging databases in their turn.
        QTRY_COMPARE_WITH_TIMEOUT(bases(), 0, 30000);
    }

    // A restore through one node while desks log in through another: each login's cleanup
    // leaves the staging database of the restore at work alone, and the restore completes.
    void loginDurante()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), false, 7);
        QVERIFY(empresa.aberta());
        const QString arquivo = empresaComCopia(empresa, QStringLiteral("login"));
        QVERIFY(!arquivo.isEmpty());
        std::atomic<bool> fim{false};
        std::atomic<int> limpezas{0};
        QStringList falhas;
        std::unique_ptr<QThread> logins(QThread::create([&] {
            while (!fim) {
                const Resultado r = Copias::limpaRestos(ambienteNo(1));
                if (!r)
                    falhas << r.mensagem;
                ++limpezas;
                QThread::msleep(20);
            }
        }));
        logins->start();
        const Resultado r = Copias::restaura(ambienteNo(0), {arquivo, 7, false, copiasteste::kAdmin});
        fim = true;
        QVERIFY(logins->wait(60000));
        OVINTRA_VERIFICA(r);
        QVERIFY(limpezas > 0);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(QLatin1Char('\n'))));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(bases(), 0);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRestauroGalera)

} // namespace tst_restaurogalera
#include "tst_restaurogalera.moc"
