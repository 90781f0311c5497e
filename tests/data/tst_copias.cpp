// Backups and restores of a company: the archive's name and contents; a backup taken while
// another connection writes, restored to a database that passes its checks; the refusals of a
// restore (not the administrator, no archive, an escaping entry, another company's database, no
// database, a damaged one), each leaving the live database and layouts as they were; an archive
// of an older version restored at that version and upgraded by the company's opening.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "CopiasTeste.h"
#include "data/Actualizacao.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "data/administracao/EscritorCopia.h"
#include "data/empresa/AberturaEmpresa.h"
#include "support/BaseDados.h"
#include "platform/Zip.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <optional>

namespace tst_copias {

using testsupport::escreveFicheiro;
using testsupport::leFicheiro;

namespace {

using copiasteste::familias;
using copiasteste::insereFamilia;
using copiasteste::kAdmin;
using copiasteste::kDia;
using copiasteste::kUtil;
using copiasteste::refazAnterior;
using copiasteste::registaEmpresa;

// Marks: 9001 "MARCA", 9002 "SEGUNDA", 9003 "DEPOIS".

// An archive of the files given (entry = file name).
QString arquivo(const QString& caminho, const QStringList& ficheiros)
{
    CZip z;
    z.setZipFile(caminho);
    for (const QString& f : ficheiros)
        z.AddFileSpec(f);
    return z.Zip() == CZip::Ok ? caminho : QString();
}

} // namespace

class TstCopias : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void nomes_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("bak");
        QTest::newRow("7 a 5 de Março") << 7 << kDia << "vrl720240305.zip" << "/main/Backup/Vrel7_backup_20240305.bak";
        QTest::newRow("123 no fim do ano") << 123 << QDate(2024, 12, 31) << "vrl12320241231.zip" << "/main/Backup/Vrel123_backup_20241231.bak";
    }
    void nomes()
    {
        QFETCH(int, codigo);
        QFETCH(QDate, dia);
        QFETCH(QString, zip);
        QFETCH(QString, bak);
        QCOMPARE(Copias::nomeArquivo(codigo, dia), zip);
        QCOMPARE(Copias::ficheiroBackupSqlServer(QStringLiteral("/main"), codigo, dia), bak);
    }

    void textoEmpresa_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("curto") << "Loja" << 7 << QStringLiteral("Loja") + QString(36, QLatin1Char(' ')) + QStringLiteral("(007)");
        QTest::newRow("longo cortado a 40") << QString(45, QLatin1Char('x')) << 12 << QString(40, QLatin1Char('x')) + QStringLiteral("(012)");
        QTest::newRow("espaços aparados") << " A  " << 250 << QStringLiteral("A") + QString(39, QLatin1Char(' ')) + QStringLiteral("(250)");
    }
    void textoEmpresa()
    {
        QFETCH(QString, nome);
        QFETCH(int, codigo);
        QFETCH(QString, texto);
        QCOMPARE(Copias::textoEmpresa(nome, codigo), texto);
    }

    // The server's backup statement: the database name quoted, the path and the name bound.
    void instrucaoSqlServer()
    {
        const auto i = Copias::instrucaoBackupSqlServer(7, QStringLiteral("/m/Backup/x'; DROP DATABASE a;--.bak"));
        QVERIFY(i.sql.startsWith(QStringLiteral("BACKUP DATABASE [Vrel7] TO  DISK = ? WITH NOFORMAT, NOINIT,  NAME = ?")));
        QVERIFY(!i.sql.contains(QStringLiteral("DROP")));
        QCOMPARE(i.valores.size(), 2);
        QCOMPARE(i.valores.at(1).toString(), QStringLiteral("Vrel7-Full Database Backup"));
    }

    // The one routine that tells a company's key form from its tables, from the declared types
    // a backup's definitions give (SQLite's and a server's words) and from a live company of
    // either kind and form: numbers or GUID texts, or none for a key column of no such type or
    // a table without one.
    void formaChaves_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("declarado");
        QTest::addColumn<int>("forma");   // 0 numbers, 1 GUID texts, -1 none
        QTest::newRow("SQLite número") << "vrelcabstk" << "INTEGER" << 0;
        QTest::newRow("SQLite GUID") << "vrelcabstk" << "TEXT" << 1;
        QTest::newRow("servidor número") << "vrelcabstk" << "bigint(20) NOT NULL" << 0;
        QTest::newRow("servidor GUID") << "vrelcabstk" << "varchar(38) NOT NULL" << 1;
        QTest::newRow("texto fixo") << "vrelcabstk" << "char(38)" << 1;
        QTest::newRow("linhas") << "vrellinstk" << "BIGINT" << 0;
        QTest::newRow("movimentos GUID") << "vrelmov" << "NVARCHAR(38)" << 1;
        QTest::newRow("bytes") << "vrelcabstk" << "blob" << -1;
        QTest::newRow("data") << "vrelcabstk" << "DATETIME" << -1;
        QTest::newRow("tabela sem chave") << "vrelfam" << "INTEGER" << -1;
    }
    void formaChaves()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, declarado);
        QFETCH(int, forma);
        const Esquema::Tabela* t = Esquema::tabela(tabela);
        QVERIFY(t);
        QList<Dialecto::ColunaTabela> colunas;
        for (const Esquema::Campo& c : t->campos)
            colunas << Dialecto::colunaDeclarada(c.nome, c.tipo == Dialecto::TipoCampo::Chave || tabela == QLatin1String("vrelfam") ? declarado : QStringLiteral("INTEGER"));
        const std::optional<bool> f = Esquema::chavesGuid(tabela, colunas);
        QCOMPARE(f.has_value() ? int(*f) : -1, forma);
        if (tabela == QLatin1String("vrelcabstk"))
            QVERIFY(Esquema::chavesGuid(colunas) == f);
        QVERIFY(!Esquema::chavesGuid(QList<Dialecto::ColunaTabela>{}).has_value());
    }
    void formaChavesEmpresa_data() { copiasteste::linhasTiposChaves(); }
    void formaChavesEmpresa()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::formaChaves(empresa.bd()) == std::optional<bool>(guid));
    }

    // What a restore says of a statement the server or the staging file refused: each cause by
    // its name (the disk full, a table full, a privilege refused, a server that only reads, the
    // connection lost), a key or a value that is the archive's, and any other refusal the
    // server's, never the archive's fault.
    void causasCarga_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        const QString disco = QString::fromUtf8("O disco onde fica a base de dados está cheio");
        const QString permissao = QString::fromUtf8("não tem permissão para fazer o restauro");
        QTest::newRow("mariadb/disco cheio") << "QMYSQL" << "1021" << "Disk full (/var/lib/mysql); waiting" << disco;
        QTest::newRow("mariadb/tabela cheia") << "QMYSQL" << "1114" << "The table 'vrelfam' is full" << disco;
        QTest::newRow("mariadb/sem espaço") << "QMYSQL" << "3" << "Error writing file (Errcode: 28 \"No space left on device\")" << disco;
        QTest::newRow("mariadb/sem permissão") << "QMYSQL" << "1142" << "INSERT command denied to user 'x'@'y' for table 'vrelfam'" << permissao;
        QTest::newRow("mariadb/só de leitura") << "QMYSQL" << "1290" << "The MariaDB server is running with the --read-only option" << permissao;
        QTest::newRow("mariadb/ligação perdida") << "QMYSQL" << "2013" << "Lost connection to server during query"
                                                 << QString::fromUtf8("A ligação ao servidor perdeu-se a meio do restauro.");
        QTest::newRow("mariadb/chave repetida") << "QMYSQL" << "1062" << "Duplicate entry '1' for key 'PRIMARY'" << QString::fromUtf8("uma chave repete-se nelas");
        QTest::newRow("mariadb/valor grande") << "QMYSQL" << "1406" << "Data too long for column 'a' at row 1" << QString::fromUtf8("um valor não cabe na sua coluna");
        QTest::newRow("mariadb/outra") << "QMYSQL" << "1366" << "Incorrect integer value" << QString::fromUtf8("o servidor recusou-as (erro 1366)");
        QTest::newRow("sqlite/disco cheio") << "QSQLITE" << "13" << "database or disk is full" << disco;
        QTest::newRow("sqlite/só de leitura") << "QSQLITE" << "8" << "attempt to write a readonly database" << permissao;
    }
    void causasCarga()
    {
        QFETCH(QString, driver);
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        const QString nome = QStringLiteral("causas_") + driver;
        {
            QSqlDatabase db = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false) : QSqlDatabase::addDatabase(driver, nome);
            db.setHostName(QStringLiteral("servidor-teste"));
            const QSqlError e(QStringLiteral("driver"), texto, QSqlError::StatementError, codigo);
            const Resultado r = Copias::falhaCarga(e, db, QStringLiteral("vrelfam"));
            QVERIFY(!r.ok);
            QVERIFY2(r.mensagem.contains(esperado), qPrintable(r.mensagem));
            QVERIFY2(!r.mensagem.contains(texto), qPrintable(r.mensagem));
            // Outside a load, the same causes; any other refusal keeps the text given.
            const Resultado s = Copias::falhaServidor(e, db, QStringLiteral("outra"));
            const bool causa = !esperado.startsWith(QLatin1String("um")) && !esperado.startsWith(QLatin1String("o servidor"));
            QVERIFY2(causa ? s.mensagem.contains(esperado) : s.mensagem == QLatin1String("outra"), qPrintable(s.mensagem));
        }
        QSqlDatabase::removeDatabase(nome);
    }

    void copiaERestaura_data() { copiasteste::linhasTiposChaves(); }
    void copiaERestaura()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(registaEmpresa(empresa.principal()));
        const QString layouts = empresa.instalacao().pastaLayouts();
        QVERIFY(escreveFicheiro(layouts + QStringLiteral("/Fact.rpx"), "<original/>"));
        QVERIFY(escreveFicheiro(layouts + QStringLiteral("/notas.txt"), "não vai"));
        QVERIFY(insereFamilia(empresa.bd(), 9001));
        const QString pasta = m_dir.filePath(QStringLiteral("copia-%1-%2").arg(tipo).arg(guid));
        QDir().mkpath(pasta);

        QStringList linhas;
        Copias::Acompanhamento a{[&](const QString& l) { linhas << l; }, {}, {}};
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia, a);
        OVINTRA_VERIFICA(copia);
        QCOMPARE(copia->arquivo, QDir(pasta).filePath(QStringLiteral("vrl720240305.zip")));
        const QString base = tipo == QLatin1String("sqlite") ? QStringLiteral("vrel7.db") : QStringLiteral("vrel7.sql");
        QCOMPARE(copia->entradas, (QStringList{base, QStringLiteral("Fact.rpx")}));
        // The archive holds the whole company: its owner alone may read it.
        QCOMPARE(QFileInfo(copia->arquivo).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(linhas.contains(QString::fromUtf8("Guardado no arquivo: Fact.rpx")));
        // Only the archive is left in the folder.
        QCOMPARE(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("vrl720240305.zip")});

        // A second backup of the day replaces the first.
        QVERIFY(insereFamilia(empresa.bd(), 9002));
        OVINTRA_VERIFICA(Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia));
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA IN (9001, 9002)")));
        QVERIFY(insereFamilia(empresa.bd(), 9003));
        QVERIFY(escreveFicheiro(layouts + QStringLiteral("/Fact.rpx"), "<mudado/>"));
        testsupport::fechaLigacoesPartilhadas();

        // Without the layouts: the database alone.
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA IN (9001, 9002)")), 2);
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9003")), 0);
        QCOMPARE(leFicheiro(layouts + QStringLiteral("/Fact.rpx")), QByteArray("<mudado/>"));
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, true, kAdmin}));
        QCOMPARE(leFicheiro(layouts + QStringLiteral("/Fact.rpx")), QByteArray("<original/>"));
        // Nothing of the work is left beside the data.
        if (tipo == QLatin1String("sqlite"))
            QCOMPARE(QDir(empresa.instalacao().pastaDados()).entryList({QStringLiteral(".vrel*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        else {
            ModBD::LigacaoTemporaria l(QStringLiteral("servidor"));
            auto srv = ModBD::preparaLigacao(l.nome(), QString());
            QVERIFY(srv && srv->open());
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%'")), 0);
        }
        // The restored company opens as the program opens it.
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
    }

    // An archive of a company at an older version: the restore makes the tables as they stood at
    // that version, loads the rows into them and brings them to the program's version by its
    // own upgrade steps before they take the live company's place, so that the company opens
    // at the current version with the restored rows, no upgrade left to offer.
    void versaoAnterior_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("versao");
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true})
                for (int v : {0, 21})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2/%3").arg(t, guid ? QStringLiteral("/guid") : QString()).arg(v))) << t << guid << v;
    }
    void versaoAnterior()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, versao);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(registaEmpresa(empresa.principal()));
        const QString pasta = m_dir.filePath(QStringLiteral("anterior-%1-%2-%3").arg(tipo).arg(guid).arg(versao));
        QVERIFY(QDir().mkpath(pasta));
        // The older company backed up; then the live company at the current version again.
        QVERIFY(refazAnterior(empresa.bd(), versao, guid));
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        {
            QSqlDatabase db = empresa.bd();
            for (const QString& t : db.tables(QSql::Tables))
                if (!t.startsWith(QLatin1String("sqlite_")))
                    QVERIFY(testsupport::executa(db, QStringLiteral("DROP TABLE ") + Dialecto::citaIdentificador(db, t)));
            OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, guid));
            QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM versao")));
            QVERIFY(testsupport::executa(db, QStringLiteral("INSERT INTO versao (numero) VALUES (?)"), {Esquema::kVersaoActual}));
            QVERIFY(insereFamilia(db, 9001));
        }
        testsupport::fechaLigacoesPartilhadas();

        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        QSqlDatabase db = ModBD::bdEmpresa();
        const auto lida = Empresas::versao(db);
        OVINTRA_VERIFICA(lida);
        QCOMPARE(*lida, Esquema::kVersaoActual);
        QVERIFY(!Empresas::precisaActualizacao(db, *lida));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT NOMETER FROM vrelter WHERE CODTER = 1")).toString(),
                 QString::fromUtf8("Álvaro d'Ávila"));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ART_PRC1 FROM vrelart WHERE ART_COD = 'A1'")).toDouble(), 12.5);
        // The stock effects that a later step derives from the restored types' letters.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT doc_stkqtd FROM vreldocstk WHERE DOC_COD = 2")).toInt(), 1);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT doc_stkqtd FROM vreldocstk WHERE DOC_COD = 4")).toInt(), -1);
        // And the company saves in the columns the steps added.
        QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vrelart SET Larg = 2, Compr = 3 WHERE ART_COD = 'A1'")));
        QVERIFY(insereFamilia(db, 9100));
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA IN (30000, 9100)")), 2);
        QVERIFY(copiasteste::formaChaves(db) == std::optional<bool>(guid));
    }

    // The folders and the server account are the caller's, whatever the working context holds:
    // the layouts come from the folder handed in, the work goes beside the data folder handed
    // in, and on the server the account handed in is the one the dump logs in with.
    void segueOAmbienteDado_data() { testsupport::linhasTiposBD(); }
    void segueOAmbienteDado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(registaEmpresa(empresa.principal()));
        QVERIFY(escreveFicheiro(empresa.instalacao().pastaLayouts() + QStringLiteral("/Fact.rpx"), "<contexto/>"));
        const QString outros = m_dir.filePath(QStringLiteral("outros-formatos-") + tipo);
        const QString trabalho = m_dir.filePath(QStringLiteral("trabalho-") + tipo);
        QVERIFY(QDir().mkpath(outros) && QDir().mkpath(trabalho));
        QVERIFY(escreveFicheiro(outros + QStringLiteral("/Outro.rpx"), "<dado/>"));
        const QString pasta = m_dir.filePath(QStringLiteral("ambiente-") + tipo);
        QDir().mkpath(pasta);

        Copias::Ambiente dado = copiasteste::ambiente();
        dado.pastaFormatos = outros;
        dado.pastaDados = trabalho;
        const QString erpsDoContexto = ModMain::ctx().sErpsDir;
        ModMain::ctx().sErpsDir = m_dir.filePath(QStringLiteral("nao-existe"));
        QStringList vistas;
        Copias::Acompanhamento a{{}, [&](int p) {
            if (p == 50)   // the database is in the working folder: it must be the one handed in
                vistas << QDir(trabalho).entryList({QStringLiteral(".vrl-copia-*")}, QDir::Dirs | QDir::Hidden);
        }, {}};
        auto copia = Copias::fazCopia(dado, 7, kUtil, pasta, kDia, a);
        ModMain::ctx().sErpsDir = erpsDoContexto;
        OVINTRA_VERIFICA(copia);
        const QString base = tipo == QLatin1String("sqlite") ? QStringLiteral("vrel7.db") : QStringLiteral("vrel7.sql");
        QCOMPARE(copia->entradas, (QStringList{base, QStringLiteral("Outro.rpx")}));
        QCOMPARE(vistas.size(), 1);

        if (tipo != QLatin1String("sqlite")) {
            Copias::Ambiente errado = copiasteste::ambiente();
            errado.conta.senha = QStringLiteral("nao-e-esta");
            const auto r = Copias::fazCopia(errado, 7, kUtil, pasta, kDia);
            QVERIFY(!r);
            QVERIFY2(r.mensagem.contains(QStringLiteral("terminou com erro")), qPrintable(r.mensagem));
        }
    }

    // A backup taken while another connection keeps writing restores to a whole database.
    void copiaDuranteEscrita_data() { testsupport::linhasTiposBD(); }
    void copiaDuranteEscrita()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(registaEmpresa(empresa.principal()));
        testsupport::fechaLigacoesPartilhadas();
        const int antes = familias(7);
        std::atomic<bool> parar{false};
        std::atomic<int> escritas{0};
        QThread* escritor = QThread::create([&] {
            ModBD::LigacaoTemporaria l(QStringLiteral("escritor"));
            auto db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(7));
            if (!db || !db->open()) {
                qWarning() << "escritor:" << (db ? db->lastError().text() : db.mensagem);
                return;
            }
            Dialecto::preparaSessao(*db);
            for (int i = 0; !parar && i < 100000; ++i) {
                db->transaction();
                QSqlQuery q(*db);
                const bool escrita = Dialecto::corre(q, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"),
                                                     {10000 + i, QStringLiteral("escrita")});
                if (escrita && db->commit())
                    ++escritas;
                else {
                    qWarning() << "escritor:" << q.lastError().text();
                    db->rollback();
                }
            }
        });
        escritor->start();
        QTRY_VERIFY_WITH_TIMEOUT(escritas > 20, 10000);
        const QString pasta = m_dir.filePath(QStringLiteral("escrita-") + tipo);
        QDir().mkpath(pasta);
        const int antesDaCopia = escritas;
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        const int durante = escritas;
        parar = true;
        escritor->wait();
        delete escritor;
        OVINTRA_VERIFICA(copia);
        testsupport::fechaLigacoesPartilhadas();
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        const int depois = familias(7);
        // Every commit made before the backup began is in it, none made after it ended.
        QVERIFY2(depois >= antes + antesDaCopia && depois <= antes + durante,
                 qPrintable(QStringLiteral("%1 .. %2 .. %3").arg(antes).arg(depois).arg(antes + escritas)));
    }

    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("recusa");
        QTest::addColumn<QString>("texto");
        for (const QString& t : testsupport::tiposBD()) {
            auto linha = [&](const char* caso, bool recusa, const QString& texto) {
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(caso))) << t << QString::fromLatin1(caso) << recusa << texto;
            };
            const QString fim = QString::fromUtf8(" A empresa não foi alterada.");
            linha("utilizador", true, QString::fromUtf8("Esta opção só está disponível para o administrador."));
            linha("sem arquivo", true, QString::fromUtf8("Seleccione o arquivo a restaurar."));
            linha("fuga", true, QString::fromUtf8("O arquivo contém uma entrada que ficaria fora da sua pasta: ../x.rpx.") + fim);
            linha("outra empresa", true, QString::fromUtf8("O arquivo contém a base de dados de outra empresa (vrel8%1).")
                                              .arg(t == QLatin1String("sqlite") ? QStringLiteral(".db") : QStringLiteral(".sql")) + fim);
            linha("só formatos", true, QString::fromUtf8("O arquivo não contém a base de dados da empresa 7 (vrel7%1).")
                                            .arg(t == QLatin1String("sqlite") ? QStringLiteral(".db") : QStringLiteral(".sql")) + fim);
            // The names as the zip library reads them, then as a message shows them.
            linha("nome com controlo", true, QString::fromUtf8("O arquivo contém uma entrada que ficaria fora da sua pasta: ../"));
            linha("entrada repetida", false, QString());
            linha("danificada", false, QString());
            linha("não é zip", false, QString());
            linha("vazio", false, QString());
        }
    }
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(bool, recusa);
        QFETCH(QString, texto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        const QString layouts = empresa.instalacao().pastaLayouts();
        const QString pasta = m_dir.filePath(QStringLiteral("recusa-%1-%2").arg(tipo, QString::number(qHash(caso))));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const QString ext = tipo == QLatin1String("sqlite") ? QStringLiteral(".db") : QStringLiteral(".sql");
        QString zip = copia->arquivo;
        QString perfil = kAdmin;
        const QString f = pasta + QStringLiteral("/f");
        if (caso == QLatin1String("utilizador")) {
            perfil = QStringLiteral("UTIL");
        } else if (caso == QLatin1String("sem arquivo")) {
            zip.clear();
        } else if (caso == QLatin1String("fuga")) {
            // A layout entry whose name is patched, after writing, to climb out of its folder.
            QVERIFY(escreveFicheiro(f + QStringLiteral("/qqqqqqqq"), "<fora/>"));
            zip = arquivo(pasta + QStringLiteral("/fuga.zip"), {f + QStringLiteral("/qqqqqqqq"), f + QStringLiteral("/../vrl720240305.zip")});
            QByteArray b = leFicheiro(zip);
            b.replace("qqqqqqqq", "../x.rpx");
            QVERIFY(escreveFicheiro(zip, b));
        } else if (caso == QLatin1String("outra empresa")) {
            QVERIFY(escreveFicheiro(f + QStringLiteral("/vrel8") + ext, "x"));
            QVERIFY(escreveFicheiro(f + QStringLiteral("/vrel7") + ext, "x"));
            zip = arquivo(pasta + QStringLiteral("/outra.zip"), {f + QStringLiteral("/vrel7") + ext, f + QStringLiteral("/vrel8") + ext});
        } else if (caso == QLatin1String("só formatos")) {
            zip = arquivo(pasta + QStringLiteral("/formatos.zip"), {layouts + QStringLiteral("/Fact.rpx")});
        } else if (caso == QLatin1String("danificada")) {
            QVERIFY(escreveFicheiro(f + QStringLiteral("/vrel7") + ext, QByteArray("SQLite format 3\0", 16) + QByteArray(8192, 'z') + "\n)garbage;\n"));
            QVERIFY(escreveFicheiro(f + QStringLiteral("/Fact.rpx"), "<novo/>"));
            zip = arquivo(pasta + QStringLiteral("/danificada.zip"), {f + QStringLiteral("/vrel7") + ext, f + QStringLiteral("/Fact.rpx")});
        } else if (caso == QLatin1String("não é zip")) {
            zip = pasta + QStringLiteral("/lixo.zip");
            QVERIFY(escreveFicheiro(zip, "isto não é um arquivo"));
        } else if (caso == QLatin1String("vazio")) {
            zip = pasta + QStringLiteral("/vazio.zip");
            QVERIFY(escreveFicheiro(zip, QByteArray()));
        } else if (caso == QLatin1String("entrada repetida") || caso == QLatin1String("nome com controlo")) {
            // Names patched after writing: the database's entry a second time, or an entry whose
            // name climbs out of its folder with control characters in it.
            const bool repetida = caso == QLatin1String("entrada repetida");
            const QString segunda = repetida ? QStringLiteral("vrel7") + ext.left(ext.size() - 1) + QLatin1Char('#') : QStringLiteral("qqqqqqqqq");
            QVERIFY(escreveFicheiro(f + QStringLiteral("/vrel7") + ext, "x"));
            QVERIFY(escreveFicheiro(f + QLatin1Char('/') + segunda, "y"));
            zip = arquivo(pasta + QStringLiteral("/nomes.zip"), {f + QStringLiteral("/vrel7") + ext, f + QLatin1Char('/') + segunda});
            QByteArray b = leFicheiro(zip);
            b.replace(segunda.toUtf8(), repetida ? (QStringLiteral("vrel7") + ext).toUtf8() : QByteArray("../\x01\x1b.rpx"));
            QVERIFY(escreveFicheiro(zip, b));
        }
        QVERIFY(!zip.isEmpty() || caso == QLatin1String("sem arquivo"));
        testsupport::fechaLigacoesPartilhadas();
        const QByteArray ficheiroAntes = tipo == QLatin1String("sqlite") ? leFicheiro(ModBD::ficheiroBDEmpresa(7)) : QByteArray();

        const Resultado r = Copias::restaura(copiasteste::ambiente(), {zip, 7, true, perfil});
        if (recusa) {
            QVERIFY2(r.recusado(), qPrintable(r.mensagem));
            QVERIFY2(r.recusa->texto.startsWith(texto), qPrintable(r.recusa->texto));
        } else {
            QVERIFY(!r.ok);
            QVERIFY2(r.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.mensagem));
        }
        // In Portuguese alone, and no byte of the archive as it stands.
        for (const char* ingles : {"exists", "Not a zip", "archive", "rror", "Invalid", "No such"})
            QVERIFY2(!r.mensagem.contains(QLatin1String(ingles)), qPrintable(r.mensagem));
        for (const QChar c : r.mensagem)
            QVERIFY2(c.isPrint() || c == QLatin1Char('\n'), qPrintable(r.mensagem));
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(leFicheiro(layouts + QStringLiteral("/Fact.rpx")), QByteArray("<vivo/>"));
        QVERIFY(!QFileInfo::exists(empresa.instalacao().raiz() + QStringLiteral("/x.rpx")));
        QVERIFY(!QFileInfo::exists(empresa.instalacao().pastaDados() + QStringLiteral("/vrel8.db")));
        if (tipo == QLatin1String("sqlite"))
            QCOMPARE(leFicheiro(ModBD::ficheiroBDEmpresa(7)), ficheiroAntes);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstCopias)

} // namespace tst_copias
#include "tst_copias.moc"
