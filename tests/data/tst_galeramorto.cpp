// The first node of the test cluster killed at a stock closing's COMMIT, round after round, on a
// company of number keys and on one of GUID keys (testegalera::noMortoNoEncerramento): closing
// and date stored together or not at all on every node, the desk told which. A suite of its own:
// each round starts the killed node again, which rejoins with a whole copy of the others, and the
// rounds take minutes.
// OVINTRA_USES_GALERA
#include "EncerramentoGaleraTeste.h"

#include "support/Suites.h"

namespace tst_galeramorto {

class TstGaleraMorto : public QObject {
    Q_OBJECT

private:
    QList<testsupport::galera::No> m_nos;

private slots:
    void initTestCase()
    {
        OVINTRA_NOS_GALERA(m_nos, 3);
    }

    void noMortoNoEncerramento_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::newRow("números") << false;
        QTest::newRow("guid") << true;
    }
    void noMortoNoEncerramento()
    {
        QFETCH(bool, guid);
        testegalera::noMortoNoEncerramento(m_nos, guid);
    }

    void cleanupTestCase()
    {
        if (m_nos.isEmpty())
            return;
        const QString adm = QStringLiteral("galera_limpeza_morto");
        {
            QSqlDatabase db = testsupport::galera::liga(m_nos.first(), adm, QString());
            testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + testegalera::kBase);
            testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + testegalera::kBasePrincipal);
        }
        testsupport::galera::remove(adm);
    }
};

OVINTRA_PRAZOS(900, 2400)
OVINTRA_SUITE_SEM_JANELAS(TstGaleraMorto)

} // namespace tst_galeramorto
#include "tst_galeramorto.moc"
