// The boxes that take a typed number. A box holds what it shows: it knows its decimals and its
// range, in its format; what it reads is a number of no more decimals than it takes, within its
// range, by the money module's one rule of typed numbers (Dinheiro::leTecleado), or nothing; a
// text it refuses is told with the form it takes, and a text half typed is never read as a value.
// Every number box of both programs, and every number cell of a grid, is one.
#pragma once

#include "base/Dinheiro.h"

#include <QString>
#include <QValidator>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace CaixasNumero {

// What a box takes: a figure of at most casas decimals, from minimo to maximo, and the sign a box
// of percentages shows after its figure ("%"). A box of a figure that is no amount (a capital, a
// rate in the companion) shows only the decimals its figure has (casasFixas false). A figure of
// more decimals is refused, unless the box rounds it to its decimals (arredonda: a grid's cell,
// which shows the rounded figure as soon as it is written).
struct Formato {
    int casas = Dinheiro::kCasasValor;
    double minimo = -Dinheiro::kMaiorValor;
    double maximo = Dinheiro::kMaiorValor;
    QString sufixo;
    bool casasFixas = true;
    bool arredonda = false;
};
// The text a box of the format shows for a value: rounded to its decimals, grouped as every number
// is, with its sign after ("1 234,50", "12,50%"; "1234,5" without fixed decimals).
QString texto(double valor, const Formato& f);
// The widest text a box of the format shows: its largest value (or its smallest, when negative
// and as long).
QString maiorTexto(const Formato& f);

// How a text reads in a box of a format.
enum class Estado {
    Vazia,       // nothing but blanks (a box left empty holds 0)
    Numero,      // a number the box takes
    PorAcabar,   // no number the box takes yet, but typing on may make one ("-", "1.234.")
    Recusada,    // no number the box takes, and no typing on makes one
};
struct Leitura {
    Estado estado = Estado::Vazia;
    double valor = 0;   // when a number
    QString mensagem;   // why it is no number the box takes, with the form it takes
};
// virgulaDePonto: the text's one comma was typed as a full stop (Teclas::virgulaDePonto), so the
// text may yet be the same figure with a grouping point: where the two readings differ ("1,234"
// typed "1.234": 1,234 or 1234) the text is not finished, and either reading may yet be taken.
Leitura le(const QString& texto, const Formato& f, bool virgulaDePonto = false);

// A number, an empty text and a text being typed are taken; a text that no typing on makes a
// number the box takes is refused, keystroke or paste alike, and its message kept. The editor of
// a grid's cell takes every text (recusaTeclas false) and is judged when it is written: such a
// text is only not acceptable.
class ValidadorNumero : public QValidator {
    Q_OBJECT
public:
    explicit ValidadorNumero(QObject* pai = nullptr, Formato f = {}, bool recusaTeclas = true);
    State validate(QString& texto, int& posicao) const override;
    const Formato& formato() const { return m_formato; }
    void defineFormato(const Formato& f) { m_formato = f; }
    bool recusaTeclas() const { return m_recusaTeclas; }
    // The message of the text last refused.
    QString mensagemRecusa() const { return m_recusa; }

private:
    Formato m_formato;
    bool m_recusaTeclas;
    mutable QString m_recusa;
};

// The property a box carries with the message of the text it last refused, or of the unfinished
// text it was left with (empty when none): shown to the user beside the box.
extern const char* const kPropriedadeRecusa;

// Makes e a box of typed numbers of the format: the validator above; the keys of a number box
// (Teclas::seguraRecusas); a refused keystroke or paste, and a box left (or Enter pressed) with a
// text that is no number it takes, tell the user beside the box the form it takes, the text
// staying as typed; once edited, the box shows the number as the program writes it, with its
// decimals (texto). A box that has a validator of its own (a code, a day) keeps it.
void fazCaixa(QLineEdit* e, const Formato& f);
// A number box made by fazCaixa takes another format from now on (a currency of other decimals
// chosen in its window): what it reads and how it shows it once edited follow it. A text it holds
// of more decimals than the new format takes is no number it takes, and the window's save says so.
void defineFormato(QLineEdit* e, const Formato& f);
// Only the telling of a refused text, for a box whose validator is one already (a spin box's):
// mensagem gives the refusal's message.
void avisaRecusas(QLineEdit* e, std::function<QString()> mensagem);
// The property of a spin box of figures whose validator reads by the rule, its decimals and range
// its format (Controlos::CaixaValor): its text box is a number box too.
extern const char* const kPropriedadeCaixaValor;
// The format of a number box (its validator's, or its spin box's); nothing for another box.
std::optional<Formato> formatoDe(const QLineEdit* e);

// The one reader of a number box: the number it shows, as its format reads it; 0 when it is
// empty; nothing when it holds no number it takes (a text half typed or refused, a figure the
// program wrote with more decimals). A figure the program wrote (loaded from what is stored) and
// the user has not edited reads within the range of the stored number columns, beyond the
// box's own if need be: a record saved with another change keeps it. A box of another kind (a
// code) reads by the rule of typed numbers, a "%" ignored.
std::optional<double> numero(const QLineEdit* e);
// Why the box holds no number it takes (empty when it holds one).
QString mensagemDe(const QLineEdit* e);

// The first number box of the window the user can type in (its spin boxes too, whatever page of
// it the box is on) that holds no number it takes, with its message; nullptr when every one holds
// a number or nothing.
QLineEdit* caixaPorLer(QWidget* janela, QString* mensagem = nullptr);
// The first step of every action that reads a window's number boxes (a save, a print, a run):
// when one of them holds no number it takes, the action refuses: the user is told why, the box's
// page comes forward and the box takes the focus. True when every box holds a number or nothing.
bool confirmaCaixas(QWidget* janela);

} // namespace CaixasNumero
