// The document-type record: the next free code, the layout name kept to a bare file name, the
// current-account type of every saved type, the counters a save writes (every one for a new
// type, only the edited ones for a stored type, a question before one goes under a number
// already stored), the refusals (code 0, empty name, permissions, a type with documents) and a
// save or delete that is all or nothing. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/documentos/TiposDocumento.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

namespace tst_tiposdocumento {

using namespace testedocs;
// How a save of the counters' table ends.
enum class Desfecho { Feito, Desistiu };
using TiposDocumento::Ecra;

namespace {

// Types of the tests, free in the model's content.
constexpr int kTipo = 40;

QSqlDatabase abre(testsupport::EmpresaTeste& emp)
{
    // The company's connection, as the program opens it.
    return emp.bd();
}

// A sale type as the window shows it after "Novo" and a name.
Ecra ecraNovo(int codigo, const QString& nome = QStringLiteral("Factura de teste"))
{
    // The fields a test leaves alone keep the defaults of Ecra. registo() relies on that to see
    // what a save stores when the additional page was not touched.
    Ecra e;
    e.codigo = codigo;
    e.nome = nome;
    e.abreviatura = QStringLiteral("FTT");
    // posicao() turns the stored letter into its place in the list of choices, so the screen holds
    // an index and not "V". registo() checks that the save turns it back, with "V" read from
    // DOC_TIPO.
    e.movimento = TiposDocumento::posicao(TiposDocumento::movimentos(), QStringLiteral("V"));
    // The year says which rows of vreldocnum the yearly and monthly counters of the screen belong
    // to. contadores() reads the rows of 2024, so the two must change together.
    e.ano = 2024;
    // Nine empty accounts, one for each of DOC_POCCNT_1 to DOC_POCCNT_9. The tenth column does not
    // come from the screen.
    e.contas = QStringList(9, QString());
    return e;
}

// Answers the questions of a save or delete, noting them.
struct Perguntas {
    // Read when a question arrives and not when confirma() is called, so a test may still change
    // the answer after handing the function over.
    bool resposta = true;
    QStringList feitas;
    // The function returned holds a pointer to this object, so the Perguntas must outlive the save
    // or delete that receives it. A copy of the object would not see the questions noted through
    // the first one.
    TiposDocumento::Confirmacao confirma()
    {
        return [this](const QString& p) {
            feitas << p;
            return resposta;
        };
    }
};

// Month 0 is the year's own counter, and 1 to 12 are the months.
qint64 contador(QSqlDatabase db, int codigo, int ano, int mes)
{
    const QVariant v = valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = ? AND DOC_ANO = ? AND DOC_MES = ?"),
                             {codigo, ano, mes});
    // A missing row gives -1 and a stored zero gives 0. The cases need the two kept apart: a month
    // edited to 0 must be written as 0, while a yearly type must have no monthly row at all.
    return v.isValid() ? v.toLongLong() : -1;
}

// Unlike contador(), an invalid value becomes 0 here, so a result of 0 does not prove by itself
// that the type is stored.
qint64 docNum(QSqlDatabase db, int codigo)
{
    return valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {codigo}).toLongLong();
}

// Makes every insert into vreldocnum fail, so that a save fails at its last step.
bool falhaContadores(QSqlDatabase db)
{
    // The trigger fires on inserted rows, so a save that adds no counter row still succeeds; the
    // test needs a new type with monthly numbering to set it off. In both databases the error
    // cancels the failing statement but does not by itself undo the earlier ones of the
    // transaction, so finding no rows afterwards shows that the save rolled back. The trigger
    // stays in the company, which is why registo() creates it after its other checks.
    QSqlQuery q(db);
    if (Dialecto::tipoDe(db) == TipoBD::SQLite)
        return q.exec(QStringLiteral("CREATE TRIGGER falha_num BEFORE INSERT ON vreldocnum BEGIN "
                                     "SELECT RAISE(ABORT, 'falha injectada'); END"));
    // SQLSTATE 45000 is the general state for errors raised by the user. The text is the same as
    // in the SQLite trigger because registo() looks for it in the message of the failed save.
    return q.exec(QStringLiteral("CREATE TRIGGER falha_num BEFORE INSERT ON vreldocnum FOR EACH ROW "
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injectada'"));
}

// The expected values are written by position, such as {1, 1, 12, 1}, so a change in the order of
// these fields changes what those checks mean.
struct Contagem {
    int tipos, contabilidade, contadores, cco;
    // Compares the four counts together, which lets one QCOMPARE state everything a type has left
    // in the database.
    bool operator==(const Contagem&) const = default;
};

// Counts a type's rows in the four tables a save writes. The current-account type has its code
// 1000 above the document type's: type 40 is looked up as 1040 and type 7 as 1007.
Contagem linhasDoTipo(QSqlDatabase db, int codigo)
{
    return {conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = ?"), {codigo}),
            conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocpoc WHERE DOC_CODSTK = ?"), {codigo}),
            conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum WHERE DOC_CODSTK = ?"), {codigo}),
            conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldoccco WHERE DESCR_COD = ?"), {codigo + 1000})};
}

// ---- Counters ----

// A stored document of the test's type.
struct Doc {
    // The number as text, series included, because the save must take the series off before
    // comparing it with a counter.
    const char* numero;
    // Must fit the case together with the number. A document of April does not hold back the
    // counter of March, and one of 2023 does not hold back the yearly counter of 2024, but in
    // continuous numbering a document of 2023 counts as well.
    QDate data;
};

// The table below fills this struct by position, so a field added or moved here has to be matched
// in all of its rows.
struct CasoContador {
    const char* nome;
    // The letter of the numbering: M by month, A by year, S continuous, N none. It limits which
    // edits are written: with S an edited January is left alone, and with A the year's row is
    // written but the months are not. An edited DOC_NUM is written with A too, as the last case
    // shows, but without a question, since the numbers do not follow it there.
    const char* modo;
    bool existente;              // the type is stored, with DOC_NUM 50, the year 2024's counter 30, month m's 100 + m
    QList<Doc> documentos;
    // Given to the stored type and to the screen alike. With "/B", the number "112/B" counts as
    // 112, so a counter of 111 is below it and brings the question. With the series "1", the
    // number "121" counts as 12, so 13 passes without one; compared whole, 121 would have brought
    // it.
    const char* serie;
    // The screen: each counter's value and whether the user edited it. Months not listed show
    // a stale 7, unedited.
    TiposDocumento::Contador perpetuo, anual;
    QList<QPair<int, qint64>> mesesEditados;   // month (1 to 12), value
    bool resposta;               // the answer to the question, when asked
    // Expected.
    bool pergunta;
    // Desistiu goes with the answer No: the save then ends as a refusal with an empty message, and
    // the stored values must be the ones from before.
    Desfecho desfecho;
    qint64 docNum;
    qint64 anualDepois;          // -1: no row
    QList<qint64> mensaisDepois; // 12 values, -1: no row; empty: every month without a row
};

// Month m holds 100 + m, so the twelve values differ from each other, from the stale 7 of the
// screen, from the year's 30 and from DOC_NUM 50. A counter written to the wrong place, or written
// when it should not be, shows up in the comparison.
const QList<qint64> kGuardados = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112};

// Takes the base by value, so kGuardados itself is not changed. Months count from 1 and the list
// from 0: {{3, 2024030001}, {4, 0}} replaces items 2 and 3 and gives 101, 102, 2024030001, 0, 105
// and so on up to 112.
QList<qint64> mensais(std::initializer_list<QPair<int, qint64>> mudancas, QList<qint64> base = kGuardados)
{
    for (const auto& [m, v] : mudancas)
        base[m - 1] = v;
    return base;
}

// The data rows of contadores() carry an index into this list and not the case itself, so the
// function that makes the rows and the test that reads them must see the same list in the same
// order.
const QList<CasoContador>& casosContador()
{
    // In the first case the screen has January and February edited and a stale 7 in the ten other
    // months. As the type is new, the edited flag does not matter: the twelve rows are written,
    // ten of them with 7, and the unedited 5 goes to DOC_NUM. For a stored type the same unedited
    // values would have been left out.
    static const QList<CasoContador> c = {
        // A new type gets every counter of its mode, zeros included.
        {"novo mensal: doze linhas", "M", false, {}, "", {5, false}, {0, false}, {{1, 2024010009}, {2, 2024020003}}, true,
         false, Desfecho::Feito, 5, -1, mensais({{1, 2024010009}, {2, 2024020003}}, QList<qint64>(12, 7))},
        {"novo anual: a linha do ano", "A", false, {}, "", {0, false}, {2024000012, false}, {}, true, false,
         Desfecho::Feito, 0, 2024000012, {}},
        {"novo continuo: so DOC_NUM", "S", false, {}, "", {12, true}, {3, true}, {{4, 9}}, true, false, Desfecho::Feito,
         12, -1, {}},
        {"novo sem numeracao: so DOC_NUM", "N", false, {}, "", {4, false}, {3, true}, {{4, 9}}, true, false,
         Desfecho::Feito, 4, -1, {}},
        // A stored type: only what the user edited; the stale values on the screen stay unwritten.
        {"mensal: so os meses editados", "M", true, {}, "", {50, false}, {30, false}, {{3, 2024030001}, {4, 0}}, true,
         false, Desfecho::Feito, 50, 30, mensais({{3, 2024030001}, {4, 0}})},
        {"nada editado: nenhum contador escrito", "M", true, {}, "", {1, false}, {1, false}, {}, true, false,
         Desfecho::Feito, 50, 30, kGuardados},
        {"continuo: DOC_NUM editado", "S", true, {}, "", {60, true}, {0, false}, {{1, 5}}, true, false, Desfecho::Feito, 60,
         30, kGuardados},
        {"anual: o ano editado, os meses nao", "A", true, {}, "", {50, false}, {2024000040, true}, {{1, 5}}, true, false,
         Desfecho::Feito, 50, 2024000040, kGuardados},
        // Under a number already stored: asked first.
        {"mensal abaixo do guardado, sim", "M", true, {{"2024030017", QDate(2024, 3, 9)}}, "", {50, false}, {30, false},
         {{3, 2024030005}}, true, true, Desfecho::Feito, 50, 30, mensais({{3, 2024030005}})},
        {"mensal abaixo do guardado, nao", "M", true, {{"2024030017", QDate(2024, 3, 9)}}, "", {50, false}, {30, false},
         {{3, 2024030005}}, false, true, Desfecho::Desistiu, 50, 30, kGuardados},
        {"mensal igual ao guardado: sem pergunta", "M", true, {{"2024030017", QDate(2024, 3, 9)}}, "", {50, false},
         {30, false}, {{3, 2024030017}}, false, false, Desfecho::Feito, 50, 30, mensais({{3, 2024030017}})},
        {"documento de outro mes: sem pergunta", "M", true, {{"2024040017", QDate(2024, 4, 9)}}, "", {50, false},
         {30, false}, {{3, 2024030005}}, false, false, Desfecho::Feito, 50, 30, mensais({{3, 2024030005}})},
        {"continuo abaixo, serie retirada", "S", true, {{"112/B", QDate(2023, 5, 1)}, {"12/B", QDate(2024, 5, 1)}}, "/B",
         {111, true}, {0, false}, {}, false, true, Desfecho::Desistiu, 50, 30, kGuardados},
        {"continuo acima da serie de digitos", "S", true, {{"121", QDate(2024, 5, 1)}}, "1", {13, true}, {0, false}, {},
         false, false, Desfecho::Feito, 13, 30, kGuardados},
        {"anual abaixo do ano", "A", true, {{"2024000033", QDate(2024, 12, 31)}}, "", {50, false}, {2024000020, true}, {},
         false, true, Desfecho::Desistiu, 50, 30, kGuardados},
        {"anual: documento de outro ano", "A", true, {{"2023000033", QDate(2023, 12, 31)}}, "", {50, false},
         {2024000020, true}, {}, false, false, Desfecho::Feito, 50, 2024000020, kGuardados},
        {"DOC_NUM fora da numeracao continua: sem pergunta", "A", true, {{"2024000033", QDate(2024, 1, 2)}}, "",
         {0, true}, {30, false}, {}, false, false, Desfecho::Feito, 0, 30, kGuardados},
    };
    return c;
}

} // namespace

// The slots ending in _data give the rows of the test with the same name. Tests that touch the
// database build their own EmpresaTeste inside the test, so a row starts from a fresh company and
// may delete types, add triggers or empty tables without affecting the next one.
class TstTiposDocumento : public QObject {
    Q_OBJECT
private slots:
    // The rule itself, where a fixture would be slow or cannot be stored.
    void proximoCodigoDe_data()
    {
        // The column types must match those named in QFETCH exactly, or the test stops when it
        // fetches them.
        QTest::addColumn<QList<int>>("codigos");
        QTest::addColumn<int>("esperado");
        QList<int> todos;
        for (int i = 1; i <= 999; ++i)
            todos << i;
        // With 1 to 999 taken the answer is 1000, which is past the range named in the refusal of
        // grava(). The upper limit is therefore kept when saving and not when the code is
        // proposed.
        QTest::newRow("1 a 999 ocupados") << todos << 1000;
        // A count that started from the lowest code would stop at -4; the search starts at 1,
        // finds 1 and 2 taken and gives 3.
        QTest::newRow("codigos negativos nao contam") << QList<int>{-5, 1, 2} << 3;
        // Code 0 neither blocks the search nor is offered: 1 is taken, 2 is free.
        QTest::newRow("codigo 0 nao conta") << QList<int>{0, 1, 3} << 2;
    }
    void proximoCodigoDe()
    {
        QFETCH(QList<int>, codigos);
        QFETCH(int, esperado);
        QCOMPARE(TiposDocumento::proximoCodigoDe(codigos), esperado);
    }

    void proximoCodigo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<int>>("codigos");
        QTest::addColumn<int>("esperado");
        QList<int> vinte;
        for (int i = 1; i <= 20; ++i)
            vinte << i;
        for (const QString& t : testsupport::tiposBD()) {
            const QByteArray p = t.toLatin1() + ": ";
            // Inserted out of order, because the answer must not depend on the order of the rows:
            // the first gap in 1, 2, 3, 5 is 4.
            QTest::newRow(p + "1, 2, 3 e 5") << t << QList<int>{5, 1, 3, 2} << 4;
            QTest::newRow(p + "2 e 3") << t << QList<int>{2, 3} << 1;
            QTest::newRow(p + "nenhum") << t << QList<int>{} << 1;
            // The first free code is wanted and not the highest plus one: with 1002 stored the
            // answer is still 21 and not 1003.
            QTest::newRow(p + "1 a 20 e 1002") << t << (vinte + QList<int>{1002}) << 21;
        }
    }
    void proximoCodigo()
    {
        QFETCH(QString, tipo);
        QFETCH(QList<int>, codigos);
        QFETCH(int, esperado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        // The model's content already has types, 1002 among them, and they would take codes that
        // the row expects to be free.
        QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM vreldocstk")));
        for (int c : codigos)
            QVERIFY(testsupport::executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_NOME) VALUES (?, ?)"),
                                         {c, QStringLiteral("T%1").arg(c)}));
        const ResultadoDe<int> r = TiposDocumento::proximoCodigo(db);
        OVINTRA_VERIFICA(r);
        QCOMPARE(*r, esperado);
    }

    // The layout text as stored: the bare file name up to its first point.
    void nomeLayout_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        // The folders go first and the cut at the first point comes after. "../../etc/passwd.rpx"
        // becomes "passwd.rpx" and then "passwd"; cut first, it would have come out empty. Slash,
        // backslash and the colon of a drive all end the folder part. A name without a point gives
        // an empty text, so "../x" becomes "x" and then nothing.
        const struct {
            const char* nome;
            const char* texto;
            const char* esperado;
        } casos[] = {
            {"nome e extensao", "Factura.rpx", "Factura"},
            {"dois pontos: ate ao primeiro", "Factura.nova.rpx", "Factura"},
            {"sem ponto: vazio", "Factura", ""},
            {"vazio", "", ""},
            {"so a extensao", ".rpx", ""},
            {"pastas acima: so o nome", "../../etc/passwd.rpx", "passwd"},
            {"caminho do Windows", "C:\\Layouts\\Recibo.rpx", "Recibo"},
            {"unidade sem barra", "D:Guia.rpx", "Guia"},
            {"subpasta", "outra/Guia.rpx", "Guia"},
            {"pasta com ponto e nome sem ponto", "../x", ""},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const auto& c : casos)
                QTest::newRow(qPrintable(t + QStringLiteral(": ") + QString::fromLatin1(c.nome)))
                    << t << QString::fromLatin1(c.texto) << QString::fromLatin1(c.esperado);
    }
    void nomeLayout()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        // The function is checked alone first, so a wrong cut can be told from a save that does
        // not apply it.
        QCOMPARE(TiposDocumento::nomeLayout(texto), esperado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        Ecra e = ecraNovo(kTipo);
        // The raw text goes to the save, which has to reduce it to the bare name itself and not
        // count on the window having done so.
        e.layout = texto;
        // No document is stored under this type, so no counter can be below one and no question is
        // due; the save can do without an answering function.
        const auto r = TiposDocumento::grava(db, 1, e, {});
        OVINTRA_VERIFICA(r);
        // A NULL read with toString() is also an empty text, so the rows that expect nothing
        // accept either NULL or an empty value in the column.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_DRIVER FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toString(), esperado);
    }

    // Type 7 saved ticked and unticked: DOC_MOVCCO 1007 or 0, the current-account type 1007
    // written both times with the type's abbreviation and name and "S", and kept when the type
    // is deleted.
    void tipoContaCorrente_data()
    {
        QTest::addColumn<QString>("tipo");
        testsupport::linhasTiposBD();
    }
    void tipoContaCorrente()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        // Each text holds the table and the column of its condition, and the format adds the "=
        // ?". The current-account type is deleted by 1007 and the others by 7. Without this, rows
        // of the model's content could pass for rows written by the save.
        for (const char* t : {"vreldocstk WHERE DOC_COD", "vreldocpoc WHERE DOC_CODSTK", "vreldoccco WHERE DESCR_COD"})
            QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM %1 = ?").arg(QLatin1String(t)),
                                         {QString::fromLatin1(t).startsWith(QLatin1String("vreldoccco")) ? 1007 : 7}));

        // Gives an empty list when 1007 is not stored, which cannot equal the three texts
        // expected, so a missing row fails the comparison.
        const auto cco = [&db] {
            QSqlQuery q = std::move(*testsupport::consulta(db, QStringLiteral("SELECT DESCR_ABRV, DESCR_NOME, DESCR_MR FROM vreldoccco WHERE DESCR_COD = 1007")));
            return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()} : QStringList();
        };
        // The first step creates the type and the next two change it. The name and abbreviation
        // differ at each step, so the unticked save must be seen to update 1007 to "RR" and
        // "Recibo renomeado" although DOC_MOVCCO goes to 0.
        const struct {
            bool marcado;
            const char* nome;
            const char* abrev;
            qint64 movcco;
        } passos[] = {{true, "Recibo novo", "RN", 1007}, {false, "Recibo renomeado", "RR", 0}, {true, "Recibo", "RC", 1007}};
        for (const auto& p : passos) {
            Ecra e = ecraNovo(7, QString::fromLatin1(p.nome));
            e.abreviatura = QString::fromLatin1(p.abrev);
            e.contaCorrente = p.marcado;
            const auto r = TiposDocumento::grava(db, 1, e, {});
            OVINTRA_VERIFICA(r);
            QCOMPARE(valor(db, QStringLiteral("SELECT DOC_MOVCCO FROM vreldocstk WHERE DOC_COD = 7")).toLongLong(), p.movcco);
            QCOMPARE(cco(), (QStringList{QString::fromLatin1(p.abrev), QString::fromLatin1(p.nome), QStringLiteral("S")}));
        }
        Perguntas sim;
        QVERIFY(TiposDocumento::elimina(db, 1, 7, sim.confirma()).ok);
        QCOMPARE(linhasDoTipo(db, 7), (Contagem{0, 0, 0, 1}));
        // The row left behind must still have the texts of the last step, and not just exist.
        QCOMPARE(cco(), (QStringList{QStringLiteral("RC"), QStringLiteral("Recibo"), QStringLiteral("S")}));
    }

    void contadores_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (int i = 0; i < casosContador().size(); ++i)
                QTest::newRow(qPrintable(t + QStringLiteral(": ") + QString::fromLatin1(casosContador()[i].nome))) << t << i;
    }
    void contadores()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const CasoContador& c = casosContador()[caso];
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        // Must differ from the name ecraNovo() gives, or the check at the end could not tell a
        // save given up from one that wrote the record.
        const QString nomeGuardado = QStringLiteral("Nome guardado");
        if (c.existente) {
            // The stored state comes before the documents and the screen: DOC_NUM 50, the year's
            // row 30 under month 0, and months 101 to 112. A new type skips all of this, so the
            // rows found later were written by the save.
            defineTipo(db, kTipo, QString::fromLatin1(c.modo), 50, QString::fromLatin1(c.serie));
            QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_NOME = ? WHERE DOC_COD = ?"),
                                         {nomeGuardado, kTipo}));
            QVERIFY(testsupport::executa(
                db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (?, 2024, 0, 30)"),
                {kTipo}));
            for (int m = 1; m <= 12; ++m)
                QVERIFY(testsupport::executa(
                    db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (?, 2024, ?, ?)"),
                    {kTipo, m, kGuardados[m - 1]}));
        }
        // Gives the headers of one case different keys, as a case may have more than one document.
        qint64 chave = 1;
        for (const Doc& d : c.documentos)
            insereCabecalho(db, chave++, kTipo, QString::fromLatin1(d.numero), d.data);

        Ecra e = ecraNovo(kTipo);
        e.numeracao = TiposDocumento::posicao(TiposDocumento::numeracoes(), QString::fromLatin1(c.modo));
        e.extensao = QString::fromLatin1(c.serie);
        e.perpetuo = c.perpetuo;
        e.anual = c.anual;
        // The stale values go in first and the edited months over them. In the opposite order the
        // edits would be lost and no month would be marked as edited.
        for (auto& m : e.mensais)
            m = {7, false};
        for (const auto& [m, v] : c.mesesEditados)
            e.mensais[m - 1] = {v, true};
        Perguntas perguntas;
        perguntas.resposta = c.resposta;
        const auto r = TiposDocumento::grava(db, 1, e, perguntas.confirma());
        if (c.desfecho == Desfecho::Feito)
            OVINTRA_VERIFICA(r);
        else
            OVINTRA_RECUSA(r, "");
        // Counts the questions even when the answer is Yes, so a needless question fails the case
        // although the save ended well.
        QCOMPARE(perguntas.feitas.size(), c.pergunta ? 1 : 0);
        // A save given up does not report a new type, and neither does a change to a stored one.
        QCOMPARE(r.novo, !c.existente && c.desfecho == Desfecho::Feito);

        // The counters are read from the database and not from the screen. In "nada editado" the
        // screen has 1, 1 and twelve times 7, and the rows must still be 50, 30 and 101 to 112.
        QCOMPARE(docNum(db, kTipo), c.docNum);
        QCOMPARE(contador(db, kTipo, 2024, 0), c.anualDepois);
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(contador(db, kTipo, 2024, m), c.mensaisDepois.isEmpty() ? -1 : c.mensaisDepois[m - 1]);
        // A save given up changes nothing else either.
        if (c.desfecho == Desfecho::Desistiu)
            QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NOME FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toString(),
                     nomeGuardado);
    }

    // The question names the counter and the number already stored.
    void perguntaDoContador()
    {
        testsupport::EmpresaTeste emp;
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        defineTipo(db, kTipo, QStringLiteral("M"), 0, QString());
        insereCabecalho(db, 1, kTipo, QStringLiteral("2024030017"), QDate(2024, 3, 9));
        Ecra e = ecraNovo(kTipo);
        e.numeracao = TiposDocumento::posicao(TiposDocumento::numeracoes(), QStringLiteral("M"));
        // Index 2 is March. The value 2024030005 is below the stored 2024030017, which is what
        // brings the question.
        e.mensais[2] = {2024030005, true};
        Perguntas nao;
        nao.resposta = false;
        OVINTRA_RECUSA(TiposDocumento::grava(db, 1, e, nao.confirma()), "");
        QCOMPARE(nao.feitas.size(), 1);
        // Looks for this line inside the question, so the text around it may change; the counter's
        // name, the month, the year and both numbers may not.
        QVERIFY2(nao.feitas[0].contains(QStringLiteral("Contador Mensal de Março de 2024: 2024030005 (último número guardado: 2024030017)")),
                 qPrintable(nao.feitas[0]));
    }

    // The record's other rules: a new type's defaults, the accounts' row, the refusals of code
    // 0 and of an empty name, and a failure halfway that leaves nothing behind.
    void registo_data()
    {
        QTest::addColumn<QString>("tipo");
        testsupport::linhasTiposBD();
    }
    void registo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);

        // A new type saved without a choice on the additional page.
        Ecra e = ecraNovo(kTipo);
        // Two accounts instead of nine: the save must accept a shorter list and leave the
        // remaining accounts empty, as DOC_POCCNT_9 shows below.
        e.contas = {QStringLiteral("111"), QStringLiteral("211")};
        e.contabilidade = 3;
        QVERIFY(TiposDocumento::grava(db, 1, e, {}).ok);
        {
            // The inner block ends the query before the next statements run on the same
            // connection.
            QSqlQuery q = std::move(*testsupport::consulta(db, QStringLiteral("SELECT doc_iva, doc_preco, doc_stkqtd, doc_stkval, Doc_Prod, DOC_TIPO, "
                                                   "DOC_TIPO2, DOC_AUTONUM, DOC_VALSTK, DOC_QTDSTK, DOC_PRMSTK, DOC_VIAS "
                                                   "FROM vreldocstk WHERE DOC_COD = ?"),
                                {kTipo}));
            QVERIFY(q.next());
            // In the order of the SELECT: choices left unset on the screen are stored as 0, except
            // the two of stock, doc_stkqtd and doc_stkval, which are stored as 1.
            QCOMPARE((QList<int>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()}),
                     (QList<int>{0, 0, 1, 1, 0}));
            QCOMPARE((QStringList{q.value(5).toString(), q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                                  q.value(9).toString(), q.value(10).toString()}),
                     (QStringList{QStringLiteral("V"), QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("A"),
                                  QStringLiteral("A"), QStringLiteral("A")}));
            QCOMPARE(q.value(11).toInt(), 1);
        }
        {
            QSqlQuery q = std::move(*testsupport::consulta(db, QStringLiteral("SELECT DOC_POCDOC, DOC_POCCNT_1, DOC_POCCNT_2, DOC_POCCNT_9, DOC_POCCNT_10 "
                                                   "FROM vreldocpoc WHERE DOC_CODSTK = ?"),
                                {kTipo}));
            QVERIFY(q.next());
            // DOC_POCCNT_10 has no field on the screen; a new row gets "0" there.
            QCOMPARE((QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                  q.value(4).toString()}),
                     (QStringList{QStringLiteral("3"), QStringLiteral("111"), QStringLiteral("211"), QString(),
                                  QStringLiteral("0")}));
        }
        // Read back as stored.
        {
            // Two levels to check: the result says whether the reading worked, and the optional
            // inside says whether the type exists. Code 999, not stored, is a reading that worked
            // with an empty optional, not a refusal.
            const auto f = TiposDocumento::leFicha(db, kTipo);
            OVINTRA_VERIFICA(f);
            QVERIFY(f->has_value());
            QCOMPARE((*f)->nome, e.nome);
            QCOMPARE((*f)->contabilidade, 3);
            QCOMPARE((*f)->contas.value(1), QStringLiteral("211"));
            QCOMPARE((*f)->stkQtd, std::optional<int>(1));
            QVERIFY(!TiposDocumento::leFicha(db, 999)->has_value());
        }

        // A change keeps DOC_POCCNT_10, and makes the accounts' row when it is missing.
        QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vreldocpoc SET DOC_POCCNT_10 = 'X' WHERE DOC_CODSTK = ?"), {kTipo}));
        e.contas[0] = QStringLiteral("112");
        // A choice made on the screen must win over the default: 0 here is stored as -1, while the
        // unset value of the first save was stored as 1.
        e.stkQtd = 0;
        e.producao = 21;
        QVERIFY(TiposDocumento::grava(db, 1, e, {}).ok);
        // The save does not write "X" by itself, so finding it shows that the row was updated and
        // not deleted and inserted again.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_POCCNT_10 FROM vreldocpoc WHERE DOC_CODSTK = ?"), {kTipo}).toString(),
                 QStringLiteral("X"));
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_POCCNT_1 FROM vreldocpoc WHERE DOC_CODSTK = ?"), {kTipo}).toString(),
                 QStringLiteral("112"));
        QCOMPARE(valor(db, QStringLiteral("SELECT doc_stkqtd FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(), -1);
        QCOMPARE(valor(db, QStringLiteral("SELECT Doc_Prod FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(), 21);
        QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM vreldocpoc WHERE DOC_CODSTK = ?"), {kTipo}));
        QVERIFY(TiposDocumento::grava(db, 1, e, {}).ok);
        // The "0" shows that a new row was made with its defaults once the old one was gone,
        // though the type itself was already stored.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_POCCNT_10 FROM vreldocpoc WHERE DOC_CODSTK = ?"), {kTipo}).toString(),
                 QStringLiteral("0"));

        // Refused before anything is written: a group node's code 0, a code of the program's
        // own, an empty name (the window after Esc).
        const struct {
            int codigo;
            const char* nome;
            const char* mensagem;
        } recusas[] = {{0, "Grupo", "O número do documento tem de estar entre 1 e 999!"},
                       {1002, "Encerramento", "O número do documento tem de estar entre 1 e 999!"},
                       {kTipo, "  ", "Introduza o nome/descrição do documento!"}};
        // Code 1002 is stored in the model's content, so being stored does not open it to a
        // change. Two spaces count as an empty name. The checks after the loop show that neither
        // stored name changed and that no type 0 appeared.
        for (const auto& rc : recusas) {
            Ecra x = ecraNovo(rc.codigo, QString::fromLatin1(rc.nome));
            const auto r = TiposDocumento::grava(db, 1, x, {});
            OVINTRA_RECUSA(r, QString::fromUtf8(rc.mensagem));
            QCOMPARE(r.recusa->titulo, QStringLiteral("Protector da base de dados"));
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 0")), 0);
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NOME FROM vreldocstk WHERE DOC_COD = 1002")).toString(),
                 QStringLiteral("ENCERRAMENTO STK"));
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NOME FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toString(), e.nome);

        // A failure at the last step (the counters) leaves no part of a new type.
        QVERIFY(falhaContadores(db));
        // A code not stored yet, with monthly numbering, so the save has twelve counter rows to
        // insert and meets the trigger after the other tables were written.
        Ecra m = ecraNovo(kTipo + 1);
        m.numeracao = TiposDocumento::posicao(TiposDocumento::numeracoes(), QStringLiteral("M"));
        const auto r = TiposDocumento::grava(db, 1, m, {});
        QVERIFY(!r);
        // A database error is not a refusal: the result is false but carries no recusa, and the
        // database's own text comes in mensagem.
        QVERIFY(!r.recusado());
        QVERIFY2(r.mensagem.contains(QStringLiteral("falha injectada")), qPrintable(r.mensagem));
        // The last zero is the current-account type 1041, which must be undone as well, although a
        // normal delete leaves it in place.
        QCOMPARE(linhasDoTipo(db, kTipo + 1), (Contagem{0, 0, 0, 0}));
    }

    // Deleting: refused while a document names the type (the exact message), on a No, and for
    // a code not stored; otherwise the type's rows go and its current-account type stays.
    void eliminar_data()
    {
        QTest::addColumn<QString>("tipo");
        testsupport::linhasTiposBD();
    }
    void eliminar()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        Ecra e = ecraNovo(kTipo);
        e.numeracao = TiposDocumento::posicao(TiposDocumento::numeracoes(), QStringLiteral("M"));
        QVERIFY(TiposDocumento::grava(db, 1, e, {}).ok);
        // One record, one accounts' row, twelve months and the current-account type. The checks
        // below compare with this to show that a refused delete took nothing.
        QCOMPARE(linhasDoTipo(db, kTipo), (Contagem{1, 1, 12, 1}));

        Perguntas nao;
        nao.resposta = false;
        OVINTRA_RECUSA(TiposDocumento::elimina(db, 1, kTipo, nao.confirma()), "");
        QCOMPARE(nao.feitas, QStringList{QStringLiteral("deseja realmente eliminar este documento?")});
        QCOMPARE(linhasDoTipo(db, kTipo), (Contagem{1, 1, 12, 1}));

        insereCabecalho(db, 1, kTipo, QStringLiteral("1"), QDate(2024, 1, 1));
        // Kept through the three deletes that follow, and its count at the end is 2: the delete
        // refused because of a document was asked about first, the one that succeeded was asked
        // too, and the last was not. The question therefore comes before the check for documents
        // and after the check that the type exists.
        Perguntas sim;
        auto r = TiposDocumento::elimina(db, 1, kTipo, sim.confirma());
        OVINTRA_RECUSA(r, "Tipo de documento com movimentos! Não é possivel eliminar este tipo de documento !");
        QCOMPARE(linhasDoTipo(db, kTipo), (Contagem{1, 1, 12, 1}));

        // Removes the header that held the type, so the same delete with the same answer now goes
        // through.
        QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM vrelcabstk")));
        QVERIFY(TiposDocumento::elimina(db, 1, kTipo, sim.confirma()).ok);
        QCOMPARE(linhasDoTipo(db, kTipo), (Contagem{0, 0, 0, 1}));

        r = TiposDocumento::elimina(db, 1, kTipo, sim.confirma());
        OVINTRA_RECUSA(r, "Este documento não se encontra na base de dados!");
        QCOMPARE(r.recusa->titulo, QStringLiteral("Desconhecido"));
        QCOMPARE(sim.feitas.size(), 2);   // not asked for a code not stored
    }

    // Permissions of area 1, checked by the service itself; a refusal writes nothing.
    void permissoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("accao");
        QTest::addColumn<QString>("mensagem");
        for (const QString& t : testsupport::tiposBD()) {
            const QByteArray p = t.toLatin1() + ": ";
            QTest::newRow(p + "criar") << t << QStringLiteral("PermC") << QStringLiteral("criar")
                                      << QStringLiteral("Você não tem permissão para criar documentos!");
            QTest::newRow(p + "alterar") << t << QStringLiteral("PermA") << QStringLiteral("alterar")
                                        << QStringLiteral("Você não tem permissão para alterar documentos!");
            QTest::newRow(p + "eliminar") << t << QStringLiteral("PermE") << QStringLiteral("eliminar")
                                         << QStringLiteral("Você não tem permissão para eliminar documentos!");
        }
    }
    void permissoes()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, campo);
        QFETCH(QString, accao);
        QFETCH(QString, mensagem);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        defineTipo(db, kTipo, QStringLiteral("S"), 3, QString());
        // Not stored, so saving it needs the permission to create, while saving kTipo needs the
        // one to change. The service tells the two apart by whether the code exists.
        const int novo = kTipo + 1;
        // The refusal is the user's own: another user's row does not count.
        QVERIFY(testsupport::executa(db,
                                     QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                                    "VALUES (5, 0, 1, 0, 0, 0)")));
        QVERIFY(testsupport::executa(db,
                                     QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                                    "VALUES (5, 0, 2, 1, 1, 1)")));
        // A 1 in these columns denies. User 5 starts with zeros in area 1 and gets a single 1, in
        // the column of the action tried, so the refusal has to come from that column. The column
        // name goes in through the format because SQL does not take a name as a bound value.
        QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vrelperm SET %1 = 1 WHERE CodUtil = 5 AND Tabela = 1").arg(campo)));

        Perguntas sim;
        TiposDocumento::ResultadoTipo r;
        if (accao == QLatin1String("eliminar"))
            r = TiposDocumento::elimina(db, 5, kTipo, sim.confirma());
        else
            r = TiposDocumento::grava(db, 5, ecraNovo(accao == QLatin1String("criar") ? novo : kTipo), sim.confirma());
        OVINTRA_RECUSA(r, mensagem);
        QCOMPARE(r.recusa->titulo, QStringLiteral("Acesso negado"));
        // The permission comes before any question: a user who may not delete is not asked whether
        // to delete.
        QVERIFY(sim.feitas.isEmpty());
        QCOMPARE(linhasDoTipo(db, novo), (Contagem{0, 0, 0, 0}));
        // The name set by defineTipo() must still be there. A change would have put the name of
        // ecraNovo() in its place, and a delete would have left nothing to read.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NOME FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toString(),
                 QStringLiteral("Tipo %1").arg(kTipo));

        // Another user may.
        if (accao == QLatin1String("eliminar"))
            QVERIFY(TiposDocumento::elimina(db, 6, kTipo, sim.confirma()).ok);
        else
            QVERIFY(TiposDocumento::grava(db, 6, ecraNovo(accao == QLatin1String("criar") ? novo : kTipo), {}).ok);
    }
};

// The class is declared in a .cpp file, so the .moc file included below must come after it: it
// holds the code that Q_OBJECT needs, and that code uses the full class.
OVINTRA_SUITE_SEM_JANELAS(TstTiposDocumento)

} // namespace tst_tiposdocumento
#include "tst_tiposdocumento.moc"
