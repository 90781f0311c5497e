// Saving a document of the editor: the stored header, lines, counter and posting of a sale; a
// changed document keeps its key and marks; every refusal with its text and nothing written; a
// failure at any write leaves nothing. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"
#include "GravacaoMovimentoTeste.h"

#include "data/DialectoDdl.h"
#include "data/documentos/GravacaoMovimento.h"
#include "support/DadosTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Suites.h"
#include "support/Resultados.h"

#include <chrono>
#include <limits>
#include <optional>

namespace tst_gravacaomovimento {

using namespace testegravacao;
using testsupport::conta;
using testsupport::valor;

namespace {

// The usual context: user 1, whose code gravaFactura looks for in UTILIZADOR_S, and a callback
// that answers Yes to each question. recusas puts its own callback in place of this one.
Movimentos::ContextoGravacao contexto(bool guid = false)
{
    Movimentos::ContextoGravacao c;
    c.bChavesGuid = guid;
    c.iCodUtil = 1;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    return c;
}

// Counts the stored headers whatever their type. The tests compare it before and after a save to
// show that nothing was added.
int documentos(QSqlDatabase db) { return conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")); }

} // namespace

// Each test prepares the same invoice through preparaFactura, changes one thing in the document or
// the database, and saves it with gravaMovimento. The result is then read back with plain queries,
// so a wrong value in a column cannot be hidden by the code that wrote it.
class TstGravacaoMovimento : public QObject {
    Q_OBJECT
private slots:
    // A new invoice: number, header figures, three lines (the empty row left out), counter,
    // posting with its due date; saved again with two lines it keeps its key, number, posting
    // and marks.
    void gravaFactura_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t)) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
        }
    }
    // One document goes through a first save, a change from outside and a second save; a second
    // document then shows that the counter moved on by one and no more.
    void gravaFactura()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        // The flag goes to the company and to the context alike: the key columns and the keys the
        // save makes have to be of the same kind.
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);
        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        d.cabecalho.dblRetPerc = 10;

        auto r = Movimentos::gravaMovimento(db, d, contexto(guid));
        OVINTRA_VERIFICA(r);
        QVERIFY(r.bNovo && r.bPosta);
        QCOMPARE(d.cabecalho.sNumero, QStringLiteral("2010000001"));
        QVERIFY(!d.novo());
        // Kept apart because d goes into the second save as well, which must leave this key
        // unchanged.
        const QVariant chave = d.vChave;

        // The totals are split by VAT rate. The first group has 25.50 net and 5.87 tax, 23%
        // rounded up from 5.865; the second has 6.00 net at 6%, which is 0.36. Together they make
        // the document total of 37.73.
        auto q = testsupport::consulta(db, QStringLiteral("SELECT NRDOC_S, ILIQ_TD, TOTIVA_TD, LIQU_TD, TBINC_TD_1, TBIVA_TD_1, "
                                                          "TBTAX_TD_2, TBINC_TD_2, MARCA_S, ValRet, NRCLI_S, UTILIZADOR_S "
                                                          "FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                                       {chave});
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("2010000001"));
        QCOMPARE(q->value(1).toDouble(), kMercadoria);
        QCOMPARE(q->value(2).toDouble(), kIva);
        QCOMPARE(q->value(3).toDouble(), kTotal);
        QCOMPARE(q->value(4).toDouble(), 25.5);
        QCOMPARE(q->value(5).toDouble(), 5.87);
        QCOMPARE(q->value(6).toDouble(), 6.0);
        QCOMPARE(q->value(7).toDouble(), 6.0);
        QCOMPARE(q->value(8).toInt(), 0);
        QCOMPARE(q->value(9).toDouble(), 0.0);   // no line has a withholding rate
        QCOMPARE(q->value(10).toInt(), 1);
        QCOMPARE(q->value(11).toInt(), 1);

        // Lines are found through the header key in CAB_NUMERO and are numbered from 1 in
        // CAB_LINHA.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 3);
        QCOMPARE(valor(db, QStringLiteral("SELECT DESIGNACAO_LS FROM vrellinstk WHERE CAB_NUMERO = ? AND CAB_LINHA = 1"), {chave})
                     .toString(),
                 QString::fromUtf8("Artigo ´um´"));
        QCOMPARE(valor(db, QStringLiteral("SELECT QUANTIDADE_LS FROM vrellinstk WHERE CAB_NUMERO = ? AND CAB_LINHA = 3"), {chave})
                     .toDouble(),
                 3.0);
        // This type counts by year: the counter row has month 0 and holds the whole last number,
        // year included.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 1 AND DOC_ANO = 2010 AND "
                                          "DOC_MES = 0")).toLongLong(),
                 2010000001LL);

        auto m = testsupport::consulta(db, QStringLiteral("SELECT MV_VAL, MV_TRG, MV_DTV, MV_CDL, MV_DO, MV_MOEDA FROM vrelmov"));
        OVINTRA_VERIFICA(m);
        QVERIFY(m->next());
        QCOMPARE(m->value(0).toDouble(), kTotal);
        QCOMPARE(m->value(1).toInt(), 0);
        QCOMPARE(m->value(2).toDate(), QDate(2010, 3, 2));   // 30 days after 31 January
        // Type 1 posts under 1001, the same rule of type plus 1000 as in the other save tests.
        QCOMPARE(m->value(3).toInt(), 1001);
        QCOMPARE(m->value(4).toString(), QStringLiteral("2010000001"));
        QCOMPARE(m->value(5).toInt(), 1);
        // No second row: settlement was not asked for, so the posting stands alone.
        QVERIFY(!m->next());

        // Invoiced meanwhile (closed); then changed to two lines.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 2"));
        auto linhas = tresLinhas();
        // Takes out the middle line, worth 5.50 net, which leaves 20.00 at 23% and 6.00 at 6%.
        linhas.erase(linhas.begin() + 1);
        d.linhas().defineLinhas(linhas);
        r = Movimentos::gravaMovimento(db, d, contexto(guid));
        OVINTRA_VERIFICA(r);
        QVERIFY(!r.bNovo);
        QCOMPARE(d.vChave, chave);
        QCOMPARE(documentos(db), 1);
        // The lines are replaced as a set: three rows become two, with no leftover from the first
        // save.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), 2);
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk")).toInt(), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov")).toDouble(), 30.96);   // 20 + 4.60 + 6 + 0.36
        // Saving an existing document again must not touch the counter, or the next invoice would
        // leave a gap in the numbering.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = 1")).toLongLong(),
                 2010000001LL);

        // The next new document takes the next number; with the settlement asked, it is settled.
        Movimentos::DocumentoMovimento d2;
        // preparaFactura proposes 2010000001 again. That number is taken, and with automatic
        // numbering the save moves on to 2010000002 without refusing.
        preparaFactura(d2);
        d2.cabecalho.bAutoLiquida = true;
        d2.cabecalho.iCdlLiquidacao = 1;
        r = Movimentos::gravaMovimento(db, d2, contexto(guid));
        OVINTRA_VERIFICA(r);
        QVERIFY(r.bLiquidado);
        QCOMPARE(d2.cabecalho.sNumero, QStringLiteral("2010000002"));
        // The settlement names the document it settles in MV_NDOC_AB, which is how it is found
        // here.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_NDOC_AB = '2010000002'")), 1);
    }

    // Every refusal shows its text and title, and writes nothing.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("titulo");
        // Each entry holds the case, the expected text and the expected title. An empty title is
        // itself checked: those refusals carry none. For dataAnterior the text is that of the
        // question asked, not of a refusal.
        const QList<std::array<QString, 3>> casos{
            {QStringLiteral("fecho"), QStringLiteral("Data de fecho a 31-01-2010 não permite a operação. Impossível continuar."),
             QStringLiteral("Data fecho")},
            {QStringLiteral("anulado"), QStringLiteral("Este documento está anulado e não poderá ser alterado!"),
             QStringLiteral("Protector da base de dados")},
            {QStringLiteral("pago"), QStringLiteral("Este documento já foi pago e não poderá ser alterado!"),
             QStringLiteral("Protector da base de dados")},
            {QStringLiteral("plafond"), QStringLiteral("Atenção, o plafond deste terceiro foi excedido!"),
             QStringLiteral("Informação importante")},
            {QStringLiteral("plafondMoeda"), QStringLiteral("Atenção, o plafond deste terceiro foi excedido!"),
             QStringLiteral("Informação importante")},
            {QStringLiteral("desactivado"),
             QStringLiteral("Atenção terceiro desactivado!\r\nNão é possivel movimentar o terceiro."), QString()},
            {QStringLiteral("moeda"), QStringLiteral("Código de moeda não existe! Verifique a moeda do documento."), QString()},
            {QStringLiteral("numero0"), QStringLiteral("Número de documento inválido!"), QStringLiteral("Protector da base de dados")},
            {QStringLiteral("numeroLetra"), QStringLiteral("Número de documento inválido!"),
             QStringLiteral("Protector da base de dados")},
            {QStringLiteral("semTerceiro"), QStringLiteral("Código de cliente não existe! Verifique o código de cliente."), QString()},
            {QStringLiteral("dataAnterior"),
             QStringLiteral("Data do documento anterior superior á deste documento! Tal não é legalmente correcto! Pretende "
                            "continuar mesmo assim ?"),
             QString()},
            {QStringLiteral("permissao"), QStringLiteral("Você não tem permissão para fazer movimentos!"), QStringLiteral("Acesso negado")},
            {QStringLiteral("repetido"), QStringLiteral("Esse documento já foi lançado!"), QString()},
        };
        // Each case runs on each engine, and the row name, such as sqlite/fecho, tells which pair
        // failed.
        for (const QString& t : testsupport::tiposBD())
            for (const auto& c : casos)
                QTest::newRow(qPrintable(t + QLatin1Char('/') + c[0])) << t << c[0] << c[1] << c[2];
    }
    // Sets up one obstacle per case, saves, and checks the refusal along with the row counts of
    // the four tables a save writes to.
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, texto);
        QFETCH(QString, titulo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Both credit limit cases get a limit of 1000, and plafondMoeda puts the customer in
        // currency 2 as well. The limit of 0 in the other cases sets no limit; otherwise the 37.73
        // of the invoice would already exceed it.
        defineCliente(db, 1, caso.startsWith(QLatin1String("plafond")) ? 1000 : 0, caso == QLatin1String("plafondMoeda") ? 2 : 1);
        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        Movimentos::ContextoGravacao c = contexto();
        bool perguntado = false;
        QString pergunta;
        // Answers No and remembers that it was asked, so a question in a case that should have
        // none is noticed below.
        c.pergunta = [&](const Prompt::Mensagem& m) {
            perguntado = true;
            pergunta = m.texto;
            return false;
        };
        // The closing date is the document's own date, and that day still counts as closed. The
        // accepted edge, one day earlier, is in aceites.
        if (caso == QLatin1String("fecho"))
            QVERIFY(testsupport::defineDataFecho(db, kData));
        else if (caso == QLatin1String("anulado"))
            d.bAnulado = true;
        else if (caso == QLatin1String("pago"))
            d.bPago = true;
        else if (caso == QLatin1String("plafond"))
            // A balance of 962.28 and this document's 37.73: 0.01 over the limit.
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_TRG, MV_VAL) VALUES "
                                               "(1, 'CLI', 1, ?, 0, 1000), (2, 'CLI', 1, ?, 1, 37.72)"),
                            {kData, kData});
        else if (caso == QLatin1String("plafondMoeda"))
            // In escudos (200.482 to the euro): 37.73 euros are 7564 escudos, over 1000.
            ;
        else if (caso == QLatin1String("desactivado"))
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET desactivado = ?"), {QDate(2009, 1, 1)});
        else if (caso == QLatin1String("moeda"))
            d.cabecalho.iMoeda = 9;
        else if (caso == QLatin1String("numero0"))
            d.cabecalho.sNumero = QStringLiteral("0");
        else if (caso == QLatin1String("numeroLetra"))
            d.cabecalho.sNumero = QStringLiteral("A12");
        else if (caso == QLatin1String("semTerceiro"))
            d.cabecalho.lCodTer = 77;
        else if (caso == QLatin1String("dataAnterior")) {
            // Number 4 is dated 1 February and the new number 5 is dated 31 January, so the
            // numbers would run against the dates. This leads to a question and not to a plain
            // refusal.
            testedocs::insereCabecalho(db, 900, kFactura, QStringLiteral("2010000004"), QDate(2010, 2, 1));
            d.cabecalho.sNumero = QStringLiteral("2010000005");
        } else if (caso == QLatin1String("permissao"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (1, 0, 4, '1', '0', '0')"));
        else if (caso == QLatin1String("repetido")) {
            // With automatic numbering on, a number already taken is replaced by the next free
            // one. It has to be off for the typed number to stand and meet the stored one.
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_AUTONUM = 'N' WHERE DOC_COD = 1"));
            testedocs::insereCabecalho(db, 900, kFactura, QStringLiteral("2010000001"), kData);
        }
        // Counted after the set-up, because some cases insert a header or movements of their own
        // that must not be taken for something the save wrote.
        const int antes = documentos(db);
        const int movimentos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));

        const auto r = Movimentos::gravaMovimento(db, d, c);
        // The question answered No is a refusal with nothing more to show.
        const bool desistencia = caso == QLatin1String("dataAnterior");
        OVINTRA_RECUSA(r, desistencia ? QString() : texto);
        if (!desistencia)
            QCOMPARE(r.recusa->titulo, titulo);
        // Only the date case may ask anything; the others have to refuse without calling the
        // callback.
        QCOMPARE(perguntado, desistencia);
        if (desistencia)
            QCOMPARE(pergunta, texto);
        // A refused document keeps no key, so it can be corrected and saved again as a new one.
        QVERIFY(d.novo());
        QCOMPARE(documentos(db), antes);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);
        // The counter table is still empty: a refusal must come before a number is taken, or must
        // give it back.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum")), 0);
    }

    // Amounts, rates and dates the columns cannot hold, or that are no number, refuse the save
    // with the field named; nothing is written, never a 0, a Null or another number instead.
    void valoresImpossiveis_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("texto");
        // The expected text names the field, and for a value in a line also the line number
        // counted from 1. A value too large and a value that is no number have different messages,
        // so 1e40 and infinity are separate cases.
        const QList<std::pair<QString, QString>> casos{
            {QStringLiteral("preco 1e40"), QStringLiteral("Preço (linha 1): o valor ultrapassa o máximo que se pode guardar.")},
            {QStringLiteral("preco inf"), QStringLiteral("Preço (linha 1): o valor não é um número válido.")},
            {QStringLiteral("preco nan"), QStringLiteral("Preço (linha 1): o valor não é um número válido.")},
            {QStringLiteral("quantidade 1e308"),
             QStringLiteral("Quantidade (linha 1): o valor ultrapassa o máximo que se pode guardar.")},
            {QStringLiteral("iva 1e6"), QStringLiteral("IVA (linha 1): a taxa de IVA 1e+06 não existe na tabela de IVA.")},
            {QStringLiteral("iva -100"), QStringLiteral("IVA (linha 1): a taxa de IVA -100 não existe na tabela de IVA.")},
            {QStringLiteral("desconto 150"),
             QStringLiteral("Desconto 1 (linha 1): a percentagem tem de estar entre 0 e 100.")},
            {QStringLiteral("data invalida"),
             QStringLiteral("Data: a data não é válida (tem de estar entre 1753 e 9998).")},
            {QStringLiteral("ano -50"), QStringLiteral("Data: a data não é válida (tem de estar entre 1753 e 9998).")},
            {QStringLiteral("9999-12-31"),
             QStringLiteral("Data: a data não é válida (tem de estar entre 1753 e 9998).")},
            {QStringLiteral("desconto global"), QStringLiteral("Desconto 1: a percentagem tem de estar entre 0 e 100.")},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const auto& [caso, texto] : casos)
                QTest::newRow(qPrintable(t + QLatin1Char('/') + caso)) << t << caso << texto;
    }
    // Puts one impossible value into an otherwise valid invoice, in its first line or in its
    // header, and expects the message for that field.
    void valoresImpossiveis()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(QString, texto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        std::vector<Movimentos::LinhaMovimento> linhas = tresLinhas();
        // A reference into the vector: linhas must not grow or shrink while l is in use.
        Movimentos::LinhaMovimento& l = linhas.front();
        Movimentos::DocumentoMovimento d;
        // The line cases change the cells here, before the lines are handed to preparaFactura. The
        // header cases come after that call, because it fills in the header and would overwrite
        // them.
        if (caso == QLatin1String("preco 1e40"))
            l.celulas[Movimentos::ColPreco] = 1e40;
        else if (caso == QLatin1String("preco inf"))
            l.celulas[Movimentos::ColPreco] = inf;
        else if (caso == QLatin1String("preco nan"))
            l.celulas[Movimentos::ColPreco] = nan;
        else if (caso == QLatin1String("quantidade 1e308"))
            l.celulas[Movimentos::ColQuantidade] = 1e308;
        else if (caso == QLatin1String("iva 1e6"))
            l.celulas[Movimentos::ColIva] = 1e6;
        else if (caso == QLatin1String("iva -100"))
            l.celulas[Movimentos::ColIva] = -100.0;
        else if (caso == QLatin1String("desconto 150"))
            l.celulas[Movimentos::ColDesconto1] = 150.0;
        preparaFactura(d, linhas);
        // 30 February gives a QDate that is not valid at all. The year -50 and 31 December 9999
        // are valid for Qt but lie outside the accepted years 1753 to 9998, so isValid alone would
        // let them through.
        if (caso == QLatin1String("data invalida"))
            d.cabecalho.dData = QDate(2010, 2, 30);
        else if (caso == QLatin1String("ano -50"))
            d.cabecalho.dData = QDate(-50, 1, 1);
        else if (caso == QLatin1String("9999-12-31"))
            d.cabecalho.dData = QDate(9999, 12, 31);
        else if (caso == QLatin1String("desconto global"))
            d.cabecalho.dblDesc1 = 101;
        const int antes = documentos(db);
        const int movimentos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));
        const auto r = Movimentos::gravaMovimento(db, d, contexto());
        // The message has to be a refusal made by the program before the value reaches a column,
        // not an error reported by the database.
        OVINTRA_RECUSA(r, texto);
        QCOMPARE(documentos(db), antes);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);
    }

    // The edges that let a save through: the day after the closing date, a total exactly at the
    // limit, a type that does not post with an unknown third party, a number with its series.
    void aceites_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"fecho", "plafond", "alterado", "naoPosta"})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(c))) << t << QString::fromLatin1(c);
    }
    // These cases are the near side of the limits in recusas, each one step away from a case
    // refused there. If a check becomes too strict by a day or a cent, this is where it shows.
    void aceites()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // A limit of 1000 for the two cases that test it; plafond adds a balance of 962.27, which
        // with the 37.73 of the invoice gives exactly 1000.00. Reaching the limit is allowed,
        // going over it is not.
        defineCliente(db, 1, caso == QLatin1String("plafond") || caso == QLatin1String("alterado") ? 1000 : 0);
        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        Movimentos::ContextoGravacao c = contexto();
        if (caso == QLatin1String("fecho"))
            QVERIFY(testsupport::defineDataFecho(db, kData.addDays(-1)));
        else if (caso == QLatin1String("plafond"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_TRG, MV_VAL) VALUES "
                                               "(1, 'CLI', 1, ?, 0, 962.27)"),
                            {kData});
        else if (caso == QLatin1String("alterado")) {
            // A stored document of 37.73 already in a balance of 999: its own total is taken out.
            OVINTRA_VERIFICA(Movimentos::gravaMovimento(db, d, c));
            // With the 37.73 already posted the balance is 999.00. Counting the document again
            // would give 1036.73 and a refusal; with its stored total taken out first, 961.27 plus
            // 37.73 stays at 999.00.
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_TRG, MV_VAL) VALUES "
                                               "(900, 'CLI', 1, ?, 0, 961.27)"),
                            {kData});
        } else if (caso == QLatin1String("naoPosta")) {
            // With DOC_MOVCCO at 0 nothing is posted, so the unknown customer 77 that is refused
            // in semTerceiro passes. The suffix in DOC_EXT is what makes the slash and letter in
            // 2010000001/A acceptable, while A12 is refused as a number.
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_MOVCCO = 0, DOC_EXT = '/A' WHERE DOC_COD = 1"));
            d.cabecalho.lCodTer = 77;
            d.cabecalho.sNumero = QStringLiteral("2010000001/A");
        }
        const auto r = Movimentos::gravaMovimento(db, d, c);
        OVINTRA_VERIFICA(r);
        // One header in each case, also for alterado, where the second save changes the document
        // stored by the first.
        QCOMPARE(documentos(db), 1);
        // Looking for code 1001 leaves out the movements inserted by hand above, which were given
        // no MV_CDL.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1001")),
                 caso == QLatin1String("naoPosta") ? 0 : 1);
    }

    // A failure at the header, the lines, the user columns, the posting or the settlement:
    // nothing is stored, the counter is untouched, and the document is as it came.
    void falhaInjectada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<bool>("liquida");
        // The third column names the table whose insert is made to fail. The value liquidacao is
        // no table: it stands for the second movement, which goes to vrelmov like the posting.
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/cabecalho"))) << t << QStringLiteral("vrelcabstk") << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/linhas"))) << t << QStringLiteral("vrellinstk") << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/contador"))) << t << QStringLiteral("vreldocnum") << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/lancamento"))) << t << QStringLiteral("vrelmov") << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/liquidacao"))) << t << QStringLiteral("liquidacao") << true;
        }
    }
    // The fault is put into the database itself, so the save runs its normal path up to the chosen
    // insert and fails there with the earlier rows already written.
    void falhaInjectada()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tabela);
        QFETCH(bool, liquida);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);
        // Posting and settlement are inserted into the same table, so a trigger that stops each
        // insert could not reach the settlement. The helper takes liquida to choose which of the
        // two fails.
        if (tabela == QLatin1String("liquidacao") || tabela == QLatin1String("vrelmov")) {
            OVINTRA_VERIFICA(testedocs::injectaFalhaMovimentos(db, liquida));
        } else if (Dialecto::tipoDe(db) == TipoBD::SQLite) {
            // RAISE(ABORT) makes the INSERT fail with this text. The table name is put in with arg
            // because an identifier cannot be a bound parameter; the values come from the data
            // rows above.
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                               "'falha injectada'); END").arg(tabela));
        } else {
            // MariaDB has no RAISE; SIGNAL with state 45000, the one meant for user-defined
            // errors, does the same job. The text is the same on both engines, so one check below
            // serves both.
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_%1 BEFORE INSERT ON %1 FOR EACH ROW SIGNAL SQLSTATE "
                                               "'45000' SET MESSAGE_TEXT = 'falha injectada'").arg(tabela));
        }
        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        d.cabecalho.bAutoLiquida = liquida;
        d.cabecalho.iCdlLiquidacao = 1;
        const auto r = Movimentos::gravaMovimento(db, d, contexto());
        QVERIFY(!r);
        // A failure is not a refusal: the program found nothing wrong with the document, the
        // database did not store it. Callers tell the two apart by recusado.
        QVERIFY(!r.recusado());
        QVERIFY2(r.texto().contains(QLatin1String("falha injectada")), qPrintable(r.texto()));
        QVERIFY(d.novo());
        // This is the number preparaFactura gave the document. The save puts the number it takes
        // into the document, so after a failure the original has to be there again.
        QCOMPARE(d.cabecalho.sNumero, QStringLiteral("2010000001"));
        QCOMPARE(documentos(db), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum")), 0);
    }
    // A save that meets another desk's row under its key (a line stored meanwhile under the
    // header key the save takes) or another desk's lock for the whole wait is told in the
    // program's Portuguese, with its kind kept, never in the engine's words; nothing is written.
    void falhaDeOutroPosto_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* caso : {"chave", "bloqueio"})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(caso))) << t << QString::fromLatin1(caso);
    }
    // The first save gives the tables a header, lines and a posting. The counts taken after it are
    // the state to which the failing save must return.
    void falhaDeOutroPosto()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);
        Movimentos::DocumentoMovimento primeira;
        preparaFactura(primeira);
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(db, primeira, contexto()));
        const int cabecalhos = documentos(db);
        const int linhas = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk"));
        const int movimentos = conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov"));

        Movimentos::ContextoGravacao c = contexto();
        // Only the lock case needs a second connection. It is declared out here so that it stays
        // open, holding its lock, until the save below has returned.
        std::optional<testsupport::OutraSecretaria> outra;
        if (caso == QLatin1String("chave")) {
            // A new header takes the highest key plus one. A line numbered 1 under that key, with
            // no header of its own, leaves the key looking free, and the save runs into it when it
            // writes its own first line.
            const qint64 seguinte = valor(db, QStringLiteral("SELECT MAX(CHAVE_CABECALHO) FROM vrelcabstk")).toLongLong() + 1;
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, TIPO_DOC_LS) VALUES (?, 1, 99)"),
                            {seguinte});
        } else {
            // Desk B holds the type's row (the whole file on SQLite) past the save's wait.
            outra.emplace(QStringLiteral("postoB"));
            QVERIFY2(outra->aberta(), qPrintable(outra->erro()));
            if (Dialecto::tipoDe(db) == TipoBD::SQLite) {
                // BEGIN IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would take none
                // until the first write, and the save would get through.
                OVINTRA_EXECUTA(outra->bd(), QStringLiteral("BEGIN IMMEDIATE"));
            } else {
                OVINTRA_EXECUTA(outra->bd(), QStringLiteral("START TRANSACTION"));
                // FOR UPDATE locks the rows it reads until the transaction ends. The save needs
                // the type's row to take a number, so it has to wait for this desk.
                OVINTRA_EXECUTA(outra->bd(), QStringLiteral("SELECT DOC_NUM FROM vreldocstk FOR UPDATE"));
            }
            // The lock is never released during the save, so the wait always runs out in full. A
            // tenth of a second keeps the test short.
            c.opcoes.esperaMaxima = std::chrono::milliseconds(100);
        }
        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        const auto r = Movimentos::gravaMovimento(db, d, c);
        // Released as soon as the save has returned and before the checks, so a check that fails
        // does not end the test with the lock still held.
        if (outra)
            OVINTRA_EXECUTA(outra->bd(), QStringLiteral("ROLLBACK"));
        QVERIFY(!r);
        QVERIFY2(!r.recusado(), qPrintable(r.texto()));
        // The kind of error must survive the change of text, because callers decide by it: a
        // duplicate key in one case, a conflict with another desk in the other.
        QVERIFY(caso == QLatin1String("chave") ? r.chaveDuplicada() : r.conflito());
        QVERIFY(!r.texto().isEmpty());
        OVINTRA_SEM_TEXTO_MOTOR(r.texto());
        // The same error also reaches the user through textoErroBD, so that text is checked for
        // words of the engine too.
        OVINTRA_SEM_TEXTO_MOTOR(ModBD::textoErroBD(r));
        QVERIFY(d.novo());
        QCOMPARE(documentos(db), cabecalhos);
        // In the key case the line inserted by hand belongs to the other desk and must still be
        // there; hence one more than before.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), linhas + (caso == QLatin1String("chave") ? 1 : 0));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), movimentos);
    }

    // The user-defined header columns are written in the same transaction once the header
    // exists, and emptied after the save; a column the table no longer has fails the whole save.
    void camposUtilizador_data() { testsupport::linhasTiposBD(); }
    // The same document is saved twice, first with a column that does not exist and then without
    // it, so the second save also shows that the first left it usable.
    void camposUtilizador()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineCliente(db);
        const TipoBD t = Dialecto::tipoDe(db);
        // Adds the column while the test runs, as a user-defined field is added to a company's
        // table; the SQL and the column type differ by engine and come from Dialecto.
        OVINTRA_EXECUTA(db, Dialecto::sqlAdicionaColuna(t, QStringLiteral("vrelcabstk"), QStringLiteral("xRef"),
                                                        Dialecto::tipoColunaUtilizador(t, 202, 50)));

        Movimentos::DocumentoMovimento d;
        preparaFactura(d);
        // xRef exists and xGone was never created. One good field beside the bad one shows that
        // the save does not keep the part that worked.
        d.camposUtilizador = {{QStringLiteral("xRef"), QStringLiteral("obra 7")}, {QStringLiteral("xGone"), 1}};
        auto r = Movimentos::gravaMovimento(db, d, contexto());
        QVERIFY(!r);
        QVERIFY(d.novo());
        // Both values are still in the document after the failure. Emptying the list before the
        // commit would lose what the user typed.
        QCOMPARE(d.camposUtilizador.size(), 2);
        QCOMPARE(documentos(db), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);

        // Takes out xGone, the last entry; xRef remains and goes into the second save.
        d.camposUtilizador.removeLast();
        r = Movimentos::gravaMovimento(db, d, contexto());
        OVINTRA_VERIFICA(r);
        // An empty list after success means a later save of this document does not write the same
        // values again.
        QVERIFY(d.camposUtilizador.isEmpty());
        QCOMPARE(valor(db, QStringLiteral("SELECT xRef FROM vrelcabstk")).toString(), QStringLiteral("obra 7"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstGravacaoMovimento)

} // namespace tst_gravacaomovimento
#include "tst_gravacaomovimento.moc"
