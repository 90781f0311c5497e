// The statement of account and the pending items of the current-account report windows: the
// shared choice of parties (keys, ranges, two parties of one name, an apostrophe in a bound),
// opening balances, running balances and year totals, both statement modes, the three
// conversion cases, the pending modes, signs, due dates and days overdue, and the grouped
// figures against the one-party routines, and the order entered with number and GUID keys. On
// SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/listagens/RelatoriosContas.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/ContasTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>

namespace tst_relatorioscontas {

using namespace contasteste;
using Listagens::ChaveContas;
using Listagens::FiltroExtracto;
using Listagens::FiltroPendentes;
using Listagens::ModoPendentes;

namespace {

const QString kCli = QStringLiteral("CLI");
const QString kFor = QStringLiteral("FOR");
const QDate kHoje(2024, 6, 30);

// Parties: 1 "Ângelo Silva" (Euro, Portugal, 30 days), 2 "Bruno" (Escudo, Espanha), 3 "Ana"
// (a currency of rate 0), 4 "Ana" (Euro, Espanha), 5 "O'Neil" (Zâmbia); supplier 1.
bool prepara(QSqlDatabase db)
{
    if (!preparaBase(db))
        return false;
    const Parte ps[] = {{kCli, 1, QStringLiteral("Ângelo Silva"), 1, 1, 1, 1, 7},
                        {kCli, 2, QStringLiteral("Bruno"), 2, 2, 2, 2},
                        {kCli, 3, QStringLiteral("Ana"), 5, 1, 1, 1},
                        {kCli, 4, QStringLiteral("Ana"), 1, 2, 2, 2},
                        {kCli, 5, QStringLiteral("O'Neil"), 1, 3, 1, 1},
                        {kFor, 1, QStringLiteral("Fornecedor"), 1, 1, 1, 1}};
    for (const Parte& p : ps)
        if (!gravaParte(db, p))
            return false;
    return true;
}

Listagens::FiltroContas contas(const QString& tipo = kCli)
{
    Listagens::FiltroContas f;
    f.tipo = tipo;
    f.moedaActiva = 1;
    f.empresa = QStringLiteral("Empresa de Teste");
    f.hoje = kHoje;
    return f;
}

QStringList textosDe(const Relatorios::Documento& d)
{
    QStringList r;
    for (int i = 0; i < d.paginas(); ++i)
        r << Relatorios::Exportacao::linhasTexto(d, i);
    return r;
}

std::shared_ptr<Relatorios::Documento> corre(ResultadoDe<Relatorios::PreparacaoRelatorio> p)
{
    if (!p) {
        QTest::qFail(qPrintable(p.mensagem), __FILE__, __LINE__);
        return {};
    }
    Relatorios::CorridaRelatorio c(std::move(*p));
    auto d = c.executaAteAoFim();
    if (!d) {
        QTest::qFail(qPrintable(d.mensagem), __FILE__, __LINE__);
        return {};
    }
    return *d;
}

QList<qint32> codigos(const std::vector<Relatorios::Linha>& ls)
{
    QList<qint32> r;
    for (const auto& l : ls)
        r << l.valor(QStringLiteral("MV_COD")).toInt();
    return r;
}

double num(const Relatorios::Linha& l, const char* campo)
{
    return l.valor(QString::fromLatin1(campo)).toDouble();
}

} // namespace

class TstRelatoriosContas : public QObject {
    Q_OBJECT
private slots:
    // Opening balance, running balance with its side, period and year totals; a party with
    // movements only before the period is not listed; both modes; the three conversion cases and
    // a party whose currency has no rate.
    void extracto_data() { testsupport::linhasTiposBD(); }
    void extracto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        const QDate de(2024, 3, 1), ate(2024, 3, 31);
        const Mov ms[] = {
            {1, kCli, 1, QDate(2024, 2, 1), kFt, QStringLiteral("1"), 0, 50.0},
            {2, kCli, 1, QDate(2024, 3, 5), kFt, QStringLiteral("2"), 0, 100.0},
            {3, kCli, 1, QDate(2024, 3, 10), kRe, QStringLiteral("R3"), 1, 30.0, {}, kFt, QStringLiteral("2"), QDate(2024, 3, 5)},
            {4, kCli, 1, QDate(2024, 4, 2), kFt, QStringLiteral("4"), 0, 999.0},
            // One document as two movements of one side.
            {5, kCli, 1, QDate(2024, 3, 20), kFt, QStringLiteral("X"), 0, 10.0},
            {6, kCli, 1, QDate(2024, 3, 20), kFt, QStringLiteral("X"), 0, 5.0},
            {7, kCli, 2, QDate(2024, 3, 6), kFt, QStringLiteral("E1"), 0, 20048.0},
            {8, kCli, 3, QDate(2024, 3, 6), kFt, QStringLiteral("Z1"), 0, 10.0},
            {9, kCli, 4, QDate(2024, 3, 7), kRe, QStringLiteral("C1"), 1, 20.0},
            {10, kCli, 5, QDate(2024, 1, 7), kFt, QStringLiteral("N1"), 0, 70.0},
            {11, kFor, 1, QDate(2024, 3, 7), kFt, QStringLiteral("F1"), 0, 70.0},
        };
        for (const Mov& m : ms)
            QVERIFY(insere(db, m));

        FiltroExtracto f;
        f.contas = contas();
        f.de = de;
        f.ate = ate;
        QString erro;
        auto ls = linhas(Listagens::relatorioExtracto(db, f), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // Party 5 has nothing in the period; the supplier is another type.
        QCOMPARE(codigos(ls), (QList<qint32>{1, 1, 1, 1, 2, 3, 4}));
        QCOMPARE(Listagens::textoSaldo(num(ls[0], "XANT")), QStringLiteral("50,00 D"));
        QCOMPARE(num(ls[0], "MV_VAL1"), 100.0);
        QCOMPARE(Listagens::textoSaldo(num(ls[0], "XSALDO")), QStringLiteral("150,00 D"));
        QCOMPARE(num(ls[1], "MV_VAL2"), 30.0);
        QCOMPARE(Listagens::textoSaldo(num(ls[1], "XSALDO")), QStringLiteral("120,00 D"));
        QCOMPARE(ls[1].valor(QStringLiteral("DESCR_ABRV2")).toString(), QStringLiteral("FT"));
        QCOMPARE(ls[1].valor(QStringLiteral("MV_NDOC_AB")).toString(), QStringLiteral("2"));
        QCOMPARE(Listagens::textoSaldo(num(ls[3], "XSALDO")), QStringLiteral("135,00 D"));
        // "Nenhum": each party in its own currency, rounded to 2 places.
        QCOMPARE(num(ls[4], "MV_VAL1"), 20048.0);
                QCOMPARE(Listagens::textoSaldo(num(ls[4], "XANT")), QStringLiteral("0,00 D"));
        // A balance below 0 keeps its sign and reads " C".
        QCOMPARE(Listagens::textoSaldo(num(ls[6], "XSALDO")), QStringLiteral("-20,00 C"));
        // The grouped opening balance is the party's own statement's.
        const auto proprio = ContasCorrentes::extracto(db, kCli, 1, de, ate);
        OVINTRA_VERIFICA(proprio);
        QCOMPARE(Listagens::textoSaldo(proprio->first().saldo), Listagens::textoSaldo(num(ls[0], "XANT")));
        QCOMPARE(Listagens::textoSaldo(proprio->last().saldo), Listagens::textoSaldo(num(ls[3], "XSALDO")));

        // The printed totals: period and year (everything up to the period's end).
        auto doc = corre(Listagens::relatorioExtracto(db, f));
        QVERIFY(doc);
        const QString texto = textosDe(*doc).join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("115,00 Euro")), qPrintable(texto));   // debits of the period
        QVERIFY(texto.contains(QStringLiteral("30,00 Euro")));
        QVERIFY(texto.contains(QStringLiteral("85,00 Euro")));                        // net of the period
        QVERIFY(texto.contains(QStringLiteral("165,00 Euro")));                       // year debits
        QVERIFY(texto.contains(QStringLiteral("135,00 Euro")));                       // year balance
        QVERIFY(texto.contains(QStringLiteral("Extracto de 01-03-2024 a 31-03-2024")));
        QVERIFY(texto.contains(QStringLiteral("(Detalhado)")));
        // "Nenhum": each party's totals carry its own currency's name.
        QVERIFY(texto.contains(QStringLiteral("20\u00a0048,00 Escudo")));

        // "Sintético": one line per document and side, no settled document.
        f.sintetico = true;
        ls = linhas(Listagens::relatorioExtracto(db, f), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(codigos(ls), (QList<qint32>{1, 1, 1, 2, 3, 4}));
        QCOMPARE(num(ls[2], "MV_VAL1"), 15.0);
        QVERIFY(!ls[1].contem(QStringLiteral("MV_NDOC_AB")));
        QCOMPARE(Listagens::textoSaldo(num(ls[2], "XSALDO")), QStringLiteral("135,00 D"));
        f.sintetico = false;

        // Conversion: another currency divides by the party's rate and rounds to the target's
        // places; the party's own currency is only rounded; a currency of rate 0 is read as
        // the active one.
        struct Caso {
            int alvo;
            int parte;
            double esperado;
            const char* moeda;
        } const casos[] = {{1, 2, 100.0, "Euro"}, {2, 2, 20048.0, "Escudo"}, {2, 1, 20048.0, "Escudo"},
                           {3, 3, 12.5, "Dolar"}, {1, 3, 10.0, "Euro"}};
        for (const Caso& c : casos) {
            f.contas.moeda = c.alvo;
            ls = linhas(Listagens::relatorioExtracto(db, f), &erro);
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            const auto i = std::find_if(ls.begin(), ls.end(), [&](const auto& l) {
                return l.valor(QStringLiteral("MV_COD")).toInt() == c.parte;
            });
            QVERIFY(i != ls.end());
            QCOMPARE(num(*i, "MV_VAL1"), c.esperado);
            auto doc = corre(Listagens::relatorioExtracto(db, f));
            QVERIFY(doc);
            QVERIFY2(textosDe(*doc).join(QLatin1Char('\n')).contains(QStringLiteral(" ") + QString::fromLatin1(c.moeda)), c.moeda);
        }
    }

    // The shared choice: every key, name bounds by the collation (empty bound: no bound), an
    // apostrophe in a bound, two parties of one name apart, parties outside a country range.
    void escolha_data() { testsupport::linhasTiposBD(); }
    void escolha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        const QDate dia(2024, 3, 5);
        for (int cod = 1; cod <= 5; ++cod) {
            QVERIFY(insere(db, {cod, kCli, cod, dia, kFt, QStringLiteral("A%1").arg(cod), 0, 10.0 * cod}));
            QVERIFY(insere(db, {10 + cod, kCli, cod, dia.addDays(1), kFt, QStringLiteral("B%1").arg(cod), 0, 1.0}));
        }
        struct Caso {
            const char* nome;
            ChaveContas chave;
            QString de, ate;
            qint32 doCodigo, aoCodigo;
            QList<qint32> esperado;
        } const casos[] = {
            {"codes", ChaveContas::Codigo, {}, {}, 2, 4, {2, 2, 3, 3, 4, 4}},
            {"every name", ChaveContas::Nome, {}, {}, 0, 0, {3, 3, 4, 4, 1, 1, 2, 2, 5, 5}},
            {"Ângelo within A to B", ChaveContas::Nome, QStringLiteral("A"), QStringLiteral("B"), 0, 0, {3, 3, 4, 4, 1, 1}},
            {"apostrophe", ChaveContas::Nome, QStringLiteral("O'Neil"), QStringLiteral("O'Neil"), 0, 0, {5, 5}},
            {"one country", ChaveContas::Pais, QStringLiteral("Portugal"), QStringLiteral("Portugal"), 0, 0, {3, 3, 1, 1}},
            {"countries", ChaveContas::Pais, QStringLiteral("Espanha"), QStringLiteral("Zâmbia"), 0, 0,
             {4, 4, 2, 2, 3, 3, 1, 1, 5, 5}},
            {"zone", ChaveContas::Zona, QStringLiteral("Sul"), QStringLiteral("Sul"), 0, 0, {4, 4, 2, 2}},
            {"salesman", ChaveContas::Vendedor, QStringLiteral("Vendedor A"), {}, 0, 0, {3, 3, 1, 1, 5, 5, 4, 4, 2, 2}},
        };
        for (const Caso& c : casos) {
            FiltroExtracto f;
            f.contas = contas();
            f.contas.chave = c.chave;
            f.contas.doNome = c.de;
            f.contas.aoNome = c.ate;
            if (c.chave == ChaveContas::Codigo) {
                f.contas.doCodigo = c.doCodigo;
                f.contas.aoCodigo = c.aoCodigo;
            }
            f.de = QDate(2024, 3, 1);
            f.ate = QDate(2024, 3, 31);
            QString erro;
            const auto ls = linhas(Listagens::relatorioExtracto(db, f), &erro);
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QVERIFY2(codigos(ls) == c.esperado, c.nome);
            // Each party opens its own group: two "Ana" keep their own balances.
            for (size_t i = 0; i < ls.size(); ++i)
                QVERIFY2(ls[i].contem(QStringLiteral("XANT")) == (i == 0 || codigos(ls)[int(i) - 1] != codigos(ls)[int(i)]),
                         c.nome);
        }
        // The two parties named "Ana" print two headings and two totals.
        FiltroExtracto f;
        f.contas = contas();
        f.contas.chave = ChaveContas::Nome;
        f.contas.doNome = QStringLiteral("Ana");
        f.contas.aoNome = QStringLiteral("Ana");
        f.de = QDate(2024, 3, 1);
        f.ate = QDate(2024, 3, 31);
        auto doc = corre(Listagens::relatorioExtracto(db, f));
        QVERIFY(doc);
        QCOMPARE(textosDe(*doc).filter(QStringLiteral("Total Extracto:")).size(), 2);
    }

    // Open items less their settlements in the three modes, the side rule, due dates from the
    // payment terms, days overdue, conversion to a currency of 0 places, a party whose currency
    // has no rate, the order by due date, and every figure against the one-party routine.
    void pendentes_data() { testsupport::linhasTiposBD(); }
    void pendentes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        const QDate d1(2024, 1, 10);
        const Mov ms[] = {
            {1, kCli, 1, d1, kFt, QStringLiteral("A"), 0, 100.0},
            liquida(2, kCli, 1, QDate(2024, 2, 1), QStringLiteral("A"), d1, 60.0),
            {3, kCli, 1, d1, kFt, QStringLiteral("B"), 0, 100.0},
            liquida(4, kCli, 1, QDate(2024, 1, 15), QStringLiteral("B"), d1, 100.0),
            {5, kCli, 1, d1, kFt, QStringLiteral("C"), 0, 100.0},
            liquida(6, kCli, 1, QDate(2024, 1, 15), QStringLiteral("C"), d1, 120.0),
            {7, kCli, 1, d1, kFt, QStringLiteral("D"), 1, 50.0},
            {8, kCli, 1, QDate(2024, 5, 1), kFt, QStringLiteral("E"), 0, 100.0, kHoje},
            {9, kCli, 1, QDate(2024, 5, 1), kFt, QStringLiteral("F"), 0, 100.0, kHoje.addDays(-1)},
            {10, kCli, 1, d1, kFt, QStringLiteral("G"), 0, 100.0},
            liquida(11, kCli, 1, QDate(2024, 1, 15), QStringLiteral("G"), d1, 99.995),
            {12, kCli, 3, d1, kFt, QStringLiteral("Z"), 0, 10.0},
            {13, kFor, 1, d1, kFt, QStringLiteral("P"), 1, 40.0},
            {14, kFor, 1, d1, kFt, QStringLiteral("Q"), 0, 15.0},
        };
        for (const Mov& m : ms)
            QVERIFY(insere(db, m));

        FiltroPendentes f;
        f.contas = contas();
        QString erro;
        auto ls = linhas(Listagens::relatorioPendentes(db, f), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QStringList numeros;
        for (const auto& l : ls)
            numeros << l.valor(QStringLiteral("MV_DO")).toString();
        QCOMPARE(numeros, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
                                       QStringLiteral("F"), QStringLiteral("Z")}));
        const struct {
            double val, pend, saldo, dif;
        } esperado[] = {{100, 40, 40, 142}, {100, -20, 20, 142}, {-50, -50, -30, 142}, {100, 100, 70, 0},
                        {100, 100, 170, 1}, {10, 10, 10, 172}};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(num(ls[size_t(i)], "XVAL"), esperado[i].val);
            QCOMPARE(num(ls[size_t(i)], "XPEND"), esperado[i].pend);
            QCOMPARE(num(ls[size_t(i)], "XSALDO"), esperado[i].saldo);
            QCOMPARE(num(ls[size_t(i)], "XDIF"), esperado[i].dif);
        }
        // Due 30 days after its date by the payment terms; without terms on its date.
        QCOMPARE(ls[0].valor(QStringLiteral("XDATA")).toDate(), d1.addDays(30));
        QCOMPARE(ls[5].valor(QStringLiteral("XDATA")).toDate(), d1);
        QCOMPARE(ls[0].valor(QStringLiteral("XLIGACAO")).toString(), QStringLiteral("CLI1"));

        // Every item as the party's own pending items give it.
        const auto proprio = ContasCorrentes::pendentes(db, kCli, 1, kHoje);
        OVINTRA_VERIFICA(proprio);
        QCOMPARE(proprio->size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(num(ls[size_t(i)], "XPEND"), proprio->at(i).pendente);

        // At a date: the settlement after it does not count, later items are left out.
        f.modo = ModoPendentes::ADATA;
        f.ate = QDate(2024, 1, 20);
        ls = linhas(Listagens::relatorioPendentes(db, f), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(ls.size(), size_t(4));
        QCOMPARE(num(ls[0], "XPEND"), 100.0);
        QCOMPARE(num(ls[1], "XPEND"), -20.0);
        // The same with the settlement's own day: counted.
        f.ate = QDate(2024, 2, 1);
        ls = linhas(Listagens::relatorioPendentes(db, f), &erro);
        QCOMPARE(num(ls[0], "XPEND"), 40.0);
        // Limited: the items of the period less every settlement.
        f.modo = ModoPendentes::Limitado;
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 1, 31);
        ls = linhas(Listagens::relatorioPendentes(db, f), &erro);
        QCOMPARE(ls.size(), size_t(4));
        QCOMPARE(num(ls[0], "XPEND"), 40.0);

        // A currency of 0 places: value and settlement rounded to units before the subtraction.
        f.modo = ModoPendentes::Acumulado;
        f.contas.moeda = 2;
        f.contas.chave = ChaveContas::Codigo;
        f.contas.doCodigo = f.contas.aoCodigo = 1;
        ls = linhas(Listagens::relatorioPendentes(db, f), &erro);
        QCOMPARE(num(ls[0], "XVAL"), 20048.0);
        QCOMPARE(num(ls[0], "XPEND"), 20048.0 - 12029.0);

        // By due date: items with a stored due date after those without.
        f.contas.moeda = 0;
        f.ordemVencimento = true;
        ls = linhas(Listagens::relatorioPendentes(db, f), &erro);
        numeros.clear();
        for (const auto& l : ls)
            numeros << l.valor(QStringLiteral("MV_DO")).toString();
        QCOMPARE(numeros, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("F"),
                                       QStringLiteral("E")}));

        // Suppliers: a credit counts positive, a debit negative.
        FiltroPendentes fs;
        fs.contas = contas(kFor);
        ls = linhas(Listagens::relatorioPendentes(db, fs), &erro);
        QCOMPARE(ls.size(), size_t(2));
        QCOMPARE(num(ls[0], "XPEND"), 40.0);
        QCOMPARE(num(ls[1], "XPEND"), -15.0);

        // The printed totals and the heading.
        f = FiltroPendentes{};
        f.contas = contas();
        f.modo = ModoPendentes::Limitado;
        f.de = QDate(2024, 1, 1);
        f.ate = QDate(2024, 12, 31);
        auto doc = corre(Listagens::relatorioPendentes(db, f));
        QVERIFY(doc);
        const QString texto = textosDe(*doc).join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("Extracto entre 01-01-2024 e 31-12-2024")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Total Geral:")));
        QVERIFY(texto.contains(QStringLiteral("180,00")));
    }

    // The trial balance: the periods (December to the next 1 January, a month summed whole,
    // everything up to a month), sides (a null side a debit, 2 a credit), the party's rate,
    // rounding per row (two 0.005 debits by month), a balanced party hidden yet counted, and
    // the heading's forms.
    void balancete_data() { testsupport::linhasTiposBD(); }
    void balancete()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        const Mov ms[] = {
            {1, kCli, 1, QDate(2024, 12, 10), kFt, QStringLiteral("1"), 0, 100.0},
            {2, kCli, 1, QDate(2024, 12, 15), kRe, QStringLiteral("2"), 1, 100.0},
            {3, kCli, 1, QDate(2023, 6, 1), kFt, QStringLiteral("3"), 0, 1000.0},
            {4, kCli, 2, QDate(2024, 3, 5), kFt, QStringLiteral("4"), 0, 20048.2},
            {5, kCli, 4, QDate(2024, 3, 1), kFt, QStringLiteral("5"), 0, 0.005},
            {6, kCli, 4, QDate(2024, 3, 2), kFt, QStringLiteral("6"), 0, 0.005},
            {7, kCli, 5, QDate(2024, 3, 10), kRe, QStringLiteral("7"), 2, 30.0},
            {8, kCli, 5, QDate(2024, 3, 11), kFt, QStringLiteral("8"), QVariant(), 50.0},
            {9, kCli, 5, QDate(2024, 12, 31), kFt, QStringLiteral("9"), 0, 7.0},
            {10, kCli, 5, QDate(2025, 1, 1), kFt, QStringLiteral("10"), 0, 9.0},
        };
        for (const Mov& m : ms)
            QVERIFY(insere(db, m));
        Listagens::FiltroBalancete f;
        f.contas = contas();
        f.ano = 2024;
        f.mes = 12;
        f.modo = Listagens::ModoBalancete::AcumuladoAno;
        auto doc = corre(Listagens::relatorioBalancete(db, f));
        QVERIFY(doc);
        QString texto = textosDe(*doc).join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("Balancete acumulado ano até ao mês de Dezembro de 2024")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("(Acumulado ano)")));
        QVERIFY(texto.contains(QStringLiteral("Ângelo Silva")));
        QVERIFY(texto.contains(QStringLiteral("100,00")));
        // Debits 100 + 100 + 0.01 + 0.01 + 57, credits 100 + 30: each movement counts rounded on
        // its own, as the monthly rows below and every other report count it.
        QVERIFY2(texto.contains(QStringLiteral("257,02")) && texto.contains(QStringLiteral("130,00"))
                     && texto.contains(QStringLiteral("127,02")),
                 qPrintable(texto));
        // The balanced party unprinted, still in the totals.
        f.saldadas = false;
        doc = corre(Listagens::relatorioBalancete(db, f));
        QVERIFY(doc);
        texto = textosDe(*doc).join(QLatin1Char('\n'));
        QVERIFY2(!texto.contains(QStringLiteral("Ângelo Silva")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("257,02")));
        f.saldadas = true;
        // Everything up to December: the year before too.
        f.modo = Listagens::ModoBalancete::AcumuladoGeral;
        doc = corre(Listagens::relatorioBalancete(db, f));
        QVERIFY(doc);
        QVERIFY(textosDe(*doc).join(QLatin1Char('\n')).contains(QStringLiteral("1257,02")));
        // By month: March whole, each day's row rounded on its own.
        f.modo = Listagens::ModoBalancete::Mensal;
        f.mes = 3;
        QString erro;
        const auto ls = linhas(Listagens::relatorioBalancete(db, f), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        double debitos4 = 0, creditos5 = 0, debitos5 = 0;
        for (const auto& l : ls) {
            if (l.valor(QStringLiteral("MV_COD")).toInt() == 4)
                debitos4 += num(l, "MV_VALD");
            if (l.valor(QStringLiteral("MV_COD")).toInt() == 5) {
                debitos5 += num(l, "MV_VALD");
                creditos5 += num(l, "MV_VALC");
            }
        }
        QCOMPARE(debitos4, 0.02);
        QCOMPARE(debitos5, 50.0);
        QCOMPARE(creditos5, 30.0);
        doc = corre(Listagens::relatorioBalancete(db, f));
        QVERIFY(doc);
        QVERIFY(textosDe(*doc).join(QLatin1Char('\n')).contains(QStringLiteral("Balancete mensal do mês de Março de 2024")));
    }

    // The ageing's pure rules: the date an age counts from, who takes part under each
    // analysis, and the column of an age (limits included, limits that do not increase).
    void idadeColuna_data()
    {
        QTest::addColumn<int>("analise");
        QTest::addColumn<int>("dias");       // the ageing day's distance from the reference day
        QTest::addColumn<QString>("limites");
        QTest::addColumn<int>("coluna");     // 0: left out
        QTest::newRow("todos 30") << 0 << -30 << "30,60,90,120" << 1;
        QTest::newRow("todos 31") << 0 << -31 << "30,60,90,120" << 2;
        QTest::newRow("todos 45") << 0 << -45 << "30,60,90,120" << 2;
        QTest::newRow("todos 120") << 0 << -120 << "30,60,90,120" << 4;
        QTest::newRow("todos 121") << 0 << -121 << "30,60,90,120" << 5;
        QTest::newRow("todos no dia") << 0 << 0 << "30,60,90,120" << 1;
        QTest::newRow("vencido no dia") << 1 << 0 << "30,60,90,120" << 1;
        QTest::newRow("vence amanhã, vencidos") << 1 << 1 << "30,60,90,120" << 0;
        QTest::newRow("vence amanhã, a vencer") << 2 << 1 << "30,60,90,120" << 1;
        QTest::newRow("vence hoje, a vencer") << 2 << 0 << "30,60,90,120" << 0;
        QTest::newRow("a vencer 200") << 2 << 200 << "30,60,90,120" << 5;
        QTest::newRow("limites 60,30: 20") << 0 << -20 << "60,30,90,120" << 1;
        QTest::newRow("limites 60,30: 45") << 0 << -45 << "60,30,90,120" << 1;
        QTest::newRow("limites 60,30: 61") << 0 << -61 << "60,30,90,120" << 3;
        QTest::newRow("limites 0: no dia") << 0 << 0 << "0,0,0,0" << 1;
    }
    void idadeColuna()
    {
        QFETCH(int, analise);
        QFETCH(int, dias);
        QFETCH(QString, limites);
        QFETCH(int, coluna);
        const QStringList ls = limites.split(QLatin1Char(','));
        const std::array<int, 4> l = {ls[0].toInt(), ls[1].toInt(), ls[2].toInt(), ls[3].toInt()};
        const auto a = Listagens::AnaliseCobrancas(analise);
        const auto idade = Listagens::idadeCobranca(a, kHoje.addDays(dias), kHoje);
        QCOMPARE(idade.has_value(), coluna != 0);
        if (idade) {
            QCOMPARE(*idade, std::abs(dias));
            QCOMPARE(Listagens::colunaCobranca(*idade, l), coluna);
        }
    }

    void dataIdade()
    {
        using Listagens::AnaliseCobrancas;
        using Listagens::dataIdadeCobranca;
        const QDate d(2024, 1, 10), v(2024, 3, 1);
        QCOMPARE(dataIdadeCobranca(AnaliseCobrancas::Todos, d, v, 30), d);
        QCOMPARE(dataIdadeCobranca(AnaliseCobrancas::Vencidos, d, v, 30), v);
        QCOMPARE(dataIdadeCobranca(AnaliseCobrancas::AVencer, d, QDate(), 30), d.addDays(30));
        QCOMPARE(dataIdadeCobranca(AnaliseCobrancas::Vencidos, d, QDate(), 0), d);
    }

    // The page header: the captions follow the limits; the subtitle names the analysis and its
    // day, none under "Todos ".
    void cabecalhoCobrancas_data()
    {
        QTest::addColumn<QString>("limites");
        QTest::addColumn<QStringList>("legendas");
        QTest::newRow("de origem") << "30,60,90,120"
                                   << QStringList{"30 Dias", "60 Dias", "90 Dias", "120 Dias", "+120 Dias"};
        QTest::newRow("15 a 60") << "15,30,45,60" << QStringList{"15 Dias", "30 Dias", "45 Dias", "60 Dias", "+60 Dias"};
    }
    void cabecalhoCobrancas()
    {
        QFETCH(QString, limites);
        QFETCH(QStringList, legendas);
        const QStringList ls = limites.split(QLatin1Char(','));
        QCOMPARE(Listagens::legendasCobrancas({ls[0].toInt(), ls[1].toInt(), ls[2].toInt(), ls[3].toInt()}), legendas);
        using Listagens::AnaliseCobrancas;
        QCOMPARE(Listagens::subtituloCobrancas(AnaliseCobrancas::Todos, kHoje), QString());
        QCOMPARE(Listagens::subtituloCobrancas(AnaliseCobrancas::Vencidos, kHoje),
                 QStringLiteral("Documentos vencidos á data de 30-06-2024"));
        QCOMPARE(Listagens::subtituloCobrancas(AnaliseCobrancas::AVencer, kHoje),
                 QStringLiteral("A vencer á data de 30-06-2024"));
    }

    // The ageing on both kinds: pending amounts (a settlement after the day still counts, a
    // settled item left out, an over-settled one negative), the sign by the type's side, the
    // three analyses with due dates stored or from the payment terms, the party's rate, limits
    // that do not increase, and the printed report ("Só totais", blank zeros, captions).
    void cobrancas_data() { testsupport::linhasTiposBD(); }
    void cobrancas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        const QDate r = kHoje;
        const Mov ms[] = {
            // Party 1: 30 days' terms.
            {1, kCli, 1, r.addDays(-40), kFt, QStringLiteral("K"), 0, 10.0},
            {2, kCli, 1, r.addDays(-10), kFt, QStringLiteral("L"), 0, 20.0},
            // Party 2: Escudo, 200.482 to the euro.
            {3, kCli, 2, r.addDays(-5), kFt, QStringLiteral("M"), 0, 20048.2},
            // Party 4: no terms.
            {4, kCli, 4, r.addDays(-45), kFt, QStringLiteral("A"), 0, 100.0},
            liquida(5, kCli, 4, r.addDays(5), QStringLiteral("A"), r.addDays(-45), 30.0),
            {6, kCli, 4, r.addDays(-30), kFt, QStringLiteral("B"), 0, 100.0},
            {7, kCli, 4, r.addDays(-31), kFt, QStringLiteral("C"), 0, 100.0},
            liquida(8, kCli, 4, r.addDays(-20), QStringLiteral("C"), r.addDays(-31), 100.0),
            {9, kCli, 4, r.addDays(-121), kFt, QStringLiteral("D"), 1, 50.0},
            {10, kCli, 4, r.addDays(-120), kFt, QStringLiteral("E"), 0, 10.0},
            {11, kCli, 4, r.addDays(1), kFt, QStringLiteral("F"), 0, 10.0},
            {12, kCli, 4, r.addDays(-10), kFt, QStringLiteral("G"), 0, 100.0},
            liquida(13, kCli, 4, r.addDays(-5), QStringLiteral("G"), r.addDays(-10), 120.0),
            // Party 5: stored due dates; a side of 2.
            {14, kCli, 5, r.addDays(-60), kFt, QStringLiteral("H"), 0, 1.0, r},
            {15, kCli, 5, r.addDays(-60), kFt, QStringLiteral("I"), 0, 2.0, r.addDays(1)},
            {16, kCli, 5, r.addDays(-10), kFt, QStringLiteral("J"), 0, 4.0, r.addDays(200)},
            {17, kCli, 5, r.addDays(-1), kFt, QStringLiteral("N"), 2, 5.0},
            // A supplier: the credit positive, the debit negative.
            {18, kFor, 1, r.addDays(-3), kFt, QStringLiteral("P"), 1, 40.0},
            {19, kFor, 1, r.addDays(-3), kFt, QStringLiteral("Q"), 0, 15.0},
        };
        for (const Mov& m : ms)
            QVERIFY(insere(db, m));

        // Each listed item: its number, its column and its amount.
        const auto itens = [&db](const Listagens::FiltroCobrancas& f) {
            QStringList r;
            QString erro;
            const auto ls = linhas(Listagens::relatorioCobrancas(db, f), &erro);
            if (!erro.isEmpty())
                r << erro;
            for (const auto& l : ls) {
                QString item = l.valor(QStringLiteral("MV_DO")).toString();
                int colunas = 0;
                for (int i = 1; i <= 5; ++i) {
                    const double v = l.valor(QStringLiteral("X%1").arg(i)).toDouble();
                    if (v != 0) {
                        ++colunas;
                        item += QStringLiteral(" %1:%2").arg(i).arg(v);
                    }
                }
                if (colunas != 1 || l.valor(QStringLiteral("XSal")).toDouble() == 0)
                    item += QStringLiteral(" ?");
                r << item;
            }
            return r;
        };
        Listagens::FiltroCobrancas f;
        f.contas = contas();
        f.aData = r;
        QCOMPARE(itens(f), (QStringList{"K 2:10", "L 1:20", "M 1:100", "D 5:-50", "E 4:10", "A 2:70", "B 1:100",
                                        "G 1:-20", "H 2:1", "I 2:2", "J 1:4", "N 1:-5"}));
        f.analise = Listagens::AnaliseCobrancas::Vencidos;
        QCOMPARE(itens(f), (QStringList{"K 1:10", "M 1:100", "D 5:-50", "E 4:10", "A 2:70", "B 1:100", "G 1:-20", "H 1:1",
                                        "N 1:-5"}));
        f.analise = Listagens::AnaliseCobrancas::AVencer;
        QCOMPARE(itens(f), (QStringList{"L 1:20", "I 1:2", "J 5:4"}));
        // Limits that do not increase: the second column takes nothing.
        f.analise = Listagens::AnaliseCobrancas::Todos;
        f.dias = {60, 30, 90, 120};
        QCOMPARE(itens(f), (QStringList{"K 1:10", "L 1:20", "M 1:100", "D 5:-50", "E 4:10", "A 1:70", "B 1:100",
                                        "G 1:-20", "H 1:1", "I 1:2", "J 1:4", "N 1:-5"}));
        // A currency of 0 places: every amount converted and rounded to units.
        f.dias = {30, 60, 90, 120};
        f.contas.moeda = 2;
        f.contas.chave = ChaveContas::Codigo;
        f.contas.doCodigo = 2;
        f.contas.aoCodigo = 4;
        QCOMPARE(itens(f), (QStringList{"M 1:20048", "D 5:-10024", "E 4:2005", "A 2:14034", "B 1:20048", "G 1:-4010"}));
        // Suppliers.
        Listagens::FiltroCobrancas fs;
        fs.contas = contas(kFor);
        fs.aData = r;
        QCOMPARE(itens(fs), (QStringList{"P 1:40", "Q 1:-15"}));

        // The printed report: the party's heading and totals, the grand total, blank zeros.
        f = Listagens::FiltroCobrancas{};
        f.contas = contas();
        f.aData = r;
        auto doc = corre(Listagens::relatorioCobrancas(db, f));
        QVERIFY(doc);
        const QStringList linhasTexto = textosDe(*doc).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
        const QString texto = linhasTexto.join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("Mapa de cobranças/pagamentos")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Ana (4)")));
        QVERIFY(texto.contains(QStringLiteral("+120 Dias")));
        QVERIFY(texto.contains(QStringLiteral("Total terceiro:")));
        QVERIFY(texto.contains(QStringLiteral("Total Geral:")));
        QVERIFY(!texto.contains(QStringLiteral("á data de")));
        // Grand total 10 + 20 + 100 + 70 + 100 - 50 + 10 - 20 + 1 + 2 + 4 - 5.
        QVERIFY2(texto.contains(QStringLiteral("242,00")), qPrintable(texto));
        for (const QString& l : linhasTexto)
            if (l.contains(QStringLiteral(" FT ")))
                QVERIFY2(!l.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("0,00")), qPrintable(l));
        // Only the totals.
        f.soTotais = true;
        f.analise = Listagens::AnaliseCobrancas::Vencidos;
        f.dias = {15, 30, 45, 60};
        doc = corre(Listagens::relatorioCobrancas(db, f));
        QVERIFY(doc);
        const QString totais = textosDe(*doc).join(QLatin1Char('\n'));
        QVERIFY2(!totais.contains(QStringLiteral(" FT ")), qPrintable(totais));
        QVERIFY(totais.contains(QStringLiteral("Documentos vencidos á data de 30-06-2024")));
        QVERIFY(totais.contains(QStringLiteral("+60 Dias")));
        QVERIFY(totais.contains(QStringLiteral("Ana (4)")));
        // 10 + 100 + 70 + 100 - 50 + 10 - 20 + 1 - 5.
        QVERIFY2(totais.contains(QStringLiteral("216,00")), qPrintable(totais));
    }

    // The journal on both kinds: a null side a debit, nothing negated, the party's rate (and
    // the active one for a rate of 0), the settled document by movement, "Sintético" merging
    // one document's side, the sort keys with and without party totals, name order, the
    // document type range with its group, and every mode, key and range running.
    // "In the order entered" is the order the movements were stored in, with number and GUID
    // keys alike (GUID keys that sort the other way round from it): on one day an invoice, the
    // receipt that settles it, and a second invoice, in the journal by entry order and in the
    // statement with their running balance; the party's own statement agrees.
    void ordemEntrada_data() { testsupport::linhasTiposBDChaves(); }
    void ordemEntrada()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        const QDate dia(2024, 3, 5);
        const Mov ms[] = {
            {1, kCli, 1, dia, kFt, QStringLiteral("1"), 0, 100.0},
            {2, kCli, 1, dia, kRe, QStringLiteral("R2"), 1, 100.0, {}, kFt, QStringLiteral("1"), dia},
            {3, kCli, 1, dia, kFt, QStringLiteral("3"), 0, 40.0},
        };
        for (const Mov& m : ms)
            QVERIFY(insere(db, m, guid));
        const auto documentos = [](const std::vector<Relatorios::Linha>& ls) {
            QStringList r;
            for (const auto& l : ls)
                r << l.valor(QStringLiteral("MV_DO")).toString();
            return r;
        };
        Listagens::FiltroDiarioContas d;
        d.contas = contas();
        d.de = d.ate = dia;
        d.ordem = {int(Listagens::OrdemDiarioContas::OrdemLancamento), -1, -1};
        QString erro;
        QCOMPARE(documentos(linhas(Listagens::relatorioDiarioContas(db, d), &erro)), (QStringList{"1", "R2", "3"}));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // By date, the same day in the order entered.
        d.ordem = {int(Listagens::OrdemDiarioContas::Data), -1, -1};
        QCOMPARE(documentos(linhas(Listagens::relatorioDiarioContas(db, d))), (QStringList{"1", "R2", "3"}));

        FiltroExtracto e;
        e.contas = contas();
        e.de = e.ate = dia;
        const auto ls = linhas(Listagens::relatorioExtracto(db, e), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(documentos(ls), (QStringList{"1", "R2", "3"}));
        QCOMPARE(Listagens::textoSaldo(num(ls[0], "XSALDO")), QStringLiteral("100,00 D"));
        QCOMPARE(Listagens::textoSaldo(num(ls[1], "XSALDO")), QStringLiteral("0,00 D"));
        QCOMPARE(Listagens::textoSaldo(num(ls[2], "XSALDO")), QStringLiteral("40,00 D"));
        const auto proprio = ContasCorrentes::extracto(db, kCli, 1, dia, dia);
        OVINTRA_VERIFICA(proprio);
        QCOMPARE(Listagens::textoSaldo(proprio->last().saldo), QStringLiteral("40,00 D"));
    }

    void diario_data() { testsupport::linhasTiposBD(); }
    void diario()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(prepara(db));
        const Mov ms[] = {
            {1, kCli, 1, QDate(2024, 3, 5), kFt, QStringLiteral("1"), 0, 100.0},
            {2, kCli, 1, QDate(2024, 3, 5), kFt, QStringLiteral("1"), 0, 50.0},
            {3, kCli, 1, QDate(2024, 3, 10), kRe, QStringLiteral("R3"), 1, 30.0, {}, kFt, QStringLiteral("1"), QDate(2024, 3, 5)},
            {4, kCli, 2, QDate(2024, 3, 6), kFt, QStringLiteral("2"), QVariant(), 20048.2},
            {5, kCli, 4, QDate(2024, 3, 7), kRe, QStringLiteral("R5"), 1, 25.0},
            {6, kCli, 3, QDate(2024, 3, 8), kFt, QStringLiteral("3"), 0, 10.0},
            {7, kCli, 1, QDate(2024, 4, 1), kFt, QStringLiteral("X"), 0, 999.0},
            {8, kCli, 5, QDate(2024, 3, 9), kFt, QStringLiteral("9"), 0, 7.0},
        };
        for (const Mov& m : ms)
            QVERIFY(insere(db, m));
        using Listagens::ModoDiarioContas;
        Listagens::FiltroDiarioContas f;
        f.contas = contas();
        f.de = QDate(2024, 3, 1);
        f.ate = QDate(2024, 3, 31);
        QString erro;
        auto ls = linhas(Listagens::relatorioDiarioContas(db, f), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QStringList vistos;
        for (const auto& l : ls)
            vistos << QStringLiteral("%1 %2 %3 %4 %5%6")
                          .arg(l.valor(QStringLiteral("MV_COD")).toInt())
                          .arg(l.valor(QStringLiteral("MV_DO")).toString())
                          .arg(num(l, "MV_VAL1"))
                          .arg(num(l, "MV_VAL2"))
                          .arg(l.valor(QStringLiteral("XDESCR_ABRV2")).toString(),
                               l.valor(QStringLiteral("XMV_NDOC_AB")).toString());
        QCOMPARE(vistos, (QStringList{"1 1 100 0 ", "1 1 50 0 ", "2 2 100 0 ", "4 R5 0 25 ", "3 3 10 0 ", "5 9 7 0 ",
                                      "1 R3 0 30 FT1"}));
        // Summary: one line per document and side, no settled document.
        f.modo = ModoDiarioContas::Sintetico;
        ls = linhas(Listagens::relatorioDiarioContas(db, f), &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(ls.size(), size_t(6));
        QCOMPARE(num(ls[0], "MV_VAL1"), 150.0);
        QCOMPARE(ls[0].valor(QStringLiteral("XMV_NDOC_AB")).toString(), QString());
        // Party totals under a date sort: each party's rows together.
        f.modo = ModoDiarioContas::Detalhado;
        f.porTerceiro = true;
        QCOMPARE(codigos(linhas(Listagens::relatorioDiarioContas(db, f))), (QList<qint32>{1, 1, 1, 2, 3, 4, 5}));
        // By name: namesakes by code.
        f.porTerceiro = false;
        f.contas.chave = ChaveContas::Nome;
        f.ordem = {1, -1, -1};
        QList<qint32> porNome = codigos(linhas(Listagens::relatorioDiarioContas(db, f)));
        porNome.removeAll(1);
        QCOMPARE(porNome, (QList<qint32>{3, 4, 2, 5}));
        // The receipts alone, grouped by their type.
        f.contas.chave = ChaveContas::Documentos;
        f.contas.doDocumento = f.contas.aoDocumento = kRe;
        f.ordem = {0, 1, 2};
        auto doc = corre(Listagens::relatorioDiarioContas(db, f));
        QVERIFY(doc);
        QString texto = textosDe(*doc).join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("Documento:")) && texto.contains(QStringLiteral("Recibo"))
                     && texto.contains(QStringLiteral("55,00")) && !texto.contains(QStringLiteral("100,00")),
                 qPrintable(texto));

        // Every mode, sort key, party total and range runs, with the same grand totals.
        for (int modo = 0; modo < 3; ++modo)
            for (int chave = 0; chave < 6; ++chave)
                for (int k = -1; k < 5; ++k)
                    for (bool porTerceiro : {false, true}) {
                        Listagens::FiltroDiarioContas g;
                        g.contas = contas();
                        g.contas.chave = ChaveContas(chave);
                        if (chave >= 2 && chave <= 4) {
                            g.contas.doNome = QStringLiteral("A");
                            g.contas.aoNome = QStringLiteral("zz");
                        }
                        g.de = f.de;
                        g.ate = f.ate;
                        g.modo = ModoDiarioContas(modo);
                        g.ordem = {k, k < 0 ? -1 : (k + 1) % 5, k < 0 ? -1 : 4};
                        g.porTerceiro = porTerceiro;
                        const auto rs = linhas(Listagens::relatorioDiarioContas(db, g), &erro);
                        QVERIFY2(erro.isEmpty(), qPrintable(QStringLiteral("%1 %2 %3: %4").arg(modo).arg(chave).arg(k).arg(erro)));
                        double deb = 0, cre = 0;
                        for (const auto& l : rs) {
                            deb += num(l, "MV_VAL1");
                            cre += num(l, "MV_VAL2");
                        }
                        QCOMPARE(deb, 267.0);
                        QCOMPARE(cre, 55.0);
                    }

        // The printed journal: heading, party totals, grand totals; "Só Totais" says "(Detalhado)".
        f = Listagens::FiltroDiarioContas{};
        f.contas = contas();
        f.de = QDate(2024, 3, 1);
        f.ate = QDate(2024, 3, 31);
        f.porTerceiro = true;
        doc = corre(Listagens::relatorioDiarioContas(db, f));
        QVERIFY(doc);
        texto = textosDe(*doc).join(QLatin1Char('\n'));
        QVERIFY2(texto.contains(QStringLiteral("Diário de movimentos")) && texto.contains(QStringLiteral("(Detalhado)"))
                     && texto.contains(QStringLiteral("De 01-03-2024 a 31-03-2024")),
                 qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("267,00")) && texto.contains(QStringLiteral("55,00")));
        QVERIFY(texto.contains(QStringLiteral("150,00")));   // party 1's debits
        f.modo = ModoDiarioContas::SoTotais;
        doc = corre(Listagens::relatorioDiarioContas(db, f));
        QVERIFY(doc);
        texto = textosDe(*doc).join(QLatin1Char('\n'));
        QVERIFY(texto.contains(QStringLiteral("(Detalhado)")) && texto.contains(QStringLiteral("267,00")));
        QVERIFY2(!texto.contains(QStringLiteral("R5")), qPrintable(texto));
    }

    // The link of a party's name, both ways.
    void ligacao()
    {
        QCOMPARE(Listagens::ligacaoTerceiro(QStringLiteral("C"), 25), QStringLiteral("  C25"));
        QString t;
        qint32 c = 0;
        QVERIFY(Listagens::leLigacaoTerceiro(QStringLiteral("  C25"), t, c));
        QCOMPARE(t, QStringLiteral("C"));
        QCOMPARE(c, 25);
        QVERIFY(!Listagens::leLigacaoTerceiro(QStringLiteral("CLI"), t, c));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRelatoriosContas)

} // namespace tst_relatorioscontas

#include "tst_relatorioscontas.moc"
