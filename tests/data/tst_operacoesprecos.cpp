// The company-wide price operations: the conversion to the euro, the price import from another
// company database file and the VAT rate replacement.
// OVINTRA_USES_MARIADB
#include "OperacoesPrecosTeste.h"
#include "data/artigos/ConversaoEuro.h"
#include "data/artigos/ImportacaoPrecos.h"
#include "data/artigos/SubstituicaoIva.h"
#include "data/Dialecto.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace tst_operacoesprecos {

using namespace precosteste;
using testsupport::conta;
using testsupport::valor;

namespace {

// The number in a Utilizador is what ties it to the CodUtil column of vrelperm: the tests refuse a
// user by inserting a permission row with 1 or 5. kAdmin has to pass even with such a row,
// kOperador has to be stopped by it, so changing either number means changing the SQL in those
// tests too.
const OperacoesPrecos::Utilizador kAdmin{1, QStringLiteral("ADMIN")};
const OperacoesPrecos::Utilizador kOperador{5, QStringLiteral("OPERA1")};

// Goes through the text of the value, so a column the driver hands over as text and one it hands
// over as a number are read alike. Null gives an empty text and so 0, which means this function
// cannot tell Null from 0; where the difference matters the tests ask isNull() instead.
double numero(const QVariant& v)
{
    return v.toString().toDouble();
}

// The escudo company of the conversion cases: articles, special prices, discount scales,
// third parties of the escudo (C 1, C 3 without movements), of no currency (C 2), of the dollar
// (F 1) and movements, one of them of a third party that does not exist.
bool empresaEscudos(QSqlDatabase db)
{
    // Most figures are built on the rate of 200.482 so that the results can be checked by hand:
    // 200482 gives 1000, 100241 gives 500, 400.964 gives 2 and 601.446 gives 3. The others are
    // there for rounding (1.00241 is half a cent) or for Null. Movements 1 and 5 belong to C 1, 2
    // to C 2 and 3 to F 1; 4 names X 9, which has no record. The chain stops at the first insert
    // that fails and returns false, which the callers check before they go on.
    return moedaEscudo(db)
        && artigo(db, QStringLiteral("A1"), 1000, 2000.964, 200482)
        && artigo(db, QStringLiteral("A2"), 1.00241, QVariant(), -1.00241)
        && artigo(db, QStringLiteral("A3"), -200.482, -2004.82, 0)
        && testsupport::executa(db, QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO) VALUES "
                                                   "('C', 1, 0, 'A1', 400.964), ('C', 1, 0, 'A2', 601.446), ('C', 1, 1, '', NULL)"))
        && testsupport::executa(db, QStringLiteral("INSERT INTO vrelesc (ESC_COD, ESC_TIPO, ESC_PERC) VALUES "
                                                   "('V1', 'V', 1000), ('P1', 'P', 10), ('V2', 'V', NULL)"))
        && terceiro(db, QStringLiteral("C"), 1, 2) && terceiro(db, QStringLiteral("C"), 2, 0)
        && terceiro(db, QStringLiteral("C"), 3, 2) && terceiro(db, QStringLiteral("F"), 1, 3)
        && movimento(db, 1, QStringLiteral("C"), 1, QStringLiteral("FT 1"), 200482, 100241)
        && movimento(db, 2, QStringLiteral("C"), 2, QStringLiteral("FT 2"), 2004.82)
        && movimento(db, 3, QStringLiteral("F"), 1, QStringLiteral("FC 3"), 110, 55.011)
        && movimento(db, 4, QStringLiteral("X"), 9, QStringLiteral("ND 4"), QVariant())
        && movimento(db, 5, QStringLiteral("C"), 1, QStringLiteral("NC 5"), -200.482);
}

// The three prices of an article (empty when there is no such article).
QList<double> precosDe(QSqlDatabase db, const QString& artigo)
{
    // A failed query and a missing article both give an empty list. A comparison with three
    // expected prices then fails visibly, where a list of zeros could pass for converted prices.
    auto q = testsupport::consulta(db, QStringLiteral("SELECT ART_PRC1, ART_PRC2, ART_PRC3 FROM vrelart WHERE ART_COD = ?"), {artigo});
    return q && q->next() ? QList<double>{numero(q->value(0)), numero(q->value(1)), numero(q->value(2))} : QList<double>{};
}

// The callers read the result with toInt(), where 1 is the euro, 2 the escudo, 3 the dollar and 0
// no currency, as empresaEscudos stores them.
QVariant moedaDe(QSqlDatabase db, const QString& tipo, int cod)
{
    return valor(db, QStringLiteral("SELECT CODMOEDATER FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"), {tipo, cod});
}

// The report line for a movement that has no rate of its own and is divided by the escudo's
// instead. The text has to match the converter's letter for letter, as the tests compare whole
// lines. The refusal checked in escudoEPermissao begins with the same words but without the arrow,
// and goes on differently.
QString escudoAssumido(const QString& doc)
{
    return QStringLiteral("->Não existe cliente, moeda ou câmbio para o movimento ") + doc
         + QStringLiteral(". A moeda 'Escudo' foi assumida.");
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. The tests that need a company create their own EmpresaTeste inside the
// function, so one row's conversion cannot reach the next. The usual pattern is to prepare the
// data, take a snapshot with retrato, run the operation, then compare the outcome it returns and
// the tables themselves, since a count in the outcome alone would not show what was written.
class TstOperacoesPrecos : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, including one that failed,
    // so shared connections do not pile up from row to row.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // ---- Conversion to the euro --------------------------------------------------------------

    void arredondamento_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("cambio");
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("esperado");
        // 1000 / 200.482 is 4.98798, which two decimals turn into 4.99. The row with four decimals
        // below starts from the same division and keeps 4.988.
        QTest::newRow("escalão de 1000") << 1000.0 << 200.482 << 2 << 4.99;
        QTest::newRow("negativo exacto") << -200.482 << 200.482 << 2 << -1.0;
        // 1.00241 / 200.482 is exactly half a cent, 0.005, and goes up to 0.01. The next row has
        // the same amount with a minus sign: -0.005 also goes up, towards zero, and gives 0 and
        // not -0.01. Halves therefore round towards the larger number, not away from zero, and a
        // plain qRound-like or std::round step on the cents would break the negative row.
        QTest::newRow("meio para cima") << 1.00241 << 200.482 << 2 << 0.01;
        QTest::newRow("meio negativo para cima") << -1.00241 << 200.482 << 2 << 0.0;
        QTest::newRow("quatro casas") << 1000.0 << 200.482 << 4 << 4.988;
        // The number of decimals may be 0, and then the amount is rounded to whole units: 2004.82
        // / 200.482 is 10.
        QTest::newRow("euro a zero casas") << 2004.82 << 200.482 << 0 << 10.0;
    }
    void arredondamento()
    {
        QFETCH(double, valor);
        QFETCH(double, cambio);
        QFETCH(int, casas);
        QFETCH(double, esperado);
        QCOMPARE(ConversaoEuro::converte(valor, cambio, casas), esperado);
    }

    void conversaoCompleta_data() { testsupport::linhasTiposBD(); }
    void conversaoCompleta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(empresaEscudos(db));

        // Both start at -1, a value no progress report should give, so that a callback that is
        // never called is caught by the comparisons after the run.
        qint64 ultima = -1, total = -1;
        // The empty options stand for the full run: articles, current accounts and third parties,
        // of every currency. The outcome checked below shows all three steps done.
        const ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, {}, kAdmin, [&](qint64 f, qint64 t) {
            // Progress may repeat a figure but must not go back. A QVERIFY that fails in here
            // leaves only the lambda: the test is marked as failed, yet the conversion carries on
            // to its end.
            QVERIFY(f >= ultima);
            ultima = f;
            total = t;
        });
        OVINTRA_VERIFICA(r);
        // 3 articles, 2 special prices, 1 value scale, 5 movements.
        QCOMPARE(total, qint64(11));
        // The last report has to reach the total, or a progress bar would stop short of its end.
        QCOMPARE(ultima, total);
        QCOMPARE(r.artigos, 3);
        QCOMPARE(r.precosEspeciais, 2);
        QCOMPARE(r.escaloes, 1);
        QCOMPARE(r.movimentos, 5);
        // The four third parties are counted in the outcome but are not part of the total of 11
        // above, which is 3 + 2 + 1 + 5.
        QCOMPARE(r.terceiros, 4);
        QVERIFY(r.moedaActivaMudou);
        QVERIFY(r.avisos.isEmpty());

        // A1 holds 1000, 2000.964 and 200482, which give 4.99, 9.98 and 1000. In A2 the Null
        // second price is written as 0 and reported, while the third, -1.00241, becomes 0 by
        // rounding and is not reported. The report compared further down holds one line about A2
        // for that reason.
        QCOMPARE(precosDe(db, QStringLiteral("A1")), (QList<double>{4.99, 9.98, 1000}));
        QCOMPARE(precosDe(db, QStringLiteral("A2")), (QList<double>{0.01, 0, 0}));
        QCOMPARE(precosDe(db, QStringLiteral("A3")), (QList<double>{-1, -10, 0}));
        // Two special prices of one third party keep their own values; a Null one stays Null.
        QCOMPARE(numero(valor(db, QStringLiteral("SELECT DTE_PRECO FROM vreldte WHERE DTE_ART = 'A1'"))), 2.0);
        QCOMPARE(numero(valor(db, QStringLiteral("SELECT DTE_PRECO FROM vreldte WHERE DTE_ART = 'A2'"))), 3.0);
        QVERIFY(valor(db, QStringLiteral("SELECT DTE_PRECO FROM vreldte WHERE DTE_FAM = 1")).isNull());
        // Scale V1 holds an amount, so its 1000 is divided and gives 4.99. P1 holds a percentage,
        // which does not depend on the currency: its 10 must stay 10, and r.escaloes counts one
        // scale.
        QCOMPARE(numero(valor(db, QStringLiteral("SELECT ESC_PERC FROM vrelesc WHERE ESC_COD = 'V1'"))), 4.99);
        QCOMPARE(numero(valor(db, QStringLiteral("SELECT ESC_PERC FROM vrelesc WHERE ESC_COD = 'P1'"))), 10.0);
        // A scale of the amount type without a figure stays Null; unlike an article's price it is
        // neither written as 0 nor reported.
        QVERIFY(valor(db, QStringLiteral("SELECT ESC_PERC FROM vrelesc WHERE ESC_COD = 'V2'")).isNull());
        // The active currency has moved from 2 to 1, the euro. Later runs rely on this to leave
        // the articles out, so it has to be written together with the prices.
        QCOMPARE(valor(db, QStringLiteral("SELECT EURO_ACT FROM vrelmda")).toInt(), 1);

        // Gives the amount and the open amount of one movement, Null read as 0, or an empty list
        // when the row cannot be read.
        auto mov = [&](int nr) {
            auto q = testsupport::consulta(db, QStringLiteral("SELECT MV_VAL, MV_VALI_AB FROM vrelmov WHERE MV_NR = ?"), {nr});
            return q && q->next() ? QList<double>{numero(q->value(0)), numero(q->value(1))} : QList<double>{};
        };
        QCOMPARE(mov(1), (QList<double>{1000, 500}));    // escudo
        QCOMPARE(mov(2), (QList<double>{10, 0}));        // no currency: the escudo's rate
        // The third party's own rate is used, not the active currency's: 110 gives 100 and 55.011
        // gives 50.01, as division by 1.1 does. With the escudo's 200.482 the first would be 0.55.
        QCOMPARE(mov(3), (QList<double>{100, 50.01}));   // dollar
        QCOMPARE(mov(4), (QList<double>{0, 0}));         // no amount, no third party
        QCOMPARE(mov(5), (QList<double>{-1, 0}));
        for (const auto& [t, c] : {std::pair{QStringLiteral("C"), 1}, {QStringLiteral("C"), 2}, {QStringLiteral("C"), 3},
                                   {QStringLiteral("F"), 1}})
            QCOMPARE(moedaDe(db, t, c).toInt(), 1);

        // The whole list is compared, so the order counts as well: articles first, then the
        // movements by number, and for ND 4 the assumed escudo before the invalid amount. X 9 does
        // not exist, so that movement takes the escudo's rate just as FT 2 does, whose third party
        // exists but has no currency.
        QCOMPARE(r.linhas, (QStringList{
                               QStringLiteral("O preço 2 do artigo A2 não é válido. '0' foi assumido."),
                               escudoAssumido(QStringLiteral("FT 2")),
                               escudoAssumido(QStringLiteral("ND 4")),
                               QStringLiteral("->O movimento ND 4 não possui um valor pago válido. '0' foi assumido."),
                           }));
    }

    // A stored value that is no finite number (SQLite keeps an infinity a REAL column was given)
    // is not converted by: a price is reported and written as 0, the active currency's infinite
    // rate refuses the run, which would otherwise divide by nothing and leave the prices in
    // escudos while recording them converted.
    void valoresNaoFinitos()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(empresaEscudos(db));
        // 1e999 is beyond the range of a double, and SQLite reads such a literal as infinity. The
        // check after it makes sure that the column really holds an infinity, without which the
        // rest of the test would prove nothing.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_PRC1 = 1e999 WHERE ART_COD = 'A1'"));
        QVERIFY(std::isinf(valor(db, QStringLiteral("SELECT ART_PRC1 FROM vrelart WHERE ART_COD = 'A1'")).toDouble()));
        const ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, {}, kAdmin);
        OVINTRA_VERIFICA(r);
        QVERIFY2(r.linhas.contains(QStringLiteral("O preço 1 do artigo A1 não é válido. '0' foi assumido.")),
                 qPrintable(r.linhas.join(QLatin1Char('\n'))));
        // Only the infinite price becomes 0. The other two prices of the same article are
        // converted as usual, so one bad value does not cost the whole row.
        QCOMPARE(precosDe(db, QStringLiteral("A1")), (QList<double>{0, 9.98, 1000}));
    }
    void cambioNaoFinito()
    {
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(empresaEscudos(db));
        // Currency 2 is the active one. An amount divided by an infinite rate would be 0, so the
        // run has to stop before it touches a price. The message is the one for a missing rate,
        // the same that a Null rate gets in recusas, and not the one about a rate of 0.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1e999 WHERE MOEDAS_COD = 2"));
        const QStringList antes = retrato(db);
        const ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, {}, kAdmin);
        OVINTRA_RECUSA(r, QStringLiteral("Não existe câmbio definido para a moeda actual!"));
        QCOMPARE(retrato(db), antes);
    }

    // Which third parties "Da moeda:" converts, and the three boxes.
    void seleccao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("moeda");
        QTest::addColumn<bool>("artigos");
        QTest::addColumn<bool>("contas");
        QTest::addColumn<bool>("terceiros");
        QTest::addColumn<QList<int>>("movimentosConvertidos");
        QTest::addColumn<QStringList>("comEuro");   // third parties whose currency became the euro
        QTest::addColumn<QStringList>("linhas");
        for (const QString& tipo : testsupport::tiposBD()) {
            // Starts a row with the database type already filled in, so what follows in each call
            // begins at the second column. The type is also part of the row's name, which keeps
            // names apart when the same case runs on several databases.
            auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + QLatin1String(nome))) << tipo; };
            // Only C 2 has no currency, so its movement FT 2 is the one converted. ND 4 is not
            // taken along: its third party does not exist, which is not the same as existing
            // without a currency, and only a run over all currencies reaches it.
            linha("nenhuma") << ConversaoEuro::kNenhuma << false << true << true << QList<int>{2} << QStringList{QStringLiteral("C2")}
                             << QStringList{escudoAssumido(QStringLiteral("FT 2"))};
            // C 1 and C 3 are the third parties of the escudo. Movements 1 and 5 are both of C 1;
            // C 3 has none and changes currency straight away. Nothing is reported, as both
            // movements have a rate of their own.
            linha("escudo") << 2 << false << true << true << QList<int>{1, 5} << QStringList{QStringLiteral("C1"), QStringLiteral("C3")}
                            << QStringList{};
            // Without the movements, only the third parties that have none get the euro.
            linha("escudo sem contas correntes")
                << 2 << false << false << true << QList<int>{} << QStringList{QStringLiteral("C3")}
                << QStringList{QStringLiteral("->O terceiro C 1 tem movimentos que não foram convertidos. A sua moeda não foi alterada.")};
            // With the three boxes off the run still succeeds, with empty counts and an empty
            // report, and the end of the test checks that the tables did not change at all.
            linha("nenhuma caixa") << ConversaoEuro::kTodas << false << false << false << QList<int>{} << QStringList{} << QStringList{};
        }
    }
    void seleccao()
    {
        QFETCH(QString, tipo);
        QFETCH(int, moeda);
        QFETCH(bool, artigos);
        QFETCH(bool, contas);
        QFETCH(bool, terceiros);
        QFETCH(QList<int>, movimentosConvertidos);
        QFETCH(QStringList, comEuro);
        QFETCH(QStringList, linhas);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(empresaEscudos(db));
        const QStringList antes = retrato(db);

        ConversaoEuro::Opcoes o;
        o.moeda = moeda;
        o.artigos = artigos;
        o.contasCorrentes = contas;
        o.terceiros = terceiros;
        const ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, o, kAdmin);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.linhas, linhas);
        // The articles box is off in every row, so the active currency must stay 2 and the first
        // price of A1 must stay 1000. The active currency changes with the articles, not with the
        // movements or the third parties.
        QCOMPARE(r.moedaActivaMudou, false);
        QCOMPARE(valor(db, QStringLiteral("SELECT EURO_ACT FROM vrelmda")).toInt(), 2);
        QCOMPARE(numero(valor(db, QStringLiteral("SELECT ART_PRC1 FROM vrelart WHERE ART_COD = 'A1'"))), 1000.0);
        QCOMPARE(r.movimentos, movimentosConvertidos.size());
        // The amounts as empresaEscudos stores them, by movement number, so number nr is at
        // position nr - 1. Movement 4 was stored without an amount and has only a 0 as placeholder
        // here, which is why the loop leaves it out.
        const QList<double> originais{200482, 2004.82, 110, 0, -200.482};
        for (int nr = 1; nr <= 5; ++nr) {
            const QVariant v = valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_NR = ?"), {nr});
            if (!movimentosConvertidos.contains(nr) && nr != 4)
                QCOMPARE(numero(v), originais.at(nr - 1));
        }
        for (const auto& [t, c] : {std::pair{QStringLiteral("C"), 1}, {QStringLiteral("C"), 2}, {QStringLiteral("C"), 3},
                                   {QStringLiteral("F"), 1}}) {
            // Compared both ways: the third parties listed must have the euro and the others must
            // not, so a selection that takes too many fails as surely as one that takes too few.
            const bool euro = comEuro.contains(t + QString::number(c));
            QVERIFY2((moedaDe(db, t, c).toInt() == 1) == euro, qPrintable(t + QString::number(c)));
        }
        if (!artigos && !contas && !terceiros)
            QCOMPARE(retrato(db), antes);
    }

    // Runs refused before anything is written, with their message and title.
    void recusas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("preparacao");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        const QString abortada = QStringLiteral("conversão abortada");
        for (const QString& tipo : testsupport::tiposBD()) {
            auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + QLatin1String(nome))) << tipo; };
            // A rate of 0, a Null rate and a currency whose row is gone are three different
            // refusals with three messages, each telling the user what to put right. They must not
            // be merged into one check that reads Null or a missing row as 0.
            linha("câmbio actual 0") << QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 0 WHERE MOEDAS_COD = 2") << true
                                     << QStringLiteral("O câmbio da moeda actual tem de ser maior que 0!\n"
                                                       "Por favor faça-o em Ficheiros/Tabelas/Moedas.")
                                     << abortada;
            linha("câmbio actual nulo") << QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = NULL WHERE MOEDAS_COD = 2") << true
                                        << QStringLiteral("Não existe câmbio definido para a moeda actual!") << abortada;
            linha("moeda actual apagada") << QStringLiteral("DELETE FROM vrelmoe WHERE MOEDAS_COD = 2") << true
                                          << QStringLiteral("A moeda actual já não existe!\nSe está em rede, verifique se algum "
                                                            "outro utilizador apagou a moeda actual.")
                                          << abortada;
            linha("sem moedas") << QStringLiteral("DELETE FROM vrelmda") << true
                                << QStringLiteral("As moedas ainda não estão configuradas!\n"
                                                  "Configure as moedas em Ficheiros/Tabelas/Moedas.")
                                << abortada;
            // EURO_MDA holds the code of the currency that is the euro, and 0 means that none has
            // been chosen. The run needs it for the code it gives the third parties and the active
            // currency.
            linha("sem euro") << QStringLiteral("UPDATE vrelmda SET EURO_MDA = 0") << true
                              << QStringLiteral("Ainda não definiu a moeda 'Euro'!\nPor favor faça-o em Ficheiros/Tabelas/Moedas.")
                              << abortada;
            // Currency 3 is not the active one and only F 1 uses it, yet a rate of 0 there stops
            // the whole run at the start. Were it found only at movement 3, other amounts could
            // already have been divided. The message names the currency, so the user knows which
            // one to correct.
            linha("câmbio de terceiro 0") << QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 0 WHERE MOEDAS_COD = 3") << true
                                          << QStringLiteral("O câmbio da moeda 'USD' tem de ser maior que 0!\n"
                                                            "Por favor faça-o em Ficheiros/Tabelas/Moedas.")
                                          << abortada;
            // The one row that runs as kOperador, whose number 5 is the CodUtil inserted here. The
            // 1 stands in PermA and refuses the change. The title differs as well: a missing
            // permission is announced as access denied and not as an aborted conversion.
            linha("sem permissão") << QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                                     "VALUES (5, 0, 3, 0, 1, 0)")
                                   << false << QStringLiteral("Você não tem permissão para alterar artigos!")
                                   << QStringLiteral("Acesso negado");
        }
    }
    void recusas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, preparacao);
        QFETCH(bool, admin);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(empresaEscudos(db));
        // The preparation comes before the snapshot, so the snapshot already holds the changed
        // rate or the deleted row and the last comparison sees only what the conversion itself
        // wrote.
        OVINTRA_EXECUTA(db, preparacao);
        const QStringList antes = retrato(db);
        const ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, {}, admin ? kAdmin : kOperador);
        OVINTRA_RECUSA(r, mensagem);
        // recusa is read here only after the line above has confirmed that the outcome is a
        // refusal; the order of these checks matters.
        QCOMPARE(r.recusa->titulo, titulo);
        QCOMPARE(r.recusa->icone, Prompt::Icone::Exclamacao);
        QCOMPARE(retrato(db), antes);
    }

    // A movement without a rate of its own needs the escudo's: without it the run is refused
    // and nothing stays converted; the administrator passes the permission a row refuses.
    void escudoEPermissao_data() { testsupport::linhasTiposBD(); }
    void escudoEPermissao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(empresaEscudos(db));
        // No currency has the code 7, so the escudo that stands in for a missing rate cannot be
        // found. FT 2, of a third party without currency, is the first movement that needs it, and
        // the message names it.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelmda SET EURO_ESC = 7"));
        const QStringList antes = retrato(db);
        ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, {}, kAdmin);
        QVERIFY(!r);
        QCOMPARE(r.mensagem, QStringLiteral("Não existe cliente, moeda ou câmbio para o movimento FT 2, e a moeda 'Escudo' não "
                                            "tem câmbio válido.\nPor favor faça-o em Ficheiros/Tabelas/Moedas."));
        // The refusal concerns a movement, but the snapshot has to match in full: prices,
        // discounts and settings handled in the same run must not stay converted either.
        QCOMPARE(retrato(db), antes);

        // Only the escudo's movements: the missing escudo is a warning, and the run goes on.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (1, 0, 3, 0, 1, 0)"));
        ConversaoEuro::Opcoes o;
        o.moeda = 2;
        r = ConversaoEuro::converte(db, o, kAdmin);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.avisos, (QStringList{QStringLiteral("A moeda 'Escudo' já não existe!\nSe está em rede, verifique se algum "
                                                       "outro utilizador apagou a moeda 'Escudo'.")}));
        QCOMPARE(r.movimentos, 2);
        // Converted once: a second run leaves every step out and divides nothing again.
        r = ConversaoEuro::converte(db, o, kAdmin);
        OVINTRA_VERIFICA(r);
        // One line for each of the three steps left out. The sum of the counters being 0 shows
        // that none of them did any work, and the two comparisons that follow show that no amount
        // was divided a second time: 1000 would have become 4.99.
        QCOMPARE(r.linhas.size(), 3);
        QCOMPARE(r.artigos + r.movimentos + r.terceiros, 0);
        QCOMPARE(numero(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_NR = 1"))), 1000.0);
        QCOMPARE(precosDe(db, QStringLiteral("A1")), (QList<double>{4.99, 9.98, 1000}));
    }

    // The steps run one at a time, in any order and in parts: each runs once, and what is left
    // still runs.
    void passos_data() { testsupport::linhasTiposBD(); }
    void passos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        const QString movimentosFeitos = QStringLiteral("->Os movimentos das contas correntes destes terceiros já foram "
                                                        "convertidos. Não serão convertidos de novo.");
        // Builds the options for a run of chosen steps, for all currencies unless one is given, so
        // that the sequence below can be read as a list of runs.
        const auto so = [](bool artigos, bool contas, bool terceiros, int moeda = ConversaoEuro::kTodas) {
            ConversaoEuro::Opcoes o;
            o.artigos = artigos;
            o.contasCorrentes = contas;
            o.terceiros = terceiros;
            o.moeda = moeda;
            return o;
        };
        // Read in order of number, so the positions of the list are movements 1 to 5 and can be
        // compared as a whole. A failed query gives an empty list, which matches none of the
        // expected ones.
        const auto valores = [](QSqlDatabase db) {
            QList<double> r;
            auto q = testsupport::consulta(db, QStringLiteral("SELECT MV_VAL FROM vrelmov ORDER BY MV_NR"));
            while (q && q->next())
                r << numero(q->value(0));
            return r;
        };
        {
            // Articles first, the movements later, then the movements again, then the third parties.
            testsupport::EmpresaTeste empresa(tipo);
            QVERIFY(empresa.aberta());
            QSqlDatabase db = empresa.bd();
            QVERIFY(empresaEscudos(db));
            ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, so(true, false, false), kAdmin);
            OVINTRA_VERIFICA(r);
            QCOMPARE(r.artigos, 3);
            QCOMPARE(valor(db, QStringLiteral("SELECT EURO_ACT FROM vrelmda")).toInt(), 1);
            // The articles are asked for again, together with the movements. The active currency
            // is already the euro, so the first step is left out with a message, but that must not
            // stop the second: the movements are converted by their third parties' rates and do
            // not depend on the active currency.
            r = ConversaoEuro::converte(db, so(true, true, false), kAdmin);
            OVINTRA_VERIFICA(r);
            QCOMPARE(r.linhas.first(), QStringLiteral("->A moeda 'Actual' é igual à moeda 'Euro'. Os artigos e descontos "
                                                      "não serão convertidos."));
            QCOMPARE(r.artigos, 0);
            QCOMPARE(r.movimentos, 5);
            QCOMPARE(precosDe(db, QStringLiteral("A1")), (QList<double>{4.99, 9.98, 1000}));
            QCOMPARE(valores(db), (QList<double>{1000, 10, 100, 0, -1}));
            // All five movements are done, so the run succeeds, says so in one line and leaves the
            // amounts alone. Being already converted is treated as a notice, not as an error.
            r = ConversaoEuro::converte(db, so(false, true, false), kAdmin);
            OVINTRA_VERIFICA(r);
            QCOMPARE(r.linhas, QStringList{movimentosFeitos});
            QCOMPARE(r.movimentos, 0);
            QCOMPARE(valores(db), (QList<double>{1000, 10, 100, 0, -1}));
            // Their movements converted, the third parties that have some get the euro too.
            r = ConversaoEuro::converte(db, so(false, false, true), kAdmin);
            OVINTRA_VERIFICA(r);
            QVERIFY(r.linhas.isEmpty());
            // All four change now. Compare the row without the current accounts in seleccao, where
            // C 1 kept its currency because its movements were still in escudos.
            QCOMPARE(r.terceiros, 4);
            r = ConversaoEuro::converte(db, so(true, true, true), kAdmin);
            OVINTRA_VERIFICA(r);
            QCOMPARE(r.linhas.size(), 3);
            QCOMPARE(r.artigos + r.movimentos + r.terceiros, 0);
        }
        {
            // The movements of one currency, then of all: only the others are converted.
            testsupport::EmpresaTeste empresa(tipo);
            QVERIFY(empresa.aberta());
            QSqlDatabase db = empresa.bd();
            QVERIFY(empresaEscudos(db));
            ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, so(false, true, false, 2), kAdmin);
            OVINTRA_VERIFICA(r);
            QCOMPARE(r.movimentos, 2);
            // Movements 1 and 5 are converted, while 2 and 3 keep 2004.82 and 110. The 0 in fourth
            // place is the movement stored without an amount, read as 0 by numero. The accounts
            // now hold both currencies at once, so what is done has to be remembered more finely
            // than by one mark for the whole table.
            QCOMPARE(valores(db), (QList<double>{1000, 2004.82, 110, 0, -1}));
            r = ConversaoEuro::converte(db, so(false, true, false, 2), kAdmin);
            QCOMPARE(r.linhas, QStringList{movimentosFeitos});
            // The third parties of the escudo with movements may now take the euro.
            r = ConversaoEuro::converte(db, so(false, false, true), kAdmin);
            OVINTRA_VERIFICA(r);
            // C 2 and F 1 still have FT 2 and FC 3 unconverted. Giving them the euro now would
            // lose the rate those amounts need, as the rate is found through the third party's
            // currency: the 110 of F 1 would no longer be divided by the dollar's.
            QCOMPARE(r.linhas, (QStringList{QStringLiteral("->O terceiro C 2 tem movimentos que não foram convertidos. "
                                                           "A sua moeda não foi alterada."),
                                            QStringLiteral("->O terceiro F 1 tem movimentos que não foram convertidos. "
                                                           "A sua moeda não foi alterada.")}));
            QCOMPARE(moedaDe(db, QStringLiteral("C"), 1).toInt(), 1);
            QCOMPARE(moedaDe(db, QStringLiteral("C"), 2).toInt(), 0);
            r = ConversaoEuro::converte(db, so(false, true, true), kAdmin);
            OVINTRA_VERIFICA(r);
            // The three left are 2, 3 and 4. Movements 1 and 5 are not counted again, although C 1
            // has changed currency since they were converted, so the later change of a third party
            // does not make its movements look undone.
            QCOMPARE(r.movimentos, 3);
            QCOMPARE(valores(db), (QList<double>{1000, 10, 100, 0, -1}));
            QCOMPARE(moedaDe(db, QStringLiteral("F"), 1).toInt(), 1);
            r = ConversaoEuro::converte(db, so(false, true, false, ConversaoEuro::kNenhuma), kAdmin);
            QCOMPARE(r.linhas, QStringList{movimentosFeitos});
            QCOMPARE(valores(db), (QList<double>{1000, 10, 100, 0, -1}));
        }
    }

    // A statement that the database refuses halfway through the movements: every price,
    // movement and setting stays as it was.
    void falhaAMeio_data() { testsupport::linhasTiposBD(); }
    void falhaAMeio()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(empresaEscudos(db));
        // The two databases need different triggers for the same failure: SQLite puts the
        // condition in WHEN and aborts with RAISE, MariaDB wants FOR EACH ROW with the condition
        // inside and raises the error with SIGNAL. Both refuse only movement 4, so other rows can
        // be updated before the error comes.
        if (Dialecto::tipoDe(db) == TipoBD::SQLite)
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_injectada BEFORE UPDATE ON vrelmov WHEN OLD.MV_NR = 4 "
                                               "BEGIN SELECT RAISE(ABORT, 'falha injectada'); END"));
        else
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_injectada BEFORE UPDATE ON vrelmov FOR EACH ROW BEGIN "
                                               "IF OLD.MV_NR = 4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injectada'; "
                                               "END IF; END"));
        // Taken once the trigger exists and before the run, so a difference afterwards can come
        // only from changes that were not undone.
        const QStringList antes = retrato(db);
        const ConversaoEuro::Desfecho r = ConversaoEuro::converte(db, {}, kAdmin);
        QVERIFY(!r);
        // An error from the database is a failure and not a refusal: the outcome is false in both
        // cases, but recusado() tells them apart. The message keeps the database's own words, and
        // textoFalha puts the error prefix before them.
        QVERIFY(!r.recusado());
        QVERIFY2(r.mensagem.contains(QStringLiteral("falha injectada")), qPrintable(r.mensagem));
        QVERIFY(OperacoesPrecos::textoFalha(r).startsWith(QStringLiteral("Erro # ")));
        QCOMPARE(retrato(db), antes);
    }

    // ---- Price import ------------------------------------------------------------------------

    void precoComMargem_data()
    {
        QTest::addColumn<double>("preco");
        QTest::addColumn<double>("margem");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<double>("esperado");
        // The margin is a share of the selling price, not an addition to the cost: 8 / (1 - 0.20)
        // is 10, where adding 20% to 8 would give 9.60. In the same way 7.5 / 0.75 is 10, and 1 /
        // 0.005 is 200 at a margin of 99.5.
        QTest::newRow("20% sobre 8") << 8.0 << 20.0 << true << 10.0;
        QTest::newRow("25% sobre 7,5") << 7.5 << 25.0 << true << 10.0;
        QTest::newRow("0% copia arredondado") << 8.004 << 0.0 << true << 8.0;
        QTest::newRow("quase 100%") << 1.0 << 99.5 << true << 200.0;
        // At 100 the divisor would be 0, so the valid range includes 0 and leaves 100 out. The
        // price is computed in the test only for a valid margin.
        QTest::newRow("100% recusada") << 1.0 << 100.0 << false << 0.0;
        QTest::newRow("negativa recusada") << 1.0 << -1.0 << false << 0.0;
    }
    void precoComMargem()
    {
        QFETCH(double, preco);
        QFETCH(double, margem);
        QFETCH(bool, valida);
        QFETCH(double, esperado);
        QCOMPARE(ImportacaoPrecos::margemValida(margem), valida);
        if (valida)
            QCOMPARE(ImportacaoPrecos::precoComMargem(preco, margem), esperado);
    }

    void importacao_data() { testsupport::linhasTiposBD(); }
    void importacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(artigo(db, QStringLiteral("I1"), 1, 2, 3, 5));
        QVERIFY(artigo(db, QStringLiteral("I2"), 1, 2, 3, 5));
        QVERIFY(artigo(db, QStringLiteral("I3"), 1, 2, 3, 5));
        QVERIFY(artigo(db, QStringLiteral("I4"), 1, 2, 3, 6));
        QVERIFY(artigo(db, QStringLiteral("I0"), 1, 2, 3, 0));
        QTemporaryDir dir;
        const QString ficheiro = dir.filePath(QStringLiteral("outra.db"));
        // The first figure after the code is the family in the other file, and it is set against
        // the family here on purpose. I1 is in 9 there and 5 here and must be imported; I4 is in 5
        // there and 6 here and must not. The family asked for is therefore looked up in this
        // company. I2 is absent from the file, and I3 has no first price.
        QVERIFY(ficheiroExterno(ficheiro, {{QStringLiteral("I1"), 9, 8, 7.5},
                                           {QStringLiteral("I3"), 5, QVariant(), 4},
                                           {QStringLiteral("I4"), 5, 100, 100},
                                           {QStringLiteral("I0"), 5, 50, 60}}));

        // Every import in this test reads through this one connection, so base has to stay alive
        // until the last of them.
        auto base = ImportacaoPrecos::BaseExterna::abre(ficheiro);
        OVINTRA_VERIFICA(base);
        qint64 feitas = 0, total = 0;
        const ImportacaoPrecos::Desfecho r = ImportacaoPrecos::importa(db, (*base)->bd(), 5, 20, kAdmin, [&](qint64 f, qint64 t) {
            feitas = f;
            total = t;
        });
        OVINTRA_VERIFICA(r);
        // The total counts the articles of family 5 in this company, I1, I2 and I3, including I2,
        // which the file does not have. Two of them change.
        QCOMPARE(total, qint64(3));
        QCOMPARE(feitas, qint64(3));
        QCOMPARE(r.alterados, 2);
        QCOMPARE(r.artigos.size(), 3);
        QCOMPARE(r.artigos[0].codigo, QStringLiteral("I1"));
        QCOMPARE(r.artigos[0].nome, QStringLiteral("Artigo I1"));
        // With a margin of 20, the file's 8 gives 8 / 0.8 = 10 and its 7.5 gives 9.375, rounded to
        // 9.38. precoCompra keeps the file's first price as it was before the margin.
        QCOMPARE(r.artigos[0].precoCompra, std::optional<double>(8));
        QCOMPARE(r.artigos[0].preco1, std::optional<double>(10));
        QCOMPARE(r.artigos[0].preco2, std::optional<double>(9.38));
        // I2 appears in the list without any price, so the user sees that it was looked for and
        // not found.
        QVERIFY(!r.artigos[1].precoCompra && !r.artigos[1].preco1 && !r.artigos[1].preco2);
        QVERIFY(!r.artigos[2].precoCompra && !r.artigos[2].preco1);
        // An empty first price does not hold back the second: 4 / 0.8 is 5 and is written, while
        // price 1 keeps its old value and is reported. Here an empty price means no change, unlike
        // in the conversion to the euro, where it is written as 0.
        QCOMPARE(r.artigos[2].preco2, std::optional<double>(5));
        QCOMPARE(r.linhas, (QStringList{QStringLiteral("O preço 1 do artigo I3 está vazio na base de dados escolhida. "
                                                       "O preço não foi alterado.")}));

        // The third price is 3 in each of these articles before and after, as the import writes
        // only the first two.
        QCOMPARE(precosDe(db, QStringLiteral("I1")), (QList<double>{10, 9.38, 3}));
        QCOMPARE(precosDe(db, QStringLiteral("I2")), (QList<double>{1, 2, 3}));   // not in the other file
        QCOMPARE(precosDe(db, QStringLiteral("I3")), (QList<double>{1, 5, 3}));   // its empty first price kept
        QCOMPARE(precosDe(db, QStringLiteral("I4")), (QList<double>{1, 2, 3}));   // another family here

        // Family 0 is the articles without a family, not every article.
        const ImportacaoPrecos::Desfecho zero = ImportacaoPrecos::importa(db, (*base)->bd(), 0, 0, kAdmin);
        OVINTRA_VERIFICA(zero);
        QCOMPARE(zero.artigos.size(), 1);
        // With a margin of 0 the prices are copied as they stand, 50 and 60.
        QCOMPARE(precosDe(db, QStringLiteral("I0")), (QList<double>{50, 60, 3}));

        // The other file is read-only: a write through its connection is refused.
        QSqlQuery escrita((*base)->bd());
        QVERIFY(!escrita.exec(QStringLiteral("UPDATE vrelart SET ART_PRC1 = 0")));

        // A margin of 100 and a user without the permission write nothing.
        ImportacaoPrecos::Desfecho recusa = ImportacaoPrecos::importa(db, (*base)->bd(), 5, 100, kAdmin);
        QVERIFY(!recusa);
        QCOMPARE(recusa.mensagem, QStringLiteral("A margem tem de ser maior ou igual a 0 e menor que 100!"));
        // Inserted only now, so the imports above are not affected. The margin of the next call is
        // 0, which is valid, so the permission is the one thing left that can refuse it.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 0, 3, 0, 1, 0)"));
        recusa = ImportacaoPrecos::importa(db, (*base)->bd(), 5, 0, kOperador);
        OVINTRA_RECUSA(recusa, "Você não tem permissão para alterar artigos!");
        QCOMPARE(recusa.recusa->titulo, QStringLiteral("Acesso negado"));
        QCOMPARE(precosDe(db, QStringLiteral("I1")), (QList<double>{10, 9.38, 3}));

        // A family without articles.
        const ImportacaoPrecos::Desfecho vazia = ImportacaoPrecos::importa(db, (*base)->bd(), 77, 10, kAdmin, [&](qint64 f, qint64 t) {
            feitas = f;
            total = t;
        });
        OVINTRA_VERIFICA(vazia);
        QVERIFY(vazia.artigos.isEmpty());
        // A family without articles succeeds, and its progress is reported against a total of 1,
        // not 0.
        QCOMPARE(total, qint64(1));
    }

    // The other file's prices that are no price (a text, a number with a comma, a negative or
    // huge number, infinity, a blob) change nothing: each is logged with its value and counted.
    void importacaoHostil_data() { testsupport::linhasTiposBD(); }
    void importacaoHostil()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Each value fails in its own way. The text 12,5 looks like a price but has a comma where
        // a number needs a point, and reading only its beginning would give 12. The 1e308 is
        // finite, so a check for infinity alone would let it through. SQLite can hold all of these
        // in the price columns, as its column types do not bind the values.
        const QList<std::pair<QString, QVariant>> hostis{
            {QStringLiteral("H1"), QStringLiteral("abc")},
            {QStringLiteral("H2"), QStringLiteral("12,5")},
            {QStringLiteral("H3"), -50.0},
            {QStringLiteral("H4"), 1e308},
            {QStringLiteral("H5"), std::numeric_limits<double>::infinity()},
            {QStringLiteral("H6"), QByteArray(64, '\x01')},
        };
        QList<precosteste::ArtigoExterno> externos;
        // Each hostile value is given as both the first and the second price, so six articles make
        // twelve refusals. Inside this loop valor is the value from the list and hides the
        // function of the same name.
        for (const auto& [codigo, valor] : hostis) {
            QVERIFY(artigo(db, codigo, 1, 2, 3, 5));
            externos.append({codigo, 5, valor, valor});
        }
        QTemporaryDir dir;
        const QString ficheiro = dir.filePath(QStringLiteral("hostil.db"));
        QVERIFY(ficheiroExterno(ficheiro, externos));
        auto base = ImportacaoPrecos::BaseExterna::abre(ficheiro);
        OVINTRA_VERIFICA(base);
        const ImportacaoPrecos::Desfecho r = ImportacaoPrecos::importa(db, (*base)->bd(), 5, 20, kAdmin);
        OVINTRA_VERIFICA(r);
        QVERIFY2(r.alterados == 0, qPrintable(r.linhas.join(QLatin1Char('\n'))));
        // Refused prices have a counter of their own and one report line each, 6 × 2 = 12, while
        // the run as a whole still succeeds with nothing changed.
        QCOMPARE(r.recusados, 12);
        QCOMPARE(r.linhas.size(), 12);
        for (const auto& [codigo, valor] : hostis) {
            QCOMPARE(precosDe(db, codigo), (QList<double>{1, 2, 3}));
            // Only the beginning of the line is compared, because what follows shows the refused
            // value and differs from article to article.
            const QString linha = QStringLiteral("O preço 1 do artigo %1 na base de dados escolhida não é um preço válido").arg(codigo);
            QVERIFY2(std::any_of(r.linhas.cbegin(), r.linhas.cend(), [&](const QString& l) { return l.startsWith(linha); }),
                     qPrintable(r.linhas.join(QLatin1Char('\n'))));
        }
        // A text is shown in quotes and a number without them, so the reader of the report can
        // tell the text 12,5 from a number.
        QVERIFY(r.linhas.join(QLatin1Char('\n')).contains(QStringLiteral("('12,5')")));
        QVERIFY(r.linhas.join(QLatin1Char('\n')).contains(QStringLiteral("(-50)")));
    }

    void ficheirosRecusados_data()
    {
        QTest::addColumn<QString>("conteudo");   // "nenhum", "sem artigos", "texto"
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("ficheiro inexistente") << QStringLiteral("nenhum") << QStringLiteral("não existe!");
        QTest::newRow("sem tabela de artigos") << QStringLiteral("sem artigos")
                                               << QStringLiteral("A base de dados escolhida não tem a tabela de artigos (vrelart)!");
        QTest::newRow("não é base de dados") << QStringLiteral("texto")
                                             << QStringLiteral("O ficheiro escolhido não é uma base de dados válida.");
    }
    void ficheirosRecusados()
    {
        QFETCH(QString, conteudo);
        QFETCH(QString, mensagem);
        QTemporaryDir dir;
        // The path is only a name so far. For the content nenhum nothing is written to it, and the
        // file really does not exist when it is opened.
        const QString ficheiro = dir.filePath(QStringLiteral("outra.db"));
        if (conteudo == QLatin1String("sem artigos")) {
            QVERIFY(ficheiroExterno(ficheiro, {}, false));
        } else if (conteudo == QLatin1String("texto")) {
            // The QFile is closed when this block ends, which also writes out what it still holds,
            // so the 4096 bytes are on disk before the file is opened as a database. SQLite looks
            // at a file's content on the first read and not on opening, so refusing this one takes
            // an actual query.
            QFile f(ficheiro);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        const auto base = ImportacaoPrecos::BaseExterna::abre(ficheiro);
        QVERIFY(!base);
        QVERIFY2(base.mensagem.contains(mensagem), qPrintable(base.mensagem));
        // An attempt that fails must also remove its named connection. Qt keeps connections in a
        // list for the whole program, and one left behind would still be there for the next
        // attempt.
        QVERIFY(!QSqlDatabase::connectionNames().join(QLatin1Char(',')).contains(QStringLiteral("cnImportacaoPrecos")));
    }

    // ---- VAT rate replacement ----------------------------------------------------------------

    void leTaxa_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("esperado");   // -1: refused
        QTest::newRow("inteiro") << QStringLiteral("23") << 23;
        QTest::newRow("com espaços") << QStringLiteral(" 6 ") << 6;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("vazio") << QString() << -1;
        QTest::newRow("decimal") << QStringLiteral("6,5") << -1;
        QTest::newRow("negativo") << QStringLiteral("-1") << -1;
        QTest::newRow("acima de 100") << QStringLiteral("101") << -1;
    }
    void leTaxa()
    {
        QFETCH(QString, texto);
        QFETCH(int, esperado);
        // Whole numbers are read, with spaces around them allowed; an empty text, decimals, a
        // negative number and anything above 100 give no value. The result is an optional because
        // 0 is a valid rate and cannot stand for a refusal.
        const std::optional<int> t = SubstituicaoIva::leTaxa(texto);
        QCOMPARE(t.value_or(-1), esperado);
    }

    void substituicao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("antiga");
        QTest::addColumn<int>("nova");
        QTest::addColumn<QString>("mensagem");      // empty: it succeeds
        QTest::addColumn<QStringList>("alterados"); // articles that end with the new rate
        QTest::addColumn<QStringList>("linhas");
        const QString incluido = QStringLiteral("O artigo V4 tem o IVA incluído no preço e não foi alterado.");
        for (const QString& tipo : testsupport::tiposBD()) {
            auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + QLatin1String(nome))) << tipo; };
            // V1 and V2 have 23 as their normal rate and change. V4 has 23 as the rate included in
            // its price: with another rate the same price would hold a different net amount, so it
            // is left alone and reported by name.
            linha("23 por 13") << 23 << 13 << QString() << QStringList{QStringLiteral("V1"), QStringLiteral("V2")}
                               << QStringList{incluido};
            // Replacing a rate by itself is allowed and counts V3 as changed, although its rate
            // ends as it began.
            linha("por si mesma") << 13 << 13 << QString() << QStringList{QStringLiteral("V3")} << QStringList{};
            // V4 also has 0 in ART_IVA, because its rate is in ART_IVA_INC. A search by ART_IVA =
            // 0 alone would take it for an exempt article and give it 6 on top of the 23 included;
            // only V5, with 0 in both columns, may change.
            linha("taxa 0 sem os de IVA incluído") << 0 << 6 << QString() << QStringList{QStringLiteral("V5")}
                                                   << QStringList{incluido};
            linha("nenhum artigo") << 16 << 23 << QStringLiteral("Não existe nenhum artigo com essa taxa de iva!") << QStringList{}
                                   << QStringList{};
            // The articles with 23 exist, but 21 is not in the VAT table, so the run is refused
            // and nothing changes. Otherwise articles would point to a rate that has no entry
            // there.
            linha("nova fora da tabela") << 23 << 21 << QStringLiteral("A taxa de IVA de 21% não existe na tabela de IVA!")
                                         << QStringList{} << QStringList{};
        }
    }
    void substituicao()
    {
        QFETCH(QString, tipo);
        QFETCH(int, antiga);
        QFETCH(int, nova);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, alterados);
        QFETCH(QStringList, linhas);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // For each article the normal rate and then the included rate, in the order of ART_IVA and
        // ART_IVA_INC. The map is used again after the run as the record of what each article
        // started with.
        const QMap<QString, std::pair<int, int>> artigos{{QStringLiteral("V1"), {23, 0}}, {QStringLiteral("V2"), {23, 0}},
                                                         {QStringLiteral("V3"), {13, 0}}, {QStringLiteral("V4"), {0, 23}},
                                                         {QStringLiteral("V5"), {0, 0}}};
        for (auto i = artigos.cbegin(); i != artigos.cend(); ++i)
            QVERIFY(artigo(db, i.key(), 10, 20, 30, 1, i.value().first, i.value().second));
        const QStringList precosAntes = retrato(db).filter(QStringLiteral("V"));

        const SubstituicaoIva::Desfecho r = SubstituicaoIva::substitui(db, antiga, nova, kAdmin);
        QCOMPARE(r.ok, mensagem.isEmpty());
        if (!r.ok)
            QCOMPARE(r.mensagem, mensagem);
        // Checked for refused runs as well: they report no article, and their count of changes is
        // 0.
        QCOMPARE(r.linhas, linhas);
        QCOMPARE(r.alterados, int(alterados.size()));
        for (auto i = artigos.cbegin(); i != artigos.cend(); ++i) {
            auto q = testsupport::consulta(db, QStringLiteral("SELECT ART_IVA, ART_IVA_INC FROM vrelart WHERE ART_COD = ?"), {i.key()});
            QVERIFY(q && q->next());
            // Articles expected to change must have the new rate and the others the one they began
            // with, so both a missed article and one too many are caught. The included rate must
            // not change for any of them.
            QCOMPARE(q->value(0).toInt(), alterados.contains(i.key()) ? nova : i.value().first);
            QCOMPARE(q->value(1).toInt(), i.value().second);
        }
        // Only the rate changes.
        QCOMPARE(retrato(db).filter(QStringLiteral("V")), precosAntes);
    }

    void substituicaoSemPermissao_data() { testsupport::linhasTiposBD(); }
    void substituicaoSemPermissao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // The one article in the table, so the queries below can read its rate without naming it.
        QVERIFY(artigo(db, QStringLiteral("V1"), 10, 20, 30, 1, 23));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 0, 3, 0, 1, 0)"));
        SubstituicaoIva::Desfecho r = SubstituicaoIva::substitui(db, 23, 13, kOperador);
        QVERIFY(!r);
        QCOMPARE(r.mensagem, QStringLiteral("Você não tem permissão para alterar artigos!"));
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_IVA FROM vrelart")).toInt(), 23);
        // The administrator profile passes, whatever its row says.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelperm SET CodUtil = 1"));
        r = SubstituicaoIva::substitui(db, 23, 13, kAdmin);
        OVINTRA_VERIFICA(r);
        QCOMPARE(valor(db, QStringLiteral("SELECT ART_IVA FROM vrelart")).toInt(), 13);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstOperacoesPrecos)

} // namespace tst_operacoesprecos
#include "tst_operacoesprecos.moc"
