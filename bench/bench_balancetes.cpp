// The article trial balance over a company of 1,000,000 document lines in 100,000 documents over
// one year (OVINTRA_BENCH_BALART_LINHAS changes the count of lines), on SQLite always and on
// MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server. A fifth of the documents are
// purchases, three fifths sales, a tenth customers' orders and a tenth their deliveries (each
// line names its order). For the purchases/sales balance and for the customers' orders, over the
// whole year, by code, without details:
//   Leitor     every row of the balance's statement read plainly (sql_ms) and through the
//              read-only runner the reports use (leitor_ms): within 1.5 times plain SQL (the
//              orders' kind, its deliveries joined, within 2).
//   Relatorio  the statement read plainly against the whole balance run by the report engine
//              (relatorio_ms: every row fetched, valued and summed, the pages laid out), with its
//              peak resident memory (pico_MiB), which must stay flat from 100,000 to 1,000,000
//              lines.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds): see the
// closing note of the change that brought the balances.
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/Balancetes.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

int linhasBal()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_BALART_LINHAS");
    return n > 0 ? n : 1000000;
}

bool insereBal(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int total,
               const std::function<void(int, QVariantList&)>& linha)
{
    const int lote = 200;
    for (int inicio = 1; inicio <= total; inicio += lote) {
        const int n = std::min(lote, total - inicio + 1);
        QVariantList v;
        for (int i = inicio; i < inicio + n; ++i)
            linha(i, v);
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(tabela, colunas, n), v)) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// The type of document i: 1 and 2 of ten purchases, 3 to 8 sales, 9 an order, 10 its delivery.
int tipoBal(int documento)
{
    const int r = documento % 10;
    return r == 9 ? 808 : r == 0 ? 809 : r <= 2 ? 801 : 802;
}

bool preencheBal(QSqlDatabase db, int linhas)
{
    for (const char* t : {"(801, 'C', 'VFA', 'Compra', 'A', 'A', 0, 'N', 0)", "(802, 'V', 'FAC', 'Factura', 'S', 'S', 0, 'N', 0)",
                          "(808, 'N', 'ENC', 'Encomenda', 'N', 'N', 0, 'N', 0)", "(809, 'V', 'GUI', 'Guia', 'S', 'S', 0, 'N', 0)"}) {
        QSqlQuery q(db);
        if (!Dialecto::corre(q,
                             QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_ABRV, DOC_NOME, DOC_QTDSTK, "
                                            "DOC_VALSTK, DOC_NUM, DOC_AUTONUM, DOC_MOVCCO) VALUES ")
                                 + QString::fromLatin1(t),
                             {}))
            return false;
    }
    if (!db.transaction())
        return false;
    const int documentos = std::max(10, linhas / 10);
    const auto data = [documentos](int doc) { return QDate(2026, 1, 1).addDays((doc * 364LL) / documentos); };
    const bool ok =
        insereBal(db, QStringLiteral("vrelart"), {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_FAM")},
                  500,
                  [](int i, QVariantList& v) {
                      v << QStringLiteral("ART%1").arg(i, 4, 10, QLatin1Char('0')) << QStringLiteral("Artigo %1").arg(i) << 1;
                  })
        && insereBal(db, QStringLiteral("vrelter"),
                     {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER")}, 500,
                     [](int i, QVariantList& v) { v << QStringLiteral("CLI") << i << QStringLiteral("Cliente %1").arg(i); })
        && insereBal(db, QStringLiteral("vrelcabstk"),
                     {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                      QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                      QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("DESC1_S"), QStringLiteral("DESC2_S"),
                      QStringLiteral("CAMBIO_S"), QStringLiteral("MARCA_S"), QStringLiteral("MOEDA_S"),
                      QStringLiteral("ARMAZEM_S")},
                     documentos,
                     [&](int i, QVariantList& v) {
                         v << i << tipoBal(i) << QString::number(i) << data(i) << QStringLiteral("CLI") << (i % 500) + 1
                           << QStringLiteral("Cliente %1").arg((i % 500) + 1) << 5.0 << 0.0 << 1.0 << 0 << 1 << 1;
                     })
        && insereBal(db, QStringLiteral("vrellinstk"),
                     {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("CODART_LS"),
                      QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"),
                      QStringLiteral("DESC1_LS"), QStringLiteral("DESC2_LS"), QStringLiteral("TIPTER_LS"),
                      QStringLiteral("NRCLI_LS"), QStringLiteral("NRDOC_LS"), QStringLiteral("DATA_DOC_LS"),
                      QStringLiteral("TIPO_DOC_LS"), QStringLiteral("Encom_LS")},
                     documentos * 10,
                     [&](int i, QVariantList& v) {
                         const int doc = (i - 1) / 10 + 1;
                         const int art = (i * 7) % 500 + 1;
                         const int tipo = tipoBal(doc);
                         // A delivery's lines name the order just before it (same party, same articles).
                         const int cliente = tipo == 809 ? ((doc - 1) % 500) + 1 : (doc % 500) + 1;
                         const int artigo = tipo == 809 ? ((i - 10) * 7) % 500 + 1 : art;
                         v << doc << (i - 1) % 10 + 1 << QStringLiteral("ART%1").arg(artigo, 4, 10, QLatin1Char('0'))
                           << QStringLiteral("Artigo %1").arg(artigo) << 2.0 << 12.5 << 10.0 << 0.0 << QStringLiteral("CLI")
                           << cliente << QString::number(doc) << data(doc) << tipo
                           << (tipo == 809 ? QString::number(doc - 1) : QString());
                     });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroBalanceteArtigos filtroBal(int balancete)
{
    Listagens::FiltroBalanceteArtigos f;
    f.tipo = 2;
    f.de = QDate(2026, 1, 1);
    f.ate = QDate(2026, 12, 31);
    f.trabalho = f.ate;
    f.balancete = balancete;
    f.moedaActiva = 1;
    f.cambioActivo = 1;
    f.nomeArmazem = QStringLiteral("Todos");
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = f.ate;
    return f;
}

void linhasBalancete(benchmark::State& estado, QSqlDatabase db, int balancete)
{
    const Listagens::FiltroBalanceteArtigos f = filtroBal(balancete);
    const Listagens::Consulta c = Listagens::consultaBalanceteArtigos(f);
    double sql = 0, relatorio = 0, pico = 0;
    qint64 linhas = 0;
    int paginas = 0;
    for (auto _ : estado) {
        const double ms = benchlistagens::simples(estado, db, c, linhas);
        if (ms < 0)
            return;
        sql = ms;
        QElapsedTimer t;
        t.start();
        benchlistagens::reiniciaPico();
        auto prep = Listagens::relatorioBalanceteArtigos(db, f);
        if (!prep) {
            estado.SkipWithError(qPrintable(prep.mensagem));
            return;
        }
        Relatorios::MotorRelatorio motor(std::move(prep->relatorio));
        t.restart();
        const auto doc = motor.executa(*prep->definicao);
        relatorio = t.nsecsElapsed() / 1e6;
        pico = benchlistagens::picoMemoriaMiB();
        if (!doc) {
            estado.SkipWithError(qPrintable(motor.erro()));
            return;
        }
        paginas = doc->paginas();
    }
    estado.counters["linhas"] = static_cast<double>(linhas);
    estado.counters["sql_ms"] = sql;
    estado.counters["relatorio_ms"] = relatorio;
    estado.counters["relatorio/sql"] = sql > 0 ? relatorio / sql : 0;
    estado.counters["paginas"] = paginas;
    estado.counters["pico_MiB"] = pico;
}

void registaBal(const QString& kind, QSqlDatabase db)
{
    for (int b : {0, 2}) {
        const QString k = kind + (b ? QStringLiteral("/encomendas") : QStringLiteral("/compras_vendas"));
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Leitor/") + k), [db, b](benchmark::State& e) {
            const Listagens::Consulta c = Listagens::consultaBalanceteArtigos(filtroBal(b));
            benchlistagens::todasAsLinhas(e, db, c, b ? 23 : 22);
        })->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Relatorio/") + k), linhasBalancete, db, b)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int linhas = linhasBal();
    return benchbases::correEmpresas(
        QStringLiteral("bench_balancetes"), pasta.path(), [linhas](QSqlDatabase db) { return preencheBal(db, linhas); },
        registaBal, QStringLiteral("%1 document lines in each database").arg(linhas));
}
