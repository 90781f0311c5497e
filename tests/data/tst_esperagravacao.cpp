// A save that another desk keeps waiting, or whose connection goes: the wait is bounded and
// ends in a message in Portuguese with nothing written, a lost connection is opened again and
// the save run once more, a failed commit keeps the database's error code, and SQLite's
// write-ahead log lets readers be while a desk saves. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/GravacaoDocumento.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QElapsedTimer>

namespace tst_esperagravacao {

using namespace testedocs;

namespace {

constexpr int kTipo = 350;
const QDate kData(2024, 3, 5);

ModBD::DocumentoAGravar novo()
{
    ModBD::DocumentoAGravar d;
    d.iTipoDoc = kTipo;
    d.dData = kData;
    d.iCdlLiquidacao = 1;
    return d;
}

qint64 idLigacao(QSqlDatabase db)
{
    return valor(db, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
}

} // namespace

class TstEsperaGravacao : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Another desk holds the lock the save needs (SQLite's write lock, the type's counter row on
    // MariaDB) for longer than any wait: the save gives up once its longest wait is spent (about
    // 15 seconds in the program, 7 here), not after a number of tries of the database's lock
    // timeout, with a message in Portuguese and nothing written; once the other desk is done,
    // the same save stores the document with the first number.
    void esperaLimitada_data() { testsupport::linhasTiposBD(); }
    void esperaLimitada()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("A"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        {
            testsupport::OutraSecretaria secretaria(QStringLiteral("outra"));
            QVERIFY2(secretaria.aberta(), qPrintable(secretaria.erro()));
            QSqlDatabase outra = secretaria.bd();
            Dialecto::Transacao bloqueio(outra);
            QVERIFY(bloqueio.activa());
            OVINTRA_EXECUTA(outra,
                            QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?")
                                + Dialecto::paraActualizar(Dialecto::tipoDe(outra)),
                            {kTipo});

            QCOMPARE(ModBD::OpcoesGravacao{}.esperaMaxima, std::chrono::milliseconds(15000));
            ModBD::OpcoesGravacao opcoes;
            opcoes.esperaMaxima = std::chrono::milliseconds(7000);
            ModBD::DocumentoAGravar d = novo();
            QElapsedTimer relogio;
            relogio.start();
            const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}), {}, opcoes);
            const qint64 esperou = relogio.elapsed();
            QVERIFY(!g);
            QVERIFY(g.conflito());
            QCOMPARE(g.texto(), ModBD::kTextoOcupado);
            // One try of a lock timeout after another while the next still fits in the wait.
            const qint64 maxima = opcoes.esperaMaxima.count();
            QVERIFY2(esperou >= maxima - Dialecto::kEsperaBloqueioMs - 1000 && esperou <= maxima + Dialecto::kEsperaBloqueioMs,
                     qPrintable(QString::number(esperou)));
            QVERIFY(d.sNumero.isEmpty() && d.vChave.isNull());
            bloqueio.desfaz();
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum")), 0);

        ModBD::DocumentoAGravar d = novo();
        const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
        QVERIFY2(g, qPrintable(g.texto()));
        QCOMPARE(d.sNumero, QStringLiteral("2024000001"));
    }

    // The server drops the desk's connection in the middle of a save: the connection is opened
    // again and the whole save runs once more, stored once. When it cannot be opened again, the
    // save ends in a message in Portuguese and nothing is stored.
    void ligacaoPerdida_data()
    {
        QTest::addColumn<bool>("servidorAlcancavel");
        QTest::newRow("reaberta") << true;
        QTest::newRow("sem servidor") << false;
    }
    void ligacaoPerdida()
    {
        QFETCH(bool, servidorAlcancavel);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("A"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        testsupport::OutraSecretaria administrador(QStringLiteral("administrador"));
        QVERIFY2(administrador.aberta(), qPrintable(administrador.erro()));
        QSqlDatabase adm = administrador.bd();

        int escritas = 0;
        const ModBD::EscritorDocumento escreve = [&](QSqlDatabase base, const QVariant& chave, const QString& numero) {
            if (++escritas == 1) {
                // The server ends this desk's session while its transaction is open.
                testsupport::executa(adm, QStringLiteral("KILL CONNECTION ?"), {idLigacao(base)});
                if (!servidorAlcancavel)
                    base.setPort(1);   // no server answers there: the connection cannot be made again
            }
            return escritor(kTipo, kData, {})(base, chave, numero);
        };
        ModBD::DocumentoAGravar d = novo();
        const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escreve);
        if (servidorAlcancavel) {
            QVERIFY2(g, qPrintable(g.texto()));
            QCOMPARE(escritas, 2);
            QCOMPARE(d.sNumero, QStringLiteral("2024000001"));
        } else {
            QVERIFY(!g);
            QVERIFY(g.ligacaoPerdida());
            QCOMPARE(g.texto(), ModBD::textoLigacaoPerdida(db));
            QVERIFY(g.texto().contains(QStringLiteral("\"127.0.0.1:1\"")));
            QCOMPARE(escritas, 1);
            QVERIFY(d.vChave.isNull());
        }
        const int guardados = servidorAlcancavel ? 1 : 0;
        QCOMPARE(conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), guardados);
        QCOMPARE(conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 2 * guardados);
        QCOMPARE(conta(adm, QStringLiteral("SELECT COUNT(*) FROM vreldocnum")), guardados);
    }

    // A commit the database refuses (a deferred constraint) keeps the database's own code: the
    // message reads "Error # 787", not "Error # 0".
    void codigoNaConfirmacao()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_EXECUTA(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE pai (id INTEGER PRIMARY KEY)"));
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE filho (pai_id INTEGER REFERENCES pai (id) DEFERRABLE INITIALLY DEFERRED)"));
        const ModBD::EscritorDocumento escreve = [](QSqlDatabase base, const QVariant& chave, const QString& numero) {
            Resultado r = escritor(kTipo, kData, {})(base, chave, numero);
            if (r)
                r = testsupport::consulta(base, QStringLiteral("INSERT INTO filho (pai_id) VALUES (?)"), {99});
            return r;
        };
        ModBD::DocumentoAGravar d = novo();
        const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escreve);
        QVERIFY(!g);
        QCOMPARE(g.etapa, ModBD::EtapaGravacao::Confirmacao);
        QCOMPARE(g.codigo, QStringLiteral("787"));
        QVERIFY2(ModBD::textoErroBD(g).startsWith(QStringLiteral("Error #  787 was generated by QSQLITE\r")),
                 qPrintable(ModBD::textoErroBD(g)));
        QVERIFY(d.sNumero.isEmpty());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
    }

    // The company and main databases of the file kind open in write-ahead logging with full
    // sync, so a list that holds a read open does not keep a desk from saving.
    void leitorNaoBloqueia()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        for (QSqlDatabase b : {ModBD::bdPrincipal(), ModBD::bdEmpresa()}) {
            QCOMPARE(valor(b, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
            QCOMPARE(valor(b, QStringLiteral("PRAGMA synchronous")).toInt(), 2);   // FULL
        }
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("A"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        {
            testsupport::OutraSecretaria secretaria(QStringLiteral("leitor"));
            QVERIFY2(secretaria.aberta(), qPrintable(secretaria.erro()));
            QSqlDatabase leitor = secretaria.bd();
            OVINTRA_EXECUTA(leitor, QStringLiteral("BEGIN"));
            ResultadoDe<QSqlQuery> l = testsupport::consulta(leitor, QStringLiteral("SELECT * FROM vrelcabstk"));
            OVINTRA_VERIFICA(l);   // a read held open
            l->next();
            QElapsedTimer relogio;
            relogio.start();
            ModBD::DocumentoAGravar d = novo();
            const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
            QVERIFY2(g, qPrintable(g.texto()));
            QVERIFY2(relogio.elapsed() < 1500, qPrintable(QString::number(relogio.elapsed())));
            l->finish();
            OVINTRA_EXECUTA(leitor, QStringLiteral("COMMIT"));
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstEsperaGravacao)

} // namespace tst_esperagravacao
#include "tst_esperagravacao.moc"
