// Creating the main and a company database gives every table of the data model with its key
// and its columns, on SQLite and on MariaDB; the SQL Server DDL is checked as text.
// OVINTRA_USES_MARIADB
#include "data/DialectoErros.h"
#include "data/Esquema.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace tst_esquema {

namespace {

// What one table must look like once created. comparaTabelas() holds a live database against rows
// of this type, and ddlSqlServer() uses the number of company rows as the number of tables to
// expect.
struct Esperada {
    const char* tabela;
    const char* chave;   // key columns joined by commas; empty: no key
    // Counts the whole record, key columns included: mainempresas has 2, its key EMPCOD and one
    // more.
    int campos;
};

// Written from the data model's tables, column by column. vreldte and vrelave carry one column
// more than the old layout: the type of third party, which completes their key; the six tables
// the old layout left without a key carry one more as well, their row number ID_REGISTO; the
// document headers and the current-account movements one more, their change counter, and the
// recurring fees one more again, their billing counter.
const Esperada kPrincipal[] = {
    {"mainutilizadores", "UTILCOD", 4},
    {"mainempresas", "EMPCOD", 2},
    {"mainempresa", "EMPCOD", 33},
    {"permiemp", "aplica,util,emp", 4},
    {"setup", "chave", 2},
    {"conv", "Anx,Cam", 6},
    {"Editores", "Cod", 6},
};

// A table added to or dropped from the company schema needs the same change here, since the
// comparison runs both ways: a row without its table fails, and so does a table without its row.
const Esperada kEmpresa[] = {
    {"vreldocstk", "DOC_COD", 19},
    {"vreldoccco", "DESCR_COD", 4},
    {"vreldocpoc", "DOC_CODSTK", 12},
    {"vreldocnum", "DOC_CODSTK,DOC_ANO,DOC_MES", 4},
    {"vrelcabstk", "CHAVE_CABECALHO", 76},
    {"vrellinstk", "CAB_NUMERO,CAB_LINHA", 32},
    {"vreltrf", "TIPODOC_ORG1,NRDOC_ORG1", 4},
    {"prod", "tipodoc,nrdoc", 4},
    {"vreloper", "Chave", 5},
    {"vrelmov", "MV_NR", 21},
    {"vrelter", "TIPOTER,CODTER", 36},
    {"vreldte", "DTE_TIPO,DTE_COD,DTE_FAM,DTE_ART", 11},
    {"vrelave", "Ave_Tipoter,Ave_Codter", 9},
    {"vrelart", "ART_COD", 33},
    {"vrelartc", "codart,codartc", 4},
    {"vrelcodbar", "BAR_CODART", 2},
    {"vrelarm", "ARZ_COD", 2},
    {"vrelban", "BANCOS_COD", 2},
    {"vrelcob", "COBRE_COD", 2},
    {"vrelcond", "CONDE_COD", 3},
    {"vrelesc", "ESC_COD", 3},
    {"vrelexp", "EXPEDS_COD", 2},
    {"vrelisiva", "ISIVA_COD", 2},
    {"vrelpai", "PAISES_COD", 3},
    {"vreluni", "COD_UNIDADE", 3},
    {"vrelvend", "VENDE_COD", 3},
    {"vrelzon", "ZONAS_COD", 2},
    {"vrelcpl", "ID_REGISTO", 3},
    {"vreltip", "TIPOS_ABRV", 6},
    {"vrelfam", "COD_FAMILIA", 4},
    {"vrelgrupos", "codgf", 3},
    {"vrelfpc", "FPC_COD", 5},
    {"vreliva", "COD_IVA", 8},
    {"vrelmoe", "MOEDAS_COD", 5},
    {"vrelmda", "ID_REGISTO", 4},
    {"vrelcamb", "CAMBIO_COD,CAMBIO_DATA", 3},
    {"vrelperm", "CodUtil,Doc,Tabela", 6},
    {"vrelprmstk", "ID_REGISTO", 13},
    {"vrelprmfac", "ID_REGISTO", 13},
    {"param", "chave", 2},
    {"versao", "ID_REGISTO", 2},
    {"dynatoc", "codt", 4},
    {"dynatab", "codtab,cod", 4},
    {"excepcoes", "chave", 8},
    {"reservas", "tercod,linha", 9},
    {"taloes", "talao", 15},
    {"gave", "ID_REGISTO", 4},
    {"tesourariapend", "CHAVE_CABECALHO", 7},
    {"tesourariasuspensa", "CHAVE_CABECALHO", 2},
    {"chavescabecalhos", "CHAVE_CABECALHO", 1},
    {"chavesmovimentos", "MV_NR", 1},
};

// Key columns of a table in lower case, as the driver reports them; the list is empty when the
// table has no primary key. Lower case lets names such as Ave_Tipoter match whichever way the
// database spells them.
QStringList chaveDe(const QSqlDatabase& db, const QString& tabela)
{
    const QSqlIndex pk = db.primaryIndex(tabela);
    QStringList r;
    for (int i = 0; i < pk.count(); ++i)
        r << pk.fieldName(i).toLower();
    return r;
}

// Finds the table's name as the database itself lists it, without regard to case, because a
// MariaDB server may be set to store table names in lower case (Editores then comes back as
// editores). The record and key lookups are made with the name found here.
QString nomeReal(const QSqlDatabase& db, const QString& tabela)
{
    for (const QString& t : db.tables())
        if (t.compare(tabela, Qt::CaseInsensitive) == 0)
            return t;
    // No match gives an empty name, which comparaTabelas() reports as a missing table.
    return {};
}

// The array comes by reference so that its length N is kept and the loop can run over it; the two
// lists differ in length. A check that fails here returns from this function only: the test is
// marked as failed, but the calling slot goes on with its next line.
template <size_t N>
void comparaTabelas(const QSqlDatabase& db, const Esperada (&esperadas)[N])
{
    QStringList nomes;
    for (const Esperada& e : esperadas) {
        const QString nome = QString::fromLatin1(e.tabela);
        // Gathered for the last loop, which fails on a table not named here. Names that begin with
        // sqlite_ pass that loop, as SQLite keeps that prefix for its own tables.
        nomes << nome.toLower();
        const QString real = nomeReal(db, nome);
        QVERIFY2(!real.isEmpty(), qPrintable(QStringLiteral("falta a tabela ") + nome));
        QCOMPARE(db.record(real).count(), e.campos);
        // Skipping empty parts matters for a table without a key: splitting an empty text would
        // otherwise give one empty name, which would never equal the empty list from chaveDe().
        QStringList chave = QString::fromLatin1(e.chave).toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList real_ = chaveDe(db, real);
        // Both lists are sorted, so the check is on which columns form the key and not on their
        // order: CAB_NUMERO,CAB_LINHA becomes cab_linha, cab_numero on both sides.
        chave.sort();
        real_.sort();
        QVERIFY2(chave == real_, qPrintable(nome + QStringLiteral(": ") + real_.join(QLatin1Char(','))));
    }
    // No table beyond the model's.
    for (const QString& t : db.tables())
        QVERIFY2(nomes.contains(t.toLower()) || t.startsWith(QLatin1String("sqlite_")), qPrintable(t));
}

using testsupport::conta;

// Secondary indexes of a table (the primary key left out); -1 when they cannot be read, the
// test failing with the reason.
int contaIndices(const QSqlDatabase& db, const QString& tabela)
{
    const bool sqlite = Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite;
    // SQLite lists indexes in sqlite_master, where the table name can be bound as a value; the
    // ones it makes by itself for keys are named sqlite_autoindex and are left out. SHOW INDEX
    // takes an identifier, which cannot be bound, so there the name is joined to the text.
    ResultadoDe<QSqlQuery> q = sqlite ? testsupport::consulta(db,
                                                              QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                                             "'index' AND tbl_name = ? AND name NOT LIKE "
                                                                             "'sqlite_autoindex%'"),
                                                              {tabela})
                                      : testsupport::consulta(db, QStringLiteral("SHOW INDEX FROM ") + tabela);
    if (!q) {
        // Called directly because the QFAIL macro ends in a return without a value, which a
        // function returning int cannot have. The -1 then differs from every expected count, so
        // the caller's comparison fails as well.
        QTest::qFail(qPrintable(q.mensagem), __FILE__, __LINE__);
        return -1;
    }
    // A set, because SHOW INDEX gives one row for each column of an index: one on (TIPO_DOC_S,
    // NRDOC_S) comes as two rows with the same name and must count once.
    QSet<QString> nomes;
    while (q->next()) {
        // The name is the only column of the SQLite query and the third column, Key_name, of SHOW
        // INDEX.
        const QString n = q->value(sqlite ? 0 : 2).toString();
        // MariaDB gives the index of the primary key this fixed name.
        if (n != QLatin1String("PRIMARY"))
            nomes.insert(n);
    }
    return int(nomes.size());
}

} // namespace

// Slots that end in _data supply the rows for the test of the same name, which runs once for each
// and reads the kind of database from the column tipo. chavesGuid() and ddlSqlServer() have no
// such slot and run once. Q_OBJECT in a source file is why the .moc file is included at the end.
class TstEsquema : public QObject {
    Q_OBJECT
private slots:
    void principal_data() { testsupport::linhasTiposBD(); }
    void principal()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QStringLiteral("esq_p"));
        QVERIFY(db.isOpen());
        OVINTRA_VERIFICA(Esquema::criaEsquemaPrincipal(db));
        comparaTabelas(db, kPrincipal);
        // Here conta reads a stored value and not a number of rows: the row with key 0 must hold
        // version 3.
        QCOMPARE(conta(db, QStringLiteral("SELECT versao FROM setup WHERE chave = 0")), 3);
        // The statement the company list runs each time fails on the existing table and is ignored.
        QSqlQuery q(db);
        QVERIFY(!q.exec(QStringLiteral("CREATE TABLE permiemp (aplica INTEGER NOT NULL DEFAULT 0, util INTEGER NOT "
                                       "NULL DEFAULT 0, emp INTEGER NOT NULL DEFAULT 0, permi INTEGER, CONSTRAINT "
                                       "PrimaryKey PRIMARY KEY(aplica, util, emp))")));
        // Failing is not enough: the error must be the one for an existing table and not, for
        // instance, a syntax error. The kind is passed along because each database reports it in
        // its own way.
        QVERIFY(Dialecto::erroJaExiste(q.lastError(), Dialecto::tipoDe(db)));
        // A password hash fits the password column.
        const QString hash = QString(120, QLatin1Char('h'));
        OVINTRA_EXECUTA(db,
                        QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) "
                                       "VALUES (?, ?, ?, ?)"),
                        {1, QStringLiteral("Zelbor"), hash, QStringLiteral("ADMIN")});
        // All 120 characters must come back. SQLite does not enforce a declared text length, so it
        // is the MariaDB row that would show a column too narrow.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT UTILPASSW FROM mainutilizadores")).toString(), hash);
    }

    void empresa_data() { testsupport::linhasTiposBD(); }
    void empresa()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("vrel1"), QStringLiteral("esq_e"));
        QVERIFY(db.isOpen());
        // False leaves out the GUID keys, which chavesGuid() asks for with true; the insert into
        // vrellinstk below relies on it by using 1 as CAB_NUMERO.
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, false));
        comparaTabelas(db, kEmpresa);

        // The indexes the program's queries need, as the optimisation names them, alike on every
        // kind (none on an expression).
        const std::pair<const char*, int> indices[] = {
            {"vrelcabstk", 14}, {"vrellinstk", 9}, {"vrelmov", 16}, {"vrelter", 9}, {"vreldte", 8},
            {"vreltrf", 1}, {"vrelart", 5}, {"vreldocstk", 4},
        };
        // The counts are exact and leave out the primary key, so an index added to or dropped from
        // one of these tables needs its number changed above.
        for (const auto& [tabela, n] : indices)
            QCOMPARE(contaIndices(db, QString::fromLatin1(tabela)), n);

        // The content a new company works with at once.
        QCOMPARE(conta(db, QStringLiteral("SELECT numero FROM versao")), 2010016);
        // The key of versao is only a row number, so the table itself would accept a second
        // version row; this count rules it out.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM versao")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmoe")), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmda")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreliva WHERE TAX_IVA = 23 AND Regiao = 'PT'")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelprmfac")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltip WHERE TIPOS_TIPO = 'C'")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltip WHERE TIPOS_TIPO = 'F'")), 1);
        QVERIFY(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcond")) >= 1);
        QVERIFY(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelarm")) >= 1);
        // The letter goes into the query and is also the failure message, so a failure names the
        // kind that has no document type. Codes from 1000 up are left out: type 1002, checked
        // below, does not count towards any letter.
        for (const char* k : {"V", "C", "E", "S", "A", "N"})
            QVERIFY2(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_TIPO = '%1' AND DOC_COD < 1000")
                                      .arg(QString::fromLatin1(k)))
                         >= 1,
                     k);
        // Every type that posts to the current account has its current-account type.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk d LEFT JOIN vreldoccco c ON c.DESCR_COD = "
                                             "d.DOC_MOVCCO WHERE d.DOC_MOVCCO > 1000 AND c.DESCR_COD IS NULL")),
                 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 1002 AND DOC_NOME = "
                                             "'ENCERRAMENTO STK'")),
                 1);
        // The currency load of the company opening finds the euro at rate 1.
        auto q = testsupport::consulta(db, QStringLiteral("SELECT vrelmda.EURO_MDA, vrelmda.EURO_ESC, vrelmda.EURO_ACT, "
                                                          "vrelmoe.MOEDAS_CAMB FROM vrelmda LEFT OUTER JOIN vrelmoe ON "
                                                          "vrelmda.EURO_ACT = vrelmoe.MOEDAS_COD"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        // The outer join gives a row even when EURO_ACT matches no currency. The rate would then
        // be null, read as 0.0, and fail here, whereas q->next() alone would have passed.
        QCOMPARE(q->value(3).toDouble(), 1.0);

        // Money columns keep their decimals.
        OVINTRA_EXECUTA(db,
                        QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, PRECO_LS, QUANTIDADE_LS) "
                                       "VALUES (?, ?, ?, ?)"),
                        {1, 1, 1234.5678901, 0.125});
        q = testsupport::consulta(db, QStringLiteral("SELECT PRECO_LS, QUANTIDADE_LS FROM vrellinstk"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        // QCOMPARE allows doubles only a tiny relative difference, so a column that kept four
        // decimals (1234.5679) would fail. One with no scale would give 1235 here and 0 for the
        // quantity on MariaDB.
        QCOMPARE(q->value(0).toDouble(), 1234.5678901);
        QCOMPARE(q->value(1).toDouble(), 0.125);
    }

    // Names sort and compare without regard to case and accents, so a range never drops them.
    void colacaoNomes_data() { testsupport::linhasTiposBD(); }
    void colacaoNomes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("vrel2"), QStringLiteral("esq_c"));
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, false));
        const QStringList nomes{QStringLiteral("Bruno"), QString::fromUtf8("Álvaro"), QStringLiteral("alberto"),
                                QStringLiteral("Alvaro Z"), QString::fromUtf8("Çarlos"), QStringLiteral("Carla")};
        for (int i = 0; i < nomes.size(); ++i)
            QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), i + 1, nomes.at(i))));
        auto q = testsupport::consulta(db, QStringLiteral("SELECT NOMETER FROM vrelter ORDER BY NOMETER"));
        OVINTRA_VERIFICA(q);
        QStringList ordem;
        while (q->next())
            ordem << q->value(0).toString();
        // Compared byte by byte the order would be Alvaro Z, Bruno, Carla, alberto, Álvaro,
        // Çarlos: capitals first and accented letters last. Carla comes before Çarlos because,
        // with the cedilla ignored, they first differ at the fifth letter, a before o.
        QCOMPARE(ordem, (QStringList{QStringLiteral("alberto"), QString::fromUtf8("Álvaro"), QStringLiteral("Alvaro Z"),
                                     QStringLiteral("Bruno"), QStringLiteral("Carla"), QString::fromUtf8("Çarlos")}));
        // The three are alberto, Álvaro and Alvaro Z; Bruno sorts after the bare b and stays out.
        // A comparison by bytes would find alberto alone.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE NOMETER >= ? AND NOMETER < ?"),
                       {QStringLiteral("a"), QStringLiteral("b")}),
                 3);
        // Equality ignores case and accents too, so ALVARO finds Álvaro; Alvaro Z is a longer name
        // and does not match.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE NOMETER = ?"), {QStringLiteral("ALVARO")}), 1);
    }

    // The key of special prices and fees includes the type of third party: a customer and a
    // supplier with the same code keep their own rows.
    void chavesTerceiroComTipo_data() { testsupport::linhasTiposBD(); }
    void chavesTerceiroComTipo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("vrel3"), QStringLiteral("esq_t"));
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, false));
        // Both rounds write the same code 7, and in vreldte the same family and article, so only
        // the type tells the rows apart. If a key lacked the type, the second insert would be
        // refused as a duplicate.
        for (const char* t : {"CLI", "FOR"}) {
            OVINTRA_EXECUTA(db,
                            QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO) "
                                           "VALUES (?, 7, 0, 'A1', 10)"),
                            {QString::fromLatin1(t)});
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelave (Ave_Tipoter, Ave_Codter, Ave_Valor) VALUES (?, 7, 5)"),
                            {QString::fromLatin1(t)});
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_COD = 7")), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelave WHERE Ave_Codter = 7")), 2);
    }

    // GUID keys: the key columns of headers, lines and movements hold the program's GUID text.
    void chavesGuid()
    {
        testsupport::InstalacaoTeste inst;
        QSqlDatabase db = inst.abreVazia(QStringLiteral("vrel4"), QStringLiteral("esq_g"));
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, true));
        // With its braces and hyphens this text has 38 characters, the width the SQL Server key
        // columns have in ddlSqlServer().
        const QString g = QUuid::createUuid().toString();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S) VALUES (?, 1)"), {g});
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk")).toString(), g);
    }

    // SQL Server has no server here: its DDL is checked as text.
    void ddlSqlServer()
    {
        using Dialecto::TipoBD;
        const QStringList ddl = Esquema::ddlEmpresa(TipoBD::SQLServer);
        int tabelas = 0, indices = 0;
        // Every entry must begin with one of these two forms; an INSERT or a CREATE UNIQUE INDEX
        // would end the test. The pattern below accepts NUMERIC(19,7) and refuses NUMERIC NOT
        // NULL, since without a scale the type keeps no decimals.
        for (const QString& s : ddl) {
            if (s.startsWith(QLatin1String("CREATE TABLE ")))
                ++tabelas;
            else if (s.startsWith(QLatin1String("CREATE INDEX ")))
                ++indices;
            else
                QFAIL(qPrintable(s));
            // No scale-less NUMERIC (it would drop the decimals), no other dialect's words.
            QVERIFY2(!s.contains(QRegularExpression(QStringLiteral("\\bNUMERIC\\b(?!\\s*\\()"))), qPrintable(s));
            // The search heeds case. The blank before TEXT limits it to a word that starts that
            // way, so NTEXT would not match.
            for (const char* w : {"AUTO_INCREMENT", "ENGINE=", "AUTOINCREMENT", " TEXT", "COLLATE PORTUGUES",
                                  "DOUBLE", "NEWID"})
                QVERIFY2(!s.contains(QLatin1String(w)), qPrintable(s));
        }
        // Only the number of tables is compared here; their columns and keys are checked on live
        // databases by empresa().
        QCOMPARE(tabelas, int(std::size(kEmpresa)));
        // A lower bound, unlike the exact counts in empresa(), whose eight tables add up to 66.
        // More indexes can be added without changing this line.
        QVERIFY(indices >= 70);
        // The blank after the name keeps out tables whose names merely begin with it. When nothing
        // matches, value(0) gives an empty text, so the checks that follow fail instead of reading
        // past the end of the list.
        const QString cab = ddl.filter(QStringLiteral("CREATE TABLE vrelcabstk ")).value(0);
        QVERIFY(cab.contains(QLatin1String("CHAVE_CABECALHO BIGINT NOT NULL")));
        QVERIFY(cab.contains(QLatin1String("PRIMARY KEY (CHAVE_CABECALHO)")));
        QVERIFY(cab.contains(QLatin1String("CAMBIO_S DECIMAL(19,7)")));
        // CI and AI in the collation name mean that case and accents are ignored, the SQL Server
        // counterpart of what colacaoNomes() checks by sorting.
        QVERIFY(cab.contains(QLatin1String("NOME_CLIENTE_S NVARCHAR(255) COLLATE Latin1_General_CI_AI")));
        // On the list itself, contains compares whole entries, so the statement must match to the
        // letter, while the checks on filtered statements look for a part of the text.
        QVERIFY(ddl.contains(QStringLiteral("CREATE INDEX indice10 ON vrelcabstk (TIPO_DOC_S, NRDOC_S)")));
        QVERIFY(ddl.contains(QStringLiteral("CREATE INDEX indice2 ON vreldte (DTE_FAM)")));
        // SQL Server wants constraint names unique within a schema, so a key name that carries the
        // table's name cannot clash with another table's.
        QVERIFY(ddl.filter(QStringLiteral("CREATE TABLE param ")).value(0).contains(
            QLatin1String("CONSTRAINT PK_param PRIMARY KEY (chave)")));
        // IDENTITY is how SQL Server numbers rows by itself, in place of the AUTO_INCREMENT
        // refused above.
        QVERIFY(ddl.filter(QStringLiteral("CREATE TABLE excepcoes ")).value(0).contains(
            QLatin1String("chave INT IDENTITY(1,1) NOT NULL")));
        // As this is plain text, the order of the key columns counts here, which comparaTabelas()
        // leaves unchecked by sorting.
        QVERIFY(ddl.filter(QStringLiteral("CREATE TABLE vreltrf ")).value(0).contains(
            QLatin1String("PRIMARY KEY (TIPODOC_ORG1, NRDOC_ORG1)")));
        // With true the keys turn from BIGINT into text wide enough for a GUID in braces;
        // CAB_NUMERO of the lines has to change along with the key of the movements.
        const QStringList guid = Esquema::ddlEmpresa(TipoBD::SQLServer, true);
        QVERIFY(guid.filter(QStringLiteral("CREATE TABLE vrelmov ")).value(0).contains(
            QLatin1String("MV_NR NVARCHAR(38) NOT NULL")));
        QVERIFY(guid.filter(QStringLiteral("CREATE TABLE vrellinstk ")).value(0).contains(
            QLatin1String("CAB_NUMERO NVARCHAR(38) NOT NULL")));

        const QStringList p = Esquema::ddlPrincipal(TipoBD::SQLServer);
        QVERIFY(p.filter(QStringLiteral("CREATE TABLE setup ")).value(0).contains(
            QLatin1String("CONSTRAINT Primary_Key PRIMARY KEY (chave)")));
        // Leaves room for the 120-character hash that principal() stores on the live databases.
        QVERIFY(p.filter(QStringLiteral("CREATE TABLE mainutilizadores ")).value(0).contains(
            QLatin1String("UTILPASSW NVARCHAR(255)")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstEsquema)

} // namespace tst_esquema
#include "tst_esquema.moc"
