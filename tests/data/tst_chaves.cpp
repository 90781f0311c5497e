// New keys: the program's GUID text, or a number, on MariaDB a header's and a movement's from the
// server's counter of the table, which holds no desk back, elsewhere the highest key plus one
// read with the end of the table locked inside the writing transaction, and an insert that
// clashes on its key tried again with a new key a bounded number of times; the key form a
// company's own tables have, which every desk takes at opening. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"
#include "RecibosTeste.h"

#include "data/Actualizacao.h"
#include "data/Chaves.h"
#include "data/DialectoDdl.h"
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

    // Two desks taking a numeric key at once, the first holding its transaction open with the key
    // stored. Where the key is the highest plus one (SQLite, whose write transaction holds the
    // file; a server's table without a counter of keys) the second waits for the first's end and
    // then takes the key after it. On MariaDB a movement's and a header's key come from the
    // server's counter: the second desk, taking one, or saving another customer's invoice with its
    // posting, ends while the first still holds its transaction, with keys of its own above every
    // key the table held. Never the same key twice.
    void doisPostos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<bool>("factura");
        QTest::addColumn<bool>("espera");
        QTest::newRow("sqlite/movimento") << QStringLiteral("sqlite") << kTabela << false << true;
        QTest::newRow("mariadb/movimento") << QStringLiteral("mariadb") << kTabela << false << false;
        QTest::newRow("mariadb/cabeçalho") << QStringLiteral("mariadb") << QStringLiteral("vrelcabstk") << false << false;
        QTest::newRow("mariadb/factura de outro cliente") << QStringLiteral("mariadb") << kTabela << true << false;
        QTest::newRow("mariadb/tabela sem contador") << QStringLiteral("mariadb") << QStringLiteral("chaves_teste") << false << true;
    }
    void doisPostos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tabela);
        QFETCH(bool, factura);
        QFETCH(bool, espera);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const bool teste = tabela == QLatin1String("chaves_teste");
        const bool cabecalho = tabela == QLatin1String("vrelcabstk");
        const QString coluna = teste ? QStringLiteral("k") : cabecalho ? QStringLiteral("CHAVE_CABECALHO") : kColuna;
        if (teste)
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE chaves_teste (k BIGINT NOT NULL PRIMARY KEY)"));
        const auto insere = [&](QSqlDatabase b, const QVariant& k) -> Resultado {
            if (!teste && !cabecalho)
                return insereMovimento(b, k);
            QSqlQuery q(b);
            if (!ModBD::corre(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(tabela, coluna), {k}))
                return ModBD::falhaDe(q, b);
            return {};
        };
        // A row stored outside the program first: keys go on above it.
        OVINTRA_VERIFICA(insere(db, 7));
        if (factura) {
            defineTipo(db, 320, QStringLiteral("S"), 0, QString());
            defineTerceiro(db, QStringLiteral("CLI"), 2);
        }

        auto primeira = std::make_unique<Dialecto::Transacao>(db);
        QVERIFY(primeira->activa());
        const ResultadoDe<QVariant> k1 = Chaves::nova(db, tabela, coluna, false);
        OVINTRA_VERIFICA(k1);
        QCOMPARE(k1->toLongLong(), 8LL);
        OVINTRA_VERIFICA(insere(db, *k1));

        std::atomic<bool> acabou{false};
        QVariantList segundas;
        QString erro;
        std::unique_ptr<QThread> segunda(QThread::create([&] {
            testsupport::OutraSecretaria outra(QStringLiteral("segunda_secretaria"));
            QSqlDatabase sdb = outra.bd();
            if (factura) {
                ModBD::DocumentoAGravar d;
                d.iTipoDoc = 320;
                d.dData = QDate(2024, 3, 5);
                d.bLancaCco = true;
                Cabecalho c;
                c.lCodTer = 2;
                const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(sdb, d, escritor(320, d.dData, c));
                if (g)
                    segundas << g.lancamento.vChave;
                else
                    erro = g.texto();
            } else {
                Dialecto::Transacao t(sdb);
                Resultado r = t.activa() ? Resultado::sucesso() : Resultado::falha(t.erro());
                ResultadoDe<QVariant> k;
                if (r)
                    r = k = Chaves::nova(sdb, tabela, coluna, false);
                if (r)
                    r = insere(sdb, *k);
                if (r && !t.confirma())
                    r = Resultado::falha(t.erro());
                if (r)
                    segundas << *k;
                else
                    erro = r.mensagem;
            }
            acabou = true;
        }));
        segunda->start();
        if (espera) {
            // The second desk is held while the first has not ended.
            QThread::msleep(500);
            QVERIFY(!acabou);
        } else {
            QVERIFY(segunda->wait(QDeadlineTimer(60000)));
        }
        QVERIFY(primeira->confirma());
        primeira.reset();
        QVERIFY(segunda->wait(QDeadlineTimer(60000)));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY(!segundas.isEmpty());
        if (espera)
            QCOMPARE(segundas.first().toLongLong(), 9LL);
        for (const QVariant& k : std::as_const(segundas))
            QVERIFY2(k.toLongLong() > 7 && k.toLongLong() != 8, qPrintable(k.toString()));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(coluna, tabela)), 3);
    }

    // A counter behind its table's keys, on MariaDB: the upgrade of a company made before the
    // counters (the counter's table made by the upgrade, empty, beside the movements), or a
    // counter put back below them (a restore of a backup another kind wrote, which keeps no
    // counter for it): the next key is above every key the table holds, on a connection that
    // took keys before too, and the key after it the counter's next.
    void contadorAtras_data()
    {
        QTest::addColumn<bool>("actualizacao");
        QTest::newRow("actualização") << true;
        QTest::newRow("contador reposto") << false;
    }
    void contadorAtras()
    {
        QFETCH(bool, actualizacao);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const auto chaveNova = [&]() -> qint64 {
            Dialecto::Transacao t(db);
            const ResultadoDe<QVariant> k = Chaves::nova(db, kTabela, kColuna, false);
            if (!k || !insereMovimento(db, *k) || !t.confirma())
                return -1;
            return k->toLongLong();
        };
        QCOMPARE(chaveNova(), 1LL);
        for (int k = 2; k <= 30; ++k)
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_VAL) VALUES (?, 1)"), {k});
        if (actualizacao) {
            OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE chavesmovimentos"));
            ModBD::ActualizaBD a;
            OVINTRA_VERIFICA(a.executaEm(db, ModBD::passosActualizacao().constLast().versao, false));
            QVERIFY(testsupport::resposta(Dialecto::existeTabela(db, QStringLiteral("chavesmovimentos"))));
        } else {
            OVINTRA_EXECUTA(db, QStringLiteral("ALTER TABLE chavesmovimentos AUTO_INCREMENT = 1"));
        }
        QCOMPARE(chaveNova(), 31LL);
        QCOMPARE(chaveNova(), 32LL);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM chavesmovimentos")), 0);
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
