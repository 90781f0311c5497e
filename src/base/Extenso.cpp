#include "base/Extenso.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"

#include <cmath>

namespace ModMain {

namespace {

const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
                                 "seiscentos", "setecentos", "oitocentos", "novecentos"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta",
                                "sessenta", "setenta", "oitenta", "noventa"};
const char* const kUnidades[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char* const kDez[] = {"dez", "onze", "doze", "treze", "quatorze", "quinze",
                            "dezasseis", "dezassete", "dezoito", "dezanove"};

// Words of a group of three digits; a non-empty result ends with one blank.
QString grupo(int g)
{
    const int h = g / 100;
    const int t = (g / 10) % 10;
    const int u = g % 10;
    QString s;
    if (h == 1)
        s += (g == 100) ? QStringLiteral("cem") : QStringLiteral("cento");
    else if (h >= 2)
        s += QString::fromUtf8(kCentenas[h]);
    if (t != 0 && !s.isEmpty())
        s += QStringLiteral(" e ");
    if (t == 1) {
        s += QString::fromUtf8(kDez[u]);
    } else {
        if (t >= 2)
            s += QString::fromUtf8(kDezenas[t]);
        if (u != 0 && !s.isEmpty())
            s += QStringLiteral(" e ");
        if (u >= 1)
            s += QString::fromUtf8(kUnidades[u]);
    }
    if (!s.isEmpty())
        s += QLatin1Char(' ');
    return s;
}

QString nomeMoeda(const QString& moeda)
{
    if (moeda.compare(QLatin1String("EUR"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("euros");
    if (moeda.compare(QLatin1String("ESC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("escudos");
    return moeda;
}

} // namespace

QString EscreveExtenso(double valor, const QString& moeda)
{
    // Beyond the largest amount in words there are none; checked before the rounding and the
    // conversion to whole cents, which overflow for amounts from about 9.2e16 on.
    constexpr double kLimite = 10000000000000.0;
    // Not a number, or infinite: it cannot be rounded, and a failed rounding gives 0.
    if (!std::isfinite(valor))
        valor = 0;
    if (!(std::fabs(valor) < kLimite))
        return {};
    const double arredondado = ArredondaValor(std::fabs(valor), 2);
    if (!(arredondado < kLimite))
        return {};
    // Whole part and cents from the rounded value, taken in whole cents to avoid binary drift.
    const long long centimosTotal = Dinheiro::emCentimos(arredondado);
    const long long w = centimosTotal / 100;
    const int c = static_cast<int>(centimosTotal % 100);
    const QString n = nomeMoeda(moeda);

    // Groups of three digits, leftmost first.
    std::vector<int> grupos;
    long long resto = w;
    do {
        grupos.insert(grupos.begin(), static_cast<int>(resto % 1000));
        resto /= 1000;
    } while (resto > 0);
    std::vector<QString> pal;
    for (int g : grupos)
        pal.push_back(grupo(g));
    const QString k = grupo(c);

    auto se = [](const QString& w, const char* escala) {
        return w.isEmpty() ? QString() : w + QString::fromUtf8(escala);
    };

    QString t;
    switch (grupos.size()) {
    case 1:
        t = pal[0] + n;
        break;
    case 2:
        t = pal[0] + QStringLiteral("mil ") + pal[1] + n;
        break;
    case 3:
        t = pal[0] + QString::fromUtf8(w < 2000000LL ? "milhão " : "milhões ") + se(pal[1], "mil ") + pal[2] + n;
        break;
    case 4:
        t = pal[0] + QString::fromUtf8(w < 2000000000LL ? "bilião " : "biliões ") + se(pal[1], "milhões ")
            + se(pal[2], "mil ") + pal[3] + n;
        break;
    default:
        t = pal[0] + QString::fromUtf8(w < 2000000000000LL ? "trilião " : "triliões ") + se(pal[1], "biliões ")
            + se(pal[2], "milhões ") + se(pal[3], "mil ") + pal[4] + n;
        break;
    }
    if (!k.isEmpty())
        t += QStringLiteral(" e ") + k + QString::fromUtf8("cêntimos");
    if (t.startsWith(QLatin1String("um mil ")))
        t = t.mid(3);
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

} // namespace ModMain
