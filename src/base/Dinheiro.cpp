#include "base/Dinheiro.h"

#include <QRegularExpression>

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Dinheiro {

namespace {

using Int128 = __int128;

// A decimal number as mantissa times ten to the exponent.
struct Decimal {
    Int128 mantissa = 0;
    int expoente = 0;
};

// Parses a plain decimal text ("-12.345", "1e-5") into a decimal; false when it is not one.
bool leDecimal(const QByteArray& texto, Decimal& d)
{
    const char* p = texto.constData();
    bool negativo = false;
    if (*p == '+' || *p == '-') {
        negativo = *p == '-';
        ++p;
    }
    Int128 m = 0;
    int exp = 0;
    int digitos = 0;
    bool ponto = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (digitos < 30) {
                m = m * 10 + (*p - '0');
                if (m != 0)
                    ++digitos;
                if (ponto)
                    --exp;
            } else if (!ponto) {
                ++exp;
            }
        } else if (*p == '.' && !ponto) {
            ponto = true;
        } else {
            break;
        }
    }
    if (*p == 'e' || *p == 'E') {
        char* fim = nullptr;
        const long e = std::strtol(p + 1, &fim, 10);
        if (fim == p + 1 || *fim != '\0' || e > 400 || e < -400)
            return false;
        exp += static_cast<int>(e);
    } else if (*p != '\0') {
        return false;
    }
    d.mantissa = negativo ? -m : m;
    d.expoente = exp;
    return true;
}

bool potencia10(int n, Int128& r)
{
    if (n < 0 || n > 36)
        return false;
    r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return true;
}

// floor(a / b) for b > 0.
Int128 divideChao(Int128 a, Int128 b)
{
    Int128 q = a / b;
    if ((a % b) != 0 && a < 0)
        --q;
    return q;
}

QByteArray textoInt128(Int128 v)
{
    if (v == 0)
        return "0";
    const bool negativo = v < 0;
    QByteArray s;
    while (v != 0) {
        int dig = static_cast<int>(v % 10);
        if (dig < 0)
            dig = -dig;
        s.prepend(static_cast<char>('0' + dig));
        v /= 10;
    }
    if (negativo)
        s.prepend('-');
    return s;
}

double arredondaDecimal(const Decimal& d, int casas)
{
    // value * 10^casas = mantissa * 10^(expoente + casas); floor(that + 1/2).
    const int k = d.expoente + casas;
    Int128 q = 0;
    if (k >= 0) {
        Int128 p;
        if (!potencia10(k, p))
            return 0;
        const Int128 limite = (static_cast<Int128>(1) << 120);
        if (d.mantissa != 0 && (d.mantissa > limite / p || -d.mantissa > limite / p))
            return 0;
        q = d.mantissa * p;
    } else {
        Int128 p;
        if (!potencia10(-k, p))
            return 0;  // far below one half of a unit: the floor of 0.5 plus nearly nothing
        q = divideChao(2 * d.mantissa + p, 2 * p);
    }
    // q / 10^casas as the nearest double: one division of exact doubles rounds to it, as long as
    // q and the power of ten are exact (q within 2^53, the power at most 10^22).
    static constexpr double potenciasExactas[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr Int128 kExacto = static_cast<Int128>(1) << 53;
    if (q >= -kExacto && q <= kExacto) {
        if (q == 0)
            return 0.0;
        if (casas >= 0 && casas <= 22)
            return static_cast<double>(q) / potenciasExactas[casas];
        if (casas < 0 && -casas <= 22) {
            const double r = static_cast<double>(q) * potenciasExactas[-casas];
            if (std::fabs(r) <= 9007199254740992.0)
                return r;
        }
    }
    // Otherwise through its exact decimal text, so that the nearest double comes back.
    QByteArray texto = textoInt128(q);
    if (casas > 0)
        texto += "e-" + QByteArray::number(casas);
    else if (casas < 0)
        texto += "e" + QByteArray::number(-casas);
    return std::strtod(texto.constData(), nullptr);
}

// The value's 15 significant digits as M·10^-s, as "%.15g" prints them, worked out from the
// double's exact binary value (m·2^x) in integers. False where the integers would not hold it,
// and on an exact tie at the 16th digit, which the printed form settles its own way.
bool quinzeDigitos(double valor, Decimal& d)
{
    if (valor == 0) {
        d = Decimal{};
        return true;
    }
    int x = 0;
    const double fraccao = std::frexp(std::fabs(valor), &x);
    const Int128 m = static_cast<Int128>(std::ldexp(fraccao, 53));
    x -= 53;
    constexpr Int128 limite = static_cast<Int128>(1) << 124;
    constexpr Int128 menor = static_cast<Int128>(100000000000000LL);   // 10^14
    constexpr Int128 maior = static_cast<Int128>(1000000000000000LL);  // 10^15
    int e = static_cast<int>(std::floor(std::log10(std::fabs(valor))));
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        // |valor|·10^s = num / den exactly.
        const int s = 14 - e;
        Int128 num = m;
        Int128 den = 1;
        Int128 p;
        if (!potencia10(s >= 0 ? s : -s, p))
            return false;
        if (s >= 0) {
            if (p > limite / num)
                return false;
            num *= p;
        } else {
            den = p;
        }
        if (x >= 0) {
            if (x > 120 || num > (limite >> x))
                return false;
            num <<= x;
        } else {
            if (-x > 120 || den > (limite >> -x))
                return false;
            den <<= -x;
        }
        const Int128 q = num / den;
        const Int128 resto = num % den;
        if (q < menor) {
            --e;
            continue;
        }
        if (q >= maior) {
            ++e;
            continue;
        }
        if (2 * resto == den)
            return false;
        const Int128 mantissa = q + (2 * resto > den ? 1 : 0);
        d.mantissa = valor < 0 ? -mantissa : mantissa;
        d.expoente = -s;
        return true;
    }
    return false;
}

} // namespace

// ---- Rounding ------------------------------------------------------------------------------

double ArredondaValor(double valor, int casas)
{
    if (!std::isfinite(valor))
        return 0;
    // Most amounts lie far from a half of the last decimal: there the value's 15 digits and the
    // binary value round alike, and the rounded number divided by a power of ten is the double
    // its decimal text reads as. The 15 digits lie within 5.1e-15 of the value, so below 1e11
    // units of the last decimal they cannot cross a half that is 1e-3 of a unit away.
    static constexpr double potencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (casas >= 0 && casas <= 8) {
        const double escalado = valor * potencias[casas];
        if (std::fabs(escalado) < 1e11) {
            const double chao = std::floor(escalado);
            const double fraccao = escalado - chao;
            if (std::fabs(fraccao - 0.5) > 1e-3) {
                const double n = fraccao > 0.5 ? chao + 1 : chao;
                return n == 0 ? 0.0 : n / potencias[casas];
            }
        }
    }
    // Near a half, the value's 15 digits in integers, rounded in decimal; the printed digits
    // where the integers cannot hold them.
    Decimal d;
    if (!quinzeDigitos(valor, d)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", valor);
        if (!leDecimal(QByteArray(buf), d))
            return 0;
    }
    return arredondaDecimal(d, casas);
}

double ArredondaValor(const QVariant& valor, int casas)
{
    if (!valor.isValid() || valor.isNull())
        return 0;
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ArredondaValor(valor.toDouble(), casas);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Bool: {
        Decimal d;
        if (!leDecimal(valor.toString().toLatin1(), d))
            return 0;
        return arredondaDecimal(d, casas);
    }
    default:
        break;
    }
    // Numeric text: the point or the Portuguese comma as the decimal separator.
    QString texto = valor.toString().trimmed();
    if (texto.isEmpty())
        return 0;
    if (!texto.contains(QLatin1Char('.')) && texto.count(QLatin1Char(',')) == 1)
        texto.replace(QLatin1Char(','), QLatin1Char('.'));
    Decimal d;
    if (!leDecimal(texto.toLatin1(), d))
        return 0;
    return arredondaDecimal(d, casas);
}

long long emCentimos(double valor)
{
    // Taken from the rounded value, so no binary drift reaches the cents.
    return std::llround(static_cast<long double>(ArredondaValor(valor, 2)) * 100.0L);
}

std::vector<long long> reparteCentimos(long long total, const std::vector<double>& pesos)
{
    std::vector<long long> r(pesos.size(), 0);
    long double soma = 0;
    for (double p : pesos)
        soma += p;
    if (total == 0 || !(soma > 0))
        return r;
    const long long sinal = total < 0 ? -1 : 1;
    const long long absoluto = total * sinal;
    std::vector<std::pair<long double, size_t>> restos;
    restos.reserve(pesos.size());
    long long dados = 0;
    for (size_t i = 0; i < pesos.size(); ++i) {
        const long double exacto = static_cast<long double>(absoluto) * pesos[i] / soma;
        r[i] = static_cast<long long>(std::floor(exacto));
        dados += r[i];
        restos.emplace_back(exacto - static_cast<long double>(r[i]), i);
    }
    std::stable_sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; dados < absoluto && k < restos.size(); ++k, ++dados)
        ++r[restos[k].second];
    for (long long& x : r)
        x *= sinal;
    return r;
}

// ---- Sums ----------------------------------------------------------------------------------

Soma& Soma::operator+=(double valor)
{
    m_soma += ArredondaValor(valor, m_casas);
    return *this;
}

Soma& Soma::operator-=(double valor)
{
    m_soma -= ArredondaValor(valor, m_casas);
    return *this;
}

double Soma::valor() const
{
    return ArredondaValor(m_soma, m_casas);
}

double soma(std::initializer_list<double> valores, int casas)
{
    Soma s(casas);
    for (double v : valores)
        s += v;
    return s.valor();
}

double diferenca(double a, double b, int casas)
{
    Soma s(casas);
    s += a;
    s -= b;
    return s.valor();
}

// ---- Text ---------------------------------------------------------------------------------

QString agrupaMilhares(const QString& algarismos)
{
    const qsizetype n = algarismos.size();
    QString r;
    r.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        r += algarismos.at(i);
        if (separaDepois(n, n - 1 - i))
            r += QChar(kSeparadorMilhares);
    }
    return r;
}

QString texto(double valor, int casas)
{
    // Plus 0: a value rounded to nothing is written without a minus sign.
    const double v = ArredondaValor(valor, casas) + 0.0;
    const QString t = QString::number(std::fabs(v), 'f', std::max(0, casas));
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    const QString inteiro = agrupaMilhares(ponto < 0 ? t : t.left(ponto));
    QString r = v < 0 ? QStringLiteral("-") + inteiro : inteiro;
    if (ponto >= 0)
        r += QLatin1Char(',') + t.mid(ponto + 1);
    return r;
}

QString textoGeral(double valor, int casasMinimas)
{
    if (valor == 0)
        valor = 0;   // no "-0"
    QString t = QString::number(valor, 'g', 15);
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return t.replace(QLatin1Char('.'), QLatin1Char(','));
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t.remove(0, 1);
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    QString decimais = ponto < 0 ? QString() : t.mid(ponto + 1);
    if (decimais.size() < casasMinimas)
        decimais += QString(casasMinimas - decimais.size(), QLatin1Char('0'));
    QString r = agrupaMilhares(ponto < 0 ? t : t.left(ponto));
    if (!decimais.isEmpty())
        r += QLatin1Char(',') + decimais;
    return negativo ? QLatin1Char('-') + r : r;
}

// ---- Currencies ----------------------------------------------------------------------------

std::optional<double> cambio(double c)
{
    if (!std::isfinite(c))
        return std::nullopt;
    const double r = ArredondaValor(c, kCasasCambio);
    return r > 0 ? std::optional<double>(r) : std::nullopt;
}

std::optional<double> cambio(const QVariant& c)
{
    if (!c.isValid() || c.isNull())
        return std::nullopt;
    return cambio(valorGuardado(c));
}

std::optional<double> converte(double valor, double cambioDocumento, SemCambio politica, int casas, double cambioAlvo)
{
    return converte(valor, QVariant(cambioDocumento), politica, casas, cambioAlvo);
}

std::optional<double> converteValor(double valor, const QVariant& cambioDocumento, SemCambio politica,
                                    double cambioAlvo)
{
    const std::optional<double> taxa = cambio(cambioDocumento);
    if (!taxa) {
        switch (politica) {
        case SemCambio::DeixaDeFora:
            return std::nullopt;
        case SemCambio::NaoConverte:
            return valor;
        case SemCambio::ContaUm:
            break;
        }
    }
    const double alvo = std::isfinite(cambioAlvo) && cambioAlvo > 0 ? cambioAlvo : 1.0;
    return alvo * (valor / taxa.value_or(1.0));
}

std::optional<double> converte(double valor, const QVariant& cambioDocumento, SemCambio politica, int casas,
                               double cambioAlvo)
{
    if (politica == SemCambio::NaoConverte && !cambio(cambioDocumento))
        return valor;
    const std::optional<double> v = converteValor(valor, cambioDocumento, politica, cambioAlvo);
    return v ? std::optional<double>(ArredondaValor(*v, casas)) : std::nullopt;
}

// ---- Stored values -------------------------------------------------------------------------

double cambioEfectivo(const QVariant& c)
{
    return cambio(c).value_or(1.0);
}

double valorGuardado(const QVariant& v)
{
    return numeroGuardado(v).value_or(0.0);
}

std::optional<double> numeroGuardado(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    // Text: its leading number (blanks, a sign, digits, a point and decimals).
    const QString t = v.toString().trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t.at(i).isDigit())
            ++i;
    }
    // A server's floating-point column comes with its exponent ("1e-05").
    if (i > 0 && i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < t.size() && (t.at(j) == QLatin1Char('-') || t.at(j) == QLatin1Char('+')))
            ++j;
        if (j < t.size() && t.at(j).isDigit()) {
            while (j < t.size() && t.at(j).isDigit())
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double d = t.left(i).toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<qint64> inteiroGuardado(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Within ±2^63 the rounded value fits.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(std::llround(d));
    }
    default:
        break;
    }
    // Text (or bytes): digits, as a code is written, and nothing else but blanks around.
    const QByteArray t = v.toString().trimmed().toLatin1();
    const char* p = t.constData();
    const char* const fim = p + t.size();
    bool negativo = false;
    if (p < fim && (*p == '-' || *p == '+')) {
        negativo = *p == '-';
        ++p;
    }
    const char* const digitos = p;
    while (p < fim && *p >= '0' && *p <= '9')
        ++p;
    if (p == digitos)
        return std::nullopt;
    qint64 n = 0;
    const std::from_chars_result r = std::from_chars(digitos, p, n);
    if (r.ec != std::errc())
        return std::nullopt;
    // A decimal column's text ("12.000", "12.5"): rounded half away from zero, as llround does.
    if (p < fim && *p == '.') {
        ++p;
        const char* const decimais = p;
        while (p < fim && *p >= '0' && *p <= '9')
            ++p;
        if (p > decimais && *decimais >= '5') {
            if (n == std::numeric_limits<qint64>::max())
                return std::nullopt;
            ++n;
        }
    }
    if (p != fim)
        return std::nullopt;
    return negativo ? -n : n;
}

double valorGuardadoDeBytes(QByteArrayView texto)
{
    const char* p = texto.data();
    const char* const fim = p + texto.size();
    while (p < fim && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negativo = false;
    if (p < fim && (*p == '-' || *p == '+')) {
        negativo = *p == '-';
        ++p;
    }
    const char* const numero = p;
    while (p < fim && *p >= '0' && *p <= '9')
        ++p;
    if (p < fim && *p == '.') {
        ++p;
        while (p < fim && *p >= '0' && *p <= '9')
            ++p;
    }
    if (p > numero && p < fim && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < fim && (*q == '-' || *q == '+'))
            ++q;
        if (q < fim && *q >= '0' && *q <= '9') {
            while (q < fim && *q >= '0' && *q <= '9')
                ++q;
            p = q;
        }
    }
    double d = 0;
    const std::from_chars_result r = std::from_chars(numero, p, d, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(d))
        return 0;
    return negativo ? -d : d;
}

// ---- Typed numbers -------------------------------------------------------------------------

namespace {

bool eBranco(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(kSeparadorMilhares) || c == QChar(0x202F) || c == QLatin1Char('\t');
}

bool soAlgarismos(QStringView s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Takes the currency off one end of t ("€", "EUR"), once; true when it did.
bool tiraMoeda(QString& t)
{
    static const QString euro = QStringLiteral("\u20ac");
    static const QString eur = QStringLiteral("EUR");
    for (const QString* m : {&euro, &eur}) {
        if (t.endsWith(*m, Qt::CaseInsensitive)) {
            t.chop(m->size());
            t = t.trimmed();
            return true;
        }
        if (t.startsWith(*m, Qt::CaseInsensitive)) {
            t.remove(0, m->size());
            t = t.trimmed();
            return true;
        }
    }
    return false;
}

// The digits of a whole part written with grouping points or blanks (never both): empty when
// it is not written so. Points group by three, the first group of one to three digits.
std::optional<QString> parteInteira(QStringView inteira)
{
    if (inteira.contains(QLatin1Char('.'))) {
        const QList<QStringView> grupos = inteira.split(QLatin1Char('.'));
        QString r;
        for (qsizetype i = 0; i < grupos.size(); ++i) {
            const QStringView g = grupos.at(i);
            if (!soAlgarismos(g) || g.isEmpty() || (i == 0 ? g.size() > 3 || g == QLatin1String("0") : g.size() != 3))
                return std::nullopt;
            r += g;
        }
        return r;
    }
    QString r;
    for (const QChar c : inteira) {
        if (eBranco(c))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        r += c;
    }
    return r;
}

// The number the text is by the rule, with no room for unfinished forms.
std::optional<double> leInteiro(const QString& texto)
{
    QString t = texto.trimmed();
    bool moeda = tiraMoeda(t);
    bool negativo = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negativo = t.at(0) == QLatin1Char('-');
        t = t.mid(1).trimmed();
        if (!moeda)
            moeda = tiraMoeda(t);
    }
    if (t.isEmpty() || eBranco(t.front()) || eBranco(t.back()))
        return std::nullopt;
    QString numero;   // in the C form: digits, a point, decimals, an exponent
    static const QRegularExpression exponencial(QStringLiteral("^([0-9]+)(?:[.,]([0-9]+))?[eE]([-+]?[0-9]+)$"));
    if (const QRegularExpressionMatch m = exponencial.match(t); m.hasMatch()) {
        numero = m.captured(1) + QLatin1Char('.') + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2))
               + QLatin1Char('e') + m.captured(3);
    } else {
        const qsizetype virgula = t.indexOf(QLatin1Char(','));
        QStringView inteira = t;
        QStringView decimais;
        if (virgula >= 0) {
            inteira = QStringView(t).left(virgula);
            decimais = QStringView(t).mid(virgula + 1);
            // One comma, nothing after it but its decimals.
            if (!soAlgarismos(decimais))
                return std::nullopt;
        } else if (t.count(QLatin1Char('.')) == 1) {
            const qsizetype ponto = t.indexOf(QLatin1Char('.'));
            const QStringView depois = QStringView(t).mid(ponto + 1);
            // A lone point not followed by three digits is the decimal point; so is one after a
            // whole part of a zero alone ("0.500"), which has no thousands to group.
            const bool zero = QStringView(t).left(ponto) == QLatin1String("0");
            if (zero || !(depois.size() == 3 && soAlgarismos(depois))) {
                if (!soAlgarismos(depois))
                    return std::nullopt;
                inteira = QStringView(t).left(ponto);
                decimais = depois;
            }
        }
        const std::optional<QString> algarismos = parteInteira(inteira);
        if (!algarismos || (algarismos->isEmpty() && decimais.isEmpty()))
            return std::nullopt;
        numero = (algarismos->isEmpty() ? QStringLiteral("0") : *algarismos)
               + (decimais.isEmpty() ? QString() : QLatin1Char('.') + decimais.toString());
    }
    bool ok = false;
    const double d = numero.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return negativo ? -d : d;
}

} // namespace

NumeroLido leTecleado(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return {Leitura::Vazia, 0};
    if (const std::optional<double> d = leInteiro(texto))
        return {Leitura::Numero, *d};
    // The start of a number when typing on makes one: a digit or a group more, the rest of the
    // currency's name.
    QString t = texto;
    while (!t.isEmpty() && eBranco(t.back()))
        t.chop(1);
    for (const char* mais : {"0", "00", "000", "R", "UR", "R0", "UR0", "0R", "0UR"})
        if (leInteiro(t + QLatin1String(mais)))
            return {Leitura::Incompleta, 0};
    return {Leitura::Recusada, 0};
}

QString formaEsperada()
{
    return QStringLiteral("1\u00a0234,50");
}

QString mensagemNumeroRecusado(const QString& texto)
{
    return QString::fromUtf8("\"%1\" não é um número que o programa leia de uma só maneira. "
                             "Escreva-o com a vírgula nas casas decimais, assim: %2.")
        .arg(texto.trimmed(), formaEsperada());
}

std::optional<double> numeroTecleado(const QString& texto, int casas)
{
    const NumeroLido n = leTecleado(texto);
    if (n.leitura != Leitura::Numero)
        return std::nullopt;
    return casas >= 0 ? ArredondaValor(n.valor, casas) : n.valor;
}

std::optional<double> numeroTecleado(const QVariant& celula, int casas)
{
    if (!celula.isValid() || celula.isNull())
        return std::nullopt;
    if (celula.typeId() == QMetaType::QString)
        return numeroTecleado(celula.toString(), casas);
    bool ok = false;
    const double d = celula.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return casas >= 0 ? ArredondaValor(d, casas) : d;
}

} // namespace Dinheiro
