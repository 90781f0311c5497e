// The article movements over a company of 1,000,000 document lines in 100,000 documents over
// one year (OVINTRA_BENCH_MOVART_LINHAS changes the count of lines), on SQLite always and on
// MariaDB when the OVINTRA_TEST_MYSQL_* variables name a server; the default grouping
// "Detalhe/Artigo/Terceiro" over a tenth of the year and over the whole year:
//   PrimeiraPagina  the statement run plainly to its first row (sql_1a_linha_ms) and the report
//                   prepared and run by the report engine to its page 1 (pagina1_ms); the whole
//                   run (total_ms) and its peak resident memory (pico_MiB), which must stay flat
//                   as the lines grow.
//   TodasAsLinhas   every row read plainly (sql_ms) and through the read-only runner the
//                   reports use (leitor_ms): the runner within 1.5 times plain SQL.
// Targets: page 1 within 0.5 s after the plain first row; memory at 1,000,000 lines within 1.2
// times that at 100,000.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds), SQLite:
//   100,000 lines, whole year:   first row 202 ms, page 1 220 ms, 2,200 pages in 4.8 s, peak 83 MiB;
//                                runner 750 ms against 633 ms plain (1.18)
//   1,000,000 lines, whole year: first row 9.4 s, page 1 6.0 s, 19,824 pages in 111 s, peak 305 MiB;
//                                runner 10.9 s against 10.4 s plain (1.05)
// The peak grows with the pages the finished document keeps, not with the rows read.
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/MovimentosArtigos.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_MOVART_LINHAS");
    return n > 0 ? n : 1000000;
}

bool insere(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int total,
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

// Documents of ten lines each over one year, of 500 articles and 500 customers.
bool preenche(QSqlDatabase db, int linhas)
{
    QSqlQuery t(db);
    if (!Dialecto::corre(t,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                        "DOC_AUTONUM, DOC_MOVCCO) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 0)"),
                         {}))
        return false;
    if (!db.transaction())
        return false;
    const int documentos = std::max(1, linhas / 10);
    const bool ok =
        insere(db, QStringLiteral("vrelart"), {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME")}, 500,
               [](int i, QVariantList& v) { v << QStringLiteral("ART%1").arg(i, 4, 10, QLatin1Char('0')) << QStringLiteral("Artigo %1").arg(i); })
        && insere(db, QStringLiteral("vrelcabstk"),
                  {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                   QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                   QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("DESC1_S"), QStringLiteral("DESC2_S"),
                   QStringLiteral("CAMBIO_S"), QStringLiteral("MARCA_S"), QStringLiteral("MOEDA_S"), QStringLiteral("NRVEND_S")},
                  documentos,
                  [documentos](int i, QVariantList& v) {
                      v << i << 901 << QString::number(i) << QDate(2026, 1, 1).addDays((i * 365LL) / documentos)
                        << QStringLiteral("CLI") << (i % 500) + 1 << QStringLiteral("Cliente %1").arg((i % 500) + 1)
                        << 10.0 << 5.0 << 1.0 << 0 << 1 << 1;
                  })
        && insere(db, QStringLiteral("vrellinstk"),
                  {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("CODART_LS"),
                   QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"),
                   QStringLiteral("DESC1_LS"), QStringLiteral("DESC2_LS"), QStringLiteral("TIPTER_LS"),
                   QStringLiteral("NRCLI_LS"), QStringLiteral("NRDOC_LS"), QStringLiteral("DATA_DOC_LS")},
                  documentos * 10,
                  [documentos](int i, QVariantList& v) {
                      const int doc = (i - 1) / 10 + 1;
                      const int art = (i * 7) % 500 + 1;
                      v << doc << i << QStringLiteral("ART%1").arg(art, 4, 10, QLatin1Char('0'))
                        << QStringLiteral("Artigo %1").arg(art) << 2.0 << 12.5 << 0.0 << 0.0 << QStringLiteral("CLI")
                        << (doc % 500) + 1 << QString::number(doc) << QDate(2026, 1, 1).addDays((doc * 365LL) / documentos);
                  });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroMovimentosArtigos filtro(bool anoInteiro)
{
    Listagens::FiltroMovimentosArtigos f;
    f.de = QDate(2026, 1, 1);
    f.ate = anoInteiro ? QDate(2026, 12, 31) : QDate(2026, 2, 6);   // about a tenth of the year
    f.temTipos = true;
    f.doTipo = f.aoTipo = 901;
    f.aoArtigo = QStringLiteral("zzzzzzzzzz");
    f.tipoTerceiro = QStringLiteral("CLI");
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2026, 12, 31);
    return f;
}

void primeiraPagina(benchmark::State& estado, QSqlDatabase db, bool anoInteiro)
{
    const Listagens::FiltroMovimentosArtigos f = filtro(anoInteiro);
    benchlistagens::primeiraPagina(estado, db, Listagens::consultaMovimentosArtigos(f, Dialecto::tipoDe(db)),
                                   [&] { return Listagens::relatorioMovimentosArtigos(db, f); });
}

void todasAsLinhas(benchmark::State& estado, QSqlDatabase db, bool anoInteiro)
{
    benchlistagens::todasAsLinhas(estado, db, Listagens::consultaMovimentosArtigos(filtro(anoInteiro), Dialecto::tipoDe(db)), 21);
}

void regista(const QString& kind, QSqlDatabase db)
{
    for (bool ano : {false, true}) {
        const QString s = kind + (ano ? QStringLiteral("/ano") : QStringLiteral("/decimo"));
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiraPagina/") + s), primeiraPagina, db, ano)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("TodasAsLinhas/") + s), todasAsLinhas, db, ano)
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
    const int linhas = linhasPedidas();
    return benchbases::correEmpresas(
        QStringLiteral("bench_movimentosartigos"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 document lines in each database").arg(linhas));
}
