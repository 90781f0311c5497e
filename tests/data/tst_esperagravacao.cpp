// A save that another desk keeps waiting, or whose connection goes: the wait is bounded and
// ends in a message in Portuguese with nothing written, a lost connection is opened again and
// the save run once more, a failed commit keeps the database's error code, and SQLite's
// write-ahead log lets readers be while a desk saves, and saves that wait are served in the order
// they asked. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/GravacaoDocumento.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "support/NaEscrita.h"
#include "support/OutraSecretaria.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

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

    // Saves that wait for the write are served in the order they asked, so that a desk saving
    // one document after another never keeps another desk's save waiting (SQLite's own wait
    // tries again after pauses, and a desk that begins again at once takes the lock back before
    // one that has waited looks again, save after save). Another desk holds the write (SQLite's
    // write lock, the type's counter row on MariaDB) while desk A asks to save, then desk B,
    // which saves kSeguidas documents one after another; let go, A's document takes the first
    // number and B's the ones after it, in their order.
    void porOrdem_data() { testsupport::linhasTiposBD(); }
    void porOrdem()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("A"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        const bool sqlite = Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite;
        constexpr int kSeguidas = 20;
        std::array<std::atomic<qint64>, 2> sessoes{-1, -1};
        std::array<QStringList, 2> numeros, falhas;
        // Desk i saves n documents one after another, each asked as soon as the one before ends.
        const auto posto = [&](int i, int n) {
            testsupport::OutraSecretaria outra(QStringLiteral("posto%1").arg(i));
            if (!outra.aberta()) {
                falhas[i] << outra.erro();
                return;
            }
            sessoes[i] = testsupport::sessaoServidor(outra.bd());
            for (int k = 0; k < n; ++k) {
                ModBD::DocumentoAGravar d = novo();
                const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(outra.bd(), d, escritor(kTipo, kData, {}));
                if (g)
                    numeros[i] << d.sNumero;
                else
                    falhas[i] << g.texto();
            }
        };
        testsupport::OutraSecretaria ocupada(QStringLiteral("ocupada"));
        QVERIFY2(ocupada.aberta(), qPrintable(ocupada.erro()));
        std::optional<Dialecto::Transacao> retem(std::in_place, ocupada.bd());
        QVERIFY(retem->activa());
        if (!sqlite)
            OVINTRA_EXECUTA(ocupada.bd(),
                            QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?")
                                + Dialecto::paraActualizar(Dialecto::tipoDe(db)),
                            {kTipo});
        // Desks at the write: on SQLite the one holding it counts.
        const auto esperam = [&](int n) {
            const QDeadlineTimer prazo(std::chrono::seconds(60));
            while (testsupport::naEscrita(db, {sessoes[0].load(), sessoes[1].load()}) < n + (sqlite ? 1 : 0)) {
                if (prazo.hasExpired())
                    return false;
                QThread::yieldCurrentThread();
            }
            return true;
        };
        std::unique_ptr<QThread> a(QThread::create(posto, 0, 1)), b(QThread::create(posto, 1, kSeguidas));
        a->start();
        const bool aEspera = esperam(1);
        b->start();
        const bool bEspera = aEspera && esperam(2);
        retem.reset();
        QVERIFY(a->wait(QDeadlineTimer(120000)));
        QVERIFY(b->wait(QDeadlineTimer(120000)));
        QVERIFY2(aEspera && bEspera, aEspera ? "B does not wait" : "A does not wait");
        QVERIFY2(falhas[0].isEmpty() && falhas[1].isEmpty(), qPrintable((falhas[0] + falhas[1]).join(QLatin1Char('\n'))));
        QCOMPARE(numeros[0], QStringList{QStringLiteral("2024000001")});
        QStringList seguintes;
        for (int k = 2; k <= kSeguidas + 1; ++k)
            seguintes << QStringLiteral("20240000%1").arg(k, 2, 10, QLatin1Char('0'));
        QCOMPARE(numeros[1], seguintes);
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
