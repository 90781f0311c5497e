// The inactive customers over a company with 20,000 customers and 100,000 sales documents
// (OVINTRA_BENCH_INACTIVOS_DOCUMENTOS changes the count), on SQLite always and on MariaDB when
// the OVINTRA_TEST_MYSQL_* variables name a server. The listing is one aggregate per customer
// (last sale, two yearly sums) with the days asked for as a condition of the statement:
//   PrimeiraPagina  the aggregate run plainly to its first row (sql_1a_linha_ms), and the report
//                   prepared and run by the report engine to its page 1 (pagina1_ms) and to its
//                   end (total_ms).
//   TodasAsLinhas   every row of the aggregate read plainly (sql_ms) and through the read-only
//                   runner the reports use (leitor_ms).
// Target: page 1 within 1 s on each kind.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds, load 5 to 15),
// 100,000 documents, 12,834 customers listed, 252 pages:
//   sqlite:   first row 225 ms, page 1 261 ms, whole report 512 ms; runner 224 ms against 231 ms plain (0.97)
//   mariadb:  first row 757 ms, page 1 716 ms, whole report 939 ms; runner 807 ms against 779 ms plain (1.04)
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/ClientesInactivos.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int documentosPedidos()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_INACTIVOS_DOCUMENTOS");
    return n > 0 ? n : 100000;
}

constexpr int kClientes = 20000;

// A quarter of the customers sell nothing after June 2005; a tenth of the documents are credit
// notes and one in fifty is cancelled.
bool preenche(QSqlDatabase db, int documentos)
{
    QSqlQuery t(db);
    for (const char* s : {"INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                          "DOC_MOVCCO) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 0)",
                          "INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                          "DOC_MOVCCO) VALUES (902, 'V', 'C', 'NC', 'Nota de crédito', 0, 'N', 0)"})
        if (!Dialecto::corre(t, QString::fromUtf8(s), {}))
            return false;
    if (!db.transaction())
        return false;
    const bool ok =
        benchbases::insereLotes(db, QStringLiteral("vrelter"),
                             {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER")}, kClientes,
                             [](int i, QVariantList& v) { v << QStringLiteral("CLI") << i << QStringLiteral("Cliente %1").arg(i); })
        && benchbases::insereLotes(
            db, QStringLiteral("vrelcabstk"),
            {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
             QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"), QStringLiteral("LIQU_TD"),
             QStringLiteral("CAMBIO_S"), QStringLiteral("MARCA_S"), QStringLiteral("MOEDA_S")},
            documentos,
            [&](int i, QVariantList& v) {
                const int cliente = (i * 7919) % kClientes + 1;
                const int dias = cliente % 4 == 0 ? 546 : 730;   // to 2005-06-30 or to 2005-12-31
                const QDate data = QDate(2004, 1, 1).addDays((i * 104729LL) % dias);
                v << i << (i % 10 == 0 ? 902 : 901) << QString::number(i) << data << QStringLiteral("CLI") << cliente
                  << 100.0 + i % 50 << 1.0 << (i % 50 == 0 ? 1 : 0) << 1;
            });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroInactivos filtroBench()
{
    Listagens::FiltroInactivos f;
    f.tipo = QStringLiteral("CLI");
    f.dias = 90;
    f.dataTrabalho = QDate(2005, 12, 31);
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2005, 12, 31);
    return f;
}

void primeiraPagina(benchmark::State& estado, QSqlDatabase db)
{
    const Listagens::FiltroInactivos f = filtroBench();
    benchlistagens::primeiraPagina(estado, db, Listagens::consultaInactivos(db, f),
                                   [&] { return Listagens::relatorioInactivos(db, f); });
}

void todasAsLinhas(benchmark::State& estado, QSqlDatabase db)
{
    benchlistagens::todasAsLinhas(estado, db, Listagens::consultaInactivos(db, filtroBench()), 5);
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiraPagina/") + kind), primeiraPagina, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("TodasAsLinhas/") + kind), todasAsLinhas, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int documentos = documentosPedidos();
    return benchbases::correEmpresas(
        QStringLiteral("bench_inactivos"), pasta.path(), [documentos](QSqlDatabase db) { return preenche(db, documentos); },
        regista, QStringLiteral("%1 documents and %2 customers in each database").arg(documentos).arg(kClientes));
}
