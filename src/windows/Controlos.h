// Small builders and readers of the controls that record windows share: named text and number
// boxes, drop-down lists of coded entries, and the number a box shows with the decimal comma.
#pragma once

#include "data/documentos/ListasCabecalho.h"

#include <QString>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace Controlos {

// A caption; named nome (its objectName) when nome is given.
QLabel* rotulo(const QString& texto, QWidget* pai, const QString& nome = {});
// A text box named nome (its objectName); largura > 0 caps its width in pixels.
QLineEdit* caixa(const QString& nome, QWidget* pai, int largura = 0);
// The same, right-aligned, for numbers.
QLineEdit* caixaNumero(const QString& nome, QWidget* pai, int largura = 0);
// A box that shows an amount, named nome: right-aligned and never narrower than the largest
// amount the program stores (Dinheiro::kMaiorValor), negative, with its decimals and the
// thousands grouped the Portuguese way, in the box's font. fazCaixaDinheiro makes an existing
// box one (call it again after its font changes); each such box carries the property
// kPropriedadeDinheiro. A number box (a spin box) is made one the same way, its thousands
// grouped as it shows them.
QLineEdit* caixaDinheiro(const QString& nome, QWidget* pai, int casas = 2);
void fazCaixaDinheiro(QLineEdit* e, int casas = 2);
void fazCaixaDinheiro(QDoubleSpinBox* s, int casas = 2);
extern const char* const kPropriedadeDinheiro;
// The largest amount as a money box shows it (with casas decimals), and an amount as it shows it.
QString textoMaiorValor(int casas = 2);
QString textoDinheiro(double valor, int casas = 2);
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
// The number a box shows: a comma or a point as decimal separator (a comma present makes points
// thousands separators), blanks and "%" ignored; 0 when it holds none.
double numeroDe(const QLineEdit* e);
// A number as the boxes show it, with the decimal comma.
QString textoNumero(double valor, int casas = 2);

} // namespace Controlos
