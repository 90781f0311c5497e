// The company list and what a company opening reads, on every database kind.
// OVINTRA_USES_MARIADB
#include "data/Esquema.h"
#include "data/empresa/AberturaEmpresa.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_aberturaempresa {

// Checks the Empresas functions behind choosing and opening a company: the text of a list item and
// its way back to a name, the reading of booleans, the list a user may see, the schema version,
// the company parameters and the treasury connection. Text and boolean cases run on fixed rows
// without a database. The list and version tests run once per row of linhasTiposBD, each on a new
// installation with an empty database, and change its tables between calls to see what the next
// read returns. The treasury test is one sequence, where each step depends on the connection the
// step before left.
class TstEmpresas : public QObject {
    Q_OBJECT
private slots:
    // The list text: the name's first 40 characters, then trimmed, padded to 40, and the code in
    // three digits; the name comes back as the first 40 characters, trimmed.
    void textoDoItem_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("nomeLido");
        const QString x40(40, QLatin1Char('x'));
        QTest::newRow("short") << "Alfa" << 10 << "Alfa" + QString(36, QLatin1Char(' ')) + "(010)" << "Alfa";
        // Two blanks and 50 x: the first 40 characters are the blanks and 38 x, so trimming leaves
        // 38 and two blanks pad it again. Trimming before the cut would leave 40 x and fail here.
        QTest::newRow("long, cut before trimming")
            << "  " + QString(50, QLatin1Char('x')) << 7 << QString(38, QLatin1Char('x')) + "  (007)"
            << QString(38, QLatin1Char('x'));
        // The cut falls just after the blank, so y is lost, the blank is trimmed and one blank of
        // padding takes its place.
        QTest::newRow("blank at the cut") << QString(39, QLatin1Char('x')) + " y" << 999 << x40.left(39) + " (999)"
                                          << x40.left(39);
        // A name that fills the 40 characters gets no padding, so the code follows it directly;
        // code 0 still takes three digits.
        QTest::newRow("exactly 40") << x40 << 0 << x40 + "(000)" << x40;
    }
    void textoDoItem()
    {
        QFETCH(QString, nome);
        QFETCH(int, codigo);
        QFETCH(QString, texto);
        QFETCH(QString, nomeLido);
        QCOMPARE(Empresas::textoItem(nome, codigo), texto);
        // The name is read from the expected text, not from what textoItem returned, so the two
        // functions cannot hide each other's errors.
        QCOMPARE(Empresas::nomeDeItem(texto), nomeLido);
    }

    void booleano_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valor");
        QTest::newRow("True") << QStringLiteral("True") << true;
        QTest::newRow("-1") << QStringLiteral("-1") << true;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("False") << QStringLiteral("False") << false;
        QTest::newRow("vazio") << QString() << false;
        QTest::newRow("Verdadeiro") << QStringLiteral("Verdadeiro") << true;
    }
    void booleano()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valor);
        QCOMPARE(Empresas::paraBooleano(texto), valor);
    }

    // Barred companies are left out; the list is sorted by name; permiemp is created when
    // missing.
    void lista_data() { testsupport::linhasTiposBD(); }
    void lista()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("tivorn"), QString::fromLatin1(ModMain::kCnPrincipal));
        OVINTRA_VERIFICA(Esquema::criaEsquemaPrincipal(db));
        // The new schema already has permiemp; dropping it makes the first call of lista meet a
        // database without the table.
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE permiemp"));
        // The rows are neither in name order nor in code order, so a sorted list cannot come from
        // the order of entry. Company 1200 is expected in no list, although no row of permiemp
        // names it.
        for (const auto& [cod, nome] : QList<std::pair<int, QString>>{{2, QStringLiteral("Beta")},
                                                                        {10, QStringLiteral("Alfa")},
                                                                        {3, QStringLiteral("Gama")},
                                                                        {4, QString::fromUtf8("Ávila")},
                                                                        {5, QStringLiteral("Delta")},
                                                                        {1200, QStringLiteral("Fora")}})
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"), {cod, nome});

        // This first call is made for its side effect: the inserts into permiemp below need the
        // table it creates.
        auto r = Empresas::lista(db, 7);
        OVINTRA_VERIFICA(r);
        QVERIFY(db.tables().contains(QStringLiteral("permiemp"), Qt::CaseInsensitive));
        // Barred to user 7 for this program: company 3. Rows with permi 0 or Null, for
        // another program or for another user bar nothing.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (?, ?, ?, ?)"), {1, 7, 3, 1});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (?, ?, ?, ?)"), {1, 7, 2, 0});
        // The Null is bound with a type, Int, as the column's value and not as a missing
        // parameter.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (?, ?, ?, ?)"),
                        {1, 7, 5, QVariant(QMetaType(QMetaType::Int))});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (?, ?, ?, ?)"), {2, 7, 10, 1});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (?, ?, ?, ?)"), {1, 8, 4, 1});
        r = Empresas::lista(db, 7);
        OVINTRA_VERIFICA(r);
        QStringList nomes;
        QList<int> codigos;
        for (const Empresas::Item& i : *r) {
            nomes << Empresas::nomeDeItem(i.texto);
            codigos << i.codigo;
        }
        // Ávila must come between Alfa and Beta, so the order ignores the accent; by character
        // code it would come after Delta. Gama is company 3, the barred one.
        QCOMPARE(nomes, QStringList({QStringLiteral("Alfa"), QString::fromUtf8("Ávila"), QStringLiteral("Beta"),
                                     QStringLiteral("Delta")}));
        QCOMPARE(codigos, QList<int>({10, 4, 2, 5}));
        // Another user sees company 3 and not company 4.
        r = Empresas::lista(db, 8);
        // Six companies less 4, barred to this user, and 1200 leave 2, 3, 5 and 10.
        QCOMPARE(r->size(), 4);
        QVERIFY(std::none_of(r->cbegin(), r->cend(), [](const Empresas::Item& i) { return i.codigo == 4; }));
    }

    // The schema version: a missing row is written as 0; parameters of the company.
    void versaoEParametros_data() { testsupport::linhasTiposBD(); }
    void versaoEParametros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        QSqlDatabase db = inst.abreVazia(QStringLiteral("vrel1"), QString::fromLatin1(ModMain::kCnEmpresa));
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(db, false));
        auto v = Empresas::versao(db);
        OVINTRA_VERIFICA(v);
        QCOMPARE(*v, Empresas::kVersaoEsquema);
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM versao"));
        v = Empresas::versao(db);
        OVINTRA_VERIFICA(v);
        QCOMPARE(*v, 0);
        // MAX over an empty table is Null, which toInt also gives as 0, so it is the count of 1
        // that proves the row was written.
        auto q = testsupport::consulta(db, QStringLiteral("SELECT COUNT(*), MAX(numero) FROM versao"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 1);
        QCOMPARE(q->value(1).toInt(), 0);

        auto p = Empresas::leParametros(db);
        OVINTRA_VERIFICA(p);
        QVERIFY(!p->tabelasDinamicas);
        QVERIFY(!p->fecho);
        QVERIFY(p->baseTesouraria.isEmpty());
        // The optional is empty, which means that no setting was found; a stored False would be a
        // value and is a different case.
        QVERIFY(!p->expPelmora);

        // There is no WHERE and no insert: the statement relies on the row of vrelprmstk that the
        // new schema comes with.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dynaon = ?, fecho = ?, dstipo = ?"), {1, QDate(2009, 12, 31), 2});
        // Emptied first because chave is the key of param, and a row already there could clash
        // with the inserts below.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM param"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO param (chave, dados) VALUES (?, ?)"),
                        {QStringLiteral("GestaoDocumentalUsa"), QStringLiteral("True")});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO param (chave, dados) VALUES (?, ?)"),
                        {QStringLiteral("GestaoDocumentalDir"), QStringLiteral("/srv/gd")});
        // A key that none of the checked parameters comes from; its presence must not disturb the
        // others.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO param (chave, dados) VALUES (?, ?)"),
                        {QStringLiteral("OutraCoisa"), QStringLiteral("1")});
        p = Empresas::leParametros(db);
        OVINTRA_VERIFICA(p);
        QVERIFY(p->tabelasDinamicas);
        QCOMPARE(p->fecho, std::optional<QDate>(QDate(2009, 12, 31)));
        QCOMPARE(p->tipoTesouraria, 2);
        QCOMPARE(p->expPelmora, std::optional<bool>(true));
        QCOMPARE(p->pelmoraDir, std::optional<QString>(QStringLiteral("/srv/gd")));

        // Only 1 turned the dynamic tables on above. The 2 matters here: a plain test for non-zero
        // would take it as on, and Null must read as off too.
        for (const QVariant& v : {QVariant(0), QVariant(2), QVariant(QMetaType(QMetaType::Int))}) {
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dynaon = ?"), {v});
            QVERIFY(!Empresas::leParametros(db)->tabelasDinamicas);
        }
    }

    // The treasury link: an empty name leaves it closed; a file name keeps only its bare name
    // inside the data folder; a server database name must be a plain identifier.
    void tesouraria()
    {
        testsupport::InstalacaoTeste inst;
        // An empty name counts as success, yet no connection may be registered under the
        // treasury's name.
        QVERIFY(Empresas::abreTesouraria(0, QString()));
        QVERIFY(!QSqlDatabase::contains(QString::fromLatin1(ModMain::kCnTesouraria)));
        {
            // Makes the database that the next call has to find. The preparing connection is
            // closed and its handle leaves scope before that file is opened under the treasury's
            // name.
            QSqlDatabase t = inst.abreVazia(QStringLiteral("dorsa"), QStringLiteral("prep"));
            t.close();
        }
        // The path mixes both kinds of separator and steps up with dots; only dorsa.db, after the
        // last separator, may count.
        OVINTRA_VERIFICA(Empresas::abreTesouraria(0, QStringLiteral("C:\\Dorsa\\..\\x/../dorsa.db")));
        QVERIFY(QSqlDatabase::database(QString::fromLatin1(ModMain::kCnTesouraria)).isOpen());
        QVERIFY(!Empresas::abreTesouraria(0, QStringLiteral("falta.db")));
        // The connection opened above must be gone as well: a failed opening may not leave the
        // earlier treasury in use.
        QVERIFY(!QSqlDatabase::contains(QString::fromLatin1(ModMain::kCnTesouraria)));
        QVERIFY(!Empresas::abreTesouraria(2, QStringLiteral("x; DROP")));
        // Here the name is a plain identifier, unlike the one before, and the call must still fail
        // with 7 as its first argument.
        QVERIFY(!Empresas::abreTesouraria(7, QStringLiteral("dorsa")));
        // Qt keeps connections by name for the whole process, so one left behind would be visible
        // to the tests that follow.
        Empresas::fechaTesouraria();
    }
};

OVINTRA_SUITE(TstEmpresas)

} // namespace tst_aberturaempresa
#include "tst_aberturaempresa.moc"
