// The profit margins by last purchase over a company of 1,000,000 document lines
// (OVINTRA_BENCH_MARGENS_LINHAS changes the count): 15 % are the sale lines of the year listed,
// 30 % purchases of the same 1,000 articles over three years and the rest sale lines of the two
// years before; on SQLite always and on MariaDB when the OVINTRA_TEST_MYSQL_* variables name a
// server. The cost of every sale line is resolved inside the one statement (no query per row):
//   PrimeiraPagina  the statement run plainly to its first row (sql_1a_linha_ms), and the report
//                   prepared and run by the report engine to its page 1 (pagina1_ms) and to its
//                   last page (total_ms), grouped by customer and article, or by customer and
//                   family (fewer lines printed).
//   TodasAsLinhas   every row of the statement read plainly (sql_ms) and through the read-only
//                   runner the reports use (leitor_ms).
// Target: the margins by last purchase to their last page within 5 s on SQLite.
// Figures on the development machine (RelWithDebInfo, 8 cores shared with other builds, load 15-18):
//   sqlite, 1,000,000 lines:  customers/articles: first row 2.3 s, page 1 2.6 s, 2,587 pages in 11 s;
//                             customers/families: first row 2.2 s, page 1 2.3 s, 151 pages in 6.9 s;
//                             runner 2.2 s against 2.4 s plain (0.92)
//   mariadb, 1,000,000 lines: customers/articles: first row 29 s, page 1 28 s, 2,587 pages in 36 s;
//                             customers/families: page 1 22 s, 151 pages in 27 s; runner 31 s
//                             against 30 s plain (1.02), measured beside a build of the tree; the
//                             purchases' derived table alone reads in 11 s. With a sub-select per
//                             sale line, as SQLite runs it, the statement passed the runner's 30 s
//                             limit (about 1 ms a sale line: no range on the sale's date).
#include "BasesBench.h"
#include "ListagensBench.h"
#include "data/listagens/MargensLucro.h"

#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int linhasPedidas()
{
    const int n = qEnvironmentVariableIntValue("OVINTRA_BENCH_MARGENS_LINHAS");
    return n > 0 ? n : 1000000;
}

constexpr int kLinhasPorDocumento = 10;
constexpr int kClientes = 300;
constexpr int kArtigos = 1000;
constexpr int kFamilias = 20;

bool preenche(QSqlDatabase db, int linhas)
{
    QSqlQuery t(db);
    for (const char* s : {"INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                          "DOC_MOVCCO, DOC_QTDSTK, DOC_PRMSTK) VALUES (901, 'V', 'F', 'FAC', 'Factura', 0, 'N', 0, 'S', 'N')",
                          "INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, DOC_NUM, DOC_AUTONUM, "
                          "DOC_MOVCCO, DOC_QTDSTK, DOC_PRMSTK) VALUES (920, 'C', 'F', 'VFA', 'Compra', 0, 'N', 0, 'E', 'A')"})
        if (!Dialecto::corre(t, QString::fromLatin1(s), {}))
            return false;
    if (!db.transaction())
        return false;
    const int documentos = linhas / kLinhasPorDocumento;
    const int vendasAno = documentos * 15 / 100;
    const int compras = documentos * 30 / 100;
    // Documents 1.. vendasAno: sales of 2026; then purchases of 2024 to 2026; then older sales.
    const auto documento = [&](int i, bool& venda, QDate& data) {
        if (i <= vendasAno) {
            venda = true;
            data = QDate(2026, 1, 1).addDays(((i - 1) * 365LL) / vendasAno);
        } else if (i <= vendasAno + compras) {
            venda = false;
            data = QDate(2024, 1, 1).addDays(((i - vendasAno - 1) * 1095LL) / compras);
        } else {
            venda = true;
            data = QDate(2024, 1, 1).addDays(((i - vendasAno - compras - 1) * 730LL) / (documentos - vendasAno - compras));
        }
    };
    const bool ok =
        benchbases::insereLotes(db, QStringLiteral("vrelvend"), {QStringLiteral("VENDE_COD"), QStringLiteral("VENDE_TER")}, 10,
                                [](int i, QVariantList& v) { v << i << QStringLiteral("Vendedor %1").arg(i, 2, 10, QLatin1Char('0')); })
        && benchbases::insereLotes(db, QStringLiteral("vrelfam"), {QStringLiteral("COD_FAMILIA"), QStringLiteral("ART_FAMILIA")},
                                   kFamilias, [](int i, QVariantList& v) { v << 100 + i << QStringLiteral("Familia %1").arg(i, 2, 10, QLatin1Char('0')); })
        && benchbases::insereLotes(db, QStringLiteral("vrelart"),
                                   {QStringLiteral("ART_COD"), QStringLiteral("ART_NOME"), QStringLiteral("ART_FAM")}, kArtigos,
                                   [](int i, QVariantList& v) {
                                       v << QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0'))
                                         << QStringLiteral("Artigo %1").arg(i, 4, 10, QLatin1Char('0')) << 101 + (i % kFamilias);
                                   })
        && benchbases::insereLotes(db, QStringLiteral("vrelter"),
                                   {QStringLiteral("TIPOTER"), QStringLiteral("CODTER"), QStringLiteral("NOMETER")}, kClientes,
                                   [](int i, QVariantList& v) { v << QStringLiteral("CLI") << i << QStringLiteral("Cliente %1").arg(i); })
        && benchbases::insereLotes(db, QStringLiteral("vrelcabstk"),
                                   {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"),
                                    QStringLiteral("DATA_DOC_S"), QStringLiteral("TIPTER_S"), QStringLiteral("NRCLI_S"),
                                    QStringLiteral("NRVEND_S"), QStringLiteral("CAMBIO_S"), QStringLiteral("MARCA_S"),
                                    QStringLiteral("MOEDA_S")},
                                   documentos,
                                   [&](int i, QVariantList& v) {
                                       bool venda = false;
                                       QDate data;
                                       documento(i, venda, data);
                                       v << i << (venda ? 901 : 920) << QString::number(i) << data << QStringLiteral("CLI")
                                         << (i % kClientes) + 1 << (i % 10) + 1 << 1.0 << 0 << 1;
                                   })
        && benchbases::insereLotes(db, QStringLiteral("vrellinstk"),
                                   {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("DATA_DOC_LS"),
                                    QStringLiteral("TIPO_DOC_LS"), QStringLiteral("NRDOC_LS"), QStringLiteral("TIPTER_LS"),
                                    QStringLiteral("NRCLI_LS"), QStringLiteral("LINHA_DOC_LS"), QStringLiteral("CODART_LS"),
                                    QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS"), QStringLiteral("DESC1_LS"),
                                    QStringLiteral("DESC2_LS")},
                                   documentos * kLinhasPorDocumento,
                                   [&](int n, QVariantList& v) {
                                       const int i = (n - 1) / kLinhasPorDocumento + 1;
                                       const int linha = (n - 1) % kLinhasPorDocumento + 1;
                                       bool venda = false;
                                       QDate data;
                                       documento(i, venda, data);
                                       quint32 x = quint32(n) * 2654435761u;
                                       x ^= x >> 15;
                                       const int artigo = int(x % kArtigos) + 1;
                                       v << i << linha << data << (venda ? 901 : 920) << QString::number(i)
                                         << QStringLiteral("CLI") << (i % kClientes) + 1 << linha
                                         << QStringLiteral("A%1").arg(artigo, 4, 10, QLatin1Char('0')) << 2.0
                                         << (venda ? 15.0 : 10.0) + (n % 7) << 5.0 << 0.0;
                                   });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

Listagens::FiltroMargens filtro(Listagens::NivelMargem nivel2)
{
    Listagens::FiltroMargens f;
    f.nivel2 = nivel2;
    f.inicio = QDate(2026, 1, 1);
    f.fim = QDate(2026, 12, 31);
    f.empresa = QStringLiteral("Empresa de Teste, Lda");
    f.hoje = QDate(2026, 12, 31);
    return f;
}

void primeiraPagina(benchmark::State& estado, QSqlDatabase db, Listagens::NivelMargem nivel2)
{
    const Listagens::FiltroMargens f = filtro(nivel2);
    benchlistagens::primeiraPagina(estado, db, Listagens::consultaMargens(f, Dialecto::tipoDe(db)),
                                   [&] { return Listagens::relatorioMargens(db, f); });
}

void todasAsLinhas(benchmark::State& estado, QSqlDatabase db)
{
    benchlistagens::todasAsLinhas(estado, db,
                                  Listagens::consultaMargens(filtro(Listagens::NivelMargem::Artigos), Dialecto::tipoDe(db)),
                                  14);
}

void regista(const QString& kind, QSqlDatabase db)
{
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiraPagina/ClientesArtigos/") + kind), primeiraPagina, db,
                                 Listagens::NivelMargem::Artigos)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("PrimeiraPagina/ClientesFamilias/") + kind), primeiraPagina, db,
                                 Listagens::NivelMargem::Familias)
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
    const int linhas = linhasPedidas();
    return benchbases::correEmpresas(
        QStringLiteral("bench_margens"), pasta.path(), [linhas](QSqlDatabase db) { return preenche(db, linhas); },
        regista, QStringLiteral("%1 document lines in each database").arg(linhas));
}
