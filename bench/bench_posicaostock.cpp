// The stock position of articles in a company of 1,000,000 document lines and 200 stock
// closings (SQLite, as the program opens its files): the position of one article, the
// positions of a set of 1,000 articles (per article), and, in the same run, a plain SQL sum of
// the quantities of the same lines of one article (from its last closing to the date) as the
// floor to compare with; and the editor's stock check of a line's quantity (one article in one
// warehouse, the edited document's own lines left out, with the article's minimum).
//
// Lines: 1,000 articles; 200 closings, one every 10 days, each with a line per article
// (200,000 lines); 80,000 other documents of 10 lines each over the same 2,000 days
// (800,000 lines), purchases, sales and entries in turn.
#include "data/DialectoExecucao.h"
#include "data/DialectoDdl.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/artigos/PosicaoStock.h"
#include "data/documentos/VerificacaoStock.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using Dialecto::TipoBD;

namespace {

constexpr int kArtigos = 1000;
constexpr int kFechos = 200;
constexpr int kDiasEntreFechos = 10;
constexpr int kDocumentos = 80000;
constexpr int kLinhasPorDocumento = 10;
constexpr int kLinhasPorInstrucao = 100;
const QDate kInicio(2019, 1, 1);
const QDate kData = kInicio.addDays(kFechos * kDiasEntreFechos + 5);

QString artigo(int i) { return QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0')); }

// Writes lines in statements of many rows.
class Escritor {
public:
    explicit Escritor(QSqlDatabase db) : m_db(std::move(db)) {}
    bool linha(const QVariantList& valores)
    {
        m_valores << valores;
        if (++m_linhas == kLinhasPorInstrucao)
            return despeja();
        return true;
    }
    bool despeja()
    {
        if (m_linhas == 0)
            return true;
        QStringList l;
        for (int i = 0; i < m_linhas; ++i)
            l << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        QSqlQuery q(m_db);
        const bool ok = ModBD::corre(q,
                                     QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, ARMAZEM_LS, "
                                                    "TIPO_DOC_LS, NRDOC_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS) VALUES ")
                                         + l.join(QStringLiteral(", ")),
                                     m_valores);
        if (!ok)
            erro = q.lastError().text();
        m_valores.clear();
        m_linhas = 0;
        return ok;
    }
    QString erro;

private:
    QSqlDatabase m_db;
    QVariantList m_valores;
    int m_linhas = 0;
};

bool cabecalho(QSqlDatabase db, int chave, int tipo, const QDate& data, QString& erro)
{
    QSqlQuery q(db);
    if (ModBD::corre(q,
                     QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, NRCLI_S, "
                                    "MOEDA_S, CAMBIO_S, ARMAZEM_S, MARCA_S) VALUES (?, ?, ?, ?, 'FOR', 1, 1, 1, 1, 0)"),
                     {chave, tipo, QString::number(chave), data}))
        return true;
    erro = q.lastError().text();
    return false;
}

bool enche(QSqlDatabase db, QString& erro)
{
    Dialecto::preparaSessao(db);
    if (const Resultado r = Esquema::criaEsquemaEmpresa(db, false); !r) {
        erro = r.mensagem;
        return false;
    }
    // The lines' indexes are built once the lines are in (much quicker than row by row).
    const Esquema::Tabela* linhas = Esquema::tabela(QStringLiteral("vrellinstk"));
    {
        QSqlQuery q(db);
        for (const Esquema::Indice& i : linhas->indices)
            q.exec(QStringLiteral("DROP INDEX IF EXISTS ") + Dialecto::nomeIndice(TipoBD::SQLite, linhas->nome, i.nome));
    }
    Dialecto::Transacao t(db);
    Escritor e(db);
    int chave = 0;
    for (int f = 1; f <= kFechos; ++f) {
        const QDate d = kInicio.addDays(f * kDiasEntreFechos);
        if (!cabecalho(db, ++chave, PosicaoStock::kTipoFecho, d, erro))
            return false;
        for (int a = 0; a < kArtigos; ++a)
            if (!e.linha({chave, a + 1, d, 1, PosicaoStock::kTipoFecho, QString::number(chave), artigo(a), 50.0, 2.0}))
                return erro = e.erro, false;
    }
    // The model's supplier invoice (11, purchase), invoice (1, sale) and stock entry (21).
    const int tipos[] = {11, 1, 21};
    for (int n = 0; n < kDocumentos; ++n) {
        const QDate d = kInicio.addDays(n % (kFechos * kDiasEntreFechos + 5));
        const int tipo = tipos[n % 3];
        if (!cabecalho(db, ++chave, tipo, d, erro))
            return false;
        for (int l = 0; l < kLinhasPorDocumento; ++l)
            if (!e.linha({chave, l + 1, d, 1, tipo, QString::number(chave), artigo((n * 7 + l * 101) % kArtigos),
                          double(1 + l % 4), 3.5}))
                return erro = e.erro, false;
    }
    if (!e.despeja()) {
        erro = e.erro;
        return false;
    }
    if (!t.confirma()) {
        erro = t.erro();
        return false;
    }
    QSqlQuery q(db);
    for (const Esquema::Indice& i : linhas->indices)
        if (!q.exec(Dialecto::sqlCriaIndice(TipoBD::SQLite, linhas->nome, i.nome, i.colunas))) {
            erro = q.lastError().text();
            return false;
        }
    q.exec(QStringLiteral("ANALYZE"));
    return true;
}

struct Empresa {
    QTemporaryDir dir;
    QSqlDatabase db;
    QString erro;
    bool pronta = false;
    Empresa()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_stock"));
        db.setDatabaseName(dir.filePath(QStringLiteral("vrel1.db")));
        pronta = db.open() && enche(db, erro);
        if (!db.isOpen())
            erro = db.lastError().text();
    }
};

Empresa& empresa()
{
    static Empresa e;
    return e;
}

void BM_PosicaoUmArtigo(benchmark::State& state)
{
    Empresa& e = empresa();
    if (!e.pronta) {
        state.SkipWithError(qPrintable(e.erro));
        return;
    }
    PosicaoStock::Pedido p;
    p.data = kData;
    int i = 0;
    for (auto _ : state) {
        const auto r = PosicaoStock::calcula(e.db, artigo(i++ % kArtigos), p);
        if (!r) {
            state.SkipWithError(qPrintable(r.mensagem));
            break;
        }
        benchmark::DoNotOptimize(r->existencia);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PosicaoUmArtigo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerificaStock(benchmark::State& state)
{
    Empresa& e = empresa();
    if (!e.pronta) {
        state.SkipWithError(qPrintable(e.erro));
        return;
    }
    Movimentos::PedidoStock p;
    p.quantidade = -1;
    p.iControloStock = 2;
    p.iTipoMov = 1;
    p.armazem = 1;
    p.data = kData;
    p.chaveCabecalho = kFechos + 500;
    int i = 0;
    for (auto _ : state) {
        p.artigo = artigo(i++ % kArtigos);
        const auto r = Movimentos::verificaStock(e.db, p);
        if (!r) {
            state.SkipWithError(qPrintable(r.mensagem));
            break;
        }
        benchmark::DoNotOptimize(r->existencia);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerificaStock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PosicaoConjunto(benchmark::State& state)
{
    Empresa& e = empresa();
    if (!e.pronta) {
        state.SkipWithError(qPrintable(e.erro));
        return;
    }
    QStringList codigos;
    for (int a = 0; a < kArtigos; ++a)
        codigos << artigo(a);
    PosicaoStock::Pedido p;
    p.data = kData;
    for (auto _ : state) {
        const auto r = PosicaoStock::calculaVarios(e.db, codigos, p);
        if (!r) {
            state.SkipWithError(qPrintable(r.mensagem));
            break;
        }
        benchmark::DoNotOptimize(r->size());
    }
    state.SetItemsProcessed(state.iterations() * kArtigos);
    state.SetLabel("1,000 articles a run; items/s = articles/s");
}
BENCHMARK(BM_PosicaoConjunto)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the last closing's date, then one plain sum of the article's lines from it.
void BM_SomaSimples(benchmark::State& state)
{
    Empresa& e = empresa();
    if (!e.pronta) {
        state.SkipWithError(qPrintable(e.erro));
        return;
    }
    int i = 0;
    for (auto _ : state) {
        QSqlQuery f(e.db);
        ModBD::corre(f, QStringLiteral("SELECT MAX(DATA_DOC_S) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND DATA_DOC_S <= ?"),
                     {PosicaoStock::kTipoFecho, kData});
        f.next();
        const QVariant fecho = f.value(0);
        QSqlQuery q(e.db);
        ModBD::corre(q,
                     QStringLiteral("SELECT SUM(l.QUANTIDADE_LS) FROM vrellinstk l INNER JOIN vrelcabstk c "
                                    "ON c.CHAVE_CABECALHO = l.CAB_NUMERO WHERE l.CODART_LS = ? AND l.DATA_DOC_LS >= ? "
                                    "AND l.DATA_DOC_LS <= ? AND c.MARCA_S = 0"),
                     {artigo(i++ % kArtigos), fecho, kData});
        q.next();
        benchmark::DoNotOptimize(q.value(0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SomaSimples)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
