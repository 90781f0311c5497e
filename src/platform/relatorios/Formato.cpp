#include "platform/relatorios/Formato.h"

#include "base/Dinheiro.h"

#include <QDateTime>
#include <algorithm>
#include <utility>
#include <cmath>
#include <optional>
#include <vector>

namespace Relatorios {

namespace {

const char* const kMesesCurtos[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kMesesLongos[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                    "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
const char* const kDiasCurtos[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
const char* const kDiasLongos[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                   "sexta-feira", "sábado", "domingo"};

bool ePadraoData(const QString& p)
{
    const QString l = p.toLower();
    return l.contains(QLatin1String("dd")) || l.contains(QLatin1String("yy")) || l.contains(QLatin1String("mmm"))
        || l.contains(QLatin1String("mm-")) || l.contains(QLatin1String("mm/")) || l == QLatin1String("d")
        || l.contains(QLatin1String("hh"));
}

bool ePadraoNumero(const QString& p)
{
    return p.contains(QLatin1Char('0')) || p.contains(QLatin1Char('#'));
}

bool ePadraoTexto(const QString& p)
{
    return p.contains(QLatin1Char('@')) || p == QLatin1String("<") || p == QLatin1String(">")
        || p == QLatin1String("!");
}

// Plain text of a number: up to 15 significant digits, decimal comma, no grouping.
QString numeroSimples(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Where a number pattern's digit mask starts and ends (its first and last '0' or '#'); -1, -1
// without one.
std::pair<int, int> mascaraDigitos(const QString& padrao)
{
    int ini = -1, fim = -1;
    for (int i = 0; i < padrao.size(); ++i) {
        const QChar c = padrao.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (ini < 0)
                ini = i;
            fim = i;
        }
    }
    return {ini, fim};
}

// The value rounded to so many places, half away from zero, through the decimal digits the money
// module reads a value by (10000000000,005 is 10000000000,01 on the page as on the document,
// not the ,00 of its binary value times a hundred), as a whole number of the last place,
// without its sign.
double unidadesArredondadas(double valor, int casas)
{
    static constexpr double kPotencias[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double escala = kPotencias[std::clamp(casas, 0, 15)];
    const double absoluto = std::fabs(valor);
    if (casas >= 0 && casas <= 8 && std::isfinite(absoluto) && absoluto < 1e15)
        return std::round(Dinheiro::ArredondaValor(absoluto, casas) * escala);
    return std::floor(absoluto * escala + 0.5 + 1e-9);
}

QString numeroUmaSeccao(double valor, const QString& padrao, bool semSinal)
{
    // Split into prefix literals, the digit mask and suffix literals.
    const auto [ini, fim] = mascaraDigitos(padrao);
    if (ini < 0)
        return padrao;
    // A blank, ',' or '.' directly inside the mask belongs to it.
    const QString prefixo = padrao.left(ini);
    const QString sufixo = padrao.mid(fim + 1);
    const QString mascara = padrao.mid(ini, fim - ini + 1);

    const int ponto = mascara.indexOf(QLatin1Char('.'));
    const QString parteInt = ponto >= 0 ? mascara.left(ponto) : mascara;
    const QString parteDec = ponto >= 0 ? mascara.mid(ponto + 1) : QString();

    int casasMin = 0, casasMax = 0;
    for (QChar c : parteDec) {
        if (c == QLatin1Char('0')) {
            ++casasMin;
            ++casasMax;
        } else if (c == QLatin1Char('#')) {
            ++casasMax;
        }
    }
    int digitosMin = 0;
    for (QChar c : parteInt)
        if (c == QLatin1Char('0'))
            ++digitosMin;
    const bool milharVirgula = parteInt.contains(QLatin1Char(','));
    const bool milharEspaco = parteInt.trimmed().contains(QLatin1Char(' '));

    // Rounded half away from zero at casasMax decimals (unidadesArredondadas).
    QString fixo;
    // A value that rounds to nothing at the places shown has no sign (a sum of amounts that
    // nets to nothing but for the binary noise of adding them is "0,00", never "-0,00").
    bool zero = false;
    {
        const double escala = std::pow(10.0, casasMax);
        const double r = unidadesArredondadas(valor, casasMax) / escala;
        zero = r == 0;
        fixo = QString::number(r, 'f', casasMax);
    }
    QString inteiro = fixo.section(QLatin1Char('.'), 0, 0);
    QString decimais = casasMax > 0 ? fixo.section(QLatin1Char('.'), 1, 1) : QString();
    while (decimais.size() > casasMin && decimais.endsWith(QLatin1Char('0')))
        decimais.chop(1);
    if (inteiro == QLatin1String("0") && digitosMin == 0)
        inteiro.clear();
    while (inteiro.size() < digitosMin)
        inteiro.prepend(QLatin1Char('0'));
    if (milharVirgula || milharEspaco)
        inteiro = Dinheiro::agrupaMilhares(inteiro);
    QString texto = inteiro;
    if (!decimais.isEmpty())
        texto += QLatin1Char(',') + decimais;
    if (valor < 0 && !semSinal && !zero && !texto.isEmpty())
        texto.prepend(QLatin1Char('-'));
    auto literal = [](QString s) {
        s.remove(QLatin1Char('"'));
        s.remove(QLatin1Char('\\'));
        return s;
    };
    return literal(prefixo) + texto + literal(sufixo);
}

// A section's mask read once: a report formats every row's numbers with a few patterns.
struct MascaraNumero {
    QString padrao;
    bool temDigitos = false;
    QString prefixo, sufixo;   // without their quotes and backslashes
    int casasMin = 0, casasMax = 0, digitosMin = 0;
    bool agrupa = false;       // the thousands grouped (the money module's grouping)
};

MascaraNumero leMascara(const QString& padrao)
{
    MascaraNumero m;
    m.padrao = padrao;
    const auto [ini, fim] = mascaraDigitos(padrao);
    if (ini < 0)
        return m;
    m.temDigitos = true;
    const auto literal = [](QString s) {
        s.remove(QLatin1Char('"'));
        s.remove(QLatin1Char('\\'));
        return s;
    };
    m.prefixo = literal(padrao.left(ini));
    m.sufixo = literal(padrao.mid(fim + 1));
    const QString mascara = padrao.mid(ini, fim - ini + 1);
    const int ponto = mascara.indexOf(QLatin1Char('.'));
    const QString parteInt = ponto >= 0 ? mascara.left(ponto) : mascara;
    const QString parteDec = ponto >= 0 ? mascara.mid(ponto + 1) : QString();
    for (QChar c : parteDec) {
        if (c == QLatin1Char('0')) {
            ++m.casasMin;
            ++m.casasMax;
        } else if (c == QLatin1Char('#')) {
            ++m.casasMax;
        }
    }
    for (QChar c : parteInt)
        if (c == QLatin1Char('0'))
            ++m.digitosMin;
    m.agrupa = parteInt.contains(QLatin1Char(',')) || parteInt.trimmed().contains(QLatin1Char(' '));
    return m;
}

const MascaraNumero& mascaraDe(const QString& padrao)
{
    thread_local std::vector<MascaraNumero> lidas;
    for (const MascaraNumero& m : lidas)
        if (m.padrao == padrao)
            return m;
    if (lidas.size() >= 16)
        lidas.erase(lidas.begin());
    lidas.push_back(leMascara(padrao));
    return lidas.back();
}

// numeroUmaSeccao without its texts in between: the value rounded to the mask's places as a
// whole number of them, whose digits are the decimal text's while it stays below 10^15. Null
// when the value does not fit.
QString numeroRapido(double valor, const QString& padrao, bool semSinal)
{
    const MascaraNumero& m = mascaraDe(padrao);
    if (!m.temDigitos)
        return padrao;
    if (m.casasMax > 15)
        return {};
    const double n = unidadesArredondadas(valor, m.casasMax);
    if (!(n < 1e15))
        return {};
    // The digits of the rounded value, at least one before the places.
    char d[24];
    int k = 0;
    for (quint64 u = quint64(n); u; u /= 10)
        d[k++] = char('0' + u % 10);
    while (k < m.casasMax + 1)
        d[k++] = '0';
    // d holds them backwards: the places first.
    int casas = m.casasMax;
    while (casas > m.casasMin && d[m.casasMax - casas] == '0')
        --casas;
    const int primeiraCasa = m.casasMax - casas;   // the last place kept, backwards
    int inteiros = k - m.casasMax;
    if (inteiros == 1 && d[k - 1] == '0' && m.digitosMin == 0)
        inteiros = 0;
    // Rounded to nothing at the places shown: no sign (see numeroUmaSeccao).
    const bool zero = n == 0;
    const int largura = std::max(inteiros, m.digitosMin);
    QString r;
    r.reserve(m.prefixo.size() + m.sufixo.size() + largura + largura / 3 + casas + 2);
    r += m.prefixo;
    if (valor < 0 && !semSinal && !zero && (largura > 0 || casas > 0))
        r += QLatin1Char('-');
    for (int i = largura - 1; i >= 0; --i) {
        r += QLatin1Char(i < inteiros ? d[m.casasMax + i] : '0');
        if (m.agrupa && Dinheiro::separaDepois(largura, i))
            r += QChar(Dinheiro::kSeparadorMilhares);
    }
    if (casas > 0) {
        r += QLatin1Char(',');
        for (int i = m.casasMax - 1; i >= primeiraCasa; --i)
            r += QLatin1Char(d[i]);
    }
    r += m.sufixo;
    return r;
}

QString umaSeccao(double valor, const QString& padrao, bool semSinal)
{
    QString r = numeroRapido(valor, padrao, semSinal);
    return r.isNull() ? numeroUmaSeccao(valor, padrao, semSinal) : r;
}

} // namespace

namespace {

// Whether the value rounds to nothing at the places a section shows (the same rounding as
// numeroRapido and numeroUmaSeccao).
bool arredondaAZero(double valor, const QString& seccao)
{
    const MascaraNumero& m = mascaraDe(seccao);
    if (!m.temDigitos)
        return valor == 0;
    return unidadesArredondadas(valor, std::min(m.casasMax, 15)) == 0;
}

} // namespace

QString formataNumero(double valor, const QString& padrao)
{
    if (!padrao.contains(QLatin1Char(';')))
        return umaSeccao(valor, padrao, false);
    const QStringList seccoes = padrao.split(QLatin1Char(';'));
    // The section is chosen by the value as shown: one that rounds to nothing at the places of
    // the section its sign would take (the binary noise of a sum that nets to nothing, -0,004 at
    // two places) is zero, and takes the zero section, or the first one without a sign.
    const QString& seccaoDoSinal = seccoes.size() >= 2 && valor < 0 ? seccoes.at(1) : seccoes.at(0);
    if (valor == 0 || arredondaAZero(valor, seccaoDoSinal))
        return umaSeccao(0, seccoes.size() >= 3 ? seccoes.at(2) : seccoes.at(0), true);
    if (seccoes.size() >= 2 && valor < 0)
        return umaSeccao(valor, seccoes.at(1), true);
    return umaSeccao(valor, seccoes.at(0), false);
}

std::optional<double> leNumeroEscrito(const QString& texto, QString* padrao)
{
    // A sign, digits (grouped by the money module's separator, or not at all), a decimal comma
    // and decimals: then the value, and the pattern that writes it so, read back to be sure.
    const QString t = texto.trimmed();
    int i = 0;
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        ++i;
    QString algarismos;
    bool agrupado = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128)
            algarismos += c;
        else if (c == QChar(Dinheiro::kSeparadorMilhares) && !algarismos.isEmpty())
            agrupado = true;
        else
            break;
    }
    if (algarismos.isEmpty())
        return std::nullopt;
    QString decimais;
    if (i < t.size() && t.at(i) == QLatin1Char(',')) {
        for (++i; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i)
            decimais += t.at(i);
        if (decimais.isEmpty())
            return std::nullopt;
    }
    if (i != t.size() || algarismos.size() + decimais.size() > 15)
        return std::nullopt;
    bool ok = false;
    const double v = (algarismos + QLatin1Char('.') + (decimais.isEmpty() ? QStringLiteral("0") : decimais)).toDouble(&ok)
        * (negativo ? -1 : 1);
    if (!ok)
        return std::nullopt;
    QString p = agrupado || algarismos.size() < 5 ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!decimais.isEmpty())
        p += QLatin1Char('.') + QString(decimais.size(), QLatin1Char('0'));
    if (formataNumero(v, p) != t)
        return std::nullopt;
    if (padrao)
        *padrao = p;
    return v + 0.0;
}

QString formaSimples(const QString& numeroEscrito)
{
    QString r;
    r.reserve(numeroEscrito.size());
    const auto algarismo = [&](qsizetype k) {
        return k >= 0 && k < numeroEscrito.size() && numeroEscrito.at(k).isDigit();
    };
    for (qsizetype k = 0; k < numeroEscrito.size(); ++k) {
        const QChar c = numeroEscrito.at(k);
        const bool entreAlgarismos = algarismo(k - 1) && algarismo(k + 1);
        if (c == QChar(Dinheiro::kSeparadorMilhares) && entreAlgarismos)
            continue;
        r += c == QLatin1Char(',') && entreAlgarismos ? QLatin1Char('.') : c;
    }
    return r;
}

namespace {

// A number of at least n digits (zeros in front).
void poeAlgarismos(QString& r, int v, int n)
{
    char b[16];
    int k = 0;
    const bool negativo = v < 0;
    unsigned u = negativo ? 0u - unsigned(v) : unsigned(v);
    do {
        b[k++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    while (k < n)
        b[k++] = '0';
    if (negativo)
        r += QLatin1Char('-');
    while (k)
        r += QLatin1Char(b[--k]);
}

// A value as a day and a time of day, read without going through time zones: a date, a date
// and time, or a text holding one (SQLite keeps dates as "yyyy-MM-dd" texts). False when the
// value is none.
bool diaEHora(const QVariant& valor, QDate& d, QTime& t)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::QDate) {
        d = valor.toDate();
        t = QTime(0, 0);
        return d.isValid();
    }
    if (tipo == QMetaType::QString) {
        const QString s = valor.toString();
        auto numero = [&](int de, int n) {
            int v = 0;
            for (int i = de; i < de + n; ++i) {
                const char16_t c = s.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                v = v * 10 + (c - u'0');
            }
            return v;
        };
        if (s.size() == 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
            const int a = numero(0, 4), m = numero(5, 2), di = numero(8, 2);
            if (a >= 0 && m >= 0 && di >= 0) {
                d = QDate(a, m, di);
                t = QTime(0, 0);
                return d.isValid();
            }
        }
    }
    QDateTime dt = valor.toDateTime();
    if (!dt.isValid() && tipo != QMetaType::QDateTime) {
        // Texts stored as ISO dates (SQLite) still format as dates.
        dt = QDateTime::fromString(valor.toString(), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(valor.toString(), Qt::ISODate), QTime(0, 0));
    }
    d = dt.date();
    t = dt.time();
    return dt.isValid();
}

QString formataDiaEHora(const QDate& d, const QTime& t, const QString& padrao);

} // namespace

QString formataData(const QDateTime& valor, const QString& padrao)
{
    if (!valor.isValid())
        return {};
    return formataDiaEHora(valor.date(), valor.time(), padrao);
}

namespace {

QString formataDiaEHora(const QDate& d, const QTime& t, const QString& padrao)
{
    QString r;
    r.reserve(padrao.size() + 8);
    int i = 0;
    const QString p = padrao;
    auto corre = [&](QChar c) {
        int n = 0;
        while (i + n < p.size() && p.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    bool depoisHora = false;
    while (i < p.size()) {
        const QChar c = p.at(i).toLower();
        if (c == QLatin1Char('d')) {
            const int n = corre(c);
            if (n == 1)
                r += QString::number(d.day());
            else if (n == 2)
                poeAlgarismos(r, d.day(), 2);
            else if (n == 3)
                r += QString::fromUtf8(kDiasCurtos[d.dayOfWeek() - 1]);
            else
                r += QString::fromUtf8(kDiasLongos[d.dayOfWeek() - 1]);
            i += n;
        } else if (c == QLatin1Char('m')) {
            const int n = corre(c);
            if (depoisHora && n <= 2)
                poeAlgarismos(r, t.minute(), n);
            else if (n == 1)
                r += QString::number(d.month());
            else if (n == 2)
                poeAlgarismos(r, d.month(), 2);
            else if (n == 3)
                r += QString::fromUtf8(kMesesCurtos[d.month() - 1]);
            else
                r += QString::fromUtf8(kMesesLongos[d.month() - 1]);
            i += n;
        } else if (c == QLatin1Char('y')) {
            const int n = corre(c);
            if (n <= 2)
                poeAlgarismos(r, d.year() % 100, 2);
            else
                poeAlgarismos(r, d.year(), 4);
            i += n;
        } else if (c == QLatin1Char('h')) {
            const int n = corre(c);
            r += QStringLiteral("%1").arg(t.hour(), n >= 2 ? 2 : 1, 10, QLatin1Char('0'));
            depoisHora = true;
            i += n;
        } else if (c == QLatin1Char('n')) {
            const int n = corre(c);
            r += QStringLiteral("%1").arg(t.minute(), n >= 2 ? 2 : 1, 10, QLatin1Char('0'));
            i += n;
        } else if (c == QLatin1Char('s')) {
            const int n = corre(c);
            r += QStringLiteral("%1").arg(t.second(), n >= 2 ? 2 : 1, 10, QLatin1Char('0'));
            depoisHora = false;
            i += n;
        } else {
            r += p.at(i);
            ++i;
        }
    }
    return r;
}

} // namespace

QString formataTexto(const QString& valor, const QString& padrao)
{
    QString p = padrao;
    bool esquerda = false;
    if (p.startsWith(QLatin1Char('!'))) {
        esquerda = true;
        p.remove(0, 1);
    }
    QString v = valor;
    if (p.contains(QLatin1Char('<')))
        v = v.toLower();
    if (p.contains(QLatin1Char('>')))
        v = v.toUpper();
    const int lugares = p.count(QLatin1Char('@'));
    if (lugares == 0 || v.size() >= lugares)
        return v;
    return esquerda ? v.leftJustified(lugares, QLatin1Char(' ')) : v.rightJustified(lugares, QLatin1Char(' '));
}

namespace {

bool tipoNumerico(int tipo)
{
    return tipo == QMetaType::Double || tipo == QMetaType::Float || tipo == QMetaType::Int
        || tipo == QMetaType::LongLong || tipo == QMetaType::UInt || tipo == QMetaType::ULongLong
        || tipo == QMetaType::Short || tipo == QMetaType::UShort || tipo == QMetaType::Long
        || tipo == QMetaType::ULong || tipo == QMetaType::Char || tipo == QMetaType::UChar
        || tipo == QMetaType::SChar;
}

} // namespace

bool escritoComoNumero(const QVariant& valor, const QString& padrao)
{
    if (!valor.isValid() || valor.isNull())
        return false;
    const int tipo = valor.typeId();
    if (tipoNumerico(tipo))
        return true;
    if (tipo == QMetaType::QDate || tipo == QMetaType::QDateTime || padrao.isEmpty() || ePadraoTexto(padrao)
        || ePadraoData(padrao) || !ePadraoNumero(padrao))
        return false;
    bool ok = false;
    QString(valor.toString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

QString formata(const QVariant& valor, const QString& padrao)
{
    if (!valor.isValid() || valor.isNull())
        return {};
    const int tipo = valor.typeId();
    const bool eData = tipo == QMetaType::QDate || tipo == QMetaType::QDateTime;
    const bool eNumero = tipoNumerico(tipo);

    if (padrao.isEmpty()) {
        if (eData) {
            QDate d;
            QTime t;
            if (!diaEHora(valor, d, t))
                return {};
            if (tipo == QMetaType::QDateTime && t != QTime(0, 0))
                return formataDiaEHora(d, t, QStringLiteral("dd-mm-yyyy hh:nn:ss"));
            return formataDiaEHora(d, t, QStringLiteral("dd-mm-yyyy"));
        }
        if (eNumero)
            return numeroSimples(valor.toDouble());
        if (tipo == QMetaType::Bool)
            return valor.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
        return valor.toString();
    }
    if (ePadraoTexto(padrao) && !eNumero && !eData)
        return formataTexto(valor.toString(), padrao);
    if (eData || (!eNumero && ePadraoData(padrao))) {
        QDate d;
        QTime t;
        return diaEHora(valor, d, t) ? formataDiaEHora(d, t, padrao) : valor.toString();
    }
    if (ePadraoNumero(padrao)) {
        bool ok = true;
        double v = eNumero ? valor.toDouble() : QString(valor.toString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return valor.toString();
        return formataNumero(v, padrao);
    }
    return valor.toString();
}

} // namespace Relatorios
