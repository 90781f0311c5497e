// Money: the one rounding rule of amounts, sums, conversion between currencies, reading an
// amount stored in a row and reading an amount typed by a user. Every area computes its figures
// through these routines, so that two windows or reports never round, convert or read a value
// two ways.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <vector>

namespace Dinheiro {

// The decimals of an amount in the base currency, and of a rate as documents read it.
inline constexpr int kCasasValor = 2;
inline constexpr int kCasasCambio = 9;
// The decimals the program's amount columns keep (exact decimals of 19 digits, 7 after the point).
inline constexpr int kCasasGuardadas = 7;
// The largest amount the program's amount columns hold (exact decimals of 19 digits, 7 of them
// after the point, keep 12 before it), to the cents: what a box that shows an amount must fit.
inline constexpr double kMaiorValor = 999999999999.99;

// ---- Rounding ------------------------------------------------------------------------------

// Rounds half up (towards plus infinity on an exact half) to the given decimals, in decimal
// arithmetic on the value's 15 significant digits: 1.005 gives 1.01, -1.005 gives -1, -2.5 to
// no decimals -2. Anything that is not a number (Null, empty or other text, an infinity, an
// overflow) gives 0. A text may carry a point or a Portuguese comma as its decimal separator.
double ArredondaValor(double valor, int casas);
double ArredondaValor(const QVariant& valor, int casas);
// The amount rounded to cents, as a whole number of cents (for amounts below about 9e16).
long long emCentimos(double valor);
// A whole number of cents spread over shares in proportion to their weights (none negative), by
// the largest remainders (a tie to the first share): each share a whole number of cents, the
// shares adding up to the total exactly, of its sign. Weights that add up to nothing take
// nothing (every share 0).
std::vector<long long> reparteCentimos(long long total, const std::vector<double>& pesos);

// ---- Sums ----------------------------------------------------------------------------------

// A running total of amounts: each term counts as it is stored (rounded to the total's
// decimals), and the total is rounded again, so that a sum is what its stored rows add up to.
class Soma
{
public:
    explicit Soma(int casas = kCasasValor) : m_casas(casas) {}
    Soma& operator+=(double valor);
    Soma& operator-=(double valor);
    double valor() const;

private:
    int m_casas;
    double m_soma = 0;
};

// The sum of the amounts, each rounded, the total rounded.
double soma(std::initializer_list<double> valores, int casas = kCasasValor);
// a - b, each rounded, the difference rounded (what is left open of a after b).
double diferenca(double a, double b, int casas = kCasasValor);

// ---- Text ---------------------------------------------------------------------------------

// The one grouping of digits of every number the program shows (boxes, grids, prints, messages):
// a Portuguese decimal comma and, from five digits on, every three digits of the whole part set
// apart by a no-break space ("1234,50", "12 345,00", "1 234 500,00"). The no-break space is the
// Portuguese standard: it never reads as a decimal mark (a point or a comma would, in one
// language or another) and a line never breaks inside a number. A grid's cell being typed in shows
// its number without it; numeroTecleado reads a typed number with or without it.
inline constexpr char16_t kSeparadorMilhares = u'\u00a0';
// Whether, in a whole part of that many digits, the separator follows the digit at a position
// counted from the units (0): the rule above for a writer that puts down one digit at a time.
inline constexpr bool separaDepois(qsizetype algarismos, qsizetype posicao)
{
    return algarismos >= 5 && posicao > 0 && posicao % 3 == 0;
}
// The digits of a whole part (no sign) grouped that way.
QString agrupaMilhares(const QString& algarismos);

// An amount as the program's messages and money boxes write it: rounded by the rule above to the
// decimals, grouped as above ("1234,50", "999 999,00", "1 234 500,00", "-500,00").
QString texto(double valor, int casas = kCasasValor);
// A figure that is not rounded to fixed decimals (a quantity, a unit price, a rate) as grids and
// boxes show it: up to 15 significant digits, at least casasMinimas decimals, grouped as above
// ("1,5", "12 345,25", "1 164 686 688,79"); one too large or too small for 15 digits keeps its
// exponent ("1e-07").
QString textoGeral(double valor, int casasMinimas = 0);

// ---- Currencies ----------------------------------------------------------------------------

// What a conversion does with a rate that is missing (Null, 0, negative or no number).
enum class SemCambio {
    ContaUm,       // the rate counts as 1: the value is taken as if in the base currency
    DeixaDeFora,   // the value is left out (converte gives nothing)
    NaoConverte,   // the value is kept as it is, without the target rate either
};

// A document's rate as a divisor, rounded to kCasasCambio; nothing when it is missing.
std::optional<double> cambio(const QVariant& cambioGuardado);
std::optional<double> cambio(double cambio);

// A value written in a document's currency brought to the currency whose rate is cambioAlvo
// (1: the base currency): valor / cambioDocumento * cambioAlvo, rounded to casas. With a missing
// document rate the policy decides; a missing target rate counts as 1.
std::optional<double> converte(double valor, double cambioDocumento, SemCambio politica, int casas,
                               double cambioAlvo = 1);
std::optional<double> converte(double valor, const QVariant& cambioDocumento, SemCambio politica, int casas,
                               double cambioAlvo = 1);
// The same unrounded, for a unit price that a quantity or a discount still changes before the
// result is rounded.
std::optional<double> converteValor(double valor, const QVariant& cambioDocumento, SemCambio politica,
                                    double cambioAlvo = 1);
// A document's rate as the divisor it is written with: the rate rounded to kCasasCambio, a
// missing one (Null, 0, negative or no number) 1. Regras::sqlCambioEfectivo is the same in SQL.
double cambioEfectivo(const QVariant& cambioGuardado);

// ---- Stored values -------------------------------------------------------------------------

// The number a row's field holds, whatever storage class the database kind gave the column (the
// servers hand exact decimals over as text): a number as it is, a text by its leading number
// (blanks, a sign, digits, a point and decimals). Null, a text without a number and what is not
// finite give 0.
double valorGuardado(const QVariant& campo);
// The same where a missing number must be told from 0: nothing for Null, for a text without a
// leading number and for what is not finite.
std::optional<double> numeroGuardado(const QVariant& campo);
// A whole number a row's field holds (a code, a count, a setting): an integer as it is, a
// floating-point number rounded, a text of digits (a sign, blanks around; a point and decimals
// as the servers write a decimal column, rounded). Nothing for Null, for what is not finite and
// for a text that is not written so ("1e3" and "12abc" are no codes), and for what a 64-bit
// integer cannot hold.
std::optional<qint64> inteiroGuardado(const QVariant& campo);
// The same of a field as the bytes a client library hands over.
double valorGuardadoDeBytes(QByteArrayView texto);

// ---- Typed numbers -------------------------------------------------------------------------

// The one rule by which a number typed or pasted by a user reads, shared by every box, grid cell,
// paste and import of typed text, and by the boxes' validators: a text has one meaning, or it is
// refused. The program writes decimals with a comma, so:
// - a comma is the decimal mark ("1234,5"); blanks (a space, a no-break space) group thousands
//   anywhere in the whole part ("1 234,50");
// - a point followed by groups of exactly three digits, and no comma after, groups thousands
//   ("12.345" is 12345, "1.234" is 1234, "1.234.567", "1.234,50"), the first group of one to
//   three digits ("1234.567" is refused: it would read either way);
// - a lone point followed by other than three digits, with no comma, is a decimal point ("12.5",
//   "12.34", "0.1234"), and so is one after a whole part of just "0", which has no thousands to
//   group ("0.500" is 0,5; "0.125.000" is refused);
// - a point after a comma or a comma after a point that does not group ("1,234.56", "1,2.3",
//   "12.34,5"), blanks mixed with grouping points, two commas, are refused;
// - a leading minus (or plus), blanks around and the currency ("€" or "EUR", before or after) are
//   taken; an exponent ("1e-07", "1,5e+20") only after plain digits, as the program writes a
//   figure too small for its decimals.
// Anything else is refused.
enum class Leitura {
    Vazia,        // nothing but blanks
    Numero,       // one number
    Incompleta,   // no number yet, but the start of one ("-", "€", "1234.567" on the way to a fourth decimal)
    Recusada,     // no number, and none can follow by typing on
};
struct NumeroLido {
    Leitura leitura = Leitura::Vazia;
    double valor = 0;   // when a number
};
NumeroLido leTecleado(const QString& texto);
// The form the program expects a number in, as its messages show it.
QString formaEsperada();
// What a box or a cell tells the user of a text that is no number by the rule above.
QString mensagemNumeroRecusado(const QString& texto);

// The number a user typed in a box or a cell, by the rule above. With casas from 0 up, rounded
// to those decimals by the rule of rounding. Nothing for an empty text, for what the rule refuses
// or leaves unfinished and for what is not finite ("1e400").
std::optional<double> numeroTecleado(const QString& texto, int casas = -1);
// The same of a cell's content: a number as it is (rounded when casas is given), a text as typed.
std::optional<double> numeroTecleado(const QVariant& celula, int casas = -1);

} // namespace Dinheiro
