// A restore killed at each step past its first that cannot be undone (the layouts installed, the
// swap, on the servers the archive's queries made after it) leaves a mark that the next opening
// of the company reads on any desk: it says in Portuguese what was not restored, from which
// archive, and to restore that archive again, which then gives the company whole and takes the
// mark away. A restore killed once it has ended leaves nothing to tell. The restore runs in this
// program started again ("--restaura-e-para"), which stops still at the step it is asked to stop
// at, where it is killed: no clock decides where the kill lands. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "CopiasTeste.h"

#include "data/DialectoVistas.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "data/administracao/GuardaCopia.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace tst_restaurointerrompido {

namespace {

using copiasteste::kAdmin;
using copiasteste::kDia;
using copiasteste::kUtil;

void diz(const QString& linha)
{
    std::printf("%s\n", qPrintable(linha));
    std::fflush(stdout);
}

// The restoring process: the installation its parent opened (handed over in the environment,
// OVR_*), the archive OVR_ARQUIVO restored with its layouts. It writes each line of the
// restore's progress; at the step OVR_PARAR names (a line of the progress, or "consulta <n>":
// the n-th query the restore makes once the company's database is replaced) it writes "PARADO"
// and stops there until it is killed.
int restauraEPara()
{
    ModMain::Contexto& c = ModMain::ctx();
    const auto var = [](const char* v) { return qEnvironmentVariable(v); };
    c.sMainDir = var("OVR_RAIZ");
    c.sDataDir = var("OVR_DADOS");
    c.sErpsDir = var("OVR_FORMATOS");
    c.sConnect = c.sConnectG = var("OVR_LIGACAO");
    c.sODBCPCS = var("OVR_SERVIDOR");
    c.iPortaServidor = var("OVR_PORTA").toInt();
    c.sUtilMySQL = var("OVR_UTILIZADOR");
    c.sPassMySQL = var("OVR_SENHA");
    c.sUtilFormatosMySQL = var("OVR_UTILIZADOR_FORMATOS");
    c.sPassFormatosMySQL = var("OVR_SENHA_FORMATOS");
    const QString parar = var("OVR_PARAR");
    const auto para = [] {
        diz(QStringLiteral("PARADO"));
        for (;;)
            QThread::sleep(1);
    };
    bool trocada = false;
    int consultas = 0;
    Copias::Acompanhamento a;
    a.linha = [&](const QString& l) {
        diz(l);
        trocada = trocada || l == QString::fromUtf8("A repor a base de dados...");
        if (l == parar)
            para();
    };
    a.percentagem = [&](int p) {
        // Once the database is replaced the progress tells each query before it is made.
        if (trocada && p >= 80 && p < 100 && parar == QStringLiteral("consulta %1").arg(++consultas))
            para();
    };
    const Resultado r = Copias::restaura(Copias::ambienteDe(c), {var("OVR_ARQUIVO"), 7, true, kAdmin}, a);
    diz(QStringLiteral("RESTAURO %1 %2").arg(r ? QStringLiteral("ok") : QStringLiteral("falha"), r.mensagem));
    return 0;
}

// A connection of its own to a database of the installation.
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

QStringList consultas(QSqlDatabase db)
{
    const auto v = Dialecto::vistas(db);
    return v ? *v : QStringList{QStringLiteral("<ilegíveis>")};
}

} // namespace

class TstRestauroInterrompido : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Killed at each step: the layouts being installed (the database as it was), the swap about
    // to run (the database either), on the servers the second of the archive's three queries
    // about to be made (the first made: the other two named), and once the restore has ended.
    void mortoEmCadaPasso_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("parar");
        QTest::addColumn<QString>("dito");
        const QString formatos = QString::fromUtf8("antes de repor a base de dados da empresa: a base de dados ficou como estava, mas os "
                                                   "formatos do arquivo podem ter ficado instalados, todos ou só alguns.");
        const QString troca = QString::fromUtf8("enquanto repunha a base de dados da empresa: a base de dados pode ter ficado como "
                                                "estava ou ser já a do arquivo, e nesse caso sem as consultas do arquivo.");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/formatos"))) << t << QString::fromUtf8("A instalar os formatos...") << formatos;
            QTest::newRow(qPrintable(t + QStringLiteral("/troca"))) << t << QString::fromUtf8("A repor a base de dados...") << troca;
            if (t != QLatin1String("sqlite"))
                QTest::newRow(qPrintable(t + QStringLiteral("/consultas")))
                    << t << QStringLiteral("consulta 2")
                    << QString::fromUtf8("depois de repor a base de dados da empresa, e as consultas Q2 e Q3 do arquivo não foram repostas.");
            QTest::newRow(qPrintable(t + QStringLiteral("/terminado"))) << t << QString::fromUtf8("Restauro terminado.") << QString();
        }
    }
    void mortoEmCadaPasso()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, parar);
        QFETCH(QString, dito);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        // The archive: family 9001, a layout, and three queries each reading the one before.
        using ConsultasUtilizador::grava;
        OVINTRA_VERIFICA(grava(empresa.bd(), kAdmin, {QString(), QStringLiteral("Q1"), QStringLiteral("SELECT COD_FAMILIA AS a FROM vrelfam")}));
        OVINTRA_VERIFICA(grava(empresa.bd(), kAdmin, {QString(), QStringLiteral("Q2"), QStringLiteral("SELECT a FROM Q1")}));
        OVINTRA_VERIFICA(grava(empresa.bd(), kAdmin, {QString(), QStringLiteral("Q3"), QStringLiteral("SELECT a FROM Q2")}));
        const QString pasta = m_dir.filePath(QStringLiteral("%1-%2").arg(tipo).arg(qHash(parar)));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        // The company then lost the family and the queries, and its layout changed.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        for (const char* q : {"Q3", "Q2", "Q1"})
            OVINTRA_VERIFICA(ConsultasUtilizador::apaga(empresa.bd(), kAdmin, QString::fromLatin1(q)));
        QVERIFY(testsupport::escreveFicheiro(empresa.instalacao().pastaLayouts() + QStringLiteral("/Fact.rpx"), "<depois/>"));
        testsupport::fechaLigacoesPartilhadas();

        const ModMain::Contexto& c = ModMain::ctx();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("OVR_RAIZ"), c.sMainDir);
        e.insert(QStringLiteral("OVR_DADOS"), c.sDataDir);
        e.insert(QStringLiteral("OVR_FORMATOS"), c.sErpsDir);
        e.insert(QStringLiteral("OVR_LIGACAO"), c.sConnect);
        e.insert(QStringLiteral("OVR_SERVIDOR"), c.sODBCPCS);
        e.insert(QStringLiteral("OVR_PORTA"), QString::number(c.iPortaServidor));
        e.insert(QStringLiteral("OVR_UTILIZADOR"), c.sUtilMySQL);
        e.insert(QStringLiteral("OVR_SENHA"), c.sPassMySQL);
        e.insert(QStringLiteral("OVR_UTILIZADOR_FORMATOS"), c.sUtilFormatosMySQL);
        e.insert(QStringLiteral("OVR_SENHA_FORMATOS"), c.sPassFormatosMySQL);
        e.insert(QStringLiteral("OVR_ARQUIVO"), copia->arquivo);
        e.insert(QStringLiteral("OVR_PARAR"), parar);
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QCoreApplication::applicationFilePath(), testsupport::argumentosSuite({QStringLiteral("--restaura-e-para")}));
        QVERIFY(p.waitForStarted());
        QString saida;
        while (!saida.contains(QLatin1String("PARADO\n")) && p.state() == QProcess::Running)
            if (p.waitForReadyRead(1000))
                saida += QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(saida.contains(QLatin1String("PARADO\n")), qPrintable(saida + QString::fromUtf8(p.readAllStandardError())));
        p.kill();
        QVERIFY(p.waitForFinished(60000));

        // The killed run's guard, on the servers judged by the server's clock, as if its time
        // had passed (a run killed is silent from then on).
        {
            Ligacao principal(QStringLiteral("principal"), ModBD::nomeBDPrincipal());
            QVERIFY(principal.db.isOpen());
            if (tipo != QLatin1String("sqlite"))
                OVINTRA_EXECUTA(principal.db, QStringLiteral("UPDATE restauros SET SINAL = SINAL - 1000"));
        }
        // The next opening of the company.
        QString esperado;
        if (!dito.isEmpty()) {
            Ligacao principal(QStringLiteral("principal"), ModBD::nomeBDPrincipal());
            auto q = testsupport::consulta(principal.db, QStringLiteral("SELECT POSTO, INICIO FROM marcasrestauro WHERE EMPRESA = 7"));
            OVINTRA_VERIFICA(q);
            QVERIFY(q->next());
            QCOMPARE(q->value(0).toString(), QSysInfo::machineHostName().left(100));
            esperado = QString::fromUtf8("O restauro da empresa 7 a partir do arquivo %1, começado no posto %2 em %3, foi interrompido %4 "
                                         "Restaure de novo esse arquivo (Cópias de segurança, Restore) para ter a empresa como o "
                                         "arquivo a guarda.")
                           .arg(QDir::toNativeSeparators(copia->arquivo), q->value(0).toString(),
                                QDateTime::fromSecsSinceEpoch(q->value(1).toLongLong()).toLocalTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")),
                                dito);
        }
        {
            Ligacao viva(QStringLiteral("viva"), ModBD::nomeBDEmpresa(7));
            QVERIFY(viva.db.isOpen());
            const auto aviso = Copias::avisoRestauroInterrompido(copiasteste::ambiente(), 7, viva.db);
            OVINTRA_VERIFICA(aviso);
            QCOMPARE(*aviso, esperado);
            // Where the kill left the company: as it was before the swap, whole once the restore ended.
            if (parar == QString::fromUtf8("A instalar os formatos..."))
                QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);
            if (parar == QLatin1String("consulta 2"))
                QCOMPARE(consultas(viva.db), QStringList{QStringLiteral("Q1")});
            if (dito.isEmpty())
                QCOMPARE(consultas(viva.db), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}));
        }
        // The remedy the message names: the archive restored again, the company whole, nothing more
        // to tell.
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, true, kAdmin}));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(testsupport::leFicheiro(empresa.instalacao().pastaLayouts() + QStringLiteral("/Fact.rpx")), QByteArray("<vivo/>"));
        Ligacao viva(QStringLiteral("viva"), ModBD::nomeBDEmpresa(7));
        QVERIFY(viva.db.isOpen());
        QCOMPARE(consultas(viva.db), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}));
        QCOMPARE(testsupport::conta(viva.db, QStringLiteral("SELECT COUNT(*) FROM Q3 WHERE a = 9001")), 1);
        const auto aviso = Copias::avisoRestauroInterrompido(copiasteste::ambiente(), 7, viva.db);
        OVINTRA_VERIFICA(aviso);
        QCOMPARE(*aviso, QString());
    }

    // A restore that ends with the company as it was (cancelled while it installs the layouts)
    // puts back the mark that a restore killed before it left: the company is still as that one
    // left it.
    void canceladoDepoisDeMorto_data() { testsupport::linhasTiposBD(); }
    void canceladoDepoisDeMorto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("cancelado-%1").arg(tipo));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        testsupport::fechaLigacoesPartilhadas();
        // The mark of a run killed in its swap, whose guard is gone.
        {
            Ligacao principal(QStringLiteral("principal"), ModBD::nomeBDPrincipal());
            QVERIFY(principal.db.isOpen());
            OVINTRA_VERIFICA(Tivorn::garanteTabelaMarcasRestauro(principal.db));
            OVINTRA_EXECUTA(principal.db, QStringLiteral("INSERT INTO marcasrestauro (EMPRESA, EXECUCAO, POSTO, INICIO, PASSO, ARQUIVO, CONSULTAS) "
                                                         "VALUES (7, 'a1b2c3d4e5f6', 'outro', 1700000000, 2, 'antigo.zip', '')"));
        }
        const auto lida = [&] {
            Ligacao viva(QStringLiteral("viva"), ModBD::nomeBDEmpresa(7));
            const auto aviso = Copias::avisoRestauroInterrompido(copiasteste::ambiente(), 7, viva.db);
            return aviso ? *aviso : aviso.mensagem;
        };
        const QString antes = lida();
        QVERIFY2(antes.startsWith(QString::fromUtf8("O restauro da empresa 7 a partir do arquivo antigo.zip, começado no posto outro em ")), qPrintable(antes));
        bool formatos = false;
        Copias::Acompanhamento a;
        a.linha = [&](const QString& l) { formatos = formatos || l == QString::fromUtf8("A instalar os formatos..."); };
        a.cancelado = [&] { return formatos; };
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, true, kAdmin}, a);
        QVERIFY2(!r.ok && r.recusado(), qPrintable(r.mensagem));
        QCOMPARE(lida(), antes);
        // A restore to its end takes it away.
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, true, kAdmin}));
        QCOMPARE(lida(), QString());
    }
};

static int correTstRestauroInterrompido(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--restaura-e-para") == 0)
        return restauraEPara();
    TstRestauroInterrompido t;
    return testsupport::executaTestes(&t, argc, argv);
}

OVINTRA_SUITE_PROPRIA(correTstRestauroInterrompido)

} // namespace tst_restaurointerrompido
#include "tst_restaurointerrompido.moc"
