// Small builders and readers of the controls that record windows share: named text and number
// boxes, drop-down lists of coded entries, and the number a box shows with the decimal comma.
#pragma once

#include "data/documentos/ListasCabecalho.h"
#include "platform/CaixasNumero.h"

#include <QDoubleSpinBox>
#include <QString>
#include <QValidator>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace Controlos {

// A caption; named nome (its objectName) when nome is given.
QLabel* rotulo(const QString& texto, QWidget* pai, const QString& nome = {});
// A text box named nome (its objectName); largura > 0 caps its width in pixels.
QLineEdit* caixa(const QString& nome, QWidget* pai, int largura = 0);
// The same, right-aligned, for numbers. A number box shows whole the largest value it takes:
// the one its validator allows (a code, a postal code, a day), or the largest text it declares
// with fazCaixaNumero, which makes it right-aligned and never narrower than that text in its font,
// its frame and margins included (call it again after the box's font changes). The declared text
// is kept in the property kPropriedadeMaiorTexto; the placement suite fills every number box with
// its largest value.
QLineEdit* caixaNumero(const QString& nome, QWidget* pai, int largura = 0);
void fazCaixaNumero(QLineEdit* e, const QString& maior);
extern const char* const kPropriedadeMaiorTexto;
// A box of figures of a format (its decimals and its range, CaixasNumero): its largest text the
// format's, and it reads and shows its figures by the format.
void fazCaixaNumero(QLineEdit* e, const CaixasNumero::Formato& f);
// The formats of the kinds of number boxes: a figure of a stored number column (an amount, a
// price, a quantity, a stock or a measure), of either sign up to the largest amount the program
// stores (Dinheiro::kMaiorValor); a figure of a range its field sets; a figure from 0 up to maximo (a percentage, 0 to 100 unless its
// field says less; an amount that takes no sign).
CaixasNumero::Formato formatoValor(int casas = 2);
CaixasNumero::Formato formatoIntervalo(double minimo, double maximo, int casas = 2);
CaixasNumero::Formato formatoPositivo(double maximo, int casas = 2, const QString& sufixo = {});
CaixasNumero::Formato formatoPercentagem(double maximo = 100, int casas = 2, const QString& sufixo = {});
// A box that shows an amount, named nome: a number box of the format (an amount of casas
// decimals, formatoValor, unless one is given), grouped as every number is, as wide as the
// largest amount its field holds (textoMaiorValor) whatever less its format takes. Each such box
// carries the property kPropriedadeDinheiro as well.
QLineEdit* caixaDinheiro(const QString& nome, QWidget* pai, int casas = 2);
void fazCaixaDinheiro(QLineEdit* e, int casas = 2);
void fazCaixaDinheiro(QLineEdit* e, const CaixasNumero::Formato& f);
extern const char* const kPropriedadeDinheiro;
// A number box (a spin box): its figure written and read as the program's other boxes write and
// read theirs (Dinheiro::texto, grouped; CaixasNumero::le), whatever the locale, its decimals and
// range its format: a text with more decimals or out of its range is refused as it is typed, and
// one left half typed stays as typed (the window's save refuses it).
class CaixaValor : public QDoubleSpinBox {
public:
    explicit CaixaValor(QWidget* pai = nullptr);
    QString textFromValue(double valor) const override;
    double valueFromText(const QString& texto) const override;
    QValidator::State validate(QString& texto, int& posicao) const override;

protected:
    void focusOutEvent(QFocusEvent* evento) override;

private:
    CaixasNumero::Formato formato() const;
    mutable QString m_recusa;
};
// Makes a number box of an amount a money box, with casas decimals.
void fazCaixaDinheiro(CaixaValor* s, int casas = 2);
// The largest texts of the kinds of number boxes, as the boxes show them: the largest figure a
// stored number column holds (an amount, a quantity, a stock or a measure: twelve digits before
// the point), negative, with casas decimals; and the largest percentage (a discount, a
// withholding, a commission).
QString textoMaiorValor(int casas = 2);
QString textoMaiorPercentagem(int casas = 2);
// The largest code a box takes (a third party's, in a record or a range of a filter): nine digits.
QString textoMaiorCodigo();
// An amount as a money box shows it.
QString textoDinheiro(double valor, int casas = 2);
// Shows a figure in a box that only shows it (a total): whole, in a smaller size of the box's
// font when it is wider than the box holds (a total the editor holds above the largest amount a
// save takes, until the save refuses it), in the box's own font otherwise.
void mostraInteiro(QLineEdit* e, const QString& texto);
// The "..." button of a search beside a field, named nome: the mouse's way to the search (the
// field's keys are the keyboard's), so Tab passes it by.
QToolButton* botaoProcura(const QString& nome, QWidget* pai);
// A drop-down list named nome, wide enough for minimo characters.
QComboBox* lista(const QString& nome, QWidget* pai, int minimo = 8);
// A drop-down list named nome at its natural width; the user may type in it when editavel.
QComboBox* listaSimples(const QString& nome, QWidget* pai, bool editavel = false);

// The code (item data) of the entry chosen; 0 when none is chosen.
qint64 codigoDe(const QComboBox* c);
// Chooses the first entry of the code; the list keeps its entry when it has none.
void escolheCodigo(QComboBox* c, qint64 codigo);
// Refills a coded list, signals blocked: the entry of the code chosen before stays chosen (the
// blank entry when nothing was).
void refazLista(QComboBox* c, const Movimentos::Lista& l);
// The one reader of a box (CaixasNumero::numero): the number it shows, by its decimals and range;
// 0 when it is empty; nothing when it holds no number it takes (a text half typed). An action
// that reads a window's boxes asks numerosProntos first, so that such a box stops it.
std::optional<double> numeroDe(const QLineEdit* e);
// The first step of every action that reads a window's number boxes (a save, a print, a run):
// false, the user told why and the box given the focus, when one of them holds no number it
// takes (CaixasNumero::confirmaCaixas).
bool numerosProntos(QWidget* janela);
// Shows a figure in a number box as its format writes it (rounded to its decimals).
void mostraNumero(QLineEdit* e, double valor);
// A number as the boxes show it: rounded to the decimals, grouped as every number is
// (Dinheiro::texto).
QString textoNumero(double valor, int casas = 2);

} // namespace Controlos
