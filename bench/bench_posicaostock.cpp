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
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

using Dialecto::TipoBD;

namespace {

constexpr int kArtigos = 1000;
constexpr int kFechos = 200;
constexpr int kDiasEntreFechos = 10;
constexpr int kDocumentos = 80000;
constexpr int kLinhasPorDocumento = 10;
// With nine values a line, 100 lines bind 900 values in one statement, below the 999 that many
// SQLite builds take as their limit. Raising this count or adding a column moves towards that
// limit.
constexpr int kLinhasPorInstrucao = 100;
const QDate kInicio(2019, 1, 1);
// Day 2005 from the start, which is 2024-06-28: five days after the last closing on day 2000. A
// position at this date therefore starts from the last closing and adds a short tail of documents.
// It depends on kInicio being initialised first, so the two must keep this order.
const QDate kData = kInicio.addDays(kFechos * kDiasEntreFechos + 5);

// Padded to five digits, so artigo(7) is "ART00007". The filling and the benchmarks both take
// their codes from here, with i from 0 to kArtigos - 1.
QString artigo(int i) { return QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0')); }

// Writes lines in statements of many rows.
class Escritor {
public:
    explicit Escritor(QSqlDatabase db) : m_db(std::move(db)) {}
    // Takes nine values in the column order of the INSERT in despeja. True may only mean that the
    // line is buffered, so an insert error can surface on a later line's call, and despeja must be
    // called after the last line.
    bool linha(const QVariantList& valores)
    {
        m_valores << valores;
        if (++m_linhas == kLinhasPorInstrucao)
            return despeja();
        return true;
    }
    bool despeja()
    {
        // An empty buffer would give VALUES with nothing after it, which is not valid SQL.
        if (m_linhas == 0)
            return true;
        QStringList l;
        // One group of nine placeholders per buffered line; the flat list in m_valores fills them
        // from left to right.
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
        // Emptied after a failure as well: the lines of a failed statement are dropped and not
        // tried again.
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

// Closings and documents share this header, all with MARCA_S 0, which the queries below that
// filter on MARCA_S let through.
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

// Fills in a fixed order: schema, drop of the line indexes, all rows in one transaction, indexes
// again, then statistics. The first failure stops it, with the message in erro.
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
    // One transaction for every header and line; without it SQLite would commit each insert on its
    // own, which is far slower.
    Dialecto::Transacao t(db);
    Escritor e(db);
    // Runs on across both loops: closings take keys 1 to 200 and documents 201 to 80,200.
    // BM_VerificaStock counts on this when it picks a document by key.
    int chave = 0;
    for (int f = 1; f <= kFechos; ++f) {
        // The first closing falls on day 10 and the last, f = 200, on day 2000.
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
        // Documents go round days 0 to 2004, so the last ones fall the day before kData. Days 2000
        // to 2004 get 39 documents each, 195 in all, or about two lines per article from the last
        // closing on.
        const QDate d = kInicio.addDays(n % (kFechos * kDiasEntreFechos + 5));
        const int tipo = tipos[n % 3];
        if (!cabecalho(db, ++chave, tipo, d, erro))
            return false;
        // The step of 101 keeps the ten articles of a document distinct: document 0 takes 0, 101,
        // up to 909, and document 1 takes 7, 108, up to 916. Quantities go 1, 2, 3, 4 and round
        // again.
        for (int l = 0; l < kLinhasPorDocumento; ++l)
            if (!e.linha({chave, l + 1, d, 1, tipo, QString::number(chave), artigo((n * 7 + l * 101) % kArtigos),
                          double(1 + l % 4), 3.5}))
                return erro = e.erro, false;
    }
    // Writes what is still buffered before the commit. With the present counts the 1,000,000 lines
    // divide evenly by 100 and nothing is left, but other counts would leave a remainder.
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
    // Gathers the table and index statistics SQLite's planner uses to choose an index, so it has
    // to follow the rebuilding of the indexes.
    q.exec(QStringLiteral("ANALYZE"));
    return true;
}

struct Empresa {
    // Declared before db so that it is destroyed after it, and the connection is let go before the
    // directory is deleted.
    QTemporaryDir dir;
    QSqlDatabase db;
    QString erro;
    bool pronta = false;
    Empresa()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_stock"));
        db.setDatabaseName(dir.filePath(QStringLiteral("vrel1.db")));
        // A failed open skips the filling and its error is fetched below; when the filling fails,
        // the message from enche stands.
        pronta = db.open() && enche(db, erro);
        if (!db.isOpen())
            erro = db.lastError().text();
    }
};

// Built on the first call and shared by the benchmarks after that. The call stands before each
// timed loop, so the filling is not counted in any of them.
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
    // Goes round the articles, so successive iterations ask for different ones and the figure does
    // not rest on a single article.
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
    // Key 700 is a document that exists: keys from 201 on are documents, so this is n = 499, whose
    // type is tipos[1], a sale. The check thus runs as if that document were being edited.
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
    // The list of codes is made once, outside the timed loop, so only the calculation is measured.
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
    // Counts articles and not runs, so the rate can be set beside that of BM_PosicaoUmArtigo.
    state.SetItemsProcessed(state.iterations() * kArtigos);
    state.SetLabel("1,000 articles a run; items/s = articles/s");
}
BENCHMARK(BM_PosicaoConjunto)->Unit(benchmark::kMillisecond)->UseRealTime();

// The position's own three statements (the last closing, the lines, the serial balances) as the
// program writes them for one article, each prepared once and then only bound and run, every
// row read: the reference for the position of one article, interleaved with it. The figures
// are medians of each; the goal is a ratio of 2 or less.
struct TresInstrucoes {
    QSqlQuery fecho, linhas, series;
    QString sqlLinhas, sqlSeries;
    // Must succeed once before corre is called. It builds the two line statements from
    // PosicaoStock::instrucaoLinhas, keeps their named values as a template, and prepares the
    // positional form of each.
    bool prepara(QSqlDatabase db)
    {
        PosicaoStock::PedidoLinhas pl;
        pl.ate = kData;
        pl.fecho = kData;   // any valid date: the text is the same
        pl.artigos = {artigo(0)};
        pl.colunas = QStringLiteral("l.CODART_LS, l.QUANTIDADE_LS, l.PRECO_LS, l.DESC1_LS, l.DESC2_LS, l.DATA_DOC_LS, "
                                    "l.ARMAZEM_LS, d.DOC_TIPO, d.DOC_QTDSTK, d.DOC_VALSTK, d.DOC_PRMSTK, t.TIPOS_TIPO, "
                                    "c.NRCLI_S, c.CAMBIO_S, m.MOEDAS_ARRD, c.ARMAZEM_2, c.TIPO_DOC_S, c.MARCA_S");
        pl.juncoes = QStringLiteral(" LEFT JOIN vreltip t ON t.TIPOS_ABRV = c.TIPTER_S"
                                    " LEFT JOIN vrelmoe m ON m.MOEDAS_COD = c.MOEDA_S");
        const auto il = PosicaoStock::instrucaoLinhas(pl);
        // Starts as a copy, so both statements keep the same date, closing and article; only the
        // columns, joins and grouping differ.
        PosicaoStock::PedidoLinhas ps = pl;
        ps.colunas = QStringLiteral("l.CODART_LS, l.nserie, SUM(l.QUANTIDADE_LS) AS soma, d.DOC_TIPO, d.DOC_QTDSTK, "
                                    "c.ARMAZEM_S, c.ARMAZEM_2");
        // The columns of this statement read nothing from the joined tables t and m.
        ps.juncoes.clear();
        // Has to list every column selected above outside the SUM; a new column there needs adding
        // here too.
        ps.agrupamento = QStringLiteral("l.CODART_LS, l.nserie, d.DOC_TIPO, d.DOC_QTDSTK, c.ARMAZEM_S, c.ARMAZEM_2");
        const auto is = PosicaoStock::instrucaoLinhas(ps);
        m_linhas = il.valores;
        m_series = is.valores;
        const auto pl2 = Dialecto::posicional(il.sql, il.valores);
        const auto ps2 = Dialecto::posicional(is.sql, is.valores);
        // Taken from the named text, because the positional one no longer carries the names. The
        // order found here is the order in which corre binds.
        m_nomesLinhas = ordem(il.sql);
        m_nomesSeries = ordem(is.sql);
        fecho = QSqlQuery(db);
        linhas = QSqlQuery(db);
        series = QSqlQuery(db);
        // Qt wants this set before the statement is prepared; it spares the driver from keeping
        // rows already read.
        for (QSqlQuery* q : {&fecho, &linhas, &series})
            q->setForwardOnly(true);
        return fecho.prepare(QStringLiteral("SELECT MAX(DATA_DOC_S) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND DATA_DOC_S <= ? "
                                            "AND (MARCA_S IS NULL OR MARCA_S <> 1)"))
            && linhas.prepare(pl2.sql) && series.prepare(ps2.sql);
    }
    // One article's position read: false on a failure.
    bool corre(const QString& art)
    {
        // Finds the last closing up to kData, then runs the two line statements from that date for
        // the article.
        fecho.bindValue(0, PosicaoStock::kTipoFecho);
        fecho.bindValue(1, kData);
        if (!fecho.exec() || !fecho.next())
            return false;
        const QDate f = fecho.value(0).toDate();
        // Releases the cursor, so that the prepared statement can be bound and run again for the
        // next article.
        fecho.finish();
        for (auto [q, nomes, valores] : {std::tuple{&linhas, &m_nomesLinhas, &m_linhas}, std::tuple{&series, &m_nomesSeries, &m_series}}) {
            // A copy, so the template keeps its values for the next call.
            QVariantMap v = *valores;
            // These two keys must be the parameter names in the generated SQL. Under another name
            // the insert would only add an unused entry, and the statement would run with the
            // values from prepara, the same article each time.
            v.insert(QStringLiteral("stkArt0"), art);
            v.insert(QStringLiteral("stkFecho"), f);
            for (int i = 0; i < nomes->size(); ++i)
                q->bindValue(i, v.value(nomes->at(i)));
            if (!q->exec())
                return false;
            const int n = q->record().count();
            // Every value is fetched, not just the rows stepped over, so that reading the columns
            // counts in the reference time.
            while (q->next())
                for (int c = 0; c < n; ++c)
                    benchmark::DoNotOptimize(q->value(c));
            q->finish();
        }
        return true;
    }

private:
    // The names of the statement's parameters in the order they stand.
    static QStringList ordem(const QString& sql)
    {
        // A name that occurs twice is listed twice, so each place gets its value. For example "x =
        // :stkArt0 AND y >= :stkFecho" gives stkArt0, stkFecho.
        QStringList r;
        static const QRegularExpression nome(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        for (auto it = nome.globalMatch(sql); it.hasNext();)
            r << it.next().captured(1);
        return r;
    }
    QVariantMap m_linhas, m_series;
    QStringList m_nomesLinhas, m_nomesSeries;
};

void BM_PosicaoContraReferencia(benchmark::State& state)
{
    Empresa& e = empresa();
    TresInstrucoes ref;
    // Preparing happens here, outside the loop, so the reference pays only for binding, running
    // and reading.
    if (!e.pronta || !ref.prepara(e.db)) {
        state.SkipWithError(e.pronta ? qPrintable(ref.linhas.lastError().text()) : qPrintable(e.erro));
        return;
    }
    PosicaoStock::Pedido p;
    p.data = kData;
    std::vector<double> programa, referencia;
    int i = 0;
    for (auto _ : state) {
        // Both sides are timed on the same article within one iteration, so a change in the
        // machine's load touches both alike. The time the library reports covers the two together;
        // the counters hold the separate figures.
        const QString a = artigo(i++ % kArtigos);
        QElapsedTimer t;
        t.start();
        const auto r = PosicaoStock::calcula(e.db, a, p);
        programa.push_back(t.nsecsElapsed() / 1e3);
        if (!r) {
            state.SkipWithError(qPrintable(r.mensagem));
            break;
        }
        t.restart();
        if (!ref.corre(a)) {
            state.SkipWithError("reference");
            break;
        }
        referencia.push_back(t.nsecsElapsed() / 1e3);
    }
    // Takes its vector by value, so sorting leaves the samples alone. With an even count it gives
    // the upper of the two middle values: of four samples, the third smallest. No samples give 0.
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double mp = mediana(programa), mr = mediana(referencia);
    state.counters["programa_us"] = mp;
    state.counters["referencia_us"] = mr;
    // A reference median of 0, as when no sample was taken, gives 0 instead of a division by zero.
    state.counters["razao"] = mr > 0 ? mp / mr : 0;
    state.SetLabel("goal: razao <= 2");
}
BENCHMARK(BM_PosicaoContraReferencia)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the last closing's date, then one plain sum of the article's lines from it.
void BM_SomaSimples(benchmark::State& state)
{
    Empresa& e = empresa();
    if (!e.pronta) {
        state.SkipWithError(qPrintable(e.erro));
        return;
    }
    int i = 0;
    // Both queries are made and prepared anew in each iteration, unlike the reference statements,
    // which are prepared once.
    for (auto _ : state) {
        QSqlQuery f(e.db);
        ModBD::corre(f, QStringLiteral("SELECT MAX(DATA_DOC_S) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND DATA_DOC_S <= ?"),
                     {PosicaoStock::kTipoFecho, kData});
        f.next();
        // Kept as the driver returned it and bound back in the same form. The comparison below is
        // >=, so the closing's own line is part of the sum.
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
    // The company is built inside the first benchmark that runs, so listing the benchmarks, or a
    // filter that matches none, does not wait for the filling.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
