// Deleting the last documents of a series: the run end to end (headers, lines, postings, links,
// counter, next number proposed and the log row) with numeric and text comparison; the upper
// limit that is not exactly the last number; yearly and monthly counters of the working period;
// text order against numeric order; the refusals (a document that would stay inside the
// numbers, closing date, settled, transformed, no automatic numbering, no permission, lower
// limit without a number) and the user's "no", each leaving everything as it was; a failure
// after the headers are deleted that leaves every row, the counter and the log untouched; a desk
// that changes a document between the question and the deletion.
// On SQLite and MariaDB, with number and GUID keys. OVINTRA_USES_MARIADB
#include "base/Campos.h"
#include "data/Alteracoes.h"
#include "data/DocumentosTeste.h"
#include "data/Numeracao.h"
#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "support/DadosTeste.h"
#include "support/Suites.h"
#include "support/Resultados.h"

#include <QSqlQuery>

namespace tst_anulacaodocumentos {

using namespace AnulacaoDocumentos;
using namespace testedocs;

namespace {

// The SQL texts in this file write 320, and 1320 for the postings, as plain literals. Changing
// this constant alone would make those queries read another type, and the before and after
// comparisons would then match on empty lists.
constexpr int kT = 320;   // a sales type of the test's own, posting to the current account
// Gives the year and month of a run: days 5 and 31 of a request become 05-03-2024 and 31-03-2024,
// and yearly or monthly counters are looked up for 2024 or for March 2024.
const QDate kTrabalho(2024, 3, 20);
// Passed to the run in place of the clock, so the log row's date and time can be compared exactly.
// It lies in another month than kTrabalho, so a log row dated by the working date would fail.
const QDateTime kAgora(QDate(2024, 5, 2), QTime(10, 30, 15));

// Everything the run may change, to compare before and after.
struct Estado {
    // One string per row, its fields joined by "|". Headers, lines and counters are limited to
    // type 320, while postings, links and the log are read whole, so a run that touched another
    // type's rows there would show too.
    QStringList cabecalhos, linhas, movimentos, ligacoes, contadores, registo;
    // Lists compare element by element, so row order counts; this is why the queries that can give
    // many rows sort them.
    bool operator==(const Estado&) const = default;
};

// A failed query does not stop the test here: its message comes back as a single row, so a
// comparison with expected rows fails and prints the reason. NULL fields read as empty strings.
QStringList linhasDe(QSqlDatabase db, const QString& sql)
{
    QStringList r;
    auto q = testsupport::consulta(db, sql);
    if (!q)
        return {QStringLiteral("falha: ") + q.mensagem};
    while (q->next()) {
        QStringList campos;
        for (int i = 0; i < q->record().count(); ++i)
            campos << q->value(i).toString();
        r << campos.join(QLatin1Char('|'));
    }
    return r;
}

// The counter can live in two places, so both are read into one list: the type's own record for a
// continuous series and vreldocnum for yearly or monthly ones. A continuous series without period
// rows gives one element, such as "125".
Estado estado(QSqlDatabase db)
{
    return {linhasDe(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = 320 ORDER BY NRDOC_S")),
            linhasDe(db, QStringLiteral("SELECT NRDOC_LS FROM vrellinstk WHERE TIPO_DOC_LS = 320 ORDER BY NRDOC_LS")),
            linhasDe(db, QStringLiteral("SELECT MV_DO, MV_CDL FROM vrelmov ORDER BY MV_DO, MV_CDL")),
            linhasDe(db, QStringLiteral("SELECT NRDOC_ORG1, NRDOC_DES2 FROM vreltrf ORDER BY NRDOC_ORG1")),
            linhasDe(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = 320 UNION ALL "
                                        "SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 320")),
            linhasDe(db, QStringLiteral("SELECT Chave, Descr FROM vreloper"))};
}

// A continuous series "A" whose counter stands at 118, then documents 119A (1 March) and 120A to
// 125A (5 to 10 March) stored by the document editor's save, each with a line and its posting;
// links from delivery notes to 119A and 122A.
bool prepara(QSqlDatabase db, bool guid)
{
    // Must come before the documents are stored, because their numbers follow from this counter:
    // 118 makes the first one 119A.
    defineTipo(db, kT, QStringLiteral("S"), 118, QStringLiteral("A"));
    defineTerceiro(db, QStringLiteral("CLI"), 1);
    Artigos::Artigo a = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
    a.iva = 23;
    if (!testsupport::gravaArtigo(db, a))
        return false;
    // Dates rise with the numbers: i = 0 is 1 March, i = 1 is 5 March (120A) and i = 6 is 10 March
    // (125A). The default first day of 5 therefore leaves 119A outside a run.
    for (int i = 0; i < 7; ++i) {
        testsupport::DocumentoTeste d{kT, i == 0 ? QDate(2024, 3, 1) : QDate(2024, 3, 4 + i)};
        d.chavesGuid = guid;
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10.0 + i}};
        if (!testsupport::gravaDocumento(db, d))
            return false;
        // The tests name documents by literal numbers, so a save that numbered them differently
        // has to stop here rather than show up later as a wrong deletion.
        if (d.numeroGuardado != QString::number(119 + i) + QLatin1Char('A')) {
            // qFail records the failure but does not leave the function. The false returned next
            // is what makes the caller's QVERIFY stop the test.
            QTest::qFail(qPrintable(QStringLiteral("stored as ") + d.numeroGuardado), __FILE__, __LINE__);
            return false;
        }
    }
    // 119A and 122A are the destinations of these links, which does not block their deletion; a
    // document counts as transformed when it is the origin. A run over 120A to 125A must remove
    // the G2 link and keep G1.
    return testsupport::executa(db, QStringLiteral("INSERT INTO vreltrf (TIPODOC_ORG1, NRDOC_ORG1, TIPODOC_DES2, NRDOC_DES2) "
                                                   "VALUES (5, 'G1', 320, '119A'), (5, 'G2', 320, '122A')"));
}

// The defaults select 120A to 125A by date, so a test changes just the field it is about.
Pedido pedido(const QString& de, const QString& ate, bool numerico = true, int diaInicial = 5, int diaFinal = 31)
{
    Pedido p;
    p.iTipoDoc = kT;
    // The apostrophe travels into the log description, so a statement that pasted this text
    // between quotes would break on it.
    p.sTextoTipo = QStringLiteral("(FT ) Factura d'ouro");
    p.dDataTrabalho = kTrabalho;
    p.iDiaInicial = diaInicial;
    p.iDiaFinal = diaFinal;
    p.sDoDocumento = de;
    p.sAoDocumento = ate;
    p.bNumerico = numerico;
    p.iCodUtil = 1;
    return p;
}

// The kinds with each key form, and the rows' name for them.
struct TipoChaves {
    // The data functions unpack this struct by position as t, guid, nome, so a reordering of the
    // fields must be carried into those bindings.
    QString tipo;
    bool guid = false;
    QString nome;
};
// Two entries per database kind, named for example "sqlite/guid" and "sqlite/números", so a
// failing row tells both the kind and the key form.
QList<TipoChaves> tiposChaves()
{
    QList<TipoChaves> r;
    for (const QString& t : testsupport::tiposBD())
        for (const bool guid : {false, true})
            r.append({t, guid, t + (guid ? QStringLiteral("/guid") : QStringLiteral("/números"))});
    return r;
}

// Answers yes and keeps the question.
struct Sim {
    // An empty list after a refusal proves that the run stopped before it reached the question.
    QStringList perguntas;
    Confirma confirma()
    {
        // The callback keeps a pointer to this object, so the Sim must outlive any run that uses
        // it.
        return [this](const QString& p) {
            perguntas << p;
            return true;
        };
    }
};

} // namespace

// Each database test builds its own company, fills it, calls anula and compares the stored rows
// with the expected ones. Nothing is carried from one data row to the next, so rows can run alone
// or in any order.
class TstAnulacaoDocumentos : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, also when the row failed. The test's local company
    // is already destroyed by then.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Both orders expect the same result here, because 119A to 125A all have the same length and
    // sort alike as text and as numbers. The cases where they differ are in ordenacao.
    void eliminaUltimos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("numerico");
        for (const auto& [t, guid, nome] : tiposChaves()) {
            QTest::newRow(qPrintable(nome + QStringLiteral("/numerica"))) << t << guid << true;
            QTest::newRow(qPrintable(nome + QStringLiteral("/texto"))) << t << guid << false;
        }
    }
    void eliminaUltimos()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, numerico);
        OVINTRA_REQUER_TIPO(tipo);
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db, guid));
        // One posting per stored document. Without this check, the single posting expected after
        // the run could also come from documents that had never posted.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1320")), 7);

        Sim sim;
        const Pedido p = pedido(QStringLiteral("120A"), QStringLiteral("125A"), numerico);
        const ResultadoAnulacao r = anula(db, p, sim.confirma(), kAgora);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.iEliminados, 6);
        // Comparing the whole list checks the wording and also that the question was put once.
        QCOMPARE(sim.perguntas, QStringList{QStringLiteral("Vai eliminar definitivamente 6 documentos.\rDeseja mesmo continuar?")});

        // Kept for the second click below: that refusal must leave exactly this state, log row
        // included.
        const Estado e = estado(db);
        QCOMPARE(e.cabecalhos, QStringList{QStringLiteral("119A")});
        QCOMPARE(e.linhas, QStringList{QStringLiteral("119A")});
        QCOMPARE(e.movimentos, QStringList{QStringLiteral("119A|1320")});
        QCOMPARE(e.ligacoes, QStringList{QStringLiteral("G1|119A")});
        // The counter goes back to one below the lower limit: 120 - 1 = 119.
        QCOMPARE(e.contadores, QStringList{QStringLiteral("119")});
        QString proximo, serie;
        // The first deleted number is issued again. Since e was read before this call and is
        // compared again afterwards, the test also shows that asking for the next number does not
        // use it up.
        OVINTRA_VERIFICA(ModBD::BuscaProximoNumero(db, kT, kTrabalho, proximo, serie));
        QCOMPARE(proximo, QStringLiteral("120A"));

        // One log row, the first: key 1, the run's description, user and time.
        QCOMPARE(r.lChaveRegisto, 1);
        auto q = testsupport::consulta(db, QStringLiteral("SELECT Chave, Data, Hora, Descr, CUser FROM vreloper"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toLongLong(), 1);
        QCOMPARE(Campos::dataDeCampo(q->value(1)), kAgora.date());
        QCOMPARE(q->value(2).toDateTime().time(), kAgora.time());
        // The two dates are built from the working date's month and the request's days, not from
        // the documents deleted. The order is written as 1 for numeric and 0 for text.
        QCOMPARE(q->value(3).toString(),
                 QString::fromUtf8("Foram eliminados os documentos do tipo (FT ) Factura d'ouro entre 05-03-2024 e "
                                   "31-03-2024, do 120A ao 125A com ordenação numerica = %1")
                     .arg(numerico ? 1 : 0));
        QCOMPARE(q->value(4).toInt(), 1);
        QVERIFY(!q->next());

        // A second click with the same fields: the counter is below the upper limit now.
        sim.perguntas.clear();
        OVINTRA_RECUSA(anula(db, p, sim.confirma(), kAgora), textoNaoUltimo());
        // The upper limit is checked before the user is asked, so a stale request never shows a
        // question.
        QVERIFY(sim.perguntas.isEmpty());
        QCOMPARE(estado(db), e);

        // The next run's log row follows the highest key.
        OVINTRA_VERIFICA(anula(db, pedido(QStringLiteral("119A"), QStringLiteral("119A"), numerico, 1, 1), sim.confirma(), kAgora));
        QCOMPARE(linhasDe(db, QStringLiteral("SELECT Chave FROM vreloper ORDER BY Chave")),
                 QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        // 119A is dated 1 March, hence the days 1 to 1 in the run above. Its deletion takes the
        // counter from 119 to 118, where prepara had started it.
        QCOMPARE(estado(db).contadores, QStringList{QStringLiteral("118")});
    }

    // Each refusal leaves everything as it was, asks nothing after it, and says why.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        // Paired by index with mensagens below, so a new case goes in the same place in both
        // lists.
        const QStringList casos = {QStringLiteral("sem série"), QStringLiteral("zeros"), QStringLiteral("espaços"),
                                   QStringLiteral("não é o último"), QStringLiteral("minúsculas"),
                                   QStringLiteral("fora das datas"), QStringLiteral("fecho"), QStringLiteral("pago"),
                                   QStringLiteral("transformado"), QStringLiteral("sem numeração"),
                                   QStringLiteral("sem permissão"), QStringLiteral("inferior sem número"),
                                   QStringLiteral("dias trocados"), QStringLiteral("recusa do utilizador")};
        // The first five cases show that the upper limit must equal the last number as text:
        // "125", "0125A", " 125A", "124A" and "125a" are all refused against "125A". The closing
        // date case uses the very date of 120A, so a document dated on the closing day already
        // counts as closed. The last entry is empty because a user's "no" is a refusal without a
        // message.
        const QStringList mensagens = {textoNaoUltimo(), textoNaoUltimo(), textoNaoUltimo(), textoNaoUltimo(),
                                       textoNaoUltimo(), textoFicaDocumento(QStringLiteral("123A")),
                                       textoFecho(QStringLiteral("120A"), QDate(2024, 3, 5)),
                                       textoPago(QStringLiteral("124A")), textoTransformado(QStringLiteral("121A")),
                                       textoSemNumeracao(), Movimentos::textoSemPermissaoEliminar(),
                                       textoLimiteInferior(), textoSemDocumentos(), QString()};
        for (const auto& [t, guid, nome] : tiposChaves())
            for (int i = 0; i < casos.size(); ++i)
                QTest::newRow(qPrintable(nome + QLatin1Char('/') + casos.at(i))) << t << guid << casos.at(i) << mensagens.at(i);
    }
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        OVINTRA_REQUER_TIPO(tipo);
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db, guid));

        // This request would succeed as it stands, so the refusal comes from what the case
        // changes. A case name that matches no branch would run the deletion and fail the test.
        Pedido p = pedido(QStringLiteral("120A"), QStringLiteral("125A"));
        if (caso == QStringLiteral("sem série"))
            p.sAoDocumento = QStringLiteral("125");
        else if (caso == QStringLiteral("zeros"))
            p.sAoDocumento = QStringLiteral("0125A");
        else if (caso == QStringLiteral("espaços"))
            p.sAoDocumento = QStringLiteral(" 125A");
        else if (caso == QStringLiteral("não é o último"))
            p.sAoDocumento = QStringLiteral("124A");
        else if (caso == QStringLiteral("minúsculas"))
            p.sAoDocumento = QStringLiteral("125a");
        else if (caso == QStringLiteral("fora das datas"))
            p.iDiaFinal = 7;   // 123A (8 March) would stay with its number issued again
        else if (caso == QStringLiteral("fecho"))
            QVERIFY(testsupport::defineDataFecho(db, QDate(2024, 3, 5)));
        else if (caso == QStringLiteral("pago"))
            OVINTRA_EXECUTA(db,
                            QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_MES, MV_DATA, MV_CDL, MV_DO, MV_TRG, "
                                           "MV_VAL, MV_MOEDA, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB, MV_VALI_AB) "
                                           "VALUES (?, 'CLI', 1, 4, ?, 1010, 'R1', 1, 5, 1, 1320, '124A', ?, 5)"),
                            {testsupport::chaveTeste(9001, guid), QDate(2024, 4, 1), QDate(2024, 3, 9)});
        else if (caso == QStringLiteral("transformado"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreltrf (TIPODOC_ORG1, NRDOC_ORG1, TIPODOC_DES2, NRDOC_DES2) "
                                               "VALUES (320, '121A', 1, '7')"));
        else if (caso == QStringLiteral("sem numeração"))
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'N' WHERE DOC_COD = 320"));
        else if (caso == QStringLiteral("sem permissão")) {
            // The row belongs to user 3, so the request has to change user as well; pedido uses
            // user 1, for whom no row is added here.
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (3, 0, 4, 0, 0, 1)"));
            p.iCodUtil = 3;
        } else if (caso == QStringLiteral("inferior sem número"))
            p.sDoDocumento = QStringLiteral("A");
        else if (caso == QStringLiteral("dias trocados")) {
            // No date is both from day 10 on and up to day 9, so the selection is empty although
            // both document numbers exist.
            p.iDiaInicial = 10;
            p.iDiaFinal = 9;
        }

        // Read after the case's own inserts and updates, so any difference later comes from the
        // run.
        const Estado antes = estado(db);
        // Every other case answers yes, so its refusal cannot be mistaken for the user's.
        const bool responde = caso != QStringLiteral("recusa do utilizador");
        const ResultadoAnulacao r = anula(db, p, [responde](const QString&) { return responde; }, kAgora);
        OVINTRA_RECUSA(r, mensagem);
        QCOMPARE(estado(db), antes);
    }

    // Yearly and monthly series: the counter of the working period is the one checked and moved
    // back; other periods' counters stay; a period without a counter has 0 as its last number.
    void periodos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("modo");
        for (const auto& [t, guid, nome] : tiposChaves()) {
            QTest::newRow(qPrintable(nome + QStringLiteral("/anual"))) << t << guid << QStringLiteral("A");
            QTest::newRow(qPrintable(nome + QStringLiteral("/mensal"))) << t << guid << QStringLiteral("M");
        }
    }
    void periodos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, modo);
        OVINTRA_REQUER_TIPO(tipo);
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // The counter in the type's record stays 0 and no series text is set; the numbers come
        // from the vreldocnum rows below.
        defineTipo(db, kT, modo, 0, QString());
        const bool anual = modo == QStringLiteral("A");
        // The period is the front part of the number: the fifth document is 2024000005 in a yearly
        // series and 2024030005 in a monthly one.
        const qint64 base = anual ? 2024000000 : 2024030000;
        // Yearly counters are stored under month 0, monthly ones under their own month.
        const int mes = anual ? 0 : 3;
        // The first row is the counter of the run. The 2023 row and the April row are there to be
        // left alone, and the 2023 one also serves the refusal below.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES "
                                           "(320, 2024, ?, ?), (320, 2023, ?, ?), (320, 2024, 4, 2024040002)"),
                        {mes, base + 5, mes, 2023000009});
        // Headers are inserted directly, past the numbering, so the counter above has to be set to
        // base + 5 by hand to agree with them. The dates, 11 to 15 March, fall inside the
        // request's default days.
        for (int i = 1; i <= 5; ++i)
            insereCabecalho(db, testsupport::chaveTeste(i, guid), kT, QString::number(base + i), QDate(2024, 3, 10 + i));
        const QString ultimo = QString::number(base + 5);

        // The counter of another year is not the working period's.
        Pedido p = pedido(QString::number(base + 4), ultimo);
        // The run now looks at the 2023 counter, 2023000009, which is not the requested upper
        // limit, so the request is refused although the documents exist.
        p.dDataTrabalho = QDate(2023, 3, 20);
        OVINTRA_RECUSA(anula(db, p, {}, kAgora), textoNaoUltimo());

        p.dDataTrabalho = kTrabalho;
        // The empty callback means that no question is put and the run goes ahead.
        OVINTRA_VERIFICA(anula(db, p, {}, kAgora));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 320")), 3);
        // The working period's counter drops from base + 5 to base + 3, for example to
        // "2024|0|2024000003" in the yearly case.
        QCOMPARE(linhasDe(db, QStringLiteral("SELECT DOC_ANO, DOC_MES, DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 320 "
                                             "ORDER BY DOC_ANO, DOC_MES")),
                 QStringList({QStringLiteral("2023|%1|2023000009").arg(mes), QStringLiteral("2024|%1|%2").arg(mes).arg(base + 3),
                              QStringLiteral("2024|4|2024040002")}));
        QString proximo, serie;
        OVINTRA_VERIFICA(ModBD::BuscaProximoNumero(db, kT, kTrabalho, proximo, serie));
        QCOMPARE(proximo, QString::number(base + 4));
    }

    // Text order against numeric order: 8 sorts after 10 as text.
    void ordenacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("numerico");
        QTest::addColumn<QString>("de");
        // The numbers expected to remain. An empty list does not mean that everything is deleted:
        // it marks the row where the run must be refused.
        QTest::addColumn<QStringList>("ficam");
        for (const auto& [t, guid, nome] : tiposChaves()) {
            // As numbers, 8 to 10 covers 8, 9 and 10, so 7 stays.
            QTest::newRow(qPrintable(nome + QStringLiteral("/numérica 8"))) << t << guid << true << QStringLiteral("8")
                                                                         << QStringList({QStringLiteral("7")});
            // As text, "8" comes after "10", so the range from "8" to "10" holds nothing.
            QTest::newRow(qPrintable(nome + QStringLiteral("/texto 8"))) << t << guid << false << QStringLiteral("8") << QStringList();
            // As text, "7", "8" and "9" all lie beyond "10", so the range holds 10 alone.
            QTest::newRow(qPrintable(nome + QStringLiteral("/texto 10"))) << t << guid << false << QStringLiteral("10")
                                                                       << QStringList({QStringLiteral("7"), QStringLiteral("8"),
                                                                                       QStringLiteral("9")});
        }
    }
    void ordenacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, numerico);
        QFETCH(QString, de);
        QFETCH(QStringList, ficam);
        OVINTRA_REQUER_TIPO(tipo);
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // The counter must stand at 10, the upper limit of the three requests, or they would be
        // refused before the order mattered.
        defineTipo(db, kT, QStringLiteral("S"), 10, QString());
        for (int i = 7; i <= 10; ++i)
            insereCabecalho(db, testsupport::chaveTeste(i, guid), kT, QString::number(i), QDate(2024, 3, 10));
        const Pedido p = pedido(de, QStringLiteral("10"), numerico);
        const ResultadoAnulacao r = anula(db, p, {}, kAgora);
        if (ficam.isEmpty()) {
            OVINTRA_RECUSA(r, textoSemDocumentos());
            // The refusal must leave all four headers, 7 to 10.
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 320")), 4);
            return;
        }
        OVINTRA_VERIFICA(r);
        // The query has no order of its own, so the rows are sorted here to match the expected
        // list.
        QStringList ficaram = linhasDe(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = 320"));
        ficaram.sort();
        QCOMPARE(ficaram, ficam);
        // One below the lower limit again: 7 after a run from 8, and 9 after a run from 10.
        QCOMPARE(estado(db).contadores, QStringList{QString::number(ModBD::valorNumerico(de) - 1)});
    }

    // A failure after the headers are deleted (the lines' delete) rolls the whole run back.
    void falhaAposCabecalhos_data() { testsupport::linhasTiposBDChaves(); }
    void falhaAposCabecalhos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db, guid));
        // The trigger syntax differs by database. Both forms fail just the statement that fired
        // them and leave the transaction open, so the deleted headers come back only if the run
        // itself rolls back.
        if (tipo == QStringLiteral("sqlite"))
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_lin BEFORE DELETE ON vrellinstk BEGIN "
                                               "SELECT RAISE(ABORT, 'falha injectada'); END"));
        else
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_lin BEFORE DELETE ON vrellinstk FOR EACH ROW "
                                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injectada'"));
        const Estado antes = estado(db);
        const ResultadoAnulacao r = anula(db, pedido(QStringLiteral("120A"), QStringLiteral("125A")), {}, kAgora);
        // Dropped before the checks, because a failed check leaves the function at once.
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER falha_lin"));
        QVERIFY(!r.ok);
        // A database error must stay distinct from a refusal: the result is not ok, is not marked
        // as refused and carries the driver's text.
        QVERIFY(!r.recusado());
        QVERIFY2(r.mensagem.contains(QStringLiteral("falha injectada")), qPrintable(r.mensagem));
        // The six documents already chosen must not be reported as deleted.
        QCOMPARE(r.iEliminados, 0);
        QCOMPARE(estado(db), antes);
    }

    // A document of the run changed on another desk between the question and the deletion, or a
    // new document numbered meanwhile: refused, nothing deleted.
    void alteradoEntretanto_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        // True deletes the header of 121A during the question; false raises the change count of
        // 123A and leaves its other data alone.
        QTest::addColumn<bool>("novo");
        for (const auto& [t, guid, nome] : tiposChaves()) {
            QTest::newRow(qPrintable(nome + QStringLiteral("/alterado"))) << t << guid << false;
            QTest::newRow(qPrintable(nome + QStringLiteral("/eliminado"))) << t << guid << true;
        }
    }
    void alteradoEntretanto()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, novo);
        OVINTRA_REQUER_TIPO(tipo);
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db, guid));
        // The callback is where the test gets in after the documents were chosen and before they
        // are deleted, so it plays the other desk.
        const ResultadoAnulacao r = anula(
            db, pedido(QStringLiteral("120A"), QStringLiteral("125A")),
            [db, novo](const QString&) {
                if (novo)
                    testsupport::executa(db, QStringLiteral("DELETE FROM vrelcabstk WHERE NRDOC_S = '121A'"));
                else
                    ModBD::sobeAlteracoes(db, ModBD::kCabecalhos,
                                          testsupport::valor(db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk "
                                                                                "WHERE NRDOC_S = '123A'")));
                // The answer is yes, so the refusal has to come from the run checking its
                // documents again.
                return true;
            },
            kAgora);
        OVINTRA_RECUSA(r, textoAlterado());
        // With 121A deleted six headers remain, so that deletion outlives the refusal: the
        // question has to be asked before the run starts the work it would roll back.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 320")), novo ? 6 : 7);
        QCOMPARE(estado(db).contadores, QStringList{QStringLiteral("125")});
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreloper")), 0);
    }

    // The description is cut to the column's 255 characters.
    void descricaoCortada()
    {
        // Three hundred digits push the text past the limit. No database is needed, since the
        // description is built from the request alone.
        Pedido p = pedido(QString(300, QLatin1Char('9')), QStringLiteral("125A"));
        // The text before the number takes 94 characters, so 161 of the 300 nines fit and the
        // upper limit and the order flag are lost.
        QCOMPARE(descricao(p).size(), 255);
        QVERIFY(descricao(p).startsWith(QStringLiteral("Foram eliminados os documentos do tipo (FT ) Factura d'ouro entre "
                                                       "05-03-2024 e 31-03-2024, do 999")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstAnulacaoDocumentos)

} // namespace tst_anulacaodocumentos
#include "tst_anulacaodocumentos.moc"
