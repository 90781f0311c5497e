/*
 * Turns stored values into the text that the tax audit file carries, and checks codes against the
 * lists of its schema. Numbers, dates and texts each have one writer; of these only texto escapes
 * its result for XML. Each code list is kept as one blank-separated string, which its check splits
 * into a set on the first call and then keeps for later ones. Nothing else is shared, so the
 * functions may be called in any order.
 */
#include "data/saft/FormatoSaft.h"

#include "base/Rotinas.h"
#include "base/TextoXml.h"

#include <QRegularExpression>
#include <QSet>
#include <charconv>
#include <cmath>

namespace Saft {

namespace {

// Splits a list at its blanks. The literals of a list are joined by the compiler, so each row but
// the last must end in a blank inside its quotes: without it "BT" and "BV" would become the single
// code "BTBV" and both would be refused.
QSet<QString> conjunto(const char* lista)
{
    QSet<QString> r;
    for (const QString& c : QString::fromLatin1(lista).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        r.insert(c);
    return r;
}

// The schema's lists, as its patterns give them.
const char* const kPaises =
    "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS BT "
    "BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ DE DJ DK DM DO DZ EC EE EG EH "
    "ER ES ET FI FJ FK FM FO FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT "
    "HU ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS "
    "LT LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI "
    "NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA RE RO RS RU RW SA SB SC SD SE SG "
    "SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG "
    "UM US UY UZ VA VC VE VG VI VN VU WF WS XK YE YT ZA ZM ZW";

// Not the same list as kPaises: AN, PT-AC and PT-MA stand only here, while BQ, CW, SS, SX and XK
// stand only there. A code accepted as a country may therefore be refused as a region.
const char* const kRegioes =
    "AF AX AL DZ AS AD AO AI AQ AG AR AM AW AU AT AZ BS BH BD BB BY BE BZ BJ BM BT BO BA BW BV BR IO BN "
    "BG BF BI KH CM CA CV KY CF TD CL CN CX CC CO KM CG CD CK CR CI HR CU CY CZ DK DJ DM DO EC EG SV GQ "
    "ER EE ET FK FO FJ FI FR GF PF TF GA GM GE DE GH GI GR GL GD GP GU GT GG GN GW GY HT HM VA HN HK HU "
    "IS IN ID IR IQ IE IM IL IT JM JP JE JO KZ KE KI KP KR KW KG LA LV LB LS LR LY LI LT LU MO MK MG MW "
    "MY MV ML MT MH MQ MR MU YT MX FM MD MC MN ME MS MA MZ MM NA NR NP NL AN NC NZ NI NE NG NU NF MP NO "
    "OM PK PW PS PA PG PY PE PH PN PL PT PR QA RE RO RU RW BL SH KN LC MF PM VC WS SM ST SA SN RS SC SL "
    "SG SK SI SB SO ZA GS ES LK SD SR SJ SZ SE CH SY TW TJ TZ TH TL TG TK TO TT TN TR TM TC TV UG UA AE "
    "GB US UM UY UZ VU VE VN VG VI WF EH YE ZM ZW PT-AC PT-MA";

const char* const kMoedas =
    "AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BOV BRL BSD BTN BWP BYR "
    "BZD CAD CDF CHE CHF CHW CLF CLP CNY COP COU CRC CUC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB FJD FKP "
    "GBP GEL GHS GIP GMD GNF GTQ GYD HKD HNL HRK HTG HUF IDR ILS INR IQD IRR ISK JMD JOD JPY KES KGS KHR "
    "KMF KPW KRW KWD KYD KZT LAK LBP LKR LRD LSL LTL LVL LYD MAD MDL MGA MKD MMK MNT MOP MRO MUR MVR MWK "
    "MXN MXV MYR MZN NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP PKR PLN PYG QAR RON RSD RUB RWF SAR SBD "
    "SCR SDG SEK SGD SHP SLL SOS SRD SSP STD SVC SYP SZL THB TJS TMT TND TOP TRY TTD TWD TZS UAH UGX USD "
    "USN USS UYI UYU UZS VEF VND VUV WST XAF XAG XAU XBA XBB XBC XBD XCD XDR XFU XOF XPD XPF XPT XSU XUA "
    "YER ZAR ZMW ZWL EEK SKK TMM ZMK ZWD ZWR";

} // namespace

QString decimal(double valor)
{
    if (!std::isfinite(valor) || valor == 0)
        return QStringLiteral("0");
    // Fifteen significant digits, correctly rounded: d.dddddddddddddde±x.
    char buf[64];
    // Fourteen places after the point and one digit before it make the fifteen. They hide the
    // noise of binary fractions: 0.1 + 0.2 is written ".3". to_chars ignores the locale, so the
    // point never becomes a comma.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, 14);
    const char* p = buf;
    const bool negativo = *p == '-';
    if (negativo)
        ++p;
    char digitos[16];
    int n = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digitos[n++] = *p;
    int expoente = 0;
    // p stands on the "e". from_chars takes a minus sign but no plus sign, so a "+" is skipped
    // together with the "e".
    if (p < r.ptr)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, expoente);
    while (n > 1 && digitos[n - 1] == '0')
        --n;
    if (n == 1 && digitos[0] == '0')
        return QStringLiteral("0");
    // The value is 0.d1d2...dn times ten to the power of inteiros.
    const int inteiros = expoente + 1;
    QString s;
    s.reserve(n + 24);
    if (negativo)
        s += QLatin1Char('-');
    // For 0.05 the digit is 5 and the exponent -2, so inteiros is -1 and one zero goes between the
    // point and the digit: ".05".
    if (inteiros <= 0) {
        s += QLatin1Char('.');
        s += QString(-inteiros, QLatin1Char('0'));
        s += QLatin1String(digitos, n);
    } else if (inteiros >= n) {
        // For 1200 the digits are 12 and inteiros is 4: two zeros bring back the places lost with
        // the trailing zeros.
        s += QLatin1String(digitos, n);
        s += QString(inteiros - n, QLatin1Char('0'));
    } else {
        s += QLatin1String(digitos, inteiros);
        s += QLatin1Char('.');
        s += QLatin1String(digitos + inteiros, n - inteiros);
    }
    return s;
}

// An invalid date gives an empty text, not a failure, so the caller must check the date first.
QString data(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The time is written as the value holds it, without zone or offset; fractions of a second are
// dropped.
QString dataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString inteiroDeTexto(const QString& texto)
{
    return QString::number(ModMain::valorInicial(texto));
}

// The result can be longer than maximo, since the escapes are added after the cut. It must not be
// cut or escaped again.
QString texto(QStringView valor, int maximo)
{
    QString t = TextoXml::corta(TextoXml::semProibidos(valor), maximo);
    return TextoXml::TrataTextoXML(t);
}

// The match is exact: "pt" or "PT " is refused, so the caller must trim the code first.
bool paisValido(const QString& codigo)
{
    static const QSet<QString> c = conjunto(kPaises);
    return c.contains(codigo);
}

bool regiaoValida(const QString& codigo)
{
    static const QSet<QString> c = conjunto(kRegioes);
    return c.contains(codigo);
}

bool moedaValida(const QString& codigo)
{
    static const QSet<QString> c = conjunto(kMoedas);
    return c.contains(codigo);
}

bool tipoImpostoValido(const QString& tipo)
{
    return tipo == QLatin1String("IVA") || tipo == QLatin1String("IS");
}

bool codigoImpostoValido(const QString& codigo)
{
    // At least one character is needed, so an empty code is refused. "23" and "6.5" pass.
    static const QRegularExpression padrao(QStringLiteral("^(RED|INT|NOR|ISE|OUT|[0-9.]+)$"));
    return codigo.size() <= 10 && padrao.match(codigo).hasMatch();
}

QString codigoDaTaxa(double taxa)
{
    // The tolerance lets a rate such as 12.9999999999 count as 13, while 6.5 still ends as "OUT".
    const auto e = [taxa](double v) { return std::fabs(taxa - v) < 1e-9; };
    if (e(0))
        return QStringLiteral("ISE");
    if (e(5) || e(6))
        return QStringLiteral("RED");
    if (e(12) || e(13))
        return QStringLiteral("INT");
    if (e(20) || e(23))
        return QStringLiteral("NOR");
    return QStringLiteral("OUT");
}

} // namespace Saft
