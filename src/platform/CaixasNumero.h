// The boxes that take a typed number: their validator, which keeps to the money module's one
// rule of typed numbers (Dinheiro::leTecleado), and the way a box tells a refused text and shows
// what it read. Every number box of both programs, and every number cell of a grid, is one.
#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace CaixasNumero {

// A number, an empty text and a text that is being typed (the start of a number) are taken; a
// text that no typing on makes a number is refused, keystroke or paste alike, and kept as the
// last refused text for the message.
// A box that shows a sign after its figure ("%") takes it there too.
class ValidadorNumero : public QValidator {
    Q_OBJECT
public:
    explicit ValidadorNumero(QObject* pai = nullptr, const QString& sufixo = {});
    State validate(QString& texto, int& posicao) const override;
    QString ultimoRecusado() const { return m_recusado; }
    QString sufixo() const { return m_sufixo; }

private:
    QString m_sufixo;
    mutable QString m_recusado;
};

// The property a box carries with the message of the text it last refused (empty when none):
// shown to the user as the box's tip.
extern const char* const kPropriedadeRecusa;

// Makes e a box of typed numbers: the validator above; a refused keystroke or paste tells the
// user, beside the box, the form the program expects; and once edited, the box shows the number
// as the program writes it (grouped, with at least casas decimals, none of its digits dropped),
// so that what the user sees is what is read. A box that has a validator of its own (a code, a
// day) keeps it.
void fazCaixa(QLineEdit* e, int casas, const QString& sufixo = {});
// Only the telling of a refused text, for a box whose validator is one already (a spin box's).
void avisaRecusas(QLineEdit* e, const ValidadorNumero* v);

} // namespace CaixasNumero
