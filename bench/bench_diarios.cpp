// The documents journal over a company of 100,000 sales documents spread over one year
// (OVINTRA_BENCH_DIARIOS_LINHAS changes the count), on SQLite always and on MariaDB when the
// OVINTRA_TEST_MYSQL_* variables name a server. Each benchmark runs the journal over a date
// range of about 10,000 documents and over the whole year:
//   PrimeiraPagina  the journal's statement run plainly to its first row (sql_1a_linha_ms) and
//                   the journal prepared and run by the report engine to its page 1
//                   (pagina1_ms); the whole run (total_ms) and the peak resident memory of the
//                   run (pico_MiB, VmHWM reset before it), which must stay flat as rows grow.
//   TodasAsLinhas   every row of the statement read plainly (sql_ms) and through the read-only
//                   runner the reports use (leitor_ms): the runner within 1.5 times plain SQL.
// Targets: page 1 within 0.5 s after the plain first row; memory flat from 10,000 to 100,000.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds):
//   sqlite, 10,136 documents:  first row 34 ms, page 1 43 ms, 406 pages in 1.5 s, peak 62 MiB;
//                              runner 74 ms against 70 ms plain (1.06)
//   sqlite, 99,999 documents:  first row 149 ms, page 1 156 ms, 4,001 pages in 15.6 s, peak 81 MiB;
//                              runner 521 ms against 495 ms plain (1.05)
// Peak memory in one run of both kinds over 100,000 documents, a tenth of them and all of them
// (the runner reads a server's rows through its cursor, a batch at a time):
//   sqlite 67.6 and 67.7 MiB (1.00); mariadb 67.7 and 68.1 MiB (1.01)
// Once the report engine measured a font's space once and a section's neighbours once per
// section, at 30,000 documents beside aea18ca (scripts/compara-benchmarks.py, three rounds in
// turns on one core of a quiet machine): the whole year's 1,201 pages in 1.12 s against 2.07 s
// (0.54), a tenth's 122 pages in 145 ms against 213 ms (0.68); page 1 of a tenth in 14 ms
// against 7 ms (the first figures measured load the fonts' sizes), far within its target; peak
// 44 MiB against 40. The report alone under callgrind over the tenth (--collect-atstart=no
// --toggle-collect='Relatorios::MotorRelatorio::executa*'): 872M instructions against 1,813M.
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/DiarioDocumentos.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_DIARIOS_LINHAS");
    return n > 0 ? n : 100000;
}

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
    const QStringList colunas = {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                                 QStringLiteral("DATA_DOC_S"),      QStringLiteral("TIPTER_S"),   QStringLiteral("NRCLI_S"),
                                 QStringLiteral("NOME_CLIENTE_S"),  QStringLiteral("ILIQ_TD"),    QStringLiteral("LIQU_TD"),
                                 QStringLiteral("DSCFIN_TD"),       QStringLiteral("DSCLIN_TD"),  QStringLiteral("TOTIVA_TD"),
                                 QStringLiteral("CAMBIO_S"),        QStringLiteral("MARCA_S"),    QStringLiteral("MOEDA_S"),
                                 QStringLiteral("TBINC_TD_1"),      QStringLiteral("TBTAX_TD_1"), QStringLiteral("TBIVA_TD_1"),
                                 QStringLiteral("TBINC_TD_2"),      QStringLiteral("TBTAX_TD_2"), QStringLiteral("TBIVA_TD_2")};
    const int lote = 200;
    for (int inicio = 1; inicio <= linhas; inicio += lote) {
        const int n = std::min(lote, linhas - inicio + 1);
        QVariantList v;
        for (int i = inicio; i < inicio + n; ++i)
            v << i << 901 << QString::number(i) << QDate(2026, 1, 1).addDays((i * 365LL) / linhas)
              << QStringLiteral("CLI") << (i % 500) + 1 << QStringLiteral("Cliente %1").arg((i % 500) + 1) << 150.0
              << 177.0 << 0.0 << 0.0 << 27.0 << 1.0 << 0 << 1 << 100.0 << 23.0 << 23.0 << 50.0 << 6.0 << 3.0;
        QSqlQuery q(db);
        if (!Dialecto::corre(q, Dialecto::insercaoMultipla(QStringLiteral("vrelcabstk"), colunas, n), v)) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

Listagens::FiltroDiarioDocumentos filtro(bool anoInteiro)
{
    Listagens::FiltroDiarioDocumentos f;
    f.de = QDate(2026, 1, 1);
    f.ate = anoInteiro ? QDate(2026, 12, 31) : QDate(2026, 2, 6);   // about a tenth of the year
    f.temTipos = true;
    f.doTipo = f.aoTipo = 901;
    f.movimento = 1;
    f.moedaActiva = 1;
    f.cambioActivo = 1;
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2026, 12, 31);
    return f;
}

// The plan of the journal's statement, on stderr: its headers read in order from an index,
// only the documents of one day sorted.
void mostraPlano(QSqlDatabase db, const Listagens::Consulta& c)
{
    QSqlQuery q(db);
    const bool sqlite = Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite;
    const Dialecto::Posicional p = Dialecto::posicional(c.sql, c.parametros);
    if (!Dialecto::corre(q, (sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + p.sql, p.valores))
        return;
    while (q.next()) {
        QStringList l;
        for (int i = 0; i < q.record().count(); ++i)
            l << q.value(i).toString();
        std::fprintf(stderr, "plan: %s\n", qPrintable(l.join(QStringLiteral(" | "))));
    }
}

void primeiraPagina(benchmark::State& estado, QSqlDatabase db, bool anoInteiro)
{
    const Listagens::FiltroDiarioDocumentos f = filtro(anoInteiro);
    mostraPlano(db, Listagens::consultaDiarioDocumentos(f, Dialecto::tipoDe(db)));
    benchlistagens::primeiraPagina(estado, db, Listagens::consultaDiarioDocumentos(f, Dialecto::tipoDe(db)),
                                   [&] { return Listagens::relatorioDiarioDocumentos(db, f); });
}

void todasAsLinhas(benchmark::State& estado, QSqlDatabase db, bool anoInteiro)
{
    benchlistagens::todasAsLinhas(estado, db, Listagens::consultaDiarioDocumentos(filtro(anoInteiro), Dialecto::tipoDe(db)), 44);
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
        QStringLiteral("bench_diarios"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 documents in each database").arg(linhas));
}
