#include "data/documentos/TotaisDocumento.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"

#include <QStringList>

namespace Movimentos {

namespace {

double r(double valor, int casas)
{
    return ModMain::ArredondaValor(valor, casas);
}

double celula(const LinhaMovimento& l, int coluna)
{
    return numeroCelula(l.celulas[std::size_t(coluna)]).value_or(0);
}

// A bucket while the lines are added up: its base is kept unrounded until the end.
struct Acumulado {
    double dblTaxa = 0;
    double dblIncidencia = 0;
};

// The bucket of a rate: the regular bucket of that rate, else an extra one of that rate, else
// the first regular bucket whose base is still exactly 0 (a free bucket, or one whose lines so
// far add up to nothing, which the new rate takes over), else a new extra bucket. A line of no
// value (an empty or text-only row, a line free of charge) adds nothing to any bucket: when every
// regular bucket holds a base of another rate it takes none (nothing), so that it never makes a
// rate too many.
Acumulado* escalaoDe(std::array<Acumulado, kEscaloesIva>& escaloes, std::vector<Acumulado>& extra, double taxa,
                     bool semValor)
{
    for (Acumulado& e : escaloes)
        if (e.dblTaxa == taxa)
            return &e;
    for (Acumulado& e : extra)
        if (e.dblTaxa == taxa)
            return &e;
    for (Acumulado& e : escaloes)
        if (e.dblIncidencia == 0)
            return &e;
    if (semValor)
        return nullptr;
    extra.push_back({});
    return &extra.back();
}

} // namespace

TotaisDocumento CalculaValorTotal(const std::vector<LinhaMovimento>& linhas, const ParametrosTotais& p)
{
    const int d = p.iDecimais;
    std::array<Acumulado, kEscaloesIva> escaloes{};
    std::vector<Acumulado> extra;
    double descontoLinhas = 0;
    double retencao = 0;

    for (const LinhaMovimento& l : linhas) {
        const double taxa = celula(l, ColIva);
        double v = r(celula(l, ColQuantidade) * celula(l, ColPreco), 2);
        if (p.bPrecoComIva) {
            const double divisor = 1 + taxa / 100;
            v = divisor == 0 ? 0 : r(v / divisor, 4);
        }
        const double d1 = r(celula(l, ColDesconto1) * v / 100, d);
        v -= d1;
        const double d2 = r(celula(l, ColDesconto2) * v / 100, d);
        v -= d2;
        descontoLinhas += d1 + d2;

        Acumulado* e = escalaoDe(escaloes, extra, taxa, v == 0);
        if (!e)
            continue;
        e->dblTaxa = taxa;
        e->dblIncidencia += v;
        retencao += celula(l, ColRetencao) / 100 * v;
    }

    TotaisDocumento t;
    t.iDecimais = d;
    double descontoGlobal = 0;
    auto fecha = [&](const Acumulado& a) {
        double inc = a.dblIncidencia;
        const double g1 = r(p.dblDesc1 * r(inc, d) / 100, d);
        inc -= g1;
        const double g2 = r(p.dblDesc2 * r(inc, d) / 100, d);
        inc -= g2;
        descontoGlobal += g1 + g2;
        EscalaoIva e;
        e.dblTaxa = a.dblTaxa;
        e.dblIncidencia = r(inc, d);
        e.dblIVA = r(e.dblIncidencia * e.dblTaxa / 100, d);
        t.dblTotalIVA = r(t.dblTotalIVA + e.dblIVA, d);
        t.dblTotalIncidencia = r(t.dblTotalIncidencia + e.dblIncidencia, d);
        return e;
    };
    for (int k = 0; k < kEscaloesIva; ++k)
        t.escaloes[std::size_t(k)] = fecha(escaloes[std::size_t(k)]);
    for (const Acumulado& a : extra)
        t.excedentes.push_back(fecha(a));

    t.dblDescontoLinhas = r(descontoLinhas, d);
    t.dblDescontoGlobal = r(descontoGlobal, d);
    t.dblRetencao = r(retencao, d);
    t.dblTotalMercadoria = r(descontoGlobal + descontoLinhas + t.dblTotalIncidencia, d);
    t.dblTotalDocumento = r(t.dblTotalIncidencia + t.dblTotalIVA, d);
    return t;
}

TotaisDocumento CalculaValorTotal(const ModeloLinhas& linhas, double dblDesc1, double dblDesc2)
{
    ParametrosTotais p;
    p.bPrecoComIva = linhas.precoComIva();
    p.iDecimais = linhas.decimais();
    p.dblDesc1 = dblDesc1;
    p.dblDesc2 = dblDesc2;
    return CalculaValorTotal(linhas.linhas(), p);
}

QString textoEscaloesExcedidos(const TotaisDocumento& totais)
{
    QStringList taxas;
    for (const EscalaoIva& e : totais.excedentes)
        taxas << Dinheiro::textoGeral(e.dblTaxa) + QLatin1Char('%');
    return QStringLiteral("O documento tem mais de %1 taxas de IVA diferentes e não pode ser gravado.\n"
                          "Taxas a mais: %2.\n"
                          "Passe as linhas dessas taxas para outro documento.")
        .arg(kEscaloesIva)
        .arg(taxas.join(QStringLiteral(", ")));
}

} // namespace Movimentos
