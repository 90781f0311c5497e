// The tax audit file (SAF-T PT) of a company with 100,000 sales documents of 10 lines each
// (1,000,000 lines), on SQLite and on MariaDB: the whole year's file, and the file of January
// alone (its first 10,000 documents). Each run reports the time, the size of the file and the
// peak memory of the process while the file is written, over what it held before (the peak is
// reset before each export), so that the two sizes show whether memory grows with the period.
//
// Data: 200 customers, 1,000 articles, invoices, cash sales and credit notes in turn; January
// holds 10,000 documents, the other months share the remaining 90,000.
#include "BasesBench.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/saft/ExportacaoSaft.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

constexpr int kDocumentos = 100000;
constexpr int kJaneiro = 10000;
constexpr int kLinhasPorDocumento = 10;
constexpr int kClientes = 200;
constexpr int kArtigos = 1000;
constexpr int kPorInstrucao = 100;

QString artigo(int i) { return QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0')); }

// The date of the n-th document: January holds the first 10,000, the rest of the year the others.
QDate dataDe(int n)
{
    if (n < kJaneiro)
        return QDate(2024, 1, 1).addDays(n * 31 / kJaneiro);
    return QDate(2024, 2, 1).addDays(qint64(n - kJaneiro) * 335 / (kDocumentos - kJaneiro));
}

// Rows written in statements of many rows.
class Insercao {
public:
    Insercao(QSqlDatabase db, QString inicio, int colunas)
        : m_db(std::move(db))
        , m_inicio(std::move(inicio))
        , m_marcas(QLatin1Char('(') + QStringList(colunas, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'))
    {
    }
    bool linha(const QVariantList& valores)
    {
        m_valores << valores;
        return ++m_linhas == kPorInstrucao ? despeja() : true;
    }
    bool despeja()
    {
        if (m_linhas == 0)
            return true;
        QSqlQuery q(m_db);
        const bool ok = ModBD::corre(q, m_inicio + QStringList(m_linhas, m_marcas).join(QLatin1Char(',')), m_valores);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        m_valores.clear();
        m_linhas = 0;
        return ok;
    }

private:
    QSqlDatabase m_db;
    QString m_inicio;
    QString m_marcas;
    QVariantList m_valores;
    int m_linhas = 0;
};

bool preenche(QSqlDatabase db)
{
    QSqlQuery q(db);
    // The company's row, in a table of the main database's shape beside the company's tables.
    if (!q.exec(QStringLiteral("CREATE TABLE mainempresa (EMPCOD INTEGER, EMPNOME VARCHAR(100), EMPEND1 VARCHAR(100), "
                               "EMPEND3 VARCHAR(100), EMPCONTRIB BIGINT, EMPTELEF1 BIGINT, EmpFax BIGINT, "
                               "EmpEmail VARCHAR(100), EmpWWW VARCHAR(100))"))
        || !q.exec(QStringLiteral("INSERT INTO mainempresa VALUES (1, 'Empresa Exemplo, Lda', 'Rua Direita, 1', "
                                  "'4000-123 Porto', 501234567, 223456789, NULL, 'geral@exemplo.pt', NULL)")))
        return false;
    Dialecto::Transacao t(db);
    Insercao terceiros(db, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, MORADA1TER, MORADA3TER, CONTRTER, "
                                          "AUTOFAC) VALUES "),
                       7);
    for (int c = 1; c <= kClientes; ++c)
        if (!terceiros.linha({QStringLiteral("CLI"), c, QStringLiteral("Cliente %1 & Filhos").arg(c),
                              QStringLiteral("Rua %1").arg(c), QStringLiteral("04000-123 Porto"),
                              QString::number(500000000 + c), 0}))
            return false;
    Insercao artigos(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_UNI, TipoA) VALUES "), 4);
    for (int a = 0; a < kArtigos; ++a)
        if (!artigos.linha({artigo(a), QStringLiteral("Artigo número %1").arg(a), 0, a % 2}))
            return false;
    if (!terceiros.despeja() || !artigos.despeja())
        return false;

    Insercao cabecalhos(db,
                        QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                       "NRCLI_S, MOEDA_S, CAMBIO_S, MARCA_S, DESC1_S, DESC2_S, CONDPAG_S, TOTINC_TD, "
                                       "TOTIVA_TD, LIQU_TD, DSCFIN_TD, datcria) VALUES "),
                        17);
    Insercao linhas(db,
                    QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, NRDOC_LS, "
                                   "TIPTER_LS, NRCLI_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS, DESC1_LS, "
                                   "DESC2_LS, IVA_LS, Encom_LS) VALUES "),
                    15);
    const int tipos[] = {1, 1, 2, 3};
    int numeros[4] = {0, 0, 0, 0};
    for (int n = 0; n < kDocumentos; ++n) {
        const QDate d = dataDe(n);
        const int tipo = tipos[n % 4];
        const QString numero = QString::number(++numeros[tipo]);
        double liquido = 0;
        for (int l = 0; l < kLinhasPorDocumento; ++l) {
            const double quantidade = 1 + l % 3;
            const double preco = 2.5 + (n + l) % 50;
            liquido += quantidade * preco * 0.9;
            if (!linhas.linha({n + 1, l + 1, d, tipo, numero, QStringLiteral("CLI"), 1 + n % kClientes,
                               artigo((n * 7 + l * 101) % kArtigos), QStringLiteral("Linha %1 do documento").arg(l + 1),
                               quantidade, preco, 10.0, 0.0, 23.0, l == 0 ? QStringLiteral("ECL %1").arg(n) : QString()}))
                return false;
        }
        if (!cabecalhos.linha({n + 1, tipo, numero, d, QStringLiteral("CLI"), 1 + n % kClientes, 1, 1.0, n % 97 == 0 ? 1 : 0,
                               0.0, 0.0, n % 3, liquido, liquido * 0.23, liquido * 1.23, 0.0,
                               QDateTime(d, QTime(9, 0).addSecs(n % 30000))}))
            return false;
    }
    return cabecalhos.despeja() && linhas.despeja() && t.confirma();
}

// The peak memory of the process (VmHWM), in MB, and its reset to the current use.
double picoMB()
{
    std::ifstream s("/proc/self/status");
    std::string linha;
    while (std::getline(s, linha))
        if (linha.rfind("VmHWM:", 0) == 0)
            return std::stod(linha.substr(6)) / 1024.0;
    return 0;
}

double usoMB()
{
    std::ifstream s("/proc/self/status");
    std::string linha;
    while (std::getline(s, linha))
        if (linha.rfind("VmRSS:", 0) == 0)
            return std::stod(linha.substr(6)) / 1024.0;
    return 0;
}

void repoePico()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QString g_pasta;

void exporta(benchmark::State& state, QSqlDatabase db, bool ano)
{
    Saft::Pedido p;
    p.empresa = 1;
    p.tipoCliente = QStringLiteral("CLI");
    p.ano = 2024;
    p.inicio = QDate(2024, 1, 1);
    p.fim = ano ? QDate(2024, 12, 31) : QDate(2024, 1, 31);
    p.caminho = g_pasta + QStringLiteral("/saft_%1.xml").arg(ano ? QStringLiteral("ano") : QStringLiteral("janeiro"));
    double crescimento = 0;
    for (auto _ : state) {
        // Freed memory goes back to the system first, so that the peak shows what the export
        // itself takes.
        malloc_trim(0);
        const double antes = usoMB();
        repoePico();
        const Resultado r = Saft::exporta(db, db, p);
        crescimento = std::max(crescimento, picoMB() - antes);
        if (!r) {
            state.SkipWithError(qPrintable(r.mensagem));
            break;
        }
    }
    const int documentos = ano ? kDocumentos : kJaneiro;
    state.SetItemsProcessed(state.iterations() * documentos);
    state.counters["documentos"] = documentos;
    state.counters["linhas"] = double(documentos) * kLinhasPorDocumento;
    state.counters["ficheiro_MB"] = double(QFileInfo(p.caminho).size()) / (1024 * 1024);
    state.counters["memoria_MB"] = crescimento;
    QFile::remove(p.caminho);
}

void regista(const QString& tipo, QSqlDatabase db)
{
    for (bool ano : {false, true})
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Saft/%1/%2")
                                                    .arg(tipo, ano ? QStringLiteral("100000") : QStringLiteral("10000"))),
                                     exporta, db, ano)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(ano ? 2 : 5);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir pasta;
    g_pasta = pasta.path();
    return benchbases::correEmpresas(QStringLiteral("bench_saft"), pasta.path(), preenche, regista,
                                     QStringLiteral("SAF-T of 100,000 sales documents with 1,000,000 lines (and of the "
                                                    "first 10,000): time, file size, peak memory over the use before"));
}
