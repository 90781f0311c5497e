// The totals and VAT buckets of a 500-line document computed 10,000 times, as the editor does
// after each line edit: lines of four rates with quantities, prices, cascaded discounts and
// withholding, two global discounts, in both price modes. The time reported per iteration is
// the time of one document.
#include "data/documentos/TotaisDocumento.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLocale>

namespace {

constexpr int kLinhas = 500;

std::vector<Movimentos::LinhaMovimento> linhas()
{
    using namespace Movimentos;
    const double taxas[] = {23, 13, 6, 0};
    std::vector<LinhaMovimento> r;
    r.reserve(kLinhas);
    for (int i = 0; i < kLinhas; ++i) {
        LinhaMovimento l;
        l.celulas[ColCodigo] = QStringLiteral("ART%1").arg(i);
        l.celulas[ColDescricao] = QStringLiteral("Artigo %1").arg(i);
        l.celulas[ColQuantidade] = 1 + i % 7 + 0.25 * (i % 4);
        l.celulas[ColPreco] = 0.99 + (i * 37 % 1000) / 7.0;
        l.celulas[ColDesconto1] = double(i % 3 * 5);
        l.celulas[ColDesconto2] = i % 5 == 0 ? 2.5 : 0.0;
        l.celulas[ColIva] = taxas[i % 4];
        l.celulas[ColRetencao] = i % 11 == 0 ? 25.0 : 0.0;
        r.push_back(std::move(l));
    }
    return r;
}

void totais(benchmark::State& state)
{
    const std::vector<Movimentos::LinhaMovimento> l = linhas();
    Movimentos::ParametrosTotais p;
    p.bPrecoComIva = state.range(0) != 0;
    p.iDecimais = 2;
    p.dblDesc1 = 5;
    p.dblDesc2 = 2.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(Movimentos::CalculaValorTotal(l, p));
    state.counters["linhas"] = kLinhas;
}

} // namespace

BENCHMARK(totais)->Arg(0)->Arg(1)->Iterations(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
