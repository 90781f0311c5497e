// What comes in from the login, the configuration file and the companion's windows: a refused
// login takes as long for an unknown name as for a known one; a name with a control character
// is refused; texts longer than their columns are refused with a message in Portuguese on every
// kind; the code proposed for a new company beside another desk's save of one; a configuration
// that names no data folder, or one without the main database, is told so and nothing is
// created. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/Dialecto.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/administracao/Empresas.h"
#include "data/administracao/Login.h"
#include "data/administracao/Utilizadores.h"
#include "base/Configuracao.h"
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QTest>
#include <algorithm>
#include <limits>
#include <tuple>

namespace tst_entradas {

namespace {

QSqlDatabase principal(testsupport::InstalacaoTeste& inst)
{
    QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QStringLiteral("principal_entradas"));
    if (const Resultado r = Esquema::criaEsquemaPrincipal(db); !r)
        QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
    else
        testsupport::executa(db,
                             QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) "
                                            "VALUES (?, ?, ?, ?)"),
                             {1, QStringLiteral("admin"), Senhas::cria(QStringLiteral("certa")), QStringLiteral("ADMIN")});
    return db;
}

// The shortest time of a refused login of each name, in microseconds, the two names tried in
// turn: the shortest run is the login's own cost, whatever else the machine is doing meanwhile.
std::pair<qint64, qint64> temposRecusa(QSqlDatabase& db, const QString& a, const QString& b)
{
    qint64 ta = std::numeric_limits<qint64>::max();
    qint64 tb = ta;
    for (int i = 0; i < 7; ++i) {
        for (const QString* nome : {&a, &b}) {
            QElapsedTimer t;
            t.start();
            const ResultadoDe<Login::Entrada> e = Login::verifica(db, *nome, QStringLiteral("errada"));
            const qint64 us = t.nsecsElapsed() / 1000;
            if (e || !e.recusado())
                return {-1, -1};
            qint64& menor = nome == &a ? ta : tb;
            menor = std::min(menor, us);
        }
    }
    return {ta, tb};
}

using testsupport::conta;

} // namespace

class TstEntradas : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A refused login does the password-hash work whether the name exists or not: the times of
    // the two are alike, and a name that does not exist tells nothing by its speed.
    void loginTempoIgual()
    {
        testsupport::InstalacaoTeste inst;
        QSqlDatabase db = principal(inst);
        Login::verifica(db, QStringLiteral("aquecimento"), QStringLiteral("x"));   // the first hash of the run
        // A login that skips the hash for an unknown name is a thousand times faster in every
        // round; a busy machine may skew one round, so up to three are taken.
        qint64 existente = 0, desconhecido = 0;
        double razao = 0;
        for (int ronda = 0; ronda < 3 && !(razao > 0.5 && razao < 2.0); ++ronda) {
            std::tie(existente, desconhecido) = temposRecusa(db, QStringLiteral("admin"), QStringLiteral("ninguem"));
            QVERIFY(existente > 0 && desconhecido > 0);
            razao = double(desconhecido) / double(existente);
        }
        QVERIFY2(razao > 0.5 && razao < 2.0,
                 qPrintable(QStringLiteral("existing %1 us, unknown %2 us").arg(existente).arg(desconhecido)));
    }

    // A name with a control character never logs in as the plain name, on any kind.
    void nomeComControlo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        for (const char* tipo : {"sqlite", "mariadb"}) {
            const QString t = QString::fromLatin1(tipo);
            QTest::newRow(qPrintable(t + QStringLiteral(":NUL"))) << t << QStringLiteral("admin") + QChar(0);
            QTest::newRow(qPrintable(t + QStringLiteral(":NUL no meio"))) << t << QStringLiteral("adm") + QChar(0) + QStringLiteral("in");
            QTest::newRow(qPrintable(t + QStringLiteral(":quebra"))) << t << QStringLiteral("admin\n");
            QTest::newRow(qPrintable(t + QStringLiteral(":tabulação"))) << t << QStringLiteral("admin\t");
        }
    }
    void nomeComControlo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = principal(inst);
        const ResultadoDe<Login::Entrada> certo = Login::verifica(db, QStringLiteral("admin"), QStringLiteral("certa"));
        OVINTRA_VERIFICA(certo);
        OVINTRA_RECUSA(Login::verifica(db, nome, QStringLiteral("certa")), "Login inválido! Tente novamente.");

        // Nor can such a name be stored.
        const Resultado r = Tivorn::gravaUtilizadores(
            db, {Tivorn::Utilizador{1, QStringLiteral("admin"), QStringLiteral("ADMIN"), true, {}},
                 Tivorn::Utilizador{2, QStringLiteral("x") + nome + QStringLiteral("y"), QStringLiteral("OPERA1"), false,
                                    QStringLiteral("s")}});
        QVERIFY(!r);
        QVERIFY2(r.mensagem.contains(QString::fromUtf8("caracteres de controlo")), qPrintable(r.mensagem));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM mainutilizadores")), 1);
    }

    // Texts longer than their columns are refused by the services on every kind, with a message
    // in Portuguese, and nothing is written; a text of the column's size is stored whole.
    void tamanhos_data() { testsupport::linhasTiposBD(); }
    void tamanhos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = principal(inst);
        const QString longo(10000, QLatin1Char('N'));
        const QString medida(255, QString::fromUtf8("é").at(0));

        Resultado r = Tivorn::gravaUtilizadores(
            db, {Tivorn::Utilizador{1, QStringLiteral("admin"), QStringLiteral("ADMIN"), true, {}},
                 Tivorn::Utilizador{2, longo, QStringLiteral("OPERA1"), false, QStringLiteral("s")}});
        QVERIFY(!r);
        QCOMPARE(r.mensagem, QString::fromUtf8("O campo \"Nome do utilizador 2\" tem 10000 caracteres, mais do que os 255 "
                                               "que pode ter."));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM mainutilizadores")), 1);
        OVINTRA_VERIFICA(Tivorn::gravaUtilizadores(
            db, {Tivorn::Utilizador{1, QStringLiteral("admin"), QStringLiteral("ADMIN"), true, {}},
                 Tivorn::Utilizador{2, medida, QStringLiteral("OPERA1"), false, QStringLiteral("s")}}));

        QVariantMap empresa{{QStringLiteral("EMPNOME"), longo}};
        r = Tivorn::gravaEmpresa(db, 7, empresa, true);
        QVERIFY(!r);
        QCOMPARE(r.mensagem,
                 QString::fromUtf8("O campo \"Nome da empresa\" tem 10000 caracteres, mais do que os 255 que pode ter."));
        empresa = {{QStringLiteral("EMPNOME"), QStringLiteral("Alfa")}, {QStringLiteral("EMPEND1"), QStringLiteral("Rua ") + longo}};
        r = Tivorn::gravaEmpresa(db, 7, empresa, true);
        QVERIFY(!r);
        QVERIFY2(r.mensagem.startsWith(QString::fromUtf8("O texto \"Rua NNNN")), qPrintable(r.mensagem));
        QVERIFY(r.mensagem.endsWith(QString::fromUtf8("tem 10004 caracteres, mais do que os 255 que o campo pode ter.")));
        empresa = {{QStringLiteral("EMPNOME"), QStringLiteral("Alfa") + QChar(0)}};
        QVERIFY(!Tivorn::gravaEmpresa(db, 7, empresa, true));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM mainempresas")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM mainempresa")), 0);

        empresa = {{QStringLiteral("EMPNOME"), medida}, {QStringLiteral("EMPEND1"), medida}};
        OVINTRA_VERIFICA(Tivorn::gravaEmpresa(db, 7, empresa, true));
        const ResultadoDe<QVariantMap> lida = Tivorn::leEmpresa(db, 7);
        OVINTRA_VERIFICA(lida);
        QCOMPARE(lida->value(QStringLiteral("EMPNOME")).toString(), medida);
    }

    // The code proposed for a new company while another desk's save of a company's details, not
    // yet ended, holds its row: one above the highest code stored, neither waiting for that
    // desk's lock nor falling back to 1 for a read the engine refused.
    void codigoPropostoAoLadoDeOutroPosto_data() { testsupport::linhasTiposBD(); }
    void codigoPropostoAoLadoDeOutroPosto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = principal(inst);
        for (const int codigo : {3, 7}) {
            const QVariantMap dados{{QStringLiteral("EMPNOME"), QStringLiteral("Empresa %1").arg(codigo)}};
            OVINTRA_VERIFICA(Tivorn::gravaEmpresa(db, codigo, dados, true));
        }
        QCOMPARE(Tivorn::proximoCodigoEmpresa(db), 8);
        const QString nomeOutra = QStringLiteral("principal_entradas_outra");
        {
            QSqlDatabase outra = QSqlDatabase::cloneDatabase(db, nomeOutra);
            QVERIFY2(outra.open(), qPrintable(outra.lastError().text()));
            QVERIFY(Dialecto::preparaSessao(outra));
            Dialecto::Transacao t(outra);
            QVERIFY(t.activa());
            OVINTRA_EXECUTA(outra, QStringLiteral("UPDATE mainempresa SET EMPNOME = ? WHERE EMPCOD = ?"),
                            {QStringLiteral("Outro nome"), 7});
            QCOMPARE(Tivorn::proximoCodigoEmpresa(db), 8);
            QVERIFY(t.confirma());
            outra.close();
        }
        QSqlDatabase::removeDatabase(nomeOutra);
    }

    // A configuration without a data folder, or with one that holds no main database: opening
    // the main database says that it was not found and names the folder; nothing is created,
    // neither there nor in the current folder.
    void principalEmFalta_data()
    {
        QTest::addColumn<bool>("comPasta");
        QTest::newRow("sem DataDir") << false;
        QTest::newRow("pasta sem base") << true;
    }
    void principalEmFalta()
    {
        QFETCH(bool, comPasta);
        testsupport::InstalacaoTeste inst;
        const QString pasta = inst.raiz() + QStringLiteral("/vazia");
        QVERIFY(QDir().mkpath(pasta));
        const QString corrente = QDir::currentPath();
        QVERIFY(QDir::setCurrent(pasta));
        QFile ini(inst.raiz() + QStringLiteral("/tivorn.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Ovintra]\r\nMainDir=" + inst.raiz().toLocal8Bit() + "\r\nConnect=Access\r\n");
        if (comPasta)
            ini.write("DataDir=" + pasta.toLocal8Bit() + "\r\n");
        ini.close();
        // The program's start: a fresh working context that reads the file.
        ModMain::reiniciaContexto();
        ModMain::ctx().sIniFicheiro = ini.fileName();
        ModMain::LeIni();

        const Resultado r = ModBD::AbreBDPrincipal();
        QDir::setCurrent(corrente);
        QVERIFY(!r);
        QVERIFY2(r.mensagem.startsWith(QString::fromUtf8("A base de dados principal não foi encontrada na pasta de dados \"%1\".")
                                           .arg(QDir::toNativeSeparators(pasta))),
                 qPrintable(r.mensagem));
        QCOMPARE(r.mensagem.contains(QStringLiteral("(DataDir)")), !comPasta);
        QVERIFY(QDir(pasta).isEmpty());
        QVERIFY(!ModBD::bdPrincipal().isOpen());
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstEntradas)

} // namespace tst_entradas
#include "tst_entradas.moc"
