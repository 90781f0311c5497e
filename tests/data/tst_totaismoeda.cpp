// One company whose parties keep their accounts in three currencies, and every report that adds
// amounts of several documents or parties run on it: each total compared with its figure worked
// out by hand. A euro customer with an invoice settled in part, bills (one settled in part) and a
// credit note; a dollar customer (rate 1,1) with two invoices and a partial receipt; an escudo
// (Cabo Verde, no decimals, rate 110,265) customer with an invoice and a partial receipt; sales
// of one article in the three currencies and a credit note. Each amount is converted on its own
// into the report's currency and rounded before it is added, a credit takes off, and the
// settlement-request letter prints what is open; a document of several movements adds them so
// converted in every account report, its summary forms too, and a party's balance is one
// figure in the rankings as in the account reports. The recapitulative map declares a document
// at the rate it was issued at, as the tax audit file and the documents journal do. On SQLite
// and MariaDB.
// OVINTRA_USES_MARIADB
#include "base/Dinheiro.h"
#include "data/DialectoExecucao.h"
#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/contascorrentes/MovimentosManuais.h"
#include "data/listagens/AnaliseAbc.h"
#include "data/listagens/ClientesInactivos.h"
#include "data/listagens/DiarioDocumentos.h"
#include "data/listagens/MapasFiscais.h"
#include "data/listagens/MovimentosArtigos.h"
#include "data/listagens/PedidosLiquidacao.h"
#include "data/listagens/RelatoriosContas.h"
#include "data/regras/ValorItem.h"
#include "data/saft/ExportacaoSaft.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/ContasTeste.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/MoedasTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>

namespace tst_totaismoeda {

using namespace Listagens;
using contasteste::Mov;
using testsupport::executa;

namespace {

using moedasteste::kCve;
using moedasteste::kDia;
using moedasteste::kFt;
using moedasteste::kHoje;
using moedasteste::kRc;
using moedasteste::kUsd;
using moedasteste::prepara;

FiltroContas contas(int moeda)
{
    FiltroContas f;
    f.tipo = QStringLiteral("CLI");
    f.moeda = moeda;
    f.moedaActiva = 1;
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = kHoje;
    return f;
}

// The texts of a run, every page.
QStringList corre(ResultadoDe<Relatorios::PreparacaoRelatorio> p)
{
    auto doc = listagensteste::corre(std::move(p));
    return doc ? listagensteste::textos(*doc) : QStringList{QStringLiteral("(falhou)")};
}

// The n-th text after the k-th occurrence of a caption.
QString aSeguir(const QStringList& t, const QString& rotulo, int n = 1, int ocorrencia = 0)
{
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i) == rotulo && ocorrencia-- == 0)
            return i + n < t.size() ? t.at(i + n) : QStringLiteral("(fim)");
    return QStringLiteral("(sem %1)").arg(rotulo);
}

struct Caso {
    const char* nome;
    std::function<QStringList(QSqlDatabase)> corre;
    const char* rotulo;
    int salto;
    int ocorrencia;
    const char* esperado;
};

FiltroAnaliseArtigos filtroArtigos()
{
    FiltroAnaliseArtigos f;
    f.mes = 3;
    f.ano = 2026;
    f.acumulado = true;
    f.moeda = 1;
    f.nomeMoeda = QStringLiteral("EUR");
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = kHoje;
    return f;
}

FiltroAnaliseTerceiros filtroTerceiros(bool saldos)
{
    FiltroAnaliseTerceiros f;
    f.tipo = QStringLiteral("CLI");
    f.mes = 3;
    f.ano = 2026;
    f.moeda = 1;
    f.nomeMoeda = QStringLiteral("EUR");
    f.saldos = saldos;
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = kHoje;
    return f;
}

FiltroMapaRecapitulativo filtroMapa()
{
    FiltroMapaRecapitulativo f;
    f.tipo = QStringLiteral("CLI");
    f.nomeTipo = QStringLiteral("Clientes");
    f.trabalho = kHoje;
    f.empresa = QStringLiteral("Empresa Teste");
    return f;
}

FiltroBalancete filtroBalancete(int moeda)
{
    FiltroBalancete f;
    f.contas = contas(moeda);
    f.modo = ModoBalancete::AcumuladoAno;
    f.mes = 3;
    f.ano = 2026;
    return f;
}

FiltroExtracto filtroExtracto(int moeda, const QDate& de)
{
    FiltroExtracto f;
    f.contas = contas(moeda);
    f.contas.doCodigo = f.contas.aoCodigo = 1;
    f.de = de;
    f.ate = kHoje;
    return f;
}

// Bravo's receipt R20 of two rows of 0,05 USD (one document, two movements): each is 0,05 EUR
// on its own, their sum converted only 0,09. With an invoice of 10,00 USD (9,09) for the second
// row to settle, so that each settled item keeps one settling row. Bravo's balance in euros:
// 185,00 + 29,52 + 9,09 - 90,91 - 0,05 - 0,05 = 132,60.
bool reciboDuplo(QSqlDatabase db)
{
    const QString cli = QStringLiteral("CLI");
    const Mov movs[] = {
        {13, cli, 2, kDia, kFt, QStringLiteral("FT 5"), 0, 10.0},
        {14, cli, 2, kDia.addDays(6), kRc, QStringLiteral("R20"), 1, 0.05, {}, kFt, QStringLiteral("FT 3"), kDia},
        {15, cli, 2, kDia.addDays(6), kRc, QStringLiteral("R20"), 1, 0.05, {}, kFt, QStringLiteral("FT 5"), kDia},
    };
    for (const Mov& m : movs)
        if (!contasteste::insere(db, m))
            return false;
    return true;
}

FiltroExtracto filtroExtractoDe(int moeda, qint32 codigo, bool sintetico)
{
    FiltroExtracto f = filtroExtracto(moeda, QDate(2026, 1, 1));
    f.contas.doCodigo = f.contas.aoCodigo = codigo;
    f.sintetico = sintetico;
    return f;
}

FiltroDiarioContas filtroDiarioContas(int moeda, qint32 codigo, ModoDiarioContas modo)
{
    FiltroDiarioContas f;
    f.contas = contas(moeda);
    f.contas.doCodigo = f.contas.aoCodigo = codigo;
    f.de = QDate(2026, 1, 1);
    f.ate = kHoje;
    f.modo = modo;
    return f;
}

// The customers with no sale since the working date, Bravo's sale in dollars (203,50 USD).
FiltroInactivos filtroInactivos()
{
    FiltroInactivos f;
    f.tipo = QStringLiteral("CLI");
    f.dataTrabalho = kHoje;
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = kHoje;
    return f;
}

QStringList inactivos(QSqlDatabase db)
{
    if (!executa(db, QStringLiteral("UPDATE vrelcabstk SET LIQU_TD = 203.5 WHERE CHAVE_CABECALHO = 3")))
        return {QStringLiteral("(falhou)")};
    return corre(relatorioInactivos(db, filtroInactivos()));
}

// Two customers whose balance converts to one cent more when each movement is converted on its
// own than when their sum is: Delta (dollars) with two invoices of 71,09 USD (64,63 EUR each,
// 129,26; their 142,18 USD converted at once 129,25) and Eco (escudos) with 4.175 and 4.176 CVE
// (37,86 + 37,87 = 75,73; their 8.351 CVE at once 75,74).
bool saldosArredondados(QSqlDatabase db)
{
    const QString cli = QStringLiteral("CLI");
    if (!contasteste::gravaParte(db, {cli, 4, QStringLiteral("Delta Corp"), kUsd})
        || !contasteste::gravaParte(db, {cli, 5, QStringLiteral("Eco Lda"), kCve}))
        return false;
    const Mov movs[] = {
        {21, cli, 4, kDia, kFt, QStringLiteral("FT 21"), 0, 71.09},
        {22, cli, 4, kDia, kFt, QStringLiteral("FT 22"), 0, 71.09},
        {23, cli, 5, kDia, kFt, QStringLiteral("FT 23"), 0, 4175.0},
        {24, cli, 5, kDia, kFt, QStringLiteral("FT 24"), 0, 4176.0},
    };
    for (const Mov& m : movs)
        if (!contasteste::insere(db, m))
            return false;
    return true;
}

// A report run on the company with Delta and Eco.
std::function<QStringList(QSqlDatabase)> comSaldosArredondados(ResultadoDe<Relatorios::PreparacaoRelatorio> (*relatorio)(QSqlDatabase))
{
    return [relatorio](QSqlDatabase db) {
        return saldosArredondados(db) ? corre(relatorio(db)) : QStringList{QStringLiteral("(falhou)")};
    };
}

// Bravo's invoice FT 9 of 11,00 USD (10,00 EUR) whose side (MV_TRG) is Null: a debit for every
// report. Bravo's balance in euros becomes 123,61 + 10,00 = 133,61.
bool ladoNulo(QSqlDatabase db)
{
    return contasteste::insere(db, Mov{40, QStringLiteral("CLI"), 2, kDia, kFt, QStringLiteral("FT 9"), QVariant(), 11.0});
}

std::function<QStringList(QSqlDatabase)> comLadoNulo(const std::function<QStringList(QSqlDatabase)>& corre)
{
    return [corre](QSqlDatabase db) { return ladoNulo(db) ? corre(db) : QStringList{QStringLiteral("(falhou)")}; };
}

// The row of FT 9 in the list of movements and in Bravo's account statement (in its own
// currency), as "debit credit".
QStringList listaMovimentosLadoNulo(QSqlDatabase db)
{
    const auto c = ContasCorrentes::consultaMovimentos(Dialecto::tipoDe(db), QStringLiteral("CLI"), QDate(2026, 1, 1), kHoje);
    QSqlQuery q(db);
    if (!Dialecto::corre(q, c.sql, c.valores))
        return {QStringLiteral("(falhou)")};
    QStringList r;
    while (q.next())
        if (q.value(2).toString() == QLatin1String("FT 9"))
            r << QStringLiteral("FT 9") << Dinheiro::texto(q.value(7).toDouble()) << Dinheiro::texto(q.value(8).toDouble());
    return r;
}

QStringList extractoContaLadoNulo(QSqlDatabase db)
{
    const auto l = ContasCorrentes::extracto(db, QStringLiteral("CLI"), 2, QDate(2026, 1, 1), kHoje);
    if (!l)
        return {l.mensagem};
    QStringList r;
    for (const ContasCorrentes::LinhaExtracto& x : l.valor)
        if (x.numero == QLatin1String("FT 9"))
            r << QStringLiteral("FT 9") << Dinheiro::texto(x.debito) << Dinheiro::texto(x.credito);
    return r;
}

// Golf, a dollar customer, and its invoice numbered "100" by hand in 2025 and twice in 2026 (the
// save refuses a repeated number only on one date), at rates 1,0, 1,25 and 1,5, each posted at
// its date: the map of 2026 declares 200 / 1,25 + 300 / 1,5 = 360,00. And "7A" at 1,6 (50,00)
// beside a document "7a" of another amount: a number is matched byte for byte, as the save
// writes it. 410,00 in all.
bool numeroRepetido(QSqlDatabase db)
{
    if (!contasteste::gravaParte(db, {QStringLiteral("CLI"), 7, QStringLiteral("Golf Lda"), kUsd}))
        return false;
    const struct {
        int chave;
        const char* numero;
        QDate data;
        double cambio, total;
        bool lancado;
    } docs[] = {{61, "100", QDate(2025, 6, 1), 1.0, 100.0, true},
                {62, "100", QDate(2026, 1, 15), 1.25, 200.0, true},
                {63, "100", QDate(2026, 2, 20), 1.5, 300.0, true},
                {64, "7A", QDate(2026, 3, 1), 1.6, 80.0, true},
                {65, "7a", QDate(2026, 3, 1), 1.0, 999.0, false}};
    int mov = 60;
    for (const auto& d : docs) {
        if (!executa(db,
                     QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                    "NRCLI_S, MARCA_S, MOEDA_S, CAMBIO_S, LIQU_TD) VALUES (?, 1, ?, ?, 'CLI', 7, 0, ?, ?, ?)"),
                     {d.chave, QString::fromLatin1(d.numero), d.data, kUsd, d.cambio, d.total}))
            return false;
        if (d.lancado
            && !contasteste::insere(db, Mov{++mov, QStringLiteral("CLI"), 7, d.data, kFt, QString::fromLatin1(d.numero), 0,
                                            d.total}))
            return false;
    }
    return true;
}

// Foxtrot's invoice (36,90 USD at 1,2: 30,75) paid in full three days later by receipt R 9,
// issued at 1,1 (36,90 / 1,1 = 33,55): the receipt settles the invoice at the invoice's rate.
bool facturaPagaNoutroCambio(QSqlDatabase db);

// India, a dollar customer, invoiced 100,00 EUR in euros (posted as 110,00 USD at the day's
// 1,1) and paid 55,00 USD by a receipt issued at 1,25: the receipt settles half of the invoice,
// so it takes off half of what the invoice declares (50,00), whatever its own rate.
bool facturaEurDeParteUsd(QSqlDatabase db)
{
    return contasteste::gravaParte(db, {QStringLiteral("CLI"), 9, QStringLiteral("India Inc"), kUsd})
        && executa(db,
                   QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                  "NRCLI_S, MARCA_S, MOEDA_S, CAMBIO_S, LIQU_TD) VALUES (81, 1, '81', ?, 'CLI', 9, 0, 1, 1, 100), "
                                  "(82, 7, 'R 82', ?, 'CLI', 9, 0, ?, 1.25, 55)"),
                   {kDia, kDia.addDays(1), kUsd})
        && contasteste::insere(db, Mov{81, QStringLiteral("CLI"), 9, kDia, kFt, QStringLiteral("81"), 0, 110.0})
        && contasteste::insere(db, Mov{82, QStringLiteral("CLI"), 9, kDia.addDays(1), kRc, QStringLiteral("R 82"), 1, 55.0, {},
                                       kFt, QStringLiteral("81"), kDia});
}

// The map of every customer, also those whose amount is 0.
FiltroMapaRecapitulativo filtroMapaTodos()
{
    FiltroMapaRecapitulativo f = filtroMapa();
    f.minimo = -0.01;
    return f;
}

FiltroPendentes filtroPendentes(int moeda, qint32 codigo)
{
    FiltroPendentes f;
    f.contas = contas(moeda);
    f.contas.doCodigo = f.contas.aoCodigo = codigo;
    return f;
}

const std::vector<Caso>& casos()
{
    static const std::vector<Caso> c = {
        // 200,00 - 21,00 + 185,00; with FAR002's 100,00.
        {"ABC artigos: FAR001", [](QSqlDatabase db) { return corre(relatorioAnaliseArtigos(db, filtroArtigos())); },
         "Farinha", 1, 0, "364,00"},
        {"ABC artigos: total", [](QSqlDatabase db) { return corre(relatorioAnaliseArtigos(db, filtroArtigos())); },
         "Moeda (EUR)  -  Total final:", 1, 0, "464,00"},
        // Debits: 416,00 + (203,50 + 32,47) / 1,1 + 74.614 / 110,265.
        {"ABC terceiros: Bravo", [](QSqlDatabase db) { return corre(relatorioAnaliseTerceiros(db, filtroTerceiros(false))); },
         "Bravo Inc", 1, 0, "214,52"},
        {"ABC terceiros: total", [](QSqlDatabase db) { return corre(relatorioAnaliseTerceiros(db, filtroTerceiros(false))); },
         "Total Final:", 1, 0, "1307,20"},
        // Balances: 203,00; 214,52 - 90,91; 676,68 - 90,69.
        {"Saldos: total", [](QSqlDatabase db) { return corre(relatorioAnaliseTerceiros(db, filtroTerceiros(true))); },
         "Total Final:", 1, 0, "912,60"},
        // The map's types (invoices, credit notes, receipts): 246 - 60 - 30 - 123; 185,00 + 29,52
        // - 90,91; 676,68 - 90,69.
        {"Mapa recapitulativo: Bravo", [](QSqlDatabase db) { return corre(relatorioMapaRecapitulativo(db, filtroMapa())); },
         "Bravo Inc", 2, 0, "123,61"},
        {"Mapa recapitulativo: total", [](QSqlDatabase db) { return corre(relatorioMapaRecapitulativo(db, filtroMapa())); },
         "Cabo Lda", 2, 0, "585,99"},
        {"Balancete EUR: total", [](QSqlDatabase db) { return corre(relatorioBalancete(db, filtroBalancete(1))); },
         "Total: ", 3, 0, "912,60"},
        // Alfa's balance in escudos, each movement converted on its own: debits 27.125 + 5.513 +
        // 8.821 + 4.411, credits 6.616 + 3.308 + 13.563 (not 203 x 110,265 = 22.384).
        {"Balancete CVE: Alfa", [](QSqlDatabase db) { return corre(relatorioBalancete(db, filtroBalancete(kCve))); },
         "Alfa Lda", 3, 0, "22\u00a0383,00"},
        {"Extracto CVE: Alfa", [](QSqlDatabase db) { return corre(relatorioExtracto(db, filtroExtracto(kCve, QDate(2026, 1, 1)))); },
         "Total Ano:", 3, 0, "22\u00a0383,00 CVE"},
        // The same as an opening balance.
        {"Extracto CVE: saldo anterior", [](QSqlDatabase db) { return corre(relatorioExtracto(db, filtroExtracto(kCve, QDate(2026, 3, 12)))); },
         "Total Ano:", 3, 0, "22\u00a0383,00 CVE"},
        {"Pendentes CVE: Alfa", [](QSqlDatabase db) { return corre(relatorioPendentes(db, filtroPendentes(kCve, 1))); },
         "Total Geral:", 1, 0, "22\u00a0383,00"},
        {"Pendentes EUR: Cabo", [](QSqlDatabase db) { return corre(relatorioPendentes(db, filtroPendentes(1, 3))); },
         "Total Geral:", 1, 0, "585,99"},
        // One document of two movements: every report adds them converted one by one, so that
        // Bravo's balance is one figure.
        {"Receipt of two rows: balance sheet EUR",
         [](QSqlDatabase db) { return reciboDuplo(db) ? corre(relatorioBalancete(db, filtroBalancete(1))) : QStringList(); },
         "Bravo Inc", 3, 0, "132,60"},
        {"Receipt of two rows: pending EUR",
         [](QSqlDatabase db) { return reciboDuplo(db) ? corre(relatorioPendentes(db, filtroPendentes(1, 2))) : QStringList(); },
         "Total Geral:", 1, 0, "132,60"},
        {"Receipt of two rows: statement EUR",
         [](QSqlDatabase db) {
             return reciboDuplo(db) ? corre(relatorioExtracto(db, filtroExtractoDe(1, 2, false))) : QStringList();
         },
         "Total Extracto:", 3, 0, "132,60 EUR"},
        {"Receipt of two rows: summary statement EUR",
         [](QSqlDatabase db) {
             return reciboDuplo(db) ? corre(relatorioExtracto(db, filtroExtractoDe(1, 2, true))) : QStringList();
         },
         "Total Extracto:", 3, 0, "132,60 EUR"},
        {"Receipt of two rows: summary statement's line",
         [](QSqlDatabase db) {
             return reciboDuplo(db) ? corre(relatorioExtracto(db, filtroExtractoDe(1, 2, true))) : QStringList();
         },
         "R20", 5, 0, "0,10"},
        // Credits 90,91 + 0,05 + 0,05.
        {"Receipt of two rows: summary journal EUR",
         [](QSqlDatabase db) {
             return reciboDuplo(db) ? corre(relatorioDiarioContas(db, filtroDiarioContas(1, 2, ModoDiarioContas::Sintetico)))
                                    : QStringList();
         },
         "Total: ", 2, 0, "91,01"},
        // A party's balance in the rankings is the one the account reports give: each movement
        // converted and rounded, then added.
        {"Saldos: Delta (USD)",
         comSaldosArredondados([](QSqlDatabase d) { return relatorioAnaliseTerceiros(d, filtroTerceiros(true)); }),
         "Delta Corp", 1, 0, "129,26"},
        {"Saldos: Eco (CVE)",
         comSaldosArredondados([](QSqlDatabase d) { return relatorioAnaliseTerceiros(d, filtroTerceiros(true)); }),
         "Eco Lda", 1, 0, "75,73"},
        {"ABC terceiros: Delta (USD)",
         comSaldosArredondados([](QSqlDatabase d) { return relatorioAnaliseTerceiros(d, filtroTerceiros(false)); }),
         "Delta Corp", 1, 0, "129,26"},
        {"Balancete EUR: Delta (USD)",
         comSaldosArredondados([](QSqlDatabase d) { return relatorioBalancete(d, filtroBalancete(1)); }),
         "Delta Corp", 3, 0, "129,26"},
        {"Balancete EUR: Eco (CVE)",
         comSaldosArredondados([](QSqlDatabase d) { return relatorioBalancete(d, filtroBalancete(1)); }),
         "Eco Lda", 3, 0, "75,73"},
        {"Pendentes EUR: Delta (USD)",
         comSaldosArredondados([](QSqlDatabase d) { return relatorioPendentes(d, filtroPendentes(1, 4)); }),
         "Total Geral:", 1, 0, "129,26"},
        {"Mapa recapitulativo: Eco (CVE)",
         comSaldosArredondados([](QSqlDatabase d) { return relatorioMapaRecapitulativo(d, filtroMapa()); }),
         "Eco Lda", 2, 0, "75,73"},
        // The inactive customers' sums in the company's currency, which the page names.
        {"Clientes inactivos: Bravo", inactivos, "Bravo Inc", 4, 0, "185,00"},
        {"Clientes inactivos: currency", inactivos, "De Empresa Teste", 1, 0, "Valores em EUR"},
        // One side rule: a movement whose side is Null is a debit in every report and list.
        {"Null side: ABC terceiros Bravo",
         comLadoNulo([](QSqlDatabase d) { return corre(relatorioAnaliseTerceiros(d, filtroTerceiros(false))); }),
         "Bravo Inc", 1, 0, "224,52"},
        {"Null side: Saldos Bravo",
         comLadoNulo([](QSqlDatabase d) { return corre(relatorioAnaliseTerceiros(d, filtroTerceiros(true))); }),
         "Bravo Inc", 1, 0, "133,61"},
        {"Null side: Balancete Bravo", comLadoNulo([](QSqlDatabase d) { return corre(relatorioBalancete(d, filtroBalancete(1))); }),
         "Bravo Inc", 3, 0, "133,61"},
        {"Null side: Mapa recapitulativo Bravo",
         comLadoNulo([](QSqlDatabase d) { return corre(relatorioMapaRecapitulativo(d, filtroMapa())); }), "Bravo Inc", 2, 0,
         "133,61"},
        {"Null side: Pendentes Bravo",
         comLadoNulo([](QSqlDatabase d) { return corre(relatorioPendentes(d, filtroPendentes(1, 2))); }), "Total Geral:", 1, 0,
         "133,61"},
        {"Null side: Extracto Bravo",
         comLadoNulo([](QSqlDatabase d) { return corre(relatorioExtracto(d, filtroExtractoDe(1, 2, false))); }),
         "Total Extracto:", 3, 0, "133,61 EUR"},
        {"Null side: lista de movimentos", comLadoNulo(listaMovimentosLadoNulo), "FT 9", 1, 0, "11,00"},
        {"Null side: extracto da conta", comLadoNulo(extractoContaLadoNulo), "FT 9", 1, 0, "11,00"},
        // The map declares each document once, joined to its own header only.
        {"Mapa recapitulativo: number repeated across years",
         [](QSqlDatabase d) {
             return numeroRepetido(d) ? corre(relatorioMapaRecapitulativo(d, filtroMapa())) : QStringList{QStringLiteral("(falhou)")};
         },
         "Golf Lda", 2, 0, "410,00"},
        // A document paid in full at another rate nets to nothing in the map, as in the balance
        // sheet.
        {"Mapa recapitulativo: USD invoice paid in full at another rate",
         [](QSqlDatabase d) {
             return facturaPagaNoutroCambio(d) ? corre(relatorioMapaRecapitulativo(d, filtroMapaTodos()))
                                               : QStringList{QStringLiteral("(falhou)")};
         },
         "Foxtrot Inc", 2, 0, "0,00"},
        {"Mapa recapitulativo: EUR invoice of a USD party paid in part",
         [](QSqlDatabase d) {
             return facturaEurDeParteUsd(d) ? corre(relatorioMapaRecapitulativo(d, filtroMapa())) : QStringList{QStringLiteral("(falhou)")};
         },
         "India Inc", 2, 0, "50,00"},
        {"Balancete EUR: USD invoice paid in full at another rate",
         [](QSqlDatabase d) {
             return facturaPagaNoutroCambio(d) ? corre(relatorioBalancete(d, filtroBalancete(1))) : QStringList{QStringLiteral("(falhou)")};
         },
         "Foxtrot Inc", 3, 0, "0,00"},
    };
    return c;
}

// Foxtrot, a dollar customer, and its invoice 5 of 36,90 USD issued at 1,2 (30,75 EUR) the day
// after the others, posted as the save posts it (its type plus 1000, its number), while the
// currency table says 1,1 today.
const QDate kDiaFactura = kDia.addDays(1);

bool facturaAoCambioDoDia(QSqlDatabase db)
{
    return contasteste::gravaParte(db, {QStringLiteral("CLI"), 6, QStringLiteral("Foxtrot Inc"), kUsd})
        && executa(db,
                   QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, DATA_DOCUMENTO_S, "
                                  "TIPTER_S, NRCLI_S, MARCA_S, MOEDA_S, CAMBIO_S, TOTINC_TD, TOTIVA_TD, LIQU_TD) "
                                  "VALUES (5, 1, '5', ?, ?, 'CLI', 6, 0, ?, 1.2, 30.0, 6.9, 36.9)"),
                   {kDiaFactura, kDiaFactura, kUsd})
        && executa(db,
                   QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, NRDOC_LS, "
                                  "TIPTER_LS, NRCLI_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, "
                                  "DESC2_LS, IVA_LS) VALUES (5, 1, ?, 1, '5', 'CLI', 6, 'FAR001', 'Farinha', 1, 30.0, 0, 0, 23)"),
                   {kDiaFactura})
        && contasteste::insere(db, Mov{31, QStringLiteral("CLI"), 6, kDiaFactura, kFt, QStringLiteral("5"), 0, 36.9});
}

bool facturaPagaNoutroCambio(QSqlDatabase db)
{
    const QDate dia = kDiaFactura.addDays(3);
    return facturaAoCambioDoDia(db)
        && executa(db,
                   QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                  "NRCLI_S, MARCA_S, MOEDA_S, CAMBIO_S, LIQU_TD) VALUES (9, 7, 'R 9', ?, 'CLI', 6, 0, ?, 1.1, 36.9)"),
                   {dia, kUsd})
        && contasteste::insere(db, Mov{33, QStringLiteral("CLI"), 6, dia, kRc, QStringLiteral("R 9"), 1, 36.9, {}, kFt,
                                       QStringLiteral("5"), kDiaFactura});
}

// Hotel, a dollar customer, invoiced 55,00 USD at the table's rate (50,00 EUR) and paid 22,00
// USD by a receipt at the same rate: every item is settled at its own rate.
bool facturaAoCambioDaTabela(QSqlDatabase db)
{
    const QDate dia = kDia.addDays(2);
    return contasteste::gravaParte(db, {QStringLiteral("CLI"), 8, QStringLiteral("Hotel Inc"), kUsd})
        && executa(db,
                   QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                  "NRCLI_S, MARCA_S, MOEDA_S, CAMBIO_S, LIQU_TD) VALUES (71, 1, '71', ?, 'CLI', 8, 0, ?, 1.1, 55), "
                                  "(72, 7, 'R 72', ?, 'CLI', 8, 0, ?, 1.1, 22)"),
                   {dia, kUsd, dia.addDays(1), kUsd})
        && contasteste::insere(db, Mov{71, QStringLiteral("CLI"), 8, dia, kFt, QStringLiteral("71"), 0, 55.0})
        && contasteste::insere(db, Mov{72, QStringLiteral("CLI"), 8, dia.addDays(1), kRc, QStringLiteral("R 72"), 1, 22.0, {},
                                       kFt, QStringLiteral("71"), dia});
}

// The tax audit file of the invoice's day, and the amounts of its GrossTotal elements.
QStringList totaisSaft(testsupport::EmpresaTeste& e, const QString& pasta)
{
    if (!executa(e.principal(), QStringLiteral("DELETE FROM mainempresa"))
        || !executa(e.principal(), QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND3, EMPCONTRIB) "
                                                  "VALUES (1, 'Empresa Teste', 'Rua Um, 1', '1000-001 Lisboa', 501234567)")))
        return {QStringLiteral("(falhou)")};
    Saft::Pedido p;
    p.empresa = 1;
    p.tipoCliente = QStringLiteral("CLI");
    p.ano = kDiaFactura.year();
    p.inicio = p.fim = kDiaFactura;
    p.caminho = QDir(pasta).filePath(QStringLiteral("saft.xml"));
    p.versao = QStringLiteral("1.0.0");
    const Resultado r = Saft::exporta(e.principal(), e.bd(), p);
    if (!r)
        return {r.mensagem};
    QFile f(p.caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(sem ficheiro)")};
    QStringList totais;
    static const QRegularExpression bruto(QStringLiteral("<GrossTotal>([^<]*)</GrossTotal>"));
    for (auto it = bruto.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext();)
        totais << it.next().captured(1);
    return totais;
}

// The text pdftotext reads of a PDF, laid out.
QString textoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TstTotaisMoeda : public QObject {
    Q_OBJECT
private slots:
    void totais_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (int i = 0; i < int(casos().size()); ++i)
                QTest::newRow(qPrintable(t + QStringLiteral(": ") + QString::fromUtf8(casos()[size_t(i)].nome))) << t << i;
    }
    void totais()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(prepara(e.bd()));
        const Caso& c = casos()[size_t(caso)];
        const QStringList t = c.corre(e.bd());
        // A copy of the ranking's pages to look at, when asked for.
        if (caso == 1 && qEnvironmentVariableIsSet("OVINTRA_GUARDA_ABC"))
            if (auto doc = listagensteste::corre(relatorioAnaliseArtigos(e.bd(), filtroArtigos())))
                Relatorios::Exportacao::pdf(*doc, qEnvironmentVariable("OVINTRA_GUARDA_ABC"));
        QVERIFY2(aSeguir(t, QString::fromUtf8(c.rotulo), c.salto, c.ocorrencia) == QString::fromUtf8(c.esperado),
                 qPrintable(t.join(QLatin1Char('|'))));
    }

    // The recapitulative map declares what was invoiced: a document in dollars at its own rate
    // (36,90 / 1,2), as the tax audit file and the documents journal of the day have it, and
    // the same after the currency table's rate changes.
    void mapaAoCambioDoDocumento_data() { testsupport::linhasTiposBD(); }
    void mapaAoCambioDoDocumento()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(prepara(e.bd()));
        QVERIFY(facturaAoCambioDoDia(e.bd()));
        QTemporaryDir dir;
        QCOMPARE(totaisSaft(e, dir.path()), QStringList{QStringLiteral("30.75")});

        FiltroDiarioDocumentos d;
        d.moeda = {true, 1, QStringLiteral("EUR")};
        d.de = d.ate = kDiaFactura;
        d.temTipos = true;
        d.doTipo = d.aoTipo = 1;
        d.moedaActiva = 1;
        d.cambioActivo = 1;
        d.empresa = QStringLiteral("Empresa Teste");
        d.hoje = kHoje;
        const QStringList diario = corre(relatorioDiarioDocumentos(e.bd(), d));
        QVERIFY2(diario.contains(QStringLiteral("30,75")), qPrintable(diario.join(QLatin1Char('|'))));

        QStringList t = corre(relatorioMapaRecapitulativo(e.bd(), filtroMapa()));
        QVERIFY2(aSeguir(t, QStringLiteral("Foxtrot Inc"), 2) == QStringLiteral("30,75"), qPrintable(t.join(QLatin1Char('|'))));
        QVERIFY(executa(e.bd(), QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1.5 WHERE MOEDAS_COD = ?"), {kUsd}));
        t = corre(relatorioMapaRecapitulativo(e.bd(), filtroMapa()));
        QVERIFY2(aSeguir(t, QStringLiteral("Foxtrot Inc"), 2) == QStringLiteral("30,75"), qPrintable(t.join(QLatin1Char('|'))));
    }

    // Wherever every item is settled at its own rate, the map declares for each party what the
    // balance sheet says it owes: parties in euros, dollars and escudos, movements entered by
    // hand, documents issued and paid at the table's rate, and documents paid in full or in part
    // at other rates than their own, each type's movements counted by the map (Alfa's bills are
    // not: Alfa is left out; Golf's documents are issued at other rates than the table's).
    void mapaIgualBalancete_data() { testsupport::linhasTiposBD(); }
    void mapaIgualBalancete()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(prepara(e.bd()));
        QVERIFY(saldosArredondados(e.bd()));
        QVERIFY(facturaAoCambioDaTabela(e.bd()));
        QVERIFY(ladoNulo(e.bd()));
        // Documents paid at other rates than their own, and Golf's documents issued at other
        // rates than the table's (which the map declares as issued, and the balance sheet
        // converts at the table's rate).
        QVERIFY(facturaPagaNoutroCambio(e.bd()));
        QVERIFY(facturaEurDeParteUsd(e.bd()));
        QVERIFY(numeroRepetido(e.bd()));
        const QStringList mapa = corre(relatorioMapaRecapitulativo(e.bd(), filtroMapaTodos()));
        const QStringList balancete = corre(relatorioBalancete(e.bd(), filtroBalancete(1)));
        if (qEnvironmentVariableIsSet("OVINTRA_GUARDA_MAPA")) {
            FiltroMapaRecapitulativo f = filtroMapaTodos();
            f.detalhado = true;
            if (auto doc = listagensteste::corre(relatorioMapaRecapitulativo(e.bd(), f)))
                Relatorios::Exportacao::pdf(*doc, qEnvironmentVariable("OVINTRA_GUARDA_MAPA"));
        }
        const QStringList partes = {QStringLiteral("Bravo Inc"), QStringLiteral("Cabo Lda"),    QStringLiteral("Delta Corp"),
                                    QStringLiteral("Eco Lda"),   QStringLiteral("Hotel Inc"),   QStringLiteral("Foxtrot Inc"),
                                    QStringLiteral("India Inc")};
        for (const QString& p : partes)
            QVERIFY2(aSeguir(mapa, p, 2) == aSeguir(balancete, p, 3),
                     qPrintable(p + QStringLiteral(": ") + aSeguir(mapa, p, 2) + QStringLiteral(" / ") + aSeguir(balancete, p, 3)));
        // 55,00 - 22,00 USD at 1,1.
        QCOMPARE(aSeguir(mapa, QStringLiteral("Hotel Inc"), 2), QStringLiteral("30,00"));
    }

    // The letter of the euro customer: each item signed by its side, the credit note negative,
    // and what the customer owes as its total; read from the PDF. The dollar customer's letter
    // is in dollars. Each letter numbers its own pages.
    void carta_data() { testsupport::linhasTiposBD(); }
    void carta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(prepara(e.bd()));
        FiltroPedidos f;
        f.terceiros = contas(0);
        f.terceiros.aoCodigo = 2;
        f.de = QDate(2026, 1, 1);
        f.ate = kHoje;
        f.hoje = kHoje;
        Movimentos::ValoresLayout v;
        v.sEmpNome = QStringLiteral("Empresa Teste");
        const QString pasta = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts");
        auto doc = listagensteste::corre(pedidosLiquidacao(e.bd(), f, pasta, QStringLiteral("pedidoliquidacao.rpx"), v));
        QVERIFY(doc);
        QCOMPARE(doc->paginas(), 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cartas.pdf"));
        QString erro;
        QVERIFY2(Relatorios::Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
        if (qEnvironmentVariableIsSet("OVINTRA_GUARDA_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("OVINTRA_GUARDA_PDF"));
        const QString texto = textoPdf(pdf);
        const QStringList paginas = texto.split(QLatin1Char('\f'));
        QVERIFY2(paginas.size() >= 2, qPrintable(texto));
        const QString alfa = paginas.at(0).simplified();
        // Total 293,00, settled 90,00, open 203,00; the credit note -123,00.
        QVERIFY2(alfa.contains(QStringLiteral("Total 293,00 90,00 203,00")), qPrintable(alfa));
        QVERIFY2(alfa.contains(QStringLiteral("Valor em dívida 203,00 EUR")), qPrintable(alfa));
        QVERIFY2(alfa.contains(QStringLiteral("NC NC 1 10-03-2026 -123,00 0,00 -123,00")), qPrintable(alfa));
        QVERIFY2(alfa.contains(QStringLiteral("246,00 60,00 186,00")), qPrintable(alfa));
        QVERIFY2(alfa.contains(QString::fromUtf8("Página 1 de 1")), qPrintable(alfa));
        const QString bravo = paginas.at(1).simplified();
        QVERIFY2(bravo.contains(QStringLiteral("Valor em dívida 135,97 USD")), qPrintable(bravo));
        QVERIFY2(bravo.contains(QString::fromUtf8("Página 1 de 1")), qPrintable(bravo));
    }

    // The one routine that signs items: a credit takes off, what settles it too, Null is nothing.
    void valorItem_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QVariant>("pago");
        QTest::addColumn<QVariant>("lado");
        QTest::addColumn<double>("aberto");
        QTest::newRow("debit settled in part") << QVariant(246.0) << QVariant(60.0) << QVariant(0) << 186.0;
        QTest::newRow("credit") << QVariant(123.0) << QVariant() << QVariant(1) << -123.0;
        QTest::newRow("credit settled in part") << QVariant(QStringLiteral("50.005")) << QVariant(20.0) << QVariant(1)
                                                << -30.01;
        QTest::newRow("Null side: a debit") << QVariant(10.0) << QVariant() << QVariant() << 10.0;
        QTest::newRow("settled in full: 0, not -0") << QVariant(5.0) << QVariant(5.0) << QVariant(1) << 0.0;
    }
    void valorItem()
    {
        QFETCH(QVariant, valor);
        QFETCH(QVariant, pago);
        QFETCH(QVariant, lado);
        QFETCH(double, aberto);
        const Regras::ValorItem v = Regras::valorItem(valor, pago, lado);
        QCOMPARE(v.aberto, aberto);
        if (aberto == 0)
            QVERIFY(!std::signbit(v.aberto));
        Regras::SomaItens s;
        s.adiciona(valor, pago, lado);
        s.adiciona(QVariant(100.0), QVariant(), QVariant(0));
        QCOMPARE(s.aberto(), Dinheiro::soma({aberto, 100.0}));
    }
};

OVINTRA_SUITE(TstTotaisMoeda)

} // namespace tst_totaismoeda

#include "tst_totaismoeda.moc"
