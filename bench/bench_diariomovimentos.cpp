// The movements journal over a company of 1,000,000 document lines in 100,000 documents over one
// year (OVINTRA_BENCH_DIAMOV_LINHAS changes the count of lines), on SQLite always and on MariaDB
// when the OVINTRA_TEST_MYSQL_* variables name a server; every movement type, every warehouse,
// the whole year, no currency chosen:
//   Linhas          the journal's statement read plainly, every column of every row (sql_ms),
//                   against the journal's rows as the report reads them: the same statement
//                   through the read-only runner with every row's figures computed, no pages
//                   (linhas_ms); target: at most 1.5 times plain SQL.
//   Leitor          the same statement through the read-only runner alone (leitor_ms), without
//                   the rows' figures, against plain SQL (sql_ms).
//   TodasAsPaginas  the whole run to its last page (total_ms, paginas) and its peak resident
//                   memory (pico_MiB), which must stay flat from 100,000 to 1,000,000 lines.
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/listagens/DiarioMovimentos.h"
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

int linhasDiaMov()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_DIAMOV_LINHAS");
    return n > 0 ? n : 1000000;
}

// Inserts rows 1 to total in batches. For each row number, linha appends exactly one value per
// entry of colunas, in the same order. It opens no transaction, so the caller decides what is
// undone when a batch fails.
bool insereDiaMov(QSqlDatabase db, const QString& tabela, const QStringList& colunas, int total,
                  const std::function<void(int, QVariantList&)>& linha)
{
    // The bound values grow with the columns: the 16 columns of the headers make 3,200 values in a
    // full batch.
    const int lote = 200;
    for (int inicio = 1; inicio <= total; inicio += lote) {
        // The last batch takes what remains, and the statement is built for that size: with 500
        // rows the batches start at 1, 201 and 401 and hold 200, 200 and 100.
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

// Documents of ten lines each over one year, of 500 articles, in three warehouses: sales with
// discounts, one in fifty a credit note, one in a hundred cancelled, one in twenty a transfer.
bool preencheDiaMov(QSqlDatabase db, int linhas)
{
    QSqlQuery t(db);
    // Codes 901 to 903 are the ones the tipo lambda below gives to the documents, so the two must
    // change together.
    if (!Dialecto::corre(t,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, "
                                        "DOC_AUTONUM, DOC_MOVCCO) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 0), "
                                        "(902, 'V', 'C', 'NCR', 'Crédito', 0, 'N', 0), "
                                        "(903, 'T', 'T', 'TRF', 'Transferência', 0, 'N', 0)"),
                         {})
        || !Dialecto::corre(t, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Norte'), (3, 'Sul')"), {}))
        return false;
    // One transaction spans all the batches, which saves a commit for each of the 5,000 line
    // inserts that 1,000,000 lines need.
    if (!db.transaction())
        return false;
    // The count is rounded down to whole documents of ten lines: 1,005 gives 100 documents and
    // 1,000 lines. Anything under 10 still gives one document with ten lines.
    const int documentos = std::max(1, linhas / 10);
    // The two special cases never meet, since multiples of 20 are even and numbers of the form 50n
    // + 1 are odd. Document 20 is a 903, document 51 a 902 and document 52 a 901.
    const auto tipo = [](int i) { return i % 20 == 0 ? 903 : i % 50 == 1 ? 902 : 901; };
    // The chain stops at the first table that fails, and insereDiaMov has already printed the
    // reason.
    const bool ok =
        insereDiaMov(db, QStringLiteral("vrelart"), {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME")}, 500,
                     [](int i, QVariantList& v) {
                         // The number is padded to four digits, as in ART0007. The lines below
                         // build their article codes in the same form, which is what makes them
                         // match.
                         v << QStringLiteral("ART%1").arg(i, 4, 10, QLatin1Char('0')) << QStringLiteral("Artigo %1").arg(i);
                     })
        && insereDiaMov(db, QStringLiteral("vrelcabstk"),
                        {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                         QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                         QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("DESC1_S"), QStringLiteral("DESC2_S"),
                         QStringLiteral("CAMBIO_S"), QStringLiteral("MARCA_S"), QStringLiteral("MOEDA_S"),
                         QStringLiteral("DSCFIN_TD"), QStringLiteral("DSCLIN_TD"), QStringLiteral("ARMAZEM_S"),
                         QStringLiteral("ARMAZEM_2")},
                        documentos,
                        [&](int i, QVariantList& v) {
                            // A transfer's second warehouse is the next of the three in turn, so
                            // it always differs from the first: document 20 goes from 3 to 1.
                            // Dates rise with the document number, so with 100,000 documents
                            // number 50,000 falls 182 days in, on 2 July. The product is 64-bit
                            // because 365 times the number passes an int at about 5.9 million
                            // documents.
                            const int tp = tipo(i);
                            v << i << tp << QString::number(i) << QDate(2026, 1, 1).addDays((i * 365LL) / documentos)
                              << QStringLiteral("CLI") << (i % 500) + 1 << QStringLiteral("Cliente %1").arg((i % 500) + 1)
                              << 10.0 << 5.0 << 1.0 << (i % 100 == 7 ? 1 : 0) << 1 << 1.5 << 12.25 << (i % 3) + 1
                              << (tp == 903 ? QVariant((i + 1) % 3 + 1) : QVariant(0));
                        })
        && insereDiaMov(db, QStringLiteral("vrellinstk"),
                        {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("CODART_LS"),
                         QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"),
                         QStringLiteral("DESC1_LS"), QStringLiteral("DESC2_LS"), QStringLiteral("TIPTER_LS"),
                         QStringLiteral("NRCLI_LS"), QStringLiteral("NRDOC_LS"), QStringLiteral("DATA_DOC_LS")},
                        documentos * 10,
                        [documentos](int i, QVariantList& v) {
                            const int doc = (i - 1) / 10 + 1;
                            const int art = (i * 7) % 500 + 1;
                            v << doc << (i - 1) % 10 + 1 << QStringLiteral("ART%1").arg(art, 4, 10, QLatin1Char('0'))
                              << QStringLiteral("Artigo %1").arg(art) << 2.0 << 12.5 << 2.5 << 0.0 << QStringLiteral("CLI")
                              << (doc % 500) + 1 << QString::number(doc)
                              << QDate(2026, 1, 1).addDays((doc * 365LL) / documentos);
                        });
    if (!ok) {
        // This undoes the articles, headers and lines. The document types and warehouses went in
        // before the transaction began and stay.
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroDiarioMovimentos filtroDiaMov()
{
    Listagens::FiltroDiarioMovimentos f;
    f.de = QDate(2026, 1, 1);
    f.ate = QDate(2026, 12, 31);
    f.temTipos = true;
    // The range 1 to 9999 takes in the three types used by the filled documents, 901 to 903.
    f.doTipo = 1;
    f.aoTipo = 9999;
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    // A fixed day rather than the clock's, so that the report gets the same input whenever the
    // benchmark runs.
    f.hoje = QDate(2026, 12, 31);
    return f;
}

// What the report's rows see of a run without pages.
class ExecucaoSemPaginas final : public Relatorios::Execucao {
public:
    // Keeps only a reference, so the report must outlive this object.
    explicit ExecucaoSemPaginas(Relatorios::Relatorio& r)
        : m_r(r)
    {
    }
    Relatorios::Relatorio& relatorio() override { return m_r; }
    const Relatorios::Linha& linha() const override { return m_linha; }
    // m_linha is never assigned, so the current and the previous row are both blank. With no page,
    // summaries or script either, this suits only a definition that works from the row passed to
    // buscaLinha.
    const Relatorios::Linha& linhaAnterior() const override { return m_linha; }
    int pagina() const override { return 0; }
    QVariant resumo(const QString&) const override { return {}; }
    Relatorios::ObjectoScript* script() const override { return nullptr; }

private:
    Relatorios::Relatorio& m_r;
    Relatorios::Linha m_linha;
};

// Times the plain statement first, then drives the report's definition by hand, from inicia
// through buscaLinha until no row comes back, then termina. Both sides are built from the same
// filter, which makes the ratio meaningful.
void linhasDiaMovBench(benchmark::State& estado, QSqlDatabase db)
{
    const Listagens::FiltroDiarioMovimentos f = filtroDiaMov();
    const Listagens::Consulta c = Listagens::consultaDiarioMovimentos(f);
    double sql = 0, definicao = 0;
    qint64 lidas = 0, linhas = 0;
    for (auto _ : estado) {
        const double ms = benchlistagens::simples(estado, db, c, lidas);
        if (ms < 0)
            return;
        sql = ms;
        QElapsedTimer t;
        t.start();
        auto prep = Listagens::relatorioDiarioMovimentos(db, f);
        if (!prep) {
            estado.SkipWithError(qPrintable(prep.mensagem));
            return;
        }
        // The clock starts again here, so linhas_ms leaves out the preparation of the report.
        t.restart();
        ExecucaoSemPaginas ex(prep->relatorio);
        Relatorios::Linha l;
        linhas = 0;
        // A report error is caught so that it marks this benchmark as failed with its message
        // instead of ending the whole program.
        try {
            prep->definicao->inicia(ex);
            while (prep->definicao->buscaLinha(ex, l) == Relatorios::Definicao::Busca::Linha) {
                // Keeps the compiler from dropping the work on a row that nothing else reads.
                benchmark::DoNotOptimize(l);
                ++linhas;
            }
            prep->definicao->termina(ex);
        } catch (const Relatorios::ErroRelatorio& e) {
            estado.SkipWithError(e.what());
            return;
        }
        // Nanoseconds are divided down because elapsed() would give whole milliseconds only.
        definicao = t.nsecsElapsed() / 1e6;
    }
    estado.counters["linhas"] = static_cast<double>(linhas);
    estado.counters["sql_ms"] = sql;
    estado.counters["linhas_ms"] = definicao;
    estado.counters["linhas/sql"] = sql > 0 ? definicao / sql : 0;
    // A ratio between runs over different numbers of rows would mean nothing, so a mismatch fails
    // the benchmark even though its counters are set.
    if (lidas != linhas)
        estado.SkipWithError("the journal read a different number of rows");
}

void todasAsPaginasDiaMov(benchmark::State& estado, QSqlDatabase db)
{
    const Listagens::FiltroDiarioMovimentos f = filtroDiaMov();
    // The report is handed over as a function that builds it, so its creation happens inside the
    // helper. The lambda refers to f and db, which last until this call returns.
    benchlistagens::primeiraPagina(estado, db, Listagens::consultaDiarioMovimentos(f),
                                   [&] { return Listagens::relatorioDiarioMovimentos(db, f); });
}

void leitorDiaMov(benchmark::State& estado, QSqlDatabase db)
{
    benchlistagens::todasAsLinhas(estado, db, Listagens::consultaDiarioMovimentos(filtroDiaMov()), 25);
}

// Each registration stores a copy of db, and copies of a QSqlDatabase share one connection, so
// that connection must stay open until the benchmarks have run. The temporary name is enough,
// since the library keeps its own copy.
void registaDiaMov(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Leitor/") + kind), leitorDiaMov, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Linhas/") + kind), linhasDiaMovBench, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("TodasAsPaginas/") + kind), todasAsPaginasDiaMov, db)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    const int linhas = linhasDiaMov();
    // The temporary folder outlives this call, which receives the fill and the registration as
    // callbacks and supplies the exit code. The fill returns false when the data could not be
    // written.
    return benchbases::correEmpresas(
        QStringLiteral("bench_diariomovimentos"), pasta.path(),
        [linhas](QSqlDatabase db) { return preencheDiaMov(db, linhas); }, registaDiaMov,
        QStringLiteral("%1 document lines in each database").arg(linhas));
}
