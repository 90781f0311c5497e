// A restore loads only what a backup of the program holds, and desks keep their work: the
// statements of a MariaDB dump that may run and those that refuse it; crafted archives on both
// kinds (a client command, another database, the main database, a file written, a trigger, a
// view, a routine, grants, a session mode, an entry beyond the bound), each refused with nothing
// changed; a desk that keeps saving while another restores; a backup refused to a user who may
// not open the company; the leftovers of a killed backup or restore removed at the next start.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "CopiasTeste.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "data/administracao/InstrucoesCopia.h"
#include "data/empresa/AberturaEmpresa.h"
#include "platform/Arquivo.h"
#include "platform/Zip.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QBuffer>
#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

namespace tst_restauroseguro {

using testsupport::escreveFicheiro;
using testsupport::leFicheiro;

namespace {

using copiasteste::familias;
using copiasteste::insereFamilia;
using copiasteste::kAdmin;
using copiasteste::kDia;
using copiasteste::kUtil;
using copiasteste::registaEmpresa;

bool sqlite(const QString& tipo) { return tipo == QLatin1String("sqlite"); }

// The archive's database entry, changed by `muda`, packed again with a layout "<novo/>".
QString forjaArquivo(const QString& original, const QString& pasta, const std::function<bool(const QString&)>& muda)
{
    const QString dentro = pasta + QStringLiteral("/dentro");
    if (!Arquivo::extrai(original, dentro))
        return {};
    QStringList ficheiros;
    for (const QString& n : QDir(dentro).entryList(QDir::Files)) {
        if (n.endsWith(QLatin1String(".rpx")))
            escreveFicheiro(QDir(dentro).filePath(n), "<novo/>");
        else if (!muda(QDir(dentro).filePath(n)))
            return {};
        ficheiros << QDir(dentro).filePath(n);
    }
    CZip z;
    z.setZipFile(pasta + QStringLiteral("/forjado.zip"));
    for (const QString& f : std::as_const(ficheiros))
        z.AddFileSpec(f);
    return z.Zip() == CZip::Ok ? z.ZipFile() : QString();
}

// Adds the text to a dump after its first table's rows.
bool injecta(const QString& ficheiro, const QByteArray& texto)
{
    QByteArray b = leFicheiro(ficheiro);
    const qsizetype i = b.indexOf("UNLOCK TABLES;");
    if (i < 0)
        return false;
    b.insert(i + 14, "\n" + texto + "\n");
    return escreveFicheiro(ficheiro, b);
}

bool executaSqlite(const QString& ficheiro, const QByteArray& sql)
{
    bool ok = false;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forja"));
        d.setDatabaseName(ficheiro);
        ok = d.open() && testsupport::executa(d, QString::fromUtf8(sql));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("forja"));
    return ok;
}

// The statements of a dump, one per entry.
QList<QByteArray> instrucoes(const QByteArray& dump)
{
    QBuffer b;
    b.setData(dump);
    b.open(QIODevice::ReadOnly);
    Copias::LeitorInstrucoes l(&b);
    QList<QByteArray> r;
    QByteArray i;
    while (l.proxima(&i))
        r << i.trimmed();
    return r;
}

} // namespace

class TstRestauroSeguro : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The dump is split where the server splits it: not at a ";" inside a text, a quoted name
    // or a comment; the client's sandbox line first is no statement.
    void divisao()
    {
        const QByteArray dump = "/*M!999999\\- enable the sandbox mode */ \n"
                                "-- a comment; with a semicolon\n"
                                "/*!40101 SET NAMES utf8mb4 */;\n"
                                "INSERT INTO `t;x` VALUES (1,'a\\';b','c'';d',\"e;f\"),(2, /* g; */ 3);\n"
                                "# h; i\n"
                                "UNLOCK TABLES;\n"
                                "DROP TABLE IF EXISTS `t`";
        const QList<QByteArray> r = instrucoes(dump);
        QCOMPARE(r.size(), 4);
        QCOMPARE(r.at(0), QByteArray("-- a comment; with a semicolon\n/*!40101 SET NAMES utf8mb4 */"));
        QVERIFY(r.at(1).endsWith("(2, /* g; */ 3)"));
        QCOMPARE(r.at(2), QByteArray("# h; i\nUNLOCK TABLES"));
        QCOMPARE(r.at(3), QByteArray("DROP TABLE IF EXISTS `t`"));
    }

    // What the backup writes passes; everything else is named.
    void instrucao_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("recusa");   // empty: it may run
        auto passa = [](const char* nome, const char* sql) { QTest::newRow(nome) << QByteArray(sql) << QString(); };
        auto recusa = [](const char* nome, const char* sql, const char* texto) {
            QTest::newRow(nome) << QByteArray(sql) << QString::fromUtf8(texto);
        };
        // The dump of a company's tables, as mariadb-dump writes it.
        passa("guarda conjunto", "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */");
        passa("nomes", "/*!40101 SET NAMES utf8mb4 */");
        passa("fuso", "/*!40103 SET TIME_ZONE='+00:00' */");
        passa("chaves", "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */");
        passa("modo", "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */");
        passa("repõe modo", "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */");
        passa("notas", "/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */");
        passa("cliente", "SET character_set_client = utf8mb4");
        passa("apaga", "DROP TABLE IF EXISTS `vrelfam`");
        passa("cria",
              "CREATE TABLE `vrelfam` (\n  `COD_FAMILIA` int(11) NOT NULL,\n"
              "  `ART_FAMILIA` varchar(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT NULL,\n"
              "  `d` decimal(15,2) DEFAULT 1.50,\n  `t` datetime DEFAULT current_timestamp(),\n"
              "  PRIMARY KEY (`COD_FAMILIA`),\n  KEY `ix` (`ART_FAMILIA`(10))\n"
              ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
        passa("tranca", "LOCK TABLES `vrelfam` WRITE");
        passa("desliga chaves", "/*!40000 ALTER TABLE `vrelfam` DISABLE KEYS */");
        passa("linhas", "INSERT INTO `vrelfam` VALUES\n(1,'a\\'b;c',0x00FF,2.50,_binary 'x'),\n(2,NULL,NULL,-3.00,'')");
        passa("destranca", "UNLOCK TABLES");
        passa("só comentário", "-- Dump completed on 2024-03-05");

        recusa("comando do cliente", "\\! touch /tmp/x", "um comando do cliente mariadb (\\!)");
        recusa("system", "system touch /tmp/x", "um comando do cliente mariadb (system)");
        recusa("source", "source /tmp/x.sql", "um comando do cliente mariadb (source)");
        recusa("delimitador", "DELIMITER ;;", "um comando do cliente mariadb (delimiter)");
        recusa("use", "USE `tivorn`", "a mudança de base de dados (USE)");
        recusa("outra base", "INSERT INTO `vrel8`.`vrelfam` VALUES (1)", "uma referência a outra base de dados (vrel8.vrelfam)");
        recusa("outra base numa tabela", "CREATE TABLE `x` (`a` int, FOREIGN KEY (`a`) REFERENCES `tivorn`.`mainutil` (`u`))",
               "uma referência a outra base de dados (tivorn.mainutil)");
        recusa("apaga base", "DROP DATABASE `vrel8`", "uma instrução sobre outra base de dados (DROP DATABASE)");
        recusa("ficheiro escrito", "SELECT 'x' INTO OUTFILE '/tmp/x'", "a escrita de um ficheiro (INTO OUTFILE)");
        recusa("ficheiro numa condição", "/*!50001 SELECT 1 INTO DUMPFILE '/tmp/x' */", "a escrita de um ficheiro (INTO DUMPFILE)");
        recusa("ficheiro lido", "LOAD DATA INFILE '/etc/passwd' INTO TABLE `t`", "a leitura de um ficheiro (LOAD DATA)");
        recusa("ficheiro nas linhas", "INSERT INTO `t` VALUES (LOAD_FILE('/etc/passwd'))", "a leitura de um ficheiro (LOAD_FILE)");
        recusa("permissões", "GRANT ALL ON *.* TO 'x'@'%'", "utilizadores ou permissões (GRANT)");
        recusa("utilizador", "CREATE USER 'x'@'%' IDENTIFIED BY 'y'", "utilizadores ou permissões (CREATE USER)");
        recusa("palavra-passe", "SET PASSWORD FOR 'root'@'localhost' = PASSWORD('x')", "utilizadores ou permissões (SET PASSWORD)");
        recusa("rotina", "CREATE DEFINER=`root`@`localhost` PROCEDURE `p`() SELECT 1", "uma rotina (CREATE PROCEDURE)");
        recusa("gatilho",
               "/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER `g` AFTER INSERT ON `vrelfam` "
               "FOR EACH ROW DELETE FROM `vrelmov` */",
               "um gatilho (CREATE TRIGGER)");
        recusa("evento", "CREATE EVENT `e` ON SCHEDULE EVERY 1 HOUR DO DELETE FROM `t`", "um evento (CREATE EVENT)");
        recusa("vista",
               "/*!50001 CREATE ALGORITHM=UNDEFINED */ /*!50013 DEFINER=`root`@`localhost` SQL SECURITY DEFINER */ "
               "/*!50001 VIEW `v` AS select 1 AS `a` */",
               "uma vista (CREATE VIEW)");
        recusa("modo sem escapes", "SET SQL_MODE='NO_BACKSLASH_ESCAPES'",
               "uma instrução que a cópia do programa não escreve (SET SQL_MODE='NO_BACKSLASH_ESCAPES')");
        recusa("cópia forjada do modo", "SET @OLD_SQL_MODE='NO_BACKSLASH_ESCAPES'",
               "uma instrução que a cópia do programa não escreve (SET @OLD_SQL_MODE='NO_BACKSLASH_ESCAPES')");
        recusa("outro conjunto", "SET NAMES gbk", "uma instrução que a cópia do programa não escreve (SET NAMES gbk)");
        recusa("servidor", "SET GLOBAL general_log = 1", "uma definição do servidor (SET GLOBAL)");
        recusa("motor de ficheiros", "CREATE TABLE `t` (`a` int) ENGINE=CONNECT TABLE_TYPE=CSV FILE_NAME='/etc/passwd'",
               "uma tabela de um motor que a cópia do programa não usa (ENGINE=CONNECT)");
        recusa("outra pasta", "CREATE TABLE `t` (`a` int) ENGINE=MyISAM DATA DIRECTORY='/tmp'",
               "uma tabela guardada noutra pasta (DATA DIRECTORY)");
        recusa("função numa tabela", "CREATE TABLE `t` (`a` int CHECK (sys_exec('touch /tmp/x')))", "uma função numa tabela (SYS_EXEC)");
        recusa("linhas lidas de outra", "INSERT INTO `t` SELECT * FROM `u`",
               "uma instrução que a cópia do programa não escreve (INSERT INTO `t` SELECT * FROM `u`)");
        recusa("outra instrução", "UPDATE `t` SET `a` = 1", "uma instrução que a cópia do programa não escreve (UPDATE `t` SET `a` = 1)");
    }
    void instrucao()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, recusa);
        QCOMPARE(Copias::recusaInstrucao(sql), recusa);
    }

    // Crafted archives: each refused with what it holds, the live company, its layouts, the main
    // database and the disk as they were.
    void arquivosForjados_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("texto");   // what the refusal names
        for (const QString& t : testsupport::tiposBD()) {
            auto linha = [&](const char* caso, const char* texto) {
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(caso))) << t << QString::fromUtf8(caso) << QString::fromUtf8(texto);
            };
            if (sqlite(t)) {
                linha("gatilho", "um gatilho (apaga)");
                linha("vista", "uma vista (espia)");
            } else {
                linha("comando do cliente", "um comando do cliente mariadb (\\!)");
                linha("system", "um comando do cliente mariadb (system)");
                linha("outra empresa", "uma referência a outra base de dados (vrel8.vrelfam)");
                linha("base principal", "uma referência a outra base de dados (");
                linha("use", "a mudança de base de dados (USE)");
                linha("ficheiro", "a escrita de um ficheiro (INTO OUTFILE)");
                linha("gatilho", "um gatilho (CREATE TRIGGER)");
                linha("vista", "uma vista (CREATE VIEW)");
                linha("rotina", "uma rotina (CREATE PROCEDURE)");
                linha("permissões", "utilizadores ou permissões (GRANT)");
                linha("modo", "uma instrução que a cópia do programa não escreve (SET SQL_MODE='NO_BACKSLASH_ESCAPES')");
            }
            linha("grande", "mais do que o espaço disponível");
        }
    }
    void arquivosForjados()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, texto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        const QString layouts = empresa.instalacao().pastaLayouts();
        const QString pasta = m_dir.filePath(QStringLiteral("forjado-%1-%2").arg(tipo, QString::number(qHash(caso))));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const QString marca = pasta + QStringLiteral("/marca");
        const QByteArray principal = ModBD::nomeBDPrincipal().toUtf8();
        const QHash<QString, QByteArray> injeccoes{
            {QStringLiteral("comando do cliente"), "\\! touch " + marca.toUtf8() + "\n"},
            {QStringLiteral("system"), "system touch " + marca.toUtf8() + "\n"},
            {QStringLiteral("outra empresa"), "CREATE TABLE `vrel8`.`vrelfam` (`a` int);\nINSERT INTO `vrel8`.`vrelfam` VALUES (1);"},
            {QStringLiteral("base principal"), "INSERT INTO `" + principal + "`.`mainempresas` (EMPCOD, EMPNOME) VALUES (99, 'intrusa');"},
            {QStringLiteral("use"), "USE `" + principal + "`;\nINSERT INTO `mainempresas` (EMPCOD, EMPNOME) VALUES (99, 'intrusa');"},
            {QStringLiteral("ficheiro"), "SELECT 'x' INTO OUTFILE '" + marca.toUtf8() + "';"},
            {QStringLiteral("gatilho"), "/*!50003 CREATE*/ /*!50003 TRIGGER `apaga` AFTER INSERT ON `vrelfam` FOR EACH ROW "
                                        "DELETE FROM `vrelfam` */;"},
            {QStringLiteral("vista"), "/*!50001 CREATE ALGORITHM=UNDEFINED */ /*!50001 VIEW `espia` AS select 1 AS `a` */;"},
            {QStringLiteral("rotina"), "CREATE PROCEDURE `p`() DELETE FROM `vrelfam`;"},
            {QStringLiteral("permissões"), "GRANT ALL ON *.* TO 'intruso'@'%' IDENTIFIED BY 'x';"},
            {QStringLiteral("modo"), "SET SQL_MODE='NO_BACKSLASH_ESCAPES';"},
        };
        const QHash<QString, QByteArray> sqliteForjado{
            {QStringLiteral("gatilho"), "CREATE TRIGGER apaga AFTER INSERT ON vrelfam BEGIN DELETE FROM vrelfam; END"},
            {QStringLiteral("vista"), "CREATE VIEW espia AS SELECT * FROM vrelfam"},
        };
        QString zip = copia->arquivo;
        Copias::PedidoRestauro pedido{QString(), 7, true, kAdmin};
        if (caso == QLatin1String("grande")) {
            pedido.limiteBytes = 4096;   // below the database's own size
            zip = forjaArquivo(copia->arquivo, pasta, [](const QString&) { return true; });
        } else {
            zip = forjaArquivo(copia->arquivo, pasta, [&](const QString& f) {
                return sqlite(tipo) ? executaSqlite(f, sqliteForjado.value(caso)) : injecta(f, injeccoes.value(caso));
            });
        }
        QVERIFY(!zip.isEmpty());
        pedido.arquivo = zip;
        testsupport::fechaLigacoesPartilhadas();
        const QByteArray ficheiroAntes = sqlite(tipo) ? leFicheiro(ModBD::ficheiroBDEmpresa(7)) : QByteArray();
        const QStringList dadosAntes = QDir(empresa.instalacao().pastaDados()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const Resultado r = Copias::restaura(copiasteste::ambiente(), pedido);
        QVERIFY2(!r.ok && r.recusado(), qPrintable(r.mensagem));
        QVERIFY2(r.recusa->texto.contains(texto), qPrintable(r.recusa->texto));
        QVERIFY(r.recusa->texto.contains(QStringLiteral("Nada foi alterado.")));

        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(leFicheiro(layouts + QStringLiteral("/Fact.rpx")), QByteArray("<vivo/>"));
        QVERIFY(!QFileInfo::exists(marca));
        QCOMPARE(QDir(empresa.instalacao().pastaDados()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), dadosAntes);
        if (sqlite(tipo)) {
            QCOMPARE(leFicheiro(ModBD::ficheiroBDEmpresa(7)), ficheiroAntes);
        } else {
            ModBD::LigacaoTemporaria l(QStringLiteral("servidor"));
            auto srv = ModBD::preparaLigacao(l.nome(), QString());
            QVERIFY(srv && srv->open());
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%' OR SCHEMA_NAME = 'vrel8'")), 0);
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM %1.mainempresas WHERE EMPCOD = 99").arg(ModBD::nomeBDPrincipal())), 0);
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = 'intruso'")), 0);
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = 'vrel7'")), 0);
        }
    }

    // Desk B has the company open and keeps saving while desk A restores it: every save B was
    // told succeeded after the restore ended is in the live company, with the restored rows.
    void duasSecretarias_data() { testsupport::linhasTiposBD(); }
    void duasSecretarias()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(registaEmpresa(empresa.principal()));
        QVERIFY(insereFamilia(empresa.bd(), 9001));
        const QString pasta = m_dir.filePath(QStringLiteral("secretarias-") + tipo);
        QDir().mkpath(pasta);
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")));
        testsupport::fechaLigacoesPartilhadas();

        std::atomic<bool> parar{false}, reposto{false}, aberta{false};
        std::atomic<int> depois{0};
        QList<int> confirmadasDepois;
        QMutex m;
        QThread* mesaB = QThread::create([&] {
            ModBD::LigacaoTemporaria l(QStringLiteral("mesab"));
            auto db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(7));
            if (!db || !db->open())
                return;
            Dialecto::preparaSessao(*db);
            aberta = true;
            for (int i = 0; !parar && i < 100000; ++i) {
                const bool comecouDepois = reposto;
                db->transaction();
                QSqlQuery q(*db);
                if (Dialecto::corre(q, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"),
                                    {20000 + i, QStringLiteral("mesa B")})
                    && db->commit()) {
                    if (comecouDepois) {
                        QMutexLocker t(&m);
                        confirmadasDepois << 20000 + i;
                        ++depois;
                    }
                } else {
                    db->rollback();
                }
                QThread::msleep(2);
            }
        });
        mesaB->start();
        QTRY_VERIFY_WITH_TIMEOUT(aberta.load(), 10000);
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        reposto = true;
        QTRY_VERIFY_WITH_TIMEOUT(depois >= 10 || !r.ok, 20000);
        parar = true;
        mesaB->wait();
        delete mesaB;
        OVINTRA_VERIFICA(r);
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QVERIFY(!confirmadasDepois.isEmpty());
        QStringList codigos;
        for (int c : std::as_const(confirmadasDepois))
            codigos << QString::number(c);
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA IN (%1)").arg(codigos.join(QLatin1Char(',')))), confirmadasDepois.size());
    }

    // A user barred from a company neither sees it in the backup's list nor backs it up.
    void semDireito_data() { testsupport::linhasTiposBD(); }
    void semDireito()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(registaEmpresa(empresa.principal()));
        QSqlDatabase p = empresa.principal();
        Empresas::garantePermiemp(p);
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (1, 2, 7, 1)")));
        const auto lista = Copias::empresas(p, 2);
        OVINTRA_VERIFICA(lista);
        for (const Copias::ItemEmpresa& e : *lista)
            QVERIFY(e.codigo != 7);
        const QString pasta = m_dir.filePath(QStringLiteral("semdireito-") + tipo);
        QDir().mkpath(pasta);
        OVINTRA_RECUSA(Copias::fazCopia(copiasteste::ambiente(), 7, 2, pasta, kDia),
                       QString::fromUtf8("Não tem permissão para abrir a empresa 7, nem para fazer a sua cópia de segurança."));
        QCOMPARE(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        OVINTRA_VERIFICA(Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia));
    }

    // What a killed backup or restore left (its working folder, an account file of an older
    // version, a staging database) goes at the next start; the work of a run still going stays.
    void restosNoArranque_data() { testsupport::linhasTiposBD(); }
    void restosNoArranque()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(registaEmpresa(empresa.principal()));
        const QDir dados(empresa.instalacao().pastaDados());
        // A backup killed halfway: its folder with the snapshot, its lock naming a process that
        // is gone.
        QProcess morto;
        morto.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
        QVERIFY(morto.waitForStarted());
        const qint64 pid = morto.processId();
        QVERIFY(morto.waitForFinished());
        const QString morta = dados.filePath(QStringLiteral(".vrl-copia-AbC123"));
        QVERIFY(escreveFicheiro(morta + QStringLiteral("/vrel7.db"), QByteArray(4096, 'x')));
        QVERIFY(escreveFicheiro(morta + QStringLiteral("/trabalho.lock"),
                                QByteArray::number(pid) + "\nnenhum\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        // A restore at work on another desk: its lock held.
        const QString viva = dados.filePath(QStringLiteral(".vrel7-repor-XyZ789"));
        QVERIFY(QDir().mkpath(viva));
        QLockFile tranca(viva + QStringLiteral("/trabalho.lock"));
        QVERIFY(tranca.tryLock(0));
        const QString conta = QDir(QDir::tempPath()).filePath(QStringLiteral("ovintra-conta-Teste1.cnf"));
        QVERIFY(escreveFicheiro(conta, "[client]\npassword=\"segredo\"\n"));
        ModBD::LigacaoTemporaria outra(QStringLiteral("outrorestauro"));
        if (!sqlite(tipo)) {
            auto srv = ModBD::preparaLigacao(outra.nome(), QString());
            QVERIFY(srv && srv->open());
            QVERIFY(testsupport::executa(*srv, QStringLiteral("CREATE DATABASE vrel7_repor")));
            QVERIFY(testsupport::executa(*srv, QStringLiteral("CREATE DATABASE vrel9_repor")));
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT GET_LOCK('ovintra-restauro-vrel9', 0)")), 1);
        }

        OVINTRA_VERIFICA(Copias::limpaRestos(copiasteste::ambiente()));
        QVERIFY(!QFileInfo::exists(morta));
        QVERIFY(!QFileInfo::exists(conta));
        QVERIFY(QFileInfo::exists(viva));
        if (!sqlite(tipo)) {
            QSqlDatabase srv = QSqlDatabase::database(outra.nome());
            QCOMPARE(testsupport::conta(srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'vrel7_repor'")), 0);
            QCOMPARE(testsupport::conta(srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'vrel9_repor'")), 1);
            QVERIFY(testsupport::executa(srv, QStringLiteral("DROP DATABASE vrel9_repor")));
        }
        tranca.unlock();
        QDir(viva).removeRecursively();
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRestauroSeguro)

} // namespace tst_restauroseguro
#include "tst_restauroseguro.moc"
