// The third party record's services: the code of a code box, the next code, loading, deleting
// and saving with their refusals, the fee and special prices kept per type, and the save as one
// transaction.
// OVINTRA_USES_MARIADB
#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "data/Dialecto.h"
#include "data/terceiros/FichaTerceiro.h"
#include "data/terceiros/ListasTerceiro.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_fichaterceiro {

using namespace Terceiros;

namespace {

// The type goes with the code to identify a record, so customer 7 and supplier 7 are two different
// third parties; statements written by hand in the tests bind these same values.
const QString kCli = QStringLiteral("CLI");
const QString kFor = QStringLiteral("FOR");

// A third party of the fixture, written through the program's own save.
Ficha ficha(const QString& tipo, const QString& nome)
{
    // The currency has to be set here because a save without one is refused, as the "sem moeda"
    // case shows by resetting it. Tests then change only the fields they are about.
    Ficha f;
    f.tipo = tipo;
    f.nome = nome;
    f.moeda = 1;
    return f;
}

// The same with a fee of article AV1.
Ficha comAvenca(const QString& tipo, const QString& nome, int periodo, double valor)
{
    // The save checks that the fee's article exists, so a test that uses this must first store AV1
    // with artigo(), or the save is refused before it writes anything.
    Ficha f = ficha(tipo, nome);
    f.avenca.periodo = periodo;
    f.avenca.artigo = QStringLiteral("AV1");
    f.avenca.valor = valor;
    return f;
}

// Builds the callbacks through which the save talks to the user. The two pointers are captured by
// value, so what they point to must outlive the returned object; when null, warnings are dropped
// and questions go uncounted. The altera argument is the answer given to the question about
// changing an existing record.
ChamadasGravacao respostas(bool altera = true, QList<Prompt::Mensagem>* avisos = nullptr,
                           int* perguntas = nullptr)
{
    ChamadasGravacao c;
    c.avisa = [avisos](const Prompt::Mensagem& m) {
        if (avisos)
            *avisos << m;
    };
    c.confirmaAlteracao = [altera, perguntas](const Prompt::Mensagem&) {
        if (perguntas)
            ++*perguntas;
        return altera;
    };
    return c;
}

// The code in the box and the loaded code are made equal so that the "not loaded" refusal stays
// out of the way. This holds for new codes too: the save still finds out by itself whether to
// insert or update. The date is fixed so that a deactivation saved without a date can be compared
// exactly.
PedidoGravacao pedido(const Ficha& f, qint32 codigo)
{
    PedidoGravacao p;
    p.ficha = f;
    p.textoCodigo = QString::number(codigo);
    p.codigoCarregado = codigo;
    p.hoje = QDate(2026, 3, 4);
    return p;
}

// Shortcut for tests that need neither the warnings, the question count nor an export. With altera
// at false, a save over an existing record is refused without a message.
ResultadoGravacao grava(QSqlDatabase db, const Ficha& f, qint32 codigo, bool altera = true)
{
    return Terceiros::grava(db, pedido(f, codigo), respostas(altera));
}

void artigo(QSqlDatabase db, const QString& codigo, const QString& nome)
{
    testsupport::gravaArtigo(db, testsupport::artigo(codigo, nome));
}

// Counts the records of all types together, so a test can tell that nothing was added under
// another type or code either.
int terceiros(QSqlDatabase db)
{
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter"));
}

// A trigger that makes every insert into vrelter fail.
QString gatilhoInsercao(const QString& tipo)
{
    // Each kind of database needs its own syntax to raise an error from a trigger, but both forms
    // carry the text "recusado", which the transaction test looks for in the failure message. Only
    // inserts are hit; an update of an existing record still goes through.
    if (tipo == QLatin1String("sqlite"))
        return QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON vrelter BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    return QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON vrelter FOR EACH ROW "
                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'");
}

// The rows of a table of refusals (case, message, title), once per kind of database.
void linhasDeCasos(const QList<std::array<QString, 3>>& casos)
{
    // The columns must be declared before the first row, and in the order in which the row's
    // values are streamed below. The database kind goes in front of the case name, so that each
    // row has its own name and a failure tells which kind it came from.
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("titulo");
    for (const QString& tipo : testsupport::tiposBD())
        for (const auto& c : casos)
            QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + c[0])) << tipo << c[0] << c[1] << c[2];
}

} // namespace

// Qt Test runs each slot once for every row set up by the slot of the same name ending in _data. A
// test opens its own company database, so rows do not depend on what earlier ones stored. As the
// class is declared in a source file, the generated moc file has to be included at the end.
class TstFichaTerceiro : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every row, also when a check has failed and left the test early. By
    // then the test's local objects, the company among them, have been destroyed.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // The number at the start of the text counts and the rest is dropped. Halves go to the even
    // neighbour, so 7.5 gives 8 but 6.5 gives 6. A number too big for 32 bits must give 0: cutting
    // 99999999999 down to its low 32 bits would give 1215752191, which looks like a real code.
    // Zero is a code the save refuses.
    void codigoDoTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("codigo");
        QTest::newRow("whole") << "12" << 12;
        QTest::newRow("half up to even") << "7.5" << 8;
        QTest::newRow("half down to even") << "6.5" << 6;
        QTest::newRow("letters after") << "12abc" << 12;
        QTest::newRow("blanks before") << "  15" << 15;
        QTest::newRow("no number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("beyond 32 bits") << "99999999999" << 0;
    }
    void codigoDoTexto()
    {
        QFETCH(QString, texto);
        QFETCH(int, codigo);
        QCOMPARE(Terceiros::codigoDoTexto(texto), codigo);
    }

    // Codes 1, 2 and 5 of the customers, 9 of the suppliers.
    void proximoCodigo_data() { testsupport::linhasTiposBD(); }
    void proximoCodigo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (const auto& [t, c] : {std::pair{kCli, 1}, {kCli, 2}, {kCli, 5}, {kFor, 9}})
            QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(t, c)));
        // With true the answer is the lowest free code, with false the one after the highest.
        // Customers 1, 2 and 5 give 3 and 6; the lone supplier 9 gives 1 and 10, so the two types
        // do not count each other's codes.
        QCOMPARE(*Terceiros::proximoCodigo(db, kCli, true), 3);
        QCOMPARE(*Terceiros::proximoCodigo(db, kCli, false), 6);
        QCOMPARE(*Terceiros::proximoCodigo(db, kFor, true), 1);
        QCOMPARE(*Terceiros::proximoCodigo(db, kFor, false), 10);
        // A type with no records has neither a gap nor a highest code, and both ways start at 1.
        QCOMPARE(*Terceiros::proximoCodigo(db, QStringLiteral("OUT"), true), 1);
        QCOMPARE(*Terceiros::proximoCodigo(db, QStringLiteral("OUT"), false), 1);
        // With 3 and 4 taken there is no gap left between 1 and 5, so the search for a free code
        // must run past the end and give 6.
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(kCli, 3)));
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(kCli, 4)));
        QCOMPARE(*Terceiros::proximoCodigo(db, kCli, true), 6);
    }

    // What the save writes reads back whole; Nulls load as zeros, unticked and active.
    void gravaECarrega_data() { testsupport::linhasTiposBD(); }
    void gravaECarrega()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        artigo(db, QStringLiteral("AV1"), QStringLiteral("Avença mensal"));
        // The ampersand, the accents and above all the apostrophe are there on purpose: an
        // apostrophe would end the text early if the name were pasted into a statement.
        Ficha f = ficha(kCli, QStringLiteral("Sá & Filhos, D'Ávila"));
        f.contacto = QStringLiteral("Ana");
        f.email = QStringLiteral("ana@sa.pt");
        f.morada1 = QStringLiteral("Rua 1");
        f.postal1 = 1000;
        f.postal2 = 1;
        f.localidade = QStringLiteral("Lisboa");
        f.contribuinte = QStringLiteral("123456789");
        f.nivelPreco = 2;
        f.retencao = 21.5;
        f.plafond = 1234.56;
        f.desconto1 = 5;
        f.pais = 1;
        f.condicoes = 2;
        f.mostraObs = true;
        f.autoFacturacao = true;
        // An engaged optional holding a null date is not the same as an empty optional: the first
        // means deactivated, with the date still to be filled in from the request's hoje, the
        // second means active.
        f.desactivado = QDate();   // ticked, no date shown: today's
        f.avenca.periodo = 4;
        f.avenca.valor = 30;
        f.avenca.dia = 8;
        f.avenca.artigo = QStringLiteral("AV1");
        f.avenca.extra1 = QDate(2025, 7, 1);
        const ResultadoGravacao r = grava(db, f, 12);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.gravado, Gravado::Inserido);
        // The columns are read directly as well, because a mistake made the same way in saving and
        // loading would cancel out in the comparison further down. The address line is built from
        // three fields, with a leading blank and the second part padded to three digits: 1000, 1
        // and "Lisboa" give " 1000-001 Lisboa".
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MORADA3TER FROM vrelter WHERE CODTER = 12")).toString(),
                 QStringLiteral(" 1000-001 Lisboa"));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT PRet FROM vrelter WHERE CODTER = 12")).toDouble(), 21.5);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT PLAFONTER FROM vrelter WHERE CODTER = 12")).toDouble(),
                 1234.56);

        // The result has two layers: the outer one tells whether the query worked, the inner
        // optional whether there is such a record. That is why the record itself is reached with
        // two asterisks.
        const auto lido = Terceiros::carrega(db, kCli, 12);
        OVINTRA_VERIFICA(lido);
        QVERIFY(*lido);
        // What comes back is the saved record plus what the save or the load filled in: the code,
        // the day of the request in place of the missing date, the mark that there is a fee row,
        // and the article's name, which was never given to the save.
        Ficha esperado = f;
        esperado.codigo = 12;
        esperado.desactivado = QDate(2026, 3, 4);
        esperado.avenca.linha = true;
        esperado.avenca.nomeArtigo = QStringLiteral("Avença mensal");
        QCOMPARE(**lido, esperado);

        // An update keeps the date shown; unticking clears it; the fee goes with a blank period.
        Ficha g = esperado;
        g.desactivado.reset();
        g.avenca = Avenca{};
        // Counts the confirmations, since an update must ask exactly once: no question would
        // overwrite silently, and two would bother the user.
        int perguntas = 0;
        const ResultadoGravacao u = Terceiros::grava(db, pedido(g, 12), respostas(true, nullptr, &perguntas));
        OVINTRA_VERIFICA(u);
        QCOMPARE(u.gravado, Gravado::Alterado);
        QCOMPARE(perguntas, 1);
        const auto relido = Terceiros::carrega(db, kCli, 12);
        QVERIFY(!(*relido)->desactivado);
        QCOMPARE((*relido)->avenca, Avenca{});
        // The fee's row itself must be gone. A row left behind with zeros could load much the
        // same, and only the count tells them apart.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelave")), 0);

        // Nulls, an unknown type and a code that does not exist.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER) VALUES (?, 40, NULL)"), {kCli});
        const auto nulos = Terceiros::carrega(db, kCli, 40);
        QVERIFY(*nulos);
        // Apart from the type, the code and the two fields set here, the loaded record must equal
        // a fresh Ficha. Note postal2: a missing second part of the postal code loads as -1 and
        // not as 0.
        Ficha vazio;
        vazio.tipo = kCli;
        vazio.codigo = 40;
        vazio.localidade = QString();
        vazio.postal2 = -1;
        QCOMPARE(**nulos, vazio);
        // A record that is not there is a successful load with an empty optional, not a failure.
        // Code 12 exists, but only as a customer, so asking for it as a supplier must find
        // nothing.
        QVERIFY(!*Terceiros::carrega(db, kFor, 12));
        QVERIFY(!*Terceiros::carrega(db, kCli, 41));
    }

    // A new third party saved with no country chosen is in Portugal; one chosen is kept.
    void paisPorOmissao_data() { testsupport::linhasTiposBD(); }
    void paisPorOmissao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER, PAISES_ABR) VALUES (7, 'Espanha', 'ES')"));
        // Portugal's code is read from the table by its abbreviation instead of being assumed. The
        // check that it is above zero matters because a missing row would also read as 0, the very
        // value that stands for no country chosen, and the test would then prove nothing.
        const int portugal = testsupport::valor(db, QStringLiteral("SELECT PAISES_COD FROM vrelpai WHERE PAISES_ABR = 'PT'")).toInt();
        QVERIFY(portugal > 0);
        Ficha f = ficha(kCli, QStringLiteral("Sem país"));
        f.pais = 0;
        OVINTRA_VERIFICA(grava(db, f, 21));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT CODPAISTER FROM vrelter WHERE CODTER = 21")).toInt(), portugal);
        Ficha e = ficha(kCli, QStringLiteral("Em Espanha"));
        // Spain was added with code 7 above, so a save that put Portugal in regardless would show
        // up here.
        e.pais = 7;
        OVINTRA_VERIFICA(grava(db, e, 22));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT CODPAISTER FROM vrelter WHERE CODTER = 22")).toInt(), 7);
    }

    // Each refusal shows its message and writes nothing: not the third party, not its fee.
    void recusasDaGravacao_data()
    {
        // Zero, blank and a text with no leading number share one message, in line with
        // codigoDoTexto, which gives 0 when it finds no number.
        const QString codigoZero = QString::fromUtf8("Não é permitido criar códigos 0!");
        const QString naoCarregado = QString::fromUtf8("O código de cliente foi alterado mas o cliente não foi carregado.\r"
                                                       "Gravação abortada.");
        const QString protector = QStringLiteral("Protector da base de dados");
        // The case names are also the keys by which the test picks its setup, so a name changed
        // here must be changed there too. The user's own "no" counts as a refusal but has no
        // message to show.
        const QList<std::array<QString, 3>> casos = {
            {QStringLiteral("codigo 0"), codigoZero, QString()},
            {QStringLiteral("codigo vazio"), codigoZero, QString()},
            {QStringLiteral("codigo sem numero"), codigoZero, QString()},
            {QStringLiteral("codigo nao carregado"), naoCarregado, protector},
            {QStringLiteral("avenca sem artigo"),
             QString::fromUtf8("ATENÇÃO !!! Cliente c/ avença sem código de artigo avença definido! Defina código de avença!"),
             QString()},
            {QStringLiteral("avenca com artigo inexistente"),
             QString::fromUtf8("ATENÇÃO !!! Código de avença não existe! Confirme o código de avença!"), QString()},
            {QStringLiteral("sem permissao de criar"), QString::fromUtf8("Você não tem permissão para criar terceiros!"),
             QStringLiteral("Acesso negado")},
            {QStringLiteral("sem permissao de alterar"), QString::fromUtf8("Você não tem permissão para alterar terceiros!"),
             QStringLiteral("Acesso negado")},
            {QStringLiteral("alteracao recusada"), QString(), QString()},
            {QStringLiteral("sem moeda"),
             QString::fromUtf8("Não seleccionou a moeda do terceiro!\rNenhuma alteração será feita."),
             QStringLiteral("Protector da software")},
            {QStringLiteral("moeda de terceiro com movimentos"),
             QString::fromUtf8("Não pode alterar a moeda do cliente! Já existem documentos neste cliente! \r"
                               "Utilize a opção de conversão nos utilitários!"),
             QString()},
        };
        linhasDeCasos(casos);
    }
    void recusasDaGravacao()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, texto);
        QFETCH(QString, titulo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        artigo(db, QStringLiteral("AV1"), QStringLiteral("Avença"));
        // Customer 7 exists with its fee; the case saves it, or customer 8, with a new fee.
        const Ficha antigo = comAvenca(kCli, QStringLiteral("Antigo"), 1, 10);
        OVINTRA_VERIFICA(grava(db, antigo, 7));
        // Taken before the refused save, as the measure for the check at the end that nothing
        // changed, fee included.
        const auto antes = Terceiros::carrega(db, kCli, 7);

        // Both the name and the fee differ from what is stored, so a save that wrote just one of
        // the two before refusing would be caught.
        Ficha f = antigo;
        f.nome = QStringLiteral("Mudado");
        f.avenca.valor = 99;
        // The request starts out valid and each case breaks one thing, so that no other check can
        // answer first. For the same reason the three code cases also set the loaded code to 0:
        // left at 7, it would disagree with the box, and the "not loaded" refusal could apply as
        // well.
        PedidoGravacao p = pedido(f, 7);
        bool altera = true;
        if (caso == QLatin1String("codigo 0"))
            p.textoCodigo = QStringLiteral("0"), p.codigoCarregado = 0;
        else if (caso == QLatin1String("codigo vazio"))
            p.textoCodigo.clear(), p.codigoCarregado = 0;
        else if (caso == QLatin1String("codigo sem numero"))
            p.textoCodigo = QStringLiteral("x7"), p.codigoCarregado = 0;
        else if (caso == QLatin1String("codigo nao carregado"))
            p.textoCodigo = QStringLiteral("8");
        else if (caso == QLatin1String("avenca sem artigo"))
            p.ficha.avenca.artigo.clear();
        else if (caso == QLatin1String("avenca com artigo inexistente"))
            p.ficha.avenca.artigo = QStringLiteral("NAO");
        else if (caso == QLatin1String("sem permissao de criar")) {
            // Customer 8 does not exist, which turns the save into a creation. In vrelperm a 1
            // denies: PermC set to 1 is what keeps user 5 from creating.
            p = pedido(f, 8);
            p.utilizador = 5;
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (5, 0, 2, 1, 0, 0)"));
        } else if (caso == QLatin1String("sem permissao de alterar")) {
            // Here customer 7 is kept, so the save is a change, and it is PermA that is set to
            // deny it.
            p.utilizador = 5;
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (5, 0, 2, 0, 1, 0)"));
        } else if (caso == QLatin1String("alteracao recusada"))
            altera = false;
        else if (caso == QLatin1String("sem moeda"))
            p.ficha.moeda.reset();
        else if (caso == QLatin1String("moeda de terceiro com movimentos")) {
            // A change of currency from 1 to 2 is refused only because of the movement added here
            // for the same type and code.
            p.ficha.moeda = 2;
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_VAL) VALUES (1, ?, 7, 5)"),
                            {kCli});
        }
        // The export is the save's last step, so a refused save must never reach it.
        bool exportado = false;
        p.exporta = [&exportado](QSqlDatabase, const QString&, qint32, qint32) {
            exportado = true;
            return Resultado::sucesso();
        };
        const ResultadoGravacao r = Terceiros::grava(db, p, respostas(altera));
        OVINTRA_RECUSA(r, texto);
        QCOMPARE(r.gravado, Gravado::Nada);
        QCOMPARE(r.recusa->titulo, titulo);
        // The result points to the currency box in the two currency cases and in no other; one
        // case name starts with "sem moeda", the other with "moeda".
        QCOMPARE(r.focoMoeda, caso.startsWith(QLatin1String("sem moeda")) || caso.startsWith(QLatin1String("moeda")));
        QVERIFY(!exportado);
        // Customer 7 alone remains, so the refused creation of customer 8 left no row.
        QCOMPARE(terceiros(db), 1);
        QCOMPARE(*Terceiros::carrega(db, kCli, 7), *antes);
    }

    // A figure beyond what the record's boxes take is refused, nothing written; a record that
    // holds such figures already (as the earlier boxes and a company restored from them wrote
    // them) saves another change with them as they are, and refuses a new figure beyond. On both
    // kinds and key forms.
    void intervalosDaGravacao_data()
    {
        // The name of the column serves both to choose the field of the record and to build the
        // statements. The figure in guardado is already out of range and is put in the table
        // behind the save's back; the one in fora is also out of range but new to the record.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<double>("guardado");
        QTest::addColumn<double>("fora");
        for (const QString& tipo : testsupport::tiposBD())
            for (const bool guid : {false, true}) {
                // The figures try both ends of the ranges: 99.01 is too much for the first
                // discount, while -0.01 is too little for the second. Each kind of database gets
                // ten rows, five columns for each of the two key forms.
                const auto linha = [&tipo, guid](const char* campo, double guardado, double fora) {
                    QTest::addRow("%s%s %s", qPrintable(tipo), guid ? " guid" : "", campo)
                        << tipo << guid << QString::fromLatin1(campo) << guardado << fora;
                };
                linha("DESC1TER", 100, 99.01);
                linha("DESC2TER", 250, -0.01);
                linha("PLAFONTER", 1500000000, -1000000000);
                linha("PRet", 100, 99.5);
                linha("Ave_Valor", 999999999999.99, 999999999999.5);
            }
    }
    void intervalosDaGravacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, campo);
        QFETCH(double, guardado);
        QFETCH(double, fora);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        artigo(db, QStringLiteral("AV1"), QStringLiteral("Avença"));
        // Keeps the link between a column and its field in one place. The last branch stands for
        // Ave_Valor, so a column added to the rows needs a branch of its own here or it would
        // change the fee instead.
        const auto poe = [&campo](Ficha& f, double v) {
            if (campo == QLatin1String("DESC1TER"))
                f.desconto1 = v;
            else if (campo == QLatin1String("DESC2TER"))
                f.desconto2 = v;
            else if (campo == QLatin1String("PLAFONTER"))
                f.plafond = v;
            else if (campo == QLatin1String("PRet"))
                f.retencao = v;
            else
                f.avenca.valor = v;
        };
        // The fee lives in its own table with its own code column. The type can be left out of the
        // condition because this test stores customers only.
        const QString tabela = campo == QLatin1String("Ave_Valor") ? QStringLiteral("vrelave") : QStringLiteral("vrelter");
        const QString onde = campo == QLatin1String("Ave_Valor") ? QStringLiteral("Ave_Codter") : QStringLiteral("CODTER");
        const auto lido = [&](qint32 codigo) {
            // Table and column names cannot be bound as parameters, so they are put into the text;
            // they come from the test's own rows. The code is bound.
            return testsupport::valor(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(campo, tabela, onde), {codigo});
        };

        // A new record with the figure beyond: refused, nothing written.
        Ficha novo = comAvenca(kCli, QStringLiteral("Novo"), 1, 10);
        poe(novo, fora);
        const ResultadoGravacao r = grava(db, novo, 8);
        // A database error would also make the result false. Asking for recusado() and for the
        // message makes sure it was the range check that stopped the save.
        QVERIFY2(!r && r.recusado() && r.mensagem.contains(QString::fromUtf8("o valor tem de estar entre")), qPrintable(r.mensagem));
        QCOMPARE(terceiros(db), 0);

        // A record that holds a figure beyond already saves a new name with it.
        OVINTRA_VERIFICA(grava(db, comAvenca(kCli, QStringLiteral("Antigo"), 1, 10), 7));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = 7").arg(tabela, campo, onde), {guardado});
        std::optional<Ficha> antigo = *Terceiros::carrega(db, kCli, 7);
        QVERIFY(antigo);
        antigo->nome = QStringLiteral("Mudado");
        // The save can accept this only by comparing with what is stored: the figure is out of
        // range but has not changed, while the name has.
        OVINTRA_VERIFICA(grava(db, *antigo, 7));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT NOMETER FROM vrelter WHERE CODTER = 7")).toString(), QStringLiteral("Mudado"));
        QCOMPARE(Dinheiro::valorGuardado(lido(7)), guardado);

        // Another figure beyond: refused, the record as it was.
        poe(*antigo, fora);
        // The name changes along with the figure, so finding "Mudado" afterwards shows that the
        // whole save was refused and not just the figure left out.
        antigo->nome = QStringLiteral("Outro");
        const ResultadoGravacao s = grava(db, *antigo, 7);
        QVERIFY2(!s && s.recusado() && s.mensagem.contains(QString::fromUtf8("o valor tem de estar entre")), qPrintable(s.mensagem));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT NOMETER FROM vrelter WHERE CODTER = 7")).toString(), QStringLiteral("Mudado"));
        QCOMPARE(Dinheiro::valorGuardado(lido(7)), guardado);
    }

    // The taxpayer number's check digit warns and the save goes on.
    void contribuinte_data()
    {
        // The first eight digits are weighted 9 down to 2 and summed; the ninth is 11 less the
        // remainder by 11, or 0 when the remainder is 0 or 1. 12345678 sums to 156, which leaves
        // 2, so the ninth digit is 9. 10000001 sums to 11 and leaves 0; 00000006 sums to 12 and
        // leaves 1; both need a 0.
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("avisa");
        QTest::newRow("1 to 9") << "123456789" << false;
        QTest::newRow("wrong ninth digit") << "123456780" << true;
        QTest::newRow("eight digits") << "12345678" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sum a multiple of 11 needs 0") << "100000010" << false;
        QTest::newRow("sum leaving 1 needs 0") << "000000060" << false;
        QTest::newRow("sum leaving 1, another digit") << "000000061" << true;
        QTest::newRow("characters after the ninth ignored") << "123456789XYZ" << false;
    }
    void contribuinte()
    {
        QFETCH(QString, numero);
        QFETCH(bool, avisa);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        Ficha f = ficha(kCli, QStringLiteral("N"));
        f.contribuinte = numero;
        QList<Prompt::Mensagem> avisos;
        const ResultadoGravacao r = Terceiros::grava(empresa.bd(), pedido(f, 3), respostas(true, &avisos));
        OVINTRA_VERIFICA(r);
        // The record is inserted in every row, also where the number is wrong: the check only
        // informs.
        QCOMPARE(r.gravado, Gravado::Inserido);
        QCOMPARE(avisos.size(), avisa ? 1 : 0);
        if (avisa) {
            QCOMPARE(avisos.first().texto, ModMain::textoContribuinteInvalido());
            QCOMPARE(avisos.first().titulo, QStringLiteral("Protector da base de dados"));
        }
    }

    // A customer and a supplier with the same code: each save and delete touches its own fee
    // and special prices only.
    void tiposComOMesmoCodigo_data() { testsupport::linhasTiposBD(); }
    void tiposComOMesmoCodigo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        artigo(db, QStringLiteral("AV1"), QStringLiteral("Avença"));
        // The customer is stored first, so that each later step on supplier 7 has something of the
        // customer's to damage.
        OVINTRA_VERIFICA(grava(db, comAvenca(kCli, QStringLiteral("Cliente"), 2, 50), 7));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO) "
                                           "VALUES (?, 7, 0, 'AV1', 4.5)"),
                        {kCli});
        // A supplier of the same code with no fee, then with one, then deleted.
        OVINTRA_VERIFICA(grava(db, ficha(kFor, QStringLiteral("Fornecedor")), 7));
        OVINTRA_VERIFICA(grava(db, comAvenca(kFor, QStringLiteral("Fornecedor"), 1, 1), 7));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO) "
                                           "VALUES (?, 7, 0, 'AV1', 1)"),
                        {kFor});
        QCOMPARE((*Terceiros::carrega(db, kCli, 7))->avenca.valor, 50.0);
        QCOMPARE((*Terceiros::carrega(db, kFor, 7))->avenca.valor, 1.0);

        // In order: the type, the text in the code box, the loaded code and the user. The box and
        // the loaded code must agree or the delete is refused.
        PedidoEliminacao e{kFor, QStringLiteral("7"), 7, 0};
        OVINTRA_VERIFICA(Terceiros::elimina(db, e, [] { return true; }));
        QVERIFY(!*Terceiros::carrega(db, kFor, 7));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_TIPO = ?"), {kFor}), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelave WHERE Ave_Tipoter = ?"), {kFor}), 0);
        // The customer must still have its fee and its special price of 4.5 after the supplier's
        // were deleted under the same code.
        const auto c = Terceiros::carrega(db, kCli, 7);
        QCOMPARE((*c)->avenca.periodo, 2);
        QCOMPARE((*c)->avenca.valor, 50.0);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT DTE_PRECO FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = 7"),
                                    {kCli})
                     .toDouble(),
                 4.5);
    }

    // Refusals of a delete, in order; nothing is deleted.
    void recusasDaEliminacao_data()
    {
        // A cancelled document blocks the delete just as a live movement does, with the same
        // message. As in the save's cases, the names are the keys that the test uses for its
        // setup.
        const QList<std::array<QString, 3>> casos = {
            {QStringLiteral("sem permissao"), QString::fromUtf8("Você não tem permissão para eliminar terceiros!"),
             QStringLiteral("Acesso negado")},
            {QStringLiteral("codigo nao carregado"),
             QString::fromUtf8("O código de cliente foi alterado mas o cliente não foi carregado.\rEliminação abortada."),
             QStringLiteral("Protector da base de dados")},
            {QStringLiteral("codigo sem numero"),
             QString::fromUtf8("O código de cliente foi alterado mas o cliente não foi carregado.\rEliminação abortada."),
             QStringLiteral("Protector da base de dados")},
            {QStringLiteral("nao confirmado"), QString(), QString()},
            {QStringLiteral("inexistente"), QString::fromUtf8("Este terceiro não se encontra na base de dados!"),
             QStringLiteral("Desconhecido")},
            {QStringLiteral("com movimentos"), QString::fromUtf8("Terceiro com movimentos! Não é possivel eliminá-lo !"),
             QString()},
            {QStringLiteral("so documentos anulados"),
             QString::fromUtf8("Terceiro com movimentos! Não é possivel eliminá-lo !"), QString()},
        };
        linhasDeCasos(casos);
    }
    void recusasDaEliminacao()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, texto);
        QFETCH(QString, titulo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(grava(db, ficha(kCli, QStringLiteral("C")), 7));
        // A delete that would succeed: customer 7 exists, is loaded and has no movements. Each
        // case then adds one obstacle. For "inexistente" it is enough to change the type, as there
        // is no supplier 7.
        PedidoEliminacao p{kCli, QStringLiteral("7"), 7, 0};
        bool perguntou = false;
        bool confirma = true;
        if (caso == QLatin1String("sem permissao")) {
            // PermE is the column that denies deleting, again with a 1.
            p.utilizador = 5;
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (5, 0, 2, 0, 0, 1)"));
        } else if (caso == QLatin1String("codigo nao carregado"))
            p.textoCodigo = QStringLiteral("8");
        else if (caso == QLatin1String("codigo sem numero"))
            p.textoCodigo = QStringLiteral("abc");
        else if (caso == QLatin1String("nao confirmado"))
            confirma = false;
        else if (caso == QLatin1String("inexistente"))
            p.tipo = kFor;
        else if (caso == QLatin1String("com movimentos"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_VAL) VALUES (1, ?, 7, 5)"),
                            {kCli});
        else if (caso == QLatin1String("so documentos anulados"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPTER_S, NRCLI_S, MARCA_S) "
                                               "VALUES (1, ?, 7, 1)"),
                            {kCli});
        // The callback notes that it was called, which is how the test can tell where in the order
        // of checks the question comes.
        const Resultado r = Terceiros::elimina(db, p, [&] {
            perguntou = true;
            return confirma;
        });
        OVINTRA_RECUSA(r, texto);
        QCOMPARE(r.recusa->titulo, titulo);
        // The question comes after the permission and the code, before the rest.
        QCOMPARE(perguntou, caso != QLatin1String("sem permissao") && !caso.startsWith(QLatin1String("codigo")));
        QCOMPARE(terceiros(db), 1);
    }

    // A failed statement undoes the whole save and nothing after it runs.
    void gravacaoNumaTransacao_data() { testsupport::linhasTiposBD(); }
    void gravacaoNumaTransacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        artigo(db, QStringLiteral("AV1"), QStringLiteral("Avença"));
        // The fee is worth 0 but has a period, and a row is still expected for it: the period, not
        // the value, decides whether there is a fee.
        const Ficha f = comAvenca(kCli, QStringLiteral("C"), 4, 0);
        QList<std::tuple<QString, qint32, qint32>> exportados;
        // Returns an export that records the type and the range of codes it was asked for, then
        // fails or succeeds as told. The list is captured by reference, so it must live as long as
        // the requests that hold these exports.
        auto exporta = [&exportados](bool falha) {
            return [&exportados, falha](QSqlDatabase, const QString& t, qint32 de, qint32 ate) {
                exportados << std::tuple{t, de, ate};
                return falha ? Resultado::falha(QStringLiteral("pasta em falta")) : Resultado::sucesso();
            };
        };

        // The export fails: the third party and its fee stay, and the failure comes back as a
        // warning.
        PedidoGravacao p = pedido(f, 12);
        p.exporta = exporta(true);
        ResultadoGravacao r = Terceiros::grava(db, p, respostas());
        // The save counts as successful although the export failed. Its error comes back in
        // avisoExportacao, so a caller that looks only at the result would miss it.
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.gravado, Gravado::Inserido);
        QCOMPARE(r.avisoExportacao, QStringLiteral("pasta em falta"));
        QCOMPARE(terceiros(db), 1);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelave")), 1);

        // It succeeds: called once, after the fee, for the one code, and warns of nothing.
        p.exporta = exporta(false);
        exportados.clear();
        // The same request goes in again, but customer 12 now exists, so this save is an update;
        // the default answers confirm it. The export must run for updates too, with 12 as both
        // first and last code.
        r = Terceiros::grava(db, p, respostas());
        OVINTRA_VERIFICA(r);
        QVERIFY(r.avisoExportacao.isEmpty());
        QCOMPARE(exportados, (QList<std::tuple<QString, qint32, qint32>>{{kCli, 12, 12}}));
        QCOMPARE(terceiros(db), 1);

        // A rejected insert: no fee row, no export.
        OVINTRA_EXECUTA(db, gatilhoInsercao(tipo));
        exportados.clear();
        p = pedido(f, 13);
        p.exporta = exporta(false);
        r = Terceiros::grava(db, p, respostas());
        QVERIFY(!r);
        // The text raised by the trigger must reach the caller, so that the user sees the
        // database's own reason.
        QVERIFY(r.mensagem.contains(QStringLiteral("recusado")));
        QVERIFY(exportados.isEmpty());
        QCOMPARE(terceiros(db), 1);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelave WHERE Ave_Codter = 13")), 0);
    }

    // The postal-code table: looked up by the first part, extended only with new codes.
    void codigosPostais_data() { testsupport::linhasTiposBD(); }
    void codigosPostais()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // A code that is not in the table is an empty optional inside a successful result, so
        // callers can tell "unknown" from a failed query.
        QCOMPARE(*Terceiros::localidadePostal(db, 1234), std::optional<QString>());
        QCOMPARE(*Terceiros::acrescentaPostal(db, 1234, QStringLiteral("Vila d'Ouro")), true);
        // Adding a code that is already there is no error: it returns false and keeps the first
        // locality, as the next two checks confirm with the name and a single row.
        QCOMPARE(*Terceiros::acrescentaPostal(db, 1234, QStringLiteral("Outra")), false);
        QCOMPARE(*Terceiros::localidadePostal(db, 1234), std::optional<QString>(QStringLiteral("Vila d'Ouro")));
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcpl")), 1);
    }
};

// Registers the class under its bare name, so it has to stay inside the namespace.
OVINTRA_SUITE_SEM_JANELAS(TstFichaTerceiro)

} // namespace tst_fichaterceiro
#include "tst_fichaterceiro.moc"
