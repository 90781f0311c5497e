// New keys: the program's GUID text, or the highest key plus one read with the end of the
// table locked inside the writing transaction, and an insert that clashes on its key tried
// again with a new key a bounded number of times; the key form a company's own tables have,
// which every desk takes at opening. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"
#include "RecibosTeste.h"

#include "data/Chaves.h"
#include "data/ModBD.h"
#include "data/recibos/Recibos.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoColacao.h"
#include "data/ResultadoBD.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <memory>

namespace tst_chaves {

using namespace testedocs;
using testsupport::executa;

namespace {

const QString kTabela = QStringLiteral("vrelmov");
const QString kColuna = QStringLiteral("MV_NR");

// An insert of a movement with the key given, as the posting writes one.
Resultado insereMovimento(QSqlDatabase db, const QVariant& chave)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_VAL) VALUES (?, ?)"), {chave, 1}))
        return ModBD::falhaDe(q, db);
    return {};
}

} // namespace

class TstChaves : public QObject {
    Q_OBJECT
private slots:
    // The key form belongs to the company: a desk whose configuration file says the other form
    // opens the company in the company's own form, read from its tables, and its saves (an
    // invoice through the save unit, then the receipt that settles it) write every key in that
    // form, with no engine text; the company never holds both. Both kinds, both forms.
    void formaDaEmpresa_data() { testsupport::linhasTiposBDChaves(); }
    void formaDaEmpresa()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        const ResultadoDe<bool> forma = Chaves::chavesGuidDaBase(empresa.bd());
        OVINTRA_VERIFICA(forma);
        QCOMPARE(*forma, guid);
        ModMain::ctx().bUseGUID = !guid;
        OVINTRA_VERIFICA(ModBD::AbreBDEmpresa());
        QCOMPARE(ModMain::ctx().bUseGUID, guid);
        QSqlDatabase db = ModBD::bdEmpresa();
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        // As the desk's windows save: in the working context's key form.
        ModBD::DocumentoAGravar d;
        d.iTipoDoc = testerec::kFactura;
        d.dData = testerec::kData;
        d.bChavesGuid = ModMain::ctx().bUseGUID;
        const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, [&](QSqlDatabase b, const QVariant& chave, const QString& numero) {
            QSqlQuery q(b);
            if (!Dialecto::corre(q,
                                 QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S, TIPTER_S, "
                                                "NRCLI_S, MOEDA_S, CAMBIO_S, TOTINC_TD, LIQU_TD, MARCA_S) "
                                                "VALUES (?, ?, ?, ?, 'CLI', 1, 1, 1, 100, 123, 0)"),
                                 {chave, testerec::kData, testerec::kFactura, numero}))
                return ModBD::falhaDe(q, b);
            return Resultado{};
        });
        QVERIFY2(g, qPrintable(g.texto()));
        const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(itens);
        QCOMPARE(itens->size(), 1);
        Recibos::ReciboAGravar r = testerec::recibo(1, {Recibos::linhaDeItem(itens->first())});
        r.bChavesGuid = ModMain::ctx().bUseGUID;
        const Recibos::ResultadoRecibo rg = Recibos::gravaRecibo(db, QSqlDatabase(), r);
        QVERIFY2(rg, qPrintable(rg.texto()));
        // Every key of the company in its one form.
        const QRegularExpression guidTexto(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        for (const auto& [tabela, coluna] : {std::pair{QStringLiteral("vrelcabstk"), QStringLiteral("CHAVE_CABECALHO")},
                                             std::pair{QStringLiteral("vrelmov"), QStringLiteral("MV_NR")}}) {
            auto q = testsupport::consulta(db, QStringLiteral("SELECT %1 FROM %2").arg(coluna, tabela));
            OVINTRA_VERIFICA(q);
            int n = 0;
            while (q->next()) {
                ++n;
                const QString k = q->value(0).toString();
                bool numero = false;
                k.toLongLong(&numero);
                QVERIFY2(guid ? guidTexto.match(k).hasMatch() : numero, qPrintable(tabela + QLatin1Char(' ') + k));
            }
            QVERIFY(n >= 2);
        }
    }

    // The highest key plus one (1 on an empty table); a GUID text in the one form the key
    // columns hold, never the same twice; names that are not identifiers are refused.
    void nova_data() { testsupport::linhasTiposBD(); }
    void nova()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ResultadoDe<QVariant> k = Chaves::nova(db, kTabela, kColuna, false);
        OVINTRA_VERIFICA(k);
        QCOMPARE(k->toLongLong(), 1LL);
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_VAL) VALUES (41, 1)"));
        k = Chaves::nova(db, kTabela, kColuna, false);
        QCOMPARE(k->toLongLong(), 42LL);
        QVERIFY(!Chaves::nova(db, QStringLiteral("vrelmov; DROP TABLE x"), kColuna, false));
        QVERIFY(!Chaves::nova(db, kTabela, QStringLiteral("MV_NR) FROM vrelmov --"), false));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 1);

        const QString g1 = Chaves::nova(db, kTabela, kColuna, true)->toString();
        const QString g2 = Chaves::novoGuid();
        static const QRegularExpression forma(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        QVERIFY2(forma.match(g1).hasMatch(), qPrintable(g1));
        QVERIFY2(forma.match(g2).hasMatch(), qPrintable(g2));
        QVERIFY(!QUuid::fromString(g1).isNull());
        QVERIFY(g1 != g2);
    }

    // Two desks taking a numeric key at once: the second waits for the first's transaction to
    // end and then takes the key after the one the first stored, never the same.
    void bloqueada_data() { testsupport::linhasTiposBD(); }
    void bloqueada()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_VAL) VALUES (7, 1)"));

        auto primeira = std::make_unique<Dialecto::Transacao>(db);
        QVERIFY(primeira->activa());
        const ResultadoDe<QVariant> k1 = Chaves::nova(db, kTabela, kColuna, false);
        OVINTRA_VERIFICA(k1);
        QCOMPARE(k1->toLongLong(), 8LL);
        OVINTRA_VERIFICA(insereMovimento(db, *k1));

        std::atomic<bool> acabou{false};
        QVariant k2;
        QString erro;
        std::unique_ptr<QThread> segunda(QThread::create([&] {
            testsupport::OutraSecretaria outra(QStringLiteral("segunda_secretaria"));
            {
                QSqlDatabase sdb = outra.bd();
                Dialecto::Transacao t(sdb);
                Resultado r = t.activa() ? Resultado::sucesso() : Resultado::falha(t.erro());
                ResultadoDe<QVariant> k;
                if (r)
                    r = k = Chaves::nova(sdb, kTabela, kColuna, false);
                if (r)
                    r = insereMovimento(sdb, *k);
                if (r && !t.confirma())
                    r = Resultado::falha(t.erro());
                if (r)
                    k2 = *k;
                else
                    erro = r.mensagem;
            }
            acabou = true;
        }));
        segunda->start();
        // The second desk is held while the first has not ended.
        QThread::msleep(500);
        QVERIFY(!acabou);
        QVERIFY(primeira->confirma());
        primeira.reset();
        QVERIFY(segunda->wait(QDeadlineTimer(60000)));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(k2.toLongLong(), 9LL);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(DISTINCT MV_NR) FROM vrelmov")), 3);
    }

    // An insert whose key was stored meanwhile runs again with a new key: the number after it,
    // or another GUID.
    void insereComNovaChave_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(":numero"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral(":guid"))) << t << true;
        }
    }
    void insereComNovaChave()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Dialecto::Transacao t(db);
        QVERIFY(t.activa());
        QVariantList tentadas;
        QVariant chave;
        const Resultado r = Chaves::insereComNovaChave(
            db, kTabela, kColuna, guid,
            [&](const QVariant& k) {
                // Another writer stores the first key before this insert runs.
                if (tentadas.isEmpty())
                    executa(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_VAL) VALUES (?, 2)"), {k});
                tentadas << k;
                return insereMovimento(db, k);
            },
            &chave);
        OVINTRA_VERIFICA(r);
        QCOMPARE(tentadas.size(), 2);
        if (guid)
            QVERIFY(tentadas[0] != tentadas[1]);
        else
            QCOMPARE(tentadas, (QVariantList{1LL, 2LL}));
        QCOMPARE(chave, tentadas[1]);
        QVERIFY(t.confirma());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 2);
    }

    // A clash that does not go away is tried a bounded number of times, each with a key not
    // tried before, and then reported as a key clash; any other failure returns at once.
    void insereLimitado_data() { testsupport::linhasTiposBD(); }
    void insereLimitado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE chaves_teste (k BIGINT NOT NULL PRIMARY KEY, u INT NOT NULL UNIQUE)"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO chaves_teste (k, u) VALUES (1, 7)"));
        QList<qint64> tentadas;
        QVariant chave;
        Resultado r = Chaves::insereComNovaChave(
            db, QStringLiteral("chaves_teste"), QStringLiteral("k"), false,
            [&](const QVariant& k) {
                tentadas << k.toLongLong();
                QSqlQuery q(db);
                if (!ModBD::corre(q, QStringLiteral("INSERT INTO chaves_teste (k, u) VALUES (?, 7)"), {k}))
                    return ModBD::falhaDe(q, db);
                return Resultado::sucesso();
            },
            &chave);
        QVERIFY(!r);
        QVERIFY2(r.chaveDuplicada(), qPrintable(r.mensagem));
        QVERIFY(!r.mensagem.isEmpty());
        QCOMPARE(tentadas.size(), Chaves::kTentativas);
        for (int i = 0; i < tentadas.size(); ++i)
            QCOMPARE(tentadas[i], qint64(2 + i));
        QVERIFY(!chave.isValid());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM chaves_teste")), 1);

        int chamadas = 0;
        r = Chaves::insereComNovaChave(db, QStringLiteral("chaves_teste"), QStringLiteral("k"), false,
                                       [&](const QVariant&) {
                                           ++chamadas;
                                           return Resultado::falha(QStringLiteral("outra falha"));
                                       });
        QVERIFY(!r);
        QCOMPARE(r.mensagem, QStringLiteral("outra falha"));
        QCOMPARE(chamadas, 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstChaves)

} // namespace tst_chaves
#include "tst_chaves.moc"
