// A restore's mark is told only for a run that is gone: a desk opening the company just as a
// restore ends whole is told nothing. On SQLite (the desk held between its reads by a trace of
// its own statements).
#include "CopiasTeste.h"

#include "data/administracao/EsquemaPrincipal.h"
#include "data/administracao/GuardaCopia.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QLockFile>
#include <QSqlDriver>
#include <QSqlQuery>

#include <cstring>
#include <functional>
#include <sqlite3.h>

namespace tst_marcarestauro {

namespace {

struct Ligacao {
    ModBD::LigacaoTemporaria l;
    QSqlDatabase db;
    Ligacao(const QString& nome, const QString& base)
        : l(nome)
    {
        auto d = ModBD::preparaLigacao(l.nome(), base);
        if (d && d->open() && Dialecto::preparaSessao(*d))
            db = *d;
    }
    ~Ligacao() { db = QSqlDatabase(); }
};

} // namespace

class TstMarcaRestauro : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A desk reads the mark of a restore alive, and the restore ends whole (its mark taken away,
    // then its guard let go) before the desk asks whether the run is alive: the desk must not tell
    // the restore ended whole as interrupted. (SQLite: the desk's connection held between its two
    // reads by a trace of its own statements.)
    void terminaEntreAsLeituras()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("sqlite"));
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        testsupport::fechaLigacoesPartilhadas();
        const QString execucao = QStringLiteral("a1b2c3d4e5f6");
        const QString trabalhos = copiasteste::ambiente().pastaDados;
        QVERIFY(QFileInfo(trabalhos).isDir());
        Ligacao desk(QStringLiteral("deskprincipal"), ModBD::nomeBDPrincipal());
        Ligacao run(QStringLiteral("runprincipal"), ModBD::nomeBDPrincipal());
        QVERIFY(desk.db.isOpen() && run.db.isOpen());
        OVINTRA_VERIFICA(Tivorn::garanteTabelaRestauros(run.db));
        OVINTRA_VERIFICA(Tivorn::garanteTabelaMarcasRestauro(run.db));
        // The run alive: its guard row, its folder's lock held, its mark at the swap.
        QLockFile tranca(Copias::pastaRestauro(trabalhos, 7, execucao) + QStringLiteral(".lock"));
        QVERIFY(tranca.tryLock(0));
        OVINTRA_EXECUTA(run.db, QStringLiteral("INSERT INTO restauros (EMPRESA, POSTO, EXECUCAO, INICIO, SINAL) VALUES (7, 'outro', '%1', 1700000000, 1700000000)").arg(execucao));
        OVINTRA_EXECUTA(run.db, QStringLiteral("INSERT INTO marcasrestauro (EMPRESA, EXECUCAO, POSTO, INICIO, PASSO, ARQUIVO, CONSULTAS) "
                                               "VALUES (7, '%1', 'outro', 1700000000, 2, 'arq.zip', '')").arg(execucao));
        {
            const auto lido = Copias::restauroInterrompido(desk.db, 7, trabalhos);
            OVINTRA_VERIFICA(lido);
            QVERIFY2(!lido->has_value(), "a run alive is told as interrupted");
        }
        // The run ends whole as the desk starts reading the runs alive.
        struct Fim {
            std::function<void()> faz;
            bool feito = false;
        } fim;
        fim.faz = [&] {
            QSqlQuery q(run.db);
            QVERIFY(q.exec(QStringLiteral("DELETE FROM marcasrestauro WHERE EMPRESA = 7 AND EXECUCAO = '%1'").arg(execucao)));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM restauros WHERE EMPRESA = 7 AND EXECUCAO = '%1'").arg(execucao)));
            tranca.unlock();
        };
        sqlite3* s = *static_cast<sqlite3* const*>(desk.db.driver()->handle().constData());
        sqlite3_trace_v2(
            s, SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void*, void* x) -> int {
                auto* f = static_cast<Fim*>(ctx);
                const char* sql = static_cast<const char*>(x);
                if (!f->feito && sql && std::strstr(sql, "FROM restauros")) {
                    f->feito = true;
                    f->faz();
                }
                return 0;
            },
            &fim);
        const auto lido = Copias::restauroInterrompido(desk.db, 7, trabalhos);
        sqlite3_trace_v2(s, 0, nullptr, nullptr);
        QVERIFY(fim.feito);
        OVINTRA_VERIFICA(lido);
        QCOMPARE(testsupport::conta(run.db, QStringLiteral("SELECT COUNT(*) FROM marcasrestauro")), 0);
        QVERIFY2(!lido->has_value(), qPrintable(QStringLiteral("a restore that ended whole told as interrupted at step %1 from %2")
                                                    .arg(lido->has_value() ? int((*lido)->passo) : 0)
                                                    .arg(lido->has_value() ? (*lido)->arquivo : QString())));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstMarcaRestauro)

} // namespace tst_marcarestauro
#include "tst_marcarestauro.moc"
