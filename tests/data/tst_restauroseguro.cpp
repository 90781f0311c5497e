// A restore loads data, never code, and desks keep their work: the reader of a MariaDB dump
// (the program's own dump read as rows; executable comments hiding statements, nested or
// unterminated comments, comments among the values, anything else, refused); crafted archives on
// both kinds (client commands, other databases, triggers, views, routines, grants, executable
// comments, a 30 MB row, tables and columns the program does not know, a missing table), each
// refused with nothing changed, also under an account with exactly the README's grants; what an
// archive's file defines that never matters (checks, triggers, views, another page size); the
// users' queries and header columns kept through a restore; one restore of a company at a time;
// a desk that keeps saving while another restores; a backup refused to a user who may not open
// the company; the leftovers of a killed backup or restore removed at the next login, never the
// working folder of a backup or restore that has just begun on another desk.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "CopiasTeste.h"
#include "RecibosTeste.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "data/DialectoColacao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoVistas.h"
#include "data/administracao/ColunasDocumento.h"
#include "data/administracao/ConsolaSql.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "data/administracao/GuardaCopia.h"
#include "data/administracao/LeitorCopia.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/terceiros/ListasTerceiro.h"
#include "platform/Arquivo.h"
#include "platform/Zip.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>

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

// Runs the statements on the file, one after the other on one connection.
bool executaSqlite(const QString& ficheiro, const QList<QByteArray>& instrucoes)
{
    bool ok = false;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forja"));
        d.setDatabaseName(ficheiro);
        ok = d.open() && Dialecto::registaColacao(d);
        for (const QByteArray& sql : instrucoes)
            ok = ok && testsupport::executa(d, QString::fromUtf8(sql));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("forja"));
    return ok;
}

// The tables the reader's cases know: the program's vrelfam (a number and a text), t (texts a
// to f and the number n) and u.
const Copias::CatalogoCopia& catalogoTeste()
{
    using C = Copias::CatalogoCopia;
    auto tabela = [](const char* nome, std::initializer_list<std::pair<const char*, bool>> colunas) {
        C::Tabela t{QString::fromLatin1(nome), {}, false};
        for (const auto& [c, n] : colunas)
            t.colunas.insert(QString::fromLatin1(c).toLower(), C::Coluna{QString::fromLatin1(c), n});
        return t;
    };
    static const C c({tabela("vrelfam", {{"COD_FAMILIA", true}, {"ART_FAMILIA", false}}),
                      tabela("t", {{"a", false}, {"b", false}, {"c", false}, {"d", false}, {"e", false}, {"f", false}, {"n", true}}),
                      tabela("u", {{"a", false}})});
    return c;
}

// The rows a dump gives, one line each ("table(columns)=values"), or the refusal.
QString linhasDump(const QByteArray& dump)
{
    QBuffer b;
    b.setData(dump);
    b.open(QIODevice::ReadOnly);
    Copias::LeitorDump l(&b, catalogoTeste());
    QStringList r;
    Copias::LinhaCopia linha;
    while (l.proxima(&linha)) {
        QStringList valores;
        for (const QVariant& v : std::as_const(linha.valores)) {
            // As the writer binds it: a null text is a NULL, an empty one ''.
            if (Dialecto::ligaComoNulo(v))
                valores << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QByteArray)
                valores << QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
            else if (v.typeId() == QMetaType::QString)
                valores << QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
            else
                valores << v.toString();
        }
        r << QStringLiteral("%1(%2)=%3").arg(linha.tabela, linha.colunas.join(QLatin1Char(',')), valores.join(QLatin1Char(',')));
    }
    if (!l.erro().isEmpty())
        return QStringLiteral("recusa: ") + l.erro();
    return r.join(QLatin1Char('\n'));
}

// The guard rows of restores in the main database, read on a connection of its own (a restore
// closes the shared ones).
int guardas()
{
    ModBD::LigacaoTemporaria l(QStringLiteral("guardas"));
    auto p = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDPrincipal());
    if (!p || !p->open()) {
        QTest::qFail("the main database cannot be opened", __FILE__, __LINE__);
        return -1;
    }
    if (!testsupport::resposta(Dialecto::existeTabela(*p, QStringLiteral("restauros"))))
        return 0;
    return testsupport::conta(*p, QStringLiteral("SELECT COUNT(*) FROM restauros"));
}

// An invoice to customer 1 (defined by the caller) with its posting, saved as the editor saves
// it in the key form given; its header's key, or nothing when the save failed the test.
QVariant facturaComLancamento(QSqlDatabase db, bool guid)
{
    testsupport::DocumentoTeste d{testerec::kFactura, QDate(2024, 3, 1), QStringLiteral("CLI"), 1};
    d.chavesGuid = guid;
    d.linhas = {{QString(), QStringLiteral("Livro"), 1, 10, 6}};
    return testsupport::gravaDocumento(db, d) ? d.chave : QVariant();
}

// The archive restored over company 7, then the company's own backup made after it (in a
// folder of pasta) restored as well; after each, the company opened as the program opens it and
// handed to depois with whether it is the own backup's restore.
void restauraECopiaPropria(const QString& arquivo, const QString& pasta, const std::function<void(QSqlDatabase, bool)>& depois)
{
    for (const bool propria : {false, true}) {
        testsupport::fechaLigacoesPartilhadas();
        QString deCopia = arquivo;
        if (propria) {
            const QString outra = pasta + QStringLiteral("/depois");
            QVERIFY(QDir().mkpath(outra));
            auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, outra, kDia);
            OVINTRA_VERIFICA(copia);
            deCopia = copia->arquivo;
            testsupport::fechaLigacoesPartilhadas();
        }
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {deCopia, 7, false, kAdmin}));
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        depois(ModBD::bdEmpresa(), propria);
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace

class TstRestauroSeguro : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The dump as the program's backup writes it gives its rows, and nothing else; every other
    // form is refused, named.
    void leitorDump_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<QString>("linhas");   // or "recusa: ..." (the beginning of the refusal)
        auto linha = [](const char* nome, const char* dump, const char* linhas) {
            QTest::newRow(nome) << QByteArray(dump) << QString::fromUtf8(linhas);
        };
        linha("cópia do programa",
              "/*M!999999\\- enable the sandbox mode */ \n"
              "-- MariaDB dump 10.19; a comment\n"
              "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
              "/*!40101 SET NAMES utf8mb4 */;\n"
              "/*!40103 SET TIME_ZONE='+00:00' */;\n"
              "/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;\n"
              "DROP TABLE IF EXISTS `vrelfam`;\n"
              "/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
              "CREATE TABLE `vrelfam` (\n  `COD_FAMILIA` int(11) NOT NULL,\n"
              "  `ART_FAMILIA` varchar(40) DEFAULT NULL COMMENT 'a;b)',\n"
              "  PRIMARY KEY (`COD_FAMILIA`),\n  KEY `ix` (`ART_FAMILIA`(10))\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
              "LOCK TABLES `vrelfam` WRITE;\n"
              "/*!40000 ALTER TABLE `vrelfam` DISABLE KEYS */;\n"
              "INSERT INTO `vrelfam` VALUES (1,'a\\'b;c'),\n(2,NULL);\n"
              "INSERT INTO `vrelfam` (`ART_FAMILIA`, `COD_FAMILIA`) VALUES ('x',3);\n"
              "/*!40000 ALTER TABLE `vrelfam` ENABLE KEYS */;\n"
              "UNLOCK TABLES;\n"
              "-- Dump completed on 2024-03-05",
              "vrelfam(COD_FAMILIA,ART_FAMILIA)=1,'a'b;c'\nvrelfam(COD_FAMILIA,ART_FAMILIA)=2,NULL\n"
              "vrelfam(ART_FAMILIA,COD_FAMILIA)='x',3");
        linha("valores", "INSERT INTO `t` (`a`,`b`,`c`,`d`,`e`,`f`) VALUES (-3.50,0x00FF,_binary 'x\\0y','l1\\nl2\\\\','',1e3);",
              "t(a,b,c,d,e,f)='-3.50',0x00ff,0x780079,'l1\nl2\\','','1e3'");

        linha("statement escondido entre comentários",
              "/*!99999 INSERT INTO x VALUES (\"*/ DELETE FROM vrelfam /*!99999 \") */;",
              "recusa: um comentário executável com aspas por fechar");
        linha("comentário M", "/*M!100100 DELETE FROM `vrelfam` */;", "recusa: um comentário executável (/*M!100100 DELETE FROM `vrelfam`)");
        linha("gatilho em comentários", "/*!50003 CREATE*/ /*!50003 TRIGGER g AFTER INSERT ON t FOR EACH ROW DELETE FROM t */;",
              "recusa: um comentário executável (/*!50003 CREATE)");
        linha("aninhado", "/*!40101 SET NAMES utf8mb4 /*!40101 DELETE FROM t */ */;", "recusa: um comentário dentro de outro comentário");
        linha("sem fim", "/*!40101 SET NAMES utf8mb4 ;\nINSERT INTO `t` (`a`) VALUES (1);", "recusa: um comentário sem fim");
        linha("executável entre os valores", "INSERT INTO `t` (`a`) VALUES (/*!99999 1 */ 2);",
              "recusa: um comentário executável entre os valores de t");
        linha("M entre as linhas", "INSERT INTO `t` (`a`) VALUES (1)/*M!100000 ,(2) */;", "recusa: um comentário entre as linhas de t");
        linha("comentário entre os valores", "INSERT INTO `t` (`a`) VALUES (1 /* x */);", "recusa: um comentário entre os valores de t");
        linha("função", "INSERT INTO `t` (`a`) VALUES (LOAD_FILE('/etc/passwd'));",
              "recusa: um valor que a cópia do programa não escreve (LOAD_FILE), nas linhas de t");
        linha("linhas de outra tabela", "INSERT INTO `t` SELECT * FROM `u`;",
              "recusa: uma instrução que a cópia do programa não escreve (INSERT INTO t SELECT)");
        linha("outra base", "INSERT INTO `vrel8`.`vrelfam` (`a`) VALUES (1);",
              "recusa: uma instrução que a cópia do programa não escreve (INSERT INTO vrel8 ");
        linha("comando do cliente", "\\! touch /tmp/x\n", "recusa: um comando do cliente mariadb (\\!)");
        linha("system", "system touch /tmp/x\n", "recusa: um comando do cliente mariadb (system)");
        linha("use", "USE `tivorn`;", "recusa: a mudança de base de dados (USE)");
        linha("permissões", "GRANT ALL ON *.* TO 'x'@'%';", "recusa: uma instrução que a cópia do programa não escreve (GRANT ...)");
        linha("gatilho", "CREATE TRIGGER g AFTER INSERT ON t FOR EACH ROW DELETE FROM t;",
              "recusa: uma instrução que a cópia do programa não escreve (CREATE TRIGGER ...)");
        linha("comentário numa instrução saltada", "SET @a = 1 /*!99999 , @b = 2 */;", "recusa: um comentário dentro de uma instrução (SET)");
        linha("valores a mais", "INSERT INTO `t` (`a`) VALUES (1,2);", "recusa: uma linha da tabela t com outro número de valores");
        linha("sem nomes de colunas", "INSERT INTO `t` VALUES (1);", "recusa: linhas da tabela t sem os nomes das suas colunas");
        linha("texto sem fim", "INSERT INTO `t` (`a`) VALUES ('abc", "recusa: o fim do arquivo a meio de um texto");
        // An empty text is an empty text, NULL a NULL, in any column; a number column takes
        // numbers and NULL alone.
        linha("vazio e nulo", "INSERT INTO `t` (`a`, `b`, `n`) VALUES ('', NULL, NULL), ('x', '', 0);",
              "t(a,b,n)='',NULL,NULL\nt(a,b,n)='x','',0");
        linha("texto num número", "INSERT INTO `vrelfam` (`COD_FAMILIA`, `ART_FAMILIA`) VALUES ('abc', 'x');",
              "recusa: na coluna vrelfam.COD_FAMILIA, que guarda números, um valor que não é um número");
        linha("bytes num número", "INSERT INTO `t` (`n`) VALUES (0x41);", "recusa: na coluna t.n, que guarda números");
        // Names the program does not know, where they are met.
        linha("tabela desconhecida", "INSERT INTO `intrusa` (`a`) VALUES (1);", "recusa: a tabela intrusa");
        linha("coluna desconhecida", "INSERT INTO `t` (`a`, `zz`) VALUES (1, 2);", "recusa: a coluna t.zz");
        linha("coluna repetida", "INSERT INTO `t` (`a`, `A`) VALUES (1, 2);", "recusa: a coluna t.a nomeada duas vezes");
        linha("tabela definida duas vezes", "CREATE TABLE `u` (`a` int);\nCREATE TABLE `u` (`a` int);", "recusa: a tabela u definida duas vezes");
        linha("coluna definida duas vezes", "CREATE TABLE `u` (`a` int, `a` int);", "recusa: a coluna u.a definida duas vezes");
        linha("coluna desconhecida na definição", "CREATE TABLE `u` (`a` int, `b` int);", "recusa: a coluna u.b");
        // A counter past what an auto-numbered column holds, however many digits it has.
        linha("contador fora dos limites", "CREATE TABLE `u` (`a` int) ENGINE=InnoDB AUTO_INCREMENT=2147483648;",
              "recusa: um contador da tabela u fora dos limites (2147483648)");
        linha("contador enorme", "CREATE TABLE `u` (`a` int) AUTO_INCREMENT=99999999999999999999999;",
              "recusa: um contador da tabela u fora dos limites (99999999999999999999999)");
        linha("contador no limite", "CREATE TABLE `u` (`a` int) AUTO_INCREMENT=2147483647;\nINSERT INTO `u` (`a`) VALUES ('x');", "u(a)='x'");
        // No byte of the archive is quoted as it stands.
        linha("byte de controlo", "\x01" "DROP", "recusa: uma instrução que a cópia do programa não escreve (\\u0001 ...)");
        linha("nome com controlo", "INSERT INTO `x\ty` (`a`) VALUES (1);", "recusa: a tabela x\\u0009y");
    }
    void leitorDump()
    {
        QFETCH(QByteArray, dump);
        QFETCH(QString, linhas);
        const QString r = linhasDump(dump);
        if (linhas.startsWith(QLatin1String("recusa: ")))
            QVERIFY2(r.startsWith(linhas), qPrintable(r));
        else
            QCOMPARE(r, linhas);
    }

    // Forged dumps that name what the program does not know by the hundred thousand, or name
    // what it knows again and again, are refused where the first such name is met: the reading
    // stops within its first blocks, whatever follows.
    void leitorLimitado_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<QString>("recusa");
        auto repete = [](int n, const std::function<QByteArray(int)>& parte) {
            QByteArray b;
            for (int i = 0; i < n; ++i)
                b += parte(i);
            return b;
        };
        const QByteArray desconhecidas = "INSERT INTO `vrelfam` ("
            + repete(160000, [](int i) { return (i ? ", `c" : "`c") + QByteArray::number(i) + '`'; }) + ") VALUES (1);";
        const QByteArray repetidas = "INSERT INTO `vrelfam` ("
            + repete(160000, [](int i) { return QByteArray(i ? ", " : "") + "`COD_FAMILIA`"; }) + ") VALUES (1);";
        QTest::newRow("160 000 colunas desconhecidas") << desconhecidas << QStringLiteral("a coluna vrelfam.c0");
        QTest::newRow("160 000 colunas repetidas") << repetidas << QStringLiteral("a coluna vrelfam.COD_FAMILIA nomeada duas vezes");
        QTest::newRow("300 000 tabelas")
            << repete(300000, [](int i) { return "CREATE TABLE `t" + QByteArray::number(i) + "` (`a` int);\n"; }) << QStringLiteral("a tabela t0");
        QTest::newRow("300 000 vezes a mesma tabela")
            << repete(300000, [](int) { return QByteArray("CREATE TABLE `vrelfam` (`COD_FAMILIA` int);\n"); })
            << QStringLiteral("a tabela vrelfam definida duas vezes");
        QTest::newRow("300 000 colunas dos utilizadores")
            << "CREATE TABLE `vrelcabstk` (" + repete(300000, [](int i) { return (i ? ",\n`x" : "`x") + QByteArray::number(i) + "` varchar(10)"; }) + ");"
            << QStringLiteral("mais de 500 colunas dos utilizadores na tabela vrelcabstk");
    }
    void leitorLimitado()
    {
        QFETCH(QByteArray, dump);
        QFETCH(QString, recusa);
        QBuffer b(&dump);
        b.open(QIODevice::ReadOnly);
        const Copias::CatalogoCopia catalogo = Copias::CatalogoCopia::daEmpresa();
        Copias::LeitorDump l(&b, catalogo);
        Copias::LinhaCopia linha;
        QVERIFY(!l.proxima(&linha));
        QVERIFY2(l.erro().startsWith(recusa), qPrintable(l.erro()));
        QVERIFY2(b.pos() <= 2 * 1024 * 1024, qPrintable(QStringLiteral("%1 of %2 bytes read").arg(b.pos()).arg(dump.size())));
    }

    // No byte of a refused dump reaches its message as it stands: a NUL, a control character or
    // bytes that are no UTF-8 are shown by their codes.
    void recusaSemBytesCrus_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<QString>("mostra");
        QTest::newRow("nulo no início") << QByteArray(1, '\0') + "DROP" << QStringLiteral("\\u0000");
        QTest::newRow("nulo num nome") << QByteArray("INSERT INTO `a") + '\0' + "b` (`a`) VALUES (1);" << QStringLiteral("a\\u0000b");
        QTest::newRow("nulo num comentário") << QByteArray("/*!99999 DROP ") + '\0' + "\x1b[2J */;" << QStringLiteral("DROP \\u0000\\u001b[2J");
        QTest::newRow("bytes que não são texto") << QByteArray("INSERT INTO `\xff\xfe` (`a`) VALUES (1);") << QStringLiteral("\\ufffd");
    }
    void recusaSemBytesCrus()
    {
        QFETCH(QByteArray, dump);
        QFETCH(QString, mostra);
        const QString r = linhasDump(dump);
        QVERIFY2(r.startsWith(QLatin1String("recusa: ")) && r.contains(mostra), qPrintable(r));
        for (const QChar c : r)
            QVERIFY2(c.isPrint() && c != QChar::ReplacementCharacter, qPrintable(r));
    }

    // A row larger than the bound is refused while it is read, without holding it whole.
    void linhaGrande()
    {
        QByteArray dump = "INSERT INTO `t` (`a`, `b`) VALUES (1, '";
        dump += QByteArray(3 * 1024 * 1024, 'a');
        dump += "');";
        QBuffer b(&dump);
        b.open(QIODevice::ReadOnly);
        Copias::LeitorDump l(&b, catalogoTeste(), 2 * 1024 * 1024);
        Copias::LinhaCopia linha;
        QVERIFY(!l.proxima(&linha));
        QCOMPARE(l.erro(), QString::fromUtf8("uma linha da tabela t com mais de 2 MB"));
    }

    // Crafted archives: each refused with what it holds, the live company, its layouts, the main
    // database, the other companies, the server and the disk as they were. On MariaDB under an
    // account with exactly the README's grants, where the suite may make one.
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
                linha("sem tabela", "faltam-lhe tabelas da empresa (vrelcabstk)");
                linha("so a versao", "faltam-lhe tabelas da empresa (");
                linha("sem versao", "falta-lhe a versão");
                linha("tabela estranha", "a tabela intrusa, que o programa não conhece");
                linha("coluna estranha", "a coluna vrelfam.espia, que o programa não conhece");
                linha("coluna calculada", "uma coluna calculada (vrelfam.calc)");
                linha("texto num número", "na coluna vrelart.ART_PRC1, que guarda números, um valor que não é um número");
                linha("coluna do utilizador de outro tipo", "a coluna vrelcabstk.xFoto de um tipo que o programa não dá às colunas dos utilizadores");
                linha("contador excessivo", "um contador da tabela");
                linha("chaves de duas formas", "chaves de duas formas");
                linha("ordem nula", "uma linha da tabela vrelcabstk sem ordem de criação");
            } else {
                linha("comando do cliente", "um comando do cliente mariadb (\\!)");
                linha("system", "um comando do cliente mariadb (system)");
                linha("outra empresa", "(CREATE TABLE vrel8)");
                linha("base principal", "(INSERT INTO tivorn ");
                linha("use", "a mudança de base de dados (USE)");
                linha("ficheiro", "(SELECT ...)");
                linha("gatilho", "um comentário executável (/*!50003 CREATE)");
                linha("vista", "um comentário executável (/*!50001 CREATE ALGORITHM=UNDEFINED)");
                linha("rotina", "(CREATE PROCEDURE ...)");
                linha("permissões", "(GRANT ...)");
                linha("escondida entre comentários", "um comentário executável com aspas por fechar");
                linha("comentário M", "um comentário executável (/*M!100100 DELETE FROM `vrelfam`)");
                linha("aninhado", "um comentário dentro de outro comentário");
                linha("sem fim", "um comentário sem fim");
                linha("entre os valores", "um comentário executável entre os valores de vrelfam");
                linha("30 MB", "uma linha da tabela vrelfam com mais de 16 MB");
                linha("tabela estranha", "a tabela intrusa, que o programa não conhece");
                linha("coluna estranha", "a coluna vrelfam.espia, que o programa não conhece");
                linha("sem tabela", "faltam-lhe tabelas da empresa (vrelcabstk)");
                linha("texto num número", "na coluna vrelart.ART_PRC1, que guarda números, um valor que não é um número");
                linha("coluna do utilizador de outro tipo", "a coluna vrelcabstk.xFoto de um tipo que o programa não dá às colunas dos utilizadores");
                linha("contador excessivo", "um contador da tabela");
                linha("chaves de duas formas", "chaves de duas formas");
                linha("ordem nula", "uma linha da tabela vrelcabstk sem ordem de criação");
            }
            linha("grande", "a que o restauro foi limitado");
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
        const QByteArray familia = "INSERT INTO `vrelfam` (`COD_FAMILIA`, `ART_FAMILIA`) VALUES ";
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
            // What the server skips and runs: two executable comments of a version no server
            // has, the text between them quoted for a reader that follows quotes.
            {QStringLiteral("escondida entre comentários"),
             "/*!99999 INSERT INTO x VALUES (\"*/ DELETE FROM `vrelfam`; UPDATE `" + principal
                 + "`.`mainempresas` SET EMPNOME = 'intrusa'; CREATE USER 'intruso'@'%' /*!99999 \") */;"},
            {QStringLiteral("comentário M"), "/*M!100100 DELETE FROM `vrelfam` */;"},
            {QStringLiteral("aninhado"), "/*!40101 SET NAMES utf8mb4 /*!40101 DELETE FROM `vrelfam` */ */;"},
            {QStringLiteral("entre os valores"), familia + "(9100, /*!99999 'x' */ 'y');"},
            {QStringLiteral("30 MB"), familia + "(9100, '" + QByteArray(30 * 1024 * 1024, 'a') + "');"},
            {QStringLiteral("tabela estranha"), "INSERT INTO `intrusa` (`a`) VALUES (1);"},
            {QStringLiteral("coluna estranha"), "INSERT INTO `vrelfam` (`COD_FAMILIA`, `espia`) VALUES (9100, 'x');"},
            {QStringLiteral("texto num número"), "INSERT INTO `vrelart` (`ART_COD`, `ART_PRC1`) VALUES ('Z', 'abc');"},
        };
        const QHash<QString, QList<QByteArray>> sqliteForjado{
            {QStringLiteral("sem tabela"), {"DROP TABLE vrelcabstk"}},
            {QStringLiteral("sem versao"), {"DROP TABLE versao"}},
            {QStringLiteral("tabela estranha"), {"CREATE TABLE intrusa (a INTEGER)"}},
            {QStringLiteral("coluna estranha"), {"ALTER TABLE vrelfam ADD COLUMN espia TEXT"}},
            {QStringLiteral("coluna calculada"), {"ALTER TABLE vrelfam ADD COLUMN calc INTEGER GENERATED ALWAYS AS (1) VIRTUAL"}},
            {QStringLiteral("texto num número"), {"INSERT INTO vrelart (ART_COD, ART_PRC1) VALUES ('Z', 'abc')"}},
            {QStringLiteral("coluna do utilizador de outro tipo"), {"ALTER TABLE vrelcabstk ADD COLUMN xFoto BLOB"}},
            // The counters at the largest number an integer holds: the next one overflows.
            {QStringLiteral("contador excessivo"), {"UPDATE sqlite_sequence SET seq = 9223372036854775807"}},
            // A header that no order places among the others.
            {QStringLiteral("ordem nula"), {"INSERT INTO vrelcabstk (CHAVE_CABECALHO, ORDEM_S) VALUES (77, NULL)"}},
            // The lines' key a text where the headers' is a number.
            {QStringLiteral("chaves de duas formas"), {"PRAGMA writable_schema = ON",
                                                       "UPDATE sqlite_master SET sql = replace(sql, 'CAB_NUMERO INTEGER', 'CAB_NUMERO TEXT') "
                                                       "WHERE name = 'vrellinstk'"}},
        };
        auto mudaDump = [&](const QString& f) {
            if (caso == QLatin1String("sem fim")) {
                QByteArray b = leFicheiro(f);
                return escreveFicheiro(f, b + "\n/*!40101 DELETE FROM `vrelfam`\n");
            }
            // A header that no order places among the others (the server would number it last).
            if (caso == QLatin1String("ordem nula")) {
                QByteArray b = leFicheiro(f);
                return escreveFicheiro(f, b + "\nINSERT INTO `vrelcabstk` (`CHAVE_CABECALHO`, `ORDEM_S`) VALUES (77,NULL);\n");
            }
            if (caso == QLatin1String("coluna do utilizador de outro tipo")) {
                QByteArray b = leFicheiro(f);
                const QByteArray antes = "CREATE TABLE `vrelcabstk` (\n";
                if (!b.contains(antes))
                    return false;
                b.replace(antes, antes + "  `xFoto` blob DEFAULT NULL,\n");
                return escreveFicheiro(f, b);
            }
            if (caso == QLatin1String("contador excessivo") || caso == QLatin1String("chaves de duas formas")) {
                QString b = QString::fromUtf8(leFicheiro(f));
                const qsizetype antes = b.size();
                if (caso == QLatin1String("contador excessivo"))
                    b.replace(QRegularExpression(QStringLiteral("AUTO_INCREMENT=\\d+")), QStringLiteral("AUTO_INCREMENT=9223372036854775807"));
                else
                    b.replace(QRegularExpression(QStringLiteral("(`CAB_NUMERO` )bigint(\\(20\\))?")), QStringLiteral("\\1varchar(38)"));
                return b.size() != antes && escreveFicheiro(f, b.toUtf8());
            }
            if (caso == QLatin1String("sem tabela")) {
                QByteArray b = leFicheiro(f);
                const qsizetype i = b.indexOf("DROP TABLE IF EXISTS `vrelcabstk`;");
                const qsizetype j = b.indexOf("DROP TABLE IF EXISTS", i + 10);
                if (i < 0 || j < 0)
                    return false;
                b.remove(i, j - i);
                return escreveFicheiro(f, b);
            }
            return injecta(f, injeccoes.value(caso));
        };
        auto mudaSqlite = [&](const QString& f) {
            if (caso == QLatin1String("so a versao")) {
                bool ok = false;
                {
                    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forjalista"));
                    d.setDatabaseName(f);
                    ok = d.open();
                    QStringList tabelas;
                    QSqlQuery q(d);
                    ok = ok && q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                                     "AND name <> 'versao'"));
                    while (ok && q.next())
                        tabelas << q.value(0).toString();
                    q.finish();
                    for (const QString& t : std::as_const(tabelas))
                        ok = ok && q.exec(QStringLiteral("DROP TABLE \"%1\"").arg(t));
                    ok = ok && !tabelas.isEmpty();
                    d.close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("forjalista"));
                return ok;
            }
            return executaSqlite(f, sqliteForjado.value(caso));
        };
        Copias::PedidoRestauro pedido{QString(), 7, true, kAdmin};
        QString zip;
        if (caso == QLatin1String("grande")) {
            pedido.limiteBytes = 4096;   // below the database's own size
            zip = forjaArquivo(copia->arquivo, pasta, [](const QString&) { return true; });
        } else {
            zip = forjaArquivo(copia->arquivo, pasta, [&](const QString& f) { return sqlite(tipo) ? mudaSqlite(f) : mudaDump(f); });
        }
        QVERIFY(!zip.isEmpty());
        pedido.arquivo = zip;
        const std::optional<copiasteste::ContaRestrita> restrita = sqlite(tipo) ? std::nullopt : copiasteste::contaRestrita();
        if (!sqlite(tipo) && !restrita)
            qInfo("the suite's account may not make accounts: run under the suite's own account");
        testsupport::fechaLigacoesPartilhadas();
        const QByteArray ficheiroAntes = sqlite(tipo) ? leFicheiro(ModBD::ficheiroBDEmpresa(7)) : QByteArray();
        const QStringList dadosAntes = QDir(empresa.instalacao().pastaDados()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        Resultado r;
        copiasteste::comConta(restrita, [&] { r = Copias::restaura(copiasteste::ambiente(), pedido); });
        QVERIFY2(!r.ok && r.recusado(), qPrintable(r.mensagem));
        QVERIFY2(r.recusa->texto.contains(texto), qPrintable(r.recusa->texto));
        QVERIFY2(r.recusa->texto.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.recusa->texto));

        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9100")), 0);
        QCOMPARE(leFicheiro(layouts + QStringLiteral("/Fact.rpx")), QByteArray("<vivo/>"));
        QVERIFY(!QFileInfo::exists(marca));
        QCOMPARE(QDir(empresa.instalacao().pastaDados()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), dadosAntes);
        {
            ModBD::LigacaoTemporaria lp(QStringLiteral("principal"));
            auto p = ModBD::preparaLigacao(lp.nome(), ModBD::nomeBDPrincipal());
            QVERIFY(p && p->open());
            QCOMPARE(testsupport::valor(*p, QStringLiteral("SELECT EMPNOME FROM mainempresas WHERE EMPCOD = 7")).toString(), QStringLiteral("Loja Sete"));
            QCOMPARE(testsupport::conta(*p, QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = 99")), 0);
            QCOMPARE(guardas(), 0);
        }
        if (sqlite(tipo)) {
            QCOMPARE(leFicheiro(ModBD::ficheiroBDEmpresa(7)), ficheiroAntes);
        } else {
            ModBD::LigacaoTemporaria l(QStringLiteral("servidor"));
            auto srv = ModBD::preparaLigacao(l.nome(), QString());
            QVERIFY(srv && srv->open());
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel7\\_%' OR SCHEMA_NAME = 'vrel8'")), 0);
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = 'intruso'")), 0);
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = 'vrel7'")), 0);
            QCOMPARE(testsupport::conta(*srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_NAME = 'espia'")), 0);
        }
    }

    // An archive whose headers' counter stands at the largest number a 64-bit column holds, their
    // greatest creation order 2. On MariaDB (the table's AUTO_INCREMENT) the restore takes the
    // counter its rows need, so that the company saves as before, each new header after the
    // others, and the company's own backup then carries no counter that stops a save: restored
    // again, it saves too. On SQLite (a counter row of a table that numbers nothing, which the
    // program never writes) the archive is refused, the company as it was.
    void contadorForjado_data() { copiasteste::linhasTiposChaves(); }
    void contadorForjado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        testerec::defineTerceiro(empresa.bd(), QStringLiteral("CLI"), 1);
        const auto factura = [&](QSqlDatabase db) { return facturaComLancamento(db, guid); };
        QVERIFY(!factura(empresa.bd()).isNull() && !factura(empresa.bd()).isNull());
        const QString pasta = m_dir.filePath(QStringLiteral("contador-%1-%2").arg(tipo).arg(guid));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const QString zip = forjaArquivo(copia->arquivo, pasta, [&](const QString& f) {
            if (sqlite(tipo))
                return executaSqlite(f, {"DELETE FROM sqlite_sequence WHERE name = 'vrelcabstk'",
                                         "INSERT INTO sqlite_sequence (name, seq) VALUES ('vrelcabstk', 9223372036854775807)"});
            QString b = QString::fromUtf8(leFicheiro(f));
            static const QRegularExpression contador(QStringLiteral("(CREATE TABLE `vrelcabstk` \\(.*?\\) ENGINE=\\w+ )AUTO_INCREMENT=\\d+"),
                                                     QRegularExpression::DotMatchesEverythingOption);
            const qsizetype antes = b.size();
            b.replace(contador, QStringLiteral("\\1AUTO_INCREMENT=9223372036854775807"));
            return b.size() != antes && escreveFicheiro(f, b.toUtf8());
        });
        QVERIFY(!zip.isEmpty());
        if (sqlite(tipo)) {
            testsupport::fechaLigacoesPartilhadas();
            const QByteArray antes = leFicheiro(ModBD::ficheiroBDEmpresa(7));
            const Resultado r = Copias::restaura(copiasteste::ambiente(), {zip, 7, false, kAdmin});
            QVERIFY2(!r.ok && r.recusado(), qPrintable(r.mensagem));
            QCOMPARE(r.recusa->texto, QString::fromUtf8("O arquivo não foi restaurado: a base de dados do arquivo contém um contador da tabela "
                                                        "vrelcabstk fora dos limites (9223372036854775807), que uma cópia de segurança do "
                                                        "programa não escreve. A empresa não foi alterada."));
            QCOMPARE(leFicheiro(ModBD::ficheiroBDEmpresa(7)), antes);
            return;
        }
        restauraECopiaPropria(zip, pasta, [&](QSqlDatabase db, bool) {
            const qint64 maior = testsupport::valor(db, QStringLiteral("SELECT MAX(ORDEM_S) FROM vrelcabstk")).toLongLong();
            if (!sqlite(tipo))
                QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE "
                                                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'vrelcabstk'"))
                             .toLongLong(),
                         maior + 1);
            const QVariant nova = factura(db);
            QVERIFY(!nova.isNull());
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {nova}).toLongLong(),
                     maior + 1);
        });
    }

    // An archive whose auto-numbered table's counter stands at the largest number its column
    // holds (the postal codes', numbered by the database, MariaDB's INT): the restore takes the
    // counter its rows need, the next after the greatest number, so that the company goes on
    // adding postal codes, and its own backup, restored, then too.
    void contadorAutoNumeroForjado_data() { copiasteste::linhasTiposChaves(); }
    void contadorAutoNumeroForjado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        const auto postal = [](QSqlDatabase db, int codigo) {
            const ResultadoDe<bool> r = Terceiros::acrescentaPostal(db, codigo, QStringLiteral("Local %1").arg(codigo));
            QVERIFY2(r.ok, qPrintable(r.mensagem));
            QVERIFY(*r);
        };
        postal(empresa.bd(), 1000);
        const QString pasta = m_dir.filePath(QStringLiteral("contadorpostal-%1-%2").arg(tipo).arg(guid));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const QString zip = forjaArquivo(copia->arquivo, pasta, [&](const QString& f) {
            if (sqlite(tipo))
                return executaSqlite(f, {"DELETE FROM sqlite_sequence WHERE name = 'vrelcpl'",
                                         "INSERT INTO sqlite_sequence (name, seq) VALUES ('vrelcpl', 2147483646)"});
            QString b = QString::fromUtf8(leFicheiro(f));
            static const QRegularExpression contador(QStringLiteral("(CREATE TABLE `vrelcpl` \\(.*?\\) ENGINE=\\w+ )AUTO_INCREMENT=\\d+"),
                                                     QRegularExpression::DotMatchesEverythingOption);
            const qsizetype antes = b.size();
            b.replace(contador, QStringLiteral("\\1AUTO_INCREMENT=2147483647"));
            return b.size() != antes && escreveFicheiro(f, b.toUtf8());
        });
        QVERIFY(!zip.isEmpty());
        int codigo = 1100;
        restauraECopiaPropria(zip, pasta, [&](QSqlDatabase db, bool propria) {
            for (int i = 0; i < 2; ++i)
                postal(db, codigo += 100);
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcpl")), propria ? 5 : 3);
        });
    }

    // An archive whose counter of the server's keys (the headers', the movements': tables that
    // hold no rows, each giving its table's next key on MariaDB) stands far past its table's keys:
    // at the INT column's last number (one save, then every save refused), at half of it (every
    // key from there), or moved there by a row the table holds (which the program never leaves
    // in it). The restore removes such a row, and gives such a counter the next number after the
    // greatest key its table's rows hold (1 with GUID keys, which it never gives), whatever the
    // archive states; on SQLite (where the insert takes the highest key plus one) none at all.
    // The company then saves an invoice with its posting, each key the next after the greatest,
    // and its own backup, restored, the same.
    void contadorDeChavesForjado_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<qint64>("contador");
        QTest::addColumn<bool>("linha");   // the counter moved by a row of the table
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true}) {
                const QString f = t + (guid ? QStringLiteral("/guid") : QString());
                QTest::newRow(qPrintable(f + QString::fromUtf8("/cabeçalhos no fim"))) << t << guid << QStringLiteral("chavescabecalhos")
                                                                                       << qint64(2147483647) << false;
                QTest::newRow(qPrintable(f + QStringLiteral("/movimentos a meio"))) << t << guid << QStringLiteral("chavesmovimentos")
                                                                                   << qint64(1073741823) << false;
                QTest::newRow(qPrintable(f + QString::fromUtf8("/linha nos cabeçalhos"))) << t << guid << QStringLiteral("chavescabecalhos")
                                                                                          << qint64(2000000000) << true;
            }
    }
    void contadorDeChavesForjado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, tabela);
        QFETCH(qint64, contador);
        QFETCH(bool, linha);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        testerec::defineTerceiro(empresa.bd(), QStringLiteral("CLI"), 1);
        const auto factura = [&](QSqlDatabase db) { return facturaComLancamento(db, guid); };
        QVERIFY(!factura(empresa.bd()).isNull() && !factura(empresa.bd()).isNull());
        const QString pasta = m_dir.filePath(QStringLiteral("chaves-%1-%2-%3-%4").arg(tipo).arg(guid).arg(tabela).arg(linha));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const QString zip = forjaArquivo(copia->arquivo, pasta, [&](const QString& f) {
            if (sqlite(tipo))
                return linha ? executaSqlite(f, {"INSERT INTO " + tabela.toLatin1() + " VALUES (" + QByteArray::number(contador - 1) + ")"})
                             : executaSqlite(f, {"DELETE FROM sqlite_sequence WHERE name = '" + tabela.toLatin1() + "'",
                                                 "INSERT INTO sqlite_sequence (name, seq) VALUES ('" + tabela.toLatin1() + "', "
                                                     + QByteArray::number(contador - 1) + ")"});
            QString b = QString::fromUtf8(leFicheiro(f));
            if (linha) {
                const QRegularExpression semLinhas(QStringLiteral("(ALTER TABLE `%1` DISABLE KEYS \\*/;\n)").arg(tabela));
                const qsizetype antes = b.size();
                b.replace(semLinhas, QStringLiteral("\\1INSERT INTO `%1` VALUES (%2);\n").arg(tabela).arg(contador - 1));
                return b.size() != antes && escreveFicheiro(f, b.toUtf8());
            }
            const QRegularExpression tabelaNoDump(QStringLiteral("(CREATE TABLE `%1` \\(.*?\\) ENGINE=\\w+)( AUTO_INCREMENT=\\d+)?").arg(tabela),
                                                  QRegularExpression::DotMatchesEverythingOption);
            const qsizetype antes = b.size();
            b.replace(tabelaNoDump, QStringLiteral("\\1 AUTO_INCREMENT=%1").arg(contador));
            return b.size() != antes && escreveFicheiro(f, b.toUtf8());
        });
        QVERIFY(!zip.isEmpty());
        restauraECopiaPropria(zip, pasta, [&](QSqlDatabase db, bool) {
            const auto maior = [&](const char* sql) { return testsupport::valor(db, QString::fromLatin1(sql)).toLongLong(); };
            const qint64 cabecalho = guid ? 0 : maior("SELECT MAX(CHAVE_CABECALHO) FROM vrelcabstk");
            const qint64 movimento = guid ? 0 : maior("SELECT MAX(MV_NR) FROM vrelmov");
            const qint64 movimentos = maior("SELECT COUNT(*) FROM vrelmov");
            QCOMPARE(maior("SELECT COUNT(*) FROM chavescabecalhos") + maior("SELECT COUNT(*) FROM chavesmovimentos"), 0);
            if (sqlite(tipo)) {
                QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_sequence WHERE name IN ('chavescabecalhos', "
                                                               "'chavesmovimentos')")),
                         0);
            } else {
                for (const auto& [t, k] : {std::pair{"chavescabecalhos", cabecalho}, std::pair{"chavesmovimentos", movimento}})
                    QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COALESCE(AUTO_INCREMENT, 1) FROM information_schema.TABLES WHERE "
                                                                   "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                                                {QString::fromLatin1(t)})
                                 .toLongLong(),
                             k + 1);
            }
            const QVariant nova = factura(db);
            QVERIFY(!nova.isNull());
            QCOMPARE(maior("SELECT COUNT(*) FROM vrelmov"), movimentos + 1);
            if (!guid) {
                QCOMPARE(nova.toLongLong(), cabecalho + 1);
                QCOMPARE(maior("SELECT MAX(MV_NR) FROM vrelmov"), movimento + 1);
            }
        });
    }

    // What an archive's file defines beyond its rows never matters: its checks, triggers and
    // views are not the program's and stay behind, and another page size reads alike; on the
    // server, the session settings the dump carries are skipped, never run. The restore
    // completes with the archive's rows, and the company saves as before.
    void arquivoIndiferente_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD()) {
            const QStringList casos = sqlite(t) ? QStringList{QStringLiteral("check"), QStringLiteral("gatilho"), QStringLiteral("vista"),
                                                              QStringLiteral("pagina"), QStringLiteral("indices")}
                                                : QStringList{QStringLiteral("modo")};
            for (const QString& c : casos)
                QTest::newRow(qPrintable(t + QLatin1Char('/') + c)) << t << c;
        }
    }
    void arquivoIndiferente()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("indiferente-%1-%2").arg(tipo, QString::number(qHash(caso))));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")));
        // The company's indexes are the program's, whatever the archive's are.
        const QString sqlIndices = QStringLiteral("SELECT name || ':' || sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
        QStringList indices;
        if (sqlite(tipo)) {
            QSqlQuery q(empresa.bd());
            QVERIFY(q.exec(sqlIndices));
            while (q.next())
                indices << q.value(0).toString();
            QVERIFY(!indices.isEmpty());
        }
        const QByteArray semIndice = "DROP INDEX \"" + indices.value(0).section(QLatin1Char(':'), 0, 0).toUtf8() + '"';
        const QHash<QString, QList<QByteArray>> forja{
            // A check every new family breaks, added to the table's definition.
            {QStringLiteral("check"), {"PRAGMA writable_schema = ON",
                                       "UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || ', CHECK (COD_FAMILIA < 9002))' "
                                       "WHERE name = 'vrelfam'"}},
            {QStringLiteral("gatilho"), {"CREATE TRIGGER apaga AFTER INSERT ON vrelfam BEGIN DELETE FROM vrelfam; END"}},
            {QStringLiteral("vista"), {"CREATE VIEW espia AS SELECT * FROM vrelfam"}},
            {QStringLiteral("pagina"), {"PRAGMA journal_mode = DELETE", "PRAGMA page_size = 1024", "VACUUM"}},
            // One of the program's indexes missing, one of its own.
            {QStringLiteral("indices"), {semIndice, "CREATE INDEX alheio ON vrelfam (COD_FAMILIA DESC)"}},
        };
        const QString zip = forjaArquivo(copia->arquivo, pasta, [&](const QString& f) {
            if (!sqlite(tipo))
                return injecta(f, "SET SQL_MODE='NO_BACKSLASH_ESCAPES';\n/*!40101 SET NAMES gbk */;\nSET GLOBAL general_log = 1;");
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forjaindif"));
            bool ok = true;
            {
                d.setDatabaseName(f);
                ok = d.open() && Dialecto::registaColacao(d) && Dialecto::registaFuncoesTexto(d);
                for (const QByteArray& sql : forja.value(caso)) {
                    QSqlQuery q(d);
                    ok = ok && q.exec(QString::fromUtf8(sql));
                }
                d.close();
            }
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("forjaindif"));
            return ok;
        });
        QVERIFY(!zip.isEmpty());
        testsupport::fechaLigacoesPartilhadas();

        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {zip, 7, false, kAdmin}));
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        QSqlDatabase db = ModBD::bdEmpresa();
        for (int cod : {9100, 9101})
            QVERIFY(insereFamilia(db, cod));
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA IN (9100, 9101)")), 2);
        const auto vistas = Dialecto::vistas(db);
        OVINTRA_VERIFICA(vistas);
        QVERIFY(!vistas->contains(QStringLiteral("espia"), Qt::CaseInsensitive));
        if (sqlite(tipo)) {
            // The archive's trigger stays behind: the program makes none.
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'")), 0);
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'vrelfam' AND sql LIKE '%CHECK%'")), 0);
            QSqlQuery q(db);
            QVERIFY(q.exec(sqlIndices));
            QStringList restaurados;
            while (q.next())
                restaurados << q.value(0).toString();
            QCOMPARE(restaurados, indices);
        } else {
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT @@GLOBAL.general_log")).toInt(), 0);
        }
    }

    // What a company holds beyond the program's tables: a query saved in its window and a table
    // made in the SQL console, with a user header column. The backup carries the query (by name
    // and SELECT) and leaves the table out, saying so; a restore of the company's own backup keeps
    // both where the company is alive (the table with its rows as they are), and where the
    // company was lost brings the query back through the query window's check (the table, told
    // at the backup, is gone with the company). Queries of a forged entry that fail the check, or
    // whose name a table holds, are left out and named, and nothing else changes. On MariaDB
    // under the README's grants where the suite may make the account.
    void consultasEProprias_data()
    {
        copiasteste::linhasTiposChavesCasos({QStringLiteral("empresa viva"), QStringLiteral("empresa perdida"), QStringLiteral("consultas forjadas")});
    }
    void consultasEProprias()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // A quote inside a text: MariaDB keeps it escaped with a backslash ('D\'Ouro'), which the
        // restore's check reads as every engine does.
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(db, kAdmin, {QString(), QStringLiteral("FamiliasMarca"),
                                                                 QStringLiteral("SELECT COD_FAMILIA FROM vrelfam WHERE ART_FAMILIA = 'marca' "
                                                                                "OR ART_FAMILIA = 'D''Ouro'")}));
        {
            ConsolaSql::Consola consola(7);
            for (const char* sql : {"CREATE TABLE Minha (id INTEGER PRIMARY KEY, nota VARCHAR(20))", "INSERT INTO Minha (id, nota) VALUES (1, 'antes')"}) {
                const ConsolaSql::Desfecho d = consola.executa(kAdmin, QString::fromLatin1(sql));
                QVERIFY2(d.ok, qPrintable(d.mensagem));
            }
        }
        OVINTRA_VERIFICA(Administracao::adicionaColuna(db, kAdmin, QStringLiteral("xNota"), 202, 20));
        const QVariant chave = guid ? QVariant(QStringLiteral("{0f0e0d0c-0b0a-0908-0706-050403020100}")) : QVariant(1);
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, xNota) VALUES (?, 1, '7', 'antes')"), {chave});
        const QString pasta = m_dir.filePath(QStringLiteral("consultas-%1-%2-%3").arg(tipo).arg(guid).arg(qHash(caso)));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QCOMPARE(copia->deixadas, QStringList{QStringLiteral("Minha")});
        QVERIFY2(copia.mensagem.contains(QString::fromUtf8("A cópia não contém a tabela Minha da empresa")), qPrintable(copia.mensagem));
        QVERIFY(copia->entradas.contains(Copias::entradaConsultas(7)));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET xNota = 'depois'"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO Minha (id, nota) VALUES (2, 'depois')"));
        db = QSqlDatabase();
        const std::optional<copiasteste::ContaRestrita> restrita = sqlite(tipo) ? std::nullopt : copiasteste::contaRestrita();
        testsupport::fechaLigacoesPartilhadas();

        QString arquivo = copia->arquivo;
        if (caso == QLatin1String("empresa perdida")) {
            QVERIFY(copiasteste::perdeEmpresa(7, sqlite(tipo) ? QStringLiteral("ficheiro apagado") : QStringLiteral("base apagada"), guid));
        } else if (caso == QLatin1String("consultas forjadas")) {
            // The live query dropped, and the archive's list forged: a statement that is not one
            // SELECT, a name a table holds, a name no query may have, statements that read the
            // main database's users (one behind "--" and a no-break space, a comment to SQLite
            // and code to MariaDB) and another company's customers, and the saved query.
            ModBD::LigacaoTemporaria l(QStringLiteral("semconsulta"));
            auto d = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(7));
            QVERIFY(d && d->open());
            OVINTRA_VERIFICA(ConsultasUtilizador::apaga(*d, kAdmin, QStringLiteral("FamiliasMarca")));
            if (!sqlite(tipo)) {   // another company of the server, with its customers
                OVINTRA_EXECUTA(*d, QStringLiteral("CREATE DATABASE IF NOT EXISTS vrel8"));
                OVINTRA_EXECUTA(*d, QStringLiteral("CREATE TABLE IF NOT EXISTS vrel8.vrelter (NOMETER VARCHAR(40))"));
            }
            arquivo = forjaArquivo(copia->arquivo, pasta, [&](const QString& f) {
                if (!f.endsWith(QLatin1String(".json")))
                    return true;
                const QByteArray forjado = R"({"consultas": [
                    {"nome": "Intrusa", "select": "SELECT 1; DELETE FROM vrelfam"},
                    {"nome": "vrelfam", "select": "SELECT 1 AS a"},
                    {"nome": "mau nome", "select": "SELECT 1 AS a"},
                    {"nome": "Escreve", "select": "SELECT * FROM vrelfam INTO OUTFILE '/tmp/x'"},
                    {"nome": "Espia", "select": "SELECT x.* FROM (SELECT 1 AS `\u00a0`) x WHERE 1 --\u00a0 UNION SELECT UTILPASSW FROM tivorn.mainutilizadores"},
                    {"nome": "Principal", "select": "SELECT UTILPASSW FROM tivorn.mainutilizadores"},
                    {"nome": "Vizinha", "select": "SELECT NOMETER FROM vrel8.vrelter"},
                    {"nome": "FamiliasMarca", "select": "SELECT COD_FAMILIA FROM vrelfam WHERE ART_FAMILIA = 'marca'"}]})";
                return escreveFicheiro(f, forjado);
            });
            QVERIFY(!arquivo.isEmpty());
        }

        Resultado r;
        copiasteste::comConta(restrita, [&] { r = Copias::restaura(copiasteste::ambiente(), {arquivo, 7, false, kAdmin}); });
        OVINTRA_VERIFICA(r);
        if (caso == QLatin1String("consultas forjadas")) {
            for (const char* n : {"Intrusa", "vrelfam", "mau nome", "Escreve", "Espia", "Principal", "Vizinha"})
                QVERIFY2(r.mensagem.contains(QLatin1String(n)), qPrintable(r.mensagem));
        } else {
            QVERIFY2(r.mensagem.isEmpty(), qPrintable(r.mensagem));
        }
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        db = ModBD::bdEmpresa();
        if (sqlite(tipo)) {   // the company's file, made again or written over, is its owner's only
            const QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                | QFileDevice::WriteOther;
            for (const QString& f : {ModBD::ficheiroBDEmpresa(7), ModBD::ficheiroBDEmpresa(7) + QStringLiteral("-wal")})
                QVERIFY2((QFileInfo(f).permissions() & outros) == QFileDevice::Permissions(), qPrintable(f));
        }
        const auto vistas = Dialecto::vistas(db);
        OVINTRA_VERIFICA(vistas);
        QCOMPARE(*vistas, QStringList{QStringLiteral("FamiliasMarca")});
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM FamiliasMarca WHERE COD_FAMILIA = 9001")), 1);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE xNota = 'antes'")), 1);
        QVERIFY(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfam")) > 1);
        if (caso == QLatin1String("empresa perdida")) {
            QVERIFY(!testsupport::resposta(Dialecto::existeTabela(db, QStringLiteral("Minha"))));
        } else {
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT GROUP_CONCAT(nota) FROM (SELECT nota FROM Minha ORDER BY id) m")).toString(),
                     QStringLiteral("antes,depois"));
        }
        db = QSqlDatabase();
        QCOMPARE(guardas(), 0);
    }

    // A company's own backup brings back a query as the database keeps it, and as the query
    // window saved it: on MariaDB a column named after an unnamed text with an escape takes the
    // text itself for its name (a carriage return, a control character), which the server writes
    // in the query's SELECT and the backup carries; on SQLite the SELECT as typed, a comment at
    // its end. The company lost, the restore makes the query again through the query's check, and
    // it reads the same rows. Under the README's grants on MariaDB where the suite may make them.
    void consultasComoGuardadas_data()
    {
        copiasteste::linhasTiposChavesCasos({QStringLiteral("retorno"), QStringLiteral("controlo"), QStringLiteral("comentario no fim")});
    }
    void consultasComoGuardadas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const QHash<QString, QString> consultas{{QStringLiteral("retorno"), QStringLiteral("SELECT COD_FAMILIA, 'a\\rb' FROM vrelfam")},
                                                {QStringLiteral("controlo"), QStringLiteral("SELECT COD_FAMILIA, 'a\\Zb' FROM vrelfam")},
                                                {QStringLiteral("comentario no fim"), QStringLiteral("SELECT COD_FAMILIA FROM vrelfam -- todas")}};
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(db, kAdmin, {QString(), QStringLiteral("Marcas"), consultas.value(caso)}));
        const QString pasta = m_dir.filePath(QStringLiteral("guardadas-%1-%2-%3").arg(tipo).arg(guid).arg(qHash(caso)));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        const int antes = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM Marcas"));
        QVERIFY(antes > 0);
        db = QSqlDatabase();
        const std::optional<copiasteste::ContaRestrita> restrita = sqlite(tipo) ? std::nullopt : copiasteste::contaRestrita();
        testsupport::fechaLigacoesPartilhadas();
        QVERIFY(copiasteste::perdeEmpresa(7, sqlite(tipo) ? QStringLiteral("ficheiro apagado") : QStringLiteral("base apagada"), guid));

        Resultado r;
        copiasteste::comConta(restrita, [&] { r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}); });
        OVINTRA_VERIFICA(r);
        QVERIFY2(r.mensagem.isEmpty(), qPrintable(r.mensagem));
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        db = ModBD::bdEmpresa();
        const auto vistas = Dialecto::vistas(db);
        OVINTRA_VERIFICA(vistas);
        QCOMPARE(*vistas, QStringList{QStringLiteral("Marcas")});
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM Marcas")), antes);
        db = QSqlDatabase();
        QCOMPARE(guardas(), 0);
    }

    // On MariaDB an archive's queries are checked behind the wall: an installation that cannot
    // put it up (no layouts' account in the configuration, or one the administrator's procedure
    // does not serve, as an earlier README made it) restores the company with none of them, and
    // the note says what the installation lacks rather than blame each query.
    void consultasSemMuro_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("motivo");
        for (bool guid : {false, true}) {
            const QString forma = guid ? QStringLiteral("guid/") : QString();
            QTest::newRow(qPrintable(forma + QStringLiteral("sem conta"))) << guid << QStringLiteral("sem conta") << QStringLiteral("LAYOUTMYSQLUSER");
            QTest::newRow(qPrintable(forma + QStringLiteral("conta sem papel"))) << guid << QStringLiteral("conta sem papel")
                                                                                 << QStringLiteral("deve criar o procedimento");
        }
    }
    void consultasSemMuro()
    {
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        QFETCH(QString, motivo);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(db, kAdmin, {QString(), QStringLiteral("Marcas"), QStringLiteral("SELECT COD_FAMILIA FROM vrelfam")}));
        const QString pasta = m_dir.filePath(QStringLiteral("semmuro-%1-%2").arg(guid).arg(qHash(caso)));
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();
        const std::optional<copiasteste::ContaRestrita> restrita = copiasteste::contaRestrita();
        testsupport::fechaLigacoesPartilhadas();
        QVERIFY(copiasteste::perdeEmpresa(7, QStringLiteral("base apagada"), guid));

        // The layouts' account: none, or the README's earlier one (it reads every company itself).
        ModMain::Contexto& c = ModMain::ctx();
        const QString utilizador = c.sUtilFormatosMySQL, senha = c.sPassFormatosMySQL;
        c.sUtilFormatosMySQL.clear();
        if (caso == QLatin1String("conta sem papel")) {
            ModBD::LigacaoTemporaria l(QStringLiteral("antiga"));
            auto srv = ModBD::preparaLigacao(l.nome(), QString());
            QVERIFY(srv && srv->open());
            OVINTRA_EXECUTA(*srv, QStringLiteral("DROP USER IF EXISTS 'ovantiga'@'%'"));
            OVINTRA_EXECUTA(*srv, QStringLiteral("CREATE USER 'ovantiga'@'%' IDENTIFIED BY 'Antiga-7-formatos'"));
            OVINTRA_EXECUTA(*srv, QStringLiteral("GRANT SELECT ON `vrel%`.* TO 'ovantiga'@'%'"));
            c.sUtilFormatosMySQL = QStringLiteral("ovantiga");
            c.sPassFormatosMySQL = QStringLiteral("Antiga-7-formatos");
        }
        Resultado r;
        copiasteste::comConta(restrita, [&] { r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}); });
        c.sUtilFormatosMySQL = utilizador;
        c.sPassFormatosMySQL = senha;
        OVINTRA_VERIFICA(r);
        QVERIFY2(r.mensagem.contains(QString::fromUtf8("As consultas do arquivo não foram repostas: por segurança")) && r.mensagem.contains(motivo)
                     && !r.mensagem.contains(QString::fromUtf8("não passa a verificação")),
                 qPrintable(r.mensagem));
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        db = ModBD::bdEmpresa();
        const auto vistas = Dialecto::vistas(db);
        OVINTRA_VERIFICA(vistas);
        QCOMPARE(*vistas, QStringList());
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelfam WHERE COD_FAMILIA = 9001")), 1);
        db = QSqlDatabase();
        if (caso == QLatin1String("conta sem papel")) {
            ModBD::LigacaoTemporaria l(QStringLiteral("antiga"));
            auto srv = ModBD::preparaLigacao(l.nome(), QString());
            QVERIFY(srv && srv->open());
            OVINTRA_EXECUTA(*srv, QStringLiteral("DROP USER 'ovantiga'@'%'"));
        }
        QCOMPARE(guardas(), 0);
    }

    // The user header columns have one bound, the same in the data configuration and in a
    // restore: the configuration adds the 500th and refuses the 501st, a company with 500
    // restores its own backup with them, and one given a 501st behind the program's back is
    // refused by the restore, with nothing changed.
    void limiteColunas_data() { testsupport::linhasTiposBD(); }
    void limiteColunas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        // 499 columns at once (on the server one statement).
        auto adiciona = [&](int de, int ate) {
            QStringList partes;
            for (int i = de; i <= ate; ++i) {
                const auto sql = Dialecto::sqlAdicionaColunaUtilizador(db, QStringLiteral("vrelcabstk"), QStringLiteral("x%1").arg(i, 3, 10, QLatin1Char('0')), 2, 0);
                if (!sql)
                    return false;
                if (sqlite(tipo) ? !testsupport::executa(db, *sql) : false)
                    return false;
                partes << sql->section(QStringLiteral("vrelcabstk "), 1);
            }
            return sqlite(tipo) || testsupport::executa(db, QStringLiteral("ALTER TABLE vrelcabstk ") + partes.join(QStringLiteral(", ")));
        };
        QVERIFY(adiciona(1, 499));
        OVINTRA_VERIFICA(Administracao::adicionaColuna(db, kAdmin, QStringLiteral("x500"), 2, 0));
        OVINTRA_RECUSA(Administracao::adicionaColuna(db, kAdmin, QStringLiteral("x501"), 2, 0),
                       QString::fromUtf8("Os documentos já têm 500 campos próprios, o máximo que o programa aceita."));
        auto doUtilizador = [](QSqlDatabase d) {
            const auto c = Administracao::colunasDocumento(d, kAdmin);
            return c ? std::count_if(c->cbegin(), c->cend(), [](const auto& x) { return Administracao::colunaDoUtilizador(x.nome); }) : -1;
        };
        QCOMPARE(doUtilizador(db), 500);
        const QString pasta = m_dir.filePath(QStringLiteral("limite-") + tipo);
        QVERIFY(QDir().mkpath(pasta));
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        db = ModBD::bdEmpresa();
        QCOMPARE(doUtilizador(db), 500);

        // One more behind the program's back: the archive of that company is refused.
        QVERIFY(adiciona(501, 501));
        const QString mais = m_dir.filePath(QStringLiteral("limite-mais-") + tipo);
        QVERIFY(QDir().mkpath(mais));
        auto demais = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, mais, kDia);
        OVINTRA_VERIFICA(demais);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {demais->arquivo, 7, false, kAdmin});
        QVERIFY2(r.recusado() && r.mensagem.contains(QString::fromUtf8("mais de 500 colunas dos utilizadores")), qPrintable(r.mensagem));
    }

    // One restore of a company at a time: a guard row that another desk keeps alive refuses the
    // restore naming that desk, with nothing changed; one whose run went silent long ago (a desk
    // that died) no longer counts.
    void umDeCadaVez_data() { testsupport::linhasTiposBD(); }
    void umDeCadaVez()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("umdecadavez-") + tipo);
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")));
        QSqlDatabase p = empresa.principal();
        OVINTRA_VERIFICA(Tivorn::garanteTabelaRestauros(p));
        // Desk B's run: its row, written by the database's clock, and on SQLite the lock of its
        // working folder, held while it lives.
        const QString agora = Dialecto::segundosAgora(Dialecto::tipoDe(p));
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO restauros (EMPRESA, POSTO, EXECUCAO, INICIO, SINAL) VALUES (7, 'posto-b', "
                                                       "'0123456789ab', %1 - 30, %1 - 5)").arg(agora)));
        auto tranca = std::make_unique<QLockFile>(Copias::pastaRestauro(empresa.instalacao().pastaDados(), 7, QStringLiteral("0123456789ab"))
                                                  + QStringLiteral(".lock"));
        QVERIFY(tranca->tryLock(0));
        p = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();

        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        QVERIFY2(r.recusado(), qPrintable(r.mensagem));
        QVERIFY2(r.recusa->texto.startsWith(QString::fromUtf8("A empresa 7 está a ser restaurada no posto posto-b desde ")), qPrintable(r.recusa->texto));
        QVERIFY(r.recusa->texto.endsWith(QString::fromUtf8("A empresa não foi alterada.")));
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);

        // Desk B's run dies: its lock goes with its process, and its row falls silent.
        tranca.reset();
        p = ModBD::bdPrincipal();
        if (!p.isOpen())
            QVERIFY(ModBD::AbreBDPrincipal().ok);
        p = ModBD::bdPrincipal();
        QVERIFY(testsupport::executa(p, QStringLiteral("UPDATE restauros SET SINAL = %1 - 3600 WHERE EMPRESA = 7").arg(agora)));
        p = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        QCOMPARE(familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        QVERIFY(ModBD::AbreBDPrincipal().ok);
        QCOMPARE(guardas(), 0);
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
    // Logins on other desks clean up again and again while backups and restores begin here: no
    // cleanup ever takes the working folder of a run that has just made it, so every run
    // completes, and nothing of theirs is left.
    void limpezaAoComecar_data() { testsupport::linhasTiposBD(); }
    void limpezaAoComecar()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        const QString pasta = m_dir.filePath(QStringLiteral("limpeza-") + tipo);
        auto copia = copiasteste::copiaEmpresaViva(empresa, pasta);
        OVINTRA_VERIFICA(copia);
        testsupport::fechaLigacoesPartilhadas();
        // A run whose folder went from under it says so as it ends.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Could not remove our own lock file|QTemporaryDir: Unable to remove")));
        std::atomic<bool> fim{false};
        std::atomic<int> limpezas{0};
        std::unique_ptr<QThread> logins(QThread::create([&] {
            while (!fim) {
                Copias::limpaRestos(copiasteste::ambiente());
                ++limpezas;
            }
        }));
        logins->start();
        QStringList falhas;
        for (int i = 0; i < 20; ++i) {
            const auto c = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
            if (!c)
                falhas << c.mensagem;
            if (i % 3 == 0)
                if (const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}); !r)
                    falhas << r.mensagem;
        }
        fim = true;
        QVERIFY(logins->wait(60000));
        QVERIFY(limpezas > 0);
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(QLatin1Char('\n'))));
        QCOMPARE(QDir(empresa.instalacao().pastaDados()).entryList({QStringLiteral(".vrl-copia-*"), QStringLiteral(".vrel*-repor-*")},
                                                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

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
        // A restore killed between taking its lock and making its folder.
        const QString sem = dados.filePath(QStringLiteral(".vrel7-repor-Sem456.lock"));
        QVERIFY(escreveFicheiro(sem, QByteArray::number(pid) + "\nnenhum\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        // A restore at work on another desk: its lock held.
        const QString viva = dados.filePath(QStringLiteral(".vrel7-repor-XyZ789"));
        QVERIFY(QDir().mkpath(viva));
        QLockFile tranca(viva + QStringLiteral("/trabalho.lock"));
        QVERIFY(tranca.tryLock(0));
        const QString conta = QDir(QDir::tempPath()).filePath(QStringLiteral("ovintra-conta-Teste1.cnf"));
        QVERIFY(escreveFicheiro(conta, "[client]\npassword=\"segredo\"\n"));
        // On the server: the databases of runs that died (their guard row silent for an hour on
        // the server's clock, or gone), of older versions, and of a run at work on another node
        // (its guard alive); those of runs gone whose company is whole (7) go, those whose
        // company lacks its tables (8) stay: they may hold the only copy of some of them.
        ModBD::LigacaoTemporaria outra(QStringLiteral("outrorestauro"));
        QString dadosServidor;
        if (!sqlite(tipo)) {
            QSqlDatabase p = empresa.principal();
            OVINTRA_VERIFICA(Tivorn::garanteTabelaRestauros(p));
            QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO restauros (EMPRESA, POSTO, EXECUCAO, INICIO, SINAL) VALUES "
                                                           "(9, 'outro-no', '0123456789ab', %1 - 60, %1 - 2), (8, 'morto', 'deadbeef0000', "
                                                           "%1 - 7200, %1 - 3600)")
                                                .arg(Dialecto::segundosAgora(Dialecto::tipoDe(p)))));
            auto srv = ModBD::preparaLigacao(outra.nome(), QString());
            QVERIFY(srv && srv->open());
            for (const char* b : {"vrel7_repor", "vrel9_r0123456789ab", "vrel9_a0123456789ab", "vrel8_rdeadbeef0000", "vrel9_repor",
                                  "vrel7_adeadbeef0001", "vrel7_rdeadbeef0001", "vrel8_adeadbeef0000", "vrel8", "vrel7_adeadbeef0002"})
                QVERIFY(testsupport::executa(*srv, QStringLiteral("CREATE DATABASE ") + QLatin1String(b)));
            // A run's database that a server stopped while dropping it: a file the server does not
            // know is left in its folder, and no DROP removes that folder.
            dadosServidor = testsupport::valor(*srv, QStringLiteral("SELECT @@datadir")).toString();
            QVERIFY(escreveFicheiro(QDir(dadosServidor).filePath(QStringLiteral("vrel7_adeadbeef0002/resto.tmp")), "resto"));
        }

        QList<Copias::RestoPreso> presas;
        OVINTRA_VERIFICA(Copias::limpaRestos(copiasteste::ambiente(), &presas));
        if (!sqlite(tipo)) {
            // Told, with the folder to remove.
            QCOMPARE(presas.size(), 1);
            QCOMPARE(presas.first().base, QStringLiteral("vrel7_adeadbeef0002"));
            QCOMPARE(QDir::cleanPath(presas.first().pasta), QDir::cleanPath(QDir(dadosServidor).filePath(QStringLiteral("vrel7_adeadbeef0002"))));
            const QString texto = Copias::textoRestosPresos(presas);
            QVERIFY2(texto.contains(presas.first().pasta) && texto.contains(QStringLiteral("vrel7_adeadbeef0002")), qPrintable(texto));
        } else {
            QVERIFY(presas.isEmpty());
        }
        QVERIFY(!QFileInfo::exists(morta));
        QVERIFY(!QFileInfo::exists(sem));
        QVERIFY(!QFileInfo::exists(conta));
        QVERIFY(QFileInfo::exists(viva));
        if (!sqlite(tipo)) {
            QSqlDatabase srv = QSqlDatabase::database(outra.nome());
            auto existe = [&](const char* b) {
                return testsupport::conta(srv, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"),
                                          {QString::fromLatin1(b)});
            };
            QCOMPARE(existe("vrel7_repor"), 0);
            QCOMPARE(existe("vrel7_rdeadbeef0001"), 0);
            QCOMPARE(existe("vrel8_rdeadbeef0000"), 1);
            QCOMPARE(existe("vrel9_r0123456789ab"), 1);
            QCOMPARE(existe("vrel9_a0123456789ab"), 1);
            QCOMPARE(existe("vrel9_repor"), 1);
            QCOMPARE(existe("vrel7_adeadbeef0001"), 0);
            QCOMPARE(existe("vrel8_adeadbeef0000"), 1);
            QVERIFY(QFile::remove(QDir(dadosServidor).filePath(QStringLiteral("vrel7_adeadbeef0002/resto.tmp"))));
            for (const char* b : {"vrel9_r0123456789ab", "vrel9_a0123456789ab", "vrel9_repor", "vrel8_adeadbeef0000", "vrel8_rdeadbeef0000", "vrel8",
                                  "vrel7_adeadbeef0002"})
                QVERIFY(testsupport::executa(srv, QStringLiteral("DROP DATABASE ") + QLatin1String(b)));
            QVERIFY(testsupport::executa(empresa.principal(), QStringLiteral("DELETE FROM restauros")));
        }
        tranca.unlock();
        QDir(viva).removeRecursively();
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRestauroSeguro)

} // namespace tst_restauroseguro
#include "tst_restauroseguro.moc"
